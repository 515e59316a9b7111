// The battle step: the battle clock and the cadence of the periodic updates, support,
// blasts, the timed queues and the boot-camp event, the slice of teams and soldiers with
// the hand-over of the strategic layer's goals, and the end tests.
#include "sim/sim_local.h"

#include "ai/ai.h"
#include "battle/battle.h"
#include "data/data.h"
#include "front/front.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Counted in tenths of a second, as 108000 for three hours shows.
i32 g_battleClock = 0;
i32 g_clockStep = 5;
// First team and soldier slot of the next slice. It returns to 0 when a round is complete, and the
// clock moves only then.
i16 g_sliceIndex = 0;
u8 g_firstStepPending = 0;
// Written to battle->status in each step before the end tests, so a status meant to last must be
// stored here too.
u8 g_stepStatus = 1;
i32 g_lastTeamUpdateTime = 0;
i32 g_lastAiUpdateTime = 0;
i32 g_timeLimit = 0;
// First index: 0 on-call, 1 mortar, 2 CAS, 3 plane; second index: the side.
i32 g_supportExpiry[4][2] = {};
u8 g_earlyEndPlanned = 0;
SoldierThinkFn g_soldierThink = SOL_SoldierThink;
TeamThinkFn g_teamThink = TAI_TeamThink;
PeriodicUpdateFn g_periodicUpdate = COM_UpdateTeamsAndSoldiers;

namespace {

// Bit of a team's stressWord that asks for a new decision; RunTeam takes it down once the team has
// thought.
constexpr u32 kRedecideBit = 1u << 23;
constexpr i32 kNoScenarioLimit = 108000;  // three hours, for a scenario limit of -1
constexpr u16 kDigCue = 57;

i32 PlayerCount() { return std::clamp(g_numSides, 0, kMaxPlayers); }

// The scenario's time limit; -1 stands for three hours.
i32 ScenarioTimeLimit() {
  if (!g_battleScenario) return 0;
  const u32 limit = g_battleScenario->GetTimeLimit();
  return limit == 0xFFFFFFFFu ? kNoScenarioLimit : static_cast<i32>(limit);
}

bool MoraleEndRules() { return g_gameState && g_gameState->endBattleMorale != 0; }

bool ActiveStatus(u32 status) { return status == 0 || status == 6; }

// A soldier in the battle who can act, or a prisoner still fit to walk.
bool Acts(const Soldier& s) {
  return (s.soldierType != 255 && s.health < 3 && s.state != 33 && s.state != 34 &&
          s.state != 35) ||
         (s.state == 33 && s.health <= 2);
}

Team* TeamOfSoldier(const Soldier& s) {
  if (s.player >= kMaxPlayers || !g_teams[s.player] || s.team < 0) return nullptr;
  // A slot is refused only when it lies beyond both the capacity and the count.
  if (s.team >= g_teamCapacity[s.player] && s.team >= g_teamCount[s.player]) return nullptr;
  return &g_teams[s.player][s.team];
}

// Kind 1, 2 or 13 and above, with a vehicle.
bool IsMountedTeam(const Team* team) {
  return team && team->vehicle != 255 &&
         (team->teamKind == 1 || team->teamKind == 2 || team->teamKind >= 13);
}

// The special weapons (mortars and the like) fire when the action falls due; every other
// weapon fires the moment Fire is chosen.
bool FiresWhenDue(const Soldier& s) {
  const u8 slot = s.target.slot;
  // A missing slot, item or weapon type answers false, so such a soldier is treated as firing at
  // the moment of choice.
  if (slot > 4) return false;
  const i16 item = s.weaponSlots[slot];
  if (item < 0 || !g_weaponItems || item >= g_weaponItemCount) return false;
  const u32 type = g_weaponItems[item].weaponType;
  if (!g_weaponTypes || type >= static_cast<u32>(g_weaponTypeCount)) return false;
  const WeaponType& w = g_weaponTypes[type];
  const i32 c = w.weaponClass;
  return c == 8 || c == 10 || c == 5 || c == 6 || c == 15 || (w.flags & 4) != 0;
}

void SetTimeLimit(i32 limit) {
  g_timeLimit = limit;
  INT_SendTimeLimitIfChanged();
}

// ---------------------------------------------------------------------------
// The set-up call and the first running step

void FirstStep(Battle* battle) {
  g_sliceIndex = 0;
  g_lastAiUpdateTime = g_lastTeamUpdateTime = 0;
  g_stepStatus = 1;
  SetTimeLimit(battle->settings.timeLimited == 1 ? ScenarioTimeLimit() : 0);
  COM_ClearPendingBlasts();
  INT_ResetTimedTerrainEvents();
  // A late hit or sound of the last battle must not strike whoever holds its slot now.
  g_delayedHits.Clear();
  g_delayedSounds.Clear();
}

void FirstRunningStep(Battle* battle) {
  for (i32 side = 0; side < 2; ++side) {
    SideSupport& s = battle->mapBlock.support[side];
    // Taken before the replay branch below sets the starts to -1; computed after it, the expiries
    // would lose the start times.
    g_supportExpiry[0][side] = s.onCallStart + s.onCallDuration;
    g_supportExpiry[1][side] = s.mortarStart + s.mortarDuration;
    g_supportExpiry[2][side] = s.casStart + s.casDuration;
    g_supportExpiry[3][side] = s.planeStart + s.planeDuration;
    battle->supportFlag[side] = 0;
  }
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    battle->resupplyAvailable[p] = 0;
    battle->resupplyRequested[p] = 0;
    battle->resupplyValue[p] = 170;
    battle->resupplyCount[p] = 0;
    battle->resupplyTime[p] = 60;
  }
  if (g_battleSettingUp == 1) {
    COM_BreakDownVehiclesAtStart(battle);
    // Teams and soldiers get one update before the clock first moves. Its returned status is
    // dropped, unlike in AdvanceClock.
    g_periodicUpdate(battle);
  }
  if (battle->replaying) {
    for (SideSupport& s : battle->mapBlock.support)
      s.onCallStart = s.mortarStart = s.casStart = s.planeStart = -1;
    // Comes after the starts are cleared; in the other order, the clearing would wipe any start
    // this first read sets.
    Battle_ReplayBarrages(battle, battle->barrageStream);
  }
  g_battleSettingUp = 0;
}

