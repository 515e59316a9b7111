// Path step costs and tile levels on a 30 x 30 map whose derived tile values are set by
// hand: open ground (soldier 5, vehicle classes 10, 12, 14, 16, 18), cover 200/300/400 and
// defence 160/250/350 for infantry, guns and vehicles. Expected values worked out by hand.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "data/data.h"
#include "sim/sim_local.h"

namespace {

// Checks path step costs, cover and defence levels, and related tile queries against a small map
// held in memory. A shared fixture points the simulation's global map and element type tables at
// its own vectors before a test and restores them afterwards. The table-driven suites then let a
// case alter a few tiles through its setup function, call the queries by tile index and compare
// the result with a literal. The functions under test read the map through those globals, so the
// fixture must be in place before setup or query runs.
constexpr i32 kSide = 30;
// A tile is 4 x 4 elements numbered row by row, so element 5 is column 1, row 1: 10 * 4 + 1 = 41
// and 5 * 4 + 1 = 21. The tile lies well inside the map, so the neighbours and the tile six to the
// east used below exist.
constexpr i32 kHere = 5 * kSide + 10;  // column 10, row 5: element (41, 21) at its centre
constexpr i32 kEast = kHere + 1;
// Rows are counted from north to south, so going north subtracts one row of kSide tiles.
constexpr i32 kNorth = kHere - kSide;
constexpr i32 kNorthEast = kNorth + 1;

// Indexes into types_. A value-initialised tile has 0 in its elementIds, which makes it open
// ground without further work; kTypes is the size of the table, not a type.
enum : i16 { kOpen = 0, kStandOnly = 1, kBridge = 2, kTypes = 3 };

// Bits of the 3 x 3 elements round element 5.
constexpr u16 kFootprintAt5 = 0x0777;

using Setup = void (*)(MapTile* tiles);

// Owns the map and element types for one test. Tests may change elements of tiles_ in place and
// the functions under test see it at once, because g_mapTiles points at the same storage.
class PathsMap : public ::testing::Test {
 protected:
  void SetUp() override {
    // Filled by position, so the order here must match the members of Saved. It has to come before
    // the globals are overwritten below.
    saved_ = {g_mapTiles, g_mapWidth, g_mapHeight, g_mapTileCount, g_elementTypes,
              g_elementTypeCount};
    types_.assign(kTypes, ElementType{});
    for (ElementType& e : types_)
      for (i32& v : e.soldierMove) v = 5;
    // Only entry 0 is closed and the others stay 5, so a case using this type fails only where
    // that one entry is consulted.
    types_[kStandOnly].soldierMove[0] = 0;
    // The flag by which the bridge test's elements are told from open ground; the other types keep
    // it clear.
    types_[kBridge].flags = 128;
    // Masks, mines, bog and obstacles stay at their value-initialised state, so a case has to set
    // only what differs from open ground.
    MapTile open{};
    // Five different costs let a result show which entry was read: class 14 pays 10 (entry 0),
    // class 8 pays 12 (entry 1) and class 10 pays 16 (entry 3).
    open.vehicleMove[0] = 10, open.vehicleMove[1] = 12, open.vehicleMove[2] = 14;
    open.vehicleMove[3] = 16, open.vehicleMove[4] = 18;
    open.soldierMove = 5;
    open.cover[0] = 200, open.cover[1] = 300, open.cover[2] = 400;
    open.defence[0] = 160, open.defence[1] = 250, open.defence[2] = 350;
    // Set by hand because 0 would be a valid level, while -1 is what the building query returns
    // for no building.
    open.buildingLevel = -1;
    tiles_.assign(kSide * kSide, open);
    // Taken after assign, which may allocate. Resizing tiles_ later in a test would leave this
    // pointer dangling.
    g_mapTiles = tiles_.data();
    g_mapWidth = g_mapHeight = kSide;
    g_mapTileCount = kSide * kSide;
    g_elementTypes = types_.data();
    g_elementTypeCount = kTypes;
  }
  // Runs before the vectors are destroyed, so the globals do not keep pointers into freed storage
  // for the next test.
  void TearDown() override {
    g_mapTiles = saved_.tiles;
    g_mapWidth = saved_.width;
    g_mapHeight = saved_.height;
    g_mapTileCount = saved_.count;
    g_elementTypes = saved_.types;
    g_elementTypeCount = saved_.typeCount;
  }

