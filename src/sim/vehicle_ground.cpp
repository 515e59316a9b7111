// A vehicle on the ground: which elements it may cross, whether its footprint fits at a
// position, the heights under it, turning, the cover it finds, and what it sees.
#include "sim/vehicles_local.h"
#include "sim/team_access.h"

#include "battle/battle.h"

#include <algorithm>

namespace {

bool Beside(i32 d, i32 h) { return d == Veh_Clockwise(h) || d == Veh_Anticlockwise(h); }

bool IsGunCrew(Team* team) { return TAI_IsVehicleCrewTeam(team); }

// A mounted team: kind 1, 2 or 13 and above, with a vehicle.
bool IsMountedTeam(const Team* team) {
  return team && (team->teamKind == 1 || team->teamKind == 2 || team->teamKind >= 13) &&
         team->vehicle != 255;
}

bool IsVehicleTeam(const Team* team) { return team && BScreen_IsVehicleTeam(team); }

i32 TypeSize(const Vehicle* vehicle) {
  const VehicleType* type = Veh_TypeOf(vehicle);
  return type ? type->size : 0;
}

// One element step; false when it would leave the map (the position is then undefined).
bool Step(i32 d, i32* tile, u8* sub) { return Map_StepPosition(static_cast<i8>(d), tile, sub, 1) == 1; }

void Lower(u16* score, i32 amount) {
  // The entry score counts down from 100 and stops at 0 rather than wrap round.
  if (score) *score = static_cast<u16>(std::max(0, *score - amount));
}

// Steps on from (tile, sub) in d, `count` times, taking 10 off the score for each element
// that cannot be crossed; false when a step leaves the map.
bool StepOnCosting(Vehicle* vehicle, i32 d, i32 tile, u8 sub, i32 count, u16* score) {
  for (i32 i = 0; i < count; ++i) {
    if (!Step(d, &tile, &sub)) return false;
    if (!Veh_CanCrossElement(vehicle, tile, static_cast<i8>(sub), 0)) Lower(score, 10);
  }
  return true;
}

i32 DirectionSteps(i32 a, i32 b) {
  // The mask turns a negative difference into a count round the circle, and the shorter way wins:
  // 1 against 7 gives -6 & 7 = 2, then min(2, 6) = 2.
  const i32 apart = (a - b) & 7;
  return std::min(apart, 8 - apart);
}

// Lets Veh_CanMoveTo accept a step off the map. The tile tested must be the crew team's goal tile,
// and the team must be allowed to leave there, be on a move order and have reached its goal.
bool LeaveCondition(Vehicle* vehicle, u32 tile) {
  Team* team = Veh_CrewTeamOf(vehicle);
  if (!team || tile != team->goalTile) return false;
  return TAI_TeamCanLeaveMap(team, team->goalTile) && Veh_IsMoveKind(team->currentActivity.kind) &&
         INT_TeamReachedGoal(team);
}

// Cover and protection a neighbouring element adds, against the own element type.
void CoverPairAt(i16 ownType, i32 tile, u8 sub, i32* cover, i32* protection) {
  *cover = *protection = 0;
  if (!Veh_ElementAt(tile, sub)) return;
  Map_ElementCoverPair(ownType, Map_ElementTypeAt(tile, sub), 1, cover, protection);
}

}  // namespace

// ---------------------------------------------------------------------------
// Ground and movement

bool Veh_CanCrossElement(Vehicle* vehicle, i32 tile, i8 sub, u8 mode) {
  // Mode 1 is the strict test, used for the vehicle's own element and for the front and rear of
  // larger hulls. Mode 0 lets a bridge pass even where its movement value is 0.
  const VehicleType* type = Veh_TypeOf(vehicle);
  const ElementType* element = Veh_ElementAt(tile, static_cast<u8>(sub));
  if (!element || !type || type->moveClass < 0 || type->moveClass > 4) return false;
  const i32 v = element->vehicleMove[type->moveClass];
  const bool bridge = element->flags & 128;
  const bool interior = element->flags2 & 2;
  if (mode == 1 && (element->flags & 4) && (element->flags & 8)) return false;
  // Movement value 0 bars the element with one exception: once stepSearchFails is nonzero, ground
  // that is neither bridge nor interior is let through all the same.
  if (v == 0 && (mode == 1 || !bridge)) return vehicle->stepSearchFails != 0 && !bridge && !interior;
  if (interior) {
    // Of the crew kinds 13 to 21, only 13, 16 and 19 may cross an interior element. A vehicle with
    // no crew team is not held back here.
    Team* team = Veh_CrewTeamOf(vehicle);
    if (IsGunCrew(team) && team->teamKind != 13 && team->teamKind != 16 && team->teamKind != 19)
      return false;
  }
  return true;
}

