// What a team's members add up to: totals, command, morale, ammunition, the player's
// force morale and the side's cohesion; the team's position, facing and map questions;
// the predicates and codes other code asks.
#include "sim/team_access.h"

#include "ai/ai.h"
#include "battle/battle.h"
#include "net/net.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace team_access;

// Works out a team's values from its soldiers or its vehicle and stores them in the team record,
// where the team pass and the morale code read them. TAI_UpdateTeamTotals and
// TAI_UpdateCommandValue call each other: a new command value changes the members' morale, which
// has to be averaged again, and the exchange ends once the value stays the same. Team morale leans
// on the player's force morale, which is itself averaged from team morale, so each update feeds
// the next. Cohesion adds up the stored force morale and therefore has to be computed after it.
i32 g_forceMorale[kMaxPlayers] = {};
i32 g_cohesion[2] = {};

namespace {

constexpr u32 kExposedBits = 0xC0000;
constexpr u32 kReactionBits = 0x0F000000;
constexpr i32 kTotalsNoKindText = 28769;
constexpr i32 kLowAmmoText = 28011;
constexpr i32 kLeftBattleText = 19404;
constexpr i32 kDiggingText = 28458;
constexpr i32 kAmmoCap = 15000;

Soldier* LeaderOf(const Team& team) {
  if (team.leaderMember == kNoSoldier) return nullptr;
  return SoldierAt(team.player, team.leaderMember);
}

FortificationSet* FortificationSetOf(u8 player) {
  return g_battle && player < kFortificationSets ? g_battle->fortifications[player] : nullptr;
}

// Element coordinates; an unset element counts as element 5.
void ElementXY(u32 tile, u8 sub, i32* x, i32* y) {
  // Elements form a 4 by 4 grid within a tile, so tile 13 on a map 10 wide with element 6 lies at
  // x = 3 * 4 + 2 = 14 and y = 1 * 4 + 1 = 5.
  const u8 e = sub > 15 ? 5 : sub;
  const i32 w = g_mapWidth > 0 ? g_mapWidth : 1;
  *x = static_cast<i32>(tile) % w * 4 + e % 4;
  *y = static_cast<i32>(tile) / w * 4 + e / 4;
}

i32 ItemAmmoValue(const WeaponItem& item, const WeaponType& type, i32 reserve, i32 a) {
  // The loaded rounds count only for the ammunition actually loaded; otherwise they would be added
  // again for each kind. With 3 in reserve, a factor of 30, 10 loaded and a divisor of 5, the
  // value is (90 + 10) / 5 = 20.
  const i32 loaded = item.loadedAmmo == a ? item.roundsLoaded : 0;
  const i32 divisor = type.value113[2] > 0 ? type.value113[2] : 1;
  return (reserve * type.value113[1] + loaded) / divisor;
}

// A weapon that can still fire: neither broken nor lost.
bool Usable(const WeaponItem& item) { return (item.flags & (2 | 4)) == 0; }

i32 VehicleAmmoSum(const Vehicle& vehicle) {
  const VehicleType* type = VehicleTypeOf(vehicle);
  // An unknown type counts as one mount, and the clamp keeps the loop within two whatever the
  // type's data says.
  const i32 mounts = type ? std::clamp<i32>(type->mountCount, 1, 2) : 1;
  i32 sum = 0;
  for (i32 m = 0; m < mounts; ++m) {
    for (i32 p = 0; p < 3; ++p) {
      const WeaponItem* item = ItemAt(vehicle.mountItems[m][p]);
      // Only flag 4 rules out a vehicle's item, whereas Usable refuses a soldier's item for flag 2
      // as well.
      if (!item || (item->flags & 4)) continue;
      const WeaponType* wt = WeaponTypeOf(*item);
      if (!wt) continue;
      const bool mainGun = type && type->mainGunMount == m && type->mainGunPlace == p;
      for (i32 a = 0; a < 5; ++a) {
        if (a == 3) continue;
        i32 v = ItemAmmoValue(*item, *wt, vehicle.mountAmmo[m][p][a], a);
        if (mainGun) v *= 50;
        sum += v;
      }
    }
  }
  return sum;
}

i32 SoldierAmmoSum(const Soldier& soldier) {
  i32 sum = 0;
  for (i32 k = 0; k < 4; ++k) {
    const WeaponItem* item = ItemAt(soldier.weaponSlots[k]);
    if (!item || !Usable(*item)) continue;
    const WeaponType* wt = WeaponTypeOf(*item);
    if (!wt) continue;
    for (i32 a = 0; a < 5; ++a) {
      if (a == 3) continue;
      i32 v;
      // Slot 0 weighs twenty times and slot 2 a third, so a value of 6 becomes 120 or 2, while
      // slot 1 counts as it is. Slot 3 counts its reserve three times and ignores loaded rounds.
      if (k < 3) {
        v = ItemAmmoValue(*item, *wt, soldier.reserveAmmo[k][a], a);
        if (k == 0) v *= 20;
        if (k == 2) v /= 3;
      } else {
        v = soldier.reserveAmmo[3][a] * 3;
      }
      if (wt->weaponClass == 8) v *= 2;
      sum += v;
    }
  }
  return sum;
}

}  // namespace