void AdvanceClock(Battle* battle) {
  g_battleClock += g_clockStep;
  INT_SendGameTime();
  if (battle->replaying) Battle_ReplayBarrages(battle, battle->barrageStream);
  // With a clock step of 5 this is true on every second advance: at 10, 20, 30 and so on.
  if (g_battleClock >= g_lastTeamUpdateTime + 10) {
    g_stepStatus = g_periodicUpdate(battle);
    g_lastTeamUpdateTime = g_battleClock;
  }
  // The comparison is strict, so with a step of 5 the AI step runs at 105 and then at 210, not at
  // 100 and 200.
  if (g_battleClock > g_lastAiUpdateTime + 100) {
    INT_RunAiStep();
    // A status set during the AI step is carried into g_stepStatus; otherwise the end of
    // COM_RunBattleStep would overwrite it. Status 1 is not carried, so the periodic update's
    // result stands.
    if (battle->status != 1) g_stepStatus = battle->status;
    g_lastAiUpdateTime = g_battleClock;
  }
  SetTimeLimit(ScenarioTimeLimit());
}

// ---------------------------------------------------------------------------
// Goals to team orders

bool CopiesMoveLegs(i32 kind) { return kind == 14 || kind == 18 || kind == 11; }

void HandOverGoal(AiGoal* goal) {
  Team* team = COM_GoalTeam(goal);
  if (!team) return;
  // A team without a unit adopts the goal's unit if it is still active. If it isn't, the AI layer
  // is told that the unit is gone and no order is given.
  if (!team->aiUnit) {
    if (team->teamType != -1 && ActiveStatus(team->status)) {
      team->aiUnit = Ai_GoalUnit(goal);
    } else {
      Ai_DeleteUnitGone(Ai_GoalUnit(goal));
      return;
    }
  }
  // Everything is read before the order is given: reporting a goal of type 9 or 10 frees
  // it.
  const u32 goalType = Ai_GoalType(goal);
  const u8 open = COM_GoalIsOpen(goal) ? 1 : 0;
  const u8 precise = COM_GoalIsPlayerOrder(goal) ? 1 : 0;
  u8 sub = team->goalSubElement;
  // COM_GoalPlace receives the address of sub, so tile and sub must be used as a pair after this
  // call.
  u32 tile = COM_GoalPlace(goal, &sub, team->goalTile, team->goalSubElement);
  const i32 kind = COM_GoalTypeToOrder(goal);
  Team* target = COM_GoalTargetTeam(goal);

  if (CopiesMoveLegs(kind)) {
    // The result is used as the index of the last waypoint, not as a count: 3 means that entries 0
    // to 3 are filled. The clamp keeps the loop and the reads below inside the route array.
    const i32 last = std::clamp(SAI_CopyMoveWaypoints(Ai_GoalUnit(goal), team->route), 0,
                                kTeamRouteWaypoints - 1);
    // Waypoint 0 is the team's present position, so the first leg starts where the team stands and
    // not where the plan began.
    team->route[0].tile = team->tile;
    team->route[0].subElement = team->subElement;
    team->routeCount = static_cast<i16>(last);
    for (i32 w = 0; w <= last; ++w)
      if (team->route[w].subElement > 254) team->route[w].subElement = team->subElement;
    // The order aims at the end of the route, replacing the place read from the goal.
    tile = team->route[last].tile;
    sub = team->route[last].subElement;
  } else {
    team->routeCount = 0;
  }

  if (target) {
    // A target team's present position overrides both the goal's place and the end of the route.
    tile = target->tile;
    sub = target->subElement;
  } else if ((kind == 12 || kind == 5) &&
             (team->givenOrder.kind == 12 || team->givenOrder.kind == 5)) {
    // When the team already holds an order of kind 5 or 12, a further one keeps the present goal
    // place, so switching between the two doesn't move the team.
    tile = team->goalTile;
    sub = team->goalSubElement;
  }
  TAI_SetTeamOrder(team, static_cast<u32>(kind), tile, sub, target, open, precise);
  if (g_combatLogTracing)
    COM_TraceMessage(__FILE__, __LINE__, "goal %u:%d type %u order %d at %u.%u", team->player,
                     team->index, goalType, kind, tile, sub);
  if (goalType == 9 || goalType == 10) SAI_OnGoalOutcome(goal, 0);
}

