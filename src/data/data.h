// Subsystem 2, game data, map and scenario set-up. Until its issues land these are
// placeholders for what the application frame calls.
#pragma once

#include "app/app.h"

// The Battle object (its full layout comes with the battle-object work): the parts the
// map loader and the reports read.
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
void Tbl_FreeDataTables();

// ===========================================================================
// Type records: one per row of the data tables, indexed by row from 0, read-only after
// loading. Texts hold N + 1 bytes so that an N-character text keeps its terminator.

struct ElementType {
  char name[26];
  u8 height;
  i32 cover[4];       // by stance 0..3
  i32 protection[4];  // by stance 0..3
  i32 hindrance[4];   // by height class 0..3 of the sight line
  i32 roof;
  i32 kind;
  i32 overheadCover;
  i32 soldierMove[3];  // prone, crouched, standing
  i32 vehicleMove[5];  // by vehicle movement class 0..4
  i32 bog;
  i32 value27;
  u8 flags;   // 1 blockage, 2 near-end blockage, 4 wall, 8 building, 16 sunk, 32 crushable,
              // 64 covered, 128 bridge
  u8 flags2;  // 1 snow, 2 interior, 4 road, 8 mined, 16 trench, 32 gun pit, 64 diggable,
              // 128 second trench
  u8 flags3;  // 1 second gun pit
  i32 flammable;
  i8 explode;  // 0 none, 1 crater, 2 splash, 3 wood, 4 stone, 5 brick
  i32 level;
  i16 rubbleTo;  // -1 none
  i16 crushTo;
  i16 burnTo;
  i32 objectSprite;  // -1 none
};

// Name and weapons lead, and the rest default to 0, so that a record can be
// brace-initialised from just these two.
struct SoldierType {
  char name[27];
  i32 weaponType[4];  // -1 none
  i8 number = 0;
  i32 armourValue[2] = {};
  i32 armourChance[2] = {};
  i16 baseLoad = 0;
  i32 value12 = 0;  // uniform code
  i16 ammoUnits[4][5] = {};  // [weapon slot][ammunition slot]
  i16 value33[5] = {};
  i16 soldierBaseValue = 0;
  i16 value39 = 0;
};

struct TeamType {
  char name[33];
  char shortName[33];
  char description[51];
  i16 value4;  // icon number (team icon image = it + 18)
  i8 nationality;  // 0..7, the prefix of the name file
  i32 teamKind;
  i16 pointValue;
  i8 moraleRating;
  i8 experienceRating;
  i32 value10;  // AI task type
  i16 value11[2];  // the two rating bytes shown with the type
  u8 snowGear;
  i32 sortClass;
  i8 teamClass;
  i8 memberSoldierType[28];  // -1 empty
  i32 memberKind[28];
  i16 fullStrength;
  i8 vehicleType;  // -1 none
  i32 value74[16];  // 0 type code, 1 mover class, 2 report byte, 3 symbol frame,
                    // 4 uniform code, 5 behaviour code, 6 crossesDiagonals,
                    // 7 uniform follows the art style, 8 winter art
  i16 value90[3];  // 0 firepower value, 1 soldier count
  u8 mineClearer;
  i16 fullAmmoValue;
};

// Mount 0 is the hull, mount 1 the turret.
struct VehicleType {
  char name[31];
  i32 vehicleClass;
  i8 subClass;
  i8 value4;  // mount kind
  char artName[3][15];
  i32 mount0WeaponType[3];  // -1 none
  i16 mount0Ammo[3][5];
  u8 mount0Bytes[6];
  i32 mount0Values[30];
  i32 mount1WeaponType[3];
  i16 mount1Ammo[3][5];
  u8 mount1Bytes[6];
  i32 mount1Values[30];
  i32 value116[2];
  u8 mountCount;
  i16 accel;
  i16 speed;
  i8 moveClass;
  i16 targetSize;
  i32 size;
  i32 value124;
  i16 value125[2];  // 0 turret flags, 1 crew value (added to the crew capacity)
  i32 armourBonus;
  i8 mainGunMount;  // -1 none
  i8 mainGunPlace;
  u8 value130[3];  // 0 two-part gun, 2 exhaust interval
  i32 bogResistance;
  i16 value134;
};

