// The cells' threat values, the sightings update that deletes contact marks an enemy has
// kept in view, and the fading of fire-direction marks, on a small battle over the double.
#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A 30 x 30-tile world: 10 x 10 cells.
struct World : AiWorld {
  // Three tiles make a cell side, so tile t lies in cell t / 3, and tile 3c + 1 is the middle of
  // cell c. The tests below place teams by tile and marks by cell.
  World() : AiWorld(30, 30) {}
  // The units hang on the global list g_aiUnits, so they must be deleted here or the next test
  // would find them.
  ~World() { Ai_DeleteAllUnits(); }

  static AiLocation Cell(i32 x, i32 y) { return CellCentre(x, y); }
  // All nine tiles of cell (x, y).
  std::vector<i32> TilesOf(i32 x, i32 y) const {
    std::vector<i32> tiles;
    for (i32 ty = 3 * y; ty < 3 * y + 3; ++ty)
      for (i32 tx = 3 * x; tx < 3 * x + 3; ++tx) tiles.push_back(Tile(tx, ty));
    return tiles;
  }
  // The unit's cell sees cell (x, y) for a target of either kind.
  static void Sees(const AiUnit* unit, i32 x, i32 y) {
    // Visibility is kept by cell and by kind of viewer, not by unit: the bits are set for the
    // viewer's own kind and for both target kinds. Any other unit of that kind in the same cell
    // shares them.
    const AiLocation target = Cell(x, y);
    for (i32 t = 0; t < 2; ++t)
      Ai_SetVisibilityBit(unit->location, &target, 1, unit->isVehicle ? 1 : 0, t);
  }
  // A contact mark is a unit without a team. The double's firepower table is keyed by team, so all
  // marks share the entry {nullptr, nullptr}.
  AiUnit* Mark(u8 side, i32 cellX, i32 cellY) {
    const AiLocation place = Cell(cellX, cellY);
    return Ai_NewUnit("mark", side, side, &place, nullptr, 0, 1, 0);
  }
};

