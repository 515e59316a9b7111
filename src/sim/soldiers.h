// Weapon items, the loose-ammunition pool and the soldier services the rest of the
// simulation shares: hit chance, firepower, cover, putting down and taking up weapons,
// surrender, leaving the battle; and the rest and stance changes of the action records.
#pragma once

#include "sim/sim.h"

constexpr i32 kLooseAmmoSlots = 20;
// Units per ammunition type 0..4 of the rounds put down with a weapon, and the in-use
// flags.
extern i16 g_looseAmmo[kLooseAmmoSlots][5];
extern u8 g_looseAmmoUsed[kLooseAmmoSlots];

void Weap_InitWeaponItem(i16 index);
void SOL_ResetEncumbrance(Soldier* soldier);

// Queries
Soldier* SOL_FindSoldierAt(u32 tile, u8 subElement);
// 0..511.
i32 SOL_HitChance(Soldier* firer, SoldierTarget* shot);
// slot 255: any of slots 0..3; targetTile -1: none.
bool SOL_CanFireAtRange(Soldier* soldier, u8 slot, i32 targetTile);
i32 SOL_BestFirepowerAt(Soldier* soldier, i32 range, i32 targetKind);
// The weapon and ammunition pairs the soldier can fire now, whatever the range: at most
// kReadyWeaponsMax. SOL_BestFirepowerAt is SOL_BestOfReadyWeaponsAt over them, so a caller
// asking about many ranges reads the soldier's weapons once.
struct ReadyWeapon {
  const WeaponType* type;
  i32 ammo;
};
constexpr i32 kReadyWeaponsMax = 4 * 5;
i32 SOL_ReadyWeapons(Soldier* soldier, ReadyWeapon* ready);
i32 SOL_BestOfReadyWeaponsAt(const Soldier* soldier, const ReadyWeapon* ready, i32 count,
                             i32 range, i32 targetKind);
// slot -1: any of slots 0..3.
bool SOL_HasAmmo(Soldier* soldier, i8 slot);
bool SOL_SlotHasAmmo(Vehicle* vehicle, i8 mount, i8 place);
bool SOL_InOwnZone(Soldier* soldier, i32 tile);
// A resource text id.
i32 SOL_RoleTextId(const SoldierSetup* soldier, const TeamType* teamType);
u8 SOL_SoldiersInSight(Soldier* a, Soldier* b);

// Cover and protection in the ten directions (0..7 compass, 8 above, 9 below).
void SOL_StanceChanged(Soldier* soldier);
i32 SOL_VehicleCoverFor(Soldier* soldier, u8 direction, i32* cover, i32* protection);
void SOL_ElementCoverFor(Soldier* soldier, i32 tile, u8 subElement, u8 stance, u8 direction,
                         u32 mode, i32* cover, i32* protection);
// The same for directions 0..7 at once; a place off the map or of no element type leaves
// both arrays as they were.
void SOL_ElementCoverAround(Soldier* soldier, i32 tile, u8 subElement, u8 stance, u32 mode,
                            i32 cover[8], i32 protection[8]);

// Changes
void SOL_DropWeapon(Soldier* soldier, WeaponItem* item, i8 slot, u8 keepAmmo);
void SOL_TakeWeapon(Soldier* soldier, WeaponItem* item, i8 slot);
// captorTeam -1: none.
void SOL_Surrender(Soldier* soldier, i8 captorPlayer, i16 captorTeam, u8 quiet);
// The soldier leaves the battle.
void SOL_ChangeState(Soldier* soldier);

// The action records: record 0 the legs, 1 the hands.
void SOL_SetRestAction(Soldier* soldier, u8 record);
// Starts a stance change on the leg record; false when nothing had to change.
bool SOL_SetStance(Soldier* soldier, u32 stance);
// amount + encumbranceLoad x amount / (attrP / 10 + 1), at least 1; 0 for amount 0.
i32 COM_ActionCost(Soldier* soldier, i32 amount);
