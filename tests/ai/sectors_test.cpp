// The sector force table: the cells and objectives of a small battle sorted into flank and
// depth bands around the zone centres, the means, and the getters' neutral figures.
#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

// A grid of 7 x 14 cells (a 21 x 42 map). Slot 0 holds rows 0..4 with its centre at (3, 2)
// and faces south (4); rows 5..7 are in no zone, centre (3, 6); slot 1 holds rows 8..13
// with its centre at (2, 10), off the middle column, and faces north (0).
//
// Facing south the left is east: with the centre in column 3 columns 5, 6 are flank 0,
// 2..4 flank 1, 0, 1 flank 2; slot 1's cells measured facing south from column 2: 4..6
// flank 0, 1..3 flank 1, 0 flank 2. Depth along the zone's own axis: slot 0 row 4 forward,
// 1..3 level, 0 rear; slot 1 row 8 forward, 9..11 level, 12, 13 rear.
//
// Cell data: exposure of class k = 4 x row + k, tile cost of class k = 100 x k + column.
class SectorTable : public ::testing::Test {
 protected:
  SectorTable() : SectorTable(21, 42) {}
  SectorTable(i32 width, i32 height) : world_(width, height) {
    values_.assign(static_cast<size_t>(g_aiGridWidth * g_aiGridHeight), AiCellValue{});
    g_aiCellValues = values_.data();
    Ai_ResetSectorForceTable();
  }
  ~SectorTable() override {
    g_aiCellValues = nullptr;
    Ai_ResetSectorForceTable();
  }

  void SetUpZones() {
    for (i32 y = 0; y < g_aiGridHeight; ++y) {
      const i8 slot = y <= 4 ? 0 : (y >= 8 ? 1 : -1);
      for (i32 x = 0; x < g_aiGridWidth; ++x) {
        Zone(x, y, slot);
        AiCell* cell = Ai_CellAt(x, y);
        for (i32 k = 0; k < 4; ++k) {
          cell->avgExposure[k] = static_cast<u32>(4 * y + k);
          cell->avgTileCost[k] = static_cast<u32>(100 * k + x);
        }
      }
    }
    Centre(0, 3, 2);
    Centre(10, 3, 6);
    Centre(1, 2, 10);
    g_aiCommander.axisDirection[0] = 4;
    g_aiCommander.axisDirection[1] = 0;
  }
  void Zone(i32 x, i32 y, i8 slot) {
    AiCellValue& v = values_[static_cast<size_t>(y * g_aiGridWidth + x)];
    v.zoneSlot = slot;
    v.zoneSide = slot < 0 ? -1 : static_cast<i8>(slot % 2);
  }
  static void Centre(i32 slot, i32 x, i32 y) {
    Ai_LocationSetCellOnly(&g_aiCommander.zoneCentre[slot], x, y);
  }
  // Every tile of the cell belongs to a building (9 building tiles).
  void BuildingCell(i32 x, i32 y) {
    for (i32 ty = 3 * y; ty < 3 * y + 3; ++ty)
      for (i32 tx = 3 * x; tx < 3 * x + 3; ++tx) world_.sim().buildingAt[world_.Tile(tx, ty)] = 1;
  }

  AiWorld world_;
  std::vector<AiCellValue> values_;
};

using Cells = i32[3][3][2];
void ExpectCells(const Cells& want) {
  for (i32 f = 0; f < 3; ++f)
    for (i32 d = 0; d < 3; ++d)
      for (i32 s = 0; s < 2; ++s)
        EXPECT_EQ(g_sectorForces.cells[f][d][s], want[f][d][s])
            << "flank " << f << " depth " << d << " side " << s;
}

TEST_F(SectorTable, CellsFallInFlankBandsOfTheSidesAxisAndDepthBandsOfTheirZones) {
  SetUpZones();
  Ai_FillSectorForces(0);
  EXPECT_EQ(g_sectorForces.filled, 1);
  // [flank][depth][side]: slot 0 is 2, 3, 2 columns by 1, 3, 1 rows; slot 1 is 3, 3, 1
  // columns by 1, 3, 2 rows.
  const Cells want = {{{2, 3}, {6, 9}, {2, 6}}, {{3, 3}, {9, 9}, {3, 6}}, {{2, 1}, {6, 3}, {2, 2}}};
  ExpectCells(want);
  EXPECT_EQ(g_sectorForces.neutralCells[0], 6);
  EXPECT_EQ(g_sectorForces.neutralCells[1], 9);
  EXPECT_EQ(g_sectorForces.neutralCells[2], 6);
  EXPECT_EQ(g_sectorForces.cellsByPlayer[0], 35);
  EXPECT_EQ(g_sectorForces.cellsByPlayer[1], 42);
  EXPECT_EQ(Ai_SectorCellsOfPlayer(0, 1), 42);
  EXPECT_EQ(Ai_SectorCellsOfPlayer(2, 1), 0);
}

