// The strategic grid: one AiCell per 3 x 3 map tiles, with what the route search and the
// position choice need to know of the ground, so that they never ask for a tile's terrain.
#include "ai/ai_local.h"

#include "data/data.h"

#include <cstdlib>

// Ai_ComputeCellData resets and fills every cell from the simulation's tile queries, and
// Ai_RefreshCellCosts later redoes the costs of a single tile. The other functions find a cell
// through Ai_CellAt and read or change one property of it. They share the array g_aiCells, stored
// row by row, and its two dimensions, which must agree with each other. A lookup outside the grid,
// or before the array exists, gives null, and each accessor turns that into its own neutral
// answer. Occupant, fire range and fire direction marks live in the same cells, so a full
// computation wipes them.
AiCell* g_aiCells{};
i32 g_aiGridWidth{};
i32 g_aiGridHeight{};
u64 g_aiCellDataQueries{};

namespace {

constexpr i32 kClasses = 4;
constexpr i32 kPositions = 9;
constexpr u32 kOccupantShift = 5;
constexpr u32 kOccupantMask = 3u << kOccupantShift;
// The field is two bits wide, so 3 is its highest value and stands for nobody. Ai_CellOccupant
// also returns it for a location without a cell.
constexpr u32 kNoOccupant = 3;
constexpr u32 kEffectBit = 1u << 4;
// The low 28 bits are cleared by a computation; the top four bits of the threat word survive it.
constexpr u32 kThreatBits = 0x0FFFFFFFu;
// Bits 0-4 (the visibility build's scratch mark, the smoke mark) and 7-22 (unused); the
// load in bits 23-30 stays.
constexpr u32 kClearedCellFlags = 0x1Fu | 0x007FFF80u;
constexpr u32 kPenalty = 1000;
constexpr u32 kExposurePenalty = 512;
constexpr u8 kNoPosition = 255;  // the simulation's centre element

// 255 is read as task type 1.
u8 TaskTypeOf(u8 taskType) { return taskType == 255 ? 1 : taskType; }

// The grid's data of a task type's mover class; an unknown task type reads as foot.
i32 ClassOf(u8 taskType) {
  // The range check keeps the result usable as the second index of the per-class arrays.
  const i32 c = Ai_MoverClass(TaskTypeOf(taskType));
  return c >= 0 && c < kClasses ? c : 0;
}

// The test for the array comes first, so callers need no check of their own that the grid exists.
bool InGrid(i32 x, i32 y) {
  return g_aiCells && x >= 0 && y >= 0 && x < g_aiGridWidth && y < g_aiGridHeight;
}

bool HasTile(const AiLocation* l) {
  return l->tileX >= 0 && l->tileY >= 0 && l->tileX < g_mapWidth && l->tileY < g_mapHeight &&
         l->tileIndex >= 0 && l->tileIndex < g_mapTileCount;
}

// The per-tile index of a location: its sub-tile + 1, the centre first.
i32 PositionOf(const AiLocation* l) {
  // Sub-tile -1 is the centre and becomes 0, while 0..7 become 1..8. An out-of-range value reads
  // as the centre, so the result always fits the nine-entry arrays.
  return l->subTile >= -1 && l->subTile <= 7 ? l->subTile + 1 : 0;
}

// The place of one of a cell's nine tiles (inside the grid), without a chain; the map's
// own rule gives the tile.
AiLocation CellPlace(i32 cellX, i32 cellY, i32 subTile) {
  // Nothing is checked here: the cell must lie in the grid and the map width must not be zero,
  // because the tile index is split into column and row by dividing by it.
  AiLocation l{};
  l.cellX = cellX;
  l.cellY = cellY;
  l.subTile = static_cast<i8>(subTile);
  l.tilePos = 5;
  l.tileIndex = Map_MTileCellToTile(cellX, cellY, subTile);
  l.tileX = l.tileIndex % g_mapWidth;
  l.tileY = l.tileIndex / g_mapWidth;
  l.next = nullptr;
  return l;
}

// The argument is evaluated before the call, so wrapping a query in this counts it without
// changing its result.
i32 Counted(i32 value) {
  ++g_aiCellDataQueries;
  return value;
}

u32 TileCost(u8 taskType, i32 tile) {
  // Asking for the step from a tile to itself gives the cost of the tile alone. The simulation's 0
  // means impassable and is turned into kAiNoWay, so that it can't pass for the cheapest tile.
  const i32 x = g_aiSim.pathStepCost(taskType, tile, tile, kNoPosition, kNoPosition);
  return x == 0 ? kAiNoWay : static_cast<u32>(x);
}

u32 TileExposure(u8 taskType, i32 tile) {
  const i32 defence = static_cast<i32>(g_aiSim.tileDefenceLevel(taskType, tile, -1));
  const i32 cover = static_cast<i32>(g_aiSim.tileCoverLevel(taskType, tile, -1));
  // Each level counts against 128, so no protection at all gives 128. With cover 64 and defence 32
  // the result is (64 + 96) / 2 = 80.
  return static_cast<u32>((128 - cover + 128 - defence) / 2);
}

template <class Row>
u32 MeanOf(const Row& rows, i32 c) {
  // The mean is rounded down. Impassable tiles aren't left out: they enter the sum as kAiNoWay.
  u32 sum = 0;
  for (i32 p = 0; p < kPositions; ++p) sum += rows[p][c];
  return sum / kPositions;
}

bool IsPenalisedClass(i32 c) { return c == 1 || c == 2; }

void ComputeDirectionCosts(AiCell& cell, i32 cellX, i32 cellY, i32 c, u8 taskType) {
  for (i32 d = 0; d < 8; ++d) {
    const i32 nx = cellX + Ai_DirDx(d);
    const i32 ny = cellY + Ai_DirDy(d);
    // Beyond the edge of the grid there is no neighbour, so the direction is closed outright and
    // no cost is asked for.
    if (!InGrid(nx, ny)) {
      cell.noPassage[d][c] = 1;
      cell.partBlocked[d][c] = 1;
      cell.moveCost[d][c] = kAiNoWay;
      continue;
    }
    // The row of tiles through the centre, across the way of travel, on either side.
    const i32 across[3] = {-1, (d + 6) % 8, (d + 2) % 8};
    // Three start tiles against three end tiles make nine trials, and 0 means that none has
    // succeeded yet.
    u32 best = 0;
    u8 blocked = 0;
    for (const i32 a : across) {
      const AiLocation from = CellPlace(cellX, cellY, a);
      for (const i32 b : across) {
        const AiLocation to = CellPlace(nx, ny, b);
        const u32 x = Ai_LocMoveCost(taskType, &from, &to, false);
        ++g_aiCellDataQueries;
        if (x >= 1) {
          if (best == 0 || x < best) best = x;
        } else {
          blocked = 1;
        }
      }
    }
    // A direction is closed only when all nine trials fail, but partly blocked as soon as one
    // does. With eight failures and one cost of 40, noPassage is 0, partBlocked is 1 and moveCost
    // is 40.
    cell.noPassage[d][c] = best == 0 ? 1 : 0;
    cell.partBlocked[d][c] = blocked;
    cell.moveCost[d][c] = best == 0 ? kAiNoWay : best;
  }
}

void ComputeCell(AiCell& cell, i32 cellX, i32 cellY) {
  // The cell is reset in place by masks instead of being zeroed, because the load bits and the
  // visibility sets must outlive a recomputation.
  cell.threat &= ~kThreatBits;
  for (u8& range : cell.fireRange) range = 100;
  cell.fireDirs = 0;
  cell.cellFlags = (cell.cellFlags & ~(kClearedCellFlags | kOccupantMask)) |
                   (kNoOccupant << kOccupantShift);
  cell.cellFlags2 &= ~kEffectBit;

  i32 tiles[kPositions];
  // The index runs centre first, as in PositionOf, so p - 1 is the sub-tile.
  for (i32 p = 0; p < kPositions; ++p) tiles[p] = CellPlace(cellX, cellY, p - 1).tileIndex;

  for (i32 c = 0; c < kClasses; ++c) {
    // The simulation is asked by task type, not by class, so one representative task type stands
    // for the whole class.
    const u8 t = static_cast<u8>(Ai_MoverCostClass(c));
    for (i32 p = 0; p < kPositions; ++p) {
      cell.tileCost[p][c] = TileCost(t, tiles[p]);
      ++g_aiCellDataQueries;
    }
    cell.avgTileCost[c] = MeanOf(cell.tileCost, c);
    ComputeDirectionCosts(cell, cellX, cellY, c, t);
  }

  // A building doubles the exposure of the two vehicle classes; asked once per tile.
  i32 building[kPositions];
  bool asked[kPositions] = {};
  for (i32 c = 0; c < kClasses; ++c) {
    const u8 t = static_cast<u8>(Ai_MoverCostClass(c));
    for (i32 p = 0; p < kPositions; ++p) {
      u32 e = TileExposure(t, tiles[p]);
      g_aiCellDataQueries += 2;
      if (IsPenalisedClass(c)) {
        // Class 1 asks and class 2 reuses the answer; the other two classes never need it.
        if (!asked[p]) {
          building[p] = Counted(g_aiSim.tileBuilding(tiles[p]));
          asked[p] = true;
        }
        if (building[p] > -1) e *= 2;
      }
      cell.exposure[p][c] = e;
    }
    cell.avgExposure[c] = MeanOf(cell.exposure, c);
  }

  cell.markedCount = 0;
  for (i32 p = 0; p < kPositions; ++p) {
    const bool onMap = g_mapTiles && tiles[p] < g_mapTileCount;
    cell.tileMarked[p] = onMap && g_mapTiles[tiles[p]].mined == 1 ? 1 : 0;
    cell.markedCount += cell.tileMarked[p];
  }
  cell.anyMarked = cell.markedCount > 0 ? 1 : 0;

  cell.hasObjective = 0;
  cell.hasBridge = 0;
  // The search stops at the first bridge tile, so the number of counted queries varies from cell
  // to cell.
  for (i32 p = 0; p < kPositions && !cell.hasBridge; ++p)
    if (Counted(g_aiSim.isBridgeTile(tiles[p]) ? 1 : 0)) cell.hasBridge = 1;
  cell.routeNode = kAiNoNode;
}

}  // namespace

