// Trenches and gun pits: their footprints on the map, the sets each player keeps, and
// revealing them to the other side.
#include "sim/fortifications.h"

#include "sim/sim_local.h"
#include "sim/team_access.h"

#include "front/front.h"
#include "view/view.h"

#include <cstdio>
#include <new>

using namespace team_access;

namespace {

constexpr u32 kTrench = 0;
constexpr u32 kGunPit = 1;
constexpr u8 kDiggable = 64;
constexpr i32 kTrenchesPerTeam = 6;
constexpr i32 kFoxholeCells = 6;
constexpr i32 kDiagonalCells = 7;
constexpr i32 kGunPitCells = 16;

// A position on the element grid: a map tile plus one of its 16 elements, four to a row. Step
// moves the position itself, so callers copy a Place before walking from it. The mask lets them
// add turns freely: facing 7 plus 6 is 13, which becomes direction 5.
struct Place {
  i32 tile;
  u8 element;
  bool Step(i32 direction) {
    return Map_StepPosition(static_cast<i8>(direction & 7), &tile, &element, 1) == 1;
  }
};

// Visits the footprint's cells in cell order; false when a step leaves the map (also the
// step after a straight trench's last cell and after each gun-pit row).
template <typename Visit>
bool WalkFootprint(u32 tile, u8 sub, u8 facing, u32 kind, i32 cells, Visit visit) {
  // Elements index a tile's 16 ids, so a larger sub is refused before any cell is visited.
  if (!g_mapTiles || tile >= static_cast<u32>(g_mapTileCount) || sub > 15) return false;
  const Place start{static_cast<i32>(tile), sub};
  // The anchor is not the pit's corner. One step in direction 0 and one in direction 6 lead to
  // cell 0, so the anchor itself is cell 5, in the second row and column. Facing plays no part in
  // this shape.
  if (kind == kGunPit) {
    Place row = start;
    if (!row.Step(0) || !row.Step(6)) return false;
    for (i32 r = 0; r < 4; ++r) {
      Place p = row;
      for (i32 c = 0; c < 4; ++c) {
        visit(r * 4 + c, p);
        if (!p.Step(2)) return false;
      }
      if (r < 3 && !row.Step(4)) return false;
    }
    return true;
  }
  // For a trench the cell count picks the shape. The walk goes two steps out along d, then comes
  // back in the opposite direction, d + 4, so the anchor is cell 2 with two cells before it and
  // three after.
  if (cells == kFoxholeCells) {
    const i32 d = facing + 6;  // the facing turned 90 degrees anticlockwise
    Place p = start;
    if (!p.Step(d) || !p.Step(d)) return false;
    for (i32 c = 0; c < kFoxholeCells; ++c) {
      visit(c, p);
      if (!p.Step(d + 4)) return false;
    }
    return true;
  }
  // The bent trench has the anchor as cell 0 and two arms, cells 1 to 3 and 4 to 6. With facing 1,
  // the first arm takes two steps in direction 0 and one in direction 6; the second takes two in
  // direction 2 and one in direction 4.
  visit(0, start);
  for (i32 arm = 0; arm < 2; ++arm) {
    const i32 turn = arm == 0 ? 7 : 1;  // one direction anticlockwise, then clockwise
    const i32 d = facing + turn;
    Place p = start;
    for (i32 n = 1; n <= 2; ++n) {
      if (!p.Step(d)) return false;
      visit(n + 3 * arm, p);
    }
    if (!p.Step(d + 2 * turn)) return false;
    visit(3 + 3 * arm, p);
  }
  return true;
}

// Must agree with the class NewTrench picks from the same parity, or Fort_CanDigHere would test a
// different footprint from the one that gets dug.
i32 CellsOfTrench(u8 facing) { return facing % 2 == 0 ? kFoxholeCells : kDiagonalCells; }

// The side of the player's first team on the map; -1 when it has none.
i32 SideOfPlayer(i32 player) {
  if (player < 0 || player >= kMaxPlayers || !g_teams[player]) return -1;
  for (i32 t = 0; t < g_teamCount[player]; ++t)
    if (g_teams[player][t].teamType != -1) return g_teams[player][t].side;
  return -1;
}

i32 LocalPlayer() { return g_gameState ? g_gameState->localPlayer : 0; }

// Constructing the trench already writes it to the map, so callers do their checks first. Masking
// a facing to 0 to 7 keeps its parity, so an unmasked facing still picks the right class.
Fortification* NewTrench(u32 tile, u8 sub, u8 facing, i8 player) {
  if (facing % 2 == 0) return new (std::nothrow) Foxhole(tile, sub, facing, player);
  return new (std::nothrow) DiagonalFoxhole(tile, sub, facing, player);
}

}  // namespace

