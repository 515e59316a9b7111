// The fire choice: whether a soldier may open fire now, with which weapon slot, at which
// team member, vehicle or place, and with which rounds; fireStatus keeps the reason when
// he may not.
#include "sim/sim_local.h"
#include "sim/team_access.h"

#include <algorithm>

using namespace team_access;

namespace {

// These sentinels fit the unsigned fields they stand in: 255 fails every slot and ammo range test
// here, and the wide tile value never names a map tile. A candidate with both no team and no tile
// counts as having no target.
constexpr u8 kNoSlot = 255;
constexpr u8 kNoAmmo = 255;
constexpr u32 kNoTile = 0xFFFFFFFFu;
constexpr u16 kNoTeam = 0xFFFF;

constexpr u32 kItemJammed = 1;
constexpr u32 kItemBroken = 2;
constexpr u32 kItemLost = 4;
constexpr u32 kItemChambered = 8;
// The team's order was already ended once for want of HE from this mortar.
constexpr u32 kItemOrderEnded = 64;

// Raised in the team's stressWord when its ordered enemy is off the map or inactive, or when an
// attack given at an unseen team finds no shot. This code only sets the bit and never clears it.
constexpr u32 kRedecideBit = 1u << 23;

constexpr u32 kDigIn = 2;
constexpr u32 kRout = 3;
constexpr u32 kBreak = 4;
constexpr u32 kHide = 5;
constexpr u32 kTakeCover = 6;
constexpr u32 kObserve = 7;
constexpr u32 kSmoke = 8;
constexpr u32 kSneak = 11;
constexpr u32 kDefend = 12;
constexpr u32 kAttack = 17;
constexpr u32 kAssault = 19;

// The five values index the per-ammo arrays of weapons and reserves, such as ammoKind, blastValue
// and minRange, so the numbering cannot change without those tables.
constexpr u8 kAP = 0;
constexpr u8 kHE = 1;
constexpr u8 kHT = 2;
constexpr u8 kSM = 3;
constexpr u8 kSP = 4;

// Weapon types used directly in a fight at arm's length: the first goes with slot 4, the second
// with slot 3. No item in a slot is looked up for them.
constexpr i32 kHandToHandType = 55;
constexpr i32 kChargeType = 57;

// Set when the last weapon choice was a fight at arm's length: its shot is judged by the
// fixed weapon types, not by the slot's item.
bool g_nearFight = false;

// Guards every index into a per-ammo array; the kNoAmmo value 255 fails here.
bool ValidAmmo(u8 a) { return a < 5; }

// A chambered round counts by itself, so a weapon with roundsLoaded 0 can still be loaded.
bool Loaded(const WeaponItem& item) {
  return (item.flags & kItemChambered) != 0 || item.roundsLoaded > 0;
}

// A team without a contact entry gets 1000, which lies above every limit used in the fire rules
// (30, 51, 100). An unknown enemy is therefore treated as the weakest contact.
i32 ContactValue(const Team& team, const Team& enemy) {
  const TeamContactEntry* e = ContactEntryOf(team, enemy.player, enemy.index);
  return e ? e->value : 1000;
}

// The stored contact distance wins over a fresh measurement, so it can differ from the range that
// SOL_MeasureTarget works out for one soldier.
i32 ContactDistance(Team& team, Team& enemy) {
  const TeamContactEntry* e = ContactEntryOf(team, enemy.player, enemy.index);
  return e ? e->distance : COM_TeamsDistance(&team, &enemy);
}

bool InSight(const Team& team, const Team& enemy) {
  const TeamContactEntry* e = ContactEntryOf(team, enemy.player, enemy.index);
  return e && e->inSight;
}

// Looks at the order given to the team, not at its current activity, which may have moved on to
// something else.
bool GivenAttackAt(const Team& team, const Team* target) {
  return team.givenOrder.kind == kAttack && target &&
         COM_StoredTargetTeam(team.givenOrder) == target;
}

// Compares kind, goal and target only. Other order fields such as preciseGoal are ignored, so two
// orders differing just there count as the same.
bool SameOrder(const TeamOrder& a, const TeamOrder& b) {
  return a.kind == b.kind && a.tile == b.tile && a.subElement == b.subElement &&
         a.targetTeam == b.targetTeam && a.targetPlayer == b.targetPlayer;
}

// The player, sub-element, slot, ammo, range and direction stay as they were.
// SOL_ChooseTargetAndWeapon relies on this: after a failed search it still reads ammo and range to
// tell a target that was too close.
void ClearTargetFields(SoldierTarget& t) {
  t.targetTeam = kNoTeam;
  t.targetSoldier = 0xFFFF;
  t.targetVehicle = 255;
  t.targetTile = kNoTile;
}

// The distance within which a waiting team opens fire on an enemy on foot. An exposure of 0 cuts
// it to two thirds: kind 4 goes from 1200 to 800, and the default from 300 to 200.
i32 AmbushRange(const Team& team) {
  i32 range = 300;
  switch (Kind(team)) {
    case 4:
      range = 1200;
      break;
    case 6:
      range = 200;
      break;
    case 11:
      range = 600;
      break;
    default:
      break;
  }
  return team.exposure == 0 ? range * 2 / 3 : range;
}

// An active team of any player of the side within `reach` (exclusive) of the tile; the
// firer's own team counts.
bool SideTeamNear(u8 side, u32 tile, u8 sub, i32 reach) {
  // Walks players rather than sides because several players can belong to one side. The count is
  // also held to kMaxPlayers, and a player without a team array is skipped.
  for (i32 p = 0; p < g_numSides && p < kMaxPlayers; ++p) {
    if (INT_PlayerToSide(static_cast<i8>(p)) != static_cast<i8>(side) || !g_teams[p]) continue;
    for (i32 t = 0; t < g_teamCount[p]; ++t) {
      const Team& other = g_teams[p][t];
      if (!OnMap(other) || !IsActive(other)) continue;
      if (Map_PositionDistance(static_cast<i32>(other.tile), static_cast<i8>(other.subElement),
                               static_cast<i32>(tile), static_cast<i8>(sub), 0) < reach)
        return true;
    }
  }
  return false;
}

// An able soldier of any player of the side stands on the tile.
bool SideSoldierOnTile(u8 side, u32 tile) {
  for (i32 p = 0; p < g_numSides && p < kMaxPlayers; ++p) {
    if (INT_PlayerToSide(static_cast<i8>(p)) != static_cast<i8>(side) || !g_soldiers[p]) continue;
    for (i32 i = 0; i < g_soldierCount[p]; ++i) {
      const Soldier& s = g_soldiers[p][i];
      if (s.tile == tile && CanAct(&s)) return true;
    }
  }
  return false;
}

// The weapon type the chosen shot fires.
const WeaponType* ShotWeapon(const Soldier& s) {
  // The answer depends on g_nearFight, which each run of SOL_ChooseTargetAndWeapon resets for its
  // own soldier. Call this only straight after that choice, before another soldier is handled.
  if (g_nearFight) return WeaponTypeAt(s.target.slot == 4 ? kHandToHandType : kChargeType);
  return WeaponTypeOf(ItemInSlot(s, s.target.slot));
}

// The posture class of a place fired at as area fire: its element's height step, at most 2.
u8 AreaPostureClass(u32 tile, u8 sub) {
  if (!TileOnMap(tile)) return 0;
  const MapTile& m = g_mapTiles[tile];
  u8 height = m.blockHeight;
  bool building = false;
  // Only sub-elements 0 to 15 have an element of their own. For others, or for an unknown element
  // id, the height of the tile's block is used instead.
  if (sub < 16) {
    const i16 id = m.elementIds[sub];
    if (g_elementTypes && id >= 0 && id < g_elementTypeCount) {
      height = g_elementTypes[id].height;
      building = (g_elementTypes[id].flags & 8) != 0;
    }
  }
  // An element with flag 8 goes straight to the highest class whatever its height; otherwise the
  // height step is capped at 2.
  if (building) return 2;
  return static_cast<u8>(std::min(Map_HeightStepClass(height, 0), 2));
}

bool RoofAt(u32 tile, u8 sub) {
  if (!TileOnMap(tile) || sub > 15 || !g_elementTypes) return false;
  const i16 id = g_mapTiles[tile].elementIds[sub];
  return id >= 0 && id < g_elementTypeCount && g_elementTypes[id].roof != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The fire rules

u8 SOL_MovingGrade(const Soldier* soldier) {
  if (!soldier) return 0;
  if (soldier->legAction.code == SOL_ACT_MOVE_FAST) return 2;
  // Resting legs are not enough for grade 0: the soldier must also stand on his destination, down
  // to the sub-element. One who has paused on the way still counts as moving, grade 1.
  if (soldier->legAction.code == SOL_ACT_REST && soldier->tile == soldier->destTile &&
      soldier->subElement == soldier->destSubElement)
    return 0;
  return 1;
}

// Checks run in order and the first refusal decides the status, so moving one changes the reason
// reported. On success fireStatus is left alone. The last check may draw a random number, which
// makes the number of draws depend on the earlier exits.
bool SOL_CheckFireRules(Team* team, Soldier* soldier, u8 moving) {
  if (!team || !soldier) return false;
  auto refuse = [soldier](u32 status) {
    soldier->fireStatus = status;
    return false;
  };
  const i32 kind = Kind(*team);
  const TeamOrder& activity = team->currentActivity;

  if (IsMounted(*team)) {
    Vehicle* vehicle = VehicleOf(*team);
    if (vehicle && vehicle->damageFlags >= 4) return refuse(25);
    if (vehicle && IsVehicleTeam(*team)) {
      const VehicleType* type = VehicleTypeOf(*vehicle);
      const i32 turret = Map_FacingToDirection(vehicle->turretFacing);
      const i32 hull = Map_FacingToDirection(vehicle->hullFacing);
      // The slope matters when the turret points along the hull, forward or backward, or when the
      // vehicle type has value4 equal to 1. A turret turned aside otherwise skips the test.
      const bool along = turret == hull || turret == Map_OppositeDirection(hull);
      if (along || (type && type->value4 == 1)) {
        const u8* h = vehicle->groundHeights;
        // The nine ground heights are read as three rows of three, and the averages of the first
        // and last columns are compared. Columns of 12 and 4 differ by 8 and refuse the shot; a
        // difference of exactly 5 still passes.
        const i32 first = (h[0] + h[3] + h[6]) / 3;
        const i32 last = (h[2] + h[5] + h[8]) / 3;
        if (std::abs(first - last) > 5) return refuse(28);
      }
    }
  }

  // Without an attack order, a team of this kind holds fire until its nearest contact has a value
  // of 30 or less. A soldier of an unexposed team with legMode 5 and visibility below 51 is
  // exempt.
  if (kind == 4 && team->givenOrder.kind != kAttack) {
    const bool hiddenInCover =
        team->exposure == 0 && soldier->legMode == 5 && soldier->visibility < 51;
    if (!hiddenInCover) {
      const TeamContactRecord* record = ContactRecordOf(*team);
      const Team* first =
          record && record->nearestTeam >= 0 ? TeamAt(record->nearestPlayer, record->nearestTeam)
                                             : nullptr;
      if (!first || ContactValue(*team, *first) > 30) return refuse(14);
    }
  }

  Team* target = nullptr;
  i32 contactValue = 1000;
  Team* stored = COM_StoredTargetTeam(activity);
  // An enemy named by the current activity is taken without asking whether fire would do anything.
  // A target the team picked itself counts only when its fire effect is above 0.
  if (stored && stored->player != team->player) {
    target = stored;
  } else if (Team* chosen = COM_TeamTargetTeam(team)) {
    if (TAI_FireEffectOn(team, soldier, chosen, ContactDistance(*team, *chosen), 1, 255, 0,
                         nullptr, -1) > 0)
      target = chosen;
  }
  // Direction from the target back to this team, used below to read the target's cover and
  // protection on the side facing the fire. It means something only while target is set.
  u8 toTeam = 0;
  if (target) {
    contactValue = ContactValue(*team, *target);
    i32 state = 0;
    toTeam = Map_DirectionToPosition(static_cast<i32>(target->tile),
                                     static_cast<i8>(target->subElement),
                                     static_cast<i32>(team->tile),
                                     static_cast<i8>(team->subElement), &state);
    if (toTeam > 9) toTeam = 8;
  } else if (activity.tile == kNoTile) {
    return refuse(10);
  }

  if (moving != 0 && soldier->stance == 0) return refuse(11);
  if (activity.kind == kRout || activity.kind == kBreak) return refuse(12);
  // A soldier in contact skips the activity rules, the cover test and the suppression draw below,
  // but not the refusals above.
  if (soldier->inContact == 1) return true;

  switch (activity.kind) {
    case kDigIn:
    case kObserve:
    case kDefend:
      if (!target) return refuse(10);
      // Only enemies on foot must come within the ambush range; a mounted target is let through at
      // any distance.
      if (!IsMounted(*target) && ContactDistance(*team, *target) > AmbushRange(*team))
        return refuse(14);
      break;
    case kHide:
    case kSneak: {
      // A mounted team that was not itself ordered to hide or sneak may fire on a weak contact
      // even while its activity is one of these.
      const bool mountedFree = IsMounted(*team) && team->givenOrder.kind != kHide &&
                               team->givenOrder.kind != kSneak;
      // With no target the contact value is 1000, so a hiding team that has only a goal tile is
      // refused here, unless it is mountedFree.
      if (contactValue > 100 && !mountedFree) return refuse(14);
      if (kind == 5 && team->contactMask == 0 && target && !IsVehicleTeam(*target))
        return refuse(14);
      if (team->exposure == 0 && target && contactValue >= 51 && target->cover[toTeam] > 340)
        return refuse(14);
      break;
    }
    case kTakeCover:
      if (team->exposure == 0 && contactValue > 100) return refuse(14);
      break;
    case kSmoke:
      // This only reports the smoke order's result; it does not refuse, and the later checks still
      // run.
      if (!TAI_TeamCanFireAt(team, activity.tile)) INT_ReportOrderResult(team, 10);
      break;
    default:
      break;
  }

  // Saves rounds on a poorly known, well covered enemy unless an attack was ordered or that enemy
  // is itself attacking a team. With contact 96, cover 256 and protection 100, w is 50 and 3 * 50
  // = 150 exceeds 120, so fire is refused. A contact below 32 divides to 0 and never refuses.
  if (team->givenOrder.kind != kAttack && target && !IsMounted(*team)) {
    const i64 c = target->cover[toTeam];
    const i64 p = target->protection[toTeam];
    const i64 w = std::max<i64>(p * c / 512, std::min<i64>(c, 1));
    const bool targetAttacks =
        target->currentActivity.kind == kAttack && COM_StoredTargetTeam(target->currentActivity);
    if ((contactValue / 32) * w > 120 && !targetAttacks) return refuse(16);
  }

  // A suppression of 1, or no enemy within 10, passes at once. Otherwise the chance is one in
  // suppression + 1: one in four at 3. At 0 the modulus is 1, so the soldier passes, yet a number
  // is still drawn.
  if (soldier->suppression == 1 || soldier->nearEnemyDistance > 10) return true;
  // Drawn only for a suppressed soldier with an enemy within 10.
  if (Rand_Next() % (soldier->suppression + 1) == 0) return true;
  return refuse(13);
}

// ---------------------------------------------------------------------------
// Geometry and values of a candidate

void SOL_MeasureTarget(Soldier* soldier, SoldierTarget* candidate) {
  // Without a target tile nothing is written, so range, direction and cover keep their earlier
  // values. Callers that clear the tile first depend on that.
  if (!soldier || !candidate || candidate->targetTile == kNoTile) return;
  const i32 tile = static_cast<i32>(candidate->targetTile);
  const i8 sub = static_cast<i8>(candidate->targetSubElement);
  candidate->range = Map_PositionDistance(static_cast<i32>(soldier->tile),
                                          static_cast<i8>(soldier->subElement), tile, sub, 1);
  i32 state = 0;
  // The direction runs from the target to the firer, because cover is read on the side that faces
  // the shot. Code that needs the way the firer must look takes the opposite direction.
  u8 direction = Map_DirectionToPosition(tile, sub, static_cast<i32>(soldier->tile),
                                         static_cast<i8>(soldier->subElement), &state);
  if (direction > 9) direction = 8;
  candidate->direction = direction;
  candidate->sweepState = static_cast<u8>(state);
  // A soldier is preferred over a vehicle and a vehicle over bare ground. When a lookup finds
  // nothing, the next case down supplies the cover.
  if (candidate->targetSoldier != 0xFFFF) {
    if (const Soldier* t = SoldierAt(candidate->targetPlayer, candidate->targetSoldier)) {
      candidate->targetCover = t->cover[direction];
      candidate->targetProtection = t->protection[direction];
      return;
    }
  }
  if (candidate->targetVehicle != 255) {
    if (Vehicle* v = VehicleAt(candidate->targetPlayer, candidate->targetVehicle)) {
      candidate->targetCover = v->cover[direction];
      // For a vehicle the armour facing the firer is added to the protection of its position in
      // the same direction.
      candidate->targetProtection = Veh_ArmourToward(v, direction, 1) + v->protection[direction];
      return;
    }
  }
  // For a place, a quarter of the tile's first cover and defence values stands in for a unit's
  // cover. Off the map both fields keep what they held.
  if (TileOnMap(candidate->targetTile)) {
    candidate->targetCover = g_mapTiles[candidate->targetTile].cover[0] / 4;
    candidate->targetProtection = g_mapTiles[candidate->targetTile].defence[0] / 4;
  }
}

// Besides the answer, each call overwrites the candidate's sight samples and obstruction, and a
// blocked line may make the team reconsider its attack. For direct fire the caller must fill in
// the candidate's target fields first, since team, soldier and vehicle are looked up from them.
bool SOL_CheckLineOfFire(Team* team, Soldier* soldier, SoldierTarget* candidate, u32 tile,
                         u8 subElement, u8 postureClass, u8 areaFire) {
  if (!team || !soldier || !candidate) return false;
  Team* target = areaFire ? nullptr : TeamAt(candidate->targetPlayer, candidate->targetTeam);
  if (target && candidate->targetTeam == kNoTeam) target = nullptr;
  bool clear;
  // Mounted teams use the team's line of sight; soldiers on foot trace the terrain from their own
  // tile and stance. Both ways store the hindrance in the same field.
  if (IsMounted(*team)) {
    Soldier* targetSoldier = areaFire || candidate->targetSoldier == 0xFFFF
                                 ? nullptr
                                 : SoldierAt(candidate->targetPlayer, candidate->targetSoldier);
    u32 reach = 0, far = 0, hindrance = 0;
    u8 reachSub = 0, farSub = 0;
    clear = TAI_CheckLineOfSight(team, target, targetSoldier, 1, 0, tile, subElement, &reach,
                                 &reachSub, &far, &farSub, candidate->sightSamples, &hindrance);
    candidate->sightObstruction = static_cast<i32>(hindrance);
  } else {
    u32 size = 0;
    u8 onGround = 0;
    // A vehicle target is traced with its type's size. Area fire leaves size at 0 and takes the
    // posture from the element on the tile, ignoring the postureClass passed in.
    if (candidate->targetVehicle != 255 && !areaFire) {
      const Vehicle* v = VehicleAt(candidate->targetPlayer, candidate->targetVehicle);
      const VehicleType* type = v ? VehicleTypeOf(*v) : nullptr;
      if (type) {
        size = static_cast<u32>(type->size);
        onGround = 1;
      }
    }
    const u8 posture = areaFire ? AreaPostureClass(tile, subElement) : postureClass;
    u32 hindrance = 0, hinderedTile = 0, reachedTile = 0;
    u8 hinderedSub = 0, reachedSub = 0;
    const u8 result = Map_TraceTerrainLine(soldier->tile, soldier->subElement,
                                           static_cast<u8>(soldier->stance), 0, 0, tile,
                                           subElement, posture, size, onGround, &hindrance,
                                           &hinderedTile, &hinderedSub, &reachedTile, &reachedSub,
                                           candidate->sightSamples);
    candidate->sightObstruction = static_cast<i32>(hindrance);
    // The trace must succeed and the hindered point must coincide with the point reached; a
    // hindrance anywhere else counts as blocked.
    clear = result == 1 && hinderedTile == reachedTile && hinderedSub == reachedSub;
  }
  if (!clear && target && !InSight(*team, *target) && GivenAttackAt(*team, target)) {
    team->stressWord |= kRedecideBit;
    INT_CheckGoalAttack(team);
  }
  return clear;
}

void SOL_UpdateShotValues(Soldier* soldier, const WeaponType* weapon, SoldierTarget* candidate) {
  if (!candidate) return;
  // Both values are zeroed before any check, so a shot out of reach or with no valid ammo ends at
  // 0 instead of keeping the figures of the last ammo tried.
  candidate->hitChance = 0;
  candidate->effect = 0;
  if (!soldier || !weapon || !ValidAmmo(candidate->ammo) || candidate->range < 0) return;
  const i32 a = candidate->ammo;
  // Mode 0 is preferred when both modes reach. When neither does, fireMode is left as it was and
  // the zeroed values mark the shot as useless.
  if (Weap_CanReach(*weapon, 0, a, candidate->range))
    candidate->fireMode = 0;
  else if (Weap_CanReach(*weapon, 1, a, candidate->range))
    candidate->fireMode = 1;
  else
    return;
  candidate->hitChance = SOL_HitChance(soldier, candidate);
  candidate->effect = Weap_BracketValueAtRange(*weapon, a, candidate->range);
}

// Works from the candidate's hitChance and effect, so SOL_UpdateShotValues must have run for the
// same ammo and range. The result is compared between ammo types and between slots.
i32 SOL_ExpectedShotEffect(Team* team, Soldier* soldier, const WeaponType* weapon,
                           SoldierTarget* candidate) {
  if (!team || !soldier || !weapon || !candidate || !ValidAmmo(candidate->ammo)) return 0;
  const u8 a = candidate->ammo;
  // Smoke is valued at a flat 512 before the hit chance is looked at, since it need not hit
  // anyone.
  if (a == kSM) return 512;
  if (candidate->hitChance <= 0 || candidate->effect <= 0) return 0;
  const bool atUnit = candidate->targetSoldier != 0xFFFF || candidate->targetVehicle != 255;
  // Without an attack order a shot at a soldier or vehicle needs a hit chance of at least 100: 99
  // is worth nothing, 100 is valued in full. HE and fire at a place are exempt.
  if (candidate->hitChance < 100 && atUnit && team->givenOrder.kind != kAttack && a != kHE)
    return 0;
  Team* target =
      candidate->targetTeam == kNoTeam ? nullptr : TeamAt(candidate->targetPlayer, candidate->targetTeam);
  i32 v;
  if (target && IsMounted(*target))
    v = TAI_FireEffectOn(team, soldier, target, candidate->range, 1, candidate->slot, 0, nullptr,
                         static_cast<i8>(a));
  else if (target)
    v = Weap_EffectAtRange(*weapon, candidate->range, 0, a);
  else
    v = Weap_EffectAtRange(*weapon, candidate->range,
                           !COM_FiresAtGround(team) && weapon->armourKind == 1 ? 1 : 2, a);
  // HT rounds count for half against anything but a vehicle, which lets other ammo win there.
  if (a == kHT && candidate->targetVehicle == 255) v /= 2;
  return v;
}

u16 SOL_RoundsOfAmmoType(WeaponItem* item, Soldier* soldier, SoldierTarget* candidate, u8 ammo) {
  if (!item || !soldier || !ValidAmmo(ammo)) return 0;
  const WeaponType* weapon = WeaponTypeOf(*item);
  if (!weapon) return 0;
  // Rounds in the weapon count only when they are of the type asked about, the chambered one
  // included: chambered plus 4 loaded gives 5, and any other type gives 0.
  const i32 loaded = item->loadedAmmo == static_cast<i8>(ammo)
                         ? ((item->flags & kItemChambered) ? 1 : 0) + item->roundsLoaded
                         : 0;
  i32 n = 0;
  // Vehicle 255 marks a weapon carried in hand, which draws on the soldier's reserve; a mounted
  // one draws on the vehicle's ammo for its mount and seat. Three reserve units of 10 rounds with
  // 5 loaded give 35.
  if (item->vehicle == 255) {
    // Item index 0 reports one round for every ammo type, so it never runs out.
    if (item->index == 0) return 1;
    const u8 slot = candidate ? candidate->slot : kNoSlot;
    if (slot < 4) n = soldier->reserveAmmo[slot][ammo] * weapon->roundsPerUnit;
    if (item->index != 1) n += loaded;
  } else {
    const Vehicle* v = VehicleAt(soldier->player, item->vehicle);
    if (v && item->mount < 2 && item->mountSeat < 3)
      n = v->mountAmmo[item->mount][item->mountSeat][ammo] * weapon->roundsPerUnit;
    n += loaded;
  }
  // The sum is held to the u16 range, so a large stock cannot wrap round to a small number and
  // look empty.
  return static_cast<u16>(std::clamp(n, 0, 0xFFFF));
}

// Returns -1 when there are no rounds, 0 when they should be saved and 1 when they may be used.
// Callers drop a type at -1 but only lower its value at 0. Several branches draw random numbers,
// so repeated calls with the same input can differ.
i8 SOL_CheckAmmoUse(Soldier* soldier, WeaponItem* item, const WeaponType* weapon,
                    SoldierTarget* candidate, u8* reason) {
  if (!soldier || !weapon || !candidate) return -1;
  u8 unused = 0;
  if (!reason) reason = &unused;
  Team* team = TeamOf(*soldier);
  const i32 n = SOL_RoundsOfAmmoType(item, soldier, candidate, candidate->ammo);
  if (n == 0) {
    *reason = 26;
    if (team && item && weapon->weaponClass == 8 && candidate->ammo == kHE && candidate->blind &&
        team->givenOrder.kind == kAttack && !(item->flags & kItemOrderEnded)) {
      INT_ReportOrderResult(team, 9);
      item->flags |= kItemOrderEnded;
    }
    return -1;
  }
  // Counts how many times the weapon can fire at its rate: 25 rounds at a rate of 10 give 2. Two
  // or more are always released, and so is any stock in the first 50 clock units of the team's
  // step.
  const i32 m = n / Weap_FireRate(*weapon);
  if (m >= 2 || !team || g_battleClock - team->stepTime <= 50) return 1;
  const u8 a = candidate->ammo;
  if (weapon->weaponClass == 8) {
    if (n < 5) {
      *reason = 23;
      return 0;
    }
  } else {
    // Scarce rounds are still spent at closer targets: with less than one full firing left the
    // second range bracket is the limit, with one left the third.
    const bool inRange = (m == 0 && candidate->range <= weapon->bracketEnd[1][a]) ||
                         (m == 1 && candidate->range <= weapon->bracketEnd[2][a]);
    const bool attacking =
        team->givenOrder.kind == kAttack && COM_StoredTargetTeam(team->currentActivity) &&
        team->currentActivity.kind == kAttack;
    // The dice only when nothing else lets the rounds go.
    if (!inRange && !attacking && COM_RollDice512() < soldier->attrE) {
      *reason = 23;
      return 0;
    }
  }
  // Drawn only for a weapon of flag bit 2 at a target that is not a vehicle.
  if ((weapon->flags & 4) && candidate->targetVehicle == 255 && Rand_Next() % 5 < 4) {
    *reason = 23;
    return 0;
  }
  // Drawn only for thrown charges.
  if (candidate->slot == 3 && Rand_Next() % 5 > n) {
    *reason = 23;
    return 0;
  }
  return 1;
}

// Values each ammo type the weapon has and keeps the best. The trial type is written into the
// candidate, so its hit chance and effect afterwards belong to the last type valued, not
// necessarily to the one chosen.
void SOL_ChooseBestAmmo(Team* team, Soldier* soldier, SoldierTarget* candidate, u8* reason) {
  u8 unused = 0;
  if (!reason) reason = &unused;
  *reason = 10;
  if (!team || !soldier || !candidate) return;
  WeaponItem* item = ItemInSlot(*soldier, candidate->slot);
  const WeaponType* weapon = WeaponTypeOf(item);
  if (!weapon) {
    candidate->ammo = kNoAmmo;
    ClearTargetFields(*candidate);
    return;
  }
  const bool attack = team->givenOrder.kind == kAttack;
  u8 fallback = kNoAmmo;
  u8 bestType = kNoAmmo;
  i32 bestValue = 0;
  bool valued = false;
  for (u8 a = 0; a < 5; ++a) {
    if (weapon->ammoKind[a] == -1) continue;
    if (a == kSM && team->currentActivity.kind != kSmoke) continue;
    const bool reached = Weap_CanReach(*weapon, 0, a, candidate->range) ||
                         Weap_CanReach(*weapon, 1, a, candidate->range);
    candidate->ammo = a;
    u8 use_reason = 0;
    if (!reached) {
      // A type that does not reach becomes the fallback only if rounds of it exist. It also turns
      // "no rounds" (26) into 16, because the weapon is not really empty.
      if (SOL_CheckAmmoUse(soldier, item, weapon, candidate, &use_reason) != -1) {
        if (fallback == kNoAmmo) fallback = a;
        if (*reason == 26 && !valued) *reason = 16;
      }
      continue;
    }
    // A type within reach becomes the fallback before its rounds are counted, so the fallback can
    // be a type the soldier has run out of.
    if (fallback == kNoAmmo) fallback = a;
    SOL_UpdateShotValues(soldier, weapon, candidate);
    const i8 use = SOL_CheckAmmoUse(soldier, item, weapon, candidate, &use_reason);
    if (use == -1) {
      if (!valued) *reason = 26;
      continue;
    }
    i32 v = SOL_ExpectedShotEffect(team, soldier, weapon, candidate);
    if (use == 0) v /= 2;
    // AP from a weapon of class 9, and HT from any class but 0, are worth nothing at a soldier, or
    // under an attack order, unless the target is a vehicle or the tile holds a marked element.
    const bool openGroundRound =
        (a == kAP && weapon->weaponClass == 9) || (a == kHT && weapon->weaponClass != 0);
    if (openGroundRound && (candidate->targetSoldier != 0xFFFF || attack) &&
        candidate->targetVehicle == 255 &&
        !Map_TileHasMarkedElement(static_cast<i32>(candidate->targetTile))) {
      v = 0;
      *reason = 21;
    }
    valued = true;
    // The comparison is strict, so on equal values the lower ammo index wins.
    if (v > bestValue) {
      bestValue = v;
      bestType = a;
      *reason = 0;
    }
  }
  u8 choice = bestValue > 0 ? bestType : fallback;
  if (bestValue == 0 && *reason == 10) *reason = 16;
  // Smoke is the last resort when no other type qualified. It is chosen so that the weapon has a
  // type to hold, but the reason stays non-zero and the target is cleared below.
  if (choice == kNoAmmo && weapon->ammoKind[kSM] != -1) {
    if (SOL_RoundsOfAmmoType(item, soldier, candidate, kSM) > 0) {
      choice = kSM;
      *reason = 19;
    } else {
      *reason = 26;
    }
  }
  candidate->ammo = choice;
  if (*reason) ClearTargetFields(*candidate);
}

void SOL_SelectAmmoForSlot(Team* team, Soldier* soldier, WeaponItem* item, WeaponItem* second,
                           SoldierTarget* candidate, u8* reason) {
  u8 unused = 0;
  if (!reason) reason = &unused;
  *reason = 0;
  if (!team || !soldier || !candidate) return;
  // Slot 4 has no ammo to count. The round type only records whether the soldier's second item has
  // flag 2, and the values come from the fixed hand-to-hand type.
  if (candidate->slot == 4) {
    const WeaponType* secondType = WeaponTypeOf(second);
    candidate->ammo = secondType && (secondType->flags & 2) ? kSP : kAP;
    SOL_UpdateShotValues(soldier, WeaponTypeAt(kHandToHandType), candidate);
    return;
  }
  const WeaponType* weapon = WeaponTypeOf(item);
  if (!weapon) {
    *reason = 26;
    candidate->ammo = kNoAmmo;
    ClearTargetFields(*candidate);
    return;
  }
  const bool smokeOrder = team->currentActivity.kind == kSmoke;
  const bool smokeReaches =
      weapon->ammoKind[kSM] != -1 && Weap_CanReach(*weapon, -1, kSM, candidate->range);
  // Rounds already in the weapon are preferred, since changing type means unloading. Slot 3 never
  // takes this path and always has its type chosen afresh.
  if (item && candidate->slot != 3 && Loaded(*item) && ValidAmmo(static_cast<u8>(item->loadedAmmo))) {
    const u8 kept = static_cast<u8>(item->loadedAmmo);
    // Smoke left in the weapon without a smoke order is unloaded only when another type was
    // chosen, so a soldier with nothing else keeps it.
    if (kept == kSM && !smokeOrder) {
      SOL_ChooseBestAmmo(team, soldier, candidate, reason);
      if (candidate->ammo != kSM) SOL_UnloadWeapon(soldier, item);
    } else if (kept != kSM && smokeOrder && smokeReaches) {
      SOL_UnloadWeapon(soldier, item);
      candidate->ammo = kSM;
    } else {
      // The loaded type stays as long as it has any effect at all, even if another would do more;
      // only at 0 are the others compared.
      candidate->ammo = kept;
      SOL_UpdateShotValues(soldier, weapon, candidate);
      if (SOL_ExpectedShotEffect(team, soldier, weapon, candidate) == 0)
        SOL_ChooseBestAmmo(team, soldier, candidate, reason);
    }
  } else if (smokeOrder && smokeReaches) {
    candidate->ammo = kSM;
  } else {
    SOL_ChooseBestAmmo(team, soldier, candidate, reason);
  }
  // A team of kind 12 whose class 8 weapon has no usable rounds and no smoke drops it and becomes
  // kind 7. The reason stays 26, so the caller clears the target.
  if (Kind(*team) == 12 && *reason == 26 && weapon->weaponClass == 8 &&
      SOL_RoundsOfAmmoType(item, soldier, candidate, kSM) == 0) {
    SOL_DropWeapon(soldier, item, static_cast<i8>(candidate->slot), 0);
    INT_ChangeTeamKind(team, 7);
    return;
  }
  // The values follow the rounds chosen, whichever type was valued last.
  if (ValidAmmo(candidate->ammo)) SOL_UpdateShotValues(soldier, weapon, candidate);
}

// ---------------------------------------------------------------------------
// Targets

bool SOL_PickTargetMember(Soldier* soldier, SoldierTarget* candidate) {
  // Picks a member by weighted lot: every member who can be hit gets a weight, and one draw
  // selects among them. A blocked line gives weight 0, and false means nobody could be chosen.
  if (!soldier || !candidate || candidate->targetTeam == kNoTeam) return false;
  Team* own = TeamOf(*soldier);
  Team* target = TeamAt(candidate->targetPlayer, candidate->targetTeam);
  if (!own || !target) return false;
  Vehicle* targetVehicle = IsVehicleTeam(*target) ? VehicleOf(*target) : nullptr;
  // The loop writes each member into the candidate because SOL_CheckLineOfFire reads its target
  // from there. These copies undo that, so a failed pick leaves the team's own position as the
  // aim.
  const u32 savedTile = candidate->targetTile;
  const u8 savedSub = candidate->targetSubElement;
  const u16 savedSoldier = candidate->targetSoldier;
  i32 weights[kTeamMemberSlots] = {};
  i64 sum = 0;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    Soldier* m = MemberAt(*target, k);
    if (!m || !CanAct(m) || m->exposure == 0) continue;
    i32 state = 0;
    u8 toFirer = Map_DirectionToPosition(static_cast<i32>(m->tile), static_cast<i8>(m->subElement),
                                         static_cast<i32>(soldier->tile),
                                         static_cast<i8>(soldier->subElement), &state);
    if (toFirer > 9) toFirer = 8;
    i32 w = 512 - m->cover[toFirer];
    if (targetVehicle) {
      const i16 seat = Veh_CrewSlotOf(m, targetVehicle);
      w = seat >= 0 && seat < kVehicleCrewSeats && targetVehicle->crewExposed[seat] == 0 ? 512 : 0;
    }
    candidate->targetSoldier = static_cast<u16>(m->index);
    candidate->targetTile = m->tile;
    candidate->targetSubElement = m->subElement;
    if (!SOL_CheckLineOfFire(own, soldier, candidate, m->tile, m->subElement,
                             static_cast<u8>(m->stance), 0))
      w = 0;
    const i32 d = Map_PositionDistance(static_cast<i32>(soldier->tile),
                                       static_cast<i8>(soldier->subElement),
                                       static_cast<i32>(m->tile), static_cast<i8>(m->subElement), 1);
    // Nearer members weigh more: distance 9 adds 50, distance 99 adds 5. The test for w above 0
    // keeps a member behind a blocked line from gaining weight just by being close.
    if (d < 100 && w > 0) w += 500 / (d + 1);
    // The soldier already aimed at weighs four times as much, which keeps the firer from switching
    // targets at each new choice.
    if (soldier->target.targetSoldier == m->index && soldier->target.targetPlayer == m->player)
      w *= 4;
    if (Kind(*own) == 4 && w != 0) w += m->rank * 30;
    // Negative weights become 0, so the sum cannot shrink and the walk below stays in step with
    // it.
    weights[k] = std::max(w, 0);
    sum += weights[k];
  }
  candidate->targetTile = savedTile;
  candidate->targetSubElement = savedSub;
  candidate->targetSoldier = savedSoldier;
  if (sum <= 0) return false;
  // Drawn only when some member weighs anything.
  const i64 r = Rand_Next() % sum;
  // Walks the weights until the running sum passes the draw. With weights 100, 0 and 300 and a
  // draw of 100, the first member's sum of 100 is not above it, so the third is chosen.
  i64 running = 0;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    if (weights[k] == 0) continue;
    running += weights[k];
    if (running <= r) continue;
    Soldier* m = MemberAt(*target, k);
    if (!m || m->team != target->index || m->player != target->player) return false;
    candidate->targetSoldier = static_cast<u16>(m->index);
    candidate->targetPlayer = m->player;
    candidate->targetTile = m->tile;
    candidate->targetSubElement = m->subElement;
    return true;
  }
  return false;
}

