// The whole program with its sound thread: a start and quit with the banks mapped, a
// machine without sound, a missing bank, and a fatal error after the thread started.
#include "support/install_fixture.h"
#include "support/library_text.h"
#include "support/run_program.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using namespace tqvm_test;

// The close raises the quit question and the last line answers it with yes, so a run that quits
// normally shows one box.
const char kQuit[] = "wait 100\nclose\nbox yes\n";

// Replaces one text in the installation's library file, keyed by the id in decimal: 30400 is
// stored under "30400". Call it before RunProgram, so that the program starts with the changed
// file.
bool ChangeLibraryText(const Installation& inst, int id, const std::string& text) {
  nlohmann::json library = nlohmann::json::parse(ReadFile(inst.library()));
  library["strings"][std::to_string(id)] = text;
  return WriteFile(inst.library(), library.dump());
}

// Gives the position of the first trace line equal to the whole of line, or trace.size() when
// there is none. An absent line thus ranks after every present one: 40 in a trace of 40 lines.
size_t IndexOf(const RunResult& r, const std::string& line) {
  for (size_t i = 0; i < r.trace.size(); ++i)
    if (r.trace[i] == line) return i;
  return r.trace.size();
}

TEST(SoundProgram, StartsAndQuitsWithTheBanksMapped) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  RunResult r = RunProgram(*inst, {.script = kQuit});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.HasLine("sound bank Sound.sfx"));
  EXPECT_TRUE(r.HasLine("sound bank Music.sfx"));
  // Only the quit's question.
  std::vector<std::string> boxes = r.LinesStartingWith("box ");
  ASSERT_EQ(boxes.size(), 1u) << r.output;
  EXPECT_NE(boxes[0].find("text=\"" + LibraryText(*inst, 30389) + "\""), std::string::npos);
  // The shutdown stops the thread at its step 3.
  const size_t stopped = IndexOf(r, "sound thread stopped");
  // Must come before the order checks: a missing stop line would get trace.size() and pass the
  // comparison with shutdown 3.
  ASSERT_LT(stopped, r.trace.size());
  EXPECT_GT(stopped, IndexOf(r, "shutdown 3"));
  EXPECT_LT(stopped, IndexOf(r, "shutdown 4"));
}

TEST(SoundProgram, MissingEffectsBankIsFatalAndEndsWithoutHanging) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  ASSERT_TRUE(fs::remove(inst->game / "LocalFX" / "Sound.sfx"));
  // A thread that never ended could keep the program alive; the limit turns that into a timedOut
  // result the test can report.
  RunResult r = RunProgram(*inst, {.script = kQuit, .timeoutSeconds = 30});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> boxes = r.LinesStartingWith("box ");
  ASSERT_EQ(boxes.size(), 1u) << r.output;
  EXPECT_NE(boxes[0].find("text=\"" + LibraryText(*inst, 30652) + "\""), std::string::npos)
      << boxes[0];
  // The whole shutdown runs although the start failed, including step 3, which stops the thread.
  EXPECT_EQ(r.LinesStartingWith("shutdown ").size(), 14u);
  EXPECT_TRUE(r.HasLine("sound thread stopped"));
}

TEST(SoundProgram, FatalErrorAfterTheThreadStartedStopsItThroughTheShutdown) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  ASSERT_TRUE(ChangeLibraryText(*inst, 30400, "No Such Face Anywhere"));
  ASSERT_TRUE(ChangeLibraryText(*inst, 30224, "No Such Face Either"));
  RunResult r = RunProgram(*inst, {.script = kQuit, .timeoutSeconds = 30});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> boxes = r.LinesStartingWith("box ");
  ASSERT_EQ(boxes.size(), 2u) << r.output;
  EXPECT_NE(boxes[1].find("text=\"" + LibraryText(*inst, 30226) + "\""), std::string::npos)
      << boxes[1];
  // In a normal start the thread maps its banks during step 16, so an end before step 20 can find
  // it running.
  EXPECT_FALSE(r.HasLine("init 20"));
  const size_t stopped = IndexOf(r, "sound thread stopped");
  ASSERT_LT(stopped, r.trace.size());
  EXPECT_GT(stopped, IndexOf(r, "shutdown 3"));
  EXPECT_TRUE(r.HasLine("shutdown 14"));
}

// A machine without sound plays silently: the sound settings go off, the alert is
// shown (ShowDSAlert is on) and the game goes on to its quit.
TEST(SoundProgram, NoAudioDeviceTurnsSoundOffAndGoesOn) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  // The three Play settings start at 1, so the zeros read back after the quit must come from this
  // run.
  ASSERT_TRUE(WriteFile(inst->game / "TQVM.INI",
                        "[TQVM]\nPlaySounds=1\nPlayMusic=1\nPlayVideos=1\nShowDSAlert=1\n"));
  RunResult r = RunProgram(*inst, {.script = kQuit, .env = {{"TQVM_AUDIO", "none"}}});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.HasLine("screen first"));
  EXPECT_FALSE(r.HasLine("sound bank Sound.sfx"));
  std::vector<std::string> ini = ReadLines(inst->game / "TQVM.INI");
  for (const char* line : {"PlaySounds=0", "PlayMusic=0", "PlayVideos=0"})
    EXPECT_NE(std::find(ini.begin(), ini.end(), line), ini.end()) << line;
  EXPECT_EQ(r.LinesStartingWith("box ").size(), 1u) << r.output;  // the quit's question
  // The alert is traced as a dialog line, not a box line, which is why the box count above stays
  // at 1.
  EXPECT_EQ(r.LinesStartingWith("dialog id=274 ").size(), 1u) << r.output;
  EXPECT_TRUE(r.HasLine("sound thread stopped"));
}

}  // namespace
