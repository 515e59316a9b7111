// Following a team's links to its type, soldiers, vehicle and weapon items. Each link is
// a slot index that may be empty or stale; these answer null then.
#pragma once

#include "sim/sim.h"

#include "data/data.h"

inline constexpr u16 kNoSoldier = 0xFFFF;

inline Soldier* TeamSoldier(const Team* team, u32 soldierSlot) {
  if (soldierSlot >= 0xFFFF || team->player >= kMaxPlayers) return nullptr;
  Soldier* soldiers = g_soldiers[team->player];
  if (!soldiers || soldierSlot >= static_cast<u32>(g_soldierCount[team->player])) return nullptr;
  return &soldiers[soldierSlot];
}

// The soldier of member slot k (0..27), or null for an empty slot.
inline Soldier* TeamMember(const Team* team, i32 k) {
  return TeamSoldier(team, team->members[k]);
}

inline Vehicle* TeamVehicle(const Team* team) {
  if (team->vehicle == 255 || team->player >= kMaxPlayers) return nullptr;
  Vehicle* vehicles = g_vehicles[team->player];
  if (!vehicles || team->vehicle >= g_vehicleCount[team->player]) return nullptr;
  return &vehicles[team->vehicle];
}

inline const VehicleType* TypeOfVehicle(const Vehicle* vehicle) {
  if (!vehicle || !g_vehicleTypes || vehicle->vehicleType < 0 ||
      vehicle->vehicleType >= g_vehicleTypeCount)
    return nullptr;
  return &g_vehicleTypes[vehicle->vehicleType];
}

inline const TeamType* TypeOfTeam(const Team* team) {
  if (team->side > 1 || !g_teamTypes[team->side] || team->teamType < 0 ||
      team->teamType >= g_teamTypeCount[team->side])
    return nullptr;
  return &g_teamTypes[team->side][team->teamType];
}

inline WeaponItem* ItemAt(i32 index) {
  if (!g_weaponItems || index < 0 || index >= g_weaponItemCount) return nullptr;
  return &g_weaponItems[index];
}

inline const WeaponType* TypeOfItem(const WeaponItem* item) {
  if (!item || !g_weaponTypes || item->weaponType >= static_cast<u32>(g_weaponTypeCount))
    return nullptr;
  return &g_weaponTypes[item->weaponType];
}

inline const WeaponType* WeaponTypeAt(i32 index) {
  if (!g_weaponTypes || index < 0 || index >= g_weaponTypeCount) return nullptr;
  return &g_weaponTypes[index];
}

// Kind 1, 2 or 13 and above with a vehicle.
inline bool IsMountedTeam(const Team* team) {
  return (team->teamKind == 1 || team->teamKind == 2 || team->teamKind >= 13) &&
         team->vehicle != 255;
}

inline bool IsGunCrewKind(u32 kind) { return kind >= 13 && kind <= 21; }

// A gun crew (kind 13..21) with a vehicle.
inline bool IsGunCrewTeam(const Team* team) {
  return IsGunCrewKind(team->teamKind) && team->vehicle != 255;
}

// Can act: a soldier type, health below 3, not captured or gone.
inline bool CanAct(const Soldier* s) {
  return s && s->soldierType != 255 && s->health < 3 && (s->state < 33 || s->state > 35);
}

// The leader kinds that never take the weapon or the key posts by kind alone.
inline bool IsLeaderKind(u32 kind) {
  switch (kind) {
    case 1: case 3: case 4: case 5: case 6: case 12: case 15: case 18: case 20: case 22:
    case 24: case 28:
      return true;
    default:
      return false;
  }
}
