// Stand-ins until units.cpp exists: every answer is zero.
#include "ai/ai_local.h"

#include <string>

// Presents a roster with no units: the list heads start null, searches and iterators return null,
// and counts are 0. The accessors ignore the globals, so a list hooked onto g_aiUnits is not seen
// by Ai_FirstUnit, and raising g_aiUnitLosses does not change Ai_UnitLosses. Setters discard their
// values, and creating or cloning a unit returns null, so the matching delete calls have nothing
// to release.
AiUnit* g_aiUnits{};
AiUnit* g_aiActiveUnits{};
AiUnit* g_aiSideUnits[2]{};
AiUnit* g_aiSideAllUnits[2]{};
i16 g_aiUnitNameCounter{};
u16 g_aiNextUnitNumber{};
u16 g_aiUnitLosses[2]{};
u8 g_aiListsDirty{};
i16 g_aiSuppressReports{};
i32 Ai_MoverClass(i32) { return {}; }
bool Ai_IsValidTaskType(i32) { return {}; }
i32 Ai_MoverCostClass(i32) { return {}; }
AiUnit* Ai_DeleteUnitWithReason(i32, AiUnit*) { return {}; }
void Ai_DeleteAllUnits() {}
AiUnit* Ai_CloneUnit(const AiUnit*) { return {}; }
void Ai_FreeClone(AiUnit*) {}
void Ai_EndUnitGoals(AiUnit*, i32) {}
void Ai_RebuildUnitLists() {}
void Ai_RefreshUnitReach(AiUnit*) {}
bool Ai_UnitHasWeaponKind(const AiUnit*, i32) { return {}; }
i32 Ai_UnitWeaponReach(const AiUnit*, i32) { return {}; }
// Null, not an empty string, so it must be tested before it is printed or copied as a C string.
const char* Ai_UnitName(const AiUnit*) { return {}; }
i32 Ai_UnitCellX(const AiUnit*) { return {}; }
i32 Ai_UnitCellY(const AiUnit*) { return {}; }
i8 Ai_UnitSubTile(const AiUnit*) { return {}; }
u16 Ai_UnitRouteNode(const AiUnit*) { return {}; }
u32 Ai_UnitMorale(const AiUnit*) { return {}; }
u32 Ai_UnitStrength(const AiUnit*) { return {}; }
i32 Ai_CountUnits() { return {}; }
i32 Ai_CountComputerUnits() { return {}; }
u16 Ai_UnitLosses(i32) { return {}; }
AiUnit* Ai_FindUnitByNumber(u16) { return {}; }
// Iteration ends at the first call, whichever unit it starts from.
AiUnit* Ai_NextContactMark(const AiUnit*) { return {}; }
AiUnit* Ai_NextUnnumberedUnit(const AiUnit*, i32) { return {}; }
void Ai_SetAllDeleteMarks(bool) {}
AiUnit* Ai_NextMarkedUnit(const AiUnit*) { return {}; }
void Ai_DropOtherPresumedMarks(const AiLocation*) {}
void Ai_SetUnitStepped(AiUnit*, bool) {}
void Ai_SetUnitWantsSteps(AiUnit*, bool) {}
bool Ai_WithinFireRange(const AiUnit*, const AiLocation*, const AiLocation*) { return {}; }
void Ai_AdvanceOnRoute(AiUnit*, const AiGoal*) {}
void Ai_SetUnitGroup(AiUnit*, i32) {}
void Ai_ClearUnitGroup(AiUnit*) {}
AiGoal* Ai_UnitGoal(const AiUnit*) { return {}; }
AiGoal* Ai_UnitTaskGoal(const AiUnit*) { return {}; }
Team* Ai_UnitTeam(const AiUnit*) { return {}; }
i8 Ai_UnitSide(const AiUnit*) { return {}; }
AiLocation* Ai_UnitLocation(AiUnit*) { return {}; }
i32 Ai_UnitTileIndex(AiUnit*) { return {}; }
u8 Ai_UnitLocationKind(const AiUnit*) { return {}; }
AiUnit* Ai_NewUnit(const char*, u8, u8, const AiLocation*, Team*, u8, u8, u8) { return {}; }
void Ai_DeleteUnit(AiUnit*) {}
void Ai_DeleteUnitGone(AiUnit*) {}
AiUnit* Ai_FirstUnit() { return {}; }
void Ai_SetUnitControlMode(AiUnit*, u32) {}
void Ai_SetUnitPlayerControlled(AiUnit*, u32) {}
void Ai_SetUnitFacing(AiUnit*, u8) {}
void Ai_SetUnitFirepower(AiUnit*, i16, i16) {}
void Ai_SetUnitMaxFirepower(AiUnit*, i16, i16) {}
void Ai_SetUnitStatusWord(AiUnit*, u32) {}
// Does not touch the unit, so SAI_UpdateMovement, which reads vehicleValue directly, still sees
// the old value.
void Ai_SetUnitVehicleValue(AiUnit*, i32) {}
void Ai_SetUnitMorale(AiUnit*, i32) {}
void Ai_SetUnitStrengthLevel(AiUnit*, i32) {}
void Ai_SetUnitSoldierCount(AiUnit*, i32) {}
void Ai_SetUnitTaskType(AiUnit*, i32) {}
void SAI_OnUnitMoved(AiUnit*, i32, u8) {}
// No waypoint is written; the 0 tells the caller that no entry of the array was filled.
i32 SAI_CopyMoveWaypoints(AiUnit*, Waypoint*) { return {}; }
// The goal is not attached, so unit->goal keeps its old value and the goal passed in is still the
// caller's to deal with.
void SAI_AssignUnitGoal(AiUnit*, AiGoal*) {}
i8 Ai_UnitFacing(const AiUnit*) { return {}; }
