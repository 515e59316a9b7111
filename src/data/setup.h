// Set-up records: the set-up parts of soldiers, teams and vehicles as stored, the
// set-up entries of a player's force, and unit values.
#pragma once

#include "data/data.h"

#include "app/app.h"
#include "sim/sim.h"

// ===========================================================================
// Set-up parts (records.cpp)

// Little-endian, field by field, reserved bytes included.
void SCN_WriteSoldierSetup(const SoldierSetup& part, u8* out);
void SCN_ReadSoldierSetup(const u8* in, SoldierSetup* part);
void SCN_WriteTeamSetup(const TeamSetup& part, u8* out);
void SCN_ReadTeamSetup(const u8* in, TeamSetup* part);
void SCN_WriteVehicleSetup(const VehicleSetup& part, u8* out);
void SCN_ReadVehicleSetup(const u8* in, VehicleSetup* part);

// ===========================================================================
// Set-up soldier and team entries (setup.cpp)

constexpr i32 kSetupSoldierEntries = 420;
constexpr i32 kSetupVehicleEntries = 15;
constexpr i32 kSetupTeamEntries = 15;
constexpr i32 kSetupRecordBytes = 65352;

struct SetupSoldierEntry : SoldierSetup {
  u16 index;
  u8 player;
  u8 headReserved;
};

struct SetupVehicleEntry : VehicleSetup {
  u8 index;
  u8 player;
  u8 headReserved[2];
};

struct SetupTeamEntry : TeamSetup {
  u16 index;
  u8 player;
  u8 headReserved;
  u8 active;  // 1 when added
  u8 tailReserved[3];
};

// One player's force before a battle. Counts are the highest used entry + 1.
struct SetupRecord {
  SetupSoldierEntry soldiers[kSetupSoldierEntries];
  i16 soldierCount;
  u8 reserved62162[2];
  SetupVehicleEntry vehicles[kSetupVehicleEntries];
  u8 vehicleCount;
  u8 reserved63425[3];
  SetupTeamEntry teams[kSetupTeamEntries];
  i16 teamCount;
  u8 reserved65350[2];
};

// The stored form (records.cpp): kSetupRecordBytes, little-endian, reserved bytes included.
void SCN_WriteSetupRecord(const SetupRecord& record, u8* out);
void SCN_ReadSetupRecord(const u8* in, SetupRecord* record);

void SCN_ResetSetupRecord(u8 player, SetupRecord* record);
// The new team entry, -1 when all are used.
i32 SCN_AddSetupTeam(i16 teamType, u8 player, SetupRecord* record, u32 tag);
// 1 when at least one member was added.
i32 SCN_FillSetupTeam(i32 team, SetupRecord* record, i32 experienceRating, i32 moraleRating,
                      bool spread);
// The new soldier entry, -1 when all are used.
i32 SCN_AddSetupSoldier(SetupRecord* record, u8 soldierType, u32 memberKind, i8 nationality,
                        i32 teamKind, i32 experienceRating, i32 moraleRating, bool spread);
void SCN_FillSoldierEntry(SoldierSetup* entry, i8 nationality, u32 memberKind, u8 soldierType,
                          i8 rank, i32 experienceRating, i32 moraleRating, bool spread);
void SCN_PickSoldierName(i8 nationality, SoldierSetup* entry);

// Bit n of g_nameUsed[k]: a soldier of nationality n drew name k (1..999).
extern u8 g_nameUsed[1000];
void SCN_ClearNameFlags();

void SCN_UpdateSetupTeam(i32 team, SetupRecord* record);
bool SCN_RemoveSetupSoldier(i32 soldier, SetupRecord* record);
bool SCN_RemoveSetupVehicle(u8 vehicle, SetupRecord* record);
bool SCN_MoveMemberToOtherTeam(i32 team, i32 position, SetupRecord* record);
// True when the whole team went.
bool SCN_TryDisbandSetupTeam(i32 team, SetupRecord* record);
bool SCN_DisbandSetupTeam(i32 team, SetupRecord* record);
void SCN_SortSetupTeams(SetupRecord* record);
// The team's entry in the destination, -1 when the destination cannot take it.
i32 SCN_MoveSetupTeam(i32 team, SetupRecord* destination, SetupRecord* source);
void SCN_SetTeamEntryName(u8 player, SetupTeamEntry* entry);

// ===========================================================================
// Unit values and weapon lists (unit_values.cpp)

constexpr i32 kWeaponListEntries = 6;

struct WeaponList {
  i32 types[kWeaponListEntries];   // in order of first appearance; -1 free
  u16 counts[kWeaponListEntries];
  u16 grenadesHE;     // ammunition slot 3, type 1
  u16 grenadesAT;     // slot 3 types 2 and 4, and type 2 of single-round weapons
  u16 grenadesSmoke;  // slot 3, type 3
  u16 launcherHE;     // type 1 of single-round weapons
};

// Member kinds that count a team at its plain value.
bool SCN_IsMarkedKind(i32 kind);
// 0 for soldier type 255.
i32 SCN_SoldierValue(u8 player, i32 teamType, i32 soldierType, i32 memberKind, i32 attrE,
                     i32 attrBM, i32 battlesFought);
// Empties the entry's member positions whose soldier is gone or whose slot has no
// soldier type. incomplete may be null; it is not written for an entry without a type.
i32 SCN_TeamEntryValue(u8 player, SetupRecord* record, i32 team, bool* incomplete);
// -1 when team or soldier is -1 or the soldier carries nothing.
i32 SCN_GetEntryWeaponType(u8 player, const SetupRecord* record, i32 team, i32 soldier);
// The team type at full strength.
void SCN_CollectTeamTypeWeapons(u8 player, i32 teamType, WeaponList* list);
void SCN_AddWeaponToList(i32 weaponType, WeaponList* list);
