// What stands on a map element, what terrain is there, and the cover it gives.
#include "data/map.h"

#include "core/int_helpers.h"
#include "core/traits.h"
#include "data/tables.h"

#include <array>
#include <memory>
#include <vector>

namespace {

// Also false while no map is loaded, so it has to come before any use of g_mapTiles.
bool OnMap(i32 tile) { return g_mapTiles && tile >= 0 && tile < g_mapTileCount; }

// Each tile mask keeps one bit per element, so the element must be 0 to 15.
u16 Bit(i32 element) { return static_cast<u16>(1u << element); }

const ElementType& TypeOf(i16 id) { return g_elementTypes[id]; }

// The presence slot's fortification set answers (a hidden trench shows what it replaced);
// without one the tile's own element stands.
i16 FortificationElementAt(i32 slot, i32 tile, u8 element) {
  if (g_battle && slot >= 0 && slot < kFortificationSets && g_battle->fortifications[slot])
    return static_cast<i16>(
        g_battle->fortifications[slot]->ElementAt(static_cast<u32>(tile), static_cast<i8>(element)));
  return g_mapTiles[tile].elementIds[element];
}

// Clamped because the result indexes the per-stance cover tables and the four blocks per tile in
// HeldCovers.
i32 Stance(i8 stance) { return stance < 0 ? 0 : stance > 3 ? 3 : stance; }

// A footprint: the element and its eight neighbours, across tile edges where the map goes on.
template <class F>
void ForFootprint(i32 tile, u8 element, F apply) {
  // Steps that leave the map are dropped, so a footprint in a map corner covers 4 elements instead
  // of 9. Each step works on copies and starts again from the centre.
  apply(tile, element);
  for (i8 d = 0; d < 8; ++d) {
    i32 t = tile;
    u8 e = element;
    if (Map_StepPosition(d, &t, &e, 1) == 1) apply(t, e);
  }
}

}  // namespace

// Returns 0 for empty, 1 or 2 for the number of soldiers and 3 for a vehicle. Mode 1 reports the
// vehicle first; other modes report it just when no soldier is there.
i32 Map_OccupancyAt(i32 tile, i8 element, u8 mode) {
  if (!OnMap(tile) || element < 0 || element > 15) return 0;
  const MapTile& t = g_mapTiles[tile];
  const u16 bit = Bit(element);
  const i32 soldiers = ((t.occupantMask1 & bit) ? 1 : 0) + ((t.occupantMask2 & bit) ? 1 : 0);
  if (t.vehicleMask & bit) return (mode == 1 || soldiers == 0) ? 3 : soldiers;
  return soldiers;
}

// Zero means free. Off the map answers 2, so a tile there never looks free. At the caller's own
// position one soldier is taken off the count, and in mode 1 the caller's own vehicle is too.
i32 Map_IsPositionFree(i32 tile, i8 element, i32 ownTile, i8 ownElement, u8 mode) {
  if (!OnMap(tile)) return 2;
  i32 code = Map_OccupancyAt(tile, element, mode);
  if (tile == ownTile && element == ownElement) {
    if (code == 2)
      code = 1;
    else if (code == 1)
      code = 0;
    else if (code == 3 && mode == 1)
      code = 0;
  }
  return code;
}

