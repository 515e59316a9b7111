// What the later parts of the layer will do, done as little as their callers need: the
// commander stays at its reset values, and the deployment places and the cell evaluation
// answer as set.
#include "ai/ai_local.h"

#include "data/data.h"

#include <algorithm>
#include <unordered_map>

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
// What the position choice asks of the commander

bool Ai_IsOutgunned(i32) { return false; }
AiGoal* SAI_ChooseUnitAction(AiUnit*) { return nullptr; }

// ---------------------------------------------------------------------------
// Deployment, the battle's reset and the cell evaluation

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
  // The route search's pool and limits outlive a search; a battle starts from fresh ones
  // so that it plays the same whatever ran before it in the process.
  Ai_ResetRouteNodePool();
  g_routeMaxSteps = 90;
  g_routeMaxOpen = 2000;
  Ai_FreeStrategicGrid();
  Ai_FreeObjectives();
  SAI_ResetCommander();
  DeployCalls().clear();
}

i8 SAI_BestDirectionAtCell(i32, i32, i32) { return g_bestDirectionAnswer; }
void SAI_SetBestDirectionAnswer(i8 answer) { g_bestDirectionAnswer = answer; }


