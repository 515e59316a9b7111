// The terrain line of sight and the height comparisons on a map built in memory.
#include "map_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

// Lines along element row 5 of the 12 x 3 map at ground 10, from element column 1 (tile
// 12, element 5) to column 45 (tile 23, element 5): 88 units long, due east, so the near
// zone ends at k = 4 and the far zone starts at k = 84. Sample k lies on column 1 + k / 2,
// in tile 12 + column / 4, element 4 + column % 4; mid-line are columns 4 to 42.
enum : i16 {
  kBush = 10,        // 20 high, hindrance 256 to a line at its base
  kThicket = 11,     // 20 high, hindrance 390
  kScrub = 12,       // flat, hindrance 100
  kHollowBush = 13,  // 20 high, hindrance 256 only to a line 3 or 4 above its base
  kRoof = 14,        // building, covered, 20 high
  kUpperRoof = 15,   // the same one level up
  kHide = 16,        // a hiding element
  kLowWall = 17,     // opaque, 4 high
  kBrake = 18,       // 20 high, hindrance 300
};

struct Placement {
  i32 column;
  i16 type;
};

struct Ground {
  i32 column;
  u8 height;
};

struct HandLine {
  const char* name;
  std::vector<Placement> elements;
  std::vector<Ground> ground;
  i32 burningTile;  // fire level 1; -1 none
  u8 stanceA, stanceB;
  u32 vehicleA;
  u8 clear;
  u32 hindrance;
  i32 hinderedColumn, reachedColumn;  // -1: B
};

void PrintTo(const HandLine& c, std::ostream* os) { *os << c.name; }

class MapSightByHand : public ::testing::TestWithParam<HandLine> {
 protected:
  void SetUp() override {
    map_.Build(12, 3, 10);
    map_.type(kBush).height = 20;
    map_.type(kBush).hindrance[0] = 256;
    map_.type(kThicket).height = 20;
    map_.type(kThicket).hindrance[0] = 390;
    map_.type(kScrub).hindrance[0] = 100;
    map_.type(kHollowBush).height = 20;
    map_.type(kHollowBush).hindrance[2] = 256;
    map_.type(kRoof).flags = 8 | 64;
    map_.type(kRoof).height = 20;
    map_.type(kUpperRoof).flags = 8 | 64;
    map_.type(kUpperRoof).height = 20;
    map_.type(kUpperRoof).level = 1;
    map_.type(kHide).flags = 16;
    map_.type(kLowWall).flags = 1;
    map_.type(kLowWall).height = 4;
    map_.type(kBrake).height = 20;
    map_.type(kBrake).hindrance[0] = 300;
  }
  MapFixture map_;
};

i32 TileOfColumn(i32 column) { return 12 + column / 4; }
u8 ElementOfColumn(i32 column) { return static_cast<u8>(4 + column % 4); }

TEST_P(MapSightByHand, HindranceAndPoints) {
  const HandLine& c = GetParam();
  for (const Placement& p : c.elements)
    g_mapTiles[TileOfColumn(p.column)].elementIds[ElementOfColumn(p.column)] = p.type;
  for (const Ground& g : c.ground)
    g_mapTiles[TileOfColumn(g.column)].groundHeight[ElementOfColumn(g.column)] = g.height;
  if (c.burningTile >= 0) g_mapTiles[c.burningTile].fire = 1;
  Line line{};
  line.clear = Map_TraceTerrainLine(12, 5, c.stanceA, c.vehicleA, 0, 23, 5, c.stanceB, 0, 0,
                                    &line.hindrance, &line.hinderedTile, &line.hinderedElement,
                                    &line.reachedTile, &line.reachedElement, nullptr);
  const i32 hindered = c.hinderedColumn < 0 ? 45 : c.hinderedColumn;
  const i32 reached = c.reachedColumn < 0 ? 45 : c.reachedColumn;
  EXPECT_EQ(line.clear, c.clear);
  EXPECT_EQ(line.hindrance, c.hindrance);
  EXPECT_EQ(line.hinderedTile, static_cast<u32>(TileOfColumn(hindered)));
  EXPECT_EQ(line.hinderedElement, ElementOfColumn(hindered));
  EXPECT_EQ(line.reachedTile, static_cast<u32>(TileOfColumn(reached)));
  EXPECT_EQ(line.reachedElement, ElementOfColumn(reached));
}

