// Goal outcomes: what becomes of a unit's task goal, and of the goal it serves, when the
// simulation ends the order or the layer cancels the task.
#include "ai/ai_local.h"

#include "data/data.h"

#include <algorithm>

namespace {

// Set while SAI_OnGoalOutcome deletes a unit whose team is gone: the deletion ends the
// unit's task goal with the same reason and must not start over.
bool g_deletingGoneUnit = false;

bool HasAssigned(const AiUnit* u, u32 type) { return u->goal && u->goal->type == type; }

bool AssignedIsOneOf(const AiUnit* u, u32 a, u32 b, u32 c = 0) {
  return u->goal && (u->goal->type == a || u->goal->type == b || (c && u->goal->type == c));
}

void EndAssigned(AiUnit* u, i32 reason) {
  if (u->goal) SAI_EndAssignedGoal(u, reason);
}

// The assigned goal ends with its route plan.
void EndAssignedWithPlan(AiUnit* u, i32 reason) {
  SAI_FreeMovePlan(u);
  EndAssigned(u, reason);
}

// The common close of an outcome: reason 33 ends the assigned goal too, t goes and r
// becomes the unit's task goal.
AiGoal* Finish(AiUnit* u, AiGoal* t, i32 reason, AiGoal* r) {
  if (reason == 33) EndAssigned(u, 33);
  const bool wasTask = u->taskGoal == t;
  if (wasTask) u->taskGoal = nullptr;
  SAI_FreeGoal(t);
  if (wasTask || !u->taskGoal) u->taskGoal = r;
  return r;
}

// A one-step hide where the unit stands (the builder takes the default facing).
AiGoal* BriefHide(AiUnit* u) { return SAI_GoalHide(u, 1, -1); }

bool DurationRunOut(const AiGoal* t) {
  return static_cast<i64>(g_aiClock) - static_cast<i64>(t->createTime) >= t->duration;
}

// Sub-tile as (column, row) 0..2 inside its cell, indexed by sub-tile + 1.
constexpr i8 kSubTileColumn[9] = {1, 1, 2, 2, 2, 1, 0, 0, 0};
constexpr i8 kSubTileRow[9] = {1, 0, 0, 1, 2, 2, 2, 1, 0};

i8 SubTileAt(i32 column, i32 row) {
  for (i32 s = 0; s < 9; ++s)
    if (kSubTileColumn[s] == column && kSubTileRow[s] == row) return static_cast<i8>(s - 1);
  return -1;
}

// A manoeuvre's short leg that ended beside its goal goes out again one sub-tile further
// in the direction of travel, when that stays inside the cell.
bool NudgeLegInsideCell(AiUnit* u, AiGoal* t) {
  AiLocation* dest = t->destination;
  if (u->moverClass != 0 || !HasAssigned(u, GOAL_MANOEUVRE) || (t->flags & AIG_PLAYER_ORDER) ||
      !dest || !u->location)
    return false;
  if (Ai_SameCell(dest, u->goal->destination) || Ai_SameCell(dest, u->location) ||
      !Ai_WithinCells(dest, u->location, 1))
    return false;
  const u8 d = Ai_DirectionTo(u->location, dest);
  if (!Ai_IsValidDirection(d) || dest->subTile < -1 || dest->subTile > 7) return false;
  const i32 column = kSubTileColumn[dest->subTile + 1] + Ai_DirDx(d);
  const i32 row = kSubTileRow[dest->subTile + 1] + Ai_DirDy(d);
  if (column < 0 || column > 2 || row < 0 || row > 2) return false;
  Ai_LocationSetSubTile(dest, SubTileAt(column, row));
  t->flags |= AIG_ORDER_PENDING;
  return true;
}

AiGoal* OutcomeMoveLeg(AiUnit* u, AiGoal* t, i32 reason) {
  if (u->taskGoal != t) return nullptr;
  AiGoal* r = nullptr;
  bool arrived = false;
  bool remaining = true;

  if (reason == 1) {
    if (AssignedIsOneOf(u, GOAL_MOVE, GOAL_MANOEUVRE)) {
      EndAssignedWithPlan(u, 2);
      remaining = false;
    }
  } else if (reason == 4) {
    if (u->player == g_aiCommander.aiSide) {
      AiUnit* target = SAI_TargetFor(u, 1, 0);
      r = target ? SAI_Engage(u, target) : SAI_HoldPosition(u);
      remaining = false;
    } else {
      EndAssignedWithPlan(u, 4);
    }
  } else if (reason == 10) {
    r = SAI_ReplanToNextStop(u);
    if (!r) EndAssignedWithPlan(u, 10);
    if (!u->taskGoal) {
      // The re-plan disposed of the leg itself.
      u->taskGoal = r;
      return r;
    }
    remaining = false;
  } else if (reason == 0 && t->next) {
    if (t->legLevel == 1) SAI_ForwardGoalReport(t, 35);
    r = t->next;
    t->next = nullptr;
    remaining = false;
  } else if (reason == 0) {
    AiGoal* g = u->goal;
    if (g && g->type == GOAL_MOVE && Ai_SamePlace(g->destination, t->destination)) {
      AiGoal* arrival = g->style == 14
                            ? SAI_GoalHide(u, g->duration, g->facing)
                            : SAI_GoalDefend(u, g->facing, g->flags & AIG_DEFEND_IN_PLACE ? 1 : 0, 1);
      EndAssignedWithPlan(u, 0);
      u->goal = arrival;
      arrived = true;
    } else if (g && g->type == GOAL_MOVE_TO_MOUNT && Ai_SamePlace(g->destination, t->destination) &&
               SAI_SeatAtCarrier(u, t->destination)) {
      arrived = true;
      EndAssignedWithPlan(u, 19);
    } else if (NudgeLegInsideCell(u, t)) {
      return nullptr;
    }
  } else if (reason == 12 || reason == 13 || reason == 14 || reason == 16) {
    if (HasAssigned(u, GOAL_MOVE_TO_MOUNT)) {
      EndAssignedWithPlan(u, reason);
      if (u->team) {
        u->team->mountState = 1;
        u->team->carrier = nullptr;
      }
      u->goal = SAI_GoalDefend(u, -1, 0, 1);
    }
  } else if (reason == 24 || reason == 25) {
    if (t->autonomous)
      r = BriefHide(u);
    else
      EndAssigned(u, reason);
    remaining = false;
  } else if (reason == 37) {
    EndAssigned(u, 37);
  }

  if (remaining) {
    AiGoal* g = u->goal;
    if (g && g->type == GOAL_MANOEUVRE && Ai_WithinTiles(g->destination, u->location, 2)) {
      g->ratingCursor = nullptr;
      g->moveStep = 6;
      if (SAI_GroupMissionApplies(u->player, u)) SAI_MarkMemberDone(u);
    }
    if ((t->flags & AIG_PLAYER_ORDER) && reason == 0 && u->location &&
        !Ai_SamePlace(u->location, t->destination) && (u->controlMode == 0 || !arrived))
      Ai_LocationAssign(u->location, t->destination);
  }
  return Finish(u, t, reason, r);
}

AiGoal* OutcomeStay(AiUnit* u, AiGoal* t, i32 reason) {
  if (reason == 24 || reason == 25) {
    if (t->autonomous) {
      t->duration = 1;
      return nullptr;
    }
    EndAssigned(u, reason);
    return Finish(u, t, reason, nullptr);
  }
  if (reason == 0 && (!t->autonomous || !DurationRunOut(t))) {
    if (!u->taskGoal) u->taskGoal = t;
    return t;
  }
  return Finish(u, t, reason, nullptr);
}

}  // namespace

