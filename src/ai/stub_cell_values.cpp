// Stand-in until cell_values.cpp exists: answers as the layer's callers need for now.
#include "ai/ai_local.h"

namespace {

// Answers the cell-value calls with constants and does no evaluation. The one adjustable answer is
// this direction, returned by SAI_BestDirectionAtCell for any cell and changed through
// SAI_SetBestDirectionAnswer; 255 as a signed byte is -1.
i8 g_bestDirectionAnswer = static_cast<i8>(255);

}  // namespace

// While this is null, ZoneOf in the sector table puts cells in no zone.
AiCellValue* g_aiCellValues = nullptr;
i16 g_aiCellSpread = 0;
u16 g_aiSpacing[2] = {};

i8 SAI_BestDirectionAtCell(i32, i32, i32) { return g_bestDirectionAnswer; }
void SAI_SetBestDirectionAnswer(i8 answer) { g_bestDirectionAnswer = answer; }

void Ai_BuildCellValues() {}
void Ai_FreeCellValues() {}
void Ai_EvaluateAllCells() {}
void Ai_EvaluateCell(i32, const AiLocation*, bool, i32, i32, i32, i32) {}
void Ai_AddCellClassValue(const AiLocation*, i32, i32, i32) {}
void Ai_AddClassValueInSquare(i32, i32, i32, const AiLocation*, i32, bool) {}
// The output location is left unwritten, so a caller must not rely on it.
i16 Ai_NearestZoneCell(const AiLocation*, i32, AiLocation*) {
  return 1000;
}
i32 Ai_CountCellsInView(i32, const AiLocation*) {
  return 0;
}
void Ai_AddTerrainValues(const AiLocation*, AiCellValue*, i32) {}
void Ai_AddObjectiveValues(const i32 (&)[2]) {}
i32 Ai_MeanObjectiveDistance(i32) {
  return 0;
}
i32 Ai_TaskTypeClass(i32) {
  return -1;
}
AiCellValue* Ai_CellValueAt(const AiLocation*) {
  return nullptr;
}
i8 Ai_CellZoneSlot(i32) {
  return -1;
}
i16 Ai_CellEnemyDistance(i32) {
  return 0;
}
i16 Ai_CellViewWeight(i32, i32, i32, i32) {
  return 0;
}
