// The release of a battle's per-player blocks.
#include <cstdlib>

#include "data/data.h"
#include "data/map.h"
#include "sim/sim.h"

// Frees every per-battle block there is so far; each pointer is cleared, so it may run
// twice.
void SCN_ReleaseScenarioData() {
  for (i32 player = 0; player < kMaxPlayers; ++player) {
    std::free(g_teams[player]);
    g_teams[player] = nullptr;
    g_teamCount[player] = 0;
    g_teamCapacity[player] = 0;
    std::free(g_vehicles[player]);
    g_vehicles[player] = nullptr;
    g_vehicleCount[player] = 0;
    std::free(g_soldiers[player]);
    g_soldiers[player] = nullptr;
    g_soldierCount[player] = 0;
  }
  Map_FreeMapTiles();
  COM_CombatLog(__FILE__, __LINE__, 0, COMBAT_LOG_SHUT);
}