// Tests one direction of the footprint around (tile, sub); 255 stands for the centre. Unless the
// team is leaving the map, the nearest element must be crossable. Blocked elements farther out
// lower the score, and fail the test only for a gun crew; a farther step off the map fails it for
// anyone. Veh_MayEnter calls this for up to nine directions and lets the deductions add up.
u8 Veh_CanMoveTo(Vehicle* vehicle, u32 tile, u8 sub, u32 direction, u32 hullDirection,
                 u16* score) {
  const i32 s = TypeSize(vehicle);
  const i32 d = static_cast<i32>(direction);
  const i32 h = static_cast<i32>(hullDirection) & 7;
  i32 t = static_cast<i32>(tile);
  u8 e = sub;
  const bool stepped = Map_StepPosition(static_cast<i8>(direction), &t, &e, 1) == 1;
  const bool leave = LeaveCondition(vehicle, tile);
  if (!stepped && !leave) return 0;
  if (direction == 255) return Veh_CanCrossElement(vehicle, static_cast<i32>(tile), static_cast<i8>(sub), 1);

  const i32 opposite = Map_OppositeDirection(h);
  const bool straight = d == h || d == opposite;
  const bool r = Veh_CanCrossElement(vehicle, t, static_cast<i8>(e), straight && s > 1 ? 1 : 0);
  if (leave) return 1;

  Team* team = Veh_CrewTeamOf(vehicle);
  const bool gunCrew = IsGunCrew(team);
  if (!gunCrew && !straight) {
    // At the corners the walk goes on along the hull, not along d. With hull direction 0 and size
    // 3, a corner beside the front takes two more elements in direction 0; size 2 takes one.
    if (Beside(d, h) || Beside(d, opposite)) {
      if (s < 2) return r;
      const i32 on = Beside(d, h) ? h : opposite;
      if (!StepOnCosting(vehicle, on, t, e, s >= 3 ? 2 : 1, score)) return 0;
      return r;
    }
    // Sideways.
    if (s < 2 || (d & 1)) return r;
    // Only a hull lying in an even direction gets here, as its sideways directions are even too.
    // One element farther out is tested, then the two beside d as seen from the centre, so up to
    // 30 points can go.
    if (!StepOnCosting(vehicle, d, t, e, 1, score)) return 0;
    if (!StepOnCosting(vehicle, Veh_Clockwise(d), static_cast<i32>(tile), sub, 1, score)) return 0;
    if (!StepOnCosting(vehicle, Veh_Anticlockwise(d), static_cast<i32>(tile), sub, 1, score))
      return 0;
    return r;
  }

  // Gun crews take this path in all eight directions, other vehicles just along the hull. A
  // blocked second element costs 20 and stops a gun crew outright; the third, for size 3 and up,
  // has only to lie on the map.
  if (s > 1) {
    if (!Step(d, &t, &e)) return 0;
    if (!Veh_CanCrossElement(vehicle, t, static_cast<i8>(e), 0)) {
      Lower(score, 20);
      if (gunCrew) return 0;
    }
    if (s > 2 && !Step(d, &t, &e)) return 0;
  }
  return r;
}

