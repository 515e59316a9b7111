// Stand-ins until reactions.cpp exists: every answer is zero.
#include "ai/ai_local.h"

#include <string>

void SAI_OnUnitHit(AiUnit*) {}
void SAI_OnFireFromUnit(AiUnit*, i32, AiUnit*, i32) {}
void SAI_OnFireFromLocation(AiUnit*, i32) {}
void Ai_SetCellEffectBit(i32, i32, u32) {}
