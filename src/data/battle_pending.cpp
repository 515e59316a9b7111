// Stand-ins for operations of modules still to come that the Battle, the rosters and the
// group dialog call. Each adds "hook <name> <operands>" to g_pendingHooks (one line) and
// to the trace, and does the least its caller needs.
#include "data/battle.h"

#include "front/front.h"

#include <cstdarg>
#include <cstdio>

std::string g_pendingHooks;

namespace {

void Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Hook(const char* format, ...) {
  char text[320];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_pendingHooks += text;
  g_pendingHooks += '\n';
  sys::trace("%s", text);
}

}  // namespace

// No debriefing table yet.
void SCN_RecordSoldier(u8 player, i32 rosterIndex, i32 soldierEntry) {
  Hook("hook SCN_RecordSoldier %d %d %d", player, rosterIndex, soldierEntry);
}

// No victory values yet.
void Battle_RefreshVictoryValues(Battle*) { Hook("hook Battle_RefreshVictoryValues"); }

// 0 until the simulation's weapon rules.
i32 SOL_SetupFirepowerAt(const SoldierSetup& soldier, i32 range, i32 pass) {
  Hook("hook SOL_SetupFirepowerAt %d %d %d", soldier.soldierType, range, pass);
  return 0;
}

// 0 until the simulation's vehicle rules.
i32 Veh_SetupWeaponValue(const VehicleSetup& vehicle, i32 range, i32 pass) {
  Hook("hook Veh_SetupWeaponValue %d %d %d", vehicle.vehicleType, range, pass);
  return 0;
}

// The map list until it is read from the maps folder: no map. It runs at every start,
// so it leaves no hook line in the start-up's trace.
char g_mapNames[kMapListEntries][24];

bool Map_ListMaps() { return true; }
