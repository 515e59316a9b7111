// Stand-ins until grid.cpp exists: every answer is zero.
#include "ai/ai_local.h"

#include <string>

// Models a grid with no cells: the cell array is null, both dimensions are 0 and cell lookups
// return null. The accessors do not consult these globals, so assigning a cell array here changes
// no answer, and marks or occupants written through the setters cannot be read back.
AiCell* g_aiCells{};
i32 g_aiGridWidth{};
i32 g_aiGridHeight{};
AiCell* Ai_CellAt(i32, i32) { return {}; }
AiCell* Ai_CellOf(const AiLocation*) { return {}; }
void Ai_ComputeCellData() {}
void Ai_FreeStrategicGrid() {}
u64 g_aiCellDataQueries{};
// A cost of 0 is what Ai_RefineCellPath takes as no way through, so with this answer its summing
// loop gives up at the first step.
u32 Ai_LocMoveCost(u8, const AiLocation*, const AiLocation*, bool) { return {}; }
u32 Ai_LocExposureCost(u8, const AiLocation*, const AiLocation*) { return {}; }
u32 Ai_LocDefence(u8, const AiLocation*, i8) { return {}; }
u32 Ai_LocCover(u8, const AiLocation*, i8) { return {}; }
i32 Ai_LocExposure(u8, const AiLocation*) { return {}; }
i32 Ai_CellAreaExposure(const AiLocation*) { return {}; }
i32 Ai_CellSideOccupancy(const AiLocation*) { return {}; }
void Ai_SetCellOccupant(const AiLocation*, u32) {}
u32 Ai_CellOccupant(const AiLocation*) { return {}; }
u8 Ai_CellFireRange(const AiLocation*, i32) { return {}; }
void Ai_SetCellFireRange(const AiLocation*, i32, u8) {}
void Ai_MarkFireDirs(i32, const AiLocation*, i32, u32) {}
void Ai_SetAllFireDirs(i32, const AiLocation*, u32) {}
void Ai_DecayFireDirs(i32, const AiLocation*, i32) {}
bool Ai_FireDirMarked(i32, const AiLocation*, i32) { return {}; }
u8 Ai_CellHasBridge(const AiLocation*) { return {}; }
u8 Ai_CellTileMarked(const AiLocation*) { return {}; }
u32 Ai_CellMarkedCount(const AiLocation*) { return {}; }
void Ai_RefreshCellCosts(i32, u32) {}
