// The strategic layer and the computer opponent: AI units, goals and locations, as far
// as the battle records and the simulation read them, and their accessors.
#pragma once

#include "app/app.h"

#include <string>

struct Team;
struct AiUnit;
struct Waypoint;

// A place of the strategic grid.
struct AiLocation {
  i32 cellColumn;   // -1 unset
  i32 cellRow;      // -1 unset
  u8 subTile;       // 255 unset
  u8 tilePosition;  // element in the tile; 5 the centre
  i32 tileIndex;    // -1 unset
  AiLocation* link;
  u8 kind;  // 3 a mount point, 4 a dismount point
};

// A goal of a unit.
struct AiGoal {
  i16 type;  // 0..16
  AiUnit* unit;
  AiUnit* targetUnit;
  AiLocation place;
  u8 facingByte;  // 0..7, 254 none
  i16 pace;       // 0 fast, 1 normal, 2 sneak, 3 unset
  i32 modeWord;   // 3 by default
  u8 smoke;
  u8 live;
  u8 playerOrder;
  u8 orderPending;
  i32 openWord;  // 0 while the goal is open
};

// The strategic layer's object for one team.
struct AiUnit {
  i32 number;  // the running number of its name
  u8 side;
  u8 player;
  u8 deployment;  // 255 when the unit is made
  Team* team;
  AiGoal* goal;
  AiLocation location;
  // What the start placement hands over (the setters below).
  i8 teamClass;
  i16 maxFirepower[2];  // reduced, full
  i16 firepower[2];
  i32 morale;
  i32 strengthLevel;
  i32 soldierCount;
  u16 vehicleValue;
  // Deployment places asked for so far: each asks for the next place of the zone.
  i32 deployCalls;
  AiUnit* next;  // the list of the battle's units
};

i16 Ai_GoalType(const AiGoal* goal);
AiUnit* Ai_GoalUnit(const AiGoal* goal);
AiUnit* Ai_GoalTargetUnit(const AiGoal* goal);
i8 Ai_GoalFacing(const AiGoal* goal);
u8 Ai_GoalFacingByte(const AiGoal* goal);
u8 Ai_GoalSubTile(const AiGoal* goal);
i16 Ai_GoalMovePace(const AiGoal* goal);
i32 Ai_GoalStance(const AiGoal* goal);
u8 Ai_GoalIsSmoke(const AiGoal* goal);
bool Ai_GoalIsPlayerOrder(const AiGoal* goal);
bool Ai_GoalIsLive(const AiGoal* goal);
AiGoal* Ai_UnitGoal(const AiUnit* unit);
Team* Ai_UnitTeam(const AiUnit* unit);
i32 Ai_UnitTileIndex(const AiUnit* unit);

void Ai_LocationInit(AiLocation* location);

// Resets the strategic layer for a new battle: frees every unit Ai_NewUnit made and
// numbers the next from 1 again.
void SAI_ResetForBattle();
// The next unit task goal that awaits an order (its pending flag cleared); null when none.
// For now the next of the test queue below.
AiGoal* SAI_NextTaskGoalForOrder();
// Copies the unit's movement legs into waypoints from 1 (at most 39); the index of the
// last written. The waypoint record is the Team's.
i32 SAI_CopyMoveWaypoints(AiUnit* unit, Waypoint* waypoints);
// Hands over a goal's outcome; the goal the team carries now.
AiGoal* SAI_OnGoalOutcome(AiGoal* goal, i32 reason);
// Deletes a unit whose team is gone.
void Ai_DeleteUnitGone(AiUnit* unit);
// The direction 0..7 the cell evaluation gives for the cell as the side sees it; for now
// the answer set by SAI_SetBestDirectionAnswer (255 until set).
i8 SAI_BestDirectionAtCell(i32 column, i32 row, i32 side);
void SAI_SetBestDirectionAnswer(i8 answer);

// ---------------------------------------------------------------------------
// What the simulation's bridges tell the strategic layer and ask of it. Until the layer
// exists each records its call as a line "hook <name> <operands>" in g_aiHooks and the
// trace (a unit as u<number>, a goal as g<type>, none as "-") and does the least: the
// units and goals handed in are never freed here (only the units of Ai_NewUnit, by
// SAI_ResetForBattle).
extern std::string g_aiHooks;

// 0 while the goal is open (0 for null).
i32 Ai_GoalOpenWord(const AiGoal* goal);
// The kind of the unit's location (3 a mount point, 4 a dismount point); 0 for null.
u8 Ai_UnitLocationKind(const AiUnit* unit);

void Ai_DeleteUnit(AiUnit* unit);
void Ai_SetUnitTaskType(AiUnit* unit, i32 taskType);
void Ai_SetUnitFacing(AiUnit* unit, u8 facing);
void Ai_SetUnitFirepower(AiUnit* unit, i16 reduced, i16 full);
void Ai_SetUnitMorale(AiUnit* unit, i32 morale);
void Ai_SetUnitStrengthLevel(AiUnit* unit, i32 level);
void Ai_SetUnitSoldierCount(AiUnit* unit, i32 count);
void Ai_SetUnitVehicleValue(AiUnit* unit, u16 value);
void Ai_SetUnitStatusWord(AiUnit* unit, u32 word);
// Sets or clears an effect bit of a strategic cell (bit 1: the cell burns).
void Ai_SetCellEffectBit(i32 column, i32 row, u32 bit, bool set);
// The movement costs of the tile's strategic cell are worked out again.
void Ai_RefreshCellCosts(i32 tile, u32 mode);
// A location made from a tile index (the cell is not derived yet).
void Ai_LocationInitTileIndex(AiLocation* location, i32 tile, u8 tilePosition,
                              AiLocation* link);
