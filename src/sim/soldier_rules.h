// What the soldier services share: looking up a soldier's team, vehicle and weapons
// through the slot links, the team classes, and the ammunition supply test.
#pragma once

#include "sim/sim_local.h"

#include "data/data.h"

namespace sol {

inline Team* TeamOf(i32 player, i32 team) {
  if (player < 0 || player >= kMaxPlayers || !g_teams[player]) return nullptr;
  if (team < 0 || team >= g_teamCapacity[player]) return nullptr;
  return &g_teams[player][team];
}

inline Team* TeamOf(const Soldier* s) { return TeamOf(s->player, s->team); }

inline Soldier* SoldierOf(i32 player, i32 slot) {
  if (player < 0 || player >= kMaxPlayers || !g_soldiers[player]) return nullptr;
  if (slot < 0 || slot >= g_soldierCount[player]) return nullptr;
  return &g_soldiers[player][slot];
}

inline Vehicle* VehicleOf(const Team* team) {
  if (!team || team->vehicle == 255 || !g_vehicles[team->player]) return nullptr;
  if (team->vehicle >= g_vehicleCount[team->player]) return nullptr;
  return &g_vehicles[team->player][team->vehicle];
}

// Kind 1, 2 or 13 and above, with a vehicle.
inline bool IsMountedTeam(const Team* team) {
  return team && team->vehicle != 255 &&
         (team->teamKind == 1 || team->teamKind == 2 || team->teamKind >= 13);
}

// Kind 1, 2 or 22 and above, with a vehicle.
inline bool IsVehicleTeam(const Team* team) {
  return team && team->vehicle != 255 &&
         (team->teamKind == 1 || team->teamKind == 2 || team->teamKind >= 22);
}

inline WeaponItem* ItemAt(i32 index) {
  if (!g_weaponItems || index < 0 || index >= g_weaponItemCount) return nullptr;
  return &g_weaponItems[index];
}

// The item in weapon slot 0..4; none for an empty slot.
inline WeaponItem* ItemInSlot(const Soldier* s, i32 slot) {
  if (slot < 0 || slot > 4) return nullptr;
  return ItemAt(static_cast<u16>(s->weaponSlots[slot]) == 0xFFFF ? -1 : s->weaponSlots[slot]);
}

inline const WeaponType* WeaponTypeAt(i64 type) {
  if (!g_weaponTypes || type < 0 || type >= g_weaponTypeCount) return nullptr;
  return &g_weaponTypes[type];
}

inline const WeaponType* TypeOf(const WeaponItem* item) {
  return item ? WeaponTypeAt(static_cast<i32>(item->weaponType)) : nullptr;
}

inline Vehicle* VehicleOfItem(const WeaponItem* item, i32 player) {
  if (item->vehicle == 255 || player < 0 || player >= kMaxPlayers || !g_vehicles[player])
    return nullptr;
  if (item->vehicle >= g_vehicleCount[player]) return nullptr;
  return &g_vehicles[player][item->vehicle];
}

// Whether the item in the soldier's slot 0..3 is supplied with ammunition type a: his
// reserve for a hand weapon, the vehicle's stock for a mounted one, or rounds in the
// weapon loaded with a. With chamberedOnly, rounds count only when one is chambered.
inline bool Supplied(const Soldier* s, i32 slot, const WeaponItem* item, i32 a,
                     bool chamberedOnly = false) {
  if (item->vehicle == 255) {
    if (slot >= 0 && slot < 4 && s->reserveAmmo[slot][a] > 0) return true;
  } else if (const Vehicle* v = VehicleOfItem(item, s->player)) {
    if (item->mount < 2 && item->mountSeat < 3 && v->mountAmmo[item->mount][item->mountSeat][a] > 0)
      return true;
  }
  const bool holdsRounds =
      (item->flags & 8) || (!chamberedOnly && item->roundsLoaded != 0);
  return holdsRounds && item->loadedAmmo == a;
}

}  // namespace sol
