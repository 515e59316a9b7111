// AI goals: making, reading, ending and freeing them, the default facing of a unit and
// the engagement of an enemy unit.
#include "ai/ai_local.h"

#include "data/data.h"

#include <new>
#include <vector>

namespace {

// Builds and destroys the goals that units carry and decides how a unit engages an enemy. A new
// goal starts with defaults and three heap copies of the unit's place; the builders then fill in
// what their type needs and hand the goal to the caller. A unit holds an assigned goal and a task
// goal, and ending either one reports the outcome, detaches it and frees it. Engagement attacks an
// enemy in sight, fires at the place of one out of sight, and uses short durations for control
// mode 0 and a very long one otherwise.
constexpr u32 kLastGoalType = 16;
// Counted per unit: the fortieth leg is still made, the next one refused.
constexpr u16 kMaxLiveLegs = 40;
constexpr u16 kEngageDurationHeld = 16000;
constexpr u16 kAttackDuration = 6;
constexpr u8 kNoFacing = 255;

bool IsDirection(i32 d) { return d >= 0 && d <= 7; }

// A heap copy of a place; an unset place when there is none to copy.
AiLocation* CopyOfPlace(const AiLocation* place) {
  // Each goal needs places of its own, because freeing the goal frees them.
  if (place) return Ai_NewLocationCopy(place);
  AiLocation unset{};
  Ai_LocationReset(&unset);
  return Ai_NewLocationCopy(&unset);
}

// Both -1 and 255 stored in a signed byte fail the test, so either asks for the default facing.
i8 FacingOrDefault(AiUnit* unit, i8 facing) {
  return IsDirection(facing) ? facing : SAI_DefaultFacing(unit);
}

// The builders as the layer calls them; the public ones record the call first.
AiGoal* MakeDefend(AiUnit* unit, i8 facing, u32 flag, u16 duration) {
  AiGoal* goal = SAI_NewGoal(unit, GOAL_DEFEND);
  if (!goal) return nullptr;
  if (flag) goal->flags |= AIG_DEFEND_IN_PLACE;
  // Stored as given, zero included, unlike in the builder below.
  goal->duration = duration;
  goal->facing = FacingOrDefault(unit, facing);
  return goal;
}

AiGoal* MakeHoldOrHide(AiUnit* unit, u32 type, u16 duration, i8 facing) {
  AiGoal* goal = SAI_NewGoal(unit, type);
  if (!goal) return nullptr;
  // Zero keeps the default duration set by the constructor function.
  if (duration != 0) goal->duration = duration;
  goal->facing = FacingOrDefault(unit, facing);
  return goal;
}

// Frees the goal and everything chained behind it; null does nothing. A leg's unit is read here,
// so it must outlive its leg goals.
void FreeGoal(AiGoal* goal) {
  while (goal) {
    // Saved first, since the goal is gone by the end of the pass.
    AiGoal* next = goal->next;
    goal->next = nullptr;
    Ai_FreeCandidateList(&goal->candidates);
    goal->ratingCursor = nullptr;
    // The lower bound keeps the count from dropping below zero.
    if (goal->type == GOAL_MOVE_LEG && goal->unit && goal->unit->legCount > 0)
      --goal->unit->legCount;
    Ai_FreeLocation(goal->destination);
    Ai_FreeLocation(goal->startLocation);
    Ai_FreeLocation(goal->targetLocation);
    Ai_FreeLocation(goal->waypoints);
    delete goal;
    goal = next;
  }
}

// Compares addresses without reading through the argument, so it may be asked about a unit that
// has already been deleted.
bool UnitExists(const AiUnit* unit) {
  for (const AiUnit* u = g_aiUnits; u; u = u->next)
    if (u == unit) return true;
  return false;
}

// A unit that is not real is itself a piece of knowledge and counts as known; a real one must be
// in contact.
bool IsKnownEnemy(const AiUnit* enemy) {
  return !enemy->isReal || (enemy->senseFlags & AIS_IN_CONTACT) != 0;
}

bool IsPresumedMark(const AiUnit* unit) { return (unit->senseFlags & AIS_PRESUMED_MARK) != 0; }

// Directions d - 1, d, d + 1 around the compass.
bool NearDirection(i32 s, i32 d) {
  if (!IsDirection(s)) return false;
  // Adding 7 is a step back without a negative remainder: for d = 0 the sides 7, 0 and 1 pass. The
  // centre, -1, was rejected before.
  return s == d || s == (d + 1) % 8 || s == (d + 7) % 8;
}

}  // namespace

