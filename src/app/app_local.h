// What the files of the application frame share. Other subsystems see app/app.h.
#pragma once

#include "app/app.h"
#include "core/geometry.h"
#include "core/random.h"

#include <cstdint>
#include <vector>

struct DrawPort;

// ===========================================================================
// Start-up, main loop and shutdown (spine.cpp)

extern HInstance g_appInstance;
extern HModule g_appModule;
extern char* g_modulePath;
extern const char* g_installCheckText;
extern const char* g_windowClassName;
extern const char* g_windowTitle;
extern u32 g_shutdownStarted;
extern u32 g_doubleClickTime;

extern u8 g_quitRequested;
extern u8 g_endBattleRequested;
extern u8 g_quitMessageSeen;

int App_OnOutOfMemory();
bool App_Startup(HInstance instance, HInstance previousInstance, u32 options);
bool App_InitGame();
void App_RunMainLoop();
void App_MarkQuitMessage();
void App_WaitWhileSuspended();

const char* App_GetModulePath();
const char* App_GetHomeFolder();
bool App_ChangeToHomeFolder();
void App_FreePaths();

HInstance App_GetInstance();
HModule App_GetModule();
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

// Dialogs 251 (a name and an address) and 294 (a host address) of the resource library.
int App_NameDialog251(char* name, char* address, const char* initialName, bool alternativeTitle);
int App_NameDialog294(char* address);
bool App_IsOnCdRom();

// ===========================================================================
// Main window, message pump and input events (window.cpp)

extern u32 g_appActive;
extern u32 g_appDeactivated;
extern u32 g_skipFirstActivation;
// The main window's accelerator table, inside the resource library (Input_InitAccelerators).
extern const std::vector<sys::Accelerator>* g_accelerators;
extern u32 g_mouseButtonKeys[2];
extern u8 g_numpadDigitPending;
extern i32 g_cursorOffsetX;
extern i32 g_cursorOffsetY;
extern u32 g_screenSaverOff;
extern u8 g_frameTickBusy;
extern u32 g_frameStartTime;
extern u32 g_lastFrameTime;
extern u32 g_lastFrameDuration;
extern u32 g_lastChatExpiry;
extern u32 g_imeAvailable;
extern u32 g_cmdLineHost;
extern u32 g_cmdLineJoin;

sys::iptr App_MainWndProc(HWindow window, u32 message, sys::uptr wparam, sys::iptr lparam);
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

void Input_SetCursorOffset(i32 x, i32 y);
void Input_ClearCursorOffset();
void Input_GetCursorPos(Point* point);
void Input_GetViewCursorPos(Point* point);

void App_RequestQuit();
void App_RestoreScreenSaverFromSetting();

bool App_LoadIMEFunctions();
bool App_EnableIME();
bool App_DisableIME();
bool App_GetIMEStatus();
void App_ReleaseIME();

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
// Settings table and settings file (settings.cpp)

enum : u32 { SETTING_TYPE_BOOL = 0, SETTING_TYPE_INT = 1, SETTING_TYPE_TEXT = 2 };

// A number setting (bool or int; an int is an i32 in its u32) lives in `value`. A text
// setting lives in `text`, which is its default text or a heap copy: a u32 cannot hold
// a pointer here, so texts have accessors of their own.
struct SettingEntry {
  u32 id;
  const char* key;
  u32 type;
  u32 value;
  u32 defaultValue;
  const char* text;  // null for ScreenX and ScreenY until they are read or set
  const char* defaultText;
  u32 loaded;  // read, defaulted or set: only such entries are saved
};
extern SettingEntry g_settingsTable[SETTING_COUNT];

constexpr u32 kSettingsPathSize = 1024;
constexpr u32 kSettingsTextSize = 1024;  // a text read from the file holds less than this
extern char g_settingsPath[kSettingsPathSize];
extern u32 g_settingsFileOpen;  // reads and writes are refused while it is 0

// The table. An unknown id is the fatal error 30239 (2055 for Settings_IsLoaded).
u32 Settings_GetInt(u32 id);
u32 Settings_GetByIndex(u32 index);  // 0 out of range
u32 Settings_IsLoaded(u32 id);
// Stores and writes the file at once (memory only after Settings_CloseFile). A number
// given to a text setting, or a text to a number setting, is the fatal error 2053.
void Settings_SetInt(u32 id, u32 value);
void Settings_SetBool(u32 id, u32 value);
void Settings_SetString(u32 id, const char* text);
u32 Settings_Toggle(u32 id);

