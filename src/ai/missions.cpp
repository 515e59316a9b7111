// Group missions: the active mission a group carries out with its timer, the route its step
// target follows, the end checks, and the action each member takes for it.
#include "ai/ai_local.h"

#include "core/random.h"

namespace {

// Any value outside 0 to 8 counts as no mission under way, and SAI_StepGroupMission then starts
// one from the beginning.
bool IsActive(i32 a) { return a >= 0 && a <= 8; }

// The timers in AI steps; each draws its own r where it is set.
i32 TimerDraw() { return static_cast<i32>(Rand_Next() % 6); }
// The draw takes off 0 to 5. With t = 2 the long timer runs from 27 to 32, the medium one from 11
// to 16 and the short one from 3 to 8.
i32 LongTimer(i32 t) { return 4 * t + 24 - TimerDraw(); }
i32 MediumTimer(i32 t) { return 2 * t + 12 - TimerDraw(); }
i32 ShortTimer(i32 t) { return t + 6 - TimerDraw(); }

void ClearMembersDone(AiGroup* group) {
  for (u8& done : group->memberDone) done = 0;
}

// Null for a unit without a group, so callers have to check before they use the result.
AiGroup* GroupOfUnit(const AiUnit* unit) {
  if (!unit || unit->player >= kAiPlayers || unit->groupIndex < 0 ||
      unit->groupIndex >= kAiGroups)
    return nullptr;
  return &g_aiCommander.groups[unit->player][unit->groupIndex];
}

bool SameTile(const AiLocation* a, const AiLocation* b) {
  return a->tileX == b->tileX && a->tileY == b->tileY;
}

// The group goes back to its anchor and holds there.
void FallBack(AiGroup* group) {
  Ai_FreeLocation(group->target);
  group->target = Ai_NewLocationCopy(&group->anchor);
  group->activeMission = 2;
  // The route and the step target led to the old target, so both are dropped; SAI_GroupAdvance
  // plans anew when it finds no route.
  Ai_GroupFreeRoute(group);
  Ai_GroupSetStepTarget(group, nullptr);
}

// A waypoint of the route takes another place; it stays in the chain.
void MoveWaypoint(AiLocation* waypoint, const AiLocation* place) {
  // The copy writes over the whole record, link included. Without saving next, the rest of the
  // route would be lost.
  AiLocation* next = waypoint->next;
  Ai_LocationCopyInit(waypoint, place);
  waypoint->next = next;
}

AiGoal* EngageOrHold(AiUnit* unit) {
  if (AiUnit* enemy = SAI_TargetFor(unit, 1, 0)) return SAI_Engage(unit, enemy);
  return SAI_HoldPosition(unit);
}

AiGoal* WithDuration(AiGoal* task, u16 duration) {
  if (task) task->duration = duration;
  return task;
}

// A move cost below 1 marks a place the unit cannot enter.
bool CanEnter(const AiUnit* unit, const AiLocation* place) {
  return Ai_LocMoveCost(unit->taskType, place, nullptr, false) >= 1;
}

// An active mission 3 holds unless the unit is one that may wait for its own choice.
AiGoal* HoldForMission3(AiUnit* unit) {
  if (AiUnit* enemy = SAI_TargetFor(unit, 1, 0)) return WithDuration(SAI_Engage(unit, enemy), 3);
  const i32 r = static_cast<i32>(Rand_Next() % 100);
  const u8 t = unit->taskType;
  const u8 posture = g_aiCommander.posture[g_aiCommander.aiSide];
  // Null lets the unit go on with its own manoeuvre. A vehicle gets that in half of the draws from
  // clock 31 on. With a posture of at most 2, type 6 gets it in 33 of 100 from clock 31 and guns
  // from clock 61.
  if (Ai_IsVehicleTaskType(t) && g_aiClock >= 31) {
    if (r < 50) return nullptr;
  } else if (posture <= 2 &&
             ((t == 6 && g_aiClock >= 31) || (Ai_IsGunTaskType(t) && g_aiClock >= 61))) {
    if (r < 33) return nullptr;
  }
  return WithDuration(SAI_HoldPosition(unit), 3);
}

// The member's place in the formation round the step target, where it may stand.
AiLocation FormationPlace(const AiUnit* unit, const AiGroup* group, i32 role) {
  const u8 side = g_aiCommander.aiSide;
  const i32 axis = g_aiCommander.axisDirection[side];
  AiLocation dest;
  Ai_LocationCopyInit(&dest, group->stepTarget);
  // Role 1 and any value not listed keep the step target itself.
  switch (role) {
    case 0: Ai_StepTilesAhead(&dest, axis, 2); break;
    case 2: Ai_StepTilesLeft(&dest, axis, 2); break;
    case 3: Ai_StepTilesRight(&dest, axis, 2); break;
    case 4: Ai_StepTilesBehind(&dest, axis, 2); break;
    default: break;
  }
  // Near an objective the member stands at the first tile it can enter on the way from the
  // objective to its place.
  if (const AiObjective* objective = SAI_ObjectiveNear(&dest, side, axis, 2)) {
    if (objective->location) {
      AiLocation p;
      Ai_LocationCopyInit(&p, objective->location);
      // The walk takes at least one step, so the objective's own tile is not chosen. If it gets to
      // the formation place without finding a tile to enter, dest stays as it was.
      do {
        if (Ai_StepTileToward(&p, &dest) < 0) break;
      } while (!CanEnter(unit, &p) && !SameTile(&p, &dest));
      if (!SameTile(&p, &dest)) Ai_LocationCopyInit(&dest, &p);
    }
  }
  // A place that cannot be entered is moved tile by tile toward the unit. If that ends at the
  // unit's own tile, or still on one it cannot enter, the step target takes its place.
  while (!CanEnter(unit, &dest) && !SameTile(&dest, unit->location))
    if (Ai_StepTileToward(&dest, unit->location) < 0) break;
  if (!CanEnter(unit, &dest) || SameTile(&dest, unit->location))
    Ai_LocationCopyInit(&dest, group->stepTarget);
  return dest;
}

// The route's waypoint after the one on the step target's tile; null when there is none.
const AiLocation* WaypointAfterStep(const AiGroup* group) {
  for (const AiLocation* w = group->route; w; w = w->next)
    if (SameTile(w, group->stepTarget)) return w->next;
  return nullptr;
}

bool ShouldMove(const AiUnit* unit, const AiLocation* dest, const AiLocation* next) {
  if (unit->vehicleValue == 0) return false;
  // Less than two tiles away counts as being in place, which keeps members from shuffling about.
  if (Ai_TileChebyshevDistance(dest, unit->location) < 2) return false;
  // A member at least as near to the next waypoint as its place has nothing to gain.
  if (next &&
      Ai_TileChebyshevDistance(unit->location, next) <= Ai_TileChebyshevDistance(dest, next))
    return false;
  return !(unit->taskType == 6 && (unit->senseFlags & 0x8000) &&
           Ai_LocationBuilding(unit->location) >= 0);
}

AiGoal* MoveTo(AiUnit* unit, const AiLocation* dest, u16 speed) {
  AiGoal* goal = unit->goal;
  if (!goal) return nullptr;
  goal->routeSpeed = speed;
  // From speed 3 on the goal also takes style 14, with which types 17 to 19 hide on arrival
  // instead of defending.
  if (speed >= 3) goal->style = 14;
  SAI_FreeMovePlan(unit);
  u8* allowed = SAI_UsableCells(unit, nullptr, 0);
  unit->routeRequest = SAI_NewRouteRequest(unit->location, static_cast<i16>(goal->routeSpeed),
                                           allowed, unit->player, unit->moverClass,
                                           unit->taskType, dest, nullptr,
                                           Ai_UnitIgnoresMarks(unit));
  // The request owns the cell set once it is made; without a request the set is freed here.
  if (!unit->routeRequest) Ai_FreeCellBitSet(allowed);
  AiGoal* task = nullptr;
  if (unit->routeRequest && SAI_SearchRoute(unit->routeRequest)) {
    // The destination changes only when a route was found, so a failed search leaves the goal's
    // own place untouched.
    if (goal->destination)
      Ai_LocationCopyInit(goal->destination, dest);
    else
      goal->destination = Ai_NewLocationCopy(dest);
    task = SAI_PlanMove(unit);
  }
  SAI_FreeMovePlan(unit);
  return task;
}

AiGoal* FormationAction(AiUnit* unit, AiGroup* group) {
  const i32 index = Ai_GroupMemberIndex(group, unit);
  if (index < 0) return nullptr;
  if (group->stepTarget) {
    const u8 t = unit->taskType;
    u16 speed = 1;
    // Foot moves at 3 when in contact or when the posture is at least 2, otherwise at 2; the other
    // types keep 1.
    if (Ai_IsFootTaskType(t))
      speed = (unit->senseFlags & AIS_IN_CONTACT) ||
                      g_aiCommander.posture[g_aiCommander.aiSide] >= 2
                  ? 3
                  : 2;
    const AiLocation dest = FormationPlace(unit, group, group->memberRole[index]);
    if (ShouldMove(unit, &dest, WaypointAfterStep(group))) {
      if (AiGoal* task = MoveTo(unit, &dest, speed)) return task;
    }
  }
  // Reached when the member is in place and also when no move could be planned, so a member that
  // cannot get there does not hold up the end of the mission.
  if (SAI_GroupMissionApplies(unit->player, unit)) SAI_MarkMemberDone(unit);
  return EngageOrHold(unit);
}

}  // namespace