TEST_F(SectorTable, TheOtherSidesFillTurnsEveryFlankToItsOwnAxis) {
  SetUpZones();
  Ai_FillSectorForces(1);
  // Facing north the left is west: slot 0's columns 0, 1 are flank 0; slot 1's column 0 is
  // flank 0 and 4..6 flank 2. Depths stay the zones' own.
  const Cells want = {{{2, 1}, {6, 3}, {2, 2}}, {{3, 3}, {9, 9}, {3, 6}}, {{2, 3}, {6, 9}, {2, 6}}};
  ExpectCells(want);
  EXPECT_EQ(g_sectorForces.neutralCells[0], 6);
  EXPECT_EQ(g_sectorForces.neutralCells[2], 6);
}

struct GetterCase {
  const char* name;
  i32 (*get)();
  i32 want;
};
void PrintTo(const GetterCase& c, std::ostream* os) { *os << c.name; }

class SectorGetters : public SectorTable, public ::testing::WithParamInterface<GetterCase> {};

// Figures of the fill for side 0, worked out from the layout above. Building cells: (5, 4)
// and (6, 4) (slot 0, flank 0, forward: 2 cells) and (3, 6), (4, 5), (2, 7) (no zone,
// flank 1: 9 cells).
// Objectives: 50 at (6, 4); 20 at (0, 13) (slot 1, flank 2, rear); 30 at (6, 6) and 5 at
// (0, 5), both in no zone.
TEST_P(SectorGetters, AnswerFromTheFilledTable) {
  SetUpZones();
  BuildingCell(5, 4);
  BuildingCell(6, 4);
  BuildingCell(3, 6);
  BuildingCell(4, 5);
  BuildingCell(2, 7);
  SAI_AddObjective(0, 6, 4, 50);
  SAI_AddObjective(1, 0, 13, 20);
  SAI_AddObjective(kAiNobody, 6, 6, 30);
  SAI_AddObjective(kAiNobody, 0, 5, 5);
  Ai_FillSectorForces(0);
  EXPECT_EQ(GetParam().get(), GetParam().want);
  Ai_FreeObjectives();
}

