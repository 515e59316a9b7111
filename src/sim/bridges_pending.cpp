// Placeholders for the bridges to the layers around the simulation and for the later
// simulation modules. Each adds one line "hook <name> <operands>" to g_simHooks and to
// the trace, and does the least its callers need. A unit record is written as
// player:index, a missing one as "-".
#include "sim/sim_local.h"

#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>

std::string g_simHooks;
u16 g_placementPass = 0;
u16 g_placementTrial = 0;

namespace {

void Hook(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Hook(const char* format, ...) {
  char text[320];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_simHooks += text;
  g_simHooks += '\n';
  sys::trace("%s", text);
}

// "player:index" of a record, "-" for none.
struct Ref {
  char text[16];
};

template <class Record>
Ref RefOf(const Record* record) {
  Ref r{};
  if (!record)
    std::snprintf(r.text, sizeof r.text, "-");
  else
    std::snprintf(r.text, sizeof r.text, "%d:%d", record->player, record->index);
  return r;
}

}  // namespace

// Messages, cues and reports
void INT_TeamMessage(Team* team, const char* text, u32 level, u32 cue) {
  Hook("hook INT_TeamMessage %s \"%s\" %u %u", RefOf(team).text, text ? text : "", level, cue);
}
void INT_PlaySoundCue(u32 cue, Team* team) {
  Hook("hook INT_PlaySoundCue %u %s", cue, RefOf(team).text);
}
void INT_PlayBlastSound(u32 tile, u8 sub) { Hook("hook INT_PlayBlastSound %u %u", tile, sub); }
void INT_ReportShot(Soldier* shooter, u16 targetTeam) {
  Hook("hook INT_ReportShot %s %u", RefOf(shooter).text, targetTeam);
}
void INT_ChangeTeamKind(Team* team, i32 kind) {
  Hook("hook INT_ChangeTeamKind %s %d", RefOf(team).text, kind);
}
void INT_SoldierActionStarted(u16 soldier, i8 player, u32 time, u8 record) {
  Hook("hook INT_SoldierActionStarted %d:%u %u %u", player, soldier, time, record);
}
void INT_SoldierHit(Soldier* soldier, i32 severity, u32 a, u32 b) {
  Hook("hook INT_SoldierHit %s %d %u %u", RefOf(soldier).text, severity, a, b);
}
void INT_VehicleHit(Vehicle* vehicle, i32 a, i32 b) {
  Hook("hook INT_VehicleHit %s %d %d", RefOf(vehicle).text, a, b);
}
void INT_VehicleMoved(Vehicle* vehicle) { Hook("hook INT_VehicleMoved %s", RefOf(vehicle).text); }
void INT_ReportVehicleDamage(Vehicle* vehicle, u8 newDamage) {
  Hook("hook INT_ReportVehicleDamage %s %u", RefOf(vehicle).text, newDamage);
}

// Outcomes and events to the computer opponent
void INT_ReportOrderResult(Team* team, u32 result) {
  Hook("hook INT_ReportOrderResult %s %u", RefOf(team).text, result);
}
void INT_CheckGoalAttack(Team* team) { Hook("hook INT_CheckGoalAttack %s", RefOf(team).text); }
void INT_CheckGoalDone(Team* team) { Hook("hook INT_CheckGoalDone %s", RefOf(team).text); }
void INT_ReleaseTeamFromOpponent(Team* team) {
  Hook("hook INT_ReleaseTeamFromOpponent %s", RefOf(team).text);
}
// Until the computer opponent's goals exist: the team stands at its last waypoint.
bool INT_TeamReachedGoal(Team* team) {
  const bool reached = team && team->routeIndex >= team->routeCount - 1;
  Hook("hook INT_TeamReachedGoal %s", RefOf(team).text);
  return reached;
}
void INT_ReportTeamMoved(Team* team) { Hook("hook INT_ReportTeamMoved %s", RefOf(team).text); }
void INT_ReportFireOnTeam(Team* team, Team* shooter, u32 tile) {
  Hook("hook INT_ReportFireOnTeam %s %s %u", RefOf(team).text, RefOf(shooter).text, tile);
}
void INT_ClearAiWaitGoals() { Hook("hook INT_ClearAiWaitGoals"); }
void INT_ResetOpponent() { Hook("hook INT_ResetOpponent"); }
void INT_RunAiStep() { Hook("hook INT_RunAiStep"); }
void INT_UpdateAiUnitFromTeam(Team* team) {
  Hook("hook INT_UpdateAiUnitFromTeam %s", RefOf(team).text);
}
void INT_SetAiUnitStatus(Team* team, u8 flag) {
  Hook("hook INT_SetAiUnitStatus %s %u", RefOf(team).text, flag);
}
void INT_SetAiUnitVehicleValue(Team* team, i32 value) {
  Hook("hook INT_SetAiUnitVehicleValue %s %d", RefOf(team).text, value);
}

// Network and view forwarders
void INT_SendWeapon(WeaponItem* item) {
  Hook("hook INT_SendWeapon %d", item ? item->index : -1);
}
void INT_SendTeamData(Team* team) { Hook("hook INT_SendTeamData %s", RefOf(team).text); }
void INT_SendTeam(Team* team) { Hook("hook INT_SendTeam %s", RefOf(team).text); }
void INT_SendTeamIfHost(Team* team) { Hook("hook INT_SendTeamIfHost %s", RefOf(team).text); }
void INT_SendSoldier(Soldier* soldier) { Hook("hook INT_SendSoldier %s", RefOf(soldier).text); }
void INT_SendTeamAndMembers(Team* team) {
  Hook("hook INT_SendTeamAndMembers %s", RefOf(team).text);
}
void INT_SendVictoryLocation(i32 player, i32 index, i32 side) {
  Hook("hook INT_SendVictoryLocation %d %d %d", player, index, side);
}
void INT_SendGameTime() { Hook("hook INT_SendGameTime"); }
// No network: no set-up time was sent.
i32 INT_SendSetupTime() {
  Hook("hook INT_SendSetupTime");
  return 0;
}
void INT_SendTimeLimitIfChanged() { Hook("hook INT_SendTimeLimitIfChanged"); }
void INT_RegisterNewTeam(Team* team) { Hook("hook INT_RegisterNewTeam %s", RefOf(team).text); }
void INT_SendDigging(Team* team) { Hook("hook INT_SendDigging %s", RefOf(team).text); }
void INT_MarkRegion(i32 region, i32 value) { Hook("hook INT_MarkRegion %d %d", region, value); }

// Of the later simulation modules
// No cover search yet: no tile found.
i32 COM_FindCoverPosition(Team* team, u32 tile, u8 avoidMask, Soldier* soldier) {
  Hook("hook COM_FindCoverPosition %s %u %u %s", RefOf(team).text, tile, avoidMask,
       RefOf(soldier).text);
  return -1;
}
// No route search yet: straight from the team's tile to the target.
void COM_PlanTeamRoute(Team* team, u32 targetTile) {
  Hook("hook COM_PlanTeamRoute %s %u", RefOf(team).text, targetTile);
  if (!team) return;
  team->route[0].tile = team->tile;
  team->route[0].subElement = team->subElement;
  team->route[1].tile = targetTile;
  team->route[1].subElement = 255;
  team->routeCount = 2;
  team->routeIndex = 0;
}
void SOL_CrewAfterThink(Soldier* soldier) {
  Hook("hook SOL_CrewAfterThink %s", RefOf(soldier).text);
}

// ---------------------------------------------------------------------------
// Stand-ins for the modules being built at the same time; each goes when its module
// lands.

// Soldier actions (sim/actions.h)
const i32 g_actionExertion[kActionCodeCount] = {0, 0, 0, 0, 0, 0, 2, 1, 1, 2, 0, 1,
                                                1, 0, 1, 2, 2, 2, 2, 8, 4, 16, 2};
void COM_PerformSoldierAction(Battle*, Soldier* soldier, i8 record) {
  Hook("hook COM_PerformSoldierAction %s %d", RefOf(soldier).text, record);
}
void COM_RepairWeapon(Soldier* soldier, i8 slot) {
  Hook("hook COM_RepairWeapon %s %d", RefOf(soldier).text, slot);
}
void COM_AdvanceTeamWaypoint(Soldier* soldier, i8 record) {
  Hook("hook COM_AdvanceTeamWaypoint %s %d", RefOf(soldier).text, record);
}

// Fire resolution (sim/fire.h)
i32 g_lastFireTime = 0;
void COM_ResolveFire(Soldier* firer, i8 record, u32 rounds) {
  Hook("hook COM_ResolveFire %s %d %u", RefOf(firer).text, record, rounds);
}
i32 COM_RollShotResult(i32, i32) { return 0; }
i32 COM_RollPenetration(i32, i32, i32, i32, i32) { return 0; }
bool COM_RoundImpact(WeaponItem* item, u32 range, u32 ammo, i32 dir, i32 tile, u8 subElement,
                     u32 mode, Soldier* firer, u16*, i32 time, u32) {
  Hook("hook COM_RoundImpact %d %u %u %d %d %u %u %s %d", item ? item->index : -1, range, ammo,
       dir, tile, subElement, mode, RefOf(firer).text, time);
  return false;
}
void COM_QueueBlast(u32 weaponType, u16 range, u8 ammo, i32 tile, u8 subElement, u8 dir,
                    i32 time) {
  Hook("hook COM_QueueBlast %u %u %u %d %u %u %d", weaponType, range, ammo, tile, subElement,
       dir, time);
}
void COM_RunPendingBlasts(i32) {}
void COM_ClearPendingBlasts() {}
i16 COM_PendingBlastCount() { return 0; }

// Timed queues and strikes (sim/queues.h)
DelayedHitQueue::DelayedHitQueue() = default;
DelayedHitQueue::~DelayedHitQueue() = default;
void DelayedHitQueue::Push(u32 k, u32 t, u8 p, i32 when, i32 v) {
  Hook("hook DelayedHitQueue::Push %u %u %u %d %d", k, t, p, when, v);
}
void DelayedHitQueue::RunDue() {}
void DelayedHitQueue::Clear() {}
DelayedSoundQueue::DelayedSoundQueue() = default;
DelayedSoundQueue::~DelayedSoundQueue() = default;
void DelayedSoundQueue::Push(u32 s, i32 when, u32 t, u8 sub) {
  Hook("hook DelayedSoundQueue::Push %u %d %u %u", s, when, t, sub);
}
void DelayedSoundQueue::RunDue() {}
void DelayedSoundQueue::Clear() {}
DelayedHitQueue g_delayedHits;
DelayedSoundQueue g_delayedSounds;
void COM_ExecuteAirStrike(i8 side, i32 x, i32 y, u8 kind) {
  Hook("hook COM_ExecuteAirStrike %d %d %d %u", side, x, y, kind);
}
void COM_TimedStrikeAt(i32 tile, u8 subElement, i32 time, WeaponItem* item, u8 ammo) {
  Hook("hook COM_TimedStrikeAt %d %u %d %d %u", tile, subElement, time, item ? item->index : -1,
       ammo);
}

// Movement (sim/movement.h)
i32 COM_StepDuration(Soldier*, u32, u32, i8, u8* outPosture, u32*, u8*) {
  if (outPosture) *outPosture = 255;
  return 0;
}
i32 COM_BaseStepTime(Soldier*) { return 5; }
i32 COM_VehicleStepDuration(Vehicle*, u32, i8, u8, u8*) { return 0; }
void COM_SoldierMoveStep(Battle*, Soldier* soldier) {
  Hook("hook COM_SoldierMoveStep %s", RefOf(soldier).text);
}
void COM_VehicleDriveStep(Battle*, Soldier* driver, Vehicle* vehicle) {
  Hook("hook COM_VehicleDriveStep %s %s", RefOf(driver).text, RefOf(vehicle).text);
}
void COM_TurnVehicle(Vehicle* vehicle, Soldier* crewman) {
  Hook("hook COM_TurnVehicle %s %s", RefOf(vehicle).text, RefOf(crewman).text);
}
i16 COM_VehicleRunsOver(Vehicle*, u32, u8) { return 0; }
void COM_VehicleOnElement(Team*, u8, u8, u32, u8) {}
void COM_CrossElement(Team*, u8, u8, u32, u8) {}
void COM_CheckVictoryLocation(Battle*, Team* team) {
  Hook("hook COM_CheckVictoryLocation %s", RefOf(team).text);
}
i32 COM_PixelToElement(i32 x, i32 y) { return (x % 40) / 10 + 4 * ((y % 40) / 10); }

// Of Sims C and D, which the step and fire already call (sim/step.h)
void COM_UpdateSuppression(Soldier* soldier, u8 takeTeamStress) {
  Hook("hook COM_UpdateSuppression %s %u", RefOf(soldier).text, takeTeamStress);
}
