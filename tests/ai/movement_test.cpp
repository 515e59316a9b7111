// Move goals: legs from a route with their deadlines, facings and stop marks, the leg limit,
// arrival without a route, the move's steps, the leg pace, the rest, the walk to a
// carrier and the passengers a vehicle lets go, smoke over the first leg, fire across the
// path, re-planning to the next stop and the approach to a contact mark.
#include "ai/ai_world.h"
#include "app/errors_fixture.h"
#include "core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A node of a hand-made route: a cell's centre unless a sub-tile is given.
struct Node {
  i32 x, y;
  u8 level = 0;
};

AiLocation Place(i32 cellX, i32 cellY, i32 subTile = -1, u8 tilePos = 5) {
  AiLocation l{};
  Ai_LocationInitCell(&l, cellX, cellY, static_cast<i8>(subTile), tilePos, nullptr);
  return l;
}

i32 Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<i32>(std::count(lines.begin(), lines.end(), line));
}

std::vector<AiGoal*> Legs(AiGoal* first) {
  std::vector<AiGoal*> legs;
  for (AiGoal* g = first; g && legs.size() < 60; g = g->next) legs.push_back(g);
  return legs;
}

// A 30 x 30 map (10 x 10 cells) of open ground; a fresh node pool. Routes are made by hand
// and handed to the unit in a request the fixture keeps.
class Movement : public ::testing::Test {
 protected:
  Movement() : world_(30, 30), keptLines_(g_keepCallLines) {
    Ai_ResetRouteNodePool();
    g_aiClock = 100;
    g_keepCallLines = true;
    g_aiHooks.clear();
  }
  ~Movement() override {
    g_keepCallLines = keptLines_;
    Ai_DeleteAllUnits();
    Ai_ResetRouteNodePool();
    g_aiClock = 0;
  }

  // A request as the route search leaves it once it has found the route: the nodes
  // linked through next, the first the route's head. Smoothing keeps every node (both
  // weights 0: no shortcut is cheaper).
  void GiveRoute(AiUnit* unit, const std::vector<Node>& nodes) {
    u16 head = kAiNoNode, previous = kAiNoNode;
    for (const Node& n : nodes) {
      const AiLocation l = Place(n.x, n.y);
      const u16 i = SAI_NewCellRouteNode(&l, previous, nullptr, n.level);
      ASSERT_NE(i, kAiNoNode);
      if (previous == kAiNoNode)
        head = i;
      else
        Ai_RouteNodeAt(previous)->next = static_cast<i16>(i);
      previous = i;
    }
    GiveRequest(unit, nodes.front().x, nodes.front().y, static_cast<i16>(head));
  }
  void GiveNoRoute(AiUnit* unit, i32 x, i32 y) { GiveRequest(unit, x, y, -1); }
  void GiveRequest(AiUnit* unit, i32 x, i32 y, i16 route) {
    SAI_FreeMovePlan(unit);
    RouteRequest* r = new RouteRequest{};
    const AiLocation start = Place(x, y);
    r->start = Ai_NewLocationCopy(&start);
    r->allowedCells = Ai_NewCellBitSet();
    r->taskType = unit->taskType;
    r->moverClass = unit->moverClass;
    r->route = route;
    unit->routeRequest = r;
  }

  // A foot unit on the centre of cell (1, 1), held by its player's move order to the
  // centre of (x, y).
  AiUnit* OrderedUnit(i32 x, i32 y, u32 pace, u8 taskType = 1) {
    AiUnit* unit = world_.AddUnitAt(0, 4, 4, taskType);
    AiGoal* move = SAI_GoalFromPlayerOrder(unit, x, y, 2, GOAL_MOVE, -1, 3, pace, 5);
    Ai_SetUnitControlMode(unit, 1);
    SAI_AssignUnitGoal(unit, move);
    return unit;
  }
  // The same unit moved by the computer: a move goal of its own.
  AiUnit* ComputerUnit(i32 x, i32 y, u8 taskType = 1) {
    AiUnit* unit = world_.AddUnitAt(0, 4, 4, taskType);
    AiGoal* move = SAI_NewGoal(unit, GOAL_MOVE);
    const AiLocation to = Place(x, y);
    Ai_LocationAssign(move->destination, &to);
    SAI_AssignUnitGoal(unit, move);
    return unit;
  }

  const std::vector<std::string>& Trace() { return world_.sim().trace; }
  // Task goals ended with the reason: the outcome handler's calls, g<type> <reason>.
  static i32 TaskEnds(const std::string& goalAndReason) {
    const std::string line = "hook SAI_OnGoalOutcome " + goalAndReason + "\n";
    i32 n = 0;
    for (size_t at = g_aiHooks.find(line); at != std::string::npos;
         at = g_aiHooks.find(line, at + 1))
      ++n;
    return n;
  }

  AiWorld world_;
  bool keptLines_;
};

// ---------------------------------------------------------------------------
// Legs from the route: deadlines count from now, 8 AI steps per octile cell (twice that
// sneaking); each leg faces along its way, the final one from the last stop.

struct LegsCase {
  const char* name;
  u32 pace;
  std::vector<Node> route;  // from the unit's cell (1, 1)
  std::vector<u16> durations;
  std::vector<i8> facings;
  i8 goalFacing;  // the assigned goal's after planning: the final leg's
};
void PrintTo(const LegsCase& c, std::ostream* os) { *os << c.name; }

class PlannedLegs : public Movement, public ::testing::WithParamInterface<LegsCase> {};

TEST_P(PlannedLegs, DeadlinesAndFacings) {
  const LegsCase& c = GetParam();
  const Node& end = c.route.back();
  AiUnit* unit = OrderedUnit(end.x, end.y, c.pace);
  GiveRoute(unit, c.route);
  AiGoal* first = SAI_PlanMove(unit);
  ASSERT_NE(first, nullptr);
  const std::vector<AiGoal*> legs = Legs(first);
  ASSERT_EQ(legs.size(), c.durations.size());
  EXPECT_EQ(unit->legCount, legs.size());
  for (size_t i = 0; i < legs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(legs[i]->type, GOAL_MOVE_LEG);
    EXPECT_EQ(legs[i]->unit, unit);
    EXPECT_EQ(legs[i]->pace, c.pace);
    EXPECT_EQ(legs[i]->stance, c.pace);  // held: stance 0 at pace 0, both 2 sneaking
    EXPECT_EQ(legs[i]->duration, c.durations[i]);
    EXPECT_EQ(legs[i]->facing, c.facings[i]);
    const Node& n = c.route[i + 1];
    EXPECT_EQ(legs[i]->destination->cellX, n.x);
    EXPECT_EQ(legs[i]->destination->cellY, n.y);
    EXPECT_EQ(legs[i]->legLevel, n.level);
    // Only the first leg waits for its order; the others follow it.
    EXPECT_EQ((legs[i]->flags & AIG_ORDER_PENDING) != 0, i == 0);
  }
  EXPECT_EQ(unit->goal->facing, c.goalFacing);
  // The unit holds the route; the request's is handed over.
  EXPECT_NE(unit->routeNode, kAiNoNode);
  EXPECT_EQ(unit->routeRequest->route, -1);
  unit->taskGoal = first;
}

