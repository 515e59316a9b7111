// The main window procedure, the message pump and the game's own input events.
#include "app/app_local.h"
#include "battle/battle.h"
#include "front/front.h"
#include "gfx/gfx.h"
#include "net/net.h"
#include "sound/sound.h"
#include "view/view.h"

#include <cstring>

// Turns window messages into state changes and input events, and drives the battle screen's
// frames. App_FrameTick pumps the queue, App_MainWndProc sorts what arrives, and keys and clicks
// go on through Input_TranslateMessage to the screens as InputEvent records; the polled Input_
// functions ask for key and button state directly. Two flags steer this: g_appActive follows
// keyboard focus and gates input, while g_appDeactivated follows activation of the program and
// gates painting and the full-screen wait. Input_InitAccelerators should run before buttons are
// polled, since it sorts out swapped mouse buttons.
u32 g_appActive = 0;
u32 g_appDeactivated = 0;
// Swallows the first ActivateApp message, whichever way it points, so OnActivateApp first runs on
// the second one.
u32 g_skipFirstActivation = 1;
u32 g_mouseButtonKeys[2] = {sys::vk::LButton, sys::vk::RButton};
u8 g_numpadDigitPending = 0;
i32 g_cursorOffsetX = 0;
i32 g_cursorOffsetY = 0;
u32 g_screenSaverOff = 0;
HDialog g_openDialogWindow = nullptr;
const char* g_openDialogCaption = nullptr;
HDialog g_frontDialogWindow = nullptr;
u8 g_frameTickBusy = 0;
u32 g_frameStartTime = 0;
u32 g_lastFrameTime = 0;
u32 g_lastFrameDuration = 0;
u32 g_lastChatExpiry = 0;
u32 g_imeAvailable = 0;
u32 g_cmdLineHost = 0;
u32 g_cmdLineJoin = 0;

const std::vector<sys::Accelerator>* g_accelerators = nullptr;

