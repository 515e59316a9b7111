// The display layer in this process: a game run with settings from a TQVM.INI of the
// test's own, the display's modes and pixel format from the environment, and the
// display released again after each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/errors_fixture.h"
#include "support/scoped_env.h"
#include "front/front.h"
#include "gfx/gfx.h"
#include "support/install_fixture.h"
#include "view/view.h"

namespace ddraw_test {

namespace fs = std::filesystem;
using report_test::GameRun;
using report_test::ScopedEnv;

inline const char kLibrary[] = R"({
  "version": "2.03.4.5",
  "strings": {
    "2054": "no display mode",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing",
    "30239": "settings file failed",
    "30410": "No usable display mode.",
    "30468": "\\",
    "30469": "%s%s",
    "30625": "File: %s [%s] Line: %d",
    "30546": "Undetermined display error.",
    "30628": "Test Error"
  },
  "dialogs": {},
  "accelerators": {}
})";

class Display : public ::testing::Test {
 protected:
  // Modes and pixel format for the test; null leaves the variable unset.
  void Start(const char* modes, const char* pixels, const std::string& ini,
             const char* library = kLibrary) {
    ASSERT_TRUE(run_.Start({}, library));
    modes_ = std::make_unique<Env>("TQVM_MODES", modes);
    pixels_ = std::make_unique<Env>("TQVM_PIXELS", pixels);
    config_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (run_.root() / "config").c_str());
    oldFolder_ = fs::current_path();
    fs::current_path(run_.game());
    savedGameState_ = g_gameState;
    g_gameState = nullptr;
    ResetTable();
    ASSERT_TRUE(tqvm_test::WriteFile(run_.game() / "TQVM.INI", ini));
    ASSERT_TRUE(Settings_OpenFile());
    Settings_LoadAtStartup();
    started_ = true;
  }
  void TearDown() override {
    dd_Release();
    g_pixel555 = 1;
    MapView_SetFitSize(0, 0, true);
    if (!started_) return;
    ResetTable();
    delete g_gameState;
    g_gameState = savedGameState_;
    fs::current_path(oldFolder_);
    g_fatalErrorShown = 0;
  }

  static void ResetTable() {
    Settings_FreeStrings();
    for (SettingEntry& entry : g_settingsTable) {
      entry.value = entry.defaultValue;
      entry.loaded = 0;
    }
    g_settingsTable[SETTING_SCREEN_X].text = nullptr;
    g_settingsTable[SETTING_SCREEN_Y].text = nullptr;
    g_settingsFileOpen = 0;
    g_settingsPath[0] = '\0';
  }

  // The value of a key as the file on disk holds it; empty when missing.
  std::string Key(const std::string& key) const {
    for (const std::string& line : tqvm_test::ReadLines(run_.game() / "TQVM.INI"))
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
  }

  std::vector<std::string> Fatals() {
    std::vector<std::string> texts = run_.BoxTexts();
    g_fatalErrorShown = 0;
    return texts;
  }

  using Env = tqvm_test::ScopedEnv;

  GameRun run_;
  std::unique_ptr<Env> modes_, pixels_;
  std::unique_ptr<ScopedEnv> config_;
  fs::path oldFolder_;
  GameState* savedGameState_ = nullptr;
  bool started_ = false;
};

}  // namespace ddraw_test
