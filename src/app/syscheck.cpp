// Checks made before anything is set up: a usable installation folder, a sufficient
// system and memory, and the system language that decides on double-byte text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_local.h"
#include "front/front.h"

// Fills heap-held records with what the system reports and answers start-up questions from them,
// such as whether the version and memory will do. App_ReadSystemInfo has to come first: the
// refresh functions fail while their record is null, and the version and memory answers then turn
// out negative. The queries refresh their record themselves, so callers need no refresh of their
// own. The language globals are filled at the end of a passed App_CheckRequirements, and the
// folder check works on real files instead of the records.
u16 g_systemLanguage = 0;
u32 g_farEastLanguage = 0;

namespace {

struct MemoryStatusRecord {
  u32 length;
  u32 memoryLoad;
  std::uint64_t totalPhys;
  std::uint64_t availPhys;
};

struct SystemInfoRecord {
  u16 processorArchitecture;
  u16 reserved;
  u32 pageSize;
  u32 numberOfProcessors;
};

struct VersionInfoRecord {
  u32 length;
  u32 majorVersion;
  u32 minorVersion;
  u32 buildNumber;
  u32 platformId;
};

MemoryStatusRecord* g_memoryStatus = nullptr;
SystemInfoRecord* g_systemInfo = nullptr;
VersionInfoRecord* g_versionInfo = nullptr;
SystemInfoRecord* g_systemInfoSpare = nullptr;

// The module's record of the last failed file operation.
int g_lastError = 0;

// These two go into the length fields; the records themselves are smaller (24 and 20 bytes), so
// neither is a size to allocate or copy by.
constexpr u32 kMemoryLength = 32;
constexpr u32 kVersionLength = 148;
constexpr u16 kProcessorIntel = 0;
constexpr u32 kPlatformNT = 2;
constexpr u32 kPlatform9x = 1;
constexpr u32 kPlatformWin32s = 0;

// 127 MiB (0x7F * 0x100000), below which App_CheckRequirements refuses. The next limit is 255 MiB,
// so a machine with 200 MiB passes the first and gets the App_CheckMemory message.
constexpr std::uint64_t kRequiredMemory = 0x7F00000;
constexpr std::uint64_t kRecommendedMemory = 0xFF00000;

constexpr u16 kLanguageChinese = 4;
constexpr u16 kLanguageFrench = 12;
constexpr u16 kLanguageJapanese = 17;
constexpr u16 kLanguageKorean = 18;
constexpr u32 kShiftJisCharset = 128;
constexpr u32 kAnsiCharset = 0;

constexpr int kErrorDiskFull = 28;        // ENOSPC
constexpr int kErrorReadOnlyMedium = 30;  // EROFS
constexpr int kErrorQuotaFull = 122;      // EDQUOT

const char kCdRomText[] =
    "Torvane cannot be run from the CD-ROM.\nRun Setup to install Torvane on your hard drive.";
const char kReadOnlyText[] =
    "The application directory is read-only.\nPlease change the attributes before running "
    "Torvane.";
const char kDiskSpaceText[] =
    "Insufficient Disk Space to run the program.\nDelete files or reinstall Torvane on another "
    "drive.";
const char kTestFileText[] = "test message";

// Takes the pointer by reference and nulls it, so a repeated call is harmless and the refresh
// functions can tell that the record is gone.
template <typename T>
void FreeRecord(T*& record) {
  std::free(record);
  record = nullptr;
}

// The memory is zero-filled and no constructor runs, so T must stay a plain struct. Null when
// memory runs out.
template <typename T>
T* NewRecord() {
  return static_cast<T*>(std::calloc(1, sizeof(T)));
}

const char* Text(u32 id) {
  const char* text = Res_GetString(id);
  return text ? text : "";
}

void ErrorBox(u32 textId) {
  Dlg_MessageBox(App_GetMainWindow(), Text(textId), Text(30628), sys::mb::IconError);
}

// A name in the folder that nothing has yet: the probe must never replace a file of
// the player's.
std::string FreeProbePath(const std::string& folder) {
  // The name is appended as is, so folder must end in its separator. With testfile.bmp and
  // testfile-1.bmp taken, the result is testfile-2.bmp. If the names up to testfile-9999.bmp are
  // all taken, that last one comes back and the exclusive open in CanWriteProbeFile fails.
  std::string path = folder + "testfile.bmp";
  for (int n = 1; sys::file_exists(path) && n < 10000; ++n)
    path = folder + "testfile-" + std::to_string(n) + ".bmp";
  return path;
}

bool CanWriteProbeFile(const std::string& folder) {
  std::string path = FreeProbePath(folder);
  // "x": fails rather than truncate a file that appeared since the name was chosen.
  std::FILE* file = sys::open_file(path, "wbx");
  if (!file) return false;
  size_t length = std::strlen(kTestFileText);
  bool written = std::fwrite(kTestFileText, 1, length, file) == length;
  // A full disk may only show when the buffer is flushed.
  if (std::fclose(file) != 0) written = false;
  sys::remove_file(path);
  return written;
}

// The system's folder for temporary files stands in for the Windows folder.
std::string SystemFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = sys::to_game_path(tmp && *tmp ? tmp : "/tmp");
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace

bool App_ReadSystemInfo() {
  // Drops the records of an earlier call, which would leak once the pointers are overwritten.
  App_FreeSystemInfo();
  g_memoryStatus = NewRecord<MemoryStatusRecord>();
  g_systemInfo = NewRecord<SystemInfoRecord>();
  g_versionInfo = NewRecord<VersionInfoRecord>();
  g_systemInfoSpare = NewRecord<SystemInfoRecord>();
  // All four or none: after one failed allocation the others are freed, so no partial set stays
  // behind.
  if (!g_memoryStatus || !g_systemInfo || !g_versionInfo || !g_systemInfoSpare) {
    App_FreeSystemInfo();
    return false;
  }
  g_memoryStatus->length = kMemoryLength;
  g_versionInfo->length = kVersionLength;
  App_RefreshMemoryStatus();
  App_RefreshSystemInfo();
  if (!App_RefreshVersionInfo()) {
    App_FreeSystemInfo();
    return false;
  }
  return true;
}

void App_FreeSystemInfo() {
  FreeRecord(g_memoryStatus);
  FreeRecord(g_systemInfo);
  FreeRecord(g_versionInfo);
  FreeRecord(g_systemInfoSpare);
}

// Without the records from App_ReadSystemInfo both version tests answer false, and box 30003 comes
// up even on a good system. The first failure shows its box and ends the check.
bool App_CheckRequirements() {
  App_RefreshVersionInfo();
  if (!App_IsWindows98OrLater() && !App_IsWindowsNT5OrLater()) {
    ErrorBox(30003);
    return false;
  }
  App_RefreshMemoryStatus();
  if (App_GetTotalPhysicalMemory() < kRequiredMemory) {
    ErrorBox(30002);
    return false;
  }
  App_ReadSystemLanguage();
  return true;
}

bool App_CheckMemory() {
  App_RefreshMemoryStatus();
  if (App_GetTotalPhysicalMemory() >= kRecommendedMemory) return true;
  Dlg_MessageBox(App_GetMainWindow(), Text(30006), Text(30014), sys::mb::Ok);
  return false;
}

bool App_SetGdiBatchLimit() {
  // Drawing calls are carried out at once on every system this runs on; nothing to
  // set on NT 5 or later.
  App_IsWindowsNT5OrLater();
  return true;
}

// Returns 0 when the folder can be used and 1 when not, with the reason in g_installCheckText,
// which stays null if the drive root or home folder is not set. The order matters: a read-only
// medium could also fail the write test and get the wrong text, and the probe comes last so that
// its failure can be put down to disk space.
u32 App_CheckInstallFolder() {
  g_installCheckText = nullptr;
  if (!g_driveRoot || !g_homeFolder) return 1;
  std::string home = g_homeFolder;
  // Linux has no drive types: the medium the home folder lives on decides.
  if (sys::is_on_read_only_medium(home)) {
    g_installCheckText = kCdRomText;
    return 1;
  }
  if (!sys::folder_exists(home) || !sys::is_writable(home)) {
    g_installCheckText = kReadOnlyText;
    return 1;
  }
  if (!CanWriteProbeFile(home)) {
    g_installCheckText = kDiskSpaceText;
    return 1;
  }
  return 0;
}

bool App_ReadSystemLanguage() {
  // The low ten bits are the primary language, the higher ones the regional variant: 0x0411 &
  // 0x3FF is 0x11, or 17, Japanese.
  g_systemLanguage = static_cast<u16>(sys::system_language() & 0x3FF);
  g_farEastLanguage = (g_systemLanguage == kLanguageChinese ||
                       g_systemLanguage == kLanguageJapanese || g_systemLanguage == kLanguageKorean)
                          ? 1
                          : 0;
  return true;
}

u32 App_GetFontCharset() {
  return g_systemLanguage == kLanguageJapanese ? kShiftJisCharset : kAnsiCharset;
}

const char* App_SystemLanguageName() {
  if (g_systemLanguage == kLanguageFrench) return "French";
  if (g_systemLanguage == kLanguageJapanese) return "Japanese";
  return "English";
}

i32 App_GetScreenBitsPerPixel() { return sys::screen_bits_per_pixel(); }

// Every display this runs on is a true-colour one.
bool App_ScreenHasPalette() { return false; }

bool App_IsWindowMinimized(HWindow window) { return window && sys::is_minimized(window); }

bool App_RefreshMemoryStatus() {
  if (!g_memoryStatus) return false;
  sys::MemoryInfo info = sys::memory_info();
  g_memoryStatus->length = kMemoryLength;
  g_memoryStatus->memoryLoad = info.load_percent;
  g_memoryStatus->totalPhys = info.total_physical;
  g_memoryStatus->availPhys = info.available_physical;
  return true;
}

bool App_RefreshSystemInfo() {
  if (!g_systemInfo) return false;
  g_systemInfo->processorArchitecture = kProcessorIntel;
  return true;
}

bool App_RefreshVersionInfo() {
  if (!g_versionInfo) return false;
  // Linux reports itself as the NT line at 5.1, so the version check passes.
  g_versionInfo->length = kVersionLength;
  g_versionInfo->platformId = kPlatformNT;
  g_versionInfo->majorVersion = 5;
  g_versionInfo->minorVersion = 1;
  return true;
}

bool App_IsWindowsNT5OrLater() {
  if (!App_RefreshVersionInfo()) return false;
  return g_versionInfo->platformId == kPlatformNT && g_versionInfo->majorVersion >= 5;
}

// Version 4.10 passes and 4.0 does not, since major 4 needs a nonzero minor. The refresh writes
// the NT platform, so the answer here is false and App_CheckRequirements gets through on its NT
// test.
bool App_IsWindows98OrLater() {
  if (!App_RefreshVersionInfo()) return false;
  const VersionInfoRecord& v = *g_versionInfo;
  return v.platformId == kPlatform9x &&
         (v.majorVersion > 4 || (v.majorVersion == 4 && v.minorVersion != 0));
}

bool App_IsWin32s() {
  if (!App_RefreshVersionInfo()) return false;
  return g_versionInfo->platformId == kPlatformWin32s;
}

bool App_IsIntelProcessor() {
  if (!App_RefreshSystemInfo()) return false;
  return g_systemInfo->processorArchitecture == kProcessorIntel;
}

std::uint64_t App_GetTotalPhysicalMemory() {
  return App_RefreshMemoryStatus() ? g_memoryStatus->totalPhys : 0;
}

std::uint64_t App_GetAvailablePhysicalMemory() {
  return App_RefreshMemoryStatus() ? g_memoryStatus->availPhys : 0;
}

u32 App_GetMemoryLoad() { return App_RefreshMemoryStatus() ? g_memoryStatus->memoryLoad : 0; }

// Call this before a file operation that App_CheckWriteError will judge, or an older error could
// be taken for its result.
void App_ClearLastError() {
  g_lastError = 0;
  sys::clear_last_error();
}

// Shows the matching dialog and returns false for a full disk, an exceeded quota or a read-only
// medium. Other errors return true, so true does not prove that the write worked.
bool App_CheckWriteError() {
  g_lastError = sys::last_error();
  if (g_lastError == kErrorReadOnlyMedium) {
    Dlg_ShowWriteProtected();
    return false;
  }
  if (g_lastError == kErrorDiskFull || g_lastError == kErrorQuotaFull) {
    Dlg_ShowDiskFull();
    return false;
  }
  return true;
}

// Makes the temporary folder current so that a relative name resolves there, tries the open, and
// goes back. The early returns come before the folder has changed and have nothing to undo.
bool App_CanCreateFileInWindowsFolder(const char* name) {
  if (!name) return false;
  std::string previous = sys::current_folder();
  if (previous.empty() || previous.size() >= 512) return false;
  std::string folder = SystemFolder();
  if (folder.size() >= 512) return false;
  if (!sys::set_current_folder(folder)) return false;
  // Only a file this call made goes again: one that was there stays.
  bool existed = sys::file_exists(name);
  // Append mode creates a missing file but leaves the contents of an existing one alone.
  std::FILE* file = sys::open_file(name, "ab");
  bool created = file != nullptr;
  if (file) {
    std::fclose(file);
    if (!existed) sys::remove_file(name);
  }
  sys::set_current_folder(previous);
  return created;
}
