// Records that several subsystems read: the type records of the data tables, the
// soldier, team and vehicle records of a battle, and the map tile.
#pragma once

#include "core/types.h"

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
  i32 value27;  // breakdown value of vehicles crossing the element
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
  i16 value33[5] = {};  // 0 full ammunition value; further values
  i16 soldierBaseValue = 0;
  i16 value39 = 0;  // further value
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
  i32 value10;  // further value
  i16 value11[2];  // the two rating bytes shown with the type
  u8 snowGear;
  i32 sortClass;
  i8 teamClass;
  i8 memberSoldierType[28];  // -1 empty
  i32 memberKind[28];
  i16 fullStrength;
  i8 vehicleType;  // -1 none
  i32 value74[16];  // 0 type code, 2 report byte, 3 symbol frame,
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
  i32 value116[2];  // chances out of 128 of a hit striking the hull and the turret
  u8 mountCount;
  i16 accel;
  i16 speed;
  i8 moveClass;
  i16 targetSize;
  i32 size;
  i32 value124;  // divisor of the penetration roll
  i16 value125[2];  // 0 turret flags, 1 crew value (added to the crew capacity)
  i32 armourBonus;
  i8 mainGunMount;  // -1 none
  i8 mainGunPlace;
  u8 value130[3];  // 0 two-part gun, 2 exhaust interval
  i32 bogResistance;
  i16 value134;  // the vehicle's share of its team's point value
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
  i16 value113[5];  // 0 shot kind, 1 rounds weight, 2 rounds divisor, 3 icon frame,
                    // 4 weaponWeight
};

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
  u8 flag;  // 1: reached before the next waypoint is taken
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
  u8 destSubElement;  // of destTile; in the byte the alignment leaves free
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

// One weapon of the battle: carried by a soldier, mounted on a vehicle or lying on the
// ground. Entries are never freed during a battle; a lost weapon keeps its entry.
struct WeaponItem {
  i16 index;
  u32 weaponType;  // -1 free
  u16 holder;      // soldier slot of the carrier; 0xFFFF none
  u32 groundTile;  // -1 while held or mounted
  u16 crew;        // team slot whose team weapon it is; 0xFFFF none
  u8 looseAmmoSlot;  // 0..19 the rounds put down with it; 255 none; 20 the pool was full
  u8 vehicle;        // 255 a hand weapon
  u8 mount;          // 0 hull, 1 turret
  u8 mountSeat;      // place 0..2 within the mount
  u32 flags;  // 1 jammed, 2 broken, 4 lost, 8 round chambered, 16 set up
  i8 loadedAmmo;  // -1 none
  i8 lastAmmoType;
  i16 roundsLoaded;  // not counting the chambered round
  i32 wear;          // 0..511
};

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
  i32 value27Sum;  // sum of the elements' value27, at most 128
};

// Indexed by player slot 0..9.
struct MTile {
  i16 threat[10];
  u8 threatDirections[10];
  u8 presence[10];
  u16 casualties[10];
  u8 threatFresh[10];
};
