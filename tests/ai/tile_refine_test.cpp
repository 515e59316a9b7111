// The tile-level refinement of a cell path: the tile chosen in each cell, the entry tiles
// at turns, the local tile search with its trimming and splicing, and what is left of the
// pool afterwards.
#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TileXY = std::pair<i32, i32>;

// A 30 x 30 map (10 x 10 cells) of open ground, tile cost 10: a step between two tiles costs
// the mean of theirs. Foot search, move weight 1, no exposure weight unless a test says.
class TileRefine : public ::testing::Test {
 protected:
  TileRefine() : world_(30, 30) {
    Ai_ResetRouteNodePool();
    Search(1, 0);
    Sim().stepCost = [this](u8, i32 from, i32 to, u8, u8) { return StepCost(from, to); };
  }
  ~TileRefine() override {
    Sim().stepCost = nullptr;
    Ai_ResetRouteNodePool();
  }

  static void Search(i16 moveWeight, i16 exposureWeight, u8 ignoreMarks = 0) {
    g_routeNodes.taskType = 1;
    g_routeNodes.moverClass = 0;
    g_routeNodes.moveWeight = moveWeight;
    g_routeNodes.exposureWeight = exposureWeight;
    g_routeNodes.ignoreMarks = ignoreMarks;
  }

  i32 T(i32 x, i32 y) const { return world_.Tile(x, y); }
  void SetCost(i32 x, i32 y, i32 cost) { cost_[T(x, y)] = cost; }
  // One way only: the step from a to b has no way.
  void BlockStep(TileXY a, TileXY b) { blocked_.insert({T(a.first, a.second), T(b.first, b.second)}); }
  // The grid reads the ground again after the test changed it.
  static void Ground() { Ai_ComputeCellData(); }

  i32 StepCost(i32 from, i32 to) const {
    if (blocked_.count({from, to})) return 0;
    const i32 a = CostOf(from), b = CostOf(to);
    if (a == 0 || b == 0) return 0;
    return from == to ? a : (a + b) / 2;
  }
  i32 CostOf(i32 tile) const {
    const auto found = cost_.find(tile);
    return found == cost_.end() ? 10 : found->second;
  }

  AiWorld world_;
  std::map<i32, i32> cost_;
  std::set<std::pair<i32, i32>> blocked_;
};

AiLocation CellPlace(i32 cellX, i32 cellY, i32 subTile = -1, u8 tilePos = 5) {
  AiLocation l{};
  Ai_LocationInitCell(&l, cellX, cellY, static_cast<i8>(subTile), tilePos, nullptr);
  return l;
}

AiLocation TilePlace(i32 x, i32 y, u8 tilePos = 5) {
  AiLocation l{};
  Ai_LocationInitTile(&l, x, y, tilePos, nullptr);
  return l;
}

RouteNode& Node(u16 i) { return *Ai_RouteNodeAt(i); }

// Cell nodes at the places, linked in order as the cell search leaves a found path.
std::vector<u16> Chain(const std::vector<AiLocation>& places) {
  std::vector<u16> nodes;
  for (const AiLocation& l : places) {
    const u16 n = SAI_NewCellRouteNode(&l, kAiNoNode, nullptr, 0);
    if (!nodes.empty()) {
      Node(nodes.back()).next = static_cast<i16>(n);
      Node(n).parent = static_cast<i16>(nodes.back());
    }
    nodes.push_back(n);
  }
  return nodes;
}

// Tile nodes with the given step directions, linked head first.
std::vector<u16> TilePath(const std::vector<std::pair<TileXY, u8>>& steps) {
  std::vector<u16> nodes;
  for (const auto& [xy, dir] : steps) {
    const AiLocation l = TilePlace(xy.first, xy.second);
    const u16 n = SAI_NewTileRouteNode(&l, kAiNoNode, nullptr, 0, 255);
    Node(n).dirFromParent = dir;
    if (!nodes.empty()) {
      Node(nodes.back()).next = static_cast<i16>(n);
      Node(n).parent = static_cast<i16>(nodes.back());
    }
    nodes.push_back(n);
  }
  return nodes;
}

std::vector<TileXY> Tiles(u16 head) {
  std::vector<TileXY> tiles;
  for (u16 i = head; i != kAiNoNode && tiles.size() < 60; i = static_cast<u16>(Node(i).next))
    tiles.emplace_back(Node(i).location.tileX, Node(i).location.tileY);
  return tiles;
}

std::vector<u16> Order(u16 head) {
  std::vector<u16> order;
  for (u16 i = head; i != kAiNoNode && order.size() < 60; i = static_cast<u16>(Node(i).next))
    order.push_back(i);
  return order;
}

i32 NodesInUse() {
  i32 n = 0;
  for (i32 i = 0; i < g_routeNodes.count; ++i) n += Node(static_cast<u16>(i)).inUse;
  return n;
}

// Every node of the chain says where it came from.
void ExpectParentsFollow(u16 head) {
  const std::vector<u16> order = Order(head);
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_EQ(Node(order[i]).parent, static_cast<i16>(order[i - 1])) << "node " << i;
}

// ---------------------------------------------------------------------------
// Visited cells

