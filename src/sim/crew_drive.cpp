// The driver's step: the search for the next element to drive to, the open ways beside
// the wanted heading, whether to reverse, turning before driving, and the Drive action
// with a gun crew's pace.
#include "sim/sim_local.h"

#include "sim/team_access.h"

#include <algorithm>

namespace {

// Stands in driveDirection for no heading: the step search leaves it when nothing is open, and
// SOL_CrewDriveOrTurn then keeps the hull's old goal facing.
constexpr i16 kNoFacing = -1;
constexpr u32 kRedecideBit = 1u << 23;
constexpr u8 kBridgeElement = 128;  // flags
constexpr u8 kRoadElement = 4;      // flags2

struct Place {
  i32 tile;
  u8 sub;
  bool operator==(const Place&) const = default;
};

Place PlaceOf(const Vehicle& v) { return {static_cast<i32>(v.tile), v.subElement}; }
Place DestinationOf(const Vehicle& v) { return {static_cast<i32>(v.destTile), v.destSubElement}; }

bool IsBridge(const Place& p) {
  const ElementType* e = team_access::ElementAt(static_cast<u32>(p.tile), p.sub);
  return e && (e->flags & kBridgeElement);
}

// Zero means the vehicle cannot drive onto the element; any other result is what the step costs in
// time.
i32 StepTime(Vehicle* v, const Place& p, i32 dir, u8* refused = nullptr) {
  return COM_VehicleStepDuration(v, static_cast<u32>(p.tile), static_cast<i8>(p.sub),
                                 static_cast<u8>(dir), refused);
}

// The 5, 5 pairs are the middle of each element. FacingTo and PointToward use the same offsets, so
// distance, facing and point all belong to one line.
double FineDistance(const Vehicle& v, const Place& to) {
  return Map_FineDistance(static_cast<i32>(v.tile), static_cast<i8>(v.subElement), 5, 5, to.tile,
                          static_cast<i8>(to.sub), 5, 5, 0);
}

i32 FacingTo(const Vehicle& v, const Place& to) {
  return Map_FacingToPosition(static_cast<i32>(v.tile), static_cast<i8>(v.subElement), 5, 5, to.tile,
                              static_cast<i8>(to.sub), 5, 5);
}

// The element `distance` half-elements from the vehicle toward `to`; the finer offset of
// the point is not kept.
Place PointToward(const Vehicle& v, const Place& to, double distance) {
  Place q{};
  i8 fx = 0, fy = 0;
  Map_TraceSightSamples(static_cast<i32>(v.tile), static_cast<i8>(v.subElement), 5, 5, to.tile,
                        static_cast<i8>(to.sub), 5, 5, static_cast<float>(distance), &q.tile, &q.sub,
                        &fx, &fy);
  return q;
}

// The mask wraps negative values too: -1 becomes 7, and 8 becomes 0.
i32 Wrap8(i32 d) { return d & 7; }

Team* CrewTeam(const Vehicle& v) {
  return team_access::TeamAt(v.player, v.crewTeam);
}

// A heading found under an earlier activity is dropped once the team's serial has moved on, so it
// cannot steer the hull later.
void KeepSerial(Vehicle* v, const Team& t) {
  if (v->driveSerial != t.currentActivity.serial) v->driveDirection = kNoFacing;
}

void Stop(Vehicle* v) {
  v->speed = 0;
  v->driveState = 2;
}

}  // namespace