  struct Saved {
    MapTile* tiles;
    i32 width, height, count;
    ElementType* types;
    i16 typeCount;
  } saved_{};
  std::vector<MapTile> tiles_;
  std::vector<ElementType> types_;
};

// Stands for an unchanged map. The test bodies call setup unconditionally, so a case must pass
// this and not a null pointer.
void Nothing(MapTile*) {}

// One row for both the coarse and the fine walk. Elements run from 0 to 15, or 255 for the tile as
// a whole, and an expected cost of 0 means the step cannot be made.
struct StepCase {
  const char* name;
  Setup setup;
  u8 teamClass;
  i32 tileA, tileB;
  u8 elementA, elementB;
  i32 expected;
};
// GoogleTest finds this overload through the argument's type and prints the case name on failure
// in place of raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepCost : public PathsMap, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepCost, GivesTheHandWorkedCost) {
  const StepCase& c = GetParam();
  // SetUp has already rebuilt the open map, so changes from one case do not reach the next.
  c.setup(tiles_.data());
  EXPECT_EQ(INT_PathStepCost(c.teamClass, c.tileA, c.tileB, c.elementA, c.elementB), c.expected);
}

// One tile east from centre to centre: L = 8, the start pays 5 * 8 / 4, the end 5 * 8 / 8.
INSTANTIATE_TEST_SUITE_P(
    Paths, StepCost,
    ::testing::Values(
        StepCase{"SameTileSoldier", Nothing, 1, kHere, kHere, 5, 5, 5},
        StepCase{"SameTileAllExitsBlocked", [](MapTile* t) { t[kHere].soldierExitBlocked = 0xFF; },
                 1, kHere, kHere, 5, 5, 0},
        StepCase{"SameTileTruck", Nothing, 8, kHere, kHere, 5, 5, 12},
        StepCase{"SameTileHalfTrack", Nothing, 10, kHere, kHere, 5, 5, 16},
        StepCase{"SameTileGun", Nothing, 14, kHere, kHere, 5, 5, 10},
        StepCase{"SameTileTruckAllExitsBlocked",
                 [](MapTile* t) { t[kHere].vehicleExitBlocked[1] = 0xFF; }, 8, kHere, kHere, 5, 5, 0},
        StepCase{"NeighbourEast", Nothing, 1, kHere, kEast, 5, 5, 15},
        StepCase{"WholeTileEndsActAsCentre", Nothing, 1, kHere, kEast, 255, 255, 15},
        StepCase{"MinedStartPaysEightTimes", [](MapTile* t) { t[kHere].mined = 1; }, 1, kHere, kEast,
                 5, 5, 85},
        // 5 * 1.2 = 6: start 12, end 6.
        StepCase{"Class6PaysMore", Nothing, 6, kHere, kEast, 5, 5, 18},
        StepCase{"Class7PaysMore", Nothing, 7, kHere, kEast, 5, 5, 18},
        StepCase{"CentreBehindBlockedEdge", [](MapTile* t) { t[kHere].soldierExitBlocked = 1 << 2; },
                 1, kHere, kEast, 5, 5, 0},
        // From element 7 (on the east edge) L = 4: start 10, end 5 * 8 / 4.
        StepCase{"EdgeElementThroughBlockedEdge",
                 [](MapTile* t) { t[kHere].soldierExitBlocked = 1 << 2; }, 1, kHere, kEast, 7, 5, 20},
        StepCase{"RearEdgeBlocked", [](MapTile* t) { t[kHere].soldierExitBlocked = 1 << 6; }, 1,
                 kHere, kEast, 4, 5, 0},
        StepCase{"RearEdgeHoldsNoTruck",
                 [](MapTile* t) { t[kHere].vehicleExitBlocked[1] = 1 << 6; }, 8, kHere, kEast, 4, 5,
                 36},
        StepCase{"EndBlockedBehind", [](MapTile* t) { t[kEast].soldierExitBlocked = 1 << 6; }, 1,
                 kHere, kEast, 5, 5, 0},
        // The line north-east: L = 11, first sample (44, 18) in the end tile.
        StepCase{"DiagonalDetour", [](MapTile* t) { t[kHere].soldierExitBlocked = 1 << 1; }, 1,
                 kHere, kNorthEast, 5, 5, 15},
        StepCase{"DetourNeedsPronePassableFlanks",
                 [](MapTile* t) {
                   // Bit 1 is the exit north-east. Alone it still leaves a cost of 15 by the
                   // detour, so the 0 expected here comes from the element changed next, at (42,
                   // 20).
                   t[kHere].soldierExitBlocked = 1 << 1;
                   t[kHere].elementIds[2] = kStandOnly;
                 },
                 1, kHere, kNorthEast, 5, 5, 0},
        StepCase{"DetourNeedsTheNeighbourToTurn",
                 [](MapTile* t) {
                   t[kHere].soldierExitBlocked = 1 << 1;
                   // Bit 0 is the exit north, which leads from the east tile into the end tile.
                   // The tile to the north stays open, yet the result is 0.
                   t[kEast].soldierExitBlocked = 1 << 0;
                 },
                 1, kHere, kNorthEast, 5, 5, 0},
        StepCase{"NoDetourForVehicles",
                 [](MapTile* t) { t[kHere].vehicleExitBlocked[1] = 1 << 1; }, 8, kHere, kNorthEast,
                 5, 5, 0},
        StepCase{"TruckDiagonal", Nothing, 8, kHere, kNorthEast, 5, 5, 36},
        // 12 + 20 * 1 + 3 = 35 at divisor 8.
        StepCase{"TruckPaysBogAndObstacles",
                 [](MapTile* t) {
                   // Both changes are on the end tile, so the start still pays 12 * 8 / 4 = 24 and
                   // the total is 59.
                   t[kEast].bog = 3;
                   t[kEast].value27Sum = 1;
                 },
                 8, kHere, kEast, 5, 5, 24 + 35},
        // The middle tile pays 9 * 8 / 8; the end is reached at k = 24 > L = 16, share 0.
        StepCase{"TwoTilesMiddleShare", [](MapTile* t) { t[kEast].soldierMove = 9; }, 1, kHere,
                 kHere + 2, 5, 5, 19},
        StepCase{"MiddleTileBlocked", [](MapTile* t) { t[kEast].soldierExitBlocked = 1 << 2; }, 1,
                 kHere, kHere + 2, 5, 5, 0},
        // (40, 20) to (48, 23), L = 17: the sample at 16 is still in the middle tile (s 12),
        // and the next one, at 20, would lie below the end tile; taken at 17 it is the end.
        StepCase{"EndTileCornerIsReached", Nothing, 1, kHere, kHere + 2, 0, 12, 10 + 3},
        StepCase{"OffTheMapEnd", Nothing, 1, kHere, kSide * kSide, 5, 5, 0},
        StepCase{"OffTheMapStart", Nothing, 1, -1, kHere, 5, 5, 0},
        StepCase{"FarOffTheMap", Nothing, 1, 230400, 230400, 5, 5, 0}));

