// Stand-in until the candidate rating lands: every pass ends at once, staying.
#include "ai/ai_local.h"

#include "data/data.h"

#include <algorithm>
#include <vector>

bool SAI_RateCandidateTargets(AiUnit*) { return false; }
bool SAI_DecideStayOrMove(AiUnit*) { return false; }
bool SAI_RateCandidateRoutes(AiUnit*) { return false; }
bool SAI_PickNextPosition(AiUnit*) { return true; }
void SAI_AimFromDestination(AiUnit*) {}
bool SAI_WalkCostToCell(AiUnit*, u16, i32* steps) {
  if (steps) *steps = 0;
  return false;
}
i16 SAI_TargetGainBonus(i32, i32, i32) { return 0; }
