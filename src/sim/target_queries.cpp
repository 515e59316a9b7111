// Which enemy a team fires at or fears, from where it is threatened, how well a place
// covers it, and which map regions are open to a side.
#include "sim/positions.h"
#include "sim/team_access.h"

#include <algorithm>
#include <bit>

using namespace team_access;

u8 g_regionsAllOpen = 0;

namespace {

// An enemy closer than this counts as near in COM_ChooseTargetTeam. threatMode overrides the kind,
// and an unset kind of -1 gets 1000.
i32 Reach(const Team& team, u8 threatMode) {
  if (threatMode) return 200;
  switch (Kind(team)) {
    case 0:
    case 3:
    case 6:
      return 80;
    case 4:
      return 400;
    case 5:
      return 120;
    case 7:
    case 8:
    case 9:
    case 10:
      return 300;
    case 11:
      return 600;
    default:
      return 1000;
  }
}

}  // namespace

// Starts from the distance between the two team places and lowers it to the closest pair of
// members. From 40 up, or between two mounted teams, members are not looked at, so one who has
// strayed nearer does not shorten it.
i16 COM_TeamsDistance(Team* a, Team* b) {
  if (!a || !b) return 0;
  const i16 d = Map_PositionDistance(static_cast<i32>(a->tile), static_cast<i8>(a->subElement),
                                     static_cast<i32>(b->tile), static_cast<i8>(b->subElement), 1);
  if (d >= 40 || (IsMounted(*a) && IsMounted(*b))) return d;
  i16 best = d;
  u8 ca = 0;
  while (Soldier* sa = TAI_NextTeamMember(a, &ca)) {
    u8 cb = 0;
    while (Soldier* sb = TAI_NextTeamMember(b, &cb)) {
      const i16 m = Map_PositionDistance(static_cast<i32>(sa->tile), static_cast<i8>(sa->subElement),
                                         static_cast<i32>(sb->tile),
                                         static_cast<i8>(sb->subElement), 1);
      best = std::min(best, m);
    }
  }
  return best;
}

// x and y count regions of 3 by 3 tiles, stored row by row: on a map 120 tiles wide, x 5 and y 2
// give region 40 * 2 + 5 = 85. Without its own upper limit x would run on into the next row.
bool COM_IsRegionOpenToSide(i32 x, i32 y, i8 player, u8 side) {
  if (g_regionsAllOpen == 1) return true;
  if (!g_mTiles || g_mapWidth < 3 || player < 0 || player >= kMaxPlayers) return false;
  if (x < 0 || y < 0 || x >= g_mapWidth / 3) return false;
  const i32 region = (g_mapWidth / 3) * y + x;
  if (region >= g_mTileCount) return false;
  return g_mTiles[region].presence[player] == 1 && !Map_IsSideInMTile(region, side);
}

// Builds a mask with one bit for each of the eight directions. With no known contacts the
// directions are estimated from the target or the scan arc; the region's recorded threat is added
// in either case.
u8 COM_ThreatDirections(Team* team, const TeamTarget* target, u8 avoidOnly) {
  if (!team) return 0;
  if (avoidOnly) return team->avoidMask;
  u8 mask = 0;
  if (team->contactMask == 0) {
    if (target) {
      const TeamContactEntry* e = ContactEntryOf(*team, target->player, target->team);
      const u8 dir = e && e->direction < 8 ? e->direction : 0;
      mask = COM_RotateDirectionMask(0x83, dir);
    } else {
      const u8 arc = team->scanArc < 6 ? g_scanArcMasks[team->scanArc] : 0;
      mask = COM_RotateDirectionMask(arc, team->facing & 7);
    }
    const u8 enemy = TAI_EnemyDirection(team, nullptr);
    if (mask == 0 && enemy == 0) {
      const i32 other = team->side == 0 ? 1 : 0;
      i32 otherFirst = other;
      for (i32 p = 0; p < g_numSides && p < kMaxPlayers; ++p)
        if (INT_PlayerToSide(static_cast<i8>(p)) == other) {
          otherFirst = p;
          break;
        }
      const i32 home = g_homeEdgeDirection[otherFirst] & 7;
      mask = static_cast<u8>(1u << home);
    } else {
      mask = static_cast<u8>(mask | enemy);
    }
  }
  mask = static_cast<u8>(mask | team->contactMask);
  if (const MTile* region = MTileOf(team->tile); region && team->player < kMaxPlayers &&
                                                 region->threat[team->player] >= 21)
    mask = static_cast<u8>(mask | region->threatDirections[team->player]);
  return mask;
}