// An active mission goes on to its next stage, any other value starts the group's mission. False
// means that the mission has no stage to go to. The end check in SAI_CheckGroupMissions sets
// missionEnded, which is cleared here.
bool SAI_StepGroupMission(AiGroup* group, i32 tempo) {
  if (!group) return false;
  // -1 means no time limit. The branches below set a timer where the stage has one, so the reset
  // has to come before them.
  group->missionTime = -1;
  const i32 a = group->activeMission;
  const i32 m = group->mission;
  const bool target = group->target != nullptr;
  if (IsActive(a)) {
    switch (m) {
      case 0:
      case 1:
        // The group has finished the last stage of its mission and asks for a new plan. For
        // missions 0 and 1 that stage is the mission itself, for the others it is 0.
        if (a == m) {
          group->replan = 1;
        } else if (target) {
          SAI_GroupAdvance(group);
        } else {
          group->activeMission = static_cast<i8>(m);
          group->missionTime = LongTimer(tempo);
        }
        break;
      case 2:
      case 4:
      case 5:
        if (a == 0) {
          group->replan = 1;
        } else if (target) {
          SAI_GroupAdvance(group);
        } else {
          group->activeMission = 0;
          group->missionTime = m == 2 ? LongTimer(tempo) : ShortTimer(tempo);
        }
        break;
      case 6:
        if (a == 0) {
          // Recent contact stops the advance of mission 6 even with a target left, and the group
          // goes into its timed last stage.
          group->replan = 1;
        } else if (target && !Ai_GroupRecentContact(group)) {
          SAI_GroupAdvance(group);
        } else {
          group->activeMission = 0;
          group->missionTime = ShortTimer(tempo);
        }
        break;
      case 8:
        if (a == 0) {
          // Contact during the advance, or the end of stage 8, sends the group back to its anchor
          // as stage 2. From there it advances while it has a target, then spends a long timer in
          // stage 0 before it asks for a new plan.
          group->replan = 1;
        } else if (a == 8 || (a == 4 && Ai_GroupRecentContact(group))) {
          FallBack(group);
        } else if (target) {
          SAI_GroupAdvance(group);
        } else {
          group->activeMission = a == 4 ? 8 : 0;
          if (a == 2) group->missionTime = LongTimer(tempo);
        }
        break;
      default:
        return false;
    }
    // The old end and done marks are wiped, or the next check would end the new stage at once.
    group->missionEnded = 0;
    ClearMembersDone(group);
    group->missionStart = g_aiClock;
    return true;
  }
  switch (m) {
    case 0:
    case 1:
      if (target) {
        // The stage is set before the advance, because a failed route plan sets activeMission to 0
        // and that result has to stand.
        group->activeMission = 4;
        SAI_GroupAdvance(group);
      } else {
        group->activeMission = static_cast<i8>(m);
        group->missionTime = LongTimer(tempo);
      }
      break;
    case 2:
    case 3:
    case 7:
      // These missions run without a time limit and without an advance.
      group->activeMission = static_cast<i8>(m);
      break;
    case 4:
    case 5:
    case 6:
      if (target) {
        group->activeMission = static_cast<i8>(m);
        SAI_GroupAdvance(group);
      } else {
        group->activeMission = 0;
        group->missionTime = m == 6 ? MediumTimer(tempo) : ShortTimer(tempo);
      }
      break;
    case 8:
      if (target) {
        group->activeMission = 4;
        SAI_GroupAdvance(group);
      } else {
        group->activeMission = 0;
        group->missionTime = LongTimer(tempo);
      }
      break;
    default:
      return false;
  }
  group->missionStart = g_aiClock;
  return true;
}