// ---------------------------------------------------------------------------
// Members

Soldier* TAI_NextTeamMember(Team* team, u8* cursor) {
  if (!team || !cursor) return nullptr;
  // The cursor must start at 0 and belongs to one walk. It holds the next slot to look at, so the
  // member just returned may change state during the loop without upsetting it. Members in state
  // 33 are still returned; 34 and 35 are not.
  for (i32 k = *cursor; k < kTeamMemberSlots; ++k) {
    Soldier* s = MemberAt(*team, k);
    if (s && s->health < 3 && s->state != 34 && s->state != 35) {
      *cursor = static_cast<u8>(k + 1);
      return s;
    }
  }
  return nullptr;
}

bool TAI_IsMoving(Team* team) {
  return team && (team->currentActivity.kind == 14 || team->currentActivity.kind == 18);
}

i32 TAI_LeaderCommandValue(u32 teamKind, Soldier* leader) {
  if (!leader) return 0;
  const i32 rank = leader->rank;
  // Kinds 0 to 2 give 5 to 8 and the rest 1 to 4, so the lowest leader of the first group outranks
  // the highest of the second: rank 7 yields 6 in one and 4 in the other.
  if (teamKind <= 2) return rank < 7 ? 5 : rank < 8 ? 6 : rank < 10 ? 7 : 8;
  return rank < 3 ? 1 : rank < 4 ? 2 : rank < 7 ? 3 : 4;
}

void TAI_UpdateLeadershipValue(Team* team) {
  if (!team) return;
  Soldier* leader = LeaderOf(*team);
  team->leadershipValue =
      static_cast<i16>(leader ? TAI_LeaderCommandValue(team->teamKind, leader) : 0);
}

// ---------------------------------------------------------------------------
// Totals, command and morale

