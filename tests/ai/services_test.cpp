// The commander's small services: who hears of a unit, how visible the local player finds
// it, and the goal reports handed on to the command queue.
#include "ai/ai_world.h"

#include "battle/battle.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The world of a test, whose units and objectives go with it.
struct World : AiWorld {
  using AiWorld::AiWorld;
  ~World() {
    Ai_DeleteAllUnits();
    Ai_FreeObjectives();
  }
};

// The local player is 0; the unit's team is player 0's or player 1's first team.
struct MessageCase {
  const char* name;
  u8 teamPlayer;
  bool fixed;
  bool withTeam;
  i32 kind;
  const char* line;  // "" no message
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class TeamMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(TeamMessage, OnlyTheLocalPlayersUnitsWithTheKindsStyle) {
  const MessageCase& c = GetParam();
  World world(30, 30);
  world.gameState().localPlayer = 0;
  Team* team = world.AddTeam(c.teamPlayer, 4, 4, 1);
  AiUnit unit{};
  unit.side = c.teamPlayer;
  unit.player = c.teamPlayer;
  unit.isReal = c.withTeam ? 1 : 0;
  unit.team = c.withTeam ? team : nullptr;
  if (c.fixed) unit.flags |= AIU_FIXED;
  g_battleHooks.clear();
  SAI_TeamMessage("Under fire", &unit, c.kind);
  EXPECT_EQ(g_battleHooks, *c.line ? std::string(c.line) + "\n" : std::string());
  g_battleHooks.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Services, TeamMessage,
    ::testing::Values(
        MessageCase{"Kind1IsStyle0", 0, false, true, 1,
                    "hook MsgLog_AddTeamMessage 0:0 \"Under fire\" 0"},
        MessageCase{"Kind5IsStyle4", 0, false, true, 5,
                    "hook MsgLog_AddTeamMessage 0:0 \"Under fire\" 4"},
        MessageCase{"Kind0IsNoStyle", 0, false, true, 0,
                    "hook MsgLog_AddTeamMessage 0:0 \"Under fire\" 255"},
        MessageCase{"Kind6IsNoStyle", 0, false, true, 6,
                    "hook MsgLog_AddTeamMessage 0:0 \"Under fire\" 255"},
        MessageCase{"OtherPlayersUnit", 1, false, true, 1, ""},
        MessageCase{"FixedUnit", 0, true, true, 1, ""},
        MessageCase{"ContactMark", 0, false, false, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The same by the text's number (32001 of the layer's texts); nothing for a team that is
// not the local player's.
TEST(Services, TeamMessageByTextNumber) {
  World world(30, 30);
  world.gameState().localPlayer = 1;
  AiUnit own{}, other{};
  own.side = own.player = 1;
  own.isReal = 1;
  own.team = world.AddTeam(1, 4, 4, 1);
  other.isReal = 1;
  other.team = world.AddTeam(0, 8, 8, 1);
  g_battleHooks.clear();
  SAI_TeamMessageId(32001, &own, 2);
  SAI_TeamMessageId(32001, &other, 2);
  EXPECT_EQ(g_battleHooks, "hook MsgLog_AddTeamMessage 1:0 \"Fire mission complete.\" 1\n");
  g_battleHooks.clear();
}

// The exposure code of the unit's team: hidden or no team gives 0; seen from covered on.
struct VisibilityCase {
  const char* name;
  bool withTeam;
  i8 exposure;
  i16 result;
  u8 out;
};
void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << c.name; }

class Visibility : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(Visibility, GivesTheExposureCode) {
  const VisibilityCase& c = GetParam();
  World world(30, 30);
  Team* team = world.AddTeam(1, 4, 4, 1);
  AiUnit unit{};
  unit.side = 1;
  unit.player = 1;
  unit.isReal = c.withTeam ? 1 : 0;
  unit.team = c.withTeam ? team : nullptr;
  world.sim().exposure[team] = c.exposure;
  u8 out = 9;
  EXPECT_EQ(SAI_UnitVisibilityToLocal(&unit, &out), c.result);
  EXPECT_EQ(out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Services, Visibility,
                         ::testing::Values(VisibilityCase{"NoTeam", false, 3, 0, 0},
                                           VisibilityCase{"Hidden", true, 0, 0, 0},
                                           VisibilityCase{"Concealed", true, 1, 1, 0},
                                           VisibilityCase{"Covered", true, 2, 2, 1},
                                           VisibilityCase{"Seen", true, 3, 3, 1},
                                           VisibilityCase{"Exposed", true, 4, 4, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Services, NoUnitIsInvisible) {
  World world(30, 30);
  u8 out = 9;
  EXPECT_EQ(SAI_UnitVisibilityToLocal(nullptr, &out), 0);
  EXPECT_EQ(out, 0);
}

// The report goes to the command queue as it came.
TEST(Services, GoalReportsReachTheCommandQueueUnchanged) {
  AiGoal goal{};
  goal.type = GOAL_DIG_IN;
  const std::string before = Cmd_HookLines();
  SAI_ForwardGoalReport(&goal, 36);
  SAI_ForwardGoalReport(nullptr, 5);
  const std::string after = Cmd_HookLines();
  ASSERT_GE(after.size(), before.size());
  EXPECT_EQ(after.substr(before.size()),
            "hook Cmd_OnGoalOutcome g12 36\n"
            "hook Cmd_OnGoalOutcome - 5\n");
}

}  // namespace
