// Hits: grading a shot, what a hit does to a soldier or a vehicle and its crew, the
// penetration roll, and the kill credit of the firer and his team.
#include "sim/sim_local.h"

#include "battle/battle.h"
#include "data/data.h"
#include "sim/team_access.h"

#include <algorithm>

namespace {

// Turns a shot into its results. COM_HitSoldier and COM_HitVehicle read target, ammo, range and
// direction from the firer's target record, work out the effect and hand it to COM_DamageSoldier
// or COM_DamageVehicle, which change effect and protection through their pointers before
// COM_RollPenetration gives an outcome from 0 to 3. A kill then goes to COM_CreditKill, and the
// rounds' impacts and the threat to the region follow the damage. Many random draws are made only
// under a condition, so moving a test across a draw changes which later roll gets which number.
constexpr u32 kTextAntiTankKill = 28002;
constexpr u32 kOrderAttack = 17;

// Null for a tile off the map, an element above 15, an empty id (below 0) or tables not loaded, so
// callers test the pointer instead of checking the place themselves.
const ElementType* ElementAt(u32 tile, u32 sub) {
  if (!g_mapTiles || tile >= static_cast<u32>(g_mapTileCount) || sub > 15 || !g_elementTypes)
    return nullptr;
  const i16 id = g_mapTiles[tile].elementIds[sub];
  if (id < 0 || id >= g_elementTypeCount) return nullptr;
  return &g_elementTypes[id];
}

Soldier* TargetSoldier(const Soldier* firer) {
  // 0xFFFF in the target record means no soldier is aimed at, so it must be caught before it is
  // used as an index.
  if (firer->target.targetSoldier == 0xFFFF) return nullptr;
  return team_access::SoldierAt(firer->target.targetPlayer, firer->target.targetSoldier);
}

// Keeps the direction usable as an index: 0 to 7 are map directions, 8 and 9 are the values
// without one. A signed -1 arrives here as 255 and becomes 9.
u8 Direction(u8 dir) { return dir > 9 ? 9 : dir; }

// A team member named by a key-member slot, when he exists.
Soldier* KeyMember(const Team* team, i32 index) {
  // An index of 0xFFFF is an empty post. A soldier record whose type is 255 also counts as nobody,
  // even when the index is good.
  if (index < 0 || index >= 0xFFFF) return nullptr;
  Soldier* s = team_access::SoldierAt(team->player, index);
  return s && s->soldierType != 255 ? s : nullptr;
}

// A negative vehicle class means a man was put down, not a vehicle. The counters are 16 bits wide
// and are raised by the result, not by a fixed one.
void AddCredit(Soldier* s, const Soldier* targetSoldier, i32 vehicleClass, i32 result) {
  const auto raise = [result](u16& counter) {
    counter = static_cast<u16>(counter + result);
  };
  if (vehicleClass < 0) {
    if (targetSoldier && SCN_IsMarkedKind(static_cast<i32>(targetSoldier->memberKind)))
      raise(s->crewCasualtiesCaused);
    else
      raise(s->infantryCasualtiesCaused);
  } else if (vehicleClass == 4) {
    raise(s->vehicleKillsClass4);
  } else if (vehicleClass == 1) {
    raise(s->vehicleKillsClass1);
  } else {
    raise(s->vehicleKillsOther);
  }
}

}  // namespace

// ===========================================================================
// Grading

i32 COM_GradeShotDice(i32 d1, i32 d2, i32 hit, i32 cover) {
  // a = d1 / (hit + 1) and b = d2 / max(cover + 1, 100), compared cross-multiplied.
  const i64 a = hit + 1;
  // The floor of 100 makes every cover up to 99 grade alike; the second die starts to lose weight
  // above that.
  const i64 b = std::max(cover + 1, 100);
  // The first die alone decides a miss. Past it the grade grows as d1/a falls below d2/b: with hit
  // 255, cover 50, d1 64 and d2 50, left is 6400 and right 12800, so the test for 4 fails (25600)
  // and the test for 3 just holds.
  if (a <= 0 || d1 >= a) return 0;
  const i64 left = static_cast<i64>(d1) * b;
  const i64 right = static_cast<i64>(d2) * a;
  if (4 * left <= right) return 4;
  if (2 * left <= right) return 3;
  if (left < right) return 2;
  return 1;
}

