// What the elements loader prepares besides the element table: the map effect spots, the
// timed terrain events and the tile rings; and the release of the per-battle blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/errors_fixture.h"
#include "data/map.h"
#include "data/setup.h"
#include "data/tables.h"
#include "sim/sim.h"
#include "view/view.h"

namespace {

using report_test::GameRun;

void FreeEffectTables() {
  std::free(g_timedTerrainEvents);
  std::free(g_effectSlots);
  g_timedTerrainEvents = nullptr;
  g_effectSlots = nullptr;
}

void ExpectSlotFree(const EffectSlot& slot, int i) {
  EXPECT_EQ(slot.tile, 0xFFFFFFFFu) << "slot " << i;
  EXPECT_EQ(slot.subElement, 255) << "slot " << i;
  EXPECT_EQ(slot.level, 0) << "slot " << i;
  EXPECT_EQ(slot.startLevel, 0) << "slot " << i;
  EXPECT_EQ(slot.spread, 0u) << "slot " << i;
  EXPECT_EQ(slot.extra, 0) << "slot " << i;
  EXPECT_EQ(slot.kind, 0) << "slot " << i;
  EXPECT_EQ(slot.timeLeft, 0) << "slot " << i;
  EXPECT_EQ(slot.lifetime, 0) << "slot " << i;
}

class ElementLoaderEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeEffectTables();
    std::memset(g_tileRings, 0, sizeof g_tileRings);
    ASSERT_TRUE(run_.Start());
    ASSERT_TRUE(run_.OpenDataFolders());
    ASSERT_TRUE(run_.InstallSampleTables());
  }
  void TearDown() override {
    Tbl_FreeDataTables();
    FreeEffectTables();
  }


  GameRun run_;
};

TEST_F(ElementLoaderEffects, LoadingTheSampleTablesPreparesBothTablesWithEverySlotFree) {
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  EXPECT_TRUE(run_.Boxes().empty());
  ASSERT_NE(g_effectSlots, nullptr);
  ASSERT_NE(g_timedTerrainEvents, nullptr);
  // Every entry is read, the last ones too: a shorter block trips the address sanitizer.
  for (int i = 0; i < kEffectSlotCount; ++i) ExpectSlotFree(g_effectSlots[i], i);
  for (int i = 0; i < kTimedTerrainEventCount; ++i) {
    const TimedTerrainEvent& e = g_timedTerrainEvents[i];
    EXPECT_EQ(e.tile, 0u) << i;
    EXPECT_EQ(e.subElement, 0) << i;
    EXPECT_EQ(e.level, 0) << i;
    EXPECT_EQ(e.explodeKind | e.crater | e.rubble | e.crush | e.extra, 0) << i;
    EXPECT_EQ(e.time, 0) << i;
  }
  EXPECT_EQ(g_tileRings[1].count, 8);
  EXPECT_EQ(g_tileRings[3].count, 24);
}

// A reload gives fresh blocks with every slot free again; the old blocks are freed, or the
// leak sanitizer reports them at exit.
TEST_F(ElementLoaderEffects, ASecondLoadStartsAgainFromFreeSlots) {
  ASSERT_EQ(Tbl_LoadElements(), 1);
  g_effectSlots[0].tile = 7;
  g_effectSlots[0].level = 5;
  g_effectSlots[kEffectSlotCount - 1].kind = 1;
  g_timedTerrainEvents[kTimedTerrainEventCount - 1].time = 900;
  ASSERT_EQ(Tbl_LoadElements(), 1);
  ASSERT_NE(g_effectSlots, nullptr);
  ExpectSlotFree(g_effectSlots[0], 0);
  ExpectSlotFree(g_effectSlots[kEffectSlotCount - 1], kEffectSlotCount - 1);
  EXPECT_EQ(g_timedTerrainEvents[kTimedTerrainEventCount - 1].time, 0);
}

// The rings and both tables come before the rows: a broken element file still leaves them.
TEST_F(ElementLoaderEffects, TheTablesAndRingsPrecedeTheRows) {
  ASSERT_TRUE(tqvm_test::WriteFile(run_.base() / "elements.txt", "0\n"));
  EXPECT_EQ(Tbl_LoadElements(), -1);
  EXPECT_EQ(run_.Boxes().size(), 1u);
  EXPECT_EQ(g_tileRings[2].count, 16);
  ASSERT_NE(g_effectSlots, nullptr);
  ASSERT_NE(g_timedTerrainEvents, nullptr);
  ExpectSlotFree(g_effectSlots[kEffectSlotCount - 1], kEffectSlotCount - 1);
}

TEST(EffectSlotReset, IgnoresIndicesOutsideTheTableAndAMissingTable) {
  FreeEffectTables();
  Weap_ResetEffectSlot(0);  // no table yet: nothing to touch
  g_effectSlots = static_cast<EffectSlot*>(std::calloc(kEffectSlotCount, sizeof(EffectSlot)));
  ASSERT_NE(g_effectSlots, nullptr);
  Weap_ResetEffectSlot(-1);
  Weap_ResetEffectSlot(kEffectSlotCount);
  for (int i = 0; i < kEffectSlotCount; ++i) EXPECT_EQ(g_effectSlots[i].tile, 0u) << i;
  g_effectSlots[3].level = 4;
  g_effectSlots[3].timeLeft = 300;
  Weap_ResetEffectSlot(3);
  ExpectSlotFree(g_effectSlots[3], 3);
  EXPECT_EQ(g_effectSlots[4].tile, 0u);
  FreeEffectTables();
}

// The release frees the unit arrays of every player and the map, and may run twice.
TEST(ScenarioRelease, FreesTheUnitArraysAndTheMapAndMayRunTwice) {
  for (int player : {0, kMaxPlayers - 1}) {
    g_soldiers[player] = static_cast<Soldier*>(std::calloc(3, sizeof(Soldier)));
    g_soldierCount[player] = 3;
    g_teams[player] = static_cast<Team*>(std::calloc(2, sizeof(Team)));
    g_teamCount[player] = 2;
    g_teamCapacity[player] = 4;
    g_vehicles[player] = static_cast<Vehicle*>(std::calloc(1, sizeof(Vehicle)));
    g_vehicleCount[player] = 1;
  }
  g_mapTileCount = 4;
  g_mapTiles = static_cast<MapTile*>(std::calloc(4, sizeof(MapTile)));
  g_mTileCount = 1;
  g_mTiles = static_cast<MTile*>(std::calloc(1, sizeof(MTile)));

  SCN_ReleaseScenarioData();
  for (int player = 0; player < kMaxPlayers; ++player) {
    EXPECT_EQ(g_soldiers[player], nullptr) << player;
    EXPECT_EQ(g_teams[player], nullptr) << player;
    EXPECT_EQ(g_vehicles[player], nullptr) << player;
    EXPECT_EQ(g_soldierCount[player], 0) << player;
    EXPECT_EQ(g_teamCount[player], 0) << player;
    EXPECT_EQ(g_teamCapacity[player], 0) << player;
    EXPECT_EQ(g_vehicleCount[player], 0) << player;
  }
  EXPECT_EQ(g_mapTiles, nullptr);
  EXPECT_EQ(g_mTiles, nullptr);
  EXPECT_EQ(g_mapTileCount, 0);
  EXPECT_EQ(g_mTileCount, 0);
  SCN_ReleaseScenarioData();  // a second run finds nothing to free
  EXPECT_EQ(g_mapTiles, nullptr);
}

}  // namespace