void TAI_UpdateTeamTotals(Team* team) {
  if (!team) return;
  if (Kind(*team) == -1) {
    const char* format = Res_GetString(kTotalsNoKindText);
    if (format)
      std::snprintf(g_errorText, sizeof g_errorText, format, static_cast<int>(team->index),
                    static_cast<int>(team->player));
    return;
  }
  i32 cover[10] = {}, protection[10] = {};
  i32 sumE = 0, sumMorale = 0, sumFatigue = 0;
  u32 stance = 0;
  i32 count = 0, gone = 0;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    const Soldier* s = MemberAt(*team, k);
    if (!s) continue;
    const bool counts = (s->soldierType < 255 && s->health < 3 && s->state != 33 &&
                         s->state != 35) ||
                        (s->state == 33 && s->health <= 2);
    if (!counts) continue;
    for (i32 d = 0; d < 10; ++d) {
      cover[d] += s->cover[d];
      protection[d] += s->protection[d];
    }
    sumE += s->attrE;
    sumMorale += s->moraleValue;
    sumFatigue += s->fatigue;
    stance = std::max(stance, s->stance);
    ++count;
    // Members in state 34 still weigh in the averages but not in the strength: five counted with
    // two of them in this state divide by 5 and give a memberCount of 3.
    if (s->state == 34) ++gone;
  }
  const bool mounted = IsMounted(*team);
  Vehicle* vehicle = mounted ? VehicleOf(*team) : nullptr;
  // A mounted team takes its posture from its kind, replacing the highest stance found among the
  // members.
  if (mounted) stance = (Kind(*team) >= 13 && Kind(*team) <= 21) ? 1 : 2;

  bool exposed = false;
  for (i32 d = 0; d < 10; ++d) {
    if (count == 0) {
      team->cover[d] = team->protection[d] = 0;
    } else if (mounted && vehicle) {
      team->cover[d] = vehicle->cover[d];
      team->protection[d] = vehicle->protection[d];
    } else {
      team->cover[d] = cover[d] / count;
      team->protection[d] = protection[d] / count;
    }
    // The exposed bits survive only while some contact direction has cover below 100: 80 keeps
    // them, 120 does not. The test must precede the change to cover below, which would alter the
    // number it reads.
    if ((team->stressWord & kExposedBits) && d < 8 && (team->contactMask & (1u << d)) &&
        team->cover[d] < 100)
      exposed = true;
    if (!OnMap(*team) || !IsActive(*team)) team->cover[d] = COM_ModifyTrait(team->cover[d], 300);
  }
  if (!exposed) team->stressWord &= ~kExposedBits;
  team->posture = static_cast<u8>(stance);

  // Has to return before the averages, which divide by count. Status 6 is kept for a team with
  // mountState 3 that is not itself mounted; any other team here loses its averages and its
  // contact directions.
  if (count == 0 || (mounted && vehicle && vehicle->damageFlags >= 8)) {
    if (team->mountState == 3 && !mounted) {
      team->status = 6;
    } else {
      team->status = 5;
      team->exposure = 2;
      team->avgExperience = team->avgMorale = team->avgFatigue = 0;
      team->avoidMask = team->contactMask = 0;
    }
    team->memberCount = static_cast<i16>(count - gone);
    return;
  }
  // Everyone who counts is in state 34, so nobody is left to average and the team is taken off the
  // map.
  if (count == gone) {
    TAI_TeamLeavesMap(team);
    team->memberCount = 0;
    return;
  }
  team->avgExperience = sumE / count;
  team->avgMorale = sumMorale / count;
  team->avgFatigue = sumFatigue / count;
  // Leadership comes first because the command value starts from it.
  TAI_UpdateLeadershipValue(team);
  TAI_UpdateCommandValue(team);
  // During set-up a change in this team can alter the command over the player's other teams, so
  // they are refreshed as well. This team is skipped, having just been done.
  if (g_battleSettingUp && team->player < kMaxPlayers && g_teams[team->player]) {
    for (i32 t = 0; t < g_teamCount[team->player]; ++t) {
      Team& other = g_teams[team->player][t];
      if (&other == team || !OnMap(other) || !IsActive(other)) continue;
      TAI_UpdateCommandValue(&other);
    }
  }
  team->memberCount = static_cast<i16>(count - gone);
}

void TAI_UpdateCommandValue(Team* team) {
  if (!team) return;
  // 255 stands for the starting value; when a leader found in the loop improves on it, that
  // leader's rank is stored instead.
  team->commandSource = 255;
  if (!OnMap(*team) || !IsActive(*team)) {
    team->commandValue = 0;
    return;
  }
  const i16 old = team->commandValue;
  i16 value = team->status == 1 ? 0 : team->leadershipValue;
  const bool vehicleTeam = IsVehicleTeam(*team);
  // Kind 3 never takes command from other teams and keeps what its own leader gives.
  const bool crew = Kind(*team) == 3;
  if (!crew && team->player < kMaxPlayers && g_teams[team->player]) {
    for (i32 t = 0; t < g_teamCount[team->player]; ++t) {
      const Team& u = g_teams[team->player][t];
      if (!OnMap(u) || !IsActive(u) || u.leaderMember == kNoSoldier) continue;
      const Soldier* leader = SoldierAt(u.player, u.leaderMember);
      if (!leader) continue;
      const bool fits = vehicleTeam ? (leader->state == 5 || leader->state == 4)
                                    : (leader->state == 1 || leader->state == 4);
      // Only a strictly higher value replaces the current one, so the first of two equal leaders
      // is kept. The range of 0 to 8 also guards the index into g_commandRadius.
      if (!fits || u.leadershipValue <= value || u.leadershipValue < 0 || u.leadershipValue > 8)
        continue;
      const i32 distance = Map_PositionDistance(static_cast<i32>(team->tile),
                                                static_cast<i8>(team->subElement),
                                                static_cast<i32>(u.tile),
                                                static_cast<i8>(u.subElement), 0);
      if (distance > g_commandRadius[u.leadershipValue]) continue;
      value = u.leadershipValue;
      team->commandSource = static_cast<u8>(leader->rank);
    }
  }
  team->commandValue = value;
  // This return ends the mutual calls with TAI_UpdateTeamTotals: the second round finds the value
  // unchanged and stops.
  if (value == old || Kind(*team) == -1) return;
  // True only for a new highest value. A team that loses its command and regains the same level
  // does not get its reactions cleared a second time.
  const bool peak = value > team->peakCommandValue;
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
    // Computed from moraleBase each time, so repeated changes of command do not pile up; a value
    // of 4 passes 120 as the modifier.
    s->moraleValue = COM_ModifyTrait(s->moraleBase, value * 30);
    if (peak) s->stateDetail &= ~0xFFu;
  }
  if (peak) {
    team->stressWord &= ~kReactionBits;
    team->peakCommandValue = value;
  }
  // The averages still hold the members' old morale and have to be built again.
  TAI_UpdateTeamTotals(team);
}

