// Stand-ins until visibility.cpp exists: every answer is zero.
#include "ai/ai_local.h"

#include <string>

// Satisfies callers of the cell-visibility functions with bodies that ignore their arguments: sets
// come back null with a size of 0, the sight tests and the grid load answer false, and the setters
// and the free function do nothing.
i32 Ai_CellBitSetBytes() { return {}; }
u8* Ai_NewCellBitSet() { return {}; }
void Ai_FreeCellBitSet(u8*) {}
u8* Ai_CellBitSetAnd(u8*, const u8*, bool) { return {}; }
u8* Ai_CellBitSetOr(u8*, const u8*, bool) { return {}; }
bool Ai_CellBitSetHas(const u8*, i32, i32) { return {}; }
void Ai_SetVisibilityBit(const AiLocation*, const AiLocation*, u32, i32, i32) {}
void Ai_SetMutualVisibility(const AiLocation*, const AiLocation*, u32, i32, i32) {}
u8* Ai_CellVisibilitySet(const AiLocation*, i32, i32) { return {}; }
bool Ai_TeamsSeeEachOther(Team*, Team*) { return {}; }
bool Ai_CellsSeeEachOther(const AiLocation*, const AiLocation*, u32, u32) { return {}; }
void Ai_SetStrategicGridFails(bool) {}
bool Ai_LoadStrategicGrid(const char*) { return {}; }
