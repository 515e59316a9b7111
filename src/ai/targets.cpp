// Target choice: every unit of a side picks one enemy, the side's units spread over the
// enemies by load; and the balance of an engagement, also with one unit standing elsewhere.
#include "ai/ai_local.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Pairs units with enemies and sums up what the pairing is worth. A round in SAI_ChooseTargets
// gives every unit an assumed place, marks who may be considered, lists each chooser's possible
// targets and lets the choosers pick in turn, each pick raising the load on its target. The
// results stay on the units (target, attackerLoad, assumedLocation), where the firepower sum and
// the count of targeted units read them. SAI_EvaluateAt builds on such a finished round, moves one
// unit, redoes the affected choices and puts the targets back.
constexpr i32 kBuckets = 10;  // 0 (no possible target) .. 9 and more
constexpr u32 kLowestLevel = 7;

// Below half of the maximum, exactly (no truncated half).
bool BelowHalf(i32 value, i32 max) { return 2 * value < max; }

// What a chooser adds to its target's load: a weakened unit counts half.
i16 AttackerWeight(const AiUnit* unit) {
  // With a maximum of 25, a value of 12 is below half (24 < 25) and weighs 1, while 13 weighs 2.
  return BelowHalf(unit->firepowerArmour, unit->maxFirepowerArmour) ? 1 : 2;
}

bool IsLightAntiArmour(i32 t) { return t == 4 || (t >= 14 && t <= 16); }

// The cell's centre, position 5: where a unit counts in an evaluation.
void SetAssumedCell(AiUnit* unit, const AiLocation* place) {
  // A null or off-grid place resets the assumed location, so no cell from an earlier evaluation
  // lingers.
  if (place && Ai_CellInGrid(place))
    Ai_LocationInitCell(&unit->assumedLocation, place->cellX, place->cellY, -1, 5, nullptr);
  else
    Ai_LocationInit(&unit->assumedLocation);
}

// Both real: the simulation's contacts; otherwise the cells' sets at the assumed places.
bool SeeEachOtherAssumed(const AiUnit* a, const AiUnit* b) {
  if (a->isReal && b->isReal) return Ai_UnitsSeeEachOther(a, b);
  return Ai_CellsSeeEachOther(&a->assumedLocation, &b->assumedLocation, a->isVehicle,
                              b->isVehicle);
}

i32 TargetBonus(i32 w, i32 e) {
  // w is the chooser's task type, e the enemy's. The first family that matches w decides, so types
  // 4 and 14 to 16 never reach the later tests.
  if (IsLightAntiArmour(w)) {
    if (Ai_IsClass1TaskType(e)) return 100;
    if (Ai_IsVehicleTaskType(e)) return 50;
    return 0;
  }
  if (Ai_IsClass1TaskType(w)) {
    if (Ai_IsClass1TaskType(e) || Ai_IsGunTaskType(e)) return 100;
    if (e == 4) return 50;
    if (Ai_IsVehicleTaskType(e)) return 30;
    return 0;
  }
  if (Ai_IsVehicleTaskType(w)) {
    if (Ai_IsGunTaskType(e)) return 100;
    if (e == 4) return 50;
  }
  return 0;
}

std::vector<AiUnit*> AllUnits() {
  std::vector<AiUnit*> units;
  for (AiUnit* u = g_aiUnits; u; u = u->next) units.push_back(u);
  return units;
}

std::vector<AiUnit*> SideUnits(i32 side) {
  std::vector<AiUnit*> units;
  if (!Ai_IsSide(side)) return units;
  for (AiUnit* u = g_aiSideAllUnits[side]; u; u = u->nextOfSide) units.push_back(u);
  return units;
}

// A friend's place counts when it lies within one cell of L.
bool NearL(const AiLocation* place, const AiLocation* L) {
  return place && Ai_CellInGrid(place) && Ai_WithinCells(place, L, 1);
}

