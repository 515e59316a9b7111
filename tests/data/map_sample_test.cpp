// The battle map on the sample element table: its features give the derived values they
// are there for.
#include "data/map.h"
#include "data/setup.h"
#include "data/tables.h"
#include "map_fixture.h"
#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class SampleBattleMap : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Tbl_LoadElements(), 1);
    ASSERT_EQ(Map_LoadMapTileData(sample_.MapPath("VelmontCrossing").c_str()), 1);
  }
  // The loaded element table goes with the test: a later test that points the table at
  // its own records would lose it.
  void TearDown() override { Tbl_FreeDataTables(); }

  // Tile of element coordinates (x, y).
  static i32 TileAt(i32 x, i32 y) { return (y / 4) * g_mapWidth + x / 4; }

  map_test::SampleData sample_;
};

TEST_F(SampleBattleMap, FeaturesGiveTheirMarks) {
  i32 interiors = 0, exteriors = 0, edges = 0, bridges = 0, roads = 0, shutForTracks = 0;
  i32 lowest = 255, highest = 0;
  for (i32 t = 0; t < g_mapTileCount; ++t) {
    const MapTile& tile = g_mapTiles[t];
    if (tile.buildingCode == 256) ++interiors;
    else if (tile.buildingCode == 512) ++exteriors;
    else if (tile.buildingCode) ++edges;
    if (tile.fire & 32) ++bridges;
    if (tile.fire & 64) ++roads;
    if (tile.vehicleExitBlocked[4] == 255) ++shutForTracks;
    for (u8 h : tile.groundHeight) {
      if (h < lowest) lowest = h;
      if (h > highest) highest = h;
    }
  }
  EXPECT_GT(edges, 10);
  EXPECT_GT(interiors + exteriors, 0);
  EXPECT_GT(bridges, 3);
  EXPECT_GT(roads, 90);
  EXPECT_GT(shutForTracks, 0);  // the deep river
  EXPECT_GE(highest - lowest, 40);
  // The stone bridge carries the road over deep water.
  EXPECT_TRUE(g_mapTiles[TileAt(250, 119)].fire & 32);
  EXPECT_NE(g_mapTiles[TileAt(250, 119)].vehicleMove[4], 0);
}

TEST_F(SampleBattleMap, TheVillageWallsCutSightAndTheRoadIsOpen) {
  u32 hindrance, hinderedTile, reachedTile;
  u8 hinderedElement, reachedElement;
  // Along the main road from the west edge to the village square.
  EXPECT_EQ(Map_TraceTerrainLine(TileAt(2, 119), 1, 2, 0, 0, TileAt(100, 119), 1, 2, 0, 0,
                                 &hindrance, &hinderedTile, &hinderedElement, &reachedTile,
                                 &reachedElement, nullptr),
            1);
  // From the square through a house to the open field north of it.
  EXPECT_EQ(Map_TraceTerrainLine(TileAt(130, 118), 1, 2, 0, 0, TileAt(130, 70), 1, 2, 0, 0,
                                 &hindrance, &hinderedTile, &hinderedElement, &reachedTile,
                                 &reachedElement, nullptr),
            0);
}

}  // namespace
