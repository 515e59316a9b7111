// Fire resolution: the dispatch of a fire action by what it aims at, the grading of a
// shot at a soldier, a vehicle or a place, and where the rounds that missed land.
#include "sim/sim_local.h"

#include "battle/battle.h"
#include "data/data.h"
#include "sim/team_access.h"

#include <algorithm>

// Resolves a fire action from the soldier's stored target to the hit or to the places where missed
// rounds come down. The dispatcher checks the target, updates the ranging count, gets a base hit
// chance and hands over to the soldier, vehicle or place routine. Those adjust chance and cover,
// roll a grade per round and keep the best; a hit goes to the damage code, while misses go through
// COM_TraceShot, which moves the impact point, and COM_ShotLands, which applies it. The firer's
// target record is shared state throughout: chance, cover and effect are written into it and read
// back by later steps.
i32 g_lastFireTime = 0;

namespace {

constexpr i32 kMaxElementWalk = 64;

// The 64-bit parameter takes both signed and unsigned tile numbers without wrapping, so -1 and
// 0xFFFFFFFF are both turned down.
bool OnMap(i64 tile) { return g_mapTiles && tile >= 0 && tile < g_mapTileCount; }

const ElementType* ElementAt(u32 tile, u32 sub) {
  if (!OnMap(tile) || sub > 15 || !g_elementTypes) return nullptr;
  const i16 id = g_mapTiles[tile].elementIds[sub];
  if (id < 0 || id >= g_elementTypeCount) return nullptr;
  return &g_elementTypes[id];
}

bool InsideBuilding(u32 tile, u32 sub) {
  const ElementType* e = ElementAt(tile, sub);
  return e && (e->flags & 8) && (e->flags2 & 2);
}

// Rolls once per round even after a top grade, so the number of draws depends on the round count
// alone. Zero rounds give grade 0, a miss.
i32 BestGrade(i32 hitChance, i32 cover, u32 rounds) {
  i32 grade = 0;
  for (u32 i = 0; i < rounds; ++i) grade = std::max(grade, COM_RollShotResult(hitChance, cover));
  return grade;
}

// One element (or, with resolution 0, one tile) toward the firer; false when the step
// cannot be made.
bool StepToward(const Soldier* firer, u32* tile, u8* sub, i32 resolution) {
  // Works on copies, so a failed step leaves the caller's tile and element unchanged; loops that
  // break on false rely on this.
  i32 state = 0;
  const u8 d = Map_DirectionToPosition(static_cast<i32>(*tile), static_cast<i8>(*sub),
                                       static_cast<i32>(firer->tile),
                                       static_cast<i8>(firer->subElement), &state);
  if (d > 7) return false;
  i32 t = static_cast<i32>(*tile);
  u8 e = *sub;
  if (Map_StepPosition(static_cast<i8>(d), &t, &e, resolution) != 1) return false;
  *tile = static_cast<u32>(t);
  *sub = e;
  return true;
}

bool StepIn(i32 direction, u32* tile, u8* sub, i32 resolution) {
  // Accepts -1 as "no direction", which is what COM_TraceShot passes when the target has no usable
  // bearing.
  if (direction < 0 || direction > 7) return false;
  i32 t = static_cast<i32>(*tile);
  u8 e = *sub;
  if (Map_StepPosition(static_cast<i8>(direction), &t, &e, resolution) != 1) return false;
  *tile = static_cast<u32>(t);
  *sub = e;
  return true;
}

Team* FirerTeam(const Soldier* firer) { return team_access::TeamOf(*firer); }

}  // namespace

// ===========================================================================
// Dispatch

