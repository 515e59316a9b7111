// Candidate rating: the target-gain and walk-time tables at their band edges, the walk's
// sums, the contact rule for the walk time, unreachable cells, the resumable passes and
// their stops, the decision to stay and the pick of the next position.
#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Entry {
  i32 x, y;  // the candidate's cell; -1, -1 a place off the grid
  i16 score;
  i16 baseScore = 0;
  i16 targetGain = 0;
  i16 routeCost = 0;
};

AiCandidate* MakeList(const std::vector<Entry>& entries) {
  AiCandidate* list = nullptr;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    list = Ai_NewCandidate(list, nullptr);
    if (it->x >= 0) Ai_LocationSetCell(&list->location, it->x, it->y, -1, 5, nullptr);
    list->score = it->score;
    list->baseScore = it->baseScore;
    list->targetGain = it->targetGain;
    list->routeCost = it->routeCost;
  }
  return list;
}

std::vector<i32> Scores(const AiCandidate* list) {
  std::vector<i32> scores;
  for (; list; list = list->next) scores.push_back(list->score);
  return scores;
}

AiCandidate* Nth(AiCandidate* list, i32 n) {
  for (; list && n > 0; --n) list = list->next;
  return list;
}

i32 NodesInUse() {
  i32 n = 0;
  for (i32 i = 0; i < g_routeNodes.count; ++i) n += g_routeNodes.nodes[i].inUse;
  return n;
}

// A 30 x 21-tile world (10 x 7 cells); the rated unit, a rifle team in cell (0, 0), holds a
// manoeuvre goal of a steady temper.
class RatingTest : public ::testing::Test {
 protected:
  RatingTest() : world_(30, 21) {
    unit_ = world_.AddUnitAt(0, 1, 1, 1);
    unit_->vehicleValue = 1;
    goal_ = SAI_NewGoal(unit_, GOAL_MANOEUVRE);
    unit_->goal = goal_;
    goal_->attitude = 2;
  }
  ~RatingTest() override { SAI_ResetCommander(); }

  void SetCandidates(const std::vector<Entry>& entries) {
    Ai_FreeCandidateList(&goal_->candidates);
    goal_->candidates = MakeList(entries);
    goal_->ratingCursor = nullptr;
  }
  void SetDestinationCell(i32 x, i32 y) {
    Ai_LocationSetCell(goal_->destination, x, y, -1, 5, nullptr);
  }
  // The walk into cell (x, y) from its west neighbour costs cost; every other way in costs
  // 999, so a walk that reads the wrong way shows.
  static void SetWayInFromWest(i32 x, i32 y, u32 cost, u32 exposure) {
    AiCell* cell = Ai_CellAt(x, y);
    for (auto& d : cell->moveCost) d[0] = 999;
    cell->moveCost[6][0] = cost;
    cell->avgExposure[0] = exposure;
  }

  AiWorld world_;
  AiUnit* unit_ = nullptr;
  AiGoal* goal_ = nullptr;
};

// ---------------------------------------------------------------------------
// The target-gain table: a and b each in five bands (< -4, -4..-1, 0, 1..4, 5 and more).

struct GainCase {
  const char* name;
  i32 attitude, a, b;
  i16 bonus;
};
void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }

class TargetGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(TargetGain, ReadsTheRowOfBothBands) {
  const GainCase& c = GetParam();
  EXPECT_EQ(SAI_TargetGainBonus(c.attitude, c.a, c.b), c.bonus);
}

