// Working the weapon: the hand actions that set up, load, aim, fire, reload and repair,
// the step from a weapon's state to the next of them with the bearing test of a vehicle's
// mounts, serving the team's weapon holder, and working the slots when there is nothing
// to fire at.
#include "sim/sim_local.h"
#include "sim/team_access.h"

using namespace team_access;

namespace {

// Drives a soldier's hands through the states of the weapon in his target slot: set up, reload or
// load, aim, fire. `SOL_EngageTarget` fixes where the target is now and calls `SOL_OperateWeapon`,
// which starts at most one step a call, judged by the item's flags, ammunition, the legs and, for
// a vehicle mount, its bearing. With nothing to fire at, `SOL_WorkWeaponSlots` repairs, sets up
// and reloads instead. Other members copy the holder's timing through `SOL_AssistGunner`, and a
// member at work as loader shortens the holder's steps. The hand action, the soldier's target and
// the item flags are the shared state.
constexpr u32 kJammed = 1;
constexpr u32 kBroken = 2;
constexpr u32 kLoaded = 8;
constexpr u32 kSetUp = 16;
constexpr u8 kNoSlot = 255;
constexpr u16 kNoTeam = 0xFFFF;
constexpr i16 kNoFacing = -1;  // 0xFFFF as stored
constexpr u8 kSmoke = 3;
constexpr u32 kActivityAttack = 17;
constexpr u32 kActivityHide = 5;

// Rest is what SOL_SetRestAction leaves: code 1, or 2 for a cowering soldier.
bool Resting(const SoldierAction& a) { return a.code == SOL_ACT_REST || a.code == SOL_ACT_COWER; }
bool LegsMoving(const Soldier* s) {
  const u32 c = s->legAction.code;
  return c == SOL_ACT_MOVE_SLOW || c == SOL_ACT_MOVE_AVG || c == SOL_ACT_MOVE_FAST;
}

Soldier* SecondKeyMember(const Team* team) {
  return team && team->assistant >= 0 ? SoldierAt(team->player, static_cast<u32>(team->assistant))
                                      : nullptr;
}

// Having an assistant is not enough: his hands must be in the loader action that
// `SOL_AssistGunner` gives him.
bool LoaderWorking(const Team* team) {
  const Soldier* loader = SecondKeyMember(team);
  return loader && loader->handAction.code == SOL_ACT_LOADER;
}

// Leaves the action's target and direction alone, since `SOL_EngageTarget` has stored them there
// before the step starts. The sequence number rises even when the same code starts again.
void Begin(Soldier* s, u32 code, i32 duration, u32 fireStatus) {
  SoldierAction& a = s->handAction;
  a.code = code;
  a.duration = duration;
  a.elapsed = 0;
  ++a.sequence;
  s->fireStatus = fireStatus;
}

void RestHands(Soldier* s) { SOL_SetRestAction(s, 1); }

// Shortest turn between two facings of 128 steps.
i32 FacingGap(i32 a, i32 b) {
  // Adding 128 before the second remainder handles negative differences: 5 against 120 is -115,
  // which becomes 13, the same gap as 120 against 5.
  const i32 d = ((a - b) % 128 + 128) % 128;
  return d > 64 ? 128 - d : d;
}

bool WallAt(u32 tile, u8 sub) {
  const ElementType* e = ElementAt(tile, sub);
  return e && (e->flags & 4);
}

// Byte 3 + place of the mount's bytes: the directions the weapon covers, relative to the
// mount's facing (0: only straight along it).
u8 ArcByte(const VehicleType& type, const WeaponItem& item) {
  // Anything outside mounts 0 and 1 and places 0 to 2 gets 0, the narrowest arc, and never indexes
  // past the place bytes.
  if (item.mount > 1 || item.mountSeat > 2) return 0;
  return (item.mount == 0 ? type.mount0Bytes : type.mount1Bytes)[3 + item.mountSeat];
}

i16 MountFacing(const Vehicle& v, u8 mount) { return mount == 1 ? v.turretFacing : v.hullFacing; }
i16& MountAimFacing(Vehicle& v, u8 mount) {
  return mount == 1 ? v.turretAimFacing : v.hullAimFacing;
}

bool StartSettingUp(Soldier* s, const WeaponType* w) {
  if (!w) return false;
  i32 duration;
  // Classes 7 and 8 after a short move pay 50 for each unit of distance, so 3 gives 150, and draw
  // no random number. Otherwise a higher `attrE` shortens the work: 256 adds 2 to the type's
  // set-up time, plus 0 or 1 by chance.
  if ((w->weaponClass == 7 || w->weaponClass == 8) && s->moveDistance < 6)
    duration = s->moveDistance * 50;
  else
    duration = Rand_Next() % 2 + ((512 - s->attrE) >> 7) + w->setupTime;
  Begin(s, SOL_ACT_SETTING_UP, duration, 27);
  return true;
}

bool StartLoad(Soldier* s, const WeaponType* w) {
  const WeaponItem* item = ItemInSlot(*s, s->target.slot);
  // Loading needs rounds still in the weapon; an empty one goes through `StartReload` instead.
  if (!w || !item || item->roundsLoaded < 1) {
    RestHands(s);
    return false;
  }
  const i32 base = item->loadedAmmo == kSmoke ? w->loadTimeSlot3 : w->loadTime;
  Begin(s, SOL_ACT_LOAD, Rand_Next() % 2 + ((512 - s->attrE) >> 7) + base, 2);
  return true;
}

bool StartAim(Soldier* s) {
  const WeaponItem* item = ItemInSlot(*s, s->target.slot);
  const WeaponType* w = item ? WeaponTypeOf(*item) : nullptr;
  const SoldierTarget& t = s->target;
  if (!w || !Weap_CanReach(*w, static_cast<i32>(t.fireMode), t.ammo, t.range)) {
    RestHands(s);
    return false;
  }
  // An `attrI` of 256 gives 4 + 20, plus 0 or 1 by chance, so 24 or 25.
  Begin(s, SOL_ACT_AIM, Rand_Next() % 2 + ((512 - s->attrI) >> 6) + 20, 1);
  return true;
}

bool StartReload(Soldier* s, const WeaponType* w) {
  if (!w) return false;
  const WeaponItem* item = ItemInSlot(*s, s->target.slot);
  // Early in the battle a change of ammunition is only a swap of magazines.
  if (g_battleClock < 30 && item && item->lastAmmoType != static_cast<i8>(s->target.ammo)) {
    Begin(s, SOL_ACT_RELOAD, 2, 2);
    return true;
  }
  i32 d = w->loadTimeSlot3 + Rand_Next() % 5 + ((512 - s->attrE) >> 6);
  const Team* team = TeamOf(*s);
  if (team) {
    if (Kind(*team) == 5) {
      // For a team of kind 5, class 4 weapons gain from a working loader, a third off, while the
      // other classes are doubled without one.
      if (w->weaponClass != 4) {
        if (!LoaderWorking(team)) d *= 2;
      } else if (LoaderWorking(team)) {
        d = 2 * d / 3;
      }
    } else if (IsGunCrew(*team)) {
      // Each missing man lengthens the reload: with 3 of 4 present, 40 grows by 40 * 3 * 1 / 4 =
      // 30 to 70.
      const TeamType* type = TypeOf(*team);
      const i32 full = type ? type->fullStrength : 0;
      // A type without a full strength has no shortfall to make up.
      if (full > 0) d += d * 3 * (full - team->memberCount) / full;
    } else if (IsVehicleTeam(*team)) {
      // In a vehicle team the weapon holder takes half as long again with an assistant and three
      // times as long without; another crewman takes double.
      if (s->index != static_cast<i16>(team->weaponHolder))
        d *= 2;
      else
        d = SecondKeyMember(team) ? d * 3 / 2 : d * 3;
    }
  }
  Begin(s, SOL_ACT_RELOAD, d, 2);
  return true;
}

bool StartFire(Soldier* s, const WeaponType* w) {
  SoldierTarget& t = s->target;
  if (!w || !Weap_CanReach(*w, static_cast<i32>(t.fireMode), t.ammo, t.range)) {
    RestHands(s);
    return false;
  }
  Team* team = TeamOf(*s);
  // The line is tested only on the way from aiming to firing at plain ground that is not marked
  // blind. With a target team this check is not made here.
  if (s->handAction.code == SOL_ACT_AIM && t.targetTeam == kNoTeam && t.blind == 0 &&
      !SOL_CheckLineOfFire(team, s, &t, t.targetTile, t.targetSubElement, 2, 1)) {
    RestHands(s);
    return false;
  }
  const u32 status = t.targetTeam != kNoTeam ? 4 : (t.blind ? 6 : 5);
  Begin(s, SOL_ACT_FIRE, w->fireCycle == 2 ? w->fireTime >> 1 : w->fireTime, status);
  // A team without a target of its own adopts the one this soldier fires at; an existing target is
  // not replaced.
  if (team && team->currentActivity.targetTeam == kNoTeam && t.targetTeam != kNoTeam) {
    team->currentActivity.targetTeam = t.targetTeam;
    team->currentActivity.targetPlayer = t.targetPlayer;
  }
  return true;
}

// The last two values both mean the mount does not bear yet and carry the crew step's result.
// `SOL_OperateWeapon` reports success for `kCrewTurned` alone.
enum class Bearing { kBears, kRefused, kCrewTurned, kCrewIdle };

Bearing CrewStep(Soldier* s) {
  return SOL_CrewThink(s) ? Bearing::kCrewTurned : Bearing::kCrewIdle;
}

// A mounted weapon fires only where its mount bears; otherwise the mount is given the
// facing to aim at and, for the crewmen who turn it, the crew step runs at once.
Bearing MountBears(Soldier* s, const WeaponItem& item, Vehicle& v) {
  const VehicleType* type = VehicleTypeOf(v);
  if (!type || item.mount > 1) return Bearing::kRefused;
  const SoldierAction& hands = s->handAction;
  // Aims from the vehicle's position at the place stored in the hand action, so that place must be
  // set before the weapon is worked.
  const i32 f = Map_FacingToPosition(static_cast<i32>(v.tile), static_cast<i8>(v.subElement), 5, 5,
                                     static_cast<i32>(hands.targetTile),
                                     static_cast<i8>(hands.targetSubElement), 5, 5);
  const i32 fDirection = Map_FacingToDirection(f);
  const u8 arc = ArcByte(*type, item);
  const i32 facing = MountFacing(v, item.mount) & 127;
  bool bears;
  // With no arc the target must lie within 3 of the 128 facing steps. Otherwise the arc is turned
  // with the mount, and the bit of the target's direction decides.
  if (arc == 0) {
    bears = FacingGap(facing, f) <= 3;
  } else {
    const u8 turned = COM_RotateDirectionMask(arc, static_cast<u8>(Map_FacingToDirection(facing)));
    bears = (turned >> fDirection) & 1;
  }
  const u32 seat = Veh_CrewSeatOf(s, &v);
  // Only seats 0 and 2 may overwrite the aimed facing. Crew in other seats fill it in when none is
  // pending, so they cannot pull the mount away from its current goal.
  const bool laysMount = seat == 0 || seat == 2;
  const bool kindAbove1 = type->value4 > 1;
  i16& aim = MountAimFacing(v, item.mount);
  if (!bears && !laysMount) {
    if (aim == kNoFacing) aim = static_cast<i16>(f);
    s->fireStatus = 22;
    return CrewStep(s);
  }
  if (!bears) {
    aim = static_cast<i16>(f);
    // Turning the turret also gives the hull the same goal, unless the type's value here is 2.
    if (item.mount == 1 && type->mount1Values[29] != 2) v.hullAimFacing = static_cast<i16>(f);
    s->fireStatus = 22;
    // A soldier in seat 0 of a type with `value4` of 1 or less only leaves the facing goal behind;
    // no crew step runs for him here.
    if (seat == 2 || kindAbove1) return CrewStep(s);
    return Bearing::kRefused;
  }
  // Bearing is not enough for a weapon without an arc: with a wall in the element under the
  // vehicle or in front of it, fire is refused unless the drive state is 2.
  if (laysMount && v.driveState != 2 && arc == 0 &&
      (WallAt(v.tile, v.subElement) || WallAt(v.frontTile, v.frontSubElement))) {
    s->fireStatus = 22;
    return Bearing::kRefused;
  }
  const bool turretCrew = seat >= 1 && seat <= 3;
  if (kindAbove1 && !turretCrew && arc <= 1 &&
      Veh_BehindWall(&v, fDirection, static_cast<i8>(arc))) {
    s->fireStatus = 22;
    return Bearing::kRefused;
  }
  return Bearing::kBears;
}

// Every start ends here: a crew weapon whose loader is at work goes a quarter faster.
bool AfterStart(Soldier* s, const Team* team, const WeaponItem& item, bool started) {
  // Rounded in favour of the longer time: 50 loses 12 and becomes 38. The exported `SOL_Start...`
  // functions do not pass through here, so their durations stay uncut.
  if (started && item.crew != kNoTeam && LoaderWorking(team))
    s->handAction.duration -= s->handAction.duration >> 2;
  return started;
}

}  // namespace

