// The command queue: records wait in the order they were issued, each is recorded with
// the battle clock when it is processed, and becomes the goal of its team's AI unit; a
// record naming what the battle lacks is refused and never queued.
#include "recording_fixture.h"

#include "ai/ai.h"
#include "ai/ai_fixture.h"
#include "front/front.h"

#include <ostream>
#include <string>

namespace {

using battle_test::At16;
using battle_test::At32;
using battle_test::ReadWholeFile;

constexpr size_t kOrderBytes = 247;

class Commands : public recording_test::Recording {
 protected:
  void SetUp() override {
    Recording::SetUp();
    savedState_ = g_gameState;
    state_.battleRealTime = 1;
    g_gameState = &state_;
    savedWidth_ = g_mapWidth;
    savedHeight_ = g_mapHeight;
    savedCount_ = g_mapTileCount;
    g_mapWidth = 30;  // 10 x 7 regions of 3 x 3 tiles
    g_mapHeight = 21;
    g_mapTileCount = 30 * 21;
    // Each team's real unit, of task type 1, standing on the team's tile, on a grid of the
    // map's 10 x 7 cells.
    ai_fixture::Reset();
    ai_fixture::MakeBlankGrid();
    for (i32 p = 0; p < 2; ++p)
      for (i32 t = 0; t < kTeams; ++t) {
        Team& team = teams_[p][t];
        team.side = static_cast<u8>(p);
        team.player = static_cast<u8>(p);
        team.tile = static_cast<u32>(100 + 10 * p + t);
        team.subElement = static_cast<u8>(3 + t);
        units_[p][t] = ai_fixture::NewUnit(&team, 1);
        ASSERT_NE(units_[p][t], nullptr);
      }
    battle_->ordersStream = OpenOrders("wb");
    ASSERT_NE(battle_->ordersStream, nullptr);
  }
  void TearDown() override {
    Cmd_ClearPending();
    ai_fixture::Reset();
    g_mapWidth = savedWidth_;
    g_mapHeight = savedHeight_;
    g_mapTileCount = savedCount_;
    g_gameState = savedState_;
    Recording::TearDown();
  }

  // A unit order of `type` and `kind` for team (player, index).
  static CommandRecord* Order(i32 type, u32 kind, u8 player, u16 index) {
    CommandRecord* r = Cmd_NewRecord();
    r->orderType = type;
    r->orderKind = kind;
    r->teamPlayer = player;
    r->teamIndex = index;
    return r;
  }
  std::vector<u8> Orders() const { return ReadWholeFile(Path(".orders")); }
  // The goals the executed orders left with the units (their assigned goals), team by
  // team.
  std::vector<AiGoal*> TakeGoals() const {
    std::vector<AiGoal*> goals;
    for (const auto& side : units_)
      for (const AiUnit* unit : side)
        if (Ai_UnitGoal(unit)) goals.push_back(Ai_UnitGoal(unit));
    return goals;
  }

