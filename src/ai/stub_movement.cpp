// Stand-in until the movement goals land: a move goes out as one leg to its destination.
#include "ai/ai_local.h"

#include "data/data.h"

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------
// Movement

AiGoal* SAI_MoveTowards(AiUnit*, AiUnit*) { return nullptr; }
AiGoal* SAI_ReplanToNextStop(AiUnit*) { return nullptr; }
// Leaves stance and pace alone, so SAI_UpdateMovement goes on with the values copied from the
// move.
void SAI_ChooseLegPace(AiUnit*, u32, u32*, u32*) {}

// One leg straight to the destination; moveStep 1 marks it given, so the move waits for
// the leg's outcome (a new cell starts the move again).
AiGoal* SAI_UpdateMovement(AiUnit* unit) {
  if (!unit || !unit->goal) return nullptr;
  AiGoal* move = unit->goal;
  if (unit->vehicleValue == 0) {
    // Saved before the goal is ended, because the message below still needs the type and move may
    // no longer be valid by then.
    const u32 type = move->type;
    SAI_EndAssignedGoal(unit, 2);
    if (unit->playerWord != 0 && !(unit->flags & AIU_FIXED))
      SAI_TeamMessageId(type == GOAL_MOVE_TO_MOUNT || type == GOAL_DISMOUNT ? 32321 : 32007,
                        unit, 1);
    return nullptr;
  }
  // A non-zero moveStep means a leg is already out, so a repeated call does not issue a second
  // one.
  if (move->moveStep != 0 || !move->destination) return nullptr;
  u32 stance = move->stance, pace = move->pace;
  SAI_ChooseLegPace(unit, move->style, &stance, &pace);
  // Checked before SAI_NewGoal so that a rejected value leaves no half-built leg behind; both are
  // unsigned, so this limits them to 0 to 3.
  if (stance > 3 || pace > 3) return nullptr;
  AiGoal* leg = SAI_NewGoal(unit, GOAL_MOVE_LEG);
  if (!leg) return nullptr;
  Ai_LocationAssign(leg->destination, move->destination);
  leg->stance = stance;
  leg->pace = pace;
  leg->facingByte = move->destination->subTile;
  leg->legLevel = 1;
  leg->flags |= AIG_PLAYER_ORDER;
  const i32 cells = std::max(1, Ai_CellOctileDistance(unit->location, move->destination));
  // Five cells give 5 * 8 = 40, or 80 at pace 2. The result fits a u16 up to 4095 cells at pace 2,
  // since 4095 * 16 = 65520.
  leg->duration = static_cast<u16>(cells * 8 * (pace == 2 ? 2 : 1));
  leg->facing = static_cast<i8>(Ai_DirectionTo(unit->location, move->destination));
  if (move->autonomous == 0) leg->autonomous = 0;
  // Set only once the leg exists, so the early returns above leave moveStep as it was and a later
  // call can try again.
  move->moveStep = 1;
  move->ratingCursor = nullptr;
  return leg;
}

AiGoal* SAI_PlanMove(AiUnit*) { return nullptr; }
AiGoal* SAI_StartMovementLeg(AiUnit*, const AiLocation*, i8, u32, u32, u8) { return nullptr; }
void SAI_StartRouteRequest(AiUnit*, const AiLocation*, AiLocation*) {}
u8* SAI_AllowedRouteCells(AiUnit*) { return nullptr; }
bool SAI_CheckMountTarget(AiUnit*, const AiLocation*, AiLocation*) { return false; }
AiGoal* SAI_CoverMoveWithSmoke(AiUnit*, const AiLocation*, const AiLocation*) { return nullptr; }
AiUnit* SAI_PickSmokeLayer(AiUnit*) { return nullptr; }
AiGoal* SAI_GoalSmokeAtLocation(AiUnit*, const AiLocation*) { return nullptr; }
void SAI_CeaseFireAcrossPath(const AiLocation*, u8, u8) {}
bool Ai_CarrierHasRoom(const Team*, const Team*) { return false; }
// Means no slot; 0 would read as the first one.
i32 Ai_FreePassengerSlot(const Team*) { return -1; }
