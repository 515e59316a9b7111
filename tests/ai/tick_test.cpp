// The strategic tick: the AI clock, the late re-planning, the support rolls, the review,
// rounds and the manoeuvre token, the initiative, goal steps and the profiling slots.
#include "ai/ai_world.h"
#include "battle/battle.h"
#include "core/random.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Compares whole lines, so a search for a goal "ended 2" does not also count one "ended 29". The
// simulation double keeps its trace as separate strings, which is why this differs from the helper
// below.
i32 Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<i32>(std::count(lines.begin(), lines.end(), line));
}

// Here the log is one string of newline-ended lines. A match must start at the text's start or
// right after a newline and must run up to a newline, so "u1" is not found inside "u12". The
// search goes on one character after each hit: in "a\na\n" it finds "a" at 0 and at 2 and gives 2.
// A last line without its newline is not counted.
i32 CountIn(const std::string& text, const std::string& line) {
  i32 n = 0;
  for (size_t at = text.find(line + "\n"); at != std::string::npos;
       at = text.find(line + "\n", at + 1))
    if (at == 0 || text[at - 1] == '\n') ++n;
  return n;
}

// Builds the trace line of an assigned goal's end, to be compared as text. The goal's type is
// passed by value because the goal may be gone by the time the line is looked for; callers read
// the type before the call under test.
std::string Ended(const AiUnit* unit, u32 type, i32 reason) {
  char text[64];
  std::snprintf(text, sizeof text, "ai goal u%u g%u ended %d", unit->unitNumber, type, reason);
  return text;
}

// Builds the hook line of a task's end. It carries the goal type and the reason but no unit
// number, so a test that counts it should have just one unit whose task can end that way.
std::string Outcome(u32 type, i32 reason) {
  char text[64];
  std::snprintf(text, sizeof text, "hook SAI_OnGoalOutcome g%u %d", type, reason);
  return text;
}

// Keeps the hook lines for the test.
class KeepCallLines {
 public:
  // The text is emptied at the start, so counts in g_aiHooks begin at zero. The battle's and the
  // commands' hook texts are not touched here; tests that read those take a count before and
  // compare the difference.
  KeepCallLines() : saved_(g_keepCallLines) {
    g_keepCallLines = true;
    g_aiHooks.clear();
  }
  // Puts back the flag as it was found instead of clearing it, so a scope inside another one
  // leaves the outer one's setting alone.
  ~KeepCallLines() {
    g_keepCallLines = saved_;
    g_aiHooks.clear();
  }

 private:
  bool saved_;
};

// The platform layer's headless clock, which only sleeps advance: intervals are exact.
void StartVirtualClock() { ASSERT_TRUE(sys::init()); }

// Hand-made records for the list logic, which reads and sets flags only. They are linked
// into the side's list and the list of real units, and unlinked again at the end.
class HandUnits {
 public:
  // The vector gets its full size here and is not resized afterwards: the records point at each
  // other and the global list heads point into it, so a reallocation would leave all of them
  // dangling.
  explicit HandUnits(i32 n, u8 side = 0) : units_(static_cast<size_t>(n)), side_(side) {
    savedSide_ = g_aiSideUnits[side];
    savedActive_ = g_aiActiveUnits;
    for (i32 i = 0; i < n; ++i) {
      AiUnit& u = units_[static_cast<size_t>(i)];
      u.side = side;
      u.player = side;
      u.isReal = 1;
      u.unitNumber = static_cast<u16>(i);
      u.taskType = 1;
      u.flags = AIU_WANTS_STEPS;
      u.assignTime = 100000;
      // The last record keeps its empty links and so ends both lists. Units that were listed
      // before are not appended; they are out of reach until the destructor puts the old heads
      // back.
      if (i + 1 < n) {
        u.nextRealOfSide = &units_[static_cast<size_t>(i + 1)];
        u.nextActive = &units_[static_cast<size_t>(i + 1)];
      }
    }
    // With n of 0 both lists are empty, and the element access on an empty vector is avoided.
    g_aiSideUnits[side] = n ? &units_[0] : nullptr;
    g_aiActiveUnits = n ? &units_[0] : nullptr;
  }
  // The heads are restored in the destructor's body, before the members are destroyed, so the
  // global lists do not point at freed records. A unit put at the head of either list while this
  // object lives would drop out of it here.
  ~HandUnits() {
    g_aiSideUnits[side_] = savedSide_;
    g_aiActiveUnits = savedActive_;
  }
  AiUnit& operator[](i32 i) { return units_[static_cast<size_t>(i)]; }