bool SAI_GroupPlanRoute(AiGroup* group) {
  if (!group || !group->target) return false;
  for (;;) {
    if (AiLocation* route = SAI_FindRoute(&group->centre, group->target,
                                          static_cast<i8>(g_aiCommander.aiSide), 1, 2)) {
      // The old route is freed only when a new one is in hand. routeNext then points into the same
      // chain and owns nothing.
      Ai_GroupFreeRoute(group);
      group->route = route;
      group->routeNext = route;
      Ai_GroupSetStepTarget(group, route);
      return true;
    }
    // A target no route reaches is pulled toward the group tile by tile.
    if (Ai_WithinCells(group->target, &group->centre, 1)) break;
    if (Ai_StepTileToward(group->target, &group->centre) < 0) break;
  }
  Ai_GroupEndMission(group);
  Ai_GroupFreeRoute(group);
  group->activeMission = 0;
  // A short stay of 1 to 6 steps before the group is looked at again.
  group->missionTime = 6 - TimerDraw();
  Ai_GroupSetStepTarget(group, nullptr);
  return false;
}

bool SAI_GroupAdvance(AiGroup* group) {
  if (!group) return false;
  const i32 m = group->mission;
  if (!IsActive(m) || m == 3 || m == 7 || !Ai_CellInGrid(group->target)) return false;
  if (!group->route && !SAI_GroupPlanRoute(group)) return false;
  const AiLocation* centre = &group->centre;
  AiLocation* w = group->routeNext;
  AiLocation* passed = nullptr;
  // Waypoints up to 4 tiles from the centre count as passed, but the last one and the target are
  // not skipped. passed remembers the latest one skipped.
  while (w && w->next && !Ai_SamePlace(w, group->target) &&
         Ai_TileChebyshevDistance(w, centre) <= 4) {
    passed = w;
    w = w->next;
  }
  const AiLocation* step = w ? w : group->target;
  if (Ai_TileChebyshevDistance(step, centre) > 4) {
    // Strung out: the members gather one cell from the centre toward the step target.
    if (passed) group->routeNext = passed;
    // A copy is needed: with nothing passed, step is the very waypoint that is moved to the centre
    // below, and its direction would be lost.
    AiLocation toward;
    Ai_LocationCopyInit(&toward, step);
    if (AiLocation* gather = group->routeNext) {
      MoveWaypoint(gather, centre);
      Ai_StepCellToward(gather, &toward);
      Ai_GroupSetStepTarget(group, gather);
    } else {
      AiLocation gatherAt;
      Ai_LocationCopyInit(&gatherAt, centre);
      Ai_StepCellToward(&gatherAt, &toward);
      Ai_GroupSetStepTarget(group, &gatherAt);
    }
  } else {
    group->routeNext = w;
    Ai_GroupSetStepTarget(group, step);
  }
  // The advance is looked at again after 6 steps, whichever way the step target was set.
  group->missionTime = 6;
  return true;
}