void SOL_StartSettingUp(Soldier* soldier, const WeaponType* weapon) {
  StartSettingUp(soldier, weapon);
}
void SOL_StartLoad(Soldier* soldier, const WeaponType* weapon) { StartLoad(soldier, weapon); }
void SOL_StartAim(Soldier* soldier) { StartAim(soldier); }
void SOL_StartReload(Soldier* soldier, const WeaponType* weapon) { StartReload(soldier, weapon); }
void SOL_StartFire(Soldier* soldier, const WeaponType* weapon) { StartFire(soldier, weapon); }

void SOL_StartRepair(Soldier* soldier, u8 slot) {
  // With `attrE` 256 this is 8 + 50 plus 0 to 9, so 58 to 67.
  Begin(soldier, SOL_ACT_REPAIR, Rand_Next() % 10 + ((512 - soldier->attrE) >> 5) + 50, 20);
  soldier->target.slot = slot;
}

void SOL_UnloadWeapon(Soldier* soldier, WeaponItem* item) {
  if (!soldier || !item || !(item->flags & kLoaded)) return;
  // The weapon counts as empty from here on, even if the ammunition type below is out of range, as
  // the -1 of a freshly reset item is.
  item->flags &= ~kLoaded;
  item->roundsLoaded = 0;
  const i32 a = item->loadedAmmo;
  if (a < 0 || a > 4) return;
  if (item->vehicle == kNoVehicle) {
    for (i32 slot = 0; slot < 4; ++slot)
      if (soldier->weaponSlots[slot] == item->index) {
        // One unit goes back to the reserve of the slot holding this item; if no slot from 0 to 3
        // holds it, nothing is credited.
        ++soldier->reserveAmmo[slot][a];
        return;
      }
    return;
  }
  Vehicle* v = VehicleOfItem(*item, soldier->player);
  if (v && item->mount < 2 && item->mountSeat < 3) ++v->mountAmmo[item->mount][item->mountSeat][a];
}