struct WeaponType {
  char name[41];
  i32 index;
  i16 value3;  // image number
  i32 fireCycle;
  i32 weaponClass;
  i32 armourKind;
  i32 useFlags;
  i32 loadTime;
  i32 loadTimeSlot3;
  i32 fireTime;
  i32 setupTime;
  i16 roundsPerUnit;
  i16 burst;
  i16 value14;  // sound id
  i16 magazineWeight;
  i32 cooling;
  i32 wearPerShot;
  i32 reliability;
  u8 flags;  // bits 0..6 from the seven flag columns
  i32 blastValue[5];  // -1 the round does not burst
  i16 maxRange[5];
  i16 minRange[5];
  i32 ammoKind[5];  // -1 slot not defined
  i32 baseValue[5];
  i16 bracketEnd[4][5];    // [bracket][ammunition slot]
  i32 bracketValue[4][5];  // [bracket][ammunition slot]
  i32 quarterValue[4][5];  // [ring][ammunition slot]
  i32 value111;  // vehicleThreat
  i32 crewRole;
  i16 value113[5];  // 0 shot kind, 1 rounds weight, 2 rounds divisor, 3 icon frame
};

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

// Loaders: 1, or a fatal data error (they do not return then). Savers: 1 or -1.
i32 Tbl_LoadDataTables();
i32 Tbl_LoadElements();
i32 Tbl_LoadSoldierTypes();
i32 Tbl_LoadTeamTypes();
i32 Tbl_LoadVehicleTypes();
i32 Tbl_LoadWeaponTypes();
i32 Tbl_SaveDataTables();
i32 Tbl_SaveElements();
i32 Tbl_SaveSoldierTypes();
i32 Tbl_SaveTeamTypes();
i32 Tbl_SaveVehicleTypes();
i32 Tbl_SaveWeaponTypes();

// Row readers: 1 when the row held exactly the table's columns, else -1.
i32 Tbl_ReadElementRow(ElementType* record, const char* row);
i32 Tbl_ReadSoldierTypeRow(SoldierType* record, const char* row);
i32 Tbl_ReadTeamTypeRow(TeamType* record, const char* row);
i32 Tbl_ReadVehicleTypeRow(VehicleType* record, const char* row);
i32 Tbl_ReadWeaponTypeRow(WeaponType* record, const char* row);
// Row writers: 1 when the row fitted the buffer, else -1.
i32 Tbl_WriteElementRow(i32 index, char* buffer, i32 size);
i32 Tbl_WriteSoldierTypeRow(i32 index, char* buffer, i32 size);
i32 Tbl_WriteTeamTypeRow(i32 side, i32 index, char* buffer, i32 size);
i32 Tbl_WriteVehicleTypeRow(i32 index, char* buffer, i32 size);
i32 Tbl_WriteWeaponTypeRow(i32 index, char* buffer, i32 size);

// ===========================================================================
// Soldier, Team and Vehicle records

struct AiGoal;
struct AiUnit;

constexpr i32 kMaxPlayers = 10;
constexpr i32 kTeamMemberSlots = 28;
constexpr i32 kTeamRouteWaypoints = 40;
constexpr i32 kVehicleCrewSeats = 7;

// The part of a soldier that his set-up entry, his battle record, the roster files and
// the debriefing share. Reserved bytes are kept so that a part copied and stored back
// gives the same bytes.
struct SoldierSetup {
  char name[26];
  u8 soldierType;  // 255 no soldier
  u8 memberSlot;
  i8 rank;
  u8 reserved29[3];
  i32 attrL;
  i32 attrP;
  i32 attrI;
  i32 attrE;
  i32 attrBM;
  u32 memberKind;
  i16 careerScore;
  u8 reserved58[2];
  i32 awards[5];
  i32 woundCount;
  i32 worstHealth;
  u16 career[10];
  u32 role;
  u8 reserved112[32];
};

