// Stand-in until missions.cpp exists: answers as the layer's callers need for now.
#include "ai/ai_local.h"

bool SAI_StepGroupMission(AiGroup*, i32) {
  return false;
}
bool SAI_GroupAdvance(AiGroup*) {
  return false;
}
bool SAI_GroupPlanRoute(AiGroup*) {
  return false;
}
void SAI_CheckGroupMissions() {}
AiGoal* SAI_ChooseUnitAction(AiUnit*) {
  return nullptr;
}
bool SAI_GroupMissionApplies(i32, const AiUnit*) {
  return false;
}
void SAI_MarkMemberDone(AiUnit*) {}