// Probes outward from the wanted direction on alternating sides and keeps the first open step
// unless a clearly cheaper one turns up. With wanted 2 and sense +1 the order is 2, 3, 1, 4, 0, 5,
// 7; straight back, 6, is not reached.
void SOL_CrewFindDriveStep(Vehicle* v, u16 f, u32 /*driveState*/, u32* frontTile,
                           u8* frontSub, i32* stepDuration, i16* driveDirection) {
  *stepDuration = 0;
  *driveDirection = static_cast<i16>(f);
  Team* team = CrewTeam(*v);
  const TeamType* teamType = team ? team_access::TypeOf(*team) : nullptr;
  const i32 wanted = Map_FacingToDirection(f);
  i32 dir = wanted;
  const Place here = PlaceOf(*v);
  const Place dest = DestinationOf(*v);
  const bool bridgeGoal = IsBridge(dest);

  i32 sense = Map_TurnSense(v->hullFacing, f) != 0 ? 1 : -1;
  // After a failed search the other side goes first, so the next try does not repeat the same
  // order of probes.
  if (v->stepSearchFails > 0) sense = -sense;
  u8 cw = 0, acw = 0;
  SOL_CrewSideChoice(v, v->tile, v->subElement, static_cast<u8>(dir),
                     teamType ? teamType->teamClass : static_cast<i8>(-1), sense == 1 ? 1 : 0, &cw,
                     &acw);
  v->blockedByVehicle = 0;
  i32 n = 1;
  i32 best = 0;
  bool chosen = false;
  i32 speedDiv = 1;

  for (;;) {
    u8 refused = 0;
    Place p = here;
    bool tried = Map_StepPosition(static_cast<i8>(dir), &p.tile, &p.sub, 1) == 1;
    const i32 c = tried ? StepTime(v, p, dir, &refused) : 0;
    tried = c != 0;
    // Once stuck, the way back to where it came from is no way out.
    if (tried && v->stepSearchFails > 0 &&
        p == Place{static_cast<i32>(v->previousTile), v->previousSubElement} && !(p == dest))
      tried = false;

    if (tried) {
      double F = 0;
      i32 g = 0;
      Place q{};
      if (dir == wanted) {
        // Only in the wanted direction may a step span several elements: it runs along the
        // straight line to the destination, at most 2 * speedDiv half-elements and not past the
        // goal.
        F = FineDistance(*v, dest);
        speedDiv = SCN_VehicleSpeedClass(v);
        F = std::min(F, 2.0 * speedDiv);
        q = PointToward(*v, dest, F);
        g = f;
      } else {
        g = FacingTo(*v, p);
        F = FineDistance(*v, p);
        q = PointToward(*v, p, F);
      }
      // The far end of a long step may be ground the vehicle cannot enter; the neighbour already
      // found open then takes its place.
      if (StepTime(v, q, dir) == 0) {
        q = p;
        g = FacingTo(*v, p);
        F = FineDistance(*v, p);
      }
      // Time per half-element, so that long and short steps compare fairly. A step of no length
      // gets the floor of 2 instead of a division by zero.
      i32 cost = F > 0 ? static_cast<i32>(std::max(c / F, 2.0)) : 2;
      // Looks twice as far along the same line: a step with no way on beyond it costs triple,
      // unless it ends at the destination.
      if (!(q == dest)) {
        Place beyond{};
        Map_PointAlongLine(here.tile, static_cast<i8>(here.sub), q.tile, static_cast<i8>(q.sub),
                           static_cast<i16>(2 * F), &beyond.tile, &beyond.sub);
        if (StepTime(v, beyond, dir) == 0) cost *= 3;
      }
      // From the sixth probe on, an open direction is too far off to be taken. It ends the search,
      // asking for a new decision if a step was chosen and counting a failure if not.
      if (n > 5) {
        if (chosen && team)
          team->stressWord |= kRedecideBit;
        else if (!chosen)
          ++v->stepSearchFails;
        break;
      }
      if (bridgeGoal && IsBridge(q)) cost = 2;
      const bool frontIsDest = Place{static_cast<i32>(*frontTile), *frontSub} == dest;
      // With best 12, a cost of 5 or less wins, 6 to 8 wins only over a front that is off the
      // wanted facing, and 9 or more loses. A chosen front at the destination is not replaced.
      const bool take = !chosen || (cost < best / 2 && !frontIsDest) ||
                        (best / 2 <= cost && cost < 3 * best / 4 &&
                         *driveDirection != static_cast<i16>(f) && !frontIsDest);
      // The time is scaled by the share of a full stride: c 8, F 2 and speedDiv 2 give 8 * 2 / 4 =
      // 4. It is at least 1, because zero is read at the end as no step found.
      if (take) {
        *frontTile = static_cast<u32>(q.tile);
        *frontSub = q.sub;
        *stepDuration = std::max(static_cast<i32>(c * F / (2 * speedDiv)), 1);
        best = cost;
        *driveDirection = static_cast<i16>(g);
        chosen = true;
        if (n >= 3) break;
      }
    }

    if (refused && !chosen) v->blockedByVehicle = 1;

    // With just one side open, the sweep keeps to that side. If three probes find nothing, both
    // flags are cleared and the count restarts, which happens once at most because the alternating
    // sweep then takes over.
    const bool followSide = (cw != 0) != (acw != 0) && (v->stepSearchFails != 0 || !chosen);
    if (followSide) {
      i32 noSweep = -1;
      dir = Map_NextSweepDirection(dir, &noSweep, cw ? 1 : 0);
      ++n;
      if (n > 3 && !chosen) {
        cw = acw = 0;
        n = 1;
      }
    } else {
      dir = Wrap8(dir + sense * n);
      sense = -sense;
      ++n;
    }
    if (n >= 8) break;
  }
  if (*stepDuration == 0) *driveDirection = kNoFacing;
}

