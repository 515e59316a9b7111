// Standing orders on the sample meeting engagement: each team moves to the nearest victory
// location its side does not hold, defends there when the move ends, and defends where it
// stands when its side holds them all; for a side the runner plays the same orders are
// command records.
#include "sim/meeting_battle.h"

#include "ai/ai.h"
#include "data/data.h"

#include <cstring>
#include <filesystem>
#include <ostream>
#include <vector>

namespace {

// The engagement's locations, in MTiles of 3 x 3 tiles on its 90 x 60 tile map:
// 0 "Village Square" (12, 9), 1 "Stone Bridge" (20, 9), 2 "Farmyard" (16, 11). Their
// centre tiles: (37, 28) = 28 x 90 + 37 = 2557, (61, 28) = 2581, (49, 34) = 3109.
constexpr i32 kWidth = 90;
constexpr i32 kCentre[3] = {2557, 2581, 3109};
constexpr i32 kColumn[3] = {12, 20, 16};
constexpr i32 kRow[3] = {9, 9, 11};

constexpr u32 Tile(i32 column, i32 row) { return static_cast<u32>(row * kWidth + column); }

class StandingOrders : public meeting_test::Meeting {
 protected:
  void SetUp() override {
    Meeting::SetUp();
    const std::filesystem::path map = std::filesystem::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) /
                                      "maps" / (std::string(scenario_.GetMapName()) + ".txt");
    ASSERT_EQ(Map_LoadMapTileData(map.c_str()), 1) << g_errorText;
    ASSERT_EQ(g_mapWidth, kWidth);
    ASSERT_EQ(g_mapHeight, 60);
    // The scenario's locations in the map block, as the battle set-up puts them.
    ASSERT_EQ(scenario_.GetVictoryLocations(battle_.mapBlock.locations, kVictoryLocations), 3);
    ASSERT_EQ(std::strcmp(battle_.mapBlock.locations[0].name, "Village Square"), 0);
    ASSERT_EQ(battle_.mapBlock.locations[1].x, 20);
    ASSERT_EQ(battle_.mapBlock.locations[2].y, 11);
    for (i32 i = 3; i < kVictoryLocations; ++i) ASSERT_EQ(battle_.mapBlock.locations[i].value, 0);
    if (!battle_.holderCodes) battle_.holderCodes = new u8[kVictoryLocations];
    std::memset(battle_.holderCodes, 10, kVictoryLocations);  // nobody holds any
    SAI_ResetStandingOrders();
    SAI_ClearUnitGoals();
    // A unit per team, as the start placement makes them.
    for (i32 p = 0; p < 2; ++p) {
      units_[p].resize(static_cast<size_t>(g_teamCount[p]));
      for (i32 t = 0; t < g_teamCount[p]; ++t) {
        Team& team = g_teams[p][t];
        AiUnit& unit = units_[p][static_cast<size_t>(t)];
        unit.number = 100 * p + t;
        unit.side = team.side;
        unit.player = team.player;
        unit.team = &team;
        Ai_LocationInit(&unit.location);
        saved_.push_back(team.aiUnit);
        team.aiUnit = &unit;
      }
    }
    ASSERT_GE(g_teamCount[0], 2);
  }
  void TearDown() override {
    Cmd_ClearPending();
    SAI_ClearUnitGoals();
    SAI_ResetStandingOrders();
    size_t k = 0;
    for (i32 p = 0; p < 2; ++p)
      for (i32 t = 0; t < g_teamCount[p]; ++t) g_teams[p][t].aiUnit = saved_[k++];
    Meeting::TearDown();
  }

  // Only team 0/1 takes part: every other team is out of action.
  Team& OnlyTeam(u32 tile, u8 element) {
    for (i32 p = 0; p < 2; ++p)
      for (i32 t = 0; t < g_teamCount[p]; ++t) g_teams[p][t].status = 4;
    Team& team = g_teams[0][1];
    team.status = 0;
    team.tile = tile;
    team.subElement = element;
    team.facing = 2;
    return team;
  }
  std::vector<AiGoal*> TakeGoals() {
    std::vector<AiGoal*> goals;
    while (AiGoal* g = SAI_NextTaskGoalForOrder()) goals.push_back(g);
    return goals;
  }

