// The player's orders made into goals, the battle start's cell occupancy and the scans of
// the unit lists, on a small battle over the simulation double.
#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The world of a test, whose units and objectives go with it.
struct World : AiWorld {
  using AiWorld::AiWorld;
  // The derived destructor runs before AiWorld's own, so the units and objectives are deleted
  // while the base and its simulation double still exist. Running it here also covers a test that
  // an ASSERT ends early, so nothing stays in the shared lists for the next test.
  ~World() {
    Ai_DeleteAllUnits();
    Ai_FreeObjectives();
  }
};

// ---------------------------------------------------------------------------
// The three builders: what they refuse, and the goal they make

enum class Builder { kOrder, kRoute, kSmoke };

// The defaults describe one legal order, and a row names only what differs from it. The rows use
// designated initialisers, which C++ requires in declaration order, so moving a field here breaks
// rows that set it together with its neighbours.
struct BuildCase {
  const char* name;
  Builder builder = Builder::kOrder;
  i32 mapWidth = 99;  // tiles; the map has 60 rows (a grid of 33 x 20 cells on 99)
  u8 taskType = 1;
  // 255 matches no unit's player here, so the unit counts as a computer's. Only the row that sets
  // 0 makes it the local player's.
  u8 localPlayer = 255;  // the ordered unit is player 0's
  // The cell builders' operands
  i32 cellX = 5, cellY = 4;
  // -1 selects the cell's centre; the rows refuse -2 and 8, the values just outside the range.
  i8 subTile = 2;
  // The element within the tile, as row * 4 + column: 15 is still accepted, 16 is refused.
  u8 tilePos = 6;
  // The route's
  std::vector<CommandWaypoint> waypoints = {{500, 300}};
  // Kept apart from the vector's size so that a row can pass a count of 0 along with a real
  // waypoint array. Any negative value means the size.
  i32 count = -1;  // the waypoints' number unless set
  // The rows accept 2 and 65534 and refuse 5 and 65535, so acceptance is not a plain upper limit.
  u16 routeWord = 2;
  u32 moveParameter = 3;
  // 0 to 3 are accepted and 4 is refused. Together with the unit's task type it decides the
  // expected routeSpeed and style.
  u32 pace = 1;
  // What comes of it: null, or a goal whose destination is this tile and element
  bool made = true;
  // The default cell (5, 4) with sub-tile 2 gives this tile; the cell builders hand tilePos
  // through unchanged, while a route works it out from the waypoint's pixels.
  i32 tileX = 17, tileY = 13, tilePosOut = 6;
  u16 routeSpeed = 3;
  u32 style = 0;
  // Holds for both move builders. Smoke rows must override it, with 3 for a computer's unit and 20
  // for the local player's.
  u16 duration = 3000;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BuildCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

// Turns a row into one call of the builder it names. Operands the chosen builder does not take are
// ignored, so a row may leave them at their defaults. The caller owns the goal that comes back.
AiGoal* Build(const BuildCase& c, AiUnit* unit) {
  switch (c.builder) {
    case Builder::kOrder:
      return SAI_GoalFromPlayerOrder(unit, c.cellX, c.cellY, c.routeWord, GOAL_MOVE, c.subTile,
                                     c.moveParameter, c.pace, c.tilePos);
    case Builder::kRoute:
      // The pointer goes into the row's own vector, which GoogleTest keeps alive for the whole run
      // of the test.
      return SAI_GoalFromPlayerRoute(unit, c.routeWord, GOAL_MOVE, c.moveParameter, c.pace,
                                     c.waypoints.data(),
                                     c.count >= 0 ? c.count : static_cast<i32>(c.waypoints.size()));
    case Builder::kSmoke:
      return SAI_GoalSmokeAt(unit, c.cellX, c.cellY, c.subTile, c.tilePos);
  }
  // Reached by none of the three enumerators; it gives the function a value on every path.
  return nullptr;
}

class PlayerOrder : public ::testing::TestWithParam<BuildCase> {};

// Runs one row through its builder. A row that is not made stops after the null check; the others
// compare the destination first, then the fields that belong to their kind of goal.
TEST_P(PlayerOrder, RefusesOrMakesTheGoal) {
  const BuildCase& c = GetParam();
  World world(c.mapWidth, 60);
  // Must be set before the goal is built: the two accepted smoke rows give the builder the same
  // operands and differ only in this, yet expect durations of 3 and 20.
  world.gameState().localPlayer = c.localPlayer;
  AiUnit* unit = world.AddUnitAt(0, 4, 4, c.taskType);
  ASSERT_NE(unit, nullptr);
  AiGoal* goal = Build(c, unit);
  if (!c.made) {
    EXPECT_EQ(goal, nullptr);
    // EXPECT_EQ carries on after a failure, so a goal made against expectation is still given
    // back. On a passing row this call receives null.
    SAI_FreeGoal(goal);
    return;
  }
  ASSERT_NE(goal, nullptr);
  const AiLocation* d = goal->destination;
  // An ASSERT, not an EXPECT, because the lines below read through the pointer.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->tileX, c.tileX);
  EXPECT_EQ(d->tileY, c.tileY);
  // Tiles are numbered row by row across the map's width: tile (17, 13) on 99 columns is 13 * 99 +
  // 17 = 1304.
  EXPECT_EQ(d->tileIndex, c.tileY * c.mapWidth + c.tileX);
  EXPECT_EQ(d->tilePos, c.tilePosOut);
  EXPECT_EQ(d->next, nullptr);
  EXPECT_EQ(goal->duration, c.duration);
  if (c.builder == Builder::kSmoke) {
    EXPECT_EQ(goal->type, GOAL_FIRE);
    EXPECT_EQ(goal->smoke, 1);
  } else {
    EXPECT_EQ(goal->type, GOAL_MOVE);
    EXPECT_EQ(goal->routeSpeed, c.routeSpeed);
    EXPECT_EQ(goal->style, c.style);
    // The expected stance is a literal because each row that gets this far keeps moveParameter at
    // 3. A row that makes a goal with another value needs an expectation of its own.
    EXPECT_EQ(goal->stance, 3u);
    EXPECT_EQ(goal->pace, c.pace);
    EXPECT_NE(goal->flags & AIG_PLAYER_ORDER, 0u);
    ASSERT_NE(goal->targetLocation, nullptr);
    // The target has to name the same tile and element as the destination, whichever of the two
    // move builders made the goal.
    EXPECT_EQ(goal->targetLocation->tileIndex, d->tileIndex);
    EXPECT_EQ(goal->targetLocation->tilePos, d->tilePos);
  }
  SAI_FreeGoal(goal);
}

// A tile is 40 pixels wide and an element 10, which is how the route rows get their results. For
// {100, 99999}, x gives tile 2 and element column 10 % 4 = 2; y is held to the last pixel, 2399,
// so tile 59 and element row 239 % 4 = 3, hence 3 * 4 + 2. On the cell side, 99 columns make cells
// 0 to 32, so cellX 33 is the first one off the grid. The last argument names each test after its
// row, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Orders, PlayerOrder,
    ::testing::Values(
        // Cell (5, 4) sub-tile E: tile (3 x 5 + 2, 3 x 4 + 1). A foot unit at pace 1: 3.
        BuildCase{.name = "MoveToACell"},
        BuildCase{.name = "RouteOfNoWaypoints", .builder = Builder::kRoute, .count = 0,
                  .made = false},
        BuildCase{.name = "RouteOf21Waypoints", .builder = Builder::kRoute,
                  .waypoints = std::vector<CommandWaypoint>(21, CommandWaypoint{500, 300}),
                  .made = false},
        // (500, 300): tile (12, 7); element column 50 % 4 = 2, row 30 % 4 = 2.
        BuildCase{.name = "RouteOfOneWaypoint", .builder = Builder::kRoute, .tileX = 12,
                  .tileY = 7, .tilePosOut = 10},
        BuildCase{.name = "RouteOf20Waypoints", .builder = Builder::kRoute,
                  .waypoints = std::vector<CommandWaypoint>(20, CommandWaypoint{500, 300}),
                  .tileX = 12, .tileY = 7, .tilePosOut = 10},
        // x 5000 is tile 125: the last column 98, its east element (pixel 3959: 395 % 4).
        BuildCase{.name = "WaypointBeyondTheEastEdge", .builder = Builder::kRoute,
                  .waypoints = {{5000, 100}}, .tileX = 98, .tileY = 2, .tilePosOut = 2 * 4 + 3},
        // On a map of 100 columns the last, 99, belongs to no cell.
        BuildCase{.name = "WaypointInNoCell", .builder = Builder::kRoute, .mapWidth = 100,
                  .waypoints = {{5000, 100}}, .made = false},
        BuildCase{.name = "WaypointBeyondTheSouthEdge", .builder = Builder::kRoute,
                  .waypoints = {{100, 99999}}, .tileX = 2, .tileY = 59, .tilePosOut = 3 * 4 + 2},
        // x -15 is tile 0, element column 0 (not -1 % 4): row 25 / 10 = 2 gives 8.
        BuildCase{.name = "WaypointWestOfTheMap", .builder = Builder::kRoute,
                  .waypoints = {{-15, 25}}, .tileX = 0, .tileY = 0, .tilePosOut = 8},
        BuildCase{.name = "FootUnitSneaking", .pace = 2, .routeSpeed = 4, .style = 14},
        BuildCase{.name = "FootUnitSneakingOnARoute", .builder = Builder::kRoute, .pace = 2,
                  .tileX = 12, .tileY = 7, .tilePosOut = 10, .routeSpeed = 4, .style = 14},
        BuildCase{.name = "TankSneaking", .taskType = 12, .pace = 2, .routeSpeed = 2},
        BuildCase{.name = "FootUnitUnsetPace", .pace = 3, .routeSpeed = 3},
        BuildCase{.name = "TankUnsetPace", .taskType = 12, .pace = 3, .routeSpeed = 1},
        BuildCase{.name = "CarFast", .taskType = 8, .pace = 0, .routeSpeed = 0},
        // A gun (mover class 3) sneaking goes slowly but keeps its style.
        BuildCase{.name = "GunSneaking", .taskType = 14, .pace = 2, .routeSpeed = 4},
        BuildCase{.name = "AnyRouteWord", .routeWord = 65534},
        BuildCase{.name = "RouteWord5", .routeWord = 5, .made = false},
        BuildCase{.name = "RouteWord65535", .routeWord = 65535, .made = false},
        BuildCase{.name = "RouteWord5OnARoute", .builder = Builder::kRoute, .routeWord = 5,
                  .made = false},
        BuildCase{.name = "MoveParameter4", .moveParameter = 4, .made = false},
        BuildCase{.name = "MoveParameter4OnARoute", .builder = Builder::kRoute,
                  .moveParameter = 4, .made = false},
        BuildCase{.name = "Pace4", .pace = 4, .made = false},
        BuildCase{.name = "SubTileMinus2", .subTile = -2, .made = false},
        BuildCase{.name = "SubTile8", .subTile = 8, .made = false},
        BuildCase{.name = "CellOffTheGrid", .cellX = 33, .made = false},
        BuildCase{.name = "CellAboveTheGrid", .cellY = -1, .made = false},
        BuildCase{.name = "Position16", .tilePos = 16, .made = false},
        // The cell's centre, element 15.
        BuildCase{.name = "CentreOfACell", .subTile = -1, .tilePos = 15, .tileX = 16,
                  .tileY = 13, .tilePosOut = 15},
        BuildCase{.name = "SmokeOfAComputerUnit", .builder = Builder::kSmoke, .duration = 3},
        BuildCase{.name = "SmokeOfAPlayersUnit", .builder = Builder::kSmoke, .localPlayer = 0,
                  .duration = 20},
        BuildCase{.name = "SmokeSubTileMinus2", .builder = Builder::kSmoke, .subTile = -2,
                  .made = false},
        BuildCase{.name = "SmokeCellOffTheGrid", .builder = Builder::kSmoke, .cellX = 33,
                  .made = false},
        BuildCase{.name = "SmokePosition16", .builder = Builder::kSmoke, .tilePos = 16,
                  .made = false}),
    [](const auto& info) { return std::string(info.param.name); });

