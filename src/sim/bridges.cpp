// The simulation's bridges to the layers around it: team messages and sound cues, order
// outcomes and events for the computer opponent, the network copies, the battle view's
// actors, tile changes and the pump during a long step. Each bridge records its call as
// one line in g_simHooks and the trace, so that the rules' tests see what left the
// simulation.
#include "sim/sim_local.h"
#include "sim/team_access.h"

#include "ai/ai.h"
#include "battle/battle.h"
#include "data/data.h"
#include "front/front.h"
#include "net/net.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "view/view.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

using namespace team_access;

std::string g_simHooks;

void INT_RecordBridge(const char* format, ...) {
  // Most bridges call this before testing their arguments, so a call that then does nothing still
  // leaves a line. INT_PumpDuringStep and INT_FatalError record nothing.
  va_list args;
  va_start(args, format);
  App_RecordCallV(g_simHooks, format, args);
  va_end(args);
}

namespace {

constexpr u32 kDefend = 12;
constexpr u32 kHide = 5;
constexpr u32 kMount = 15;
constexpr u32 kDismount = 16;
constexpr u32 kRun = 18;
constexpr u32 kMove = 14;
constexpr u32 kSneak = 11;
// A bit of the team's stressWord: with it set, an ended goal can be reported to the opponent as
// outcome 6 in place of 3.
constexpr u32 kRedecideBit = 0x800000;
constexpr u8 kBurning = 16;
constexpr u32 kTextOtherSide = 28456;
// Lies beyond the cue table, so INT_PlaySoundCue returns at once and the message stays silent.
constexpr u32 kNoCue = 0xFFFFFFFFu;
// The source name and lines the carrier's passenger count mismatch is logged under.
constexpr char kUtilitiesSource[] = "Tai/T_INT_Utilities";
constexpr i32 kMountedLine = 343;
constexpr i32 kLeftCarrierLine = 376;

// The pixel centre of an element of the map.
void ElementCentre(u32 tile, u8 sub, i32* x, i32* y) {
  // A width of 1 avoids dividing by zero while no map is loaded.
  const i32 w = g_mapWidth > 0 ? g_mapWidth : 1;
  // A tile is 4 by 4 elements of 10 pixels, and the 5 moves to the middle. On a map 20 wide, tile
  // 45 with element 6 is column 5, row 2, which gives x 225 and y 95.
  const i32 t = static_cast<i32>(tile);
  *x = ((t % w) * 4 + sub % 4) * 10 + 5;
  *y = ((t / w) * 4 + sub / 4) * 10 + 5;
}

// Goes by the order given to the team. The outcome handlers below leave such a team's orders alone
// when a goal ends.
bool HoldsPosition(const Team& team) {
  return team.givenOrder.kind == kDefend || team.givenOrder.kind == kHide;
}

bool IsRouteOrder(u32 kind) { return kind == kRun || kind == kMove || kind == kSneak; }

// Kind 0 unless the caller names another, as for a dismount.
void OrderToGoal(Team* team, u32 kind = 0) {
  TAI_SetTeamOrder(team, kind, team->goalTile, team->goalSubElement, nullptr, 0, 0);
}

void OrderToOwnPlace(Team* team) {
  TAI_SetTeamOrder(team, 0, team->tile, team->subElement, nullptr, 0, 0);
}

// The carrier takes the team's soldiers off its count, never below 0; a mismatch is
// logged.
void LowerPassengerCount(Team* carrier, const Team* team, const char* format, i32 line) {
  // Both boarding and leaving take the team off this count, so it stands for soldiers still
  // expected, not for those already aboard.
  carrier->passengerCount = static_cast<i16>(carrier->passengerCount - team->memberCount);
  if (carrier->passengerCount >= 0) return;
  carrier->passengerCount = 0;
  char text[96];
  // The format must hold two %d: the first is filled with the count just set to 0, the second with
  // the team's size.
  std::snprintf(text, sizeof text, format, 0, team->memberCount);
  Log_Message(text, kUtilitiesSource, line);
}

// Ends a mount order once the team has reached its carrier. The carrier must not be null, which
// callers check. Unlike LeaveCarrier, this keeps the link between the two.
void CompleteMount(Team* team) {
  Team* carrier = team->carrier;
  carrier->mountState = 3;
  // Done before the members are transferred, while memberCount still describes the team that was
  // waiting to board.
  LowerPassengerCount(carrier, team, "Mounting Soldiers %d: Team Soldiers %d: ", kMountedLine);
  team->mountState = 3;
  team->status = 6;
  TAI_TransferMembers(carrier, team, kMount);
  OrderToGoal(team);
}

// The team leaves its carrier, taken off its passenger links and count.
void LeaveCarrier(Team* team) {
  // Held in a local because the team's own link is cleared next. A team without a carrier just has
  // its mount state reset, so callers need not check first.
  Team* carrier = team->carrier;
  team->carrier = nullptr;
  team->mountState = 1;
  if (!carrier) return;
  // The loop variable is a reference, so clearing it clears the carrier's own list.
  for (Team*& p : carrier->passengers)
    if (p == team) p = nullptr;
  LowerPassengerCount(carrier, team, "Mounting Soldiers %d: Team Soldiers %d:", kLeftCarrierLine);
}

// What a team whose goal ended early does, unless it holds its position: a mount order
// with a carrier drops it, a route order stops where the team is, any other goes to the
// goal.
void StopAfterGoal(Team* team, bool takeOffCarrier) {
  // A holding team was told to stay put, and a new order would pull it away.
  if (HoldsPosition(*team)) return;
  if (team->givenOrder.kind == kMount && team->carrier) {
    if (takeOffCarrier) {
      LeaveCarrier(team);
    } else {
      // Just the team's side of the link is dropped; the carrier's passenger list and count stay
      // as they were.
      team->carrier = nullptr;
      team->mountState = 1;
    }
    OrderToGoal(team);
  } else if (IsRouteOrder(team->givenOrder.kind)) {
    // Clearing the route first keeps the new order from being followed by leftover legs of the old
    // one.
    team->routeCount = 0;
    OrderToOwnPlace(team);
  } else {
    team->routeCount = 0;
    OrderToGoal(team);
  }
}

i32 LocalPlayer() { return g_gameState ? g_gameState->localPlayer : 0; }
i32 LocalSide() { return g_gameState ? g_gameState->localSide : 0; }

}  // namespace