// ---------------------------------------------------------------------------
// Teams and soldiers

void RunTeam(Battle* battle, Team* team) {
  if (team->teamType == -1 || !ActiveStatus(team->status)) return;

  // The think function is called only when something has changed: a requested decision, order
  // serials that differ, a contact not yet noticed, or alert state 1.
  const bool pass = (team->stressWord & kRedecideBit) != 0 ||
                    team->runOrder.serial != team->givenOrder.serial ||
                    team->runOrder.serial != team->currentActivity.serial ||
                    (team->contactMask != 0 && team->contactNoticed == 0) ||
                    team->alertState == 1;
  u8 decided = 0;
  if (pass) {
    decided = g_teamThink(battle, team);
    team->stressWord &= ~kRedecideBit;
    // The mark makes RunRecord cut short a rest or a dig. It works in the same pass because teams
    // are run before soldiers.
    u8 cursor = 0;
    while (Soldier* s = TAI_NextTeamMember(team, &cursor)) s->teamThought = 1;
  }

  // Digging ends by time: once it has lasted longer than kDiggingTime, all members count as
  // arrived and the completion branch below runs.
  if (team->currentActivity.kind == 2 && g_battleClock - team->stepTime > kDiggingTime)
    team->arrivedCount = team->memberCount;

  bool reset = false;
  if (team->arrivedCount < team->memberCount) {
    // While members are still on the way, the arrival count restarts only if the think reported a
    // decision.
    reset = pass && decided;
  } else {
    const TeamOrder& given = team->givenOrder;
    const TeamOrder& activity = team->currentActivity;
    // The order advances if the running order is the given one, or if the given order has a new
    // serial but repeats the current activity's kind and tile. A different order that is still
    // waiting isn't advanced; only the arrival count restarts.
    const bool step = team->runOrder.serial == given.serial ||
                      (team->runOrder.serial == activity.serial && given.kind == activity.kind &&
                       given.tile == activity.tile);
    if (step) {
      const u32 kind = activity.kind;
      if (kind == 2) {
        FortificationSet* set = team->player < kFortificationSets
                                    ? battle->fortifications[team->player]
                                    : nullptr;
        if (set) set->AddTrench(team);
        INT_PlaySoundCue(kDigCue, team);
        INT_SendDigging(team);
      }
      // With routeCount 2, routeIndex goes 0, 1, 2 as legs are completed. After that, a move kind
      // goes on to 3 with its serial unchanged, while other kinds raise the run order's serial,
      // and the mismatch makes the team think on its next turn.
      if (team->routeCount > team->routeIndex)
        ++team->routeIndex;
      else if (kind != 11 && kind != 14 && kind != 18)
        ++team->runOrder.serial;
      else
        ++team->routeIndex;
      // Called after the advance, so the check sees the new route index or serial.
      INT_CheckGoalDone(team);
    }
    reset = true;
  }
  if (reset) {
    team->arrivedCount = 0;
    // The digging time is measured from here.
    team->stepTime = g_battleClock;
  }
  team->stressFlag = (team->stressWord & 0x0F000000u) != 0 ? 1 : 0;
}

