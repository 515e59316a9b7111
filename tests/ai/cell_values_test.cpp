// The computer's cell values: the build from the zones and the view, the evaluation's
// draws and terms, the weight rows and squares, objectives, the accessors and the
// simulation's best direction.
#include "ai/ai_world.h"
#include "core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Values = std::array<i16, 12>;

// The deployment zones of the test's map, one string per row of cells: a digit is the
// slot whose zone holds the cell, '.' no zone. The region test of the simulation answers
// from it.
std::vector<std::string> g_zoneMap;

bool ZoneAnswer(i32 column, i32 row, i8 slot, u8) {
  if (row < 0 || row >= static_cast<i32>(g_zoneMap.size())) return false;
  const std::string& line = g_zoneMap[static_cast<size_t>(row)];
  if (column < 0 || column >= static_cast<i32>(line.size())) return false;
  const char c = line[static_cast<size_t>(column)];
  return c >= '0' && c <= '9' && c - '0' == slot;
}

class CellValues : public ::testing::Test {
 protected:
  CellValues() : savedSides_(g_numSides), savedSeed_(Rand_GetSeed()) { g_numSides = 2; }
  ~CellValues() override {
    world_.reset();
    g_numSides = savedSides_;
    Rand_SetSeed(savedSeed_);
    SAI_SetBestDirectionAnswer(-128);
  }

  // A map of the zones' size in cells (3 x 3 tiles each) with its grid; the region test
  // reads the zones. Nothing is built yet.
  void MakeMap(std::vector<std::string> zones) {
    world_.reset();  // the old world puts back what it replaced before the new one starts
    g_zoneMap = std::move(zones);
    const i32 rows = static_cast<i32>(g_zoneMap.size());
    const i32 columns = static_cast<i32>(g_zoneMap[0].size());
    world_ = std::make_unique<AiWorld>(3 * columns, 3 * rows);
    g_aiSim.isRegionOpenToSide = ZoneAnswer;
  }
  void Build(std::vector<std::string> zones) {
    MakeMap(std::move(zones));
    Ai_BuildCellValues();
    ASSERT_NE(g_aiCellValues, nullptr);
  }

  static AiCellValue& At(i32 x, i32 y) { return g_aiCellValues[y * g_aiGridWidth + x]; }
  static Values ClassValues(i32 x, i32 y) {
    Values v;
    std::memcpy(v.data(), At(x, y).classValue, sizeof At(x, y).classValue);
    return v;
  }
  static AiLocation Cell(i32 x, i32 y) { return AiWorld::CellCentre(x, y); }
  static void SeeEachOther(i32 ax, i32 ay, i32 bx, i32 by, i32 o, i32 t) {
    const AiLocation a = Cell(ax, ay), b = Cell(bx, by);
    Ai_SetMutualVisibility(&a, &b, 1, o, t);
  }

  std::unique_ptr<AiWorld> world_;
  i32 savedSides_;
  i32 savedSeed_;
};

// The first n numbers the generator gives after the seed; the seed is set again.
std::vector<i32> Draws(i32 seed, i32 n) {
  Rand_SetSeed(seed);
  std::vector<i32> d;
  for (i32 i = 0; i < n; ++i) d.push_back(Rand_Next());
  Rand_SetSeed(seed);
  return d;
}

// The generator's state after n draws from the seed.
i32 StateAfter(i32 seed, i32 n) {
  const i32 saved = Rand_GetSeed();
  Draws(seed, n);
  for (i32 i = 0; i < n; ++i) Rand_Next();
  const i32 state = Rand_GetSeed();
  Rand_SetSeed(saved);
  return state;
}

// A seed whose draw number `index` (from 0) is r modulo 100.
i32 SeedWithPercent(i32 index, i32 r) {
  for (i32 seed = 1;; ++seed) {
    const std::vector<i32> d = Draws(seed, index + 1);
    if (d[static_cast<size_t>(index)] % 100 == r) return seed;
  }
}

// The three band counters the five band draws make when the draws from the seed start at
// `first`: left, centre, right.
std::array<i32, 3> Bands(i32 seed, i32 first) {
  const std::vector<i32> d = Draws(seed, first + 5);
  std::array<i32, 3> band = {0, 0, 0};
  for (i32 i = first; i < first + 5; ++i)
    ++band[static_cast<size_t>(d[static_cast<size_t>(i)] % 3)];
  return band;
}

// A seed from `from` on whose three band counters all differ.
i32 SeedWithDistinctBands(i32 from, i32 first) {
  for (i32 seed = from;; ++seed) {
    const std::array<i32, 3> b = Bands(seed, first);
    if (b[0] != b[1] && b[1] != b[2] && b[0] != b[2]) return seed;
  }
}

// ---------------------------------------------------------------------------
// Unit classes and weight rows

TEST(CellClasses, TaskTypesMapToTheirUnitClass) {
  const i32 expected[21] = {0, 0, 8, 0, 0, 2, 1, 3, 6, 6, 6, 4, 4, 4, 7, 7, 7, 9, 10, 11, 3};
  for (i32 t = 0; t <= 20; ++t) EXPECT_EQ(Ai_TaskTypeClass(t), expected[t]) << "task type " << t;
  EXPECT_EQ(Ai_TaskTypeClass(-1), -1);
  EXPECT_EQ(Ai_TaskTypeClass(21), -1);
}

