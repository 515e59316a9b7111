// Stand-ins for the unit rules of the simulation while they are being written: each
// answers nothing. The sections go as the rules arrive.
#include "sim/sim_local.h"

#include "app/app.h"
#include "front/front.h"

#include <cstdlib>

// The stand-ins ignore what they are given.
#pragma GCC diagnostic ignored "-Wunused-parameter"

// ---------------------------------------------------------------------------
// Weapon items and soldier services

WeaponItem* g_weaponItems = nullptr;
i32 g_weaponItemCount = 0;
i16 g_looseAmmo[kLooseAmmoSlots][5] = {};
u8 g_looseAmmoUsed[kLooseAmmoSlots] = {};

i32 SOL_AllocWeaponItems(i16 count) { return {}; }
void SOL_FreeWeaponItems() {}
void SOL_InitSoldierRecord(i16 index, u8 side, i8 player) {}
i32 SOL_SetupFirepowerAt(const SoldierSetup& soldier, i32 range, i32 targetKind) { return {}; }
void Weap_InitWeaponItem(i16 index) {}
void SOL_ResetEncumbrance(Soldier* soldier) {}
Soldier* SOL_FindSoldierAt(u32 tile, u8 subElement) { return nullptr; }
i32 SOL_HitChance(Soldier* firer, SoldierTarget* shot) { return {}; }
bool SOL_CanFireAtRange(Soldier* soldier, u8 slot, i32 targetTile) { return {}; }
i32 SOL_BestFirepowerAt(Soldier* soldier, i32 range, i32 targetKind) { return {}; }
bool SOL_HasAmmo(Soldier* soldier, i8 slot) { return {}; }
bool SOL_SlotHasAmmo(Vehicle* vehicle, i8 mount, i8 place) { return {}; }
u32 SOL_HealthWeight(Soldier* soldier) { return {}; }
i32 SOL_ConditionCode(Soldier* soldier) { return {}; }
bool SOL_InOwnZone(Soldier* soldier, i32 tile) { return {}; }
i32 SOL_RoleTextId(const SoldierSetup* soldier, const TeamType* teamType) { return {}; }
i32 SOL_AverageCover(Soldier* soldier) { return {}; }
u8 SOL_SoldiersInSight(Soldier* a, Soldier* b) { return {}; }
void SOL_StanceChanged(Soldier* soldier) {}
i32 SOL_VehicleCoverFor(Soldier* soldier, u8 direction, i32* cover, i32* protection) { return {}; }
void SOL_ElementCoverFor(Soldier* soldier, i32 tile, u8 subElement, u8 stance, u8 direction, u32 mode, i32* cover, i32* protection) {}
void SOL_DropWeapon(Soldier* soldier, WeaponItem* item, i8 slot, u8 keepAmmo) {}
void SOL_TakeWeapon(Soldier* soldier, WeaponItem* item, i8 slot) {}
void SOL_Surrender(Soldier* soldier, i8 captorPlayer, i16 captorTeam, u8 quiet) {}
void SOL_ChangeState(Soldier* soldier) {}
void SOL_SetRestAction(Soldier* soldier, u8 record) {}
bool SOL_SetStance(Soldier* soldier, u32 stance) { return {}; }
i32 COM_ActionCost(Soldier* soldier, i32 amount) { return {}; }

// ---------------------------------------------------------------------------
// Team totals, values and members: team_values.cpp, team_members.cpp

// ---------------------------------------------------------------------------
// Contact tables

TeamContactRecord* g_teamContacts[kMaxPlayers] = {};
i32 g_armourEdge[kMaxPlayers] = {};

i32 COM_AllocTeamContactTables() { return {}; }
void COM_FreeTeamContactTables() {}

