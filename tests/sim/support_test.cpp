// Off-map support on the small battle of team_fixture.h (12 x 12 tiles, 480 pixels a
// side), one clock unit per driver call: availability, the cadence of salvos and volleys,
// the calls and what they refuse, the replayed calls, the scatter and the breakdowns at
// the start. Expected values are worked out by hand.
#include "sim/team_fixture.h"

#include "ai/ai_fixture.h"
#include "battle/battle.h"
#include "data/units_setup.h"
#include "core/geometry.h"
#include "front/front.h"
#include "view/view.h"

#include <cstdio>
#include <string>
#include <vector>

namespace team_test {
namespace {

class Support : public TeamWorld {
 protected:
  void SetUp() override {
    TeamWorld::SetUp();
    Rand_ResetAuxForTest();
    Rand_SetSeed(1);
    g_simHooks.clear();
    g_battleClock = 100;
    VActor_ResetAirPasses();
    for (SideSupport& s : g_battle->mapBlock.support) {
      s = SideSupport{};
      s.onCallTarget = s.mortarTarget = s.casTarget = s.planeTarget = -1;
      s.onCallStart = s.mortarStart = s.casStart = s.planeStart = 0;
      s.planeStrikeTime = s.casStrikeTime = -1;
      s.planePassDirection = s.casPassDirection = 0xFFFF;
      s.planeVehicle = s.casVehicle = 255;
    }
    for (auto& row : g_supportExpiry)
      for (i32& e : row) e = 100000;
    // The fixed items: 3 the OnCall gun (type 58, not in this table), 4 and 5 the mortars.
    ItemNo(3).weaponType = 58;
    ItemNo(4).weaponType = 2;
    ItemNo(5).weaponType = 2;
  }
  void TearDown() override {
    Rand_ResetAuxForTest();
    g_simHooks.clear();
    VActor_ResetAirPasses();
    TeamWorld::TearDown();
  }
  SideSupport& Side(i32 side) { return g_battle->mapBlock.support[side]; }
  // Drive side 0 through the clock units after the present one up to `to`.
  void RunTo(i32 to) {
    while (g_battleClock < to) {
      ++g_battleClock;
      COM_DriveSupportLive(g_battle, 0);
    }
  }
};

// A volley whenever more than 20 units have passed: called at 100, 6 at 121, the last 6
// at 142; the mission is then over and the next is (d % 3 + 2) x 6.
TEST_F(Support, MortarMissionOfTwelveFiresTwoVolleys) {
  Side(0).mortarCalls = 2;
  Side(0).mortarRounds = 12;
  COM_DriveSupportLive(g_battle, 0);
  ASSERT_EQ(Side(0).mortarAvailable, 1);
  ASSERT_EQ(COM_CallMortarStrike(0, 200, 200), 1);
  EXPECT_EQ(Side(0).mortarTarget, 5 * 12 + 5);
  EXPECT_EQ(Side(0).mortarCalls, 1);
  RunTo(120);
  EXPECT_EQ(Side(0).mortarRounds, 12u);
  RunTo(121);
  EXPECT_EQ(Side(0).mortarRounds, 6u);
  EXPECT_EQ(Side(0).mortarLastRound, 121u);
  RunTo(141);
  EXPECT_EQ(Side(0).mortarRounds, 6u);
  RunTo(142);
  EXPECT_EQ(Side(0).mortarTarget, -1);
  const u32 next = Side(0).mortarRounds;
  EXPECT_TRUE(next == 12 || next == 18 || next == 24) << next;
  // The availability byte stayed set through the mission.
  EXPECT_EQ(Side(0).mortarAvailable, 1);
}

TEST_F(Support, OnCallMissionOfEighteenFiresThreeSalvos) {
  Side(0).onCallCalls = 1;
  Side(0).onCallRounds = 18;
  Side(0).onCallAvailable = 1;
  ASSERT_EQ(COM_CallOnCallStrike(0, 200, 200), 1);
  EXPECT_EQ(Side(0).onCallCalls, 0);
  const u32 left[][2] = {{250, 18}, {251, 12}, {401, 12}, {402, 6}, {552, 6}};
  for (const auto& [clock, rounds] : left) {
    RunTo(static_cast<i32>(clock));
    EXPECT_EQ(Side(0).onCallRounds, rounds) << "clock " << clock;
  }
  RunTo(553);
  EXPECT_EQ(Side(0).onCallTarget, -1);
  const u32 next = Side(0).onCallRounds;
  EXPECT_TRUE(next == 6 || next == 12 || next == 18) << next;
}

// Windows that have not opened yet (start 50): at clock 0 only the aircraft are
// withdrawn; from clock 1 the artillery too.
TEST_F(Support, AtClockZeroOnlyTheAircraftAreWithdrawn) {
  SideSupport& s = Side(0);
  s.onCallStart = s.mortarStart = s.casStart = s.planeStart = 50;
  s.onCallCalls = s.mortarCalls = s.casCalls = s.planeCalls = 1;
  s.onCallAvailable = s.mortarAvailable = s.casAvailable = s.planeAvailable = 1;
  g_battleClock = 0;
  COM_DriveSupportLive(g_battle, 0);
  EXPECT_EQ(s.planeAvailable, 0);
  EXPECT_EQ(s.casAvailable, 0);
  EXPECT_EQ(s.onCallAvailable, 1);
  EXPECT_EQ(s.mortarAvailable, 1);
  g_battleClock = 1;
  COM_DriveSupportLive(g_battle, 0);
  EXPECT_EQ(s.onCallAvailable, 0);
  EXPECT_EQ(s.mortarAvailable, 0);
}

// Open windows in the order Plane, CAS, OnCall, Mortar; a kind without calls, or with its
// target set, is left alone; past the closing time the byte is cleared.
TEST_F(Support, OpenWindowsMakeTheKindsAvailable) {
  SideSupport& s = Side(0);
  s.planeCalls = s.casCalls = s.mortarCalls = 1;
  s.mortarTarget = 7;
  COM_DriveSupportLive(g_battle, 0);
  EXPECT_EQ(s.planeAvailable, 1);
  EXPECT_EQ(s.casAvailable, 1);
  EXPECT_EQ(s.onCallAvailable, 0);  // no calls
  EXPECT_EQ(s.mortarAvailable, 0);  // a target is set
  EXPECT_NE(g_simHooks.find("hook SAI_EnableSupportA 0\nhook SAI_EnableSupportB 0\n"),
            std::string::npos)
      << g_simHooks;
  g_supportExpiry[3][0] = 100;  // the Plane closes at 100
  g_battleClock = 101;
  COM_DriveSupportLive(g_battle, 0);
  EXPECT_EQ(s.planeAvailable, 0);
  EXPECT_EQ(s.casAvailable, 1);
}

TEST_F(Support, ArtilleryCallsWhileUnavailableAnswerZero) {
  Side(0).mortarCalls = 3;
  EXPECT_EQ(COM_CallMortarStrike(0, 200, 200), 0);
  EXPECT_EQ(COM_CallOnCallStrike(0, 200, 200), 0);
  EXPECT_EQ(Side(0).mortarCalls, 3);
  EXPECT_EQ(Side(0).mortarTarget, -1);
  EXPECT_EQ(Side(0).onCallTarget, -1);
}

// Values from client packets: a side outside 0..1 or a point off the map is refused;
// negative pixels count as 0.
TEST_F(Support, CallsRefuseBadSidesAndPointsOffTheMap) {
  for (SideSupport& s : g_battle->mapBlock.support) s.mortarAvailable = s.onCallAvailable = 1;
  EXPECT_EQ(COM_CallMortarStrike(2, 200, 200), 0);
  EXPECT_EQ(COM_CallMortarStrike(-1, 200, 200), 0);
  EXPECT_EQ(COM_CallMortarStrike(0, 480, 200), 0);
  EXPECT_EQ(COM_CallOnCallStrike(1, 200, 480), 0);
  EXPECT_EQ(Side(0).mortarTarget, -1);
  EXPECT_EQ(Side(1).onCallTarget, -1);
  EXPECT_EQ(COM_CallMortarStrike(1, -30, 479), 1);
  EXPECT_EQ(Side(1).mortarTarget, 11 * 12);
  Side(0).casAvailable = 1;
  i32 x = 485, y = 5;
  EXPECT_EQ(COM_CallCasStrike(0, &x, &y), -1);
  x = 5;
  EXPECT_EQ(COM_CallCasStrike(3, &x, &y), -1);
  EXPECT_EQ(Side(0).casCalls, 0);
  EXPECT_EQ(Side(0).casTarget, -1);
}

// An OnCall call while the battle is set up does not count; a Mortar call always does.
TEST_F(Support, OnCallCallDuringTheSetUpIsNotCounted) {
  Side(0).onCallAvailable = Side(0).mortarAvailable = 1;
  Side(0).onCallCalls = Side(0).mortarCalls = 2;
  g_battleSettingUp = 1;
  EXPECT_EQ(COM_CallOnCallStrike(0, 50, 50), 1);
  EXPECT_EQ(COM_CallMortarStrike(0, 50, 50), 1);
  g_battleSettingUp = 0;
  EXPECT_EQ(Side(0).onCallCalls, 2);
  EXPECT_EQ(Side(0).mortarCalls, 1);
  EXPECT_EQ(Side(0).onCallTarget, 13);
}

TEST_F(Support, GivingSupportOpensAWindowOfEighteenThousand) {
  g_battleClock = 700;
  COM_GivePlaneSupport(1);
  EXPECT_EQ(Side(1).planeCalls, 1);
  EXPECT_EQ(Side(1).planeDuration, 18000);
  EXPECT_EQ(Side(1).planeStart, 700);
  EXPECT_EQ(g_supportExpiry[3][1], 18700);
  COM_GiveOnCallSupport(0);
  EXPECT_EQ(Side(0).onCallCalls, 1);
  EXPECT_EQ(Side(0).onCallRounds, 18u);
  EXPECT_EQ(g_supportExpiry[0][0], 18700);
}

// The pass direction comes from the second generator (41, 35, 62, 4, 97 & 127 from its
// start). At pixel (5, 5) a start 450 pixels out lies on the map only for an angle of
// 0..90 degrees, (d + 160) x 2 pi / 128: the fifth draw, 97, is the first that fits.
TEST_F(Support, CasCallDrawsThePassDirectionFromTheSecondGenerator) {
  Side(0).casAvailable = 1;
  Side(0).casCalls = 2;
  i32 x = 7, y = 3;  // element 0 of tile 0: centre (5, 5)
  EXPECT_EQ(COM_CallCasStrike(0, &x, &y), 97);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(Side(0).casPassDirection, 97);
  EXPECT_EQ(Side(0).casTarget, 0);
  EXPECT_EQ(Side(0).casTargetSub, 0);
  EXPECT_EQ(Side(0).casCalls, 1);
  EXPECT_EQ(Side(0).casAvailable, 0);
  EXPECT_EQ(Side(0).casRunRequested, 1);
  EXPECT_EQ(Rand_GetSeed(), 1);  // the game generator is untouched
  // No second call while the run is requested.
  Side(0).casAvailable = 1;
  EXPECT_EQ(COM_CallCasStrike(0, &x, &y), -1);
}

// Pixel (285, 125), element 0 of tile (7, 3): none of the first sixteen draws (41, 35,
// 62, 4, 97, 108, 86, 46, 82, 16, 73, 113, 113, 59, 105, 107) starts on the map; of
// 0..127 only 14 does (129 degrees: x 285 - 285 = 0, y 125 + 347 = 472).
TEST_F(Support, PlaneCallTriesEveryDirectionAfterSixteenDraws) {
  Side(0).planeAvailable = 1;
  Side(0).planeCalls = 1;
  i32 x = 289, y = 129;
  EXPECT_EQ(COM_CallPlaneStrike(0, &x, &y), 14);
  EXPECT_EQ(x, 285);
  EXPECT_EQ(y, 125);
  EXPECT_EQ(Side(0).planeTarget, 3 * 12 + 7);
  EXPECT_EQ(Side(0).planePassDirection, 14);
}

// On a 10 x 10 map (400 pixels) no pass of 450 pixels starts on the map from the centre.
TEST_F(Support, CasCallAtTheCentreOfASmallMapIsRefusedUnchanged) {
  g_mapWidth = g_mapHeight = 10;
  Side(0).casAvailable = 1;
  Side(0).casCalls = 1;
  const SideSupport before = Side(0);
  i32 x = 200, y = 200;
  EXPECT_EQ(COM_CallCasStrike(0, &x, &y), -1);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(Side(0).casCalls, 1);
  EXPECT_EQ(Side(0).casAvailable, 1);
  EXPECT_EQ(Side(0).casTarget, -1);
  EXPECT_EQ(Side(0).casRunRequested, 0);
  EXPECT_EQ(Side(0).casPassDirection, before.casPassDirection);
  EXPECT_EQ(Rand_GetSeed(), 1);
}

// A requested run starts once: the effect and the pass at the target element's centre.
TEST_F(Support, RequestedRunStartsThePass) {
  Side(1).planeAvailable = 1;
  Side(1).planeCalls = 1;
  i32 x = 7, y = 3;
  ASSERT_EQ(COM_CallPlaneStrike(1, &x, &y), 97);
  g_simHooks.clear();
  COM_DriveSupportLive(g_battle, 1);
  EXPECT_NE(g_simHooks.find("hook Fx_StartEffect 198 4 5 5\nhook VActor_StartPlanePass 1 97\n"),
            std::string::npos)
      << g_simHooks;
  EXPECT_EQ(Side(1).planeRunRequested, 0);
  // The view's pass over (5, 5) from direction 97 starts at about (455, 18) inside the
  // map of 480 pixels, steps back once off it and once more: the strike falls at 100 + 2
  // + 35.
  EXPECT_EQ(Side(1).planeStrikeTime, 137);
  g_simHooks.clear();
  COM_DriveSupportLive(g_battle, 1);
  EXPECT_EQ(g_simHooks.find("VActor_StartPlanePass"), std::string::npos);
}

// A replayed Plane call starts the pass through the battle screen: over the centre of
// tile 14's first element, (85, 45), the start at about (535, 58) is already off the map,
// so the strike falls at 101 + 1 + 35.
TEST_F(Support, ReplayedPlaneCallStartsThePass) {
  g_battle->replaying = 1;
  Side(0).onCallStart = Side(0).mortarStart = Side(0).casStart = -1;
  Side(0).planeStart = 101;
  Side(0).planeTarget = 14;
  Side(0).planeTargetSub = 0;
  Side(0).planePassDirection = 97;
  COM_DriveSupportReplay(0, g_battle);
  EXPECT_EQ(Side(0).planeStrikeTime, -1);
  g_battleClock = 101;
  COM_DriveSupportReplay(0, g_battle);
  EXPECT_NE(g_simHooks.find("hook uimodes_ShowPlanePassForSide 0\n"), std::string::npos);
  EXPECT_EQ(Side(0).planeStrikeTime, 137);
  EXPECT_EQ(Side(0).casStrikeTime, -1);
  g_battle->replaying = 0;
}

TEST_F(Support, ClearAirTargetClearsTheKindNamed) {
  Side(0).planeTarget = Side(0).casTarget = 9;
  Side(0).planePassDirection = Side(0).casPassDirection = 12;
  COM_ClearAirTarget(0, 0);
  EXPECT_EQ(Side(0).planeTarget, -1);
  EXPECT_EQ(Side(0).planePassDirection, 0xFFFF);
  EXPECT_EQ(Side(0).casTarget, 9);
  COM_ClearAirTarget(0, 3);
  EXPECT_EQ(Side(0).casTarget, -1);
  EXPECT_EQ(Side(0).casPassDirection, 0xFFFF);
}

// From seed 1, three draws a value: band, offset, sign.
TEST_F(Support, RandomScatterFromSeedOne) {
  Rand_SetSeed(1);
  const i32 expected[] = {-27, -56, -1, 35, -27};
  for (i32 value : expected) EXPECT_EQ(COM_RandomScatter(31), value);
}

// The bands: from seed 1 the sixth draw is 20083 (k 83: two scales, offset 15318 % 31 = 4,
// sign 27064 even), the eleventh 10699 (k 99: three scales, offset 12526 % 31 = 2, sign
// 21616 even).
TEST_F(Support, RandomScatterBandsOfTwoAndThreeScales) {
  Rand_SetSeed(1);
  for (i32 k = 0; k < 5; ++k) Rand_Next();
  EXPECT_EQ(COM_RandomScatter(31), 62 + 4);
  Rand_SetSeed(1);
  for (i32 k = 0; k < 10; ++k) Rand_Next();
  EXPECT_EQ(COM_RandomScatter(31), 93 + 2);
}

// From seed 1 the scatter draws give, for r1 then r2: 32 -> -24 and 17 -> -29 (side 1
// Mortar), 26 -> -20 and 13 -> -14 (side 0 Mortar). Home edges: side 0 west (3 pi / 2),
// side 1 east (pi / 2); spacing s = 8 (the Mortar's maxRange for ammunition 1).
struct ScatterCase {
  const char* name;
  i8 side;
  i16 spacing;
  i32 rounds;
  u32 index;
  i32 column, row;  // before
  i32 toColumn, toRow;
};
void PrintTo(const ScatterCase& c, std::ostream* os) { *os << c.name; }

// Two rounds: a = c = 1, so a = -23, c = -28; turned by pi / 2: dx = -c = 28, dy = a =
// -23; >> 3: 3 and -3.
// A line of six, round 0: a = -20, c = -5 x 8 - 14 = -54; turned by 3 pi / 2: dx = c,
// dy = -a = 20; >> 3: -7 and 2.
// Round 5 with s = 8000: c = 40000 - 14 = 39986, which as a 16-bit sum is -25550; >> 3:
// -3194.
const ScatterCase kScatterCases[] = {
    {"TwoRoundsSideOneTurnedEast", 1, 8, 2, 1, 5, 5, 8, 2},
    {"LineOfSixSideZeroTurnedWest", 0, 8, 6, 0, 9, 5, 2, 7},
    {"SumsWrapAtSixteenBits", 0, 8000, 6, 5, 5000, 5, 5000 - 3194, 7},
};

class Scatter : public Support, public ::testing::WithParamInterface<ScatterCase> {};

TEST_P(Scatter, PatternPointMovedAndTurned) {
  const ScatterCase& c = GetParam();
  Geom_InitTables();
  weaponTypes_[2].maxRange[1] = c.spacing;
  Rand_SetSeed(1);
  i32 column = c.column, row = c.row;
  COM_ScatterPoint(&column, &row, c.side, 2, c.rounds, c.index);
  EXPECT_EQ(column, c.toColumn);
  EXPECT_EQ(row, c.toRow);
}

INSTANTIATE_TEST_SUITE_P(Support, Scatter, ::testing::ValuesIn(kScatterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A replayed call shows on the screen when its time comes, and the volleys follow as live.
TEST_F(Support, ReplayShowsRecordedCallsAndFires) {
  g_battle->replaying = 1;
  Side(0).mortarStart = 101;
  Side(0).mortarTarget = 65;
  Side(0).mortarLastRound = 100;
  Side(0).mortarRounds = 6;
  Side(0).onCallStart = -1;
  Side(0).casStart = Side(0).planeStart = -1;
  COM_DriveSupportReplay(0, g_battle);
  EXPECT_EQ(Side(0).mortarStart, 101);
  EXPECT_EQ(g_simHooks.find("uimodes_"), std::string::npos);
  for (i32 c = 101; c <= 121; ++c) {
    g_battleClock = c;
    COM_DriveSupportReplay(0, g_battle);
    if (c == 101) {
      EXPECT_EQ(Side(0).mortarStart, -1);
      EXPECT_NE(g_simHooks.find("hook uimodes_ShowMortarSmokeForSide 0\n"), std::string::npos);
    }
  }
  EXPECT_EQ(Side(0).mortarTarget, -1);
  g_battle->replaying = 0;
}

// A live Mortar call recorded in ".barrage", then replayed from the file: the replay
// takes the call's values (target, clock of the last volley, rounds) at its clock and
// fires the same volleys with the same draws.
TEST_F(Support, ReplayFromTheBarrageFileFiresAsTheLiveCall) {
  const std::string path = (Run().root() / "support.barrage").string();
  Side(0).mortarCalls = 1;
  Side(0).mortarRounds = 12;
  Side(0).mortarAvailable = 1;
  g_battle->barrageStream = std::fopen(path.c_str(), "wb");
  ASSERT_NE(g_battle->barrageStream, nullptr);
  ASSERT_TRUE(Battle_RecordBarrage(&g_battle->mapBlock, g_battle->barrageStream, 0, 0));
  ASSERT_EQ(COM_CallMortarStrike(0, 200, 200), 1);
  std::fclose(g_battle->barrageStream);
  g_battle->barrageStream = nullptr;
  RunTo(142);
  const i32 liveSeed = Rand_GetSeed();
  const u32 liveNext = Side(0).mortarRounds;

  Rand_SetSeed(1);
  Side(0) = SideSupport{};
  Side(0).onCallTarget = Side(0).mortarTarget = Side(0).casTarget = Side(0).planeTarget = -1;
  Side(0).onCallStart = Side(0).mortarStart = Side(0).casStart = Side(0).planeStart = -1;
  Side(0).planeStrikeTime = Side(0).casStrikeTime = -1;
  g_battle->replaying = 1;
  g_battle->replayTimes[1] = -1;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<i32> shown;
  for (g_battleClock = 99; g_battleClock <= 142; ++g_battleClock) {
    Battle_ReplayBarrages(g_battle, file);
    g_simHooks.clear();
    COM_DriveSupportReplay(0, g_battle);
    if (g_simHooks.find("hook uimodes_ShowMortarSmokeForSide 0") != std::string::npos)
      shown.push_back(g_battleClock);
    if (g_battleClock == 100) {
      EXPECT_EQ(Side(0).mortarTarget, 65);
      EXPECT_EQ(Side(0).mortarLastRound, 100u);
    }
    if (g_battleClock == 121) {
      EXPECT_EQ(Side(0).mortarRounds, 6u);
    }
  }
  std::fclose(file);
  g_battle->replaying = 0;
  EXPECT_EQ(shown, std::vector<i32>{100});
  EXPECT_EQ(Side(0).mortarTarget, -1);
  EXPECT_EQ(Side(0).mortarRounds, liveNext);
  EXPECT_EQ(Rand_GetSeed(), liveSeed);
}

// Two tanks of player 0 (team slots 0 and 1) and his roster's readiness. The game
// generator from seed 1 gives 24836, 14008, 20239, 7475, 25104, 20083, 15318, 27064, 79,
// 18168, 10699, 12526, 21616, 25354, 14581 (last digits 6 8 9 5 4 3 8 4 9 8 9 6 6 4 1).
struct BreakdownCase {
  const char* name;
  u32 readiness;    // 99: no roster
  i32 drawsBefore;  // draws made from seed 1 before the breakdowns
  u8 broken[2];     // Immobilized after, per tank
  i32 draws;        // draws the breakdowns made
  const char* messages;
};
void PrintTo(const BreakdownCase& c, std::ostream* os) { *os << c.name; }

class Breakdowns : public Support, public ::testing::WithParamInterface<BreakdownCase> {
 protected:
  void SetUp() override {
    Support::SetUp();
    groups_[0] = BattleGroup{};
    groups_[0].side = 0;
    savedGroups_ = g_battleGroups;
    savedGroupCount_ = g_battleGroupCount;
    g_battleGroups = groups_;
    g_battleGroupCount = 1;
    rosters_ = std::make_unique<RosterSet>();
    g_battle->rosters = rosters_.get();
  }
  void TearDown() override {
    g_battle->rosters = nullptr;
    g_battleGroups = savedGroups_;
    g_battleGroupCount = savedGroupCount_;
    Support::TearDown();
  }
  BattleGroup groups_[1];
  BattleGroup* savedGroups_ = nullptr;
  i32 savedGroupCount_ = 0;
  std::unique_ptr<RosterSet> rosters_;
};

// Readiness 1 breaks down on a last digit below 3, 0 below 6; the first broken vehicle of
// the player carries message code 46, the others none.
const BreakdownCase kBreakdownCases[] = {
    {"NoRosterDrawsNothing", 99, 3, {0, 0}, 0, ""},
    {"ReadyRosterDrawsNothing", 2, 3, {0, 0}, 0, ""},
    {"PoorBothBreak", 0, 3, {2, 2}, 2,
     "hook INT_TeamMessage 0:0 \"We have broken down!\" 1 46\n"
     "hook INT_TeamMessage 0:1 \"We have broken down!\" 1 4294967295\n"},
    {"PoorOnSixNeitherBreaks", 0, 0, {0, 0}, 2, ""},
    {"FairOnFourAndFive", 1, 3, {0, 0}, 2, ""},
    {"FairSecondIsTheFirstBroken", 1, 13, {0, 2}, 2,
     "hook INT_TeamMessage 0:1 \"We have broken down!\" 1 46\n"},
};

TEST_P(Breakdowns, AtTheStart) {
  const BreakdownCase& c = GetParam();
  if (c.readiness != 99) {
    const i32 r = rosters_->AddRoster(0, 0, 0, 0);
    ASSERT_EQ(r, 0);
    rosters_->at(r)->ammoLevel2 = c.readiness;
    rosters_->playerRoster[0] = r;
  }
  for (i32 t = 0; t < 2; ++t) {
    Team& tank = MakeTeam(t, 1);
    tank.vehicle = static_cast<u8>(t);
  }
  Team& foot = MakeTeam(2, 0);  // no vehicle team: no draw
  (void)foot;
  Team& gone = MakeTeam(3, 1);  // not in action: no draw
  gone.vehicle = 1;
  gone.status = 5;
  Rand_SetSeed(1);
  for (i32 k = 0; k < c.drawsBefore; ++k) Rand_Next();
  const i32 from = Rand_GetSeed();
  g_simHooks.clear();
  COM_BreakDownVehiclesAtStart(g_battle);
  EXPECT_EQ(VehicleNo(0).damageFlags, c.broken[0]);
  EXPECT_EQ(VehicleNo(1).damageFlags, c.broken[1]);
  const i32 after = Rand_GetSeed();
  Rand_SetSeed(from);
  i32 draws = 0;
  while (Rand_GetSeed() != after && draws < 10) {
    Rand_Next();
    ++draws;
  }
  EXPECT_EQ(draws, c.draws);
  std::string messages;
  for (size_t at = 0; at < g_simHooks.size();) {
    const size_t end = g_simHooks.find('\n', at);
    const std::string line = g_simHooks.substr(at, end - at + 1);
    if (line.rfind("hook INT_TeamMessage", 0) == 0) messages += line;
    at = end + 1;
  }
  EXPECT_EQ(messages, c.messages);
}

INSTANTIATE_TEST_SUITE_P(Support, Breakdowns, ::testing::ValuesIn(kBreakdownCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The computer's side

// The driver's openings and closings switch the computer's own slots, in the order Plane,
// CAS, OnCall, Mortar; the other side's leave them alone.
TEST_F(Support, DriverSwitchesReachTheComputersSlots) {
  ai_fixture::SetComputerSide(1);
  for (i32 side : {0, 1}) {
    SideSupport& s = Side(side);
    s.planeCalls = s.casCalls = s.onCallCalls = s.mortarCalls = 1;
  }
  g_aiHooks.clear();
  COM_DriveSupportLive(g_battle, 0);
  EXPECT_EQ(g_aiHooks,
            "hook SAI_EnableSupportA 0\nhook SAI_EnableSupportB 0\n"
            "hook SAI_EnableSupportC 0\nhook SAI_EnableSupportD 0\n");
  for (char slot : {'A', 'B', 'C', 'D'}) EXPECT_FALSE(ai_fixture::SupportEnabled(slot)) << slot;

  g_aiHooks.clear();
  COM_DriveSupportLive(g_battle, 1);
  EXPECT_EQ(g_aiHooks,
            "hook SAI_EnableSupportA 1\nhook SAI_EnableSupportB 1\n"
            "hook SAI_EnableSupportC 1\nhook SAI_EnableSupportD 1\n");
  for (char slot : {'A', 'B', 'C', 'D'}) EXPECT_TRUE(ai_fixture::SupportEnabled(slot)) << slot;

  // The Plane's window closes at 100: its slot goes off for a computer on side 1 too.
  g_supportExpiry[3][1] = 100;
  g_battleClock = 101;
  g_aiHooks.clear();
  COM_DriveSupportLive(g_battle, 1);
  EXPECT_EQ(g_aiHooks, "hook SAI_DisableSupportA 1\n");
  EXPECT_FALSE(ai_fixture::SupportEnabled('A'));
  EXPECT_TRUE(ai_fixture::SupportEnabled('B'));
  ai_fixture::SetComputerSide(255);
}

// Outside a network game the computer's Plane pass is the side's Plane call at the point:
// over (5, 5) the first direction that starts on the map is 97 (see above).
TEST_F(Support, ComputersPlanePassCallsThePlaneStrike) {
  GameState state{};
  GameState* saved = g_gameState;
  g_gameState = &state;
  for (u32 network : {1u, 0u}) {
    state.networkGame = network;
    Rand_ResetAuxForTest();
    Side(1).planeAvailable = 1;
    Side(1).planeCalls = 1;
    g_battleHooks.clear();
    uimodes_StartPlanePass(7, 3, 1);
    EXPECT_EQ(g_battleHooks, "hook uimodes_StartPlanePass 7 3 1\n");
    if (network) {
      EXPECT_EQ(Side(1).planeTarget, -1);
      EXPECT_EQ(Side(1).planeCalls, 1);
    } else {
      EXPECT_EQ(Side(1).planeTarget, 0);
      EXPECT_EQ(Side(1).planeCalls, 0);
      EXPECT_EQ(Side(1).planeRunRequested, 1);
      EXPECT_EQ(Side(1).planePassDirection, 97);
    }
  }
  // The CAS pass likewise.
  Rand_ResetAuxForTest();
  Side(0).casAvailable = 1;
  Side(0).casCalls = 1;
  g_battleHooks.clear();
  uimodes_StartCasPass(7, 3, 0);
  EXPECT_EQ(g_battleHooks, "hook uimodes_StartCasPass 7 3 0\n");
  EXPECT_EQ(Side(0).casTarget, 0);
  EXPECT_EQ(Side(0).casPassDirection, 97);
  g_gameState = saved;
}

}  // namespace
}  // namespace team_test