AiGoal* SAI_OnGoalOutcome(AiGoal* t, i32 reason) {
  Ai_Hook("hook SAI_OnGoalOutcome %s %d", Ai_GoalRef(t).text, reason);
  if (!t || !t->unit) return nullptr;
  AiUnit* u = t->unit;
  // Every caller stores the answer as the team's goal. Until then the team holds none: an
  // end that releases a mounting reports to the simulation, which would hand this goal
  // back here while it is being decided (and freed).
  if (u->team && u->team->goal == t) u->team->goal = nullptr;

  if (t->partnerUnit) {
    if (t->partnerUnit == u) return nullptr;
    AiUnit* partner = t->partnerUnit;
    t->partnerUnit = nullptr;
    SAI_EndTaskGoal(partner, 2);
  }

  if (reason == 31) {
    if (!g_deletingGoneUnit) {
      g_deletingGoneUnit = true;
      Ai_DeleteUnitGone(u);
      g_deletingGoneUnit = false;
    }
    return nullptr;
  }

  switch (t->type) {
    case GOAL_MOVE_LEG:
      return OutcomeMoveLeg(u, t, reason);
    case GOAL_WAIT:
    case GOAL_DEFEND:
    case GOAL_HIDE:
      return OutcomeStay(u, t, reason);
    case GOAL_ATTACK_UNIT:
    case GOAL_FIRE_AT_LOCATION: {
      if (reason == 4) return t;
      if (t->type == GOAL_ATTACK_UNIT && t->next) {
        AiGoal* r = t->next;
        t->next = nullptr;
        r->flags |= AIG_ORDER_PENDING;
        return Finish(u, t, reason, r);
      }
      if (u->taskGoal != t) return nullptr;
      AiGoal* r = t->type == GOAL_ATTACK_UNIT ? SAI_OutcomeAttack(reason, t) : SAI_OutcomeFire(t, reason);
      return Finish(u, t, reason, r);
    }
    case GOAL_DIG_IN:
      if (u->taskGoal != t) return nullptr;
      EndAssigned(u, reason);
      return Finish(u, t, reason, nullptr);
    default:
      return nullptr;
  }
}

