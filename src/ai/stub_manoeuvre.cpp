// Stand-in until the manoeuvre lands: no behaviour of its own yet.
#include "ai/ai_local.h"

#include "data/data.h"

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------
// Manoeuvres

AiGoal* SAI_GoalManoeuvre(AiUnit* unit) {
  AiGoal* goal = SAI_NewGoal(unit, GOAL_MANOEUVRE);
  if (!goal) return nullptr;
  goal->duration = Ai_IsFootTaskType(unit->taskType) ? 25 : 15;
  // The comparisons bind tighter than the conditional, so mover classes 1 and 2 get 0 and any
  // other class, 0 included, gets 4.
  goal->routeSpeed = unit->moverClass == 1 || unit->moverClass == 2 ? 0 : 4;
  goal->attitude = 255;
  return goal;
}

AiGoal* SAI_RunManoeuvre(AiUnit*) { return nullptr; }
AiGoal* SAI_HoldPosition(AiUnit*) { return nullptr; }
bool SAI_IsExposedFoot(const AiUnit*) { return false; }


// Reads a 7-bit value, 0 to 127, packed in the cell's threat word: the two sides lie 7 bits apart,
// and a non-zero vehicle moves up by 14. Side 1 with vehicle set shifts by 14 + 7 = 21 and so
// takes bits 21 to 27.
i32 Ai_CellThreat(i32 side, const AiLocation* place, u32 vehicle) {
  const AiCell* cell = Ai_CellOf(place);
  // Other sides are refused before the shift; -1 without vehicle would shift by -7, which is
  // undefined.
  if (!cell || (side != 0 && side != 1)) return 0;
  return static_cast<i32>((cell->threat >> ((vehicle ? 14 : 0) + side * 7)) & 0x7F);
}
void Ai_UpdateCellLoads(AiUnit*) {}
i32 Ai_SoldiersHeadingTo(i32, i32, const AiLocation*, const AiUnit*) { return 0; }
// True when the second score is strictly larger: (3, 5) gives true, (5, 3) and (4, 4) give false.
bool Ai_ScoreGreater(i16 a, i16 b) { return b > a; }
AiGoal* SAI_ChooseBehaviour(AiUnit*) { return nullptr; }
AiGoal* SAI_BehaviourFoot(AiUnit*) { return nullptr; }
AiGoal* SAI_BehaviourCommand(AiUnit*) { return nullptr; }
AiGoal* SAI_BehaviourFireUnit(AiUnit*) { return nullptr; }
AiGoal* SAI_BehaviourHeavy(AiUnit*) { return nullptr; }
AiGoal* SAI_BehaviourGun(AiUnit*) { return nullptr; }
AiGoal* SAI_BehaviourVehicle(AiUnit*) { return nullptr; }
i32 SAI_PickReserves(i32) { return 0; }
AiGoal* SAI_OverrunFoot(AiUnit*, AiGoal* task) { return task; }
void SAI_StartManoeuvreRoute(AiUnit*) {}
