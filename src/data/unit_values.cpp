// Point values of soldiers and teams, and the weapons a team carries.
#include <algorithm>

#include "data/setup.h"

#include "core/int_helpers.h"
#include "core/traits.h"
#include "data/tables.h"

namespace {

constexpr u16 kNoMember = 65535;
constexpr i32 kPistolClass = 11;
constexpr u8 kSingleRoundFlag = 16;

// The side of a player outside network games: the number itself.
i32 PlayerSide(u8 player) { return player; }

// A null result stands for a side other than 0 or 1, a table that is not loaded, or a type outside
// it, so callers test one pointer and need no range checks of their own.
const TeamType* FindTeamType(u8 player, i32 type) {
  i32 side = PlayerSide(player);
  if (side < 0 || side > 1 || !g_teamTypes[side]) return nullptr;
  if (type < 0 || type >= g_teamTypeCount[side]) return nullptr;
  return &g_teamTypes[side][type];
}

const SoldierType* FindSoldierType(i32 type) {
  if (!g_soldierTypes || type < 0 || type >= g_soldierTypeCount) return nullptr;
  return &g_soldierTypes[type];
}

const VehicleType* FindVehicleType(i32 type) {
  if (!g_vehicleTypes || type < 0 || type >= g_vehicleTypeCount) return nullptr;
  return &g_vehicleTypes[type];
}

const i32* MountWeapons(const VehicleType& type, i32 mount) {
  return mount == 0 ? type.mount0WeaponType : type.mount1WeaponType;
}

// Held to two because MountWeapons knows just two arrays and answers with the second for any mount
// but 0.
i32 MountCount(const VehicleType& type) { return std::min<i32>(type.mountCount, 2); }

bool IsPistol(i32 weaponType) {
  return g_weaponTypes && weaponType >= 0 && weaponType < g_weaponTypeCount &&
         g_weaponTypes[weaponType].weaponClass == kPistolClass;
}

bool IsSingleRound(i32 weaponType) {
  return g_weaponTypes && weaponType >= 0 && weaponType < g_weaponTypeCount &&
         (g_weaponTypes[weaponType].flags & kSingleRoundFlag) != 0;
}

}  // namespace

// The same set of kinds as IsLeaderKind in units.cpp; a change here belongs there too.
// SCN_TeamEntryValue uses it to decide whether the man in slot 0 spares the team a ten percent
// cut.
bool SCN_IsMarkedKind(i32 kind) {
  switch (kind) {
    case 1: case 3: case 4: case 5: case 6: case 12: case 15: case 18: case 20: case 22:
    case 24: case 28:
      return true;
    default:
      return false;
  }
}

// Adds a bonus for the team's class and one for the member's kind to the base value, then scales
// the sum by (rating + 10) / 15, so a rating of 5 leaves it unchanged. An empty soldier type or an
// unknown team type is worth 0.
i32 SCN_SoldierValue(u8 player, i32 teamType, i32 soldierType, i32 memberKind, i32 attrE,
                     i32 attrBM, i32 battlesFought) {
  if (soldierType == 255) return 0;
  const SoldierType* soldier = FindSoldierType(soldierType);
  const TeamType* team = FindTeamType(player, teamType);
  if (!soldier || !team) return 0;

  i32 v = soldier->soldierBaseValue;
  // The classes listed here take a flat bonus and skip the teamKind scaling in the default branch.
  // There a base of 40 becomes 66 for kind 4 and 50 for kind 6, both rounded down.
  switch (team->teamClass) {
    case 11: case 12: case 13: case 19: v += 50; break;
    case 14: case 15: case 16: v += 30; break;
    case 8: v += 20; break;
    case 9: v += 45; break;
    default:
      if (INT_IsBonusTeamClass(static_cast<u8>(team->teamClass)))
        v += 40;
      else if (team->teamKind == 4)
        v = v * 5 / 3;
      else if (team->teamKind == 6)
        v = v * 5 / 4;
      break;
  }
  switch (memberKind) {
    case 1: v += 10; break;
    case 2: v += 3; break;
    case 3: v += 5; break;
    case 4: v += 30; break;
    case 5: v += 20; break;
    default: break;
  }
  i16 kept = static_cast<i16>(v);

  // Each battle takes 20 off, but never below half of attrBM: from 100, one battle leaves 80 and
  // three leave 50, not 40. SCN_BuildSoldiers sets the starting morale by the same formula.
  i32 m = std::max(attrBM / 2, attrBM - 20 * battlesFought);
  // Multiplies before dividing, so the ratio is not lost to integer division: a sum of 65 at
  // rating 8 gives 18 * 65 / 15 = 78.
  return (INT_TraitToRating((m + attrE) / 2) + 10) * kept / 15;
}