// The fine walk for a truck six tiles east, L = 48: the start 12 * 8 / 4, the first tile
// 12 * 8 / 8, the next four reached with two growths of 4 each (s 16), the end at s 8.
constexpr i32 kFar = kHere + 6;
// Comes to 72. It must stay a constant expression: only then may this unsigned value initialise
// the signed expected field inside braces.
constexpr u32 kFineOpen = 24 + 12 + 4 * 6 + 12;

class FineStepCost : public PathsMap, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FineStepCost, GivesTheHandWorkedCost) {
  const StepCase& c = GetParam();
  c.setup(tiles_.data());
  // The fine walk returns an unsigned cost, hence the cast of the shared signed field.
  EXPECT_EQ(INT_PathStepCostFine(c.teamClass, c.tileA, c.tileB, c.elementA, c.elementB),
            static_cast<u32>(c.expected));
}

// A foreign footprint stops the truck two tiles from the start but is ignored three tiles from
// both ends, whereas a blocked exit on that same middle tile still gives 0. At the end tile the
// truck's own 3 x 3 bits are disregarded, and one further bit, element 15, is enough to block.
INSTANTIATE_TEST_SUITE_P(
    Paths, FineStepCost,
    ::testing::Values(
        StepCase{"Open", Nothing, 8, kHere, kFar, 5, 5, kFineOpen},
        StepCase{"FootprintTwoTilesFromTheStart",
                 [](MapTile* t) { t[kHere + 2].vehicleMask = 1; }, 8, kHere, kFar, 5, 5, 0},
        StepCase{"FootprintThreeTilesFromEitherEnd",
                 [](MapTile* t) { t[kHere + 3].vehicleMask = 1; }, 8, kHere, kFar, 5, 5, kFineOpen},
        StepCase{"OwnFootprintAtTheEnd", [](MapTile* t) { t[kFar].vehicleMask = kFootprintAt5; }, 8,
                 kHere, kFar, 5, 5, kFineOpen},
        StepCase{"AnotherVehicleAtTheEnd",
                 [](MapTile* t) { t[kFar].vehicleMask = kFootprintAt5 | 0x8000; }, 8, kHere, kFar, 5,
                 5, 0},
        StepCase{"NoExitTestAtTheStart",
                 [](MapTile* t) { t[kHere].vehicleExitBlocked[1] = 1 << 2; }, 8, kHere, kFar, 5, 5,
                 kFineOpen},
        StepCase{"MiddleTileBlocked",
                 [](MapTile* t) { t[kHere + 3].vehicleExitBlocked[1] = 1 << 2; }, 8, kHere, kFar, 5,
                 5, 0}));

