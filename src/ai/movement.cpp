// Move goals carried out as chains of movement legs: the route request and its search
// across AI steps, the legs with their pace, stops, facings and deadlines, re-planning up
// to the next stop, smoke over a computer unit's first leg, and the walk to a carrier.
#include "ai/ai_local.h"

#include "core/random.h"
#include "data/data.h"

#include <algorithm>
#include <cstdio>

namespace {

// The two users treat the limit itself differently: SAI_ChooseLegPace picks 2/2 for a cover of 51
// but not 52, while SAI_CoverMoveWithSmoke still considers smoke at exactly 52 and gives up only
// above it.
constexpr u32 kSneakBelowCover = 52;  // and no smoke above it
constexpr u16 kLegSteps = 8;          // AI steps per octile cell
constexpr u16 kRestSteps = 4;
// Bounds both loops over Team::passengers, so it must not exceed the length of that array.
constexpr i32 kMaxPassengers = 4;
constexpr u32 kMountSeeking = 2;
constexpr u32 kMountNone = 1;
constexpr i32 kMessageLetGo = 32321;
constexpr i32 kMessageCannotMove = 32007;
constexpr i32 kMessageResting = 32008;

// Kinds 1 and 36 to 38 pass without a look at the vehicle index, so a carrier accepted here can
// still give null from VehicleOf.
bool IsCarrier(const Team* team) {
  const u32 kind = team->teamKind;
  return kind == 1 || kind == 36 || kind == 37 || kind == 38 ||
         (kind >= 22 && kind <= 34 && team->vehicle != 255);
}

// The team's vehicle; null without one or with an index the player's vehicles do not have.
Vehicle* VehicleOf(const Team* team) {
  if (!team || team->vehicle == 255 || team->player >= kMaxPlayers) return nullptr;
  if (!g_vehicles[team->player] || team->vehicle >= g_vehicleCount[team->player]) return nullptr;
  return &g_vehicles[team->player][team->vehicle];
}

// The smoke field of the place's cell (0, or 5 once smoke was laid there); 15 outside.
u32 CellSmoke(const AiLocation* place) {
  // The field sits in bits 1 to 4: flags of 0x0A give 5. The 15 for a place outside the grid fails
  // the "at most 2" test of the callers, so no smoke is planned there.
  const AiCell* cell = Ai_CellInGrid(place) ? Ai_CellOf(place) : nullptr;
  return cell ? (cell->cellFlags >> 1) & 0xF : 15;
}

// Smoke shares its goal type with ordinary fire at a location; only the smoke field tells them
// apart.
bool IsSmokeTask(const AiGoal* goal) {
  return goal->type == GOAL_FIRE_AT_LOCATION && goal->smoke != 0;
}

// Bits run row by row over the whole grid: with a width of 40, cell (3, 2) is bit 83, which is bit
// 3 of byte 10. The grid test comes first because a cell outside would write past the set.
void SetCellBit(u8* set, const AiLocation* place) {
  if (!set || !Ai_CellInGrid(place)) return;
  const i32 bit = place->cellY * g_aiGridWidth + place->cellX;
  set[bit / 8] = static_cast<u8>(set[bit / 8] | (1u << (bit % 8)));
}

// A leg within one cell still counts as one cell, so no leg takes zero time. Three cells take 24
// steps, or 48 at pace 2.
u16 LegTime(const AiLocation* from, const AiLocation* to, u32 pace) {
  const i32 cells = std::max(1, Ai_CellOctileDistance(from, to));
  return static_cast<u16>(cells * kLegSteps * (pace == 2 ? 2 : 1));
}

// A stop of the route: the end of the player's order, or a bridge cell.
bool IsStop(const AiUnit* copy, const AiLocation* place) {
  const AiGoal* goal = copy->goal;
  if (goal && Ai_GoalIsPlayerOrder(goal) && Ai_SamePlace(goal->destination, place)) return true;
  return Ai_CellHasBridge(place) != 0;
}

// The leg joins the chain behind last; only the first waits for its order.
void Chain(AiGoal** first, AiGoal** last, AiGoal* leg, bool stop) {
  // Bridge stops get this flag too, so on a leg it does not by itself mean that the player's
  // destination lies there.
  if (stop) leg->flags |= AIG_PLAYER_ORDER;
  if (!*first) {
    leg->flags |= AIG_ORDER_PENDING;
    *first = leg;
  } else {
    (*last)->next = leg;
    leg->flags &= ~AIG_ORDER_PENDING;
  }
  *last = leg;
}

// The legs' deadlines count from now, leg after leg; each faces along its own way. With
// the stop rule the final leg faces from the last stop before it.
void TimeLegs(AiUnit* unit, AiGoal* first, bool stopRule) {
  AiLocation previous{};
  Ai_LocationCopyInit(&previous, unit->location);
  u32 time = 0;
  // Starts at the first leg, so a route without any level 1 leg makes the final leg face from the
  // first leg's destination. A route of one leg keeps the facing of its own way.
  const AiGoal* lastStop = first;
  for (AiGoal* leg = first; leg; leg = leg->next) {
    // The legs were made for the clone, which both planners have freed by now; they must point to
    // the real unit before anyone uses them.
    leg->unit = unit;
    leg->unitNumber = unit->unitNumber;
    time += LegTime(&previous, leg->destination, leg->pace);
    // The deadline is the running sum, not the time of this leg alone: legs of 2 and 3 cells at
    // pace 0 get 16 and 40.
    leg->duration = static_cast<u16>(time);
    leg->facing = static_cast<i8>(Ai_DirectionTo(&previous, leg->destination));
    if (stopRule) {
      if (leg->legLevel == 1 && leg->next) lastStop = leg;
      if (!leg->next && lastStop != leg) {
        leg->facing = static_cast<i8>(Ai_DirectionTo(lastStop->destination, leg->destination));
        // The unit's goal takes over the same final facing, so that the goal and its last leg
        // agree.
        if (unit->goal) unit->goal->facing = leg->facing;
      }
    }
    Ai_LocationCopyInit(&previous, leg->destination);
  }
}

// Reads the goal's wishes and lets SAI_ChooseLegPace overrule them. Without a goal it starts from
// 3/3 and style 0.
void LegPaceOf(AiUnit* unit, u32* stance, u32* pace) {
  const AiGoal* goal = unit->goal;
  *stance = goal ? goal->stance : 3;
  *pace = goal ? goal->pace : 3;
  SAI_ChooseLegPace(unit, goal ? goal->style : 0, stance, pace);
}

// A vehicle that moves off lets go of the passengers still walking to it.
void ReleaseWalkingPassengers(AiUnit* unit) {
  Team* carrier = unit->team;
  if (!carrier) return;
  for (i32 i = 0; i < kMaxPassengers && carrier->passengers[i]; ++i) {
    Team* passenger = carrier->passengers[i];
    // Passengers in any other mount state keep their slot and stay in the count; only those still
    // on the way are dropped.
    if (passenger->mountState != kMountSeeking) continue;
    if (AiUnit* walker = passenger->aiUnit) {
      SAI_FreeMovePlan(walker);
      SAI_EndAssignedGoal(walker, 11);
      SAI_TeamMessageId(kMessageLetGo, walker, 1);
    }
    passenger->carrier = nullptr;
    passenger->mountState = kMountNone;
    carrier->passengers[i] = nullptr;
    // The count is in soldiers, not teams, and mirrors what SAI_CheckMountTarget added: 5 less a
    // team of 3 leaves 2.
    carrier->passengerCount = static_cast<i16>(carrier->passengerCount - passenger->memberCount);
    if (carrier->passengerCount < 0) {
      carrier->passengerCount = 0;
      char text[96];
      std::snprintf(text, sizeof text, "Mounting Soldiers %d: Team Soldiers %d: ",
                    carrier->passengerCount, passenger->memberCount);
      Log_Message(text, "Sai/SAI_StrategicMovementGoal", 482);
    }
  }
}

// No route: the move gives up for a step.
AiGoal* FailMove(AiUnit* unit, AiGoal* move) {
  SAI_FreeMovePlan(unit);
  // The goal is ended only while it is still the move that failed, since planning may already have
  // ended or replaced it.
  if (unit->goal == move) SAI_EndAssignedGoal(unit, 10);
  Ai_SetUnitStepped(unit, true);
  return SAI_GoalWait(unit, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The move's steps

AiGoal* SAI_UpdateMovement(AiUnit* unit) {
  if (!unit || !unit->goal) return nullptr;
  AiGoal* move = unit->goal;
  if (unit->vehicleValue == 0) {
    // The type is copied first because the message below needs it and the goal must not be read
    // once it has been ended.
    const u32 type = move->type;
    SAI_EndAssignedGoal(unit, 2);
    if (unit->playerWord != 0 && !(unit->flags & AIU_FIXED))
      SAI_TeamMessageId(type == GOAL_MOVE_TO_MOUNT || type == GOAL_DISMOUNT ? kMessageLetGo
                                                                            : kMessageCannotMove,
                        unit, 1);
    return nullptr;
  }
  if (Ai_IsVehicleTaskType(unit->taskType)) ReleaseWalkingPassengers(unit);
  // Releasing passengers ends goals. If the unit no longer has the goal read above, that pointer
  // must not be used any further.
  if (unit->goal != move) return nullptr;

  // The move runs through three steps over several calls: 0 makes the route request, 1 continues
  // the search, 2 turns the route into legs. Null means there is nothing to carry out yet, and a
  // failure gives a one-step wait from FailMove.
  switch (move->moveStep) {
    case 0: {
      // The check does more than look: on success it reserves the place in the carrier, and on
      // failure it has already ended the goal with a reason code.
      if (move->type == GOAL_MOVE_TO_MOUNT &&
          !SAI_CheckMountTarget(unit, move->destination, move->waypoints)) {
        SAI_FreeMovePlan(unit);
        // The unit lets go of the goal before it is freed, so it does not keep a pointer to
        // released memory.
        unit->goal = nullptr;
        SAI_FreeGoal(move);
        return nullptr;
      }
      SAI_FreeMovePlan(unit);
      SAI_StartRouteRequest(unit, move->destination, move->waypoints);
      // The request owns the player's chain now.
      if (unit->routeRequest) move->waypoints = nullptr;
      // The step advances even when no request could be made; step 1 then finds none and fails the
      // move.
      move->moveStep = 1;
      move->ratingCursor = nullptr;
      return nullptr;
    }
    case 1: {
      RouteRequest* request = unit->routeRequest;
      if (!request) return FailMove(unit, move);
      const bool done = SAI_SearchRoute(request);
      // While the request has a target, an unfinished search simply stays at step 1 for the next
      // call, and a finished one goes on without a look at the route, which SAI_PlanMove checks.
      // Without a target, an unfinished search or a missing route fails at once.
      if (request->target) {
        if (done) {
          move->moveStep = 2;
          move->ratingCursor = nullptr;
        }
        return nullptr;
      }
      if (!done || request->route == -1) return FailMove(unit, move);
      move->moveStep = 2;
      move->ratingCursor = nullptr;
      return nullptr;
    }
    case 2: {
      const RouteRequest* request = unit->routeRequest;
      if (!request) return FailMove(unit, move);
      // The search may take several steps, and the route is only good from the cell where it
      // began. A unit that has since left that cell starts over with a new request.
      if (!Ai_SameCell(unit->location, request->start)) {
        move->moveStep = 0;
        move->ratingCursor = nullptr;
        return nullptr;
      }
      AiGoal* first = SAI_PlanMove(unit);
      // Null also covers a move that SAI_PlanMove has already ended beside its destination.
      if (!first) return FailMove(unit, move);
      // Planning can replace the unit's goal; the old pointer must then be left alone, and the
      // result is handed on as it is.
      if (unit->goal != move) return first;
      // A move that is not autonomous passes this on to each goal in the chain.
      if (move->autonomous == 0)
        for (AiGoal* g = first; g; g = g->next) g->autonomous = 0;
      // Back to step 0, so the next update of this goal asks for a fresh route from wherever the
      // unit then stands. This is also how a move resumes after a rest or a smoke action.
      move->moveStep = 0;
      Ai_FreeCandidateList(&move->candidates);
      move->ratingCursor = nullptr;
      return first;
    }
    default:
      return nullptr;
  }
}

// Takes the finished route over from the request, smooths it and builds the chain of legs on a
// clone. The result need not be a leg: it can be a rest, a smoke task, an attack or a defend goal.
// Null means that nothing was planned.
AiGoal* SAI_PlanMove(AiUnit* unit) {
  if (!unit) return nullptr;
  if (unit->vehicleValue == 0) {
    SAI_EndAssignedGoal(unit, 1);
    SAI_EndTaskGoal(unit, 1);
    return nullptr;
  }
  // The nodes of the earlier route are given back before the index is overwritten, or they would
  // be lost to the pool.
  Ai_FreeRouteNodes(unit->routeNode);
  unit->routeNode = kAiNoNode;

  RouteRequest* request = unit->routeRequest;
  AiGoal* move = unit->goal;
  if (!request || request->route == -1) {
    // Having no route within one cell of the destination counts as arrival, and both goals end
    // with code 0. Farther away the goal is left for the caller to fail.
    if (move && Ai_CellDistance(unit->location, move->destination) <= 1) {
      SAI_EndAssignedGoal(unit, 0);
      SAI_EndTaskGoal(unit, 0);
    }
    return nullptr;
  }
  const u16 head = static_cast<u16>(request->route);
  // When smoothing fails the nodes are freed here, and the request's index is cleared so that
  // nothing refers to them afterwards.
  if (!SAI_SmoothRoute(head, request->taskType, request->moveWeight, request->exposureWeight,
                       request->ignoreMarks)) {
    Ai_FreeRouteNodes(head);
    request->route = -1;
    unit->routeNodeNext = kAiNoNode;
    return nullptr;
  }
  unit->routeNode = head;
  // The node chain changes hands: from here the unit holds it and the request holds none, which
  // leaves a single owner to free it.
  request->route = -1;
  // Legs start at the node after the head, so a route of a single node gives no legs and the
  // result is null.
  unit->routeNodeNext = Ai_RouteNodeNext(head);

  // The flag lets the unit rest once and not again while it is set. Enemies in sight of the test,
  // a pace other than 3 or a destination within 2 cells also rule the rest out. The route just
  // found is not walked now; the move searches anew after the wait.
  if (unit->statusWord != 0 && move && move->pace == 3 && !(unit->flags & AIU_RESTING) &&
      !SAI_FindThreatToUnit(unit) && Ai_CellDistance(unit->location, move->destination) > 2) {
    unit->flags |= AIU_RESTING;
    if (unit->playerWord != 0 && !(unit->flags & AIU_FIXED))
      SAI_TeamMessageId(kMessageResting, unit, 3);
    return SAI_GoalWait(unit, kRestSteps);
  }

  u32 stance = 3, pace = 3;
  // The pair is chosen once, from where the unit stands now, and goes to every leg of this plan.
  LegPaceOf(unit, &stance, &pace);

  // The legs are tried on a copy, so that a route too long for the leg limit leaves the
  // unit as it was.
  AiUnit* copy = Ai_CloneUnit(unit);
  if (!copy) return nullptr;
  AiGoal* first = nullptr;
  AiGoal* last = nullptr;
  u16 node = copy->routeNodeNext;
  // The pool size limits the walk, so a node chain that ran in a circle could not hold the loop
  // for ever.
  for (i32 guard = 0; node != kAiNoNode && guard < g_routeNodes.count; ++guard) {
    AiLocation place{};
    if (!Ai_RouteNodeLocation(node, &place)) break;
    const u16 nextNode = Ai_RouteNodeNext(node);
    AiLocation nextPlace{};
    const bool hasNext = nextNode != kAiNoNode && Ai_RouteNodeLocation(nextNode, &nextPlace);
    // Each leg faces toward the next place. The last has no next place and takes the sub-tile of
    // its own instead.
    const i8 facingByte =
        hasNext ? static_cast<i8>(Ai_DirectionTo(&place, &nextPlace)) : place.subTile;
    const bool stop = IsStop(copy, &place);
    if (!first) {
      // Asked only for the first leg, and with the real unit rather than the clone, because the
      // answer may change goals. No leg exists yet, so the clone is all there is to free.
      if (AiGoal* cover = SAI_CoverMoveWithSmoke(unit, &place, move ? move->destination : nullptr)) {
        Ai_FreeClone(copy);
        return cover;
      }
      SAI_CeaseFireAcrossPath(&place, copy->player, copy->side);
    }
    const RouteNode* n = Ai_RouteNodeAt(node);
    // The node's level goes into the leg: TimeLegs looks for level 1 to find the last stop, and
    // SAI_ReplanToNextStop halts at any level but 0.
    AiGoal* leg = SAI_StartMovementLeg(copy, &place, facingByte, stance, pace, n ? n->level : 0);
    if (!leg) {
      SAI_FreeGoal(first);
      Ai_FreeClone(copy);
      return nullptr;
    }
    Chain(&first, &last, leg, stop);
    // The clone is moved on to the end of the leg, so the next leg is planned from there while the
    // real unit stays put.
    Ai_AdvanceOnRoute(copy, leg);
    copy->routeNodeNext = hasNext ? nextNode : kAiNoNode;
    if (!hasNext) break;
    node = nextNode;
  }
  // The leg count is the one result carried back from the clone before it is freed.
  unit->legCount = copy->legCount;
  Ai_FreeClone(copy);
  if (!first) return nullptr;
  TimeLegs(unit, first, true);
  return first;
}

// Makes a single leg without linking it or giving it to the unit; Chain and TimeLegs do the rest.
// A stance or pace above 3 is refused with null.
AiGoal* SAI_StartMovementLeg(AiUnit* unit, const AiLocation* location, i8 facingByte,
                             u32 stance, u32 pace, u8 legLevel) {
  if (stance > 3 || pace > 3) return nullptr;
  AiGoal* leg = SAI_NewGoal(unit, GOAL_MOVE_LEG);
  if (!leg) return nullptr;
  // The place has to be copied into the leg, because the callers pass a local variable or a route
  // list that they free afterwards.
  Ai_LocationAssign(leg->destination, location);
  leg->stance = stance;
  leg->pace = pace;
  leg->facingByte = facingByte;
  leg->duration = kLegSteps;
  leg->legLevel = legLevel;
  return leg;
}

// Finds a new way to the next stop and puts it in front of the legs from that stop on, which are
// kept. The first new leg is returned and not stored in the unit. Null leaves the old chain
// untouched.
AiGoal* SAI_ReplanToNextStop(AiUnit* unit) {
  if (!unit || !unit->taskGoal || unit->vehicleValue == 0) return nullptr;
  AiGoal* task = unit->taskGoal;
  AiGoal* stop = task;
  AiGoal* beforeStop = nullptr;
  // Ends at the first leg with a level other than 0, or at the last leg when there is none.
  // beforeStop stays null if the very first leg is the stop.
  while (stop->legLevel == 0 && stop->next) {
    beforeStop = stop;
    stop = stop->next;
  }
  // The returned list belongs to this method, so each way out below has to free it.
  AiLocation* route = SAI_FindRoute(unit->location, stop->destination,
                                    static_cast<i8>(unit->player), unit->taskType,
                                    task->routeSpeed);
  if (!route) return nullptr;

  u32 stance = 3, pace = 3;
  LegPaceOf(unit, &stance, &pace);
  AiUnit* copy = Ai_CloneUnit(unit);
  if (!copy) {
    Ai_FreeLocation(route);
    return nullptr;
  }
  AiGoal* first = nullptr;
  AiGoal* last = nullptr;
  for (const AiLocation* place = route; place; place = place->next) {
    const i8 facingByte =
        place->next ? static_cast<i8>(Ai_DirectionTo(place, place->next)) : place->subTile;
    // Inside the loop this flag hides the goal pointer of the same name; the linking after the
    // loop uses the pointer again.
    const bool stop = IsStop(copy, place);
    AiGoal* leg = SAI_StartMovementLeg(copy, place, facingByte, stance, pace, 0);
    if (!leg) {
      SAI_FreeGoal(first);
      Ai_FreeClone(copy);
      Ai_FreeLocation(route);
      return nullptr;
    }
    Chain(&first, &last, leg, stop);
    Ai_AdvanceOnRoute(copy, leg);
  }
  unit->legCount = copy->legCount;
  Ai_FreeClone(copy);
  Ai_FreeLocation(route);
  if (!first) return nullptr;
  // Must run before the kept legs are attached: TimeLegs follows the chain to its end and would
  // otherwise rewrite their deadlines and facings too.
  TimeLegs(unit, first, false);

  last->next = stop;
  // If the stop was the first leg, the whole old chain now hangs behind the new one and the unit
  // must let go of it. Otherwise the old legs before the stop stay on the unit, cut off just ahead
  // of it.
  if (stop == task)
    unit->taskGoal = nullptr;
  else
    beforeStop->next = nullptr;
  return first;
}

// Makes no legs: the result is a fire task on the target's cell, returned without being given to
// the unit.
AiGoal* SAI_MoveTowards(AiUnit* unit, AiUnit* target) {
  if (!unit || !target || !target->location) return nullptr;
  // Taken from the target toward the unit, so the place is the sub-tile on the near side. Anything
  // above 7 is no direction and becomes -1.
  const u8 d = Ai_DirectionTo(target->location, unit->location);
  AiLocation place{};
  Ai_LocationSetCell(&place, target->location->cellX, target->location->cellY,
                     static_cast<i8>(d <= 7 ? d : -1), 5, nullptr);
  AiGoal* task = SAI_GoalFireAtLocation(unit, &place, 0);
  if (task && (target->senseFlags & AIS_PRESUMED_MARK)) task->flags |= AIG_AT_PRESUMED_MARK;
  return task;
}

// stance and pace are read as wishes and written as the result. The rules are tried in order and
// the first that fits decides; 0/0 is left when none does.
void SAI_ChooseLegPace(AiUnit* unit, u32 style, u32* stance, u32* pace) {
  if (!unit || !stance || !pace) return;
  auto both = [&](u32 v) {
    *stance = v;
    *pace = v;
  };
  if ((unit->moverClass == 1 || unit->moverClass == 2) && *stance == 3 && *pace == 3) return both(0);
  if (style == 14) return both(2);
  const bool thisStepContact = unit->lastContactTime == static_cast<u32>(g_aiClock);
  // A unit with a control mode keeps a pace it has been given: 0 stays, 1 becomes 2/2 only on
  // contact in this very step, and 2 takes the stance along. A pace of 3 falls through to the
  // rules below.
  if (unit->controlMode != 0 && *pace != 3) {
    switch (*pace) {
      case 0:
        *stance = 0;
        return;
      case 1:
        if (thisStepContact)
          both(2);
        else
          *stance = 0;
        return;
      case 2:
        return both(2);
      default:
        return;
    }
  }
  // Thin cover asks for 2/2 before nearby enemies are considered. Task type 2 does so only while
  // units of the other side are in contact.
  if (Ai_LocCover(unit->taskType, unit->location, -1) < kSneakBelowCover &&
      (unit->taskType != 2 || Ai_CountUnitsInContact(1 - (unit->side & 1)) != 0))
    return both(2);
  // An identified enemy in contact within one cell asks for 0/0. This stands before the contact
  // rule below, which would choose 2/2 instead.
  if (unit->side <= 1)
    for (const AiUnit* e = g_aiSideUnits[1 - unit->side]; e; e = e->nextRealOfSide)
      if ((e->senseFlags & (AIS_IN_CONTACT | AIS_IDENTIFIED)) ==
              (AIS_IN_CONTACT | AIS_IDENTIFIED) &&
          e->moverClass != 0 && e->location && Ai_CellDistance(e->location, unit->location) <= 1)
        return both(0);
  if (thisStepContact && Ai_LocationBuilding(unit->location) == -1) return both(2);
  both(0);
}

// ---------------------------------------------------------------------------
// The route request

void SAI_StartRouteRequest(AiUnit* unit, const AiLocation* destination, AiLocation* waypoints) {
  if (!unit) return;
  // The set passes to the request when one is made; only when that fails must it be freed here.
  u8* allowed = SAI_AllowedRouteCells(unit);
  const i16 caution = static_cast<i16>(unit->goal ? unit->goal->routeSpeed : 2);
  unit->routeRequest =
      SAI_NewRouteRequest(unit->location, caution, allowed, unit->player, unit->moverClass,
                          unit->taskType, destination, waypoints, Ai_UnitIgnoresMarks(unit) ? 1 : 0);
  if (!unit->routeRequest) Ai_FreeCellBitSet(allowed);
}

u8* SAI_AllowedRouteCells(AiUnit* unit) {
  Ai_UpdateCellLoads(unit);
  i32 rect[4];
  Ai_CellRect(nullptr, rect, -1);
  u8* set = Ai_CellRectBits(rect);
  if (unit) {
    // The destination and the unit's own cell are added whatever the set holds, so that a route
    // can begin and end there.
    if (unit->goal) SetCellBit(set, unit->goal->destination);
    SetCellBit(set, unit->location);
  }
  return set;
}

// ---------------------------------------------------------------------------
// The walk to a carrier

bool Ai_CarrierHasRoom(const Team* carrier, const Team* passenger) {
  // Passengers still walking count as well, since they are entered when they set out. An exact fit
  // is allowed: a crew of 3, 2 passengers and a team of 3 fill a capacity of 8.
  const Vehicle* vehicle = VehicleOf(carrier);
  if (!vehicle || !passenger) return false;
  return carrier->memberCount + carrier->passengerCount + passenger->memberCount <=
         vehicle->crewCapacity;
}

i32 Ai_FreePassengerSlot(const Team* carrier) {
  if (!carrier) return -1;
  for (i32 i = 0; i < kMaxPassengers; ++i)
    if (!carrier->passengers[i]) return i;
  return -1;
}

// Looks for the player's carrier at the destination and reserves room in it. Each failure ends the
// goal with its own code: 11 without a carrier or own team, 16 if carriers are only farther off,
// 13 for damage, 15 for lack of room. Nothing is reserved before all tests have passed.
bool SAI_CheckMountTarget(AiUnit* unit, const AiLocation* destination, AiLocation*) {
  if (!unit) return false;
  Team* own = unit->team;
  const u8 side = own ? own->side : unit->side;
  AiUnit* carrier = nullptr;
  bool fartherAway = false;
  if (side <= 1 && destination)
    for (AiUnit* v = g_aiSideUnits[side]; v; v = v->nextRealOfSide) {
      if (!v->isReal || v->player != unit->player || !v->team || !v->location || !IsCarrier(v->team))
        continue;
      if (Ai_TileChebyshevDistance(v->location, destination) <= 1) {
        carrier = v;
        break;
      }
      fartherAway = true;
    }
  if (!carrier || !own) {
    SAI_EndGoal(unit->goal, !carrier && fartherAway ? 16 : 11);
    return false;
  }
  Team* team = carrier->team;
  Vehicle* vehicle = VehicleOf(team);
  if (vehicle && vehicle->damageFlags >= 2) {
    SAI_EndGoal(unit->goal, 13);
    return false;
  }
  const i32 slot = Ai_FreePassengerSlot(team);
  // This test also makes the vehicle pointer certain for the writes below, because
  // Ai_CarrierHasRoom fails when the carrier has no vehicle.
  if (!Ai_CarrierHasRoom(team, own) || slot < 0) {
    SAI_EndGoal(unit->goal, 15);
    return false;
  }
  // Both teams are linked and the soldiers counted at once, before anyone has arrived, so the next
  // team to ask sees the room as taken. ReleaseWalkingPassengers undoes this.
  own->mountState = kMountSeeking;
  own->carrier = team;
  team->passengers[slot] = own;
  team->passengerCount = static_cast<i16>(team->passengerCount + own->memberCount);
  // The carrier's route is cut off behind its current waypoint: at index 2 of 6 the count becomes
  // 3 and entry 3 the end mark. The last condition keeps that mark inside the array.
  if (team->routeIndex >= 0 && team->routeIndex < team->routeCount - 1 &&
      team->routeIndex + 1 < kTeamRouteWaypoints) {
    team->routeCount = static_cast<i16>(team->routeIndex + 1);
    team->route[team->routeIndex + 1] = Waypoint{0xFFFFFFFFu, 0, 0};
  }
  // The carrier's destination is set to its goal's target location and copied to the team, then to
  // the vehicle, so that all three name the same place. Without a goal the team's present tile is
  // used.
  if (AiGoal* goal = carrier->goal) {
    Ai_LocationAssign(goal->destination, goal->targetLocation);
    team->goalTile = static_cast<u32>(goal->destination->tileIndex);
    team->goalSubElement = goal->destination->tilePos;
  }
  vehicle->destTile = team->goalTile;
  vehicle->destSubElement = team->goalSubElement;
  return true;
}

// ---------------------------------------------------------------------------
// Smoke and fire along the way

AiGoal* SAI_CoverMoveWithSmoke(AiUnit* unit, const AiLocation* location,
                               const AiLocation* destination) {
  // Gives the unit something to do instead of its first leg, or null to let it walk. Its own smoke
  // is tried first, then smoke from another unit; attacking comes up only when no other unit can
  // lay any.
  if (!unit || unit->playerWord != 0 || !location || unit->side > 1) return nullptr;
  const i8 d = SAI_EnemySeesLocation(unit, location, true);
  if (d < 0) return nullptr;
  // Cover is measured from the direction the enemy sees from, and above the limit it makes smoke
  // needless.
  if (Ai_LocCover(unit->taskType, location, d) > kSneakBelowCover) return nullptr;
  AiUnit* const enemies = g_aiSideUnits[1 - unit->side];

  const i32 distance = Ai_CellDistance(unit->location, destination);
  if ((distance == 2 || distance == 3) && unit->taskType != 7 && unit->taskType != 20 &&
      !Ai_IsVehicleTaskType(unit->taskType) && (unit->senseFlags & AIS_CAN_FIRE)) {
    for (AiUnit* e = enemies; e; e = e->nextRealOfSide) {
      if (!Ai_EnemyFiresNear(e, unit, location) || !e->location) continue;
      AiLocation point{};
      Ai_LocationCopyInit(&point, unit->location);
      // The smoke goes two tiles from the unit toward the enemy that fires near the leg, and only
      // where little lies already.
      Ai_StepTilesAhead(&point, Ai_DirectionTo(unit->location, e->location), 2);
      if (Ai_CellInGrid(&point) && CellSmoke(&point) <= 2)
        return SAI_GoalSmokeAtLocation(unit, &point);
    }
  }

  AiUnit* layer = SAI_PickSmokeLayer(unit);
  if (!layer) {
    for (AiUnit* e = enemies; e; e = e->nextRealOfSide)
      if (Ai_EnemyFiresNear(e, unit, location)) return SAI_Engage(unit, e);
    return nullptr;
  }
  for (AiUnit* e = enemies; e; e = e->nextRealOfSide) {
    if (!Ai_EnemyFiresNear(e, unit, location) || !(e->senseFlags & AIS_TASK_BIT) || !e->location)
      continue;
    AiLocation cell{};
    Ai_LocationCopyInit(&cell, e->location);
    // One cell from the enemy toward the unit, so the smoke lies in front of the enemy and not on
    // it.
    Ai_StepCellToward(&cell, unit->location);
    if (CellSmoke(&cell) > 2) continue;
    // The layer's task is ended, and ended again if one is still there, because its slot is
    // overwritten just below.
    SAI_EndTaskGoal(layer, 21);
    if (layer->taskGoal) SAI_EndTaskGoal(layer, 2);
    Ai_LocationSetSubTile(&cell, -1);
    layer->taskGoal = SAI_GoalSmokeAtLocation(layer, &cell);
    if (layer->taskGoal) layer->taskGoal->partnerUnit = unit;
    // The unit holds with a defend goal while the layer works; the move itself is kept and planned
    // again later.
    return SAI_GoalDefend(unit, -1, 0, 1);
  }
  return nullptr;
}

// Chooses at random in two passes: the first marks and counts the candidates, the second walks to
// the chosen one. AIU_UNPLACED serves as the mark, so earlier values of that flag are lost on all
// units.
AiUnit* SAI_PickSmokeLayer(AiUnit* unit) {
  for (AiUnit* u = g_aiUnits; u; u = u->next) u->flags &= ~AIU_UNPLACED;
  if (!unit) return nullptr;
  i32 count = 0;
  for (AiUnit* u = g_aiUnits; u; u = u->next) {
    if (u == unit || !u->isReal || u->side != unit->side || u->player != unit->player) continue;
    if (!(u->reachB & 0x80000000u) || (u->reachC & 0x7F) < 20) continue;
    const AiGoal* task = u->taskGoal;
    if (task && (task->type == GOAL_MOVE_LEG || IsSmokeTask(task))) continue;
    u->flags |= AIU_UNPLACED;
    ++count;
  }
  // Returns before the remainder is taken, which would otherwise divide by zero, and draws no
  // random number.
  if (count == 0) return nullptr;
  i32 pick = Rand_Next() % count;
  for (AiUnit* u = g_aiUnits; u; u = u->next)
    if ((u->flags & AIU_UNPLACED) && pick-- == 0) return u;
  return nullptr;
}

AiGoal* SAI_GoalSmokeAtLocation(AiUnit* unit, const AiLocation* location) {
  if (!unit) return nullptr;
  if (Ai_UnitCanFire(unit))
    unit->senseFlags |= AIS_CAN_FIRE;
  else
    unit->senseFlags &= ~AIS_CAN_FIRE;
  AiGoal* goal = SAI_NewGoal(unit, GOAL_FIRE_AT_LOCATION);
  if (!goal) return nullptr;
  goal->smoke = 1;
  Ai_LocationAssign(goal->destination, location);
  // A unit with a player word gets 20, the others 3.
  goal->duration = unit->playerWord != 0 ? 20 : 3;
  goal->facing = static_cast<i8>(Ai_DirectionTo(unit->location, location));
  goal->facingByte = goal->facing;
  if (unit->controlMode == 1) goal->autonomous = 0;
  return goal;
}

void SAI_CeaseFireAcrossPath(const AiLocation* location, u8 player, u8 side) {
  if (!location || side > 1) return;
  for (AiUnit* u = g_aiSideUnits[side]; u;) {
    // The successor is read before the unit's task may be ended.
    AiUnit* next = u->nextRealOfSide;
    const AiGoal* task = u->taskGoal;
    if (u->player == player && task && u->location &&
        (task->type == GOAL_ATTACK_UNIT || task->type == GOAL_FIRE_AT_LOCATION)) {
      const u16 bearing = Ai_BearingTo(u->location, location);
      // Fire stops when the place lies on the same bearing as the target and no farther off: with
      // a target at 5 cells, a place at 3 stops it and one at 6 does not. 65535 is ruled out so
      // that two missing bearings do not count as equal.
      if (Ai_CellOctileDistance(u->location, location) <=
              Ai_CellOctileDistance(u->location, task->destination) &&
          bearing != 65535 && bearing == Ai_BearingTo(u->location, task->destination))
        SAI_EndTaskGoal(u, 2);
    }
    u = next;
  }
}
