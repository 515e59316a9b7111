// Loading the Battle's map: the file named after the Battle's map, then each region's
// presence from the Battle's control grid.
#include "data/data.h"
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
    const fs::path data(tqvm_test::EnvOr("TQVM_DATA_DIR"));
    tables_ = (data / "tables").string() + "/";
    maps_ = (data / "maps").string() + "/";
    savedTables_ = g_pathBuffers[0];
    savedMaps_ = g_pathBuffers[1];
    g_pathBuffers[0] = tables_.data();
    g_pathBuffers[1] = maps_.data();
    ASSERT_EQ(Tbl_LoadElements(), 1);
    battle_ = std::make_unique<Battle>();
    std::memset(battle_.get(), 0, sizeof(Battle));
    std::memset(battle_->controlGrid, 10, sizeof battle_->controlGrid);
  }
  void TearDown() override {
    Map_FreeMapTiles();
    g_pathBuffers[0] = savedTables_;
    g_pathBuffers[1] = savedMaps_;
  }

  std::string tables_, maps_;
  char* savedTables_ = nullptr;
  char* savedMaps_ = nullptr;
  std::unique_ptr<Battle> battle_;
};

TEST_F(BattleMapLoad, PresenceFollowsTheControlGrid) {
  std::strcpy(battle_->mapName, "ProvingGround");
  battle_->controlGrid[1 * kControlGridRows + 2] = 3;  // region (1, 2): player slot 3
  battle_->controlGrid[4 * kControlGridRows + 0] = 0;  // region (4, 0): player slot 0
  battle_->controlGrid[5 * kControlGridRows + 5] = 11;  // not a slot: nobody
  char path[260];
  ASSERT_EQ(Map_LoadMapTiles(battle_.get(), path), 1);
  EXPECT_EQ(std::string(path), maps_ + "ProvingGround.txt");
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
