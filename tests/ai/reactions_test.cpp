// What the layer learns from fire and hits: fire ranges between cells, contact times,
// fire-report counters, and the units that drop or change their tasks.
#include "ai/ai_world.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The value lastContactTime holds while no contact has been noted for a unit. The tests use it to
// show that a report did not reach a unit.
constexpr u32 kNever = 0xFFFFFFFFu;

// Gives each test a fresh world of 60 by 30 tiles. A cell is three tiles a side, so the grid has
// 20 by 10 cells and a tile's cell is its coordinates divided by three, rounded down: tile (22, 4)
// lies in cell (7, 1). The clock stands at 7, which is why a contact noted during a test reads as
// lastContactTime 7.
class Reactions : public ::testing::Test {
 protected:
  Reactions() : world_(60, 30) { g_aiClock = 7; }
  // The clock and the commander's side are globals that outlive the fixture, so they are put back
  // here. Otherwise the side chosen in one test would carry over into the next one in the same
  // process.
  ~Reactions() override {
    g_aiClock = 0;
    g_aiCommander.aiSide = 255;
  }

  AiLocation At(i32 x, i32 y) {
    AiLocation l;
    Ai_LocationInitTile(&l, x, y, 5, nullptr);
    return l;
  }

  // Puts a goal straight into the unit's taskGoal, the slot for what it is doing now, with both
  // destination and target location on the same tile. The target unit is not set here, so tests of
  // an attack on a particular unit fill in targetUnit themselves.
  AiGoal* Task(AiUnit* u, u32 type, i32 x, i32 y) {
    AiGoal* t = SAI_NewGoal(u, type);
    const AiLocation to = At(x, y);
    Ai_LocationAssign(t->destination, &to);
    Ai_LocationAssign(t->targetLocation, &to);
    t->flags &= ~AIG_ORDER_PENDING;
    u->taskGoal = t;
    return t;
  }

  // Fills u->goal, the order a task serves, and leaves taskGoal alone. Tests that need both call
  // Assign and Task on the same unit and can then check separately which of the two was dropped.
  AiGoal* Assign(AiUnit* u, u32 type, i32 x, i32 y) {
    AiGoal* g = SAI_NewGoal(u, type);
    const AiLocation to = At(x, y);
    Ai_LocationAssign(g->destination, &to);
    g->autonomous = 0;
    u->goal = g;
    return g;
  }

  // Searches the hook log for the text up to its line end. The added newline keeps a number at the
  // end from matching a longer one: "g5 4" is not found in "g5 40".
  bool Hooked(const std::string& line) { return g_aiHooks.find(line + "\n") != std::string::npos; }

  AiWorld world_;
};

// ---------------------------------------------------------------------------
// Fire ranges

struct RangeCase {
  const char* name;
  i32 shooterX, shooterY;  // the target stands at (4, 4), cell (1, 1)
  i32 toShooter;           // direction from the target to the shooter
  u8 before;
  u8 after;
};
// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class FireRange : public Reactions, public ::testing::WithParamInterface<RangeCase> {};

// The new range is the larger of the old one and the distance in cells. From cell (1, 1) to cell
// (7, 1) is 6, so 3 becomes 6 while 9 and 100 stay. The diagonal case runs to cell (7, 6), 6
// across and 5 down, and counts as 8.
TEST_P(FireRange, FireFromAfarRaisesBothCellsRangesAndNeverLowersThem) {
  const RangeCase& c = GetParam();
  AiUnit* target = world_.AddUnitAt(1, 4, 4, 1);
  AiUnit* shooter = world_.AddUnitAt(0, c.shooterX, c.shooterY, 1);
  // Directions run from 0 to 7, so adding 4 modulo 8 gives the opposite one: 2 (east) turns into 6
  // (west), 3 (south-east) into 7 (north-west).
  const i32 back = (c.toShooter + 4) % 8;
  // Both ends start from the same value, so one expected result serves for the target's cell
  // looking at the shooter and the shooter's cell looking back.
  Ai_SetCellFireRange(target->location, c.toShooter, c.before);
  Ai_SetCellFireRange(shooter->location, back, c.before);
  SAI_OnFireFromUnit(shooter, world_.Tile(c.shooterX, c.shooterY), target, world_.Tile(4, 4));
  EXPECT_EQ(Ai_CellFireRange(target->location, c.toShooter), c.after);
  EXPECT_EQ(Ai_CellFireRange(shooter->location, back), c.after);
  // The other way round stays as built.
  EXPECT_EQ(Ai_CellFireRange(target->location, back), 100);
  EXPECT_EQ(Ai_CellFireRange(shooter->location, c.toShooter), 100);
}

