// The whole program, headless: start-up order, shutdown order, the stops of start-up
// and the single-instance rule.
#include "platform/platform.h"
#include "support/install_fixture.h"
#include "support/library_text.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace tqvm_test;

std::vector<std::string> Steps(const RunResult& r, const std::string& prefix) {
  return r.LinesStartingWith(prefix + " ");
}

std::vector<std::string> Numbered(const std::string& prefix, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + " " + std::to_string(i));
  return lines;
}

// The settings file as the shutdown leaves it: the section and one line per setting.
void ExpectEverySettingSaved(const fs::path& ini) {
  std::vector<std::string> lines = ReadLines(ini);
  ASSERT_FALSE(lines.empty()) << ini;
  EXPECT_EQ(lines[0], "[TQVM]");
  EXPECT_EQ(lines.size(), 1u + 49u);
}

TEST(Startup, ClosedAtOnceRunsEveryStepInOrderAndExitsZero) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  ASSERT_FALSE(fs::exists(inst->game / "TQVM.INI"));
  RunResult r = RunProgram(*inst, {.script = "wait 100\nclose\nbox yes\n"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(Steps(r, "init"), Numbered("init", 25));
  EXPECT_EQ(Steps(r, "shutdown"), Numbered("shutdown", 14));
  // The loading page is asked for at step 17 and the first screen entered at step 25.
  std::vector<std::string> start;
  for (const std::string& line : r.trace) {
    if (line.rfind("box ", 0) == 0) break;
    start.push_back(line);
  }
  std::vector<std::string> expected = Numbered("init", 25);
  expected.insert(expected.begin() + 17, "screen mode=15");
  // The cursors are loaded at step 11 (slot 0 selected); the focus that the shown
  // window gets is handled at step 20's pump and shows the game's cursor again.
  expected.insert(expected.begin() + 11, "cursor 128");
  expected.insert(expected.begin() + 22, "cursor 128");
  // The sound thread maps the menu banks during step 16.
  expected.insert(expected.begin() + 17, {"sound bank Sound.sfx", "sound bank Music.sfx"});
  expected.push_back("screen first");
  EXPECT_EQ(start, expected);
  // Made at start-up, filled by the shutdown.
  ExpectEverySettingSaved(inst->game / "TQVM.INI");
  // The quit is confirmed first.
  std::string confirm = "box caption=\"" + LibraryText(*inst, 30014) + "\" text=\"" +
                        LibraryText(*inst, 30389) + "\"";
  bool asked = false;
  for (const std::string& line : r.trace) asked |= line.rfind(confirm, 0) == 0;
  EXPECT_TRUE(asked);
}

TEST(Startup, DeclinedQuitKeepsRunningUntilTheNextClose) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  RunResult r = RunProgram(*inst, {.script = "box no\nbox yes\nwait 100\nclose\nwait 100\nclose\n"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.LinesStartingWith("box ").size(), 2u);
  EXPECT_EQ(Steps(r, "shutdown"), Numbered("shutdown", 14));
}

TEST(Startup, QuitAcceleratorEndsThroughTheShutdown) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  // Had the key not quit at once, the text typed after it would reach the screen.
  RunResult r = RunProgram(
      *inst, {.script = "wait 10\nkey down alt\nkey f4\nkey up alt\nwait 10\ntext x\n"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.LinesStartingWith("box ").size(), 1u);
  EXPECT_TRUE(r.LinesStartingWith("event ").empty());
  EXPECT_EQ(Steps(r, "shutdown"), Numbered("shutdown", 14));
}

// Without a display the display object cannot be made: the settings start-up, which
// asks it for the modes, shows why and ends through the whole shutdown.
TEST(Startup, DisplayFailureShowsWhyAndEndsThroughTheShutdown) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  RunResult r = RunProgram(*inst, {.script = "close\n", .env = {{"TQVM_HEADLESS_NODISPLAY", "1"}}});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> boxes = r.LinesStartingWith("box ");
  ASSERT_EQ(boxes.size(), 1u) << r.output;
  EXPECT_EQ(boxes[0].rfind("box caption=\"" + LibraryText(*inst, 30628) +
                               "\" text=\"DirectDraw support is not possible with the current "
                               "display driver.\"",
                           0),
            0u)
      << boxes[0];
  EXPECT_EQ(Steps(r, "init"), Numbered("init", 3));
  EXPECT_EQ(Steps(r, "shutdown"), Numbered("shutdown", 14));
}