// Gives 84 where the fine walk gives 72 over the same ground, so the two functions are not
// interchangeable in expected values.
TEST_F(PathsMap, CoarseTruckCostAdvancesEightBetweenTiles) {
  // Against the fine walk: every middle tile at s 8, the end reached at k = 56 > L, share 0.
  EXPECT_EQ(INT_PathStepCost(8, kHere, kFar, 5, 5), 24 + 5 * 12);
}

// The flag cover picks the function to call. Directions 0 to 7 also bring in the neighbour on that
// side, with 2 being east; -1 and 8 leave the tile on its own.
struct LevelCase {
  const char* name;
  Setup setup;
  bool cover;
  u8 teamClass;
  i32 tile;
  i8 direction;
  u32 expected;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class TileLevel : public PathsMap, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(TileLevel, GivesTheHandWorkedLevel) {
  const LevelCase& c = GetParam();
  c.setup(tiles_.data());
  const u32 level = c.cover ? INT_TileCoverLevel(c.teamClass, c.tile, c.direction)
                            : INT_TileDefenceLevel(c.teamClass, c.tile, c.direction);
  EXPECT_EQ(level, c.expected);
}

// Raises the neighbour from 200 to 260, so level 71 shows that it was consulted and 45 that it was
// not.
void EastCoverHigher(MapTile* t) { t[kEast].cover[0] = 260; }

// Levels: 40 -> 7, 50 -> 7, 100 -> 13, 160 -> 26, 200 -> 45, 250 -> 64, 260 -> 71,
// 300 -> 90, 350 -> 103.
INSTANTIATE_TEST_SUITE_P(
    Paths, TileLevel,
    ::testing::Values(
        LevelCase{"CoverInfantry", Nothing, true, 1, kHere, -1, 45},
        LevelCase{"CoverClass17IsInfantry", Nothing, true, 17, kHere, -1, 45},
        LevelCase{"CoverNegativeClassIsInfantry", Nothing, true, 200, kHere, -1, 45},
        LevelCase{"CoverGun", Nothing, true, 14, kHere, -1, 90},
        LevelCase{"CoverVehicleSharedOverObstacles",
                  [](MapTile* t) { t[kHere].value27Sum = 1; }, true, 8, kHere, -1, 45},
        // 500 over the first tile's 1 + 1.
        LevelCase{"CoverVehicleNeighbourUsesFirstTileObstacles",
                  [](MapTile* t) {
                    // The first tile's own value is 400 / 2 = 200, level 45, so the neighbour's
                    // 500 / 2 = 250 wins with 64. The neighbour has no obstacles itself; dividing
                    // by its own count would leave 500.
                    t[kHere].value27Sum = 1;
                    t[kEast].cover[2] = 500;
                  },
                  true, 8, kHere, 2, 64},
        LevelCase{"CoverBetterNeighbour", EastCoverHigher, true, 1, kHere, 2, 71},
        LevelCase{"CoverDirectionNoneIsTileAlone", EastCoverHigher, true, 1, kHere, -1, 45},
        LevelCase{"CoverDirection8IsTileAlone", EastCoverHigher, true, 1, kHere, 8, 45},
        LevelCase{"CoverMinedQuartered", [](MapTile* t) { t[kHere].mined = 1; }, true, 1, kHere, -1,
                  7},
        LevelCase{"CoverMinedQuartersTheBetterValue",
                  [](MapTile* t) {
                    // The mine is on the first tile only, yet the neighbour's 400 is quartered to
                    // 100, level 13. The tile's own 200 / 4 = 50 would give 7.
                    t[kHere].mined = 1;
                    t[kEast].cover[0] = 400;
                  },
                  true, 1, kHere, 2, 13},
        LevelCase{"DefenceInfantry", Nothing, false, 1, kHere, -1, 26},
        LevelCase{"DefenceGun", Nothing, false, 15, kHere, -1, 64},
        LevelCase{"DefenceArmouredCar", Nothing, false, 9, kHere, -1, 103},
        LevelCase{"DefenceMinedQuartered", [](MapTile* t) { t[kHere].mined = 1; }, false, 1, kHere,
                  -1, 7},
        LevelCase{"DefenceOfTile230400", Nothing, false, 1, 230400, -1, 0},
        LevelCase{"DefenceOffTheMap", Nothing, false, 1, kSide * kSide, -1, 0},
        LevelCase{"CoverOffTheMap", Nothing, true, 1, kSide * kSide, -1, 0},
        LevelCase{"CoverOfTileMinusOne", Nothing, true, 1, -1, -1, 0}));

TEST_F(PathsMap, BuildingOfATile) {
  tiles_[kHere].buildingCode = 512;
  tiles_[kHere].buildingLevel = 3;
  tiles_[kEast].buildingLevel = 3;  // no building code
  EXPECT_EQ(INT_TileBuilding(kHere), 3);
  EXPECT_EQ(INT_TileBuilding(kEast), -1);
  // Tile -1 and tile 900 lie just outside the valid range 0 to 899, and both give the same answer
  // as a tile without a building.
  EXPECT_EQ(INT_TileBuilding(-1), -1);
  EXPECT_EQ(INT_TileBuilding(kSide * kSide), -1);
}

TEST_F(PathsMap, BridgeTileNeedsEightBridgeElements) {
  for (i32 e = 0; e < 7; ++e) tiles_[kHere].elementIds[e] = kBridge;
  EXPECT_FALSE(INT_IsBridgeTile(kHere));
  // The eighth bridge element, set apart from elements 0 to 6, so it is the number that counts and
  // not an unbroken run.
  tiles_[kHere].elementIds[15] = kBridge;
  EXPECT_TRUE(INT_IsBridgeTile(kHere));
  EXPECT_FALSE(INT_IsBridgeTile(kSide * kSide));
  EXPECT_FALSE(INT_IsBridgeTile(-1));
}

TEST_F(PathsMap, FireLevelWithoutAFiringTeam) {
  // The target three tiles east (distance 24) with defence 300, level 90: 128 - (90 + 4)
  // = 34 gives 0; an armoured firer halves the defence level: 128 - (45 + 4) = 79 gives 7.
  tiles_[kHere + 3].defence[0] = 300;
  EXPECT_EQ(INT_FirepowerLevelAt(nullptr, 1, kHere, nullptr, 1, kHere + 3), 0u);
  // Only the firer's class differs from the call above, so the rise from 0 to 7 is due to the
  // halved defence level.
  EXPECT_EQ(INT_FirepowerLevelAt(nullptr, 11, kHere, nullptr, 1, kHere + 3), 7u);
}

// The arguments are a tile's vehicle mask, that tile, then the tile and element where the vehicle
// stands. The bits it covers on the first tile are removed, and what remains belongs to something
// else.
TEST_F(PathsMap, FootprintLeftByAnEnd) {
  EXPECT_EQ(INT_FootprintMinusEnd(kFootprintAt5, kHere, kHere, 5), 0);
  EXPECT_EQ(INT_FootprintMinusEnd(kFootprintAt5 | 0x8000, kHere, kHere, 5), 0x8000);
  // Standing on element 4 of the tile east, the vehicle covers elements 3, 7 and 11 here.
  EXPECT_EQ(INT_FootprintMinusEnd(0x0888, kHere, kEast, 4), 0);
  // A vehicle standing three tiles away covers nothing here, so the mask comes back unchanged.
  EXPECT_EQ(INT_FootprintMinusEnd(1, kHere, kHere + 3, 5), 1);
}

}  // namespace
