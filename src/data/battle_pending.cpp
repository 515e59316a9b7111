// Stand-ins for operations of modules still to come that the Battle, the rosters and the
// group dialog call. Each adds "hook <name> <operands>" to g_pendingHooks (one line) and
// to the trace, and does the least its caller needs.
#include "data/battle.h"

#include "front/front.h"

#include <cstdarg>
#include <cstdio>
#include <new>

std::string g_pendingHooks;

namespace {

void Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Hook(const char* format, ...) {
  va_list args;
  va_start(args, format);
  App_RecordCallV(g_pendingHooks, format, args);
  va_end(args);
}

}  // namespace

// No victory values yet.


// ---------------------------------------------------------------------------
// What the end of a battle, the map-change replay and the store-back call of modules
// still to come.

// No weapon items until the simulation makes them.

// No wreck list until the battle view.
void VActor_AddWreck(WreckList*, i32 vehicleType, u32 tile, u8 element, u8 facing) {
  Hook("hook VActor_AddWreck %d %u %d %d", vehicleType, tile, element, facing);
}

void BView_PlaceTimedMarks() { Hook("hook BView_PlaceTimedMarks"); }

