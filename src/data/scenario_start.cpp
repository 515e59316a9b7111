// The start-up load of the game data, the scenario's victory values, and the calls the
// scenario builder makes to give a scenario its forces.
#include "data/scenario.h"

#include "data/tables.h"

#include <cstring>

u32 g_ammoChanceTable[4] = {};
i32 g_victoryValues[kVictoryLocations] = {};
bool g_gameDataLoaded = false;

namespace {

constexpr i32 kLowestVictoryValue = 50;
constexpr i32 kHighestVictoryValue = 200;

}  // namespace

i32 Battle_InitGameData() {
  if (g_gameDataLoaded) return 1;
  g_gameDataLoaded = true;
  const u32 chances[4] = {39, 77, 103, 128};
  std::memcpy(g_ammoChanceTable, chances, sizeof chances);
  if (Tbl_LoadDataTables() != 1 || !Map_ListMaps()) return -1;
  if (!BG_CreateDefaultBattleGroups(&g_battleGroups, &g_battleGroupCount)) return -1;
  return BG_BuildRequisitionPools(g_requisitionPools) ? 1 : -1;
}

void Battle_LoadVictoryValues(Battle*) {
  for (i32 i = 0; i < kVictoryLocations; ++i) {
    const VictoryLocation* v = g_battleScenario ? g_battleScenario->VictoryRecord(i) : nullptr;
    const bool counts = v && v->value >= kLowestVictoryValue && v->value <= kHighestVictoryValue;
    g_victoryValues[i] = counts ? v->value : 0;
  }
}

void SCN_BeginScenarioForces(BattleScenario* scenario) {
  scenario->GetRosterSet().Clear();
  SCN_ClearNameFlags();
}

i32 SCN_AddScenarioTeam(BattleScenario* scenario, u8 side, const char* teamType) {
  if (side > 1 || !teamType || !g_teamTypes[side]) return -1;
  i16 type = -1;
  for (i32 t = 0; t < g_teamTypeCount[side] && type < 0; ++t)
    if (std::strcmp(g_teamTypes[side][t].name, teamType) == 0) type = static_cast<i16>(t);
  if (type < 0) return -1;

  RosterSet& rosters = scenario->GetRosterSet();
  i32 r = rosters.FirstRosterOfSide(side);
  // The side's roster is made from the side's own default group and draws on the
  // battle's copy of that group's pool, which the set-up adds in side order.
  if (r < 0) r = rosters.AddRoster(side, side, 0, 0);
  BattleGroupRoster* roster = rosters.at(r);
  if (!roster) return -1;
  const i32 team = SCN_AddSetupTeam(type, side, &roster->setup,
                                    static_cast<u32>(roster->setup.teamCount));
  if (team >= 0) roster->needsRequisition = 0;
  return team;
}