void RunRecord(Battle* battle, Soldier* s, i8 record, i32 clockStep) {
  SoldierAction& a = record == 0 ? s->legAction : s->handAction;
  // Once clockStep is added, the record is past its duration, so the soldier chooses again in this
  // call.
  if (a.code == SOL_ACT_REST && s->teamThought == 1) a.elapsed = a.duration;
  if (a.code == SOL_ACT_DIG) {
    // Digging costs exertion in each call, not just when the action ends, and the base cost comes
    // from what the legs are doing. A leg code outside the table costs nothing as a base.
    const u32 leg = s->legAction.code;
    const i32 base = leg < static_cast<u32>(kActionCodeCount) ? g_actionExertion[leg] : 0;
    s->exertion = COM_ModifyTrait(s->exertion, COM_ActionCost(s, base));
    if (s->teamThought == 1) a.elapsed = a.duration;
  }
  a.elapsed += clockStep;
  // The time past the end of the action is passed on to the next ones. With duration 3, elapsed 1
  // and step 5, the excess is 3. If the think then picks a duration of 2, the excess falls to 1
  // and the loop runs again; a following duration of 4 brings it to -3 and ends it.
  i32 excess = a.elapsed - a.duration;
  // Tested again in each round, because the action just performed can leave the soldier unable to
  // act.
  while (excess > 0 && Acts(*s)) {
    // The finished action is performed before the think replaces the record. An ordinary weapon's
    // Fire is left out because it was already performed when chosen.
    if (a.code != SOL_ACT_FIRE || FiresWhenDue(*s)) COM_PerformSoldierAction(battle, s, record);
    a.elapsed = 0;
    g_soldierThink(s, record);
    a.elapsed = excess - 1;
    // The record now holds the new choice, so an ordinary weapon fires here, at the start of its
    // duration.
    if (a.code == SOL_ACT_FIRE && !FiresWhenDue(*s)) COM_PerformSoldierAction(battle, s, record);
    // A duration of at least 1 makes the excess shrink in each round; with 0 the loop might not
    // end.
    if (a.duration <= 0) a.duration = 1;
    INT_SoldierActionStarted(static_cast<u16>(s->index), static_cast<i8>(s->player),
                             static_cast<u32>(g_battleClock), static_cast<u8>(record));
    excess -= a.duration;
  }
}

void RunSoldier(Battle* battle, Soldier* s, i32 clockStep) {
  if (!Acts(*s)) return;
  // Soldiers of a mounted team get no leg actions. For the others the legs go first, so a digging
  // hand record reads the leg code as it stands after this step.
  if (!IsMountedTeam(TeamOfSoldier(*s))) RunRecord(battle, s, 0, clockStep);
  RunRecord(battle, s, 1, clockStep);
  // Cleared after both records, so legs and hands react to the same team decision.
  s->teamThought = 0;
  INT_PumpDuringStep();
}

}  // namespace

// ---------------------------------------------------------------------------