TEST_F(TileRefine, VisitedCellsKeepOneRecordPerCellAndFindTheTilesNode) {
  const AiLocation start = CellPlace(2, 1, 3);
  VisitedCell* list = Ai_NewVisitedCell(&start);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->cell.cellX, 2);
  EXPECT_EQ(list->cell.cellY, 1);
  EXPECT_EQ(list->count, 0u);
  for (const i16 n : list->nodes) EXPECT_EQ(n, -1);
  EXPECT_EQ(Ai_FindVisitedNode(list, &start), kAiNoNode);

  const AiLocation centre = CellPlace(2, 1), west = CellPlace(1, 1, 6);
  bool ok = false;
  EXPECT_EQ(Ai_RecordVisitedNode(list, &start, 7, &ok), list);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Ai_RecordVisitedNode(list, &centre, 9), list);
  EXPECT_EQ(Ai_RecordVisitedNode(list, &west, 12), list);
  EXPECT_EQ(list->count, 2u);
  ASSERT_NE(list->next, nullptr);
  EXPECT_EQ(list->next->cell.cellX, 1);
  EXPECT_EQ(list->next->count, 1u);
  EXPECT_EQ(list->next->next, nullptr);

  EXPECT_EQ(Ai_FindVisitedNode(list, &start), 7);
  EXPECT_EQ(Ai_FindVisitedNode(list, &centre), 9);
  EXPECT_EQ(Ai_FindVisitedNode(list, &west), 12);
  const AiLocation otherTile = CellPlace(1, 1, 2), otherCell = CellPlace(5, 5, 3);
  EXPECT_EQ(Ai_FindVisitedNode(list, &otherTile), kAiNoNode);
  EXPECT_EQ(Ai_FindVisitedNode(list, &otherCell), kAiNoNode);
  Ai_FreeVisitedCells(list);

  // An empty list gets its first record.
  VisitedCell* fresh = Ai_RecordVisitedNode(nullptr, &west, 4);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Ai_FindVisitedNode(fresh, &west), 4);
  Ai_FreeVisitedCells(fresh);
}

// ---------------------------------------------------------------------------
// Entry tiles: cur at the centre of cell (5, 5), prev one cell behind it, next one ahead.

struct EntryCase {
  const char* name;
  i32 dIn, dOut;
  std::vector<std::pair<i32, u32>> costs;  // sub-tile -> tile cost; 10 elsewhere
  i8 expected[3];
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EntryTiles : public TileRefine, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTiles, OrderTheRimTilesTowardNext) {
  const EntryCase& c = GetParam();
  AiCell* cell = Ai_CellAt(5, 5);
  for (auto& row : cell->tileCost) row[0] = 10;
  for (const auto& [sub, cost] : c.costs) cell->tileCost[sub + 1][0] = cost;
  const std::vector<u16> n =
      Chain({CellPlace(5 - Ai_DirDx(c.dIn), 5 - Ai_DirDy(c.dIn)), CellPlace(5, 5),
             CellPlace(5 + Ai_DirDx(c.dOut), 5 + Ai_DirDy(c.dOut))});
  i8 tiles[3] = {0, 0, 0};
  Ai_EntryTiles(n[1], n[0], n[2], tiles, 0);
  EXPECT_EQ(tiles[0], c.expected[0]);
  EXPECT_EQ(tiles[1], c.expected[1]);
  EXPECT_EQ(tiles[2], c.expected[2]);
}

