// Stand-in until the target choice lands: no unit has a target.
#include "ai/ai_local.h"

#include "data/data.h"

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------
// Targets



AiUnit* SAI_TargetFor(AiUnit*, i32, i32) { return nullptr; }
AiUnit* SAI_ChooseTargets(AiUnit*, i32, i32, i32, i32) { return nullptr; }
i32 SAI_ListTargets(AiUnit*, i32, i32) { return 0; }
void SAI_PickTarget(AiUnit*) {}
void SAI_EvaluateEngagement(i32, i32* a, i32* b, i32* c, i32* d) {
  // Each output is cleared on its own, so a caller may pass null for the ones it does not need.
  for (i32* o : {a, b, c, d})
    if (o) *o = 0;
}
AiUnit* SAI_EvaluateAt(AiUnit*, const AiLocation*, i32* a, i32* b, i32* c, i32* d) {
  // Outputs are zeroed even though no unit is found, so callers can read them without checking the
  // result.
  for (i32* o : {a, b, c, d})
    if (o) *o = 0;
  return nullptr;
}
i32 SAI_EngagedFirepower(i32) { return 0; }
void SAI_CountTargetedUnits(i32, i32* own, i32* other) {
  // Either pointer may be null, and the first argument plays no part.
  if (own) *own = 0;
  if (other) *other = 0;
}
bool SAI_FriendInLineOfFire(AiUnit*, const AiLocation*) { return false; }
i32 Ai_CellDistance3(const AiLocation*, const AiLocation*) { return 0; }