u32 Settings_GetGameSpeed();
u8 Settings_PlayMusic();
u8 Settings_ShowQHelp();
u8 Settings_ShowTrees();
u8 Settings_ShowVLs();
u32 Settings_FramePeriod();
void Settings_SetStaticFPS(u32 value);
void Settings_SetShowTrees(u32 value);
void Settings_SetShowVLs(u32 value);
void Settings_SetIType(u32 value);
void Settings_SetOutlineType(u32 value);
void Settings_SetBarType(u32 value);
u32 Settings_GetIType();
u8 GameState_IsZoomedView(const GameState* gameState);

// The file and the whole table.
bool Settings_OpenFile();
u32 Settings_CloseFile();
bool Settings_ReadAll();
void Settings_ResetMissing();
void Settings_SaveAll();  // nothing without the file
void Settings_FreeStrings();
void Settings_LoadAtStartup();

// Section "TQVM" of the file; each returns 0 without touching it while the file is not
// open or the key is null.
u32 Settings_ReadInt(const char* key, u32* value, u32 fallback);
u32 Settings_ReadBool(const char* key, u32* value, u32 fallback);
// *text := a new kSettingsTextSize heap buffer (std::free it); returns its length.
u32 Settings_ReadString(const char* key, char** text, const char* fallback);
u32 Settings_WriteBool(const char* key, u32 value);
u32 Settings_WriteInt(const char* key, u32 value);
u32 Settings_WriteString(const char* key, const char* text);

// ===========================================================================
// File manager, volumes and data folders (files.cpp)

// Status codes of the file operations.
enum : u32 {
  FILE_OK = 0,
  FILE_NO_FOLDER = 2,      // the folder of a new volume does not exist
  FILE_NOT_CURRENT = 3,    // current folder not registered, or cannot be made current
  FILE_FAILED = 4,         // bad argument, unknown volume, failed or partial call
  FILE_NOT_OPEN = 6,       // close of a file that is not open; copy failed
  FILE_NOT_DELETED = 7,    // cannot delete; copy source cannot be opened
  FILE_AT_END = 9,         // a read found the end of the file
};

constexpr i32 kVolumeSlotCount = 32;

struct VolumeSlot {
  u32 inUse;
  u32 permanent;
  char* path;
};
extern VolumeSlot g_volumes[kVolumeSlotCount];

enum : u32 {
  FILE_KIND_ORDINARY = 1,
  FILE_KIND_PLACEHOLDER = 2,  // open, close and existence tests succeed doing nothing
};
enum : u32 { FILE_STATE_CLOSED = 1, FILE_STATE_OPEN = 2 };

struct FileSpec {
  sys::OpenFile* handle;  // null when closed
  char* path;         // kFilePathSize heap buffer
  u32 kind;
  u32 state;
};

extern const char* g_volumeSeparator;
extern char* g_currentFolderText;
extern char* g_windowsFolderText;
extern char* g_systemFolderText;
extern const char* g_fileNameFormat;

// Volumes of the installation's data folders.
extern FileVolume* g_installVolume;
extern FileVolume* g_netTempVolume;
extern FileVolume* g_tempVolume;
extern FileVolume* g_logVolume;
extern FileVolume* g_localFxVolume;
extern FileVolume* g_saveVolume;
extern FileVolume* g_saveTempVolume;
extern FileVolume* g_userBattlesVolume;
extern FileVolume* g_armyOrdersVolume;
extern FileVolume* g_opforOrdersVolume;
extern FileVolume* g_graphicsVolume;
extern FileVolume* g_dataVolume;
extern FileVolume* g_helpVolume;
extern FileVolume* g_battlesVolume;
extern FileVolume* g_campaignVolume;
extern FileVolume* g_bootcampVolume;
extern FileVolume* g_mapsVolume;
// Volumes other modules may fill; released with the data folders.
extern FileVolume* g_extraVolumes[5];

extern char* g_pathBuffers[3];
extern u8 g_dataFoldersBuilt;

// Volumes
u32 File_OpenVolume(FileVolume* base, const char* name, FileVolume** out);
u32 File_FreeVolume(FileVolume* volume);
i32 File_FindVolume(const char* path);
i32 File_FindFreeVolume();
VolumeSlot* File_GetVolumeSlot(const char* path);
u32 File_GetCurrentVolume(u16* slot);
u32 File_SetCurrentDirToVolume(FileVolume* volume);

// File specs and files
u32 File_MakeSpec(FileVolume* volume, const char* name, u32 kind, FileSpec** out);
u32 File_FreeSpec(FileSpec* spec);
u32 File_OpenRead(FileSpec* spec);
u32 File_OpenReadWrite(FileSpec* spec);
u32 File_Create(FileSpec* spec);
u32 File_Close(FileSpec* spec);
u32 File_Read(FileSpec* spec, void* buffer, u32 count);
u32 File_Write(FileSpec* spec, const void* buffer, u32 count);
u32 File_Seek(FileSpec* spec, u32 offset);
u32 File_Tell(FileSpec* spec, u32* offset);
u32 File_GetSize(FileSpec* spec, u32* size);
bool File_IsAtEnd(FileSpec* spec);
u32 File_Exists(FileSpec* spec, u32* exists);
u32 File_DeleteSpec(FileSpec* spec);
u32 File_Copy(FileSpec* source, FileSpec* destination);
// `out` holds kFilePathSize bytes.
u32 File_FormatName(const char* a, const char* b, char* out);