void COM_RunBattleStep(Battle* battle, u16 n) {
  if (!battle) return;
  if (g_combatLogTracing) COM_CombatLog(__FILE__, __LINE__, 0, COMBAT_LOG_BEGIN);
  SAI_StartProfileTimer(3);
  if (g_firstStepPending == 1) {
    // While g_firstStepPending is 1, a call only prepares the battle: no clock, support or slice
    // runs.
    FirstStep(battle);
  } else {
    // A clock of 0 marks the first running step, so this must come before AdvanceClock moves it.
    if (g_battleClock == 0 && n != 0) FirstRunningStep(battle);
    // The clock advances at the start of a round of slices. With 30 soldiers and n = 10, three
    // calls share one clock time, so everyone is served once per advance.
    if (g_sliceIndex == 0 && g_clockStep != 0) AdvanceClock(battle);
    for (i8 side = 0; side < 2; ++side) {
      if (battle->replaying)
        COM_DriveSupportReplay(side, battle);
      else
        COM_DriveSupportLive(battle, side);
    }
    COM_RunPendingBlasts(g_battleClock);
    g_delayedHits.RunDue();
    g_delayedSounds.RunDue();
    if (g_gameState && g_gameState->gameKind == 4 && battle->bootEventTime != 0 &&
        g_battleClock >= battle->bootEventTime) {
      Boot_OnBattleStep();
      // Zero means no event is pending, so the event fires once.
      battle->bootEventTime = 0;
    }
    COM_RunSlice(battle, g_clockStep, n);
  }
  // Must come before the two end tests: they write battle->status directly, and this assignment
  // would erase their result.
  battle->status = g_stepStatus;
  // Runs before COM_CheckBattleEnd, so an end found there replaces the 17 set here.
  COM_CheckForceCollapse(battle);
  COM_CheckBattleEnd(battle);
  SAI_StopProfileTimer(3);
  if (g_combatLogTracing) COM_CombatLog(__FILE__, __LINE__, 0, COMBAT_LOG_END);
}

void COM_RunSlice(Battle* battle, i32 clockStep, u16 n) {
  if (!battle) return;
  // Up to n goals are handed over before the teams run, so a team in this slice can act on its new
  // order at once.
  for (u32 k = 0; k < n; ++k) {
    AiGoal* goal = SAI_NextTaskGoalForOrder();
    if (!goal) break;
    HandOverGoal(goal);
  }
  COM_RunTeamsAndSoldiers(battle, clockStep, n);
  const i32 m = COM_LargestSoldierCount(g_numSides);
  // With a largest count of 30 and n = 12, the slices start at 0, 12 and 24; then 36 passes the
  // end and the round starts again.
  if (g_sliceIndex + n >= m)
    g_sliceIndex = 0;
  else
    g_sliceIndex = static_cast<i16>(g_sliceIndex + n);
}

void COM_RunTeamsAndSoldiers(Battle* battle, i32 clockStep, u16 n) {
  if (!battle) return;
  const i32 players = PlayerCount();
  const i32 first = g_sliceIndex;
  const i32 end = first + n;
  // Teams made in the battle (split-offs, bail-outs) take slots at or above the largest
  // soldier count; a full pass must reach them too.
  const bool fullPass = first == 0 && n >= COM_LargestSoldierCount(g_numSides);
  for (i32 p = 0; p < players; ++p) {
    if (!g_teams[p]) continue;
    // The count is read again in each turn, so a team added while the loop runs is still reached
    // on a full pass.
    for (i32 i = first; i < g_teamCount[p] && (fullPass || i < end); ++i) {
      RunTeam(battle, &g_teams[p][i]);
      INT_PumpDuringStep();
    }
  }
  for (i32 p = 0; p < players; ++p) {
    if (!g_soldiers[p]) continue;
    for (i32 i = first; i < g_soldierCount[p] && i < end; ++i)
      RunSoldier(battle, &g_soldiers[p][i], clockStep);
  }
}

bool COM_CheckForceCollapse(Battle* battle) {
  if (!battle || !MoraleEndRules()) return false;
  bool collapsed = false;
  for (i32 p = 0; p < PlayerCount(); ++p) {
    if (g_forceMorale[p] < battle->forceMorale25[p]) {
      // One status serves for whichever player collapsed. The loop goes on, so several players can
      // be made inactive in the same step.
      battle->status = 17;
      GameState_SetPlayerActive(static_cast<u8>(p), 0);
      collapsed = true;
    }
  }
  return collapsed;
}

