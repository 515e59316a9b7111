// Small contact and threat queries: region threat, contests in proportion, cover over
// a set of directions, how near a team must come to its goal, noting fire's direction.
#include "sim/goals.h"
#include "sim/team_access.h"

#include "front/front.h"

#include <algorithm>

using namespace team_access;

namespace {

// Answers small questions about contact and danger, mostly from the arguments and global battle
// tables. One function folds incoming fire into the shared region table, and another marks a
// team's contact directions and raises a bit in its stress word. The rest only compute: a random
// contest between two strengths, an average of cover over chosen directions, and the distance at
// which a team counts as near its goal. Directions are compass steps 0 to 7, kept in masks as one
// bit each.
constexpr u32 kRedecideBit = 0x800000;

i32 MTileIndexOf(u32 tile) {
  const MTile* region = MTileOf(tile);
  return region ? static_cast<i32>(region - g_mTiles) : -1;
}

}  // namespace

void COM_AddMTileThreat(u32 tile, i16 amount, i16 count, i8 dir, u8 divisor, u8 shooterSide,
                        Team* /*team*/) {
  const i32 m = MTileIndexOf(tile);
  if (m < 0) return;
  const i32 other = shooterSide == 0 ? 1 : 0;
  i32 slot = Map_SidePresenceSlot(m, other);
  // Threat is kept for the side that is shot at. Where that side has no presence or no slot in the
  // region, its side number serves as the slot.
  if (!Map_IsSideInMTile(m, other) || slot < 0) slot = other;
  i32 acc = 0;
  // The added 1 lets a divisor of 0 mean the full amount. Division truncates: 100 with divisor 2
  // adds 33 per round, and an amount below divisor + 1 adds 0.
  for (i32 k = 0; k < count; ++k) acc = COM_ModifyTrait(acc, amount / (divisor + 1));
  MTile& region = g_mTiles[m];
  region.threat[slot] = static_cast<i16>(COM_ModifyTrait(region.threat[slot], acc));
  INT_MarkRegion(m, region.threat[slot]);
  region.threatFresh[slot] = 1;
  if (dir >= 0 && dir < 8) region.threatDirections[slot] |= static_cast<u8>(1u << dir);
}

// One draw; the quarters are taken by shifts.
i32 COM_ProportionalContest(i32 a, i32 b) {
  // Returns before the modulo, which would divide by zero, and before a random number is drawn.
  if (a + b == 0) return 3;
  const i32 r = Rand_Next() % (a + b);
  if (r < a) {
    if (r < (a >> 2)) return 0;
    if (r < (a >> 1)) return 1;
    if (r < ((3 * a) >> 2)) return 2;
    return 3;
  }
  const i32 v = a + b - r;
  if (v < (b >> 2)) return 4;
  if (v < (b >> 1)) return 5;
  if (v < ((3 * b) >> 2)) return 6;
  return 3;
}

i32 COM_DirectionalCover(u8 mask, const i32 cover[8], const i32 protection[8],
                         u8 useProtection) {
  i32 sum = 0;
  i32 n = 0;
  for (i32 i = 0; i < 8; ++i) {
    if (!(mask & (1u << i))) continue;
    ++n;
    if (useProtection) {
      // A protection of 512 leaves cover whole. Cover 100 with protection 256 gives 50; cover 1
      // would truncate to 0 and is held at 1, while cover 0 stays 0.
      const i32 shielded = cover[i] * protection[i] / 512;
      sum += std::max(shielded, std::min(cover[i], 1));
    } else {
      sum += cover[i];
    }
  }
  return n ? sum / n : 512;
}

i16 COM_GoalRadius(Team* team, u32 goalTile, u8 goalSub, u32 fromTile, u8 fromSub, u8 precise) {
  if (!team || !TileOnMap(goalTile)) return 0;
  const bool reached = INT_TeamReachedGoal(team);
  const bool mounted = IsMounted(*team);
  i32 r;
  if (mounted) {
    r = g_battleSettingUp || reached ? 5 : 9;
  } else if (g_placementTrial) {
    r = 9;
  } else if (team->memberCount == 1) {
    r = 3;
  } else if ((team->currentActivity.preciseGoal || precise == 1) && !reached) {
    r = 3;
  } else if (team->memberCount < 3 || (team->memberCount < 4 && team->weaponHolder != kNoSoldier)) {
    r = 5;
  } else {
    r = 9;
  }

  // The radius of a team that has arrived on foot depends on where the other position lies against
  // its facing. With six members and base 9, in line gives 9/2 = 4, then 4/2 + 6 = 8; a
  // neighbouring diagonal gives 13, then 12; square to the facing gives 10.
  if (!mounted && reached) {
    i32 state = -1;
    const i32 d = Map_DirectionToPosition(static_cast<i32>(goalTile), static_cast<i8>(goalSub),
                                          static_cast<i32>(fromTile), static_cast<i8>(fromSub),
                                          &state);
    const i32 f = team->facing & 7;
    const i32 back = Map_OppositeDirection(f);
    auto beside = [](i32 a, i32 b) { return ((a - b) & 7) == 1 || ((b - a) & 7) == 1; };
    if (d == f || d == back) {
      r = r / 2 + (g_placementTrial ? 4 : 0);
    } else if (beside(d, f) || beside(d, back)) {
      r = static_cast<i32>(r * 1.5);
      if (Map_BuildingCodeAt(static_cast<i32>(goalTile), goalSub) != 0) r = r * 5 / 8;
    }
    r = r / 2 + team->memberCount;
  }

  const bool network = g_gameState && g_gameState->networkGame == 1;
  const u8 localPlayer = g_gameState ? g_gameState->localPlayer : 0;
  if (team->player != localPlayer && !network && !g_placementTrial) r += 6;

  // Tested before the one-member rule, so a lone soldier leaving the map also gets 0 and not 3.
  if (goalTile == team->goalTile && TAI_TeamCanLeaveMap(team, goalTile)) return 0;
  if (team->memberCount == 1) return 3;
  return static_cast<i16>(r + 10 * g_placementPass);
}

void COM_NoteContactDirection(Team* team, WeaponItem* item, u8 dir, u8 sweepState) {
  if (!team) return;
  const u8 m = Map_DirectionMask(dir, sweepState);
  if (team->contactMask == m) return;
  if (!IsVehicleTeam(*team)) {
    team->contactMask |= m;
  } else {
    // A vehicle shrugs off small arms unless the weapon is one that threatens it.
    const bool handWeapon = !item || item->vehicle == 255;
    const WeaponType* type = item ? WeaponTypeOf(*item) : nullptr;
    // Without an item there is no weapon type either, so such contact never marks a vehicle team.
    if (handWeapon && !(type && type->value111 == 1)) return;
    if (dir < 8) team->contactMask |= static_cast<u8>(1u << dir);
  }
  team->contactTime = g_battleClock;
  team->stressWord |= kRedecideBit;
}
