// The computer unit's manoeuvre: the goal's step function (choose a cell, rate it, find a
// route, plan the legs), the behaviour selectors that may answer first, reserves, the
// headquarters joining its troops, the overrun of foot units, and the small position
// helpers of the candidate choice.
#include "ai/ai_local.h"

#include "core/random.h"
#include "data/data.h"

#include <algorithm>

namespace {

// The load fills bits 23 to 30 of cellFlags, eight bits wide, so a cell holds 0 to 255. Bit 31 and
// the bits below 23 belong to others and have to survive each write.
constexpr u32 kLoadShift = 23;
constexpr u32 kLoadMask = 0xFFu << kLoadShift;
constexpr i32 kExposedDefence = 53;  // a defence level below it leaves a unit exposed
// An exclusive bound: a unit whose maxFirepowerArmour is 3000 or more is not picked as a reserve,
// even when too few others are left.
constexpr i32 kReserveFirepowerLimit = 3000;

// Masking with 1 keeps the result a valid index into the two-entry side tables: 0 gives 1 and 1
// gives 0.
i32 EnemyOf(const AiUnit* unit) { return 1 - (unit->side & 1); }
bool InContact(const AiUnit* unit) { return (unit->senseFlags & AIS_IN_CONTACT) != 0; }
i32 Defence(const AiUnit* unit) {
  return static_cast<i32>(Ai_LocDefence(unit->taskType, unit->location, -1));
}
// The match is exact, so a contact one step old no longer counts.
bool FiredAtThisStep(const AiUnit* unit) {
  return unit->lastContactTime == static_cast<u32>(g_aiClock);
}
// A player outside the table gets 2, which is under the threshold of 3 that both the foot and the
// gun selector use.
u8 PostureOf(i32 player) {
  return player >= 0 && player < kAiPlayers ? g_aiCommander.posture[player] : u8{2};
}

// Callers must expect null: a missing team, a side without a table and an index outside that table
// all end here.
const TeamType* TeamTypeOf(const Team* team) {
  if (!team || team->side > 1 || !g_teamTypes[team->side]) return nullptr;
  if (team->teamType < 0 || team->teamType >= g_teamTypeCount[team->side]) return nullptr;
  return &g_teamTypes[team->side][team->teamType];
}

AiGoal* EngageOrNull(AiUnit* unit, AiUnit* target) {
  return target ? SAI_Engage(unit, target) : nullptr;
}
AiGoal* EngageOrHold(AiUnit* unit, AiUnit* target) {
  return target ? SAI_Engage(unit, target) : SAI_HoldPosition(unit);
}

// An enemy is known when one of the enemy side's units is in contact or a contact mark;
// a mark of a presumed position alone does not count.
bool EnemyKnown(const AiUnit* unit) {
  for (const AiUnit* e = g_aiSideAllUnits[EnemyOf(unit)]; e; e = e->nextOfSide) {
    if (e->senseFlags & AIS_PRESUMED_MARK) continue;
    if (!e->isReal || InContact(e)) return true;
  }
  return false;
}

// Unlike EnemyKnown this walks the list of real units, so a contact mark alone does not make it
// true.
bool EnemyRealInContact(const AiUnit* unit) {
  for (const AiUnit* e = g_aiSideUnits[EnemyOf(unit)]; e; e = e->nextRealOfSide)
    if (InContact(e)) return true;
  return false;
}

// The team test needs two real units; as soon as one of the pair is a mark, only the view from
// cell to cell can be asked.
bool InSight(const AiUnit* unit, const AiUnit* enemy) {
  if (unit->isReal && enemy->isReal) return Ai_TeamKnownAndSeen(unit->team, enemy->team);
  return Ai_CellsSeeEachOther(unit->location, enemy->location, unit->isVehicle, enemy->isVehicle);
}

// The vehicle, heavy and gun selectors: engage when a known enemy of the kind is in sight
// and within reach.
template <typename Kind>
AiGoal* EngageSightedEnemy(AiUnit* unit, Kind kind) {
  // The enemy found here is only the trigger. Whom to engage is left to SAI_TargetFor, which may
  // name another unit, and the first match ends the walk even when that call yields no target.
  for (AiUnit* e = g_aiSideAllUnits[EnemyOf(unit)]; e; e = e->nextOfSide) {
    if (!Ai_IsKnown(e) || !kind(e)) continue;
    if (!InSight(unit, e) || !Ai_WithinFireRange(unit, unit->location, e->location)) continue;
    return EngageOrNull(unit, SAI_TargetFor(unit, 1, 0));
  }
  return nullptr;
}

// The place a friend stands in or is bound for.
const AiLocation* BoundFor(const AiUnit* u) {
  // The goal's destination goes before that of the current leg, since a leg may cover only part of
  // the way. A goal without a destination falls through to the leg, then to the present place.
  if (u->goal && (u->goal->type == GOAL_MOVE || u->goal->type == GOAL_MANOEUVRE) &&
      u->goal->destination)
    return u->goal->destination;
  if (u->taskGoal && u->taskGoal->type == GOAL_MOVE_LEG && u->taskGoal->destination)
    return u->taskGoal->destination;
  return u->location;
}

void AddLoad(const AiLocation* place, i32 amount) {
  AiCell* cell = Ai_CellOf(place);
  if (!cell || amount <= 0) return;
  // The sum is capped at 255, so 250 + 10 gives 255. Without the cap it would carry into bit 31 of
  // cellFlags.
  const i32 load = static_cast<i32>((cell->cellFlags & kLoadMask) >> kLoadShift);
  const u32 sum = static_cast<u32>(std::min(255, load + amount));
  cell->cellFlags = (cell->cellFlags & ~kLoadMask) | (sum << kLoadShift);
}

// Cells are numbered row by row, eight to a byte. On a grid 10 wide, cell (3, 2) is bit 23: byte
// 2, mask 0x80. Cells off the grid are ignored, so callers may pass neighbours of an edge cell
// unchecked.
void SetCellBit(u8* set, i32 x, i32 y, bool on) {
  if (!set || x < 0 || y < 0 || x >= g_aiGridWidth || y >= g_aiGridHeight) return;
  const i32 bit = y * g_aiGridWidth + x;
  const u8 mask = static_cast<u8>(1u << (bit % 8));
  set[bit / 8] = static_cast<u8>(on ? set[bit / 8] | mask : set[bit / 8] & ~mask);
}

// Each step begins without a rating cursor; one left from the step before would point into work
// that is already finished.
void Advance(AiGoal* goal) {
  goal->ratingCursor = nullptr;
  ++goal->moveStep;
}

// The manoeuvre gives up: the goal ends with 10 and the unit waits a little.
AiGoal* GiveUp(AiUnit* unit) {
  // Callers return this result at once and do not touch the goal again, because it has been ended
  // here.
  SAI_FreeMovePlan(unit);
  SAI_EndAssignedGoal(unit, 10);
  Ai_SetUnitStepped(unit, true);
  return SAI_GoalWait(unit, 2);
}

// The route request aims at the goal's destination alone; a search already under way
// keeps its records, which take the new place.
void AimRequest(RouteRequest* request, const AiLocation* destination) {
  if (!request || !destination) return;
  if (!request->waypoints) {
    request->waypoints = Ai_NewLocationCopy(destination);
  } else {
    Ai_LocationAssign(request->waypoints, destination);
  }
  // finalGoal points at the waypoints record itself, not at a second copy, so assigning a new
  // place to that record moves both.
  request->finalGoal = request->waypoints;
}

// Back to a search not yet begun: no route found so far, the first leg next.
void ClearRequestSearch(RouteRequest* request) {
  if (!request) return;
  // The route is a handle with -1 for none. Its nodes have to be given back before the handle is
  // overwritten, or nothing would refer to them any more.
  if (request->route >= 0) Ai_FreeRouteNodes(static_cast<u16>(request->route));
  request->route = -1;
  request->nodeCount = 0;
  request->from = request->start;
  // StepSearch takes a null target as a search that has failed, so setting it again is what lets
  // the search run once more.
  request->target = request->waypoints;
}

// The candidate at the destination failed: the next one takes its place (its whole place,
// or only its cell), or the manoeuvre gives up when none is left.
AiGoal* DropDestination(AiUnit* unit, AiGoal* goal, bool cellOnly) {
  // The failed place leaves the list first, so that the head of the list is the replacement copied
  // below.
  goal->candidates = Ai_RemoveCandidateAt(goal->candidates, goal->destination);
  Ai_SetUnitStepped(unit, true);
  if (!goal->candidates) return GiveUp(unit);
  if (cellOnly) {
    Ai_LocationSetCellOf(goal->destination, &goal->candidates->location);
  } else {
    Ai_LocationCopyInit(goal->destination, &goal->candidates->location);
  }
  SAI_AimFromDestination(unit);
  // Back to rating the routes, not to choosing cells: the remaining candidates are kept and the
  // one now at the destination is tried with them.
  goal->moveStep = 3;
  goal->ratingCursor = nullptr;
  ClearRequestSearch(unit->routeRequest);
  return nullptr;
}

// Returns a task when a selector answers, otherwise null with the route request prepared and the
// next step set. A task from SAI_BehaviourCommand leaves the manoeuvre goal standing, while one
// from SAI_ChooseBehaviour ends it with 9.
AiGoal* StepStart(AiUnit* unit, AiGoal* goal) {
  Ai_RefreshUnitReach(unit);
  goal->ratingCursor = nullptr;
  if (Ai_Is17To19TaskType(unit->taskType)) {
    if (AiGoal* task = SAI_BehaviourCommand(unit)) {
      SAI_FreeMovePlan(unit);
      Ai_SetUnitStepped(unit, true);
      return task;
    }
  }
  if (AiGoal* task = SAI_ChooseBehaviour(unit)) {
    SAI_FreeMovePlan(unit);
    SAI_EndAssignedGoal(unit, 9);
    Ai_SetUnitStepped(unit, true);
    return task;
  }
  // With a vehicleValue of 0, SAI_ChooseBehaviour has already looked for a target and found
  // nothing to do, so there is no point in preparing a route.
  if (unit->vehicleValue < 1) return GiveUp(unit);
  // SAI_StartManoeuvreRoute overwrites unit->routeRequest without looking at the old value, so the
  // old plan has to go first.
  SAI_FreeMovePlan(unit);
  SAI_StartManoeuvreRoute(unit);
  Advance(goal);
  return nullptr;
}

// There are three outcomes. A finished search moves on to planning; an unfinished one that still
// has a target stays in this step and goes on at the next call; one without a target, or a missing
// request, costs the candidate its place.
AiGoal* StepSearch(AiUnit* unit, AiGoal* goal) {
  RouteRequest* request = unit->routeRequest;
  // The request was made in step 0, before the candidates were chosen, so it has to be aimed at
  // the present destination here.
  AimRequest(request, goal->destination);
  const bool done = request && SAI_SearchRoute(request);
  if (!done && (!request || !request->target)) return DropDestination(unit, goal, false);
  if (done) Advance(goal);
  return nullptr;
}

AiGoal* StepPlan(AiUnit* unit, AiGoal* goal) {
  goal->ratingCursor = nullptr;
  // Within one tile there is no leg worth planning, so the goal goes straight to the arrival step.
  if (Ai_WithinTiles(unit->location, goal->destination, 1)) {
    goal->moveStep = 6;
    return nullptr;
  }
  const RouteRequest* request = unit->routeRequest;
  // The route was searched from the request's start cell. If the unit has since left that cell the
  // route no longer fits, and the whole choice starts again.
  if (!request || !Ai_SameCell(request->start, unit->location)) {
    goal->moveStep = 0;
    return nullptr;
  }
  AiGoal* task = SAI_PlanMove(unit);
  if (!task) return DropDestination(unit, goal, true);
  // The candidates are freed only once a plan exists, because DropDestination above still needs
  // them when planning fails.
  Ai_FreeCandidateList(&goal->candidates);
  // No leg may outlast the goal: with a goal duration of 15, a leg of 20 is cut to 15 and one of 8
  // stays. The walk stops at the first entry that is not a movement leg.
  for (AiGoal* leg = task; leg && leg->type == GOAL_MOVE_LEG; leg = leg->next)
    leg->duration = std::min(leg->duration, goal->duration);
  Advance(goal);
  return task;
}

// The task type 4 unit does not stay to shoot at something beyond the next cell.
bool FarShot(const AiUnit* unit, const AiGoal* task) {
  if (!task) return false;
  const AiLocation* at = nullptr;
  // Fire at a location counts whatever stands there, but an attack on a unit counts only against
  // foot. For other tasks the place stays null and the answer is false, so the task is kept.
  if (task->type == GOAL_FIRE_AT_LOCATION) {
    at = task->targetLocation;
  } else if (task->type == GOAL_ATTACK_UNIT && task->targetUnit &&
             Ai_IsFootTaskType(task->targetUnit->taskType)) {
    at = task->targetUnit->location;
  }
  return at && Ai_CellDistance(unit->location, at) > 1;
}

// Units of types 17 to 19 take a fixed stance and end the goal with 0. For the others the
// reconsidered task passes through the type 4 check and then the overrun, either of which may
// replace it, and the goal ends with 7.
AiGoal* StepArrived(AiUnit* unit, AiGoal* goal) {
  goal->ratingCursor = nullptr;
  if (Ai_Is17To19TaskType(unit->taskType)) {
    AiGoal* task = goal->style == 14 ? SAI_GoalHide(unit, 3, -1) : SAI_GoalDefend(unit, -1, 1, 3);
    SAI_FreeMovePlan(unit);
    SAI_EndAssignedGoal(unit, 0);
    Ai_SetUnitStepped(unit, true);
    return task;
  }
  AiGoal* task = SAI_ReconsiderAfterMove(unit);
  if (unit->taskType == 4 && FarShot(unit, task)) {
    // The rejected task belongs to this function and is freed before the pointer takes the hide
    // goal.
    SAI_FreeGoal(task);
    task = SAI_GoalHide(unit, 1, -1);
  }
  task = SAI_OverrunFoot(unit, task);
  SAI_FreeMovePlan(unit);
  SAI_EndAssignedGoal(unit, 7);
  if (!task) {
    task = Ai_IsFootTaskType(unit->taskType) ? SAI_GoalHide(unit, 3, -1)
                                             : SAI_GoalDefend(unit, -1, 1, 3);
  }
  Ai_SetUnitStepped(unit, true);
  return task;
}

}  // namespace

