// Stand-ins for the strategic layer's accessors: they read the records as they stand and
// give the answers for a missing record.
#include "ai/ai.h"

i16 Ai_GoalType(const AiGoal* goal) { return goal ? goal->type : 0; }
AiUnit* Ai_GoalUnit(const AiGoal* goal) { return goal ? goal->unit : nullptr; }
AiUnit* Ai_GoalTargetUnit(const AiGoal* goal) { return goal ? goal->targetUnit : nullptr; }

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
i32 Ai_UnitTileIndex(const AiUnit* unit) { return unit ? unit->location.tileIndex : -1; }

void Ai_LocationInit(AiLocation* location) {
  location->cellColumn = -1;
  location->cellRow = -1;
  location->subTile = 255;
  location->tilePosition = 5;
  location->tileIndex = -1;
  location->link = nullptr;
}

void SAI_ResetForBattle() {}

// Until the strategic layer exists no goal awaits an order and outcomes change nothing.
AiGoal* SAI_NextTaskGoalForOrder() { return nullptr; }
i32 SAI_CopyMoveWaypoints(AiUnit*, Waypoint*) { return 0; }
AiGoal* SAI_OnGoalOutcome(AiGoal* goal, i32) { return goal; }
void Ai_DeleteUnitGone(AiUnit*) {}

namespace {
i8 g_bestDirectionAnswer = static_cast<i8>(255);
}  // namespace

i8 SAI_BestDirectionAtCell(i32, i32, i32) { return g_bestDirectionAnswer; }
void SAI_SetBestDirectionAnswer(i8 answer) { g_bestDirectionAnswer = answer; }
