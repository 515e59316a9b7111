// The settings table and TQVM.INI in this process: where the file is found, what a
// start reads and rewrites, what every change writes at once, and the fatal errors.
#include "support/settings_defaults.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_local.h"
#include "app/errors_fixture.h"
#include "front/front.h"
#include "support/read_only_folder.h"

namespace {

namespace fs = std::filesystem;
using report_test::GameRun;
using report_test::ScopedEnv;

// The fatal boxes take their words from here by number, and the tests compare those words, so a
// text changed here must be changed in the expectations too. Text 30239 is the one seen both when
// the file cannot be opened and when an unknown id is read or set.
const char kLibrary[] = R"({
  "version": "2.03.4.5",
  "strings": {
    "2052": "unknown type while reading",
    "2053": "unknown type while saving",
    "2054": "no display mode",
    "2055": "unknown setting asked for",
    "2057": "only on/off settings switch",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing",
    "30239": "settings file failed",
    "30628": "Test Error"
  },
  "dialogs": {},
  "accelerators": {}
})";


using tqvm_test::ReadLines;

// The table as a fresh program has it.
void ResetTable() {
  // Runs before the two screen texts are nulled below. In the other order it could no longer find
  // a text that an earlier test had set there.
  Settings_FreeStrings();
  for (SettingEntry& entry : g_settingsTable) {
    entry.value = entry.defaultValue;
    entry.loaded = 0;
  }
  // With no text, the screen sizes count as not read yet, and Settings_GetIntFromText gives 0 for
  // them. The player name keeps the default text that Settings_FreeStrings put back.
  g_settingsTable[SETTING_SCREEN_X].text = nullptr;
  g_settingsTable[SETTING_SCREEN_Y].text = nullptr;
  g_settingsFileOpen = 0;
  g_settingsPath[0] = '\0';
}

// Runs each test on a temporary game folder with a freshly reset settings table. The table, the
// game state and the fatal error flag are globals of the process, so SetUp and TearDown both put
// them in a known state.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run starts first because the profile folder on the next line lies below its root.
    ASSERT_TRUE(run_.Start(Script(), kLibrary));
    config_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (run_.root() / "config").c_str());
    // The working folder belongs to the whole process, so the old one is kept for TearDown.
    oldFolder_ = fs::current_path();
    fs::current_path(run_.game());
    savedGameState_ = g_gameState;
    // Starts from null so that a non-null pointer after Settings_LoadAtStartup proves that the
    // load made a GameState.
    g_gameState = nullptr;
    ResetTable();
  }
  void TearDown() override {
    ResetTable();
    // Deletes the state that a load in the test created; the one parked by SetUp is held
    // separately and survives. A test that points g_gameState at a local object must null it
    // before it ends.
    delete g_gameState;
    g_gameState = savedGameState_;
    fs::current_path(oldFolder_);
    g_fatalErrorShown = 0;
  }

  // SetUp calls this before the run starts, so a derived fixture can supply input without
  // repeating the setup.
  virtual std::string Script() const { return {}; }
  fs::path Ini() const { return run_.game() / "TQVM.INI"; }
  fs::path ProfileIni() const {
    return run_.root() / "config" / "Quorvallen" / "Torvane Velmont" / "TQVM.INI";
  }
  // Reads the file itself and not the table, so it shows what really reached the disk. A key that
  // is not found gives nullopt, which no written text can be mistaken for.
  static std::optional<std::string> Key(const fs::path& file, const char* key) {
    std::string value;
    if (!sys::profile_read(sys::to_game_path(file.string()), "TQVM", key, &value))
      return std::nullopt;
    return value;
  }
  std::optional<std::string> Key(const char* key) const { return Key(Ini(), key); }

  // The texts of the fatal boxes so far; the next fatal error can be shown again.
  std::vector<std::string> Fatals() {
    // The list grows over the whole test and is not emptied here. After a second error it holds
    // two texts, which is why later checks look at back() or at the total size.
    std::vector<std::string> texts = run_.BoxTexts();
    g_fatalErrorShown = 0;
    return texts;
  }

  // Writes and opens the file but reads no values; a test still has to call Settings_ReadAll or
  // Settings_LoadAtStartup. A failed ASSERT leaves only this helper, not the calling test.
  void OpenWith(const std::string& text) {
    ASSERT_TRUE(tqvm_test::WriteFile(Ini(), text));
    ASSERT_TRUE(Settings_OpenFile());
  }

  GameRun run_;
  // Declared after run_ and so destroyed before it: the environment is restored while the run's
  // folder object still exists.
  std::unique_ptr<ScopedEnv> config_;
  fs::path oldFolder_;
  GameState* savedGameState_ = nullptr;
};

