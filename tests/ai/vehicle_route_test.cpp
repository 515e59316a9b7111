// Vehicle routes: the tile search takes only steps the route can be walked along (a step's
// cost need not be the same both ways), the first search of the program runs with its own
// parameters, and on the battle map a vehicle gets a route from corner to corner.
#include "ai/ai_world.h"
#include "data/map_fixture.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using TileXY = std::pair<i32, i32>;

RouteNode& Node(u16 i) { return *Ai_RouteNodeAt(i); }

AiLocation CellPlace(i32 cellX, i32 cellY) {
  AiLocation l{};
  Ai_LocationInitCell(&l, cellX, cellY, -1, 5, nullptr);
  return l;
}

std::vector<TileXY> Tiles(u16 head) {
  std::vector<TileXY> tiles;
  for (u16 i = head; i != kAiNoNode && tiles.size() < 60; i = static_cast<u16>(Node(i).next))
    tiles.emplace_back(Node(i).location.tileX, Node(i).location.tileY);
  return tiles;
}

i32 NodesInUse() {
  i32 n = 0;
  for (i32 i = 0; i < g_routeNodes.count; ++i) n += Node(static_cast<u16>(i)).inUse;
  return n;
}

// ---------------------------------------------------------------------------
// A tracked vehicle's chain of three cells (1, 1), (2, 1), (3, 1) on a 30 x 30 map of open
// ground (tile cost 10, a step the mean of its tiles); the middle cell holds a bridge, so
// its crossing is searched tile by tile, from its east tile (8, 4) back toward the first
// node's tile (4, 4). Tile (8, 4) can be left every way, but entered only as the case says;
// the cheapest way back, straight west, cannot be walked east into it.