void TAI_UpdateTeamMorale(Team* team) {
  if (!team || team->status == 6) return;
  const bool vehicleTeam = IsVehicleTeam(*team);
  i32 f = 0, m = 0, e = 0, s = 0, n = 0;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    const Soldier* member = MemberAt(*team, k);
    if (!member) continue;
    // Ends the walk instead of skipping one member, so in a vehicle team the slots after the first
    // soldier from another team are not counted either.
    if (vehicleTeam && member->homeTeam != -1) break;
    if (BRun_IsSoldierAble(member)) {
      f += member->fatigue;
      m += member->moraleValue;
      e += member->attrE;
      // Counted from 4 as neutral: a member at 3 takes one away and one at 5 adds one. Unlike the
      // other sums, this one is not divided by the head count.
      s += member->moraleState - 4;
    }
    if (member->state != 34) ++n;
  }
  // Former members raise the divisor without adding anything, so losses pull the averages down:
  // four able members with morale 100 and one former member give 400 / 5 = 80.
  for (u16 former : team->formerMembers)
    if (former != kNoSoldier) ++n;
  if (n > 0) {
    f /= n;
    m /= n;
    e /= n;
  }
  const i32 oldAmmo = team->ammoLevel;
  team->ammoLevel = TAI_TeamAmmoLevel(team);
  // The old level is compared so that the message comes with the drop and not on each update after
  // it.
  if (oldAmmo > 128 && team->ammoLevel < 128 && team->givenOrder.kind == 17)
    INT_TeamMessage(team, Res_GetString(kLowAmmoText), 4, 23);

  i32 morale = COM_ModifyTrait(m, e);
  const i32 force = team->player < kMaxPlayers ? g_forceMorale[team->player] : 0;
  // Moves halfway towards the force: 200 with a force of 300 becomes 250. A force of 0 means none
  // has been worked out and is left out.
  if (force > 0) morale += (force - morale) / 2;
  morale = COM_ModifyTrait(morale, -(team->stress / 2));
  // Two members one step below neutral and an average fatigue of 100 give -40 - 20 = -60. Each of
  // these steps modifies the result of the one before, so their order matters.
  morale = COM_ModifyTrait(morale, 20 * s - f / 5);
  morale = COM_ModifyTrait(morale, 30 * team->commandValue);
  if (const Soldier* leader = LeaderOf(*team); leader && BRun_IsSoldierAble(leader))
    morale = COM_ModifyTrait(morale, leader->attrL / 5);
  if (team->ammoLevel < 256) morale = COM_ModifyTrait(morale, team->ammoLevel - 256);
  team->morale = morale;
}

