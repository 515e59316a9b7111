// The route search: the choice between the straight step and a searched path, legs that
// fail before any search, the limits set from the grid's shape, waypoints, a maze with one
// gap, what a search leaves behind (claims, nodes) after success, failure and an exhausted
// pool, the heap against the plain sorted list, requests and the task-type predicates.
#include "ai/ai_world.h"

#include "core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<u16>* g_expanded = nullptr;
void Watch(u16 node) {
  if (g_expanded) g_expanded->push_back(node);
}

// Records the nodes every search of its lifetime expands.
class ExpansionLog {
 public:
  ExpansionLog() {
    g_expanded = &nodes;
    Ai_SetRouteExpansionWatch(Watch);
  }
  ~ExpansionLog() {
    Ai_SetRouteExpansionWatch(nullptr);
    g_expanded = nullptr;
  }
  std::vector<u16> nodes;
};

RouteNode& Node(u16 i) { return *Ai_RouteNodeAt(i); }

std::vector<u16> Chain(i16 head) {
  std::vector<u16> chain;
  for (u16 i = static_cast<u16>(head); i != kAiNoNode && chain.size() < 100;
       i = static_cast<u16>(Node(i).next))
    chain.push_back(i);
  return chain;
}

i32 NodesInUse() {
  i32 n = 0;
  for (i32 i = 0; i < g_routeNodes.count; ++i) n += Ai_RouteNodeAt(static_cast<u16>(i))->inUse;
  return n;
}

i32 CellsClaimed() {
  i32 n = 0;
  for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i)
    n += g_aiCells[i].routeNode != kAiNoNode ? 1 : 0;
  return n;
}

AiLocation TilePlace(i32 x, i32 y, u8 tilePos = 5) {
  AiLocation l{};
  Ai_LocationInitTile(&l, x, y, tilePos, nullptr);
  return l;
}

void FreeChain(AiLocation* chain) {
  Ai_LocationFreeChain(chain);
  delete chain;
}

// ---------------------------------------------------------------------------
// One leg on a row of five cells (15 x 3 tiles) from tile (1, 1): a step between two
// tiles costs 10 a tile (Chebyshev) but the straight one from the start to the target,
// which costs directCost. A path along the row so costs 10 a tile however finely it is
// cut into steps.

struct LegCase {
  const char* name;
  u8 taskType;
  i16 k;
  i32 targetX;
  i32 directCost;
  bool cellsBlocked;  // no step between tiles but the straight one
  bool markMiddle;    // cell (2, 0) holds a marked tile
  bool found;
  bool searched;
  bool straight;  // the route is the two ends; else a path with nodes between
  u64 cellNodes;  // made by the search: a cell's node from each neighbour but the way back
};
void PrintTo(const LegCase& c, std::ostream* os) { *os << c.name; }

class LegWorld : public ::testing::Test {
 protected:
  LegWorld() : world_(15, 3) {}
  ~LegWorld() override {
    Ai_FreeRouteRequest(request_, true);
    Ai_FreeCellBitSet(allowed_);
    Ai_ResetRouteNodePool();
  }

  // The ground: cost(from, to) answers each step; the grid is built on it.
  void Ground(std::function<i32(i32 from, i32 to)> cost) {
    world_.sim().stepCost = [cost](u8, i32 from, i32 to, u8, u8) { return cost(from, to); };
    Ai_ComputeCellData();
    Ai_ResetRouteNodePool();
  }

  RouteRequest* Request(u8 taskType, i16 k, const AiLocation& start, const AiLocation& goal,
                        AiLocation* waypoints = nullptr) {
    allowed_ = Ai_NewCellBitSet();
    request_ = SAI_NewRouteRequest(&start, k, allowed_, 0,
                                   static_cast<u8>(Ai_MoverClass(taskType)), taskType, &goal,
                                   waypoints, 0);
    return request_;
  }

