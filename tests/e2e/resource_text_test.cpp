// A changed resource text seen from outside: an installation (or a translation) whose
// message asks for more values than the program gives must still end through its
// fatal report, showing the text as it stands with the path after it.
#include "support/install_fixture.h"
#include "support/library_text.h"
#include "support/run_program.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using namespace tqvm_test;

bool ChangeLibraryText(const Installation& inst, int id, const std::string& text) {
  nlohmann::json library = nlohmann::json::parse(ReadFile(inst.library()));
  library["strings"][std::to_string(id)] = text;
  return WriteFile(inst.library(), library.dump());
}

TEST(ChangedResourceText, MissingTableEndsThroughTheFatalReport) {
  std::string error;
  auto inst = MakeInstallationFromData(true, &error);
  ASSERT_TRUE(inst) << error;
  const std::string text = "Cannot open %s %s %s %s";
  ASSERT_TRUE(ChangeLibraryText(*inst, 28465, text));
  ASSERT_TRUE(fs::remove(inst->game / "Data" / "Base" / "weapons.txt"));

  RunResult r = RunProgram(*inst, {.script = "wait 100\nclose\nbox yes\n"});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> boxes = r.LinesStartingWith("box ");
  ASSERT_EQ(boxes.size(), 1u) << r.output;
  const std::string shown = "text=\"" + TraceEscaped(text + " ");
  EXPECT_NE(boxes[0].find(shown), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("weapons.txt\""), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("caption=\"" + LibraryText(*inst, 30628) + "\""), std::string::npos)
      << boxes[0];
  // The tables load at step 23; the report runs the whole shutdown.
  EXPECT_TRUE(r.HasLine("init 23"));
  EXPECT_FALSE(r.HasLine("init 24"));
  EXPECT_TRUE(r.HasLine("shutdown 14"));
}

}  // namespace
