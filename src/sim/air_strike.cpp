// The aircraft's strafing run with its bomb drop, and the timed strike at a map element
// whose hits are decided at once and happen later through the timed queues.
#include "sim/team_access.h"

#include "front/front.h"
#include "net/net.h"

namespace {

// (cos, sin) x 30 of the 128 steps of a turn, each truncated toward zero: the run step
// and the lane offset of a pass. Generated once; a test checks it against cos and sin.
constexpr i8 kPassVector[128][2] = {
    {30, 0}, {29, 1}, {29, 2}, {29, 4}, {29, 5}, {29, 7}, {28, 8}, {28, 10},
    {27, 11}, {27, 12}, {26, 14}, {25, 15}, {24, 16}, {24, 17}, {23, 19}, {22, 20},
    {21, 21}, {20, 22}, {19, 23}, {17, 24}, {16, 24}, {15, 25}, {14, 26}, {12, 27},
    {11, 27}, {10, 28}, {8, 28}, {7, 29}, {5, 29}, {4, 29}, {2, 29}, {1, 29},
    {0, 30}, {-1, 29}, {-2, 29}, {-4, 29}, {-5, 29}, {-7, 29}, {-8, 28}, {-10, 28},
    {-11, 27}, {-12, 27}, {-14, 26}, {-15, 25}, {-16, 24}, {-17, 24}, {-19, 23}, {-20, 22},
    {-21, 21}, {-22, 20}, {-23, 19}, {-24, 17}, {-24, 16}, {-25, 15}, {-26, 14}, {-27, 12},
    {-27, 11}, {-28, 10}, {-28, 8}, {-29, 7}, {-29, 5}, {-29, 4}, {-29, 2}, {-29, 1},
    {-30, 0}, {-29, -1}, {-29, -2}, {-29, -4}, {-29, -5}, {-29, -7}, {-28, -8}, {-28, -10},
    {-27, -11}, {-27, -12}, {-26, -14}, {-25, -15}, {-24, -16}, {-24, -17}, {-23, -19}, {-22, -20},
    {-21, -21}, {-20, -22}, {-19, -23}, {-17, -24}, {-16, -24}, {-15, -25}, {-14, -26}, {-12, -27},
    {-11, -27}, {-10, -28}, {-8, -28}, {-7, -29}, {-5, -29}, {-4, -29}, {-2, -29}, {-1, -29},
    {0, -30}, {1, -29}, {2, -29}, {4, -29}, {5, -29}, {7, -29}, {8, -28}, {10, -28},
    {11, -27}, {12, -27}, {14, -26}, {15, -25}, {16, -24}, {17, -24}, {19, -23}, {20, -22},
    {21, -21}, {22, -20}, {23, -19}, {24, -17}, {24, -16}, {25, -15}, {26, -14}, {27, -12},
    {27, -11}, {28, -10}, {28, -8}, {29, -7}, {29, -5}, {29, -4}, {29, -2}, {29, -1},
};

constexpr i32 kElementPixels = 10;
// A tile is 4 by 4 elements of 10 pixels, numbered 0 to 15 row by row.
constexpr i32 kTilePixels = 40;

// A weapon type's sound: the first word of value111.
u32 SoundOf(const WeaponType& type) { return static_cast<u32>(type.value111) & 0xFFFF; }

// The first ammunition slot with stock, or -1.
i32 FirstStocked(const i16 ammo[5]) {
  // The lowest slot wins, whatever the later ones hold.
  for (i32 a = 0; a < 5; ++a)
    if (ammo[a] > 0) return a;
  return -1;
}

// The tile and element of a pixel point; false off the map.
bool PointOnMap(i32 x, i32 y, i32* tile, u8* sub) {
  // Negative points must be refused before dividing: division truncates toward zero, so x = -5
  // would land in column 0. On the map, x = 95, y = 67 gives column 2 of row 1 and element 2 * 4 +
  // 1 = 9.
  if (x < 0 || y < 0 || x >= g_mapWidth * kTilePixels || y >= g_mapHeight * kTilePixels)
    return false;
  *tile = (y / kTilePixels) * g_mapWidth + x / kTilePixels;
  *sub = static_cast<u8>(((y % kTilePixels) / kElementPixels) * 4 +
                         (x % kTilePixels) / kElementPixels);
  return true;
}

// Armour pieces: r = rand % 128 below the first piece's chance moves the protection by its
// value; otherwise r grows by that chance and the second piece is tested the same way.
i32 WithArmour(const Soldier& s, i32 protection) {
  // One draw serves both pieces. With chances 32 and 96, draws 0 to 31 take the first piece, draws
  // 32 to 63 are raised to 64 to 95 and take the second, and the rest leave the protection alone.
  i32 r = Rand_Next() % 128;
  if (r < s.armourChance[0]) return COM_ModifyTrait(protection, s.armourValue[0]);
  r += s.armourChance[0];
  if (r < s.armourChance[1]) return COM_ModifyTrait(protection, s.armourValue[1]);
  return protection;
}

// Rolls the outcome at once but queues a wound for the given time; stress, in contrast, changes
// immediately. The armour draw comes before the fright roll, so it uses up a random number even
// when the round only frightens.
void JudgeSoldier(Soldier* s, const WeaponType& type, u8 ammo, u8 sub, i32 time) {
  const i32 effect = Weap_EffectAtRange(type, 1000, 0, ammo);
  const i32 protection = WithArmour(*s, s->protection[8]);
  // One time in two the round only frightens him.
  if (COM_RollDice512() < 256) {
    s->stress = COM_ModifyTrait(s->stress, effect);
    COM_UpdateSuppression(s, 0);
    return;
  }
  // A soldier in the struck element itself is judged one grade higher than one elsewhere on the
  // tile.
  const i32 grade = s->subElement == sub ? 4 : 3;
  // Results 1 to 3 are queued as 2 to 4; any other result adds stress, without the suppression
  // update of the fright branch.
  const i32 p = COM_RollPenetration(effect, protection, s->attrP / 32 + 1, 0, grade);
  if (p >= 1 && p <= 3)
    g_delayedHits.Push(0, static_cast<u32>(s->index), s->player, time, p + 1);
  else
    s->stress = COM_ModifyTrait(s->stress, effect);
}

// As a vehicle hit from above: 1 damage kind 1, 2 kind 1 twice, 3 kind 8 for a gun crew's
// piece, else 16.
void JudgeVehicle(Vehicle* v, const WeaponType& type, u8 ammo, i32 time) {
  // Unlike a soldier, a vehicle gets no fright roll, and a result outside 1 to 3 leaves no trace.
  const VehicleType* vt = team_access::VehicleTypeOf(*v);
  if (!vt) return;
  const i32 effect = Weap_EffectAtRange(type, 1000, 1, ammo);
  const i32 p = COM_RollPenetration(effect, v->protection[8], vt->value124, 1, 3);
  if (p == 1) {
    g_delayedHits.Push(1, v->index, v->player, time, 1);
  } else if (p == 2) {
    g_delayedHits.Push(2, v->index, v->player, time, 1);
  } else if (p == 3) {
    const Team* crew = team_access::TeamAt(v->player, v->crewTeam);
    // A missing crew team counts as no gun crew and gives 16.
    const bool gunCrew = crew && team_access::IsGunCrew(*crew);
    g_delayedHits.Push(1, v->index, v->player, time, gunCrew ? 8 : 16);
  }
}

}  // namespace

