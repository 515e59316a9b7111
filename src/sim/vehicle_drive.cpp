// A vehicle's step and turn: the time one element takes, the Drive step (soldiers run
// over, occupancy, crushing with its track mark, bogging, breaking down, speed), the
// Rotate step, and what a vehicle does to mines and soldiers on its way.
#include "sim/vehicles_local.h"

#include "sim/team_access.h"
#include "view/view.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves and turns vehicles one element at a time over a map of tiles with 16 sub-elements each.
// The step duration is a pure calculation of cost, while the drive step enters the front element,
// changes the occupancy and the ground, rolls for bogging and breakdown, and sets the next speed.
// Speed links the two, because the duration reads what the drive step left behind. Running over
// soldiers is part of the drive step and has to happen before the vehicle's position changes.
// Random draws occur in a fixed order that depends on the ground, so moving one changes the
// results after it.
constexpr u8 kMinedElement = 8;  // flags2
constexpr u8 kRoadElement = 4;   // flags2
// This bit and kCrushable are tested against flags, whereas the two above belong to flags2, so the
// values must not be mixed.
constexpr u8 kSunkElement = 16;
constexpr u8 kCrushable = 32;
constexpr u8 kImmobilized = 2;
constexpr i16 kTrackedGround = 112;
constexpr i16 kFieldA = 9;
constexpr i16 kFieldB = 54;
constexpr i16 kBogElement = 76;
constexpr i32 kTrackImage = 175;      // for type 112
constexpr i32 kFieldTrackImage = 174;  // for types 9 and 54
constexpr i32 kBogText = 28795;
constexpr i32 kTrackedBreakdownText = 28796;
constexpr i32 kWheeledBreakdownText = 28835;
constexpr i32 kRunOverCue = 45;
constexpr u32 kMineAmmo = 1;
constexpr u32 kHeavyMineAmmo = 4;

struct Position {
  i32 tile;
  u8 sub;
};

// One element from p toward d; false off the map.
bool StepFrom(Position p, i32 d, Position* out) {
  // The step works on copies, so out is untouched on failure, and a caller may pass the same
  // position as both start and result.
  i32 tile = p.tile;
  u8 sub = p.sub;
  if (Map_StepPosition(static_cast<i8>(d), &tile, &sub, 1) != 1) return false;
  *out = {tile, sub};
  return true;
}

// The heading a whole compass step to one side: two half-steps of a sweep.
i32 Beside(i32 d, u8 clockwise) {
  i32 sweep = 1;
  d = Map_NextSweepDirection(d, &sweep, clockwise);
  return Map_NextSweepDirection(d, &sweep, clockwise);
}

// Level 2 on ground of height 5 gives 2 * 12 + 5 = 29. An element without a type adds no level,
// but the tile itself must be on the map.
i32 Height(const Position& p) {
  const ElementType* e = Veh_ElementAt(p.tile, p.sub);
  return (e ? e->level * 12 : 0) + g_mapTiles[p.tile].groundHeight[p.sub];
}

// An unknown element, a class outside 0 to 4 or a table entry of 0 all cost 50, so a gap in the
// table never makes ground free.
i32 VehicleMove(const ElementType* e, i32 moveClass) {
  if (!e || moveClass < 0 || moveClass > 4) return 50;
  return e->vehicleMove[moveClass] == 0 ? 50 : e->vehicleMove[moveClass];
}

// Keeps the 0 that VehicleMove replaces by 50. The drive step compares this value with 10, and the
// substitute would pass that test.
i32 RawVehicleMove(const ElementType* e, i32 moveClass) {
  return e && moveClass >= 0 && moveClass <= 4 ? e->vehicleMove[moveClass] : 0;
}

bool IsMineClearer(const Team* team) {
  const TeamType* type = team ? team_access::TypeOf(*team) : nullptr;
  return type && type->mineClearer != 0;
}

void Crush(const Position& p) {
  INT_ChangeTerrain(static_cast<u32>(p.tile), static_cast<i8>(p.sub), -1, -1, g_battleClock, 0, 0,
                    1, 0, 0, 1, 0);
}

bool Crushable(const ElementType* e) { return e && (e->flags & kCrushable); }

// The pixel at the centre of the element.
void CentrePixel(const Position& p, i32* x, i32* y) {
  *x = (p.tile % g_mapWidth) * 40 + (p.sub % 4) * 10 + 5;
  *y = (p.tile / g_mapWidth) * 40 + (p.sub / 4) * 10 + 5;
}

}  // namespace