// Kind 3 marks the whole footprint; another kind fills the first soldier bit, then the second, and
// a third soldier changes neither. An element has one side bit, so the latest arrival decides it,
// and a side other than 0 or 1 leaves it alone.
void Map_SetOccupied(i32 tile, i8 element, i32 kind, u8 side) {
  if (!OnMap(tile) || element < 0 || element > 15) return;
  if (kind == 3) {
    ForFootprint(tile, static_cast<u8>(element), [side](i32 t, u8 e) {
      MapTile& m = g_mapTiles[t];
      m.vehicleMask = static_cast<u16>(m.vehicleMask | Bit(e));
      if (side == 1) m.occupantSideMask = static_cast<u16>(m.occupantSideMask | Bit(e));
      if (side == 0) m.occupantSideMask = static_cast<u16>(m.occupantSideMask & ~Bit(e));
    });
  } else {
    MapTile& m = g_mapTiles[tile];
    if (!(m.occupantMask1 & Bit(element)))
      m.occupantMask1 = static_cast<u16>(m.occupantMask1 | Bit(element));
    else
      m.occupantMask2 = static_cast<u16>(m.occupantMask2 | Bit(element));
  }
  MapTile& m = g_mapTiles[tile];
  if (side == 1) m.occupantSideMask = static_cast<u16>(m.occupantSideMask | Bit(element));
  if (side == 0) m.occupantSideMask = static_cast<u16>(m.occupantSideMask & ~Bit(element));
}

// Soldiers leave the second mask first, so a single one left is always in the first. The side bit
// stays as it was, so Map_OccupantSideAt tells something about the present just where the element
// is occupied.
void Map_ClearOccupied(i32 tile, i8 element, i32 kind) {
  if (!OnMap(tile) || element < 0 || element > 15) return;
  if (kind == 3) {
    ForFootprint(tile, static_cast<u8>(element), [](i32 t, u8 e) {
      g_mapTiles[t].vehicleMask = static_cast<u16>(g_mapTiles[t].vehicleMask & ~Bit(e));
    });
    return;
  }
  MapTile& m = g_mapTiles[tile];
  if (m.occupantMask2 & Bit(element))
    m.occupantMask2 = static_cast<u16>(m.occupantMask2 & ~Bit(element));
  else if (m.occupantMask1 & Bit(element))
    m.occupantMask1 = static_cast<u16>(m.occupantMask1 & ~Bit(element));
}

// Clearing has to come first: a vehicle moving one element east shares six of its nine elements
// with its old footprint, and clearing afterwards would wipe those new marks.
void Map_MoveOccupant(i32 newTile, i8 newElement, i32 oldTile, i8 oldElement, i32 kind,
                      u8 side) {
  Map_ClearOccupied(oldTile, oldElement, kind);
  Map_SetOccupied(newTile, newElement, kind, side);
}

// 0 covers both side 0 and an element that was never marked; 255 is kept for positions off the
// map.
u8 Map_OccupantSideAt(i32 tile, i8 element) {
  if (!OnMap(tile) || element < 0 || element > 15) return 255;
  return (g_mapTiles[tile].occupantSideMask & Bit(element)) ? 1 : 0;
}

i16 Map_FortifiedElementTypeAt(i32 tile, u8 element) {
  if (!OnMap(tile) || element > 15) return -1;
  const i16 id = g_mapTiles[tile].elementIds[element];
  const i32 side = Map_OccupantSideAt(tile, static_cast<i8>(element));
  // An M tile spans 3 by 3 tiles. On a map 10 wide, tile 47 (row 4, column 7) falls in M tile 1 *
  // 3 + 2 = 5.
  const i32 mTile = (tile / g_mapWidth / 3) * (g_mapWidth / 3) + (tile % g_mapWidth) / 3;
  // A width that is no multiple of 3 leaves columns outside the M grid. On a map 10 wide, column 9
  // would otherwise count as the first M tile of the next row. Such tiles keep their plain
  // element.
  if ((tile % g_mapWidth) / 3 >= g_mapWidth / 3 || mTile >= g_mTileCount) return id;
  const i32 slot = Map_SidePresenceSlot(mTile, side);
  if (slot < 0) return id;
  return FortificationElementAt(slot, tile, element);
}

u16 Map_BuildingCodeAt(i32 tile, u8 element) {
  if (!OnMap(tile) || element > 15) return 0;
  const u16 code = g_mapTiles[tile].buildingCode;
  // These three codes hold for the whole tile. Under another code the answer depends on the
  // element: a type with no roof value gives 512, the rest give the tile's code.
  if (code == 0 || code == 256 || code == 512) return code;
  return TypeOf(g_mapTiles[tile].elementIds[element]).roof == 0 ? 512 : code;
}