// The lambda turns each case's name into the test's suffix, so names must be unique within the
// suite and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Reactions, FireRange,
    ::testing::Values(RangeCase{"six_cells_east_raises_three", 22, 4, 2, 3, 6},
                      RangeCase{"six_cells_east_at_six", 22, 4, 2, 6, 6},
                      RangeCase{"six_cells_east_keeps_nine", 22, 4, 2, 9, 9},
                      RangeCase{"six_cells_east_keeps_the_built_range", 22, 4, 2, 100, 100},
                      RangeCase{"six_cells_east_from_zero", 22, 4, 2, 0, 6},
                      RangeCase{"south_east_six_by_five_is_eight", 22, 19, 3, 3, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// The simulation's report of a team's fire on another reaches the layer: the target and
// its cell's units note the contact, and the shooter's cell is marked as firing west.
TEST_F(Reactions, TheSimulationsFireReportNotesContactAndMarksTheShooter) {
  AiUnit* target = world_.AddUnitAt(1, 4, 4, 1);
  AiUnit* beside = world_.AddUnitAt(1, 5, 5, 1);
  AiUnit* further = world_.AddUnitAt(1, 10, 4, 1);
  AiUnit* shooter = world_.AddUnitAt(0, 22, 4, 1);
  // Enters through the simulation's own call, which takes teams and only the target tile. The hook
  // line below also carries tile (22, 4), so the layer's units and the shooter's tile have been
  // filled in on the way.
  INT_ReportFireOnTeam(shooter->team, target->team, static_cast<u32>(world_.Tile(4, 4)));
  EXPECT_TRUE(Hooked("hook SAI_OnFireFromUnit u" + std::to_string(shooter->unitNumber) + " " +
                     std::to_string(world_.Tile(22, 4)) + " u" + std::to_string(target->unitNumber) +
                     " " + std::to_string(world_.Tile(4, 4))));
  // The unit at (5, 5) shares cell (1, 1) with the target and is marked too. The one at (10, 4) is
  // in cell (3, 1) and stays untouched, as does the shooter itself.
  EXPECT_EQ(target->lastContactTime, 7u);
  EXPECT_EQ(beside->lastContactTime, 7u);
  EXPECT_EQ(further->lastContactTime, kNever);
  EXPECT_EQ(shooter->lastContactTime, kNever);
  // Side 0's counters of W and its neighbours SW, NW (2 bits each from bit 2d) at 3.
  EXPECT_EQ(Ai_CellAt(7, 1)->fireDirs, 0xFC00u);
  EXPECT_EQ(Ai_CellAt(1, 1)->fireDirs, 0u);
}

TEST_F(Reactions, AReportWithoutATargetTeamIsFireAtAPlace) {
  AiUnit* shooter = world_.AddUnitAt(0, 22, 4, 1);
  // With a null target team the report goes to the handler for fire at a location, whose hook line
  // names only the shooter and the tile fired at.
  INT_ReportFireOnTeam(shooter->team, nullptr, static_cast<u32>(world_.Tile(4, 4)));
  EXPECT_TRUE(Hooked("hook SAI_OnFireFromLocation u" + std::to_string(shooter->unitNumber) + " " +
                     std::to_string(world_.Tile(4, 4))));
}

// ---------------------------------------------------------------------------
// Fire-report counters

TEST_F(Reactions, AnAttacksReportCounterStopsAtFifty) {
  AiUnit* target = world_.AddUnitAt(1, 4, 4, 1);
  AiUnit* shooter = world_.AddUnitAt(0, 22, 4, 1);
  AiGoal* attack = Task(shooter, GOAL_ATTACK_UNIT, 4, 4);
  attack->targetUnit = target;
  // The counter shares the flags word with other bits. They are kept here to show at the end that
  // counting has not disturbed them.
  const u32 others = attack->flags & ~AIG_FIRE_REPORTS;
  for (i32 i = 0; i < 3; ++i) SAI_OnFireFromUnit(shooter, 0, target, 0);
  EXPECT_EQ(Ai_GoalFireReports(attack), 3u);
  // Together with the first three this makes 55 reports, five more than the counter accepts, so it
  // must hold at 50 and not wrap.
  for (i32 i = 0; i < 52; ++i) SAI_OnFireFromUnit(shooter, 0, target, 0);
  EXPECT_EQ(Ai_GoalFireReports(attack), 50u);
  EXPECT_EQ(attack->flags & ~AIG_FIRE_REPORTS, others);
}

TEST_F(Reactions, FireAtAUnitDoesNotCountForAFireTask) {
  AiUnit* target = world_.AddUnitAt(1, 4, 4, 1);
  AiUnit* shooter = world_.AddUnitAt(0, 22, 4, 1);
  AiGoal* fire = Task(shooter, GOAL_FIRE_AT_LOCATION, 4, 4);
  SAI_OnFireFromUnit(shooter, 0, target, 0);
  EXPECT_EQ(Ai_GoalFireReports(fire), 0u);
}

// A fire task's counter is eight bits wide and wraps.
TEST_F(Reactions, AFireTasksReportCounterWrapsInEightBits) {
  AiUnit* shooter = world_.AddUnitAt(0, 22, 4, 1);
  AiGoal* fire = Task(shooter, GOAL_FIRE_AT_LOCATION, 4, 4);
  const u32 others = fire->flags & ~AIG_FIRE_REPORTS;
  // 255 reports fill the counter, the 256th takes it to 0 and the 257th to 1. The overflow must
  // not carry into the neighbouring flag bits, and the task must survive it all because it is not
  // marked as aimed at a presumed mark.
  for (i32 i = 0; i < 255; ++i) SAI_OnFireFromLocation(shooter, world_.Tile(4, 4));
  EXPECT_EQ(Ai_GoalFireReports(fire), 255u);
  SAI_OnFireFromLocation(shooter, world_.Tile(4, 4));
  EXPECT_EQ(Ai_GoalFireReports(fire), 0u);
  SAI_OnFireFromLocation(shooter, world_.Tile(4, 4));
  EXPECT_EQ(Ai_GoalFireReports(fire), 1u);
  EXPECT_EQ(fire->flags & ~AIG_FIRE_REPORTS, others);
  EXPECT_EQ(shooter->taskGoal, fire);
}

// A unit with a weapon of order kind 2 does not count its fire at places.
TEST_F(Reactions, FireOfAKindTwoWeaponIsNotCounted) {
  AiUnit* shooter = world_.AddUnitAt(0, 22, 4, 1);
  world_.sim().weaponRange[{shooter->team, 2}] = 240;
  Ai_RefreshUnitReach(shooter);
  ASSERT_TRUE(Ai_UnitHasWeaponKind(shooter, 2));
  AiGoal* fire = Task(shooter, GOAL_FIRE_AT_LOCATION, 4, 4);
  SAI_OnFireFromLocation(shooter, world_.Tile(4, 4));
  EXPECT_EQ(Ai_GoalFireReports(fire), 0u);
}

// Three reports of fire at a presumed place find nobody: the task ends done, and of the
// presumed marks only those in the fired-at cell stay.
TEST_F(Reactions, AFireTaskAtAPresumedMarkEndsAtItsThirdReport) {
  AiUnit* shooter = world_.AddUnitAt(0, 4, 4, 1);
  AiUnit* there = world_.AddUnitAt(1, 23, 5, 1);  // a real unit in the fired-at cell (7, 1)
  // Returns the unit's number, not its pointer, because the third report removes one of these
  // marks. Looking a number up afterwards gives null for a removed unit without touching its old
  // memory.
  auto mark = [&](i32 x, i32 y, bool presumed) {
    const AiLocation l = At(x, y);
    AiUnit* m = Ai_NewUnit("mark", 1, 1, &l, nullptr, 0, 1, 0);
    if (presumed) m->senseFlags |= AIS_PRESUMED_MARK;
    return m->unitNumber;
  };
  // Tiles (22, 4) and (21, 5) both fall in cell (7, 1), the one fired at, while (10, 10) is in
  // cell (3, 3). The last mark, in cell (4, 4), lacks the presumed flag and so must stay although
  // it is outside the fired-at cell.
  const u16 inCell = mark(22, 4, true);
  const u16 inCellToo = mark(21, 5, true);
  const u16 elsewhere = mark(10, 10, true);
  const u16 contact = mark(13, 13, false);
  AiGoal* fire = Task(shooter, GOAL_FIRE_AT_LOCATION, 22, 4);
  // This flag is what sets the limit of three reports. The next test fires at the same tile
  // without it and the task goes on.
  fire->flags |= AIG_AT_PRESUMED_MARK;

  SAI_OnFireFromLocation(shooter, world_.Tile(22, 4));
  SAI_OnFireFromLocation(shooter, world_.Tile(22, 4));
  // Two reports change nothing yet: the task stands, and the mark elsewhere is still there. The
  // removal belongs to the third report alone.
  EXPECT_EQ(shooter->taskGoal, fire);
  EXPECT_EQ(Ai_GoalFireReports(fire), 2u);
  EXPECT_NE(Ai_FindUnitByNumber(elsewhere), nullptr);
  EXPECT_EQ(there->lastContactTime, 7u);

  SAI_OnFireFromLocation(shooter, world_.Tile(22, 4));
  EXPECT_EQ(shooter->taskGoal, nullptr);
  EXPECT_TRUE(Hooked("hook SAI_OnGoalOutcome g7 0"));
  EXPECT_NE(Ai_FindUnitByNumber(inCell), nullptr);
  EXPECT_NE(Ai_FindUnitByNumber(inCellToo), nullptr);
  EXPECT_EQ(Ai_FindUnitByNumber(elsewhere), nullptr);
  EXPECT_NE(Ai_FindUnitByNumber(contact), nullptr);
  EXPECT_NE(Ai_FindUnitByNumber(there->unitNumber), nullptr);
}

TEST_F(Reactions, AFireTaskAtAPlaceGoesOnAfterThreeReports) {
  AiUnit* shooter = world_.AddUnitAt(0, 4, 4, 1);
  AiGoal* fire = Task(shooter, GOAL_FIRE_AT_LOCATION, 22, 4);
  for (i32 i = 0; i < 3; ++i) SAI_OnFireFromLocation(shooter, world_.Tile(22, 4));
  EXPECT_EQ(shooter->taskGoal, fire);
  EXPECT_EQ(Ai_GoalFireReports(fire), 3u);
}

// ---------------------------------------------------------------------------
// Moving under fire

struct UnderFireCase {
  const char* name;
  u32 targetControl;
  u32 shooterSense;  // in contact, identified
  bool seen;
  bool stops;
};
void PrintTo(const UnderFireCase& c, std::ostream* os) { *os << c.name; }

class UnderFire : public Reactions, public ::testing::WithParamInterface<UnderFireCase> {};

// Stopping clears both the task and the order behind it. It takes a computer unit (control mode 0)
// and a shooter that is seen; contact alone does not prevent it, but contact together with
// identification does.
TEST_P(UnderFire, AComputerUnitStopsForAShooterItSeesButHasNotIdentified) {
  const UnderFireCase& c = GetParam();
  AiUnit* target = world_.AddUnitAt(1, 4, 4, 1);
  AiUnit* shooter = world_.AddUnitAt(0, 22, 4, 1);
  target->controlMode = c.targetControl;
  // Good ground: a foot unit exposed on open ground stops whoever it sees.
  world_.sim().defenceAt[world_.Tile(4, 4)] = 60;
  shooter->senseFlags |= c.shooterSense;
  // Sight is set up before the report, because the reaction is decided while the report is
  // handled.
  if (c.seen) world_.sim().SeeEachOther(shooter->team, target->team);
  AiGoal* manoeuvre = Assign(target, GOAL_MANOEUVRE, 40, 20);
  AiGoal* leg = Task(target, GOAL_MOVE_LEG, 7, 4);
  // Already at the pace and stance fire on open ground gives: only the shooter decides.
  leg->pace = 2;
  leg->stance = 2;
  SAI_OnFireFromUnit(shooter, 0, target, 0);
  EXPECT_EQ(target->taskGoal, c.stops ? nullptr : leg);
  EXPECT_EQ(target->goal, c.stops ? nullptr : manoeuvre);
}

INSTANTIATE_TEST_SUITE_P(
    Reactions, UnderFire,
    ::testing::Values(UnderFireCase{"computer_unit_seen_shooter", 0, 0, true, true},
                      UnderFireCase{"shooter_only_in_contact", 0, AIS_IN_CONTACT, true, true},
                      UnderFireCase{"shooter_in_contact_and_identified", 0,
                                    AIS_IN_CONTACT | AIS_IDENTIFIED, true, false},
                      UnderFireCase{"shooter_not_seen", 0, 0, false, false},
                      UnderFireCase{"player_unit", 1, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The target's moving neighbours note the contact and stop when their pace would change.
TEST_F(Reactions, MovingNeighboursOfATargetUnderFireStopWhenTheirPaceChanges) {
  // Both rounds share one world, so the second adds its units on the same tiles while the first
  // round's are still there. The checks therefore look only at the pointers made in the current
  // round.
  for (u32 control : {0u, 1u}) {
    AiUnit* target = world_.AddUnitAt(1, 4, 4, 1);
    target->controlMode = control;
    world_.sim().defenceAt[world_.Tile(4, 4)] = 60;
    AiGoal* targetLeg = Task(target, GOAL_MOVE_LEG, 5, 4);
    targetLeg->pace = 2;
    targetLeg->stance = 2;
    auto neighbour = [&](i32 x, u32 legPace) {
      // Good ground: exposed foot units would stop whatever their pace.
      world_.sim().defenceAt[world_.Tile(x, 4)] = 60;
      AiUnit* u = world_.AddUnitAt(1, x, 4, 1);
      AiGoal* move = Assign(u, GOAL_MOVE, x, 20);
      // The order's pace of 1 differs from both leg paces used, 2 and 0. If the leg were compared
      // with the order, both neighbours would stop; only the comparison with the pace under fire,
      // 2, spares the first.
      move->pace = 1;
      AiGoal* leg = Task(u, GOAL_MOVE_LEG, x, 8);
      leg->pace = legPace;
      leg->stance = legPace;
      return u;
    };
    // Under fire on open ground a computer unit's legs sneak (pace and stance 2).
    AiUnit* samePace = neighbour(7, 2);
    AiUnit* otherPace = neighbour(8, 0);
    AiUnit* twoCellsOff = neighbour(10, 0);
    AiUnit* shooter = world_.AddUnitAt(0, 40, 4, 1);
    SAI_OnFireFromUnit(shooter, 0, target, 0);
    EXPECT_EQ(target->taskGoal, targetLeg);
    EXPECT_NE(samePace->taskGoal, nullptr);
    // Whether the neighbour stops follows the target's control mode, the only setting that differs
    // between the rounds. The contact is noted in both.
    EXPECT_EQ(otherPace->taskGoal == nullptr, control == 0) << "control " << control;
    EXPECT_NE(twoCellsOff->taskGoal, nullptr);
    EXPECT_EQ(samePace->lastContactTime, 7u);
    EXPECT_EQ(otherPace->lastContactTime, 7u);
    EXPECT_EQ(twoCellsOff->lastContactTime, kNever);
  }
}

// Near a place fired at, only the computer's moving units stop.
TEST_F(Reactions, FireAtAPlaceStopsTheComputersMovingUnitsNearIt) {
  // Fire at a place has no target unit whose control mode could decide, so the commander's side
  // does. The movers belong to player 1, which makes them the computer's for this first half.
  g_aiCommander.aiSide = 1;
  AiUnit* shooter = world_.AddUnitAt(0, 40, 4, 1);
  auto mover = [&](u8 player, i32 x, u32 legPace) {
    // Good ground: exposed foot units would stop whatever their pace.
    world_.sim().defenceAt[world_.Tile(x, 4)] = 60;
    AiUnit* u = world_.AddUnitAt(player, x, 4, 1);
    AiGoal* move = Assign(u, GOAL_MOVE, x, 20);
    move->pace = 1;
    AiGoal* leg = Task(u, GOAL_MOVE_LEG, x, 8);
    leg->pace = legPace;
    leg->stance = legPace;
    return u;
  };
  // Under fire on open ground a computer unit's legs sneak (pace and stance 2).
  AiUnit* computer = mover(1, 7, 0);
  AiUnit* steady = mover(1, 8, 2);
  // Column 4 is three cells from the fired-at column 1, so this unit neither stops nor notes the
  // contact, although its pace of 0 would have to change.
  AiUnit* far = mover(1, 13, 0);
  SAI_OnFireFromLocation(shooter, world_.Tile(4, 4));
  EXPECT_EQ(computer->taskGoal, nullptr);
  EXPECT_NE(steady->taskGoal, nullptr);
  EXPECT_NE(far->taskGoal, nullptr);
  EXPECT_EQ(computer->lastContactTime, 7u);
  EXPECT_EQ(far->lastContactTime, kNever);

  // With the side switched, the same kind of mover with the same pace is no longer the computer's.
  // It keeps its leg but still notes the contact.
  g_aiCommander.aiSide = 0;
  AiUnit* player = mover(1, 7, 0);
  SAI_OnFireFromLocation(shooter, world_.Tile(4, 4));
  EXPECT_NE(player->taskGoal, nullptr);
  EXPECT_EQ(player->lastContactTime, 7u);
}

TEST_F(Reactions, FireEndsTheTargetsAndTheShootersWaiting) {
  AiUnit* target = world_.AddUnitAt(1, 4, 4, 1);
  AiUnit* shooter = world_.AddUnitAt(0, 22, 4, 1);
  Task(target, GOAL_WAIT, 4, 4);
  Task(shooter, GOAL_WAIT, 22, 4);
  SAI_OnFireFromUnit(shooter, 0, target, 0);
  EXPECT_EQ(target->taskGoal, nullptr);
  EXPECT_EQ(shooter->taskGoal, nullptr);
  // The two waits end with different outcomes, 4 and 7. The log lines give only goal type and
  // outcome, so these checks do not tell which unit got which.
  EXPECT_TRUE(Hooked("hook SAI_OnGoalOutcome g5 4"));
  EXPECT_TRUE(Hooked("hook SAI_OnGoalOutcome g5 7"));
}

// A heavy vehicle busy with a light target turns on a heavy shooter.
struct HeavyCase {
  const char* name;
  u8 targetType, shooterType, aimedType;
  bool turns;
};
void PrintTo(const HeavyCase& c, std::ostream* os) { *os << c.name; }

class Heavy : public Reactions, public ::testing::WithParamInterface<HeavyCase> {};

// The target only drops its task here; no new attack on the shooter is expected from the report
// itself. Three things must hold together: a heavy target, a shooter that is a threat to it, and a
// present aim that is light.
TEST_P(Heavy, AHeavyUnitDropsALightTargetForAHeavyShooter) {
  const HeavyCase& c = GetParam();
  AiUnit* target = world_.AddUnitAt(1, 4, 4, c.targetType);
  AiUnit* shooter = world_.AddUnitAt(0, 22, 4, c.shooterType);
  AiUnit* aimed = world_.AddUnitAt(0, 10, 4, c.aimedType);
  AiGoal* attack = Task(target, GOAL_ATTACK_UNIT, 10, 4);
  attack->targetUnit = aimed;
  SAI_OnFireFromUnit(shooter, 0, target, 0);
  EXPECT_EQ(target->taskGoal, c.turns ? nullptr : attack);
}

// The shooter need not be a vehicle: the anti-tank team and the gun also make the unit turn. The
// last three cases each take away one of the conditions.
INSTANTIATE_TEST_SUITE_P(
    Reactions, Heavy,
    ::testing::Values(HeavyCase{"tank_on_foot_fired_at_by_a_tank", 11, 12, 1, true},
                      HeavyCase{"by_an_anti_tank_team", 19, 4, 2, true},
                      HeavyCase{"by_a_gun", 13, 15, 8, true},
                      HeavyCase{"fired_at_by_foot", 11, 1, 1, false},
                      HeavyCase{"already_on_a_heavy_target", 11, 12, 16, false},
                      HeavyCase{"a_light_vehicle_fired_at", 8, 12, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Hits

struct HitCase {
  const char* name;
  u8 firerPlayer;
  u32 assigned;  // 0 none
  u32 task;
  i32 aimX, aimY;  // the hit unit stands at (4, 4), cell (1, 1)
  bool chooses;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class Hit : public Reactions, public ::testing::WithParamInterface<HitCase> {};

// SAI_OnUnitHit receives only the unit that was hit, so the firers are picked out by where their
// tasks point. Task leaves targetUnit unset, which means the match rests on the location. The
// firer's order stays in either case.
TEST_P(Hit, WhoeverFiresAtAHitUnitsCellChoosesAnew) {
  const HitCase& c = GetParam();
  AiUnit* hit = world_.AddUnitAt(0, 4, 4, 1);
  AiUnit* firer = world_.AddUnitAt(c.firerPlayer, 22, 4, 1);
  AiGoal* order = c.assigned ? Assign(firer, c.assigned, 22, 4) : nullptr;
  AiGoal* task = Task(firer, c.task, c.aimX, c.aimY);
  SAI_OnUnitHit(hit);
  EXPECT_EQ(firer->taskGoal, c.chooses ? nullptr : task);
  EXPECT_EQ(firer->goal, order);
}

// Tile (3, 5) is in the hit unit's cell (1, 1) and counts, while (7, 4) is in cell (2, 1) and (4,
// 7) in cell (1, 2), so neighbouring cells do not. A move order also keeps the firer on its task,
// unlike a manoeuvre or defend order.
INSTANTIATE_TEST_SUITE_P(
    Reactions, Hit,
    ::testing::Values(HitCase{"an_attack_without_orders", 1, 0, GOAL_ATTACK_UNIT, 4, 4, true},
                      HitCase{"fire_at_another_tile_of_the_cell", 1, GOAL_MANOEUVRE,
                              GOAL_FIRE_AT_LOCATION, 3, 5, true},
                      HitCase{"an_attack_while_defending", 1, GOAL_DEFEND, GOAL_ATTACK_UNIT, 4, 4, true},
                      HitCase{"an_attack_under_a_move_order", 1, GOAL_MOVE, GOAL_ATTACK_UNIT, 4, 4, false},
                      HitCase{"fire_at_another_cell", 1, 0, GOAL_FIRE_AT_LOCATION, 7, 4, false},
                      HitCase{"fire_at_the_cell_below", 1, 0, GOAL_FIRE_AT_LOCATION, 4, 7, false},
                      HitCase{"a_defend_task", 1, 0, GOAL_DEFEND, 4, 4, false},
                      HitCase{"the_hit_units_own_side", 0, 0, GOAL_ATTACK_UNIT, 4, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reactions, AHitRefreshesWhetherTheUnitCanFire) {
  AiUnit* hit = world_.AddUnitAt(0, 4, 4, 1);
  // The flag is driven to clear first and then to set, so neither check can pass merely on the
  // value the unit started with.
  world_.sim().canFire[hit->team] = false;
  SAI_OnUnitHit(hit);
  EXPECT_EQ(hit->senseFlags & AIS_CAN_FIRE, 0u);
  world_.sim().canFire[hit->team] = true;
  SAI_OnUnitHit(hit);
  EXPECT_NE(hit->senseFlags & AIS_CAN_FIRE, 0u);
  EXPECT_TRUE(Hooked("hook SAI_OnUnitHit u" + std::to_string(hit->unitNumber)));
}

// ---------------------------------------------------------------------------
// The cells' effect bit

TEST_F(Reactions, TheEffectBitFollowsBitZeroAndClearsTheThreatValues) {
  AiCell* cell = Ai_CellAt(3, 2);
  ASSERT_NE(cell, nullptr);
  cell->threat = 0xFFFFFFFFu;
  cell->cellFlags2 = 0x21u;
  Ai_SetCellEffectBit(3, 2, 1);
  EXPECT_EQ(cell->cellFlags2, 0x31u);
  EXPECT_EQ(cell->threat, 0xF0000000u);
  cell->threat = 0x12345678u;
  Ai_SetCellEffectBit(3, 2, 2);
  EXPECT_EQ(cell->cellFlags2, 0x21u);
  EXPECT_EQ(cell->threat, 0x10000000u);
  Ai_SetCellEffectBit(3, 2, 3);
  EXPECT_EQ(cell->cellFlags2, 0x31u);
  // Off the grid nothing happens.
  Ai_SetCellEffectBit(-1, 0, 1);
  // Columns run from 0 to 19 and rows from 0 to 9, so 20 and 10 are the first values past the
  // edge.
  Ai_SetCellEffectBit(20, 0, 1);
  Ai_SetCellEffectBit(0, 10, 1);
  EXPECT_TRUE(Hooked("hook Ai_SetCellEffectBit 3 2 2"));
}

}  // namespace
