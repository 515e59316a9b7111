// The enemy check, which keeps each team's picture of the enemy teams (distance,
// direction, sight, the nearest ones, the directions to avoid), and the armour edge.
#include "sim/awareness.h"

#include "sim/bridges.h"
#include "sim/positions.h"
#include "sim/step.h"
#include "sim/team_access.h"
#include "sim/team_fire.h"

#include <algorithm>

using namespace team_access;

// Compares one team with the enemy teams and keeps a contact entry for each, from which come the
// team's direction masks, its nearest enemies and its requests to decide again; it also rates each
// player's armour against the other side. COM_TeamThreatCheck works out sight and distance for
// teams of the side passed in, while other teams copy the enemy's entry, so that side's teams must
// be checked first for the copies to be fresh. These flags, one per player, record that an enemy
// has become known. COM_UpdateArmourEdge runs apart from this and shares only the player count.
u8 g_firstContact[kMaxPlayers] = {};

namespace {

constexpr u32 kRedecide = 0x800000;
constexpr u32 kNoPlace = 0xFFFFFFFF;
constexpr i32 kTextEnemyArmour = 28436;

// Clamps the side count to 0..kMaxPlayers, which keeps the loops inside the arrays of that size.
i32 PlayerCount() {
  if (g_numSides < 0) return 0;
  return g_numSides < kMaxPlayers ? g_numSides : kMaxPlayers;
}

// A running "nearest" result of one check.
struct Nearest {
  i32 distance = 9999;
  i16 team = -1;
  u8 player = 255;

  // On a tie the enemy offered first stays, and a distance of 9999 or more is never taken.
  void Offer(i32 d, i32 t, i32 q) {
    if (d >= distance) return;
    distance = d;
    team = static_cast<i16>(t);
    player = static_cast<u8>(q);
  }
};

void ClearNearest(TeamContactRecord& r) {
  r.nearestTeam = r.nearestInSightTeam = r.nearestKnownTeam = -1;
  r.nearestPlayer = r.nearestInSightPlayer = r.nearestKnownPlayer = 255;
}

// Sight, distance and hindrance of the entry, worked out by this team.
void LookAt(Team& team, Team& enemy, TeamContactEntry& e, i16 d0) {
  // The choice rests on the previous check's distance. An entry zeroed while the enemy was out of
  // play therefore starts with the team-to-team measure, however far away he is now.
  if (d0 < 40) {
    e.distance = COM_TeamsDistance(&team, &enemy);
  } else {
    e.distance = Map_PositionDistance(static_cast<i32>(team.tile), static_cast<i8>(team.subElement),
                                      static_cast<i32>(enemy.tile),
                                      static_cast<i8>(enemy.subElement), 0);
  }
  // Near enough, every member looks, the key members only where they count.
  const u8 members = e.distance <= 300 ? 1 : 0;
  u32 reachTile = 0, farTile = 0, hindrance = 0;
  u8 reachSub = 0, farSub = 0;
  e.inSight = TAI_CheckLineOfSight(&team, &enemy, nullptr, members, members, kNoPlace, 255,
                                   &reachTile, &reachSub, &farTile, &farSub, nullptr, &hindrance)
                  ? 1
                  : 0;
  e.value = static_cast<i32>(hindrance);
}

}  // namespace