bool COM_CheckBattleEnd(Battle* battle) {
  if (!battle) return false;
  const u8 before = battle->status;
  u32 waiting = 0;
  if (battle->endRequest[0] == 1 && battle->endRequest[1] == 1 &&
      INT_BothSidesEndRequested(battle, &waiting)) {
    // A mutual request comes first and hides a time limit or a morale end that falls in the same
    // step.
    battle->status = 6;
  } else if (g_timeLimit != 0 && g_battleClock >= g_timeLimit) {
    // With neither side beaten, the end is a plain time end, 7. Status 8 needs a beaten side,
    // endWhenBeaten, and an end that is early: no time limit was set, or endTime still lies ahead.
    if (!INT_SideHasLost(battle, 1, 0) && !INT_SideHasLost(battle, 0, 0))
      battle->status = 7;
    else if (battle->settings.endWhenBeaten == 1 &&
             (battle->settings.timeLimited == 0 || battle->settings.endTime > g_battleClock))
      battle->status = 8;
    else
      battle->status = 7;
  } else if (MoraleEndRules()) {
    const i32 a = g_cohesion[0];
    const i32 b = g_cohesion[1];
    // Tested first, so when both sides are below their 35 marks the result is 11, even if one of
    // them is also below its 25 mark.
    if (a < battle->cohesion35[0] && b < battle->cohesion35[1])
      battle->status = 11;
    else if (a < battle->cohesion25[0])
      battle->status = 9;
    else if (b < battle->cohesion25[1])
      battle->status = 10;
  }
  // False only if the status was 1 and still is.
  return battle->status != before || before != 1;
}

i32 COM_AverageTeamValue(i8 side) {
  i32 sum = 0;
  i32 count = 0;
  for (i32 p = 0; p < PlayerCount(); ++p) {
    if (!g_teams[p] || INT_PlayerToSide(static_cast<i8>(p)) != side) continue;
    for (i32 t = 0; t < g_teamCount[p]; ++t) {
      Team* team = &g_teams[p][t];
      // The query also refreshes the level stored in each of the side's teams. Every slot up to
      // the team count is included, whatever the team's status.
      team->ammoLevel = TAI_TeamAmmoLevel(team);
      sum += team->ammoLevel;
      ++count;
    }
  }
  return count > 0 ? sum / count : sum;
}

void COM_PlanEarlyEnd(Battle* battle, u8 flag) {
  if (!battle) return;
  const BattleSettings& s = battle->settings;
  const bool beaten = INT_SideHasLost(battle, 1, 0) || INT_SideHasLost(battle, 0, 0);
  // Without a beaten side, or with a flag other than 1, an earlier plan is cancelled and the block
  // at the end sets the ordinary limit again.
  if (!beaten || flag != 1) {
    g_earlyEndPlanned = 0;
  } else if (s.endWhenBeaten == 1) {
    if (s.beatenGrace == 1) {
      // The grace of 1200, two minutes, is fixed when the plan is first made, so repeated calls
      // don't push it back. At clock 5000 with endTime 6000 the limit becomes 6000, not 6200.
      if (g_earlyEndPlanned == 0) {
        i32 limit = g_battleClock + 1200;
        if (s.timeLimited == 1 && limit > s.endTime) limit = s.endTime;
        g_timeLimit = limit;
      }
    } else {
      // A limit equal to the present clock lets the time test in COM_CheckBattleEnd succeed
      // without delay.
      g_timeLimit = g_battleClock;
    }
    g_earlyEndPlanned = 1;
    INT_SendTimeLimitIfChanged();
  }
  if (g_earlyEndPlanned == 0) {
    // With no plan standing, a timed battle returns to its own end time.
    if (s.timeLimited == 1)
      SetTimeLimit(s.endTime);
    else if (s.endWhenBeaten == 0 || g_timeLimit != g_battleClock)
      SetTimeLimit(0);
  }
}

// ---------------------------------------------------------------------------
// Resupply

