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

// Off-map support of one side: per kind a window (start, duration), the calls left, the
// availability and the target tile (-1 none); the artillery's last volley and rounds left,
// the aircraft's target sub-element, run request, pass direction (1/128 turn, 65535
// none), vehicle slot and strike time (-1 none).
struct SideSupport {
  i32 onCallStart, onCallDuration, onCallCalls;
  u8 onCallAvailable;
  i32 onCallTarget;
  u32 onCallLastSalvo, onCallRounds;
  i32 mortarStart, mortarDuration, mortarCalls;
  u8 mortarAvailable;
  i32 mortarTarget;
  u32 mortarLastRound, mortarRounds;
  i32 casStart, casDuration, casCalls;
  u8 casAvailable;
  i32 casTarget;
  u8 casTargetSub, casRunRequested;
  u16 casPassDirection;
  u8 casVehicle;
  i32 casStrikeTime;
  i32 planeStart, planeDuration, planeCalls;
  u8 planeAvailable;
  i32 planeTarget;
  u8 planeTargetSub, planeRunRequested;
  u16 planePassDirection;
  u8 planeVehicle;
  i32 planeStrikeTime;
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

// One player's dug and placed fortifications (the simulation builds them).
class Fortification;
struct Team;
class FortificationSet {
 public:
  explicit FortificationSet(i8 player = -1);
  virtual ~FortificationSet();
  FortificationSet(const FortificationSet&) = delete;
  FortificationSet& operator=(const FortificationSet&) = delete;
  FortificationSet* Copy() const;
  bool AddTrench(Team* team);
  bool IsFull(Team* team) const;
  bool RevealSeen();
  // The element type seen at an element: the replaced one under a hidden fortification.
  u16 ElementAt(u32 tile, i8 subElement) const;
  // Appends every item's map-change record to the battle's current page.
  void LogMapChanges() const;

