/*
 * Checks the life of an AI goal: built with defaults, read through getters that accept null, ended
 * with a reason, freed with its chain, and chosen when a unit engages an enemy. A shared fixture
 * supplies a small map, empties the unit list and puts the global commander and clock back, so
 * tests may change those globals. Parameterised suites keep a name, inputs and wanted results in
 * each row. Effects are observed in goal fields, in what the simulated world recorded, and in hook
 * lines. A goal stored in a unit's goal or taskGoal goes away with the unit; one that a test keeps
 * to itself must be freed, because SAI_EndGoal alone leaves it allocated.
 */
#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The command queue's record of goal reports since the test began.
class Reports {
 public:
  // Remembers the length of the log instead of clearing it, so earlier lines stay there but are
  // not seen. Construct this after the setup calls whose reports should be ignored. The log must
  // not shrink while the object lives, since substr throws when its start lies past the end.
  Reports() : start_(std::string(Cmd_HookLines()).size()) {}
  std::string Lines() const { return std::string(Cmd_HookLines()).substr(start_); }
  // Counts the places where the text is followed by a line end, so a search for "g2 5" does not
  // count a line ending in "g2 50". The start of a line is not anchored: give the whole line, as a
  // mere tail would match too.
  int Count(const std::string& line) const {
    const std::string all = Lines();
    int n = 0;
    for (size_t at = all.find(line + "\n"); at != std::string::npos;
         at = all.find(line + "\n", at + 1))
      ++n;
    return n;
  }

 private:
  size_t start_;
};

// The world is the first member and so is destroyed last, after the destructor body has deleted
// the units that refer to its teams. Tests index axisDirection with the unit's player, which is 0
// for the units under test and 1 for the enemies.
class Goals : public ::testing::Test {
 protected:
  // A 30 x 30 map has 10 x 10 cells.
  Goals() : world(30, 30) {
    // Units live in a global list, so leftovers from an earlier test would be scanned as enemies
    // or counted as shooters here.
    Ai_DeleteAllUnits();
    savedCommander = g_aiCommander;
    // 255 is no direction from 0 to 7, so a test that depends on the commander's axis has to set
    // its own value first.
    for (u8& d : g_aiCommander.axisDirection) d = 255;
    g_aiClock = 0;
    g_aiSuppressReports = 0;
  }
  ~Goals() override {
    // Before the world's teams go.
    Ai_DeleteAllUnits();
    g_aiCommander = savedCommander;
    g_aiClock = 0;
  }

  // A contact mark of the side's player on the tile.
  AiUnit* AddMark(u8 side, i32 tileX, i32 tileY, bool presumed = false) {
    // Position 5 within the tile is the same value that Ai_GoalTilePos gives when there is no
    // goal.
    AiLocation place{};
    Ai_LocationInitTile(&place, tileX, tileY, 5, nullptr);
    AiUnit* mark = Ai_NewUnit("mark", side, side, &place, nullptr, 0, 1, 0);
    // The presumed bit is what separates a mark that SAI_Engage may drop from a plain contact
    // mark; the last test relies on that difference.
    if (mark && presumed) mark->senseFlags |= AIS_PRESUMED_MARK;
    return mark;
  }

  // A real enemy unit that its side sees now.
  AiUnit* AddKnownEnemy(i32 tileX, i32 tileY) {
    AiUnit* enemy = world.AddUnitAt(1, tileX, tileY, 1);
    // Without this bit a real enemy is ignored by SAI_DefaultFacing, so the facing tests have to
    // add their enemies through here and not through AddUnitAt.
    enemy->senseFlags |= AIS_IN_CONTACT;
    return enemy;
  }

  AiWorld world;
  AiCommander savedCommander{};
};

// ---------------------------------------------------------------------------
// Making goals

TEST_F(Goals, NewGoalStartsAtTheUnitsPlaceWithTheDefaults) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  ASSERT_NE(unit, nullptr);
  g_aiClock = 77;
  // Cleared after the unit is made, so that the trace holds nothing but the goal's own line when
  // its size is compared with 1.
  world.sim().trace.clear();
  AiGoal* goal = SAI_NewGoal(unit, GOAL_MOVE);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->type, GOAL_MOVE);
  EXPECT_EQ(goal->flags, AIG_LIVE | AIG_ORDER_PENDING);
  // The casts compare the stored bytes whatever the sign of the field: a signed byte holding -1
  // reads as 255 here. Neither 254 nor 255 is a direction from 0 to 7, so a new goal has no facing
  // until a builder sets one.
  EXPECT_EQ(static_cast<u8>(goal->facingByte), 254);
  EXPECT_EQ(static_cast<u8>(goal->facing), 255);
  EXPECT_EQ(goal->attitude, 255);
  EXPECT_EQ(goal->createTime, 77u);
  EXPECT_EQ(goal->unit, unit);
  EXPECT_EQ(goal->unitNumber, unit->unitNumber);
  EXPECT_EQ(goal->stance, 3u);
  EXPECT_EQ(goal->pace, 3u);
  EXPECT_EQ(goal->routeSpeed, 2);
  EXPECT_EQ(goal->autonomous, 1u);
  EXPECT_EQ(goal->duration, 3000);
  EXPECT_EQ(goal->targetUnit, nullptr);
  EXPECT_EQ(goal->waypoints, nullptr);
  EXPECT_EQ(goal->next, nullptr);
  // Three copies of their own, of tile (4, 7): cell (1, 2), the centre tile.
  for (const AiLocation* place : {goal->destination, goal->startLocation, goal->targetLocation}) {
    ASSERT_NE(place, nullptr);
    // Sharing the unit's own location would let a later change of the goal's destination move the
    // unit, and freeing the goal would free the unit's place.
    EXPECT_NE(place, unit->location);
    EXPECT_EQ(place->cellX, 1);
    EXPECT_EQ(place->cellY, 2);
    EXPECT_EQ(place->tileIndex, 7 * 30 + 4);
  }
  EXPECT_NE(goal->destination, goal->startLocation);
  EXPECT_NE(goal->destination, goal->targetLocation);
  ASSERT_EQ(world.sim().trace.size(), 1u);
  // The number after g follows the goal's type: GOAL_MOVE gives g2 here, and other tests expect
  // g12 for GOAL_DIG_IN and g5 for a wait.
  EXPECT_EQ(world.sim().trace[0], "ai goal u" + std::to_string(unit->unitNumber) + " g2 made");
  SAI_FreeGoal(goal);
}

// Type 16 is the last one accepted, so the upper bound is inclusive. Both refusals return null,
// which leaves nothing to free.
TEST_F(Goals, NewGoalRefusesATypeAbove16AndNoUnit) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  EXPECT_EQ(SAI_NewGoal(unit, 17), nullptr);
  EXPECT_EQ(SAI_NewGoal(nullptr, GOAL_MOVE), nullptr);
  AiGoal* last = SAI_NewGoal(unit, 16);
  EXPECT_NE(last, nullptr);
  SAI_FreeGoal(last);
}

