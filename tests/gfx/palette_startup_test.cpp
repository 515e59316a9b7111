// The whole program with the palette taken out of its resource library: the start
// stops at the palette with its box and ends through the shutdown.
#include "support/install_fixture.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tqvm_test;

// Both tests install the game, run it with one script (wait, close, answer yes) and judge it only
// by the lines it prints. The first renames the palette's id in the library beforehand and expects
// one box, no step after init 11, and an orderly exit. The second leaves the library as installed
// and expects the first screen.
TEST(PaletteStartup, ALibraryWithoutThePaletteStopsTheStartAtThePalette) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  std::string library = ReadFile(inst->library());
  size_t palettes = library.find("\"palettes\"");
  ASSERT_NE(palettes, std::string::npos);
  // Searching from "palettes" onwards skips any earlier "1000". The new id has the same length, so
  // the rest of the library keeps its place.
  size_t id = library.find("\"1000\"", palettes);
  ASSERT_NE(id, std::string::npos);
  library.replace(id, 6, "\"1001\"");
  ASSERT_TRUE(WriteFile(inst->library(), library));

  RunResult r = RunProgram(*inst, {.script = "wait 100\nclose\nbox yes\n"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> boxes = r.LinesStartingWith("box ");
  ASSERT_EQ(boxes.size(), 1u) << r.output;
  const char* text = R"(text="The palette \"clut\" 1000 is missing from TQResourceDLL.json.")";
  EXPECT_NE(boxes[0].find(text), std::string::npos) << boxes[0];
  EXPECT_TRUE(r.HasLine("init 11"));
  EXPECT_FALSE(r.HasLine("init 12"));
  EXPECT_TRUE(r.HasLine("shutdown 14"));
}

TEST(PaletteStartup, TheSampleInstallationStartsWithItsPalette) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  RunResult r = RunProgram(*inst, {.script = "wait 100\nclose\nbox yes\n"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_TRUE(r.HasLine("screen first")) << r.output;
  // Other boxes may appear here; only one that mentions the palette fails.
  for (const std::string& box : r.LinesStartingWith("box "))
    EXPECT_EQ(box.find("palette"), std::string::npos) << box;
}

}  // namespace
