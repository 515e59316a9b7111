// Deleting the files of a saved battle in the Games\Save\Temp\ folder, for the recordings
// of the game data.
#include "app/app_local.h"

u32 File_DeleteSaveTempFile(const char* name) {
  FileSpec* spec = nullptr;
  u32 status = File_MakeSpec(g_saveTempVolume, name, FILE_KIND_ORDINARY, &spec);
  if (status != FILE_OK) return status;
  status = File_DeleteSpec(spec);
  File_FreeSpec(spec);
  return status;
}