// The limit is kept per unit in legCount, which goes up when a GOAL_MOVE_LEG is made and down when
// one is freed. With 40 legs the next is refused, freeing one gives 39, and a new one brings the
// count back to 40.
TEST_F(Goals, TheFortyFirstLiveLegIsRefusedUntilOneIsFreed) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  AiGoal* legs[40] = {};
  for (AiGoal*& leg : legs) {
    leg = SAI_NewGoal(unit, GOAL_MOVE_LEG);
    ASSERT_NE(leg, nullptr);
  }
  EXPECT_EQ(unit->legCount, 40);
  world.sim().trace.clear();
  EXPECT_EQ(SAI_NewGoal(unit, GOAL_MOVE_LEG), nullptr);
  // The refusal must come before the count is raised; otherwise the count would reach 41 with 40
  // legs alive and never return to 0.
  EXPECT_EQ(unit->legCount, 40);
  EXPECT_TRUE(world.sim().trace.empty());  // a refused leg is never made
  // Other goals are not limited.
  AiGoal* wait = SAI_GoalWait(unit, 2);
  EXPECT_NE(wait, nullptr);
  EXPECT_EQ(unit->legCount, 40);
  SAI_FreeGoal(wait);

  SAI_FreeGoal(legs[39]);
  EXPECT_EQ(unit->legCount, 39);
  legs[39] = SAI_NewGoal(unit, GOAL_MOVE_LEG);
  EXPECT_NE(legs[39], nullptr);
  EXPECT_EQ(unit->legCount, 40);
  for (AiGoal* leg : legs) SAI_FreeGoal(leg);
  EXPECT_EQ(unit->legCount, 0);
}

// The hold, hide, defend and dismount builders: the facing given when it is a direction,
// else the unit's default facing (here the commander's axis, 6).
struct StandCase {
  const char* name;
  u32 type;
  u16 duration;
  i8 facing;
  u16 wantDuration;
  i8 wantFacing;
};
// gtest uses this to describe a failing row; without it, it would print the raw bytes of the
// struct. The same name becomes the test's suffix further down, so it must be unique in its suite
// and made of letters and digits.
void PrintTo(const StandCase& c, std::ostream* os) { *os << c.name; }

class StandBuilders : public Goals, public ::testing::WithParamInterface<StandCase> {};

// The builders take their operands in different orders: hold and hide want the duration first,
// while defend and dismount want the facing first. Any type not listed falls to dismount, so a new
// kind of row needs its own case here.
AiGoal* Build(AiUnit* unit, const StandCase& c) {
  switch (c.type) {
    case GOAL_DIG_IN:
      return SAI_GoalHold(unit, c.duration, c.facing);
    case GOAL_HIDE:
      return SAI_GoalHide(unit, c.duration, c.facing);
    case GOAL_DEFEND:
      // The 0 is the defend-in-place flag, which has its own test below.
      return SAI_GoalDefend(unit, c.facing, 0, c.duration);
    default:
      return SAI_GoalDismount(unit, c.facing, c.duration);
  }
}

TEST_P(StandBuilders, TakeTheFacingAndDuration) {
  const StandCase& c = GetParam();
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  // Must be set before the goal is built, because the builder works out the default facing at that
  // moment.
  g_aiCommander.axisDirection[0] = 6;
  AiGoal* goal = Build(unit, c);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->type, c.type);
  EXPECT_EQ(goal->duration, c.wantDuration);
  EXPECT_EQ(goal->facing, c.wantFacing);
  EXPECT_EQ(goal->destination->tileIndex, 7 * 30 + 4);
  // Dismount is the one builder here that leaves the goal not autonomous. That matters when it
  // ends: SAI_EndGoal restarts the unit's assign time for such goals.
  EXPECT_EQ(goal->autonomous, c.type == GOAL_DISMOUNT ? 0u : 1u);
  SAI_FreeGoal(goal);
}

// Facings 0 and 7 are the edges that are kept; -1, 8, 9 and 12 fall back to the axis, 6. Duration
// 0 differs by builder: hold and hide keep the 3000 of a new goal, while defend stores the 0 as
// given.
INSTANTIATE_TEST_SUITE_P(
    Goals, StandBuilders,
    ::testing::Values(StandCase{"HoldFacing9TakesTheDefault", GOAL_DIG_IN, 5, 9, 5, 6},
                      StandCase{"HoldDuration0Keeps3000", GOAL_DIG_IN, 0, 3, 3000, 3},
                      StandCase{"HoldFacingMinus1TakesTheDefault", GOAL_DIG_IN, 1, -1, 1, 6},
                      StandCase{"HoldFacing0IsKept", GOAL_DIG_IN, 1, 0, 1, 0},
                      StandCase{"HideFacing8TakesTheDefault", GOAL_HIDE, 0, 8, 3000, 6},
                      StandCase{"HideFacing7IsKept", GOAL_HIDE, 4, 7, 4, 7},
                      StandCase{"DefendDuration0IsStored", GOAL_DEFEND, 0, 2, 0, 2},
                      StandCase{"DefendFacing9TakesTheDefault", GOAL_DEFEND, 1, 9, 1, 6},
                      StandCase{"DismountIsNotAutonomous", GOAL_DISMOUNT, 1, 12, 1, 6}),
    [](const ::testing::TestParamInfo<StandCase>& info) { return std::string(info.param.name); });

TEST_F(Goals, DefendFlagSetsTheDefendInPlaceBit) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  AiGoal* inPlace = SAI_GoalDefend(unit, 1, 1, 1);
  AiGoal* loose = SAI_GoalDefend(unit, 1, 0, 1);
  EXPECT_TRUE(inPlace->flags & AIG_DEFEND_IN_PLACE);
  EXPECT_FALSE(loose->flags & AIG_DEFEND_IN_PLACE);
  SAI_FreeGoal(inPlace);
  SAI_FreeGoal(loose);
}

// With a target, the destination and the target place are both taken from the target's tile, 16 *
// 30 + 4 = 484, and the facing is the direction towards it. Without one the builder does not fail
// but returns a loose defend of duration 1 that looks along the default facing.
TEST_F(Goals, AttackUnitAimsAtARealTargetAndDefendsWithoutOne) {
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);
  AiUnit* target = world.AddUnitAt(1, 4, 16, 1);  // straight south, beyond the fine rule
  g_aiCommander.axisDirection[0] = 1;
  AiGoal* attack = SAI_GoalAttackUnit(unit, target);
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->type, GOAL_ATTACK_UNIT);
  EXPECT_EQ(attack->targetUnit, target);
  EXPECT_EQ(attack->targetNumber, target->unitNumber);
  EXPECT_EQ(attack->destination->tileIndex, 16 * 30 + 4);
  EXPECT_EQ(attack->targetLocation->tileIndex, 16 * 30 + 4);
  EXPECT_EQ(attack->duration, 6);
  // Directions run clockwise from north in eighths: 0 north, 2 east, 4 south, 6 west. The
  // commander's axis was set to 1, so a 4 shows that the bearing to the target was used and not
  // the default.
  EXPECT_EQ(attack->facing, 4);
  EXPECT_EQ(attack->facingByte, 4);
  AiGoal* none = SAI_GoalAttackUnit(unit, nullptr);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->type, GOAL_DEFEND);
  EXPECT_FALSE(none->flags & AIG_DEFEND_IN_PLACE);
  EXPECT_EQ(none->duration, 1);
  EXPECT_EQ(none->facing, 1);  // the default facing
  SAI_FreeGoal(attack);
  SAI_FreeGoal(none);
}

