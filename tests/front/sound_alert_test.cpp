// The sound-device alert: the sound settings go off, and while ShowDSAlert is on dialog 274
// says so; its check box turns the alert off for later runs.
#include "app/app.h"
#include "front/front.h"

#include "app/app_internals.h"
#include "app/errors_fixture.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The sample installation's texts and dialogs.
std::string SampleLibrary() {
  const tqvm_test::fs::path resources =
      tqvm_test::fs::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) / "resources";
  return "{\"version\": \"1.0.0.1\", \"strings\": " +
         tqvm_test::ReadFile(resources / "strings" / "app.json") + ", \"dialogs\": " +
         tqvm_test::ReadFile(resources / "dialogs.json") + ", \"accelerators\": {}}";
}

class SoundAlert : public ::testing::Test {
 protected:
  // A settings file with every sound setting on and ShowDSAlert as given.
  void Start(const std::string& script, int showAlert) {
    library_ = SampleLibrary();
    ASSERT_TRUE(run_.Start(script, library_.c_str()));
    config_ = std::make_unique<tqvm_test::ScopedEnv>("XDG_CONFIG_HOME",
                                                     (run_.root() / "config").c_str());
    oldFolder_ = tqvm_test::fs::current_path();
    tqvm_test::fs::current_path(run_.game());
    ASSERT_TRUE(tqvm_test::WriteFile(
        run_.game() / "TQVM.INI", "[TQVM]\nShowDSAlert=" + std::to_string(showAlert) +
                                      "\nPlaySounds=1\nPlayMusic=1\nPlayVideos=1\n"));
    SaveSettings();
    ASSERT_TRUE(Settings_OpenFile());
    Settings_ReadAll();
  }
  void TearDown() override {
    if (!oldFolder_.empty()) tqvm_test::fs::current_path(oldFolder_);
    if (settingsSaved_) RestoreSettings();
  }
  // The settings file stays open on the installation that goes with this test: a later
  // Settings_Set would write to a folder that no longer exists and show a box.
  void SaveSettings() {
    std::memcpy(savedPath_, g_settingsPath, sizeof savedPath_);
    savedOpen_ = g_settingsFileOpen;
    for (u32 i = 0; i < SETTING_COUNT; ++i) {
      savedValues_[i] = g_settingsTable[i].value;
      savedLoaded_[i] = g_settingsTable[i].loaded;
    }
    settingsSaved_ = true;
  }
  void RestoreSettings() {
    Settings_CloseFile();
    std::memcpy(g_settingsPath, savedPath_, sizeof savedPath_);
    g_settingsFileOpen = savedOpen_;
    for (u32 i = 0; i < SETTING_COUNT; ++i) {
      g_settingsTable[i].value = savedValues_[i];
      g_settingsTable[i].loaded = savedLoaded_[i];
    }
  }
  std::string SettingsFile() const { return tqvm_test::ReadFile(run_.game() / "TQVM.INI"); }
  static bool Holds(const std::string& file, const std::string& line) {
    return file.find(line + "\r\n") != std::string::npos || file.find(line + "\n") != std::string::npos;
  }
  void ExpectSoundOff() const {
    const std::string file = SettingsFile();
    EXPECT_TRUE(Holds(file, "PlaySounds=0")) << file;
    EXPECT_TRUE(Holds(file, "PlayMusic=0")) << file;
    EXPECT_TRUE(Holds(file, "PlayVideos=0")) << file;
  }

  report_test::GameRun run_;
  std::string library_;
  std::unique_ptr<tqvm_test::ScopedEnv> config_;
  tqvm_test::fs::path oldFolder_;
  bool settingsSaved_ = false;
  char savedPath_[kSettingsPathSize] = {};
  u32 savedOpen_ = 0;
  u32 savedValues_[SETTING_COUNT] = {};
  u32 savedLoaded_[SETTING_COUNT] = {};
};

TEST_F(SoundAlert, OkWithTheBoxLeftClearKeepsTheAlert) {
  Start("dialog 274 1\n", 1);
  Dlg_DisableSoundAndWarn(true);
  ExpectSoundOff();
  EXPECT_EQ(run_.TraceLines("dialog "), (std::vector<std::string>{"dialog id=274 button=1"}));
  EXPECT_EQ(Settings_Get(SETTING_SHOW_DS_ALERT), 1u);
}

TEST_F(SoundAlert, TheCheckedBoxTurnsTheAlertOff) {
  // The check box is the first control that takes the focus; Enter presses OK.
  Start("key space\nkey enter\n", 1);
  Dlg_DisableSoundAndWarn(false);
  ExpectSoundOff();
  EXPECT_EQ(Settings_Get(SETTING_SHOW_DS_ALERT), 0u);
  EXPECT_TRUE(Holds(SettingsFile(), "ShowDSAlert=0")) << SettingsFile();
}

TEST_F(SoundAlert, WithTheAlertOffNoDialogIsShown) {
  Start("", 0);
  Dlg_DisableSoundAndWarn(true);
  ExpectSoundOff();
  EXPECT_TRUE(run_.TraceLines("dialog ").empty());
}

}  // namespace