  GameState state_{};
  GameState* savedState_ = nullptr;
  i32 savedWidth_ = 0;
  i32 savedHeight_ = 0;
  i32 savedCount_ = 0;
  AiUnit* units_[2][kTeams] = {};
};

TEST_F(Commands, RecordsAreProcessedInTheOrderTheyWereIssued) {
  ASSERT_TRUE(Cmd_Issue(Order(5, 11, 0, 1)));
  ASSERT_TRUE(Cmd_Issue(Order(8, 12, 1, 0)));
  ASSERT_TRUE(Cmd_Issue(Order(6, 14, 0, 2)));
  EXPECT_EQ(Cmd_PendingCount(), 3);
  g_battleClock = 250;
  Cmd_ProcessPending(battle_.get());
  EXPECT_EQ(Cmd_PendingCount(), 0);

  const std::vector<u8> b = Orders();
  ASSERT_EQ(b.size(), 3 * kOrderBytes);
  const u32 types[] = {5, 8, 6};
  const u8 players[] = {0, 1, 0};
  const u16 indices[] = {1, 0, 2};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(At32(b, i * kOrderBytes), 250u);  // the clock when processed
    EXPECT_EQ(At32(b, i * kOrderBytes + 4), types[i]);
    EXPECT_EQ(At16(b, i * kOrderBytes + 200), indices[i]);
    EXPECT_EQ(b[i * kOrderBytes + 202], players[i]);
  }
  // Each ordered team's unit holds its order's goal.
  EXPECT_EQ(TakeGoals().size(), 3u);
  EXPECT_EQ(Ai_GoalType(units_[0][1]->goal), GOAL_DEFEND);
  EXPECT_EQ(Ai_GoalType(units_[1][0]->goal), GOAL_DIG_IN);
  EXPECT_EQ(Ai_GoalType(units_[0][2]->goal), GOAL_HIDE);
  // Processed records are freed: the queue holds nothing more.
  Cmd_ProcessPending(battle_.get());
  EXPECT_EQ(Orders().size(), 3 * kOrderBytes);
}

TEST_F(Commands, AnOrderIsRecordedFieldByFieldWithTheClock) {
  CommandRecord* r = Order(0, 2, 1, 2);
  Cmd_SetTarget(r, &teams_[0][1]);
  r->regionColumn = 4;
  r->regionRow = 6;
  r->regionSub = 3;
  r->subCell = 9;
  r->pace = 1;
  r->facingDirection = 2;
  ASSERT_TRUE(Cmd_Issue(r));
  g_battleClock = 1205;
  Cmd_ProcessPending(battle_.get());

  const std::vector<u8> b = Orders();
  ASSERT_EQ(b.size(), kOrderBytes);
  EXPECT_EQ(At32(b, 0), 1205u);
  EXPECT_EQ(At32(b, 4), 0u);       // order type
  EXPECT_EQ(At32(b, 184), 0u);     // the path team is an address and not stored
  EXPECT_EQ(At16(b, 200), 2);      // ordered team: index, player
  EXPECT_EQ(b[202], 1);
  EXPECT_EQ(At16(b, 203), 1);      // target: index, player
  EXPECT_EQ(b[205], 0);
  EXPECT_EQ(b[211], 9);            // element sub-cell
  EXPECT_EQ(b[212], 2);            // facing direction
  EXPECT_EQ(At32(b, 213), 2u);     // order kind
  EXPECT_EQ(At32(b, 217), 4u);     // region column, row, sub-position
  EXPECT_EQ(At32(b, 221), 6u);
  EXPECT_EQ(b[225], 3);
  EXPECT_EQ(At16(b, 230), 2);      // speed code (default)
  EXPECT_EQ(At32(b, 232), 3u);     // move parameter (default)
  EXPECT_EQ(At32(b, 236), 1u);     // pace
  EXPECT_EQ(b[246], 0);            // copy flag
}

// The goal each kind of order gives the unit.
struct GoalCase {
  const char* name;
  i32 type;
  u32 kind;
  u8 facing;
  i32 regionSub;        // 255 the region's centre tile
  bool targetTeam;      // a Fire order aimed at team 0/1
  i32 waypoints;        // 0, or the two points below
  // The goal expected; type 0: none.
  u32 goalType;
  u32 pace;
  i8 goalFacing;  // 0..7, -1 none (a fire goal's facing byte too)
  u8 smoke;
  i32 tile;
  u8 sub;
  std::vector<std::pair<u32, u8>> legs;
};

void PrintTo(const GoalCase& c, std::ostream* os) { *os << c.name; }

