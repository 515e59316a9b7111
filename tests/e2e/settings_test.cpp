// The settings file through the whole program: where a run finds or creates TQVM.INI
// and what it leaves there after quitting.
#include "support/install_fixture.h"
#include "support/run_program.h"

#include "support/settings_defaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace tqvm_test;


const char kQuit[] = "wait 100\nclose\nbox yes\n";

// The section line, then the keys in any order: a start-up step may set one before the
// shutdown saves the rest.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
  if (!lines.empty()) std::sort(lines.begin() + 1, lines.end());
  return lines;
}

TEST(SettingsFile, AFirstStartCreatesItInTheHomeFolderWithEveryDefault) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  ASSERT_FALSE(fs::exists(inst->game / "TQVM.INI"));
  RunResult r = RunProgram(*inst, {.script = kQuit});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.HasLine("shutdown 14"));
  EXPECT_EQ(Sorted(ReadLines(inst->game / "TQVM.INI")), Sorted(kDefaultFile));
  // The profile folder is never made.
  EXPECT_FALSE(fs::exists(inst->config / "Quorvallen"));

  // The next start reads it back and leaves it as it was.
  const std::string first = ReadFile(inst->game / "TQVM.INI");
  RunResult again = RunProgram(*inst, {.script = kQuit});
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_EQ(ReadFile(inst->game / "TQVM.INI"), first);
}

TEST(SettingsFile, AFileInTheProfileFolderIsUsedAndNoneAppearsInTheHomeFolder) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  // The folders and the file in other cases than the program names them.
  fs::path profile = inst->root.path() / "profile";
  fs::path file = profile / "quorvallen" / "TORVANE VELMONT" / "tqvm.ini";
  ASSERT_TRUE(
      WriteFile(file, "; the player's own note\r\n[tqvm]\r\ngamespeed=2\r\nVolume=-600\r\n"));
  RunResult r =
      RunProgram(*inst, {.script = kQuit, .env = {{"XDG_CONFIG_HOME", profile.string()}}});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(fs::exists(inst->game / "TQVM.INI"));

  std::vector<std::string> lines = ReadLines(file);
  ASSERT_EQ(lines.size(), kDefaultFile.size() + 1);
  // Lines the program does not write keep their CRLF; the ones it wrote end in LF.
  EXPECT_EQ(lines[0], "; the player's own note\r");
  EXPECT_EQ(lines[1], "[tqvm]\r");
  EXPECT_EQ(lines[2], "gamespeed=2");
  EXPECT_EQ(lines[3], "Volume=-600");
  for (const char* expected : {"ScreenX=1024", "SeeEnemyP=2", "PlayerName=Commander"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
}

}  // namespace
