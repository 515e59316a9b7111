// Stand-ins until tick.cpp exists: every answer is zero.
#include "ai/ai_local.h"

#include <string>

// Keeps time standing still: SAI_Tick ignores its argument and leaves g_aiTickCount and g_aiClock
// unchanged, no unit is offered for a step, and the profile timers record nothing. The flag
// queries answer 0 or false without reading the globals declared here.
u32 g_aiTickCount{};
u8 g_aiTurnSide{};
u8 g_aiLateReplan1200{};
u8 g_aiLateReplan3000{};
AiProfileSlot g_aiProfile[10]{};
// The name pointers are null and const, so code that prints them must test each one first.
const char* const g_aiProfileNames[10]{};
void SAI_ReviewGoals() {}
AiUnit* SAI_NextUnitToStep() { return {}; }
void SAI_PassManoeuvreToken(i32) {}
AiUnit* SAI_NextManoeuvringUnit(AiUnit*) { return {}; }
void SAI_CheckInitiative(AiUnit*) {}
AiGoal* SAI_StepUnitGoal(AiUnit*) { return {}; }
AiGoal* SAI_DefaultGoalForUnit(AiUnit*) { return {}; }
AiGoal* SAI_StepDismount(AiUnit*) { return {}; }
void SAI_YieldToFrame() {}
u8 SAI_InEndPhase() { return {}; }
u8 SAI_LateReplanDone1200() { return {}; }
bool SAI_InsideYield() { return {}; }
i32 g_aiClock{};
void SAI_Tick(i16) {}
AiGoal* SAI_NextTaskGoalForOrder() { return {}; }
void SAI_StartProfileTimer(i32) {}
void SAI_StopProfileTimer(i32) {}
void SAI_ClearProfileTimers() {}
