// The command queue: orders issued to teams wait on the pending list until the step
// driver processes them; each is then recorded with the battle clock and made the goal of
// the team's AI unit. Every team, target and count a record names is checked against the
// battle before it is queued, since a record may come from a file.
#include "data/battle.h"

#include "ai/ai.h"
#include "front/front.h"
#include "net/net.h"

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
constexpr u8 kNoFacing = 254;
constexpr u8 kNoSubTile = 255;

// Order kinds asked of the strategic layer.
constexpr u32 kKindMove = 2;
constexpr u32 kKindDefend = 11;
constexpr u32 kKindDigIn = 12;
constexpr u32 kKindHide = 14;
constexpr u32 kKindFire = 15;
constexpr u32 kKindSmoke = 16;

// Goal types the battle step turns into team orders.
constexpr i16 kGoalMoveLeg = 1;
constexpr i16 kGoalAttackUnit = 6;
constexpr i16 kGoalFireAtPlace = 7;
constexpr i16 kGoalDefend = 11;
constexpr i16 kGoalDigIn = 12;
constexpr i16 kGoalHide = 14;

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

// The tile and element of a map pixel; false off the map.
bool PixelPlace(i32 x, i32 y, i32* tile, u8* element) {
  if (x < 0 || y < 0 || g_mapWidth <= 0 || x / 40 >= g_mapWidth || y / 40 >= g_mapHeight)
    return false;
  *tile = (y / 40) * g_mapWidth + x / 40;
  *element = static_cast<u8>(((y % 40) / 10) * 4 + (x % 40) / 10);
  return true;
}

// The tile of the record's region and sub-position with its element sub-cell; false
// for a region outside the map.
bool RegionPlace(const CommandRecord& r, i32* tile, u8* element) {
  const u32 columns = g_mapWidth > 0 ? static_cast<u32>(g_mapWidth / 3) : 0;
  const u32 rows = g_mapHeight > 0 ? static_cast<u32>(g_mapHeight / 3) : 0;
  if (r.regionColumn >= columns || r.regionRow >= rows) return false;
  const i32 cell = r.regionSub <= 7 ? r.regionSub : -1;
  *tile = Map_MTileCellToTile(static_cast<i32>(r.regionColumn), static_cast<i32>(r.regionRow),
                              cell);
  *element = r.subCell <= 15 ? r.subCell : 5;
  return true;
}

u8 FacingByte(u8 direction) { return direction <= 7 ? direction : kNoFacing; }

// The goal of a unit order, handed to the team's AI unit; false when none results.
bool Execute(const CommandRecord& r, Team* team) {
  AiUnit* unit = team->aiUnit;
  if (!unit) return false;
  AiGoal goal{};
  goal.unit = unit;
  Ai_LocationInit(&goal.place);
  goal.facingByte = kNoFacing;
  goal.pace = 3;
  goal.modeWord = 3;
  goal.live = 1;
  goal.playerOrder = 1;
  i32 tile = -1;
  u8 element = 5;
  AiMoveLeg legs[kCommandWaypoints];
  i32 legCount = 0;
  switch (r.orderKind) {
    case kKindMove:
      goal.type = kGoalMoveLeg;
      goal.pace = r.pace <= 2 ? static_cast<i16>(r.pace) : 3;
      for (i32 w = 0; w < r.waypointCount; ++w) {
        if (!PixelPlace(r.waypoints[w].x, r.waypoints[w].y, &tile, &element)) return false;
        legs[legCount++] = {tile, element};
      }
      if (legCount == 0) {
        if (!RegionPlace(r, &tile, &element)) return false;
        legs[legCount++] = {tile, element};
      }
      break;
    case kKindDefend:
    case kKindHide:
      goal.type = r.orderKind == kKindDefend ? kGoalDefend : kGoalHide;
      goal.facingByte = FacingByte(r.facingDirection);
      tile = static_cast<i32>(team->tile);
      element = team->subElement;
      break;
    case kKindDigIn:
      goal.type = kGoalDigIn;
      tile = static_cast<i32>(team->tile);
      element = team->subElement;
      break;
    case kKindFire:
    case kKindSmoke: {
      Team* target = r.orderKind == kKindFire ? r.target : nullptr;
      if (target && Active(*target) && target->aiUnit) {
        goal.type = kGoalAttackUnit;
        goal.targetUnit = target->aiUnit;
        tile = static_cast<i32>(target->tile);
        element = target->subElement;
      } else {
        goal.type = kGoalFireAtPlace;
        goal.smoke = r.orderKind == kKindSmoke ? 1 : 0;
        if (!RegionPlace(r, &tile, &element)) return false;
      }
      break;
    }
    default:
      // Mounting and dismounting need the strategic layer's mount points.
      return false;
  }
  Ai_LocationInitTileIndex(&goal.place, tile, element, nullptr);
  goal.place.subTile = element;
  return SAI_AssignUnitGoal(unit, goal, legs, legCount) != nullptr;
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