// ---------------------------------------------------------------------------
// Finding the file

TEST_F(Settings, AFirstStartCreatesTheFileInTheHomeFolderAndSavesEveryDefault) {
  ASSERT_FALSE(fs::exists(Ini()));
  ASSERT_TRUE(Settings_OpenFile());
  EXPECT_EQ(g_settingsFileOpen, 1u);
  EXPECT_TRUE(fs::equivalent(sys::to_native_path(g_settingsPath), Ini()));
  EXPECT_TRUE(fs::exists(Ini()));
  EXPECT_FALSE(fs::exists(ProfileIni().parent_path()));

  Settings_LoadAtStartup();
  ASSERT_NE(g_gameState, nullptr);
  // Every default read is a successful read: nothing is rewritten at start.
  EXPECT_EQ(tqvm_test::ReadFile(Ini()), "");
  // The loaded flag is set even though the file holds no key, since taking a default counts as
  // having read the setting.
  for (u32 id = 0; id < SETTING_COUNT; ++id) EXPECT_EQ(Settings_IsLoaded(id), 1u) << id;

  // The first point at which the defaults reach the disk; until here they were only in the table.
  Settings_SaveAll();
  EXPECT_EQ(ReadLines(Ini()), tqvm_test::kDefaultFile);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(Settings, AFileInTheProfileFolderIsUsedAndNoneMadeInTheHomeFolder) {
  ASSERT_TRUE(tqvm_test::WriteFile(ProfileIni(), "[TQVM]\nGameSpeed=2\n"));
  ASSERT_TRUE(Settings_OpenFile());
  EXPECT_TRUE(fs::equivalent(sys::to_native_path(g_settingsPath), ProfileIni()));
  Settings_LoadAtStartup();
  EXPECT_EQ(Settings_Get(SETTING_GAME_SPEED), 2u);
  // A change goes to the file that the search found, so it must land in the profile folder and
  // must not create a second file beside the game.
  Settings_Set(SETTING_GAME_SPEED, 1);
  EXPECT_EQ(Key(ProfileIni(), "GameSpeed"), "1");
  EXPECT_FALSE(fs::exists(Ini()));
}

TEST_F(Settings, AProfileFolderWithoutTheFileIsPassedOver) {
  // The folder alone exists here. The search has to look for the file, or it would settle on a
  // path with nothing behind it.
  fs::create_directories(ProfileIni().parent_path());
  ASSERT_TRUE(Settings_OpenFile());
  EXPECT_TRUE(fs::equivalent(sys::to_native_path(g_settingsPath), Ini()));
  EXPECT_FALSE(fs::exists(ProfileIni()));
}

TEST_F(Settings, AFileThatCanBeNeitherFoundNorCreatedIsFatal) {
  tqvm_test::ReadOnlyFolder readOnly(run_.game());
  // A user who may override mode bits, such as root, can still write, and then the failure under
  // test cannot happen.
  if (!readOnly.effective()) GTEST_SKIP() << "the folder stays writable here";
  EXPECT_FALSE(Settings_OpenFile());
  EXPECT_EQ(g_settingsFileOpen, 0u);
  EXPECT_EQ(Fatals(), std::vector<std::string>{"settings file failed"});
  EXPECT_FALSE(fs::exists(Ini()));
}

// ---------------------------------------------------------------------------
// Reading at start

TEST_F(Settings, AnEmptyTextKeyRewritesTheWholeFileAtStart) {
  // 1024 x 768 is a mode of the display, so the size stands and only the text is filled in.
  OpenWith("[TQVM]\r\nScreenX=\r\nScreenY=768\r\nGameSpeed=2\r\n; mine\r\n");
  Settings_LoadAtStartup();
  EXPECT_STREQ(Settings_GetString(SETTING_SCREEN_X), "1024");
  EXPECT_STREQ(Settings_GetString(SETTING_SCREEN_Y), "768");
  // The empty text took its default text, not a copy of it.
  EXPECT_EQ(Settings_GetString(SETTING_SCREEN_X), g_settingsTable[SETTING_SCREEN_X].defaultText);
  std::vector<std::string> lines = ReadLines(Ini());
  // The one line beyond the defaults is the "; mine" comment, which the rewrite keeps.
  EXPECT_EQ(lines.size(), tqvm_test::kDefaultFile.size() + 1);
  EXPECT_EQ(Key("ScreenX"), "1024");
  EXPECT_EQ(Key("ScreenY"), "768");
  EXPECT_EQ(Key("GameSpeed"), "2");
  EXPECT_EQ(Key("PlayerName"), "Commander");
  // This key was not in the file, so finding its default there shows that the rewrite covered more
  // than the empty ScreenX.
  EXPECT_EQ(Key("SeeEnemyP"), "2");
  EXPECT_NE(tqvm_test::ReadFile(Ini()).find("; mine\r\n"), std::string::npos);
}

TEST_F(Settings, AFileLackingOnlyNumberKeysIsNotRewrittenAtStart) {
  const std::string text = "[TQVM]\nScreenX=1280\nScreenY=1024\nPlayerName=Anna\n";
  OpenWith(text);
  Settings_LoadAtStartup();
  // Compared byte for byte, so even a change of the bare line feeds to CR LF would be noticed. The
  // missing numbers, such as TimerVal with 24000, take their defaults in the table alone.
  EXPECT_EQ(tqvm_test::ReadFile(Ini()), text);
  EXPECT_EQ(Settings_Get(SETTING_TIMER_VAL), 24000u);
  EXPECT_EQ(Settings_GetIntFromText(SETTING_SCREEN_X), 1280);
  EXPECT_STREQ(Settings_GetString(SETTING_PLAYER_NAME), "Anna");
}

TEST_F(Settings, ValuesReadFromTheFile) {
  struct Case {
    const char* line;
    u32 id;
    i32 value;
  };
  // The lines cover a key in lower case, blanks around the value, a number key with no value,
  // which gives the default 24000, and frame rates of 0 and -3, which both become 10.
  const Case cases[] = {
      {"Volume=-600", SETTING_VOLUME, -600},
      {"volume = -5000 ", SETTING_VOLUME, -5000},
      {"SeeEnemyO=2", SETTING_SEE_ENEMY_O, 2},
      {"FullInfoP=0", SETTING_FULL_INFO_P, 0},
      {"PlayMusic=0", SETTING_PLAY_MUSIC, 0},
      {"TimerVal=36000", SETTING_TIMER_VAL, 36000},
      {"TimerVal=", SETTING_TIMER_VAL, 24000},
      {"StaticFPS=0", SETTING_STATIC_FPS, 10},
      {"StaticFPS=-3", SETTING_STATIC_FPS, 10},
      {"StaticFPS=20", SETTING_STATIC_FPS, 20},
  };
  for (const Case& c : cases) {
    // Without this, a value left by the case before could pass for one read from the new file.
    ResetTable();
    OpenWith(std::string("[TQVM]\n") + c.line + "\n");
    EXPECT_TRUE(Settings_ReadAll()) << c.line;
    // The table holds unsigned numbers: -600 is stored as 4294966696, and the cast turns it back
    // for the comparison.
    EXPECT_EQ(static_cast<i32>(Settings_Get(c.id)), c.value) << c.line;
  }
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(Settings, TextsAreReadTrimmedAndCutToTheirBuffer) {
  OpenWith("[TQVM]\nPlayerName=  Hans Krieg \nScreenX=" + std::string(2000, '7') + "\n");
  EXPECT_TRUE(Settings_ReadAll());
  EXPECT_STREQ(Settings_GetString(SETTING_PLAYER_NAME), "Hans Krieg");
  // One character less than the buffer, which leaves room for the terminating zero.
  EXPECT_EQ(std::strlen(Settings_GetString(SETTING_SCREEN_X)), kSettingsTextSize - 1);
  // The digits that are left still form a number far too large for an int, so the conversion stops
  // at the largest int instead of wrapping round.
  EXPECT_EQ(Settings_GetIntFromText(SETTING_SCREEN_X), INT_MAX);
}

TEST_F(Settings, ABoolHoldingTwoIsSavedAsTwoAndReadBackAsTwo) {
  OpenWith("");
  // The default is already 2, so 1 is stored first; otherwise the next call could do nothing and
  // the test would still pass.
  Settings_Set(SETTING_SEE_ENEMY_P, 1);
  Settings_Set(SETTING_SEE_ENEMY_P, 2);
  // An on/off setting keeps 2 as a value of its own, but 7 is stored as 1.
  Settings_Set(SETTING_FULL_INFO_O, 7);
  EXPECT_EQ(Key("SeeEnemyP"), "2");
  EXPECT_EQ(Key("FullInfoO"), "1");
  // Clears the values from the table, so what is checked below can only have come from the file.
  ResetTable();
  ASSERT_TRUE(Settings_OpenFile());
  EXPECT_TRUE(Settings_ReadAll());
  EXPECT_EQ(Settings_Get(SETTING_SEE_ENEMY_P), 2u);
  EXPECT_EQ(Settings_Get(SETTING_FULL_INFO_O), 1u);
}

// ---------------------------------------------------------------------------
// Changes

TEST_F(Settings, EverySetWritesItsKeyAtOnce) {
  struct Case {
    u32 id;
    u32 value;
    const char* key;
    const char* text;
    u32 stored;
  };
  // The text and the stored value are given apart from the value passed in because some are
  // corrected on the way: a player side of 5 or 2 becomes 0, and a frame rate of 0 becomes 10. The
  // file and the table must agree on the corrected value.
  const Case cases[] = {
      {SETTING_PLAYER_SIDE, 5, "PlayerSide", "0", 0},
      {SETTING_PLAYER_SIDE, 2, "PlayerSide", "0", 0},
      {SETTING_PLAYER_SIDE, 1, "PlayerSide", "1", 1},
      {SETTING_VOLUME, static_cast<u32>(-600), "Volume", "-600", static_cast<u32>(-600)},
      {SETTING_GAME_SPEED, 2, "GameSpeed", "2", 2},
      {SETTING_SHOW_TREES, 0, "ShowTrees", "0", 0},
      {SETTING_STATIC_FPS, 0, "StaticFPS", "10", 10},
  };
  OpenWith("");
  for (const Case& c : cases) {
    Settings_Set(c.id, c.value);
    EXPECT_EQ(Key(c.key), c.text) << c.key << " " << c.value;
    EXPECT_EQ(Settings_Get(c.id), c.stored) << c.key << " " << c.value;
    EXPECT_EQ(Settings_IsLoaded(c.id), 1u);
  }
  // Only what was set is in the file.
  EXPECT_EQ(ReadLines(Ini()).size(), 6u);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(Settings, TextSettingsHaveTheirOwnAccessors) {
  OpenWith("");
  Settings_SetString(SETTING_PLAYER_NAME, "Anna");
  EXPECT_STREQ(Settings_GetString(SETTING_PLAYER_NAME), "Anna");
  EXPECT_EQ(Key("PlayerName"), "Anna");
  Settings_SetIntText(SETTING_SCREEN_X, 1280);
  EXPECT_EQ(Key("ScreenX"), "1280");
  EXPECT_EQ(Settings_GetIntFromText(SETTING_SCREEN_X), 1280);
  // The number lives only in the text, here "1280"; the numeric field of a text setting stays 0,
  // and reading it is no error. Callers need Settings_GetIntFromText for the screen size.
  EXPECT_EQ(Settings_Get(SETTING_SCREEN_X), 0u);
  EXPECT_EQ(Settings_GetByIndex(SETTING_SCREEN_X), 0u);
  // Asking a number setting for its text gives null without a fatal box.
  EXPECT_EQ(Settings_GetString(SETTING_GAME_SPEED), nullptr);
  EXPECT_EQ(Settings_GetIntFromText(SETTING_SCREEN_Y), 0);  // not read yet
  EXPECT_TRUE(Fatals().empty());

  // A number for a text or a text for a number would lose the value.
  Settings_Set(SETTING_PLAYER_NAME, 5);
  EXPECT_EQ(Fatals(), std::vector<std::string>{"unknown type while saving"});
  Settings_SetString(SETTING_GAME_SPEED, "2");
  // The list already holds the error from the call before, so the newest one is looked at.
  EXPECT_EQ(Fatals().back(), "unknown type while saving");
  // Both refused calls must leave the table as it was: the name keeps its text and the game speed
  // its default of 0.
  EXPECT_STREQ(Settings_GetString(SETTING_PLAYER_NAME), "Anna");
  EXPECT_EQ(Settings_Get(SETTING_GAME_SPEED), 0u);
}

TEST_F(Settings, ASetAfterTheFileIsClosedChangesOnlyTheTable) {
  OpenWith("[TQVM]\nGameSpeed=1\n");
  EXPECT_EQ(Settings_CloseFile(), 1u);
  Settings_Set(SETTING_GAME_SPEED, 2);
  Settings_SetString(SETTING_PLAYER_NAME, "Anna");
  Settings_SaveAll();
  EXPECT_EQ(Settings_Get(SETTING_GAME_SPEED), 2u);
  EXPECT_STREQ(Settings_GetString(SETTING_PLAYER_NAME), "Anna");
  // The three calls above would each have changed these bytes if the file were still open.
  EXPECT_EQ(tqvm_test::ReadFile(Ini()), "[TQVM]\nGameSpeed=1\n");
  EXPECT_TRUE(Fatals().empty());
  // Nor does anything read the file any more.
  u32 value = 9;
  EXPECT_EQ(Settings_ReadInt("GameSpeed", &value, 0), 0u);
  EXPECT_EQ(value, 9u);
}

TEST_F(Settings, ToggleSwitchesOnlyBoolSettings) {
  OpenWith("");
  // The result is the new state: trees are shown by default, so the first switch gives 0 and the
  // second 1.
  EXPECT_EQ(Settings_Toggle(SETTING_SHOW_TREES), 0u);
  EXPECT_EQ(Key("ShowTrees"), "0");
  EXPECT_EQ(Settings_Toggle(SETTING_SHOW_TREES), 1u);
  Settings_Set(SETTING_SEE_ENEMY_O, 2);
  // A 2 counts as on, so switching gives 0 and not 1.
  EXPECT_EQ(Settings_Toggle(SETTING_SEE_ENEMY_O), 0u);
  EXPECT_TRUE(Fatals().empty());

  Settings_Set(SETTING_GAME_SPEED, 1);
  // A refusal also returns 0, the same as a setting just switched off. Only the fatal box and the
  // unchanged value of 1 tell them apart.
  EXPECT_EQ(Settings_Toggle(SETTING_GAME_SPEED), 0u);
  EXPECT_EQ(Fatals(), std::vector<std::string>{"only on/off settings switch"});
  EXPECT_EQ(Settings_Get(SETTING_GAME_SPEED), 1u);
  EXPECT_EQ(Key("GameSpeed"), "1");
  EXPECT_EQ(Settings_Toggle(SETTING_SCREEN_X), 0u);
  EXPECT_EQ(Fatals().size(), 2u);
}

TEST_F(Settings, UnknownIdsAreFatal) {
  // SETTING_COUNT is the first id past the table, so it catches a range check that is off by one.
  EXPECT_EQ(Settings_Get(SETTING_COUNT), 0u);
  EXPECT_EQ(Fatals().back(), "settings file failed");
  Settings_Set(SETTING_COUNT, 1);
  EXPECT_EQ(Fatals().back(), "settings file failed");
  EXPECT_EQ(Settings_GetString(1000), nullptr);
  EXPECT_EQ(Fatals().back(), "settings file failed");
  EXPECT_EQ(Settings_IsLoaded(SETTING_COUNT), 0u);
  EXPECT_EQ(Fatals().back(), "unknown setting asked for");
  // One box for each of the four calls above. The same number after the two index reads shows that
  // those raise no error.
  EXPECT_EQ(Fatals().size(), 4u);
  // The index read of the battle view is not checked against the id, only the range.
  EXPECT_EQ(Settings_GetByIndex(SETTING_COUNT), 0u);
  EXPECT_EQ(Settings_GetByIndex(SETTING_INSET_X), 2000u);
  EXPECT_EQ(Fatals().size(), 4u);
}

TEST_F(Settings, AnEntryOfUnknownTypeIsFatalWhenResetOrSaved) {
  OpenWith("");
  // The type is spoiled only around the call and put back straight after it, so that Fatals and
  // TearDown work on a sound table.
  g_settingsTable[SETTING_SCROLL].type = 7;
  // Nothing has been read since the table was reset, so the spoiled entry counts as missing and is
  // visited.
  Settings_ResetMissing();
  g_settingsTable[SETTING_SCROLL].type = SETTING_TYPE_INT;
  std::vector<std::string> fatals = Fatals();
  // Stops the test before an empty list is indexed.
  ASSERT_GE(fatals.size(), 1u);
  EXPECT_EQ(fatals[0], "unknown type while reading");
  g_settingsTable[SETTING_SCROLL].type = 7;
  Settings_SaveAll();
  g_settingsTable[SETTING_SCROLL].type = SETTING_TYPE_INT;
  EXPECT_EQ(Fatals().back(), "unknown type while saving");
  // The entries before it were written, none after it.
  EXPECT_EQ(Key("GameSpeed"), "0");
  EXPECT_EQ(Key("OutlineType"), std::nullopt);
}

TEST_F(Settings, FreeStringsPutsBackTheDefaultTexts) {
  OpenWith("[TQVM]\nPlayerName=Anna\n");
  ASSERT_TRUE(Settings_ReadAll());
  Settings_SetString(SETTING_SCREEN_X, "800");
  Settings_FreeStrings();
  // Comparing the pointers and not the letters shows that the entry refers to its default text
  // again, not to a copy with the same content.
  for (u32 id : {SETTING_SCREEN_X, SETTING_SCREEN_Y, SETTING_PLAYER_NAME})
    EXPECT_EQ(Settings_GetString(id), g_settingsTable[id].defaultText) << id;
}

TEST_F(Settings, NamedAccessors) {
  OpenWith("[TQVM]\nStaticFPS=20\nPlayMusic=0\nShowVLs=0\nPlayVideos=1\n");
  ASSERT_TRUE(Settings_ReadAll());
  // A rate of 20 gives a period of 3, and the rate of 10 that replaces 0 further down gives 6;
  // both fit 60 divided by the rate.
  EXPECT_EQ(Settings_FramePeriod(), 3u);
  EXPECT_EQ(Settings_PlayMusic(), 0);
  EXPECT_EQ(Settings_ShowQHelp(), 1);
  EXPECT_EQ(Settings_ShowVLs(), 0);
  EXPECT_EQ(Settings_GetIType(), 2u);
  EXPECT_EQ(Settings_ShouldPlayVideos(), 1u);
  // A network game turns the videos off although PlayVideos is 1. With no game state, as just
  // above, the setting alone decides.
  GameState network{};
  network.networkGame = 1;
  g_gameState = &network;
  EXPECT_EQ(Settings_ShouldPlayVideos(), 0u);
  // The state is a local object, and TearDown deletes whatever g_gameState points at.
  g_gameState = nullptr;

  Settings_SetStaticFPS(0);
  EXPECT_EQ(Settings_FramePeriod(), 6u);
  Settings_SetIType(1);
  Settings_SetOutlineType(3);
  Settings_SetBarType(4);
  Settings_SetShowTrees(0);
  Settings_SetShowVLs(1);
  EXPECT_EQ(Key("IType"), "1");
  EXPECT_EQ(Key("OutlineType"), "3");
  EXPECT_EQ(Key("BarType"), "4");
  EXPECT_EQ(Settings_ShowTrees(), 0);
  EXPECT_EQ(Settings_ShowVLs(), 1);
}

// ---------------------------------------------------------------------------
// The display choice at start and the GameState

TEST_F(Settings, AStaticFpsOfSixIsMadeElevenAndTheDisplayChosenAgain) {
  // The size is one the display offers, as the next test shows by keeping it. The reset to 800 x
  // 600 and to game speed 0 therefore comes from the frame rate of 6 alone.
  OpenWith("[TQVM]\nStaticFPS=6\nGameSpeed=2\nScreenX=1280\nScreenY=1024\n");
  Settings_LoadAtStartup();
  EXPECT_EQ(Settings_Get(SETTING_STATIC_FPS), 11u);
  EXPECT_EQ(Settings_Get(SETTING_GAME_SPEED), 0u);
  EXPECT_EQ(Key("StaticFPS"), "11");
  EXPECT_EQ(Key("GameSpeed"), "0");
  EXPECT_EQ(Key("ScreenX"), "800");
  EXPECT_EQ(Key("ScreenY"), "600");
  // The file is written out in full, not just the keys that were corrected.
  EXPECT_EQ(ReadLines(Ini()).size(), tqvm_test::kDefaultFile.size());
  EXPECT_EQ(Key("ShowVLs"), "1");
  EXPECT_EQ(run_.TraceLines("hook "), std::vector<std::string>{"hook App_RunOptionsSheet"});
  EXPECT_NE(g_gameState, nullptr);
}

TEST_F(Settings, AKeptDisplaySizeShowsNoOptionsSheet) {
  // Differs from the test before only in the frame rate: 7 is left alone, and so are the size and
  // the speed.
  OpenWith("[TQVM]\nStaticFPS=7\nGameSpeed=2\nScreenX=1280\nScreenY=1024\n");
  Settings_LoadAtStartup();
  EXPECT_EQ(Settings_GetIntFromText(SETTING_SCREEN_X), 1280);
  EXPECT_EQ(Settings_Get(SETTING_GAME_SPEED), 2u);
  EXPECT_EQ(Settings_Get(SETTING_STATIC_FPS), 7u);
  EXPECT_TRUE(run_.TraceLines("hook ").empty());
  EXPECT_NE(g_gameState, nullptr);
}

TEST_F(Settings, TheGameStateCopiesTheGameOptions) {
  // Most pairs of options get different values for the two sides, such as StrengthP=1 and
  // StrengthO=3, so that a swapped pair shows.
  OpenWith(
      "[TQVM]\nPlayerName=Anna\nPlayerSide=1\nDrawKIA=0\nEndDeath=1\nEndTimer=0\n"
      "TimerVal=36000\nEndSDeath=0\nEndSDWarn=0\nDiffLevel=5\nStrengthP=1\nStrengthO=3\n"
      "ObeyP=1\nObeyO=0\nFearP=0\nFearO=1\nSeeEnemyP=1\nSeeEnemyO=0\nFullInfoP=0\n"
      "InitiativeP=0\nInitiativeO=1\nSoldierMon=1\nEndBatMor=1\nEndCampMor=0\n");
  Settings_LoadAtStartup();
  ASSERT_NE(g_gameState, nullptr);
  const GameState& g = *g_gameState;
  EXPECT_STREQ(g.playerName, "Anna");
  EXPECT_EQ(g.localSide, 1);
  EXPECT_EQ(g.networkGame, 0u);
  EXPECT_EQ(g.endDeath, 1);
  EXPECT_EQ(g.endTimer, 0);
  EXPECT_EQ(g.timerValue, 36000);
  EXPECT_EQ(g.endSuddenDeath, 0);
  EXPECT_EQ(g.endSuddenDeathWarning, 0);
  EXPECT_EQ(g.difficulty, 5);
  // Side 0 takes the "O" option, side 1 the "P" one.
  EXPECT_EQ(g.strength[0], 3);
  EXPECT_EQ(g.strength[1], 1);
  EXPECT_EQ(g.obeyOrders[0], 0);
  EXPECT_EQ(g.obeyOrders[1], 1);
  EXPECT_EQ(g.noMoraleEffects[0], 1);
  EXPECT_EQ(g.noMoraleEffects[1], 0);
  EXPECT_EQ(g.seeEnemy[0], 0u);
  EXPECT_EQ(g.seeEnemy[1], 1u);
  EXPECT_EQ(g.fullInfo[0], 2u);  // the default 2 is copied as a number
  EXPECT_EQ(g.fullInfo[1], 0u);
  EXPECT_EQ(g.initiative[0], 1);
  EXPECT_EQ(g.initiative[1], 0);
  EXPECT_EQ(g.soldierMonitor, 1);
  EXPECT_EQ(g.endBattleMorale, 1);
  EXPECT_EQ(g.endCampaignMorale, 0);
  EXPECT_EQ(g.zoomedView, 0);
  EXPECT_EQ(g.battleRealTime, 1);
  // Fallen soldiers are drawn in the game; the player's own choice stays.
  EXPECT_EQ(g.drawKIA, 1);
  EXPECT_EQ(Settings_Get(SETTING_DRAW_KIA), 0u);
  // Saving after the game state was built proves that its forced drawKIA of 1 never flows back
  // into the player's file.
  Settings_SaveAll();
  EXPECT_EQ(Key("DrawKIA"), "0");
}

TEST_F(Settings, ALongPlayerNameIsCutToTheGameStatesField) {
  // The name is longer than the field, so the copy has to stop one short of its size and end it
  // with a zero; the comparison below would otherwise read past the field.
  OpenWith("[TQVM]\nPlayerName=" + std::string(300, 'n') + "\n");
  Settings_LoadAtStartup();
  ASSERT_NE(g_gameState, nullptr);
  EXPECT_EQ(std::string(g_gameState->playerName),
            std::string(sizeof g_gameState->playerName - 1, 'n'));
}

sys::iptr PlainProc(sys::Window w, u32 message, sys::uptr wparam, sys::iptr lparam) {
  return sys::default_window_proc(w, message, wparam, lparam);
}

// A window for the script's keys to reach.
class SettingsWithCtrl : public Settings {
 protected:
  // The key goes down as soon as messages are taken and is not released, so it is still held when
  // the settings load.
  std::string Script() const override { return "key down ctrl\n"; }
  void SetUp() override {
    // Starts the run with the script first; a window can be made only after that.
    Settings::SetUp();
    ASSERT_TRUE(sys::register_window_class("SettingsTestWindow", PlainProc));
    window_ = sys::create_window("SettingsTestWindow", "settings", 0, 0, 640, 480, false);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // The window goes before the base class takes the run's state apart. It is null if SetUp
    // stopped early.
    if (window_) sys::destroy_window(window_);
    Settings::TearDown();
  }
  // Takes the script's messages, as a message loop would before the settings load.
  static void TakeMessages() {
    sys::Message m;
    // An empty queue ends only the inner loop, so the further rounds pick up messages that arrive
    // after it was first found empty.
    for (int i = 0; i < 10; ++i)
      while (sys::peek_message(&m)) sys::dispatch_message(m);
  }
  sys::Window window_ = nullptr;
};

TEST_F(SettingsWithCtrl, HoldingCtrlAtStartChoosesTheDisplayAgain) {
  OpenWith("[TQVM]\nGameSpeed=2\nScreenX=1280\nScreenY=1024\n");
  TakeMessages();
  // The high bit means that the key is down. Checking it first separates a script that never
  // arrived from a load that ignored the key.
  ASSERT_TRUE(sys::key_state(sys::vk::Control) & 0x8000);
  Settings_LoadAtStartup();
  EXPECT_EQ(Key("ScreenX"), "800");
  EXPECT_EQ(Key("ScreenY"), "600");
  // The file names no frame rate of 6, so the held key alone caused the new choice, with the same
  // results as in that case.
  EXPECT_EQ(Key("GameSpeed"), "0");
  EXPECT_EQ(run_.TraceLines("hook "), std::vector<std::string>{"hook App_RunOptionsSheet"});
}

}  // namespace
