// Menu commands as the accelerators deliver them, the order hotkeys read from their
// texts, and the frame-time statistic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_local.h"
#include "app/errors_fixture.h"
#include "battle/battle.h"
#include "front/front.h"

namespace {

using report_test::GameRun;

// The battle-screen state a command looks at, put back after each test.
class MenuCommands : public ::testing::Test {
 protected:
  // Saves the globals before the first write to them, then points them at objects owned by the
  // fixture, with the screen mode, battle flags and overlay cleared. Each test then sets only the
  // state its command depends on.
  void SetUp() override {
    ASSERT_TRUE(run_.Start());
    // Filled by position, so this list must keep the order of the fields in Saved.
    saved_ = {g_statusBox,     g_overlay,    g_gameState,    g_screenMode,
              g_battleRunning, g_battleHold, g_battleClockOn};
    g_statusBox = &statusBox_;
    // A shown status box makes the handler refuse commands, so it starts hidden.
    statusBox_.shown = 0;
    g_overlay = nullptr;
    gameState_ = GameState{};
    // Lets pausing work by default. The Pause cases set their own value.
    gameState_.battleRealTime = 1;
    g_gameState = &gameState_;
    g_screenMode = 0;
    g_battleRunning = 0;
    g_battleHold = 0;
    g_battleClockOn = 0;
  }
  // The globals still point into this fixture, which is destroyed after the test, so they must go
  // back before that.
  void TearDown() override {
    g_statusBox = saved_.statusBox;
    g_overlay = saved_.overlay;
    g_gameState = saved_.gameState;
    g_screenMode = saved_.screenMode;
    g_battleRunning = saved_.battleRunning;
    g_battleHold = saved_.battleHold;
    g_battleClockOn = saved_.battleClockOn;
  }

  // Gives the hook lines traced since the run started, in call order. Nothing clears the trace
  // between calls, so later checks in a test must expect the earlier lines as well.
  std::vector<std::string> Hooks() const { return run_.TraceLines("hook "); }

  struct Saved {
    StatusBox* statusBox;
    Overlay* overlay;
    GameState* gameState;
    u32 screenMode;
    u8 battleRunning;
    u8 battleHold;
    u8 battleClockOn;
  };

  GameRun run_;
  Saved saved_{};
  StatusBox statusBox_{};
  GameState gameState_{};
};

// ---------------------------------------------------------------------------
// Toggles

struct ToggleCase {
  const char* name;
  u32 command;
  u32 setting;
  // Hooks expected when the command turns the setting on, in call order. The next field holds
  // those for turning it off.
  std::vector<std::string> hooksWhenOn;
  std::vector<std::string> hooksWhenOff;
  friend void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }
};

// MenuCommands is already a gtest Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class Toggles : public MenuCommands, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(Toggles, FlipTheSettingAndTellTheBattleScreen) {
  const ToggleCase& c = GetParam();
  // Starting from 0 fixes which way the first command flips, whatever value the setting had.
  Settings_SetBool(c.setting, 0);
  EXPECT_EQ(App_HandleMenuCommand(c.command), 1u);
  EXPECT_EQ(Settings_Get(c.setting), 1u);
  EXPECT_EQ(Hooks(), c.hooksWhenOn);
  EXPECT_EQ(App_HandleMenuCommand(c.command), 1u);
  EXPECT_EQ(Settings_Get(c.setting), 0u);
  // The trace is cumulative, so after the second command the list is the on hooks followed by the
  // off hooks. For SoldierMonitor that is Resize, Refresh and then Invalidate.
  std::vector<std::string> both = c.hooksWhenOn;
  both.insert(both.end(), c.hooksWhenOff.begin(), c.hooksWhenOff.end());
  EXPECT_EQ(Hooks(), both);
}