bool Map_TileHasMarkedElement(i32 tile) {
  if (!OnMap(tile)) return false;
  for (i16 id : g_mapTiles[tile].elementIds)
    if (TypeOf(id).flags & (4 | 8)) return true;
  return false;
}

namespace {

// What a neighbouring element adds to the cover of one of type own.
void CoverPair(const ElementType& own, const ElementType& neighbour, i32 s, i32* cover,
               i32* protection) {
  *cover = 0;
  *protection = 0;
  if (neighbour.height == 0) return;
  // An element of kind 3 takes the neighbour's values as they stand, negative ones included, where
  // the other kinds cut them off at 0. Two neighbours of kind 3 give each other just a quarter, so
  // 200 becomes 50.
  if (own.kind == 3) {
    *cover = neighbour.cover[s];
    *protection = neighbour.protection[s];
    if (neighbour.kind == 3) {
      *cover >>= 2;
      *protection >>= 2;
    }
    return;
  }
  // A neighbour of kind 1 gives nothing to the elements beside it; CoverOrigin counts its cover
  // for whoever is on it.
  if (neighbour.kind == 1) return;
  *cover = neighbour.cover[s] > 0 ? neighbour.cover[s] : 0;
  *protection = neighbour.protection[s] > 0 ? neighbour.protection[s] : 0;
}

// One element toward a compass direction, as Map_StepPosition steps at element
// resolution, without its call; false where that leaves the map (or for no compass
// direction). The cover toward all eight directions takes it.
bool StepElement(i32 direction, i32* tile, u8* element) {
  // Moves the caller's position in place. When the second half of a diagonal fails, the first half
  // has already been made, so after false the position must not be used.
  i32& t = *tile;
  u8& e = *element;
  const auto north = [&] {
    if (e >= 4) {
      e = static_cast<u8>(e - 4);
    } else {
      // Crossing the upper edge lands in the bottom row of the tile above: on a map 10 wide,
      // element 2 of tile 13 becomes element 14 of tile 3.
      if (t < g_mapWidth) return false;
      t -= g_mapWidth;
      e = static_cast<u8>(e + 12);
    }
    return true;
  };
  const auto east = [&] {
    if (e % 4 != 3) {
      e = static_cast<u8>(e + 1);
    } else {
      if (t % g_mapWidth == g_mapWidth - 1) return false;
      t += 1;
      e = static_cast<u8>(e - 3);
    }
    return true;
  };
  const auto south = [&] {
    if (e < 12) {
      e = static_cast<u8>(e + 4);
    } else {
      if (t >= g_mapTileCount - g_mapWidth) return false;
      t += g_mapWidth;
      e = static_cast<u8>(e - 12);
    }
    return true;
  };
  const auto west = [&] {
    if (e % 4 != 0) {
      e = static_cast<u8>(e - 1);
    } else {
      if (t % g_mapWidth == 0) return false;
      t -= 1;
      e = static_cast<u8>(e + 3);
    }
    return true;
  };
  // Directions run clockwise from north at 0, with the diagonals odd.
  switch (direction) {
    case 0: return north();
    case 1: return north() && east();
    case 2: return east();
    case 3: return east() && south();
    case 4: return south();
    case 5: return south() && west();
    case 6: return west();
    case 7: return west() && north();
    default: return false;
  }
}

// The element a cover is asked for, with what it gives by itself.
struct CoverOrigin {
  i32 tile;
  u8 e;
  const ElementType* own;
  i32 s;
  // The position's own cover and protection, the starting point for each direction.
  i32 c, p;

