// The battle trace "Combat.dbg": recording, filters, shutting, and the comparison that
// finds the first line where a rerun parts from its recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "sim/sim_local.h"
#include "support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using tqvm_test::ReadFile;
using tqvm_test::TempFolder;
using tqvm_test::WriteFile;

const char kSource[] = "C:\\Src\\Tai\\T_COM_Trace.c";  // traced as "T_COM_"

// Each test runs in a folder of its own, with the log shut and at its start values.
class TraceLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    previous_ = fs::current_path();
    fs::current_path(folder_.path());
    Reset();
  }
  void TearDown() override {
    COM_CombatLog(kSource, 0, 0, COMBAT_LOG_SHUT);
    Reset();
    fs::current_path(previous_);
  }
  static void Reset() {
    g_combatLogMask = 0;
    g_combatLogStart = 0;
    g_combatLogRecord = 1;
    g_combatLogOpened = 0;
    g_combatLogLine[0] = '\0';
    g_battleClock = 0;
  }
  std::string Trace() const { return ReadFile(folder_.path() / "Combat.dbg"); }
  bool TraceExists() const { return fs::exists(folder_.path() / "Combat.dbg"); }
  static void Message(const char* text, i16 line) {
    std::snprintf(g_combatLogLine, sizeof g_combatLogLine, "%s", text);
    COM_CombatLog(kSource, line, 0, COMBAT_LOG_MESSAGE);
  }

  TempFolder folder_{"combat-log"};
  fs::path previous_;
};

TEST_F(TraceLog, RecordsTheThreeLineKindsWithNameLineAndSeed) {
  Rand_SetSeed(1);
  COM_CombatLog(kSource, 12, 0, COMBAT_LOG_BEGIN);
  Rand_Next();  // seed 31415622
  Message("Sound cue 54 played", 40);
  COM_CombatLog("a.c", 7, 0, COMBAT_LOG_END);
  COM_CombatLog("/work/src/sim/team_pass.cpp", -3, 0, COMBAT_LOG_END);
  COM_CombatLog(kSource, 9, 0, 7);  // not a line kind
  COM_CombatLog(nullptr, 0, 0, COMBAT_LOG_SHUT);
  EXPECT_EQ(Trace(),
            "B: T_COM_, 12, 1\n"
            "M: T_COM_, 40, 31415622, Sound cue 54 played\n"
            "E: a.c, 7, 31415622\n"
            "E: team_p, -3, 31415622\n");
}

TEST_F(TraceLog, CategoryMaskAndStartTimeFilter) {
  Rand_SetSeed(5);
  g_combatLogMask = 0x6;
  COM_CombatLog(kSource, 1, 0x8, COMBAT_LOG_BEGIN);   // no bit in the mask
  COM_CombatLog(kSource, 2, 0x4, COMBAT_LOG_BEGIN);   // a bit in common
  g_combatLogMask = 0;
  COM_CombatLog(kSource, 3, 0, COMBAT_LOG_BEGIN);     // category 0 passes any mask
  COM_CombatLog(kSource, 4, 0x1, COMBAT_LOG_BEGIN);
  g_combatLogStart = 100;
  g_battleClock = 95;
  COM_CombatLog(kSource, 5, 0, COMBAT_LOG_BEGIN);     // before the start time
  g_battleClock = 100;
  COM_CombatLog(kSource, 6, 0, COMBAT_LOG_BEGIN);
  COM_CloseCombatLog();
  EXPECT_EQ(Trace(), "B: T_COM_, 2, 5\nB: T_COM_, 3, 5\nB: T_COM_, 6, 5\n");
}

TEST_F(TraceLog, OtherLinesAreFlushedOnlyWhileTheLogIsOn) {
  std::snprintf(g_combatLogLine, sizeof g_combatLogLine, "before");
  COM_FlushCombatLog();  // never opened: nothing, and no file
  EXPECT_FALSE(TraceExists());
  Rand_SetSeed(3);
  COM_CombatLog(kSource, 1, 0, COMBAT_LOG_BEGIN);
  EXPECT_EQ(g_combatLogOn, 1);
  std::snprintf(g_combatLogLine, sizeof g_combatLogLine, "%-6s\t%4d", "Rifle", 17);
  COM_FlushCombatLog();
  COM_CombatLog(kSource, 0, 0, COMBAT_LOG_SHUT);
  EXPECT_EQ(g_combatLogOn, 0);
  COM_FlushCombatLog();
  EXPECT_EQ(Trace(), "B: T_COM_, 1, 3\nRifle \t  17\n");
}

TEST_F(TraceLog, ShuttingANeverOpenedLogOnlyClearsTheOpenedFlag) {
  g_combatLogOpened = 1;
  COM_CombatLog(kSource, 0, 0, COMBAT_LOG_SHUT);
  EXPECT_EQ(g_combatLogOpened, 0);
  EXPECT_EQ(g_combatLogFile, nullptr);
  EXPECT_EQ(g_combatLogOn, 0);
  EXPECT_FALSE(TraceExists());
}

