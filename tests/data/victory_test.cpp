// Victory locations: who holds them and what they score by battle status, where they lie,
// and the result codes of their values and holders.
#include "aftermath_fixture.h"

#include <ostream>

namespace {

using aftermath_test::Aftermath;

// Two locations, at MTiles (1, 1) and (2, 0); their presence: 'A' Army, 'O' OPFOR, 'B'
// both, '-' nobody.
struct ScoreCase {
  const char* name;
  u8 status;
  char first, second;
  i32 army, opfor;
  u8 holderFirst, holderSecond;
};
void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

class Scoring : public Aftermath, public ::testing::WithParamInterface<ScoreCase> {
 protected:
  void Put(i32 x, i32 y, char who) {
    if (who == 'A' || who == 'B') Present(x, y, 0);
    if (who == 'O' || who == 'B') Present(x, y, 1);
  }
};

TEST_P(Scoring, HoldersAndPointsFollowPresenceAndStatus) {
  const ScoreCase& c = GetParam();
  Location(0, 1, 1, 100);
  Location(3, 2, 0, 50);
  Location(5, 0, 2, 0);  // not in use
  Put(1, 1, c.first);
  Put(2, 0, c.second);
  Put(0, 2, 'A');
  g_battle->status = c.status;
  i32 army = -1, opfor = -1;
  Battle_ScoreVictoryLocations(g_battle, true, &army, &opfor);
  EXPECT_EQ(army, c.army);
  EXPECT_EQ(opfor, c.opfor);
  ASSERT_NE(g_battle->holderCodes, nullptr);
  EXPECT_EQ(g_battle->holderCodes[0], c.holderFirst);
  EXPECT_EQ(g_battle->holderCodes[3], c.holderSecond);
  EXPECT_EQ(g_battle->holderCodes[5], 10);
  EXPECT_EQ(g_battle->resultRecords[0][kResultScore], c.army);
  EXPECT_EQ(g_battle->resultRecords[1][kResultScore], c.opfor);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, Scoring,
    ::testing::Values(ScoreCase{"NobodyScoresFiveEach", 1, '-', '-', 10, 10, 10, 10},
                      ScoreCase{"BothPresentIsNobody", 1, 'B', 'A', 15, 5, 10, 0},
                      ScoreCase{"EachSideItsOwn", 1, 'O', 'A', 10, 10, 1, 0},
                      ScoreCase{"OpforWinTakesAll", 2, 'A', '-', 0, 20, 1, 1},
                      ScoreCase{"OpforWinAfterCollapse", 12, 'A', 'A', 0, 20, 1, 1},
                      ScoreCase{"ArmyWinTakesAll", 5, 'O', 'B', 20, 0, 0, 0},
                      ScoreCase{"OtherEndIsByHolder", 9, 'O', '-', 5, 15, 1, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Aftermath, WithoutABattleNothingScores) {
  i32 army = -1, opfor = -1;
  Battle_ScoreVictoryLocations(nullptr, true, &army, &opfor);
  EXPECT_EQ(army, 0);
  EXPECT_EQ(opfor, 0);
}

TEST_F(Aftermath, WithoutStoreHolderCodesAndRecordsStay) {
  Location(0, 1, 1, 100);
  Present(1, 1, 0);
  g_battle->holderCodes = new u8[16];
  std::memset(g_battle->holderCodes, 7, 16);
  i32 army = 0, opfor = 0;
  Battle_ScoreVictoryLocations(g_battle, false, &army, &opfor);
  EXPECT_EQ(army, 10);
  EXPECT_EQ(opfor, 0);
  EXPECT_EQ(g_battle->holderCodes[0], 7);
  EXPECT_EQ(g_battle->resultRecords[0][kResultScore], 0);
}

TEST_F(Aftermath, WithoutMTilesTheControlGridHolds) {
  Map_FreeMapTiles();
  Location(0, 4, 7, 200);
  Location(1, 150, 30, 50);
  g_battle->settings.controlGrid[4 * 40 + 7] = 1;
  g_battle->settings.controlGrid[150 * 40 + 30] = 0;
  i32 army = 0, opfor = 0;
  Battle_ScoreVictoryLocations(g_battle, true, &army, &opfor);
  EXPECT_EQ(opfor, 10);
  EXPECT_EQ(army, 10);
  EXPECT_EQ(g_battle->holderCodes[0], 1);
  EXPECT_EQ(g_battle->holderCodes[1], 0);
}

TEST_F(Aftermath, LocationsAreFoundByTheirMTile) {
  Location(2, 1, 2, 50);   // MTile 3 x 2 + 1 = 7
  Location(4, 2, 2, 0);    // not in use
  Location(6, 5, 0, 200);  // off the 3 x 3 grid
  g_battle->holderCodes = new u8[16]();
  g_battle->holderCodes[2] = 1;
  EXPECT_EQ(Battle_FindVictoryLocation(7, g_battle), 2);
  EXPECT_TRUE(Battle_IsVictoryLocation(7, g_battle));
  EXPECT_TRUE(Battle_IsVictoryLocationHeldBy(7, 1, g_battle));
  EXPECT_FALSE(Battle_IsVictoryLocationHeldBy(7, 0, g_battle));
  EXPECT_EQ(Battle_FindVictoryLocation(0, g_battle), 16);  // an empty MTile
  EXPECT_EQ(Battle_FindVictoryLocation(8, g_battle), 16);  // only a location of value 0
  EXPECT_FALSE(Battle_IsVictoryLocation(5, g_battle));     // (5, 0) would wrap onto it
  EXPECT_EQ(Battle_VictoryLocationMTile(*g_battle, 6), -1);
}

// Holders 'A', 'O' or '-' of the locations valued 200, 100, 50 and 0 in order.
struct ResultCase {
  const char* name;
  i32 values[4];
  const char* holders;
  i32 code, army, opfor;
};
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class Results : public Aftermath, public ::testing::WithParamInterface<ResultCase> {};

// Percentages of T (T 0 counts 1) and the margin d; our arithmetic.
TEST_P(Results, BothRecordsOfThePairTakeTheCode) {
  const ResultCase& c = GetParam();
  g_battle->holderCodes = new u8[16];
  std::memset(g_battle->holderCodes, 10, 16);
  for (i32 i = 0; i < 4; ++i) {
    Location(i, i, 0, c.values[i]);
    g_battle->holderCodes[i] = c.holders[i] == 'A' ? 0 : c.holders[i] == 'O' ? 1 : 10;
  }
  Battle_ComputeBattleResult(g_battle);
  EXPECT_EQ(g_battle->resultRecords[0][kResultCode], c.code);
  EXPECT_EQ(g_battle->resultRecords[1][kResultCode], c.code);
  EXPECT_EQ(g_battle->resultRecords[0][kResultPoints], c.army);
  EXPECT_EQ(g_battle->resultRecords[1][kResultPoints], c.opfor);
  EXPECT_EQ(g_battle->resultRecords[2][kResultCode], 0);  // the engagement's pair is apart
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Results,
    ::testing::Values(
        // T 6: 50 % against 16 %, d 34.
        ResultCase{"ArmyLeadsByTwo", {200, 50, 100, 0}, "AO--", 2, 3, 1},
        // T 6: 0 against 50 %.
        ResultCase{"OpforLeadsByTwo", {50, 200, 100, 0}, "-O--", -2, 0, 3},
        // T 5: 60 against 40 %, d 20.
        ResultCase{"SmallLeadIsOne", {200, 100, 0, 0}, "AO--", 1, 3, 2},
        // T 6: 83 against 0, d 83.
        ResultCase{"LargeLeadIsThree", {200, 100, 50, 0}, "AA--", 3, 5, 0},
        // T 3: 100 against 0.
        ResultCase{"WholeLeadIsFour", {200, 0, 0, 0}, "A---", 4, 3, 0},
        ResultCase{"EqualIsNothing", {200, 200, 50, 0}, "AO--", 0, 3, 3},
        // Values that are no class count nothing, and T 0 counts 1.
        ResultCase{"NoClassNoPoints", {150, 70, 0, 0}, "AO--", 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Aftermath, TheEngagementResultTakesTheScenarioValues) {
  g_battle->holderCodes = new u8[16];
  std::memset(g_battle->holderCodes, 10, 16);
  g_battle->holderCodes[1] = 1;
  Location(1, 0, 0, 200);  // the map block's value plays no part
  for (i32& v : g_victoryValues) v = 0;
  g_victoryValues[1] = 100;
  g_victoryValues[2] = 100;
  Battle_ComputeEngagementResult(g_battle);
  for (i32& v : g_victoryValues) v = 0;
  // T 4: OPFOR 50 %, d 50.
  EXPECT_EQ(g_battle->resultRecords[2][kResultCode], -2);
  EXPECT_EQ(g_battle->resultRecords[3][kResultCode], -2);
  EXPECT_EQ(g_battle->resultRecords[3][kResultPoints], 2);
  EXPECT_EQ(g_battle->resultRecords[0][kResultCode], 0);
}

}  // namespace
