// The whole program, headless: the image file is opened at start-up, and without it the
// start stops with its fatal error.
#include "support/install_fixture.h"
#include "support/library_text.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace tqvm_test;

// Two runs of the whole program, one with the image file deleted after installation, are judged by
// the lines each prints. Both must reach init 15 and exit with code 0, the fatal stop included.
// What separates them is whether init 16 follows and whether a box shows library text 7.
struct StartCase {
  const char* name;
  bool removeFile;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ImageFileAtStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ImageFileAtStart, IsNeededToGoOn) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  const fs::path file = inst->game / "Graphics" / "TQImages.pix";
  // Proves the installation had the file, so the Missing case tests its removal and not a wrong
  // path.
  ASSERT_TRUE(fs::exists(file));
  if (GetParam().removeFile) fs::remove(file);
  RunResult r = RunProgram(*inst, {.script = "wait 100\nclose\nbox yes\n"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.HasLine("init 15")) << r.output;
  const std::vector<std::string> boxes = r.LinesStartingWith("box ");
  if (GetParam().removeFile) {
    // Stops the test here when no box came up, since boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1u) << r.output;
    EXPECT_NE(boxes[0].find("text=\"" + LibraryText(*inst, 7) + "\""), std::string::npos)
        << boxes[0];
    EXPECT_FALSE(r.HasLine("init 16")) << r.output;
  } else {
    EXPECT_TRUE(r.HasLine("init 16")) << r.output;
    // Other boxes may appear in this run, so their number is not checked.
    for (const std::string& box : boxes)
      EXPECT_EQ(box.find("text=\"" + LibraryText(*inst, 7) + "\""), std::string::npos) << box;
  }
}

INSTANTIATE_TEST_SUITE_P(Start, ImageFileAtStart,
                         ::testing::Values(StartCase{"Missing", true}, StartCase{"Present", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