// Cells from (1, 1): (3, 1) is 2 east, (6, 1) 3 more; (3, 3) 2 diagonal (20 / 7 = 2).
// From (3, 1) to (6, 4) is due south-east, from (3, 4) to (6, 4) due east.
INSTANTIATE_TEST_SUITE_P(
    Movement, PlannedLegs,
    ::testing::Values(
        LegsCase{"TwoAndThreeCells", 0, {{1, 1, 1}, {3, 1}, {6, 1}}, {16, 40}, {2, 2}, 2},
        LegsCase{"TwoAndThreeCellsSneaking", 2, {{1, 1, 1}, {3, 1}, {6, 1}}, {32, 80}, {2, 2},
                 2},
        LegsCase{"DiagonalThenSouth", 0, {{1, 1, 1}, {3, 3}, {3, 6}}, {16, 40}, {3, 4}, 4},
        LegsCase{"OneCellCountsOnce", 0, {{1, 1, 1}, {2, 1}, {2, 2}}, {8, 16}, {2, 4}, 4},
        // The first leg is the last stop: the final leg and the goal face from it.
        LegsCase{"FinalFacesFromTheFirstLeg", 0, {{1, 1, 1}, {3, 1}, {3, 4}, {6, 4}},
                 {16, 40, 64}, {2, 4, 3}, 3},
        // A stop on the way: the final leg faces from it, as its own way goes.
        LegsCase{"FinalFacesFromALaterStop", 0, {{1, 1, 1}, {3, 1}, {3, 4, 1}, {6, 4}},
                 {16, 40, 64}, {2, 4, 2}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The facing byte of a leg points to the next node; the last leg's is its sub-tile. The
// order's place and a bridge cell are stops (the player-order flag); other nodes are not.
TEST_F(Movement, FacingBytesAndStopMarks) {
  AiUnit* unit = OrderedUnit(3, 5, 0);
  Ai_CellAt(3, 3)->hasBridge = 1;
  GiveRoute(unit, {{1, 1, 1}, {3, 1}, {3, 3}, {3, 5}});
  AiGoal* first = SAI_PlanMove(unit);
  const std::vector<AiGoal*> legs = Legs(first);
  ASSERT_EQ(legs.size(), 3u);
  EXPECT_EQ(legs[0]->facingByte, 4);  // (3, 1) -> (3, 3): south
  EXPECT_EQ(legs[1]->facingByte, 4);
  EXPECT_EQ(legs[2]->facingByte, -1);  // the centre tile
  EXPECT_EQ(legs[0]->flags & AIG_PLAYER_ORDER, 0u);
  EXPECT_NE(legs[1]->flags & AIG_PLAYER_ORDER, 0u);  // the bridge
  EXPECT_NE(legs[2]->flags & AIG_PLAYER_ORDER, 0u);  // the order's place
  unit->taskGoal = first;
}

TEST_F(Movement, AComputersMoveEndsWithoutAStop) {
  AiUnit* unit = ComputerUnit(3, 5, 12);  // a tank: its own pace rules do not matter here
  GiveRoute(unit, {{1, 1, 1}, {3, 1}, {3, 5}});
  AiGoal* first = SAI_PlanMove(unit);
  const std::vector<AiGoal*> legs = Legs(first);
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(legs[1]->flags & AIG_PLAYER_ORDER, 0u);
  unit->taskGoal = first;
}

// A unit may hold 40 live legs: a route of 41 fails whole and leaves the unit as it was.
class LegLimit : public Movement, public ::testing::WithParamInterface<i32> {};

TEST_P(LegLimit, FortyLegsAndNoMore) {
  const i32 legs = GetParam();
  std::vector<Node> route;
  for (i32 i = 0; i <= legs; ++i) route.push_back({i % 10, i / 10, 0});  // row by row
  AiUnit* unit = OrderedUnit(route.back().x, route.back().y, 0);
  Ai_LocationSetCell(unit->location, 0, 0, -1, 5, nullptr);
  GiveRoute(unit, route);
  AiGoal* first = SAI_PlanMove(unit);
  if (legs <= 40) {
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Legs(first).size(), static_cast<size_t>(legs));
    EXPECT_EQ(unit->legCount, legs);
    unit->taskGoal = first;
  } else {
    EXPECT_EQ(first, nullptr);  // the sanitiser sees the 40 legs made go
    EXPECT_EQ(unit->legCount, 0);
    EXPECT_EQ(unit->taskGoal, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Movement, LegLimit, ::testing::Values(40, 41),
                         [](const auto& info) { return std::to_string(info.param) + "Legs"; });

// ---------------------------------------------------------------------------
// No route: a unit within one cell of its destination has arrived (0); farther away the
// plan gives nothing and the goal stays.

struct NoRouteCase {
  const char* name;
  i32 x, y;
  bool ends;
};
void PrintTo(const NoRouteCase& c, std::ostream* os) { *os << c.name; }

class NoRoute : public Movement, public ::testing::WithParamInterface<NoRouteCase> {};

TEST_P(NoRoute, WithinOneCellHasArrived) {
  const NoRouteCase& c = GetParam();
  AiUnit* unit = OrderedUnit(c.x, c.y, 0);
  GiveNoRoute(unit, 1, 1);
  EXPECT_EQ(SAI_PlanMove(unit), nullptr);
  EXPECT_EQ(unit->goal == nullptr, c.ends);
  EXPECT_EQ(Count(Trace(), "ai goal u0 g2 ended 0"), c.ends ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Movement, NoRoute,
                         ::testing::Values(NoRouteCase{"SameCell", 1, 1, true},
                                           NoRouteCase{"Diagonal", 2, 2, true},
                                           NoRouteCase{"TwoCells", 3, 1, false},
                                           NoRouteCase{"TwoRows", 2, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A unit that cannot move gives up its move with 2 and gets no leg.
TEST_F(Movement, AUnitThatCannotMoveEndsTheMove) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 14);  // a gun
  ASSERT_EQ(unit->vehicleValue, 0);
  SAI_AssignUnitGoal(unit, SAI_GoalFromPlayerOrder(unit, 4, 1, 2, GOAL_MOVE, -1, 3, 1, 5));
  EXPECT_EQ(SAI_UpdateMovement(unit), nullptr);
  EXPECT_EQ(unit->goal, nullptr);
  EXPECT_EQ(unit->legCount, 0);
  EXPECT_EQ(Count(Trace(), "ai goal u0 g2 ended 2"), 1);
}

// ---------------------------------------------------------------------------
// The move's steps with a route in hand

TEST_F(Movement, StepTwoHandsOutTheLegsAndStartsOverAtZero) {
  AiUnit* unit = OrderedUnit(3, 1, 0);
  AiGoal* move = unit->goal;
  move->autonomous = 0;
  move->candidates = Ai_NewCandidate(static_cast<AiCandidate*>(nullptr), unit->location);
  move->moveStep = 2;
  GiveRoute(unit, {{1, 1, 1}, {2, 1}, {3, 1}});
  AiGoal* first = SAI_UpdateMovement(unit);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(move->moveStep, 0);
  EXPECT_EQ(move->candidates, nullptr);
  for (AiGoal* leg : Legs(first)) EXPECT_EQ(leg->autonomous, 0u);
  unit->taskGoal = first;
}

TEST_F(Movement, StepTwoStartsAgainWhenTheUnitLeftTheStartCell) {
  AiUnit* unit = OrderedUnit(5, 1, 0);
  unit->goal->moveStep = 2;
  GiveRoute(unit, {{1, 1, 1}, {3, 1}, {5, 1}});
  Ai_LocationSetCell(unit->location, 2, 1, -1, 5, nullptr);
  EXPECT_EQ(SAI_UpdateMovement(unit), nullptr);
  EXPECT_EQ(unit->goal->moveStep, 0);
  EXPECT_EQ(unit->legCount, 0);
}

// A plan that fails gives up the move with 10 and a wait of one step.
TEST_F(Movement, NoLegsEndTheMoveWithTenAndAWait) {
  AiUnit* unit = OrderedUnit(5, 1, 0);
  unit->goal->moveStep = 2;
  GiveNoRoute(unit, 1, 1);
  AiGoal* wait = SAI_UpdateMovement(unit);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->type, GOAL_WAIT);
  EXPECT_EQ(wait->duration, 1);
  EXPECT_EQ(unit->goal, nullptr);
  EXPECT_EQ(unit->routeRequest, nullptr);
  EXPECT_NE(unit->flags & AIU_STEPPED, 0u);
  EXPECT_EQ(Count(Trace(), "ai goal u0 g2 ended 10"), 1);
  SAI_FreeGoal(wait);
}

// ---------------------------------------------------------------------------
// The rest: a unit with a status word, at the goal's unset pace, waits 4 steps once before
// a move of more than 2 cells while nobody threatens it.

struct RestCase {
  const char* name;
  u16 statusWord;
  u32 pace;
  i32 x;
  bool resting;
  bool rests;
};
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class Rest : public Movement, public ::testing::WithParamInterface<RestCase> {};

TEST_P(Rest, BeforeALongMove) {
  const RestCase& c = GetParam();
  AiUnit* unit = ComputerUnit(c.x, 1);
  unit->goal->pace = c.pace;
  unit->statusWord = c.statusWord;
  if (c.resting) unit->flags |= AIU_RESTING;
  GiveRoute(unit, {{1, 1, 1}, {c.x, 1}});
  AiGoal* task = SAI_PlanMove(unit);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, c.rests ? GOAL_WAIT : GOAL_MOVE_LEG);
  if (c.rests) {
    EXPECT_EQ(task->duration, 4);
    EXPECT_NE(unit->flags & AIU_RESTING, 0u);
  }
  unit->taskGoal = task;
}

INSTANTIATE_TEST_SUITE_P(Movement, Rest,
                         ::testing::Values(RestCase{"ThreeCells", 1, 3, 4, false, true},
                                           RestCase{"TwoCells", 1, 3, 3, false, false},
                                           RestCase{"NoStatusWord", 0, 3, 4, false, false},
                                           RestCase{"PaceSet", 1, 1, 4, false, false},
                                           RestCase{"RestedAlready", 1, 3, 4, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The leg pace and stance, first rule that applies. The unit stands on open ground (cover
// 0) unless the case gives cover 60.

struct PaceCase {
  const char* name;
  u8 taskType;
  u32 controlMode;
  u32 style;
  u32 stanceIn, paceIn;
  bool contactNow;     // fire contact in this AI step
  bool covered;        // cover 60 where it stands
  bool inBuilding;
  i32 enemyNear;       // an identified enemy in contact one cell away: -1 none, else its task type
  bool enemyContacts;  // an enemy unit in contact anywhere
  u32 stance, pace;
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class LegPace : public Movement, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(LegPace, FirstRuleThatApplies) {
  const PaceCase& c = GetParam();
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, c.taskType);
  unit->controlMode = c.controlMode;
  unit->lastContactTime = static_cast<u32>(c.contactNow ? g_aiClock : g_aiClock - 1);
  if (c.covered) world_.sim().coverAt[world_.Tile(4, 4)] = 60;
  if (c.inBuilding) world_.sim().buildingAt[world_.Tile(4, 4)] = 3;
  if (c.enemyNear >= 0) {
    AiUnit* e = world_.AddUnitAt(1, 7, 4, static_cast<u8>(c.enemyNear));
    e->senseFlags |= AIS_IN_CONTACT | AIS_IDENTIFIED;
  }
  if (c.enemyContacts) world_.AddUnitAt(1, 25, 25, 1)->senseFlags |= AIS_IN_CONTACT;
  u32 stance = c.stanceIn, pace = c.paceIn;
  SAI_ChooseLegPace(unit, c.style, &stance, &pace);
  EXPECT_EQ(stance, c.stance);
  EXPECT_EQ(pace, c.pace);
}

INSTANTIATE_TEST_SUITE_P(
    Movement, LegPace,
    ::testing::Values(
        // 1: a vehicle of class 1 or 2 left at 3 / 3 goes fast and upright.
        PaceCase{"TrackedUnset", 12, 0, 0, 3, 3, true, false, false, -1, false, 0, 0},
        PaceCase{"WheeledUnset", 8, 0, 0, 3, 3, true, false, false, -1, false, 0, 0},
        // 2: a sneak order.
        PaceCase{"SneakOrder", 1, 1, 14, 3, 0, false, true, false, -1, false, 2, 2},
        // 3: held by an order.
        PaceCase{"HeldFast", 1, 1, 0, 3, 0, true, false, false, -1, false, 0, 0},
        PaceCase{"HeldNormalNoContact", 1, 1, 0, 3, 1, false, false, false, -1, false, 0, 1},
        PaceCase{"HeldNormalUnderFire", 1, 1, 0, 3, 1, true, true, false, -1, false, 2, 2},
        PaceCase{"HeldSneak", 1, 1, 0, 1, 2, false, true, false, -1, false, 2, 2},
        PaceCase{"HeldPaceUnsetOnOpenGround", 1, 1, 0, 3, 3, false, false, false, -1, false, 2, 2},
        // 4: open ground makes a computer unit sneak; task type 2 only while the enemy has
        // a unit in contact.
        PaceCase{"OpenGround", 1, 0, 0, 3, 0, false, false, false, -1, false, 2, 2},
        PaceCase{"Covered", 1, 0, 0, 3, 0, false, true, false, -1, false, 0, 0},
        PaceCase{"TaskTwoQuiet", 2, 0, 0, 3, 0, false, false, false, -1, false, 0, 0},
        PaceCase{"TaskTwoEnemyInContact", 2, 0, 0, 3, 0, false, false, false, -1, true, 2, 2},
        // 5: an identified enemy vehicle next to it: run.
        PaceCase{"VehicleNextToIt", 1, 0, 0, 3, 0, true, true, false, 12, false, 0, 0},
        // 6: under fire outside a building: sneak.
        PaceCase{"FootEnemyNextToIt", 1, 0, 0, 3, 0, true, true, false, 1, false, 2, 2},
        PaceCase{"UnderFire", 1, 0, 0, 3, 0, true, true, false, -1, false, 2, 2},
        PaceCase{"UnderFireInABuilding", 1, 0, 0, 3, 0, true, true, true, -1, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The walk to a carrier. The foot team (5 soldiers) of player 0 walks to the centre of
// cell (3, 1); the carrier, a vehicle team of kind 30 with 3 crew, stands next to it.

class MountTarget : public Movement {
 protected:
  MountTarget() {
    savedVehicles_ = g_vehicles[0];
    savedCount_ = g_vehicleCount[0];
    vehicles_.assign(2, Vehicle{});
    g_vehicles[0] = vehicles_.data();
    g_vehicleCount[0] = 2;
    walker_ = world_.AddUnitAt(0, 4, 4, 1);
    carrierTeam_ = world_.AddTeam(0, 11, 4, 10, 30);  // next to (10, 4), the cell's centre
    carrierTeam_->vehicle = 1;
    carrierTeam_->memberCount = 3;
    vehicles_[1].crewCapacity = 3 + 8;
    carrier_ = world_.AddUnit(carrierTeam_);
    move_ = SAI_NewGoal(walker_, GOAL_MOVE_TO_MOUNT);
    to_ = Place(3, 1);
    Ai_LocationAssign(move_->destination, &to_);
    SAI_AssignUnitGoal(walker_, move_);
  }
  ~MountTarget() override {
    g_vehicles[0] = savedVehicles_;
    g_vehicleCount[0] = savedCount_;
  }
  bool Check() { return SAI_CheckMountTarget(walker_, &to_, nullptr); }

  std::vector<Vehicle> vehicles_;
  Vehicle* savedVehicles_ = nullptr;
  u8 savedCount_ = 0;
  AiUnit* walker_ = nullptr;
  AiUnit* carrier_ = nullptr;
  Team* carrierTeam_ = nullptr;
  AiGoal* move_ = nullptr;
  AiLocation to_{};
};

struct MountCase {
  const char* name;
  i32 carrierTileX;  // the carrier's tile on row 4
  u32 kind;
  u8 damage;
  i16 aboard;      // soldiers already carried
  i32 linksTaken;  // passenger links set
  i32 reason;      // -1: the team sets off to the carrier
};
void PrintTo(const MountCase& c, std::ostream* os) { *os << c.name; }

class MountReasons : public MountTarget, public ::testing::WithParamInterface<MountCase> {};

TEST_P(MountReasons, TheCarrierNextToTheDestination) {
  const MountCase& c = GetParam();
  Ai_LocationSetTileIndex(carrier_->location, world_.Tile(c.carrierTileX, 4), 5, nullptr);
  carrierTeam_->teamKind = c.kind;
  vehicles_[1].damageFlags = c.damage;
  carrierTeam_->passengerCount = c.aboard;
  Team others[4]{};
  for (i32 i = 0; i < c.linksTaken; ++i) carrierTeam_->passengers[i] = &others[i];
  const bool ok = Check();
  EXPECT_EQ(ok, c.reason < 0);
  const std::string ended = "ai goal u0 g3 ended ";
  for (i32 r : {11, 13, 15, 16})
    EXPECT_EQ(Count(Trace(), ended + std::to_string(r)), r == c.reason ? 1 : 0) << r;
  if (ok) {
    Team* own = walker_->team;
    EXPECT_EQ(own->mountState, 2u);
    EXPECT_EQ(own->carrier, carrierTeam_);
    EXPECT_EQ(carrierTeam_->passengers[c.linksTaken], own);
    EXPECT_EQ(carrierTeam_->passengerCount, c.aboard + 5);
  } else {
    EXPECT_EQ(walker_->team->mountState, 1u);
    EXPECT_EQ(carrierTeam_->passengerCount, c.aboard);
  }
}

// Room: 3 crew + aboard + 5 at most 11. Tile 11 is one tile from the centre (10, 4), tile
// 12 two.
INSTANTIATE_TEST_SUITE_P(
    Movement, MountReasons,
    ::testing::Values(MountCase{"SetsOff", 11, 30, 0, 0, 0, -1},
                      MountCase{"JustRoom", 11, 30, 1, 3, 0, -1},
                      MountCase{"LastLink", 11, 30, 0, 0, 3, -1},
                      MountCase{"CommandCarrier", 11, 1, 0, 0, 0, -1},
                      MountCase{"TooFar", 12, 30, 0, 0, 0, 16},
                      MountCase{"NoCarrier", 11, 20, 0, 0, 0, 11},
                      MountCase{"Damaged", 11, 30, 2, 0, 0, 13},
                      MountCase{"NoRoom", 11, 30, 0, 4, 0, 15},
                      MountCase{"NoFreeLink", 11, 30, 0, 0, 4, 15}),
    [](const auto& info) { return std::string(info.param.name); });

// The carrier gives up the waypoints past its current one, and heads where its goal aims.
TEST_F(MountTarget, TheCarrierStopsAtItsCurrentWaypointAndTakesItsGoalsAim) {
  carrierTeam_->routeCount = 4;
  carrierTeam_->routeIndex = 1;
  for (Waypoint& w : carrierTeam_->route) w = Waypoint{77, 3, 1};
  AiGoal* goal = SAI_NewGoal(carrier_, GOAL_MOVE);
  const AiLocation aim = Place(5, 5, 2, 9);
  Ai_LocationAssign(goal->targetLocation, &aim);
  SAI_AssignUnitGoal(carrier_, goal);
  ASSERT_TRUE(Check());
  EXPECT_EQ(carrierTeam_->routeCount, 2);
  EXPECT_EQ(carrierTeam_->route[2].tile, 0xFFFFFFFFu);
  EXPECT_EQ(carrierTeam_->route[1].tile, 77u);
  EXPECT_TRUE(Ai_SamePlace(goal->destination, &aim));
  EXPECT_EQ(carrierTeam_->goalTile, static_cast<u32>(aim.tileIndex));
  EXPECT_EQ(carrierTeam_->goalSubElement, 9);
  EXPECT_EQ(vehicles_[1].destTile, static_cast<u32>(aim.tileIndex));
  EXPECT_EQ(vehicles_[1].destSubElement, 9);
}

TEST_F(MountTarget, WithoutAGoalTheVehicleTakesItsTeamsDestination) {
  carrierTeam_->routeCount = 2;
  carrierTeam_->routeIndex = 1;  // at its last waypoint: nothing to cut
  carrierTeam_->route[2] = Waypoint{55, 1, 0};
  carrierTeam_->goalTile = 123;
  carrierTeam_->goalSubElement = 6;
  ASSERT_TRUE(Check());
  EXPECT_EQ(carrierTeam_->routeCount, 2);
  EXPECT_EQ(carrierTeam_->route[2].tile, 55u);
  EXPECT_EQ(vehicles_[1].destTile, 123u);
  EXPECT_EQ(vehicles_[1].destSubElement, 6);
}

// Step 0 of a move to mount without a carrier frees the ended goal.
TEST_F(MountTarget, AFailedCheckFreesTheMove) {
  carrierTeam_->teamKind = 20;
  EXPECT_EQ(SAI_UpdateMovement(walker_), nullptr);
  EXPECT_EQ(walker_->goal, nullptr);
  EXPECT_EQ(Count(Trace(), "ai goal u0 g3 ended 11"), 1);
}

// ---------------------------------------------------------------------------
// A vehicle that moves off lets go of the passengers still walking to it (mount state 2);
// those aboard (3) stay.

struct ReleaseCase {
  const char* name;
  u32 mountState;
  i16 aboard;
  i16 aboardAfter;
  bool letGo;
};
void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class Release : public MountTarget, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(Release, WalkingPassengersAreLetGo) {
  const ReleaseCase& c = GetParam();
  Team* own = walker_->team;
  own->mountState = c.mountState;
  own->carrier = carrierTeam_;
  carrierTeam_->passengers[0] = own;
  carrierTeam_->passengerCount = c.aboard;
  SAI_AssignUnitGoal(carrier_, SAI_GoalFromPlayerOrder(carrier_, 8, 8, 2, GOAL_MOVE, -1, 3, 0, 5));
  Ai_SetUnitVehicleValue(carrier_, 5);
  SAI_UpdateMovement(carrier_);
  EXPECT_EQ(carrierTeam_->passengerCount, c.aboardAfter);
  EXPECT_EQ(carrierTeam_->passengers[0] == nullptr, c.letGo);
  EXPECT_EQ(own->carrier == nullptr, c.letGo);
  EXPECT_EQ(own->mountState, c.letGo ? 1u : c.mountState);
  EXPECT_EQ(walker_->goal == nullptr, c.letGo);
  EXPECT_EQ(Count(Trace(), "ai goal u0 g3 ended 11"), c.letGo ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Movement, Release,
                         ::testing::Values(ReleaseCase{"OnTheWay", 2, 7, 2, true},
                                           ReleaseCase{"CountToZero", 2, 5, 0, true},
                                           ReleaseCase{"Aboard", 3, 7, 7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The links are read up to the first empty one.
TEST_F(MountTarget, PassengersPastAnEmptyLinkStay) {
  Team* own = walker_->team;
  own->mountState = 2;
  own->carrier = carrierTeam_;
  carrierTeam_->passengers[1] = own;
  carrierTeam_->passengerCount = 5;
  SAI_AssignUnitGoal(carrier_, SAI_GoalFromPlayerOrder(carrier_, 8, 8, 2, GOAL_MOVE, -1, 3, 0, 5));
  Ai_SetUnitVehicleValue(carrier_, 5);
  SAI_UpdateMovement(carrier_);
  EXPECT_EQ(carrierTeam_->passengers[1], own);
  EXPECT_EQ(own->mountState, 2u);
}

// A count that would fall below 0 is set to 0 and writes one line into the log. The log
// folder and its header text need the full start-up, so the check runs in a child
// process with a library of its own and prints the log for the parent to read.
std::string LibraryWithLogHeader() {
  std::ifstream in(std::filesystem::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) / "resources" /
                   "strings" / "ai.json");
  std::stringstream all;
  all << in.rdbuf();
  const std::string texts = all.str();
  const size_t open = texts.find('{'), close = texts.rfind('}');
  std::string library = R"({"version": "2.03.4.5", "strings": {)"
                        R"("30025": "Caption One", "30026": "Caption Two", "30027": "Text missing",)"
                        R"("30625": "File: %s%s Line: %d")";
  if (open != std::string::npos && close != std::string::npos && close > open)
    library += "," + texts.substr(open + 1, close - open - 1);
  return library + R"(}, "dialogs": {}, "accelerators": {}})";
}

void ReleaseBelowZeroAndPrintTheLog() {
  report_test::GameRun run;
  if (!run.Start({}, LibraryWithLogHeader().c_str()) || !run.OpenDataFolders()) std::_Exit(2);
  {
    AiWorld world(30, 30);
    std::vector<Vehicle> vehicles(1);
    g_vehicles[0] = vehicles.data();
    g_vehicleCount[0] = 1;
    AiUnit* walker = world.AddUnitAt(0, 4, 4, 1);
    walker->team->memberCount = 5;
    walker->team->mountState = 2;
    Team* carrier = world.AddTeam(0, 11, 4, 10, 30);
    carrier->vehicle = 0;
    carrier->passengers[0] = walker->team;
    carrier->passengerCount = 2;
    walker->team->carrier = carrier;
    AiUnit* vehicle = world.AddUnit(carrier);
    Ai_SetUnitVehicleValue(vehicle, 5);
    SAI_AssignUnitGoal(vehicle, SAI_NewGoal(vehicle, GOAL_MOVE));
    SAI_UpdateMovement(vehicle);
    if (carrier->passengerCount != 0) std::_Exit(3);
  }
  const std::filesystem::path log = run.game() / "Temp" / "GenericMessage.txt";
  std::fprintf(stderr, "LOG[%s]", tqvm_test::ReadFile(log).c_str());
  std::fflush(stderr);
  std::_Exit(0);
}

TEST(MountLog, ACountBelowZeroWritesOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReleaseBelowZeroAndPrintTheLog(), ::testing::ExitedWithCode(0),
              "LOG\\[File: SAI_StrategicMovementGoal Line: 482 VER: [0-9.]+: "
              "Mounting Soldiers 0: Team Soldiers 5: \n\\]");
}

// ---------------------------------------------------------------------------
// The smoke layer: a unit of the same side and player with smoke in reach (reachB's top
// bit, reachC's low seven bits at least 20), not moving and not laying smoke. The draw is
// made only when there is one.

class Smoke : public Movement {
 protected:
  AiUnit* Layer(u8 player, i32 tileX) {
    AiUnit* u = world_.AddUnitAt(player, tileX, 20, 7);
    u->reachB = 0x80000000u;
    u->reachC = 20;
    return u;
  }
};

TEST_F(Smoke, NoLayerNoDraw) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  AiUnit* weak = Layer(0, 10);
  weak->reachC = 0x80 | 19;  // only the low seven bits count
  AiUnit* noSmoke = Layer(0, 12);
  noSmoke->reachB = 0x7FFFFFFFu;
  Layer(1, 14);  // the other side
  AiUnit* moving = Layer(0, 16);
  moving->taskGoal = SAI_NewGoal(moving, GOAL_MOVE_LEG);
  AiUnit* smoking = Layer(0, 18);
  smoking->taskGoal = SAI_GoalSmokeAtLocation(smoking, unit->location);
  unit->reachB = 0x80000000u;  // never itself
  unit->reachC = 20;
  Rand_SetSeed(1234);
  EXPECT_EQ(SAI_PickSmokeLayer(unit), nullptr);
  EXPECT_EQ(Rand_GetSeed(), 1234);
}

TEST_F(Smoke, TheDrawPicksAmongTheLayersInListOrder) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  AiUnit* older = Layer(0, 10);
  AiUnit* firing = Layer(0, 12);  // fire that is not smoke does not stop it
  firing->taskGoal = SAI_GoalFireAtLocation(firing, unit->location, 0);
  Layer(0, 14)->reachC = 5;
  Rand_SetSeed(99);
  const i32 draw = Rand_Next();
  Rand_SetSeed(99);
  // Newest first: the firing unit is number 0.
  EXPECT_EQ(SAI_PickSmokeLayer(unit), draw % 2 == 0 ? firing : older);
  EXPECT_EQ(older->flags & AIU_UNPLACED, AIU_UNPLACED);
  EXPECT_EQ(unit->flags & AIU_UNPLACED, 0u);
}

// Smoke over the first leg of a computer unit an enemy covers. The unit stands at (1, 1),
// its destination is 3 cells east; an enemy in contact 3 cells south fires near it.
class SmokeCover : public Smoke {
 protected:
  SmokeCover() {
    unit_ = world_.AddUnitAt(0, 4, 4, 1);
    enemyTeam_ = world_.AddTeam(1, 4, 13, 1);
    enemy_ = world_.AddUnit(enemyTeam_);
    enemy_->senseFlags |= AIS_IN_CONTACT;
    Ai_SetVisibilityBit(enemy_->location, unit_->location, 1, 1, 0);
    world_.sim().firepower[{enemyTeam_, unit_->team}] = 14;
    enemy_->taskGoal = SAI_GoalFireAtLocation(enemy_, unit_->location, 0);
    destination_ = Place(4, 1);
  }
  AiGoal* Cover() { return SAI_CoverMoveWithSmoke(unit_, unit_->location, &destination_); }

  AiUnit* unit_ = nullptr;
  Team* enemyTeam_ = nullptr;
  AiUnit* enemy_ = nullptr;
  AiLocation destination_{};
};

TEST_F(SmokeCover, NoneForAPlayersUnitGoodCoverOrNobodySeeing) {
  unit_->playerWord = 1;
  EXPECT_EQ(Cover(), nullptr);
  unit_->playerWord = 0;
  world_.sim().coverAt[unit_->location->tileIndex] = 53;
  EXPECT_EQ(Cover(), nullptr);
  world_.sim().coverAt[unit_->location->tileIndex] = 0;
  world_.sim().firepower[{enemyTeam_, unit_->team}] = 13;
  EXPECT_EQ(Cover(), nullptr);
}

// A unit that can fire, 2 or 3 cells from its destination, lays smoke itself two tiles
// towards the enemy, unless smoke was laid in that cell.
TEST_F(SmokeCover, OwnSmokeTwoTilesTowardsTheEnemy) {
  unit_->senseFlags |= AIS_CAN_FIRE;
  world_.sim().coverAt[unit_->location->tileIndex] = 52;  // not above 52: smoke is wanted
  AiGoal* smoke = Cover();
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->type, GOAL_FIRE_AT_LOCATION);
  EXPECT_EQ(smoke->smoke, 1);
  EXPECT_EQ(smoke->duration, 3);
  EXPECT_EQ(smoke->destination->tileX, 4);
  EXPECT_EQ(smoke->destination->tileY, 6);
  EXPECT_EQ(smoke->facing, 4);
  SAI_FreeGoal(smoke);
  // Smoke laid there before (5 in the cell's field) leaves it to the layer: none, so the
  // unit engages the firing enemy.
  Ai_CellAt(1, 2)->cellFlags = 5 << 1;
  AiGoal* engage = Cover();
  ASSERT_NE(engage, nullptr);
  EXPECT_EQ(engage->smoke, 0);
  EXPECT_EQ(engage->targetUnit, enemy_);
  SAI_FreeGoal(engage);
}

TEST_F(SmokeCover, ALayerSmokesTheCellBeforeTheEnemyAndTheUnitDefends) {
  unit_->senseFlags &= ~AIS_CAN_FIRE;
  enemy_->senseFlags |= AIS_TASK_BIT;
  AiUnit* layer = Layer(0, 20);
  layer->taskGoal = SAI_GoalWait(layer, 5);
  AiGoal* defend = Cover();
  ASSERT_NE(defend, nullptr);
  EXPECT_EQ(defend->type, GOAL_DEFEND);
  ASSERT_NE(layer->taskGoal, nullptr);
  EXPECT_EQ(layer->taskGoal->type, GOAL_FIRE_AT_LOCATION);
  EXPECT_EQ(layer->taskGoal->smoke, 1);
  EXPECT_EQ(layer->taskGoal->partnerUnit, unit_);
  EXPECT_EQ(layer->taskGoal->destination->cellX, 1);
  EXPECT_EQ(layer->taskGoal->destination->cellY, 3);  // next to the enemy's (1, 4)
  EXPECT_EQ(layer->taskGoal->destination->subTile, -1);
  EXPECT_EQ(TaskEnds("g5 21"), 1);
  SAI_FreeGoal(defend);
}

// ---------------------------------------------------------------------------
// Fire across the path: a friend firing along the leg's bearing, no nearer than the leg's
// place, holds fire.

struct CeaseCase {
  const char* name;
  i32 legX, legY;
  u8 player;
  bool ceases;
};
void PrintTo(const CeaseCase& c, std::ostream* os) { *os << c.name; }

class CeaseFire : public Movement, public ::testing::WithParamInterface<CeaseCase> {};

TEST_P(CeaseFire, AlongTheLegsBearing) {
  const CeaseCase& c = GetParam();
  AiUnit* friendly = world_.AddUnitAt(0, 4, 4, 1);  // cell (1, 1), firing 4 cells east
  const AiLocation target = Place(5, 1);
  friendly->taskGoal = SAI_GoalFireAtLocation(friendly, &target, 0);
  const AiLocation leg = Place(c.legX, c.legY);
  SAI_CeaseFireAcrossPath(&leg, c.player, 0);
  EXPECT_EQ(friendly->taskGoal == nullptr, c.ceases);
  EXPECT_EQ(TaskEnds("g7 2"), c.ceases ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Movement, CeaseFire,
                         ::testing::Values(CeaseCase{"InFront", 3, 1, 0, true},
                                           CeaseCase{"AtTheTarget", 5, 1, 0, true},
                                           CeaseCase{"Beyond", 6, 1, 0, false},
                                           CeaseCase{"OtherBearing", 3, 3, 0, false},
                                           CeaseCase{"OtherPlayer", 3, 1, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Re-planning after a failed leg: new legs to the next stop, which the chain keeps.

class Replan : public Movement {
 protected:
  // The search takes a set answer over; one it never took goes with the reset.
  ~Replan() override { SAI_SetRouteAnswer(nullptr); }
  // The route found: the unit's place and then the stop's (the search answers a copy).
  void Answer(const AiLocation& stop) {
    answer_ = Ai_NewLocationCopy(unit_->location);
    answer_->next = Ai_NewLocationCopy(&stop);
    SAI_SetRouteAnswer(answer_);
  }
  AiLocation* answer_ = nullptr;
  AiGoal* Leg(i32 x, i32 y, u8 level) {
    const AiLocation l = Place(x, y);
    AiGoal* leg = SAI_StartMovementLeg(unit_, &l, 0, 0, 0, level);
    return leg;
  }
  AiUnit* unit_ = nullptr;
};

TEST_F(Replan, ToALaterStop) {
  unit_ = OrderedUnit(5, 1, 0);
  AiGoal* failed = Leg(2, 1, 0);
  AiGoal* through = Leg(3, 1, 0);
  AiGoal* stop = Leg(4, 1, 1);
  AiGoal* after = Leg(5, 1, 0);
  failed->next = through;
  through->next = stop;
  stop->next = after;
  unit_->taskGoal = failed;
  Answer(*stop->destination);
  AiGoal* first = SAI_ReplanToNextStop(unit_);
  ASSERT_NE(first, nullptr);
  const std::vector<AiGoal*> legs = Legs(first);
  ASSERT_EQ(legs.size(), 4u);  // the unit's place, the stop's, then the old stop and after
  EXPECT_EQ(legs[2], stop);
  EXPECT_EQ(legs[3], after);
  EXPECT_EQ(legs[0]->duration, 8);
  EXPECT_EQ(legs[1]->duration, 8 + 24);
  EXPECT_EQ(legs[1]->facing, 2);
  EXPECT_EQ(legs[1]->facingByte, -1);
  EXPECT_EQ(legs[0]->facingByte, 2);
  EXPECT_EQ(through->next, nullptr);  // the caller frees the replaced legs
  EXPECT_EQ(unit_->taskGoal, failed);
  EXPECT_EQ(unit_->legCount, 6);
  SAI_FreeGoal(failed);
  EXPECT_EQ(unit_->legCount, 4);
  unit_->taskGoal = first;
}

TEST_F(Replan, ToTheFailedLegItself) {
  unit_ = OrderedUnit(3, 1, 0);
  AiGoal* failed = Leg(3, 1, 0);  // the last leg
  unit_->taskGoal = failed;
  Answer(*failed->destination);
  AiGoal* first = SAI_ReplanToNextStop(unit_);
  ASSERT_NE(first, nullptr);
  const std::vector<AiGoal*> legs = Legs(first);
  ASSERT_EQ(legs.size(), 3u);
  EXPECT_EQ(legs[2], failed);
  EXPECT_EQ(unit_->taskGoal, nullptr);
  unit_->taskGoal = first;
}

TEST_F(Replan, NothingWithoutATaskGoalOrForAUnitThatCannotMove) {
  unit_ = OrderedUnit(3, 1, 0);
  Answer(Place(3, 1));
  EXPECT_EQ(SAI_ReplanToNextStop(unit_), nullptr);  // no task goal
  unit_->taskGoal = Leg(3, 1, 0);
  Ai_SetUnitVehicleValue(unit_, 0);
  EXPECT_EQ(SAI_ReplanToNextStop(unit_), nullptr);
  EXPECT_EQ(unit_->legCount, 1);
  EXPECT_EQ(g_aiHooks.find("hook SAI_FindRoute"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The approach to a contact mark: fire at the tile of its cell that faces the unit.

TEST_F(Movement, TowardsAMarkFireAtItsCellsNearSide) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  AiLocation at = Place(4, 1);
  AiUnit* mark = Ai_NewUnit("Mark", 1, 1, &at, nullptr, 0, 1, 0);
  AiGoal* task = SAI_MoveTowards(unit, mark);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_FIRE_AT_LOCATION);
  EXPECT_EQ(task->destination->cellX, 4);
  EXPECT_EQ(task->destination->subTile, 6);  // west, towards the unit
  EXPECT_EQ(task->destination->tilePos, 5);
  EXPECT_EQ(task->flags & AIG_AT_PRESUMED_MARK, 0u);
  SAI_FreeGoal(task);
  mark->senseFlags |= AIS_PRESUMED_MARK;
  task = SAI_MoveTowards(unit, mark);
  ASSERT_NE(task, nullptr);
  EXPECT_NE(task->flags & AIG_AT_PRESUMED_MARK, 0u);
  SAI_FreeGoal(task);
}

}  // namespace

namespace {

// The first leg alone asks for smoke and calls off the friends' fire across it.
TEST_F(SmokeCover, ThePlanHandsOutTheSmokeInsteadOfLegs) {
  unit_->senseFlags |= AIS_CAN_FIRE;
  AiGoal* move = SAI_NewGoal(unit_, GOAL_MOVE);
  Ai_LocationAssign(move->destination, &destination_);
  SAI_AssignUnitGoal(unit_, move);
  GiveRoute(unit_, {{1, 1, 1}, {2, 1}, {4, 1}});
  const AiLocation firstLeg = Place(2, 1);
  Ai_SetVisibilityBit(enemy_->location, &firstLeg, 1, 1, 0);
  AiGoal* task = SAI_PlanMove(unit_);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_FIRE_AT_LOCATION);
  EXPECT_EQ(task->smoke, 1);
  EXPECT_EQ(task->next, nullptr);
  EXPECT_EQ(unit_->legCount, 0);
  SAI_FreeGoal(task);
}

TEST_F(Movement, TheFirstLegCallsOffFireAcrossIt) {
  AiUnit* unit = OrderedUnit(5, 1, 0);
  AiUnit* friendly = world_.AddUnitAt(0, 3, 4, 1);  // cell (1, 1) too
  const AiLocation target = Place(4, 1);
  friendly->taskGoal = SAI_GoalFireAtLocation(friendly, &target, 0);
  AiUnit* pastTheFirst = world_.AddUnitAt(0, 10, 4, 1);  // cell (3, 1), on the second leg
  const AiLocation farther = Place(6, 1);
  pastTheFirst->taskGoal = SAI_GoalFireAtLocation(pastTheFirst, &farther, 0);
  GiveRoute(unit, {{1, 1, 1}, {2, 1}, {5, 1}});
  AiGoal* first = SAI_PlanMove(unit);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(friendly->taskGoal, nullptr);
  EXPECT_NE(pastTheFirst->taskGoal, nullptr);
  unit->taskGoal = first;
}

// The route may use every cell of the grid.
TEST_F(Movement, EveryCellIsAllowed) {
  AiUnit* unit = ComputerUnit(9, 9);
  u8* cells = SAI_AllowedRouteCells(unit);
  ASSERT_NE(cells, nullptr);
  for (i32 y = 0; y < g_aiGridHeight; ++y)
    for (i32 x = 0; x < g_aiGridWidth; ++x) EXPECT_TRUE(Ai_CellBitSetHas(cells, x, y)) << x << y;
  Ai_FreeCellBitSet(cells);
}

}  // namespace

namespace {

// A leg that ended for want of a route is planned again through the search, up to its
// stop, which stays the chain's final leg.
TEST_F(Replan, ALegWithoutARouteIsPlannedAgainOnOpenGround) {
  unit_ = OrderedUnit(5, 1, 0);
  AiGoal* move = unit_->goal;
  AiGoal* leg = Leg(5, 1, 0);
  leg->flags &= ~AIG_ORDER_PENDING;
  unit_->taskGoal = leg;
  AiGoal* next = SAI_OnGoalOutcome(leg, 10);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(unit_->taskGoal, next);
  EXPECT_EQ(unit_->goal, move);
  const std::vector<AiGoal*> legs = Legs(next);
  ASSERT_GE(legs.size(), 2u);
  EXPECT_EQ(legs.back(), leg);
  EXPECT_NE(next->flags & AIG_ORDER_PENDING, 0u);
  EXPECT_TRUE(Ai_SameCell(legs.front()->destination, unit_->location));
  EXPECT_TRUE(Ai_SameCell(legs[legs.size() - 2]->destination, leg->destination));
  EXPECT_EQ(unit_->legCount, legs.size());
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The move's steps through the route search, on open ground.

TEST_F(Movement, StepZeroRequestsStepOneSearchesStepTwoHandsOutTheLegs) {
  AiUnit* unit = OrderedUnit(6, 4, 0);
  AiGoal* move = unit->goal;
  EXPECT_EQ(SAI_UpdateMovement(unit), nullptr);
  EXPECT_EQ(move->moveStep, 1);
  ASSERT_NE(unit->routeRequest, nullptr);
  EXPECT_EQ(unit->routeRequest->caution, static_cast<i16>(move->routeSpeed));
  EXPECT_EQ(SAI_UpdateMovement(unit), nullptr);
  EXPECT_EQ(move->moveStep, 2);
  AiGoal* first = SAI_UpdateMovement(unit);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(move->moveStep, 0);
  const std::vector<AiGoal*> legs = Legs(first);
  ASSERT_FALSE(legs.empty());
  EXPECT_TRUE(Ai_SamePlace(legs.back()->destination, move->destination));
  EXPECT_NE(legs.back()->flags & AIG_PLAYER_ORDER, 0u);
  for (size_t i = 1; i < legs.size(); ++i) EXPECT_GT(legs[i]->duration, legs[i - 1]->duration);
  EXPECT_EQ(unit->legCount, legs.size());
  unit->taskGoal = first;
}

// A player's route: one leg of the search per step, the request owning the waypoints.
TEST_F(Movement, WaypointsTakeAStepEach) {
  AiUnit* unit = OrderedUnit(7, 7, 0);
  AiGoal* move = unit->goal;
  const AiLocation via = Place(7, 1), end = Place(7, 7);
  move->waypoints = Ai_NewLocationCopy(&via);
  move->waypoints->next = Ai_NewLocationCopy(&end);
  SAI_UpdateMovement(unit);
  EXPECT_EQ(move->waypoints, nullptr);
  SAI_UpdateMovement(unit);
  EXPECT_EQ(move->moveStep, 1);  // a waypoint is still to be reached
  SAI_UpdateMovement(unit);
  EXPECT_EQ(move->moveStep, 2);
  AiGoal* first = SAI_UpdateMovement(unit);
  ASSERT_NE(first, nullptr);
  bool passesVia = false;
  for (AiGoal* leg : Legs(first)) passesVia = passesVia || Ai_SameCell(leg->destination, &via);
  EXPECT_TRUE(passesVia);
  unit->taskGoal = first;
}

// A destination nobody can reach: the search fails, the move ends with 10.
TEST_F(Movement, AFailedSearchEndsTheMoveWithTen) {
  world_.sim().stepCost = [](u8, i32 from, i32 to, u8, u8) {
    for (const i32 t : {from, to})
      if (t % 30 >= 15) return 0;  // the east half is no ground at all
    return 10;
  };
  Ai_ComputeCellData();
  AiUnit* unit = OrderedUnit(8, 1, 0);
  SAI_UpdateMovement(unit);
  AiGoal* wait = SAI_UpdateMovement(unit);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->type, GOAL_WAIT);
  EXPECT_EQ(wait->duration, 1);
  EXPECT_EQ(unit->goal, nullptr);
  EXPECT_EQ(unit->routeRequest, nullptr);
  EXPECT_EQ(Count(Trace(), "ai goal u0 g2 ended 10"), 1);
  SAI_FreeGoal(wait);
}

}  // namespace

namespace {

// A unit next to its destination without a route has arrived: the move ends once, with 0,
// not a second time as a failed plan.
TEST_F(Movement, ArrivingWithoutARouteIsNoFailure) {
  AiUnit* unit = OrderedUnit(2, 1, 0);
  unit->goal->moveStep = 2;
  GiveNoRoute(unit, 1, 1);
  AiGoal* wait = SAI_UpdateMovement(unit);
  EXPECT_EQ(unit->goal, nullptr);
  EXPECT_EQ(Count(Trace(), "ai goal u0 g2 ended 0"), 1);
  EXPECT_EQ(Count(Trace(), "ai goal u0 g2 ended 10"), 0);
  SAI_FreeGoal(wait);
}

}  // namespace