void SAI_CheckGroupMissions() {
  const u8 side = g_aiCommander.aiSide;
  if (side > 1) return;
  const AiProfileScope timed(kAiSlotGroupMissions);
  for (AiGroup& group : g_aiCommander.groups[side]) {
    bool anyGood = false, allDone = true;
    // Only members with good morale count, both for the group being fit and for all being done; a
    // broken member cannot delay the end.
    for (i32 i = 0; i < kAiGroups; ++i) {
      const AiUnit* u = group.members[i];
      if (!u || !u->goodMorale) continue;
      anyGood = true;
      if (!group.memberDone[i]) allDone = false;
    }
    // A group without such a member is passed over before its centre is worked out, so its mission
    // is not ended here either.
    if (!anyGood) continue;
    SAI_GroupComputeCentre(&group);
    const i32 a = group.activeMission;
    const i32 m = group.mission;
    if (!IsActive(a) || group.missionEnded) continue;
    // Counted from the start of the stage: begun at 10 with a time of 6, it is up at 16.
    const bool timeUp =
        group.missionTime != -1 && g_aiClock - group.missionStart >= group.missionTime;
    // These stages end early on contact; in the other pairs of mission and stage contact alone
    // does not end anything.
    const bool contactEnds = (m == 2 && a == 2) || (m == 6 && a == 4) ||
                             (m == 8 && (a == 8 || a == 4));
    if (timeUp || (contactEnds && Ai_GroupRecentContact(&group)) || allDone)
      group.missionEnded = 1;
  }
}

