// The headless battle runner on the sample installation: whole battles end by their rules
// and repeat from their seed, a recorded battle replays to the same digests and trace,
// and bad options or a refused start end tqvm-battle with 1 and the reason.
#include "ai/ai_fixture.h"
#include "app/app_internals.h"
#include "core/random.h"
#include "data/data.h"
#include "support/install_fixture.h"
#include "support/run_program.h"
#include "tools/battle_runner.h"
#include "tools/scenario_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One installation of the sample data per test program, started once.
class BattleRunner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    if (!inst_) inst_ = tqvm_test::MakeInstallationFromData(false, &error);
    ASSERT_TRUE(inst_) << error;
    previousFolder_ = sys::current_folder();
    ASSERT_TRUE(BattleRunner_StartUp(inst_->game.string(), &error)) << error;
  }
  // What the start-up made goes again, so that the program's other tests, run in this
  // process, find the frame as they would in a fresh one. The installation stays (the
  // suites share it) until the process ends, which removes it.
  static void TearDownTestSuite() {
    BattleRunner_ShutDown();
    Path_FreeDataFolders();
    File_FreeFolderStrings();
    Res_FreeLibrary();
    App_FreePaths();
    sys::set_current_folder(previousFolder_);
  }

  static BattleRunOptions Options(const std::string& scenario, u32 seed) {
    BattleRunOptions options;
    options.game = inst_->game.string();
    options.scenario = scenario;
    options.seedGiven = true;
    options.seed = seed;
    options.recording = (inst_->root.path() / scenario).string();
    return options;
  }

  // tqvm-battle plays one battle a process; here each starts the auxiliary generator (the
  // set-up's support values) afresh as that process would, since nothing else reseeds it.
  static BattleOutcome Run(const BattleRunOptions& options) {
    Rand_ResetAuxForTest();
    BattleOutcome outcome = BattleRunner_Run(options);
    EXPECT_TRUE(outcome.started) << outcome.error;
    return outcome;
  }

  static fs::path Trace() { return inst_->game / "Combat.dbg"; }

  static std::unique_ptr<tqvm_test::Installation> inst_;
  static std::string previousFolder_;
};

std::unique_ptr<tqvm_test::Installation> BattleRunner::inst_;
std::string BattleRunner::previousFolder_;

// Each scenario's time limit; the skirmish keeps the scenario's default of 18000.
struct WholeCase {
  const char* name;
  const char* scenario;
  i32 timeLimit;
  i32 commanderSide;
};

void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.name; }

class WholeBattle : public BattleRunner, public ::testing::WithParamInterface<WholeCase> {};

// The order records of side 0's player in an orders file: each begins with its clock
// (0 or more) and names the ordered team's player at byte 4 + 4 + 4 + 176 + 4 + 4 + 2 + 2 +
// 2 = 202 of its 247.
i32 OrdersOfPlayer(const fs::path& orders, u8 player, i32 fromClock = 0) {
  const std::string bytes = tqvm_test::ReadFile(orders);
  i32 count = 0;
  size_t at = 0;
  while (at + 4 <= bytes.size()) {
    const i32 time = static_cast<i32>(static_cast<u8>(bytes[at]) | static_cast<u8>(bytes[at + 1]) << 8 |
                                      static_cast<u8>(bytes[at + 2]) << 16 |
                                      static_cast<u32>(static_cast<u8>(bytes[at + 3])) << 24);
    if (time >= 0) {
      if (at + 247 > bytes.size()) break;
      if (static_cast<u8>(bytes[at + 202]) == player && time >= fromClock) ++count;
      at += 247;
    } else {
      at += 13;
    }
  }
  return count;
}

