// Team and soldier exposure: visibility from actions turned into levels 0 Hidden,
// 1 Concealed, 2 Covered, 3 Seen, 4 Exposed by how well the enemy can make the team out.
#include "sim/team_access.h"

#include "data/data.h"
#include "front/front.h"

#include <algorithm>

using namespace team_access;

namespace {

// Works out how exposed a team is from the noise of its recent actions and from the enemy best
// placed to notice it. COM_UpdateTeamExposure either lets visibility fade when no enemy is in
// sight or near, or scores the enemy teams, divides the stored visibility by a factor from the
// best score, and compares the result with thresholds that rise with the present level. Levels
// live both on the team and on its soldiers: spreading raises soldiers to the team's level, and
// collecting then overwrites the team's level with the highest among its able soldiers. A level
// set on the team alone is therefore lost unless it is spread first.
constexpr i32 kFireVisibility = 12;  // the Fire action's entry in g_actionVisibility

bool Able(const Soldier* s) {
  return s && s->soldierType != 255 && s->health < 3 &&
         (s->state < 33 || s->state > 35);
}

// Passing 0 as the word leaves the bare level in the result.
i32 Step(i32 level, u8 delta) { return static_cast<i32>(COM_ExposureStep(0, delta, level) & 0xFF); }

// One step down: the step of nothing from the level below.
i32 StepDown(i32 level) { return Step(level - 1, 0); }

const ElementType* ElementUnder(const Team& team) {
  if (!g_elementTypes || !TileOnMap(team.tile)) return nullptr;
  const i16 id = Map_ElementTypeAt(static_cast<i32>(team.tile), team.subElement);
  if (id < 0 || id >= g_elementTypeCount) return nullptr;
  return &g_elementTypes[id];
}

u8 GroundUnder(const Team& team) {
  if (!TileOnMap(team.tile)) return 0;
  return g_mapTiles[team.tile].groundHeight[team.subElement < 16 ? team.subElement : 5];
}

// Distance under which an unnoticed enemy team on foot counts as near even without sight. For a
// team on foot, an activity outside the list gives 0, so a distance of 0 or more cannot pass the
// test.
i32 NearRange(const Team& team) {
  if (IsVehicleTeam(team)) {
    const Vehicle* vehicle = VehicleOf(team);
    switch (vehicle ? vehicle->driveState : 0) {
      case 1:
      case 3:
        return 100;
      case 4:
        return 200;
      case 5:
        return 300;
      default:
        return 40;
    }
  }
  switch (team.currentActivity.kind) {
    case 2:
    case 3:
    case 4:
    case 9:
    case 15:
    case 16:
    case 18:
    case 19:
    case 20:
      return 80;
    case 14:
      return 40;
    default:
      return 0;
  }
}

bool Used(const Team& team) { return OnMap(team); }

}  // namespace

// Replaces the low byte of the word with the new level and keeps the upper bits. The result is
// held to 0..4 and skips 1: a sum of 1 becomes 2 when the delta is positive and 0 when it is 0. So
// level 0 with delta 1 gives 2, and level 3 with delta 2 stops at 4.
u32 COM_ExposureStep(u32 word, u8 delta, i32 level) {
  i32 v = level + delta;
  if (v > 4) v = 4;
  if (v < 0) v = 0;
  if (v == 1) v = delta < 1 ? 0 : 2;
  return (word & ~0xFFu) | static_cast<u32>(v);
}

// Raises able soldiers to the team's level and lowers none, so a soldier more exposed than his
// team keeps his own level.
void COM_SpreadTeamExposure(Team* team) {
  if (!team) return;
  for (i32 slot = 0; slot < kTeamMemberSlots; ++slot) {
    Soldier* s = MemberAt(*team, slot);
    if (Able(s) && s->exposure < static_cast<i8>(team->exposure))
      s->exposure = static_cast<i8>(team->exposure);
  }
}

// The old team level plays no part in the result; a team with no able soldier ends at 0.
void COM_CollectTeamExposure(Team* team) {
  if (!team) return;
  i8 highest = 0;
  for (i32 slot = 0; slot < kTeamMemberSlots; ++slot) {
    const Soldier* s = MemberAt(*team, slot);
    if (Able(s) && s->exposure > highest) highest = s->exposure;
  }
  team->exposure = static_cast<u8>(highest);
}

