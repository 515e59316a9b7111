// The bridges: each records its call as one hook line; messages, cues, order outcomes,
// goal checks, hits and the forwarders, as the layers around the simulation receive them.
#include <gtest/gtest.h>

#include "sim/sim_local.h"
#include "sim/team_fixture.h"

#include "ai/ai.h"
#include "ai/ai_fixture.h"
#include "battle/battle.h"
#include "front/front.h"
#include "net/net.h"
#include "support/install_fixture.h"
#include "view/view.h"

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

namespace {

class Bridges : public ::testing::Test {
 protected:
  void SetUp() override {
    g_simHooks.clear();
    team_.player = 1;
    team_.index = 3;
  }
  void TearDown() override { g_simHooks.clear(); }
  Team team_{};
};

TEST_F(Bridges, EachCallIsOneLine) {
  Team shooter{};
  shooter.player = 0;
  shooter.index = 7;
  INT_TeamMessage(&team_, "Under fire", 2, 4);
  INT_ReportFireOnTeam(&team_, &shooter, 130);
  INT_ReportFireOnTeam(&team_, nullptr, 131);
  INT_SoldierActionStarted(12, 1, 500, 1);
  INT_SetAiUnitStatus(&team_, 1);
  INT_ClearAiWaitGoals();
  EXPECT_EQ(g_simHooks,
            "hook INT_TeamMessage 1:3 \"Under fire\" 2 4\n"
            "hook INT_ReportFireOnTeam 1:3 0:7 130\n"
            "hook INT_ReportFireOnTeam 1:3 - 131\n"
            "hook INT_SoldierActionStarted 1:12 500 1\n"
            "hook INT_SetAiUnitStatus 1:3 1\n"
            "hook INT_ClearAiWaitGoals\n");
}

TEST_F(Bridges, GoalReachedAtTheLastWaypoint) {
  team_.routeCount = 3;
  team_.routeIndex = 1;
  EXPECT_FALSE(INT_TeamReachedGoal(&team_));
  team_.routeIndex = 2;
  EXPECT_TRUE(INT_TeamReachedGoal(&team_));
  team_.routeCount = 0;
  team_.routeIndex = 0;
  EXPECT_TRUE(INT_TeamReachedGoal(&team_));
  EXPECT_EQ(g_simHooks,
            "hook INT_TeamReachedGoal 1:3\nhook INT_TeamReachedGoal 1:3\n"
            "hook INT_TeamReachedGoal 1:3\n");
}

TEST_F(Bridges, TheLeastAnswers) {
  EXPECT_FALSE(Fort_CanDigHere(50, 3, 2, 0));
  EXPECT_EQ(INT_SendSetupTime(), 0);
  EXPECT_EQ(g_placementPass, 0);
  EXPECT_EQ(g_placementTrial, 0);
  EXPECT_EQ(g_simHooks,
            "hook INT_SendSetupTime\n");
}

}  // namespace

namespace {

using team_test::TeamWorld;
using team_test::TileAt;

// The local player is 0 of side 0; the battle runs in real time. Player 0's team 1 and
// player 1's team 1 stand at element 5 of tile (3, 3) and (8, 8).
class Bridge : public TeamWorld {
 protected:
  static void SetUpTestSuite() {
    TeamWorld::SetUpTestSuite();
    ASSERT_TRUE(Run().OpenDataFolders());
  }