TEST_F(TraceLog, AFileIsOpenedOncePerRunUntilShut) {
  Rand_SetSeed(9);
  COM_CombatLog(kSource, 1, 0, COMBAT_LOG_BEGIN);
  COM_CloseCombatLog();  // shut by hand: the run has opened it already
  COM_CombatLog(kSource, 2, 0, COMBAT_LOG_BEGIN);
  EXPECT_EQ(Trace(), "B: T_COM_, 1, 9\n");
  COM_CombatLog(kSource, 0, 0, COMBAT_LOG_SHUT);
  COM_CombatLog(kSource, 3, 0, COMBAT_LOG_BEGIN);  // a new run starts a new trace
  COM_CloseCombatLog();
  EXPECT_EQ(Trace(), "B: T_COM_, 3, 9\n");
}

// One short "battle": two traced points per clock step, and one extra draw at the
// clock `extraDrawAt` (none for -1).
void TracedRun(i32 extraDrawAt) {
  Rand_SetSeed(2024);
  for (i32 clock = 0; clock <= 30; clock += 5) {
    g_battleClock = clock;
    COM_CombatLog(kSource, 10, 0, COMBAT_LOG_BEGIN);
    COM_RollDice512();
    if (clock == extraDrawAt) Rand_Next();
    COM_CombatLog(kSource, 20, 0, COMBAT_LOG_END);
  }
}

TEST_F(TraceLog, ARerunOfTheRecordingMatchesEveryLine) {
  TracedRun(-1);
  COM_CombatLog(kSource, 0, 0, COMBAT_LOG_SHUT);
  const std::string recorded = Trace();
  EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 14);
  g_combatLogRecord = 0;
  TracedRun(-1);
  EXPECT_EQ(g_combatLogLineNumber, 14);
  EXPECT_EQ(g_combatLogMismatchLine, 0);
  COM_CombatLog(kSource, 0, 0, COMBAT_LOG_SHUT);
  EXPECT_EQ(Trace(), recorded);  // comparing wrote nothing
}

TEST_F(TraceLog, ComparingReportsTheFirstDifferingLineAndItsClock) {
  TracedRun(-1);
  COM_CombatLog(kSource, 0, 0, COMBAT_LOG_SHUT);
  const std::string recorded = Trace();
  g_combatLogRecord = 0;
  TracedRun(15);  // the E line at clock 15 (line 8) is the first to carry another seed
  EXPECT_EQ(g_combatLogMismatchLine, 8);
  EXPECT_EQ(g_combatLogMismatchClock, 15);
  EXPECT_NE(std::strstr(g_errorText, "line 8, clock 15"), nullptr) << g_errorText;
  EXPECT_EQ(g_combatLogLineNumber, 14);
  COM_CombatLog(kSource, 0, 0, COMBAT_LOG_SHUT);
  EXPECT_EQ(Trace(), recorded);  // the recording is only read
}

TEST_F(TraceLog, CompareLineReadsTheNextRecordedLine) {
  ASSERT_TRUE(WriteFile(folder_.path() / "Combat.dbg", "B: T_COM_, 1, 5\nM: x, 2, 5, hello\r\n"));
  ASSERT_TRUE(COM_OpenCombatLogForCompare());
  std::snprintf(g_combatLogLine, sizeof g_combatLogLine, "B: T_COM_, 1, 5");
  EXPECT_EQ(COM_CompareCombatLogLine(), 0);
  std::snprintf(g_combatLogLine, sizeof g_combatLogLine, "M: x, 2, 5, hello");
  EXPECT_EQ(COM_CompareCombatLogLine(), 0);  // a trace made on Windows compares too
  EXPECT_EQ(g_combatLogMismatchLine, 0);
  g_battleClock = 40;
  EXPECT_NE(COM_CompareCombatLogLine(), 0);  // past the end of the recording
  EXPECT_EQ(g_combatLogMismatchLine, 3);
  EXPECT_EQ(g_combatLogMismatchClock, 40);
  g_battleClock = 45;
  EXPECT_NE(COM_CompareCombatLogLine(), 0);
  EXPECT_EQ(g_combatLogMismatchLine, 3);  // only the first difference is reported
  COM_CloseCombatLog();
}

TEST_F(TraceLog, ComparingWithoutARecordingReportsTheFirstLine) {
  g_combatLogRecord = 0;
  g_battleClock = 5;
  COM_CombatLog(kSource, 1, 0, COMBAT_LOG_BEGIN);
  EXPECT_EQ(g_combatLogMismatchLine, 1);
  EXPECT_EQ(g_combatLogMismatchClock, 5);
  EXPECT_FALSE(TraceExists());
}

}  // namespace
