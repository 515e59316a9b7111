// The values a tile derives from its elements: soldier and vehicle exits, the filling of
// a shut pocket, cover and defence by target class, and the tile marks.
#include "map_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using map_test::MapFixture;

enum : i16 {
  kNoFoot = 20,       // impassable to soldiers
  kOtherNoFoot = 21,  // another impassable kind
  kOtherOpen = 22,    // another passable kind
  kSample = 30,       // the element a table row describes
};

// ---------------------------------------------------------------------------
// Soldier exits: a tile impassable but for one of a direction's sets opens that
// direction; the same set one element short does not.

struct SoldierExitCase {
  const char* name;
  i32 direction;
  std::vector<i32> set;
};

void PrintTo(const SoldierExitCase& c, std::ostream* os) { *os << c.name; }

class SoldierExitSets : public ::testing::TestWithParam<SoldierExitCase> {
 protected:
  void SetUp() override {
    map_.Build(1, 1, 10);
    map_.type(kNoFoot).soldierMove[1] = 0;
  }

  // Bit `direction` of the soldier exits when only `open` is passable.
  u8 BlockedWithOnly(const std::vector<i32>& open, i32 direction) {
    for (i32 e = 0; e < 16; ++e) g_mapTiles[0].elementIds[e] = kNoFoot;
    for (i32 e : open) g_mapTiles[0].elementIds[e] = map_test::kOpen;
    Map_RecomputeTile(0, true, 0);
    return (g_mapTiles[0].soldierExitBlocked >> direction) & 1;
  }

  MapFixture map_;
};

TEST_P(SoldierExitSets, OpenOnlyWhenTheWholeSetIsPassable) {
  const SoldierExitCase& c = GetParam();
  EXPECT_EQ(BlockedWithOnly(c.set, c.direction), 0);
  for (size_t skip = 0; skip < c.set.size(); ++skip) {
    std::vector<i32> short_ = c.set;
    short_.erase(short_.begin() + static_cast<std::ptrdiff_t>(skip));
    EXPECT_EQ(BlockedWithOnly(short_, c.direction), 1) << "without element " << c.set[skip];
  }
}

const SoldierExitCase kSoldierExits[] = {
    {"North_0_5", 0, {0, 5}},
    {"North_1_5", 0, {1, 5}},
    {"North_2_6", 0, {2, 6}},
    {"North_3_6", 0, {3, 6}},
    {"North_Column0", 0, {0, 4, 8, 12}},
    {"North_Column3", 0, {3, 7, 11, 15}},
    {"NorthEast_3_7_10", 1, {3, 7, 10}},
    {"NorthEast_3_6_9", 1, {3, 6, 9}},
    {"NorthEast_2_3_5", 1, {2, 3, 5}},
    {"East_2_3_6", 2, {2, 3, 6}},
    {"East_6_7", 2, {6, 7}},
    {"East_10_11", 2, {10, 11}},
    {"East_10_14_15", 2, {10, 14, 15}},
    {"East_Row3", 2, {12, 13, 14, 15}},
    {"East_Row0", 2, {0, 1, 2, 3}},
    {"SouthEast_9_14_15", 3, {9, 14, 15}},
    {"SouthEast_5_10_15", 3, {5, 10, 15}},
    {"SouthEast_6_11_15", 3, {6, 11, 15}},
    {"South_9_12", 4, {9, 12}},
    {"South_9_13", 4, {9, 13}},
    {"South_6_14", 4, {6, 14}},
    {"South_10_15", 4, {10, 15}},
    {"South_Column0", 4, {0, 4, 8, 12}},
    {"South_Column3", 4, {3, 7, 11, 15}},
    {"SouthWest_10_12_13", 5, {10, 12, 13}},
    {"SouthWest_6_9_12", 5, {6, 9, 12}},
    {"SouthWest_5_8_12", 5, {5, 8, 12}},
    {"West_0_1_5", 6, {0, 1, 5}},
    {"West_4_5", 6, {4, 5}},
    {"West_8_9", 6, {8, 9}},
    {"West_9_12_13", 6, {9, 12, 13}},
    {"West_Row3", 6, {12, 13, 14, 15}},
    {"West_Row0", 6, {0, 1, 2, 3}},
    {"NorthWest_0_4_9", 7, {0, 4, 9}},
    {"NorthWest_0_5_10", 7, {0, 5, 10}},
    {"NorthWest_0_1_6", 7, {0, 1, 6}},
};