struct TeamSetup {
  char userName[32];
  i16 teamType;  // -1 empty slot
  u16 members[kTeamMemberSlots];  // 65535 empty
  u8 vehicle;  // 255 none
  u8 reserved91;
  i32 setupMorale;
  i32 setupE;
  i16 pointValue;
  u8 reserved102[2];
  i32 setupBM;
  u8 noMessages;
  u8 reserved109[7];
  u32 tag;
};

struct VehicleSetup {
  char name[30];
  i8 vehicleType;  // -1 empty slot
  u8 weaponLost[2][3];
  u8 startImmobilised;
  u8 startBrokenDown;
  u8 reserved39[41];
};

// Byte sizes of the set-up parts as stored.
constexpr i32 kSoldierSetupBytes = 144;
constexpr i32 kTeamSetupBytes = 120;
constexpr i32 kVehicleSetupBytes = 80;

// Little-endian, field by field, reserved bytes included.
void SCN_WriteSoldierSetup(const SoldierSetup& part, u8* out);
void SCN_ReadSoldierSetup(const u8* in, SoldierSetup* part);
void SCN_WriteTeamSetup(const TeamSetup& part, u8* out);
void SCN_ReadTeamSetup(const u8* in, TeamSetup* part);
void SCN_WriteVehicleSetup(const VehicleSetup& part, u8* out);
void SCN_ReadVehicleSetup(const u8* in, VehicleSetup* part);

struct SoldierAction {
  u32 code;
  i32 elapsed;
  i32 duration;
  u32 targetTile;
  u8 targetSubElement;
  u8 direction;
  u16 sequence;
};

// A soldier's fire information.
struct SoldierTarget {
  u8 slot;  // 255 none
  u8 ammo;
  u32 fireMode;
  u16 targetSoldier;
  u8 targetVehicle;
  u16 targetTeam;
  u8 targetPlayer;
  u32 targetTile;
  u8 targetSubElement;
  u32 rangingTarget;
  i16 rangingShots;
  i32 sightObstruction;
  i16 range;
  u8 direction;
  u8 sweepState;
  i32 targetCover;
  i32 targetProtection;
  u32 sightSamples[127];  // -1 ends the list
  i32 aimLevel;
  i32 blind;
  i32 hitChance;
  i32 shotCover;
  i32 effect;
};

struct TeamOrder {
  u32 kind;
  u32 tile;
  u8 subElement;
  u16 targetTeam;  // 0xFFFF none
  u8 targetPlayer;  // 255 none
  u32 serial;
  u8 preciseGoal;
};

struct Waypoint {
  u32 tile;  // -1 unused
  u8 subElement;
};

// The set-up part comes first, as in the set-up entry it was built from.
struct Soldier : SoldierSetup {
  i16 index;
  u8 side;
  u8 player;
  u32 state;
  i16 team;
  i16 homeTeam;
  u8 teamSlot;