  // Reads the tile unchecked, so callers test OnMap first. Kinds 1 and 2 give their own values in
  // full and kind 4 three quarters, so 200 becomes 150; other kinds start from nothing.
  CoverOrigin(i32 t, u8 element, i8 stance) : tile(t), e(element > 15 ? 5 : element) {
    own = &TypeOf(g_mapTiles[tile].elementIds[e]);
    s = Stance(stance);
    c = p = 0;
    if (own->kind == 1 || own->kind == 2) {
      c = own->cover[s];
      p = own->protection[s];
    } else if (own->kind == 4) {
      c = (3 * own->cover[s]) >> 2;
      p = (3 * own->protection[s]) >> 2;
    }
  }

  // The cover toward a direction other than up and down, from the three elements that
  // way, reached by step; 1 when one of them holds a vehicle of the side. The elements
  // looked at go to `walked` when given, each as its tile's place around this one (0..8)
  // times 16 plus the element.
  template <class Step>
  u8 Toward(i32 direction, u8 side, i32* cover, i32* protection, Step step,
            u8 (*walked)[3] = nullptr, u8* walkedCount = nullptr) const {
    // Each element can raise the result by its weight: the first counts in full, the second three
    // quarters, the third half. Starting from 0, neighbour covers of 100, 160 and 300 give 100,
    // then 120, then 150.
    i32 cv = c, pv = p;
    u8 sheltered = 0;
    i32 t = tile;
    u8 at = e;
    if (walkedCount) *walkedCount = 0;
    for (i32 i = 0; i < 3; ++i) {
      if (!step(direction, &t, &at)) break;
      if (walked) {
        // Three elements reach at most one tile away, so the place is 0 to 8 with 4 for the tile
        // itself. Element 6 of the same tile is stored as 4 * 16 + 6 = 70, and the largest value,
        // 143, fits in a byte.
        const i32 dx = t % g_mapWidth - tile % g_mapWidth, dy = t / g_mapWidth - tile / g_mapWidth;
        (*walked)[i] = static_cast<u8>(((dy + 1) * 3 + dx + 1) * 16 + at);
        *walkedCount = static_cast<u8>(i + 1);
      }
      const MapTile& m = g_mapTiles[t];
      // Tested before the breaks below, so a vehicle on the element that ends the walk still
      // shelters, while one further on is not seen.
      if ((m.vehicleMask & Bit(at)) && ((m.occupantSideMask & Bit(at)) ? 1 : 0) == side)
        sheltered = 1;
      const ElementType& type = TypeOf(m.elementIds[at]);
      i32 nc, np;
      CoverPair(*own, type, s, &nc, &np);
      if (i == 0) {
        if (nc > cv) cv = nc;
        if (np > pv) pv = np;
        // Two neighbours with flag 16, or a neighbour of kind 5 whose ground is no higher, end the
        // walk. The result is then half the own type's table values, whatever had been gathered
        // before.
        if (((own->flags & 16) && (type.flags & 16)) ||
            (type.kind == 5 && m.groundHeight[at] <= g_mapTiles[tile].groundHeight[e])) {
          cv = own->cover[s] / 2;
          pv = own->protection[s] / 2;
          break;
        }
        // Enough cover ends the walk early, which also limits the elements searched for a
        // sheltering vehicle. The limit is 350 here and 250 after the second element.
        if (cv >= 350) break;
      } else if (i == 1) {
        // Just the cover shrinks with distance; protection counts in full, but only from an
        // element that gives some cover.
        if (nc > 0) {
          if (3 * nc / 4 > cv) cv = 3 * nc / 4;
          if (np > pv) pv = np;
        }
        if (cv >= 250) break;
      } else if (nc > 0) {
        if (nc / 2 > cv) cv = nc / 2;
        if (np > pv) pv = np;
      }
    }
    *cover = cv;
    *protection = pv;
    return sheltered;
  }
};

// The terrain's cover around an element, what no mark changes, kept while the terrain
// is held (scoped to the hold: the store registers with it and is emptied at both ends),
// with the elements each direction's walk looks at: the shelter of a vehicle of the side
// on one of them is looked up live.
class HeldCovers {
 public:
  struct Covers {
    // False until At has filled the entry, so an entry of zeros is not taken for a real answer.
    bool kept = false;
    i32 cover[8] = {};
    i32 protection[8] = {};
    u8 walked[8][3] = {};
    u8 walkedCount[8] = {};
    u16 reach[9] = {};  // the elements any walk looks at, by tile around (0..8)
    u8 through[9] = {};  // the directions whose walks look at the tile around, a bit each