// Returns true when a hand action was started or the crew step turned a mount. The tests run in
// the order of the weapon's states, so a weapon not set up is never loaded, and an unloaded one
// never fires, apart from types 55 and 57, which go straight to firing.
bool SOL_OperateWeapon(Soldier* s) {
  if (!s) return false;
  Team* team = TeamOf(*s);
  SoldierTarget& t = s->target;
  WeaponItem* item = ItemInSlot(*s, t.slot);
  const WeaponType* w = item ? WeaponTypeOf(*item) : nullptr;
  if (!w) return false;

  if (item->weaponType == 55 || item->weaponType == 57)
    return AfterStart(s, team, *item, StartFire(s, w));

  bool started = false;
  bool toSuppression = false;
  if (!(item->flags & kSetUp)) {
    // Setting up needs leg mode 5; until then the hands rest and the call fails.
    if (s->legMode != 5) {
      RestHands(s);
      return false;
    }
    started = StartSettingUp(s, w);
  } else if (!(item->flags & kLoaded) && item->roundsLoaded >= 1) {
    // Rounds are present but none is ready. Loading wants the legs at rest, unless flag 1 of the
    // type lets it go on during movement.
    if (!Resting(s->legAction) && !(w->flags & 1)) {
      s->fireStatus = 17;
      RestHands(s);
      return false;
    }
    // `StartReload` later compares `lastAmmoType` with the wanted type to tell a change of
    // ammunition.
    item->loadedAmmo = item->lastAmmoType = static_cast<i8>(t.ammo);
    started = StartLoad(s, w);
  } else if (!(item->flags & kLoaded)) {
    if (LegsMoving(s)) {
      s->fireStatus = 17;
      RestHands(s);
      return false;
    }
    if (item->vehicle != kNoVehicle) {
      const Vehicle* v = VehicleOfItem(*item, s->player);
      if (v && item->mount < 2 && item->mountSeat < 3 && t.ammo < 5 &&
          v->mountAmmo[item->mount][item->mountSeat][t.ammo] > 0) {
        started = StartReload(s, w);
        item->loadedAmmo = static_cast<i8>(t.ammo);
      } else {
        // With no such ammunition at the mount, the bearing test is skipped but the suppression
        // draw below still happens. Returning here instead would change how often `Rand_Next` is
        // called.
        toSuppression = true;
      }
    } else {
      // The bounds come first, because slot 4 or ammunition 255 would index outside the reserve
      // table.
      if (t.slot > 3 || t.ammo > 4 || s->reserveAmmo[t.slot][t.ammo] < 1) {
        s->fireStatus = 26;
        RestHands(s);
        return false;
      }
      if (t.range < 8) {
        s->fireStatus = 17;
        RestHands(s);
        return false;
      }
      item->loadedAmmo = static_cast<i8>(t.ammo);
      started = StartReload(s, w);
    }
  }
  if (started) return AfterStart(s, team, *item, true);

  // Apart from the empty mount, only a weapon that is set up and loaded gets this far, as the
  // starts above succeed for each other state.
  if (!toSuppression) {
    // A class 5 weapon aimed at ground whose tile already has fire bit 16 stops once the team's
    // step is more than 20 old.
    if (w->weaponClass == 5 && t.targetSoldier == kNoSoldier && t.targetVehicle == kNoVehicle &&
        TileOnMap(t.targetTile) && (g_mapTiles[t.targetTile].fire & 16) &&
        g_battleClock - (team ? team->stepTime : 0) > 20) {
      s->fireStatus = 23;
      RestHands(s);
      return false;
    }
    if (Vehicle* v = VehicleOfItem(*item, s->player)) {
      const Bearing bearing = MountBears(s, *item, *v);
      // While the mount is still turning, true means the crew did something useful, not that a
      // shot was started.
      if (bearing != Bearing::kBears) return bearing == Bearing::kCrewTurned;
    }
  }

  // The suppression draw happens only for a soldier who is not Good.
  if (s->suppression > 1 && Rand_Next() % s->suppression != 0) return false;
  // Ends the empty-mount case after its draw.
  if (!(item->flags & kLoaded) && item->weaponType != 57) return false;

  const bool legsRest = Resting(s->legAction);
  // Stays true when a chosen start is refused, so a failed aim or shot does not fall through to
  // the ammunition check.
  bool decided = true;
  if (s->stance == 0 && (w->flags & 4)) {
    // A standing soldier whose weapon type has flag 4 aims first and changes to stance 1, but only
    // if his legs are at rest.
    started = StartAim(s);
    if (legsRest) SOL_SetStance(s, 1);
  } else if (t.targetTeam != kNoTeam && t.range < 40 && w->loadTime < 20) {
    // Against a team nearer than 40, a weapon that loads in under 20 fires without aiming first.
    started = StartFire(s, w);
  } else if (legsRest && s->handAction.code != SOL_ACT_AIM) {
    // A shot is poor when its chance is below the target's cover or below 229: chance 240 against
    // cover 250 is still poor.
    const bool poor = t.hitChance < t.targetCover || t.hitChance < 229;
    const bool atUnit = t.targetSoldier != kNoSoldier || t.targetVehicle != kNoVehicle;
    const MTile* m = MTileOf(s->tile);
    const i32 threat = m && s->player < kMaxPlayers ? m->threat[s->player] : 0;
    // The dice decide only for a poor shot with a weapon that cannot fire on the move.
    if (poor && !(w->flags & 1) && COM_RollDice512() <= s->attrE)
      started = StartAim(s);
    else if (t.aimLevel != 0)
      started = StartFire(s, w);
    else if (atUnit && s->suppression == 1 && threat < 20)
      started = StartAim(s);
    else
      decided = false;
  } else {
    decided = false;
  }
  if (!decided) {
    u8 reason = 0;
    // Asked only when no rule above has settled the matter: 1 fires, 0 holds back with status 23
    // unless the team was ordered to attack, and other answers leave things as they are.
    const i8 use = SOL_CheckAmmoUse(s, item, w, &t, &reason);
    if (use == 1)
      started = StartFire(s, w);
    else if (use == 0 && (!team || team->givenOrder.kind != kActivityAttack))
      s->fireStatus = 23;
  }
  return AfterStart(s, team, *item, started);
}

