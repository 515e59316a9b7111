// Control of the battlefield on the 30 x 30 test map (10 x 10 regions): the control grid
// from the scenario or the holders, home edges and side zones, the transfer of locations
// at a cohesion collapse, the settling of region control, and the force balance.
#include "battle_fixture.h"
#include "data/battle.h"
#include "data/map.h"
#include "data/tables.h"
#include "map_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>

namespace {

constexpr i32 Cell(i32 x, i32 y) { return x * kControlGridRows + y; }

class Zones : public ::testing::Test {
 protected:
  void SetUp() override {
    MapHeader header{};
    ASSERT_EQ(Map_ReadMapHeader(sample_.MapPath("ProvingGround").c_str(), &header), 1);
    map_.Build(header.width, header.height, 0);
    ASSERT_EQ(g_mapWidth, 30);
    ASSERT_EQ(g_mapHeight, 30);
    battle_ = std::make_unique<Battle>();
    std::memset(battle_.get(), 0, sizeof(Battle));
    battle_->mapBlock.mapWidth = header.width;
    battle_->mapBlock.mapHeight = header.height;
    battle_->holderCodes = holders_;
    std::memset(holders_, 10, sizeof holders_);
    savedBattle_ = g_battle;
    g_battle = battle_.get();
    savedScenario_ = g_battleScenario;
    g_battleScenario = nullptr;
    savedState_ = g_gameState;
    state_.sidePlayerCount[0] = state_.sidePlayerCount[1] = 1;
    g_gameState = &state_;
    savedSides_ = g_numSides;
    g_numSides = 2;
  }
  void TearDown() override {
    g_battle = savedBattle_;
    g_battleScenario = savedScenario_;
    g_gameState = savedState_;
    g_numSides = savedSides_;
    std::memset(g_forceMorale, 0, sizeof g_forceMorale);
    std::memset(g_victoryValues, 0, sizeof g_victoryValues);
  }

  void Location(i32 i, i32 x, i32 y, i32 value, u8 holder) {
    battle_->mapBlock.locations[i] = VictoryLocation{x, y, value, {}, 0};
    holders_[i] = holder;
  }
  MTile& Region(i32 x, i32 y) { return g_mTiles[y * 10 + x]; }
  void Hold(i32 x, i32 y, i32 side) { Region(x, y).presence[side] = 1; }

