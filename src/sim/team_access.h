// Lookups that the simulation's rules share: soldiers, teams, vehicles, weapon items and
// types by their indices (each checked against its table), the team classes by kind,
// and the ammunition supply test.
#pragma once

#include "sim/sim_local.h"

#include "data/data.h"

namespace team_access {

constexpr u16 kNoSoldier = 0xFFFF;
constexpr u8 kNoVehicle = 255;

inline Soldier* SoldierAt(u8 player, u32 index) {
  if (player >= kMaxPlayers || !g_soldiers[player]) return nullptr;
  if (index >= static_cast<u32>(g_soldierCount[player] > 0 ? g_soldierCount[player] : 0))
    return nullptr;
  return &g_soldiers[player][index];
}

inline Soldier* MemberAt(const Team& team, i32 slot) {
  if (slot < 0 || slot >= kTeamMemberSlots || team.members[slot] == kNoSoldier) return nullptr;
  return SoldierAt(team.player, team.members[slot]);
}

inline Team* TeamAt(u8 player, i32 index) {
  if (player >= kMaxPlayers || !g_teams[player] || index < 0) return nullptr;
  if (index >= g_teamCapacity[player] && index >= g_teamCount[player]) return nullptr;
  return &g_teams[player][index];
}

inline Vehicle* VehicleOf(const Team& team) {
  if (team.vehicle == kNoVehicle || team.player >= kMaxPlayers || !g_vehicles[team.player])
    return nullptr;
  if (team.vehicle >= g_vehicleCount[team.player]) return nullptr;
  return &g_vehicles[team.player][team.vehicle];
}

inline const VehicleType* VehicleTypeOf(const Vehicle& vehicle) {
  if (!g_vehicleTypes || vehicle.vehicleType < 0 || vehicle.vehicleType >= g_vehicleTypeCount)
    return nullptr;
  return &g_vehicleTypes[vehicle.vehicleType];
}

inline const TeamType* TypeOf(const Team& team) {
  if (team.side > 1 || !g_teamTypes[team.side] || team.teamType < 0 ||
      team.teamType >= g_teamTypeCount[team.side])
    return nullptr;
  return &g_teamTypes[team.side][team.teamType];
}

inline WeaponItem* ItemAt(i32 index) {
  if (!g_weaponItems || index < 0 || index >= g_weaponItemCount) return nullptr;
  return &g_weaponItems[index];
}

inline const WeaponType* WeaponTypeOf(const WeaponItem& item) {
  if (!g_weaponTypes || item.weaponType >= static_cast<u32>(g_weaponTypeCount)) return nullptr;
  return &g_weaponTypes[item.weaponType];
}

inline Team* TeamOf(const Soldier& soldier) { return TeamAt(soldier.player, soldier.team); }

inline Vehicle* VehicleAt(u8 player, u32 index) {
  if (player >= kMaxPlayers || !g_vehicles[player] || index >= g_vehicleCount[player])
    return nullptr;
  return &g_vehicles[player][index];
}

// The vehicle a mounted weapon item sits on; null for a hand weapon.
inline Vehicle* VehicleOfItem(const WeaponItem& item, u8 player) {
  return item.vehicle == kNoVehicle ? nullptr : VehicleAt(player, item.vehicle);
}

inline const WeaponType* WeaponTypeAt(i64 type) {
  if (!g_weaponTypes || type < 0 || type >= g_weaponTypeCount) return nullptr;
  return &g_weaponTypes[type];
}

// The item in weapon slot 0..4; null for an empty slot.
inline WeaponItem* ItemInSlot(const Soldier& soldier, i32 slot) {
  if (slot < 0 || slot > 4) return nullptr;
  return ItemAt(soldier.weaponSlots[slot]);
}

// Forms for a link that may already have come back null.
inline Vehicle* VehicleOf(const Team* team) { return team ? VehicleOf(*team) : nullptr; }
inline const VehicleType* VehicleTypeOf(const Vehicle* vehicle) {
  return vehicle ? VehicleTypeOf(*vehicle) : nullptr;
}
inline const WeaponType* WeaponTypeOf(const WeaponItem* item) {
  return item ? WeaponTypeOf(*item) : nullptr;
}

// The kind as the rules compare it: -1 for an unset kind.
inline i32 Kind(const Team& team) { return static_cast<i32>(team.teamKind); }

// Kind 1, 2 or 13 and above, with a vehicle.
inline bool IsMounted(const Team& team) {
  const i32 k = Kind(team);
  return (k == 1 || k == 2 || k >= 13) && team.vehicle != kNoVehicle;
}
// Kind 1, 2 or 22 and above, with a vehicle.
inline bool IsVehicleTeam(const Team& team) {
  const i32 k = Kind(team);
  return (k == 1 || k == 2 || k >= 22) && team.vehicle != kNoVehicle;
}
// Kind 13..21, with a vehicle.
inline bool IsGunCrew(const Team& team) {
  const i32 k = Kind(team);
  return k >= 13 && k <= 21 && team.vehicle != kNoVehicle;
}

inline bool IsMounted(const Team* team) { return team && IsMounted(*team); }
inline bool IsVehicleTeam(const Team* team) { return team && IsVehicleTeam(*team); }

inline bool IsGunCrewKind(u32 kind) { return kind >= 13 && kind <= 21; }

// The leader kinds that never take the weapon or the key posts by kind alone.
inline bool IsLeaderKind(u32 kind) { return SCN_IsMarkedKind(static_cast<i32>(kind)); }

// Can act: a soldier type, health below 3, not captured or gone.
inline bool CanAct(const Soldier* s) {
  return s && s->soldierType != 255 && s->health < 3 && (s->state < 33 || s->state > 35);
}

inline bool IsActive(const Team& team) { return team.status == 0 || team.status == 6; }
inline bool OnMap(const Team& team) { return team.teamType != -1; }

// Bits 24..27 of the stress word.
inline u32 ReactionLevel(const Team& team) { return (team.stressWord >> 24) & 0xF; }

inline bool TileOnMap(u32 tile) {
  return g_mapTiles && tile < static_cast<u32>(g_mapTileCount > 0 ? g_mapTileCount : 0);
}

// A vehicle stands somewhere while its footprint is marked at its place: a lifted vehicle
// keeps its last tile but stands nowhere.
inline bool Stands(const Vehicle& vehicle) {
  return TileOnMap(vehicle.tile) &&
         Map_OccupancyAt(static_cast<i32>(vehicle.tile), static_cast<i8>(vehicle.subElement), 1) == 3;
}

// The MTile record holding the tile; null off the map.
inline MTile* MTileOf(u32 tile) {
  if (!TileOnMap(tile) || !g_mTiles || g_mapWidth < 3) return nullptr;
  const i32 column = static_cast<i32>(tile) % g_mapWidth;
  const i32 row = static_cast<i32>(tile) / g_mapWidth;
  const i32 index = (row / 3) * (g_mapWidth / 3) + column / 3;
  if (column / 3 >= g_mapWidth / 3 || index >= g_mTileCount) return nullptr;
  return &g_mTiles[index];
}

// Whether the item in the soldier's slot 0..3 is supplied with ammunition type a: his
// reserve for a hand weapon, the vehicle's stock for a mounted one, or rounds in the
// weapon loaded with a. With chamberedOnly, rounds count only when one is chambered.
inline bool Supplied(const Soldier& s, i32 slot, const WeaponItem& item, i32 a,
                     bool chamberedOnly = false) {
  if (item.vehicle == kNoVehicle) {
    if (slot >= 0 && slot < 4 && s.reserveAmmo[slot][a] > 0) return true;
  } else if (const Vehicle* v = VehicleOfItem(item, s.player)) {
    if (item.mount < 2 && item.mountSeat < 3 && v->mountAmmo[item.mount][item.mountSeat][a] > 0)
      return true;
  }
  const bool holdsRounds = (item.flags & 8) || (!chamberedOnly && item.roundsLoaded != 0);
  return holdsRounds && item.loadedAmmo == a;
}

// The team's contact record; null when the tables do not hold it.
inline TeamContactRecord* ContactRecordOf(const Team& team) {
  if (team.player >= kMaxPlayers || !g_teamContacts[team.player]) return nullptr;
  if (team.index < 0 || team.index >= g_teamCapacity[team.player]) return nullptr;
  return &g_teamContacts[team.player][team.index];
}

// The entry of the team's contact record about enemy team t of player q; null when the
// tables do not hold it.
inline TeamContactEntry* ContactEntryOf(const Team& team, i32 q, i32 t) {
  TeamContactRecord* record = ContactRecordOf(team);
  if (!record || q < 0 || q >= kMaxPlayers || t < 0 || !record->entries[q]) return nullptr;
  i32 capacity = 0;
  for (i32 p = 0; p < kMaxPlayers; ++p)
    if (g_teamCapacity[p] > capacity) capacity = g_teamCapacity[p];
  return t < capacity ? &record->entries[q][t] : nullptr;
}

// The element type at a place; null off the map, for a sub-element above 15 or an id
// outside the table.
inline const ElementType* ElementAt(u32 tile, u8 sub) {
  if (!g_elementTypes || !TileOnMap(tile) || sub > 15) return nullptr;
  const i16 id = Map_ElementTypeAt(static_cast<i32>(tile), sub);
  if (id < 0 || id >= g_elementTypeCount) return nullptr;
  return &g_elementTypes[id];
}

}  // namespace team_access
