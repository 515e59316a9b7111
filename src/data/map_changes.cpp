// The map-change log: lasting changes of the battlefield (dug positions, destroyed
// terrain, wrecks) kept for the later battles of an engagement, and their replay onto
// the map when such a battle starts.
#include "data/battle.h"

#include "data/map.h"
#include "sim/sim.h"

#include <cstring>
#include <new>

namespace {

// The replay goes from the newest record back to the oldest, so this cap keeps the latest wrecks
// that could be placed and leaves out the earlier ones.
constexpr i32 kMaxReplayedWrecks = 16;
constexpr i32 kEntriesBetweenMarks = 299;
constexpr i16 kKeptElementType = 112;
constexpr u8 kNoVehicleType = 255;
constexpr u8 kKeptFlagBits = 0xC0;

// Packs kind into bits 0 to 2 and the three flags into bits 3, 4 and 5; ReplayTerrainChange takes
// them apart with the same shifts. Kind 5 with flagA and flagC set gives 5 + 8 + 32 = 45. Bits 6
// and 7 are carried over from the old byte.
u8 FlagsByte(u8 old, u8 kind, u8 flagA, u8 flagB, u8 flagC) {
  return static_cast<u8>((old & kKeptFlagBits) | (flagC & 1) << 5 | (flagB & 1) << 4 |
                         (flagA & 1) << 3 | (kind & 7));
}

bool OnMap(u32 tile, u8 element) {
  return g_mapTiles && tile < static_cast<u32>(g_mapTileCount) && element < 16;
}

void ReplayTerrainChange(const MapChange& c) {
  // The type is read before INT_ChangeTerrain runs, because afterwards the element may hold
  // another one and the test for type 112 below would fail.
  const i16 before = Map_ElementTypeAt(static_cast<i32>(c.tile), c.element);
  const i32 event = INT_ChangeTerrain(c.tile, static_cast<i8>(c.element), c.flags & 7, -1, 0,
                                      (c.flags >> 3) & 1, (c.flags >> 4) & 1, (c.flags >> 5) & 1,
                                      0, 0, 0, 0);
  if (before != kKeptElementType) return;
  g_mapTiles[c.tile].elementIds[c.element] = kKeptElementType;
  if (event >= 0 && event < kTimedTerrainEventCount && g_timedTerrainEvents)
    g_timedTerrainEvents[event].extra = c.facing;
}

}  // namespace

void Battle_LogMapChange(u32 tile, u8 element, u8 kind, u8 flagA, u8 flagB, u8 flagC,
                         u8 vehicleType, u8 facing, i32 value, Battle* battle) {
  Battle* b = battle ? battle : g_battle;
  if (!b) return;
  // The log is allocated on first use. The trailing () zeroes the records, so the two bits that
  // FlagsByte keeps start out clear.
  if (b->mapChangeCount == kNoMapChangeLog || !b->mapChangeLog) {
    delete[] b->mapChangeLog;
    b->mapChangeLog = new (std::nothrow) MapChange[kMapChangeCapacity]();
    if (!b->mapChangeLog) {
      // Putting the sentinel back makes a replay skip this battle and lets the next logged change
      // try the allocation again.
      b->mapChangeCount = kNoMapChangeLog;
      Battle_FatalNoMemory();
      return;
    }
    b->mapChangeCount = 0;
  }
  // A full log drops its oldest record and moves the rest down one place, so the records stay in
  // the order they were logged.
  if (b->mapChangeCount >= kMapChangeCapacity) {
    std::memmove(&b->mapChangeLog[0], &b->mapChangeLog[1],
                 sizeof(MapChange) * (kMapChangeCapacity - 1));
    b->mapChangeCount = kMapChangeCapacity - 1;
  }
  MapChange& c = b->mapChangeLog[b->mapChangeCount];
  c.tile = tile;
  c.element = element;
  c.flags = FlagsByte(c.flags, kind, flagA, flagB, flagC);
  c.vehicleType = vehicleType;
  c.facing = facing;
  c.value = value;
  ++b->mapChangeCount;
}

void Battle_ReplayMapChanges(Battle* battle) {
  if (!battle || !battle->mapChangeLog || battle->mapChangeCount == kNoMapChangeLog) return;
  const i32 count = battle->mapChangeCount < kMapChangeCapacity ? battle->mapChangeCount
                                                                : kMapChangeCapacity;
  i32 wrecks = 0;
  i32 walked = 0;
  for (i32 i = count - 1; i >= 0; --i) {
    const MapChange& c = battle->mapChangeLog[i];
    // A record naming a place off this map (a log of another map, a damaged image) would
    // index past the tiles.
    if (OnMap(c.tile, c.element)) {
      if (c.vehicleType != kNoVehicleType) {
        // Only a placement that returns 1 adds a wreck and counts towards the cap.
        if (wrecks < kMaxReplayedWrecks &&
            SCN_PlaceVehicle(static_cast<i32>(c.tile), c.element, c.vehicleType, c.facing, false,
                             -1) == 1) {
          VActor_AddWreck(nullptr, c.vehicleType, c.tile, c.element, c.facing);
          ++wrecks;
        }
      } else if (c.value == -1) {
        ReplayTerrainChange(c);
      }
    }
    ++walked;
    // Skipped records count as walked too. A walk of 600 records makes this call after the 299th
    // and the 598th; i > 0 rules it out after the last record.
    if (walked % kEntriesBetweenMarks == 0 && i > 0) BView_PlaceTimedMarks();
  }
}
