// What the effect spots share with the stand-ins for the spot visuals and the computer
// opponent's fire grid.
#pragma once

#include "sim/sim.h"

// The spot's visual starts (stand-in: records the index, traces the call).
void INT_StartEffectSpot(i32 index);
// The computer opponent's cell of the tile learns of the fire (stand-in, as above).
void INT_UpdateAiCellFire(u32 tile);

// The last operand each stand-in had and how often it was called.
extern i32 g_hookStartEffectSpotCalls;
extern i32 g_hookStartEffectSpotIndex;
extern i32 g_hookUpdateAiCellFireCalls;
extern u32 g_hookUpdateAiCellFireTile;
