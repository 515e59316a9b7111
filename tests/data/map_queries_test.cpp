// Occupancy, fire, presence and cover queries on a map built in memory.
#include "map_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using map_test::MapFixture;

// Checks the map queries by writing the global tile arrays and element types directly, calling one
// function and comparing its result or the changed tile. The fixture holds its own MapFixture and
// builds a grid of 6 by 6 tiles before each test, so tile 7 lies at column 1, row 1, and its 16
// elements run in rows of four. Cover is checked in two stages. ElementCoverPair looks at two
// element types without a grid, then CoverFirstElement follows the whole walk across tiles. The
// scale test at the end uses no map.
class MapQueries : public ::testing::Test {
 protected:
  void SetUp() override { map_.Build(6, 6, 10); }
  MapFixture map_;
};

TEST_F(MapQueries, ATileElementHoldsTwoSoldiers) {
  // The third call changes nothing, since an element counts at most two soldiers.
  for (int i = 0; i < 3; ++i) Map_SetOccupied(7, 5, 0, 1);
  EXPECT_EQ(Map_OccupancyAt(7, 5, 0), 2);
  EXPECT_EQ(Map_IsPositionFree(7, 5, 7, 5, 0), 1);  // the mover himself is discounted
  EXPECT_EQ(Map_OccupantSideAt(7, 5), 1);
  Map_ClearOccupied(7, 5, 0);
  // With one soldier left, who is the mover himself, the answer falls from 1 to 0, which means
  // free. A tile off the map gives 2.
  EXPECT_EQ(Map_IsPositionFree(7, 5, 7, 5, 0), 0);
  Map_ClearOccupied(7, 5, 0);
  // One clear more than there are soldiers: the count stays at 0 and does not wrap.
  Map_ClearOccupied(7, 5, 0);
  EXPECT_EQ(Map_OccupancyAt(7, 5, 0), 0);
  EXPECT_EQ(Map_IsPositionFree(-1, 5, -1, -1, 0), 2);
}

TEST_F(MapQueries, AVehicleAtACornerLeavesNoMarkWhenCleared) {
  Map_SetOccupied(0, 0, 3, 0);
  // Bits are element numbers, four to a row, so these are columns 0 and 1 of rows 0 and 1. The
  // part of the footprint beyond the map's edge is dropped.
  EXPECT_EQ(g_mapTiles[0].vehicleMask, (1u << 0) | (1u << 1) | (1u << 4) | (1u << 5));
  Map_SetOccupied(0, 0, 0, 0);
  // With a last argument of 1 the vehicle's mark counts and gives 3; with 0 only the soldier is
  // counted.
  EXPECT_EQ(Map_OccupancyAt(0, 0, 1), 3);
  EXPECT_EQ(Map_OccupancyAt(0, 0, 0), 1);
  Map_ClearOccupied(0, 0, 3);
  for (i32 t = 0; t < g_mapTileCount; ++t) EXPECT_EQ(g_mapTiles[t].vehicleMask, 0) << t;
  // Across a tile edge the footprint reaches the neighbours.
  Map_SetOccupied(7, 15, 3, 1);
  // Element 15 is the south-east corner of tile 7, so the next element diagonally is element 0 of
  // tile 14, one column and one row on.
  EXPECT_TRUE(g_mapTiles[14].vehicleMask & 1);
  EXPECT_EQ(Map_OccupantSideAt(14, 0), 1);
}

TEST_F(MapQueries, TileFire) {
  struct Case {
    u8 fire;
    i8 delta, burning;
    u8 after;
  };
  // The low bits hold the level, which stops at 7 (6 + 3 gives 7). Bit 16 follows the burning
  // argument, and bit 32 must survive the change.
  const Case cases[] = {{6, 3, 1, 7 | 16}, {1 | 16, -1, 0, 0}, {2, 1, 0, 3}, {32 | 3, 1, 1, 32 | 16 | 4}};
  for (const Case& c : cases) {
    g_mapTiles[3].fire = c.fire;
    Map_AddTileFire(3, c.delta, c.burning);
    EXPECT_EQ(g_mapTiles[3].fire, c.after) << int(c.fire) << " + " << int(c.delta);
  }
  // Relies on the last case, which left level 4 in tile 3. Tile 99 is past the 36 tiles and gives
  // 0.
  EXPECT_EQ(Map_TileFireLevel(3), 4 * 64);
  EXPECT_EQ(Map_TileFireLevel(99), 0);
}

TEST_F(MapQueries, SidePresence) {
  g_mTiles[1].presence[3] = 1;
  g_mTiles[1].presence[5] = 1;
  // Two slots are marked and the lower one is returned; -1 says that the side has none.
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
  // Direction 8 takes the protection from the type's roof value, 70, and not from its 40 for the
  // stance.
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
  // The vehicle belongs to side 0, so the same position asked for side 1 finds no shelter.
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
  // The tile's code stays 4 throughout; the roof of the element's type alone decides whether it or
  // 512 is returned.
  map_.type(map_test::kFloor).roof = 5;
  EXPECT_EQ(Map_BuildingCodeAt(2, 3), 4);
}