// Returns 0 when the step cannot be made, otherwise at least 4. The out parameter receives what
// Veh_MayEnter reports about a refusal and stays 0 for the other failures, so a 0 there does not
// mean the step is possible.
i32 COM_VehicleStepDuration(Vehicle* v, u32 tile, i8 sub, u8 dir, u8* out) {
  u8 blocked = 0;
  u8* refusal = out ? out : &blocked;
  *refusal = 0;
  const VehicleType* type = Veh_TypeOf(v);
  if (!type || sub < 0 || sub > 15 || dir > 7 || !Veh_OnMap(static_cast<i32>(tile))) return 0;
  if (!Veh_MayEnter(v, static_cast<i32>(tile), static_cast<u8>(sub), dir, refusal, nullptr))
    return 0;
  const Position from{static_cast<i32>(tile), static_cast<u8>(sub)};
  Position centre{}, left{}, right{};
  i32 noSweep = -1;
  const i32 leftDir = Map_NextSweepDirection(dir, &noSweep, 0);
  noSweep = -1;
  const i32 rightDir = Map_NextSweepDirection(dir, &noSweep, 1);
  if (!StepFrom(from, dir, &centre) || !StepFrom(from, leftDir, &left) ||
      !StepFrom(from, rightDir, &right))
    return 0;

  const ElementType* c = Veh_ElementAt(centre.tile, centre.sub);
  const i32 moveClass = type->moveClass;
  // The element ahead weighs twice as much as the ones diagonally beside it: costs of 50, 100 and
  // 50 give (50 + 200 + 50) / 4 = 75.
  i64 cost = (static_cast<i64>(VehicleMove(Veh_ElementAt(left.tile, left.sub), moveClass)) +
              2 * static_cast<i64>(VehicleMove(c, moveClass)) +
              VehicleMove(Veh_ElementAt(right.tile, right.sub), moveClass)) /
             4;
  if (Veh_OnMap(static_cast<i32>(v->tile)) && v->subElement <= 15) {
    // Only climbing costs extra, one unit per unit of height; going down gives nothing back. A
    // road element ahead cancels the charge.
    const i32 rise = Height(centre) - Height({static_cast<i32>(v->tile), v->subElement});
    if (rise > 0 && !(c && (c->flags2 & kRoadElement))) cost += rise;
  }

  const i32 a = type->accel;
  if (a < 1 && v->speed <= 3 * a) return 0;
  // A standing vehicle is timed at 3 * a, the speed the drive step gives it when it starts to
  // accelerate. A cost of 75 at pace 30 takes 75 * 200 / 30 = 500.
  const i32 pace = std::max<i32>(v->speed, 3 * a);
  // A table with no acceleration and no top speed cannot give a pace.
  if (pace <= 0) return 0;
  i64 t = cost * 200 / pace;
  t = std::clamp<i64>(t, 2, 900);
  // Fire and bogging are added after the clamp, so the total may pass 900: the low four bits of
  // fire add up to 60, and bogging adds 10 or 20.
  t += (g_mapTiles[tile].fire & 15) * 4;
  if (v->bogLevel == 1 || v->bogLevel == 2) t += v->bogLevel * 10;
  if (t < 4) t = 4;
  // The mined tile tested is the one the vehicle stands on, not the one it is about to enter.
  if (IsMineClearer(Veh_CrewTeamOf(v)) && Veh_OnMap(static_cast<i32>(v->tile)) &&
      g_mapTiles[v->tile].mined && t < 30)
    t = 30;
  return static_cast<i32>(t);
}

