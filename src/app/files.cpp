// The file manager: folders registered once as numbered volumes, files named by a volume
// and a name, operations that answer with status codes; the installation's data folders;
// and the C-stream wrappers of the table readers, which retry before they give up.
#include "app/app_local.h"
#include "front/front.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Keeps registered folders in a table of slots and lets callers refer to them through heap handles
// that hold only a slot number. File_InitVolumes fills the first three slots for good;
// Path_BuildDataFolders then opens the installation folder and the folders below it and keeps
// their handles in globals. A FileSpec is built from a volume and a name, opened, used through
// status codes and released with File_FreeSpec, while the stream wrappers at the end work on plain
// names and std::FILE. Folder checks go through the process's current folder, which
// File_FolderExists changes and puts back.
VolumeSlot g_volumes[kVolumeSlotCount];

const char* g_volumeSeparator = nullptr;
// These three heap texts are also the paths of the permanent slots 0 to 2, so only
// File_FreeFolderStrings may free them.
char* g_currentFolderText = nullptr;
char* g_windowsFolderText = nullptr;
char* g_systemFolderText = nullptr;
const char* g_fileNameFormat = nullptr;

FileVolume* g_installVolume = nullptr;
FileVolume* g_videosVolume = nullptr;
FileVolume* g_netTempVolume = nullptr;
FileVolume* g_tempVolume = nullptr;
FileVolume* g_logVolume = nullptr;
FileVolume* g_localFxVolume = nullptr;
FileVolume* g_saveVolume = nullptr;
FileVolume* g_saveTempVolume = nullptr;
FileVolume* g_userBattlesVolume = nullptr;
FileVolume* g_armyOrdersVolume = nullptr;
FileVolume* g_opforOrdersVolume = nullptr;
FileVolume* g_graphicsVolume = nullptr;
FileVolume* g_dataVolume = nullptr;
FileVolume* g_helpVolume = nullptr;
FileVolume* g_battlesVolume = nullptr;
FileVolume* g_opsVolume = nullptr;
FileVolume* g_campaignVolume = nullptr;
FileVolume* g_bootcampVolume = nullptr;
FileVolume* g_mapsVolume = nullptr;
FileVolume* g_extraVolumes[5] = {};

// Heap buffers of kFilePathSize bytes: 0 holds the base data path, 1 the maps path, 2 the campaign
// path. They are null outside the span between Path_InitDataFolders and Path_FreeDataFolders.
char* g_pathBuffers[3] = {};
u8 g_dataFoldersBuilt = 0;

namespace {

constexpr u32 kCurrentFolderFailedText = 30453;
constexpr u32 kFolderFailedText = 30452;
constexpr u32 kCloseFailedText = 30454;
constexpr u32 kSeparatorText = 30468;
constexpr u32 kFileNameFormatText = 30469;
constexpr u32 kInstallFolderText = 6;
constexpr u32 kDataFoldersTwiceText = 31003;
constexpr u32 kMissingFolderText = 31125;
constexpr u32 kWriteRetryText = 28804;

void FatalText(u32 id) { Err_Fatal(Res_GetString(id)); }

char* NewPathBuffer() { return static_cast<char*>(std::calloc(kFilePathSize, 1)); }

// Copies a + b + c into a path buffer; false (buffer emptied) when it would not fit.
bool ComposePath(char* out, const char* a, const char* b, const char* c) {
  size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
  // A sum equal to kFilePathSize is refused too, because the terminator needs a byte of its own.
  if (la + lb + lc >= kFilePathSize) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, a, la);
  std::memcpy(out + la, b, lb);
  std::memcpy(out + la + lb, c, lc + 1);
  return true;
}

// Turns a handle into its slot, or null when the handle is null, its number is out of range or the
// slot holds no path. Callers can treat all of these as one failure.
VolumeSlot* SlotOf(const FileVolume* volume) {
  if (!volume || *volume >= kVolumeSlotCount) return nullptr;
  VolumeSlot* slot = &g_volumes[*volume];
  return slot->inUse && slot->path ? slot : nullptr;
}

// The handle is a malloc block of its own, apart from the slot it names; File_FreeVolume releases
// both.
FileVolume* NewHandle(u16 slot) {
  FileVolume* handle = static_cast<FileVolume*>(std::malloc(sizeof(FileVolume)));
  if (handle) *handle = slot;
  return handle;
}

