// The commander's record and cycle: reset and set-up, the force counts, the points
// tracker, the lead, the phase ladder and flight, the update and the step, member roles,
// group centres and the small group operations.
#include "ai/ai_world.h"

#include "battle/battle.h"
#include "core/random.h"
#include "data/data.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Empties every group without touching its members: the world deletes its units at the
// end, and a member pointer must not outlive them.
void ForgetGroups() {
  for (auto& slot : g_aiCommander.groups)
    for (AiGroup& g : slot) {
      for (i32 i = 0; i < kAiGroups; ++i) {
        g.members[i] = nullptr;
        g.memberRole[i] = -1;
      }
      g.memberCount = 0;
    }
}

// A small battle with a Battle object whose victory locations score as the control grid
// says (0 side 0, 1 side 1, 10 nobody).
class CommanderTest : public ::testing::Test {
 protected:
  CommanderTest() : world_(60, 45), battle_(std::make_unique<Battle>()) {}
  void SetUp() override {
    for (u8& cell : battle_->settings.controlGrid) cell = 10;
    battle_->forcedLocation[0] = 255;
    battle_->forcedLocation[1] = 255;
    savedBattle_ = g_battle;
    g_battle = battle_.get();
    savedSeed_ = Rand_GetSeed();
    g_aiClock = 0;
    world_.gameState().gameKind = 1;
  }
  void TearDown() override {
    ForgetGroups();
    g_battle = savedBattle_;
    Rand_SetSeed(savedSeed_);
  }
  // Victory location i of the value at cell (x, y), held as the grid cell says.
  void Location(i32 i, i32 x, i32 y, i32 value, u8 holder) {
    VictoryLocation& v = battle_->mapBlock.locations[i];
    v.x = x;
    v.y = y;
    v.value = value;
    battle_->settings.controlGrid[x * kControlGridRows + y] = holder;
  }
  void Hold(i32 x, i32 y, u8 holder) { battle_->settings.controlGrid[x * kControlGridRows + y] = holder; }
  AiUnit* Unit(u8 player, i32 x, i32 y, u8 taskType) { return world_.AddUnitAt(player, x, y, taskType); }
  static void Join(AiGroup* g, std::vector<AiUnit*> members) {
    for (i32 i = 0; i < kAiGroups; ++i) {
      g->members[i] = i < static_cast<i32>(members.size()) ? members[static_cast<size_t>(i)] : nullptr;
      g->memberRole[i] = -1;
    }
    g->memberCount = static_cast<i8>(members.size());
  }

  AiWorld world_;
  std::unique_ptr<Battle> battle_;
  Battle* savedBattle_ = nullptr;
  i32 savedSeed_ = 0;
};

// ---------------------------------------------------------------------------
// Reset and set-up

TEST_F(CommanderTest, ResetLeavesNoSideAndEveryTableAtItsResetValue) {
  AiCommander& c = g_aiCommander;
  c.aiSide = 1;
  c.enemySide = 0;
  c.leadingSide = 1;
  c.doctrinePosture[1] = 2;
  c.startPosture[0] = 1;
  c.operation[1] = 9;
  c.sideFlag[0] = 3;
  c.battleCopyByte = 0;
  c.rosterIndex[7] = 3;
  c.profile[4].tempo = 9;
  c.profile[4].operationAvailable[17] = 0;
  c.forces[3].countedAt = 12;
  c.points.startTotal = 40;
  c.points.lastChange = 5;
  Ai_SetZoneCentreCell(2, 4, 4);
  Ai_SetZoneCentreCell(10, 5, 5);
  c.phase = 1;
  c.lastPhase = 1;
  c.support[3].armed = 1;
  c.support[1].lastFired = 33;
  c.replanInterval = 27;
  SAI_ResetCommander();
  EXPECT_EQ(c.aiSide, 255);
  EXPECT_EQ(c.enemySide, 255);
  EXPECT_EQ(c.leadingSide, 255);
  for (i32 side = 0; side < 2; ++side) {
    EXPECT_EQ(c.doctrinePosture[side], 255);
    EXPECT_EQ(c.startPosture[side], 255);
    EXPECT_EQ(c.operation[side], 255);
    EXPECT_EQ(c.sideFlag[side], 255);
  }
  EXPECT_EQ(c.battleCopyByte, 1);
  for (i32 s = 0; s < kAiPlayers; ++s) {
    EXPECT_EQ(c.rosterIndex[s], -1);
    EXPECT_EQ(c.profile[s].tempo, 0);
    EXPECT_EQ(c.profile[s].boldness, 0);
    EXPECT_EQ(c.profile[s].daring, 0);
    for (u8 f : c.profile[s].operationAvailable) EXPECT_EQ(f, 1);
    EXPECT_EQ(c.forces[s].player, -1);
    EXPECT_EQ(c.forces[s].countedAt, -2);
    EXPECT_EQ(c.startForces[s].countedAt, -2);
    EXPECT_EQ(c.zoneCentre[s].cellX, -1);
  }
  EXPECT_EQ(c.zoneCentre[10].cellX, -1);
  EXPECT_EQ(c.points.startTotal, 0);
  EXPECT_EQ(c.points.lastUpdate, -2);
  EXPECT_EQ(c.points.lastChange, -2);
  EXPECT_EQ(c.phase, 255);
  EXPECT_EQ(c.lastPhase, 255);
  for (const auto& s : c.support) {
    EXPECT_EQ(s.enabled, 0);
    EXPECT_EQ(s.armed, 0);
    EXPECT_EQ(s.lastFired, -10);
  }
  EXPECT_EQ(c.replanInterval, 1000);
}

// A reset while the units are there empties the groups and takes every member out.
TEST_F(CommanderTest, ResetWithTheUnitsThereTakesTheMembersOut) {
  for (i32 i = 0; i < 6; ++i) Unit(0, 4 + 2 * i, 4, 1);
  world_.gameState().sideByComputer[0] = 1;
  SAI_CommanderInit();
  std::vector<AiUnit*> members;
  for (const AiGroup& g : g_aiCommander.groups[0])
    for (i32 i = 0; i < g.memberCount; ++i) members.push_back(g.members[i]);
  ASSERT_FALSE(members.empty());
  SAI_ResetCommander();
  for (const AiUnit* m : members) EXPECT_EQ(m->groupIndex, -1);
  for (const AiGroup& g : g_aiCommander.groups[0]) EXPECT_EQ(g.memberCount, 0);
}

// Init with no side left to the computer: aiSide 255, enemySide 2, replanInterval 1000;
// then over 100 AI steps no posture or phase changes, no re-plan, and the step never acts.
TEST_F(CommanderTest, WithoutAComputerSideNothingMovesOver100Steps) {
  AiUnit* own = Unit(0, 4, 4, 1);
  Unit(1, 50, 40, 1);
  AiGroup* group = Ai_GroupOf(0, 1);
  Join(group, {own});
  group->mission = -1;  // a group that would want a mission if it were the computer's
  SAI_CommanderInit();
  const AiCommander& c = g_aiCommander;
  EXPECT_EQ(c.aiSide, 255);
  EXPECT_EQ(c.enemySide, 2);
  EXPECT_EQ(c.replanInterval, 1000);
  const u8 posture[2] = {c.posture[0], c.posture[1]};
  const u8 phase = c.phase;
  const i32 replans = g_aiReplanCalls;
  for (i32 clock = 0; clock < 100; ++clock) {
    g_aiClock = clock;
    SAI_CommanderUpdate();
    EXPECT_FALSE(SAI_CommanderStep(0)) << clock;
    EXPECT_FALSE(SAI_CommanderStep(1)) << clock;
    EXPECT_FALSE(SAI_CommanderStep(255)) << clock;
    ASSERT_EQ(c.posture[0], posture[0]) << clock;
    ASSERT_EQ(c.posture[1], posture[1]) << clock;
    ASSERT_EQ(c.phase, phase) << clock;
  }
  EXPECT_EQ(g_aiReplanCalls, replans);
}