// Every call from outside records itself first, a refused one too.
TEST(OrderHooks, EachBuilderRecordsItsCall) {
  World world(99, 60);
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);
  const std::string u = "u" + std::to_string(unit->unitNumber);
  const CommandWaypoint point{500, 300};
  // Emptied after the unit is added, so that the string compared below holds the three builder
  // calls alone.
  g_aiHooks.clear();
  // Route word 5 is what gets this call refused; the other operands are within range.
  EXPECT_EQ(SAI_GoalFromPlayerOrder(unit, 5, 4, 5, GOAL_MOVE, -1, 3, 1, 5), nullptr);
  // A count of 0 is refused even though the pointer is valid.
  EXPECT_EQ(SAI_GoalFromPlayerRoute(unit, 2, GOAL_MOVE_TO_MOUNT, 3, 2, &point, 0), nullptr);
  EXPECT_EQ(SAI_GoalSmokeAt(nullptr, 1, 1, -1, 5), nullptr);
  // Operands are written in call order, with goal types as numbers: GOAL_MOVE is 2 and
  // GOAL_MOVE_TO_MOUNT is 3. A null unit is written as a dash, and the route's record ends with
  // the count and leaves the waypoint pointer out.
  EXPECT_EQ(g_aiHooks, "hook SAI_GoalFromPlayerOrder " + u + " 5 4 5 2 -1 3 1 5\n" +
                           "hook SAI_GoalFromPlayerRoute " + u + " 2 3 3 2 0\n" +
                           "hook SAI_GoalSmokeAt - 1 1 -1 5\n");
}