// Carries out the step into the front element, if it may still be entered, and then refreshes the
// vehicle and its team in either case. A refused step costs the vehicle its speed but still
// reaches the victory, map exit and crossing checks at the end.
void COM_VehicleDriveStep(Battle* battle, Soldier* driver, Vehicle* v) {
  if (!v) return;
  Team* team = Veh_CrewTeamOf(v);
  const VehicleType* type = Veh_TypeOf(v);
  const Position front{static_cast<i32>(v->frontTile), v->frontSubElement};

  bool entered = false;
  if (type && Veh_OnMap(front.tile) && front.sub <= 15) {
    i32 noSweep = -1;
    const u8 toFront = Map_DirectionToPosition(static_cast<i32>(v->tile), static_cast<i8>(v->subElement),
                                               front.tile, static_cast<i8>(front.sub), &noSweep);
    u8 blocked = 0;
    // Entry is tried along the real direction to the front element, then along the hull's goal
    // heading; either is enough. Since entered is only set when type is known, the code below uses
    // type without testing it again.
    entered = Veh_MayEnter(v, front.tile, front.sub, toFront, &blocked, nullptr) ||
              Veh_MayEnter(v, front.tile, front.sub,
                           static_cast<u32>(Map_FacingToDirection(v->hullGoalFacing)), &blocked,
                           nullptr);
  }
  if (!entered) v->speed = 0;

  if (entered) {
    // Soldiers of the other side in the way.
    for (i32 d = -1; d < 8; ++d) {
      // The first pass, with d at -1, looks at the front element itself; the other eight look at
      // its neighbours.
      Position p = front;
      if (d >= 0 && !StepFrom(front, d, &p)) continue;
      const i32 free = Map_IsPositionFree(p.tile, static_cast<i8>(p.sub), -1, -1, 0);
      if ((free == 1 || free == 2) &&
          Map_OccupantSideAt(p.tile, static_cast<i8>(p.sub)) != static_cast<u8>(v->side)) {
        // The vehicle still has its old position here, which gives a soldier the direction to jump
        // away. After the move, the one in front would share the vehicle's element and jump at
        // random.
        const i16 result = COM_VehicleRunsOver(v, static_cast<u32>(p.tile), p.sub);
        if (driver) driver->infantryCasualtiesCaused = static_cast<u16>(driver->infantryCasualtiesCaused + 2 * result);
      }
    }

    // Needs the old and the new position together, so it has to come before v->tile is
    // overwritten.
    Map_MoveOccupant(front.tile, static_cast<i8>(front.sub), static_cast<i32>(v->tile),
                     static_cast<i8>(v->subElement), 3, static_cast<u8>(v->side));
    v->previousTile = v->tile;
    v->previousSubElement = v->subElement;
    v->tile = v->frontTile;
    v->subElement = v->frontSubElement;
    v->driveDirection = -1;

    const Position here{static_cast<i32>(v->tile), v->subElement};
    const i32 hull = Veh_HullDirection(v);
    Position left{}, right{};
    const bool hasLeft = StepFrom(here, Beside(hull, 0), &left);
    const bool hasRight = StepFrom(here, Beside(hull, 1), &right);
    const ElementType* leftType = hasLeft ? Veh_ElementAt(left.tile, left.sub) : nullptr;
    const ElementType* rightType = hasRight ? Veh_ElementAt(right.tile, right.sub) : nullptr;
    const ElementType* centreType = Veh_ElementAt(here.tile, here.sub);
    const i16 centreId = Map_ElementTypeAt(here.tile, here.sub);

    const bool trackGround = centreId == kTrackedGround || centreId == kFieldA || centreId == kFieldB;
    const bool vehicleTeam = team && team_access::IsVehicleTeam(*team);
    // The centre element counts only for a vehicle team, but a crushable element on either side is
    // enough for any crew. Once one qualifies, all three are crushed.
    if (trackGround &&
        ((vehicleTeam && Crushable(centreType)) || Crushable(leftType) || Crushable(rightType))) {
      Battle* log = g_battle;
      // A count of 0xFFFF is treated like a missing log. The count taken before crushing shows
      // afterwards whether a new record exists to carry the hull's direction.
      const i32 before = log && log->mapChangeLog && log->mapChangeCount != 0xFFFF ? log->mapChangeCount : 0;
      Crush(here);
      if (hasLeft) Crush(left);
      if (hasRight) Crush(right);
      // Only a record these crushes made takes the hull's direction.
      if (log && log->mapChangeLog && log->mapChangeCount != 0xFFFF && log->mapChangeCount > before)
        log->mapChangeLog[log->mapChangeCount - 1].facing = static_cast<u8>(hull);
      i32 x = 0, y = 0;
      CentrePixel(here, &x, &y);
      BView_AddDrawItem(3, centreId == kTrackedGround ? kTrackImage : kFieldTrackImage, -5, x, y);
    }

    auto bogOf = [](const ElementType* e) -> i64 { return e ? e->bog : 0; };
    const i64 b = bogOf(leftType) + bogOf(centreType) + bogOf(rightType);
    const i64 resistance = 6 - static_cast<i64>(type->bogResistance);
    // The first roll, when the ground can bog at all, frees the vehicle; the second bogs it.
    if (b == 0 || (Rand_Next() & 127) <= resistance) {
      if (v->bogLevel == 1) v->bogLevel = 0;
      else if (v->bogLevel == 2) v->bogLevel = 1;
    } else {
      const i32 roll = Rand_Next() & 127;
      // A resistance of 6 or more never bogs; the roll is drawn all the same.
      if (resistance > 0 && roll < b / resistance && v->bogLevel != 2) {
        if (v->bogLevel == 1) {
          v->bogLevel = 2;
          INT_TeamMessage(team, Res_GetString(kBogText), 3, centreId == kBogElement ? 31 : 30);
        } else if (v->bogLevel == 0) {
          v->bogLevel = 1;
        }
      }
    }

    auto breakOf = [](const ElementType* e) -> i64 { return e ? e->value27 : 0; };
    const i64 k = breakOf(leftType) + 2 * breakOf(centreType) + breakOf(rightType);
    // Every Drive step rolls for a breakdown.
    if ((Rand_Next() & 127) + type->moveClass / 2 < k / 4) {
      v->damageFlags = static_cast<u8>(v->damageFlags | kImmobilized);
      v->bogLevel = 3;
      // Drive state 2 leads straight into the braking branch below, which brings this -1 up to 0
      // within the same step.
      v->speed = -1;
      v->driveState = 2;
      if (type->moveClass == 4)
        INT_TeamMessage(team, Res_GetString(kTrackedBreakdownText), 2, 33);
      else
        INT_TeamMessage(team, Res_GetString(kWheeledBreakdownText), 2, 34);
    }

    const i32 top = type->speed;
    const i32 a = type->accel;
    if (v->driveState == 2) {
      // A quarter of top speed is lost per step: with top 100, a speed of 60 falls to 35, then 10,
      // then 0.
      v->speed = static_cast<i16>(std::max(0, v->speed - top / 4));
    } else if (top == 0) {
      // No top speed: nothing to accelerate toward.
      v->speed = 0;
    } else {
      i32 divisor;
      // The drive state sets which share of top speed to aim for: half in state 4, half or all in
      // state 5 depending on the ground, otherwise a third for a gun crew and a quarter for the
      // rest. State 3 is also capped at 50.
      if (v->driveState == 4) divisor = 2;
      else if (v->driveState == 5) divisor = RawVehicleMove(centreType, type->moveClass) > 10 ? 2 : 1;
      else divisor = team && team_access::IsGunCrew(*team) ? 3 : 4;
      i32 target = top / divisor;
      if (v->driveState == 3) target = std::min(target, 50);
      i32 speed = v->speed;
      if (speed < target) {
        // Gains shrink as speed nears the top: with top 200, a = 10 and speed 50, the step adds
        // 150 * 10 / 200 = 7.5, rounded to 8. A speed above the target drops to it at once,
        // without braking.
        if (speed < 3 * a) speed = 3 * a;
        else speed += static_cast<i32>(std::lround(static_cast<double>(top - speed) * a / top));
        speed = std::min(speed, target);
      } else {
        speed = target;
      }
      v->speed = static_cast<i16>(speed);
    }
  }

  Veh_Update(v);
  // Comes before the map exit test, which measures the distance from the team's own position to
  // its goal.
  TAI_UpdateTeamPosition(team);
  if (team && TAI_TeamCanLeaveMap(team, team->goalTile) &&
      Map_PositionDistance(static_cast<i32>(team->tile), static_cast<i8>(team->subElement),
                           static_cast<i32>(team->goalTile), static_cast<i8>(team->goalSubElement), 0) <= 6 &&
      Veh_IsMoveKind(team->currentActivity.kind) && INT_TeamReachedGoal(team))
    TAI_TeamLeavesMap(team);
  if (team) {
    COM_CheckVictoryLocation(battle, team);
    COM_CrossElement(team, v->driveState != 1 ? 1 : 0, static_cast<u8>(Veh_HullDirection(v)), v->tile,
                     v->subElement);
  }
}