  u16 vehicleKillsClass1;
  u16 vehicleKillsOther;
  u16 vehicleKillsClass4;
  u16 infantryCasualtiesCaused;
  u16 crewCasualtiesCaused;
  i16 meritCount;
  i16 breakCount;
  i16 reserveAmmo[4][5];
  i16 weaponSlots[5];
  i32 ammoLevel;
  i32 armourValue[2];
  i32 armourChance[2];
  u32 health;
  u8 suppression;
  i8 moraleState;
  u32 stateDetail;
  i32 fatigue;
  i32 exertion;
  i32 cover[10];
  i32 protection[10];
  u32 stance;
  u32 tile;
  u8 subElement;
  u8 facing;
  u32 nextStepTile;
  u8 nextStepSubElement;
  u8 nextStepDirection;
  u8 avoidMask;
  u8 threatMask;
  i32 stress;
  i32 moraleValue;
  i32 moraleBase;
  i32 shockStress;
  i32 threatStress;
  i32 fatigueStress;
  SoldierAction legAction;
  SoldierAction handAction;
  i16 waypointIndex;
  u32 destTile;
  u8 destSubElement;
  i32 destValue;
  u32 prevTile1;
  u8 prevSubElement1;
  u32 prevTile2;
  u8 prevSubElement2;
  i16 routeStall;
  i16 destDistance;
  i16 moveDistance;
  SoldierTarget target;
  i32 shotProtection;
  i16 lastTargetTeam;
  u32 lastTargetTile;
  u32 legMode;
  u32 fireStatus;
  i32 hardestAction;
  i8 exposure;
  i32 visibility;
  i16 nearEnemyDistance;
  i16 baseLoad;
  i16 encumbrance;
  i16 encumbranceLoad;
  u8 flankFlag;
  u8 inContact;
  u16 nearEnemySoldier;
  i8 nearEnemyPlayer;
  u8 nearEnemyVehicle;
  i8 nearEnemyVehiclePlayer;
  u8 teamThought;
};

struct Team : TeamSetup {
  i16 index;
  u8 player;
  u8 side;

  u32 teamKind;
  char teamName[33];
  u32 status;
  i32 ammoLevel;
  i16 memberCount;
  i16 passengerCount;
  i16 commandValue;
  i16 peakCommandValue;
  u8 commandSource;
  i16 leadershipValue;
  u16 leaderMember;
  u16 weaponHolder;
  i16 assistant;
  i16 thirdMember;
  u16 fourthMember;
  u32 scanArc;
  u8 facing;
  u8 preferredFacing;
  u32 tile;
  u8 subElement;
  u32 goalTile;
  u8 goalSubElement;
  i32 cover[10];
  i32 protection[10];
  u8 contactNoticed;
  u8 seenThreat;
  u8 seenThreatHandled;
  u32 alertState;
  u8 contactMask;
  i32 contactTime;
  i32 exposureSum;
  u8 avoidMask;
  u8 inSightMask;
  i32 avgExperience;
  i32 avgMorale;
  i32 avgFatigue;
  u8 posture;
  i32 morale;
  u32 stressWord;
  u32 moraleBoostFlags;
  i32 stress;
  u8 stressFlag;
  AiGoal* goal;
  u8 goalSubPosition;
  u8 newOrder;
  TeamOrder givenOrder;
  i16 routeCount;
  i16 routeIndex;
  Waypoint route[kTeamRouteWaypoints];
  TeamOrder runOrder;
  TeamOrder currentActivity;  // its targetTeam and targetPlayer: the activity's target
  TeamOrder previousActivity;
  i32 stepTime;
  i16 arrivedCount;
  AiUnit* aiUnit;
  Team* passengers[4];
  Team* carrier;
  u32 mountState;
  u8 exposure;
  i32 teamVisibility;
  i16 parentTeam;
  u8 startVehicle;
  u16 formerMembers[kTeamMemberSlots];
  i16 flankers;
  i16 firepowerSoft[6];
  i16 firepowerArmour[6];
  u8 mineWarned;
  u8 netHasAmmo;
  u8 bailedOut;
  u8 passengersUnloaded;
};

struct Vehicle : VehicleSetup {
  u8 index;
  i8 side;
  u8 player;

