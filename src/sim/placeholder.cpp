// Stand-ins for simulation operations: an effect spot reset that only marks the spot
// free, and bridges that tell nobody yet.
#include "sim/sim_local.h"

void Weap_ResetEffectSlot(i32 index) {
  if (!g_effectSlots || index < 0 || index >= kEffectSlotCount) return;
  EffectSlot& slot = g_effectSlots[index];
  slot.tile = 0xFFFFFFFFu;
  slot.subElement = 255;
  slot.level = 0;
  slot.startLevel = 0;
  slot.spread = 0;
  slot.extra = 0;
  slot.kind = 0;
  slot.timeLeft = 0;
  slot.lifetime = 0;
}

void INT_PumpDuringStep() {}
void INT_TileChanged(i32, bool, u8) {}