// Most rows expect the same hook both ways, because the screen is told of a change and not of its
// direction. SoldierMonitor differs by direction, and VoiceCues and PlayVideos change the setting
// without any hook.
const ToggleCase kToggleCases[] = {
    {"ShowTrees",
     1133,
     SETTING_SHOW_TREES,
     {"hook BScreen_OnShowTreesChanged"},
     {"hook BScreen_OnShowTreesChanged"}},
    {"DrawKia",
     1134,
     SETTING_DRAW_KIA,
     {"hook BScreen_OnDrawKiaChanged"},
     {"hook BScreen_OnDrawKiaChanged"}},
    {"InsetMap",
     40013,
     SETTING_INSET_MAP,
     {"hook BScreen_OnInsetMapChanged"},
     {"hook BScreen_OnInsetMapChanged"}},
    {"SoldierMonitor",
     40014,
     SETTING_SOLDIER_MON,
     {"hook GSSolMon_Resize", "hook GSSolMon_Refresh"},
     {"hook GSSolMon_Invalidate"}},
    {"VoiceCues", 40015, SETTING_VOICE_CUES, {}, {}},
    {"ShowVLs",
     40017,
     SETTING_SHOW_VLS,
     {"hook BScreen_OnShowVLsChanged"},
     {"hook BScreen_OnShowVLsChanged"}},
    {"PlaySounds",
     40046,
     SETTING_PLAY_SOUNDS,
     {"hook BScreen_OnPlaySoundsChanged"},
     {"hook BScreen_OnPlaySoundsChanged"}},
    {"PlayMusic",
     40047,
     SETTING_PLAY_MUSIC,
     {"hook BScreen_OnPlayMusicChanged"},
     {"hook BScreen_OnPlayMusicChanged"}},
    {"PlayVideos", 40048, SETTING_PLAY_VIDEOS, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, Toggles, ::testing::ValuesIn(kToggleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Other commands

TEST_F(MenuCommands, StatusBoxShownTakesNoCommand) {
  statusBox_.shown = 1;
  // With this screen mode and a held battle, command 40010 would normally start the clock and
  // return 1, so the 0 below can only come from the status box.
  g_screenMode = 16;
  g_battleRunning = 1;
  g_battleHold = 1;
  const u32 touched[] = {SETTING_PLAY_SOUNDS, SETTING_PLAY_MUSIC,  SETTING_PLAY_VIDEOS,
                         SETTING_SHOW_TREES,  SETTING_DRAW_KIA,    SETTING_EXPANDED,
                         SETTING_INSET_MAP,   SETTING_SOLDIER_MON, SETTING_VOICE_CUES,
                         SETTING_SHOW_VLS};
  std::vector<u32> before;
  // The settings are compared with their values from before the commands, so the test does not
  // depend on the defaults.
  for (u32 id : touched) before.push_back(Settings_Get(id));
  for (u32 command :
       {1050u, 40012u, 1060u, 1132u, 1133u, 40010u, 40014u, 40046u, 40055u, 1210u, 40049u, 9999u})
    EXPECT_EQ(App_HandleMenuCommand(command), 0u) << command;
  std::vector<u32> after;
  for (u32 id : touched) after.push_back(Settings_Get(id));
  EXPECT_EQ(after, before);
  EXPECT_EQ(g_battleClockOn, 0u);
  EXPECT_EQ(g_battleHold, 1u);
  EXPECT_TRUE(Hooks().empty());
}

// The command needs a running battle and a hidden overlay. In the other cases it still returns 1,
// but neither the setting nor the layout changes.
struct ExpandedCase {
  const char* name;
  u8 battleRunning;
  bool overlayShown;
  bool toggles;
  friend void PrintTo(const ExpandedCase& c, std::ostream* os) { *os << c.name; }
};

class Expanded : public MenuCommands, public ::testing::WithParamInterface<ExpandedCase> {};

TEST_P(Expanded, OnlyInABattleWithoutTheOverlay) {
  const ExpandedCase& c = GetParam();
  Overlay overlay{};
  overlay.shown = c.overlayShown ? 1 : 0;
  g_overlay = &overlay;
  g_battleRunning = c.battleRunning;
  u32 before = Settings_Get(SETTING_EXPANDED);
  EXPECT_EQ(App_HandleMenuCommand(1132), 1u);
  // The starting value is not set here, so the expected one is worked out as its opposite: 0
  // becomes 1, and any other value becomes 0.
  EXPECT_EQ(Settings_Get(SETTING_EXPANDED), c.toggles ? (before ? 0u : 1u) : before);
  EXPECT_EQ(Hooks(), c.toggles ? std::vector<std::string>{"hook BScreen_Layout"}
                               : std::vector<std::string>{});
  // The overlay is a local, so the global must let go of it before the function ends.
  g_overlay = nullptr;
}

const ExpandedCase kExpandedCases[] = {
    {"OutsideABattle", 0, false, false},
    {"OverlayShown", 1, true, false},
    {"InABattle", 1, false, true},
};

INSTANTIATE_TEST_SUITE_P(Table, Expanded, ::testing::ValuesIn(kExpandedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The return value and the effect are separate. In the battle screen a battle that is not held
// gives 0, while on another screen the command gives 1 yet leaves the clock and the hold as they
// were.
struct RunCase {
  const char* name;
  u32 mode;
  u8 held;
  u32 result;
  u8 clockAfter;
  u8 heldAfter;
  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class RunCommand : public MenuCommands, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunCommand, RunsOnlyAHeldBattle) {
  const RunCase& c = GetParam();
  g_screenMode = c.mode;
  g_battleRunning = 1;
  g_battleHold = c.held;
  EXPECT_EQ(App_HandleMenuCommand(40010), c.result);
  // Running a held battle does two things together: it starts the clock and drops the hold.
  EXPECT_EQ(g_battleClockOn, c.clockAfter);
  EXPECT_EQ(g_battleHold, c.heldAfter);
}

const RunCase kRunCases[] = {
    {"BattleNotHeld", 16, 0, 0, 0, 0},
    {"BattleHeld", 16, 1, 1, 1, 0},
    {"OtherScreen", 11, 1, 1, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, RunCommand, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A pause only flips the clock flag, and only in screen mode 16 with a real-time battle. Otherwise
// the clock stays as it was, and the command still returns 1.
struct PauseCase {
  const char* name;
  u32 mode;
  u8 realTime;
  u8 clockBefore;
  u8 clockAfter;
  friend void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }
};

class Pause : public MenuCommands, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(Pause, PausesAndResumesOnlyARealTimeBattle) {
  const PauseCase& c = GetParam();
  g_screenMode = c.mode;
  gameState_.battleRealTime = c.realTime;
  g_battleRunning = 1;
  g_battleClockOn = c.clockBefore;
  EXPECT_EQ(App_HandleMenuCommand(1050), 1u);
  EXPECT_EQ(g_battleClockOn, c.clockAfter);
  // The first command may have flipped the clock, so it is put back before the second id is tried.
  // Both ids must behave alike from the same start.
  g_battleClockOn = c.clockBefore;
  EXPECT_EQ(App_HandleMenuCommand(40012), 1u);
  EXPECT_EQ(g_battleClockOn, c.clockAfter);
}

const PauseCase kPauseCases[] = {
    {"PausesARunningClock", 16, 1, 1, 0},
    {"ResumesAStoppedClock", 16, 1, 0, 1},
    {"NotInTheBattleScreen", 11, 1, 1, 1},
    {"NotARealTimeBattle", 16, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, Pause, ::testing::ValuesIn(kPauseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuCommands, FixedResultsOfTheRemainingIds) {
  struct Expect {
    u32 command;
    u32 result;
  };
  // Some ids return 1 and others 0 from the same idle state, and neighbours can differ: 40053 and
  // 40055 give 1, while 40054 gives 0.
  const Expect expected[] = {{1210, 1},  {40049, 1}, {40050, 1}, {40053, 1}, {40055, 1},
                             {40054, 0}, {9999, 0},  {0, 0},     {1061, 0},  {40056, 0}};
  for (const Expect& e : expected)
    EXPECT_EQ(App_HandleMenuCommand(e.command), e.result) << e.command;
  // The handler returned 0 for this id, yet it still counts as a menu command, so a 0 from the
  // handler must not be read as an unknown id.
  EXPECT_EQ(App_IsMenuCommand(9999), 1u);
}

// Without a battle the command still returns 1 but calls nothing, so the return value does not say
// whether a battle was abandoned.
TEST_F(MenuCommands, AbandonOnlyWhileABattleRuns) {
  EXPECT_EQ(App_HandleMenuCommand(1060), 1u);
  EXPECT_TRUE(Hooks().empty());
  g_battleRunning = 1;
  EXPECT_EQ(App_HandleMenuCommand(1060), 1u);
  EXPECT_EQ(Hooks(), std::vector<std::string>{"hook App_AbandonBattle"});
}

TEST_F(MenuCommands, OptionsSheetOnlyInScreensThatAllowIt) {
  std::vector<u32> allowed;
  // Walks each mode from 0 to 40 and compares the whole list, so a mode added by mistake shows up
  // as well as one that was dropped.
  for (u32 mode = 0; mode <= 40; ++mode) {
    g_screenMode = mode;
    if (App_ModeAllowsOptions()) allowed.push_back(mode);
  }
  EXPECT_EQ(allowed, (std::vector<u32>{11, 12, 13, 14, 16, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27,
                                       28, 30, 31}));
  // Mode 15 is a gap between the allowed 14 and 16. The command returns 1 there too, and only the
  // missing hook shows that no sheet was opened.
  g_screenMode = 15;
  EXPECT_EQ(App_HandleMenuCommand(40045), 1u);
  EXPECT_TRUE(Hooks().empty());
  g_screenMode = 31;
  EXPECT_EQ(App_HandleMenuCommand(40045), 1u);
  EXPECT_EQ(Hooks(), std::vector<std::string>{"hook App_RunOptionsSheet"});
}

// ---------------------------------------------------------------------------
// Order hotkeys

TEST(OrderHotkeys, SecondAndThirdPiecesGiveThePair) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  // The fill shows that the loader writes the zero pairs itself. A row it skipped would still hold
  // question marks.
  std::memset(g_orderHotkeys, '?', sizeof g_orderHotkeys);
  BScreen_LoadOrderHotkeys();
  // Rows follow the string numbers from 30723 to 30731. In the last one, "Dig In;d;D;extra", the
  // first piece is the label, the next two give the pair and the fourth is dropped.
  const char expected[9][2] = {
      {'m', 'M'},  // "Move;m;M"
      {'f', 'F'},  // a line end after the last piece
      {'s', 'S'},  // a line feed splits too
      {'f', 'F'},  // only the first character of each piece
      {0, 0},      // two pieces
      {0, 0},      // a label alone
      {'h', 'H'},  // empty pieces do not count
      {0, 0},      // a label and delimiters only
      {'d', 'D'},  // pieces after the third are ignored
  };
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(g_orderHotkeys[i][0], expected[i][0]) << i;
    EXPECT_EQ(g_orderHotkeys[i][1], expected[i][1]) << i;
  }
  // The cached texts stay whole for everyone else.
  EXPECT_STREQ(Res_GetString(30723), "Move;m;M");
  EXPECT_STREQ(Res_GetString(30731), "Dig In;d;D;extra");
}

// ---------------------------------------------------------------------------
// Frame statistic

TEST(FrameStatistic, IntervalsOfTheVirtualCounter) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  // Both flags are globals, so they are cleared to make the start independent of earlier tests. A
  // sample taken while the statistic is disabled must not start it.
  g_frameStatsEnabled = 0;
  g_frameStatsStarted = 0;
  App_SampleFrameTime();
  EXPECT_EQ(g_frameStatsStarted, 0u);

  g_frameStatsEnabled = 1;
  // The first enabled sample only sets the starting point. There is no earlier count to measure
  // from, so the frame count stays 0.
  App_SampleFrameTime();
  ASSERT_EQ(g_frameStatsStarted, 1u);
  i64 perMs = sys::performance_frequency() / 1000;
  EXPECT_EQ(g_counterTicksPerMs, perMs);
  EXPECT_EQ(g_frameCount, 0);
  // Each sleep moves the virtual counter by exactly its length, so the intervals can be compared
  // exactly: three frames, least 3 ms, greatest 12 ms, total 5 + 12 + 3 = 20 ms. They are kept in
  // counter ticks, hence the factor perMs.
  for (u32 ms : {5u, 12u, 3u}) {
    sys::sleep_ms(ms);
    App_SampleFrameTime();
  }
  EXPECT_EQ(g_frameCount, 3);
  EXPECT_EQ(g_frameTimeMin, 3 * perMs);
  EXPECT_EQ(g_frameTimeMax, 12 * perMs);
  EXPECT_EQ(g_frameTimeTotal, 20 * perMs);
  // Nothing has moved the counter since the last sample, so the stored count must equal the
  // present one.
  EXPECT_EQ(g_frameLastCount, sys::performance_counter());
  // Switched off again so that tests run later in the same process do not sample frames.
  g_frameStatsEnabled = 0;
  g_frameStatsStarted = 0;
}

}  // namespace
