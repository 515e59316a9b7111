// Places on the strategic grid and the map: the two descriptions of a place, the setters'
// refusals, chains, distances, directions and bearings, sides of a line, stepping, the
// grid's edges, buildings, objective sums, and the goal code's small helpers.
#include "ai/ai_world.h"

#include "core/random.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// A 60 x 45 map: a grid of 20 x 15 cells.
class LocationsTest : public ::testing::Test {
 protected:
  // world_ is constructed before this body runs, so the saved sizes are those in force once the
  // world exists. The grid follows from three map tiles per cell: 60 / 3 = 20 columns and 45 / 3 =
  // 15 rows.
  LocationsTest() : world_(60, 45) {
    savedWidth_ = g_aiGridWidth;
    savedHeight_ = g_aiGridHeight;
    g_aiGridWidth = 20;
    g_aiGridHeight = 15;
  }
  // The objective list and the grid size are globals, so anything left here would reach the next
  // test. This body runs before world_ is destroyed, which therefore sees the grid sizes it was
  // built with.
  ~LocationsTest() override {
    Ai_FreeObjectives();
    g_aiGridWidth = savedWidth_;
    g_aiGridHeight = savedHeight_;
  }

  AiWorld world_;
  i32 savedWidth_, savedHeight_;
};

// The link is null, so returning the place by value never leaves two places sharing a chain. The
// default position 5 is also the value an unset place holds.
AiLocation Tile(i32 x, i32 y, u8 pos = 5) {
  AiLocation l;
  Ai_LocationInitTile(&l, x, y, pos, nullptr);
  return l;
}

// The result has a cell but -1 in its tile fields, which makes the distance, direction and bearing
// functions work on cell differences instead of tiles.
AiLocation CellOnly(i32 x, i32 y) {
  AiLocation l;
  Ai_LocationSetCellOnly(&l, x, y);
  return l;
}

// Sub-tile -1 is the centre tile, so cell (x, y) lands on tile (3x + 1, 3y + 1): CellAt(1, 1) is
// tile (4, 4). A refused input gives an unset place rather than an error, so rows must stay inside
// the grid.
AiLocation CellAt(i32 x, i32 y, i8 sub = -1, u8 pos = 5) {
  AiLocation l;
  Ai_LocationInitCell(&l, x, y, sub, pos, nullptr);
  return l;
}

// The unset position is 5, not -1 like the other numbers. The checks are EXPECTs, so one run shows
// every field that was left behind.
void ExpectUnset(const AiLocation& l) {
  EXPECT_EQ(l.cellX, -1);
  EXPECT_EQ(l.cellY, -1);
  EXPECT_EQ(l.subTile, -1);
  EXPECT_EQ(l.tilePos, 5);
  EXPECT_EQ(l.tileX, -1);
  EXPECT_EQ(l.tileY, -1);
  EXPECT_EQ(l.tileIndex, -1);
  EXPECT_EQ(l.next, nullptr);
}

// ---------------------------------------------------------------------------
// The geometry and objective values that the rest of the layer relies on, one row each.

struct GeometryRow {
  // Doubles as the suffix of the generated test name, so it must be unique in the table and hold
  // letters, digits and underscores only.
  const char* name;
  // Deferred because the table is filled at static initialisation, when no map, grid or game state
  // is set up. The call happens inside the test body, after the fixture has prepared them.
  std::function<i64()> got;
  // Wide enough for every kind of result in the table: cell numbers, the direction 255, the
  // bearing 65535 and objective values.
  i64 want;
};
// gtest finds this overload by argument lookup and uses it in failure messages. Without it the row
// would be printed as raw bytes.
void PrintTo(const GeometryRow& row, std::ostream* os) { *os << row.name; }

// Both places come by value so that the rows can pass temporaries and still have addresses to hand
// on. Directions run clockwise from north as 0 to 7, with 255 for none.
i64 Direction(AiLocation a, AiLocation b) { return Ai_DirectionTo(&a, &b); }
// Degrees clockwise from north, with 65535 when there is no bearing because both tiles are the
// same.
i64 Bearing(AiLocation a, AiLocation b) { return Ai_BearingTo(&a, &b); }

// The value the list holds for one objective of the value added in the game kind.
i64 ValueInKind(u32 kind, i32 value) {
  // Set before the add, because the value is read back straight from the list entry: 50 added in
  // kind 2 is already stored as 100.
  g_gameState->gameKind = kind;
  SAI_AddObjective(0, 3, 4, value);
  // -1 stands for an empty list and matches no row's expected value, so a refused add fails the
  // row.
  const i64 v = g_aiObjectives ? g_aiObjectives->value : -1;
  // The list is emptied again here, so its head was certainly the objective just added.
  Ai_FreeObjectives();
  return v;
}

// The cell rows divide by 3 and keep the remainder: tile (4, 7) is cell (1, 2) with offsets (1,
// 1), the centre, and tile (5, 6) has offsets (2, 0), the north-east sub-tile. The octant rule
// picks a straight direction when one difference is more than twice the other, as with 3 east and
// 1 north.
const GeometryRow kGeometry[] = {
    {"Tile4_7IsInCellColumn1", [] { return Tile(4, 7).cellX; }, 1},
    {"Tile4_7IsInCellRow2", [] { return Tile(4, 7).cellY; }, 2},
    {"Tile4_7IsTheCentre", [] { return Tile(4, 7).subTile; }, -1},
    {"Tile5_6IsTheNorthEastSubTile", [] { return Tile(5, 6).subTile; }, 1},
    {"Cell1_2NorthEastIsTile5_6", [] { return CellAt(1, 2, 1).tileIndex; }, 6 * 60 + 5},
    {"OctantRuleThreeEastOneNorthIsEast", [] { return Direction(Tile(10, 10), Tile(13, 9)); }, 2},
    {"FineRuleTwoEastTwoNorthIsNorthEast",
     [] { return Direction(Tile(10, 10), Tile(12, 8)); }, 1},
    // The octant rule would say SE; the elements lie almost straight south.
    {"FineRuleOneSouthEastByElementsIsSouth",
     [] { return Direction(Tile(10, 10, 3), Tile(11, 11, 12)); }, 4},
    {"FineRuleFarWestIsWest", [] { return Direction(Tile(50, 10), Tile(10, 11)); }, 6},
    // Three tiles west (beyond 2 in magnitude) still takes the fine rule, which sees W
    // where the octant rule sees NW.
    {"FineRuleIsTakenOnTheSignedDifference",
     [] { return Direction(Tile(13, 13, 3), Tile(10, 11, 12)); }, 6},
    {"SamePlaceHasNoDirection", [] { return Direction(Tile(10, 10), Tile(10, 10)); }, 255},
    {"BearingOneNorthEast", [] { return Bearing(Tile(10, 10), Tile(11, 9)); }, 45},
    {"BearingOneNorthWest", [] { return Bearing(Tile(10, 10), Tile(9, 9)); }, 315},
    {"BearingWest", [] { return Bearing(Tile(10, 10), Tile(9, 10)); }, 270},
    {"BearingSouth", [] { return Bearing(Tile(10, 10), Tile(10, 12)); }, 180},
    {"BearingOfTheSameTileIsNone", [] { return Bearing(Tile(10, 10), Tile(10, 10)); }, 65535},
    {"ValueFiftyInKind2IsWorth100", [] { return ValueInKind(2, 50); }, 100},
    {"ValueFiftyInKind3IsWorth100", [] { return ValueInKind(3, 50); }, 100},
    {"ValueFiftyInKind1StaysFifty", [] { return ValueInKind(1, 50); }, 50},
    {"ValueFiftyInKind4StaysFifty", [] { return ValueInKind(4, 50); }, 50},
    {"ValueSixtyInKind2StaysSixty", [] { return ValueInKind(2, 60); }, 60},
    {"HeldByTheOtherSideCountsThreeTimes",
     [] {
       // Kind 1 leaves 50 unchanged, so the result is the weighting alone. The objective is one
       // diagonal cell away, within the radius of 1, and is held by side 1 while side 0 asks: 3 *
       // 50 = 150.
       g_gameState->gameKind = 1;
       SAI_AddObjective(1, 5, 5, 50);
       AiLocation at = CellAt(6, 6);
       return i64{Ai_ObjectiveValueNearForSide(&at, 1, 0)};
     },
     150},
    {"OfTwoInOneCellTheLastAddedIsFound",
     [] {
       // The two values differ so that the answer tells which objective was found. The lookup uses
       // sub-tile 3 although objectives are added by cell, so a match on the cell has to be
       // enough.
       SAI_AddObjective(0, 7, 7, 20);
       SAI_AddObjective(1, 7, 7, 30);
       AiLocation at = CellAt(7, 7, 3);
       const AiObjective* o = Ai_FindObjectiveAt(&at);
       return i64{o ? o->value : -1};
     },
     30},
};