// ===========================================================================
// Messages, cues and reports

void INT_TeamMessage(Team* team, const char* text, u32 level, u32 cue) {
  INT_RecordBridge("hook INT_TeamMessage %s \"%s\" %u %u", App_CallRef(team).text, text ? text : "",
                   level, cue);
  if (!team || !text) return;
  // A team with status 1, or one whose messages are turned off, says nothing and plays no cue
  // either.
  if (team->status == 1 || team->noMessages == 1) return;
  if (!g_gameState || g_gameState->battleRealTime != 1) return;
  char line[128];
  // The local player's teams, and any with status 2, go to the message log on this machine. For
  // other players the text is sent over the network without the other-side prefix.
  if (team->player == LocalPlayer() || team->status == 2) {
    const char* prefix = team->side != LocalSide() ? Res_GetString(kTextOtherSide) : "";
    std::snprintf(line, sizeof line, "%s%s", prefix ? prefix : "", text);
    MsgLog_AddTeamMessage(team, line, static_cast<u8>(level));
  } else {
    // Text longer than 127 characters is cut off to fit the buffer.
    std::snprintf(line, sizeof line, "%s", text);
    net_SendReport(team, line, level);
  }
  INT_PlaySoundCue(cue, team);
}

void INT_PlaySoundCue(u32 cue, Team* team) {
  INT_RecordBridge("hook INT_PlaySoundCue %u %s", cue, App_CallRef(team).text);
  // Sound numbers of the cues; -1 plays nothing (cues 13 and 45).
  static constexpr i16 kCueSounds[58] = {
      0,   1,   2,   6,   9,   18,  22,  26,  28,  38,  41,  46,  55,  -1,  58,
      59,  60,  61,  62,  63,  72,  78,  82,  91,  92,  94,  95,  97,  98,  99,
      100, 101, 102, 103, 104, 105, 108, 110, 111, 112, 114, 122, 137, 138, 116,
      -1,  142, 147, 146, 144, 145, 151, 143, 157, 158, 159, 160, 161};
  // The cue is unsigned, so this one test also turns away kNoCue.
  if (cue >= 58) return;
  const i32 sound = kCueSounds[cue];
  // A cue can be valid and still make no sound: its entry is -1, there is no team, or the team is
  // off the map. The log line below is written in those cases too, with -1 for cue 13.
  if (sound >= 0 && team && TileOnMap(team->tile)) {
    i32 x, y;
    ElementCentre(team->tile, team->subElement, &x, &y);
    Snd_PlaySideAt(static_cast<u32>(sound), static_cast<i8>(team->player), x, y);
  }
  std::snprintf(g_combatLogLine, sizeof g_combatLogLine, "Sound cue %d played", sound);
  COM_FlushCombatLog();
}

