// The computer's support fire: the four slots the simulation's support driver switches,
// their arming after a rest, and the firings at what the computer's side sees.
#include "ai/ai_local.h"

#include "battle/battle.h"
#include "core/random.h"
#include "view/view.h"

namespace {

using Slot = AiCommander::SupportSlot;

// Decides when and where the computer's side calls support. Each slot carries enabled, armed and
// lastFired: enabling permits it, SAI_ArmSupport arms it once its rest has passed, and a firing
// disarms it and restarts the rest. Slots A and B go for the single heaviest enemy in contact, C
// and D for the enemy with the heaviest company around it. The firing functions do not test armed
// themselves, so the caller must do it first.
Slot& SlotA() { return g_aiCommander.support[kSupportSlotA]; }
Slot& SlotB() { return g_aiCommander.support[kSupportSlotB]; }
Slot& SlotC() { return g_aiCommander.support[kSupportSlotC]; }
Slot& SlotD() { return g_aiCommander.support[kSupportSlotD]; }

bool HasAiSide() { return g_aiCommander.aiSide <= 1; }

void Arm(Slot& slot, i32 rest) {
  // The comparison is strict and done in 64 bits so that the sum cannot wrap: a slot fired at 100
  // with a rest of 20 arms at 121, not at 120.
  if (slot.enabled && !slot.armed && static_cast<i64>(slot.lastFired) + rest < g_aiClock)
    slot.armed = 1;
}

void Enable(Slot& slot, i8 side) {
  if (side >= 0 && side == g_aiCommander.aiSide) slot.enabled = 1;
}

void Disable(Slot& slot, i8 side) {
  if (side >= 0 && side == g_aiCommander.aiSide) slot.enabled = 0;
}

bool IsCandidate(const AiUnit* u) { return u->isReal == 1 && (u->senseFlags & AIS_IN_CONTACT); }

// What a seen enemy unit is worth as a strike's target, in 16 bits.
i16 Weight(const AiUnit* u) {
  const i32 soft = u->firepowerSoft;
  i16 w = static_cast<i16>(u->firepowerArmour > soft ? u->firepowerArmour : soft);
  const u8 side = g_aiCommander.aiSide;
  const u8 t = u->taskType;
  // The side indexes forces, so callers check HasAiSide first. With class 1 units in the
  // computer's force, gun types weigh half as much again, 30 becoming 45; without them, class 1
  // types gain a quarter, 30 becoming 37.
  if (g_aiCommander.forces[side].unitsByClass[1] > 0) {
    if (Ai_IsGunTaskType(t)) w = static_cast<i16>(static_cast<i16>(w * 3) / 2);
  } else if (Ai_IsClass1TaskType(t)) {
    w = static_cast<i16>(static_cast<i16>(w * 5) / 4);
  }
  return w;
}

AiUnit* Candidates() {
  const u8 enemy = g_aiCommander.enemySide;
  return enemy <= 1 ? g_aiSideUnits[enemy] : nullptr;
}

void StrikePoint(const AiUnit* u, i32* x, i32* y) {
  *x = 0;
  *y = 0;
  if (u->location && u->location->tileIndex >= 0)
    MapView_ElementCellCentre(static_cast<u32>(u->location->tileIndex), u->location->tilePos, x,
                              y);
}

// The seen unit with the most units of weight round it; null when none is seen.
AiUnit* BestCluster() {
  AiUnit* best = nullptr;
  i32 bestScore = 0;
  for (AiUnit* u = Candidates(); u; u = u->nextRealOfSide) {
    if (!IsCandidate(u)) continue;
    // The flat 10 makes numbers count: three adjacent units of weight 0 score 30, a lone one of
    // weight 150 only 25. Ties keep the earlier unit.
    i32 score = Weight(u) / 10 + 10;
    for (const AiUnit* v = Candidates(); v; v = v->nextRealOfSide)
      if (v != u && IsCandidate(v) && Ai_CellDistance(u->location, v->location) <= 1)
        score += Weight(v) / 10 + 10;
    if (score > bestScore) {
      best = u;
      bestScore = score;
    }
  }
  return best;
}

void FireAtCluster(Slot& slot, i32 (*call)(i8 side, i32 x, i32 y)) {
  if (!HasAiSide()) return;
  if (const AiUnit* target = BestCluster()) {
    i32 x, y;
    StrikePoint(target, &x, &y);
    const i8 side = static_cast<i8>(g_aiCommander.aiSide);
    uimodes_ShowMarkSmoke(x, y, side);
    if (call) call(side, x, y);
    // Only a strike that found a target uses up the enabling; otherwise the slot just rests and
    // can arm again.
    slot.enabled = 0;
  }
  slot.armed = 0;
  slot.lastFired = g_aiClock;
}

}  // namespace

void SAI_ArmSupport() {
  Arm(SlotA(), 20);
  Arm(SlotB(), 20);
  Arm(SlotC(), 10);
  Arm(SlotD(), 10);
}

void SAI_EnableSupportA(i8 side) {
  Ai_Hook("hook SAI_EnableSupportA %d", side);
  Enable(SlotA(), side);
}
void SAI_EnableSupportB(i8 side) {
  Ai_Hook("hook SAI_EnableSupportB %d", side);
  Enable(SlotB(), side);
}
void SAI_EnableSupportC(i8 side) {
  Ai_Hook("hook SAI_EnableSupportC %d", side);
  Enable(SlotC(), side);
}
void SAI_EnableSupportD(i8 side) {
  Ai_Hook("hook SAI_EnableSupportD %d", side);
  Enable(SlotD(), side);
}
void SAI_DisableSupportA(i8 side) {
  Ai_Hook("hook SAI_DisableSupportA %d", side);
  Disable(SlotA(), side);
}
void SAI_DisableSupportB(i8 side) {
  Ai_Hook("hook SAI_DisableSupportB %d", side);
  Disable(SlotB(), side);
}
void SAI_DisableSupportC(i8 side) {
  Ai_Hook("hook SAI_DisableSupportC %d", side);
  Disable(SlotC(), side);
}
void SAI_DisableSupportD(i8 side) {
  Ai_Hook("hook SAI_DisableSupportD %d", side);
  Disable(SlotD(), side);
}

void SAI_FireSupportAB(i32 kind) {
  if (!HasAiSide()) return;
  AiUnit* target = nullptr;
  i16 best = 0;
  for (AiUnit* u = Candidates(); u; u = u->nextRealOfSide) {
    if (!IsCandidate(u)) continue;
    const i16 w = Weight(u);
    if (w > best) {
      best = w;
      target = u;
    }
  }
  // An unarmed target is no aircraft's: the slot waits armed for a better one.
  if (!target) return;
  // The chance is best in 256: a weight of 64 passes one time in four, 256 or more every time. A
  // failed roll returns before the slot is touched, so it stays armed.
  if ((Rand_Aux() & 255) >= best) return;
  i32 x, y;
  StrikePoint(target, &x, &y);
  const i8 side = static_cast<i8>(g_aiCommander.aiSide);
  Slot* slot = nullptr;
  if (kind == 6) {
    uimodes_StartPlanePass(x, y, side);
    slot = &SlotA();
  } else if (kind == 7) {
    uimodes_StartCasPass(x, y, side);
    slot = &SlotB();
  }
  // Any other kind starts no pass and leaves the slots as they were.
  if (!slot) return;
  slot->armed = 0;
  slot->lastFired = g_aiClock;
}

void SAI_FireSupportC() { FireAtCluster(SlotC(), g_aiSim.callOnCallStrike); }
void SAI_FireSupportD() { FireAtCluster(SlotD(), g_aiSim.callMortarStrike); }
