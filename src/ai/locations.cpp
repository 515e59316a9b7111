// AI locations: a place named by strategic cell and by map tile, the rules that derive
// one from the other, and the integer geometry the layer does on places (directions,
// bearings, sides of a line, stepping, buildings, objective sums); also the small
// location and task-type helpers of the goal code and the bearing arithmetic.
#include "ai/ai_local.h"

#include "core/random.h"
#include "data/data.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// Indexed by d + 1 for d = -1..7.
const i8 g_aiOppositeDir[9] = {-1, 4, 5, 6, 7, 0, 1, 2, 3};
// Next direction counterclockwise, in the same d + 1 slots: from 0 the turn wraps to 7, and slot 0
// keeps -1 as no direction.
const i8 g_aiDirCcw[9] = {-1, 7, 0, 1, 2, 3, 4, 5, 6};
const i8 g_aiDirCw[9] = {-1, 1, 2, 3, 4, 5, 6, 7, 0};
// Together with g_aiDirDy this fixes the compass: 0 is north, numbers run clockwise, and y grows
// southward, so north is (0, -1) and 3 is (1, 1).
const i8 g_aiDirDx[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
const i8 g_aiDirDy[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
const u8 g_aiDirStepFactor[9] = {0, 7, 10, 7, 10, 7, 10, 7, 10};

namespace {

// A direction outside -1..7 falls to slot 0, the entry for -1, so the tables are never read past
// their ends.
i32 DirSlot(i32 d) { return d >= -1 && d <= 7 ? d + 1 : 0; }
// The remainder keeps the sign of d in C++, so 8 is added before the second one: -2 becomes 6,
// which lets callers turn left by subtracting.
i32 Wrap8(i32 d) { return ((d % 8) + 8) % 8; }
bool IsDirection(i32 d) { return d >= 0 && d <= 7; }

// The tile offset inside its cell of each sub-tile, indexed by sub-tile + 1.
constexpr i8 kSubTileOx[9] = {1, 1, 2, 2, 2, 1, 0, 0, 0};
// Sub-tiles number like directions: -1 is the centre, 0 the north tile, then clockwise. Sub-tile 3
// reads entry 4 of both tables, (2, 2), the south-east corner.
constexpr i8 kSubTileOy[9] = {1, 0, 0, 1, 2, 2, 2, 1, 0};

// The inverse of the offset tables: tile (5, 3) leaves remainders 2 and 0, entry 2, sub-tile 1.
// Coordinates must not be negative, since a negative remainder would index before the table.
i8 SubTileOf(i32 tileX, i32 tileY) {
  // Indexed by (x mod 3) + 3 * (y mod 3).
  static constexpr i8 kSub[9] = {7, 0, 1, 6, -1, 2, 5, 4, 3};
  return kSub[(tileX % 3) + 3 * (tileY % 3)];
}

// Cells are bounded by the AI grid's size and tiles by the map's, so passing one test says nothing
// about the other.
bool CellInGrid(i32 cellX, i32 cellY) {
  return cellX >= 0 && cellX < g_aiGridWidth && cellY >= 0 && cellY < g_aiGridHeight;
}
bool TileInMap(i32 tileX, i32 tileY) {
  return tileX >= 0 && tileX < g_mapWidth && tileY >= 0 && tileY < g_mapHeight;
}

// Leaves `next` alone, so that callers decide what becomes of the chain: Ai_LocationInit clears
// it, Ai_LocationReset keeps it, Ai_LocationAssign frees it.
void SetUnset(AiLocation* l) {
  l->cellX = -1;
  l->cellY = -1;
  l->subTile = -1;
  l->tilePos = 5;
  l->tileX = -1;
  l->tileY = -1;
  l->tileIndex = -1;
}

// Tile coordinates and index from the cell and sub-tile, which the caller has checked.
void DeriveTile(AiLocation* l) {
  // A cell is 3 by 3 tiles: cellX 4 with sub-tile 2 gives 3 * 4 + 2 = 14. The + 1 makes room for
  // sub-tile -1 at entry 0.
  l->tileX = 3 * l->cellX + kSubTileOx[l->subTile + 1];
  l->tileY = 3 * l->cellY + kSubTileOy[l->subTile + 1];
  l->tileIndex = Map_MTileCellToTile(l->cellX, l->cellY, l->subTile);
}

// Cell and sub-tile from the tile, which the caller has checked.
void DeriveCell(AiLocation* l) {
  // The tile index is not touched here, so whoever changes the tile coordinates must set it as
  // well.
  l->cellX = l->tileX / 3;
  l->cellY = l->tileY / 3;
  l->subTile = SubTileOf(l->tileX, l->tileY);
}

// Tells a complete place from a cell-only one, whose tile fields stay at -1. It does not test the
// map's upper bounds.
bool HasTileCoords(const AiLocation* l) { return l->tileX >= 0 && l->tileY >= 0; }

i32 Sign(i32 v) { return (v > 0) - (v < 0); }

// A - B on tiles or on cells.
struct Delta {
  // Positive x means A lies east of B, positive y that it lies south.
  i32 x, y;
};
Delta TileDelta(const AiLocation* a, const AiLocation* b) {
  return {a->tileX - b->tileX, a->tileY - b->tileY};
}
Delta CellDelta(const AiLocation* a, const AiLocation* b) {
  return {a->cellX - b->cellX, a->cellY - b->cellY};
}
// The product of a direction's vector with a difference; diagonals unnormalised.
i32 Dot(i32 d, Delta delta) {
  // Positive when the difference points along d. With d = 1, vector (1, -1), and difference (3,
  // -2) it gives 3 + 2 = 5; on diagonals the number is therefore not a distance.
  return Ai_DirDx(d) * delta.x + Ai_DirDy(d) * delta.y;
}
// Delta = t * (vector of e) for some whole t >= 1.
bool OnRay(i32 e, Delta delta) {
  const i32 vx = Ai_DirDx(e), vy = Ai_DirDy(e);
  // Vector parts are -1, 0 or 1, so multiplying by the non-zero one does the work of a division.
  // For e = 7 and difference (-3, -3), t is 3 and both axes agree; a zero difference gives t = 0
  // and fails.
  const i32 t = vx != 0 ? delta.x * vx : delta.y * vy;
  return t >= 1 && delta.x == t * vx && delta.y == t * vy;
}
// Exact match on both axes: n = 0 accepts only the same place, and a negative n matches the
// opposite direction.
bool NSteps(i32 e, Delta delta, i32 n) {
  return delta.x == n * Ai_DirDx(e) && delta.y == n * Ai_DirDy(e);
}

// How far one may move from x along the sign dx on an axis of the given size.
i32 AxisLimit(i32 x, i32 dx, i32 size) {
  if (dx < 0) return x;
  if (dx > 0) return size - x - 1;
  // An axis that does not move sets no limit; the large number just loses the minimum in
  // ClampedMove.
  return 1 << 30;
}

// Moves (x, y) up to n steps along direction e, clamped to width x height; a diagonal
// move takes the smaller limit for both axes so it stays on the diagonal.
void ClampedMove(i32* x, i32* y, i32 e, i32 n, i32 width, i32 height) {
  const i32 vx = Ai_DirDx(e), vy = Ai_DirDy(e);
  // On a 60 by 60 map, five steps north-east from (57, 10) have limits 2 and 10, so two are taken,
  // ending at (59, 8).
  i32 steps = std::min({n, AxisLimit(*x, vx, width), AxisLimit(*y, vy, height)});
  // A negative n, or a start beyond the edge, gives no move rather than one backwards.
  steps = std::max(steps, 0);
  *x += steps * vx;
  *y += steps * vy;
}

// `turn` is added to the facing d: -2 goes left, 2 right, 4 behind. A place without a valid tile
// is left as it was; tile position and chain are kept in every case.
void StepTiles(AiLocation* l, i32 d, i32 n, i32 turn) {
  if (!l || !IsDirection(d) || !TileInMap(l->tileX, l->tileY)) return;
  ClampedMove(&l->tileX, &l->tileY, Wrap8(d + turn), n, g_mapWidth, g_mapHeight);
  // Must follow the move, because cell and sub-tile are read off the new tile coordinates; the
  // index is then set separately.
  DeriveCell(l);
  l->tileIndex = l->tileY * g_mapWidth + l->tileX;
}

// Moves by whole cells and keeps the sub-tile, so a complete place lands on the matching tile of
// the new cell.
void StepCells(AiLocation* l, i32 d, i32 n, i32 turn) {
  if (!l || !IsDirection(d)) return;
  if (CellInGrid(l->cellX, l->cellY))
    ClampedMove(&l->cellX, &l->cellY, Wrap8(d + turn), n, g_aiGridWidth, g_aiGridHeight);
  // Runs even when no move was made. It turns a cell-only place into a complete one at its
  // sub-tile, and unsets a place whose cell is outside the grid, where StepTiles would leave it
  // untouched.
  Ai_LocationSetSubTile(l, l->subTile);
}

// One unit toward the target on each axis that moves: diagonal unless one difference is
// at least twice the other.
void StepToward(i32 dx, i32 dy, i32* sx, i32* sy) {
  *sx = 0;
  *sy = 0;
  // True when y must move. (5, 2) fails, as 5 is not below 4, and steps in x only; (3, 2) passes
  // here and on the next line and steps diagonally; (1, 3) steps in y only.
  if (std::abs(dx) < 2 * std::abs(dy)) {
    if (std::abs(dy) < 2 * std::abs(dx) && dx != 0) *sx = Sign(dx);
    if (dy != 0) *sy = Sign(dy);
  } else {
    *sx = Sign(dx);
  }
}

}  // namespace

// These accessors take any number: outside 0..7 the three turning ones answer -1 and the vector
// and factor ones 0.
i8 Ai_OppositeDir(i32 d) { return g_aiOppositeDir[DirSlot(d)]; }
i8 Ai_DirCcw(i32 d) { return g_aiDirCcw[DirSlot(d)]; }
i8 Ai_DirCw(i32 d) { return g_aiDirCw[DirSlot(d)]; }
i32 Ai_DirDx(i32 d) { return g_aiDirDx[DirSlot(d)]; }
i32 Ai_DirDy(i32 d) { return g_aiDirDy[DirSlot(d)]; }
u8 Ai_DirStepFactor(i32 d) { return g_aiDirStepFactor[DirSlot(d)]; }

// ---------------------------------------------------------------------------
// Construction, assignment, release

void Ai_LocationInit(AiLocation* location) {
  // Overwrites `next` without freeing it, so it also suits storage that holds nothing yet. A
  // location that owns a chain needs Ai_LocationFreeChain first, as SAI_ChooseDeployLocation does.
  if (!location) return;
  SetUnset(location);
  location->next = nullptr;
}

// Unsets the place but keeps its chain, unlike Ai_LocationInit.
void Ai_LocationReset(AiLocation* location) {
  if (location) SetUnset(location);
}

// Links `next` as given, neither copying it nor freeing the old chain. The unnamed last argument
// has no effect.
void Ai_LocationSetCell(AiLocation* location, i32 cellX, i32 cellY, i8 subTile, u8 tilePos,
                        AiLocation* next, u8) {
  if (!location) return;
  // The sub-tile is checked because DeriveTile uses it as a table index. On bad input the location
  // ends unset and unlinked, and the `next` passed in stays with the caller.
  if (!CellInGrid(cellX, cellY) || subTile < -1 || subTile > 7) {
    Ai_LocationInit(location);
    return;
  }
  location->cellX = cellX;
  location->cellY = cellY;
  location->subTile = subTile;
  location->tilePos = tilePos;
  location->next = next;
  DeriveTile(location);
}

// Can share the setter because that one reads none of the old field values before writing them.
void Ai_LocationInitCell(AiLocation* location, i32 cellX, i32 cellY, i8 subTile, u8 tilePos,
                         AiLocation* next) {
  Ai_LocationSetCell(location, cellX, cellY, subTile, tilePos, next);
}

// The tile is the source here and the cell follows from it, the reverse of Ai_LocationSetCell; a
// tile off the map unsets the location and drops the link in the same way.
void Ai_LocationSetTile(AiLocation* location, i32 tileX, i32 tileY, u8 tilePos,
                        AiLocation* next) {
  if (!location) return;
  if (!TileInMap(tileX, tileY)) {
    Ai_LocationInit(location);
    return;
  }
  location->tileX = tileX;
  location->tileY = tileY;
  // Tiles are numbered row by row, which Ai_LocationSetTileIndex undoes.
  location->tileIndex = tileY * g_mapWidth + tileX;
  location->tilePos = tilePos;
  location->next = next;
  DeriveCell(location);
}

void Ai_LocationInitTile(AiLocation* location, i32 tileX, i32 tileY, u8 tilePos,
                         AiLocation* next) {
  Ai_LocationSetTile(location, tileX, tileY, tilePos, next);
}

void Ai_LocationSetTileIndex(AiLocation* location, i32 tileIndex, u8 tilePos, AiLocation* next) {
  if (!location) return;
  // The width test comes first to keep the division below from dividing by zero.
  if (g_mapWidth <= 0 || tileIndex < 0 || tileIndex >= g_mapTileCount) {
    Ai_LocationInit(location);
    return;
  }
  // With a map 60 tiles wide, index 125 splits into x = 5 and y = 2.
  Ai_LocationSetTile(location, tileIndex % g_mapWidth, tileIndex / g_mapWidth, tilePos, next);
}

void Ai_LocationInitTileIndex(AiLocation* location, i32 tileIndex, u8 tilePos,
                              AiLocation* next) {
  Ai_LocationSetTileIndex(location, tileIndex, tilePos, next);
}

// The tile fields stay at -1, which makes Ai_DirectionTo and Ai_BearingTo compare cells instead of
// tiles. Any `next` link is cleared without being freed.
void Ai_LocationSetCellOnly(AiLocation* location, i32 cellX, i32 cellY) {
  if (!location) return;
  Ai_LocationInit(location);
  if (!CellInGrid(cellX, cellY)) return;
  location->cellX = cellX;
  location->cellY = cellY;
}

void Ai_LocationSetCellOf(AiLocation* location, const AiLocation* other) {
  // Given itself, a location is left whole; going on would strip its tile and its link.
  if (!location || location == other) return;
  if (!other) {
    Ai_LocationInit(location);
    return;
  }
  Ai_LocationSetCellOnly(location, other->cellX, other->cellY);
}

// Copies the place but never the chain, so two locations do not end up owning the same nodes. The
// old link is overwritten, not freed: use Ai_LocationAssign on a location that owns a chain.
void Ai_LocationCopyInit(AiLocation* location, const AiLocation* other) {
  if (!location) return;
  if (!other) {
    Ai_LocationInit(location);
    return;
  }
  // Copying onto itself still cuts the link below.
  if (location != other) {
    location->cellX = other->cellX;
    location->cellY = other->cellY;
    location->subTile = other->subTile;
    location->tilePos = other->tilePos;
    location->tileX = other->tileX;
    location->tileY = other->tileY;
    location->tileIndex = other->tileIndex;
  }
  location->next = nullptr;
}

// For a location already in use: it takes the other's place and frees its own chain. Assigning it
// to itself changes nothing, the chain included.
void Ai_LocationAssign(AiLocation* location, const AiLocation* other) {
  if (!location || location == other) return;
  // The fields first: the source may lie in the chain about to go.
  if (other) {
    location->cellX = other->cellX;
    location->cellY = other->cellY;
    location->subTile = other->subTile;
    location->tilePos = other->tilePos;
    location->tileX = other->tileX;
    location->tileY = other->tileY;
    location->tileIndex = other->tileIndex;
  } else {
    SetUnset(location);
  }
  Ai_LocationFreeChain(location);
}

// Frees the nodes after this one, not the location itself. They must come from `new` and belong to
// this chain alone.
void Ai_LocationFreeChain(AiLocation* location) {
  if (!location) return;
  AiLocation* p = location->next;
  location->next = nullptr;
  while (p) {
    // Read before the delete, since the node is gone afterwards.
    AiLocation* after = p->next;
    delete p;
    p = after;
  }
}

// Moves a place within its cell and rebuilds its tile. A bad cell or sub-tile unsets the place but
// keeps the chain, where Ai_LocationSetCell would also clear the link.
void Ai_LocationSetSubTile(AiLocation* location, i32 subTile) {
  if (!location) return;
  if (!CellInGrid(location->cellX, location->cellY) || subTile < -1 || subTile > 7) {
    SetUnset(location);
    return;
  }
  location->subTile = static_cast<i8>(subTile);
  DeriveTile(location);
}

// A value outside 0..15 is ignored and the old one stays.
void Ai_LocationSetTilePos(AiLocation* location, i32 tilePos) {
  if (location && tilePos >= 0 && tilePos <= 15) location->tilePos = static_cast<u8>(tilePos);
}

AiLocation* Ai_LocationNext(const AiLocation* location) {
  return location ? location->next : nullptr;
}
// The previous chain is not freed, so the caller must already have released it or hold it
// elsewhere.
void Ai_LocationSetNext(AiLocation* location, AiLocation* next) {
  if (location) location->next = next;
}
void Ai_LocationClearNext(AiLocation* location) {
  if (location) location->next = nullptr;
}

// Returns null when memory runs out. The copy has no chain, a null source gives an unset place,
// and the caller releases the result with Ai_FreeLocation.
AiLocation* Ai_NewLocationCopy(const AiLocation* other) {
  AiLocation* copy = new (std::nothrow) AiLocation;
  if (copy) Ai_LocationCopyInit(copy, other);
  return copy;
}

// Deletes the location and its whole chain, so it is only for ones made with `new`, not for locals
// or members.
void Ai_FreeLocation(AiLocation* location) {
  if (!location) return;
  Ai_LocationFreeChain(location);
  delete location;
}

// ---------------------------------------------------------------------------
// Queries and distances

bool Ai_LocationHasTile(const AiLocation* location) {
  return location && TileInMap(location->tileX, location->tileY);
}

bool Ai_LocationHasTileIndex(const AiLocation* location) {
  return location && location->tileIndex >= 0 && location->tileIndex < g_mapTileCount;
}

// Checks each part's range, not that cell, tile and index agree. A cell-only place fails because
// its tile is -1.
bool Ai_LocationIsValid(const AiLocation* location) {
  return location && CellInGrid(location->cellX, location->cellY) && location->subTile >= -1 &&
         location->subTile <= 7 && Ai_LocationHasTile(location) &&
         Ai_LocationHasTileIndex(location);
}

// Two places without a tile count as the same, since both hold -1.
bool Ai_LocationSameTile(const AiLocation* a, const AiLocation* b) {
  return a && b && a->tileX == b->tileX && a->tileY == b->tileY;
}

i32 Ai_LocationCellIndex(const AiLocation* location) {
  if (!location || !CellInGrid(location->cellX, location->cellY)) return -1;
  // Row by row: on a grid 20 cells wide, cell (3, 2) is 43. The battle's control grid runs column
  // by column, so the two indices do not mix.
  return location->cellY * g_aiGridWidth + location->cellX;
}

// The larger of the two axis differences, so a diagonal step counts as one. Null also gives 0,
// which a caller cannot tell from the same cell.
i16 Ai_CellDistance(const AiLocation* a, const AiLocation* b) {
  if (!a || !b) return 0;
  return static_cast<i16>(std::max(std::abs(a->cellX - b->cellX), std::abs(a->cellY - b->cellY)));
}

u16 Ai_TileChebyshevDistance(const AiLocation* a, const AiLocation* b) {
  if (!a || !b) return 0;
  return static_cast<u16>(std::max(std::abs(a->tileX - b->tileX), std::abs(a->tileY - b->tileY)));
}

// A square test: n = 1 accepts the 3 by 3 block of cells around B, and a negative n accepts
// nothing.
bool Ai_WithinCells(const AiLocation* a, const AiLocation* b, i32 n) {
  return a && b && std::abs(a->cellX - b->cellX) <= n && std::abs(a->cellY - b->cellY) <= n;
}

bool Ai_WithinTiles(const AiLocation* a, const AiLocation* b, i32 n) {
  return a && b && std::abs(a->tileX - b->tileX) <= n && std::abs(a->tileY - b->tileY) <= n;
}

namespace {
// Straight steps weigh 7, diagonal ones 10.
i32 Octile7(i32 dx, i32 dy) {
  const i32 m = std::min(std::abs(dx), std::abs(dy));
  const i32 big = std::max(std::abs(dx), std::abs(dy));
  // The smaller difference is walked diagonally and the rest straight: (5, 2) costs 7 * 3 + 10 * 2
  // = 41.
  return 7 * (big - m) + 10 * m;
}
}  // namespace

// In whole straight-tile lengths, rounded down: one diagonal tile is 10 / 7 = 1, three are 30 / 7
// = 4.
i32 Ai_TileDistance(const AiLocation* a, const AiLocation* b) {
  if (!a || !b) return 0;
  return Octile7(a->tileX - b->tileX, a->tileY - b->tileY) / 7;
}

i32 Ai_CellOctileDistance(const AiLocation* a, const AiLocation* b) {
  return Ai_CellOctileDistance7(a, b) / 7;
}

// Keeps the factor of 7, so comparisons do not lose the fraction that Ai_CellOctileDistance drops.
i32 Ai_CellOctileDistance7(const AiLocation* a, const AiLocation* b) {
  if (!a || !b) return 0;
  return Octile7(a->cellX - b->cellX, a->cellY - b->cellY);
}

// ---------------------------------------------------------------------------
// Directions and bearings

u8 Ai_DirectionTo(const AiLocation* a, const AiLocation* b) {
  if (!a || !b) return 255;
  // Both places must have tiles; if either lacks them, both are compared by cell.
  const bool tiles = HasTileCoords(a) && HasTileCoords(b);
  i32 dx, dy;
  if (tiles) {
    dx = b->tileX - a->tileX;
    dy = b->tileY - a->tileY;
    // Signed on purpose: a place far to the west or north takes the fine rule too.
    if (dx <= 2 && dy <= 2) {
      i32 state = -1;
      const u8 d = Map_DirectionToPosition(a->tileIndex, static_cast<i8>(a->tilePos),
                                           b->tileIndex, static_cast<i8>(b->tilePos), &state);
      // The map's 8 is turned into 255, the value this function uses for no direction.
      return d == 8 ? 255 : d;
    }
  } else {
    dx = b->cellX - a->cellX;
    dy = b->cellY - a->cellY;
  }
  i32 ax = std::abs(dx), ay = std::abs(dy);
  // Splits the way into m diagonal steps and a straight rest; whichever is longer names the
  // direction.
  const i32 m = std::min(ax, ay);
  i32 diagonal = -1;
  if (dx > 0 && dy < 0) diagonal = 1;
  else if (dx > 0 && dy > 0) diagonal = 3;
  else if (dx < 0 && dy > 0) diagonal = 5;
  else if (dx < 0 && dy < 0) diagonal = 7;
  i32 rx = dx, ry = dy;
  if (diagonal >= 0) {
    rx -= Sign(dx) * m;
    ry -= Sign(dy) * m;
    ax -= m;
    ay -= m;
  }
  i32 straight = -1;
  if (ry < 0) straight = 0;
  else if (rx > 0) straight = 2;
  else if (ry > 0) straight = 4;
  else if (rx < 0) straight = 6;
  // A tie goes to the diagonal. (6, -3) has 3 diagonal and 3 straight steps and gives 1; (7, -3)
  // has a rest of 4 and gives 2. With no difference at all both candidates are -1, hence 255.
  const i32 d = ax + ay > m ? straight : diagonal;
  return d < 0 ? 255 : static_cast<u8>(d);
}

// Answers in steps of 15 degrees clockwise from north, or 65535 when a place is null or both
// coincide.
u16 Ai_BearingTo(const AiLocation* a, const AiLocation* b) {
  if (!a || !b) return 65535;
  const bool tiles = HasTileCoords(a) && HasTileCoords(b);
  const i32 dx = tiles ? b->tileX - a->tileX : b->cellX - a->cellX;
  const i32 dy = tiles ? b->tileY - a->tileY : b->cellY - a->cellY;
  // Due north and south are settled here, which also keeps a zero dx out of the division below.
  if (dx == 0) return dy < 0 ? 0 : dy > 0 ? 180 : 65535;
  // Tangents of 7.5, 22.5, ... 82.5 degrees times 10000.
  static constexpr i64 kBounds[6] = {1316, 4142, 7673, 13032, 24142, 75957};
  // The steepness against the east-west axis, without sign; the quadrant is put back at the end.
  const i64 q = std::llabs(static_cast<i64>(dy) * 10000 / dx);
  i32 angle = 90;
  for (i32 i = 0; i < 6; ++i)
    if (q < kBounds[i]) {
      // Bound i is the upper edge of the band around 15 * i: a quotient of 10000 is first below
      // 13032, i = 3, so 45 degrees. Past the last bound the angle stays 90.
      angle = 15 * i;
      break;
    }
  if (dy <= 0 && dx > 0) return static_cast<u16>(90 - angle);
  // For (-3, -3) this gives 270 + 45 = 315. An angle of 90 would make 360, so it is written as 0.
  if (dy < 0 && dx < 0) return static_cast<u16>(angle == 90 ? 0 : 270 + angle);
  if (dx > 0) return static_cast<u16>(90 + angle);
  return static_cast<u16>(270 - angle);
}

// ---------------------------------------------------------------------------
// Sides of a line through B along facing d (A - B against the facing's vectors)

bool Ai_IsRightOf(const AiLocation* a, const AiLocation* b, i32 d) {
  // The right-hand vector is the facing turned by two: facing north it is (1, 0), so A is right of
  // B when it lies further east. A on the line itself is neither right nor left.
  return a && b && IsDirection(d) && Dot(Wrap8(d + 2), TileDelta(a, b)) > 0;
}
bool Ai_IsLeftOf(const AiLocation* a, const AiLocation* b, i32 d) {
  return a && b && IsDirection(d) && Dot(Wrap8(d + 2), TileDelta(a, b)) < 0;
}
bool Ai_IsAhead(const AiLocation* a, const AiLocation* b, i32 d) {
  return a && b && IsDirection(d) && Dot(d, TileDelta(a, b)) > 0;
}
bool Ai_IsBehind(const AiLocation* a, const AiLocation* b, i32 d) {
  return a && b && IsDirection(d) && Dot(d, TileDelta(a, b)) < 0;
}

// Stricter than Ai_IsRightOf: A must be a whole number of steps, at least one, straight out to the
// right. Facing 1, that means offsets (1, 1), (2, 2) and so on.
bool Ai_IsExactlyRightOf(const AiLocation* a, const AiLocation* b, i32 d) {
  return a && b && IsDirection(d) && OnRay(Wrap8(d + 2), TileDelta(a, b));
}
bool Ai_IsExactlyLeftOf(const AiLocation* a, const AiLocation* b, i32 d) {
  return a && b && IsDirection(d) && OnRay(Wrap8(d - 2), TileDelta(a, b));
}
bool Ai_IsExactlyBehind(const AiLocation* a, const AiLocation* b, i32 d) {
  return a && b && IsDirection(d) && OnRay(Wrap8(d + 4), TileDelta(a, b));
}
bool Ai_IsExactlyAhead(const AiLocation* a, const AiLocation* b, i32 d) {
  return a && b && IsDirection(d) && OnRay(d, TileDelta(a, b));
}

// Cell tests leave a margin of one: facing north, A one column east of B still counts as in line
// and two columns east is right. Right, in line and left thus never overlap.
bool Ai_CellIsRightOf(const AiLocation* a, const AiLocation* b, i32 d) {
  return a && b && IsDirection(d) && Dot(Wrap8(d + 2), CellDelta(a, b)) > 1;
}
bool Ai_CellIsLeftOf(const AiLocation* a, const AiLocation* b, i32 d) {
  return a && b && IsDirection(d) && Dot(Wrap8(d + 2), CellDelta(a, b)) < -1;
}
bool Ai_CellInLine(const AiLocation* a, const AiLocation* b, i32 d) {
  if (!a || !b || !IsDirection(d)) return false;
  const i32 p = Dot(Wrap8(d + 2), CellDelta(a, b));
  return p >= -1 && p <= 1;
}
bool Ai_CellIsAhead(const AiLocation* a, const AiLocation* b, i32 d) {
  return a && b && IsDirection(d) && Dot(d, CellDelta(a, b)) > 1;
}
bool Ai_CellIsBehind(const AiLocation* a, const AiLocation* b, i32 d) {
  return a && b && IsDirection(d) && Dot(d, CellDelta(a, b)) < -1;
}
// The same margin along the facing, between Ai_CellIsBehind and Ai_CellIsAhead.
bool Ai_CellIsLevel(const AiLocation* a, const AiLocation* b, i32 d) {
  if (!a || !b || !IsDirection(d)) return false;
  const i32 p = Dot(d, CellDelta(a, b));
  return p >= -1 && p <= 1;
}

// 0 when A is right of B, 1 in line, 2 left. Seen from A, 0 thus puts B on its left, the side that
// 0 names in Ai_CellsToEdge.
i32 Ai_CellSideOf(const AiLocation* a, const AiLocation* b, i32 d) {
  if (!a || !b || !IsDirection(d)) return -1;
  if (Ai_CellInLine(a, b, d)) return 1;
  return Ai_CellIsRightOf(a, b, d) ? 0 : 2;
}

// 0 when A is behind B, 1 level, 2 ahead, and -1 for bad input.
i32 Ai_CellDepthOf(const AiLocation* a, const AiLocation* b, i32 d) {
  if (!a || !b || !IsDirection(d)) return -1;
  if (Ai_CellIsLevel(a, b, d)) return 1;
  return Ai_CellIsBehind(a, b, d) ? 0 : 2;
}

// No margin here, unlike Ai_CellIsRightOf: A must lie exactly n cells out along the turned
// direction.
bool Ai_CellIsNRight(const AiLocation* a, const AiLocation* b, i32 d, i32 n) {
  return a && b && IsDirection(d) && NSteps(Wrap8(d + 2), CellDelta(a, b), n);
}
bool Ai_CellIsNLeft(const AiLocation* a, const AiLocation* b, i32 d, i32 n) {
  return a && b && IsDirection(d) && NSteps(Wrap8(d - 2), CellDelta(a, b), n);
}
bool Ai_CellIsNBehind(const AiLocation* a, const AiLocation* b, i32 d, i32 n) {
  return a && b && IsDirection(d) && NSteps(Wrap8(d + 4), CellDelta(a, b), n);
}
bool Ai_CellIsNAhead(const AiLocation* a, const AiLocation* b, i32 d, i32 n) {
  return a && b && IsDirection(d) && NSteps(d, CellDelta(a, b), n);
}
bool Ai_TileIsNRight(const AiLocation* a, const AiLocation* b, i32 d, i32 n) {
  return a && b && IsDirection(d) && NSteps(Wrap8(d + 2), TileDelta(a, b), n);
}
bool Ai_TileIsNLeft(const AiLocation* a, const AiLocation* b, i32 d, i32 n) {
  return a && b && IsDirection(d) && NSteps(Wrap8(d - 2), TileDelta(a, b), n);
}
bool Ai_TileIsNBehind(const AiLocation* a, const AiLocation* b, i32 d, i32 n) {
  return a && b && IsDirection(d) && NSteps(Wrap8(d + 4), TileDelta(a, b), n);
}
bool Ai_TileIsNAhead(const AiLocation* a, const AiLocation* b, i32 d, i32 n) {
  return a && b && IsDirection(d) && NSteps(d, TileDelta(a, b), n);
}

// ---------------------------------------------------------------------------
// Stepping

void Ai_StepTilesLeft(AiLocation* location, i32 d, i32 n) { StepTiles(location, d, n, -2); }
void Ai_StepTilesRight(AiLocation* location, i32 d, i32 n) { StepTiles(location, d, n, 2); }
void Ai_StepTilesAhead(AiLocation* location, i32 d, i32 n) { StepTiles(location, d, n, 0); }
void Ai_StepTilesBehind(AiLocation* location, i32 d, i32 n) { StepTiles(location, d, n, 4); }
void Ai_StepCellsLeft(AiLocation* location, i32 d, i32 n) { StepCells(location, d, n, -2); }
void Ai_StepCellsRight(AiLocation* location, i32 d, i32 n) { StepCells(location, d, n, 2); }
void Ai_StepCellsAhead(AiLocation* location, i32 d, i32 n) { StepCells(location, d, n, 0); }
void Ai_StepCellsBehind(AiLocation* location, i32 d, i32 n) { StepCells(location, d, n, 4); }

// Moves the place one cell and returns the direction taken, or -1 if it did not move.
i8 Ai_StepCellToward(AiLocation* location, const AiLocation* target) {
  if (!location || !target) return -1;
  const i32 dx = target->cellX - location->cellX;
  const i32 dy = target->cellY - location->cellY;
  if (dx == 0 && dy == 0) return -1;
  i32 sx, sy;
  StepToward(dx, dy, &sx, &sy);
  const i32 x = location->cellX + sx, y = location->cellY + sy;
  // Tested before anything is written, so a refused step leaves the location whole.
  if (!CellInGrid(x, y)) return -1;
  AiLocation old;
  // The start is kept because the location is overwritten before the direction is worked out.
  Ai_LocationCopyInit(&old, location);
  location->cellX = x;
  location->cellY = y;
  // A cell-only place stays cell-only; a complete one gets the new cell's tile.
  if (HasTileCoords(location)) Ai_LocationSetSubTile(location, location->subTile);
  const u8 d = Ai_DirectionTo(&old, location);
  return d == 255 ? static_cast<i8>(-1) : static_cast<i8>(d);
}

// Needs tiles on both places. The cell and sub-tile follow the new tile, so a step may cross into
// the next cell.
i8 Ai_StepTileToward(AiLocation* location, const AiLocation* target) {
  if (!location || !target || !HasTileCoords(location) || !HasTileCoords(target)) return -1;
  const i32 dx = target->tileX - location->tileX;
  const i32 dy = target->tileY - location->tileY;
  if (dx == 0 && dy == 0) return -1;
  i32 sx, sy;
  StepToward(dx, dy, &sx, &sy);
  const i32 x = location->tileX + sx, y = location->tileY + sy;
  if (!TileInMap(x, y)) return -1;
  AiLocation old;
  Ai_LocationCopyInit(&old, location);
  // The null argument clears `next` without freeing it, whereas Ai_StepCellToward keeps the link.
  Ai_LocationSetTile(location, x, y, location->tilePos, nullptr);
  const u8 d = Ai_DirectionTo(&old, location);
  return d == 255 ? static_cast<i8>(-1) : static_cast<i8>(d);
}

// ---------------------------------------------------------------------------
// Cell and terrain queries

i32 Ai_CellsToEdge(const AiLocation* location, i32 d, i32 side) {
  if (!location || !IsDirection(d) || (side != 0 && side != 2)) return 160;
  // Side 0 looks to the left of the facing and side 2 to the right; other values were answered
  // with 160 above.
  const i32 e = Wrap8(side == 0 ? d - 2 : d + 2);
  const i32 vx = Ai_DirDx(e), vy = Ai_DirDy(e);
  // Toward smaller coordinates the cell itself does not count, toward larger ones it does.
  const i32 countX = vx < 0 ? location->cellX : g_aiGridWidth - location->cellX;
  const i32 countY = vy < 0 ? location->cellY : g_aiGridHeight - location->cellY;
  // The nearer edge ends a diagonal, and 10 / 7 turns its steps into straight-cell lengths: 5
  // cells give 7.
  if (vx != 0 && vy != 0) return std::min(countX, countY) * 10 / 7;
  return vx != 0 ? countX : countY;
}

// -1 when the simulation has supplied no building lookup. The index is passed on unchecked, so an
// unset place asks about tile -1.
i32 Ai_LocationBuilding(const AiLocation* location) {
  if (!location || !g_aiSim.tileBuilding) return -1;
  return g_aiSim.tileBuilding(location->tileIndex);
}

i32 Ai_SubTileBuilding(const AiLocation* location, i32 subTile) {
  if (!location || subTile < -1 || subTile > 7) return -1;
  AiLocation tile;
  // The sub-tile is changed on a copy, leaving the caller's location as it was.
  Ai_LocationCopyInit(&tile, location);
  Ai_LocationSetSubTile(&tile, subTile);
  return Ai_LocationBuilding(&tile);
}

// Asks all nine tiles of the cell and returns how many have a building; `number` receives the
// highest building number found and may be null.
i32 Ai_CellBuildingTiles(const AiLocation* location, i32* number) {
  i32 count = 0, highest = -1;
  if (location) {
    AiLocation tile;
    Ai_LocationCopyInit(&tile, location);
    for (i32 s = -1; s <= 7; ++s) {
      Ai_LocationSetSubTile(&tile, s);
      const i32 b = Ai_LocationBuilding(&tile);
      if (b > -1) {
        ++count;
        highest = std::max(highest, b);
      }
    }
  }
  // With no building the number is 0, not -1, so only the returned count tells that case from
  // building 0.
  if (number) *number = count > 0 ? highest : 0;
  return count;
}

i32 Ai_CellBuilding(const AiLocation* location) {
  i32 number = 0;
  // One built tile is not enough. Two tiles with different buildings, say 4 and 7, do pass and
  // give 7.
  return Ai_CellBuildingTiles(location, &number) >= 2 ? number : -1;
}

// Returns one of the side codes that Ai_CellsToEdge takes. Each call uses up one random number, so
// an added or dropped call shifts later draws.
i32 Ai_RandomFlank() { return Rand_Next() % 2 == 0 ? 0 : 2; }

// ---------------------------------------------------------------------------
// Objective sums

namespace {
i32 SumNear(const AiLocation* location, i32 r, i32 side, bool bySide) {
  if (!location || r < 0 || !CellInGrid(location->cellX, location->cellY)) return 0;
  i32 sum = 0;
  for (const AiObjective* o = Ai_NextObjective(nullptr); o; o = Ai_NextObjective(o)) {
    if (!o->location || !Ai_WithinCells(location, o->location, r)) continue;
    // Objectives the side does not own count three times: its own 10 and another 20 give 10 + 60 =
    // 70.
    sum += bySide && o->owner != side ? 3 * o->value : o->value;
  }
  return sum;
}
}  // namespace

i32 Ai_ObjectiveValueNear(const AiLocation* location, i32 r) {
  // The side passed here is unused, because the last argument turns the weighting off.
  return SumNear(location, r, 0, false);
}

i32 Ai_ObjectiveValueNearForSide(const AiLocation* location, i32 r, i32 side) {
  return SumNear(location, r, side, true);
}

// Sums objectives that lie behind the location, within one cell of its line. Facing north from (5,
// 4), one at (6, 8) counts, being 4 cells back and 1 to the side; one directly adjacent does not.
i32 Ai_ObjectiveValueBehind(const AiLocation* location, i32 d) {
  if (!location || !IsDirection(d) || !CellInGrid(location->cellX, location->cellY)) return 0;
  i32 sum = 0;
  for (const AiObjective* o = Ai_NextObjective(nullptr); o; o = Ai_NextObjective(o))
    if (o->location && Ai_CellIsAhead(location, o->location, d) &&
        Ai_CellInLine(location, o->location, d))
      sum += o->value;
  return sum;
}

// ---------------------------------------------------------------------------
// The goal code's helpers

bool Ai_SameCell(const AiLocation* a, const AiLocation* b) {
  // Unset places match each other here too, as both cells are (-1, -1).
  return a && b && a->cellX == b->cellX && a->cellY == b->cellY;
}
bool Ai_SameCellAndSubTile(const AiLocation* a, const AiLocation* b) {
  return Ai_SameCell(a, b) && a->subTile == b->subTile;
}
// Tile coordinates are not compared, so a cell-only place equals a complete one at the centre
// sub-tile with tile position 5.
bool Ai_SamePlace(const AiLocation* a, const AiLocation* b) {
  return Ai_SameCellAndSubTile(a, b) && a->tilePos == b->tilePos;
}
bool Ai_CellInGrid(const AiLocation* location) {
  return location && CellInGrid(location->cellX, location->cellY);
}
u8 Ai_CellAnyMarked(const AiLocation* location) {
  const AiCell* cell = Ai_CellInGrid(location) ? Ai_CellOf(location) : nullptr;
  return cell ? cell->anyMarked : 0;
}

// Combines two levels on a scale of 0..128 so that the result is at least the larger and never
// passes 128: 64 and 64 leave 64 * 64 / 128 = 32, giving 96. Input off the scale gives 0.
i32 Ai_CombineThreat(i32 a, i32 b) {
  if (a < 0 || a > 128 || b < 0 || b > 128) return 0;
  if (a == 0) return b;
  if (b == 0) return a;
  return 128 - (128 - a) * (128 - b) / 128;
}

// Stricter than DirSlot: -1, no direction, is refused.
bool Ai_IsValidDirection(i32 d) { return d >= 0 && d <= 7; }
bool Ai_IsValidPace(i32 pace) { return pace >= 0 && pace <= 2; }
bool Ai_IsValidGroup(i32 group) { return group >= 0 && group <= 4; }
bool Ai_IsValidOperation(i32 code) { return code >= 0 && code <= 17; }

// The foot, gun and vehicle tests split types 0..20 with no overlap; a new type must be placed in
// one of them by hand. The other tests cut across these three.
bool Ai_IsFootTaskType(i32 t) { return (t >= 0 && t < 8) || t == 17; }
bool Ai_IsGunTaskType(i32 t) { return t >= 14 && t <= 16; }
// Mixes a foot type, 17, with two vehicle types, 18 and 19.
bool Ai_Is17To19TaskType(i32 t) { return t >= 17 && t <= 19; }
bool Ai_IsVehicleTaskType(i32 t) { return (t >= 8 && t <= 13) || (t >= 18 && t <= 20); }
bool Ai_IsClass1TaskType(i32 t) { return (t >= 11 && t <= 13) || t == 19; }
bool Ai_IsHeavyTaskType(i32 t) { return t == 4 || (t >= 11 && t <= 16) || t == 19; }
bool Ai_IsFireCapableTaskType(i32 t) { return t == 7 || t == 20; }

// ---------------------------------------------------------------------------
// Bearings: degrees 0..359 clockwise from north; an arc runs clockwise from `from` to `to`

namespace {
// Also turns away the 65535 that Ai_BearingTo gives for no bearing.
bool IsBearing(i32 b) { return b >= 0 && b <= 359; }
}  // namespace

i32 Ai_BearingAdd(i32 b, i32 delta) {
  // Limiting the change to one full turn makes a single correction enough: 350 + 20 = 370 becomes
  // 10. Bad input gives 0, which is also north.
  if (!IsBearing(b) || delta < -360 || delta > 360) return 0;
  i32 r = b + delta;
  if (r < 0) r += 360;
  else if (r > 359) r -= 360;
  return r;
}

bool Ai_BearingInArc(i32 b, i32 from, i32 to) {
  if (!IsBearing(b) || !IsBearing(from) || !IsBearing(to)) return false;
  if (to > from) return from <= b && b <= to;
  // The arc passes through north: from 330 to 30, both 350 and 10 are inside. Equal ends also come
  // here and accept every bearing.
  return b <= to || b >= from;
}

i32 Ai_BearingSpan(i32 from, i32 to) {
  if (!IsBearing(from) || !IsBearing(to)) return 0;
  // From 330 to 30 the difference is -300, and adding 360 gives 60.
  return to < from ? to - from + 360 : to - from;
}

// Stretches the arc just far enough to take in b, moving one end in place, and returns the new
// width.
i32 Ai_WidenArc(i32 b, i32* from, i32* to) {
  if (!from || !to) return 180;
  if (!IsBearing(b) || !IsBearing(*from) || !IsBearing(*to)) {
    *from = 0;
    *to = 180;
    // Bad bearings reset the arc to the eastern half circle, and its width is returned.
    return 180;
  }
  if (Ai_BearingInArc(b, *from, *to)) return Ai_BearingSpan(*from, *to);
  const i32 d1 = Ai_BearingSpan(*from, b);
  const i32 d2 = Ai_BearingSpan(b, *to);
  // d1 is the width if the end moves to b, d2 if the start does; the narrower wins and a tie moves
  // the start. For 40 to 80 and b = 100 they are 60 and 340, so the arc becomes 40 to 100.
  if (d2 <= d1) *from = b;
  else *to = b;
  return Ai_BearingSpan(*from, *to);
}

u8 Ai_BearingToDirection(i32 b) {
  if (!IsBearing(b)) return 255;
  // Each entry is the first bearing past its direction's 45-degree sector: 22 is still 0 and 23 is
  // already 1.
  static constexpr i32 kBelow[8] = {23, 68, 113, 158, 203, 248, 293, 338};
  for (i32 d = 0; d < 8; ++d)
    if (b < kBelow[d]) return static_cast<u8>(d);
  // Bearings 338 to 359 pass every bound and belong to north again.
  return 0;
}