bool SOL_EngageTarget(Soldier* s) {
  if (!s || s->target.ammo == 255) return false;
  SoldierTarget& t = s->target;
  Team* team = TeamOf(*s);
  u32 tile = t.targetTile;
  u8 sub = t.targetSubElement;
  bool ground = true;
  // The target's present place replaces the stored tile, so a moving enemy is followed. If soldier
  // and vehicle both fail to resolve, the stored tile is treated as ground.
  if (const Soldier* enemy =
          t.targetSoldier != kNoSoldier ? SoldierAt(t.targetPlayer, t.targetSoldier) : nullptr) {
    tile = enemy->tile;
    sub = enemy->subElement;
    ground = false;
  } else if (t.targetVehicle != kNoVehicle) {
    if (const Vehicle* v = VehicleAt(t.targetPlayer, t.targetVehicle)) {
      tile = v->tile;
      sub = v->subElement;
      ground = false;
    }
  }
  // A soldier does not fire at the ground of his own tile, smoke excepted. An enemy on that tile
  // is not affected.
  if (ground && tile == s->tile && t.ammo != kSmoke) {
    s->fireStatus = 9;
    return false;
  }
  SoldierAction& hands = s->handAction;
  // Must precede `SOL_OperateWeapon`, as the bearing test reads the target from the hand action.
  hands.targetTile = tile;
  hands.targetSubElement = sub;
  i32 state = -1;
  const u8 direction =
      Map_DirectionToPosition(static_cast<i32>(s->tile), static_cast<i8>(s->subElement),
                              static_cast<i32>(tile), static_cast<i8>(sub), &state);
  // Direction 8 gives no way to turn, so the soldier keeps his present facing.
  hands.direction = direction == 8 ? s->facing : direction;

  const bool started = SOL_OperateWeapon(s);
  if (s->moraleState == 7 && s->target.slot == 4) {
    // Happens whether or not a step was started: using slot 4 takes state 7 down to 6 and clears
    // the team's three lowest boost bits.
    s->moraleState = 6;
    if (team) team->moraleBoostFlags &= ~7u;
  }
  // Turning the body waits for a started step and resting legs; mounted teams are left out because
  // their mounts are turned instead.
  if (started && s->handAction.direction != s->facing && Resting(s->legAction) &&
      !(team && IsMounted(*team)))
    SOL_StartTurn(s, s->handAction.direction);
  return started;
}