// Directions 0 N, 1 NE, 2 E, 3 SE, 4 S, 5 SW, 6 W, 7 NW.
INSTANTIATE_TEST_SUITE_P(
    TileRefine, EntryTiles,
    ::testing::Values(
        EntryCase{"StraightOn", 2, 2, {}, {2, 1, 3}},
        EntryCase{"NorthThenEastInsideFirst", 0, 2, {}, {3, 2, 1}},
        EntryCase{"WestThenNorthInsideFirst", 6, 0, {}, {1, 0, 7}},
        EntryCase{"NorthThenWestInsideFirst", 0, 6, {}, {5, 6, 7}},
        EntryCase{"EastThenNorthInsideFirst", 2, 0, {}, {7, 0, 1}},
        EntryCase{"NorthEastThenSouth", 1, 4, {}, {5, 4, 3}},
        EntryCase{"NorthEastThenWest", 1, 6, {}, {5, 6, 7}},
        EntryCase{"NorthWestThenEast", 7, 2, {}, {3, 2, 1}},
        EntryCase{"SouthEastThenNorth", 3, 0, {}, {7, 0, 1}},
        EntryCase{"DiagonalThenRightAngle", 1, 3, {}, {3, 2, 4}},
        EntryCase{"StraightThenHalfTurn", 0, 1, {}, {1, 0, 2}},
        EntryCase{"StraightThenSharpTurn", 4, 1, {}, {1, 0, 2}},
        EntryCase{"CheapestFirst", 2, 2, {{1, 5}}, {1, 2, 3}},
        EntryCase{"SortedAtATurn", 0, 2, {{3, 20}, {1, 5}}, {1, 2, 3}},
        EntryCase{"EqualCostsKeepTheTurnsOrder", 0, 2, {{2, 5}}, {2, 3, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TileRefine, WithoutNextTheOnlyEntryTileIsCursOwn) {
  const std::vector<u16> n = Chain({CellPlace(4, 5), CellPlace(5, 5, 6)});
  i8 tiles[3] = {0, 0, 0};
  Ai_EntryTiles(n[1], n[0], kAiNoNode, tiles, 0);
  EXPECT_EQ(tiles[0], 6);
  EXPECT_EQ(static_cast<u8>(tiles[1]), 254);
  EXPECT_EQ(static_cast<u8>(tiles[2]), 254);
}

// ---------------------------------------------------------------------------
// Trimming

struct RunCase {
  const char* name;
  std::vector<u8> dirs;  // per node head first; the end node's last
  std::vector<size_t> kept;
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class TrimRuns : public TileRefine, public ::testing::WithParamInterface<RunCase> {};

TEST_P(TrimRuns, KeepOnlyTheFirstNodeOfEachDirection) {
  const RunCase& c = GetParam();
  std::vector<std::pair<TileXY, u8>> steps;
  for (size_t i = 0; i < c.dirs.size(); ++i) steps.push_back({{10 + static_cast<i32>(i), 20}, c.dirs[i]});
  const std::vector<u16> path = TilePath(steps);
  const std::vector<u16> cur = Chain({CellPlace(1, 1)});
  EXPECT_EQ(Ai_TrimTilePath(path[0], cur[0], kAiNoNode, nullptr, true), path[0]);
  std::vector<u16> kept;
  for (const size_t k : c.kept) kept.push_back(path[k]);
  EXPECT_EQ(Order(path[0]), kept);
  ExpectParentsFollow(path[0]);
  EXPECT_EQ(NodesInUse(), static_cast<i32>(kept.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    TileRefine, TrimRuns,
    ::testing::Values(RunCase{"EastThriceNorthTwiceThenTheEnd", {2, 2, 2, 0, 0, 255}, {0, 3, 5}},
                      RunCase{"EveryTurnStays", {2, 0, 2, 0, 255}, {0, 1, 2, 3, 4}},
                      RunCase{"ARunUpToTheEnd", {6, 6, 6, 255}, {0, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cut: prev in cell (4, 5), cur at the centre of (5, 5), next at the centre of (6, 5);
// the entry tiles are E (17, 16), NE (17, 15), SE (17, 17). The path runs from (14, 15)
// through the tested node n and the centre (16, 16) to (17, 17).
struct CutCase {
  const char* name;
  TileXY n;
  u32 reached;  // n's totalCost less its stepCost
  i32 nCost;    // the tile cost of n
  bool noWayFromN, noWayFromFirst, final;
  bool cut;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class TrimCut : public TileRefine, public ::testing::WithParamInterface<CutCase> {};

TEST_P(TrimCut, EndsThePathAtAnEntryTileNoDearerThanTheFirst) {
  const CutCase& c = GetParam();
  SetCost(c.n.first, c.n.second, c.nCost);
  if (c.noWayFromN) BlockStep(c.n, {19, 16});
  if (c.noWayFromFirst) BlockStep({17, 16}, {19, 16});
  Ground();
  const std::vector<u16> cells = Chain({CellPlace(4, 5), CellPlace(5, 5), CellPlace(6, 5)});
  i8 tiles[3];
  Ai_EntryTiles(cells[1], cells[0], cells[2], tiles, 0);
  ASSERT_EQ(tiles[0], 2);
  const std::vector<u16> path = TilePath({{{14, 15}, 6}, {c.n, 7}, {{16, 16}, 3}, {{17, 17}, 255}});
  Node(path[1]).stepCost = 7;
  Node(path[1]).totalCost = 7 + c.reached;

  EXPECT_EQ(Ai_TrimTilePath(path[0], cells[1], cells[2], tiles, c.final), path[0]);
  if (c.cut) {
    EXPECT_EQ(Order(path[0]), (std::vector<u16>{path[0], path[1]}));
    EXPECT_EQ(NodesInUse(), 3 + 2);
  } else {
    EXPECT_EQ(Order(path[0]), path);
    EXPECT_EQ(NodesInUse(), 3 + 4);
  }
}

// Move weight 1, no exposure: a = n's step on to next, b = the first entry tile's, 10 on
// plain ground; a tile of cost 40 steps on at (40 + 10) / 2 = 25.
INSTANTIATE_TEST_SUITE_P(
    TileRefine, TrimCut,
    ::testing::Values(
        CutCase{"NoDearerThanTheFirstTile", {17, 15}, 0, 10, false, false, false, true},
        CutCase{"DearerThanTheFirstTile", {17, 15}, 10, 40, false, false, false, false},
        CutCase{"TheCostSoFarMakesUpTheDifference", {17, 15}, 15, 40, false, false, false, true},
        CutCase{"TheOtherRimTile", {17, 17}, 0, 10, false, false, false, true},
        // (5000 + 10) / 2 = 2505 would lose even to the no-way cost of 2000.
        CutCase{"TheFirstTileHasNoWayOn", {17, 15}, 0, 5000, false, true, false, true},
        CutCase{"NoWayOnFromTheNode", {17, 15}, 100, 10, true, false, false, false},
        CutCase{"NotAnEntryTile", {16, 15}, 100, 10, false, false, false, false},
        CutCase{"TheFinalLegNeverCuts", {17, 15}, 0, 10, false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Splicing: prev at the centre of cell (1, 1), cur at the centre of (2, 1); the path
// (4, 4), (5, 3), (6, 3), (7, 3) with tile costs 10, 20, 30, 40.

class Splice : public TileRefine {
 protected:
  Splice() {
    SetCost(5, 3, 20);
    SetCost(6, 3, 30);
    SetCost(7, 3, 40);
    Ground();
    const std::vector<u16> cells = Chain({CellPlace(1, 1), CellPlace(2, 1)});
    prev_ = cells[0];
    cur_ = cells[1];
  }
  u16 prev_, cur_;
};

TEST_F(Splice, PutsThePathBetweenPrevAndCurAndCostsItsSteps) {
  const std::vector<u16> path = TilePath({{{4, 4}, 255}, {{5, 3}, 7}, {{6, 3}, 6}, {{7, 3}, 6}});
  // (10 + 20) / 2 + (20 + 30) / 2 + (30 + 40) / 2
  EXPECT_EQ(Ai_SpliceTilePath(path[0], prev_, cur_), 15u + 25u + 35u);
  EXPECT_EQ(Order(prev_), (std::vector<u16>{prev_, path[1], path[2], cur_}));
  ExpectParentsFollow(prev_);
  // cur stands where the path's last node stood, which went.
  EXPECT_EQ(Node(cur_).location.subTile, 0);
  EXPECT_EQ(Node(cur_).location.tileX, 7);
  EXPECT_EQ(Node(cur_).location.tileY, 3);
  EXPECT_EQ(Node(path[0]).inUse, 0);
  EXPECT_EQ(Node(path[3]).inUse, 0);
  EXPECT_EQ(NodesInUse(), 4);
}

TEST_F(Splice, AHeadElsewhereThanPrevStays) {
  const std::vector<u16> path = TilePath({{{5, 3}, 7}, {{6, 3}, 6}, {{7, 3}, 6}});
  EXPECT_EQ(Ai_SpliceTilePath(path[0], prev_, cur_), 15u + 25u + 35u);
  EXPECT_EQ(Order(prev_), (std::vector<u16>{prev_, path[0], path[1], cur_}));
  ExpectParentsFollow(prev_);
}

TEST_F(Splice, AnEmptyPathCostsTheDirectStepAndChangesNothing) {
  const std::vector<u16> path = TilePath({{{4, 4}, 255}});
  EXPECT_EQ(Ai_SpliceTilePath(path[0], prev_, cur_), 10u);
  EXPECT_EQ(Order(prev_), (std::vector<u16>{prev_, cur_}));
  EXPECT_EQ(Node(cur_).location.subTile, -1);
  EXPECT_EQ(NodesInUse(), 2);
}

TEST_F(Splice, AnImpassablePairGivesNothingAndLeavesCurAlone) {
  BlockStep({5, 3}, {6, 3});
  const std::vector<u16> path = TilePath({{{4, 4}, 255}, {{5, 3}, 7}, {{6, 3}, 6}, {{7, 3}, 6}});
  EXPECT_EQ(Ai_SpliceTilePath(path[0], prev_, cur_), 0u);
  // The path hangs from prev for the caller to free; cur has not moved.
  EXPECT_EQ(Order(prev_), (std::vector<u16>{prev_, path[1], path[2], path[3]}));
  EXPECT_EQ(Node(cur_).location.subTile, -1);
  EXPECT_EQ(Node(cur_).parent, static_cast<i16>(prev_));
}

// ---------------------------------------------------------------------------
// The local tile search

TEST_F(TileRefine, AWalledInStartGivesNothingOnceItsOpenListIsSpent) {
  // cur stands at the centre (7, 4) of cell (2, 1); every other tile of the cell has no way.
  for (i32 x = 6; x <= 8; ++x)
    for (i32 y = 3; y <= 5; ++y)
      if (x != 7 || y != 4) SetCost(x, y, 0);
  Ground();
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1)});
  EXPECT_EQ(Ai_TileSearch(n[0], n[1], kAiNoNode), 0u);
  EXPECT_EQ(Sim().pumps, 1);
  EXPECT_EQ(Order(n[0]), n);
  EXPECT_EQ(Node(n[1]).location.subTile, -1);
  EXPECT_EQ(NodesInUse(), 2);
}

TEST_F(TileRefine, ASpliceThatCannotBeWalkedIsUndone) {
  // Westward steps are fine, but nothing crosses from column 5 to column 6 eastward, the
  // way the spliced path is walked.
  Sim().stepCost = [this](u8, i32 from, i32 to, u8, u8) {
    return from % 30 < 6 && to % 30 >= 6 ? 0 : StepCost(from, to);
  };
  Ground();
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1), CellPlace(3, 1)});
  EXPECT_EQ(Ai_TileSearch(n[0], n[1], n[2]), 0u);
  EXPECT_EQ(Order(n[0]), n);
  ExpectParentsFollow(n[0]);
  EXPECT_EQ(Node(n[1]).location.subTile, -1);
  EXPECT_EQ(NodesInUse(), 3);
}

// ---------------------------------------------------------------------------
// Refinement along a cell path

struct StartCase {
  const char* name;
  i32 cells;  // along row 1 from cell (1, 1)
  bool startWalledIn;
  u32 cost;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class RefineStart : public TileRefine, public ::testing::WithParamInterface<StartCase> {};

TEST_P(RefineStart, BeginsAtTheFirstOrTheSecondNode) {
  const StartCase& c = GetParam();
  std::vector<AiLocation> places;
  for (i32 i = 0; i < c.cells; ++i) places.push_back(CellPlace(1 + i, 1));
  const std::vector<u16> n = Chain(places);
  EXPECT_EQ(Ai_RefineCellPath(n[0], c.startWalledIn), c.cost);
  EXPECT_EQ(Order(n[0]), n);
  EXPECT_EQ(NodesInUse(), c.cells);
}

// Each step between two tiles of open ground costs 10.
INSTANTIATE_TEST_SUITE_P(
    TileRefine, RefineStart,
    ::testing::Values(StartCase{"OneNode", 1, false, 0}, StartCase{"TwoNodes", 2, false, 10},
                      StartCase{"TwoNodesFromAWalledInStart", 2, true, 2000},
                      StartCase{"ThreeNodes", 3, false, 20},
                      StartCase{"ThreeNodesFromAWalledInStart", 3, true, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// A straight chain of three cells on open ground: (4, 4), (7, 4), (10, 4).
struct ChoiceCase {
  const char* name;
  i16 moveWeight, exposureWeight;
  TileXY special;  // (-1, -1) none
  i32 cost;        // its tile cost
  bool sheltered;  // its cover and defence are full: no exposure
  i8 subTile;      // the middle node's tile
  u32 total;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class TileChoice : public TileRefine, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(TileChoice, MovesTheMiddleNodeToItsCheapestTile) {
  const ChoiceCase& c = GetParam();
  Search(c.moveWeight, c.exposureWeight);
  if (c.special.first >= 0) {
    const i32 t = T(c.special.first, c.special.second);
    SetCost(c.special.first, c.special.second, c.cost);
    if (c.sheltered) Sim().coverAt[t] = Sim().defenceAt[t] = 128;
  }
  Ground();
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1), CellPlace(3, 1)});
  EXPECT_EQ(Ai_RefineCellPath(n[0], false), c.total);
  EXPECT_EQ(Node(n[1]).location.subTile, c.subTile);
  EXPECT_EQ(Node(n[1]).location.cellX, 2);
  EXPECT_EQ(Node(n[1]).location.tilePos, 5);
  // The ends stay where they were.
  EXPECT_EQ(Node(n[0]).location.subTile, -1);
  EXPECT_EQ(Node(n[2]).location.subTile, -1);
  EXPECT_EQ(Order(n[0]), n);
  EXPECT_EQ(Sim().pumps, 0);  // no tile search
  EXPECT_EQ(NodesInUse(), 3);
}

// The total is the chosen tile's step plus the last step, unweighted. A tile of cost 4
// steps at (10 + 4) / 2 = 7 both ways. Exposure on open ground is 128 a straight step; the
// sheltered tile halves it both ways: 10 + 64 + 10 + 64 against 10 + 128 + 10 + 128.
INSTANTIATE_TEST_SUITE_P(
    TileRefine, TileChoice,
    ::testing::Values(
        ChoiceCase{"EqualGroundTakesTheCentre", 1, 0, {-1, -1}, 10, false, -1, 20},
        ChoiceCase{"EqualGroundWithExposureTakesTheCentre", 2, 1, {-1, -1}, 10, false, -1, 20},
        ChoiceCase{"ACheaperCornerTile", 1, 0, {8, 3}, 4, false, 1, 14},
        ChoiceCase{"ADearerCentreTakesTheFirstOfTheRest", 1, 0, {7, 4}, 30, false, 0, 20},
        ChoiceCase{"AShelteredTile", 1, 1, {7, 5}, 10, true, 4, 20},
        ChoiceCase{"ShelterDoesNotCountWithoutExposureWeight", 1, 0, {7, 5}, 10, true, -1, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// Bridge and marked cells take the tile search instead, for the middle cell and again for
// the last step out of it (or into a last cell of that kind); a straight search ends on
// cur's first entry tile, E.
struct GroundCase {
  const char* name;
  TileXY at;  // the special tile: (6, 5) of the middle cell, or (10, 5) of the last
  bool bridge, marked;
  u8 ignoreMarks;
  i8 subTile;
  i32 pumps;
};
void PrintTo(const GroundCase& c, std::ostream* os) { *os << c.name; }

class SpecialGround : public TileRefine, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(SpecialGround, DecidesBetweenTileChoiceAndTileSearch) {
  const GroundCase& c = GetParam();
  Search(1, 0, c.ignoreMarks);
  if (c.bridge) Sim().bridges.insert(T(c.at.first, c.at.second));
  if (c.marked) g_mapTiles[T(c.at.first, c.at.second)].mined = 1;
  Ground();
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1), CellPlace(3, 1)});
  EXPECT_EQ(Ai_RefineCellPath(n[0], false), 20u);
  EXPECT_EQ(Node(n[1]).location.subTile, c.subTile);
  EXPECT_EQ(Sim().pumps, c.pumps);
  // The straight tile paths trim down to nothing between the cell nodes.
  EXPECT_EQ(Order(n[0]), n);
  ExpectParentsFollow(n[0]);
  EXPECT_EQ(NodesInUse(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    TileRefine, SpecialGround,
    ::testing::Values(GroundCase{"PlainGround", {6, 5}, false, false, 0, -1, 0},
                      GroundCase{"ABridgeCell", {6, 5}, true, false, 0, 2, 2},
                      GroundCase{"AMarkedCell", {6, 5}, false, true, 0, 2, 2},
                      GroundCase{"MarksIgnored", {6, 5}, false, true, 1, -1, 0},
                      GroundCase{"ALastBridgeCell", {10, 5}, true, false, 0, -1, 1},
                      GroundCase{"ALastMarkedCell", {10, 5}, false, true, 0, -1, 1},
                      GroundCase{"LastMarksIgnored", {10, 5}, false, true, 1, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TileRefine, ABridgeCellsTileSearchSplicesItsTurnsBetweenTheFirstAndSecondNode) {
  // In the bridge cell (2, 1) only (8, 4), (7, 3) and (6, 4) have a way: the search from the
  // entry tile E (8, 4) back to the first node at (4, 4) goes NW, SW, W, W.
  for (i32 x = 6; x <= 8; ++x)
    for (i32 y = 3; y <= 5; ++y) SetCost(x, y, 0);
  SetCost(8, 4, 10);
  SetCost(7, 3, 10);
  SetCost(6, 4, 10);
  Sim().bridges.insert(T(7, 3));
  Ground();
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1), CellPlace(3, 1)});
  // Three steps of 10 to (8, 4), then the last step, searched again out of the bridge cell.
  EXPECT_EQ(Ai_RefineCellPath(n[0], false), 40u);
  EXPECT_EQ(Tiles(n[0]), (std::vector<TileXY>{{4, 4}, {6, 4}, {7, 3}, {8, 4}, {10, 4}}));
  const std::vector<u16> order = Order(n[0]);
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order[0], n[0]);
  EXPECT_EQ(order[3], n[1]);
  EXPECT_EQ(order[4], n[2]);
  ExpectParentsFollow(n[0]);
  EXPECT_EQ(Node(n[1]).location.subTile, 2);
  EXPECT_EQ(Node(n[1]).location.tilePos, 5);
  EXPECT_EQ(Sim().pumps, 2);
  EXPECT_EQ(NodesInUse(), 5);
}

TEST_F(TileRefine, AFailedTileSearchFailsTheRefinement) {
  // The bridge cell's tiles have no way at all.
  for (i32 x = 6; x <= 8; ++x)
    for (i32 y = 3; y <= 5; ++y) SetCost(x, y, 0);
  Sim().bridges.insert(T(7, 3));
  Ground();
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1), CellPlace(3, 1)});
  EXPECT_EQ(Ai_RefineCellPath(n[0], false), 0u);
  EXPECT_EQ(Order(n[0]), n);
  EXPECT_EQ(NodesInUse(), 3);
}

}  // namespace

namespace {

TEST_F(TileRefine, TheSearchStepsOntoPrevsTileThoughItsClassCannotCrossIt) {
  // The first node stands on a tile whose own crossing has no way (a vehicle caught in a
  // building, say); steps onto it still have one.
  BlockStep({4, 4}, {4, 4});
  Sim().bridges.insert(T(7, 3));
  Ground();
  ASSERT_EQ(Ai_CellAt(1, 1)->tileCost[0][0], kAiNoWay);
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1), CellPlace(3, 1)});
  EXPECT_GT(Ai_RefineCellPath(n[0], false), 0u);
  EXPECT_EQ(Tiles(n[0]), (std::vector<TileXY>{{4, 4}, {8, 4}, {10, 4}}));
}

// Seeded rough ground around a chain of cells: whatever the search meets (dearer first
// arrivals replaced by cheaper ones, dead ends, impassable splices), the chain stays whole
// and nothing is left in the pool.
TEST_F(TileRefine, OnRoughGroundTheRefinedChainIsWalkableAndCostsItsSteps) {
  std::mt19937 random(20261220);
  auto pick = [&](i32 n) { return static_cast<i32>(random() % static_cast<u32>(n)); };
  i32 found = 0;
  for (i32 round = 0; round < 300; ++round) {
    cost_.clear();
    blocked_.clear();
    Sim().bridges.clear();
    for (i32 y = 0; y < 18; ++y)
      for (i32 x = 0; x < 18; ++x) {
        SetCost(x, y, pick(8) == 0 ? 0 : 5 + pick(60));
        g_mapTiles[T(x, y)].mined = pick(20) == 0 ? 1 : 0;
        if (pick(12) == 0) Sim().bridges.insert(T(x, y));
      }
    Ground();
    Search(static_cast<i16>(1 + pick(5)), static_cast<i16>(pick(4)), static_cast<u8>(pick(2)));
    // Three to five cells, each a step from the last, inside cells 0..5.
    std::vector<AiLocation> places{CellPlace(2 + pick(2), 2 + pick(2))};
    const i32 length = 3 + pick(3);
    while (static_cast<i32>(places.size()) < length) {
      const i32 d = pick(8);
      const i32 x = places.back().cellX + Ai_DirDx(d), y = places.back().cellY + Ai_DirDy(d);
      if (x < 0 || y < 0 || x > 5 || y > 5) continue;
      places.push_back(CellPlace(x, y));
    }
    const std::vector<u16> n = Chain(places);
    const bool walledIn = pick(4) == 0;
    const u32 total = Ai_RefineCellPath(n[0], walledIn);
    const std::vector<u16> order = Order(n[0]);
    // A failure may leave the tile nodes of earlier cells in the chain: the cell search
    // takes the chain back whole.
    EXPECT_EQ(NodesInUse(), static_cast<i32>(order.size())) << "round " << round;
    EXPECT_EQ(order.back(), n.back()) << "round " << round;
    ExpectParentsFollow(n[0]);
    if (total != 0 && (total != kAiNoWay || n.size() != 2)) {
      ++found;
      // From the node the walk began at, every step has a way and the steps add up.
      size_t from = 0;
      while (walledIn && order[from] != n[1]) ++from;
      u32 sum = 0;
      for (size_t i = from; i + 1 < order.size(); ++i) {
        const u32 c = Ai_LocMoveCost(1, &Node(order[i]).location, &Node(order[i + 1]).location,
                                     true);
        EXPECT_GT(c, 0u) << "round " << round << " step " << i;
        sum += c;
      }
      EXPECT_EQ(sum, total) << "round " << round;
    }
    Ai_ReleaseAllRouteNodes();
  }
  EXPECT_GT(found, 100);
}

}  // namespace

namespace {

// One search that meets a node of its path back in the open list: the first node stands at
// (4, 4), cur on (8, 4). Only the listed steps have a way (both ways); a step between tiles
// that are not neighbours (as the trimmed path makes them) costs 1. The dear way S, A, E, Y reaches E
// first and expands it; the cheap way round below, S (8, 5) (8, 6) (7, 6) (6, 6) (6, 5), then
// gets to E for less, which puts E back on the open list, before Y (the child of E's first
// arrival) is expanded and finds the first node.
TEST_F(TileRefine, APathThroughANodeBackOnTheOpenListComesOutWhole) {
  const std::map<std::pair<TileXY, TileXY>, i32> steps = {
      {{{8, 4}, {7, 4}}, 7},  {{{7, 4}, {6, 4}}, 77}, {{{6, 4}, {5, 4}}, 42},
      {{{5, 4}, {4, 4}}, 7},  {{{8, 4}, {8, 5}}, 7},  {{{8, 5}, {8, 6}}, 7},
      {{{8, 6}, {7, 6}}, 7},  {{{7, 6}, {6, 6}}, 7},  {{{6, 6}, {6, 5}}, 7},
      {{{6, 5}, {6, 4}}, 14}};
  Sim().stepCost = [steps](u8, i32 from, i32 to, u8, u8) {
    if (from == to) return 1;
    const TileXY a{from % 30, from / 30}, b{to % 30, to / 30};
    if (std::abs(a.first - b.first) > 1 || std::abs(a.second - b.second) > 1) return 1;
    auto found = steps.find({a, b});
    if (found == steps.end()) found = steps.find({b, a});
    return found == steps.end() ? 0 : found->second;
  };
  Ground();
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1, 2)});
  // The path E, Y, ... trims to the turning points E (6, 4), (6, 6), (8, 6) and the end,
  // whose place cur takes: four steps of 1.
  EXPECT_EQ(Ai_TileSearch(n[0], n[1], kAiNoNode), 4u);
  EXPECT_EQ(Tiles(n[0]), (std::vector<TileXY>{{4, 4}, {6, 4}, {6, 6}, {8, 6}, {8, 4}}));
  EXPECT_EQ(Order(n[0]).back(), n[1]);
  ExpectParentsFollow(n[0]);
  EXPECT_EQ(NodesInUse(), 5);
}

}  // namespace