// Firing at a place moves the destination and the target place there but leaves the start at the
// unit's tile, 16 * 30 + 16 = 496. A wait has no place to look at, so it stays on that tile and
// takes the default facing, 3.
TEST_F(Goals, FireAtLocationAndWait) {
  AiUnit* unit = world.AddUnitAt(0, 16, 16, 1);
  g_aiCommander.axisDirection[0] = 3;
  AiLocation place{};
  Ai_LocationInitTile(&place, 4, 16, 9, nullptr);  // straight west
  AiGoal* smoke = SAI_GoalFireAtLocation(unit, &place, 1);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->type, GOAL_FIRE_AT_LOCATION);
  EXPECT_EQ(smoke->smoke, 1);
  EXPECT_EQ(smoke->duration, 6);
  EXPECT_EQ(smoke->destination->tileIndex, 16 * 30 + 4);
  EXPECT_EQ(smoke->destination->tilePos, 9);
  EXPECT_EQ(smoke->targetLocation->tileIndex, 16 * 30 + 4);
  EXPECT_EQ(smoke->startLocation->tileIndex, 16 * 30 + 16);
  EXPECT_EQ(smoke->facing, 6);
  EXPECT_EQ(smoke->facingByte, 6);
  AiGoal* wait = SAI_GoalWait(unit, 2);
  EXPECT_EQ(wait->type, GOAL_WAIT);
  EXPECT_EQ(wait->duration, 2);
  EXPECT_EQ(wait->facing, 3);
  EXPECT_EQ(wait->destination->tileIndex, 16 * 30 + 16);
  SAI_FreeGoal(smoke);
  SAI_FreeGoal(wait);
}

// A player's fire order: the place from cell, sub-tile and position; refused off the grid,
// for a sub-tile outside -1..7 and a position outside the tile.
struct FireAtCase {
  const char* name;
  i32 cellX, cellY;
  i8 subTile;
  u8 tilePos;
  bool made;
};
// Also gives the readable row name for failures in the fire order suite.
void PrintTo(const FireAtCase& c, std::ostream* os) { *os << c.name; }

class FireAtOrders : public Goals, public ::testing::WithParamInterface<FireAtCase> {};

// A refused order gives a null goal, not one moved to the nearest valid place. For an accepted
// one, sub-tile and position arrive unchanged in the destination, even the sub-tile -1 that stands
// for the centre.
TEST_P(FireAtOrders, BuildThePlaceOrRefuse) {
  const FireAtCase& c = GetParam();
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);  // cell (1, 1)
  AiUnit* target = world.AddUnitAt(1, 16, 4, 1);
  AiGoal* goal = SAI_GoalFireAt(unit, c.cellX, c.cellY, c.subTile, target, c.tilePos);
  // Nothing was made, so there is nothing to read or free on this path.
  if (!c.made) {
    EXPECT_EQ(goal, nullptr);
    return;
  }
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->type, GOAL_FIRE);
  EXPECT_EQ(goal->targetUnit, target);
  EXPECT_EQ(goal->destination->cellX, c.cellX);
  EXPECT_EQ(goal->destination->cellY, c.cellY);
  EXPECT_EQ(goal->destination->subTile, c.subTile);
  EXPECT_EQ(goal->destination->tilePos, c.tilePos);
  EXPECT_EQ(goal->targetLocation->cellX, c.cellX);
  EXPECT_EQ(goal->targetLocation->subTile, c.subTile);
  // Cell (5, 1) lies straight east of tile (4, 4), beyond the fine rule's reach.
  EXPECT_EQ(goal->facing, 2);
  EXPECT_EQ(goal->facingByte, 2);
  SAI_FreeGoal(goal);
}

// The map has columns 0 to 9, so column 10 is the first one off the grid. Sub-tiles -2 and 8 and
// position 16 each lie one step past their range, while the two accepted rows use the edges -1, 7
// and 15.
INSTANTIATE_TEST_SUITE_P(
    Goals, FireAtOrders,
    ::testing::Values(FireAtCase{"Centre", 5, 1, -1, 5, true},
                      FireAtCase{"SubTile7Position15", 5, 1, 7, 15, true},
                      FireAtCase{"SubTileMinus2", 5, 1, -2, 5, false},
                      FireAtCase{"SubTile8", 5, 1, 8, 5, false},
                      FireAtCase{"Position16", 5, 1, 0, 16, false},
                      FireAtCase{"ColumnOffTheGrid", 10, 1, 0, 5, false},
                      FireAtCase{"NegativeRow", 5, -1, 0, 5, false}),
    [](const ::testing::TestParamInfo<FireAtCase>& info) { return std::string(info.param.name); });

// What other folders call is recorded first, with its operands.
TEST_F(Goals, TheBuildersOthersCallRecordTheirCalls) {
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);
  AiUnit* target = world.AddUnitAt(1, 16, 4, 1);
  const std::string u = std::to_string(unit->unitNumber);
  const std::string t = std::to_string(target->unitNumber);
  // Cleared after the units are made, because the whole string is compared below and any earlier
  // line would break the match.
  g_aiHooks.clear();
  // A braced list is evaluated from left to right, unlike function arguments, so the recorded
  // order is fixed. The last call is given bad operands on purpose: it is refused, yet its line is
  // still expected, with a dash for each missing unit.
  AiGoal* goals[] = {SAI_GoalDefend(unit, -1, 1, 1),
                     SAI_GoalHold(unit, 5, 3),
                     SAI_GoalHide(unit, 0, 9),
                     SAI_GoalDismount(unit, 2, 1),
                     SAI_GoalFireAt(unit, 5, 1, -1, target, 5),
                     SAI_GoalFireAt(nullptr, 5, 1, 8, nullptr, 16)};
  EXPECT_EQ(goals[5], nullptr);
  // One goal is freed before the comparison to show that freeing is recorded as well. The others
  // are freed after it, so that their lines do not appear in the expected text.
  SAI_FreeGoal(goals[3]);
  EXPECT_EQ(g_aiHooks, "hook SAI_GoalDefend u" + u + " -1 1 1\n" +
                           "hook SAI_GoalHold u" + u + " 5 3\n" +
                           "hook SAI_GoalHide u" + u + " 0 9\n" +
                           "hook SAI_GoalDismount u" + u + " 2 1\n" +
                           "hook SAI_GoalFireAt u" + u + " 5 1 -1 u" + t + " 5\n" +
                           "hook SAI_GoalFireAt - 5 1 8 - 16\n" +
                           "hook SAI_FreeGoal g4\n");
  for (AiGoal* goal : {goals[0], goals[1], goals[2], goals[4]}) SAI_FreeGoal(goal);
}

// ---------------------------------------------------------------------------
// The default facing. The unit stands on tile (10, 10); the bearings of the known enemies
// from there (15-degree steps from the tile differences): (20, 10) 90, (10, 20) 180,
// (0, 10) 270, (0, 13) 255 (dy * 10000 / dx = 3000 gives 15 degrees), (10, 0) 0.

struct FacingCase {
  const char* name;
  std::vector<std::pair<i32, i32>> enemies;
  i8 want;
};
void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }

// The first enemy scanned opens an arc of 15 degrees to each side of its bearing. A later one
// stretches the arc to its own bearing, unless the span would reach 180 degrees, in which case it
// is left out. The middle of the arc is then rounded to the nearest eighth: 127 lies closest to
// 135, so the result is 3.
class DefaultFacing : public Goals, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(DefaultFacing, LooksToTheMiddleOfTheEnemiesArc) {
  const FacingCase& c = GetParam();
  AiUnit* unit = world.AddUnitAt(0, 10, 10, 1);
  // Differs from the result of every row that has an enemy outside the unit's cell, so falling
  // back to the axis cannot be mistaken for a computed facing.
  g_aiCommander.axisDirection[0] = 5;
  // The order in which units are added matters, because the scan starts with the newest and the
  // first bearing decides which later ones still fit.
  for (const auto& [x, y] : c.enemies) ASSERT_NE(AddKnownEnemy(x, y), nullptr);
  EXPECT_EQ(SAI_DefaultFacing(unit), c.want);
}

// The enemies are put on the list newest first: the last one named is scanned first.
INSTANTIATE_TEST_SUITE_P(
    Goals, DefaultFacing,
    ::testing::Values(
        // No enemy: the commander's axis of the unit's player.
        FacingCase{"NoEnemyTakesTheAxis", {}, 5},
        // 90: the arc 75..105, middle 90, east.
        FacingCase{"OneEnemyEast", {{20, 10}}, 2},
        // 0: the arc 345..15 through north, middle 0.
        FacingCase{"OneEnemyNorth", {{10, 0}}, 0},
        // 90 then 180: 75..180 spans 105, middle 127, south-east.
        FacingCase{"SouthWidensTheArc", {{10, 20}, {20, 10}}, 3},
        // 90, 180 then 270: 75..270 would span 195, so the arc stays 75..180.
        FacingCase{"WestWouldPassAHalfTurn", {{0, 10}, {10, 20}, {20, 10}}, 3},
        // 90 then 255: 75..255 spans exactly 180, not below it: 75..105 stays, east.
        FacingCase{"ExactlyAHalfTurnIsRefused", {{0, 13}, {20, 10}}, 2},
        // An enemy in the unit's own cell does not count.
        FacingCase{"EnemyInTheOwnCellIsSkipped", {{11, 11}}, 5}),
    [](const ::testing::TestParamInfo<FacingCase>& info) { return std::string(info.param.name); });

// The unseen enemy to the east stays on the map for the second check. If it counted, it would pull
// the arc towards south-east, so an exact 4 shows that the mark alone was used.
TEST_F(Goals, DefaultFacingSkipsUnseenEnemiesAndCountsContactMarks) {
  AiUnit* unit = world.AddUnitAt(0, 10, 10, 1);
  g_aiCommander.axisDirection[0] = 5;
  world.AddUnitAt(1, 20, 10, 1);  // real, not in contact
  EXPECT_EQ(SAI_DefaultFacing(unit), 5);
  AddMark(1, 10, 20);  // a contact mark is known: 180, south
  EXPECT_EQ(SAI_DefaultFacing(unit), 4);
}

// Control modes 1 and 2 put the ordered facing before any enemy, but only when it is a direction.
// With -1 the unit falls through to the usual scan and looks east at 2, as it does in mode 0 even
// with destFacing at 7.
TEST_F(Goals, DefaultFacingOfAPlayersUnitIsItsDestinationFacing) {
  AiUnit* unit = world.AddUnitAt(0, 10, 10, 1);
  AddKnownEnemy(20, 10);
  unit->destFacing = 7;
  unit->controlMode = 2;
  EXPECT_EQ(SAI_DefaultFacing(unit), 7);
  unit->controlMode = 1;
  EXPECT_EQ(SAI_DefaultFacing(unit), 7);
  unit->controlMode = 0;  // the computer's unit looks at the enemy
  EXPECT_EQ(SAI_DefaultFacing(unit), 2);
  unit->controlMode = 2;
  unit->destFacing = -1;
  EXPECT_EQ(SAI_DefaultFacing(unit), 2);
}

// ---------------------------------------------------------------------------
// Reading goals

TEST(GoalGetters, AnswerForNoGoal) {
  EXPECT_EQ(Ai_GoalType(nullptr), 0u);
  EXPECT_EQ(Ai_GoalUnit(nullptr), nullptr);
  EXPECT_EQ(Ai_GoalTargetUnit(nullptr), nullptr);
  EXPECT_EQ(Ai_GoalSubTile(nullptr), -1);
  EXPECT_EQ(Ai_GoalTileIndex(nullptr), -1);
  EXPECT_EQ(Ai_GoalTilePos(nullptr), 5);
  EXPECT_FALSE(Ai_GoalIsLive(nullptr));
  EXPECT_EQ(Ai_GoalFacingByte(nullptr), 255);
  EXPECT_EQ(Ai_GoalIsAutonomous(nullptr), 1u);
  EXPECT_EQ(Ai_GoalStance(nullptr), 3u);
  EXPECT_EQ(Ai_GoalMovePace(nullptr), 3u);
  EXPECT_FALSE(Ai_GoalIsPlayerOrder(nullptr));
  EXPECT_EQ(Ai_GoalIsSmoke(nullptr), 0);
  EXPECT_EQ(Ai_GoalFacing(nullptr), -1);
  // Ai_GoalType gives 0 for null, yet this test against type 0 is false: comparing the two numbers
  // would not be enough, the goal itself must exist.
  EXPECT_FALSE(Ai_GoalIsType(nullptr, 0));
  EXPECT_FALSE(Ai_GoalHasStarted(nullptr));
  EXPECT_EQ(Ai_GoalFireReports(nullptr), 0u);
}

TEST_F(Goals, GettersReadTheDestinationAndFlags) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  AiGoal* goal = SAI_GoalFireAt(unit, 5, 1, 3, nullptr, 9);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(Ai_GoalSubTile(goal), 3);
  // Cell (5, 1), south-east tile: (17, 5).
  EXPECT_EQ(Ai_GoalTileIndex(goal), 5 * 30 + 17);
  EXPECT_EQ(Ai_GoalTilePos(goal), 9);
  EXPECT_TRUE(Ai_GoalIsLive(goal));
  EXPECT_FALSE(Ai_GoalIsPlayerOrder(goal));
  goal->flags |= AIG_PLAYER_ORDER;
  EXPECT_TRUE(Ai_GoalIsPlayerOrder(goal));
  // 8 is the first value past the eight directions and is reported as -1, so callers can use the
  // result as an index once they have tested for a negative.
  goal->facing = 8;
  EXPECT_EQ(Ai_GoalFacing(goal), -1);
  goal->facing = 7;
  EXPECT_EQ(Ai_GoalFacing(goal), 7);
  EXPECT_TRUE(Ai_GoalIsType(goal, GOAL_FIRE));
  EXPECT_EQ(Ai_GoalOpenWord(goal), 0);
  SAI_FreeGoal(goal);
}