  std::vector<AiUnit> units_[2];
  std::vector<AiUnit*> saved_;
};

// Where a team stands, which side holds which location, and where it goes.
struct NearestCase {
  const char* name;
  i32 column, row;
  std::vector<i32> heldBySide;  // locations side 0 holds
  std::vector<i32> heldByOther;
  i32 expected;  // the location, -1 none
};

void PrintTo(const NearestCase& c, std::ostream* os) { *os << c.name; }

// Distances in half-elements, element 5 at both ends (element x = column x 4 + 1):
// from (40, 28) location 0 is 2 x 12 = 24 away, location 2 is 72 + 48 / 2 = 96, location
// 1 is 2 x 84 = 168. From (49, 28) locations 0 and 1 are both 2 x 48 = 96 away, location 2
// 2 x 24 = 48.
const NearestCase kNearestCases[] = {
    {"TheNearest", 40, 28, {}, {}, 0},
    {"TheNearestTheSideDoesNotHold", 40, 28, {0}, {}, 2},
    {"OneTheOtherSideHoldsCounts", 40, 28, {}, {0}, 0},
    {"AThirdNearerThanTwoAtEqualDistance", 49, 28, {}, {}, 2},
    {"TiesGoToTheLowerIndex", 49, 28, {2}, {}, 0},
    {"NoneLeft", 40, 28, {0, 1, 2}, {}, -1},
};

class Nearest : public StandingOrders, public ::testing::WithParamInterface<NearestCase> {};