void INT_PlayBlastSound(u32 tile, u8 sub) {
  INT_RecordBridge("hook INT_PlayBlastSound %u %u", tile, sub);
  // Off the map there is no position to play from.
  if (!TileOnMap(tile)) return;
  i32 x, y;
  ElementCentre(tile, sub, &x, &y);
  Snd_PlayAt(54, x, y);
}

// Warns opposing vehicle teams that an anti-tank team or a weapon with flag 32 is firing at them.
// Shots by anyone else are recorded and go no further.
void INT_ReportShot(Soldier* shooter, u16 targetTeam) {
  INT_RecordBridge("hook INT_ReportShot %s %u", App_CallRef(shooter).text, targetTeam);
  if (!shooter || targetTeam == kNoSoldier) return;
  const Team* own = TeamAt(shooter->player, shooter->team);
  if (!own) return;
  const bool antiTank = own->teamKind == 5;
  bool threatensVehicles = false;
  // The slot indexes the soldier's weapon slots; 5 or more means no weapon to look at, and the
  // team's kind alone decides.
  if (shooter->target.slot < 5) {
    const WeaponItem* item = ItemAt(shooter->weaponSlots[shooter->target.slot]);
    const WeaponType* type = item ? WeaponTypeOf(*item) : nullptr;
    threatensVehicles = type && (type->flags & 32);
  }
  if (!antiTank && !threatensVehicles) return;
  const u32 text = antiTank ? 28454 : 28455;
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    // Players on the shooter's side are passed over, so a team is not warned about friendly fire.
    if (INT_PlayerToSide(static_cast<i8>(p)) == static_cast<i8>(own->side)) continue;
    if (!g_teams[p] || targetTeam >= g_teamCount[p]) continue;
    Team& warned = g_teams[p][targetTeam];
    // The warning needs a vehicle team on the map whose vehicle is not yet marked as targeted by a
    // threat.
    const Vehicle* vehicle = VehicleOf(warned);
    if (!OnMap(warned) || !IsVehicleTeam(warned) || !vehicle || vehicle->targetedByThreat != 0)
      continue;
    INT_TeamMessage(&warned, Res_GetString(text), 1, kNoCue);
  }
}

