// Positions, directions, facings and sweep headings on the map grid.
#include "map_fixture.h"

#include <gtest/gtest.h>

namespace {

using map_test::MapFixture;

class MapGeometry : public ::testing::Test {
 protected:
  void SetUp() override { map_.Build(30, 30, 10); }
  MapFixture map_;
};

TEST_F(MapGeometry, OctagonalDistance) {
  struct Case {
    i32 tileA;
    i8 elementA;
    i32 tileB;
    i8 elementB;
    i16 distance;
  };
  const Case cases[] = {
      {0, 0, 0, 15, 9},   // dx = dy = 6
      {0, -1, 0, 5, 0},   // no element: element 5
      {0, 5, 1, -1, 8},   // one tile east
      {0, 0, 31, 0, 12},  // one tile diagonally: 8 + 4
      {0, 0, 900, 0, 0},  // off the map
  };
  for (const Case& c : cases)
    EXPECT_EQ(Map_PositionDistance(c.tileA, c.elementA, c.tileB, c.elementB, 0), c.distance)
        << c.tileA << "/" << int(c.elementA) << " to " << c.tileB << "/" << int(c.elementB);
}

TEST_F(MapGeometry, StepPosition) {
  struct Case {
    i8 direction;
    i32 resolution;
    i32 tile;
    u8 element;
    i32 result;
    i32 tileAfter;
    u8 elementAfter;
  };
  const Case cases[] = {
      {0, 1, 2, 2, -1, 2, 2},    // north from row 0 of the map: refused, unchanged
      {1, 1, 2, 2, -1, 2, 3},    // north-east: the east part still moves
      {0, 1, 32, 2, 1, 2, 14},   // north into the tile above
      {3, 1, 0, 15, 1, 31, 0},   // south-east across a tile corner
      {6, 0, 30, 0, -1, 30, 0},  // west from column 0 at tile resolution
      {2, 0, 5, 0, 1, 6, 0},
      {8, 0, 5, 0, 1, 5, 0},
      {9, 0, 5, 0, 0, 5, 0},
      {10, 0, 5, 0, -1, 5, 0},
  };
  for (const Case& c : cases) {
    i32 tile = c.tile;
    u8 element = c.element;
    EXPECT_EQ(Map_StepPosition(c.direction, &tile, &element, c.resolution), c.result)
        << int(c.direction) << " from " << c.tile << "/" << int(c.element);
    EXPECT_EQ(tile, c.tileAfter) << int(c.direction);
    EXPECT_EQ(element, c.elementAfter) << int(c.direction);
  }
}

TEST(MapFacings, FacingToDirection) {
  for (i32 f = 120; f <= 127; ++f) EXPECT_EQ(Map_FacingToDirection(f), 0) << f;
  for (i32 f = 0; f <= 7; ++f) EXPECT_EQ(Map_FacingToDirection(f), 0) << f;
  EXPECT_EQ(Map_FacingToDirection(8), 1);
  EXPECT_EQ(Map_FacingToDirection(64), 4);
}

TEST(MapFacings, TurnTowardTakesTheShorterWay) {
  struct Case {
    i32 current, target;
    u16 facing;
    i16 difference;
  };
  const Case cases[] = {{0, 64, 1, 64}, {64, 0, 63, 64}, {0, 120, 127, 8}, {127, 2, 0, 3},
                        {5, 5, 5, 0}};
  for (const Case& c : cases) {
    u16 facing = 999;
    EXPECT_EQ(Map_TurnFacingToward(c.current, c.target, &facing), c.difference) << c.current;
    EXPECT_EQ(facing, c.facing) << c.current << " to " << c.target;
  }
}

TEST(MapDirections, DirectionFromMask) {
  g_homeEdgeDirection[0] = 4;
  g_homeEdgeDirection[1] = 0;
  struct Case {
    u8 mask;
    i32 side;
    i32 direction;
  };
  const Case cases[] = {
      {0b00001110, 0, 2},  // run 1..3: its middle
      {0b10000001, 0, 0},  // run across north
      {0b00100100, 0, 5},  // two lone bits: the last
      {0b00000100, 0, 2},
      {0b00111100, 0, 4},  // run of 4: its third bit
      {0, 0, -1},
      {0xFF, 0, 0},        // all round: toward the other side's home edge
      {0xFF, 1, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Map_DirectionFromMask(c.mask, c.side), c.direction) << int(c.mask);
}

TEST_F(MapGeometry, DirectionToPosition) {
  i32 state = 0;
  EXPECT_EQ(Map_DirectionToPosition(0, 0, 0, 5, &state), 3);
  EXPECT_EQ(state, 1);
  state = 1;
  const u8 d = Map_DirectionToPosition(0, 0, 0, 6, &state);  // two east, one south
  EXPECT_TRUE((d == 2 && state == 2) || (d == 3 && state == 0)) << int(d) << "," << state;
  state = -1;
  EXPECT_EQ(Map_DirectionToPosition(0, 0, 0, 0, &state), 8);
  EXPECT_EQ(state, -1);
}

TEST(MapSweeps, StepsBetweenHeadings) {
  u8 direction = 0;
  i32 state = 0;
  EXPECT_EQ(Map_SweepStepsBetween(0, 1, 2, 1, &direction, &state), 4);
  EXPECT_EQ(direction, 0);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(Map_SweepStepsBetween(2, 1, 0, 1, &direction, &state), 4);
  EXPECT_EQ(direction, 2);
  EXPECT_EQ(state, 0);  // anticlockwise
  EXPECT_TRUE(Map_SweepSameHeading(3, 2, 4, 0));
  EXPECT_TRUE(Map_SweepSameHeading(0, 0, 7, 2));
}

TEST_F(MapGeometry, MTileCells) {
  EXPECT_EQ(Map_TileToMTileSub(31), 255);  // centre of MTile 0
  EXPECT_EQ(Map_TileToMTileSub(0), 7);
  EXPECT_EQ(Map_StepMTile(6, 0), -1);
  EXPECT_EQ(Map_StepMTile(3, 0), 11);
  map_.Build(31, 30, 10);
  EXPECT_EQ(Map_TileToMTileSub(30), 8);  // leftover column
}

}  // namespace