// The pointer leads into the shared array and is dead once Ai_FreeStrategicGrid has run.
AiCell* Ai_CellAt(i32 cellX, i32 cellY) {
  if (!InGrid(cellX, cellY)) return nullptr;
  return &g_aiCells[cellY * g_aiGridWidth + cellX];
}

AiCell* Ai_CellOf(const AiLocation* location) {
  return location ? Ai_CellAt(location->cellX, location->cellY) : nullptr;
}

void Ai_ComputeCellData() {
  // The counter restarts here, so it tells the queries of the latest full computation.
  // Ai_RefreshCellCosts adds nothing to it for its own queries.
  g_aiCellDataQueries = 0;
  if (!g_aiCells) return;
  for (i32 y = 0; y < g_aiGridHeight; ++y)
    for (i32 x = 0; x < g_aiGridWidth; ++x) ComputeCell(g_aiCells[y * g_aiGridWidth + x], x, y);
}

void Ai_FreeStrategicGrid() {
  if (g_aiCells) {
    for (i32 y = 0; y < g_aiGridHeight; ++y) {
      for (i32 x = 0; x < g_aiGridWidth; ++x) {
        AiCell& cell = g_aiCells[y * g_aiGridWidth + x];
        // The bit sets belong to the cells and must go before the array that holds their pointers.
        // The dimensions are zeroed last because these loops need them.
        for (auto& row : cell.visibility)
          for (u8*& set : row) {
            Ai_FreeCellBitSet(set);
            set = nullptr;
          }
      }
    }
    // The array is released with std::free, so it has to come from the malloc family and not from
    // new.
    std::free(g_aiCells);
    g_aiCells = nullptr;
  }
  g_aiGridHeight = 0;
  g_aiGridWidth = 0;
}

