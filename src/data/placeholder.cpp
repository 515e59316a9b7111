// Stand-ins for the game data until its issues land: no tables, no scenario, and the
// start goes on.
#include "data/data.h"

Battle* g_battle = nullptr;
BattleScenario* g_battleScenario = nullptr;

void BattleScenario::FreeControlCells() {}

// The type tables so far; the map list, battle groups and pools follow with their issues.
i32 Battle_InitGameData() { return Tbl_LoadDataTables(); }
void SCN_ReleaseScenarioData() {}