  i16 crewTeam;
  u16 mountItems[2][3];  // mount 0 hull, 1 turret
  i16 mountAmmo[2][3][5];
  i16 hullFacing;
  i16 hullGoalFacing;
  i16 hullAimFacing;
  i16 turretFacing;
  i16 turretGoalFacing;
  i16 turretAimFacing;
  i16 seats[kVehicleCrewSeats];
  u8 crewExposed[kVehicleCrewSeats];
  i32 bogLevel;
  u8 damageFlags;
  i32 cover[10];
  i32 protection[10];  // [8] the top armour
  u32 driveState;
  i16 speed;
  u32 tile;
  u8 subElement;
  u32 frontTile;
  u8 frontSubElement;
  i16 driveDirection;
  i32 stepDuration;
  u32 driveSerial;
  i32 stepSearchFails;
  u8 blockedByVehicle;
  u32 destTile;
  u32 previousTile;
  u8 previousSubElement;
  u8 groundHeights[9];
  i32 stuckReports;
  i16 threatFacing;
  i32 threatRating;
  u8 smokeUsed;
  u8 targetedByThreat;
  u8 crewCapacity;
  u8 avoidMaskCopy;
  u8 threatDirections;
};

// Per player slot; only slots below the number of players are used.
extern Soldier* g_soldiers[kMaxPlayers];
extern i16 g_soldierCount[kMaxPlayers];
extern Team* g_teams[kMaxPlayers];
extern i16 g_teamCount[kMaxPlayers];
extern i16 g_teamCapacity[kMaxPlayers];
extern Vehicle* g_vehicles[kMaxPlayers];
extern u8 g_vehicleCount[kMaxPlayers];

// Resets of the set-up parts to their empty form ("Unknown", no type); reserved bytes
// keep their value.
void SOL_ResetSoldierSetup(SoldierSetup* part);
void TAI_ResetTeamSetup(TeamSetup* part);
void Veh_ResetVehicleSetup(VehicleSetup* part);

// ===========================================================================
// Set-up soldier and team entries

constexpr i32 kSetupSoldierEntries = 420;
constexpr i32 kSetupVehicleEntries = 15;
constexpr i32 kSetupTeamEntries = 15;
constexpr i32 kSetupRecordBytes = 65352;

struct SetupSoldierEntry : SoldierSetup {
  u16 index;
  u8 player;
  u8 headReserved;
};

struct SetupVehicleEntry : VehicleSetup {
  u8 index;
  u8 player;
  u8 headReserved[2];
};

struct SetupTeamEntry : TeamSetup {
  u16 index;
  u8 player;
  u8 headReserved;
  u8 active;  // 1 when added
  u8 tailReserved[3];
};

// One player's force before a battle. Counts are the highest used entry + 1.
struct SetupRecord {
  SetupSoldierEntry soldiers[kSetupSoldierEntries];
  i16 soldierCount;
  u8 reserved62162[2];
  SetupVehicleEntry vehicles[kSetupVehicleEntries];
  u8 vehicleCount;
  u8 reserved63425[3];
  SetupTeamEntry teams[kSetupTeamEntries];
  i16 teamCount;
  u8 reserved65350[2];
};

// The stored form: kSetupRecordBytes, little-endian, reserved bytes included.
void SCN_WriteSetupRecord(const SetupRecord& record, u8* out);
void SCN_ReadSetupRecord(const u8* in, SetupRecord* record);

void SCN_ResetSetupRecord(u8 player, SetupRecord* record);
// The new team entry, -1 when all are used.
i32 SCN_AddSetupTeam(i16 teamType, u8 player, SetupRecord* record, u32 tag);
// 1 when at least one member was added.
i32 SCN_FillSetupTeam(i32 team, SetupRecord* record, i32 experienceRating, i32 moraleRating,
                      bool spread);
// The new soldier entry, -1 when all are used.
i32 SCN_AddSetupSoldier(SetupRecord* record, u8 soldierType, u32 memberKind, i8 nationality,
                        i32 teamKind, i32 experienceRating, i32 moraleRating, bool spread);
void SCN_FillSoldierEntry(SoldierSetup* entry, i8 nationality, u32 memberKind, u8 soldierType,
                          i8 rank, i32 experienceRating, i32 moraleRating, bool spread);
void SCN_PickSoldierName(i8 nationality, SoldierSetup* entry);

// Bit n of g_nameUsed[k]: a soldier of nationality n drew name k (1..999).
extern u8 g_nameUsed[1000];
void SCN_ClearNameFlags();

