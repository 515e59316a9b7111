// What becomes of a unit's goals when an order ends: arrivals, mounting, fire cutting a
// leg short, a team gone, attacks that keep going or could not reach.
#include "ai/ai_world.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

namespace {

// Lines of a hook record equal to the line, from the offset on.
i32 CountLines(const std::string& record, size_t from, const std::string& line) {
  i32 n = 0;
  size_t at = from;
  const std::string whole = line + "\n";
  while ((at = record.find(whole, at)) != std::string::npos) {
    if (at == 0 || record[at - 1] == '\n') ++n;
    at += whole.size();
  }
  return n;
}

class Outcomes : public ::testing::Test {
 protected:
  Outcomes() : world_(60, 30) { g_aiClock = 10; }
  ~Outcomes() override { g_aiClock = 0; }

  AiLocation At(i32 x, i32 y) {
    AiLocation l;
    Ai_LocationInitTile(&l, x, y, 5, nullptr);
    return l;
  }

  // A player's order as the command queue hands it over: not autonomous.
  AiGoal* Assign(AiUnit* u, u32 type, i32 x, i32 y) {
    AiGoal* g = SAI_NewGoal(u, type);
    const AiLocation to = At(x, y);
    Ai_LocationAssign(g->destination, &to);
    g->autonomous = 0;
    g->flags &= ~AIG_ORDER_PENDING;
    u->goal = g;
    return g;
  }

  // A task the simulation has taken up.
  AiGoal* Task(AiUnit* u, u32 type, i32 x, i32 y, u32 autonomous) {
    AiGoal* t = SAI_NewGoal(u, type);
    const AiLocation to = At(x, y);
    Ai_LocationAssign(t->destination, &to);
    Ai_LocationAssign(t->targetLocation, &to);
    t->autonomous = autonomous;
    t->flags &= ~AIG_ORDER_PENDING;
    u->taskGoal = t;
    if (u->team) u->team->goal = t;
    return t;
  }

  i32 CmdLines(const std::string& line) { return CountLines(Cmd_HookLines(), cmdMark_, line); }
  // What the command queue heard since MarkCmd.
  std::string CmdSince() { return std::string(Cmd_HookLines()).substr(cmdMark_); }
  void MarkCmd() { cmdMark_ = std::string(Cmd_HookLines()).size(); }

  AiWorld world_;
  size_t cmdMark_ = 0;
};

// ---------------------------------------------------------------------------
// Arrival at the end of a player's move

struct ArrivalCase {
  const char* name;
  u32 style;
  u32 moveFlags;
  bool legAtDestination;
  u32 expectType;  // the assigned goal afterwards
  i8 expectFacing;
  u32 expectDefendBit;
};
void PrintTo(const ArrivalCase& c, std::ostream* os) { *os << c.name; }

class Arrival : public Outcomes, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(Arrival, TheLastLegAtTheDestinationEndsTheMoveWithOneReport) {
  const ArrivalCase& c = GetParam();
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  ASSERT_NE(u, nullptr);
  AiGoal* move = Assign(u, GOAL_MOVE, 10, 4);
  move->facing = 2;
  move->style = c.style;
  move->duration = 40;
  move->flags |= c.moveFlags;
  AiGoal* leg = Task(u, GOAL_MOVE_LEG, c.legAtDestination ? 10 : 7, 4, 0);
  MarkCmd();

