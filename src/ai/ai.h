// The strategic layer and the computer opponent: what the simulation, the battle set-up,
// the command queue and the screens call of it. Its records are in ai/ai_types.h.
#pragma once

#include "ai/ai_types.h"
#include "app/app.h"

#include <string>

struct Team;
struct Waypoint;
struct CommandWaypoint;

// The AI clock: the battle clock / 100 (one AI step is ten seconds).
extern i32 g_aiClock;

// ---------------------------------------------------------------------------
// Accessors: each answers for a null record as said.

u32 Ai_GoalType(const AiGoal* goal);                // 0
AiUnit* Ai_GoalUnit(const AiGoal* goal);            // null
AiUnit* Ai_GoalTargetUnit(const AiGoal* goal);      // null
i8 Ai_GoalFacing(const AiGoal* goal);               // 0..7, else -1
u8 Ai_GoalFacingByte(const AiGoal* goal);           // 254 none; 255 for null
i8 Ai_GoalSubTile(const AiGoal* goal);              // the destination's; -1
i32 Ai_GoalTileIndex(const AiGoal* goal);           // the destination's; -1
u8 Ai_GoalTilePos(const AiGoal* goal);              // the destination's element; 5
u32 Ai_GoalMovePace(const AiGoal* goal);            // 3
u32 Ai_GoalStance(const AiGoal* goal);              // 3
u8 Ai_GoalIsSmoke(const AiGoal* goal);              // 0
bool Ai_GoalIsPlayerOrder(const AiGoal* goal);      // false
bool Ai_GoalIsLive(const AiGoal* goal);             // false
u32 Ai_GoalIsAutonomous(const AiGoal* goal);        // 1
bool Ai_GoalIsType(const AiGoal* goal, u32 type);   // false
// True when the goal's unit carries it out now: the goal is the unit's assigned goal and
// the unit holds a task goal the simulation has taken up.
bool Ai_GoalHasStarted(const AiGoal* goal);
// The open word the simulation hands to the team order: 0, every goal is open.
i32 Ai_GoalOpenWord(const AiGoal* goal);

AiGoal* Ai_UnitGoal(const AiUnit* unit);      // the assigned goal; null
AiGoal* Ai_UnitTaskGoal(const AiUnit* unit);  // null
Team* Ai_UnitTeam(const AiUnit* unit);        // null
i8 Ai_UnitSide(const AiUnit* unit);           // the player byte; -1
i8 Ai_UnitFacing(const AiUnit* unit);         // 0..7, 254 none, 255; -1
AiLocation* Ai_UnitLocation(AiUnit* unit);    // null
i32 Ai_UnitTileIndex(AiUnit* unit);           // derived from the cell when unset; -1
// 3 while the unit's assigned goal is a move to mount, 4 a dismount, else 0.
u8 Ai_UnitLocationKind(const AiUnit* unit);

// ---------------------------------------------------------------------------
// Locations

void Ai_LocationInit(AiLocation* location);
void Ai_LocationInitTileIndex(AiLocation* location, i32 tileIndex, u8 tilePos, AiLocation* next);
void Ai_LocationSetTileIndex(AiLocation* location, i32 tileIndex, u8 tilePos, AiLocation* next);
// The flag is the callers' and changes nothing.
void Ai_LocationSetCell(AiLocation* location, i32 cellX, i32 cellY, i8 subTile, u8 tilePos,
                        AiLocation* next, u8 flag = 0);
void Ai_LocationSetCellOnly(AiLocation* location, i32 cellX, i32 cellY);
void Ai_LocationFreeChain(AiLocation* location);
bool Ai_LocationSameTile(const AiLocation* a, const AiLocation* b);
i16 Ai_CellDistance(const AiLocation* a, const AiLocation* b);

// ---------------------------------------------------------------------------
// Units

// A unit for a team (isReal 1) or a contact mark (0); null when the side is not 0 or 1,
// isReal not 0 or 1, or memory runs out. The location is copied; null leaves it unset.
AiUnit* Ai_NewUnit(const char* name, u8 side, u8 player, const AiLocation* location, Team* team,
                   u8 isReal, u8 taskType, u8 fixed);
// Deletion ends the unit's goals (reason 22, or 31 when its team is gone) and clears its
// Team's link to it.
void Ai_DeleteUnit(AiUnit* unit);
void Ai_DeleteUnitGone(AiUnit* unit);
// The battle's units, newest first (each links the next).
AiUnit* Ai_FirstUnit();

