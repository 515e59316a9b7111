// Stand-in until groups.cpp exists: answers as the layer's callers need for now.
#include "ai/ai_local.h"

void Ai_GroupConstruct(AiGroup*) {}
void Ai_GroupDestroy(AiGroup*) {}
void Ai_GroupReset(AiGroup*) {}
void Ai_GroupResetNumbered(AiGroup*, i32) {}
void Ai_GroupClearMission(AiGroup*) {}
bool Ai_GroupSetMissionAt(AiGroup*, i32, const AiLocation*) {
  return false;
}
bool Ai_GroupAddMember(AiGroup*, AiUnit*) {
  return false;
}
bool Ai_GroupRemoveMember(AiGroup*, AiUnit*) {
  return false;
}
void SAI_LeaveGroup(AiUnit*) {}
void SAI_FormGroups() {}
void SAI_DisbandGroups(bool) {}
void Ai_FillProfile(i32) {}