bool Veh_MayEnter(Vehicle* vehicle, i32 tile, u8 sub, u32 hullDirection, u8* blocked,
                  u16* score) {
  *blocked = 0;
  if (!Veh_OnMap(tile)) return false;
  const bool placed = team_access::Stands(*vehicle);
  // Already standing there with this hull direction: true at once, and *score is not written. A
  // place off the map leaves it unwritten too.
  if (placed && vehicle->tile == static_cast<u32>(tile) && vehicle->subElement == sub &&
      static_cast<u32>(Veh_HullDirection(vehicle)) == hullDirection)
    return true;
  // The vehicle's own mark is off the map during the test. An exit added after this point must
  // still pass the Map_SetOccupied call below, or the mark stays lost; that is why the loop breaks
  // and does not return.
  if (placed) Map_ClearOccupied(static_cast<i32>(vehicle->tile), static_cast<i8>(vehicle->subElement), 3);
  if (score) *score = 100;

  const i32 size = TypeSize(vehicle);
  bool fits = true;
  for (i32 d = -1; d < 8 && fits; ++d) {
    const u32 direction = d < 0 ? 255u : static_cast<u32>(d);
    if (!Veh_CanMoveTo(vehicle, static_cast<u32>(tile), sub, direction, hullDirection, score)) {
      fits = false;
      break;
    }
    i32 t = tile;
    if (Map_StepPosition(static_cast<i8>(d), &t, nullptr, 0) != 1) continue;
    if (g_mapTiles[t].vehicleMask == 0) continue;
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      if (!g_vehicles[p]) continue;
      for (i32 i = 0; i < g_vehicleCount[p]; ++i) {
        const Vehicle& other = g_vehicles[p][i];
        if (&other == vehicle || other.vehicleType < 0 || other.tile != static_cast<u32>(t) ||
            !team_access::Stands(other))
          continue;
        // Sizes 3 and 2 give a reach of 10: a distance of 9 is too close, 10 is clear.
        const i32 reach = 2 * (size + TypeSize(&other));
        const i32 distance = Map_PositionDistance(tile, static_cast<i8>(sub), t,
                                                  static_cast<i8>(other.subElement), 0);
        if (distance >= reach) continue;
        // A standing vehicle is blocked only by a move that brings it nearer. Two vehicles 6 apart
        // may go to 6 or 8 but not to 5, so a pair already too close can still drive apart.
        if (!placed || distance < Map_PositionDistance(static_cast<i32>(vehicle->tile),
                                                       static_cast<i8>(vehicle->subElement), t,
                                                       static_cast<i8>(other.subElement), 0))
          *blocked = 1;
      }
    }
  }
  if (placed)
    Map_SetOccupied(static_cast<i32>(vehicle->tile), static_cast<i8>(vehicle->subElement), 3,
                    static_cast<u8>(vehicle->side));
  // The causes can be told apart: false with *blocked at 0 means the ground or the map edge
  // refused, while 1 means another vehicle was too near.
  return fits && !*blocked;
}

bool Veh_TeamAtWaypoint(Vehicle* vehicle, i16 waypoint) {
  Team* team = Veh_CrewTeamOf(vehicle);
  if (!team || waypoint < 0 || waypoint >= kTeamRouteWaypoints) return false;
  const Waypoint& w = team->route[waypoint];
  const i32 distance = Map_PositionDistance(static_cast<i32>(team->tile), static_cast<i8>(team->subElement),
                                            static_cast<i32>(w.tile), static_cast<i8>(w.subElement), 0);
  u8 blocked = 0;
  u16 score = 0;
  // A waypoint the vehicle can enter must be reached exactly. One it cannot enter counts as
  // reached from a distance of 9 or less, so a blocked waypoint does not hold up the route.
  if (Veh_MayEnter(vehicle, static_cast<i32>(w.tile), w.subElement,
                   static_cast<u32>(Veh_HullDirection(vehicle)), &blocked, &score))
    return distance == 0;
  return distance <= 9;
}

// Looks at the second element in the direction and ignores the first. A flag of 2, a direction
// outside 0 to 7 or a step off the map gives false.
bool Veh_BehindWall(Vehicle* vehicle, i32 direction, i8 flag) {
  if (flag == 2 || direction < 0 || direction >= 8) return false;
  i32 tile = static_cast<i32>(vehicle->tile);
  u8 sub = vehicle->subElement;
  if (!Veh_ElementAt(tile, sub) || !Step(direction, &tile, &sub) || !Step(direction, &tile, &sub))
    return false;
  const ElementType* element = Veh_ElementAt(tile, sub);
  return element && (element->flags & 4);
}

