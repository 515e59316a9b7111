// What the later parts of the layer will do, done as little as their callers need: the
// commander stays at its reset values, manoeuvres and target choice give nothing, a move
// goes out as one leg to its destination, and the deployment places, the route search
// and the cell evaluation answer as set.
#include "ai/ai_local.h"

#include "data/data.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

i32 g_aiReplanCalls = 0;

namespace {

// The commander's reset values: no computer side, no axis, every support slot idle.
AiCommander ResetCommander() {
  AiCommander c{};
  c.aiSide = 255;
  for (u8& p : c.posture) p = 2;
  c.leadingSide = 255;
  for (u8& d : c.axisDirection) d = 255;
  for (AiCommander::SupportSlot& s : c.support) {
    s.enabled = 0;
    s.armed = 0;
    s.lastFired = -10;
  }
  return c;
}

}  // namespace

// Made at program start as a reset would leave it, so that the first battle of a process
// starts as every later one does.
AiCommander g_aiCommander = ResetCommander();

namespace {

i8 g_bestDirectionAnswer = static_cast<i8>(255);
AiLocation* g_routeAnswer = nullptr;
// Deployment places asked for so far per unit number: each asks for the next place of
// the zone.
std::unordered_map<u16, i32>& DeployCalls() {
  static std::unordered_map<u16, i32> calls;
  return calls;
}

// The centre tile of cell number slot + step (counted round) among the cells of the
// side's zone, in the grid's order (column by column); -1 without a zone.
i32 ZoneTile(u8 side, i32 slot, i32 step, i32* column, i32* row) {
  if (!g_battle || side > 1 || slot < 0 || step < 0) return -1;
  const i32 columns = std::min(g_mapWidth / 3, kControlGridColumns);
  const i32 rows = std::min(g_mapHeight / 3, kControlGridRows);
  const u8* grid = g_battle->settings.controlGrid;
  i32 n = 0;
  for (i32 x = 0; x < columns; ++x)
    for (i32 y = 0; y < rows; ++y)
      if (grid[x * kControlGridRows + y] == side) ++n;
  if (n == 0) return -1;
  i32 k = static_cast<i32>((static_cast<i64>(slot) + step) % n);
  for (i32 x = 0; x < columns; ++x)
    for (i32 y = 0; y < rows; ++y) {
      if (grid[x * kControlGridRows + y] != side) continue;
      if (k-- > 0) continue;
      *column = x;
      *row = y;
      return Map_MTileCellToTile(x, y, -1);
    }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The commander

void SAI_ResetCommander() { g_aiCommander = ResetCommander(); }

void SAI_CommanderInit() {}
bool SAI_CommanderStep(u8) { return false; }

// Units the start placement made without a place stand at the zone tile of their team's
// slot.
void SAI_InitialEvaluation() {
  for (AiUnit* unit = g_aiUnits; unit; unit = unit->next) {
    if (!(unit->flags & AIU_UNPLACED) || !unit->team || !unit->location) continue;
    i32 column = 0, row = 0;
    if (ZoneTile(unit->side, unit->team->index, 0, &column, &row) < 0) continue;
    Ai_LocationSetCell(unit->location, column, row, -1, 5, nullptr, 0);
    unit->flags &= ~AIU_UNPLACED;
  }
}

void SAI_Replan() { ++g_aiReplanCalls; }
void SAI_CheckGroupMissions() {}
i32 Ai_GroupMission(const AiUnit*) { return -1; }
bool Ai_GroupRecentContact(const AiUnit*) { return false; }
bool Ai_GroupExposed(const AiUnit*) { return false; }
void SAI_LeaveGroup(AiUnit*) {}
bool SAI_GroupMissionApplies(i32, const AiUnit*) { return false; }
void SAI_MarkMemberDone(AiUnit*) {}
void SAI_FireSupportAB(i32) {}
void SAI_FireSupportC() {}
void SAI_FireSupportD() {}

// ---------------------------------------------------------------------------
// Manoeuvres

AiGoal* SAI_GoalManoeuvre(AiUnit* unit) {
  AiGoal* goal = SAI_NewGoal(unit, GOAL_MANOEUVRE);
  if (!goal) return nullptr;
  goal->duration = Ai_IsFootTaskType(unit->taskType) ? 25 : 15;
  goal->routeSpeed = unit->moverClass == 1 || unit->moverClass == 2 ? 0 : 4;
  goal->attitude = 255;
  return goal;
}

AiGoal* SAI_RunManoeuvre(AiUnit*) { return nullptr; }
AiGoal* SAI_HoldPosition(AiUnit*) { return nullptr; }
bool SAI_IsExposedFoot(const AiUnit*) { return false; }

// ---------------------------------------------------------------------------
// Movement

// No route request is ever made yet.
void SAI_FreeMovePlan(AiUnit* unit) {
  if (unit) unit->routeRequest = nullptr;
}

AiGoal* SAI_MoveTowards(AiUnit*, AiUnit*) { return nullptr; }
AiGoal* SAI_ReplanToNextStop(AiUnit*) { return nullptr; }
void SAI_ChooseLegPace(AiUnit*, u32, u32*, u32*) {}

// One leg straight to the destination; moveStep 1 marks it given, so the move waits for
// the leg's outcome (a new cell starts the move again).
AiGoal* SAI_UpdateMovement(AiUnit* unit) {
  if (!unit || !unit->goal) return nullptr;
  AiGoal* move = unit->goal;
  if (unit->vehicleValue == 0) {
    const u32 type = move->type;
    SAI_EndAssignedGoal(unit, 2);
    if (unit->playerWord != 0 && !(unit->flags & AIU_FIXED))
      SAI_TeamMessageId(type == GOAL_MOVE_TO_MOUNT || type == GOAL_DISMOUNT ? 32321 : 32007,
                        unit, 1);
    return nullptr;
  }
  if (move->moveStep != 0 || !move->destination) return nullptr;
  u32 stance = move->stance, pace = move->pace;
  SAI_ChooseLegPace(unit, move->style, &stance, &pace);
  if (stance > 3 || pace > 3) return nullptr;
  AiGoal* leg = SAI_NewGoal(unit, GOAL_MOVE_LEG);
  if (!leg) return nullptr;
  Ai_LocationAssign(leg->destination, move->destination);
  leg->stance = stance;
  leg->pace = pace;
  leg->facingByte = move->destination->subTile;
  leg->legLevel = 1;
  leg->flags |= AIG_PLAYER_ORDER;
  const i32 cells = std::max(1, Ai_CellOctileDistance(unit->location, move->destination));
  leg->duration = static_cast<u16>(cells * 8 * (pace == 2 ? 2 : 1));
  leg->facing = static_cast<i8>(Ai_DirectionTo(unit->location, move->destination));
  if (move->autonomous == 0) leg->autonomous = 0;
  move->moveStep = 1;
  move->ratingCursor = nullptr;
  return leg;
}

// ---------------------------------------------------------------------------
// What the position choice asks of parts still to come

namespace {
const u8* g_allowedCellsAnswer = nullptr;
u8* AllCells() {
  static std::vector<u8> all;
  all.assign(static_cast<size_t>(std::max(1, Ai_CellBitSetBytes())), 0xFF);
  return all.data();
}
}  // namespace

bool Ai_IsOutgunned(i32) { return false; }
void Ai_UpdateCellLoads(AiUnit*) {}
bool Ai_UnitIgnoresMarks(const AiUnit*) { return false; }
const u8* Ai_RouteAllowedCells(const AiUnit*) {
  return g_allowedCellsAnswer ? g_allowedCellsAnswer : AllCells();
}
void SAI_SetAllowedCellsAnswer(const u8* set) { g_allowedCellsAnswer = set; }
i32 Ai_CellThreat(i32 side, const AiLocation* place, u32 vehicle) {
  const AiCell* cell = Ai_CellOf(place);
  if (!cell || (side != 0 && side != 1)) return 0;
  return static_cast<i32>((cell->threat >> ((vehicle ? 14 : 0) + side * 7)) & 0x7F);
}

// ---------------------------------------------------------------------------
// Targets

AiUnit* SAI_TargetFor(AiUnit*, i32, i32) { return nullptr; }

// ---------------------------------------------------------------------------
// Deployment, the battle's reset, the cell evaluation and the route search

void SAI_ChooseDeployLocation(AiUnit* unit, u8 mode, u8 side, u8 player, AiLocation* out, u8,
                              u16) {
  i32 tile = -1, column = 0, row = 0;
  if (unit && out) {
    const i32 step = ++DeployCalls()[unit->unitNumber];
    if (unit->team) tile = ZoneTile(side, unit->team->index, step, &column, &row);
    Ai_LocationFreeChain(out);
    Ai_LocationInit(out);
    if (tile >= 0) Ai_LocationSetCell(out, column, row, -1, 5, nullptr, 0);
  }
  Ai_Hook("hook SAI_ChooseDeployLocation %s %u %u %u %d", Ai_UnitRef(unit).text, mode, side,
          player, tile);
}

void SAI_ResetForBattle() {
  g_aiUnitNameCounter = 1;
  g_aiClock = 0;
  g_aiTickCount = 0;
  g_aiTurnSide = 0;
  // The last battle's late re-planning must not hold back the next one's.
  g_aiLateReplan1200 = 0;
  g_aiLateReplan3000 = 0;
  Ai_DeleteAllUnits();
  Ai_FreeStrategicGrid();
  Ai_FreeObjectives();
  SAI_ResetCommander();
  DeployCalls().clear();
}

i8 SAI_BestDirectionAtCell(i32, i32, i32) { return g_bestDirectionAnswer; }
void SAI_SetBestDirectionAnswer(i8 answer) { g_bestDirectionAnswer = answer; }

AiLocation* SAI_FindRoute(AiLocation* from, AiLocation* to, i8 player, u8 moverKind, i32 weight) {
  Ai_Hook("hook SAI_FindRoute %d %d %d %u %d", from ? from->tileIndex : -1,
          to ? to->tileIndex : -1, player, moverKind, weight);
  return g_routeAnswer;
}
void SAI_SetRouteAnswer(AiLocation* chain) { g_routeAnswer = chain; }