// replanInterval = tempo + 30 - (draw mod 7): all seven of tempo + 24..30 over many seeds,
// never another.
TEST_F(CommanderTest, ReplanIntervalIsTempoPlus24To30) {
  Unit(1, 50, 40, 1);
  world_.gameState().sideByComputer[1] = 1;
  std::set<i32> seen;
  for (i32 seed = 1; seed <= 200; ++seed) {
    Rand_SetSeed(seed);
    SAI_CommanderInit();
    ASSERT_EQ(g_aiCommander.aiSide, 1);
    ASSERT_EQ(g_aiCommander.enemySide, 0);
    const i32 off = g_aiCommander.replanInterval - g_aiCommander.profile[1].tempo;
    ASSERT_GE(off, 24) << seed;
    ASSERT_LE(off, 30) << seed;
    seen.insert(off);
  }
  EXPECT_EQ(seen.size(), 7u);
}

// A re-plan at AI clock 0 and at every multiple of the interval, at no other step.
TEST_F(CommanderTest, ReplansAtClockZeroAndEveryMultiple) {
  Unit(0, 4, 4, 1);
  world_.gameState().sideByComputer[0] = 1;
  Rand_SetSeed(77);
  SAI_CommanderInit();
  ASSERT_EQ(g_aiCommander.profile[0].tempo, 0);  // no battle group: the reset's tempo
  const i32 interval = g_aiCommander.replanInterval;
  ASSERT_GE(interval, 24);
  for (i32 clock = 0; clock <= 3 * interval + 1; ++clock) {
    g_aiClock = clock;
    const i32 before = g_aiReplanCalls;
    SAI_CommanderUpdate();
    EXPECT_EQ(g_aiReplanCalls - before, clock % interval == 0 ? 1 : 0) << clock;
  }
}

// Init: the side flags from the Battle, battleCopyByte kept at 1, every slot counted at
// the AI clock (the copy the same), rosters by slot in game kinds 1 and 4, phase 0, the
// support slots idle since now.
TEST_F(CommanderTest, InitCountsEverySlotAndCopiesTheBattleFlags) {
  Unit(0, 4, 4, 1);
  Unit(0, 5, 4, 1);
  Unit(1, 50, 40, 11);
  battle_->forcedLocation[0] = 3;
  battle_->forcedLocation[1] = 255;
  world_.gameState().sideByComputer[0] = 1;
  g_aiClock = 6;
  SAI_CommanderInit();
  const AiCommander& c = g_aiCommander;
  EXPECT_EQ(c.sideFlag[0], 3);
  EXPECT_EQ(c.sideFlag[1], 255);
  EXPECT_EQ(c.battleCopyByte, 1);
  EXPECT_EQ(c.leadingSide, 255);
  EXPECT_EQ(c.startForces[0].units, 2);
  EXPECT_EQ(c.startForces[1].units, 1);
  for (i32 s = 0; s < 2; ++s) {
    EXPECT_EQ(c.startForces[s].player, s);
    EXPECT_EQ(c.startForces[s].side, s);
    EXPECT_EQ(c.startForces[s].countedAt, 6);
    EXPECT_EQ(c.forces[s].units, c.startForces[s].units);
    EXPECT_EQ(c.forces[s].countedAt, 6);
    EXPECT_EQ(c.rosterIndex[s], s);
    EXPECT_EQ(c.posture[s], c.startPosture[s]);
  }
  EXPECT_EQ(c.rosterIndex[2], -1);  // only the slots in use
  EXPECT_EQ(c.phase, 0);
  EXPECT_EQ(c.lastPhase, 0);
  for (const auto& s : c.support) {
    EXPECT_EQ(s.enabled, 0);
    EXPECT_EQ(s.armed, 0);
    EXPECT_EQ(s.lastFired, 6);
  }
  world_.gameState().gameKind = 2;
  SAI_ResetCommander();
  SAI_CommanderInit();
  EXPECT_EQ(c.rosterIndex[0], -1);
  EXPECT_EQ(c.rosterIndex[1], -1);
}

// ---------------------------------------------------------------------------
// Force counts

ForceCount CountOf(i8 player) {
  ForceCount f;
  Ai_ResetForceCount(&f);
  f.player = player;
  f.side = player;
  f.countedAt = g_aiClock - 1;
  Ai_CountForces(&f);
  return f;
}

// Player 0: a rifle team (class 0, 7 soldiers, steady, strength 300, firepower 10/20), an
// armoured vehicle of task type 19 (class 1, heavy, 4 soldiers, steady, strength 100,
// firepower 40/5), a gun (class 3, not steady, strength 500), a demoted and a fixed unit
// (units only); player 1's unit counts for nobody here.
TEST_F(CommanderTest, CountsTheSlotsUnitsByTheRules) {
  AiUnit* rifle = Unit(0, 4, 4, 1);
  AiUnit* tank = Unit(0, 5, 4, 19);
  AiUnit* gun = Unit(0, 6, 4, 14);
  AiUnit* demoted = Unit(0, 7, 4, 1);
  AiUnit* fixed = Unit(0, 8, 4, 17);
  Unit(1, 50, 40, 1);
  auto set = [](AiUnit* u, u16 soldiers, u8 good, u32 strength, i16 armour, u16 soft) {
    u->soldierCount = soldiers;
    u->goodMorale = good;
    u->strength = strength;
    u->firepowerArmour = armour;
    u->firepowerSoft = soft;
  };
  set(rifle, 7, 1, 300, 10, 20);
  set(tank, 4, 1, 100, 40, 5);
  set(gun, 5, 0, 500, 3, 3);
  set(demoted, 9, 1, 500, 100, 100);
  set(fixed, 9, 1, 500, 100, 100);
  demoted->flags |= AIU_DEMOTED;
  fixed->flags |= AIU_FIXED;
  g_aiClock = 4;
  const ForceCount f = CountOf(0);
  EXPECT_EQ(f.units, 5);
  EXPECT_EQ(f.soldiers, 16);
  EXPECT_EQ(f.steadyUnits, 2);
  EXPECT_EQ(f.unitsByClass[0], 1);
  EXPECT_EQ(f.unitsByClass[1], 1);
  EXPECT_EQ(f.unitsByClass[2], 0);
  EXPECT_EQ(f.unitsByClass[3], 1);
  EXPECT_EQ(f.heavyUnits, 1);
  EXPECT_EQ(f.firepowerArmour, 53);
  EXPECT_EQ(f.firepowerSoft, 28);
  EXPECT_EQ(f.meanStrength, 200);
  EXPECT_EQ(f.forceMorale, 256);  // the double's force morale
  EXPECT_EQ(f.countedAt, 4);
  EXPECT_EQ(f.player, 0);
  EXPECT_EQ(f.side, 0);
}

