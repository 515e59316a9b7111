#include "ai/ai_world.h"

#include <gtest/gtest.h>

// The world puts back the tables it replaced.
TEST(AiWorld, PutsTheBattleTablesBack) {
  Team* before = g_teams[0];
  const i32 width = g_mapWidth;
  {
    AiWorld world(30, 21);
    EXPECT_EQ(g_mapWidth, 30);
    Team* team = world.AddTeam(0, 4, 7, 1);
    EXPECT_EQ(team->tile, 7u * 30u + 4u);
    EXPECT_EQ(g_teamCount[0], 1);
  }
  EXPECT_EQ(g_teams[0], before);
  EXPECT_EQ(g_mapWidth, width);
}
