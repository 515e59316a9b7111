// The crew of a vehicle or towed gun: the crew step that drives the vehicle one element
// at a time and lays the hull or turret (crew.cpp, the driver in crew_drive.cpp), and
// the follow-up that decides whether each crewman shows himself outside the armour.
#pragma once

#include "sim/sim.h"

// The crew step of a soldier whose team has a vehicle; true when it started a hand
// action (Drive or Rotate).
bool SOL_CrewThink(Soldier* soldier);
// Sets the crewExposed byte of the soldier's seat; nothing for one who holds no seat.
void SOL_CrewAfterThink(Soldier* soldier);
// The showing byte of seat `slot` by the crewman's weapon.
void SOL_CrewWeaponChoice(Soldier* soldier, i16 slot, Vehicle* vehicle);

// Drive state 3 (slow), 4 or 5 (fast).
u32 SOL_CrewDriveSpeed(Team* team, i16 distance);
// The next drive step toward the vehicle's destination, searched round the wanted
// facing. The outputs are normally the vehicle's own front and step fields: the search
// reads the front it has chosen so far through them. A vehicle stands at the middle of
// its element, so a position has no finer offsets here.
void SOL_CrewFindDriveStep(Vehicle* vehicle, u16 facing, u32 driveState, u32* frontTile,
                           u8* frontSubElement, i32* stepDuration, i16* driveDirection);
// Which of the two headings beside `direction` lead somewhere (clockwise: right); at
// most one flag stays set.
void SOL_CrewSideChoice(Vehicle* vehicle, u32 tile, u8 subElement, u8 direction, i8 teamClass,
                        u8 clockwiseFirst, u8* clockwise, u8* anticlockwise);
bool SOL_CrewShouldReverse(Vehicle* vehicle, u32 driveState, i16 distance, u16 facing);
// mode 1 reverse, 2 stop and turn, 3..5 forward at that drive state.
bool SOL_CrewDriveOrTurn(Soldier* soldier, Vehicle* vehicle, u32 mode);
bool SOL_CrewStartDrive(Soldier* soldier, Vehicle* vehicle, u32 driveState);
// Sets the goal facing of mount 0 (hull) or 1 (turret) and turns it.
bool SOL_CrewAimGun(Team* team, Soldier* soldier, Vehicle* vehicle, u8 mount);
bool SOL_CrewTurnStep(Soldier* soldier, Vehicle* vehicle, u8 mount);