TEST_P(WholeBattle, EndsByItsRulesAndRepeatsFromItsSeed) {
  const WholeCase& c = GetParam();
  BattleRunOptions options = Options(c.scenario, 1);
  options.commanderSide = c.commanderSide;
  const BattleOutcome first = Run(options);
  EXPECT_GE(first.status, 2) << BattleRunner_Report(first);
  EXPECT_LE(first.status, 15) << BattleRunner_Report(first);
  EXPECT_LE(first.clock, c.timeLimit);
  EXPECT_FALSE(first.reason.empty());
  if (c.commanderSide == 1) {
    // The runner played side 0 through the command queue, so its orders were recorded.
    EXPECT_GT(OrdersOfPlayer(options.recording + ".orders", 0), 0);
  }

  const BattleOutcome again = Run(options);
  EXPECT_EQ(again.digestLines, first.digestLines);
  EXPECT_EQ(again.digestEnd, first.digestEnd);
  EXPECT_EQ(again.status, first.status);

  options.seed = 2;
  const BattleOutcome other = Run(options);
  EXPECT_NE(other.digestLines, first.digestLines);
  EXPECT_NE(other.digestEnd, first.digestEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, WholeBattle,
    ::testing::Values(WholeCase{"MeetingComputerBothSides", "VelmontMeeting", 24000, 0},
                      WholeCase{"DefenceComputerBothSides", "VelmontDefence", 36000, 0},
                      WholeCase{"SkirmishComputerBothSides", "ProvingSkirmish", 18000, 0},
                      WholeCase{"MeetingCommanderOnSide1", "VelmontMeeting", 24000, 1},
                      WholeCase{"DefenceCommanderOnSide1", "VelmontDefence", 36000, 1},
                      WholeCase{"SkirmishCommanderOnSide1", "ProvingSkirmish", 18000, 1}),
    [](const ::testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

// What the recording keeps of the runner's GameState (the ".setup" file: the seed, then
// the GameState's bytes at their offsets): no local player, the computer's sides, and the
// real-time flag still 0 when the recording opens before the first running step.
struct SidesCase {
  const char* name;
  i32 commanderSide;
  u8 computerSide0;
  u8 computerSide1;
};

void PrintTo(const SidesCase& c, std::ostream* os) { *os << c.name; }

class RunnerSides : public BattleRunner, public ::testing::WithParamInterface<SidesCase> {};

TEST_P(RunnerSides, TheRecordedGameStateNamesNoPlayerAndTheComputersSides) {
  const SidesCase& c = GetParam();
  BattleRunOptions options = Options("ProvingSkirmish", 3);
  options.commanderSide = c.commanderSide;
  options.endClock = 10;
  const BattleOutcome outcome = Run(options);
  EXPECT_EQ(outcome.clock, 10);
  const std::string setup = tqvm_test::ReadFile(options.recording + ".setup");
  ASSERT_EQ(setup.size(), 4u + 1776u);
  EXPECT_EQ(static_cast<u8>(setup[0]), 3);      // the seed given
  EXPECT_EQ(static_cast<u8>(setup[4 + 2]), 255);  // localPlayer
  EXPECT_EQ(static_cast<u8>(setup[4 + 152]), c.computerSide0);
  EXPECT_EQ(static_cast<u8>(setup[4 + 153]), c.computerSide1);
  EXPECT_EQ(static_cast<u8>(setup[4 + 1242]), 0);  // battleRealTime
}

INSTANTIATE_TEST_SUITE_P(
    Sides, RunnerSides,
    ::testing::Values(SidesCase{"ComputerOnBothSides", 0, 1, 1},
                      SidesCase{"CommanderOnSide1", 1, 0, 1}),
    [](const ::testing::TestParamInfo<SidesCase>& info) { return std::string(info.param.name); });

// The meeting engagement to clock 3000 with three orders of side 0's teams and one Mortar
// call, recorded with its trace.
BattleRunOptions MeetingScript(const BattleRunOptions& base) {
  BattleRunOptions options = base;
  options.endClock = 3000;
  options.digestInterval = 100;
  options.trace = BattleRunOptions::TraceRecord;
  std::string error;
  const bool parsed = BattleRunner_ParseScript(
      "# three orders and a Mortar call\n"
      "200 order 0 0 move 1400 700\n"
      "450 order 0 1 fast 1300 900\n"
      "700 call mortar 0 2000 800\n"
      "900 order 0 3 defend 1200 600 2\n",
      &options.script, &error);
  EXPECT_TRUE(parsed) << error;
  return options;
}

BattleRunOptions ReplayOf(const BattleRunOptions& live, BattleRunOptions::Trace trace) {
  BattleRunOptions options = live;
  options.replay = true;
  options.seedGiven = false;
  options.script.clear();
  options.trace = trace;
  return options;
}

TEST_F(BattleRunner, AReplayRepeatsTheLiveRunAndItsTrace) {
  const BattleRunOptions live = MeetingScript(Options("VelmontMeeting", 1));
  const BattleOutcome recorded = Run(live);
  EXPECT_EQ(recorded.clock, 3000);
  EXPECT_TRUE(recorded.warnings.empty()) << BattleRunner_Report(recorded);
  ASSERT_EQ(recorded.digestLines.size(), 31u);  // clocks 0, 100, ..., 3000
  // The script's orders went through the command queue, which recorded them; both sides
  // are left to the computer, so no standing order joins them.
  EXPECT_EQ(OrdersOfPlayer(live.recording + ".orders", 0, 200), 3);
  EXPECT_EQ(OrdersOfPlayer(live.recording + ".orders", 0), 3);
  EXPECT_EQ(OrdersOfPlayer(live.recording + ".orders", 1), 0);
  const std::string liveTrace = tqvm_test::ReadFile(Trace());
  const fs::path kept = inst_->root.path() / "live.dbg";
  fs::copy_file(Trace(), kept, fs::copy_options::overwrite_existing);

  const BattleOutcome replayed = Run(ReplayOf(live, BattleRunOptions::TraceRecord));
  EXPECT_EQ(replayed.digestLines, recorded.digestLines);
  EXPECT_EQ(replayed.digestEnd, recorded.digestEnd);
  EXPECT_EQ(tqvm_test::ReadFile(Trace()), liveTrace);

  fs::copy_file(kept, Trace(), fs::copy_options::overwrite_existing);
  const BattleOutcome compared = Run(ReplayOf(live, BattleRunOptions::TraceCompare));
  EXPECT_EQ(compared.traceMismatchLine, 0) << BattleRunner_Report(compared);
  EXPECT_EQ(compared.digestLines, recorded.digestLines);

  // Another battle in the same process leaves nothing behind that the replay would see.
  BattleRunOptions skirmish = Options("ProvingSkirmish", 5);
  skirmish.endClock = 600;
  Run(skirmish);
  const BattleOutcome afterOther = Run(ReplayOf(live, BattleRunOptions::TraceOff));
  EXPECT_EQ(afterOther.digestLines, recorded.digestLines);
  EXPECT_EQ(afterOther.digestEnd, recorded.digestEnd);
}

TEST_F(BattleRunner, AnAlteredSeedShowsWhereTheTraceParts) {
  BattleRunOptions live = MeetingScript(Options("VelmontMeeting", 1));
  live.endClock = 600;
  const BattleOutcome recorded = Run(live);
  // The seed is the first four bytes of the ".setup" file.
  const std::string setup = live.recording + ".setup";
  std::string bytes = tqvm_test::ReadFile(setup);
  ASSERT_GE(bytes.size(), 4u);
  bytes[0] = static_cast<char>(bytes[0] ^ 1);
  ASSERT_TRUE(tqvm_test::WriteFile(setup, bytes));

  const BattleOutcome compared = Run(ReplayOf(live, BattleRunOptions::TraceCompare));
  // Every traced line carries the generator's seed, which parts at once: the first line,
  // traced by the start's own step at clock 0.
  EXPECT_EQ(compared.traceMismatchLine, 1);
  EXPECT_EQ(compared.traceMismatchClock, 0);
  EXPECT_NE(BattleRunner_Report(compared).find("trace differs at line " +
                                               std::to_string(compared.traceMismatchLine) +
                                               ", clock " +
                                               std::to_string(compared.traceMismatchClock)),
            std::string::npos);
  EXPECT_NE(compared.digestLines, recorded.digestLines);
}

// ---- the command line

struct BadOptionCase {
  const char* name;
  std::vector<std::string> args;  // after --game <installation>
  const char* reason;
};

void PrintTo(const BadOptionCase& c, std::ostream* os) { *os << c.name; }

class BadOption : public BattleRunner, public ::testing::WithParamInterface<BadOptionCase> {};

TEST_P(BadOption, ExitsOneWithTheReason) {
  const BadOptionCase& c = GetParam();
  tqvm_test::Installation runner;
  runner.game = inst_->game;
  runner.runtime = inst_->runtime;
  runner.config = inst_->config;
  runner.home = inst_->home;
  runner.program = TQVM_BATTLE_PROGRAM;
  tqvm_test::RunOptions run;
  run.args = {"--game", inst_->game.string()};
  run.args.insert(run.args.end(), c.args.begin(), c.args.end());
  run.timeoutSeconds = 120;
  const tqvm_test::RunResult result = tqvm_test::RunProgram(runner, run);
  ASSERT_TRUE(result.error.empty()) << result.error;
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(result.output.find(std::string("tqvm-battle: ") + c.reason), std::string::npos)
      << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadOption,
    ::testing::Values(
        BadOptionCase{"UnknownOption", {"--scenario", "VelmontMeeting", "--speed", "2"},
                      "unknown option --speed"},
        BadOptionCase{"NoScenario", {"--seed", "1"}, "--scenario names a battle of Data/Battles"},
        BadOptionCase{"SeedNotANumber", {"--scenario", "VelmontMeeting", "--seed", "one"},
                      "--seed takes 0 to 2147483647"},
        BadOptionCase{"EndClockPastTheLongestBattle",
                      {"--scenario", "VelmontMeeting", "--end-clock", "108001"},
                      "--end-clock takes 0 to 108000"},
        BadOptionCase{"CommanderOfNoSide", {"--scenario", "VelmontMeeting", "--commander", "2"},
                      "--commander takes side 0 or 1"},
        BadOptionCase{"TraceMode", {"--scenario", "VelmontMeeting", "--trace", "write"},
                      "--trace takes record or compare"},
        BadOptionCase{"OptionWithoutValue", {"--scenario"}, "option --scenario needs a value"},
        BadOptionCase{"ReplayWithASeed",
                      {"--scenario", "VelmontMeeting", "--replay", "x", "--seed", "3"},
                      "a replay takes its seed and orders from the recording"},
        BadOptionCase{"UnknownBattle", {"--scenario", "NoSuchBattle"}, "no battle NoSuchBattle in "},
        BadOptionCase{"ReplayWithoutRecording",
                      {"--scenario", "VelmontMeeting", "--replay", "/nonexistent/run"},
                      "no recording /nonexistent/run.setup"}),
    [](const ::testing::TestParamInfo<BadOptionCase>& info) { return std::string(info.param.name); });

// A battle whose OPFOR has no roster: the start refuses it, and tqvm-battle says so.
TEST_F(BattleRunner, ARefusedStartExitsOneWithTheStartsMessage) {
  std::string source = tqvm_test::ReadFile(fs::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) /
                                           "battles" / "ProvingSkirmish.txt");
  for (const char* line : {"team OPFOR OPFOR Rifle Squad\n", "team OPFOR OPFOR Sniper\n"}) {
    const size_t at = source.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    source.erase(at, std::strlen(line));
  }
  std::string error;
  const std::vector<unsigned char> bytes = ScenarioBuilder_FileBytes(source, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  ASSERT_TRUE(tqvm_test::WriteFile(inst_->game / "Data" / "Battles" / "NoOpfor",
                                   std::string(bytes.begin(), bytes.end())));

  tqvm_test::Installation runner;
  runner.game = inst_->game;
  runner.runtime = inst_->runtime;
  runner.config = inst_->config;
  runner.home = inst_->home;
  runner.program = TQVM_BATTLE_PROGRAM;
  tqvm_test::RunOptions run;
  run.args = {"--game", inst_->game.string(), "--scenario", "NoOpfor", "--seed", "1"};
  run.timeoutSeconds = 120;
  const tqvm_test::RunResult result = tqvm_test::RunProgram(runner, run);
  ASSERT_TRUE(result.error.empty()) << result.error;
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(result.output.find("tqvm-battle: the battle start was refused"), std::string::npos)
      << result.output;
}

// ---- the script

struct BadScriptCase {
  const char* name;
  const char* text;
  const char* error;
};

void PrintTo(const BadScriptCase& c, std::ostream* os) { *os << c.name; }

class BadScript : public ::testing::TestWithParam<BadScriptCase> {};

TEST_P(BadScript, NamesTheLineAndItsFault) {
  std::vector<BattleScriptLine> lines;
  std::string error;
  EXPECT_FALSE(BattleRunner_ParseScript(GetParam().text, &lines, &error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadScript,
    ::testing::Values(
        BadScriptCase{"UnknownOrderType", "# c\n10 order 0 1 charge 5 5\n",
                      "script line 2: \"charge\" is no order type"},
        BadScriptCase{"UnknownSupport", "10 call artillery 0 5 5\n",
                      "script line 1: \"artillery\" is no support kind"},
        BadScriptCase{"SideOfACall", "10 call mortar 2 5 5\n", "script line 1: the side is 0 or 1"},
        BadScriptCase{"PlayerTen", "10 order 10 1 move 5 5\n", "script line 1: the player is 0 to 9"},
        BadScriptCase{"NegativePixel", "10 order 0 1 move -5 5\n",
                      "script line 1: a point is two map pixels of 0 or more"},
        BadScriptCase{"FacingEight", "10 order 0 1 defend 5 5 8\n", "script line 1: a facing is 0 to 7"},
        BadScriptCase{"ClockBackwards", "20 call mortar 0 5 5\n10 call mortar 0 5 5\n",
                      "script line 2: the clocks go backwards"},
        BadScriptCase{"ClockPastTheLongestBattle", "108001 call mortar 0 5 5\n",
                      "script line 1: \"108001\" is no clock of 0 to 108000"},
        BadScriptCase{"NeitherOrderNorCall", "10 wait\n", "script line 1: a line is an order or a call"}),
    [](const ::testing::TestParamInfo<BadScriptCase>& info) { return std::string(info.param.name); });

TEST(BattleScript, ReadsOrdersAndCallsInTheirUnits) {
  std::vector<BattleScriptLine> lines;
  std::string error;
  ASSERT_TRUE(BattleRunner_ParseScript("\n  # none\n5 order 1 3 hide 40 80 6\n5 call plane 1 120 0\n",
                                       &lines, &error))
      << error;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].kind, BattleScriptLine::Order);
  EXPECT_EQ(lines[0].clock, 5);
  EXPECT_EQ(lines[0].a, 1);
  EXPECT_EQ(lines[0].b, 3);
  EXPECT_EQ(lines[0].type, 6);  // Hide in the command queue's numbering
  EXPECT_EQ(lines[0].x, 40);
  EXPECT_EQ(lines[0].y, 80);
  EXPECT_EQ(lines[0].facing, 6);
  EXPECT_EQ(lines[1].kind, BattleScriptLine::Call);
  EXPECT_EQ(lines[1].type, 4);  // Plane
  EXPECT_EQ(lines[1].b, 1);
  EXPECT_EQ(lines[1].x, 120);
}

// ---------------------------------------------------------------------------
// The strategic layer in the runner: the meeting engagement with the commander on side 1
// (side 0 on the runner's standing orders, as player orders) or with both sides left to
// the computer, whose units manoeuvre on their own.

std::vector<std::string> TraceLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

// The part of a trace line after its source, line and seed ("M: import, 91, 123, ...").
std::string Event(const std::string& line) {
  size_t at = 0;
  for (i32 commas = 0; commas < 3 && at != std::string::npos; ++commas) at = line.find(", ", at ? at + 2 : 0);
  return at == std::string::npos ? std::string() : line.substr(at + 2);
}

class StrategicRun : public BattleRunner {
 protected:
  static BattleRunOptions Meeting(u32 seed, i32 commanderSide = 1) {
    BattleRunOptions options = Options("VelmontMeeting", seed);
    options.commanderSide = commanderSide;
    options.endClock = 3000;
    options.digestInterval = 100;
    options.trace = BattleRunOptions::TraceRecord;
    return options;
  }
};

// Every standing order is a move at normal pace: the layer steps it into one movement
// leg, which the battle step gives as order 14; a team that arrives holds the defend goal
// its move leaves, which the review does not end (the order holds the unit).
TEST_F(StrategicRun, StandingOrdersGoOutAsLegsAndArrivalsDefend) {
  const BattleOutcome outcome = Run(Meeting(1));
  EXPECT_EQ(outcome.clock, 3000);
  const std::vector<std::string> lines = TraceLines(tqvm_test::ReadFile(Trace()));
  i32 legs = 0, otherMoves = 0, arrivals = 0, arrivalsEnded = 0;
  std::vector<std::string> arrived;  // "uN"
  std::string last;
  for (const std::string& line : lines) {
    const std::string e = Event(line);
    // Side 0's teams: side 1's are the computer's, whose legs take their own orders.
    if (e.rfind("goal 0:", 0) == 0 && e.find(" type 1 ") != std::string::npos)
      (e.find(" order 14 ") != std::string::npos ? legs : otherMoves) += 1;
    // A move that ended done right after its unit's defend goal was made: an arrival.
    if (e.rfind("ai goal ", 0) == 0 && e.find(" g2 ended 0") != std::string::npos) {
      const std::string unit = e.substr(8, e.find(' ', 8) - 8);
      if (Event(last) == "ai goal " + unit + " g11 made") {
        ++arrivals;
        arrived.push_back(unit);
      }
    }
    for (const std::string& unit : arrived)
      if (e == "ai goal " + unit + " g11 ended 2") ++arrivalsEnded;
    last = line;
  }
  EXPECT_GT(legs, 0);
  EXPECT_EQ(otherMoves, 0);
  EXPECT_GT(arrivals, 0);
  EXPECT_EQ(arrivalsEnded, 0);
}

// The units of a side manoeuvre ("ai goal uN g8 made") when the side is left to the
// computer; the meeting's sides have five teams (units u0..u4) and six (u5..u10).
struct ComputerCase {
  const char* name;
  i32 commanderSide;
  i32 ordersOfPlayer0;  // -1: some
  std::vector<i32> manoeuvring;
};
void PrintTo(const ComputerCase& c, std::ostream* os) { *os << c.name; }

class ComputerSides : public StrategicRun, public ::testing::WithParamInterface<ComputerCase> {};

TEST_P(ComputerSides, GetNoStandingOrdersAndManoeuvreOnTheirOwn) {
  const ComputerCase& c = GetParam();
  BattleRunOptions options = Meeting(1, c.commanderSide);
  options.endClock = 1000;
  const BattleOutcome outcome = Run(options);
  EXPECT_EQ(outcome.clock, 1000);
  const std::string orders = options.recording + ".orders";
  if (c.ordersOfPlayer0 < 0)
    EXPECT_GT(OrdersOfPlayer(orders, 0), 0);
  else
    EXPECT_EQ(OrdersOfPlayer(orders, 0), c.ordersOfPlayer0);
  EXPECT_EQ(OrdersOfPlayer(orders, 1), 0);
  std::vector<i32> manoeuvring;
  for (const std::string& line : TraceLines(tqvm_test::ReadFile(Trace()))) {
    const std::string e = Event(line);
    if (e.rfind("ai goal u", 0) != 0 || e.find(" g8 made") == std::string::npos) continue;
    const i32 unit = std::atoi(e.c_str() + 9);
    if (std::find(manoeuvring.begin(), manoeuvring.end(), unit) == manoeuvring.end())
      manoeuvring.push_back(unit);
  }
  std::sort(manoeuvring.begin(), manoeuvring.end());
  EXPECT_EQ(manoeuvring, c.manoeuvring);
}

INSTANTIATE_TEST_SUITE_P(
    Meeting, ComputerSides,
    ::testing::Values(ComputerCase{"BothSides", 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      ComputerCase{"Side1Only", 1, -1, {5, 6, 7, 8, 9, 10}}),
    [](const ::testing::TestParamInfo<ComputerCase>& info) { return std::string(info.param.name); });

// Both sides left to the computer, seed 1 to clock 5000 (the first shots of each side fall
// after 3800 and 4500): each side's units take legs of their own (order 18 fast, 14
// normal or 11 sneaking) and fire; a second run of the seed and the replay repeat the
// digests and the trace.
TEST_F(StrategicRun, ComputerSidesMoveFireAndRepeat) {
  BattleRunOptions live = Meeting(1, 0);
  live.endClock = 5000;
  const BattleOutcome first = Run(live);
  ASSERT_EQ(first.clock, 5000) << BattleRunner_Report(first);
  const std::string trace = tqvm_test::ReadFile(Trace());
  bool legs[2] = {}, shots[2] = {};
  for (const std::string& line : TraceLines(trace)) {
    const std::string e = Event(line);
    for (i32 p = 0; p < 2; ++p) {
      const std::string player = std::to_string(p) + ":";
      if (e.rfind("shot " + player, 0) == 0) shots[p] = true;
      const size_t order = e.find(" type 1 order ");
      if (e.rfind("goal " + player, 0) == 0 && order != std::string::npos) {
        const i32 kind = std::atoi(e.c_str() + order + 14);
        if (kind == 18 || kind == 14 || kind == 11) legs[p] = true;
      }
    }
  }
  EXPECT_EQ(OrdersOfPlayer(live.recording + ".orders", 0), 0);
  EXPECT_EQ(OrdersOfPlayer(live.recording + ".orders", 1), 0);
  for (i32 p = 0; p < 2; ++p) {
    EXPECT_TRUE(legs[p]) << "player " << p;
    EXPECT_TRUE(shots[p]) << "player " << p;
  }

  const BattleOutcome second = Run(live);
  EXPECT_EQ(second.digestLines, first.digestLines);
  EXPECT_EQ(second.digestEnd, first.digestEnd);
  EXPECT_TRUE(tqvm_test::ReadFile(Trace()) == trace);
  const BattleOutcome replayed = Run(ReplayOf(live, BattleRunOptions::TraceRecord));
  EXPECT_EQ(replayed.digestLines, first.digestLines);
  EXPECT_EQ(replayed.digestEnd, first.digestEnd);
  EXPECT_TRUE(tqvm_test::ReadFile(Trace()) == trace);
}

// Two runs of a seed, and a run and its replay, give the same digests and traces, with
// side 0 on standing orders or left to the computer too.
class StrategicRepeat : public StrategicRun, public ::testing::WithParamInterface<i32> {};

TEST_P(StrategicRepeat, RepeatsFromItsSeedAndInItsReplay) {
  const BattleRunOptions live = Meeting(7, GetParam());
  const BattleOutcome first = Run(live);
  const std::string firstTrace = tqvm_test::ReadFile(Trace());
  ASSERT_EQ(first.digestLines.size(), 31u);
  const BattleOutcome second = Run(live);
  EXPECT_EQ(second.digestLines, first.digestLines);
  EXPECT_EQ(second.digestEnd, first.digestEnd);
  EXPECT_TRUE(tqvm_test::ReadFile(Trace()) == firstTrace);

  const BattleOutcome replayed = Run(ReplayOf(live, BattleRunOptions::TraceRecord));
  EXPECT_EQ(replayed.digestLines, first.digestLines);
  EXPECT_EQ(replayed.digestEnd, first.digestEnd);
  EXPECT_TRUE(tqvm_test::ReadFile(Trace()) == firstTrace);
}

INSTANTIATE_TEST_SUITE_P(Commander, StrategicRepeat, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<i32>& info) {
                           return info.param == 1 ? std::string("OnSide1") : std::string("ComputerBothSides");
                         });

// ---------------------------------------------------------------------------
// The computer commander in whole battles.

struct StartState {
  bool seen = false;
  std::string cells;
  std::vector<i32> tiles;   // every team's tile, players in order
  std::string misplaced;    // teams standing outside their player's zone
  ai_fixture::CommanderView view{};
  i32 anchorZone[5] = {};  // the zone slot of each group's anchor cell
  std::vector<ai_fixture::MarkView> marks;
};

class CommanderRun : public BattleRunner {
 protected:
  // The sample defence with the commander on side 1, looked at once the start has placed
  // everything, before the first step.
  static StartState DefenceStart(u32 seed) {
    BattleRunOptions options = Options("VelmontDefence", seed);
    options.commanderSide = 1;
    options.endClock = 0;
    StartState s;
    options.observe = [&s](i32 clock) {
      if (clock != 0 || s.seen) return;
      s.seen = true;
      s.cells = ai_fixture::CellValuesText();
      s.view = ai_fixture::Commander();
      for (i32 g = 0; g < 5; ++g) s.anchorZone[g] = ai_fixture::ZoneSlotOfTile(s.view.groups[g].anchorTile);
      s.marks = ai_fixture::ContactMarks();
      for (i32 p = 0; p < 2; ++p)
        for (i32 t = 0; g_teams[p] && t < g_teamCount[p]; ++t) {
          const Team& team = g_teams[p][t];
          if (!team.aiUnit) continue;
          s.tiles.push_back(static_cast<i32>(team.tile));
          if (ai_fixture::ZoneSlotOfTile(static_cast<i32>(team.tile)) != p)
            s.misplaced += " " + std::to_string(p) + ":" + std::to_string(t);
        }
    };
    Run(options);
    return s;
  }
};

TEST_F(CommanderRun, TheStartDeploysBothSidesInTheirZonesAndGivesTheGroupsTheirPlans) {
  const StartState s = DefenceStart(1);
  ASSERT_TRUE(s.seen);
  EXPECT_FALSE(s.tiles.empty());
  EXPECT_EQ(s.misplaced, "") << "teams outside their zone";

  // Presumed positions: fifteen a side are laid, and the start drops those an enemy sees
  // on poor cover; each one left is marked and named from its side's text, the eighth
  // character counting from 'B' on the second.
  i32 count[2] = {};
  for (const ai_fixture::MarkView& m : s.marks) {
    ASSERT_LE(m.side, 1);
    ++count[m.side];
    EXPECT_TRUE(m.senseFlags & 0x10) << m.name;
    std::string base = Res_GetString(m.side == 0 ? 32303 : 32305);
    base.resize(std::max<size_t>(base.size(), 8), ' ');
    ASSERT_GE(m.name.size(), 8u) << m.name;
    EXPECT_EQ(m.name.substr(0, 7), base.substr(0, 7));
    EXPECT_TRUE(m.name[7] == base[7] || (m.name[7] >= 'B' && m.name[7] <= 'O')) << m.name;
  }
  EXPECT_GE(count[0] + count[1], 1);
  for (i32 side = 0; side < 2; ++side) EXPECT_LE(count[side], 15) << "side " << side;

  const ai_fixture::CommanderView& v = s.view;
  ASSERT_EQ(v.aiSide, 1);
  ASSERT_LE(v.posture, 4);
  if (v.posture <= 2) {
    EXPECT_GE(v.operation, 8);
    EXPECT_LE(v.operation, 17);
  } else {
    EXPECT_LE(v.operation, 7);
  }
  EXPECT_EQ(v.groups[4].mission, 3);
  for (i32 g = 1; g <= 3; ++g)
    EXPECT_EQ(s.anchorZone[g], 1) << "group " << g;
  for (i32 g = 0; g < 5; ++g) {
    const i8 m = v.groups[g].mission;
    if (m == 2 || (m >= 4 && m <= 8)) {
      EXPECT_GE(v.groups[g].targetTile, 0) << "group " << g;
    }
  }

  // The same seed deploys alike; another draws other cell values.
  const StartState again = DefenceStart(1);
  EXPECT_EQ(again.cells, s.cells);
  EXPECT_EQ(again.tiles, s.tiles);
  const StartState other = DefenceStart(2);
  EXPECT_NE(other.cells, s.cells);
}

// Chebyshev distance in tiles.
i32 TileDistance(i32 a, i32 b) {
  if (a < 0 || b < 0 || g_mapWidth <= 0) return -1;
  return std::max(std::abs(a % g_mapWidth - b % g_mapWidth), std::abs(a / g_mapWidth - b / g_mapWidth));
}

// The commander plays side 1 unordered, side 0 on standing orders: its teams move with no
// player's order, its groups carry their targets as missions and close on them, and its
// units engage.
TEST_F(CommanderRun, TheComputerPlaysItsSideUnordered) {
  BattleRunOptions options = Options("VelmontMeeting", 1);
  options.commanderSide = 1;
  options.endClock = 24000;
  bool legs = false, engaged = false, missionTaken = false, closer = false;
  i32 firstDistance[5] = {-1, -1, -1, -1, -1};
  i32 firstTarget[5] = {-1, -1, -1, -1, -1};
  options.observe = [&](i32) {
    for (i32 t = 0; g_teams[1] && t < g_teamCount[1]; ++t) {
      const u32 type = ai_fixture::TaskGoalType(g_teams[1][t].aiUnit);
      legs = legs || type == GOAL_MOVE_LEG;
      engaged = engaged || type == GOAL_ATTACK_UNIT || type == GOAL_FIRE_AT_LOCATION;
    }
    const ai_fixture::CommanderView v = ai_fixture::Commander();
    for (i32 g = 1; g <= 3; ++g) {
      const ai_fixture::GroupView& group = v.groups[g];
      if (group.targetTile < 0 || group.members == 0) continue;
      const i8 m = group.mission, a = group.activeMission;
      if (((m == 0 || m == 1 || m == 8) && a == 4) || (m >= 4 && m <= 6 && a == m))
        missionTaken = true;
      const i32 d = TileDistance(group.centreTile, group.targetTile);
      if (firstTarget[g] != group.targetTile) {
        firstTarget[g] = group.targetTile;
        firstDistance[g] = d;
      } else if (d >= 0 && d < firstDistance[g]) {
        closer = true;
      }
    }
  };
  const BattleOutcome outcome = Run(options);
  EXPECT_EQ(outcome.clock, 24000) << BattleRunner_Report(outcome);
  EXPECT_EQ(OrdersOfPlayer(options.recording + ".orders", 1), 0);
  EXPECT_GT(OrdersOfPlayer(options.recording + ".orders", 0), 0);
  EXPECT_TRUE(legs);
  EXPECT_TRUE(missionTaken);
  EXPECT_TRUE(closer);
  EXPECT_TRUE(engaged);
}

// The commander on side 0 of the meeting, which gives Army one Plane: the computer's Plane
// slot fires through the battle screen's pass starter, whose Plane call the simulation
// takes: the side's one call is spent and a target set, with no script or player to
// make the call.
TEST_F(CommanderRun, TheComputersPlaneReachesTheSimulationsPlaneCall) {
  BattleRunOptions options = Options("VelmontMeeting", 1);
  i32 callsAtStart = -1, callsLeft = -1;
  bool targetSet = false;
  options.observe = [&](i32 clock) {
    const SideSupport& army = g_battle->mapBlock.support[0];
    if (clock == 0) callsAtStart = army.planeCalls;
    callsLeft = army.planeCalls;
    targetSet = targetSet || army.planeTarget >= 0;
  };
  const BattleOutcome outcome = Run(options);
  ASSERT_TRUE(outcome.started);
  EXPECT_EQ(callsAtStart, 1);
  EXPECT_EQ(callsLeft, 0);
  EXPECT_TRUE(targetSet);
}

}  // namespace
