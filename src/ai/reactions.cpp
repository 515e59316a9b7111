// Reactions to fire and hits: what the layer learns when a team is hit or fires, and
// which units reconsider their tasks.
#include "ai/ai_local.h"

#include "data/data.h"

#include <algorithm>

namespace {

bool TaskIs(const AiUnit* u, u32 type) { return u->taskGoal && u->taskGoal->type == type; }

bool InContactAndIdentified(const AiUnit* u) {
  return (u->senseFlags & (AIS_IN_CONTACT | AIS_IDENTIFIED)) == (AIS_IN_CONTACT | AIS_IDENTIFIED);
}

// The sight test of fire reports: between two real units the observer's contact entry on
// the other's team, else the cells' visibility both ways.
bool SeeEachOther(const AiUnit* observer, const AiUnit* other) {
  if (observer->isReal && other->isReal) return Ai_TeamKnownAndSeen(observer->team, other->team);
  return Ai_CellsSeeEachOther(observer->location, other->location, observer->isVehicle, other->isVehicle);
}

void RefreshCanFire(AiUnit* u) {
  if (Ai_UnitCanFire(u))
    u->senseFlags |= AIS_CAN_FIRE;
  else
    u->senseFlags &= ~AIS_CAN_FIRE;
}

// The leg pace and stance the unit would choose under fire now, against its leg's: a unit
// moving under fire near the fired-at place takes the new pace, or stops (true).
bool LegWantsToStop(AiUnit* u) {
  const AiGoal* g = u->goal;
  const bool moving = g && (g->type == GOAL_MOVE || g->type == GOAL_MOVE_TO_MOUNT);
  u32 pace = moving ? g->pace : 3;
  u32 stance = moving ? g->stance : 3;
  SAI_ChooseLegPace(u, g ? g->style : 0, &stance, &pace);
  const AiGoal* leg = u->taskGoal;
  return SAI_IsExposedFoot(u) || pace != leg->pace || stance != leg->stance;
}

}  // namespace

void SAI_OnUnitHit(AiUnit* unit) {
  Ai_Hook("hook SAI_OnUnitHit %s", Ai_UnitRef(unit).text);
  if (!unit || unit->side > 1 || !unit->location) return;
  // Whoever fires at the hit unit's cell chooses anew, unless a player's order holds it.
  for (AiUnit* e = g_aiSideUnits[1 - unit->side]; e;) {
    AiUnit* next = e->nextRealOfSide;
    const AiGoal* task = e->taskGoal;
    const bool firing = task && (task->type == GOAL_ATTACK_UNIT || task->type == GOAL_FIRE_AT_LOCATION);
    if (firing && task->targetLocation && task->targetLocation->cellX == unit->location->cellX &&
        task->targetLocation->cellY == unit->location->cellY &&
        (!e->goal || e->goal->type == GOAL_MANOEUVRE || e->goal->type == GOAL_DEFEND))
      SAI_EndTaskGoal(e, 2);
    e = next;
  }
  RefreshCanFire(unit);
}

