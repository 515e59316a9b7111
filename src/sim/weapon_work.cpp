// Working the weapon: the hand actions that set up, load, aim, fire, reload and repair,
// and taking the load out of a weapon.
#include "data/data.h"
#include "sim/sim_local.h"
#include "sim/team_access.h"

using namespace team_access;

namespace {

constexpr u32 kLoaded = 8;
constexpr u16 kNoTeam = 0xFFFF;
constexpr u8 kSmoke = 3;

Team* TeamOfSoldier(const Soldier* s) {
  return s->team >= 0 ? TeamAt(s->player, s->team) : nullptr;
}

WeaponItem* ItemInSlot(const Soldier* s, u32 slot) {
  return slot < 5 ? ItemAt(s->weaponSlots[slot]) : nullptr;
}

// The vehicle a mounted item sits on: the one the soldier's team works.
Vehicle* VehicleOfItem(const Team* team, const WeaponItem& item) {
  if (!team || item.vehicle == kNoVehicle || team->vehicle != item.vehicle) return nullptr;
  return VehicleOf(*team);
}

Soldier* SecondKeyMember(const Team* team) {
  return team && team->assistant >= 0 ? SoldierAt(team->player, static_cast<u32>(team->assistant))
                                      : nullptr;
}

bool LoaderWorking(const Team* team) {
  const Soldier* loader = SecondKeyMember(team);
  return loader && loader->handAction.code == SOL_ACT_LOADER;
}

void Begin(Soldier* s, u32 code, i32 duration, u32 fireStatus) {
  SoldierAction& a = s->handAction;
  a.code = code;
  a.duration = duration;
  a.elapsed = 0;
  ++a.sequence;
  s->fireStatus = fireStatus;
}

void RestHands(Soldier* s) { SOL_SetRestAction(s, 1); }

bool StartSettingUp(Soldier* s, const WeaponType* w) {
  if (!w) return false;
  i32 duration;
  if ((w->weaponClass == 7 || w->weaponClass == 8) && s->moveDistance < 6)
    duration = s->moveDistance * 50;
  else
    duration = Rand_Next() % 2 + ((512 - s->attrE) >> 7) + w->setupTime;
  Begin(s, SOL_ACT_SETTING_UP, duration, 27);
  return true;
}

bool StartLoad(Soldier* s, const WeaponType* w) {
  const WeaponItem* item = ItemInSlot(s, s->target.slot);
  if (!w || !item || item->roundsLoaded < 1) {
    RestHands(s);
    return false;
  }
  const i32 base = item->loadedAmmo == kSmoke ? w->loadTimeSlot3 : w->loadTime;
  Begin(s, SOL_ACT_LOAD, Rand_Next() % 2 + ((512 - s->attrE) >> 7) + base, 2);
  return true;
}

bool StartAim(Soldier* s) {
  const WeaponItem* item = ItemInSlot(s, s->target.slot);
  const WeaponType* w = item ? WeaponTypeOf(*item) : nullptr;
  const SoldierTarget& t = s->target;
  if (!w || !Weap_CanReach(*w, static_cast<i32>(t.fireMode), t.ammo, t.range)) {
    RestHands(s);
    return false;
  }
  Begin(s, SOL_ACT_AIM, Rand_Next() % 2 + ((512 - s->attrI) >> 6) + 20, 1);
  return true;
}

bool StartReload(Soldier* s, const WeaponType* w) {
  if (!w) return false;
  const WeaponItem* item = ItemInSlot(s, s->target.slot);
  // Early in the battle a change of ammunition is only a swap of magazines.
  if (g_battleClock < 30 && item && item->lastAmmoType != static_cast<i8>(s->target.ammo)) {
    Begin(s, SOL_ACT_RELOAD, 2, 2);
    return true;
  }
  i32 d = w->loadTimeSlot3 + Rand_Next() % 5 + ((512 - s->attrE) >> 6);
  const Team* team = TeamOfSoldier(s);
  if (team) {
    if (Kind(*team) == 5) {
      if (w->weaponClass != 4) {
        if (!LoaderWorking(team)) d *= 2;
      } else if (LoaderWorking(team)) {
        d = 2 * d / 3;
      }
    } else if (IsGunCrew(*team)) {
      const TeamType* type = TypeOf(*team);
      const i32 full = type ? type->fullStrength : 0;
      // A type without a full strength has no shortfall to make up.
      if (full > 0) d += d * 3 * (full - team->memberCount) / full;
    } else if (IsVehicleTeam(*team)) {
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
  Team* team = TeamOfSoldier(s);
  if (s->handAction.code == SOL_ACT_AIM && t.targetTeam == kNoTeam && t.blind == 0 &&
      !SOL_CheckLineOfFire(team, s, &t, t.targetTile, t.targetSubElement, 2, 1)) {
    RestHands(s);
    return false;
  }
  const u32 status = t.targetTeam != kNoTeam ? 4 : (t.blind ? 6 : 5);
  Begin(s, SOL_ACT_FIRE, w->fireCycle == 2 ? w->fireTime >> 1 : w->fireTime, status);
  if (team && team->currentActivity.targetTeam == kNoTeam && t.targetTeam != kNoTeam) {
    team->currentActivity.targetTeam = t.targetTeam;
    team->currentActivity.targetPlayer = t.targetPlayer;
  }
  return true;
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
  Begin(soldier, SOL_ACT_REPAIR, Rand_Next() % 10 + ((512 - soldier->attrE) >> 5) + 50, 20);
  soldier->target.slot = slot;
}

void SOL_UnloadWeapon(Soldier* soldier, WeaponItem* item) {
  if (!soldier || !item || !(item->flags & kLoaded)) return;
  item->flags &= ~kLoaded;
  item->roundsLoaded = 0;
  const i32 a = item->loadedAmmo;
  if (a < 0 || a > 4) return;
  if (item->vehicle == kNoVehicle) {
    for (i32 slot = 0; slot < 4; ++slot)
      if (soldier->weaponSlots[slot] == item->index) {
        ++soldier->reserveAmmo[slot][a];
        return;
      }
    return;
  }
  Vehicle* v = VehicleOfItem(TeamOfSoldier(soldier), *item);
  if (v && item->mount < 2 && item->mountSeat < 3) ++v->mountAmmo[item->mount][item->mountSeat][a];
}
