// Movement steps of soldiers and vehicles, what a moving team does to the ground, and
// the capture of victory locations (movement.cpp, vehicle_drive.cpp).
#pragma once

#include "sim/sim.h"

struct Battle;

// Clock units for a step with move code 19..21 to (tile, sub); 0 when barred.
i32 COM_StepDuration(Soldier* s, u32 moveKind, u32 tile, i8 sub, u8* outPosture, u32* outTile,
                     u8* outSub);
i32 COM_BaseStepTime(Soldier* s);
i32 COM_VehicleStepDuration(Vehicle* v, u32 tile, i8 sub, u8 dir, u8* out);
void COM_SoldierMoveStep(Battle* battle, Soldier* soldier);
void COM_VehicleDriveStep(Battle* battle, Soldier* driver, Vehicle* vehicle);
void COM_TurnVehicle(Vehicle* vehicle, Soldier* crewman);
i16 COM_VehicleRunsOver(Vehicle* vehicle, u32 tile, u8 sub);
void COM_VehicleOnElement(Team* team, u8 flag, u8 dir, u32 tile, u8 sub);
void COM_CrossElement(Team* team, u8 flag, u8 dir, u32 tile, u8 sub);
// A mine at the element goes off: a round of ammunition `ammo` of the second weapon item
// lands there.
void COM_MineGoesOff(u32 tile, u8 sub, u32 ammo);
void COM_CheckVictoryLocation(Battle* battle, Team* team);
i32 COM_PixelToElement(i32 x, i32 y);