// Finds the height under one point of the hull by walking out from the centre: direction1 once,
// then direction2 once for size 2 or twice for size 3 and up. 255 means no step. Bad input gives 0
// with both marks cleared; wall and sunk may be null.
u8 Veh_GroundHeightAt(i8 vehicleType, u32 tile, u32 sub, u32 direction2, u32 direction1,
                      u8* wall, u8* sunk) {
  if (wall) *wall = 0;
  if (sunk) *sunk = 0;
  if (!Veh_OnMap(static_cast<i32>(tile)) || sub > 15 || !g_vehicleTypes || vehicleType < 0 ||
      vehicleType >= g_vehicleTypeCount)
    return 0;
  const i32 size = g_vehicleTypes[vehicleType].size;
  i32 t = static_cast<i32>(tile);
  u8 e = static_cast<u8>(sub);
  bool metWall = false, metSunk = false;
  auto stepOnto = [&](u32 d) {
    if (d == 255) return;
    // A component that would leave the map is not taken (the map edge rule).
    Map_StepPosition(static_cast<i8>(d), &t, &e, 1);
    if (const ElementType* element = Veh_ElementAt(t, e)) {
      metWall = metWall || (element->flags & 4);
      metSunk = metSunk || (element->flags & 16);
    }
  };
  stepOnto(direction1);
  if (size > 1 && direction2 != 255) {
    stepOnto(direction2);
    if (size > 2) stepOnto(direction2);
  }
  // The height comes from the last element reached, but the marks come from each one stepped onto.
  // A height of 10 becomes 12 with a wall, 8 when sunk, and stays 10 with both.
  u8 height = g_mapTiles[t].groundHeight[e];
  if (metWall) height = static_cast<u8>(height + 2);
  if (metSunk) height = static_cast<u8>(height - 2);
  if (wall) *wall = metWall ? 1 : 0;
  if (sunk) *sunk = metSunk ? 1 : 0;
  return height;
}

void Veh_UpdateGroundHeights(Vehicle* vehicle) {
  const u32 h = static_cast<u32>(Veh_HullDirection(vehicle)) & 7;
  const u32 left = static_cast<u32>(Veh_Anticlockwise(static_cast<i32>(h)));
  const u32 right = static_cast<u32>(Veh_Clockwise(static_cast<i32>(h)));
  const u32 back = Map_OppositeDirection(static_cast<i32>(h));
  // (d2, d1) of each point, column by column: left, centre, right; front, middle, rear.
  const u32 points[9][2] = {
      {h, left},   {255, left},  {back, static_cast<u32>(Veh_Clockwise(static_cast<i32>(back)))},
      {h, h},      {255, 255},   {back, back},
      {h, right},  {255, right}, {back, static_cast<u32>(Veh_Anticlockwise(static_cast<i32>(back)))}};
  u8 wall[9] = {}, sunk[9] = {};
  for (i32 row = 0; row < 3; ++row)
    for (i32 column = 0; column < 3; ++column) {
      const i32 i = column * 3 + row;
      vehicle->groundHeights[i] =
          Veh_GroundHeightAt(vehicle->vehicleType, vehicle->tile, vehicle->subElement,
                             points[i][0], points[i][1], &wall[i], &sunk[i]);
    }
  for (i32 column = 0; column < 3; ++column) {
    const i32 front = column * 3, middle = front + 1, rear = front + 2;
    // Only the middle height changes. The front is compared with the middle and then with the
    // rear, so a wall at the front alone adds 1 twice, while a wall at front and middle but not at
    // the rear adds 1.
    for (const i32 other : {middle, rear}) {
      if (wall[front] && !wall[other])
        vehicle->groundHeights[middle] = static_cast<u8>(vehicle->groundHeights[middle] + 1);
      else if (sunk[front] && !sunk[other])
        vehicle->groundHeights[middle] = static_cast<u8>(vehicle->groundHeights[middle] - 1);
    }
  }
}