// Only the address is compared and the argument is never dereferenced, so a deleted unit may be
// asked about. Create no unit between the deletion and the question, as it could be given the same
// address.
bool Alive(const AiUnit* unit) {
  for (const AiUnit* u = g_aiUnits; u; u = u->next)
    if (u == unit) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Threat values

enum class Source { kNone, kUnit, kUnitOnBuilding, kUnitOutOfContact, kUnitUnseen, kMark, kTwoMarks };

// The table names these fields with designated initialisers, which must follow the order of
// declaration. Moving a field here means reordering the table's entries too.
struct ThreatCase {
  const char* name;
  u32 terrain = 0;  // cover and defence of cell (4, 4)'s tiles: start value 128 - terrain
  bool buildings = false;  // every tile of cell (4, 4) a building
  Source source = Source::kNone;
  u32 level = 64;  // the side-1 source's firepower level on the cell
  bool effect = false;
  // Side 0's foot and vehicle values, side 1's foot value
  u32 foot0, vehicle0, foot1;
  // Differs from foot1 only where building tiles double the vehicle start value: terrain 64 gives
  // 128 - 64 = 64 on foot and 2 x 64 = 128 for vehicles, held at 127.
  i32 vehicle1 = -1;  // foot1 unless set
};
// GoogleTest finds PrintTo by argument-dependent lookup, so a failing case is reported by its name
// and not as the raw bytes of the struct.
void PrintTo(const ThreatCase& c, std::ostream* os) { *os << c.name; }

class Threat : public ::testing::TestWithParam<ThreatCase> {};

TEST_P(Threat, ACellCombinesWhatTheKnownEnemiesBringToItsStartValue) {
  const ThreatCase& c = GetParam();
  World w;
  // The tiles are prepared before Ai_ComputeCellData, which turns them into the cell's figures.
  // All nine get the same value, so the cell's start value does not depend on how tiles are
  // averaged.
  for (const i32 tile : w.TilesOf(4, 4)) {
    w.sim().coverAt[tile] = c.terrain;
    w.sim().defenceAt[tile] = c.terrain;
    if (c.buildings) w.sim().buildingAt[tile] = 1;
  }
  Ai_ComputeCellData();
  AiUnit* source = nullptr;
  switch (c.source) {
    case Source::kNone:
      break;
    // The four unit cases share one setup and each changes a single condition: the ground under
    // the unit, its contact flag or its view of the cell. A difference in the result therefore
    // comes from that condition alone.
    case Source::kUnit:
    case Source::kUnitOnBuilding:
    case Source::kUnitOutOfContact:
    case Source::kUnitUnseen: {
      Team* team = w.AddTeam(1, 13, 7, 1);  // cell (4, 2)
      source = w.AddUnit(team);
      if (c.source != Source::kUnitOutOfContact) source->senseFlags |= AIS_IN_CONTACT;
      if (c.source == Source::kUnitOnBuilding) w.sim().buildingAt[w.Tile(13, 7)] = 2;
      if (c.source != Source::kUnitUnseen) World::Sees(source, 4, 4);
      // The target half of the key is null because the threat is asked for a place and not for a
      // team standing there.
      w.sim().firepower[{team, nullptr}] = c.level;
      break;
    }
    // The extra mark is as strong as the one added by the fall-through, so it does not matter
    // which is met first. Were both counted, foot would rise from 80 to 128 - 48 x 96 / 128 = 92
    // and vehicle from 96 to 112.
    case Source::kTwoMarks:
      World::Sees(w.Mark(1, 4, 1), 4, 4);
      [[fallthrough]];
    case Source::kMark:
      World::Sees(w.Mark(1, 4, 2), 4, 4);
      // A level of 1 halves to 0 on foot, and the mark is then dropped for vehicles as well: their
      // value stays 64, where combining 1 with 64 would give 128 - 64 x 127 / 128 = 65.
      w.sim().firepower[{nullptr, nullptr}] = c.level;
      break;
  }
  const AiLocation target = World::Cell(4, 4);
  if (c.effect) Ai_SetCellEffectBit(target.cellX, target.cellY, 1);
  // Raised by hand so that the two checks after it show the update both returning true and
  // lowering the flag.
  g_aiListsDirty = 1;
  EXPECT_TRUE(Ai_UpdateGridOccupancy());
  EXPECT_EQ(g_aiListsDirty, 0);
  const AiCell* cell = Ai_CellAt(4, 4);
  EXPECT_EQ(Ai_ThreatValue(cell, 0, 0), c.foot0);
  EXPECT_EQ(Ai_ThreatValue(cell, 0, 1), c.vehicle0);
  EXPECT_EQ(Ai_ThreatValue(cell, 1, 0), c.foot1);
  EXPECT_EQ(Ai_ThreatValue(cell, 1, 1), c.vehicle1 < 0 ? c.foot1 : static_cast<u32>(c.vehicle1));
}

// 128 - (128 - a)(128 - b) / 128: 64 on 64 gives 96, 32 on 64 gives 80.
INSTANTIATE_TEST_SUITE_P(
    Table, Threat,
    ::testing::Values(
        ThreatCase{.name = "OpenGroundSaturatesAt127NotZero", .foot0 = 127, .vehicle0 = 127,
                   .foot1 = 127},
        ThreatCase{.name = "BuildingTilesDoubleTheVehicleStartTo256AndStill127",
                   .buildings = true, .foot0 = 127, .vehicle0 = 127, .foot1 = 127},
        ThreatCase{.name = "BuildingTilesDoubleTheVehicleStartTo128AndStill127",
                   .terrain = 64, .buildings = true, .foot0 = 64, .vehicle0 = 127, .foot1 = 64,
                   .vehicle1 = 127},
        ThreatCase{.name = "StartAt64SeenAtLevel64Reads96", .terrain = 64,
                   .source = Source::kUnit, .foot0 = 96, .vehicle0 = 96, .foot1 = 64},
        ThreatCase{.name = "ACombinationOf128SaturatesToo", .source = Source::kUnit,
                   .foot0 = 127, .vehicle0 = 127, .foot1 = 127},
        ThreatCase{.name = "AUnitOnABuildingHalvesItsFootThreat", .terrain = 64,
                   .source = Source::kUnitOnBuilding, .foot0 = 80, .vehicle0 = 96,
                   .foot1 = 64},
        ThreatCase{.name = "AUnitOutOfContactBringsNothing", .terrain = 64,
                   .source = Source::kUnitOutOfContact, .foot0 = 64, .vehicle0 = 64,
                   .foot1 = 64},
        ThreatCase{.name = "AUnitThatDoesNotSeeTheCellBringsNothing", .terrain = 64,
                   .source = Source::kUnitUnseen, .foot0 = 64, .vehicle0 = 64, .foot1 = 64},
        ThreatCase{.name = "AMarkBringsHalfItsFootThreat", .terrain = 64,
                   .source = Source::kMark, .foot0 = 80, .vehicle0 = 96, .foot1 = 64},
        ThreatCase{.name = "OnlyTheFirstMarkCounts", .terrain = 64, .source = Source::kTwoMarks,
                   .foot0 = 80, .vehicle0 = 96, .foot1 = 64},
        ThreatCase{.name = "AMarkWhoseHalfIsZeroIsSkippedWhole", .terrain = 64,
                   .source = Source::kMark, .level = 1, .foot0 = 64, .vehicle0 = 64,
                   .foot1 = 64},
        ThreatCase{.name = "TheEffectBitClearsAllFour", .terrain = 64, .source = Source::kUnit,
                   .effect = true, .foot0 = 0, .vehicle0 = 0, .foot1 = 0}));

TEST(Threat, TheTopFourBitsAreKept) {
  World w;
  // The four threat values take 7 bits each, 28 in all, and every one reads 127 on this ground,
  // which gives 0x0FFFFFFF. Seven bits cannot hold 128, hence the limit of 127. The update must
  // write around the upper four bits.
  Ai_CellAt(2, 3)->threat = 0xA0000000u;
  Ai_UpdateGridOccupancy();
  EXPECT_EQ(Ai_CellAt(2, 3)->threat, 0xA0000000u | 0x0FFFFFFFu);
}

// Cells go column by column: (0, 1) is asked before (1, 0).
TEST(Threat, CellsGoColumnsOuterRowsInner) {
  World w;
  Team* team = w.AddTeam(1, 1, 1, 1);
  AiUnit* u = w.AddUnit(team);
  u->senseFlags |= AIS_IN_CONTACT;
  // The bits are set in a different order from the one expected below, so the result shows the
  // grid walk and not the order of setting.
  World::Sees(u, 1, 0);
  World::Sees(u, 0, 1);
  World::Sees(u, 1, 1);
  // Drops whatever was asked during the setup, leaving only the update's own queries.
  w.sim().firepowerAsked.clear();
  Ai_UpdateGridOccupancy();
  std::vector<i32> tiles;
  for (const std::vector<i32>& q : w.sim().firepowerAsked)
    if (q[2] == 1) tiles.push_back(q[3]);  // the foot query's target tile
  // Each query aims at the middle tile of its cell: cell (0, 1) is tile (1, 4). A walk with rows
  // outermost would begin with tile (4, 1) instead.
  EXPECT_EQ(tiles, (std::vector<i32>{w.Tile(1, 4), w.Tile(4, 1), w.Tile(4, 4)}));
}

// ---------------------------------------------------------------------------
// Sightings: the observer's counter and the marks it deletes

struct SightingCase {
  const char* name;
  i32 markCellX;  // the mark of side 1 stands at (markCellX, 2); the observer at (1, 2)
  u32 counterBefore;
  bool seen = true;
  i32 stepsUntilGone;  // 0 never within 8 steps
  u32 counterAfterOne;
};
void PrintTo(const SightingCase& c, std::ostream* os) { *os << c.name; }

class Sightings : public ::testing::TestWithParam<SightingCase> {};

TEST_P(Sightings, AMarkKeptInViewNearbyGoesWhenTheObserversCounterReachesSix) {
  const SightingCase& c = GetParam();
  World w;
  AiUnit* observer = w.AddUnitAt(0, 4, 7, 1);
  AiUnit* mark = w.Mark(1, c.markCellX, 2);
  if (c.seen) World::Sees(observer, c.markCellX, 2);
  // The counter is the three bits from bit 20 up. Or-ing the start value in works because a new
  // unit's counter is 0.
  observer->flags |= c.counterBefore << 20;
  const u32 otherFlags = observer->flags & ~(7u << 20);
  i32 gone = 0;
  // Eight steps are one more than the slowest deletion needs: from 7 the counter wraps to 0 in
  // step 1 and reaches 6 in step 7. The loop ends with the deletion, so gone holds the first step
  // without the mark.
  for (i32 step = 1; step <= 8 && gone == 0; ++step) {
    SAI_UpdateSightings();
    if (step == 1) {
      EXPECT_EQ(Ai_UnitSightings(observer), c.counterAfterOne);
      // Counting must not spill into neighbouring flags, which a carry out of 7 + 1 would do. Bits
      // 1 to 9 are left out of the comparison.
      EXPECT_EQ(observer->flags & ~(7u << 20) & ~0x3FEu, otherFlags & ~0x3FEu);
    }
    if (!Alive(mark)) gone = step;
  }
  EXPECT_EQ(gone, c.stepsUntilGone);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sightings,
    ::testing::Values(
        SightingCase{.name = "SixCellsAwayGoesInTheSixthStep", .markCellX = 7,
                     .counterBefore = 0, .stepsUntilGone = 6, .counterAfterOne = 1},
        SightingCase{.name = "SevenCellsAwayNeverGoes", .markCellX = 8, .counterBefore = 0,
                     .stepsUntilGone = 0, .counterAfterOne = 0},
        SightingCase{.name = "UnseenNeverGoes", .markCellX = 3, .counterBefore = 0,
                     .seen = false, .stepsUntilGone = 0, .counterAfterOne = 0},
        SightingCase{.name = "ACounterAtSixGoesInTheFirstStep", .markCellX = 3,
                     .counterBefore = 6, .stepsUntilGone = 1, .counterAfterOne = 7},
        SightingCase{.name = "ACounterAtFiveGoesInTheFirstStep", .markCellX = 3,
                     .counterBefore = 5, .stepsUntilGone = 1, .counterAfterOne = 6},
        SightingCase{.name = "ACounterAtSevenWrapsToZeroAndCountsAgain", .markCellX = 3,
                     .counterBefore = 7, .stepsUntilGone = 7, .counterAfterOne = 0}));

// A diagonal of 4 cells is 40 / 7 = 5 octile cells: within reach.
TEST(Sightings, TheDistanceIsOctile) {
  World w;
  AiUnit* observer = w.AddUnitAt(0, 4, 4, 1);  // cell (1, 1)
  // A diagonal step weighs 10 and a straight one 7, and the division truncates. The pair tells
  // this measure from simpler ones: by the longer axis both marks would be within 6 (4 and 5), by
  // the sum of both axes neither (8 and 10).
  AiUnit* near = w.Mark(1, 5, 5);   // 4 diagonal: 40 / 7 = 5
  AiUnit* far = w.Mark(1, 6, 6);    // 5 diagonal: 50 / 7 = 7
  World::Sees(observer, 5, 5);
  World::Sees(observer, 6, 6);
  SAI_UpdateSightings();  // counts once: only the near mark is within 6
  EXPECT_EQ(Ai_UnitSightings(observer), 1u);
  EXPECT_TRUE(Alive(near));
  EXPECT_TRUE(Alive(far));
}

TEST(Sightings, AMarkWhereItsOwnSideStandsInContactGoesAtOnce) {
  World w;
  // No unit of side 0 exists here, so the mark cannot go by way of an observer's counter. The
  // second mark, one cell away, shows that the rule holds for the very cell only.
  AiUnit* own = w.AddUnitAt(1, 10, 10, 1);  // cell (3, 3), in contact (the double's default)
  AiUnit* mark = w.Mark(1, 3, 3);
  AiUnit* elsewhere = w.Mark(1, 4, 3);
  g_aiHooks.clear();
  SAI_UpdateSightings();
  // A search limited to position 0 tests for a prefix, so further hook lines may follow the first.
  EXPECT_EQ(g_aiHooks.rfind("hook SAI_UpdateSightings\n", 0), 0u);
  EXPECT_TRUE(own->senseFlags & AIS_IN_CONTACT);
  EXPECT_FALSE(Alive(mark));
  EXPECT_TRUE(Alive(elsewhere));
}

// ---------------------------------------------------------------------------
// Fire-direction marks

u32 Counters(i32 side, const AiLocation& place) {
  // Bit d is set while the mark in direction d is above 0. The mask does not tell 2 from 1, so a
  // test must choose start values that make a fade visible.
  u32 bits = 0;
  for (i32 d = 0; d < 8; ++d)
    if (Ai_FireDirMarked(side, &place, d)) bits |= 1u << d;
  return bits;
}

// Every enemy that sees an open cell takes one off each of its eight marks.
TEST(FireMarks, EveryEnemySeeingAnOpenCellFadesAllEight) {
  World w;
  const AiLocation place = World::Cell(5, 5);
  // Starting at 2 separates the two calls: one enemy leaves every mark standing, and two enemies
  // then take more than is left. A counter that wrapped below 0 would still show as set.
  Ai_SetAllFireDirs(0, &place, 2);
  Ai_SetAllFireDirs(1, &place, 2);
  AiUnit* a = w.AddUnitAt(1, 4, 4, 1);
  World::Sees(a, 5, 5);
  SAI_FadeFireMarks(&place, 0);
  EXPECT_EQ(Counters(0, place), 0xFFu);  // 2 - 1
  AiUnit* b = w.AddUnitAt(1, 25, 25, 1);
  World::Sees(b, 5, 5);
  SAI_FadeFireMarks(&place, 0);  // two seeing enemies: 1 - 2 stops at 0
  EXPECT_EQ(Counters(0, place), 0u);
  EXPECT_EQ(Counters(1, place), 0xFFu);  // the other side's untouched
}

// In a building cell only the marks toward a seeing enemy, and their neighbours, fade.
TEST(FireMarks, ABuildingCellFadesTheMarksTowardTheEnemy) {
  World w;
  for (const i32 tile : w.TilesOf(5, 5)) w.sim().buildingAt[tile] = 3;
  const AiLocation place = World::Cell(5, 5);
  // At 1 a single fade clears a mark, so the mask shows exactly which directions were touched.
  Ai_SetAllFireDirs(0, &place, 1);
  AiUnit* east = w.AddUnitAt(1, 28, 16, 1);  // cell (9, 5): due east
  World::Sees(east, 5, 5);
  const i32 d = Ai_DirectionTo(&place, east->location);
  // Ends the test before a value beyond the eight directions is used as a shift count.
  ASSERT_LE(d, 7);
  SAI_FadeFireMarks(&place, 0);
  // Adding 7 modulo 8 steps back by one without going negative. For d = 0 the faded bits are 0, 1
  // and 7, or 0x83, and 0x7C remains.
  const u32 faded = (1u << d) | (1u << ((d + 1) % 8)) | (1u << ((d + 7) % 8));
  EXPECT_EQ(Counters(0, place), 0xFFu & ~faded);
}

// ---------------------------------------------------------------------------
// Rectangles and the enemy's cover of a place

TEST(CellRect, ARadiusClampsAtTheEdgesAndMinusOneIsTheGrid) {
  World w;
  i32 r[4];
  const AiLocation corner = World::Cell(1, 8);
  Ai_CellRect(&corner, r, 2);
  // The order is first row, first column, last row, last column. Around column 1, row 8 a radius
  // of 2 spans rows 6 to 10 and columns -1 to 3, cut to 6..9 and 0..3.
  EXPECT_EQ(std::vector<i32>(r, r + 4), (std::vector<i32>{6, 0, 9, 3}));
  Ai_CellRect(&corner, r, -1);
  EXPECT_EQ(std::vector<i32>(r, r + 4), (std::vector<i32>{0, 0, 9, 9}));
  // A square too wide for the grid gives the whole grid and is not clamped edge by edge, which
  // would have left rows 3..9 and columns 0..6.
  Ai_CellRect(&corner, r, 5);  // 11 cells do not fit 10
  EXPECT_EQ(std::vector<i32>(r, r + 4), (std::vector<i32>{0, 0, 9, 9}));
  r[0] = 1, r[1] = 2, r[2] = 1, r[3] = 3;
  u8* bits = Ai_CellRectBits(r);
  ASSERT_NE(bits, nullptr);
  // Bits are numbered row by row from the lowest bit of byte 0, so 12 and 13 are bits 4 and 5 of
  // byte 1.
  EXPECT_EQ(bits[1], 0x30);  // bits 12 and 13: row 1 x 10 + columns 2, 3
  EXPECT_EQ(bits[0] | bits[2], 0);
  // The bit set belongs to the caller, who must hand it back.
  Ai_FreeCellBitSet(bits);
}

TEST(EnemySees, AKnownEnemyAbove13CoversThePlace) {
  World w;
  AiUnit* unit = w.AddUnitAt(0, 16, 16, 1);  // cell (5, 5)
  Team* enemyTeam = w.AddTeam(1, 16, 28, 1);  // cell (5, 9): due south
  AiUnit* enemy = w.AddUnit(enemyTeam);
  enemy->senseFlags |= AIS_IN_CONTACT;
  // Only one bit is set, for a vehicle looking at a target on foot, where World::Sees would set
  // both target kinds.
  Ai_SetVisibilityBit(enemy->location, unit->location, 1, 1, 0);  // as a vehicle would
  // Here the key names the unit's team as target, unlike the threat values. 13 is the highest
  // level that still counts as no cover; from 14 on the answer is the direction from the place to
  // the enemy.
  w.sim().firepower[{enemyTeam, unit->team}] = 13;
  EXPECT_EQ(SAI_EnemySeesLocation(unit, unit->location, true), -1);
  w.sim().firepower[{enemyTeam, unit->team}] = 14;
  EXPECT_EQ(SAI_EnemySeesLocation(unit, unit->location, true),
            static_cast<i8>(Ai_DirectionTo(unit->location, enemy->location)));
  // The mark stands in the unit's cell, in view of the same enemy, but has no team of its own and
  // gets -1.
  AiUnit* mark = w.Mark(0, 5, 5);
  EXPECT_EQ(SAI_EnemySeesLocation(mark, mark->location, true), -1);
}

}  // namespace
