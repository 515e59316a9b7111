#include "ai/ai_world.h"
#include "platform/platform.h"
#include "support/install_fixture.h"
#include "support/read_only_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

AiLocation CellOnly(i32 cellX, i32 cellY) {
  AiLocation l{};
  l.cellX = cellX;
  l.cellY = cellY;
  l.subTile = -1;
  l.tilePos = 5;
  l.tileX = -1;
  l.tileY = -1;
  l.tileIndex = -1;
  return l;
}

// Frees the sets a test made itself.
struct OwnedSet {
  explicit OwnedSet(u8* s) : set(s) {}
  ~OwnedSet() { Ai_FreeCellBitSet(set); }
  OwnedSet(const OwnedSet&) = delete;
  OwnedSet& operator=(const OwnedSet&) = delete;
  u8* set;
};

std::vector<u8> Bytes(const u8* set) {
  return std::vector<u8>(set, set + Ai_CellBitSetBytes());
}

// A 30 x 21 map: 10 x 7 cells, 70 bits in 9 bytes.
class CellBitSets : public ::testing::Test {
 protected:
  CellBitSets() : world_(30, 21) {}
  AiWorld world_;
};

TEST_F(CellBitSets, NewSetIsClearedAndSizedByTheGrid) {
  ASSERT_EQ(Ai_CellBitSetBytes(), 9);
  OwnedSet s(Ai_NewCellBitSet());
  ASSERT_NE(s.set, nullptr);
  EXPECT_EQ(Bytes(s.set), std::vector<u8>(9, 0));
}

struct BitCase {
  const char* name;
  i32 cellX, cellY;
  i32 byte;
  u8 mask;
};
void PrintTo(const BitCase& c, std::ostream* os) { *os << c.name; }

class CellBitOrder : public ::testing::TestWithParam<BitCase> {};

// Bit y * 10 + x, least significant first.
TEST_P(CellBitOrder, IsRowMajorLeastSignificantFirst) {
  const BitCase& c = GetParam();
  AiWorld world(30, 21);
  const AiLocation observer = CellOnly(4, 4), target = CellOnly(c.cellX, c.cellY);
  Ai_SetVisibilityBit(&observer, &target, 1, 1, 0);
  const u8* set = Ai_CellVisibilitySet(&observer, 1, 0);
  ASSERT_NE(set, nullptr);
  std::vector<u8> expected(9, 0);
  expected[static_cast<size_t>(c.byte)] = c.mask;
  EXPECT_EQ(Bytes(set), expected);
  EXPECT_TRUE(Ai_CellBitSetHas(set, c.cellX, c.cellY));
  for (i32 o = 0; o < 2; ++o) {
    for (i32 t = 0; t < 2; ++t) {
      if (o != 1 || t != 0) {
        EXPECT_EQ(Bytes(Ai_CellVisibilitySet(&observer, o, t)), std::vector<u8>(9, 0));
      }
    }
  }
  Ai_SetVisibilityBit(&observer, &target, 0, 1, 0);
  EXPECT_EQ(Bytes(set), std::vector<u8>(9, 0));
}