// Team 1/2 stands on tile 112 (column 22, row 3), element 5; its region order names
// region (2, 3) and element 9: the centre tile is column 7, row 10, so 10 x 30 + 7 = 307;
// to the east (sub-position 2) 308. The waypoints (85, 130) and (400, 415) lie on tiles
// 3 x 30 + 2 = 92 and 10 x 30 + 10 = 310, each on element 1 x 4 + 0 = 4; a route's goal
// goes to its last waypoint. Fire and smoke face from the team to tile 307: 15 west and 7
// south, the 8 left over after the diagonal beat 7, so west (6). Defend takes the order's
// facing; hide (facing 9) and dig in (the unit's facing, none yet) take the default, none
// while no enemy is known and the commander has no axis.
const GoalCase kGoalCases[] = {
    {"MoveToARegion", 0, 2, 0, 255, false, 0, 2, 1, -1, 0, 307, 9, {}},
    {"MoveFastToTheEastTile", 1, 2, 0, 2, false, 0, 2, 0, -1, 0, 308, 9, {}},
    {"SneakAlongWaypoints", 2, 2, 0, 255, false, 2, 2, 2, -1, 0, 310, 4, {}},
    {"DefendFacingWest", 5, 11, 6, 255, false, 0, 11, 3, 6, 0, 112, 5, {}},
    {"HideWithoutAFacing", 6, 14, 9, 255, false, 0, 14, 3, -1, 0, 112, 5, {}},
    {"DigIn", 8, 12, 0, 255, false, 0, 12, 3, -1, 0, 112, 5, {}},
    {"FireAtATeam", 3, 15, 0, 255, true, 0, 15, 3, 6, 0, 307, 9, {}},
    {"FireAtAPlace", 3, 15, 0, 255, false, 0, 15, 3, 6, 0, 307, 9, {}},
    {"SmokeAtAPlace", 4, 16, 0, 255, false, 0, 15, 3, 6, 1, 307, 9, {}},
    {"MoveToMountAtARegion", 7, 3, 0, 255, false, 0, 3, 3, -1, 0, 307, 9, {}},
    {"DismountWithNobodyAboard", 7, 4, 0, 255, false, 0, 0, 0, 0, 0, 0, 0, {}},
};

class OrderGoals : public Commands, public ::testing::WithParamInterface<GoalCase> {};

