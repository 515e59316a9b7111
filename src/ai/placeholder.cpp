// Stand-ins for the strategic layer's accessors: they read the records as they stand and
// give the answers for a missing record; and for the units, the grid and the deployment
// places that the start placement asks for.
#include "ai/ai.h"

#include "data/data.h"
#include "platform/platform.h"

#include <algorithm>

#include <cstdarg>
#include <cstdio>
#include <unordered_map>

// Answers questions about goals, units and locations straight from their records, and writes
// events as text lines into g_aiHooks. Goals given to units are kept in a map keyed by unit;
// assigning one marks it pending and puts its address into a ring queue, which
// SAI_NextTaskGoalForOrder empties oldest first. Units sit on one linked list, created by
// Ai_NewUnit and deleted together by SAI_ResetForBattle. Routes and best directions are whatever
// the matching setter stored last. Deployment places come from walking round the cells of the
// side's zone in the battle's control grid.
i16 Ai_GoalType(const AiGoal* goal) { return goal ? goal->type : 0; }
AiUnit* Ai_GoalUnit(const AiGoal* goal) { return goal ? goal->unit : nullptr; }
AiUnit* Ai_GoalTargetUnit(const AiGoal* goal) { return goal ? goal->targetUnit : nullptr; }

// A byte above 7 becomes -1, so this caller gets a signed "no facing", while Ai_GoalFacingByte
// hands out the raw byte.
i8 Ai_GoalFacing(const AiGoal* goal) {
  if (!goal || goal->facingByte > 7) return -1;
  return static_cast<i8>(goal->facingByte);
}

u8 Ai_GoalFacingByte(const AiGoal* goal) { return goal ? goal->facingByte : 0xFF; }
u8 Ai_GoalSubTile(const AiGoal* goal) { return goal ? goal->place.subTile : 0xFF; }
i16 Ai_GoalMovePace(const AiGoal* goal) { return goal ? goal->pace : 3; }
i32 Ai_GoalStance(const AiGoal* goal) { return goal ? goal->modeWord : 3; }
u8 Ai_GoalIsSmoke(const AiGoal* goal) { return goal ? goal->smoke : 0; }
bool Ai_GoalIsPlayerOrder(const AiGoal* goal) { return goal && goal->playerOrder; }
bool Ai_GoalIsLive(const AiGoal* goal) { return goal && goal->live; }
AiGoal* Ai_UnitGoal(const AiUnit* unit) { return unit ? unit->goal : nullptr; }
Team* Ai_UnitTeam(const AiUnit* unit) { return unit ? unit->team : nullptr; }
namespace {
// Declared ahead for Ai_UnitTileIndex; the definition stands further down, in the same unnamed
// namespace.
i32 ZoneTile(u8 side, i32 slot, i32 step, i32* column, i32* row);
}  // namespace

// Unset, the tile of the cell; without a cell, the place of the team's slot in its zone.
i32 Ai_UnitTileIndex(const AiUnit* unit) {
  if (!unit) return -1;
  const AiLocation& l = unit->location;
  if (l.tileIndex >= 0) return l.tileIndex;
  // The sub-tile is stored unsigned, so the cast turns a stored 255 back into the -1 that
  // Ai_LocationSetCell was given.
  if (l.cellColumn >= 0 && l.cellRow >= 0)
    return Map_MTileCellToTile(l.cellColumn, l.cellRow, static_cast<i8>(l.subTile));
  i32 column = 0, row = 0;
  // Step 0 is the team's own slot. SAI_ChooseDeployLocation raises its counter before it asks, so
  // its answers start further round the zone. Column and row are not needed here.
  return unit->team ? ZoneTile(unit->side, unit->team->index, 0, &column, &row) : -1;
}

