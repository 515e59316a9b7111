// Stand-in until sectors.cpp exists: answers as the layer's callers need for now.
#include "ai/ai_local.h"

// Reports sectors with no cells, objectives, buildings, cost or exposure. The fill, accumulate and
// average calls do nothing, and the queries return 0 without reading g_sectorForces, so values
// placed in the table by hand do not show up in them.
SectorForceTable g_sectorForces{};

void Ai_ResetSectorForceTable() {}
void Ai_FillSectorForces(i32) {}
void Ai_FillSectorForcesNoObjectives(i32) {}
void Ai_AccumulateSectorCells(i32) {}
void Ai_AverageSectorCells(i32) {}
void Ai_SectorClassMeans(i32) {}
void Ai_AccumulateSectorObjectives(i32) {}
// A caller that divides by this count to get an average must test for 0 first.
i32 Ai_SectorCells(i8, i8, i32) {
  return 0;
}
i32 Ai_SectorFlankCells(i8, i32) {
  return 0;
}
i32 Ai_SectorDepthCells(i8, i32) {
  return 0;
}
i32 Ai_SectorExposure(i8, i8, i32, i32) {
  return 0;
}
i32 Ai_SectorFlankExposure(i8, i32, i32) {
  return 0;
}
i32 Ai_SectorDepthExposure(i8, i32, i32) {
  return 0;
}
i32 Ai_SectorTileCost(i8, i8, i32, i32) {
  return 0;
}
i32 Ai_SectorFlankTileCost(i8, i32, i32) {
  return 0;
}
i32 Ai_SectorDepthTileCost(i8, i32, i32) {
  return 0;
}
i32 Ai_SectorBuildings(i8, i8, i32) {
  return 0;
}
i32 Ai_SectorFlankBuildings(i8, i32) {
  return 0;
}
i32 Ai_SectorDepthBuildings(i8, i32) {
  return 0;
}
i32 Ai_SectorObjectives(i8, i8, i32) {
  return 0;
}
i32 Ai_SectorFlankObjectives(i8, i32) {
  return 0;
}
i32 Ai_SectorDepthObjectives(i8, i32) {
  return 0;
}
i32 Ai_SectorObjectiveValue(i8, i8, i32) {
  return 0;
}
i32 Ai_SectorFlankObjectiveValue(i8, i32) {
  return 0;
}
i32 Ai_SectorDepthObjectiveValue(i8, i32) {
  return 0;
}
i32 Ai_SectorCellsOfPlayer(i32, i32) {
  return 0;
}