    // The elements some walk looks at that hold a vehicle of the side, by tile around;
    // false when there are none.
    bool ShelterMarks(i32 tile, u8 side, u16 marks[9]) const {
      u16 any = 0;
      for (i32 around = 0; around < 9; ++around) {
        marks[around] = 0;
        // Besides saving work, this keeps the index below on the map: reach has bits just for
        // tiles a walk really stepped onto.
        if (!reach[around]) continue;
        const MapTile& m = g_mapTiles[tile + (around / 3 - 1) * g_mapWidth + around % 3 - 1];
        // A side other than 0 or 1 matches nothing, the same answer the side comparison in Toward
        // gives.
        const u16 sideMarks = side == 1 ? m.occupantSideMask : side == 0 ? ~m.occupantSideMask : 0;
        marks[around] = static_cast<u16>(m.vehicleMask & sideMarks & reach[around]);
        any = static_cast<u16>(any | marks[around]);
      }
      return any != 0;
    }

    // The directions whose walks meet one of those, a bit each: only the walks through a
    // tile with such a mark are looked at.
    u8 ShelteredBy(const u16 marks[9]) const {
      // A first sieve by tile: a direction is left out when none of the tiles it passes has a
      // mark. The loop below then checks the exact elements.
      u8 maybe = 0;
      for (i32 around = 0; around < 9; ++around)
        if (marks[around]) maybe = static_cast<u8>(maybe | through[around]);
      u8 sheltered = 0;
      for (i32 d = 0; d < 8; ++d) {
        if (!(maybe & (1u << d))) continue;
        for (i32 i = 0; i < walkedCount[d]; ++i)
          if (marks[walked[d][i] / 16] & Bit(walked[d][i] % 16)) {
            sheltered = static_cast<u8>(sheltered | (1u << d));
            break;
          }
      }
      return sheltered;
    }

    // The single-direction form of the same lookup. It reads the masks as they are now, so
    // vehicles may move during a hold without making the kept covers wrong.
    u8 Sheltered(i32 tile, i32 direction, u8 side) const {
      for (i32 i = 0; i < walkedCount[direction]; ++i) {
        const i32 around = walked[direction][i] / 16;
        const i32 t = tile + (around / 3 - 1) * g_mapWidth + around % 3 - 1;
        const u16 bit = Bit(walked[direction][i] % 16);
        const MapTile& m = g_mapTiles[t];
        if ((m.vehicleMask & bit) && ((m.occupantSideMask & bit) ? 1 : 0) == side) return 1;
      }
      return 0;
    }
  };