bool SOL_ShouldAssistGunner(Team* team, Soldier* s, u8 moving) {
  if (!team || !s || team->weaponHolder == kNoSoldier) return false;
  const Soldier* holder = SoldierAt(team->player, team->weaponHolder);
  // A soldier with a weapon of his own in slot 0 is not free to help, nor can the holder serve
  // himself.
  if (!holder || holder == s || ItemInSlot(*s, 0)) return false;
  const bool vehicleTeam = IsVehicleTeam(*team);
  if (vehicleTeam) {
    Vehicle* v = VehicleOf(*team);
    // Seat 0 is excluded, so that crewman does not leave his post to serve the gun.
    if (!v || Veh_CrewSeatOf(s, v) == 0) return false;
  }
  const i32 kind = Kind(*team);
  const bool crewed = IsGunCrew(*team) || kind == 11 || kind == 12;
  if (!(s->state == 2 || (s->state == 3 && crewed))) return false;
  if (moving != 0 && !vehicleTeam) return false;

  // Only a holder working the team weapon is served; a poorly seen target makes a foot
  // team serve at once, one the soldier can hurt himself makes him fire instead.
  if (holder->target.slot != 0) return false;
  bool serve = true;
  Team* target = COM_StoredTargetTeam(team->currentActivity);
  const TeamContactRecord* record = nullptr;
  // The contact table is indexed only after player and team are checked; without a record the
  // estimates below fall back to defaults.
  if (team->player < kMaxPlayers && g_teamContacts[team->player] && team->index >= 0 &&
      team->index < g_teamCapacity[team->player])
    record = &g_teamContacts[team->player][team->index];
  if (!target && record && record->nearestTeam >= 0)
    target = TeamAt(record->nearestPlayer, record->nearestTeam);
  if (!target) {
    if (vehicleTeam && team->currentActivity.kind == kActivityAttack) return false;
  } else if (IsActive(*target)) {
    const TeamContactEntry* entry = nullptr;
    if (record && target->player < kMaxPlayers && record->entries[target->player])
      entry = &record->entries[target->player][target->index];
    // A missing entry counts as 1000, which is over the limit of 30, so an uncharted target is
    // treated as poorly seen.
    const i32 value = entry ? entry->value : 1000;
    const i32 distance = entry ? entry->distance : COM_TeamsDistance(team, target);
    // Returns before the key-member test, so here other members may serve as well. Kinds 11 and 12
    // facing a vehicle are excepted and go on to the fire test.
    if (value >= 30 && !vehicleTeam && !(IsVehicleTeam(*target) && (kind == 11 || kind == 12)))
      return true;
    if (TAI_FireEffectOn(team, s, target, distance, 1, 255, 0, nullptr, -1) > 0) serve = false;
  }
  const i16 index = s->index;
  const bool keyMember = index == static_cast<i16>(team->leaderMember) ||
                         index == team->assistant || index == team->thirdMember ||
                         index == static_cast<i16>(team->fourthMember);
  // Outside gun crews only the leader, assistant, third and fourth member may serve.
  if (!keyMember && !IsGunCrew(*team)) return false;
  return serve;
}