const AiLocation* LegDestination(const AiUnit* friendUnit) {
  const AiGoal* task = friendUnit->taskGoal;
  return task && task->type == GOAL_MOVE_LEG ? task->destination : nullptr;
}

// The enemy sees the unit standing at its assumed place, with at least the lowest level
// of fire on it there.
bool CoversAssumed(const AiUnit* enemy, const AiUnit* unit) {
  if (!Ai_CellsSeeEachOther(&enemy->assumedLocation, &unit->assumedLocation, enemy->isVehicle,
                            unit->isVehicle))
    return false;
  return Ai_UnitFirepowerLevel(enemy, enemy->taskType, &enemy->assumedLocation, unit,
                               unit->taskType, &unit->assumedLocation) >= kLowestLevel;
}

void ChooseAgain(AiUnit* unit) {
  // Only real enemies are listed. If none qualifies, SAI_PickTarget leaves the unit's present
  // target as it was.
  SAI_ListTargets(unit, 1, 1);
  SAI_PickTarget(unit);
  Ai_FreeTargetList(unit);
}

}  // namespace

void Ai_FreeTargetList(AiUnit* unit) {
  if (!unit) return;
  auto* entry = static_cast<AiTargetEntry*>(unit->targetList);
  while (entry) {
    AiTargetEntry* next = entry->next;
    delete entry;
    entry = next;
  }
  unit->targetList = nullptr;
}

AiUnit* SAI_TargetFor(AiUnit* unit, i32 realOnly, i32 knownChoosers) {
  if (!unit) return nullptr;
  // This runs a whole round for the unit's player, so the targets, loads and assumed places of
  // other units are overwritten too. The two switches change places in the call.
  return SAI_ChooseTargets(unit, unit->player, knownChoosers, realOnly, 0);
}

AiUnit* SAI_ChooseTargets(AiUnit* unit, i32 player, i32 knownChoosers, i32 realOnly,
                          i32 planned) {
  // Every unit is prepared before the first listing, because SAI_ListTargets reads the enemies'
  // assumed places and AIU_EVALUATED marks. With planned set, the player's units count at the
  // destination of their move or manoeuvre.
  for (AiUnit* w = g_aiUnits; w; w = w->next) {
    const AiGoal* goal = w->goal;
    if (w->player == player && planned && goal &&
        (goal->type == GOAL_MOVE || goal->type == GOAL_MANOEUVRE) &&
        Ai_CellInGrid(goal->destination)) {
      SetAssumedCell(w, goal->destination);
      w->assumedFacing = -2;
    } else {
      SetAssumedCell(w, w->location);
      w->assumedFacing = w->facing;
    }
    if (w->player == player) {
      w->target = nullptr;
      w->flags |= AIU_EVALUATED;
    } else if (Ai_IsKnown(w)) {
      w->flags |= AIU_EVALUATED;
    } else {
      w->flags &= ~AIU_EVALUATED;
    }
    w->attackerLoad = 0;
    Ai_FreeTargetList(w);
  }

  // Units with few possible targets choose first; list order within a bucket.
  std::vector<AiUnit*> buckets[kBuckets];
  for (AiUnit* w : SideUnits(player)) {
    if (knownChoosers ? !Ai_IsKnown(w) : !w->isReal) continue;
    // The last bucket collects the rest: a unit with 12 possible targets goes into bucket 9.
    const i32 n = std::min(SAI_ListTargets(w, realOnly, knownChoosers), kBuckets - 1);
    buckets[n].push_back(w);
  }
  // If U can hit only E1 and V can hit E1 and E2, U picks first and puts a load on E1, so V goes
  // to E2. Bucket 0 is left out; its units keep the null target set above.
  for (i32 n = 1; n < kBuckets; ++n)
    for (AiUnit* w : buckets[n]) SAI_PickTarget(w);
  for (AiUnit* w = g_aiUnits; w; w = w->next) Ai_FreeTargetList(w);

  if (!unit) return nullptr;
  // If another listed unit has the same unitNumber, its choice is copied to the unit passed in.
  for (AiUnit* w = g_aiUnits; w; w = w->next)
    if (w != unit && w->unitNumber == unit->unitNumber) {
      unit->target = w->target;
      break;
    }
  return unit->target;
}

