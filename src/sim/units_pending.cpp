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

// Built in weapon_items.cpp, weapon_table.cpp, soldiers.cpp, soldier_cover.cpp and
// soldier_actions.cpp.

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

// ---------------------------------------------------------------------------
// Contact tables

TeamContactRecord* g_teamContacts[kMaxPlayers] = {};
i32 g_armourEdge[kMaxPlayers] = {};

i32 COM_AllocTeamContactTables() { return {}; }
void COM_FreeTeamContactTables() {}