// Folders and texts
bool File_GetCurrentFolder(char** out);
bool File_GetWindowsFolder(char** out);
bool File_GetSystemFolder(char** out);
bool File_FolderExists(const char* path);
bool File_StripTrailingBackslash(char* text);
bool File_EndsWithBackslash(const char* text);
char* File_DupString(const char* text);
const char* File_FindChar(const char* text, int c);
u32 File_TextLength(const char* text);
void File_FreeFolderStrings();
u32 File_GetMaxComponentLength();

// Data folders
void Path_BuildDataFolders();
void Path_FreeDataFolders();

// C streams. File_FOpenRetry never returns null (the program ends instead);
// File_FOpenOptional is for files that may be missing and returns null then.
u32 File_AllocZeroed(u32 size, void** block);
void File_FreeAndNull(void** block);
u32 File_FWriteRetry(const void* buffer, u32 size, u32 count, std::FILE* stream);
i32 File_FSeek(std::FILE* stream, i32 offset, i32 origin);
i32 File_FPutc(i32 c, std::FILE* stream);
u32 File_FRead(void* buffer, u32 size, u32 count, std::FILE* stream);
i32 File_FFlush(std::FILE* stream);
u32 File_FTell(std::FILE* stream);

// ===========================================================================
// Pack archives and resource files (archives.cpp)

// One entry of an archive's directory (264 bytes in the file).
struct ZFileEntry {
  char name[256];  // terminated
  u32 offset;      // of the member's first byte, from the start of the archive
  u32 size;
};

// A ".ozp" pack archive, open for reading while the object lives. Its members share the
// one FileSpec, so one member is read whole before the next is opened.
class ZFile {
 public:
  // A missing or malformed archive is the fatal error 2062.
  ZFile(FileVolume* volume, const char* name);
  virtual ~ZFile();
  // The archive's spec at the member's first byte (name in any case); null when the
  // archive has no such member.
  virtual FileSpec* Open(const char* name, u32* size);

  ZFile(const ZFile&) = delete;
  ZFile& operator=(const ZFile&) = delete;

 private:
  FileSpec* spec;
  std::vector<ZFileEntry> directory;
};

enum : u32 {
  ARCHIVE_FT = 0,
  ARCHIVE_GUNS = 1,
  ARCHIVE_TANKS = 2,
  ARCHIVE_SHADOWS = 3,
  ARCHIVE_EFFECTS = 4,
  ARCHIVE_WRECKS = 5,
  ARCHIVE_COUNT = 6,
};
extern ZFile* g_archives[ARCHIVE_COUNT];

// A screen area and the lines of help shown for it.
constexpr u32 kHotSpotLines = 51;
struct HotSpot {
  i32 left;
  i32 top;
  i32 right;
  i32 bottom;
  char* lines[kHotSpotLines];  // ended by a null pointer unless all are used
};
extern HotSpot* g_hotSpots;
extern u32 g_hotSpotCount;
extern u32 g_hotSpotCapacity;  // records allocated at g_hotSpots
extern char* g_hotSpotText;    // the block the lines point into

extern u32 g_diskErrorKind;

void File_OpenArchives();
void File_CloseArchives();
void File_InitResourceFiles();
void File_FreeResourceFiles();
void TBX_AppendBytes(void* destination, u32* offset, u32 count, const void* source);
// Six hex digits "rrggbb" as red * 65536 + green * 256 + blue; the letters read are
// lowered in the text. A digit missing at the end of the text or not hexadecimal counts 0.
u32 File_ParseHexColour(char* text);
void File_ReportMissingFile(const char* name, u32 kind);
void File_ClearDiskError();
bool File_HadDiskError();
u32 File_WaitForFile(FileSpec* spec);
// Up to four numbers into the rectangle of record g_hotSpotCount; returns where it stopped.
const char* File_ParseRectLine(const char* text);
void File_FreePopupTable();
void File_PurgeSaveTemp();

// ===========================================================================
// File mapping and exceptions (mapping.cpp)

// The exceptions the program throws itself; their catchers report a fatal error.
class TQException {
 public:
  TQException();
  TQException(const TQException& other);
  TQException& operator=(const TQException& other);
  virtual ~TQException();

  char message[1024];  // terminated
};

