// Stand-in until deployment.cpp exists: answers as the layer's callers need for now.
#include "ai/ai_local.h"

#include "data/data.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Deployment places asked for so far per unit number: each asks for the next place of
// the zone.
std::unordered_map<u16, i32>& DeployCalls() {
  static std::unordered_map<u16, i32> calls;
  return calls;
}

// The centre tile of cell number slot + step (counted round) among the cells of the
// side's zone, in the grid's order (column by column); -1 without a zone.
i32 ZoneTile(u8 side, i32 slot, i32 step, i32* column, i32* row) {
  if (!g_battle || side > 1 || slot < 0 || step < 0) return -1;
  const i32 columns = std::min(g_mapWidth / 3, kControlGridColumns);
  const i32 rows = std::min(g_mapHeight / 3, kControlGridRows);
  const u8* grid = g_battle->settings.controlGrid;
  i32 n = 0;
  for (i32 x = 0; x < columns; ++x)
    for (i32 y = 0; y < rows; ++y)
      if (grid[x * kControlGridRows + y] == side) ++n;
  if (n == 0) return -1;
  i32 k = static_cast<i32>((static_cast<i64>(slot) + step) % n);
  for (i32 x = 0; x < columns; ++x)
    for (i32 y = 0; y < rows; ++y) {
      if (grid[x * kControlGridRows + y] != side) continue;
      if (k-- > 0) continue;
      *column = x;
      *row = y;
      return Map_MTileCellToTile(x, y, -1);
    }
  return -1;
}

}  // namespace

i32 SAI_FormationCellScore(i32, i32, i32, const AiLocation*, const AiLocation*, bool) {
  return 0;
}
i8 SAI_FormationSubTile(AiLocation*, i32, i32, i32, i32, i32, i32, const AiLocation*, bool) {
  return -1;
}
i8 SAI_BuildingSubTile(const AiLocation*, i32) {
  return -1;
}
void SAI_MarkCellTaken(AiCellValue*, const AiLocation*) {}
void SAI_UnmarkCellTaken(AiCellValue*, const AiLocation*) {}
void SAI_ClearSpotBonuses(i32) {}
void SAI_ReleaseCompanionPull(AiUnit*) {}
bool SAI_TestPlacementView(AiUnit*, i32, AiLocation*) {
  return false;
}
bool SAI_UnitUsesGroupAnchor(const AiUnit*) {
  return false;
}
// Units the start placement made without a place stand at the zone tile of their team's
// slot.
void SAI_InitialEvaluation() {
  DeployCalls().clear();
  for (AiUnit* unit = g_aiUnits; unit; unit = unit->next) {
    if (!(unit->flags & AIU_UNPLACED) || !unit->team || !unit->location) continue;
    i32 column = 0, row = 0;
    if (ZoneTile(unit->side, unit->team->index, 0, &column, &row) < 0) continue;
    Ai_LocationSetCell(unit->location, column, row, -1, 5, nullptr, 0);
    unit->flags &= ~AIU_UNPLACED;
  }
}

void SAI_ChooseDeployLocation(AiUnit* unit, u8 mode, u8 side, u8 player, AiLocation* out, u8,
                              u16) {
  i32 tile = -1, column = 0, row = 0;
  if (unit && out) {
    const i32 step = ++DeployCalls()[unit->unitNumber];
    if (unit->team) tile = ZoneTile(side, unit->team->index, step, &column, &row);
    Ai_LocationFreeChain(out);
    Ai_LocationInit(out);
    if (tile >= 0) Ai_LocationSetCell(out, column, row, -1, 5, nullptr, 0);
  }
  Ai_Hook("hook SAI_ChooseDeployLocation %s %u %u %u %d", Ai_UnitRef(unit).text, mode, side,
          player, tile);
}