AiGoal* SAI_OutcomeFire(AiGoal* t, i32 reason) {
  AiUnit* u = t ? t->unit : nullptr;
  if (!u || u->taskGoal != t) return nullptr;
  if (!t->autonomous) {
    if (reason == 3 && AssignedIsOneOf(u, GOAL_FIRE_AT_LOCATION, GOAL_FIRE)) {
      EndAssigned(u, 3);
      return nullptr;
    }
    if (reason == 34 && AssignedIsOneOf(u, GOAL_FIRE_AT_LOCATION, GOAL_FIRE, GOAL_DEFEND)) {
      EndAssigned(u, 34);
      return nullptr;
    }
  }
  if (Ai_UnitCanFire(u))
    u->senseFlags |= AIS_CAN_FIRE;
  else
    u->senseFlags &= ~AIS_CAN_FIRE;
  if ((reason == 28 || reason == 29) && AssignedIsOneOf(u, GOAL_DEFEND, GOAL_FIRE_AT_LOCATION, GOAL_FIRE)) {
    EndAssigned(u, reason);
    return nullptr;
  }
  if (reason == 24 || reason == 25) return BriefHide(u);
  if (reason == 3) {
    Ai_NewCandidate(u, t->destination);
    return nullptr;
  }
  if (reason == 37) {
    EndAssigned(u, 37);
    return nullptr;
  }
  if (reason == 0 && t->smoke) {
    // The cell's smoke mark: 5 in bits 1..4.
    if (AiCell* cell = Ai_CellOf(t->targetLocation ? t->targetLocation : t->destination))
      cell->cellFlags = (cell->cellFlags & ~0x1Eu) | (5u << 1);
  }
  return nullptr;
}

AiGoal* SAI_OutcomeAttack(i32 reason, AiGoal* t) {
  AiUnit* u = t ? t->unit : nullptr;
  if (!u || u->taskGoal != t) return nullptr;
  if (!t->autonomous) {
    if (reason == 3 && AssignedIsOneOf(u, GOAL_FIRE_AT_LOCATION, GOAL_FIRE)) {
      EndAssigned(u, 3);
      return nullptr;
    }
    if (reason == 34 && AssignedIsOneOf(u, GOAL_FIRE_AT_LOCATION, GOAL_FIRE, GOAL_DEFEND)) {
      EndAssigned(u, 34);
      return nullptr;
    }
  }
  if (reason == 28 && AssignedIsOneOf(u, GOAL_DEFEND, GOAL_FIRE)) {
    EndAssigned(u, 28);
    return nullptr;
  }
  if (reason == 24 || reason == 25) return BriefHide(u);
  if (reason == 37) {
    EndAssigned(u, 37);
    return nullptr;
  }
  bool endAssigned = false;
  if (reason == 3) {
    const AiLocation* target = t->targetLocation ? t->targetLocation : t->destination;
    if ((u->controlMode == 0 || HasAssigned(u, GOAL_DEFEND)) && target && u->location) {
      // Fire from here did not reach: the target's cell is shown out of range from this
      // distance on. From the target's own cell (n = 0) the range stays 0, not 255.
      const i32 n = Ai_CellOctileDistance(target, u->location);
      const u8 d = Ai_DirectionTo(target, u->location);
      if (n <= Ai_CellFireRange(target, d))
        Ai_SetCellFireRange(target, d, static_cast<u8>(std::clamp(n - 1, 0, 255)));
    }
    endAssigned = (u->senseFlags & AIS_TASK_BIT) != 0;
  } else if (reason == 0 && Ai_GoalFireReports(t) == 0) {
    endAssigned = (u->senseFlags & AIS_TASK_BIT) != 0;
  } else {
    endAssigned = !t->autonomous;
  }
  if (endAssigned && u->goal && u->goal->type != GOAL_DEFEND)
    EndAssigned(u, reason == 3 ? 3 : reason == 6 ? 6 : 2);
  return nullptr;
}

bool SAI_SeatAtCarrier(AiUnit* unit, const AiLocation* place) {
  if (!unit || !place) return false;
  const u8 side = unit->team ? unit->team->side : unit->side;
  if (side > 1) return false;
  bool found = false;
  for (AiUnit* v = g_aiSideUnits[side]; v; v = v->nextRealOfSide) {
    const Team* team = v->team;
    if (!v->isReal || !team || team->vehicle == 255 || !v->location) continue;
    const u32 kind = team->teamKind;
    const bool carrier = kind == 1 || kind == 36 || kind == 37 || kind == 38 || (kind >= 22 && kind <= 34);
    if (!carrier || Ai_TileChebyshevDistance(v->location, place) >= 2) continue;
    found = true;
    if (unit->team) unit->team->mountState = 3;
  }
  return found;
}

void SAI_ClearWaitGoals() {
  Ai_Hook("hook SAI_ClearWaitGoals");
  SAI_UpdateContacts();
  for (AiUnit* u = g_aiActiveUnits; u;) {
    AiUnit* next = u->nextActive;
    if (u->taskGoal && u->taskGoal->type == GOAL_WAIT) SAI_EndTaskGoal(u, 8);
    if (HasAssigned(u, GOAL_MANOEUVRE) && !Ai_SameCell(u->goal->destination, u->location)) {
      SAI_EndAssignedGoal(u, 8);
      SAI_EndTaskGoal(u, 8);
    }
    u = next;
  }
}