  Fortification** items = nullptr;
  i32 count = 0;
  i8 player = -1;
  u8 allRevealed = 0;
  i32 capacity = 0;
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
  // Control at the start and end of a battle (zones.cpp).
  u8 forcedLocation[2];  // per side a victory location forced into the grid, 255 none
  i32 locationsLost[2];  // per side, given up at a cohesion collapse
  i32 zoneX[2][2];       // per side: first and last map-tile column of the side zone
  i32 zoneY[2][2];       // per side: first and last map-tile row
  i32 bootEventTime;     // the boot-camp lesson's event time (0 none)
  // What the battle step keeps per battle: the resupply state of each player and a
  // support byte per side.
  u8 resupplyAvailable[kMaxPlayers];
  u8 resupplyRequested[kMaxPlayers];
  i32 resupplyValue[kMaxPlayers];
  i32 resupplyCount[kMaxPlayers];
  i32 resupplyTime[kMaxPlayers];
  u8 supportFlag[2];
};
extern Battle* g_battle;
const char* Battle_GetMapName(const Battle* battle);

// Destroys the Battle the holder points to and makes a new one (null when out of memory).
void Battle_Recreate(Battle** holder);
// Set only by Battle_LosBatchTool: the visibility cache of each map loaded is built anew
// instead of read.
extern u16 g_losRebuild;
// The maintenance run over "LOS.txt" in the current folder (one map name a line): loads
// each map with a fixed force per side (team type rows 0 and 34, and 7 and 34) and builds
// its visibility cache. The number of maps whose table could not be built; each is named
// to onFailed (may be null). A missing list or map is fatal.
i32 Battle_LosBatchTool(void (*onFailed)(const char* mapName));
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

// Victory locations on the MTile grid and their holder codes (0 Army, 1 OPFOR, 10 nobody),
// which the capture rule of the simulation reads and rescores (victory.cpp).
bool Battle_IsVictoryLocation(i32 mTile, const Battle* battle);
bool Battle_IsVictoryLocationHeldBy(i32 mTile, u8 code, const Battle* battle);
// 0..15, 16 when none lies on the MTile.
i32 Battle_FindVictoryLocation(i32 mTile, const Battle* battle);
void Battle_ScoreVictoryLocations(Battle* battle, bool store, i32* armyPoints, i32* opforPoints);

// The side flees: its able soldiers take the flee action, its vehicle teams a status, and
// the battle's status becomes 4 (side 0) or 5 (side 1).
i32 Battle_FleeSide(Battle* battle, i32 side, bool apply);

// What the computer opponent reads of the forces: the battle group a side fights with (the
// one its roster names), a roster's side level and what its pool copy has left. False or
// -1 when the battle, the roster, the copy or the group is missing.
bool Battle_SideGroupKind(const Battle* battle, i32 side, u32* kind);
// The four commander bytes of the side's battle group, lowest first.
bool Battle_SideCommanderBytes(const Battle* battle, i32 side, u8 (&bytes)[4]);
i32 Battle_SideRoster(const Battle* battle, i32 side);
i32 Battle_RosterSideLevel(const Battle* battle, i32 roster);
i32 Battle_RosterPoolPercent(const Battle* battle, i32 roster);

// ===========================================================================
// The scenario: one battle as the battle maker edits it and the battle files store it
// (scenario.cpp, scenario_file.cpp, engagement.cpp).

constexpr i32 kScenarioParagraphs = 5;
constexpr i32 kParagraphLength = 4084;
constexpr i32 kScenarioMapName = 24;
constexpr i32 kPointNameLength = 32;
constexpr i32 kSidePathLength = 260;
constexpr i32 kMapListEntries = 2048;

// The engagement head of a scenario file (320 bytes stored); every text keeps a
// terminator past its stored bytes.
struct EngagementHead {
  char name[261];
  char description[53];
  u32 kind;
  u32 version;
};

// The deployment code of one MTile cell: 0 Army, 1 OPFOR, 10 neutral.
struct ControlCell {
  u8 code;
  u32 x;  // MTile column
  u32 y;  // MTile row
  ControlCell* next;
};

struct ScenarioPoint {
  i32 x;
  i32 y;
  char name[kPointNameLength + 1];
};

struct ScenarioSupport {
  u32 count;
  u32 second;
  u32 minutes;
};

class ByteSink;
class ByteSource;

class BattleScenario {
 public:
  BattleScenario();
  virtual ~BattleScenario();
  BattleScenario(const BattleScenario&) = delete;
  BattleScenario& operator=(const BattleScenario&) = delete;

  void SetHead(const EngagementHead& head);
  const EngagementHead& GetHead() const { return head_; }
  // False when the head cannot be read or is older than every reader accepts.
  bool ReadHead(std::FILE* file);
  u32 GetVersion() const { return head_.version; }

  // Operation orders: paragraph 0..4 of side 0..1, at most 4084 characters each.
  void SetText(i32 side, i32 paragraph, const char* text);
  const char* GetText(i32 side, i32 paragraph) const;
  void ClearSideTexts(i32 side);
  bool SideHasTexts(i32 side) const;
  bool AnySideTextFlag() const;
  u8 GetSideTextFlag(i32 side) const;
  void SetSideTextFlag(i32 side, u8 value);

  void SetMode(u32 mode) { mode_ = mode; }
  u32 GetMode() const { return mode_; }
  void SetStartMode(u8 mode) { startMode_ = mode; }
  u8 GetStartMode() const { return startMode_; }
  void SetTimeLimit(u32 limit) { timeLimit_ = limit; }
  u32 GetTimeLimit() const { return timeLimit_; }
  // -1 (0xFFFFFFFF) is a random set-up time.
  void SetSetupTime(u32 time) { setupTime_ = time; }
  u32 GetSetupTime() const { return setupTime_; }
  void SetFlagsByte(u8 value) { flagsByte_ = value; }
  u8 GetFlagsByte() const { return flagsByte_; }
  void SetExtraWord(u32 value) { extraWord_ = value; }
  u32 GetExtraWord() const { return extraWord_; }
  void SetSidePath(i32 side, const char* path);
  const char* GetSidePath(i32 side) const;
  void SetOnCallFlag(i32 side, u8 value);
  u8 GetOnCallFlag(i32 side) const;