bool SOL_AssistGunner(Soldier* s) {
  Team* team = s ? TeamOf(*s) : nullptr;
  Soldier* holder = team && team->weaponHolder != kNoSoldier
                        ? SoldierAt(team->player, team->weaponHolder)
                        : nullptr;
  if (!holder) return false;
  const i16 d =
      Map_PositionDistance(static_cast<i32>(s->tile), static_cast<i8>(s->subElement),
                           static_cast<i32>(holder->tile), static_cast<i8>(holder->subElement), 1);
  const bool rounds = ItemInSlot(*holder, 0) && SOL_HasAmmo(holder, 0);
  const bool busy = !Resting(holder->handAction);
  u32 code = 0;
  // An assistant more than 5 away, or a fourth member more than 8 away, drops to the last branch
  // and may still carry ammunition within 12. Beyond that nobody helps.
  if (s->index == team->assistant && (d <= 5 || IsMounted(*team))) {
    if (busy)
      code = SOL_ACT_LOADER;
    else if (rounds)
      code = SOL_ACT_REST;
  } else if (s->index == static_cast<i16>(team->fourthMember) && d <= 8) {
    if (busy || rounds) code = SOL_ACT_SPOTTER;
  } else if (d <= 12) {
    if (busy)
      code = SOL_ACT_AMMO;
    else if (rounds)
      code = SOL_ACT_REST;
  }
  if (code == 0) return false;
  SoldierAction& a = s->handAction;
  a.code = code;
  // Copying the holder's times keeps the helper's action in step with his, so both run out
  // together.
  a.elapsed = holder->handAction.elapsed;
  a.duration = holder->handAction.duration;
  ++a.sequence;
  // The helper works no weapon slot of his own while he serves.
  s->target.slot = kNoSlot;
  s->fireStatus = 3;
  return true;
}

