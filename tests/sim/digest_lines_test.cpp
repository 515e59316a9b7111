// Digest lines: a line at clock 0 and whenever the clock reaches the next multiple of the
// interval, each the clock and the battle digest; the end line hashes every line.
#include <gtest/gtest.h>

#include "core/random.h"
#include "data/data.h"
#include "sim/sim.h"
#include "sim/saved_unit_tables.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// One player with two soldiers and a team, the clock at 0; everything put back after.
class DigestLinesTest : public ::testing::Test {
 protected:
  sim_test::SavedUnitTables saved_;
  void SetUp() override {
    savedClock_ = g_battleClock;
    g_battleClock = 0;
    savedSeed_ = Rand_GetSeed();
    Rand_SetSeed(3);
    Install(soldiers_, teams_);
  }
  void TearDown() override {
    g_battleClock = savedClock_;
    Rand_SetSeed(savedSeed_);
  }

  static void Install(std::vector<Soldier>& soldiers, std::vector<Team>& teams) {
    g_soldiers[0] = soldiers.data();
    g_soldierCount[0] = 2;
    g_teams[0] = teams.data();
    g_teamCount[0] = 1;
    g_teamCapacity[0] = 1;
  }

  // The lines written while the clock visits each of the clocks in turn.
  static std::vector<std::string> Play(DigestLines* lines, const std::vector<i32>& clocks) {
    std::vector<std::string> out;
    for (i32 clock : clocks) {
      g_battleClock = clock;
      char line[kDigestLineSize];
      if (COM_DigestLineIfDue(lines, line)) out.push_back(line);
    }
    return out;
  }

  i32 savedClock_ = 0;
  u32 savedSeed_ = 0;
  std::vector<Soldier> soldiers_ = std::vector<Soldier>(2);
  std::vector<Team> teams_ = std::vector<Team>(1);
};

std::vector<i32> Clocks(i32 from, i32 to, i32 step) {
  std::vector<i32> clocks;
  for (i32 c = from; c <= to; c += step) clocks.push_back(c);
  return clocks;
}

// The clock of each line, the text before its first blank.
std::vector<i32> LineClocks(const std::vector<std::string>& lines) {
  std::vector<i32> clocks;
  for (const std::string& line : lines) clocks.push_back(std::stoi(line.substr(0, line.find(' '))));
  return clocks;
}

struct CadenceCase {
  const char* name;
  i32 interval;
  i32 step;  // the clock step
  i32 last;  // the last clock visited
  std::vector<i32> expected;
};

void PrintTo(const CadenceCase& c, std::ostream* os) { *os << c.name; }

class DigestLineCadence : public DigestLinesTest,
                          public ::testing::WithParamInterface<CadenceCase> {};