void INT_ChangeTeamKind(Team* team, i32 kind) {
  INT_RecordBridge("hook INT_ChangeTeamKind %s %d", App_CallRef(team).text, kind);
  if (!team) return;
  // Must come before the new kind is stored, as the message is meant for a team that is still of
  // kind 12.
  if (team->teamKind == 12) INT_TeamMessage(team, Res_GetString(28457), 2, kNoCue);
  team->teamKind = static_cast<u32>(kind);
  // Kind 0 gives the opponent's unit task type 17, any other kind task type 1.
  if (team->aiUnit) Ai_SetUnitTaskType(team->aiUnit, kind == 0 ? 17 : 1);
  Actor_ResetTeamActors(team);
}

void INT_SoldierActionStarted(u16 soldier, i8 player, u32 time, u8 record) {
  INT_RecordBridge("hook INT_SoldierActionStarted %d:%u %u %u", player, soldier, time, record);
  // The sign is tested before the cast, since -1 would otherwise become player 255.
  Soldier* s = player >= 0 ? SoldierAt(static_cast<u8>(player), soldier) : nullptr;
  if (!s) return;
  // Record 0 stands for the leg action, any other value for the hand action.
  const u32 code = record == 0 ? s->legAction.code : s->handAction.code;
  if (code == 17 || code == 18) {  // Drive, Rotate
    const Team* team = TeamAt(s->player, s->team);
    // Driving and turning move the vehicle as well, so its state is sent ahead of the soldier's
    // entry.
    if (Vehicle* v = team ? VehicleOf(*team) : nullptr) net_SendVehicleUpdate(v);
  }
  net_SendSoldierEntry(static_cast<i16>(soldier), player, time, static_cast<i8>(record));
  Actor_QueueSoldierAction(s, static_cast<u8>(player), static_cast<i32>(time), record);
}

void INT_SoldierHit(Soldier* soldier, i32 severity, u32 a, u32 b) {
  INT_RecordBridge("hook INT_SoldierHit %s %d %u %u", App_CallRef(soldier).text, severity, a, b);
  if (!soldier) return;
  Team* team = TeamAt(soldier->player, soldier->team);
  // Crew of a vehicle team are not shown as hit one by one. A soldier whose team can't be found is
  // shown.
  if (!team || !IsVehicleTeam(*team)) {
    net_SendSoldierPain(soldier, severity, static_cast<i32>(a), static_cast<i32>(b));
    Actor_ShowSoldierHit(soldier, severity, static_cast<i32>(a), static_cast<i32>(b));
  }
  // Outside the test above, so the opponent also hears of hits on vehicle crews, provided the
  // severity is below 3.
  if (severity < 3 && team && team->aiUnit) SAI_OnUnitHit(team->aiUnit);
}

void INT_VehicleHit(Vehicle* vehicle, i32 a, i32 b) {
  INT_RecordBridge("hook INT_VehicleHit %s %d %d", App_CallRef(vehicle).text, a, b);
  if (!vehicle) return;
  // The damage flags are read at the time of the call, so the network and the view both get the
  // vehicle's present state.
  net_SendVehiclePain(vehicle, a, vehicle->damageFlags, b);
  VActor_ShowVehicleHit(vehicle, a, vehicle->damageFlags, b);
}

void INT_VehicleMoved(Vehicle* vehicle) {
  INT_RecordBridge("hook INT_VehicleMoved %s", App_CallRef(vehicle).text);
  if (!vehicle) return;
  net_SendVehicleUpdate(vehicle);
  const Team* crew = TeamAt(vehicle->player, vehicle->crewTeam);
  // The opponent's unit keeps a compass direction, so the hull's finer facing is converted for it.
  if (crew && crew->aiUnit)
    Ai_SetUnitFacing(crew->aiUnit, static_cast<u8>(Map_FacingToDirection(vehicle->hullFacing)));
}

void INT_ReportVehicleDamage(Vehicle* vehicle, u8 newDamage) {
  INT_RecordBridge("hook INT_ReportVehicleDamage %s %u", App_CallRef(vehicle).text, newDamage);
  // Compares with the flags now on the vehicle, so it has to be called before the new damage is
  // stored; afterwards the two would be equal and nothing would be reported.
  if (vehicle && newDamage > vehicle->damageFlags) VActor_ReportVehicleStatus(vehicle, newDamage);
}