// The chain runs from the first waypoint to the last; destination and target are copies
// of the last, without its link.
TEST(PlayerRoute, ChainsTheWaypointsInOrder) {
  World world(99, 60);
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);
  // At 40 pixels a tile these are tiles (2, 2), (12, 7) and (22, 17), different in both row and
  // column, so a swapped order or a mixed-up axis changes the indices.
  const CommandWaypoint points[3] = {{100, 100}, {500, 300}, {900, 700}};
  AiGoal* goal = SAI_GoalFromPlayerRoute(unit, 2, GOAL_MOVE_TO_MOUNT, 3, 1, points, 3);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->type, GOAL_MOVE_TO_MOUNT);
  std::vector<i32> tiles;
  // Follows the links until null, so the comparison checks the chain's length and its end as well
  // as its order.
  for (const AiLocation* l = goal->waypoints; l; l = l->next) tiles.push_back(l->tileIndex);
  EXPECT_EQ(tiles, (std::vector<i32>{2 * 99 + 2, 7 * 99 + 12, 17 * 99 + 22}));
  EXPECT_EQ(goal->destination->tileIndex, 17 * 99 + 22);
  // Cells are 3 x 3 tiles: 22 / 3 = 7 and 17 / 3 = 5.
  EXPECT_EQ(goal->destination->cellX, 7);
  EXPECT_EQ(goal->destination->cellY, 5);
  EXPECT_EQ(goal->destination->next, nullptr);
  EXPECT_EQ(goal->targetLocation->tileIndex, 17 * 99 + 22);
  EXPECT_EQ(goal->targetLocation->next, nullptr);
  SAI_FreeGoal(goal);
}