// Both dice are drawn even when the first already means a miss, so each shot uses the same number
// of draws.
i32 COM_RollShotResult(i32 hit, i32 cover) {
  const i32 d1 = COM_RollDice512();
  const i32 d2 = COM_RollDice512();
  return COM_GradeShotDice(d1, d2, hit, cover);
}

// Grade 2 falls to the default and changes nothing. A weak grade takes half the protection off the
// effect, or all effect when protection is as large: 40 against 30 leaves 25, 30 against 30 leaves
// 0. Grade 3 ignores protection, and grade 4 also adds half, so 40 becomes 60.
void COM_AdjustDamageByHit(i32 grade, i32* effect, i32* protection) {
  switch (grade) {
    case 0:
    case 1:
      *effect = *effect <= *protection ? 0 : *effect - *protection / 2;
      break;
    case 3:
      *protection = 0;
      break;
    case 4:
      *effect = *effect * 3 / 2;
      *protection = 0;
      break;
    default:
      break;
  }
}

i32 COM_RollPenetration(i32 penetration, i32 armour, i32 d, i32 f, i32 grade) {
  // The draw moves the strength by -3 to +3, so a penetration of 4 or more cannot fail at the next
  // test.
  const i32 p = penetration + Rand_Next() % 7 - 3;
  if (p < 1) return 0;
  // Armour below 0 (protection less a face's armour) counts as none: p + a stays >= 1.
  const i32 a = std::max(armour, 0);
  // k is the chance in 128 of getting through. The two formulas meet at 64 when p equals a; with a
  // at 10, p 9 gives 13 and p 15 gives 128, which is certain. Without armour k is 384.
  const i32 k = p < a ? (1024 * p - 896 * a) / (p + a) : (384 * p - 256 * a) / (p + a);
  // A k of 0 or less is turned away here, so the division by k further down has a positive
  // divisor.
  if (Rand_Next() % 128 >= k) return 0;
  i32 s = 0;
  i32 span = 0;
  // f picks the vehicle form, where a poor chance widens the span and so weakens the outcome. With
  // d 40 and p and a both 20, k is 64, m 80, s 20 and the span 40: rolls 0 to 10 give 3, 11 to 20
  // give 2, 21 to 30 give 1 and the rest 0.
  if (f) {
    const i32 m = 128 * d / k;
    s = m / 4;
    span = s + p;
  } else {
    s = d;
    // In the soldier form a better grade narrows the span and so drops the mild outcomes: with d 4
    // and p 10 the span is 13 at grade 1 but 10 at grade 4, where the roll cannot get past 2 and
    // 3.
    span = (5 - grade) * d / 5 + p;
  }
  // A divisor from a vehicle table of 0 or less: nothing gets through.
  if (span <= 0) return 0;
  const i32 roll = Rand_Next() % span;
  if (roll <= p / 2) return 3;
  if (roll <= p) return 2;
  if (roll <= s / 2 + p) return 1;
  return 0;
}

// ===========================================================================
// Credit