void Ai_RefreshCellCosts(i32 tileIndex, u32 penalise) {
  Ai_Hook("hook Ai_RefreshCellCosts %d %u", tileIndex, penalise);
  if (!g_aiCells || tileIndex < 0 || tileIndex >= g_mapTileCount) return;
  // A tile of the last columns or rows of a map whose size is no multiple of 3 has no cell.
  const u8 sub = Map_TileToMTileSub(tileIndex);
  if (sub > 7 && sub != 255) return;
  // Integer division maps a tile to its cell: column 7 lies in cell column 2. Only this tile's
  // costs and the cell's two means are renewed; the direction costs stay as they are.
  AiCell* cell = Ai_CellAt(tileIndex % g_mapWidth / 3, tileIndex / g_mapWidth / 3);
  if (!cell) return;
  const i32 p = sub == 255 ? 0 : sub + 1;
  const i32 tile = tileIndex;
  for (i32 c = 0; c < kClasses; ++c) {
    const u8 t = static_cast<u8>(Ai_MoverCostClass(c));
    const bool penalised = penalise && IsPenalisedClass(c);

    const i32 x = g_aiSim.pathStepCost(t, tile, tile, kNoPosition, kNoPosition);
    // The penalty goes on top of the freshly asked cost and not on the stored one, so repeated
    // calls don't pile it up.
    const u32 cost = penalised ? static_cast<u32>(x) + kPenalty
                               : (x == 0 ? kAiNoWay : static_cast<u32>(x));
    if (penalised || cost != cell->tileCost[p][c]) {
      cell->tileCost[p][c] = cost;
      cell->avgTileCost[c] = MeanOf(cell->tileCost, c);
    }

    const u32 e = TileExposure(t, tile);
    if (penalised || e != cell->exposure[p][c]) {
      // Here the stored value is included, so the exposure grows with each penalising call: 80
      // stored and 80 asked give 80 + 80 + 512 = 672. A call without the penalty replaces it with
      // the plain exposure.
      cell->exposure[p][c] = penalised ? cell->exposure[p][c] + e + kExposurePenalty : e;
      cell->avgExposure[c] = MeanOf(cell->exposure, c);
    }
  }
}