  EXPECT_EQ(SAI_OnGoalOutcome(leg, 0), nullptr);
  EXPECT_EQ(u->taskGoal, nullptr);
  ASSERT_NE(u->goal, nullptr);
  EXPECT_EQ(u->goal->type, c.expectType);
  EXPECT_EQ(u->goal->facing, c.expectFacing);
  EXPECT_EQ(u->goal->flags & AIG_DEFEND_IN_PLACE, c.expectDefendBit);
  EXPECT_EQ(CmdLines("hook Cmd_OnGoalOutcome g2 0"), c.expectType == GOAL_MOVE ? 0 : 1);
  if (c.expectType != GOAL_MOVE) {
    EXPECT_EQ(u->goal->duration, c.expectType == GOAL_HIDE ? 40 : 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Arrival,
    ::testing::Values(ArrivalCase{"defends_with_the_orders_facing", 0, 0, true, GOAL_DEFEND, 2, 0},
                      ArrivalCase{"keeps_the_defend_in_place_bit", 0, AIG_DEFEND_IN_PLACE, true,
                                  GOAL_DEFEND, 2, AIG_DEFEND_IN_PLACE},
                      ArrivalCase{"a_sneak_move_hides", 14, 0, true, GOAL_HIDE, 2, 0},
                      ArrivalCase{"a_leg_short_of_the_destination_leaves_the_move", 0, 0, false,
                                  GOAL_MOVE, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The stop mark moves a computer unit onto the leg's end; a player's unit that arrived
// stays where the simulation put it.
TEST_F(Outcomes, AStopMarkedLegMovesOnlyAComputerUnitThatArrived) {
  for (u32 mode : {0u, 1u}) {
    AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
    ASSERT_NE(u, nullptr);
    u->controlMode = mode;
    Assign(u, GOAL_MOVE, 10, 4);
    AiGoal* leg = Task(u, GOAL_MOVE_LEG, 10, 4, 0);
    leg->flags |= AIG_PLAYER_ORDER;
    SAI_OnGoalOutcome(leg, 0);
    EXPECT_EQ(u->location->tileX, mode == 0 ? 10 : 4) << "control mode " << mode;
  }
}

// ---------------------------------------------------------------------------
// Mounting

struct MountFailCase {
  i32 reason;
  bool endsTheMount;
};
void PrintTo(const MountFailCase& c, std::ostream* os) { *os << "reason_" << c.reason; }

class MountFails : public Outcomes, public ::testing::WithParamInterface<MountFailCase> {};

TEST_P(MountFails, AFailedMountLeavesTheUnitDefendingOnFoot) {
  const MountFailCase& c = GetParam();
  Team* carrier = world_.AddTeam(0, 20, 20, 8, 22);
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  ASSERT_NE(u, nullptr);
  u->team->mountState = 2;
  u->team->carrier = carrier;
  Assign(u, GOAL_MOVE_TO_MOUNT, 20, 20);
  AiGoal* leg = Task(u, GOAL_MOVE_LEG, 10, 10, 0);
  MarkCmd();

  EXPECT_EQ(SAI_OnGoalOutcome(leg, c.reason), nullptr);
  EXPECT_EQ(u->taskGoal, nullptr);
  ASSERT_NE(u->goal, nullptr);
  if (c.endsTheMount) {
    EXPECT_EQ(u->goal->type, GOAL_DEFEND);
    EXPECT_EQ(u->goal->duration, 1);
    EXPECT_EQ(u->goal->flags & AIG_DEFEND_IN_PLACE, 0u);
    EXPECT_EQ(u->team->mountState, 1u);
    EXPECT_EQ(u->team->carrier, nullptr);
    EXPECT_EQ(CmdLines("hook Cmd_OnGoalOutcome g3 " + std::to_string(c.reason)), 1);
  } else {
    EXPECT_EQ(u->goal->type, GOAL_MOVE_TO_MOUNT);
    EXPECT_EQ(u->team->mountState, 2u);
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, MountFails,
                         ::testing::Values(MountFailCase{16, true}, MountFailCase{12, true},
                                           MountFailCase{13, true}, MountFailCase{14, true},
                                           MountFailCase{15, false}),
                         [](const auto& info) { return "reason_" + std::to_string(info.param.reason); });

struct SeatCase {
  const char* name;
  u8 player;
  i32 dx, dy;  // the carrier's tile from the place
  i32 teamKind;
  bool withVehicle;
  bool seats;
};
void PrintTo(const SeatCase& c, std::ostream* os) { *os << c.name; }

class Seat : public Outcomes, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(Seat, AFriendlyCarrierWithinOneTileSeatsTheUnit) {
  const SeatCase& c = GetParam();
  AiUnit* carrier = world_.AddUnitAt(c.player, 20 + c.dx, 20 + c.dy, 8, c.teamKind);
  ASSERT_NE(carrier, nullptr);
  carrier->team->vehicle = c.withVehicle ? 0 : 255;
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  const AiLocation place = At(20, 20);
  EXPECT_EQ(SAI_SeatAtCarrier(u, &place), c.seats);
  EXPECT_EQ(u->team->mountState, c.seats ? 3u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Seat,
    ::testing::Values(SeatCase{"a_tank_alongside", 0, 1, 0, 22, true, true},
                      SeatCase{"a_carrier_diagonal", 0, -1, 1, 36, true, true},
                      SeatCase{"a_command_vehicle", 0, 0, 0, 1, true, true},
                      SeatCase{"the_last_tank_kind", 0, 1, 1, 34, true, true},
                      SeatCase{"the_last_carrier_kind", 0, 0, 1, 38, true, true},
                      SeatCase{"two_tiles_off", 0, 2, 0, 22, true, false},
                      SeatCase{"a_gun_crew", 0, 1, 0, 21, true, false},
                      SeatCase{"a_vehicle_sample_kind", 0, 1, 0, 35, true, false},
                      SeatCase{"kind_39", 0, 1, 0, 39, true, false},
                      SeatCase{"no_vehicle", 0, 1, 0, 22, false, false},
                      SeatCase{"the_other_side", 1, 1, 0, 22, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Arriving beside a carrier mounts: the move ends with 19 and nothing is left to do.
TEST_F(Outcomes, AMoveToMountEndingBesideTheCarrierMounts) {
  AiUnit* carrier = world_.AddUnitAt(0, 21, 20, 8, 22);
  carrier->team->vehicle = 0;
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  Assign(u, GOAL_MOVE_TO_MOUNT, 20, 20);
  AiGoal* leg = Task(u, GOAL_MOVE_LEG, 20, 20, 0);
  MarkCmd();
  EXPECT_EQ(SAI_OnGoalOutcome(leg, 0), nullptr);
  EXPECT_EQ(u->goal, nullptr);
  EXPECT_EQ(u->taskGoal, nullptr);
  EXPECT_EQ(u->team->mountState, 3u);
  EXPECT_EQ(CmdLines("hook Cmd_OnGoalOutcome g3 19"), 1);
}

// ---------------------------------------------------------------------------
// Legs cut short

TEST_F(Outcomes, FireOnAnAutonomousLegGivesAOneStepHide) {
  for (i32 reason : {24, 25}) {
    AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
    AiGoal* manoeuvre = Assign(u, GOAL_MANOEUVRE, 30, 20);
    AiGoal* leg = Task(u, GOAL_MOVE_LEG, 10, 4, 1);
    MarkCmd();
    AiGoal* r = SAI_OnGoalOutcome(leg, reason);
    ASSERT_NE(r, nullptr) << reason;
    EXPECT_EQ(r->type, GOAL_HIDE);
    EXPECT_EQ(r->duration, 1);
    EXPECT_EQ(r->destination->tileX, 4);
    EXPECT_NE(r->flags & AIG_ORDER_PENDING, 0u);
    EXPECT_EQ(u->taskGoal, r);
    EXPECT_EQ(u->goal, manoeuvre);
    EXPECT_EQ(CmdSince(), "") << reason;
  }
}

struct LegReasonCase {
  i32 reason;
  const char* report;  // the player's move ends with it; null: the move goes on
};
void PrintTo(const LegReasonCase& c, std::ostream* os) { *os << "reason_" << c.reason; }

class LegReason : public Outcomes, public ::testing::WithParamInterface<LegReasonCase> {};

// On the player's side every such end of a leg ends the player's order, once. The leg's
// place (10, 4) is walled in, so that a leg ending for want of a route finds none again.
TEST_P(LegReason, APlayersLegEndingSoEndsTheOrder) {
  const LegReasonCase& c = GetParam();
  world_.sim().stepCost = [](u8, i32 from, i32 to, u8, u8) {
    for (const i32 t : {from, to})
      if (std::abs(t % 60 - 10) <= 1 && std::abs(t / 60 - 4) <= 1) return 0;
    return 10;
  };
  Ai_ComputeCellData();
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  u->controlMode = 1;
  AiGoal* move = Assign(u, GOAL_MOVE, 30, 20);
  AiGoal* leg = Task(u, GOAL_MOVE_LEG, 10, 4, 0);
  MarkCmd();
  EXPECT_EQ(SAI_OnGoalOutcome(leg, c.reason), nullptr);
  EXPECT_EQ(u->taskGoal, nullptr);
  EXPECT_EQ(u->goal, c.report ? nullptr : move);
  EXPECT_EQ(CmdSince(), c.report ? std::string(c.report) + "\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, LegReason,
                         ::testing::Values(LegReasonCase{24, "hook Cmd_OnGoalOutcome g2 24"},
                                           LegReasonCase{25, "hook Cmd_OnGoalOutcome g2 25"},
                                           LegReasonCase{1, "hook Cmd_OnGoalOutcome g2 2"},
                                           LegReasonCase{4, "hook Cmd_OnGoalOutcome g2 4"},
                                           LegReasonCase{33, "hook Cmd_OnGoalOutcome g2 33"},
                                           LegReasonCase{37, "hook Cmd_OnGoalOutcome g2 37"},
                                           LegReasonCase{2, nullptr},
                                           LegReasonCase{15, nullptr}),
                         [](const auto& info) { return "reason_" + std::to_string(info.param.reason); });

// A leg that found no way on re-plans to its next stop; the order ends with 10 only when
// no new route can be had (a unit that cannot move gets none).
TEST_F(Outcomes, ALegWithoutAWayReplansAndEndsTheOrderOnlyWithoutARoute) {
  for (const bool canMove : {true, false}) {
    AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
    u->controlMode = 1;
    if (!canMove) u->vehicleValue = 0;
    AiGoal* move = Assign(u, GOAL_MOVE, 30, 20);
    AiGoal* leg = Task(u, GOAL_MOVE_LEG, 10, 4, 0);
    MarkCmd();
    AiGoal* next = SAI_OnGoalOutcome(leg, 10);
    if (canMove) {
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(next->type, GOAL_MOVE_LEG);
      EXPECT_EQ(u->goal, move);
      EXPECT_EQ(CmdSince(), "");
    } else {
      EXPECT_EQ(next, nullptr);
      EXPECT_EQ(u->goal, nullptr);
      EXPECT_EQ(CmdSince(), "hook Cmd_OnGoalOutcome g2 10\n");
    }
  }
}

// A leg that is not the unit's task any more is left alone.
TEST_F(Outcomes, AnOutcomeOfAStaleLegChangesNothing) {
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  AiGoal* move = Assign(u, GOAL_MOVE, 30, 20);
  AiGoal* current = Task(u, GOAL_MOVE_LEG, 10, 4, 0);
  AiGoal* stale = SAI_NewGoal(u, GOAL_MOVE_LEG);
  EXPECT_EQ(SAI_OnGoalOutcome(stale, 24), nullptr);
  EXPECT_EQ(u->taskGoal, current);
  EXPECT_EQ(u->goal, move);
  EXPECT_EQ(stale->type, GOAL_MOVE_LEG);
  SAI_FreeGoal(stale);
}

// The next leg of a chain goes out when one ends done.
TEST_F(Outcomes, ALegDoneHandsOnTheNextLeg) {
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  Assign(u, GOAL_MOVE, 30, 20);
  AiGoal* leg = Task(u, GOAL_MOVE_LEG, 10, 4, 0);
  AiGoal* second = SAI_NewGoal(u, GOAL_MOVE_LEG);
  leg->next = second;
  MarkCmd();
  EXPECT_EQ(SAI_OnGoalOutcome(leg, 0), second);
  EXPECT_EQ(u->taskGoal, second);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(u->legCount, 1);
  EXPECT_EQ(CmdSince(), "");
  // Passing a stop point is reported, and only that.
  second->legLevel = 1;
  second->next = SAI_NewGoal(u, GOAL_MOVE_LEG);
  AiGoal* third = second->next;
  EXPECT_EQ(SAI_OnGoalOutcome(second, 0), third);
  EXPECT_EQ(CmdSince(), "hook Cmd_OnGoalOutcome g1 35\n");
  EXPECT_NE(u->goal, nullptr);
}

// A manoeuvre whose goal is within two tiles of the unit has arrived.
TEST_F(Outcomes, AManoeuvreLegEndingNearItsGoalMarksItArrived) {
  for (i32 goalX : {6, 7}) {
    AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
    AiGoal* manoeuvre = Assign(u, GOAL_MANOEUVRE, goalX, 6);
    manoeuvre->moveStep = 4;
    AiGoal* leg = Task(u, GOAL_MOVE_LEG, 5, 5, 1);
    EXPECT_EQ(SAI_OnGoalOutcome(leg, 0), nullptr);
    EXPECT_EQ(u->taskGoal, nullptr);
    EXPECT_EQ(u->goal, manoeuvre);
    EXPECT_EQ(manoeuvre->moveStep, goalX == 6 ? 6 : 4) << "goal column " << goalX;
  }
}

// On the computer's side the team's own decision to stop a leg keeps the manoeuvre, which
// engages or holds instead; elsewhere it ends the order.
TEST_F(Outcomes, TheTeamsOwnStopEndsTheOrderOnlyOffTheComputersSide) {
  for (u8 aiSide : {0, 255}) {
    g_aiCommander.aiSide = aiSide;
    AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
    AiGoal* manoeuvre = Assign(u, GOAL_MANOEUVRE, 30, 20);
    AiGoal* leg = Task(u, GOAL_MOVE_LEG, 10, 4, 1);
    MarkCmd();
    SAI_OnGoalOutcome(leg, 4);
    // With no target it holds: a foot unit hides, 5 steps the first time.
    if (aiSide == 0) {
      ASSERT_NE(u->taskGoal, nullptr);
      EXPECT_EQ(u->taskGoal->type, GOAL_HIDE);
      EXPECT_EQ(u->taskGoal->duration, 5);
    } else {
      EXPECT_EQ(u->taskGoal, nullptr);
    }
    EXPECT_EQ(u->goal, aiSide == 0 ? manoeuvre : nullptr);
    EXPECT_EQ(CmdSince(), aiSide == 0 ? "" : "hook Cmd_OnGoalOutcome g8 4\n");
  }
  g_aiCommander.aiSide = 255;
}

// A smoke task laid for another unit takes that unit's task with it; one laid for itself
// is left alone.
TEST_F(Outcomes, ASmokeTasksEndEndsTheCoveredUnitsTask) {
  AiUnit* covered = world_.AddUnitAt(0, 10, 4, 1);
  Task(covered, GOAL_MOVE_LEG, 13, 4, 1);
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  AiGoal* smoke = Task(u, GOAL_FIRE_AT_LOCATION, 13, 4, 1);
  smoke->partnerUnit = covered;
  EXPECT_EQ(SAI_OnGoalOutcome(smoke, 0), nullptr);
  EXPECT_EQ(covered->taskGoal, nullptr);
  EXPECT_EQ(u->taskGoal, nullptr);
  EXPECT_NE(g_aiHooks.find("hook SAI_OnGoalOutcome g1 2\n"), std::string::npos);

  AiGoal* own = Task(u, GOAL_FIRE_AT_LOCATION, 13, 4, 1);
  own->partnerUnit = u;
  EXPECT_EQ(SAI_OnGoalOutcome(own, 0), nullptr);
  EXPECT_EQ(u->taskGoal, own);
  EXPECT_EQ(own->partnerUnit, u);
}

// A short manoeuvre leg that ended in the next cell goes out again one sub-tile on, as
// long as that stays in the cell.
struct NudgeCase {
  const char* name;
  i32 legX, legY;
  bool again;
  i32 expectX, expectY;
};
void PrintTo(const NudgeCase& c, std::ostream* os) { *os << c.name; }

class Nudge : public Outcomes, public ::testing::WithParamInterface<NudgeCase> {};

TEST_P(Nudge, AShortManoeuvreLegStepsOnInsideItsCell) {
  const NudgeCase& c = GetParam();
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);  // cell (1, 1), centre
  Assign(u, GOAL_MANOEUVRE, 16, 16);
  AiGoal* leg = Task(u, GOAL_MOVE_LEG, c.legX, c.legY, 1);
  AiGoal* r = SAI_OnGoalOutcome(leg, 0);
  EXPECT_EQ(r, nullptr);
  if (c.again) {
    ASSERT_EQ(u->taskGoal, leg);
    EXPECT_NE(leg->flags & AIG_ORDER_PENDING, 0u);
    EXPECT_EQ(leg->destination->tileX, c.expectX);
    EXPECT_EQ(leg->destination->tileY, c.expectY);
  } else {
    EXPECT_EQ(u->taskGoal, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Nudge,
    ::testing::Values(NudgeCase{"west_tile_of_the_east_cell_to_its_centre", 6, 4, true, 7, 4},
                      NudgeCase{"north_west_tile_of_the_south_east_cell_to_its_centre", 6, 6, true, 7, 7},
                      NudgeCase{"east_tile_would_leave_the_cell", 8, 4, false, 0, 0},
                      NudgeCase{"two_cells_off", 9, 4, false, 0, 0},
                      NudgeCase{"the_units_own_cell", 5, 4, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A team gone

TEST_F(Outcomes, ATeamGoneDeletesItsUnitOnce) {
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  Team* team = u->team;
  Assign(u, GOAL_MOVE, 30, 20);
  AiGoal* leg = Task(u, GOAL_MOVE_LEG, 10, 4, 0);
  const std::string deleted = "hook Ai_DeleteUnitGone u" + std::to_string(u->unitNumber);
  const i32 before = Ai_CountUnits();
  const u16 losses = g_aiUnitLosses[0];
  EXPECT_EQ(SAI_OnGoalOutcome(leg, 31), nullptr);
  EXPECT_EQ(Ai_CountUnits(), before - 1);
  EXPECT_EQ(g_aiUnitLosses[0], losses + 1);
  // The deletion ends the leg with 31 again; that does not start a second one.
  EXPECT_EQ(CountLines(g_aiHooks, 0, deleted), 1);
  EXPECT_EQ(team->aiUnit, nullptr);
}

// The simulation's report of a team gone reaches the deletion, which ends the unit's task
// with the same reason while it runs: still one deletion, whatever the task.
TEST_F(Outcomes, ATeamGoneReportedByTheSimulationDeletesOnce) {
  for (u32 type : {GOAL_MOVE_LEG, GOAL_DEFEND, GOAL_ATTACK_UNIT, GOAL_DIG_IN}) {
    AiUnit* enemy = world_.AddUnitAt(1, 20, 4, 1);
    AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
    Team* team = u->team;
    Task(u, type, 20, 4, 1)->targetUnit = type == GOAL_ATTACK_UNIT ? enemy : nullptr;
    const u16 losses = g_aiUnitLosses[0];
    const i32 before = Ai_CountUnits();
    const std::string deleted = "hook Ai_DeleteUnitGone u" + std::to_string(u->unitNumber);
    const size_t mark = g_aiHooks.size();
    INT_ReportOrderResult(team, 13);
    EXPECT_EQ(CountLines(g_aiHooks, mark, deleted), 1) << "task " << type;
    EXPECT_EQ(Ai_CountUnits(), before - 1) << "task " << type;
    EXPECT_EQ(g_aiUnitLosses[0], losses + 1);
    EXPECT_EQ(team->aiUnit, nullptr);
    EXPECT_EQ(team->goal, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Attacks and fire tasks

TEST_F(Outcomes, TheTeamsOwnDecisionKeepsAnAttackOrAFireTask) {
  AiUnit* enemy = world_.AddUnitAt(1, 20, 4, 1);
  for (u32 type : {GOAL_ATTACK_UNIT, GOAL_FIRE_AT_LOCATION}) {
    AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
    AiGoal* t = Task(u, type, 20, 4, 1);
    t->targetUnit = type == GOAL_ATTACK_UNIT ? enemy : nullptr;
    EXPECT_EQ(SAI_OnGoalOutcome(t, 4), t);
    EXPECT_EQ(u->taskGoal, t);
    EXPECT_EQ(SAI_OnGoalOutcome(t, 2), nullptr);
    EXPECT_EQ(u->taskGoal, nullptr);
  }
}

TEST_F(Outcomes, AnAttackWithAChainedTaskResumesIt) {
  AiUnit* enemy = world_.AddUnitAt(1, 20, 4, 1);
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  AiGoal* t = Task(u, GOAL_ATTACK_UNIT, 20, 4, 1);
  t->targetUnit = enemy;
  AiGoal* leg = SAI_NewGoal(u, GOAL_MOVE_LEG);
  leg->flags &= ~AIG_ORDER_PENDING;
  t->next = leg;
  EXPECT_EQ(SAI_OnGoalOutcome(t, 0), leg);
  EXPECT_EQ(u->taskGoal, leg);
  EXPECT_NE(leg->flags & AIG_ORDER_PENDING, 0u);
}

// Fire that could not reach from here lowers the target cell's range toward the shooter
// to one cell less than the distance; from the target's own cell it stays at 0.
struct ReachCase {
  const char* name;
  i32 unitX, unitY;  // the target stands at (4, 4), cell (1, 1)
  u32 controlMode;
  u32 assigned;  // 0 none
  i32 dir;
  u8 before, after;
};
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class Reach : public Outcomes, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(Reach, AnAttackThatCannotReachLowersTheTargetCellsRange) {
  const ReachCase& c = GetParam();
  AiUnit* enemy = world_.AddUnitAt(1, 4, 4, 1);
  AiUnit* u = world_.AddUnitAt(0, c.unitX, c.unitY, 1);
  u->controlMode = c.controlMode;
  if (c.assigned) Assign(u, c.assigned, c.unitX, c.unitY);
  AiGoal* t = Task(u, GOAL_ATTACK_UNIT, 4, 4, 1);
  t->targetUnit = enemy;
  Ai_SetCellFireRange(enemy->location, c.dir, c.before);
  EXPECT_EQ(SAI_OnGoalOutcome(t, 3), nullptr);
  EXPECT_EQ(Ai_CellFireRange(enemy->location, c.dir), c.after);
  EXPECT_EQ(u->taskGoal, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, Reach,
    ::testing::Values(ReachCase{"from_the_targets_own_cell", 3, 4, 0, 0, 6, 100, 0},
                      ReachCase{"two_cells_east", 10, 4, 0, 0, 2, 5, 1},
                      ReachCase{"two_cells_east_at_range_two", 10, 4, 0, 0, 2, 2, 1},
                      ReachCase{"six_cells_east_beyond_range_five", 22, 4, 0, 0, 2, 5, 5},
                      ReachCase{"diagonal_south_east", 10, 10, 0, 0, 3, 100, 1},
                      ReachCase{"a_player_unit", 10, 4, 1, 0, 2, 5, 5},
                      ReachCase{"a_player_unit_defending", 10, 4, 1, GOAL_DEFEND, 2, 5, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// What an attack's end does to the order it serves.
struct AttackEndCase {
  const char* name;
  i32 reason;
  u32 autonomous;
  u8 taskType;
  u32 assigned;
  const char* report;  // the assigned goal ends with it; null: it stays
  bool hides = false;  // a one-step hide follows
};
void PrintTo(const AttackEndCase& c, std::ostream* os) { *os << c.name; }

class AttackEnd : public Outcomes, public ::testing::WithParamInterface<AttackEndCase> {};

TEST_P(AttackEnd, AnAttacksEndDecidesTheAssignedGoal) {
  const AttackEndCase& c = GetParam();
  AiUnit* enemy = world_.AddUnitAt(1, 20, 4, 1);
  AiUnit* u = world_.AddUnitAt(0, 4, 4, c.taskType);
  u->controlMode = 1;
  AiGoal* g = Assign(u, c.assigned, 4, 4);
  AiGoal* t = Task(u, GOAL_ATTACK_UNIT, 20, 4, c.autonomous);
  t->targetUnit = enemy;
  MarkCmd();
  AiGoal* r = SAI_OnGoalOutcome(t, c.reason);
  EXPECT_EQ(u->taskGoal, r);
  EXPECT_EQ(r ? r->type : 0u, c.hides ? GOAL_HIDE : 0u);
  if (r) {
    EXPECT_EQ(r->duration, 1);
  }
  if (c.report) {
    EXPECT_EQ(u->goal, nullptr);
    EXPECT_EQ(CmdLines(c.report), 1);
  } else {
    EXPECT_EQ(u->goal, g);
    EXPECT_EQ(CmdSince(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, AttackEnd,
    ::testing::Values(
        AttackEndCase{"cannot_go_on_under_a_fire_order", 3, 0, 1, GOAL_FIRE, "hook Cmd_OnGoalOutcome g15 3"},
        AttackEndCase{"crew_gone_under_a_defend", 34, 0, 1, GOAL_DEFEND, "hook Cmd_OnGoalOutcome g11 34"},
        AttackEndCase{"no_ammunition_under_a_defend", 28, 1, 1, GOAL_DEFEND, "hook Cmd_OnGoalOutcome g11 28"},
        AttackEndCase{"no_target_for_a_held_unit", 6, 0, 1, GOAL_HIDE, "hook Cmd_OnGoalOutcome g14 6"},
        AttackEndCase{"done_without_reports_ends_the_order", 0, 1, 1, GOAL_HIDE, "hook Cmd_OnGoalOutcome g14 2"},
        AttackEndCase{"done_without_reports_a_fire_unit_keeps_it", 0, 1, 7, GOAL_HIDE, nullptr},
        AttackEndCase{"a_defend_is_never_ended_here", 3, 1, 1, GOAL_DEFEND, nullptr},
        AttackEndCase{"an_autonomous_task_cancelled", 2, 1, 1, GOAL_HIDE, nullptr},
        AttackEndCase{"the_state_update_hides", 24, 1, 1, GOAL_DEFEND, nullptr, true},
        AttackEndCase{"a_fleeing_soldier_hides", 25, 0, 1, GOAL_HIDE, nullptr, true},
        AttackEndCase{"reason_37_ends_the_order", 37, 1, 1, GOAL_HIDE, "hook Cmd_OnGoalOutcome g14 37"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a fire task's end does to the order it serves.
struct FireEndCase {
  const char* name;
  i32 reason;
  u32 autonomous;
  u32 assigned;
  const char* report;  // the assigned goal ends with it; null: it stays
  bool hides;
  bool noted;  // the place goes at the head of the unit's candidates
};
void PrintTo(const FireEndCase& c, std::ostream* os) { *os << c.name; }

class FireEnd : public Outcomes, public ::testing::WithParamInterface<FireEndCase> {};

TEST_P(FireEnd, AFireTasksEndDecidesTheAssignedGoal) {
  const FireEndCase& c = GetParam();
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  u->controlMode = 1;
  AiGoal* g = Assign(u, c.assigned, 4, 4);
  AiGoal* t = Task(u, GOAL_FIRE_AT_LOCATION, 20, 4, c.autonomous);
  MarkCmd();
  AiGoal* r = SAI_OnGoalOutcome(t, c.reason);
  EXPECT_EQ(u->taskGoal, r);
  EXPECT_EQ(r ? r->type : 0u, c.hides ? GOAL_HIDE : 0u);
  EXPECT_EQ(u->goal, c.report ? nullptr : g);
  EXPECT_EQ(CmdSince(), c.report ? std::string(c.report) + "\n" : "");
  ASSERT_EQ(u->candidates != nullptr, c.noted);
  if (c.noted) {
    EXPECT_EQ(u->candidates->location.cellX, 6);
    EXPECT_EQ(u->candidates->location.cellY, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FireEnd,
    ::testing::Values(
        FireEndCase{"cannot_go_on_under_a_fire_order", 3, 0, GOAL_FIRE, "hook Cmd_OnGoalOutcome g15 3", false, false},
        FireEndCase{"cannot_go_on_under_a_move_notes_the_place", 3, 0, GOAL_MOVE, nullptr, false, true},
        FireEndCase{"crew_gone_under_a_defend", 34, 0, GOAL_DEFEND, "hook Cmd_OnGoalOutcome g11 34", false, false},
        FireEndCase{"crew_gone_on_an_autonomous_task", 34, 1, GOAL_DEFEND, nullptr, false, false},
        FireEndCase{"no_ammunition_under_a_fire_order", 28, 1, GOAL_FIRE, "hook Cmd_OnGoalOutcome g15 28", false, false},
        FireEndCase{"fire_not_allowed_under_a_defend", 29, 1, GOAL_DEFEND, "hook Cmd_OnGoalOutcome g11 29", false, false},
        FireEndCase{"no_ammunition_under_a_hide", 28, 1, GOAL_HIDE, nullptr, false, false},
        FireEndCase{"the_state_update_hides", 25, 1, GOAL_HIDE, nullptr, true, false},
        FireEndCase{"reason_37_ends_the_order", 37, 1, GOAL_HIDE, "hook Cmd_OnGoalOutcome g14 37", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A smoke task done marks its target cell: bits 1..4 hold 5.
TEST_F(Outcomes, ASmokeTaskDoneMarksItsCell) {
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  AiGoal* t = Task(u, GOAL_FIRE_AT_LOCATION, 20, 4, 1);
  t->smoke = 1;
  AiCell* cell = Ai_CellAt(6, 1);
  ASSERT_NE(cell, nullptr);
  cell->cellFlags |= 0x14;  // bits 2 and 4 of an old mark
  const u32 others = cell->cellFlags & ~0x1Eu;
  EXPECT_EQ(SAI_OnGoalOutcome(t, 0), nullptr);
  EXPECT_EQ(cell->cellFlags & 0x1Eu, 0xAu);
  EXPECT_EQ(cell->cellFlags & ~0x1Eu, others);
}

// ---------------------------------------------------------------------------
// Waiting, defending and hiding tasks

TEST_F(Outcomes, AStayingTaskLastsItsTimeUnlessFireCutsItShort) {
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  AiGoal* t = Task(u, GOAL_DEFEND, 4, 4, 1);
  t->duration = 5;
  t->createTime = 8;
  g_aiClock = 12;
  EXPECT_EQ(SAI_OnGoalOutcome(t, 0), t);  // 4 of 5 steps
  EXPECT_EQ(u->taskGoal, t);
  EXPECT_EQ(SAI_OnGoalOutcome(t, 24), nullptr);
  EXPECT_EQ(u->taskGoal, t);
  EXPECT_EQ(t->duration, 1);
  EXPECT_EQ(SAI_OnGoalOutcome(t, 0), nullptr);  // 4 of 1
  EXPECT_EQ(u->taskGoal, nullptr);

  AiGoal* held = Task(u, GOAL_HIDE, 4, 4, 0);
  held->duration = 1;
  held->createTime = 0;
  ASSERT_EQ(SAI_OnGoalOutcome(held, 0), held);  // a player's task stays
  EXPECT_EQ(SAI_OnGoalOutcome(held, 5), nullptr);
  EXPECT_EQ(u->taskGoal, nullptr);
}

// Contact changed: waiting ends, and so does a manoeuvre toward another cell.
TEST_F(Outcomes, ClearingWaitGoalsEndsWaitsAndManoeuvresElsewhere) {
  AiUnit* waiting = world_.AddUnitAt(0, 4, 4, 1);
  Task(waiting, GOAL_WAIT, 4, 4, 1);
  AiUnit* defending = world_.AddUnitAt(0, 10, 4, 1);
  AiGoal* defend = Task(defending, GOAL_DEFEND, 10, 4, 1);
  AiUnit* away = world_.AddUnitAt(1, 20, 4, 1);
  Assign(away, GOAL_MANOEUVRE, 30, 20);
  Task(away, GOAL_HIDE, 20, 4, 1);
  AiUnit* here = world_.AddUnitAt(1, 30, 10, 1);
  AiGoal* stay = Assign(here, GOAL_MANOEUVRE, 31, 11);
  MarkCmd();
  SAI_ClearWaitGoals();
  EXPECT_EQ(waiting->taskGoal, nullptr);
  EXPECT_EQ(defending->taskGoal, defend);
  EXPECT_EQ(away->goal, nullptr);
  EXPECT_EQ(away->taskGoal, nullptr);
  EXPECT_EQ(here->goal, stay);
  EXPECT_EQ(CmdLines("hook Cmd_OnGoalOutcome g8 8"), 1);
  EXPECT_NE(g_aiHooks.find("hook SAI_OnGoalOutcome g5 8\n"), std::string::npos);
  EXPECT_NE(g_aiHooks.find("hook SAI_OnGoalOutcome g14 8\n"), std::string::npos);
}


// An attack done without a shot ends a move to mount with 2, and ending a move to mount
// with 2 makes the simulation release the mounting through its order-end report, which
// hands the team's goal to the outcomes again while the first report still runs.
TEST_F(Outcomes, AnAttackEndingAMoveToMountIsNotEndedTwice) {
  AiUnit* enemy = world_.AddUnitAt(1, 20, 4, 1);
  Team* carrier = world_.AddTeam(0, 30, 20, 8, 22);
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 4);
  u->team->mountState = 2;
  u->team->carrier = carrier;
  Assign(u, GOAL_MOVE_TO_MOUNT, 30, 20);
  AiGoal* attack = Task(u, GOAL_ATTACK_UNIT, 20, 4, 1);
  attack->targetUnit = enemy;
  g_aiSim.reportOrderResult = INT_ReportOrderResult;
  MarkCmd();
  INT_ReportOrderResult(u->team, 0);
  EXPECT_EQ(u->goal, nullptr);
  EXPECT_EQ(u->taskGoal, nullptr);
  EXPECT_EQ(u->team->goal, nullptr);
  EXPECT_EQ(CmdSince(), "hook Cmd_OnGoalOutcome g3 2\n");
}


// A dig-in order's end reaches the command queue once, as the end of the dig-in goal; an
// old dig-in task that is no longer the unit's changes nothing.
TEST_F(Outcomes, ADigInTasksEndEndsTheDigInOrderOnce) {
  AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
  Assign(u, GOAL_DIG_IN, 4, 4);
  AiGoal* stale = SAI_NewGoal(u, GOAL_DIG_IN);
  AiGoal* task = Task(u, GOAL_DIG_IN, 4, 4, 0);
  MarkCmd();
  EXPECT_EQ(SAI_OnGoalOutcome(stale, 36), nullptr);
  EXPECT_EQ(u->taskGoal, task);
  EXPECT_NE(u->goal, nullptr);
  SAI_FreeGoal(stale);
  EXPECT_EQ(SAI_OnGoalOutcome(task, 36), nullptr);
  EXPECT_EQ(u->taskGoal, nullptr);
  EXPECT_EQ(u->goal, nullptr);
  EXPECT_EQ(CmdSince(), "hook Cmd_OnGoalOutcome g12 36\n");
}

// A player's defend or hide task cut short by fire, or a crew bailing out, ends the order.
TEST_F(Outcomes, APlayersStayingTaskEndsTheOrderWhenCutShort) {
  for (i32 reason : {24, 25, 33}) {
    AiUnit* u = world_.AddUnitAt(0, 4, 4, 1);
    Assign(u, GOAL_HIDE, 4, 4);
    AiGoal* task = Task(u, GOAL_HIDE, 4, 4, 0);
    MarkCmd();
    EXPECT_EQ(SAI_OnGoalOutcome(task, reason), nullptr);
    EXPECT_EQ(u->taskGoal, nullptr);
    EXPECT_EQ(u->goal, nullptr);
    EXPECT_EQ(CmdSince(), "hook Cmd_OnGoalOutcome g14 " + std::to_string(reason) + "\n");
  }
}

}  // namespace
