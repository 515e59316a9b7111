// The commander's small services: messages about a unit's team, the visibility query and
// the forwarding of goal reports.
#include "ai/ai_local.h"

#include "battle/battle.h"
#include "data/data.h"
#include "front/front.h"

namespace {

// Only the local player hears of his own teams; a fixed unit says nothing.
Team* MessageTeam(const AiUnit* unit) {
  if (!unit || !unit->team || !g_gameState || (unit->flags & AIU_FIXED)) return nullptr;
  return unit->team->player == g_gameState->localPlayer ? unit->team : nullptr;
}

// Kinds 1..5 are the log's styles 0..4; any other kind is no style (-1).
u8 MessageStyle(i32 kind) { return static_cast<u8>(kind >= 1 && kind <= 5 ? kind - 1 : -1); }

}  // namespace

void SAI_TeamMessage(const char* text, const AiUnit* unit, i32 kind) {
  if (Team* team = MessageTeam(unit)) MsgLog_AddTeamMessage(team, text, MessageStyle(kind));
}

void SAI_TeamMessageId(i32 textId, const AiUnit* unit, i32 kind) {
  // The text is fetched only for a message that is shown: a missing one is fatal.
  if (Team* team = MessageTeam(unit))
    MsgLog_AddTeamMessage(team, Res_GetString(static_cast<u32>(textId)), MessageStyle(kind));
}

i16 SAI_UnitVisibilityToLocal(const AiUnit* unit, u8* out) {
  if (out) *out = 0;
  if (!unit) return 0;
  const i8 code = g_aiSim.teamExposure(unit);
  if (code <= 0) return 0;
  if (out && code >= 2) *out = 1;
  return code;
}

void SAI_ForwardGoalReport(AiGoal* goal, i32 reason) { Cmd_OnGoalOutcome(goal, reason); }
