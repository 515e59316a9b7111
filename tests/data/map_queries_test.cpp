// Occupancy, fire, presence and cover queries on a map built in memory.
#include "map_fixture.h"

#include <gtest/gtest.h>

namespace {

using map_test::MapFixture;

class MapQueries : public ::testing::Test {
 protected:
  void SetUp() override { map_.Build(6, 6, 10); }
  MapFixture map_;
};

TEST_F(MapQueries, ATileElementHoldsTwoSoldiers) {
  for (int i = 0; i < 3; ++i) Map_SetOccupied(7, 5, 0, 1);
  EXPECT_EQ(Map_OccupancyAt(7, 5, 0), 2);
  EXPECT_EQ(Map_IsPositionFree(7, 5, 7, 5, 0), 1);  // the mover himself is discounted
  EXPECT_EQ(Map_OccupantSideAt(7, 5), 1);
  Map_ClearOccupied(7, 5, 0);
  EXPECT_EQ(Map_IsPositionFree(7, 5, 7, 5, 0), 0);
  Map_ClearOccupied(7, 5, 0);
  Map_ClearOccupied(7, 5, 0);
  EXPECT_EQ(Map_OccupancyAt(7, 5, 0), 0);
  EXPECT_EQ(Map_IsPositionFree(-1, 5, -1, -1, 0), 2);
}

TEST_F(MapQueries, AVehicleAtACornerLeavesNoMarkWhenCleared) {
  Map_SetOccupied(0, 0, 3, 0);
  EXPECT_EQ(g_mapTiles[0].vehicleMask, (1u << 0) | (1u << 1) | (1u << 4) | (1u << 5));
  Map_SetOccupied(0, 0, 0, 0);
  EXPECT_EQ(Map_OccupancyAt(0, 0, 1), 3);
  EXPECT_EQ(Map_OccupancyAt(0, 0, 0), 1);
  Map_ClearOccupied(0, 0, 3);
  for (i32 t = 0; t < g_mapTileCount; ++t) EXPECT_EQ(g_mapTiles[t].vehicleMask, 0) << t;
  // Across a tile edge the footprint reaches the neighbours.
  Map_SetOccupied(7, 15, 3, 1);
  EXPECT_TRUE(g_mapTiles[14].vehicleMask & 1);
  EXPECT_EQ(Map_OccupantSideAt(14, 0), 1);
}

TEST_F(MapQueries, TileFire) {
  struct Case {
    u8 fire;
    i8 delta, burning;
    u8 after;
  };
  const Case cases[] = {{6, 3, 1, 7 | 16}, {1 | 16, -1, 0, 0}, {2, 1, 0, 3}, {32 | 3, 1, 1, 32 | 16 | 4}};
  for (const Case& c : cases) {
    g_mapTiles[3].fire = c.fire;
    Map_AddTileFire(3, c.delta, c.burning);
    EXPECT_EQ(g_mapTiles[3].fire, c.after) << int(c.fire) << " + " << int(c.delta);
  }
  EXPECT_EQ(Map_TileFireLevel(3), 4 * 64);
  EXPECT_EQ(Map_TileFireLevel(99), 0);
}

TEST_F(MapQueries, SidePresence) {
  g_mTiles[1].presence[3] = 1;
  g_mTiles[1].presence[5] = 1;
  EXPECT_EQ(Map_SidePresenceSlot(1, 1), 3);
  EXPECT_EQ(Map_SidePresenceSlot(1, 0), -1);
  EXPECT_TRUE(Map_IsSideInMTile(1, 1));
  EXPECT_FALSE(Map_IsSideInMTile(1, 0));
  EXPECT_FALSE(Map_IsSideInMTile(1, 2));
}

TEST_F(MapQueries, CoverAgainstAThreat) {
  ElementType& own = map_.type(5);
  own.kind = 1;
  own.cover[1] = 100;
  own.protection[1] = 40;
  own.overheadCover = 3;
  own.roof = 70;
  ElementType& hedge = map_.type(6);
  hedge.height = 10;
  hedge.cover[1] = 200;
  hedge.protection[1] = 50;
  g_mapTiles[1].elementIds[1] = 5;
  i32 cover = -1, protection = -1;
  EXPECT_EQ(Map_CoverAtPosition(1, 1, 2, 8, 0, &cover, &protection), 0);
  EXPECT_EQ(cover, 120);
  EXPECT_EQ(protection, 70);
  // In the map's top row nothing lies to the north: the own values only.
  Map_CoverAtPosition(1, 1, 1, 0, 0, &cover, &protection);
  EXPECT_EQ(cover, 100);
  EXPECT_EQ(protection, 40);
  // A hedge two elements south counts three quarters; a friendly vehicle shelters.
  g_mapTiles[1].elementIds[9] = 6;
  Map_SetOccupied(1, 13, 3, 0);
  EXPECT_EQ(Map_CoverAtPosition(1, 1, 1, 4, 0, &cover, &protection), 1);
  EXPECT_EQ(cover, 150);
  EXPECT_EQ(protection, 50);
  EXPECT_EQ(Map_CoverAtPosition(1, 1, 1, 4, 1, &cover, &protection), 0);
}

TEST_F(MapQueries, ElementTypeAndBuildingCode) {
  g_mapTiles[2].elementIds[3] = map_test::kFloor;
  EXPECT_EQ(Map_ElementTypeAt(2, 3), map_test::kFloor);
  EXPECT_EQ(Map_ElementTypeAt(2, 255), -1);
  EXPECT_TRUE(Map_TileHasMarkedElement(2));
  EXPECT_FALSE(Map_TileHasMarkedElement(4));
  g_mapTiles[2].buildingCode = 4;
  EXPECT_EQ(Map_BuildingCodeAt(2, 3), 512);  // no roof
  map_.type(map_test::kFloor).roof = 5;
  EXPECT_EQ(Map_BuildingCodeAt(2, 3), 4);
}

}  // namespace