// What a neighbouring element adds, for stance 1 (crouched).
struct PairCase {
  const char* name;
  i32 ownKind, neighbourKind;
  u8 neighbourHeight;
  i32 neighbourCover, neighbourProtection;
  i32 cover, protection;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PairCase; otherwise a failing case is printed as raw bytes.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class ElementCoverPair : public ::testing::TestWithParam<PairCase> {
 protected:
  MapFixture map_;
};

TEST_P(ElementCoverPair, NeighbourValues) {
  const PairCase& c = GetParam();
  constexpr i16 kOwn = 50, kNeighbour = 51;
  map_.type(kOwn).kind = c.ownKind;
  ElementType& neighbour = map_.type(kNeighbour);
  neighbour.kind = c.neighbourKind;
  neighbour.height = c.neighbourHeight;
  neighbour.cover[1] = c.neighbourCover;
  neighbour.protection[1] = c.neighbourProtection;
  // No row expects -99, so an output that the function leaves unwritten fails the test.
  i32 cover = -99, protection = -99;
  Map_ElementCoverPair(kOwn, kNeighbour, 1, &cover, &protection);
  EXPECT_EQ(cover, c.cover);
  EXPECT_EQ(protection, c.protection);
}

// Rows are best read in pairs. The same -7 stays for an own kind of 3 but becomes 0 for kind 0,
// and the same kind 1 neighbour counts whole for kind 3 but not at all for kind 0.
const PairCase kPairs[] = {
    // A shift right by 2: 203 -> 50, -7 -> -2 (a division would give -1).
    {"TwoKind3ElementsQuarterTheNeighbour", 3, 3, 5, 203, -7, 50, -2},
    {"Kind3TakesAnotherNeighbourWhole", 3, 0, 5, 203, -7, 203, -7},
    {"Kind3TakesAKind1Neighbour", 3, 1, 5, 203, 40, 203, 40},
    {"AKind1NeighbourGivesOtherKindsNothing", 0, 1, 5, 203, 40, 0, 0},
    {"OtherKindsNeverGoBelowZero", 0, 3, 5, 203, -7, 203, 0},
    {"AFlatNeighbourGivesNothing", 3, 3, 0, 203, 40, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, ElementCoverPair, ::testing::ValuesIn(kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

// Cover of tile 7, element 5 against a threat from the east: the walk meets element 6
// (the first), element 7 (a hedge: 3 / 4 of 300 and 90 when the walk goes on) and then
// tile 8. The own element gives 101 and 41, half of which is 50 and 20.
struct FirstElementCase {
  const char* name;
  // The value 16 marks a hiding element; it ends the walk only when both the own and the first
  // element carry it.
  u8 ownFlags;
  i32 firstKind;
  u8 firstFlags;
  u8 firstGround;  // the own element stands at 10
  i32 cover, protection;
};

void PrintTo(const FirstElementCase& c, std::ostream* os) { *os << c.name; }

class CoverFirstElement : public ::testing::TestWithParam<FirstElementCase> {
 protected:
  void SetUp() override { map_.Build(6, 6, 10); }
  MapFixture map_;
};

TEST_P(CoverFirstElement, EndsTheWalkWithHalfTheOwnValues) {
  const FirstElementCase& c = GetParam();
  constexpr i16 kOwn = 52, kFirst = 53, kHedge = 54;
  ElementType& own = map_.type(kOwn);
  own.kind = 1;
  own.flags = c.ownFlags;
  own.cover[1] = 101;
  own.protection[1] = 41;
  ElementType& first = map_.type(kFirst);
  first.kind = c.firstKind;
  first.flags = c.firstFlags;
  first.height = 5;
  // Lower than the hedge's 225 and 90, so when the walk goes on the hedge decides the result.
  first.cover[1] = 200;
  first.protection[1] = 50;
  ElementType& hedge = map_.type(kHedge);
  hedge.height = 10;
  hedge.cover[1] = 300;
  hedge.protection[1] = 90;
  g_mapTiles[7].elementIds[5] = kOwn;
  g_mapTiles[7].elementIds[6] = kFirst;
  g_mapTiles[7].elementIds[7] = kHedge;
  g_mapTiles[7].groundHeight[6] = c.firstGround;
  i32 cover = -1, protection = -1;
  Map_CoverAtPosition(7, 5, 1, 2, 0, &cover, &protection);
  EXPECT_EQ(cover, c.cover);
  EXPECT_EQ(protection, c.protection);
}

// Ground of 10 or 9 lets a kind 5 element end the walk, and 11 does not. The halves drop the
// remainder: 101 / 2 = 50 and 41 / 2 = 20.
const FirstElementCase kFirstElements[] = {
    {"AKind5ElementOnTheSameGround", 0, 5, 0, 10, 50, 20},
    {"AKind5ElementOnLowerGround", 0, 5, 0, 9, 50, 20},
    {"AKind5ElementOnHigherGroundIsANeighbour", 0, 5, 0, 11, 225, 90},
    {"TwoHidingElements", 16, 0, 16, 10, 50, 20},
    {"OneHidingElementIsANeighbour", 16, 0, 0, 10, 225, 90},
};

INSTANTIATE_TEST_SUITE_P(Table, CoverFirstElement, ::testing::ValuesIn(kFirstElements),
                         [](const auto& info) { return std::string(info.param.name); });

// L = the trait's level: ((L * value * 12) / 128) * L / 128, each division toward zero.
TEST(MapScale, ScaleByLevel) {
  struct Case {
    i32 value, trait, scaled;
  };
  // The first row shows that the two divisions must stay separate: a single division by 128 * 128
  // would give 1181. The negative row tells division from a right shift, which would round -595.3
  // down to -596.
  const Case cases[] = {
      {100, 432, 1180},   // L 127: 152400 / 128 = 1190; 1190 * 127 / 128 = 1180
      {100, 257, 368},    // L 71: 85200 / 128 = 665; 665 * 71 / 128 = 368
      {1000, 300, 5932},  // L 90: 1080000 / 128 = 8437; 8437 * 90 / 128 = 5932
      {-50, 432, -590},   // -76200 / 128 = -595; -595 * 127 / 128 = -590
      {10, 36, 0},        // L 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(Map_ScaleByLevel(c.value, c.trait), c.scaled) << c.value << " at " << c.trait;
}

}  // namespace
