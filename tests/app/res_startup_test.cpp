// The program's start-up with a broken resource library: the box it shows and its end.
#include "support/install_fixture.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

namespace {

// Starts the real program on installations whose library is absent, malformed or short of a text,
// and checks that it shows one box and then ends by itself with code 0. Each row gives the
// library's content and the start of the box line the program's output must hold.
struct StartupCase {
  const char* name;
  const char* library;  // null: no library file at all
  const char* box;      // the one box line expected, without its answer
};

// Reason 2 stands for a missing file and 13 for content that cannot be read as a library. The last
// row parses but lacks text 30027, so the box needs wording that is not from the library.
const StartupCase kCases[] = {
    {"NoLibrary", nullptr,
     R"(box caption="TQ Error" text="Unable to access TQResourceDLL Reason: 2" flags=0x10)"},
    {"LibraryIsNoJson", "{ \"strings\": ",
     R"(box caption="TQ Error" text="Unable to access TQResourceDLL Reason: 13" flags=0x10)"},
    {"LibraryWithoutCacheErrorText",
     R"({"version": "1.0.0.1", "strings": {"30025": "A", "30026": "B"}})",
     R"(box caption="Torvane Error" text="String Error /rPlease reinstall." flags=0x10)"},
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

class BrokenLibrary : public ::testing::TestWithParam<StartupCase> {};

TEST_P(BrokenLibrary, ShowsItsBoxAndEndsWithCodeZero) {
  const StartupCase& c = GetParam();
  std::string error;
  auto inst = tqvm_test::MakeInstallationWithLibrary(c.library, true, &error);
  ASSERT_TRUE(inst) << error;

  tqvm_test::RunResult run = tqvm_test::RunProgram(*inst, {});
  ASSERT_TRUE(run.error.empty()) << run.error;
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> boxes = run.LinesStartingWith("box ");
  ASSERT_EQ(boxes.size(), 1u) << run.output;
  // Only the front of the line is compared, as the answer given to the box follows it.
  EXPECT_EQ(boxes[0].substr(0, std::string(c.box).size()), c.box);
}

INSTANTIATE_TEST_SUITE_P(Startup, BrokenLibrary, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