// Twice in one AI step counts once; the next step counts again.
TEST_F(CommanderTest, CountsAtMostOncePerAiStep) {
  AiUnit* rifle = Unit(0, 4, 4, 1);
  g_aiClock = 9;
  ForceCount f = CountOf(0);
  ASSERT_EQ(f.units, 1);
  Unit(0, 5, 4, 1);
  rifle->firepowerArmour = 77;
  Ai_CountForces(&f);
  EXPECT_EQ(f.units, 1);
  EXPECT_NE(f.firepowerArmour, 77);
  g_aiClock = 10;
  Ai_CountForces(&f);
  EXPECT_EQ(f.units, 2);
  EXPECT_EQ(f.countedAt, 10);
}

// Zero firepower sums read 1 while the first step is pending, 0 afterwards; no steady
// unit gives mean strength 0.
TEST_F(CommanderTest, ZeroFirepowerReadsOneBeforeTheFirstStep) {
  AiUnit* u = Unit(0, 4, 4, 1);
  u->firepowerArmour = 0;
  u->firepowerSoft = 0;
  u->goodMorale = 0;
  world_.sim().firstStepPending = 1;
  ForceCount f = CountOf(0);
  EXPECT_EQ(f.firepowerArmour, 1);
  EXPECT_EQ(f.firepowerSoft, 1);
  EXPECT_EQ(f.meanStrength, 0);
  world_.sim().firstStepPending = 0;
  f = CountOf(0);
  EXPECT_EQ(f.firepowerArmour, 0);
  EXPECT_EQ(f.firepowerSoft, 0);
}

// Eleven units of 3000 sum to 33000, which in 16 bits would wrap to -32536: the sums stop
// at 32767.
TEST_F(CommanderTest, FirepowerSumsSaturateInsteadOfWrapping) {
  for (i32 i = 0; i < 11; ++i) {
    AiUnit* u = Unit(0, 4 + i, 4, 1);
    u->firepowerArmour = 3000;
    u->firepowerSoft = 3000;
  }
  const ForceCount f = CountOf(0);
  EXPECT_EQ(f.units, 11);
  EXPECT_EQ(f.firepowerArmour, 32767);
  EXPECT_EQ(f.firepowerSoft, 32767);
  // Ten of them fit: 30000.
  g_aiSideUnits[0]->firepowerArmour = 0;
  g_aiSideUnits[0]->firepowerSoft = 0;
  ++g_aiClock;
  const ForceCount g = CountOf(0);
  EXPECT_EQ(g.firepowerArmour, 30000);
  EXPECT_EQ(g.firepowerSoft, 30000);
}

// ---------------------------------------------------------------------------
// Points tracker: a location held by side 0 (10 to it) and a contested one (5 each).

TEST_F(CommanderTest, PointsChangeOnlyWhileTheTotalStaysTheSame) {
  Location(0, 2, 2, 50, 0);
  Location(1, 10, 10, 100, 10);
  g_aiClock = 3;
  Ai_StartPoints();
  const PointsTracker& t = g_aiCommander.points;
  EXPECT_EQ(t.start[0], 15);
  EXPECT_EQ(t.start[1], 5);
  EXPECT_EQ(t.startTotal, 20);
  EXPECT_EQ(t.current[0], 15);
  EXPECT_EQ(t.current[1], 5);
  EXPECT_EQ(t.lastChange, 3);
  EXPECT_EQ(Ai_PointsPercent(1), 25);   // 5 x 100 / 20
  EXPECT_EQ(Ai_PointsShare(0), 384);    // 15 x 512 / 20

  // Side 1 takes the contested place: 10 and 10, the same total.
  Hold(10, 10, 1);
  Ai_UpdatePoints();  // the same AI step: nothing
  EXPECT_EQ(t.current[1], 5);
  g_aiClock = 8;
  Ai_UpdatePoints();
  EXPECT_EQ(t.current[0], 10);
  EXPECT_EQ(t.current[1], 10);
  EXPECT_EQ(t.gain[0], -5);
  EXPECT_EQ(t.gain[1], 5);
  EXPECT_EQ(t.lastChange, 8);
  EXPECT_EQ(t.lastUpdate, 8);
  g_aiClock = 20;
  EXPECT_EQ(Ai_PointsSteadyTime(), 12);

  // A third place appears: the total is 30, not 20, and nothing changes.
  Location(2, 20, 10, 50, 1);
  Hold(10, 10, 0);
  g_aiClock = 21;
  Ai_UpdatePoints();
  EXPECT_EQ(t.current[0], 10);
  EXPECT_EQ(t.current[1], 10);
  EXPECT_EQ(t.gain[1], 5);
  EXPECT_EQ(t.lastChange, 8);
  EXPECT_EQ(t.lastUpdate, 21);
}

TEST_F(CommanderTest, WithoutPointsAtTheStartPercentAndShareAreZero) {
  Ai_StartPoints();
  EXPECT_EQ(g_aiCommander.points.startTotal, 0);
  g_aiCommander.points.current[0] = 10;
  EXPECT_EQ(Ai_PointsPercent(0), 0);
  EXPECT_EQ(Ai_PointsShare(0), 0);
  EXPECT_EQ(Ai_PointsPercent(2), 0);
  // No change since the reset: no steady time; a change in the future: none either.
  Ai_ResetPoints();
  g_aiClock = 50;
  EXPECT_EQ(Ai_PointsSteadyTime(), 0);
  g_aiCommander.points.lastChange = 60;
  EXPECT_EQ(Ai_PointsSteadyTime(), 0);
}

// ---------------------------------------------------------------------------
// Lead: force morale plus points share, per side.

struct LeadCase {
  const char* name;
  i32 morale0, morale1, points0, points1;
  u8 leading;
};
void PrintTo(const LeadCase& c, std::ostream* os) { *os << c.name; }
class Lead : public CommanderTest, public ::testing::WithParamInterface<LeadCase> {};

TEST_P(Lead, ComparesMoralePlusShare) {
  const LeadCase& c = GetParam();
  AiCommander& k = g_aiCommander;
  k.forces[0].forceMorale = c.morale0;
  k.forces[1].forceMorale = c.morale1;
  k.points.startTotal = c.points0 + c.points1;
  k.points.current[0] = c.points0;
  k.points.current[1] = c.points1;
  SAI_UpdateLeadingSide();
  EXPECT_EQ(k.leadingSide, c.leading);
}

INSTANTIATE_TEST_SUITE_P(
    Commander, Lead,
    ::testing::Values(LeadCase{"LevelIsNobody", 300, 300, 10, 10, 255},
                      LeadCase{"MoraleAloneLeads", 301, 300, 0, 0, 0},
                      LeadCase{"Side1AheadOnMorale", 200, 201, 0, 0, 1},
                      // 300 + 128 against 200 + 384: side 1 ahead by points.
                      LeadCase{"PointsOutweighMorale", 300, 200, 5, 15, 1},
                      // 200 + 256 both ways.
                      LeadCase{"PointsLevelTheMorale", 200, 200, 10, 10, 255}),
    [](const auto& info) { return std::string(info.param.name); });