// Player -1 marks a fortification placed from the battle's map-change log; it starts revealed,
// like the local player's own. The others stay hidden until TryReveal succeeds.
Fortification::Fortification(u32 tile_, u8 subElement_, u8 facing_, i8 player, u32 kind_)
    : tile(tile_), subElement(subElement_), facing(static_cast<u8>(facing_ & 7)), kind(kind_) {
  if (player == -1 || player == LocalPlayer() || GameState_IsEnemyAlwaysShown()) {
    revealed = 1;
    INT_DrawFortificationDecal(kind == kGunPit, static_cast<i32>(tile), subElement,
                               static_cast<i8>(facing));
  }
}

void Fortification::LogMapChange() const {
  Battle_LogMapChange(tile, subElement, 0, 0, 0, 0, 255, facing, static_cast<i32>(kind), nullptr);
}

// Sight is traced to the anchor element alone, so seeing another cell of the footprint is not
// enough. Once set, revealed is not cleared here, and the decal is drawn only on the change.
bool Fortification::TryReveal(const Team* viewer) {
  if (revealed) return true;
  if (!viewer) return false;
  u32 vehicleSize = 0;
  u8 raised = 0;
  if (IsMounted(*viewer)) {
    const Vehicle* v = VehicleOf(*viewer);
    const VehicleType* type = v ? VehicleTypeOf(*v) : nullptr;
    vehicleSize = type ? static_cast<u32>(type->size) : 0;
    raised = 1;
  }
  u32 hindrance = 0, hinderedTile = 0, reachedTile = 0;
  u8 hinderedElement = 0, reachedElement = 0;
  if (Map_TraceTerrainLine(viewer->tile, viewer->subElement, viewer->posture, vehicleSize, raised,
                           tile, subElement, 0, 0, 0, &hindrance, &hinderedTile,
                           &hinderedElement, &reachedTile, &reachedElement, nullptr) != 1)
    return false;
  revealed = 1;
  INT_DrawFortificationDecal(kind == kGunPit, static_cast<i32>(tile), subElement,
                             static_cast<i8>(facing));
  return true;
}

ShapedFortification::ShapedFortification(u32 tile_, u8 subElement_, u8 facing_, i8 player,
                                         u32 kind_, i32 cells)
    : Fortification(tile_, subElement_, facing_, player, kind_),
      savedElements(static_cast<size_t>(cells), 0),
      cellCount(cells) {}

// Repeats the walk that Apply used, so the cell number also indexes savedElements. The visitor
// cannot stop the walk, hence the test that keeps the first match.
i32 ShapedFortification::FindCell(u32 t, u8 sub) const {
  i32 found = -1;
  const bool walked = WalkFootprint(tile, subElement, facing, kind, cellCount,
                                    [&](i32 cell, const Place& p) {
                                      if (found == -1 && static_cast<u32>(p.tile) == t &&
                                          p.element == sub)
                                        found = cell;
                                    });
  // The walk past the last cell may leave the map after the cell was found.
  (void)walked;
  return found;
}

// While hidden, the fortification answers with the terrain it replaced, although the map already
// holds the new element.
u16 ShapedFortification::ElementAt(i32 cell) const {
  if (cell < 0 || cell >= cellCount) return 0;
  if (!revealed) return savedElements[static_cast<size_t>(cell)];
  return static_cast<u16>(kind == kGunPit ? g_gunPitElement : g_trenchElement);
}

