// The pack archives of the battle art, the missing-file prompt, the hot-spot table and
// the small services of the resource files.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_local.h"
#include "core/ozp_layout.h"
#include "front/front.h"
#include "gfx/gfx.h"

ZFile* g_archives[ARCHIVE_COUNT] = {};
HotSpot* g_hotSpots = nullptr;
u32 g_hotSpotCount = 0;
u32 g_hotSpotCapacity = 0;
char* g_hotSpotText = nullptr;
u32 g_diskErrorKind = 0;

namespace {

constexpr u32 kBadArchiveText = 2062;
constexpr u32 kMissingFileText = 30934;
constexpr u32 kMissingFileCaption = 30935;

struct ArchiveFile {
  const char* name;
  FileVolume** volume;
};

const ArchiveFile kArchiveFiles[ARCHIVE_COUNT] = {
    {"FT.ozp", &g_localFxVolume},    {"Guns.ozp", &g_graphicsVolume},
    {"Tanks.ozp", &g_graphicsVolume}, {"Shadows.ozp", &g_graphicsVolume},
    {"Effects.ozp", &g_localFxVolume}, {"Wrecks.ozp", &g_graphicsVolume},
};

// The directory of an open archive, checked against the file so that no entry can send
// a read past its end: the count must fit, each name must end within its field, and each
// member must lie between the directory's end and the file's end.
bool ReadDirectory(FileSpec* spec, std::vector<ZFileEntry>* directory) {
  u32 fileSize = 0;
  u8 countBytes[kOzpCountBytes];
  u32 count = 0;
  if (File_GetSize(spec, &fileSize) != FILE_OK) return false;
  if (File_Read(spec, countBytes, sizeof countBytes) != FILE_OK) return false;
  if (!Bytes_Read<OzpCountLayout>(countBytes, 0, &count)) return false;
  const std::uint64_t directoryEnd =
      kOzpCountBytes + static_cast<std::uint64_t>(count) * kOzpEntryBytes;
  if (directoryEnd > fileSize) return false;

  directory->resize(count);
  for (ZFileEntry& entry : *directory) {
    u8 bytes[kOzpEntryBytes];
    if (File_Read(spec, bytes, sizeof bytes) != FILE_OK) return false;
    if (!Bytes_Read<OzpEntryLayout>(bytes, 0, &entry)) return false;
    if (!std::memchr(entry.name, '\0', sizeof entry.name)) return false;
    if (entry.offset < directoryEnd ||
        static_cast<std::uint64_t>(entry.offset) + entry.size > fileSize)
      return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Archives

ZFile::ZFile(FileVolume* volume, const char* name) : spec(nullptr) {
  bool read = File_MakeSpec(volume, name, FILE_KIND_ORDINARY, &spec) == FILE_OK &&
              File_OpenRead(spec) == FILE_OK && ReadDirectory(spec, &directory);
  if (read) return;
  if (spec) File_FreeSpec(spec);
  spec = nullptr;
  directory.clear();
  // Returns only while a shutdown is already under way; the archive then holds nothing.
  Err_Fatal(Res_GetString(kBadArchiveText));
}

ZFile::~ZFile() {
  if (spec) File_FreeSpec(spec);
}

FileSpec* ZFile::Open(const char* name, u32* size) {
  if (!spec || !name) return nullptr;
  for (const ZFileEntry& entry : directory) {
    if (Str_CompareNoCase(entry.name, name) != 0) continue;
    if (File_Seek(spec, entry.offset) != FILE_OK) return nullptr;
    if (size) *size = entry.size;
    return spec;
  }
  return nullptr;
}

void File_OpenArchives() {
  File_CloseArchives();
  for (u32 i = 0; i < ARCHIVE_COUNT; ++i)
    g_archives[i] = new ZFile(*kArchiveFiles[i].volume, kArchiveFiles[i].name);
}

void File_CloseArchives() {
  for (ZFile*& archive : g_archives) {
    delete archive;
    archive = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Resource files

void File_InitResourceFiles() {
  Path_InitDataFolders();
  TBX_InitResources();
}

void File_FreeResourceFiles() { Path_FreeDataFolders(); }

void TBX_AppendBytes(void* destination, u32* offset, u32 count, const void* source) {
  if (!destination || !offset) return;
  if (count && source) std::memcpy(static_cast<u8*>(destination) + *offset, source, count);
  *offset += count;
}

u32 File_ParseHexColour(char* text) {
  u32 colour = 0;
  bool ended = text == nullptr;
  for (int i = 0; i < 6; ++i) {
    u32 digit = 0;
    if (!ended && text[i] == '\0') ended = true;
    if (!ended) {
      char c = text[i];
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
        text[i] = c;
      }
      if (c >= '0' && c <= '9')
        digit = static_cast<u32>(c - '0');
      else if (c >= 'a' && c <= 'f')
        digit = static_cast<u32>(c - 'a' + 10);
    }
    colour = colour << 4 | digit;
  }
  return colour;
}

// ---------------------------------------------------------------------------
// Missing files

void File_ReportMissingFile(const char* name, u32 kind) {
  g_diskErrorKind = kind;
  if (kind != 1) return;
  char text[512];
  Res_FormatText(text, sizeof text, Res_GetString(kMissingFileText), "%s", name ? name : "");
  if (!text[0]) return;
  const char* caption = Res_GetString(kMissingFileCaption);
  Dlg_MessageBox(App_GetMainWindow(), text, caption ? caption : "", sys::mb::IconWarning);
}

void File_ClearDiskError() { g_diskErrorKind = 0; }

bool File_HadDiskError() { return g_diskErrorKind != 0; }

u32 File_WaitForFile(FileSpec* spec) {
  constexpr int kTries = 3;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    u32 exists = 0;
    if (File_Exists(spec, &exists) == FILE_OK) return 1;
    if (attempt < kTries) Dlg_InsertDiskOrQuit();
  }
  File_ReportMissingFile(spec && spec->path ? spec->path : "", 1);
  App_Shutdown();
  return 1;
}

// ---------------------------------------------------------------------------
// Hot spots

const char* File_ParseRectLine(const char* text) {
  if (!text) return text;
  HotSpot* record =
      g_hotSpots && g_hotSpotCount < g_hotSpotCapacity ? &g_hotSpots[g_hotSpotCount] : nullptr;
  i32* fields[4] = {};
  if (record) {
    fields[0] = &record->left;
    fields[1] = &record->top;
    fields[2] = &record->right;
    fields[3] = &record->bottom;
  }
  u32 taken = 0;
  i64 value = 0;
  bool inNumber = false;
  auto take = [&] {
    if (fields[taken]) *fields[taken] = static_cast<i32>(value);
    ++taken;
    value = 0;
    inNumber = false;
  };
  const char* p = text;
  for (; *p; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      if (value < 0x7FFFFFFF) value = std::min<i64>(value * 10 + (c - '0'), 0x7FFFFFFF);
      inNumber = true;
    } else if (c == ' ') {
      if (!inNumber) continue;
      take();
      if (taken == 4) return p + 1;
    } else {
      // Neither digit nor blank: not part of the rectangle. A number not yet followed by
      // its blank is not taken.
      break;
    }
  }
  return p;
}

void File_FreePopupTable() {
  std::free(g_hotSpotText);
  std::free(g_hotSpots);
  g_hotSpotText = nullptr;
  g_hotSpots = nullptr;
  g_hotSpotCount = 0;
  g_hotSpotCapacity = 0;
}

// ---------------------------------------------------------------------------
// The battle's temporary folder

void File_PurgeSaveTemp() {
  if (!g_saveTempVolume) return;
  // Files are deleted by name in the current folder, so without both a way back and the
  // save-temp folder current nothing may be deleted.
  u16 previous = 0;
  if (File_GetCurrentVolume(&previous) != FILE_OK) return;
  if (File_SetCurrentDirToVolume(g_saveTempVolume) != FILE_OK) return;
  for (const std::string& name : sys::list_folder("", false)) {
    // A name holding the game's separator would be read as a path out of the folder.
    if (name.find('\\') != std::string::npos) continue;
    sys::remove_file(name);
  }
  FileVolume back = previous;
  File_SetCurrentDirToVolume(&back);
}