  // Off-map support of a side; a side outside 0..1 sets nothing and reads zeros.
  void SetOnCallSupport(u32 count, u32 second, u32 minutes, i32 side);
  void SetMortarSupport(u32 count, u32 second, u32 minutes, i32 side);
  void SetPlaneSupport(u32 count, u32 second, u32 minutes, i32 side);
  void SetCasSupport(u32 count, u32 second, u32 minutes, i32 side);
  void GetOnCallSupport(u32* count, u32* second, u32* minutes, i32 side) const;
  void GetMortarSupport(u32* count, u32* second, u32* minutes, i32 side) const;
  void GetPlaneSupport(u32* count, u32* second, u32* minutes, i32 side) const;
  void GetCasSupport(u32* count, u32* second, u32* minutes, i32 side) const;

  void ClearVictoryLocations();
  // Appended while fewer than 16 are set.
  void AddVictoryLocation(const VictoryLocation& location);
  // The first min(max, count) records.
  i32 GetVictoryLocations(VictoryLocation* out, i32 max) const;
  // Record i of the 16 (null outside 0..15), used or not.
  const VictoryLocation* VictoryRecord(i32 i) const;
  i32 VictoryLocationCount() const { return victoryCount_; }

  void SetControlCell(u8 code, u32 x, u32 y);
  ControlCell* FindControlCell(u32 x, u32 y) const;
  bool HasControlCell(u8 code, u32 x, u32 y) const;
  void RemoveControlCell(u32 x, u32 y);
  void FreeControlCells();
  ControlCell* GetControlCells() const { return cells_; }

  i32 FindNamedPoint(i32 x, i32 y) const;
  ScenarioPoint GetNamedPoint(i32 i) const;
  ScenarioPoint GetNamedPointAt(i32 x, i32 y) const;
  // The point's index, or -1 for a name over 32 characters or a seventeenth point.
  i32 SetNamedPoint(const char* name, i32 x, i32 y);
  bool RemoveNamedPoint(i32 x, i32 y);
  i32 NamedPointCount() const { return pointCount_; }

  void SetMapName(const char* name);
  const char* GetMapName() const { return mapName_; }
  void SetMapByIndex(i32 i);
  i32 FindMapIndex() const;
  void SetBuiltInMap(u32 index);

  RosterSet& GetRosterSet() { return *rosters_; }
  const RosterSet& GetRosterSet() const { return *rosters_; }
  void SetRosterSet(const RosterSet& other);
  void SetRosterSet(const RosterSet& other, i32 count);

  // Nothing is written for a version below 20060511.
  bool Write(std::FILE* file);
  void Write(ByteSink* out);
  // The body after the head; with `full` clear the control cells are skipped.
  bool ReadBody(std::FILE* file, bool full);
  bool ReadBody(ByteSource* in, bool full);
  bool ReadMapOnly(std::FILE* file, bool readHead);

