// The crew step by duty seat: the driver's destination and drive, the laying of hull and
// turret by commander, gunner and loader, and the follow-up that shows a crewman outside
// the armour or keeps him in.
#include "sim/sim_local.h"

#include "battle/battle.h"
#include "sim/team_access.h"

#include <algorithm>

namespace {

using team_access::SoldierAt;

// Two markers for "none": facings are signed and use -1, while a compass direction such as
// preferredFacing is unsigned and uses 255.
constexpr i16 kNoFacing = -1;
constexpr u8 kNoDirection = 255;
constexpr i32 kStuckText = 28766;

enum Seat : i32 { kDriver = 0, kCommander = 1, kGunner = 2, kLoader = 3, kUnseated = 7 };

// Order and activity kinds.
constexpr u32 kRout = 3;
constexpr u32 kHide = 5;
constexpr u32 kSneak = 11;
constexpr u32 kDefend = 12;
constexpr u32 kMove = 14;
constexpr u32 kAttack = 17;
constexpr u32 kRun = 18;

const VehicleType* TypeOf(const Vehicle* v) { return team_access::VehicleTypeOf(v); }
bool TwoMounts(const VehicleType& type) { return type.mountCount > 1; }
const i32* MountValues(const VehicleType& type, i32 mount) {
  return mount == 0 ? type.mount0Values : type.mount1Values;
}

// Null for a seat number out of range as well as for an empty seat, which holds a negative index.
// Callers must test the result.
Soldier* Seated(const Vehicle& v, i32 seat) {
  if (seat < 0 || seat >= kVehicleCrewSeats || v.seats[seat] < 0) return nullptr;
  return SoldierAt(v.player, static_cast<u32>(v.seats[seat]));
}

bool IsGunCrew(const Team& team) { return team_access::IsGunCrew(team); }

bool AtPosition(const Vehicle& v, u32 tile, u8 sub) { return v.tile == tile && v.subElement == sub; }

bool IsMoveKind(u32 kind) { return kind == kSneak || kind == kMove || kind == kRun; }

// Facing of a compass direction.
i32 FacingOf(i32 direction) { return (direction & 7) * 16; }

// The team's own direction: the preferred one while it defends or hides on a fresh
// order, else its facing.
bool PreferredApplies(const Team& t) {
  return t.preferredFacing != kNoDirection &&
         (t.givenOrder.kind == kDefend || t.givenOrder.kind == kHide) && t.newOrder == 1;
}
i32 TeamFacing(const Team& t) { return FacingOf(PreferredApplies(t) ? t.preferredFacing : t.facing); }

i32 FacingToward(const Vehicle& v, u32 tile, u8 sub) {
  return Map_FacingToPosition(static_cast<i32>(v.tile), static_cast<i8>(v.subElement), 5, 5,
                              static_cast<i32>(tile), static_cast<i8>(sub), 5, 5);
}

// The goal of the hull of a type without a turret that keeps it still, or of the turret.
i32 MountGoal(const Team& t, const Vehicle& v, u8 m) {
  // The first source with a value wins: the mount's own aim, the turret's aim, the place under
  // attack, the threat, the direction of travel (turret only), the preferred direction, the
  // contacts, the target team (turret only), then the team's facing. Reordering these changes what
  // a crew turns to first.
  const i16 own = m == 0 ? v.hullAimFacing : v.turretAimFacing;
  if (own != kNoFacing) return own;
  if (v.turretAimFacing != kNoFacing) return v.turretAimFacing;
  if (t.currentActivity.kind == kAttack && team_access::TileOnMap(t.currentActivity.tile))
    return FacingToward(v, t.currentActivity.tile, t.currentActivity.subElement);
  if (v.threatFacing != kNoFacing) return v.threatFacing;
  if (m == 1 && v.driveDirection != kNoFacing)
    return v.driveState == 1 ? Map_OppositeFacing(v.driveDirection) : v.driveDirection;
  if (PreferredApplies(t)) return FacingOf(t.preferredFacing);
  if (t.contactMask != 0) return FacingOf(Map_DirectionFromMask(t.contactMask, t.side));
  if (m == 1) {
    Team* target = COM_TeamTargetTeam(const_cast<Team*>(&t));
    if (target) return FacingToward(v, target->tile, target->subElement);
  }
  return FacingOf(t.facing);
}

// The difference left between two facings, at most 8 steps.
i32 TurnLeft(i32 from, i32 to) {
  u16 next = 0;
  return std::min<i32>(Map_TurnFacingToward(from, to, &next), 8);
}

// driveSerial names the activity the drive step was found for. Once the activity has changed the
// step is dropped, whether or not the crewman turned, so that Drive searches again. The result
// only passes through.
bool ClearStaleDrive(Vehicle* v, const Team& t, bool result) {
  if (v->driveSerial != t.currentActivity.serial) v->driveDirection = kNoFacing;
  return result;
}

// Starts a single rotate action on the crewman's hands and returns true, or returns false and
// leaves his action alone when the mount must wait or already points at its goal. The goal facing
// must be set beforehand, as AimGun does.
bool TurnStep(Soldier* s, Team& t, Vehicle* v, const VehicleType& type, u8 m) {
  // Turning the hull carries the turret with it, so the hull waits while the weapon holder is
  // aiming, turning or firing.
  if (TwoMounts(type) && m == 0) {
    const Soldier* holder = SoldierAt(t.player, t.weaponHolder);
    const u32 code = holder ? holder->handAction.code : 0;
    if (code == SOL_ACT_AIM || code == SOL_ACT_TURN || code == SOL_ACT_FIRE) return false;
  }
  const i32 hull = TurnLeft(v->hullFacing, v->hullGoalFacing);
  i32 a = hull;
  if (m == 1) {
    // While the driver is rotating the hull, the turret's turn is measured from where the hull
    // will leave it. If the hull has 3 steps to go and the turret needs 5 the same way, 2 remain
    // for the turret.
    i32 from = v->turretFacing;
    const Soldier* driver = Seated(*v, kDriver);
    if (hull != 0 && driver && driver->handAction.code == SOL_ACT_ROTATE)
      from = Map_AddFacing(from, hull, Map_TurnSense(v->hullFacing, v->hullGoalFacing));
    a = TurnLeft(from, v->turretGoalFacing);
  }
  if (a == 0) return false;

  const i32 goal = m == 0 ? v->hullGoalFacing : v->turretGoalFacing;
  // Value 28 is the time for a full 8 steps: with 40 and 3 steps left the turn takes 40 * 3 / 8 =
  // 15.
  i32 duration = MountValues(type, m)[28] * a / 8;
  // Unless the vehicle has come to rest (driveState 2), a hull turn ignores the type's value and
  // takes half the steps, at least 1: 5 steps take 2.
  if (m == 0 && v->driveState != 2) duration = std::max(a / 2, 1);
  if (IsGunCrew(t)) {
    // With an unable driver a gun turns at half speed. With an able one a turn under 6 steps takes
    // 3 per step, so 2 steps take 6; longer turns keep the duration worked out above. An empty
    // driver's seat changes nothing.
    if (const Soldier* driver = Seated(*v, kDriver)) {
      if (!BRun_IsSoldierAble(driver))
        duration *= 2;
      else if (a < 6)
        duration = 3 * a;
    }
  }
  SoldierAction& hands = s->handAction;
  hands.code = SOL_ACT_ROTATE;
  hands.elapsed = 0;
  hands.duration = duration;
  hands.targetTile = v->tile;
  hands.targetSubElement = v->subElement;
  hands.direction = static_cast<u8>(Map_FacingToDirection(goal));
  ++hands.sequence;
  Veh_TurnToward(v, static_cast<i8>(m), goal, 1);
  if (IsGunCrew(t)) Veh_SeatCrew(v, 2, duration);
  return true;
}

bool AimGun(Team& t, Soldier* s, Vehicle* v, const VehicleType& type, u8 m) {
  // Only a mount whose value 29 is 2 can be laid here; for the others no goal is written.
  if (MountValues(type, m)[29] != 2) return false;
  // From damage 2 on the hull stays put, but the turret can still be laid.
  const bool immobilized = v->damageFlags >= 2;
  if (m == 0) {
    if (immobilized) return false;
    if (TwoMounts(type) && type.mount1Values[29] == 2) {
      const Soldier* gunner = Seated(*v, kGunner);
      const u32 code = gunner ? gunner->handAction.code : 0;
      const bool working = code == SOL_ACT_LOAD || code == SOL_ACT_RELOAD || code == SOL_ACT_AIM ||
                           code == SOL_ACT_FIRE;
      // The hull yields to the turret. While the gunner works the weapon, or the turret is still
      // short of an aimed goal, the hull's goal becomes its present facing, which leaves the turn
      // step nothing to do.
      if (working || (v->turretFacing != v->turretGoalFacing && v->turretAimFacing != kNoFacing))
        v->hullGoalFacing = v->hullFacing;
      else if (v->threatFacing != kNoFacing)
        v->hullGoalFacing = v->threatFacing;
      else if (t.givenOrder.kind == kAttack && v->hullAimFacing != kNoFacing)
        v->hullGoalFacing = v->hullAimFacing;
      else
        v->hullGoalFacing = static_cast<i16>(TeamFacing(t));
    } else {
      v->hullGoalFacing = static_cast<i16>(MountGoal(t, *v, 0));
    }
  } else {
    v->turretGoalFacing = static_cast<i16>(MountGoal(t, *v, 1));
  }
  return SOL_CrewTurnStep(s, v, m);
}

// The driver's destination: the route's waypoint, the goal, or where the vehicle stands.
void ChooseDestination(Soldier* s, Team& t, Vehicle* v, bool atGoal) {
  // A new destination invalidates the step found for the old one, so the drive direction is
  // cleared. An unchanged destination must keep it, or the driver would search again on each call.
  auto headFor = [v](u32 tile, u8 sub) {
    if (v->destTile == tile && v->destSubElement == sub) return;
    v->destTile = tile;
    v->destSubElement = sub;
    v->driveDirection = kNoFacing;
  };
  if (!atGoal && v->stepSearchFails == 0) {
    const i32 count = std::min<i32>(t.routeCount, kTeamRouteWaypoints);
    // A reference into the soldier, so the advance below persists. Index 0 is not driven to, and
    // at most one waypoint is passed per call. With 3 waypoints, reaching index 2 sets the index
    // to 3 and the destination stays at waypoint 2.
    i16& w = s->waypointIndex;
    if (w != 0 && w < count) {
      if (Veh_TeamAtWaypoint(v, w)) ++w;
      // Past the last waypoint the destination stays where it was.
      if (w < count) headFor(t.route[w].tile, t.route[w].subElement);
    } else if (t.routeCount == 0) {
      headFor(t.goalTile, t.goalSubElement);
    }
    return;
  }
  // After a failed search this shortcut is skipped, so the destination is chosen afresh even close
  // to the goal.
  if (v->stepSearchFails == 0 && COM_IsNearTeamGoal(&t, nullptr, v->destTile, v->destSubElement))
    return;
  // A defending or hiding team settles where it stands: its own position becomes the destination,
  // which Drive then treats as reached.
  if (t.givenOrder.kind == kDefend || t.givenOrder.kind == kHide) {
    v->destTile = v->tile;
    v->destSubElement = v->subElement;
  } else {
    v->destTile = t.goalTile;
    v->destSubElement = t.goalSubElement;
  }
  v->driveDirection = kNoFacing;
}

// Gives up after the fifth failed search: result 16, and 3 every fourth time.
void CountFailure(Team& t, Vehicle* v) {
  // Starting from zero stuckReports, the first three rounds of failures report 16 and the fourth
  // reports 3 and starts over.
  if (v->stepSearchFails >= 5) {
    v->stepSearchFails = 0;
    if (v->stuckReports == 3) {
      v->stuckReports = 0;
      INT_ReportOrderResult(&t, 3);
    } else {
      ++v->stuckReports;
      INT_ReportOrderResult(&t, 16);
    }
  } else if (v->previousTile == 0xFFFFFFFFu) {
    // Remembering the tile makes Drive's test of previousTile fail while a blocked vehicle stays
    // there, so a step found from the same tile does not count as progress.
    v->previousTile = v->tile;
  }
}

// Picks the destination, lays the hull if it is reached, and otherwise finds or rechecks the next
// step before driving or turning. True means an action was started.
bool Drive(Soldier* s, Team& t, Vehicle* v, const VehicleType& type) {
  if (v->damageFlags >= 2) return false;
  const bool atGoal = INT_TeamReachedGoal(&t);
  ChooseDestination(s, t, v, atGoal);

  if (AtPosition(*v, v->destTile, v->destSubElement)) {
    // Short of the goal, a team with a reaction level of 1 or less does not turn its hull, and
    // speed and driveState keep their values.
    if (!atGoal && team_access::ReactionLevel(t) <= 1) return false;
    // Must come before driveState becomes 2: the turn step reads it, so the first turn on arrival
    // still gets the short duration.
    const bool turned = SOL_CrewAimGun(&t, s, v, 0);
    v->speed = 0;
    v->driveState = 2;
    return turned;
  }

  // A second mount with value 29 at 1 cannot be turned by AimGun, so under threat the driver
  // swings the hull toward the turret's aim instead. Moving teams, and those whose weapon holder
  // is reloading, go on to the drive.
  if (!IsMoveKind(t.currentActivity.kind) && TwoMounts(type) && type.mount1Values[29] == 1 &&
      v->threatRating > 0 && v->turretAimFacing != kNoFacing) {
    const Soldier* holder = SoldierAt(t.player, t.weaponHolder);
    if (holder && holder->handAction.code != SOL_ACT_RELOAD) return SOL_CrewAimGun(&t, s, v, 0);
  }

  // Tested only after the aiming cases, so a type that cannot drive can still lay its hull.
  if (type.accel == 0) return false;

  const i16 dist = Map_PositionDistance(static_cast<i32>(v->tile), static_cast<i8>(v->subElement),
                                        static_cast<i32>(v->destTile),
                                        static_cast<i8>(v->destSubElement), 0);
  const u32 mode = SOL_CrewDriveSpeed(&t, dist);
  const i32 f = FacingToward(*v, v->destTile, v->destSubElement);

  if (v->blockedByVehicle == 1 && v->driveDirection != kNoFacing) {
    i32 ahead = static_cast<i32>(v->tile);
    Map_StepPosition(static_cast<i8>(Map_FacingToDirection(f)), &ahead, nullptr, 0);
    // The vehicle's own marks would show in vehicleMask, so they are lifted for the look ahead and
    // must be put back whatever it finds. If the tile ahead is free, the step is dropped and
    // searched again below.
    Map_ClearOccupied(static_cast<i32>(v->tile), static_cast<i8>(v->subElement), 3);
    if (team_access::TileOnMap(static_cast<u32>(ahead)) && g_mapTiles[ahead].vehicleMask == 0)
      v->driveDirection = kNoFacing;
    Map_SetOccupied(static_cast<i32>(v->tile), static_cast<i8>(v->subElement), 3,
                    static_cast<u8>(v->side));
  }

  if (v->driveDirection == kNoFacing) {
    SOL_CrewFindDriveStep(v, static_cast<u16>(f), mode, &v->frontTile, &v->frontSubElement,
                          &v->stepDuration, &v->driveDirection);
    // A positive duration means a step was found, but for a blocked vehicle it counts as progress
    // only if the tile has changed since the one remembered in CountFailure.
    if (v->stepDuration > 0 && (v->previousTile != v->tile || v->blockedByVehicle == 0)) {
      v->driveSerial = t.currentActivity.serial;
      v->stepSearchFails = 0;
      v->stuckReports = 0;
    } else {
      CountFailure(t, v);
    }
  } else if (v->hullFacing == v->driveDirection ||
             (mode != 5 && v->hullFacing == Map_OppositeFacing(v->driveDirection))) {
    i32 noSweep = -1;
    const u8 d = Map_DirectionToPosition(static_cast<i32>(v->tile), static_cast<i8>(v->subElement),
                                         static_cast<i32>(v->frontTile),
                                         static_cast<i8>(v->frontSubElement), &noSweep);
    u8 blocked = 0;
    // The way may have closed since the step was found, so it is tested again once the hull is
    // lined up, forward or, except in mode 5, backward. Clearing both fields stops the vehicle now
    // and leads to a new search on the next call.
    if (!Veh_MayEnter(v, static_cast<i32>(v->frontTile), v->frontSubElement, d, &blocked, nullptr)) {
      v->driveDirection = kNoFacing;
      v->stepDuration = 0;
    }
  }

  if (v->stepDuration > 0) {
    if (v->driveDirection == v->hullFacing) return SOL_CrewDriveOrTurn(s, v, mode);
    // Mode 1 stands for reversing and replaces the speed mode for this step.
    const bool reverse = SOL_CrewShouldReverse(v, mode, dist, static_cast<u16>(f));
    return SOL_CrewDriveOrTurn(s, v, reverse ? 1 : mode);
  }

  // Reached without a usable step. Because driveSerial is set to the current activity just below,
  // the message is not repeated on the next call for the same activity.
  if (v->driveSerial != t.currentActivity.serial && team_access::IsVehicleTeam(t) &&
      IsMoveKind(t.givenOrder.kind)) {
    INT_TeamMessage(&t, Res_GetString(kStuckText), 3, 32);
    INT_ReportOrderResult(&t, 3);
  }
  v->driveSerial = t.currentActivity.serial;
  return false;
}

}  // namespace

