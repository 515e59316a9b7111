// The end bookkeeping: whether a side has lost, the end requests, the end texts, the
// force ratio, the reset before a new battle, the setters and the text sheets.
#include <gtest/gtest.h>

#include "app/errors_fixture.h"
#include "data/data.h"
#include "platform/platform.h"
#include "sim/sim.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One question to INT_SideHasLost. With ignoreScore set, the battle status alone decides.
struct LostCase {
  const char* name;
  u8 status;
  u8 side;
  u8 ignoreScore;
  i32 score;  // the side's location score now; the other side's is the opposite of zero
  bool lost;
};
// Lets the test library print a row by its name in messages instead of as raw bytes.
void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

class SideHasLost : public ::testing::TestWithParam<LostCase> {};

// A side loses in two ways: by a status that names it as beaten, or by a location score of 0. The
// score counts only if ignoreScore is 0 and the status does not already name the other side as the
// loser.
TEST_P(SideHasLost, ByStatusOrScore) {
  const LostCase& c = GetParam();
  auto battle = std::make_unique<Battle>();
  battle->status = c.status;
  // Entry 10 of a side's record is its score now. The other side's entry 10 and this side's entry
  // 9 get a contrasting value, so reading the wrong one changes the answer: for side 1 with score
  // 0, records [0][10] and [1][9] are both 9.
  battle->resultRecords[c.side][10] = c.score;
  battle->resultRecords[1 - c.side][10] = c.score == 0 ? 9 : 0;
  battle->resultRecords[c.side][9] = c.score == 0 ? 9 : 0;  // the score at the start
  EXPECT_EQ(INT_SideHasLost(battle.get(), c.side, c.ignoreScore), c.lost);
}

