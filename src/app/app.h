// Subsystem 1, application frame: what other subsystems may call. The spine, the main
// window and its input, settings, files, reports, resource texts, system checks, menu
// commands, random numbers and geometry. Everything else in src/app/ is private.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <cstdio>
#include <vector>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

using HWindow = sys::Window;

// The program's own instance and module stand-ins: the program has one of each.
using HInstance = const void*;
using HModule = const void*;

// A dialog procedure of the resource library's templates (the dialog runtime lives
// with the front-end screens).
struct DialogRec;
using HDialog = DialogRec*;
using DialogProc = sys::iptr (*)(HDialog, u32 message, sys::uptr wparam, sys::iptr lparam);

// ===========================================================================
// Start-up, main loop and shutdown

extern HInstance g_appInstance;
extern HModule g_appModule;
extern char* g_modulePath;
extern char* g_driveRoot;
extern char* g_homeFolder;
extern const char* g_installCheckText;
extern const char* g_windowClassName;
extern const char* g_windowTitle;
extern HWindow g_mainWindow;
extern u32 g_shutdownStarted;
extern u32 g_doubleClickTime;

extern u8 g_quitRequested;
extern u8 g_endBattleRequested;
extern u8 g_battleClockOn;
extern u8 g_quitMessageSeen;

int WinMain(HInstance instance, HInstance previousInstance, const char* commandLine,
            int showCommand);
int App_OnOutOfMemory();
bool App_Startup(HInstance instance, HInstance previousInstance, u32 options);
bool App_InitGame();
void App_RunMainLoop();
void App_Shutdown();
void App_MarkQuitMessage();
void App_WaitWhileSuspended();

const char* App_GetModulePath();
const char* App_GetHomeFolder();
bool App_ChangeToHomeFolder();
void App_FreePaths();

HInstance App_GetInstance();
HModule App_GetModule();
HWindow App_GetMainWindow();
bool App_ForgetMainWindow();

const char* App_GetWindowClassName();
bool App_RegisterWindowClass();
bool App_CreateMainWindow();
bool App_ShowMainWindow();
bool App_GetClientSize(i32* width, i32* height);
bool App_IsMinimized();
bool App_RestoreIfMinimized();
void App_InvalidateRect(const sys::Rect* rect);
void App_ValidateRect(const sys::Rect* rect);
void App_Redraw();
struct DrawPort;
DrawPort* App_OpenWindowPort(const sys::Rect* rect);

int App_NameDialog251(char* name, char* address, const char* initialName, bool alternativeTitle);
int App_NameDialog294(char* address);
bool App_IsOnCdRom();

// ===========================================================================
// Main window, message pump and input events

struct InputEvent {
  u16 kind;   // 0 character, 1 button down, 2 button up, 3 key down
  u32 key;    // character, virtual key, 0 for buttons
  i32 x;
  i32 y;
  u16 flags;  // 0x0100 Alt, 0x0200 Shift, 0x1000 Ctrl, 0x0800 right button
};

enum : u16 {
  INPUT_KIND_CHAR = 0,
  INPUT_KIND_BUTTON_DOWN = 1,
  INPUT_KIND_BUTTON_UP = 2,
  INPUT_KIND_KEY = 3,
};
enum : u16 {
  INPUT_FLAG_ALT = 0x0100,
  INPUT_FLAG_SHIFT = 0x0200,
  INPUT_FLAG_RIGHT = 0x0800,
  INPUT_FLAG_CTRL = 0x1000,
};

extern u32 g_appActive;
extern u32 g_appDeactivated;
extern u32 g_skipFirstActivation;
extern u32 g_mouseButtonKeys[2];
extern u8 g_numpadDigitPending;
extern i32 g_cursorOffsetX;
extern i32 g_cursorOffsetY;
extern u32 g_screenSaverOff;
extern HDialog g_openDialogWindow;
extern const char* g_openDialogCaption;
extern HDialog g_frontDialogWindow;
extern u8 g_frameTickBusy;
extern u32 g_frameStartTime;
extern u32 g_lastFrameTime;
extern u32 g_lastFrameDuration;
extern u32 g_lastChatExpiry;
extern u32 g_imeAvailable;
extern u32 g_cmdLineHost;
extern u32 g_cmdLineJoin;

sys::iptr App_MainWndProc(HWindow window, u32 message, sys::uptr wparam, sys::iptr lparam);
void App_PumpMessages();
void Input_TranslateMessage(u32 message, sys::uptr wparam, sys::iptr lparam);
void Input_GetModifiers(u16* flags);
void Input_InitAccelerators();
void Input_FlushMessages();

