// The map text file into map tiles, and the per-tile values derived from the elements.
#include "data/map.h"

#include "core/int_helpers.h"
#include "core/traits.h"
#include "data/tables.h"
#include "sim/sim.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

// The loaded map, shared by the loader and the derivations below. A tile has 16 elements in a 4 by
// 4 square, with element e at row e / 4 and column e % 4. Regions in g_mTiles cover 3 by 3 tiles.
// Map_FreeMapTiles resets the arrays and their counts but leaves width and height.
i32 g_mapWidth = 0;
i32 g_mapHeight = 0;
i32 g_mapTileCount = 0;
MapTile* g_mapTiles = nullptr;
i32 g_mTileCount = 0;
MTile* g_mTiles = nullptr;
TileRing g_tileRings[4];
u16 g_elementNeighbourMask[16];
u8 g_battleSettingUp = 0;


namespace {

constexpr u32 kOpenFailedText = 28465;
constexpr u32 kBadVersionText = 28573;
constexpr u32 kTooManyLinesText = 28680;
constexpr u32 kTooFewLinesText = 28681;
constexpr u32 kOutOfRangeText = 28705;
constexpr i32 kLineLength = 1000;
constexpr i32 kMaxWidth = 480;
// The battle's control grid has 40 region rows of 3 tiles.
constexpr i32 kMaxHeight = 120;

// Reports the error and gives -1, so a caller can report and fail in one return statement.
i32 FatalPath(u32 id, const char* path) {
  Res_FormatText(g_errorText, sizeof g_errorText, Res_GetString(id), "%s", path);
  Err_Fatal(g_errorText);
  return -1;
}

i32 FatalText(const char* text) {
  std::snprintf(g_errorText, sizeof g_errorText, "%s", text);
  Err_Fatal(g_errorText);
  return -1;
}

const ElementType& TypeOf(const MapTile& tile, i32 e) { return g_elementTypes[tile.elementIds[e]]; }

// Bit mask of a block of elements, both ends included. Rect(0, 2, 0, 2) covers elements 0 to 2, 4
// to 6 and 8 to 10, which is 0x777.
constexpr u16 Rect(i32 r0, i32 r1, i32 c0, i32 c1) {
  u16 mask = 0;
  for (i32 r = r0; r <= r1; ++r)
    for (i32 c = c0; c <= c1; ++c) mask = static_cast<u16>(mask | (1u << (r * 4 + c)));
  return mask;
}

// The same kind of mask from single elements: Set({0, 5}) is 1 + 32 = 33.
constexpr u16 Set(std::initializer_list<i32> elements) {
  u16 mask = 0;
  for (i32 e : elements) mask = static_cast<u16>(mask | (1u << e));
  return mask;
}

// Passes when the own elements are clear in this tile and the neighbour elements are clear in the
// tile one step away in the given direction.
struct NeighbourTest {
  u16 own;
  i8 direction;
  u16 neighbour;
};

// A vehicle needs a clear 3 by 3 block to leave a tile. The masks in first hold such blocks inside
// the tile; second and third describe blocks that straddle a neighbouring tile.
struct VehicleExit {
  u16 first[2];  // 0 unused
  NeighbourTest second;
  NeighbourTest third;
};

// Indexed by direction, from 0 for one row up and then clockwise, as in kRing1. For direction 0
// the block may lie in columns 0 to 2 or 1 to 3. Failing that, columns 0 and 1 join column 3 of
// the tile on the left, or columns 2 and 3 join column 0 of the tile on the right.
const VehicleExit kVehicleExits[8] = {
    {{Rect(0, 2, 0, 2), Rect(0, 2, 1, 3)},
     {Rect(0, 2, 0, 1), 6, Rect(0, 2, 3, 3)},
     {Rect(0, 2, 2, 3), 2, Rect(0, 2, 0, 0)}},
    {{Rect(0, 2, 1, 3), 0},
     {Rect(0, 2, 2, 3), 2, Set({0, 1, 4, 5, 8})},
     {Rect(0, 1, 1, 3), 0, Set({10, 11, 13, 14, 15})}},
    {{Rect(0, 2, 1, 3), Rect(1, 3, 1, 3)},
     {Rect(0, 1, 1, 3), 0, Rect(3, 3, 1, 3)},
     {Rect(2, 3, 1, 3), 4, Rect(0, 0, 1, 3)}},
    {{Rect(1, 3, 1, 3), 0},
     {Rect(1, 3, 2, 3), 2, Set({4, 8, 9, 12, 13})},
     {Rect(2, 3, 1, 3), 4, Set({1, 2, 3, 6, 7})}},
    {{Rect(1, 3, 0, 2), Rect(1, 3, 1, 3)},
     {Rect(1, 3, 0, 1), 6, Rect(1, 3, 3, 3)},
     {Rect(1, 3, 2, 3), 2, Rect(1, 3, 0, 0)}},
    {{Rect(1, 3, 0, 2), 0},
     {Rect(1, 3, 0, 1), 6, Set({7, 10, 11, 14, 15})},
     {Rect(2, 3, 0, 2), 4, Set({0, 1, 2, 4, 5})}},
    {{Rect(0, 2, 0, 2), Rect(1, 3, 0, 2)},
     {Rect(0, 1, 0, 2), 0, Rect(3, 3, 0, 2)},
     {Rect(2, 3, 0, 2), 4, Rect(0, 0, 0, 2)}},
    {{Rect(0, 2, 0, 2), 0},
     {Rect(0, 2, 0, 1), 6, Set({2, 3, 6, 7, 11})},
     {Rect(0, 1, 0, 2), 0, Set({8, 9, 12, 13, 14})}},
};

constexpr u16 kColumn0 = Rect(0, 3, 0, 0);
constexpr u16 kColumn3 = Rect(0, 3, 3, 3);
constexpr u16 kRow0 = Rect(0, 0, 0, 3);
constexpr u16 kRow3 = Rect(3, 3, 0, 3);

// One set of wholly passable elements is enough to open the direction. Unused places are 0 and
// must be skipped, because an empty mask would pass the test on every tile.
struct SoldierExit {
  u16 sets[6];  // 0 unused
};

const SoldierExit kSoldierExits[8] = {
    {{Set({0, 5}), Rect(0, 1, 1, 1), Rect(0, 1, 2, 2), Set({3, 6}), kColumn0, kColumn3}},
    {{Set({3, 7, 10}), Set({3, 6, 9}), Set({2, 3, 5}), 0, 0, 0}},
    {{Set({2, 3, 6}), Rect(1, 1, 2, 3), Rect(2, 2, 2, 3), Set({10, 14, 15}), kRow3, kRow0}},
    {{Set({9, 14, 15}), Set({5, 10, 15}), Set({6, 11, 15}), 0, 0, 0}},
    {{Set({9, 12}), Rect(2, 3, 1, 1), Set({6, 14}), Set({10, 15}), kColumn0, kColumn3}},
    {{Set({10, 12, 13}), Set({6, 9, 12}), Set({5, 8, 12}), 0, 0, 0}},
    {{Set({0, 1, 5}), Rect(1, 1, 0, 1), Rect(2, 2, 0, 1), Set({9, 12, 13}), kRow3, kRow0}},
    {{Set({0, 4, 9}), Set({0, 5, 10}), Set({0, 1, 6}), 0, 0, 0}},
};

// An element is blocked for a class that has no move value there, or when it has both building
// bits, 8 and 4. Bit 8 without bit 4 is what IsFloor accepts.
u16 VehicleBlockedMask(const MapTile& tile, i32 moveClass) {
  u16 mask = 0;
  for (i32 e = 0; e < 16; ++e) {
    const ElementType& type = TypeOf(tile, e);
    if (type.vehicleMove[moveClass] == 0 || ((type.flags & 8) && (type.flags & 4)))
      mask = static_cast<u16>(mask | (1u << e));
  }
  return mask;
}

// At the map's edge the step fails and the answer is false, so a straddling exit cannot rest on a
// tile that does not exist. The mask is worked out from the neighbour's elements, so that tile
// need not have been recomputed yet.
bool NeighbourClear(i32 tile, const NeighbourTest& test, i32 moveClass) {
  i32 next = tile;
  u8 element = 0;
  if (Map_StepPosition(test.direction, &next, &element, 0) != 1) return false;
  return (VehicleBlockedMask(g_mapTiles[next], moveClass) & test.neighbour) == 0;
}

bool IsBuilding(i32 tile, u8 element) { return TypeOf(g_mapTiles[tile], element).flags & 8; }
bool IsFloor(i32 tile, u8 element) {
  u8 flags = TypeOf(g_mapTiles[tile], element).flags;
  return (flags & 8) && !(flags & 4);
}

// Walks elements in a straight line from the far side of the tile toward d, looking for the place
// where the building ends. For direction 2 it starts at element 4 and passes 5, 6 and 7 before
// entering the next tile. Running off the map counts as no edge.
bool HasEdgeToward(i32 tile, i8 d) {
  static const u8 kStart[8] = {13, 12, 4, 0, 1, 3, 11, 15};
  i32 t = tile;
  u8 e = kStart[d];
  // First find a floor element inside this tile; a line that leaves the tile without one has no
  // edge.
  while (!IsFloor(t, e)) {
    if (Map_StepPosition(d, &t, &e, 1) != 1 || t != tile) return false;
  }
  for (;;) {
    if (Map_StepPosition(d, &t, &e, 1) != 1) return false;
    if (t != tile) break;
    // Open ground after the floor but still inside the tile is an edge. Building elements that are
    // not floor are walked over.
    if (!IsBuilding(t, e)) return true;
  }
  // Now just inside the neighbour. Open ground there is an edge and floor means the building goes
  // on. A building element that is not floor is looked past by one more step, to see whether
  // building follows it.
  if (!IsBuilding(t, e)) return true;
  if (IsFloor(t, e)) return false;
  if (Map_StepPosition(d, &t, &e, 1) != 1) return false;
  return !IsBuilding(t, e);
}

void DeriveBuildingCode(i32 index) {
  MapTile& tile = g_mapTiles[index];
  bool any = false;
  bool allFloor = true;
  i32 level = -1;
  for (i32 e = 0; e < 16; ++e) {
    const ElementType& type = TypeOf(tile, e);
    if (type.flags & 8) {
      any = true;
      if (type.level > level) level = type.level;
    }
    if (!(type.flags & 8) || (type.flags & 4)) allFloor = false;
  }
  if (!any) {
    tile.buildingCode = 0;
    tile.buildingLevel = -1;
    return;
  }
  tile.buildingLevel = level;
  u16 edges = 0;
  for (i8 d = 0; d < 8; ++d)
    if (HasEdgeToward(index, d)) edges = static_cast<u16>(edges | (1u << d));
  // Bits 0 to 7 name the directions with an edge, so edges toward 0 and 2 give 5. Without edges,
  // 256 marks a tile that is floor throughout and 512 a mixed one; neither can clash with the edge
  // bits.
  tile.buildingCode = edges ? edges : (allFloor ? 256 : 512);
}

// A tile soldiers cannot leave gets its most common impassable element everywhere.
void FillShutTile(MapTile& tile) {
  i32 bestType = -1;
  i32 bestCount = 0;
  for (i32 e = 0; e < 16; ++e) {
    if (TypeOf(tile, e).soldierMove[1] != 0) continue;
    i32 count = 0;
    for (i32 f = 0; f < 16; ++f)
      if (tile.elementIds[f] == tile.elementIds[e]) ++count;
    // The strict comparison lets the type met first win a tie.
    if (count > bestCount) {
      bestCount = count;
      bestType = tile.elementIds[e];
    }
  }
  if (bestType < 0) return;
  for (i32 e = 0; e < 16; ++e)
    if (TypeOf(tile, e).soldierMove[1] != 0) tile.elementIds[e] = static_cast<i16>(bestType);
}

bool BuildingAt(i32 tile, u8 element) { return IsBuilding(tile, element); }

bool TileHasBuilding(i32 index) {
  for (i32 e = 0; e < 16; ++e)
    if (TypeOf(g_mapTiles[index], e).flags & 8) return true;
  return false;
}

// Sets the bit of an element that is building itself or has building within two element steps
// along one of the eight straight lines. From element 5 toward direction 2, for instance, elements
// 6 and 7 are looked at.
u16 NearBuildingMask(i32 index) {
  // Two element steps never leave the ring of neighbouring tiles; most tiles have no
  // building in reach, and the walk below is the dearest part of loading a map.
  bool anyNear = false;
  // Direction -1 stands for the tile itself, which is tested without a step.
  for (i8 d = -1; d < 8 && !anyNear; ++d) {
    i32 t = index;
    if (d >= 0 && Map_StepPosition(d, &t, nullptr, 0) != 1) continue;
    anyNear = TileHasBuilding(t);
  }
  if (!anyNear) return 0;
  u16 mask = 0;
  for (u8 e = 0; e < 16; ++e) {
    bool near = BuildingAt(index, e);
    for (i8 d = 0; d < 8 && !near; ++d) {
      i32 t = index;
      u8 p = e;
      for (i32 step = 0; step < 2 && !near; ++step) {
        if (Map_StepPosition(d, &t, &p, 1) != 1) break;
        near = BuildingAt(t, p);
      }
    }
    if (near) mask = static_cast<u16>(mask | (1u << e));
  }
  return mask;
}

// A line without a leading number reads as 0, which the version and size checks then refuse.
i32 ReadNumberLine(std::FILE* file) {
  char line[kLineLength];
  SCN_ReadTextLine(line, sizeof line, file);
  return std::atoi(line);
}

// Reads up to `count` whole numbers; false when the line holds fewer.
bool ScanNumbers(const char* text, long* values, i32 count) {
  for (i32 i = 0; i < count; ++i) {
    while (*text == ' ' || *text == '\t') ++text;
    char* end = nullptr;
    values[i] = std::strtol(text, &end, 10);
    // strtol leaves end at the start when it finds no digits, which is how a short line is
    // noticed.
    if (end == text) return false;
    text = end;
  }
  return true;
}

}  // namespace