// The smoke goal faces its place and refreshes the unit's can-fire bit; a player's held
// unit makes it an assigned goal.
TEST(SmokeOrder, FacesThePlaceAndRefreshesTheFireBit) {
  World world(99, 60);
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);
  unit->controlMode = 1;
  // The double says the team cannot fire while the unit's bit still says it can. The bit must
  // therefore be worked out again by the call, not merely left as it was.
  world.sim().canFire[unit->team] = false;
  unit->senseFlags |= AIS_CAN_FIRE;
  // Cell (5, 1)'s centre is tile (16, 4): due east of (4, 4).
  AiGoal* goal = SAI_GoalSmokeAt(unit, 5, 1, -1, 5);
  // The goal is made although the team cannot fire at this moment; only the sense bit tells of it.
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->facing, 2);
  EXPECT_EQ(goal->facingByte, 2);
  EXPECT_EQ(goal->autonomous, 0u);
  EXPECT_EQ(unit->senseFlags & AIS_CAN_FIRE, 0u);
  SAI_FreeGoal(goal);

  // Both inputs are now reversed. The bit was cleared by the first half, so finding it set below
  // shows that the refresh works in this direction too.
  world.sim().canFire[unit->team] = true;
  unit->controlMode = 0;
  goal = SAI_GoalSmokeAt(unit, 5, 1, -1, 5);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->autonomous, 1u);
  EXPECT_NE(unit->senseFlags & AIS_CAN_FIRE, 0u);
  SAI_FreeGoal(goal);
}

// Takes away one condition at a time from a unit that can fire.
TEST(UnitCanFire, OnlyATeamThatIsNotFixedAndCanFire) {
  World world(99, 60);
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);
  EXPECT_TRUE(Ai_UnitCanFire(unit));
  world.sim().canFire[unit->team] = false;
  EXPECT_FALSE(Ai_UnitCanFire(unit));
  // Restored first, so that the fixed flag alone accounts for the next refusal.
  world.sim().canFire[unit->team] = true;
  unit->flags |= AIU_FIXED;
  EXPECT_FALSE(Ai_UnitCanFire(unit));
  AiLocation place;
  Ai_LocationInitTile(&place, 10, 10, 5, nullptr);
  AiUnit* mark = Ai_NewUnit("mark", 1, 1, &place, nullptr, 0, 1, 0);
  ASSERT_NE(mark, nullptr);
  EXPECT_FALSE(Ai_UnitCanFire(mark));
  // Null is an allowed argument and counts as a unit that cannot fire.
  EXPECT_FALSE(Ai_UnitCanFire(nullptr));
}

// ---------------------------------------------------------------------------
// The battle start

TEST(StartBattle, MarksEachOccupiedCellWithItsSides) {
  World world(99, 60);
  // Cell (2, 2): both sides; (5, 5): side 1 only; (8, 8): side 0 only; (10, 10) nobody.
  world.AddUnitAt(0, 6, 6, 1);
  // Tile (7, 8) divides by 3 to cell (2, 2), the same as (6, 6), so the two sides share a cell
  // without sharing a tile.
  world.AddUnitAt(1, 7, 8, 1);
  world.AddUnitAt(1, 15, 15, 1);
  // A second unit of side 1 in cell (5, 5), since 16 / 3 and 17 / 3 are both 5. Two units of one
  // side must still read as that side, not as both.
  world.AddUnitAt(1, 16, 17, 12);
  world.AddUnitAt(0, 24, 24, 1);
  AiUnit* unplaced = Ai_NewUnit("unplaced", 0, 0, nullptr, nullptr, 1, 1, 0);
  ASSERT_NE(unplaced, nullptr);
  // Checks the starting state; without it the later check that the flag is gone could pass with
  // the flag never set.
  ASSERT_NE(unplaced->flags & AIU_UNPLACED, 0u);
  g_aiHooks.clear();
  SAI_StartBattle();
  AiLocation cell;
  // Returns the occupancy code of a cell: 0 or 1 for that side alone, 2 for both, 3 for nobody. It
  // reuses the one location captured by reference, so each call overwrites the last.
  const auto occupant = [&](i32 x, i32 y) {
    Ai_LocationSetCell(&cell, x, y, -1, 5, nullptr);
    return Ai_CellOccupant(&cell);
  };
  EXPECT_EQ(occupant(2, 2), 2u);
  EXPECT_EQ(occupant(5, 5), 1u);
  EXPECT_EQ(occupant(8, 8), 0u);
  EXPECT_EQ(occupant(10, 10), 3u);
  EXPECT_EQ(unplaced->flags & AIU_UNPLACED, 0u);
  EXPECT_EQ(g_aiListsDirty, 1);
  // rfind with position 0 can match only at the start, so this requires the hook to be the first
  // record and leaves room for others after it.
  EXPECT_EQ(g_aiHooks.rfind("hook SAI_StartBattle\n", 0), 0u) << g_aiHooks;
}