// Relies on the contact records and the team's cover values being current. A team that is off the
// map or not active gets level 4 and its soldiers are left as they are.
void COM_UpdateTeamExposure(Team* team) {
  if (!team) return;
  if (!Used(*team) || !IsActive(*team)) {
    team->exposure = 4;
    return;
  }
  const TeamType* type = TypeOf(*team);
  const ElementType* element = ElementUnder(*team);
  i32 snow = 0;
  if (element && (element->flags2 & 1))
    snow = type && type->snowGear != 0 ? type->experienceRating / 2 : -3;

  const i32 range = NearRange(*team);
  const bool vehicleTeam = IsVehicleTeam(*team);
  const bool mounted = IsMounted(*team);
  const TeamContactRecord* record = ContactRecordOf(*team);
  const Team* nearest = nullptr;
  const TeamContactEntry* nearestEntry = nullptr;
  if (record && record->nearestTeam >= 0 && record->nearestPlayer < kMaxPlayers) {
    nearest = TeamAt(record->nearestPlayer, record->nearestTeam);
    nearestEntry = ContactEntryOf(*team, record->nearestPlayer, record->nearestTeam);
  }
  // The nearest team has to be on foot, unnoticed and quieter than a firing team; otherwise the
  // normal sight rules decide.
  const bool near = nearest && nearestEntry && nearestEntry->distance < range && Used(*nearest) &&
                    IsActive(*nearest) && !IsVehicleTeam(*nearest) &&
                    nearest->contactNoticed == 0 &&
                    nearest->teamVisibility < g_actionVisibility[kFireVisibility];

  if ((!record || record->nearestInSightTeam < 0) && !near) {
    i32 d = 9999;
    if (nearest && nearestEntry) d = nearestEntry->distance / (vehicleTeam ? 16 : 8);
    // With no nearest team, d = 9999 makes fading practically certain. An enemy at distance 80
    // gives a team on foot d = 10, so without snow it fades in 10 draws of 20; a vehicle team gets
    // d = 5.
    if (Rand_Next() % 20 < snow + d) {
      team->teamVisibility = 0;
      if (!TAI_TeamOutOfAction(team) && team->exposure > 0)
        team->exposure = static_cast<u8>(StepDown(team->exposure));
      for (i32 slot = 0; slot < kTeamMemberSlots; ++slot) {
        Soldier* s = MemberAt(*team, slot);
        if (!Able(s)) continue;
        s->visibility = 0;
        if (s->exposure > 0) s->exposure = static_cast<i8>(StepDown(s->exposure));
      }
    }
    COM_CollectTeamExposure(team);
    return;
  }

  // How well the best-placed enemy team makes the team out.
  i32 m = 0;
  i32 minQ = 999;
  const u8 otherSide = team->side == 0 ? 1 : 0;
  // Both loops stop once m reaches 512, since no better score can change the result.
  for (i32 p = 0; p < kMaxPlayers && m <= 511; ++p) {
    if (!g_teams[p] || INT_PlayerToSide(static_cast<i8>(p)) != static_cast<i8>(otherSide)) continue;
    for (i32 index = 0; index < g_teamCount[p] && m <= 511; ++index) {
      Team* enemy = TeamAt(static_cast<u8>(p), index);
      if (!enemy || !Used(*enemy) || !IsActive(*enemy)) continue;
      const TeamContactEntry* entry = ContactEntryOf(*team, p, index);
      if (!entry) continue;
      if (!(entry->inSight == 1 || (near && entry->distance < range))) continue;
      i32 v = COM_ModifyTrait(256, enemy->memberCount * 10);
      v = COM_ModifyTrait(v, team->memberCount * 10);
      if (!near) {
        v = COM_ModifyTrait(v, -entry->value);
        v = COM_ModifyTrait(v, -50 * snow);
      }
      i32 state = 0;
      const u8 dir = Map_DirectionToPosition(static_cast<i32>(enemy->tile),
                                             static_cast<i8>(enemy->subElement),
                                             static_cast<i32>(team->tile),
                                             static_cast<i8>(team->subElement), &state);
      const i16 d = Map_PositionDistance(static_cast<i32>(enemy->tile),
                                         static_cast<i8>(enemy->subElement),
                                         static_cast<i32>(team->tile),
                                         static_cast<i8>(team->subElement), 1);
      u8 firstDirection = 0;
      i32 firstState = 0;
      const i32 f = Map_SweepStepsBetween(enemy->facing, -1, dir, -1, &firstDirection, &firstState);
      const u8 behind = Map_OppositeDirection(dir);
      // An enemy with a contact on the side away from this team is charged 50 instead of 20 for
      // each step its facing is off: two steps pass -100 rather than -40.
      const bool busyBehind = behind < 8 && (enemy->contactMask & (1u << behind));
      v = COM_ModifyTrait(v, (busyBehind ? -50 : -20) * f);
      i32 h = 0;
      if (!mounted) {
        const i32 level = element ? element->level : 0;
        const u8 eye = static_cast<u8>((level * 6 + team->posture) * 2 + GroundUnder(*team));
        i16 ratio = 0;
        h = Map_HeightModifier(eye, static_cast<i32>(enemy->tile), enemy->posture,
                               static_cast<i8>(enemy->subElement), d, &ratio);
      }
      // Taking the larger of d / 16 and h keeps the divisor at 16 or more even when h is negative.
      // With h = 0, distance 160 gives 160 / 26 = 6, and distances up to 16 give 0.
      i32 q = d / (std::max<i32>(d / 16, h) + 16);
      if (q < 0) q = 0;
      minQ = std::min(minQ, q);
      v = COM_ModifyTrait(v, -20 * q);
      if (IsVehicleTeam(*enemy)) {
        v = COM_ModifyTrait(v, enemy->fourthMember == kNoSoldier ? -384 : -256);
        const TeamType* enemyType = TypeOf(*enemy);
        const i32 cls = enemyType ? enemyType->teamClass : -1;
        if (enemy->memberCount < 3 && (cls == 9 || cls == 11 || cls == 12 || cls == 13 || cls == 19))
          v = COM_ModifyTrait(v, -128);
      } else if (Kind(*enemy) == 6) {
        v = COM_ModifyTrait(v, 128);
      }
      if (ReactionLevel(*enemy) != 0) v = COM_ModifyTrait(v, -128);
      if (mounted) {
        const VehicleType* vt = VehicleTypeOf(VehicleOf(*team));
        if (vt) v = COM_ModifyTrait(v, 10 * vt->targetSize);
      }
      // Full score when the team's cover toward the enemy is too low, or at q = 0 whatever the
      // cover. With v = 200 and q = 6 the bar is 270, so cover 250 is not enough.
      if (team->cover[behind < 8 ? behind : 0] < v + (20 - q) * 5 || q == 0) v = 512;
      m = std::max(m, v);
    }
  }
  if (m > 512) m = 512;

  // m is 0..512 here, so k runs from 19 down to 1, and 20 - k below can never be a zero divisor.
  // Team visibility doubles at k = 1, stays at k = 2 and shrinks beyond that.
  const i32 k = (512 - m) / 27 + 1;
  team->teamVisibility = team->teamVisibility * 2 / k;

  bool allHidden = true;
  for (i32 slot = 0; slot < kTeamMemberSlots; ++slot) {
    Soldier* s = MemberAt(*team, slot);
    if (!s) continue;
    s->visibility = s->visibility / k;
    const i32 e = s->exposure;
    // From level 0, visibility over 50 leads to 2; from level 2, over 150 leads to 3 and over 300
    // to 4. Soldiers who are not able are stepped too and count for allHidden.
    if (s->visibility > (e + 1) * 50) {
      if (s->visibility > (e + 1) * 100 && e < 3)
        s->exposure = static_cast<i8>(Step(e, 2));
      else if (e < 4)
        s->exposure = static_cast<i8>(Step(e, 1));
    } else if (s->visibility < 10 && e > 0 && Rand_Next() % (20 - k) == 0) {
      // Drawn only for an exposed soldier whose visibility has nearly gone.
      s->exposure = static_cast<i8>(StepDown(e));
    }
    if (s->exposure > 0) allHidden = false;
  }

  {
    const i32 e = team->exposure;
    // Same scheme on the team's scale: level 0 needs more than 40, level 2 more than 120 for one
    // step or 240 for two.
    if (team->teamVisibility > (5 * e + 5) * 8) {
      if (team->teamVisibility > (5 * e + 5) * 16 && e < 3)
        team->exposure = static_cast<u8>(Step(e, 2));
      else if (e < 4)
        team->exposure = static_cast<u8>(Step(e, 1));
    }
  }

  if (!allHidden && team->exposure == 0) {
    team->exposure = 2;
  } else if (allHidden) {
    if (team->exposure <= 1 || mounted) {
      team->exposure = 0;
      COM_SpreadTeamExposure(team);
    } else {
      team->exposure = static_cast<u8>(StepDown(team->exposure));
    }
  }
  if (mounted) COM_SpreadTeamExposure(team);

  if (team->exposure == 0) {
    const u32 activity = team->currentActivity.kind;
    const bool byComputer = g_gameState && g_gameState->sideByComputer[otherSide] &&
                            (activity == 17 || activity == 12 || activity == 13) &&
                            team->teamVisibility > 20;
    // The team's Exposed cause stands for its open position.
    const bool open = (team->stressWord & (0x3u << 18)) != 0;
    // A team that came out Hidden is put back to Covered when one of these holds. k below 15 means
    // a best score of at least 135; minQ below 1 means an enemy at very close distance.
    if (vehicleTeam || (IsGunCrew(*team) && activity == 17) || (open && k < 15) || minQ < 1 ||
        k == 1 || byComputer) {
      team->exposure = 2;
      COM_SpreadTeamExposure(team);
    }
  }
  if (TAI_TeamFightsAtShortRange(team)) {
    team->exposure = 4;
    COM_SpreadTeamExposure(team);
  }
  if (team->exposure == 1) team->exposure = 0;
  // Has to come last: a team on foot raised to 3 whose able soldiers stand at 2 ends at 2, while
  // levels spread above survive.
  COM_CollectTeamExposure(team);
}
