// Stand-in until operations.cpp exists: answers as the layer's callers need for now.
#include "ai/ai_local.h"

i8 SAI_EvaluateOperation(i32, i32, i32) {
  return 0;
}
void SAI_AssessSectors(i32, i32, SectorLists*) {}
void SAI_ChooseSectors(i32, i32, SectorLists*) {}
i8 SAI_NextGroupMission(i32, i32) {
  return -1;
}
AiLocation* SAI_MissionTarget(i32, i32, i32) {
  return nullptr;
}
i32 Ai_MirrorFlank(i32 flank) {
  return flank == 0 ? 2 : flank == 2 ? 0 : flank == 1 ? 1 : 255;
}
