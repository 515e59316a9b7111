// Positions, directions, facings and sweep headings on the map grid.
#include "map_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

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

// Element coordinates inside tile 0 of the 30 x 30 map. a = arcsin(dy / isqrt(dx² + dy²))
// + 157 in hundredths: (2, 1) and (-2, 1): isqrt 5 = 3, arcsin 33 -> a = 190, below the
// east/west boundary 196; (3, 2) and (-3, 2): isqrt 13 = 4, arcsin 50 -> a = 209, past
// it; (2, -1) and (-2, -1): a = 124, past the north-east/north-west boundary 117.
struct DirectionCase {
  const char* name;
  i8 elementA, elementB;
  u8 sweepDirection;
  i32 sweepState;
  u8 direction;  // without a sweep state
  i32 tileA = 0, tileB = 0;
};

void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

class DirectionToPosition : public ::testing::TestWithParam<DirectionCase> {
 protected:
  void SetUp() override { map_.Build(30, 30, 10); }
  MapFixture map_;
};

TEST_P(DirectionToPosition, SweepHeadingAndNearestDirection) {
  const DirectionCase& c = GetParam();
  for (i32 asked : {0, 1, 2}) {  // any state 0..2 asks for a sweep heading
    i32 state = asked;
    EXPECT_EQ(Map_DirectionToPosition(c.tileA, c.elementA, c.tileB, c.elementB, &state),
              c.sweepDirection)
        << "asked with state " << asked;
    EXPECT_EQ(state, c.sweepState) << "asked with state " << asked;
  }
  i32 state = -1;
  EXPECT_EQ(Map_DirectionToPosition(c.tileA, c.elementA, c.tileB, c.elementB, &state), c.direction);
  EXPECT_EQ(state, -1);
}

const DirectionCase kDirections[] = {
    {"SameElement", 0, 0, 8, 1, 8},
    {"ExactlySouthEast", 0, 5, 3, 1, 3},
    {"ExactlyNorth", 12, 0, 0, 1, 0},
    {"EastBySouthStaysOnEast", 0, 6, 2, 2, 2},
    {"WestBySouthStaysOnWest", 2, 4, 6, 0, 6},
    {"PastTheBoundaryNamesSouthEast", 0, 11, 3, 0, 3},
    {"PastTheBoundaryNamesSouthWest", 3, 8, 5, 2, 5},
    {"EastByNorthNamesEast", 4, 2, 2, 0, 2},
    {"WestByNorthNamesWest", 6, 0, 6, 2, 6},
    // From (0, 12) to (21, 3): isqrt(441 + 81) = 23, arcsin(-9 / 23) = -40, a = 117, on
    // the boundary itself, which only a greater angle passes.
    {"OnTheBoundaryStaysPastNorthEast", 0, 13, 1, 2, 1, 90, 5},
};

INSTANTIATE_TEST_SUITE_P(Table, DirectionToPosition, ::testing::ValuesIn(kDirections),
                         [](const auto& info) { return std::string(info.param.name); });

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

// One or two half-steps either side with both states; one whole direction either side
// when A has none; one half-step when only A has one.
struct NearCase {
  const char* name;
  i32 dirA, stateA, dirB, stateB;
  bool near;
};

void PrintTo(const NearCase& c, std::ostream* os) { *os << c.name; }

class SweepNear : public ::testing::TestWithParam<NearCase> {};

TEST_P(SweepNear, HalfStepsEitherSide) {
  const NearCase& c = GetParam();
  EXPECT_EQ(Map_SweepNear(c.dirA, c.stateA, c.dirB, c.stateB), c.near);
}

const NearCase kNear[] = {
    {"TheSameHeading", 0, 1, 0, 1, true},
    {"OneHalfStepClockwise", 0, 1, 0, 2, true},
    {"TwoHalfStepsClockwise", 0, 1, 1, 1, true},
    {"ThreeHalfStepsClockwise", 0, 1, 1, 2, false},
    {"TwoHalfStepsAnticlockwiseAcrossNorth", 0, 1, 7, 1, true},
    {"ThreeHalfStepsAnticlockwise", 0, 1, 7, 0, false},
    {"OneHalfStepOverADirection", 0, 2, 1, 1, true},
    {"OneHalfStepBackOverADirection", 6, 0, 5, 1, true},
    {"WithoutBsStateOnlyOneHalfStep", 0, 1, 1, -1, false},
    {"WithoutAsStateOneWholeDirection", 0, -1, 1, -1, true},
    {"WithoutAsStateOneDirectionAnticlockwise", 0, -1, 7, 1, true},
    {"WithoutAsStateNotTwoDirections", 0, -1, 2, -1, false},
};

INSTANTIATE_TEST_SUITE_P(Table, SweepNear, ::testing::ValuesIn(kNear),
                         [](const auto& info) { return std::string(info.param.name); });

// From tile 0 element 0 at ground groundA to an element of tile 0 at groundB whose
// element type has levelB: heights 12 x level + ground in 8 bits; a quarter of the
// difference for the octagonal distance, half of it as a third axis for the Euclidean one.
struct HeightCase {
  const char* name;
  u8 groundA, groundB;
  i32 levelB;
  i8 elementB;
  i16 octagonal, euclidean;            // with heights
  i16 flatOctagonal, flatEuclidean;    // without
};

void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.name; }

class DistanceWithHeight : public ::testing::TestWithParam<HeightCase> {
 protected:
  void SetUp() override { map_.Build(30, 30, 10); }
  MapFixture map_;
};