TEST_P(OrderGoals, TheOrderBecomesTheUnitsPendingGoal) {
  const GoalCase& c = GetParam();
  CommandRecord* r = Order(c.type, c.kind, 1, 2);
  r->regionColumn = 2;
  r->regionRow = 3;
  r->regionSub = static_cast<u8>(c.regionSub);
  r->subCell = 9;
  r->facingDirection = c.facing;
  r->pace = c.type <= 2 ? static_cast<u32>(c.type == 0 ? 1 : c.type == 1 ? 0 : 2) : 3;
  if (c.targetTeam) Cmd_SetTarget(r, &teams_[0][1]);
  if (c.waypoints == 2) {
    r->waypointCount = 2;
    r->waypoints[0] = {85, 130};
    r->waypoints[1] = {400, 415};
  }
  ASSERT_TRUE(Cmd_Issue(r));
  Cmd_ProcessPending(battle_.get());
  AiUnit* unit = units_[1][2];
  const std::vector<AiGoal*> goals = TakeGoals();
  if (c.goalType == 0) {
    EXPECT_EQ(unit->goal, nullptr);
    EXPECT_TRUE(goals.empty());
    return;
  }
  ASSERT_EQ(goals.size(), 1u);
  const AiGoal* g = unit->goal;
  ASSERT_EQ(goals[0], g);
  EXPECT_EQ(g->type, c.goalType);
  EXPECT_EQ(g->unit, unit);
  EXPECT_EQ(g->pace, c.pace);
  EXPECT_EQ(Ai_GoalFacing(g), c.goalFacing);
  EXPECT_EQ(Ai_GoalFacingByte(g), c.goalType == GOAL_FIRE ? static_cast<u8>(c.goalFacing) : 254);
  EXPECT_EQ(g->smoke, c.smoke);
  EXPECT_EQ(Ai_GoalTileIndex(g), c.tile);
  EXPECT_EQ(Ai_GoalTilePos(g), c.sub);
  EXPECT_EQ(g->targetUnit, c.targetTeam ? units_[0][1] : nullptr);
  EXPECT_EQ(unit->controlMode, 1u);  // held by the order
  // The unit carries out no step before the tick: no legs yet.
  Waypoint route[40] = {};
  EXPECT_EQ(SAI_CopyMoveWaypoints(unit, route), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OrderGoals, ::testing::ValuesIn(kGoalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A record naming what the battle's tables lack is refused and freed: nothing waits and
// nothing is recorded.
struct Refusal {
  const char* name;
  u8 player;
  u16 index;
  u8 targetPlayer;
  u16 targetIndex;
  i32 waypoints;
  void (*spoil)(Team& team);
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

const Refusal kRefusals[] = {
    {"APlayerBeyondTheBattlesPlayers", 2, 0, 255, 0xFFFF, 0, nullptr},
    {"ATeamBeyondItsPlayersCount", 1, 3, 255, 0xFFFF, 0, nullptr},
    {"NoTeamAtAll", 255, 0xFFFF, 255, 0xFFFF, 0, nullptr},
    {"ATargetBeyondItsPlayersCount", 1, 0, 0, 3, 0, nullptr},
    {"ATargetOfAPlayerOutsideTheTable", 1, 0, 10, 0, 0, nullptr},
    {"TwentyOneWaypoints", 1, 0, 255, 0xFFFF, 21, nullptr},
    {"ANegativeWaypointCount", 1, 0, 255, 0xFFFF, -1, nullptr},
    {"ATeamWithoutMembers", 1, 0, 255, 0xFFFF, 0, [](Team& t) { t.members[0] = 0xFFFF; }},
    {"ATeamOutOfAction", 1, 0, 255, 0xFFFF, 0, [](Team& t) { t.status = 1; }},
};

class Refusals : public Commands, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, NothingIsQueued) {
  const Refusal& c = GetParam();
  if (c.spoil) c.spoil(teams_[1][0]);
  CommandRecord* r = Order(0, 2, c.player, c.index);
  r->targetPlayer = c.targetPlayer;
  r->targetIndex = c.targetIndex;
  r->waypointCount = c.waypoints;
  g_pendingHooks.clear();
  EXPECT_FALSE(Cmd_Issue(r));
  EXPECT_EQ(Cmd_PendingCount(), 0);
  EXPECT_EQ(Hooks("Cmd_FreeRecord").size(), 1u);  // freed at once
  Cmd_ProcessPending(battle_.get());
  EXPECT_TRUE(Orders().empty());
  EXPECT_TRUE(TakeGoals().empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, WhileSettingUpATeamKeepsOnlyItsLastOrder) {
  state_.battleRealTime = 0;
  ASSERT_TRUE(Cmd_Issue(Order(0, 2, 0, 1)));
  ASSERT_TRUE(Cmd_Issue(Order(5, 11, 1, 1)));
  ASSERT_TRUE(Cmd_Issue(Order(6, 14, 0, 1)));
  EXPECT_EQ(Cmd_PendingCount(), 2);
  Cmd_ProcessPending(battle_.get());
  const std::vector<u8> b = Orders();
  ASSERT_EQ(b.size(), 2 * kOrderBytes);
  EXPECT_EQ(At32(b, 4), 5u);  // the other team's order keeps its place
  EXPECT_EQ(At32(b, kOrderBytes + 4), 6u);
}

TEST_F(Commands, ARecordIssuedAgainWhileItWaitsMovesToTheTail) {
  CommandRecord* first = Order(5, 11, 0, 1);
  ASSERT_TRUE(Cmd_Issue(first));
  ASSERT_TRUE(Cmd_Issue(Order(8, 12, 1, 0)));
  ASSERT_TRUE(Cmd_Issue(first));
  EXPECT_EQ(Cmd_PendingCount(), 2);
  Cmd_ProcessPending(battle_.get());
  const std::vector<u8> b = Orders();
  ASSERT_EQ(b.size(), 2 * kOrderBytes);
  EXPECT_EQ(At32(b, 4), 8u);
  EXPECT_EQ(At32(b, kOrderBytes + 4), 5u);
}

TEST_F(Commands, InTheRunningBattleEveryOrderIsProcessedAndTheLastGoalStands) {
  ASSERT_TRUE(Cmd_Issue(Order(0, 2, 0, 1)));
  ASSERT_TRUE(Cmd_Issue(Order(6, 14, 0, 1)));
  Cmd_ProcessPending(battle_.get());
  EXPECT_EQ(Orders().size(), 2 * kOrderBytes);
  const std::vector<AiGoal*> goals = TakeGoals();
  ASSERT_EQ(goals.size(), 1u);  // one goal per unit: the later order's
  EXPECT_EQ(goals[0]->type, 14u);
}

TEST_F(Commands, AReplayQueuesOnlyTheOrdersOfItsFileAndRecordsNothing) {
  battle_->replaying = 1;
  EXPECT_FALSE(Cmd_Issue(Order(0, 2, 0, 1)));
  EXPECT_EQ(Cmd_PendingCount(), 0);
  EXPECT_TRUE(Cmd_IssueRecorded(Order(5, 11, 0, 1)));
  EXPECT_EQ(Cmd_PendingCount(), 1);
  Cmd_ProcessPending(battle_.get());
  EXPECT_TRUE(Orders().empty());
  ASSERT_NE(units_[0][1]->goal, nullptr);
  EXPECT_EQ(units_[0][1]->goal->type, 11u);
}

TEST_F(Commands, ABattleFlowRecordIsRecordedWithoutATeam) {
  CommandRecord* pause = Cmd_NewRecord();
  pause->orderType = 15;
  ASSERT_TRUE(Cmd_Issue(pause));
  Cmd_ProcessPending(battle_.get());
  const std::vector<u8> b = Orders();
  ASSERT_EQ(b.size(), kOrderBytes);
  EXPECT_EQ(At32(b, 4), 15u);
  EXPECT_EQ(At16(b, 200), 0xFFFF);
  EXPECT_TRUE(TakeGoals().empty());
}

TEST_F(Commands, ATeamWithoutAUnitIsRecordedButGetsNoGoal) {
  teams_[1][1].aiUnit = nullptr;
  ASSERT_TRUE(Cmd_Issue(Order(5, 11, 1, 1)));
  Cmd_ProcessPending(battle_.get());
  EXPECT_EQ(Orders().size(), kOrderBytes);
  EXPECT_TRUE(TakeGoals().empty());
}

TEST_F(Commands, ATeamOutOfActionByProcessingTimeGetsNoGoal) {
  ASSERT_TRUE(Cmd_Issue(Order(5, 11, 1, 1)));
  teams_[1][1].status = 4;
  Cmd_ProcessPending(battle_.get());
  EXPECT_EQ(Orders().size(), kOrderBytes);
  EXPECT_TRUE(TakeGoals().empty());
}

TEST_F(Commands, ANetworkClientNeitherRecordsNorExecutes) {
  g_netTestClient = true;
  ASSERT_TRUE(Cmd_Issue(Order(5, 11, 1, 1)));
  Cmd_ProcessPending(battle_.get());
  EXPECT_EQ(Cmd_PendingCount(), 0);
  EXPECT_TRUE(Orders().empty());
  EXPECT_TRUE(TakeGoals().empty());
}

TEST_F(Commands, ABootCampLessonExecutesWithoutRecording) {
  state_.gameKind = 4;
  ASSERT_TRUE(Cmd_Issue(Order(5, 11, 1, 1)));
  Cmd_ProcessPending(battle_.get());
  EXPECT_TRUE(Orders().empty());
  EXPECT_EQ(TakeGoals().size(), 1u);
}

}  // namespace