// A side counts when its tile can be entered and has a way on to the destination tile. A road is
// excused from the cost limits of 1 to 39, but not from those two tests.
void SOL_CrewSideChoice(Vehicle* v, u32 tile, u8 sub, u8 dir, i8 teamClass, u8 clockwiseFirst,
                        u8* clockwise, u8* anticlockwise) {
  *clockwise = *anticlockwise = 0;
  for (i32 side = 0; side < 2; ++side) {
    const i32 d = side == 0 ? Wrap8(dir + 1) : Wrap8(dir - 1);
    i32 next = static_cast<i32>(tile);
    if (Map_StepPosition(static_cast<i8>(d), &next, nullptr, 0) != 1 ||
        next == static_cast<i32>(tile))
      continue;
    const ElementType* e = team_access::ElementAt(static_cast<u32>(next), sub);
    const bool road = e && (e->flags2 & kRoadElement);
    const i32 cost = INT_PathStepCost(static_cast<u8>(teamClass), static_cast<i32>(tile), next, sub, 255);
    if (!road && (cost < 1 || cost > 39)) continue;
    u8 blocked = 0;
    if (!Veh_MayEnter(v, next, 5, static_cast<u32>(d), &blocked, nullptr)) continue;
    if (INT_PathStepCost(static_cast<u8>(teamClass), next, static_cast<i32>(v->destTile), 255, 255) <= 0)
      continue;
    (side == 0 ? *clockwise : *anticlockwise) = 1;
  }
  if (*clockwise && *anticlockwise) (clockwiseFirst ? *anticlockwise : *clockwise) = 0;
}

// The order matters: a vehicle still on its previous element backs out at any distance, before the
// rules against long fast drives and avoided directions are asked. After those, it reverses only
// for a facing within 20 of straight behind.
bool SOL_CrewShouldReverse(Vehicle* v, u32 mode, i16 dist, u16 f) {
  if (v->tile == v->previousTile && v->subElement == v->previousSubElement) return true;
  if (mode == 5 && dist >= 7) return false;
  if ((v->avoidMaskCopy >> Map_FacingToDirection(f)) & 1) return false;
  u16 next = 0;
  return Map_TurnFacingToward(f, Map_OppositeFacing(v->hullFacing), &next) <= 20;
}