void COM_ResolveFire(Soldier* firer, i8 record, u32 rounds) {
  // Recorded as the bridges record theirs: the tests of the actions that fire read it.
  if (firer)
    INT_RecordBridge("hook COM_ResolveFire %u:%d %d %u", firer->player, firer->index, record,
                     rounds);
  else
    INT_RecordBridge("hook COM_ResolveFire - %d %u", record, rounds);
  // Set before the null test, so a call without a firer still moves the time of the last fire.
  g_lastFireTime = g_battleClock;
  if (!firer) return;
  SoldierAction& action = record == 0 ? firer->legAction : firer->handAction;
  // Cleared first, so each early return below leaves the action without an impact tile; a result
  // of -1 casts to the same value.
  action.targetTile = 0xFFFFFFFFu;
  SoldierTarget& t = firer->target;

  const ElementType* own = ElementAt(firer->tile, firer->subElement);
  const u32 ground = OnMap(firer->tile) && firer->subElement < 16
                         ? g_mapTiles[firer->tile].groundHeight[firer->subElement]
                         : 0;
  // Element level 1, stance 2 and ground 3 give (6 + 2) * 2 + 3 = 19.
  const u32 firerHeight =
      static_cast<u32>(((own ? own->level : 0) * 6 + static_cast<i32>(firer->stance)) * 2) + ground;

  Team* team = FirerTeam(firer);
  const bool atSoldier = t.targetSoldier != 0xFFFF;
  const bool atVehicle = t.targetVehicle != 255;
  if (t.targetTeam != 0xFFFF && (!team || team->memberCount <= 0)) return;
  // Together with the test above, this ensures that a shot at a soldier or vehicle has a firing
  // team with members, which the incoming-fire note at the end depends on.
  if ((atSoldier || atVehicle) && t.targetTeam == 0xFFFF) return;

  const bool sameTarget = t.rangingTarget == firer->lastTargetTile ||
                          static_cast<u16>(firer->lastTargetTeam) == t.targetTeam;
  bool ranging = false;
  // Ranging builds up for the team's weapon holder alone, with a target that is not blind and
  // unchanged, and while his vehicle or his legs are in the one state that allows it.
  if (team && team->weaponHolder == static_cast<u16>(firer->index) && t.blind == 0 && sameTarget) {
    if (const Vehicle* v = team_access::VehicleOf(team))
      ranging = v->driveState == 2;
    else
      ranging = firer->legAction.code == 1;
  }
  if (ranging) {
    // Capped at 4, which is worth 4 * 50 = 200 in COM_FireAtPlace.
    t.rangingShots = static_cast<i16>(std::min<i32>(t.rangingShots + 1, 4));
  } else {
    t.rangingShots = 0;
    // Remembering the last target tile here lets the next shot at the same place count as the same
    // target.
    t.rangingTarget = firer->lastTargetTile;
  }

  const i32 hitChance = SOL_HitChance(firer, &t);
  WeaponItem* item = team_access::ItemInSlot(*firer, t.slot);
  if (!item) return;

  i32 result = -1;
  Team* targetTeam = nullptr;
  if (!atSoldier && !atVehicle) {
    result = COM_FireAtPlace(firer, item, rounds, hitChance, t.targetTile, t.targetSubElement);
  } else if (atVehicle) {
    const Vehicle* v = team_access::VehicleAt(t.targetPlayer, t.targetVehicle);
    if (!v) return;
    // The crew may have changed since the target was chosen, so the team is taken again from the
    // vehicle before the shot is reported against it.
    t.targetTeam = static_cast<u16>(v->crewTeam);
    targetTeam = team_access::TeamAt(t.targetPlayer, v->crewTeam);
    result = COM_FireAtVehicle(firer, item, rounds, hitChance, firerHeight);
  } else {
    Soldier* s = team_access::SoldierAt(t.targetPlayer, t.targetSoldier);
    if (!s) return;
    // A target who has changed teams is followed to the new one if he is still able; otherwise the
    // shot is dropped.
    if (static_cast<u16>(s->team) != t.targetTeam && !BRun_IsSoldierAble(s)) return;
    t.targetTeam = static_cast<u16>(s->team);
    targetTeam = team_access::TeamOf(*s);
    result = COM_FireAtSoldier(firer, item, rounds, hitChance, firerHeight);
  }
  if (atSoldier || atVehicle) TAI_NoteIncomingFire(team, targetTeam, static_cast<i8>(t.direction));
  action.targetTile = static_cast<u32>(result);
  if (g_combatLogTracing)
    COM_TraceMessage(__FILE__, __LINE__, "shot %u:%d record %d rounds %u result %d", firer->player,
                     firer->index, record, rounds, result);
}

// ===========================================================================
// Shots at a target

