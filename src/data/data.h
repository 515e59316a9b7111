// Game data, map and scenario set-up: what other subsystems call. The files of
// src/data/ share the topic headers data/tables.h, data/map.h and data/setup.h.
#pragma once

#include "data/data_types.h"

// The Battle object, as far as the map loader and the reports read it.
constexpr i32 kControlGridColumns = 160;
constexpr i32 kControlGridRows = 40;
struct Battle {
  u8 replaying;  // 1 while a recording is replayed
  char mapName[64];
  // Region holder per region, column-major (x * 40 + y): a player slot 0..9, 10 nobody.
  u8 controlGrid[kControlGridColumns * kControlGridRows];
};
extern Battle* g_battle;
const char* Battle_GetMapName(const Battle* battle);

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

// Loads the six type tables: 1, or a fatal data error (it does not return then).
i32 Tbl_LoadDataTables();
void Tbl_FreeDataTables();

// Per player slot; only slots below the number of players are used.
extern Soldier* g_soldiers[kMaxPlayers];
extern i16 g_soldierCount[kMaxPlayers];
extern Team* g_teams[kMaxPlayers];
extern i16 g_teamCount[kMaxPlayers];
extern i16 g_teamCapacity[kMaxPlayers];
extern Vehicle* g_vehicles[kMaxPlayers];
extern u8 g_vehicleCount[kMaxPlayers];

// The battle map: g_mapTileCount tiles.
extern i32 g_mapTileCount;
// 1, or a fatal data error (-1 when the fatal error returns).
i32 Map_LoadMapTileData(const char* path);
void Map_FreeMapTiles();
// The terrain line of sight between two positions: 1 when it is clear.
u8 Map_TraceTerrainLine(u32 tileA, u8 elementA, u8 stanceA, u32 vehicleA, u8 onGroundA,
                        u32 tileB, u8 elementB, u8 stanceB, u32 vehicleB, u8 onGroundB,
                        u32* hindrance, u32* hinderedTile, u8* hinderedElement,
                        u32* reachedTile, u8* reachedElement, u32* tiles);