// The counter shares the flags word with unrelated bits and sits from bit 13 up, so 3 is stored as
// 3 << 13. Setting must clear the old count first: joining 3 and 44 would read back as 47. The
// value is cut to eight bits before shifting; 300 would otherwise spill into the next flag.
TEST_F(Goals, FireReportCounterKeepsToItsEightBits) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  AiGoal* goal = SAI_NewGoal(unit, GOAL_FIRE_AT_LOCATION);
  // These bits are set beforehand so that the last check can show they survive every write,
  // including 255, which fills the whole field.
  goal->flags |= AIG_AT_PRESUMED_MARK | AIG_PLAYER_ORDER;
  Ai_SetGoalFireReports(goal, 3);
  EXPECT_EQ(Ai_GoalFireReports(goal), 3u);
  EXPECT_EQ(goal->flags & AIG_FIRE_REPORTS, 3u << 13);
  Ai_SetGoalFireReports(goal, 256 + 44);  // wraps to 44
  EXPECT_EQ(Ai_GoalFireReports(goal), 44u);
  Ai_SetGoalFireReports(goal, 255);
  EXPECT_EQ(Ai_GoalFireReports(goal), 255u);
  EXPECT_EQ(goal->flags & ~AIG_FIRE_REPORTS,
            AIG_LIVE | AIG_ORDER_PENDING | AIG_AT_PRESUMED_MARK | AIG_PLAYER_ORDER);
  SAI_FreeGoal(goal);
}

// A goal has started while it is its unit's assigned goal and the unit's task goal has been
// taken up by the simulation.
struct StartedCase {
  const char* name;
  bool assigned;  // the goal is the unit's assigned goal
  bool task;      // the unit holds a task goal
  bool pending;   // that task still awaits its order
  bool want;
};
void PrintTo(const StartedCase& c, std::ostream* os) { *os << c.name; }

// All three conditions have to hold together. The last row shows why the first is needed: the
// unit's task has been taken up, but it serves a different goal, so this one has not started.
class GoalStarted : public Goals, public ::testing::WithParamInterface<StartedCase> {};

TEST_P(GoalStarted, WhenTheTaskIsTakenUp) {
  const StartedCase& c = GetParam();
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  AiGoal* goal = SAI_NewGoal(unit, GOAL_MOVE);
  AiGoal* other = SAI_NewGoal(unit, GOAL_DEFEND);
  unit->goal = c.assigned ? goal : other;
  if (c.task) {
    unit->taskGoal = SAI_NewGoal(unit, GOAL_MOVE_LEG);
    // A new goal starts with this bit set; clearing it by hand stands for the simulation taking
    // the task. A later test does the same through SAI_NextTaskGoalForOrder.
    if (!c.pending) unit->taskGoal->flags &= ~AIG_ORDER_PENDING;
  }
  EXPECT_EQ(Ai_GoalHasStarted(goal), c.want);
  // The unit owns the one it holds; the test frees the other.
  SAI_FreeGoal(c.assigned ? other : goal);
}

INSTANTIATE_TEST_SUITE_P(
    Goals, GoalStarted,
    ::testing::Values(StartedCase{"TaskTaken", true, true, false, true},
                      StartedCase{"TaskStillPending", true, true, true, false},
                      StartedCase{"NoTask", true, false, false, false},
                      StartedCase{"NotTheAssignedGoal", false, true, false, false}),
    [](const ::testing::TestParamInfo<StartedCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Ending and freeing goals

TEST_F(Goals, FreeGoalFreesTheChainAndEveryLocation) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  AiGoal* first = SAI_NewGoal(unit, GOAL_MOVE_LEG);
  AiGoal* second = SAI_NewGoal(unit, GOAL_MOVE_LEG);
  AiGoal* third = SAI_NewGoal(unit, GOAL_MOVE_LEG);
  first->next = second;
  second->next = third;
  // A route of three places on the first, another on the last.
  AiLocation place{};
  Ai_LocationInitTile(&place, 10, 10, 5, nullptr);
  // Waypoints must be heap copies, because freeing the goal frees them; linking the local place
  // itself would hand stack memory to the free.
  first->waypoints = Ai_NewLocationCopy(&place);
  AiLocation* b = Ai_NewLocationCopy(&place);
  b->next = Ai_NewLocationCopy(&place);
  first->waypoints->next = b;
  third->waypoints = Ai_NewLocationCopy(&place);
  EXPECT_EQ(unit->legCount, 3);
  SAI_FreeGoal(first);  // the leak checker sees anything left
  EXPECT_EQ(unit->legCount, 0);
}

// Both kinds of held goal are present, so neither may report when its unit goes. The suppress
// count must be back at 0 afterwards, or later goals would end in silence.
TEST_F(Goals, DeletingAllUnitsReportsNoGoal) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  unit->goal = SAI_NewGoal(unit, GOAL_DIG_IN);
  unit->taskGoal = SAI_NewGoal(unit, GOAL_DIG_IN);
  // Taken after the goals are stored, so the lines checked come from the deletion alone.
  Reports reports;
  Ai_DeleteAllUnits();
  EXPECT_EQ(reports.Lines().find("Cmd_OnGoalOutcome"), std::string::npos) << reports.Lines();
  EXPECT_EQ(g_aiSuppressReports, 0);
}

TEST_F(Goals, EndGoalOfAnUnownedGoalDoesNothing) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  AiGoal* goal = SAI_NewGoal(unit, GOAL_MOVE);
  // A goal that belongs to no unit has nobody to report for. Ending it leaves it allocated, and
  // freeing it below must also work without a unit.
  goal->unit = nullptr;
  Reports reports;
  SAI_EndGoal(goal, 0);
  SAI_EndGoal(nullptr, 0);
  EXPECT_EQ(reports.Lines().find("Cmd_OnGoalOutcome"), std::string::npos);
  SAI_FreeGoal(goal);
}

// Cancelling a move to mount lets the simulation release the mounting (result 1); nothing
// else does.
struct MountCase {
  const char* name;
  u32 type;
  i32 reason;
  bool released;
};
void PrintTo(const MountCase& c, std::ostream* os) { *os << c.name; }

class EndGoalMount : public Goals, public ::testing::WithParamInterface<MountCase> {};

// The row names give the reasons: 2 is cancelled, 0 done and 16 failed. Both the goal type and the
// reason have to match, as a plain move cancelled with 2 gives the simulation nothing.
TEST_P(EndGoalMount, ReleasesTheMountingOnlyWhenCancelled) {
  const MountCase& c = GetParam();
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  AiGoal* goal = SAI_NewGoal(unit, c.type);
  world.sim().orderResults.clear();
  SAI_EndGoal(goal, c.reason);
  if (c.released) {
    // One entry exactly: a second result for the same team would be as wrong as none.
    ASSERT_EQ(world.sim().orderResults.size(), 1u);
    EXPECT_EQ(world.sim().orderResults[0].first, unit->team);
    EXPECT_EQ(world.sim().orderResults[0].second, 1u);
  } else {
    EXPECT_TRUE(world.sim().orderResults.empty());
  }
  SAI_FreeGoal(goal);
}

