// The game's keyboard shortcuts as menu commands, the order hotkeys of the battle
// screen, the system menu of the main window and a frame-time statistic.
#include <limits>

#include "app/app_local.h"
#include "battle/battle.h"
#include "front/front.h"
#include "net/net.h"

// One pair of characters per order, lower case first and upper case second. A pair of zeros means
// that the order has no hotkey.
char g_orderHotkeys[9][2];
u32 g_frameStatsEnabled = 0;
// Setting this back to 0 makes the next sample start a fresh run with cleared totals.
u32 g_frameStatsStarted = 0;
// The minimum, maximum and total below are kept in raw counter ticks; dividing them by this gives
// milliseconds.
i64 g_counterTicksPerMs = 0;
i64 g_frameCount = 0;
i64 g_frameTimeMin = 0;
i64 g_frameTimeMax = 0;
i64 g_frameTimeTotal = 0;
i64 g_frameLastCount = 0;

namespace {

constexpr u32 kBattleScreenMode = 16;
constexpr u32 kFirstOrderHotkeyText = 30723;

// Any nonzero value turns into 0, so a setting that holds 2 goes to 0 and then to 1.
void ToggleSetting(u32 id) { Settings_SetBool(id, Settings_Get(id) == 0 ? 1 : 0); }

// Works only in a real-time battle on the battle screen. A message box on display blocks it unless
// it is of kind 2, and resuming hides the box again.
void PauseOrResume() {
  if (Screen_GetMode() != kBattleScreenMode) return;
  if (!g_gameState || !g_gameState->battleRealTime) return;
  if (MsgBox_IsShown() && !MsgBox_IsKind2()) return;
  if (g_battleClockOn) {
    App_ShowBattleTime();
    net_SetAppStatus(1, 0);  // this player paused
  } else {
    App_RunBattle2();
    MsgBox_Hide();
    net_SetAppStatus(254, 0);  // the pause bit cleared
  }
}

}  // namespace

// Returns 1 when the command was taken and 0 when it was not. While the status box is shown, every
// command is turned down with 0.
u32 App_HandleMenuCommand(u32 id) {
  if (g_statusBox && g_statusBox->shown) return 0;
  switch (id) {
    case 1050:
    case 40012:
      PauseOrResume();
      return 1;
    case 1060:
      if (App_IsBattleRunning()) App_AbandonBattle();
      return 1;
    case 1132:
      if (App_IsBattleRunning() && !(g_overlay && g_overlay->shown)) {
        ToggleSetting(SETTING_EXPANDED);
        BScreen_Layout(0);
      }
      return 1;
    case 1133:
      ToggleSetting(SETTING_SHOW_TREES);
      BScreen_OnShowTreesChanged();
      return 1;
    case 1134:
      ToggleSetting(SETTING_DRAW_KIA);
      BScreen_OnDrawKiaChanged();
      return 1;
    // Accepted without any effect, unlike an unknown id, which falls out of the switch and returns
    // 0.
    case 1210:
      return 1;
    case 40008:
      BScreen_CentreOnTeam(BScreen_GetSelectedTeam());
      return 1;
    case 40010:
      if (Screen_GetMode() != kBattleScreenMode) return 1;
      // Off the battle screen the command counts as taken, but on it a battle that is not held
      // gives 0.
      if (!App_IsBattleHeld()) return 0;
      App_RunBattle3();
      return 1;
    case 40013:
      ToggleSetting(SETTING_INSET_MAP);
      BScreen_OnInsetMapChanged();
      return 1;
    case 40014:
      ToggleSetting(SETTING_SOLDIER_MON);
      // Read after the toggle, so this is the new state: switched on, the monitor is sized before
      // it is refreshed.
      if (Settings_Get(SETTING_SOLDIER_MON)) {
        GSSolMon_Resize();
        GSSolMon_Refresh();
      } else {
        GSSolMon_Invalidate();
      }
      return 1;
    case 40015:
      ToggleSetting(SETTING_VOICE_CUES);
      return 1;
    case 40017:
      ToggleSetting(SETTING_SHOW_VLS);
      BScreen_OnShowVLsChanged();
      return 1;
    case 40045:
      if (App_ModeAllowsOptions()) App_RunOptionsSheet(0);
      return 1;
    case 40046:
      ToggleSetting(SETTING_PLAY_SOUNDS);
      BScreen_OnPlaySoundsChanged();
      return 1;
    case 40047:
      ToggleSetting(SETTING_PLAY_MUSIC);
      BScreen_OnPlayMusicChanged();
      return 1;
    case 40048:
      ToggleSetting(SETTING_PLAY_VIDEOS);
      return 1;
    case 40049:
    case 40050:
    case 40051:
    case 40052:
    case 40053:
      return 1;
    case 40055:
      return Boot_OnMenuCommand() ? 1 : 0;
  }
  return 0;
}

u32 App_IsMenuCommand(u32) { return 1; }

// The gaps matter: modes 15, 19 and 29 are refused, as is everything below 11 or above 31.
bool App_ModeAllowsOptions() {
  u32 mode = Screen_GetMode();
  return (mode >= 11 && mode <= 14) || (mode >= 16 && mode <= 18) || (mode >= 20 && mode <= 28) ||
         mode == 30 || mode == 31;
}

// Each text holds a label, the lower case key and the upper case key, so "Move;m;M" yields 'm' and
// 'M'. The pair is cleared first, so a missing or incomplete text leaves zeros and not the keys of
// an earlier load.
void BScreen_LoadOrderHotkeys() {
  for (u32 i = 0; i < 9; ++i) {
    g_orderHotkeys[i][0] = 0;
    g_orderHotkeys[i][1] = 0;
    const char* text = Res_GetString(kFirstOrderHotkeyText + i);
    if (!text) continue;
    // Split a copy: the text belongs to the cache.
    char copy[512];
    Str_CopyN(copy, text, sizeof copy - 1);
    const char* delimiters = ";\n\r";
    Str_Token(copy, delimiters);  // the order's label
    const char* lower = Str_Token(nullptr, delimiters);
    const char* upper = lower ? Str_Token(nullptr, delimiters) : nullptr;
    if (!lower || !upper) continue;
    g_orderHotkeys[i][0] = lower[0];
    g_orderHotkeys[i][1] = upper[0];
  }
}

// The window has no system menu on this platform; there is nothing to grey.
void App_UpdateSystemMenu(HWindow) {}

// The first call only takes the starting count; intervals are measured from the second call on.
// Counts of 1000, 1016 and 1050 give two frames with a minimum of 16, a maximum of 34 and a total
// of 50, so the average is total divided by count.
void App_SampleFrameTime() {
  if (!g_frameStatsEnabled) return;
  if (!g_frameStatsStarted) {
    g_counterTicksPerMs = sys::performance_frequency() / 1000;
    g_frameCount = 0;
    g_frameTimeMax = 0;
    g_frameTimeTotal = 0;
    g_frameLastCount = sys::performance_counter();
    // Larger than any real interval. The counter's own value is not: a counter that
    // starts near zero (the headless clock) would keep the minimum there.
    g_frameTimeMin = std::numeric_limits<i64>::max();
    g_frameStatsStarted = 1;
    return;
  }
  ++g_frameCount;
  i64 now = sys::performance_counter();
  i64 interval = now - g_frameLastCount;
  if (interval > g_frameTimeMax) g_frameTimeMax = interval;
  if (interval < g_frameTimeMin) g_frameTimeMin = interval;
  g_frameTimeTotal += interval;
  // The same reading ends this interval and starts the next, so no time is lost between them.
  g_frameLastCount = now;
}