struct EntryCase {
  const char* name;
  std::function<bool(i32 fromX, i32 fromY)> enters;  // into (8, 4) from the tile
  bool found;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class OneWayEntry : public ::testing::TestWithParam<EntryCase> {
 protected:
  OneWayEntry() : world_(30, 30) {
    Ai_ResetRouteNodePool();
    g_routeNodes.taskType = 12;
    g_routeNodes.moverClass = static_cast<i8>(Ai_MoverClass(12));
    g_routeNodes.moveWeight = 3;
    g_routeNodes.exposureWeight = 0;
    g_routeNodes.ignoreMarks = 0;
    const EntryCase& c = GetParam();
    Sim().stepCost = [this, c](u8, i32 from, i32 to, u8, u8) {
      const i32 fromX = from % 30, fromY = from / 30;
      if (to == world_.Tile(8, 4) && from != to && !c.enters(fromX, fromY)) return 0;
      return 10;
    };
    Sim().bridges.insert(world_.Tile(7, 3));
    Ai_ComputeCellData();
  }
  ~OneWayEntry() override {
    Sim().stepCost = nullptr;
    Ai_ResetRouteNodePool();
  }

  AiWorld world_;
};

TEST_P(OneWayEntry, TheRefinedChainEntersTheTileOnlyWhereItCan) {
  const EntryCase& c = GetParam();
  std::vector<u16> n;
  for (const AiLocation& l : {CellPlace(1, 1), CellPlace(2, 1), CellPlace(3, 1)}) {
    const u16 i = SAI_NewCellRouteNode(&l, kAiNoNode, nullptr, 0);
    if (!n.empty()) {
      Node(n.back()).next = static_cast<i16>(i);
      Node(i).parent = static_cast<i16>(n.back());
    }
    n.push_back(i);
  }
  const u32 cost = Ai_RefineCellPath(n[0], false);
  if (!c.found) {
    EXPECT_EQ(cost, 0u);
    EXPECT_EQ(Tiles(n[0]), (std::vector<TileXY>{{4, 4}, {7, 4}, {10, 4}}));
    EXPECT_EQ(NodesInUse(), 3);
    return;
  }
  ASSERT_GT(cost, 0u);
  const std::vector<TileXY> tiles = Tiles(n[0]);
  ASSERT_GE(tiles.size(), 4u);
  EXPECT_EQ(tiles.front(), TileXY(4, 4));
  EXPECT_EQ(tiles.back(), TileXY(10, 4));
  // Every step of the chain can be walked (none enters (8, 4) where it cannot), and the
  // cost is theirs: 10 a step.
  for (u16 i = n[0]; Node(i).next != -1; i = static_cast<u16>(Node(i).next)) {
    const RouteNode& a = Node(i);
    const RouteNode& b = Node(static_cast<u16>(a.next));
    EXPECT_GT(Ai_LocMoveCost(12, &a.location, &b.location, true), 0u)
        << "(" << a.location.tileX << ", " << a.location.tileY << ") to (" << b.location.tileX
        << ", " << b.location.tileY << ")";
  }
  EXPECT_EQ(cost, 10u * (tiles.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(
    TileSearch, OneWayEntry,
    ::testing::Values(
        // The way straight back west to (4, 4) can be left but not walked into (8, 4).
        EntryCase{"NotFromTheWest", [](i32 x, i32) { return x >= 8; }, true},
        EntryCase{"OnlyFromTheNorth", [](i32 x, i32 y) { return x == 8 && y == 3; }, true},
        // No tile leads into it: the search finds nothing and leaves the chain as it was.
        EntryCase{"FromNowhere", [](i32, i32) { return false; }, false}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The pool comes into being with the program's first node: a search begun before it holds
// its own task type, class and weights all the same.

TEST(FirstSearch, RunsWithItsOwnParametersThoughThePoolIsNotYetMade) {
  AiWorld world(15, 3);
  Ai_ResetRouteNodePool();
  delete[] g_routeNodes.nodes;
  g_routeNodes = RouteNodePool{};  // as at program start: no pool

  const AiLocation start = CellPlace(0, 0), goal = CellPlace(4, 0);
  u8* allowed = Ai_NewCellBitSet();
  RouteRequest* r = SAI_NewRouteRequest(&start, 2, allowed, 0,
                                        static_cast<u8>(Ai_MoverClass(12)), 12, &goal, nullptr,
                                        0);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(SAI_SearchRoute(r));
  EXPECT_EQ(g_routeNodes.taskType, 12);
  EXPECT_EQ(g_routeNodes.moverClass, 1);
  EXPECT_EQ(g_routeNodes.moveWeight, 3);      // 5 - k
  EXPECT_EQ(g_routeNodes.exposureWeight, 2);  // k
  EXPECT_EQ(g_routeNodes.ignoreMarks, 0);     // a vehicle heeds marks
  EXPECT_EQ(g_routeNodes.count, 2000);
  Ai_FreeRouteRequest(r, true);
  Ai_FreeCellBitSet(allowed);
  Ai_ResetRouteNodePool();
}

// ---------------------------------------------------------------------------
// The battle map's own ground through the simulation: from the north-west cell's centre to
// the south-east one's, across the river whose one crossing for vehicles is the stone
// bridge's south half (tile row 30: the centre element of row 29's tiles is water).

struct CornerCase {
  const char* name;
  u8 taskType;
};
void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }

class BattleMapRoute : public ::testing::TestWithParam<CornerCase> {
 protected:
  void SetUp() override {
    Ai_UseSimulation();
    ASSERT_EQ(Tbl_LoadDataTables(), 1);
    ASSERT_EQ(Map_LoadMapTileData(sample_.MapPath("VelmontCrossing").c_str()), 1);
    ASSERT_EQ(g_mapWidth, 90);
    ASSERT_EQ(g_mapHeight, 60);
    Ai_FreeStrategicGrid();
    g_aiCells = static_cast<AiCell*>(std::calloc(30 * 20, sizeof(AiCell)));
    ASSERT_NE(g_aiCells, nullptr);
    g_aiGridWidth = 30;
    g_aiGridHeight = 20;
    Ai_ComputeCellData();
    Ai_ResetRouteNodePool();
  }
  void TearDown() override {
    Ai_ResetRouteNodePool();
    Ai_FreeStrategicGrid();
    Tbl_FreeDataTables();
  }

  map_test::SampleData sample_;
};

TEST_P(BattleMapRoute, CrossesFromCornerToCornerOnWalkableSteps) {
  const CornerCase& c = GetParam();
  AiLocation start{}, goal{};
  Ai_LocationInitTile(&start, 1, 1, 6, nullptr);
  Ai_LocationInitTile(&goal, 88, 58, 9, nullptr);
  AiLocation* route = SAI_FindRoute(&start, &goal, 0, c.taskType, 2);
  ASSERT_NE(route, nullptr);
  std::vector<const AiLocation*> places;
  for (const AiLocation* l = route; l; l = l->next) places.push_back(l);
  ASSERT_GE(places.size(), 3u);  // no straight step joins the corners
  EXPECT_EQ(places.front()->tileIndex, start.tileIndex);
  EXPECT_EQ(places.front()->tilePos, 6);
  EXPECT_EQ(places.back()->tileIndex, goal.tileIndex);
  EXPECT_EQ(places.back()->tilePos, 9);
  for (size_t i = 1; i < places.size(); ++i) {
    const AiLocation& a = *places[i - 1];
    const AiLocation& b = *places[i];
    EXPECT_GT(INT_PathStepCost(c.taskType, a.tileIndex, b.tileIndex, a.tilePos, b.tilePos), 0)
        << "step " << i << ": (" << a.tileX << ", " << a.tileY << ") to (" << b.tileX << ", "
        << b.tileY << ")";
  }
  for (i32 i = 0; i < 30 * 20; ++i) EXPECT_EQ(g_aiCells[i].routeNode, kAiNoNode) << "cell " << i;
  EXPECT_EQ(NodesInUse(), 0);
  Ai_LocationFreeChain(route);
  delete route;
}

INSTANTIATE_TEST_SUITE_P(
    Corners, BattleMapRoute,
    ::testing::Values(CornerCase{"Foot", 1}, CornerCase{"WheeledVehicle", 8},
                      CornerCase{"TrackedVehicle", 12}),
    [](const ::testing::TestParamInfo<CornerCase>& info) { return std::string(info.param.name); });

}  // namespace