  void SetUp() override {
    TeamWorld::SetUp();
    state_ = std::make_unique<GameState>();
    std::memset(state_.get(), 0, sizeof(GameState));
    state_->battleRealTime = 1;
    savedState_ = g_gameState;
    g_gameState = state_.get();
    ClearHooks();
    std::snprintf(g_combatLogLine, sizeof g_combatLogLine, "untouched");
    Own().tile = TileAt(3, 3);
    Own().subElement = 5;
    Enemy().tile = TileAt(8, 8);
    Enemy().subElement = 5;
    // Units 0 and 1 of an empty layer; the goal is a movement leg of unit 0 that the unit
    // does not hold (its outcomes change nothing) unless a test gives it to the unit.
    ai_fixture::Reset();
    unitA_ = ai_fixture::NewLooseUnit(0, 0, static_cast<i32>(TileAt(3, 3)), 1);
    unitB_ = ai_fixture::NewLooseUnit(1, 1, static_cast<i32>(TileAt(8, 8)), 1);
    ASSERT_NE(unitB_, nullptr);
    goal_ = ai_fixture::NewGoal(unitA_, GOAL_MOVE_LEG);
    goal_->flags &= ~(AIG_LIVE | AIG_ORDER_PENDING);
    ClearHooks();
  }
  void TearDown() override {
    bool alive = false;
    for (const AiUnit* u = Ai_FirstUnit(); u; u = u->next) alive = alive || u == unitA_;
    if (!alive) goal_->unit = nullptr;
    if (!alive || (unitA_->goal != goal_ && unitA_->taskGoal != goal_)) SAI_FreeGoal(goal_);
    for (i32 p = 0; p < kMaxPlayers; ++p)
      for (i32 t = 0; t < g_teamCount[p]; ++t)
        if (g_teams[p]) g_teams[p][t].aiUnit = nullptr;
    ai_fixture::Reset();
    g_gameState = savedState_;
    g_overlay = nullptr;
    ClearHooks();
    TeamWorld::TearDown();
  }
  static void ClearHooks() {
    g_simHooks.clear();
    g_aiHooks.clear();
    g_netHooks.clear();
    g_viewHooks.clear();
    g_battleHooks.clear();
  }
  Team& Own() { return ownTeam_ ? *ownTeam_ : *(ownTeam_ = &MakeTeam(1, 0, 0)); }
  Team& Enemy() { return enemyTeam_ ? *enemyTeam_ : *(enemyTeam_ = &MakeTeam(1, 0, 1)); }
  std::string Log() const {
    return tqvm_test::ReadFile(Run().game() / "Temp" / "GenericMessage.txt");
  }