// Mount 0 turns the hull and, on types with more than one mount, may carry the turret along; any
// other value turns the turret alone. goalOnly sets the goal facing in place of the current one.
void Veh_TurnToward(Vehicle* vehicle, i8 mount, i32 facing, u8 goalOnly) {
  if (mount != 0) {
    (goalOnly ? vehicle->turretGoalFacing : vehicle->turretFacing) = static_cast<i16>(facing);
    INT_VehicleMoved(vehicle);
    return;
  }
  const i16 oldHull = vehicle->hullFacing;
  const i16 oldGoal = vehicle->hullGoalFacing;
  (goalOnly ? vehicle->hullGoalFacing : vehicle->hullFacing) = static_cast<i16>(facing);
  const VehicleType* type = Veh_TypeOf(vehicle);
  if (facing != oldHull && type && type->mountCount > 1) {
    // When this value is 1 the turret takes the hull's facing outright. Otherwise it is turned by
    // the same amount as the hull, and a goal-only change leaves it alone.
    if (type->mount1Values[29] == 1) {
      (goalOnly ? vehicle->turretGoalFacing : vehicle->turretFacing) = static_cast<i16>(facing);
    } else if (!goalOnly) {
      u16 next = 0;
      const i32 change = Map_TurnFacingToward(oldHull, facing, &next);
      const i32 signedChange = Map_TurnSense(oldHull, oldGoal) ? change : -change;
      // Facings run from 0 to 127 and the mask wraps both ways: 125 + 6 gives 3, and 2 - 5 gives
      // 125.
      vehicle->turretFacing = static_cast<i16>((vehicle->turretFacing + signedChange) & 127);
      vehicle->turretGoalFacing = static_cast<i16>((vehicle->turretGoalFacing + signedChange) & 127);
    }
  }
  INT_VehicleMoved(vehicle);
}

// ---------------------------------------------------------------------------
// Cover

void Veh_CoverAround(i16 elementType, u32 direction, u32 tile, u32 sub, i32* cover,
                     i32* protection) {
  // Bad input leaves the outputs as they were, and good input can only raise them, so a caller can
  // gather several places into one pair. The best cover and the best protection may come from
  // different neighbours.
  if (!Veh_OnMap(static_cast<i32>(tile)) || sub > 15) return;
  const i32 d = static_cast<i32>(direction);
  i32 bestCover = 0, bestProtection = 0;
  for (const i32 way : {d, Veh_Clockwise(d), Veh_Anticlockwise(d)}) {
    i32 t = static_cast<i32>(tile);
    u8 e = static_cast<u8>(sub);
    if (!Step(way, &t, &e)) continue;
    i32 c = 0, p = 0;
    CoverPairAt(elementType, t, e, &c, &p);
    bestCover = std::max(bestCover, c);
    bestProtection = std::max(bestProtection, p);
  }
  *cover = std::max(*cover, bestCover);
  *protection = std::max(*protection, bestProtection);
}