namespace {

// Vehicle smoke goes where the threat comes from, just beyond the launcher's least range;
// the walk stops at the map's edge, and with no such place no smoke is fired.
bool FireVehicleSmoke(Soldier* s, Team* team, Vehicle& v, u8 slot, WeaponItem& item,
                      const WeaponType& w, SoldierTarget* candidate) {
  if (team->currentActivity.kind == kActivityHide || v.smokeUsed != 0 ||
      v.threatFacing == kNoFacing)
    return false;
  const i32 threat = v.threatFacing & 127;
  const i32 direction = Map_FacingToDirection(threat);
  // Smoke needs either a vehicle singled out by the threat or a contact in the threat's direction.
  if (v.targetedByThreat != 1 && !((team->contactMask >> direction) & 1)) return false;
  const VehicleType* type = VehicleTypeOf(v);
  if (v.hullAimFacing != threat && type) {
    if (v.turretAimFacing == threat && type->value4 > 1) return false;
    if (ArcByte(*type, item) == 1 && (MountFacing(v, item.mount) & 127) == threat) return false;
  }
  i32 tile = static_cast<i32>(v.tile);
  i16 distance = 0;
  do {
    if (Map_StepPosition(static_cast<i8>(direction), &tile, nullptr, 0) != 1) return false;
    // Measured from the vehicle each time, and the loop goes on while the distance is not above
    // the least range: with a minimum of 20, the first tile at 21 or more is taken.
    distance =
        Map_PositionDistance(static_cast<i32>(v.tile), static_cast<i8>(v.subElement), tile, 5, 1);
  } while (distance <= w.minRange[kSmoke]);

  // Marks the smoke as spent, which the first test above checks, so later calls fire no more.
  v.smokeUsed = 1;
  candidate->slot = slot;
  candidate->ammo = kSmoke;
  candidate->targetSoldier = kNoSoldier;
  candidate->targetVehicle = kNoVehicle;
  candidate->targetTeam = kNoTeam;
  candidate->targetTile = static_cast<u32>(tile);
  candidate->targetSubElement = 5;
  candidate->range = distance;
  // Needs the target place and range filled in above, and must run before the copy, because
  // `StartFire` reads the soldier's own target.
  SOL_UpdateShotValues(s, &w, candidate);
  s->target = *candidate;
  StartFire(s, &w);
  return true;
}

}  // namespace