// Two locations name the same place (for now: the same tile).
bool Ai_LocationEquals(const AiLocation* a, const AiLocation* b);
void Ai_LocationFreeChain(AiLocation* location);

void SAI_OnUnitHit(AiUnit* unit);
void SAI_OnFireFromUnit(AiUnit* target, i32 tile, AiUnit* shooter, i32 shooterTile);
void SAI_OnFireFromLocation(AiUnit* target, i32 tile);
void SAI_OnUnitMoved(AiUnit* unit, i32 tile, u8 subElement);
void SAI_ClearWaitGoals();
void SAI_UpdateSightings();
void SAI_StopProfileTimer(i32 slot);

// ---------------------------------------------------------------------------
// A victory location changed hands: the objective at the strategic cell takes the new
// holder (owner -1 nobody, 0 or 1 a side). For now no objective exists: it records its
// call in g_aiHooks and answers false.
bool SAI_SetObjectiveOwner(i32 column, i32 row, i8 owner);

// The strategic route search: the chain of locations between two places for the
// player's mover class and edge weight, null when none is found; the caller frees the
// chain (Ai_LocationFreeChain). For now the chain set by SAI_SetRouteAnswer (none until
// set), which stays the setter's.
AiLocation* SAI_FindRoute(AiLocation* from, AiLocation* to, i8 player, u8 moverKind, i32 weight);
void SAI_SetRouteAnswer(AiLocation* chain);

// What the battle step asks of the strategic layer until it exists: the start of a
// profiling slot 0..9 (nothing is measured yet), and a queue of task goals awaiting an
// order that tests fill (SAI_NextTaskGoalForOrder takes them in order).
void SAI_StartProfileTimer(i32 slot);
void SAI_QueueTaskGoalForOrder(AiGoal* goal);
void SAI_ClearTaskGoalQueue();

// ---------------------------------------------------------------------------
// Goals handed to units until the strategic layer makes them (the command queue and the
// standing orders). The layer keeps one goal per unit, which every new one rewrites, so a
// team's pointer to it stays good.
struct AiMoveLeg {
  i32 tile;
  u8 subElement;
};
constexpr i32 kAiMoveLegs = 39;
// The unit's goal becomes a copy of `goal`, marked pending and queued for the battle
// step (once while it waits); a move leg goal keeps its legs (the first 39), which
// SAI_CopyMoveWaypoints hands to the team. The kept goal; null for a null unit.
AiGoal* SAI_AssignUnitGoal(AiUnit* unit, const AiGoal& goal, const AiMoveLeg* legs,
                           i32 legCount);
// Empties the queue: no kept goal waits for the battle step any more.
void SAI_ClearUnitGoals();

// Standing orders, which stand in for the computer's and the runner's plans: each team of
// the side moves at normal pace to the nearest victory location its side does not hold
// (ties: the lower index), and defends where that move ends; without such a location it
// defends where it stands. A team gets its orders once.
// For a side the computer runs: goals through the task goal queue. Once per pass.
void SAI_RunStandingOrders(u8 side);
// For a side the runner plays: the same orders as command records (Cmd_Issue), so that
// they are recorded. Once per pass.
void SAI_IssueStandingOrders(u8 side);
// A new battle: no team has its orders yet and no goal of the last battle waits in the
// queue (SAI_ClearUnitGoals). Called at each battle's start (another Battle record or new
// team tables forget by themselves, but a new battle may reuse both).
void SAI_ResetStandingOrders();
// The outcome of a goal: a standing move ends in a defend order there. The goal the team
// carries now.
AiGoal* SAI_StandingOrderOutcome(AiGoal* goal, i32 reason);

// ---------------------------------------------------------------------------
// The battle's units, the strategic grid and the deployment places, as the start
// placement asks for them. Until the strategic layer exists: each records its call in
// g_aiHooks; a unit keeps what it is given; a place is the centre tile of a cell of the
// side's deployment zone (the Battle's control grid), the team's slot picking the cell
// in the grid's order, so that the teams of a side stand apart.

// A unit for the team, owned by the layer until SAI_ResetForBattle; null when the side or
// `numbered` is not 0 or 1.
AiUnit* Ai_NewUnit(const char* name, u8 side, u8 player, AiLocation* none, Team* team,
                   u8 numbered, i8 teamClass, u8 zero);
// Values outside 0..3000 are ignored.
void Ai_SetUnitMaxFirepower(AiUnit* unit, i16 reduced, i16 full);
// True unless a test made it fail (Ai_SetStrategicGridFails).
bool Ai_LoadStrategicGrid(const char* mapName);
void Ai_SetStrategicGridFails(bool fails);
// owner 0, 1 or 10 (nobody).
void SAI_AddObjective(u8 owner, i32 column, i32 row, i16 value);
void SAI_StartBattle();
// The next place of the unit's zone after the one it was last given.
void SAI_ChooseDeployLocation(AiUnit* unit, u8 mode, u8 side, u8 player, AiLocation* out,
                              u8 zero, u16 two);
// A location at a strategic cell: subTile -1 the centre tile, 0..7 the neighbour in that
// direction.
void Ai_LocationSetCell(AiLocation* location, i32 column, i32 row, i8 subTile, u8 tilePosition,
                        AiLocation* link, u8 flag);
// The battle's units in the order they were made (the first; each links the next).
AiUnit* Ai_FirstUnit();
