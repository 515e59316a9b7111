// Stand-in until commander.cpp exists: answers as the layer's callers need for now.
#include "ai/ai_local.h"

namespace {

// The commander's reset values: no computer side, no axis, every support slot idle.
AiCommander ResetCommander() {
  AiCommander c{};
  c.aiSide = 255;
  for (u8& p : c.posture) p = 2;
  c.leadingSide = 255;
  for (u8& d : c.axisDirection) d = 255;
  for (AiCommander::SupportSlot& s : c.support) {
    s.enabled = 0;
    s.armed = 0;
    s.lastFired = -10;
  }
  c.replanInterval = 1000;
  return c;
}

}  // namespace

// Made at program start as a reset would leave it, so that the first battle of a process
// starts as every later one does.
AiCommander g_aiCommander = ResetCommander();

void SAI_ResetForBattle() {
  g_aiUnitNameCounter = 1;
  g_aiClock = 0;
  g_aiTickCount = 0;
  g_aiTurnSide = 0;
  // The last battle's late re-planning must not hold back the next one's.
  g_aiLateReplan1200 = 0;
  g_aiLateReplan3000 = 0;
  Ai_DeleteAllUnits();
  // The route search's pool and limits outlive a search; a battle starts from fresh ones
  // so that it plays the same whatever ran before it in the process.
  Ai_ResetRouteNodePool();
  g_routeMaxSteps = 90;
  g_routeMaxOpen = 2000;
  Ai_FreeStrategicGrid();
  Ai_FreeObjectives();
  Ai_FreeCellValues();
  SAI_ResetCommander();
}

void SAI_CommanderConstruct() {}
void SAI_CommanderDestroy() {}
void SAI_ResetCommander() { g_aiCommander = ResetCommander(); }
void SAI_CommanderInit() {}
void SAI_CommanderUpdate() {}
bool SAI_CommanderStep(u8) {
  return false;
}
void SAI_ApplyOperation(i32, i32) {}
void SAI_PlanOperation(i32, i32) {}
void Ai_ResetForceCount(ForceCount*) {}
void Ai_CopyForceCount(ForceCount*, const ForceCount*) {}
void Ai_CountForces(ForceCount*) {}
void Ai_ResetPoints() {}
void Ai_StartPoints() {}
void Ai_UpdatePoints() {}
i32 Ai_PointsSteadyTime() {
  return 0;
}
i16 Ai_PointsPercent(i32) {
  return 0;
}
i32 Ai_PointsShare(i32) {
  return 0;
}
void SAI_UpdateLeadingSide() {}
void SAI_UpdatePhase() {}
bool SAI_FleeWhenBeaten() {
  return false;
}
bool Ai_SetAxisDirection(i32, i32, i32) {
  return false;
}
void SAI_AssignMemberRoles(AiGroup*) {}
void SAI_GroupComputeCentre(AiGroup*) {}
i8 Ai_GroupFirstHeavyMember(const AiGroup*) {
  return -1;
}
i8 Ai_GroupNextMember(const AiGroup*, i32, i32) {
  return -1;
}
i8 Ai_GroupMemberIndex(const AiGroup*, const AiUnit*) {
  return -1;
}
void Ai_GroupClearRoles(AiGroup*) {}
void Ai_GroupClearClasses(AiGroup*) {}
void Ai_GroupUpdateClasses(AiGroup*) {}
bool Ai_GroupSetAnchor(AiGroup*, const AiLocation*) {
  return false;
}
bool Ai_GroupSetCentre(AiGroup*, const AiLocation*) {
  return false;
}
void Ai_GroupFreeRoute(AiGroup*) {}
void Ai_GroupEndMission(AiGroup*) {}
AiLocation* Ai_GroupSetStepTarget(AiGroup*, const AiLocation*) {
  return nullptr;
}
bool Ai_GroupRecentContact(const AiGroup*) {
  return false;
}
bool Ai_GroupExposed(const AiGroup*) {
  return false;
}
bool Ai_GroupMissionTimeUp(const AiGroup*) {
  return false;
}
bool SAI_SplitAmongGroups(i32, i32, i32, i32 (&)[3]) {
  return false;
}
u8 Ai_AiSide() {
  return g_aiCommander.aiSide;
}
i32 Ai_GroupMission(i32, i32, i32) {
  return -1;
}
AiLocation Ai_GroupCentreCopy(i32, i32, i32) {
  AiLocation l;
  Ai_LocationInit(&l);
  return l;
}
AiGroup* Ai_GroupOf(i32, i32) {
  return nullptr;
}
u8 Ai_DoctrinePostureOf(i32 side) {
  return side == 0 || side == 1 ? g_aiCommander.doctrinePosture[side] : 3;
}
u8 Ai_BattleCopyByte() {
  return g_aiCommander.battleCopyByte;
}
AiLocation* Ai_ZoneCentreOf(i32) {
  return nullptr;
}
void Ai_SetZoneCentreCell(i32, i32, i32) {}
bool Ai_IsPlayerSlot(i32) {
  return false;
}
bool Ai_IsDirectionOrNone(i32) {
  return false;
}
bool Ai_IsGroupIndex(i32) {
  return false;
}
bool Ai_IsMission(i32) {
  return false;
}
bool Ai_IsMovingMission(i32) {
  return false;
}
i32 Ai_GroupMission(const AiUnit*) {
  return -1;
}
bool Ai_GroupRecentContact(const AiUnit*) {
  return false;
}
bool Ai_GroupExposed(const AiUnit*) {
  return false;
}
AiGroup* Ai_UnitGroup(const AiUnit*) {
  return nullptr;
}
