// The placeholders of the bridges: each records its call as one hook line and answers
// the least its callers need.
#include <gtest/gtest.h>

#include "sim/sim_local.h"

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

TEST_F(Bridges, RouteIsTheTeamsTileThenTheTarget) {
  team_.tile = 12;
  team_.subElement = 7;
  team_.routeIndex = 5;
  team_.route[2].tile = 99;
  COM_PlanTeamRoute(&team_, 40);
  EXPECT_EQ(team_.routeCount, 2);
  EXPECT_EQ(team_.routeIndex, 0);
  EXPECT_EQ(team_.route[0].tile, 12u);
  EXPECT_EQ(team_.route[0].subElement, 7);
  EXPECT_EQ(team_.route[1].tile, 40u);
  EXPECT_EQ(team_.route[2].tile, 99u);
  EXPECT_EQ(g_simHooks, "hook COM_PlanTeamRoute 1:3 40\n");
}

TEST_F(Bridges, TheLeastAnswers) {
  Soldier s{};
  s.player = 1;
  s.index = 4;
  EXPECT_EQ(COM_FindCoverPosition(&team_, 50, 0, &s), -1);
  EXPECT_FALSE(Fort_CanDigHere(50, 3, 2, 0));
  EXPECT_EQ(INT_SendSetupTime(), 0);
  EXPECT_EQ(g_placementPass, 0);
  EXPECT_EQ(g_placementTrial, 0);
  EXPECT_EQ(g_simHooks,
            "hook COM_FindCoverPosition 1:3 50 0 1:4\n"
            "hook INT_SendSetupTime\n");
}

}  // namespace