INSTANTIATE_TEST_SUITE_P(Cells, CellBitOrder,
                         ::testing::Values(BitCase{"first_cell", 0, 0, 0, 0x01},
                                           BitCase{"cell_3_2_is_bit_23", 3, 2, 2, 0x80},
                                           BitCase{"cell_0_1_is_bit_10", 0, 1, 1, 0x04},
                                           BitCase{"last_cell_is_bit_69", 9, 6, 8, 0x20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellBitSets, BitsOutsideTheGridAreNotSet) {
  const AiLocation observer = CellOnly(1, 1), off = CellOnly(10, 0), below = CellOnly(0, 7);
  Ai_SetVisibilityBit(&observer, &off, 1, 0, 0);
  Ai_SetVisibilityBit(&observer, &below, 1, 0, 0);
  Ai_SetVisibilityBit(&off, &observer, 1, 0, 0);
  Ai_SetVisibilityBit(&observer, &observer, 1, 2, 0);
  EXPECT_EQ(Bytes(Ai_CellVisibilitySet(&observer, 0, 0)), std::vector<u8>(9, 0));
  EXPECT_EQ(Ai_CellVisibilitySet(&off, 0, 0), nullptr);
  EXPECT_EQ(Ai_CellVisibilitySet(&observer, 0, 2), nullptr);
  EXPECT_FALSE(Ai_CellBitSetHas(Ai_CellVisibilitySet(&observer, 0, 0), 10, 0));
}

TEST_F(CellBitSets, MutualSettingCrossesTheKinds) {
  const AiLocation a = CellOnly(2, 3), b = CellOnly(7, 1);
  Ai_SetMutualVisibility(&a, &b, 1, 0, 1);
  EXPECT_TRUE(Ai_CellBitSetHas(Ai_CellVisibilitySet(&a, 0, 1), 7, 1));
  EXPECT_TRUE(Ai_CellBitSetHas(Ai_CellVisibilitySet(&b, 1, 0), 2, 3));
  EXPECT_FALSE(Ai_CellBitSetHas(Ai_CellVisibilitySet(&a, 1, 0), 7, 1));
  EXPECT_FALSE(Ai_CellBitSetHas(Ai_CellVisibilitySet(&b, 0, 1), 2, 3));
  EXPECT_FALSE(Ai_CellBitSetHas(Ai_CellVisibilitySet(&a, 0, 0), 7, 1));
  Ai_SetMutualVisibility(&a, &b, 0, 0, 1);
  EXPECT_FALSE(Ai_CellBitSetHas(Ai_CellVisibilitySet(&a, 0, 1), 7, 1));
  EXPECT_FALSE(Ai_CellBitSetHas(Ai_CellVisibilitySet(&b, 1, 0), 2, 3));
}

TEST_F(CellBitSets, AndAndOrIntoANewSetOrTheFirst) {
  OwnedSet a(Ai_NewCellBitSet()), b(Ai_NewCellBitSet());
  a.set[0] = 0x0F;
  a.set[8] = 0x21;
  b.set[0] = 0x3C;
  b.set[4] = 0x80;
  OwnedSet both(Ai_CellBitSetAnd(a.set, b.set, true));
  OwnedSet either(Ai_CellBitSetOr(a.set, b.set, true));
  ASSERT_NE(both.set, a.set);
  ASSERT_NE(either.set, a.set);
  EXPECT_EQ(Bytes(both.set), (std::vector<u8>{0x0C, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(either.set), (std::vector<u8>{0x3F, 0, 0, 0, 0x80, 0, 0, 0, 0x21}));
  EXPECT_EQ(Bytes(a.set), (std::vector<u8>{0x0F, 0, 0, 0, 0, 0, 0, 0, 0x21}));

  EXPECT_EQ(Ai_CellBitSetOr(a.set, b.set, false), a.set);
  EXPECT_EQ(Bytes(a.set), (std::vector<u8>{0x3F, 0, 0, 0, 0x80, 0, 0, 0, 0x21}));
  EXPECT_EQ(Ai_CellBitSetAnd(a.set, b.set, false), a.set);
  EXPECT_EQ(Bytes(a.set), (std::vector<u8>{0x3C, 0, 0, 0, 0x80, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(b.set), (std::vector<u8>{0x3C, 0, 0, 0, 0x80, 0, 0, 0, 0}));
}

// The same pair of kinds is read in both cells' sets.
struct SeeCase {
  const char* name;
  i32 setOwner;  // 0: A's set holds B, 1: B's set holds A
  i32 o, t;      // the set that holds it
  u32 vehicleA, vehicleB;
  bool expected;
};
void PrintTo(const SeeCase& c, std::ostream* os) { *os << c.name; }

class CellsSeeEachOther : public ::testing::TestWithParam<SeeCase> {};

TEST_P(CellsSeeEachOther, LooksBothWaysWithTheSameKinds) {
  const SeeCase& c = GetParam();
  AiWorld world(30, 21);
  const AiLocation a = CellOnly(2, 3), b = CellOnly(6, 5);
  if (c.setOwner == 0)
    Ai_SetVisibilityBit(&a, &b, 1, c.o, c.t);
  else
    Ai_SetVisibilityBit(&b, &a, 1, c.o, c.t);
  EXPECT_EQ(Ai_CellsSeeEachOther(&a, &b, c.vehicleA, c.vehicleB), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, CellsSeeEachOther,
    ::testing::Values(SeeCase{"a_sees_b_foot_on_foot", 0, 0, 0, 0, 0, true},
                      SeeCase{"b_sees_a_foot_on_foot", 1, 0, 0, 0, 0, true},
                      SeeCase{"a_foot_sees_b_vehicle", 0, 0, 1, 0, 1, true},
                      SeeCase{"b_set_of_the_same_kinds", 1, 0, 1, 0, 1, true},
                      SeeCase{"b_set_of_the_crossed_kinds_is_not_read", 1, 1, 0, 0, 1, false},
                      SeeCase{"other_kinds_not_read", 0, 0, 1, 1, 0, false},
                      SeeCase{"vehicle_flag_is_any_nonzero", 0, 1, 1, 2, 7, true},
                      SeeCase{"foot_set_not_read_for_vehicles", 0, 0, 0, 1, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellsSeeEachOtherOff, TheGridIsFalse) {
  AiWorld world(30, 21);
  const AiLocation a = CellOnly(2, 3), off = CellOnly(-1, -1);
  EXPECT_FALSE(Ai_CellsSeeEachOther(&a, &off, 0, 0));
  EXPECT_FALSE(Ai_CellsSeeEachOther(&off, &a, 0, 0));
  EXPECT_FALSE(Ai_CellsSeeEachOther(nullptr, &a, 0, 0));
}

// ---------------------------------------------------------------------------
// The map-load entry

TEST(LoadStrategicGrid, GivesEveryCellFourClearedSetsOfItsOwn) {
  AiWorld world(30, 21, true);
  ASSERT_TRUE(Ai_LoadStrategicGrid("Maps\\Crossing"));
  EXPECT_NE(g_aiHooks.find("hook Ai_LoadStrategicGrid \"Maps\\Crossing\""), std::string::npos)
      << g_aiHooks;
  ASSERT_EQ(g_aiGridWidth * g_aiGridHeight, 70);
  std::vector<const u8*> seen;
  for (i32 i = 0; i < 70; ++i) {
    for (i32 o = 0; o < 2; ++o) {
      for (i32 t = 0; t < 2; ++t) {
        const u8* set = g_aiCells[i].visibility[o][t];
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(Bytes(set), std::vector<u8>(9, 0));
        seen.push_back(set);
      }
    }
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a set is shared";
  // The cell data are there too.
  EXPECT_EQ(g_aiCells[0].routeNode, 65535);
  EXPECT_EQ(g_aiCells[0].tileCost[0][0], 10u);
}

TEST(LoadStrategicGrid, AgainReplacesTheOldGrid) {
  AiWorld world(30, 21);
  const AiLocation a = CellOnly(1, 1);
  Ai_SetVisibilityBit(&a, &a, 1, 0, 0);
  ASSERT_TRUE(Ai_LoadStrategicGrid("world"));
  EXPECT_FALSE(Ai_CellBitSetHas(Ai_CellVisibilitySet(&a, 0, 0), 1, 1));
}

TEST(LoadStrategicGrid, FailsWhileTheSwitchIsSetAndLeavesNoGrid) {
  AiWorld world(30, 21);
  ASSERT_NE(g_aiCells, nullptr);
  Ai_SetStrategicGridFails(true);
  const bool loaded = Ai_LoadStrategicGrid("world");
  Ai_SetStrategicGridFails(false);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(g_aiCells, nullptr);
  EXPECT_EQ(g_aiGridWidth, 0);
  EXPECT_EQ(g_aiGridHeight, 0);
  EXPECT_TRUE(Ai_LoadStrategicGrid("world"));
  EXPECT_EQ(g_aiGridWidth, 10);
}

// ---------------------------------------------------------------------------
// Line of sight between two teams

TEST(TeamsSeeEachOther, AsksTheSightLineOfTheFirstOnTheSecond) {
  AiWorld world(30, 21);
  Team* a = world.AddTeam(0, 2, 2, 1);
  Team* b = world.AddTeam(1, 5, 2, 1);
  EXPECT_TRUE(Ai_TeamsSeeEachOther(a, b));
  Sim().blockedSight.insert({a, b});
  EXPECT_FALSE(Ai_TeamsSeeEachOther(a, b));
  EXPECT_TRUE(Ai_TeamsSeeEachOther(b, a));
  EXPECT_FALSE(Ai_TeamsSeeEachOther(nullptr, a));
  EXPECT_FALSE(Ai_TeamsSeeEachOther(a, nullptr));
}

// ---------------------------------------------------------------------------
// The table's build with sample teams, and its cache file

namespace fs = std::filesystem;

// A world of the given tiles with the four sample teams (player 0 and 1, each a foot team
// of kind 0 and a vehicle team of kind 33 or 34) and its cache folder. Placements move the
// teams; the table's own path is `Path(name)` without the ".los".
class VisibilityBuild : public ::testing::Test {
 protected:
  void Make(i32 tilesWide, i32 tilesHigh) {
    world_ = std::make_unique<AiWorld>(tilesWide, tilesHigh, true);
    Ai_SetVisibilityTableBlank(false);
    Sim().placeSetsTile = true;
    foot0_ = world_->AddTeam(0, 0, 0, 1, 0);
    vehicle0_ = world_->AddTeam(0, 1, 0, 10, 33);
    foot1_ = world_->AddTeam(1, 0, 1, 1, 0);
    vehicle1_ = world_->AddTeam(1, 1, 1, 10, 34);
  }
  void TearDown() override { g_losRebuild = 0; }
  std::string Path(const char* name) const { return (dir_.path() / name).string(); }
  static std::string Los(const std::string& path) { return path + ".los"; }

  // The cells of a check's two tiles, and their Chebyshev distance.
  static i32 CellX(u32 tile) { return static_cast<i32>(tile) % g_mapWidth / 3; }
  static i32 CellY(u32 tile) { return static_cast<i32>(tile) / g_mapWidth / 3; }
  static i32 CellDistance(u32 a, u32 b) {
    return std::max(std::abs(CellX(a) - CellX(b)), std::abs(CellY(a) - CellY(b)));
  }
  static i32 Bits(i32 x, i32 y, i32 o, i32 t) {
    const u8* set = g_aiCells[y * g_aiGridWidth + x].visibility[o][t];
    i32 n = 0;
    for (i32 i = 0; i < Ai_CellBitSetBytes(); ++i) n += static_cast<i32>(std::bitset<8>(set[i]).count());
    return n;
  }
  static bool Sees(i32 ax, i32 ay, i32 o, i32 t, i32 bx, i32 by) {
    return Ai_CellBitSetHas(g_aiCells[ay * g_aiGridWidth + ax].visibility[o][t], bx, by);
  }
  // Every cell's four sets in file order.
  static std::string TableBytes() {
    std::string out;
    for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i)
      for (auto& row : g_aiCells[i].visibility)
        for (const u8* set : row) out.append(reinterpret_cast<const char*>(set), static_cast<size_t>(Ai_CellBitSetBytes()));
    return out;
  }

  tqvm_test::TempFolder dir_{"los"};
  std::unique_ptr<AiWorld> world_;
  Team* foot0_ = nullptr;
  Team* vehicle0_ = nullptr;
  Team* foot1_ = nullptr;
  Team* vehicle1_ = nullptr;
};

// 3 x 3 cells whose sight lines all fail: the neighbours count by distance alone, and
// only the 32 ordered pairs two cells apart are tested, once per set.
TEST_F(VisibilityBuild, ThreeByThreeCellsTestOnlyPairsTwoApart) {
  Make(9, 9);
  Sim().sightLine = [](u32, u32) { return false; };
  ASSERT_TRUE(Ai_LoadStrategicGrid(Path("three").c_str()));
  for (i32 o = 0; o < 2; ++o)
    for (i32 t = 0; t < 2; ++t) {
      SCOPED_TRACE(testing::Message() << "set " << o << t);
      EXPECT_EQ(Bits(1, 1, o, t), 9);
      EXPECT_EQ(Bits(1, 0, o, t), 6);
      EXPECT_EQ(Bits(0, 1, o, t), 6);
      EXPECT_EQ(Bits(0, 0, o, t), 4);
      EXPECT_EQ(Bits(2, 2, o, t), 4);
    }
  ASSERT_EQ(Sim().sightChecks.size(), 128u);
  using Pair = std::pair<const Team*, const Team*>;
  std::map<Pair, i32> pairs;
  for (const SimDouble::SightCheck& c : Sim().sightChecks) {
    EXPECT_EQ(CellDistance(c.fromTile, c.toTile), 2) << c.fromTile << " " << c.toTile;
    EXPECT_TRUE(c.bothPlaced);
    ++pairs[{c.observer, c.target}];
  }
  EXPECT_EQ((pairs[Pair(foot0_, foot1_)]), 32);
  EXPECT_EQ((pairs[Pair(foot0_, vehicle1_)]), 32);
  EXPECT_EQ((pairs[Pair(vehicle0_, foot1_)]), 32);
  EXPECT_EQ((pairs[Pair(vehicle0_, vehicle1_)]), 32);
  // Both teams came off the map after every test.
  EXPECT_EQ(Sim().lifts, 256);
  EXPECT_TRUE(Sim().onMap.empty());
  // The file: 9 cells of 4 sets of 2 bytes.
  EXPECT_EQ(fs::file_size(Los(Path("three"))), 72u);
}

// The observer stands on the sub-tile of its cell toward the target, the target on the
// opposite one: the first test, (0, 0) on (0, 2) (the first ring cell inside the grid),
// takes sub-tiles S and N, tiles (1, 2) and (1, 6); (0, 0) on (2, 0) E and W, tiles (2, 1)
// and (6, 1); (0, 0) on (2, 2) SE and NW, tiles (2, 2) and (6, 6).
TEST_F(VisibilityBuild, TeamsFaceEachOtherFromTheSubTilesBetweenThem) {
  Make(9, 9);
  std::vector<std::pair<u32, u32>> tiles;
  Sim().sightLine = [&](u32 from, u32 to) {
    tiles.emplace_back(from, to);
    return false;
  };
  ASSERT_TRUE(Ai_LoadStrategicGrid(Path("three").c_str()));
  ASSERT_FALSE(tiles.empty());
  EXPECT_EQ(tiles.front(), std::make_pair(2u * 9 + 1, 6u * 9 + 1));
  // Facing the way to the other: S (4) and N (0) for the first test.
  EXPECT_EQ(Sim().sightChecks.front().observerFacing, 4);
  EXPECT_EQ(Sim().sightChecks.front().targetFacing, 0);
  const auto has = [&](u32 from, u32 to) {
    return std::find(tiles.begin(), tiles.end(), std::make_pair(from, to)) != tiles.end();
  };
  EXPECT_TRUE(has(1 * 9 + 2, 1 * 9 + 6));
  EXPECT_TRUE(has(2 * 9 + 2, 6 * 9 + 6));
}

// The build places its samples only as trials and puts each team back as it found it:
// at a battle start they still go to their own places afterwards.
TEST_F(VisibilityBuild, PlacesOnlyInTrialsAndPutsTheTeamsBack) {
  Make(9, 9);
  foot0_->facing = 6;
  vehicle1_->facing = 1;
  ASSERT_TRUE(Ai_LoadStrategicGrid(Path("three").c_str()));
  EXPECT_GT(Sim().placed.size(), 0u);
  EXPECT_EQ(Sim().placementsOutsideTrials, 0);
  EXPECT_FALSE(Sim().inTrials);
  EXPECT_EQ(foot0_->tile, static_cast<u32>(world_->Tile(0, 0)));
  EXPECT_EQ(foot0_->facing, 6);
  EXPECT_EQ(vehicle1_->tile, static_cast<u32>(world_->Tile(1, 1)));
  EXPECT_EQ(vehicle1_->facing, 1);
}

// A foot team that sees a foot team settles the other three sets of the pair, and a pair
// seen from one side is not tested from the other.
TEST_F(VisibilityBuild, FootToFootSightSettlesTheOtherSetsWithoutATest) {
  Make(9, 9);
  Sim().blockedSight = {{vehicle0_, foot1_}, {vehicle0_, vehicle1_}, {foot0_, vehicle1_}};
  ASSERT_TRUE(Ai_LoadStrategicGrid(Path("three").c_str()));
  for (i32 o = 0; o < 2; ++o)
    for (i32 t = 0; t < 2; ++t) EXPECT_EQ(Bits(0, 0, o, t), 9) << o << t;
  // 16 unordered pairs two cells apart, each tested once, foot on foot.
  ASSERT_EQ(Sim().sightChecks.size(), 16u);
  for (const auto& c : Sim().sightChecks) {
    EXPECT_EQ(c.observer, foot0_);
    EXPECT_EQ(c.target, foot1_);
  }
}

// A cell behind a hidden cell is hidden without a test: on a row of five cells, each
// observer tests only the cells two apart (6 per set), never three or four.
TEST_F(VisibilityBuild, CellsBehindAHiddenCellAreNotTested) {
  Make(15, 3);
  Sim().sightLine = [](u32, u32) { return false; };
  ASSERT_TRUE(Ai_LoadStrategicGrid(Path("row").c_str()));
  EXPECT_EQ(Sim().sightChecks.size(), 24u);
  for (const auto& c : Sim().sightChecks) EXPECT_EQ(CellDistance(c.fromTile, c.toTile), 2);
  EXPECT_EQ(Bits(0, 0, 0, 0), 2);
  EXPECT_EQ(Bits(2, 0, 1, 1), 3);
}

// Off the axes and diagonals a cell is in the shadow only when both its neighbours toward
// the observer are hidden: from (0, 0), cell (3, 1) lies behind (2, 1) (straight) and
// (2, 0) (diagonal). With one of them hidden it is still tested, and seen.
TEST_F(VisibilityBuild, AShadowNeedsBothNeighboursHidden) {
  for (const i32 hiddenY : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "hidden (2, " << hiddenY << ")");
    Make(12, 9);
    const auto is = [](u32 tile, i32 x, i32 y) { return CellX(tile) == x && CellY(tile) == y; };
    Sim().sightLine = [&](u32 from, u32 to) {
      return !((is(from, 0, 0) && is(to, 2, hiddenY)) || (is(to, 0, 0) && is(from, 2, hiddenY)));
    };
    ASSERT_TRUE(Ai_LoadStrategicGrid(Path(hiddenY ? "pillar1" : "pillar0").c_str()));
    EXPECT_FALSE(Sees(0, 0, 0, 0, 2, hiddenY));
    EXPECT_TRUE(Sees(0, 0, 0, 0, 3, 1));
    world_.reset();
  }
}

// In a cell of two building tiles the foot teams stand in for the vehicles: as targets of
// every set and as observers of the vehicle sets.
TEST_F(VisibilityBuild, FootTeamsStandInForVehiclesInBuildingCells) {
  Make(9, 9);
  Sim().buildingAt = {{6 * 9 + 6, 4}, {6 * 9 + 7, 4}};  // cell (2, 2)
  Sim().sightLine = [](u32, u32) { return false; };
  ASSERT_TRUE(Ai_LoadStrategicGrid(Path("three").c_str()));
  i32 into = 0, outOf = 0;
  for (const auto& c : Sim().sightChecks) {
    if (CellX(c.toTile) == 2 && CellY(c.toTile) == 2) {
      ++into;
      EXPECT_EQ(c.target, foot1_);
    }
    if (CellX(c.fromTile) == 2 && CellY(c.fromTile) == 2) {
      ++outOf;
      EXPECT_EQ(c.observer, foot0_);
    }
  }
  EXPECT_EQ(into, 20);  // five observer cells two apart, four sets
  EXPECT_EQ(outOf, 20);
}

// A placement that fails fails the test; whatever was placed comes off again.
TEST_F(VisibilityBuild, AFailedPlacementFailsTheTestAndLiftsWhatWasPlaced) {
  Make(9, 9);
  Sim().cannotPlace = {foot1_};
  ASSERT_TRUE(Ai_LoadStrategicGrid(Path("three").c_str()));
  EXPECT_EQ(Bits(0, 0, 0, 0), 4);  // neighbours only
  EXPECT_EQ(Bits(0, 0, 1, 1), 9);  // the vehicles see each other
  EXPECT_TRUE(Sim().onMap.empty());
  i32 placedOk = 0;
  for (const auto& p : Sim().placed)
    if (p.first != foot1_) ++placedOk;
  EXPECT_EQ(Sim().lifts, placedOk);
}

// The progress text after each observer set: row, column, row x map width / 3 + column,
// and the map width / 3 x height / 3, through the message panel's trace line.
TEST_F(VisibilityBuild, ShowsItsProgressAfterEachSet) {
  const fs::path trace = dir_.path() / "trace.txt";
  setenv("TQVM_DISPLAY", "headless", 1);
  setenv("TQVM_TRACE", trace.c_str(), 1);
  ASSERT_TRUE(sys::init());
  Make(9, 9);
  const bool built = Ai_LoadStrategicGrid(Path("three").c_str());
  unsetenv("TQVM_TRACE");
  sys::init();
  ASSERT_TRUE(built);
  std::vector<std::string> panels;
  for (const std::string& line : tqvm_test::ReadLines(trace))
    if (line.rfind("message panel ", 0) == 0) panels.push_back(line);
  ASSERT_EQ(panels.size(), 36u);
  EXPECT_EQ(panels[0], "message panel text=\"Row 0, Column 0 - 0 out of 9\"");
  EXPECT_EQ(panels[3], "message panel text=\"Row 0, Column 0 - 0 out of 9\"");
  EXPECT_EQ(panels[4 * 5], "message panel text=\"Row 1, Column 2 - 5 out of 9\"");
  EXPECT_EQ(panels[35], "message panel text=\"Row 2, Column 2 - 8 out of 9\"");
  // The pump after each row, each set, and around the writing.
  EXPECT_EQ(Sim().pumps, 3 + 36 + 2);
}

// 30 x 20 cells split by a wall between cell rows 9 and 10 (tile rows 29 and 30): the
// rebuild writes 180,000 bytes, keeps the old file as ".los.old", and what a foot team
// sees is what testing every pair would give, with fewer tests.
TEST_F(VisibilityBuild, RebuildOfAWalledMap) {
  Make(90, 60);
  Sim().sightLine = [](u32 from, u32 to) { return (from / 90 < 30) == (to / 90 < 30); };
  const std::string path = Path("walled");
  ASSERT_TRUE(tqvm_test::WriteFile(Los(path), "the previous table"));
  g_losRebuild = 1;
  ASSERT_TRUE(Ai_LoadStrategicGrid(path.c_str()));
  g_losRebuild = 0;
  EXPECT_EQ(tqvm_test::ReadFile(Los(path) + ".old"), "the previous table");
  const std::string file = tqvm_test::ReadFile(Los(path));
  ASSERT_EQ(file.size(), 180000u);
  EXPECT_EQ(static_cast<u8>(file[0]) & 1, 1);
  EXPECT_EQ(file, TableBytes());

  i64 footTests = 0;
  for (const auto& c : Sim().sightChecks) footTests += c.observer == foot0_ && c.target == foot1_;
  EXPECT_LT(static_cast<i64>(Sim().sightChecks.size()), 4 * 600 * 599);
  EXPECT_LT(footTests, 600 * 599);
  for (i32 ay = 0; ay < 20; ++ay)
    for (i32 ax = 0; ax < 30; ++ax)
      for (i32 by = 0; by < 20; ++by)
        for (i32 bx = 0; bx < 30; ++bx) {
          const bool near = std::max(std::abs(ax - bx), std::abs(ay - by)) <= 1;
          const bool sameSide = (ay < 10) == (by < 10);
          ASSERT_EQ(Sees(ax, ay, 0, 0, bx, by), near || sameSide)
              << "(" << ax << ", " << ay << ") on (" << bx << ", " << by << ")";
          for (i32 o = 0; o < 2; ++o)
            for (i32 t = 0; t < 2; ++t)
              ASSERT_EQ(Sees(ax, ay, o, t, bx, by), Sees(bx, by, t, o, ax, ay));
        }

  // The next load reads the file as it is, without a test.
  Sim().sightChecks.clear();
  ASSERT_TRUE(Ai_LoadStrategicGrid(path.c_str()));
  EXPECT_TRUE(Sim().sightChecks.empty());
  EXPECT_EQ(TableBytes(), file);
}

// The cache of a 30 x 30-tile map (100 cells, 13 bytes a set) that is missing or a byte
// short is built at the load and written; the next load reads it without a test.
TEST_F(VisibilityBuild, AMissingOrShortCacheIsBuiltAndWritten) {
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present ? "a byte short" : "missing");
    Make(30, 30);
    const std::string path = Path(present ? "short" : "missing");
    if (present) {
      ASSERT_TRUE(tqvm_test::WriteFile(Los(path), std::string(5199, '\xff')));
    }
    ASSERT_TRUE(Ai_LoadStrategicGrid(path.c_str()));
    EXPECT_GT(Sim().sightChecks.size(), 0u);
    EXPECT_EQ(fs::file_size(Los(path)), 5200u);
    const std::string built = TableBytes();
    EXPECT_EQ(tqvm_test::ReadFile(Los(path)), built);
    Sim().sightChecks.clear();
    ASSERT_TRUE(Ai_LoadStrategicGrid(path.c_str()));
    EXPECT_TRUE(Sim().sightChecks.empty());
    EXPECT_EQ(TableBytes(), built);
    world_.reset();
  }
}

// A file of the right size is taken as it is (no header to tell more).
TEST_F(VisibilityBuild, AFileOfTheRightSizeIsReadInFileOrder) {
  Make(9, 9);
  std::string bytes(72, '\0');
  bytes[1 * 8 + 2 * 2] = 0x20;  // cell (1, 0), set [1][0]: bit 5, cell (2, 1)
  const std::string path = Path("given");
  ASSERT_TRUE(tqvm_test::WriteFile(Los(path), bytes));
  ASSERT_TRUE(Ai_LoadStrategicGrid(path.c_str()));
  EXPECT_TRUE(Sim().sightChecks.empty());
  EXPECT_TRUE(Sees(1, 0, 1, 0, 2, 1));
  EXPECT_EQ(Bits(1, 0, 1, 0), 1);
  EXPECT_EQ(Bits(0, 0, 0, 0), 0);
}

// A bare map name (as the start placement gives it) finds its cache beside the file the
// loaded map came from.
TEST_F(VisibilityBuild, ABareNameLiesBesideTheLoadedMapsFile) {
  Make(9, 9);
  const std::string saved = g_mapFilePath;
  std::snprintf(g_mapFilePath, sizeof g_mapFilePath, "%s", (dir_.path() / "Small.txt").c_str());
  const bool loaded = Ai_LoadStrategicGrid("Small");
  std::snprintf(g_mapFilePath, sizeof g_mapFilePath, "%s", saved.c_str());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(fs::file_size(dir_.path() / "Small.los"), 72u);
}

// A Maps folder that cannot be written keeps the built table in memory.
TEST_F(VisibilityBuild, AReadOnlyFolderKeepsTheTableInMemory) {
  Make(9, 9);
  const fs::path folder = dir_.path() / "Maps";
  fs::create_directories(folder);
  tqvm_test::ReadOnlyFolder readOnly(folder);
  if (!readOnly.effective()) GTEST_SKIP() << "the folder stays writable here";
  const std::string path = (folder / "three").string();
  ASSERT_TRUE(Ai_LoadStrategicGrid(path.c_str()));
  EXPECT_FALSE(fs::exists(Los(path)));
  EXPECT_EQ(Bits(1, 1, 0, 0), 9);
  EXPECT_EQ(Bits(0, 0, 1, 1), 9);
}

// Without a vehicle team of player 1 no table can be had: the load is false, nothing is
// written or renamed, and every cell owns four empty sets.
TEST_F(VisibilityBuild, NoVehicleSampleLeavesTheOldFileAndEmptySets) {
  for (const bool rebuild : {false, true}) {
    SCOPED_TRACE(rebuild ? "rebuild" : "load");
    Make(9, 9);
    vehicle1_->teamKind = 0;
    const std::string path = Path("old");
    ASSERT_TRUE(tqvm_test::WriteFile(Los(path), "short old table"));
    g_losRebuild = rebuild ? 1 : 0;
    EXPECT_FALSE(Ai_LoadStrategicGrid(path.c_str()));
    g_losRebuild = 0;
    EXPECT_EQ(tqvm_test::ReadFile(Los(path)), "short old table");
    EXPECT_FALSE(fs::exists(Los(path) + ".old"));
    EXPECT_TRUE(Sim().sightChecks.empty());
    ASSERT_EQ(g_aiGridWidth * g_aiGridHeight, 9);
    for (i32 i = 0; i < 9; ++i)
      for (auto& row : g_aiCells[i].visibility)
        for (const u8* set : row) {
          ASSERT_NE(set, nullptr);
          EXPECT_EQ(Bytes(set), std::vector<u8>(2, 0));
        }
    world_.reset();
  }
}

// The team array ends at the first record of kind -1: a vehicle team behind it is none.
TEST_F(VisibilityBuild, TheTeamArrayEndsAtAnUnusedRecord) {
  Make(9, 9);
  vehicle1_->teamKind = 0;
  Team* gap = world_->AddTeam(1, 2, 2, 1, 0);
  gap->teamKind = 0xFFFFFFFFu;
  world_->AddTeam(1, 2, 1, 10, 35);
  EXPECT_FALSE(Ai_LoadStrategicGrid(Path("ended").c_str()));
}

}  // namespace