namespace {

TEST_F(TileRefine, TheSearchTakesNoStepThatHasNoWay) {
  // Every step from column 6 to column 5 has no way, though the way back east has one.
  Sim().stepCost = [this](u8, i32 from, i32 to, u8, u8) {
    return from % 30 == 6 && to % 30 == 5 ? 0 : StepCost(from, to);
  };
  Ground();
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1), CellPlace(3, 1)});
  EXPECT_EQ(Ai_TileSearch(n[0], n[1], n[2]), 0u);
  EXPECT_EQ(Order(n[0]), n);
  EXPECT_EQ(NodesInUse(), 3);
}

// A corridor one tile wide along row 1 of a 120 x 3 map, closed at its east end (119, 1): the
// search from cur at (118, 1) west to the first node inserts one node per corridor tile
// between them, after its start's one.
struct CorridorCase {
  const char* name;
  i32 between;  // corridor tiles between the first node and cur
  u32 cost;
};
void PrintTo(const CorridorCase& c, std::ostream* os) { *os << c.name; }

class Corridor : public ::testing::TestWithParam<CorridorCase> {
 protected:
  Corridor() : world_(120, 3) {
    Ai_ResetRouteNodePool();
    g_routeNodes.taskType = 1;
    g_routeNodes.moverClass = 0;
    g_routeNodes.moveWeight = 1;
    g_routeNodes.exposureWeight = 0;
    g_routeNodes.ignoreMarks = 0;
    for (i32 x = 0; x < 120; ++x) {
      Sim().tileCostAt[world_.Tile(x, 0)] = 0;
      Sim().tileCostAt[world_.Tile(x, 2)] = 0;
    }
    Sim().tileCostAt[world_.Tile(119, 1)] = 0;
    Ai_ComputeCellData();
  }
  ~Corridor() override { Ai_ResetRouteNodePool(); }
  AiWorld world_;
};

