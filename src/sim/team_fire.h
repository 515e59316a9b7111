// What a team sees and what its fire does: line of sight with the key-member filter,
// fire effect on a team, firepower grades by range, weapon ranges of the order buttons.
#pragma once

#include "sim/sim.h"

// sightTiles (127 tiles, or null) and hindrance go to every terrain trace it makes.
bool TAI_CheckLineOfSight(Team* team, Team* target, Soldier* targetSoldier, u8 useMembers,
                          u8 keyMembersOnly, u32 tile, u8 subElement, u32* reachTile,
                          u8* reachSub, u32* farTile, u8* farSub, u32* sightTiles,
                          u32* hindrance);
// The armour mode.
u32 TAI_CanHurtVehicle(Team* team, Team* target);
// slot 255 and ammunition -1 mean any.
i32 TAI_MemberFireEffect(Soldier* soldier, i32 range, Team* target, u32 armourMode,
                         i32* topEffect, u8 slot, i8 ammunition);
i32 TAI_FireEffectOn(Team* team, Soldier* soldier, Team* target, i32 range, u8 weighArmour,
                     u8 slot, u8 facingArmour, i32* outChance, i8 ammunition);
// 0..512.
i32 TAI_FireEffectAt(Team* team, u32 fromTile, Team* target, u32 targetTile);
// 0..10.
u32 TAI_TeamFirepowerGrade(Team* team, i32 range, u32 mode);
void TAI_TeamFirepowerByRange(Team* team, u32 mode, u16 out[6]);
bool TAI_TeamCanFireAt(Team* team, u32 tile);
bool TAI_TeamFightsAtShortRange(Team* team);
WeaponItem* TAI_BestWeaponOfClass(Team* team, i32 weaponClass, i8 ammunition);
bool TAI_OrderWeaponRange(Team* team, u32 button, u16* outRange, u8 teamKind);
Team* TAI_NearestContactTeam(Team* team, Soldier* soldier, i16* outDistance);
bool TAI_TeamExposedToContacts(Team* team);
// 10, 7, 5, 2 or 0.
u32 TAI_BestRangeScore(Team* team, u32 mode, i16 distance);
