// What the strategic layer asks of the simulation: one table of the simulation's
// operations and globals, filled with the simulation's own (Ai_UseSimulation). The layer
// reaches the simulation through nothing else, so that its tests can answer in its place
// (tests/ai/sim_double.h).
#pragma once

#include "ai/ai.h"

struct Soldier;
struct Vehicle;
struct Battle;
struct TeamContactEntry;

struct AiSimImports {
  // Clock and per-battle state
  i32 (*battleClock)();
  i32 (*timeLimit)();           // clock units, 0 none
  u8 (*firstStepPending)();
  i32 (*cohesion)(u8 side);
  // The observer team's contact entry on the target team ("known and seen": its known and
  // inSight bytes both set); null when there is none.
  const TeamContactEntry* (*contactEntry)(const Team* observer, const Team* target);
  // The Team values the strategic layer reads that the simulation keeps beside the
  // record: its number of enemy sightings and its size class.
  i16 (*teamSightings)(const Team* team);
  i16 (*teamSizeClass)(const Team* team);

  // Sides, players and teams
  i8 (*playerToSide)(i8 player);
  i8 (*playerSlotToSide)(i8 slot);
  i8 (*sideToPlayerSlot)(i8 value);
  void (*playerEndRequested)(Battle* battle, u8 value, i8 player);
  i8 (*teamExposure)(const AiUnit* unit);
  i8 (*traitToRating)(i32 value);
  u32 (*computeForceMorale)(i8 player);
  u32 (*teamStrengthLevel)(Team* team);
  i32 (*teamAverageCover)(Team* team);
  u32 (*soldierHealthWeight)(Soldier* soldier);
  i32 (*soldierAverageCover)(Soldier* soldier);
  bool (*teamCanFireAt)(Team* team, u32 range);  // range 0xFFFFFFFF: any
  u32 (*teamExposureCode)(Team* team);
  bool (*teamCanLeaveMap)(Team* team, u32 tile);
  bool (*orderWeaponRange)(Team* team, u32 kind, u16* outRange, u8 ammunition);
  i32 (*fireEffectOn)(Team* team, Soldier* member, Team* target, i32 range, u8 weighArmour,
                      u8 slot, u8 facingArmour, i32* outChance, i8 ammunition);
  bool (*checkLineOfSight)(Team* team, Team* target, Soldier* targetSoldier, u8 useMembers,
                           u8 keyMembersOnly, u32 tile, u8 subElement, u32* reachTile,
                           u8* reachSub, u32* farTile, u8* farSub, u32* sightTiles,
                           u32* hindrance);
  i32 (*placeTeam)(Team* team, u32 tile, u8 subElement, u8 flags);
  void (*liftTeam)(Team* team);
  // Placement trials (the visibility build's): while on, a placement gives no order and
  // changes no total, and every region is open to every side; off puts both back.
  void (*placementTrials)(bool on);
  u32 (*vehicleCrewSeatOf)(Soldier* soldier, Vehicle* vehicle);
  // The Team's leader level 0..3 (from its leader's command value) and the mean morale of
  // its soldiers 0..511; 0 for a null team.
  u8 (*teamLeaderLevel)(const Team* team);
  u32 (*teamMoraleAverage)(const Team* team);

  // Terrain queries
  u32 (*tileCoverLevel)(u8 taskType, i32 tile, i8 direction);
  u32 (*tileDefenceLevel)(u8 taskType, i32 tile, i8 direction);
  i32 (*tileBuilding)(i32 tile);
  bool (*isBridgeTile)(i32 tile);
  i32 (*pathStepCost)(u8 taskType, i32 fromTile, i32 toTile, u8 fromPos, u8 toPos);
  u32 (*pathStepCostFine)(u8 taskType, i32 fromTile, i32 toTile, u8 fromPos, u8 toPos);
  u32 (*firepowerLevelAt)(Team* a, u8 taskTypeA, i32 tileA, Team* b, u8 taskTypeB, i32 tileB);
  // firepowerLevelAt with b null at each of the tiles, a's team read once for them all.
  void (*firepowerLevelsAt)(Team* a, u8 taskTypeA, i32 tileA, u8 taskTypeB, const i32* tilesB,
                            i32 count, u32* levels);
  bool (*isRegionOpenToSide)(i32 column, i32 row, i8 slot, u8 side);

  // Orders, fire and support
  void (*reportOrderResult)(Team* team, u32 result);
  i32 (*callOnCallStrike)(i8 side, i32 x, i32 y);
  i32 (*callMortarStrike)(i8 side, i32 x, i32 y);
  i32 (*rollDice512)();
  void (*pumpDuringStep)();
  // The battle trace ("Combat.dbg"): whether it runs, and one line into it.
  bool (*tracing)();
  void (*traceLine)(const char* text);
};

// The table in use. Filled with the simulation's operations at program start; the
// strategic layer's tests put their double in its place.
extern AiSimImports g_aiSim;
// Fills g_aiSim with the simulation's operations.
void Ai_UseSimulation();
// The observer team's contact entry (g_aiSim.contactEntry) names the target team known and
// in sight.
bool Ai_TeamKnownAndSeen(const Team* observer, const Team* target);