// ---------------------------------------------------------------------------
// Making goals

AiGoal* SAI_NewGoal(AiUnit* unit, u32 type) {
  // Returns null for a missing unit, an unknown type, a failed allocation or too many legs, so
  // each builder checks the result.
  if (!unit || type > kLastGoalType) return nullptr;
  AiGoal* goal = new (std::nothrow) AiGoal{};
  if (!goal) return nullptr;
  goal->type = type;
  goal->flags = AIG_LIVE | AIG_ORDER_PENDING;
  // A fresh goal differs in its two facings: 254 here, 255 in the other.
  goal->facingByte = static_cast<i8>(254);
  goal->facing = static_cast<i8>(kNoFacing);
  goal->attitude = 255;
  goal->createTime = static_cast<u32>(g_aiClock);
  goal->unit = unit;
  goal->unitNumber = unit->unitNumber;
  goal->stance = 3;
  goal->pace = 3;
  goal->routeSpeed = 2;
  goal->autonomous = 1;
  goal->duration = static_cast<u16>(kAiDefaultDuration);
  // Three separate copies, so a builder can change the destination or the target without moving
  // the start.
  goal->destination = CopyOfPlace(unit->location);
  goal->startLocation = CopyOfPlace(unit->location);
  goal->targetLocation = CopyOfPlace(unit->location);
  // Counted before the checks, so that the free on the failure path takes back exactly what was
  // added.
  if (type == GOAL_MOVE_LEG) ++unit->legCount;
  // A refused leg is counted back by the free.
  if (!goal->destination || !goal->startLocation || !goal->targetLocation ||
      (type == GOAL_MOVE_LEG && unit->legCount > kMaxLiveLegs)) {
    FreeGoal(goal);
    return nullptr;
  }
  Ai_Trace("ai goal u%u g%u made", unit->unitNumber, type);
  return goal;
}

AiGoal* SAI_GoalWait(AiUnit* unit, u16 duration) {
  AiGoal* goal = SAI_NewGoal(unit, GOAL_WAIT);
  if (!goal) return nullptr;
  // Overrides the default even with zero.
  goal->duration = duration;
  goal->facing = SAI_DefaultFacing(unit);
  return goal;
}

AiGoal* SAI_GoalHold(AiUnit* unit, u16 duration, i8 facing) {
  Ai_Hook("hook SAI_GoalHold %s %u %d", Ai_UnitRef(unit).text, duration, facing);
  return MakeHoldOrHide(unit, GOAL_DIG_IN, duration, facing);
}

AiGoal* SAI_GoalHide(AiUnit* unit, u16 duration, i8 facing) {
  Ai_Hook("hook SAI_GoalHide %s %u %d", Ai_UnitRef(unit).text, duration, facing);
  return MakeHoldOrHide(unit, GOAL_HIDE, duration, facing);
}

AiGoal* SAI_GoalDefend(AiUnit* unit, i8 facing, u32 flag, u16 duration) {
  Ai_Hook("hook SAI_GoalDefend %s %d %u %u", Ai_UnitRef(unit).text, facing, flag, duration);
  return MakeDefend(unit, facing, flag, duration);
}

AiGoal* SAI_GoalDismount(AiUnit* unit, i8 facing, u16 duration) {
  Ai_Hook("hook SAI_GoalDismount %s %d %u", Ai_UnitRef(unit).text, facing, duration);
  AiGoal* goal = SAI_NewGoal(unit, GOAL_DISMOUNT);
  if (!goal) return nullptr;
  // Not autonomous, so its end also stamps the unit's assignment time and clears its initiative
  // flag.
  goal->autonomous = 0;
  goal->facing = FacingOrDefault(unit, facing);
  goal->duration = duration;
  return goal;
}