// Entry point for one crewman. The driver drives; commander, gunner and loader lay the turret, or
// the hull on a type with one mount; anyone else does nothing. Damage of 4 or more stops the whole
// crew.
bool SOL_CrewThink(Soldier* s) {
  if (!s) return false;
  Team* t = team_access::TeamOf(*s);
  Vehicle* v = team_access::VehicleOf(t);
  const VehicleType* type = TypeOf(v);
  if (!t || !v || !type || v->damageFlags >= 4) return false;
  const u32 seat = Veh_CrewSeatOf(s, v);
  if (seat == kCommander || seat == kGunner || seat == kLoader) {
    // One crewman turns at a time.
    for (i32 other = kCommander; other <= kLoader; ++other) {
      const Soldier* c = other == static_cast<i32>(seat) ? nullptr : Seated(*v, other);
      if (c && c != s && c->handAction.code == SOL_ACT_ROTATE) return false;
    }
    if (TwoMounts(*type)) return SOL_CrewAimGun(t, s, v, 1);
    const Soldier* driver = Seated(*v, kDriver);
    // On a type with one mount the others turn the hull only in place of a missing or unable
    // driver, and only while the vehicle stands on its front position, not between two steps.
    if (driver && driver != s && BRun_IsSoldierAble(driver)) return false;
    if (!AtPosition(*v, v->frontTile, v->frontSubElement)) return false;
    return SOL_CrewAimGun(t, s, v, 0);
  }
  if (seat != kDriver) return false;
  return Drive(s, *t, v, *type);
}

