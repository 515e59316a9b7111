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
// What the recordings and the control grid call of modules still to come.

// The command queue's record operations: the record with its defaults; nothing is queued.
CommandRecord* Cmd_NewRecord() {
  Hook("hook Cmd_NewRecord");
  CommandRecord* record = new (std::nothrow) CommandRecord{};
  if (!record) return nullptr;
  record->orderType = -1;
  record->teamIndex = 0xFFFF;
  record->teamPlayer = 0xFF;
  record->targetIndex = 0xFFFF;
  record->targetPlayer = 0xFF;
  record->regionSub = 255;
  record->subCell = 5;
  record->speedCode = 2;
  record->moveParameter = 3;
  record->pace = 3;
  return record;
}

void Cmd_FreeRecord(CommandRecord* record) {
  if (!record) return;
  Hook("hook Cmd_FreeRecord");
  delete record;
}

void Cmd_SetTeam(CommandRecord* record, Team* team) {
  if (!record) return;
  record->team = team;
  if (!team) return;
  record->pathTeam = team;
  record->teamIndex = static_cast<u16>(team->index);
  record->teamPlayer = team->player;
  record->teamType = static_cast<u32>(team->teamType);
  Hook("hook Cmd_SetTeam %d %d", team->player, team->index);
}

void Cmd_SetTarget(CommandRecord* record, Team* team) {
  if (!record) return;
  record->target = team;
  if (!team) return;
  record->targetIndex = static_cast<u16>(team->index);
  record->targetPlayer = team->player;
  Hook("hook Cmd_SetTarget %d %d", team->player, team->index);
}

// Names the order and frees it: there is no pending list yet.
bool Cmd_Issue(CommandRecord* record) {
  if (!record) return false;
  Hook("hook Cmd_Issue type=%d team=%d/%d target=%d/%d kind=%u waypoints=%d first=%d,%d "
       "sub=%d copy=%d",
       record->orderType, record->teamPlayer, record->teamIndex, record->targetPlayer,
       record->targetIndex, record->orderKind, record->waypointCount, record->waypoints[0].x,
       record->waypoints[0].y, record->subCell, record->copyFlag);
  delete record;
  return true;
}

void Cmd_SetTeamState(Team* team, u32 tile, u8 subCell) {
  Hook("hook Cmd_SetTeamState %d %d %u %d", team ? team->player : -1, team ? team->index : -1,
       tile, subCell);
}

// What the end of a battle, the map-change replay and the store-back call of modules
// still to come.

// No weapon items until the simulation makes them.

// No wreck list until the battle view.
void VActor_AddWreck(WreckList*, i32 vehicleType, u32 tile, u8 element, u8 facing) {
  Hook("hook VActor_AddWreck %d %u %d %d", vehicleType, tile, element, facing);
}

void BView_PlaceTimedMarks() { Hook("hook BView_PlaceTimedMarks"); }