TEST_P(Corridor, TheSearchGivesUpAtOneHundredInsertions) {
  const CorridorCase& c = GetParam();
  const AiLocation first = TilePlace(117 - c.between, 1), cur = CellPlace(39, 0);
  const std::vector<u16> n = Chain({first, cur});
  EXPECT_EQ(Ai_TileSearch(n[0], n[1], kAiNoNode), c.cost);
  EXPECT_EQ(Order(n[0]), n);
  EXPECT_EQ(NodesInUse(), 2);
}

// 98 tiles between: the last one is expanded at the 99th insertion and finds the first node;
// one more and the count reaches 100 first. A straight way trims to its ends: one step of 10.
INSTANTIATE_TEST_SUITE_P(TileRefine, Corridor,
                         ::testing::Values(CorridorCase{"NinetyEightTilesBetween", 98, 10},
                                           CorridorCase{"NinetyNineTilesBetween", 99, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(TileRefine, TheTileBeforeTheLastNodeIsScoredTowardItsOwnTile) {
  // The last node stands on the NE tile (11, 3) of its cell; from the centre (7, 4) there is
  // no way to it (though there is to its cell's centre), so the first of the others, N, wins.
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1), CellPlace(3, 1, 1)});
  BlockStep({7, 4}, {11, 3});
  EXPECT_EQ(Ai_RefineCellPath(n[0], false), 20u);
  EXPECT_EQ(Node(n[1]).location.subTile, 0);
}

}  // namespace

