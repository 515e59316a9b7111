// Subsystem 2, game data, map and scenario set-up. Until its issues land these are
// placeholders for what the application frame calls.
#pragma once

#include "app/app.h"

struct Battle {
  u8 replaying;  // 1 while a recording is replayed
};
extern Battle* g_battle;

class BattleScenario {
 public:
  virtual ~BattleScenario() = default;
  void FreeControlCells();
};
extern BattleScenario* g_battleScenario;

// Data tables, map list, default battle groups and requisition pools: +1 or -1 go on,
// 0 stops the start.
i32 Battle_InitGameData();
void SCN_ReleaseScenarioData();
void Tbl_FreeDataTables();
