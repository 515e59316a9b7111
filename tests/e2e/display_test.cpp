// The whole program on the SDL back end where no display can be opened.
#include "support/install_fixture.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace tqvm_test;

struct NoDisplayCase {
  const char* name;
  const char* videoDriver;  // SDL_VIDEODRIVER; empty: SDL chooses
  friend void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }
};

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, SaysSoAndEndsAtOnce) {
  std::string error;
  auto inst = MakeInstallationFromData(true, &error);
  ASSERT_TRUE(inst) << error;
  const auto started = std::chrono::steady_clock::now();
  RunResult r = RunProgram(*inst, {.env = {{"TQVM_DISPLAY", "sdl"},
                                           {"SDL_VIDEODRIVER", GetParam().videoDriver},
                                           {"DISPLAY", ""},
                                           {"WAYLAND_DISPLAY", ""}},
                                   .timeoutSeconds = 10});
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_FALSE(r.timedOut);
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_EQ(r.output, "no display: set DISPLAY, or run with TQVM_DISPLAY=headless\n");
  // The back end did not start: the game never began, as when SDL itself cannot start.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.LinesStartingWith("init ").empty());
}

INSTANTIATE_TEST_SUITE_P(Table, NoDisplay,
                         ::testing::Values(NoDisplayCase{"DriverChosenBySdl", ""},
                                           NoDisplayCase{"X11AskedForByName", "x11"}),
                         [](const auto& info) { return std::string(info.param.name); });

// SDL's dummy driver, asked for by name, runs the game but cannot show a box.
TEST(UnshownBox, AFatalReportReachesStandardErrorAndEndsThroughTheShutdown) {
  std::string error;
  // Without the text the cache reports its own failures with, the start-up cannot go on.
  auto inst = MakeInstallationWithLibrary(
      R"({"version": "1.0.0.1", "strings": {"30025": "A", "30026": "B"}})", true, &error);
  ASSERT_TRUE(inst) << error;
  RunResult r = RunProgram(*inst, {.env = {{"TQVM_DISPLAY", "sdl"},
                                           {"SDL_VIDEODRIVER", "dummy"},
                                           {"DISPLAY", ""},
                                           {"WAYLAND_DISPLAY", ""}},
                                   .timeoutSeconds = 10});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_FALSE(r.timedOut);
  EXPECT_NE(r.output.find("Torvane Error: String Error /rPlease reinstall.\n"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.HasLine("shutdown 14"));
}

}  // namespace