// Sums the members and the vehicle, then weights the total by team kind and snow gear. It also
// tidies the record: member links that lead to no usable soldier are cleared in place. An early
// return of 0 leaves *incomplete unwritten, so the caller must set it beforehand.
i32 SCN_TeamEntryValue(u8 player, SetupRecord* record, i32 team, bool* incomplete) {
  if (!record || team < 0 || team >= kSetupTeamEntries) return 0;
  SetupTeamEntry& entry = record->teams[team];
  const TeamType* type = FindTeamType(player, entry.teamType);
  if (entry.teamType < 0 || !type) return 0;

  i32 soldiers = 0;
  bool short_ = false;
  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    u16& member = entry.members[k];
    bool slotHasType = type->memberSoldierType[k] >= 0;
    if (member != kNoMember) {
      // The index is checked first, since the soldier array is read in the same expression.
      bool present = member < kSetupSoldierEntries &&
                     record->soldiers[member].soldierType != 255;
      if (present && slotHasType) {
        const SetupSoldierEntry& soldier = record->soldiers[member];
        // Priced by the soldier type the team's slot calls for; the soldier's own type is tested
        // only for being empty. His attributes and career do come from his entry.
        soldiers += SCN_SoldierValue(player, entry.teamType, type->memberSoldierType[k],
                                     type->memberKind[k], soldier.attrE, soldier.attrBM,
                                     soldier.career[7]);
        continue;
      }
      member = kNoMember;
    }
    // A slot the team type leaves unused never makes the team incomplete, whatever the record had
    // in it.
    if (slotHasType) short_ = true;
  }

  i32 vehicleValue = 0;
  if (entry.vehicle != 255 && entry.vehicle < kSetupVehicleEntries) {
    const SetupVehicleEntry& vehicle = record->vehicles[entry.vehicle];
    if (const VehicleType* vType = FindVehicleType(vehicle.vehicleType)) {
      vehicleValue = vType->value134;
      // A lost weapon marks the team incomplete but takes no points off.
      for (i32 mount = 0; mount < MountCount(*vType); ++mount)
        for (i32 j = 0; j < 3; ++j)
          if (MountWeapons(*vType, mount)[j] >= 0 && vehicle.weaponLost[mount][j] == 1)
            short_ = true;
      // The two states do not add up; immobilised wins. A value of 200 loses 20 when immobilised
      // or 10 when broken down, and a small value still loses at least 1.
      if (vehicle.startImmobilised) {
        vehicleValue -= std::max(1, vType->value134 / 10);
        short_ = true;
      } else if (vehicle.startBrokenDown) {
        vehicleValue -= std::max(1, vType->value134 / 20);
        short_ = true;
      }
    }
  }

  // Single precision throughout, as the rosters have always shown it.
  float x = static_cast<float>((soldiers + vehicleValue) * 0.1);
  // With soldiers and vehicle at 500, x is 50; kind 0 gives w = 80, and the last line returns 64,
  // or 54 without snow gear.
  float w;
  switch (type->teamKind) {
    case 0: w = 1.5f * x + 5.0f; break;
    case 1: w = 1.25f * x + 8.0f; break;
    case 2: w = 1.1f * x + 10.0f; break;
    default: {
      i32 leaderKind = type->memberKind[0];
      // A ten percent gain capped at 10 points, so the cap takes over once x passes 100: 150
      // becomes 160, not 165.
      if (leaderKind == 1 || leaderKind == 5)
        w = std::min(1.1f * x, x + 10.0f);
      else
        w = SCN_IsMarkedKind(leaderKind) ? x : 0.9f * x;
      break;
    }
  }
  if (type->snowGear == 0) w = w * 0.85f;
  if (incomplete) *incomplete = short_;
  return static_cast<i32>(w * 0.8f + 0.5f);
}