void SCN_UpdateSetupTeam(i32 team, SetupRecord* record);
void SCN_SetSoldierRole(SoldierSetup* entry, i32 seat, bool gunCrew);
bool SCN_RemoveSetupSoldier(i32 soldier, SetupRecord* record);
bool SCN_RemoveSetupVehicle(u8 vehicle, SetupRecord* record);
bool SCN_MoveMemberToOtherTeam(i32 team, i32 position, SetupRecord* record);
// True when the whole team went.
bool SCN_TryDisbandSetupTeam(i32 team, SetupRecord* record);
bool SCN_DisbandSetupTeam(i32 team, SetupRecord* record);
void SCN_SortSetupTeams(SetupRecord* record);
// The team's entry in the destination, -1 when the destination cannot take it.
i32 SCN_MoveSetupTeam(i32 team, SetupRecord* destination, SetupRecord* source);
void SCN_SetTeamEntryName(u8 player, SetupTeamEntry* entry);

// ===========================================================================
// Map tiles and MTiles

// Element e of a tile is row * 4 + column; bit e of a 16-bit mask stands for element e.
struct MapTile {
  u16 buildingCode;  // 0 none, 256 interior, 512 exterior, else mask of edge directions
  u8 fire;           // 0..3 level, 16 burning, 32 bridge tile, 64 road tile
  u8 groundHeight[16];
  u16 occupantMask1;
  u16 occupantMask2;
  u16 vehicleMask;
  u16 occupantSideMask;
  u16 nearBuildingMask;
  u16 coveredMask;
  u8 blockHeight;
  i16 elementIds[16];
  i32 flammable;
  u8 mined;
  i32 vehicleMove[5];
  i32 soldierMove;
  u8 vehicleExitBlocked[5];
  u8 soldierExitBlocked;
  i32 cover[3];    // infantry, gun, vehicle
  i32 defence[3];
  i32 buildingLevel;  // -1 no building element
  i32 bog;
  i32 value27Sum;
};

// Indexed by player slot 0..9.
struct MTile {
  i16 threat[10];
  u8 threatDirections[10];
  u8 presence[10];
  u16 casualties[10];
  u8 threatFresh[10];
};

struct MapHeader {
  char name[50];
  i32 width;
  i32 height;
  i32 value5;
  i32 value6;
};

struct TileRing {
  i32 count;
  i32 offsets[24][2];  // (column, row)
};

extern i32 g_mapWidth;
extern i32 g_mapHeight;
extern i32 g_mapTileCount;
extern MapTile* g_mapTiles;
extern i32 g_mTileCount;
extern MTile* g_mTiles;
extern TileRing g_tileRings[4];
extern u16 g_elementNeighbourMask[16];
// Set while the battle is being set up: vehicles do not block sight then.
extern u8 g_battleSettingUp;

void Map_BuildTileRings();
void Map_BuildMapFileName(const char* mapName, char* path, size_t size);
// 1, or a fatal data error (-1 when the fatal error returns).
i32 Map_LoadMapTileData(const char* path);
// The Battle's map from the maps folder into `pathBuffer` (260 characters) and loaded;
// then each MTile's presence from the Battle's control grid. 1 or the loader's result.
i32 Map_LoadMapTiles(const Battle* battle, char* pathBuffer);
i32 Map_ParseTileSection(std::FILE* file, const char* path, bool perElementHeights);
i32 Map_ReadMapHeader(const char* path, MapHeader* header);
void Map_RecomputeTile(i32 tile, bool full, u8 notify);
void Map_RecomputeAllTiles();
void Map_FreeMapTiles();
i32 SCN_ReadTextLine(char* buffer, i32 n, std::FILE* file);
i32 SCN_ReadTextLineBare(char* buffer, i32 n, std::FILE* file);


// ===========================================================================
// Map geometry

extern i32 g_compassOffsets[8][2];  // (column, row) step of each direction