i32 TAI_TeamAmmoLevel(Team* team) {
  if (!team) return 0;
  i32 sum = 0;
  const TeamType* type = TypeOf(*team);
  Vehicle* vehicle = IsMounted(*team) ? VehicleOf(*team) : nullptr;
  if (vehicle) {
    sum = VehicleAmmoSum(*vehicle);
  } else {
    u8 cursor = 0;
    while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
      const i32 own = SoldierAmmoSum(*s);
      i32 full = 0;
      if (g_soldierTypes && s->soldierType < g_soldierTypeCount)
        full = g_soldierTypes[s->soldierType].value33[0];
      s->ammoLevel = full > 0 ? std::min(512, own * 512 / full) : 512;
      sum += own;
    }
    // Assumes that absent members would carry as much as those present: 6 of 8 with a sum of 900
    // add 2 * 900 / 6 = 300. The member count is checked first because it is the divisor.
    if (team->memberCount > 0 && type)
      sum += (type->fullStrength - team->memberCount) * sum / team->memberCount;
  }
  // The cap keeps the conversion to i16 below within range; a negative sum is treated as full to
  // the cap.
  if (sum < 0 || sum > kAmmoCap) sum = kAmmoCap;
  const i32 full = type ? type->fullAmmoValue : 0;
  // Without a full value there is nothing to measure against, so the team counts as fully
  // supplied.
  if (full <= 0) return 512;
  const i16 a = static_cast<i16>(sum);
  return std::min(512, a * 512 / full);
}

u32 TAI_ComputeForceMorale(i8 player) {
  if (player < 0 || player >= kMaxPlayers) return 0;
  i32 sum = 0, count = 0;
  for (i32 t = 0; g_teams[player] && t < g_teamCount[player]; ++t) {
    const Team& team = g_teams[player][t];
    const i32 k = Kind(team);
    if (k == -1 || team.status == 1 || k == 12 || k == 4) continue;
    const i32 weight = IsVehicleTeam(team) ? 2 : 1;
    count += weight;
    // A lost team still counts in the divisor but adds no morale. One active foot team at 200 and
    // one lost vehicle team give 200 / 3 = 66.
    if (OnMap(team) && IsActive(team)) sum += team.morale * weight;
  }
  if (count == 0) {
    g_forceMorale[player] = 1;
    return 0;
  }
  // Kept at 1 or more, since TAI_UpdateTeamMorale reads 0 as "no force morale".
  g_forceMorale[player] = std::max(1, sum / count);
  return static_cast<u32>(g_forceMorale[player]);
}

u32 TAI_ComputeSideCohesion(i8 side) {
  if (side < 0 || side > 1) return 0;
  i32 sum = 0;
  for (i32 p = 0; p < g_numSides && p < kMaxPlayers; ++p)
    if (INT_PlayerToSide(static_cast<i8>(p)) == side) sum += g_forceMorale[p];
  g_cohesion[side] = sum;
  return static_cast<u32>(sum);
}

// ---------------------------------------------------------------------------
// Position, facing and map

void TAI_UpdateTeamPosition(Team* team) {
  if (!team) return;
  const u32 oldTile = team->tile;
  const u8 oldSub = team->subElement;
  Vehicle* vehicle = IsMounted(*team) ? VehicleOf(*team) : nullptr;
  if (vehicle) {
    team->tile = vehicle->tile;
    team->subElement = vehicle->subElement;
  } else {
    i32 sumX = 0, sumY = 0, weight = 0;
    bool stateFour = false;
    Soldier* first = nullptr;
    u8 cursor = 0;
    while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
      if (!first) first = s;
      // Members below neutral morale do not pull the centre, although one of them can still be
      // chosen as the team's place.
      if (s->moraleState < 4) continue;
      // The leader and the weapon holder count double: a leader at x 10 and a rifleman at 16 give
      // 36 / 3 = 12.
      const i32 w = (s->index == static_cast<i16>(team->leaderMember) ||
                     s->index == static_cast<i16>(team->weaponHolder))
                        ? 2
                        : 1;
      i32 x, y;
      ElementXY(s->tile, s->subElement, &x, &y);
      sumX += w * x;
      sumY += w * y;
      weight += w;
      if (s->state == 4) stateFour = true;
    }
    if (!first) return;
    // With no steady member there is no centre, so the first member's position stands in and the
    // division stays valid.
    if (weight == 0) {
      ElementXY(first->tile, first->subElement, &sumX, &sumY);
      weight = 1;
    }
    const i16 meanX = static_cast<i16>(sumX / weight);
    const i16 meanY = static_cast<i16>(sumY / weight);
    Soldier* chosen = first;
    // With a steady member in state 4 the first member is used directly. Otherwise the one nearest
    // the centre is chosen, so the team stands on a tile that a member really occupies.
    if (!stateFour) {
      i32 best = 20000;
      cursor = 0;
      while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
        i32 x, y;
        ElementXY(s->tile, s->subElement, &x, &y);
        const i32 d = std::abs(x - meanX) + std::abs(y - meanY);
        if (d < best) {
          best = d;
          chosen = s;
        }
      }
    }
    team->tile = chosen->tile;
    team->subElement = chosen->subElement;
  }
  if (OnMap(*team) && IsActive(*team) && team->aiUnit &&
      (team->tile != oldTile || team->subElement != oldSub)) {
    INT_ReportTeamMoved(team);
    INT_SendTeam(team);
  }
}