  // The kept covers at (tile, element, stance) while the terrain is held; null otherwise.
  static const Covers* At(i32 tile, u8 element, i8 stance) {
    // Null tells the caller to work the cover out itself. The tile must be on the map, as it is
    // not checked here.
    if (!Map_TerrainHeld()) return nullptr;
    if (tiles_.empty() || tiles_.size() != static_cast<size_t>(g_mapTileCount) * 4) {
      // Without a registered Empty nothing would clear the store when the hold ends, so if no slot
      // is free nothing is kept at all.
      if (!registered_) registered_ = Map_OnTerrainHold(Empty);
      if (!registered_) return nullptr;
      if (!tiles_.empty()) return nullptr;  // the map cannot change while held
      tiles_.resize(static_cast<size_t>(g_mapTileCount) * 4);
      if (tiles_.empty()) return nullptr;
    }
    const u8 e = element > 15 ? 5 : element;
    // Four stance blocks per tile: tile 10 at stance 2 is block 42. A block of sixteen elements is
    // allocated on first use, so positions nobody asks about cost one pointer.
    auto& block = tiles_[static_cast<size_t>(tile) * 4 + static_cast<size_t>(Stance(stance))];
    if (!block) block = std::make_unique<std::array<Covers, 16>>();
    Covers& c = (*block)[e];
    if (!c.kept) {
      const CoverOrigin origin(tile, element, stance);
      for (i32 d = 0; d < 8; ++d) {
        // The side passed is arbitrary and the returned shelter is dropped: neither the path nor
        // the cover depends on the side, so one entry serves both.
        origin.Toward(d, 0, &c.cover[d], &c.protection[d], StepElement, &c.walked[d],
                      &c.walkedCount[d]);
        for (i32 i = 0; i < c.walkedCount[d]; ++i) {
          const i32 around = c.walked[d][i] / 16;
          c.reach[around] = static_cast<u16>(c.reach[around] | Bit(c.walked[d][i] % 16));
          c.through[around] = static_cast<u8>(c.through[around] | (1u << d));
        }
      }
      c.kept = true;
    }
    return &c;
  }

 private:
  // Swapping with an empty vector gives the memory back, which clear() alone would not do for the
  // vector itself. Pointers returned by At end here, so none may be kept past the hold.
  static void Empty() { std::vector<std::unique_ptr<std::array<Covers, 16>>>().swap(tiles_); }

  static inline bool registered_ = false;
  static inline std::vector<std::unique_ptr<std::array<Covers, 16>>> tiles_;
};

}  // namespace

// Gives the bare pair rule, before the weights for distance that Toward applies. The type ids
// index the table unchecked.
void Map_ElementCoverPair(i16 ownType, i16 neighbourType, i8 stance, i32* cover,
                          i32* protection) {
  CoverPair(TypeOf(ownType), TypeOf(neighbourType), Stance(stance), cover, protection);
}

// Off the map it returns 0 and leaves cover and protection untouched, so a caller that may ask
// there should set them beforehand.
u8 Map_CoverAtPosition(i32 tile, u8 element, i8 stance, i8 threatDirection, u8 side,
                       i32* cover, i32* protection) {
  if (!OnMap(tile)) return 0;
  const CoverOrigin origin(tile, element, stance);
  if (threatDirection == 8) {
    *cover = 40 * origin.own->overheadCover;
    *protection = origin.own->roof;
    return 0;
  }
  // These two directions mean no cover at all, even that of the element itself.
  if (threatDirection == 9 || threatDirection == -1) {
    *cover = 0;
    *protection = 0;
    return 0;
  }
  if (threatDirection >= 0 && threatDirection < 8) {
    // The terrain part comes from the store, while shelter is looked up anew for the given side.
    if (const HeldCovers::Covers* kept = HeldCovers::At(tile, element, stance)) {
      *cover = kept->cover[threatDirection];
      *protection = kept->protection[threatDirection];
      return kept->Sheltered(tile, threatDirection, side);
    }
  }
  return origin.Toward(threatDirection, side, cover, protection, [](i32 d, i32* t, u8* e) {
    return Map_StepPosition(static_cast<i8>(d), t, e, 1) == 1;
  });
}

// Fills all eight directions with what Map_CoverAtPosition gives for each one. Off the map just
// sheltered is written; cover and protection keep the caller's values.
void Map_CoverAroundPosition(i32 tile, u8 element, i8 stance, u8 side, i32 cover[8],
                             i32 protection[8], u8 sheltered[8]) {
  if (!OnMap(tile)) {
    for (i32 d = 0; d < 8; ++d) sheltered[d] = 0;
    return;
  }
  if (const HeldCovers::Covers* kept = HeldCovers::At(tile, element, stance)) {
    u16 marks[9];
    // With no vehicle of the side near, the search by direction is skipped altogether.
    const u8 shelter = kept->ShelterMarks(tile, side, marks) ? kept->ShelteredBy(marks) : 0;
    for (i32 d = 0; d < 8; ++d) {
      cover[d] = kept->cover[d];
      protection[d] = kept->protection[d];
      sheltered[d] = (shelter >> d) & 1;
    }
    return;
  }
  const CoverOrigin origin(tile, element, stance);
  for (i32 d = 0; d < 8; ++d)
    sheltered[d] = origin.Toward(d, side, &cover[d], &protection[d], StepElement);
}

