// Trait checks, dice and trait scales.
#include "sim/sim_local.h"

#include <cstdio>

#include "ai/ai.h"
#include "data/data.h"
#include "front/front.h"

namespace {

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
