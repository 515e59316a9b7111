// The battle step: the set-up call, the cadence of the periodic updates on the clock, when
// soldier actions fall due, the team slice with digging in, the end tests, the slice
// index, the goal hand-over and the early end.
#include "sim/meeting_battle.h"

#include "ai/ai.h"
#include "ai/ai_fixture.h"
#include "app/errors_fixture.h"
#include "battle/battle.h"
#include "core/random.h"
#include "data/game_data.h"
#include "data/units_setup.h"
#include "front/front.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Lines of the hooks that begin with the text.
i32 CountHooks(const std::string& hooks, const std::string& start) {
  i32 n = 0;
  size_t at = 0;
  while (at < hooks.size()) {
    size_t end = hooks.find('\n', at);
    if (end == std::string::npos) end = hooks.size();
    if (hooks.compare(at, start.size(), start) == 0) ++n;
    at = end + 1;
  }
  return n;
}

using meeting_test::Meeting;

// Side 0's and side 1's Mortar with a call and an open window but not yet available: a
// run of the live support driver makes each available.
void PrimeSupport(Battle& battle) {
  for (i32 side = 0; side < 2; ++side) {
    SideSupport& s = battle.mapBlock.support[side];
    s.mortarCalls = 1;
    s.mortarStart = 0;
    s.mortarDuration = 1000000;
    s.mortarTarget = -1;
    s.mortarAvailable = 0;
    g_supportExpiry[1][side] = 1000000;
  }
}
// The sides whose support the driver ran since PrimeSupport, as a bit each.
i32 SupportDriven(const Battle& battle) {
  return (battle.mapBlock.support[0].mortarAvailable ? 1 : 0) |
         (battle.mapBlock.support[1].mortarAvailable ? 2 : 0);
}

// Rosters of readiness 0 for players 0 and 1: the start's breakdowns draw for every
// vehicle team and report each broken one with text 28781.
void PoorRosters(Battle& battle) {
  for (i32 player = 0; player < 2; ++player) {
    i32 group = -1;
    for (i32 g = 0; g < g_battleGroupCount && group < 0; ++g)
      if (g_battleGroups[g].side == player) group = g;
    ASSERT_GE(group, 0);
    const i32 r = battle.rosters->AddRoster(static_cast<u32>(group), 0, 0, 0);
    ASSERT_GE(r, 0);
    battle.rosters->at(r)->ammoLevel2 = 0;
    battle.rosters->playerRoster[player] = r;
  }
}
i32 BreakdownMessages(const std::string& hooks) {
  i32 n = 0;
  for (size_t at = hooks.find("\"We have broken down!\""); at != std::string::npos;
       at = hooks.find("\"We have broken down!\"", at + 1))
    ++n;
  return n;
}
i32 Immobilized() {
  i32 n = 0;
  for (i32 p = 0; p < 2; ++p)
    for (i32 v = 0; v < g_vehicleCount[p]; ++v) n += (g_vehicles[p][v].damageFlags & 2) ? 1 : 0;
  return n;
}

class MeetingSteps : public Meeting {
 public:
  std::string Call() { return Step(); }
  // The clock of every line beginning with `start`, over that many calls.
  std::vector<i32> Clocks(i32 calls, const std::string& start) {
    std::vector<i32> clocks;
    for (i32 c = 0; c < calls; ++c) {
      const i32 n = CountHooks(Step(), start);
      for (i32 k = 0; k < n; ++k) clocks.push_back(g_battleClock);
    }
    return clocks;
  }
};

TEST_F(Meeting, TheSetUpCallResetsTheStepAndRunsNothingElse) {
  g_sliceIndex = 7;
  g_lastTeamUpdateTime = g_lastAiUpdateTime = 50;
  g_stepStatus = 9;
  battle_.status = 0;
  battle_.settings.timeLimited = 1;
  g_delayedHits.Push(0, 0, 0, 40, 4);
  g_delayedSounds.Push(3, 40, 0, 0);
  g_firstStepPending = 1;
  g_simHooks.clear();
  PrimeSupport(battle_);
  COM_RunBattleStep(&battle_, n_);
  g_firstStepPending = 0;
  EXPECT_EQ(g_battleClock, 0);
  EXPECT_EQ(battle_.status, 1);
  EXPECT_EQ(g_sliceIndex, 0);
  EXPECT_EQ(g_lastTeamUpdateTime, 0);
  EXPECT_EQ(g_lastAiUpdateTime, 0);
  EXPECT_EQ(g_timeLimit, 24000);  // the scenario's
  EXPECT_EQ(COM_PendingBlastCount(), 0);
  EXPECT_EQ(g_delayedHits.head, g_delayedHits.tail);
  EXPECT_EQ(g_delayedSounds.head, g_delayedSounds.tail);
  EXPECT_EQ(SupportDriven(battle_), 0);
  EXPECT_EQ(CountHooks(g_simHooks, "hook SOL_SoldierThink"), 0);
  EXPECT_EQ(CountHooks(g_simHooks, "hook COM_UpdateTeamsAndSoldiers"), 0);
  // Without a fixed end time there is no limit until the clock moves.
  battle_.settings.timeLimited = 0;
  g_firstStepPending = 1;
  COM_RunBattleStep(&battle_, n_);
  g_firstStepPending = 0;
  EXPECT_EQ(g_timeLimit, 0);
}

struct CadenceCase {
  const char* name;
  i32 clockStep;
  i32 calls;
  i32 updateEvery;              // clock units between the 10-unit updates
  std::vector<i32> aiClocks;    // the strategic layer's updates
};
void PrintTo(const CadenceCase& c, std::ostream* os) { *os << c.name; }

class Cadence : public MeetingSteps, public ::testing::WithParamInterface<CadenceCase> {};

