// What the strategic layer's own files share: its globals and every operation one file
// calls of another. Sections follow the files that define them.
#pragma once

#include "ai/ai.h"
#include "ai/imports.h"

struct Team;

constexpr i32 kAiPlayers = 10;
constexpr u16 kAiNoNode = 65535;
constexpr u32 kAiNoWay = 2000;  // tile and step cost of no way
constexpr u8 kAiNobody = 10;    // objective owner, cell occupancy of both players
constexpr u32 kAiDefaultDuration = 3000;

// Sides 0 and 1: the computer's per-side tables have no others.
inline bool Ai_IsSide(i32 v) { return v == 0 || v == 1; }

// ===========================================================================
// hooks.cpp: the record of calls from outside the layer, and the strategic trace

void Ai_Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
struct AiRef {
  char text[16];
};
AiRef Ai_UnitRef(const AiUnit* unit);  // u<unitNumber>, "-"
AiRef Ai_GoalRef(const AiGoal* goal);  // g<type>, "-"
// One strategic event into the battle trace: goals made and ended (with the reason) and
// task goals handed out.
void Ai_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ===========================================================================
// locations.cpp: AI locations, directions, distances, stepping; the small location and
// task-type helpers the goal code uses; tile distance; bearings

// Tables indexed by d + 1 for d = -1..7.
extern const i8 g_aiOppositeDir[9];
extern const i8 g_aiDirCcw[9];
extern const i8 g_aiDirCw[9];
extern const i8 g_aiDirDx[9];
extern const i8 g_aiDirDy[9];
extern const u8 g_aiDirStepFactor[9];
// d outside -1..7 reads as -1.
i8 Ai_OppositeDir(i32 d);
i8 Ai_DirCcw(i32 d);
i8 Ai_DirCw(i32 d);
i32 Ai_DirDx(i32 d);
i32 Ai_DirDy(i32 d);
u8 Ai_DirStepFactor(i32 d);

void Ai_LocationReset(AiLocation* location);
void Ai_LocationInitCell(AiLocation* location, i32 cellX, i32 cellY, i8 subTile, u8 tilePos,
                         AiLocation* next);
void Ai_LocationInitTile(AiLocation* location, i32 tileX, i32 tileY, u8 tilePos,
                         AiLocation* next);
void Ai_LocationSetTile(AiLocation* location, i32 tileX, i32 tileY, u8 tilePos, AiLocation* next);
void Ai_LocationSetCellOf(AiLocation* location, const AiLocation* other);
void Ai_LocationCopyInit(AiLocation* location, const AiLocation* other);
void Ai_LocationAssign(AiLocation* location, const AiLocation* other);
void Ai_LocationSetSubTile(AiLocation* location, i32 subTile);
void Ai_LocationSetTilePos(AiLocation* location, i32 tilePos);
AiLocation* Ai_LocationNext(const AiLocation* location);
void Ai_LocationSetNext(AiLocation* location, AiLocation* next);
void Ai_LocationClearNext(AiLocation* location);
// A heap copy without link (the chains of the layer are made of these); null on failure.
AiLocation* Ai_NewLocationCopy(const AiLocation* other);
// Frees a heap location with its chain.
void Ai_FreeLocation(AiLocation* location);

bool Ai_LocationHasTile(const AiLocation* location);
bool Ai_LocationHasTileIndex(const AiLocation* location);
bool Ai_LocationIsValid(const AiLocation* location);
i32 Ai_LocationCellIndex(const AiLocation* location);

u16 Ai_TileChebyshevDistance(const AiLocation* a, const AiLocation* b);
bool Ai_WithinCells(const AiLocation* a, const AiLocation* b, i32 n);
bool Ai_WithinTiles(const AiLocation* a, const AiLocation* b, i32 n);
// Octile distance in tiles (straight 7, diagonal 10, in sevenths): (7s + 10d) / 7.
i32 Ai_TileDistance(const AiLocation* a, const AiLocation* b);

u8 Ai_DirectionTo(const AiLocation* a, const AiLocation* b);  // 0..7, 255 none
u16 Ai_BearingTo(const AiLocation* a, const AiLocation* b);   // degrees, 65535 none

