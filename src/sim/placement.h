// Putting teams on the map: members spread over spots around a place or a vehicle at
// one, their occupancy marks and the standing order to hold there (placement.cpp); and
// the start placement, which makes each team's AI unit and places every team at the
// start of a battle (start_placement.cpp).
#pragma once

#include "sim/sim.h"

// Placing and lifting (TAI_PlaceTeam and TAI_LiftTeam are in sim/sim.h)
// True when every member found a spot. A failed placement lifts the members again; a
// team that stood elsewhere on the map is put back there once (unless trying).
bool TAI_PlaceFootTeam(Team* team, u32 tile, u8 subElement);
// 1 placed, 0 no spot.
i32 TAI_PlaceVehicleTeam(Team* team, u32 tile, u8 subElement);
void TAI_LiftMembers(Team* team);
void TAI_LiftVehicle(Team* team);
// 1 placed at the best spot near the place, 0 none found.
i32 SOL_PlaceMemberNear(Team* team, Soldier* soldier, u32 tile, u8 subElement);
// Every member not near the team's goal is placed near it again.
void TAI_RegatherTeam(Team* team);

// The start placement
struct Battle;
// 1 when the last team placed was placed (1 too when none was), -1 when the strategic
// grid of the map cannot be had (then no unit is made).
i32 INT_StartPlacement(Battle* battle, const char* mapName);
// The same, keeping every team where it stands.
i32 INT_StartPlacementInPlace(Battle* battle, const char* mapName);
// The team's goal and activity go to the place and it is placed there without an order.
i32 INT_PlaceTeamAt(Team* team, i32 tile, u8 subElement, u8 flags);
