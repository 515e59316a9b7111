// The strategic tick: the AI clock, the late re-planning before the end time, the
// computer's support rolls, the review of every unit's task goal and one goal step per
// call; the units' rounds and the manoeuvre token; the profiling slots.
#include "ai/ai_local.h"

#include "battle/battle.h"
#include "core/random.h"
#include "data/data.h"
#include "front/front.h"
#include "platform/platform.h"

#include <cstdio>

// Drives the computer's thinking in small slices. Each SAI_Tick sets the clock, re-plans when a
// late window opens, rolls for support, reviews all task goals and then spends its budget on
// commander or unit steps, letting the frame run in between. A unit's assigned goal is turned into
// a task goal by SAI_StepUnitGoal, flagged as pending and later collected through
// SAI_NextTaskGoalForOrder. The two sides alternate through g_aiTurnSide, and flags on the units
// record who wants a step, who has had one and who holds the manoeuvre token.
i32 g_aiClock{};
u32 g_aiTickCount{};
u8 g_aiTurnSide{};
// The two late flags are latches: set once the window's re-planning is done, cleared while the
// window is shut, so each opening re-plans once.
u8 g_aiLateReplan1200{};
u8 g_aiLateReplan3000{};
AiProfileSlot g_aiProfile[10]{};
const char* const g_aiProfileNames[10] = {"SAI_ONE", "SAI_TWO",  "SAI_THREE", "ONE_TAI",
                                          "TWO_TAI", "THREE_TAI", "UI_ONE",   "UI_TWO",
                                          "UI_THREE", "UI_FOUR"};

namespace {
u64 PerformanceCounter();
}  // namespace
u64 (*g_aiProfileCounter)() = PerformanceCounter;

