// Whether a side has lost, and whether both sides asked to end the battle.
#include "sim/sim_local.h"

#include "data/data.h"

namespace {

// Battle statuses that end the battle as a loss of side 0, and of side 1.
bool IsLossOf(u8 side, u8 status) {
  if (side == 0) return status == 2 || status == 4 || status == 14;
  return status == 3 || status == 5 || status == 15;
}

constexpr i32 kScoreNowWord = 10;

}  // namespace

bool INT_SideHasLost(const Battle* battle, u8 side, u8 ignoreScore) {
  if (!battle || side > 1) return false;
  if (IsLossOf(side, battle->status)) return true;
  const u8 other = static_cast<u8>(1 - side);
  return ignoreScore == 0 && battle->resultRecords[side][kScoreNowWord] == 0 &&
         !IsLossOf(other, battle->status);
}

bool INT_BothSidesEndRequested(const Battle* battle, u32* outWaiting) {
  if (battle && battle->endRequest[0] && battle->endRequest[1]) return true;
  if (outWaiting) *outWaiting = battle && battle->endRequest[0] ? 2 : 1;
  return false;
}