// A failed system call: its error code (errno values: 2 for a missing file) and the
// system's text for it.
class TQWinException : public TQException {
 public:
  TQWinException();  // the platform layer's last error
  explicit TQWinException(u32 code);
  TQWinException(const TQWinException& other);
  TQWinException& operator=(const TQWinException& other);
  void FormatText();

  u32 errorCode;
};

// The empty common base of the dialogs.
class TQObject {
 public:
  TQObject();
  TQObject(const TQObject& other);
  TQObject& operator=(const TQObject& other);
  virtual ~TQObject();
};

enum : u32 {
  MAP_READ_ONLY = 0,
  MAP_COPY_ON_WRITE = 1,  // writes to the view stay in the process
  MAP_READ_WRITE = 2,
};

// All of an existing file in memory while the object lives. Any failure closes what was
// opened and throws TQWinException; a file of 0 bytes cannot be mapped.
class AutoMemoryMap {
 public:
  AutoMemoryMap(const char* fileName, u32 mode);
  virtual ~AutoMemoryMap();
  virtual void* GetData();
  virtual u32 GetSize();

  AutoMemoryMap(const AutoMemoryMap&) = delete;
  AutoMemoryMap& operator=(const AutoMemoryMap&) = delete;

 private:
  int file;
  void* view;
  u32 size;
};

// ===========================================================================
// Errors, warnings, assertion reports and logs (errors.cpp)

extern u32 g_fatalErrorShown;
extern u32 g_reportBoxUp;
extern u32 g_clipboardEmptied;
extern char g_gameVersionText[256];
extern char g_resourceVersionText[256];

void Err_Warn(const char* text);
// Text 2067 formatted with the text (a scenario file's path).
void Err_WarnWithArg(const char* text);
sys::iptr Err_ReportDialogProc(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr lparam);
void Log_ReplayError(const char* text, const char* sourcePath, i32 line);
void Log_DeleteGenericMessages();
// A heap copy of text `id` (std::free it); an empty copy when the text is lost.
bool App_GetModuleVersionText(HModule module, char* text);
const char* App_GetGameVersionText();
const char* App_GetResourceVersionText();

// ===========================================================================
// Resource library and text cache (res_file.cpp, resources.cpp, strings.cpp)

// Opens the resource file; null with *error set to the system error number when it
// cannot be read or parsed.
const ResourceLibrary* Res_OpenLibraryFile(const char* gamePath, int* error);
void Res_CloseLibraryFile(const ResourceLibrary* library);
// LoadString: copies text `id` into the buffer (cut to size - 1) and returns its
// length; 0 when the library has no such text or it is empty.
i32 Res_LoadText(const ResourceLibrary* library, u32 id, char* buffer, i32 size);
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

void Res_FreeLibrary();
void Res_InitCache();
void Res_GrowCache();
void Res_FreeCache();
void Res_FatalWithCaption1();
void Res_FatalWithCaption2();

char* Str_Copy(char* dst, const char* src);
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
// System and installation checks (syscheck.cpp)

extern u16 g_systemLanguage;

bool App_ReadSystemInfo();
void App_FreeSystemInfo();
bool App_CheckRequirements();
bool App_CheckMemory();
bool App_SetGdiBatchLimit();
u32 App_CheckInstallFolder();
bool App_ReadSystemLanguage();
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
// Menu commands, hotkeys and frame statistics (menu.cpp)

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
// Clock seed, cursor, screen capture and screen rectangles (random.cpp, geometry.cpp)

extern i32 g_captureCounter;  // number of the last screen capture

// Bring the cursor's display counter to exactly 0 (shown) or -1 (hidden); both return it.
int App_ForceShowCursor();
int App_ForceHideCursor();
void App_Sleep(u32 milliseconds);

// A picture for a capture file: rows bottom-up, each padded to a multiple of 4 bytes.
struct CaptureBitmap {
  i32 width;
  i32 height;
  u16 bitsPerPixel;    // 1, 4, 8, 16, 24 or 32
  const u32* colours;  // 2^bits palette entries 0x00RRGGBB up to 8 bits; red, green and
                       // blue masks for 16 and 32 bits; unused for 24
  const u8* pixels;
};
// Writes "<log folder>ScreenCapture<n>.bmp", n counting 1 to 110 and then from 0 again.
bool App_WriteCaptureBmp(const CaptureBitmap* bitmap);
bool App_CaptureScreen(HWindow window);

void Geom_CenterRectIn(sys::Rect* rect, const DrawPort* port);
void Geom_ClipSegmentLeftTop(i32 x1, i32 y1, i32 x2, i32 y2, const sys::Rect* rect, i32* outX1,
                             i32* outY1, i32* outX2, i32* outY2);