namespace {

constexpr i32 kProfileSlots = 10;
constexpr i32 kBootCamp = 4;
// Both windows are in battle clock units, 100 to one AI step: 12 and 30 steps before the end.
constexpr i32 kLateWindowNear = 1200;
constexpr i32 kLateWindowFar = 3000;
constexpr i32 kFireReportMessage = 32001;
constexpr i32 kNothingToDismountMessage = 32323;

// True while the frame pump runs inside a tick; entry points test it so that the pump cannot start
// a second tick within the first.
bool g_insideYield = false;

u64 PerformanceCounter() { return static_cast<u64>(sys::performance_counter()); }

u64 Counter() { return g_aiProfileCounter ? g_aiProfileCounter() : PerformanceCounter(); }

bool IsBootCamp() { return g_gameState && g_gameState->gameKind == kBootCamp; }

bool UnderComputer(const AiUnit* unit) { return unit->controlMode == 0; }

bool IsFixed(const AiUnit* unit) { return (unit->flags & AIU_FIXED) != 0; }

void MarkStepped(AiUnit* unit) { unit->flags |= AIU_STEPPED; }

// AI steps since the goal was made (the clock never runs back, but a goal of a later
// battle must not wrap to a huge age).
i64 Age(const AiGoal* goal) {
  return static_cast<i64>(g_aiClock) - static_cast<i64>(goal->createTime);
}

bool IsType(const AiGoal* goal, u32 type) { return goal && goal->type == type; }

u32 ExposureCode(const AiUnit* unit) {
  // Without a team or a callback the code is 2, which lets autonomous goals step and keeps the
  // unit wanting steps.
  return unit->team && g_aiSim.teamExposureCode ? g_aiSim.teamExposureCode(unit->team) : 2;
}

// Stores the outcome handler's answer as the team's goal, as the simulation does with its
// own reports.
void Resume(AiUnit* unit, AiGoal* task, i32 reason) {
  AiGoal* now = SAI_OnGoalOutcome(task, reason);
  if (unit->team) unit->team->goal = now;
}

void EndOrResume(AiUnit* unit, i32 reason) {
  // A task with a next goal is chained: the outcome handler decides what follows instead of the
  // task simply ending. The caller makes sure that taskGoal is set.
  if (unit->taskGoal->next)
    Resume(unit, unit->taskGoal, reason);
  else
    SAI_EndTaskGoal(unit, reason);
}

void CancelComputerGoals() {
  for (AiUnit* u = g_aiActiveUnits; u; u = u->nextActive) {
    // Units under a player's control keep their goals through the late re-planning.
    if (!u->isReal || !UnderComputer(u)) continue;
    SAI_EndAssignedGoal(u, 2);
    SAI_EndTaskGoal(u, 2);
  }
}

// A late window opens when the end time is set and at most `window` clock units away.
bool InLateWindow(i32 endTime, i32 clock, i32 window) {
  // With an end time of 10000 and a window of 1200, it opens at clock 8800 and stays open past the
  // end, where the difference turns negative.
  return endTime != 0 && static_cast<i64>(endTime) - clock <= window;
}

void RollSupport() {
  // The commander keeps its slots in the order A, D, B, C; they are rolled A, B, C, D.
  AiCommander::SupportSlot* slots = g_aiCommander.support;
  // Kinds 6 and 7 select slots A and B. These two face another roll inside the call: a best weight
  // of 64 gives 20% of 25%, about 5% a step. Random numbers are drawn only for armed slots.
  if (slots[0].armed && Rand_Aux() % 100 < 20) SAI_FireSupportAB(6);
  if (slots[2].armed && Rand_Aux() % 100 < 20) SAI_FireSupportAB(7);
  if (slots[3].armed && Rand_Aux() % 100 < 50) SAI_FireSupportC();
  if (slots[1].armed && Rand_Aux() % 100 < 50) SAI_FireSupportD();
}

// The target of an attack task is still known to this side.
bool TargetStillKnown(const AiUnit* target) {
  if (!target || !(target->senseFlags & AIS_IN_CONTACT)) return false;
  // The visibility test applies to real targets only; for the others, contact is enough.
  if (target->isReal && SAI_UnitVisibilityToLocal(target, nullptr) == 0) return false;
  return true;
}

// Rules 10 and 11: the unit turns to a target it must deal with first.
void TurnToTarget(AiUnit* unit) {
  SAI_EndTaskGoal(unit, 27);
  AiUnit* target = SAI_TargetFor(unit, 1, 0);
  AiGoal* task = target ? SAI_Engage(unit, target) : SAI_HoldPosition(unit);
  // The new task is stored only if the slot is empty, so a goal put there in the meantime is not
  // overwritten.
  if (task && !unit->taskGoal) unit->taskGoal = task;
  MarkStepped(unit);
}

// Rule 5, the second half: the attack becomes fire at the place the target was last
// known, or the chained goal resumes.
void LoseTarget(AiUnit* unit) {
  AiGoal* task = unit->taskGoal;
  if (task->next) {
    Resume(unit, task, 2);
    return;
  }
  AiUnit* target = task->targetUnit;
  // The fire goal is built before the attack ends, because the place and the sector are read from
  // the old task and its target.
  const AiLocation* place = target && target->location ? target->location : task->targetLocation;
  AiGoal* fire = place ? SAI_GoalFireAtLocation(unit, place, 0) : nullptr;
  if (fire) {
    if (target && fire->destination) {
      const i8 sector = SAI_FireSector(unit, target);
      if (sector != fire->destination->subTile) Ai_LocationSetSubTile(fire->destination, sector);
    }
    // A duration of 1 lets rule 9 end this fire after one AI step.
    fire->duration = 1;
  }
  SAI_EndTaskGoal(unit, 2);
  if (fire) {
    // If ending the attack has already led to another task, that one stays and the unused fire
    // goal must be freed here.
    if (!unit->taskGoal)
      unit->taskGoal = fire;
    else
      SAI_FreeGoal(fire);
  }
}

bool ReportsFireMessage(const AiUnit* unit) { return unit->playerWord && !IsFixed(unit); }

// The review of one unit: the first rule that applies.
void ReviewUnit(AiUnit* u) {
  if (IsBootCamp() && Boot_OnGoalReport(u)) {  // 1
    SAI_EndAssignedGoal(u, 0);
    SAI_EndTaskGoal(u, 5);
    return;
  }
  AiGoal* t = u->taskGoal;
  if (!t) return;  // 2
  if (u->vehicleValue == 0 && t->type == GOAL_MOVE_LEG) {  // 3
    SAI_EndTaskGoal(u, 10);
    return;
  }
  AiUnit* target = t->targetUnit;
  // This rule does not end the review. It keeps the stored place current, and LoseTarget falls
  // back on it when the target no longer has a location.
  if (t->type == GOAL_ATTACK_UNIT && target && target->location)  // 4
    Ai_LocationAssign(t->targetLocation, target->location);

  if (t->type == GOAL_ATTACK_UNIT) {  // 5
    // An attack of the unit's own choosing that has produced no fire report is given up after 3
    // steps: made at 50, it ends at 53.
    if (t->autonomous && Ai_GoalFireReports(t) == 0 && Age(t) >= 3) {
      EndOrResume(u, 2);
      return;
    }
    if (!TargetStillKnown(target) && UnderComputer(u)) {
      LoseTarget(u);
      return;
    }
  }
  // This ends the task only under the computer. A player's unit goes on firing and is dealt with
  // at its fourth report, near the end of the review.
  if (Ai_UnitHasWeaponKind(u, 2) && t->type == GOAL_FIRE_AT_LOCATION &&
      Ai_GoalFireReports(t) >= 3 && UnderComputer(u)) {  // 6
    SAI_EndTaskGoal(u, 0);
    return;
  }
  if (u->taskType == 5 && (t->type == GOAL_ATTACK_UNIT || t->type == GOAL_FIRE_AT_LOCATION) &&
      Ai_GoalFireReports(t) >= 4) {  // 7
    SAI_EndTaskGoal(u, 0);
    if (ReportsFireMessage(u)) {
      SAI_TeamMessageId(kFireReportMessage, u, 3);
      if (IsType(u->goal, GOAL_FIRE)) SAI_EndAssignedGoal(u, 2);
    }
    return;
  }
  if (t->type == GOAL_FIRE_AT_LOCATION && t->smoke && !(u->senseFlags & AIS_CAN_FIRE)) {  // 8
    SAI_EndTaskGoal(u, 29);
    return;
  }
  if (UnderComputer(u) && Age(t) >= t->duration) {  // 9
    EndOrResume(u, 5);
    return;
  }
  const bool onLeg = t->type == GOAL_MOVE_LEG;
  const bool attacking = t->type == GOAL_ATTACK_UNIT && target;
  const u8 tt = u->taskType;
  // A unit already attacking a class 1 target is left alone; one on the move, or attacking
  // something else, is turned.
  if ((tt == 4 || Ai_IsGunTaskType(tt)) && Ai_UnitMayReact(u) &&
      (onLeg || (attacking && !Ai_IsClass1TaskType(target->taskType))) &&
      SAI_HasArmourTargetInView(u)) {  // 10
    TurnToTarget(u);
    return;
  }
  // The present attack goes on if its target is of a heavy type or has a fire level of 26 or more
  // against this unit.
  if (Ai_IsClass1TaskType(tt) && Ai_UnitMayReact(u) &&
      (onLeg || (attacking && !Ai_IsHeavyTaskType(target->taskType) &&
                 Ai_UnitFirepowerLevel(target, target->taskType, nullptr, u, tt, nullptr) < 26)) &&
      SAI_HasHeavyTargetInView(u)) {  // 11
    TurnToTarget(u);
    return;
  }
  AiGoal* g = u->goal;
  if (onLeg && t->autonomous && IsType(g, GOAL_MANOEUVRE) && u->player == g_aiCommander.aiSide &&
      u->groupIndex >= 1 && u->groupIndex <= 3) {  // 12
    // The engagement is put in front of the leg through next, so the leg can be resumed
    // afterwards. If no enemy or no task comes of it, the review goes on below.
    const i32 mission = Ai_GroupMission(u);
    if ((mission == 4 && Ai_GroupRecentContact(u)) || (mission == 6 && Ai_GroupExposed(u))) {
      AiUnit* enemy = SAI_TargetFor(u, 1, 0);
      AiGoal* task = enemy ? SAI_Engage(u, enemy) : nullptr;
      if (task) {
        task->next = t;
        u->taskGoal = task;
        MarkStepped(u);
        return;
      }
    }
  }
  // From here on the rules concern the assigned goal.
  if (!g) return;  // 13
  if (g->type == GOAL_FIRE_AT_LOCATION && g->smoke && !(u->senseFlags & AIS_CAN_FIRE)) {
    SAI_EndTaskGoal(u, 2);
    SAI_EndAssignedGoal(u, 2);
    return;
  }
  if (t->type == GOAL_ATTACK_UNIT && g->type == GOAL_FIRE && target && target->location)
    Ai_LocationAssign(g->targetLocation, target->location);
  // The report count goes back to 0 and the task lives on, so the player is told after every
  // fourth report, not on each review.
  if (Ai_UnitHasWeaponKind(u, 2) && t->type == GOAL_FIRE_AT_LOCATION &&
      Ai_GoalFireReports(t) >= 4 && g->type == GOAL_FIRE) {
    Ai_SetGoalFireReports(t, 0);
    if (ReportsFireMessage(u)) SAI_TeamMessageId(kFireReportMessage, u, 3);
  } else if (UnderComputer(u) && Age(g) >= g->duration) {
    SAI_EndAssignedGoal(u, 2);
  }
}

bool IsManoeuvring(const AiUnit* unit) {
  return (unit->flags & AIU_WANTS_STEPS) && !(unit->flags & AIU_DEMOTED) &&
         IsType(unit->goal, GOAL_MANOEUVRE);
}

AiUnit* FirstManoeuvring(i32 side) {
  for (AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide)
    if (IsManoeuvring(u)) return u;
  return nullptr;
}

// The goal a held unit keeps while it stands: facing 255 takes the builder's default.
i8 GoalFacing(const AiGoal* goal) {
  return goal->facing >= 0 && goal->facing <= 7 ? goal->facing : static_cast<i8>(-1);
}

AiGoal* StepFacingTask(AiUnit* unit, const AiGoal* goal, bool hide) {
  // A facing outside 0 to 7 becomes the unit's present facing, where GoalFacing would pass on -1.
  const i8 facing = goal->facing >= 0 && goal->facing <= 7 ? goal->facing : unit->facing;
  AiGoal* task = hide ? SAI_GoalHide(unit, 0, facing) : SAI_GoalHold(unit, 0, facing);
  if (task) task->autonomous = goal->autonomous;
  return task;
}

AiGoal* StepFireOrder(AiUnit* unit, const AiGoal* goal) {
  AiGoal* task = goal->targetUnit ? SAI_GoalAttackUnit(unit, goal->targetUnit)
                                  : SAI_GoalFireAtLocation(unit, goal->destination, goal->smoke);
  if (task) {
    // Clearing autonomous exempts ordered fire from being dropped for lack of reports, and the
    // long duration keeps the age rule from ending it early.
    task->autonomous = 0;
    task->duration = 16000;
  }
  return task;
}

// The step function of the assigned goal's type.
AiGoal* StepGoal(AiUnit* unit, AiGoal* goal) {
  // Each case turns the assigned goal into a task goal or ends it. Dismounting and defending are
  // not marked as stepped here; SAI_StepUnitGoal marks them if a task results.
  switch (goal->type) {
    case GOAL_MOVE:
    case GOAL_MOVE_TO_MOUNT:
      MarkStepped(unit);
      return SAI_UpdateMovement(unit);
    case GOAL_DISMOUNT:
      return SAI_StepDismount(unit);
    case GOAL_WAIT:
      MarkStepped(unit);
      return SAI_GoalWait(unit, 1);
    case GOAL_ATTACK_UNIT:
      MarkStepped(unit);
      if (goal->targetUnit) return SAI_GoalAttackUnit(unit, goal->targetUnit);
      // An attack without a target cannot be carried out, so the assigned goal ends rather than
      // being tried again each round.
      SAI_EndAssignedGoal(unit, 6);
      return nullptr;
    case GOAL_FIRE_AT_LOCATION:
      MarkStepped(unit);
      return SAI_GoalFireAtLocation(unit, goal->destination, goal->smoke);
    case GOAL_MANOEUVRE:
      MarkStepped(unit);
      return SAI_RunManoeuvre(unit);
    case GOAL_DEFEND: {
      AiGoal* task = SAI_GoalDefend(unit, GoalFacing(goal), 0, 1000);
      if (task) task->autonomous = goal->autonomous;
      return task;
    }
    case GOAL_DIG_IN:
      MarkStepped(unit);
      return StepFacingTask(unit, goal, false);
    case GOAL_HIDE:
      MarkStepped(unit);
      return StepFacingTask(unit, goal, true);
    case GOAL_FIRE:
      MarkStepped(unit);
      return StepFireOrder(unit, goal);
    default:
      MarkStepped(unit);
      SAI_EndAssignedGoal(unit, 2);
      return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Profiling

void SAI_ClearProfileTimers() {
  for (AiProfileSlot& slot : g_aiProfile) slot = AiProfileSlot{};
}

void SAI_StartProfileTimer(i32 slot) {
  if (slot < 0 || slot >= kProfileSlots) return;
  g_aiProfile[slot].start = Counter();
  g_aiProfile[slot].paused = 0;
}

void SAI_StopProfileTimer(i32 slot) {
  if (slot < 0 || slot >= kProfileSlots) return;
  AiProfileSlot& s = g_aiProfile[slot];
  // start holds only the latest stretch, paused the earlier ones. Started at 100, yielding at 130,
  // resumed at 500 and stopped at 520, the interval is 20 + 30 = 50.
  const u64 interval = Counter() - s.start + s.paused;
  s.last = interval;
  s.total += interval;
  s.count += 1;
  s.average = s.total / s.count;
  if (interval > s.longest) s.longest = interval;
}

// The time the pump takes is left out of slot 0: what ran before each yield is added to
// the paused part, so several yields in one tick all count.
void SAI_YieldToFrame() {
  AiProfileSlot& s = g_aiProfile[0];
  s.paused += Counter() - s.start;
  g_insideYield = true;
  if (g_aiSim.pumpDuringStep) g_aiSim.pumpDuringStep();
  g_insideYield = false;
  s.start = Counter();
}

bool SAI_InsideYield() { return g_insideYield; }

bool Ai_EnteredInsideYield(const char* entry) {
  // Returns true if the caller must leave at once. Debug builds also raise an assertion that names
  // the entry point.
  if (!g_insideYield) return false;
#ifndef NDEBUG
  char text[128];
  std::snprintf(text, sizeof text, "%s entered while the strategic tick lets the frame run.",
                entry);
  Err_Assert(text, __FILE__, __LINE__, 1);
#else
  (void)entry;
#endif
  return true;
}

u8 SAI_InEndPhase() { return g_aiLateReplan3000; }
u8 SAI_LateReplanDone1200() { return g_aiLateReplan1200; }

// ---------------------------------------------------------------------------
// The tick

void SAI_Tick(i16 budget) {
  if (Ai_EnteredInsideYield("SAI_Tick")) return;
  SAI_StartProfileTimer(0);
  g_aiTickCount += 1;
  const i32 clock = g_aiSim.battleClock ? g_aiSim.battleClock() : 0;
  const i32 aiClock = clock / 100;
  // Clock 199 gives step 1 and 200 gives step 2; ticks within the same step do not roll for
  // support again.
  const bool newStep = aiClock != g_aiClock;
  g_aiClock = aiClock;

  const i32 endTime = g_aiSim.timeLimit ? g_aiSim.timeLimit() : 0;
  if (InLateWindow(endTime, clock, kLateWindowNear)) {
    if (!g_aiLateReplan1200) {
      CancelComputerGoals();
      SAI_Replan();
      // The latch is set after the re-planning, so code asking during SAI_Replan still reads 0.
      g_aiLateReplan1200 = 1;
    }
  } else {
    g_aiLateReplan1200 = 0;
  }
  if (InLateWindow(endTime, clock, kLateWindowFar)) {
    if (!g_aiLateReplan3000) {
      // If both windows open in the same tick, as with a very short limit, the goals are already
      // cancelled and only the re-planning is repeated.
      if (!g_aiLateReplan1200) CancelComputerGoals();
      SAI_Replan();
      g_aiLateReplan3000 = 1;
    }
  } else {
    g_aiLateReplan3000 = 0;
  }

  // A replay makes no support rolls of its own.
  if (newStep && !(g_battle && g_battle->replaying)) RollSupport();

  // The review comes before the steps, so a unit whose task it ends can receive a new one in the
  // same tick.
  SAI_ReviewGoals();
  SAI_YieldToFrame();

  for (i32 i = 0; i < budget; ++i) {
    // A commander step that returns true passes the turn to the other side and ends this tick's
    // work, whatever budget is left.
    if (!IsBootCamp() && SAI_CommanderStep(g_aiTurnSide)) {
      g_aiTurnSide ^= 1;
      break;
    }
    bool anyWants = false;
    for (AiUnit* u = g_aiActiveUnits; u && !anyWants; u = u->nextActive)
      anyWants = (u->flags & AIU_WANTS_STEPS) && !u->taskGoal;
    // No active unit both wants a step and lacks a task, so further passes would find nothing to
    // do.
    if (!anyWants) break;
    SAI_YieldToFrame();
    // The lists are tested after the yield. If they are dirty, this pass goes to rebuilding the
    // occupancy and no unit steps.
    if (g_aiListsDirty) {
      Ai_UpdateGridOccupancy();
    } else if (AiUnit* unit = SAI_NextUnitToStep()) {
      if (AiGoal* goal = SAI_StepUnitGoal(unit)) goal->flags |= AIG_ORDER_PENDING;
    }
    SAI_YieldToFrame();
  }
  SAI_StopProfileTimer(0);
}

AiGoal* SAI_NextTaskGoalForOrder() {
  if (Ai_EnteredInsideYield("SAI_NextTaskGoalForOrder")) return nullptr;
  for (AiUnit* u = g_aiActiveUnits; u; u = u->nextActive) {
    AiGoal* task = u->taskGoal;
    // Clearing the flag hands each task out once. The caller repeats the call until it gets null,
    // as the search restarts from the head each time.
    if (!task || !(task->flags & AIG_ORDER_PENDING)) continue;
    task->flags &= ~AIG_ORDER_PENDING;
    Ai_Trace("ai task u%u g%u out", u->unitNumber, task->type);
    return task;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The review

void SAI_ReviewGoals() {
  for (AiUnit* u = g_aiActiveUnits; u;) {
    // The successor is read first, so the walk survives a review that takes the unit out of the
    // active list.
    AiUnit* next = u->nextActive;
    ReviewUnit(u);
    u = next;
  }
  SAI_CheckGroupMissions();
}

// ---------------------------------------------------------------------------
// Rounds, the manoeuvre token and the initiative

AiUnit* SAI_NextUnitToStep() {
  const i32 side = g_aiTurnSide & 1;
  // A unit with no goal falls back to the control set by playerWord, which also ends an initiative
  // it took earlier.
  for (AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide)
    if (!u->goal) u->controlMode = u->playerWord;
  // The token must be settled before the search, which accepts a manoeuvring unit only if it holds
  // it.
  SAI_PassManoeuvreToken(side);

  for (AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide) {
    if (!(u->flags & AIU_WANTS_STEPS) || (u->flags & AIU_STEPPED)) continue;
    // This comes before the task test because taking the initiative can end the unit's goals and
    // hand it to the computer.
    SAI_CheckInitiative(u);
    if (u->isReal && !u->taskGoal &&
        (!IsType(u->goal, GOAL_MANOEUVRE) || (u->flags & AIU_MANOEUVRE_TOKEN))) {
      g_aiTurnSide ^= 1;
      return u;
    }
    // A unit passed over counts as served, so the round can finish without it.
    MarkStepped(u);
  }

  // Nobody was left, so the round is over: the marks are cleared and the wish for steps is set
  // anew. Computer units with exposure code 1 or 4 sit out the next round. Null costs the caller
  // one pass.
  for (AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide) {
    u->flags &= ~AIU_STEPPED;
    const u32 code = ExposureCode(u);
    Ai_SetUnitWantsSteps(u, !(UnderComputer(u) && (code == 1 || code == 4)));
  }
  g_aiTurnSide ^= 1;
  return nullptr;
}

void SAI_PassManoeuvreToken(i32 side) {
  if (side < 0 || side > 1) return;
  AiUnit* holder = nullptr;
  i32 holders = 0;
  for (AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide) {
    if (!(u->flags & AIU_MANOEUVRE_TOKEN)) continue;
    // With two holders nothing is changed.
    if (++holders > 1) return;
    holder = u;
  }
  if (holder && (holder->flags & AIU_DEMOTED)) {
    holder->flags &= ~AIU_MANOEUVRE_TOKEN;
    holder = nullptr;
  }
  if (!holder) {
    holder = FirstManoeuvring(side);
    if (!holder) return;
    holder->flags |= AIU_MANOEUVRE_TOKEN;
  }
  // A holder that is busy or has had its step passes the token on. From the last manoeuvring unit
  // it wraps round to the first, which may be the same unit if it is alone.
  if (holder->taskGoal || (holder->flags & AIU_STEPPED)) {
    holder->flags &= ~AIU_MANOEUVRE_TOKEN;
    AiUnit* next = SAI_NextManoeuvringUnit(holder);
    if (!next) next = FirstManoeuvring(side);
    if (next) next->flags |= AIU_MANOEUVRE_TOKEN;
  }
}

AiUnit* SAI_NextManoeuvringUnit(AiUnit* after) {
  if (!after) return nullptr;
  for (AiUnit* u = after->nextRealOfSide; u; u = u->nextRealOfSide)
    if (IsManoeuvring(u)) return u;
  return nullptr;
}

void SAI_CheckInitiative(AiUnit* unit) {
  if (!unit || UnderComputer(unit)) return;
  // The option bytes are kept per side; in a battle of two players a slot is its side.
  if (g_gameState && g_gameState->initiative[unit->side & 1]) return;
  if (unit->taskType == 17 || unit->taskType == 18 || unit->taskType == 19) return;

  const AiGoal* task = unit->taskGoal;
  u8 contact = 0;
  if (SAI_UnitHasContact(unit, &contact) || IsType(task, GOAL_ATTACK_UNIT) ||
      IsType(task, GOAL_FIRE_AT_LOCATION)) {
    // Contact or a fire task restarts the waiting time, so only an idle unit comes to act by
    // itself.
    unit->assignTime = static_cast<u32>(g_aiClock);
    return;
  }
  const AiGoal* goal = unit->goal;
  // Orders to move or fire are not overridden by the unit's own initiative.
  if (IsType(goal, GOAL_MOVE) || IsType(goal, GOAL_FIRE)) return;
  if (unit->flags & AIU_TOOK_INITIATIVE) return;
  Team* team = unit->team;
  const i16 sightings = g_aiSim.teamSightings ? g_aiSim.teamSightings(team) : 0;
  const i16 sizeClass = g_aiSim.teamSizeClass ? g_aiSim.teamSizeClass(team) : 0;
  if (sightings > sizeClass) return;
  // With an assignTime of 40 and a delay of 15, the first roll comes at 56.
  if (static_cast<i64>(g_aiClock) <=
      static_cast<i64>(unit->assignTime) + static_cast<i64>(unit->initiativeDelay))
    return;

  const i32 roll = g_aiSim.rollDice512 ? g_aiSim.rollDice512() : 256;
  // A higher average experience passes more often; without a dice callback the roll counts as 256.
  if (team && roll < team->avgExperience) {
    unit->controlMode = 0;
    SAI_EndTaskGoal(unit, 2);
    SAI_EndAssignedGoal(unit, 2);
    // Set after the ends: ending a player's goal clears the mark.
    unit->flags |= AIU_TOOK_INITIATIVE;
  }
  // Success or not, the wait starts again with 0 to 9 steps added, which keeps units from rolling
  // in unison.
  unit->assignTime = static_cast<u32>(g_aiClock + Rand_Next() % 10);
}

// ---------------------------------------------------------------------------
// Goal steps

AiGoal* SAI_StepUnitGoal(AiUnit* unit) {
  if (!unit || unit->taskGoal) return nullptr;
  Ai_RefreshUnitReach(unit);
  if (!unit->goal) {
    AiGoal* made = SAI_DefaultGoalForUnit(unit);
    if (!made) return nullptr;
    unit->goal = made;
  }
  AiGoal* goal = unit->goal;
  const u32 code = ExposureCode(unit);
  AiGoal* result = nullptr;
  // Goals that are not autonomous are carried out whatever the exposure. Autonomous ones go on
  // only with code 0, 2 or 3 and are dropped otherwise, leaving the unit without a task.
  if (!goal->autonomous || code == 0 || code == 2 || code == 3) {
    result = StepGoal(unit, goal);
  } else {
    SAI_EndAssignedGoal(unit, 2);
    MarkStepped(unit);
  }
  // A step function may have filled the slot itself; the returned task must not replace that one.
  if (!unit->taskGoal) unit->taskGoal = result;
  if (unit->taskGoal) MarkStepped(unit);
  return result;
}

AiGoal* SAI_DefaultGoalForUnit(AiUnit* unit) {
  if (!unit) return nullptr;
  // Any mode but 1 manoeuvres. In mode 1 the unit defends, except that mover class 0 hides during
  // the first two AI steps, below battle clock 200.
  if (unit->controlMode != 1) return SAI_GoalManoeuvre(unit);
  if (unit->moverClass == 0 && g_aiClock < 2) return SAI_GoalHide(unit, 1000, -1);
  return SAI_GoalDefend(unit, -1, 0, 1000);
}

AiGoal* SAI_StepDismount(AiUnit* unit) {
  if (!unit || !unit->goal) return nullptr;
  AiGoal* goal = unit->goal;
  // The first passenger entry decides whether anyone is aboard. If so, the outcome is reported and
  // the unit defends in the ordered facing; if not, the goal ends with a message.
  if (unit->team && unit->team->passengers[0]) {
    Cmd_OnGoalOutcome(goal, 20);
    AiGoal* task = SAI_GoalDefend(unit, GoalFacing(goal), 0, 0);
    if (task) task->autonomous = goal->autonomous;
    return task;
  }
  SAI_EndAssignedGoal(unit, 18);
  SAI_TeamMessageId(kNothingToDismountMessage, unit, 1);
  return nullptr;
}