// The -1 in the tile index and the cell is what Ai_UnitTileIndex tests for "unset". The old link
// is overwritten, not freed, so a chain still needed must be held elsewhere first.
void Ai_LocationInit(AiLocation* location) {
  location->cellColumn = -1;
  location->cellRow = -1;
  location->subTile = 255;
  location->tilePosition = 5;
  location->tileIndex = -1;
  location->link = nullptr;
  location->kind = 0;
}



namespace {
// As a signed byte this is -1, the answer until SAI_SetBestDirectionAnswer replaces it.
i8 g_bestDirectionAnswer = static_cast<i8>(255);
}  // namespace

i8 SAI_BestDirectionAtCell(i32, i32, i32) { return g_bestDirectionAnswer; }
void SAI_SetBestDirectionAnswer(i8 answer) { g_bestDirectionAnswer = answer; }

// ---------------------------------------------------------------------------
// What the simulation's bridges tell the strategic layer

std::string g_aiHooks;

namespace {

// The attribute lets the compiler check the arguments against the format, as it does for printf.
void Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Hook(const char* format, ...) {
  va_list args;
  va_start(args, format);
  App_RecordCallV(g_aiHooks, format, args);
  va_end(args);
}

// Returned by value, so two names in one Hook call, as in SAI_OnFireFromUnit, each have their own
// buffer, which lives until that call ends.
struct Name {
  // The longest 32-bit number fits: "u-2147483648" takes 12 characters and the terminator.
  char text[16];
};

Name UnitName(const AiUnit* unit) {
  Name n{};
  if (unit)
    std::snprintf(n.text, sizeof n.text, "u%d", unit->number);
  else
    std::snprintf(n.text, sizeof n.text, "-");
  return n;
}

Name GoalName(const AiGoal* goal) {
  Name n{};
  if (goal)
    std::snprintf(n.text, sizeof n.text, "g%d", goal->type);
  else
    std::snprintf(n.text, sizeof n.text, "-");
  return n;
}

}  // namespace

i32 Ai_GoalOpenWord(const AiGoal* goal) { return goal ? goal->openWord : 0; }
u8 Ai_UnitLocationKind(const AiUnit* unit) { return unit ? unit->location.kind : 0; }

// --- Outcomes (the standing orders' block) ---
// Only a standing order acts on an outcome; every other goal is carried on.
AiGoal* SAI_OnGoalOutcome(AiGoal* goal, i32 reason) {
  // Recorded before the standing order acts on the goal, so the line shows the type the goal had
  // on arrival.
  Hook("hook SAI_OnGoalOutcome %s %d", GoalName(goal).text, reason);
  return SAI_StandingOrderOutcome(goal, reason);
}
// --- end of the outcomes ---
void Ai_DeleteUnitGone(AiUnit* unit) { Hook("hook Ai_DeleteUnitGone %s", UnitName(unit).text); }
// The unit stays allocated and on the list; SAI_ResetForBattle is what frees it.
void Ai_DeleteUnit(AiUnit* unit) { Hook("hook Ai_DeleteUnit %s", UnitName(unit).text); }
void Ai_SetUnitTaskType(AiUnit* unit, i32 taskType) {
  Hook("hook Ai_SetUnitTaskType %s %d", UnitName(unit).text, taskType);
}
void Ai_SetUnitFacing(AiUnit* unit, u8 facing) {
  Hook("hook Ai_SetUnitFacing %s %u", UnitName(unit).text, facing);
}
void Ai_SetUnitFirepower(AiUnit* unit, i16 reduced, i16 full) {
  // The call is recorded before the null test, so a call without a unit still leaves a line, with
  // "-" as the name.
  Hook("hook Ai_SetUnitFirepower %s %d %d", UnitName(unit).text, reduced, full);
  if (!unit) return;
  unit->firepower[0] = reduced;
  unit->firepower[1] = full;
}
void Ai_SetUnitMorale(AiUnit* unit, i32 morale) {
  Hook("hook Ai_SetUnitMorale %s %d", UnitName(unit).text, morale);
  if (unit) unit->morale = morale;
}
void Ai_SetUnitStrengthLevel(AiUnit* unit, i32 level) {
  Hook("hook Ai_SetUnitStrengthLevel %s %d", UnitName(unit).text, level);
  if (unit) unit->strengthLevel = level;
}
void Ai_SetUnitSoldierCount(AiUnit* unit, i32 count) {
  Hook("hook Ai_SetUnitSoldierCount %s %d", UnitName(unit).text, count);
  // The record above keeps the count as given, while the unit gets it limited: 30 is stored as 28,
  // and -2 as 0.
  if (unit) unit->soldierCount = std::clamp(count, 0, 28);
}
void Ai_SetUnitVehicleValue(AiUnit* unit, u16 value) {
  Hook("hook Ai_SetUnitVehicleValue %s %u", UnitName(unit).text, value);
  if (unit) unit->vehicleValue = value;
}
void Ai_SetUnitStatusWord(AiUnit* unit, u32 word) {
  Hook("hook Ai_SetUnitStatusWord %s %u", UnitName(unit).text, word);
}
void Ai_SetCellEffectBit(i32 column, i32 row, u32 bit, bool set) {
  Hook("hook Ai_SetCellEffectBit %d %d %u %d", column, row, bit, set ? 1 : 0);
}
void Ai_RefreshCellCosts(i32 tile, u32 mode) { Hook("hook Ai_RefreshCellCosts %d %u", tile, mode); }