INSTANTIATE_TEST_SUITE_P(
    Rating, TargetGain,
    ::testing::Values(GainCase{"FarBelowBoth", 0, -5, -5, 3},
                      GainCase{"FarBelowThenFarAbove", 3, -5, 5, 20},
                      GainCase{"MinusFourAndMinusOne", 1, -4, -1, 5},
                      GainCase{"MinusOneAndZero", 2, -1, 0, 12},
                      GainCase{"ZeroThenOne", 0, 0, 1, 14},
                      GainCase{"ZeroBoth", 3, 0, 0, 5},
                      GainCase{"ZeroThenMinusFour", 2, 0, -4, 3},
                      GainCase{"OneAndFour", 1, 1, 4, 4},
                      GainCase{"FourThenFarBelow", 3, 4, -5, -6},
                      GainCase{"FiveThenZero", 3, 5, 0, -5},
                      GainCase{"FiveBoth", 2, 5, 5, 1},
                      GainCase{"FarAboveThenFarBelow", 1, 99, -99, -4},
                      GainCase{"TemperFourGivesNothing", 4, -5, 5, 0},
                      GainCase{"TemperMinusOneGivesNothing", -1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The walk-time table, read through the route pass: the unit is in contact (its walk time
// stays), a walk without exposure (safety 128 adds 128 / 13 = 9 for tempers 0 and 1,
// 128 / 7 = 18 for 2 and 3), one cell east costing t at vehicle value 1, or its own cell
// for t = 0.

struct WalkTimeCase {
  const char* name;
  u8 attitude;
  i32 t;
  i16 score;  // from 0
};
void PrintTo(const WalkTimeCase& c, std::ostream* os) { *os << c.name; }

class WalkTime : public RatingTest, public ::testing::WithParamInterface<WalkTimeCase> {};

TEST_P(WalkTime, AddsTheBandOfTheTemper) {
  const WalkTimeCase& c = GetParam();
  goal_->attitude = c.attitude;
  unit_->senseFlags |= AIS_IN_CONTACT;
  const i32 x = c.t == 0 ? 0 : 1;
  if (c.t > 0) SetWayInFromWest(1, 0, static_cast<u32>(c.t), 0);
  SetCandidates({{x, 0, 0}});
  SetDestinationCell(x, 0);
  EXPECT_TRUE(SAI_RateCandidateRoutes(unit_));
  ASSERT_NE(goal_->candidates, nullptr);
  EXPECT_EQ(goal_->candidates->score, c.score);
  EXPECT_EQ(goal_->candidates->finalScore, c.score);
  EXPECT_EQ(goal_->candidates->routeCost, c.t);
}

INSTANTIATE_TEST_SUITE_P(
    Rating, WalkTime,
    ::testing::Values(
        WalkTimeCase{"Bold1", 0, 1, 9 + 5}, WalkTimeCase{"Bold2", 0, 2, 9 + 3},
        WalkTimeCase{"Bold3", 0, 3, 9 + 3}, WalkTimeCase{"Bold4", 0, 4, 9 + 0},
        WalkTimeCase{"Bold5", 0, 5, 9 + 0}, WalkTimeCase{"Bold6", 0, 6, 9 - 4},
        WalkTimeCase{"Bold8", 0, 8, 9 - 4}, WalkTimeCase{"Bold9", 0, 9, 9 - 6},
        WalkTimeCase{"Bold12", 0, 12, 9 - 6}, WalkTimeCase{"Bold13", 0, 13, 9 - 10},
        WalkTimeCase{"Bold16", 0, 16, 9 - 10}, WalkTimeCase{"Bold17", 0, 17, 9 - 20},
        WalkTimeCase{"Keen0", 1, 0, 9 + 5}, WalkTimeCase{"Keen1", 1, 1, 9 + 4},
        WalkTimeCase{"Keen2", 1, 2, 9 + 3}, WalkTimeCase{"Keen3", 1, 3, 9 + 2},
        WalkTimeCase{"Keen4", 1, 4, 9 + 0}, WalkTimeCase{"Keen5", 1, 5, 9 - 1},
        WalkTimeCase{"Keen6", 1, 6, 9 - 5}, WalkTimeCase{"Keen10", 1, 10, 9 - 5},
        WalkTimeCase{"Keen11", 1, 11, 9 - 15}, WalkTimeCase{"Steady0", 2, 0, 18 + 8},
        WalkTimeCase{"Steady1", 2, 1, 18 + 8}, WalkTimeCase{"Steady2", 2, 2, 18 + 2},
        WalkTimeCase{"Steady3", 2, 3, 18 + 1}, WalkTimeCase{"Steady4", 2, 4, 18 + 0},
        WalkTimeCase{"Steady5", 2, 5, 18 - 1}, WalkTimeCase{"Steady6", 2, 6, 18 - 10},
        WalkTimeCase{"Steady10", 2, 10, 18 - 10}, WalkTimeCase{"Steady11", 2, 11, 18 - 25},
        WalkTimeCase{"Cautious2", 3, 2, 18 + 6}, WalkTimeCase{"Cautious3", 3, 3, 18 + 3},
        WalkTimeCase{"Cautious4", 3, 4, 18 + 1}, WalkTimeCase{"Cautious5", 3, 5, 18 - 1},
        WalkTimeCase{"Cautious6", 3, 6, 18 - 4}, WalkTimeCase{"Cautious8", 3, 8, 18 - 4},
        WalkTimeCase{"Cautious9", 3, 9, 18 - 8}, WalkTimeCase{"Cautious12", 3, 12, 18 - 8},
        WalkTimeCase{"Cautious13", 3, 13, 18 - 10},
        WalkTimeCase{"Cautious16", 3, 16, 18 - 10},
        WalkTimeCase{"Cautious17", 3, 17, 18 - 20},
        // Without a temper neither the safety nor the walk time counts.
        WalkTimeCase{"NoTemper", 255, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The walk's sums: two cells east, each entered from the west.

struct WalkSumCase {
  const char* name;
  u32 cost1, cost2;        // cells (1, 0) and (2, 0)
  u32 exposure1, exposure2;
  u16 vehicleValue;
  u8 attitude;
  i16 score;  // from 0
  i16 routeCost;
};
void PrintTo(const WalkSumCase& c, std::ostream* os) { *os << c.name; }

class WalkSums : public RatingTest, public ::testing::WithParamInterface<WalkSumCase> {};

TEST_P(WalkSums, GiveSafetyTimeAndRouteCost) {
  const WalkSumCase& c = GetParam();
  goal_->attitude = c.attitude;
  unit_->vehicleValue = c.vehicleValue;
  unit_->senseFlags |= AIS_IN_CONTACT;
  SetWayInFromWest(1, 0, c.cost1, c.exposure1);
  SetWayInFromWest(2, 0, c.cost2, c.exposure2);
  SetCandidates({{2, 0, 0}});
  SetDestinationCell(2, 0);
  EXPECT_TRUE(SAI_RateCandidateRoutes(unit_));
  ASSERT_NE(goal_->candidates, nullptr);
  EXPECT_EQ(goal_->candidates->score, c.score);
  EXPECT_EQ(goal_->candidates->routeCost, c.routeCost);
}

INSTANTIATE_TEST_SUITE_P(
    Rating, WalkSums,
    ::testing::Values(
        // Exposure 100 / 2 steps = 50, safety 78, 78 / 7 = 11; t = 80 / 10 = 8: -10.
        WalkSumCase{"MeanExposurePerStep", 30, 50, 40, 60, 10, 2, 11 - 10, 80},
        // 78 / 13 = 6; t 8 for a bold temper: -4.
        WalkSumCase{"BoldThirteenths", 30, 50, 40, 60, 10, 0, 6 - 4, 80},
        // Vehicle value 0: t is the sum itself, 80: -25.
        WalkSumCase{"NoVehicleValueTakesTheSum", 30, 50, 40, 60, 0, 2, 11 - 25, 80},
        // 80 / 100 = 0, but no less than the 2 steps: +2.
        WalkSumCase{"NoShorterThanItsSteps", 30, 50, 40, 60, 100, 2, 11 + 2, 80},
        // Exposure 250 counts as 128: no safety; t 8: -10.
        WalkSumCase{"ExposurePast128CountsAs128", 30, 50, 200, 300, 10, 2, -10, 80},
        WalkSumCase{"RouteCost14000Kept", 7000, 7000, 40, 60, 10000, 2, 11 + 2, 14000},
        WalkSumCase{"RouteCostPast14000Unreachable", 7000, 7001, 40, 60, 10000, 2, 11 + 2,
                    13999}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RatingTest, WalkSumsTheWayIntoEachCellAndCountsSteps) {
  SetWayInFromWest(1, 0, 10, 4);
  SetWayInFromWest(2, 0, 20, 5);
  SetWayInFromWest(3, 0, 30, 6);
  AiLocation to;
  Ai_LocationInit(&to);
  Ai_LocationSetCell(&to, 3, 0, -1, 5, nullptr);
  const u16 node = SAI_NewCellRouteNode(&to, kAiNoNode, nullptr, 0);
  ASSERT_NE(node, kAiNoNode);
  i32 steps = -1;
  EXPECT_TRUE(SAI_WalkCostToCell(unit_, node, &steps));
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(Ai_RouteNodeAt(node)->moveCost, 60u);
  EXPECT_EQ(Ai_RouteNodeAt(node)->exposureCost, 15u);
  EXPECT_FALSE(SAI_WalkCostToCell(nullptr, node, &steps));
  EXPECT_FALSE(SAI_WalkCostToCell(unit_, kAiNoNode, &steps));
  Ai_ReleaseRouteNode(node);
}

// ---------------------------------------------------------------------------
// The walk time and contact: a cautious unit, one cell east costing 5: t 5 gives -1, 4
// gives +1, 3 gives +3, on top of the safety's 18.

struct ContactCase {
  const char* name;
  bool self, sameFriend, otherPlayersFriend, enemy;  // in contact
  i16 score;
};
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class WalkContact : public RatingTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(WalkContact, ShortensTheWalkUnlessTheUnitItselfIsInContact) {
  const ContactCase& c = GetParam();
  goal_->attitude = 3;
  AiUnit* sameFriend = world_.AddUnitAt(0, 16, 10, 1);
  AiUnit* otherPlayers = world_.AddUnitAt(2, 19, 10, 1);
  AiUnit* enemy = world_.AddUnitAt(1, 25, 19, 1);
  ASSERT_TRUE(sameFriend && otherPlayers && enemy);
  ASSERT_EQ(otherPlayers->side, 0);
  if (c.self) unit_->senseFlags |= AIS_IN_CONTACT;
  if (c.sameFriend) sameFriend->senseFlags |= AIS_IN_CONTACT;
  if (c.otherPlayersFriend) otherPlayers->senseFlags |= AIS_IN_CONTACT;
  if (c.enemy) enemy->senseFlags |= AIS_IN_CONTACT;
  SetWayInFromWest(1, 0, 5, 0);
  SetCandidates({{1, 0, 0}});
  SetDestinationCell(1, 0);
  SAI_RateCandidateRoutes(unit_);
  ASSERT_NE(goal_->candidates, nullptr);
  EXPECT_EQ(goal_->candidates->score, c.score);
}

INSTANTIATE_TEST_SUITE_P(
    Rating, WalkContact,
    ::testing::Values(ContactCase{"SelfKeepsT", true, false, false, false, 18 - 1},
                      ContactCase{"SelfAndFriendKeepT", true, true, false, false, 18 - 1},
                      ContactCase{"OnlyFriendOneLess", false, true, false, false, 18 + 1},
                      ContactCase{"NoneTwoLess", false, false, false, false, 18 + 3},
                      ContactCase{"OtherPlayersFriendCountsAsNone", false, false, true, false,
                                  18 + 3},
                      ContactCase{"EnemyCountsAsNone", false, false, false, true, 18 + 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Unreachable cells

TEST_F(RatingTest, UnwalkableCandidateKeepsItsScoreAndLosesTheTie) {
  unit_->senseFlags |= AIS_IN_CONTACT;
  SetWayInFromWest(1, 0, 4, 0);  // steady, t 4: 18 + 0
  // Listed first, a place the walk cannot reach scores what the walk gives the other.
  SetCandidates({{-1, -1, 18, 10, 3}, {1, 0, 0}});
  SetDestinationCell(5, 5);
  AiCandidate* unwalkable = goal_->candidates;
  EXPECT_TRUE(SAI_RateCandidateRoutes(unit_));
  EXPECT_EQ(unwalkable->score, 18);
  EXPECT_EQ(unwalkable->routeCost, 13999);
  EXPECT_EQ(unwalkable->finalScore, 18);
  EXPECT_EQ(unwalkable->routeGain, 18 - 3 - 10);
  ASSERT_NE(goal_->candidates, nullptr);
  EXPECT_EQ(goal_->candidates->location.cellX, 1);
  EXPECT_EQ(goal_->candidates->next, unwalkable);
  EXPECT_EQ(goal_->destination->cellX, 1);
  EXPECT_EQ(goal_->destination->cellY, 0);
}

TEST_F(RatingTest, NoScratchNodeLeavesEveryCandidateUnreachable) {
  unit_->senseFlags |= AIS_IN_CONTACT;
  SetWayInFromWest(1, 0, 4, 0);
  AiLocation at;
  Ai_LocationInit(&at);
  Ai_LocationSetCell(&at, 3, 3, -1, 5, nullptr);
  while (SAI_NewCellRouteNode(&at, kAiNoNode, nullptr, 0) != kAiNoNode) {
  }
  SetCandidates({{1, 0, 7}});
  SetDestinationCell(1, 0);
  EXPECT_TRUE(SAI_RateCandidateRoutes(unit_));
  ASSERT_NE(goal_->candidates, nullptr);
  EXPECT_EQ(goal_->candidates->score, 7);
  EXPECT_EQ(goal_->candidates->routeCost, 13999);
  Ai_ResetRouteNodePool();
}

// ---------------------------------------------------------------------------
// The resumable passes

struct StopCase {
  const char* name;
  i32 count;      // candidates
  bool finishes;  // in the first call
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class RouteStops : public RatingTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RouteStops, GoOnAfterTheCandidateCounted1001) {
  const StopCase& c = GetParam();
  unit_->senseFlags |= AIS_IN_CONTACT;
  SetCandidates(std::vector<Entry>(static_cast<size_t>(c.count), Entry{1, 0, 0}));
  for (AiCandidate* k = goal_->candidates; k; k = k->next) k->finalScore = 7777;
  const i32 nodes = NodesInUse();
  const bool done = SAI_RateCandidateRoutes(unit_);
  EXPECT_EQ(NodesInUse(), nodes);
  if (c.finishes) {
    EXPECT_TRUE(done);
    EXPECT_EQ(goal_->ratingCursor, nullptr);
    return;
  }
  EXPECT_FALSE(done);
  AiCandidate* next = Nth(goal_->candidates, 1002);
  EXPECT_EQ(goal_->ratingCursor, next);
  EXPECT_NE(Nth(goal_->candidates, 1001)->finalScore, 7777);
  EXPECT_EQ(next->finalScore, 7777);
  EXPECT_TRUE(SAI_RateCandidateRoutes(unit_));
  EXPECT_EQ(goal_->ratingCursor, nullptr);
  EXPECT_EQ(NodesInUse(), nodes);
}

INSTANTIATE_TEST_SUITE_P(Rating, RouteStops,
                         ::testing::Values(StopCase{"Walks1002AtOnce", 1002, true},
                                           StopCase{"Walks1003InTwoCalls", 1003, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// No enemy: no cell gives a target. A steady temper without a leading side pays
// 2 - 2 = 0 for that, and the unchanged balance (bands 2, 2) adds 5.
class TargetStops : public RatingTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(TargetStops, GoOnAfterTheTwelfth) {
  const StopCase& c = GetParam();
  std::vector<Entry> entries;
  for (i32 i = 0; i < c.count; ++i) entries.push_back({1 + i % 9, 1 + i % 6, 0});
  SetCandidates(entries);
  const bool done = SAI_RateCandidateTargets(unit_);
  if (c.finishes) {
    EXPECT_TRUE(done);
    EXPECT_EQ(goal_->ratingCursor, nullptr);
    EXPECT_EQ(Scores(goal_->candidates), std::vector<i32>(static_cast<size_t>(c.count), 5));
    return;
  }
  EXPECT_FALSE(done);
  AiCandidate* next = Nth(goal_->candidates, 12);
  EXPECT_EQ(goal_->ratingCursor, next);
  EXPECT_EQ(Nth(goal_->candidates, 11)->score, 5);
  EXPECT_EQ(Nth(goal_->candidates, 11)->targetGain, 5);
  EXPECT_EQ(next->score, 0);
  EXPECT_TRUE(SAI_RateCandidateTargets(unit_));
  EXPECT_EQ(goal_->ratingCursor, nullptr);
  EXPECT_EQ(Scores(goal_->candidates), std::vector<i32>(static_cast<size_t>(c.count), 5));
}

INSTANTIATE_TEST_SUITE_P(Rating, TargetStops,
                         ::testing::Values(StopCase{"Rates12AtOnce", 12, true},
                                           StopCase{"Rates13InTwoCalls", 13, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The price of a cell without a target: 2 without a leading side, 0 when the unit's
// player leads, 5 when another does; +3 for tempers 0 and 1, -2 for 2, -5 for 3. The
// unchanged balance adds what row (2, 2) gives: 5, nothing without a temper.

struct PenaltyCase {
  const char* name;
  u8 leadingSide;
  u8 attitude;
  i16 score;  // from 10, base 4
};
void PrintTo(const PenaltyCase& c, std::ostream* os) { *os << c.name; }

class NoTargetPenalty : public RatingTest, public ::testing::WithParamInterface<PenaltyCase> {
};

TEST_P(NoTargetPenalty, DependsOnTheLeaderAndTheTemper) {
  const PenaltyCase& c = GetParam();
  g_aiCommander.leadingSide = c.leadingSide;
  goal_->attitude = c.attitude;
  SetCandidates({{3, 3, 10, 4}});
  EXPECT_TRUE(SAI_RateCandidateTargets(unit_));
  ASSERT_NE(goal_->candidates, nullptr);
  EXPECT_EQ(goal_->candidates->score, c.score);
  EXPECT_EQ(goal_->candidates->targetGain, c.score - 4);
}

INSTANTIATE_TEST_SUITE_P(
    Rating, NoTargetPenalty,
    ::testing::Values(PenaltyCase{"NoLeaderBold", 255, 0, 10 - 5 + 5},
                      PenaltyCase{"NoLeaderKeen", 255, 1, 10 - 5 + 5},
                      PenaltyCase{"NoLeaderSteady", 255, 2, 10 - 0 + 5},
                      PenaltyCase{"NoLeaderCautious", 255, 3, 10 + 3 + 5},
                      PenaltyCase{"OwnPlayerLeadsBold", 0, 0, 10 - 3 + 5},
                      PenaltyCase{"OwnPlayerLeadsCautious", 0, 3, 10 + 5 + 5},
                      PenaltyCase{"OtherLeadsKeen", 1, 1, 10 - 8 + 5},
                      PenaltyCase{"OtherLeadsSteady", 1, 2, 10 - 3 + 5},
                      PenaltyCase{"NoTemper", 255, 255, 10 - 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Staying or going, and the pick

// No enemy: the unit's own cell gives no target, so it goes on with every candidate
// above -100, sorted, however its own cell scores.
struct NoTargetHomeCase {
  const char* name;
  std::vector<Entry> entries;
  std::vector<i32> kept;
};
void PrintTo(const NoTargetHomeCase& c, std::ostream* os) { *os << c.name; }

class NoTargetAtHome : public RatingTest,
                       public ::testing::WithParamInterface<NoTargetHomeCase> {};

TEST_P(NoTargetAtHome, GoesOnWithTheSortedSurvivors) {
  const NoTargetHomeCase& c = GetParam();
  SetCandidates(c.entries);
  EXPECT_TRUE(SAI_DecideStayOrMove(unit_));
  EXPECT_EQ(Scores(goal_->candidates), c.kept);
  EXPECT_EQ(goal_->moveStep, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rating, NoTargetAtHome,
    ::testing::Values(
        NoTargetHomeCase{"HomeBetween",
                         {{0, 0, 5}, {1, 0, -100}, {2, 0, 7}, {3, 0, -101}, {4, 0, 3}},
                         {7, 5, 3}},
        NoTargetHomeCase{"HomeBest", {{2, 0, 7}, {0, 0, 9}, {4, 0, 5}}, {9, 7, 5}},
        NoTargetHomeCase{"HomeDropped", {{0, 0, -100}, {2, 0, 7}}, {7}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PickCase {
  const char* name;
  std::vector<Entry> entries;
  i32 destX, destY;       // the goal's destination before the pick
  std::vector<i32> kept;  // scores afterwards
  i32 cellX, cellY;       // the new destination
  std::vector<i16> parts;
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class Pick : public RatingTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(Pick, KeepsWhatBeatsTheDestinationAndTakesTheCheapestBest) {
  const PickCase& c = GetParam();
  SetCandidates(c.entries);
  // The last candidate's parts tell them apart.
  for (AiCandidate* k = goal_->candidates; k; k = k->next) {
    k->routeGain = static_cast<i16>(k->location.cellX * 10);
    k->finalScore = static_cast<i16>(k->score + 100);
  }
  SetDestinationCell(c.destX, c.destY);
  EXPECT_TRUE(SAI_PickNextPosition(unit_));
  EXPECT_EQ(Scores(goal_->candidates), c.kept);
  EXPECT_EQ(goal_->destination->cellX, c.cellX);
  EXPECT_EQ(goal_->destination->cellY, c.cellY);
  EXPECT_EQ(goal_->destination->subTile, -1);  // no target to face
  EXPECT_EQ(goal_->targetUnit, nullptr);
  EXPECT_EQ(std::vector<i16>(goal_->scoreParts, goal_->scoreParts + 4), c.parts);
}

INSTANTIATE_TEST_SUITE_P(
    Rating, Pick,
    ::testing::Values(
        PickCase{"KeepsAboveTheDestinationsScoreLessOne",
                 {{4, 4, 5}, {1, 0, 9, 2, 3}, {2, 0, 4}, {3, 0, 7}},
                 4, 4, {9, 7, 5}, 1, 0, {2, 3, 10, 109}},
        PickCase{"WithoutDestinationCandidateKeepsAboveMinus10",
                 {{1, 0, -10}, {2, 0, 3, 1}, {3, 0, -9}, {4, 0, -11}},
                 6, 6, {3, -9}, 2, 0, {1, 0, 20, 103}},
        PickCase{"TiesGoToTheCheaperWalk",
                 {{1, 0, 5, 1, 0, 300}, {2, 0, 5, 2, 0, 100}, {3, 0, 5, 3, 0, 200}},
                 6, 6, {5, 5, 5}, 2, 0, {2, 0, 20, 105}},
        PickCase{"NothingLeftStaysInTheUnitsCell", {{1, 0, -10}, {2, 0, -12}}, 6, 6, {},
                 0, 0, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// With an enemy: a rifle team in cell (2, 0) (tile (7, 1)), in contact, that the rated
// unit hurts at level 20 from anywhere. Every cell reaches 10 tiles in every direction, so
// the unit has it as its target from cells near it but not from (9, 6).
// The enemy has no target: the rated unit is not in contact. The baseline: the unit's
// side engages 30 (the enemy's armour firepower), the enemy's side nothing.
class RatingWithEnemyTest : public RatingTest {
 protected:
  RatingWithEnemyTest() {
    enemy_ = world_.AddUnitAt(1, 7, 1, 1);
    enemy_->senseFlags |= AIS_IN_CONTACT;
    for (AiUnit* u : {unit_, enemy_}) {
      u->controlMode = 0;
      u->senseFlags &= ~AIS_TASK_BIT;  // no sight or fire-mark test in the listing
      u->maxFirepowerSoft = u->firepowerSoft = 10;
    }
    unit_->maxFirepowerArmour = unit_->firepowerArmour = 20;
    enemy_->maxFirepowerArmour = enemy_->firepowerArmour = 30;
    world_.sim().firepower[{unit_->team, enemy_->team}] = 20;
    for (i32 x = 0; x < g_aiGridWidth; ++x)
      for (i32 y = 0; y < g_aiGridHeight; ++y) {
        AiLocation cell;
        Ai_LocationInit(&cell);
        Ai_LocationSetCell(&cell, x, y, -1, 5, nullptr);
        for (i32 d = 0; d < 8; ++d) Ai_SetCellFireRange(&cell, d, 10);
      }
    Ai_RebuildUnitLists();
  }
  AiUnit* enemy_ = nullptr;
};

// A cell with the target keeps the balance (bands 2, 2: +5) and gains 2 whatever the
// temper; the far cell loses the unit's 30 (b = -6, band 0; a = 0, band 2) and pays for
// having no target: bold 0 - 5, steady 1 - 0, cautious 3 + 3.
struct TargetCase {
  const char* name;
  u8 attitude;
  i16 nearScore, farScore;  // from 0
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class TargetRating : public RatingWithEnemyTest,
                     public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetRating, GainsForATargetAndByTheBalance) {
  const TargetCase& c = GetParam();
  goal_->attitude = c.attitude;
  SetCandidates({{1, 0, 0, -3}, {9, 6, 0, 2}});
  AiCandidate* nearCell = goal_->candidates;
  AiCandidate* farCell = nearCell->next;
  SAI_RateCandidateTargets(unit_);
  EXPECT_EQ(nearCell->score, c.nearScore);
  EXPECT_EQ(nearCell->targetGain, c.nearScore + 3);
  EXPECT_EQ(farCell->score, c.farScore);
  EXPECT_EQ(farCell->targetGain, c.farScore - 2);
}

INSTANTIATE_TEST_SUITE_P(Rating, TargetRating,
                         ::testing::Values(TargetCase{"Bold", 0, 7, -5},
                                           TargetCase{"Steady", 2, 7, 1},
                                           TargetCase{"Cautious", 3, 7, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RatingWithEnemyTest, UnitInTheBestCellStays) {
  // Its own cell: 5 + 2 + 5 = 12; the far one 5 + 1 = 6.
  SetCandidates({{9, 6, 5}, {0, 0, 5}});
  AiLocation before;
  Ai_LocationCopyInit(&before, unit_->location);
  EXPECT_FALSE(SAI_RateCandidateTargets(unit_));
  EXPECT_EQ(goal_->moveStep, 6);
  EXPECT_EQ(goal_->candidates, nullptr);
  EXPECT_EQ(goal_->ratingCursor, nullptr);
  EXPECT_TRUE(Ai_SamePlace(goal_->destination, &before));
  EXPECT_EQ(goal_->destination->tileIndex, before.tileIndex);
}

TEST_F(RatingWithEnemyTest, EqualBestScoreAtHomeStillStays) {
  SetCandidates({{1, 0, 10}, {0, 0, 10}});
  EXPECT_FALSE(SAI_DecideStayOrMove(unit_));
  EXPECT_EQ(goal_->moveStep, 6);
}

TEST_F(RatingWithEnemyTest, BetterCellElsewhereKeepsWhatScoresAtLeastHome) {
  SetCandidates({{0, 0, 8}, {1, 0, 10}, {4, 4, 7}, {5, 5, 9}});
  EXPECT_TRUE(SAI_DecideStayOrMove(unit_));
  EXPECT_EQ(Scores(goal_->candidates), (std::vector<i32>{10, 9, 8}));
  EXPECT_EQ(goal_->moveStep, 0);
}

// The aim from the destination: toward the target, the centre without one or when the
// target stands at the destination itself.
struct AimCase {
  const char* name;
  i32 cellX, cellY;
  bool target;
  i8 subTile;
};
void PrintTo(const AimCase& c, std::ostream* os) { *os << c.name; }

class Aim : public RatingWithEnemyTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(Aim, FacesTheTargetFromTheDestination) {
  const AimCase& c = GetParam();
  SetDestinationCell(c.cellX, c.cellY);
  SAI_AimFromDestination(unit_);
  EXPECT_EQ(goal_->targetUnit, c.target ? enemy_ : nullptr);
  EXPECT_EQ(goal_->destination->cellX, c.cellX);
  EXPECT_EQ(goal_->destination->subTile, c.subTile);
}

INSTANTIATE_TEST_SUITE_P(Rating, Aim,
                         ::testing::Values(AimCase{"TargetToTheEast", 1, 0, true, 2},
                                           AimCase{"TargetAtTheDestination", 2, 0, true, -1},
                                           AimCase{"NoTarget", 9, 6, false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
