// The weapon-item table, the loose-ammunition pool, encumbrance, and putting weapons
// down and taking them up.
#include "sim/team_access.h"

#include "net/net.h"

#include <cstdlib>
#include <cstring>

// Keeps the weapon-item table and a fixed pool of loose-ammunition records, and moves weapons
// between a soldier's slots and the ground. Putting down a weapon that belongs to no vehicle can
// park its reserve counts in a pool record, whose index stays in the item. Taking the weapon up
// copies the counts back and frees the record. Either way the soldier's load is worked out again
// before soldier and item are sent over the network.
WeaponItem* g_weaponItems = nullptr;
i32 g_weaponItemCount = 0;
i16 g_looseAmmo[kLooseAmmoSlots][5] = {};
u8 g_looseAmmoUsed[kLooseAmmoSlots] = {};

void SOL_FreeWeaponItems() {
  std::free(g_weaponItems);
  g_weaponItems = nullptr;
  g_weaponItemCount = 0;
}

void Weap_InitWeaponItem(i16 index) {
  WeaponItem* item = team_access::ItemAt(index);
  if (!item) return;
  item->index = index;
  item->weaponType = 0xFFFFFFFF;
  item->groundTile = 0xFFFFFFFF;
  item->holder = 0xFFFF;
  item->crew = 0xFFFF;
  item->looseAmmoSlot = 255;
  item->mount = 255;
  item->mountSeat = 255;
  // "Set up" survives a reset; the vehicle byte is the creator's to set.
  item->flags &= ~u32{1 | 2 | 4 | 8};
  item->loadedAmmo = -1;
  item->roundsLoaded = 0;
  item->wear = 0;
}

// With a base load of 100, three reserve magazines of weight 4 and a weapon of weight 20, the
// result is 132. Vehicle weapons and slot 4 add nothing.
void SOL_ResetEncumbrance(Soldier* soldier) {
  i32 load = soldier->baseLoad;
  for (i32 slot = 0; slot < 4; ++slot) {
    const WeaponItem* item = team_access::ItemInSlot(*soldier, slot);
    if (!item || item->vehicle != 255) continue;
    const WeaponType* type = team_access::WeaponTypeOf(item);
    if (!type) continue;
    for (i32 a = 0; a < 5; ++a) load += soldier->reserveAmmo[slot][a] * type->magazineWeight;
    // The weapon's own weight has no column of its own: it is the fifth further value.
    if (item->holder == static_cast<u16>(soldier->index)) load += type->value113[4];
  }
  soldier->encumbrance = static_cast<i16>(load);
  soldier->encumbranceLoad = soldier->encumbrance;
}

void SOL_DropWeapon(Soldier* soldier, WeaponItem* item, i8 slot, u8 keepAmmo) {
  if (slot >= 0 && slot <= 4) soldier->weaponSlots[slot] = static_cast<i16>(0xFFFF);
  if (item->vehicle == 255) {
    const bool hasReserve = slot >= 0 && slot < 4;
    // Slot 0 parks its reserve whatever `keepAmmo` says; slots 1 to 3 only when it is 1. Slot 4
    // has no reserve row, so it must not index one.
    if (hasReserve && (slot == 0 || keepAmmo == 1)) {
      i32 k = 0;
      while (k < kLooseAmmoSlots && g_looseAmmoUsed[k]) ++k;
      if (k < kLooseAmmoSlots) {
        g_looseAmmoUsed[k] = 1;
        std::memcpy(g_looseAmmo[k], soldier->reserveAmmo[slot], sizeof g_looseAmmo[k]);
      }
      item->looseAmmoSlot = static_cast<u8>(k);
    }
    if (hasReserve) std::memset(soldier->reserveAmmo[slot], 0, sizeof soldier->reserveAmmo[slot]);
  }
  item->groundTile = soldier->tile;
  item->holder = 0xFFFF;
  item->crew = 0xFFFF;
  SOL_ResetEncumbrance(soldier);
  net_SendSoldierUpdate(soldier);
  net_SendWeaponUpdate(item);
}

void SOL_TakeWeapon(Soldier* soldier, WeaponItem* item, i8 slot) {
  if (slot < 0 || slot > 4) return;
  soldier->weaponSlots[slot] = item->index;
  if (item->vehicle == 255) {
    // Read before `looseAmmoSlot` is reset below, or the parked counts could not be found.
    const u8 k = item->looseAmmoSlot;
    if (k < kLooseAmmoSlots && slot < 4) {
      std::memcpy(soldier->reserveAmmo[slot], g_looseAmmo[k], sizeof g_looseAmmo[k]);
      std::memset(g_looseAmmo[k], 0, sizeof g_looseAmmo[k]);
      g_looseAmmoUsed[k] = 0;
    }
    item->crew = slot == 0 ? static_cast<u16>(soldier->team) : u16{0xFFFF};
  }
  // Must be set before the load is worked out, which counts the weapon's own weight only for its
  // holder.
  item->holder = static_cast<u16>(soldier->index);
  item->looseAmmoSlot = 255;
  item->groundTile = 0xFFFFFFFF;
  SOL_ResetEncumbrance(soldier);
  net_SendSoldierUpdate(soldier);
  net_SendWeaponUpdate(item);
}