// gtest builds a new fixture for each row, so objectives added by one row are freed before the
// next row runs.
class GeometryTable : public LocationsTest, public ::testing::WithParamInterface<GeometryRow> {};

TEST_P(GeometryTable, Holds) { EXPECT_EQ(GetParam().got(), GetParam().want); }

// Without this generator the tests would be numbered, and a failure would not say which rule
// broke.
INSTANTIATE_TEST_SUITE_P(Rows, GeometryTable, ::testing::ValuesIn(kGeometry),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The two descriptions of a place

struct SubTileCase {
  // -1 is the centre; 0 to 7 run clockwise from north, in the same order as the directions.
  i8 subTile;
  i32 ox, oy;  // the tile's offset inside its cell
};
// An i8 streamed directly would come out as a character, hence the widening to int.
void PrintTo(const SubTileCase& c, std::ostream* os) { *os << "sub-tile " << int{c.subTile}; }

class SubTiles : public LocationsTest, public ::testing::WithParamInterface<SubTileCase> {};

// Cell (2, 3) starts at tile (6, 9). Sub-tile 1 has offset (2, 0), so it must give tile (8, 9) and
// index 9 * 60 + 8 = 548; building the place from that tile or from that index must lead back to
// sub-tile 1.
TEST_P(SubTiles, CellAndTileDescribeTheSameTile) {
  const SubTileCase c = GetParam();
  const AiLocation byCell = CellAt(2, 3, c.subTile, 9);
  EXPECT_EQ(byCell.tileX, 6 + c.ox);
  EXPECT_EQ(byCell.tileY, 9 + c.oy);
  EXPECT_EQ(byCell.tileIndex, (9 + c.oy) * 60 + 6 + c.ox);
  EXPECT_EQ(byCell.tilePos, 9);
  const AiLocation byTile = Tile(6 + c.ox, 9 + c.oy);
  EXPECT_EQ(byTile.cellX, 2);
  EXPECT_EQ(byTile.cellY, 3);
  EXPECT_EQ(byTile.subTile, c.subTile);
  AiLocation byIndex;
  Ai_LocationInitTileIndex(&byIndex, (9 + c.oy) * 60 + 6 + c.ox, 2, nullptr);
  EXPECT_EQ(byIndex.subTile, c.subTile);
  EXPECT_EQ(byIndex.tileX, 6 + c.ox);
  EXPECT_TRUE(Ai_LocationIsValid(&byIndex));
}

// The nine offsets cover the 3 x 3 cell once each, so no two sub-tiles can share a tile unnoticed.
INSTANTIATE_TEST_SUITE_P(All, SubTiles,
                         ::testing::Values(SubTileCase{-1, 1, 1}, SubTileCase{0, 1, 0},
                                           SubTileCase{1, 2, 0}, SubTileCase{2, 2, 1},
                                           SubTileCase{3, 2, 2}, SubTileCase{4, 1, 2},
                                           SubTileCase{5, 0, 2}, SubTileCase{6, 0, 1},
                                           SubTileCase{7, 0, 0}));

struct RefusedCase {
  const char* name;
  // Gets the place to change and a link to offer. The rows whose setter takes no link ignore the
  // second argument.
  std::function<void(AiLocation*, AiLocation* next)> set;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedInputs : public LocationsTest, public ::testing::WithParamInterface<RefusedCase> {};

// Whatever the location held before, a refused input leaves it unset and unlinked.
TEST_P(RefusedInputs, GiveTheUnsetLocation) {
  // A real link is offered, so a setter that stored it before checking its input would fail the
  // null check. It is a stack object and must never be freed as part of a chain.
  AiLocation next = CellAt(1, 1);
  // Starts as a complete, valid place, so a field that the refusal forgets to clear shows up as an
  // old value.
  AiLocation l = CellAt(4, 4, 2, 7);
  GetParam().set(&l, &next);
  ExpectUnset(l);
}

// Most rows sit just past a limit: sub-tiles run from -1 to 7, columns of the grid from 0 to 19,
// its rows from 0 to 14, map tiles to (59, 44) and tile indices from 0 to 60 * 45 - 1 = 2699.
const RefusedCase kRefused[] = {
    {"SubTile8", [](AiLocation* l, AiLocation* n) { Ai_LocationSetCell(l, 3, 3, 8, 2, n); }},
    {"SubTileMinus2",
     [](AiLocation* l, AiLocation* n) { Ai_LocationSetCell(l, 3, 3, -2, 2, n); }},
    {"CellColumnPastTheGrid",
     [](AiLocation* l, AiLocation* n) { Ai_LocationSetCell(l, 20, 3, 0, 2, n); }},
    {"CellRowBelowZero",
     [](AiLocation* l, AiLocation* n) { Ai_LocationInitCell(l, 3, -1, 0, 2, n); }},
    {"TileColumnPastTheMap",
     [](AiLocation* l, AiLocation* n) { Ai_LocationSetTile(l, 60, 3, 2, n); }},
    {"TileRowPastTheMap",
     [](AiLocation* l, AiLocation* n) { Ai_LocationSetTile(l, 3, 45, 2, n); }},
    {"TileIndexMinus1",
     [](AiLocation* l, AiLocation* n) { Ai_LocationSetTileIndex(l, -1, 2, n); }},
    {"TileIndexOfTheTileCount",
     [](AiLocation* l, AiLocation* n) { Ai_LocationSetTileIndex(l, 60 * 45, 2, n); }},
    {"CellOnlyPastTheGrid", [](AiLocation* l, AiLocation*) { Ai_LocationSetCellOnly(l, 2, 15); }},
    {"CellOfAnUnsetPlace",
     [](AiLocation* l, AiLocation*) {
       // The source has cell -1, which must be refused like any cell outside the grid.
       AiLocation unset;
       Ai_LocationInit(&unset);
       Ai_LocationSetCellOf(l, &unset);
     }},
    {"SubTileOnAPlaceWithoutCell",
     [](AiLocation* l, AiLocation*) {
       // Sub-tile 0 is valid in itself; the refusal comes from the missing cell. Row 4 is still
       // set at this point and has to be cleared with the rest.
       l->cellX = -1;
       Ai_LocationSetSubTile(l, 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Setters, RefusedInputs, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocationsTest, ACellOnlyPlaceHasNoTile) {
  // Every field begins with a value that differs from the cell-only result, so the setter has to
  // clear the sub-tile, position and tile as well as move the cell.
  AiLocation l = CellAt(5, 5, 3, 9);
  Ai_LocationSetCellOnly(&l, 7, 8);
  EXPECT_EQ(l.cellX, 7);
  EXPECT_EQ(l.cellY, 8);
  EXPECT_EQ(l.subTile, -1);
  EXPECT_EQ(l.tilePos, 5);
  EXPECT_EQ(l.tileX, -1);
  EXPECT_EQ(l.tileIndex, -1);
  EXPECT_FALSE(Ai_LocationHasTile(&l));
  EXPECT_FALSE(Ai_LocationIsValid(&l));

  // Taking over a cell drops the target's own sub-tile and tile too; the target does not keep
  // sub-tile 4 inside the new cell.
  AiLocation of = CellAt(2, 9, 4, 0);
  Ai_LocationSetCellOf(&of, &l);
  EXPECT_EQ(of.cellX, 7);
  EXPECT_EQ(of.subTile, -1);
  EXPECT_EQ(of.tileX, -1);
  // Given itself, the cell-of setter leaves a complete place alone.
  AiLocation self = CellAt(2, 9, 4, 0);
  // Sub-tile 4 is the south tile with offset (1, 2), so tileX is 2 * 3 + 1 = 7. Treating this like
  // any other source would have lost both values.
  Ai_LocationSetCellOf(&self, &self);
  EXPECT_EQ(self.tileX, 7);
  EXPECT_EQ(self.subTile, 4);
}

// The last map column of a 100-tile-wide map belongs to no cell of its 33-column grid.
TEST(LocationsEdge, TheLastColumnOfAMapNotAMultipleOfThreeHasNoCell) {
  // The fixture's map divides evenly by 3, so this case brings its own: 100 / 3 gives 33 columns
  // with one tile column left over, and 50 / 3 gives 16 rows.
  AiWorld world(100, 50);
  const i32 w = g_aiGridWidth, h = g_aiGridHeight;
  g_aiGridWidth = 33;
  g_aiGridHeight = 16;
  // The tile setter checks against the map, not the grid, so tile 99 is accepted and its cell
  // column is 99 / 3 = 33, one past the last column 32. Code that indexes the grid from a tile
  // must therefore test the cell first.
  const AiLocation l = Tile(99, 4);
  EXPECT_EQ(l.cellX, 33);
  EXPECT_TRUE(Ai_LocationHasTile(&l));
  EXPECT_FALSE(Ai_LocationIsValid(&l));
  EXPECT_FALSE(Ai_CellInGrid(&l));
  EXPECT_EQ(Ai_LocationCellIndex(&l), -1);
  // The neighbouring column is still inside: tile (98, 4) is cell (32, 1), index 33 + 32 = 65.
  const AiLocation inside = Tile(98, 4);
  EXPECT_EQ(Ai_LocationCellIndex(&inside), 1 * 33 + 32);
  // The checks above are all EXPECTs, which do not leave the test early, so the restore is reached
  // even after a failure.
  g_aiGridWidth = w;
  g_aiGridHeight = h;
}

TEST_F(LocationsTest, SettersChangeOnlyWhatTheySay) {
  AiLocation l = CellAt(4, 4, 2, 7);
  // Positions run from 0 to 15. An invalid one is ignored and the place stays as it was, unlike
  // the refused inputs of the cell and tile setters, which unset the whole place.
  Ai_LocationSetTilePos(&l, 16);
  EXPECT_EQ(l.tilePos, 7);
  Ai_LocationSetTilePos(&l, 15);
  EXPECT_EQ(l.tilePos, 15);
  // Sub-tile 5 is the south-west tile with offset (0, 2), so cell (4, 4) gives tile (12, 14). The
  // tile fields must follow the sub-tile, or the two descriptions would disagree.
  Ai_LocationSetSubTile(&l, 5);
  EXPECT_EQ(l.tileX, 12);
  EXPECT_EQ(l.tileY, 14);
  EXPECT_EQ(l.tileIndex, 14 * 60 + 12);
  EXPECT_EQ(l.tilePos, 15);
  // The flag of the callers changes nothing.
  AiLocation a, b;
  Ai_LocationSetCell(&a, 3, 5, 6, 1, nullptr, 0);
  Ai_LocationSetCell(&b, 3, 5, 6, 1, nullptr, 1);
  EXPECT_TRUE(Ai_SamePlace(&a, &b));
  EXPECT_EQ(a.tileIndex, b.tileIndex);
}

// ---------------------------------------------------------------------------
// Chains: owned by their first location

TEST_F(LocationsTest, FreeingAChainFreesEveryLocationBehindTheFirst) {
  // The first location is on the stack and the ones behind it are on the heap. That is the
  // ownership rule: freeing a chain releases what hangs behind the head, never the head itself.
  AiLocation head = CellAt(1, 1);
  AiLocation* second = Ai_NewLocationCopy(&head);
  AiLocation* third = Ai_NewLocationCopy(&head);
  Ai_LocationSetNext(&head, second);
  Ai_LocationSetNext(second, third);
  // The head's link has to be cleared as well, since it would otherwise point at freed memory and
  // a second call would free it again.
  Ai_LocationFreeChain(&head);
  EXPECT_EQ(head.next, nullptr);
  // The sanitiser reports a leak if the chain was not freed.
}

TEST_F(LocationsTest, AHeapCopyCarriesNoLink) {
  AiLocation head = CellAt(1, 1, 3, 2);
  AiLocation tail = CellAt(2, 2);
  // The tail is a stack object. A copy that took the link along would give the tail a second
  // owner, and freeing the copy could then reach it.
  head.next = &tail;
  AiLocation* copy = Ai_NewLocationCopy(&head);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->next, nullptr);
  EXPECT_TRUE(Ai_SamePlace(copy, &head));
  EXPECT_EQ(copy->tileIndex, head.tileIndex);
  // A heap copy belongs to the caller and is released on its own, while the copy made in place
  // below needs no release.
  Ai_FreeLocation(copy);
  AiLocation plain;
  Ai_LocationCopyInit(&plain, &head);
  EXPECT_EQ(plain.next, nullptr);
  EXPECT_EQ(plain.tileIndex, head.tileIndex);
}

TEST_F(LocationsTest, AssigningALocationToItselfKeepsItsChain) {
  AiLocation head = CellAt(3, 3, 1, 4);
  AiLocation* second = Ai_NewLocationCopy(&head);
  head.next = second;
  // Assignment normally releases the target's chain and copies no link, so without a special case
  // for the same object this call would throw away the second location.
  Ai_LocationAssign(&head, &head);
  EXPECT_EQ(head.next, second);
  EXPECT_EQ(head.subTile, 1);
  EXPECT_EQ(head.tilePos, 4);
  Ai_LocationFreeChain(&head);
}

TEST_F(LocationsTest, AssignmentReleasesTheTargetsChainAndCopiesNoLink) {
  AiLocation source = CellAt(6, 2, 7, 3);
  AiLocation sourceTail = CellAt(0, 0);
  source.next = &sourceTail;
  // The target owns a heap location that the assignment must free, while the source's stack tail
  // must be neither freed nor linked.
  AiLocation target = CellAt(1, 1);
  target.next = Ai_NewLocationCopy(&target);
  Ai_LocationAssign(&target, &source);
  EXPECT_EQ(target.next, nullptr);
  EXPECT_TRUE(Ai_SamePlace(&target, &source));
  EXPECT_EQ(target.tileIndex, source.tileIndex);

  // A source inside the target's own chain is copied before the chain goes.
  AiLocation head = CellAt(1, 1);
  // The head is now assigned from a location that it owns itself; the expected cell 6 and sub-tile
  // 7 are the values copied from it.
  head.next = Ai_NewLocationCopy(&source);
  Ai_LocationAssign(&head, head.next);
  EXPECT_EQ(head.next, nullptr);
  EXPECT_EQ(head.cellX, 6);
  EXPECT_EQ(head.subTile, 7);

  // A null source leaves the target unset, its chain released.
  head.next = Ai_NewLocationCopy(&source);
  Ai_LocationAssign(&head, nullptr);
  ExpectUnset(head);
}

TEST_F(LocationsTest, ResetKeepsTheLink) {
  AiLocation tail = CellAt(2, 2);
  AiLocation l = CellAt(1, 1);
  l.next = &tail;
  // Reset is for a place that may already own a chain, so it leaves the link to its owner. Init
  // below drops the link without freeing anything, so used on the head of a heap chain it would
  // leak it.
  Ai_LocationReset(&l);
  EXPECT_EQ(l.cellX, -1);
  EXPECT_EQ(l.tileIndex, -1);
  EXPECT_EQ(l.next, &tail);
  Ai_LocationInit(&l);
  EXPECT_EQ(l.next, nullptr);
}

// ---------------------------------------------------------------------------
// Distances

TEST_F(LocationsTest, DistancesInTilesAndCells) {
  // The distance counts diagonal steps as 10 and straight steps as 7, then divides by 7 and drops
  // the rest. For (5, 2) that is two diagonal and three straight steps, 41 / 7 = 5; for (3, 3) it
  // is 30 / 7 = 4.
  const AiLocation origin = Tile(0, 0);
  const AiLocation a = Tile(5, 2);
  const AiLocation b = Tile(3, 3);
  // (7 * 3 + 10 * 2) / 7 and 30 / 7.
  EXPECT_EQ(Ai_TileDistance(&origin, &a), 5);
  EXPECT_EQ(Ai_TileDistance(&origin, &b), 4);
  EXPECT_EQ(Ai_TileDistance(&a, &origin), 5);
  EXPECT_EQ(Ai_TileChebyshevDistance(&origin, &a), 5);

  const AiLocation c0 = CellOnly(0, 0);
  const AiLocation c1 = CellOnly(5, 2);
  const AiLocation c2 = CellOnly(3, 3);
  EXPECT_EQ(Ai_CellOctileDistance(&c0, &c1), 5);
  // This form keeps the undivided sum, so the remainder that the plain distance drops is still
  // there: 41 here against 5 above.
  EXPECT_EQ(Ai_CellOctileDistance7(&c0, &c1), 41);
  EXPECT_EQ(Ai_CellOctileDistance(&c0, &c2), 4);
  EXPECT_EQ(Ai_CellOctileDistance7(&c2, &c0), 30);
  EXPECT_EQ(Ai_CellDistance(&c1, &c0), 5);
  // The plain cell distance is the larger of the two differences: from (3, 3) to (5, 2) they are 2
  // and 1.
  EXPECT_EQ(Ai_CellDistance(&c2, &c1), 2);

  // The radius is measured by the larger difference, 3 here. The octile distance of the same pair
  // is 4 and would have put it outside.
  EXPECT_TRUE(Ai_WithinCells(&c0, &c2, 3));
  EXPECT_FALSE(Ai_WithinCells(&c0, &c1, 4));
  EXPECT_TRUE(Ai_WithinCells(&c0, &c1, 5));
  EXPECT_TRUE(Ai_WithinTiles(&origin, &a, 5));
  EXPECT_FALSE(Ai_WithinTiles(&origin, &a, 4));
}

// The octant rule on cell differences (the tiles are unset).
TEST_F(LocationsTest, DirectionsBetweenCellOnlyPlaces) {
  // The starting cell leaves room for every difference below, from (1, 1) to (12, 9); a target off
  // the grid would become an unset place and spoil its case.
  const AiLocation from = CellOnly(5, 6);
  // Exactly twice the other difference is still diagonal: (6, -3) gives north-east, and (7, -3) is
  // the first to give east. y grows toward the south, so a negative dy is north.
  const struct {
    i32 dx, dy;
    u8 want;
  } cases[] = {
      {7, -3, 2},  {6, -3, 1}, {0, -4, 0}, {-3, 0, 6}, {-2, 2, 5},
      {1, 3, 4},   {2, 3, 3},  {-4, -5, 7}, {0, 0, 255},
  };
  for (const auto& c : cases) {
    const AiLocation to = CellOnly(5 + c.dx, 6 + c.dy);
    EXPECT_EQ(Ai_DirectionTo(&from, &to), c.want) << c.dx << ", " << c.dy;
  }
}

TEST_F(LocationsTest, BearingsFromTheTangentBounds) {
  const AiLocation from = Tile(10, 10);
  // The slope is turned into an angle from the east-west axis and then into a bearing. One west
  // and five north reads as 75 degrees, so 270 + 75 = 345; one west and eight north reads as 90,
  // and 270 + 90 = 360 wraps to 0.
  const struct {
    i32 x, y;
    u16 want;
  } cases[] = {
      {13, 9, 75},    // tangent 1/3: 15 degrees above the x axis
      {7, 11, 255},   // 15 below the axis to the west
      {9, 5, 345},    // steep north-west
      {9, 2, 0},      // so steep north-west that it reads 90 degrees: north
      {9, 18, 180},   // steep south-west: 270 - 90
      {11, 18, 180},  // steep south-east: 90 + 90
      {10, 3, 0},
      {14, 10, 90},
      {12, 11, 120},  // tangent 1/2: 30 below the axis to the east
  };
  for (const auto& c : cases) {
    const AiLocation to = Tile(c.x, c.y);
    EXPECT_EQ(Ai_BearingTo(&from, &to), c.want) << c.x << ", " << c.y;
  }
  // Without tiles the cells are compared.
  const AiLocation a = CellOnly(2, 2);
  const AiLocation b = CellOnly(3, 1);
  EXPECT_EQ(Ai_BearingTo(&a, &b), 45);
}

// ---------------------------------------------------------------------------
// Sides of a line through B along a facing

enum class Pred {
  // The order matters: the test takes every value from CellRight onward as a cell predicate and
  // places A and B accordingly. A new tile predicate belongs before CellRight.
  Right, Left, Ahead, Behind,
  ExactlyRight, ExactlyLeft, ExactlyBehind, ExactlyAhead,
  CellRight, CellLeft, CellInLine, CellAhead, CellBehind, CellLevel,
};

bool Apply(Pred p, const AiLocation* a, const AiLocation* b, i32 d) {
  switch (p) {
    case Pred::Right: return Ai_IsRightOf(a, b, d);
    case Pred::Left: return Ai_IsLeftOf(a, b, d);
    case Pred::Ahead: return Ai_IsAhead(a, b, d);
    case Pred::Behind: return Ai_IsBehind(a, b, d);
    case Pred::ExactlyRight: return Ai_IsExactlyRightOf(a, b, d);
    case Pred::ExactlyLeft: return Ai_IsExactlyLeftOf(a, b, d);
    case Pred::ExactlyBehind: return Ai_IsExactlyBehind(a, b, d);
    case Pred::ExactlyAhead: return Ai_IsExactlyAhead(a, b, d);
    case Pred::CellRight: return Ai_CellIsRightOf(a, b, d);
    case Pred::CellLeft: return Ai_CellIsLeftOf(a, b, d);
    case Pred::CellInLine: return Ai_CellInLine(a, b, d);
    case Pred::CellAhead: return Ai_CellIsAhead(a, b, d);
    case Pred::CellBehind: return Ai_CellIsBehind(a, b, d);
    case Pred::CellLevel: return Ai_CellIsLevel(a, b, d);
  }
  // Reached only by a value without a case. A row that expects false would then hold although no
  // predicate ran, so a new enumerator needs its case above.
  return false;
}

struct SideCase {
  const char* name;
  Pred pred;
  // Facing from 0 to 7, clockwise from north. Rows with -1, 8 or 9 check that an invalid facing
  // makes the predicate false instead of picking some direction.
  i32 d;
  i32 dx, dy;  // A - B, in tiles for the tile predicates and in cells for the cell ones
  bool want;
};
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class SidesOfALine : public LocationsTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SidesOfALine, Hold) {
  const SideCase c = GetParam();
  const bool onCells = c.pred >= Pred::CellRight;
  // B lies well inside the map or the grid, so that every offset in the table gives a valid A. An
  // A outside would be unset, and its -1 coordinates would be compared instead.
  const AiLocation b = onCells ? CellOnly(10, 7) : Tile(30, 20);
  const AiLocation a = onCells ? CellOnly(10 + c.dx, 7 + c.dy) : Tile(30 + c.dx, 20 + c.dy);
  EXPECT_EQ(Apply(c.pred, &a, &b, c.d), c.want);
}

// The tile predicates accept any distance beyond zero, and the exact ones also need A to lie on
// the ray itself. The cell predicates leave a band of one: 1 is still in line or level and 2 is
// outside. Facing north-east, the forward amount is dx - dy, so (0, -1) gives 1 and is level,
// while (1, -1) gives 2 and is not.
const SideCase kSides[] = {
    {"EastIsRightFacingNorth", Pred::Right, 0, 2, 0, true},
    {"EastIsNotLeftFacingNorth", Pred::Left, 0, 2, 0, false},
    {"WestIsLeftFacingNorth", Pred::Left, 0, -1, 5, true},
    {"NorthIsAheadFacingNorth", Pred::Ahead, 0, 3, -1, true},
    {"SideBySideIsNeitherAheadNorBehind", Pred::Ahead, 0, 4, 0, false},
    {"SouthIsBehindFacingNorth", Pred::Behind, 0, 0, 1, true},
    {"NorthIsRightFacingWest", Pred::Right, 6, 0, -1, true},
    {"SouthEastTileIsRightFacingNorthEast", Pred::Right, 1, 1, 1, true},
    {"NorthWestIsLeftFacingNorthEast", Pred::Left, 1, -1, 0, true},
    {"BadFacingIsNeverRight", Pred::Right, 8, 5, 0, false},
    {"BadFacingMinus1IsNeverAhead", Pred::Ahead, -1, 0, -5, false},
    {"ExactlySouthIsExactlyRightFacingEast", Pred::ExactlyRight, 2, 0, 3, true},
    {"OffTheRayIsNotExactlyRight", Pred::ExactlyRight, 2, 1, 3, false},
    {"TheSamePlaceIsNotExactlyRight", Pred::ExactlyRight, 2, 0, 0, false},
    {"ExactlyNorthIsExactlyLeftFacingEast", Pred::ExactlyLeft, 2, 0, -4, true},
    {"SouthIsNotExactlyLeftFacingEast", Pred::ExactlyLeft, 2, 0, 4, false},
    {"TheSouthEastDiagonalIsExactlyRightFacingNorthEast", Pred::ExactlyRight, 1, 2, 2, true},
    {"NearTheDiagonalIsNotExactlyRight", Pred::ExactlyRight, 1, 2, 1, false},
    {"ExactlyAheadFacingNorthEast", Pred::ExactlyAhead, 1, 3, -3, true},
    {"ExactlyBehindFacingNorthEast", Pred::ExactlyBehind, 1, -3, 3, true},
    {"AheadIsNotExactlyBehind", Pred::ExactlyBehind, 1, 3, -3, false},
    {"OneCellEastIsInLineFacingNorth", Pred::CellInLine, 0, 1, 4, true},
    {"OneCellEastIsNotRightFacingNorth", Pred::CellRight, 0, 1, 0, false},
    {"TwoCellsEastAreRightFacingNorth", Pred::CellRight, 0, 2, 0, true},
    {"TwoCellsEastAreNotInLine", Pred::CellInLine, 0, 2, 0, false},
    {"TwoCellsWestAreLeftFacingNorth", Pred::CellLeft, 0, -2, 0, true},
    {"OneCellWestIsNotLeft", Pred::CellLeft, 0, -1, 0, false},
    {"TwoCellsNorthAreAheadFacingNorth", Pred::CellAhead, 0, 0, -2, true},
    {"OneCellNorthIsLevel", Pred::CellLevel, 0, 0, -1, true},
    {"OneCellNorthIsNotAhead", Pred::CellAhead, 0, 0, -1, false},
    {"TwoCellsSouthAreBehind", Pred::CellBehind, 0, 5, 2, true},
    // Facing NE the right-hand product is dx + dy, unnormalised.
    {"EastIsInLineFacingNorthEast", Pred::CellInLine, 1, 1, 0, true},
    {"SouthEastCellIsRightFacingNorthEast", Pred::CellRight, 1, 1, 1, true},
    {"SouthEastIsNotInLineFacingNorthEast", Pred::CellInLine, 1, 1, 1, false},
    {"NorthEastByOneDiagonalIsNotLevelFacingNorthEast", Pred::CellLevel, 1, 1, -1, false},
    {"NorthByOneIsLevelFacingNorthEast", Pred::CellLevel, 1, 0, -1, true},
    {"BadFacingIsNeverInLine", Pred::CellInLine, 9, 0, 0, false},
    {"BadFacingIsNeverLevel", Pred::CellLevel, -1, 0, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Predicates, SidesOfALine, ::testing::ValuesIn(kSides),
                         [](const auto& info) { return std::string(info.param.name); });

// The side codes are 0 right, 1 in line and 2 left; the depth codes are 0 behind, 1 level and 2
// ahead; -1 answers an invalid facing. Both keep the one-cell band, so (11, 3) is in line and (3,
// 8) is level with (10, 7).
TEST_F(LocationsTest, ClassifiersAndExactSteps) {
  const AiLocation b = CellOnly(10, 7);
  const AiLocation inLine = CellOnly(11, 3);
  const AiLocation right = CellOnly(13, 7);
  const AiLocation left = CellOnly(7, 8);
  EXPECT_EQ(Ai_CellSideOf(&inLine, &b, 0), 1);
  EXPECT_EQ(Ai_CellSideOf(&right, &b, 0), 0);
  EXPECT_EQ(Ai_CellSideOf(&left, &b, 0), 2);
  EXPECT_EQ(Ai_CellSideOf(&right, &b, 8), -1);
  // Facing S, the east is the left.
  EXPECT_EQ(Ai_CellSideOf(&right, &b, 4), 2);
  const AiLocation level = CellOnly(3, 8);
  const AiLocation behind = CellOnly(10, 9);
  const AiLocation ahead = CellOnly(10, 5);
  EXPECT_EQ(Ai_CellDepthOf(&level, &b, 0), 1);
  EXPECT_EQ(Ai_CellDepthOf(&behind, &b, 0), 0);
  EXPECT_EQ(Ai_CellDepthOf(&ahead, &b, 0), 2);
  EXPECT_EQ(Ai_CellDepthOf(&ahead, &b, -1), -1);

  // These ask for an exact number of steps, not a minimum: three cells to the east is not two to
  // the right.
  EXPECT_TRUE(Ai_CellIsNRight(&right, &b, 0, 3));
  EXPECT_FALSE(Ai_CellIsNRight(&right, &b, 0, 2));
  // The same cell seen with the facing turned round: looking south, the east is on the left.
  EXPECT_TRUE(Ai_CellIsNLeft(&right, &b, 4, 3));
  EXPECT_TRUE(Ai_CellIsNBehind(&behind, &b, 0, 2));
  EXPECT_TRUE(Ai_CellIsNAhead(&ahead, &b, 0, 2));
  EXPECT_FALSE(Ai_CellIsNAhead(&ahead, &b, 8, 2));
  // Two east and two north count as two steps to the north-east, so the number is diagonal steps
  // and not the sum of both differences.
  const AiLocation diagonal = CellOnly(12, 5);
  EXPECT_TRUE(Ai_CellIsNAhead(&diagonal, &b, 1, 2));
  EXPECT_FALSE(Ai_CellIsNAhead(&diagonal, &b, 1, 1));

  // Four tiles west is left facing north and right facing south, and four tiles south is behind
  // facing north and ahead facing south. Each place is thus checked from both sides.
  const AiLocation tb = Tile(30, 20);
  const AiLocation t1 = Tile(26, 20);
  const AiLocation t2 = Tile(30, 24);
  EXPECT_TRUE(Ai_TileIsNLeft(&t1, &tb, 0, 4));
  EXPECT_TRUE(Ai_TileIsNRight(&t1, &tb, 4, 4));
  EXPECT_TRUE(Ai_TileIsNBehind(&t2, &tb, 0, 4));
  EXPECT_TRUE(Ai_TileIsNAhead(&t2, &tb, 4, 4));
  EXPECT_FALSE(Ai_TileIsNAhead(&t2, &tb, 4, 3));
}

// ---------------------------------------------------------------------------
// Stepping

TEST_F(LocationsTest, TileStepsAreClampedToTheMap) {
  // Only two rows lie to the north, so five steps end at row 0 instead of being refused.
  AiLocation l = Tile(7, 2, 9);
  Ai_StepTilesAhead(&l, 0, 5);
  EXPECT_EQ(l.tileX, 7);
  EXPECT_EQ(l.tileY, 0);
  // A clamped diagonal move stays on the diagonal.
  AiLocation d = Tile(10, 2, 9);
  Ai_StepTilesAhead(&d, 1, 5);
  EXPECT_EQ(d.tileX, 12);
  EXPECT_EQ(d.tileY, 0);
  EXPECT_EQ(d.cellX, 4);
  EXPECT_EQ(d.cellY, 0);
  EXPECT_EQ(d.subTile, 7);
  EXPECT_EQ(d.tileIndex, 12);
  EXPECT_EQ(d.tilePos, 9);
  // Toward larger coordinates the limit is size - coordinate - 1.
  AiLocation e = Tile(57, 30);
  Ai_StepTilesRight(&e, 0, 5);
  EXPECT_EQ(e.tileX, 59);
  // To the east 2 steps are left and to the south 45 - 40 - 1 = 4, so the move stops after 2, at
  // (59, 42).
  AiLocation s = Tile(57, 40);
  Ai_StepTilesBehind(&s, 7, 10);  // south-east: limited by the east edge
  EXPECT_EQ(s.tileX, 59);
  EXPECT_EQ(s.tileY, 42);
  AiLocation w = Tile(3, 30);
  Ai_StepTilesLeft(&w, 0, 2);
  EXPECT_EQ(w.tileX, 1);
  EXPECT_EQ(w.tileIndex, 30 * 60 + 1);
  EXPECT_EQ(w.subTile, 0);
}

TEST_F(LocationsTest, CellStepsAreClampedToTheGridAndKeepTheSubTile) {
  AiLocation tail = CellAt(0, 0);
  // Sub-tile 2 is the east tile, so after the step to cell (19, 4) the tile is (19 * 3 + 2, 4 * 3
  // + 1) = (59, 13). The tile fields have to be recomputed while the sub-tile, the position and
  // the link stay.
  AiLocation l = CellAt(18, 5, 2, 11);
  l.next = &tail;
  Ai_StepCellsAhead(&l, 1, 4);  // NE: one cell to the east edge, so one step up too
  EXPECT_EQ(l.cellX, 19);
  EXPECT_EQ(l.cellY, 4);
  EXPECT_EQ(l.subTile, 2);
  EXPECT_EQ(l.tileX, 59);
  EXPECT_EQ(l.tileY, 13);
  EXPECT_EQ(l.tileIndex, 13 * 60 + 59);
  EXPECT_EQ(l.tilePos, 11);
  EXPECT_EQ(l.next, &tail);
  // One row is left below 13 on a grid of 15, so five steps back become one.
  AiLocation b = CellAt(4, 13);
  Ai_StepCellsBehind(&b, 0, 5);
  EXPECT_EQ(b.cellY, 14);
  AiLocation r = CellAt(4, 13);
  Ai_StepCellsRight(&r, 2, 3);  // facing E the right is S
  EXPECT_EQ(r.cellY, 14);
  EXPECT_EQ(r.cellX, 4);
  AiLocation left = CellAt(4, 3);
  Ai_StepCellsLeft(&left, 2, 3);  // and the left N
  EXPECT_EQ(left.cellY, 0);
  EXPECT_EQ(left.tileY, 1);
}

// Here exactly twice the other difference already counts as straight: (4, 2) steps east.
// Ai_DirectionTo needs more than twice, so the two can answer differently for the same pair of
// places.
TEST_F(LocationsTest, OneCellTowardATarget) {
  const struct {
    i32 x, y;
    i8 want;
  } cases[] = {
      {5, 1, 2}, {5, 3, 3}, {1, 5, 4}, {3, 5, 3}, {0, 0, -1},
      // Twice the other difference is already enough for a straight step.
      {4, 2, 2}, {2, 4, 4}, {3, 2, 3},
  };
  for (const auto& c : cases) {
    // The step moves the place it is given, so every case starts from a new one. The target (0, 0)
    // is the place itself and gives -1, no step.
    AiLocation l = CellAt(0, 0);
    const AiLocation target = CellAt(c.x, c.y);
    const i8 d = Ai_StepCellToward(&l, &target);
    EXPECT_EQ(d, c.want) << c.x << ", " << c.y;
  }
  AiLocation tail = CellAt(9, 9);
  AiLocation l = CellAt(6, 6, 5, 12);
  l.next = &tail;
  const AiLocation north = CellAt(6, 1);
  // The return value is the direction taken. The move goes from cell (6, 6) to (6, 5), and
  // sub-tile 5 keeps its offset (0, 2), giving tile (18, 17).
  EXPECT_EQ(Ai_StepCellToward(&l, &north), 0);
  EXPECT_EQ(l.cellY, 5);
  EXPECT_EQ(l.subTile, 5);
  EXPECT_EQ(l.tileX, 18);
  EXPECT_EQ(l.tileY, 17);
  EXPECT_EQ(l.tilePos, 12);
  EXPECT_EQ(l.next, &tail);
  // The previous step left the place in row 5, so this target lies straight west. A cell-only
  // target is enough, because only the cells are compared.
  const AiLocation west = CellOnly(1, 5);
  EXPECT_EQ(Ai_StepCellToward(&l, &west), 6);
  EXPECT_EQ(l.cellX, 5);

  // A cell-only place moves as cells.
  AiLocation c = CellOnly(3, 3);
  // Equal differences of three give the diagonal step to (2, 4). With no tile in the place there
  // are no tile fields to carry along.
  const AiLocation farSouthWest = CellOnly(0, 6);
  EXPECT_EQ(Ai_StepCellToward(&c, &farSouthWest), 5);
  EXPECT_EQ(c.cellX, 2);
  EXPECT_EQ(c.cellY, 4);
}

TEST_F(LocationsTest, AStepOffTheGridIsRefused) {
  AiLocation l = CellAt(19, 7, 1);
  AiLocation beyond = CellAt(19, 7);
  // Written into the field directly, since the setters would refuse column 25 and leave the place
  // unset.
  beyond.cellX = 25;  // a target outside the grid
  // The first step east would enter column 20. -1 is also the answer for a place already at its
  // target, so a caller cannot tell the two apart by the value alone.
  EXPECT_EQ(Ai_StepCellToward(&l, &beyond), -1);
  EXPECT_EQ(l.cellX, 19);
  EXPECT_EQ(l.tileX, 59);
}

TEST_F(LocationsTest, OneTileTowardATarget) {
  AiLocation tail = CellAt(9, 9);
  AiLocation l = Tile(10, 10, 6);
  l.next = &tail;
  // Six west and four south: 6 is less than twice 4, so the step is diagonal, from (10, 10) to (9,
  // 11).
  const AiLocation target = Tile(4, 14);
  EXPECT_EQ(Ai_StepTileToward(&l, &target), 5);
  EXPECT_EQ(l.tileX, 9);
  EXPECT_EQ(l.tileY, 11);
  EXPECT_EQ(l.cellY, 3);
  EXPECT_EQ(l.tilePos, 6);
  // Unlike the cell step, the tile step clears the link. A caller that steps the head of a heap
  // chain must keep the link elsewhere, or it loses the rest of the chain.
  EXPECT_EQ(l.next, nullptr);
  EXPECT_EQ(Ai_StepTileToward(&l, &l), -1);
  AiLocation edge = Tile(59, 0);
  // Built by an immediately called lambda so that the target can stay const. Column 61 is set by
  // hand because the map ends at 59.
  const AiLocation outside = [] {
    AiLocation o = Tile(59, 0);
    o.tileX = 61;
    return o;
  }();
  EXPECT_EQ(Ai_StepTileToward(&edge, &outside), -1);
  EXPECT_EQ(edge.tileX, 59);
}

// ---------------------------------------------------------------------------
// The grid's edges

TEST_F(LocationsTest, CellsToTheEdgeCountTheCellItselfOnlyTowardLargerCoordinates) {
  const AiLocation l = CellOnly(4, 6);  // grid 20 x 15
  // Side 0 is the left and side 2 the right of the facing. Facing north from cell (4, 6), the left
  // edge is 4 cells away, but the right gives 20 - 4 = 16, the cell itself included. Any other
  // side, or an invalid facing, gives 160.
  const struct {
    i32 d, side, want;
  } cases[] = {
      {0, 0, 4}, {0, 2, 16}, {4, 0, 16}, {4, 2, 4},  {2, 0, 6},   {2, 2, 9},
      {6, 0, 9}, {6, 2, 6},  {1, 2, 12}, {1, 0, 5},  {5, 0, 12},  {3, 0, 8},
      {0, 1, 160}, {8, 0, 160}, {-1, 2, 160},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Ai_CellsToEdge(&l, c.d, c.side), c.want) << "facing " << c.d << " side " << c.side;
}

// ---------------------------------------------------------------------------
// Buildings

TEST_F(LocationsTest, ACellsBuildingNeedsTwoTilesOfBuildings) {
  // Cell (3, 4) covers tiles 9 to 11 by 12 to 14. Its own sub-tile, east, stays without a building
  // throughout, which separates the cell's answer from the tile's.
  const AiLocation cell = CellAt(3, 4, 2);
  EXPECT_EQ(Ai_CellBuilding(&cell), -1);
  // Starts at a value that no call should return, so the 0 below proves that the number is written
  // even when nothing is found. The number means something only when the returned count is above
  // zero.
  i32 number = -5;
  EXPECT_EQ(Ai_CellBuildingTiles(&cell, &number), 0);
  EXPECT_EQ(number, 0);

  world_.sim().buildingAt[world_.Tile(9, 13)] = 3;  // W
  EXPECT_EQ(Ai_CellBuilding(&cell), -1);
  EXPECT_EQ(Ai_CellBuildingTiles(&cell, &number), 1);
  EXPECT_EQ(number, 3);
  // The two tiles need not belong to the same building: 3 in the west and 7 in the south-east
  // together reach the required two, and 7 is the number reported.
  world_.sim().buildingAt[world_.Tile(11, 14)] = 7;  // SE
  EXPECT_EQ(Ai_CellBuilding(&cell), 7);
  EXPECT_EQ(Ai_CellBuildingTiles(&cell, &number), 2);
  EXPECT_EQ(number, 7);
  // A building outside the cell does not count.
  world_.sim().buildingAt[world_.Tile(12, 13)] = 9;
  EXPECT_EQ(Ai_CellBuilding(&cell), 7);

  EXPECT_EQ(Ai_LocationBuilding(&cell), -1);  // its own tile is E, (11, 13)
  // Looks up the named sub-tile and ignores the place's own one. Numbers outside -1 to 7 give -1,
  // the same answer as for no building.
  EXPECT_EQ(Ai_SubTileBuilding(&cell, 6), 3);
  EXPECT_EQ(Ai_SubTileBuilding(&cell, 3), 7);
  EXPECT_EQ(Ai_SubTileBuilding(&cell, 8), -1);
  EXPECT_EQ(Ai_SubTileBuilding(&cell, -2), -1);
  const AiLocation west = CellAt(3, 4, 6);
  EXPECT_EQ(Ai_LocationBuilding(&west), 3);
}

TEST_F(LocationsTest, TheRandomFlankFollowsTheDrawsParity) {
  // The generator's seed is shared by the whole program, so it is put back at the end to keep
  // later draws unaffected.
  const i32 saved = Rand_GetSeed();
  bool sawBoth[2] = {false, false};
  for (i32 seed = 1; seed <= 12; ++seed) {
    Rand_SetSeed(seed);
    const i32 draw = Rand_Next();
    // Seeding again rewinds the generator, so the flank is taken from the very draw that was just
    // read.
    Rand_SetSeed(seed);
    const i32 flank = Ai_RandomFlank();
    EXPECT_EQ(flank, draw % 2 == 0 ? 0 : 2) << seed;
    // Used as an array index, this relies on the draw never being negative.
    sawBoth[draw % 2] = true;
  }
  // Guards the loop itself: if the twelve seeds all gave one parity, half of the rule would go
  // unchecked.
  EXPECT_TRUE(sawBoth[0] && sawBoth[1]);
  Rand_SetSeed(saved);
}

// ---------------------------------------------------------------------------
// Objective sums

TEST_F(LocationsTest, ObjectiveValuesNearAPlace) {
  // Kind 1 stores the values as given. From cell (6, 5) the objectives are 1, 2 and 4 cells away
  // by the larger difference, so the radii 1, 2 and 4 add 10, 20 and 40 in turn.
  g_gameState->gameKind = 1;
  SAI_AddObjective(0, 5, 5, 10);
  SAI_AddObjective(1, 7, 3, 20);
  SAI_AddObjective(kAiNobody, 9, 9, 40);
  const AiLocation at = CellAt(6, 5, 4);
  EXPECT_EQ(Ai_ObjectiveValueNear(&at, 0), 0);
  EXPECT_EQ(Ai_ObjectiveValueNear(&at, 1), 10);
  EXPECT_EQ(Ai_ObjectiveValueNear(&at, 2), 30);
  EXPECT_EQ(Ai_ObjectiveValueNear(&at, 4), 70);
  EXPECT_EQ(Ai_ObjectiveValueNear(&at, -1), 0);
  // A side's own objectives count once, and those of the other side or of nobody three times. For
  // side 0 that is 10, 3 * 20 and 3 * 40; for side 1 the first two swap weights.
  EXPECT_EQ(Ai_ObjectiveValueNearForSide(&at, 4, 0), 10 + 60 + 120);
  EXPECT_EQ(Ai_ObjectiveValueNearForSide(&at, 4, 1), 30 + 20 + 120);
  EXPECT_EQ(Ai_ObjectiveValueNearForSide(&at, -1, 1), 0);
  AiLocation off = at;
  // Set by hand to the first column past the grid. Radius 30 would take in every objective, so the
  // 0 comes from the refused place and not from the distance.
  off.cellX = 20;
  EXPECT_EQ(Ai_ObjectiveValueNear(&off, 30), 0);
  EXPECT_EQ(Ai_ObjectiveValueNearForSide(&off, 30, 0), 0);
}

// The values are powers of two, so a wrong sum shows exactly which objectives were counted. One
// counts when it is at least two cells behind and at most one off the line.
TEST_F(LocationsTest, ObjectiveValueBehindAPlace) {
  SAI_AddObjective(0, 10, 10, 1);   // three cells behind, in line
  SAI_AddObjective(0, 10, 8, 2);    // only one behind
  SAI_AddObjective(0, 12, 10, 4);   // two off the line
  SAI_AddObjective(0, 11, 10, 8);   // one off the line
  SAI_AddObjective(0, 9, 12, 16);   // five behind, one off
  SAI_AddObjective(0, 10, 4, 32);   // ahead
  const AiLocation at = CellAt(10, 7);
  EXPECT_EQ(Ai_ObjectiveValueBehind(&at, 0), 1 + 8 + 16);
  EXPECT_EQ(Ai_ObjectiveValueBehind(&at, 4), 32);
  EXPECT_EQ(Ai_ObjectiveValueBehind(&at, 8), 0);
  EXPECT_EQ(Ai_ObjectiveValueBehind(&at, -1), 0);
  AiLocation off = at;
  off.cellY = -1;
  EXPECT_EQ(Ai_ObjectiveValueBehind(&off, 0), 0);
}

// ---------------------------------------------------------------------------
// The goal code's helpers

TEST_F(LocationsTest, PlacesCompareByCellSubTileAndPosition) {
  // The comparisons grow stricter in steps: the cell, then the sub-tile, then also the position.
  // The places differ in one part each, so every step has a pair that separates it from the next.
  const AiLocation a = CellAt(3, 3, 2, 7);
  const AiLocation sameCell = CellAt(3, 3, 5, 7);
  const AiLocation samePlaceOtherPos = CellAt(3, 3, 2, 8);
  const AiLocation other = CellAt(3, 4, 2, 7);
  EXPECT_TRUE(Ai_SameCell(&a, &sameCell));
  EXPECT_FALSE(Ai_SameCellAndSubTile(&a, &sameCell));
  EXPECT_TRUE(Ai_SameCellAndSubTile(&a, &samePlaceOtherPos));
  EXPECT_FALSE(Ai_SamePlace(&a, &samePlaceOtherPos));
  EXPECT_TRUE(Ai_SamePlace(&a, &a));
  EXPECT_FALSE(Ai_SameCell(&a, &other));
  EXPECT_TRUE(Ai_LocationSameTile(&a, &samePlaceOtherPos));
  EXPECT_FALSE(Ai_LocationSameTile(&a, &sameCell));
  EXPECT_TRUE(Ai_CellInGrid(&a));
  const AiLocation corner = CellAt(19, 14);
  EXPECT_TRUE(Ai_CellInGrid(&corner));
  EXPECT_EQ(Ai_LocationCellIndex(&corner), 14 * 20 + 19);
  // Column 20 would run into the next row if it were turned into an index, so the lookup has to
  // answer 0 for it without reading the grid.
  AiLocation off = corner;
  off.cellX = 20;
  EXPECT_FALSE(Ai_CellInGrid(&off));
  EXPECT_EQ(Ai_CellAnyMarked(&off), 0);
}

TEST_F(LocationsTest, TheMarkedByteIsTheCells) {
  // The fixture sets the grid's size but does not build its cells. Without them the lookup gives
  // null and the write below would crash, so the test is skipped.
  if (!Ai_CellAt(4, 5)) GTEST_SKIP() << "the strategic grid is not built yet";
  Ai_CellAt(4, 5)->anyMarked = 1;
  const AiLocation marked = CellAt(4, 5, 2);
  const AiLocation beside = CellAt(5, 5, 6);
  EXPECT_EQ(Ai_CellAnyMarked(&marked), 1);
  EXPECT_EQ(Ai_CellAnyMarked(&beside), 0);
}

TEST_F(LocationsTest, CombinedThreat) {
  // The results fit a + b - a * b / 128 with the quotient cut off: 100 and 100 give 200 - 78 =
  // 122, and 10 and 20 give 30 - 1 = 29. So 128 is the ceiling, and an input below 0 or above 128
  // makes the result 0.
  const struct {
    i32 a, b, want;
  } cases[] = {
      {64, 64, 96},  {100, 100, 122}, {0, 50, 50}, {50, 0, 50}, {128, 40, 128},
      {1, 1, 2},     {129, 10, 0},    {10, -1, 0}, {0, 0, 0},   {10, 20, 29},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Ai_CombineThreat(c.a, c.b), c.want) << c.a << ", " << c.b;
}

TEST(LocationHelpers, TaskTypeSetsAndValidity) {
  // For t = -1..21: the members of each set, by hand.
  const struct {
    const char* name;
    bool (*test)(i32);
    // Character t + 1 belongs to value t, because the string starts at -1. In the gun row the
    // marks stand at characters 15 to 17, which are the types 14 to 16.
    const char* members;  // t = -1..21
  } sets[] = {
      {"foot", Ai_IsFootTaskType,           "-xxxxxxxx---------x----"},
      {"gun", Ai_IsGunTaskType,             "---------------xxx-----"},
      {"17..19", Ai_Is17To19TaskType,       "------------------xxx--"},
      {"vehicle", Ai_IsVehicleTaskType,     "---------xxxxxx----xxx-"},
      {"class 1", Ai_IsClass1TaskType,      "------------xxx-----x--"},
      {"heavy", Ai_IsHeavyTaskType,         "-----x------xxxxxx--x--"},
      {"fire-capable", Ai_IsFireCapableTaskType, "--------x------------x-"},
      {"direction", Ai_IsValidDirection,    "-xxxxxxxx--------------"},
      {"pace", Ai_IsValidPace,              "-xxx-------------------"},
      {"group", Ai_IsValidGroup,            "-xxxxx-----------------"},
      {"operation", Ai_IsValidOperation,    "-xxxxxxxxxxxxxxxxxx----"},
  };
  for (const auto& s : sets)
    for (i32 t = -1; t <= 21; ++t)
      EXPECT_EQ(s.test(t), s.members[t + 1] == 'x') << s.name << " " << t;
}

// The tables that turn a direction answer -1 for an invalid one, since 0 is north. The step
// offsets and step factors answer 0 instead, which adds nothing to a sum.
TEST(LocationHelpers, DirectionTablesReadMinus1OutsideTheirRange) {
  EXPECT_EQ(Ai_OppositeDir(1), 5);
  EXPECT_EQ(Ai_OppositeDir(6), 2);
  EXPECT_EQ(Ai_OppositeDir(-1), -1);
  EXPECT_EQ(Ai_OppositeDir(8), -1);
  EXPECT_EQ(Ai_DirCcw(0), 7);
  EXPECT_EQ(Ai_DirCw(7), 0);
  EXPECT_EQ(Ai_DirCw(12), -1);
  EXPECT_EQ(Ai_DirDx(5), -1);
  EXPECT_EQ(Ai_DirDy(5), 1);
  EXPECT_EQ(Ai_DirDx(99), 0);
  // Diagonal directions weigh 10 and straight ones 7, the same weights as in the octile distances.
  EXPECT_EQ(Ai_DirStepFactor(3), 10);
  EXPECT_EQ(Ai_DirStepFactor(4), 7);
  EXPECT_EQ(Ai_DirStepFactor(-1), 0);
  EXPECT_EQ(Ai_DirStepFactor(-7), 0);
}

// ---------------------------------------------------------------------------
// Bearings

TEST(Bearings, AddWrapsOnceAndRefusesWhatIsOutOfRange) {
  // The bearing must be 0 to 359 and the change -360 to 360, so one correction by 360 is enough:
  // 350 + 20 = 370 becomes 10. Refused input gives 0, which is also north, so callers that care
  // must check the range themselves.
  const struct {
    i32 b, delta, want;
  } cases[] = {
      {350, 20, 10}, {10, -20, 350}, {0, -360, 0}, {359, 360, 359}, {100, 15, 115},
      {360, 5, 0},   {-1, 5, 0},     {10, 361, 0}, {10, -361, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Ai_BearingAdd(c.b, c.delta), c.want) << c.b << " " << c.delta;
}

TEST(Bearings, ArcsRunClockwiseAndWrapThroughNorth) {
  // Both ends belong to the arc. When the end is smaller than the start, the arc passes through
  // north, so 350 to 10 holds 5 but not 20.
  EXPECT_TRUE(Ai_BearingInArc(5, 350, 10));
  EXPECT_TRUE(Ai_BearingInArc(350, 350, 10));
  EXPECT_TRUE(Ai_BearingInArc(10, 350, 10));
  EXPECT_FALSE(Ai_BearingInArc(20, 350, 10));
  EXPECT_TRUE(Ai_BearingInArc(30, 20, 40));
  EXPECT_FALSE(Ai_BearingInArc(41, 20, 40));
  EXPECT_TRUE(Ai_BearingInArc(200, 40, 40));  // to <= from: the whole turn
  // 360 is not a bearing, even though the arc covers every valid one.
  EXPECT_FALSE(Ai_BearingInArc(360, 0, 359));
  EXPECT_FALSE(Ai_BearingInArc(10, -1, 20));

  EXPECT_EQ(Ai_BearingSpan(350, 10), 20);
  EXPECT_EQ(Ai_BearingSpan(10, 350), 340);
  // Equal ends span 0 here, whereas the arc test above takes them as the whole turn, so a span of
  // 0 does not mean that the arc is empty.
  EXPECT_EQ(Ai_BearingSpan(10, 10), 0);
  EXPECT_EQ(Ai_BearingSpan(-1, 10), 0);
  EXPECT_EQ(Ai_BearingSpan(10, 360), 0);
}

TEST(Bearings, WideningGrowsTheArcOnTheShorterSide) {
  // The end that is nearer to the bearing moves. For 185 and the arc 0 to 10 both ways measure
  // 175, and the start is moved, giving 185 to 10 with a span of 185. Any value out of range
  // replaces the arc with 0 to 180.
  const struct {
    i32 b, from, to;
    i32 wantFrom, wantTo, wantSpan;
  } cases[] = {
      {45, 30, 60, 30, 60, 30},     // inside: unchanged
      {100, 30, 60, 30, 100, 70},   // past the end
      {0, 30, 60, 0, 60, 60},       // before the start
      {185, 0, 10, 185, 10, 185},   // a tie moves the start
      {20, 340, 10, 340, 20, 40},   // across north
      {400, 30, 60, 0, 180, 180},   // out of range
      {45, 30, 360, 0, 180, 180},
  };
  for (const auto& c : cases) {
    // The arc is changed in place, so the case is copied first and the failure message can still
    // show what went in.
    i32 from = c.from, to = c.to;
    EXPECT_EQ(Ai_WidenArc(c.b, &from, &to), c.wantSpan) << c.b << " " << c.from << " " << c.to;
    EXPECT_EQ(from, c.wantFrom) << c.b;
    EXPECT_EQ(to, c.wantTo) << c.b;
  }
}

TEST(Bearings, ToDirection) {
  // Each direction covers 45 degrees centred on its own bearing, as (b + 22) / 45 modulo 8 gives:
  // 22 is still north, 23 is north-east, and 338 gives 360 / 45 = 8, which wraps back to north.
  // Bearings out of range give 255.
  const struct {
    i32 b;
    u8 want;
  } cases[] = {
      {0, 0},   {22, 0},  {23, 1},  {67, 1},  {68, 2},  {112, 2}, {113, 3}, {157, 3},
      {158, 4}, {202, 4}, {203, 5}, {247, 5}, {248, 6}, {292, 6}, {293, 7}, {337, 7},
      {338, 0}, {359, 0}, {360, 255}, {-1, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(Ai_BearingToDirection(c.b), c.want) << c.b;
}

}  // namespace