// Returns 4 for a shot at a unit, 5 for one at a place, or else the reason there is none, with the
// target fields cleared. It runs once per slot and can change the team's orders on the way, not
// just the candidate.
u8 SOL_FindTargetForWeapon(Team* team, Soldier* soldier, SoldierTarget* candidate) {
  if (!team || !soldier || !candidate) return 10;
  auto none = [candidate](u8 status) {
    ClearTargetFields(*candidate);
    return status;
  };
  const TeamOrder& activity = team->currentActivity;
  const u8 slot = candidate->slot;
  WeaponItem* item = ItemInSlot(*soldier, slot);
  const WeaponType* weapon = slot == 4 ? WeaponTypeAt(kHandToHandType) : WeaponTypeOf(item);
  if (!weapon) return none(10);
  candidate->targetTile = kNoTile;

  Team* stored = COM_StoredTargetTeam(activity);
  Team* chosen = nullptr;
  if (stored && stored->player != team->player) {
    if (OnMap(*stored) && IsActive(*stored))
      chosen = stored;
    else
      team->stressWord |= kRedecideBit;
  }
  // True when the order names a place and no team; an assault always counts. Only then may the
  // soldier fire at the activity's tile when no enemy is chosen.
  const bool groundOrder =
      ((activity.kind == kAttack || activity.kind == kSmoke) && !stored) || activity.kind == kAssault;
  if (!chosen && !groundOrder) {
    if (activity.kind != kSmoke ||
        !SOL_CanFireAtRange(soldier, slot, static_cast<i32>(activity.tile)))
      chosen = COM_ChooseTargetTeam(team, soldier, 0);
  }
  i16 nearestDistance = 0;
  // The nearest contact replaces the chosen team, even under a ground order, if the team's fire
  // can affect it. A mounted target is not given up for one on foot.
  if (Team* nearest = TAI_NearestContactTeam(team, soldier, &nearestDistance)) {
    if (TAI_FireEffectOn(team, nullptr, nearest, nearestDistance, 1, 255, 0, nullptr, -1) > 0 &&
        !(chosen && IsMounted(*chosen) && !IsMounted(*nearest)))
      chosen = nearest;
  }

  bool atGround = !chosen;
  // A soldier whose vehicle lets him fire his slot 0 weapon does not use it on a lone man on foot
  // unless the team is attacking. Without a ground order this ends in status 10 below.
  if (chosen && team->givenOrder.kind != kAttack && slot == 0 && Kind(*team) != 5 &&
      chosen->memberCount == 1 && !IsMounted(*chosen)) {
    Vehicle* own = VehicleOf(*team);
    if (own && Veh_CanFireWeaponInHand(own, soldier)) atGround = true;
  }

  u8 status = 0;
  bool line = false;
  bool area = false;
  if (!atGround) {
    candidate->targetTeam = static_cast<u16>(chosen->index);
    candidate->targetPlayer = chosen->player;
    candidate->targetVehicle = chosen->vehicle;
    candidate->targetSoldier = 0xFFFF;
    candidate->targetTile = chosen->tile;
    candidate->targetSubElement = chosen->subElement;
    // Weapons with use flag 2 against a mounted team, and class 8 weapons against anyone, aim at
    // the team's position as a whole; others must pick one member.
    if ((IsMounted(*chosen) && (weapon->useFlags & 2)) || weapon->weaponClass == 8) {
      line = SOL_CheckLineOfFire(team, soldier, candidate, chosen->tile, chosen->subElement, 2, 0);
      if (line) status = 4;
    } else if (SOL_PickTargetMember(soldier, candidate)) {
      status = 4;
      line = true;
    } else {
      if (!InSight(*team, *chosen)) {
        // A run order that still equals the given one is switched to defending when the enemy is
        // out of sight, and the step clock restarts. That restart also keeps the 50-unit wait
        // below from being over at once.
        if (SameOrder(team->runOrder, team->givenOrder)) {
          team->runOrder.kind = kDefend;
          team->stepTime = g_battleClock;
        }
        if (GivenAttackAt(*team, chosen) && g_battleClock - team->stepTime > 50) {
          team->stressWord |= kRedecideBit;
          INT_CheckGoalAttack(team);
        }
      }
      // With no member to hit, a team with a vehicle is given up. A team on foot falls through and
      // its position is treated as area fire.
      if (chosen->vehicle != 255) return none(10);
    }
  } else {
    if (!groundOrder) return none(10);
    if (activity.kind == kAttack || activity.kind == kAssault) {
      const i16 radius = COM_GoalRadius(team, activity.tile, activity.subElement, soldier->tile,
                                        soldier->subElement, activity.preciseGoal);
      const i16 d = Map_PositionDistance(static_cast<i32>(soldier->tile),
                                         static_cast<i8>(soldier->subElement),
                                         static_cast<i32>(activity.tile),
                                         static_cast<i8>(activity.subElement), 0);
      // A goal within its own radius of the soldier is refused, as the team is then already on the
      // place it would be shelling.
      if (TileOnMap(activity.tile) && d <= radius) return none(9);
    }
    if (activity.kind == kSmoke &&
        !SOL_CanFireAtRange(soldier, slot, static_cast<i32>(activity.tile)))
      return none(10);
    ClearTargetFields(*candidate);
    candidate->targetTile = activity.tile;
    candidate->targetSubElement = activity.subElement;
    line = SOL_CheckLineOfFire(team, soldier, candidate, activity.tile, activity.subElement, 2, 1);
    area = true;
  }

  if (status != 4) {
    if (!area)
      line = SOL_CheckLineOfFire(team, soldier, candidate, candidate->targetTile,
                                 candidate->targetSubElement, 2, 1);
    const i32 first = Weap_FirstAmmoType(*weapon);
    candidate->ammo = first < 5 ? static_cast<u8>(first) : kNoAmmo;
    SOL_MeasureTarget(soldier, candidate);
    // An ammo kind of 1 lets the weapon fire at a place it has no line to. Only the first ammo
    // type is asked, since the final type is chosen later.
    const bool indirect = first < 5 && weapon->ammoKind[first] == 1;
    if (line || indirect) {
      status = 5;
    } else {
      status = 8;
      TAI_PullGoalToFiringMember(team);
    }
  }
  // Blind fire means no line at all, or an obstruction of 300 or more. It must be set before the
  // ammo is chosen, because SOL_CheckAmmoUse reads it.
  candidate->blind = !line || candidate->sightObstruction >= 300 ? 1 : 0;
  // A place occupied by an able soldier of the own side is refused. With the tile cleared, the
  // measuring below does nothing and keeps the earlier range.
  if (status == 5 && slot != 4 && SideSoldierOnTile(soldier->side, candidate->targetTile)) {
    candidate->targetTile = kNoTile;
    status = 9;
  }
  SOL_MeasureTarget(soldier, candidate);
  u8 reason = 0;
  SOL_SelectAmmoForSlot(team, soldier, item, slot == 4 ? ItemInSlot(*soldier, 1) : nullptr,
                        candidate, &reason);
  // A reason from the ammo choice replaces a good status, so a clear line with no useful round
  // still ends without a target.
  if (reason) status = reason;
  if (status != 4 && status != 5) ClearTargetFields(*candidate);
  return status;
}

