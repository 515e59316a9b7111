// The rest and stance changes of a soldier's action records, and the cost of an action
// for a loaded soldier.
#include "sim/team_access.h"

#include <algorithm>

namespace {

SoldierAction& Record(Soldier* s, u8 record) { return record == 0 ? s->legAction : s->handAction; }

void StartAt(Soldier* s, SoldierAction& a) {
  a.targetTile = s->tile;
  a.targetSubElement = s->subElement;
  a.direction = s->facing;
}

// The slot the hands hold at rest: the first carried of 0 and 1, then 2 and the slot-3
// HE reserve, which a vehicle's crew does not take up; none at all for a mounted crew.
u8 SlotInHand(const Soldier* s) {
  if (team_access::ItemInSlot(*s, 0)) return 0;
  if (team_access::ItemInSlot(*s, 1)) return 1;
  const Team* team = team_access::TeamOf(*s);
  const bool vehicleTeam = team_access::IsVehicleTeam(team);
  if (!vehicleTeam && team_access::ItemInSlot(*s, 2)) return 2;
  if (!vehicleTeam && s->reserveAmmo[3][1] > 0) return 3;
  return team_access::IsMounted(team) ? 255 : 4;
}

}  // namespace

void SOL_SetRestAction(Soldier* s, u8 record) {
  SoldierAction& a = Record(s, record);
  if (a.code != 1) {
    ++a.sequence;
    a.elapsed = 0;
  }
  a.code = 1;
  a.duration = 100 - s->attrP / 10;
  StartAt(s, a);
  if (record != 0) {
    const bool outOfAmmo = team_access::ItemInSlot(*s, s->target.slot) && s->fireStatus == 26;
    if (!outOfAmmo && s->fireStatus != 19) {
      const u8 slot = SlotInHand(s);
      s->target.slot = slot;
      if (slot != 255) {
        const WeaponItem* item = team_access::ItemInSlot(*s, slot);
        s->target.ammo = item ? static_cast<u8>(item->loadedAmmo) : 255;
        s->target.fireMode = 0;
        s->target.targetSoldier = 0xFFFF;
        s->target.targetVehicle = 255;
      }
    }
  }
  if (s->suppression == 4) a.code = 2;  // a cowering soldier cowers instead
}

bool SOL_SetStance(Soldier* s, u32 stance) {
  u32 code = 4;
  i32 extra = 0;
  if (stance == 1) {
    code = 5;
    extra = s->stance == 0 ? 10 : 0;
  } else if (stance == 2) {
    code = 6;
    extra = s->stance == 0 ? 14 : 4;
  }
  SoldierAction& a = s->legAction;
  if (a.code == code || s->stance == stance) return false;
  a.code = code;
  a.duration = 2 + ((512 - s->attrI) >> 7) + extra;
  ++a.sequence;
  a.elapsed = 0;
  StartAt(s, a);
  return true;
}

i32 COM_ActionCost(Soldier* s, i32 amount) {
  if (amount == 0) return 0;
  // attrP comes from the set-up files; a negative one must not make the divisor 0.
  const i32 divisor = std::max(1, s->attrP / 10 + 1);
  const i64 cost = amount + static_cast<i64>(s->encumbranceLoad) * amount / divisor;
  return static_cast<i32>(std::clamp<i64>(cost, 1, INT32_MAX));
}
