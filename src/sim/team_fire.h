// What a team sees and what its fire does: line of sight with the key-member filter,
// fire effect on a team, firepower grades by range, weapon ranges of the order buttons.
#pragma once

#include "sim/sim.h"

// slot 255 and ammunition -1 mean any.
i32 TAI_MemberFireEffect(Soldier* soldier, i32 range, Team* target, u32 armourMode,
                         i32* topEffect, u8 slot, i8 ammunition);
void TAI_TeamFirepowerByRange(Team* team, u32 mode, u16 out[6]);
bool TAI_TeamFightsAtShortRange(Team* team);
WeaponItem* TAI_BestWeaponOfClass(Team* team, i32 weaponClass, i8 ammunition);
Team* TAI_NearestContactTeam(Team* team, Soldier* soldier, i16* outDistance);
bool TAI_TeamExposedToContacts(Team* team);
// 10, 7, 5, 2 or 0.
u32 TAI_BestRangeScore(Team* team, u32 mode, i16 distance);