i32 COM_AdjustSoldierGrade(i32 grade, i32 range, u8 dir, u32 targetFireStatus, u16 buildingCode,
                           bool handToHand) {
  // Close range lifts a hit by one grade, at most to 4, but does not turn a miss into a hit.
  if (grade >= 1 && grade <= 3 && range < 9) ++grade;
  if (dir == 8) return grade > 0 ? 1 : 0;
  // Returns at once, so the building reduction below is not added on top: grade 3 becomes 2, or 4
  // hand to hand.
  if ((grade == 2 || grade == 3) &&
      (targetFireStatus == 12 || targetFireStatus == 13 || targetFireStatus == 15))
    return grade + (handToHand ? 1 : -1);
  const bool edge = buildingCode != 0 && buildingCode != 256 && buildingCode != 512;
  // Grade 1 is left alone, so a building weakens a hit but does not cancel it.
  if (edge && grade >= 2 && !handToHand) --grade;
  return grade;
}

// Grade 4 is kept for single rounds; a burst gets 3 at best. Direction 8 cuts any hit to 1, and a
// miss stays 0.
i32 COM_AdjustVehicleGrade(i32 grade, u32 rounds, u8 dir) {
  if (rounds >= 2 && grade == 4) grade = 3;
  if (dir == 8 && grade > 0) grade = 1;
  return grade;
}

// Returns the target's tile on a hit, the tile where the missed rounds went, or -1 when there was
// no shot or the rounds were lost. Cover and chance are adjusted in sequence, so the order of the
// steps affects the numbers.
i32 COM_FireAtSoldier(Soldier* firer, WeaponItem* item, u32 rounds, i32 hitChance,
                      u32 firerHeight) {
  if (!firer) return -1;
  SoldierTarget& t = firer->target;
  Soldier* target = team_access::SoldierAt(t.targetPlayer, t.targetSoldier);
  if (!target) return -1;
  Team* targetTeam = team_access::TeamOf(*target);
  Team* team = FirerTeam(firer);
  // Used as an index into the target's cover and protection, so larger values are folded to 9.
  const u8 dir = t.direction > 9 ? 9 : t.direction;
  const i32 range = t.range;
  const bool handToHand = t.slot == 4;

  COM_NoteContactDirection(targetTeam, item, dir, t.sweepState);
  i16 ratio = 0;
  const i32 h = Map_HeightModifier(static_cast<u8>(firerHeight), static_cast<i32>(target->tile),
                                   static_cast<u8>(target->stance),
                                   static_cast<i8>(target->subElement), static_cast<i16>(range),
                                   &ratio);

  i32 cover = target->cover[dir];
  // Cover counts in proportion below range 32: cover 200 at range 8 becomes 50. From 32 on, cover
  // is whole and the chance is charged instead, -40 at range 64, except for team kind 4.
  if (range < 32)
    cover = range * cover / 32;
  else if (!team || team->teamKind != 4)
    hitChance = COM_ModifyTrait(hitChance, -range * 20 / 32);
  cover = COM_ModifyTrait(cover, h);
  // A negative height modifier is applied a second time for a target in stance 0.
  if (h < 0 && target->stance == 0) cover = COM_ModifyTrait(cover, h);

  // At range 64, leg action 21 passes -62 when the shot is aimed and -125 when it is not; action
  // 20 passes -12.
  if (target->legAction.code == 21)
    hitChance = COM_ModifyTrait(hitChance, t.aimLevel ? -range * 250 / 256 : -range * 250 / 128);
  else if (target->legAction.code == 20)
    hitChance = COM_ModifyTrait(hitChance, -range * 50 / 256);

  if (!handToHand) {
    hitChance = COM_ModifyTrait(hitChance, -t.sightObstruction);
  } else {
    // Hand to hand, numbers replace sight and cover: 3 against 6 passes -100, 6 against 3 passes
    // +100, and equal teams +50. The floor of 1 keeps the divisions valid.
    const i32 theirs = std::max<i32>(targetTeam ? targetTeam->memberCount : 1, 1);
    const i32 ours = std::max<i32>(team ? team->memberCount : 1, 1);
    hitChance = theirs > ours ? COM_ModifyTrait(hitChance, -50 * theirs / ours)
                              : COM_ModifyTrait(hitChance, 50 * ours / theirs);
    cover = 1;
  }

  // Stored before the shot is carried out, because COM_ShotLands reads the hit chance from the
  // target record.
  t.hitChance = hitChance;
  t.shotCover = cover;
  firer->shotProtection = target->protection[dir];

  const i32 grade = COM_AdjustSoldierGrade(
      BestGrade(hitChance, cover, rounds), range, dir, target->fireStatus,
      Map_BuildingCodeAt(static_cast<i32>(target->tile), target->subElement), handToHand);

  INT_ReportShot(firer, t.targetTeam);
  if (grade > 0) {
    COM_HitSoldier(item, grade, static_cast<i32>(rounds), firer);
    return static_cast<i32>(target->tile);
  }
  u32 tile = target->tile;
  u8 sub = target->subElement;
  i16 left = static_cast<i16>(rounds);
  // Result 0 tells the trace that this is a miss and the impact point must scatter. Rounds used up
  // on the way are taken from left, so COM_ShotLands gets the remainder.
  const i16 traced = COM_TraceShot(firer, 0, &tile, &sub, item, hitChance, &left, 0);
  if (traced != -1 && left > 0) COM_ShotLands(item, left, firer, static_cast<i32>(tile), sub, 0);
  INT_ReportFireOnTeam(team, targetTeam, target->tile);
  return traced == -1 ? -1 : static_cast<i32>(tile);
}

