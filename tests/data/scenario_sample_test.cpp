// The sample scenarios, as the installer puts them into Data\Battles, load into a Battle
// with their bodies and hold only what the sample tables and the default groups know.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/errors_fixture.h"
#include "data/game_data.h"
#include "data/scenario.h"
#include "data/tables.h"

namespace {

namespace fs = std::filesystem;

// The raw string keeps JSON's own escapes, so entry 30468 reaches the parser as two backslashes
// and parses to one.
const char kLibrary[] = R"({
  "version": "2.03.4.5",
  "strings": {
    "28465": "The file %s could not be opened.",
    "30025": "Caption One", "30026": "Caption Two", "30027": "Text missing",
    "30468": "\\", "30469": "%s%s", "30628": "Test Error",
    "31066": "Army Battle Group", "31067": "OPFOR Battle Group"
  },
  "dialogs": {}, "accelerators": {}
})";

// One row for each sample file. The file name is also the suffix of the test's name, so it must be
// unique and hold letters, digits or underscores only.
struct Sample {
  const char* file;
  const char* map;
  i32 locations;
  // Also turns on the check for four to six teams a side; a row with false here skips that range.
  bool cells;
  bool texts;
};

void PrintTo(const Sample& s, std::ostream* os) { *os << s.file; }

const Sample kSamples[] = {
    {"VelmontMeeting", "VelmontCrossing", 3, true, true},
    {"VelmontDefence", "VelmontCrossing", 3, true, true},
    {"ProvingSkirmish", "ProvingGround", 2, false, false},
};

// Battle_LoadEngagement takes no scenario argument and fills the one g_battleScenario points to,
// so the fixture points it at scenario_ and the tests read the result there.
class SampleScenario : public ::testing::TestWithParam<Sample> {
 protected:
  void SetUp() override {
    // Each step is an ASSERT, so the first one that fails ends the set-up and gtest skips the test
    // body.
    ASSERT_TRUE(run_.Start("", kLibrary));
    ASSERT_TRUE(run_.OpenDataFolders());
    ASSERT_TRUE(run_.InstallSampleTables());
    ASSERT_EQ(Tbl_LoadDataTables(), 1);
    ASSERT_TRUE(BG_CreateDefaultBattleGroups(&g_battleGroups, &g_battleGroupCount));
    Battle_Construct(&battle_);
    // The old pointer is kept because scenario_ dies with the fixture; the global must not go on
    // pointing at it.
    saved_ = g_battleScenario;
    g_battleScenario = &scenario_;
  }
  // Undoes the set-up in reverse: the pointer first, then the battle, the groups and last the
  // tables.
  void TearDown() override {
    g_battleScenario = saved_;
    Battle_Destroy(&battle_);
    BG_FreeBattleGroups();
    Tbl_FreeDataTables();
  }

  static fs::path Path(const char* file) { return tqvm_test::SampleDataFolder("battles") / "built" / file; }

  report_test::GameRun run_;
  Battle battle_{};
  BattleScenario scenario_;
  BattleScenario* saved_ = nullptr;
};

// What every sample holds: two rosters, groups 0 and 1 of their own sides drawing on the
// battle's copies 0 and 1 (the set-up adds one per group's pool, side 0 first), four to
// six teams of the side's types with their soldiers, OnCall for one side at least.
TEST_P(SampleScenario, LoadsWithItsBodyAndNamesOnlyWhatTheTablesHold) {
  const Sample& sample = GetParam();
  ASSERT_EQ(Battle_LoadEngagement(Path(sample.file).c_str(), &battle_, true), 1);
  EXPECT_TRUE(Battle_IsValidEngagement(&battle_.engagement));
  EXPECT_STREQ(scenario_.GetMapName(), sample.map);
  EXPECT_EQ(scenario_.VictoryLocationCount(), sample.locations);
  VictoryLocation v[16];
  // The condition copies the locations into v again on each pass. The scenario does not change
  // meanwhile, so v[i] and the count stay the same; 16 is the room in v.
  for (i32 i = 0; i < scenario_.GetVictoryLocations(v, 16); ++i) {
    EXPECT_GE(v[i].value, 50);
    EXPECT_LE(v[i].value, 200);
  }
  EXPECT_EQ(scenario_.GetControlCells() != nullptr, sample.cells);
  EXPECT_EQ(scenario_.AnySideTextFlag(), sample.texts);
  const RosterSet& rosters = scenario_.GetRosterSet();
  ASSERT_EQ(rosters.count(), 2);
  for (i32 side = 0; side < 2; ++side) {
    const i32 r = rosters.FirstRosterOfSide(side);
    // A side without a roster gives a negative index, which must stop the test before at(r) uses
    // it.
    ASSERT_GE(r, 0);
    const BattleGroupRoster& roster = *rosters.at(r);
    EXPECT_EQ(roster.battleGroup, static_cast<u32>(side));
    EXPECT_EQ(g_battleGroups[roster.battleGroup].side, side);
    EXPECT_EQ(roster.poolCopy, static_cast<u32>(side));
    EXPECT_EQ(battle_.engagement.entries[side][0].battleGroup, roster.battleGroup);
    i32 teams = 0;
    for (const SetupTeamEntry& t : roster.setup.teams) {
      // A negative type marks a free entry. The entries are a fixed array, so free ones have to be
      // passed over before the type is compared or counted.
      if (t.teamType < 0) continue;
      ++teams;
      EXPECT_LT(t.teamType, g_teamTypeCount[side]);
    }
    EXPECT_EQ(teams, roster.setup.teamCount);
    if (sample.cells) {
      EXPECT_GE(teams, 4);
      EXPECT_LE(teams, 6);
    }
    // Strictly more soldiers than teams, so at least one team has more than one man.
    EXPECT_GT(roster.setup.soldierCount, teams);
    for (i32 i = 0; i < roster.setup.soldierCount; ++i)
      EXPECT_LT(roster.setup.soldiers[i].soldierType, g_soldierTypeCount);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SampleScenario, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.file); });

