// Stand-ins until later.cpp exists: every answer is zero.
#include "ai/ai_local.h"

#include <string>

// Holds an empty commander and lets the calls that would drive it do nothing: steps report false,
// goal choices return null, and target and route lookups find nothing. No function here touches
// g_aiCommander, so its contents change only when other code writes them. Several of these
// functions, such as SAI_Replan and SAI_FindRoute, also have definitions in other stubs, and one
// program can link only one definition of each.
AiCommander g_aiCommander{};
void SAI_ResetCommander() {}
void SAI_CommanderInit() {}
bool SAI_CommanderStep(u8) { return {}; }
void SAI_InitialEvaluation() {}
void SAI_Replan() {}
void SAI_CheckGroupMissions() {}
i32 Ai_GroupMission(const AiUnit*) { return {}; }
bool Ai_GroupRecentContact(const AiUnit*) { return {}; }
bool Ai_GroupExposed(const AiUnit*) { return {}; }
void SAI_LeaveGroup(AiUnit*) {}
bool SAI_GroupMissionApplies(i32, const AiUnit*) { return {}; }
void SAI_MarkMemberDone(AiUnit*) {}
void SAI_FireSupportAB(i32) {}
void SAI_FireSupportC() {}
void SAI_FireSupportD() {}
AiGoal* SAI_GoalManoeuvre(AiUnit*) { return {}; }
AiGoal* SAI_RunManoeuvre(AiUnit*) { return {}; }
AiGoal* SAI_HoldPosition(AiUnit*) { return {}; }
bool SAI_IsExposedFoot(const AiUnit*) { return {}; }
u8 SAI_ChooseAttitude(AiUnit*) { return {}; }
void SAI_FreeMovePlan(AiUnit*) {}
void Ai_ReleaseRoute(AiUnit*) {}
AiGoal* SAI_MoveTowards(AiUnit*, AiUnit*) { return {}; }
AiGoal* SAI_ReplanToNextStop(AiUnit*) { return {}; }
// Neither output is written, so the caller must set both beforehand.
void SAI_ChooseLegPace(AiUnit*, u32, u32*, u32*) {}
AiGoal* SAI_UpdateMovement(AiUnit*) { return {}; }
void Ai_NewCandidate(AiUnit*, const AiLocation*) {}
void Ai_FreeCandidateList(AiCandidate**) {}
void Ai_UpdateGridOccupancy() {}
void SAI_UpdateContacts() {}
void SAI_RevealUnit(AiUnit*) {}
void SAI_PruneVisibleMarks() {}
AiUnit* SAI_TargetFor(AiUnit*, i32, i32) { return {}; }
void SAI_UpdateSightings() {}
void SAI_ChooseDeployLocation(AiUnit*, u8, u8, u8, AiLocation*, u8, u16) {}
void SAI_ResetForBattle() {}
i8 SAI_BestDirectionAtCell(i32, i32, i32) { return {}; }
void SAI_SetBestDirectionAnswer(i8) {}
AiLocation* SAI_FindRoute(AiLocation*, AiLocation*, i8, u8, i32) { return {}; }
// The chain is not kept: SAI_FindRoute above returns null whatever is set here.
void SAI_SetRouteAnswer(AiLocation*) {}
