// Placeholders of the decisions and periodic rules the battle step runs on, until their
// modules exist; each does the least the step needs. Those of the periodic rules add one
// line "hook <name> <operands>" to g_simHooks and to the trace, a unit record written as
// player:index.
#include "sim/sim_local.h"

#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>

namespace {

void Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Hook(const char* format, ...) {
  va_list args;
  va_start(args, format);
  App_RecordCallV(g_simHooks, format, args);
  va_end(args);
}

}  // namespace


// ---- the periodic update
// Nothing changes yet; the battle goes on.
u8 COM_UpdateTeamsAndSoldiers(Battle*) {
  Hook("hook COM_UpdateTeamsAndSoldiers");
  return 1;
}
