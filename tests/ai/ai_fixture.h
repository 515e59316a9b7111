// What the tests of other subsystems use to put the strategic layer into the state a test
// needs: real units and goals made by the layer's own builders, a task goal left pending
// as the tick leaves it, the grid refused once. Everything else they read through ai/ai.h.
#pragma once

#include "ai/ai.h"

#include <string>
#include <vector>

struct Team;

namespace ai_fixture {

// Back to the empty layer (units, goals, objectives, grid); the next unit is number 0.
void Reset();

// The team's real unit as the start placement makes it, standing on the team's tile and
// element, of the task type given (its TeamType's class when -1); stored in the Team.
AiUnit* NewUnit(Team* team, i32 taskType = -1);
// A unit without a Team (a stand-in for an enemy the test only names).
AiUnit* NewLooseUnit(u8 side, u8 player, i32 tile, u8 taskType);
// Puts the unit on a tile and element (its cell and sub-tile derived).
void PlaceUnit(AiUnit* unit, i32 tile, u8 tilePos);

// A goal of the type made by the layer's builder for the unit: at the unit's place,
// pending, autonomous, facing byte 254, pace and stance 3. Null for a type the layer
// refuses.
AiGoal* NewGoal(AiUnit* unit, u32 type);
// The goal's destination (and target place) at a tile and element.
void SetGoalPlace(AiGoal* goal, i32 tile, u8 tilePos);
// The goal's owner's Team holds it as a player's order.
void SetPlayerOrder(AiGoal* goal, bool on);

// The goal becomes the unit's task goal awaiting an order, as the tick leaves it (a task
// goal the unit held before is freed).
void SetTaskGoalPending(AiUnit* unit, AiGoal* task);
// One goal step of the unit, as the tick makes it: its assigned goal gives a task goal,
// which then awaits an order. The task goal, or null.
AiGoal* StepUnit(AiUnit* unit);

// A grid of cleared cells for the loaded map's size (g_mapWidth / 3 x g_mapHeight / 3),
// without asking the terrain: enough for places and goals; freed by Reset.
void MakeBlankGrid();

// Ai_LoadStrategicGrid refuses the next maps while set.
void SetGridFails(bool fails);

// How many times the commander was asked to re-plan.
i32 ReplanCalls();

// The side the commander plays (255 none), as its set-up would leave it, with every support
// slot switched off; and whether the slot of a support kind ('A' Plane, 'B' CAS, 'C' OnCall,
// 'D' Mortar) is switched on.
void SetComputerSide(u8 side);
bool SupportEnabled(char slot);

// What the end-to-end tests read of the computer commander in a running battle.
struct GroupView {
  i8 mission;
  i8 activeMission;
  i32 members;
  i32 anchorTile;  // -1 none
  i32 centreTile;  // -1 none
  i32 targetTile;  // -1 none
};
struct CommanderView {
  u8 aiSide;  // 255 none
  u8 posture;  // the AI side's
  u8 operation;
  GroupView groups[5];
};
CommanderView Commander();
// The zone slot of the strategic cell that holds the tile: -1 for none, off the map or
// without cell values.
i32 ZoneSlotOfTile(i32 tile);
// The contact marks of the battle, in list order.
struct MarkView {
  u8 side;
  std::string name;
  i32 tile;
  u32 senseFlags;
};
std::vector<MarkView> ContactMarks();
// Every cell value (zone, distances, view counts, flags, class values), one cell a line.
std::string CellValuesText();
// The unit's task goal type (0 none) and whether a player's order holds the unit.
u32 TaskGoalType(const AiUnit* unit);

}  // namespace ai_fixture