// Same course as for a soldier, but with cover and chance shaped by the vehicle's size, speed and
// facing, and armour added to the protection.
i32 COM_FireAtVehicle(Soldier* firer, WeaponItem* item, u32 rounds, i32 hitChance,
                      u32 firerHeight) {
  if (!firer) return -1;
  SoldierTarget& t = firer->target;
  Vehicle* vehicle = team_access::VehicleAt(t.targetPlayer, t.targetVehicle);
  const VehicleType* vehicleType = team_access::VehicleTypeOf(vehicle);
  if (!vehicleType) return -1;
  const VehicleType& type = *vehicleType;
  Team* targetTeam = team_access::TeamAt(vehicle->player, vehicle->crewTeam);
  Team* team = FirerTeam(firer);
  const u8 dir = t.direction > 9 ? 9 : t.direction;
  const i32 range = t.range;

  COM_NoteContactDirection(targetTeam, item, dir, t.sweepState);
  i16 ratio = 0;
  const i32 h = Map_HeightModifier(static_cast<u8>(firerHeight), static_cast<i32>(vehicle->tile), 2,
                                   static_cast<i8>(vehicle->subElement), static_cast<i16>(range),
                                   &ratio);
  const i32 c = vehicle->cover[dir];
  i32 cover = 0;
  if (c >= -h) {
    cover = COM_ModifyTrait(c, h);
  } else {
    // When height more than cancels the cover, the excess goes to the chance: c = 20 and h = -50
    // pass +30, and cover falls to 1.
    hitChance = COM_ModifyTrait(hitChance, -(c + h));
    cover = 1;
  }
  // Target size 10 is neutral; size 12 passes +20 for the chance and -10 for the cover.
  hitChance = COM_ModifyTrait(hitChance, (type.targetSize - 10) * 10);
  cover = COM_ModifyTrait(cover, (10 - type.targetSize) * 5);
  const i32 gunFacing = type.mountCount >= 2 ? vehicle->turretFacing : vehicle->hullFacing;
  // Speed does not count against the shot when range is under 101 and the gun faces the direction
  // the shot comes from.
  if (!(range < 101 && Map_FacingToDirection(gunFacing) == dir))
    hitChance = COM_ModifyTrait(hitChance, -vehicle->speed);
  hitChance = COM_ModifyTrait(hitChance, -t.sightObstruction);
  if (range < 128) {
    // At range 32, cover 80 shrinks to 20 and the chance gets +96.
    cover = range * cover / 128;
    hitChance = COM_ModifyTrait(hitChance, 128 - range);
  }
  const u32 face = Veh_ArmourFacing(vehicle, 0, dir);
  // The values lie in groups of three per face and the middle one is used: face 2 reads index 7.
  // Faces above 6 are held to 6.
  firer->shotProtection = type.mount0Values[std::min<u32>(face, 6) * 3 + 1] + vehicle->protection[dir];
  t.hitChance = hitChance;
  t.shotCover = cover;

  const i32 grade = COM_AdjustVehicleGrade(BestGrade(hitChance, cover, rounds), rounds, dir);

  INT_ReportShot(firer, t.targetTeam);
  if (grade > 0) {
    COM_HitVehicle(item, grade, static_cast<i16>(rounds), ratio, firer);
    return static_cast<i32>(vehicle->tile);
  }
  u32 tile = vehicle->tile;
  u8 sub = vehicle->subElement;
  i16 left = static_cast<i16>(rounds);
  const i16 traced = COM_TraceShot(firer, 0, &tile, &sub, item, hitChance, &left, 1);
  if (traced != -1 && left > 0) COM_ShotLands(item, left, firer, static_cast<i32>(tile), sub, 0);
  INT_ReportFireOnTeam(team, targetTeam, vehicle->tile);
  return traced == -1 ? -1 : static_cast<i32>(tile);
}