struct RowCase {
  const char* name;
  i32 row;
  Values times;  // how often each class receives the weight
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class CellWeightRows : public CellValues, public ::testing::WithParamInterface<RowCase> {};

TEST_P(CellWeightRows, AddTheWeightToTheRowsClasses) {
  const RowCase& c = GetParam();
  Build({"0.", ".."});
  const AiLocation cell = Cell(0, 0);
  Ai_AddCellClassValue(&cell, c.row, 0, 5);
  Values expected;
  for (size_t k = 0; k < 12; ++k) expected[k] = static_cast<i16>(5 * c.times[k]);
  EXPECT_EQ(ClassValues(0, 0), expected);
  EXPECT_EQ(At(0, 0).placedWeight, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellWeightRows,
    ::testing::Values(RowCase{"row0", 0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      RowCase{"row1", 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      RowCase{"row3", 3, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      RowCase{"row4", 4, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      RowCase{"row2", 2, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
                      RowCase{"row5", 5, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      RowCase{"row6", 6, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      RowCase{"row7", 7, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
                      RowCase{"row20", 20, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
                      RowCase{"row8", 8, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
                      RowCase{"row9", 9, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
                      RowCase{"row10", 10, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
                      RowCase{"row11", 11, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
                      RowCase{"row13", 13, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
                      RowCase{"row14", 14, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
                      RowCase{"row16", 16, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
                      RowCase{"row17", 17, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
                      RowCase{"row18", 18, {1, 1, 1, 1, 1, 0, 2, 1, 1, 2, 2, 2}},
                      RowCase{"row19", 19, {1, 1, 1, 1, 2, 0, 2, 1, 1, 3, 3, 3}},
                      RowCase{"row22", 22, {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1}},
                      RowCase{"row21", 21, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                      RowCase{"row23", 23, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));

TEST_F(CellValues, AWeightReachesOnlyThePlayersOwnZone) {
  Build({"01", ".."});
  const AiLocation own = Cell(0, 0), other = Cell(1, 0), open = Cell(0, 1);
  Ai_AddCellClassValue(&other, 22, 0, 4);
  Ai_AddCellClassValue(&open, 22, 0, 4);
  EXPECT_EQ(ClassValues(1, 0), Values{});
  EXPECT_EQ(At(1, 0).placedWeight, 0);
  EXPECT_EQ(ClassValues(0, 1), Values{});
  Ai_AddCellClassValue(&own, 22, 0, -3);
  EXPECT_EQ(At(0, 0).classValue[0], -3);
  EXPECT_EQ(At(0, 0).placedWeight, 65533);  // a 16-bit running total
}

// Squares r = 1, 2 with the centre: the centre and the ring at 1 get the weight twice,
// the ring at 2 once; a cell of the other zone none; cells off the map are skipped.
TEST_F(CellValues, SquaresMakeAPyramidInTheZone) {
  Build({"00001", "00000", "00000"});
  const AiLocation corner = Cell(0, 0);
  const AiLocation middle = Cell(2, 1);
  for (i32 r = 1; r <= 2; ++r) Ai_AddClassValueInSquare(3, 6, 0, &middle, r, true);
  EXPECT_EQ(At(2, 1).classValue[1], 6);
  EXPECT_EQ(At(1, 0).classValue[1], 6);
  EXPECT_EQ(At(3, 2).classValue[1], 6);
  EXPECT_EQ(At(0, 0).classValue[1], 3);
  EXPECT_EQ(At(4, 2).classValue[1], 3);
  EXPECT_EQ(At(4, 0).classValue[1], 0);  // slot 1's
  EXPECT_EQ(At(2, 1).placedWeight, 6);

  Ai_AddClassValueInSquare(1, 6, 0, &corner, 1, false);
  EXPECT_EQ(At(0, 0).classValue[1], 3);
  EXPECT_EQ(At(1, 0).classValue[1], 7);
  EXPECT_EQ(At(1, 1).classValue[1], 7);
  EXPECT_EQ(At(0, 1).classValue[1], 4);
}

// ---------------------------------------------------------------------------
// Distances and view counts

struct DistanceCase {
  const char* name;
  i32 fromX, fromY;
  i32 expected;
  i32 nearestX, nearestY;
};
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class CellNearestZone : public CellValues,
                        public ::testing::WithParamInterface<DistanceCase> {};

// Slot 1's zone is the cells (6, 0), (6, 4) and (2, 4). d = (7 (max - min) + 10 min) / 7.
TEST_P(CellNearestZone, OctileInSeventhsTowardZero) {
  const DistanceCase& c = GetParam();
  Build({"......1", ".......", ".......", ".......", "..1...1"});
  const AiLocation from = Cell(c.fromX, c.fromY);
  AiLocation nearest;
  EXPECT_EQ(Ai_NearestZoneCell(&from, 1, &nearest), c.expected);
  EXPECT_EQ(nearest.cellX, c.nearestX);
  EXPECT_EQ(nearest.cellY, c.nearestY);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellNearestZone,
    ::testing::Values(DistanceCase{"mixed_4_1", 1, 0, 4, 2, 4},      // 31 / 7; (6, 0): 5
                      DistanceCase{"straight_2", 6, 2, 2, 6, 0},     // 14 / 7, before (6, 4)
                      DistanceCase{"diagonal_2", 4, 2, 2, 6, 0},     // 20 / 7, three alike
                      DistanceCase{"diagonal_1", 3, 3, 1, 2, 4},     // 10 / 7
                      DistanceCase{"on_the_cell", 6, 4, 0, 6, 4},
                      DistanceCase{"tie_keeps_first", 4, 4, 2, 2, 4},  // (2, 4) and (6, 4)
                      DistanceCase{"mixed_3_1", 3, 1, 3, 6, 0}));       // 24 / 7, (2, 4) too

TEST_F(CellValues, NoZoneCellOfTheSideGivesAThousandAndNoCell) {
  Build({"0..", "..."});
  const AiLocation from = Cell(2, 1);
  AiLocation nearest;
  EXPECT_EQ(Ai_NearestZoneCell(&from, 1, &nearest), 1000);
  EXPECT_EQ(nearest.cellX, -1);
}

// Slots are tried 0..9 and the first open one taken; each is asked with the other side
// (1 for an even slot, 0 for an odd one).
TEST_F(CellValues, TheFirstSlotOpenToTheOtherSideTakesTheCell) {
  MakeMap({"."});
  static std::vector<std::pair<i32, i32>> asked;
  asked.clear();
  g_aiSim.isRegionOpenToSide = [](i32, i32, i8 slot, u8 side) {
    asked.emplace_back(slot, side);
    return slot == 3 || slot == 5;
  };
  Ai_BuildCellValues();
  ASSERT_NE(g_aiCellValues, nullptr);
  EXPECT_EQ(At(0, 0).zoneSlot, 3);
  EXPECT_EQ(At(0, 0).zoneSide, 1);
  const std::vector<std::pair<i32, i32>> expected = {{0, 1}, {1, 0}, {2, 1}, {3, 0}};
  EXPECT_EQ(asked, expected);
}

TEST_F(CellValues, BuildMeasuresDistancesAndMutualView) {
  MakeMap({"0...1", "0...3", "....."});
  // Vehicle sets: (0, 0) sees (4, 0) of the enemy, (2, 0) and (2, 1) in no zone and (0, 1)
  // of its own side; (2, 2) sees (4, 1). A foot set's view does not count.
  SeeEachOther(0, 0, 4, 0, 1, 1);
  SeeEachOther(0, 0, 2, 0, 1, 1);
  SeeEachOther(0, 0, 2, 1, 1, 1);
  SeeEachOther(0, 0, 0, 1, 1, 1);
  SeeEachOther(2, 2, 4, 1, 1, 1);
  SeeEachOther(2, 2, 3, 2, 1, 1);
  SeeEachOther(0, 0, 3, 2, 0, 0);
  Ai_BuildCellValues();
  ASSERT_NE(g_aiCellValues, nullptr);

  EXPECT_EQ(At(0, 0).enemyDistance, 4);  // to (4, 0)
  EXPECT_EQ(At(0, 1).enemyDistance, 4);  // to (4, 1), slot 3 of side 1
  EXPECT_EQ(At(4, 1).enemyDistance, 4);
  EXPECT_EQ(At(2, 0).enemyDistance, 0);
  EXPECT_EQ(At(4, 1).zoneSlot, 3);
  EXPECT_EQ(At(4, 1).zoneSide, 1);

  EXPECT_EQ(At(0, 0).enemyCellsInView, 1);
  EXPECT_EQ(At(0, 0).openCellsInView, 2);
  EXPECT_EQ(At(0, 0).ownCellsInView, 1);
  EXPECT_EQ(At(4, 0).enemyCellsInView, 1);
  EXPECT_EQ(At(4, 0).ownCellsInView, 0);
  EXPECT_EQ(At(4, 1).openCellsInView, 1);
  // Cells in no zone count only the open cells they see.
  EXPECT_EQ(At(2, 2).openCellsInView, 1);
  EXPECT_EQ(At(2, 2).enemyCellsInView, 0);
  EXPECT_EQ(At(2, 2).ownCellsInView, 0);
  EXPECT_EQ(At(3, 2).openCellsInView, 1);
}

// Slot 0: (0, 0), (1, 0), (0, 1), centre (1 / 3, 1 / 3) = (0, 0); slot 1: column 4, centre
// (4, 1); the nine cells in no zone: (17 / 9, 11 / 9) = (1, 1); slot 2 has no cell. The
// axis of player 0 runs from (0, 0) to (4, 1): east; player 1's back: west.
TEST_F(CellValues, BuildSetsZoneCentresAndAxes) {
  Build({"00..1", "0...1", "....1"});
  const auto centre = [](i32 slot) {
    return std::make_pair(g_aiCommander.zoneCentre[slot].cellX,
                          g_aiCommander.zoneCentre[slot].cellY);
  };
  EXPECT_EQ(centre(0), std::make_pair(0, 0));
  EXPECT_EQ(centre(1), std::make_pair(4, 1));
  EXPECT_EQ(centre(10), std::make_pair(1, 1));
  EXPECT_EQ(centre(2).first, -1);
  EXPECT_EQ(g_aiCommander.axisDirection[0], 2);
  EXPECT_EQ(g_aiCommander.axisDirection[1], 6);
  EXPECT_EQ(g_aiCommander.axisDirection[2], 255);  // no third player
}

TEST_F(CellValues, ABuildStartsFromAClearedGrid) {
  Build({"0.", ".1"});
  At(0, 0).flags = 0xF0F;
  At(0, 0).placedWeight = 9;
  At(0, 0).classValue[4] = 12;
  Ai_BuildCellValues();
  EXPECT_EQ(At(0, 0).flags, 0u);
  EXPECT_EQ(At(0, 0).placedWeight, 0);
  EXPECT_EQ(At(0, 0).classValue[4], 0);
}

// ---------------------------------------------------------------------------
// Accessors

TEST_F(CellValues, AccessorsGuardTheIndexAndTheGrid) {
  Build({"0..1", "...."});
  At(0, 1).ownCellsInView = 300;
  At(0, 1).openCellsInView = 2;
  At(0, 1).enemyCellsInView = 7;
  EXPECT_EQ(Ai_CellZoneSlot(3), 1);
  EXPECT_EQ(Ai_CellZoneSlot(4), -1);
  EXPECT_EQ(Ai_CellZoneSlot(8), -1);
  EXPECT_EQ(Ai_CellZoneSlot(-1), -1);
  EXPECT_EQ(Ai_CellEnemyDistance(0), 3);
  EXPECT_EQ(Ai_CellEnemyDistance(8), 8);  // the number of cells
  EXPECT_EQ(Ai_CellEnemyDistance(-1), 8);
  // 300 x 200 = 60000 is -5536 in 16 bits; -5536 + 2 x -1 + 7 x 3 = -5517.
  EXPECT_EQ(Ai_CellViewWeight(4, 200, -1, 3), -5517);
  EXPECT_EQ(Ai_CellViewWeight(8, 1, 1, 1), 0);
  const AiLocation off = Cell(4, 0);
  EXPECT_EQ(Ai_CellValueAt(&off), nullptr);
  EXPECT_EQ(Ai_CellValueAt(nullptr), nullptr);

  Ai_FreeCellValues();
  EXPECT_EQ(g_aiCellValues, nullptr);
  EXPECT_EQ(Ai_CellZoneSlot(0), -1);
  EXPECT_EQ(Ai_CellEnemyDistance(0), 8);
  EXPECT_EQ(Ai_CellViewWeight(0, 1, 1, 1), 0);
  const AiLocation on = Cell(0, 0);
  EXPECT_EQ(Ai_CellValueAt(&on), nullptr);
}

// ---------------------------------------------------------------------------
// The evaluation of one cell, with spread 1 (every base 0) on cell (1, 1) of a grid with
// no zones, its counts and distance set by the case. Defence and cover at the centre tile
// differ from 64 by the same amount, so the terrain adds nothing (P = 0 for every code).

struct CellCase {
  const char* name;
  i32 enemyInView, openInView, ownInView, enemyDistance;
  bool good;  // defence 39 (cover 89), else 38 (cover 90)
  i32 attitude, code, band;
  bool spotAllowed;
  i32 zoneSlot, aiSide;
  Values expected;
};
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class CellEvaluation : public CellValues, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CellEvaluation, AddsTheTermsToTheDrawnBase) {
  const CellCase& c = GetParam();
  Build({"...", "...", "..."});
  AiCellValue& v = At(1, 1);
  v.enemyCellsInView = static_cast<i16>(c.enemyInView);
  v.openCellsInView = static_cast<i16>(c.openInView);
  v.ownCellsInView = static_cast<i16>(c.ownInView);
  v.enemyDistance = static_cast<i16>(c.enemyDistance);
  const AiLocation cell = Cell(1, 1);
  world_->sim().defenceAt[cell.tileIndex] = c.good ? 39 : 38;
  world_->sim().coverAt[cell.tileIndex] = c.good ? 89 : 90;
  g_aiCellSpread = 1;
  Ai_EvaluateCell(c.attitude, &cell, c.spotAllowed, c.band, c.zoneSlot, c.aiSide, c.code);
  EXPECT_EQ(ClassValues(1, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, CellEvaluation,
    ::testing::Values(
        CellCase{"far_unseen", 0, 0, 0, 14, false, 1, 2, 0, true, -1, 255,
                 {-13, -13, -13, 10, 7, 7, 7, -13, -10, 4, 4, 4}},
        CellCase{"enemy_seen_below_10", 2, 0, 0, 9, true, 1, 2, 0, true, -1, 255,
                 {-1, -1, -1, 2, -6, -6, -6, 2, -1, -4, -11, -11}},
        CellCase{"enemy_seen_at_10_cautious", 1, 0, 0, 10, false, 0, 2, 0, true, -1, 255,
                 {-10, -10, -10, 2, 0, 0, 0, -5, -3, -3, -3, -3}},
        CellCase{"sight_10_bold_spares_v0", 0, 40, 0, 2, true, 2, 2, 0, true, -1, 255,
                 {2, 5, 5, 8, 5, 5, 5, 7, 15, 5, 5, 5}},
        CellCase{"sight_15_bold_support_15", 0, 0, 240, 6, false, 2, 2, 0, true, -1, 255,
                 {3, 3, 3, 10, 8, 8, 8, 5, 8, 16, 16, 16}},
        CellCase{"sight_5_cautious", 5, 0, 0, 30, false, 0, 2, 0, true, -1, 255,
                 {-16, -16, -16, 0, -1, -1, -1, -9, -5, -3, -3, -3}},
        CellCase{"support_5_to_9_nothing", 0, 0, 5, 0, true, 1, 2, 0, true, -1, 255,
                 {3, 3, 3, 6, 4, 4, 4, 3, 7, -3, -3, -3}},
        CellCase{"h2_good", 0, 0, 0, 4, true, 1, 2, 0, true, -1, 255,
                 {1, 1, 1, 9, 7, 7, 7, 1, 2, -2, -2, -2}},
        CellCase{"h3_good", 0, 0, 0, 6, true, 1, 2, 0, true, -1, 255,
                 {0, 0, 0, 10, 8, 8, 8, 0, -2, 1, 1, 1}},
        CellCase{"h5_good", 0, 0, 0, 11, true, 1, 2, 0, true, -1, 255,
                 {-3, -3, -3, 12, 8, 8, 8, -3, -6, 4, 4, 4}},
        CellCase{"h6_good", 0, 0, 0, 12, true, 1, 2, 0, true, -1, 255,
                 {-3, -3, -3, 12, 8, 8, 8, -3, -8, 4, 4, 4}},
        CellCase{"h6_not_good", 0, 0, 0, 13, false, 1, 2, 0, true, -1, 255,
                 {-10, -10, -10, 12, 8, 8, 8, -10, -8, 4, 4, 4}},
        CellCase{"h7_good", 0, 0, 0, 14, true, 1, 2, 0, true, -1, 255,
                 {-4, -4, -4, 10, 7, 7, 7, -4, -10, 4, 4, 4}},
        CellCase{"spot_bonus_3", 0, 0, 0, 14, false, 1, 2, 3, true, -1, 255,
                 {-5, -5, -10, 13, 10, 10, 10, -5, -2, 7, 7, 7}},
        CellCase{"spot_not_allowed", 0, 0, 0, 14, false, 1, 2, 3, false, -1, 255,
                 {-10, -10, -10, 13, 10, 10, 10, -10, -7, 7, 7, 7}},
        CellCase{"spot_bonus_5", 0, 0, 0, 14, false, 1, 2, 5, true, -1, 255,
                 {-1, -1, -8, 15, 12, 12, 12, -1, 2, 9, 9, 9}},
        CellCase{"code0_front", 0, 0, 0, 1, false, 1, 0, 0, true, 0, 0,
                 {-1, -4, -4, 6, 4, 4, 4, -2, 11, -8, -8, -8}},
        CellCase{"code1_near", 0, 0, 0, 5, false, 1, 1, 0, true, 0, 0,
                 {1, 3, 3, 9, 9, 9, 9, 3, 4, 0, 0, 0}},
        CellCase{"code0_middle_nothing", 0, 0, 0, 8, false, 1, 0, 0, true, 0, 0,
                 {-2, -2, -2, 12, 9, 9, 9, -2, -4, 3, 3, 3}},
        CellCase{"code0_far", 0, 0, 0, 14, false, 1, 0, 0, true, 0, 0,
                 {-17, -17, -17, 8, 5, 5, 5, -17, -14, 2, 2, 2}},
        CellCase{"code4_front", 0, 0, 0, 0, false, 1, 4, 0, true, 0, 0,
                 {-8, -8, -8, 0, -1, -1, -1, -8, 5, -15, -15, -15}},
        CellCase{"code4_near", 0, 0, 0, 3, false, 1, 4, 0, true, 0, 0,
                 {-3, -3, -3, 5, 3, 3, 3, -3, 4, -7, -7, -7}},
        CellCase{"code4_middle", 0, 0, 0, 7, false, 1, 4, 0, true, 0, 0,
                 {0, 0, 0, 10, 8, 8, 8, 0, -1, 1, 1, 1}},
        CellCase{"code4_far", 0, 0, 0, 10, false, 1, 4, 0, true, 0, 0,
                 {-7, -7, -5, 16, 9, 9, 9, -5, -5, 8, 8, 8}},
        CellCase{"doctrine_not_on_other_zone", 0, 0, 0, 1, false, 1, 0, 0, true, 1, 0,
                 {-5, -5, -5, 6, 4, 4, 4, -5, 7, -8, -8, -8}},
        CellCase{"doctrine_without_computer", 0, 0, 0, 1, false, 1, 0, 0, true, 0, 255,
                 {-5, -5, -5, 6, 4, 4, 4, -5, 7, -8, -8, -8}}));

TEST_F(CellValues, SpotBonusIsStoredOnlyWhenGiven) {
  Build({"...", "...", "..."});
  const AiLocation cell = Cell(1, 1);
  g_aiCellSpread = 1;
  At(1, 1).flags = kCellTaken | (6u << kCellSpotShift);
  Ai_EvaluateCell(1, &cell, false, 3, -1, 255, 2);
  EXPECT_EQ(At(1, 1).flags, kCellTaken | (6u << kCellSpotShift));
  Ai_EvaluateCell(1, &cell, true, 0, -1, 255, 2);
  EXPECT_EQ(At(1, 1).flags, kCellTaken | (6u << kCellSpotShift));
  Ai_EvaluateCell(1, &cell, true, 5, -1, 255, 2);
  EXPECT_EQ(At(1, 1).flags, kCellTaken | (7u << kCellSpotShift));
  Ai_EvaluateCell(1, &cell, true, 1, -1, 255, 2);
  EXPECT_EQ(At(1, 1).flags, kCellTaken | (3u << kCellSpotShift));
}

// The values are set afresh: evaluating twice with the same draws gives the same values,
// and a marked cell starts 100 lower in every class.
TEST_F(CellValues, ValuesAreAssignedAndAMarkedCellStartsLower) {
  Build({"...", "...", "..."});
  const AiLocation cell = Cell(1, 1);
  g_aiCellSpread = 6;
  Rand_SetSeed(77);
  Ai_EvaluateCell(1, &cell, true, 2, -1, 255, 2);
  const Values first = ClassValues(1, 1);
  Rand_SetSeed(77);
  Ai_EvaluateCell(1, &cell, true, 2, -1, 255, 2);
  EXPECT_EQ(ClassValues(1, 1), first);

  Ai_CellAt(1, 1)->anyMarked = 1;
  Rand_SetSeed(77);
  Ai_EvaluateCell(1, &cell, true, 2, -1, 255, 2);
  for (size_t k = 0; k < 12; ++k) EXPECT_EQ(ClassValues(1, 1)[k], first[k] - 100) << k;
}

// ---------------------------------------------------------------------------
// Terrain

struct TerrainCase {
  const char* name;
  i32 code;
  i32 level[5];  // defence and cover for task types 1, 12, 10, 8, 15
  i32 buildingTiles;
  Values expected;
};
void PrintTo(const TerrainCase& c, std::ostream* os) { *os << c.name; }

class CellTerrain : public CellValues, public ::testing::WithParamInterface<TerrainCase> {};

std::map<i32, i32> g_levelByTaskType;

TEST_P(CellTerrain, LevelsAndBuildingsByClass) {
  const TerrainCase& c = GetParam();
  Build({"...", "...", "..."});
  const i32 types[5] = {1, 12, 10, 8, 15};
  g_levelByTaskType.clear();
  for (i32 i = 0; i < 5; ++i) g_levelByTaskType[types[i]] = c.level[i];
  const AiLocation cell = Cell(1, 1);
  static i32 centre;
  centre = cell.tileIndex;
  g_aiSim.tileDefenceLevel = [](u8 t, i32 tile, i8) {
    return tile == centre ? static_cast<u32>(g_levelByTaskType[t]) : 0u;
  };
  g_aiSim.tileCoverLevel = g_aiSim.tileDefenceLevel;
  for (i32 i = 0; i < c.buildingTiles; ++i)
    world_->sim().buildingAt[world_->Tile(3 + i % 3, 3 + i / 3)] = 4;
  AiCellValue& v = At(1, 1);
  Ai_AddTerrainValues(&cell, &v, c.code);
  EXPECT_EQ(ClassValues(1, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellTerrain,
    ::testing::Values(
        // Code 0 (q 10): levels 74, 84, 94, 104, 114 give P = 1, 2, 3, 4, 5.
        TerrainCase{"by_task_type", 0, {74, 84, 94, 104, 114}, 0,
                    {1, 1, 1, 0, 2, 3, 4, 5, 1, 1, 3, 2}},
        // 64 + 45: q 7 gives 6, q 4 gives 11, q 2 gives 22, q 9 (code 9) gives 5.
        TerrainCase{"code1", 1, {109, 64, 64, 64, 64}, 0, {6, 6, 6, 0, 0, 0, 0, 0, 6, 6, 0, 0}},
        TerrainCase{"code3", 3, {109, 64, 64, 64, 64}, 0,
                    {11, 11, 11, 0, 0, 0, 0, 0, 11, 11, 0, 0}},
        TerrainCase{"code4", 4, {109, 64, 64, 64, 64}, 0,
                    {22, 22, 22, 0, 0, 0, 0, 0, 22, 22, 0, 0}},
        TerrainCase{"other_code_divides_by_itself", 9, {109, 64, 64, 64, 64}, 0,
                    {5, 5, 5, 0, 0, 0, 0, 0, 5, 5, 0, 0}},
        // 49 - 64 = -15: -15 / 10 = -1 toward zero (twice), / 2 = -1.
        TerrainCase{"toward_zero", 0, {49, 64, 64, 64, 64}, 0,
                    {-1, -1, -1, 0, 0, 0, 0, 0, -1, -1, 0, 0}},
        TerrainCase{"one_building_tile", 0, {64, 64, 64, 64, 64}, 1,
                    {1, 2, 1, 2, 2, 2, 2, 2, 1, 2, 2, 2}},
        TerrainCase{"three_building_tiles", 0, {64, 64, 64, 64, 64}, 3,
                    {2, 3, 2, 2, 2, 2, 2, 3, 2, 3, 2, 2}},
        TerrainCase{"five_building_tiles", 0, {64, 64, 64, 64, 64}, 5,
                    {2, 3, 2, 2, 2, 2, 2, 3, 2, 3, 2, 2}},
        TerrainCase{"six_building_tiles", 0, {64, 64, 64, 64, 64}, 6,
                    {2, 3, 2, -100, -100, -100, -100, 3, 2, 3, -100, -100}},
        TerrainCase{"seven_building_tiles", 0, {64, 64, 64, 64, 64}, 7,
                    {3, 4, 3, -100, -100, -100, -100, 4, 3, 4, -100, -100}},
        TerrainCase{"nine_building_tiles", 0, {64, 64, 64, 64, 64}, 9,
                    {3, 4, 3, -100, -100, -100, -100, 4, 3, 4, -100, -100}}));

// ---------------------------------------------------------------------------
// The whole evaluation and its draws

// Draws on a map of two zones (row 0 slot 0, row 1 slot 1) without view or terrain: side 0
// of code 2 draws attitude and spacing, side 1 of code 0 attitude, spot and spacing; then
// the spread, five band draws and twelve per cell in row-major order: 2 + 3 + 1 + 5 + 120.
// The computer holds side 0 with its centre (2, 0) and its axis south (4): L = -dx puts
// column 0 right, columns 1..3 in the centre and column 4 left.
// Fixed terms, every enemyDistance 1 (h 0), not good, no sight: side 0 (q 4, P -16):
// -21 -21 -21 +6 -12 -12 -12 -21 -9 -24 -24 -24 and the spot bonus c + 2 on 0, 1, 7, 8
// when c > 0; side 1 (q 10, P -6): -11 -11 -11 +6 -2 -2 -2 -11 +1 -14 -14 -14.
TEST_F(CellValues, EvaluationDrawsInItsOrder) {
  Build({"00000", "11111"});
  for (i32 x = 0; x < 5; ++x) {
    EXPECT_EQ(At(x, 0).enemyDistance, 1);
    EXPECT_EQ(At(x, 1).enemyDistance, 1);
  }
  g_aiCommander.aiSide = 0;
  g_aiCommander.doctrinePosture[0] = 2;
  g_aiCommander.doctrinePosture[1] = 0;
  g_aiCommander.battleCopyByte = 1;
  Ai_LocationSetCellOnly(&g_aiCommander.zoneCentre[0], 2, 0);
  g_aiCommander.axisDirection[0] = 4;

  const i32 seed = SeedWithDistinctBands(4242, 6);
  const std::vector<i32> d = Draws(seed, 131);
  Ai_EvaluateAllCells();
  EXPECT_EQ(Rand_GetSeed(), StateAfter(seed, 131));

  const i32 spacing0 = d[1] % 100 < 33 ? 0 : d[1] % 100 < 67 ? 1 : 2;
  const i32 r4 = d[4] % 100;
  const i32 spacing1 = r4 < 25 ? 0 : r4 < 50 ? 1 : r4 < 75 ? 2 : 3;
  EXPECT_EQ(g_aiSpacing[0], spacing0);
  EXPECT_EQ(g_aiSpacing[1], spacing1);
  const i32 r5 = d[5] % 100;
  const i32 spread = r5 < 10 ? 10 : r5 < 30 ? 8 : r5 < 60 ? 6 : 4;
  EXPECT_EQ(g_aiCellSpread, spread);
  i32 band[3] = {0, 0, 0};
  for (i32 i = 6; i < 11; ++i) ++band[d[static_cast<size_t>(i)] % 3];
  const i32 bandOfColumn[5] = {band[2], band[1], band[1], band[1], band[0]};

  const Values side0 = {-21, -21, -21, 6, -12, -12, -12, -21, -9, -24, -24, -24};
  const Values side1 = {-11, -11, -11, 6, -2, -2, -2, -11, 1, -14, -14, -14};
  for (i32 y = 0; y < 2; ++y)
    for (i32 x = 0; x < 5; ++x) {
      const i32 cellIndex = y * 5 + x;
      const i32 c = y == 0 ? bandOfColumn[x] : 0;
      Values expected;
      for (size_t k = 0; k < 12; ++k) {
        const i32 base = d[static_cast<size_t>(11 + 12 * cellIndex) + k] % spread;
        const bool spot = c > 0 && (k == 0 || k == 1 || k == 7 || k == 8);
        expected[k] =
            static_cast<i16>(base + c + (y == 0 ? side0[k] : side1[k]) + (spot ? c + 2 : 0));
      }
      EXPECT_EQ(ClassValues(x, y), expected) << "cell " << x << ", " << y;
      const u32 spotBonus = (At(x, y).flags & kCellSpotMask) >> kCellSpotShift;
      EXPECT_EQ(spotBonus, c > 0 ? static_cast<u32>((c + 2) % 8) : 0u) << "cell " << x;
    }
}

struct BandCase {
  const char* name;
  u8 axis;
  // L, C or R for the probes (0, 2) (4, 2) (2, 0) (2, 4) (0, 0) (4, 0) (1, 2) (3, 3).
  const char* bands;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class CellBands : public CellValues, public ::testing::WithParamInterface<BandCase> {};

// Every cell of a 5 x 5 zone of the computer (centre (2, 2)) is alike but for its band: with
// no enemy zone, no view and no terrain, class 3 is its base + c + 10. Side 0 has code 2 (two
// draws), side 1 none; then the spread, the bands (draws 3..7) and twelve per cell from 8.
TEST_P(CellBands, TheLateralOffsetAcrossTheAxisPicksTheCounter) {
  const BandCase& c = GetParam();
  Build({"00000", "00000", "00000", "00000", "00000"});
  g_aiCommander.aiSide = 0;
  g_aiCommander.doctrinePosture[0] = 2;
  g_aiCommander.doctrinePosture[1] = 255;
  Ai_LocationSetCellOnly(&g_aiCommander.zoneCentre[0], 2, 2);
  g_aiCommander.axisDirection[0] = c.axis;
  const i32 seed = SeedWithDistinctBands(100, 3);
  const std::vector<i32> d = Draws(seed, 8 + 12 * 25);
  const std::array<i32, 3> band = Bands(seed, 3);
  Ai_EvaluateAllCells();
  const i32 spread = g_aiCellSpread;
  const i32 probes[8][2] = {{0, 2}, {4, 2}, {2, 0}, {2, 4}, {0, 0}, {4, 0}, {1, 2}, {3, 3}};
  for (i32 i = 0; i < 8; ++i) {
    const i32 x = probes[i][0], y = probes[i][1];
    const i32 base3 = d[static_cast<size_t>(8 + 12 * (y * 5 + x) + 3)] % spread;
    const char b = c.bands[i];
    const i32 expected = band[b == 'L' ? 0 : b == 'C' ? 1 : 2];
    EXPECT_EQ(At(x, y).classValue[3] - 10 - base3, expected) << "probe " << x << ", " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellBands,
    ::testing::Values(BandCase{"north", 0, "LRCCLRCC"}, BandCase{"north_east", 1, "LRLRLCCR"},
                      BandCase{"east", 2, "CCLRLLCC"}, BandCase{"south_east", 3, "RLLRCLCC"},
                      BandCase{"south", 4, "RLCCRLCC"}, BandCase{"south_west", 5, "RLRLRCCL"},
                      BandCase{"west", 6, "CCRLRRCC"}, BandCase{"north_west", 7, "LRRLCRCC"},
                      BandCase{"no_axis", 255, "CCCCCCCC"}));

TEST_F(CellValues, WithoutZonesNothingIsEvaluated) {
  MakeMap({"....", "....", "...."});
  SeeEachOther(0, 0, 3, 2, 1, 1);
  SeeEachOther(0, 0, 1, 0, 1, 1);
  Ai_BuildCellValues();
  ASSERT_NE(g_aiCellValues, nullptr);
  for (i32 y = 0; y < 3; ++y)
    for (i32 x = 0; x < 4; ++x) {
      EXPECT_EQ(At(x, y).zoneSide, -1);
      EXPECT_EQ(At(x, y).zoneSlot, -1);
      EXPECT_EQ(At(x, y).enemyDistance, 0);
      EXPECT_EQ(At(x, y).enemyCellsInView, 0);
      EXPECT_EQ(At(x, y).ownCellsInView, 0);
    }
  EXPECT_EQ(At(0, 0).openCellsInView, 2);
  EXPECT_EQ(At(3, 2).openCellsInView, 1);

  // Codes 2 and 3: two draws each, then the spread and five bands; no cell draws.
  g_aiCommander.doctrinePosture[0] = 2;
  g_aiCommander.doctrinePosture[1] = 3;
  const i32 seed = 5;
  Rand_SetSeed(seed);
  Ai_EvaluateAllCells();
  EXPECT_EQ(Rand_GetSeed(), StateAfter(seed, 10));
  for (i32 y = 0; y < 3; ++y)
    for (i32 x = 0; x < 4; ++x) EXPECT_EQ(ClassValues(x, y), Values{});
}

struct SpacingCase {
  const char* name;
  i32 code;
  u8 battleCopyByte;
  i32 r;  // the spacing draw modulo 100
  u16 expected;
};
void PrintTo(const SpacingCase& c, std::ostream* os) { *os << c.name; }

class CellSpacing : public CellValues, public ::testing::WithParamInterface<SpacingCase> {};

// Side 0 draws by the case's code; side 1 has no code (no draws).
TEST_P(CellSpacing, DrawnFromTheTableOfTheBattleByte) {
  const SpacingCase& c = GetParam();
  Build({"..", ".."});
  g_aiCommander.doctrinePosture[0] = static_cast<u8>(c.code);
  g_aiCommander.doctrinePosture[1] = 255;
  g_aiCommander.battleCopyByte = c.battleCopyByte;
  const bool third = c.code == 0 || c.code == 1 || c.code == 4;
  const i32 draws = c.code >= 0 && c.code <= 4 ? (third ? 3 : 2) : 0;
  const i32 seed = draws > 0 ? SeedWithPercent(draws - 1, c.r) : 99;
  Rand_SetSeed(seed);
  Ai_EvaluateAllCells();
  EXPECT_EQ(g_aiSpacing[0], c.expected);
  EXPECT_EQ(g_aiSpacing[1], 2);
  EXPECT_EQ(Rand_GetSeed(), StateAfter(seed, draws + 6));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellSpacing,
    ::testing::Values(
        SpacingCase{"code0_first_24", 0, 1, 24, 0}, SpacingCase{"code0_first_25", 0, 1, 25, 1},
        SpacingCase{"code1_first_74", 1, 1, 74, 2}, SpacingCase{"code1_first_75", 1, 1, 75, 3},
        SpacingCase{"code0_second_9", 0, 0, 9, 0}, SpacingCase{"code0_second_10", 0, 0, 10, 1},
        SpacingCase{"code1_second_89", 1, 0, 89, 2}, SpacingCase{"code1_second_90", 1, 0, 90, 3},
        SpacingCase{"code2_first_32", 2, 1, 32, 0}, SpacingCase{"code2_first_33", 2, 1, 33, 1},
        SpacingCase{"code2_first_67", 2, 200, 67, 2},
        SpacingCase{"code2_second_4", 2, 0, 4, 0}, SpacingCase{"code2_second_49", 2, 0, 49, 1},
        SpacingCase{"code2_second_79", 2, 0, 79, 2}, SpacingCase{"code2_second_80", 2, 0, 80, 3},
        SpacingCase{"code3_first_19", 3, 1, 19, 0}, SpacingCase{"code3_first_50", 3, 1, 50, 2},
        SpacingCase{"code3_first_80", 3, 1, 80, 3},
        SpacingCase{"code3_second_0", 3, 0, 0, 1}, SpacingCase{"code3_second_69", 3, 0, 69, 2},
        SpacingCase{"code3_second_70", 3, 0, 70, 3}, SpacingCase{"code3_second_90", 3, 0, 90, 4},
        SpacingCase{"code4_first_50", 4, 1, 50, 2}, SpacingCase{"code4_second_9", 4, 0, 9, 1},
        SpacingCase{"code4_second_34", 4, 0, 34, 2}, SpacingCase{"code4_second_35", 4, 0, 35, 3},
        SpacingCase{"code4_second_89", 4, 0, 89, 4}, SpacingCase{"code4_second_90", 4, 0, 90, 5},
        SpacingCase{"no_code", 255, 1, 0, 2}, SpacingCase{"code5", 5, 0, 0, 2}));

struct AttitudeCase {
  const char* name;
  i32 code;
  i32 r;  // the first draw modulo 100
  i32 attitude;
};
void PrintTo(const AttitudeCase& c, std::ostream* os) { *os << c.name; }

class CellAttitude : public CellValues, public ::testing::WithParamInterface<AttitudeCase> {};

// Side 0's one zone cell (0, 0) sees 40 open cells (S = 10): a bold attitude (2) adds 3 to
// classes 1 and 2, a cautious one (0) takes 4 from classes 0..2, 1 changes neither. Class 1
// without the attitude: -5 (h 0, not good) and P(1) = -64 / q; class 3, which no attitude
// touches, +10 (no enemy in view) -4 (h 0).
TEST_P(CellAttitude, FirstDrawByCode) {
  const AttitudeCase& c = GetParam();
  Build({"0.", ".1"});
  At(0, 0).openCellsInView = 40;
  At(0, 0).enemyCellsInView = 0;
  g_aiCommander.doctrinePosture[0] = static_cast<u8>(c.code);
  g_aiCommander.doctrinePosture[1] = 255;
  Rand_SetSeed(SeedWithPercent(0, c.r));
  const std::vector<i32> d = Draws(Rand_GetSeed(), 40);
  Ai_EvaluateAllCells();
  const i32 draws = c.code == 2 || c.code == 3 ? 2 : 3;
  const i32 spreadDraw = d[static_cast<size_t>(draws)] % 100;
  const i32 spread = spreadDraw < 10 ? 10 : spreadDraw < 30 ? 8 : spreadDraw < 60 ? 6 : 4;
  const i32 first = draws + 6;
  const i32 base1 = d[static_cast<size_t>(first + 1)] % spread;
  const i32 base3 = d[static_cast<size_t>(first + 3)] % spread;
  const i32 q = c.code == 0 ? 10 : c.code == 1 ? 7 : c.code == 4 ? 2 : 4;
  const i32 p = -64 / q;
  const i32 adjust = c.attitude == 2 ? 3 : c.attitude == 0 ? -4 : 0;
  const i32 h = At(0, 0).enemyDistance / 2;
  ASSERT_EQ(h, 0);  // (0, 0) to (1, 1): 10 / 7 = 1
  EXPECT_EQ(At(0, 0).classValue[1], base1 - 5 + p + adjust);
  EXPECT_EQ(At(0, 0).classValue[3], base3 + 10 - 4);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellAttitude,
    ::testing::Values(AttitudeCase{"code0_74_bold", 0, 74, 2}, AttitudeCase{"code0_75", 0, 75, 1},
                      AttitudeCase{"code1_94", 1, 94, 1},
                      AttitudeCase{"code1_95_cautious", 1, 95, 0},
                      AttitudeCase{"code2_39_bold", 2, 39, 2}, AttitudeCase{"code2_40", 2, 40, 1},
                      AttitudeCase{"code2_74", 2, 74, 1},
                      AttitudeCase{"code2_75_cautious", 2, 75, 0},
                      AttitudeCase{"code3_9_bold", 3, 9, 2}, AttitudeCase{"code3_10", 3, 10, 1},
                      AttitudeCase{"code3_49", 3, 49, 1},
                      AttitudeCase{"code3_50_cautious", 3, 50, 0},
                      AttitudeCase{"code4_19", 4, 19, 1},
                      AttitudeCase{"code4_20_cautious", 4, 20, 0}));

TEST_F(CellValues, TheSameSeedGivesTheSameValuesAnotherSeedOthers) {
  auto run = [this](i32 seed) {
    Build({"000..", "00...", "...11", "..111"});
    g_aiCommander.aiSide = 1;
    g_aiCommander.doctrinePosture[0] = 0;
    g_aiCommander.doctrinePosture[1] = 4;
    Ai_LocationSetCellOnly(&g_aiCommander.zoneCentre[1], 3, 3);
    g_aiCommander.axisDirection[1] = 7;
    Rand_SetSeed(seed);
    Ai_EvaluateAllCells();
    return std::vector<AiCellValue>(g_aiCellValues, g_aiCellValues + 20);
  };
  auto same = [](const std::vector<AiCellValue>& a, const std::vector<AiCellValue>& b) {
    return std::memcmp(a.data(), b.data(), a.size() * sizeof(AiCellValue)) == 0;
  };
  const std::vector<AiCellValue> first = run(11);
  EXPECT_TRUE(same(run(11), first));
  EXPECT_FALSE(same(run(12), first));
}

// ---------------------------------------------------------------------------
// Objectives: columns 0..2 slot 0, column 3 no zone, columns 4..6 slot 1, in three rows.

class CellObjectives : public CellValues {
 protected:
  void SetUp() override { Build({"000.111", "000.111", "000.111"}); }
  static void Evaluate(i32 code0, i32 code1) {
    const i32 code[2] = {code0, code1};
    Ai_AddObjectiveValues(code);
  }
};

// Side 0 code 2 (D 3, E 1): (2, 1) at 1 gets 3 x 1 on row 22 and 3 x -2 on rows 7 and 9;
// (0, 1) at 3 once. Side 1 code 0 (D 6, E 2): (4, 1) at 1 gets 6 x 2 and 6 x -4; (6, 1)
// at 3 four times. The cell of no zone gets nothing.
TEST_F(CellObjectives, AnUnownedObjectivePullsFootAndPushesClasses3And6OnBothSides) {
  SAI_AddObjective(kAiNobody, 3, 1, 10);
  Evaluate(2, 0);
  EXPECT_EQ(ClassValues(2, 1), (Values{3, 3, 3, -3, 3, 0, -3, 3, 3, 3, 3, 3}));
  EXPECT_EQ(ClassValues(0, 1), (Values{1, 1, 1, -1, 1, 0, -1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(ClassValues(4, 1), (Values{12, 12, 12, -12, 12, 0, -12, 12, 12, 12, 12, 12}));
  EXPECT_EQ(ClassValues(6, 1), (Values{8, 8, 8, -8, 8, 0, -8, 8, 8, 8, 8, 8}));
  EXPECT_EQ(ClassValues(3, 1), Values{});
  EXPECT_EQ(At(2, 1).placedWeight, static_cast<u16>(3 - 6 - 6));
}

// Without a computer side an owned objective is never near the front: code 2 (A 3, B 2)
// gives its own cell and the ring at 1 three times 2, and the other side nothing.
TEST_F(CellObjectives, AnOwnedObjectivePullsItsOwnSide) {
  SAI_AddObjective(0, 1, 1, 10);
  Evaluate(2, 2);
  EXPECT_EQ(ClassValues(1, 1), (Values{6, 6, 6, 6, 6, 0, 6, 6, 6, 6, 6, 6}));
  EXPECT_EQ(ClassValues(0, 0), (Values{6, 6, 6, 6, 6, 0, 6, 6, 6, 6, 6, 6}));
  EXPECT_EQ(ClassValues(4, 1), Values{});
}

// The computer (side 0) holds fewer than three objectives, so M = 0: its objective on the
// open column (enemyDistance 0) is near the front, the one on (2, 1) (enemyDistance 2) is
// not. Near: code 0 (A 2, C 20) rings without the centre: (2, 0) at 1 twice 20 on row 22
// and twice -20 on rows 7 and 9, the centre cell has no zone; then side 1 code 2 (D 3,
// E 1) with the centre: (4, 1) at 1 three times. Not near: code 0's B 1 up to A 2.
TEST_F(CellObjectives, NearTheFrontTheComputerFillsAroundAndHoldsTheEnemyOff) {
  g_aiCommander.aiSide = 0;
  SAI_AddObjective(0, 3, 1, 10);
  Evaluate(0, 2);
  EXPECT_EQ(ClassValues(2, 0), (Values{40, 40, 40, 0, 40, 0, 0, 40, 40, 40, 40, 40}));
  EXPECT_EQ(ClassValues(1, 1), (Values{20, 20, 20, 0, 20, 0, 0, 20, 20, 20, 20, 20}));
  EXPECT_EQ(ClassValues(4, 1), (Values{3, 3, 3, -3, 3, 0, -3, 3, 3, 3, 3, 3}));
  EXPECT_EQ(ClassValues(6, 1), (Values{1, 1, 1, -1, 1, 0, -1, 1, 1, 1, 1, 1}));

  Ai_BuildCellValues();
  Ai_FreeObjectives();
  SAI_AddObjective(0, 2, 1, 10);
  Evaluate(0, 2);
  EXPECT_EQ(ClassValues(2, 1), (Values{2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(ClassValues(1, 1), (Values{2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(ClassValues(0, 1), (Values{1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(ClassValues(4, 1), Values{});
}

struct MeanCase {
  const char* name;
  std::vector<i32> columns;  // side 0's objectives on row 1 (enemyDistance 4 - column)
  i32 expected;
};
void PrintTo(const MeanCase& c, std::ostream* os) { *os << c.name; }

class CellMeanObjectiveDistance : public CellObjectives,
                                  public ::testing::WithParamInterface<MeanCase> {};

TEST_P(CellMeanObjectiveDistance, SumOverCountAndAHalf) {
  const MeanCase& c = GetParam();
  for (i32 x : c.columns) SAI_AddObjective(0, x, 1, 10);
  SAI_AddObjective(1, 5, 1, 10);  // side 1's does not count
  SAI_AddObjective(kAiNobody, 3, 0, 10);
  EXPECT_EQ(Ai_MeanObjectiveDistance(0), c.expected);
}

// enemyDistance of column 0, 1, 2: 4, 3, 2.
INSTANTIATE_TEST_SUITE_P(
    Table, CellMeanObjectiveDistance,
    ::testing::Values(MeanCase{"two_give_nothing", {0, 0}, 0},
                      MeanCase{"nine_over_four_and_a_half", {0, 1, 2}, 2},
                      MeanCase{"seven_over_four_and_a_half_truncated", {1, 2, 2}, 1},
                      MeanCase{"sixteen_over_6", {0, 0, 0, 0}, 2},
                      MeanCase{"eight_over_6", {2, 2, 2, 2}, 1}));

// With three objectives at enemyDistance 4, 3, 2, M = 2: the one on column 2 is near the
// front (2 <= 2), those on 0 and 1 are not.
TEST_F(CellObjectives, TheMeanDistanceDecidesWhatIsNearTheFront) {
  g_aiCommander.aiSide = 0;
  SAI_AddObjective(0, 0, 0, 10);
  SAI_AddObjective(0, 1, 2, 10);
  SAI_AddObjective(0, 2, 1, 10);
  ASSERT_EQ(Ai_MeanObjectiveDistance(0), 2);
  Evaluate(4, 0);  // side 0: A 5, B 1, C 0; side 1: D 6, E 2
  // Side 1's cell (4, 1) at 2 from (2, 1): 5 times 2 on row 22, 5 times -4 on rows 7, 9.
  EXPECT_EQ(ClassValues(4, 1), (Values{10, 10, 10, -10, 10, 0, -10, 10, 10, 10, 10, 10}));
  // (2, 1)'s own cell: C 0 from the near one; 5 times B 1 from (0, 0) (at 2: 4 times)
  // and from (1, 2) (at 1: 5 times): 9.
  EXPECT_EQ(ClassValues(2, 1), (Values{9, 9, 9, 9, 9, 0, 9, 9, 9, 9, 9, 9}));
}

// ---------------------------------------------------------------------------
// The simulation's best direction

struct DirectionCase {
  const char* name;
  i32 x, y, side;
  i8 expected;
};
void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

class CellBestDirection : public CellValues, public ::testing::WithParamInterface<DirectionCase> {};

// Side 1's zone is column 5; side 0's the cell (0, 3).
TEST_P(CellBestDirection, TowardTheNearestZoneCell) {
  const DirectionCase& c = GetParam();
  Build({".....1", ".....1", ".....1", "0....."});
  EXPECT_EQ(SAI_BestDirectionAtCell(c.x, c.y, c.side), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellBestDirection,
    ::testing::Values(DirectionCase{"east_first_of_equals", 0, 1, 1, 2},  // (5, 0) before (5, 1)
                      DirectionCase{"south_west", 2, 0, 0, 5},            // to (0, 3)
                      DirectionCase{"west", 3, 3, 0, 6},
                      DirectionCase{"north_east", 2, 3, 1, 1},            // to (5, 1)
                      DirectionCase{"more_west_than_south", 3, 1, 0, 5},  // 3 and 2
                      DirectionCase{"on_the_zone", 5, 2, 1, static_cast<i8>(255)},
                      DirectionCase{"side_without_zone", 2, 2, 3, static_cast<i8>(255)}));

TEST_F(CellValues, ASetAnswerWinsUntilCleared) {
  Build({".1", ".."});
  SAI_SetBestDirectionAnswer(-1);
  EXPECT_EQ(SAI_BestDirectionAtCell(0, 0, 1), -1);
  SAI_SetBestDirectionAnswer(6);
  EXPECT_EQ(SAI_BestDirectionAtCell(0, 0, 1), 6);
  SAI_SetBestDirectionAnswer(-128);
  EXPECT_EQ(SAI_BestDirectionAtCell(0, 0, 1), 2);
}

// Before the build an empty grid is made: every cell reads slot 0 of side 0, so side 0's
// nearest cell is the cell itself and side 1 has none. Without a strategic grid there is
// nothing to make.
TEST_F(CellValues, BestDirectionBeforeTheBuildMakesAnEmptyGrid) {
  MakeMap({"...", "..."});
  ASSERT_EQ(g_aiCellValues, nullptr);
  EXPECT_EQ(SAI_BestDirectionAtCell(1, 1, 1), static_cast<i8>(255));
  ASSERT_NE(g_aiCellValues, nullptr);
  EXPECT_EQ(At(2, 1).zoneSlot, 0);
  EXPECT_EQ(SAI_BestDirectionAtCell(1, 1, 0), static_cast<i8>(255));

  Ai_FreeCellValues();
  const i32 width = g_aiGridWidth;
  g_aiGridWidth = 0;
  EXPECT_EQ(SAI_BestDirectionAtCell(1, 1, 0), -1);
  EXPECT_EQ(g_aiCellValues, nullptr);
  g_aiGridWidth = width;
}

}  // namespace