// Meant to run once per object: a second call would save the fortification's own elements over the
// original terrain. Cells visited before a failed step stay changed, and their tiles are still
// recomputed.
bool ShapedFortification::Apply(u8 alternate) {
  const i16 shown = kind == kGunPit ? (alternate ? g_gunPitElementAlt : g_gunPitElement)
                                    : (alternate ? g_trenchElementAlt : g_trenchElement);
  std::vector<i32> written;
  const bool ok = WalkFootprint(tile, subElement, facing, kind, cellCount,
                                [&](i32 cell, const Place& p) {
                                  i16& id = g_mapTiles[p.tile].elementIds[p.element];
                                  savedElements[static_cast<size_t>(cell)] = static_cast<u16>(id);
                                  id = shown;
                                  // Only consecutive repeats are dropped. A gun pit whose rows
                                  // cross from tile A to tile B lists A, B, A, B, so a tile can be
                                  // recomputed more than once.
                                  if (written.empty() || written.back() != p.tile)
                                    written.push_back(p.tile);
                                });
  // The derived cover, movement and height values follow the new elements.
  for (i32 t : written) Map_RecomputeTile(t, false, 0);
  return ok;
}

// Apply runs here, once the base has sized savedElements. Clone goes through the copy constructor
// instead, so copying leaves the map alone.
Foxhole::Foxhole(u32 t, u8 sub, u8 f, i8 player)
    : ShapedFortification(t, sub, f, player, kTrench, kFoxholeCells) {
  Apply(player == -1 ? 1 : 0);
}

DiagonalFoxhole::DiagonalFoxhole(u32 t, u8 sub, u8 f, i8 player)
    : ShapedFortification(t, sub, f, player, kTrench, kDiagonalCells) {
  Apply(player == -1 ? 1 : 0);
}

GunPit::GunPit(u32 t, u8 sub, u8 f, i8 player)
    : ShapedFortification(t, sub, f, player, kGunPit, kGunPitCells) {
  Apply(player == -1 ? 1 : 0);
}

// Uses the same walk as Apply, including its extra steps, so a straight trench whose last cell
// lies on the map's edge is refused.
bool Fort_CanDigHere(u32 tile, u8 subElement, u8 facing, u32 gunPit) {
  const u32 kind = gunPit ? kGunPit : kTrench;
  const i32 cells = gunPit ? kGunPitCells : CellsOfTrench(facing & 7);
  bool diggable = true;
  const bool onMap = WalkFootprint(tile, subElement, static_cast<u8>(facing & 7), kind, cells,
                                   [&](i32, const Place& p) {
                                     const i16 id = g_mapTiles[p.tile].elementIds[p.element];
                                     // The id is range-checked before it indexes the type table;
                                     // an unknown element counts as not diggable.
                                     if (!g_elementTypes || id < 0 || id >= g_elementTypeCount ||
                                         !(g_elementTypes[id].flags2 & kDiggable))
                                       diggable = false;
                                   });
  return onMap && diggable;
}

// Five teams give 30 slots. If the array cannot be allocated, capacity drops to 0 and IsFull then
// refuses every trench.
FortificationSet::FortificationSet(i8 player_) : player(player_) {
  if (player_ >= 0 && player_ < kMaxPlayers && g_teamCount[player_] > 0)
    capacity = kTrenchesPerTeam * g_teamCount[player_];
  allRevealed = player_ == LocalPlayer() ? 1 : 0;
  if (capacity > 0) {
    items = new (std::nothrow) Fortification*[static_cast<size_t>(capacity)]();
    if (!items) capacity = 0;
  }
}

// The set owns its fortifications, but deleting them does not put the saved elements back on the
// map.
FortificationSet::~FortificationSet() {
  for (i32 i = 0; i < count; ++i) delete items[i];
  delete[] items;
}

FortificationSet* FortificationSet::Copy() const {
  FortificationSet* copy = new (std::nothrow) FortificationSet(player);
  if (!copy) return nullptr;
  // The constructor sized its array from the current team count, which may differ from this set's
  // capacity, so that array is replaced. If the new allocation fails, the copy is left empty with
  // capacity 0.
  delete[] copy->items;
  copy->items = nullptr;
  copy->capacity = capacity;
  copy->allRevealed = allRevealed;
  if (capacity > 0) copy->items = new (std::nothrow) Fortification*[static_cast<size_t>(capacity)]();
  if (!copy->items) copy->capacity = 0;
  for (i32 i = 0; i < count && i < copy->capacity; ++i) {
    if (!items[i]) continue;
    copy->items[copy->count++] = items[i]->Clone();
  }
  return copy;
}

bool FortificationSet::IsFull(Team* team) const {
  if (count < capacity) return false;
  char text[160];
  std::snprintf(text, sizeof text, "Team :%s: exceeded the maximum num of dug trenches",
                team ? team->teamName : "");
  Log_Message(text, "Fortifications", 0);
  return true;
}