  std::unique_ptr<GameState> state_;
  GameState* savedState_ = nullptr;
  Team* ownTeam_ = nullptr;
  Team* enemyTeam_ = nullptr;
  AiGoal* goal_ = nullptr;
  AiUnit* unitA_ = nullptr;
  AiUnit* unitB_ = nullptr;
};

// ---------------------------------------------------------------------------
// Team messages

struct MessageCase {
  const char* name;
  bool enemyTeam;  // player 1's team instead of the local player's
  u32 status;
  u8 noMessages;
  u8 realTime;
  const char* log;      // the line in the battle message log, "" none
  const char* network;  // the text sent to the clients, "" none
  bool cue;             // the cue (4: sound 9) played
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class Message : public Bridge, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(Message, GoesToTheLogOrTheNetwork) {
  const MessageCase& c = GetParam();
  Team& team = c.enemyTeam ? Enemy() : Own();
  team.status = c.status;
  team.noMessages = c.noMessages;
  state_->battleRealTime = c.realTime;
  INT_TeamMessage(&team, "Under fire", 2, 4);
  const std::string ref = c.enemyTeam ? "1:1" : "0:1";
  EXPECT_EQ(g_battleHooks, *c.log ? "hook MsgLog_AddTeamMessage " + ref + " \"" + c.log + "\" 2\n"
                                  : std::string());
  EXPECT_EQ(g_netHooks, *c.network ? "hook net_SendReport " + ref + " \"" + c.network + "\" 2\n"
                                   : std::string());
  EXPECT_STREQ(g_combatLogLine, c.cue ? "Sound cue 9 played" : "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Bridges, Message,
    ::testing::Values(
        MessageCase{"LocalPlayersTeam", false, 0, 0, 1, "Under fire", "", true},
        MessageCase{"PrisonerTeamOfTheOtherSide", true, 2, 0, 1, "Enemy: Under fire", "", true},
        MessageCase{"OtherPlayersTeam", true, 0, 0, 1, "", "Under fire", true},
        MessageCase{"Status1SaysNothing", false, 1, 0, 1, "", "", false},
        MessageCase{"NoMessagesSaysNothing", false, 0, 1, 1, "", "", false},
        MessageCase{"BeforeRealTimeSaysNothing", false, 0, 0, 0, "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bridge, AMessageLineIsAtMost127Characters) {
  const std::string text(200, 'x');
  INT_TeamMessage(&Own(), text.c_str(), 1, 0xFFFFFFFFu);
  EXPECT_EQ(g_battleHooks, "hook MsgLog_AddTeamMessage 0:1 \"" + std::string(127, 'x') + "\" 1\n");
  Enemy().status = 0;
  INT_TeamMessage(&Enemy(), text.c_str(), 1, 0xFFFFFFFFu);
  EXPECT_EQ(g_netHooks, "hook net_SendReport 1:1 \"" + std::string(127, 'x') + "\" 1\n");
  // No cue: nothing traced.
  EXPECT_STREQ(g_combatLogLine, "untouched");
}

// ---------------------------------------------------------------------------
// Sound cues: the trace line carries the sound number

struct CueCase {
  const char* name;
  u32 cue;
  const char* line;
};
void PrintTo(const CueCase& c, std::ostream* os) { *os << c.name; }

class Cue : public Bridge, public ::testing::WithParamInterface<CueCase> {};

TEST_P(Cue, TracesTheSoundNumber) {
  INT_PlaySoundCue(GetParam().cue, &Own());
  EXPECT_STREQ(g_combatLogLine, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Bridges, Cue,
    ::testing::Values(CueCase{"First", 0, "Sound cue 0 played"},
                      CueCase{"Cue12", 12, "Sound cue 55 played"},
                      CueCase{"Cue13PlaysNothing", 13, "Sound cue -1 played"},
                      CueCase{"Cue14", 14, "Sound cue 58 played"},
                      CueCase{"Cue43", 43, "Sound cue 138 played"},
                      CueCase{"Cue44", 44, "Sound cue 116 played"},
                      CueCase{"Cue45PlaysNothing", 45, "Sound cue -1 played"},
                      CueCase{"Cue46", 46, "Sound cue 142 played"},
                      CueCase{"Last", 57, "Sound cue 161 played"},
                      CueCase{"Cue58DoesNothing", 58, "untouched"},
                      CueCase{"MinusOneDoesNothing", 0xFFFFFFFFu, "untouched"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Order results: the outcome handed to the strategic layer

struct OutcomeCase {
  const char* name;
  u32 result;
  bool redecide;
  i32 outcome;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class Outcome : public Bridge, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcome, ByTheTable) {
  const OutcomeCase& c = GetParam();
  Team& team = Own();
  team.goal = goal_;
  team.givenOrder.kind = 12;  // holding: nothing after the report
  if (c.redecide) team.stressWord |= 0x800000;
  INT_ReportOrderResult(&team, c.result);
  // Reason 31 (the team is gone) deletes the unit.
  EXPECT_EQ(g_aiHooks, "hook SAI_OnGoalOutcome g1 " + std::to_string(c.outcome) + "\n" +
                           (c.outcome == 31 ? "hook Ai_DeleteUnitGone u0\n" : ""));
}

INSTANTIATE_TEST_SUITE_P(
    Bridges, Outcome,
    ::testing::Values(
        OutcomeCase{"R0", 0, false, 0}, OutcomeCase{"R1", 1, false, 2},
        OutcomeCase{"R2", 2, false, 4}, OutcomeCase{"R3", 3, false, 1},
        OutcomeCase{"R4", 4, false, 23}, OutcomeCase{"R5", 5, false, 25},
        OutcomeCase{"R6", 6, false, 24}, OutcomeCase{"R7", 7, false, 26},
        OutcomeCase{"R8", 8, false, 3}, OutcomeCase{"R8Redecide", 8, true, 6},
        OutcomeCase{"R9", 9, false, 28}, OutcomeCase{"R10", 10, false, 29},
        OutcomeCase{"R11", 11, false, 13}, OutcomeCase{"R12", 12, false, 16},
        OutcomeCase{"R13", 13, false, 31}, OutcomeCase{"R14", 14, false, 33},
        OutcomeCase{"R15", 15, false, 37}, OutcomeCase{"R16", 16, false, 10},
        OutcomeCase{"R17", 17, false, 36}, OutcomeCase{"R18IsOther", 18, false, 2},
        OutcomeCase{"RedecideOnlyFor8", 3, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// After the report: a route order that failed stops where the team stands, one that
// succeeded goes on to its goal; result 13 ends the call; a holding team stays.
TEST_F(Bridge, AfterTheOutcomeTheTeamIsOrdered) {
  Team& team = Own();
  team.goalTile = TileAt(6, 6);
  team.goalSubElement = 9;
  team.goal = goal_;
  team.givenOrder.kind = 14;
  team.routeCount = 4;
  INT_ReportOrderResult(&team, 2);
  EXPECT_EQ(team.routeCount, 0);
  EXPECT_EQ(team.givenOrder.tile, TileAt(3, 3));

  team.givenOrder.kind = 14;
  team.givenOrder.tile = 0;
  team.routeCount = 2;
  team.routeIndex = 2;
  INT_ReportOrderResult(&team, 0);
  EXPECT_EQ(team.givenOrder.tile, TileAt(6, 6));
  EXPECT_EQ(team.givenOrder.subElement, 9);

  // Still on the way: result 0 changes nothing.
  team.givenOrder.kind = 14;
  team.givenOrder.tile = 0;
  team.routeCount = 3;
  team.routeIndex = 1;
  INT_ReportOrderResult(&team, 0);
  EXPECT_EQ(team.givenOrder.tile, 0u);
  EXPECT_EQ(team.routeCount, 3);

  INT_ReportOrderResult(&team, 13);
  EXPECT_EQ(team.givenOrder.tile, 0u);
  team.givenOrder.kind = 5;
  INT_ReportOrderResult(&team, 2);
  EXPECT_EQ(team.givenOrder.tile, 0u);
}

// Result 13 without a team goal: a unit without a task goal is deleted at once (unit 1 has
// none); one with a task goal hands it over with 31, whose outcome deletes the unit once
// (the deletion's own end of that task goal starts no second one).
TEST_F(Bridge, Result13WithoutAGoalDeletesAUnitWithoutATaskGoal) {
  Team& team = Own();
  team.aiUnit = unitB_;
  unitB_->team = &team;
  INT_ReportOrderResult(&team, 13);
  EXPECT_EQ(g_aiHooks, "hook Ai_DeleteUnitGone u1\n");
  EXPECT_EQ(team.aiUnit, nullptr);

  ClearHooks();
  ai_fixture::SetTaskGoalPending(unitA_, ai_fixture::NewGoal(unitA_, GOAL_MOVE_LEG));
  unitA_->team = &team;
  team.aiUnit = unitA_;
  INT_ReportOrderResult(&team, 13);
  EXPECT_EQ(g_aiHooks, "hook SAI_OnGoalOutcome g1 31\nhook Ai_DeleteUnitGone u0\n"
                       "hook SAI_OnGoalOutcome g1 31\n");
  EXPECT_EQ(team.goal, nullptr);
  EXPECT_EQ(Ai_FirstUnit(), nullptr);
  EXPECT_EQ(team.aiUnit, nullptr);
}

// A team of three mounting a carrier that counted only two aboard: the count stops at 0
// and the mismatch is logged.
TEST_F(Bridge, TheCarriersCountNeverFallsBelowZero) {
  Team& team = Own();
  for (i32 k = 0; k < 3; ++k) AddMember(team, k, k, 13, 13);
  Team& carrier = MakeTeam(2, 1, 0);
  carrier.vehicle = 0;
  carrier.passengerCount = 2;
  carrier.passengers[0] = &team;
  team.carrier = &carrier;
  team.givenOrder.kind = 15;
  team.goalTile = TileAt(6, 6);
  INT_ReportOrderResult(&team, 0);
  EXPECT_EQ(carrier.mountState, 3u);
  EXPECT_EQ(carrier.passengerCount, 0);
  EXPECT_EQ(team.mountState, 3u);
  EXPECT_EQ(team.status, 6u);
  EXPECT_NE(Log().find("Mounting Soldiers 0: Team Soldiers 3: "), std::string::npos) << Log();
  EXPECT_NE(Log().find("343"), std::string::npos) << Log();
}

TEST_F(Bridge, AFailedMountLeavesTheCarrier) {
  Team& team = Own();
  for (i32 k = 0; k < 2; ++k) AddMember(team, k, k, 13, 13);
  Team& carrier = MakeTeam(2, 1, 0);
  carrier.vehicle = 0;
  carrier.passengerCount = 5;
  carrier.passengers[1] = &team;
  team.carrier = &carrier;
  team.givenOrder.kind = 15;
  INT_ReportOrderResult(&team, 1);
  EXPECT_EQ(team.carrier, nullptr);
  EXPECT_EQ(team.mountState, 1u);
  EXPECT_EQ(carrier.passengers[1], nullptr);
  EXPECT_EQ(carrier.passengerCount, 3);

  // Once more with a count too small: clamped, and logged under the other line.
  team.carrier = &carrier;
  team.givenOrder.kind = 15;
  carrier.passengerCount = 1;
  INT_ReportOrderResult(&team, 1);
  EXPECT_EQ(carrier.passengerCount, 0);
  EXPECT_NE(Log().find("Mounting Soldiers 0: Team Soldiers 2:\n"), std::string::npos) << Log();

  // Any other failure keeps the carrier's links and count.
  team.carrier = &carrier;
  team.givenOrder.kind = 15;
  carrier.passengers[1] = &team;
  carrier.passengerCount = 4;
  INT_ReportOrderResult(&team, 2);
  EXPECT_EQ(team.carrier, nullptr);
  EXPECT_EQ(carrier.passengers[1], &team);
  EXPECT_EQ(carrier.passengerCount, 4);
}

// ---------------------------------------------------------------------------
// Hits: a foot soldier's hit shows on his actor with one draw; a tank crewman's does not.

TEST_F(Bridge, AFootSoldiersHitDrawsOnceATankCrewmansNever) {
  Team& team = Own();
  team.aiUnit = unitA_;
  Soldier& s = AddMember(team, 0, 0, 13, 13);
  Actor_ResetHitCounter();
  Rand_SetSeed(1);
  Rand_Next();
  const i32 afterOne = Rand_GetSeed();
  Rand_SetSeed(1);
  INT_SoldierHit(&s, 1, 500, 2);
  EXPECT_EQ(Rand_GetSeed(), afterOne);
  // The first draw from seed 1 is 24836: hit sound 55 + 24836 mod 18 = 69.
  EXPECT_EQ(g_viewHooks, "hook Actor_ShowSoldierHit 0:0 1 500 2 sound 69\n");
  EXPECT_EQ(g_netHooks, "hook net_SendSoldierPain 0:0 1 500 2\n");
  EXPECT_EQ(g_aiHooks, "hook SAI_OnUnitHit u0\n");

  ClearHooks();
  Team& tank = MakeTeam(2, 1, 0);  // kind 22
  tank.vehicle = 0;
  tank.aiUnit = unitB_;
  Soldier& crewman = AddMember(tank, 0, 1, 13, 13);
  Rand_SetSeed(1);
  INT_SoldierHit(&crewman, 2, 500, 2);
  EXPECT_EQ(Rand_GetSeed(), 1);
  EXPECT_EQ(g_viewHooks, "");
  EXPECT_EQ(g_netHooks, "");
  EXPECT_EQ(g_aiHooks, "hook SAI_OnUnitHit u1\n");

  // Severity 3 and above is no hit for the strategic layer.
  ClearHooks();
  INT_SoldierHit(&crewman, 3, 500, 2);
  EXPECT_EQ(g_aiHooks, "");
}

// Every 17th fall the soldier's voice instead: 124 + 24836 mod 13 = 130.
TEST_F(Bridge, EverySeventeenthFallIsAVoice) {
  Soldier& s = AddMember(Own(), 0, 0, 13, 13);
  Actor_ResetHitCounter();
  for (i32 i = 0; i < 16; ++i) INT_SoldierHit(&s, 1, 500, 2);
  INT_SoldierHit(&s, 3, 500, 2);  // no fall: not counted
  g_viewHooks.clear();
  Rand_SetSeed(1);
  INT_SoldierHit(&s, 1, 500, 2);
  EXPECT_EQ(g_viewHooks, "hook Actor_ShowSoldierHit 0:0 1 500 2 sound 130\n");
}

// ---------------------------------------------------------------------------
// Events for the strategic layer

TEST_F(Bridge, FireIsReportedFromTheFiringTeamsUnit) {
  Team& firer = Own();
  Team& target = Enemy();
  INT_ReportFireOnTeam(&firer, &target, 77);
  EXPECT_EQ(g_aiHooks, "");
  firer.aiUnit = unitA_;
  INT_ReportFireOnTeam(&firer, &target, 77);
  INT_ReportFireOnTeam(&firer, nullptr, 78);
  target.aiUnit = unitB_;
  INT_ReportFireOnTeam(&firer, &target, 79);
  EXPECT_EQ(g_aiHooks, "hook SAI_OnFireFromLocation u0 77\n"
                       "hook SAI_OnFireFromLocation u0 78\n"
                       "hook SAI_OnFireFromUnit u0 " + std::to_string(TileAt(3, 3)) + " u1 " +
                           std::to_string(TileAt(8, 8)) + "\n");
}

TEST_F(Bridge, AnAntiTankTeamsShotWarnsTheVehicleTeamOfThatSlot) {
  Team& shooterTeam = Own();
  shooterTeam.teamKind = 5;
  Soldier& shooter = AddMember(shooterTeam, 0, 0, 13, 13);
  shooter.target.slot = 255;
  Team& tank = MakeTeam(3, 1, 1);
  tank.vehicle = 0;
  INT_ReportShot(&shooter, 3);
  EXPECT_EQ(g_netHooks, "hook net_SendReport 1:3 \"Anti-tank fire!\" 1\n");
  // Already warned of that threat: nothing.
  g_netHooks.clear();
  VehicleNo(0, 1).targetedByThreat = 1;
  INT_ReportShot(&shooter, 3);
  EXPECT_EQ(g_netHooks, "");
  // No target, or a team that is no vehicle team: nothing.
  VehicleNo(0, 1).targetedByThreat = 0;
  INT_ReportShot(&shooter, 0xFFFF);
  INT_ReportShot(&shooter, 1);
  EXPECT_EQ(g_netHooks, "");
  // Another team's weapon with flag 32 warns with the other text.
  shooterTeam.teamKind = 7;
  weaponTypes_[3].flags = 32;
  Give(shooter, 1, 3);
  shooter.target.slot = 1;
  INT_ReportShot(&shooter, 3);
  EXPECT_EQ(g_netHooks, "hook net_SendReport 1:3 \"Incoming rounds!\" 1\n");
}

TEST_F(Bridge, AMortarTeamChangingKindSaysSoAndTheUnitTakesItsTask) {
  Team& team = Own();
  team.teamKind = 12;
  team.aiUnit = unitA_;
  INT_ChangeTeamKind(&team, 0);
  EXPECT_EQ(team.teamKind, 0u);
  EXPECT_EQ(g_battleHooks, "hook MsgLog_AddTeamMessage 0:1 \"The mortar is out.\" 2\n");
  EXPECT_EQ(g_aiHooks, "hook Ai_SetUnitTaskType u0 17\n");
  EXPECT_EQ(g_viewHooks, "hook Actor_ResetTeamActors 0:1\n");
  ClearHooks();
  INT_ChangeTeamKind(&team, 7);
  EXPECT_EQ(g_battleHooks, "");
  EXPECT_EQ(g_aiHooks, "hook Ai_SetUnitTaskType u0 1\n");
}

TEST_F(Bridge, AGoalOfType2IsReachedOnlyAtItsPlace) {
  Team& team = Own();
  team.aiUnit = unitA_;
  unitA_->goal = goal_;
  goal_->type = 2;
  ai_fixture::SetGoalPlace(goal_, static_cast<i32>(TileAt(6, 6)), 5);
  team.goalTile = TileAt(6, 7);
  team.routeCount = 2;
  team.routeIndex = 1;
  EXPECT_FALSE(INT_TeamReachedGoal(&team));
  team.goalTile = TileAt(6, 6);
  EXPECT_TRUE(INT_TeamReachedGoal(&team));
  team.routeIndex = 0;
  EXPECT_FALSE(INT_TeamReachedGoal(&team));
  // Other goal types ask for the last waypoint only.
  goal_->type = 1;
  team.routeIndex = 1;
  team.goalTile = TileAt(6, 7);
  EXPECT_TRUE(INT_TeamReachedGoal(&team));
}

TEST_F(Bridge, ALiveGoalDoneSendsTheTeamOnToItsGoal) {
  Team& team = Own();
  team.goal = goal_;
  team.goalTile = TileAt(6, 6);
  team.givenOrder.kind = 14;
  team.routeCount = 2;
  team.routeIndex = 2;
  INT_CheckGoalDone(&team);  // not live: only sent
  EXPECT_EQ(g_aiHooks, "");
  EXPECT_EQ(g_netHooks, "hook net_SendTeamUpdate 0:1\n");
  goal_->flags |= AIG_LIVE;
  INT_CheckGoalDone(&team);
  EXPECT_EQ(g_aiHooks, "hook SAI_OnGoalOutcome g1 0\n");
  EXPECT_EQ(team.givenOrder.tile, TileAt(6, 6));
  EXPECT_EQ(team.routeCount, 0);
}

TEST_F(Bridge, AnAttackGoalEndsAndTheTeamStops) {
  Team& team = Own();
  goal_->type = 6;
  team.goal = goal_;
  team.givenOrder.kind = 18;
  team.routeCount = 3;
  INT_CheckGoalAttack(&team);
  EXPECT_EQ(g_aiHooks, "hook SAI_OnGoalOutcome g6 3\n");
  EXPECT_EQ(team.routeCount, 0);
  EXPECT_EQ(team.givenOrder.tile, TileAt(3, 3));
  // A goal that is no attack is left alone.
  ClearHooks();
  goal_->type = 11;
  INT_CheckGoalAttack(&team);
  EXPECT_EQ(g_aiHooks, "");
}

TEST_F(Bridge, AReleasedTeamLosesItsUnit) {
  Team& team = Own();
  team.aiUnit = unitA_;
  INT_ReleaseTeamFromOpponent(&team);  // still in action: only sent
  EXPECT_EQ(g_aiHooks, "");
  EXPECT_EQ(g_netHooks, "hook net_SendTeamData 0:1\n");
  ClearHooks();
  team.status = 4;
  team.goal = goal_;
  INT_ReleaseTeamFromOpponent(&team);
  EXPECT_EQ(g_aiHooks, "hook SAI_OnGoalOutcome g1 2\nhook Ai_DeleteUnit u0\n");
  EXPECT_EQ(team.aiUnit, nullptr);
  EXPECT_EQ(g_netHooks, "hook net_SendTeamData 0:1\n");
}

// Three burning tiles of a region mark the opponent's cell as burning; two do not.
TEST_F(Bridge, CellFireNeedsThreeBurningTiles) {
  TileNo(TileAt(3, 3)).fire = 16;
  TileNo(TileAt(4, 4)).fire = 16 | 2;
  INT_UpdateAiCellFire(TileAt(5, 5));
  TileNo(TileAt(5, 3)).fire = 16;
  INT_UpdateAiCellFire(TileAt(5, 5));
  INT_UpdateAiCellFire(static_cast<u32>(12 * 12));  // off the map
  EXPECT_EQ(g_aiHooks, "hook Ai_SetCellEffectBit 1 1 0\nhook Ai_SetCellEffectBit 1 1 1\n");
}

TEST_F(Bridge, AChangedTileRedrawsItsMarkOnlyWithTheOverlay) {
  INT_TileChanged(30, true, 2);
  Overlay overlay{};
  g_overlay = &overlay;
  INT_TileChanged(31, true, 0);
  INT_TileChanged(32, false, 1);
  EXPECT_EQ(g_battleHooks, "hook Overlay_DrawTileMark 31\n");
  EXPECT_EQ(g_aiHooks, "hook Ai_RefreshCellCosts 30 2\nhook Ai_RefreshCellCosts 31 0\n"
                       "hook Ai_RefreshCellCosts 32 1\n");
}

TEST_F(Bridge, DriveAndRotateSendTheVehicleFirst) {
  Team& tank = MakeTeam(2, 1, 0);
  tank.vehicle = 1;
  Soldier& driver = AddMember(tank, 0, 4, 13, 13);
  driver.handAction.code = 17;
  INT_SoldierActionStarted(4, 0, 90, 1);
  INT_SoldierActionStarted(4, 0, 91, 0);
  EXPECT_EQ(g_netHooks, "hook net_SendVehicleUpdate 0:1\nhook net_SendSoldierEntry 0:4 90 1\n"
                        "hook net_SendSoldierEntry 0:4 91 0\n");
  EXPECT_EQ(g_viewHooks, "hook Actor_QueueSoldierAction 0:4 0 90 1\n"
                         "hook Actor_QueueSoldierAction 0:4 0 91 0\n");
}

// In a unit test there is no main window: the step pump never ticks the frame.
TEST_F(Bridge, ThePumpLeavesNoStepFlagBehind) {
  g_battle->status = 1;
  Rand_SetSeed(5);
  INT_PumpDuringStep();
  EXPECT_EQ(g_inBattleStep, 0);
  EXPECT_EQ(Rand_GetSeed(), 5);
}

// The forwarders pass their arguments on; the host-only ones send nothing here (no
// session), and the time limit goes only when it changed.
TEST_F(Bridge, ForwardersPassTheirArgumentsOn) {
  Team& team = Own();
  AddMember(team, 0, 2, 13, 13);
  AddMember(team, 3, 5, 13, 13).health = 4;  // dead: not sent
  AddMember(team, 4, 6, 13, 13);
  INT_SendTeamAndMembers(&team);
  INT_SendTeamIfHost(&team);
  INT_SendDigging(&team);
  INT_SendVictoryLocation(1, 4, 255);
  INT_RegisterNewTeam(&team);
  EXPECT_EQ(g_netHooks, "hook net_SendTeamUpdate 0:1\n"
                        "hook net_SendSoldierUpdate 0:2\n"
                        "hook net_SendSoldierUpdate 0:6\n"
                        "hook net_SendVictoryLocation 1 4 255\n"
                        "hook net_RegisterNewTeam 0:1\n");
  g_netHooks.clear();
  INT_SendTimeLimitIfChanged();  // whatever was sent last, once more
  g_netHooks.clear();
  const i32 saved = g_timeLimit;
  g_timeLimit = saved + 600;
  INT_SendTimeLimitIfChanged();
  INT_SendTimeLimitIfChanged();
  g_timeLimit = saved;
  INT_SendTimeLimitIfChanged();
  EXPECT_EQ(g_netHooks, "hook net_SendUpdateTimer\nhook net_SendUpdateTimer\n");
}

TEST_F(Bridge, VehicleHitsMovesAndDamage) {
  Team& tank = MakeTeam(2, 1, 0);
  tank.vehicle = 0;
  tank.aiUnit = unitA_;
  Vehicle& v = VehicleNo(0);
  v.crewTeam = 2;
  v.damageFlags = 2;
  v.hullFacing = 40;  // east by south-east: compass direction 2 (east) or 3
  INT_VehicleHit(&v, 7, 9);
  INT_VehicleMoved(&v);
  INT_ReportVehicleDamage(&v, 2);  // not above: nothing
  INT_ReportVehicleDamage(&v, 8);
  EXPECT_EQ(g_netHooks, "hook net_SendVehiclePain 0:0 7 2 9\nhook net_SendVehicleUpdate 0:0\n");
  EXPECT_EQ(g_viewHooks, "hook VActor_ShowVehicleHit 0:0 7 2 9\n"
                         "hook VActor_ReportVehicleStatus 0:0 8\n");
  EXPECT_EQ(g_aiHooks, "hook Ai_SetUnitFacing u0 " +
                           std::to_string(Map_FacingToDirection(40)) + "\n");
}

TEST_F(Bridge, TheUnitTakesTheTeamsValues) {
  Team& team = Own();
  team.morale = 300;
  team.ammoLevel = 256;
  team.memberCount = 0;
  INT_UpdateAiUnitFromTeam(&team);  // no unit: nothing
  EXPECT_EQ(g_aiHooks, "");
  team.aiUnit = unitA_;
  INT_UpdateAiUnitFromTeam(&team);
  EXPECT_EQ(g_aiHooks, "hook Ai_SetUnitFirepower u0 0 0\nhook Ai_SetUnitMorale u0 300\n"
                       "hook Ai_SetUnitStrengthLevel u0 256\nhook Ai_SetUnitSoldierCount u0 0\n");
  g_aiHooks.clear();
  INT_SetAiUnitStatus(&team, 1);
  INT_SetAiUnitStatus(&team, 2);
  INT_SetAiUnitVehicleValue(&team, 140);
  INT_ReportTeamMoved(&team);
  INT_ClearAiWaitGoals();
  INT_RunAiStep();
  EXPECT_EQ(g_aiHooks, "hook Ai_SetUnitStatusWord u0 1\nhook Ai_SetUnitStatusWord u0 0\n"
                       "hook Ai_SetUnitVehicleValue u0 140\n"
                       "hook SAI_OnUnitMoved u0 " + std::to_string(TileAt(3, 3)) + " 5\n"
                       "hook SAI_ClearWaitGoals\nhook SAI_UpdateSightings\n");
}

TEST_F(Bridge, AnEffectSpotGoesToTheViewAndTheClients) {
  INT_StartEffectSpot(12);
  EXPECT_EQ(g_viewHooks, "hook Fx_StartBurningEffect 12\n");
  EXPECT_EQ(g_netHooks, "hook net_SendSmoke 12\n");
}

}  // namespace