void COM_TeamThreatCheck(i16 slot, i8 player, u8 side) {
  if (player < 0) return;
  Team* team = TeamAt(static_cast<u8>(player), slot);
  TeamContactRecord* record = team ? ContactRecordOf(*team) : nullptr;
  if (!team || !record) return;
  TeamContactRecord& r = *record;
  // A team out of play loses its nearest enemies, but its entries, masks and stress bits stay as
  // they were.
  if (!OnMap(*team) || !IsActive(*team)) {
    ClearNearest(r);
    return;
  }

  team->avoidMask = 0;
  team->inSightMask = 0;
  team->seenThreat = 0;
  if (g_firstContact[player] == 0) team->alertState = 0;
  // The cast drops the fraction, so the decay does reach zero: 10 falls to 7, then to 4.
  if (team->contactMask == 0) team->exposureSum = static_cast<i32>(team->exposureSum * 0.7);

  Nearest nearest, inSight, known;
  const i32 players = PlayerCount();
  for (i32 q = 0; q < players; ++q) {
    if (q == player || INT_PlayerToSide(static_cast<i8>(q)) == static_cast<i8>(team->side))
      continue;
    for (i32 t = 0; t < g_teamCount[q]; ++t) {
      Team* enemy = TeamAt(static_cast<u8>(q), t);
      TeamContactEntry* entry = ContactEntryOf(*team, q, t);
      if (!enemy || !entry) continue;
      TeamContactEntry& e = *entry;

      if (!OnMap(*enemy) || !IsActive(*enemy)) {
        e.distance = 0;
        e.direction = 255;
        e.inSight = 0;
      } else {
        // Both old values must be read before the entry is overwritten; the tests below compare
        // them with the new ones.
        const i16 d0 = e.distance;
        const u8 k0 = e.known;
        if (team->side == side) {
          LookAt(*team, *enemy, e, d0);
        } else if (const TeamContactEntry* back = ContactEntryOf(*enemy, player, slot)) {
          // The other side sees what its enemy saw of it.
          e.inSight = back->inSight;
          e.distance = back->distance;
          e.value = back->value;
        }

        i32 state = 1;
        e.direction = Map_DirectionToPosition(static_cast<i32>(team->tile),
                                              static_cast<i8>(team->subElement),
                                              static_cast<i32>(enemy->tile),
                                              static_cast<i8>(enemy->subElement), &state);
        const u8 mask = Map_DirectionMask(e.direction, state);

        // k stays 0 unless the enemy is exposed and in sight now and was already known, so 0 marks
        // a newly known enemy as well as a hidden one.
        u8 k = 0;
        if (enemy->exposure != 0 && e.inSight == 1) {
          k = k0;
          e.known = 1;
          team->avoidMask |= mask;
        } else {
          e.known = 0;
        }

        // A known enemy calls for a new decision when he is new or has moved away. One known at 80
        // does so at 90, but not at 70.
        if (e.known == 1 && (e.distance > d0 || k == 0)) {
          team->stressWord |= kRedecide;
          if (TAI_FireEffectOn(enemy, nullptr, team, e.distance, 1, 255, 1, nullptr, -1) != 0)
            team->seenThreat = 1;
        }

        if (e.inSight == 1) {
          team->inSightMask |= mask;
          // An enemy known in two checks running no longer raises the sum. The others lift it to
          // their own fire effect if that is higher; nothing is added up.
          if (k == 0)
            team->exposureSum = std::max(
                team->exposureSum,
                TAI_FireEffectOn(enemy, nullptr, team, e.distance, 1, 255, 0, nullptr, -1));
        } else if (team->givenOrder.kind == 17 && team->givenOrder.targetTeam == t) {
          team->stressWord |= kRedecide;
        }

        // Takes in enemies nobody sees; the two narrower results need sight, and sight plus
        // exposure.
        nearest.Offer(e.distance, t, q);
        if (e.inSight == 1) inSight.Offer(e.distance, t, q);
        if (e.known == 1) {
          // R still holds the previous check's answer for the first slot looked at, and
          // this check's running answer after that.
          if (r.nearestKnownTeam == -1) {
            r.nearestKnownTeam = static_cast<i16>(t);
            r.nearestKnownPlayer = static_cast<u8>(q);
            team->stressWord |= kRedecide;
            if (team->alertState == 0) team->alertState = 1;
            // Runs once per player, on the first known enemy of any of his teams. Until then each
            // check resets the team's alert state to 0.
            if (g_firstContact[player] == 0) {
              g_firstContact[player] = 1;
              INT_ClearAiWaitGoals();
            }
          }
          known.Offer(e.distance, t, q);
          if (IsVehicleTeam(*enemy) && e.distance <= 30) team->stressWord |= kRedecide;
        }
      }

      // Written after every slot and before the pump call, so the record holds the answer so far
      // whenever that call runs. The test for a first known enemy above reads these values too.
      r.nearestTeam = nearest.team;
      r.nearestPlayer = nearest.player;
      r.nearestInSightTeam = inSight.team;
      r.nearestInSightPlayer = inSight.player;
      r.nearestKnownTeam = known.team;
      r.nearestKnownPlayer = known.player;
      INT_PumpDuringStep();
    }
  }
}

