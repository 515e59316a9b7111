/*
 * Checks the AI's strategic grid, which groups map tiles three by three into cells, against values
 * worked out by hand. A test sets up an AiWorld, which gives it the map and grid globals, and
 * steers the terrain answers through Sim(). Data stored in the cells are a snapshot: changed
 * terrain shows in them after Ai_LoadStrategicGrid, Ai_ComputeCellData or, for one tile's costs
 * and exposures, Ai_RefreshCellCosts. That is why the tests passing true to AiWorld alter the
 * terrain first and load the grid afterwards. Other calls, such as Ai_LocMoveCost and
 * Ai_LocExposure, ask the simulation at the time of the call.
 */
#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A place on one of a cell's nine tiles, filled by the map's own rule.
AiLocation Place(i32 cellX, i32 cellY, i32 subTile = -1, u8 tilePos = 5) {
  // subTile is a direction, 0 for N and on clockwise to 7 for NW, and -1 means the centre.
  // Place(2, 1, 2) on a 9 wide map is the E tile of cell (2, 1): index 44, which splits into tileX
  // 44 % 9 = 8 and tileY 44 / 9 = 4. The map must exist before the call, because the split divides
  // by g_mapWidth.
  AiLocation l{};
  l.cellX = cellX;
  l.cellY = cellY;
  l.subTile = static_cast<i8>(subTile);
  l.tilePos = tilePos;
  l.tileIndex = Map_MTileCellToTile(cellX, cellY, subTile);
  l.tileX = l.tileIndex % g_mapWidth;
  l.tileY = l.tileIndex / g_mapWidth;
  return l;
}

// A place with neither cell nor tile. Tests that need a cell without a tile start from this and
// fill in cellX and cellY alone.
AiLocation OffGrid() {
  AiLocation l{};
  l.cellX = -1;
  l.cellY = -1;
  l.subTile = -1;
  l.tilePos = 5;
  l.tileX = -1;
  l.tileY = -1;
  l.tileIndex = -1;
  return l;
}

// ---------------------------------------------------------------------------
// The grid's size

struct SizeCase {
  const char* name;
  i32 mapWidth, mapHeight;
  i32 columns, rows;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class GridSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GridSize, IsTheMapSizeOverThree) {
  const SizeCase& c = GetParam();
  AiWorld world(c.mapWidth, c.mapHeight);
  EXPECT_EQ(g_aiGridWidth, c.columns);
  EXPECT_EQ(g_aiGridHeight, c.rows);
  // The array exists exactly when at least one cell fits, so a null g_aiCells goes together with
  // an empty grid.
  EXPECT_EQ(g_aiCells != nullptr, c.columns * c.rows > 0);
}