// Gives each known, active enemy team a value, its firepower cut by distance, and returns the best
// or null. With threatMode the fire effect is tested from the enemy on this team, otherwise from
// this team on the enemy; without an effect the enemy is dropped.
Team* COM_ChooseTargetTeam(Team* team, Soldier* soldier, u8 threatMode) {
  if (!team) return nullptr;
  const i32 preferred = soldier ? static_cast<i32>(soldier->target.targetTeam) : -1;
  const i32 reach = Reach(*team, threatMode);
  Vehicle* ownVehicle = VehicleOf(*team);
  Team* best = nullptr;
  i32 bestValue = 0;
  bool filterOpen = false;
  for (i32 q = 0; q < g_numSides && q < kMaxPlayers; ++q) {
    if (q == team->player || INT_PlayerToSide(static_cast<i8>(q)) == team->side) continue;
    for (i32 t = 0; t < g_teamCount[q]; ++t) {
      Team* enemy = TeamAt(static_cast<u8>(q), t);
      const TeamContactEntry* e = ContactEntryOf(*team, q, t);
      if (!enemy || !e || !e->known || !OnMap(*enemy) || !IsActive(*enemy)) continue;
      const i32 distance = e->distance;
      i32 v = TAI_TeamFirepower(enemy, 0);
      if (t == preferred) v = v * 3 / 2;
      // A preferred enemy of firepower 100 has risen to 150; at distance 64 he is worth 150 / 3 =
      // 50 on foot and 150 / 2 = 75 mounted.
      v /= IsMounted(*enemy) ? distance / 64 + 1 : distance / 32 + 1;
      // A commander's weapon in hand is no match for a lone soldier when it can fire
      // from his vehicle: the vehicle's own weapons deal with him.
      if (soldier && soldier->target.slot == 0 && enemy->memberCount == 1 &&
          !IsVehicleTeam(*enemy) && Kind(*enemy) != 5 && ownVehicle &&
          Veh_CanFireWeaponInHand(ownVehicle, soldier))
        v = 0;

      const bool inFacing = e->direction == (team->facing & 7) || distance == 0;
      const bool inContact = e->direction < 8 && (team->contactMask & (1u << e->direction));
      if (!filterOpen && !(distance < reach || inFacing || inContact)) continue;
      // Once one enemy has passed, later ones skip the nearness test, so the order of players and
      // teams affects the choice.
      filterOpen = true;

      if (threatMode) {
        if (TAI_FireEffectOn(enemy, nullptr, team, distance, 1, 255, 0, nullptr, -1) <= 0)
          continue;
        if (v > bestValue || (v == bestValue && distance <= 10)) {
          best = enemy;
          bestValue = v;
        }
      } else {
        if (TAI_FireEffectOn(team, soldier, enemy, distance, 1, 255, 0, nullptr, -1) <= 0)
          continue;
        // A team on foot must reach twice the best value so far, while a mounted one need only
        // equal it: against a best of 40, 79 on foot is passed over and 80 is taken.
        if (!IsMounted(*enemy) && v < 2 * bestValue) continue;
        if (v < bestValue) continue;
        best = enemy;
        bestValue = v;
      }
    }
  }
  return best;
}

bool COM_FiresAtGround(Team* team) {
  if (!team) return false;
  const TeamOrder& a = team->currentActivity;
  return a.kind == 19 || ((a.kind == 17 || a.kind == 8) && a.targetTeam == 0xFFFF);
}

i32 COM_PositionCoverValue(i32 cover, i32 protection, i16 weight, u32 curTile, u8 curSub,
                           u32 tile, u8 sub, u8 a, u8 b, u8 c, u8 d, u8 wantInterior, u8 dir,
                           i8 side, u32 penalty) {
  // Positive cover does not scale away to nothing: cover 3 with protection 100 gives 300 / 512 = 0
  // and is raised to 1. Cover of 0 or less passes unscaled.
  i32 e = cover < 1 ? cover : std::max(cover * protection / 512, std::min(cover, 1));
  if (!g_battleSettingUp) {
    const MTile* region = MTileOf(tile);
    const i32 threat = region && side >= 0 && side < kMaxPlayers ? region->threat[side] : 0;
    // With threat 40, weight 16 and e 100 the loss is (20 * 4 * 100) >> 7 = 62, leaving 38. A
    // weight of 0 to 3 shifts to 0 and takes nothing off.
    e -= ((threat >> 1) * (weight >> 2) * e) >> 7;
    if (weight > 0) e = COM_ModifyTrait(e, -10 * static_cast<i32>(penalty));
  }
  const u16 code = TileOnMap(tile) ? Map_BuildingCodeAt(static_cast<i32>(tile), sub) : 0;
  if (code == 256 && wantInterior) {
    e *= 2;
  } else if ((code == 256 || code == 512) && !wantInterior) {
    e /= 2;
  } else if (code != 0 && code != 256 && code != 512) {
    // The low eight bits of the code are directions. For dir 3 with only bit 2 set the factor is
    // 1.25, and a level of 5 doubles that, so 100 becomes 250.
    const u32 f = dir & 7;
    const u32 left = (f + 7) & 7;
    const u32 right = (f + 1) & 7;
    double factor = 1.1;
    if (code & (1u << f))
      factor = 1.5;
    else if (code & ((1u << left) | (1u << right)))
      factor = (f & 1) ? 1.25 : 1.5;
    i32 level = 0;
    const i16 type = Map_ElementTypeAt(static_cast<i32>(tile), sub);
    if (g_elementTypes && type >= 0 && type < g_elementTypeCount) level = g_elementTypes[type].level;
    e = static_cast<i32>(e * factor * (level * 0.2 + 1.0));
  }
  if (tile == curTile && sub == curSub && !g_battleSettingUp) {
    if (d == 0)
      e = static_cast<i32>(e * 1.5);
    else if (c)
      e /= 2;
  }
  if (a && c) return 2 * e;
  if (b == 0) return e;
  if (c == 0) return 2 * e;
  return e;
}

// Three occupied neighbours at value 512 give 3 * 512 * 20 / 512 = 60. On the current tile one
// occupant is left out of the count.
i32 COM_CrowdingTerm(u32 tile, i8 element, u32 value, u32 curTile, u32) {
  if (!TileOnMap(tile)) return 0;
  const i32 el = element >= 0 && element < 16 ? element : 5;
  const u16 occupied = g_mapTiles[tile].occupantMask1 & g_elementNeighbourMask[el];
  i32 n = std::popcount(occupied);
  if (tile == curTile) --n;
  return static_cast<i32>(static_cast<i64>(n) * static_cast<i64>(value) * 20 / 512);
}