u32 Ai_LocMoveCost(u8 taskType, const AiLocation* a, const AiLocation* b, bool fine) {
  if (!a || !InGrid(a->cellX, a->cellY) || !HasTile(a)) return 0;
  // Without a usable second place the cost is that of standing on the first one.
  if (!b || !InGrid(b->cellX, b->cellY) || !HasTile(b)) b = a;
  const u8 t = TaskTypeOf(taskType);
  if (fine && Ai_IsVehicleTaskType(t))
    return g_aiSim.pathStepCostFine(t, a->tileIndex, b->tileIndex, a->tilePos, b->tilePos);
  const i32 x = g_aiSim.pathStepCost(t, a->tileIndex, b->tileIndex, a->tilePos, b->tilePos);
  // Zero means no way here, unlike the kAiNoWay kept in the cells. Negative results are folded
  // into it.
  return x > 0 ? static_cast<u32>(x) : 0;
}

u32 Ai_LocExposureCost(u8 taskType, const AiLocation* a, const AiLocation* b) {
  const AiCell* cellA = Ai_CellOf(a);
  if (!cellA) return 0;
  const i32 c = ClassOf(taskType);
  const u32 ea = cellA->exposure[PositionOf(a)][c];
  const AiCell* cellB = Ai_CellOf(b);
  // Without a second cell, or when both places are the same, there is no step to scale and the
  // plain exposure is the answer.
  if (!cellB || (a->cellX == b->cellX && a->cellY == b->cellY && a->subTile == b->subTile &&
                 a->tilePos == b->tilePos))
    return ea;
  const u32 eb = cellB->exposure[PositionOf(b)][c];
  const u8 d = Ai_DirectionTo(a, b);
  if (d > 7) return 0;
  // The factor is in sevenths, and multiplying before dividing keeps precision. Exposures 80 and
  // 100 have the mean 90: a factor of 7 leaves 90, a factor of 10 gives 900 / 7 = 128.
  return Ai_DirStepFactor(d) * ((ea + eb) / 2) / 7;
}

u32 Ai_LocDefence(u8 taskType, const AiLocation* location, i8 d) {
  return g_aiSim.tileDefenceLevel(TaskTypeOf(taskType), location ? location->tileIndex : -1, d);
}

u32 Ai_LocCover(u8 taskType, const AiLocation* location, i8 d) {
  return g_aiSim.tileCoverLevel(TaskTypeOf(taskType), location ? location->tileIndex : -1, d);
}

i32 Ai_LocExposure(u8 taskType, const AiLocation* location) {
  const i32 defence = static_cast<i32>(Ai_LocDefence(taskType, location, -1));
  const i32 cover = static_cast<i32>(Ai_LocCover(taskType, location, -1));
  return (256 - defence - cover) / 2;
}

i32 Ai_CellAreaExposure(const AiLocation* location) {
  // One more than the 128 counted for a neighbour beyond the edge.
  if (!Ai_CellOf(location)) return 129;
  u32 sum = 0;
  for (i32 dy = -1; dy <= 1; ++dy) {
    for (i32 dx = -1; dx <= 1; ++dx) {
      const AiCell* cell = Ai_CellAt(location->cellX + dx, location->cellY + dy);
      if (!cell) {
        sum += 128;
        continue;
      }
      u32 classes = 0;
      for (const u32 e : cell->avgExposure) classes += e;
      sum += classes / 4;
    }
  }
  // The divisor stays 9 because missing neighbours were counted too. A corner cell with five of
  // them and four cells at 64 gives (640 + 256) / 9 = 99.
  return static_cast<i32>(sum / 9);
}