namespace {

constexpr i32 kRegionTableSize = 19200;
constexpr u32 kResupplyVoice = 159;
u8 g_regionVisited[kRegionTableSize];

struct Regions {
  i32 columns = 0;
  i32 rows = 0;
  // The region of a tile; -1 off the map or outside the table.
  i32 Of(u32 tile) const {
    if (g_mapWidth <= 0 || tile >= static_cast<u32>(g_mapWidth) * static_cast<u32>(g_mapHeight))
      return -1;
    const i32 column = static_cast<i32>(tile % static_cast<u32>(g_mapWidth)) / 3;
    const i32 row = static_cast<i32>(tile / static_cast<u32>(g_mapWidth)) / 3;
    // Regions are blocks of three by three tiles, and the leftover tiles at the edge belong to
    // none. A map 100 tiles wide has 33 columns, so tile column 99 falls in column 33 and gives
    // -1.
    if (column >= columns || row >= rows) return -1;
    const i32 region = row * columns + column;
    return region < kRegionTableSize ? region : -1;
  }
  i32 Distance(i32 a, i32 b) const {
    // The larger of the column and row gaps, which is the number of steps needed when diagonal
    // moves are allowed.
    return std::max(std::abs(a % columns - b % columns), std::abs(a / columns - b / columns));
  }
};

// A region is open as long as the opposing side isn't in it.
bool OpenTo(i32 region, u8 side) { return !Map_IsSideInMTile(region, side == 0 ? 1 : 0); }

struct PathSearch {
  Regions regions;
  const Team* from;
  i32 target;
  i32 limit;

  // Depth: the steps taken from the team's region.
  bool From(i32 region, i32 depth) {
    // Bounds the recursion, and with it the stack; COM_ResupplyPathJoins passes the number of
    // region columns as the limit.
    if (depth > limit) {
      char text[64];
      std::snprintf(text, sizeof text, "ResupplyPath EXCEEDED Depth Ctr :%d:", depth);
      Log_ResupplyMessage(text, __FILE__, __LINE__);
      return false;
    }
    const i32 here = regions.Distance(region, target);
    for (i32 d = 0; d < 8; ++d) {
      const i32 column = region % regions.columns + g_compassOffsets[d][0];
      const i32 row = region / regions.columns + g_compassOffsets[d][1];
      if (column < 0 || row < 0 || column >= regions.columns || row >= regions.rows) continue;
      const i32 next = row * regions.columns + column;
      if (next >= kRegionTableSize || g_regionVisited[next]) continue;
      // Steps to the side are allowed, but none that lead farther from the target, so a path that
      // must first turn away is not found.
      if (regions.Distance(next, target) > here) continue;
      // Tested before OpenTo, so the target region is accepted even with the opposing side in it.
      if (next == target) {
        char text[96];
        std::snprintf(text, sizeof text, "MATCH TeamName :%.32s: TeamMTile:%d: Depth:%d",
                      from->teamName, regions.Of(from->tile), depth + 1);
        Log_ResupplyMessage(text, __FILE__, __LINE__);
        return true;
      }
      if (!OpenTo(next, from->side)) continue;
      // Marked before going deeper and not unmarked on failure, so a region is entered at most
      // once and the search can't circle.
      g_regionVisited[next] = 1;
      if (From(next, depth + 1)) return true;
    }
    return false;
  }
};

}  // namespace

bool COM_ResupplyPathJoins(const Team* from, const Team* to) {
  // A map narrower or lower than three tiles would give zero columns or rows, and the divisions
  // below need columns above zero.
  if (!from || !to || g_mapWidth < 3 || g_mapHeight < 3) return false;
  Regions regions;
  regions.columns = g_mapWidth / 3;
  regions.rows = g_mapHeight / 3;
  const i32 a = regions.Of(from->tile);
  const i32 b = regions.Of(to->tile);
  if (a < 0 || b < 0) return false;
  if (a == b) return true;
  const i32 dx = b % regions.columns - a % regions.columns;
  const i32 dy = b / regions.columns - a / regions.columns;
  // Teams in the same column or row are first tried along the straight line. Only the regions
  // between the two ends are tested; if one is closed, the search below looks for a way round.
  if (dx == 0 || dy == 0) {
    const i32 step = dx == 0 ? (dy > 0 ? regions.columns : -regions.columns) : (dx > 0 ? 1 : -1);
    bool open = true;
    for (i32 r = a + step; r != b && open; r += step) open = OpenTo(r, from->side);
    if (open) return true;
  }
  // The table is shared by all searches, so the marks of the last one must go before a new one
  // starts.
  std::fill(std::begin(g_regionVisited), std::end(g_regionVisited), u8{0});
  g_regionVisited[a] = 1;
  PathSearch search{regions, from, b, regions.columns};
  return search.From(a, 0);
}

