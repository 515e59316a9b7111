// Stand-ins until outcomes.cpp exists: every answer is zero.
#include "ai/ai_local.h"

#include <string>

AiGoal* SAI_OutcomeFire(AiGoal*, i32) { return {}; }
AiGoal* SAI_OutcomeAttack(i32, AiGoal*) { return {}; }
bool SAI_SeatAtCarrier(AiUnit*, const AiLocation*) { return {}; }
AiGoal* SAI_OnGoalOutcome(AiGoal*, i32) { return {}; }
void SAI_ClearWaitGoals() {}