// The cell stays unset at -1; a reader such as Ai_UnitTileIndex looks at the tile index first and
// does not need it.
void Ai_LocationInitTileIndex(AiLocation* location, i32 tile, u8 tilePosition, AiLocation* link) {
  Ai_LocationInit(location);
  location->tileIndex = tile;
  location->tilePosition = tilePosition;
  location->link = link;
}
// Only the tile index counts, not cell, sub-tile or link. Two unset locations, both -1, are
// therefore equal, while a null is equal to nothing, not even to another null.
bool Ai_LocationEquals(const AiLocation* a, const AiLocation* b) {
  return a && b && a->tileIndex == b->tileIndex;
}
// Nothing is linked behind a location yet.
void Ai_LocationFreeChain(AiLocation* location) {
  if (location) location->link = nullptr;
}

void SAI_OnUnitHit(AiUnit* unit) { Hook("hook SAI_OnUnitHit %s", UnitName(unit).text); }
void SAI_OnFireFromUnit(AiUnit* target, i32 tile, AiUnit* shooter, i32 shooterTile) {
  Hook("hook SAI_OnFireFromUnit %s %d %s %d", UnitName(target).text, tile, UnitName(shooter).text,
       shooterTile);
}
void SAI_OnFireFromLocation(AiUnit* target, i32 tile) {
  Hook("hook SAI_OnFireFromLocation %s %d", UnitName(target).text, tile);
}
void SAI_OnUnitMoved(AiUnit* unit, i32 tile, u8 subElement) {
  Hook("hook SAI_OnUnitMoved %s %d %u", UnitName(unit).text, tile, subElement);
}
void SAI_ClearWaitGoals() { Hook("hook SAI_ClearWaitGoals"); }
void SAI_UpdateSightings() { Hook("hook SAI_UpdateSightings"); }
void SAI_StopProfileTimer(i32) {}

// ---------------------------------------------------------------------------
// Victory-location holders

bool SAI_SetObjectiveOwner(i32 column, i32 row, i8 owner) {
  Hook("hook SAI_SetObjectiveOwner %d %d %d", column, row, owner);
  return false;
}

// ---------------------------------------------------------------------------
// The route search: no route until the strategic layer exists.

namespace {
// The same chain is handed out by every search until SAI_SetRouteAnswer replaces it; nothing is
// copied or freed here.
AiLocation* g_routeAnswer = nullptr;
}  // namespace

