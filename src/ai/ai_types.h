// The strategic layer's records: places, goals, units, the strategic cells and the
// objectives. Other subsystems keep pointers to them and read units' `side`, `player` and
// `taskType`; everything else goes through the accessors of ai/ai.h.
#pragma once

#include "core/types.h"

struct Team;
struct AiUnit;
struct AiGoal;
struct AiCandidate;
struct RouteRequest;

// A place named twice: by strategic cell (3 x 3 map tiles) and by map tile and element.
struct AiLocation {
  i32 cellX;      // -1 unset
  i32 cellY;      // -1 unset
  i8 subTile;     // -1 the centre tile, 0..7 the tile in that compass direction
  u8 tilePos;     // element of the tile 0..15 (column pos % 4, row pos / 4); 5 by default
  i32 tileX;      // -1 unset
  i32 tileY;      // -1 unset
  i32 tileIndex;  // tileY * g_mapWidth + tileX; -1 unset
  AiLocation* next;  // owned: the rest of a chain
};

// Goal types.
enum : u32 {
  GOAL_MOVE_LEG = 1,
  GOAL_MOVE = 2,
  GOAL_MOVE_TO_MOUNT = 3,
  GOAL_DISMOUNT = 4,
  GOAL_WAIT = 5,
  GOAL_ATTACK_UNIT = 6,
  GOAL_FIRE_AT_LOCATION = 7,
  GOAL_MANOEUVRE = 8,
  GOAL_DEFEND = 11,
  GOAL_DIG_IN = 12,
  GOAL_HIDE = 14,
  GOAL_FIRE = 15,
};

// AiGoal flags.
enum : u32 {
  AIG_LIVE = 0x1,
  AIG_NEAR_OBJECTIVES = 0x4,
  AIG_BUILDINGS_ONLY = 0x8,
  AIG_DEFEND_IN_PLACE = 0x200,
  AIG_ORDER_PENDING = 0x800,
  AIG_PLAYER_ORDER = 0x1000,
  AIG_FIRE_REPORTS = 0x1FE000,  // an 8-bit counter from bit 13
  AIG_AT_PRESUMED_MARK = 0x200000,
};
constexpr u32 kAiGoalFireReportShift = 13;

struct AiGoal {
  u32 type;
  u32 style;  // 14: a player's sneak move of a foot unit
  AiLocation* destination;  // owned
  AiLocation* waypoints;    // owned chain of a player's route
  u32 flags;
  AiUnit* unit;
  u16 unitNumber;
  AiUnit* targetUnit;
  u16 targetNumber;
  AiLocation* targetLocation;  // owned
  AiLocation* startLocation;   // owned
  u32 createTime;              // AI clock
  i8 facingByte;               // 254 none
  u32 stance;                  // 3 default
  u32 pace;                    // 0 fast, 1 normal, 2 sneak, 3 unset
  u8 smoke;
  u8 legLevel;
  u32 autonomous;
  AiCandidate* candidates;  // owned
  AiCandidate* ratingCursor;
  u8 attitude;  // 0 bold .. 3 cautious; 255 on goals other than a manoeuvre
  i8 facing;    // 0..7; 255 none
  AiUnit* partnerUnit;
  i16 scoreParts[4];
  u16 moveStep;
  u16 duration;  // AI steps, 3000 default
  u16 routeSpeed;
  AiGoal* next;  // owned
};

// AiUnit flags.
enum : u32 {
  AIU_CONTACT_COPIES = 0x6,
  AIU_CONTACT_RESULT = 0x380,
  AIU_STEPPED = 0x400,
  AIU_UNPLACED = 0x800,
  AIU_EVALUATED = 0x1000,
  AIU_MANOEUVRE_TOKEN = 0x2000,
  AIU_TOOK_INITIATIVE = 0x4000,
  AIU_RESTING = 0x10000,
  AIU_WANTS_STEPS = 0x80000,
  AIU_WANTS_COMPANION = 0x800000,
  AIU_DEMOTED = 0x1000000,
  AIU_RESERVE = 0x2000000,
  AIU_FIXED = 0x4000000,
};

// senseFlags bits below the weapon reach entries.
enum : u32 {
  AIS_IN_CONTACT = 0x1,
  AIS_IDENTIFIED = 0x2,
  AIS_TASK_BIT = 0x4,
  AIS_PRESUMED_MARK = 0x10,
  AIS_CAN_FIRE = 0x20,
  AIS_NEVER_HELD = 0x40,
};

struct AiUnit {
  char* name;  // owned
  u8 side;
  u8 player;
  u8 taskType;    // 0..20; 255 until set
  u8 moverClass;  // 0..3
  u32 isReal;     // 0: a contact mark
  u32 controlMode;  // 0 computer, 1 held by a player's order, 2 player
  u32 playerWord;
  u32 isVehicle;
  AiLocation* location;  // owned
  AiUnit* next;
  AiUnit* nextOfSide;
  AiUnit* nextRealOfSide;
  AiUnit* nextActive;
  u16 unitNumber;
  i8 facing;  // 0..7, 254 none, 255
  i16 firepowerArmour;
  u16 firepowerSoft;
  i16 maxFirepowerArmour;
  u16 maxFirepowerSoft;
  u32 morale;
  u32 strength;
  u8 goodMorale;
  u16 soldierCount;
  u16 statusWord;
  i16 sizeClass;
  u16 vehicleValue;
  u16 initiativeDelay;
  i8 groupIndex;
  u32 senseFlags;
  u32 reachB;
  u32 reachC;
  Team* team;
  u16 routeNode;
  u16 routeNodeNext;
  AiGoal* goal;      // owned: the assigned goal
  AiGoal* taskGoal;  // owned: the step the simulation carries out
  RouteRequest* routeRequest;  // owned
  u32 flags;
  i16 attackerLoad;
  AiLocation assumedLocation;
  i16 assumedFacing;
  u32 assignTime;
  u32 lastContactTime;
  i8 destFacing;
  AiCandidate* candidates;  // owned
  AiUnit* target;
  AiUnit* savedTarget;
  void* targetList;  // owned by the target choice
  u16 legCount;
};

// One strategic cell: 3 x 3 map tiles.
struct AiCell {
  u32 threat;
  u8 fireRange[8];
  u32 fireDirs;
  u32 cellFlags;
  u32 cellFlags2;
  u8 noPassage[8][4];
  u8 partBlocked[8][4];
  u32 moveCost[8][4];
  u32 avgTileCost[4];
  u32 tileCost[9][4];
  u32 avgExposure[4];
  u32 exposure[9][4];
  u8 hasBridge;
  u16 routeNode;
  u8 tileMarked[9];
  u8 anyMarked;
  u32 markedCount;
  u8 hasObjective;
  u8* visibility[2][2];  // owned: [observer is a vehicle][target is a vehicle]
};

struct AiObjective {
  AiLocation* location;  // owned: the cell's centre tile
  i32 value;
  u8 owner;  // 0 or 1; 10 nobody
  AiObjective* next;
};
