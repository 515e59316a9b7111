// Level, grade and rating scales and the small integer arithmetic.
#include <gtest/gtest.h>

#include "core/int_helpers.h"

namespace {

// Twenty limits cut the scale into 21 bands, so levels holds one entry more than limits and
// levels[i + 1] stays in range at the last limit. Each limit is tried from both sides: 36 gives 0,
// 37 gives 7.
TEST(Scales, TraitToLevelAtEveryLimit) {
  // Below a limit gives its level; the limit itself gives the next one.
  const i32 limits[20] = {37,  82,  115, 141, 163, 182, 199, 215, 230, 244,
                          257, 270, 284, 299, 315, 332, 351, 373, 399, 432};
  const u32 levels[21] = {0,  7,  13, 20, 26, 33,  39,  45,  52,  58, 64,
                          71, 77, 84, 90, 97, 103, 110, 116, 122, 127};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(INT_TraitToLevel(limits[i] - 1), levels[i]) << limits[i] - 1;
    EXPECT_EQ(INT_TraitToLevel(limits[i]), levels[i + 1]) << limits[i];
  }
  // Values beyond the table take the end bands: a negative trait gives the lowest level, anything
  // from 432 up gives 127.
  EXPECT_EQ(INT_TraitToLevel(-40), 0u);
  EXPECT_EQ(INT_TraitToLevel(511), 127u);
}

// The answer is the highest trait of its band, one below the next limit of the opposite scale:
// level 7 gives 81, and 82 would already read back as level 13. Changing either table without the
// other breaks the round trip below.
TEST(Scales, LevelToTraitAtEveryLimit) {
  const i32 limits[20] = {2, 8, 14, 21, 27, 34, 40, 46, 53, 59, 65, 72, 78, 85, 91, 98, 104, 111,
                          117, 123};
  const u32 traits[21] = {0,   81,  114, 140, 162, 181, 198, 214, 229, 243, 256,
                          269, 283, 298, 314, 331, 350, 372, 398, 431, 476};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(INT_LevelToTrait(limits[i] - 1), traits[i]) << limits[i] - 1;
    EXPECT_EQ(INT_LevelToTrait(limits[i]), traits[i + 1]) << limits[i];
  }
  EXPECT_EQ(INT_LevelToTrait(127), 476u);
  // A trait read back from its level lands in the same level.
  for (i32 v = 37; v < 512; v += 7)
    EXPECT_EQ(INT_TraitToLevel(static_cast<i32>(INT_LevelToTrait(static_cast<i32>(INT_TraitToLevel(v))))),
              INT_TraitToLevel(v))
        << v;
}

// Upper limits are inclusive: 10 is still grade 1 and 11 is grade 2. Only zero gets grade 0; a
// negative value gets 1.
TEST(Scales, ValueToGrade) {
  struct Case {
    i32 v;
    u32 grade;
  };
  const Case cases[] = {{0, 0},    {-5, 1},   {1, 1},    {10, 1},   {11, 2},  {20, 2},  {21, 3},
                        {40, 3},   {41, 4},   {70, 4},   {71, 5},   {160, 5}, {161, 6}, {220, 6},
                        {221, 7},  {290, 7},  {291, 8},  {370, 8},  {371, 9}, {460, 9}, {461, 10},
                        {5000, 10}};
  for (const Case& c : cases) EXPECT_EQ(INT_ValueToGrade(c.v), c.grade) << c.v;
}

// The result is the arcsine of a / b in hundredths of a radian, cut toward zero: 1 / 2 is 0.5236,
// giving 52, and -1 / 2 gives -52.
TEST(Arithmetic, ArcSin100) {
  struct Case {
    i32 a, b, result;
  };
  const Case cases[] = {
      {0, 5, 0},     {-1, 2, -52},  {1, 2, 52},    {1, 1, 157},  {-1, 1, -157}, {99, 100, 142},
      {39, 100, 40}, {38, 100, 38}, {70, 100, 77}, {1, 3, 33},   {-1, 3, -33},
      // Ratios past 1, and b = 0, take the end of the table.
      {3, 2, 157},   {-3, 2, -157}, {5, 0, 157},
  };
  for (const Case& c : cases) EXPECT_EQ(INT_ArcSin100(c.a, c.b), c.result) << c.a << " / " << c.b;
}

// The root is neither floored nor rounded to nearest: 5 gives 3 and 110 gives 11, yet 10 gives 3.
// A negative input comes back unchanged. Squaring the largest root, 46341, overflows i32.
TEST(Arithmetic, ISqrt) {
  struct Case {
    i32 v, root;
  };
  const Case cases[] = {{-5, -5}, {0, 0},   {1, 1},    {2, 2},    {3, 2},   {4, 2},
                        {5, 3},   {9, 3},   {10, 3},   {11, 4},   {15, 4},  {16, 4},
                        {17, 4},  {99, 10}, {100, 10}, {110, 11}, {111, 11},
                        {2147483647, 46341}};
  for (const Case& c : cases) EXPECT_EQ(INT_ISqrt(c.v), c.root) << c.v;
}

// The longer side must come first: 100, 200 gives 0 rather than a length.
TEST(Arithmetic, ApproxHypot) {
  struct Case {
    i32 a, b;
    u32 length;
  };
  const Case cases[] = {
      {256, 0, 256},    {256, 16, 257},   {256, 128, 288},  {256, 256, 364},
      {1024, 576, 1176}, {1024, 704, 1248}, {1024, 960, 1792}, {100, 200, 0},
      {0, 5, 0},        {100, -1, 100}, {100, -7, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(INT_ApproxHypot(c.a, c.b), c.length) << c.a << ", " << c.b;
}

TEST(Predicates, ClassesCodesNationsAndSlots) {
  // The counter is an int because a u8 would wrap at 255 and never end the loop.
  for (int c = 0; c < 256; ++c) {
    u8 code = static_cast<u8>(c);
    EXPECT_EQ(INT_IsBonusTeamClass(code), c == 10 || c == 18 || c == 20) << c;
    EXPECT_EQ(INT_IsClass6or7(code), c == 6 || c == 7) << c;
    EXPECT_EQ(INT_IsClass8(code), c == 8) << c;
    EXPECT_EQ(INT_IsClass9(code), c == 9) << c;
    EXPECT_EQ(INT_IsCodeNot025(code), !(c == 0 || c == 2 || c == 5)) << c;
  }
  EXPECT_EQ(INT_NationIndex("US"), 0);
  EXPECT_EQ(INT_NationIndex("GE"), 5);
  EXPECT_EQ(INT_NationIndex("JA"), 7);
  // Unknown, empty and null codes share index 0 with "US", so 0 alone doesn't prove a match.
  EXPECT_EQ(INT_NationIndex("XX"), 0);
  EXPECT_EQ(INT_NationIndex(""), 0);
  EXPECT_EQ(INT_NationIndex(nullptr), 0);
  // Slots 0 to 9 alternate 0 and 1, slot 10 answers 10, and later ones -1.
  const i8 parity[13] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 10, -1, -1};
  for (u8 slot = 0; slot < 13; ++slot) EXPECT_EQ(INT_PlayerSlotParity(slot), parity[slot]) << +slot;
  EXPECT_EQ(INT_PlayerSlotParity(255), -1);
}

}  // namespace
