// The simulation's operations as the strategic layer calls them.
#include "ai/imports.h"

#include "core/traits.h"
#include "data/data.h"
#include "sim/sim.h"

#include <algorithm>

namespace {

// Walks g_teamContacts by observer player, observer index, target player and target index,
// checking each index against its bound and each pointer before use. A missing level gives null,
// which callers read as no contact.
const TeamContactEntry* ContactEntry(const Team* observer, const Team* target) {
  if (!observer || !target || observer->player >= kMaxPlayers || target->player >= kMaxPlayers)
    return nullptr;
  const TeamContactRecord* records = g_teamContacts[observer->player];
  if (!records || observer->index < 0 || observer->index >= g_teamCount[observer->player])
    return nullptr;
  const TeamContactEntry* entries = records[observer->index].entries[target->player];
  if (!entries || target->index < 0 || target->index >= g_teamCount[target->player])
    return nullptr;
  return &entries[target->index];
}

// The simulation counts no sightings per Team: the enemy teams the team has in sight now,
// from its contact entries (players of the other side only).
i16 TeamSightings(const Team* team) {
  if (!team || team->player >= kMaxPlayers || team->index < 0 ||
      team->index >= g_teamCount[team->player])
    return 0;
  const TeamContactRecord* records = g_teamContacts[team->player];
  if (!records) return 0;
  const TeamContactRecord& record = records[team->index];
  i32 n = 0;
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    const TeamContactEntry* entries = record.entries[p];
    // A player without an entry array is skipped, and so are players on the team's own side,
    // allies in other slots included. The count below asks for inSight alone, while
    // Ai_TeamKnownAndSeen wants known as well.
    if (!entries || INT_PlayerToSide(static_cast<i8>(p)) == team->side) continue;
    for (i32 i = 0; i < g_teamCount[p]; ++i)
      if (entries[i].inSight) ++n;
  }
  // Capped before the narrowing, since a count above 32767 would not fit an i16.
  return static_cast<i16>(std::min(n, 32767));
}

// Nor a size class: the team's unit carries the one its task type gives.
i16 TeamSizeClass(const Team* team) {
  return team && team->aiUnit ? team->aiUnit->sizeClass : 0;
}

// A leader's command value runs 1..4, or 5..8 in a command team: the level is its place
// within its band.
u8 TeamLeaderLevel(const Team* team) {
  if (!team || team->leadershipValue <= 0) return 0;
  // Taking 1 off first puts both bands on 0..3: 1 gives 0, 4 gives 3, 5 gives 0 again and 8 gives
  // 3.
  return static_cast<u8>(std::min((team->leadershipValue - 1) % 4, 3));
}

AiSimImports SimulationTable() {
  // Zeroed first, so an operation left unassigned is a null pointer that callers such as
  // Ai_TeamKnownAndSeen can test for.
  AiSimImports t{};
  // The lambdas capture nothing, as they must to become plain function pointers; each reads its
  // global at the call, not when the table is built.
  t.battleClock = [] { return g_battleClock; };
  t.timeLimit = [] { return g_timeLimit; };
  t.firstStepPending = [] { return g_firstStepPending; };
  t.cohesion = [](u8 side) { return side < 2 ? g_cohesion[side] : 0; };
  t.contactEntry = ContactEntry;
  t.teamSightings = TeamSightings;
  t.teamSizeClass = TeamSizeClass;
  t.playerToSide = INT_PlayerToSide;
  t.playerSlotToSide = INT_PlayerSlotToSide;
  t.sideToPlayerSlot = INT_SideToPlayerSlot;
  t.playerEndRequested = INT_PlayerEndRequested;
  t.teamExposure = INT_TeamExposure;
  t.traitToRating = INT_TraitToRating;
  t.computeForceMorale = TAI_ComputeForceMorale;
  t.teamStrengthLevel = TAI_TeamStrengthLevel;
  t.teamAverageCover = TAI_AverageCover;
  t.soldierHealthWeight = SOL_HealthWeight;
  t.soldierAverageCover = SOL_AverageCover;
  t.teamCanFireAt = TAI_TeamCanFireAt;
  t.teamExposureCode = TAI_TeamExposureCode;
  t.teamCanLeaveMap = TAI_TeamCanLeaveMap;
  t.orderWeaponRange = TAI_OrderWeaponRange;
  t.fireEffectOn = TAI_FireEffectOn;
  t.checkLineOfSight = TAI_CheckLineOfSight;
  t.placeTeam = TAI_PlaceTeam;
  t.liftTeam = TAI_LiftTeam;
  t.vehicleCrewSeatOf = Veh_CrewSeatOf;
  t.teamLeaderLevel = TeamLeaderLevel;
  // Clamped while still signed: a negative average would otherwise turn into a huge u32.
  t.teamMoraleAverage = [](const Team* team) -> u32 {
    return team ? static_cast<u32>(std::clamp(team->avgMorale, 0, 511)) : 0u;
  };
  t.tileCoverLevel = INT_TileCoverLevel;
  t.tileDefenceLevel = INT_TileDefenceLevel;
  t.tileBuilding = INT_TileBuilding;
  t.isBridgeTile = INT_IsBridgeTile;
  t.pathStepCost = INT_PathStepCost;
  t.pathStepCostFine = INT_PathStepCostFine;
  t.firepowerLevelAt = INT_FirepowerLevelAt;
  t.firepowerLevelsAt = INT_FirepowerLevelsAt;
  t.isRegionOpenToSide = COM_IsRegionOpenToSide;
  t.reportOrderResult = INT_ReportOrderResult;
  t.callOnCallStrike = COM_CallOnCallStrike;
  t.callMortarStrike = COM_CallMortarStrike;
  t.rollDice512 = COM_RollDice512;
  t.pumpDuringStep = INT_PumpDuringStep;
  // Calls may nest. The statics outlive each call and hold the two globals as they stood before
  // the outermost "on". With on, on, off, off, the first call saves and sets, the middle two only
  // move depth to 2 and back to 1, and the last restores. An "off" without an "on" does nothing.
  t.placementTrials = [](bool on) {
    static u16 trial = 0;
    static u8 open = 0;
    static i32 depth = 0;
    if (on && depth++ == 0) {
      trial = g_placementTrial;
      open = g_regionsAllOpen;
      g_placementTrial = 1;
      g_regionsAllOpen = 1;
    } else if (!on && depth > 0 && --depth == 0) {
      g_placementTrial = trial;
      g_regionsAllOpen = open;
    }
  };
  t.tracing = [] { return g_combatLogTracing != 0; };
  t.traceLine = [](const char* text) { COM_TraceText(__FILE__, __LINE__, text); };
  return t;
}

}  // namespace

AiSimImports g_aiSim = SimulationTable();

// Replaces the whole table, so functions a test has put in are dropped too.
void Ai_UseSimulation() { g_aiSim = SimulationTable(); }

// Asks through the table, so a test's double decides the answer; a null team, operation or entry
// counts as not seen.
bool Ai_TeamKnownAndSeen(const Team* observer, const Team* target) {
  if (!observer || !target || !g_aiSim.contactEntry) return false;
  const TeamContactEntry* entry = g_aiSim.contactEntry(observer, target);
  return entry && entry->known && entry->inSight;
}
