// The movement-class rules under the path costs: tile crossing times and the exits of a
// tile. Movement class 0..4 is a vehicle class, 255 a soldier on foot.
#pragma once

#include "sim/sim.h"

// Movement class of a team class; -1 for soldiers.
i8 INT_MoveClassOfTeamClass(i8 teamClass);
u32 INT_TileStepTime(i32 tile, u8 moveClass, u8 slow, i16 divisor);
// -1 off the map; 0 when another vehicle's footprint lies in the tile near an end.
u32 INT_TileStepTimeFine(i32 tile, i8 moveClass, i16 divisor, i32 tileA, u8 elementA,
                         i32 tileB, u8 elementB);
// The bits of a footprint mask in the tile that a vehicle at the end position does not
// cover.
u16 INT_FootprintMinusEnd(u16 mask, i32 tile, i32 endTile, u8 endElement);
// 1 when a mover of the class at (tile, element) may leave toward the direction; a sweep
// state 0 or 2 also tests the neighbouring direction it leans to.
u8 INT_TileExitOpen(i8 direction, i32 sweepState, i32 tile, u8 element, u8 moveClass);
// 1 when a soldier may pass round the tile's corner toward a diagonal.
u8 INT_DiagonalDetourOpen(i8 direction, i32 tile, u8 element);