void Ai_SetUnitControlMode(AiUnit* unit, u32 mode);
void Ai_SetUnitPlayerControlled(AiUnit* unit, u32 word);
void Ai_SetUnitFacing(AiUnit* unit, u8 facing);
void Ai_SetUnitFirepower(AiUnit* unit, i16 armour, i16 soft);
void Ai_SetUnitMaxFirepower(AiUnit* unit, i16 armour, i16 soft);
void Ai_SetUnitStatusWord(AiUnit* unit, u32 word);
void Ai_SetUnitVehicleValue(AiUnit* unit, i32 value);
void Ai_SetUnitMorale(AiUnit* unit, i32 morale);
void Ai_SetUnitStrengthLevel(AiUnit* unit, i32 level);
void Ai_SetUnitSoldierCount(AiUnit* unit, i32 count);
void Ai_SetUnitTaskType(AiUnit* unit, i32 taskType);
// The simulation reports a team's new tile and element.
void SAI_OnUnitMoved(AiUnit* unit, i32 tileIndex, u8 tilePos);
// The unit's movement legs into the team's waypoints from entry 1 (at most 39); their
// number, 0 when its task goal is no movement leg.
i32 SAI_CopyMoveWaypoints(AiUnit* unit, Waypoint* waypoints);

// ---------------------------------------------------------------------------
// Goals from the player's orders (the command queue hands them over with
// SAI_AssignUnitGoal; a null goal drops the order)

AiGoal* SAI_GoalFromPlayerOrder(AiUnit* unit, i32 cellX, i32 cellY, u16 routeWord, u32 goalType,
                                i8 subTile, u32 moveParameter, u32 pace, u8 tilePos);
AiGoal* SAI_GoalFromPlayerRoute(AiUnit* unit, u16 routeWord, u32 goalType, u32 moveParameter,
                                u32 pace, const CommandWaypoint* waypoints, i32 count);
AiGoal* SAI_GoalSmokeAt(AiUnit* unit, i32 cellX, i32 cellY, i8 subTile, u8 tilePos);
AiGoal* SAI_GoalFireAt(AiUnit* unit, i32 cellX, i32 cellY, i8 subTile, AiUnit* target,
                       u8 tilePos);
AiGoal* SAI_GoalDefend(AiUnit* unit, i8 facing, u32 flag, u16 duration);
AiGoal* SAI_GoalHold(AiUnit* unit, u16 duration, i8 facing);
AiGoal* SAI_GoalHide(AiUnit* unit, u16 duration, i8 facing);
AiGoal* SAI_GoalDismount(AiUnit* unit, i8 facing, u16 duration);
// The unit's new assigned goal; a refused goal type changes nothing (and stays the
// caller's). A null unit does nothing.
void SAI_AssignUnitGoal(AiUnit* unit, AiGoal* goal);
// Frees a goal that no unit took, with its chain.
void SAI_FreeGoal(AiGoal* goal);

// ---------------------------------------------------------------------------
// The tick, order results and reports from the simulation

// Before every battle step, with budget 1.
void SAI_Tick(i16 budget);
// The next task goal awaiting an order (its pending flag cleared); null when none.
AiGoal* SAI_NextTaskGoalForOrder();
// An order's end: the goal the team carries now.
AiGoal* SAI_OnGoalOutcome(AiGoal* goal, i32 reason);
void SAI_ClearWaitGoals();
void SAI_OnUnitHit(AiUnit* unit);
void SAI_OnFireFromUnit(AiUnit* shooter, i32 shooterTile, AiUnit* target, i32 targetTile);
void SAI_OnFireFromLocation(AiUnit* shooter, i32 tileIndex);
void SAI_UpdateSightings();
void SAI_StartProfileTimer(i32 slot);
void SAI_StopProfileTimer(i32 slot);
// Zeroes the ten profiling slots (program start).
void SAI_ClearProfileTimers();
// The slots, in counter units: slot 0 times SAI_Tick, slot 3 the simulation's slice; the
// commander's work has its own (kAiSlot*), which a benchmark reads to weigh it against the
// layer's. A run reads them afterwards.
struct AiProfileSlot {
  u64 start;
  u64 paused;
  u64 last;
  u64 total;
  u64 count;
  u64 average;
  u64 longest;  // the longest interval
};
extern AiProfileSlot g_aiProfile[10];
constexpr i32 kAiSlotCommanderStep = 1;  // on the computer side's turns
constexpr i32 kAiSlotCommanderUpdate = 2;
constexpr i32 kAiSlotGroupMissions = 4;
constexpr i32 kAiSlotSightings = 5;  // SAI_UpdateSightings whole, the update in it
constexpr i32 kAiSlotCommanderStart = 6;  // the commander's set-up and first evaluation
// Times a block in a slot.
struct AiProfileScope {
  explicit AiProfileScope(i32 slot) : slot_(slot) { SAI_StartProfileTimer(slot); }
  ~AiProfileScope() { SAI_StopProfileTimer(slot_); }
  AiProfileScope(const AiProfileScope&) = delete;
  AiProfileScope& operator=(const AiProfileScope&) = delete;

