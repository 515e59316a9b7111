// Stand-ins until orders.cpp exists: every answer is zero.
#include "ai/ai_local.h"

#include <string>

// Reports a battlefield without contact: sight, engagement and fire tests are false, threat
// searches return null, and the counts are 0. Orders from a player, whether single or with
// waypoints, produce no goal, and the waypoint array is not read. Nothing is stored between calls.
bool Ai_UnitCanFire(const AiUnit*) { return {}; }
bool Ai_IsKnown(const AiUnit*) { return {}; }
bool Ai_UnitsSeeEachOther(const AiUnit*, const AiUnit*) { return {}; }
bool SAI_HasArmourTargetInView(const AiUnit*) { return {}; }
bool SAI_HasHeavyTargetInView(const AiUnit*) { return {}; }
// The u8 output is not written, so a caller that reads it after the false answer sees its own
// earlier value.
bool SAI_UnitHasContact(const AiUnit*, u8*) { return {}; }
AiUnit* SAI_FindThreatToUnit(const AiUnit*) { return {}; }
AiUnit* SAI_FindThreatToLocation(i32, const AiLocation*) { return {}; }
i32 SAI_CountObjectivesUnderFire(const AiUnit*) { return {}; }
bool Ai_UnitIsEngaged(const AiUnit*) { return {}; }
bool Ai_EnemyFiresNear(const AiUnit*, const AiUnit*, const AiLocation*) { return {}; }
AiUnit* Ai_KnownUnitInCell(i32, const AiLocation*) { return {}; }
bool Ai_SideHasKnownUnits(i32) { return {}; }
i32 Ai_CountUnitsInContact(i32) { return {}; }
i32 Ai_CountPlayerUnitsInContact(i32, i32) { return {}; }
i32 Ai_CountUnitsOfPlayer(i32, i32) { return {}; }
AiGoal* SAI_GoalFromPlayerOrder(AiUnit*, i32, i32, u16, u32, i8, u32, u32, u8) { return {}; }
AiGoal* SAI_GoalFromPlayerRoute(AiUnit*, u16, u32, u32, u32, const CommandWaypoint*, i32) { return {}; }
AiGoal* SAI_GoalSmokeAt(AiUnit*, i32, i32, i8, u8) { return {}; }
void SAI_StartBattle() {}