TEST(Startup, SecondInstanceEndsAtOnceAndRaisesTheFirst) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  // This test process holds the lock the first instance would hold.
  setenv("XDG_RUNTIME_DIR", inst->runtime.c_str(), 1);
  ASSERT_TRUE(sys::claim_single_instance("ZAV3EzaRidivo"));
  RunResult r = RunProgram(*inst, {.script = "close\n"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(Steps(r, "init").empty());
  EXPECT_TRUE(r.LinesStartingWith("box ").empty());
}

TEST(Startup, EveryStartBeginsWithAnEmptyMessageLog) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  fs::path log = inst->game / "Temp" / "GenericMessage.txt";
  ASSERT_TRUE(WriteFile(log, "File: old.cpp Line: 1 VER: 1.0.0.1: left from the last run\n"));
  RunResult r = RunProgram(*inst, {.script = "wait 100\nclose\n"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(fs::exists(log));
}

TEST(Startup, ShutdownEmptiesTheBattleTempFolderBeforeItSavesTheSettings) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  // A profile folder that is the battle's temporary folder: the settings file there is
  // purged with the rest and must be written again after the purge.
  const fs::path saveTemp = inst->game / "Games" / "Save" / "Temp";
  const fs::path profile = inst->config / "Quorvallen" / "Torvane Velmont";
  std::error_code ec;
  fs::create_directories(profile.parent_path(), ec);
  fs::create_directory_symlink(saveTemp, profile, ec);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_TRUE(WriteFile(saveTemp / "TQVM.INI", ""));
  ASSERT_TRUE(WriteFile(saveTemp / "Battle.setup", "left from a battle"));
  ASSERT_TRUE(WriteFile(saveTemp / "Kept" / "Inner.txt", "in a sub-folder"));

  RunResult r = RunProgram(*inst, {.script = "wait 100\nclose\nbox yes\n"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(fs::exists(saveTemp / "Battle.setup"));
  EXPECT_TRUE(fs::exists(saveTemp / "Kept" / "Inner.txt"));
  ExpectEverySettingSaved(saveTemp / "TQVM.INI");
  EXPECT_FALSE(fs::exists(inst->game / "TQVM.INI"));
}

struct MemoryCase {
  const char* megabytes;
  int boxText;     // 0: no box
  int boxCaption;
  bool runsOn;     // start-up goes on to the shutdown
  friend void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.megabytes << "MiB"; }
};

class StartupMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(StartupMemory, ThresholdsStopOrWarn) {
  const MemoryCase& c = GetParam();
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  RunResult r = RunProgram(*inst, {.script = "close\n", .env = {{"TQVM_FAKE_MEMORY_MB", c.megabytes}}});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> boxes = r.LinesStartingWith("box ");
  if (c.boxText) {
    ASSERT_FALSE(boxes.empty());
    std::string expected = "box caption=\"" + LibraryText(*inst, c.boxCaption) + "\" text=\"" +
                           LibraryText(*inst, c.boxText) + "\"";
    EXPECT_EQ(boxes[0].rfind(expected, 0), 0u) << boxes[0];
  }
  EXPECT_EQ(!Steps(r, "shutdown").empty(), c.runsOn);
  if (!c.runsOn) {
    EXPECT_EQ(Steps(r, "init").back(), "init 4");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StartupMemory,
                         ::testing::Values(MemoryCase{"100", 30002, 30628, false},
                                           MemoryCase{"200", 30006, 30014, true},
                                           MemoryCase{"300", 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.megabytes) + "MiB"; });

TEST(Input, AcceleratorKeyGivesItsCommandAndNoKeyEvent) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  RunResult r = RunProgram(
      *inst, {.script = "wait 10\nkey down ctrl\nkey t\nkey up ctrl\nwait 10\nclose\n"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.HasLine("hook BScreen_OnShowTreesChanged"));
  EXPECT_TRUE(r.LinesStartingWith("event ").empty());
}

}  // namespace
