// The simulation's trace points on the sample meeting engagement: each step begins and
// ends in the trace, with the actions performed, the shots and the goals handed over
// between; a second run of the same battle compares equal line by line, and the trace
// leaves the battle as it was.
#include "ai/ai_fixture.h"
#include "sim/meeting_battle.h"

#include "sim/meeting_place.h"
#include "sim/sim_local.h"
#include "support/install_fixture.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr i32 kSteps = 120;

// One build of the engagement, outside a test body, so that a test can play it twice.
// The units stand where the start placement would put them; the simple decisions of the
// step's tests let them rest and fire.
class Engagement : public meeting_test::Meeting {
 public:
  // The trace, `tracing` from the first running step on, goes to `folder`: the start-up
  // makes the installation the current folder.
  void Up(const fs::path& folder, u8 tracing) {
    g_combatLogTracing = 0;
    SetUp();
    fs::current_path(folder);
    g_combatLogTracing = tracing;
    ASSERT_NO_FATAL_FAILURE(LoadMap());
    meeting_test::PlaceSides();
    // Every hand record fires, and the first soldier of each side has a place to fire at:
    // the ground two tiles ahead of him.
    step_test::g_handCode = SOL_ACT_FIRE;
    step_test::g_handDuration = 5;
    for (i32 p = 0; p < 2; ++p) {
      Soldier& s = g_soldiers[p][0];
      ASSERT_GE(s.weaponSlots[0], 0);
      SoldierTarget& t = s.target;
      t.slot = 0;
      t.fireMode = 0;
      t.targetVehicle = 255;
      t.targetSoldier = 0xFFFF;
      t.targetTeam = 0xFFFF;
      t.targetTile = s.tile + static_cast<u32>(p == 0 ? 2 : -2);
      t.targetSubElement = 5;
      t.range = 16;
    }
  }
  void Down() { TearDown(); }
  void TestBody() override {}

  // Team 0/1 is sent to the Village Square, team 1/1 of the other side toward it, so that
  // the two meet and fire; the seed before each step goes to `seeds`.
  void Play(i32 steps, std::vector<long>* seeds, i32 extraDrawAt = -1) {
    // Each team's unit holds one movement leg to the tile, fast, awaiting its order. The
    // test's own goals are not the battle's events: they are made untraced.
    const u8 tracing = g_combatLogTracing;
    g_combatLogTracing = 0;
    for (auto [player, tile] : {std::pair{0, 2557}, std::pair{1, 2560}}) {
      Team& team = g_teams[player][1];
      AiUnit* unit = team.aiUnit ? team.aiUnit : ai_fixture::NewUnit(&team);
      ASSERT_NE(unit, nullptr);
      AiGoal* leg = ai_fixture::NewGoal(unit, GOAL_MOVE_LEG);
      ASSERT_NE(leg, nullptr);
      leg->pace = 0;
      ai_fixture::SetGoalPlace(leg, tile, 5);
      ai_fixture::SetTaskGoalPending(unit, leg);
    }
    g_combatLogTracing = tracing;
    for (i32 k = 0; k < steps; ++k) {
      if (k == extraDrawAt) Rand_Next();
      if (seeds) seeds->push_back(static_cast<long>(Rand_GetSeed()));
      Step();
    }
  }
};