// ---------------------------------------------------------------------------
// The manoeuvre goal

AiGoal* SAI_GoalManoeuvre(AiUnit* unit) {
  AiGoal* goal = SAI_NewGoal(unit, GOAL_MANOEUVRE);
  if (!goal) return nullptr;
  goal->duration = Ai_IsFootTaskType(unit->taskType) ? 25 : 15;
  // The same choice by moverClass is made for the request in SAI_StartManoeuvreRoute; the two have
  // to be changed together, or goal and route search would use different speeds.
  goal->routeSpeed = unit->moverClass == 1 || unit->moverClass == 2 ? 0 : 4;
  goal->attitude = SAI_ChooseAttitude(unit);
  return goal;
}

// Runs one step of the goal per call. Null means that no task is ready yet and the next call goes
// on from moveStep; a task is either the planned legs or the stance or action that ends the
// manoeuvre.
AiGoal* SAI_RunManoeuvre(AiUnit* unit) {
  if (!unit || !unit->goal) return nullptr;
  SAI_YieldToFrame();
  // A group mission takes precedence over the unit's own steps. If it gives no task, the unit
  // manoeuvres by its own choice.
  if (SAI_GroupMissionApplies(unit->player, unit)) {
    if (AiGoal* task = SAI_ChooseUnitAction(unit)) return task;
  }
  // The goal is read only now, since the group action above works on the unit and may have changed
  // it.
  AiGoal* goal = unit->goal;
  if (!goal) return nullptr;
  switch (goal->moveStep) {
    case 0:
      return StepStart(unit, goal);
    case 1:
      goal->ratingCursor = nullptr;
      if (SAI_ChooseCandidateCell(unit)) Advance(goal);
      return nullptr;
    case 2:
      // The cursor is left alone here and in step 3, so a rating that is spread over several calls
      // can resume; Advance clears it at the end.
      if (SAI_RateCandidateTargets(unit)) Advance(goal);
      return nullptr;
    case 3: {
      const i32 report = SAI_RateCandidateRoutes(unit);
      if (report == 0) return nullptr;
      // Already standing at the chosen place: nothing to search or plan.
      if (report == 1 && Ai_SamePlace(unit->location, goal->destination)) {
        // Advance adds one more, so 5 here leads to step 6, the arrival.
        goal->moveStep = 5;
        Ai_FreeCandidateList(&goal->candidates);
      }
      Advance(goal);
      return nullptr;
    }
    case 4:
      return StepSearch(unit, goal);
    case 5:
      return StepPlan(unit, goal);
    case 6:
      return StepArrived(unit, goal);
    default:
      // An unknown step starts the manoeuvre over instead of leaving the goal stuck.
      goal->moveStep = 0;
      goal->ratingCursor = nullptr;
      return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Behaviours

AiGoal* SAI_ChooseBehaviour(AiUnit* unit) {
  // Null means that no behaviour answers, and StepStart then goes on with the manoeuvre.
  if (!unit) return nullptr;
  if (unit->vehicleValue == 0) return EngageOrNull(unit, SAI_TargetFor(unit, 1, 0));
  const u8 t = unit->taskType;
  if (!EnemyKnown(unit)) {
    const u8 attitude = unit->goal ? unit->goal->attitude : 2;
    // hold is a chance out of 128. A vehicle with attitude 1 that meets no other rule gets 52 - 26
    // = 26, about one in five. A gun with attitude 2 and no deduction gets 110 + 33 = 143, above
    // any draw, so it holds every time.
    i32 hold = attitude == 0 ? 26 : attitude == 1 ? 52 : 110;
    if (Ai_IsFootTaskType(t) && Defence(unit) < 52) hold -= 33;
    if (t == 7 || t == 20 || Ai_IsGunTaskType(t)) hold += 33;
    if (Ai_IsVehicleTaskType(t)) hold -= attitude == 2 || attitude == 3 ? 13 : 26;
    if (Rand_Next() % 128 < hold) return SAI_HoldPosition(unit);
  }
  if (t <= 6 || t == 17) return SAI_BehaviourFoot(unit);
  if (t == 7 || t == 20) return SAI_BehaviourFireUnit(unit);
  // These types are split by armament: with a weapon of kind 2 they act as fire units, otherwise
  // as vehicles.
  if (t == 8 || t == 9 || t == 10 || t == 18)
    return Ai_UnitHasWeaponKind(unit, 2) ? SAI_BehaviourFireUnit(unit) : SAI_BehaviourVehicle(unit);
  if (Ai_IsClass1TaskType(t)) return SAI_BehaviourHeavy(unit);
  if (Ai_IsGunTaskType(t)) return SAI_BehaviourGun(unit);
  return nullptr;
}

AiGoal* SAI_HoldPosition(AiUnit* unit) {
  if (!unit) return nullptr;
  const bool foot = Ai_IsFootTaskType(unit->taskType);
  u16 duration;
  // The flag is cleared as it is used, so this longer first hold is not repeated at the next call.
  if (unit->senseFlags & AIS_NEVER_HELD) {
    duration = 5;
    unit->senseFlags &= ~AIS_NEVER_HELD;
  } else if (!foot || Ai_Is17To19TaskType(unit->taskType)) {
    duration = 3;
  } else {
    // An exposed unit holds for 1 only, so it soon chooses again: defence 52 gives 1, defence 53
    // gives 5.
    duration = Defence(unit) < kExposedDefence ? 1 : 5;
  }
  return foot ? SAI_GoalHide(unit, duration, -1) : SAI_GoalDefend(unit, -1, 0, duration);
}

// SAI_BehaviourFoot writes out the same condition with <= 52, which is equal for whole numbers; a
// change to kExposedDefence has to be carried over there.
bool SAI_IsExposedFoot(const AiUnit* unit) {
  return unit && Ai_IsFootTaskType(unit->taskType) && unit->taskType != 7 &&
         unit->controlMode == 0 && Defence(unit) < kExposedDefence;
}

AiGoal* SAI_BehaviourFoot(AiUnit* unit) {
  if (!unit) return nullptr;
  if (FiredAtThisStep(unit) && Ai_IsFootTaskType(unit->taskType) && unit->taskType != 7 &&
      unit->controlMode == 0 && Defence(unit) <= 52) {
    if (AiUnit* target = SAI_TargetFor(unit, 1, 0)) return SAI_Engage(unit, target);
  }
  if (!EnemyRealInContact(unit)) {
    // This picks the reserves of the whole player afresh, this unit included, so it must run
    // before the flag is read on the next line.
    const i32 picked = SAI_PickReserves(unit->player);
    if (unit->flags & AIU_RESERVE) return nullptr;
    // Without any reserve the unit waits for a start time by type: type 1 defends while the clock
    // is below 4, type 2 below 2, the others below 6.
    if (picked == 0) {
      const i32 until = unit->taskType == 1 ? 4 : unit->taskType == 2 ? 2 : 6;
      if (g_aiClock < until) return SAI_GoalDefend(unit, -1, 0, 1);
    } else if (Defence(unit) >= 52) {
      return SAI_GoalDefend(unit, -1, 0, 1);
    }
  } else {
    const TeamType* type = unit->isReal ? TeamTypeOf(unit->team) : nullptr;
    if (type && type->value74[5] == 3) {
      if (AiUnit* target = SAI_TargetFor(unit, 1, 0)) return SAI_Engage(unit, target);
    }
  }
  if (Ai_LocationBuilding(unit->location) < 0) return nullptr;
  if (PostureOf(unit->player) <= 2) return nullptr;
  const i32 side = unit->side & 1;
  const i32 enemy = 1 - side;
  const i32 all = Ai_CountUnitsOfPlayer(unit->player, side);
  // Half of the player's units, or two thirds for type 6: with 9 units that is 4, or 6 for type 6.
  const i32 n = unit->taskType == 6 ? all * 2 / 3 : all / 2;
  const i32 e = Ai_CountUnitsInContact(enemy) + Ai_UnitLosses(enemy);
  const i32 o = Ai_CountPlayerUnitsInContact(unit->player, side) + Ai_UnitLosses(side);
  // The unit is released to manoeuvre only when both sides are engaged heavily enough. With 10
  // units n is 5: e = 6 and o = 5 release it, while e = 6 and o = 4 keep it engaging or holding.
  if (e > n && o >= n) return nullptr;
  return EngageOrHold(unit, SAI_TargetFor(unit, 0, 0));
}

i32 SAI_PickReserves(i32 player) {
  // The commander's operations keep their reserve in group 0; until they exist no player
  // has an operation and every side picks its own.
  const i32 side = g_aiSim.playerToSide(static_cast<i8>(player));
  if (!Ai_IsSide(side)) return 0;
  auto eligible = [player](const AiUnit* u) {
    return u->player == player && (u->taskType == 1 || u->taskType == 2) && u->goodMorale;
  };
  i32 n = 0;
  // The old flags are cleared before the choice, because the passes below skip units that already
  // carry one.
  for (AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide) {
    if (u->player != player) continue;
    u->flags &= ~AIU_RESERVE;
    if (eligible(u)) ++n;
  }
  // A quarter of the eligible units, but at least two, and no more than there are: 1 gives 1, 5
  // gives 2, 12 gives 3.
  const i32 k = std::min(n, std::max(2, n / 4));
  i32 picked = 0;
  for (i32 i = 0; i < k; ++i) {
    AiUnit* weakest = nullptr;
    i32 lowest = kReserveFirepowerLimit;
    // Each pass finds the weakest unit not yet flagged. On equal values the earlier one in the
    // list stays, as only a lower value replaces it.
    for (AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide) {
      if (!eligible(u) || (u->flags & AIU_RESERVE) || u->maxFirepowerArmour >= lowest) continue;
      weakest = u;
      lowest = u->maxFirepowerArmour;
    }
    if (!weakest) break;
    weakest->flags |= AIU_RESERVE;
    ++picked;
  }
  return picked;
}

AiGoal* SAI_BehaviourCommand(AiUnit* unit) {
  if (!unit || !Ai_Is17To19TaskType(unit->taskType)) return nullptr;
  // Drawn before the early exits, although only the joining test uses it; moving it would change
  // the sequence of random draws.
  const i32 roll = Rand_Next() % 100;
  if (g_aiClock < 6) return EngageOrHold(unit, SAI_TargetFor(unit, 0, 0));
  if (FiredAtThisStep(unit) && SAI_IsExposedFoot(unit)) {
    if (AiUnit* target = SAI_TargetFor(unit, 1, 0)) return SAI_Engage(unit, target);
  }
  const i32 sizeClass = unit->team ? g_aiSim.teamSizeClass(unit->team) : 0;
  const i32 radius = sizeClass >= 0 && sizeClass < 9 ? g_commandRadius[sizeClass] : 0;
  i32 near = 0;
  const AiUnit* join = nullptr;
  i32 joinK = 0, joinScore = 0;
  for (const AiUnit* u = g_aiSideUnits[unit->side & 1]; u; u = u->nextRealOfSide) {
    if (u == unit || u->player != unit->player || Ai_Is17To19TaskType(u->taskType)) continue;
    const i32 t = u->team ? g_aiSim.traitToRating(u->team->avgMorale) : 0;
    const i32 d = Ai_TileChebyshevDistance(unit->location, u->location);
    // The distance beyond radius / 8 in steps of three tiles, rounded up. With radius 24, a friend
    // 10 tiles away gives (10 - 3 + 2) / 3 = 3 and one 3 tiles away gives 0, which counts as near.
    const i32 k = (d - radius / 8 + 2) / 3;
    if (k < 1) {
      ++near;
    } else if (t < 3 && (!join || t + k < joinScore || (t + k == joinScore && k < joinK))) {
      join = u;
      joinK = k;
      joinScore = t + k;
    }
  }
  // Each near friend lowers the chance to move by a tenth: none near leaves 90 in 100, four leave
  // 50, and nine or more rule it out.
  if (join && roll >= (near + 1) * 10) {
    AiLocation target{};
    Ai_LocationCopyInit(&target, unit->location);
    bool stepped = true;
    // The goal lies joinK cells along the way to the friend, not at the friend itself. A step that
    // fails drops the whole move.
    for (i32 i = 0; i < joinK && stepped; ++i)
      stepped = Ai_StepCellToward(&target, join->location) >= 0;
    if (stepped) {
      AiGoal* goal = unit->goal;
      if (goal) {
        if (unit->taskType == 17) {
          goal->routeSpeed = InContact(unit) ? 3 : 2;
          if (InContact(unit)) goal->style = 14;
        } else {
          goal->routeSpeed = 1;
        }
      }
      SAI_FreeMovePlan(unit);
      u8* allowed = SAI_UsableCells(unit, nullptr, 0);
      unit->routeRequest = SAI_NewRouteRequest(
          unit->location, static_cast<i16>(goal ? goal->routeSpeed : 2), allowed, unit->player,
          unit->moverClass, unit->taskType, &target, nullptr, Ai_UnitIgnoresMarks(unit));
      // The request takes over the cell set; only when none was made does it have to be freed
      // here.
      if (!unit->routeRequest) Ai_FreeCellBitSet(allowed);
      AiGoal* task = nullptr;
      // The search gets a single call. If it does not finish in it, the move is given up and the
      // unit looks for a target instead.
      if (unit->routeRequest && SAI_SearchRoute(unit->routeRequest) && goal) {
        Ai_LocationCopyInit(goal->destination, &target);
        task = SAI_PlanMove(unit);
      }
      SAI_FreeMovePlan(unit);
      if (task) return task;
    }
  }
  if (AiUnit* target = SAI_TargetFor(unit, 0, 0)) return SAI_Engage(unit, target);
  // For types 18 and 19 null passes the choice on to SAI_ChooseBehaviour in StepStart.
  return unit->taskType == 17 ? SAI_HoldPosition(unit) : nullptr;
}

AiGoal* SAI_BehaviourFireUnit(AiUnit* unit) {
  if (!unit) return nullptr;
  // Null lets the unit manoeuvre: when it is in contact and not a vehicle, or when it stands in a
  // building.
  if ((InContact(unit) && !Ai_IsVehicleTaskType(unit->taskType)) ||
      Ai_LocationBuilding(unit->location) >= 0)
    return nullptr;
  if (AiUnit* target = SAI_TargetFor(unit, 1, 0)) return SAI_Engage(unit, target);
  return g_aiClock < 15 ? SAI_HoldPosition(unit) : nullptr;
}

AiGoal* SAI_BehaviourVehicle(AiUnit* unit) {
  if (!unit) return nullptr;
  return EngageSightedEnemy(unit, [](const AiUnit*) { return true; });
}

AiGoal* SAI_BehaviourHeavy(AiUnit* unit) {
  if (!unit) return nullptr;
  return EngageSightedEnemy(unit, [](const AiUnit* e) { return Ai_IsHeavyTaskType(e->taskType); });
}

AiGoal* SAI_BehaviourGun(AiUnit* unit) {
  if (!unit) return nullptr;
  if (AiGoal* task = EngageSightedEnemy(unit, [](const AiUnit* e) { return e->moverClass == 3; }))
    return task;
  return PostureOf(unit->player) >= 3 ? SAI_HoldPosition(unit) : nullptr;
}

AiGoal* SAI_OverrunFoot(AiUnit* unit, AiGoal* task) {
  if (!unit || !task || task->type != GOAL_ATTACK_UNIT || !Ai_IsClass1TaskType(unit->taskType))
    return task;
  AiUnit* target = task->targetUnit;
  if (!target || !target->location || !Ai_IsFootTaskType(target->taskType) ||
      Ai_CellDistance(unit->location, target->location) > 1)
    return task;
  // 255 becomes -1 in the cast below and stands for no direction, since within one cell there is
  // none to give.
  const u8 d = Ai_SameCell(unit->location, target->location)
                   ? u8{255}
                   : Ai_DirectionTo(unit->location, task->destination);
  const u32 cover =
      g_aiSim.tileCoverLevel(target->taskType, target->location->tileIndex, static_cast<i8>(d));
  const u32 cost = Ai_LocMoveCost(unit->taskType, unit->location, target->location, false);
  // The overrun needs cover below 40 and a move cost from 1 to 24. A target on the unit's own tile
  // leaves no way to go.
  if (cover >= 40 || cost < 1 || cost > 24 || Ai_LocationSameTile(unit->location, target->location))
    return task;
  // The leg is made before the attack is freed, so that a failure leaves the original task intact.
  // The caller gets exactly one of the two.
  AiGoal* leg = SAI_StartMovementLeg(unit, target->location, -1, 3, 3);
  if (!leg) return task;
  SAI_FreeGoal(task);
  return leg;
}

void SAI_StartManoeuvreRoute(AiUnit* unit) {
  if (!unit || !unit->location) return;
  u8* allowed = SAI_UsableCells(unit, nullptr, 0);
  if (allowed && unit->team) {
    for (const AiUnit* e = g_aiSideUnits[EnemyOf(unit)]; e; e = e->nextRealOfSide) {
      if (e->moverClass == 0 || (e->flags & AIU_FIXED) || !e->team || !e->location) continue;
      // Only enemies in a neighbouring cell matter here; one in the unit's own cell cannot be
      // avoided by the route.
      if (Ai_CellDistance(unit->location, e->location) > 1 ||
          Ai_SameCell(unit->location, e->location))
        continue;
      // A result other than 0 leaves the enemy's surroundings open. Where the unit's fire has no
      // effect, the block of 3 by 3 cells round that enemy is closed.
      if (g_aiSim.fireEffectOn(unit->team, nullptr, e->team, 40, 1, 255, 0, nullptr, -1) != 0)
        continue;
      for (i32 dx = -1; dx <= 1; ++dx)
        for (i32 dy = -1; dy <= 1; ++dy)
          SetCellBit(allowed, e->location->cellX + dx, e->location->cellY + dy, false);
    }
  }
  const AiLocation* destination = unit->goal ? unit->goal->destination : nullptr;
  // This has to follow the blocking: the enemy is in a neighbouring cell, so its block covers the
  // unit's own cell and would shut the route's start. The destination is opened again for the same
  // reason.
  SetCellBit(allowed, Ai_UnitCellX(unit), Ai_UnitCellY(unit), true);
  if (destination) SetCellBit(allowed, destination->cellX, destination->cellY, true);
  const i16 k = unit->moverClass == 1 || unit->moverClass == 2 ? 0 : 4;
  unit->routeRequest =
      SAI_NewRouteRequest(unit->location, k, allowed, unit->player, unit->moverClass,
                          unit->taskType, destination, nullptr, Ai_UnitIgnoresMarks(unit));
  if (!unit->routeRequest) Ai_FreeCellBitSet(allowed);
}

// ---------------------------------------------------------------------------
// Position helpers of the candidate choice

i32 Ai_CellThreat(i32 side, const AiLocation* place, u32 vehicle) {
  // Only the low seven bits are kept, so the result runs from 0 to 127.
  return static_cast<i32>(Ai_ThreatValue(Ai_CellOf(place), side, vehicle ? 1 : 0) & 0x7Fu);
}

void Ai_UpdateCellLoads(AiUnit* unit) {
  // The loads are rebuilt from nothing at each call. They are cleared even when there is no unit,
  // which then leaves them all at zero.
  for (i32 x = 0; x < g_aiGridWidth; ++x)
    for (i32 y = 0; y < g_aiGridHeight; ++y)
      if (AiCell* cell = Ai_CellAt(x, y)) cell->cellFlags &= ~kLoadMask;
  if (!unit || !Ai_IsSide(unit->side)) return;
  for (const AiUnit* u = g_aiSideUnits[unit->side]; u; u = u->nextRealOfSide) {
    if (u == unit || !u->location) continue;
    const AiLocation* here = u->location;
    const AiLocation* bound =
        u->goal && (u->goal->type == GOAL_MOVE || u->goal->type == GOAL_MANOEUVRE)
            ? u->goal->destination
            : nullptr;
    const AiLocation* leg =
        u->taskGoal && u->taskGoal->type == GOAL_MOVE_LEG ? u->taskGoal->destination : nullptr;
    // A unit loads its place, its destination and its current leg, but each cell once. With
    // sizeClass 3, standing in A, bound for B and on a leg ending in B, it adds 3 to A and 3 to B.
    AddLoad(here, u->sizeClass);
    if (bound && !Ai_SameCell(bound, here)) AddLoad(bound, u->sizeClass);
    if (leg && !Ai_SameCell(leg, here) && !(bound && Ai_SameCell(leg, bound)))
      AddLoad(leg, u->sizeClass);
  }
}

// Each unit counts for a single place, the one BoundFor gives, so a unit leaving this cell for
// another is not counted here.
i32 Ai_SoldiersHeadingTo(i32 player, i32 side, const AiLocation* place, const AiUnit* except) {
  if (!Ai_IsSide(side) || !place) return 0;
  i32 n = 0;
  for (const AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide)
    if (u != except && u->player == player && Ai_SameCell(BoundFor(u), place)) n += u->soldierCount;
  return n;
}

// True when the second score is the larger: (3, 5) gives true, (5, 3) and (4, 4) give false.
bool Ai_ScoreGreater(i16 a, i16 b) { return b > a; }
