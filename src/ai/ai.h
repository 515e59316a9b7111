// The strategic layer and the computer opponent: AI units, goals and locations, as far
// as the battle records and the simulation read them, and their accessors.
#pragma once

#include "app/app.h"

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
};

// The strategic layer's object for one team.
struct AiUnit {
  u8 side;
  u8 player;
  u8 deployment;  // 255 when the unit is made
  Team* team;
  AiGoal* goal;
  AiLocation location;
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

// Resets the strategic layer for a new battle (nothing to reset yet).
void SAI_ResetForBattle();
// The next unit task goal that awaits an order (its pending flag cleared); null when none.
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