// Target and destination are both the place fired at, and both facings point to it from where the
// unit stands now.
AiGoal* SAI_GoalFireAtLocation(AiUnit* unit, const AiLocation* place, u8 smoke) {
  if (!place) return nullptr;
  AiGoal* goal = SAI_NewGoal(unit, GOAL_FIRE_AT_LOCATION);
  if (!goal) return nullptr;
  Ai_LocationCopyInit(goal->destination, place);
  Ai_LocationCopyInit(goal->targetLocation, place);
  goal->smoke = smoke;
  goal->duration = kAttackDuration;
  goal->facing = static_cast<i8>(Ai_DirectionTo(unit->location, place));
  goal->facingByte = goal->facing;
  return goal;
}

// The place comes from a player's order: a cell off the grid, a sub-tile outside -1..7 or
// a position outside the tile gives no goal.
AiGoal* SAI_GoalFireAt(AiUnit* unit, i32 cellX, i32 cellY, i8 subTile, AiUnit* target,
                       u8 tilePos) {
  Ai_Hook("hook SAI_GoalFireAt %s %d %d %d %s %u", Ai_UnitRef(unit).text, cellX, cellY, subTile,
          Ai_UnitRef(target).text, tilePos);
  // Checked before a goal exists, so a refused order leaves nothing to free.
  if (cellX < 0 || cellX >= g_aiGridWidth || cellY < 0 || cellY >= g_aiGridHeight) return nullptr;
  if (subTile < -1 || subTile > 7 || tilePos > 15) return nullptr;
  AiGoal* goal = SAI_NewGoal(unit, GOAL_FIRE);
  if (!goal) return nullptr;
  AiLocation place{};
  Ai_LocationInitCell(&place, cellX, cellY, subTile, tilePos, nullptr);
  Ai_LocationCopyInit(goal->destination, &place);
  Ai_LocationCopyInit(goal->targetLocation, &place);
  // May be null when the order names just a place; the duration stays at the default.
  goal->targetUnit = target;
  goal->facing = static_cast<i8>(Ai_DirectionTo(unit->location, &place));
  goal->facingByte = goal->facing;
  return goal;
}

// Does not always give an attack: without a target the unit defends for a duration of 1, and
// toward a target that is not real it moves. Callers that adjust the result must check its type
// first.
AiGoal* SAI_GoalAttackUnit(AiUnit* unit, AiUnit* target) {
  if (!unit) return nullptr;
  if (!target) return MakeDefend(unit, -1, 0, 1);
  if (!target->isReal) return SAI_MoveTowards(unit, target);
  AiGoal* goal = SAI_NewGoal(unit, GOAL_ATTACK_UNIT);
  if (!goal) return nullptr;
  goal->targetUnit = target;
  // The number is kept beside the pointer.
  goal->targetNumber = target->unitNumber;
  if (target->location) {
    Ai_LocationCopyInit(goal->destination, target->location);
    Ai_LocationCopyInit(goal->targetLocation, target->location);
  }
  goal->duration = kAttackDuration;
  goal->facing = static_cast<i8>(Ai_DirectionTo(unit->location, target->location));
  goal->facingByte = goal->facing;
  return goal;
}

// Toward the known enemies outside the unit's cell: an arc of 30 degrees round the first,
// widened toward each further one while it stays below a half turn.
i8 SAI_DefaultFacing(AiUnit* unit) {
  if (!unit) return static_cast<i8>(kNoFacing);
  // A unit under another control mode keeps its set facing; 255 means none was set.
  if (unit->controlMode != 0 && static_cast<u8>(unit->destFacing) < 255) return unit->destFacing;
  if (unit->side > 1) return static_cast<i8>(kNoFacing);
  bool found = false;
  i32 from = 0;
  i32 to = 359;
  for (const AiUnit* e = g_aiSideAllUnits[1 - unit->side]; e; e = e->nextOfSide) {
    // An enemy in the same cell is left out of the arc.
    if (!IsKnownEnemy(e) || Ai_SameCell(e->location, unit->location)) continue;
    const u16 b = Ai_BearingTo(unit->location, e->location);
    // Values above 359 are no bearing and cannot join the arc.
    if (b > 359) continue;
    if (!found) {
      // A first enemy at bearing 40 gives the arc 25 to 55.
      from = Ai_BearingAdd(b, -15);
      to = Ai_BearingAdd(b, 15);
      found = true;
      continue;
    }
    // The widening is tried on copies, so an enemy that would stretch the arc to 180 degrees or
    // more leaves it as it was.
    i32 wideFrom = from;
    i32 wideTo = to;
    if (Ai_WidenArc(b, &wideFrom, &wideTo) < 180) {
      from = wideFrom;
      to = wideTo;
    }
  }
  if (found) {
    // Half the span is added to the start instead of averaging the ends, so an arc across north
    // works: 350 to 20 spans 30 and has its middle at 5.
    const i32 middle = Ai_BearingAdd(from, Ai_BearingSpan(from, to) / 2);
    return static_cast<i8>(Ai_BearingToDirection(middle));
  }
  if (unit->player >= kAiPlayers) return static_cast<i8>(kNoFacing);
  // With no enemy known the unit faces along its player's axis; an axis of 255 passes through as
  // no facing.
  return static_cast<i8>(g_aiCommander.axisDirection[unit->player]);
}