u8 TAI_EnemyDirection(Team* team, u8* outDirection) {
  if (!team) return 0;
  const i32 w = g_mapWidth > 0 ? g_mapWidth : 1;
  // Three tiles make one cell in each direction: on a map 30 wide, tile 95 is column 5 and row 3,
  // which is cell 1, 1.
  const i32 column = static_cast<i32>(team->goalTile) % w / 3;
  const i32 row = static_cast<i32>(team->goalTile) / w / 3;
  i32 d = SAI_BestDirectionAtCell(column, row, 1 - team->side);
  // One wrap in either direction, so -1 becomes 7 and 9 becomes 1; the clamp then keeps the shift
  // below within eight bits.
  if (d < 0) d += 8;
  if (d >= 8) d -= 8;
  d = std::clamp(d, 0, 7);
  if (outDirection) *outDirection = static_cast<u8>(d);
  return static_cast<u8>(1u << d);
}

void TAI_ChooseTeamFacing(Team* team) {
  if (!team) return;
  u8 mask = static_cast<u8>(team->avoidMask | team->contactMask);
  if (const MTile* region = MTileOf(team->tile); region && team->player < kMaxPlayers)
    mask = static_cast<u8>(mask | region->threatDirections[team->player]);
  const TeamOrder& activity = team->currentActivity;
  const bool preferred = team->preferredFacing < 8;
  if (activity.kind == 17 && activity.tile != team->tile) {
    i32 state = -1;
    team->facing = Map_DirectionToPosition(static_cast<i32>(team->tile),
                                           static_cast<i8>(team->subElement),
                                           static_cast<i32>(activity.tile),
                                           static_cast<i8>(activity.subElement), &state);
  } else if (mask) {
    if (preferred && (mask & (1u << team->preferredFacing))) {
      team->facing = team->preferredFacing;
    } else {
      // Without a usable preference the search starts at the other side's home edge and turns
      // until it meets a threatened direction. The limit of eight turns ends the loop in any case.
      i32 d = g_homeEdgeDirection[team->side == 0 ? 1 : 0] & 7;
      for (i32 turn = 0; turn < 8 && !(mask & (1u << d)); ++turn) {
        i32 state = -1;
        d = Map_NextSweepDirection(d, &state, 1);
      }
      team->facing = static_cast<u8>(d);
    }
  } else if (preferred) {
    team->facing = team->preferredFacing;
  } else {
    u8 d = 0;
    TAI_EnemyDirection(team, &d);
    team->facing = d;
  }
  team->scanArc = 2;
}

i32 TAI_AverageCover(Team* team) {
  if (!team) return 0;
  const i32 facing = team->facing & 7;
  i32 noState = -1;
  const i32 left = Map_NextSweepDirection(facing, &noState, 0);
  const i32 right = Map_NextSweepDirection(facing, &noState, 1);
  i32 sum = 0, count = 0;
  for (i32 d = 0; d < 8; ++d) {
    // The facing, its neighbour on each side and the contact directions are averaged, each once
    // even if it qualifies twice.
    if (!(team->contactMask & (1u << d)) && d != facing && d != left && d != right) continue;
    sum += Map_ScaleByLevel(team->protection[d], team->cover[d]);
    ++count;
  }
  return count >= 2 ? sum / count : sum;
}

