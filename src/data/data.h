// Game data, map and scenario set-up: what other subsystems call. The files of
// src/data/ share the topic headers data/tables.h, data/map.h, data/setup.h and
// data/battle.h.
#pragma once

#include "data/data_types.h"

#include <cstdio>

// The Battle object: the engagement being fought, as every subsystem reads it.
constexpr i32 kControlGridColumns = 160;
constexpr i32 kControlGridRows = 40;
constexpr i32 kControlGridCells = kControlGridColumns * kControlGridRows;
constexpr i32 kBriefingLength = 4096;
constexpr i32 kVictoryLocations = 16;
constexpr i32 kNamedPoints = 16;
constexpr i32 kFortificationSets = 10;

// One battle-group entry of a side.
struct EngagementEntry {
  u32 battleGroup;  // into g_battleGroups
  i8 state;         // -1 or 0
  u32 battleIndex;  // the battle in which the group enters
  i8 flag;          // -1 or 0
};

// The engagement head as a scenario file stores it.
struct EngagementRecord {
  char name[260];
  char description[52];
  u32 kind;  // 1 a single battle; 2 and 3 several
  u32 version;
  u8 battleCount;  // 1..25
  u32 engagementMode;
  u8 hasRosters;
  char briefing[2][kBriefingLength];
  u32 sideSetting[2];
  u32 entryCount[2];
  EngagementEntry* entries[2];
  i8 forceSource[2];  // -1 none, 10 after a scenario was loaded, 0 or 1 a side
  u32 currentBattle;
  u32 ammoLevel[2];  // 0..3
};

// Stored whole (6464 bytes); the unnamed words are the front end's and pass unchanged.
struct BattleSettings {
  u8 head;  // 255 when reset
  u8 reserved1[3];
  u32 word4;
  u32 word8;  // 3 when reset
  u32 sideWords[2][3];
  u8 sideBytes[2][3];
  u8 byte42;
  u8 timeLimited;
  u8 endWhenBeaten;
  u8 beatenGrace;
  u8 reserved46[2];
  i32 endTime;  // clock units
  u32 word52;
  // One byte per MTile cell, (column, row) at column * 40 + row: 0 Army zone, 1 OPFOR
  // zone, 10 neutral.
  u8 controlGrid[kControlGridCells];
  u16 battleNumber;
  u16 battleTotal;
  u32 flag;
};

struct MapChange {
  u32 tile;
  u8 element;
  u8 flags;  // bits 0..2 kind, bits 3, 4, 5 flags
  u8 vehicleType;  // 255 none
  u8 facing;
  i32 value;  // -1 for a terrain change
};

struct VictoryLocation {
  i32 x;  // MTile column
  i32 y;  // MTile row
  i32 value;  // 0 no location
  char name[20];
  i32 holder;
};

struct NamedPoint {
  i32 x;
  i32 y;
  char name[24];
};

// Off-map support of one side; its fields come with the support rules.
struct SideSupport {
  u32 state[8];
};

struct MapBlock {
  i8 slot;  // the current slot, always 0
  u8 head[4];
  u32 version;
  u32 word;
  VictoryLocation locations[kVictoryLocations];
  NamedPoint points[kNamedPoints];
  char mapName[24];
  char headerName[50];
  i32 mapWidth;  // in tiles
  i32 mapHeight;
  u8 tail[5];
  char sideText[2][4096];
  SideSupport support[2];
};

class FortificationSet {
 public:
  virtual ~FortificationSet() = default;
};

class RosterSet;
class PoolSet;

struct Battle {
  EngagementRecord engagement;
  BattleSettings settings;
  char scenarioPath[260];
  i32 resultRecords[4][11];
  u32 imageVersion;
  u16 mapChangeCount;  // 65535 no log
  MapChange* mapChangeLog;
  u8* holderCodes;  // 16 bytes: the holder of each victory location
  RosterSet* rosters;
  PoolSet* pools;
  u32 afterPools;
  u8 workGrid[kControlGridCells];
  u8 status;  // 0 not running, 1 running, 2..17 end reasons
  u8 endRequest[kMaxPlayers];
  u8 playerActive[kMaxPlayers];
  u8 afterActive;
  u32 afterActiveWord;
  MapBlock mapBlock;
  i32 forceSourceCode;
  FortificationSet* fortifications[kFortificationSets];
  i32 cohesionStart[2];
  i32 cohesion35[2];
  i32 cohesion25[2];
  i32 forceMoraleStart[kMaxPlayers];
  i32 forceMorale35[kMaxPlayers];
  i32 forceMorale25[kMaxPlayers];
  u8 beforeReplayTimes;
  i32 replayTimes[3];
  u8 replaying;  // 1 while a recording is replayed
  std::FILE* setupStream;
  std::FILE* barrageStream;
  std::FILE* ordersStream;
  u32 seed;
  i32 lastReplayTime;
};
extern Battle* g_battle;
const char* Battle_GetMapName(const Battle* battle);

// Destroys the Battle the holder points to and makes a new one (null when out of memory).
void Battle_Recreate(Battle** holder);
void Battle_Destroy(Battle* battle);
void Battle_ResetMapBlock(Battle* battle);
void Battle_ResetStatus(Battle* battle);
i32 Battle_CurrentSlot();
bool Battle_ReadBattleImage(Battle* battle, std::FILE* file);
bool Battle_WriteBattleImage(Battle* battle, std::FILE* file, bool setVersion);
// 1, or -1 for an image older than the current one or one that could not be read.
i32 Battle_LoadBattleFile(Battle* battle, const char* path);
i32 Battle_WriteScenarioFile(Battle* battle, const char* path);
i32 Battle_ReadSettingsFile(BattleSettings* settings, const char* path);

class BattleScenario {
 public:
  virtual ~BattleScenario() = default;
  void FreeControlCells();
  void SetRosterSet(const RosterSet& rosters);
  bool Write(std::FILE* file);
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