void COM_TurnVehicle(Vehicle* v, Soldier* crewman) {
  Team* team = Veh_CrewTeamOf(v);
  if (!team) return;
  const VehicleType* type = Veh_TypeOf(v);
  const u32 seat = crewman ? Veh_CrewSeatOf(crewman, v) : 0;
  // Crew in seats 1 to 3 turn the turret if the type has more than one mount. Without a crewman
  // the seat is 0, so the hull turns.
  const i8 mount = (seat >= 1 && seat <= 3 && type && type->mountCount > 1) ? 1 : 0;
  const i32 current = mount ? v->turretFacing : v->hullFacing;
  const i32 goal = mount ? v->turretGoalFacing : v->hullGoalFacing;
  u16 next = 0;
  const i16 left = Map_TurnFacingToward(current, goal, &next);
  // A call turns by at most 8: with 20 left it moves 8 toward the goal, and with 0 left it takes
  // the goal facing exactly.
  const i32 facing =
      left == 0 ? goal : Map_AddFacing(current, std::min<i32>(left, 8), Map_TurnSense(current, goal));
  Veh_TurnToward(v, mount, facing, 0);
  // A hull with 21 or more still to turn grinds down the element it stands on and loses its speed.
  // Turret turns and crews that are not vehicle teams leave the ground alone.
  if (mount == 0 && left >= 21 && team_access::IsVehicleTeam(*team)) {
    Crush({static_cast<i32>(v->tile), v->subElement});
    v->speed = 0;
  }
  Veh_Update(v);
}

