// Deployment zones on the control grid: whether both sides have one, and the thirds.
#include "aftermath_fixture.h"

namespace {

using aftermath_test::Aftermath;

// A 10-column grid: columns 0..2 Army, 3..5 neutral, 6..9 OPFOR; rows from 4 on untouched.
TEST_F(Aftermath, TheDefaultZonesAreThirds) {
  u8* grid = g_battle->settings.controlGrid;
  std::memset(grid, 7, kControlGridCells);
  EXPECT_FALSE(Battle_HasDeploymentZones(grid, 10, 4));
  for (i32 x = 0; x < 10; ++x) grid[x * 40 + 1] = 0;  // only Army cells
  EXPECT_FALSE(Battle_HasDeploymentZones(grid, 10, 4));
  Battle_DefaultDeploymentZones(grid, 10, 4);
  ASSERT_TRUE(Battle_HasDeploymentZones(grid, 10, 4));
  const u8 expected[10] = {0, 0, 0, 10, 10, 10, 1, 1, 1, 1};
  for (i32 x = 0; x < 10; ++x)
    for (i32 y = 0; y < 4; ++y) EXPECT_EQ(grid[x * 40 + y], expected[x]) << x << "," << y;
  EXPECT_EQ(grid[0 * 40 + 4], 7);
  EXPECT_EQ(grid[10 * 40 + 0], 7);
}

TEST_F(Aftermath, ZonesOutsideTheRangeDoNotCount) {
  u8* grid = g_battle->settings.controlGrid;
  std::memset(grid, 10, kControlGridCells);
  grid[2 * 40 + 0] = 0;
  grid[9 * 40 + 3] = 1;  // column 9 lies outside 9 columns
  EXPECT_FALSE(Battle_HasDeploymentZones(grid, 9, 4));
  EXPECT_TRUE(Battle_HasDeploymentZones(grid, 10, 4));
  EXPECT_FALSE(Battle_HasDeploymentZones(grid, 10, 3));
}

}  // namespace