// Changing between forward and reverse takes more than one call: the first halts the vehicle and
// rests the driver, and a later one finds drive state 2 and goes on to turn or drive.
bool SOL_CrewDriveOrTurn(Soldier* s, Vehicle* v, u32 mode) {
  Team* team = CrewTeam(*v);
  if (!team) return false;
  u16 next = 0;
  if (mode == 1) {
    if (v->driveState != 1 && v->driveState != 2) {
      Stop(v);
      SOL_SetRestAction(s, 1);
      return true;
    }
    if (v->driveDirection != kNoFacing) {
      // In reverse the hull points away from the travel. A preferred facing within one direction
      // of the travel swings round with it: driving along 7, a preferred 6, 7 or 0 becomes 3.
      v->hullGoalFacing = static_cast<i16>(Map_OppositeFacing(v->driveDirection));
      const i32 along = Map_FacingToDirection(v->driveDirection);
      const i32 preferred = team->preferredFacing;
      if (preferred == along || preferred == Wrap8(along + 1) || preferred == Wrap8(along - 1))
        team->preferredFacing = team->facing =
            static_cast<u8>(Map_FacingToDirection(v->hullGoalFacing));
    }
    if (Map_TurnFacingToward(v->hullFacing, v->hullGoalFacing, &next) > 0)
      return SOL_CrewTurnStep(s, v, 0);
    return SOL_CrewStartDrive(s, v, 1);
  }
  if (v->driveDirection != kNoFacing) v->hullGoalFacing = v->driveDirection;
  if (mode == 2) {
    Stop(v);
    return SOL_CrewTurnStep(s, v, 0);
  }
  if (v->driveState == 1) {
    Stop(v);
    SOL_SetRestAction(s, 1);
    return true;
  }
  const i32 left = Map_TurnFacingToward(v->hullFacing, v->hullGoalFacing, &next);
  if (left == 0) return SOL_CrewStartDrive(s, v, mode);
  // A sharp turn is made standing; a small one while rolling.
  if (left > 20) Stop(v);
  return SOL_CrewTurnStep(s, v, 0);
}

// Refuses an empty team first, since memberCount is a divisor further down.
bool SOL_CrewStartDrive(Soldier* s, Vehicle* v, u32 mode) {
  Team* team = CrewTeam(*v);
  if (!team || team->memberCount <= 0) return false;
  if (v->tile == v->frontTile && v->subElement == v->frontSubElement) {
    KeepSerial(v, *team);
    return false;
  }
  SoldierAction& hands = s->handAction;
  const u8 heading = static_cast<u8>(Map_FacingToDirection(v->hullGoalFacing));
  // The same drive is already under way; starting it again would set elapsed back to 0 and hold up
  // the step.
  if (hands.code == SOL_ACT_DRIVE && hands.targetTile == v->frontTile &&
      hands.targetSubElement == v->frontSubElement && hands.direction == heading &&
      v->hullGoalFacing == v->driveDirection) {
    KeepSerial(v, *team);
    return true;
  }

  const bool gunCrew = team_access::IsGunCrew(*team);
  // For a gun crew with d 64, avgFatigue 32, half its full strength and ammoLevel 256, the time
  // goes 64, 80, 160, 160. An ammoLevel of 0 would halve the last figure to 80.
  i32 d = v->stepDuration;
  if (gunCrew) {
    // A tired, short-handed or heavily loaded crew moves its gun slower.
    d += d * team->avgFatigue / 128;
    if (const TeamType* type = team_access::TypeOf(*team)) d = d * type->fullStrength / team->memberCount;
    d = d * (team->ammoLevel + 256) / 512;
  } else if (const VehicleType* type = team_access::VehicleTypeOf(v);
             mode == 1 && type && v->speed > type->accel) {
    d *= 2;
  }
  v->stepDuration = d;

  hands.code = SOL_ACT_DRIVE;
  hands.elapsed = 0;
  hands.duration = d;
  hands.targetTile = v->frontTile;
  hands.targetSubElement = v->frontSubElement;
  hands.direction = heading;
  ++hands.sequence;
  v->driveState = mode;
  if (gunCrew) Veh_SeatCrew(v, 2, d);
  KeepSerial(v, *team);
  return true;
}
