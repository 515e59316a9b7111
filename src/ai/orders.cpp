// The player's orders made into goals, the battle start, and the scans of the unit lists
// that the rest of the layer asks.
#include "ai/ai_local.h"

#include "data/data.h"
#include "front/front.h"

#include <algorithm>

namespace {

constexpr u16 kRouteWordAny = 65534;
// Pixels are whole-map coordinates. A tile is 40 of them wide, which makes four elements of 10
// along each side and sixteen elements in a tile.
constexpr i32 kTilePixels = 40;
constexpr i32 kElementPixels = 10;
constexpr u32 kStyleSneak = 14;

// Accepts 0 to 4 and the one special value; 5 or 65535, for instance, gets the whole order
// refused.
bool RouteWordValid(u16 word) { return word == kRouteWordAny || word <= 4; }

// Both order builders must pass this before SetMoveSettings, because pace indexes tables of four
// entries there without a further check.
bool OrderValuesValid(u16 routeWord, u32 moveParameter, u32 pace) {
  return RouteWordValid(routeWord) && pace <= 3 && moveParameter <= 3;
}

// Route speed and style of a player's move, by mover class and pace; the command queue's
// route word is only ever tested.
void SetMoveSettings(AiGoal* goal, const AiUnit* unit, u32 pace) {
  // At pace 2 mover class 1 gets route speed 2, while class 0 gets 4 and the sneak style as well.
  // The other combinations keep the style that SAI_NewGoal gave.
  static constexpr u16 kFastMovers[4] = {0, 1, 2, 1};  // mover classes 1 and 2
  static constexpr u16 kSlowMovers[4] = {1, 3, 4, 3};  // 0 and 3
  const u8 mover = unit->moverClass;
  goal->stance = 3;
  goal->pace = pace;
  goal->routeSpeed = (mover == 1 || mover == 2) ? kFastMovers[pace] : kSlowMovers[pace];
  if (mover == 0 && pace == 2) goal->style = kStyleSneak;
  goal->flags |= AIG_PLAYER_ORDER;
}

// Any value but 0 gives 0, so an invalid side would pass for side 1. The callers test Ai_IsSide
// first.
i32 OtherSide(i32 side) { return side == 0 ? 1 : 0; }

// Both ways "known and seen" in the simulation's contact table.
bool TeamsInContact(const Team* a, const Team* b) {
  return Ai_TeamKnownAndSeen(a, b) && Ai_TeamKnownAndSeen(b, a);
}

// The order of the arguments matters: the level is that of a firing on b. A search for targets
// passes its own unit first, a search for threats passes the enemy first.
u32 LevelOn(const AiUnit* a, const AiUnit* b) {
  return Ai_UnitFirepowerLevel(a, a->taskType, nullptr, b, b->taskType, nullptr);
}

// The unit's firepower level at a place against foot (task type 1) or armour (12).
u32 BestLevelAt(const AiUnit* unit, const AiLocation* place) {
  const u32 foot = Ai_UnitFirepowerLevel(unit, unit->taskType, nullptr, nullptr, 1, place);
  const u32 armour = Ai_UnitFirepowerLevel(unit, unit->taskType, nullptr, nullptr, 12, place);
  return std::max(foot, armour);
}

// Holds as soon as one enemy passes all four tests: known, of the wanted type, in mutual sight,
// and open to fire from this unit at level 26 or more. A level of 25 is not enough.
template <class Test>
bool KnownEnemyTargetInView(const AiUnit* unit, Test typeMatches) {
  if (!unit || !Ai_IsSide(unit->side)) return false;
  for (AiUnit* e = g_aiSideUnits[OtherSide(unit->side)]; e; e = e->nextRealOfSide)
    if (Ai_IsKnown(e) && typeMatches(e->taskType) && Ai_UnitsSeeEachOther(unit, e) &&
        LevelOn(unit, e) >= 26)
      return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The builders

AiGoal* SAI_GoalFromPlayerOrder(AiUnit* unit, i32 cellX, i32 cellY, u16 routeWord, u32 goalType,
                                i8 subTile, u32 moveParameter, u32 pace, u8 tilePos) {
  Ai_Hook("hook SAI_GoalFromPlayerOrder %s %d %d %u %u %d %u %u %u", Ai_UnitRef(unit).text, cellX,
          cellY, routeWord, goalType, subTile, moveParameter, pace, tilePos);
  AiLocation place;
  Ai_LocationInit(&place);
  Ai_LocationSetCell(&place, cellX, cellY, subTile, tilePos, nullptr);
  // Orders come from clients and orders files: a place in no cell would be a move with no
  // destination, and every cell access after it unchecked.
  if (!Ai_CellInGrid(&place) || tilePos > 15) return nullptr;
  if (!OrderValuesValid(routeWord, moveParameter, pace)) return nullptr;
  // The goal is made only after every check has passed, so a refused order leaves nothing to
  // release.
  AiGoal* goal = SAI_NewGoal(unit, goalType);
  if (!goal) return nullptr;
  Ai_LocationAssign(goal->destination, &place);
  Ai_LocationAssign(goal->targetLocation, &place);
  SetMoveSettings(goal, unit, pace);
  return goal;
}

AiGoal* SAI_GoalFromPlayerRoute(AiUnit* unit, u16 routeWord, u32 goalType, u32 moveParameter,
                                u32 pace, const CommandWaypoint* waypoints, i32 count) {
  Ai_Hook("hook SAI_GoalFromPlayerRoute %s %u %u %u %u %d", Ai_UnitRef(unit).text, routeWord,
          goalType, moveParameter, pace, count);
  if (!OrderValuesValid(routeWord, moveParameter, pace)) return nullptr;
  // The map size is tested here because std::clamp below needs an upper bound no lower than 0. A
  // count of at least 1 also makes sure the chain has a last node to read.
  if (count < 1 || count > kCommandWaypoints || !waypoints || g_mapWidth < 1 || g_mapHeight < 1)
    return nullptr;
  // Made from the last waypoint back, so that the head is the first.
  AiLocation* chain = nullptr;
  for (i32 i = count - 1; i >= 0; --i) {
    // A point beyond the edge lands on the edge, its element too.
    const i32 x = std::clamp(waypoints[i].x, 0, g_mapWidth * kTilePixels - 1);
    const i32 y = std::clamp(waypoints[i].y, 0, g_mapHeight * kTilePixels - 1);
    // Row times four plus column of the element within its tile. The point 130, 95 lies in tile 3,
    // 2 at column 1 and row 1, which gives 5.
    const u8 tilePos = static_cast<u8>((y / kElementPixels % 4) * 4 + x / kElementPixels % 4);
    AiLocation place;
    Ai_LocationInit(&place);
    Ai_LocationInitTile(&place, x / kTilePixels, y / kTilePixels, tilePos, nullptr);
    // The last tiles of a map whose size is no multiple of 3 belong to no cell.
    AiLocation* node = Ai_CellInGrid(&place) ? Ai_NewLocationCopy(&place) : nullptr;
    // One unusable waypoint refuses the whole route instead of shortening it; the nodes linked so
    // far are released first.
    if (!node) {
      Ai_FreeLocation(chain);
      return nullptr;
    }
    Ai_LocationSetNext(node, chain);
    chain = node;
  }
  AiGoal* goal = SAI_NewGoal(unit, goalType);
  if (!goal) {
    // The chain still belongs to this function until a goal takes it, so it must be released here.
    Ai_FreeLocation(chain);
    return nullptr;
  }
  // The goal holds the chain from here on; it must not be freed in this function any more.
  goal->waypoints = chain;
  // Destination and target are both the final waypoint, and the points before it are reached only
  // through the waypoints chain.
  const AiLocation* last = chain;
  while (Ai_LocationNext(last)) last = Ai_LocationNext(last);
  Ai_LocationAssign(goal->destination, last);
  Ai_LocationAssign(goal->targetLocation, last);
  SetMoveSettings(goal, unit, pace);
  return goal;
}

AiGoal* SAI_GoalSmokeAt(AiUnit* unit, i32 cellX, i32 cellY, i8 subTile, u8 tilePos) {
  Ai_Hook("hook SAI_GoalSmokeAt %s %d %d %d %u", Ai_UnitRef(unit).text, cellX, cellY, subTile,
          tilePos);
  if (!unit) return nullptr;
  if (cellX < 0 || cellX >= g_aiGridWidth || cellY < 0 || cellY >= g_aiGridHeight) return nullptr;
  if (subTile < -1 || subTile > 7 || tilePos > 15) return nullptr;
  // The flag is brought up to date before the goal is made. A unit that cannot fire still gets its
  // smoke goal.
  if (Ai_UnitCanFire(unit))
    unit->senseFlags |= AIS_CAN_FIRE;
  else
    unit->senseFlags &= ~AIS_CAN_FIRE;
  AiGoal* goal = SAI_NewGoal(unit, GOAL_FIRE);
  if (!goal) return nullptr;
  goal->smoke = 1;
  Ai_LocationSetCell(goal->destination, cellX, cellY, subTile, tilePos, nullptr, 1);
  goal->duration = unit->playerWord != 0 ? 20 : 3;
  // The direction is measured to the goal's destination, so that has to be set before this line.
  const i8 direction = static_cast<i8>(Ai_DirectionTo(unit->location, goal->destination));
  goal->facingByte = direction;
  goal->facing = direction;
  if (unit->controlMode == 1) goal->autonomous = 0;
  return goal;
}

// A fixed unit or one without a team is answered with false at once; for the others the simulation
// decides.
bool Ai_UnitCanFire(const AiUnit* unit) {
  if (!unit || !unit->team || (unit->flags & AIU_FIXED)) return false;
  return g_aiSim.teamCanFireAt(unit->team, 0xFFFFFFFFu);
}

// ---------------------------------------------------------------------------
// The battle start

void SAI_StartBattle() {
  Ai_Hook("hook SAI_StartBattle");
  {
    // The inner block ends the timed scope before the loop over the units, so the slot covers the
    // commander's start alone.
    const AiProfileScope timed(kAiSlotCommanderStart);
    SAI_CommanderInit();
    SAI_InitialEvaluation();
  }
  for (AiUnit* u = g_aiUnits; u; u = u->next) {
    // A unit that stands in no cell has no occupant to record.
    if (!u->location || !Ai_CellOf(u->location)) continue;
    // The low two bits: a player 0 or 1, 10 (both) gives 2, -1 (none) 3.
    const u32 occupant = static_cast<u32>(Ai_CellSideOccupancy(u->location)) & 3u;
    Ai_SetCellOccupant(u->location, occupant);
  }
  Ai_SetAllDeleteMarks(false);
  g_aiListsDirty = 1;
  Ai_UpdateGridOccupancy();
  // Raised again so that the flag is set when the marks are pruned, whatever the grid update did
  // to it.
  g_aiListsDirty = 1;
  SAI_PruneVisibleMarks();
}

// ---------------------------------------------------------------------------
// The scans

bool Ai_IsKnown(const AiUnit* unit) {
  // A unit with isReal 0 counts as known even without the contact flag.
  return unit && ((unit->senseFlags & AIS_IN_CONTACT) || unit->isReal == 0);
}

bool Ai_UnitsSeeEachOther(const AiUnit* a, const AiUnit* b) {
  if (!a || !b) return false;
  // Two real units are judged by their teams' contact alone, without their places. If either is
  // not real, sight between the two cells decides, and the vehicle flags count.
  if (a->isReal && b->isReal) return TeamsInContact(a->team, b->team);
  return Ai_CellsSeeEachOther(a->location, b->location, a->isVehicle, b->isVehicle);
}

bool SAI_HasArmourTargetInView(const AiUnit* unit) {
  return KnownEnemyTargetInView(unit, Ai_IsClass1TaskType);
}

bool SAI_HasHeavyTargetInView(const AiUnit* unit) {
  return KnownEnemyTargetInView(unit, Ai_IsHeavyTaskType);
}

// For a real unit, out keeps a value only when the visibility code is 1 to 4; contact found by the
// scan returns true with out at 0. For a unit that is not real, a hit sets out to 1.
bool SAI_UnitHasContact(const AiUnit* unit, u8* out) {
  u8 scratch = 0;
  if (!out) out = &scratch;
  *out = 0;
  if (!unit) return false;
  if (unit->isReal) {
    const i16 code = SAI_UnitVisibilityToLocal(unit, out);
    if (code >= 1 && code <= 4) return true;
    *out = 0;
    // Without the contact flag the enemy list is not walked at all.
    if (!(unit->senseFlags & AIS_IN_CONTACT) || !Ai_IsSide(unit->side)) return false;
    for (AiUnit* e = g_aiSideUnits[OtherSide(unit->side)]; e; e = e->nextRealOfSide)
      if (Ai_UnitsSeeEachOther(unit, e)) return true;
    return false;
  }
  // The list is chosen by player here, not by side: player 0 looks through list 1, any other
  // player through list 0.
  AiUnit* list = g_aiSideUnits[unit->player == 0 ? 1 : 0];
  for (AiUnit* u = list; u; u = u->nextRealOfSide)
    if (Ai_UnitsSeeEachOther(unit, u)) {
      *out = 1;
      return true;
    }
  return false;
}

AiUnit* SAI_FindThreatToUnit(const AiUnit* unit) {
  if (!unit || !Ai_IsSide(unit->side)) return nullptr;
  // Returns the first threat in list order, not the strongest. This list is walked with
  // nextOfSide, while g_aiSideUnits goes with nextRealOfSide; the head and the link must be
  // changed together.
  for (AiUnit* e = g_aiSideAllUnits[OtherSide(unit->side)]; e; e = e->nextOfSide)
    if (Ai_IsKnown(e) && Ai_UnitsSeeEachOther(unit, e) && LevelOn(e, unit) > 7) return e;
  return nullptr;
}

// The side given is the one whose units threaten the place, not the one to be protected.
AiUnit* SAI_FindThreatToLocation(i32 side, const AiLocation* location) {
  if (!Ai_IsSide(side) || !location) return nullptr;
  for (AiUnit* u = g_aiSideAllUnits[side]; u; u = u->nextOfSide)
    if (Ai_IsKnown(u) && Ai_CellsSeeEachOther(location, u->location, 0, u->isVehicle) &&
        BestLevelAt(u, location) > 7)
      return u;
  return nullptr;
}

// Level 8 is the same limit as "above 7" in the threat searches. An objective counts once, however
// far its level exceeds that.
i32 SAI_CountObjectivesUnderFire(const AiUnit* unit) {
  if (!unit) return 0;
  i32 n = 0;
  for (AiObjective* o = g_aiObjectives; o; o = Ai_NextObjective(o))
    if (Ai_CellsSeeEachOther(unit->location, o->location, 0, unit->isVehicle) &&
        BestLevelAt(unit, o->location) >= 8)
      ++n;
  return n;
}

bool Ai_UnitIsEngaged(const AiUnit* unit) {
  if (!unit || !Ai_IsSide(unit->side)) return false;
  for (AiUnit* e = g_aiSideUnits[OtherSide(unit->side)]; e; e = e->nextRealOfSide) {
    const AiGoal* task = e->taskGoal;
    if (!task) continue;
    // An attack goal is matched by unit number wherever its destination lies; a fire goal counts
    // when it is aimed within 1 tile of the unit.
    if (task->type == GOAL_ATTACK_UNIT && task->targetNumber == unit->unitNumber) return true;
    if (task->type == GOAL_FIRE_AT_LOCATION && Ai_WithinTiles(task->destination, unit->location, 1))
      return true;
  }
  return false;
}

// Unlike Ai_UnitIsEngaged, this judges attack goals by their destination too, and within 2 tiles.
// Unit and location may each be null; one of them near the destination is enough.
bool Ai_EnemyFiresNear(const AiUnit* enemy, const AiUnit* unit, const AiLocation* location) {
  if (!enemy || !enemy->taskGoal) return false;
  const AiGoal* task = enemy->taskGoal;
  if (task->type != GOAL_ATTACK_UNIT && task->type != GOAL_FIRE_AT_LOCATION) return false;
  if (unit && Ai_WithinTiles(task->destination, unit->location, 2)) return true;
  return location && Ai_CellInGrid(location) && Ai_WithinTiles(location, task->destination, 2);
}

AiUnit* Ai_KnownUnitInCell(i32 side, const AiLocation* location) {
  if (!Ai_IsSide(side) || !location) return nullptr;
  for (AiUnit* u = g_aiSideAllUnits[side]; u; u = u->nextOfSide)
    if (Ai_IsKnown(u) && Ai_SameCell(u->location, location)) return u;
  return nullptr;
}

// One unit with isReal 0 in the list is enough, so this can be true while Ai_CountUnitsInContact
// gives 0.
bool Ai_SideHasKnownUnits(i32 side) {
  if (!Ai_IsSide(side)) return false;
  for (AiUnit* u = g_aiSideAllUnits[side]; u; u = u->nextOfSide)
    if (Ai_IsKnown(u)) return true;
  return false;
}

i32 Ai_CountUnitsInContact(i32 side) {
  if (!Ai_IsSide(side)) return 0;
  i32 n = 0;
  for (AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide)
    if (u->senseFlags & AIS_IN_CONTACT) ++n;
  return n;
}

// Only the given side's list is searched; units of the player listed under the other side are not
// counted.
i32 Ai_CountPlayerUnitsInContact(i32 player, i32 side) {
  if (!Ai_IsSide(side)) return 0;
  i32 n = 0;
  for (AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide)
    if (u->player == player && (u->senseFlags & AIS_IN_CONTACT)) ++n;
  return n;
}

i32 Ai_CountUnitsOfPlayer(i32 player, i32 side) {
  if (!Ai_IsSide(side)) return 0;
  i32 n = 0;
  for (AiUnit* u = g_aiSideUnits[side]; u; u = u->nextRealOfSide)
    if (u->player == player) ++n;
  return n;
}