// ---------------------------------------------------------------------------
// Reading goals

u32 Ai_GoalType(const AiGoal* goal) { return goal ? goal->type : 0; }
AiUnit* Ai_GoalUnit(const AiGoal* goal) { return goal ? goal->unit : nullptr; }
AiUnit* Ai_GoalTargetUnit(const AiGoal* goal) { return goal ? goal->targetUnit : nullptr; }
// Stored values that are not directions come back as -1.
i8 Ai_GoalFacing(const AiGoal* goal) {
  return goal && IsDirection(goal->facing) ? goal->facing : static_cast<i8>(-1);
}
// Returns the raw byte, so a goal whose builder set no such facing shows 254, while 255 stands for
// no goal.
u8 Ai_GoalFacingByte(const AiGoal* goal) {
  return goal ? static_cast<u8>(goal->facingByte) : u8{255};
}
// Here -1 can mean the centre of the cell as well as no destination.
i8 Ai_GoalSubTile(const AiGoal* goal) {
  return goal && goal->destination ? goal->destination->subTile : static_cast<i8>(-1);
}
i32 Ai_GoalTileIndex(const AiGoal* goal) {
  return goal && goal->destination ? goal->destination->tileIndex : -1;
}
u8 Ai_GoalTilePos(const AiGoal* goal) {
  return goal && goal->destination ? goal->destination->tilePos : u8{5};
}
u32 Ai_GoalMovePace(const AiGoal* goal) { return goal ? goal->pace : 3; }
u32 Ai_GoalStance(const AiGoal* goal) { return goal ? goal->stance : 3; }
u8 Ai_GoalIsSmoke(const AiGoal* goal) { return goal ? goal->smoke : u8{0}; }
bool Ai_GoalIsPlayerOrder(const AiGoal* goal) {
  return goal && (goal->flags & AIG_PLAYER_ORDER) != 0;
}
bool Ai_GoalIsLive(const AiGoal* goal) { return goal && (goal->flags & AIG_LIVE) != 0; }
// A missing goal counts as autonomous.
u32 Ai_GoalIsAutonomous(const AiGoal* goal) { return goal ? goal->autonomous : 1; }
bool Ai_GoalIsType(const AiGoal* goal, u32 type) { return goal && goal->type == type; }
i32 Ai_GoalOpenWord(const AiGoal*) { return 0; }

// The pending flag is read from the unit's task goal, not from the goal asked about, which must be
// the one the unit is assigned.
bool Ai_GoalHasStarted(const AiGoal* goal) {
  if (!goal || !goal->unit) return false;
  const AiUnit* unit = goal->unit;
  return unit->goal == goal && unit->taskGoal &&
         (unit->taskGoal->flags & AIG_ORDER_PENDING) == 0;
}

u32 Ai_GoalFireReports(const AiGoal* goal) {
  return goal ? (goal->flags & AIG_FIRE_REPORTS) >> kAiGoalFireReportShift : 0;
}

void Ai_SetGoalFireReports(AiGoal* goal, u32 count) {
  if (!goal) return;
  // The mask is applied after the shift, so a count too large for its field loses its upper bits
  // but cannot touch other flags.
  goal->flags = (goal->flags & ~AIG_FIRE_REPORTS) |
                ((count << kAiGoalFireReportShift) & AIG_FIRE_REPORTS);
}