// Player 2 has side 2 in this battle: the neutral figures.
const GetterCase kGetterCases[] = {
    {"cells of a sector", [] { return Ai_SectorCells(0, 2, 1); }, 6},
    {"cells of a flank band: sum", [] { return Ai_SectorFlankCells(0, 1); }, 18},
    {"cells of a depth band: sum", [] { return Ai_SectorDepthCells(2, 1); }, 14},
    {"neutral cells of a sector ignore a bad depth", [] { return Ai_SectorCells(1, 7, 2); }, 9},
    {"neutral flank cells add both sides' band", [] { return Ai_SectorFlankCells(0, 2); }, 34},
    {"neutral depth cells sum the three bands", [] { return Ai_SectorDepthCells(5, 2); }, 21},
    {"cells, flank 3", [] { return Ai_SectorCells(3, 0, 0); }, -1},
    {"cells, depth 3", [] { return Ai_SectorCells(0, 3, 0); }, -1},
    {"cells, flank -1", [] { return Ai_SectorCells(-1, 0, 0); }, -1},
    {"flank cells, band 3", [] { return Ai_SectorFlankCells(3, 0); }, -1},
    {"depth cells, band -1", [] { return Ai_SectorDepthCells(-1, 1); }, -1},
    {"neutral flank cells, band 3", [] { return Ai_SectorFlankCells(3, 2); }, -1},
    // Rows 1..3 of columns 5, 6: 4 x 2 + k.
    {"exposure of a sector", [] { return Ai_SectorExposure(0, 1, 0, 2); }, 10},
    {"exposure, class mean truncates", [] { return Ai_SectorExposure(0, 1, 0, 4); }, 9},
    // Rows 12, 13 of columns 4..6: 50 + k.
    {"exposure of the other side's rear", [] { return Ai_SectorExposure(0, 2, 1, 1); }, 51},
    {"exposure, class 5", [] { return Ai_SectorExposure(0, 1, 0, 5); }, -1},
    {"exposure, class -1", [] { return Ai_SectorExposure(0, 1, 0, -1); }, -1},
    // (16 + 8 + 0) / 3 and, for the class means, (17 + 9 + 1) / 3.
    {"flank exposure: mean of three", [] { return Ai_SectorFlankExposure(0, 0, 0); }, 8},
    {"flank exposure of the class mean", [] { return Ai_SectorFlankExposure(0, 0, 4); }, 9},
    // (24 + 16 + 8 + 0 + 32 + 40 + 50) / 7 = 170 / 7.
    {"neutral flank exposure: over seven", [] { return Ai_SectorFlankExposure(1, 2, 0); }, 24},
    {"neutral sector exposure ignores depth", [] { return Ai_SectorExposure(1, 9, 2, 3); }, 27},
    {"depth exposure: mean over the flanks", [] { return Ai_SectorDepthExposure(2, 1, 0); }, 50},
    {"depth exposure, class 5", [] { return Ai_SectorDepthExposure(2, 1, 5); }, -1},
    // Columns 5, 6 of row 4: (5 + 6) / 2 + 100 k; class mean (5 + 105 + 205 + 305) / 4.
    {"tile cost of a sector", [] { return Ai_SectorTileCost(0, 0, 0, 3); }, 305},
    {"tile cost, class mean", [] { return Ai_SectorTileCost(0, 0, 0, 4); }, 155},
    // Neutral bands: columns 5, 6 give 5; 2..4 give 3; 0, 1 give 0; (5 + 3 + 0) / 3.
    {"neutral depth tile cost: over three", [] { return Ai_SectorDepthTileCost(0, 2, 0); }, 2},
    {"neutral depth tile cost, class 1", [] { return Ai_SectorDepthTileCost(4, 2, 1); }, 102},
    // Slot 1, flank 2 is column 0: 200 for class 2 in all three depths.
    {"flank tile cost", [] { return Ai_SectorFlankTileCost(2, 1, 2); }, 200},
    {"tile cost, flank 3", [] { return Ai_SectorTileCost(3, 0, 0, 0); }, -1},
    {"buildings of a sector: mean per cell", [] { return Ai_SectorBuildings(0, 0, 0); }, 9},
    {"buildings of a flank band", [] { return Ai_SectorFlankBuildings(0, 0); }, 3},
    {"neutral buildings of a band", [] { return Ai_SectorBuildings(1, 0, 2); }, 3},
    // (0 + 9 + 0 x 5) / 7 for flank 0 and (0 + 3 + 0) / 3 over the neutral bands.
    {"neutral flank buildings", [] { return Ai_SectorFlankBuildings(0, 2); }, 1},
    {"neutral depth buildings", [] { return Ai_SectorDepthBuildings(0, 2); }, 1},
    {"objectives of a sector", [] { return Ai_SectorObjectives(0, 0, 0); }, 1},
    {"objective value of the other side's rear", [] { return Ai_SectorObjectiveValue(2, 2, 1); }, 20},
    {"objective value of a flank band", [] { return Ai_SectorFlankObjectiveValue(2, 1); }, 20},
    {"objective value of a depth band", [] { return Ai_SectorDepthObjectiveValue(0, 0); }, 50},
    // Objectives in no zone always count in flank band 1, wherever they lie.
    {"neutral objectives, centre band", [] { return Ai_SectorObjectives(1, 9, 2); }, 2},
    {"neutral objectives, flank 0", [] { return Ai_SectorObjectives(0, 0, 2); }, 0},
    {"neutral objective value, centre band", [] { return Ai_SectorObjectiveValue(1, 0, 2); }, 35},
    {"neutral flank objective value adds the sides", [] { return Ai_SectorFlankObjectiveValue(0, 2); }, 50},
    {"neutral depth objective value", [] { return Ai_SectorDepthObjectiveValue(7, 2); }, 35},
    {"objectives, depth 3", [] { return Ai_SectorObjectives(0, 3, 0); }, -1},
    {"flank objectives, band -1", [] { return Ai_SectorFlankObjectives(-1, 0); }, -1},
    {"depth objective value, band 3", [] { return Ai_SectorDepthObjectiveValue(3, 1); }, -1},
};
INSTANTIATE_TEST_SUITE_P(Figures, SectorGetters, ::testing::ValuesIn(kGetterCases));

