// What the two files of the vehicle rules share: lookups of a vehicle's type, crew team,
// seated crewmen and mounted weapons that answer null for anything the tables lack.
#pragma once

#include "sim/sim_local.h"

#include "data/data.h"

const VehicleType* Veh_TypeOf(const Vehicle* vehicle);
Team* Veh_CrewTeamOf(const Vehicle* vehicle);
// The soldier of a member or seat slot of the vehicle's player; null for none.
Soldier* Veh_PlayerSoldier(const Vehicle* vehicle, i32 slot);
Soldier* Veh_SeatedSoldier(const Vehicle* vehicle, i32 seat);
WeaponItem* Veh_MountItem(const Vehicle* vehicle, i32 mount, i32 place);
const WeaponType* Veh_ItemWeaponType(const WeaponItem* item);
const ElementType* Veh_ElementAt(i32 tile, u8 sub);
bool Veh_OnMap(i32 tile);

// Team orders 11 (Sneak), 14 (Move) and 18 (Run).
inline bool Veh_IsMoveKind(u32 kind) { return kind == 11 || kind == 14 || kind == 18; }
// One whole compass direction round; directions stay 0..7.
inline i32 Veh_Clockwise(i32 d, i32 steps = 1) { return (d + steps) & 7; }
inline i32 Veh_Anticlockwise(i32 d, i32 steps = 1) { return (d - steps) & 7; }
inline i32 Veh_HullDirection(const Vehicle* vehicle) {
  return Map_FacingToDirection(vehicle->hullFacing);
}