// ===========================================================================
// Outcomes and events to the computer opponent

void INT_ReportOrderResult(Team* team, u32 result) {
  // Turns the result of a team's order into an outcome for the opponent, then chooses the team's
  // next order. With result 13 it stops after the first half.
  INT_RecordBridge("hook INT_ReportOrderResult %s %u", App_CallRef(team).text, result);
  if (!team) return;
  static constexpr i32 kOutcomes[18] = {0,  2,  4,  1,  23, 25, 24, 26, 3,
                                        28, 29, 13, 16, 31, 33, 37, 10, 36};
  // The table maps results 0 to 17, so result 4 becomes outcome 23. Larger results count as
  // outcome 2.
  i32 outcome = result < 18 ? kOutcomes[result] : 2;
  // Result 8 is outcome 3 in the table; the redecide bit turns it into 6.
  if (result == 8 && (team->stressWord & kRedecideBit)) outcome = 6;

  if (team->goal) {
    // The goal is replaced by whatever the opponent returns, so the old pointer must not be used
    // after this.
    team->goal = SAI_OnGoalOutcome(team->goal, outcome);
    if (result == 13) return;
  } else if (result == 13) {
    // Result 13 for a team without a goal of its own is charged to its unit's task. If the unit
    // has no task either, the unit is removed.
    if (AiGoal* task = Ai_UnitTaskGoal(team->aiUnit)) {
      team->goal = SAI_OnGoalOutcome(task, outcome);
    } else if (team->aiUnit) {
      Ai_DeleteUnitGone(team->aiUnit);
      // The unit is gone: nothing may reach it through the team.
      team->aiUnit = nullptr;
    }
    return;
  }

  if (HoldsPosition(*team)) return;
  // Success with legs still ahead is just a waypoint reached, so the route continues.
  if (result == 0 && team->routeIndex < team->routeCount) return;

  if (team->givenOrder.kind != kMount) {
    team->routeCount = 0;
    // A failed move stops the team where it stands. Success, or failure of another kind of order,
    // sends it to its goal.
    if (result != 0 && IsRouteOrder(team->givenOrder.kind))
      OrderToOwnPlace(team);
    else
      OrderToGoal(team);
    return;
  }
  if (!team->carrier) {
    OrderToGoal(team);
    return;
  }
  if (result == 0) {
    CompleteMount(team);
  } else if (result == 11 && team->carrier->passengers[0]) {
    OrderToGoal(team, kDismount);
  } else {
    if (result == 1) {
      // Result 1 takes the team off the carrier's list and count as well; the other failures drop
      // the team's own link alone.
      LeaveCarrier(team);
    } else {
      team->carrier = nullptr;
      team->mountState = 1;
    }
    OrderToGoal(team);
  }
}

void INT_CheckGoalAttack(Team* team) {
  INT_RecordBridge("hook INT_CheckGoalAttack %s", App_CallRef(team).text);
  if (!team || !team->goal) return;
  const i32 order = COM_GoalTypeToOrder(team->goal);
  if (order != 17 && order != 8) return;
  // Only goals that amount to order 17 or 8 get this far. They end with outcome 6 when the
  // redecide bit is set, otherwise 3.
  team->goal = SAI_OnGoalOutcome(team->goal, (team->stressWord & kRedecideBit) ? 6 : 3);
  StopAfterGoal(team, false);
}