// Returns 1 only if SOL_SetHealth reports success, which the drive step turns into casualties for
// the driver. A soldier who is not caught jumps aside and yields 0, but with no element to jump to
// he is hit after all.
i16 COM_VehicleRunsOver(Vehicle* v, u32 tile, u8 sub) {
  if (!v) return 0;
  const ElementType* element = Veh_ElementAt(static_cast<i32>(tile), sub);
  if (!element || (element->flags & kSunkElement)) return 0;
  Soldier* s = SOL_FindSoldierAt(tile, sub);
  if (!s) return 0;
  Team* team = team_access::TeamAt(s->player, s->team);
  // Caught at speed: the dice decide only when the plain conditions hold.
  const bool caught = s->state != 33 && v->bogLevel != 1 && v->speed >= 30 &&
                      COM_RollDice512() * 2 > s->attrE;
  if (!caught) {
    i32 noSweep = -1;
    i32 away = Map_DirectionToPosition(static_cast<i32>(v->tile), static_cast<i8>(v->subElement),
                                       static_cast<i32>(tile), static_cast<i8>(sub), &noSweep);
    // Standing on the vehicle's own element he jumps any way.
    if (away > 7) away = Rand_Next() % 8;
    Position aside{};
    if (StepFrom({static_cast<i32>(tile), sub}, away, &aside)) {
      u8 posture = 0;
      u32 outTile = 0;
      u8 outSub = 0;
      // Only a nonzero duration matters here, as proof that the jump is possible; the posture and
      // position it fills in are not used.
      if (COM_StepDuration(s, SOL_ACT_MOVE_FAST, static_cast<u32>(aside.tile), static_cast<i8>(aside.sub),
                           &posture, &outTile, &outSub) != 0) {
        SoldierAction& leg = s->legAction;
        leg.code = SOL_ACT_MOVE_FAST;
        leg.duration = 1;
        // The jump replaces whatever leg action was under way, so its elapsed time must start
        // again from 0.
        leg.elapsed = 0;
        leg.targetTile = static_cast<u32>(aside.tile);
        leg.targetSubElement = aside.sub;
        leg.direction = static_cast<u8>(away);
        ++leg.sequence;
        return 0;
      }
    }
  }
  const i16 result = SOL_SetHealth(team, s, 4, 3) ? 1 : 0;
  INT_PlaySoundCue(kRunOverCue, team);
  return result;
}

void COM_VehicleOnElement(Team* team, u8 flag, u8 dir, u32 tile, u8 sub) {
  if (!team) return;
  Position at{static_cast<i32>(tile), sub};
  const bool clearer = IsMineClearer(team);
  if (clearer && flag) {
    // A mine clearer with the flag set works two elements ahead of the given one. If either step
    // leaves the map, nothing is cleared.
    if (!StepFrom(at, dir, &at) || !StepFrom(at, dir, &at)) return;
  }
  const ElementType* element = Veh_ElementAt(at.tile, at.sub);
  if (!element || !(element->flags2 & kMinedElement)) return;
  // A mine under a vehicle goes off one time in three, else it is cleared.
  if (Rand_Next() % 3 != 0) {
    Crush(at);
    return;
  }
  // A clearer sets off the ordinary mine without the heavy roll, and mineWarned keeps its value.
  if (clearer && flag) {
    COM_MineGoesOff(static_cast<u32>(at.tile), at.sub, kMineAmmo);
    return;
  }
  // One mine in three of those that go off under a vehicle is a heavy one.
  const u32 ammo = Rand_Next() % 3 == 0 ? kHeavyMineAmmo : kMineAmmo;
  COM_MineGoesOff(static_cast<u32>(at.tile), at.sub, ammo);
  team->mineWarned = 0;
}
