// The map's ".btd" file: the victory locations and the two side texts that a map brings
// with it.
#include "data/battle.h"

#include <cstring>
#include <vector>

namespace {

// Offsets are in bytes. The first side text starts at 605, so at most 16 location records fit in
// front of it: 5 + 16 * 36 = 581.
constexpr size_t kLocationsAt = 5;
constexpr size_t kLocationBytes = 36;
constexpr size_t kSideTextAt[2] = {605, 4701};
constexpr size_t kSideTextBytes = 4096;
constexpr size_t kFileBytes = 4701 + kSideTextBytes;

// The lowest byte comes first. The top byte is widened to unsigned before its shift, since 0x80 <<
// 24 does not fit a signed int.
i32 I32At(const std::vector<u8>& b, size_t at) {
  return static_cast<i32>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<u32>(b[at + 3]) << 24);
}

}  // namespace

// Returns 1 on success and -1 on failure. Both failures come before mapBlock is first written, so
// it then keeps its old contents.
i32 Battle_ReadMapBtdFile(MapBlock* mapBlock, const char* path) {
  std::FILE* file = File_FOpenOptional(path, "rb");
  if (!file) return -1;
  std::vector<u8> bytes(kFileBytes);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  File_FClose(file);
  if (got < kFileBytes) {
    std::snprintf(g_errorText, sizeof g_errorText, "The map file %s is too short.", path);
    Log_Message(g_errorText, __FILE__, __LINE__);
    return -1;
  }
  // A file older than kOldestVersion leaves the locations as they were, but its side texts are
  // still taken.
  if (static_cast<u32>(I32At(bytes, 0)) >= kOldestVersion) {
    for (i32 i = 0; i < kVictoryLocations; ++i) {
      const size_t at = kLocationsAt + kLocationBytes * static_cast<size_t>(i);
      VictoryLocation& v = mapBlock->locations[i];
      v.x = I32At(bytes, at);
      v.y = I32At(bytes, at + 4);
      v.value = I32At(bytes, at + 8);
      std::memcpy(v.name, &bytes[at + 12], sizeof v.name);
      v.name[sizeof v.name - 1] = '\0';
      v.holder = I32At(bytes, at + 12 + sizeof v.name);
    }
  }
  for (i32 side = 0; side < 2; ++side) {
    std::memcpy(mapBlock->sideText[side], &bytes[kSideTextAt[side]], kSideTextBytes);
    mapBlock->sideText[side][kSideTextBytes - 1] = '\0';
  }
  return 1;
}

bool Battle_SideHoldsNoLocation(const Battle& battle, u8 side) {
  // Without holder codes no location can be counted as held.
  if (!battle.holderCodes) return true;
  for (i32 i = 0; i < kVictoryLocations; ++i)
    if (battle.mapBlock.locations[i].value > 0 && battle.holderCodes[i] == side) return false;
  return true;
}
