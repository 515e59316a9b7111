// The installation folder check, on the real program: a home folder the program cannot
// write to stops the start with the check's own box.
#include "support/install_fixture.h"
#include "support/read_only_folder.h"
#include "support/run_program.h"

#include <gtest/gtest.h>


namespace {

using namespace tqvm_test;

TEST(InstallCheck, ReadOnlyHomeFolderStopsWithItsBox) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  // Declared outside the block because the checks below need the result after readOnly has gone
  // out of scope.
  RunResult r;
  {
    ReadOnlyFolder readOnly(inst->game);
    if (!readOnly.effective()) GTEST_SKIP() << "this file system lets the folder be written";
    r = RunProgram(*inst, {.script = "close\n"});
  }
  // The stop exits with 0 just as a normal quit does, so the box and the missing init lines are
  // what tell the two apart.
  EXPECT_EQ(r.exitCode, 0) << r.output;
  ASSERT_EQ(r.LinesStartingWith("box ").size(), 1u);
  EXPECT_EQ(r.LinesStartingWith("box ")[0],
            "box caption=\"Torvane Error\" text=\"The application directory is read-only.\\n"
            "Please change the attributes before running Torvane.\" flags=0x10 answer=1");
  EXPECT_TRUE(r.LinesStartingWith("init ").empty());
}

TEST(InstallCheck, ExistingTestFileIsLeftAlone) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  ASSERT_TRUE(WriteFile(inst->game / "testfile.bmp", "the player's picture"));
  RunResult r = RunProgram(*inst, {.script = "wait 100\nclose\n"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(inst->game / "testfile.bmp"), "the player's picture");
  // A start that stopped early could leave the file unchanged too, so the run must also have
  // reached the shutdown.
  EXPECT_FALSE(r.LinesStartingWith("shutdown ").empty());
}

}  // namespace
