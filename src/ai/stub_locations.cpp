// Stand-ins until locations.cpp exists: every answer is zero.
#include "ai/ai_local.h"

#include <string>

// Gives neutral answers to the geometry calls on cells, tiles, directions and bearings: distances
// are 0, comparisons and validity tests are false, and initialisers, setters and step calls leave
// the location as it was. No function here reads the tables, and no location is read or written,
// so an object passed in keeps whatever contents it had. Callers therefore cannot rely on two
// related answers agreeing; a distance of 0 goes with a false range test.
const i8 g_aiOppositeDir[9]{};
const i8 g_aiDirCcw[9]{};
const i8 g_aiDirCw[9]{};
const i8 g_aiDirDx[9]{};
const i8 g_aiDirDy[9]{};
const u8 g_aiDirStepFactor[9]{};
// Does not index g_aiOppositeDir, so any argument is accepted, even one outside the table's 0 to
// 8.
i8 Ai_OppositeDir(i32) { return {}; }
i8 Ai_DirCcw(i32) { return {}; }
i8 Ai_DirCw(i32) { return {}; }
i32 Ai_DirDx(i32) { return {}; }
i32 Ai_DirDy(i32) { return {}; }
u8 Ai_DirStepFactor(i32) { return {}; }
void Ai_LocationReset(AiLocation*) {}
// Writes no field, so members that were uninitialised before the call are still uninitialised
// after it.
void Ai_LocationInitCell(AiLocation*, i32, i32, i8, u8, AiLocation*) {}
void Ai_LocationInitTile(AiLocation*, i32, i32, u8, AiLocation*) {}
void Ai_LocationSetTile(AiLocation*, i32, i32, u8, AiLocation*) {}
void Ai_LocationSetCellOf(AiLocation*, const AiLocation*) {}
void Ai_LocationCopyInit(AiLocation*, const AiLocation*) {}
void Ai_LocationAssign(AiLocation*, const AiLocation*) {}
void Ai_LocationSetSubTile(AiLocation*, i32) {}
void Ai_LocationSetTilePos(AiLocation*, i32) {}
// Null ends a walk along a chain at once, even after Ai_LocationSetNext, which stores no link.
AiLocation* Ai_LocationNext(const AiLocation*) { return {}; }
void Ai_LocationSetNext(AiLocation*, AiLocation*) {}
void Ai_LocationClearNext(AiLocation*) {}
// No copy is allocated, so there is nothing for Ai_FreeLocation to release, and callers must
// accept null.
AiLocation* Ai_NewLocationCopy(const AiLocation*) { return {}; }
void Ai_FreeLocation(AiLocation*) {}
bool Ai_LocationHasTile(const AiLocation*) { return {}; }
bool Ai_LocationHasTileIndex(const AiLocation*) { return {}; }
bool Ai_LocationIsValid(const AiLocation*) { return {}; }
i32 Ai_LocationCellIndex(const AiLocation*) { return {}; }
u16 Ai_TileChebyshevDistance(const AiLocation*, const AiLocation*) { return {}; }
bool Ai_WithinCells(const AiLocation*, const AiLocation*, i32) { return {}; }
// False for a location compared with itself, though Ai_TileDistance gives 0 for the same pair;
// testing the range and testing the distance lead to different branches.
bool Ai_WithinTiles(const AiLocation*, const AiLocation*, i32) { return {}; }
i32 Ai_TileDistance(const AiLocation*, const AiLocation*) { return {}; }
u8 Ai_DirectionTo(const AiLocation*, const AiLocation*) { return {}; }
u16 Ai_BearingTo(const AiLocation*, const AiLocation*) { return {}; }
// Right, left, ahead and behind are all false at once, so code that treats one as the negation of
// its opposite lands in the opposite case.
bool Ai_IsRightOf(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_IsLeftOf(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_IsAhead(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_IsBehind(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_IsExactlyRightOf(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_IsExactlyLeftOf(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_IsExactlyBehind(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_IsExactlyAhead(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_CellIsRightOf(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_CellIsLeftOf(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_CellInLine(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_CellIsAhead(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_CellIsBehind(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_CellIsLevel(const AiLocation*, const AiLocation*, i32) { return {}; }
i32 Ai_CellSideOf(const AiLocation*, const AiLocation*, i32) { return {}; }
i32 Ai_CellDepthOf(const AiLocation*, const AiLocation*, i32) { return {}; }
bool Ai_CellIsNRight(const AiLocation*, const AiLocation*, i32, i32) { return {}; }
bool Ai_CellIsNLeft(const AiLocation*, const AiLocation*, i32, i32) { return {}; }
bool Ai_CellIsNBehind(const AiLocation*, const AiLocation*, i32, i32) { return {}; }
bool Ai_CellIsNAhead(const AiLocation*, const AiLocation*, i32, i32) { return {}; }
bool Ai_TileIsNRight(const AiLocation*, const AiLocation*, i32, i32) { return {}; }
bool Ai_TileIsNLeft(const AiLocation*, const AiLocation*, i32, i32) { return {}; }
bool Ai_TileIsNBehind(const AiLocation*, const AiLocation*, i32, i32) { return {}; }
bool Ai_TileIsNAhead(const AiLocation*, const AiLocation*, i32, i32) { return {}; }
void Ai_StepTilesLeft(AiLocation*, i32, i32) {}
void Ai_StepTilesRight(AiLocation*, i32, i32) {}
void Ai_StepTilesAhead(AiLocation*, i32, i32) {}
void Ai_StepTilesBehind(AiLocation*, i32, i32) {}
void Ai_StepCellsLeft(AiLocation*, i32, i32) {}
void Ai_StepCellsRight(AiLocation*, i32, i32) {}
void Ai_StepCellsAhead(AiLocation*, i32, i32) {}
void Ai_StepCellsBehind(AiLocation*, i32, i32) {}
// The location does not move, so a loop that steps until it reaches its target needs another way
// to stop.
i8 Ai_StepCellToward(AiLocation*, const AiLocation*) { return {}; }
i8 Ai_StepTileToward(AiLocation*, const AiLocation*) { return {}; }
i32 Ai_CellsToEdge(const AiLocation*, i32, i32) { return {}; }
i32 Ai_LocationBuilding(const AiLocation*) { return {}; }
i32 Ai_SubTileBuilding(const AiLocation*, i32) { return {}; }
i32 Ai_CellBuilding(const AiLocation*) { return {}; }
// The count is 0 and the output is left unwritten, so it holds only what the caller put there.
i32 Ai_CellBuildingTiles(const AiLocation*, i32*) { return {}; }
i32 Ai_RandomFlank() { return {}; }
i32 Ai_ObjectiveValueNear(const AiLocation*, i32) { return {}; }
i32 Ai_ObjectiveValueNearForSide(const AiLocation*, i32, i32) { return {}; }
i32 Ai_ObjectiveValueBehind(const AiLocation*, i32) { return {}; }
// False even when both arguments are the same pointer.
bool Ai_SameCell(const AiLocation*, const AiLocation*) { return {}; }
bool Ai_SameCellAndSubTile(const AiLocation*, const AiLocation*) { return {}; }
bool Ai_SamePlace(const AiLocation*, const AiLocation*) { return {}; }
bool Ai_CellInGrid(const AiLocation*) { return {}; }
u8 Ai_CellAnyMarked(const AiLocation*) { return {}; }
// SAI_UpdateMovement raises this 0 to 1 before it multiplies by 8, which keeps the leg's duration
// above zero.
i32 Ai_CellOctileDistance(const AiLocation*, const AiLocation*) { return {}; }
i32 Ai_CellOctileDistance7(const AiLocation*, const AiLocation*) { return {}; }
i32 Ai_CombineThreat(i32, i32) { return {}; }
// Rejects every value, including the 0 that Ai_DirCw and Ai_BearingToDirection return.
bool Ai_IsValidDirection(i32) { return {}; }
bool Ai_IsValidPace(i32) { return {}; }
bool Ai_IsValidGroup(i32) { return {}; }
bool Ai_IsValidOperation(i32) { return {}; }
bool Ai_IsFootTaskType(i32) { return {}; }
bool Ai_IsGunTaskType(i32) { return {}; }
bool Ai_Is17To19TaskType(i32) { return {}; }
bool Ai_IsVehicleTaskType(i32) { return {}; }
bool Ai_IsClass1TaskType(i32) { return {}; }
bool Ai_IsHeavyTaskType(i32) { return {}; }
bool Ai_IsFireCapableTaskType(i32) { return {}; }
i32 Ai_BearingAdd(i32, i32) { return {}; }
bool Ai_BearingInArc(i32, i32, i32) { return {}; }
i32 Ai_BearingSpan(i32, i32) { return {}; }
// Leaves both pointed-to values alone, so the bounds a caller passes in do not change.
i32 Ai_WidenArc(i32, i32*, i32*) { return {}; }
u8 Ai_BearingToDirection(i32) { return {}; }
void Ai_LocationInit(AiLocation*) {}
void Ai_LocationInitTileIndex(AiLocation*, i32, u8, AiLocation*) {}
void Ai_LocationSetTileIndex(AiLocation*, i32, u8, AiLocation*) {}
void Ai_LocationSetCell(AiLocation*, i32, i32, i8, u8, AiLocation*, u8) {}
void Ai_LocationSetCellOnly(AiLocation*, i32, i32) {}
void Ai_LocationFreeChain(AiLocation*) {}
bool Ai_LocationSameTile(const AiLocation*, const AiLocation*) { return {}; }
i16 Ai_CellDistance(const AiLocation*, const AiLocation*) { return {}; }
