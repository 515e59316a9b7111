// The program's spine: entry, application start-up, the ordered initialisation, the
// main loop and the one orderly shutdown every end of the program passes through.
#include "app/app_local.h"
#include "ai/ai.h"
#include "battle/battle.h"
#include "data/data.h"
#include "front/front.h"
#include "gfx/gfx.h"
#include "net/net.h"
#include "sim/sim.h"
#include "sound/sound.h"
#include "view/view.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Carries the program from process entry to process end. WinMain calls App_Startup, App_InitGame,
// App_RunMainLoop and App_Shutdown in that order, and a false result from either of the first two
// returns before the loop begins. The stages share the globals below: start-up fills in the paths
// and handles, initialisation creates the window and the game objects, and shutdown releases them.
// The loop is steered through request flags, which it consumes once per pass. The rest wraps the
// main window, whose handle may be null, and runs two modal text dialogs that exchange their text
// through static buffers.
HInstance g_appInstance = nullptr;
HModule g_appModule = nullptr;
char* g_modulePath = nullptr;
char* g_driveRoot = nullptr;
char* g_homeFolder = nullptr;
const char* g_installCheckText = nullptr;
// App_Startup uses this default for the single-instance check. App_RegisterWindowClass later
// replaces the pointer without copying the text, so the new text must stay valid for as long as
// the name is used.
const char* g_windowClassName = "ZAV3EzaRidivo";
const char* g_windowTitle = nullptr;
HWindow g_mainWindow = nullptr;
u32 g_shutdownStarted = 0;
u32 g_doubleClickTime = 0;

u8 g_quitRequested = 0;
// Unlike a quit, this request is looked at only in a pass that is not suspended, so it waits until
// the program resumes.
u8 g_endBattleRequested = 0;
u8 g_battleClockOn = 0;
u8 g_quitMessageSeen = 0;