void INT_CheckGoalDone(Team* team) {
  INT_RecordBridge("hook INT_CheckGoalDone %s", App_CallRef(team).text);
  if (!team) return;
  if (Ai_GoalIsLive(team->goal)) {
    team->goal = SAI_OnGoalOutcome(team->goal, 0);
    // The goal has been reported as done, but new orders wait until the route's last leg is behind
    // the team.
    if (!HoldsPosition(*team) && team->routeIndex >= team->routeCount) {
      if (team->givenOrder.kind == kMount && team->carrier) {
        CompleteMount(team);
      } else {
        team->routeCount = 0;
        OrderToGoal(team);
      }
    }
  }
  // Sent even when there was no live goal to finish.
  net_SendTeamUpdate(team);
}

void INT_ReleaseTeamFromOpponent(Team* team) {
  INT_RecordBridge("hook INT_ReleaseTeamFromOpponent %s", App_CallRef(team).text);
  if (!team) return;
  // An active team on the map keeps its unit, and a team without one has nothing to release. In
  // both cases sending the team's data is all that happens.
  if ((OnMap(*team) && IsActive(*team)) || !team->aiUnit) {
    net_SendTeamData(team);
    return;
  }
  // The goal is closed with outcome 2 while the unit still exists; the unit is deleted further
  // down.
  if (team->goal) team->goal = SAI_OnGoalOutcome(team->goal, 2);
  if (!HoldsPosition(*team)) {
    if (team->givenOrder.kind == kMount) {
      LeaveCarrier(team);
      OrderToGoal(team);
    } else {
      team->routeCount = 0;
      if (IsRouteOrder(team->givenOrder.kind))
        OrderToOwnPlace(team);
      else
        OrderToGoal(team);
    }
  }
  Ai_DeleteUnit(team->aiUnit);
  // Cleared straight after the deletion, so that nothing follows a dead pointer. The data sent
  // next then shows the team without a unit.
  team->aiUnit = nullptr;
  net_SendTeamData(team);
}

bool INT_TeamReachedGoal(Team* team) {
  INT_RecordBridge("hook INT_TeamReachedGoal %s", App_CallRef(team).text);
  // Being on the last leg is enough: with 3 legs an index of 2 passes. A team with no route passes
  // too.
  if (!team || team->routeIndex < team->routeCount - 1) return false;
  const AiGoal* goal = Ai_UnitGoal(team->aiUnit);
  const u32 type = Ai_GoalType(goal);
  // Goals of type 2 and 8 are tied to a place, so the team must also be heading for the goal's own
  // tile. For other types the route decides.
  if (type != 2 && type != 8) return true;
  return Ai_GoalTileIndex(goal) == static_cast<i32>(team->goalTile);
}

void INT_ReportTeamMoved(Team* team) {
  INT_RecordBridge("hook INT_ReportTeamMoved %s", App_CallRef(team).text);
  if (team) SAI_OnUnitMoved(team->aiUnit, static_cast<i32>(team->tile), team->subElement);
}

void INT_ReportFireOnTeam(Team* team, Team* target, u32 tile) {
  INT_RecordBridge("hook INT_ReportFireOnTeam %s %s %u", App_CallRef(team).text, App_CallRef(target).text,
                   tile);
  if (!team || !team->aiUnit) return;
  // Fire from a team with a unit is reported against that unit and its position. Otherwise the
  // opponent learns just the tile.
  if (target && target->aiUnit)
    SAI_OnFireFromUnit(team->aiUnit, static_cast<i32>(team->tile), target->aiUnit,
                       static_cast<i32>(target->tile));
  else
    SAI_OnFireFromLocation(team->aiUnit, static_cast<i32>(tile));
}

void INT_ClearAiWaitGoals() {
  INT_RecordBridge("hook INT_ClearAiWaitGoals");
  SAI_ClearWaitGoals();
}

void INT_ResetOpponent() {
  INT_RecordBridge("hook INT_ResetOpponent");
  SAI_ResetForBattle();
}

void INT_RunAiStep() {
  INT_RecordBridge("hook INT_RunAiStep");
  SAI_UpdateSightings();
}