namespace {

// Command-line words, each kept in a bounded buffer of its own.
constexpr size_t kWordCapacity = 64;
// The pointers below refer into these buffers and the getters hand them out, so another
// App_ParseCommandLine changes the text under a caller still holding one.
char g_cmdWordAddress[kWordCapacity];
char g_cmdWordPlayer[kWordCapacity];
char g_cmdWordB[kWordCapacity];
const char* g_cmdLineAddress = nullptr;
const char* g_cmdLineHostPlayer = nullptr;
const char* g_cmdLineArgB = nullptr;

// A box recorded by its caption that was brought to the front, as g_frontDialogWindow
// is for a dialog.
bool g_frontBoxRemembered = false;

bool HasRecordedDialog() { return g_openDialogWindow != nullptr || g_openDialogCaption != nullptr; }
bool HasFrontDialog() { return g_frontDialogWindow != nullptr || g_frontBoxRemembered; }

// The recorded dialog, or else the box shown under the recorded caption, stays in front
// of the full-screen window when the main window owns it.
void BringRecordedDialogToFront() {
  if (g_openDialogWindow) {
    if (Dlg_GetParent(g_openDialogWindow) != g_mainWindow) return;
    Dlg_BringToFront(g_openDialogWindow);
    g_frontDialogWindow = g_openDialogWindow;
    return;
  }
  sys::Window owner = nullptr;
  if (!sys::find_message_box(g_openDialogCaption, &owner) || owner != g_mainWindow) return;
  sys::raise_message_box(g_openDialogCaption);
  g_frontBoxRemembered = true;
}

void Repaint(HWindow window) {
  // Nothing is drawn in this state, but the area is still marked valid; otherwise the system would
  // go on sending paint messages.
  if (g_reportBoxUp || dd_TestCooperativeLevel()) {
    sys::validate_rect(window, nullptr);
    return;
  }
  if (!HasFrontDialog()) BringRecordedDialogToFront();
  if (HasFrontDialog()) {
    App_DisableScreenSaver();
    // The memory lasts for one repaint, so the next one looks the dialog up again and raises it if
    // it is still recorded.
    g_frontDialogWindow = nullptr;
    g_frontBoxRemembered = false;
  }
  Screen_OnPaint();
  sys::validate_rect(window, nullptr);
}

void OnActivateApp(bool active) {
  if (active) {
    g_appDeactivated = 0;
    dd_RestoreAllSurfaces();
    Snd_PostResume();
    uimodes_ClearMode();
    App_UpdateSystemMenu(g_mainWindow);
    if (g_commandScreen) g_commandScreen->RefreshIfShown();
    App_SelectCursor(0);
    App_Resume();
    dplay_UpdateSessionDesc(1);
    BringRecordedDialogToFront();
    return;
  }
  // Already marked, by an earlier loss or by the windowed Activate case, so the stops below are
  // not repeated.
  if (g_appDeactivated) return;
  App_UpdateSystemMenu(g_mainWindow);
  g_appDeactivated = 1;
  Movie_Stop();
  Snd_PostStop();
  App_Suspend();
  qdEndDrawAllPorts();
  dplay_UpdateSessionDesc(0);
  if (HasRecordedDialog()) App_RestoreScreenSaver();
}

bool Held(u32 virtualKey) { return (sys::key_state(virtualKey) & 0x8000) != 0; }

void RouteKey(u16 kind, u32 key) {
  InputEvent event{};
  event.kind = kind;
  event.key = key;
  Input_GetModifiers(&event.flags);
  Screen_RouteKey(&event);
}

// The message carries client coordinates and the screens get screen ones: with the client area
// starting at (100, 50), a click at (10, 20) arrives as (110, 70).
void RouteButton(u16 kind, sys::iptr lparam, bool right, bool withModifiers) {
  InputEvent event{};
  event.kind = kind;
  int x = sys::low_word(static_cast<sys::uptr>(lparam));
  int y = sys::high_word(static_cast<sys::uptr>(lparam));
  sys::client_to_screen(g_mainWindow, &x, &y);
  event.x = static_cast<i16>(x);
  event.y = static_cast<i16>(y);
  // Has to come before the right-button bit, because Input_GetModifiers overwrites the flags
  // instead of adding to them.
  if (withModifiers) Input_GetModifiers(&event.flags);
  if (right) event.flags |= INPUT_FLAG_RIGHT;
  Screen_RouteMouse(&event);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pump and window procedure

void App_PumpMessages() {
  static const std::vector<sys::Accelerator> kNone;
  const std::vector<sys::Accelerator>& table = g_accelerators ? *g_accelerators : kNone;
  // What the sound thread could not show or write itself.
  Snd_HandleThreadReports();
  sys::Message m;
  auto handle = [&](const sys::Message& message) {
    // A keystroke taken as an accelerator stops here and is not translated into a character as
    // well.
    if (g_mainWindow && sys::translate_accelerator(g_mainWindow, table, message)) return;
    sys::translate_message(message);
    sys::dispatch_message(message);
  };

  if (!dd_IsWindowed() && g_appDeactivated) {
    // A deactivated full-screen program waits instead of spinning.
    if (!sys::wait_message(&m)) {
      App_MarkQuitMessage();
      return;
    }
    // One message per call, so the caller gets control back and the deactivated state is tested
    // afresh next time.
    handle(m);
    return;
  }
  while (sys::peek_message(&m)) {
    if (m.message == sys::msg::Quit) {
      App_MarkQuitMessage();
      return;
    }
    handle(m);
  }
}

// Cases that return have dealt with the message; those that break also get the default handling at
// the end.
sys::iptr App_MainWndProc(HWindow window, u32 message, sys::uptr wparam, sys::iptr lparam) {
  switch (message) {
    case sys::msg::Create:
      return 0;
    case sys::msg::Destroy:
      App_Shutdown();
      return 0;
    case sys::msg::Activate:
      if (dd_IsWindowed() && sys::low_word(wparam) == sys::kInactive) g_appDeactivated = 1;
      break;
    case sys::msg::SetFocus:
      g_appActive = 1;
      qdShowGameCursor();
      if (dd_IsWindowed()) App_Resume();
      break;
    case sys::msg::KillFocus:
      g_appActive = 0;
      break;
    case sys::msg::Paint:
      if (g_appDeactivated)
        sys::validate_rect(window, nullptr);
      else
        Repaint(window);
      return 0;
    case sys::msg::EraseBackground:
      // Reports the background as erased, so the system does not fill the window before the game
      // paints it.
      return 1;
    case sys::msg::SettingChange:
    case sys::msg::DisplayChange:
      return 0;
    case sys::msg::ActivateApp:
      if (g_skipFirstActivation) {
        g_skipFirstActivation = 0;
        return 0;
      }
      OnActivateApp(wparam != 0);
      break;
    case sys::msg::SetCursor:
      // wparam names the window under the cursor. Over the main window the game cursor is shown;
      // over another one, such as a dialog, the system cursor returns if the program is active but
      // the main window lacks focus.
      if (wparam == reinterpret_cast<sys::uptr>(g_mainWindow)) {
        qdShowGameCursor();
        return 1;
      }
      if (!g_appDeactivated && !g_appActive) {
        qdRestoreSystemCursor();
        return 1;
      }
      break;
    case sys::msg::NcActivate:
      // The default handling redraws the title bar, which is wanted in windowed mode; in full
      // screen, returning 1 lets the activation change go ahead without it.
      if (dd_IsWindowed()) break;
      if (HasRecordedDialog() && wparam) sys::show_window(g_mainWindow, sys::Show::Restore);
      return 1;
    case sys::msg::KeyDown:
    case sys::msg::Char:
    case sys::msg::LButtonDown:
    case sys::msg::LButtonUp:
    case sys::msg::RButtonDown:
    case sys::msg::RButtonUp:
      if (g_appActive) Input_TranslateMessage(message, wparam, lparam);
      return 0;
    case sys::msg::KeyUp:
      // Releasing Shift ends waypoint placement.
      if (g_appActive && wparam == sys::vk::Shift) uimodes_FinishWaypoints(sys::vk::Shift);
      break;
    case sys::msg::Command: {
      u32 id = sys::low_word(wparam);
      if (App_IsMenuCommand(id)) App_HandleMenuCommand(id);
      return 0;
    }
    case sys::msg::SysCommand:
      // The low four bits are used by the system and must be masked off before comparing: 0xF063
      // has to match the close command 0xF060.
      switch (wparam & 0xFFF0) {
        case sys::syscmd::Close:
          App_RequestQuit();
          return 0;
        case sys::syscmd::KeyMenu:
        case sys::syscmd::MouseMenu:
        case sys::syscmd::ScreenSave:
        case sys::syscmd::MonitorPower:
          // Swallowed while the program is active, so that menus, the screen saver or monitor
          // power-down do not interrupt the game; once deactivated, the default handling applies.
          if (!g_appDeactivated) return 0;
          break;
      }
      break;
    case sys::msg::Timer:
      if (g_appActive && !g_appDeactivated && !g_quitMessageSeen) Repaint(window);
      return 0;
    case sys::msg::InitMenu:
      App_UpdateSystemMenu(window);
      return 0;
  }
  return sys::default_window_proc(window, message, wparam, lparam);
}

// ---------------------------------------------------------------------------
// Input events

void Input_GetModifiers(u16* flags) {
  u16 f = 0;
  if (Held(sys::vk::Shift)) f |= INPUT_FLAG_SHIFT;
  if (Held(sys::vk::Menu)) f |= INPUT_FLAG_ALT;
  if (Held(sys::vk::Control)) f |= INPUT_FLAG_CTRL;
  *flags = f;
}

// One key press can bring both a key-down and a character message, so each kind of key is acted on
// in one of them; acting in both would deliver the press twice.
void Input_TranslateMessage(u32 message, sys::uptr wparam, sys::iptr lparam) {
  switch (message) {
    case sys::msg::KeyDown: {
      u32 k = static_cast<u32>(wparam);
      if (k >= '0' && k <= '9') {
        // Without Ctrl the character message brings the digit.
        if (Held(sys::vk::Control)) RouteKey(INPUT_KIND_KEY, k);
      } else if (k == sys::vk::Delete) {
        RouteKey(INPUT_KIND_KEY, k);
      } else if (k >= sys::vk::Numpad1 && k <= sys::vk::Numpad9 && k != sys::vk::Numpad5) {
        g_numpadDigitPending = 1;
        InputEvent event{};
        event.kind = INPUT_KIND_CHAR;
        // Numpad 1 is 0x61, and 0x61 - 0x30 gives 0x31, the character '1'.
        event.key = k - 0x30;
        if (Text_ChatLineIsOpen())
          Text_ChatLineKey(&event);
        else if (Chat_IsOpen())
          Chat_OnKey(&event);
        else
          BScreen_OnScrollKey(k);
      } else if (k >= sys::vk::Prior && k <= sys::vk::Down) {
        BScreen_OnScrollKey(k);
      }
      return;
    }
    case sys::msg::Char: {
      u32 c = static_cast<u32>(wparam);
      // This digit was already used at key-down. Numpad 7 with the chat line open sends one '7'
      // through Text_ChatLineKey, and the '7' that follows here is dropped.
      if (g_numpadDigitPending && c >= '0' && c <= '9') {
        g_numpadDigitPending = 0;
        return;
      }
      RouteKey(INPUT_KIND_CHAR, c);
      return;
    }
    case sys::msg::LButtonDown:
      RouteButton(INPUT_KIND_BUTTON_DOWN, lparam, false, true);
      return;
    case sys::msg::RButtonDown:
      RouteButton(INPUT_KIND_BUTTON_DOWN, lparam, true, true);
      return;
    case sys::msg::LButtonUp:
      RouteButton(INPUT_KIND_BUTTON_UP, lparam, false, false);
      return;
    case sys::msg::RButtonUp:
      RouteButton(INPUT_KIND_BUTTON_UP, lparam, true, false);
      return;
  }
}

void Input_InitAccelerators() {
  if (sys::mouse_buttons_swapped()) {
    g_mouseButtonKeys[0] = sys::vk::RButton;
    g_mouseButtonKeys[1] = sys::vk::LButton;
  }
  g_accelerators = Res_FindAccelerators(Res_GetModule(), 247);
  BScreen_LoadOrderHotkeys();
}

void Input_FlushMessages() {
  if (!g_mainWindow) return;
  sys::remove_messages(g_mainWindow, sys::msg::KeyFirst, sys::msg::KeyLast);
  sys::remove_messages(g_mainWindow, sys::msg::MouseFirst, sys::msg::MouseLast);
}

// ---------------------------------------------------------------------------
// Polled state

namespace {
// Bit 15 means held now and bit 0 pressed since the last read. Reading uses bit 0 up, so a call
// whose result is ignored still has an effect.
u16 Async(u32 virtualKey) { return sys::async_key_state(virtualKey); }
bool AsyncHeld(u32 virtualKey) { return (Async(virtualKey) & 0x8000) != 0; }
}  // namespace

bool Input_IsAppActive() { return g_appActive != 0; }

bool Input_IsPrimaryButtonDown() { return g_appActive && AsyncHeld(g_mouseButtonKeys[0]); }

u32 Input_GetPrimaryButtonState() {
  if (!g_appActive) return 0;
  u16 s = Async(g_mouseButtonKeys[0]);
  return ((s & 0x8000) ? 0x80000000u : 0u) | ((s & 1) ? 1u : 0u);
}

bool Input_IsMouseDown() {
  if (!g_appActive) return false;
  // Uses up the pressed-since bits of both buttons. The test below skips the second button when
  // the first is held, which would leave an old click for Input_IsMouseDownOrClicked to find.
  Async(g_mouseButtonKeys[0]);
  Async(g_mouseButtonKeys[1]);
  return AsyncHeld(g_mouseButtonKeys[0]) || AsyncHeld(g_mouseButtonKeys[1]);
}

bool Input_IsMouseDownOrClicked() {
  if (!g_appActive) return false;
  u16 a = Async(g_mouseButtonKeys[0]);
  u16 b = Async(g_mouseButtonKeys[1]);
  // The mask keeps both the held and the pressed-since bits, so a click that began and ended
  // between two polls counts too.
  return ((a | b) & 0x8001) != 0;
}

u32 Input_IsPrimaryHeldBit() {
  return (g_appActive && AsyncHeld(g_mouseButtonKeys[0])) ? 0x80000000u : 0u;
}

u32 Input_IsSecondaryButtonDown() { return AsyncHeld(g_mouseButtonKeys[1]) ? 0x80000000u : 0u; }

bool Input_DiscardPrimaryClick() {
  if (g_appActive) Async(g_mouseButtonKeys[0]);
  return false;
}

u32 Input_IsKeyDown(u32 virtualKey) { return (g_appActive && Held(virtualKey)) ? 0x8000u : 0u; }

// These key tests do not look at g_appActive, unlike Input_IsKeyDown; a caller that cares about
// focus has to ask Input_IsAppActive.
bool Input_IsSpaceDown() { return AsyncHeld(sys::vk::Space); }
bool Input_IsDeleteDown() { return Held(sys::vk::Delete); }
bool Input_IsEscapeDown() { return Held(sys::vk::Escape); }
bool Input_IsShiftDown() { return Held(sys::vk::Shift); }
bool Input_IsAltDown() { return Held(sys::vk::Menu); }
bool Input_IsCtrlDown() { return Held(sys::vk::Control); }

void Input_SetCursorOffset(i32 x, i32 y) {
  // Cut to the signed 16-bit range: 40000 would be stored as -25536.
  g_cursorOffsetX = static_cast<i16>(x);
  g_cursorOffsetY = static_cast<i16>(y);
}

void Input_ClearCursorOffset() {
  g_cursorOffsetX = 0;
  g_cursorOffsetY = 0;
}

void Input_GetCursorPos(Point* point) {
  int x = 0, y = 0;
  sys::cursor_pos(&x, &y);
  point->x = x + g_cursorOffsetX;
  point->y = y + g_cursorOffsetY;
}

void Input_GetViewCursorPos(Point* point) {
  int x = 0, y = 0;
  sys::cursor_pos(&x, &y);
  // The zoomed view halves both coordinates, so (640, 480) becomes (320, 240). Unlike in
  // Input_GetCursorPos, the cursor offset is not added.
  if (g_gameState && GameState_IsZoomedView(g_gameState)) {
    x /= 2;
    y /= 2;
  }
  point->x = x;
  point->y = y;
}

// ---------------------------------------------------------------------------
// Quit request and screen saver

void App_RequestQuit() {
  if (g_quitRequested) return;
  MapView_DimScreen();
  if (Dlg_ConfirmQuit()) {
    App_Shutdown();
    if (App_IsBattleRunning()) {
      g_endBattleRequested = 1;
      g_endBattleKind = 1;  // abandoned
    }
    g_quitRequested = 1;
    return;
  }
  if (!App_IsMinimized()) Screen_RestoreWindow();
}

void App_DisableScreenSaver() {
  g_screenSaverOff = 0;
  // Recorded when this call does the switching, so a screen saver the user had already turned off
  // is not turned on later.
  if (sys::screen_saver_active()) {
    sys::set_screen_saver_active(false);
    g_screenSaverOff = 1;
    Settings_Set(SETTING_SAVE, 1);
  }
}

void App_RestoreScreenSaver() {
  if (!g_screenSaverOff) return;
  sys::set_screen_saver_active(true);
  g_screenSaverOff = 0;
  Settings_Set(SETTING_SAVE, 0);
}

// Goes by the setting alone, so it works even when g_screenSaverOff is clear, as it is at program
// start.
void App_RestoreScreenSaverFromSetting() {
  if (Settings_Get(SETTING_SAVE)) {
    sys::set_screen_saver_active(true);
    Settings_Set(SETTING_SAVE, 0);
  }
}

// ---------------------------------------------------------------------------
// Input method: Linux has no system switch for it, so this is the no-IME case.

bool App_LoadIMEFunctions() {
  g_imeAvailable = 0;
  return false;
}
bool App_EnableIME() { return false; }
bool App_DisableIME() { return false; }
bool App_GetIMEStatus() { return false; }
void App_ReleaseIME() {}

// ---------------------------------------------------------------------------
// Frame tick

namespace {
bool BattleScreenBusy() { return g_uiModeBusy || g_actorRebuildBusy; }
}  // namespace

void App_FrameTick() {
  if (g_frameTickBusy || BattleScreenBusy()) return;
  App_PumpMessages();
  // Tested after the pump, since a message just handled may have ended the battle, suspended the
  // program or asked to quit.
  if (!App_IsBattleRunning() || App_IsSuspended() || g_quitMessageSeen) return;
  g_frameTickBusy = 1;
  u32 now = sys::millis();
  g_frameStartTime = now;
  uimodes_ResolveButtonHold(now);
  if (!g_inBattleStep) App_TimedUpdates(now);
  App_BattleUiFrameIfDue(now);
  g_frameTickBusy = 0;
}

void App_BattleUiFrameIfDue(u32 now) {
  if (BattleScreenBusy() || !g_battleTicker) return;
  // With a period of 50 ms and the last frame at 1000, the next is due from 1050.
  if (now >= g_battleTicker->framePeriod + g_lastFrameTime) App_BattleUiFrame(now);
}

void App_BattleUiFrame(u32 now) {
  // While suspended nothing is drawn, but the times below still move on, so the next frame is due
  // a full period later.
  if (!App_IsSuspended()) {
    if (BScreen_IsSpriteReloadPending()) BScreen_ReloadSoldierSprites();
    BScreen_EdgeScroll();
    BScreen_RunFrame(1, 1);
    BScreen_FrameUpdate();
  }
  // Counted from the start of the tick that App_FrameTick noted, so the button and chat work
  // before the frame is included.
  g_lastFrameDuration = sys::millis() - g_frameStartTime;
  if (g_battleTicker) BRun_TickerFitFrameTime(g_battleTicker, g_lastFrameDuration);
  // This is the time passed in, not the time after drawing, so periods run from start to start and
  // drawing time does not lengthen them.
  g_lastFrameTime = now;
}

void App_TimedUpdates(u32 now) {
  BScreen_DropDeadFocusSoldier();
  u32 window = g_battleTicker ? g_battleTicker->chatWindow : 1500;
  if (now >= window + g_lastChatExpiry) {
    Text_ExpireChatMessages();
    g_lastChatExpiry = now;
  }
}

// ---------------------------------------------------------------------------
// Command line: "... /Host <player> <third>" or "... /Join <third> <address>"

namespace {

// Copies the next blank-delimited word into `out` (cut to its capacity); null when none.
const char* NextWord(const char*& cursor, char* out, size_t capacity) {
  while (*cursor == ' ') ++cursor;
  if (!*cursor) return nullptr;
  size_t n = 0;
  while (*cursor && *cursor != ' ') {
    // One place is kept for the terminator. Letters beyond the capacity are still stepped over, or
    // they would turn up as the next word: with a capacity of 4, "abcdef x" gives "abc" and then
    // "x".
    if (n + 1 < capacity) out[n++] = *cursor;
    ++cursor;
  }
  out[n] = 0;
  return out;
}

}  // namespace

void App_ParseCommandLine() {
  const char* line = sys::command_line();
  if (!line) {
    App_Shutdown();
    return;
  }
  g_cmdLineHost = 0;
  g_cmdLineJoin = 0;
  g_cmdLineAddress = g_cmdLineHostPlayer = g_cmdLineArgB = nullptr;

  const char* cursor = std::strchr(line, '/');
  if (!cursor) return;
  ++cursor;
  char role[kWordCapacity];
  if (!NextWord(cursor, role, sizeof role)) return;
  // The first letter alone decides, and a word not starting with H or h counts as joining. "/Host
  // Ann two" gives host 1, player "Ann" and third word "two".
  g_cmdLineHost = (role[0] == 'H' || role[0] == 'h') ? 1 : 0;
  g_cmdLineJoin = g_cmdLineHost ? 0 : 1;
  if (g_cmdLineHost) {
    g_cmdLineHostPlayer = NextWord(cursor, g_cmdWordPlayer, kWordCapacity);
    g_cmdLineArgB = NextWord(cursor, g_cmdWordB, kWordCapacity);
  } else {
    // The two forms put their words in a different order, so the reading order must follow the
    // form. A missing word leaves its pointer null.
    g_cmdLineArgB = NextWord(cursor, g_cmdWordB, kWordCapacity);
    g_cmdLineAddress = NextWord(cursor, g_cmdWordAddress, kWordCapacity);
  }
}

u32 App_CmdLineIsHost() { return g_cmdLineHost; }
u32 App_CmdLineIsJoin() { return g_cmdLineJoin; }
bool App_CmdLineHasNetRole() { return g_cmdLineHost || g_cmdLineJoin; }
const char* App_CmdLineJoinAddress() { return g_cmdLineAddress; }
const char* App_CmdLineHostPlayer() { return g_cmdLineHostPlayer; }
const char* App_CmdLineArgB() { return g_cmdLineArgB; }