TEST_P(DistanceWithHeight, BothMeasures) {
  const HeightCase& c = GetParam();
  constexpr i16 kRaised = 40;
  map_.type(kRaised).level = c.levelB;
  g_mapTiles[0].groundHeight[0] = c.groundA;
  g_mapTiles[0].groundHeight[c.elementB] = c.groundB;
  g_mapTiles[0].elementIds[c.elementB] = kRaised;
  EXPECT_EQ(Map_PositionDistance(0, 0, 0, c.elementB, 1), c.octagonal);
  EXPECT_EQ(Map_Distance3D(0, 0, 0, c.elementB, 1), c.euclidean);
  EXPECT_EQ(Map_PositionDistance(0, 0, 0, c.elementB, 0), c.flatOctagonal);
  EXPECT_EQ(Map_Distance3D(0, 0, 0, c.elementB, 0), c.flatEuclidean);
}

const HeightCase kHeights[] = {
    // dx 6: 6 + 20 / 4 = 11; sqrt(36 + 10²) = 11.66 -> 12.
    {"HigherB", 10, 30, 0, 3, 11, 12, 6, 6},
    {"HigherA", 30, 10, 0, 3, 11, 12, 6, 6},
    // 42 - 10 = 32: 6 + 8; sqrt(36 + 16²) = 17.09 -> 17.
    {"ALevelIsTwelveUnits", 10, 30, 1, 3, 14, 17, 6, 6},
    // 250 + 12 = 262, 6 in 8 bits: 6 + 1; sqrt(36 + 2²) = 6.32 -> 6.
    {"HeightsWrapInEightBits", 10, 250, 1, 3, 7, 6, 6, 6},
    // dx 2, difference 9: 2 + 2; sqrt(4 + 4²) = 4.47 -> 4 (4.5 as the axis would give 5).
    {"TheHeightAxisIsWholeUnits", 10, 19, 0, 1, 4, 4, 2, 2},
};

INSTANTIATE_TEST_SUITE_P(Table, DistanceWithHeight, ::testing::ValuesIn(kHeights),
                         [](const auto& info) { return std::string(info.param.name); });

// d = from - to: within half a turn clockwise for d <= 0; beyond it the other way.
struct TurnCase {
  i32 from, to;
  u8 clockwise;
};

TEST(MapFacings, TurnSense) {
  const TurnCase cases[] = {{0, 0, 1},   {10, 11, 1}, {11, 10, 0}, {0, 64, 1},  {64, 0, 0},
                            {0, 65, 0},  {65, 0, 1},  {127, 0, 1}, {0, 127, 0}, {100, 36, 0},
                            {36, 100, 1}};
  for (const TurnCase& c : cases)
    EXPECT_EQ(Map_TurnSense(c.from, c.to), c.clockwise) << c.from << " to " << c.to;
}

// Points k half-elements along a line on the 30 x 30 map, rounded to the nearest element:
// from (0, 0) to (3, 1) the step is (0.4743, 0.1581) per unit.
struct PointCase {
  const char* name;
  i32 tileA;
  i8 elementA;
  i32 tileB;
  i8 elementB;
  i16 k;
  i32 tile;
  u8 element;
};

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class PointAlongLine : public ::testing::TestWithParam<PointCase> {
 protected:
  void SetUp() override { map_.Build(30, 30, 10); }
  MapFixture map_;
};

TEST_P(PointAlongLine, NearestElement) {
  const PointCase& c = GetParam();
  i32 tile = -7;
  u8 element = 77;
  Map_PointAlongLine(c.tileA, c.elementA, c.tileB, c.elementB, c.k, &tile, &element);
  EXPECT_EQ(tile, c.tile);
  EXPECT_EQ(element, c.element);
}

const PointCase kPoints[] = {
    {"HalfAnElementRoundsUp", 0, 0, 0, 3, 1, 0, 1},           // 0.5 + 0.5
    {"OneAndAHalfRoundsUp", 0, 0, 0, 3, 3, 0, 2},             // 1.5 + 0.5
    {"SlantFirstSample", 0, 0, 0, 7, 2, 0, 1},                // (1.45, 0.82)
    {"SlantSecondSample", 0, 0, 0, 7, 4, 0, 6},               // (2.40, 1.13)
    {"SlantThirdSample", 0, 0, 0, 7, 6, 0, 7},                // (3.35, 1.45)
    {"BackwardFirstSample", 0, 7, 0, 0, 2, 0, 6},             // (2.55, 1.18)
    {"BackwardSecondSample", 0, 7, 0, 0, 4, 0, 1},            // (1.60, 0.87)
    {"BackwardThirdSample", 0, 7, 0, 0, 6, 0, 0},             // (0.65, 0.55)
    {"IntoTheNextTile", 0, 0, 1, 3, 7, 1, 0},                 // x 3.5 + 0.5 = 4
    {"StillInTheFirstTile", 0, 0, 1, 3, 6, 0, 3},             // x 3 + 0.5
    {"DownIntoTheNextRow", 0, 0, 60, 0, 9, 30, 4},            // y 4.5 + 0.5 = 5
    {"ALineOfNoLengthIsItsStart", 31, 5, 31, 5, 4, 31, 5},
};

INSTANTIATE_TEST_SUITE_P(Table, PointAlongLine, ::testing::ValuesIn(kPoints),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
