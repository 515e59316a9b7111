// A team's exposure as the strategic layer asks for it.
#include "ai/ai.h"
#include "data/data.h"
#include "front/front.h"
#include "sim/sim_local.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TeamExposure, TeamsOwnCodeUnlessTheOpponentIsTheComputer) {
  struct Case {
    u8 side;
    u8 exposure;
    u8 computerSide;  // 2: neither side is the computer's
    i8 expected;
  };
  const Case cases[] = {
      {0, 2, 2, 2},  // covered, two players
      {1, 0, 2, 0},  // hidden
      {0, 1, 1, 4},  // the computer plays the other side: exposed
      {1, 3, 0, 4},
      {0, 1, 0, 1},  // the computer plays this team's own side: its code stands
  };
  auto state = std::make_unique<GameState>();
  GameState* saved = g_gameState;
  g_gameState = state.get();
  for (const Case& c : cases) {
    *state = GameState{};
    if (c.computerSide < 2) state->sideByComputer[c.computerSide] = 1;
    Team team{};
    team.side = c.side;
    team.exposure = c.exposure;
    AiUnit unit{};
    unit.team = &team;
    EXPECT_EQ(INT_TeamExposure(&unit), c.expected) << int(c.side) << " " << int(c.computerSide);
  }
  g_gameState = saved;
}

TEST(TeamExposure, NoTeamGivesMinusOne) {
  AiUnit unit{};
  EXPECT_EQ(INT_TeamExposure(&unit), -1);
  EXPECT_EQ(INT_TeamExposure(nullptr), -1);
}

}  // namespace
