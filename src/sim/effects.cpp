// The map effect tables: fire and smoke spots, and timed terrain changes.
#include "sim/sim_local.h"

#include "data/data.h"

#include <algorithm>
#include <cstdlib>

// Keeps two heap tables for changes to the map and fills and clears the slots of the fire and
// smoke one. Weap_AllocEffectTables must succeed before a spot can take a slot; without the table,
// adding still puts fire on the tiles but records nothing. A slot is free when its level is 0,
// which is why zeroed memory is a valid empty table. g_effectSlotCount is one past the highest
// slot used since allocation, and clearing a slot does not lower it.
EffectSlot* g_effectSlots = nullptr;
TimedTerrainEvent* g_timedTerrainEvents = nullptr;
i32 g_effectSlotCount = 0;

bool Weap_AllocEffectTables() {
  // A new data set starts with an empty view of map changes; a reload must not keep the
  // blocks of the last one.
  std::free(g_timedTerrainEvents);
  std::free(g_effectSlots);
  g_timedTerrainEvents = static_cast<TimedTerrainEvent*>(
      std::calloc(kTimedTerrainEventCount, sizeof(TimedTerrainEvent)));
  g_effectSlots = static_cast<EffectSlot*>(std::calloc(kEffectSlotCount, sizeof(EffectSlot)));
  g_effectSlotCount = 0;
  return g_timedTerrainEvents && g_effectSlots;
}

namespace {

bool OnMap(u32 tile) { return g_mapTiles && tile < static_cast<u32>(g_mapTileCount); }

// A step off the map reaches nothing.
bool Step(i8 direction, i32* tile) {
  return Map_StepPosition(direction, tile, nullptr, 0) == 1;
}

}  // namespace

void Weap_AddEffectSpot(u32 tile, u8 subElement, u32 spread, i8 amount, u8 extra, u8 kind) {
  const i32 at = static_cast<i32>(tile);
  Map_AddTileFire(at, amount, kind == 1 ? 1 : 0);
  i32 level = amount;
  if (kind == 1) {
    // Integer halving can end the spot here: amount 1 on a tile without a building gives level 0,
    // and no slot is taken.
    if (OnMap(tile) && g_mapTiles[tile].buildingCode == 0) level /= 2;
  } else if (OnMap(tile)) {
    if (spread <= 2) {
      i32 t = at;
      for (u32 n = 0; n < (spread <= 1 ? 1u : 2u) && Step(0, &t); ++n)
        Map_AddTileFire(t, amount, 0);
    } else {
      for (i8 d = 0; d < 8; ++d) {
        i32 t = at;
        if (Step(d, &t)) Map_AddTileFire(t, amount, 0);
      }
    }
  }
  if (level < 1 || level > 7 || !g_effectSlots) return;
  i32 index = 0;
  while (index < kEffectSlotCount && g_effectSlots[index].level != 0) ++index;
  if (index == kEffectSlotCount) return;
  EffectSlot& slot = g_effectSlots[index];
  slot.tile = tile;
  slot.subElement = subElement;
  slot.level = static_cast<u8>(level);
  slot.startLevel = static_cast<u8>(level);
  slot.spread = spread;
  slot.extra = extra;
  slot.kind = kind;
  if (kind == 1) {
    const i32 flammable = OnMap(tile) ? g_mapTiles[tile].flammable : 0;
    // Level 3 on flammable 2 lasts 3 * 2 * 500 + 100 = 3100; on flammable 0 it lasts 100.
    slot.lifetime = level * flammable * 500 + 100;
    INT_UpdateAiCellFire(tile);
  } else {
    // Spread 1 at level 3 gives ((1 + 2) * 3 + 1) * 100 = 1000.
    slot.lifetime = static_cast<i32>(((spread + 2u) * static_cast<u32>(level) + 1u) * 100u);
  }
  slot.timeLeft = slot.lifetime;
  g_effectSlotCount = std::max(g_effectSlotCount, index + 1);
  INT_StartEffectSpot(index);
}

void Weap_ResetEffectSlot(i32 index) {
  if (!g_effectSlots || index < 0 || index >= kEffectSlotCount) return;
  EffectSlot& slot = g_effectSlots[index];
  slot.tile = 0xFFFFFFFFu;
  slot.subElement = 255;
  slot.level = 0;
  slot.startLevel = 0;
  slot.spread = 0;
  slot.extra = 0;
  slot.kind = 0;
  slot.timeLeft = 0;
  slot.lifetime = 0;
}