 private:
  std::vector<AiUnit> units_;
  u8 side_;
  AiUnit* savedSide_;
  AiUnit* savedActive_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Profiling

TEST(AiProfile, SlotsSumTheirIntervals) {
  // The virtual clock has to run before the first timer starts; the exact microsecond values below
  // depend on nothing but the sleeps moving it.
  StartVirtualClock();
  SAI_ClearProfileTimers();
  SAI_StartProfileTimer(4);
  sys::sleep_ms(5);
  SAI_StopProfileTimer(4);
  EXPECT_EQ(g_aiProfile[4].last, 5000u);  // microseconds of the headless counter
  EXPECT_EQ(g_aiProfile[4].count, 1u);
  SAI_StartProfileTimer(4);
  sys::sleep_ms(2);
  SAI_StopProfileTimer(4);
  // The second interval replaces the last one and adds to the rest: total 5000 + 2000 = 7000,
  // average 7000 / 2 = 3500, while the longest stays at the first interval's 5000.
  EXPECT_EQ(g_aiProfile[4].last, 2000u);
  EXPECT_EQ(g_aiProfile[4].total, 7000u);
  EXPECT_EQ(g_aiProfile[4].count, 2u);
  EXPECT_EQ(g_aiProfile[4].average, 3500u);
  EXPECT_EQ(g_aiProfile[4].longest, 5000u);

  // 10 and -1 lie just outside the slots 0 to 9. Both calls must be ignored, which the loop checks
  // by the counts of the slots this test has not used.
  SAI_StartProfileTimer(10);
  SAI_StopProfileTimer(-1);
  for (i32 i = 0; i < 10; ++i)
    if (i != 4) {
      EXPECT_EQ(g_aiProfile[i].count, 0u) << "slot " << i;
    }

  // Clearing resets the figures of a slot that has been used; the names are a separate table and
  // are still there afterwards.
  SAI_ClearProfileTimers();
  EXPECT_EQ(g_aiProfile[4].total, 0u);
  EXPECT_EQ(g_aiProfile[4].count, 0u);
  EXPECT_EQ(g_aiProfile[4].average, 0u);
  EXPECT_EQ(g_aiProfile[4].longest, 0u);
  EXPECT_STREQ(g_aiProfileNames[0], "SAI_ONE");
  EXPECT_STREQ(g_aiProfileNames[3], "ONE_TAI");
  EXPECT_STREQ(g_aiProfileNames[9], "UI_FOUR");
}

// Slot 0 leaves out the time the frame takes in every yield, however many there are.
TEST(AiProfile, YieldsLeaveThePumpOutOfTheTick) {
  StartVirtualClock();
  SimDoubleScope scope;
  std::vector<bool> inside;
  // Stands in for the frame's work: it takes 7 ms of virtual time on each pump and notes whether
  // the layer knew at that moment that it was inside a yield.
  Sim().onPump = [&] {
    inside.push_back(SAI_InsideYield());
    sys::sleep_ms(7);
  };
  SAI_ClearProfileTimers();
  SAI_StartProfileTimer(0);
  sys::sleep_ms(3);
  SAI_YieldToFrame();
  sys::sleep_ms(2);
  SAI_YieldToFrame();
  sys::sleep_ms(1);
  SAI_StopProfileTimer(0);
  // The clock moved 3 + 7 + 2 + 7 + 1 = 20 ms between start and stop. The two pumps' 14 ms are
  // left out, so 6000 microseconds remain. Two yields are used so that leaving out just one of
  // them would show, as 13000.
  EXPECT_EQ(g_aiProfile[0].last, 6000u);
  EXPECT_EQ(Sim().pumps, 2);
  EXPECT_EQ(inside, (std::vector<bool>{true, true}));
  EXPECT_FALSE(SAI_InsideYield());
}

// ---------------------------------------------------------------------------
// The clock, the late windows and the support rolls (no units needed)

TEST(AiTick, KeepsTheAiClockAndCountsItsCalls) {
  AiWorld world(90, 60);
  const struct {
    i32 battle, ai;
  } cases[] = {{0, 0}, {99, 0}, {100, 1}, {250, 2}, {12345, 123}};
  // The counter is global and runs on from earlier tests, so its growth is compared. The 5 at the
  // end is the number of rows and has to change with them. The rows show the battle clock divided
  // by 100 and rounded down: 99 gives 0, 12345 gives 123.
  const u32 before = g_aiTickCount;
  for (const auto& c : cases) {
    Sim().clock = c.battle;
    // Reset for each row, as the expected single pump is per tick and not a running sum.
    Sim().pumps = 0;
    SAI_Tick(1);
    EXPECT_EQ(g_aiClock, c.ai) << "battle clock " << c.battle;
    // Without a unit that wants a step, the frame runs once, after the review.
    EXPECT_EQ(Sim().pumps, 1) << "battle clock " << c.battle;
  }
  EXPECT_EQ(g_aiTickCount, before + 5);
}

// The rows are one sequence in one world, so their order matters. A window opens when the time
// left is at most 3000 or 1200: at 9000 of 12000 exactly 3000 are left, at 8999 there are 3001.
// Past the end both stay open. A limit of 0 closes both, as does one of 20000 at 11000, with 9000
// left; back at 12000 just 1000 are left and both open at once.
TEST(AiTick, LateWindowsOpenOnceAndCloseWhenTheEndMovesAway) {
  AiWorld world(90, 60);
  const struct {
    i32 limit, clock;
    u8 near1200, far3000;
  } steps[] = {
      {12000, 8999, 0, 0}, {12000, 9000, 0, 1},  {12000, 10799, 0, 1}, {12000, 10800, 1, 1},
      {12000, 13000, 1, 1}, {0, 13000, 0, 0},    {20000, 11000, 0, 0}, {12000, 11000, 1, 1},
  };
  for (const auto& s : steps) {
    Sim().timeLimit = s.limit;
    Sim().clock = s.clock;
    SAI_Tick(1);
    EXPECT_EQ(SAI_LateReplanDone1200(), s.near1200) << s.limit << " at " << s.clock;
    EXPECT_EQ(SAI_InEndPhase(), s.far3000) << s.limit << " at " << s.clock;
  }
}

// Only armed slots take a roll of the second generator, only on a new AI step and never
// while a recording replays.
TEST(AiTick, SupportRollsDrawOnlyForArmedSlotsOnANewStep) {
  AiWorld world(90, 60);
  // Starts one step behind the first row, whose battle clock of 100 gives AI clock 1, so that this
  // row counts as a new step. The later rows depend on the clock the row before left: 200 and 250
  // are both step 2, so the third row is not new.
  g_aiClock = 0;
  // The commander and the battle pointer are globals shared with other tests. Both are saved here
  // and put back at the end; just EXPECT checks lie between, so a failing row does not skip the
  // restoring.
  const AiCommander saved = g_aiCommander;
  auto battle = std::make_unique<Battle>();
  Battle* savedBattle = g_battle;
  g_battle = battle.get();
  // The generator's first values from its start: 41, 18467, 6334, 26500, 19169.
  const struct {
    const char* what;
    i32 clock;
    bool armA, armD, armB, armC;
    u8 replaying;
    i32 nextDraw;
  } cases[] = {
      {"new step, nothing armed", 100, false, false, false, false, 0, 41},
      {"new step, A and C armed", 200, true, false, false, true, 0, 6334},
      {"same step, A and C armed", 250, true, false, false, true, 0, 41},
      {"new step, replaying", 300, true, true, true, true, 1, 41},
      {"new step, all armed", 400, true, true, true, true, 0, 19169},
      {"new step, D armed", 500, false, true, false, false, 0, 18467},
  };
  // The number of rolls is read from the generator itself: it is reset for each row, and the next
  // value drawn after the tick tells how many the tick took. 41 means none, 18467 one, 6334 two
  // and 19169 four.
  for (const auto& c : cases) {
    // The slots are in the order A, D, B, C, so the index does not follow the letters used in the
    // rows.
    g_aiCommander.support[0].armed = c.armA;
    g_aiCommander.support[1].armed = c.armD;
    g_aiCommander.support[2].armed = c.armB;
    g_aiCommander.support[3].armed = c.armC;
    battle->replaying = c.replaying;
    Sim().clock = c.clock;
    Rand_ResetAuxForTest();
    SAI_Tick(1);
    EXPECT_EQ(Rand_Aux(), c.nextDraw) << c.what;
  }
  // The global must let go of the battle before the unique_ptr destroys it at the end of the test.
  g_battle = savedBattle;
  g_aiCommander = saved;
  Rand_ResetAuxForTest();
}

// ---------------------------------------------------------------------------
// Task goals handed to the simulation

TEST(AiTick, HandsOutPendingTaskGoalsInListOrder) {
  SimDoubleScope scope;
  HandUnits units(3);
  AiGoal waitTask{}, fireTask{}, heldTask{};
  waitTask.type = GOAL_WAIT;
  waitTask.flags = AIG_LIVE | AIG_ORDER_PENDING;
  fireTask.type = GOAL_FIRE_AT_LOCATION;
  fireTask.flags = AIG_LIVE | AIG_ORDER_PENDING;
  heldTask.type = GOAL_DEFEND;
  heldTask.flags = AIG_LIVE;  // already out
  // The first unit in the list has a live task without the pending flag. It must be passed over,
  // so the first goal handed out is that of the second unit.
  units[0].taskGoal = &heldTask;
  units[1].taskGoal = &waitTask;
  units[2].taskGoal = &fireTask;

  EXPECT_EQ(SAI_NextTaskGoalForOrder(), &waitTask);
  // Handing a goal out takes its pending flag away and leaves it live. That is how the next call
  // gets on to the following unit and the third call finds nothing.
  EXPECT_EQ(waitTask.flags, AIG_LIVE);
  EXPECT_EQ(SAI_NextTaskGoalForOrder(), &fireTask);
  EXPECT_EQ(SAI_NextTaskGoalForOrder(), nullptr);
  // Each goal handed out leaves one line, here for units 1 and 2, numbered by their place in the
  // list. The goal already out leaves none.
  EXPECT_EQ(Sim().trace, (std::vector<std::string>{"ai task u1 g5 out", "ai task u2 g7 out"}));
}

// ---------------------------------------------------------------------------
// The manoeuvre token

namespace {

// The defaults describe a unit that may get the token and does not hold it. The constants below
// are filled by position, so a new or moved field changes their meaning without an error from the
// compiler.
struct TokenUnit {
  bool manoeuvre = true;
  bool wants = true;
  bool demoted = false;
  bool holds = false;
  bool busy = false;  // has a task goal
  bool stepped = false;
};

struct TokenCase {
  const char* name;
  TokenUnit units[3];
  bool holdsAfter[3];
};

// GoogleTest finds this by the argument's namespace and prints the case's name in its messages
// instead of the bytes of the struct. It has to stay in the same namespace as the type; the same
// holds for the other case types below.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class AiManoeuvreToken : public ::testing::TestWithParam<TokenCase> {};

constexpr TokenUnit kFree{};
constexpr TokenUnit kHolder{true, true, false, true, false, false};
constexpr TokenUnit kBusyHolder{true, true, false, true, true, false};
constexpr TokenUnit kSteppedHolder{true, true, false, true, false, true};
constexpr TokenUnit kDemotedHolder{true, true, true, true, false, false};
constexpr TokenUnit kNoManoeuvre{false, true, false, false, false, false};
constexpr TokenUnit kNotWanting{true, false, false, false, false, false};

// A single holder that is free keeps the token. One that is busy or has stepped passes it to the
// next eligible unit behind it, going on from the list's start after its end; that search may come
// back to the holder itself if no other unit is eligible. A demoted holder loses it, and the first
// eligible unit gets it. With two holders the call leaves both as they are.
const TokenCase kTokenCases[] = {
    {"NobodyHoldsItTheFirstEligibleGetsIt", {kFree, kFree, kFree}, {true, false, false}},
    {"UnitsWithoutAManoeuvreAreSkipped", {kNoManoeuvre, kFree, kFree}, {false, true, false}},
    {"UnitsNotWantingStepsAreSkipped", {kNotWanting, kFree, kFree}, {false, true, false}},
    {"AFreeHolderKeepsIt", {kFree, kHolder, kFree}, {false, true, false}},
    {"ABusyHolderPassesItOn", {kFree, kBusyHolder, kFree}, {false, false, true}},
    {"TheLastHolderPassesItToTheFirst", {kFree, kFree, kSteppedHolder}, {true, false, false}},
    {"ADemotedHolderLosesItToTheFirstEligible", {kDemotedHolder, kFree, kFree},
     {false, true, false}},
    {"AnOnlyEligibleBusyHolderGetsItBack", {kBusyHolder, kNoManoeuvre, kNoManoeuvre},
     {true, false, false}},
    {"TwoHoldersChangeNothing", {kBusyHolder, kFree, kHolder}, {true, false, true}},
    {"NobodyEligibleNobodyHoldsIt", {kNoManoeuvre, kNotWanting, kNoManoeuvre},
     {false, false, false}},
};

}  // namespace

TEST_P(AiManoeuvreToken, GoesRoundTheEligibleUnits) {
  const TokenCase& c = GetParam();
  HandUnits units(3);
  AiGoal manoeuvre{}, defend{}, task{};
  manoeuvre.type = GOAL_MANOEUVRE;
  defend.type = GOAL_DEFEND;
  task.type = GOAL_WAIT;
  for (i32 i = 0; i < 3; ++i) {
    const TokenUnit& t = c.units[i];
    AiUnit& u = units[i];
    // All the units share one goal object per kind; what makes a unit eligible here is the kind of
    // its goal together with its flags. A unit without a manoeuvre gets a defend goal and not an
    // empty pointer.
    u.goal = t.manoeuvre ? &manoeuvre : &defend;
    u.flags = (t.wants ? u32{AIU_WANTS_STEPS} : 0u) | (t.demoted ? u32{AIU_DEMOTED} : 0u) |
              (t.holds ? u32{AIU_MANOEUVRE_TOKEN} : 0u) | (t.stepped ? u32{AIU_STEPPED} : 0u);
    u.taskGoal = t.busy ? &task : nullptr;
  }
  // Side 0 is the side the hand-made units are linked into by default.
  SAI_PassManoeuvreToken(0);
  for (i32 i = 0; i < 3; ++i)
    EXPECT_EQ((units[i].flags & AIU_MANOEUVRE_TOKEN) != 0, c.holdsAfter[i]) << "unit " << i;
}

// The case's name becomes part of the test's name, so in every table used this way it must be
// unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, AiManoeuvreToken, ::testing::ValuesIn(kTokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Rounds

// A unit with a task goal is passed over and marked; the first free one is picked and the
// turn goes to the other side; at the end of the list the marks go and a new round starts.
TEST(AiRounds, PickTheFirstFreeUnitThenStartANewRound) {
  SimDoubleScope scope;
  HandUnits units(3);
  AiGoal defend{}, task{};
  defend.type = GOAL_DEFEND;
  task.type = GOAL_DEFEND;
  units[0].goal = &defend;
  units[0].taskGoal = &task;
  units[1].goal = &defend;
  units[2].controlMode = 2;  // no assigned goal: takes its player word
  units[2].playerWord = 1;
  // Without the flag for wanting steps this unit cannot be picked, so the second call below finds
  // no free unit and ends the round.
  units[2].flags = 0;

  g_aiTurnSide = 0;
  EXPECT_EQ(SAI_NextUnitToStep(), &units[1]);
  // The turn passes to the other side on each call, also on one that ends a round. That is why
  // g_aiTurnSide is set back to 0 before the second call.
  EXPECT_EQ(g_aiTurnSide, 1);
  EXPECT_NE(units[0].flags & AIU_STEPPED, 0u);
  EXPECT_EQ(units[1].flags & AIU_STEPPED, 0u);
  // This unit stands behind the one picked, yet its control mode has changed: the players' words
  // are taken for units past the pick too.
  EXPECT_EQ(units[2].controlMode, 1u);

  units[1].flags |= AIU_STEPPED;  // as its goal step does
  g_aiTurnSide = 0;
  EXPECT_EQ(SAI_NextUnitToStep(), nullptr);
  EXPECT_EQ(g_aiTurnSide, 1);
  for (i32 i = 0; i < 3; ++i) EXPECT_EQ(units[i].flags & AIU_STEPPED, 0u) << "unit " << i;
}

// ---------------------------------------------------------------------------
// With the layer's units and goals

namespace {

// A fire order at cell (5, 5) without a target unit, so that it depends on no enemy being in
// sight.
AiGoal* FireOrder(AiUnit* unit) { return SAI_GoalFireAt(unit, 5, 5, -1, nullptr, 5); }

}  // namespace

// With an end time of 12000 the computer's goals are cancelled once 3000 units before it
// and once 1200 before it, each time followed by the commander's re-plan.
TEST(AiTick, CancelsTheComputersGoalsBeforeTheEnd) {
  AiWorld world(90, 60);
  AiUnit* a = world.AddUnitAt(1, 10, 10, 1);
  AiUnit* b = world.AddUnitAt(1, 20, 10, 1);
  AiUnit* p = world.AddUnitAt(0, 40, 40, 1);
  ASSERT_NE(a, nullptr);
  p->controlMode = 2;
  p->playerWord = 1;
  // Hands all three units a fresh order. The control modes are set after the orders, so the rows
  // start from these modes whatever the assignment did to them: a and b belong to the computer, p
  // is a held unit of the player and must keep its goal.
  auto give = [&] {
    for (AiUnit* u : {a, b, p}) SAI_AssignUnitGoal(u, FireOrder(u));
    a->controlMode = b->controlMode = 0;
    p->controlMode = 1;
  };
  Sim().timeLimit = 12000;
  give();
  // The end moves away at 11000 and comes back: both windows open in one call, which
  // cancels once and re-plans twice.
  const struct {
    i32 limit, clock;
    i32 cancelled, replans;
  } steps[] = {{12000, 8900, 0, 0},  {12000, 8999, 0, 0},  {12000, 9000, 1, 1},
               {12000, 9005, 0, 0},  {12000, 10000, 0, 0}, {12000, 10799, 0, 0},
               {12000, 10800, 1, 1}, {12000, 10805, 0, 0}, {12000, 12000, 0, 0},
               {12000, 12500, 0, 0}, {20000, 11000, 0, 0}, {12000, 11000, 1, 2}};
  // Each row needs new goals, because a row that cancels takes them away. The trace is cleared
  // after they are handed out, so ends caused by replacing the old goals are not counted.
  for (const auto& s : steps) {
    give();
    Sim().trace.clear();
    Sim().timeLimit = s.limit;
    Sim().clock = s.clock;
    // The counter of re-plans runs on across rows and tests, so the rows compare its growth during
    // one tick.
    const i32 replans = g_aiReplanCalls;
    SAI_Tick(1);
    EXPECT_EQ(Count(Sim().trace, Ended(a, GOAL_FIRE, 2)), s.cancelled) << "clock " << s.clock;
    EXPECT_EQ(Count(Sim().trace, Ended(b, GOAL_FIRE, 2)), s.cancelled) << "clock " << s.clock;
    EXPECT_EQ(Count(Sim().trace, Ended(p, GOAL_FIRE, 2)), 0) << "clock " << s.clock;
    EXPECT_EQ(g_aiReplanCalls - replans, s.replans) << "clock " << s.clock;
  }
}

// In a boot-camp lesson the review asks the lesson about every unit first; elsewhere
// never.
TEST(AiReviewLesson, AskedOnlyInBootCamp) {
  AiWorld world(90, 60);
  AiUnit* a = world.AddUnitAt(1, 10, 10, 1);
  AiUnit* b = world.AddUnitAt(0, 20, 10, 1);
  ASSERT_NE(a, nullptr);
  KeepCallLines keep;
  const std::string askA = "hook Boot_OnGoalReport u" + std::to_string(a->unitNumber);
  const std::string askB = "hook Boot_OnGoalReport u" + std::to_string(b->unitNumber);
  // This text is not cleared by KeepCallLines and may hold lines from earlier on, so the checks
  // use the growth since this point.
  const i32 beforeA = CountIn(g_battleHooks, askA), beforeB = CountIn(g_battleHooks, askB);
  // Kind 1 is an ordinary game for this check and kind 4 is the boot camp. With kind 4 one review
  // asks about the units of both sides, once each.
  world.gameState().gameKind = 1;
  SAI_ReviewGoals();
  EXPECT_EQ(CountIn(g_battleHooks, askA), beforeA);
  world.gameState().gameKind = 4;
  SAI_ReviewGoals();
  EXPECT_EQ(CountIn(g_battleHooks, askA), beforeA + 1);
  EXPECT_EQ(CountIn(g_battleHooks, askB), beforeB + 1);
}

namespace {

struct RoundCase {
  const char* name;
  u32 controlMode;
  u32 exposureCode;
  bool wantsAfter;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class AiRoundWants : public ::testing::TestWithParam<RoundCase> {};

// The exposure codes mean, by the rows, 0 hiding, 1 under fire, 2 sees no enemy and 4 routed.
// Codes 1 and 4 stop a unit of control mode 0; the rows with modes 1 and 2 have the worst code, 4,
// and the unit goes on all the same.
const RoundCase kRoundCases[] = {
    {"RoutedComputerUnitStops", 0, 4, false},
    {"ComputerUnitUnderFireStops", 0, 1, false},
    {"ComputerUnitThatSeesNoEnemyGoesOn", 0, 2, true},
    {"HidingComputerUnitGoesOn", 0, 0, true},
    {"RoutedHeldUnitGoesOn", 1, 4, true},
    {"RoutedPlayerUnitGoesOn", 2, 4, true},
};

}  // namespace

// At the next round a computer unit whose team is routed or under fire stops wanting steps
// and loses its manoeuvre goal.
TEST_P(AiRoundWants, FollowsTheTeamsExposureAtTheNextRound) {
  const RoundCase& c = GetParam();
  AiWorld world(90, 60);
  AiUnit* u = world.AddUnitAt(1, 10, 10, 1);
  ASSERT_NE(u, nullptr);
  // The goal is put in directly and not as an order, and it is a manoeuvre so that the unit can
  // get the token in its first round.
  u->goal = SAI_GoalManoeuvre(u);
  ASSERT_NE(u->goal, nullptr);
  u->controlMode = c.controlMode;
  world.sim().exposureCode[u->team] = c.exposureCode;

  // Each call turns to the other side, so side 1 is set again before every one of the three calls.
  // The first picks the unit, the second ends the round and judges the exposure, the third shows
  // whether the unit takes part in the new round.
  g_aiTurnSide = 1;
  ASSERT_EQ(SAI_NextUnitToStep(), u);  // this round it is still picked
  EXPECT_NE(u->flags & AIU_MANOEUVRE_TOKEN, 0u);
  // Stands in for the goal step that would mark the unit. Without the mark the second call could
  // pick it again and the round would not end.
  u->flags |= AIU_STEPPED;
  g_aiTurnSide = 1;
  EXPECT_EQ(SAI_NextUnitToStep(), nullptr);
  EXPECT_EQ((u->flags & AIU_WANTS_STEPS) != 0, c.wantsAfter);
  EXPECT_EQ(u->goal != nullptr, c.wantsAfter);
  g_aiTurnSide = 1;
  EXPECT_EQ(SAI_NextUnitToStep(), c.wantsAfter ? u : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, AiRoundWants, ::testing::ValuesIn(kRoundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The initiative of a held unit

namespace {

// The last two fields are separate because a roll may fail: "rolls" tells whether a die is used
// up, "takes" whether the unit goes over to the computer.
struct InitiativeCase {
  const char* name;
  i32 aiClock;
  i32 dice;
  i8 exposure;     // 1..4 put the team in contact
  bool attacking;  // its task is an attack
  bool option;     // the side's units never take the initiative
  u8 taskType;
  u32 controlMode;
  bool rolls;
  bool takes;
};

void PrintTo(const InitiativeCase& c, std::ostream* os) { *os << c.name; }

class AiInitiative : public ::testing::TestWithParam<InitiativeCase> {};

// Delay 30 from assignment time 1: the unit may act from AI clock 32; its E attribute is
// 300.
const InitiativeCase kInitiativeCases[] = {
    {"RollBelowTheEAttributeTakesIt", 32, 299, 0, false, false, 1, 1, true, true},
    {"RollOfTheEAttributeDoesNot", 32, 300, 0, false, false, 1, 1, true, false},
    {"RollAboveDoesNot", 32, 511, 0, false, false, 1, 1, true, false},
    {"NotIdleLongEnoughNoRoll", 31, 1, 0, false, false, 1, 1, false, false},
    {"InContactNever", 60, 1, 3, false, false, 1, 1, false, false},
    {"AttackingNever", 60, 1, 0, true, false, 1, 1, false, false},
    {"OptionSetNever", 60, 1, 0, false, true, 1, 1, false, false},
    {"TaskType18Never", 60, 1, 0, false, false, 18, 1, false, false},
    {"ComputerUnitNothing", 60, 1, 0, false, false, 1, 0, false, false},
};

}  // namespace

TEST_P(AiInitiative, HeldUnitIdlePastItsDelayMayGoOverToTheComputer) {
  const InitiativeCase& c = GetParam();
  AiWorld world(90, 60);
  AiUnit* u = world.AddUnitAt(0, 10, 10, c.taskType);
  ASSERT_NE(u, nullptr);
  // The order is assigned first and the fields below are set afterwards, so the control mode, the
  // delay and the assignment time are the row's own and not what the assignment left.
  SAI_AssignUnitGoal(u, SAI_GoalDefend(u, 2, 0, 3000));
  ASSERT_NE(u->goal, nullptr);
  u->controlMode = c.controlMode;
  u->playerWord = 1;
  u->initiativeDelay = 30;
  u->assignTime = 1;
  if (c.attacking) u->taskGoal = SAI_NewGoal(u, GOAL_ATTACK_UNIT);
  world.sim().exposure[u->team] = c.exposure;
  u8 identified = 0;
  // Checks that the double's exposure really gives the contact the row speaks of; otherwise a
  // contact row could pass or fail for another reason.
  ASSERT_EQ(SAI_UnitHasContact(u, &identified), c.exposure != 0);
  world.gameState().initiative[0] = c.option;
  // One die is queued. If it is still there after the call, the unit did not roll.
  world.sim().dice = {c.dice};
  g_aiClock = c.aiClock;
  // The new assignment time includes a random part, so the test draws it beforehand from the same
  // seed and then seeds again. At AI clock 32 the value lies between 32 and 41. It agrees as long
  // as the checked function uses its first draw from this generator for that time; the roll itself
  // comes from the queued die.
  Rand_SetSeed(4711);
  const u32 later = static_cast<u32>(c.aiClock + Rand_Next() % 10);
  Rand_SetSeed(4711);
  world.sim().trace.clear();

  SAI_CheckInitiative(u);

  EXPECT_EQ(world.sim().dice.empty(), c.rolls);
  EXPECT_EQ(u->controlMode, c.takes ? 0u : c.controlMode);
  EXPECT_EQ((u->flags & AIU_TOOK_INITIATIVE) != 0, c.takes);
  EXPECT_EQ(u->goal == nullptr, c.takes);
  EXPECT_EQ(Count(world.sim().trace, Ended(u, GOAL_DEFEND, 2)), c.takes ? 1 : 0);
  // A roll moves the assignment time on whether it succeeds or not, so a unit that failed waits
  // its delay again. Contact or an attack sets the time to the present clock, which also restarts
  // the waiting. In the other rows the time must stay at 1.
  if (c.rolls)
    EXPECT_EQ(u->assignTime, later);
  else if (c.exposure || c.attacking)
    EXPECT_EQ(u->assignTime, static_cast<u32>(c.aiClock));
  else
    EXPECT_EQ(u->assignTime, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, AiInitiative, ::testing::ValuesIn(kInitiativeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A unit that took the initiative does not roll again until a new order.
TEST(AiInitiative, IsTakenOnce) {
  AiWorld world(90, 60);
  AiUnit* u = world.AddUnitAt(0, 10, 10, 1);
  ASSERT_NE(u, nullptr);
  u->controlMode = 1;
  u->playerWord = 1;
  u->initiativeDelay = 30;
  u->assignTime = 1;
  // Everything else would allow the roll: 59 steps idle against a delay of 30, no contact and a
  // die of 1. The flag alone has to keep the die in the queue.
  u->flags |= AIU_TOOK_INITIATIVE;
  world.sim().exposure[u->team] = 0;
  world.sim().dice = {1};
  g_aiClock = 60;
  SAI_CheckInitiative(u);
  EXPECT_EQ(world.sim().dice.size(), 1u);
  EXPECT_EQ(u->controlMode, 1u);
}

// ---------------------------------------------------------------------------
// The review

namespace {

enum class Task { Leg, Attack, FireAt, SmokeAt, Wait };

// One task under review and the state of its unit. In each row the values that do not concern its
// rule are set so that no other rule applies: a duration of 100 is not reached, and a vehicle
// value of 140 does not end a leg.
struct ReviewCase {
  const char* name;
  Task task;
  u32 controlMode;
  u8 taskType;
  u16 vehicleValue;
  bool weaponKind2;
  bool canFire;
  u32 fireReports;
  i32 age;        // AI steps since the task was made
  u16 duration;   // the task's
  bool chained;   // a wait goal chained behind the task
  i32 reason;     // -1: the task stays
};

void PrintTo(const ReviewCase& c, std::ostream* os) { *os << c.name; }

class AiReview : public ::testing::TestWithParam<ReviewCase> {};

// The rows stand in pairs on both sides of a limit: an attack without reports ends at age 3 and
// not at 2, kind 2 fire at three reports and not at two, task type 5 at four and not at three, a
// duration of 4 at age 4 and not at 3. The chained attack has one report, since at age 4 it would
// otherwise end with 2 for want of reports instead of with 5.
const ReviewCase kReviewCases[] = {
    {"LegOfAUnitWithoutVehicleValueEnds10", Task::Leg, 0, 1, 0, false, true, 0, 0, 100, false, 10},
    {"LegOfAUnitWithVehicleValueStays", Task::Leg, 0, 1, 140, false, true, 0, 0, 100, false, -1},
    {"AutonomousAttackWithoutReportsEnds2AfterThreeSteps", Task::Attack, 0, 1, 140, false, true, 0, 3, 100, false, 2},
    {"AutonomousAttackWithoutReportsStaysTwoSteps", Task::Attack, 0, 1, 140, false, true, 0, 2, 100, false, -1},
    {"AutonomousAttackWithReportsStays", Task::Attack, 0, 1, 140, false, true, 1, 5, 100, false, -1},
    {"FireTaskOfKind2AfterThreeReportsEnds0", Task::FireAt, 0, 1, 140, true, true, 3, 0, 100, false, 0},
    {"FireTaskOfKind2AfterTwoReportsStays", Task::FireAt, 0, 1, 140, true, true, 2, 0, 100, false, -1},
    {"FireTaskOfKind2OfAHeldUnitStays", Task::FireAt, 1, 1, 140, true, true, 3, 0, 100, false, -1},
    {"FireTaskWithoutKind2Stays", Task::FireAt, 0, 1, 140, false, true, 3, 0, 100, false, -1},
    {"TaskType5AfterFourReportsEnds0", Task::FireAt, 1, 5, 140, false, true, 4, 0, 100, false, 0},
    {"TaskType5AfterThreeReportsStays", Task::FireAt, 1, 5, 140, false, true, 3, 0, 100, false, -1},
    {"SmokeOfAUnitThatCannotFireEnds29", Task::SmokeAt, 1, 1, 140, false, false, 0, 0, 100, false, 29},
    {"SmokeOfAUnitThatCanFireStays", Task::SmokeAt, 1, 1, 140, false, true, 0, 0, 100, false, -1},
    {"ComputerTaskPastItsDurationEnds5", Task::Wait, 0, 1, 140, false, true, 0, 4, 4, false, 5},
    {"ComputerTaskWithinItsDurationStays", Task::Wait, 0, 1, 140, false, true, 0, 3, 4, false, -1},
    {"HeldTaskPastItsDurationStays", Task::Wait, 1, 1, 140, false, true, 0, 9, 4, false, -1},
    {"ChainedAttackPastItsDurationResumes", Task::Attack, 0, 1, 140, false, true, 1, 4, 4, true, 5},
};

}  // namespace

TEST_P(AiReview, FirstRuleThatApplies) {
  const ReviewCase& c = GetParam();
  AiWorld world(90, 60);
  AiUnit* u = world.AddUnitAt(1, 10, 10, c.taskType);
  AiUnit* enemy = world.AddUnitAt(0, 14, 10, 1);
  ASSERT_NE(u, nullptr);
  KeepCallLines keep;
  u->controlMode = c.controlMode;
  u->vehicleValue = c.vehicleValue;
  // Both bits are cleared first and then set from the row, so what the new unit came with has no
  // influence.
  u->senseFlags = (u->senseFlags & ~(AIS_CAN_FIRE | 0x800000u)) |
                  (c.canFire ? u32{AIS_CAN_FIRE} : 0u) | (c.weaponKind2 ? 0x800000u : 0);
  // The target has to be in contact, or a computer unit's attack would be turned into fire at its
  // place and the rows about attacks would test that instead.
  enemy->senseFlags |= AIS_IN_CONTACT;
  // The clock is 10 so that the creation time, 10 less the age, stays positive for the largest age
  // in the table, which is 9.
  g_aiClock = 10;
  AiGoal* task = nullptr;
  switch (c.task) {
    case Task::Leg:
      task = SAI_NewGoal(u, GOAL_MOVE_LEG);
      break;
    case Task::Attack:
      task = SAI_GoalAttackUnit(u, enemy);
      break;
    case Task::FireAt:
    case Task::SmokeAt:
      task = SAI_GoalFireAtLocation(u, enemy->location, c.task == Task::SmokeAt);
      break;
    case Task::Wait:
      task = SAI_GoalWait(u, c.duration);
      break;
  }
  ASSERT_NE(task, nullptr);
  // Makes sure the goal built is of the kind the row names, so that a change in one of the
  // factories shows up here and not as a puzzling review result.
  ASSERT_EQ(task->type, c.task == Task::Leg      ? GOAL_MOVE_LEG
                        : c.task == Task::Attack ? GOAL_ATTACK_UNIT
                        : c.task == Task::Wait   ? GOAL_WAIT
                                                 : GOAL_FIRE_AT_LOCATION);
  // The duration, creation time and reports are written over what the factory set, as the review's
  // limits are measured against exactly these.
  task->duration = c.duration;
  task->createTime = static_cast<u32>(10 - c.age);
  Ai_SetGoalFireReports(task, c.fireReports);
  AiGoal* chained = c.chained ? SAI_GoalWait(u, 1000) : nullptr;
  task->next = chained;
  u->taskGoal = task;
  // Read before the review, which may end the task; afterwards the pointer is good for comparing
  // addresses but must not be followed.
  const u32 type = task->type;
  g_aiHooks.clear();

  SAI_ReviewGoals();

  if (c.reason < 0) {
    EXPECT_EQ(u->taskGoal, task);
    EXPECT_EQ(g_aiHooks.find("hook SAI_OnGoalOutcome"), std::string::npos) << g_aiHooks;
  } else {
    EXPECT_EQ(CountIn(g_aiHooks, Outcome(type, c.reason)), 1) << g_aiHooks;
    // An ended task with a chained goal gives way to that goal. Without one the unit may have no
    // task or a new one, so the check asks only that the old one is gone.
    if (c.chained)
      EXPECT_EQ(u->taskGoal, chained);
    else
      EXPECT_NE(u->taskGoal, task);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AiReview, ::testing::ValuesIn(kReviewCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A computer unit's attack on a target it no longer sees becomes fire at the target's
// place for one step.
TEST(AiReviewAttack, LostTargetBecomesFireAtItsPlace) {
  AiWorld world(90, 60);
  AiUnit* u = world.AddUnitAt(1, 10, 10, 1);
  AiUnit* enemy = world.AddUnitAt(0, 16, 10, 1);
  ASSERT_NE(u, nullptr);
  u->controlMode = 0;
  g_aiClock = 10;
  AiGoal* task = SAI_GoalAttackUnit(u, enemy);
  ASSERT_NE(task, nullptr);
  // One report keeps away the rule that ends attacks without any, so what remains is the lost
  // sight of the target.
  Ai_SetGoalFireReports(task, 1);
  u->taskGoal = task;
  enemy->senseFlags &= ~AIS_IN_CONTACT;

  SAI_ReviewGoals();

  ASSERT_NE(u->taskGoal, nullptr);
  EXPECT_EQ(u->taskGoal->type, GOAL_FIRE_AT_LOCATION);
  EXPECT_EQ(u->taskGoal->duration, 1u);
  EXPECT_EQ(u->taskGoal->smoke, 0);
  // Its own centre tile is not toward the unit: the sector to the west, facing it.
  EXPECT_EQ(u->taskGoal->destination->cellX, 5);
  EXPECT_EQ(u->taskGoal->destination->cellY, 3);
  EXPECT_EQ(u->taskGoal->destination->subTile, 6);
}

// ---------------------------------------------------------------------------
// Goal steps

namespace {

enum class Assigned { Wait, Defend, DigIn, Hide, FireWithTarget, FireAtPlace, AttackNoTarget,
                      FireAtLocation, Unknown };

// Describes the assigned goal and the task its step should give. A task type of 0 stands for a
// step without a task; the duration and the autonomous flag are then not looked at.
struct StepCase {
  const char* name;
  Assigned goal;
  bool byOrder;      // handed over by SAI_AssignUnitGoal (not autonomous)
  u32 exposureCode;  // of the team
  u32 taskType;      // 0: no task results
  u32 autonomous;
  u32 duration;
  i8 facing;         // of the task; -1 not checked
  i32 endedWith;     // the assigned goal's end; -1 it stays
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class AiStep : public ::testing::TestWithParam<StepCase> {};

// The unit faces 4 (south); orders face 2 (east) where they carry a facing.
const StepCase kStepCases[] = {
    {"WaitGivesAOneStepWait", Assigned::Wait, false, 2, GOAL_WAIT, 1, 1, -1, -1},
    {"DefendGivesADefendTaskAtItsFacing", Assigned::Defend, true, 2, GOAL_DEFEND, 0, 1000, 2, -1},
    {"OwnDefendStaysAutonomous", Assigned::Defend, false, 3, GOAL_DEFEND, 1, 1000, 2, -1},
    {"DigInWithoutFacingTakesTheUnitsFacing", Assigned::DigIn, true, 2, GOAL_DIG_IN, 0, 3000, 4, -1},
    {"HideAtItsFacing", Assigned::Hide, true, 0, GOAL_HIDE, 0, 3000, 2, -1},
    {"FireOrderAtAUnitAttacksIt", Assigned::FireWithTarget, true, 2, GOAL_ATTACK_UNIT, 0, 16000, -1, -1},
    {"FireOrderAtAPlaceFiresThere", Assigned::FireAtPlace, true, 2, GOAL_FIRE_AT_LOCATION, 0, 16000, -1, -1},
    {"AttackWithoutTargetEnds6", Assigned::AttackNoTarget, false, 2, 0, 0, 0, -1, 6},
    {"FireAtLocationFiresThere", Assigned::FireAtLocation, false, 2, GOAL_FIRE_AT_LOCATION, 1, 6, -1, -1},
    {"UnknownTypeEnds2", Assigned::Unknown, false, 2, 0, 0, 0, -1, 2},
    {"OwnGoalUnderFireEnds2", Assigned::Defend, false, 1, 0, 0, 0, -1, 2},
    {"OwnGoalRoutedEnds2", Assigned::Defend, false, 4, 0, 0, 0, -1, 2},
    {"OrderRoutedStillSteps", Assigned::Defend, true, 4, GOAL_DEFEND, 0, 1000, 2, -1},
};

}  // namespace

TEST_P(AiStep, TheAssignedGoalsStepFunctionGivesTheTask) {
  const StepCase& c = GetParam();
  AiWorld world(90, 60);
  AiUnit* u = world.AddUnitAt(1, 10, 10, 1);
  AiUnit* enemy = world.AddUnitAt(0, 16, 10, 1);
  ASSERT_NE(u, nullptr);
  u->facing = 4;
  u->controlMode = 1;
  AiGoal* goal = nullptr;
  switch (c.goal) {
    case Assigned::Wait:
      goal = SAI_GoalWait(u, 50);
      break;
    case Assigned::Defend:
      goal = SAI_GoalDefend(u, 2, 1, 3000);
      break;
    case Assigned::DigIn:
      goal = SAI_GoalHold(u, 3000, 9);
      // As a signed byte this is -1, a goal without a facing. The task must then take the unit's
      // own facing, 4, and not the one passed to the factory.
      if (goal) goal->facing = static_cast<i8>(255);
      break;
    case Assigned::Hide:
      goal = SAI_GoalHide(u, 3000, 2);
      break;
    case Assigned::FireWithTarget:
    case Assigned::FireAtPlace:
      // The place is cell (5, 3), where the enemy stands, in both cases. The target pointer alone
      // decides whether the order becomes an attack on the unit or fire at the location.
      goal = SAI_GoalFireAt(u, 5, 3, -1, c.goal == Assigned::FireWithTarget ? enemy : nullptr, 5);
      break;
    case Assigned::AttackNoTarget:
      goal = SAI_NewGoal(u, GOAL_ATTACK_UNIT);
      break;
    case Assigned::FireAtLocation:
      goal = SAI_GoalFireAtLocation(u, enemy->location, 1);
      break;
    case Assigned::Unknown:
      // A type without a step of its own: the goal has to end with 2 and give no task.
      goal = SAI_NewGoal(u, 16);
      break;
  }
  ASSERT_NE(goal, nullptr);
  // The way the goal gets to the unit matters. Handed over as an order it is no longer autonomous,
  // and a routed team still carries it out; put in directly it counts as the unit's own goal and
  // ends with 2 when the team is routed or under fire.
  if (c.byOrder)
    SAI_AssignUnitGoal(u, goal);
  else
    u->goal = goal;
  ASSERT_EQ(u->goal, goal);
  world.sim().exposureCode[u->team] = c.exposureCode;
  world.sim().trace.clear();
  // The type is read and the trace cleared before the step, because the step may end the goal, and
  // the line of that end is looked up by type.
  const u32 goalType = goal->type;

  AiGoal* task = SAI_StepUnitGoal(u);

  if (c.taskType == 0) {
    EXPECT_EQ(task, nullptr);
    EXPECT_EQ(u->taskGoal, nullptr);
  } else {
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(u->taskGoal, task);
    EXPECT_EQ(task->type, c.taskType);
    EXPECT_EQ(task->autonomous, c.autonomous);
    EXPECT_EQ(task->duration, c.duration);
    EXPECT_EQ(task->flags & AIG_DEFEND_IN_PLACE, 0u);
    if (c.facing >= 0) {
      EXPECT_EQ(task->facing, c.facing);
    }
    if (c.goal == Assigned::FireWithTarget) {
      EXPECT_EQ(task->targetUnit, enemy);
    }
    if (c.goal == Assigned::FireAtLocation) {
      EXPECT_EQ(task->smoke, 1);
    }
  }
  // An assigned goal that goes on stays the same object. One that ends must be taken off the unit
  // and leave exactly one line with the expected reason.
  if (c.endedWith < 0) {
    EXPECT_EQ(u->goal, goal);
  } else {
    EXPECT_EQ(u->goal, nullptr);
    EXPECT_EQ(Count(world.sim().trace, Ended(u, goalType, c.endedWith)), 1);
  }
  // The mark is set also when the step gave no task or ended the goal. Otherwise the round would
  // pick the same unit again.
  EXPECT_NE(u->flags & AIU_STEPPED, 0u);
  // A unit that carries a task goal takes no further step.
  if (task) {
    EXPECT_EQ(SAI_StepUnitGoal(u), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AiStep, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct DefaultCase {
  const char* name;
  u32 controlMode;
  u8 taskType;
  i32 aiClock;
  u32 type;
};

void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

class AiDefaultGoal : public ::testing::TestWithParam<DefaultCase> {};

// Held foot units hide up to AI clock 1 and defend from 2 on. A held vehicle defends even at 0,
// while units in control modes 0 and 2 get a manoeuvre.
const DefaultCase kDefaultCases[] = {
    {"ComputerUnitManoeuvres", 0, 1, 0, GOAL_MANOEUVRE},
    {"PlayersFreeUnitManoeuvres", 2, 1, 0, GOAL_MANOEUVRE},
    {"HeldFootUnitHidesAtTheStart", 1, 1, 1, GOAL_HIDE},
    {"HeldFootUnitDefendsLater", 1, 1, 2, GOAL_DEFEND},
    {"HeldVehicleDefendsAtTheStart", 1, 8, 0, GOAL_DEFEND},
};

}  // namespace

TEST_P(AiDefaultGoal, FollowsTheControlMode) {
  const DefaultCase& c = GetParam();
  AiWorld world(90, 60);
  AiUnit* u = world.AddUnitAt(1, 10, 10, c.taskType);
  ASSERT_NE(u, nullptr);
  u->controlMode = c.controlMode;
  g_aiClock = c.aiClock;
  AiGoal* goal = SAI_DefaultGoalForUnit(u);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->type, c.type);
  if (c.type != GOAL_MANOEUVRE) {
    EXPECT_EQ(goal->duration, 1000u);
    EXPECT_EQ(goal->flags & AIG_DEFEND_IN_PLACE, 0u);
  }
  // The goal is returned without being attached to the unit, so the test owns it and has to free
  // it.
  SAI_FreeGoal(goal);
}

INSTANTIATE_TEST_SUITE_P(Cases, AiDefaultGoal, ::testing::ValuesIn(kDefaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A carrier with passengers reports the dismount under way and defends for the step; one
// without ends the order with 18.
TEST(AiStepDismount, ReportsTwentyWithPassengersElseEndsWith18) {
  AiWorld world(90, 60);
  AiUnit* carrier = world.AddUnitAt(0, 10, 10, 8);
  Team* rider = world.AddTeam(0, 10, 10, 1);
  ASSERT_NE(carrier, nullptr);
  KeepCallLines keep;
  const std::string report = "hook Cmd_OnGoalOutcome g4 20";
  AiGoal* order = SAI_GoalDismount(carrier, 3, 1);
  ASSERT_NE(order, nullptr);
  SAI_AssignUnitGoal(carrier, order);
  // The passenger is written straight into the carrier's first slot; the step decides by the slots
  // whether there is anyone left to dismount.
  carrier->team->passengers[0] = rider;
  const i32 reportsBefore = CountIn(Cmd_HookLines(), report);

  AiGoal* task = SAI_StepDismount(carrier);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, GOAL_DEFEND);
  // A duration of 0 makes the task hold for this step only. The order stays the carrier's goal, so
  // the next step looks at the passengers again.
  EXPECT_EQ(task->duration, 0u);
  EXPECT_EQ(task->facing, 3);
  EXPECT_EQ(task->autonomous, 0u);
  EXPECT_EQ(carrier->goal, order);
  EXPECT_EQ(CountIn(Cmd_HookLines(), report), reportsBefore + 1);
  // The step function gives the task to its caller, and here that is the test, which must free it.
  SAI_FreeGoal(task);

  // The same order is stepped again with an empty carrier. Now there is nothing left to do: it
  // ends with 18 and no task comes back.
  carrier->team->passengers[0] = nullptr;
  world.sim().trace.clear();
  EXPECT_EQ(SAI_StepDismount(carrier), nullptr);
  EXPECT_EQ(carrier->goal, nullptr);
  EXPECT_EQ(Count(world.sim().trace, Ended(carrier, GOAL_DISMOUNT, 18)), 1);
}

// One unit step per call, with the frame let run before and after it.
TEST(AiTick, StepsOneUnitAndMarksItsTaskPending) {
  AiWorld world(90, 60);
  AiUnit* a = world.AddUnitAt(1, 10, 10, 1);
  AiUnit* b = world.AddUnitAt(1, 20, 10, 1);
  ASSERT_NE(a, nullptr);
  for (AiUnit* u : {a, b}) {
    u->controlMode = 1;
    SAI_AssignUnitGoal(u, SAI_GoalDefend(u, 2, 0, 3000));
  }
  // Side 1 has both units, so the first step has to look there. The first tick leaves this value
  // alone because it refreshes the lists instead of stepping; the second one passes the turn to
  // side 0.
  g_aiTurnSide = 1;
  Sim().clock = 500;
  // A refresh of the lists and the cells' occupancy waits: it takes the step's place.
  g_aiListsDirty = 1;
  Sim().pumps = 0;
  SAI_Tick(1);
  EXPECT_EQ(Sim().pumps, 3);
  EXPECT_EQ(g_aiListsDirty, 0);
  EXPECT_EQ(a->taskGoal, nullptr);
  EXPECT_EQ(b->taskGoal, nullptr);
  EXPECT_EQ(g_aiTurnSide, 1);

  Sim().pumps = 0;
  SAI_Tick(1);
  EXPECT_EQ(Sim().pumps, 3);
  // Which of the two comes first depends on the order of the side's list, which the test does not
  // fix. It asks for exactly one of them to have a task.
  AiUnit* stepped = a->taskGoal ? a : b;
  AiUnit* other = stepped == a ? b : a;
  ASSERT_NE(stepped->taskGoal, nullptr);
  EXPECT_EQ(other->taskGoal, nullptr);
  // The step leaves the task pending, and the hand-out takes it up from there: the next call
  // returns this same goal.
  EXPECT_NE(stepped->taskGoal->flags & AIG_ORDER_PENDING, 0u);
  EXPECT_EQ(g_aiTurnSide, 0);
  EXPECT_EQ(SAI_NextTaskGoalForOrder(), stepped->taskGoal);
}

// Nothing of the layer runs while the tick lets the frame run: an entry called from there
// is refused (after the debug build's assertion report).
TEST(AiTick, EntriesCalledFromInsideTheYieldDoNothing) {
  SimDoubleScope scope;
  HandUnits units(1);
  AiGoal task{};
  task.type = GOAL_WAIT;
  task.flags = AIG_LIVE | AIG_ORDER_PENDING;
  units[0].taskGoal = &task;
  // Without wishes for steps the outer tick lets the frame run just once, after the review, so the
  // count of pumps below is 1 if the nested tick adds none.
  units[0].flags = 0;
  // Starts as a pointer that is not empty, so the empty result at the end proves that the nested
  // call was made and refused.
  AiGoal* handedOut = &task;
  u32 nestedTicks = 0;
  i32 depth = 0;
  Sim().onPump = [&] {
    // The depth stops an endless recursion: if the nested tick did let the frame run, this
    // function would be called again inside itself, and the inner call must not start a third
    // tick.
    if (depth++ == 0) {
      const u32 before = g_aiTickCount;
      SAI_Tick(1);
      nestedTicks += g_aiTickCount - before;
      handedOut = SAI_NextTaskGoalForOrder();
    }
    --depth;
  };
  SAI_Tick(1);
  EXPECT_EQ(Sim().pumps, 1);
  EXPECT_EQ(nestedTicks, 0u);
  EXPECT_EQ(handedOut, nullptr);
  // The refused call must not have used up the pending flag. After the tick the same entry works
  // again and hands the goal out.
  EXPECT_NE(task.flags & AIG_ORDER_PENDING, 0u);
  EXPECT_EQ(SAI_NextTaskGoalForOrder(), &task);
}

// ---------------------------------------------------------------------------
// The review: turning to a more dangerous target

namespace {

struct ReactCase {
  const char* name;
  u8 taskType;
  u32 controlMode;
  bool attacking;   // attacking the target, else on a movement leg
  u8 targetType;
  u8 threatType;    // the enemy that comes into view
  bool inView;
  u32 targetFire;   // the attacked target's fire on the unit
  bool turns;
};

void PrintTo(const ReactCase& c, std::ostream* os) { *os << c.name; }

class AiReviewReaction : public ::testing::TestWithParam<ReactCase> {};

// Anti-tank teams (4) and guns (14) turn to tanks, and tanks (11) turn to guns; the other unit
// types and held units go on. An attack in hand counts as well: a gun stays on a target of type
// 12, and a tank leaves foot whose fire on it is 25 but stays at 26.
const ReactCase kReactCases[] = {
    {"AntiTankTeamOnALegTurnsToATank", 4, 0, false, 1, 11, true, 0, true},
    {"AntiTankTeamOnALegGoesOnWithoutATankInView", 4, 0, false, 1, 11, false, 0, false},
    {"AntiTankTeamOnALegIgnoresFoot", 4, 0, false, 1, 1, true, 0, false},
    {"GunAttackingFootTurnsToATank", 14, 0, true, 1, 11, true, 0, true},
    {"GunAttackingATankStaysOnIt", 14, 0, true, 12, 11, true, 0, false},
    {"RiflesDoNotTurn", 1, 0, false, 1, 11, true, 0, false},
    {"HeldAntiTankTeamDoesNotTurn", 4, 1, false, 1, 11, true, 0, false},
    {"TankOnALegTurnsToAGun", 11, 0, false, 1, 14, true, 0, true},
    {"TankAttackingWeakFootTurnsToAGun", 11, 0, true, 1, 14, true, 25, true},
    {"TankAttackingDangerousFootStaysOnIt", 11, 0, true, 1, 14, true, 26, false},
    {"TankAttackingAHeavyTargetStaysOnIt", 11, 0, true, 4, 14, true, 0, false},
    {"TankOnALegIgnoresFoot", 11, 0, false, 1, 1, true, 0, false},
};

}  // namespace

TEST_P(AiReviewReaction, EndsTheTaskWith27) {
  const ReactCase& c = GetParam();
  AiWorld world(90, 60);
  AiUnit* u = world.AddUnitAt(1, 10, 10, c.taskType);
  AiUnit* foot = world.AddUnitAt(0, 13, 10, c.targetType);
  AiUnit* threat = world.AddUnitAt(0, 16, 10, c.threatType);
  ASSERT_NE(threat, nullptr);
  KeepCallLines keep;
  u->controlMode = c.controlMode;
  // Both enemies are in contact in every row, so the row without a view differs just in whether
  // the two teams see each other.
  foot->senseFlags |= AIS_IN_CONTACT;
  threat->senseFlags |= AIS_IN_CONTACT;
  if (c.inView) world.sim().SeeEachOther(u->team, threat->team);
  // The key is firer first, then target. The unit can hurt the threat equally in every row, which
  // leaves the decision to the row's own fields.
  world.sim().firepower[{u->team, threat->team}] = 30;
  world.sim().firepower[{foot->team, u->team}] = c.targetFire;
  g_aiClock = 10;
  AiGoal* task = c.attacking ? SAI_GoalAttackUnit(u, foot) : SAI_NewGoal(u, GOAL_MOVE_LEG);
  ASSERT_NE(task, nullptr);
  u->taskGoal = task;
  const u32 type = task->type;
  g_aiHooks.clear();

  SAI_ReviewGoals();

  if (c.turns) {
    EXPECT_EQ(CountIn(g_aiHooks, Outcome(type, 27)), 1) << g_aiHooks;
    EXPECT_NE(u->taskGoal, task);
    // The turn also marks the unit as stepped, as a goal step does.
    EXPECT_NE(u->flags & AIU_STEPPED, 0u);
  } else {
    EXPECT_EQ(u->taskGoal, task);
    EXPECT_EQ(g_aiHooks.find("hook SAI_OnGoalOutcome"), std::string::npos) << g_aiHooks;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AiReviewReaction, ::testing::ValuesIn(kReactCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The review of the assigned goal

TEST(AiReviewAssigned, SmokeOrderOfAUnitThatCannotFireEnds) {
  AiWorld world(90, 60);
  AiUnit* u = world.AddUnitAt(1, 10, 10, 1);
  ASSERT_NE(u, nullptr);
  KeepCallLines keep;
  u->controlMode = 1;
  u->senseFlags &= ~AIS_CAN_FIRE;
  u->goal = SAI_GoalFireAtLocation(u, u->location, 1);
  // Clearing the flag makes this the player's order and not a goal the unit set itself.
  u->goal->autonomous = 0;
  u->taskGoal = SAI_GoalWait(u, 100);
  g_aiHooks.clear();
  world.sim().trace.clear();
  SAI_ReviewGoals();
  // Both goals end with 2 but are reported in different places: the end of the task goes to the
  // hook text, the end of the assigned goal to the simulation's trace.
  EXPECT_EQ(CountIn(g_aiHooks, Outcome(GOAL_WAIT, 2)), 1) << g_aiHooks;
  EXPECT_EQ(Count(world.sim().trace, Ended(u, GOAL_FIRE_AT_LOCATION, 2)), 1);
  EXPECT_EQ(u->goal, nullptr);
  EXPECT_EQ(u->taskGoal, nullptr);
}

// The attack and the fire order behind it follow the target to its new place.
TEST(AiReviewAssigned, FireOrderFollowsItsTarget) {
  AiWorld world(90, 60);
  AiUnit* u = world.AddUnitAt(1, 10, 10, 1);
  AiUnit* target = world.AddUnitAt(0, 16, 10, 1);
  ASSERT_NE(target, nullptr);
  u->controlMode = 1;
  target->senseFlags |= AIS_IN_CONTACT;
  SAI_AssignUnitGoal(u, SAI_GoalFireAt(u, 5, 3, -1, target, 5));
  ASSERT_NE(u->goal, nullptr);
  u->taskGoal = SAI_GoalAttackUnit(u, target);
  ASSERT_NE(u->taskGoal, nullptr);
  // The target moves from cell (5, 3), which the order names, to tile (20, 14) in cell (6, 4). The
  // review has to bring both the task and the order to the new tile.
  Ai_LocationSetTileIndex(target->location, world.Tile(20, 14), 5, nullptr);
  SAI_ReviewGoals();
  ASSERT_NE(u->taskGoal, nullptr);
  EXPECT_EQ(u->taskGoal->targetLocation->tileIndex, world.Tile(20, 14));
  EXPECT_EQ(u->goal->targetLocation->tileIndex, world.Tile(20, 14));
}

// A fire task of weapon kind 2 under a player's fire order starts counting again.
TEST(AiReviewAssigned, FireOrderOfKind2StartsItsCountAgain) {
  AiWorld world(90, 60);
  AiUnit* u = world.AddUnitAt(1, 10, 10, 1);
  ASSERT_NE(u, nullptr);
  u->controlMode = 1;
  u->senseFlags |= 0x800000u;  // weapon kind 2 present
  SAI_AssignUnitGoal(u, SAI_GoalFireAt(u, 5, 3, -1, nullptr, 5));
  ASSERT_NE(u->goal, nullptr);
  AiGoal* task = SAI_GoalFireAtLocation(u, u->goal->destination, 0);
  // Four reports would end such a task of a computer unit, whose limit is three. Under the order
  // the count goes back to 0 instead, and both the task and the order stay.
  Ai_SetGoalFireReports(task, 4);
  u->taskGoal = task;
  SAI_ReviewGoals();
  EXPECT_EQ(u->taskGoal, task);
  EXPECT_EQ(Ai_GoalFireReports(task), 0u);
  EXPECT_NE(u->goal, nullptr);
}

// A computer unit's assigned goal ends with 2 once it has lasted its duration; a held
// unit's stays.
TEST(AiReviewAssigned, ComputerGoalEndsAfterItsDuration) {
  AiWorld world(90, 60);
  AiUnit* c = world.AddUnitAt(1, 10, 10, 1);
  AiUnit* h = world.AddUnitAt(1, 20, 10, 1);
  ASSERT_NE(h, nullptr);
  g_aiClock = 10;
  for (AiUnit* u : {c, h}) {
    u->goal = SAI_GoalHide(u, 5, 2);
    // At clock 10 a goal made at 5 has lasted its 5 steps, which is enough to end it. The held
    // unit gets the same times, so the control mode makes the only difference.
    u->goal->createTime = 5;
    u->taskGoal = SAI_GoalDefend(u, 2, 0, 1000);
  }
  c->controlMode = 0;
  h->controlMode = 1;
  world.sim().trace.clear();
  SAI_ReviewGoals();
  EXPECT_EQ(c->goal, nullptr);
  EXPECT_EQ(Count(world.sim().trace, Ended(c, GOAL_HIDE, 2)), 1);
  EXPECT_NE(h->goal, nullptr);
  // The end of the assigned goal leaves the task alone; with a duration of 1000 it has no reason
  // of its own to end.
  EXPECT_NE(c->taskGoal, nullptr);

  // Made at 6, the goals have lasted 10 - 6 = 4 of their 5 steps, so this time the computer unit
  // keeps its goal too.
  h->goal->createTime = 6;  // one step short
  c->controlMode = 0;
  c->goal = SAI_GoalHide(c, 5, 2);
  c->goal->createTime = 6;
  SAI_ReviewGoals();
  EXPECT_NE(c->goal, nullptr);
}

// A type 5 team's fire task ends after four reports; a player's team (not fixed) then also
// drops the fire order behind it.
TEST(AiReviewAssigned, FourthReportEndsAPlayersFireOrderOfTaskType5) {
  const struct {
    const char* what;
    u32 playerWord;
    bool fixed;
    bool orderEnds;
  } cases[] = {{"player's team", 1, false, true},
               {"fixed team", 1, true, false},
               {"computer's team", 0, false, false}};
  for (const auto& c : cases) {
    AiWorld world(90, 60);
    AiUnit* u = world.AddUnitAt(1, 10, 10, 5);
    ASSERT_NE(u, nullptr);
    KeepCallLines keep;
    u->controlMode = 1;
    SAI_AssignUnitGoal(u, SAI_GoalFireAt(u, 5, 3, -1, nullptr, 5));
    ASSERT_NE(u->goal, nullptr) << c.what;
    // Set after the order has been assigned, so the row decides whose team it is whatever the
    // assignment wrote there.
    u->playerWord = c.playerWord;
    if (c.fixed) u->flags |= AIU_FIXED;
    AiGoal* task = SAI_GoalFireAtLocation(u, u->goal->destination, 0);
    Ai_SetGoalFireReports(task, 4);
    u->taskGoal = task;
    g_aiHooks.clear();
    world.sim().trace.clear();
    SAI_ReviewGoals();
    // The task ends with 0 in all three rows. The order behind it ends, with 2, just for a
    // player's team that is not fixed; the other two keep it.
    EXPECT_EQ(CountIn(g_aiHooks, Outcome(GOAL_FIRE_AT_LOCATION, 0)), 1) << c.what;
    EXPECT_EQ(u->taskGoal, nullptr) << c.what;
    EXPECT_EQ(u->goal == nullptr, c.orderEnds) << c.what;
    EXPECT_EQ(Count(world.sim().trace, Ended(u, GOAL_FIRE, 2)), c.orderEnds ? 1 : 0) << c.what;
  }
}