i32 SAI_ListTargets(AiUnit* unit, i32 realOnly, i32 knownChoosers) {
  if (!unit) return 0;
  Ai_FreeTargetList(unit);
  if (!Ai_IsSide(unit->side)) return 0;
  const AiLocation* here = &unit->assumedLocation;
  i32 count = 0;
  for (AiUnit* e = g_aiSideAllUnits[1 - unit->side]; e; e = e->nextOfSide) {
    if (!(e->flags & AIU_EVALUATED)) continue;
    if (realOnly && !e->isReal) continue;
    const AiLocation* there = &e->assumedLocation;
    if (!Ai_CellInGrid(here) || !Ai_CellInGrid(there)) continue;
    if (unit->senseFlags & AIS_TASK_BIT) {
      if (!SeeEachOtherAssumed(unit, e)) continue;
      const u8 d = Ai_DirectionTo(there, here);
      if (!Ai_FireDirMarked(e->player, there, d == 255 ? -1 : d)) continue;
    }
    if (!Ai_WithinFireRange(unit, here, there)) continue;
    if (unit->location && Ai_SameCell(here, unit->location) &&
        Ai_FindCandidateAt(unit->candidates, there))
      continue;
    i32 v = static_cast<i32>(
        Ai_UnitFirepowerLevel(unit, unit->taskType, here, e, e->taskType, there));
    // The threshold is tested before the reductions below, so a weakened enemy is rated lower but
    // not dropped.
    if (v < static_cast<i32>(kLowestLevel)) continue;
    if (!knownChoosers && SAI_FriendInLineOfFire(unit, there)) continue;
    if (e->firepowerArmour == 0)
      v = 1;
    else if (BelowHalf(e->firepowerArmour, e->maxFirepowerArmour))
      v /= 2;
    // The level moves up to the next multiple of 5, so that near equals tie and distance can
    // decide: 10 to 14 all give 15, and with a bonus of 100 give 115.
    const i32 value = (v + 5) / 5 * 5 + TargetBonus(unit->taskType, e->taskType);
    // Entries go in at the head, so the list runs opposite to the side's order. A failed
    // allocation loses that one target and is not counted.
    auto* entry = new (std::nothrow)
        AiTargetEntry{e, value, static_cast<AiTargetEntry*>(unit->targetList)};
    if (!entry) continue;
    unit->targetList = entry;
    ++count;
  }
  return count;
}

void SAI_PickTarget(AiUnit* unit) {
  if (!unit) return;
  i32 bestLoad = 10000, bestValue = 0, bestDistance = 10000;
  AiUnit* taken = nullptr;
  for (auto* entry = static_cast<AiTargetEntry*>(unit->targetList); entry;
       entry = entry->next) {
    AiUnit* e = entry->enemy;
    // Loads are compared in whole attackers: one full attacker adds 2 and counts 1, a single
    // weakened one adds 1 and still counts 0. Value breaks a tie in load, and distance a tie in
    // value.
    const i32 load = e->attackerLoad / 2;
    const i32 distance = Ai_CellDistance3(&unit->assumedLocation, &e->assumedLocation);
    const bool take = load < bestLoad ||
                      (load == bestLoad && (entry->value > bestValue ||
                                            (entry->value == bestValue && distance < bestDistance)));
    if (!take) continue;
    taken = e;
    bestLoad = load;
    bestValue = entry->value;
    bestDistance = distance;
  }
  if (!taken) return;
  unit->target = taken;
  taken->attackerLoad = static_cast<i16>(taken->attackerLoad + AttackerWeight(unit));
}

