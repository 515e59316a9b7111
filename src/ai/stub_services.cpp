// Stand-ins until services.cpp exists: every answer is zero.
#include "ai/ai_local.h"

#include <string>

void SAI_TeamMessage(const char*, const AiUnit*, i32) {}
void SAI_TeamMessageId(i32, const AiUnit*, i32) {}
i16 SAI_UnitVisibilityToLocal(const AiUnit*, u8*) { return {}; }
void SAI_ForwardGoalReport(AiGoal*, i32) {}