// Remainders are dropped: 100 / 3 = 33 leaves column 99 without a cell, and 50 / 3 = 16 leaves
// rows 48 and 49. The 2 by 5 map is the special case: its height alone would give one row, but
// with no column both sizes are 0.
INSTANTIATE_TEST_SUITE_P(Maps, GridSize,
                         ::testing::Values(SizeCase{"map_100_by_50", 100, 50, 33, 16},
                                           SizeCase{"battle_map_90_by_60", 90, 60, 30, 20},
                                           SizeCase{"map_9_by_9", 9, 9, 3, 3},
                                           SizeCase{"map_8_by_8", 8, 8, 2, 2},
                                           SizeCase{"too_narrow_for_a_cell", 2, 5, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridSize, CellsAreRowMajor) {
  // 30 by 21 tiles make 10 by 7 cells, so (9, 6) at index 6 * 10 + 9 = 69 is the last one.
  AiWorld world(30, 21);
  ASSERT_EQ(g_aiGridWidth, 10);
  EXPECT_EQ(Ai_CellAt(3, 2), &g_aiCells[2 * 10 + 3]);
  EXPECT_EQ(Ai_CellAt(9, 6), &g_aiCells[69]);
  // Column and row need their own bounds. Index 10 lies inside the array, so a check of the index
  // alone would return cell (0, 1) for (10, 0).
  EXPECT_EQ(Ai_CellAt(10, 0), nullptr);
  EXPECT_EQ(Ai_CellAt(0, 7), nullptr);
  EXPECT_EQ(Ai_CellAt(-1, 0), nullptr);
  const AiLocation off = OffGrid();
  EXPECT_EQ(Ai_CellOf(&off), nullptr);
}

TEST(GridSize, FreeingLeavesNoGrid) {
  AiWorld world(9, 9);
  Ai_FreeStrategicGrid();
  EXPECT_EQ(g_aiCells, nullptr);
  EXPECT_EQ(g_aiGridWidth, 0);
  EXPECT_EQ(g_aiGridHeight, 0);
  Ai_FreeStrategicGrid();  // without a grid only the sizes are zeroed
  EXPECT_EQ(g_aiGridWidth, 0);
}

// ---------------------------------------------------------------------------
// Direction costs

struct EdgeCase {
  const char* name;
  i32 cellX, cellY;
  std::set<i32> offGrid;  // directions whose neighbour is off the grid
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class GridEdges : public ::testing::TestWithParam<EdgeCase> {};

// Open ground costs 10 a tile and 10 a step on the double.
TEST_P(GridEdges, NoWayOffTheGrid) {
  const EdgeCase& c = GetParam();
  AiWorld world(100, 50);
  const AiCell* cell = Ai_CellAt(c.cellX, c.cellY);
  ASSERT_NE(cell, nullptr);
  for (i32 d = 0; d < 8; ++d) {
    const bool off = c.offGrid.count(d) > 0;
    for (i32 k = 0; k < 4; ++k) {
      SCOPED_TRACE(testing::Message() << "direction " << d << " class " << k);
      // A closed direction sets both flags and stores 2000 as its cost. The stored cost is
      // therefore never 0 here, and a search for the cheapest way cannot mistake a closed
      // direction for a free one.
      EXPECT_EQ(cell->noPassage[d][k], off ? 1 : 0);
      EXPECT_EQ(cell->partBlocked[d][k], off ? 1 : 0);
      EXPECT_EQ(cell->moveCost[d][k], off ? 2000u : 10u);
    }
  }
}

// The 100 by 50 map has columns 0 to 32 and rows 0 to 15, which makes (0, 15) a corner and column
// 32 the east edge.
INSTANTIATE_TEST_SUITE_P(
    Cells, GridEdges,
    ::testing::Values(EdgeCase{"north_edge", 5, 0, {7, 0, 1}},
                      EdgeCase{"inside", 5, 5, {}},
                      EdgeCase{"south_west_corner", 0, 15, {3, 4, 5, 6, 7}},
                      EdgeCase{"east_edge", 32, 7, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
  const char* name;
  i32 direction;  // from cell (1, 1) of a 9 x 9 map
  std::map<std::pair<i32, i32>, i32> pairCost;  // (from tile, to tile) -> cost; 50 elsewhere
  bool neighbourClosed;  // every step into the neighbour's tiles costs 0
  u32 moveCost;
  u8 noPassage, partBlocked;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// Tile index on a map 9 tiles wide, for example T(4, 3) = 31. Tests on wider maps have to work out
// their indices themselves.
constexpr i32 T(i32 x, i32 y) { return y * 9 + x; }

class DirectionCosts : public ::testing::TestWithParam<StepCase> {};

// The three tiles across the way on either side: for N the row through the centre of
// (1, 1), tiles (3..5, 4), and of (1, 0), tiles (3..5, 1); for NE the NW, centre and SE
// tiles, (3, 3), (4, 4), (5, 5) and (6, 0), (7, 1), (8, 2).
TEST_P(DirectionCosts, TakeTheCheapestOfTheTestedPairs) {
  const StepCase& c = GetParam();
  AiWorld world(9, 9, true);
  // The neighbour lies in row 0 for both N and NE, and the column alone differs. A case for
  // another direction would need its own nx and ny.
  const i32 nx = 1 + (c.direction == 1 ? 1 : 0);
  const i32 ny = 0;
  // A step from a tile to itself asks for the cost of the tile, so it stays 10 and the cases
  // change nothing but the steps between tiles. The neighbour is found by dividing twice: tile 14
  // is (5, 1), and 5 / 3 = 1 and 1 / 3 = 0 give cell (1, 0).
  Sim().stepCost = [&](u8, i32 from, i32 to, u8, u8) {
    if (from == to) return 10;
    if (c.neighbourClosed && to / 9 / 3 == ny && to % 9 / 3 == nx) return 0;
    const auto found = c.pairCost.find({from, to});
    return found == c.pairCost.end() ? 50 : found->second;
  };
  // The direction costs are worked out during the load, so the step costs have to be in place
  // before it.
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  const AiCell* cell = Ai_CellAt(1, 1);
  for (i32 k = 0; k < 4; ++k) {
    SCOPED_TRACE(testing::Message() << "class " << k);
    EXPECT_EQ(cell->moveCost[c.direction][k], c.moveCost);
    EXPECT_EQ(cell->noPassage[c.direction][k], c.noPassage);
    EXPECT_EQ(cell->partBlocked[c.direction][k], c.partBlocked);
  }
}

// Three tiles on either side make nine tested pairs. The lowest cost above 0 wins, so 17 beats 23
// and 50. A cost of 0 means blocked and is left out of the minimum: one such pair sets partBlocked
// and keeps 50, and when all nine are 0 noPassage is set too and the cost becomes 2000.
INSTANTIATE_TEST_SUITE_P(
    Pairs, DirectionCosts,
    ::testing::Values(
        StepCase{"open", 0, {}, false, 50, 0, 0},
        StepCase{"cheapest_pair_counts", 0, {{{T(4, 4), T(5, 1)}, 17}, {{T(3, 4), T(4, 1)}, 23}},
                 false, 17, 0, 0},
        StepCase{"untested_far_tile_ignored", 0, {{{T(4, 4), T(4, 0)}, 3}}, false, 50, 0, 0},
        StepCase{"adjacent_tiles_are_not_the_tested_row", 0, {{{T(4, 3), T(4, 2)}, 1}}, false,
                 50, 0, 0},
        StepCase{"one_blocked_pair", 0, {{{T(3, 4), T(3, 1)}, 0}}, false, 50, 0, 1},
        StepCase{"neighbour_closed", 0, {}, true, 2000, 1, 1},
        StepCase{"diagonal_tests_the_nw_and_se_tiles", 1, {{{T(3, 3), T(8, 2)}, 13}}, false, 13,
                 0, 0},
        StepCase{"diagonal_ignores_its_facing_tiles", 1, {{{T(5, 3), T(6, 2)}, 2}}, false, 50,
                 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Tile costs, exposures, marks, bridge and the cleared fields

TEST(CellData, ImpassableTileCostsNoWay) {
  AiWorld world(9, 9, true);
  // A cost of 0 from the simulation means impassable and is stored as 2000. Position 0 of a cell
  // is the centre and position d + 1 the tile in direction d, so N is 1, SE is 4 and NW is 8.
  Sim().tileCostAt[T(4, 3)] = 0;  // the N tile of cell (1, 1)
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  const AiCell* cell = Ai_CellAt(1, 1);
  for (i32 k = 0; k < 4; ++k) {
    EXPECT_EQ(cell->tileCost[1][k], 2000u);
    EXPECT_EQ(cell->tileCost[0][k], 10u);
    // The 2000 goes into the mean like any other cost, and one impassable tile lifts the cell from
    // 10 to 231.
    EXPECT_EQ(cell->avgTileCost[k], (8u * 10u + 2000u) / 9u);  // 231
  }
}

TEST(CellData, ExposureIsDoubledOnABuildingForTheTwoVehicleClasses) {
  AiWorld world(9, 9, true);
  Sim().coverAt[T(4, 3)] = 20;
  Sim().defenceAt[T(4, 3)] = 30;
  Sim().buildingAt[T(4, 3)] = 2;
  Sim().buildingAt[T(5, 5)] = 0;  // building number 0 is a building too
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  const AiCell* cell = Ai_CellAt(1, 1);
  // (128 - 20 + 128 - 30) / 2 = 103; open ground 128.
  const u32 expected[4] = {103, 206, 206, 103};
  // Position 4 is the SE tile (5, 5), open ground with building number 0, so its 128 becomes 256
  // for classes 1 and 2.
  const u32 open[4] = {128, 256, 256, 128};
  // The means are taken after the doubling and rounded down: 1127 / 9 = 125 for classes 0 and 3,
  // and 1358 / 9 = 150 for classes 1 and 2, whose two doubled tiles leave seven at 128.
  const u32 mean[4] = {(8 * 128 + 103) / 9, (7 * 128 + 206 + 256) / 9,
                       (7 * 128 + 206 + 256) / 9, (8 * 128 + 103) / 9};
  for (i32 k = 0; k < 4; ++k) {
    SCOPED_TRACE(testing::Message() << "class " << k);
    EXPECT_EQ(cell->exposure[1][k], expected[k]);
    EXPECT_EQ(cell->exposure[4][k], open[k]);
    EXPECT_EQ(cell->exposure[0][k], 128u);
    EXPECT_EQ(cell->avgExposure[k], mean[k]);
  }
}

TEST(CellData, MarkedTilesAreTheOnesWhoseMarkIsOne) {
  AiWorld world(9, 9, true);
  g_mapTiles[T(3, 3)].mined = 1;  // NW of cell (1, 1)
  g_mapTiles[T(5, 5)].mined = 1;  // SE
  g_mapTiles[T(4, 4)].mined = 2;  // the centre: not a mark
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  const AiCell* cell = Ai_CellAt(1, 1);
  // SE is position 3 + 1 = 4 and NW is position 7 + 1 = 8. The centre at position 0 stays 0
  // because its value is 2.
  const u8 expected[9] = {0, 0, 0, 0, 1, 0, 0, 0, 1};
  for (i32 p = 0; p < 9; ++p) EXPECT_EQ(cell->tileMarked[p], expected[p]) << "position " << p;
  EXPECT_EQ(cell->markedCount, 2u);
  EXPECT_EQ(cell->anyMarked, 1);
  EXPECT_EQ(Ai_CellAt(0, 0)->anyMarked, 0);
  EXPECT_EQ(Ai_CellAt(0, 0)->markedCount, 0u);

  // Ai_CellTileMarked answers for the tile of the place, Ai_CellMarkedCount for its whole cell.
  // The centre therefore reads as unmarked although its cell counts two marks.
  const AiLocation nw = Place(1, 1, 7), centre = Place(1, 1);
  EXPECT_EQ(Ai_CellTileMarked(&nw), 1);
  EXPECT_EQ(Ai_CellTileMarked(&centre), 0);
  EXPECT_EQ(Ai_CellMarkedCount(&centre), 2u);
}

TEST(CellData, ABridgeTileMarksItsCell) {
  AiWorld world(9, 9, true);
  Sim().bridges.insert(T(8, 8));  // SE tile of cell (2, 2)
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  // The places are cell centres and the bridge is on a corner tile, so the answer holds for the
  // cell as a whole.
  const AiLocation bridged = Place(2, 2), other = Place(1, 2);
  EXPECT_EQ(Ai_CellHasBridge(&bridged), 1);
  EXPECT_EQ(Ai_CellHasBridge(&other), 0);
}

TEST(CellData, TheBuildResetsTheBookkeepingAndKeepsTheLoad) {
  AiWorld world(9, 9);
  AiCell* cell = Ai_CellAt(2, 1);
  // With every bit set beforehand, the values after the build show which bits it keeps and which
  // it clears.
  cell->threat = 0xFFFFFFFFu;
  cell->cellFlags = 0xFFFFFFFFu;
  cell->cellFlags2 = 0xFFFFFFFFu;
  cell->fireDirs = 0x12345678u;
  cell->fireRange[3] = 7;
  cell->hasObjective = 1;
  cell->routeNode = 4;
  // Rebuilds the cells in place, so the pointer taken above stays valid. The threat word keeps its
  // top four bits.
  Ai_ComputeCellData();
  EXPECT_EQ(cell->threat, 0xF0000000u);
  // Bits 23-31 stay, the occupant is 3, everything else is cleared.
  EXPECT_EQ(cell->cellFlags, 0xFF800060u);
  // Bit 4 alone is cleared in the second flag word.
  EXPECT_EQ(cell->cellFlags2, 0xFFFFFFEFu);
  EXPECT_EQ(cell->fireDirs, 0u);
  // 100 is the range a direction has until one is set, and 65535 below is the route node of a cell
  // without one.
  for (const u8 range : cell->fireRange) EXPECT_EQ(range, 100);
  EXPECT_EQ(cell->hasObjective, 0);
  EXPECT_EQ(cell->routeNode, 65535);
  const AiLocation place = Place(2, 1);
  EXPECT_EQ(Ai_CellOccupant(&place), 3u);
}

// Each class's data come from its own task type: 1 foot, 12, 10 and 15.
TEST(CellData, EachClassAsksWithItsTaskType) {
  AiWorld world(9, 9, true);
  // The costs rise in class order, so class k must show 11 + k. A query with some other task type
  // would bring in 99 and stand out.
  const std::map<u8, i32> cost = {{1, 11}, {12, 12}, {10, 13}, {15, 14}};
  Sim().stepCost = [&](u8 type, i32, i32, u8, u8) {
    const auto found = cost.find(type);
    return found == cost.end() ? 99 : found->second;
  };
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  const AiCell* cell = Ai_CellAt(1, 1);
  for (i32 k = 0; k < 4; ++k) {
    SCOPED_TRACE(testing::Message() << "class " << k);
    EXPECT_EQ(cell->tileCost[3][k], static_cast<u32>(11 + k));
    EXPECT_EQ(cell->avgTileCost[k], static_cast<u32>(11 + k));
    EXPECT_EQ(cell->moveCost[5][k], static_cast<u32>(11 + k));
  }
  Sim().stepCost = [&](u8 type, i32, i32, u8, u8) {
    const auto found = cost.find(type);
    return found == cost.end() ? 99 : 2 * found->second;
  };
  // Tile (4, 4) is the centre of cell (1, 1), hence position 0. The refresh asks with the same
  // four task types, which now gives 22, 24, 26 and 28.
  Ai_RefreshCellCosts(T(4, 4), 0);
  for (i32 k = 0; k < 4; ++k) EXPECT_EQ(cell->tileCost[0][k], static_cast<u32>(22 + 2 * k));
}

// Every terrain query is counted, and they stay within 36 a neighbour link and 135 a cell:
// on a 3 x 3 grid 40 links (12 across, 12 down, 16 diagonal) and 9 cells.
TEST(CellData, CountsEveryTerrainQuery) {
  AiWorld world(9, 9, true);
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  // The difference is taken around a second build, so the counter has to cover that one build and
  // not add up over both.
  const i64 before = Sim().terrainQueries;
  Ai_ComputeCellData();
  EXPECT_EQ(static_cast<i64>(g_aiCellDataQueries), Sim().terrainQueries - before);
  // Links are counted in both directions, and 36 for a link is nine tile pairs times four classes.
  // A cell needs at least 36 as well, nine tiles times four classes. The total must lie between
  // 1440 + 324 = 1764 and 1440 + 1215 = 2655.
  EXPECT_LE(g_aiCellDataQueries, 40u * 36u + 9u * 135u);
  EXPECT_GE(g_aiCellDataQueries, 40u * 36u + 9u * 36u);
}

// ---------------------------------------------------------------------------
// The refresh after a terrain change

class CellRefresh : public ::testing::Test {
 protected:
  CellRefresh() : world_(9, 9) {}
  // Must stay declared before cell_: members are initialised in order of declaration, and
  // Ai_CellAt needs the grid that the world sets up.
  AiWorld world_;
  const i32 tile_ = T(4, 3);  // the N tile of cell (1, 1), position 1
  AiCell* cell_ = Ai_CellAt(1, 1);
};

TEST_F(CellRefresh, ImpassableWithoutPenaltyCostsNoWay) {
  Sim().tileCostAt[tile_] = 0;
  Ai_RefreshCellCosts(tile_, 0);
  for (i32 k = 0; k < 4; ++k) {
    EXPECT_EQ(cell_->tileCost[1][k], 2000u);
    EXPECT_EQ(cell_->avgTileCost[k], 231u);
    EXPECT_EQ(cell_->exposure[1][k], 128u);
  }
  // The hook text carries the tile index, T(4, 3) = 31, followed by the penalty argument.
  EXPECT_NE(g_aiHooks.find("hook Ai_RefreshCellCosts 31 0"), std::string::npos) << g_aiHooks;
}

TEST_F(CellRefresh, PenaltyFallsOnTheTwoVehicleClassesEveryTime) {
  Sim().tileCostAt[tile_] = 30;
  Ai_RefreshCellCosts(tile_, 1);
  // The penalty adds 1000 to the cost just asked for, 30 + 1000 = 1030. The mean for classes 1 and
  // 2 becomes (80 + 1030) / 9 = 123, and for the others 110 / 9 = 12.
  const u32 cost[4] = {30, 1030, 1030, 30};
  for (i32 k = 0; k < 4; ++k) {
    SCOPED_TRACE(testing::Message() << "class " << k);
    EXPECT_EQ(cell_->tileCost[1][k], cost[k]);
    EXPECT_EQ(cell_->avgTileCost[k], (80 + cost[k]) / 9);
    // Open ground: e = 128, raised by e + 512.
    EXPECT_EQ(cell_->exposure[1][k], k == 1 || k == 2 ? 768u : 128u);
  }
  EXPECT_EQ(cell_->avgExposure[1], (8u * 128u + 768u) / 9u);
  // Costs and exposures behave differently when the penalty is repeated. The cost is set anew and
  // stays 1030, while the exposure grows from its stored value: 128 + 640 = 768, then 768 + 640 =
  // 1408.
  Ai_RefreshCellCosts(tile_, 1);
  for (i32 k = 0; k < 4; ++k) {
    EXPECT_EQ(cell_->tileCost[1][k], cost[k]);
    EXPECT_EQ(cell_->exposure[1][k], k == 1 || k == 2 ? 1408u : 128u);
  }
  EXPECT_EQ(cell_->avgExposure[2], (8u * 128u + 1408u) / 9u);
}

TEST_F(CellRefresh, PenaltyOnAnImpassableTileIsAThousand) {
  Sim().tileCostAt[tile_] = 0;
  Ai_RefreshCellCosts(tile_, 1);
  // For classes 1 and 2 the penalty is added to the 0 from the simulation, and the resulting 1000
  // is no longer turned into 2000. Classes 0 and 3 get no penalty and keep the cost of an
  // impassable tile.
  const u32 cost[4] = {2000, 1000, 1000, 2000};
  for (i32 k = 0; k < 4; ++k) EXPECT_EQ(cell_->tileCost[1][k], cost[k]) << "class " << k;
}

TEST_F(CellRefresh, DropsTheBuildingDoubling) {
  Sim().coverAt[tile_] = 20;
  Sim().defenceAt[tile_] = 30;
  Sim().buildingAt[tile_] = 2;
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  // The grid has been loaded again since the fixture took its pointer, so the cell has to be
  // looked up anew.
  cell_ = Ai_CellAt(1, 1);
  ASSERT_EQ(cell_->exposure[1][1], 206u);
  // The refresh stores the plain (256 - 50) / 2 = 103 for all four classes, where the load had
  // stored 206 for classes 1 and 2.
  Ai_RefreshCellCosts(tile_, 0);
  for (i32 k = 0; k < 4; ++k) EXPECT_EQ(cell_->exposure[1][k], 103u) << "class " << k;
  EXPECT_EQ(cell_->avgExposure[1], (8u * 128u + 103u) / 9u);
}

TEST_F(CellRefresh, LeavesDirectionCostsMarksAndBridge) {
  Sim().tileCostAt[tile_] = 0;
  Sim().bridges.insert(tile_);
  g_mapTiles[tile_].mined = 1;
  // These are the three tiles of cell (1, 0) that the way north from (1, 1) is tested against.
  // Even with all of them impassable, the stored way stays open, since direction costs, marks and
  // bridges change with a full build and not with a refresh.
  for (const i32 t : {T(3, 1), T(4, 1), T(5, 1)}) Sim().tileCostAt[t] = 0;
  Ai_RefreshCellCosts(tile_, 0);
  Ai_RefreshCellCosts(T(4, 1), 0);
  EXPECT_EQ(cell_->moveCost[0][0], 10u);
  EXPECT_EQ(cell_->noPassage[0][0], 0);
  EXPECT_EQ(cell_->hasBridge, 0);
  EXPECT_EQ(cell_->tileMarked[1], 0);
  EXPECT_EQ(cell_->markedCount, 0u);
}

// On a 100 x 50 map, column 99 and rows 48 and 49 lie outside every cell.
TEST(CellRefreshOutside, TilesOfNoCellChangeNothing) {
  AiWorld world(100, 50);
  const size_t bytes = sizeof(AiCell) * 33 * 16;
  std::vector<unsigned char> before(bytes);
  std::memcpy(before.data(), g_aiCells, bytes);
  const i64 queries = Sim().terrainQueries;
  // The list holds a tile in the spare column, two in the spare rows, one index below the map and
  // 5000, the first index past it. The unchanged query count shows that they are turned away
  // before the simulation is asked.
  for (const i32 tile : {10 * 100 + 99, 48 * 100 + 10, 49 * 100 + 99, -1, 5000})
    Ai_RefreshCellCosts(tile, 1);
  EXPECT_EQ(std::memcmp(before.data(), g_aiCells, bytes), 0);
  EXPECT_EQ(Sim().terrainQueries, queries);

  // The last tile inside: (98, 47), the SE tile of cell (32, 15).
  Sim().tileCostAt[47 * 100 + 98] = 0;
  // 98 = 32 * 3 + 2 and 47 = 15 * 3 + 2, so the tile is in the last column and row of its cell,
  // position 4.
  Ai_RefreshCellCosts(47 * 100 + 98, 0);
  EXPECT_EQ(Ai_CellAt(32, 15)->tileCost[4][0], 2000u);
}

// ---------------------------------------------------------------------------
// Measures between places

TEST(LocMoveCost, AskesTheSimulationForTheStep) {
  AiWorld world(9, 9);
  std::vector<std::pair<i32, i32>> asked;
  std::vector<u8> types;
  Sim().stepCost = [&](u8 type, i32 from, i32 to, u8, u8) {
    asked.emplace_back(from, to);
    types.push_back(type);
    // The two costs tell the cases apart: 25 means the step to B was asked for, 10 that A's own
    // tile was.
    return from == to ? 10 : 25;
  };
  const AiLocation a = Place(1, 1), b = Place(2, 1, 2), off = OffGrid();
  AiLocation noTile = OffGrid();
  noTile.cellX = 1;
  noTile.cellY = 1;
  EXPECT_EQ(Ai_LocMoveCost(1, &a, &b, false), 25u);
  EXPECT_EQ(asked.back(), std::make_pair(T(4, 4), T(8, 4)));
  // Task type 255 is passed on to the simulation as type 1.
  EXPECT_EQ(Ai_LocMoveCost(255, &a, &off, false), 10u);  // A stands for B
  EXPECT_EQ(types.back(), 1);
  EXPECT_EQ(Ai_LocMoveCost(1, &a, &noTile, false), 10u);
  asked.clear();
  // B can be replaced by A, but nothing replaces A: without a starting tile the cost is 0 and no
  // query is made.
  EXPECT_EQ(Ai_LocMoveCost(1, &off, &a, false), 0u);
  EXPECT_EQ(Ai_LocMoveCost(1, &noTile, &a, false), 0u);
  EXPECT_TRUE(asked.empty());
}

TEST(LocMoveCost, FineOnlyForAVehicleTaskType) {
  AiWorld world(9, 9);
  const AiLocation a = Place(1, 1), b = Place(1, 2);
  struct Case {
    u8 taskType;
    bool fine;
    i64 fineQueries;
  };
  // Of these task types, 10 and 12 cause a fine query, and type 10 does so only when the flag is
  // set. The cost is 10 in all five cases.
  for (const Case c : {Case{1, true, 0}, Case{10, false, 0}, Case{10, true, 1}, Case{12, true, 1},
                       Case{17, true, 0}}) {
    // The count runs on over calls, so it is set back for each case.
    Sim().fineQueries = 0;
    EXPECT_EQ(Ai_LocMoveCost(c.taskType, &a, &b, c.fine), 10u);
    EXPECT_EQ(Sim().fineQueries, c.fineQueries) << "task type " << int{c.taskType};
  }
}

// Exposures 40 at (1, 1) and 60 at its neighbours: a diagonal step costs 10 x 50 / 7 = 71,
// a straight one 7 x 50 / 7 = 50.
TEST(LocExposureCost, WeighsTheMeanByTheStep) {
  AiWorld world(9, 9, true);
  Sim().coverAt[T(4, 4)] = 88;
  Sim().defenceAt[T(4, 4)] = 88;  // (256 - 176) / 2 = 40
  for (const i32 t : {T(7, 7), T(7, 4)}) {
    Sim().coverAt[t] = 68;
    Sim().defenceAt[t] = 68;  // (256 - 136) / 2 = 60
  }
  Sim().coverAt[T(1, 1)] = 67;
  Sim().defenceAt[T(1, 1)] = 67;  // 61: the mean 50 is rounded down before the step
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  const AiLocation a = Place(1, 1), diagonal = Place(2, 2), straight = Place(2, 1),
                   odd = Place(0, 0);
  EXPECT_EQ(Ai_LocExposureCost(1, &a, &diagonal), 71u);
  // (40 + 61) / 2 is 50 in whole numbers and 10 * 50 / 7 = 71. Carrying the half along would give
  // 72.
  EXPECT_EQ(Ai_LocExposureCost(1, &a, &odd), 71u);
  EXPECT_EQ(Ai_LocExposureCost(1, &a, &straight), 50u);
  EXPECT_EQ(Ai_LocExposureCost(1, &straight, &a), 50u);
  // Two places of one cell without tiles have no direction.
  AiLocation p = a, q = a;
  p.tileX = p.tileY = p.tileIndex = -1;
  q.tileX = q.tileY = q.tileIndex = -1;
  // The differing tilePos makes these two places rather than one. The same place given twice would
  // return its own exposure instead of 0.
  q.tilePos = 6;
  EXPECT_EQ(Ai_LocExposureCost(1, &p, &q), 0u);
}

TEST(LocExposureCost, OfOnePlaceOrOffTheGridIsTheFirstPlacesExposure) {
  AiWorld world(9, 9, true);
  Sim().coverAt[T(4, 4)] = 28;
  Sim().defenceAt[T(4, 4)] = 20;  // e = 104
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  const AiLocation a = Place(1, 1), off = OffGrid();
  EXPECT_EQ(Ai_LocExposureCost(1, &a, &a), 104u);
  // With B off the grid there is nothing to average and no step to weigh, so A's 104 comes back as
  // it is.
  EXPECT_EQ(Ai_LocExposureCost(1, &a, &off), 104u);
}

TEST(LocExposureCost, ReadsTheTaskTypesClass) {
  AiWorld world(9, 9, true);
  Sim().coverAt[T(4, 4)] = 20;
  Sim().defenceAt[T(4, 4)] = 30;
  Sim().buildingAt[T(4, 4)] = 1;
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  const AiLocation a = Place(1, 1);
  // The building makes the class visible: 103 for types 1 and 15, and twice that for type 12. Type
  // 255 gives the same result as type 1.
  EXPECT_EQ(Ai_LocExposureCost(1, &a, &a), 103u);
  EXPECT_EQ(Ai_LocExposureCost(255, &a, &a), 103u);
  EXPECT_EQ(Ai_LocExposureCost(12, &a, &a), 206u);
  EXPECT_EQ(Ai_LocExposureCost(15, &a, &a), 103u);
}

TEST(LocExposure, IsHalfOfWhatCoverAndDefenceLeave) {
  AiWorld world(9, 9);
  Sim().coverAt[T(4, 4)] = 28;
  Sim().defenceAt[T(4, 4)] = 21;
  const AiLocation a = Place(1, 1);
  EXPECT_EQ(Ai_LocCover(1, &a, -1), 28u);
  EXPECT_EQ(Ai_LocDefence(1, &a, -1), 21u);
  // The grid is not loaded again after the change, so a stored exposure would still be 128. The
  // 207 left over is halved and rounded down to 103.
  EXPECT_EQ(Ai_LocExposure(1, &a), (256 - 21 - 28) / 2);  // 103
}

// Cover 127 and defence 127 leave an exposure of 1 in every cell; an off-grid neighbour
// counts 128.
TEST(CellAreaExposure, MeansTheNineCellsAround) {
  AiWorld world(12, 12, true);
  for (i32 t = 0; t < 144; ++t) {
    Sim().coverAt[t] = 127;
    Sim().defenceAt[t] = 127;
  }
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  const AiLocation inside = Place(1, 1), corner = Place(0, 0), edge = Place(3, 1),
                   off = OffGrid();
  // The map has 4 by 4 cells. All nine around (1, 1) are on the grid, the corner (0, 0) has four,
  // and (3, 1) in the last column has six.
  EXPECT_EQ(Ai_CellAreaExposure(&inside), 1);
  EXPECT_EQ(Ai_CellAreaExposure(&corner), (4 * 1 + 5 * 128) / 9);  // 71
  EXPECT_EQ(Ai_CellAreaExposure(&edge), (6 * 1 + 3 * 128) / 9);    // 43
  // 129 is a separate answer for a place off the grid, since nine neighbours counted at 128 would
  // average to 128.
  EXPECT_EQ(Ai_CellAreaExposure(&off), 129);
}

// ---------------------------------------------------------------------------
// Occupancy from the master list of units

struct OccupancyCase {
  const char* name;
  std::vector<std::pair<i32, u8>> units;  // (cell column of row 1, or -1 no place; player)
  i32 expected;
};
void PrintTo(const OccupancyCase& c, std::ostream* os) { *os << c.name; }

class CellSideOccupancy : public ::testing::TestWithParam<OccupancyCase> {};

TEST_P(CellSideOccupancy, IsTheCommonPlayer) {
  const OccupancyCase& c = GetParam();
  AiWorld world(9, 9);
  // Both vectors get their full size at once because the list and the units hold pointers into
  // them. Growing either later would leave those pointers dangling.
  std::vector<AiUnit> units(c.units.size());
  std::vector<AiLocation> places(c.units.size());
  // The list head is a global, so it is put back before the check, and the local units never
  // remain linked.
  AiUnit* saved = g_aiUnits;
  g_aiUnits = nullptr;
  // Units are pushed at the front from last to first, which leaves the list in the order of the
  // case. Testing before the decrement ends the loop at 0 without the unsigned index wrapping.
  for (size_t i = units.size(); i-- > 0;) {
    places[i] = Place(c.units[i].first < 0 ? 0 : c.units[i].first, 1);
    units[i].location = c.units[i].first < 0 ? nullptr : &places[i];
    units[i].player = c.units[i].second;
    units[i].next = g_aiUnits;
    g_aiUnits = &units[i];
  }
  // This is the SE tile, while the units stand on centre tiles, so units are matched by cell and
  // not by tile.
  const AiLocation cell = Place(1, 1, 3);
  const i32 got = Ai_CellSideOccupancy(&cell);
  g_aiUnits = saved;
  EXPECT_EQ(got, c.expected);
}

// The result is -1 for no unit, the player's number when all units in the cell share one, and 10
// for a mix, whichever players are in it.
INSTANTIATE_TEST_SUITE_P(
    Units, CellSideOccupancy,
    ::testing::Values(OccupancyCase{"empty", {}, -1},
                      OccupancyCase{"only_elsewhere", {{0, 0}, {2, 1}}, -1},
                      OccupancyCase{"one_of_player_1", {{1, 1}}, 1},
                      OccupancyCase{"two_of_player_0", {{1, 0}, {0, 1}, {1, 0}}, 0},
                      OccupancyCase{"players_0_and_1", {{1, 0}, {1, 1}}, 10},
                      OccupancyCase{"players_1_and_3", {{1, 1}, {1, 3}}, 10},
                      OccupancyCase{"unplaced_unit_ignored", {{-1, 0}, {1, 1}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellOccupant, SetsTheTwoOccupantBitsOnly) {
  AiWorld world(9, 9);
  const AiLocation place = Place(1, 2);
  AiCell* cell = Ai_CellAt(1, 2);
  // The occupant is in bits 5 and 6, both clear here. Bit 0 and bits 23 to 31 are set to show that
  // they survive, and occupant 1 adds 0x20.
  cell->cellFlags = 0xFF800001u;
  Ai_SetCellOccupant(&place, 1);
  EXPECT_EQ(Ai_CellOccupant(&place), 1u);
  EXPECT_EQ(cell->cellFlags, 0xFF800021u);
  // 6 is 110 in binary, and its low two bits leave 2.
  Ai_SetCellOccupant(&place, 6);  // two bits
  EXPECT_EQ(Ai_CellOccupant(&place), 2u);
}

// ---------------------------------------------------------------------------
// Fire ranges and fire-direction counters

TEST(CellFireRange, ReadsAndSetsTheEightDirections) {
  AiWorld world(9, 9);
  const AiLocation place = Place(1, 1);
  EXPECT_EQ(Ai_CellFireRange(&place, 3), 100);
  Ai_SetCellFireRange(&place, 3, 7);
  // Directions 8 and -1 are outside 0 to 7: setting them changes nothing and reading them gives 0.
  Ai_SetCellFireRange(&place, 8, 9);
  Ai_SetCellFireRange(&place, -1, 9);
  EXPECT_EQ(Ai_CellFireRange(&place, 3), 7);
  EXPECT_EQ(Ai_CellFireRange(&place, 8), 0);
  EXPECT_EQ(Ai_CellFireRange(&place, -1), 0);
  const AiCell* cell = Ai_CellAt(1, 1);
  for (i32 d = 0; d < 8; ++d) EXPECT_EQ(cell->fireRange[d], d == 3 ? 7 : 100);
  EXPECT_EQ(cell->fireDirs, 0u);
}

TEST(FireDirs, MarkSetsTheThreeAroundTheDirectionForOneSide) {
  AiWorld world(9, 9);
  const AiLocation place = Place(1, 1);
  const AiCell* cell = Ai_CellAt(1, 1);
  Ai_MarkFireDirs(1, &place, 0, 3);
  // Side 1's counters NW (bits 30-31), N (16-17) and NE (18-19).
  EXPECT_EQ(cell->fireDirs, 0xC00F0000u);
  for (const i32 d : {7, 0, 1}) EXPECT_TRUE(Ai_FireDirMarked(1, &place, d));
  for (const i32 d : {2, 3, 4, 5, 6}) EXPECT_FALSE(Ai_FireDirMarked(1, &place, d));
  EXPECT_FALSE(Ai_FireDirMarked(0, &place, 0));
  // Direction -1 lowers all eight counters of the side by one. Two rounds take 3 to 1, and a
  // counter at 0 stays there, so it cannot borrow from the one next to it.
  for (i32 i = 0; i < 2; ++i) Ai_DecayFireDirs(1, &place, -1);
  EXPECT_EQ(cell->fireDirs, 0x40050000u);
  Ai_DecayFireDirs(1, &place, -1);
  EXPECT_EQ(cell->fireDirs, 0u);
  Ai_DecayFireDirs(1, &place, -1);
  EXPECT_EQ(cell->fireDirs, 0u);
}

TEST(FireDirs, MarkWrapsAroundNorth) {
  AiWorld world(9, 9);
  const AiLocation place = Place(1, 1);
  Ai_MarkFireDirs(0, &place, 7, 6);  // value & 3 = 2 for W, NW and N
  EXPECT_EQ(Ai_CellAt(1, 1)->fireDirs, (2u << 12) | (2u << 14) | 2u);
  // Marking ignores 8 and -1, although decaying reads -1 as all directions.
  Ai_MarkFireDirs(0, &place, 8, 3);
  Ai_MarkFireDirs(0, &place, -1, 3);
  EXPECT_EQ(Ai_CellAt(1, 1)->fireDirs, (2u << 12) | (2u << 14) | 2u);
}

TEST(FireDirs, SetAllAndDecayOne) {
  AiWorld world(9, 9);
  const AiLocation place = Place(1, 1);
  const AiCell* cell = Ai_CellAt(1, 1);
  Ai_SetAllFireDirs(0, &place, 5);  // & 3 = 1
  EXPECT_EQ(cell->fireDirs, 0x5555u);
  // Direction 2 of side 0 is bits 4 and 5, so 0x5555 loses 0x10. Directions 8 and -2 below leave
  // the counters alone.
  Ai_DecayFireDirs(0, &place, 2);
  EXPECT_EQ(cell->fireDirs, 0x5545u);
  Ai_DecayFireDirs(0, &place, 8);
  Ai_DecayFireDirs(0, &place, -2);
  EXPECT_EQ(cell->fireDirs, 0x5545u);
  Ai_SetAllFireDirs(1, &place, 2);
  // Setting side 1 writes the upper half, 2 in each counter giving 0xAAAA, and keeps side 0 in the
  // lower half.
  EXPECT_EQ(cell->fireDirs, 0xAAAA5545u);
}

struct MarkedCase {
  const char* name;
  i32 d;
  bool expected;  // on a cell without counters
};
void PrintTo(const MarkedCase& c, std::ostream* os) { *os << c.name; }

class FireDirMarked : public ::testing::TestWithParam<MarkedCase> {};

TEST_P(FireDirMarked, OfTheSpecialDirections) {
  AiWorld world(9, 9);
  const AiLocation place = Place(1, 1);
  EXPECT_EQ(Ai_FireDirMarked(0, &place, GetParam().d), GetParam().expected);
}

// Directions -2, -1 and 8 count as marked even when all counters are 0. Values beyond them, such
// as -3 and 9, count as unmarked, and 0 to 7 depend on their counter.
INSTANTIATE_TEST_SUITE_P(Directions, FireDirMarked,
                         ::testing::Values(MarkedCase{"minus_2", -2, true},
                                           MarkedCase{"minus_1", -1, true},
                                           MarkedCase{"eight", 8, true},
                                           MarkedCase{"minus_3", -3, false},
                                           MarkedCase{"nine", 9, false},
                                           MarkedCase{"north_unmarked", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