i32 COM_FireAtPlace(Soldier* firer, WeaponItem* item, u32 rounds, i32 hitChance, u32 tile,
                    u8 subElement) {
  if (!firer || !OnMap(tile)) return -1;
  SoldierTarget& t = firer->target;
  i32 chance = hitChance;
  i32 grade = 0;
  // Indirect or blind fire gets no grade roll, so its grade starts at 0; sight obstruction takes
  // the place of cover in the roll.
  if (t.fireMode == 0 && t.blind == 0) {
    chance = COM_ModifyTrait(hitChance, t.rangingShots * 50);
    firer->shotProtection = g_mapTiles[tile].defence[0];
    grade = BestGrade(chance, t.sightObstruction, rounds);
  }
  t.hitChance = chance;
  i32 result = -1;
  // Rounds are traced one by one, each from the original aim point. The result is the tile of the
  // last round that landed, or -1 if none did.
  for (u32 i = 0; i < rounds; ++i) {
    u32 at = tile;
    u8 sub = subElement;
    i16 left = static_cast<i16>(rounds - i);
    if (COM_TraceShot(firer, grade, &at, &sub, item, chance, &left, 0) == -1 || left <= 0) break;
    // Once a round stays on the aimed tile, the grade is at least 2 and the trace skips the miss
    // scatter for the rounds after it.
    if (at == tile) grade = std::max(grade, 2);
    COM_ShotLands(item, 1, firer, static_cast<i32>(at), sub, 0);
    result = static_cast<i32>(at);
  }
  INT_ReportFireOnTeam(FirerTeam(firer), nullptr, tile);
  INT_ReportShot(firer, t.targetTeam);
  return result;
}

// ===========================================================================
// Where the rounds go