// Bushes add 256, 128, 64, 32 (0 -> 256 -> 384 -> 448 -> 480); a thicket after one bush
// gives 256 + 256 * 390 / 512 = 451. A burning tile raises by 128 of the room left per
// sample: 128, 224, 296, then 350, which fire turns into 310.
const HandLine kHandLines[] = {
    {"OpenGround", {}, {}, -1, 0, 0, 0, 1, 0, -1, -1},
    {"HinderedThenBlockedByHindranceKeepsTheFirstPoint",
     {{10, kBush}, {11, kBush}, {20, kBush}, {21, kBush}}, {}, -1, 0, 0, 0, 0, 480, 11, 21},
    {"FirstAbove300AlsoAbove450IsBothPoints", {{10, kBush}, {11, kThicket}}, {}, -1, 0, 0, 0, 0,
     451, 11, 11},
    {"HinderedButClear", {{10, kBush}, {11, kBush}}, {}, -1, 0, 0, 0, 1, 384, 11, -1},
    {"AnOpaqueBlockAfterTheHindranceIsTheHinderedPoint",
     {{10, kBush}, {11, kBush}, {20, map_test::kOpaque}}, {}, -1, 0, 0, 0, 0, 384, 20, 20},
    {"AboveItsTopAnElementAddsOnlyBelow200", {{10, kScrub}, {11, kScrub}, {12, kScrub}}, {}, -1,
     0, 0, 0, 1, 100, -1, -1},
    {"TheEndZonesAddNothing", {{2, kBush}, {3, kBush}, {43, kBush}, {44, kBush}}, {}, -1, 0, 0, 0,
     1, 0, -1, -1},
    {"ADipTakesTheHindranceOfItsHeightClass", {{10, kHollowBush}}, {{10, 7}}, -1, 0, 0, 0, 1, 256,
     -1, -1},
    {"ABurningTileHindersTo310", {}, {}, 14, 0, 0, 0, 1, 310, 11, -1},
    // 300 is not above 300: not hindered, and fire adds only below it.
    {"AtExactly300FireAddsNothing", {{7, kBrake}}, {}, 14, 0, 0, 0, 1, 300, -1, -1},
    // Eyes at 35 over roofs 20 high: a line at 35 passes above a roof on ground 10 (top 30)
    // and below one on ground 20 (top 40).
    {"CrossingIntoARoofFromAboveBlocks", {{10, kRoof}, {11, kRoof}}, {{1, 35}, {45, 35}, {11, 20}},
     -1, 0, 0, 0, 0, 0, 11, 11},
    {"CrossingOutOfARoofFromBelowBlocks", {{10, kRoof}, {11, kRoof}},
     {{1, 35}, {45, 35}, {10, 20}}, -1, 0, 0, 0, 0, 0, 11, 11},
    {"RoofsOfTwoLevelsAreNotOneRoof", {{10, kRoof}, {11, kUpperRoof}},
     {{1, 35}, {45, 35}, {11, 8}}, -1, 0, 0, 0, 1, 0, -1, -1},
    // Stance 3 at both ends: B's eye is 16. A soldier hiding at A looks from 10, so the line
    // is at 10 + 6 * 38 / 88 = 12 over the wall at column 20 (top 14); a vehicle stays at 16.
    {"ASoldierInAHidingElementLooksFromTheGround", {{1, kHide}, {20, kLowWall}}, {}, -1, 3, 3, 0,
     0, 0, 20, 20},
    {"AVehicleInAHidingElementKeepsItsHeight", {{1, kHide}, {20, kLowWall}}, {}, -1, 3, 3, 1, 1, 0,
     -1, -1},
};

INSTANTIATE_TEST_SUITE_P(Table, MapSightByHand, ::testing::ValuesIn(kHandLines),
                         [](const auto& info) { return std::string(info.param.name); });

// The line from (tile 12, element 5) to (tile 23, element 5), 88 units, at P.
TEST_F(MapSight, LineHeight) {
  struct Case {
    u8 heightA, heightB;
    i32 tileP;
    i8 elementP;
    u8 height;
  };
  const Case cases[] = {
      {20, 20, 17, 5, 20},  // a level line
      {10, 32, 12, 7, 10},  // in A's tile: A's height
      {10, 32, 23, 4, 32},  // in B's tile: B's height
      {10, 32, 17, 5, 20},  // 40 units from A: 10 + 22 * 40 / 88
      {32, 10, 17, 5, 22},  // 48 units from B: 10 + 22 * 48 / 88
      {10, 15, 17, 5, 12},  // 10 + 5 * 40 / 88, toward zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(Map_LineHeightAt(12, 5, c.heightA, 23, 5, c.heightB, c.tileP, c.elementP), c.height)
        << int(c.heightA) << " to " << int(c.heightB) << " at " << c.tileP << "/"
        << int(c.elementP);
  // A and B in one tile: A's height everywhere.
  EXPECT_EQ(Map_LineHeightAt(12, 0, 10, 12, 15, 30, 13, 0), 10);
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