 private:
  char texts_[kScenarioParagraphs][2][kParagraphLength + 1];
  EngagementHead head_;
  VictoryLocation victory_[kVictoryLocations];
  i32 victoryCount_;
  ControlCell* cells_;
  ScenarioSupport supports_[4][2];  // OnCall, Mortar, Plane, CAS
  u32 timeLimit_;
  u32 setupTime_;
  u8 startMode_;
  u32 mode_;
  u8 flagsByte_;
  u8 onCallFlag_[2];
  char mapName_[kScenarioMapName + 1];
  u8 sideTextFlag_[2];
  char sidePath_[2][kSidePathLength + 1];
  RosterSet* rosters_;
  ScenarioPoint points_[kNamedPoints];
  i32 pointCount_;
  u32 extraWord_;
};
extern BattleScenario* g_battleScenario;

// The recorded support calls due by g_battleClock into the Battle's map block (the battle
// step replays them).
bool Battle_ReplayBarrages(Battle* battle, std::FILE* file);
// Kind 0 the head; false for a kind above 4, a side other than 0 and 1, or no file.
bool Battle_RecordBarrage(const MapBlock* mapBlock, std::FILE* file, u32 kind, i32 side);
// The vehicle readiness (the roster's second level word) of the player's roster; false
// for no roster set, a player outside 0..9 or a player without a roster.
bool RosterSet_PlayerVehicleReadiness(const RosterSet* rosters, i32 player, u32* readiness);
// The total value of the side's rosters (0 without a roster set).
i32 RosterSet_SideValue(const RosterSet* rosters, i32 side);

// Recordings: the order processing writes each order, the step driver replays them.
struct CommandRecord;
// True when no file is open; false when the stream's error flag is set after writing.
bool Battle_RecordOrder(const CommandRecord& record, i32 clock, std::FILE* file);
// Issues the recorded orders and placements due by `clock`; false at the end of the file
// and for a record that is short or names a team the battle does not have (the stream
// then stays at that record).
bool Battle_ReplayOrders(i32 clock, std::FILE* file);
// Reads of the orders stream by the replay, so a test can see what a step costs.
struct ReplayReadCount {
  u32 reads;
  u32 bytes;
};
extern ReplayReadCount g_replayReadCount;

// ---------------------------------------------------------------------------
// The command queue (commands.cpp): an order issued to a team waits on the pending list
// until the step driver processes it, which records it with the battle clock and makes it
// the goal of the team's AI unit. The queue owns every record issued to it. Each call
// also adds "hook <name> <operands>" to g_pendingHooks and the trace.
struct Team;
CommandRecord* Cmd_NewRecord();  // the defaults; null when out of memory
void Cmd_FreeRecord(CommandRecord* record);
void Cmd_SetTeam(CommandRecord* record, Team* team);
void Cmd_SetTarget(CommandRecord* record, Team* team);
// Queues the record; false when it is refused, and then it is freed: a team or target
// the battle's tables do not have, a team without members or out of action, a waypoint
// count outside 0..20, and during a replay every record but those of the orders file.
// While the battle is set up a team keeps only its last pending order.
bool Cmd_Issue(CommandRecord* record);
// Cmd_Issue for a record read from the orders file: the one way in during a replay.
bool Cmd_IssueRecorded(CommandRecord* record);
// Takes every pending record in order: records it in the orders stream (unless replaying,
// in a boot-camp lesson or without a stream), makes a unit order the goal of the team's
// AI unit, and frees it. A network client keeps no orders of its own.
void Cmd_ProcessPending(Battle* battle);
i32 Cmd_PendingCount();
// Frees every pending record.
void Cmd_ClearPending();
void Cmd_SetTeamState(Team* team, u32 tile, u8 subCell);
// The strategic layer reports the end of a team's goal. Until the executing list exists
// it only records its call (a goal as g<type>).
struct AiGoal;
void Cmd_OnGoalOutcome(AiGoal* goal, i32 reason);
// The calls of the command queue recorded so far, one line each; tests read them.
const char* Cmd_HookLines();

// The names of the maps folder's ".bgm" files; an empty entry ends the list.
extern char g_mapNames[kMapListEntries][24];

// A scenario file read into a Battle: 1, 0 for a head too old or unreadable or a body
// that cannot be read, -1 when the file cannot be opened (after the fatal report).
i32 Battle_LoadEngagement(const char* path, Battle* battle, bool full);
// 1 when the file's head is of the current version, else -1.
i32 Battle_ReadEngagementHead(const char* path, EngagementRecord* record);
bool Battle_ReadVictoryLocations(VictoryLocation* records, u32 version, std::FILE* file);
// Stand-alone engagement files: 1; 0 for a head older than the current version or a
// file that ends early; -1 when the file cannot be opened or created.
i32 Battle_ReadEngagementFile(const char* path, BattleSettings* settings,
                              EngagementRecord* record);
i32 Battle_WriteEngagementFile(const char* path, EngagementRecord* record);

// The scenario builder's calls: the scenario's rosters emptied and the soldier names made
// free again, then a team of the side's team type named `teamType` added to the side's
// roster (made from battle group `side` on the first team). The team's entry, or -1 for
// an unknown type or a full roster.
void SCN_BeginScenarioForces(BattleScenario* scenario);
i32 SCN_AddScenarioTeam(BattleScenario* scenario, u8 side, const char* teamType);

// Data tables, map list, default battle groups and requisition pools, once: 1, or -1
// when one of them failed (the start goes on).
i32 Battle_InitGameData();

// ===========================================================================
// A battle's soldiers, vehicles, teams and weapon items, built from the players' set-up
// records (units.cpp)

struct SetupRecord;

// SCN_BuildSoldiers, SCN_BuildVehicles, then SCN_BuildTeams; the chance is out of 128.
i32 SCN_SetupSides(u8 player, SetupRecord* record, i32 ammoChance, bool hasPlane, bool hasCas);
// 1, or -1 when memory ran out (after the fatal report).
i32 SCN_BuildSoldiers(u8 player, SetupRecord* record, i32 ammoChance);
i32 SCN_BuildVehicles(u8 player, SetupRecord* record, i32 ammoChance, bool hasPlane, bool hasCas);
i32 SCN_BuildTeams(u8 player, SetupRecord* record);
// The index of the new item; soldier 65535 and vehicle 255 mean no such owner.
i32 SCN_CreateWeaponItem(i32 weaponType, u16 soldier, i8 slot, i8 player, u16 holder,
                         u8 vehicle, i8 mount, i8 mountWeapon);
// 1 placed or allowed, 0 refused or out of range.
i32 SCN_PlaceVehicle(i32 tile, i32 subElement, i32 vehicleType, i32 facing, bool clear,
                     i32 vehicle);
// 1..5.
i32 SCN_VehicleSpeedClass(const Vehicle* vehicle);
// A terrain change at a position (the simulation's terrain rules): the index of the timed
// terrain event made, -1 when none.
i32 INT_ChangeTerrain(u32 tile, i8 sub, i32 level, i8 ammoType, i32 time, u8 crater, u8 rubble,
                      u8 crush, u8 smokeByte, u8 fire, u8 record, u8 extra);
// Appends to the map-change log of the battle's current slot (g_battle when null).
void Battle_LogMapChange(u32 tile, u8 element, u8 kind, u8 flagA, u8 flagB, u8 flagC,
                         u8 vehicleType, u8 facing, i32 value, Battle* battle);
// The role of a crewman in crew seat 0..6 (the seating of a mounted team sets it).
void SCN_SetSoldierRole(SoldierSetup* entry, i32 seat, bool gunCrew);
// Frees every per-battle array; each pointer is cleared, so it may run twice.
void SCN_ReleaseScenarioData();
// The item SCN_CreateWeaponItem made last; -1 before the first.
extern i32 g_lastWeaponItem;
// Helpers no battle step uses: a team with a type whose status is below 2 or 4; every
// vehicle crew of the player seated again; the player's team array made anew, all empty,
// of soldier count + vehicle count slots (1).
bool SCN_IsTeamPresent(const Team* team);
void SCN_ReseatPlayerCrews(u8 player);
i32 SCN_AllocEmptyTeams(u8 player);

// Member kinds that count a team at its plain value (the kill credit reads them too).
bool SCN_IsMarkedKind(i32 kind);

// Loads the six type tables: 1, or a fatal data error (it does not return then).
i32 Tbl_LoadDataTables();
void Tbl_FreeDataTables();

// ===========================================================================
// Setting a battle up and starting it (battle_start.cpp)

// Players in the battle: 2, or the player count of a network game's GameState.
extern i32 g_numSides;

// The scenario file read into the Battle with the 6464-byte set-up block (null keeps the
// Battle's own): 1, or 0 when the scenario file cannot be read.
i32 Battle_SetupFromScenario(Battle* battle, const char* scenarioPath,
                             const BattleSettings* setupBlock);
// The battle made ready for its first running step (status 1 then): 1, or -1 refused
// with a message (a side without a roster, a failed unit set-up, the start placement
// without a strategic grid).
i32 Battle_Start(Battle* battle);
// The recording or replay opened and every player's units built: 1, or the failure
// code of the weapon-item table.
i32 Battle_SetupSides(Battle* battle);
// The map block of the slot from the current scenario and the map file's header; true.
bool Battle_FillMapBlock(Battle* battle, i32 slot);
void Battle_FinishMapBlock(Battle* battle);
void Battle_ResetSupportWindows(MapBlock* mapBlock);
// Each side's windows from the scenario; per side, after its OnCall window, two draws
// of the auxiliary generator give its first onCallRounds (6, 12, 18) and mortarRounds
// (12, 18, 24).
void Battle_LoadSupportWindows(MapBlock* mapBlock);
// The scenario's named points into the map block's; true.
bool Battle_CopyNamedPoints(const char* mapName, NamedPoint* namedPoints);
// The seed the next live start uses instead of the clock's (once).
void Battle_SetStartSeed(u32 seed);

// Per player slot; only slots below the number of players are used.
extern Soldier* g_soldiers[kMaxPlayers];
extern i16 g_soldierCount[kMaxPlayers];
extern Team* g_teams[kMaxPlayers];
extern i16 g_teamCount[kMaxPlayers];
extern i16 g_teamCapacity[kMaxPlayers];
extern Vehicle* g_vehicles[kMaxPlayers];
extern u8 g_vehicleCount[kMaxPlayers];

// ===========================================================================
// The type tables (tables.cpp)

extern ElementType* g_elementTypes;
extern i16 g_elementTypeCount;
extern SoldierType* g_soldierTypes;
extern i8 g_soldierTypeCount;
extern TeamType* g_teamTypes[2];  // per side
extern i16 g_teamTypeCount[2];
extern VehicleType* g_vehicleTypes;
extern i8 g_vehicleTypeCount;
extern WeaponType* g_weaponTypes;
extern i32 g_weaponTypeCount;

// Element types that dug fortifications show; -1 until the elements are loaded.
extern i16 g_trenchElement;
extern i16 g_gunPitElement;
extern i16 g_trenchElementAlt;
extern i16 g_gunPitElementAlt;
extern u8 g_homeEdgeDirection[10];  // per player, a compass direction
extern i32 g_actionVisibility[23];  // by soldier action code
extern u8 g_scanArcMasks[6];        // direction masks of scan arcs 0..5
extern i16 g_commandRadius[9];      // by command value 0..8

// ===========================================================================
// MTiles, tile rings and tile recomputation (map.cpp)

struct TileRing {
  i32 count;
  i32 offsets[24][2];  // (column, row)
};

extern i32 g_mTileCount;
extern MTile* g_mTiles;
extern TileRing g_tileRings[4];
extern u16 g_elementNeighbourMask[16];
// Set while the battle is being set up: vehicles do not block sight then.
extern u8 g_battleSettingUp;
void Map_RecomputeTile(i32 tile, bool full, u8 notify);

// ===========================================================================
// Map geometry (map_geometry.cpp)

extern i32 g_compassOffsets[8][2];  // (column, row) step of each direction

i32 Map_ClampColumn(i32 x, i32 dx, u8* clamped);
i32 Map_ClampRow(i32 y, i32 dy, u8* clamped);
bool Map_IsEdgeCellFacing(i32 direction, i32 element);
i16 Map_PositionDistance(i32 tileA, i8 elementA, i32 tileB, i8 elementB, u8 withHeight);
i16 Map_Distance3D(i32 tileA, i8 elementA, i32 tileB, i8 elementB, u8 withHeight);
double Map_FineDistance(i32 tileA, i8 elementA, i8 fxA, i8 fyA, i32 tileB, i8 elementB, i8 fxB,
                        i8 fyB, u8 withHeight);
i32 Map_FacingToPosition(i32 tileA, i8 elementA, i8 fxA, i8 fyA, i32 tileB, i8 elementB, i8 fxB,
                         i8 fyB);
u8 Map_DirectionToPosition(i32 tileA, i8 elementA, i32 tileB, i8 elementB, i32* state);
i32 Map_FacingToDirection(i32 facing);
void Map_PointAlongLine(i32 tileA, i8 elementA, i32 tileB, i8 elementB, i16 k, i32* tile,
                        u8* element);
void Map_TraceSightSamples(i32 tileA, i8 elementA, i8 fxA, i8 fyA, i32 tileB, i8 elementB,
                           i8 fxB, i8 fyB, float t, i32* tile, u8* element, i8* fx, i8* fy);
u8 Map_OppositeDirection(i32 direction);
i32 Map_OppositeFacing(i32 facing);
i32 Map_AddFacing(i32 facing, i32 delta, u8 add);
u8 Map_TurnSense(i32 from, i32 to);
i16 Map_TurnFacingToward(i32 current, i32 target, u16* newFacing);
i32 Map_NextSweepDirection(i32 direction, i32* state, u8 clockwise);
bool Map_SweepSameHeading(i32 dirA, i32 stateA, i32 dirB, i32 stateB);
bool Map_SweepNear(i32 dirA, i32 stateA, i32 dirB, i32 stateB);
bool Map_SweepReached(i32 dirA, i32 stateA, i32 dirB, i32 stateB);
u16 Map_SweepStepsBetween(i32 dirA, i32 stateA, i32 dirB, i32 stateB, u8* firstDirection,
                          i32* firstState);
u8 Map_DirectionMask(i32 direction, i32 state);
i32 Map_DirectionFromMask(u8 mask, i32 side);
i32 Map_StepMTile(i32 direction, i32 mTile);
i32 Map_MTileCellToTile(i32 mColumn, i32 mRow, i32 cell);
u8 Map_TileToMTileSub(i32 tile);

// Terrain heights and line of sight (terrain_los.cpp)
u8 Map_LineHeightAt(i32 tileA, i8 elementA, u8 heightA, i32 tileB, i8 elementB, u8 heightB,
                    i32 tileP, i8 elementP);
bool Map_SightSampleClear(i32 tile, u8 element, u8 lineHeight, i32* hindrance, i8 mode);
// The previous sample that Map_SightSampleClear compares with; the walk leaves its last
// one here, and whoever samples outside the walk sets them first.
extern i32 g_sightPreviousTile;
extern u8 g_sightPreviousElement;
extern u8 g_sightPreviousHeight;
i32 Map_HeightStepClass(u8 a, u8 b);
i32 Map_HeightModifier(u8 eyeHeight, i32 tile, u8 stanceClass, i8 element, i16 distance,
                       i16* ratio);

// Tile queries (tile_queries.cpp)
i32 Map_OccupancyAt(i32 tile, i8 element, u8 mode);
i32 Map_IsPositionFree(i32 tile, i8 element, i32 ownTile, i8 ownElement, u8 mode);
void Map_SetOccupied(i32 tile, i8 element, i32 kind, u8 side);
void Map_ClearOccupied(i32 tile, i8 element, i32 kind);
void Map_MoveOccupant(i32 newTile, i8 newElement, i32 oldTile, i8 oldElement, i32 kind,
                      u8 side);
u8 Map_OccupantSideAt(i32 tile, i8 element);
// Map_ElementTypeAt stands below the map's tiles (it is inline).
u16 Map_BuildingCodeAt(i32 tile, u8 element);
bool Map_TileHasMarkedElement(i32 tile);
void Map_ElementCoverPair(i16 ownType, i16 neighbourType, i8 stance, i32* cover,
                          i32* protection);
u8 Map_CoverAtPosition(i32 tile, u8 element, i8 stance, i8 threatDirection, u8 side,
                       i32* cover, i32* protection);
// Map_CoverAtPosition toward each compass direction 0..7 at once, sheltered[d] its answer;
// off the map only sheltered is written (0).
void Map_CoverAroundPosition(i32 tile, u8 element, i8 stance, u8 side, i32 cover[8],
                             i32 protection[8], u8 sheltered[8]);
i32 Map_TileFireLevel(i32 tile);
bool Map_IsSideInMTile(i32 mTile, i32 side);
i32 Map_SidePresenceSlot(i32 mTile, i32 side);
i32 Map_ScaleByLevel(i32 value, i32 trait);
// The visibility build only places and lifts sample teams: while it holds the terrain
// (elements, heights, the tiles' derived values, fire, the type tables), answers that the
// terrain decides may be kept. Every hold and release empties the stores registered here;
// a store that cannot register (false) keeps nothing.
void Map_HoldTerrain(bool held);
bool Map_TerrainHeld();
bool Map_OnTerrainHold(void (*empty)());

// The battle map: g_mapTileCount tiles.
extern i32 g_mapTileCount;
extern i32 g_mapWidth;
extern i32 g_mapHeight;
extern MapTile* g_mapTiles;
// What Map_ElementTypeAt answers where the tile's own element answers for the side present
// (a fortification): the side's set, or the tile's own without one.
i16 Map_FortifiedElementTypeAt(i32 tile, u8 element);
// The element type at the element; -1 off the map. Inline: the set-up scoring asks it for
// every place it weighs.
inline i16 Map_ElementTypeAt(i32 tile, u8 element) {
  if (!g_mapTiles || tile < 0 || tile >= g_mapTileCount || element > 15) return -1;
  const i16 id = g_mapTiles[tile].elementIds[element];
  if (!(g_elementTypes[id].flags2 & (16 | 32))) return id;
  return Map_FortifiedElementTypeAt(tile, element);
}
// One step in a direction (0 north, clockwise; -1 and 8 stay) at element (resolution 1)
// or tile resolution: 1, or -1 when it leaves the map.
i32 Map_StepPosition(i8 direction, i32* tile, u8* element, i32 resolution);
// Changes the tile's fire level (0..7) by delta; burning 1 marks it burning.
void Map_AddTileFire(i32 tile, i8 delta, i8 burning);
// 1, or a fatal data error (-1 when the fatal error returns).
i32 Map_LoadMapTileData(const char* path);
// The file the loaded map came from (empty when none is loaded): its visibility cache lies
// beside it.
extern char g_mapFilePath[260];
void Map_FreeMapTiles();
// The terrain line of sight between two positions: 1 when it is clear.
u8 Map_TraceTerrainLine(u32 tileA, u8 elementA, u8 stanceA, u32 vehicleA, u8 onGroundA,
                        u32 tileB, u8 elementB, u8 stanceB, u32 vehicleB, u8 onGroundB,
                        u32* hindrance, u32* hinderedTile, u8* hinderedElement,
                        u32* reachedTile, u8* reachedElement, u32* tiles);

// ===========================================================================
// A battle's end as the run driver calls it (tally.cpp, recording.cpp)

bool Battle_ConcludeBattle(Battle* battle);
void File_CloseBattleStreams();
// The live GameState back after a replay.
bool Battle_RestoreGameState();