bool TAI_TeamCanLeaveMap(Team* team, u32 tile) {
  if (!team || !OnMap(*team) || !g_battle) return false;
  const Soldier* first = nullptr;
  for (i32 k = 0; k < kTeamMemberSlots && !first; ++k) first = MemberAt(*team, k);
  if (!first) return false;
  u8 cursor = 0;
  while (const Soldier* s = TAI_NextTeamMember(team, &cursor))
    if (s->moraleState != 1 && s->state != 33) return false;
  // If the first member is in state 33, the team has to leave through the other side's zone.
  const i32 side = first->state == 33 ? 1 - (team->side & 1) : (team->side & 1);
  if (g_mapWidth <= 0 || g_mapHeight <= 0) return false;
  const i32 column = static_cast<i32>(tile % static_cast<u32>(g_mapWidth));
  const i32 row = static_cast<i32>(tile / static_cast<u32>(g_mapWidth));
  if (column < g_battle->zoneX[side][0] || column > g_battle->zoneX[side][1] ||
      row < g_battle->zoneY[side][0] || row > g_battle->zoneY[side][1])
    return false;
  // An odd home direction also demands a tile on the map's edge; for an even one, being inside the
  // zone is enough.
  if (g_homeEdgeDirection[side] & 1)
    return column == 0 || column == g_mapWidth - 1 || row == 0 || row == g_mapHeight - 1;
  return true;
}

void TAI_TeamLeavesMap(Team* team) {
  if (!team) return;
  bool someoneLeft = false;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* s = MemberAt(*team, k);
    if (s && BRun_IsSoldierAble(s)) {
      SOL_ChangeState(s);
      someoneLeft = true;
    }
  }
  // Leaving takes more than one call: while able soldiers are found, only their state is changed.
  // The team itself is signed off when a later call finds none.
  if (someoneLeft) return;
  if (team->status != 1) INT_TeamMessage(team, Res_GetString(kLeftBattleText), 4, 36);
  team->status = 4;
  INT_ReportOrderResult(team, 13);
  team->aiUnit = nullptr;
}

bool TAI_CanDigIn(Team* team, u32 /*tile*/) {
  FortificationSet* set = team ? FortificationSetOf(team->player) : nullptr;
  if (!set) return false;
  if (IsMounted(*team) || !OnMap(*team) || !IsActive(*team) || TAI_IsMoving(team)) return false;
  // The tile argument is ignored; the ground is judged where the team stands now and in the
  // direction it faces.
  if (!Fort_CanDigHere(team->tile, team->subElement, team->facing, 0)) return false;
  return !set->IsFull(team);
}

