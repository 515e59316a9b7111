// Stand-ins for the game data until its issues land: no tables, no scenario, and the
// start goes on.
#include "data/data.h"

Battle* g_battle = nullptr;
BattleScenario* g_battleScenario = nullptr;

void BattleScenario::FreeControlCells() {}

i32 Battle_InitGameData() { return 1; }
void SCN_ReleaseScenarioData() {}
void Tbl_FreeDataTables() {}