void INT_UpdateAiUnitFromTeam(Team* team) {
  INT_RecordBridge("hook INT_UpdateAiUnitFromTeam %s", App_CallRef(team).text);
  if (!team || !team->aiUnit) return;
  const i32 reduced = TAI_TeamFirepower(team, 1);
  const i32 full = TAI_TeamFirepower(team, 0);
  Ai_SetUnitFirepower(team->aiUnit, static_cast<i16>(reduced), static_cast<i16>(full));
  Ai_SetUnitMorale(team->aiUnit, team->morale);
  Ai_SetUnitStrengthLevel(team->aiUnit, team->ammoLevel);
  Ai_SetUnitSoldierCount(team->aiUnit, team->memberCount);
}

void INT_SetAiUnitStatus(Team* team, u8 flag) {
  INT_RecordBridge("hook INT_SetAiUnitStatus %s %u", App_CallRef(team).text, flag);
  // Any flag other than 1 is passed on as 0.
  if (team && team->aiUnit) Ai_SetUnitStatusWord(team->aiUnit, flag == 1 ? 1 : 0);
}

void INT_SetAiUnitVehicleValue(Team* team, i32 value) {
  INT_RecordBridge("hook INT_SetAiUnitVehicleValue %s %d", App_CallRef(team).text, value);
  if (team && team->aiUnit) Ai_SetUnitVehicleValue(team->aiUnit, value);
}

// Recounts the burning tiles of the 3 by 3 region around a changed tile and tells the opponent
// whether the region is on fire.
void INT_UpdateAiCellFire(u32 tile) {
  INT_RecordBridge("hook INT_UpdateAiCellFire %u", tile);
  if (!TileOnMap(tile) || g_mapWidth <= 0) return;
  // The remainder is taken before the division: on a map 30 wide, tile 100 lies in column 10, row
  // 3, and so in region column 3, row 1.
  const i32 column = static_cast<i32>(tile) % g_mapWidth / 3;
  const i32 row = static_cast<i32>(tile) / g_mapWidth / 3;
  i32 burning = 0;
  // Cells run from -1 to 7, nine in all.
  for (i32 cell = -1; cell < 8; ++cell) {
    const i32 t = Map_MTileCellToTile(column, row, cell);
    // The last region of a map whose side is not a multiple of 3 reaches past it.
    if (t >= 0 && TileOnMap(static_cast<u32>(t)) && (g_mapTiles[t].fire & kBurning)) ++burning;
  }
  // Three burning tiles are enough to mark the region. The mark is written either way, so it also
  // goes away once the fires die down.
  Ai_SetCellEffectBit(column, row, burning >= 3 ? 1 : 0);
}

// ===========================================================================
// Network and view forwarders

void INT_SendWeapon(WeaponItem* item) {
  INT_RecordBridge("hook INT_SendWeapon %d", item ? item->index : -1);
  net_SendWeaponUpdate(item);
}

void INT_SendTeamData(Team* team) {
  INT_RecordBridge("hook INT_SendTeamData %s", App_CallRef(team).text);
  net_SendTeamData(team);
}

void INT_SendTeam(Team* team) {
  INT_RecordBridge("hook INT_SendTeam %s", App_CallRef(team).text);
  net_SendTeamUpdate(team);
}

void INT_SendTeamIfHost(Team* team) {
  INT_RecordBridge("hook INT_SendTeamIfHost %s", App_CallRef(team).text);
  // Other machines skip the update, so calling this everywhere does not send it twice.
  if (net_IsHost()) net_SendTeamUpdate(team);
}

void INT_SendSoldier(Soldier* soldier) {
  INT_RecordBridge("hook INT_SendSoldier %s", App_CallRef(soldier).text);
  net_SendSoldierUpdate(soldier);
}

