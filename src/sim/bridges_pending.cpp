// Placeholders for the later simulation modules. Each adds one line "hook <name>
// <operands>" to g_simHooks and to the trace, and does the least its callers need. A unit record is written as
// player:index, a missing one as "-".
#include "sim/sim_local.h"

#include "data/data.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Kept for the stand-ins to come.
[[maybe_unused]] void Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[maybe_unused]] void Hook(const char* format, ...) {
  va_list args;
  va_start(args, format);
  App_RecordCallV(g_simHooks, format, args);
  va_end(args);
}

}  // namespace

// ---------------------------------------------------------------------------
// Stand-ins for the modules being built at the same time; each goes when its module
// lands.

// ---- the fire choice (fire_choice.cpp)
// ---- end of the fire choice



// ---- working the weapon (weapon_work.cpp)
// ---- end of working the weapon



// ---- the leg choice (leg_choice.cpp)
// ---- end of the leg choice