bool SOL_CrewAimGun(Team* team, Soldier* soldier, Vehicle* vehicle, u8 mount) {
  const VehicleType* type = TypeOf(vehicle);
  if (!team || !soldier || !type || mount > 1) return false;
  return AimGun(*team, soldier, vehicle, *type, mount);
}

bool SOL_CrewTurnStep(Soldier* soldier, Vehicle* vehicle, u8 mount) {
  Team* team = soldier ? team_access::TeamOf(*soldier) : nullptr;
  const VehicleType* type = TypeOf(vehicle);
  if (!team || !type || mount > 1) return false;
  return ClearStaleDrive(vehicle, *team, TurnStep(soldier, *team, vehicle, *type, mount));
}

// Gives the speed mode, 3 to 5 here. Gun crews slow down with ammunition: level 102 gives 5, 103
// to 256 give 4, 257 gives 3. Routing, running and kind 19 give 5 from distance 8, 4 from 4 to 7,
// and 3 below. Sneaking stays at 3; other kinds give 4, or 3 below distance 4.
u32 SOL_CrewDriveSpeed(Team* team, i16 distance) {
  if (!team) return 4;
  if (IsGunCrew(*team)) return team->ammoLevel < 103 ? 5 : team->ammoLevel < 257 ? 4 : 3;
  const u32 kind = team->currentActivity.kind;
  if (kind == kRout || kind == kRun || kind == 19) return distance >= 8 ? 5 : distance < 4 ? 3 : 4;
  return kind == kSneak || distance < 4 ? 3 : 4;
}

