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
// Team composition, seats, firepower; sight and fire effect

void TAI_InitTeamRecord(i16 index, u8 side, i8 player) {}
void TAI_RedistributeWeapons(Team* team) {}
void TAI_ReseatVehicleCrew(Team* team) {}
void TAI_AssignCrewSeats(Team* team) {}
bool TAI_CrewmanTakesGun(Vehicle* vehicle, WeaponItem* item, Soldier* soldier) { return {}; }
void TAI_ShareAmmoLoad(Team* team) {}
void TAI_ApplyMoraleShock(Team* team, i32 amount, u32 level) {}
void TAI_NoteIncomingFire(Team* shooter, Team* target, i8 direction) {}
i32 TAI_TeamFirepower(Team* team, u8 reduce) { return {}; }
bool TAI_CheckLineOfSight(Team* team, Team* target, Soldier* targetSoldier, u8 useMembers, u8 keyMembersOnly, u32 tile, u8 subElement, u32* reachTile, u8* reachSub, u32* farTile, u8* farSub, u32* sightTiles, u32* hindrance) { return {}; }
u32 TAI_CanHurtVehicle(Team* team, Team* target) { return {}; }
i32 TAI_MemberFireEffect(Soldier* soldier, i32 range, Team* target, u32 armourMode, i32* topEffect, u8 slot, i8 ammunition) { return {}; }
i32 TAI_FireEffectOn(Team* team, Soldier* soldier, Team* target, i32 range, u8 weighArmour, u8 slot, u8 facingArmour, i32* outChance, i8 ammunition) { return {}; }
i32 TAI_FireEffectAt(Team* team, u32 fromTile, Team* target, u32 targetTile) { return {}; }
u32 TAI_TeamFirepowerGrade(Team* team, i32 range, u32 mode) { return {}; }
void TAI_TeamFirepowerByRange(Team* team, u32 mode, u16 out[6]) {}
bool TAI_TeamCanFireAt(Team* team, u32 tile) { return {}; }
bool TAI_TeamFightsAtShortRange(Team* team) { return {}; }
WeaponItem* TAI_BestWeaponOfClass(Team* team, i32 weaponClass, i8 ammunition) { return nullptr; }
bool TAI_OrderWeaponRange(Team* team, u32 button, u16* outRange, u8 teamKind) { return {}; }
Team* TAI_NearestContactTeam(Team* team, Soldier* soldier, i16* outDistance) { return nullptr; }
bool TAI_TeamExposedToContacts(Team* team) { return {}; }
u32 TAI_BestRangeScore(Team* team, u32 mode, i16 distance) { return {}; }

// ---------------------------------------------------------------------------
// Team totals, values and members: team_values.cpp, team_members.cpp