void COM_CreditKill(Soldier* firer, Soldier* targetSoldier, Team* targetTeam, i32 vehicleClass,
                    i32 result) {
  // The target's player comes from the soldier first, then from the team. Losses among the firer's
  // own player's men earn nothing.
  if (!firer || result < 1) return;
  const i32 targetPlayer = targetSoldier ? targetSoldier->player
                           : targetTeam  ? targetTeam->player
                                         : -1;
  if (targetPlayer == firer->player) return;
  AddCredit(firer, targetSoldier, vehicleClass, result);
  Team* team = team_access::TeamOf(*firer);
  if (!team) return;
  if (vehicleClass < 0) {
    // The low two bits of the flags are a count of kills that stops at 3, so the mask must be
    // cleared before the new count goes in; the other bits are kept.
    const u32 kills = std::min<u32>((team->moraleBoostFlags & 3) + 1, 3);
    team->moraleBoostFlags = (team->moraleBoostFlags & ~3u) | kills;
  } else {
    team->moraleBoostFlags |= 0x38;
  }
  // A vehicle counts as gone at once, a team only when no members are left. The cue is held back
  // while the firer's team is under an attack order.
  const bool targetGone = vehicleClass >= 0 || !targetTeam || targetTeam->memberCount <= 0;
  if (targetGone && team->givenOrder.kind != kOrderAttack)
    INT_PlaySoundCue(team_access::IsVehicleTeam(team) ? 21 : 20, team);

  // The second credit: the team's gunner firing his own weapon shares it with the crew
  // that serves it, each post counting only when the one before it is filled. A post
  // whose soldier is no longer there passes his share back to the firer.
  const auto filled = [](i32 index) { return index >= 0 && index < 0xFFFF; };
  // n sizes the draw by how many posts are filled. With all of them n is 10: the firer has three
  // chances, the assistant three, the fourth member two and the third member or leader two.
  i32 n = 3;
  if (team->weaponHolder == static_cast<u16>(firer->index) && firer->target.slot == 0 &&
      filled(team->assistant)) {
    n = 6;
    if (filled(team->fourthMember)) {
      n = 8;
      if (filled(team->thirdMember) || filled(team->leaderMember)) n = 10;
    }
  }
  Soldier* assistant = KeyMember(team, team->assistant);
  Soldier* fourth = KeyMember(team, team->fourthMember);
  Soldier* third = KeyMember(team, team->thirdMember);
  Soldier* leader = KeyMember(team, team->leaderMember);
  // Drawn even when n is 3, where the firer is certain to be picked and so is credited twice for
  // the same kill.
  const i32 r = Rand_Next() % n;
  Soldier* credited = firer;
  if (r >= 3 && r <= 5)
    credited = assistant;
  else if (r == 6 || r == 7)
    credited = fourth;
  else if (r >= 8)
    credited = third ? third : leader;
  AddCredit(credited ? credited : firer, targetSoldier, vehicleClass, result);

  // The message goes to the struck team, and is sent only while that team still has members to
  // receive it.
  if (team->teamKind == 4 && targetTeam && targetTeam->memberCount > 0)
    INT_TeamMessage(targetTeam, Res_GetString(kTextAntiTankKill), 2, 18);
}

// ===========================================================================
// Soldiers

i16 COM_DamageSoldier(Soldier* target, Soldier* firer, i32* effect, i32* protection, i8 dir,
                      i32 grade, i32 kind) {
  // A soldier cannot hurt himself through this path, so his own blast must not count on it.
  if (!target || target == firer) return 0;
  const u8 d = Direction(static_cast<u8>(dir));
  const bool handToHand = firer && firer->target.slot == 4;
  if (handToHand) *protection = 0;
  // Only a hit from one of the eight map directions is graded; for 8 and 9 effect and protection
  // stay as they came in.
  if (d < 8) COM_AdjustDamageByHit(grade, effect, protection);

  // One draw serves both pieces of armour, and at most one of them changes the protection.
  i32 r = Rand_Next() % 128;
  if (r < target->armourChance[0]) {
    *protection = COM_ModifyTrait(*protection, target->armourValue[0]);
  } else {
    r += target->armourChance[0];
    if (r < target->armourChance[1])
      *protection = COM_ModifyTrait(*protection, target->armourValue[1]);
  }

  // Hand-to-hand blows ignore the ground. A shot stopped by the element leaves at once, so it
  // causes neither stress nor suppression.
  if (!handToHand) {
    const ElementType* element = ElementAt(target->tile, target->subElement);
    const i32 f = element ? element->level : 0;
    // Drawn only on an element with a level: the hit goes on one time in f.
    if (f > 0 && Rand_Next() % f != 0) return 0;
  }

  Team* team = team_access::TeamOf(*target);
  i16 result = 0;
  bool suppress = true;
  // An experienced team turns hits into mere suppression: an average of 256 sets the bar at 128 of
  // 512, about one hit in four. A soldier without a team has a bar of 0.
  if (COM_RollDice512() >= (team ? team->avgExperience : 0) / 2) {
    // Drawn only for a grade-1 hit: a glancing one may only suppress.
    if (!(grade == 1 && Rand_Next() % 6 <= static_cast<i32>(target->stance))) {
      const i32 p =
          COM_RollPenetration(*effect, *protection, target->attrP / 32 + 1, 0, grade);
      if (p >= 1) {
        suppress = false;
        // Outcomes 1, 2 and 3 become health 2, 3 and 4. The result counts a man as put down only
        // from outcome 2 up, and only when SOL_SetHealth reports it.
        const u32 health = p == 1 ? 2 : p == 2 ? 3 : 4;
        const bool down = SOL_SetHealth(team, target, health, static_cast<u32>(kind));
        if (p >= 2 && down) result = 1;
      }
    }
  }
  // Reached when the hit did not get through. The stress uses the effect after grading, so a
  // glancing hit weighs less than a full one.
  if (suppress) {
    target->stress = COM_ModifyTrait(target->stress, *effect);
    COM_UpdateSuppression(target, 0);
  }
  if (result >= 1 && firer && firer->player != target->player)
    COM_CreditKill(firer, target, team, -1, result);
  return result;
}