// Steps wrap after a full turn, also for a negative number converted to u32: -1 becomes 127,
// because 128 divides the range of u32.
void COM_PassVector(u32 steps, i32* x, i32* y) {
  *x = kPassVector[steps % 128][0];
  *y = kPassVector[steps % 128][1];
}

// Flies the whole pass in one call: three gun lanes are walked step by step and each impact is
// handed on with its own clock time, while the bombs fall at the halfway point. The side's support
// record supplies target, direction and aircraft, and kind 0 selects the plane fields, any other
// kind the cas fields.
void COM_ExecuteAirStrike(i8 side, i32 x, i32 y, u8 kind) {
  if (!g_battle || side < 0 || side > 1) return;
  const SideSupport& support = g_battle->mapBlock.support[side];
  const bool plane = kind == 0;
  const i32 targetTile = plane ? support.planeTarget : support.casTarget;
  const u8 targetSub = plane ? support.planeTargetSub : support.casTargetSub;
  const u32 p = plane ? support.planePassDirection : support.casPassDirection;
  // The lane offset lies a quarter turn from the run step. For p = 0 the offset is (-30, 0) and
  // the step (0, -30): the run goes up the map with its side lanes 30 pixels to either side.
  const i8* offset = kPassVector[(p + 64) % 128];
  const i8* step = kPassVector[(p + 96) % 128];

  const i8 owner = GameState_FindCommanderOfSide(side);
  Vehicle* aircraft =
      team_access::VehicleAt(owner, plane ? support.planeVehicle : support.casVehicle);
  const VehicleType* type = team_access::VehicleTypeOf(aircraft);
  if (!type) return;
  // Without a game state the owner counts as the local player, so the sound for other players is
  // skipped.
  const i8 local = g_gameState ? static_cast<i8>(g_gameState->localPlayer) : owner;
  if (local != owner) INT_PlaySideSoundAt(151, local, x, y);

  // Lane w (centre, left, right) is where the second mount's weapon w fires.
  i32 laneX[3] = {x, x + offset[0], x - offset[0]};
  i32 laneY[3] = {y, y + offset[1], y - offset[1]};
  // Starting ten steps back puts the centre lane on (x, y) at k = 10, halfway through the 21
  // points.
  for (i32 w = 0; w < 3; ++w) {
    laneX[w] -= 10 * step[0];
    laneY[w] -= 10 * step[1];
  }
  for (i32 k = 0; k <= 20; ++k) {
    for (i32 w = 0; w < 3; ++w) {
      const WeaponType* weapon = team_access::WeaponTypeAt(type->mount1WeaponType[w]);
      if (!weapon) continue;
      i32 tile = 0;
      u8 sub = 0;
      // A point off the map is skipped, but its lane still advances below and can enter the map
      // later.
      if (!PointOnMap(laneX[w], laneY[w], &tile, &sub)) continue;
      // Stock is read from the vehicle type and not reduced here. With no stock the guns still
      // fire, using slot 0.
      const i32 stocked = FirstStocked(type->mount1Ammo[w]);
      WeaponItem* item = team_access::ItemAt(aircraft->mountItems[1][w]);
      // Two steps share one clock unit, so the impacts spread from the current clock at k = 0 to
      // 10 units later at k = 20.
      COM_RoundImpact(item, 200, static_cast<u32>(stocked < 0 ? 0 : stocked), 8, tile, sub, 2,
                      nullptr, nullptr, g_battleClock + k / 2, 0);
      if (k == 0)
        g_delayedSounds.Push(SoundOf(*weapon), g_battleClock, static_cast<u32>(tile), sub);
    }
    if (k == 10) {
      if (const WeaponType* bomb = team_access::WeaponTypeAt(type->mount0WeaponType[0])) {
        const i32 stocked = FirstStocked(type->mount0Ammo[0]);
        WeaponItem* item = team_access::ItemAt(aircraft->mountItems[0][0]);
        // One impact for each bomb in stock, all on the stored target rather than on (x, y). The
        // delay of 5 equals k / 2 at this step, so they coincide with the guns passing the middle.
        // The test on stocked must come before the index, which could be -1.
        for (i32 n = 0; stocked >= 0 && n < type->mount0Ammo[0][stocked]; ++n)
          COM_RoundImpact(item, 200, static_cast<u32>(stocked), 8, targetTile, targetSub, 2,
                          nullptr, nullptr, g_battleClock + 5, 0);
        if (local == owner) INT_PlaySideSoundAt(143, owner, x, y);
        INT_PlaySoundAt(SoundOf(*bomb), x, y);
      }
    }
    for (i32 w = 0; w < 3; ++w) {
      laneX[w] += step[0];
      laneY[w] += step[1];
    }
  }
  // Reached after a completed pass even if all its points were off the map; a missing vehicle type
  // returns earlier and leaves the time unchanged.
  if (g_gameState && g_gameState->gameKind == 4) g_battle->bootEventTime = g_battleClock + 60;
}