// Writes straight into soldier->target rather than into a candidate. On true the caller must set
// g_nearFight, because slots 3 and 4 are then judged by the fixed weapon types.
bool SOL_ChooseNearTarget(Team* team, Soldier* soldier) {
  if (!team || !soldier) return false;
  if (IsVehicleTeam(*team) || soldier->stance == 0 || soldier->inContact != 1) return false;
  SoldierTarget& t = soldier->target;
  const Soldier* enemy =
      soldier->nearEnemySoldier == 0xFFFF || soldier->nearEnemyPlayer < 0
          ? nullptr
          : SoldierAt(static_cast<u8>(soldier->nearEnemyPlayer), soldier->nearEnemySoldier);
  if (soldier->nearEnemyDistance < 6 && enemy) {
    const WeaponItem* rifle = ItemInSlot(*soldier, 1);
    const WeaponType* rifleType = WeaponTypeOf(rifle);
    // A loaded slot 1 weapon that reaches in mode 0 is used instead of fighting by hand; the
    // normal slot search then handles it.
    const bool rifleServes = rifle && rifleType && Loaded(*rifle) &&
                             Weap_CanReach(*rifleType, 0, kAP, soldier->nearEnemyDistance);
    if (!rifleServes) {
      t.slot = 4;
      t.ammo = static_cast<u8>(Rand_Next() & 1);
      t.fireMode = 0;
      t.targetSoldier = static_cast<u16>(enemy->index);
      t.targetPlayer = enemy->player;
      t.targetTeam = enemy->team >= 0 ? static_cast<u16>(enemy->team) : kNoTeam;
      t.targetVehicle = 255;
      t.targetTile = enemy->tile;
      t.targetSubElement = enemy->subElement;
      SOL_MeasureTarget(soldier, &t);
      // The measured range is replaced by a fixed one before the values are worked out, so the
      // result does not vary with the exact distance. The charge below does the same with 8.
      t.range = 2;
      SOL_UpdateShotValues(soldier, WeaponTypeAt(kHandToHandType), &t);
      return true;
    }
  }
  const Vehicle* vehicle =
      soldier->nearEnemyVehicle == 255 || soldier->nearEnemyVehiclePlayer < 0
          ? nullptr
          : VehicleAt(static_cast<u8>(soldier->nearEnemyVehiclePlayer), soldier->nearEnemyVehicle);
  const i32 kind = Kind(*team);
  if (soldier->nearEnemyDistance <= 8 && vehicle && kind != 5 && kind != 10) {
    // SP charges are used before HE, each with its own fire mode. With neither in the slot 3
    // reserve, the vehicle is left to the normal search.
    if (soldier->reserveAmmo[3][kSP] >= 1) {
      t.ammo = kSP;
      t.fireMode = 1;
    } else if (soldier->reserveAmmo[3][kHE] >= 1) {
      t.ammo = kHE;
      t.fireMode = 0;
    } else {
      return false;
    }
    t.slot = 3;
    t.targetVehicle = vehicle->index;
    t.targetPlayer = vehicle->player;
    t.targetTeam = vehicle->crewTeam >= 0 ? static_cast<u16>(vehicle->crewTeam) : kNoTeam;
    t.targetSoldier = 0xFFFF;
    t.targetTile = vehicle->tile;
    t.targetSubElement = vehicle->subElement;
    SOL_MeasureTarget(soldier, &t);
    t.range = 8;
    SOL_UpdateShotValues(soldier, WeaponTypeAt(kChargeType), &t);
    return true;
  }
  return false;
}

