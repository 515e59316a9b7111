// Stand-ins for simulation operations: bridges that tell nobody yet.
#include "sim/sim_local.h"
#include "sim/weapons_local.h"

#include "platform/platform.h"

// Two of these bridges do nothing; the other two each count their calls, keep the latest argument
// in globals and write a trace line, and none of the four changes any simulation state.
void INT_PumpDuringStep() {}
void INT_TileChanged(i32, bool, u8) {}

i32 g_hookStartEffectSpotCalls = 0;
i32 g_hookStartEffectSpotIndex = -1;
i32 g_hookUpdateAiCellFireCalls = 0;
u32 g_hookUpdateAiCellFireTile = 0;

void INT_StartEffectSpot(i32 index) {
  ++g_hookStartEffectSpotCalls;
  g_hookStartEffectSpotIndex = index;
  sys::trace("hook INT_StartEffectSpot %d", index);
}

void INT_UpdateAiCellFire(u32 tile) {
  ++g_hookUpdateAiCellFireCalls;
  g_hookUpdateAiCellFireTile = tile;
  sys::trace("hook INT_UpdateAiCellFire %u", tile);
}