// ---------------------------------------------------------------------------
// Ending and freeing goals

void SAI_EndGoal(AiGoal* goal, i32 reason) {
  // Reports and settles the unit's state, but neither detaches nor frees the goal; the callers
  // below do that.
  if (!goal || !goal->unit) return;
  AiUnit* unit = goal->unit;
  Ai_Trace("ai goal u%u g%u ended %d", goal->unitNumber, goal->type, reason);
  if (!g_aiSuppressReports) SAI_ForwardGoalReport(goal, reason);
  // The simulation lets go of the mounting it began.
  if (reason == 2 && goal->type == GOAL_MOVE_TO_MOUNT && unit->team)
    g_aiSim.reportOrderResult(unit->team, 1);
  // Applies to goals made with autonomous 0, such as the dismount.
  if (!goal->autonomous) {
    unit->assignTime = static_cast<u32>(g_aiClock);
    unit->flags &= ~AIU_TOOK_INITIATIVE;
  }
  Ai_ReleaseRoute(unit);
  // Both node marks are cleared together with the route, so the unit does not refer to nodes of a
  // route it no longer holds.
  unit->routeNode = kAiNoNode;
  unit->routeNodeNext = kAiNoNode;
}

void SAI_FreeGoal(AiGoal* goal) {
  Ai_Hook("hook SAI_FreeGoal %s", Ai_GoalRef(goal).text);
  FreeGoal(goal);
}

void SAI_EndTaskGoal(AiUnit* unit, i32 reason) {
  if (!unit || !unit->taskGoal) return;
  // The team's pointer is cleared before the goal is handled and freed.
  if (unit->team) unit->team->goal = nullptr;
  SAI_OnGoalOutcome(unit->taskGoal, reason);
  // A team that is gone takes its unit with it.
  if (!UnitExists(unit)) return;
  // Read again, because handling the outcome may have changed the task goal; if it is already
  // null, the free does nothing.
  AiGoal* left = unit->taskGoal;
  unit->taskGoal = nullptr;
  FreeGoal(left);
}

void SAI_EndAssignedGoal(AiUnit* unit, i32 reason) {
  if (!unit || !unit->goal) return;
  AiGoal* goal = unit->goal;
  SAI_EndGoal(goal, reason);
  // Handling the report may have assigned a new goal, which must survive; the old one is freed in
  // either case through the local pointer.
  if (unit->goal == goal) unit->goal = nullptr;
  FreeGoal(goal);
}

// ---------------------------------------------------------------------------
// Engagement

bool Ai_UnitMayReact(const AiUnit* unit) {
  if (!unit) return false;
  // A fire order rules out any reaction, whatever the control mode; a defending unit in mode 1 may
  // react, and otherwise mode 0 is required.
  if (Ai_GoalIsType(unit->goal, GOAL_FIRE)) return false;
  if (Ai_GoalIsType(unit->goal, GOAL_DEFEND) && unit->controlMode == 1) return true;
  return unit->controlMode == 0;
}

namespace {

// A unit that is not real yields no team, so its firepower is judged from type and tile.
Team* FiringTeam(const AiUnit* u) { return u && u->isReal ? u->team : nullptr; }

// Takes the given place, else the unit's own, and gives -1 if there is neither. A missing tile
// index is worked out in a local copy, so the caller's place stays unchanged.
i32 FiringTile(const AiUnit* u, const AiLocation* place) {
  if (!place && u) place = u->location;
  if (!place) return -1;
  if (place->tileIndex >= 0) return place->tileIndex;
  AiLocation derived{};
  Ai_LocationInitCell(&derived, place->cellX, place->cellY, place->subTile, place->tilePos,
                      nullptr);
  return derived.tileIndex;
}

// 255 means no type known and is rated as type 1.
u8 FiringType(u8 taskType) { return taskType == 255 ? u8{1} : taskType; }

}  // namespace

u32 Ai_UnitFirepowerLevel(const AiUnit* a, u8 taskTypeA, const AiLocation* placeA,
                          const AiUnit* b, u8 taskTypeB, const AiLocation* placeB) {
  return g_aiSim.firepowerLevelAt(FiringTeam(a), FiringType(taskTypeA), FiringTile(a, placeA),
                                  FiringTeam(b), FiringType(taskTypeB), FiringTile(b, placeB));
}