TEST_P(Cadence, UpdatesFollowTheClock) {
  const CadenceCase& c = GetParam();
  g_clockStep = c.clockStep;
  PoorRosters(battle_);
  std::vector<i32> updates;
  std::vector<i32> ai;
  // The first call runs the update of the first running step, at clock 0 before the
  // clock moves.
  const std::string first = Call();
  EXPECT_EQ(CountHooks(first, "hook COM_UpdateTeamsAndSoldiers"), 1);
  const i32 broken = Immobilized();
  EXPECT_GT(broken, 0);
  EXPECT_EQ(BreakdownMessages(first), broken);
  i32 breakdowns = 1;
  for (i32 k = 1; k < c.calls; ++k) {
    const std::string hooks = Call();
    if (CountHooks(hooks, "hook COM_UpdateTeamsAndSoldiers") == 1) updates.push_back(g_battleClock);
    if (CountHooks(hooks, "hook INT_RunAiStep") == 1) ai.push_back(g_battleClock);
    if (BreakdownMessages(hooks) != 0) ++breakdowns;
  }
  EXPECT_EQ(g_battleClock, c.calls * c.clockStep);
  std::vector<i32> expected;
  for (i32 t = 10; t <= g_battleClock; t += c.updateEvery) expected.push_back(t);
  EXPECT_EQ(updates, expected);
  EXPECT_EQ(ai, c.aiClocks);
  EXPECT_EQ(breakdowns, 1);
  EXPECT_EQ(Immobilized(), broken);
  EXPECT_EQ(battle_.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    BattleStep, Cadence,
    ::testing::Values(CadenceCase{"ClockStepOne", 1, 303, 10, {101, 202, 303}},
                      CadenceCase{"ClockStepFive", 5, 63, 10, {105, 210, 315}}));

// Held at the start: the first running step's block repeats; the vehicles break down and
// the periodic update runs only the first time.
TEST_F(MeetingSteps, HeldAtZeroTheFirstRunningBlockRepeats) {
  g_clockStep = 0;
  battle_.mapBlock.support[1].mortarStart = 40;
  battle_.mapBlock.support[1].mortarDuration = 300;
  PoorRosters(battle_);
  std::string first = Call();
  const i32 broken = Immobilized();
  EXPECT_GT(broken, 0);
  EXPECT_EQ(BreakdownMessages(first), broken);
  EXPECT_EQ(CountHooks(first, "hook COM_UpdateTeamsAndSoldiers"), 1);
  EXPECT_EQ(g_supportExpiry[1][1], 340);
  battle_.resupplyValue[3] = 5;
  battle_.resupplyTime[3] = 7;
  battle_.supportFlag[0] = 1;
  PrimeSupport(battle_);
  const std::string second = Call();
  EXPECT_EQ(g_battleClock, 0);
  EXPECT_EQ(battle_.resupplyValue[3], 170);
  EXPECT_EQ(battle_.resupplyTime[3], 60);
  EXPECT_EQ(battle_.supportFlag[0], 0);
  EXPECT_EQ(BreakdownMessages(second), 0);
  EXPECT_EQ(Immobilized(), broken);
  EXPECT_EQ(CountHooks(second, "hook COM_UpdateTeamsAndSoldiers"), 0);
  EXPECT_EQ(SupportDriven(battle_), 3);
  // Once the clock has moved the block stays behind.
  g_clockStep = 5;
  Call();
  battle_.resupplyValue[3] = 5;
  Call();
  EXPECT_EQ(battle_.resupplyValue[3], 5);
}

// With the clock held mid-battle the support, the slice and its team passes still run,
// but no action makes progress.
TEST_F(MeetingSteps, AClockStepOfZeroHoldsTheClockButNotTheSlice) {
  for (i32 k = 0; k < 3; ++k) Call();
  ASSERT_EQ(g_battleClock, 15);
  g_clockStep = 0;
  ++g_teams[0][1].givenOrder.serial;
  for (i32 k = 0; k < 4; ++k) {
    PrimeSupport(battle_);
    const std::string hooks = Call();
    EXPECT_EQ(g_battleClock, 15);
    EXPECT_EQ(SupportDriven(battle_), 3) << k;
    EXPECT_EQ(CountHooks(hooks, "hook TAI_TeamThink 0:1"), k == 0 ? 1 : 0) << k;
    EXPECT_EQ(CountHooks(hooks, "hook SOL_SoldierThink"), 0) << k;
    EXPECT_EQ(CountHooks(hooks, "hook COM_UpdateTeamsAndSoldiers"), 0) << k;
  }
}

struct DueCase {
  const char* name;
  i32 clockStep;
  bool builtActions;  // keep the records as the unit rules made them (Rest, duration 0)
  i32 thinkDuration;  // what the decision gives the hand record
  i32 calls;
  std::vector<i32> performed;  // the clocks at which the hand record fell due
};
void PrintTo(const DueCase& c, std::ostream* os) { *os << c.name; }

class Due : public MeetingSteps, public ::testing::WithParamInterface<DueCase> {};

// Every record starts at duration 3, elapsed 0; the decision gives 3 again (or 0). A record
// falls due one unit after its elapsed time passes its duration, and the excess carries.
TEST_P(Due, ActionsFallDueAsTheSliceCountsThem) {
  const DueCase& c = GetParam();
  g_clockStep = c.clockStep;
  step_test::g_handDuration = c.thinkDuration;
  if (!c.builtActions) {
    for (i32 p = 0; p < 2; ++p)
      for (i32 i = 0; i < g_soldierCount[p]; ++i)
        for (SoldierAction* a : {&g_soldiers[p][i].legAction, &g_soldiers[p][i].handAction}) {
          a->code = SOL_ACT_REST;
          a->duration = 3;
          a->elapsed = 0;
        }
  }
  EXPECT_EQ(Clocks(c.calls, "hook SOL_SoldierThink 0:0 1"), c.performed);
}

INSTANTIATE_TEST_SUITE_P(
    BattleStep, Due,
    ::testing::Values(
        DueCase{"StepOne", 1, false, 3, 16, {4, 8, 12, 16}},
        DueCase{"StepFiveCarriesTheExcess", 5, false, 3, 6, {5, 10, 15, 15, 20, 25, 30, 30}},
        DueCase{"BuiltRestFallsDueAtOnce", 1, true, 3, 13, {1, 5, 9, 13}},
        // A duration of 0 counts as 1: at step 1 the record then falls due every second unit.
        DueCase{"StepOneDurationZero", 1, false, 0, 10, {4, 6, 8, 10}},
        DueCase{"StepFiveDurationZero", 5, false, 0, 3, {5, 5, 10, 10, 10, 10, 15, 15, 15, 15}}));

struct FireCase {
  const char* name;
  i32 weaponClass;
  u8 flags;
  // Soldier 0:0's hand record in the calls at clock 4 and at clock 8, in order: T the
  // decision, F a shot (the weapon's update sent).
  const char* atClockFour;
  const char* atClockEight;
};
void PrintTo(const FireCase& c, std::ostream* os) { *os << c.name; }

class FireTiming : public MeetingSteps, public ::testing::WithParamInterface<FireCase> {
 protected:
  // The decisions and shots of soldier 0:0 traced since the last look.
  std::string Seen(const std::string& shot) {
    const std::vector<std::string> lines = run_.TraceLines("hook ");
    std::string seen;
    for (size_t k = traced_; k < lines.size(); ++k) {
      if (lines[k] == "hook SOL_SoldierThink 0:0 1") seen += 'T';
      if (lines[k] == shot) seen += 'F';
    }
    traced_ = lines.size();
    return seen;
  }
  size_t traced_ = 0;
};

// The decision chooses Fire each time: an ordinary weapon fires as it is chosen, the
// special classes and flag 4 when the action falls due.
TEST_P(FireTiming, FireIsPerformedWhenChosenOrWhenDue) {
  const FireCase& c = GetParam();
  Soldier& s = g_soldiers[0][0];
  ASSERT_GE(s.weaponSlots[0], 0);
  WeaponItem& item = g_weaponItems[s.weaponSlots[0]];
  ASSERT_LT(item.weaponType, static_cast<u32>(g_weaponTypeCount));
  g_weaponTypes[item.weaponType].weaponClass = c.weaponClass;
  g_weaponTypes[item.weaponType].flags = c.flags;
  const std::string shot = "hook net_SendWeaponUpdate " + std::to_string(item.index);
  s.target.slot = 0;
  s.handAction.code = SOL_ACT_REST;
  s.handAction.duration = 3;
  s.handAction.elapsed = 0;
  step_test::g_handCode = SOL_ACT_FIRE;
  g_clockStep = 1;
  for (i32 k = 0; k < 3; ++k) Call();
  Seen(shot);
  Call();
  ASSERT_EQ(g_battleClock, 4);
  EXPECT_EQ(Seen(shot), c.atClockFour);
  for (i32 k = 0; k < 3; ++k) Call();
  Seen(shot);
  Call();
  EXPECT_EQ(Seen(shot), c.atClockEight);
}

INSTANTIATE_TEST_SUITE_P(
    BattleStep, FireTiming,
    ::testing::Values(FireCase{"RifleWhenChosen", 1, 0, "TF", "TF"},
                      FireCase{"MortarWhenDue", 8, 0, "T", "FT"},
                      FireCase{"Class10WhenDue", 10, 0, "T", "FT"},
                      FireCase{"Class5WhenDue", 5, 0, "T", "FT"},
                      FireCase{"Class6WhenDue", 6, 0, "T", "FT"},
                      FireCase{"Class15WhenDue", 15, 0, "T", "FT"},
                      FireCase{"FlagFourWhenDue", 1, 4, "T", "FT"},
                      FireCase{"OtherFlagsWhenChosen", 9, 3, "TF", "TF"}));

struct ActsCase {
  const char* name;
  u8 soldierType;
  u32 health;
  u32 state;
  bool acts;
};
void PrintTo(const ActsCase& c, std::ostream* os) { *os << c.name; }

class Acting : public MeetingSteps, public ::testing::WithParamInterface<ActsCase> {};

TEST_P(Acting, OnlyASoldierWhoCanActRunsHisRecords) {
  const ActsCase& c = GetParam();
  Soldier& s = g_soldiers[0][0];
  if (c.soldierType != 0) s.soldierType = c.soldierType;
  s.health = c.health;
  s.state = c.state;
  // The built records are due at once: each falls due twice in the first call (excess 5,
  // then 2 after a decision of duration 3).
  const std::string hooks = Call();
  EXPECT_EQ(CountHooks(hooks, "hook SOL_SoldierThink 0:0 "), c.acts ? 4 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    BattleStep, Acting,
    ::testing::Values(ActsCase{"Able", 0, 1, 0, true}, ActsCase{"Incapacitated", 0, 2, 0, true},
                      ActsCase{"Dead", 0, 3, 0, false}, ActsCase{"NoSoldier", 255, 1, 0, false},
                      ActsCase{"PrisonerFitToWalk", 0, 2, 33, true},
                      ActsCase{"PrisonerDown", 0, 3, 33, false},
                      ActsCase{"PrisonerWithoutAType", 255, 1, 33, true},
                      ActsCase{"Gone", 0, 1, 34, false}, ActsCase{"LedAway", 0, 1, 35, false}));

// A crewman of a vehicle team moves with the vehicle: his leg record is not run.
TEST_F(MeetingSteps, AMountedTeamsLegRecordsAreNotRun) {
  const Team* crew = nullptr;
  for (i32 t = 0; t < g_teamCount[0] && !crew; ++t)
    if (g_teams[0][t].teamKind >= 22 && g_teams[0][t].vehicle != 255) crew = &g_teams[0][t];
  ASSERT_NE(crew, nullptr);
  const u16 member = crew->members[0];
  ASSERT_NE(member, 0xFFFF);
  Soldier& s = g_soldiers[0][member];
  for (SoldierAction* a : {&s.legAction, &s.handAction}) {
    a->code = SOL_ACT_REST;
    a->duration = 3;
    a->elapsed = 0;
  }
  const std::string hooks = Call();  // excess 2 on each record
  const std::string who = "hook SOL_SoldierThink 0:" + std::to_string(member);
  EXPECT_EQ(CountHooks(hooks, who + " 0"), 0);
  EXPECT_EQ(CountHooks(hooks, who + " 1"), 1);
}

// A slice of 10 over 32 soldier slots: the index moves by 10 and comes back to 0, and the
// clock moves only at the start of a pass.
TEST_F(MeetingSteps, TheSliceIndexMovesByNAndTheClockWaitsForAFullPass) {
  ASSERT_EQ(n_, 32);
  n_ = 10;
  const std::vector<i16> index = {10, 20, 30, 0, 10};
  const std::vector<i32> clock = {5, 5, 5, 5, 10};
  const std::vector<i32> soldier = {0, 12, 25, 31, 0};  // one of each slice's slots
  for (size_t k = 0; k < index.size(); ++k) {
    for (i32 p = 0; p < 2; ++p)
      for (i32 i = 0; i < g_soldierCount[p]; ++i) g_soldiers[p][i].handAction.elapsed = 100;
    const std::string hooks = Call();
    EXPECT_EQ(g_sliceIndex, index[k]) << k;
    EXPECT_EQ(g_battleClock, clock[k]) << k;
    EXPECT_GT(CountHooks(hooks, "hook SOL_SoldierThink 1:" + std::to_string(soldier[k]) + " 1"), 0)
        << k;
    EXPECT_EQ(CountHooks(hooks, "hook SOL_SoldierThink 1:" + std::to_string((soldier[k] + 10) % 32) +
                                    " 1"),
              0)
        << k;
  }
}

// A call with slice size 0 hands over no goal and runs no team or soldier; the clock,
// support and queues still go on.
TEST_F(MeetingSteps, ACallWithSliceSizeZeroRunsNoTeamOrSoldier) {
  Call();
  AiUnit* unit = ai_fixture::NewLooseUnit(0, 0, 0, 1);
  AiGoal* goal = ai_fixture::NewGoal(unit, GOAL_DEFEND);
  ai_fixture::SetTaskGoalPending(unit, goal);
  ++g_teams[0][1].givenOrder.serial;
  n_ = 0;
  PrimeSupport(battle_);
  const std::string hooks = Call();
  EXPECT_EQ(g_battleClock, 10);
  EXPECT_EQ(SupportDriven(battle_), 3);
  EXPECT_EQ(CountHooks(hooks, "hook TAI_TeamThink"), 0);
  EXPECT_EQ(CountHooks(hooks, "hook SOL_SoldierThink"), 0);
  EXPECT_EQ(SAI_NextTaskGoalForOrder(), goal);
}

// The first running step needs a slice: a call of size 0 at clock 0 does not set the
// battle going.
TEST_F(MeetingSteps, ACallOfSizeZeroIsNoFirstRunningStep) {
  n_ = 0;
  PoorRosters(battle_);
  const std::string hooks = Call();
  EXPECT_EQ(BreakdownMessages(hooks), 0);
  EXPECT_EQ(Immobilized(), 0);
  EXPECT_EQ(CountHooks(hooks, "hook COM_UpdateTeamsAndSoldiers"), 0);
  EXPECT_EQ(battle_.resupplyValue[0], 0);
  EXPECT_EQ(g_battleSettingUp, 1);
}

// Goals are taken up to the slice size, each counting, whether it has a team or not.
TEST_F(MeetingSteps, EveryGoalCountsTowardTheSliceSize) {
  // Three units without a team, each with a defend task awaiting its order; the layer hands
  // them out newest unit first.
  AiGoal* goals[3] = {};
  for (AiGoal*& g : goals) {
    AiUnit* unit = ai_fixture::NewLooseUnit(0, 0, 0, 1);
    g = ai_fixture::NewGoal(unit, GOAL_DEFEND);
    ai_fixture::SetTaskGoalPending(unit, g);
  }
  COM_RunSlice(&battle_, 0, 2);
  EXPECT_EQ(SAI_NextTaskGoalForOrder(), goals[0]);
  EXPECT_EQ(SAI_NextTaskGoalForOrder(), nullptr);
}

struct BootCase {
  const char* name;
  u32 gameKind;
  i32 eventTime;
  i32 calls;       // at clock step 5
  bool called;
};
void PrintTo(const BootCase& c, std::ostream* os) { *os << c.name; }

class BootEvent : public MeetingSteps, public ::testing::WithParamInterface<BootCase> {};

TEST_P(BootEvent, TheLessonsEventComesOnceItsTimeIsReached) {
  const BootCase& c = GetParam();
  state_.gameKind = c.gameKind;
  battle_.bootEventTime = c.eventTime;
  for (i32 k = 0; k < c.calls; ++k) Call();
  EXPECT_EQ(run_.TraceLines("hook Boot_OnBattleStep").size(), c.called ? 1u : 0u);
  EXPECT_EQ(battle_.bootEventTime, c.called ? 0 : c.eventTime);
}

INSTANTIATE_TEST_SUITE_P(BattleStep, BootEvent,
                         ::testing::Values(BootCase{"Reached", 4, 10, 2, true},
                                           BootCase{"NotYet", 4, 11, 2, false},
                                           BootCase{"NoEvent", 4, 0, 3, false},
                                           BootCase{"NotBootCamp", 1, 10, 3, false}));

// ---------------------------------------------------------------------------
// The team slice on a small map: team 1 of player 0 at element (8, 8) facing east with
// two members, on ground that can be dug

using vehicle_test::VehicleWorld;

enum : i16 { kDiggable = 12, kTrenchShown = 13, kTrenchAlt = 14, kTypes = 15 };

class TeamSlice : public VehicleWorld {
 protected:
  step_test::StandIns standIns_;
  void SetUp() override {
    VehicleWorld::SetUp();
    elements_.resize(kTypes, vehicle_test::OpenGround());
    elements_[kDiggable].flags2 = 64;
    g_elementTypes = elements_.data();
    g_elementTypeCount = kTypes;
    for (MapTile& t : tiles_)
      for (i16& id : t.elementIds) id = kDiggable;
    savedTrench_[0] = g_trenchElement;
    savedTrench_[1] = g_trenchElementAlt;
    g_trenchElement = kTrenchShown;
    g_trenchElementAlt = kTrenchAlt;
    savedState_ = g_gameState;
    g_gameState = &state_;
    g_sliceIndex = 0;
    g_battleClock = 4000;
    battle_.fortifications[0] = new FortificationSet(0);

    Team& t = teams_[1];
    t.teamType = 0;
    t.teamKind = 3;
    t.status = 0;
    t.tile = static_cast<u32>(TileOf(8, 8));
    t.subElement = ElementOf(8, 8);
    t.facing = 2;
    t.memberCount = 2;
    t.stressFlag = 1;
    t.stepTime = 3900;
    TeamOrder order{};
    order.kind = 12;
    order.tile = t.tile;
    order.serial = 4;
    t.givenOrder = t.runOrder = t.currentActivity = order;
    for (i32 k = 0; k < 2; ++k) {
      soldiers_[1 + k].team = 1;
      soldiers_[1 + k].teamSlot = static_cast<u8>(k);
      t.members[k] = static_cast<u16>(1 + k);
    }
  }
  void TearDown() override {
    delete battle_.fortifications[0];
    g_gameState = savedState_;
    g_trenchElement = savedTrench_[0];
    g_trenchElementAlt = savedTrench_[1];
    g_battleClock = 0;
    VehicleWorld::TearDown();
  }

  Team& Squad() { return teams_[1]; }
  void DigIn(i32 since) {
    for (TeamOrder* o : {&Squad().givenOrder, &Squad().runOrder, &Squad().currentActivity})
      o->kind = 2;
    Squad().stepTime = g_battleClock - since;
  }
  std::string Run(u16 n = vehicle_test::kSoldiers) {
    g_simHooks.clear();
    COM_RunTeamsAndSoldiers(&battle_, 0, n);
    return g_simHooks;
  }
  i32 CountOf(i16 id) const {
    i32 n = 0;
    for (const MapTile& t : tiles_)
      for (i16 e : t.elementIds) n += e == id;
    return n;
  }

  Battle battle_{};
  GameState state_{};
  GameState* savedState_ = nullptr;
  i16 savedTrench_[2] = {};
};

TEST_F(TeamSlice, DiggingInForMoreThan3000UnitsMakesTheTrench) {
  DigIn(3001);
  const std::string hooks = Run();
  ASSERT_EQ(battle_.fortifications[0]->count, 1);
  EXPECT_NE(dynamic_cast<Foxhole*>(battle_.fortifications[0]->items[0]), nullptr);
  EXPECT_EQ(CountOf(kTrenchShown), 6);
  EXPECT_EQ(CountHooks(hooks, "hook INT_PlaySoundCue 57 0:1"), 1);
  EXPECT_EQ(CountHooks(hooks, "hook INT_SendDigging 0:1"), 1);
  EXPECT_EQ(CountHooks(hooks, "hook INT_CheckGoalDone 0:1"), 1);
  // The step is taken: the run order moves on and the arrival count starts again.
  EXPECT_EQ(Squad().runOrder.serial, 5u);
  EXPECT_EQ(Squad().arrivedCount, 0);
  EXPECT_EQ(Squad().stepTime, 4000);
}

TEST_F(TeamSlice, DiggingForExactly3000UnitsIsNotYetDone) {
  DigIn(3000);
  const std::string hooks = Run();
  EXPECT_EQ(battle_.fortifications[0]->count, 0);
  EXPECT_EQ(CountHooks(hooks, "hook INT_PlaySoundCue"), 0);
  EXPECT_EQ(Squad().arrivedCount, 0);
  EXPECT_EQ(Squad().stepTime, 1000);
}

TEST_F(TeamSlice, APlayerWithoutFortificationsStillHearsTheDigging) {
  delete battle_.fortifications[0];
  battle_.fortifications[0] = nullptr;
  DigIn(3001);
  const std::string hooks = Run();
  EXPECT_EQ(CountOf(kTrenchShown), 0);
  EXPECT_EQ(CountHooks(hooks, "hook INT_PlaySoundCue 57 0:1"), 1);
  EXPECT_EQ(CountHooks(hooks, "hook INT_SendDigging 0:1"), 1);
}

struct PassCase {
  const char* name;
  u32 stressWord;
  i32 givenSerial;  // the run order's and the activity's are 4
  i32 activitySerial;
  u8 contactMask;
  u8 contactNoticed;
  u32 alertState;
  u32 status;
  bool pass;
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class TeamPass : public TeamSlice, public ::testing::WithParamInterface<PassCase> {};

TEST_P(TeamPass, ThePassRunsWhenTheOrderOrTheSituationChanged) {
  const PassCase& c = GetParam();
  Team& t = Squad();
  t.stressWord = c.stressWord;
  t.givenOrder.serial = static_cast<u32>(c.givenSerial);
  t.currentActivity.serial = static_cast<u32>(c.activitySerial);
  t.contactMask = c.contactMask;
  t.contactNoticed = c.contactNoticed;
  t.alertState = c.alertState;
  t.status = c.status;
  const std::string hooks = Run();
  EXPECT_EQ(CountHooks(hooks, "hook TAI_TeamThink 0:1"), c.pass ? 1 : 0);
  EXPECT_EQ(t.stressWord & (1u << 23), c.pass ? 0u : c.stressWord & (1u << 23));
  // The members think again this slice; the mark is cleared after their records ran.
  EXPECT_EQ(CountHooks(hooks, "hook TAI_TeamThink"), c.pass ? 1 : 0);
  if (c.status == 0 || c.status == 6)
    EXPECT_EQ(t.stressFlag, (c.stressWord & 0x0F000000u) ? 1 : 0);
  else
    EXPECT_EQ(t.stressFlag, 1);  // a skipped slot keeps it
  EXPECT_EQ(soldiers_[1].teamThought, 0);
}

INSTANTIATE_TEST_SUITE_P(
    BattleStep, TeamPass,
    ::testing::Values(PassCase{"Quiet", 0, 4, 4, 0, 0, 0, 0, false},
                      PassCase{"RedecideBit", 1u << 23, 4, 4, 0, 0, 0, 0, true},
                      PassCase{"NewGivenOrder", 0, 5, 4, 0, 0, 0, 0, true},
                      PassCase{"ActivityMovedOn", 0, 4, 5, 0, 0, 0, 0, true},
                      PassCase{"UnnoticedContact", 0, 4, 4, 2, 0, 0, 0, true},
                      PassCase{"NoticedContact", 0, 4, 4, 2, 1, 0, 0, false},
                      PassCase{"Alerted", 0, 4, 4, 0, 0, 1, 0, true},
                      PassCase{"OtherAlertState", 0, 4, 4, 0, 0, 2, 0, false},
                      PassCase{"OnAVehicle", 0, 5, 4, 0, 0, 0, 6, true},
                      PassCase{"ReactionBitsRaiseTheFlag", 1u << 25, 4, 4, 0, 0, 0, 0, false},
                      PassCase{"NotInAction", 1u << 23, 5, 4, 0, 0, 1, 2, false}));

// After a pass the members' pending rests fall due at once.
TEST_F(TeamSlice, AfterThePassTheMembersRestsFallDue) {
  ++Squad().givenOrder.serial;
  for (i32 k = 1; k <= 2; ++k) {
    soldiers_[k].legAction.code = SOL_ACT_REST;
    soldiers_[k].legAction.duration = 50;
    soldiers_[k].handAction.code = SOL_ACT_AIM;
    soldiers_[k].handAction.duration = 50;
  }
  g_simHooks.clear();
  COM_RunTeamsAndSoldiers(&battle_, 1, vehicle_test::kSoldiers);
  EXPECT_EQ(CountHooks(g_simHooks, "hook SOL_SoldierThink 0:1 0"), 1);
  EXPECT_EQ(CountHooks(g_simHooks, "hook SOL_SoldierThink 0:2 0"), 1);
  EXPECT_EQ(CountHooks(g_simHooks, "hook SOL_SoldierThink 0:1 1"), 0);
}

struct StepCase {
  const char* name;
  u32 activity;
  i16 routeCount;
  i16 routeIndex;
  i16 arrived;
  i16 routeIndexAfter;
  u32 runSerialAfter;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class WaypointStep : public TeamSlice, public ::testing::WithParamInterface<StepCase> {};

TEST_P(WaypointStep, EveryMemberArrivedTakesTheStep) {
  const StepCase& c = GetParam();
  Team& t = Squad();
  for (TeamOrder* o : {&t.givenOrder, &t.runOrder, &t.currentActivity}) o->kind = c.activity;
  t.routeCount = c.routeCount;
  t.routeIndex = c.routeIndex;
  t.arrivedCount = c.arrived;
  const std::string hooks = Run();
  const bool taken = c.arrived >= t.memberCount;
  EXPECT_EQ(t.routeIndex, c.routeIndexAfter);
  EXPECT_EQ(t.runOrder.serial, c.runSerialAfter);
  EXPECT_EQ(CountHooks(hooks, "hook INT_CheckGoalDone 0:1"), taken ? 1 : 0);
  EXPECT_EQ(t.arrivedCount, taken ? 0 : c.arrived);
  EXPECT_EQ(t.stepTime, taken ? 4000 : 3900);
}

INSTANTIATE_TEST_SUITE_P(
    BattleStep, WaypointStep,
    ::testing::Values(StepCase{"NotAllArrived", 12, 3, 1, 1, 1, 4},
                      StepCase{"NextWaypoint", 14, 3, 1, 2, 2, 4},
                      StepCase{"DefendAtTheEndMovesTheRunOrderOn", 12, 0, 0, 2, 0, 5},
                      StepCase{"MoveAtTheEndStepsPastIt", 14, 2, 2, 2, 3, 4},
                      StepCase{"RunAtTheEndStepsPastIt", 18, 2, 2, 2, 3, 4},
                      StepCase{"SneakAtTheEndStepsPastIt", 11, 2, 2, 2, 3, 4}));

// Split-offs and bail-outs take team slots at or above the largest soldier count: a full
// pass from index 0 reaches them, a partial slice does not.
TEST_F(TeamSlice, AFullPassRunsTeamSlotsAboveTheLargestSoldierCount) {
  g_soldierCount[0] = 2;
  Team& late = teams_[3];
  late.teamType = 0;
  late.status = 0;
  late.alertState = 1;
  Squad().alertState = 1;
  std::string hooks = Run(2);
  EXPECT_EQ(CountHooks(hooks, "hook TAI_TeamThink 0:3"), 1);
  late.alertState = 1;
  Squad().alertState = 1;
  hooks = Run(1);
  EXPECT_EQ(CountHooks(hooks, "hook TAI_TeamThink 0:1"), 0);
  EXPECT_EQ(CountHooks(hooks, "hook TAI_TeamThink 0:3"), 0);
  g_sliceIndex = 1;
  hooks = Run(1);
  EXPECT_EQ(CountHooks(hooks, "hook TAI_TeamThink 0:1"), 1);
  EXPECT_EQ(CountHooks(hooks, "hook TAI_TeamThink 0:3"), 0);
}

// ---------------------------------------------------------------------------
// The end tests

struct EndCase {
  const char* name;
  u8 endRequest[2];
  i32 timeLimit;
  i32 clock;
  i32 score[2];  // a side's victory-location score now; 0 beaten
  u8 endWhenBeaten;
  u8 timeLimited;
  i32 endTime;
  u8 moraleRules;
  i32 cohesion[2];      // thresholds 35 and 25 for both sides
  i32 forceMorale[2];   // 25 percent mark 20 for both players
  u8 status;
  bool changed;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndWorld : public ::testing::Test {
 protected:
  step_test::StandIns standIns_;
  void SetUp() override {
    savedState_ = g_gameState;
    g_gameState = &state_;
    savedSides_ = g_numSides;
    g_numSides = 2;
    for (u8& p : state_.playerActive) p = 1;
    battle_.status = 1;
    for (i32 side = 0; side < 2; ++side) {
      battle_.cohesion35[side] = 35;
      battle_.cohesion25[side] = 25;
      battle_.forceMorale25[side] = 20;
      battle_.resultRecords[side][10] = 100;
    }
  }
  void TearDown() override {
    g_gameState = savedState_;
    g_numSides = savedSides_;
    g_timeLimit = 0;
    g_battleClock = 0;
    for (i32& m : g_forceMorale) m = 0;
    g_cohesion[0] = g_cohesion[1] = 0;
  }
  Battle battle_{};
  GameState state_{};
  GameState* savedState_ = nullptr;
  i32 savedSides_ = 2;
};

class EndTests : public EndWorld, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndTests, TheFirstMatchSetsTheStatus) {
  const EndCase& c = GetParam();
  for (i32 k = 0; k < 2; ++k) {
    battle_.endRequest[k] = c.endRequest[k];
    battle_.resultRecords[k][10] = c.score[k];
    g_cohesion[k] = c.cohesion[k];
    g_forceMorale[k] = c.forceMorale[k];
  }
  g_timeLimit = c.timeLimit;
  g_battleClock = c.clock;
  battle_.settings.endWhenBeaten = c.endWhenBeaten;
  battle_.settings.timeLimited = c.timeLimited;
  battle_.settings.endTime = c.endTime;
  state_.endBattleMorale = c.moraleRules;
  const bool collapsed = COM_CheckForceCollapse(&battle_);
  const bool changed = COM_CheckBattleEnd(&battle_);
  EXPECT_EQ(battle_.status, c.status);
  EXPECT_EQ(changed, c.changed);
  for (i32 p = 0; p < 2; ++p) {
    const bool out = c.moraleRules && c.forceMorale[p] < 20;
    EXPECT_EQ(state_.playerActive[p], out ? 0 : 1) << p;
    if (out) {
      EXPECT_TRUE(collapsed);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    BattleStep, EndTests,
    ::testing::Values(
        EndCase{"Running", {0, 0}, 0, 500, {100, 100}, 0, 0, 0, 1, {100, 100}, {50, 50}, 1, false},
        EndCase{"BothAskedToEnd", {1, 1}, 0, 0, {100, 100}, 0, 0, 0, 0, {100, 100}, {50, 50}, 6, true},
        EndCase{"OneAskedToEnd", {1, 0}, 0, 0, {100, 100}, 0, 0, 0, 0, {100, 100}, {50, 50}, 1, false},
        EndCase{"TimeUp", {0, 0}, 100, 100, {100, 100}, 1, 0, 0, 0, {100, 100}, {50, 50}, 7, true},
        EndCase{"TimeNotYetUp", {0, 0}, 100, 99, {100, 100}, 1, 0, 0, 0, {100, 100}, {50, 50}, 1, false},
        EndCase{"NoLimitNeverEnds", {0, 0}, 0, 200000, {100, 100}, 1, 0, 0, 0, {100, 100}, {50, 50}, 1, false},
        EndCase{"TimeUpWithABeatenSide", {0, 0}, 100, 100, {100, 0}, 1, 0, 0, 0, {100, 100}, {50, 50}, 8, true},
        EndCase{"TimeUpBeatenBeforeTheFixedEnd", {0, 0}, 100, 100, {0, 100}, 1, 1, 101, 0, {100, 100}, {50, 50}, 8, true},
        EndCase{"TimeUpBeatenAtTheFixedEnd", {0, 0}, 100, 100, {0, 100}, 1, 1, 100, 0, {100, 100}, {50, 50}, 7, true},
        EndCase{"TimeUpBeatenWithoutEarlyEnd", {0, 0}, 100, 100, {0, 100}, 0, 0, 0, 0, {100, 100}, {50, 50}, 7, true},
        EndCase{"BothCohesionsBelow35", {0, 0}, 0, 0, {100, 100}, 0, 0, 0, 1, {34, 34}, {50, 50}, 11, true},
        EndCase{"ArmyCohesionBelow25", {0, 0}, 0, 0, {100, 100}, 0, 0, 0, 1, {24, 35}, {50, 50}, 9, true},
        EndCase{"OpforCohesionBelow25", {0, 0}, 0, 0, {100, 100}, 0, 0, 0, 1, {40, 24}, {50, 50}, 10, true},
        EndCase{"CohesionAt25Holds", {0, 0}, 0, 0, {100, 100}, 0, 0, 0, 1, {40, 25}, {50, 50}, 1, false},
        EndCase{"CohesionWithoutTheRules", {0, 0}, 0, 0, {100, 100}, 0, 0, 0, 0, {10, 10}, {5, 5}, 1, false},
        EndCase{"ForceCollapse", {0, 0}, 0, 0, {100, 100}, 0, 0, 0, 1, {100, 100}, {50, 19}, 17, true},
        EndCase{"BothPlayersCollapse", {0, 0}, 0, 0, {100, 100}, 0, 0, 0, 1, {100, 100}, {19, 19}, 17, true},
        EndCase{"TimeReplacesACollapse", {0, 0}, 100, 100, {100, 100}, 0, 0, 0, 1, {100, 100}, {19, 50}, 7, true},
        EndCase{"EndRequestBeforeTime", {1, 1}, 100, 100, {100, 100}, 0, 0, 0, 1, {10, 10}, {50, 50}, 6, true},
        EndCase{"TimeBeforeCohesion", {0, 0}, 100, 100, {100, 100}, 0, 0, 0, 1, {10, 10}, {50, 50}, 7, true}));

// A status other than 1 on entry counts as an end even when no test matches.
TEST_F(EndWorld, AnEndedBattleStaysEnded) {
  battle_.status = 4;
  EXPECT_TRUE(COM_CheckBattleEnd(&battle_));
  EXPECT_EQ(battle_.status, 4);
}

struct EarlyCase {
  const char* name;
  bool beaten;
  u8 flag;
  u8 endWhenBeaten;
  u8 beatenGrace;
  u8 timeLimited;
  i32 endTime;
  u8 latch;
  i32 limit;
  i32 clock;
  i32 limitAfter;
  u8 latchAfter;
};
void PrintTo(const EarlyCase& c, std::ostream* os) { *os << c.name; }

class EarlyEnd : public EndWorld, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyEnd, ABeatenSideMovesTheTimeLimit) {
  const EarlyCase& c = GetParam();
  battle_.resultRecords[1][10] = c.beaten ? 0 : 100;
  battle_.settings.endWhenBeaten = c.endWhenBeaten;
  battle_.settings.beatenGrace = c.beatenGrace;
  battle_.settings.timeLimited = c.timeLimited;
  battle_.settings.endTime = c.endTime;
  g_earlyEndPlanned = c.latch;
  g_timeLimit = c.limit;
  g_battleClock = c.clock;
  COM_PlanEarlyEnd(&battle_, c.flag);
  EXPECT_EQ(g_timeLimit, c.limitAfter);
  EXPECT_EQ(g_earlyEndPlanned, c.latchAfter);
  g_earlyEndPlanned = 0;
}

INSTANTIATE_TEST_SUITE_P(
    BattleStep, EarlyEnd,
    ::testing::Values(
        EarlyCase{"NeitherBeatenKeepsTheFixedEnd", false, 1, 1, 1, 1, 5000, 1, 2200, 1000, 5000, 0},
        EarlyCase{"NeitherBeatenDropsThePlannedEnd", false, 1, 1, 1, 0, 0, 1, 2200, 1000, 0, 0},
        EarlyCase{"NeitherBeatenWithoutTheRule", false, 1, 0, 1, 0, 0, 0, 1000, 1000, 0, 0},
        EarlyCase{"NeitherBeatenALimitAtTheClockStays", false, 1, 1, 1, 0, 0, 0, 1000, 1000, 1000, 0},
        EarlyCase{"BeatenWaitsTheGrace", true, 1, 1, 1, 0, 0, 0, 0, 1000, 2200, 1},
        EarlyCase{"TheGraceEndsByTheFixedEnd", true, 1, 1, 1, 1, 1500, 0, 0, 1000, 1500, 1},
        EarlyCase{"TheGraceIsPlannedOnce", true, 1, 1, 1, 0, 0, 1, 2200, 1100, 2200, 1},
        EarlyCase{"BeatenWithoutGraceEndsNow", true, 1, 1, 0, 0, 0, 0, 0, 1000, 1000, 1},
        EarlyCase{"BeatenButNotAsked", true, 0, 1, 1, 0, 0, 1, 2200, 1000, 0, 0},
        EarlyCase{"BeatenWithoutTheRule", true, 1, 0, 1, 1, 5000, 0, 0, 1000, 5000, 0}));

// Each team's level is stored, and the side's value is their mean, truncated; a side
// without team slots gives the sum, 0.
TEST_F(MeetingSteps, TheAverageAmmunitionOfASidesTeams) {
  for (i32 p = 0; p < 2; ++p)
    for (i32 t = 0; t < g_teamCount[p]; ++t) g_teams[p][t].ammoLevel = -1;
  for (i8 side = 0; side < 2; ++side) {
    const i32 average = COM_AverageTeamValue(side);
    i32 sum = 0;
    for (i32 t = 0; t < g_teamCount[side]; ++t) {
      EXPECT_GE(g_teams[side][t].ammoLevel, 0) << t;
      sum += g_teams[side][t].ammoLevel;
    }
    EXPECT_EQ(average, sum / g_teamCount[side]) << static_cast<int>(side);
  }
  g_numSides = 1;
  EXPECT_EQ(COM_AverageTeamValue(1), 0);
}

// ---------------------------------------------------------------------------
// Goals handed over to team orders

class HandOver : public TeamSlice {
 protected:
  void SetUp() override {
    TeamSlice::SetUp();
    // Unit 0 of an empty layer, for the squad; its goal is made by the layer.
    ai_fixture::Reset();
    unit_ = ai_fixture::NewLooseUnit(0, 0, TileOf(8, 8), 1);
    unit_->team = &Squad();
    goal_ = ai_fixture::NewGoal(unit_, GOAL_DEFEND);
    Squad().goalTile = static_cast<u32>(TileOf(2, 2));
    Squad().goalSubElement = 10;
    g_aiHooks.clear();
  }
  void TearDown() override {
    for (Team& t : teams_) t.aiUnit = nullptr;
    ai_fixture::Reset();
    TeamSlice::TearDown();
  }
  // The goal awaits its order as the unit's task goal; the slice takes it.
  void Give() {
    if (unit_->taskGoal != goal_) ai_fixture::SetTaskGoalPending(unit_, goal_);
    goal_->flags |= AIG_ORDER_PENDING;
    g_simHooks.clear();
    COM_RunSlice(&battle_, 0, 1);
  }
  // The place of the goal: a tile and its element.
  void PlaceGoal(i32 tile, u8 tilePos) {
    ai_fixture::SetGoalPlace(goal_, tile, 5);
    goal_->destination->tilePos = tilePos;
  }
  // A new goal of the type in place of the last one.
  void MakeGoal(u32 type) {
    const std::string hooks = g_aiHooks;  // the set-up's own calls are not the test's
    if (goal_ && unit_->taskGoal != goal_) SAI_FreeGoal(goal_);
    goal_ = ai_fixture::NewGoal(unit_, type);
    if (unit_->taskGoal) ai_fixture::SetTaskGoalPending(unit_, goal_);
    g_aiHooks = hooks;
  }
  AiUnit* unit_ = nullptr;
  AiGoal* goal_ = nullptr;
};

// A defend goal (type 11) of a team that was moving: the team takes the unit and defends
// at the goal's place.
TEST_F(HandOver, AGoalBecomesTheTeamsOrder) {
  Squad().givenOrder.kind = 14;
  MakeGoal(11);
  PlaceGoal(TileOf(12, 4), 6);
  ai_fixture::SetPlayerOrder(goal_, true);
  Give();
  EXPECT_EQ(Squad().aiUnit, unit_);
  EXPECT_EQ(Squad().givenOrder.kind, 12u);
  EXPECT_EQ(Squad().givenOrder.tile, static_cast<u32>(TileOf(12, 4)));
  EXPECT_EQ(Squad().givenOrder.subElement, 6);
  EXPECT_EQ(Squad().givenOrder.preciseGoal, 1);
  EXPECT_EQ(Squad().newOrder, 1);  // the goal is open
  EXPECT_EQ(CountHooks(g_aiHooks, "hook SAI_OnGoalOutcome"), 0);
}

// Still defending: the place stays the team's own goal.
TEST_F(HandOver, DefendingOnKeepsTheTeamsGoalPlace) {
  MakeGoal(11);
  PlaceGoal(TileOf(12, 4), 6);
  Give();
  EXPECT_EQ(Squad().givenOrder.kind, 12u);
  EXPECT_EQ(Squad().givenOrder.tile, static_cast<u32>(TileOf(2, 2)));
  EXPECT_EQ(Squad().givenOrder.subElement, 10);
  EXPECT_EQ(Squad().givenOrder.preciseGoal, 0);
  // Hiding (type 14) after defending, likewise.
  MakeGoal(14);
  Give();
  EXPECT_EQ(Squad().givenOrder.kind, 5u);
  EXPECT_EQ(Squad().givenOrder.tile, static_cast<u32>(TileOf(2, 2)));
}

// An attack goal (type 6) on a team goes to the target team's place.
TEST_F(HandOver, ATargetTeamGivesThePlace) {
  Team& enemy = teams_[2];
  enemy.teamType = 0;
  enemy.tile = static_cast<u32>(TileOf(13, 13));
  enemy.subElement = 3;
  AiUnit* target = ai_fixture::NewLooseUnit(1, 1, TileOf(13, 13), 1);
  target->team = &enemy;
  MakeGoal(6);
  goal_->targetUnit = target;
  PlaceGoal(TileOf(12, 4), 255);
  Give();
  EXPECT_EQ(Squad().givenOrder.kind, 17u);
  EXPECT_EQ(Squad().givenOrder.tile, enemy.tile);
  EXPECT_EQ(Squad().givenOrder.subElement, 3);
  EXPECT_EQ(Squad().givenOrder.targetTeam, 2);
}

// A movement leg: the route starts at the team and its last waypoint is the leg's
// destination, where the order goes.
TEST_F(HandOver, AMoveGoalStartsTheRouteAtTheTeam) {
  MakeGoal(1);
  goal_->pace = 1;
  PlaceGoal(TileOf(12, 4), 6);
  Squad().routeCount = 5;
  Give();
  EXPECT_EQ(Squad().givenOrder.kind, 14u);
  EXPECT_EQ(Squad().routeCount, 1);
  EXPECT_EQ(Squad().route[0].tile, Squad().tile);
  EXPECT_EQ(Squad().route[0].subElement, Squad().subElement);
  EXPECT_EQ(Squad().route[1].tile, static_cast<u32>(TileOf(12, 4)));
  EXPECT_EQ(Squad().route[1].subElement, 6);
  EXPECT_EQ(Squad().givenOrder.tile, static_cast<u32>(TileOf(12, 4)));
}

// Goals of types 9 and 10 are reported once the order is given.
TEST_F(HandOver, AHoldGoalIsReportedAfterTheOrder) {
  for (i16 type : {9, 10}) {
    g_aiHooks.clear();
    MakeGoal(type);
    Give();
    EXPECT_EQ(g_aiHooks, "hook SAI_OnGoalOutcome g" + std::to_string(type) + " 0\n");
    EXPECT_EQ(Squad().givenOrder.kind, 12u) << type;  // keep holding
    EXPECT_EQ(Squad().goal, nullptr);
  }
}

// A unit whose team is out of action is deleted and its goal dropped.
TEST_F(HandOver, AUnitWhoseTeamIsGoneIsDeleted) {
  Squad().status = 2;
  MakeGoal(11);
  PlaceGoal(TileOf(12, 4), 255);
  const u32 serial = Squad().givenOrder.serial;
  Give();
  // The deletion ends the unit's task goal with 31, whose outcome asks for the same
  // deletion again: it is not started twice.
  EXPECT_EQ(g_aiHooks,
            "hook Ai_DeleteUnitGone u0\nhook SAI_OnGoalOutcome g11 31\nhook Ai_DeleteUnitGone u0\n");
  EXPECT_EQ(Ai_FirstUnit(), nullptr);
  EXPECT_EQ(Squad().aiUnit, nullptr);
  EXPECT_EQ(Squad().givenOrder.serial, serial);
  // The unit went with its goals. A team that already has its unit takes the order in
  // any state.
  unit_ = ai_fixture::NewLooseUnit(0, 0, TileOf(8, 8), 1);
  unit_->team = &Squad();
  goal_ = ai_fixture::NewGoal(unit_, GOAL_DEFEND);
  PlaceGoal(TileOf(12, 4), 255);
  AiUnit* own = ai_fixture::NewLooseUnit(0, 0, TileOf(8, 8), 1);
  Squad().aiUnit = own;
  g_aiHooks.clear();
  Give();
  EXPECT_EQ(g_aiHooks, "");
  EXPECT_EQ(Squad().aiUnit, own);
  EXPECT_NE(Squad().givenOrder.serial, serial);
}

// ---------------------------------------------------------------------------
// Resupply paths over MTile regions. Region (c, r) of a map of `columns` regions; team 1
// of player 0 stands in region (0, 0), team 2 is placed by each test.

class Resupply : public TeamSlice {
 public:
  // The world's run, with the data folders open so that the resupply log can be written.
  static void SetUpTestSuite() {
    logRun_ = std::make_unique<report_test::GameRun>();
    ASSERT_TRUE(logRun_->Start({}, vehicle_test::kVehicleLibrary));
    ASSERT_TRUE(logRun_->OpenDataFolders());
  }
  static void TearDownTestSuite() { logRun_.reset(); }

 protected:
  void SetUp() override {
    TeamSlice::SetUp();
    MakeMap(5, 5);
    Squad().tile = TileIn(0, 0);
    std::snprintf(Squad().teamName, sizeof Squad().teamName, "Able");
    std::filesystem::remove(logRun_->game() / "Temp" / "ResupplyMessage.txt");
    savedTypes_ = g_soldierTypes;
    savedTypeCount_ = g_soldierTypeCount;
    soldierTypes_.assign(1, SoldierType{});
    g_soldierTypes = soldierTypes_.data();
    g_soldierTypeCount = 1;
  }
  void TearDown() override {
    g_soldierTypes = savedTypes_;
    g_soldierTypeCount = savedTypeCount_;
    TeamSlice::TearDown();
  }

  void MakeMap(i32 columns, i32 rows) {
    columns_ = columns;
    bigTiles_.assign(static_cast<size_t>(columns * 3 * rows * 3), MapTile{});
    g_mapTiles = bigTiles_.data();
    g_mapWidth = columns * 3;
    g_mapHeight = rows * 3;
    g_mapTileCount = g_mapWidth * g_mapHeight;
    regions_.assign(static_cast<size_t>(columns * rows), MTile{});
    g_mTiles = regions_.data();
    g_mTileCount = columns * rows;
  }
  // The centre tile of region (c, r).
  u32 TileIn(i32 c, i32 r) const { return static_cast<u32>((r * 3 + 1) * g_mapWidth + c * 3 + 1); }
  // An OPFOR team stands in region (c, r).
  void Enemy(i32 c, i32 r) { regions_[static_cast<size_t>(r * columns_ + c)].presence[1] = 1; }
  Team& Other(i32 c, i32 r) {
    Team& t = teams_[2];
    t.teamType = 0;
    t.status = 0;
    t.teamKind = 7;
    t.tile = TileIn(c, r);
    return t;
  }
  std::string Log() const {
    return tqvm_test::ReadFile(logRun_->game() / "Temp" / "ResupplyMessage.txt");
  }

  std::vector<MapTile> bigTiles_;
  std::vector<MTile> regions_;
  std::vector<SoldierType> soldierTypes_;
  SoldierType* savedTypes_ = nullptr;
  i8 savedTypeCount_ = 0;
  i32 columns_ = 0;
  static inline std::unique_ptr<report_test::GameRun> logRun_;
};

TEST_F(Resupply, OneRegionIsJoined) {
  EXPECT_TRUE(COM_ResupplyPathJoins(&Squad(), &Other(0, 0)));
  EXPECT_EQ(Log(), "");
}

TEST_F(Resupply, AnOpenRowIsJoinedWithoutASearch) {
  Enemy(2, 1);
  EXPECT_TRUE(COM_ResupplyPathJoins(&Squad(), &Other(4, 0)));
  EXPECT_TRUE(COM_ResupplyPathJoins(&Squad(), &Other(0, 4)));
  EXPECT_EQ(Log(), "");
}

// East along the row is cut at (2, 0): the search goes round by (1, 0), (2, 1), (3, 0).
TEST_F(Resupply, ACutRowIsSearchedRound) {
  Enemy(2, 0);
  EXPECT_TRUE(COM_ResupplyPathJoins(&Squad(), &Other(4, 0)));
  EXPECT_NE(Log().find("MATCH TeamName :Able: TeamMTile:0: Depth:4\n"), std::string::npos)
      << Log();
}

TEST_F(Resupply, AWallOfEnemiesCutsThePath) {
  for (i32 r = 0; r < 5; ++r) Enemy(2, r);
  EXPECT_FALSE(COM_ResupplyPathJoins(&Squad(), &Other(4, 4)));
  EXPECT_EQ(Log().find("MATCH"), std::string::npos);
  // A friendly team in the way does not cut it.
  for (MTile& m : regions_) m.presence[1] = 0;
  for (i32 r = 0; r < 5; ++r) regions_[static_cast<size_t>(r * 5 + 2)].presence[0] = 1;
  EXPECT_TRUE(COM_ResupplyPathJoins(&Squad(), &Other(2, 2)));
}

// Three regions across: the search may go three steps. Taking east first it wanders down
// the far column and gives up one step short, although (1, 1), (2, 2) would have led there.
TEST_F(Resupply, TheSearchIsLimitedToTheRegionsAcross) {
  MakeMap(3, 4);
  Squad().tile = TileIn(0, 0);
  EXPECT_FALSE(COM_ResupplyPathJoins(&Squad(), &Other(2, 3)));
  EXPECT_NE(Log().find("ResupplyPath EXCEEDED Depth Ctr :4:\n"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("MATCH"), std::string::npos);
}

// The command team is the source; a team joined to it gets its reserves back, a team cut
// off does not.
TEST_F(Resupply, JoinedTeamsAreRefilledFromTheirSoldierTypes) {
  state_.playerActive[0] = 1;
  soldierTypes_[0].ammoUnits[0][1] = 7;
  Squad().teamKind = 1;  // a command team
  Team& near = Other(1, 0);
  Team& far = teams_[3];
  far = near;
  far.index = 3;
  far.tile = TileIn(4, 4);
  for (i32 r = 0; r < 5; ++r) Enemy(3, r);
  soldiers_[3].team = 2;
  near.members[0] = 3;
  soldiers_[4].team = 3;
  far.members[0] = 4;
  teams_[0].teamType = -1;
  for (i32 k = 1; k <= 4; ++k) soldiers_[k].reserveAmmo[0][1] = 1;
  near.ammoLevel = far.ammoLevel = -1;
  g_simHooks.clear();
  COM_ResupplyPlayer(0);
  EXPECT_EQ(soldiers_[1].reserveAmmo[0][1], 7);
  EXPECT_EQ(soldiers_[3].reserveAmmo[0][1], 7);
  EXPECT_EQ(soldiers_[4].reserveAmmo[0][1], 1);
  EXPECT_GE(near.ammoLevel, 0);
  EXPECT_EQ(far.ammoLevel, -1);
  // The voice plays at the source team's element, (4, 4) of the map.
  EXPECT_EQ(CountHooks(g_simHooks, "hook INT_PlaySideSoundAt 159 0 45 45"), 1) << g_simHooks;
  // A player without teams in action hears it too.
  Squad().teamType = near.teamType = far.teamType = -1;
  g_simHooks.clear();
  COM_ResupplyPlayer(0);
  EXPECT_EQ(CountHooks(g_simHooks, "hook INT_PlaySideSoundAt 159 0 0 0"), 1) << g_simHooks;
  Squad().teamType = near.teamType = 0;
  // A player out of play gets nothing.
  soldiers_[3].reserveAmmo[0][1] = 1;
  state_.playerActive[0] = 0;
  COM_ResupplyPlayer(0);
  EXPECT_EQ(soldiers_[3].reserveAmmo[0][1], 1);
}

}  // namespace
