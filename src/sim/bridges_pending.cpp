// Placeholders for the later simulation modules. Each adds one line "hook <name>
// <operands>" to g_simHooks and to the trace, and does the least its callers need. A unit record is written as
// player:index, a missing one as "-".
#include "sim/sim_local.h"

#include "data/data.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>

u16 g_placementPass = 0;
u16 g_placementTrial = 0;

namespace {

void Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Hook(const char* format, ...) {
  va_list args;
  va_start(args, format);
  App_RecordCallV(g_simHooks, format, args);
  va_end(args);
}

}  // namespace

// ---- the start placement (start_placement.cpp)
// The clock starts; no team is placed yet.
i32 INT_StartBattleClock(Battle*, char* mapName) {
  Hook("hook INT_StartBattleClock %s", mapName ? mapName : "-");
  g_battleClock = 0;
  return 1;
}
// ---- end of the start placement

// ---- the end texts (battle_end.cpp), for the battle runner
// The status alone, as the reason; no result or score.
void INT_BuildBattleEndText(Battle* battle, char* reason, char* result, char* score) {
  Hook("hook INT_BuildBattleEndText %d", battle ? battle->status : -1);
  if (reason) std::snprintf(reason, 64, "Battle status %d", battle ? battle->status : -1);
  if (result) result[0] = '\0';
  if (score) score[0] = '\0';
}
// ---- end of the end texts

// ---------------------------------------------------------------------------
// Stand-ins for the modules being built at the same time; each goes when its module
// lands.

// ---- the fire choice (fire_choice.cpp)
// ---- end of the fire choice



// ---- working the weapon (weapon_work.cpp)
// ---- end of working the weapon



// ---- the leg choice (leg_choice.cpp)
// ---- end of the leg choice
