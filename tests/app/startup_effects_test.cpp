// The game initialisation in this process over a temporary installation of the sample
// data: each step that leaves something behind (a file, a table, a seed, a window) is
// seen to have run, not only its marker in the trace.
#include "app/app_local.h"
#include "app/errors_fixture.h"
#include "battle/battle.h"
#include "data/data.h"
#include "gfx/cursors_fixture.h"
#include "front/front.h"
#include "sound/sound.h"
#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using report_test::ScopedEnv;

constexpr float kPi = 3.14159265358979f;

std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class StartupEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    inst_ = tqvm_test::MakeInstallationFromData(false, &error);
    ASSERT_TRUE(inst_) << error;
    const fs::path root = inst_->root.path();
    trace_ = root / "trace.txt";
    ASSERT_TRUE(tqvm_test::WriteFile(root / "script.txt", ""));
    env_.push_back(std::make_unique<ScopedEnv>("TQVM_DISPLAY", "headless"));
    env_.push_back(std::make_unique<ScopedEnv>("TQVM_SCRIPT", (root / "script.txt").c_str()));
    env_.push_back(std::make_unique<ScopedEnv>("TQVM_TRACE", trace_.c_str()));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", inst_->config.c_str()));
    env_.push_back(std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", inst_->runtime.c_str()));
    env_.push_back(std::make_unique<ScopedEnv>("HOME", inst_->home.c_str()));
    ASSERT_TRUE(sys::init());
    // A fatal error returns instead of ending the test.
    g_shutdownStarted = 1;
    g_fatalErrorShown = 0;
    previousFolder_ = sys::current_folder();
    report_test::GameRun::SetHomeFolder(inst_->game);
    ASSERT_TRUE(App_ChangeToHomeFolder());
    Res_LoadLibrary();
    ASSERT_NE(Res_GetModule(), nullptr);
    savedSkipFirstActivation_ = g_skipFirstActivation;
    savedAppActive_ = g_appActive;
    savedAppDeactivated_ = g_appDeactivated;
  }

  void TearDown() override {
    if (g_mainWindow) sys::destroy_window(g_mainWindow);
    g_mainWindow = nullptr;
    // The start loaded the cursors; the next sys::init frees them under the game's pointers.
    cursor_test::ResetCursorState();
    // The accelerators lie in the library freed below; the first activation is a fresh
    // program's.
    g_accelerators = nullptr;
    g_skipFirstActivation = savedSkipFirstActivation_;
    g_appActive = savedAppActive_;
    g_appDeactivated = savedAppDeactivated_;
    Tbl_FreeDataTables();
    Path_FreeDataFolders();
    File_FreeFolderStrings();
    Settings_CloseFile();
    App_FreeSystemInfo();
    Res_FreeLibrary();
    App_FreePaths();
    sys::set_current_folder(previousFolder_);
    g_shutdownStarted = 0;
  }

  std::unique_ptr<tqvm_test::Installation> inst_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  fs::path trace_;
  std::string previousFolder_;
  u32 savedSkipFirstActivation_ = 1;
  u32 savedAppActive_ = 0;
  u32 savedAppDeactivated_ = 0;
};

TEST_F(StartupEffects, EachStepLeavesItsMark) {
  const fs::path log = inst_->game / "Temp" / "GenericMessage.txt";
  ASSERT_TRUE(tqvm_test::WriteFile(log, "File: old [.cpp] Line: 1 VER: 1.0.0.1: last run\n"));
  // Tables a step fills start empty, and the clock is well past 0 when the seed is
  // drawn from it.
  std::memset(g_angle128, 0, sizeof g_angle128);
  std::memset(g_dir8Angles, 0, sizeof g_dir8Angles);
  std::memset(g_dir16Angles, 0, sizeof g_dir16Angles);
  std::memset(g_orderHotkeys, 0, sizeof g_orderHotkeys);
  Rand_SetSeed(0);
  sys::sleep_ms(5000);
  const u32 before = sys::millis();

  ASSERT_TRUE(App_InitGame());
  const u32 after = sys::millis();

  // 2, 3: the settings file of the installation, made at once; the settings read from it.
  EXPECT_EQ(g_settingsFileOpen, 1u);
  const fs::path ini = inst_->game / "TQVM.INI";
  EXPECT_TRUE(fs::exists(ini));
  EXPECT_STREQ(g_settingsPath, sys::to_game_path(ini.string()).c_str());
  EXPECT_NE(g_gameState, nullptr);
  // 7: the order hotkeys from their texts.
  EXPECT_NE(g_orderHotkeys[0][0], 0);
  EXPECT_NE(g_orderHotkeys[8][1], 0);
  // 8: the volumes of the installation.
  ASSERT_NE(g_installVolume, nullptr);
  EXPECT_STREQ(File_GetVolumePath(*g_installVolume), sys::to_game_path(inst_->game.string()).c_str());
  EXPECT_NE(g_saveTempVolume, nullptr);
  EXPECT_NE(g_logVolume, nullptr);
  // 9: the main window with the library's title.
  ASSERT_NE(g_mainWindow, nullptr);
  EXPECT_STREQ(g_windowTitle, Res_GetString(30551));
  // 12
  EXPECT_EQ(g_doubleClickTime, 500u);
  // 13, 16
  EXPECT_NE(g_statusBox, nullptr);
  EXPECT_NE(g_soundThread, nullptr);
  EXPECT_NE(g_soundListener, nullptr);
  // 15: the data folders.
  ASSERT_NE(Path_GetBuffer(0), nullptr);
  EXPECT_TRUE(std::string(Path_GetBuffer(0)).ends_with("Data\\Base\\")) << Path_GetBuffer(0);
  // 17: the loading page.
  EXPECT_EQ(Screen_GetMode(), 15u);
  // 18: the seed is the clock's time at that step.
  EXPECT_GE(static_cast<u32>(Rand_GetSeed()), before);
  EXPECT_LE(static_cast<u32>(Rand_GetSeed()), after);
  // 20: the angle tables, in radians.
  EXPECT_FLOAT_EQ(g_angle128[32], kPi / 2);
  EXPECT_FLOAT_EQ(g_dir8Angles[2], kPi / 2);
  EXPECT_FLOAT_EQ(g_dir16Angles[0], kPi / 2);
  // 23: the old message log is gone and the type tables are loaded.
  EXPECT_FALSE(fs::exists(log));
  // A sample map reads only against the loaded element types.
  ASSERT_NE(Path_GetBuffer(1), nullptr);
  const std::string map = std::string(Path_GetBuffer(1)) + "ProvingGround.txt";
  EXPECT_EQ(Map_LoadMapTileData(map.c_str()), 1);
  EXPECT_EQ(g_mapTileCount, 900);
  Map_FreeMapTiles();
  // 25: the first screen is entered last.
  std::vector<std::string> trace = Lines(trace_);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), "screen first");
}

}  // namespace