void SAI_EvaluateEngagement(i32 side, i32* out1, i32* out2, i32* out3, i32* out4) {
  const i32 other = 1 - side;
  // A round clears the targets of its own player only, so the first side's choices survive the
  // second round and both are there for the count. The other side chooses with known units against
  // real ones.
  SAI_ChooseTargets(nullptr, side, 0, 0, 1);
  const i32 own = SAI_EngagedFirepower(side);
  SAI_ChooseTargets(nullptr, other, 1, 1, 0);
  const i32 theirs = SAI_EngagedFirepower(other);
  // The first two results run enemy first, the last two own side first.
  if (out1) *out1 = theirs;
  if (out2) *out2 = own;
  i32 ownCount = 0, otherCount = 0;
  SAI_CountTargetedUnits(side, &ownCount, &otherCount);
  if (out3) *out3 = ownCount;
  if (out4) *out4 = otherCount;
}

AiUnit* SAI_EvaluateAt(AiUnit* unit, const AiLocation* location, i32* out1, i32* out2,
                       i32* out3, i32* out4) {
  for (i32* out : {out1, out2, out3, out4})
    if (out) *out = 0;
  if (!unit || !Ai_IsSide(unit->side)) return nullptr;
  // The unit's place and facing and all targets are put back at the end. Loads are not, since each
  // evaluation rebuilds them from zero.
  const AiLocation savedPlace = unit->assumedLocation;
  const i16 savedFacing = unit->assumedFacing;
  SetAssumedCell(unit, location);
  unit->assumedFacing = -2;

  const std::vector<AiUnit*> all = AllUnits();
  for (AiUnit* w : all) {
    w->savedTarget = w->target;
    w->attackerLoad = 0;
  }
  for (AiUnit* w : all) {
    // The moved unit's own old choice must not weigh on its new one, and enemies aiming at it lose
    // their target because its place has changed.
    if (w == unit || !w->target) continue;
    if (w->target == unit)
      w->target = nullptr;
    else
      w->target->attackerLoad = static_cast<i16>(w->target->attackerLoad + AttackerWeight(w));
  }
  unit->target = nullptr;

  SAI_ListTargets(unit, 0, 0);
  SAI_PickTarget(unit);
  Ai_FreeTargetList(unit);
  AiUnit* const found = unit->target;

  const std::vector<AiUnit*> enemies = SideUnits(1 - unit->side);
  if (unit->moverClass == 1 || unit->moverClass == 2)
    for (AiUnit* e : enemies)
      if (e->target && (e->moverClass != 0 || e->taskType == 4) && CoversAssumed(e, unit))
        ChooseAgain(e);
  // Enemies that had no target before but cover the new place count as attackers, without being
  // given a target.
  for (AiUnit* e : enemies)
    if (!e->savedTarget && CoversAssumed(e, unit))
      unit->attackerLoad = static_cast<i16>(unit->attackerLoad + AttackerWeight(e));
  // Those whose aim was cleared above look for a target anew, with the unit at its new place.
  for (AiUnit* e : enemies)
    if (e->savedTarget == unit && !e->target) ChooseAgain(e);

  const i32 own = SAI_EngagedFirepower(unit->side);
  const i32 theirs = SAI_EngagedFirepower(1 - unit->side);
  if (out1) *out1 = theirs;
  if (out2) *out2 = own;
  i32 ownCount = 0, otherCount = 0;
  SAI_CountTargetedUnits(unit->side, &ownCount, &otherCount);
  if (out3) *out3 = ownCount;
  if (out4) *out4 = otherCount;

  for (AiUnit* w : all) w->target = w->savedTarget;
  unit->assumedLocation = savedPlace;
  unit->assumedFacing = savedFacing;
  return found;
}