// The slot takes over the heap path. With permanent at 0, File_FreeVolume will free that path, so
// the caller must not keep using it as its own.
void TakeSlot(i32 index, char* path) {
  g_volumes[index].inUse = 1;
  g_volumes[index].permanent = 0;
  g_volumes[index].path = path;
}

// Guards the calls that need a real handle. A placeholder spec can be in the open state but has no
// handle, so it fails here.
bool IsOrdinaryOpen(const FileSpec* spec) {
  return spec && spec->kind == FILE_KIND_ORDINARY && spec->state == FILE_STATE_OPEN &&
         spec->handle;
}

// A folder path the platform gave, in a heap buffer without its trailing "\" (the root
// keeps it); false when it does not fit.
bool FolderText(const std::string& folder, char** out) {
  std::string text = folder;
  // "C:\Game\" becomes "C:\Game", while a lone "\" has size 1 and stays as it is.
  if (text.size() > 1 && text.back() == '\\') text.pop_back();
  if (text.empty() || text.size() >= kFilePathSize) return false;
  char* buffer = NewPathBuffer();
  if (!buffer) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *out = buffer;
  return true;
}

bool FolderOrFatal(const std::string& folder, char** out, u32 failText) {
  *out = nullptr;
  if (FolderText(folder, out)) return true;
  FatalText(failText);
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Volumes

u32 File_InitVolumes() {
  g_volumeSeparator = "\\";
  Res_GetString(kSeparatorText);
  g_fileNameFormat = Res_GetString(kFileNameFormatText);

  if (!File_GetCurrentFolder(&g_currentFolderText)) {
    FatalText(kFolderFailedText);
    return 0;
  }
  if (!File_GetWindowsFolder(&g_windowsFolderText) ||
      !File_GetSystemFolder(&g_systemFolderText)) {
    // One of the texts may already be allocated; this frees what was obtained and nulls all three
    // pointers.
    File_FreeFolderStrings();
    FatalText(kFolderFailedText);
    return 0;
  }

  // Resetting a slot does not free its path, so volumes still open at this point would lose
  // theirs. The permanent mark set next keeps File_FreeVolume from freeing the shared folder
  // texts.
  for (VolumeSlot& slot : g_volumes) slot = VolumeSlot{};
  char* const folders[3] = {g_currentFolderText, g_windowsFolderText, g_systemFolderText};
  for (i32 i = 0; i < 3; ++i) g_volumes[i] = VolumeSlot{1, 1, folders[i]};
  return 0;
}

// Works in two ways. With both a base and a name it registers the folder below the base in a new
// slot. Otherwise the base is ignored: the name is taken as a whole path, or the current folder is
// used when there is no name, and a slot already holding that path is shared.
u32 File_OpenVolume(FileVolume* base, const char* name, FileVolume** out) {
  if (!out) return FILE_FAILED;
  if (base && name) {
    VolumeSlot* baseSlot = SlotOf(base);
    if (!baseSlot || !File_FolderExists(baseSlot->path)) return FILE_FAILED;
    i32 index = File_FindFreeVolume();
    if (index < 0) return FILE_FAILED;
    char* path = NewPathBuffer();
    if (!path) return FILE_FAILED;
    // Below "C:\Game", the name "Maps\" gives "C:\Game\Maps\", and "\Data\Ops\", which brings its
    // own backslash, gives "C:\Game\Data\Ops\".
    const char* separator = name[0] == '\\' ? "" : "\\";
    if (!ComposePath(path, baseSlot->path, separator, name)) {
      std::free(path);
      return FILE_FAILED;
    }
    TakeSlot(index, path);
    // The slot was taken before the folder was checked, so a missing folder must give back both
    // the path and the slot.
    if (!File_FolderExists(path)) {
      std::free(path);
      g_volumes[index] = VolumeSlot{};
      return FILE_NO_FOLDER;
    }
    *out = NewHandle(static_cast<u16>(index));
    return *out ? FILE_OK : FILE_FAILED;
  }

  // The handle starts with kNoVolume and gets its number only once a slot is known; the failure
  // paths below free it and set the caller's pointer to null.
  FileVolume* handle = NewHandle(kNoVolume);
  *out = handle;
  if (!handle) return FILE_FAILED;
  char* path = nullptr;
  if (name) {
    if (std::strlen(name) >= kFilePathSize || !(path = File_DupString(name))) {
      std::free(handle);
      *out = nullptr;
      return FILE_FAILED;
    }
  } else if (!File_GetCurrentFolder(&path)) {
    std::free(handle);
    *out = nullptr;
    FatalText(kCurrentFolderFailedText);
    return FILE_FAILED;
  }
  if (!File_FolderExists(path)) {
    std::free(path);
    std::free(handle);
    *out = nullptr;
    return FILE_NO_FOLDER;
  }
  // A path already registered is not registered again: the handle takes the existing number and
  // the new copy of the path is freed, since the slot has its own.
  i32 index = File_FindVolume(path);
  if (index >= 0) {
    std::free(path);
    *handle = static_cast<u16>(index);
    return FILE_OK;
  }
  index = File_FindFreeVolume();
  if (index < 0) {
    std::free(path);
    std::free(handle);
    *out = nullptr;
    return FILE_FAILED;
  }
  TakeSlot(index, path);
  *handle = static_cast<u16>(index);
  return FILE_OK;
}

// Frees the handle in every case, but empties the slot only when it is not permanent. An emptied
// slot's number can be given out again by File_FindFreeVolume, so no copy of the number may be
// used afterwards.
u32 File_FreeVolume(FileVolume* volume) {
  if (!volume) return FILE_OK;
  if (*volume < kVolumeSlotCount) {
    VolumeSlot& slot = g_volumes[*volume];
    if (slot.inUse && !slot.permanent) {
      std::free(slot.path);
      slot = VolumeSlot{};
    }
  }
  *volume = kNoVolume;
  std::free(volume);
  return FILE_OK;
}

// Looks for an equal path first and only then for the first slot whose path begins with the text.
// The current folder "C:\Game\Maps" thus finds a slot holding "C:\Game\Maps\", while "C:\Game"
// finds its own slot before any folder below it. The comparison is case-sensitive.
i32 File_FindVolume(const char* path) {
  if (!path) return -1;
  for (i32 i = 0; i < kVolumeSlotCount; ++i)
    if (g_volumes[i].inUse && g_volumes[i].path && std::strcmp(g_volumes[i].path, path) == 0)
      return i;
  const size_t length = std::strlen(path);
  for (i32 i = 0; i < kVolumeSlotCount; ++i)
    if (g_volumes[i].inUse && g_volumes[i].path &&
        std::strncmp(g_volumes[i].path, path, length) == 0)
      return i;
  return -1;
}

// Gives the lowest unused number but does not reserve it; the caller has to fill the slot before
// asking again, or it gets the same number.
i32 File_FindFreeVolume() {
  for (i32 i = 0; i < kVolumeSlotCount; ++i)
    if (!g_volumes[i].inUse) return i;
  return -1;
}

VolumeSlot* File_GetVolumeSlot(const char* path) {
  i32 index = File_FindVolume(path);
  return index < 0 ? nullptr : &g_volumes[index];
}

// Takes the slot number itself, not a handle. The text still belongs to the slot and is valid only
// until the slot is freed.
const char* File_GetVolumePath(i32 slot) {
  if (slot < 0 || slot >= kVolumeSlotCount || !g_volumes[slot].inUse) return nullptr;
  return g_volumes[slot].path;
}

// Answers FILE_NOT_CURRENT when the current folder is not registered and leaves the caller's
// number untouched. Failing to read the folder at all also raises the fatal error.
u32 File_GetCurrentVolume(u16* slot) {
  char* current = nullptr;
  if (!File_GetCurrentFolder(&current)) {
    FatalText(kCurrentFolderFailedText);
    return FILE_NOT_CURRENT;
  }
  i32 index = File_FindVolume(current);
  std::free(current);
  if (index < 0) return FILE_NOT_CURRENT;
  if (slot) *slot = static_cast<u16>(index);
  return FILE_OK;
}

// FILE_FAILED means the volume or its folder is unusable; FILE_NOT_CURRENT means the folder was
// there but the change to it was refused.
u32 File_SetCurrentDirToVolume(FileVolume* volume) {
  VolumeSlot* slot = SlotOf(volume);
  if (!slot || !File_FolderExists(slot->path)) return FILE_FAILED;
  return sys::set_current_folder(slot->path) ? FILE_OK : FILE_NOT_CURRENT;
}

// ---------------------------------------------------------------------------
// File specs and files

u32 File_MakeSpec(FileVolume* volume, const char* name, u32 kind, FileSpec** out) {
  // Only builds the path; whether the file exists shows when it is opened. The new spec owns the
  // path and starts closed, and the caller's pointer is written only on success.
  VolumeSlot* slot = SlotOf(volume);
  if (!slot || !name || !out) return FILE_FAILED;
  char* path = NewPathBuffer();
  if (!path) return FILE_FAILED;
  // Volume paths come with and without a trailing backslash, as the rows "Videos" and "Maps\" of
  // the data folders show, so the end of the path decides.
  const char* separator = File_EndsWithBackslash(slot->path) ? "" : "\\";
  if (!ComposePath(path, slot->path, separator, name)) {
    std::free(path);
    return FILE_FAILED;
  }
  FileSpec* spec = static_cast<FileSpec*>(std::malloc(sizeof(FileSpec)));
  if (!spec) {
    std::free(path);
    return FILE_FAILED;
  }
  *spec = FileSpec{nullptr, path, kind, FILE_STATE_CLOSED};
  *out = spec;
  return FILE_OK;
}

// Closes a file that is still open, then frees the path and the spec, so the pointer is dead
// afterwards whatever happened. The handle is cleared before the fatal error, which starts a
// shutdown.
u32 File_FreeSpec(FileSpec* spec) {
  if (!spec) return FILE_OK;
  if (spec->kind == FILE_KIND_ORDINARY && spec->state == FILE_STATE_OPEN && spec->handle) {
    bool closed = sys::close_file(spec->handle);
    spec->handle = nullptr;
    if (!closed) FatalText(kCloseFailedText);
  }
  std::free(spec->path);
  std::free(spec);
  return FILE_OK;
}

namespace {

// Only ordinary files get a handle, so only they need closing; an open spec keeps its
// handle, since opening it again would lose that one.
u32 OpenSpec(FileSpec* spec, bool write) {
  if (!spec) return FILE_FAILED;
  // A placeholder has no file behind it: opening it only changes its state, and File_Read or
  // File_Write on it still fails.
  if (spec->kind == FILE_KIND_PLACEHOLDER) {
    spec->state = FILE_STATE_OPEN;
    return FILE_OK;
  }
  if (spec->kind != FILE_KIND_ORDINARY || spec->handle) return FILE_FAILED;
  spec->handle = sys::open_existing_file(spec->path, write);
  if (!spec->handle) return FILE_FAILED;
  spec->state = FILE_STATE_OPEN;
  return FILE_OK;
}

}  // namespace

u32 File_OpenRead(FileSpec* spec) { return OpenSpec(spec, false); }

u32 File_OpenReadWrite(FileSpec* spec) { return OpenSpec(spec, true); }

// Creates the file on disk and closes it again at once. The spec stays closed, so writing needs
// File_OpenReadWrite afterwards.
u32 File_Create(FileSpec* spec) {
  if (!spec) return FILE_FAILED;
  sys::OpenFile* file = sys::create_file(spec->path);
  if (!file) return FILE_FAILED;
  if (!sys::close_file(file)) FatalText(kCloseFailedText);
  return FILE_OK;
}

u32 File_Close(FileSpec* spec) {
  if (!spec) return FILE_NOT_OPEN;
  if (spec->kind == FILE_KIND_PLACEHOLDER) {
    spec->state = FILE_STATE_CLOSED;
    return FILE_OK;
  }
  if (spec->state != FILE_STATE_OPEN || !spec->handle) return FILE_NOT_OPEN;
  bool closed = sys::close_file(spec->handle);
  // The spec counts as closed even when the close fails, so a second call answers FILE_NOT_OPEN
  // instead of using the old handle.
  spec->handle = nullptr;
  spec->state = FILE_STATE_CLOSED;
  if (!closed) {
    FatalText(kCloseFailedText);
    return FILE_FAILED;
  }
  return FILE_OK;
}

// Succeeds only when the whole count arrives. With 10 bytes left, a request for 16 gives
// FILE_FAILED, and only a read that gets nothing gives FILE_AT_END. The full count is tested
// first, so reading 0 bytes is a success, not the end of the file.
u32 File_Read(FileSpec* spec, void* buffer, u32 count) {
  if (!IsOrdinaryOpen(spec) || (!buffer && count)) return FILE_FAILED;
  i64 n = sys::read_file(spec->handle, buffer, count);
  if (n == static_cast<i64>(count)) return FILE_OK;
  if (n == 0) return FILE_AT_END;
  return FILE_FAILED;
}

// A short write is a failure too, although part of the data may already be in the file.
u32 File_Write(FileSpec* spec, const void* buffer, u32 count) {
  if (!IsOrdinaryOpen(spec) || (!buffer && count)) return FILE_FAILED;
  return sys::write_file(spec->handle, buffer, count) == static_cast<i64>(count) ? FILE_OK
                                                                                : FILE_FAILED;
}

u32 File_Seek(FileSpec* spec, u32 offset) {
  if (!IsOrdinaryOpen(spec)) return FILE_FAILED;
  return sys::seek_file(spec->handle, offset) ? FILE_OK : FILE_FAILED;
}

u32 File_Tell(FileSpec* spec, u32* offset) {
  i64 at = 0;
  // Offsets are 32 bits wide in this interface, so a position past 0xFFFFFFFF is refused instead
  // of being cut to a wrong smaller one.
  if (!IsOrdinaryOpen(spec) || !offset || !sys::tell_file(spec->handle, &at) || at > 0xFFFFFFFFll)
    return FILE_FAILED;
  *offset = static_cast<u32>(at);
  return FILE_OK;
}

u32 File_GetSize(FileSpec* spec, u32* size) {
  i64 bytes = 0;
  if (!IsOrdinaryOpen(spec) || !size || !sys::size_of_file(spec->handle, &bytes) ||
      bytes > 0xFFFFFFFFll)
    return FILE_FAILED;
  *size = static_cast<u32>(bytes);
  return FILE_OK;
}

// Also false when the position or size cannot be read, so false alone does not promise that more
// data follows.
bool File_IsAtEnd(FileSpec* spec) {
  u32 at = 0, size = 0;
  if (File_Tell(spec, &at) != FILE_OK || File_GetSize(spec, &size) != FILE_OK) return false;
  return at >= size;
}

// The status is the answer, and the flag is optional. For a placeholder the result is FILE_OK with
// the flag left unwritten, so callers should go by the status. A file that is there but cannot be
// opened for reading counts as missing.
u32 File_Exists(FileSpec* spec, u32* exists) {
  if (!spec) return FILE_FAILED;
  if (spec->kind == FILE_KIND_PLACEHOLDER) return FILE_OK;
  sys::OpenFile* file = sys::open_existing_file(spec->path, false);
  if (!file) {
    if (exists) *exists = 0;
    return FILE_FAILED;
  }
  sys::close_file(file);
  if (exists) *exists = 1;
  return FILE_OK;
}

u32 File_DeleteSpec(FileSpec* spec) {
  if (!spec) return FILE_FAILED;
  // An open file is closed before it is removed, and a failed close stops the deletion. The spec
  // itself lives on and still needs File_FreeSpec.
  if (spec->state == FILE_STATE_OPEN) {
    u32 status = File_Close(spec);
    if (status != FILE_OK) return status;
  }
  return sys::remove_file(spec->path) ? FILE_OK : FILE_NOT_DELETED;
}

// The status tells the sides apart: FILE_NOT_DELETED when the source is unusable, FILE_NOT_OPEN
// when the destination is null or the copy fails. The source is opened once as a test, so the
// destination is not touched for a source that cannot be read.
u32 File_Copy(FileSpec* source, FileSpec* destination) {
  if (!source || source->kind == FILE_KIND_PLACEHOLDER) return FILE_NOT_DELETED;
  sys::OpenFile* file = sys::open_existing_file(source->path, false);
  if (!file) return FILE_NOT_DELETED;
  sys::close_file(file);
  if (!destination) return FILE_NOT_OPEN;
  sys::clear_read_only(destination->path);  // fails harmlessly when there is none yet
  return sys::copy_file(source->path, destination->path) ? FILE_OK : FILE_NOT_OPEN;
}

// The second argument is handed to the format before the first. The output buffer must hold
// kFilePathSize bytes, and it comes back empty until File_InitVolumes has loaded the format.
u32 File_FormatName(const char* a, const char* b, char* out) {
  if (!out) return FILE_OK;
  out[0] = '\0';
  if (g_fileNameFormat)
    Res_FormatText(out, kFilePathSize, g_fileNameFormat, "%s%s", b ? b : "", a ? a : "");
  return FILE_OK;
}

// ---------------------------------------------------------------------------
// Folders and texts

bool File_GetCurrentFolder(char** out) {
  return FolderOrFatal(sys::current_folder(), out, kCurrentFolderFailedText);
}

bool File_GetWindowsFolder(char** out) {
  return FolderOrFatal(sys::windows_folder(), out, kFolderFailedText);
}

bool File_GetSystemFolder(char** out) {
  return FolderOrFatal(sys::system_folder(), out, kFolderFailedText);
}

// Tests a folder by entering it and then going back, so a folder that exists but cannot be entered
// counts as missing. The current folder belongs to the whole process, so relative paths used
// elsewhere at that moment would resolve differently.
bool File_FolderExists(const char* path) {
  if (!path || !*path) return false;
  const std::string remembered = sys::current_folder();
  // Without a known folder to return to, entering the path could not be undone, so the platform is
  // only asked.
  if (remembered.empty()) return sys::folder_exists(path);
  const bool exists = sys::set_current_folder(path);
  sys::set_current_folder(remembered);
  return exists;
}

// The game's texts are Windows-1252, one byte a character, so the last byte is the last
// character and no lead byte can hide a backslash.
bool File_StripTrailingBackslash(char* text) {
  if (!File_EndsWithBackslash(text)) return false;
  text[std::strlen(text) - 1] = '\0';
  return true;
}

bool File_EndsWithBackslash(const char* text) {
  if (!text || !*text) return false;
  return text[std::strlen(text) - 1] == '\\';
}

// The copy comes from malloc and is the caller's to free; File_OpenVolume passes it on to a slot,
// which frees it later. Null means either no text or no memory.
char* File_DupString(const char* text) {
  if (!text) return nullptr;
  size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

const char* File_FindChar(const char* text, int c) { return std::strchr(text, c); }

u32 File_TextLength(const char* text) { return static_cast<u32>(std::strlen(text)); }

void File_FreeFolderStrings() {
  // The permanent slots share these texts; they must not outlive them.
  for (VolumeSlot& slot : g_volumes) {
    // The slot stays in use with a null path. SlotOf then refuses it, and File_FindFreeVolume does
    // not give it out again.
    if (slot.permanent && (slot.path == g_currentFolderText || slot.path == g_windowsFolderText ||
                           slot.path == g_systemFolderText))
      slot.path = nullptr;
  }
  std::free(g_currentFolderText);
  std::free(g_windowsFolderText);
  std::free(g_systemFolderText);
  g_currentFolderText = g_windowsFolderText = g_systemFolderText = nullptr;
}

// One tree holds every file system here; the root's and the installation's limits stand
// in for the drives'.
u32 File_GetMaxComponentLength() {
  u32 root = sys::max_name_length("\\");
  u32 here = sys::max_name_length(sys::current_folder());
  // Either limit alone is enough; only when both come back as 0 is there nothing to go by.
  if (root == 0 && here == 0) {
    Dlg_MessageBox(g_mainWindow, "Could not get drive listing.", "Torvane Error", sys::mb::Ok);
    return 0;
  }
  // The larger limit wins but is at least 255: limits of 0 and 143 give 255, limits of 255 and
  // 1024 give 1024.
  u32 longest = root > here ? root : here;
  return longest < 255 ? 255 : longest;
}

// ---------------------------------------------------------------------------
// Data folders

namespace {

// Pairs a folder name, relative to the installation, with the global that receives its handle. The
// same table drives both opening and freeing, so a new row is covered by both.
struct DataFolder {
  const char* name;
  FileVolume** volume;
};

// Rows 2 to 19 of the installation's folders, opened in this order under the installation.
const DataFolder kDataFolders[] = {
    {"Videos", &g_videosVolume},
    {"Temp\\", &g_netTempVolume},
    {"Temp\\", &g_tempVolume},
    {"Temp\\", &g_logVolume},
    {"LocalFX\\", &g_localFxVolume},
    {"Games\\Save\\", &g_saveVolume},
    {"Games\\Save\\Temp\\", &g_saveTempVolume},
    {"Games\\Battles\\", &g_userBattlesVolume},
    {"Games\\OpOrders\\Army\\", &g_armyOrdersVolume},
    {"Games\\OpOrders\\OPFOR\\", &g_opforOrdersVolume},
    {"Graphics\\", &g_graphicsVolume},
    {"Data", &g_dataVolume},
    {"\\Data\\HELP\\", &g_helpVolume},
    {"\\Data\\Battles\\", &g_battlesVolume},
    {"\\Data\\Ops\\", &g_opsVolume},
    {"\\Data\\Campaign\\", &g_campaignVolume},
    {"\\Data\\Bootcamp\\", &g_bootcampVolume},
    {"Maps\\", &g_mapsVolume},
};
// Both constants are indexes into the table above, counted from 0, and must be moved along when
// rows are added or removed before them.
constexpr size_t kHelpRow = 12;  // after it the base and campaign buffers are written
constexpr size_t kMapsRow = 17;

void ReportMissingFolder(const char* name) {
  char text[512];
  Res_FormatText(text, sizeof text, Res_GetString(kMissingFolderText), "%s", name);
  Err_Fatal(text);
}

// Joins the installation path and a tail. For "C:\Game", the format "%s\%s" with "Maps\" gives
// "C:\Game\Maps\"; a tail that starts with a backslash needs "%s%s" instead. A missing buffer is
// skipped.
void FillPathBuffer(i32 index, const char* format, const char* tail) {
  char* buffer = g_pathBuffers[index];
  if (!buffer) return;
  const char* install = File_GetVolumePath(g_installVolume ? *g_installVolume : kNoVolume);
  int n = std::snprintf(buffer, kFilePathSize, format, install ? install : "", tail);
  if (n < 0 || static_cast<u32>(n) >= kFilePathSize) buffer[0] = '\0';  // never a cut path
}

}  // namespace

void Path_InitDataFolders() {
  if (g_dataFoldersBuilt) Dlg_FatalErrorAndQuit(Res_GetString(kDataFoldersTwiceText));
  // The buffers have to exist before the build, because FillPathBuffer silently skips a null one.
  for (char*& buffer : g_pathBuffers) buffer = NewPathBuffer();
  g_dataFoldersBuilt = 1;
  Path_BuildDataFolders();
}

void Path_BuildDataFolders() {
  Settings_GetIType();
  // With neither base nor name this opens the current folder, so that must be the installation
  // folder when the build runs. If it is still the one File_InitVolumes recorded, the handle
  // shares the permanent slot 0.
  if (File_OpenVolume(nullptr, nullptr, &g_installVolume) != FILE_OK)
    Dlg_FatalErrorAndQuit(Res_GetString(kInstallFolderText));

  for (size_t row = 0; row < sizeof kDataFolders / sizeof kDataFolders[0]; ++row) {
    const DataFolder& folder = kDataFolders[row];
    // Opening below a base does not look for an existing slot, so the three "Temp\" rows get three
    // slots and each handle can be freed without affecting the others.
    u32 status = File_OpenVolume(g_installVolume, folder.name, folder.volume);
    // Written before the status is checked, so the maps path is set even when that folder is
    // missing.
    if (row == kMapsRow) FillPathBuffer(1, "%s\\%s", "Maps\\");
    // The first missing folder ends the build: later rows are not opened, and path buffers not yet
    // reached stay empty.
    if (status != FILE_OK) {
      ReportMissingFolder(folder.name);
      return;
    }
    if (row == kHelpRow) {
      FillPathBuffer(0, "%s\\%s", "Data\\Base\\");
      FillPathBuffer(2, "%s%s", "\\Data\\Camp_Ops\\");
    }
  }
}

// Null for an index outside 0 to 2 and while the buffers do not exist. The buffer stays owned here
// and must not be freed by the caller.
char* Path_GetBuffer(i32 index) {
  if (index < 0 || index > 2) return nullptr;
  return g_pathBuffers[index];
}

// Undoes Path_InitDataFolders and clears its flag, so the folders can be built again. Handles that
// were not opened are null, which File_FreeVolume accepts.
void Path_FreeDataFolders() {
  for (char*& buffer : g_pathBuffers) {
    std::free(buffer);
    buffer = nullptr;
  }
  g_dataFoldersBuilt = 0;
  for (const DataFolder& folder : kDataFolders) {
    File_FreeVolume(*folder.volume);
    *folder.volume = nullptr;
  }
  for (size_t i = 0; i < 5; ++i) {
    // The first extra entry may be the same handle as the installation volume. It is then skipped
    // here and freed once below, which is why the installation volume has to go last.
    if (g_extraVolumes[i] && (i != 0 || g_extraVolumes[i] != g_installVolume))
      File_FreeVolume(g_extraVolumes[i]);
    g_extraVolumes[i] = nullptr;
  }
  File_FreeVolume(g_installVolume);
  g_installVolume = nullptr;
}

// ---------------------------------------------------------------------------
// C streams

u32 File_AllocZeroed(u32 size, void** block) {
  // A size of 0 still allocates one byte, since calloc may answer null for an empty request and
  // that would look like a failure.
  if (!block) return FILE_FAILED;
  *block = std::calloc(size ? size : 1, 1);
  return *block ? FILE_OK : FILE_FAILED;
}

void File_FreeAndNull(void** block) {
  if (!block) return;
  std::free(*block);
  *block = nullptr;
}

// Makes three attempts in a row without asking the player in between, then reports the name and
// shuts down. Use File_FOpenOptional for a file that may be absent.
std::FILE* File_FOpenRetry(const char* name, const char* mode) {
  for (int attempt = 0; attempt < 3; ++attempt)
    if (std::FILE* stream = File_FOpenOptional(name, mode)) return stream;
  File_ReportMissingFile(name, 1);
  App_Shutdown();
  return nullptr;  // only when the shutdown is already under way
}

std::FILE* File_FOpenOptional(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  return sys::open_file(name, mode);
}

// A short write counts as failed: the rest is tried again, so callers get all or nothing.
u32 File_FWriteRetry(const void* buffer, u32 size, u32 count, std::FILE* stream) {
  // Nothing to write returns 0 at once, without the retries and the shutdown they end in.
  if (!stream || size == 0 || count == 0) return 0;
  const char* at = static_cast<const char*>(buffer);
  u32 written = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) {
      Dlg_WarningBox(Res_GetString(kWriteRetryText));
      // The error mark of a stream stays set after a failed write, so it is cleared before the
      // next attempt.
      std::clearerr(stream);
    }
    // Each attempt goes on after the items already written. With 10 items of 4 bytes and 6
    // written, the next starts at byte 24 and asks for 4 items.
    written += static_cast<u32>(
        std::fwrite(at + static_cast<size_t>(written) * size, size, count - written, stream));
    if (written == count) return written;
  }
  App_Shutdown();
  return written;
}