namespace {

// entered: the vehicle was found to fit at the place with its hull and with the facing of
// the crew team `enteredTeam`, on the map as it is now.
void CoverAt(Vehicle* vehicle, u32 tile, u32 sub, u32 direction, i32* cover, i32* protection,
             bool entered, const Team* enteredTeam) {
  const ElementType* element = Veh_ElementAt(static_cast<i32>(tile), static_cast<u8>(sub));
  if (!element) return;
  if (element->flags & 4) {
    *cover = 1;
    *protection = 0;
    return;
  }
  if (direction == 8) {
    *cover = element->roof != 0 ? 476 : 0;
    *protection = element->roof;
    return;
  }
  if (direction == 9) {
    *cover = 1;
    *protection = 0;
    return;
  }
  if (direction > 9) return;
  const i32 d = static_cast<i32>(direction);
  Team* team = Veh_CrewTeamOf(vehicle);
  const VehicleType* type = Veh_TypeOf(vehicle);
  const bool vehicleTeam = IsVehicleTeam(team);
  const i16 own = Map_ElementTypeAt(static_cast<i32>(tile), static_cast<u8>(sub));
  // *cover is input as well as output: its old value decides how far out the search goes, so the
  // caller must have set it. Veh_Update passes the cover stored on the vehicle by its previous
  // pass.
  const i32 incoming = *cover;

  u8 blocked = 0;
  u16 score = 0;
  // The entry test is dear and, asked again on the same map with the same hull and team
  // facing, answers as before: it only lifts the vehicle's own mark and puts it back.
  const bool known = entered && team == enteredTeam && (!team || team->facing < 8);
  const bool mayEnter =
      known ||
      (Veh_MayEnter(vehicle, static_cast<i32>(tile), static_cast<u8>(sub),
                    static_cast<u32>(Veh_HullDirection(vehicle)), &blocked, &score) &&
       (!team || Veh_MayEnter(vehicle, static_cast<i32>(tile), static_cast<u8>(sub), team->facing,
                              &blocked, &score)));
  if (!mayEnter) {
    *cover = 1;
    *protection = 0;
  } else {
    i32 qt = static_cast<i32>(tile);
    u8 qe = static_cast<u8>(sub);
    bool onMap = true;
    // A vehicle team measures from beyond its centre: one element out, or two when a hull of size
    // 3 or more lies along d. Other teams start at the centre.
    if (vehicleTeam) {
      onMap = Step(d, &qt, &qe);
      const i32 hull = Veh_HullDirection(vehicle);
      if (onMap && type && type->size > 2 && (d == hull || d == Map_OppositeDirection(hull)))
        onMap = Step(d, &qt, &qe);
    }
    if (onMap) {
      i32 c = 0, p = 0;
      if (vehicleTeam)
        Veh_CoverAround(own, direction, static_cast<u32>(qt), qe, &c, &p);
      else
        CoverPairAt(own, qt, qe, &c, &p);
      if (Step(d, &qt, &qe)) {
        Veh_CoverAround(own, direction, static_cast<u32>(qt), qe, &c, &p);
        const i32 farther[2][2] = {{350, 3}, {250, 2}};  // below this incoming cover: c x n / 4
        for (const auto& [limit, quarters] : farther) {
          // Weak incoming cover makes the search go farther: 350 adds no ring, 300 adds one at
          // 3/4, and 200 adds a second at 2/4. An element worth 100 counts as 75, then 50;
          // protection is not scaled.
          if (incoming >= limit || !Step(d, &qt, &qe)) break;
          i32 fc = 0, fp = 0;
          CoverPairAt(own, qt, qe, &fc, &fp);
          c = std::max(c, fc * quarters / 4);
          p = std::max(p, fp);
        }
      }
      *cover = c;
      *protection = p;
    }
  }

  if (vehicleTeam && type && type->moveClass >= 0 && type->moveClass <= 4) {
    if (vehicle->speed >= 70)
      *cover = COM_ModifyTrait(*cover, element->vehicleMove[type->moveClass] < 5 ? 100 : 50);
    else if (vehicle->speed >= 30)
      *cover = COM_ModifyTrait(*cover, 50);
  }
  if (element->flags2 & 1) {
    const TeamType* teamType = nullptr;
    if (team && team->side < 2 && g_teamTypes[team->side] && team->teamType >= 0 &&
        team->teamType < g_teamTypeCount[team->side])
      teamType = &g_teamTypes[team->side][team->teamType];
    *cover = COM_ModifyTrait(*cover, teamType && teamType->snowGear ? 50 : -50);
  }
}

}  // namespace

void Veh_CoverAt(Vehicle* vehicle, u32 tile, u32 sub, u32 direction, i32* cover,
                 i32* protection) {
  CoverAt(vehicle, tile, sub, direction, cover, protection, false, nullptr);
}

// For a caller that has just passed Veh_MayEnter at this place, with both the hull direction and
// this team's facing, and has changed nothing on the map since. It saves repeating those tests for
// each direction asked.
void Veh_CoverAtEntered(Vehicle* vehicle, u32 tile, u32 sub, u32 direction, const Team* team,
                        i32* cover, i32* protection) {
  CoverAt(vehicle, tile, sub, direction, cover, protection, true, team);
}

