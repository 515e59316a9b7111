// Soldier credit after a battle: career counters, awards and attribute changes from what
// the soldier did and how his side fared, and the debriefing table the screens show.
#include "data/battle.h"

#include "core/traits.h"

#include <algorithm>

DebriefSoldier g_debriefSoldiers[kMaxPlayers][kSetupSoldierEntries];
// Highest first: the award loop in SCN_CreditSoldier stops at the first threshold reached, so
// entry k must stay paired with awards[k] and the order must stay descending.
const i16 g_awardThresholds[5] = {50, 35, 23, 15, 10};

namespace {

constexpr u32 kCaptured = 33;
constexpr u32 kLedAway = 35;
constexpr u32 kWholeOutcomeState = 4;
constexpr u32 kHalfCreditState = 2;
constexpr u16 kNoSoldier = 0xFFFF;

// A negative count is taken as zero, so a side without soldiers yields null for each index.
const Soldier* SoldierAt(u8 player, u16 index) {
  if (player >= kMaxPlayers || !g_soldiers[player] || index == kNoSoldier) return nullptr;
  if (index >= static_cast<u16>(std::max<i16>(g_soldierCount[player], 0))) return nullptr;
  return &g_soldiers[player][index];
}

// Any health other than 1 counts as well, so a soldier who caused nothing but was hurt makes his
// team one that saw action.
bool DidSomething(const Soldier& s) {
  return s.vehicleKillsClass1 || s.vehicleKillsOther || s.vehicleKillsClass4 ||
         s.infantryCasualtiesCaused || s.crewCasualtiesCaused || s.meritCount ||
         s.health != 1;
}

const Team* TeamOf(const Soldier& s) {
  if (s.player >= kMaxPlayers || !g_teams[s.player]) return nullptr;
  if (s.team < 0 || s.team >= g_teamCount[s.player]) return nullptr;
  return &g_teams[s.player][s.team];
}

// A slot emptied during the battle is judged by its former member, so the deeds of a man no longer
// in the team still count for the rest.
bool TeamSawAction(const Team& team) {
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    const u16 member = team.members[k] != kNoSoldier ? team.members[k] : team.formerMembers[k];
    const Soldier* s = SoldierAt(team.player, member);
    if (s && DidSomething(*s)) return true;
  }
  return false;
}

}  // namespace

void SCN_RecordSoldier(u8 player, i32 index, const SoldierSetup& part, u8 gone) {
  if (player >= kMaxPlayers || index < 0 || index >= kSetupSoldierEntries) return;
  g_debriefSoldiers[player][index].part = part;
  g_debriefSoldiers[player][index].gone = gone;
}

