// The application frame: start-up and shutdown, the main window and its input events,
// settings, files and data folders, reports and logs, resource texts. What other
// subsystems call; the files of src/app/ share app/app_local.h.
#pragma once

#include "core/types.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <string>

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

int WinMain(HInstance instance, HInstance previousInstance, const char* commandLine,
            int showCommand);
void App_Shutdown();
void App_PumpMessages();
// Waits for a message or the frame tick `due` (a sys::millis time); returns the tick due next.
u32 App_WaitForFrameTick(u32 due);
void App_FrameTick();
HWindow App_GetMainWindow();
void App_DisableScreenSaver();
void App_RestoreScreenSaver();

extern HWindow g_mainWindow;
extern char* g_driveRoot;
extern char* g_homeFolder;
extern u8 g_battleClockOn;
// The dialog or box on screen, by window or by caption, and the one held in front.
extern HDialog g_openDialogWindow;
extern const char* g_openDialogCaption;
extern HDialog g_frontDialogWindow;

// ===========================================================================
// Input events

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

// ===========================================================================
// Settings

struct GameState;
extern GameState* g_gameState;

// Setting ids: the index of each entry of the table.
enum : u32 {
  SETTING_SHOW_DS_ALERT = 0,
  SETTING_SHOW_QHELP = 1,
  SETTING_PLAY_SOUNDS = 2,
  SETTING_PLAY_MUSIC = 3,
  SETTING_PLAY_VIDEOS = 4,
  SETTING_GAME_SPEED = 5,
  SETTING_SCROLL = 6,
  SETTING_OUTLINE_TYPE = 7,
  SETTING_BAR_TYPE = 8,
  SETTING_SCREEN_X = 9,
  SETTING_SCREEN_Y = 10,
  SETTING_SAVE = 11,
  SETTING_SHOW_TREES = 12,
  SETTING_DRAW_KIA = 13,
  SETTING_EXPANDED = 14,
  SETTING_STATIC_FPS = 15,
  SETTING_RUSS_VOX = 16,
  SETTING_GER_VOX = 17,
  SETTING_INSET_MAP = 18,
  SETTING_INSET_X = 19,
  SETTING_INSET_Y = 20,
  SETTING_ITYPE = 21,
  SETTING_PLAYER_NAME = 22,
  SETTING_PLAYER_SIDE = 23,
  SETTING_END_DEATH = 24,
  SETTING_END_TIMER = 25,
  SETTING_TIMER_VAL = 26,
  SETTING_END_SDEATH = 27,
  SETTING_END_SDWARN = 28,
  SETTING_DIFF_LEVEL = 29,
  SETTING_STRENGTH_P = 30,
  SETTING_STRENGTH_O = 31,
  SETTING_OBEY_P = 32,
  SETTING_OBEY_O = 33,
  SETTING_FEAR_P = 34,
  SETTING_FEAR_O = 35,
  SETTING_SEE_ENEMY_P = 36,
  SETTING_SEE_ENEMY_O = 37,
  SETTING_FULL_INFO_P = 38,
  SETTING_FULL_INFO_O = 39,
  SETTING_INITIATIVE_P = 40,
  SETTING_INITIATIVE_O = 41,
  SETTING_SOLDIER_MON = 42,
  SETTING_END_BAT_MOR = 43,
  SETTING_END_CAMP_MOR = 44,
  SETTING_NET_LOBBY_CONNECT_TYPE = 45,
  SETTING_VOLUME = 46,
  SETTING_VOICE_CUES = 47,
  SETTING_SHOW_VLS = 48,
  SETTING_COUNT = 49,
};

// An unknown id is the fatal error 30239.
u32 Settings_Get(u32 id);  // 0 for a text setting
// Stores a number or yes/no setting and rewrites the settings file.
void Settings_Set(u32 id, u32 value);
const char* Settings_GetString(u32 id);  // null for a number setting
i32 Settings_GetIntFromText(u32 id);      // a text setting read as a number
void Settings_SetIntText(u32 id, i32 number);
// PlayVideos is on and the game is no network game.
u32 Settings_ShouldPlayVideos();

// ===========================================================================
// Files and data folders