 private:
  i32 slot_;
};
// The counter the slots read: the platform's performance counter, virtual on the headless
// back end. A benchmark of a headless run puts a wall clock in its place.
extern u64 (*g_aiProfileCounter)();

// ---------------------------------------------------------------------------
// The grid, objectives and the battle

// Builds the strategic grid for the loaded map (mapPath without extension); false when it
// cannot.
bool Ai_LoadStrategicGrid(const char* mapPath);
// A tile's terrain changed.
void Ai_RefreshCellCosts(i32 tileIndex, u32 penalise);
// Bit 0 of `on` sets or clears the effect bit of a strategic cell.
void Ai_SetCellEffectBit(i32 cellX, i32 cellY, u32 on);
// Owner 0, 1 or 10 nobody.
void SAI_AddObjective(u8 owner, i32 cellX, i32 cellY, i32 value);
// Owner -1 nobody, 0 or 1.
bool SAI_SetObjectiveOwner(i32 cellX, i32 cellY, i8 owner);
// After every unit exists, before the teams are placed.
void SAI_StartBattle();
// The best cell of the player's deployment zone for a unit of the task type (the unit may
// be null), and a tile in it; `out` is left unset when no cell qualifies. With useGroup the
// unit's group shapes the choice; the team level (0..3) widens the spacing of units
// placed without a group. The start placement passes the unit's task type, then 1, with
// useGroup 0 and team level 2.
void SAI_ChooseDeployLocation(AiUnit* unit, u8 taskType, u8 side, u8 player, AiLocation* out,
                              u8 useGroup, u16 teamLevel);
// The computer's support switches, from the simulation's support driver: A Plane, B CAS,
// C OnCall, D Mortar, each for the side whose window opened or closed. Only the side the
// computer plays (0 or 1) switches its slot on or off; the slot's arming and last firing
// stay as they were.
void SAI_EnableSupportA(i8 side);
void SAI_EnableSupportB(i8 side);
void SAI_EnableSupportC(i8 side);
void SAI_EnableSupportD(i8 side);
void SAI_DisableSupportA(i8 side);
void SAI_DisableSupportB(i8 side);
void SAI_DisableSupportC(i8 side);
void SAI_DisableSupportD(i8 side);
// The computer's answer to a request to end the battle: yes from battle phase 2 on; in
// phases 0 and 1 only once the other side has asked, and in phase 0 only while its points
// reach both sides' starting total (or, in a single battle without a time limit, have not
// moved for over 30 AI steps). A beaten computer that says yes also flees.
bool SAI_WantsCeaseFire();
// Everything of the last battle goes: units, goals, objectives, the grid.
void SAI_ResetForBattle();
// The direction 0..7 from the cell toward the side's nearest deployment-zone cell; 255
// (-1) when the cell is that cell or the side has no zone cell. Before the cell values
// are built it makes an empty grid first (-1 when it cannot).
i8 SAI_BestDirectionAtCell(i32 cellX, i32 cellY, i32 side);
// A test switch: an answer set here is every later call's until it is cleared with -128,
// which means "no answer set" (the state at program start).
void SAI_SetBestDirectionAnswer(i8 answer);
// The strategic route search from start to goal for a mover of the task type at caution k
// (0 fastest .. 4 most careful), smoothed: a chain of heap locations from start to goal,
// null when none is found. The caller frees the chain (Ai_LocationFreeChain, then delete the
// head). A test switch: a heap chain set with SAI_SetRouteAnswer is the next search's answer,
// handed over to its caller; the search then runs again (null: no answer waiting). A set
// answer belongs to the layer: setting another frees one that no search took.
AiLocation* SAI_FindRoute(AiLocation* start, AiLocation* goal, i8 side, u8 taskType, i32 k);
void SAI_SetRouteAnswer(AiLocation* chain);

// The battle view's drawing of the route node graph: this frame's view origin (map pixels,
// unzoomed) and visible map rectangle on screen (right and bottom excluded), and a line of a
// width and palette colour. Until the view sets one nothing is drawn.
struct AiRouteDebugDrawer {
  void (*viewFrame)(i32* originX, i32* originY, i32* left, i32* top, i32* right, i32* bottom);
  void (*thickLine)(i32 x0, i32 y0, i32 x1, i32 y1, i32 width, u8 colour);
};
// Null: none. The drawer stays the caller's.
void Ai_SetRouteDebugDrawer(const AiRouteDebugDrawer* drawer);
// Every frame of the battle; draws while the GameState's route lines option is set.
void Ai_DrawRouteDebug();

// Every call from outside the layer is recorded here as "hook <name> <operands>" (a unit
// as u<unitNumber>, a goal as g<type>, none as "-"), and in the trace.
extern std::string g_aiHooks;
