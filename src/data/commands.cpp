// The command queue: orders issued to teams wait on the pending list until the step
// driver processes them; each is then recorded with the battle clock and made the goal of
// the team's AI unit. Every team, target and count a record names is checked against the
// battle before it is queued, since a record may come from a file.
#include "data/battle.h"

#include "ai/ai.h"
#include "front/front.h"
#include "net/net.h"

#include <algorithm>
#include <cstdarg>
#include <new>

namespace {

void Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Hook(const char* format, ...) {
  va_list args;
  va_start(args, format);
  App_RecordCallV(g_pendingHooks, format, args);
  va_end(args);
}

// The pending list, through the records' own links; it owns its records.
CommandRecord* g_pendingHead = nullptr;
CommandRecord* g_pendingTail = nullptr;
i32 g_pendingCount = 0;
// Set while a record of the orders file is issued.
bool g_issuingRecorded = false;

constexpr u8 kNoPlayer = 0xFF;
constexpr u16 kNoTeam = 0xFFFF;
constexpr u16 kNoMember = 0xFFFF;
constexpr u8 kNoSubTile = 255;

// Order kinds asked of the strategic layer.
constexpr u32 kKindMove = 2;
constexpr u32 kKindMount = 3;
constexpr u32 kKindDismount = 4;
constexpr u32 kKindDefend = 11;
constexpr u32 kKindDigIn = 12;
constexpr u32 kKindHide = 14;
constexpr u32 kKindFire = 15;
constexpr u32 kKindSmoke = 16;

// Cease-fire request, leave the battle, pause, and the type without effect.
bool IsBattleFlow(i32 type) { return type >= 13 && type <= 16; }

bool Active(const Team& team) { return team.status == 0 || team.status == 6; }

// The team of the battle at (player, index); null when its tables have none such.
Team* TableTeam(u8 player, u16 index) {
  if (player >= kMaxPlayers || player >= g_numSides || !g_teams[player]) return nullptr;
  if (index >= static_cast<u32>(g_teamCount[player] < 0 ? 0 : g_teamCount[player])) return nullptr;
  return &g_teams[player][index];
}

bool NamesTeam(u8 player, u16 index) { return player != kNoPlayer && index != kNoTeam; }

// A team that can take an order: it has members and is in action.
bool Orderable(const Team& team) { return team.members[0] != kNoMember && Active(team); }

void Append(CommandRecord* record) {
  record->next = nullptr;
  record->previous = g_pendingTail;
  if (g_pendingTail)
    g_pendingTail->next = record;
  else
    g_pendingHead = record;
  g_pendingTail = record;
  ++g_pendingCount;
}

void Unlink(CommandRecord* record) {
  if (record->previous)
    record->previous->next = record->next;
  else
    g_pendingHead = record->next;
  if (record->next)
    record->next->previous = record->previous;
  else
    g_pendingTail = record->previous;
  record->next = record->previous = nullptr;
  --g_pendingCount;
}

CommandRecord* PendingOfTeam(u8 player, u16 index) {
  for (CommandRecord* r = g_pendingHead; r; r = r->next)
    if (!IsBattleFlow(r->orderType) && r->teamPlayer == player && r->teamIndex == index) return r;
  return nullptr;
}

bool Refuse(CommandRecord* record) {
  Cmd_FreeRecord(record);
  return false;
}

bool Issue(CommandRecord* record) {
  if (!record) return false;
  Hook("hook Cmd_Issue type=%d team=%d/%d target=%d/%d kind=%u waypoints=%d first=%d,%d "
       "sub=%d copy=%d",
       record->orderType, record->teamPlayer, record->teamIndex, record->targetPlayer,
       record->targetIndex, record->orderKind, record->waypointCount, record->waypoints[0].x,
       record->waypoints[0].y, record->subCell, record->copyFlag);
  // A replay repeats the recorded orders; orders of this run would make it another battle.
  if (g_battle && g_battle->replaying && !g_issuingRecorded) return Refuse(record);
  if (record->waypointCount < 0 || record->waypointCount > kCommandWaypoints)
    return Refuse(record);
  if (!IsBattleFlow(record->orderType)) {
    Team* team = TableTeam(record->teamPlayer, record->teamIndex);
    if (!team || !Orderable(*team)) return Refuse(record);
    record->team = team;
  }
  if (NamesTeam(record->targetPlayer, record->targetIndex)) {
    Team* target = TableTeam(record->targetPlayer, record->targetIndex);
    if (!target) return Refuse(record);
    record->target = target;
  }
  // A record issued again while it waits moves to the tail.
  if (record->previous || g_pendingHead == record) Unlink(record);
  // While the battle is set up a team has one pending order: the last.
  const bool settingUp = !g_gameState || g_gameState->battleRealTime == 0;
  if (settingUp && !IsBattleFlow(record->orderType)) {
    if (CommandRecord* earlier = PendingOfTeam(record->teamPlayer, record->teamIndex)) {
      Unlink(earlier);
      Cmd_FreeRecord(earlier);
    }
  }
  Append(record);
  return true;
}

// The goal of a unit order, handed to the team's AI unit; false when none results.
bool Execute(const CommandRecord& r, Team* team) {
  AiUnit* unit = team->aiUnit;
  if (!unit) return false;
  const i32 column = static_cast<i32>(std::min<u32>(r.regionColumn, 0x7FFFFFFF));
  const i32 row = static_cast<i32>(std::min<u32>(r.regionRow, 0x7FFFFFFF));
  const i8 sub = static_cast<i8>(r.regionSub);
  const i8 facing = static_cast<i8>(r.facingDirection);
  AiGoal* goal = nullptr;
  switch (r.orderKind) {
    case kKindMove:
    case kKindMount:
      if (r.waypointCount > 0)
        goal = SAI_GoalFromPlayerRoute(unit, r.speedCode, r.orderKind, r.moveParameter, r.pace,
                                       r.waypoints, r.waypointCount);
      else
        goal = SAI_GoalFromPlayerOrder(unit, column, row, r.speedCode, r.orderKind, sub,
                                       r.moveParameter, r.pace, r.subCell);
      break;
    case kKindDismount: {
      const Team* carried = nullptr;
      for (const Team* p : team->passengers)
        if (p) {
          carried = p;
          break;
        }
      if (carried && carried->mountState == 3) goal = SAI_GoalDismount(unit, facing, 1);
      break;
    }
    case kKindDefend:
      goal = SAI_GoalDefend(unit, facing, 1, 1);
      break;
    case kKindDigIn:
      goal = SAI_GoalHold(unit, 5, Ai_UnitFacing(unit));
      break;
    case kKindHide:
      goal = SAI_GoalHide(unit, r.hideParameter, facing);
      break;
    case kKindFire: {
      const Team* target = r.target;
      AiUnit* targetUnit =
          target && Active(*target) && target->status != 1 ? target->aiUnit : nullptr;
      goal = SAI_GoalFireAt(unit, column, row, sub, targetUnit, r.subCell);
      break;
    }
    case kKindSmoke:
      goal = SAI_GoalSmokeAt(unit, column, row, sub, r.subCell);
      break;
    default:
      break;
  }
  if (!goal) return false;
  Ai_SetUnitControlMode(unit, 1);
  SAI_AssignUnitGoal(unit, goal);
  return true;
}

void Process(Battle* battle, CommandRecord* record) {
  const bool replaying = (battle && battle->replaying) || (g_gameState && g_gameState->replay);
  // A network client's orders go to the host, whose copies come back as its own.
  if (net_IsClient() && !replaying) return;
  const bool bootCamp = g_gameState && g_gameState->gameKind == 4;
  if (battle && !battle->replaying && !bootCamp && battle->ordersStream)
    Battle_RecordOrder(*record, g_battleClock, battle->ordersStream);
  if (IsBattleFlow(record->orderType)) return;
  Team* team = TableTeam(record->teamPlayer, record->teamIndex);
  if (team && Orderable(*team)) Execute(*record, team);
}

}  // namespace