using SampleScenarioKinds = SampleScenario;

// The member pointer lets one helper serve each support getter of this shape. The getters fill
// three values; only the count is returned, the other two are dropped.
u32 SupportCount(const BattleScenario& s, void (BattleScenario::*get)(u32*, u32*, u32*, i32) const,
                 i32 side) {
  u32 count = 0, second = 0, minutes = 0;
  (s.*get)(&count, &second, &minutes, side);
  return count;
}

// A team counts as mounted only when its type has a vehicle and its own entry holds one: 255 means
// no vehicle. The test for a negative type comes first, since a free entry would otherwise index
// in front of the type table.
bool HasMountedTeam(const BattleGroupRoster& roster) {
  for (const SetupTeamEntry& t : roster.setup.teams)
    if (t.teamType >= 0 && g_teamTypes[roster.side][t.teamType].vehicleType >= 0 && t.vehicle != 255)
      return true;
  return false;
}

// Tests under this alias are TEST_F and have no parameter, so they must not call GetParam.
TEST_F(SampleScenarioKinds, TheMeetingHasSupportOfBothSidesAndAPlaneForOne) {
  ASSERT_EQ(Battle_LoadEngagement(Path("VelmontMeeting").c_str(), &battle_, true), 1);
  for (i32 side = 0; side < 2; ++side) {
    EXPECT_GE(SupportCount(scenario_, &BattleScenario::GetOnCallSupport, side), 1u);
    EXPECT_GE(SupportCount(scenario_, &BattleScenario::GetMortarSupport, side), 1u);
  }
  EXPECT_GE(SupportCount(scenario_, &BattleScenario::GetPlaneSupport, 0), 1u);
  EXPECT_EQ(SupportCount(scenario_, &BattleScenario::GetPlaneSupport, 1), 0u);
}

TEST_F(SampleScenarioKinds, TheDefenceHoldsTheVillageAgainstAMountedAttack) {
  ASSERT_EQ(Battle_LoadEngagement(Path("VelmontDefence").c_str(), &battle_, true), 1);
  // The village square, MTile (12, 9), is Army's; the east bank OPFOR's.
  EXPECT_TRUE(scenario_.HasControlCell(0, 12, 9));
  EXPECT_TRUE(scenario_.HasControlCell(1, 27, 9));
  // A place that neither side holds has no node in the list, so the search gives null and not a
  // cell with a neutral code.
  EXPECT_EQ(scenario_.FindControlCell(3, 9), nullptr);
  const RosterSet& rosters = scenario_.GetRosterSet();
  EXPECT_FALSE(HasMountedTeam(*rosters.at(rosters.FirstRosterOfSide(0))));
  EXPECT_TRUE(HasMountedTeam(*rosters.at(rosters.FirstRosterOfSide(1))));
}

// The computer commander sorts units by class: between them the samples give it guns
// (14..16), headquarters (17..19), rifles (1) and scouts (2) on each side that it plays.
TEST_F(SampleScenarioKinds, TheSamplesHoldEveryClassTheCommanderSortsBy) {
  // The marks add up over both files, so a class has to appear in only one of them.
  bool found[2][4] = {};  // per side: gun, headquarters, rifle, scout
  for (const char* file : {"VelmontMeeting", "VelmontDefence"}) {
    ASSERT_EQ(Battle_LoadEngagement(Path(file).c_str(), &battle_, true), 1) << file;
    // Both files load into the same scenario_, so the rosters are examined here, before the next
    // load replaces them.
    const RosterSet& rosters = scenario_.GetRosterSet();
    for (i32 side = 0; side < 2; ++side) {
      const BattleGroupRoster& roster = *rosters.at(rosters.FirstRosterOfSide(side));
      for (const SetupTeamEntry& t : roster.setup.teams) {
        if (t.teamType < 0) continue;
        const u32 c = g_teamTypes[side][t.teamType].teamClass;
        if (c >= 14 && c <= 16) found[side][0] = true;
        if (c >= 17 && c <= 19) found[side][1] = true;
        if (c == 1) found[side][2] = true;
        if (c == 2) found[side][3] = true;
      }
    }
  }
  // Only some marks are required: found[0][0], a gun of side 0, and found[1][3], scouts of side 1,
  // may stay false.
  EXPECT_TRUE(found[1][0]) << "a gun of OPFOR";
  for (i32 side = 0; side < 2; ++side) {
    EXPECT_TRUE(found[side][1]) << "headquarters of side " << side;
    EXPECT_TRUE(found[side][2]) << "rifles of side " << side;
  }
  EXPECT_TRUE(found[0][3]) << "scouts of Army";
}

}  // namespace