namespace {

// cur stands at the centre (7, 4) of cell (2, 1); every other tile of the cell has no way.
class FailedTileSearch : public TileRefine {
 protected:
  void WallIn(i32 cost) {
    for (i32 x = 6; x <= 8; ++x)
      for (i32 y = 3; y <= 5; ++y)
        if (x != 7 || y != 4) SetCost(x, y, cost);
    Ground();
  }
};

TEST_F(FailedTileSearch, IsNotMadeAgainWithinASearchWhileNoFrameRan) {
  WallIn(0);
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1)});
  Ai_StepMemoEnter();
  EXPECT_EQ(Ai_TileSearch(n[0], n[1], kAiNoNode), 0u);
  const i64 asked = Sim().terrainQueries;
  EXPECT_EQ(Ai_TileSearch(n[0], n[1], kAiNoNode), 0u);
  Ai_StepMemoLeave();
  EXPECT_EQ(Sim().terrainQueries, asked);
  EXPECT_EQ(Sim().pumps, 1);
  EXPECT_EQ(Order(n[0]), n);
  EXPECT_EQ(Node(n[1]).location.subTile, -1);
  EXPECT_EQ(NodesInUse(), 2);
}

TEST_F(FailedTileSearch, IsMadeAgainOnceTheFrameMayHaveChangedTheGround) {
  WallIn(0);
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1)});
  Ai_StepMemoEnter();
  EXPECT_EQ(Ai_TileSearch(n[0], n[1], kAiNoNode), 0u);
  WallIn(10);
  Ai_StepMemoForget();
  EXPECT_GT(Ai_TileSearch(n[0], n[1], kAiNoNode), 0u);
  Ai_StepMemoLeave();
  EXPECT_EQ(Sim().pumps, 2);
}

TEST_F(FailedTileSearch, FromAnotherPlaceIsMadeAfresh) {
  WallIn(0);
  const std::vector<u16> n = Chain({CellPlace(1, 1), CellPlace(2, 1)});
  Ai_StepMemoEnter();
  EXPECT_EQ(Ai_TileSearch(n[0], n[1], kAiNoNode), 0u);
  // The same cells, but prev on another of its tiles.
  Ai_LocationSetSubTile(&Node(n[0]).location, 2);
  EXPECT_EQ(Ai_TileSearch(n[0], n[1], kAiNoNode), 0u);
  Ai_StepMemoLeave();
  EXPECT_EQ(Sim().pumps, 2);
}

}  // namespace