// ---------------------------------------------------------------------------
// Showing or inside

void SOL_CrewWeaponChoice(Soldier* s, i16 slot, Vehicle* v) {
  if (!s || !v || slot < 0 || slot >= kVehicleCrewSeats) return;
  u8& shows = v->crewExposed[slot];
  // Cleared first, so each early return below leaves the crewman inside. The first item found in
  // his three slots decides.
  shows = 0;
  const WeaponItem* item = nullptr;
  for (i32 i = 0; i < 3 && !item; ++i) item = team_access::ItemInSlot(*s, i);
  const VehicleType* type = TypeOf(v);
  if (!item || item->vehicle == team_access::kNoVehicle || !type || item->mount > 1 ||
      item->mountSeat > 2)
    return;
  const u8* bytes = item->mount == 0 ? type->mount0Bytes : type->mount1Bytes;
  if (bytes[item->mountSeat] == 1 || MountValues(*type, item->mount)[26] == 0) shows = 1;
}

void SOL_CrewAfterThink(Soldier* s) {
  if (!s) return;
  Team* t = team_access::TeamOf(*s);
  Vehicle* v = team_access::VehicleOf(t);
  const VehicleType* type = TypeOf(v);
  if (!t || !v || !type) return;
  const i16 slot = Veh_CrewSlotOf(s, v);
  // A passenger riding in the carrier holds no seat and has no byte to set.
  if (slot < 0 || slot >= kUnseated) return;
  const u32 seat = Veh_CrewSeatOf(s, v);
  const MTile* region = team_access::MTileOf(t->tile);
  // A tile without a region, or a player outside the threat table, counts as no threat.
  const i32 h = region && t->player < kMaxPlayers ? region->threat[t->player] : 0;
  const bool calm = h <= 20 && s->suppression == 1;
  const u32 activity = t->currentActivity.kind;
  u8& shows = v->crewExposed[slot];
  // The order of these tests is the rule: gun crews, and one-mount types with value 16 at zero,
  // show even under threat or suppression, and only then do hiding and sneaking keep a crew
  // inside.
  if (IsGunCrew(*t)) {
    shows = 1;
  } else if (!TwoMounts(*type) && type->mount0Values[16] == 0) {
    shows = 1;
  } else if (activity == kHide || activity == kSneak) {
    shows = 0;
  } else if (seat == kLoader) {
    // Copies the gunner's byte as it stands, so the loader follows whatever was last decided for
    // the gunner.
    shows = v->crewExposed[kGunner];
  } else if (seat == kGunner) {
    // The gunner is tested before calm, so the region's threat does not drive him in; only his
    // suppression does.
    if (s->suppression != 1)
      shows = 0;
    else
      SOL_CrewWeaponChoice(s, slot, v);
  } else if (!calm) {
    shows = 0;
  } else if (seat == kDriver) {
    // At rest or attacking, the driver's weapon decides; otherwise, when calm, he shows.
    if (v->driveState == 2 || activity == kAttack)
      SOL_CrewWeaponChoice(s, slot, v);
    else
      shows = 1;
  } else if (seat == kCommander) {
    // The commander shows along with the driver. If the driver is inside, or the team attacks, his
    // own weapon decides.
    if (v->crewExposed[kDriver] != 1 || activity == kAttack)
      SOL_CrewWeaponChoice(s, slot, v);
    else
      shows = 1;
  } else {
    SOL_CrewWeaponChoice(s, slot, v);
  }
}
