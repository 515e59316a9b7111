// The battle map holds the ground the strategic layer tells apart: bridge tiles (at least
// half their elements a bridge), cells of a few and of many building tiles, and mined
// tiles. Each case names a cell or tile found by hand on the map writer's description.
#include "data/map.h"
#include "data/tables.h"
#include "map_fixture.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

class BattleMapGround : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Tbl_LoadElements(), 1);
    ASSERT_EQ(Map_LoadMapTileData(sample_.MapPath("VelmontCrossing").c_str()), 1);
    ASSERT_EQ(g_mapWidth, 90);
    ASSERT_EQ(g_mapHeight, 60);
  }
  void TearDown() override { Tbl_FreeDataTables(); }

  map_test::SampleData sample_;
};

struct TileCase {
  const char* name;
  i32 x, y;  // tile
  bool bridge;
};
void PrintTo(const TileCase& c, std::ostream* os) { *os << c.name; }

class BattleMapBridges : public BattleMapGround, public ::testing::WithParamInterface<TileCase> {};

TEST_P(BattleMapBridges, HalfTheElementsMakeABridgeTile) {
  const TileCase& c = GetParam();
  EXPECT_EQ(INT_IsBridgeTile(c.y * g_mapWidth + c.x), c.bridge);
}

// The stone bridge spans element rows 118..121 and columns 238..262, the footbridge rows
// 60..61: a tile of four of its columns holds two bridge rows, 8 elements; the bank tiles
// hold fewer.
INSTANTIATE_TEST_SUITE_P(
    Crossings, BattleMapBridges,
    ::testing::Values(TileCase{"StoneBridgeNorthHalf", 60, 29, true},
                      TileCase{"StoneBridgeSouthHalf", 64, 30, true},
                      TileCase{"FootbridgeMiddle", 62, 15, true},
                      TileCase{"StoneBridgeWestEndFourElements", 59, 29, false},
                      TileCase{"StoneBridgeEastEndSixElements", 65, 29, false},
                      TileCase{"FordIsNoBridge", 62, 50, false},
                      TileCase{"OpenField", 5, 5, false}),
    [](const ::testing::TestParamInfo<TileCase>& info) { return std::string(info.param.name); });

struct CellCase {
  const char* name;
  i32 column, row;  // strategic cell of 3 x 3 tiles
  i32 buildingTiles;
  i32 minedTiles;
};
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class BattleMapCells : public BattleMapGround, public ::testing::WithParamInterface<CellCase> {};

TEST_P(BattleMapCells, CountBuildingAndMinedTiles) {
  const CellCase& c = GetParam();
  i32 building = 0, mined = 0;
  for (i32 dy = 0; dy < 3; ++dy)
    for (i32 dx = 0; dx < 3; ++dx) {
      const i32 tile = (c.row * 3 + dy) * g_mapWidth + c.column * 3 + dx;
      if (INT_TileBuilding(tile) >= 0) ++building;
      if (g_mapTiles[tile].mined == 1) ++mined;
    }
  EXPECT_EQ(building, c.buildingTiles);
  EXPECT_EQ(mined, c.minedTiles);
}

// Cell (11, 7), elements 132..143 x 84..95, lies inside the house of 126..145 x 84..97;
// cell (11, 8) takes that house's bottom tile row (3 tiles) and the corner of the house of
// 122..137 x 102..115 (4 tiles); cell (11, 10) the top right corner of the house of
// 122..135 x 124..139, one tile column of two rows. The minefield covers elements
// 216..235 x 192..215: cells (18, 16) and (18, 17) whole, two tile columns of (19, 16).
INSTANTIATE_TEST_SUITE_P(
    Village, BattleMapCells,
    ::testing::Values(CellCase{"InsideTheNorthHouse", 11, 7, 9, 0},
                      CellCase{"TwoHousesSevenTiles", 11, 8, 7, 0},
                      CellCase{"AHouseCornerTwoTiles", 11, 10, 2, 0},
                      CellCase{"MinefieldAcrossTheRoad", 18, 16, 0, 9},
                      CellCase{"MinefieldSouthOfTheRoad", 18, 17, 0, 9},
                      CellCase{"MinefieldShortOfTheBank", 19, 16, 0, 6},
                      CellCase{"NorthOfTheMinefield", 18, 15, 0, 0},
                      CellCase{"OpenCorner", 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

}  // namespace
