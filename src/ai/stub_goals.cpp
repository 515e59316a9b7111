// Stand-ins until goals.cpp exists: every answer is zero.
#include "ai/ai_local.h"

#include <string>

// Answers goal calls without making a goal: the makers return null, the queries return zero or
// false, and the ending and freeing calls do nothing. No parameter is read, so null is accepted
// throughout and no state carries from one call to the next. A caller that builds a goal has to
// test for null before filling it in, as SAI_GoalManoeuvre and SAI_UpdateMovement do after
// SAI_NewGoal.
AiGoal* SAI_NewGoal(AiUnit*, u32) { return {}; }
AiGoal* SAI_GoalWait(AiUnit*, u16) { return {}; }
AiGoal* SAI_GoalFireAtLocation(AiUnit*, const AiLocation*, u8) { return {}; }
AiGoal* SAI_GoalAttackUnit(AiUnit*, AiUnit*) { return {}; }
i8 SAI_DefaultFacing(AiUnit*) { return {}; }
void SAI_EndGoal(AiGoal*, i32) {}
void SAI_EndTaskGoal(AiUnit*, i32) {}
void SAI_EndAssignedGoal(AiUnit*, i32) {}
u32 Ai_GoalFireReports(const AiGoal*) { return {}; }
// The value is dropped, so Ai_GoalFireReports still answers 0 whatever is set here.
void Ai_SetGoalFireReports(AiGoal*, u32) {}
i8 SAI_FireSector(AiUnit*, AiUnit*) { return {}; }
AiGoal* SAI_Engage(AiUnit*, AiUnit*) { return {}; }
AiGoal* SAI_ReconsiderAfterMove(AiUnit*) { return {}; }
void SAI_RecheckEngagements() {}
bool Ai_UnitMayReact(const AiUnit*) { return {}; }
u32 Ai_UnitFirepowerLevel(const AiUnit*, u8, const AiLocation*, const AiUnit*, u8, const AiLocation*) { return {}; }
bool Ai_EnemyInSight(const AiUnit*, const AiUnit*) { return {}; }
u32 Ai_GoalType(const AiGoal*) { return {}; }
AiUnit* Ai_GoalUnit(const AiGoal*) { return {}; }
AiUnit* Ai_GoalTargetUnit(const AiGoal*) { return {}; }
i8 Ai_GoalFacing(const AiGoal*) { return {}; }
u8 Ai_GoalFacingByte(const AiGoal*) { return {}; }
i8 Ai_GoalSubTile(const AiGoal*) { return {}; }
i32 Ai_GoalTileIndex(const AiGoal*) { return {}; }
u8 Ai_GoalTilePos(const AiGoal*) { return {}; }
u32 Ai_GoalMovePace(const AiGoal*) { return {}; }
u32 Ai_GoalStance(const AiGoal*) { return {}; }
u8 Ai_GoalIsSmoke(const AiGoal*) { return {}; }
bool Ai_GoalIsPlayerOrder(const AiGoal*) { return {}; }
bool Ai_GoalIsLive(const AiGoal*) { return {}; }
u32 Ai_GoalIsAutonomous(const AiGoal*) { return {}; }
// Answers false even for type 0, although Ai_GoalType answers 0, so the two cannot stand in for
// each other here.
bool Ai_GoalIsType(const AiGoal*, u32) { return {}; }
bool Ai_GoalHasStarted(const AiGoal*) { return {}; }
i32 Ai_GoalOpenWord(const AiGoal*) { return {}; }
AiGoal* SAI_GoalFireAt(AiUnit*, i32, i32, i8, AiUnit*, u8) { return {}; }
AiGoal* SAI_GoalDefend(AiUnit*, i8, u32, u16) { return {}; }
AiGoal* SAI_GoalHold(AiUnit*, u16, i8) { return {}; }
AiGoal* SAI_GoalHide(AiUnit*, u16, i8) { return {}; }
AiGoal* SAI_GoalDismount(AiUnit*, i8, u16) { return {}; }
void SAI_FreeGoal(AiGoal*) {}