// ---------------------------------------------------------------------------
// The scans

// Two real units see each other only when each team's entry on the other is known and
// in sight.
struct SightCase {
  // AB is what the first unit's team holds on the second, BA the reverse. The rows are filled by
  // position, so the order of the fields matters.
  const char* name;
  u8 knownAB, inSightAB, knownBA, inSightBA;
  bool see;
};
void PrintTo(const SightCase& c, std::ostream* os) { *os << c.name; }

class RealUnitsSight : public ::testing::TestWithParam<SightCase> {};

TEST_P(RealUnitsSight, NeedsBothEntriesKnownAndInSight) {
  const SightCase& c = GetParam();
  World world(99, 60);
  AiUnit* a = world.AddUnitAt(0, 4, 4, 1);
  AiUnit* b = world.AddUnitAt(1, 7, 4, 1);
  TeamContactEntry ab{}, ba{};
  ab.known = c.knownAB;
  ab.inSight = c.inSightAB;
  ba.known = c.knownBA;
  ba.inSight = c.inSightBA;
  // The key is ordered, observer's team first and observed team second, which lets the two
  // directions be set apart.
  world.sim().contacts[{a->team, b->team}] = ab;
  world.sim().contacts[{b->team, a->team}] = ba;
  // The cells' sets do not decide for real units.
  Ai_SetMutualVisibility(a->location, b->location, 1, 0, 0);
  // Asked from both ends because the answer must be symmetric: the one-way row has to fail for the
  // unit that does have the other in sight as well.
  EXPECT_EQ(Ai_UnitsSeeEachOther(a, b), c.see);
  EXPECT_EQ(Ai_UnitsSeeEachOther(b, a), c.see);
}