bool TAI_StartDigging(Team* team, u32 /*tile*/) {
  if (!team) return true;
  // A team already digging keeps its start time and arrivals, so calling this again does not set
  // the work back.
  if (team->currentActivity.kind != 2) {
    INT_TeamMessage(team, Res_GetString(kDiggingText), 1, 56);
    team->stepTime = g_battleClock;
    team->arrivedCount = 0;
  }
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor)) {
    ++s->legAction.sequence;
    ++s->handAction.sequence;
    s->handAction.code = 15;
    s->legAction.code = 22;
    s->handAction.duration = s->legAction.duration = 3000;
    s->handAction.elapsed = s->legAction.elapsed = 0;
    s->stance = 1;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Predicates and codes

bool TAI_TeamHasAmmo(Team* team) {
  if (!team) return false;
  // A network client relies on the flag it holds for the team and does not count ammunition
  // itself.
  if (net_IsClient()) return team->netHasAmmo != 0;
  if (team->vehicle != kNoVehicle) {
    Vehicle* vehicle = VehicleOf(*team);
    return vehicle && Veh_HasAmmo(vehicle);
  }
  u8 cursor = 0;
  while (Soldier* s = TAI_NextTeamMember(team, &cursor))
    if (SOL_HasAmmo(s, -1)) return true;
  return false;
}

bool TAI_TeamOutOfAction(Team* team) {
  if (!team) return true;
  if (IsMounted(*team)) {
    const Vehicle* vehicle = VehicleOf(*team);
    if (!vehicle) return true;
    const VehicleType* type = VehicleTypeOf(*vehicle);
    return vehicle->damageFlags != 0 || !type || type->accel == 0;
  }
  return !OnMap(*team) || !IsActive(*team);
}

bool TAI_HasMountedPassengers(Team* team) {
  if (!team || team->vehicle == kNoVehicle) return false;
  for (const Team* p : team->passengers)
    if (p && p->mountState == 3) return true;
  return false;
}

u32 TAI_TeamExposureCode(Team* team) {
  if (!team) return 0;
  // The first match wins, so the order of the tests carries the rule: a team with order 12 but no
  // command value gets 2, not 0.
  if (team->givenOrder.kind == 3) return 4;
  if (ReactionLevel(*team) > 1) return 1;
  if (team->commandValue == 0) return 2;
  if (team->givenOrder.kind == 5 || team->givenOrder.kind == 12) return 0;
  return 3;
}

i32 TAI_TeamSymbolCode(Team* team) {
  if (!team) return 0;
  switch (Kind(*team)) {
    case 11: return 0;
    case 5: return 1;
    case 22: return 6;
    case 24: return 7;
    case 0:
    case 1:
    case 2: return 5;
    case 35: return 8;
    case 30: return 4;
    default: break;
  }
  if (BScreen_IsVehicleTeam(team)) return 3;
  const TeamType* type = TypeOf(*team);
  // Asked after the vehicle test and before the gun crew test; a team that fits several gets the
  // first code.
  if (type && type->teamClass == 7 && Kind(*team) != 7) return 2;
  if (IsGunCrew(*team)) return 4;
  return 0;
}

u32 TAI_TeamStrengthLevel(Team* team) {
  const TeamType* type = team ? TypeOf(*team) : nullptr;
  if (!type || type->fullStrength == 0) return 0;
  return static_cast<u32>(Inspect_QuantiseTrait(team->memberCount * 512 / type->fullStrength));
}

void TAI_PullGoalToFiringMember(Team* team) {
  if (!team) return;
  const Soldier* nearest = nullptr;
  i32 best = 0;
  u8 cursor = 0;
  while (const Soldier* s = TAI_NextTeamMember(team, &cursor)) {
    if (s->fireStatus != 4 && s->fireStatus != 5) continue;
    const i32 d = Map_PositionDistance(static_cast<i32>(s->tile), static_cast<i8>(s->subElement),
                                       static_cast<i32>(s->target.targetTile),
                                       static_cast<i8>(s->target.targetSubElement), 0);
    if (!nearest || d < best) {
      nearest = s;
      best = d;
    }
  }
  // The goal moves only while it still equals the team's own place, so a team that has somewhere
  // to go is not diverted.
  if (!nearest || team->goalTile != team->tile || team->goalSubElement != team->subElement)
    return;
  team->goalTile = nearest->tile;
  team->goalSubElement = nearest->subElement;
}

u8 TAI_MemberMTileMask(Team* team) {
  if (!team || g_mapWidth < 3) return 0;
  const i32 column = static_cast<i32>(team->tile) % g_mapWidth / 3;
  const i32 row = static_cast<i32>(team->tile) / g_mapWidth / 3;
  u8 mask = 0;
  for (i32 d = 0; d < 8; ++d) {
    const i32 cell = Map_MTileCellToTile(column, row, d);
    u8 cursor = 0;
    while (const Soldier* s = TAI_NextTeamMember(team, &cursor)) {
      // One member is enough to set the bit, so the walk stops there and starts afresh for the
      // next position.
      if (static_cast<i32>(s->tile) == cell) {
        mask = static_cast<u8>(mask | (1u << d));
        break;
      }
    }
  }
  return mask;
}

i32 TAI_HealthWeightedStrength(Team* team) {
  const TeamType* type = team ? TypeOf(*team) : nullptr;
  if (!type) return 0;
  i32 filled = 0;
  for (i8 member : type->memberSoldierType)
    if (member != -1) ++filled;
  if (filled == 0) return 0;
  i32 sum = 0;
  u8 cursor = 0;
  while (const Soldier* s = TAI_NextTeamMember(team, &cursor)) sum += s->health == 1 ? 2 : 1;
  // Health 1 counts two points and worse health one, against two for each slot the type fills:
  // with 8 slots, five members at health 1 and two worse give 12 * 128 / 16 = 96.
  return sum * 128 / (2 * filled);
}

void TAI_ReleaseTeamSlot(Team* team) {
  if (!team || team->player >= kMaxPlayers) return;
  const i8 player = static_cast<i8>(team->player);
  // Player and index are copied before TAI_InitTeamRecord resets the record they are read from.
  const i16 index = team->index;
  TAI_InitTeamRecord(index, team->side, player);
  i16& count = g_teamCount[player];
  // A slot freed in the middle stays in the array, so other teams keep their indexes. Freeing the
  // last one also drops the unused slots before it, but the count does not go below 1 that way.
  if (index != count - 1) return;
  while (count > 1 && g_teams[player][count - 1].status == 0xFFFFFFFFu) --count;
}
