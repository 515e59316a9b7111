// The data folders as plain paths under the home folder, until the file manager comes:
// a volume handle is its slot in the folder table, and there are no pack archives.
#include "app/app.h"

#include <cstdio>

namespace {

// Folder of each slot, relative to the installation folder; slot 1 is the folder itself.
const char* const kVolumeFolders[] = {
    nullptr,
    "",
    "Videos",
    "Temp\\",
    "Temp\\",
    "Temp\\",
    "LocalFX\\",
    "Games\\Save\\",
    "Games\\Save\\Temp\\",
    "Games\\Battles\\",
    "Games\\OpOrders\\Army\\",
    "Games\\OpOrders\\OPFOR\\",
    "Graphics\\",
    "Data",
    "\\Data\\HELP\\",
    "\\Data\\Battles\\",
    "\\Data\\Ops\\",
    "\\Data\\Campaign\\",
    "\\Data\\Bootcamp\\",
    "Maps\\",
};
constexpr i32 kVolumeSlots = static_cast<i32>(sizeof kVolumeFolders / sizeof kVolumeFolders[0]);

// Each slot's path lives in its own buffer so a caller may keep the pointer.
char g_volumePaths[kVolumeSlots][1024];

FileVolume g_logSlot = 5;
FileVolume g_saveSlot = 7;

}  // namespace

FileVolume* g_logVolume = &g_logSlot;
FileVolume* g_saveVolume = &g_saveSlot;

void File_InitVolumes() {}

const char* File_GetVolumePath(i32 slot) {
  if (slot < 1 || slot >= kVolumeSlots) return nullptr;
  const char* home = App_GetHomeFolder();
  if (!home) return nullptr;
  const char* folder = kVolumeFolders[slot];
  // The home folder ends in "\"; a folder that starts with one must not double it.
  if (*folder == '\\') ++folder;
  std::snprintf(g_volumePaths[slot], sizeof g_volumePaths[slot], "%s%s", home, folder);
  return g_volumePaths[slot];
}

void File_FreeFolderStrings() {}