  AiWorld world_;
  u8* allowed_ = nullptr;
  RouteRequest* request_ = nullptr;
};

class RouteLeg : public LegWorld, public ::testing::WithParamInterface<LegCase> {};

TEST_P(RouteLeg, TakesTheStraightStepOrTheSearchedPath) {
  const LegCase& c = GetParam();
  const i32 from = world_.Tile(1, 1);
  const i32 target = world_.Tile(c.targetX, 1);
  Ground([&](i32 a, i32 b) {
    if (a == b) return 10;
    if ((a == from && b == target) || (a == target && b == from)) return c.directCost;
    if (c.cellsBlocked) return 0;
    return 10 * std::max(std::abs(a % 15 - b % 15), std::abs(a / 15 - b / 15));
  });
  if (c.markMiddle) {
    Ai_CellAt(2, 0)->anyMarked = 1;
    Ai_CellAt(2, 0)->markedCount = 1;
  }
  ExpansionLog log;
  RouteRequest* r = Request(c.taskType, c.k, TilePlace(1, 1), TilePlace(c.targetX, 1));
  ASSERT_NE(r, nullptr);
  const u64 before = g_routeSearchNodes;
  EXPECT_EQ(SAI_SearchRoute(r), c.found);
  EXPECT_EQ(g_routeSearchNodes - before, c.cellNodes);
  EXPECT_EQ(r->target, nullptr);  // one leg: ended either way
  EXPECT_EQ(!log.nodes.empty(), c.searched);
  EXPECT_EQ(CellsClaimed(), 0);
  if (!c.found) {
    EXPECT_EQ(r->route, -1);
    EXPECT_EQ(NodesInUse(), 0);
    return;
  }
  const std::vector<u16> route = Chain(r->route);
  EXPECT_EQ(r->nodeCount, route.size());
  if (c.straight) {
    EXPECT_EQ(route.size(), 2u);
  } else {
    EXPECT_GT(route.size(), 2u);
  }
  EXPECT_EQ(NodesInUse(), static_cast<i32>(route.size()));  // nothing else left behind
  const RouteNode& first = Node(route.front());
  const RouteNode& last = Node(route.back());
  EXPECT_EQ(first.location.tileIndex, from);
  EXPECT_EQ(last.location.tileIndex, target);
  EXPECT_EQ(first.level, 1);
  EXPECT_EQ(last.level, 1);
  // A searched path walks along the row, eastward, its inner points no stop points.
  for (size_t i = 1; i < route.size(); ++i) {
    const AiLocation& at = Node(route[i]).location;
    EXPECT_EQ(at.tileY, 1) << i;
    EXPECT_GT(at.tileX, Node(route[i - 1]).location.tileX) << i;
    if (i + 1 < route.size()) {
      EXPECT_EQ(Node(route[i]).level, 0) << i;
    }
  }
}

