// The map effect tables: fire and smoke spots, and timed terrain changes.
#include "sim/sim_local.h"

#include <cstdlib>

EffectSlot* g_effectSlots = nullptr;
TimedTerrainEvent* g_timedTerrainEvents = nullptr;

bool Weap_AllocEffectTables() {
  // A new data set starts with an empty view of map changes; a reload must not keep the
  // blocks of the last one.
  std::free(g_timedTerrainEvents);
  std::free(g_effectSlots);
  g_timedTerrainEvents = static_cast<TimedTerrainEvent*>(
      std::calloc(kTimedTerrainEventCount, sizeof(TimedTerrainEvent)));
  g_effectSlots = static_cast<EffectSlot*>(std::calloc(kEffectSlotCount, sizeof(EffectSlot)));
  return g_timedTerrainEvents && g_effectSlots;
}