CommandRecord* Cmd_NewRecord() {
  Hook("hook Cmd_NewRecord");
  CommandRecord* record = new (std::nothrow) CommandRecord{};
  if (!record) return nullptr;
  record->orderType = -1;
  record->teamIndex = kNoTeam;
  record->teamPlayer = kNoPlayer;
  record->targetIndex = kNoTeam;
  record->targetPlayer = kNoPlayer;
  record->regionSub = kNoSubTile;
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

bool Cmd_Issue(CommandRecord* record) { return Issue(record); }

bool Cmd_IssueRecorded(CommandRecord* record) {
  g_issuingRecorded = true;
  const bool issued = Issue(record);
  g_issuingRecorded = false;
  return issued;
}

void Cmd_ProcessPending(Battle* battle) {
  while (CommandRecord* record = g_pendingHead) {
    Unlink(record);
    Process(battle, record);
    Cmd_FreeRecord(record);
  }
}

i32 Cmd_PendingCount() { return g_pendingCount; }

void Cmd_ClearPending() {
  while (CommandRecord* record = g_pendingHead) {
    Unlink(record);
    Cmd_FreeRecord(record);
  }
}

void Cmd_SetTeamState(Team* team, u32 tile, u8 subCell) {
  Hook("hook Cmd_SetTeamState %d %d %u %d", team ? team->player : -1, team ? team->index : -1,
       tile, subCell);
}

void Cmd_OnGoalOutcome(AiGoal* goal, i32 reason) {
  if (goal)
    Hook("hook Cmd_OnGoalOutcome g%u %d", Ai_GoalType(goal), reason);
  else
    Hook("hook Cmd_OnGoalOutcome - %d", reason);
}

const char* Cmd_HookLines() { return g_pendingHooks.c_str(); }