// Rates one firer against many places in a single call. The levels array must hold count entries
// and is left untouched if the arguments are unusable; a null place is passed as tile -1.
void Ai_UnitFirepowerLevels(const AiUnit* a, u8 taskTypeA, const AiLocation* placeA,
                            u8 taskTypeB, const AiLocation* const* placesB, i32 count,
                            u32* levels) {
  if (!placesB || !levels || count <= 0) return;
  std::vector<i32> tiles(static_cast<size_t>(count));
  for (i32 i = 0; i < count; ++i) tiles[static_cast<size_t>(i)] = FiringTile(nullptr, placesB[i]);
  g_aiSim.firepowerLevelsAt(FiringTeam(a), FiringType(taskTypeA), FiringTile(a, placeA),
                            FiringType(taskTypeB), tiles.data(), count, levels);
}

bool Ai_EnemyInSight(const AiUnit* unit, const AiUnit* enemy) {
  if (!unit || !enemy) return false;
  // The flag settles the question before any line of sight is tested.
  if (unit->senseFlags & AIS_TASK_BIT) return true;
  if (unit->isReal && enemy->isReal) return Ai_TeamKnownAndSeen(unit->team, enemy->team);
  // If either one is not a real unit there are no two teams to compare, so sight is judged between
  // the cells.
  return Ai_CellsSeeEachOther(unit->location, enemy->location, unit->isVehicle,
                              enemy->isVehicle);
}

// Picks the sub-tile to aim at: the exact one for a close target in mutual sight, otherwise a side
// facing the firer, with fire spread over the enemies standing there.
i8 SAI_FireSector(AiUnit* unit, AiUnit* target) {
  if (!unit || !target || !target->location) return -1;
  const i8 targetSub = target->location->subTile;
  // The early return also keeps the task table below from being indexed out of range.
  if (targetSub < -1 || targetSub > 7) return targetSub;
  const bool fixed = (unit->flags & AIU_FIXED) || (target->flags & AIU_FIXED);
  if (unit->isReal && target->isReal && !fixed &&
      Ai_CellDistance(unit->location, target->location) <= 1 &&
      Ai_TeamsSeeEachOther(unit->team, target->team))
    return targetSub;
  // Taken from the target toward the unit, so it names the side of the target's cell that faces
  // the fire.
  const i32 d = Ai_DirectionTo(target->location, unit->location);
  // On the target's own tile no side faces the unit.
  if (!IsDirection(d)) return targetSub;
  // Fire tasks of the unit's player already aimed into the target's cell, per sub-tile.
  i32 tasks[9] = {};
  for (const AiUnit* u = g_aiActiveUnits; u; u = u->nextActive) {
    if (u->player != unit->player || !Ai_GoalIsType(u->taskGoal, GOAL_FIRE_AT_LOCATION)) continue;
    const AiLocation* aim = u->taskGoal->targetLocation;
    if (!aim || !Ai_SameCell(aim, target->location)) continue;
    // Entry 0 is the centre and entry 8 side 7.
    if (aim->subTile >= -1 && aim->subTile <= 7) ++tasks[aim->subTile + 1];
  }
  if (tasks[targetSub + 1] == 0 && NearDirection(targetSub, d)) return targetSub;
  const AiUnit* best = nullptr;
  for (const AiUnit* u = g_aiSideAllUnits[target->side]; u; u = u->nextOfSide) {
    if (!u->location || !Ai_SameCell(u->location, target->location)) continue;
    const i8 s = u->location->subTile;
    if (!NearDirection(s, d)) continue;
    // The fewest tasks win, and the first in the list wins a tie. With d = 2, a target on side 2
    // that is already under fire and another enemy on side 3 with no task, the result is 3.
    if (!best || tasks[s + 1] < tasks[best->location->subTile + 1]) best = u;
  }
  return best ? best->location->subTile : static_cast<i8>(d);
}