i16 COM_TraceShot(Soldier* firer, i32 result, u32* tile, u8* subElement, WeaponItem* item,
                  i32 chance, i16* roundsLeft, u8 atVehicle) {
  const WeaponType* weapon = team_access::WeaponTypeOf(item);
  // Returning 0 here leaves the impact point and the round count unchanged. The ammo test also
  // protects the index into the blast values below.
  if (!firer || !weapon || !OnMap(*tile) || firer->target.ammo > 4) return 0;
  const SoldierTarget& t = firer->target;
  const i32 ammo = t.ammo;
  const i32 range = t.range;
  // Chance 512 gives spread 0 and chance 0 gives 256, the full scatter.
  const i32 spread = 256 - chance / 2;
  const u32 aimTile = *tile;
  // Away from the firer: the direction from him to the target.
  const i32 away = t.direction < 8 ? (t.direction + 4) % 8 : -1;

  if (t.fireMode == 1) {
    // At range 160, r is 41 and each offset runs from -20 to 20; a spread of 128 then halves it.
    const i32 r = range / 4 + 1;
    const i32 dx = Rand_Next() % r - range / 8;
    const i32 dy = Rand_Next() % r - range / 8;
    const i32 moved = COM_OffsetTile(dx * spread / 256, dy * spread / 256, static_cast<i32>(*tile));
    if (moved == -1) {
      *roundsLeft = 0;
      return -1;
    }
    *tile = static_cast<u32>(moved);
    *subElement = static_cast<u8>(Rand_Next() % 16);
    if (ammo == 3 && weapon->weaponClass != 10)
      for (i32 k = 0; k < kMaxElementWalk && InsideBuilding(*tile, *subElement); ++k)
        if (!StepToward(firer, tile, subElement, 1)) break;
  } else if (weapon->weaponClass == 3 || weapon->weaponClass == 7) {
    // Sprays the sampled line within half the range of the impact point. A sample costs a round
    // only when somebody was hit there, so empty ground uses up nothing.
    for (i32 i = 0; i < 127 && *roundsLeft > 0; ++i) {
      const u32 sample = t.sightSamples[i];
      if (sample == 0xFFFFFFFFu) break;
      if (!OnMap(sample)) continue;
      if (Map_PositionDistance(static_cast<i32>(sample), 5, static_cast<i32>(*tile),
                               static_cast<i8>(*subElement), 0) > range / 2)
        continue;
      if (COM_ShotLands(item, 1, firer, static_cast<i32>(sample), 5, 1) > 0) --*roundsLeft;
    }
  }

  // A hit needs no miss scatter; the indirect offset and the spray above have already been applied
  // by then.
  if (result > 0 || weapon->weaponClass == 5) return 0;

  if (weapon->blastValue[ammo] != -1) {
    const bool inBuilding = InsideBuilding(*tile, *subElement);
    // The die is drawn only for a round aimed inside a building.
    if (inBuilding && COM_RollDice512() < chance) {
      // A good roll indoors moves the round a single element at random; under range 20 it is then
      // walked toward the firer until it is out of the building.
      StepIn(Rand_Next() % 8, tile, subElement, 1);
      for (i32 k = 0; k < kMaxElementWalk && range < 20 && InsideBuilding(*tile, *subElement); ++k)
        if (!StepToward(firer, tile, subElement, 1)) break;
    } else {
      const i32 c = Rand_Next() % 3;
      if (c < 2) {
        *subElement = static_cast<u8>(Rand_Next() % 16);
        // Beyond the target in two cases of three, drawn only outside buildings.
        if (!inBuilding && Rand_Next() % 3 < 2) {
          // No tile beyond the target means the rounds left the map: the count is zeroed and -1
          // tells the caller nothing landed.
          if (!StepIn(away, tile, subElement, 0)) {
            *roundsLeft = 0;
            return -1;
          }
          // Range 180 allows three more tiles, but the walk ends at the first die that does not
          // exceed the chance, so good shots overshoot less.
          const i32 more = range < 21 ? 0 : range / 60;
          for (i32 k = 0; k < more && COM_RollDice512() > chance; ++k)
            if (!StepIn(away, tile, subElement, 0)) break;
          if (range < 11) {
            *subElement = static_cast<u8>(Rand_Next() % 16);
          } else {
            // Comes back 2 to 6 elements, so a long shot does not land at the same element of the
            // far tile each time.
            const i32 back = Rand_Next() % 5 + 2;
            for (i32 k = 0; k < back; ++k)
              if (!StepToward(firer, tile, subElement, 1)) break;
          }
        } else {
          const i32 most = range / 80;
          for (i32 k = 0; k < most && COM_RollDice512() > chance; ++k)
            StepIn(Rand_Next() % 8, tile, subElement, 1);
        }
      } else {
        // Falls short by 5 elements or more, but by no more than an eighth of the range: at range
        // 80 and spread 128 that is 5 to 10.
        const i32 shortBy = std::min(range / 8, 5 + Rand_Next() % (spread / 10 + 1));
        for (i32 k = 0; k < shortBy; ++k)
          if (!StepToward(firer, tile, subElement, 1)) break;
      }
    }
    u32 hindrance = 0, hindered = 0, reached = 0;
    u8 hinderedSub = 0, reachedSub = 0;
    // When the terrain trace fails, the round ends at the place it reached, provided that is more
    // than half the range from the firer; a nearer stop is ignored.
    if (!Map_TraceTerrainLine(firer->tile, firer->subElement, static_cast<u8>(firer->stance),
                              0xFFFFFFFFu, 0, *tile, *subElement, 0, 0xFFFFFFFFu, 0, &hindrance,
                              &hindered, &hinderedSub, &reached, &reachedSub, nullptr) &&
        OnMap(reached) &&
        Map_PositionDistance(static_cast<i32>(firer->tile), static_cast<i8>(firer->subElement),
                             static_cast<i32>(reached), static_cast<i8>(reachedSub), 0) > range / 2) {
      *tile = reached;
      *subElement = reachedSub;
    }
  } else {
    *subElement = static_cast<u8>(Rand_Next() % 16);
    // The tile moves unless rand % max(range / 40, 2) is 0; toward the firer one time in
    // max(height, 3), drawn only then.
    if (Rand_Next() % std::max(range / 40, 2) != 0) {
      const ElementType* e = ElementAt(*tile, *subElement);
      const i32 height = e ? e->height : 0;
      if (Rand_Next() % std::max(height, 3) == 0)
        StepToward(firer, tile, subElement, 0);
      else
        StepIn(away, tile, subElement, 0);
    }
  }

  // A miss at a vehicle does not stay on its tile.
  if (atVehicle && *tile == aimTile && weapon->weaponClass != 5)
    StepIn(Rand_Next() % 8, tile, subElement, 0);
  return 0;
}