i32 Ai_CellSideOccupancy(const AiLocation* location) {
  if (!location) return -1;
  i32 player = -1;
  for (const AiUnit* u = g_aiUnits; u; u = u->next) {
    const AiLocation* l = u->location;
    if (!l || l->cellX != location->cellX || l->cellY != location->cellY) continue;
    // The first unit found sets the player. A unit of another player ends the walk with kAiNobody,
    // while -1 at the end means an empty cell.
    if (player < 0)
      player = u->player;
    else if (player != u->player)
      return kAiNobody;
  }
  return player;
}

void Ai_SetCellOccupant(const AiLocation* location, u32 occupant) {
  AiCell* cell = Ai_CellOf(location);
  if (!cell) return;
  cell->cellFlags = (cell->cellFlags & ~kOccupantMask) | ((occupant & 3) << kOccupantShift);
}

u32 Ai_CellOccupant(const AiLocation* location) {
  const AiCell* cell = Ai_CellOf(location);
  return cell ? (cell->cellFlags & kOccupantMask) >> kOccupantShift : kNoOccupant;
}

u8 Ai_CellFireRange(const AiLocation* location, i32 d) {
  const AiCell* cell = Ai_CellOf(location);
  // Zero is returned for a bad cell or direction, whereas a freshly computed cell holds 100.
  return cell && d >= 0 && d <= 7 ? cell->fireRange[d] : 0;
}

void Ai_SetCellFireRange(const AiLocation* location, i32 d, u8 value) {
  AiCell* cell = Ai_CellOf(location);
  if (cell && d >= 0 && d <= 7) cell->fireRange[d] = value;
}

namespace {

// The side's two-bit counter of direction d: side 0 from bit 0, side 1 from bit 16.
u32 FireDirShift(i32 side, i32 d) { return static_cast<u32>(side * 16 + d * 2); }

u32 FireDirCounter(const AiCell& cell, i32 side, i32 d) {
  return (cell.fireDirs >> FireDirShift(side, d)) & 3;
}

void SetFireDirCounter(AiCell& cell, i32 side, i32 d, u32 value) {
  const u32 shift = FireDirShift(side, d);
  // Only two bits are kept, so a value of 4 would be stored as 0.
  cell.fireDirs = (cell.fireDirs & ~(3u << shift)) | ((value & 3) << shift);
}

AiCell* FireDirCell(i32 side, const AiLocation* location) {
  // Any other side would shift past the 32 bits that hold both sides' counters.
  return side == 0 || side == 1 ? Ai_CellOf(location) : nullptr;
}

}  // namespace

void Ai_MarkFireDirs(i32 side, const AiLocation* location, i32 d, u32 value) {
  AiCell* cell = FireDirCell(side, location);
  if (!cell || d < 0 || d > 7) return;
  // The two neighbouring directions are marked as well. Adding 7 instead of subtracting 1 avoids a
  // negative remainder: direction 0 marks 7, 0 and 1.
  for (const i32 k : {d + 7, d, d + 1}) SetFireDirCounter(*cell, side, k % 8, value);
}

void Ai_SetAllFireDirs(i32 side, const AiLocation* location, u32 value) {
  AiCell* cell = FireDirCell(side, location);
  if (!cell) return;
  for (i32 d = 0; d < 8; ++d) SetFireDirCounter(*cell, side, d, value);
}

void Ai_DecayFireDirs(i32 side, const AiLocation* location, i32 d) {
  AiCell* cell = FireDirCell(side, location);
  if (!cell || d < -1 || d > 7) return;
  // Direction -1 runs through all eight. A counter stops at 0, so a mark of 3 lasts for three
  // decays.
  for (i32 k = d < 0 ? 0 : d; k <= (d < 0 ? 7 : d); ++k) {
    const u32 counter = FireDirCounter(*cell, side, k);
    if (counter > 0) SetFireDirCounter(*cell, side, k, counter - 1);
  }
}

bool Ai_FireDirMarked(i32 side, const AiLocation* location, i32 d) {
  // These values name no real direction and count as marked, even for a location without a cell.
  if (d == -2 || d == -1 || d == 8) return true;
  const AiCell* cell = FireDirCell(side, location);
  return cell && d >= 0 && d <= 7 && FireDirCounter(*cell, side, d) != 0;
}

u8 Ai_CellHasBridge(const AiLocation* location) {
  const AiCell* cell = Ai_CellOf(location);
  return cell ? cell->hasBridge : 0;
}

u8 Ai_CellTileMarked(const AiLocation* location) {
  const AiCell* cell = Ai_CellOf(location);
  return cell ? cell->tileMarked[PositionOf(location)] : 0;
}

u32 Ai_CellMarkedCount(const AiLocation* location) {
  const AiCell* cell = Ai_CellOf(location);
  return cell ? cell->markedCount : 0;
}