TEST_F(SectorTable, AFillForAnotherSideResetsTheTable) {
  SetUpZones();
  Ai_FillSectorForces(0);
  ASSERT_EQ(g_sectorForces.cells[1][1][0], 9);
  Ai_FillSectorForces(2);
  EXPECT_EQ(g_sectorForces.filled, 0);
  EXPECT_EQ(g_sectorForces.cells[1][1][0], 0);
  EXPECT_EQ(g_sectorForces.neutralCells[1], 0);
  EXPECT_EQ(g_sectorForces.cellsByPlayer[0], 0);
  EXPECT_EQ(g_sectorForces.exposure[0][1][0][0], 0);

  Ai_FillSectorForces(1);
  Ai_ResetSectorForceTable();
  const SectorForceTable zero{};
  EXPECT_EQ(std::memcmp(&g_sectorForces, &zero, sizeof zero), 0);
}

// A 3 x 6 grid split between the two zones: no neutral cell, and every cell level and in
// line with its zone's centre, so eight of each side's nine sectors are empty.
class ZonesOnly : public SectorTable {
 protected:
  ZonesOnly() : SectorTable(9, 18) {
    for (i32 y = 0; y < 6; ++y)
      for (i32 x = 0; x < 3; ++x) {
        Zone(x, y, y < 3 ? 0 : 1);
        for (i32 k = 0; k < 4; ++k) Ai_CellAt(x, y)->avgExposure[k] = 40;
      }
    Centre(0, 1, 1);
    Centre(1, 1, 4);
    g_aiCommander.axisDirection[0] = 4;
    g_aiCommander.axisDirection[1] = 0;
  }
};

TEST_F(ZonesOnly, EmptySectorsAndNeutralBandsHaveZeroMeans) {
  Ai_FillSectorForces(1);
  EXPECT_EQ(Ai_SectorCells(1, 1, 0), 9);
  EXPECT_EQ(Ai_SectorExposure(1, 1, 1, 0), 40);
  EXPECT_EQ(Ai_SectorExposure(1, 1, 1, 4), 40);
  for (i32 f = 0; f < 3; ++f) {
    for (i32 d = 0; d < 3; ++d) {
      if (f == 1 && d == 1) continue;
      for (i32 s = 0; s < 2; ++s) {
        EXPECT_EQ(Ai_SectorCells(static_cast<i8>(f), static_cast<i8>(d), s), 0);
        EXPECT_EQ(Ai_SectorExposure(static_cast<i8>(f), static_cast<i8>(d), s, 4), 0);
        EXPECT_EQ(Ai_SectorTileCost(static_cast<i8>(f), static_cast<i8>(d), s, 0), 0);
        EXPECT_EQ(Ai_SectorBuildings(static_cast<i8>(f), static_cast<i8>(d), s), 0);
      }
    }
    EXPECT_EQ(g_sectorForces.neutralCells[f], 0);
    EXPECT_EQ(g_sectorForces.neutralExposure[f][4], 0);
  }
  EXPECT_EQ(Ai_SectorDepthCells(0, 2), 0);
  EXPECT_EQ(Ai_SectorDepthExposure(0, 2, 0), 0);
  EXPECT_EQ(Ai_SectorDepthTileCost(0, 2, 4), 0);
  EXPECT_EQ(Ai_SectorDepthBuildings(0, 2), 0);
  EXPECT_EQ(Ai_SectorDepthObjectives(0, 2), 0);
  // The neutral flank band still sees both sides' sectors: (40 + 40) / 7.
  EXPECT_EQ(Ai_SectorFlankExposure(1, 2, 0), 11);
}

// Without cell values every cell is in no zone; without an axis (255) every band is the
// middle one.
TEST_F(SectorTable, WithoutCellValuesOrAxisEveryCellIsNeutralAndCentral) {
  SetUpZones();
  g_aiCellValues = nullptr;
  g_aiCommander.axisDirection[0] = 255;
  SAI_AddObjective(0, 6, 4, 50);
  Ai_FillSectorForces(0);
  EXPECT_EQ(g_sectorForces.neutralCells[1], 98);
  EXPECT_EQ(g_sectorForces.neutralCells[0] + g_sectorForces.neutralCells[2], 0);
  EXPECT_EQ(g_sectorForces.cellsByPlayer[0], 0);
  EXPECT_EQ(g_sectorForces.neutralObjectiveValue[1], 50);
  Ai_FreeObjectives();
}

}  // namespace