void SOL_RefillAmmoFromType(Soldier* soldier) {
  if (!soldier || !g_soldierTypes || soldier->soldierType >= g_soldierTypeCount) return;
  const SoldierType& type = g_soldierTypes[soldier->soldierType];
  // The reserves are set to the type's figures, not added to, so repeated calls don't pile up
  // ammunition.
  for (i32 k = 0; k < 4; ++k)
    for (i32 a = 0; a < 5; ++a) soldier->reserveAmmo[k][a] = type.ammoUnits[k][a];
}

void COM_ResupplyPlayer(i8 player) {
  if (player < 0 || player >= kMaxPlayers || !g_teams[player] || !GameState_IsPlayerActive(player))
    return;
  const Team* source = nullptr;
  // The first pass looks for an active team of kind 2 or below; the second accepts any active
  // team. The first match in slot order becomes the source.
  for (i32 pass = 0; pass < 2 && !source; ++pass) {
    for (i32 t = 0; t < g_teamCount[player] && !source; ++t) {
      const Team& team = g_teams[player][t];
      if (team.teamType == -1 || !ActiveStatus(team.status)) continue;
      if (pass == 1 || team.teamKind <= 2) source = &team;
    }
  }
  i32 x = 0;
  i32 y = 0;
  if (source) {
    for (i32 t = 0; t < g_teamCount[player]; ++t) {
      Team* team = &g_teams[player][t];
      if (team->teamType == -1 || !ActiveStatus(team->status)) continue;
      // The source team passes this test as well, since a team in its own region always joins.
      if (!COM_ResupplyPathJoins(team, source)) continue;
      u8 cursor = 0;
      while (Soldier* s = TAI_NextTeamMember(team, &cursor)) SOL_RefillAmmoFromType(s);
      // Computed after the refill so the stored level reflects the new ammunition.
      team->ammoLevel = TAI_TeamAmmoLevel(team);
    }
    // At the source team's element; a player without teams hears it at the map's corner.
    const i32 w = std::max(g_mapWidth, 1);
    const i32 tile = static_cast<i32>(source->tile);
    // A tile has four by four elements of 10 units, and the 5 moves the point to the element's
    // centre. On a map 100 wide, tile 205 with element 6 gives x = (5 * 4 + 2) * 10 + 5 = 225 and
    // y = (2 * 4 + 1) * 10 + 5 = 95.
    x = ((tile % w) * 4 + source->subElement % 4) * 10 + 5;
    y = ((tile / w) * 4 + source->subElement / 4) * 10 + 5;
  }
  INT_PlaySideSoundAt(kResupplyVoice, static_cast<i8>(g_gameState ? g_gameState->localPlayer : 0),
                      x, y);
}

// ---------------------------------------------------------------------------
// Small queries

bool COM_ClockWithin(i32 a, i32 b) { return g_battleClock >= a && g_battleClock <= b; }

i16 COM_LargestSoldierCount(i32 k) {
  i16 most = 0;
  // Sets the length of a slice round in COM_RunSlice. A k of zero or less gives 0, and k is capped
  // so the array isn't overrun.
  for (i32 p = 0; p < std::min(k, kMaxPlayers); ++p) most = std::max(most, g_soldierCount[p]);
  return most;
}

i32 COM_DiggingTime() { return kDiggingTime; }

bool COM_PlayerInPlay(i8 player) { return GameState_IsPlayerActive(player); }

bool COM_ResupplyCounted(const Battle* battle, i8 player) {
  return battle && player >= 0 && player < kMaxPlayers && battle->resupplyCount[player] > 0;
}

bool COM_ResupplyTimeCome(const Battle* battle, i8 player) {
  // Stays true once the time is reached. FirstRunningStep sets that time to 60.
  return battle && player >= 0 && player < kMaxPlayers &&
         battle->resupplyTime[player] <= g_battleClock;
}

void COM_ClearResupplyAvailable(Battle* battle, i8 player) {
  if (battle && player >= 0 && player < kMaxPlayers) battle->resupplyAvailable[player] = 0;
}