// Looks first whether the tile is occupied. An empty tile gets an ordinary round impact; on an
// occupied one each soldier and vehicle is judged now and struck at the given time.
void COM_TimedStrikeAt(i32 tile, u8 sub, i32 time, WeaponItem* item, u8 ammo) {
  if (net_IsClient()) return;
  const WeaponType* type = team_access::WeaponTypeOf(item);
  // The slot is checked because it indexes blastValue below.
  if (!type || ammo >= 5 || tile < 0 || tile >= g_mapTileCount) return;

  bool anyone = false;
  for (i32 player = 0; player < g_numSides && player < kMaxPlayers && !anyone; ++player)
    for (i32 i = 0; g_soldiers[player] && i < g_soldierCount[player] && !anyone; ++i) {
      const Soldier& s = g_soldiers[player][i];
      // Soldiers of vehicle teams count as occupants here, though the judging loop passes over
      // them.
      anyone = s.soldierType != 255 && s.health < 4 && static_cast<i32>(s.tile) == tile;
    }
  for (i32 player = 0; player < g_numSides && player < kMaxPlayers && !anyone; ++player)
    for (i32 i = 0; g_vehicles[player] && i < g_vehicleCount[player] && !anyone; ++i)
      anyone = g_vehicles[player][i].vehicleType >= 0 &&
               static_cast<i32>(g_vehicles[player][i].tile) == tile;
  if (!anyone) {
    // A blast value of -1 means no impact for this ammunition, so the strike on an empty tile then
    // does nothing.
    if (type->blastValue[ammo] != -1)
      COM_RoundImpact(item, 1000, ammo, 8, tile, sub, 2, nullptr, nullptr, time, 0);
    return;
  }

  for (i32 player = 0; player < g_numSides && player < kMaxPlayers; ++player)
    for (i32 i = 0; g_soldiers[player] && i < g_soldierCount[player]; ++i) {
      Soldier& s = g_soldiers[player][i];
      if (s.soldierType == 255 || s.health >= 4 || static_cast<i32>(s.tile) != tile) continue;
      // Their vehicle is judged in its own loop below.
      if (team_access::IsVehicleTeam(team_access::TeamOf(s))) continue;
      // Each soldier has his own rolls, so the order of these loops decides who gets which random
      // numbers.
      JudgeSoldier(&s, *type, ammo, sub, time);
    }
  for (i32 player = 0; player < g_numSides && player < kMaxPlayers; ++player)
    for (i32 i = 0; g_vehicles[player] && i < g_vehicleCount[player]; ++i) {
      Vehicle& v = g_vehicles[player][i];
      if (v.vehicleType >= 0 && static_cast<i32>(v.tile) == tile) JudgeVehicle(&v, *type, ammo, time);
    }
  // One sound for the strike, however many were judged; the empty-tile branch returns before
  // reaching it.
  g_delayedSounds.Push(SoundOf(*type), time, static_cast<u32>(tile), sub);
}
