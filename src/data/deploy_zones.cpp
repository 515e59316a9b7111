// Deployment zones on a control grid: whether a grid has zones for both sides, and the
// default thirds when it has not.
#include "data/battle.h"

#include <algorithm>

namespace {

i32 ClampColumns(i32 columns) { return std::clamp(columns, 0, kControlGridColumns); }
i32 ClampRows(i32 rows) { return std::clamp(rows, 0, kControlGridRows); }

}  // namespace

bool Battle_HasDeploymentZones(const u8* grid, i32 columns, i32 rows) {
  bool army = false, opfor = false;
  for (i32 x = 0; x < ClampColumns(columns); ++x)
    for (i32 y = 0; y < ClampRows(rows); ++y) {
      const u8 cell = grid[x * kControlGridRows + y];
      army = army || cell == kHolderArmy;
      opfor = opfor || cell == kHolderOpfor;
    }
  return army && opfor;
}

void Battle_DefaultDeploymentZones(u8* grid, i32 columns, i32 rows) {
  for (i32 x = 0; x < ClampColumns(columns); ++x) {
    const u8 code = x < columns / 3 ? kHolderArmy : x < 2 * columns / 3 ? kHolderNobody : kHolderOpfor;
    for (i32 y = 0; y < ClampRows(rows); ++y) grid[x * kControlGridRows + y] = code;
  }
}
