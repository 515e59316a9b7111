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

// ===========================================================================
// Type records (placeholder: only the fields the set-up entries read, until the data
// tables land; the tables' loader replaces this section with the full records)

struct SoldierType {
  char name[27];
  i32 weaponType[4];  // -1 none
};

struct TeamType {
  char name[33];
  i8 nationality;  // 0..7, the prefix of the name file
  i32 teamKind;
  i16 pointValue;
  i8 moraleRating;
  i8 experienceRating;
  i32 sortClass;
  i8 memberSoldierType[28];  // -1 empty
  i32 memberKind[28];
  i16 fullStrength;
  i8 vehicleType;  // -1 none
};

struct VehicleType {
  char name[31];
};

extern SoldierType* g_soldierTypes;
extern i8 g_soldierTypeCount;
extern TeamType* g_teamTypes[2];  // per side
extern i16 g_teamTypeCount[2];
extern VehicleType* g_vehicleTypes;
extern i8 g_vehicleTypeCount;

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
