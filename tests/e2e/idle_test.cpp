// The whole program while nothing happens: it waits rather than spins, and a headless
// run repeats exactly.
#include "support/install_fixture.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tqvm_test;

// SDL's dummy driver, asked for by name: a real clock and no input, so the first screen
// stands still until the run is cut off after 2 s.
TEST(Idle, AStandingFirstScreenLeavesTheProcessorAlone) {
  std::string error;
  auto inst = MakeInstallationFromData(true, &error);
  ASSERT_TRUE(inst) << error;
  RunResult r = RunProgram(*inst, {.env = {{"TQVM_DISPLAY", "sdl"},
                                           {"SDL_VIDEODRIVER", "dummy"},
                                           {"DISPLAY", ""},
                                           {"WAYLAND_DISPLAY", ""}},
                                   .timeoutSeconds = 2});
  const double cpu = r.cpuSeconds;
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_TRUE(r.timedOut) << r.output;
  ASSERT_TRUE(r.HasLine("screen first")) << r.output;
  // Spinning takes all of the 2 s; waiting, the start-up is most of what it takes.
  EXPECT_LT(cpu, 1.0);
}

TEST(Idle, AHeadlessRunRepeatsExactly) {
  const std::string script =
      "wait 35\nkey a\nwait 7\nmouse down left 3 4\nmouse up left 3 4\nactivate off\n"
      "wait 20\nactivate on\nwait 13\ntext ok\nclose\nbox no\n";
  std::string error;
  auto first = MakeInstallationFromData(true, &error);
  ASSERT_TRUE(first) << error;
  auto second = MakeInstallationFromData(true, &error);
  ASSERT_TRUE(second) << error;
  RunResult a = RunProgram(*first, {.script = script});
  RunResult b = RunProgram(*second, {.script = script});
  // The close is declined; the idle end's close is confirmed with the box's first button.
  EXPECT_EQ(a.exitCode, 0) << a.output;
  EXPECT_EQ(b.exitCode, 0) << b.output;
  EXPECT_TRUE(a.HasLine("headless: close"));
  EXPECT_EQ(a.LinesStartingWith("event ").size(), 5u);
  EXPECT_EQ(a.trace, b.trace);
}

}  // namespace