// Both ends are read just for the record, with -1 for a null, and have no influence on the route
// returned.
AiLocation* SAI_FindRoute(AiLocation* from, AiLocation* to, i8 player, u8 moverKind, i32 weight) {
  Hook("hook SAI_FindRoute %d %d %d %u %d", from ? from->tileIndex : -1, to ? to->tileIndex : -1,
       player, moverKind, weight);
  return g_routeAnswer;
}
void SAI_SetRouteAnswer(AiLocation* chain) { g_routeAnswer = chain; }

// ---------------------------------------------------------------------------
// The battle step's profiling slot, the queue of task goals and the goals kept per unit
// (the command queue's and standing orders' block)

namespace {
// Ring of goal pointers: the head is the oldest entry and the count says how many follow. The
// count is needed because a full and an empty ring have the same write position.
constexpr i32 kTaskGoalQueue = 64;
AiGoal* g_taskGoals[kTaskGoalQueue] = {};
i32 g_taskGoalHead = 0;
i32 g_taskGoalCount = 0;

// A unit's goal pointer and the queue both point into this record, so it has to stay at its
// address.
struct KeptGoal {
  AiGoal goal;
  AiMoveLeg legs[kAiMoveLegs];
  // Number of entries of legs in use, at most kAiMoveLegs; it stays 0 for goals that are not of
  // type 1.
  i32 legCount;
};
// Node-based: a kept goal never moves while the map grows.
std::unordered_map<const AiUnit*, KeptGoal>& KeptGoals() {
  static std::unordered_map<const AiUnit*, KeptGoal> goals;
  return goals;
}
}  // namespace

void SAI_StartProfileTimer(i32) {}

// A full queue drops the goal.
void SAI_QueueTaskGoalForOrder(AiGoal* goal) {
  if (!goal || g_taskGoalCount >= kTaskGoalQueue) return;
  // The write position wraps round: head 60 with 5 entries gives 65 % 64, so the goal goes to
  // index 1.
  g_taskGoals[(g_taskGoalHead + g_taskGoalCount) % kTaskGoalQueue] = goal;
  ++g_taskGoalCount;
}

// Leaves orderPending of the dropped goals as it is. SAI_ClearUnitGoals lowers it as well, which a
// kept goal needs before it can be queued again.
void SAI_ClearTaskGoalQueue() { g_taskGoalHead = g_taskGoalCount = 0; }

AiGoal* SAI_NextTaskGoalForOrder() {
  if (g_taskGoalCount == 0) return nullptr;
  AiGoal* goal = g_taskGoals[g_taskGoalHead];
  g_taskGoalHead = (g_taskGoalHead + 1) % kTaskGoalQueue;
  --g_taskGoalCount;
  // Lowered as the goal leaves the ring, so that the next SAI_AssignUnitGoal for this unit queues
  // it again instead of taking it as still waiting.
  goal->orderPending = 0;
  return goal;
}

// Copies the goal and its legs into the unit's kept record, so the caller's own may go away
// afterwards. The returned pointer is the unit's goal, and a later assignment to the same unit
// overwrites what it points at.
AiGoal* SAI_AssignUnitGoal(AiUnit* unit, const AiGoal& goal, const AiMoveLeg* legs,
                           i32 legCount) {
  if (!unit) return nullptr;
  KeptGoal& kept = KeptGoals()[unit];
  // Still waiting in the queue: the new contents are what the step will read.
  const bool queued = unit->goal == &kept.goal && kept.goal.orderPending == 1;
  // This overwrites orderPending and unit with the caller's values. The test for a waiting goal
  // therefore has to come before it, and both fields are set again after it.
  kept.goal = goal;
  kept.goal.unit = unit;
  kept.goal.orderPending = 1;
  kept.legCount = 0;
  // Legs beyond kAiMoveLegs are left out without a report, and a null legs pointer gives a move
  // goal with no legs.
  if (goal.type == 1 && legs)
    for (i32 i = 0; i < legCount && i < kAiMoveLegs; ++i) kept.legs[kept.legCount++] = legs[i];
  unit->goal = &kept.goal;
  // A goal already in the ring is not added twice, or the step would receive the same goal two
  // times.
  if (!queued) SAI_QueueTaskGoalForOrder(&kept.goal);
  return &kept.goal;
}