  map_test::SampleData sample_;
  map_test::MapFixture map_;
  std::unique_ptr<Battle> battle_;
  u8 holders_[kVictoryLocations];
  GameState state_{};
  BattleScenario scenario_;
  Battle* savedBattle_ = nullptr;
  BattleScenario* savedScenario_ = nullptr;
  GameState* savedState_ = nullptr;
  i32 savedSides_ = 2;
};

// ---------------------------------------------------------------------------
// Filling the grid

TEST_F(Zones, AScenarioWithoutCellsLeavesEveryRegionNeutralAndTheRestAsItWas) {
  g_battleScenario = &scenario_;
  u8 grid[kControlGridCells];
  std::memset(grid, 7, sizeof grid);
  battle_->forcedLocation[0] = battle_->forcedLocation[1] = 3;
  Battle_FillControlGrid(grid, &battle_->mapBlock, holders_);
  for (i32 x = 0; x < kControlGridColumns; ++x)
    for (i32 y = 0; y < kControlGridRows; ++y)
      ASSERT_EQ(grid[Cell(x, y)], x < 10 && y < 10 ? 10 : 7) << x << "," << y;
  EXPECT_EQ(battle_->forcedLocation[0], 255);
  EXPECT_EQ(battle_->forcedLocation[1], 255);
}

TEST_F(Zones, ScenarioCellsWriteTheirCodesAndABadCodeBecomesNeutralInTheList) {
  g_battleScenario = &scenario_;
  scenario_.SetControlCell(1, 9, 9);
  scenario_.SetControlCell(5, 4, 4);
  scenario_.SetControlCell(0, 2, 3);
  scenario_.SetControlCell(0, 10, 0);  // off the map
  u8 grid[kControlGridCells];
  std::memset(grid, 7, sizeof grid);
  Battle_FillControlGrid(grid, &battle_->mapBlock, holders_);
  EXPECT_EQ(grid[Cell(9, 9)], 1);
  EXPECT_EQ(grid[Cell(4, 4)], 10);
  ASSERT_NE(scenario_.FindControlCell(4, 4), nullptr);
  EXPECT_EQ(scenario_.FindControlCell(4, 4)->code, 10);
  EXPECT_EQ(grid[Cell(2, 3)], 0);
  EXPECT_EQ(grid[Cell(10, 0)], 7);
  EXPECT_EQ(grid[Cell(0, 0)], 10);
}

TEST_F(Zones, WithThreePlayersACodeMustBeASlotSideCode) {
  g_battleScenario = &scenario_;
  g_numSides = 3;
  for (i32 p = 0; p < 10; ++p) state_.slotSide[p] = static_cast<u32>(p < 3 ? p + 2 : 2);
  scenario_.SetControlCell(4, 0, 0);
  scenario_.SetControlCell(1, 1, 1);  // not a slot side code now
  u8 grid[kControlGridCells] = {};
  Battle_FillControlGrid(grid, &battle_->mapBlock, holders_);
  EXPECT_EQ(grid[Cell(0, 0)], 4);
  EXPECT_EQ(grid[Cell(1, 1)], 10);
  EXPECT_EQ(scenario_.FindControlCell(1, 1)->code, 10);
}

TEST_F(Zones, WithoutAScenarioTheHoldersOfUsedLocationsOnTheMapAreWritten) {
  Location(0, 1, 1, 50, 1);
  Location(1, 12, 0, 50, 0);  // off the map
  Location(2, 3, 3, 0, 0);    // not in use
  Location(3, 5, 5, 100, 10);
  Location(4, 8, 2, 200, 0);
  u8 grid[kControlGridCells];
  std::memset(grid, 7, sizeof grid);
  Battle_FillControlGrid(grid, &battle_->mapBlock, holders_);
  EXPECT_EQ(grid[Cell(1, 1)], 1);
  EXPECT_EQ(grid[Cell(8, 2)], 0);
  EXPECT_EQ(grid[Cell(3, 3)], 10);
  EXPECT_EQ(grid[Cell(5, 5)], 10);
  EXPECT_EQ(grid[Cell(12, 0)], 7);
}

TEST_F(Zones, TheWholeMapGoesToOneCodeAndSoDoValuedLocations) {
  g_victoryValues[2] = 100;
  holders_[2] = 10;
  holders_[3] = 10;  // no scenario value: kept
  Battle_AssignWholeMap(battle_.get(), 0, 1);
  for (u8 cell : battle_->workGrid) ASSERT_EQ(cell, 1);
  EXPECT_EQ(holders_[2], 1);
  EXPECT_EQ(holders_[3], 10);
}

TEST_F(Zones, HoldersAreTakenFromTheWorkingGrid) {
  Location(0, 2, 7, 50, 10);
  Location(1, 4, 4, 0, 10);  // not in use
  battle_->workGrid[Cell(2, 7)] = 0;
  battle_->workGrid[Cell(4, 4)] = 1;
  Battle_HoldersFromGrid(battle_.get());
  EXPECT_EQ(holders_[0], 0);
  EXPECT_EQ(holders_[1], 10);
}

// ---------------------------------------------------------------------------
// Home edges and side zones (W = H = 30, 10 x 10 regions)

struct EntryCase {
  const char* name;
  i32 side;
  // Up to three locations: x, y, value, holder.
  i32 locations[3][4];
  u8 edge;
  i32 columns[2];
  i32 rows[2];
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EntryPoints : public Zones, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryPoints, GiveTheEdgeAndZone) {
  const EntryCase& c = GetParam();
  for (i32 i = 0; i < 3; ++i)
    Location(i, c.locations[i][0], c.locations[i][1], c.locations[i][2],
             static_cast<u8>(c.locations[i][3]));
  Battle_ChooseEntryPoints(battle_.get());
  EXPECT_EQ(g_homeEdgeDirection[c.side], c.edge);
  EXPECT_EQ(battle_->zoneX[c.side][0], c.columns[0]);
  EXPECT_EQ(battle_->zoneX[c.side][1], c.columns[1]);
  EXPECT_EQ(battle_->zoneY[c.side][0], c.rows[0]);
  EXPECT_EQ(battle_->zoneY[c.side][1], c.rows[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntryPoints,
    ::testing::Values(
        // (9, 0) is the north-east corner region: the last five columns and rows 0..4.
        EntryCase{"OpforAtTheNorthEastCorner", 1, {{9, 0, 50, 1}, {0, 0, 0, 10}, {0, 0, 0, 10}},
                  1, {25, 29}, {0, 4}},
        // No location: x 0 and y 10 / 2 = 5, the west edge; rows 3 * 5 - 3 .. 3 * 5 + 5.
        EntryCase{"ArmyWithoutALocation", 0, {{0, 0, 0, 10}, {0, 0, 0, 10}, {0, 0, 0, 10}}, 6,
                  {0, 0}, {12, 20}},
        // x = 9, y = 5: the east edge, column 29.
        EntryCase{"OpforWithoutALocation", 1, {{0, 0, 0, 10}, {0, 0, 0, 10}, {0, 0, 0, 10}}, 2,
                  {29, 29}, {12, 20}},
        // Another side's location, or one of another value, is not a reference.
        EntryCase{"OpforIgnoresArmyAndOtherValues", 1,
                  {{9, 0, 50, 0}, {9, 9, 100, 1}, {0, 0, 0, 10}}, 2, {29, 29}, {12, 20}},
        // Army takes the smallest x: (2, 0), the north edge, columns 3..11, row 0.
        EntryCase{"ArmyTakesTheWestmost", 0, {{4, 0, 50, 0}, {2, 0, 50, 0}, {6, 9, 50, 0}}, 0,
                  {3, 11}, {0, 0}},
        // OPFOR the largest: (6, 9), the south edge, columns 15..23, row 29.
        EntryCase{"OpforTakesTheEastmost", 1, {{4, 0, 50, 1}, {6, 9, 50, 1}, {2, 0, 50, 1}}, 4,
                  {15, 23}, {29, 29}},
        // Equal x: the lower index, (0, 2): west, rows 3..11.
        EntryCase{"EqualColumnsTakeTheLowerIndex", 0,
                  {{5, 5, 0, 10}, {0, 2, 50, 0}, {0, 7, 50, 0}}, 6, {0, 0}, {3, 11}},
        // (1, 0): columns 0 .. 8, the first clipped from 3 * 1 - 3 = 0 (no clip needed).
        EntryCase{"NorthNextToTheCorner", 0, {{1, 0, 50, 0}, {0, 0, 0, 10}, {0, 0, 0, 10}}, 0,
                  {0, 8}, {0, 0}},
        // (8, 9): south, columns 21 .. 29 (29 = 3 * 8 + 5).
        EntryCase{"SouthNextToTheCorner", 1, {{8, 9, 50, 1}, {0, 0, 0, 10}, {0, 0, 0, 10}}, 4,
                  {21, 29}, {29, 29}},
        // The north-west corner and the interior both give 7: columns and rows 0..4.
        EntryCase{"NorthWestCorner", 0, {{0, 0, 50, 0}, {0, 0, 0, 10}, {0, 0, 0, 10}}, 7,
                  {0, 4}, {0, 4}},
        EntryCase{"Interior", 1, {{5, 5, 50, 1}, {0, 0, 0, 10}, {0, 0, 0, 10}}, 7, {0, 4},
                  {0, 4}},
        EntryCase{"SouthEastCorner", 0, {{9, 9, 50, 0}, {0, 0, 0, 10}, {0, 0, 0, 10}}, 3,
                  {25, 29}, {25, 29}},
        EntryCase{"SouthWestCorner", 1, {{0, 9, 50, 1}, {0, 0, 0, 10}, {0, 0, 0, 10}}, 5,
                  {0, 4}, {25, 29}}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

// A map whose sides are not whole regions: W = 31, H = 29 give 10 x 9 regions; OPFOR
// without a location takes (9, 9 / 2 = 4), the east edge at column 30, rows 9 .. 17.
TEST_F(Zones, AMapOfAnotherSizeUsesItsOwnEdges) {
  g_mapWidth = 31;
  g_mapHeight = 29;
  Battle_ChooseEntryPoints(battle_.get());
  g_mapWidth = g_mapHeight = 30;
  EXPECT_EQ(g_homeEdgeDirection[1], 2);
  EXPECT_EQ(battle_->zoneX[1][0], 30);
  EXPECT_EQ(battle_->zoneX[1][1], 30);
  EXPECT_EQ(battle_->zoneY[1][0], 9);
  EXPECT_EQ(battle_->zoneY[1][1], 17);
  EXPECT_EQ(g_homeEdgeDirection[0], 6);
  EXPECT_EQ(battle_->zoneY[0][0], 9);
}

// ---------------------------------------------------------------------------
// The collapse transfer

class Collapse : public Zones {
 protected:
  void SetUp() override {
    Zones::SetUp();
    battle_->status = 9;
    for (i32 p = 0; p < kMaxPlayers; ++p) battle_->forceMoraleStart[p] = 200;
  }
  // Player p keeps pct percent of its force morale.
  void Keeps(i32 p, i32 pct) { g_forceMorale[p] = 2 * pct; }
};

TEST_F(Collapse, OnlyACollapseMovesLocations) {
  battle_->status = 2;
  battle_->locationsLost[0] = battle_->locationsLost[1] = 4;
  Location(0, 1, 1, 50, 0);
  Keeps(0, 10);
  Keeps(1, 90);
  Battle_TransferLocationsOnCollapse(battle_.get());
  EXPECT_EQ(battle_->locationsLost[0], 0);
  EXPECT_EQ(battle_->locationsLost[1], 0);
  EXPECT_EQ(holders_[0], 0);
  EXPECT_EQ(battle_->status, 2);
}

TEST_F(Collapse, ALoserAtNothingGivesUpEverything) {
  Location(0, 1, 1, 50, 0);
  Location(1, 2, 2, 50, 0);
  Location(2, 8, 8, 50, 1);
  Keeps(0, 0);
  Keeps(1, 60);
  Battle_TransferLocationsOnCollapse(battle_.get());
  EXPECT_EQ(battle_->locationsLost[0], 2);
  EXPECT_EQ(battle_->locationsLost[1], 0);
  EXPECT_EQ(battle_->status, 12);
  EXPECT_EQ(holders_[0], 0);  // the status scores them; no region changes hands here
  EXPECT_EQ(Region(1, 1).presence[1], 0);
}

TEST_F(Collapse, ATieMakesArmyTheLoser) {
  Location(0, 1, 1, 50, 0);
  Location(1, 8, 8, 50, 1);
  Keeps(0, 50);
  Keeps(1, 50);
  Battle_TransferLocationsOnCollapse(battle_.get());
  EXPECT_EQ(battle_->locationsLost[0], 1);
  EXPECT_EQ(battle_->status, 12);  // one to give, one held: all of it
}

// OPFOR loses by d = 30 (60 % against 90 %): two of its three locations go, the two
// nearest to the Army's one at (0, 0): (2, 0) at 6 tiles and (0, 3) at 9 tiles; (9, 9) stays.
TEST_F(Collapse, TheNearestLocationsGoFirst) {
  battle_->status = 10;
  Location(0, 9, 9, 50, 1);
  Location(1, 0, 3, 50, 1);
  Location(2, 0, 0, 50, 0);
  Location(3, 2, 0, 50, 1);
  Keeps(0, 90);
  Keeps(1, 60);
  Battle_TransferLocationsOnCollapse(battle_.get());
  EXPECT_EQ(battle_->locationsLost[1], 2);
  EXPECT_EQ(battle_->locationsLost[0], 0);
  EXPECT_EQ(battle_->status, 10);
  EXPECT_EQ(holders_[3], 10);
  EXPECT_EQ(holders_[1], 10);
  EXPECT_EQ(holders_[0], 1);
  EXPECT_EQ(holders_[2], 0);
  // The 3 x 3 block around (2, 0), held to the map: columns 1..3, rows 0..1.
  for (i32 x = 0; x < 10; ++x)
    for (i32 y = 0; y < 10; ++y) {
      const bool around20 = x >= 1 && x <= 3 && y <= 1;
      const bool around03 = x <= 1 && y >= 2 && y <= 4;
      EXPECT_EQ(Region(x, y).presence[0], around20 || around03 ? 1 : 0) << x << "," << y;
    }
}

TEST_F(Collapse, ASmallMarginGivesUpOne) {
  Location(0, 9, 9, 50, 1);
  Location(1, 0, 3, 50, 1);
  Location(2, 0, 0, 50, 0);
  Location(3, 2, 0, 50, 1);
  Keeps(0, 85);
  Keeps(1, 60);  // d = 25
  Battle_TransferLocationsOnCollapse(battle_.get());
  EXPECT_EQ(battle_->locationsLost[1], 1);
  EXPECT_EQ(holders_[3], 10);
  EXPECT_EQ(holders_[1], 1);
}

// Army's players keep 80 % and 40 %, OPFOR's one 70 %. The mean of 80 and 40 is 60: Army
// loses by 10 and gives up one location. Dividing after each player would make it
// (80 / 2 + 40) / 2 = 40 and cost two.
TEST_F(Collapse, ASideIsTheMeanOfItsPlayers) {
  state_.networkGame = 1;
  state_.playerSide[0] = 0;
  state_.playerSide[1] = 1;
  state_.playerSide[2] = 0;
  state_.sidePlayerCount[0] = 2;
  g_numSides = 3;
  Location(0, 0, 0, 50, 0);
  Location(1, 5, 0, 50, 0);
  Location(2, 9, 0, 50, 0);
  Location(3, 9, 9, 50, 1);
  Keeps(0, 80);
  Keeps(1, 70);
  Keeps(2, 40);
  Battle_TransferLocationsOnCollapse(battle_.get());
  EXPECT_EQ(battle_->locationsLost[0], 1);
  EXPECT_EQ(holders_[2], 10);  // the nearest to (9, 9)
  EXPECT_EQ(holders_[1], 0);
}

// A player whose force morale started at 0 counts 0 %: OPFOR at 0 gives up everything.
TEST_F(Collapse, AForceThatStartedAtNothingCountsNothing) {
  battle_->forceMoraleStart[1] = 0;
  g_forceMorale[1] = 5;
  Location(0, 8, 8, 50, 1);
  Location(1, 0, 0, 50, 0);
  Keeps(0, 40);
  Battle_TransferLocationsOnCollapse(battle_.get());
  EXPECT_EQ(battle_->locationsLost[1], 1);
  EXPECT_EQ(battle_->status, 13);
}

// ---------------------------------------------------------------------------
// Settling region control

TEST_F(Zones, AnEndStatusGivesEveryRegionToItsWinner) {
  Hold(3, 3, 0);
  battle_->status = 4;  // Army fled
  std::memset(battle_->settings.controlGrid, 7, sizeof battle_->settings.controlGrid);
  Battle_SettleRegionControl(battle_.get());
  for (i32 x = 0; x < kControlGridColumns; ++x)
    for (i32 y = 0; y < kControlGridRows; ++y) {
      ASSERT_EQ(battle_->settings.controlGrid[Cell(x, y)], x < 10 && y < 10 ? 1 : 10) << x << "," << y;
      ASSERT_EQ(battle_->workGrid[Cell(x, y)], battle_->settings.controlGrid[Cell(x, y)]);
    }
  EXPECT_EQ(Region(3, 3).presence[0], 0);
}

// The north-west corner region has three neighbours; all held by one side, it passes to
// that side. OPFOR's corner surrounded by Army becomes Army's; nothing else moves, twice.
TEST_F(Zones, ARegionSurroundedByTheOtherSidePassesToIt) {
  battle_->status = 1;
  Hold(0, 0, 1);
  Hold(1, 0, 0);
  Hold(0, 1, 0);
  Hold(1, 1, 0);
  Hold(6, 6, 0);
  Hold(6, 6, 1);  // both present: nobody's
  Battle_SettleRegionControl(battle_.get());
  Battle_SettleRegionControl(battle_.get());
  for (i32 x = 0; x < 10; ++x)
    for (i32 y = 0; y < 10; ++y)
      EXPECT_EQ(battle_->settings.controlGrid[Cell(x, y)], x <= 1 && y <= 1 ? 0 : 10)
          << x << "," << y;
  EXPECT_EQ(Region(6, 6).presence[0], 0);
  EXPECT_EQ(Region(6, 6).presence[1], 0);
}

// An empty region goes to OPFOR on numbers alone (three neighbours against none), but to
// Army only with four strong neighbours: (1, 1) next to OPFOR's (0, 0), (1, 0), (0, 1) is
// OPFOR's; next to Army's three it stays nobody's.
TEST_F(Zones, NumbersAloneWinAnEmptyRegionForOpforOnly) {
  battle_->status = 1;
  Hold(0, 0, 1);
  Hold(1, 0, 1);
  Hold(0, 1, 1);
  Hold(9, 9, 0);
  Hold(8, 9, 0);
  Hold(9, 8, 0);
  Battle_SettleRegionControl(battle_.get());
  EXPECT_EQ(battle_->settings.controlGrid[Cell(1, 1)], 1);
  EXPECT_EQ(battle_->settings.controlGrid[Cell(8, 8)], 10);
  EXPECT_EQ(battle_->settings.controlGrid[Cell(9, 9)], 0);
}

// The eight tiles round region (2, 2)'s centre tile (7, 7), each its infantry defence
// over 170 truncated; the centre itself does not count.
TEST_F(Zones, ARegionIsDefensibleAboveTwoWholeSteps) {
  auto tile = [](i32 column, i32 row) -> MapTile& { return g_mapTiles[row * 30 + column]; };
  tile(7, 7).defence[0] = 1000;
  tile(6, 6).defence[0] = 170;
  tile(8, 8).defence[0] = 170;
  for (auto [c, r] : {std::pair{7, 6}, {8, 6}, {6, 7}, {8, 7}, {6, 8}, {7, 8}})
    tile(c, r).defence[0] = 169;
  EXPECT_FALSE(Map_IsRegionDefensible(2, 2));  // 1 + 1 + six times 0
  tile(7, 6).defence[0] = 340;
  EXPECT_TRUE(Map_IsRegionDefensible(2, 2));  // 1 + 1 + 2
  EXPECT_FALSE(Map_IsRegionDefensible(1, 1));
}

TEST_F(Zones, RegionsAroundALocationChangeHands) {
  Location(5, 0, 0, 50, 0);
  for (i32 x = 0; x < 3; ++x)
    for (i32 y = 0; y < 3; ++y) Hold(x, y, 0);
  Map_GiveRegionsAround(battle_.get(), 5, 0);
  for (i32 x = 0; x < 3; ++x)
    for (i32 y = 0; y < 3; ++y) {
      const bool around = x <= 1 && y <= 1;
      EXPECT_EQ(Region(x, y).presence[0], around ? 0 : 1) << x << "," << y;
      EXPECT_EQ(Region(x, y).presence[1], around ? 1 : 0) << x << "," << y;
    }
}

// The counters, points and result code are cleared; the scores come from the scoring and
// each start score is its score.
TEST_F(Zones, ResultRecordsStartAgainFromTheScoring) {
  i32 records[2][11];
  for (auto& record : records)
    for (i32& word : record) word = 77;
  g_pendingHooks.clear();
  Battle_ResetResultRecords(records[0], records[1]);
  for (auto& record : records)
    for (i32 w = 0; w < 11; ++w) EXPECT_EQ(record[w], 0) << w;  // no location is in use
  EXPECT_EQ(g_pendingHooks, "");
}

// ---------------------------------------------------------------------------
// The map summary

class MapSummaryOf : public Zones {
 protected:
  void SetUp() override {
    Zones::SetUp();
    g_battleScenario = &scenario_;
    EngagementHead head{};
    head.version = 20060511;
    scenario_.SetHead(head);
    scenario_.AddVictoryLocation(VictoryLocation{1, 2, 50, "Hill", 0});
    scenario_.AddVictoryLocation(VictoryLocation{3, 4, 250, "Ford", 0});
    scenario_.AddVictoryLocation(VictoryLocation{5, 6, 100, "Mill", 0});
    scenario_.SetMapName("ProvingGround");
    state_.localSide = 1;
    state_.localPlayer = 3;
    summary_ = std::make_unique<MapSummary>();
  }
  std::unique_ptr<MapSummary> summary_;
};

TEST_F(MapSummaryOf, AScenarioWithoutABattleShowsTheLocalSideEverywhere) {
  EXPECT_TRUE(Map_FillMapSummary(nullptr, summary_.get(), 0));
  EXPECT_EQ(summary_->version, 20060511u);
  EXPECT_EQ(summary_->locations[0].value, 50);
  EXPECT_EQ(summary_->locations[1].value, 0);  // above 200
  EXPECT_EQ(summary_->locations[1].x, 3);
  EXPECT_EQ(summary_->locations[2].value, 100);
  EXPECT_EQ(summary_->locations[3].value, 0);
  EXPECT_STREQ(summary_->mapName, "ProvingGround");
  EXPECT_EQ(summary_->header.width, 30);
  EXPECT_EQ(summary_->header.height, 30);
  for (u8 h : summary_->holders) ASSERT_EQ(h, 1);
  for (u8 cell : summary_->grid) ASSERT_EQ(cell, 3);
}

TEST_F(MapSummaryOf, ABattleWithForcesShowsItsHoldersAndWorkingGrid) {
  battle_->engagement.forceSource[0] = 0;
  holders_[2] = 0;
  holders_[5] = 1;
  battle_->workGrid[Cell(4, 5)] = 1;
  EXPECT_TRUE(Map_FillMapSummary(battle_.get(), summary_.get(), 0));
  EXPECT_EQ(summary_->holders[2], 0);
  EXPECT_EQ(summary_->holders[5], 1);
  EXPECT_EQ(summary_->holders[0], 10);
  EXPECT_EQ(summary_->grid[Cell(4, 5)], 1);
  EXPECT_EQ(summary_->grid[Cell(0, 0)], 0);
  battle_->engagement.forceSource[0] = -1;  // no forces: the local side again
  EXPECT_TRUE(Map_FillMapSummary(battle_.get(), summary_.get(), 0));
  for (u8 h : summary_->holders) ASSERT_EQ(h, 1);
  EXPECT_EQ(summary_->grid[Cell(4, 5)], 1);
}

// ---------------------------------------------------------------------------
// Force balance of an old engagement: requisition ids 7 (value 140), 22 (300), 8 (60).

struct BalanceCase {
  const char* name;
  u32 version;
  i32 army[2];
  i32 opfor[2];
  i32 rating;
};
void PrintTo(const BalanceCase& c, std::ostream* os) { *os << c.name; }

class ForceBalance : public battle_test::BattleData,
                     public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(ForceBalance, RatesTheRatio) {
  const BalanceCase& c = GetParam();
  BattleGroup groups[2] = {};
  for (BattleGroup& g : groups)
    for (i32& slot : g.slots) slot = -1;
  for (i32 i = 0; i < 2; ++i) {
    groups[0].slots[i] = c.army[i];
    groups[1].slots[i] = c.opfor[i];
  }
  BattleGroup* saved = g_battleGroups;
  const i32 savedCount = g_battleGroupCount;
  g_battleGroups = groups;
  g_battleGroupCount = 2;
  EngagementEntry army{0, 0, 0, 0};
  EngagementEntry opfor[2] = {{1, 0, 0, 0}, {7, 0, 0, 0}};  // group 7 does not exist
  EngagementRecord record{};
  record.version = c.version;
  record.entryCount[0] = 1;
  record.entryCount[1] = 2;
  record.entries[0] = &army;
  record.entries[1] = opfor;
  EXPECT_EQ(Battle_RateForceBalance(record), c.rating);
  g_battleGroups = saved;
  g_battleGroupCount = savedCount;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForceBalance,
    ::testing::Values(
        BalanceCase{"CurrentEngagement", 20060511, {7, 22}, {8, -1}, 10},
        BalanceCase{"EqualValues", 20060228, {22, -1}, {22, -1}, 7},  // r = 1: band 2
        BalanceCase{"ArmyTwice", 20060228, {22, 22}, {22, -1}, 15},  // 600 / 300 = 2.0: band 5
        BalanceCase{"OpforMoreThanTwice", 20060228, {8, -1}, {7, -1}, 4},  // 140 / 60 = 2.33: band 5
        BalanceCase{"ArmyAlone", 20060228, {8, -1}, {-1, -1}, 19},
        BalanceCase{"NobodyAtAll", 20060228, {-1, -1}, {-1, -1}, 0},
        BalanceCase{"JustAhead", 20060228, {7, 8}, {7, -1}, 13}),  // 200 / 140 = 1.43: band 3
    [](const ::testing::TestParamInfo<BalanceCase>& info) { return info.param.name; });

}  // namespace