// The order matters: the full and diggable checks come before NewTrench because construction
// changes the map at once. The free slot IsFull confirmed is what keeps the write to items in
// bounds.
bool FortificationSet::AddTrench(Team* team) {
  if (!team || IsFull(team)) return false;
  // Digging where no trench fits would leave part of the footprint unsaved.
  if (!Fort_CanDigHere(team->tile, team->subElement, team->facing, 0)) return false;
  Fortification* trench = NewTrench(team->tile, team->subElement, team->facing, player);
  if (!trench) return false;
  items[count++] = trench;
  trench->LogMapChange();
  return true;
}

void FortificationSet::LogMapChanges() const {
  for (i32 i = 0; i < count; ++i)
    if (items[i]) items[i]->LogMapChange();
}

bool FortificationSet::RevealSeen() {
  if (count == 0 || allRevealed) return true;
  // With no team on the map the side is -1, and then the active teams of all other players count
  // as viewers.
  const i32 ownSide = SideOfPlayer(player);
  bool anyViewer = false;
  bool failed = false;
  // Every player of the other side looks, through its teams on the map and able to act.
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    if (p == player || !g_teams[p]) continue;
    for (i32 t = 0; t < g_teamCount[p]; ++t) {
      const Team& team = g_teams[p][t];
      if (!OnMap(team) || !IsActive(team) || (ownSide >= 0 && team.side == ownSide)) continue;
      anyViewer = true;
      for (i32 i = 0; i < count; ++i)
        if (items[i] && !items[i]->revealed && !items[i]->TryReveal(&team)) failed = true;
    }
  }
  // One viewer's miss sets failed even if a later viewer reveals the same trench. In that case the
  // flag waits for the next call, which finds nothing hidden left to test.
  if (!anyViewer || !failed) allRevealed = 1;
  return true;
}

// The first fortification in the set that covers the element answers; elsewhere the map does. A
// negative subElement becomes 128 or more as unsigned and yields 0.
u16 FortificationSet::ElementAt(u32 tile, i8 subElement) const {
  const u8 sub = static_cast<u8>(subElement);
  for (i32 i = 0; i < count; ++i) {
    if (!items[i]) continue;
    const i32 cell = items[i]->FindCell(tile, sub);
    if (cell >= 0) return items[i]->ElementAt(cell);
  }
  if (!g_mapTiles || tile >= static_cast<u32>(g_mapTileCount) || sub > 15) return 0;
  return static_cast<u16>(g_mapTiles[tile].elementIds[sub]);
}

bool INT_ApplyMapFortifications(Battle* battle) {
  // A count of 0xFFFF is treated as having no log to apply.
  if (!battle || !battle->mapChangeLog || battle->mapChangeCount == 0xFFFF) return true;
  const i32 n = battle->mapChangeCount < 2000 ? battle->mapChangeCount : 2000;
  for (i32 i = 0; i < n; ++i) {
    const MapChange& c = battle->mapChangeLog[i];
    if (c.value == -1) continue;
    const u8 facing = static_cast<u8>(c.facing & 7);
    // A record with a bad tile or element changes no map cell, because the walk refuses it at the
    // start.
    Fortification* f = c.value == 0 ? NewTrench(c.tile, c.element, facing, -1)
                                    : new (std::nothrow) GunPit(c.tile, c.element, facing, -1);
    // The constructor has already written the elements and asked for the decal, and the destructor
    // undoes neither, so the object is no longer needed.
    delete f;
  }
  return true;
}

bool INT_DrawFortificationDecal(u8 isGunPit, i32 tile, u8 subElement, i8 facing) {
  if (!g_mapTiles || tile < 0 || tile >= g_mapTileCount || g_mapWidth <= 0) return false;
  // Each element is 10 units wide and the 5 centres the decal. On a map 20 tiles wide, tile 43
  // with element 6 is column 3, row 2, giving x = (12 + 2) * 10 + 5 = 145 and y = (8 + 1) * 10 + 5
  // = 95.
  const i32 x = ((tile % g_mapWidth) * 4 + subElement % 4) * 10 + 5;
  const i32 y = ((tile / g_mapWidth) * 4 + subElement / 4) * 10 + 5;
  BView_AddDrawItem(3, isGunPit ? 165 : 166 + facing, -5, x, y);
  return true;
}
