// The sample meeting engagement with both sides built as the battle set-up builds them,
// then the battle step's set-up call: the battle the step's tests run on.
#pragma once

#include "sim/step_stand_ins.h"
#include "sim/vehicle_fixture.h"

#include "ai/ai.h"
#include "app/errors_fixture.h"
#include "battle/battle.h"
#include "core/random.h"
#include "data/game_data.h"
#include "data/units_setup.h"
#include "front/front.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace meeting_test {

const char kSampleLibrary[] = R"({
  "version": "2.03.4.5",
  "strings": {
    "28465": "The file %s could not be opened.",
    "28779": "on station", "28781": "We have broken down!", "28834": "Artillery ready",
    "28836": "Mortars ready", "28838": "ready for close support",
    "30025": "Caption One", "30026": "Caption Two", "30027": "Text missing",
    "30468": "\\", "30469": "%s%s", "30628": "Test Error",
    "31066": "Army Battle Group", "31067": "OPFOR Battle Group"
  },
  "dialogs": {}, "accelerators": {}
})";

// The library above with the simulation's own texts of the sample installation in front
// of its strings, so that the rules' messages find their texts.
inline std::string SampleLibraryWithSimTexts() {
  std::string library = kSampleLibrary;
  // The strategic layer names its units from texts of its own.
  for (const char* file : {"sim.json", "ai.json"}) {
    std::ifstream in(std::filesystem::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) / "resources" /
                     "strings" / file);
    std::stringstream all;
    all << in.rdbuf();
    std::string texts = all.str();
    const size_t open = texts.find('{'), close = texts.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close <= open) continue;
    texts = texts.substr(open + 1, close - open - 1);
    const std::string key = "\"strings\": {";
    const size_t at = library.find(key) + key.size();
    library.insert(at, texts + ",");
  }
  return library;
}

class Meeting : public ::testing::Test {
 protected:
  // Before SetUp: the set-up call runs the stand-ins too.
  step_test::StandIns standIns_;
  void SetUp() override {
    ASSERT_TRUE(run_.Start("", SampleLibraryWithSimTexts().c_str()));
    ASSERT_TRUE(run_.OpenDataFolders());
    ASSERT_TRUE(run_.InstallSampleTables());
    ASSERT_EQ(Tbl_LoadDataTables(), 1);
    ASSERT_TRUE(BG_CreateDefaultBattleGroups(&g_battleGroups, &g_battleGroupCount));
    Battle_Construct(&battle_);
    savedScenario_ = g_battleScenario;
    savedBattle_ = g_battle;
    savedState_ = g_gameState;
    savedSides_ = g_numSides;
    savedClockStep_ = g_clockStep;
    g_battleScenario = &scenario_;
    g_battle = &battle_;
    g_gameState = &state_;
    g_numSides = 2;
    const std::string path =
        (tqvm_test::SampleDataFolder("battles") / "built" / "VelmontMeeting").string();
    ASSERT_EQ(Battle_LoadEngagement(path.c_str(), &battle_, true), 1);
    units_test::SideRosters sides;
    ASSERT_TRUE(units_test::FindSideRosters(&sides));
    Rand_SetSeed(1);
    ASSERT_TRUE(units_test::MakeWeaponItems(sides));
    units_test::BuildSides(sides);
    n_ = static_cast<u16>(std::max(g_soldierCount[0], g_soldierCount[1]));
    ASSERT_GT(n_, 0);
    // No support target, strike or pass yet, as the battle's reset leaves them.
    for (SideSupport& s : battle_.mapBlock.support) {
      s.onCallTarget = s.mortarTarget = s.casTarget = s.planeTarget = -1;
      s.casStrikeTime = s.planeStrikeTime = -1;
      s.casPassDirection = s.planePassDirection = 0xFFFF;
    }

    // The set-up call, then what the battle screen does before the first running step.
    g_battleClock = 0;
    g_firstStepPending = 1;
    g_battleSettingUp = 1;
    COM_RunBattleStep(&battle_, 0);
    g_firstStepPending = 0;
    g_simHooks.clear();
  }
  // The engagement's map from the sample data (under ASSERT_NO_FATAL_FAILURE).
  void LoadMap() {
    const std::filesystem::path map = std::filesystem::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) /
                                      "maps" / (std::string(scenario_.GetMapName()) + ".txt");
    ASSERT_EQ(Map_LoadMapTileData(map.c_str()), 1) << g_errorText;
  }
  void TearDown() override {
    g_clockStep = savedClockStep_;
    g_battleClock = 0;
    g_sliceIndex = 0;
    g_battleSettingUp = 0;
    SCN_ReleaseScenarioData();
    g_numSides = savedSides_;
    g_battleScenario = savedScenario_;
    g_battle = savedBattle_;
    g_gameState = savedState_;
    Battle_Destroy(&battle_);
    BG_FreeBattleGroups();
    Tbl_FreeDataTables();
  }

  // One call with the driver's slice size; the hooks it called.
  std::string Step() {
    g_simHooks.clear();
    COM_RunBattleStep(&battle_, n_);
    return g_simHooks;
  }

  report_test::GameRun run_;
  Battle battle_{};
  BattleScenario scenario_;
  GameState state_{};
  BattleScenario* savedScenario_ = nullptr;
  Battle* savedBattle_ = nullptr;
  GameState* savedState_ = nullptr;
  i32 savedSides_ = 2;
  i32 savedClockStep_ = 5;
  u16 n_ = 0;
};

}  // namespace meeting_test
