// Placing teams on the map: the weapon holder first and his key members around him, the
// others around the place, or the vehicle at its best spot; lifting the marks again.
// During a trial of the computer opponent nothing is reported and no order, total or
// morale changes.
#include "sim/placement.h"
#include "sim/team_access.h"

#include "data/data.h"

using namespace team_access;

// Finds spots for a team and keeps the map's occupancy marks in step with the positions stored in
// its soldiers or vehicle. TAI_PlaceTeam records the goal and passes mounted teams to the vehicle
// path and others to the foot path; both take their spot from COM_ScorePosition, then mark it. The
// placers do not lift a mark at the old spot, so a team already standing has to be lifted first.
// While g_placementTrial is nonzero, a failed search marks the old spot again and TAI_PlaceTeam
// stops before totals, morale and orders.
u16 g_placementTrial = 0;

namespace {

constexpr u32 kNoTile = 0xFFFFFFFFu;
constexpr u16 kNoTeam = 0xFFFF;
constexpr u32 kHide = 5;
constexpr u32 kDefend = 12;

bool Present(const Soldier* s) { return s && s->soldierType != 255; }

void RestBoth(Soldier* s) {
  SOL_SetRestAction(s, 0);
  SOL_SetRestAction(s, 1);
}

// The index counts within the player's soldiers, not the team's slots. A negative index,
// kNoSoldier and an absent soldier all give null, so callers need one check.
Soldier* KeyMember(const Team& team, i32 index) {
  if (index < 0 || index == kNoSoldier) return nullptr;
  Soldier* s = SoldierAt(team.player, static_cast<u32>(index));
  return Present(s) ? s : nullptr;
}

bool IsKeyMember(const Team& team, const Soldier& s) {
  const i32 i = s.index;
  return i == static_cast<i32>(team.weaponHolder) || i == team.assistant || i == team.thirdMember ||
         i == static_cast<i32>(team.fourthMember);
}

// Weapons are redistributed before the key members are looked up, so the lookups see any change of
// roles. The result tells only whether everyone fitted around the requested place: it stays false
// even when the team is put back successfully.
bool PlaceFoot(Team* team, u32 tile, u8 sub, bool mayPutBack) {
  const u32 oldTile = team->tile;
  const u8 oldSub = team->subElement;
  TAI_RedistributeWeapons(team);
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* s = MemberAt(*team, k);
    if (!Present(s)) continue;
    s->exposure = 0;
    SOL_ResetEncumbrance(s);
  }

  bool all = true;
  Soldier* holder = KeyMember(*team, team->weaponHolder);
  if (holder && SOL_PlaceMemberNear(team, holder, tile, sub) != 1) all = false;
  // The key members gather round the holder where he now stands; without one, round
  // the place.
  const u32 nearTile = holder ? holder->tile : tile;
  const u8 nearSub = holder ? holder->subElement : sub;
  for (i32 index : {static_cast<i32>(team->assistant), static_cast<i32>(team->fourthMember),
                    static_cast<i32>(team->thirdMember)}) {
    Soldier* key = KeyMember(*team, index);
    // One soldier may fill two roles; placing the holder again would leave a second mark behind.
    if (!key || key == holder) continue;
    if (SOL_PlaceMemberNear(team, key, nearTile, nearSub) != 1) all = false;
    RestBoth(key);
  }
  if (holder) {
    RestBoth(holder);
    holder->legMode = 3;
  }
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* s = MemberAt(*team, k);
    if (!Present(s) || IsKeyMember(*team, *s)) continue;
    if (SOL_PlaceMemberNear(team, s, tile, sub) != 1) all = false;
    RestBoth(s);
    s->legMode = 3;
  }

  if (!all) {
    // The members already placed would leave their marks behind: lift them whether or
    // not the team had a place to go back to.
    TAI_LiftMembers(team);
    const bool stoodElsewhere = TileOnMap(oldTile) && oldTile != tile;
    // Passing false stops the put-back from recursing again if the old place fails too.
    if (mayPutBack && stoodElsewhere && !g_placementTrial) PlaceFoot(team, oldTile, oldSub, false);
  }
  return all;
}

}  // namespace