AiGoal* SAI_Engage(AiUnit* unit, AiUnit* enemy) {
  if (!unit || !enemy) return nullptr;
  if (IsPresumedMark(enemy)) {
    // The place is copied so that dropping the other marks works from a local value, not from the
    // enemy's own location.
    AiLocation place{};
    if (enemy->location) Ai_LocationCopyInit(&place, enemy->location);
    else Ai_LocationReset(&place);
    Ai_DropOtherPresumedMarks(&place);
    // A presumed mark is not attacked; the unit defends for a duration of 1.
    return MakeDefend(unit, -1, 0, 1);
  }
  const bool computer = unit->controlMode == 0;
  if (Ai_EnemyInSight(unit, enemy)) {
    AiGoal* goal = SAI_GoalAttackUnit(unit, enemy);
    // An approach to a contact mark keeps the deadline of its legs.
    if (Ai_GoalIsType(goal, GOAL_ATTACK_UNIT))
      goal->duration = computer ? kAttackDuration : kEngageDurationHeld;
    return goal;
  }
  AiGoal* goal = SAI_GoalFireAtLocation(unit, enemy->location, 0);
  // Fire at an unseen enemy lasts just 1 in control mode 0. There is no goal to adjust if the
  // enemy has no place.
  if (goal) goal->duration = computer ? 1 : kEngageDurationHeld;
  return goal;
}

// Null has two meanings here: either the unit is still more than one cell from its destination and
// nothing changed, or its assigned goal has been ended and no new one was found.
AiGoal* SAI_ReconsiderAfterMove(AiUnit* unit) {
  if (!unit || !unit->goal || !unit->goal->destination) return nullptr;
  AiGoal* goal = unit->goal;
  if (Ai_CellDistance(unit->location, goal->destination) > 1) return nullptr;
  AiLocation destination{};
  // Copied out now, because ending the goal below frees its destination.
  Ai_LocationCopyInit(&destination, goal->destination);
  SAI_FreeMovePlan(unit);
  SAI_EndAssignedGoal(unit, 7);

  if (AiUnit* target = SAI_TargetFor(unit, 1, 0)) return SAI_Engage(unit, target);
  if (unit->location) {
    AiLocation here{};
    Ai_LocationCopyInit(&here, unit->location);
    // The unit is moved to its destination for one query, to see whether a target would offer
    // itself from there.
    Ai_LocationCopyInit(unit->location, &destination);
    AiUnit* target = SAI_TargetFor(unit, 1, 0);
    // Put back before engaging, since goals take their start, facing and sight from the unit's
    // real place.
    Ai_LocationCopyInit(unit->location, &here);
    if (target) return SAI_Engage(unit, target);
  }
  // From here on just units without this weapon kind look further, with the second argument of the
  // search set to 0.
  if (Ai_UnitHasWeaponKind(unit, 2)) return nullptr;
  AiUnit* enemy = SAI_TargetFor(unit, 0, 0);
  if (!enemy || IsPresumedMark(enemy)) return nullptr;
  // An enemy already in sight that the first searches did not offer as a target is approached
  // instead of attacked.
  if (Ai_EnemyInSight(unit, enemy)) return SAI_MoveTowards(unit, enemy);
  if ((unit->senseFlags & AIS_TASK_BIT) == 0) return SAI_Engage(unit, enemy);
  return nullptr;
}

void SAI_RecheckEngagements() {
  for (AiUnit* unit = g_aiActiveUnits; unit; unit = unit->nextActive) {
    const AiGoal* task = unit->taskGoal;
    if (!unit->isReal || !task || !Ai_UnitMayReact(unit)) continue;
    const bool attack = task->type == GOAL_ATTACK_UNIT;
    // Smoke is aimed at a place on purpose and is not compared with the current target.
    const bool fire = task->type == GOAL_FIRE_AT_LOCATION && task->smoke == 0;
    if (!attack && !fire) continue;
    const AiUnit* target = SAI_TargetFor(unit, 1, 0);
    // Finding no target is no reason to stop; the running task goes on.
    if (!target) continue;
    // An attack is compared by unit, fire at a place by cell, so a target that moves within its
    // cell does not end the fire.
    const bool other = attack ? target != task->targetUnit
                              : !Ai_SameCell(target->location, task->targetLocation);
    // The task is just ended with reason 2; no replacement goal is made in this loop.
    if (other) SAI_EndTaskGoal(unit, 2);
  }
}