// Each refused row differs from the accepted one in a single value, either the reason or the type,
// so a failure shows which half of the condition broke.
INSTANTIATE_TEST_SUITE_P(
    Goals, EndGoalMount,
    ::testing::Values(MountCase{"MountCancelled", GOAL_MOVE_TO_MOUNT, 2, true},
                      MountCase{"MountDone", GOAL_MOVE_TO_MOUNT, 0, false},
                      MountCase{"MountFailed", GOAL_MOVE_TO_MOUNT, 16, false},
                      MountCase{"MoveCancelled", GOAL_MOVE, 2, false}),
    [](const ::testing::TestParamInfo<MountCase>& info) { return std::string(info.param.name); });

// The route nodes are reset to 65535 whichever goal ends. The assign time moves from 3 to the
// clock's 40, and the initiative flag is cleared, only when the goal was not autonomous, so a
// unit's own ideas do not count as a finished assignment.
TEST_F(Goals, EndingAnAssignedGoalRestartsTheAssignTime) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  g_aiClock = 40;
  unit->assignTime = 3;
  unit->flags |= AIU_TOOK_INITIATIVE;
  unit->routeNode = 12;
  unit->routeNodeNext = 13;
  AiGoal* own = SAI_NewGoal(unit, GOAL_MANOEUVRE);  // autonomous
  SAI_EndGoal(own, 2);
  EXPECT_EQ(unit->assignTime, 3u);
  EXPECT_TRUE(unit->flags & AIU_TOOK_INITIATIVE);
  EXPECT_EQ(unit->routeNode, 65535);
  EXPECT_EQ(unit->routeNodeNext, 65535);
  // A new goal is autonomous by default, so an assigned one has to be marked by setting the field
  // to 0.
  AiGoal* assigned = SAI_NewGoal(unit, GOAL_MOVE);
  assigned->autonomous = 0;
  SAI_EndGoal(assigned, 2);
  EXPECT_EQ(unit->assignTime, 40u);
  EXPECT_FALSE(unit->flags & AIU_TOOK_INITIATIVE);
  SAI_FreeGoal(own);
  SAI_FreeGoal(assigned);
}

// The team's goal points to the same object as the unit's task and does not own it. It has to be
// cleared along with the task, or it would point to freed memory. A second call, or one without a
// unit, is harmless.
TEST_F(Goals, EndTaskGoalClearsTheTeamsLinkAndFreesTheTask) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  unit->taskGoal = SAI_GoalWait(unit, 3);
  unit->team->goal = unit->taskGoal;
  SAI_EndTaskGoal(unit, 8);
  EXPECT_EQ(unit->taskGoal, nullptr);
  EXPECT_EQ(unit->team->goal, nullptr);
  SAI_EndTaskGoal(unit, 8);  // no task: nothing
  SAI_EndTaskGoal(nullptr, 8);
}

// The same goal is ended twice, which works because ending does not free it. The second block
// makes a new Reports, so the line from the first block cannot be found there.
TEST_F(Goals, EndGoalReportsUnlessReportsAreSuppressed) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  AiGoal* goal = SAI_NewGoal(unit, GOAL_MOVE);
  {
    Reports reports;
    world.sim().trace.clear();
    SAI_EndGoal(goal, 5);
    EXPECT_EQ(reports.Count("hook Cmd_OnGoalOutcome g2 5"), 1);
    EXPECT_EQ(world.sim().trace.back(),
              "ai goal u" + std::to_string(unit->unitNumber) + " g2 ended 5");
  }
  {
    Reports reports;
    g_aiSuppressReports = 1;
    SAI_EndGoal(goal, 5);
    // Set back before the goal is freed, so the suppression does not outlast the one call it is
    // meant for.
    g_aiSuppressReports = 0;
    EXPECT_EQ(reports.Lines().find("Cmd_OnGoalOutcome"), std::string::npos);
  }
  SAI_FreeGoal(goal);
}

// Clearing the pointer is what makes the second call do nothing: the report count stays at 1
// instead of becoming 2, and the goal is not freed twice.
TEST_F(Goals, EndAssignedGoalEndsFreesAndClears) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  unit->goal = SAI_NewGoal(unit, GOAL_DIG_IN);
  Reports reports;
  SAI_EndAssignedGoal(unit, 36);
  EXPECT_EQ(unit->goal, nullptr);
  EXPECT_EQ(reports.Count("hook Cmd_OnGoalOutcome g12 36"), 1);
  SAI_EndAssignedGoal(unit, 36);  // none left: nothing more
  EXPECT_EQ(reports.Count("hook Cmd_OnGoalOutcome g12 36"), 1);
}

// Searches for the line instead of comparing the whole log, since ending a task also frees it and
// that call is recorded too.
TEST_F(Goals, EndTaskGoalRunsTheOutcome) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  unit->taskGoal = SAI_GoalWait(unit, 3);
  g_aiHooks.clear();
  SAI_EndTaskGoal(unit, 8);
  EXPECT_NE(g_aiHooks.find("hook SAI_OnGoalOutcome g5 8\n"), std::string::npos) << g_aiHooks;
}

// The outcome of reason 31 deletes the unit: nothing of it may be touched afterwards (the
// address checker sees a use after the free).
TEST_F(Goals, EndTaskGoalOfAGoneTeamLeavesTheDeletedUnitAlone) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  // The number and the team are read while the unit still exists. After the call the pointer may
  // only be looked up by number, and the team, which belongs to the world, shows that its link
  // back was cleared.
  const u16 number = unit->unitNumber;
  Team* team = unit->team;
  unit->taskGoal = SAI_GoalWait(unit, 3);
  SAI_EndTaskGoal(unit, 31);
  EXPECT_EQ(Ai_FindUnitByNumber(number), nullptr);
  EXPECT_EQ(team->aiUnit, nullptr);
}

TEST_F(Goals, AGoalHasStartedOnceTheSimulationTakesItsTask) {
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  AiGoal* move = SAI_NewGoal(unit, GOAL_MOVE);
  unit->goal = move;
  unit->taskGoal = SAI_GoalWait(unit, 3);  // still pending
  EXPECT_FALSE(Ai_GoalHasStarted(move));
  // Fetching the task for the simulation changes it: the call hands the goal over and takes away
  // its pending state, which is why the same question gives a different answer one line later.
  EXPECT_EQ(SAI_NextTaskGoalForOrder(), unit->taskGoal);
  EXPECT_TRUE(Ai_GoalHasStarted(move));
}

// The unit is in cell (1, 1). A destination in cell (4, 1) is three cells away, so the move goes
// on; cell (2, 2) touches the unit's cell at a corner and already counts as arrived, which ends
// the move with reason 7.
TEST_F(Goals, ReconsiderAfterMoveEndsAMoveThatArrived) {
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);  // cell (1, 1)
  AiGoal* move = SAI_NewGoal(unit, GOAL_MOVE);
  Ai_LocationInitTile(move->destination, 13, 4, 5, nullptr);  // cell (4, 1): too far
  unit->goal = move;
  Reports reports;
  // The return value is null in both calls, so it cannot tell a move that goes on from one that
  // ended. The unit's goal pointer has to be checked for that.
  EXPECT_EQ(SAI_ReconsiderAfterMove(unit), nullptr);
  EXPECT_EQ(unit->goal, move);
  Ai_LocationInitTile(move->destination, 7, 7, 5, nullptr);  // cell (2, 2): next to it
  EXPECT_EQ(SAI_ReconsiderAfterMove(unit), nullptr);  // no enemy to take up
  EXPECT_EQ(unit->goal, nullptr);
  EXPECT_EQ(reports.Count("hook Cmd_OnGoalOutcome g2 7"), 1);
}