// The kept goals stay where they are: a unit may still point at its own.
void SAI_ClearUnitGoals() {
  SAI_ClearTaskGoalQueue();
  // A flag left at 1 with the ring empty would make the next assignment believe the goal is still
  // waiting, and it would not be queued.
  for (auto& [unit, kept] : KeptGoals()) kept.goal.orderPending = 0;
}

// The legs of the unit's kept move goal; none for any other goal.
i32 SAI_CopyMoveWaypoints(AiUnit* unit, Waypoint* waypoints) {
  if (!unit || !waypoints) return 0;
  const auto found = KeptGoals().find(unit);
  // A kept goal counts only while the unit still points at it; a unit given some other goal has no
  // legs here.
  if (found == KeptGoals().end() || unit->goal != &found->second.goal) return 0;
  const KeptGoal& kept = found->second;
  if (kept.goal.type != 1) return 0;
  for (i32 i = 0; i < kept.legCount; ++i) {
    // Legs go to entries 1 and up, and entry 0 is left untouched for the caller. The array needs
    // room for one entry more than the count returned: 3 legs fill entries 1 to 3 and the answer
    // is 3.
    waypoints[i + 1].tile = static_cast<u32>(kept.legs[i].tile);
    waypoints[i + 1].subElement = kept.legs[i].subElement;
  }
  return kept.legCount;
}

// ---------------------------------------------------------------------------
// The battle's units, the strategic grid and the deployment places

namespace {

// Units are appended at the tail, so walking from here follows the order of creation.
AiUnit* g_firstUnit = nullptr;
AiUnit* g_lastUnit = nullptr;
i32 g_nextUnitNumber = 1;
bool g_gridFails = false;

// The centre tile of cell number slot + step (counted round) among the cells of the
// side's zone, in the grid's order (column by column); -1 without a zone.
i32 ZoneTile(u8 side, i32 slot, i32 step, i32* column, i32* row) {
  // A failure returns before column and row are written, so callers must set them first and trust
  // them just when the tile is not -1.
  if (!g_battle || side > 1 || slot < 0 || step < 0) return -1;
  // A cell is three tiles wide, and a partial cell at the edge is dropped: 100 tiles give 33
  // columns, further limited by the size of the grid.
  const i32 columns = std::min(g_mapWidth / 3, kControlGridColumns);
  const i32 rows = std::min(g_mapHeight / 3, kControlGridRows);
  const u8* grid = g_battle->settings.controlGrid;
  // Two passes: the first counts the side's cells so that the number can wrap round, the second
  // walks the same order to find the cell.
  i32 n = 0;
  for (i32 x = 0; x < columns; ++x)
    for (i32 y = 0; y < rows; ++y)
      if (grid[x * kControlGridRows + y] == side) ++n;
  if (n == 0) return -1;
  // Added in 64 bits so that a large slot and step cannot overflow. With 7 cells, slot 5 and step
  // 4 give 9 % 7 = 2, the third cell.
  i32 k = static_cast<i32>((static_cast<i64>(slot) + step) % n);
  for (i32 x = 0; x < columns; ++x)
    for (i32 y = 0; y < rows; ++y) {
      if (grid[x * kControlGridRows + y] != side) continue;
      // Cells of the side are passed over until k has reached 0.
      if (k-- > 0) continue;
      *column = x;
      *row = y;
      return Map_MTileCellToTile(x, y, -1);
    }
  return -1;
}

}  // namespace

