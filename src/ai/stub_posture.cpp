// Stand-in until posture.cpp exists: answers as the layer's callers need for now.
#include "ai/ai_local.h"

// Gives fixed answers for posture, operation choice and strength comparison, whatever arguments
// are passed; ratios and loss percentages are 0, and SAI_ChooseOperation records nothing.
u8 SAI_DoctrinePosture(i32) {
  return 3;
}
u8 SAI_PostureScore(i32, bool) {
  return 2;
}
void SAI_ChooseOperation(i32, i32, i32) {}
// The array reference makes the compiler insist on exactly kAiOperations entries; the scores are
// not compared, so index 0 wins even when another is higher.
u8 SAI_BestScoreIndex(const i8 (&)[kAiOperations]) {
  return 0;
}
u8 SAI_OperationPreference(i32, i32) {
  return 255;
}
u8 SAI_RechoicePreference(i32, i32) {
  return 255;
}
i16 SAI_FirepowerRatio(i32) {
  return 0;
}
bool Ai_IsOutgunned(i32) { return false; }
i16 SAI_SoldierLossPercent(i32, i32) {
  return 0;
}
i16 SAI_FirepowerLossPercent(i32, i32) {
  return 0;
}
i16 SAI_RosterPoolPercent(i32) {
  return 0;
}
bool Ai_IsPosture34(i32) {
  return false;
}
bool Ai_IsPosture012(i32) {
  return false;
}