i32 SOL_PlaceMemberNear(Team* team, Soldier* soldier, u32 tile, u8 subElement) {
  if (!team || !soldier) return 0;
  Soldier& s = *soldier;
  s.avoidMask = COM_ThreatDirections(team, nullptr, 1);
  // 0x83 covers direction 0 and its neighbours 1 and 7. Rotated by a facing of 2 it becomes 0x0E,
  // directions 1, 2 and 3.
  s.threatMask = g_placementTrial ? COM_RotateDirectionMask(0x83, team->facing & 7)
                                  : COM_ThreatDirections(team, nullptr, 0);
  u32 place = s.tile;
  u8 placeSub = s.subElement;
  const i32 score = COM_ScorePosition(team, &s, nullptr, &place, &placeSub, tile, subElement, 0, 0,
                                      s.attrE, nullptr, kNoTile, 0, 1, 0);
  s.destValue = score;
  // The soldier's tile is untouched on failure, so in a trial the mark returns to the spot he
  // still records.
  if (score <= 0) {
    if (g_placementTrial)
      Map_SetOccupied(static_cast<i32>(s.tile), static_cast<i8>(s.subElement), 1, s.side);
    return 0;
  }
  Map_SetOccupied(static_cast<i32>(place), static_cast<i8>(placeSub), 1, s.side);
  s.tile = place;
  s.subElement = placeSub;
  s.stance = SOL_ChooseStance(team, &s, 1, place, placeSub);
  s.facing = team->facing;
  // Scoring quarters a spot that is another member's destination, so setting it here steers
  // members placed later elsewhere.
  s.destTile = s.prevTile1 = s.prevTile2 = place;
  s.destSubElement = s.prevSubElement1 = s.prevSubElement2 = placeSub;
  SOL_StanceChanged(&s);
  return 1;
}

bool TAI_PlaceFootTeam(Team* team, u32 tile, u8 subElement) {
  return team && PlaceFoot(team, tile, subElement, true);
}

i32 TAI_PlaceVehicleTeam(Team* team, u32 tile, u8 subElement) {
  Vehicle* vehicle = VehicleOf(team);
  if (!vehicle) return 0;
  // The mask the position scoring reads for a vehicle.
  vehicle->threatDirections = COM_ThreatDirections(team, nullptr, 1);
  // Eight directions become 128 steps: facing 3 gives 3 * 128 / 8 = 48. This comes before scoring,
  // which tests whether the vehicle fits with its hull facing.
  const i16 facing = static_cast<i16>((team->facing & 7) * 128 / 8);
  vehicle->hullFacing = vehicle->hullGoalFacing = facing;
  vehicle->turretFacing = vehicle->turretGoalFacing = facing;
  u32 place = vehicle->tile;
  u8 placeSub = vehicle->subElement;
  // A lifted vehicle has no footprint to mark again: it would stand where nothing is.
  const bool stood = Stands(*vehicle);
  const i32 score = COM_ScorePosition(team, nullptr, vehicle, &place, &placeSub, tile, subElement,
                                      0, 0, 256, nullptr, kNoTile, 0, 1, 0);
  if (score <= 0) {
    if (g_placementTrial && stood)
      Map_SetOccupied(static_cast<i32>(vehicle->tile), static_cast<i8>(vehicle->subElement), 3,
                      static_cast<u8>(vehicle->side));
    return 0;
  }
  vehicle->tile = vehicle->frontTile = vehicle->previousTile = place;
  vehicle->subElement = vehicle->frontSubElement = vehicle->previousSubElement = placeSub;
  Map_SetOccupied(static_cast<i32>(place), static_cast<i8>(placeSub), 3,
                  static_cast<u8>(vehicle->side));
  const u8 avoid = COM_ThreatDirections(team, nullptr, 1);
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* s = MemberAt(*team, k);
    if (!Present(s)) continue;
    s->avoidMask = avoid;
    RestBoth(s);
  }
  if (IsGunCrew(*team)) Veh_SeatCrew(vehicle, 1, 0);
  Veh_Update(vehicle);
  return 1;
}

