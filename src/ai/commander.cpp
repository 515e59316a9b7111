// The computer commander's record: its reset and per-battle set-up, the force counts, the
// points tracker, the lead, the battle phase and flight, the update of every AI step and
// the step inside the tick, applying an operation, member roles, group centres and the
// small operations on groups.
#include "ai/ai_local.h"

#include "battle/battle.h"
#include "core/random.h"
#include "data/data.h"
#include "front/front.h"

#include <algorithm>

// Holds the whole state of the computer-led side in one global record and carries it through a
// battle. A reset empties the record; set-up then takes points, force counts, groups, profiles and
// postures in turn. Every update refreshes points and counts before it derives the lead, posture
// and phase from them, and the step afterwards walks the AI slot's groups to run or choose their
// missions. Force counts and points carry the clock value of their last refresh, so repeated calls
// within one tick do no second count.
AiCommander g_aiCommander{};

namespace {

// Stands for "unset" in the byte fields for sides, postures, operations, phases and axes; fields
// that hold an index use -1 instead.
constexpr u8 kNone = 255;
constexpr i8 kNoRole = -1;
// Without an AI side the update returns before it tests the interval, so this value triggers no
// planning.
constexpr i32 kNoAiSideReplan = 1000;
// Lies before clock 0, so a freshly reset support slot counts as fired ten ticks before the
// battle; set-up then replaces it with the current clock.
constexpr i32 kSupportRestAtReset = -10;
// A member this far away or farther is not taken as the group's centre, which then stays on the
// averaged tile.
constexpr i32 kNearestMemberLimit = 480;  // tiles

bool IsHeavyTaskType(i32 t) { return t >= 17 && t <= 19; }
// Accepts null, so callers can run it straight over member arrays that have empty places.
bool HasGoodMorale(const AiUnit* unit) { return unit && unit->goodMorale == 1; }

// The slots in use, at most the ten of the tables.
i32 SlotCount() { return std::clamp(g_numSides, 0, kAiPlayers); }

// The result need not be a valid side; callers test it with Ai_IsSide before they index by it.
i32 SideOfSlot(i32 slot) { return g_aiSim.playerToSide(static_cast<i8>(slot)); }

// A sum of 40000 becomes 32767, where a plain cast would give -25536.
i16 Saturated16(i64 sum) {
  return static_cast<i16>(std::clamp<i64>(sum, -32768, 32767));
}

// The battle status that says the other side of the AI side has fled.
bool OtherSideFled(i32 aiSide) {
  // An unset AI side matches neither pair, so it gives false just as a missing battle does.
  if (!g_battle) return false;
  return (aiSide == 0 && g_battle->status == 5) || (aiSide == 1 && g_battle->status == 4);
}

void ResetSupport(i32 lastFired) {
  for (AiCommander::SupportSlot& s : g_aiCommander.support) {
    s.enabled = 0;
    s.armed = 0;
    s.lastFired = lastFired;
  }
}

// unitsGone: the battle's units were deleted already, so the groups let go of their
// member pointers without writing to them.
void ResetCommander(bool unitsGone) {
  AiCommander& c = g_aiCommander;
  c.aiSide = kNone;
  c.enemySide = kNone;
  c.leadingSide = kNone;
  // Every slot reads as neutral until the battle's set-up scores it: the units' manoeuvre
  // asks a slot's posture before any commander set-up has run.
  std::fill(std::begin(c.posture), std::end(c.posture), u8{2});
  // An axis of the last battle must not orient this one.
  std::fill(std::begin(c.axisDirection), std::end(c.axisDirection), kNone);
  for (i32 side = 0; side < 2; ++side) {
    c.doctrinePosture[side] = kNone;
    c.startPosture[side] = kNone;
    c.operation[side] = kNone;
    c.sideFlag[side] = kNone;
  }
  c.battleCopyByte = 1;
  Ai_ResetPoints();
  // Covers the full tables and not just the slots in use, so a battle with fewer slots inherits
  // nothing from a larger one.
  for (i32 s = 0; s < kAiPlayers; ++s) {
    c.rosterIndex[s] = -1;
    CommanderProfile& p = c.profile[s];
    p.tempo = 0;
    p.boldness = 0;
    p.daring = 0;
    std::fill(std::begin(p.operationAvailable), std::end(p.operationAvailable), u8{1});
    Ai_ResetForceCount(&c.startForces[s]);
    Ai_ResetForceCount(&c.forces[s]);
    Ai_LocationReset(&c.zoneCentre[s]);
  }
  // The table has one entry beyond the player slots; Ai_ZoneCentreOf hands it out for an invalid
  // slot, so it needs the same reset.
  Ai_LocationReset(&c.zoneCentre[kAiPlayers]);
  c.phase = kNone;
  c.lastPhase = kNone;
  ResetSupport(kSupportRestAtReset);
  SAI_DisbandGroups(unitsGone);
  c.replanInterval = kNoAiSideReplan;
}

// The commander lives as long as the program: made before main, taken down after it.
struct CommanderLifetime {
  CommanderLifetime() { SAI_CommanderConstruct(); }
  ~CommanderLifetime() { SAI_CommanderDestroy(); }
  CommanderLifetime(const CommanderLifetime&) = delete;
  CommanderLifetime& operator=(const CommanderLifetime&) = delete;
};
// Defined below g_aiCommander in the same source, so the record is initialised before this
// constructor runs and is still there when the destructor runs.
const CommanderLifetime g_commanderLifetime;

// The lead member of a group: the first member without a role that the pass accepts.
template <typename Accept>
i32 FindLead(const AiGroup* group, Accept accept) {
  for (i32 i = 0; i < kAiGroups; ++i) {
    const AiUnit* m = group->members[i];
    // The lowest index wins. A member that already has a role is passed over, which is why the
    // roles must be cleared before a new assignment.
    if (m && group->memberRole[i] == kNoRole && accept(m)) return i;
  }
  return -1;
}

AiLocation UnsetLocation() {
  AiLocation l;
  Ai_LocationInit(&l);
  return l;
}

// The location for an embedded group place: the fields alone, never a chain.
bool SetGroupPlace(AiLocation* place, const AiLocation* location) {
  // A location off the grid empties the place instead of leaving the old one standing, and the
  // caller learns of it from the false result.
  if (!Ai_CellInGrid(location)) {
    Ai_LocationInit(place);
    return false;
  }
  Ai_LocationCopyInit(place, location);
  if (!Ai_LocationHasTile(place)) Ai_LocationSetSubTile(place, place->subTile);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction, reset, battle release

void SAI_CommanderConstruct() {
  AiCommander& c = g_aiCommander;
  for (i32 s = 0; s < kAiPlayers; ++s) {
    c.profile[s] = CommanderProfile{};
    Ai_ResetForceCount(&c.startForces[s]);
    Ai_ResetForceCount(&c.forces[s]);
  }
  for (AiLocation& centre : c.zoneCentre) Ai_LocationInit(&centre);
  for (auto& slotGroups : c.groups)
    for (AiGroup& group : slotGroups) Ai_GroupConstruct(&group);
  Ai_ResetPoints();
  // Comes last because it resets the zone centres and disbands the groups, which must be
  // constructed by then.
  ResetCommander(false);
}

void SAI_CommanderDestroy() {
  AiCommander& c = g_aiCommander;
  // Whatever units are left at exit may be gone already.
  ResetCommander(true);
  // The reset above has already disbanded the groups, so they are destroyed without members to let
  // go of.
  for (auto& slotGroups : c.groups)
    for (AiGroup& group : slotGroups) Ai_GroupDestroy(&group);
  for (AiLocation& centre : c.zoneCentre) Ai_LocationFreeChain(&centre);
  for (i32 s = 0; s < kAiPlayers; ++s) {
    Ai_ResetForceCount(&c.startForces[s]);
    Ai_ResetForceCount(&c.forces[s]);
    c.profile[s] = CommanderProfile{};
  }
  Ai_ResetPoints();
}

// With the battle's units still there: their groups let go of them properly.
void SAI_ResetCommander() { ResetCommander(false); }

void SAI_ResetForBattle() {
  Ai_Hook("hook SAI_ResetForBattle");
  g_aiUnitNameCounter = 1;
  // Old force counts are stamped with the last battle's clock. ResetCommander below must restamp
  // them, or a new clock value could equal an old stamp and the count would be skipped.
  g_aiClock = 0;
  g_aiTickCount = 0;
  g_aiTurnSide = 0;
  // The last battle's late re-planning must not hold back the next one's.
  g_aiLateReplan1200 = 0;
  g_aiLateReplan3000 = 0;
  Ai_DeleteAllUnits();
  // The route search's pool and limits outlive a search; a battle starts from fresh ones
  // so that it plays the same whatever ran before it in the process.
  Ai_ResetRouteNodePool();
  g_routeMaxSteps = 90;
  g_routeMaxOpen = 2000;
  Ai_FreeStrategicGrid();
  Ai_FreeObjectives();
  Ai_FreeCellValues();
  // The units are deleted: their groups only let go of them.
  ResetCommander(true);
}

// ---------------------------------------------------------------------------
// Per-battle set-up

void SAI_CommanderInit() {
  AiCommander& c = g_aiCommander;
  const u8* computer = g_gameState ? g_gameState->sideByComputer : nullptr;
  // Side 0 is tested first: if both sides are flagged as computer-led, the commander takes side 0
  // and side 1 becomes the enemy.
  if (computer && computer[0]) {
    c.aiSide = 0;
    c.enemySide = 1;
  } else if (computer && computer[1]) {
    c.aiSide = 1;
    c.enemySide = 0;
  } else {
    c.aiSide = kNone;
    c.enemySide = 2;
  }
  c.leadingSide = kNone;

  Ai_StartPoints();

  // Our Battle carries no byte for battleCopyByte: it keeps its reset value 1, which
  // chooses the cell evaluation's usual spacing table.
  if (g_battle) {
    c.sideFlag[0] = g_battle->forcedLocation[0];
    c.sideFlag[1] = g_battle->forcedLocation[1];
  }

  const i32 slots = SlotCount();
  for (i32 s = 0; s < slots; ++s) {
    ForceCount& start = c.startForces[s];
    start.player = static_cast<i8>(s);
    start.side = static_cast<i8>(SideOfSlot(s));
    // A slot without a valid side is not counted and passes on the record as it stands.
    if (Ai_IsSide(start.side)) {
      // Ai_CountForces skips a record stamped with the current clock. One tick earlier forces the
      // count: at clock 0 the stamp is -1, so the two differ.
      start.countedAt = g_aiClock - 1;
      Ai_CountForces(&start);
    }
    // The stamp is copied too, so an update at this same clock value keeps these numbers and does
    // not count again.
    Ai_CopyForceCount(&c.forces[s], &start);
  }

  Ai_BuildCellValues();
  c.doctrinePosture[0] = SAI_DoctrinePosture(0);
  c.doctrinePosture[1] = SAI_DoctrinePosture(1);
  // With no AI side the sector forces are filled from the view of side 0.
  Ai_FillSectorForces(Ai_IsSide(c.aiSide) ? c.aiSide : 0);
  SAI_FormGroups();

  const u32 kind = g_gameState ? g_gameState->gameKind : 0;
  for (i32 s = 0; s < slots; ++s) {
    // In the other game kinds the index keeps the -1 of the reset.
    if (kind == 1 || kind == 4) c.rosterIndex[s] = s;
    Ai_FillProfile(s);
    c.operation[s] = kNone;
    const u8 p = SAI_PostureScore(s, true);
    c.posture[s] = p;
    // Kept apart from the posture, which later updates score anew for the AI slot; SAI_UpdatePhase
    // compares the two to notice a side that has since gone over to defence.
    c.startPosture[s] = p;
  }

  // The random part varies the rhythm between battles. With tempo 5 and a draw of 10 the interval
  // is 5 + 30 - 3 = 32 ticks.
  if (Ai_IsSide(c.aiSide))
    c.replanInterval =
        static_cast<i16>(c.profile[c.aiSide].tempo + 30 - Rand_Next() % 7);
  else
    c.replanInterval = kNoAiSideReplan;

  c.phase = 0;
  c.lastPhase = 0;
  ResetSupport(g_aiClock);
}

// ---------------------------------------------------------------------------
// Force counts

void Ai_ResetForceCount(ForceCount* count) {
  if (!count) return;
  *count = ForceCount{};
  count->side = -1;
  count->player = -1;
  // The battle clock starts at 0, so -2 matches no clock value and the next count is sure to run.
  count->countedAt = -2;
}

void Ai_CopyForceCount(ForceCount* to, const ForceCount* from) {
  if (to && from && to != from) *to = *from;
}

void Ai_CountForces(ForceCount* count) {
  // Counts at most once per clock value. Whoever needs a recount within the same tick has to
  // change countedAt first.
  if (!count || count->countedAt == g_aiClock) return;
  // Side and player say whose units to count, so they are saved across the wipe of the record.
  const i8 side = count->side;
  const i8 player = count->player;
  const i32 countedAt = g_aiClock;
  *count = ForceCount{};
  count->side = side;
  count->player = player;
  count->countedAt = countedAt;

  // Each unit may carry firepower up to 3000: the sums are taken wide and kept at the
  // 16-bit limit rather than wrapping negative.
  i64 armour = 0, soft = 0, strength = 0;
  // An invalid side leaves all unit sums at zero, but the morale at the end is still asked for by
  // player.
  if (Ai_IsSide(side)) {
    for (const AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide) {
      // The list holds the units of the whole side, so those of its other players are filtered out
      // here.
      if (u->player != static_cast<u8>(player)) continue;
      ++count->units;
      // Demoted and fixed units count in the total but add nothing to soldiers, classes, firepower
      // or strength.
      if (u->flags & (AIU_DEMOTED | AIU_FIXED)) continue;
      count->soldiers = static_cast<i16>(count->soldiers + u->soldierCount);
      // Guards the table index; a unit of class 4 or above still enters the other sums.
      if (u->moverClass < 4) ++count->unitsByClass[u->moverClass];
      if (IsHeavyTaskType(u->taskType)) ++count->heavyUnits;
      armour += u->firepowerArmour;
      soft += u->firepowerSoft;
      // Strength is summed for steady units alone because the mean below divides by their number.
      // Strengths of 3, 4 and 4 give 11 / 3 = 3.
      if (u->goodMorale == 1) {
        ++count->steadyUnits;
        strength += u->strength;
      }
    }
  }
  // Until the first step has run, neither firepower figure may be zero, even for a slot without
  // units.
  if (g_aiSim.firstStepPending()) {
    armour = std::max<i64>(armour, 1);
    soft = std::max<i64>(soft, 1);
  }
  count->firepowerArmour = Saturated16(armour);
  count->firepowerSoft = Saturated16(soft);
  // With no steady unit the mean is set to 0, which also avoids a division by zero.
  count->meanStrength =
      count->steadyUnits > 0 ? static_cast<i32>(strength / count->steadyUnits) : 0;
  count->forceMorale =
      player >= 0 ? static_cast<i32>(g_aiSim.computeForceMorale(player)) : 0;
}

// ---------------------------------------------------------------------------
// Points tracker

namespace {

void ScorePoints(i32* side0, i32* side1) {
  *side0 = 0;
  *side1 = 0;
  // Without a battle both scores stay 0, so the start total is 0 and the percentage and share
  // functions return 0.
  if (g_battle) Battle_ScoreVictoryLocations(g_battle, false, side0, side1);
}

}  // namespace

void Ai_ResetPoints() {
  PointsTracker& t = g_aiCommander.points;
  t = PointsTracker{};
  t.lastUpdate = -2;
  // Marks that no score has been taken yet; Ai_PointsSteadyTime tests for exactly this value.
  t.lastChange = -2;
}

void Ai_StartPoints() {
  PointsTracker& t = g_aiCommander.points;
  ScorePoints(&t.start[0], &t.start[1]);
  // The total is fixed here for the battle, and later readings are accepted only if they add up to
  // it.
  t.startTotal = t.start[0] + t.start[1];
  t.current[0] = t.start[0];
  t.current[1] = t.start[1];
  t.gain[0] = t.gain[1] = 0;
  t.lastUpdate = g_aiClock;
  t.lastChange = g_aiClock;
}

void Ai_UpdatePoints() {
  PointsTracker& t = g_aiCommander.points;
  if (t.lastUpdate == g_aiClock) return;
  // Stamped before the reading is judged, so a rejected reading is not tried again until the clock
  // moves on.
  t.lastUpdate = g_aiClock;
  i32 now[2];
  ScorePoints(&now[0], &now[1]);
  // A reading that does not add up is dropped whole. With a start of 60 and 40, a reading of 60
  // and 30 makes 90 instead of 100 and leaves the current points alone.
  if (now[0] + now[1] != t.startTotal) return;
  for (i32 side = 0; side < 2; ++side) {
    if (now[side] == t.current[side]) continue;
    t.current[side] = now[side];
    // The gain is measured from the start and not from the last reading: from 40 at the start to
    // 55 now is 15, whatever lay between.
    t.gain[side] = now[side] - t.start[side];
    t.lastChange = g_aiClock;
  }
}

i32 Ai_PointsSteadyTime() {
  const PointsTracker& t = g_aiCommander.points;
  if (t.lastChange == -2) return 0;
  // With the last change at clock 9 and the clock at 12 the points have been steady for 3 ticks;
  // the floor keeps a clock that was set back from giving a negative time.
  return std::max(0, g_aiClock - t.lastChange);
}

i16 Ai_PointsPercent(i32 side) {
  const PointsTracker& t = g_aiCommander.points;
  if (!Ai_IsSide(side) || t.startTotal < 1) return 0;
  // Rounds down, so a side holding 1 point of 200 has 0 percent and counts as holding nothing in
  // the phase rules.
  return static_cast<i16>(static_cast<i64>(t.current[side]) * 100 / t.startTotal);
}

i32 Ai_PointsShare(i32 side) {
  const PointsTracker& t = g_aiCommander.points;
  if (!Ai_IsSide(side) || t.startTotal < 1) return 0;
  // Puts the share on a scale of 512 so that it can be added to the force morale: 25 points of 100
  // give 128.
  return static_cast<i32>(static_cast<i64>(t.current[side]) * 512 / t.startTotal);
}

// ---------------------------------------------------------------------------
// Lead, phase, flight

void SAI_UpdateLeadingSide() {
  AiCommander& c = g_aiCommander;
  const i64 lead0 = static_cast<i64>(c.forces[0].forceMorale) + Ai_PointsShare(0);
  const i64 lead1 = static_cast<i64>(c.forces[1].forceMorale) + Ai_PointsShare(1);
  // Morale 300 with share 128 makes 428, morale 250 with share 384 makes 634, so side 1 leads.
  // Equal sums leave no leader.
  c.leadingSide = lead1 < lead0 ? 0 : lead1 > lead0 ? 1 : kNone;
}

void SAI_UpdatePhase() {
  AiCommander& c = g_aiCommander;
  const i32 a = c.aiSide;
  if (!Ai_IsSide(a)) return;
  // Comes before the look at our own units: once the other side has fled the phase is 2, even if
  // no steady unit is left here.
  if (OtherSideFled(a)) {
    c.phase = 2;
    return;
  }
  // The AI side's number also serves as its slot index, as SAI_CommanderStep requires.
  const ForceCount& own = c.forces[a];
  if (own.steadyUnits <= 0) {
    c.phase = 3;
    return;
  }
  const bool defending = c.posture[a] == 3 || c.posture[a] == 4;
  // Only phases 0 and 1 have rules of their own and can pass into each other. Nothing below leads
  // out of 2 or 3, so those are not undone by recovered morale.
  if (c.phase == 0) {
    if (c.points.startTotal <= 0 || Ai_PointsPercent(a) <= 0) return;
    // Morale 250 moves a defender in posture 3 to phase 1 but leaves posture 2 in phase 0. At 350
    // a defender moves only if it began the battle in posture 2 or lower.
    if (own.forceMorale < 204)
      c.phase = 1;
    else if (defending && (own.forceMorale < 306 || c.startPosture[a] <= 2))
      c.phase = 1;
  } else if (c.phase == 1) {
    // Holding no points is tested first and returns to phase 0 whatever the morale. Otherwise
    // morale 150 takes a defender to phase 2, while any other posture stays in phase 1 until below
    // 102.
    if (Ai_PointsPercent(a) <= 0)
      c.phase = 0;
    else if (own.forceMorale < 102 || (defending && own.forceMorale < 204))
      c.phase = 2;
  }
}

bool SAI_FleeWhenBeaten() {
  const AiCommander& c = g_aiCommander;
  if (g_gameState && g_gameState->endBattleMorale) return false;
  // Phase 255 is the reset's: no battle phase at all.
  if (c.phase != 3 || !Ai_IsSide(c.aiSide) || !g_battle) return false;
  if (OtherSideFled(c.aiSide)) return false;
  // The side and battle tests above must come first, since they make this index and pointer
  // usable. A side that has already asked for an end is not fled from.
  if (g_battle->endRequest[c.enemySide]) return false;
  Battle_FleeSide(g_battle, c.aiSide, true);
  return true;
}

// ---------------------------------------------------------------------------
// Update and step

void SAI_CommanderUpdate() {
  const AiProfileScope timed(kAiSlotCommanderUpdate);
  AiCommander& c = g_aiCommander;
  Ai_UpdatePoints();
  const i32 slots = SlotCount();
  // All slots in use are counted, not just the AI's, because the lead compares both sides. This
  // must precede the lead and the phase, which read these counts.
  for (i32 s = 0; s < slots; ++s) Ai_CountForces(&c.forces[s]);
  SAI_UpdateLeadingSide();
  SAI_ArmSupport();
  // Points, counts, lead and support are kept up without an AI side too; everything below needs
  // one.
  if (!Ai_IsSide(c.aiSide)) return;
  const i32 a = c.aiSide;
  c.posture[a] = SAI_PostureScore(a, false);
  if (c.reserveCommitted[a] == 0 && SAI_ShouldCommitReserve(a)) SAI_CommitReserves(a);
  SAI_UpdatePhase();
  // lastPhase still holds the phase of the previous update here, so an answer in the very tick
  // that enters phase 2 or 3 is still passed on. That is why it is overwritten only afterwards.
  if (Ai_CeaseFireAnswer() && c.lastPhase < 2) {
    g_aiSim.playerEndRequested(g_battle, 1, static_cast<i8>(a));
    App_ReportEndRequest(static_cast<i8>(a), a == 0 ? 2 : 1);
  }
  c.lastPhase = c.phase;
  // An interval of 32 replans at clock 32, 64 and so on. The test for a positive interval also
  // keeps the remainder from dividing by zero.
  if (c.replanInterval > 0 && g_aiClock % c.replanInterval == 0) SAI_Replan();
}

bool SAI_CommanderStep(u8 slot) {
  AiCommander& c = g_aiCommander;
  // The second test matters when there is no AI side: slot 255 would then equal the unset value
  // and index far past the groups.
  if (slot != c.aiSide || !Ai_IsSide(slot)) return false;
  const AiProfileScope timed(kAiSlotCommanderStep);
  bool acted = false;
  for (i32 g = 0; g < kAiGroups; ++g) {
    AiGroup& group = c.groups[slot][g];
    bool steady = false;
    // One steady member is enough to keep the group active; kAiGroups serves as the length of the
    // member arrays as well.
    for (i32 i = 0; i < kAiGroups && !steady; ++i) steady = HasGoodMorale(group.members[i]);
    if (group.memberCount <= 0 || !steady) continue;
    // These missions are never stepped. They also lie outside the 0 to 8 that Ai_IsMission
    // accepts, so such a group goes on to the choice of a mission below on each call.
    const bool pool = group.mission == 10 || group.mission == 11 || group.mission == 12;
    if (!pool && (group.missionEnded || !Ai_IsMission(group.activeMission))) {
      SAI_StepGroupMission(&group, c.profile[slot].tempo);
      acted = true;
    }
    // Tested after the step, so a replan flag raised during it is served in the same call.
    if (group.replan || !Ai_IsMission(group.mission)) {
      SAI_ChooseGroupMission(slot, g);
      acted = true;
    }
  }
  return acted;
}

// ---------------------------------------------------------------------------
// Operations

void SAI_ApplyOperation(i32 slot, i32 otherSide) {
  if (!Ai_IsPlayerSlot(slot)) return;
  SAI_AssignGroupRoles(slot);
  SAI_MissionsForOperation(slot);
  // Member roles depend on the group's mission, so they can only be dealt once the missions of the
  // operation are set.
  for (AiGroup& group : g_aiCommander.groups[slot]) SAI_AssignMemberRoles(&group);
  SAI_PlanOperation(slot, otherSide);
}

void SAI_PlanOperation(i32 slot, i32 otherSide) {
  SectorLists lists;
  // -1 marks an empty entry. The four calls below hand the same lists along, sectors being
  // assessed and chosen before anchors and targets are drawn from them.
  std::fill(std::begin(lists.flank), std::end(lists.flank), kNoRole);
  std::fill(std::begin(lists.depth), std::end(lists.depth), kNoRole);
  std::fill(std::begin(lists.side), std::end(lists.side), kNoRole);
  SAI_AssessSectors(slot, otherSide, &lists);
  SAI_ChooseSectors(slot, otherSide, &lists);
  SAI_ChooseGroupAnchors(slot, &lists);
  SAI_AssignGroupTargets(slot, otherSide, &lists);
}

// ---------------------------------------------------------------------------
// Member roles and group centre

void SAI_AssignMemberRoles(AiGroup* group) {
  if (!group) return;
  // The lead search and the dealing at the end take only members without a role, so old roles must
  // go first. Missions 3 and 7 then leave the whole group without any.
  Ai_GroupClearRoles(group);
  const i32 mission = group->mission;
  if (!Ai_IsMission(mission) || mission == 3 || mission == 7 || group->memberCount <= 0) return;
  if (group->memberCount == 1) {
    // Relies on members being packed from the front: a lone member is looked for at index 0 only.
    if (group->members[0]) group->memberRole[0] = 1;
    return;
  }
  const i8 heavy = Ai_GroupFirstHeavyMember(group);
  // Dealt first, so that the heavy member cannot be picked as lead or flank.
  if (heavy >= 0) group->memberRole[heavy] = 4;

  auto foot = [](const AiUnit* m) { return m->moverClass == 0; };
  // Foot members are tried in falling preference: task types outside 4 to 7, then type 4, then
  // anything but 6. Only then does any member left without a role qualify. With foot types 6 and 5
  // the third pass picks the 5.
  i32 lead = FindLead(group, [&](const AiUnit* m) {
    return foot(m) && (m->taskType < 4 || m->taskType > 7);
  });
  if (lead < 0) lead = FindLead(group, [&](const AiUnit* m) { return foot(m) && m->taskType == 4; });
  if (lead < 0) lead = FindLead(group, [&](const AiUnit* m) { return foot(m) && m->taskType != 6; });
  if (lead < 0) lead = FindLead(group, [](const AiUnit*) { return true; });
  if (lead >= 0) group->memberRole[lead] = mission == 1 ? 1 : 0;

  // The first remaining member draws flank 2 or 3, the second gets the opposite one and the rest
  // get role 1. Five members may thus hold 4, 0, 3, 2 and 1. The random draw happens once, and
  // only if someone is left to place.
  i32 placed = 0;
  i8 flank = 2;
  for (i32 i = 0; i < kAiGroups; ++i) {
    if (!group->members[i] || group->memberRole[i] != kNoRole) continue;
    if (placed == 0) {
      flank = Rand_Next() % 2 == 0 ? 2 : 3;
      group->memberRole[i] = flank;
    } else if (placed == 1) {
      group->memberRole[i] = flank == 2 ? 3 : 2;
    } else {
      group->memberRole[i] = 1;
    }
    ++placed;
  }
}

void SAI_GroupComputeCentre(AiGroup* group) {
  if (!group) return;
  i64 sumX[2] = {0, 0}, sumY[2] = {0, 0};
  i32 n[2] = {0, 0};  // [0] movers, [1] the others
  for (const AiUnit* m : group->members) {
    if (!HasGoodMorale(m) || !m->location) continue;
    const i32 k = m->vehicleValue != 0 ? 0 : 1;
    sumX[k] += m->location->tileX;
    sumY[k] += m->location->tileY;
    ++n[k];
  }
  // A single steady mover is enough to base the centre on movers alone; the others count only when
  // there is none.
  const i32 k = n[0] > 0 ? 0 : 1;
  if (n[k] == 0 || sumX[k] < 0 || sumY[k] < 0) {
    Ai_LocationInit(&group->centre);
    return;
  }
  // Adding half the count rounds to the nearest tile: 10 and 11 give (21 + 1) / 2 = 11.
  Ai_LocationSetTile(&group->centre, static_cast<i32>((sumX[k] + n[k] / 2) / n[k]),
                     static_cast<i32>((sumY[k] + n[k] / 2) / n[k]), 5, nullptr);
  const AiUnit* nearest = nullptr;
  i32 best = kNearestMemberLimit;
  // Unlike the average, this pass also admits members of poor morale. The centre moves to the
  // place of the nearest one, the first in order on a tie, so it normally lies where a member
  // stands.
  for (const AiUnit* m : group->members) {
    if (!m || !m->location) continue;
    const i32 d = Ai_TileChebyshevDistance(m->location, &group->centre);
    if (d < best) {
      best = d;
      nearest = m;
    }
  }
  if (nearest) Ai_LocationCopyInit(&group->centre, nearest->location);
}

// ---------------------------------------------------------------------------
// Group operations

i8 Ai_GroupFirstHeavyMember(const AiGroup* group) {
  if (!group) return -1;
  for (i32 i = 0; i < kAiGroups; ++i)
    if (group->members[i] && IsHeavyTaskType(group->members[i]->taskType)) return static_cast<i8>(i);
  return -1;
}

i8 Ai_GroupNextMember(const AiGroup* group, i32 moverClass, i32 after) {
  if (!group) return -1;
  // Start with after = -1 and pass each result back in to walk the group. A class outside 0 to 3
  // accepts every member.
  for (i32 i = std::max(after + 1, 0); i < kAiGroups; ++i) {
    const AiUnit* m = group->members[i];
    if (!m) continue;
    if (moverClass >= 0 && moverClass <= 3 && m->moverClass != moverClass) continue;
    return static_cast<i8>(i);
  }
  return -1;
}

i8 Ai_GroupMemberIndex(const AiGroup* group, const AiUnit* unit) {
  // A null unit must be refused here, because it would match the first empty place.
  if (!group || !unit) return -1;
  for (i32 i = 0; i < kAiGroups; ++i)
    if (group->members[i] == unit) return static_cast<i8>(i);
  return -1;
}

void Ai_GroupClearRoles(AiGroup* group) {
  if (group) std::fill(std::begin(group->memberRole), std::end(group->memberRole), kNoRole);
}

void Ai_GroupClearClasses(AiGroup* group) {
  if (group) std::fill(std::begin(group->classPresent), std::end(group->classPresent), u8{0});
}

void Ai_GroupUpdateClasses(AiGroup* group) {
  if (!group) return;
  Ai_GroupClearClasses(group);
  for (const AiUnit* m : group->members) {
    // Stops at the first empty place, so members behind a gap would not be registered; the member
    // array has to stay packed.
    if (!m) break;
    if (m->goodMorale && m->moverClass < 4) group->classPresent[m->moverClass] = 1;
  }
}

bool Ai_GroupSetAnchor(AiGroup* group, const AiLocation* location) {
  if (!group) return false;
  const bool set = SetGroupPlace(&group->anchor, location);
  // The centre follows the anchor even when the location was refused, in which case both end up
  // unset.
  Ai_LocationCopyInit(&group->centre, &group->anchor);
  return set;
}

bool Ai_GroupSetCentre(AiGroup* group, const AiLocation* location) {
  return group && SetGroupPlace(&group->centre, location);
}

void Ai_GroupFreeRoute(AiGroup* group) {
  if (!group) return;
  // The group owns its route. Both pointers are cleared with it, so that routeNext does not
  // outlive the freed chain.
  Ai_FreeLocation(group->route);
  group->route = nullptr;
  group->routeNext = nullptr;
}

void Ai_GroupEndMission(AiGroup* group) {
  if (!group) return;
  // -1 is no mission, so the next SAI_CommanderStep steps this group again unless its assigned
  // mission is 10, 11 or 12. The assigned mission itself is left alone.
  group->activeMission = -1;
  group->missionEnded = 0;
  group->missionStart = -1;
  group->missionTime = -1;
  Ai_GroupSetStepTarget(group, nullptr);
  std::fill(std::begin(group->memberDone), std::end(group->memberDone), u8{0});
}

AiLocation* Ai_GroupSetStepTarget(AiGroup* group, const AiLocation* location) {
  if (!group) return nullptr;
  // Null releases the target. Otherwise the group keeps one location of its own and overwrites it,
  // so a pointer returned earlier shows the new target and becomes invalid on release.
  if (!location) {
    Ai_FreeLocation(group->stepTarget);
    group->stepTarget = nullptr;
    return nullptr;
  }
  if (!group->stepTarget) {
    group->stepTarget = Ai_NewLocationCopy(location);
  } else {
    Ai_LocationCopyInit(group->stepTarget, location);
  }
  return group->stepTarget;
}

bool Ai_GroupRecentContact(const AiGroup* group) {
  if (!group) return false;
  for (const AiUnit* m : group->members) {
    // All bits set means no contact was ever recorded.
    if (!m || m->lastContactTime == 0xFFFFFFFFu) continue;
    // A contact at clock 10 counts as recent up to 12 and no longer at 13.
    if (static_cast<i64>(g_aiClock) < static_cast<i64>(m->lastContactTime) + 3) return true;
  }
  return false;
}

bool Ai_GroupExposed(const AiGroup* group) {
  if (!group) return false;
  for (const AiUnit* m : group->members)
    if (m && ((m->senseFlags & AIS_IN_CONTACT) || m->isReal == 0)) return true;
  return false;
}

bool Ai_GroupMissionTimeUp(const AiGroup* group) {
  // A mission begun at 20 with time 5 is up from clock 25 on; a negative time means no limit.
  return group && Ai_IsMission(group->activeMission) && group->missionTime >= 0 &&
         static_cast<i64>(g_aiClock) - group->missionStart >= group->missionTime;
}

bool SAI_SplitAmongGroups(i32 slot, i32 n, i32 parts, i32 (&out)[3]) {
  out[0] = out[1] = out[2] = 0;
  // The outputs are already zero at this point, so a refused call still leaves defined values.
  if (parts < 1 || parts > 3 || n < 0 || n > 5 * parts || !Ai_IsPlayerSlot(slot)) return false;
  const i32 side = SideOfSlot(slot);
  if (!Ai_IsSide(side)) return false;
  bool ok = true;
  i32 heavy = 0;
  for (const AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide) {
    if (u->player != slot || !IsHeavyTaskType(u->taskType)) continue;
    // Heavy units in groups 1 to 3 are added to the number to split. One placed elsewhere is left
    // out of it and turns the result false, though the split is still worked out.
    if (u->groupIndex >= 1 && u->groupIndex <= 3)
      ++heavy;
    else
      ok = false;
  }
  const i32 t = n + heavy;
  for (i32 i = 0; i < parts; ++i) {
    // The first parts take the remainder: 11 over 3 gives 4, 4, 3. With 16 over 3 the first would
    // get 6; it is cut to 5 and the result is false.
    out[i] = t / parts + (i < t % parts ? 1 : 0);
    if (out[i] > 5) {
      out[i] = 5;
      ok = false;
    }
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Accessors and range tests

u8 Ai_AiSide() { return g_aiCommander.aiSide; }

bool Ai_SetAxisDirection(i32 slot, i32 side, i32 direction) {
  if (!Ai_IsSide(side) || !Ai_IsPlayerSlot(slot)) return false;
  // A direction outside 0 to 7 clears the stored axis and returns false, whereas a bad side or
  // slot changes nothing.
  const bool valid = direction >= 0 && direction <= 7;
  g_aiCommander.axisDirection[slot] = valid ? static_cast<u8>(direction) : kNone;
  return valid;
}

AiGroup* Ai_GroupOf(i32 slot, i32 g) {
  if (!Ai_IsPlayerSlot(slot) || !Ai_IsGroupIndex(g)) return nullptr;
  return &g_aiCommander.groups[slot][g];
}

i32 Ai_GroupMission(i32 side, i32 slot, i32 g) {
  // The side is only checked for validity; slot and g alone select the group.
  const AiGroup* group = Ai_IsSide(side) ? Ai_GroupOf(slot, g) : nullptr;
  return group ? group->mission : -1;
}

AiLocation Ai_GroupCentreCopy(i32 side, i32 slot, i32 g) {
  const AiGroup* group = Ai_IsSide(side) ? Ai_GroupOf(slot, g) : nullptr;
  AiLocation copy = UnsetLocation();
  if (group) Ai_LocationCopyInit(&copy, &group->centre);
  return copy;
}

AiLocation* Ai_GroupCentreOf(AiGroup* group) { return group ? &group->centre : nullptr; }

i32 Ai_GroupMissionOf(const AiGroup* group) { return group ? group->mission : -1; }

u8 Ai_DoctrinePostureOf(i32 side) {
  return Ai_IsSide(side) ? g_aiCommander.doctrinePosture[side] : 3;
}

u8 Ai_BattleCopyByte() { return g_aiCommander.battleCopyByte; }

AiLocation* Ai_ZoneCentreOf(i32 slot) {
  // Never null: an invalid slot gets the spare last entry, so callers can write without a test.
  return &g_aiCommander.zoneCentre[Ai_IsPlayerSlot(slot) ? slot : kAiPlayers];
}

void Ai_SetZoneCentreCell(i32 slot, i32 column, i32 row) {
  Ai_LocationSetCellOnly(Ai_ZoneCentreOf(slot), column, row);
}

bool Ai_IsPlayerSlot(i32 v) { return v >= 0 && v < kAiPlayers; }
bool Ai_IsDirectionOrNone(i32 v) { return v >= -1 && v <= 7; }
bool Ai_IsGroupIndex(i32 v) { return v >= 0 && v < kAiGroups; }
bool Ai_IsMission(i32 v) { return v >= 0 && v <= 8; }
bool Ai_IsMovingMission(i32 v) { return v >= 4 && v <= 8; }

AiGroup* Ai_UnitGroup(const AiUnit* unit) {
  if (!unit) return nullptr;
  // An index out of range yields null, which the unit overloads below pass on to functions that
  // accept it.
  return Ai_GroupOf(unit->player, unit->groupIndex);
}

i32 Ai_GroupMission(const AiUnit* unit) {
  const AiGroup* group = Ai_UnitGroup(unit);
  return group ? group->mission : -1;
}

bool Ai_GroupRecentContact(const AiUnit* unit) { return Ai_GroupRecentContact(Ai_UnitGroup(unit)); }

bool Ai_GroupExposed(const AiUnit* unit) { return Ai_GroupExposed(Ai_UnitGroup(unit)); }
