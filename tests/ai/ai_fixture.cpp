/*
 * Puts the strategic layer into a chosen state for a test and reads its state back. The setters
 * build units, goals and places through the layer's own calls and then adjust single flags or
 * pointers; the readers copy what they find in the layer's globals into plain values, which a test
 * can keep while the battle goes on. All of it works on one global layer, so state carries over
 * from test to test until Reset. The map size must be set before MakeBlankGrid or ZoneSlotOfTile
 * is called.
 */
#include "ai/ai_fixture.h"

#include "ai/ai_local.h"
#include "data/data.h"

#include <cstdio>
#include <cstdlib>

namespace ai_fixture {

void Reset() { SAI_ResetForBattle(); }

AiUnit* NewUnit(Team* team, i32 taskType) {
  if (!team) return nullptr;
  i32 type = taskType;
  // A negative type asks for the class of the team's TeamType; a team without a type, or a side
  // without a type table, gets 0.
  if (type < 0) {
    const TeamType* tt = team->teamType >= 0 && g_teamTypes[team->side & 1]
                             ? &g_teamTypes[team->side & 1][team->teamType]
                             : nullptr;
    type = tt ? tt->teamClass : 0;
  }
  AiLocation place;
  Ai_LocationInitTileIndex(&place, static_cast<i32>(team->tile), team->subElement, nullptr);
  AiUnit* unit = Ai_NewUnit(team->userName, team->side, team->player, &place, team, 1,
                            static_cast<u8>(type), 0);
  team->aiUnit = unit;
  return unit;
}

AiUnit* NewLooseUnit(u8 side, u8 player, i32 tile, u8 taskType) {
  AiLocation place;
  Ai_LocationInitTileIndex(&place, tile, 5, nullptr);
  return Ai_NewUnit("loose", side, player, &place, nullptr, 1, taskType, 0);
}

void PlaceUnit(AiUnit* unit, i32 tile, u8 tilePos) {
  if (unit && unit->location) Ai_LocationSetTileIndex(unit->location, tile, tilePos, nullptr);
}

AiGoal* NewGoal(AiUnit* unit, u32 type) { return SAI_NewGoal(unit, type); }

void SetGoalPlace(AiGoal* goal, i32 tile, u8 tilePos) {
  if (!goal) return;
  if (goal->destination) Ai_LocationSetTileIndex(goal->destination, tile, tilePos, nullptr);
  if (goal->targetLocation)
    Ai_LocationSetTileIndex(goal->targetLocation, tile, tilePos, nullptr);
}

// Changes this one flag on the goal and leaves its other flags as they are; the owner's Team is
// not touched.
void SetPlayerOrder(AiGoal* goal, bool on) {
  if (!goal) return;
  if (on)
    goal->flags |= AIG_PLAYER_ORDER;
  else
    goal->flags &= ~AIG_PLAYER_ORDER;
}

void SetTaskGoalPending(AiUnit* unit, AiGoal* task) {
  if (!unit) return;
  // The former task goal is freed, except when it is the goal passed in: freeing that would leave
  // taskGoal pointing at released memory. A null task leaves the unit without one.
  if (unit->taskGoal && unit->taskGoal != task) SAI_FreeGoal(unit->taskGoal);
  unit->taskGoal = task;
  if (task) task->flags |= AIG_ORDER_PENDING;
}

AiGoal* StepUnit(AiUnit* unit) {
  AiGoal* task = SAI_StepUnitGoal(unit);
  if (task) task->flags |= AIG_ORDER_PENDING;
  return task;
}

void MakeBlankGrid() {
  Ai_FreeStrategicGrid();
  // A cell covers 3 x 3 tiles and the remainder is cut off: a 20 x 20 map gives 6 x 6 cells. The
  // grid sizes are set only after the allocation succeeded, so they do not describe cells that
  // were never made.
  const i32 width = g_mapWidth / 3, height = g_mapHeight / 3;
  if (width <= 0 || height <= 0) return;
  g_aiCells = static_cast<AiCell*>(
      std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), sizeof(AiCell)));
  if (!g_aiCells) return;
  g_aiGridWidth = width;
  g_aiGridHeight = height;
}