TEST_P(DigestLineCadence, LinesFallAtTheMultiplesTheClockReaches) {
  const CadenceCase& c = GetParam();
  DigestLines lines;
  COM_StartDigestLines(&lines, c.interval);
  EXPECT_EQ(LineClocks(Play(&lines, Clocks(0, c.last, c.step))), c.expected);
  EXPECT_EQ(lines.count, c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cadence, DigestLineCadence,
    ::testing::Values(
        CadenceCase{"EveryHundredOnAClockOfOne", 100, 1, 300, {0, 100, 200, 300}},
        CadenceCase{"OneShortOfTheNextMultiple", 100, 1, 299, {0, 100, 200}},
        // 98 + 7 = 105 passes 100; 196 + 7 = 203 passes 200.
        CadenceCase{"AJumpingClockWritesAtTheClockReached", 100, 7, 210, {0, 105, 203}},
        CadenceCase{"IntervalOneEveryClock", 1, 1, 3, {0, 1, 2, 3}},
        CadenceCase{"IntervalZeroNone", 0, 1, 300, {}},
        CadenceCase{"NegativeIntervalNone", -5, 1, 30, {}}),
    [](const ::testing::TestParamInfo<CadenceCase>& info) { return std::string(info.param.name); });

TEST_F(DigestLinesTest, ALineIsTheClockAndSixteenHexDigits) {
  DigestLines lines;
  COM_StartDigestLines(&lines, 100);
  const std::vector<std::string> out = Play(&lines, {0, 100});
  ASSERT_EQ(out.size(), 2u);
  for (const std::string& line : out) {
    const size_t blank = line.find(' ');
    ASSERT_NE(blank, std::string::npos) << line;
    const std::string hex = line.substr(blank + 1);
    EXPECT_EQ(hex.size(), 16u) << line;
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << line;
  }
  EXPECT_EQ(out[0].substr(0, 2), "0 ");
  EXPECT_EQ(out[1].substr(0, 4), "100 ");
  // Only the clock changed between the two lines, and the clock enters the digest.
  EXPECT_NE(out[0].substr(2), out[1].substr(4));
}

TEST_F(DigestLinesTest, EqualBattlesInOtherMemoryGiveEqualLines) {
  DigestLines first;
  COM_StartDigestLines(&first, 100);
  const std::vector<std::string> here = Play(&first, Clocks(0, 200, 50));
  char endHere[kDigestLineSize];
  COM_DigestEndLine(&first, endHere);

  std::vector<Soldier> soldiers(2);
  std::vector<Team> teams(1);
  Install(soldiers, teams);
  DigestLines second;
  COM_StartDigestLines(&second, 100);
  EXPECT_EQ(Play(&second, Clocks(0, 200, 50)), here);
  char endThere[kDigestLineSize];
  COM_DigestEndLine(&second, endThere);
  EXPECT_STREQ(endThere, endHere);
}

struct ChangeCase {
  const char* name;
  void (*change)();
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class DigestLineChange : public DigestLinesTest,
                         public ::testing::WithParamInterface<ChangeCase> {};

// A field changed after the first line changes the second line and the end line.
TEST_P(DigestLineChange, ChangesTheLineAndTheEnd) {
  DigestLines plain;
  COM_StartDigestLines(&plain, 100);
  const std::vector<std::string> before = Play(&plain, {0, 100});
  char plainEnd[kDigestLineSize];
  COM_DigestEndLine(&plain, plainEnd);

  DigestLines changed;
  COM_StartDigestLines(&changed, 100);
  std::vector<std::string> after = Play(&changed, {0});
  GetParam().change();
  const std::vector<std::string> rest = Play(&changed, {100});
  after.insert(after.end(), rest.begin(), rest.end());
  char changedEnd[kDigestLineSize];
  COM_DigestEndLine(&changed, changedEnd);

  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  EXPECT_STRNE(changedEnd, plainEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DigestLineChange,
    ::testing::Values(ChangeCase{"SoldierHealth", [] { g_soldiers[0][1].health = 2; }},
                      ChangeCase{"TeamMorale", [] { g_teams[0][0].morale = 40; }},
                      ChangeCase{"GeneratorSeed", [] { Rand_SetSeed(4); }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST_F(DigestLinesTest, TheEndLineHashesTheLinesInOrder) {
  DigestLines none;
  COM_StartDigestLines(&none, 100);
  g_battleClock = 42;
  char end[kDigestLineSize];
  COM_DigestEndLine(&none, end);
  // No line: the hash is the 64-bit FNV-1a offset basis.
  EXPECT_STREQ(end, "end 42 cbf29ce484222325");

  // Each line enters: one line more changes the end line.
  DigestLines one;
  COM_StartDigestLines(&one, 100);
  Play(&one, {0});
  char endOne[kDigestLineSize];
  COM_DigestEndLine(&one, endOne);
  DigestLines two = one;
  Play(&two, {100});
  g_battleClock = 0;
  char endTwo[kDigestLineSize];
  COM_DigestEndLine(&two, endTwo);
  EXPECT_STRNE(endTwo, endOne);
}

}  // namespace