// ---------------------------------------------------------------------------
// Engagement

struct ReactCase {
  const char* name;
  u32 goalType;  // 0 none
  u32 controlMode;
  bool want;
};
void PrintTo(const ReactCase& c, std::ostream* os) { *os << c.name; }

// A goal and a control mode decide together. Mode 0 may react unless it carries out a fire order,
// mode 1 may react only while defending in these rows, and mode 2 may not, even when defending.
class MayReact : public Goals, public ::testing::WithParamInterface<ReactCase> {};

TEST_P(MayReact, ByAssignedGoalAndControl) {
  const ReactCase& c = GetParam();
  AiUnit* unit = world.AddUnitAt(0, 4, 7, 1);
  // Type 0 in a row means that no goal is made. A goal made here is held by the unit and freed
  // with it.
  if (c.goalType) unit->goal = SAI_NewGoal(unit, c.goalType);
  unit->controlMode = c.controlMode;
  EXPECT_EQ(Ai_UnitMayReact(unit), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Goals, MayReact,
    ::testing::Values(ReactCase{"ComputerWithoutGoal", 0, 0, true},
                      ReactCase{"HeldWithoutGoal", 0, 1, false},
                      ReactCase{"PlayerWithoutGoal", 0, 2, false},
                      ReactCase{"ComputerOnAFireOrder", GOAL_FIRE, 0, false},
                      ReactCase{"HeldDefending", GOAL_DEFEND, 1, true},
                      ReactCase{"PlayerDefending", GOAL_DEFEND, 2, false},
                      ReactCase{"ComputerMoving", GOAL_MOVE, 0, true},
                      ReactCase{"HeldMoving", GOAL_MOVE, 1, false}),
    [](const ::testing::TestParamInfo<ReactCase>& info) { return std::string(info.param.name); });

// Two different values are prepared for the same enemy team, one under the unit's team and one
// under no team, so 33 or 11 tells which key was used for the lookup.
TEST_F(Goals, FirepowerLevelUsesTheTeamsOfRealUnitsOnly) {
  AiUnit* a = world.AddUnitAt(0, 4, 7, 1);
  AiUnit* b = world.AddUnitAt(1, 20, 7, 1);
  world.sim().firepower[{a->team, b->team}] = 33;
  world.sim().firepower[{nullptr, b->team}] = 11;
  EXPECT_EQ(Ai_UnitFirepowerLevel(a, 1, nullptr, b, 1, nullptr), 33u);
  a->isReal = 0;  // a contact mark fires as a sample of its task type
  EXPECT_EQ(Ai_UnitFirepowerLevel(a, 1, nullptr, b, 1, nullptr), 11u);
  // Put back so that the unit is deleted as the real one it was created as.
  a->isReal = 1;
}

TEST_F(Goals, FirepowerLevelCountsTaskType255As1AndDerivesUnsetTiles) {
  AiUnit* a = world.AddUnitAt(0, 4, 7, 1);
  // A place named by its cell only: cell (2, 3), its centre tile (7, 10).
  AiLocation cellOnly{};
  Ai_LocationSetCellOnly(&cellOnly, 2, 3);
  ASSERT_EQ(cellOnly.tileIndex, -1);
  world.sim().firepowerAsked.clear();
  // Reads the request, not the result: type 255 is asked as 1, and the unit's own tile 7 * 30 + 4
  // = 214 fills the missing place. The other side has no unit, so its tile comes from the cell:
  // centre (7, 10), index 307.
  Ai_UnitFirepowerLevel(a, 255, nullptr, nullptr, 12, &cellOnly);
  ASSERT_EQ(world.sim().firepowerAsked.size(), 1u);
  EXPECT_EQ(world.sim().firepowerAsked[0], (std::vector<i32>{1, 7 * 30 + 4, 12, 10 * 30 + 7}));
}

// The sub-tile to fire at. The target's cell is (5, 5); the unit stands on tile (16, 25),
// straight south of it and three cells away, so the direction from the target to the
// unit is south (4) and the near sub-tiles are SE 3, S 4 and SW 5. Sub-tile tiles of the
// cell: N (16, 15), SE (17, 17), S (16, 17), SW (15, 17).
struct SectorCase {
  const char* name;
  std::pair<i32, i32> target;
  std::vector<std::pair<i32, i32>> others;  // more units of the target's side
  // Fire tasks of the unit's player: (cell column in row 5, sub-tile).
  std::vector<std::pair<i32, i8>> tasks;
  i8 want;
};
void PrintTo(const SectorCase& c, std::ostream* os) { *os << c.name; }

// Candidates are near sub-tiles that hold a unit of the target's side. Among them the one with the
// fewest fire tasks of the unit's own player wins, and a tie goes to the first found. If there is
// no candidate, the direction itself is the answer.
class FireSector : public Goals, public ::testing::WithParamInterface<SectorCase> {};

TEST_P(FireSector, PicksTheSubTile) {
  const SectorCase& c = GetParam();
  AiUnit* unit = world.AddUnitAt(0, 16, 25, 1);
  AiUnit* target = world.AddUnitAt(1, c.target.first, c.target.second, 1);
  // Marks are enough here, because the neighbours only need to be known and to stand on a
  // sub-tile.
  for (const auto& [x, y] : c.others) AddMark(1, x, y);
  for (const auto& [cellX, sub] : c.tasks) {
    AiUnit* shooter = world.AddUnitAt(0, 4, 25, 1);
    AiLocation aim{};
    Ai_LocationInitCell(&aim, cellX, 5, sub, 5, nullptr);
    // Tasks are counted from the shooters' task goals, so each row entry needs its own shooter.
    // The goal is then held by that shooter and freed with it.
    shooter->taskGoal = SAI_GoalFireAtLocation(shooter, &aim, 0);
  }
  EXPECT_EQ(SAI_FireSector(unit, target), c.want);
}

// In the row with five tasks, sub-tiles 4 and 5 are each taken twice and 3 once, so 3 wins
// although the target stands on 4. The row with tasks in columns 4 and 6 keeps 4, because the
// count compares the whole cell and not just the sub-tile.
INSTANTIATE_TEST_SUITE_P(
    Goals, FireSector,
    ::testing::Values(
        SectorCase{"TargetFacingTheUnitIsKept", {16, 17}, {}, {}, 4},
        SectorCase{"TargetOnTheFarSideGivesANeighboursSubTile", {16, 15}, {{17, 17}}, {}, 3},
        SectorCase{"TargetOnTheFarSideAloneGivesTheDirection", {16, 15}, {}, {}, 4},
        SectorCase{"TakenSubTileGoesToTheLeastTaken", {16, 17}, {{15, 17}}, {{5, 4}}, 5},
        SectorCase{"TheLeastTakenWins",
                   {16, 17},
                   {{15, 17}, {17, 17}},
                   {{5, 4}, {5, 4}, {5, 5}, {5, 5}, {5, 3}},
                   3},
        SectorCase{"TasksAtAnotherCellDoNotCount", {16, 17}, {{15, 17}}, {{4, 4}, {6, 4}}, 4},
        // The side's list runs newest first: the south-west mark is found before the target.
        SectorCase{"AllTakenAlikeTheFirstFound", {16, 17}, {{15, 17}}, {{5, 4}, {5, 5}}, 5}),
    [](const ::testing::TestParamInfo<SectorCase>& info) { return std::string(info.param.name); });

// One cell away, the far side of the target's cell may be fired at, so its north sub-tile 0 is
// chosen. This needs a sight line and a unit that is not fixed; losing either one brings back the
// direction, south, 4.
TEST_F(Goals, FireSectorAtCloseQuartersTakesTheTargetsSubTile) {
  // Target on the north tile of cell (5, 5), the unit one cell south of it.
  AiUnit* unit = world.AddUnitAt(0, 16, 19, 1);
  AiUnit* target = world.AddUnitAt(1, 16, 15, 1);
  EXPECT_EQ(SAI_FireSector(unit, target), 0);
  // Without the sight line the far side is not fired at: south, the direction.
  world.sim().blockedSight.insert({unit->team, target->team});
  world.sim().blockedSight.insert({target->team, unit->team});
  EXPECT_EQ(SAI_FireSector(unit, target), 4);
  // Cleared before the flag is set, so the last result comes from the flag alone and not from the
  // blocked sight.
  world.sim().blockedSight.clear();
  unit->flags |= AIU_FIXED;
  EXPECT_EQ(SAI_FireSector(unit, target), 4);
}

// On the target's own tile there is no direction to it: the target's sub-tile is fired at.
TEST_F(Goals, FireSectorOnTheTargetsTileTakesItsSubTile) {
  AiUnit* unit = world.AddUnitAt(0, 17, 17, 1);
  AiUnit* target = world.AddUnitAt(1, 17, 17, 1);  // south-east tile of cell (5, 5)
  // The flag rules out the close-quarters choice seen in the test before, so 3 must come from the
  // rule for a shared tile.
  unit->flags |= AIU_FIXED;
  EXPECT_EQ(SAI_FireSector(unit, target), 3);
}

// Engaging an enemy unit: an attack when it is in sight, else fire at its place; durations
// by who controls the unit.
struct EngageCase {
  const char* name;
  u8 taskType;       // 1 skips the sight test (senseFlags bit 2); 7 does not
  u32 controlMode;
  bool knownAndSeen;  // the unit's team's contact entry on the enemy's team
  bool seenOnly;      // in sight but not known
  u32 wantType;
  u16 wantDuration;
};
void PrintTo(const EngageCase& c, std::ostream* os) { *os << c.name; }

// An attack needs the enemy to be both known and in sight, unless the unit's task type skips the
// test; anything less becomes fire at the place. Control mode 0 gets a short goal, 6 for an attack
// and 1 for fire, while modes 1 and 2 get 16000.
class Engage : public Goals, public ::testing::WithParamInterface<EngageCase> {};

TEST_P(Engage, AttacksWhatItSeesAndFiresAtTheRest) {
  const EngageCase& c = GetParam();
  AiUnit* unit = world.AddUnitAt(0, 4, 4, c.taskType);
  AiUnit* enemy = world.AddUnitAt(1, 16, 4, 1);
  unit->controlMode = c.controlMode;
  TeamContactEntry entry{};
  entry.known = c.knownAndSeen ? 1 : 0;
  entry.inSight = c.knownAndSeen || c.seenOnly ? 1 : 0;
  // The key is ordered, the observing team first. Swapping the two would describe what the enemy
  // sees and leave the unit blind.
  world.sim().contacts[{unit->team, enemy->team}] = entry;
  AiGoal* goal = SAI_Engage(unit, enemy);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->type, c.wantType);
  EXPECT_EQ(goal->duration, c.wantDuration);
  EXPECT_EQ(goal->targetLocation->tileIndex, enemy->location->tileIndex);
  EXPECT_EQ(goal->smoke, 0);
  // The target unit is checked for attacks alone, as the other kind aims at a place; the place
  // itself is checked above for both.
  if (c.wantType == GOAL_ATTACK_UNIT) {
    EXPECT_EQ(goal->targetUnit, enemy);
  }
  SAI_FreeGoal(goal);
}