AiGoal* SAI_ChooseUnitAction(AiUnit* unit) {
  if (!unit || unit->player != g_aiCommander.aiSide) return nullptr;
  AiGroup* group = GroupOfUnit(unit);
  if (!group) return nullptr;
  switch (group->activeMission) {
    case 0:
    case 2:
    case 8:
      return EngageOrHold(unit);
    case 1:
      // Stage 1 holds without looking for a target, unlike the stages above.
      return WithDuration(SAI_HoldPosition(unit), 3);
    case 3:
      return HoldForMission3(unit);
    case 4:
    case 5:
    case 6:
      return FormationAction(unit, group);
    default:
      return nullptr;
  }
}

// Only the computer's own side qualifies, with an operation from 1 to 17 other than 8. Stage 7 is
// left out, so its members act by their own choice.
bool SAI_GroupMissionApplies(i32 player, const AiUnit* unit) {
  if (player < 0 || player >= kAiPlayers || player != g_aiCommander.aiSide) return false;
  const u8 operation = g_aiCommander.operation[player];
  if (operation < 1 || operation > 17 || operation == 8) return false;
  if (!unit || unit->groupIndex < 0 || unit->groupIndex >= kAiGroups) return false;
  const i32 a = g_aiCommander.groups[player][unit->groupIndex].activeMission;
  return IsActive(a) && a != 7;
}

void SAI_MarkMemberDone(AiUnit* unit) {
  AiGroup* group = GroupOfUnit(unit);
  if (!group) return;
  const i32 index = Ai_GroupMemberIndex(group, unit);
  // A unit that is not among the group's members is ignored, as there is no slot to mark.
  if (index >= 0) group->memberDone[index] = 1;
}