bool Input_IsAppActive();
bool Input_IsPrimaryButtonDown();
u32 Input_GetPrimaryButtonState();
bool Input_IsMouseDown();
bool Input_IsMouseDownOrClicked();
u32 Input_IsPrimaryHeldBit();
u32 Input_IsSecondaryButtonDown();
bool Input_DiscardPrimaryClick();
u32 Input_IsKeyDown(u32 virtualKey);
bool Input_IsSpaceDown();
bool Input_IsDeleteDown();
bool Input_IsEscapeDown();
bool Input_IsShiftDown();
bool Input_IsAltDown();
bool Input_IsCtrlDown();

struct Point {
  i32 x;
  i32 y;
};
void Input_SetCursorOffset(i32 x, i32 y);
void Input_ClearCursorOffset();
void Input_GetCursorPos(Point* point);
void Input_GetViewCursorPos(Point* point);

void App_RequestQuit();
void App_DisableScreenSaver();
void App_RestoreScreenSaver();
void App_RestoreScreenSaverFromSetting();

bool App_LoadIMEFunctions();
bool App_EnableIME();
bool App_DisableIME();
bool App_GetIMEStatus();
void App_ReleaseIME();

void App_FrameTick();
void App_BattleUiFrameIfDue(u32 now);
void App_BattleUiFrame(u32 now);
void App_TimedUpdates(u32 now);

void App_ParseCommandLine();
u32 App_CmdLineIsHost();
u32 App_CmdLineIsJoin();
bool App_CmdLineHasNetRole();
const char* App_CmdLineJoinAddress();
const char* App_CmdLineHostPlayer();
const char* App_CmdLineArgB();

// ===========================================================================
// Settings table and settings file (placeholder until the settings issue)

struct GameState;
extern GameState* g_gameState;

bool Settings_OpenFile();
u32 Settings_CloseFile();
void Settings_LoadAtStartup();
void Settings_SaveAll();
void Settings_FreeStrings();
u32 Settings_Get(u32 id);
void Settings_Set(u32 id, u32 value);
void Settings_SetBool(u32 id, u32 value);
u32 Settings_Toggle(u32 id);
u8 GameState_IsZoomedView(const GameState* gameState);

// Setting ids used across the program.
enum : u32 {
  SETTING_PLAY_SOUNDS = 2,
  SETTING_PLAY_MUSIC = 3,
  SETTING_PLAY_VIDEOS = 4,
  SETTING_GAME_SPEED = 5,
  SETTING_SAVE = 11,
  SETTING_SHOW_TREES = 12,
  SETTING_DRAW_KIA = 13,
  SETTING_EXPANDED = 14,
  SETTING_INSET_MAP = 18,
  SETTING_SOLDIER_MON = 42,
  SETTING_VOICE_CUES = 47,
  SETTING_SHOW_VLS = 48,
  SETTING_COUNT = 49,
};

// ===========================================================================
// File manager, volumes and data folders (placeholder until the files issue)

using FileVolume = i16;  // a volume handle holds its slot index
extern FileVolume* g_logVolume;
extern FileVolume* g_saveVolume;

void File_InitVolumes();
const char* File_GetVolumePath(i32 slot);
void File_FreeFolderStrings();

// Pack archives and resource files (placeholder until the files issue)
void File_InitResourceFiles();
void File_CloseArchives();
void File_PurgeSaveTemp();
void File_FreePopupTable();
void File_FreeResourceFiles();

// ===========================================================================
// Errors, warnings, assertion reports and logs

extern u32 g_fatalErrorShown;
extern u32 g_reportBoxUp;
extern u32 g_clipboardEmptied;
extern char g_gameVersionText[256];
extern char g_resourceVersionText[256];
// The one shared buffer that messages are formatted into before they are shown or logged.
extern char g_errorText[512];

void Err_Fatal(const char* text);
void Err_Warning(const char* text);
void Err_Warn(const char* text);
// Text 2067 formatted with the text (a scenario file's path).
void Err_WarnWithArg(const char* text);
int Err_Assert(const char* text, const char* sourcePath, i32 line, i32 mode);
sys::iptr Err_ReportDialogProc(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr lparam);
void Log_Message(const char* text, const char* sourcePath, i32 line);
void Log_ResupplyMessage(const char* text, const char* sourcePath, i32 line);
void Log_ReplayError(const char* text, const char* sourcePath, i32 line);
void Log_DeleteGenericMessages();
// A heap copy of text `id` (std::free it); an empty copy when the text is lost.
char* Res_DupString(u32 id);
bool App_GetModuleVersionText(HModule module, char* text);
const char* App_GetGameVersionText();
const char* App_GetResourceVersionText();

// ===========================================================================
// Resource library and text cache

