// Giving a team an order: the given order record, the members' waypoints, the team's
// facing and serial, and a vehicle driver's hands.
#include "sim/goals.h"
#include "sim/team_access.h"

#include "battle/battle.h"
#include "front/front.h"

#include <algorithm>

using namespace team_access;

namespace {

// Puts an order into effect for a team. TAI_SetTeamOrder fills in the given order's record, while
// TAI_StartOrder leaves kind, place and target alone and only does what comes with an order. Both
// first send the members back to the start of the route, then settle facing and serial and, for a
// vehicle, free the driver's hands.
constexpr u32 kNoTile = 0xFFFFFFFFu;

bool IsMoveKind(u32 kind) { return kind == 18 || kind == 11 || kind == 14; }

void RestartWaypoints(Team* team) {
  team->routeIndex = 0;
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
    s->waypointIndex = 1;
    s->prevTile1 = kNoTile;
  }
}

void FacingSerialAndDriver(Team* team, u32 kind, u8 newOrder, bool alwaysKeepFacing) {
  Vehicle* vehicle = IsVehicleTeam(*team) ? VehicleOf(*team) : nullptr;
  // A reversing vehicle keeps its facing; so does a team whose goal names one.
  const bool keep =
      (vehicle && vehicle->driveState == 1) || (team->status == 0 && COM_TakeGoalFacing(team));
  if (!keep) {
    // The preferred facing counts only at status 0 and when it is not 255; otherwise a facing is
    // chosen, except for new orders while the battle is being set up.
    if (team->preferredFacing == 255 || team->status != 0) {
      if (!(g_battleSettingUp && newOrder)) TAI_ChooseTeamFacing(team);
    } else {
      team->facing = team->preferredFacing;
    }
  }
  const bool byComputer = g_gameState && team->side < 2 && g_gameState->sideByComputer[team->side];
  if (alwaysKeepFacing || newOrder || byComputer) team->preferredFacing = static_cast<u8>(team->facing);

  if (team->commandValue > 0) team->stressFlag = 0;
  // One above both running serials, so the order is newer than either: 4 and 6 give 7.
  team->givenOrder.serial = std::max(team->currentActivity.serial, team->runOrder.serial) + 1;
  team->arrivedCount = 0;
  INT_SendTeamIfHost(team);

  if (!vehicle) return;
  vehicle->driveDirection = -1;
  bool stopDriver = IsMoveKind(kind);
  if (!stopDriver && (kind == 17 || kind == 8)) {
    const VehicleType* type = VehicleTypeOf(*vehicle);
    // Only a hull that must turn to bring its gun round needs the driver.
    stopDriver = type && (type->mountCount == 1 || type->mount1Values[29] != 2) &&
                 Map_FacingToDirection(vehicle->hullFacing) != team->facing;
  }
  if (!stopDriver || vehicle->seats[0] < 0) return;
  Soldier* driver = SoldierAt(team->player, static_cast<u32>(vehicle->seats[0]));
  if (!driver || !BRun_IsSoldierAble(driver)) return;
  const u32 code = driver->handAction.code;
  if (code == 17 || code == 18 || code == 12) return;  // Drive, Rotate, Fire
  SOL_SetRestAction(driver, 1);
  driver->handAction.elapsed = driver->handAction.duration;  // due at once
}

}  // namespace

void TAI_StartOrder(Team* team, u32 kind, u8 newOrder, bool alwaysKeepFacing) {
  if (!team) return;
  RestartWaypoints(team);
  FacingSerialAndDriver(team, kind, newOrder, alwaysKeepFacing);
}

void TAI_SetTeamOrder(Team* team, u32 kind, u32 tile, u8 subElement, Team* target, u8 newOrder,
                      u8 preciseGoal) {
  if (!team) return;
  if (tile != kNoTile || target) {
    // Runs at most twice, as a friendly target is replaced by a hold without a target.
    for (;;) {
      if (kind == 0) {
        // Kind 0 leaves the choice to the current activity: 5 or 11 gives 5, anything else 12.
        const u32 activity = team->currentActivity.kind;
        kind = activity == 5 || activity == 11 ? 5 : 12;
      }
      // Returns from the whole function, so the unloading at the end is skipped too.
      if (Kind(*team) == 3 && newOrder == 0) return;
      RestartWaypoints(team);
      TeamOrder& order = team->givenOrder;
      if (tile == kNoTile) {
        order.tile = target->tile;
        order.subElement = target->subElement;
      } else {
        order.tile = tile;
        order.subElement = subElement;
      }
      order.kind = kind;
      if (!target) {
        order.targetTeam = 0xFFFF;
        break;
      }
      order.targetTeam = static_cast<u16>(target->index);
      order.targetPlayer = target->player;
      if (target->player != team->player) break;
      // A friendly target: hold where the team stands.
      kind = 12;
      tile = team->tile;
      subElement = team->subElement;
      target = nullptr;
      newOrder = 0;
      preciseGoal = 0;
    }
    team->newOrder = newOrder;
    team->givenOrder.preciseGoal = preciseGoal;
    FacingSerialAndDriver(team, kind, newOrder, false);
  }
  const bool bootCamp = g_gameState && g_gameState->gameKind == 4;
  // Stands outside the block above, so order 16 unloads even with neither tile nor target. The 0
  // means the passengers are not sent to cover.
  if (!bootCamp && g_battleClock > 0 && kind == 16) TAI_UnloadPassengers(team, 0);
}