namespace {

// The running program's image: what the module handle stands for.
const char kProgramImage = 0;

// Counts the terminator, so the longest path App_GetModulePath accepts is 259 characters.
constexpr u32 kPathCapacity = 260;

// The caller owns the copy and must release it with std::free, as FreeText does. The source must
// not be null; a null result means malloc failed.
char* DupText(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// Takes the pointer by reference so that the owner's variable becomes null too. That makes
// repeated calls harmless, which App_FreePaths relies on.
void FreeText(char*& text) {
  std::free(text);
  text = nullptr;
}

// Installed as the new-handler. operator new calls its handler again each time it returns without
// memory being found, so returning from here could loop for ever. malloc does not come this way,
// hence the null check in DupText.
void OnAllocationFailure() {
  App_OnOutOfMemory();
  // The fatal report ends the process; should it come back, there is nothing to retry.
  sys::exit_process(0);
}

// Passes of the main loop come at least this often while no message wakes it sooner.
constexpr u32 kFrameTickMs = 10;

// Text-entry dialog buffers.
char g_nameBuffer[kPathCapacity];
// Characters the name dialog accepts. App_NameDialog251 sets it before the dialog opens, because
// NameDialogProc takes its input from these statics and not from a parameter.
i32 g_nameLimit = 0;
bool g_nameAlternativeTitle = false;
char g_addressBuffer[26];

}  // namespace

// ---------------------------------------------------------------------------
// Entry

int App_OnOutOfMemory() {
  Err_Fatal("Out of memory");
  return 0;
}

int WinMain(HInstance instance, HInstance previousInstance, const char* /*commandLine*/,
            int /*showCommand*/) {
  std::set_new_handler(OnAllocationFailure);
  // 0x17 is 0x10 + 0x04 + 0x02 + 0x01. App_Startup tests 0x02 and 0x04, so both the
  // single-instance and the install-folder check are on.
  if (!App_Startup(instance ? instance : &kProgramImage, previousInstance, 0x17)) return 0;
  if (!App_InitGame()) return 0;
  App_RunMainLoop();
  // Normally ends the process itself. The return below matters if shutdown had already begun, as
  // App_Shutdown then comes straight back.
  App_Shutdown();
  return 0;
}

bool App_Startup(HInstance instance, HInstance previousInstance, u32 options) {
  // Clears the instance and module handles as well as the paths, so it has to run before they are
  // assigned below.
  App_FreePaths();

  if (options & 0x02) {
    if (previousInstance) return false;
    // A failed claim means another instance holds the name. If that one can be raised, this
    // process ends here; if not, the caller gets false.
    if (!sys::claim_single_instance(App_GetWindowClassName())) {
      // The earlier instance restores and raises its own window on request.
      if (!sys::raise_other_instance(App_GetWindowClassName())) return false;
      sys::exit_process(0);
    }
  }

  g_appInstance = instance;
  g_appModule = &kProgramImage;

  // App_GetHomeFolder fills g_homeFolder and g_driveRoot as a side effect. App_ChangeToHomeFolder
  // reads g_homeFolder without computing it, so this step must come first.
  if (!App_GetModulePath() || !App_GetHomeFolder()) {
    App_FreePaths();
    return false;
  }

  if (!App_ChangeToHomeFolder()) {
    Err_Assert("Application could not change to home directory.", "Tools/wApplication", 88, 1);
    App_FreePaths();
    return false;
  }

  // A true result stops the program whether or not there is a text to show, and it exits here
  // instead of returning false to WinMain.
  if ((options & 0x04) && App_CheckInstallFolder()) {
    if (g_installCheckText)
      Dlg_MessageBox(nullptr, g_installCheckText, "Torvane Error", sys::mb::IconError);
    App_FreePaths();
    sys::exit_process(0);
  }

  Res_LoadLibrary();
  return true;
}

// ---------------------------------------------------------------------------
// Initialisation

bool App_InitGame() {
  // The numbered traces show how far initialisation got. Five steps can make it return false:
  // system information, requirements, the GDI batch limit, dd_Init and the battle data. Results of
  // the other steps are not checked here.
  sys::trace("init 1");
  if (!App_ReadSystemInfo()) {
    Err_Fatal(Res_GetString(30405));
    return false;
  }
  sys::trace("init 2");
  Settings_OpenFile();
  sys::trace("init 3");
  Settings_LoadAtStartup();
  sys::trace("init 4");
  if (!App_CheckRequirements()) return false;
  sys::trace("init 5");
  if (!App_SetGdiBatchLimit()) return false;
  sys::trace("init 6");
  App_CheckMemory();
  sys::trace("init 7");
  Input_InitAccelerators();
  sys::trace("init 8");
  File_InitVolumes();
  sys::trace("init 9");
  // Order matters: registering sets the class name and title that creation uses, and creation sets
  // the handle that showing needs.
  App_RegisterWindowClass();
  App_CreateMainWindow();
  App_ShowMainWindow();
  sys::trace("init 10");
  if (!dd_Init()) return false;
  sys::trace("init 11");
  App_LoadCursors();
  Pal_LoadPalette();
  qdInitPensBrushes();
  App_LoadIMEFunctions();
  App_DisableIME();
  Text_InitDefaultFont();
  Input_FlushMessages();
  sys::trace("init 12");
  g_battleClockOn = 0;
  g_quitRequested = 0;
  g_doubleClickTime = sys::double_click_time_ms();
  sys::trace("init 13");
  {
    // With the nothrow form a failed allocation yields null instead of an exception. g_statusBox
    // may therefore be null, which ReleaseObject accepts at shutdown.
    StatusBox* box = new (std::nothrow) StatusBox{};
    g_statusBox = box ? StatusBox_Create(box) : nullptr;
  }
  sys::trace("init 14");
  Screen_InitWindowRects();
  sys::trace("init 15");
  File_InitResourceFiles();
  sys::trace("init 16");
  g_soundThread = new SoundThread();
  g_soundListener = new SoundListener();
  sys::trace("init 17");
  Screen_Init();
  Screen_GoToMode(15);
  sys::trace("init 18");
  Rand_SeedFromClock();
  sys::trace("init 19");
  Pal_InitColours();
  Text_InitFontFace();
  sys::trace("init 20");
  // Repeated between the remaining steps so that window messages are still served during
  // initialisation, and so that it holds while the program is suspended.
  App_WaitWhileSuspended();
  Geom_InitTables();
  sys::trace("init 21");
  App_WaitWhileSuspended();
  Gadget_ResetArt();
  Gadget_LoadArt(0);
  sys::trace("init 22");
  App_WaitWhileSuspended();
  Chat_Init();
  Movie_Init();
  Rle_InitSpriteCache();
  sys::trace("init 23");
  App_WaitWhileSuspended();
  Log_DeleteGenericMessages();
  if (Battle_InitGameData() == 0) return false;
  sys::trace("init 24");
  App_WaitWhileSuspended();
  Cmd_CreateLists();
  BView_ClearSpriteLayers();
  SAI_ClearProfileTimers();
  net_ResetSession();
  sys::trace("init 25");
  App_WaitWhileSuspended();
  Screen_EnterFirstMode();
  return true;
}

void App_WaitWhileSuspended() {
  App_PumpMessages();
  while (App_IsSuspended()) App_PumpMessages();
  if (App_IsSuspended()) sys::sleep_ms(1);
}

// ---------------------------------------------------------------------------
// Main loop

void App_RunMainLoop() {
  // Each pass serves messages, then either advances a frame or settles an end-battle request, and
  // then looks at the quit flag. A quit does not break out at once: the pass runs to its end,
  // without the final wait.
  bool running = true;
  u32 frameTick = sys::millis() + kFrameTickMs;
  do {
    App_PumpMessages();
    if (!App_IsSuspended()) {
      if (!g_endBattleRequested) {
        Screen_RunPendingMode();
        App_UpdateFrame();
      } else {
        // A battle that ends while a quit is pending is not concluded: the quit wins.
        if (!g_quitRequested && App_IsBattleRunning()) App_EndBattle();
        // Cleared even when no battle was concluded, so a stale request cannot end a later battle.
        // The next pass that is not suspended updates frames again.
        g_endBattleRequested = 0;
      }
    }
    // Stands outside the suspension test, so a quit is honoured even while the program is
    // suspended.
    if (g_quitRequested) {
      g_quitRequested = 0;
      running = false;
    }
    if (Screen_GetMode() != 16 && !App_IsSuspended()) Screen_IdleTick();
    if (running) frameTick = App_WaitForFrameTick(frameTick);
  } while (running);
}

u32 App_WaitForFrameTick(u32 due) {
  // A battle paces itself: its step driver and frame ticker look at the clock each pass.
  if (App_IsBattleRunning()) return due;
  // The signed difference survives the wrap of the 32-bit clock: with due at 5 and the clock at
  // 0xFFFFFFFB it is -10, still early. When the wait reports a message, the same due time is
  // returned, so the message does not use up the tick.
  if (static_cast<i32>(sys::millis() - due) < 0 && sys::wait_message_until(due)) return due;
  // This pass is the tick. The next keeps to the grid, skipping any already missed.
  const u32 late = sys::millis() - due;
  // With due at 1000 and the clock at 1037, late is 37 and the result is 1000 + 10 * 4 = 1040.
  // Exactly on time gives 1010. The same step catches up in one go after a battle, during which
  // due stood still.
  return due + kFrameTickMs * (late / kFrameTickMs + 1);
}

// ---------------------------------------------------------------------------
// Shutdown

namespace {

// Runs destroy on the object to release what it holds, then deletes the object itself. The
// reference lets it null the owner's global, and a null object is skipped, so objects that were
// not created need no test at the call.
template <typename T, typename Destroy>
void ReleaseObject(T*& object, Destroy destroy) {
  if (!object) return;
  destroy(object);
  delete object;
  object = nullptr;
}

}  // namespace

void App_Shutdown() {
  // The flag is set before any teardown, so a call that arrives while shutdown is running returns
  // at once instead of releasing things twice.
  if (g_shutdownStarted) return;
  g_shutdownStarted = 1;

  sys::trace("shutdown 1");
  g_battleClockOn = 0;
  App_MarkQuitMessage();

  sys::trace("shutdown 2");
  net_Shutdown();
  Chat_Free();
  SCN_ReleaseScenarioData();
  Tbl_FreeDataTables();
  Movie_Shutdown();
  App_FreeCursors();

  sys::trace("shutdown 3");
  if (g_soundThread) {
    delete g_soundThread;
    g_soundThread = nullptr;
  }

  sys::trace("shutdown 4");
  // Posting the message does not end the process; the teardown below still runs to its end.
  sys::post_quit_message(0);

  sys::trace("shutdown 5");
  VL_Free();
  Screen_DeleteAll();
  qdEndDrawAllPorts();

  sys::trace("shutdown 6");
  // This block and g_effectSlots are released with std::free, so the code that allocates them must
  // use the malloc family and not new.
  if (g_timedTerrainEvents) {
    std::free(g_timedTerrainEvents);
    g_timedTerrainEvents = nullptr;
  }
  if (g_effectSlots) {
    std::free(g_effectSlots);
    g_effectSlots = nullptr;
  }

  sys::trace("shutdown 7");
  // Each object on this list goes through its own destroy function before the delete. Shutdown may
  // come before a battle has created them, and null entries are passed over.
  ReleaseObject(g_wreckList, VActor_DestroyWreckList);
  ReleaseObject(g_selection, Sel_Destroy);
  ReleaseObject(g_insetMap, InsetMap_Destroy);
  ReleaseObject(g_overlay, Overlay_Destroy);
  ReleaseObject(g_sideMarkers[0], SideMarker_Destroy);
  ReleaseObject(g_sideMarkers[1], SideMarker_Destroy);
  ReleaseObject(g_orderMarkerImages, ImageWidget_Destroy);
  ReleaseObject(g_waypointImages, ImageWidget_Destroy);
  ReleaseObject(g_fxSystem, Fx_ResetEffects);

  sys::trace("shutdown 8");
  List_FreeAll();
  delete g_gameState;
  g_gameState = nullptr;
  delete g_battleTicker;
  g_battleTicker = nullptr;

  sys::trace("shutdown 9");
  ReleaseObject(g_statusBox, StatusBox_FreePorts);
  if (g_soundListener) {
    delete g_soundListener;
    g_soundListener = nullptr;
  }

  sys::trace("shutdown 10");
  if (g_battleScenario) {
    // Called through the object, so it must come before the delete.
    g_battleScenario->FreeControlCells();
    delete g_battleScenario;
    g_battleScenario = nullptr;
  }

  sys::trace("shutdown 11");
  File_CloseArchives();
  VActor_FreeTable();
  qdCloseAllPorts();
  qdFreePensBrushes();
  TBX_PurgeResources();
  dd_Release();

  sys::trace("shutdown 12");
  File_PurgeSaveTemp();
  // Settings are saved while their strings and file are still there; the two calls after this one
  // take them away.
  Settings_SaveAll();
  Settings_FreeStrings();
  Settings_CloseFile();
  File_FreeFolderStrings();
  App_FreeSystemInfo();
  Snd_CloseAllBanks();
  App_FreePaths();
  App_ReleaseIME();
  Res_FreeLibrary();

  sys::trace("shutdown 13");
  Pal_FreePalette();
  File_FreePopupTable();
  Cmd_DestroyLists();
  Gadget_FreeArt();
  File_FreeResourceFiles();

  sys::trace("shutdown 14");
  // Ends the process here, so control does not normally go back to the caller.
  sys::exit_process(0);
}

void App_MarkQuitMessage() { g_quitMessageSeen = 1; }

// ---------------------------------------------------------------------------
// Paths and handles

const char* App_GetModulePath() {
  // The path is looked up once and cached. The global owns the text, so a returned pointer is good
  // only until App_FreePaths. A failed lookup or copy leaves it null and is tried again on the
  // next call.
  if (g_modulePath) return g_modulePath;
  std::string path = sys::program_path();
  // The path buffer of the original holds 260 characters; a longer path cannot be kept.
  if (path.empty() || path.size() >= kPathCapacity) return nullptr;
  g_modulePath = DupText(path.c_str());
  return g_modulePath;
}

// Splits the module path and caches both results. "C:\Game\app.exe" gives the drive root "C:\" and
// the home folder "C:\Game\", with its trailing backslash kept. Without a drive, "\Game\app.exe"
// gives "\" and "\Game\".
const char* App_GetHomeFolder() {
  if (g_homeFolder) return g_homeFolder;
  const char* path = App_GetModulePath();
  if (!path) {
    App_FreePaths();
    return nullptr;
  }
  // Drive: "X:" when the path has one (it never has on Linux); folder: up to the last "\".
  std::string full(path);
  std::string drive;
  if (full.size() >= 2 && full[1] == ':') drive = full.substr(0, 2);
  size_t lastSlash = full.find_last_of('\\');
  // The second test covers a path such as "\:app", where the only backslash is at 0 but the drive
  // is two characters long. The unsigned length 0 + 1 - 2 below would wrap around.
  if (lastSlash == std::string::npos || lastSlash < drive.size()) {
    App_FreePaths();
    return nullptr;
  }
  std::string folder = full.substr(drive.size(), lastSlash + 1 - drive.size());
  g_driveRoot = DupText((drive + "\\").c_str());
  g_homeFolder = DupText((drive + folder).c_str());
  // Either both texts are kept or neither is, so a set g_homeFolder implies a set g_driveRoot.
  if (!g_driveRoot || !g_homeFolder) {
    App_FreePaths();
    return nullptr;
  }
  return g_homeFolder;
}

bool App_ChangeToHomeFolder() {
  if (!g_homeFolder) return false;
  return sys::set_current_folder(g_homeFolder);
}

// Pointers handed out earlier by App_GetModulePath and App_GetHomeFolder dangle after this. It may
// be called repeatedly, and the failure paths do so.
void App_FreePaths() {
  FreeText(g_modulePath);
  FreeText(g_homeFolder);
  FreeText(g_driveRoot);
  g_appInstance = nullptr;
  g_appModule = nullptr;
}

HInstance App_GetInstance() { return g_appInstance; }
HModule App_GetModule() { return g_appModule; }
HWindow App_GetMainWindow() { return g_mainWindow; }

// Drops the handle without destroying the window. Wrappers that test the handle then do nothing or
// report failure. Returns true if there was a handle to forget.
bool App_ForgetMainWindow() {
  if (!g_mainWindow) return false;
  g_mainWindow = nullptr;
  return true;
}

bool App_IsOnCdRom() {
  // A drive root means nothing on Linux: the medium of the home folder decides.
  if (!g_driveRoot || !g_homeFolder) return true;
  return sys::is_on_read_only_medium(g_homeFolder);
}

// ---------------------------------------------------------------------------
// The main window

const char* App_GetWindowClassName() { return g_windowClassName; }

bool App_RegisterWindowClass() {
  const char* className = Res_GetString(30550);
  const char* title = Res_GetString(30551);
  // Both texts are needed before either global changes, so a missing one leaves the default class
  // name in place.
  if (!className || !title) return false;
  g_windowClassName = className;
  g_windowTitle = title;
  bool registered = sys::register_window_class(g_windowClassName, App_MainWndProc);
  // The registration result counts only in windowed mode; otherwise true is reported whatever the
  // call returned.
  if (dd_IsWindowed()) return registered;
  return true;
}

bool App_CreateMainWindow() {
  // g_mainWindow is assigned only after create_window returns, so code that runs during creation
  // does not see the new handle yet.
  g_mainWindow = sys::create_window(g_windowClassName, g_windowTitle ? g_windowTitle : "", 0, 0,
                                    sys::screen_width(), sys::screen_height(), !dd_IsWindowed());
  return g_mainWindow != nullptr;
}

bool App_ShowMainWindow() {
  if (!g_mainWindow) return false;
  sys::show_window(g_mainWindow, sys::Show::Show);
  if (!sys::is_foreground(g_mainWindow)) sys::set_foreground(g_mainWindow);
  return true;
}

// Both pointers must be valid, as they are written on failure too: without a window or a size,
// each receives -1.
bool App_GetClientSize(i32* width, i32* height) {
  int w = -1, h = -1;
  if (!g_mainWindow || !sys::client_size(g_mainWindow, &w, &h)) {
    *width = -1;
    *height = -1;
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

bool App_IsMinimized() { return App_IsWindowMinimized(g_mainWindow); }

// True means that a main window exists, not that it had to be restored.
bool App_RestoreIfMinimized() {
  if (!g_mainWindow) return false;
  if (App_IsMinimized()) sys::show_window(g_mainWindow, sys::Show::Restore);
  return true;
}

void App_InvalidateRect(const sys::Rect* rect) {
  if (g_mainWindow) sys::invalidate_rect(g_mainWindow, rect);
}

void App_ValidateRect(const sys::Rect* rect) {
  if (g_mainWindow) sys::validate_rect(g_mainWindow, rect);
}

void App_Redraw() { Screen_Redraw(0); }

// On success the new port is also made the current one. On failure the result is null and
// qdSetPort is not called.
DrawPort* App_OpenWindowPort(const sys::Rect* rect) {
  DrawPort* port = nullptr;
  if (!qdOpenPort(&port, PORT_WINDOW, rect)) return nullptr;
  qdSetPort(port);
  return port;
}

// ---------------------------------------------------------------------------
// Text-entry dialogs

namespace {

constexpr i32 kEditControl = 1031;

// What both text-entry dialogs do alike: Cancel and the close box end them with 0, a
// full edit line sounds the cue. True when the message was one of those.
bool EntryDialogCommon(HDialog dialog, u32 message, sys::uptr wparam) {
  // Windows uses the low four bits of a system command itself, so they are masked off before
  // comparing: 0xF063 counts as 0xF060.
  if (message == sys::msg::SysCommand && (wparam & 0xFFF0) == sys::syscmd::Close) {
    Dlg_EndDialog(dialog, 0);
    return true;
  }
  if (message != sys::msg::Command) return false;
  u16 id = sys::low_word(wparam);
  if (id == sys::id::Cancel) {
    Dlg_EndDialog(dialog, 0);
    return true;
  }
  // The low word names the control and the high word tells what happened to it, so both must match
  // before the cue plays.
  if (id == kEditControl && sys::high_word(wparam) == EN_MAXTEXT_NOTIFY) {
    Snd_PlayCue(76);
    return true;
  }
  return false;
}

sys::iptr NameDialogProc(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr /*lparam*/) {
  // The shared handler goes first, which leaves OK as the only command handled below. A result of
  // 1 marks a message as handled, 0 as not.
  if (EntryDialogCommon(dialog, message, wparam)) return 1;
  switch (message) {
    case sys::msg::InitDialog:
      g_openDialogWindow = nullptr;
      Dlg_CenterWindow(dialog);
      if (g_nameAlternativeTitle) {
        if (const char* title = Res_GetString(30227)) Dlg_SetTitle(dialog, title);
      }
      Dlg_SetItemText(dialog, kEditControl, g_nameBuffer);
      Dlg_LimitText(dialog, kEditControl, g_nameLimit);
      return 1;
    case sys::msg::Command: {
      u16 id = sys::low_word(wparam);
      if (id == sys::id::Ok) {
        Dlg_GetItemText(dialog, kEditControl, g_nameBuffer, static_cast<i32>(kPathCapacity));
        // A rejected name keeps the dialog open for another try. The message counts as handled
        // either way.
        if (Dlg_ValidateFileName(g_nameBuffer, dialog)) Dlg_EndDialog(dialog, 1);
        return 1;
      }
      return 0;
    }
  }
  return 0;
}

// Characters an address may not hold: anything that could not be part of a host name.
constexpr const char kAddressForbidden[] = "!@#$%^&*()-_=+[]{}\\|;:'\",<>/?`~";

sys::iptr AddressDialogProc(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr /*lparam*/) {
  if (EntryDialogCommon(dialog, message, wparam)) return 1;
  switch (message) {
    case sys::msg::InitDialog:
      g_openDialogWindow = dialog;
      Dlg_CenterWindow(dialog);
      Dlg_SetItemText(dialog, kEditControl, g_addressBuffer);
      Dlg_LimitText(dialog, kEditControl, 15);
      return 1;
    case sys::msg::Command: {
      u16 id = sys::low_word(wparam);
      if (id == sys::id::Ok) {
        Dlg_GetItemText(dialog, kEditControl, g_addressBuffer, sizeof g_addressBuffer);
        // A forbidden character ends the dialog with 0, just as Cancel does: "a/b" is refused that
        // way, while "a.b" ends it with 1.
        bool forbidden = std::strpbrk(g_addressBuffer, kAddressForbidden) != nullptr;
        Dlg_EndDialog(dialog, forbidden ? 0 : 1);
        return 1;
      }
      return 0;
    }
  }
  return 0;
}

}  // namespace

int App_NameDialog251(char* name, char* address, const char* initialName, bool alternativeTitle) {
  g_nameAlternativeTitle = alternativeTitle;
  Str_CopyN(g_nameBuffer, initialName ? initialName : "", kPathCapacity - 1);
  const char* saveFolder = g_saveVolume ? File_GetVolumePath(*g_saveVolume) : nullptr;
  // The folder and the name share 254 characters: a 30-character save folder leaves 224 for the
  // name. A folder longer than 254 would give a negative limit, which the next line raises to 0.
  g_nameLimit = 254 - (saveFolder ? static_cast<i32>(std::strlen(saveFolder)) : 0);
  if (g_nameLimit < 0) g_nameLimit = 0;

  App_EnableIME();
  int result = Dlg_RunModal(Res_GetModule(), 251, g_mainWindow, NameDialogProc, 0);
  g_openDialogWindow = nullptr;
  // App_InitGame leaves the IME off, and it is on only while this dialog runs. Switching it off
  // before the result is tested covers Cancel and failure as well.
  App_DisableIME();

  // On 0 or -1 the caller's buffers stay untouched.
  if (result == -1 || result == 0) return result;
  Str_Copy(name, g_nameBuffer);
  Str_Copy(address, g_addressBuffer);
  return result;
}

int App_NameDialog294(char* address) {
  // The address serves as both input and output. At most 25 characters are taken, which leaves the
  // last of the 26 bytes for the terminator. A null address opens an empty field, and then only
  // the result code comes back.
  Str_CopyN(g_addressBuffer, address ? address : "", sizeof g_addressBuffer - 1);
  int result = Dlg_RunModal(Res_GetModule(), 294, g_mainWindow, AddressDialogProc, 0);
  g_openDialogWindow = nullptr;
  if (result != -1 && result != 0 && address) Str_Copy(address, g_addressBuffer);
  return result;
}
