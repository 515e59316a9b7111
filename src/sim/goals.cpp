// The strategic layer's goals as the battle reads them.
#include "sim/goals.h"

#include "ai/ai.h"

bool COM_TakeGoalFacing(Team* team) {
  if (!team) return false;
  const i8 facing = Ai_GoalFacing(team->goal);
  if (facing < 0 || facing > 7) return false;
  team->facing = static_cast<u8>(facing);
  return true;
}