// The first two rows have no contact at all and still attack, which isolates the skipped sight
// test. The row that is in sight but not known shows that sight alone is not enough.
INSTANTIATE_TEST_SUITE_P(
    Goals, Engage,
    ::testing::Values(
        EngageCase{"SightTestSkippedComputer", 1, 0, false, false, GOAL_ATTACK_UNIT, 6},
        EngageCase{"SightTestSkippedPlayer", 1, 2, false, false, GOAL_ATTACK_UNIT, 16000},
        EngageCase{"KnownAndSeenComputer", 7, 0, true, false, GOAL_ATTACK_UNIT, 6},
        EngageCase{"KnownAndSeenHeld", 7, 1, true, false, GOAL_ATTACK_UNIT, 16000},
        EngageCase{"SeenButNotKnownFiresAtThePlace", 7, 0, false, true, GOAL_FIRE_AT_LOCATION, 1},
        EngageCase{"UnseenComputer", 7, 0, false, false, GOAL_FIRE_AT_LOCATION, 1},
        EngageCase{"UnseenPlayer", 7, 2, false, false, GOAL_FIRE_AT_LOCATION, 16000}),
    [](const ::testing::TestParamInfo<EngageCase>& info) { return std::string(info.param.name); });

// Two things happen in one call: the unit gets a loose defend of duration 1 instead of an attack,
// and presumed marks outside the engaged mark's cell are deleted. The mark at (15, 17) shares cell
// (5, 5) and stays; the plain one at (25, 4) is far away but lacks the presumed bit and stays too.
TEST_F(Goals, EngagingAPresumedMarkDefendsAndDropsTheMarksElsewhere) {
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);  // would attack anything in sight
  AiUnit* mark = AddMark(1, 16, 16, true);     // cell (5, 5)
  AiUnit* sameCell = AddMark(1, 15, 17, true);
  AiUnit* elsewhere = AddMark(1, 25, 25, true);  // cell (8, 8)
  AiUnit* plain = AddMark(1, 25, 4);             // not a presumed mark
  // The numbers are copied before the call because it deletes a mark, and reading a number through
  // that pointer later would touch freed memory.
  const u16 markNumber = mark->unitNumber, sameNumber = sameCell->unitNumber;
  const u16 elsewhereNumber = elsewhere->unitNumber, plainNumber = plain->unitNumber;
  AiGoal* goal = SAI_Engage(unit, mark);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->type, GOAL_DEFEND);
  EXPECT_EQ(goal->duration, 1);
  EXPECT_FALSE(goal->flags & AIG_DEFEND_IN_PLACE);
  EXPECT_NE(Ai_FindUnitByNumber(markNumber), nullptr);
  EXPECT_NE(Ai_FindUnitByNumber(sameNumber), nullptr);
  EXPECT_EQ(Ai_FindUnitByNumber(elsewhereNumber), nullptr);
  EXPECT_NE(Ai_FindUnitByNumber(plainNumber), nullptr);
  SAI_FreeGoal(goal);
}

}  // namespace