i32 Map_StepPosition(i8 direction, i32* tile, u8* element, i32 resolution);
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

// Terrain heights and line of sight
u8 Map_TraceTerrainLine(u32 tileA, u8 elementA, u8 stanceA, u32 vehicleA, u8 onGroundA,
                        u32 tileB, u8 elementB, u8 stanceB, u32 vehicleB, u8 onGroundB,
                        u32* hindrance, u32* hinderedTile, u8* hinderedElement,
                        u32* reachedTile, u8* reachedElement, u32* tiles);
u8 Map_LineHeightAt(i32 tileA, i8 elementA, u8 heightA, i32 tileB, i8 elementB, u8 heightB,
                    i32 tileP, i8 elementP);
bool Map_SightSampleClear(i32 tile, u8 element, u8 lineHeight, i32* hindrance, i8 mode);
i32 Map_HeightStepClass(u8 a, u8 b);
i32 Map_HeightModifier(u8 eyeHeight, i32 tile, u8 stanceClass, i8 element, i16 distance,
                       i16* ratio);

// Tile queries
i32 Map_OccupancyAt(i32 tile, i8 element, u8 mode);
i32 Map_IsPositionFree(i32 tile, i8 element, i32 ownTile, i8 ownElement, u8 mode);
void Map_SetOccupied(i32 tile, i8 element, i32 kind, u8 side);
void Map_ClearOccupied(i32 tile, i8 element, i32 kind);
void Map_MoveOccupant(i32 newTile, i8 newElement, i32 oldTile, i8 oldElement, i32 kind,
                      u8 side);
u8 Map_OccupantSideAt(i32 tile, i8 element);
i16 Map_ElementTypeAt(i32 tile, u8 element);
u16 Map_BuildingCodeAt(i32 tile, u8 element);
bool Map_TileHasMarkedElement(i32 tile);
void Map_ElementCoverPair(i16 ownType, i16 neighbourType, i8 stance, i32* cover,
                          i32* protection);
u8 Map_CoverAtPosition(i32 tile, u8 element, i8 stance, i8 threatDirection, u8 side,
                       i32* cover, i32* protection);
i32 Map_TileFireLevel(i32 tile);
void Map_AddTileFire(i32 tile, i8 delta, i8 burning);
bool Map_IsSideInMTile(i32 mTile, i32 side);
i32 Map_SidePresenceSlot(i32 mTile, i32 side);
i32 Map_ScaleByLevel(i32 value, i32 trait);

// ===========================================================================
// Unit values and weapon lists

constexpr i32 kWeaponListEntries = 6;

struct WeaponList {
  i32 types[kWeaponListEntries];   // in order of first appearance; -1 free
  u16 counts[kWeaponListEntries];
  u16 grenadesHE;     // ammunition slot 3, type 1
  u16 grenadesAT;     // slot 3 types 2 and 4, and type 2 of single-round weapons
  u16 grenadesSmoke;  // slot 3, type 3
  u16 launcherHE;     // type 1 of single-round weapons
};

// Member kinds that count a team at its plain value.
bool SCN_IsMarkedKind(i32 kind);
// 0 for soldier type 255.
i32 SCN_SoldierValue(u8 player, i32 teamType, i32 soldierType, i32 memberKind, i32 attrE,
                     i32 attrBM, i32 battlesFought);
// Empties the entry's member positions whose soldier is gone or whose slot has no
// soldier type. incomplete may be null; it is not written for an entry without a type.
i32 SCN_TeamEntryValue(u8 player, SetupRecord* record, i32 team, bool* incomplete);
// -1 when team or soldier is -1 or the soldier carries nothing.
i32 SCN_GetEntryWeaponType(u8 player, const SetupRecord* record, i32 team, i32 soldier);
// The team type at full strength.
void SCN_CollectTeamTypeWeapons(u8 player, i32 teamType, WeaponList* list);
void SCN_AddWeaponToList(i32 weaponType, WeaponList* list);