// Ring n holds the 8 * n tiles at distance n, clockwise from straight up; ring 0 is the tile
// itself, its offset zero from the memset. Ring 1 also fills g_compassOffsets, and its order must
// match the direction numbers of the exit tables.
void Map_BuildTileRings() {
  static const i32 kRing2[16][2] = {{0, -2}, {1, -2}, {2, -2},  {2, -1},  {2, 0},   {2, 1},
                                    {2, 2},  {1, 2},  {0, 2},   {-1, 2},  {-2, 2},  {-2, 1},
                                    {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2}};
  static const i32 kRing3[24][2] = {
      {0, -3}, {1, -3},  {2, -3},  {3, -3},  {3, -2},  {3, -1},  {3, 0},   {3, 1},
      {3, 2},  {3, 3},   {2, 3},   {1, 3},   {0, 3},   {-1, 3},  {-2, 3},  {-3, 3},
      {-3, 2}, {-3, 1},  {-3, 0},  {-3, -1}, {-3, -2}, {-3, -3}, {-2, -3}, {-1, -3}};
  static const i32 kRing1[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                   {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
  std::memset(g_tileRings, 0, sizeof g_tileRings);
  g_tileRings[0].count = 1;
  g_tileRings[1].count = 8;
  g_tileRings[2].count = 16;
  g_tileRings[3].count = 24;
  for (i32 i = 0; i < 8; ++i) {
    g_tileRings[1].offsets[i][0] = g_compassOffsets[i][0] = kRing1[i][0];
    g_tileRings[1].offsets[i][1] = g_compassOffsets[i][1] = kRing1[i][1];
  }
  for (i32 i = 0; i < 16; ++i)
    for (i32 j = 0; j < 2; ++j) g_tileRings[2].offsets[i][j] = kRing2[i][j];
  for (i32 i = 0; i < 24; ++i)
    for (i32 j = 0; j < 2; ++j) g_tileRings[3].offsets[i][j] = kRing3[i][j];
  // Neighbours are kept within the same tile, so a corner has three: element 0 gets 1, 4 and 5, a
  // mask of 50.
  for (i32 e = 0; e < 16; ++e) {
    u16 mask = 0;
    for (i32 d = 0; d < 8; ++d) {
      i32 c = e % 4 + kRing1[d][0];
      i32 r = e / 4 + kRing1[d][1];
      if (c >= 0 && c < 4 && r >= 0 && r < 4) mask = static_cast<u16>(mask | (1u << (r * 4 + c)));
    }
    g_elementNeighbourMask[e] = mask;
  }
}

// No separator is added, so the folder text must already end in one.
void Map_BuildMapFileName(const char* mapName, char* path, size_t size) {
  const char* folder = Path_GetBuffer(1);
  std::snprintf(path, size, "%s%s.txt", folder ? folder : "", mapName);
}

// The length includes the line end, so a blank line gives 1 and 0 means that nothing could be
// read. A line longer than n - 1 characters continues in the next call.
i32 SCN_ReadTextLine(char* buffer, i32 n, std::FILE* file) {
  if (n <= 0) return 0;
  if (!std::fgets(buffer, n, file)) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<i32>(std::strlen(buffer));
}

// Up to n characters are stored and the terminator follows them, so the buffer must have room for
// n + 1.
i32 SCN_ReadTextLineBare(char* buffer, i32 n, std::FILE* file) {
  i32 length = 0;
  while (length < n) {
    int c = std::fgetc(file);
    if (c == EOF || c == '\r' || c == '\n') break;
    buffer[length++] = static_cast<char>(c);
  }
  buffer[length] = '\0';
  return length;
}

void Map_FreeMapTiles() {
  std::free(g_mapTiles);
  std::free(g_mTiles);
  g_mapTiles = nullptr;
  g_mTiles = nullptr;
  g_mapTileCount = 0;
  g_mTileCount = 0;
}

// Reads the header without touching the loaded map. The header is left unchanged unless the file
// opens and its version is 10.
i32 Map_ReadMapHeader(const char* path, MapHeader* header) {
  std::FILE* file = File_FOpenOptional(path, "r");
  if (!file) return -1;
  char line[kLineLength];
  i32 result = -1;
  if (ReadNumberLine(file) == 10) {
    SCN_ReadTextLine(line, sizeof line, file);
    line[std::strcspn(line, "\r\n")] = '\0';
    const size_t length = std::strlen(line) < sizeof header->name - 1 ? std::strlen(line)
                                                                       : sizeof header->name - 1;
    std::memcpy(header->name, line, length);
    header->name[length] = '\0';
    header->width = ReadNumberLine(file);
    header->height = ReadNumberLine(file);
    header->value5 = ReadNumberLine(file);
    header->value6 = ReadNumberLine(file);
    result = 1;
  }
  File_FClose(file);
  return result;
}

// Needs g_mapTileCount set and the old tiles already freed, since the pointer is overwritten. Tile
// lines stand between a line starting with '&' and one starting with '#'. After a failure the
// partly filled array stays until Map_FreeMapTiles.
i32 Map_ParseTileSection(std::FILE* file, const char* path, bool perElementHeights) {
  g_mapTiles = static_cast<MapTile*>(std::calloc(g_mapTileCount > 0 ? g_mapTileCount : 1,
                                                 sizeof(MapTile)));
  if (!g_mapTiles) return FatalText("Not enough memory.");
  char line[kLineLength];
  while (SCN_ReadTextLine(line, sizeof line, file) > 0 && line[0] != '&') {
  }
  i32 expected = 0;
  while (SCN_ReadTextLine(line, sizeof line, file) > 0 && line[0] != '#') {
    // Checked before the index, so a surplus line is named for what it is.
    if (expected >= g_mapTileCount) return FatalPath(kTooManyLinesText, path);
    long values[33];
    // An index and 16 element ids come first, followed by 16 heights or by a single height for the
    // whole tile: 33 or 18 numbers.
    const i32 wanted = perElementHeights ? 33 : 18;
    // The index must equal the running count, so tiles can be neither left out nor repeated.
    if (!ScanNumbers(line, values, wanted) || values[0] != expected)
      return FatalPath(kOutOfRangeText, path);
    MapTile& tile = g_mapTiles[expected];
    for (i32 e = 0; e < 16; ++e) {
      // TypeOf indexes the element table without a check, so ids are tested here before they are
      // stored.
      if (values[1 + e] < 0 || values[1 + e] >= g_elementTypeCount)
        return FatalPath(kOutOfRangeText, path);
      tile.elementIds[e] = static_cast<i16>(values[1 + e]);
    }
    for (i32 e = 0; e < 16; ++e) {
      const u8 height = static_cast<u8>(values[perElementHeights ? 17 + e : 17]);
      if (height == 255) return FatalPath(kOutOfRangeText, path);
      tile.groundHeight[e] = height;
    }
    ++expected;
    INT_PumpDuringStep();
  }
  // The end of the file also stops the loop above, and this count catches a file cut short.
  if (expected != g_mapTileCount) return FatalPath(kTooFewLinesText, path);
  return 1;
}

// The path buffer must hold 260 characters. Presence is set after loading because the load
// allocates the regions anew, zeroed.
i32 Map_LoadMapTiles(const Battle* battle, char* pathBuffer) {
  Map_BuildMapFileName(Battle_GetMapName(battle), pathBuffer, 260);
  i32 result = Map_LoadMapTileData(pathBuffer);
  if (result != 1) return result;
  Map_SetRegionPresence(battle);
  return 1;
}

void Map_SetRegionPresence(const Battle* battle) {
  const i32 columns = std::min(g_mapWidth / 3, kControlGridColumns);
  const i32 rows = std::min(g_mapHeight / 3, kControlGridRows);
  for (i32 x = 0; x < columns; ++x) {
    for (i32 y = 0; y < rows; ++y) {
      // Regions are stored row by row but the control grid column by column. On a map 30 tiles
      // wide, x = 2 and y = 3 give region 3 * 10 + 2 = 32 and grid cell 2 * kControlGridRows + 3.
      const i32 index = y * (g_mapWidth / 3) + x;
      if (index >= g_mTileCount) continue;
      MTile& region = g_mTiles[index];
      std::memset(region.presence, 0, sizeof region.presence);
      u8 holder = battle->settings.controlGrid[x * kControlGridRows + y];
      // Holder codes of 10 and above leave the region without presence.
      if (holder < 10) region.presence[holder] = 1;
    }
  }
}

char g_mapFilePath[260] = {};

// The old map is freed first, so a failed load does not bring it back. g_mapFilePath stays empty
// until the whole load has succeeded, and every failure gives -1.
i32 Map_LoadMapTileData(const char* path) {
  Map_FreeMapTiles();
  g_mapFilePath[0] = '\0';
  std::FILE* file = File_FOpenOptional(path, "r");
  if (!file) return FatalPath(kOpenFailedText, path);
  i32 result = -1;
  char line[kLineLength];
  if (ReadNumberLine(file) != 10) {
    result = FatalPath(kBadVersionText, path);
  } else {
    SCN_ReadTextLine(line, sizeof line, file);
    const i32 width = ReadNumberLine(file);
    const i32 height = ReadNumberLine(file);
    if (width < 1 || width > kMaxWidth || height < 1 || height > kMaxHeight) {
      // A map that is merely too high gets its own message naming the limit; other bad sizes share
      // the range message.
      if (height > kMaxHeight && height < kMaxWidth && width >= 1 && width <= kMaxWidth) {
        std::snprintf(g_errorText, sizeof g_errorText,
                      "The map file %s is higher than %d tiles.", path, kMaxHeight);
        Err_Fatal(g_errorText);
      } else {
        FatalPath(kOutOfRangeText, path);
      }
    } else {
      g_mapWidth = width;
      g_mapHeight = height;
      g_mapTileCount = width * height;
      g_mTileCount = g_mapTileCount / 3 / 3;
      g_mTiles = static_cast<MTile*>(std::calloc(g_mTileCount > 0 ? g_mTileCount : 1,
                                                 sizeof(MTile)));
      if (!g_mTiles) {
        FatalText("Not enough memory.");
      } else {
        // Passes over the two header lines that Map_ReadMapHeader keeps as value5 and value6.
        SCN_ReadTextLine(line, sizeof line, file);
        SCN_ReadTextLine(line, sizeof line, file);
        if (Map_ParseTileSection(file, path, true) == 1) {
          // Has to wait until every tile is parsed, because edges, exits and near buildings are
          // worked out from neighbouring tiles.
          Map_RecomputeAllTiles();
          Str_CopyN(g_mapFilePath, path, sizeof g_mapFilePath - 1);
          result = 1;
        }
      }
    }
  }
  File_FClose(file);
  return result;
}

void Map_RecomputeAllTiles() {
  for (i32 t = 0; t < g_mapTileCount; ++t) Map_RecomputeTile(t, true, 0);
}

// Rebuilds the values derived from a tile's elements. A full run also rebuilds nearBuildingMask
// and coveredMask; otherwise those keep their old values and INT_TileChanged is told at the end.
// Bad indexes and a missing map are ignored.
void Map_RecomputeTile(i32 index, bool full, u8 notify) {
  if (!g_mapTiles || index < 0 || index >= g_mapTileCount) return;
  MapTile& tile = g_mapTiles[index];
  // Comes first because the third cover pass below reads buildingCode.
  DeriveBuildingCode(index);

  for (i32 c = 0; c < 5; ++c) {
    const u16 blocked = VehicleBlockedMask(tile, c);
    i32 sum = 0;
    i32 passable = 0;
    for (i32 e = 0; e < 16; ++e) {
      if (blocked & (1u << e)) continue;
      sum += TypeOf(tile, e).vehicleMove[c];
      ++passable;
    }
    // Four times the mean over the passable elements, plus 1, which keeps 0 for a tile with none.
    // Sixteen elements of 3 give 48 * 4 / 16 + 1 = 13.
    tile.vehicleMove[c] = passable ? sum * 4 / passable + 1 : 0;
    // A set bit means blocked. All directions start blocked, and a tile without passable elements
    // stays that way.
    u8 exits = 255;
    if (passable) {
      for (i32 d = 0; d < 8; ++d) {
        const VehicleExit& rule = kVehicleExits[d];
        bool open = false;
        for (u16 set : rule.first)
          if (set && (blocked & set) == 0) open = true;
        if (!open) {
          // The third test is reached when this tile's own part of the second is blocked, not when
          // the neighbour's part fails.
          if ((blocked & rule.second.own) == 0)
            open = NeighbourClear(index, rule.second, c);
          else if ((blocked & rule.third.own) == 0)
            open = NeighbourClear(index, rule.third, c);
        }
        if (open) exits = static_cast<u8>(exits & ~(1u << d));
      }
    }
    tile.vehicleExitBlocked[c] = exits;
  }

  u16 shut = 0;
  i32 soldierSum = 0;
  for (i32 e = 0; e < 16; ++e) {
    const i32 move = TypeOf(tile, e).soldierMove[1];
    if (move == 0) shut = static_cast<u16>(shut | (1u << e));
    // An impassable element weighs 50 in the mean. Eight of them and eight of 4 sum to 432, giving
    // 108.
    soldierSum += move == 0 ? 50 : move;
  }
  tile.soldierMove = soldierSum * 4 / 16;
  u8 soldierExits = 255;
  for (i32 d = 0; d < 8; ++d)
    for (u16 set : kSoldierExits[d].sets)
      if (set && (shut & set) == 0) soldierExits = static_cast<u8>(soldierExits & ~(1u << d));
  tile.soldierExitBlocked = soldierExits;
  // Done before the cover passes, so the sums below are taken from the replaced elements.
  if (soldierExits == 255) FillShutTile(tile);

  i32 bridges = 0, roads = 0, flammables = 0, mines = 0, bog = 0, value27 = 0;
  for (i32 k = 0; k < 3; ++k) {
    const i32 stance = k == 0 ? 1 : 2;
    i32 hindranceSum = 0, coverSum = 0, protectionSum = 0;
    // Each pass goes through the same 16 elements, so the counts restart; otherwise one bridge
    // element would count three times.
    bridges = roads = flammables = mines = bog = value27 = 0;
    u8 blockHeight = 0;
    i32 flammable = 0;
    if (full) {
      tile.nearBuildingMask = 0;
      tile.coveredMask = 0;
    }
    for (i32 e = 0; e < 16; ++e) {
      const ElementType& type = TypeOf(tile, e);
      if (!(type.flags & 1)) hindranceSum += type.hindrance[stance];
      if (k == 0) {
        i32 cover = type.cover[stance];
        i32 protection = type.protection[stance];
        // Upper levels count for more in the first pass: a cover of 10 stays 10 at level 1,
        // becomes 13 at level 2 and 20 at level 4.
        if (type.level >= 1) {
          cover = cover * (type.level + 2) / 3;
          protection = protection * (type.level + 2) / 3;
        }
        coverSum += cover;
        protectionSum += protection;
      } else if (type.kind == 0 && !(type.flags & 16) && (k == 1 || tile.buildingCode == 0)) {
        coverSum += type.cover[stance];
        protectionSum += type.protection[stance];
      }
      if (type.flags & 128) ++bridges;
      if (type.flags2 & 4) ++roads;
      if (type.flammable > 0) ++flammables;
      if (type.flags2 & 8) ++mines;
      bog += type.bog;
      value27 += type.value27;
      // A level adds 12 to the height, so level 2 with height 5 reaches 29. The tile keeps the
      // highest such top.
      const u8 top = static_cast<u8>(12 * type.level + type.height);
      if (top > blockHeight) blockHeight = top;
      if (type.flammable > flammable) flammable = type.flammable;
      if (full && (type.flags & 64)) tile.coveredMask = static_cast<u16>(tile.coveredMask | (1u << e));
    }
    if (full) tile.nearBuildingMask = NearBuildingMask(index);
    tile.blockHeight = blockHeight;
    tile.flammable = flammable;
    // Protection weighs ten times as much as cover before halving and averaging. Sums of 160 and
    // 32 pass (160 + 320) / 2 / 16 = 15 on.
    tile.defence[k] = COM_ModifyTrait(1, (coverSum + 10 * protectionSum) / 2 / 16);
    tile.cover[k] = COM_ModifyTrait(1, (coverSum + hindranceSum) / 16);
    if (k == 2) {
      // Uses the move value of class 4 computed above. Where that class cannot move, both values
      // become 0; a move value of 10 passes 100 and 150 on.
      const i32 tracked = tile.vehicleMove[4];
      if (tracked == 0) {
        tile.defence[2] = 0;
        tile.cover[2] = 0;
      } else {
        tile.defence[2] = COM_ModifyTrait(tile.defence[2], (20 - tracked) * 10);
        tile.cover[2] = COM_ModifyTrait(tile.cover[2], (20 - tracked) * 15);
      }
    }
  }
  // Fewer than four flammable elements do not make the tile flammable, however high their values.
  if (flammables < 4) tile.flammable = 0;
  // Compares the old mark with the new count, so it must come before mined is overwritten. Two
  // mine elements are needed to keep the mark.
  const bool minedRemoved = tile.mined == 1 && mines < 2;
  tile.mined = mines >= 2 ? 1 : 0;
  if (bridges > 4) tile.fire = static_cast<u8>(tile.fire | 32);
  if (roads >= 5)
    tile.fire = static_cast<u8>(tile.fire | 64);
  else
    tile.fire = static_cast<u8>(tile.fire & ~64);
  tile.bog = bog < 128 ? bog : 128;
  tile.value27Sum = value27 < 128 ? value27 : 128;
  // Comes last so that the receiver finds the new values in place. A full run, as used while
  // loading, sends nothing.
  if (!full) INT_TileChanged(index, minedRemoved, notify);
}