i32 SAI_EngagedFirepower(i32 side) {
  i32 sum = 0;
  for (AiUnit* u : SideUnits(side)) {
    const AiUnit* t = u->target;
    if (!t) continue;
    // The sum is over shooters, so a target aimed at by two counts twice. A target maximum of 40
    // gives 20 if either side of the pair is weakened and 10 if both are.
    i32 v = t->maxFirepowerArmour;
    if (u->isReal && BelowHalf(u->firepowerSoft, u->maxFirepowerSoft)) v /= 2;
    if (t->isReal && BelowHalf(t->firepowerArmour, t->maxFirepowerArmour)) v /= 2;
    sum += v;
  }
  return sum;
}

void SAI_CountTargetedUnits(i32 side, i32* own, i32* other) {
  // AIU_UNPLACED is borrowed as a mark for "is someone's target", so a unit aimed at by several
  // counts once. Its earlier value is lost.
  for (AiUnit* u = g_aiUnits; u; u = u->next) u->flags &= ~AIU_UNPLACED;
  for (AiUnit* u = g_aiUnits; u; u = u->next)
    if (u->target) u->target->flags |= AIU_UNPLACED;
  i32 ownSum = 0, otherSum = 0;
  for (const AiUnit* u = g_aiUnits; u; u = u->next) {
    if (!(u->flags & AIU_UNPLACED)) continue;
    // Exactly half counts as weakened here, unlike in AttackerWeight: 20 of 40 weighs 1. Weights
    // of 2, 2 and 1 sum to 5 and are reported as 2 units.
    const i32 weight = 2 * u->firepowerArmour > u->maxFirepowerArmour ? 2 : 1;
    (u->side == side ? ownSum : otherSum) += weight;
  }
  if (own) *own = ownSum / 2;
  if (other) *other = otherSum / 2;
}

bool SAI_FriendInLineOfFire(AiUnit* unit, const AiLocation* location) {
  if (!unit || !location || !Ai_IsSide(unit->side)) return false;
  const AiLocation* from = &unit->assumedLocation;
  if (Ai_SameCell(location, from)) return false;
  const bool here = unit->location && Ai_SameCell(from, unit->location);
  const bool indirect = Ai_IsFireCapableTaskType(unit->taskType);
  // The line runs from where the unit counts: its own place when it stands there.
  const AiLocation* origin = here ? unit->location : from;
  const u16 bearing = Ai_BearingTo(origin, location);
  const i32 range = Ai_CellOctileDistance(origin, location);
  auto inLine = [&](const AiLocation* place) {
    if (!place || !Ai_CellInGrid(place)) return false;
    // Indirect fire endangers friends round the target cell; direct fire those on the same bearing
    // and no farther away than the target.
    if (indirect) return NearL(place, location);
    return Ai_CellOctileDistance(from, place) <= range && Ai_BearingTo(from, place) == bearing;
  };
  for (AiUnit* f = g_aiSideUnits[unit->side]; f; f = f->nextRealOfSide) {
    if (f == unit || f->player != unit->player) continue;
    if (inLine(&f->assumedLocation)) return true;
    // Friends' real places and current leg destinations matter only if the unit is judged where it
    // really stands.
    if (here && (inLine(f->location) || inLine(LegDestination(f)))) return true;
  }
  return false;
}

i32 Ai_CellDistance3(const AiLocation* a, const AiLocation* b) {
  if (!a || !b) return 0;
  const i32 dx = std::abs(a->cellX - b->cellX);
  const i32 dy = std::abs(a->cellY - b->cellY);
  const i32 diagonal = std::min(dx, dy);
  const i32 straight = std::max(dx, dy) - diagonal;
  // A straight cell counts 3 and a diagonal one about 4.3. For offsets 3 and 1 that is (14 + 10) *
  // 3 / 7 = 10; multiplying first keeps the fraction until the end.
  return (7 * straight + 10 * diagonal) * 3 / 7;
}