void SetGridFails(bool fails) { Ai_SetStrategicGridFails(fails); }

i32 ReplanCalls() { return g_aiReplanCalls; }

void SetComputerSide(u8 side) {
  g_aiCommander.aiSide = side;
  g_aiCommander.enemySide = side <= 1 ? static_cast<u8>(1 - side) : 2;
  for (AiCommander::SupportSlot& s : g_aiCommander.support) s = {0, 0, -10};
}

bool SupportEnabled(char slot) {
  switch (slot) {
    case 'A': return g_aiCommander.support[kSupportSlotA].enabled != 0;
    case 'B': return g_aiCommander.support[kSupportSlotB].enabled != 0;
    case 'C': return g_aiCommander.support[kSupportSlotC].enabled != 0;
    case 'D': return g_aiCommander.support[kSupportSlotD].enabled != 0;
    // An unknown letter also reads as switched off.
    default: return false;
  }
}

namespace {

i32 TileOf(const AiLocation& l) {
  // A location may hold only its cell and sub-tile; the tile is then worked out from them, or is
  // -1 when the cell lies outside the grid.
  if (l.tileIndex >= 0) return l.tileIndex;
  return Ai_CellInGrid(&l) ? Map_MTileCellToTile(l.cellX, l.cellY, l.subTile) : -1;
}

}  // namespace

CommanderView Commander() {
  const AiCommander& c = g_aiCommander;
  CommanderView v{};
  v.aiSide = c.aiSide;
  // aiSide is an index below, so 255 has to stop here. The groups then stay zeroed and their tiles
  // read 0, not -1: look at aiSide first.
  if (c.aiSide > 1) return v;
  v.posture = c.posture[c.aiSide];
  v.operation = c.operation[c.aiSide];
  // GroupView has room for 5 groups, so kAiGroups must not exceed that.
  for (i32 g = 0; g < kAiGroups; ++g) {
    const AiGroup& group = c.groups[c.aiSide][g];
    GroupView& out = v.groups[g];
    out.mission = group.mission;
    out.activeMission = group.activeMission;
    out.members = group.memberCount;
    out.anchorTile = TileOf(group.anchor);
    out.centreTile = TileOf(group.centre);
    out.targetTile = group.target ? TileOf(*group.target) : -1;
  }
  return v;
}

i32 ZoneSlotOfTile(i32 tile) {
  if (tile < 0 || tile >= g_mapTileCount || g_mapWidth <= 0) return -1;
  AiLocation l;
  Ai_LocationInit(&l);
  // On a map 20 tiles wide, tile 127 is column 7, row 6, and so lies in cell (2, 2).
  Ai_LocationSetCellOnly(&l, tile % g_mapWidth / 3, tile / g_mapWidth / 3);
  const AiCellValue* v = Ai_CellValueAt(&l);
  return v ? v->zoneSlot : -1;
}

std::vector<MarkView> ContactMarks() {
  std::vector<MarkView> marks;
  // Contact marks share the unit list with the real units and differ by isReal. A missing name
  // becomes an empty text, because a std::string cannot be built from null.
  for (AiUnit* u = g_aiUnits; u; u = u->next)
    if (!u->isReal)
      marks.push_back({u->side, u->name ? u->name : "", u->location ? TileOf(*u->location) : -1,
                       u->senseFlags});
  return marks;
}

std::string CellValuesText() {
  std::string text;
  if (!g_aiCellValues) return text;
  char line[256];
  for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i) {
    const AiCellValue& v = g_aiCellValues[i];
    std::snprintf(line, sizeof line, "%d %d %d %d %d %d %u %u", v.zoneSlot, v.zoneSide,
                  v.enemyDistance, v.enemyCellsInView, v.openCellsInView, v.ownCellsInView,
                  v.placedWeight, v.flags);
    text += line;
    for (i16 k : v.classValue) text += " " + std::to_string(k);
    text += "\n";
  }
  return text;
}

u32 TaskGoalType(const AiUnit* unit) { return unit && unit->taskGoal ? unit->taskGoal->type : 0; }

}  // namespace ai_fixture