void Veh_Update(Vehicle* vehicle) {
  for (u32 d = 0; d < 10; ++d)
    Veh_CoverAt(vehicle, vehicle->tile, vehicle->subElement, d, &vehicle->cover[d],
                &vehicle->protection[d]);
  Team* team = Veh_CrewTeamOf(vehicle);
  if (!team) return;
  const bool vehicleTeam = IsVehicleTeam(team);
  if (vehicleTeam) Veh_UpdateGroundHeights(vehicle);
  // Mode 0 lifts the crew's marks before mode 1 sets the new ones. Done man by man, a later lift
  // could erase a mark just set for another crewman on the same element.
  if (IsGunCrew(team)) {
    Veh_SeatCrew(vehicle, 0, 0);
    Veh_SeatCrew(vehicle, 1, 0);
  }
  const VehicleType* type = Veh_TypeOf(vehicle);
  const TeamType* teamType = nullptr;
  if (team->side < 2 && g_teamTypes[team->side] && team->teamType >= 0 &&
      team->teamType < g_teamTypeCount[team->side])
    teamType = &g_teamTypes[team->side][team->teamType];
  const u8 hull = static_cast<u8>(Veh_HullDirection(vehicle));
  // Every member slot is looked at: a crewman behind an empty slot is still crew.
  for (i32 slot = 0; slot < kTeamMemberSlots; ++slot) {
    Soldier* soldier = Veh_PlayerSoldier(vehicle, team->members[slot]);
    if (!soldier || soldier->homeTeam != -1) continue;
    soldier->stance = 1;
    soldier->facing = hull;
    // Crew of a vehicle team share its position. Destination and leg target are set with it, so no
    // older target is left pointing elsewhere.
    if (vehicleTeam) {
      soldier->tile = soldier->destTile = soldier->legAction.targetTile = vehicle->tile;
      soldier->subElement = soldier->destSubElement = soldier->legAction.targetSubElement =
          vehicle->subElement;
      soldier->legAction.direction = hull;
    }
    const i16 seat = Veh_CrewSlotOf(soldier, vehicle);
    if ((type && type->mountCount > 1 && seat >= 1 && seat <= 3) ||
        (teamType && teamType->teamClass == 16))
      soldier->stance = 2;
    SOL_StanceChanged(soldier);
  }
}

i32 Veh_PositionScore(Vehicle* vehicle, u32 tile, u32 sub) {
  i32 state = -1;
  const i32 d = Map_DirectionToPosition(static_cast<i32>(vehicle->tile), static_cast<i8>(vehicle->subElement),
                                        static_cast<i32>(tile), static_cast<i8>(sub), &state);
  if (d == 8) return 0;
  const i32 hull = Veh_HullDirection(vehicle);
  // Counts the turn needed to line up with the way to the position, with reversing as good as
  // driving forward. Hull 0 and way 3 are 3 steps apart, but the opposite way 7 is only 1, so n is
  // 1; it never exceeds 2.
  const i32 n = std::min(DirectionSteps(d, hull), DirectionSteps(Map_OppositeDirection(d), hull));
  // With a threat facing set and the hull not turned to it, each step weighs 40, or 80 when
  // targeted, in place of 10. At n = 2 that is 160 against 20.
  if (vehicle->threatFacing != -1 &&
      Map_FacingToDirection(vehicle->threatFacing) != hull)
    return (vehicle->targetedByThreat ? 80 : 40) * n;
  return 10 * n;
}

u8 Veh_SightToSoldier(Vehicle* vehicle, Soldier* soldier) {
  const Team* crew = Veh_CrewTeamOf(vehicle);
  u32 vehicleEnd = 0;
  u8 vehicleGround = 0;
  if (IsMountedTeam(crew)) {
    vehicleEnd = static_cast<u32>(TypeSize(vehicle));
    vehicleGround = 1;
  }
  u32 soldierEnd = 0;
  u8 soldierGround = 0;
  if (soldier->player < kMaxPlayers && g_teams[soldier->player] && soldier->team >= 0 &&
      soldier->team < std::max(g_teamCount[soldier->player], g_teamCapacity[soldier->player])) {
    const Team& own = g_teams[soldier->player][soldier->team];
    if (IsMountedTeam(&own) && g_vehicles[soldier->player] &&
        own.vehicle < g_vehicleCount[soldier->player]) {
      soldierEnd = static_cast<u32>(TypeSize(&g_vehicles[soldier->player][own.vehicle]));
      soldierGround = 1;
    }
  }
  u32 hindrance = 0, hinderedTile = 0, reachedTile = 0;
  u8 hinderedElement = 0, reachedElement = 0;
  return Map_TraceTerrainLine(vehicle->tile, vehicle->subElement, 2, vehicleEnd, vehicleGround,
                              soldier->tile, soldier->subElement, static_cast<u8>(soldier->stance),
                              soldierEnd, soldierGround, &hindrance, &hinderedTile,
                              &hinderedElement, &reachedTile, &reachedElement, nullptr) == 1
             ? 1
             : 0;
}