INSTANTIATE_TEST_SUITE_P(
    Scans, RealUnitsSight,
    ::testing::Values(SightCase{"BothWays", 1, 1, 1, 1, true},
                      SightCase{"OneWayOnly", 1, 1, 0, 0, false},
                      SightCase{"SeenButNotKnown", 0, 1, 0, 1, false},
                      SightCase{"KnownButNotInSight", 1, 0, 1, 0, false},
                      SightCase{"NoEntries", 0, 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A contact mark and a unit go by the cells' visibility sets.
TEST(MarkSight, GoesByTheCells) {
  World world(99, 60);
  AiUnit* a = world.AddUnitAt(0, 4, 4, 1);
  AiLocation place;
  Ai_LocationInitTile(&place, 13, 4, 5, nullptr);
  AiUnit* mark = Ai_NewUnit("mark", 1, 1, &place, nullptr, 0, 1, 0);
  ASSERT_NE(mark, nullptr);
  // No team entries are set in this test, so the cells' visibility is the only thing that changes
  // between this refusal and the acceptance below.
  EXPECT_FALSE(Ai_UnitsSeeEachOther(a, mark));
  Ai_SetMutualVisibility(a->location, mark->location, 1, 0, 0);
  EXPECT_TRUE(Ai_UnitsSeeEachOther(a, mark));
  EXPECT_TRUE(Ai_UnitsSeeEachOther(mark, a));
}

// A known enemy of an armour task type in mutual sight, on which the unit brings a level
// of at least 26.
struct TargetCase {
  // The level is the one our unit brings on the enemy, not the enemy's on us; known and inSight
  // are the other two conditions.
  const char* name;
  u8 enemyType;
  bool known;
  bool inSight;
  u32 level;
  bool armour, heavy;
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class TargetInView : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetInView, ArmourAndHeavyTargets) {
  const TargetCase& c = GetParam();
  World world(99, 60);
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 4);
  AiUnit* enemy = world.AddUnitAt(1, 10, 4, c.enemyType);
  if (c.known) enemy->senseFlags |= AIS_IN_CONTACT;
  // Sight is set between the teams, in both directions, because both units are real ones.
  if (c.inSight) world.sim().SeeEachOther(unit->team, enemy->team);
  world.sim().firepower[{unit->team, enemy->team}] = c.level;
  EXPECT_EQ(SAI_HasArmourTargetInView(unit), c.armour);
  EXPECT_EQ(SAI_HasHeavyTargetInView(unit), c.heavy);
}

// Where the type or a missing condition is to be the cause of refusal, the level is 60, well above
// the limit, so the level cannot be the reason. The pair 26 and 25 on a tank pins the limit
// itself. Each row that is armour is heavy too, while types 4 and 15 are heavy alone.
INSTANTIATE_TEST_SUITE_P(
    Scans, TargetInView,
    ::testing::Values(TargetCase{"Tank", 12, true, true, 26, true, true},
                      TargetCase{"Type19", 19, true, true, 26, true, true},
                      TargetCase{"TankTooStrongForUs", 12, true, true, 25, false, false},
                      TargetCase{"TankNotKnown", 12, false, true, 60, false, false},
                      TargetCase{"TankOutOfSight", 12, true, false, 60, false, false},
                      TargetCase{"AntiTankTeamIsHeavyOnly", 4, true, true, 26, false, true},
                      TargetCase{"GunIsHeavyOnly", 15, true, true, 26, false, true},
                      TargetCase{"CarIsNeither", 8, true, true, 60, false, false},
                      TargetCase{"RiflesAreNeither", 1, true, true, 60, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Exposure 1..4 is contact at once (seen for 2..4); hidden, it takes the contact bit and a
// unit both see.
struct ContactCase {
  // The rows with a non-zero exposure leave contactBit and enemyInSight false, so exposure alone
  // has to bring the contact there.
  const char* name;
  i8 exposure;
  bool contactBit;
  bool enemyInSight;
  bool result;
  u8 out;
};
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class UnitHasContact : public ::testing::TestWithParam<ContactCase> {};

TEST_P(UnitHasContact, ByExposureOrMutualSight) {
  const ContactCase& c = GetParam();
  World world(99, 60);
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);
  AiUnit* enemy = world.AddUnitAt(1, 10, 4, 1);
  world.sim().exposure[unit->team] = c.exposure;
  if (c.contactBit) unit->senseFlags |= AIS_IN_CONTACT;
  if (c.enemyInSight) world.sim().SeeEachOther(unit->team, enemy->team);
  // 7 is a value no row expects, so the check below fails unless the function writes its output,
  // also when it returns false.
  u8 out = 7;
  EXPECT_EQ(SAI_UnitHasContact(unit, &out), c.result);
  EXPECT_EQ(out, c.out);
}

// The output is not the result: exposure 1 and the hidden unit in contact both return true with an
// output of 0. The three hidden rows show that the contact bit and mutual sight are needed
// together.
INSTANTIATE_TEST_SUITE_P(
    Scans, UnitHasContact,
    ::testing::Values(ContactCase{"Concealed", 1, false, false, true, 0},
                      ContactCase{"Covered", 2, false, false, true, 1},
                      ContactCase{"Exposed", 4, false, false, true, 1},
                      ContactCase{"HiddenWithoutContact", 0, false, true, false, 0},
                      ContactCase{"HiddenInContactUnseen", 0, true, false, false, 0},
                      ContactCase{"HiddenInContactInSight", 0, true, true, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A contact mark of player 0 is looked for by side 1's real units.
TEST(MarkHasContact, WhenARealUnitOfTheOtherListSeesIt) {
  World world(99, 60);
  AiUnit* own = world.AddUnitAt(0, 4, 4, 1);
  AiUnit* enemy = world.AddUnitAt(1, 30, 30, 1);
  AiLocation place;
  Ai_LocationInitTile(&place, 13, 4, 5, nullptr);
  AiUnit* mark = Ai_NewUnit("mark", 0, 0, &place, nullptr, 0, 1, 0);
  ASSERT_NE(mark, nullptr);
  u8 out = 7;
  // The mark is seen first by a unit of its own side, which must not count as contact.
  Ai_SetMutualVisibility(own->location, mark->location, 1, 0, 0);
  EXPECT_FALSE(SAI_UnitHasContact(mark, &out));
  EXPECT_EQ(out, 0);
  Ai_SetMutualVisibility(enemy->location, mark->location, 1, 0, 0);
  EXPECT_TRUE(SAI_UnitHasContact(mark, &out));
  // Contact found for a mark sets the output to 1, unlike the hidden real unit in contact, whose
  // output stays 0.
  EXPECT_EQ(out, 1);
}

// The first known enemy in mutual sight whose level on the unit is above 7.
TEST(FindThreatToUnit, FirstKnownEnemyAboveLevel7) {
  World world(99, 60);
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);
  AiUnit* older = world.AddUnitAt(1, 10, 4, 1);
  AiUnit* newer = world.AddUnitAt(1, 10, 7, 1);
  // Both enemies are made known and visible alike, so the levels and the list order decide the
  // first results.
  for (AiUnit* e : {older, newer}) {
    e->senseFlags |= AIS_IN_CONTACT;
    world.sim().SeeEachOther(unit->team, e->team);
  }
  // The key holds the firing team first and its target second. 8 is the lowest level that counts
  // and 7 the highest that does not, so the scan has to pass over the newer enemy.
  world.sim().firepower[{older->team, unit->team}] = 8;
  world.sim().firepower[{newer->team, unit->team}] = 7;
  EXPECT_EQ(SAI_FindThreatToUnit(unit), older);
  world.sim().firepower[{newer->team, unit->team}] = 9;
  EXPECT_EQ(SAI_FindThreatToUnit(unit), newer);  // newest first
  // Sight and level stay as they were; losing the contact bit is enough to drop the newer enemy
  // and let the scan go on to the older.
  newer->senseFlags &= ~AIS_IN_CONTACT;
  EXPECT_EQ(SAI_FindThreatToUnit(unit), older);
  world.sim().firepower[{older->team, unit->team}] = 7;
  EXPECT_EQ(SAI_FindThreatToUnit(unit), nullptr);
}

// A known unit of the side that sees the place and fires on it, on foot or on armour,
// above level 7.
TEST(FindThreatToLocation, SeesThePlaceAndFiresOnIt) {
  World world(99, 60);
  AiUnit* enemy = world.AddUnitAt(1, 10, 4, 12);
  AiLocation place;
  Ai_LocationInitTile(&place, 22, 4, 5, nullptr);
  // A place has no team, so the level on it is stored under a null target. It is set before the
  // first query, which leaves knowledge and sight as the conditions still to be met.
  world.sim().firepower[{enemy->team, nullptr}] = 8;
  EXPECT_EQ(SAI_FindThreatToLocation(1, &place), nullptr);  // not known
  enemy->senseFlags |= AIS_IN_CONTACT;
  EXPECT_EQ(SAI_FindThreatToLocation(1, &place), nullptr);  // no sight
  Ai_SetMutualVisibility(&place, enemy->location, 1, 0, 1);
  EXPECT_EQ(SAI_FindThreatToLocation(1, &place), enemy);
  // Side 0 has no unit in this world; the first argument picks the side whose units are scanned,
  // not the side under threat.
  EXPECT_EQ(SAI_FindThreatToLocation(0, &place), nullptr);
  world.sim().firepower[{enemy->team, nullptr}] = 7;
  EXPECT_EQ(SAI_FindThreatToLocation(1, &place), nullptr);
}

TEST(CountObjectivesUnderFire, SeenAndHitAtLevel8) {
  World world(99, 60);
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);
  // Three objectives, of which only the first two cells will be made visible. All three have the
  // same level on them, so the count of 2 comes from sight. They live in shared state until
  // World's destructor frees them.
  SAI_AddObjective(kAiNobody, 5, 1, 50);
  SAI_AddObjective(kAiNobody, 8, 1, 50);
  SAI_AddObjective(kAiNobody, 1, 9, 50);
  AiLocation cell;
  for (i32 x : {5, 8}) {
    Ai_LocationSetCell(&cell, x, 1, -1, 5, nullptr);
    Ai_SetMutualVisibility(unit->location, &cell, 1, 0, 0);
  }
  world.sim().firepower[{unit->team, nullptr}] = 8;
  EXPECT_EQ(SAI_CountObjectivesUnderFire(unit), 2);
  // The level is shared by every place, so one step below the limit removes both visible
  // objectives at once.
  world.sim().firepower[{unit->team, nullptr}] = 7;
  EXPECT_EQ(SAI_CountObjectivesUnderFire(unit), 0);
}

// An enemy's attack on the unit, or its fire within one tile of it.
TEST(UnitIsEngaged, ByAnAttackOrFireWithinOneTile) {
  World world(99, 60);
  AiUnit* unit = world.AddUnitAt(0, 10, 10, 1);
  AiUnit* other = world.AddUnitAt(0, 30, 30, 1);
  AiUnit* enemy = world.AddUnitAt(1, 20, 10, 1);
  EXPECT_FALSE(Ai_UnitIsEngaged(unit));
  // The goal is hung on the enemy by hand, with the test as its owner: it has to be freed before
  // the pointer is replaced.
  enemy->taskGoal = SAI_NewGoal(enemy, GOAL_ATTACK_UNIT);
  ASSERT_NE(enemy->taskGoal, nullptr);
  enemy->taskGoal->targetUnit = other;
  enemy->taskGoal->targetNumber = other->unitNumber;
  EXPECT_FALSE(Ai_UnitIsEngaged(unit));
  // Only the number changes, while targetUnit still points to the other unit. The answer turns
  // true, so an attack is matched by unit number and not by pointer.
  enemy->taskGoal->targetNumber = unit->unitNumber;
  EXPECT_TRUE(Ai_UnitIsEngaged(unit));
  SAI_FreeGoal(enemy->taskGoal);

  enemy->taskGoal = SAI_NewGoal(enemy, GOAL_FIRE_AT_LOCATION);
  ASSERT_NE(enemy->taskGoal, nullptr);
  // One tile off in both x and y from (10, 10): a diagonal neighbour still counts. The place set
  // next, (12, 10), is two columns away and does not.
  Ai_LocationSetTile(enemy->taskGoal->destination, 11, 9, 5, nullptr);
  EXPECT_TRUE(Ai_UnitIsEngaged(unit));
  Ai_LocationSetTile(enemy->taskGoal->destination, 12, 10, 5, nullptr);
  EXPECT_FALSE(Ai_UnitIsEngaged(unit));
  EXPECT_FALSE(Ai_UnitIsEngaged(enemy));  // its own side's fire does not count
  SAI_FreeGoal(enemy->taskGoal);
  // World's destructor deletes the units when the test ends, so the enemy must not be left holding
  // the freed goal.
  enemy->taskGoal = nullptr;
}

// The enemy's fire lands within two tiles of the unit, or of a place on the grid.
TEST(EnemyFiresNear, TheUnitOrThePlace) {
  World world(99, 60);
  AiUnit* unit = world.AddUnitAt(0, 10, 10, 1);
  AiUnit* enemy = world.AddUnitAt(1, 20, 10, 1);
  AiLocation place;
  Ai_LocationInitTile(&place, 40, 40, 5, nullptr);
  // With no task goal the enemy fires at nothing, however near the unit or the place.
  EXPECT_FALSE(Ai_EnemyFiresNear(enemy, unit, &place));
  enemy->taskGoal = SAI_NewGoal(enemy, GOAL_FIRE_AT_LOCATION);
  ASSERT_NE(enemy->taskGoal, nullptr);
  // (12, 8) is two tiles from the unit on each axis, the farthest that counts; (13, 10) below is
  // three columns away and fails for the unit and for the place.
  Ai_LocationSetTile(enemy->taskGoal->destination, 12, 8, 5, nullptr);
  EXPECT_TRUE(Ai_EnemyFiresNear(enemy, unit, &place));
  Ai_LocationSetTile(enemy->taskGoal->destination, 13, 10, 5, nullptr);
  EXPECT_FALSE(Ai_EnemyFiresNear(enemy, unit, &place));
  // Far from the unit but two tiles from (40, 40) on each axis, so the place alone makes this
  // true.
  Ai_LocationSetTile(enemy->taskGoal->destination, 38, 42, 5, nullptr);
  EXPECT_TRUE(Ai_EnemyFiresNear(enemy, unit, &place));
  // A defend task fires at nothing.
  enemy->taskGoal->type = GOAL_DEFEND;
  // The destination is still (38, 42), which counted a moment ago, so only the goal's type can
  // turn the answer.
  EXPECT_FALSE(Ai_EnemyFiresNear(enemy, unit, &place));
  SAI_FreeGoal(enemy->taskGoal);
  enemy->taskGoal = nullptr;
}

// Known units: in contact, or contact marks; the counts take real units only.
TEST(UnitCounts, KnownUnitsAndUnitsInContact) {
  World world(99, 60);
  AiUnit* a = world.AddUnitAt(0, 4, 4, 1);
  // Tile (5, 5) lies in cell (1, 1) together with (4, 4), which lets the cell lookup choose
  // between two units later on.
  AiUnit* b = world.AddUnitAt(0, 5, 5, 1);
  world.AddUnitAt(0, 40, 40, 1);
  AiUnit* c = world.AddUnitAt(2, 30, 30, 1);  // player 2 of side 0
  AiLocation place;
  Ai_LocationInitTile(&place, 60, 30, 5, nullptr);
  AiUnit* mark = Ai_NewUnit("mark", 1, 1, &place, nullptr, 0, 1, 0);
  ASSERT_NE(mark, nullptr);
  AiLocation cell;
  Ai_LocationSetCellOnly(&cell, 1, 1);
  // Side 0 has units on the map already; being there does not make them known.
  EXPECT_FALSE(Ai_SideHasKnownUnits(0));
  EXPECT_EQ(Ai_KnownUnitInCell(0, &cell), nullptr);
  // Side 1 has nothing but the mark, which is known without any contact bit.
  EXPECT_TRUE(Ai_SideHasKnownUnits(1));
  Ai_LocationSetCellOnly(&cell, 20, 10);
  EXPECT_EQ(Ai_KnownUnitInCell(1, &cell), mark);
  a->senseFlags |= AIS_IN_CONTACT;
  c->senseFlags |= AIS_IN_CONTACT;
  Ai_LocationSetCellOnly(&cell, 1, 1);
  // The other unit in this cell has no contact bit yet, so the lookup must return the one that
  // has.
  EXPECT_EQ(Ai_KnownUnitInCell(0, &cell), a);
  EXPECT_TRUE(Ai_SideHasKnownUnits(0));
  // Counts the whole side, so player 0's and player 2's units are added together; the calls with a
  // player and a side below split them 1 and 1.
  EXPECT_EQ(Ai_CountUnitsInContact(0), 2);
  EXPECT_EQ(Ai_CountUnitsInContact(1), 0);
  EXPECT_EQ(Ai_CountPlayerUnitsInContact(0, 0), 1);
  EXPECT_EQ(Ai_CountPlayerUnitsInContact(2, 0), 1);
  // Contact plays no part in this count: the unit at (40, 40), never in contact, is included.
  EXPECT_EQ(Ai_CountUnitsOfPlayer(0, 0), 3);
  EXPECT_EQ(Ai_CountUnitsOfPlayer(2, 0), 1);
  EXPECT_EQ(Ai_CountUnitsOfPlayer(1, 1), 0);  // the mark is no real unit
  b->senseFlags |= AIS_IN_CONTACT;
  EXPECT_EQ(Ai_CountPlayerUnitsInContact(0, 0), 2);
}

}  // namespace
