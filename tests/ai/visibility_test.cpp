#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

}  // namespace