class TracePoints : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    previous_ = fs::current_path();
    fs::current_path(folder_.path());
    Reset();
  }
  void TearDown() override {
    COM_CombatLog(__FILE__, 0, 0, COMBAT_LOG_SHUT);
    Reset();
    fs::current_path(previous_);
  }
  static void Reset() {
    g_combatLogTracing = 0;
    g_combatLogRecord = 1;
    g_combatLogOpened = 0;
    g_combatLogMask = 0;
    g_combatLogStart = 0;
    g_combatLogLine[0] = '\0';
  }
  // One whole battle of `steps` steps; its digest at the end.
  u64 Run(i32 steps, std::vector<long>* seeds = nullptr, i32 extraDrawAt = -1) {
    Engagement e;
    e.Up(folder_.path(), g_combatLogTracing);
    e.Play(steps, seeds, extraDrawAt);
    const u64 digest = COM_BattleDigest();
    e.Down();
    COM_CombatLog(__FILE__, 0, 0, COMBAT_LOG_SHUT);
    return digest;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(tqvm_test::ReadFile(folder_.path() / "Combat.dbg"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  tqvm_test::TempFolder folder_{"trace-points"};
  fs::path previous_;
};

bool Starts(const std::string& line, const std::string& head) { return line.rfind(head, 0) == 0; }

TEST_F(TracePoints, EachStepIsTracedFromBeginToEndWithItsActionsShotsAndGoals) {
  g_combatLogTracing = 1;
  std::vector<long> seeds;
  Run(kSteps, &seeds);
  const std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());

  i32 step = -1;
  bool open = false;
  i32 actions = 0, shots = 0, goals = 0, strategic = 0;
  std::string previous;
  std::vector<std::string> goalLines;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    if (Starts(line, "B: ")) {
      ASSERT_FALSE(open);
      open = true;
      ++step;
      ASSERT_LT(step, kSteps);
      // The step's source and the seed before it.
      EXPECT_TRUE(Starts(line, "B: battle, "));
      EXPECT_EQ(line.substr(line.rfind(", ") + 2), std::to_string(seeds[static_cast<size_t>(step)]));
    } else if (Starts(line, "E: ")) {
      ASSERT_TRUE(open);
      open = false;
      EXPECT_TRUE(Starts(line, "E: battle, "));
    } else {
      ASSERT_TRUE(open) << "a trace point outside a step";
      ASSERT_TRUE(Starts(line, "M: "));
      if (line.find(", action ") != std::string::npos) {
        EXPECT_TRUE(Starts(line, "M: soldie, "));
        ++actions;
      } else if (line.find(", shot ") != std::string::npos) {
        // A shot is fired by the action just performed, by the same soldier.
        EXPECT_TRUE(Starts(line, "M: fire.c, "));
        const size_t at = line.find(", shot ") + 7;
        const std::string who = line.substr(at, line.find(' ', at) - at);
        EXPECT_NE(previous.find(", action " + who + " "), std::string::npos) << previous;
        ++shots;
      } else if (line.find(", ai ") != std::string::npos) {
        // The strategic layer's events: goals made and ended, task goals handed out.
        EXPECT_TRUE(Starts(line, "M: import, ")) << line;
        ++strategic;
      } else if (line.find(", goal ") != std::string::npos) {
        EXPECT_TRUE(Starts(line, "M: battle, "));
        goalLines.push_back(line.substr(line.find(", goal ") + 2));
        ++goals;
      } else {
        ADD_FAILURE() << "an unknown trace point";
      }
    }
    previous = line;
  }
  EXPECT_FALSE(open);
  EXPECT_EQ(step + 1, kSteps);
  EXPECT_GT(actions, 0);
  EXPECT_GT(shots, 0);
  EXPECT_GE(strategic, 2);  // at least the two legs handed out
  // Both goals in the first step: a run (pace 0) is order 18, to the tile of the goal. The
  // layer hands task goals out newest unit first: player 1's units were made after player
  // 0's.
  EXPECT_EQ(goalLines, (std::vector<std::string>{"goal 1:1 type 1 order 18 at 2560.5",
                                                 "goal 0:1 type 1 order 18 at 2557.5"}));
}

TEST_F(TracePoints, TheSameBattleComparesEqualAndTheTraceChangesNoDigest) {
  const u64 untraced = Run(kSteps);
  g_combatLogTracing = 1;
  const u64 recorded = Run(kSteps);
  EXPECT_EQ(recorded, untraced);
  const size_t lines = Lines().size();
  ASSERT_GT(lines, static_cast<size_t>(2 * kSteps));

  g_combatLogRecord = 0;
  g_combatLogMismatchLine = -1;
  EXPECT_EQ(Run(kSteps), untraced);
  EXPECT_EQ(g_combatLogMismatchLine, 0);
  EXPECT_EQ(static_cast<size_t>(g_combatLogLineNumber), lines);
}

TEST_F(TracePoints, ADrawTheRecordingLacksShowsAtTheStepWhereItHappened) {
  g_combatLogTracing = 1;
  std::vector<long> seeds;
  Run(kSteps, &seeds);
  const std::vector<std::string> lines = Lines();
  // The line that begins step 40.
  size_t begin40 = 0;
  for (i32 seen = -1; begin40 < lines.size(); ++begin40)
    if (Starts(lines[begin40], "B: ") && ++seen == 40) break;
  ASSERT_LT(begin40, lines.size());

  g_combatLogRecord = 0;
  Run(kSteps, nullptr, 40);
  EXPECT_EQ(g_combatLogMismatchLine, static_cast<i32>(begin40 + 1));
  EXPECT_EQ(g_combatLogMismatchClock, 40 * 5);  // the clock as step 40 begins
}

}  // namespace
