// The data folders seen from outside: a folder missing from the installation stops the
// start with its name in the message; folders in another case are found.
#include "support/install_fixture.h"
#include "support/library_text.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tqvm_test;

struct MissingCase {
  const char* name;
  const char* remove;  // below the game folder
  const char* folder;  // as the message names it
  friend void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }
};

class MissingDataFolder : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingDataFolder, StopsTheStartNamingTheFolder) {
  const MissingCase& c = GetParam();
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  fs::remove_all(inst->game / c.remove);

  const std::string format = RawLibraryText(*inst, 31125);
  // The message takes the folder's name and nothing else.
  ASSERT_NE(format.find("%s"), std::string::npos);
  ASSERT_EQ(format.find('%'), format.rfind('%'));
  char expected[1024];
  std::snprintf(expected, sizeof expected, format.c_str(), c.folder);

  RunResult r = RunProgram(*inst, {.script = "wait 100\nclose\nbox yes\n"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  std::vector<std::string> boxes = r.LinesStartingWith("box ");
  ASSERT_EQ(boxes.size(), 1u) << r.output;
  EXPECT_NE(boxes[0].find("text=\"" + TraceEscaped(expected) + "\""), std::string::npos) << boxes[0];
  EXPECT_TRUE(r.HasLine("init 15"));
  EXPECT_FALSE(r.HasLine("init 16"));
  EXPECT_TRUE(r.HasLine("shutdown 14"));
}

const MissingCase kMissingCases[] = {
    {"Maps", "Maps", "Maps\\"},
    {"Help", "Data/HELP", "\\Data\\HELP\\"},
    {"SaveTemp", "Games/Save/Temp", "Games\\Save\\Temp\\"},
};
INSTANTIATE_TEST_SUITE_P(Table, MissingDataFolder, ::testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataFolders, FoldersInAnotherCaseAreFound) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  fs::rename(inst->game / "Maps", inst->game / "MAPS");
  fs::rename(inst->game / "Games" / "Save", inst->game / "Games" / "save");

  RunResult r = RunProgram(*inst, {.script = "wait 100\nclose\nbox yes\n"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.HasLine("init 25"));
  EXPECT_EQ(r.LinesStartingWith("box ").size(), 1u);  // only the quit question
}

}  // namespace