void TAI_LiftMembers(Team* team) {
  if (!team) return;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* s = MemberAt(*team, k);
    if (!Present(s)) continue;
    const i32 tile = static_cast<i32>(s->tile);
    const i8 sub = static_cast<i8>(s->subElement);
    // Only the mark goes; the soldier keeps his tile, which a failed trial needs to mark it again.
    if (Map_OccupancyAt(tile, sub, 0) != 0) Map_ClearOccupied(tile, sub, 1);
  }
}

void TAI_LiftVehicle(Team* team) {
  Vehicle* vehicle = VehicleOf(team);
  if (!vehicle) return;
  // A vehicle without its mark stands nowhere, and nor does its crew.
  if (!Stands(*vehicle)) return;
  Map_ClearOccupied(static_cast<i32>(vehicle->tile), static_cast<i8>(vehicle->subElement), 3);
  if (IsGunCrew(*team)) Veh_SeatCrew(vehicle, 0, 0);
}

// A mounted team whose vehicle cannot be found is lifted member by member.
void TAI_LiftTeam(Team* team) {
  if (!team) return;
  if (IsMounted(*team) && VehicleOf(*team))
    TAI_LiftVehicle(team);
  else
    TAI_LiftMembers(team);
}

void TAI_RegatherTeam(Team* team) {
  if (!team) return;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* s = MemberAt(*team, k);
    if (!Present(s) || COM_IsNearTeamGoal(team, s, s->tile, s->subElement)) continue;
    // His own mark goes first, or it would count as taken when spots around the goal are scored.
    Map_ClearOccupied(static_cast<i32>(s->tile), static_cast<i8>(s->subElement), 1);
    SOL_PlaceMemberNear(team, s, team->goalTile, team->goalSubElement);
  }
}

i32 TAI_PlaceTeam(Team* team, u32 tile, u8 subElement, u8 flags) {
  if (!team) return 0;
  team->goalTile = tile;
  team->goalSubElement = subElement;
  // Stored before placing because scoring reads it: with 1, a centre whose building code is 256
  // makes it look for interior spots.
  team->newOrder = flags;
  team->currentActivity.kind = kHide;
  team->currentActivity.tile = tile;
  team->currentActivity.subElement = subElement;
  team->currentActivity.targetTeam = kNoTeam;
  // In a trial, or with nonzero flags, the team keeps the facing it came with, which then sets the
  // vehicle's hull and the soldiers' facing.
  if (!g_placementTrial && flags == 0) TAI_EnemyDirection(team, &team->facing);

  const i32 r = IsMounted(*team) ? TAI_PlaceVehicleTeam(team, tile, subElement)
                                 : (TAI_PlaceFootTeam(team, tile, subElement) ? 1 : 0);
  TAI_UpdateTeamPosition(team);
  if (g_placementTrial) return r;

  // Outside a trial, totals and morale are refreshed even when no spot was found; only the order
  // depends on success.
  TAI_UpdateTeamTotals(team);
  TAI_UpdateTeamMorale(team);
  if (r == 1) {
    const u32 kind = IsVehicleTeam(*team) ? kDefend : kHide;
    TAI_SetTeamOrder(team, kind, tile, subElement, nullptr, flags, 0);
    team->runOrder.kind = kind;
    team->runOrder.tile = team->goalTile;
    team->runOrder.subElement = team->goalSubElement;
    team->runOrder.targetTeam = kNoTeam;
    team->exposure = 0;
    // The exposure rule draws: only for a team placed outside a trial.
    COM_UpdateTeamExposure(team);
  }
  return r;
}