i16 COM_HitSoldier(WeaponItem* item, i32 grade, i32 rounds, Soldier* firer) {
  if (!firer) return 0;
  Soldier* target = TargetSoldier(firer);
  const WeaponType* weapon = team_access::WeaponTypeOf(item);
  if (!target || !weapon || firer->target.ammo > 4) return 0;
  const i32 ammo = firer->target.ammo;
  const i32 range = firer->target.range;
  const u8 dir = Direction(firer->target.direction);
  const bool handToHand = firer->target.slot == 4;

  i32 effect = Weap_BracketValueAtRange(*weapon, ammo, range);
  // A class 0 weapon depends on what is in slot 1: nothing there halves the effect, an item with
  // flag 2 doubles it, and any other item leaves it. An effect of 40 becomes 20, 80 or stays 40.
  if (weapon->weaponClass == 0) {
    const WeaponType* second = team_access::WeaponTypeOf(team_access::ItemInSlot(*firer, 1));
    if (!second)
      effect /= 2;
    else if (second->flags & 2)
      effect *= 2;
  }
  // Against stance 0 a hand-to-hand blow gets the best grade, while beyond range 80 a grade 2 shot
  // drops to 1, where protection counts and a glance is possible.
  if (target->stance == 0) {
    if (handToHand)
      grade = 4;
    else if (grade == 2 && range > 80)
      grade = 1;
  }
  i32 kind = weapon->weaponClass == 5 ? 2 : (ammo == 0 || handToHand) ? 0 : 1;

  WeaponItem* lostFlamer = nullptr;
  // The target's own class 5 weapon is taken from him before the damage is rolled, whether or not
  // the hit then harms him. The pointer is kept because the slot no longer leads to it, and the
  // kind of harm changes to 2.
  WeaponItem* own = team_access::ItemInSlot(*target, 0);
  if (const WeaponType* ownType = team_access::WeaponTypeOf(own);
      ownType && ownType->weaponClass == 5 && (own->flags & 8)) {
    own->flags = (own->flags | 2 | 4) & ~8u;
    own->roundsLoaded = 0;
    own->loadedAmmo = -1;
    own->holder = 0xFFFF;
    target->weaponSlots[0] = -1;
    lostFlamer = own;
    kind = 2;
  }

  i32 protection = firer->shotProtection;
  const i16 result =
      COM_DamageSoldier(target, firer, &effect, &protection, static_cast<i8>(dir), grade, kind);
  // Drawn only when a hit put down a soldier whose flamethrower was lost: it bursts one
  // time in three.
  if (result > 0 && lostFlamer && Rand_Next() % 3 == 0)
    COM_RoundImpact(lostFlamer, 0, 4, 8, static_cast<i32>(target->tile), target->subElement, 0,
                    nullptr, nullptr, g_battleClock, 0);
  // The rounds share one hit counter and land two clock units apart, so a third round lands at the
  // clock plus 4.
  u16 hits = 0;
  for (i32 i = 0; i < rounds; ++i)
    COM_RoundImpact(item, static_cast<u32>(range), static_cast<u32>(ammo), dir,
                    static_cast<i32>(target->tile), target->subElement, 0, firer, &hits,
                    g_battleClock + 2 * i, 0);
  COM_AddMTileThreat(target->tile, static_cast<i16>(Weap_BlastSpread(*weapon, ammo) / 2),
                     static_cast<i16>(rounds), static_cast<i8>(dir), 0, firer->side,
                     team_access::TeamOf(*target));
  return result;
}