// Gives the weapon type an entry's soldier would use, or -1 for none. On foot it is the first
// weapon of his own type; in a vehicle his role picks a mounted weapon and his own weapons are
// ignored.
i32 SCN_GetEntryWeaponType(u8 player, const SetupRecord* record, i32 team, i32 soldier) {
  if (!record || team < 0 || soldier < 0) return -1;
  if (team >= kSetupTeamEntries || soldier >= kSetupSoldierEntries) return -1;
  const SetupTeamEntry& entry = record->teams[team];
  const SetupSoldierEntry& member = record->soldiers[soldier];

  if (entry.vehicle == 255) {
    const SoldierType* type = FindSoldierType(member.soldierType);
    if (!type) return -1;
    for (i32 j = 0; j < 3; ++j)
      if (type->weaponType[j] >= 0) return type->weaponType[j];
    return -1;
  }

  if (entry.vehicle >= kSetupVehicleEntries) return -1;
  const VehicleType* vType = FindVehicleType(record->vehicles[entry.vehicle].vehicleType);
  if (!vType) return -1;
  const TeamType* teamType = FindTeamType(player, entry.teamType);
  // An unknown team type counts as strength 0 and so passes the small-crew tests below.
  i32 fullStrength = teamType ? teamType->fullStrength : 0;
  bool twoMounts = vType->mountCount == 2;
  const i32* hull = vType->mount0WeaponType;
  const i32* turret = vType->mount1WeaponType;

  // In a two-mount vehicle, small crews cover more weapons: at full strength 3, roles 1 to 3 get
  // turret[1], while at 4 or more only role 6 has it. Role 10 gets hull[0] below strength 5; role
  // 11 gets it at any strength.
  switch (member.role) {
    case 1: case 2: case 3:
      if (!twoMounts) return hull[1];
      return fullStrength < 4 ? turret[1] : -1;
    case 4: return twoMounts ? turret[0] : hull[0];
    case 6: return twoMounts ? turret[1] : -1;
    case 10: return twoMounts && fullStrength < 5 ? hull[0] : -1;
    case 11: return twoMounts ? hull[0] : -1;
    default: return -1;
  }
}

// Expects free entries to hold -1. A type already listed only raises its count, so each type takes
// one entry.
void SCN_AddWeaponToList(i32 weaponType, WeaponList* list) {
  if (weaponType == -1 || !list) return;
  for (i32 i = 0; i < kWeaponListEntries; ++i)
    if (list->types[i] == weaponType) {
      ++list->counts[i];
      return;
    }
  for (i32 i = 0; i < kWeaponListEntries; ++i)
    if (list->types[i] == -1) {
      list->types[i] = weaponType;
      list->counts[i] = 1;
      return;
    }
  // A full list keeps the heavier weapons: a pistol gives way to anything else.
  if (IsPistol(weaponType)) return;
  // The first pistol entry is overwritten and its count is dropped; the newcomer starts at 1. With
  // no pistol in the list, the new weapon is left out.
  for (i32 i = 0; i < kWeaponListEntries; ++i)
    if (IsPistol(list->types[i])) {
      list->types[i] = weaponType;
      list->counts[i] = 1;
      return;
    }
}

// Works from the type tables alone, so it shows the team at full establishment, not its losses.
// The vehicle goes first, which gives its weapons first claim on the list's entries. An unknown
// team type leaves an empty list.
void SCN_CollectTeamTypeWeapons(u8 player, i32 teamType, WeaponList* list) {
  if (!list) return;
  *list = WeaponList{};
  // Zero is a valid weapon type, so the cleared list still needs -1 to mark its entries free.
  for (i32& type : list->types) type = -1;
  const TeamType* type = FindTeamType(player, teamType);
  if (!type) return;

  if (const VehicleType* vType = FindVehicleType(type->vehicleType))
    for (i32 mount = 0; mount < MountCount(*vType); ++mount)
      for (i32 j = 0; j < 3; ++j) SCN_AddWeaponToList(MountWeapons(*vType, mount)[j], list);

  for (i32 k = 0; k < kTeamMemberSlots; ++k) {
    const SoldierType* soldier = FindSoldierType(type->memberSoldierType[k]);
    if (!soldier) continue;
    for (i32 j = 0; j < 3; ++j) {
      i32 weapon = soldier->weaponType[j];
      if (weapon < 0) continue;
      // Ammunition of a single-round weapon is counted with the launcher and grenade totals, on
      // top of the weapon's own entry in the list.
      if (IsSingleRound(weapon)) {
        list->launcherHE += soldier->ammoUnits[j][1];
        list->grenadesAT += soldier->ammoUnits[j][2];
      }
      SCN_AddWeaponToList(weapon, list);
    }
    // Row 3 of ammoUnits has no weapon beside it, as the weapon loop stops at 2; its units go
    // straight into the grenade totals.
    list->grenadesHE += soldier->ammoUnits[3][1];
    list->grenadesAT += soldier->ammoUnits[3][2] + soldier->ammoUnits[3][4];
    list->grenadesSmoke += soldier->ammoUnits[3][3];
  }
}
