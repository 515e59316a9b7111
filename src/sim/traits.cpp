// Trait checks, dice and trait scales.
#include "sim/sim.h"

#include <cstdio>

#include "ai/ai.h"
#include "data/data.h"
#include "front/front.h"

namespace {

i32 ClampTrait(i64 v) {
  if (v < 0) return 0;
  if (v > 511) return 511;
  return static_cast<i32>(v);
}

// The contest of two grades; halves and quarters round down, which makes the table
// antisymmetric.
i32 ContestOfGrades(i32 ga, i32 gb) {
  if ((ga >> 1) > gb) return 0;
  if (((3 * ga) >> 2) > gb) return 1;
  if (ga > gb) return 2;
  if (ga < (gb >> 1)) return 6;
  if (ga < ((3 * gb) >> 2)) return 5;
  if (ga < gb) return 4;
  return 3;
}

}  // namespace

i32 COM_RollDice512() {
  i32 first = Rand_Next() % 256;
  i32 second = Rand_Next() % 256;
  return first + second + 1;
}

i32 COM_GradeRoll(i32 d, i32 v) {
  i64 value = v;  // wide, so that 2 v and 3 v cannot overflow
  if (d < (value >> 1)) return 7;
  if (d < (value >> 2) * 3) return 6;
  if (d < value) return 5;
  if (d < ((3 * value) >> 1)) return 4;
  if (d < 2 * value) return 3;
  return 2;
}

i32 COM_CheckTrait(i32 a, i32 b) {
  if (a < 0 || a > 512 || b < 0 || b > 512) {
    std::snprintf(g_errorText, sizeof g_errorText, "Invalid parameter to COM_CheckTrait, %ld, %ld.",
                  static_cast<long>(a), static_cast<long>(b));
    return 3;
  }
  i32 ga = COM_GradeRoll(COM_RollDice512(), a);
  i32 gb = COM_GradeRoll(COM_RollDice512(), b);
  return ContestOfGrades(ga, gb);
}

i32 COM_ModifyTrait(i32 v, i32 p) {
  // Wide arithmetic only keeps absurd arguments defined; within the scale it changes nothing.
  i64 value = v;
  if (p >= 1) return ClampTrait(value + (((512 - value) * p) >> 9));
  return ClampTrait(value - ((value * -static_cast<i64>(p)) >> 9));
}

i32 COM_AdjustByAttribute(i32 v, i32 attribute, i32 k) {
  if (k == 0) return v;
  i64 weight = static_cast<i64>(k) * 512 / 128 + attribute - 512;
  i64 target = (weight * 128 / 512 + 128) * v / 128;
  return COM_ModifyTrait(v, static_cast<i32>(target - v));
}

i32 INT_RatingToTrait(i8 rating) {
  static const i32 kTraits[6] = {140, 198, 243, 283, 331, 398};
  if (rating < 0 || rating > 5) return 511;
  return kTraits[rating];
}

i8 INT_TraitToRating(i32 v) {
  // Each limit lies between two rating values, so a rating survives the round trip.
  static const i32 kLimits[5] = {163, 215, 257, 299, 351};
  for (i8 rating = 0; rating < 5; ++rating)
    if (v < kLimits[rating]) return rating;
  return 5;
}

i32 INT_PenetrationChance(i32 p, i32 a) {
  if (p < 1) return 0;
  i64 sum = static_cast<i64>(p) + a;
  if (sum == 0) return 128;  // only a negative armour gets here
  i64 chance = p < a ? (1024 * static_cast<i64>(p) - 896 * static_cast<i64>(a)) / sum
                     : (384 * static_cast<i64>(p) - 256 * static_cast<i64>(a)) / sum;
  if (chance < 0) return 0;
  if (chance > 128) return 128;
  return static_cast<i32>(chance);
}

i32 INT_ReduceLevelBy(i32 a, i32 b) {
  i32 levelA = static_cast<i32>(INT_TraitToLevel(a));
  i32 levelB = static_cast<i32>(INT_TraitToLevel(b));
  return levelA - ((levelB * levelA) >> 7);
}

bool INT_TeamLeaderRank(const Team* team, u8* rank, i32* leadership) {
  if (!team || team->teamKind == 0xFFFFFFFFu || team->leaderMember == 0xFFFF) return false;
  if (team->player >= kMaxPlayers || !g_soldiers[team->player] ||
      team->leaderMember >= g_soldierCount[team->player])
    return false;
  const Soldier& leader = g_soldiers[team->player][team->leaderMember];
  *rank = static_cast<u8>(leader.rank);
  *leadership = leader.attrL;
  return true;
}

i8 INT_TeamExposure(const AiUnit* unit) {
  const Team* team = Ai_UnitTeam(unit);
  if (!team) return -1;
  // The computer's side is never fooled by cover: against it a team counts as exposed.
  const u8 opposing = team->side == 0 ? 1 : 0;
  if (g_gameState && g_gameState->sideByComputer[opposing]) return 4;
  return static_cast<i8>(team->exposure);
}
