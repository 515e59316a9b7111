// Who sees whom, by strategic cell: each cell owns four bit sets of the cells it sees,
// [observer is a vehicle][target is a vehicle], one bit per cell (y * width + x, least
// significant bit first). Also the map-load entry that makes the grid.
#include "ai/ai_local.h"

#include "data/data.h"

#include <cstdlib>
#include <cstring>

namespace {

bool g_gridFails = false;

bool ValidKinds(i32 o, i32 t) { return o >= 0 && o <= 1 && t >= 0 && t <= 1; }

// The bit of a cell, or -1 outside the grid.
i32 CellBit(i32 cellX, i32 cellY) {
  if (cellX < 0 || cellY < 0 || cellX >= g_aiGridWidth || cellY >= g_aiGridHeight) return -1;
  return cellY * g_aiGridWidth + cellX;
}

void SetBit(u8* set, i32 bit, bool on) {
  const u8 mask = static_cast<u8>(1u << (bit % 8));
  if (on)
    set[bit / 8] = static_cast<u8>(set[bit / 8] | mask);
  else
    set[bit / 8] = static_cast<u8>(set[bit / 8] & ~mask);
}

bool HasBit(const u8* set, i32 bit) { return (set[bit / 8] >> (bit % 8)) & 1; }

template <class Combine>
u8* Combined(u8* a, const u8* b, bool intoNew, Combine combine) {
  if (!a || !b) return nullptr;
  u8* out = intoNew ? Ai_NewCellBitSet() : a;
  if (!out) return nullptr;
  const i32 n = Ai_CellBitSetBytes();
  for (i32 i = 0; i < n; ++i) out[i] = static_cast<u8>(combine(a[i], b[i]));
  return out;
}

}  // namespace

i32 Ai_CellBitSetBytes() { return (g_aiGridWidth * g_aiGridHeight + 7) / 8; }

u8* Ai_NewCellBitSet() {
  const i32 n = Ai_CellBitSetBytes();
  // A grid without cells still gets a set of its own, so that every cell's sets exist.
  return static_cast<u8*>(std::calloc(static_cast<size_t>(n > 0 ? n : 1), 1));
}

void Ai_FreeCellBitSet(u8* set) { std::free(set); }

u8* Ai_CellBitSetAnd(u8* a, const u8* b, bool intoNew) {
  return Combined(a, b, intoNew, [](u8 x, u8 y) { return x & y; });
}

u8* Ai_CellBitSetOr(u8* a, const u8* b, bool intoNew) {
  return Combined(a, b, intoNew, [](u8 x, u8 y) { return x | y; });
}

bool Ai_CellBitSetHas(const u8* set, i32 cellX, i32 cellY) {
  const i32 bit = CellBit(cellX, cellY);
  return set && bit >= 0 && HasBit(set, bit);
}

u8* Ai_CellVisibilitySet(const AiLocation* location, i32 o, i32 t) {
  const AiCell* cell = Ai_CellOf(location);
  return cell && ValidKinds(o, t) ? cell->visibility[o][t] : nullptr;
}

void Ai_SetVisibilityBit(const AiLocation* observerCell, const AiLocation* targetCell, u32 value,
                         i32 o, i32 t) {
  u8* set = Ai_CellVisibilitySet(observerCell, o, t);
  if (!set || !targetCell) return;
  const i32 bit = CellBit(targetCell->cellX, targetCell->cellY);
  if (bit >= 0) SetBit(set, bit, value != 0);
}

void Ai_SetMutualVisibility(const AiLocation* cellA, const AiLocation* cellB, u32 value, i32 oA,
                            i32 oB) {
  Ai_SetVisibilityBit(cellA, cellB, value, oA, oB);
  Ai_SetVisibilityBit(cellB, cellA, value, oB, oA);
}

bool Ai_CellsSeeEachOther(const AiLocation* a, const AiLocation* b, u32 vehicleA, u32 vehicleB) {
  if (!a || !b) return false;
  const i32 o = vehicleA ? 1 : 0;
  const i32 t = vehicleB ? 1 : 0;
  return Ai_CellBitSetHas(Ai_CellVisibilitySet(a, o, t), b->cellX, b->cellY) ||
         Ai_CellBitSetHas(Ai_CellVisibilitySet(b, o, t), a->cellX, a->cellY);
}

// The sight test of the visibility build: the members of a, key members only, on b's place;
// it holds when the line reaches as far as it could.
bool Ai_TeamsSeeEachOther(Team* a, Team* b) {
  if (!a || !b) return false;
  u32 reachTile = 0, farTile = 0, sightTiles = 0, hindrance = 0;
  u8 reachSub = 0, farSub = 0;
  const bool seen = g_aiSim.checkLineOfSight(a, b, nullptr, 1, 1, b->tile, b->subElement,
                                             &reachTile, &reachSub, &farTile, &farSub,
                                             &sightTiles, &hindrance);
  return seen && reachTile == farTile;
}

void Ai_SetStrategicGridFails(bool fails) { g_gridFails = fails; }

bool Ai_LoadStrategicGrid(const char* mapPath) {
  Ai_Hook("hook Ai_LoadStrategicGrid \"%s\"", mapPath ? mapPath : "");
  Ai_FreeStrategicGrid();
  if (g_gridFails) return false;
  const i32 width = g_mapWidth / 3;
  const i32 height = g_mapHeight / 3;
  if (width > 0 && height > 0) {
    g_aiCells = static_cast<AiCell*>(
        std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), sizeof(AiCell)));
    if (!g_aiCells) return false;
    g_aiGridWidth = width;
    g_aiGridHeight = height;
  }
  Ai_ComputeCellData();
  // The table of what each cell sees comes with its cache file; until then every cell
  // sees nothing.
  for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i) {
    for (auto& row : g_aiCells[i].visibility) {
      for (u8*& set : row) {
        set = Ai_NewCellBitSet();
        if (!set) {
          Ai_FreeStrategicGrid();
          return false;
        }
      }
    }
  }
  return true;
}