// ===========================================================================
// Vehicles

bool COM_VehicleHasCrewExposed(const Vehicle* vehicle) {
  if (!vehicle) return false;
  // A seat counts when it is filled, exposed by any nonzero value, and its soldier can be found.
  for (i32 seat = 0; seat < kVehicleCrewSeats; ++seat)
    if (vehicle->seats[seat] >= 0 && vehicle->crewExposed[seat] &&
        team_access::SoldierAt(vehicle->player, vehicle->seats[seat]))
      return true;
  return false;
}

i16 COM_DamageVehicle(Vehicle* vehicle, Soldier* firer, u8 ammo, i32* effect, i32* protection,
                      i8 dir, u32 grade, u8 location, i8 face, i8 band, const WeaponType* weapon) {
  if (!vehicle || !weapon || ammo > 4) return 0;
  const VehicleType* type = team_access::VehicleTypeOf(*vehicle);
  if (!type) return 0;
  Team* crew = team_access::TeamAt(vehicle->player, vehicle->crewTeam);
  // A crew cannot damage its own vehicle.
  if (firer && firer->player == vehicle->player && firer->team == vehicle->crewTeam) return 0;
  const u8 d = Direction(static_cast<u8>(dir));
  const bool indirect = (firer && firer->target.fireMode == 1) || (!firer && d == 8);
  *protection = indirect ? vehicle->protection[8] : vehicle->protection[d];
  // Drawn only for a grade of 4: it counts as 3 four times in five.
  if (grade == 4 && Rand_Next() % 5 != 0) grade = 3;
  if (d < 8) COM_AdjustDamageByHit(static_cast<i32>(grade), effect, protection);

  const i32* values = location == 1 ? type->mount1Values : type->mount0Values;
  // The table holds three height bands for each of seven faces, so face 4 at band 2 reads entry
  // 14. Entries 21 to 27 are one value per face, used below for the exposed crew; the clamps keep
  // both lookups inside.
  const i32 f = std::clamp<i32>(face, 0, 6);
  const i32 b = std::clamp<i32>(band, 0, 2);
  i32 faceArmour = values[f * 3 + b];
  const Soldier* gunner =
      vehicle->seats[2] >= 0 ? team_access::SoldierAt(vehicle->player, vehicle->seats[2]) : nullptr;
  if (gunner && gunner->fireStatus == 28 && d < 8) faceArmour /= 2;
  // Kept apart from the face armour so the sound test below can tell whether the face did most of
  // the stopping.
  const i32 restOfProtection = *protection;
  *protection += faceArmour;
  if (location == 1 && f <= 1 && crew) {
    const TeamType* teamType = team_access::TypeOf(*crew);
    const i32 k = teamType ? teamType->teamClass : -1;
    // Drawn only for such a turret hit: one time in four.
    if ((k == 11 || k == 12 || k == 13 || k == 19) && Rand_Next() % 4 == 0) *protection += 10;
  }
  if (type->value130[1] == 1 && ammo == 2 &&
      ((location == 1 && (f == 2 || f == 3)) || (location == 0 && f == 2))) {
    // Drawn only for a two-part gun's HT hit on those faces: half lose half their effect.
    if (Rand_Next() % 2 == 0) *effect /= 2;
  }
  const bool immobilised = vehicle->damageFlags & 2;
  const Soldier* commander =
      vehicle->seats[1] >= 0 ? team_access::SoldierAt(vehicle->player, vehicle->seats[1]) : nullptr;
  // A commander can halve the effect only while the vehicle can still move and the shot came from
  // 81 or more, or had no firer. With attrE at 256 he succeeds about one time in four.
  if (!immobilised && (!firer || firer->target.range >= 81) && commander) {
    // Drawn only when the commander may spot the shot coming.
    if (COM_RollDice512() < commander->attrE / 2) *effect /= 2;
  }

  i32 p = COM_RollPenetration(*effect, *protection, type->value124, 1, static_cast<i32>(grade));
  // Caps what light ammo 0 fire can do. At an effect up to 25 against class 1, outcomes 2 and 3
  // become 1 and 1 becomes 0; otherwise, up to 50, outcomes 2 and 3 drop by one.
  if (type->vehicleClass == 1 && *effect <= 25 && ammo == 0)
    p = p >= 2 ? 1 : 0;
  else if (*effect <= 50 && ammo == 0 && p >= 2)
    --p;

  const bool vehicleTeam = team_access::IsVehicleTeam(crew);
  const bool mobile = !immobilised && vehicleTeam && type->accel != 0;
  if (p == 0) {
    // Two chances that a strong hit does harm anyway, each drawn only when the one before
    // did not decide: one time in ten when rand % effect >= 20; then, on the hull with HE
    // or HT, when 5 + rand % 30 <= effect and one time in five or a near firer who shot
    // at this vehicle before.
    if (*effect > 30 && Rand_Next() % 10 == 0 && Rand_Next() % *effect >= 20) {
      p = 2;
    } else if (location == 0 && (ammo == 1 || ammo == 2) && 5 + Rand_Next() % 30 <= *effect) {
      const bool nearAndKnown =
          firer &&
          Map_PositionDistance(static_cast<i32>(firer->tile), static_cast<i8>(firer->subElement),
                               static_cast<i32>(vehicle->tile),
                               static_cast<i8>(vehicle->subElement), 0) <= 8 &&
          firer->lastTargetTeam == vehicle->crewTeam;
      if (Rand_Next() % 5 == 0 || nearAndKnown) p = 2;
    }
    const bool gunRound = ammo == 0 || (ammo == 4 && weapon->weaponClass == 9);
    if (p == 0 && *effect > 30 && gunRound && faceArmour > 3 * restOfProtection)
      INT_PlayBlastSound(vehicle->tile, vehicle->subElement);
  }

  u8 kinds[2] = {0, 0};
  u8 quiet[2] = {0, 0};
  i32 count = 0;
  if (p == 1) {
    kinds[count++] = (d == 9 && mobile) ? 2 : 1;
  } else if (p == 2) {
    // Outcome 2 on the hull of a vehicle that can move is one damage of kind 2. Elsewhere it
    // becomes two of kind 1, the first applied with the quiet mark.
    if (location == 0 && mobile) {
      kinds[count++] = 2;
    } else {
      quiet[0] = 1;
      kinds[count++] = 1;
      kinds[count++] = 1;
    }
  } else if (p == 3) {
    kinds[count++] = (crew && crew->teamKind >= 13 && crew->teamKind <= 21 && crew->vehicle != 255)
                         ? 8
                         : 16;
  }
  bool destroyed = false;
  // Each damage is reported before it is applied. Destruction by either one is enough, and the
  // kill is credited once after the loop.
  for (i32 i = 0; i < count; ++i) {
    INT_ReportVehicleDamage(vehicle, kinds[i]);
    if (Veh_ApplyDamage(vehicle, static_cast<i8>(location), kinds[i], quiet[i]) == 1)
      destroyed = true;
  }
  if (destroyed && firer && firer->player != vehicle->player)
    COM_CreditKill(firer, nullptr, crew, type->vehicleClass, 1);

  {
    // Exposed crewmen are struck whether or not the armour was pierced.
    const bool turreted = type->mountCount >= 2;
    for (i32 seat = 0; seat < kVehicleCrewSeats; ++seat) {
      if (vehicle->seats[seat] < 0 || vehicle->crewExposed[seat] != 1) continue;
      Soldier* s = team_access::SoldierAt(vehicle->player, vehicle->seats[seat]);
      if (!s || !BRun_IsSoldierAble(s)) continue;
      // Seats 1 to 3 belong to the turret: with two or more mounts a turret hit reaches those and
      // a hull hit reaches the others. With fewer mounts every exposed seat is within reach.
      const bool turretSeat = seat >= 1 && seat <= 3;
      const bool reached = !turreted || (location == 1 ? turretSeat : !turretSeat);
      if (!reached) continue;
      i32 crewEffect = *effect;
      i32 crewProtection = 0;
      // A crewman who fails his cover roll has no protection. One who passes gets the vehicle's,
      // but a second roll above the face's value takes the face armour away again.
      if (COM_RollDice512() <= s->cover[d]) {
        crewProtection = *protection;
        if (COM_RollDice512() > values[21 + f]) crewProtection -= faceArmour;
      }
      // Grade 2 leaves the crewman's effect and protection as worked out here. He gets his own
      // copies, so one man's rolls do not change the next man's.
      COM_DamageSoldier(s, firer, &crewEffect, &crewProtection, static_cast<i8>(d), 2, 1);
    }
    if (crew) TAI_UpdateTeamTotals(crew);
  }
  return static_cast<i16>(p);
}