// Updates the soldier in place and then copies him into the debriefing table. A team with
// noMessages set to 1 is recorded unchanged, without any credit.
void SCN_CreditSoldier(Battle*, Soldier* soldier, i16 outcome) {
  Soldier& s = *soldier;
  const Team* team = TeamOf(s);
  const bool sawAction = team && TeamSawAction(*team);
  if (team && team->noMessages == 1) {
    SCN_RecordSoldier(s.player, s.index, s, 0);
    return;
  }

  // Larger health values are worse. A wound is counted at most once per call, and only when the
  // soldier sinks below his previous worst to a value above 2.
  if (static_cast<i32>(s.health) > s.worstHealth) {
    s.worstHealth = static_cast<i32>(s.health);
    if (s.health > 2 && s.state != kCaptured && s.state != kLedAway) ++s.woundCount;
  }

  // Kept as a float so that halving loses nothing yet: an outcome of 5 gives 2.5, and with 3
  // points of deeds the sum 5.5 is cut to x = 5.
  const float f = s.state == kWholeOutcomeState ? static_cast<float>(outcome)
                                                : static_cast<float>(outcome) / 2.0f;
  const i32 done = 10 * s.vehicleKillsClass1 + 3 * s.vehicleKillsOther +
                   5 * s.vehicleKillsClass4 + s.infantryCasualtiesCaused +
                   2 * s.crewCasualtiesCaused + 2 * s.meritCount - 2 * s.breakCount;
  i32 x = static_cast<i32>(static_cast<float>(done) + f);
  const u16* c = s.career;
  // Past counters weigh half of what such deeds earn in this battle: two in c[0] add 5 * 4 / 2 =
  // 10. This must run before the counters below are raised, or this battle would count twice.
  i32 careerTotal = s.careerScore +
                    (5 * (c[2] + 2 * c[0]) + 2 * (c[4] - c[6] + c[5]) + 3 * c[1] + c[3]) / 2 + x;
  if (s.state == kHalfCreditState) {
    x /= 2;
    careerTotal /= 2;
  }

  s.career[0] = static_cast<u16>(s.career[0] + s.vehicleKillsClass1);
  s.career[1] = static_cast<u16>(s.career[1] + s.vehicleKillsOther);
  s.career[2] = static_cast<u16>(s.career[2] + s.vehicleKillsClass4);
  s.career[3] = static_cast<u16>(s.career[3] + s.infantryCasualtiesCaused + s.crewCasualtiesCaused);
  s.career[5] = static_cast<u16>(s.career[5] + s.meritCount);
  s.career[6] = static_cast<u16>(s.career[6] + s.breakCount);
  // Takes just the outcome share, cut to a whole number; the deeds are already kept in the career
  // counters.
  s.careerScore = static_cast<i16>(s.careerScore + static_cast<i32>(f));

  i32 earned = 0;
  for (i32 k = 0; k < 5; ++k) earned += g_awardThresholds[k] * s.awards[k];

  u8 gone = 0;
  // Zeroing both totals rules out an award, but the counters raised above stay, and the outcome f
  // still reaches attrBM below.
  if (s.state == kCaptured || s.state == kLedAway) {
    x = 0;
    careerTotal = 0;
    gone = 1;
  }

  // At most one award a battle. With careerTotal 40, x 12 and one earlier award of threshold 10,
  // merit is 40 - 5 = 35, which misses 50 and earns awards[1].
  if (x >= 10) {
    const i32 merit = std::max(careerTotal, x) - earned / 2;
    for (i32 k = 0; k < 5; ++k) {
      if (merit < g_awardThresholds[k]) continue;
      ++s.awards[k];
      s.attrE = COM_ModifyTrait(s.attrE, 5 * x);
      s.attrL = COM_ModifyTrait(s.attrL, 10 * x);
      s.attrBM = COM_ModifyTrait(s.attrBM, 5 * x);
      break;
    }
  }

  const i32 r = INT_TraitToRating(s.attrI);
  // The low ratings gain four times as much per point of r. If the team saw action, the result is
  // also lifted: 150 becomes 163, and 180 becomes 215.
  if (INT_TraitToRating(s.attrE) < 4) {
    s.attrE = COM_ModifyTrait(s.attrE, 20 * r);
    if (sawAction) {
      if (s.attrE < 162)
        s.attrE = 163;
      else if (s.attrE < 214)
        s.attrE = 215;
    }
  } else {
    s.attrE = COM_ModifyTrait(s.attrE, 5 * r);
  }

  s.attrBM = COM_ModifyTrait(s.attrBM, static_cast<i32>(10.0f * f + static_cast<float>(5 * x)));
  // A negative x costs attrBM a second time, but only below rank 8. Otherwise x is credited again
  // here, and attrE grows with r as well.
  if (x < 0) {
    if (s.rank < 8) s.attrBM = COM_ModifyTrait(s.attrBM, 10 * x);
  } else {
    s.attrBM = COM_ModifyTrait(s.attrBM, 5 * x);
    s.attrE = COM_ModifyTrait(s.attrE, r * x);
  }

  // Comes last so that the table shows the counters, awards and attributes after the credit.
  SCN_RecordSoldier(s.player, s.index, s, gone);
}
