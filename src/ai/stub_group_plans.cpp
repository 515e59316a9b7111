// Stand-in until group_plans.cpp exists: answers as the layer's callers need for now.
#include "ai/ai_local.h"

void SAI_AssignGroupRoles(i32) {}
void SAI_MissionsForOperation(i32) {}
void SAI_ChooseGroupAnchors(i32, const SectorLists*) {}
void SAI_AssignGroupTargets(i32, i32, const SectorLists*) {}
void SAI_ChooseGroupMission(i32, i32) {}
i32 g_aiReplanCalls = 0;

void SAI_Replan() { ++g_aiReplanCalls; }
bool SAI_ShouldCommitReserve(i32) {
  return false;
}
void SAI_CommitReserves(i32) {}
void SAI_RechooseOperation(i32, i32, i32) {}
void SAI_ReleaseGroupsToPool(i32) {}
bool SAI_WantsCeaseFire() {
  return false;
}