i32 File_FClose(std::FILE* stream) { return stream ? std::fclose(stream) : EOF; }

// Lines come back as a text-mode stream gives them: a CR before the LF is dropped.
char* File_FGets(char* buffer, i32 size, std::FILE* stream) {
  if (!stream || !buffer || size <= 0) return nullptr;
  if (!std::fgets(buffer, size, stream)) return nullptr;
  size_t length = std::strlen(buffer);
  // "ab\r\n" has length 4 and becomes "ab\n" with length 3.
  if (length >= 2 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n') {
    buffer[length - 2] = '\n';
    buffer[length - 1] = '\0';
  } else if (length >= 1 && buffer[length - 1] == '\r') {
    // The buffer filled up right after the CR: its LF is the next character.
    int next = std::fgetc(stream);
    // The LF takes the place of the CR, so the line ends properly without needing more room. Any
    // other character is pushed back for the next read, and the lone CR stays in the text.
    if (next == '\n')
      buffer[length - 1] = '\n';
    else if (next != EOF)
      std::ungetc(next, stream);
  }
  return buffer;
}

i32 File_FSeek(std::FILE* stream, i32 offset, i32 origin) {
  return stream ? std::fseek(stream, offset, origin) : -1;
}

i32 File_FGetc(std::FILE* stream) { return stream ? std::fgetc(stream) : EOF; }

i32 File_FPutc(i32 c, std::FILE* stream) { return stream ? std::fputc(c, stream) : EOF; }

i32 File_FPuts(const char* text, std::FILE* stream) {
  return stream && text ? std::fputs(text, stream) : EOF;
}

// Counts whole items, not bytes; a null stream reads as 0 items, the same answer as at the end of
// the file.
u32 File_FRead(void* buffer, u32 size, u32 count, std::FILE* stream) {
  return stream ? static_cast<u32>(std::fread(buffer, size, count, stream)) : 0;
}

// Unlike its neighbours it passes a null stream on, which in C flushes every open output stream.
i32 File_FFlush(std::FILE* stream) { return std::fflush(stream); }

u32 File_FTell(std::FILE* stream) {
  if (!stream) return 0xFFFFFFFFu;
  long at = std::ftell(stream);
  // A failed ftell returns -1, which the mask turns into 0xFFFFFFFF, the same answer as for a null
  // stream.
  return static_cast<u32>(static_cast<unsigned long>(at) & 0xFFFFFFFFu);
}