TEST_P(Nearest, AComputerTeamGetsItsGoal) {
  const NearestCase& c = GetParam();
  for (i32 i : c.heldBySide) battle_.holderCodes[i] = 0;
  for (i32 i : c.heldByOther) battle_.holderCodes[i] = 1;
  Team& team = OnlyTeam(Tile(c.column, c.row), 5);
  SAI_RunStandingOrders(0);
  const std::vector<AiGoal*> goals = TakeGoals();
  ASSERT_EQ(goals.size(), 1u);
  const AiGoal* g = goals[0];
  EXPECT_EQ(g, team.aiUnit->goal);
  EXPECT_FALSE(Ai_GoalIsPlayerOrder(g));
  if (c.expected >= 0) {
    EXPECT_EQ(g->type, 1);  // a move
    EXPECT_EQ(g->pace, 1);  // at normal pace
    EXPECT_EQ(g->place.tileIndex, kCentre[c.expected]);
    EXPECT_EQ(g->place.subTile, 5);
  } else {
    EXPECT_EQ(g->type, 11);  // defends where it stands
    EXPECT_EQ(g->place.tileIndex, static_cast<i32>(Tile(c.column, c.row)));
    EXPECT_EQ(g->place.subTile, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Locations, Nearest, ::testing::ValuesIn(kNearestCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandingOrders, TheBattleStepMakesTheMoveATeamOrderToTheLocation) {
  Team& team = OnlyTeam(Tile(40, 28), 5);
  SAI_RunStandingOrders(0);
  Step();
  EXPECT_EQ(team.givenOrder.kind, 14u);  // Move
  ASSERT_EQ(team.routeCount, 1);
  EXPECT_EQ(team.route[0].tile, Tile(40, 28));
  EXPECT_EQ(team.route[1].tile, static_cast<u32>(kCentre[0]));
  EXPECT_EQ(team.route[1].subElement, 5);
}

TEST_F(StandingOrders, AtTheMovesOutcomeTheTeamDefendsWhereItStands) {
  Team& team = OnlyTeam(Tile(40, 28), 5);
  SAI_RunStandingOrders(0);
  AiGoal* move = TakeGoals().at(0);
  team.tile = Tile(38, 29);  // where the move ended
  team.subElement = 6;
  AiGoal* now = SAI_OnGoalOutcome(move, 0);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now, team.aiUnit->goal);
  EXPECT_EQ(now->type, 11);
  EXPECT_EQ(now->place.tileIndex, static_cast<i32>(Tile(38, 29)));
  EXPECT_EQ(now->place.subTile, 6);
  EXPECT_EQ(TakeGoals(), std::vector<AiGoal*>{now});
  // The defence is the last order: its own outcome changes nothing.
  EXPECT_EQ(SAI_OnGoalOutcome(now, 0), now);
  EXPECT_TRUE(TakeGoals().empty());
}

TEST_F(StandingOrders, ATeamGetsItsOrdersOnce) {
  OnlyTeam(Tile(40, 28), 5);
  SAI_RunStandingOrders(0);
  EXPECT_EQ(TakeGoals().size(), 1u);
  SAI_RunStandingOrders(0);
  EXPECT_TRUE(TakeGoals().empty());
}

TEST_F(StandingOrders, ANewBattleForgetsTheOrdersGivenAndTheGoalsStillWaiting) {
  Team& team = OnlyTeam(Tile(40, 28), 5);
  SAI_RunStandingOrders(0);
  SAI_ResetStandingOrders();
  EXPECT_TRUE(TakeGoals().empty());
  team.aiUnit->goal = nullptr;  // the new battle's unit
  SAI_RunStandingOrders(0);
  EXPECT_EQ(TakeGoals().size(), 1u);
}

TEST_F(StandingOrders, OnlyTheSidesTeamsOnTheMapInActionWithAUnitTakePart) {
  Team& team = OnlyTeam(Tile(40, 28), 5);
  Team& other = g_teams[1][0];  // of the other side
  other.status = 0;
  other.tile = Tile(70, 28);
  Team& second = g_teams[0][0];
  second.status = 6;  // still in action
  second.tile = Tile(41, 28);
  second.subElement = 5;
  Team& off = g_teams[0][2];
  off.status = 0;
  off.tile = 0xFFFFFFFFu;  // not on the map
  SAI_RunStandingOrders(0);
  const std::vector<AiGoal*> goals = TakeGoals();
  ASSERT_EQ(goals.size(), 2u);
  EXPECT_EQ(goals[0], second.aiUnit->goal);  // in slot order
  EXPECT_EQ(goals[1], team.aiUnit->goal);
  EXPECT_EQ(other.aiUnit->goal, nullptr);
  EXPECT_EQ(off.aiUnit->goal, nullptr);
}

TEST_F(StandingOrders, ATeamWaitsForItsUnit) {
  Team& team = OnlyTeam(Tile(40, 28), 5);
  AiUnit* unit = team.aiUnit;
  team.aiUnit = nullptr;
  SAI_RunStandingOrders(0);
  EXPECT_TRUE(TakeGoals().empty());
  team.aiUnit = unit;
  SAI_RunStandingOrders(0);
  EXPECT_EQ(TakeGoals().size(), 1u);
}

// The side the runner plays: the orders are command records, recorded when processed.
class PlayedSide : public StandingOrders {
 protected:
  void SetUp() override {
    StandingOrders::SetUp();
    state_.battleRealTime = 1;
    path_ = (run_.root() / "played.orders").string();
    battle_.ordersStream = std::fopen(path_.c_str(), "w+b");
    ASSERT_NE(battle_.ordersStream, nullptr);
  }
  void TearDown() override {
    if (battle_.ordersStream) std::fclose(battle_.ordersStream);
    battle_.ordersStream = nullptr;
    StandingOrders::TearDown();
  }
  std::vector<u8> Recorded() {
    std::fflush(battle_.ordersStream);
    return battle_test_read(path_);
  }
  static std::vector<u8> battle_test_read(const std::string& path) {
    std::vector<u8> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<u8>(c));
      std::fclose(f);
    }
    return bytes;
  }
  static u32 At32(const std::vector<u8>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<u32>(b[at + 3]) << 24;
  }
  std::string path_;
};