// Side 0 loses by status 2, 4 or 14 and side 1 by 3, 5 or 15. Those rows ignore a score of 5, so
// the status alone explains the loss. In status 7, when time ran out, a side without a score still
// loses.
INSTANTIATE_TEST_SUITE_P(
    Cases, SideHasLost,
    ::testing::Values(LostCase{"status_2_side_0", 2, 0, 1, 5, true},
                      LostCase{"status_4_side_0", 4, 0, 1, 5, true},
                      LostCase{"status_14_side_0", 14, 0, 1, 5, true},
                      LostCase{"status_3_side_1", 3, 1, 1, 5, true},
                      LostCase{"status_5_side_1", 5, 1, 1, 5, true},
                      LostCase{"status_15_side_1", 15, 1, 1, 5, true},
                      LostCase{"other_sides_status_is_no_loss", 3, 0, 1, 5, false},
                      LostCase{"running_with_score", 1, 0, 0, 5, false},
                      LostCase{"running_no_score_side_0", 1, 0, 0, 0, true},
                      LostCase{"running_no_score_side_1", 1, 1, 0, 0, true},
                      LostCase{"no_score_ignored", 1, 1, 1, 0, false},
                      LostCase{"no_score_but_enemy_lost", 3, 0, 0, 0, false},
                      LostCase{"no_score_but_enemy_lost_15", 15, 0, 0, 0, false},
                      LostCase{"no_score_side_1_enemy_lost", 14, 1, 0, 0, false},
                      LostCase{"no_score_end_by_time", 7, 1, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The two players' end requests and the expected outcome, with the number reported for the player
// still being waited for.
struct RequestCase {
  const char* name;
  u8 first;
  u8 second;
  bool both;
  u32 waiting;  // left at 77 when both asked
};
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class EndRequests : public ::testing::TestWithParam<RequestCase> {};

// The reported number is the player's index plus one, taken from the first who has not asked. If
// only player 0 asked, it is 2; if neither did, it is 1.
TEST_P(EndRequests, BothOrWhoIsWaiting) {
  const RequestCase& c = GetParam();
  auto battle = std::make_unique<Battle>();
  battle->endRequest[0] = c.first;
  battle->endRequest[1] = c.second;
  // A value no player number in the table uses, so that an untouched output can be told from a
  // written one.
  u32 waiting = 77;
  EXPECT_EQ(INT_BothSidesEndRequested(battle.get(), &waiting), c.both);
  EXPECT_EQ(waiting, c.waiting);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndRequests,
                         ::testing::Values(RequestCase{"both", 1, 1, true, 77},
                                           RequestCase{"only_player_1", 0, 1, false, 1},
                                           RequestCase{"only_player_0", 1, 0, false, 2},
                                           RequestCase{"neither", 0, 0, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The end texts

const char kEndLibrary[] = R"({
  "version": "1.0.0.0",
  "strings": {
    "30934": "The file %s is missing.",
    "30935": "Missing File",
    "28016": "Cease-fire.",
    "28783": "Army beaten.",
    "28784": "OPFOR beaten.",
    "28785": "Army gave up.",
    "28786": "OPFOR gave up.",
    "28787": "Time is up.",
    "28788": "A side was beaten.",
    "28789": "Army below 25.",
    "28790": "OPFOR below 25.",
    "28791": "Both below 35.",
    "28792": "OPFOR wins big.",
    "28793": "Army wins big.",
    "28794": "It is over.",
    "28806": "OPFOR ahead.",
    "28807": "Army ahead.",
    "28808": "Nobody ahead.",
    "28832": "Army fled.",
    "28833": "OPFOR fled.",
    "28839": "Army has no teams.",
    "28840": "OPFOR has no teams."
  },
  "dialogs": {},
  "accelerators": {}
})";

// The game run is started once per suite, while each test gets a new battle. The cohesion figures
// and the number of sides are globals, so they are saved before a test and put back after it.
class EndBookkeeping : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // Derived fixtures inherit these two functions, so each of their suites starts and ends a run
    // of its own in the same static pointer.
    run_ = std::make_unique<report_test::GameRun>();
    ASSERT_TRUE(run_->Start({}, kEndLibrary));
  }
  static void TearDownTestSuite() { run_.reset(); }

 protected:
  void SetUp() override {
    savedCohesion_ = {g_cohesion[0], g_cohesion[1]};
    savedSides_ = g_numSides;
    // Takes the address of the pointer, because it fills in the battle that the tests then use.
    Battle_Recreate(&battle_);
    // A fatal failure here skips the test body, so tests may use battle_ without checking it.
    ASSERT_NE(battle_, nullptr);
  }
  void TearDown() override {
    // Battle_Destroy leaves the object's own memory to the caller, hence the delete after it. The
    // order matters, as the object must still exist while its contents are destroyed.
    Battle_Destroy(battle_);
    delete battle_;
    // Without this a test that changes cohesion or the number of sides would affect those that run
    // after it.
    g_cohesion[0] = savedCohesion_[0];
    g_cohesion[1] = savedCohesion_[1];
    g_numSides = savedSides_;
  }

  // Copies of the three end texts, which stay valid after the buffers in Build() are gone.
  struct Texts {
    std::string reason, result, score;
  };
  // Builds the texts from the battle as it stands, so a test sets the status, cohesion and records
  // first. One call writes all three buffers, even when a test looks at just one.
  Texts Build() const {
    char reason[kBattleEndTextSize], result[kBattleEndTextSize], score[kBattleEndTextSize];
    INT_BuildBattleEndText(battle_, reason, result, score);
    return {reason, result, score};
  }

  static report_test::GameRun& Run() { return *run_; }
  Battle* battle_ = nullptr;

 private:
  static inline std::unique_ptr<report_test::GameRun> run_;
  std::array<i32, 2> savedCohesion_{};
  i32 savedSides_ = 2;
};

struct ReasonCase {
  u8 status;
  const char* reason;
};
void PrintTo(const ReasonCase& c, std::ostream* os) { *os << "status_" << int{c.status}; }

// Adds the parameter through WithParamInterface, since EndBookkeeping is already a Test and
// TestWithParam would bring in a second Test base.
class EndReason : public EndBookkeeping, public ::testing::WithParamInterface<ReasonCase> {};

// Army cohesion 45 of a start of 60, OPFOR without a start: 75 and 0 percent.
TEST_P(EndReason, ByStatusWithBothCohesions) {
  battle_->status = GetParam().status;
  // 45 * 100 / 60 is 75 percent for the Army. OPFOR has 30 now but a start of 0, which must give 0
  // percent and not a division by zero.
  g_cohesion[0] = 45;
  battle_->cohesionStart[0] = 60;
  g_cohesion[1] = 30;
  battle_->cohesionStart[1] = 0;
  EXPECT_EQ(Build().reason,
            std::string(GetParam().reason) + " (Army Cohesion 75%, OPFOR Cohesion 0%)");
}

// The texts for 2 to 15 are those of kEndLibrary. Those for 16, 17 and the unknown reason are not
// in it, so they do not depend on the loaded strings. Statuses 1 and 99 show that an unlisted
// value falls to the unknown reason on either side of the range.
INSTANTIATE_TEST_SUITE_P(
    Statuses, EndReason,
    ::testing::Values(ReasonCase{2, "Army beaten."}, ReasonCase{3, "OPFOR beaten."},
                      ReasonCase{4, "Army fled."}, ReasonCase{5, "OPFOR fled."},
                      ReasonCase{6, "Cease-fire."}, ReasonCase{7, "Time is up."},
                      ReasonCase{8, "A side was beaten."}, ReasonCase{9, "Army below 25."},
                      ReasonCase{10, "OPFOR below 25."}, ReasonCase{11, "Both below 35."},
                      ReasonCase{12, "Army gave up."}, ReasonCase{13, "OPFOR gave up."},
                      ReasonCase{14, "Army has no teams."}, ReasonCase{15, "OPFOR has no teams."},
                      ReasonCase{16, "WARNING Non commander platoon has lost."},
                      ReasonCase{17, "WARNING Non commander platoon force morale got too low."},
                      ReasonCase{1, "ERROR:  Unknown Reason"},
                      ReasonCase{99, "ERROR:  Unknown Reason"}),
    [](const auto& info) { return "status_" + std::to_string(info.param.status); });

// The percentages are truncated: 59 of 60 is 98, 1 of 3 is 33.
TEST_F(EndBookkeeping, CohesionPercentsAreTruncated) {
  battle_->status = 7;
  // 5900 / 60 is 98.3 and 100 / 3 is 33.3, so rounding up would show in the first figure.
  g_cohesion[0] = 59;
  battle_->cohesionStart[0] = 60;
  g_cohesion[1] = 1;
  battle_->cohesionStart[1] = 3;
  EXPECT_EQ(Build().reason, "Time is up. (Army Cohesion 98%, OPFOR Cohesion 33%)");
}

// The result codes of both sides and the opening words expected in the result and score texts.
struct ResultCase {
  const char* name;
  i32 armyCode;
  i32 opforCode;
  const char* result;
  const char* score;
};
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class EndResult : public EndBookkeeping, public ::testing::WithParamInterface<ResultCase> {};

// Value points 7 and -3 show halved toward zero: 3 and -1.
TEST_P(EndResult, ByResultCodes) {
  const ResultCase& c = GetParam();
  battle_->status = 7;
  // Entry 7 of a record holds the value points and entry 8 the result code. The negative odd value
  // matters: -3 / 2 is -1, while an arithmetic shift would give -2.
  battle_->resultRecords[0][7] = 7;
  battle_->resultRecords[1][7] = -3;
  battle_->resultRecords[0][8] = c.armyCode;
  battle_->resultRecords[1][8] = c.opforCode;
  const Texts texts = Build();
  EXPECT_EQ(texts.result, c.result);
  EXPECT_EQ(texts.score, std::string(c.score) + " (Army Score = 3, OPFOR Score = -1)");
}

// A code of 4 or -4 is a decisive win for the Army or OPFOR; smaller ones give the neutral result
// text. The score text goes by the sign alone. With codes 4 and -4 the Army wins both texts, so
// its decisive code comes before OPFOR's.
INSTANTIATE_TEST_SUITE_P(
    Codes, EndResult,
    ::testing::Values(ResultCase{"army_decisive", 4, 4, "Army wins big.", "Army ahead."},
                      ResultCase{"army_decisive_before_opfor", 4, -4, "Army wins big.", "Army ahead."},
                      ResultCase{"opfor_decisive", -4, -4, "OPFOR wins big.", "OPFOR ahead."},
                      ResultCase{"army_lead", 3, 3, "It is over.", "Army ahead."},
                      ResultCase{"opfor_lead", -1, -1, "It is over.", "OPFOR ahead."},
                      ResultCase{"even", 0, 0, "It is over.", "Nobody ahead."}),
    [](const auto& info) { return std::string(info.param.name); });

// Entry 10 less entry 9: 30 - 10 = 20 for side 0 and 5 - 20 = -15 for side 1, so a loss stays
// negative.
TEST_F(EndBookkeeping, ScoreChangeIsTheScoreNowLessTheStart) {
  battle_->resultRecords[0][9] = 10;
  battle_->resultRecords[0][10] = 30;
  battle_->resultRecords[1][9] = 20;
  battle_->resultRecords[1][10] = 5;
  EXPECT_EQ(INT_SideScoreChange(battle_, 0), 20);
  EXPECT_EQ(INT_SideScoreChange(battle_, 1), -15);
  EXPECT_EQ(INT_SideScoreChange(battle_, 2), 0);
}

// ---------------------------------------------------------------------------
// Force ratio

struct RatioCase {
  // Strengths of both sides and the code of their ratio. Codes rise as the Army grows stronger,
  // from 0 to 19 in this table.
  const char* name;
  i32 army;
  i32 opfor;
  i32 code;
};
void PrintTo(const RatioCase& c, std::ostream* os) { *os << c.name; }

class ForceRatioCode : public ::testing::TestWithParam<RatioCase> {};

// The ratio is a float, the thresholds doubles: 1.2f and 3.2f lie above their thresholds,
// 2.8f and 3.6f below theirs.
TEST_P(ForceRatioCode, CountsTheThresholdsReached) {
  // The code is the number of thresholds that Army divided by OPFOR reaches, so float rounding at
  // a threshold shifts it by one.
  EXPECT_EQ(INT_ForceRatioCodeOfValues(GetParam().army, GetParam().opfor), GetParam().code);
}

// 6 to 5 and 7 to 5 share code 13, as no threshold lies between 1.2 and 1.4. 18 to 5 still gives
// 18, because 3.6f falls just short, and 19 to 5 gives 19. A zero on one side gives the end of the
// scale instead of a division by zero, and zero on both counts as equal, 7.
INSTANTIATE_TEST_SUITE_P(
    Values, ForceRatioCode,
    ::testing::Values(RatioCase{"equal", 100, 100, 7}, RatioCase{"army_double", 200, 100, 15},
                      RatioCase{"opfor_double", 100, 200, 4}, RatioCase{"six_to_five", 6, 5, 13},
                      RatioCase{"five_to_six", 5, 6, 6}, RatioCase{"seven_to_five", 7, 5, 13},
                      RatioCase{"fourteen_to_five", 14, 5, 16},
                      RatioCase{"sixteen_to_five", 16, 5, 18},
                      RatioCase{"eighteen_to_five", 18, 5, 18},
                      RatioCase{"nineteen_to_five", 19, 5, 19},
                      RatioCase{"opfor_far_ahead", 1, 1000, 0},
                      RatioCase{"no_opfor", 5, 0, 19}, RatioCase{"no_army", 0, 5, 0},
                      RatioCase{"no_force_at_all", 0, 0, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// Without rosters both sides are worth 0.
TEST_F(EndBookkeeping, ForceRatioOfTheHoldersRosters) {
  EXPECT_EQ(INT_ForceRatioCode(&battle_), 7);
  // A holder whose battle pointer is null is accepted and gives the same code as two sides worth
  // nothing.
  Battle* none = nullptr;
  EXPECT_EQ(INT_ForceRatioCode(&none), 7);
}

// ---------------------------------------------------------------------------
// Reset before a new battle

TEST_F(EndBookkeeping, ResetSetsTheRunTimeState) {
  // The reference is used again after the reset, which therefore has to work on the same object
  // and not put a new one in its place.
  Battle& b = *battle_;
  // The fields first get values that differ from those expected afterwards, so one the reset
  // leaves out is noticed. The durations, call counts and round counts are the exception: they
  // must come through unchanged.
  b.status = 6;
  b.replayTimes[0] = b.replayTimes[1] = b.replayTimes[2] = 77;
  b.mapChangeCount = 12;
  // The first and last cells stand for the whole grid and catch a loop that starts late or ends
  // early.
  b.workGrid[0] = 0;
  b.workGrid[kControlGridCells - 1] = 1;
  // Fills the support of both sides alike, so a reset that handles one side fails on the other.
  for (SideSupport& s : b.mapBlock.support) {
    s.planeAvailable = s.planeRunRequested = s.casAvailable = s.casRunRequested = 1;
    s.mortarAvailable = s.onCallAvailable = 1;
    s.planeStrikeTime = s.planeStart = s.planeTarget = 40;
    s.casStrikeTime = s.casStart = s.casTarget = 41;
    s.mortarStart = s.mortarTarget = s.onCallStart = s.onCallTarget = 42;
    s.planeTargetSub = s.planeVehicle = s.casTargetSub = s.casVehicle = 3;
    s.planePassDirection = s.casPassDirection = 17;
    s.mortarLastRound = s.onCallLastSalvo = 500;
    s.planeDuration = s.casDuration = s.mortarDuration = s.onCallDuration = 18000;
    s.planeCalls = s.casCalls = s.mortarCalls = s.onCallCalls = 2;
    s.mortarRounds = 12;
    s.onCallRounds = 18;
  }
  // Handed to the battle; the test keeps no pointer to it and afterwards looks for null in the
  // slot.
  b.fortifications[3] = new FortificationSet(3);
  b.beforeReplayTimes = 1;
  b.replaying = 1;
  // A real open file in the run's folder, since the stream must be one that can be closed.
  const std::string streamPath = (Run().root() / "stream.bin").string();
  b.barrageStream = std::fopen(streamPath.c_str(), "wb");
  ASSERT_NE(b.barrageStream, nullptr);
  b.seed = 1234;
  b.lastReplayTime = 55;

  INT_ResetBattleState(&battle_);

  EXPECT_EQ(b.status, 0);
  // A time of -1 means none is set. 0 would not do, as it can be a real time.
  for (i32 t : b.replayTimes) EXPECT_EQ(t, -1);
  // The counter restarts at 65535, not at 0: it is the value that marks no count yet, like the
  // 65535 in the pass directions below.
  EXPECT_EQ(b.mapChangeCount, 65535);
  EXPECT_EQ(b.workGrid[0], 10);
  EXPECT_EQ(b.workGrid[kControlGridCells - 1], 10);
  for (const SideSupport& s : b.mapBlock.support) {
    for (u8 v : {s.planeAvailable, s.planeRunRequested, s.casAvailable, s.casRunRequested,
                 s.mortarAvailable, s.onCallAvailable})
      EXPECT_EQ(v, 0);
    // The run-time moments of a support call go back to none, while the durations checked further
    // down are settings.
    for (i32 v : {s.planeStrikeTime, s.planeStart, s.planeTarget, s.casStrikeTime, s.casStart,
                  s.casTarget, s.mortarStart, s.mortarTarget, s.onCallStart, s.onCallTarget})
      EXPECT_EQ(v, -1);
    // 255 stands for no target part or vehicle in these one-byte fields, where 0 would be a valid
    // index.
    for (u8 v : {s.planeTargetSub, s.planeVehicle, s.casTargetSub, s.casVehicle}) EXPECT_EQ(v, 255);
    EXPECT_EQ(s.planePassDirection, 65535);
    EXPECT_EQ(s.casPassDirection, 65535);
    EXPECT_EQ(s.mortarLastRound, 0u);
    EXPECT_EQ(s.onCallLastSalvo, 0u);
    // What the scenario granted outlives the reset: the durations, calls and rounds set above are
    // still there for the new battle.
    for (i32 v : {s.planeDuration, s.casDuration, s.mortarDuration, s.onCallDuration})
      EXPECT_EQ(v, 18000);
    for (i32 v : {s.planeCalls, s.casCalls, s.mortarCalls, s.onCallCalls}) EXPECT_EQ(v, 2);
    EXPECT_EQ(s.mortarRounds, 12u);
    EXPECT_EQ(s.onCallRounds, 18u);
  }
  EXPECT_EQ(b.fortifications[3], nullptr);
  EXPECT_EQ(b.beforeReplayTimes, 0);
  EXPECT_EQ(b.replaying, 0);
  EXPECT_EQ(b.barrageStream, nullptr);
  EXPECT_EQ(b.seed, 0u);
  EXPECT_EQ(b.lastReplayTime, -1);
}

// ---------------------------------------------------------------------------
// Setters, and the values that come from client packets

TEST_F(EndBookkeeping, SettersWriteTheirFields) {
  // The three time setters write entries 0, 1 and 2 of one array. Different values show if two of
  // them were swapped.
  INT_SetFirstReplayTime(&battle_, 11);
  INT_SetNextBarrageTime(&battle_, 22);
  INT_SetSupportMarkTime(&battle_, 33);
  INT_SetBattleStatus(&battle_, 6);
  EXPECT_EQ(battle_->replayTimes[0], 11);
  EXPECT_EQ(battle_->replayTimes[1], 22);
  EXPECT_EQ(battle_->replayTimes[2], 33);
  EXPECT_EQ(battle_->status, 6);
}

// An entry as a client might send it. Index and slot are signed bytes, so negative values can
// arrive and have to be refused.
struct OwnerCase {
  const char* name;
  i8 index;
  i8 slot;
  bool taken;
};
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class VictoryOwner : public EndBookkeeping, public ::testing::WithParamInterface<OwnerCase> {};

// Writes owner 1 over a table filled with 10 and then looks at all 16 places, so a write to the
// wrong location fails as surely as a missing one.
TEST_P(VictoryOwner, OnlyIndices0To15OfSlot0) {
  const OwnerCase& c = GetParam();
  // The battle starts without this array, so the test supplies one of 16 entries, the size the
  // accepted indices 0 to 15 assume.
  battle_->holderCodes = new u8[16];
  std::fill(battle_->holderCodes, battle_->holderCodes + 16, u8{10});
  INT_SetVictoryOwnerEntry(&battle_, c.index, 1, c.slot);
  for (i32 i = 0; i < 16; ++i)
    EXPECT_EQ(battle_->holderCodes[i], c.taken && i == c.index ? 1 : 10) << "location " << i;
}

// Index 16 is the first past the array and -1 the last before it. The two slot rows use index 3,
// which is valid, so the slot alone causes the refusal.
INSTANTIATE_TEST_SUITE_P(Entries, VictoryOwner,
                         ::testing::Values(OwnerCase{"first", 0, 0, true},
                                           OwnerCase{"last", 15, 0, true},
                                           OwnerCase{"past_the_end", 16, 0, false},
                                           OwnerCase{"negative", -1, 0, false},
                                           OwnerCase{"other_slot", 3, 1, false},
                                           OwnerCase{"negative_slot", 3, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The index and slot are valid here, so the null array is what stops the write. The setter must
// neither write through it nor allocate one.
TEST_F(EndBookkeeping, VictoryOwnerWithoutCodesChangesNothing) {
  ASSERT_EQ(battle_->holderCodes, nullptr);
  INT_SetVictoryOwnerEntry(&battle_, 2, 1, 0);
  EXPECT_EQ(battle_->holderCodes, nullptr);
}

// A record is 11 numbers copied as a whole. Index 3 is taken while 4 and -1 are refused.
TEST_F(EndBookkeeping, ResultRecordsOnlyWithinTheTable) {
  i32 record[11];
  for (i32 i = 0; i < 11; ++i) record[i] = 100 + i;
  INT_SetResultRecord(&battle_, 3, record);
  for (i32 i = 0; i < 11; ++i) EXPECT_EQ(battle_->resultRecords[3][i], 100 + i);
  // Changes the first number so that a copy made by the refused calls could be recognized in any
  // row.
  record[0] = 7;
  INT_SetResultRecord(&battle_, 4, record);
  INT_SetResultRecord(&battle_, -1, record);
  for (const auto& r : battle_->resultRecords) EXPECT_NE(r[0], 7);
  // The same record at a valid index is taken, so it was the index that got it refused before.
  // Entry 10 is checked to show the copy reaches its end.
  INT_SetResultRecord(&battle_, 0, record);
  EXPECT_EQ(battle_->resultRecords[0][0], 7);
  EXPECT_EQ(battle_->resultRecords[0][10], 110);
}

// The number of sides in the battle, the player index as received and whether the request should
// be stored.
struct EndRequestCase {
  const char* name;
  i32 sides;
  i8 player;
  bool taken;
};
void PrintTo(const EndRequestCase& c, std::ostream* os) { *os << c.name; }

class PlayerEndRequest : public EndBookkeeping,
                         public ::testing::WithParamInterface<EndRequestCase> {};

// The request value 3 is stored as given under the player's index, and the other players' entries
// must stay 0.
TEST_P(PlayerEndRequest, OnlyPlayersOfTheBattle) {
  const EndRequestCase& c = GetParam();
  // The limit is the current number of sides, a global that TearDown puts back.
  g_numSides = c.sides;
  INT_PlayerEndRequested(battle_, 3, c.player);
  for (i32 p = 0; p < kMaxPlayers; ++p)
    EXPECT_EQ(battle_->endRequest[p], c.taken && p == c.player ? 3 : 0) << "player " << p;
}

// Player 2 is refused with two sides although player 3 is taken with four: the bound is the number
// of sides, not the size of the array.
INSTANTIATE_TEST_SUITE_P(Players, PlayerEndRequest,
                         ::testing::Values(EndRequestCase{"player_0", 2, 0, true},
                                           EndRequestCase{"player_1", 2, 1, true},
                                           EndRequestCase{"player_2_of_2", 2, 2, false},
                                           EndRequestCase{"negative", 2, -1, false},
                                           EndRequestCase{"player_3_of_4", 4, 3, true},
                                           EndRequestCase{"player_9_of_4", 4, 9, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The scenario path in the operations folder

struct RebaseCase {
  // A scenario path as stored and the bare file name that should remain of it.
  const char* name;
  const char* path;
  const char* file;
};
void PrintTo(const RebaseCase& c, std::ostream* os) { *os << c.name; }

class RebasePath : public EndBookkeeping, public ::testing::WithParamInterface<RebaseCase> {
 protected:
  void SetUp() override {
    // The base part must run first, as it creates the battle this fixture's test writes to.
    EndBookkeeping::SetUp();
    // The folders are opened when the volume is still missing; later tests in the same run find it
    // and go on.
    if (!g_opsVolume) {
      ASSERT_TRUE(Run().OpenDataFolders());
    }
  }
};

// The old folder and the extension are dropped and the name is put behind the operations folder,
// in the battle's own path field.
TEST_P(RebasePath, FileNameWithoutFolderOrExtension) {
  const char* folder = File_GetVolumePath(*g_opsVolume);
  ASSERT_NE(folder, nullptr);
  std::snprintf(battle_->scenarioPath, sizeof battle_->scenarioPath, "%s", GetParam().path);
  INT_RebaseScenarioPath(&battle_);
  // The name follows the volume path directly, with no separator added in between.
  EXPECT_EQ(std::string(battle_->scenarioPath), std::string(folder) + GetParam().file);
}

// An extension starts at the last dot after the last backslash. The dot in Old.Battles therefore
// cuts nothing, and Hill.203.sce loses just .sce.
INSTANTIATE_TEST_SUITE_P(
    Paths, RebasePath,
    ::testing::Values(RebaseCase{"folder_and_extension", "C:\\Games\\Battles\\Meeting.sce", "Meeting"},
                      RebaseCase{"bare_name", "Meeting", "Meeting"},
                      RebaseCase{"dot_in_a_folder", "C:\\Old.Battles\\Meeting", "Meeting"},
                      RebaseCase{"two_dots", "Data\\Ops\\Hill.203.sce", "Hill.203"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Text sheets

class TextSheets : public EndBookkeeping {
 protected:
  // Writes the file and reads it into a sheet of `capacity` lines.
  i32 Read(const std::string& contents, u8 capacity) {
    const std::string path = (Run().root() / "sheet.txt").string();
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read. Binary mode keeps the line ends as the test wrote them.
    std::ofstream(path, std::ios::binary) << contents;
    // At least one line is allocated even for capacity 0, so the sheet still has a valid pointer.
    lines_.assign(capacity == 0 ? 1 : capacity, {});
    sheet_ = TextSheet{};
    // The sheet borrows the vector's storage, seen as rows of kTextSheetLineSize characters. The
    // next Read() refills the vector and so replaces the lines of the sheet before.
    sheet_.lines = reinterpret_cast<char (*)[kTextSheetLineSize]>(lines_.data());
    sheet_.lineCapacity = capacity;
    return INT_ReadTextSheet(sys::to_game_path(path).c_str(), &sheet_);
  }
  std::string Line(i32 i) const { return sheet_.lines[i]; }

  TextSheet sheet_{};
  std::vector<std::array<char, kTextSheetLineSize>> lines_;
};

// The first line is a marker for the format. Any other content gives -1 and no lines, while a
// sheet that is read gives 1.
TEST_F(TextSheets, FirstLineMustBe11) {
  EXPECT_EQ(Read("12\nTitle\nSub\nA line\n", 4), -1);
  EXPECT_EQ(sheet_.lineCount, 0);
  EXPECT_EQ(Read("", 4), -1);
  EXPECT_EQ(Read("11\nTitle\nSub\nA line\n", 4), 1);
}

// A missing sheet is reported as a missing file before the shutdown, which the suite's
// run holds back.
TEST_F(TextSheets, MissingFileIsReported) {
  // No line storage is needed, since reading ends before a line could be kept.
  sheet_ = TextSheet{};
  const std::string path = sys::to_game_path((Run().root() / "no-such-sheet.txt").string());
  // The run is shared by the suite, so boxes from earlier tests may be in the list and the new one
  // is counted from here.
  const size_t before = Run().Boxes().size();
  EXPECT_EQ(INT_ReadTextSheet(path.c_str(), &sheet_), -1);
  const auto boxes = Run().Boxes();
  ASSERT_EQ(boxes.size(), before + 1);
  // Caption and text are strings 30935 and 30934 of kEndLibrary, the second with the game path put
  // in for %s.
  EXPECT_EQ(boxes.back().caption, "Missing File");
  EXPECT_EQ(boxes.back().text, "The file " + path + " is missing.");
}

// Empty lines are skipped; the last line, whose read meets the end of the file, is not kept.
TEST_F(TextSheets, TitleSubtitleAndTheNonEmptyLines) {
  // Mixes both kinds of line end: neither may leave a carriage return in the text. The capacity of
  // 8 is well above the two lines kept, so the count comes from the skipping alone.
  ASSERT_EQ(Read("11\r\nThe Title\r\nThe Sub\r\nline one\r\n\r\nline two\n\nunfinished", 8), 1);
  EXPECT_STREQ(sheet_.title, "The Title");
  EXPECT_STREQ(sheet_.subtitle, "The Sub");
  ASSERT_EQ(sheet_.lineCount, 2);
  EXPECT_EQ(Line(0), "line one");
  EXPECT_EQ(Line(1), "line two");
  EXPECT_NE(std::string(sheet_.path).find("sheet.txt"), std::string::npos);
}

// A long line keeps its first 49 (title) or 119 characters; the next line follows it.
TEST_F(TextSheets, LongLinesAreCut) {
  // 60 and 130 characters exceed the limits by 11 each. The rest of a cut line has to be read and
  // dropped, or it would turn up as a line of its own and the count would be 3.
  const std::string title(60, 't');
  const std::string line(130, 'x');
  ASSERT_EQ(Read("11\n" + title + "\n" + title + "\n" + line + "\nnext\n", 4), 1);
  EXPECT_EQ(std::string(sheet_.title), title.substr(0, 49));
  EXPECT_EQ(std::string(sheet_.subtitle), title.substr(0, 49));
  ASSERT_EQ(sheet_.lineCount, 2);
  EXPECT_EQ(Line(0), line.substr(0, 119));
  EXPECT_EQ(Line(1), "next");
}

TEST_F(TextSheets, ReadingStopsAtTheCapacity) {
  // Four lines are offered to a sheet with room for two. Stopping there is no error: the answer is
  // still 1 and the first two are kept.
  ASSERT_EQ(Read("11\nT\nS\none\ntwo\nthree\nfour\n", 2), 1);
  ASSERT_EQ(sheet_.lineCount, 2);
  EXPECT_EQ(Line(0), "one");
  EXPECT_EQ(Line(1), "two");
  // With no room at all the title part is still read and accepted, and no line is stored.
  ASSERT_EQ(Read("11\nT\nS\none\n", 0), 1);
  EXPECT_EQ(sheet_.lineCount, 0);
}

}  // namespace