// ---------------------------------------------------------------------------

namespace {

// The hull front armour of the player's fighting armour: tanks that can still fight.
i32 PlayerArmour(i32 p) {
  i32 armour = 0;
  for (i32 v = 0; v < g_vehicleCount[p]; ++v) {
    const Vehicle* vehicle = VehicleAt(static_cast<u8>(p), static_cast<u32>(v));
    const VehicleType* type = VehicleTypeOf(vehicle);
    // Vehicles with damageFlags of 4 or more, with bogLevel 4 or of another class add nothing, so
    // a player can own vehicles and still count as having no armour.
    if (!type || vehicle->damageFlags >= 4 || vehicle->bogLevel == 4 || type->vehicleClass != 1)
      continue;
    armour += COM_ModifyTrait(type->mount0Values[1], type->armourBonus);
  }
  return armour;
}

// Positive: the other side has the armour advantage over side 0.
i32 EdgeOfSideZero(i32 a0, i32 a1) {
  if (a0 == 0) return a1 > 0 ? 50 : 0;
  if (a1 == 0) return -50;
  // One side must have more than double the other, after halving rounds down: 100 against 49 gives
  // -20, 100 against 50 gives 0.
  if ((a0 >> 1) > a1) return -20;
  if ((a1 >> 1) > a0) return 20;
  return 0;
}

}  // namespace

void COM_UpdateArmourEdge() {
  const i32 players = PlayerCount();
  i32 old[kMaxPlayers] = {};
  i32 armour[kMaxPlayers] = {};
  i32 sideArmour[2] = {};
  for (i32 p = 0; p < players; ++p) {
    // The old edge is saved before it is overwritten, as the message below depends on the change.
    // The -50 stays for a player whose side is neither 0 nor 1.
    old[p] = g_armourEdge[p];
    armour[p] = PlayerArmour(p);
    g_armourEdge[p] = -50;
    const i8 s = INT_PlayerToSide(static_cast<i8>(p));
    if (s == 0 || s == 1) sideArmour[s] += armour[p];
  }
  // Every player takes his side's edge, allies as much as the first player of a side.
  const i32 edge = EdgeOfSideZero(sideArmour[0], sideArmour[1]);
  for (i32 p = 0; p < players; ++p) {
    const i8 s = INT_PlayerToSide(static_cast<i8>(p));
    if (s == 0) g_armourEdge[p] = edge;
    if (s == 1) g_armourEdge[p] = -edge;
  }
  // During the first step the edges are set, but no message goes out.
  if (g_firstStepPending == 1) return;
  for (i32 p = 0; p < players; ++p) {
    // Only a player without armour of his own is told, and only when his edge has risen, say from
    // 0 to 50. An unchanged edge doesn't repeat the message.
    if (g_armourEdge[p] <= old[p] || armour[p] != 0) continue;
    Team* first = TeamAt(static_cast<u8>(p), 0);
    // His team in slot 0 carries the message; if it is out of play, nothing is sent.
    if (!first || g_teamCount[p] < 1 || !OnMap(*first) || !IsActive(*first)) continue;
    INT_TeamMessage(first, Res_GetString(kTextEnemyArmour), 1, 19);
  }
}
