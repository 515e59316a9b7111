// The game's generator to the last digit (recordings replay with it), its seeding and
// the cursor helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "app/app_local.h"
#include "app/errors_fixture.h"

namespace {

using report_test::ScopedEnv;

// The headless back end on an empty script, without a trace.
bool StartHeadless() {
  ScopedEnv display("TQVM_DISPLAY", "headless");
  ScopedEnv script("TQVM_SCRIPT", "");
  ScopedEnv trace("TQVM_TRACE", "");
  return sys::init();
}

struct DrawCase {
  i32 seed;
  i32 newSeed;
  i32 result;
};

TEST(RandTest, DrawsGiveTheRecordedSeedsAndResults) {
  const DrawCase cases[] = {
      {0, 1, 1},
      {1, 31415622, 24836},
      {12345678, 41036039, 11755},
      // Negative seeds: the halves and remainders truncate toward zero. For -1: hi 0,
      // lo -1, t = -3141, seed = -31410000 - 5621 + 1; -31415620 mod 32767 is -24834.
      {-1, -31415620, 24834},
      {-12345678, -41036037, 11753},
      {INT_MIN, -89265407, 8099},
      {INT_MAX, 57849788, 16033},
  };
  for (const DrawCase& c : cases) {
    Rand_SetSeed(c.seed);
    EXPECT_EQ(Rand_Next(), c.result) << "seed " << c.seed;
    EXPECT_EQ(Rand_GetSeed(), c.newSeed) << "seed " << c.seed;
  }
}

TEST(RandTest, NonNegativeSeedsStepAsOneMultiplication) {
  // A chain from 0 and a spread of large seeds.
  std::vector<i32> seeds;
  Rand_SetSeed(0);
  for (int i = 0; i < 20000; ++i) {
    seeds.push_back(Rand_GetSeed());
    Rand_Next();
  }
  for (i32 s = INT_MAX; s > 100000000; s -= 98765431) seeds.push_back(s);
  for (i32 seed : seeds) {
    Rand_SetSeed(seed);
    const i32 result = Rand_Next();
    const std::int64_t expected = static_cast<std::int64_t>(seed) * 31415621 % 100000000 + 1;
    ASSERT_EQ(Rand_GetSeed(), expected) << "seed " << seed;
    ASSERT_GE(Rand_GetSeed(), 1);
    ASSERT_LE(Rand_GetSeed(), 100000000);
    ASSERT_EQ(result, Rand_GetSeed() % 32767);
  }
}

TEST(RandTest, ResultsStayInRangeForEverySign) {
  for (i32 seed = INT_MIN; seed < INT_MAX - 7654321; seed += 7654321) {
    Rand_SetSeed(seed);
    const i32 result = Rand_Next();
    ASSERT_GE(result, 0) << "seed " << seed;
    ASSERT_LE(result, 32766) << "seed " << seed;
  }
}

TEST(RandTest, SameSeedRepeatsTheSequence) {
  std::vector<i32> first, second;
  Rand_SetSeed(987654);
  for (int i = 0; i < 100; ++i) first.push_back(Rand_Next());
  Rand_SetSeed(987654);
  for (int i = 0; i < 100; ++i) second.push_back(Rand_Next());
  EXPECT_EQ(first, second);
}

// The second generator from its start: state 1, then state x 214013 + 2531011 wrapping
// at 2^32, the result bits 16..30. 1 -> 2745024 (>> 16: 41); the second step already wraps.
TEST(RandAuxTest, FromItsStartGivesTheRuntimeSequence) {
  Rand_ResetAuxForTest();
  const i32 expected[] = {41, 18467, 6334, 26500, 19169};
  for (i32 value : expected) EXPECT_EQ(Rand_Aux(), value);
  Rand_ResetAuxForTest();
}

// Neither generator moves the other: the game seed replays whatever the second draws.
TEST(RandAuxTest, LeavesTheGameSeedAlone) {
  Rand_ResetAuxForTest();
  Rand_SetSeed(1);
  EXPECT_EQ(Rand_Aux(), 41);
  EXPECT_EQ(Rand_GetSeed(), 1);
  EXPECT_EQ(Rand_Next(), 24836);
  Rand_SetSeed(12345678);
  EXPECT_EQ(Rand_Aux(), 18467);
  Rand_ResetAuxForTest();
}

TEST(RandTest, MulModKeepsThirtyTwoBitArithmetic) {
  struct Case {
    i32 a, b, product;
  } const cases[] = {
      {12345678, 87654321, 22374638},  // no wrap: (a * b) mod 100000000
      {0, 87654321, 0},
      {-12345678, 31415621, -41036038},  // the step of Rand_Next before its + 1
      // The cross terms overflow and wrap: 4294510506 becomes -456790.
      {2147479999, 2147479999, 32080001},
  };
  for (const Case& c : cases) EXPECT_EQ(Rand_MulMod8(c.a, c.b), c.product) << c.a << " * " << c.b;
}

TEST(RandTest, SeedFromClockTakesTheMilliseconds) {
  ASSERT_TRUE(StartHeadless());
  sys::sleep_ms(1234);
  const u32 now = sys::millis();
  EXPECT_EQ(Rand_SeedFromClock(), now);
  EXPECT_EQ(Rand_GetSeed(), static_cast<i32>(now));
}

// ---------------------------------------------------------------------------
// Cursor display counter

void SetCursorCount(int target) {
  int count = sys::show_cursor(false);
  while (count < target) count = sys::show_cursor(true);
  while (count > target) count = sys::show_cursor(false);
}

// The counter as it is now, left unchanged.
int CursorCount() {
  const int count = sys::show_cursor(true) - 1;
  sys::show_cursor(false);
  return count;
}

TEST(CursorTest, ForcingEndsAtExactlyShownOrHidden) {
  ASSERT_TRUE(StartHeadless());
  for (int start : {-3, -1, 0, 1, 2}) {
    SetCursorCount(start);
    EXPECT_EQ(App_ForceShowCursor(), 0) << "from " << start;
    EXPECT_EQ(CursorCount(), 0) << "from " << start;
    SetCursorCount(start);
    EXPECT_EQ(App_ForceHideCursor(), -1) << "from " << start;
    EXPECT_EQ(CursorCount(), -1) << "from " << start;
  }
  SetCursorCount(0);
}

}  // namespace
