// Shade tables: every pixel value blended toward a colour, and the cache that keeps
// them.
#include <gtest/gtest.h>

#include <string>

#include "gfx/palette.h"

namespace {

struct ShadeCase {
  const char* name;
  bool is555;
  u8 red, green, blue;
  float level;
  u16 pixel, shaded;
};

void PrintTo(const ShadeCase& c, std::ostream* os) { *os << c.name; }

const ShadeCase kShades[] = {
    // Half toward black halves each component, rounding down: 31 -> 15, 63 -> 31.
    {"HalfBlackWhite565", false, 0, 0, 0, 0.5f, 0xFFFF, 0x7BEF},
    {"HalfBlackWhite555", true, 0, 0, 0, 0.5f, 0x7FFF, 0x3DEF},
    {"HalfBlackBlack565", false, 0, 0, 0, 0.5f, 0x0000, 0x0000},
    // Blue 31 half toward red 31: red 15.5 and blue 15.5 both become 15.
    {"HalfRedBlue565", false, 255, 0, 0, 0.5f, 0x001F, 0x780F},
    // A quarter toward white from black: 31 x 0.25 = 7.75 -> 7.
    {"QuarterWhiteBlack555", true, 255, 255, 255, 0.25f, 0x0000, 0x1CE7},
    // From white it stays white: 31 x 0.75 + 7.75 = 31.
    {"QuarterWhiteWhite555", true, 255, 255, 255, 0.25f, 0x7FFF, 0x7FFF},
    {"LevelZeroIsIdentity565", false, 10, 200, 30, 0.0f, 0xE124, 0xE124},
    {"LevelZeroIsIdentity555", true, 10, 200, 30, 0.0f, 0x1234, 0x1234},
    {"LevelOneIsTheTarget565", false, 255, 0, 0, 1.0f, 0x07FF, 0xF800},
    // The target goes through the display's own packing first: green 200 is 25 units
    // on 5-5-5, 50 on 5-6-5.
    {"LevelOneIsTheTarget555", true, 10, 200, 30, 1.0f, 0x0000, 0x0723},
};

class ShadeTableCase : public ::testing::TestWithParam<ShadeCase> {
 protected:
  ~ShadeTableCase() override { dd_SetPixel555(true); }
};

TEST_P(ShadeTableCase, MapsThePixel) {
  const ShadeCase& c = GetParam();
  dd_SetPixel555(c.is555);
  ShadeTable shade;
  Pal_BuildShadeTable(&shade, c.red, c.green, c.blue, c.level);
  ASSERT_NE(shade.table, nullptr);
  EXPECT_EQ(shade.table[c.pixel], c.shaded);
  EXPECT_TRUE(shade.Matches(c.red, c.green, c.blue, c.level));
}

INSTANTIATE_TEST_SUITE_P(Table, ShadeTableCase, ::testing::ValuesIn(kShades),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShadeTable, MatchesOnlyItsColourAndLevel) {
  ShadeTable shade;
  Pal_BuildShadeTable(&shade, 1, 2, 3, 0.5f);
  EXPECT_TRUE(shade.Matches(1, 2, 3, 0.5f));
  EXPECT_FALSE(shade.Matches(0, 2, 3, 0.5f));
  EXPECT_FALSE(shade.Matches(1, 0, 3, 0.5f));
  EXPECT_FALSE(shade.Matches(1, 2, 0, 0.5f));
  EXPECT_FALSE(shade.Matches(1, 2, 3, 0.25f));
}

class ShadeCache : public ::testing::Test {
 protected:
  ~ShadeCache() override { cache.Clear(); }
  ShadeTableCache cache;
};

TEST_F(ShadeCache, GivesTheSameTableForTheSameRequest) {
  const ShadeTable* a = cache.Get(0, 0, 0, 0.5f);
  const ShadeTable* b = cache.Get(0, 0, 0, 0.5f);
  const ShadeTable* c = cache.Get(0, 0, 0, 0.25f);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(cache.count, 2);
  EXPECT_EQ(a->table[0x7FFF], 0x3DEF);
}

// Twenty tables fit; each further distinct one drops the oldest.
TEST_F(ShadeCache, ATwentyFirstTableDropsTheOldest) {
  for (int i = 0; i < 20; ++i) cache.Get(static_cast<u8>(i), 0, 0, 0.5f);
  EXPECT_EQ(cache.count, 20);
  const ShadeTable* newest = cache.Get(20, 0, 0, 0.5f);
  ASSERT_EQ(cache.count, 20);
  EXPECT_EQ(cache.tables[19], newest);
  EXPECT_TRUE(cache.tables[0]->Matches(1, 0, 0, 0.5f));
  for (int i = 0; i < 20; ++i)
    EXPECT_TRUE(cache.tables[i]->Matches(static_cast<u16>(i + 1), 0, 0, 0.5f)) << "slot " << i;
  // The dropped one is built again, and now 1 goes.
  cache.Get(0, 0, 0, 0.5f);
  EXPECT_EQ(cache.count, 20);
  EXPECT_TRUE(cache.tables[0]->Matches(2, 0, 0, 0.5f));
  EXPECT_TRUE(cache.tables[19]->Matches(0, 0, 0, 0.5f));
}

TEST_F(ShadeCache, ClearEmptiesIt) {
  cache.Get(0, 0, 0, 0.5f);
  cache.Get(9, 9, 9, 0.5f);
  cache.Clear();
  EXPECT_EQ(cache.count, 0);
  EXPECT_EQ(cache.tables[0], nullptr);
}

TEST(ShadeCacheAtExit, FreeingThePaletteClearsTheGlobalCache) {
  g_shadeTables.Get(0, 0, 0, 0.5f);
  ASSERT_EQ(g_shadeTables.count, 1);
  Pal_FreePalette();
  EXPECT_EQ(g_shadeTables.count, 0);
}

}  // namespace