// The first slot that needs work wins, in the order repair, set up, reload, smoke. Nothing is done
// while moving.
bool SOL_WorkWeaponSlots(Team* team, Soldier* s, SoldierTarget* candidate, u8 moving) {
  if (!s || !candidate || moving != 0) return false;
  const bool vehicleTeam = team && IsVehicleTeam(*team);
  for (u8 slot = 0; slot < 5; ++slot) {
    WeaponItem* item = ItemInSlot(*s, slot);
    const WeaponType* w = item ? WeaponTypeOf(*item) : nullptr;
    if (!w) continue;
    // Vehicle crews tend only weapons that belong to a vehicle, not the ones they carry.
    if (vehicleTeam && item->vehicle == kNoVehicle) continue;
    Vehicle* v = VehicleOfItem(*item, s->player);
    // The first turret weapon, loaded with type 1 while type 0 is in store, is emptied. That
    // clears its loaded flag, so the reload branch below chooses ammunition afresh in the same
    // pass.
    if (v && item->mount == 1 && item->mountSeat == 0 && (item->flags & kLoaded) &&
        item->loadedAmmo == 1 && v->mountAmmo[1][0][0] > 0) {
      SOL_UnloadWeapon(s, item);
      candidate->targetTeam = kNoTeam;
    }
    if (item->flags & (kJammed | kBroken)) {
      SOL_StartRepair(s, slot);
      return true;
    }
    if (!(item->flags & kSetUp)) {
      StartSettingUp(s, w);
      return true;
    }
    // Slots 3 and 4 are repaired and set up but not reloaded here.
    if (slot > 2) continue;
    if (!(item->flags & kLoaded)) {
      candidate->slot = slot;
      u8 reason = 0;
      SOL_ChooseBestAmmo(team, s, candidate, &reason);
      s->fireStatus = reason;
      // With nothing suitable to load, the search moves on to the next slot and leaves the
      // soldier's own target untouched.
      if (reason == 26 || candidate->ammo == 255) continue;
      s->target = *candidate;
      // The result is final even when false: later slots are not tried in this call.
      return SOL_OperateWeapon(s);
    }
    if (item->loadedAmmo == kSmoke && vehicleTeam && v &&
        FireVehicleSmoke(s, team, *v, slot, *item, *w, candidate))
      return true;
  }
  return false;
}