// The resource library: one file of the installation ("TQResourceDLL.json") holding the
// texts by id, the dialog templates by id, the accelerator tables and the version text.
struct DialogControl {
  i32 id;          // -1 for controls nobody addresses
  const char* kind;  // "button", "defbutton", "edit", "static", "check", "group", "list", "combo"
  sys::Rect rect;  // dialog units: left, top, right, bottom
  const char* text;
  u32 style;
};
struct DialogTemplate {
  u32 id;
  const char* caption;
  sys::Rect rect;
  u32 style;
  const DialogControl* controls;
  u32 controlCount;
};
struct ResourceLibrary;

// Opens the resource file; null with *error set to the system error number when it
// cannot be read or parsed.
const ResourceLibrary* Res_OpenLibraryFile(const char* gamePath, int* error);
void Res_CloseLibraryFile(const ResourceLibrary* library);
// LoadString: copies text `id` into the buffer (cut to size - 1) and returns its
// length; 0 when the library has no such text or it is empty.
i32 Res_LoadText(const ResourceLibrary* library, u32 id, char* buffer, i32 size);
const DialogTemplate* Res_FindDialog(const ResourceLibrary* library, u32 id);
// The accelerator table `id`; null when there is none.
const std::vector<sys::Accelerator>* Res_FindAccelerators(const ResourceLibrary* library, u32 id);
const char* Res_LibraryVersion(const ResourceLibrary* library);
// Where the program looks for the resource file: "<home>\TQResourceDLL.json".
extern const char* const kResourceFileName;

struct StringCacheEntry {
  u32 id;      // 0 = free entry
  char* text;  // heap copy, length + 1 bytes
};

extern const ResourceLibrary* g_resourceModule;
extern StringCacheEntry* g_stringCache;
extern u32 g_stringCacheCapacity;
extern u32 g_stringCacheUsed;
extern u32 g_stringCacheGrow;

void Res_LoadLibrary();
void Res_FreeLibrary();
const ResourceLibrary* Res_GetModule();
const char* Res_GetString(u32 id);
void Res_InitCache();
void Res_GrowCache();
void Res_FreeCache();
void Res_FatalWithCaption1();
void Res_FatalWithCaption2();

char* Str_Copy(char* dst, const char* src);
char* Str_CopyN(char* dst, const char* src, u32 n);  // always terminates within n + 1 bytes
char* Str_Cat(char* dst, const char* src);
i32 Str_Length(const char* text);
i32 Str_Compare(const char* a, const char* b);
i32 Str_CompareNoCase(const char* a, const char* b);
i32 Str_CompareN(const char* a, const char* b, u32 n);
i32 Str_CompareNChars(const char* a, const char* b, u32 n);
char* Str_Token(char* text, const char* delimiters);
const char* Str_Find(const char* text, const char* part);
const char* Str_FindAnyOf(const char* text, const char* set);
const char* Str_FindChar(const char* text, int c);
const char* Str_FindLastChar(const char* text, int c);

// ===========================================================================
// System and installation checks

extern u16 g_systemLanguage;
extern u32 g_farEastLanguage;

bool App_ReadSystemInfo();
void App_FreeSystemInfo();
bool App_CheckRequirements();
bool App_CheckMemory();
bool App_SetGdiBatchLimit();
u32 App_CheckInstallFolder();
bool App_ReadSystemLanguage();
u32 App_GetFontCharset();
const char* App_SystemLanguageName();
i32 App_GetScreenBitsPerPixel();
bool App_ScreenHasPalette();
bool App_IsWindowMinimized(HWindow window);
bool App_RefreshMemoryStatus();
bool App_RefreshSystemInfo();
bool App_RefreshVersionInfo();
bool App_IsWindowsNT5OrLater();
bool App_IsWindows98OrLater();
bool App_IsWin32s();
bool App_IsIntelProcessor();
std::uint64_t App_GetTotalPhysicalMemory();
std::uint64_t App_GetAvailablePhysicalMemory();
u32 App_GetMemoryLoad();
void App_ClearLastError();
bool App_CheckWriteError();
bool App_CanCreateFileInWindowsFolder(const char* name);

// ===========================================================================
// Menu commands, hotkeys and frame statistics

extern char g_orderHotkeys[9][2];
extern u32 g_frameStatsEnabled;
extern u32 g_frameStatsStarted;
extern i64 g_counterTicksPerMs;
extern i64 g_frameCount;
extern i64 g_frameTimeMin;
extern i64 g_frameTimeMax;
extern i64 g_frameTimeTotal;
extern i64 g_frameLastCount;

u32 App_HandleMenuCommand(u32 id);
u32 App_IsMenuCommand(u32 id);
bool App_ModeAllowsOptions();
void BScreen_LoadOrderHotkeys();
void App_UpdateSystemMenu(HWindow window);
void App_SampleFrameTime();

// ===========================================================================
// Random numbers and geometry (placeholders until their issue)

void Rand_SeedFromClock();
void Geom_InitTables();