// The unit belongs to the list from here on. A side or a numbered value above 1 gives null, after
// the call has been recorded, and uses up no number. The location argument is ignored: the unit
// starts with an unset one.
AiUnit* Ai_NewUnit(const char* name, u8 side, u8 player, AiLocation*, Team* team, u8 numbered,
                   i8 teamClass, u8) {
  Hook("hook Ai_NewUnit \"%s\" %u %u %d %u %d", name ? name : "", side, player,
       team ? team->index : -1, numbered, teamClass);
  if (side > 1 || numbered > 1) return nullptr;
  AiUnit* unit = new AiUnit{};
  unit->number = g_nextUnitNumber++;
  unit->side = side;
  unit->player = player;
  unit->deployment = 255;
  unit->team = team;
  Ai_LocationInit(&unit->location);
  unit->teamClass = teamClass;
  if (g_lastUnit)
    g_lastUnit->next = unit;
  else
    g_firstUnit = unit;
  g_lastUnit = unit;
  return unit;
}

AiUnit* Ai_FirstUnit() { return g_firstUnit; }

// Every unit pointer held elsewhere is dead after this. Numbers start again at 1, so the names in
// the record repeat from one battle to the next.
void SAI_ResetForBattle() {
  for (AiUnit* unit = g_firstUnit; unit;) {
    // Read before the delete, since the link lies inside the unit.
    AiUnit* next = unit->next;
    delete unit;
    unit = next;
  }
  g_firstUnit = g_lastUnit = nullptr;
  g_nextUnitNumber = 1;
}

void Ai_SetUnitMaxFirepower(AiUnit* unit, i16 reduced, i16 full) {
  Hook("hook Ai_SetUnitMaxFirepower %s %d %d", UnitName(unit).text, reduced, full);
  // One value outside 0..3000 rejects the pair, and both old values stay.
  if (!unit || reduced < 0 || reduced > 3000 || full < 0 || full > 3000) return;
  unit->maxFirepower[0] = reduced;
  unit->maxFirepower[1] = full;
}

bool Ai_LoadStrategicGrid(const char* mapName) {
  Hook("hook Ai_LoadStrategicGrid \"%s\"", mapName ? mapName : "");
  return !g_gridFails;
}
void Ai_SetStrategicGridFails(bool fails) { g_gridFails = fails; }

void SAI_AddObjective(u8 owner, i32 column, i32 row, i16 value) {
  Hook("hook SAI_AddObjective %u %d %d %d", owner, column, row, value);
}

void SAI_StartBattle() { Hook("hook SAI_StartBattle"); }

// Each call for a unit moves one cell on. For team slot 2 in a zone of 4 cells, with the counter
// at 0 before, successive calls give cells 3, 0 and 1.
void SAI_ChooseDeployLocation(AiUnit* unit, u8 mode, u8 side, u8 player, AiLocation* out, u8,
                              u16) {
  i32 tile = -1, column = 0, row = 0;
  if (unit && out) {
    ++unit->deployCalls;
    if (unit->team) tile = ZoneTile(side, unit->team->index, unit->deployCalls, &column, &row);
    // Reset first, so that without a team or a zone the caller gets an unset location and not its
    // old contents.
    Ai_LocationInit(out);
    if (tile >= 0) Ai_LocationSetCell(out, column, row, -1, 5, nullptr, 0);
  }
  Hook("hook SAI_ChooseDeployLocation %s %u %u %u %d", UnitName(unit).text, mode, side, player,
       tile);
}

// Cell and tile index are set together and so agree with each other. The kind is not touched,
// which is why a fresh location goes through Ai_LocationInit first.
void Ai_LocationSetCell(AiLocation* location, i32 column, i32 row, i8 subTile, u8 tilePosition,
                        AiLocation* link, u8) {
  if (!location) return;
  location->cellColumn = column;
  location->cellRow = row;
  location->subTile = static_cast<u8>(subTile);
  location->tilePosition = tilePosition;
  location->link = link;
  location->tileIndex = Map_MTileCellToTile(column, row, subTile);
}