i16 COM_HitVehicle(WeaponItem* item, i32 grade, i16 rounds, i16 heightBand, Soldier* firer) {
  if (!firer) return 0;
  Vehicle* vehicle =
      team_access::VehicleAt(firer->target.targetPlayer, firer->target.targetVehicle);
  const WeaponType* weapon = team_access::WeaponTypeOf(item);
  if (!vehicle || !weapon || firer->target.ammo > 4) return 0;
  const VehicleType* type = team_access::VehicleTypeOf(*vehicle);
  if (!type) return 0;
  const i32 ammo = firer->target.ammo;
  const i32 range = firer->target.range;
  const u8 dir = Direction(firer->target.direction);
  i32 effect = Weap_BracketValueAtRange(*weapon, ammo, range);

  const bool fromAbove = heightBand >= 5 || firer->target.fireMode == 1;
  // Below -1 is band 0, -1 to 1 is band 1 and the rest band 2. Fire from above takes band 2 and
  // face 5, whatever the direction.
  const i8 band = fromAbove ? 2 : heightBand < -1 ? 0 : heightBand <= 1 ? 1 : 2;
  u8 location = 0;
  // A good grade against a vehicle behind a wall goes to the turret without a draw. Otherwise a
  // window in 128 decides: values 80 and 30 make draws 80 to 109 turret hits.
  if (type->mountCount >= 2 && grade >= 3 && Veh_BehindWall(vehicle, dir, 0)) {
    location = 1;
  } else {
    const i32 r = Rand_Next() % 128;
    location = (r >= type->value116[0] && r < type->value116[0] + type->value116[1]) ? 1 : 0;
  }
  const i8 face = fromAbove ? 5 : static_cast<i8>(Veh_ArmourFacing(vehicle, static_cast<i8>(location), dir));
  i32 protection = 0;
  const i16 result = COM_DamageVehicle(vehicle, firer, static_cast<u8>(ammo), &effect, &protection,
                                       static_cast<i8>(dir), static_cast<u32>(grade), location,
                                       face, band, weapon);
  COM_AddMTileThreat(vehicle->tile, static_cast<i16>(Weap_BlastSpread(*weapon, ammo) / 2), rounds,
                     static_cast<i8>(dir), 0, firer->side,
                     team_access::TeamAt(vehicle->player, vehicle->crewTeam));
  u16 hits = 0;
  for (i32 i = 0; i < rounds; ++i)
    COM_RoundImpact(item, static_cast<u32>(range), static_cast<u32>(ammo), dir,
                    static_cast<i32>(vehicle->tile), vehicle->subElement, 1, firer, &hits,
                    g_battleClock + 2 * i, 0);
  return result;
}