constexpr u32 kFilePathSize = 260;  // every composed path fits in this, terminator included
u32 File_InitVolumes();
void Path_InitDataFolders();
char* Path_GetBuffer(i32 index);
// C streams for files that may be missing: File_FOpenOptional returns null then.
std::FILE* File_FOpenOptional(const char* name, const char* mode);
// For a file that must be there: a missing one is reported and the program shuts down
// (null only when the shutdown is already under way).
std::FILE* File_FOpenRetry(const char* name, const char* mode);
i32 File_FClose(std::FILE* stream);
char* File_FGets(char* buffer, i32 size, std::FILE* stream);
i32 File_FGetc(std::FILE* stream);
i32 File_FPuts(const char* text, std::FILE* stream);
// A volume handle: a heap u16 holding a slot index. The movies are read from the Videos
// folder's volume; the simulation moves a scenario's path into the Data\Ops folder's.
using FileVolume = u16;
constexpr u16 kNoVolume = 32;  // written into a released handle
extern FileVolume* g_videosVolume;
extern FileVolume* g_opsVolume;
const char* File_GetVolumePath(i32 slot);  // null for a slot out of range or not in use
// Moves the rectangle so that it is centred in the frame.
void Geom_CenterRect(sys::Rect* rect, const sys::Rect* frame);
// Deletes `name` in the Games\Save\Temp\ folder: 0 when deleted, else the file manager's
// failure code.
u32 File_DeleteSaveTempFile(const char* name);

// ===========================================================================
// Reports and logs

// The one shared buffer that messages are formatted into before they are shown or logged.
extern char g_errorText[512];

// ===========================================================================
// Call lines: what the placeholders and bridges record of each call ("hook <name>
// <operands>"), kept in a string per subsystem for the tests that read what left it, and
// written to the trace while it is open. The game switches keeping off at start, since
// nothing reads the strings there and they would grow all battle.
extern bool g_keepCallLines;
void App_RecordCall(std::string& lines, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void App_RecordCallV(std::string& lines, const char* format, va_list args);

// Whether a call line would go anywhere: kept or traced.
bool App_CallLinesWanted();

// A record as a call line names it: "player:index", "-" for none; left empty when no call
// line is wanted (the formatting is dear on the hot paths that record calls).
struct CallRef {
  char text[16];
};
template <class Record>
CallRef App_CallRef(const Record* record) {
  CallRef r{};
  if (!App_CallLinesWanted()) return r;
  if (!record)
    std::snprintf(r.text, sizeof r.text, "-");
  else
    std::snprintf(r.text, sizeof r.text, "%d:%d", record->player, record->index);
  return r;
}
// Seeds the game generator from the clock; returns the time used (the battle start's seed).
u32 Rand_SeedFromClock();

void Err_Fatal(const char* text);
// The assertion report: the player's answer (2 at once while a report is up).
int Err_Assert(const char* text, const char* sourcePath, i32 line, i32 mode);
void Err_Warning(const char* text);
void Log_Message(const char* text, const char* sourcePath, i32 line);
// The same line to the resupply log, "%sResupplyMessage.txt" (the battle step's path search).
void Log_ResupplyMessage(const char* text, const char* sourcePath, i32 line);

// ===========================================================================
// Resource library and texts

// The resource library: one file of the installation ("TQResourceDLL.json") holding the
// texts by id, the dialog templates by id, the accelerator tables and the version text.
struct DialogControl {
  i32 id;          // -1 for controls nobody addresses
  // "button", "defbutton", "edit", "static", "check", "group", "list" (a report-style
  // list view), "combo", "radio", "trackbar", "picture"
  const char* kind;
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

void Res_LoadLibrary();
// The loaded library, for the dialogs of every subsystem.
const ResourceLibrary* Res_GetModule();
// A missing text is fatal.
const char* Res_GetString(u32 id);
// `text` (a resource text) formatted with arguments that fit `expected`, bounded to `size`;
// a text whose conversions differ is shown as it stands, the arguments after it (false).
bool Res_FormatText(char* out, size_t size, const char* text, const char* expected, ...)
    __attribute__((format(printf, 4, 5)));
const DialogTemplate* Res_FindDialog(const ResourceLibrary* library, u32 id);
// The bytes of palette `id` ("clut") of the loaded library, *size of them; false when
// the library has none.
bool Res_FindPalette(u32 id, const u8** bytes, u32* size);
char* Str_CopyN(char* dst, const char* src, u32 n);  // always terminates within n + 1 bytes
// A private heap copy of a resource text (free it), for callers that cut it up.
char* Res_DupString(u32 id);
// The system language is Chinese, Japanese or Korean; the character set of its fonts.
extern u32 g_farEastLanguage;
u32 App_GetFontCharset();