// A close fight is settled first; otherwise slots 0 to 3 each get a target, are filtered, and the
// most valuable shot is copied to soldier->target. The first useful refusal is remembered, so that
// a failed search still leaves a status and a slot to work on.
bool SOL_ChooseTargetAndWeapon(Team* team, Soldier* soldier, u8 moving) {
  if (!team || !soldier) return false;
  g_nearFight = false;
  soldier->fireStatus = 0;
  u8 reason = 0;
  u8 reasonSlot = kNoSlot;
  i32 best = 0;
  bool found = false;
  SoldierTarget candidate = soldier->target;
  if (SOL_ChooseNearTarget(team, soldier)) {
    g_nearFight = true;
    return true;
  }
  const bool vehicleTeam = IsVehicleTeam(*team);
  const bool armourEdge = soldier->player < kMaxPlayers && g_armourEdge[soldier->player] != -50;
  for (u8 slot = 0; slot < 4; ++slot) {
    WeaponItem* item = ItemInSlot(*soldier, slot);
    const WeaponType* weapon = WeaponTypeOf(item);
    if (!item || !weapon) continue;
    Vehicle* mountVehicle = item->vehicle == 255 ? nullptr : VehicleAt(soldier->player, item->vehicle);
    const i16 crewSlot = mountVehicle ? Veh_CrewSlotOf(soldier, mountVehicle) : -1;
    // Slot 3 is exempt from the broken and lost flags. A refusal here overwrites an earlier
    // reason, unlike most of those below.
    if (slot < 3 && (item->flags & (kItemBroken | kItemLost))) {
      reason = 25;
      reasonSlot = slot;
      continue;
    }
    // Crew of a vehicle team use only weapons fixed to the vehicle; their hand weapons are passed
    // over without leaving a reason.
    if (vehicleTeam && item->vehicle == 255) continue;
    // At a fast move only weapons with flag 1 may fire.
    if (moving == 2 && !(weapon->flags & 1)) {
      if (reason == 0) {
        reason = 17;
        reasonSlot = slot;
      }
      continue;
    }
    if (mountVehicle) {
      const VehicleType* vtype = VehicleTypeOf(*mountVehicle);
      const u8* bytes = vtype ? (item->mount == 0 ? vtype->mount0Bytes : vtype->mount1Bytes) : nullptr;
      // A mount seat whose byte is 1 can be fired only by a crewman who is exposed. A soldier
      // without a crew seat fails the test too.
      if (bytes && item->mountSeat < 3 && bytes[item->mountSeat] == 1 &&
          (crewSlot < 0 || crewSlot >= kVehicleCrewSeats || mountVehicle->crewExposed[crewSlot] == 0))
        continue;
    }
    candidate.slot = slot;
    u8 r = SOL_FindTargetForWeapon(team, soldier, &candidate);
    if (candidate.targetTeam == kNoTeam && candidate.targetTile == kNoTile) {
      // A target below the weapon's minimum range gets its own status, 24, instead of the general
      // 16. It is told apart by the ammo and range that survive the clearing of the target.
      if (r == 16 && soldier->stance != 0 && ValidAmmo(candidate.ammo) &&
          candidate.range < weapon->minRange[candidate.ammo])
        r = 24;
      if (reasonSlot == kNoSlot) {
        reason = r;
        reasonSlot = slot;
      }
      continue;
    }
    // Distance is measured from the team's position, not from the soldier's, so the whole team is
    // kept clear of the shot.
    if (weapon->weaponClass == 10 && candidate.ammo != kSM && weapon->armourKind != 1 &&
        candidate.targetTile != kNoTile &&
        Map_PositionDistance(static_cast<i32>(team->tile), static_cast<i8>(team->subElement),
                             static_cast<i32>(candidate.targetTile),
                             static_cast<i8>(candidate.targetSubElement), 0) <= 10) {
      if (reason == 0 || reason > 9) {
        reason = 9;
        reasonSlot = slot;
      }
      continue;
    }
    const bool antiArmour = weapon->weaponClass == 6 || weapon->useFlags == 2;
    if (antiArmour && candidate.targetVehicle == 255 && armourEdge &&
        (g_armourEdge[0] != 0 || g_armourEdge[1] != 0)) {
      if (reason == 0) {
        reason = 16;
        reasonSlot = slot;
      }
      continue;
    }
    // A moving soldier fires only straight ahead. Since the facing is the same for every weapon,
    // the loop ends here instead of trying the next slot; a slot that won earlier is kept.
    if (moving != 0 && slot != 4 &&
        static_cast<i32>(Map_OppositeDirection(candidate.direction)) !=
            Map_FacingToDirection(soldier->facing)) {
      if (reason == 0 || reason > 17) {
        reason = 17;
        reasonSlot = slot;
      }
      break;
    }
    if (!ValidAmmo(candidate.ammo)) {
      if (reason == 0) {
        reason = 16;
        reasonSlot = slot;
      }
      continue;
    }
    // Mode 1 beyond 40 is blocked from inside a building, that is from a building code other than
    // 0 and 512.
    if (candidate.fireMode == 1 && candidate.range > 40) {
      const u16 code = Map_BuildingCodeAt(static_cast<i32>(soldier->tile), soldier->subElement);
      if (code != 0 && code != 512) {
        bool through = false;
        // A class 15 weapon may still fire if one of the next two steps toward the target has no
        // roof, except under code 256. A step that cannot be taken ends the look ahead.
        if (weapon->weaponClass == 15 && code != 256) {
          i32 tile = static_cast<i32>(soldier->tile);
          u8 sub = soldier->subElement;
          const i8 toward = static_cast<i8>(Map_OppositeDirection(candidate.direction));
          for (i32 step = 0; step < 2 && !through; ++step) {
            if (Map_StepPosition(toward, &tile, &sub, 1) != 1) break;
            through = !RoofAt(static_cast<u32>(tile), sub);
          }
        }
        if (!through) {
          if (reason == 0 || reason == 8 || reason > 18) {
            reason = 18;
            reasonSlot = slot;
          }
          continue;
        }
      }
    }
    i32 v = SOL_ExpectedShotEffect(team, soldier, weapon, &candidate);
    if (SOL_RoundsOfAmmoType(item, soldier, &candidate, candidate.ammo) == 0) {
      // With no round of the chosen type the slot is worth 0 and can never win, because a win
      // needs a total above best, which starts at 0.
      v = 0;
    } else if ((weapon->useFlags & 2) && candidate.targetVehicle == 255 && armourEdge) {
      // The value is halved under an attack order and quartered otherwise, but never drops below
      // 1, so the weapon can still be chosen when nothing better is there.
      v = team->givenOrder.kind == kAttack ? std::max(v / 2, 1) : std::max(v / 4, 1);
    } else {
      u8 saving = 0;
      if (SOL_CheckAmmoUse(soldier, item, weapon, &candidate, &saving) == 0) v = std::max(v / 4, 1);
    }
    if (r != 26) {
      // A weaker slot gets a bonus of up to a quarter of its value. With v 100 against a best of
      // 110 the draw is 0 to 25, and 11 or more wins, though best then becomes 100.
      bool wins = v > best;
      // The tie-break is drawn only when the slot does not beat the best outright.
      if (!wins) wins = Rand_Next() % (v / 4 + 1) + v > best;
      if (wins) {
        best = v;
        // The whole candidate is copied, so later slots see this target as the current one, and
        // SOL_PickTargetMember favours the same enemy.
        soldier->target = candidate;
        soldier->fireStatus = r;
        reason = 0;
        found = true;
      } else if (soldier->fireStatus == 0) {
        soldier->fireStatus = reason;
      }
    } else if (soldier->fireStatus == 0) {
      soldier->fireStatus = reason;
    }
  }
  // Status 19 means no slot gave even a reason; SOL_ChooseFireAction then clears the slot.
  if (soldier->fireStatus == 0) soldier->fireStatus = reason ? reason : 19;
  // With no shot found, the slot that was refused first is kept with its best ammo, so the weapon
  // work that follows has something to prepare. A vehicle crewman's hand weapon is not offered.
  if (!found && reasonSlot != kNoSlot) {
    WeaponItem* item = ItemInSlot(*soldier, reasonSlot);
    if (!item || (vehicleTeam && item->vehicle == 255)) {
      soldier->target.slot = kNoSlot;
    } else {
      soldier->target.slot = reasonSlot;
      u8 unusedReason = 0;
      SOL_ChooseBestAmmo(team, soldier, &soldier->target, &unusedReason);
    }
  }
  SoldierTarget& t = soldier->target;
  // "No rounds" is softened to 16 when the soldier still has a reserve for the slot, or the weapon
  // is empty but set to this type. This keeps the attack order from being reported as failed for
  // lack of ammo.
  if (soldier->fireStatus == 26 && t.slot < 5 && ValidAmmo(t.ammo)) {
    const WeaponItem* item = ItemInSlot(*soldier, t.slot);
    const bool reserve = t.slot < 4 && soldier->reserveAmmo[t.slot][t.ammo] > 0;
    const bool unloadedOfType =
        item && !Loaded(*item) && item->loadedAmmo == static_cast<i8>(t.ammo);
    if (reserve || unloadedOfType) soldier->fireStatus = 16;
  }
  return found;
}

