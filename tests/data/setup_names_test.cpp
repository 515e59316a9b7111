// Soldier names drawn from the per-nationality name files of the base data folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "data/map.h"
#include "data/setup.h"
#include "data/game_data.h"

namespace {

namespace fs = std::filesystem;

// Seed 0 draws 1, 24836, 14008, 20239, 7475, ...
class SoldierNames : public ::testing::Test {
 protected:
  // The name flags and the random seed are globals that outlive a test, so both are reset here.
  // Without this, a name marked used by an earlier test would force a redraw and shift the draws
  // that follow.
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    SCN_ClearNameFlags();
    Rand_SetSeed(0);
  }

  void Write(const char* prefix, const std::string& text) {
    ASSERT_TRUE(tqvm_test::WriteFile(folder_.path() / (std::string(prefix) + "Names.txt"), text));
  }

  // The entry starts with a name found in no file, so a pick that leaves the entry untouched
  // cannot pass for a result.
  std::string Pick(i8 nationality) {
    SoldierSetup entry{};
    std::strcpy(entry.name, "Previous");
    SCN_PickSoldierName(nationality, &entry);
    return entry.name;
  }

  // Gives the seed that a number of draws leads to, so a test can tell how many draws a pick made.
  // The running seed is put back, and the call does not disturb the state under test.
  i32 SeedAfterDraws(i32 seed, int draws) {
    const i32 saved = Rand_GetSeed();
    Rand_SetSeed(seed);
    for (int i = 0; i < draws; ++i) Rand_Next();
    const i32 result = Rand_GetSeed();
    Rand_SetSeed(saved);
    return result;
  }

  // Must stay ahead of base_, which takes its path on construction. Members are destroyed in
  // reverse order, so base_ goes before the folder does.
  tqvm_test::TempFolder folder_{"names"};
  tqvm_test::DataFolder base_{0, folder_.path()};
};

const char kThreeNames[] = "3\nAlpha\nBravo\nCharlie\n";

TEST_F(SoldierNames, DrawsTheNumberedLine) {
  Write("US", kThreeNames);
  EXPECT_EQ(Pick(0), "Bravo");  // 1 mod 3 + 1
  EXPECT_EQ(g_nameUsed[2], 1);
  EXPECT_EQ(Rand_GetSeed(), SeedAfterDraws(0, 1));
}

TEST_F(SoldierNames, AllNamesUsedTheSecondDrawStands) {
  Write("US", kThreeNames);
  g_nameUsed[1] = g_nameUsed[2] = g_nameUsed[3] = 1;
  EXPECT_EQ(Pick(0), "Charlie");  // 2 is used; 24836 mod 3 + 1 = 3, not checked again
  EXPECT_EQ(Rand_GetSeed(), SeedAfterDraws(0, 2));
}

TEST_F(SoldierNames, FlagsAreKeptPerNationality) {
  Write("RU", kThreeNames);
  g_nameUsed[2] = 0x01;  // used by nationality 0 only
  // Nationality n owns bit n of each flag: the draw lands on name 2, whose bit 0 does not concern
  // nationality 1, and the pick adds bit 1, giving 0x01 | 0x02 = 0x03.
  EXPECT_EQ(Pick(1), "Bravo");
  EXPECT_EQ(g_nameUsed[2], 0x03);
  SCN_ClearNameFlags();
  EXPECT_EQ(g_nameUsed[2], 0);
}

TEST_F(SoldierNames, UnknownWithoutNamesAndNoDraw) {
  struct Case {
    const char* file;  // null: no file
    i8 nationality;
  };
  const Case cases[] = {{nullptr, 0}, {"0\nAlpha\n", 0}, {"-3\nAlpha\n", 0},
                        {"", 0},      {"3\n\nAlpha\n", 0}, {"3\nAlpha\n", 8},
                        {"3\nAlpha\n", -1}};
  for (const Case& c : cases) {
    fs::remove(folder_.path() / "USNames.txt");
    if (c.file) Write("US", c.file);
    Rand_SetSeed(0);
    EXPECT_EQ(Pick(c.nationality), "Unknown") << (c.file ? c.file : "(no file)");
    // The case with a count of 3 and nationality 0 is left out, because its empty first line is
    // found too late to promise an unchanged seed.
    if (!c.file || c.nationality != 0 || c.file[0] != '3') {
      EXPECT_EQ(Rand_GetSeed(), 0) << (c.file ? c.file : "(no file)");
    }
  }
}

TEST_F(SoldierNames, NameLines) {
  struct Case {
    const char* file;
    i32 seed;
    const char* name;
  };
  const Case cases[] = {
      {"3\nAlpha\n\nCharlie\n", 0, "Alpha"},          // an empty line ends the names
      {"3\r\nAlpha\r\nBravo\r\nCharlie\r\n", 0, "Bravo"},
      {"3\nAlpha\nSmith\tJohn\nCharlie\n", 0, "Smith"},
      {"3\nAlpha\nAbcdefghijklmnopqrstuvwxyz0123\n", 0, "Abcdefghijklmnopqrstuvwxy"},
      {"30\nAlpha\nBravo\n", 1, "Bravo"},            // 24836 mod 30 + 1 = 27: past the end
      {"3\nAlpha\nBravo", 0, "Bravo"},               // no line end at the end of the file
  };
  for (const Case& c : cases) {
    Write("US", c.file);
    Rand_SetSeed(c.seed);
    // The cases share flag 2, which the previous pick may have set. Left set, it would make the
    // next case draw twice.
    SCN_ClearNameFlags();
    EXPECT_EQ(Pick(0), c.name) << c.file;
  }
}

// The name is drawn after the four attribute draws.
TEST_F(SoldierNames, FillingAnEntryDrawsTheNameLast) {
  Write("US", kThreeNames);
  SoldierSetup entry{};
  SCN_FillSoldierEntry(&entry, 0, 4, 0, 10, 3, 2, true);
  // The attribute draws take 1, 24836, 14008 and 20239. Had the name come first, it would have
  // been Bravo.
  EXPECT_STREQ(entry.name, "Charlie");  // 7475 mod 3 + 1
  EXPECT_EQ(g_nameUsed[3], 1);
}

}  // namespace
