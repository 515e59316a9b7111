// Vehicle rules: records, crew seats and duties, armour and damage, weapons, ground and
// movement tests, cover (vehicles.cpp, vehicle_ground.cpp).
#pragma once

#include "sim/sim.h"

// A gun crew (kind 13..21) with a vehicle.
bool TAI_IsVehicleCrewTeam(Team* team);

// Crew: seats 0..6, 7 not seated.
i16 Veh_CrewSlotOf(Soldier* soldier, Vehicle* vehicle);
void Veh_PlaceCrewman(Vehicle* vehicle, Soldier* soldier, i16 seat, i32 mode, u32 duration);
void Veh_SeatCrew(Vehicle* vehicle, u32 mode, i32 duration);
bool Veh_CanFireWeaponInHand(Vehicle* vehicle, Soldier* soldier);

// Armour and damage
// Face 0..6.
u32 Veh_ArmourFacing(Vehicle* vehicle, i8 mount, u32 direction);
i32 Veh_ArmourToward(Vehicle* vehicle, u8 direction, i8 armourKind);
i32 Veh_GunPenetrationAt(Vehicle* vehicle, u32 distance);
// 1 when the vehicle has just been destroyed.
u8 Veh_ApplyDamage(Vehicle* vehicle, i8 mount, u8 result, u8 quiet);

// Weapons and ammunition
bool Veh_HasWorkingWeapon(Vehicle* vehicle);
bool Veh_HasAmmo(Vehicle* vehicle);
bool Veh_FindWeaponPlace(Vehicle* vehicle, u16 item, u8* mount, u8* place);

// Ground and movement
bool Veh_CanCrossElement(Vehicle* vehicle, i32 tile, i8 sub, u8 mode);
u8 Veh_CanMoveTo(Vehicle* vehicle, u32 tile, u8 sub, u32 direction, u32 hullDirection,
                 u16* score);
bool Veh_TeamAtWaypoint(Vehicle* vehicle, i16 waypoint);
bool Veh_BehindWall(Vehicle* vehicle, i32 direction, i8 flag);
u8 Veh_GroundHeightAt(i8 vehicleType, u32 tile, u32 sub, u32 direction2, u32 direction1,
                      u8* wall, u8* sunk);
void Veh_UpdateGroundHeights(Vehicle* vehicle);
void Veh_TurnToward(Vehicle* vehicle, i8 mount, i32 facing, u8 goalOnly);

// Cover
void Veh_CoverAt(Vehicle* vehicle, u32 tile, u32 sub, u32 direction, i32* cover,
                 i32* protection);
// The same, for a place the vehicle was just found to fit at (`Veh_MayEnter` true with
// its hull direction and with the facing of its crew team `team`, the map unchanged since).
void Veh_CoverAtEntered(Vehicle* vehicle, u32 tile, u32 sub, u32 direction, const Team* team,
                        i32* cover, i32* protection);
void Veh_CoverAround(i16 elementType, u32 direction, u32 tile, u32 sub, i32* cover,
                     i32* protection);
void Veh_Update(Vehicle* vehicle);
i32 Veh_PositionScore(Vehicle* vehicle, u32 tile, u32 sub);
u8 Veh_SightToSoldier(Vehicle* vehicle, Soldier* soldier);
