// The whole program's cursors, headless: loaded at start-up, shown as the main window
// gets the focus, and the shutdown's cursor.
#include "support/install_fixture.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tqvm_test;

TEST(CursorProgram, FocusShowsTheGameCursorAndTheShutdownLeavesSlotNine) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  RunResult r = RunProgram(
      *inst, {.script = "wait 200\nfocus off\nactivate off\nwait 100\nactivate on\nfocus on\n"
                        "wait 100\nclose\nbox yes\n"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // Loading selects slot 0 (128); the first focus and the focus given back show it; the
  // activation's slot 0 is the selected one already; the shutdown selects slot 9 (137).
  std::vector<std::string> lines;
  for (const std::string& line : r.trace)
    if (line.rfind("cursor ", 0) == 0 || line == "init 11" || line == "shutdown 2")
      lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"init 11", "cursor 128", "cursor 128",
                                             "cursor 128", "shutdown 2", "cursor 137"}));
}

}  // namespace