// Returns the number of hits, which the spray in COM_TraceShot uses to charge rounds. Sprayed
// calls skip the impact step and can only strike one soldier on the tile.
u16 COM_ShotLands(WeaponItem* item, i32 rounds, Soldier* firer, i32 tile, i32 subElement,
                  u8 sprayed) {
  const WeaponType* weapon = team_access::WeaponTypeOf(item);
  if (!firer || !weapon || !OnMap(tile) || subElement < 0 || subElement > 15 ||
      firer->target.ammo > 4)
    return 0;
  SoldierTarget& t = firer->target;
  const i32 ammo = t.ammo;
  i32 effect = Weap_BracketValueAtRange(*weapon, ammo, t.range);
  if (weapon->weaponClass == 9 && ammo == 0) effect /= 2;
  t.effect = effect;
  const u8 dir = t.fireMode == 1 ? 8 : (t.direction > 9 ? 9 : t.direction);
  u16 hits = 0;
  bool burst = false;
  // Impact times are spaced two clock units apart, so rounds of one burst do not all land at the
  // same moment.
  if (!sprayed)
    for (i32 i = 0; i < rounds; ++i)
      if (COM_RoundImpact(item, static_cast<u32>(t.range), static_cast<u32>(ammo), dir, tile,
                          static_cast<u8>(subElement), 0, firer, &hits, g_battleClock + 2 * i, 0))
        burst = true;

  const MapTile& at = g_mapTiles[tile];
  if (!burst && (at.occupantMask1 | at.occupantMask2) != 0) {
    // At most one soldier is struck per call, however many rounds landed; the flag ends the outer
    // loop as well.
    bool struck = false;
    for (i32 p = 0; p < g_numSides && p < kMaxPlayers && !struck; ++p) {
      if (!g_soldiers[p]) continue;
      for (i32 i = 0; i < g_soldierCount[p]; ++i) {
        Soldier& s = g_soldiers[p][i];
        if (s.tile != static_cast<u32>(tile) || s.health >= 4 || s.soldierType == 255) continue;
        if (team_access::IsVehicleTeam(team_access::TeamOf(s))) continue;
        const i32 c = COM_ModifyTrait(s.cover[dir], (3 - static_cast<i32>(s.stance)) * 100);
        // Left to right, each die drawn only when the one before passed.
        if (COM_RollDice512() <= c) continue;
        if (COM_RollDice512() >= t.hitChance) continue;
        // Tested after the dice, so a soldier in stance 0 still uses up draws although he cannot
        // be struck.
        if (s.stance == 0) continue;
        // COM_HitSoldier gets the firer and not the victim, so the target record is pointed at the
        // struck soldier for the call. Restoring it keeps the real target for later rounds and
        // reports.
        const SoldierTarget saved = t;
        t.targetSoldier = static_cast<u16>(s.index);
        t.targetPlayer = s.player;
        t.targetTeam = static_cast<u16>(s.team);
        t.targetVehicle = 255;
        const i32 grade = COM_RollDice512() > c ? 3 : 1;
        COM_HitSoldier(item, grade, 1, firer);
        t = saved;
        ++hits;
        struck = true;
        break;
      }
    }
  }
  // Threat is added whether or not anyone was hit.
  COM_AddMTileThreat(static_cast<u32>(tile), static_cast<i16>(Weap_BlastSpread(*weapon, ammo) / 2),
                     static_cast<i16>(rounds), static_cast<i8>(dir), 0, firer->side,
                     FirerTeam(firer));
  return hits;
}