bool Ai_IsRightOf(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_IsLeftOf(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_IsAhead(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_IsBehind(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_IsExactlyRightOf(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_IsExactlyLeftOf(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_IsExactlyBehind(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_IsExactlyAhead(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_CellIsRightOf(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_CellIsLeftOf(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_CellInLine(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_CellIsAhead(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_CellIsBehind(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_CellIsLevel(const AiLocation* a, const AiLocation* b, i32 d);
i32 Ai_CellSideOf(const AiLocation* a, const AiLocation* b, i32 d);
i32 Ai_CellDepthOf(const AiLocation* a, const AiLocation* b, i32 d);
bool Ai_CellIsNRight(const AiLocation* a, const AiLocation* b, i32 d, i32 n);
bool Ai_CellIsNLeft(const AiLocation* a, const AiLocation* b, i32 d, i32 n);
bool Ai_CellIsNBehind(const AiLocation* a, const AiLocation* b, i32 d, i32 n);
bool Ai_CellIsNAhead(const AiLocation* a, const AiLocation* b, i32 d, i32 n);
bool Ai_TileIsNRight(const AiLocation* a, const AiLocation* b, i32 d, i32 n);
bool Ai_TileIsNLeft(const AiLocation* a, const AiLocation* b, i32 d, i32 n);
bool Ai_TileIsNBehind(const AiLocation* a, const AiLocation* b, i32 d, i32 n);
bool Ai_TileIsNAhead(const AiLocation* a, const AiLocation* b, i32 d, i32 n);

void Ai_StepTilesLeft(AiLocation* location, i32 d, i32 n);
void Ai_StepTilesRight(AiLocation* location, i32 d, i32 n);
void Ai_StepTilesAhead(AiLocation* location, i32 d, i32 n);
void Ai_StepTilesBehind(AiLocation* location, i32 d, i32 n);
void Ai_StepCellsLeft(AiLocation* location, i32 d, i32 n);
void Ai_StepCellsRight(AiLocation* location, i32 d, i32 n);
void Ai_StepCellsAhead(AiLocation* location, i32 d, i32 n);
void Ai_StepCellsBehind(AiLocation* location, i32 d, i32 n);
i8 Ai_StepCellToward(AiLocation* location, const AiLocation* target);
i8 Ai_StepTileToward(AiLocation* location, const AiLocation* target);

i32 Ai_CellsToEdge(const AiLocation* location, i32 d, i32 side);
i32 Ai_LocationBuilding(const AiLocation* location);
i32 Ai_SubTileBuilding(const AiLocation* location, i32 subTile);
i32 Ai_CellBuilding(const AiLocation* location);
i32 Ai_CellBuildingTiles(const AiLocation* location, i32* number);
i32 Ai_RandomFlank();

i32 Ai_ObjectiveValueNear(const AiLocation* location, i32 r);
i32 Ai_ObjectiveValueNearForSide(const AiLocation* location, i32 r, i32 side);
i32 Ai_ObjectiveValueBehind(const AiLocation* location, i32 d);

// The goal code's location helpers.
bool Ai_SameCell(const AiLocation* a, const AiLocation* b);
bool Ai_SameCellAndSubTile(const AiLocation* a, const AiLocation* b);
bool Ai_SamePlace(const AiLocation* a, const AiLocation* b);  // cell, sub-tile, position
bool Ai_CellInGrid(const AiLocation* location);
u8 Ai_CellAnyMarked(const AiLocation* location);
i32 Ai_CellOctileDistance(const AiLocation* a, const AiLocation* b);
i32 Ai_CellOctileDistance7(const AiLocation* a, const AiLocation* b);
i32 Ai_CombineThreat(i32 a, i32 b);
bool Ai_IsValidDirection(i32 d);
bool Ai_IsValidPace(i32 pace);
bool Ai_IsValidGroup(i32 group);
bool Ai_IsValidOperation(i32 code);
bool Ai_IsFootTaskType(i32 t);        // below 8, or 17
bool Ai_IsGunTaskType(i32 t);         // 14..16
bool Ai_Is17To19TaskType(i32 t);
bool Ai_IsVehicleTaskType(i32 t);     // 8..13, 18..20
bool Ai_IsClass1TaskType(i32 t);      // 11, 12, 13, 19
bool Ai_IsHeavyTaskType(i32 t);       // 4, 11..16, 19
bool Ai_IsFireCapableTaskType(i32 t); // 7, 20

// Bearings: degrees 0..359 clockwise from north.
i32 Ai_BearingAdd(i32 b, i32 delta);
bool Ai_BearingInArc(i32 b, i32 from, i32 to);
i32 Ai_BearingSpan(i32 from, i32 to);
i32 Ai_WidenArc(i32 b, i32* from, i32* to);
u8 Ai_BearingToDirection(i32 b);

// ===========================================================================
// objectives.cpp

extern AiObjective* g_aiObjectives;
AiObjective* Ai_NextObjective(const AiObjective* objective);
AiObjective* Ai_FindObjectiveAt(const AiLocation* location);
AiObjective* SAI_ObjectiveNear(const AiLocation* location, i32 side, i32 facing, i32 r);
void Ai_FreeObjectives();

// ===========================================================================
// grid.cpp: the strategic grid and its cell data

extern AiCell* g_aiCells;
extern i32 g_aiGridWidth;
extern i32 g_aiGridHeight;
// The cell at (x, y); null outside the grid.
AiCell* Ai_CellAt(i32 cellX, i32 cellY);
// The cell of a location; null when its cell is outside the grid.
AiCell* Ai_CellOf(const AiLocation* location);
void Ai_ComputeCellData();
void Ai_FreeStrategicGrid();
// The terrain queries the last Ai_ComputeCellData made (its benchmark reports them).
extern u64 g_aiCellDataQueries;

u32 Ai_LocMoveCost(u8 taskType, const AiLocation* a, const AiLocation* b, bool fine);
u32 Ai_LocExposureCost(u8 taskType, const AiLocation* a, const AiLocation* b);
u32 Ai_LocDefence(u8 taskType, const AiLocation* location, i8 d);
u32 Ai_LocCover(u8 taskType, const AiLocation* location, i8 d);
i32 Ai_LocExposure(u8 taskType, const AiLocation* location);
i32 Ai_CellAreaExposure(const AiLocation* location);
i32 Ai_CellSideOccupancy(const AiLocation* location);  // player, 10 two, -1 none
// The occupant bits (0 player 0, 1 player 1, 2 both, 3 none) of the location's cell.
void Ai_SetCellOccupant(const AiLocation* location, u32 occupant);
u32 Ai_CellOccupant(const AiLocation* location);

u8 Ai_CellFireRange(const AiLocation* location, i32 d);
void Ai_SetCellFireRange(const AiLocation* location, i32 d, u8 value);
void Ai_MarkFireDirs(i32 side, const AiLocation* location, i32 d, u32 value);
void Ai_SetAllFireDirs(i32 side, const AiLocation* location, u32 value);
void Ai_DecayFireDirs(i32 side, const AiLocation* location, i32 d);
bool Ai_FireDirMarked(i32 side, const AiLocation* location, i32 d);
u8 Ai_CellHasBridge(const AiLocation* location);
u8 Ai_CellTileMarked(const AiLocation* location);
u32 Ai_CellMarkedCount(const AiLocation* location);

// ===========================================================================
// visibility.cpp: the cells' visibility sets, the map-load entry, line of sight between
// two teams, the mutual-visibility test of two places

i32 Ai_CellBitSetBytes();  // (cells + 7) / 8
u8* Ai_NewCellBitSet();    // cleared; null on failure
void Ai_FreeCellBitSet(u8* set);
u8* Ai_CellBitSetAnd(u8* a, const u8* b, bool intoNew);
u8* Ai_CellBitSetOr(u8* a, const u8* b, bool intoNew);
bool Ai_CellBitSetHas(const u8* set, i32 cellX, i32 cellY);
void Ai_SetVisibilityBit(const AiLocation* observerCell, const AiLocation* targetCell, u32 value,
                         i32 o, i32 t);
void Ai_SetMutualVisibility(const AiLocation* cellA, const AiLocation* cellB, u32 value, i32 oA,
                            i32 oB);
u8* Ai_CellVisibilitySet(const AiLocation* location, i32 o, i32 t);
bool Ai_TeamsSeeEachOther(Team* a, Team* b);
bool Ai_CellsSeeEachOther(const AiLocation* a, const AiLocation* b, u32 vehicleA, u32 vehicleB);
// Builds every cell's four sets with this battle's sample teams (per player 0 and 1 the
// first team of a foot kind and the first of kind 33..35) and, when losPath is given,
// writes the cache file there (the previous one renamed with ".old" appended first). False
// when a sample team is missing: no file is touched and the sets stay as they were.
bool Ai_BuildVisibilityTable(const char* losPath);
// A test switch: Ai_LoadStrategicGrid fails while it is set.
void Ai_SetStrategicGridFails(bool fails);
// A test switch: while set, Ai_LoadStrategicGrid neither reads nor builds the table and
// every cell gets four empty sets (for tests of other parts that only need a grid).
void Ai_SetVisibilityTableBlank(bool blank);

// ===========================================================================
// units.cpp: AI units and unit lists

extern AiUnit* g_aiUnits;
extern AiUnit* g_aiActiveUnits;
extern AiUnit* g_aiSideUnits[2];
extern AiUnit* g_aiSideAllUnits[2];
extern i16 g_aiUnitNameCounter;
extern u16 g_aiNextUnitNumber;
extern u16 g_aiUnitLosses[2];
extern u8 g_aiListsDirty;
extern i16 g_aiSuppressReports;

i32 Ai_MoverClass(i32 taskType);      // -1 outside 0..20
bool Ai_IsValidTaskType(i32 taskType);
i32 Ai_MoverCostClass(i32 moverClass);  // the task type of a mover class: 1, 12, 10, 15

AiUnit* Ai_DeleteUnitWithReason(i32 reason, AiUnit* unit);
void Ai_DeleteAllUnits();
AiUnit* Ai_CloneUnit(const AiUnit* unit);
void Ai_FreeClone(AiUnit* clone);
void Ai_EndUnitGoals(AiUnit* unit, i32 reason);
void Ai_RebuildUnitLists();
void Ai_RefreshUnitReach(AiUnit* unit);
// Weapon reach of an order kind 0..7: present bit and reach (range / 24).
bool Ai_UnitHasWeaponKind(const AiUnit* unit, i32 kind);
i32 Ai_UnitWeaponReach(const AiUnit* unit, i32 kind);

const char* Ai_UnitName(const AiUnit* unit);
i32 Ai_UnitCellX(const AiUnit* unit);
i32 Ai_UnitCellY(const AiUnit* unit);
i8 Ai_UnitSubTile(const AiUnit* unit);
u16 Ai_UnitRouteNode(const AiUnit* unit);
u32 Ai_UnitMorale(const AiUnit* unit);
u32 Ai_UnitStrength(const AiUnit* unit);
i32 Ai_CountUnits();
i32 Ai_CountComputerUnits();
u16 Ai_UnitLosses(i32 side);
AiUnit* Ai_FindUnitByNumber(u16 number);
AiUnit* Ai_NextContactMark(const AiUnit* after);
AiUnit* Ai_NextUnnumberedUnit(const AiUnit* after, i32 player);
void Ai_SetAllDeleteMarks(bool on);
AiUnit* Ai_NextMarkedUnit(const AiUnit* after);
void Ai_DropOtherPresumedMarks(const AiLocation* place);
void Ai_SetUnitStepped(AiUnit* unit, bool on);
void Ai_SetUnitWantsSteps(AiUnit* unit, bool on);
bool Ai_WithinFireRange(const AiUnit* unit, const AiLocation* target, const AiLocation* from);
void Ai_AdvanceOnRoute(AiUnit* unit, const AiGoal* goal);
void Ai_SetUnitGroup(AiUnit* unit, i32 group);
void Ai_ClearUnitGroup(AiUnit* unit);

// ===========================================================================
// goals.cpp: AI goals, their builders and getters, ending and freeing, engagement

AiGoal* SAI_NewGoal(AiUnit* unit, u32 type);
AiGoal* SAI_GoalWait(AiUnit* unit, u16 duration);
AiGoal* SAI_GoalFireAtLocation(AiUnit* unit, const AiLocation* place, u8 smoke);
AiGoal* SAI_GoalAttackUnit(AiUnit* unit, AiUnit* target);
i8 SAI_DefaultFacing(AiUnit* unit);
void SAI_EndGoal(AiGoal* goal, i32 reason);
void SAI_EndTaskGoal(AiUnit* unit, i32 reason);
// Ends the unit's assigned goal with the reason, frees it and clears the link.
void SAI_EndAssignedGoal(AiUnit* unit, i32 reason);
u32 Ai_GoalFireReports(const AiGoal* goal);
void Ai_SetGoalFireReports(AiGoal* goal, u32 count);
i8 SAI_FireSector(AiUnit* unit, AiUnit* target);
AiGoal* SAI_Engage(AiUnit* unit, AiUnit* enemy);
AiGoal* SAI_ReconsiderAfterMove(AiUnit* unit);
void SAI_RecheckEngagements();
bool Ai_UnitMayReact(const AiUnit* unit);
// The simulation's firepower level 0..127 of a's fire on b; a null unit stands for a
// sample of its task type, a null place for the unit's own.
u32 Ai_UnitFirepowerLevel(const AiUnit* a, u8 taskTypeA, const AiLocation* placeA,
                          const AiUnit* b, u8 taskTypeB, const AiLocation* placeB);
// The same with b null at each of the places, as many calls would give.
void Ai_UnitFirepowerLevels(const AiUnit* a, u8 taskTypeA, const AiLocation* placeA,
                            u8 taskTypeB, const AiLocation* const* placesB, i32 count,
                            u32* levels);
// The enemy counts as in sight (the engagement's test).
bool Ai_EnemyInSight(const AiUnit* unit, const AiUnit* enemy);

// ===========================================================================
// tick.cpp: the strategic tick, goal review and goal stepping, profiling

extern u32 g_aiTickCount;
extern u8 g_aiTurnSide;
extern u8 g_aiLateReplan1200;
extern u8 g_aiLateReplan3000;
extern const char* const g_aiProfileNames[10];

void SAI_ReviewGoals();
AiUnit* SAI_NextUnitToStep();
void SAI_PassManoeuvreToken(i32 side);
AiUnit* SAI_NextManoeuvringUnit(AiUnit* after);
void SAI_CheckInitiative(AiUnit* unit);
AiGoal* SAI_StepUnitGoal(AiUnit* unit);
AiGoal* SAI_DefaultGoalForUnit(AiUnit* unit);
AiGoal* SAI_StepDismount(AiUnit* unit);
void SAI_YieldToFrame();
u8 SAI_InEndPhase();
u8 SAI_LateReplanDone1200();
// A test switch: true while SAI_YieldToFrame pumps (no strategic entry may run then).
bool SAI_InsideYield();
// An entry's guard: true (and, in a debug build, an assertion report naming the entry)
// when it is called from inside SAI_YieldToFrame; the entry then does nothing.
bool Ai_EnteredInsideYield(const char* entry);

// ===========================================================================
// outcomes.cpp: goal outcomes

AiGoal* SAI_OutcomeFire(AiGoal* task, i32 reason);
AiGoal* SAI_OutcomeAttack(i32 reason, AiGoal* task);
bool SAI_SeatAtCarrier(AiUnit* unit, const AiLocation* place);

// ===========================================================================
// reactions.cpp: reactions to fire and hits (SAI_OnUnitHit, SAI_OnFireFromUnit,
// SAI_OnFireFromLocation, Ai_SetCellEffectBit are in ai/ai.h)

// ===========================================================================
// orders.cpp: player orders into goals, the battle start, the scans of the unit lists

bool Ai_UnitCanFire(const AiUnit* unit);
// In contact, or a contact mark.
bool Ai_IsKnown(const AiUnit* unit);
// The scans' test: both real, both contact bytes of the pair set; else the cells' sets.
bool Ai_UnitsSeeEachOther(const AiUnit* a, const AiUnit* b);
bool SAI_HasArmourTargetInView(const AiUnit* unit);
bool SAI_HasHeavyTargetInView(const AiUnit* unit);
bool SAI_UnitHasContact(const AiUnit* unit, u8* out);
AiUnit* SAI_FindThreatToUnit(const AiUnit* unit);
AiUnit* SAI_FindThreatToLocation(i32 side, const AiLocation* location);
i32 SAI_CountObjectivesUnderFire(const AiUnit* unit);
bool Ai_UnitIsEngaged(const AiUnit* unit);
bool Ai_EnemyFiresNear(const AiUnit* enemy, const AiUnit* unit, const AiLocation* location);
AiUnit* Ai_KnownUnitInCell(i32 side, const AiLocation* location);
bool Ai_SideHasKnownUnits(i32 side);
i32 Ai_CountUnitsInContact(i32 side);
i32 Ai_CountPlayerUnitsInContact(i32 player, i32 side);
i32 Ai_CountUnitsOfPlayer(i32 player, i32 side);

// ===========================================================================
// services.cpp: the commander's small services

// Kind 1..5 gives the message style kind - 1; the local player's units only.
void SAI_TeamMessage(const char* text, const AiUnit* unit, i32 kind);
void SAI_TeamMessageId(i32 textId, const AiUnit* unit, i32 kind);
// 0 hidden or no Team, else 1..4; out 1 for 2..4.
i16 SAI_UnitVisibilityToLocal(const AiUnit* unit, u8* out);
// Goal reports to the command queue, unchanged.
void SAI_ForwardGoalReport(AiGoal* goal, i32 reason);

// ===========================================================================
// route_nodes.cpp: the route node pool, node creation with its costs and sort key, node
// lists, the straight-line estimate, finished routes, smoothing

struct RouteNode {
  u8 inUse;
  AiLocation location;  // never linked: a node holds no chain
  u32 moveCost;
  u32 exposureCost;
  u32 stepCost;
  u32 totalCost;
  u32 estimateCost;
  i32 key;
  i16 steps;  // after smoothing the node's index along the route
  i16 estimate;
  u8 dirFromParent;  // 255 none
  u8 dirToGoal;      // 255 none
  i16 list;          // 0 open, 1 visited, 2 path, -1 none
  u8 level;          // 1: a stop point smoothing keeps
  i16 parent;        // -1 none
  i16 next;          // -1 none
};

// Node indices are 16-bit; 65535 (-1 as i16) is no node. The pool starts at 2000 nodes and
// grows by 500 up to 32500: a growth past 32767 would make indices that cannot be told
// from "none", so it is refused.
constexpr i32 kRouteNodesAtStart = 2000;
constexpr i32 kRouteNodesGrowth = 500;
constexpr i32 kRouteNodesMax = 32767;

struct RouteNodePool {
  RouteNode* nodes;  // owned
  i16 count;
  i16 cursor;  // the index last handed out, -1 none
  // The search in progress sets these at every call.
  u8 taskType;
  i8 moverClass;
  i16 moveWeight;
  i16 exposureWeight;
  u8 ignoreMarks;
};
extern RouteNodePool g_routeNodes;

// Back to the pool of program start: 2000 free nodes, cursor -1, search parameters unset.
void Ai_ResetRouteNodePool();
// The node at i; null outside the pool.
RouteNode* Ai_RouteNodeAt(u16 i);

u16 Ai_TakeRouteNode();
u16 Ai_ReleaseRouteNode(u16 i);
void Ai_FreeRouteNodes(u16 i);
void Ai_ReleaseAllRouteNodes();

// 65535 when the pool is exhausted. A null goal: no goal.
u16 SAI_NewCellRouteNode(const AiLocation* location, u16 parent, const AiLocation* goal,
                         u8 level);
u16 SAI_NewTileRouteNode(const AiLocation* location, u16 parent, const AiLocation* goal,
                         u8 level, u8 dir);
// While a cell search runs (between Ai_CellNodeMemoEnter and the matching leave) a cell
// node's terms that follow from its place, its parent's and the goal's alone are remembered
// per cell; Ai_CellNodeMemoForget empties the memo, as must happen whenever the frame may
// have run (the cells' costs may have changed), and so does the outermost enter.
void Ai_CellNodeMemoEnter();
void Ai_CellNodeMemoLeave();
void Ai_CellNodeMemoForget();

// Each returns the list's new head (65535 for an empty list).
u16 Ai_RouteListInsert(u16 node, u16 head, i16 tag, bool sorted);
u16 Ai_RouteListUnlink(u16 node, u16 head, bool keepParent);
u16 Ai_RouteListCut(u16 node, u16 head);
u16 Ai_RouteListReversePath(u16 end, u16 head, i32* count, i16 tag);
bool Ai_RouteNodeCopyInto(u16 to, u16 from);

u16 Ai_RouteNodeNext(u16 i);
bool Ai_RouteNodeLocation(u16 i, AiLocation* out);

u32 Ai_StraightLineCost(const AiLocation* a, const AiLocation* b, i8 moverClass, i16 moveWeight,
                        i16 exposureWeight, bool perTile);
bool Ai_StraightCrossesMarks(const AiLocation* a, const AiLocation* b, u8 ignoreMarks);
bool SAI_SmoothRoute(u16 head, u8 taskType, i16 moveWeight, i16 exposureWeight, u8 ignoreMarks);

// Releases the unit's route nodes; both node fields become 65535.
void Ai_ReleaseRoute(AiUnit* unit);

// ===========================================================================
// sightings.cpp: the per-step sightings update, the cells' threat values, fire-mark
// fading, cell rectangles

// Recomputes every cell's four threat values (each 0..127) and clears g_aiListsDirty.
bool Ai_UpdateGridOccupancy();
// A cell's threat to the side's foot units (kind 0) or vehicles (any other kind); 0 for
// a side other than 0 or 1.
u32 Ai_ThreatValue(const AiCell* cell, i32 side, i32 kind);
// The AI steps, modulo 8, in which the unit had a mark of the other side in view nearby.
u32 Ai_UnitSightings(const AiUnit* unit);
void SAI_FadeFireMarks(const AiLocation* location, i32 side);
// The direction 0..7 from the location to the first known enemy that covers it; -1 none.
i8 SAI_EnemySeesLocation(const AiUnit* unit, const AiLocation* location, bool needReal);
// rect: first row, first column, last row, last column; radius -1 (or 65535) the grid.
void Ai_CellRect(const AiLocation* location, i32* rect, i32 radius);
// A new cell bit set with the rectangle's cells set; null on failure.
u8* Ai_CellRectBits(const i32* rect);

// ===========================================================================
// contacts.cpp: contact bits and contact marks

void SAI_UpdateContacts();
void SAI_PruneVisibleMarks();
// A unit not under computer control that gives itself away: in contact and identified.
void SAI_RevealUnit(AiUnit* unit);

// candidates.cpp: candidate positions of a manoeuvre

// A scored cell of a position choice; lists run through `next`, never the location's.
struct AiCandidate {
  AiLocation location;  // the cell's centre, position 5
  u8 removed;
  i16 score;      // sort key 0
  i16 routeCost;  // sort key 1; 13999 unreachable
  i16 baseScore;  // sort key 2
  i16 targetGain;
  i16 routeGain;
  i16 finalScore;
  AiCandidate* next;
};
// List operations take the head and return the new one; a null list stays null.
// A candidate at the location (unset without one), put in front of next; null on failure.
AiCandidate* Ai_NewCandidate(AiCandidate* next, const AiLocation* location);
// The same at the head of the unit's own list.
void Ai_NewCandidate(AiUnit* unit, const AiLocation* place);
// A candidate at the centre of every cell of columns x0..x1, rows y0..y1 (columns outer),
// last made first; null when one cannot be made.
AiCandidate* SAI_BuildCandidateList(i32 x0, i32 y0, i32 x1, i32 y1);
AiCandidate* Ai_FindCandidateAt(AiCandidate* list, const AiLocation* location);
i32 Ai_CountCandidates(const AiCandidate* list);
AiCandidate* Ai_RemoveMarkedCandidates(AiCandidate* list);
AiCandidate* Ai_RemoveCandidateAt(AiCandidate* list, const AiLocation* location);
AiCandidate* Ai_DropCandidatesAtOrBelow(AiCandidate* list, i32 t);
AiCandidate* Ai_TruncateCandidates(AiCandidate* list, i32 n);
void Ai_FreeCandidateList(AiCandidate** list);
AiCandidate* Ai_CutCandidatesAtScore(AiCandidate* list, i32 t);
// Stable; order 0 ascending, 1 descending; key 0 score, 1 routeCost, 2 baseScore. Scores
// are clamped to -13999..13999 first.
AiCandidate* Ai_SortCandidates(AiCandidate* list, i32 order, i32 key);
// Sorts each run of equal scores by the key.
AiCandidate* Ai_SortCandidateTies(AiCandidate* list, i32 order, i32 key);
// The manoeuvre's temper 0 bold .. 3 cautious (one draw).
u8 SAI_ChooseAttitude(AiUnit* unit);
// Keeps the 300 / n best-scored candidates with a bonus for nearness, n the computer
// units (20 when none); the kept ones keep their scores.
AiCandidate* SAI_CutCandidatesByDistance(AiCandidate* list, const AiUnit* unit);
// The cells the enemies of the side known to it see, for a target of that kind; a new set.
u8* Ai_CellsSeenByKnownEnemies(i32 side, u32 vehicle);
bool SAI_RestrictUsableCells(AiUnit* unit, u8* set);
// The cells the unit may stand in, a new set the caller frees; want narrows it by the
// commander's limits (out becomes 1).
u8* SAI_UsableCells(AiUnit* unit, u8* out, i32 want);
bool Ai_CellUnclaimed(const AiUnit* unit, const AiCandidate* candidate);
bool SAI_NearObjectives(const AiUnit* unit, const AiCandidate* candidate);
bool SAI_CellSafeEnough(const AiUnit* unit, const AiCandidate* candidate);
bool SAI_RejectCandidate(AiUnit* unit, const AiCandidate* candidate, const u8* usable);
// Lists, filters and scores every cell for the unit's manoeuvre goal and keeps the best;
// false when none is left.
bool SAI_ChooseCandidateCell(AiUnit* unit);

// ===========================================================================
// route_search.cpp: route requests, the leg-by-leg route search, whole searches

// A route search in progress, leg by leg through its waypoints.
struct RouteRequest {
  u8* allowedCells;  // owned: freed by SAI_FreeMovePlan only
  u8 player;
  u8 taskType;
  u8 moverClass;
  u8 ignoreMarks;
  AiLocation* start;      // owned copy
  AiLocation* finalGoal;  // the last of waypoints
  AiLocation* waypoints;  // owned chain
  AiLocation* target;     // the waypoint the next leg reaches; null once the search ended
  AiLocation* from;       // where the next leg starts
  i16 route;              // first node of the route so far, -1 none
  u32 nodeCount;
  i16 caution;
  i16 moveWeight;
  i16 exposureWeight;
};
// The search limits; whole searches set them from the grid's shape and they stay.
extern i32 g_routeMaxSteps;
extern i32 g_routeMaxOpen;
// Debug: every passable straight leg is taken.
extern u8 g_aiAlwaysDirect;
// waypoints (taken over) or, without, a copy of goal; null when out of memory.
RouteRequest* SAI_NewRouteRequest(const AiLocation* start, i16 k, u8* allowedCells, u8 player,
                                  u8 moverClass, u8 taskType, const AiLocation* goal,
                                  AiLocation* waypoints, i32 mode);
// Settles one leg; true when the last leg is done, false while legs remain or when the
// search failed (target then null).
bool SAI_SearchRoute(RouteRequest* request);
void Ai_FreeRouteRequest(RouteRequest* request, bool freeSelf);
// Frees the unit's request with its allowed cells and clears the field.
void SAI_FreeMovePlan(AiUnit* unit);
bool Ai_TileWalledIn(const AiLocation* location, i32 moverClass);
bool Ai_UnitIgnoresMarks(const AiUnit* unit);
bool Ai_IsTaskType4or11to16or19(i32 t);
// The cells the unit's route request allows; null without a request.
const u8* Ai_RouteAllowedCells(const AiUnit* unit);
// Cell nodes the searches have made since program start (the benchmarks' count).
extern u64 g_routeSearchNodes;
// Test switches: the open list as the node code's plain sorted list instead of the heap
// (the heap's reference), and a watch called with every node the cell search expands.
void Ai_SetRouteOpenListSorted(bool sorted);
void Ai_SetRouteExpansionWatch(void (*watch)(u16 node));

// ===========================================================================
// tile_refine.cpp: the tile-level refinement of a cell path

// The summed tile step cost of the refined chain from first; 0 on failure, 2000 for a
// two-node chain from a walled-in start.
u32 Ai_RefineCellPath(u16 first, bool startWalledIn);
// The local tile search between prev and cur (next the node after cur, 65535 none); the
// spliced path's cost, 0 on failure.
u32 Ai_TileSearch(u16 prev, u16 cur, u16 next);

// The fine step cost of a to b for the search's task type (g_routeNodes.taskType). While a
// refinement runs (between Ai_StepMemoEnter and the matching Ai_StepMemoLeave) the answers
// are remembered; Ai_StepMemoForget empties the memo, as must happen whenever the frame may
// have run, and so does the outermost enter. Outside, straight to the simulation.
u32 Ai_RefineStepCost(const AiLocation* a, const AiLocation* b);
void Ai_StepMemoEnter();
void Ai_StepMemoLeave();
void Ai_StepMemoForget();

// The tile nodes one tile search has met, per strategic cell.
struct VisitedCell {
  AiLocation cell;  // cell-only
  i16 nodes[9];     // [sub-tile + 1]: the node standing on that tile, -1 none
  u32 count;
  VisitedCell* next;  // owned
};
// A record for the location's cell with no node; null when out of memory.
VisitedCell* Ai_NewVisitedCell(const AiLocation* location);
// The node stands for the location's tile; a cell not in the list gets a record at the
// end. The list's head (a new one for a null list); false in ok when out of memory.
VisitedCell* Ai_RecordVisitedNode(VisitedCell* list, const AiLocation* location, u16 node,
                                  bool* ok = nullptr);
// The node recorded for the location's tile, 65535 none.
u16 Ai_FindVisitedNode(const VisitedCell* list, const AiLocation* location);
void Ai_FreeVisitedCells(VisitedCell* list);

constexpr i8 kAiNoEntryTile = static_cast<i8>(254);
// The three tiles of cur's cell through which a way from prev on to next is best taken,
// cheapest first for the class; without next (65535) cur's own sub-tile and two empty
// slots (kAiNoEntryTile).
void Ai_EntryTiles(u16 cur, u16 prev, u16 next, i8* tiles, i32 moverClass);
// Shortens a found tile path from head (the walk toward cur's cell): cut after the first
// node where going on to next from there is no dearer than through the first entry tile,
// unless final; runs of one step direction keep their first node. The head.
u16 Ai_TrimTilePath(u16 head, u16 cur, u16 next, const i8* tiles, bool final);
// Puts the path from head between prev and cur, cur taking the place of its last node;
// the summed fine step cost from prev to that node. 0 for an impassable pair: the path
// then hangs from prev and cur is untouched, for the caller to undo.
u32 Ai_SpliceTilePath(u16 head, u16 prev, u16 cur);

// ===========================================================================
// movement.cpp: move goals into movement legs

AiGoal* SAI_UpdateMovement(AiUnit* unit);
AiGoal* SAI_PlanMove(AiUnit* unit);
// Null unless stance and pace are 0..3, or once the unit has 40 live legs.
AiGoal* SAI_StartMovementLeg(AiUnit* unit, const AiLocation* location, i8 facingByte,
                             u32 stance, u32 pace, u8 legLevel = 0);
AiGoal* SAI_ReplanToNextStop(AiUnit* unit);
AiGoal* SAI_MoveTowards(AiUnit* unit, AiUnit* target);
// The leg pace and stance for the unit (in, out).
void SAI_ChooseLegPace(AiUnit* unit, u32 style, u32* stance, u32* pace);
void SAI_StartRouteRequest(AiUnit* unit, const AiLocation* destination, AiLocation* waypoints);
u8* SAI_AllowedRouteCells(AiUnit* unit);
bool SAI_CheckMountTarget(AiUnit* unit, const AiLocation* destination, AiLocation* waypoints);
AiGoal* SAI_CoverMoveWithSmoke(AiUnit* unit, const AiLocation* location,
                               const AiLocation* destination);
AiUnit* SAI_PickSmokeLayer(AiUnit* unit);
AiGoal* SAI_GoalSmokeAtLocation(AiUnit* unit, const AiLocation* location);
void SAI_CeaseFireAcrossPath(const AiLocation* location, u8 player, u8 side);
// The carrier's mounted soldiers, its own and the passenger's fit its vehicle.
bool Ai_CarrierHasRoom(const Team* carrier, const Team* passenger);
// The carrier's first free passenger link 0..3, -1 none.
i32 Ai_FreePassengerSlot(const Team* carrier);

// ===========================================================================
// targets.cpp: target choice and the balance of an engagement

// An entry of a unit's `targetList`: a possible target and what it is worth.
struct AiTargetEntry {
  AiUnit* enemy;
  i32 value;
  AiTargetEntry* next;
};
// The unit's target by the side's choice; the callers' third operand is the choice's
// known choosers.
AiUnit* SAI_TargetFor(AiUnit* unit, i32 realOnly, i32 knownChoosers);
AiUnit* SAI_ChooseTargets(AiUnit* unit, i32 player, i32 knownChoosers, i32 realOnly,
                          i32 planned);
// Builds the unit's `targetList` afresh (newest first); the number of entries.
i32 SAI_ListTargets(AiUnit* unit, i32 realOnly, i32 knownChoosers);
// The least loaded entry, then the highest value, then the nearest; the target's load
// grows by the unit's weight. Without entries the target stays as it was.
void SAI_PickTarget(AiUnit* unit);
// Frees the unit's `targetList`.
void Ai_FreeTargetList(AiUnit* unit);
void SAI_EvaluateEngagement(i32 side, i32* out1, i32* out2, i32* out3, i32* out4);
// out1 the other side's engaged firepower, out2 the side's, out3 and out4 the targeted
// units of the side and of the other. SAI_EvaluateAt runs after it with the unit at the
// location's cell; every target and the unit's assumed place are as before afterwards.
AiUnit* SAI_EvaluateAt(AiUnit* unit, const AiLocation* location, i32* out1, i32* out2,
                       i32* out3, i32* out4);
i32 SAI_EngagedFirepower(i32 side);
void SAI_CountTargetedUnits(i32 side, i32* own, i32* other);
bool SAI_FriendInLineOfFire(AiUnit* unit, const AiLocation* location);
i32 Ai_CellDistance3(const AiLocation* a, const AiLocation* b);

// ===========================================================================
// rating.cpp: candidate rating and the pick of the next position. Both rating passes
// work on the unit's manoeuvre goal and go on at its ratingCursor in the next call.

// At most 12 candidates a call; false while some remain, else SAI_DecideStayOrMove's.
bool SAI_RateCandidateTargets(AiUnit* unit);
// False: stay (moveStep 6, destination the unit's place, list freed); true: go on with
// the candidates scoring at least the unit's own cell.
bool SAI_DecideStayOrMove(AiUnit* unit);
// At most 1002 candidates a call on one scratch route node, released at every return;
// false while some remain, else SAI_PickNextPosition's.
bool SAI_RateCandidateRoutes(AiUnit* unit);
// Always true for a unit with a goal: the destination and its aim are set.
bool SAI_PickNextPosition(AiUnit* unit);
void SAI_AimFromDestination(AiUnit* unit);
// A straight walk, cell by cell, from the unit's cell to the node's, summed into the node's
// moveCost and exposureCost; false when a step leaves the grid.
bool SAI_WalkCostToCell(AiUnit* unit, u16 node, i32* steps);
// a: the change of what the other side engages, b: of what the unit's side engages, both in
// fifths; 0 for an unknown temper.
i16 SAI_TargetGainBonus(i32 attitude, i32 a, i32 b);

// ===========================================================================
// manoeuvre.cpp: the computer unit's manoeuvre and behaviour choice, position helpers

AiGoal* SAI_GoalManoeuvre(AiUnit* unit);
AiGoal* SAI_RunManoeuvre(AiUnit* unit);
AiGoal* SAI_ChooseBehaviour(AiUnit* unit);
AiGoal* SAI_BehaviourFoot(AiUnit* unit);
AiGoal* SAI_BehaviourCommand(AiUnit* unit);
AiGoal* SAI_BehaviourFireUnit(AiUnit* unit);
AiGoal* SAI_BehaviourHeavy(AiUnit* unit);
AiGoal* SAI_BehaviourGun(AiUnit* unit);
AiGoal* SAI_BehaviourVehicle(AiUnit* unit);
AiGoal* SAI_HoldPosition(AiUnit* unit);
bool SAI_IsExposedFoot(const AiUnit* unit);
i32 SAI_PickReserves(i32 player);
AiGoal* SAI_OverrunFoot(AiUnit* unit, AiGoal* task);
void SAI_StartManoeuvreRoute(AiUnit* unit);
// The 7-bit threat of the place's cell to the side's foot units or vehicles.
i32 Ai_CellThreat(i32 side, const AiLocation* place, u32 vehicle);
void Ai_UpdateCellLoads(AiUnit* unit);
i32 Ai_SoldiersHeadingTo(i32 player, i32 side, const AiLocation* place, const AiUnit* except);
bool Ai_ScoreGreater(i16 a, i16 b);

// ===========================================================================
// commander.cpp: the commander's record, its reset and per-battle set-up, the force
// counts, the points tracker, the lead, the phase and flight, the update and the step,
// applying an operation, member roles, group centres and the small group operations

constexpr i32 kAiGroups = 5;
constexpr i32 kAiOperations = 18;

// Per player slot, from the slot's battle group.
struct CommanderProfile {
  u8 tempo = 250;
  i8 boldness = static_cast<i8>(250);
  i8 daring = static_cast<i8>(250);
  u8 operationAvailable[kAiOperations] = {};
};

struct ForceCount {
  i8 side;
  i8 player;  // -1 after a reset
  i16 soldiers;
  i16 units;
  i16 steadyUnits;
  i16 unitsByClass[4];
  i16 heavyUnits;
  i16 firepowerArmour;
  i16 firepowerSoft;
  i32 meanStrength;
  i32 forceMorale;
  i32 countedAt;  // AI clock; -2 after a reset
};

struct PointsTracker {
  i32 start[2];
  i32 current[2];
  i32 gain[2];
  i32 startTotal;
  i32 lastUpdate;  // AI clock; -2 after a reset
  i32 lastChange;
};

// One of a slot's five manoeuvre groups.
struct AiGroup {
  i8 number;  // 0..4; -1 after a reset
  i8 memberCount;
  AiUnit* members[kAiGroups];
  i8 memberRole[kAiGroups];  // 0 front, 1 centre, 2 left, 3 right, 4 rear; -1 (255) none
  u8 classPresent[4];
  AiLocation anchor;
  AiLocation centre;
  i8 mission;  // 0..8, pool roles 10, 11, committed reserve 12; -1 (255) none
  AiLocation* target;  // owned
  u8 replan;
  AiLocation* route;      // owned chain
  AiLocation* routeNext;  // inside route
  i8 activeMission;       // -1 none
  AiLocation* stepTarget;  // owned
  u8 missionEnded;
  i32 missionStart;  // AI clock; -1 none
  i32 missionTime;   // AI steps; -1 unlimited
  u8 memberDone[kAiGroups];
  u8 reserve;
};

struct AiCommander {
  u8 aiSide;     // 255 none
  u8 enemySide;  // 2 without an AI side
  u8 leadingSide;  // 255 level
  u8 doctrinePosture[2];
  u8 posture[kAiPlayers];  // 0..4
  u8 startPosture[kAiPlayers];
  u8 operation[kAiPlayers];  // 0..17; 255 none chosen
  u8 battleCopyByte;
  u8 sideFlag[kAiPlayers];  // 255 unset
  CommanderProfile profile[kAiPlayers];
  i32 rosterIndex[kAiPlayers];  // -1 none
  PointsTracker points;
  ForceCount startForces[kAiPlayers];
  ForceCount forces[kAiPlayers];
  u8 axisDirection[kAiPlayers];  // 255 none
  AiLocation zoneCentre[kAiPlayers + 1];  // entry 10: the cells in no zone
  u8 phase;  // 0..3; 255 after a reset
  u8 lastPhase;
  AiGroup groups[kAiPlayers][kAiGroups];
  u8 reserveCommitted[kAiPlayers];
  i16 replanInterval;
  u8 groupsRole7[kAiPlayers];
  u8 groupsRole10[kAiPlayers];
  u8 groupsRole11[kAiPlayers];
  struct SupportSlot {
    u8 enabled;
    u8 armed;
    i32 lastFired;
  } support[4];  // A Plane, D Mortar, B CAS, C OnCall
};
// Support slots by kind, as stored.
constexpr i32 kSupportSlotA = 0, kSupportSlotD = 1, kSupportSlotB = 2, kSupportSlotC = 3;
extern AiCommander g_aiCommander;

void SAI_CommanderConstruct();
void SAI_CommanderDestroy();
void SAI_ResetCommander();
void SAI_CommanderInit();
void SAI_CommanderUpdate();
bool SAI_CommanderStep(u8 slot);
void SAI_ApplyOperation(i32 slot, i32 otherSide);
void SAI_PlanOperation(i32 slot, i32 otherSide);
void Ai_ResetForceCount(ForceCount* count);
void Ai_CopyForceCount(ForceCount* to, const ForceCount* from);
void Ai_CountForces(ForceCount* count);
void Ai_ResetPoints();
void Ai_StartPoints();
void Ai_UpdatePoints();
i32 Ai_PointsSteadyTime();
i16 Ai_PointsPercent(i32 side);
i32 Ai_PointsShare(i32 side);
void SAI_UpdateLeadingSide();
void SAI_UpdatePhase();
bool SAI_FleeWhenBeaten();
bool Ai_SetAxisDirection(i32 slot, i32 side, i32 direction);
void SAI_AssignMemberRoles(AiGroup* group);
void SAI_GroupComputeCentre(AiGroup* group);
// Group operations.
i8 Ai_GroupFirstHeavyMember(const AiGroup* group);
i8 Ai_GroupNextMember(const AiGroup* group, i32 moverClass, i32 after);
i8 Ai_GroupMemberIndex(const AiGroup* group, const AiUnit* unit);
void Ai_GroupClearRoles(AiGroup* group);
void Ai_GroupClearClasses(AiGroup* group);
void Ai_GroupUpdateClasses(AiGroup* group);
bool Ai_GroupSetAnchor(AiGroup* group, const AiLocation* location);
bool Ai_GroupSetCentre(AiGroup* group, const AiLocation* location);
void Ai_GroupFreeRoute(AiGroup* group);
void Ai_GroupEndMission(AiGroup* group);
AiLocation* Ai_GroupSetStepTarget(AiGroup* group, const AiLocation* location);
bool Ai_GroupRecentContact(const AiGroup* group);
bool Ai_GroupExposed(const AiGroup* group);
bool Ai_GroupMissionTimeUp(const AiGroup* group);
bool SAI_SplitAmongGroups(i32 slot, i32 n, i32 parts, i32 (&out)[3]);
// Accessors.
u8 Ai_AiSide();
i32 Ai_GroupMission(i32 side, i32 slot, i32 g);  // -1 out of range
AiLocation Ai_GroupCentreCopy(i32 side, i32 slot, i32 g);
AiGroup* Ai_GroupOf(i32 slot, i32 g);  // null out of range
AiLocation* Ai_GroupCentreOf(AiGroup* group);  // null for none
i32 Ai_GroupMissionOf(const AiGroup* group);   // -1 for none
u8 Ai_DoctrinePostureOf(i32 side);
u8 Ai_BattleCopyByte();
AiLocation* Ai_ZoneCentreOf(i32 slot);
void Ai_SetZoneCentreCell(i32 slot, i32 column, i32 row);
bool Ai_IsPlayerSlot(i32 v);
bool Ai_IsDirectionOrNone(i32 v);
bool Ai_IsGroupIndex(i32 v);
bool Ai_IsMission(i32 v);
bool Ai_IsMovingMission(i32 v);
// A unit's group: the mission, recent contact and exposure of the group the unit is in
// (-1 and false when it is in none); the manoeuvre asks them.
i32 Ai_GroupMission(const AiUnit* unit);
bool Ai_GroupRecentContact(const AiUnit* unit);
bool Ai_GroupExposed(const AiUnit* unit);
AiGroup* Ai_UnitGroup(const AiUnit* unit);  // null when it has none

// ===========================================================================
// sectors.cpp: the sector force table. The fill reads the cells' zones from g_aiCellValues
// as they stand (none: every cell in no zone).

struct SectorForceTable {
  u8 filled;
  i32 cellsByPlayer[kAiPlayers];
  i32 cells[3][3][2];
  i32 neutralCells[3];
  i32 exposure[3][3][2][5];
  i32 neutralExposure[3][5];
  i32 tileCost[3][3][2][5];
  i32 neutralTileCost[3][5];
  i32 buildingTiles[3][3][2];
  i32 neutralBuildingTiles[3];
  i32 objectives[3][3][2];
  i32 neutralObjectives[3];
  i32 objectiveValue[3][3][2];
  i32 neutralObjectiveValue[3];
};
extern SectorForceTable g_sectorForces;

void Ai_ResetSectorForceTable();
void Ai_FillSectorForces(i32 side);
void Ai_FillSectorForcesNoObjectives(i32 side);
void Ai_AccumulateSectorCells(i32 side);
void Ai_AverageSectorCells(i32 side);
void Ai_SectorClassMeans(i32 side);
void Ai_AccumulateSectorObjectives(i32 side);
i32 Ai_SectorCells(i8 f, i8 d, i32 player);
i32 Ai_SectorFlankCells(i8 f, i32 player);
i32 Ai_SectorDepthCells(i8 d, i32 player);
i32 Ai_SectorExposure(i8 f, i8 d, i32 side, i32 k);
i32 Ai_SectorFlankExposure(i8 f, i32 side, i32 k);
i32 Ai_SectorDepthExposure(i8 d, i32 side, i32 k);
i32 Ai_SectorTileCost(i8 f, i8 d, i32 side, i32 k);
i32 Ai_SectorFlankTileCost(i8 f, i32 side, i32 k);
i32 Ai_SectorDepthTileCost(i8 d, i32 side, i32 k);
i32 Ai_SectorBuildings(i8 f, i8 d, i32 side);
i32 Ai_SectorFlankBuildings(i8 f, i32 side);
i32 Ai_SectorDepthBuildings(i8 d, i32 side);
i32 Ai_SectorObjectives(i8 f, i8 d, i32 side);
i32 Ai_SectorFlankObjectives(i8 f, i32 side);
i32 Ai_SectorDepthObjectives(i8 d, i32 side);
i32 Ai_SectorObjectiveValue(i8 f, i8 d, i32 side);
i32 Ai_SectorFlankObjectiveValue(i8 f, i32 side);
i32 Ai_SectorDepthObjectiveValue(i8 d, i32 side);
i32 Ai_SectorCellsOfPlayer(i32 side, i32 p);

// ===========================================================================
// posture.cpp: the doctrine posture, the posture score, the operation choice, the
// preference tables and the tie-break

u8 SAI_DoctrinePosture(i32 side);
u8 SAI_PostureScore(i32 slot, bool firstTime);
void SAI_ChooseOperation(i32 slot, i32 otherSide, i32 posture);
u8 SAI_BestScoreIndex(const i8 (&scores)[kAiOperations]);
u8 SAI_OperationPreference(i32 posture, i32 operation);  // 255 not listed
u8 SAI_RechoicePreference(i32 posture, i32 operation);
i16 SAI_FirepowerRatio(i32 slot);
bool Ai_IsOutgunned(i32 side);
i16 SAI_SoldierLossPercent(i32 side, i32 slot);
i16 SAI_FirepowerLossPercent(i32 side, i32 slot);
i16 SAI_RosterPoolPercent(i32 rosterIndex);
bool Ai_IsPosture34(i32 posture);
bool Ai_IsPosture012(i32 posture);

// ===========================================================================
// operations.cpp: operation evaluation, target and group sectors, next mission, mission
// target

// The plan's three sector lists: entries 0..4 the groups', 5 the operation's target.
struct SectorLists {
  i8 flank[6];
  i8 depth[6];
  i8 side[6];
};
i8 SAI_EvaluateOperation(i32 slot, i32 other, i32 operation);
void SAI_AssessSectors(i32 slot, i32 other, SectorLists* lists);
void SAI_ChooseSectors(i32 slot, i32 other, SectorLists* lists);
i8 SAI_NextGroupMission(i32 slot, i32 g);
AiLocation* SAI_MissionTarget(i32 slot, i32 g, i32 mission);  // owned by the caller
i32 Ai_MirrorFlank(i32 flank);

// ===========================================================================
// cell_values.cpp: the strategic cell values, their build and evaluation, and the
// simulation's best direction of a cell

struct AiCellValue {
  i8 zoneSlot;  // -1 none
  i8 zoneSide;  // -1 none
  i16 enemyDistance;
  i16 enemyCellsInView;
  i16 openCellsInView;
  i16 ownCellsInView;
  u16 placedWeight;
  u32 flags;  // bit 0 taken, bits 1..3 spotBonus
  i16 classValue[12];
};
constexpr u32 kCellTaken = 0x1;
constexpr u32 kCellSpotShift = 1;
constexpr u32 kCellSpotMask = 0xE;
// Rows x columns of the strategic grid as it was when the values were made; null absent.
extern AiCellValue* g_aiCellValues;
extern i16 g_aiCellSpread;
extern u16 g_aiSpacing[2];

void Ai_BuildCellValues();
void Ai_FreeCellValues();
void Ai_EvaluateAllCells();
void Ai_EvaluateCell(i32 attitude, const AiLocation* location, bool spotAllowed, i32 bandBonus,
                     i32 zoneSlot, i32 aiSide, i32 code);
void Ai_AddCellClassValue(const AiLocation* location, i32 row, i32 player, i32 weight);
void Ai_AddClassValueInSquare(i32 weight, i32 row, i32 player, const AiLocation* location,
                              i32 r, bool includeCentre);
i16 Ai_NearestZoneCell(const AiLocation* location, i32 side, AiLocation* nearest);
i32 Ai_CountCellsInView(i32 side, const AiLocation* location);
void Ai_AddTerrainValues(const AiLocation* location, AiCellValue* record, i32 code);
void Ai_AddObjectiveValues(const i32 (&code)[2]);
i32 Ai_MeanObjectiveDistance(i32 side);
// A unit class 0..11 by task type; -1 outside 0..20.
i32 Ai_TaskTypeClass(i32 taskType);
AiCellValue* Ai_CellValueAt(const AiLocation* location);  // null off the grid or absent
i8 Ai_CellZoneSlot(i32 index);
i16 Ai_CellEnemyDistance(i32 index);
i16 Ai_CellViewWeight(i32 index, i32 ownFactor, i32 openFactor, i32 enemyFactor);

// ===========================================================================
// deployment.cpp: deployment choice and the initial placement

i32 SAI_FormationCellScore(i32 axis, i32 mission, i32 role, const AiLocation* anchor,
                           const AiLocation* candidate, bool cramped);
i8 SAI_FormationSubTile(AiLocation* location, i32 player, i32 taskType, i32 moverClass,
                        i32 axis, i32 mission, i32 role, const AiLocation* anchor,
                        bool cramped);
i8 SAI_BuildingSubTile(const AiLocation* location, i32 taskType);
void SAI_MarkCellTaken(AiCellValue* record, const AiLocation* location);
void SAI_UnmarkCellTaken(AiCellValue* record, const AiLocation* location);
void SAI_ClearSpotBonuses(i32 player);
void SAI_ReleaseCompanionPull(AiUnit* unit);
bool SAI_TestPlacementView(AiUnit* unit, i32 player, AiLocation* location);
bool SAI_UnitUsesGroupAnchor(const AiUnit* unit);
void SAI_InitialEvaluation();
// The steps of the initial placement, each on the cell values as they stand: a player's
// three passes over its units, one side's fifteen presumed-position marks, and the spot
// rule (a unit on a cell with a spot bonus spends one of the budget; the last one spent
// clears the zone's bonuses). A budget is one signed counter per player.
void SAI_DeployPlayer(i32 player, i32* spotBudget);
void SAI_LayPresumedMarks(i32 side, i32* spotBudget);
void SAI_SpotRule(i32 player, const AiLocation* location, i32* spotBudget);
// A player's spot budget 0..3 from a roll 0..99.
i32 SAI_SpotBudgetFromRoll(i32 r);

// ===========================================================================
// groups.cpp: manoeuvre groups: members, forming, disbanding, the profile fill

void Ai_GroupConstruct(AiGroup* group);
void Ai_GroupDestroy(AiGroup* group);
void Ai_GroupReset(AiGroup* group);
void Ai_GroupResetNumbered(AiGroup* group, i32 n);
void Ai_GroupClearMission(AiGroup* group);
bool Ai_GroupSetMissionAt(AiGroup* group, i32 mission, const AiLocation* location);
bool Ai_GroupAddMember(AiGroup* group, AiUnit* unit);
bool Ai_GroupRemoveMember(AiGroup* group, AiUnit* unit);
// The unit leaves the group of its own player slot.
void SAI_LeaveGroup(AiUnit* unit);
void SAI_FormGroups();
// unitsGone false: the members of the slots below g_numSides are removed (their
// groupIndex -1), then the groups reset. True, after the units were deleted: every slot's
// groups reset without a look at a member.
void SAI_DisbandGroups(bool unitsGone);
void Ai_FillProfile(i32 slot);
// The two carrier questions (Ai_CarrierHasRoom, Ai_FreePassengerSlot) are movement.cpp's.

// ===========================================================================
// group_plans.cpp: group roles, missions, anchors and targets, re-planning, reserves, the
// re-choice of an operation, release to the pool, the cease-fire answer

void SAI_AssignGroupRoles(i32 player);
void SAI_MissionsForOperation(i32 player);
void SAI_ChooseGroupAnchors(i32 player, const SectorLists* lists);
void SAI_AssignGroupTargets(i32 player, i32 enemy, const SectorLists* lists);
void SAI_ChooseGroupMission(i32 player, i32 g);
// Counts its calls (the tick's tests read it).
void SAI_Replan();
extern i32 g_aiReplanCalls;
bool SAI_ShouldCommitReserve(i32 player);
void SAI_CommitReserves(i32 player);
void SAI_RechooseOperation(i32 player, i32 enemy, i32 posture);
void SAI_ReleaseGroupsToPool(i32 player);
// SAI_WantsCeaseFire without its hook: the commander's own update asks it every AI step.
bool Ai_CeaseFireAnswer();

// ===========================================================================
// missions.cpp: group missions and the unit actions they give

bool SAI_StepGroupMission(AiGroup* group, i32 tempo);
bool SAI_GroupAdvance(AiGroup* group);
bool SAI_GroupPlanRoute(AiGroup* group);
void SAI_CheckGroupMissions();
AiGoal* SAI_ChooseUnitAction(AiUnit* unit);
// The manoeuvre's two questions of a unit's group (player: the unit's).
bool SAI_GroupMissionApplies(i32 player, const AiUnit* unit);
void SAI_MarkMemberDone(AiUnit* unit);

// ===========================================================================
// support.cpp: the computer's support fire

void SAI_ArmSupport();
void SAI_FireSupportAB(i32 kind);
void SAI_FireSupportC();
void SAI_FireSupportD();