TEST_F(PlayedSide, TheMoveIsACommandRecordThatIsRecordedAndBecomesTheGoal) {
  Team& team = OnlyTeam(Tile(40, 28), 5);
  SAI_IssueStandingOrders(0);
  EXPECT_TRUE(TakeGoals().empty());  // nothing before the queue is processed
  ASSERT_EQ(Cmd_PendingCount(), 1);
  g_battleClock = 35;
  Cmd_ProcessPending(&battle_);
  const std::vector<u8> b = Recorded();
  ASSERT_EQ(b.size(), 247u);
  EXPECT_EQ(At32(b, 0), 35u);
  EXPECT_EQ(At32(b, 4), 0u);  // Move
  EXPECT_EQ(b[200] | b[201] << 8, 1);  // team 1 of player 0
  EXPECT_EQ(b[202], 0);
  EXPECT_EQ(b[211], 5);                                  // element sub-cell
  EXPECT_EQ(At32(b, 213), 2u);                           // order kind: move
  EXPECT_EQ(At32(b, 217), static_cast<u32>(kColumn[0]));  // the location's region
  EXPECT_EQ(At32(b, 221), static_cast<u32>(kRow[0]));
  EXPECT_EQ(b[225], 255);  // its centre tile
  EXPECT_EQ(At32(b, 236), 1u);  // normal pace

  const std::vector<AiGoal*> goals = TakeGoals();
  ASSERT_EQ(goals.size(), 1u);
  EXPECT_EQ(goals[0]->type, 1);
  EXPECT_EQ(goals[0]->pace, 1);
  EXPECT_EQ(goals[0]->place.tileIndex, kCentre[0]);
  EXPECT_TRUE(Ai_GoalIsPlayerOrder(goals[0]));

  // The move's outcome: a Defend record, recorded in turn.
  team.tile = Tile(37, 28);
  SAI_OnGoalOutcome(goals[0], 0);
  ASSERT_EQ(Cmd_PendingCount(), 1);
  g_battleClock = 600;
  Cmd_ProcessPending(&battle_);
  const std::vector<u8> both = Recorded();
  ASSERT_EQ(both.size(), 2 * 247u);
  EXPECT_EQ(At32(both, 247), 600u);
  EXPECT_EQ(At32(both, 247 + 4), 5u);     // Defend
  EXPECT_EQ(At32(both, 247 + 213), 11u);  // order kind: defend
  EXPECT_EQ(both[247 + 212], 2);          // facing the team's way
  const std::vector<AiGoal*> defend = TakeGoals();
  ASSERT_EQ(defend.size(), 1u);
  EXPECT_EQ(defend[0]->type, 11);
  EXPECT_EQ(defend[0]->place.tileIndex, static_cast<i32>(Tile(37, 28)));
}

TEST_F(PlayedSide, WithoutALocationTheTeamDefendsThroughTheQueue) {
  for (i32 i = 0; i < 3; ++i) battle_.holderCodes[i] = 0;
  OnlyTeam(Tile(40, 28), 5);
  SAI_IssueStandingOrders(0);
  Cmd_ProcessPending(&battle_);
  const std::vector<u8> b = Recorded();
  ASSERT_EQ(b.size(), 247u);
  EXPECT_EQ(At32(b, 4), 5u);
  EXPECT_EQ(At32(b, 213), 11u);
  SAI_IssueStandingOrders(0);  // once only
  EXPECT_EQ(Cmd_PendingCount(), 0);
}

TEST_F(PlayedSide, EveryTeamOfTheSideGetsARecordInSlotOrder) {
  i32 expected = 0;
  for (i32 t = 0; t < g_teamCount[0]; ++t) {
    Team& team = g_teams[0][t];
    team.tile = Tile(40 + t, 28);
    team.subElement = 5;
    if (team.teamType != -1 && team.members[0] != 0xFFFF && (team.status == 0 || team.status == 6))
      ++expected;
  }
  ASSERT_GT(expected, 1);
  SAI_IssueStandingOrders(0);
  EXPECT_EQ(Cmd_PendingCount(), expected);
  Cmd_ProcessPending(&battle_);
  const std::vector<u8> b = Recorded();
  ASSERT_EQ(b.size(), 247u * static_cast<size_t>(expected));
  i32 last = -1;
  for (i32 k = 0; k < expected; ++k) {
    const i32 index = b[247 * k + 200] | b[247 * k + 201] << 8;
    EXPECT_GT(index, last);
    last = index;
    EXPECT_EQ(b[247 * k + 202], 0);
  }
}

}  // namespace