// The update scores the points and counts the forces before it weighs the lead: side 1
// takes the contested place (5 and 5 become 0 and 10, the same total), so side 1 leads by
// 512 - 0 of share on equal force morale. Without a computer side it stops there.
TEST_F(CommanderTest, UpdateWeighsTheLeadOnThisStepsPointsAndCounts) {
  Unit(0, 4, 4, 1);
  Unit(1, 50, 40, 1);
  Location(0, 10, 10, 50, 10);
  SAI_CommanderInit();
  ASSERT_EQ(g_aiCommander.aiSide, 255);
  Hold(10, 10, 1);
  g_aiClock = 1;
  SAI_CommanderUpdate();
  EXPECT_EQ(g_aiCommander.points.current[1], 10);
  EXPECT_EQ(g_aiCommander.forces[0].countedAt, 1);
  EXPECT_EQ(g_aiCommander.forces[1].countedAt, 1);
  EXPECT_EQ(g_aiCommander.leadingSide, 1);
}

// ---------------------------------------------------------------------------
// The phase ladder of the AI side.

struct PhaseCase {
  const char* name;
  u8 aiSide;
  u8 phase;
  u8 status;
  i16 steady;
  i32 morale;
  i32 startTotal, current;  // of the AI side
  u8 posture, startPosture;
  u8 expected;
};
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }
class Phase : public CommanderTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(Phase, FollowsTheLadder) {
  const PhaseCase& c = GetParam();
  AiCommander& k = g_aiCommander;
  k.aiSide = c.aiSide;
  k.phase = c.phase;
  battle_->status = c.status;
  k.forces[c.aiSide].steadyUnits = c.steady;
  k.forces[c.aiSide].forceMorale = c.morale;
  k.points.startTotal = c.startTotal;
  k.points.current[c.aiSide] = c.current;
  k.posture[c.aiSide] = c.posture;
  k.startPosture[c.aiSide] = c.startPosture;
  SAI_UpdatePhase();
  EXPECT_EQ(k.phase, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Commander, Phase,
    ::testing::Values(
        PhaseCase{"Side1FledMakesSide0Phase2", 0, 0, 5, 3, 400, 20, 10, 2, 2, 2},
        PhaseCase{"Side0FledMakesSide1Phase2", 1, 3, 4, 0, 400, 20, 10, 2, 2, 2},
        PhaseCase{"OwnFlightIsNoReasonFor2", 0, 0, 4, 3, 400, 20, 10, 2, 2, 0},
        PhaseCase{"NoSteadyUnitFrom0", 0, 0, 1, 0, 400, 20, 10, 2, 2, 3},
        PhaseCase{"NoSteadyUnitFrom2", 1, 2, 1, 0, 400, 20, 10, 2, 2, 3},
        PhaseCase{"NoPointsAtStartStays0", 0, 0, 1, 3, 100, 0, 0, 2, 2, 0},
        PhaseCase{"NoPointsHeldStays0", 0, 0, 1, 3, 100, 20, 0, 2, 2, 0},
        PhaseCase{"Morale203Gives1", 0, 0, 1, 3, 203, 20, 5, 2, 2, 1},
        PhaseCase{"Morale204Stays0", 0, 0, 1, 3, 204, 20, 5, 2, 2, 0},
        PhaseCase{"DefendingMorale305Gives1", 1, 0, 1, 3, 305, 20, 5, 3, 3, 1},
        PhaseCase{"DefendingMorale306Stays0", 1, 0, 1, 3, 306, 20, 5, 4, 3, 0},
        PhaseCase{"DefendingFromAnAttackGives1", 0, 0, 1, 3, 450, 20, 5, 3, 2, 1},
        PhaseCase{"AttackingFromAnAttackStays0", 0, 0, 1, 3, 250, 20, 5, 2, 0, 0},
        PhaseCase{"Phase1NoPointsBackTo0", 0, 1, 1, 3, 50, 20, 0, 2, 2, 0},
        PhaseCase{"Phase1Morale101Gives2", 0, 1, 1, 3, 101, 20, 5, 2, 2, 2},
        PhaseCase{"Phase1Morale102Stays1", 0, 1, 1, 3, 102, 20, 5, 2, 2, 1},
        PhaseCase{"Phase1DefendingMorale203Gives2", 1, 1, 1, 3, 203, 20, 5, 3, 3, 2},
        PhaseCase{"Phase1DefendingMorale204Stays1", 1, 1, 1, 3, 204, 20, 5, 4, 4, 1},
        PhaseCase{"Phase2StaysWithoutPoints", 0, 2, 1, 3, 400, 20, 0, 2, 2, 2},
        PhaseCase{"Phase3StaysWithSteadyUnits", 0, 3, 1, 3, 400, 20, 20, 2, 2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommanderTest, PhaseIsLeftAloneWithoutAnAiSide) {
  g_aiCommander.aiSide = 255;
  g_aiCommander.phase = 0;
  g_aiCommander.forces[0].steadyUnits = 0;
  SAI_UpdatePhase();
  EXPECT_EQ(g_aiCommander.phase, 0);
}

// ---------------------------------------------------------------------------
// Flight

struct FleeCase {
  const char* name;
  u8 aiSide;
  u8 phase;
  u8 endOnMorale;
  u8 status;
  u8 enemyRequest;
  bool flees;
  u8 statusAfter;
};
void PrintTo(const FleeCase& c, std::ostream* os) { *os << c.name; }
class Flee : public CommanderTest, public ::testing::WithParamInterface<FleeCase> {};

TEST_P(Flee, OnlyInPhase3AndOnlyWhenNothingElseEndsTheBattle) {
  const FleeCase& c = GetParam();
  AiCommander& k = g_aiCommander;
  k.aiSide = c.aiSide;
  k.enemySide = static_cast<u8>(1 - c.aiSide);
  k.phase = c.phase;
  world_.gameState().endBattleMorale = c.endOnMorale;
  battle_->status = c.status;
  battle_->endRequest[1 - c.aiSide] = c.enemyRequest;
  EXPECT_EQ(SAI_FleeWhenBeaten(), c.flees);
  EXPECT_EQ(battle_->status, c.statusAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Commander, Flee,
    ::testing::Values(FleeCase{"Side1Flees", 1, 3, 0, 1, 0, true, 5},
                      FleeCase{"Side0Flees", 0, 3, 0, 1, 0, true, 4},
                      FleeCase{"EndOnMoraleNeverFlees", 1, 3, 1, 1, 0, false, 1},
                      FleeCase{"Phase2DoesNotFlee", 1, 2, 0, 1, 0, false, 1},
                      FleeCase{"ResetPhaseDoesNotFlee", 1, 255, 0, 1, 0, false, 1},
                      FleeCase{"OtherSideFledFirst", 1, 3, 0, 4, 0, false, 4},
                      FleeCase{"OtherSideAskedToEnd", 0, 3, 0, 1, 1, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Every side-1 unit at morale 128 or less, end on morale clear: the update finds no steady
// unit, the phase becomes 3, the cease-fire answer is yes and flight makes the status 5;
// the update asks for the end once, as it leaves a phase below 2.
struct EndRequest {
  u8 value;
  i8 player;
};
std::vector<EndRequest> g_endRequests;

TEST_F(CommanderTest, ABeatenComputerSideFlees) {
  Unit(0, 4, 4, 1);
  AiUnit* a = Unit(1, 50, 40, 1);
  AiUnit* b = Unit(1, 52, 40, 1);
  world_.gameState().sideByComputer[1] = 1;
  world_.gameState().endBattleMorale = 0;
  battle_->status = 1;
  g_endRequests.clear();
  g_aiSim.playerEndRequested = [](Battle*, u8 value, i8 player) {
    g_endRequests.push_back({value, player});
  };
  SAI_CommanderInit();
  ASSERT_EQ(g_aiCommander.aiSide, 1);
  Ai_SetUnitMorale(a, 128);
  Ai_SetUnitMorale(b, 40);
  g_aiClock = 1;
  g_battleHooks.clear();
  SAI_CommanderUpdate();
  // The battle screen reports the request: outcome 1 for a computer on side 1.
  EXPECT_NE(g_battleHooks.find("hook App_ReportEndRequest 1 1"), std::string::npos) << g_battleHooks;
  EXPECT_EQ(g_aiCommander.forces[1].steadyUnits, 0);
  EXPECT_EQ(g_aiCommander.phase, 3);
  EXPECT_EQ(g_aiCommander.lastPhase, 3);
  EXPECT_EQ(battle_->status, 5);
  ASSERT_EQ(g_endRequests.size(), 1u);
  EXPECT_EQ(g_endRequests[0].value, 1);
  EXPECT_EQ(g_endRequests[0].player, 1);
  EXPECT_TRUE(SAI_WantsCeaseFire());
  // Phase 3 already at the last update: no second request.
  g_aiClock = 2;
  SAI_CommanderUpdate();
  EXPECT_EQ(g_endRequests.size(), 1u);
}

// ---------------------------------------------------------------------------
// The step acts only for the AI side's groups with a steady member.

struct StepCase {
  const char* name;
  u8 slot;
  u8 good;       // the member's goodMorale
  i32 members;   // 0 or 1
  i8 mission, activeMission;
  u8 missionEnded, replan;
  bool acted;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
class Step : public CommanderTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Step, ActsOnlyWhenAGroupNeedsIt) {
  const StepCase& c = GetParam();
  AiUnit* u = Unit(0, 4, 4, 1);
  u->goodMorale = c.good;
  g_aiCommander.aiSide = 0;
  for (i32 g = 0; g < kAiGroups; ++g) {
    AiGroup* group = Ai_GroupOf(0, g);
    Join(group, {});
    group->mission = 2;
    group->activeMission = 2;
    group->missionEnded = 0;
    group->replan = 0;
  }
  AiGroup* group = Ai_GroupOf(0, 2);
  if (c.members) Join(group, {u});
  group->mission = c.mission;
  group->activeMission = c.activeMission;
  group->missionEnded = c.missionEnded;
  group->replan = c.replan;
  EXPECT_EQ(SAI_CommanderStep(c.slot), c.acted);
}

INSTANTIATE_TEST_SUITE_P(
    Commander, Step,
    ::testing::Values(StepCase{"GroupUnderWay", 0, 1, 1, 2, 2, 0, 0, false},
                      StepCase{"NoActiveMission", 0, 1, 1, 2, -1, 0, 0, true},
                      StepCase{"MissionEnded", 0, 1, 1, 2, 2, 1, 0, true},
                      StepCase{"ReplanAsked", 0, 1, 1, 2, 2, 0, 1, true},
                      StepCase{"NoMission", 0, 1, 1, -1, 2, 0, 0, true},
                      StepCase{"NoSteadyMember", 0, 0, 1, -1, -1, 1, 1, false},
                      StepCase{"NoMember", 0, 1, 0, -1, -1, 1, 1, false},
                      StepCase{"NotTheAiSide", 1, 1, 1, -1, -1, 1, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Applying an operation gives the missions before the member roles: every group that gets
// a mission with a formation has its lead (role 1 in mission 1, else 0), though no group
// had a mission before.
TEST_F(CommanderTest, ApplyingAnOperationRolesTheMembersOfTheNewMissions) {
  for (i32 i = 0; i < 9; ++i) Unit(0, 4 + 2 * i, 4, 1);
  Unit(1, 50, 40, 1);
  world_.gameState().sideByComputer[0] = 1;
  SAI_CommanderInit();
  i32 led = 0;
  for (u8 operation : {9, 12, 2}) {
    for (AiGroup& g : g_aiCommander.groups[0]) {
      g.mission = -1;
      Ai_GroupClearRoles(&g);
    }
    g_aiCommander.operation[0] = operation;
    SAI_ApplyOperation(0, 1);
    for (const AiGroup& g : g_aiCommander.groups[0]) {
      if (g.memberCount < 2 || !Ai_IsMission(g.mission) || g.mission == 3 || g.mission == 7) continue;
      const i8 lead = g.mission == 1 ? 1 : 0;
      i32 leads = 0;
      for (i32 i = 0; i < g.memberCount; ++i) leads += g.memberRole[i] == lead ? 1 : 0;
      EXPECT_GE(leads, 1) << "operation " << static_cast<i32>(operation) << " group " << static_cast<i32>(g.number);
      ++led;
    }
  }
  EXPECT_GT(led, 0);
}

// ---------------------------------------------------------------------------
// Member roles

// The first draw of the seed decides the first flank: even 2, odd 3.
u8 FirstFlank(i32 seed) {
  Rand_SetSeed(seed);
  return Rand_Next() % 2 == 0 ? 2 : 3;
}

struct RolesCase {
  const char* name;
  i8 mission;
  std::vector<u8> taskTypes;
  // The roles with 2 for the first flank and 3 for the other (F and O below).
  std::vector<i8> roles;
};
void PrintTo(const RolesCase& c, std::ostream* os) { *os << c.name; }
class Roles : public CommanderTest, public ::testing::WithParamInterface<RolesCase> {};

constexpr i8 F = 2, O = 3, N = -1;

TEST_P(Roles, LeadHeavyAndFlanks) {
  const RolesCase& c = GetParam();
  std::vector<AiUnit*> members;
  for (size_t i = 0; i < c.taskTypes.size(); ++i)
    members.push_back(Unit(0, 4 + static_cast<i32>(i), 4, c.taskTypes[i]));
  AiGroup* group = Ai_GroupOf(0, 1);
  // Seeds whose first draw is even and odd: every flank pair is seen both ways round.
  for (i32 seed : {1, 2, 3, 4}) {
    Join(group, members);
    group->mission = c.mission;
    const u8 first = FirstFlank(seed);
    Rand_SetSeed(seed);
    SAI_AssignMemberRoles(group);
    for (i32 i = 0; i < kAiGroups; ++i) {
      i8 want = i < static_cast<i32>(c.roles.size()) ? c.roles[static_cast<size_t>(i)] : N;
      if (want == F) want = static_cast<i8>(first);
      else if (want == O) want = static_cast<i8>(first == 2 ? 3 : 2);
      EXPECT_EQ(group->memberRole[i], want) << "member " << i << ", seed " << seed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commander, Roles,
    ::testing::Values(
        RolesCase{"TwoFootMission1", 1, {1, 1}, {1, F}},
        RolesCase{"TwoFootMission0", 0, {1, 1}, {0, F}},
        RolesCase{"OneMemberIsCentre", 5, {8}, {1}},
        RolesCase{"Mission3KeepsNone", 3, {1, 1}, {N, N}},
        RolesCase{"Mission7KeepsNone", 7, {1, 1}, {N, N}},
        RolesCase{"NoMissionKeepsNone", -1, {1, 1}, {N, N}},
        RolesCase{"PoolMissionKeepsNone", 10, {1, 1}, {N, N}},
        RolesCase{"HeavyRearThenLead", 2, {17, 1, 1, 1}, {4, 0, F, O}},
        RolesCase{"LeadOfType4Before5And6", 0, {6, 4, 5}, {F, 0, O}},
        RolesCase{"LeadOfType5Before6", 0, {6, 5}, {F, 0}},
        RolesCase{"AnyLeadWhenNoFootFits", 0, {8, 6}, {0, F}},
        RolesCase{"FootBeforeVehicle", 1, {8, 1}, {F, 1}},
        RolesCase{"LaterMembersCentre", 1, {1, 1, 1, 1, 1}, {1, F, O, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// One draw for the flanks, none without a member left for them.
TEST_F(CommanderTest, MemberRolesDrawOnceForTheFlanks) {
  AiGroup* group = Ai_GroupOf(0, 1);
  Join(group, {Unit(0, 4, 4, 1), Unit(0, 5, 4, 1), Unit(0, 6, 4, 1)});
  group->mission = 1;
  Rand_SetSeed(5);
  Rand_Next();
  const i32 second = Rand_Next();
  Rand_SetSeed(5);
  SAI_AssignMemberRoles(group);
  EXPECT_EQ(Rand_Next(), second);
  Join(group, {group->members[0]});
  Rand_SetSeed(5);
  const i32 first = Rand_Next();
  Rand_SetSeed(5);
  SAI_AssignMemberRoles(group);
  EXPECT_EQ(Rand_Next(), first);
}

// ---------------------------------------------------------------------------
// Group centre

struct CentreMember {
  i32 x, y;
  u8 good;
  u16 vehicleValue;
};
struct CentreCase {
  const char* name;
  std::vector<CentreMember> members;
  i32 x, y;  // -1: unset
};
void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.name; }
class Centre : public CommanderTest, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(Centre, MeanOfTheSteadyThenTheNearestMember) {
  const CentreCase& c = GetParam();
  std::vector<AiUnit*> members;
  for (const CentreMember& m : c.members) {
    AiUnit* u = Unit(0, m.x, m.y, 1);
    u->goodMorale = m.good;
    u->vehicleValue = m.vehicleValue;
    members.push_back(u);
  }
  AiGroup* group = Ai_GroupOf(0, 3);
  Join(group, members);
  SAI_GroupComputeCentre(group);
  EXPECT_EQ(group->centre.tileX, c.x);
  EXPECT_EQ(group->centre.tileY, c.y);
  if (c.x >= 0) {
    EXPECT_EQ(group->centre.tileIndex, c.y * 60 + c.x);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commander, Centre,
    ::testing::Values(
        // Mean (12, 11) rounded half up; (13, 12) is 1 away, (10, 10) 2.
        CentreCase{"NearestMemberToTheMean", {{10, 10, 1, 140}, {13, 12, 1, 140}}, 13, 12},
        // The mean (6, 4) of the steady; the unsteady member at (6, 5) is nearest.
        CentreCase{"AnyMoraleMayBeNearest", {{4, 4, 1, 140}, {8, 4, 1, 140}, {6, 5, 0, 140}}, 6, 5},
        // The mover alone makes the mean; the foot member far off is not nearer.
        CentreCase{"MoversBeforeTheOthers", {{40, 40, 1, 0}, {5, 5, 1, 140}}, 5, 5},
        CentreCase{"OthersWithoutMovers", {{4, 4, 1, 0}, {6, 4, 1, 0}}, 4, 4},
        CentreCase{"NoSteadyMember", {{4, 4, 0, 140}}, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Group operations

TEST_F(CommanderTest, MemberLookups) {
  AiUnit* rifle = Unit(0, 4, 4, 1);
  AiUnit* tank = Unit(0, 5, 4, 18);  // mover class 2, heavy
  AiUnit* gun = Unit(0, 6, 4, 14);   // mover class 3
  AiUnit* outsider = Unit(0, 7, 4, 1);
  AiGroup* group = Ai_GroupOf(0, 1);
  Join(group, {rifle, nullptr, tank, gun});
  EXPECT_EQ(Ai_GroupFirstHeavyMember(group), 2);
  EXPECT_EQ(Ai_GroupNextMember(group, -1, -1), 0);
  EXPECT_EQ(Ai_GroupNextMember(group, -1, 0), 2);  // the empty entry skipped
  EXPECT_EQ(Ai_GroupNextMember(group, 3, -1), 3);
  EXPECT_EQ(Ai_GroupNextMember(group, 2, 2), -1);
  EXPECT_EQ(Ai_GroupNextMember(group, 7, 2), 3);  // a class outside 0..3: any member
  EXPECT_EQ(Ai_GroupMemberIndex(group, gun), 3);
  EXPECT_EQ(Ai_GroupMemberIndex(group, outsider), -1);
  EXPECT_EQ(Ai_GroupMemberIndex(group, nullptr), -1);
  Join(group, {rifle, gun});
  EXPECT_EQ(Ai_GroupFirstHeavyMember(group), -1);
}

// Classes of the steady members, up to the first empty entry.
TEST_F(CommanderTest, ClassesStopAtTheFirstEmptyEntry) {
  AiUnit* rifle = Unit(0, 4, 4, 1);
  AiUnit* tank = Unit(0, 5, 4, 11);  // class 1
  AiUnit* shaken = Unit(0, 6, 4, 8); // class 2
  shaken->goodMorale = 0;
  AiGroup* group = Ai_GroupOf(0, 1);
  Join(group, {rifle, shaken, nullptr, tank});
  group->classPresent[3] = 1;
  Ai_GroupUpdateClasses(group);
  EXPECT_EQ(group->classPresent[0], 1);
  EXPECT_EQ(group->classPresent[1], 0);
  EXPECT_EQ(group->classPresent[2], 0);
  EXPECT_EQ(group->classPresent[3], 0);
}

TEST_F(CommanderTest, AnchorOnTheGridTakesATileAndMovesTheCentre) {
  AiGroup* group = Ai_GroupOf(1, 2);
  AiLocation cellOnly;
  Ai_LocationSetCellOnly(&cellOnly, 4, 5);
  ASSERT_EQ(cellOnly.tileX, -1);
  EXPECT_TRUE(Ai_GroupSetAnchor(group, &cellOnly));
  EXPECT_EQ(group->anchor.cellX, 4);
  EXPECT_EQ(group->anchor.tileX, 13);  // the cell's centre tile
  EXPECT_EQ(group->anchor.tileY, 16);
  EXPECT_EQ(group->centre.tileX, 13);
  EXPECT_EQ(group->centre.tileY, 16);
  AiLocation off;
  Ai_LocationInit(&off);
  off.cellX = 40;  // beyond the grid's 20 columns
  off.cellY = 1;
  EXPECT_FALSE(Ai_GroupSetAnchor(group, &off));
  EXPECT_EQ(group->anchor.cellX, -1);
  EXPECT_EQ(group->centre.cellX, -1);
  EXPECT_FALSE(Ai_GroupSetAnchor(group, nullptr));

  const AiLocation place = AiWorld::CellCentre(6, 7);
  Ai_GroupSetAnchor(group, &place);
  const AiLocation other = AiWorld::CellCentre(2, 2);
  EXPECT_TRUE(Ai_GroupSetCentre(group, &other));
  EXPECT_EQ(group->centre.cellX, 2);
  EXPECT_EQ(group->anchor.cellX, 6);  // the anchor stays
  EXPECT_FALSE(Ai_GroupSetCentre(group, &off));
  EXPECT_EQ(group->centre.cellX, -1);
  EXPECT_EQ(group->anchor.cellX, 6);
}

TEST_F(CommanderTest, StepTargetAndRouteAreOwned) {
  AiGroup* group = Ai_GroupOf(0, 4);
  const AiLocation a = AiWorld::CellCentre(3, 3);
  const AiLocation b = AiWorld::CellCentre(5, 1);
  AiLocation* held = Ai_GroupSetStepTarget(group, &a);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->cellX, 3);
  EXPECT_EQ(Ai_GroupSetStepTarget(group, &b), held);  // copied into the same record
  EXPECT_EQ(held->cellX, 5);
  EXPECT_EQ(Ai_GroupSetStepTarget(group, nullptr), nullptr);
  EXPECT_EQ(group->stepTarget, nullptr);

  group->route = Ai_NewLocationCopy(&a);
  group->route->next = Ai_NewLocationCopy(&b);
  group->routeNext = group->route->next;
  Ai_GroupFreeRoute(group);
  EXPECT_EQ(group->route, nullptr);
  EXPECT_EQ(group->routeNext, nullptr);

  group->activeMission = 4;
  group->missionEnded = 1;
  group->missionStart = 9;
  group->missionTime = 12;
  group->memberDone[3] = 1;
  Ai_GroupSetStepTarget(group, &a);
  Ai_GroupEndMission(group);
  EXPECT_EQ(group->activeMission, -1);
  EXPECT_EQ(group->missionEnded, 0);
  EXPECT_EQ(group->missionStart, -1);
  EXPECT_EQ(group->missionTime, -1);
  EXPECT_EQ(group->stepTarget, nullptr);
  EXPECT_EQ(group->memberDone[3], 0);
}

TEST_F(CommanderTest, RecentContactLastsThreeSteps) {
  AiUnit* quiet = Unit(0, 4, 4, 1);
  AiUnit* fired = Unit(0, 5, 4, 1);
  AiGroup* group = Ai_GroupOf(0, 1);
  Join(group, {quiet, fired});
  quiet->lastContactTime = 0xFFFFFFFFu;
  fired->lastContactTime = 10;
  fired->groupIndex = 1;
  for (const auto& [clock, recent] : std::vector<std::pair<i32, bool>>{{9, true}, {12, true}, {13, false}}) {
    g_aiClock = clock;
    EXPECT_EQ(Ai_GroupRecentContact(group), recent) << clock;
    EXPECT_EQ(Ai_GroupRecentContact(fired), recent) << clock;
  }
  fired->lastContactTime = 0xFFFFFFFFu;
  g_aiClock = 0;
  EXPECT_FALSE(Ai_GroupRecentContact(group));
}

TEST_F(CommanderTest, ExposedByContactOrAMark) {
  AiUnit* a = Unit(0, 4, 4, 1);
  AiUnit* b = Unit(0, 5, 4, 1);
  AiGroup* group = Ai_GroupOf(0, 1);
  Join(group, {a, b});
  a->senseFlags &= ~AIS_IN_CONTACT;
  b->senseFlags &= ~AIS_IN_CONTACT;
  EXPECT_FALSE(Ai_GroupExposed(group));
  b->senseFlags |= AIS_IN_CONTACT;
  EXPECT_TRUE(Ai_GroupExposed(group));
  b->senseFlags &= ~AIS_IN_CONTACT;
  b->isReal = 0;
  EXPECT_TRUE(Ai_GroupExposed(group));
  b->isReal = 1;
  EXPECT_FALSE(Ai_GroupExposed(static_cast<const AiGroup*>(nullptr)));
}

struct TimeUpCase {
  const char* name;
  i8 active;
  i32 start, time, clock;
  bool up;
};
void PrintTo(const TimeUpCase& c, std::ostream* os) { *os << c.name; }
class TimeUp : public CommanderTest, public ::testing::WithParamInterface<TimeUpCase> {};

TEST_P(TimeUp, WhenTheMissionsTimeHasRun) {
  const TimeUpCase& c = GetParam();
  AiGroup* group = Ai_GroupOf(0, 2);
  group->activeMission = c.active;
  group->missionStart = c.start;
  group->missionTime = c.time;
  g_aiClock = c.clock;
  EXPECT_EQ(Ai_GroupMissionTimeUp(group), c.up);
}

INSTANTIATE_TEST_SUITE_P(
    Commander, TimeUp,
    ::testing::Values(TimeUpCase{"JustUp", 4, 10, 5, 15, true},
                      TimeUpCase{"OneStepShort", 4, 10, 5, 14, false},
                      TimeUpCase{"Unlimited", 4, 10, -1, 900, false},
                      TimeUpCase{"NoActiveMission", -1, 10, 5, 30, false},
                      TimeUpCase{"PoolRoleIsNoMission", 10, 10, 5, 30, false},
                      TimeUpCase{"ZeroTimeIsUpAtOnce", 8, 10, 0, 10, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Spreading n units and the heavy units of groups 1..3 over the parts.

struct SplitCase {
  const char* name;
  i32 slot, n, parts;
  std::vector<i8> heavyGroups;  // a heavy unit of slot 0 per entry, in that group
  i32 out[3];
  bool ok;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
class Split : public CommanderTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(Split, SpreadsAndCaps) {
  const SplitCase& c = GetParam();
  for (size_t i = 0; i < c.heavyGroups.size(); ++i) {
    AiUnit* u = Unit(0, 4 + static_cast<i32>(i), 4, 18);
    u->groupIndex = c.heavyGroups[i];
  }
  AiUnit* enemy = Unit(1, 50, 40, 18);  // another slot's: never counted
  enemy->groupIndex = 0;
  i32 out[3] = {9, 9, 9};
  EXPECT_EQ(SAI_SplitAmongGroups(c.slot, c.n, c.parts, out), c.ok);
  EXPECT_EQ(out[0], c.out[0]);
  EXPECT_EQ(out[1], c.out[1]);
  EXPECT_EQ(out[2], c.out[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Commander, Split,
    ::testing::Values(SplitCase{"FiveInTwo", 0, 5, 2, {}, {3, 2, 0}, true},
                      SplitCase{"HeavyAddsToTheTotal", 0, 4, 3, {2}, {2, 2, 1}, true},
                      SplitCase{"AboveFiveIsCapped", 0, 10, 2, {1}, {5, 5, 0}, false},
                      SplitCase{"HeavyOutsideGroups1To3", 0, 3, 1, {0}, {3, 0, 0}, false},
                      SplitCase{"HeavyInNoGroup", 0, 3, 1, {-1}, {3, 0, 0}, false},
                      SplitCase{"NothingToSpread", 0, 0, 3, {}, {0, 0, 0}, true},
                      SplitCase{"NoParts", 0, 3, 0, {}, {0, 0, 0}, false},
                      SplitCase{"FourParts", 0, 3, 4, {}, {0, 0, 0}, false},
                      SplitCase{"NegativeN", 0, -1, 2, {}, {0, 0, 0}, false},
                      SplitCase{"TooManyForTheParts", 0, 11, 2, {}, {0, 0, 0}, false},
                      SplitCase{"SlotWithoutASide", 5, 3, 1, {}, {0, 0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Accessors

TEST_F(CommanderTest, AxisDirectionStoresOnlyDirections) {
  const struct {
    i32 slot, side, direction;
    bool ok;
    u8 stored;
  } cases[] = {{0, 0, 7, true, 7}, {3, 1, 0, true, 0}, {0, 0, 8, false, 255}, {0, 1, -1, false, 255}};
  for (const auto& c : cases) {
    g_aiCommander.axisDirection[c.slot] = 4;
    EXPECT_EQ(Ai_SetAxisDirection(c.slot, c.side, c.direction), c.ok) << c.direction;
    EXPECT_EQ(g_aiCommander.axisDirection[c.slot], c.stored) << c.direction;
  }
  g_aiCommander.axisDirection[1] = 4;
  EXPECT_FALSE(Ai_SetAxisDirection(1, 2, 3));  // no side: nothing stored
  EXPECT_EQ(g_aiCommander.axisDirection[1], 4);
}

TEST_F(CommanderTest, GroupAndZoneAccessorsAnswerOutOfRange) {
  AiGroup* group = Ai_GroupOf(3, 4);
  ASSERT_EQ(group, &g_aiCommander.groups[3][4]);
  group->mission = 6;
  const AiLocation place = AiWorld::CellCentre(5, 6);
  Ai_GroupSetCentre(group, &place);
  EXPECT_EQ(Ai_GroupMission(1, 3, 4), 6);
  EXPECT_EQ(Ai_GroupMission(2, 3, 4), -1);
  EXPECT_EQ(Ai_GroupMission(0, 3, 5), -1);
  EXPECT_EQ(Ai_GroupMission(0, 10, 0), -1);
  EXPECT_EQ(Ai_GroupCentreCopy(0, 3, 4).cellX, 5);
  EXPECT_EQ(Ai_GroupCentreCopy(0, 3, 4).next, nullptr);
  EXPECT_EQ(Ai_GroupCentreCopy(-1, 3, 4).cellX, -1);
  EXPECT_EQ(Ai_GroupCentreCopy(0, 3, -1).cellX, -1);
  EXPECT_EQ(Ai_GroupOf(0, -1), nullptr);
  EXPECT_EQ(Ai_GroupMissionOf(group), 6);
  EXPECT_EQ(Ai_GroupMissionOf(nullptr), -1);
  EXPECT_EQ(Ai_GroupCentreOf(group), &group->centre);
  EXPECT_EQ(Ai_GroupCentreOf(nullptr), nullptr);
  EXPECT_EQ(Ai_GroupOf(-1, 0), nullptr);

  EXPECT_EQ(Ai_ZoneCentreOf(4), &g_aiCommander.zoneCentre[4]);
  EXPECT_EQ(Ai_ZoneCentreOf(10), &g_aiCommander.zoneCentre[10]);
  EXPECT_EQ(Ai_ZoneCentreOf(-1), &g_aiCommander.zoneCentre[10]);
  EXPECT_EQ(Ai_ZoneCentreOf(200), &g_aiCommander.zoneCentre[10]);
  Ai_SetZoneCentreCell(4, 7, 8);
  EXPECT_EQ(g_aiCommander.zoneCentre[4].cellX, 7);
  EXPECT_EQ(g_aiCommander.zoneCentre[4].cellY, 8);
  EXPECT_EQ(g_aiCommander.zoneCentre[4].tileX, -1);  // a cell without a tile

  g_aiCommander.doctrinePosture[1] = 0;
  EXPECT_EQ(Ai_DoctrinePostureOf(1), 0);
  EXPECT_EQ(Ai_DoctrinePostureOf(2), 3);
  EXPECT_EQ(Ai_DoctrinePostureOf(-1), 3);
}

// A unit's group by its player slot and group index.
TEST_F(CommanderTest, AUnitsGroupIsFoundByItsPlayerSlot) {
  AiUnit* u = Unit(1, 50, 40, 1);
  AiUnit* loose = Unit(1, 52, 40, 1);
  u->groupIndex = 2;
  loose->groupIndex = -1;
  AiGroup* group = Ai_GroupOf(1, 2);
  Join(group, {u});
  group->mission = 5;
  u->senseFlags |= AIS_IN_CONTACT;
  EXPECT_EQ(Ai_UnitGroup(u), group);
  EXPECT_EQ(Ai_GroupMission(u), 5);
  EXPECT_TRUE(Ai_GroupExposed(u));
  EXPECT_EQ(Ai_UnitGroup(loose), nullptr);
  EXPECT_EQ(Ai_GroupMission(loose), -1);
  EXPECT_FALSE(Ai_GroupExposed(loose));
  EXPECT_FALSE(Ai_GroupRecentContact(loose));
  EXPECT_EQ(Ai_UnitGroup(nullptr), nullptr);
  EXPECT_EQ(Ai_GroupMission(static_cast<const AiUnit*>(nullptr)), -1);
}

TEST(CommanderRanges, RangeTests) {
  const struct {
    bool (*test)(i32);
    const char* name;
    i32 low, high;
  } ranges[] = {{Ai_IsPlayerSlot, "slot", 0, 9},
                {Ai_IsDirectionOrNone, "direction", -1, 7},
                {Ai_IsGroupIndex, "group", 0, 4},
                {Ai_IsMission, "mission", 0, 8},
                {Ai_IsMovingMission, "moving", 4, 8}};
  for (const auto& r : ranges) {
    EXPECT_FALSE(r.test(r.low - 1)) << r.name;
    EXPECT_TRUE(r.test(r.low)) << r.name;
    EXPECT_TRUE(r.test(r.high)) << r.name;
    EXPECT_FALSE(r.test(r.high + 1)) << r.name;
  }
}

// ---------------------------------------------------------------------------
// The sighting update runs the commander's update, except in a boot-camp lesson.

TEST_F(CommanderTest, SightingsRunTheUpdateOutsideBootCamp) {
  Unit(0, 4, 4, 1);
  SAI_CommanderInit();
  for (const auto& [kind, counted] : std::vector<std::pair<u32, bool>>{{1, true}, {4, false}}) {
    world_.gameState().gameKind = kind;
    g_aiClock += 1;
    SAI_UpdateSightings();
    EXPECT_EQ(g_aiCommander.forces[0].countedAt == g_aiClock, counted) << kind;
  }
}

// The battle release: every unit deleted, the commander back at its reset values, every
// group empty. A member its group still names after its deletion (here one whose group
// index no longer leads to the group) is let go without being written to: the sanitiser
// sees any write to the freed unit.
TEST_F(CommanderTest, ResetForBattleLeavesTheGroupsEmptyWithoutTouchingDeletedUnits) {
  for (i32 i = 0; i < 6; ++i) Unit(0, 4 + 2 * i, 4, 1);
  Unit(1, 50, 40, 1);
  world_.gameState().sideByComputer[0] = 1;
  SAI_CommanderInit();
  ASSERT_EQ(g_aiCommander.aiSide, 0);
  AiUnit* stray = nullptr;
  for (const AiGroup& g : g_aiCommander.groups[0])
    if (g.memberCount > 0 && !stray) stray = g.members[0];
  ASSERT_NE(stray, nullptr);
  stray->groupIndex = -1;
  g_aiHooks.clear();
  SAI_ResetForBattle();
  EXPECT_EQ(g_aiHooks, "hook SAI_ResetForBattle\n");
  EXPECT_EQ(Ai_FirstUnit(), nullptr);
  EXPECT_EQ(g_aiCommander.aiSide, 255);
  EXPECT_EQ(g_aiCommander.phase, 255);
  EXPECT_EQ(g_aiCommander.replanInterval, 1000);
  EXPECT_EQ(g_aiCommander.forces[0].player, -1);
  for (const auto& slot : g_aiCommander.groups)
    for (const AiGroup& g : slot) {
      EXPECT_EQ(g.memberCount, 0);
      for (const AiUnit* m : g.members) EXPECT_EQ(m, nullptr);
    }
}

}  // namespace