INSTANTIATE_TEST_SUITE_P(Table, SoldierExitSets, ::testing::ValuesIn(kSoldierExits),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Vehicle exits, third test: the centre tile of a 3 x 3 map has one element blocked for
// class 2 that fails the first test and the second test's own set but not the third's;
// the third test's neighbour then decides.

struct ThirdTestCase {
  const char* name;
  i32 direction;
  i32 blockedElement;     // in the centre tile
  i32 neighbourTile;      // the third test's neighbour
  i32 neighbourElement;   // one element of the neighbour's set
};

void PrintTo(const ThirdTestCase& c, std::ostream* os) { *os << c.name; }

class VehicleExitThirdTest : public ::testing::TestWithParam<ThirdTestCase> {
 protected:
  MapFixture map_;
};

TEST_P(VehicleExitThirdTest, TheNeighbourDecides) {
  const ThirdTestCase& c = GetParam();
  for (bool neighbourBlocked : {false, true}) {
    map_.Build(3, 3, 10);
    g_mapTiles[4].elementIds[c.blockedElement] = map_test::kNoClass2;
    if (neighbourBlocked)
      g_mapTiles[c.neighbourTile].elementIds[c.neighbourElement] = map_test::kNoClass2;
    Map_RecomputeAllTiles();
    EXPECT_EQ((g_mapTiles[4].vehicleExitBlocked[2] >> c.direction) & 1, neighbourBlocked ? 1 : 0)
        << (neighbourBlocked ? "neighbour blocked" : "neighbour clear");
  }
}

const ThirdTestCase kThirdTests[] = {
    {"North", 0, 1, 5, 4},        // east neighbour, rows 0-2 x column 0
    {"NorthEast", 1, 10, 1, 13},  // north neighbour, {10, 11, 13, 14, 15}
    {"East", 2, 5, 7, 2},         // south neighbour, row 0 x columns 1-3
    {"SouthEast", 3, 6, 7, 6},    // south neighbour, {1, 2, 3, 6, 7}
    {"South", 4, 5, 5, 8},        // east neighbour, rows 1-3 x column 0
    {"SouthWest", 5, 4, 7, 5},    // south neighbour, {0, 1, 2, 4, 5}
    {"West", 6, 5, 7, 1},         // south neighbour, row 0 x columns 0-2
    {"NorthWest", 7, 8, 1, 14},   // north neighbour, {8, 9, 12, 13, 14}
};

INSTANTIATE_TEST_SUITE_P(Table, VehicleExitThirdTest, ::testing::ValuesIn(kThirdTests),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A tile soldiers cannot leave: a ring of impassable elements round four open ones.

struct FillCase {
  const char* name;
  i16 elements[16];
  bool shut;
  i16 centreAfter;  // elements 5, 6, 9, 10
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class ShutTileFill : public ::testing::TestWithParam<FillCase> {
 protected:
  void SetUp() override {
    map_.Build(1, 1, 10);
    map_.type(kNoFoot).soldierMove[1] = 0;
    map_.type(kOtherNoFoot).soldierMove[1] = 0;
  }
  MapFixture map_;
};

TEST_P(ShutTileFill, ThePocketTakesTheCommonestImpassableElement) {
  const FillCase& c = GetParam();
  for (i32 e = 0; e < 16; ++e) g_mapTiles[0].elementIds[e] = c.elements[e];
  Map_RecomputeTile(0, true, 0);
  EXPECT_EQ(g_mapTiles[0].soldierExitBlocked == 255, c.shut);
  for (i32 e = 0; e < 16; ++e) {
    const bool centre = e == 5 || e == 6 || e == 9 || e == 10;
    EXPECT_EQ(g_mapTiles[0].elementIds[e], centre ? c.centreAfter : c.elements[e]) << e;
  }
}

constexpr i16 N = kNoFoot, M = kOtherNoFoot, O = map_test::kOpen, P = kOtherOpen;

const FillCase kFills[] = {
    {"EightOfOneKindOutnumberFourOfAnother",
     {M, M, M, M,
      N, O, P, N,
      N, P, O, N,
      N, N, N, N},
     true, N},
    {"OnATieTheFirstMetWins",
     {M, M, M, M,
      M, O, O, N,
      N, P, O, M,
      N, N, N, N},
     true, M},
    {"AnOpenEdgeElementLeavesTheTileAsItIs",
     {N, O, N, N,
      N, O, O, N,
      N, O, O, N,
      N, N, N, N},
     false, O},
};

INSTANTIATE_TEST_SUITE_P(Table, ShutTileFill, ::testing::ValuesIn(kFills),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Cover and defence by target class, all sixteen elements of one kind. The sample
// element: cover 32 / 64, protection 8 / 4, hindrance 16 / 32 (crouched / standing),
// tracked-vehicle movement 2, so the tile's class-4 movement is 2 * 4 + 1 = 9 and class 2
// gains (20 - 9) * 10 = 110 defence and (20 - 9) * 15 = 165 cover. A move of v by p is
// v + (512 - v) * p / 512.
//   class 0: defence (512 + 10 * 128) / 2 / 16 = 56 -> 1 + 511 * 56 / 512 = 56;
//            cover (512 + 256) / 16 = 48 -> 48;
//   class 1: defence (1024 + 640) / 2 / 16 = 52 -> 52; cover (1024 + 512) / 16 = 96 -> 96;
//   class 2: 52 -> 52 + 460 * 110 / 512 = 150; 96 -> 96 + 416 * 165 / 512 = 230.

struct SampleElement {
  i32 cover1 = 32, cover2 = 64, protection1 = 8, protection2 = 4, hindrance1 = 16, hindrance2 = 32;
  i32 level = 0, kind = 0, trackedMove = 2;
  u8 flags = 0;
};

struct ClassCase {
  const char* name;
  SampleElement element;
  i32 defence[3];
  i32 cover[3];
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

class TargetClassValues : public ::testing::TestWithParam<ClassCase> {
 protected:
  MapFixture map_;
};

TEST_P(TargetClassValues, CoverAndDefence) {
  const ClassCase& c = GetParam();
  ElementType& type = map_.type(kSample);
  type.cover[1] = c.element.cover1;
  type.cover[2] = c.element.cover2;
  type.protection[1] = c.element.protection1;
  type.protection[2] = c.element.protection2;
  type.hindrance[1] = c.element.hindrance1;
  type.hindrance[2] = c.element.hindrance2;
  type.level = c.element.level;
  type.kind = c.element.kind;
  type.vehicleMove[4] = c.element.trackedMove;
  type.flags = c.element.flags;
  map_.Build(1, 1, 10);
  for (i16& id : g_mapTiles[0].elementIds) id = kSample;
  Map_RecomputeTile(0, true, 0);
  for (i32 k = 0; k < 3; ++k) {
    EXPECT_EQ(g_mapTiles[0].defence[k], c.defence[k]) << "class " << k;
    EXPECT_EQ(g_mapTiles[0].cover[k], c.cover[k]) << "class " << k;
  }
}

SampleElement With(void (*change)(SampleElement&)) {
  SampleElement e;
  change(e);
  return e;
}

const ClassCase kClassCases[] = {
    {"OpenGround", {}, {56, 52, 150}, {48, 96, 230}},
    // Level 2 counts 4 / 3 for infantry: cover 40 and protection 8 per element, so
    // defence (640 + 1280) / 32 = 60 and cover 640 / 16 = 40; nothing standing, so class 1
    // stays at 1 and class 2 is 1 moved by 110 and by 165.
    {"Level2CountsFourThirdsForInfantry",
     With([](SampleElement& e) {
       e.cover1 = 30, e.protection1 = 6, e.cover2 = e.protection2 = 0;
       e.hindrance1 = e.hindrance2 = 0, e.level = 2;
     }),
     {60, 1, 110}, {40, 1, 165}},
    {"ImpassableToTracksHasNoVehicleValues", With([](SampleElement& e) { e.trackedMove = 0; }),
     {56, 52, 0}, {48, 96, 0}},
    // A building tile: class 2 keeps only the hindrance, 512 / 16 = 32, then the bonus:
    // 1 -> 110, 32 -> 32 + 480 * 165 / 512 = 186.
    {"ABuildingGivesVehiclesNoCover", With([](SampleElement& e) { e.flags = 8; }),
     {56, 52, 110}, {48, 96, 186}},
    {"Kind1CountsOnlyForInfantry", With([](SampleElement& e) { e.kind = 1; }), {56, 1, 110},
     {48, 32, 186}},
    {"SunkCountsOnlyForInfantry", With([](SampleElement& e) { e.flags = 16; }), {56, 1, 110},
     {48, 32, 186}},
    // Opaque: no hindrance. Cover 512 / 16 = 32, 1024 / 16 = 64, 64 + 448 * 165 / 512 = 208.
    {"OpaqueElementsAddNoHindrance", With([](SampleElement& e) { e.flags = 1; }), {56, 52, 150},
     {32, 64, 208}},
};

INSTANTIATE_TEST_SUITE_P(Table, TargetClassValues, ::testing::ValuesIn(kClassCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Tile marks from the counts and sums of the elements: the first `count` elements are of
// the sample kind, the rest open ground.

struct MarkElement {
  u8 flags = 0, flags2 = 0;
  i32 flammable = 0, bog = 0, value27 = 0;
};

struct MarkCase {
  const char* name;
  MarkElement element;
  i32 count;
  u8 fireBefore;
  u8 fire;
  i32 bog, value27Sum;
  u8 mined;
  i32 flammable;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class TileMarks : public ::testing::TestWithParam<MarkCase> {
 protected:
  MapFixture map_;
};

TEST_P(TileMarks, FromTheElements) {
  const MarkCase& c = GetParam();
  ElementType& type = map_.type(kSample);
  type.flags = c.element.flags;
  type.flags2 = c.element.flags2;
  type.flammable = c.element.flammable;
  type.bog = c.element.bog;
  type.value27 = c.element.value27;
  map_.Build(1, 1, 10);
  for (i32 e = 0; e < c.count; ++e) g_mapTiles[0].elementIds[e] = kSample;
  g_mapTiles[0].fire = c.fireBefore;
  Map_RecomputeTile(0, true, 0);
  EXPECT_EQ(g_mapTiles[0].fire, c.fire);
  EXPECT_EQ(g_mapTiles[0].bog, c.bog);
  EXPECT_EQ(g_mapTiles[0].value27Sum, c.value27Sum);
  EXPECT_EQ(g_mapTiles[0].mined, c.mined);
  EXPECT_EQ(g_mapTiles[0].flammable, c.flammable);
}

constexpr MarkElement kRoad{0, 4};
constexpr MarkElement kBridge{128, 0};
constexpr MarkElement kMined{0, 8};
constexpr MarkElement kFlammable{0, 0, 60};

const MarkCase kMarks[] = {
    {"FourRoadElementsClearTheRoadMark", kRoad, 4, 64 | 3, 3, 0, 0, 0, 0},
    {"FiveRoadElementsMakeARoad", kRoad, 5, 0, 64, 0, 0, 0, 0},
    {"FourBridgeElementsAreNoBridge", kBridge, 4, 0, 0, 0, 0, 0, 0},
    {"FiveBridgeElementsMakeABridge", kBridge, 5, 0, 32, 0, 0, 0, 0},
    {"TheBridgeMarkIsNeverCleared", kBridge, 0, 32, 32, 0, 0, 0, 0},
    {"OneMinedElementIsNoMinefield", kMined, 1, 0, 0, 0, 0, 0, 0},
    {"TwoMinedElementsMineTheTile", kMined, 2, 0, 0, 0, 0, 1, 0},
    {"ThreeFlammableElementsDoNotBurn", kFlammable, 3, 0, 0, 0, 0, 0, 0},
    {"FourFlammableElementsBurn", kFlammable, 4, 0, 0, 0, 0, 0, 60},
    {"BogBelowTheCap", {0, 0, 0, 7, 7}, 16, 0, 0, 112, 112, 0, 0},
    {"BogAtTheCap", {0, 0, 0, 8, 8}, 16, 0, 0, 128, 128, 0, 0},
    {"BogAboveTheCap", {0, 0, 0, 9, 9}, 16, 0, 0, 128, 128, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, TileMarks, ::testing::ValuesIn(kMarks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