// ---------------------------------------------------------------------------
// The fire stage

bool SOL_ChooseFireAction(Soldier* soldier) {
  // An action under way comes first, then aiming, then helping a gunner. Otherwise the rules are
  // checked, a shot chosen and the target engaged. When the rules or the choice fail, the soldier
  // works on his weapons, so true means he has something to do, not that he fires.
  if (!soldier) return false;
  Team* team = TeamOf(*soldier);
  if (!team) return false;
  const u32 oldStatus = soldier->fireStatus;
  const u8 moving = SOL_MovingGrade(soldier);
  bool result = false;
  bool settled = false;

  // Once an action has run for at least one unit it is not interrupted, and no new target is
  // looked for.
  if (soldier->handAction.code != SOL_ACT_REST && soldier->handAction.elapsed >= 1) {
    result = true;
    settled = true;
  } else if (soldier->handAction.code == SOL_ACT_AIM && moving == 0) {
    result = SOL_OperateWeapon(soldier);
    settled = true;
  } else if (SOL_ShouldAssistGunner(team, soldier, moving) && SOL_AssistGunner(soldier)) {
    result = true;
    settled = true;
  }
  if (!settled) {
    if (!SOL_CheckFireRules(team, soldier, moving)) {
      result = SOL_WorkWeaponSlots(team, soldier, &soldier->target, moving);
    } else {
      // Taken before the choice, which overwrites soldier->target even when it fails. It points at
      // the team's target as a whole, with no single member.
      SoldierTarget fallback = soldier->target;
      if (Team* aim = COM_TeamTargetTeam(team)) {
        fallback.targetTeam = static_cast<u16>(aim->index);
        fallback.targetPlayer = aim->player;
        fallback.targetTile = aim->tile;
        fallback.targetSubElement = aim->subElement;
        fallback.targetSoldier = 0xFFFF;
      } else {
        ClearTargetFields(fallback);
      }
      // Remembered because the choice may change the slot, and the jam test below concerns the
      // weapon held until now.
      const u8 previousSlot = soldier->target.slot;
      if (SOL_ChooseTargetAndWeapon(team, soldier, moving)) {
        const WeaponItem* previous = ItemInSlot(*soldier, previousSlot);
        SoldierTarget& t = soldier->target;
        const WeaponType* weapon = ShotWeapon(*soldier);
        bool refuse = false;
        if ((!previous || !(previous->flags & kItemJammed)) && weapon) {
          // A shot counts as spreading when the weapon is of class 9, the round has a blast value
          // of 0 or more, or the range is over 40.
          const bool bursts =
              weapon->weaponClass == 9 || (ValidAmmo(t.ammo) && weapon->blastValue[t.ammo] >= 0) ||
              t.range > 40;
          // The firer's own team counts as near, so a spreading shot at a target within 10 of it
          // is refused too. Smoke is exempt, and so is a vehicle target unless the round is HE.
          refuse = bursts && t.targetTile != kNoTile && t.ammo != kSM &&
                   (t.targetVehicle == 255 || t.ammo == kHE) &&
                   SideTeamNear(soldier->side, t.targetTile, t.targetSubElement, 10);
        }
        if (refuse) {
          soldier->fireStatus = 9;
          t.targetTile = kNoTile;
          t.targetSoldier = 0xFFFF;
          t.targetVehicle = 255;
          result = false;
        } else {
          result = SOL_EngageTarget(soldier);
        }
      } else {
        result = SOL_WorkWeaponSlots(team, soldier, &fallback, moving);
      }
    }
  }

  // In a gun crew only the weapon holder and the assistant keep their own status; the others are
  // set to 3, unless they have 15.
  if (IsGunCrew(*team) && team->weaponHolder != static_cast<u16>(soldier->index) &&
      team->assistant != soldier->index && soldier->fireStatus != 15)
    soldier->fireStatus = 3;
  // Runs only when status 15 is entered or left, so an unchanged status does not trigger the
  // stance update each time.
  if (!IsMounted(*team) && (oldStatus == 15) != (soldier->fireStatus == 15))
    SOL_StanceChanged(soldier);
  // The attack is reported as ended only when the whole team has no firepower at the goal's
  // distance; one soldier without rounds is not enough.
  if (soldier->fireStatus == 26 && team->givenOrder.kind == kAttack) {
    const i32 d = Map_PositionDistance(static_cast<i32>(team->tile),
                                       static_cast<i8>(team->subElement),
                                       static_cast<i32>(team->currentActivity.tile),
                                       static_cast<i8>(team->currentActivity.subElement), 0);
    if (TAI_TeamFirepowerGrade(team, d, 0) == 0) INT_ReportOrderResult(team, 9);
  }
  if (soldier->fireStatus == 19) soldier->target.slot = kNoSlot;
  return result;
}