void INT_SendTeamAndMembers(Team* team) {
  INT_RecordBridge("hook INT_SendTeamAndMembers %s", App_CallRef(team).text);
  if (!team) return;
  net_SendTeamUpdate(team);
  // The cursor holds the place in the team between calls and has to start at 0. The team itself
  // goes out before its members.
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor)) net_SendSoldierUpdate(s);
}

void INT_SendVictoryLocation(i32 player, i32 index, i32 side) {
  INT_RecordBridge("hook INT_SendVictoryLocation %d %d %d", player, index, side);
  net_SendVictoryLocation(player, index, side);
}

void INT_SendGameTime() {
  INT_RecordBridge("hook INT_SendGameTime");
  net_SendGameTime();
}

i32 INT_SendSetupTime() {
  INT_RecordBridge("hook INT_SendSetupTime");
  return net_SendSetupTime();
}

void INT_SendTimeLimitIfChanged() {
  // Kept for the whole run of the program. It starts at 0, so a limit of 0 is not sent until some
  // other value has been.
  static i32 lastSent = 0;
  INT_RecordBridge("hook INT_SendTimeLimitIfChanged");
  if (g_timeLimit == lastSent) return;
  lastSent = g_timeLimit;
  net_SendUpdateTimer();
}

void INT_RegisterNewTeam(Team* team) {
  INT_RecordBridge("hook INT_RegisterNewTeam %s", App_CallRef(team).text);
  net_RegisterNewTeam(team);
}

void INT_SendDigging(Team* team) {
  INT_RecordBridge("hook INT_SendDigging %s", App_CallRef(team).text);
  // Like INT_SendTeamIfHost, this sends from the host alone, with the team's present position.
  if (team && net_IsHost())
    net_SendType61(team, 0, static_cast<i32>(team->tile), team->subElement, -1);
}

void INT_MarkRegion(i32 region, i32 value) {
  INT_RecordBridge("hook INT_MarkRegion %d %d", region, value);
  // The value is narrowed to 16 bits, so -1 arrives as 65535.
  BView_MarkRegion(region, static_cast<u16>(value));
}

// ===========================================================================
// Tile changes, effect spots and the pump

void INT_TileChanged(i32 tile, bool redrawMark, u8 mode) {
  INT_RecordBridge("hook INT_TileChanged %d %d %u", tile, redrawMark ? 1 : 0, mode);
  // The mark needs an overlay to draw on, while the opponent's movement costs are refreshed for
  // every change.
  if (g_overlay && redrawMark) Overlay_DrawTileMark(tile);
  Ai_RefreshCellCosts(tile, mode);
}

void INT_StartEffectSpot(i32 index) {
  INT_RecordBridge("hook INT_StartEffectSpot %d", index);
  Fx_StartBurningEffect(static_cast<i16>(index));
  net_SendSmoke(index);
}

// Lets the program draw a frame and handle its window in the middle of a long simulation step.
void INT_PumpDuringStep() {
  SAI_StopProfileTimer(3);
  // Raised before the frame runs and lowered at the end on every path, so code called from the
  // frame can tell that a step is unfinished.
  g_inBattleStep = 1;
  // Only a window pumps: unit tests and headless runners have none.
  const bool running = g_battle && (g_battle->status == 1 || g_placementTrial != 0);
  if (running && g_mainWindow) {
    // Read by the assert alone, which disappears in builds with NDEBUG; the attribute keeps those
    // builds free of an unused-variable warning.
    [[maybe_unused]] const i32 seed = Rand_GetSeed();
    App_FrameTick();
    // What the frame does in between must leave the battle's generator alone.
    assert(Rand_GetSeed() == seed);
  }
  g_inBattleStep = 0;
}

// ===========================================================================
// Errors

[[noreturn]] void INT_FatalError(const char* text) {
  // A function marked noreturn must not come back to its caller, so the abort below stands behind
  // the dialog.
  Dlg_FatalErrorAndQuit(text);
  // Not reached: the dialog shuts the program down.
  std::abort();
}