void SAI_OnFireFromUnit(AiUnit* shooter, i32 shooterTile, AiUnit* target, i32 targetTile) {
  Ai_Hook("hook SAI_OnFireFromUnit %s %d %s %d", Ai_UnitRef(shooter).text, shooterTile,
          Ai_UnitRef(target).text, targetTile);
  if (!shooter || !target || !shooter->location || !target->location || target->side > 1) return;
  const u32 now = static_cast<u32>(g_aiClock);

  target->lastContactTime = now;
  for (AiUnit* v = g_aiSideUnits[target->side]; v; v = v->nextRealOfSide)
    if (v->location && Ai_SameCell(v->location, target->location)) v->lastContactTime = now;

  // How far fire has been seen to reach, from both ends; only ever raised here.
  const u8 d = Ai_DirectionTo(target->location, shooter->location);
  const i8 back = Ai_OppositeDir(d);
  const u8 n = static_cast<u8>(std::clamp(Ai_CellOctileDistance(shooter->location, target->location), 0, 255));
  if (n > Ai_CellFireRange(target->location, d)) Ai_SetCellFireRange(target->location, d, n);
  if (n > Ai_CellFireRange(shooter->location, back)) Ai_SetCellFireRange(shooter->location, back, n);
  Ai_MarkFireDirs(shooter->player, shooter->location, back, 3);

  if (AiGoal* task = shooter->taskGoal; task && task->type == GOAL_ATTACK_UNIT) {
    const u32 reports = Ai_GoalFireReports(task);
    if (reports < 50) Ai_SetGoalFireReports(task, reports + 1);
  }

  const bool seen = SeeEachOther(shooter, target);
  if (!InContactAndIdentified(shooter) && seen && target->controlMode == 0) {
    if (TaskIs(target, GOAL_MOVE_LEG)) SAI_EndTaskGoal(target, 4);
    if (target->goal && target->goal->type == GOAL_MANOEUVRE) SAI_EndAssignedGoal(target, 4);
  }
  if (!(target->senseFlags & AIS_IN_CONTACT) && seen) {
    SAI_UpdateContacts();
    g_aiListsDirty = 1;
  }

  if (TaskIs(target, GOAL_MOVE_LEG)) {
    const bool computer = target->controlMode == 0;
    for (AiUnit* u = g_aiSideUnits[target->side]; u;) {
      AiUnit* next = u->nextRealOfSide;
      if (TaskIs(u, GOAL_MOVE_LEG) && u->location && Ai_WithinCells(u->location, target->location, 1)) {
        u->lastContactTime = now;
        if (LegWantsToStop(u) && computer) SAI_EndTaskGoal(u, 4);
      }
      u = next;
    }
  }

  if (TaskIs(target, GOAL_WAIT)) SAI_EndTaskGoal(target, 4);
  if (TaskIs(shooter, GOAL_WAIT)) SAI_EndTaskGoal(shooter, 7);

  // A heavy unit attacking something light turns on the heavy shooter.
  if (Ai_IsClass1TaskType(target->taskType) && Ai_IsHeavyTaskType(shooter->taskType) &&
      Ai_UnitMayReact(target) && TaskIs(target, GOAL_ATTACK_UNIT)) {
    const AiUnit* aimed = target->taskGoal->targetUnit;
    if (!aimed || !Ai_IsHeavyTaskType(aimed->taskType)) SAI_EndTaskGoal(target, 4);
  }
}

void SAI_OnFireFromLocation(AiUnit* shooter, i32 tileIndex) {
  Ai_Hook("hook SAI_OnFireFromLocation %s %d", Ai_UnitRef(shooter).text, tileIndex);
  if (!shooter || shooter->side > 1) return;
  const u32 now = static_cast<u32>(g_aiClock);
  const u8 other = static_cast<u8>(1 - shooter->side);
  AiLocation place;
  Ai_LocationInitTileIndex(&place, tileIndex, 5, nullptr);
  const bool onMap = Ai_LocationIsValid(&place);

  if (!InContactAndIdentified(shooter)) {
    for (AiUnit* v = g_aiSideUnits[other]; v; v = v->nextRealOfSide) {
      if (v->location && SeeEachOther(shooter, v)) {
        SAI_RevealUnit(shooter);
        break;
      }
    }
  }

  if (onMap) {
    for (AiUnit* u = g_aiSideUnits[other]; u;) {
      AiUnit* next = u->nextRealOfSide;
      if (TaskIs(u, GOAL_MOVE_LEG) && u->location && Ai_WithinCells(u->location, &place, 1)) {
        u->lastContactTime = now;
        if (LegWantsToStop(u) && u->player == g_aiCommander.aiSide) SAI_EndTaskGoal(u, 4);
      }
      u = next;
    }
  }

  AiGoal* task = shooter->taskGoal;
  if (Ai_UnitHasWeaponKind(shooter, 2) || !task || task->type != GOAL_FIRE_AT_LOCATION) return;
  const u32 reports = (Ai_GoalFireReports(task) + 1) & 0xFF;
  Ai_SetGoalFireReports(task, reports);
  if (!onMap) return;
  for (AiUnit* v = g_aiSideUnits[other]; v; v = v->nextRealOfSide)
    if (v->location && Ai_SameCell(v->location, &place)) v->lastContactTime = now;
  // Three reports at a presumed place without anyone found: the mark there is all that is
  // left of the guess.
  if ((task->flags & AIG_AT_PRESUMED_MARK) && reports >= 3) {
    Ai_DropOtherPresumedMarks(&place);
    SAI_EndTaskGoal(shooter, 0);
  }
}

void Ai_SetCellEffectBit(i32 cellX, i32 cellY, u32 on) {
  Ai_Hook("hook Ai_SetCellEffectBit %d %d %u", cellX, cellY, on);
  AiCell* cell = Ai_CellAt(cellX, cellY);
  if (!cell) return;
  cell->cellFlags2 = (cell->cellFlags2 & ~0x10u) | ((on & 1u) << 4);
  cell->threat &= ~0x0FFFFFFFu;
}