// The target's node expands into both neighbours of its cell (3, 0), later nodes only away
// from where they came: a path to cell 0 makes five cell nodes, a search blocked at the
// target's neighbours three, and the straight step after it two more.
// 10 tiles away (tile 11 of cell 3) a path costs 100. The straight step replaces it when
// directCost x 12 <= 100 x 10, so at 83 (996) and not at 84 (1008).
INSTANTIATE_TEST_SUITE_P(
    Legs, RouteLeg,
    ::testing::Values(
        LegCase{"VehicleFarAwayStraightWithoutSearch", 8, 2, 11, 84, false, false, true, false,
                true, 2},
        LegCase{"FootCautionOneFiveTilesStraight", 1, 1, 6, 84, false, false, true, false, true, 2},
        LegCase{"FootCautionTwoFiveTilesSearched", 1, 2, 6, 20, false, false, true, true, false, 4},
        LegCase{"FootTwoTilesStraightAtAnyCaution", 1, 4, 3, 84, false, false, true, false, true, 2},
        LegCase{"StraightAt83BeatsAPathOf100", 1, 1, 11, 83, false, false, true, true, true, 5},
        LegCase{"StraightAt84LosesToAPathOf100", 1, 1, 11, 84, false, false, true, true, false, 5},
        LegCase{"CautionZeroAt83", 1, 0, 11, 83, false, false, true, true, true, 5},
        LegCase{"CautionTwoKeepsThePathAt83", 1, 2, 11, 83, false, false, true, true, false, 5},
        LegCase{"MarksOnTheLineMakeAVehicleSearch", 8, 2, 11, 50, false, true, true, true, false, 5},
        LegCase{"MarksOnTheLineKeepThePathAt83", 1, 1, 11, 83, false, true, true, true, false, 5},
        LegCase{"NoCellWayFallsBackToTheStraightStep", 1, 2, 11, 84, true, false, true, true,
                true, 5},
        LegCase{"NoWayAtAllFails", 1, 2, 11, 0, true, false, false, true, false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Legs that fail at once, before any cell is expanded.
struct EarlyCase {
  const char* name;
  bool claimed;      // a search still holds the target's cell
  i32 wallFromX;     // tiles from this column on cannot be stood on; 99 none
  bool failsEarly;
};
void PrintTo(const EarlyCase& c, std::ostream* os) { *os << c.name; }

class EarlyFailure : public LegWorld, public ::testing::WithParamInterface<EarlyCase> {};

TEST_P(EarlyFailure, BeforeAnyExpansion) {
  const EarlyCase& c = GetParam();
  Ground([&](i32 a, i32 b) {
    if (a % 15 >= c.wallFromX || b % 15 >= c.wallFromX) return 0;
    return a == b ? 10 : 25;
  });
  if (c.claimed) Ai_CellAt(4, 0)->routeNode = 7;
  ExpansionLog log;
  RouteRequest* r = Request(1, 2, TilePlace(1, 1), TilePlace(13, 1));
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(SAI_SearchRoute(r));
  EXPECT_EQ(r->target, nullptr);
  EXPECT_EQ(log.nodes.empty(), c.failsEarly);
  EXPECT_EQ(NodesInUse(), 0);
  // Another search's claim is not this one's to clear.
  EXPECT_EQ(Ai_CellAt(4, 0)->routeNode, c.claimed ? 7 : kAiNoNode);
  Ai_CellAt(4, 0)->routeNode = kAiNoNode;
  EXPECT_EQ(CellsClaimed(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Legs, EarlyFailure,
    ::testing::Values(EarlyCase{"ClaimedTargetCell", true, 99, true},
                      // Tiles 12..14 are the target's and all its neighbours.
                      EarlyCase{"WalledInTarget", false, 12, true},
                      // Tile 12 stays: the target cannot be stood on but is reached.
                      EarlyCase{"ImpassableTargetNotWalledIn", false, 13, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LegWorld, ThreeWaypointsTakeThreeCalls) {
  Ground([](i32 a, i32 b) { return a == b ? 10 : 25; });
  const AiLocation p1 = TilePlace(4, 1), p2 = TilePlace(7, 1), p3 = TilePlace(10, 1, 3);
  AiLocation* w3 = Ai_NewLocationCopy(&p3);
  AiLocation* w2 = Ai_NewLocationCopy(&p2);
  AiLocation* w1 = Ai_NewLocationCopy(&p1);
  w1->next = w2;
  w2->next = w3;
  RouteRequest* r = Request(1, 1, TilePlace(1, 1), TilePlace(0, 0), w1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->finalGoal, w3);
  EXPECT_FALSE(SAI_SearchRoute(r));
  EXPECT_EQ(r->target, w2);
  EXPECT_FALSE(SAI_SearchRoute(r));
  EXPECT_EQ(r->target, w3);
  EXPECT_TRUE(SAI_SearchRoute(r));
  EXPECT_EQ(r->target, nullptr);
  EXPECT_EQ(r->nodeCount, 4u);
  const std::vector<u16> route = Chain(r->route);
  ASSERT_EQ(route.size(), 4u);
  const i32 tiles[4] = {1, 4, 7, 10};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Node(route[i]).location.tileIndex, world_.Tile(tiles[i], 1)) << i;
    EXPECT_EQ(Node(route[i]).level, 1) << i;  // every leg's end is a stop point
    EXPECT_EQ(Node(route[i]).parent, i == 0 ? -1 : route[i - 1]) << i;
  }
  EXPECT_EQ(CellsClaimed(), 0);
}

// ---------------------------------------------------------------------------
// Requests

struct RequestCase {
  const char* name;
  u8 taskType;
  i16 k;
  i32 mode;
  i16 moveWeight;
  u8 ignoreMarks;
};
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class RouteRequestFill : public ::testing::TestWithParam<RequestCase> {
 protected:
  RouteRequestFill() : world_(15, 3) {}
  AiWorld world_;
};

TEST_P(RouteRequestFill, WeighsCautionAndMarks) {
  const RequestCase& c = GetParam();
  const AiLocation start = TilePlace(1, 1, 2);
  const AiLocation goal = TilePlace(7, 1, 9);
  RouteRequest* r = SAI_NewRouteRequest(&start, c.k, nullptr, 1, 0, c.taskType, &goal, nullptr,
                                        c.mode);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->moveWeight, c.moveWeight);
  EXPECT_EQ(r->exposureWeight, c.k);
  EXPECT_EQ(r->caution, c.k);
  EXPECT_EQ(r->ignoreMarks, c.ignoreMarks);
  EXPECT_EQ(r->nodeCount, 1u);
  EXPECT_EQ(r->route, -1);
  EXPECT_EQ(r->from, nullptr);
  ASSERT_NE(r->start, nullptr);
  ASSERT_NE(r->waypoints, nullptr);
  EXPECT_NE(r->start, &start);  // copies
  EXPECT_NE(r->waypoints, &goal);
  EXPECT_EQ(r->start->tilePos, 2);
  EXPECT_EQ(r->waypoints->tileIndex, goal.tileIndex);
  EXPECT_EQ(r->target, r->waypoints);
  EXPECT_EQ(r->finalGoal, r->waypoints);
  // Without allowed cells the search does not run.
  EXPECT_FALSE(SAI_SearchRoute(r));
  EXPECT_EQ(r->target, nullptr);
  Ai_FreeRouteRequest(r, true);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RouteRequestFill,
    ::testing::Values(RequestCase{"FastestFoot", 1, 0, 0, 5, 0},
                      RequestCase{"CautionTwo", 1, 2, 0, 3, 0},
                      RequestCase{"CautionThreeFootIgnoresMarks", 1, 3, 0, 2, 1},
                      RequestCase{"CautionFourWeighsOne", 1, 4, 0, 1, 1},
                      RequestCase{"CautionSixStillOne", 1, 6, 0, 1, 1},
                      RequestCase{"VehicleNeverIgnoresByCaution", 8, 3, 0, 2, 0},
                      RequestCase{"Type17IsFootHere", 17, 3, 0, 2, 1},
                      RequestCase{"Type7BelowEight", 7, 3, 0, 2, 1},
                      RequestCase{"ModeOneIgnores", 8, 0, 1, 5, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Whole searches: the limits follow the grid's shape.

struct LimitCase {
  const char* name;
  i32 cellsWide, cellsHigh;
  i32 steps, open;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class RouteLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RouteLimits, FollowTheAspectRatio) {
  const LimitCase& c = GetParam();
  AiWorld world(c.cellsWide * 3, c.cellsHigh * 3);
  g_routeMaxSteps = 1;
  g_routeMaxOpen = 1;
  AiLocation start = TilePlace(1, 1);
  AiLocation goal = TilePlace(4, 4);
  FreeChain(SAI_FindRoute(&start, &goal, 0, 1, 2));
  EXPECT_EQ(g_routeMaxSteps, c.steps);
  EXPECT_EQ(g_routeMaxOpen, c.open);
  Ai_ResetRouteNodePool();
}

INSTANTIATE_TEST_SUITE_P(
    Whole, RouteLimits,
    ::testing::Values(LimitCase{"Wide60By20", 60, 20, 270, 6000},
                      LimitCase{"Tall20By60", 20, 60, 270, 6000},
                      LimitCase{"Square", 10, 10, 90, 2000},
                      LimitCase{"BattleMap30By20", 30, 20, 90, 2000},
                      LimitCase{"RatioTruncates29By10", 29, 10, 180, 4000}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A 30 x 30-tile map with a wall down tiles 15..17 (the cells of column 5), open only in
// cell (5, 7), tiles 21..23. A step costs 10 per tile walked, diagonals first, and nothing
// when it touches the wall.

class Maze : public ::testing::Test {
 protected:
  Maze() : world_(30, 30) {}
  ~Maze() override { Ai_ResetRouteNodePool(); }

  static bool InGap(i32 y) { return y >= 21 && y <= 23; }
  bool Wall(i32 x, i32 y) const { return x >= 15 && x <= 17 && !(gapOpen_ && InGap(y)); }

  // The tiles of a step, both ends included.
  static std::vector<std::pair<i32, i32>> Walk(i32 from, i32 to) {
    i32 x = from % 30, y = from / 30;
    const i32 tx = to % 30, ty = to / 30;
    std::vector<std::pair<i32, i32>> tiles{{x, y}};
    while (x != tx || y != ty) {
      x += (tx > x) - (tx < x);
      y += (ty > y) - (ty < y);
      tiles.emplace_back(x, y);
    }
    return tiles;
  }

  void Build(bool gapOpen) {
    gapOpen_ = gapOpen;
    world_.sim().stepCost = [this](u8, i32 from, i32 to, u8, u8) {
      const auto tiles = Walk(from, to);
      for (const auto& [x, y] : tiles)
        if (Wall(x, y)) return 0;
      return 10 * static_cast<i32>(tiles.size() == 1 ? 1 : tiles.size() - 1);
    };
    Ai_ComputeCellData();
    Ai_ResetRouteNodePool();
  }

  AiLocation* Find(u8 taskType = 1, i32 k = 2) {
    start_ = TilePlace(1, 1, 3);
    goal_ = TilePlace(28, 1, 12);
    return SAI_FindRoute(&start_, &goal_, 0, taskType, k);
  }

  AiWorld world_;
  bool gapOpen_ = true;
  AiLocation start_{}, goal_{};
};

struct MazeCase {
  const char* name;
  u8 taskType;
  i32 k;
};
void PrintTo(const MazeCase& c, std::ostream* os) { *os << c.name; }

class MazeRoute : public Maze, public ::testing::WithParamInterface<MazeCase> {};

TEST_P(MazeRoute, PassesTheGapWithPassableSteps) {
  Build(true);
  AiLocation* route = Find(GetParam().taskType, GetParam().k);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->tileIndex, start_.tileIndex);
  EXPECT_EQ(route->tilePos, 3);
  bool throughGap = false;
  const AiLocation* last = route;
  i32 n = 1;
  for (const AiLocation* a = route; a->next; a = a->next, ++n) {
    const AiLocation* b = a->next;
    EXPECT_GT(g_aiSim.pathStepCost(1, a->tileIndex, b->tileIndex, a->tilePos, b->tilePos), 0)
        << "step " << n;
    for (const auto& [x, y] : Walk(a->tileIndex, b->tileIndex))
      throughGap = throughGap || (x >= 15 && x <= 17 && InGap(y));
    last = b;
  }
  EXPECT_TRUE(throughGap);
  EXPECT_EQ(last->tileIndex, goal_.tileIndex);
  EXPECT_EQ(last->tilePos, 12);
  EXPECT_GE(n, 3);  // it turns at least once, down to the gap and up again
  FreeChain(route);
}

INSTANTIATE_TEST_SUITE_P(Whole, MazeRoute,
                         ::testing::Values(MazeCase{"FootCautious", 1, 2},
                                           MazeCase{"FootFastest", 1, 0},
                                           MazeCase{"Tracked", 10, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Maze, ClosedWallGivesNoRoute) {
  Build(false);
  EXPECT_EQ(Find(), nullptr);
}

// Whatever the end of a search, no cell is claimed afterwards and its nodes went back.
struct LeftoverCase {
  const char* name;
  bool gapOpen;
  i32 freeNodes;  // the pool is filled but these; -1 a fresh pool
  bool found;
};
void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

class SearchLeftovers : public Maze, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(SearchLeftovers, NoClaimAndNoNodeRemain) {
  const LeftoverCase& c = GetParam();
  Build(c.gapOpen);
  i32 held = 0;
  if (c.freeNodes >= 0) {
    for (; held < 32500 - c.freeNodes; ++held) Node(Ai_TakeRouteNode()).inUse = 1;
    ASSERT_EQ(g_routeNodes.count, 32500);
  }
  AiLocation* route = Find();
  EXPECT_EQ(route != nullptr, c.found);
  FreeChain(route);
  EXPECT_EQ(CellsClaimed(), 0);
  EXPECT_EQ(NodesInUse(), held);
  // A second search into the same cells is not refused by a stale claim.
  if (c.freeNodes >= 0) Ai_ResetRouteNodePool();
  Build(true);
  route = Find();
  EXPECT_NE(route, nullptr);
  FreeChain(route);
}

INSTANTIATE_TEST_SUITE_P(
    Whole, SearchLeftovers,
    ::testing::Values(LeftoverCase{"Found", true, -1, true},
                      LeftoverCase{"NoWay", false, -1, false},
                      LeftoverCase{"PoolExhausted", true, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The heap against the plain sorted list: on seeded 18 x 18-tile maps of walls and two
// kinds of ground (so that equal keys are common), foot units at caution 1 to 4 and a
// vehicle, the ends at least 7 tiles apart, both expand the same nodes in the same order
// and give the same route; and the refinements that fail on the walls leave the search
// tree as it stood.

struct Expansion {
  i32 cellX, cellY;
  i32 key;
  u32 totalCost;
  bool operator==(const Expansion&) const = default;
};

std::vector<Expansion> g_order;
i32 g_offCentre = 0;  // expanded nodes with an ancestor off its cell's centre
void Record(u16 node) {
  const RouteNode& n = Node(node);
  g_order.push_back({n.location.cellX, n.location.cellY, n.key, n.totalCost});
  // The search tree is made of cell nodes on the cells' centres below the target's node,
  // also after a refinement that moved them or spliced tiles in before it failed.
  for (i16 p = n.parent; p != -1 && Node(static_cast<u16>(p)).parent != -1;
       p = Node(static_cast<u16>(p)).parent) {
    const AiLocation& l = Node(static_cast<u16>(p)).location;
    if (l.subTile != -1 || l.tilePos != 5) {
      ++g_offCentre;
      break;
    }
  }
}

struct Outcome {
  std::vector<Expansion> order;
  std::vector<i32> route;  // tiles
};

Outcome SearchOnce(bool sorted, u8 taskType, i16 k, const AiLocation& start,
                   const AiLocation& goal) {
  Ai_ResetRouteNodePool();
  Ai_SetRouteOpenListSorted(sorted);
  g_order.clear();
  Ai_SetRouteExpansionWatch(Record);
  u8* allowed = Ai_NewCellBitSet();
  RouteRequest* r = SAI_NewRouteRequest(&start, k, allowed, 0,
                                        static_cast<u8>(Ai_MoverClass(taskType)), taskType,
                                        &goal, nullptr, 0);
  Outcome out;
  if (r && SAI_SearchRoute(r))
    for (const u16 i : Chain(r->route)) out.route.push_back(Node(i).location.tileIndex);
  // Whatever the search went through, it left its route and nothing else.
  EXPECT_EQ(NodesInUse(), static_cast<i32>(out.route.size()));
  EXPECT_EQ(CellsClaimed(), 0);
  Ai_FreeRouteRequest(r, true);
  Ai_FreeCellBitSet(allowed);
  Ai_SetRouteExpansionWatch(nullptr);
  Ai_SetRouteOpenListSorted(false);
  out.order = g_order;
  return out;
}

TEST(RouteOpenList, HeapAndSortedListExpandAlike) {
  constexpr i32 W = 18;
  AiWorld world(W, W);
  std::vector<i32> cost(W * W, 10);
  // A step walks its tiles, diagonals first, and costs what they cost; a wall on the way
  // bars it.
  world.sim().stepCost = [&cost](u8, i32 from, i32 to, u8, u8) {
    i32 x = from % W, y = from / W;
    const i32 tx = to % W, ty = to / W;
    i32 sum = cost[static_cast<size_t>(from)];
    if (sum == 0 || from == to) return sum;
    sum = 0;
    while (x != tx || y != ty) {
      x += (tx > x) - (tx < x);
      y += (ty > y) - (ty < y);
      const i32 c = cost[static_cast<size_t>(y * W + x)];
      if (c == 0) return 0;
      sum += c;
    }
    return sum;
  };
  const u8 types[4] = {1, 2, 17, 8};
  Rand_SetSeed(4711);
  g_offCentre = 0;
  i64 expansions = 0;
  i32 found = 0, footMaps = 0;
  for (i32 map = 0; map < 1000; ++map) {
    for (i32& c : cost) {
      const i32 r = Rand_Next() % 10;
      c = r < 2 ? 0 : r < 8 ? 10 : 20;
    }
    i32 s = 0, g = 0;
    do {
      s = Rand_Next() % (W * W);
      g = Rand_Next() % (W * W);
    } while (std::max(std::abs(s % W - g % W), std::abs(s / W - g / W)) < 7);
    cost[static_cast<size_t>(s)] = 10;
    cost[static_cast<size_t>(g)] = 10;
    Ai_ComputeCellData();
    const u8 taskType = types[Rand_Next() % 4];
    const i16 k = static_cast<i16>(1 + Rand_Next() % 4);
    const AiLocation start = TilePlace(s % W, s / W), goal = TilePlace(g % W, g / W);
    const Outcome heap = SearchOnce(false, taskType, k, start, goal);
    const Outcome list = SearchOnce(true, taskType, k, start, goal);
    ASSERT_EQ(g_offCentre, 0) << "map " << map;
    ASSERT_EQ(heap.order, list.order) << "map " << map;
    ASSERT_EQ(heap.route, list.route) << "map " << map;
    expansions += static_cast<i64>(heap.order.size());
    footMaps += taskType == 8 ? 0 : 1;
    found += heap.route.empty() ? 0 : 1;
  }
  // A foot unit's leg of 7 tiles or more is always searched (at least its target's node is
  // expanded), and some searches found their way.
  EXPECT_GE(expansions, footMaps);
  EXPECT_GT(footMaps, 500);
  EXPECT_GT(found, 100);
  Ai_ResetRouteNodePool();
}

// ---------------------------------------------------------------------------
// Predicates and the unit's plan

struct MarksCase {
  const char* name;
  u8 taskType;
  i32 crossesDiagonals;
  bool ignores;
};
void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }

class IgnoresMarks : public ::testing::TestWithParam<MarksCase> {
 protected:
  IgnoresMarks() : world_(15, 15) {}
  AiWorld world_;
};

TEST_P(IgnoresMarks, OnlyHeavyTypesThatCrossDiagonals) {
  const MarksCase& c = GetParam();
  world_.TypeOf(0, c.taskType).value74[6] = c.crossesDiagonals;
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, c.taskType);
  ASSERT_NE(unit, nullptr);
  ASSERT_EQ(unit->taskType, c.taskType);
  EXPECT_EQ(Ai_UnitIgnoresMarks(unit), c.ignores);
}

INSTANTIATE_TEST_SUITE_P(
    Predicates, IgnoresMarks,
    ::testing::Values(MarksCase{"Type11Crossing", 11, 1, true},
                      MarksCase{"Type12Crossing", 12, 1, true},
                      MarksCase{"Type13Crossing", 13, 1, true},
                      MarksCase{"Type19Crossing", 19, 1, true},
                      MarksCase{"Type12NotCrossing", 12, 0, false},
                      MarksCase{"Type12FlagTwo", 12, 2, false},
                      MarksCase{"Type10Crossing", 10, 1, false},
                      MarksCase{"Type14Crossing", 14, 1, false},
                      MarksCase{"FootCrossing", 1, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoutePredicates, AContactMarkNeverIgnoresMarks) {
  AiWorld world(15, 15);
  AiLocation at = TilePlace(4, 4);
  AiUnit* mark = Ai_NewUnit("mark", 1, 1, &at, nullptr, 0, 12, 0);
  ASSERT_NE(mark, nullptr);
  EXPECT_FALSE(Ai_UnitIgnoresMarks(mark));
  EXPECT_FALSE(Ai_UnitIgnoresMarks(nullptr));
}

TEST(RoutePredicates, TaskTypes4And11To16And19) {
  for (i32 t = -1; t <= 21; ++t) {
    const bool expected = t == 4 || t == 11 || t == 12 || t == 13 || t == 14 || t == 15 ||
                          t == 16 || t == 19;
    EXPECT_EQ(Ai_IsTaskType4or11to16or19(t), expected) << t;
  }
}

TEST(RoutePlan, TheRequestHoldsTheAllowedCellsUntilThePlanIsFreed) {
  AiWorld world(15, 15);
  AiUnit* unit = world.AddUnitAt(0, 4, 4, 1);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(Ai_RouteAllowedCells(unit), nullptr);
  u8* allowed = Ai_NewCellBitSet();
  unit->routeRequest = SAI_NewRouteRequest(unit->location, 2, allowed, 0, 0, 1,
                                           unit->location, nullptr, 0);
  ASSERT_NE(unit->routeRequest, nullptr);
  EXPECT_EQ(Ai_RouteAllowedCells(unit), allowed);
  SAI_FreeMovePlan(unit);  // the sanitizer sees the set and the copies go
  EXPECT_EQ(unit->routeRequest, nullptr);
  EXPECT_EQ(Ai_RouteAllowedCells(unit), nullptr);
  SAI_FreeMovePlan(unit);
}

TEST(RouteAnswer, ASetAnswerIsHandedOverOnce) {
  AiWorld world(15, 15);
  const AiLocation second = TilePlace(7, 7, 9);
  const AiLocation first = TilePlace(4, 4, 1);
  AiLocation* answer = Ai_NewLocationCopy(&first);
  answer->next = Ai_NewLocationCopy(&second);
  SAI_SetRouteAnswer(answer);
  AiLocation start = TilePlace(1, 1), goal = TilePlace(10, 10);
  AiLocation* route = SAI_FindRoute(&start, &goal, 1, 2, 3);
  EXPECT_EQ(route, answer);
  FreeChain(route);
  // The next search is a search again: open ground, the start's and goal's places.
  route = SAI_FindRoute(&start, &goal, 1, 2, 3);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->tileIndex, start.tileIndex);
  FreeChain(route);
  Ai_ResetRouteNodePool();
}

}  // namespace
