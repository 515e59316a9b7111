// The terrain line of sight and the height comparisons on a map built in memory.
#include "map_fixture.h"

#include <gtest/gtest.h>

namespace {

using map_test::MapFixture;

struct Line {
  u8 clear;
  u32 hindrance, hinderedTile, reachedTile;
  u8 hinderedElement, reachedElement;
  u32 tiles[127];
};

Line Trace(u32 tileA, u8 elementA, u32 tileB, u8 elementB) {
  Line line{};
  line.clear = Map_TraceTerrainLine(tileA, elementA, 0, 0, 0, tileB, elementB, 0, 0, 0,
                                    &line.hindrance, &line.hinderedTile, &line.hinderedElement,
                                    &line.reachedTile, &line.reachedElement, line.tiles);
  return line;
}

class MapSight : public ::testing::Test {
 protected:
  void SetUp() override { map_.Build(12, 3, 10); }
  MapFixture map_;
};

TEST_F(MapSight, ALineUnderAHillIsBlockedMidLine) {
  for (u8& h : g_mapTiles[12 + 6].groundHeight) h = 40;
  const Line line = Trace(12, 5, 12 + 11, 5);
  EXPECT_EQ(line.clear, 0);
  EXPECT_EQ(line.reachedTile, 18u);
  EXPECT_EQ(line.hinderedTile, 18u);
  EXPECT_EQ(line.reachedElement, 4);
  EXPECT_TRUE(Trace(12, 5, 12 + 5, 5).clear);  // ends before the hill
}

TEST_F(MapSight, AHillInsideTheNearZoneDoesNotBlock) {
  // One element east of the eye: k = 2, inside the near zone of 4.
  g_mapTiles[12].groundHeight[6] = 40;
  const Line line = Trace(12, 5, 12 + 11, 5);
  EXPECT_EQ(line.clear, 1);
  EXPECT_EQ(line.reachedTile, 23u);
  // Three elements east (k = 6) it is mid-line and blocks.
  g_mapTiles[12].groundHeight[6] = 10;
  g_mapTiles[13].groundHeight[4] = 40;
  EXPECT_EQ(Trace(12, 5, 12 + 11, 5).clear, 0);
}

TEST_F(MapSight, AnOpaqueElementBlocksBelowItsTop) {
  g_mapTiles[12 + 6].elementIds[5] = map_test::kOpaque;
  EXPECT_EQ(Trace(12, 5, 12 + 11, 5).clear, 0);
  g_mapTiles[12].groundHeight[5] = 50;  // an eye above the top sees over it
  g_mapTiles[23].groundHeight[5] = 50;
  EXPECT_EQ(Trace(12, 5, 12 + 11, 5).clear, 1);
}

TEST_F(MapSight, AVehicleBlocksALowLineExceptDuringSetUp) {
  Map_SetOccupied(18, 5, 3, 0);
  EXPECT_EQ(Trace(12, 5, 23, 5).clear, 0);
  g_battleSettingUp = 1;
  EXPECT_EQ(Trace(12, 5, 23, 5).clear, 1);
  g_battleSettingUp = 0;
}

TEST_F(MapSight, WithoutAnElementAtBTheWalkEndsAtItsTile) {
  for (u8& h : g_mapTiles[23].groundHeight) h = 60;  // B's tile itself is a cliff
  EXPECT_EQ(Trace(12, 5, 23, 255).clear, 1);
}

TEST(MapSightList, TheTileListHasNoRepeatsAndIsCutAt127) {
  MapFixture map;
  map.Build(160, 3, 10);  // a line along the middle row crosses 160 tiles
  const Line line = Trace(160, 4, 319, 7);
  EXPECT_EQ(line.clear, 1);
  for (i32 i = 0; i < 127; ++i) {
    ASSERT_LT(line.tiles[i], 480u) << i;
    EXPECT_EQ(line.tiles[i], 160u + i) << i;
    if (i > 0) {
      EXPECT_NE(line.tiles[i], line.tiles[i - 1]) << i;
    }
  }
  // A short line leaves the rest of the list empty.
  const Line shortLine = Trace(0, 0, 3, 0);
  EXPECT_EQ(shortLine.tiles[0], 0u);
  EXPECT_EQ(shortLine.tiles[3], 3u);
  EXPECT_EQ(shortLine.tiles[4], 0xFFFFFFFFu);
}

TEST_F(MapSight, HeightModifier) {
  struct Case {
    u8 eye;
    i16 distance;
    i16 ratio;
    i32 modifier;
  };
  const Case cases[] = {{35, 49, 5, -100}, {35, 99, 2, -50}, {10, 5, 0, 0},
                        {0, 9, -10, 100}, {7, 9, -3, 75}};
  for (const Case& c : cases) {
    i16 ratio = 0;
    EXPECT_EQ(Map_HeightModifier(c.eye, 12, 0, 5, c.distance, &ratio), c.modifier) << int(c.eye);
    EXPECT_EQ(ratio, c.ratio) << int(c.eye) << " at " << c.distance;
  }
}

TEST(MapHeights, StepClass) {
  EXPECT_EQ(Map_HeightStepClass(11, 10), 0);
  EXPECT_EQ(Map_HeightStepClass(12, 10), 1);
  EXPECT_EQ(Map_HeightStepClass(14, 10), 2);
  EXPECT_EQ(Map_HeightStepClass(15, 10), 3);
  EXPECT_EQ(Map_HeightStepClass(9, 10), 3);
}

}  // namespace