i32 Map_TileFireLevel(i32 tile) {
  if (!OnMap(tile)) return 0;
  return (g_mapTiles[tile].fire & 15) * 64;
}

// The low four bits of fire hold the level, capped at 7: 6 plus 3 gives 9, stored as 7. Bit 16 is
// set by a positive delta with burning 1 and dropped once the level is 0; the higher bits are
// kept.
void Map_AddTileFire(i32 tile, i8 delta, i8 burning) {
  if (!OnMap(tile)) return;
  MapTile& m = g_mapTiles[tile];
  i32 level = ((m.fire & 15) + delta) & 15;
  u8 fire = m.fire;
  if (delta >= 1 && burning == 1) fire = static_cast<u8>(fire | 16);
  if (level >= 8) level = 7;
  if (level == 0) fire = static_cast<u8>(fire & ~16);
  m.fire = static_cast<u8>((fire & ~15) | level);
}

// The ten presence slots alternate between the sides, even ones for side 0 and odd ones for side
// 1, hence the step of 2.
bool Map_IsSideInMTile(i32 mTile, i32 side) {
  if (side != 0 && side != 1) return false;
  if (!g_mTiles || mTile < 0 || mTile >= g_mTileCount) return false;
  for (i32 slot = side; slot < 10; slot += 2)
    if (g_mTiles[mTile].presence[slot]) return true;
  return false;
}

// Returns the side's lowest filled slot, or -1. Unlike Map_IsSideInMTile it treats a side other
// than 0 as side 1.
i32 Map_SidePresenceSlot(i32 mTile, i32 side) {
  if (!g_mTiles || mTile < 0 || mTile >= g_mTileCount) return -1;
  for (i32 slot = side == 0 ? 0 : 1; slot < 10; slot += 2)
    if (g_mTiles[mTile].presence[slot]) return slot;
  return -1;
}

// Grows with the square of the level and is cut to a whole number twice, so the order of the
// divisions matters. Value 100 at level 10 gives 12000 / 128 = 93, then 930 / 128 = 7.
i32 Map_ScaleByLevel(i32 value, i32 trait) {
  const i32 level = static_cast<i32>(INT_TraitToLevel(trait));
  return ((level * value * 12) / 128) * level / 128;
}

namespace {

// Counts holds, so nested ones work: an inner release leaves the stores filled for the outer hold.
i32 g_terrainHolds = 0;
constexpr i32 kTerrainStores = 8;
void (*g_terrainStores[kTerrainStores])() = {};

void EmptyTerrainStores() {
  for (auto* empty : g_terrainStores)
    if (empty) empty();
}

}  // namespace

// The stores are emptied at the first hold, so nothing older is reused, and at the last release,
// so nothing outlives the terrain it came from. A release without a hold is ignored.
void Map_HoldTerrain(bool held) {
  if (held) {
    if (g_terrainHolds++ == 0) EmptyTerrainStores();
  } else if (g_terrainHolds > 0 && --g_terrainHolds == 0) {
    EmptyTerrainStores();
  }
}

bool Map_TerrainHeld() { return g_terrainHolds > 0; }

// Registering the same function again finds its slot and returns true without taking a second one.
// False means all eight slots belong to other stores, and the caller must then keep nothing.
bool Map_OnTerrainHold(void (*empty)()) {
  for (auto*& slot : g_terrainStores) {
    if (!slot) slot = empty;
    if (slot == empty) return true;
  }
  return false;
}
