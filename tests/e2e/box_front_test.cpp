// The whole program, headless: the quit confirmation comes back to the front when the
// player switches away and back while it is up.
#include "support/install_fixture.h"
#include "support/library_text.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tqvm_test;

TEST(BoxFront, TheQuitConfirmationComesBackToTheFront) {
  std::string error;
  auto inst = MakeInstallationFromData(true, &error);
  ASSERT_TRUE(inst) << error;
  RunResult r = RunProgram(
      *inst, {.script = "wait 100\nclose\nactivate off\nactivate on\nbox yes\n"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string caption = LibraryText(*inst, 30014);
  std::vector<std::string> lines;
  for (const std::string& line : r.trace)
    if (line.rfind("box ", 0) == 0 || line.rfind("raise box ", 0) == 0)
      lines.push_back(line.substr(0, line.find(" text=")));
  EXPECT_EQ(lines, (std::vector<std::string>{"raise box caption=\"" + caption + "\"",
                                             "box caption=\"" + caption + "\""}));
  EXPECT_TRUE(r.HasLine("shutdown 14"));
}

}  // namespace
