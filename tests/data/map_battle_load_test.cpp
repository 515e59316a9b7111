// Loading the Battle's map: the file named after the Battle's map, then each region's
// presence from the Battle's control grid.
#include "data/map.h"
#include "data/setup.h"
#include "data/tables.h"
#include "map_fixture.h"
#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

class BattleMapLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Tbl_LoadElements(), 1);
    battle_ = std::make_unique<Battle>();
    std::memset(battle_.get(), 0, sizeof(Battle));
    std::memset(battle_->settings.controlGrid, 10, sizeof battle_->settings.controlGrid);
  }
  // The loaded element table goes with the test: a later test that points the table at
  // its own records would lose it.
  void TearDown() override { Tbl_FreeDataTables(); }
  map_test::SampleData sample_;
  std::unique_ptr<Battle> battle_;
};

TEST_F(BattleMapLoad, PresenceFollowsTheControlGrid) {
  std::strcpy(battle_->mapBlock.mapName, "ProvingGround");
  battle_->settings.controlGrid[1 * kControlGridRows + 2] = 3;  // region (1, 2): player slot 3
  battle_->settings.controlGrid[4 * kControlGridRows + 0] = 0;  // region (4, 0): player slot 0
  battle_->settings.controlGrid[5 * kControlGridRows + 5] = 11;  // not a slot: nobody
  char path[260];
  ASSERT_EQ(Map_LoadMapTiles(battle_.get(), path), 1);
  EXPECT_EQ(std::string(path), sample_.MapPath("ProvingGround"));
  ASSERT_EQ(g_mapWidth, 30);
  const i32 regionsPerRow = g_mapWidth / 3;
  for (i32 m = 0; m < g_mTileCount; ++m) {
    i32 x = m % regionsPerRow, y = m / regionsPerRow;
    for (i32 slot = 0; slot < 10; ++slot) {
      bool expected = (x == 1 && y == 2 && slot == 3) || (x == 4 && y == 0 && slot == 0);
      EXPECT_EQ(g_mTiles[m].presence[slot], expected ? 1 : 0) << x << "," << y << " slot " << slot;
    }
  }
}

}  // namespace
