// Route nodes: the pool and its cursor, its growth and its limit, node costs with the step
// factor, the sort key, the sorted insert, the straight-line estimate, the list operations a
// search uses, smoothing, the route release and the debug drawing.
#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A 30 x 30 map: a grid of 10 x 10 cells; a fresh pool for every test.
class RouteNodes : public ::testing::Test {
 protected:
  // The world is built in the initialiser list, so the grid's size and its cells are there before
  // the body loops over them. Zeroed cells let a test set just the costs it means to measure.
  RouteNodes() : world_(30, 30) {
    Ai_ResetRouteNodePool();
    for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i) ClearCell(&g_aiCells[i]);
    Sim().stepCost = nullptr;
  }
  // The pool, the game state's options and the debug drawer are globals. What a test leaves in
  // them would reach the next one, so they are put back here even when an assertion ended the test
  // early.
  ~RouteNodes() override {
    Ai_ResetRouteNodePool();
    g_gameState->routeLinesOption = 0;
    g_gameState->zoomedView = 0;
    Ai_SetRouteDebugDrawer(nullptr);
  }

  // Costs and marks go to zero, but the claim goes to kAiNoNode: 0 is a real node index, the first
  // one a fresh pool hands out.
  static void ClearCell(AiCell* c) {
    for (auto& row : c->moveCost)
      for (u32& v : row) v = 0;
    for (auto& row : c->tileCost)
      for (u32& v : row) v = 0;
    for (auto& row : c->exposure)
      for (u32& v : row) v = 0;
    for (u32& v : c->avgExposure) v = 0;
    for (u8& v : c->tileMarked) v = 0;
    c->hasBridge = 0;
    c->anyMarked = 0;
    c->markedCount = 0;
    c->routeNode = kAiNoNode;
  }

  // The node constructors read these search settings from the global pool, so call this before
  // making nodes whose costs matter. Class 0 is the reason the tests fill column [0] of the cost
  // tables.
  static void Search(u8 taskType, i16 moveWeight, i16 exposureWeight, u8 ignoreMarks = 0) {
    g_routeNodes.taskType = taskType;
    g_routeNodes.moverClass = 0;
    g_routeNodes.moveWeight = moveWeight;
    g_routeNodes.exposureWeight = exposureWeight;
    g_routeNodes.ignoreMarks = ignoreMarks;
  }

  AiWorld world_;
};

// The place of one of a cell's nine tiles, by the map's own rule.
AiLocation Place(i32 cellX, i32 cellY, i32 subTile = -1, u8 tilePos = 5) {
  // With subTile -1 the place is the cell's centre tile: for cell (1, 1) that is tile (4, 4), the
  // tile the per-tile estimate below starts from.
  AiLocation l{};
  Ai_LocationInitCell(&l, cellX, cellY, static_cast<i8>(subTile), tilePos, nullptr);
  return l;
}

// Dereferences without a check, so the index must be one the pool holds.
RouteNode& Node(u16 i) { return *Ai_RouteNodeAt(i); }

// The stored link is signed and ends in -1; the cast to u16 turns that into kAiNoNode, which stops
// the walk. The limit of 50 keeps a wrongly linked ring from hanging the test and shows it as a
// wrong order instead.
std::vector<u16> ListOrder(u16 head) {
  std::vector<u16> order;
  for (u16 i = head; i != kAiNoNode && order.size() < 50; i = static_cast<u16>(Node(i).next))
    order.push_back(i);
  return order;
}

// ---------------------------------------------------------------------------
// The pool

TEST_F(RouteNodes, AFreshPoolHasTwoThousandNodesAndHandsOutZeroFirst) {
  EXPECT_EQ(g_routeNodes.count, 2000);
  // A take looks from the slot after the cursor, so -1 makes node 0 the first candidate.
  EXPECT_EQ(g_routeNodes.cursor, -1);
  EXPECT_EQ(g_routeNodes.taskType, 255);
  EXPECT_EQ(g_routeNodes.moveWeight, -1);
  EXPECT_EQ(g_routeNodes.exposureWeight, -1);
  EXPECT_EQ(Ai_TakeRouteNode(), 0);
  EXPECT_EQ(g_routeNodes.cursor, 0);
}

// With every slot in use the pool grows by 500, and the first new index equals the old count.
TEST_F(RouteNodes, AFullFreshPoolGrowsTo2500AndHandsOut2000) {
  for (i32 i = 0; i < 2000; ++i) Node(static_cast<u16>(i)).inUse = 1;
  EXPECT_EQ(Ai_TakeRouteNode(), 2000);
  EXPECT_EQ(g_routeNodes.count, 2500);
  EXPECT_EQ(g_routeNodes.cursor, 2000);
  // The old nodes kept their state through the growth, the new ones are free.
  EXPECT_EQ(Node(1999).inUse, 1);
  EXPECT_EQ(Node(2499).inUse, 0);
  EXPECT_EQ(Node(2499).parent, -1);
  EXPECT_EQ(Node(2499).list, -1);
}

TEST_F(RouteNodes, TheCursorLooksAfterItselfAndWraps) {
  // Taking a node only moves the cursor; marking it in use is left to whoever fills it, here the
  // test itself.
  for (i32 i = 0; i < 5; ++i) Node(Ai_TakeRouteNode()).inUse = 1;  // 0..4, cursor 4
  Node(2).inUse = 0;
  // Free nodes after the cursor come first, though 2 is free too.
  EXPECT_EQ(Ai_TakeRouteNode(), 5);
  // A taken node is not yet in use: the next take moves on.
  EXPECT_EQ(Ai_TakeRouteNode(), 6);
  // Everything but node 2 is now in use and the cursor stands on the last slot, so the search has
  // to start over from 0 to find it.
  for (i32 i = 5; i < 2000; ++i) Node(static_cast<u16>(i)).inUse = 1;
  g_routeNodes.cursor = 1999;
  EXPECT_EQ(Ai_TakeRouteNode(), 2);  // wrapped
}

// The search covers the slots other than the cursor's own. Node 700 is the single free one, yet it
// is passed over and the pool grows to hand out 2000.
TEST_F(RouteNodes, TheCursorsOwnNodeIsNotHandedOutAgain) {
  for (i32 i = 0; i < 2000; ++i) Node(static_cast<u16>(i)).inUse = 1;
  Node(700).inUse = 0;
  g_routeNodes.cursor = 700;
  EXPECT_EQ(Ai_TakeRouteNode(), 2000);
}

// The limit stays below 32767, so every index still fits the signed 16-bit values the tests store
// in next and parent.
TEST_F(RouteNodes, ThePoolGrowsUpTo32500NodesAndNoFurther) {
  const AiLocation here = Place(2, 2);
  u16 last = kAiNoNode;
  for (i32 i = 0; i < 32500; ++i) {
    last = SAI_NewCellRouteNode(&here, kAiNoNode, nullptr, 0);
    // Asserted rather than expected: after one wrong index all the later ones would fail too,
    // thousands of times.
    ASSERT_EQ(last, i);
  }
  EXPECT_EQ(g_routeNodes.count, 32500);
  // At the limit both constructors report failure through kAiNoNode and leave the count as it is,
  // so callers must test the result before using it.
  EXPECT_EQ(SAI_NewCellRouteNode(&here, kAiNoNode, nullptr, 0), kAiNoNode);
  EXPECT_EQ(SAI_NewTileRouteNode(&here, kAiNoNode, nullptr, 0, 2), kAiNoNode);
  EXPECT_EQ(g_routeNodes.count, 32500);
  // A freed node is found again.
  Ai_ReleaseRouteNode(12345);
  // Node 12345 is the only free one among 32500, so getting it back shows that a release makes the
  // slot available without any growth.
  EXPECT_EQ(SAI_NewCellRouteNode(&here, kAiNoNode, nullptr, 0), 12345);
}

// ---------------------------------------------------------------------------
// Node costs: the cell's move cost is 70 toward the step, so moveCost = 10 x s.

struct StepCase {
  const char* name;
  // Of the task types used here, 11, 12, 13 and 19 behave as class 1, which gets a discount for
  // going straight on; 1 and 10 do not.
  u8 taskType;
  bool tileLevel;
  bool straightOn;  // the parent came in the same direction
  // Also the index into the test's goals array, so the values must keep matching the order there.
  i32 goalDir;      // 2 east (the step's), 1 north-east, 0 north
  bool bridge;
  // Each marked tile multiplies a cell node's cost by 25: two of them turn 70 into 70 x 50 = 3500.
  u32 markedCount;  // cell level: the cell's marked tiles
  // A tile node pays for its own tile only. The test sets the cell's count to 3 as well, and the
  // cost is still multiplied by 25 once: 50 x 25 = 1250.
  bool tileMarked;  // tile level: the node's own tile
  u8 ignoreMarks;
  // The factor s is 5 toward the goal, 6 one direction off and 7 two off. Going straight on in
  // class 1 takes away 1 at cell level and 2 at tile level, so 40 and 30 toward the goal. A bridge
  // then divides by 3 and drops the remainder: 4 / 3 = 1 gives 10, 7 / 3 = 2 gives 20.
  u32 moveCost;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepFactor : public RouteNodes, public ::testing::WithParamInterface<StepCase> {};

// Builds a chain of grandparent, parent and node. The last step is always east; the grandparent's
// cell decides whether the parent was also reached by an eastward step, which is what the
// straight-on discount looks at.
TEST_P(StepFactor, ScalesTheStepsMoveCost) {
  const StepCase& c = GetParam();
  Search(c.taskType, 1, 0, c.ignoreMarks);
  // Parents' cells and the other directions cost far more: only the node's own cell toward
  // the step's direction (east) may count.
  for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i)
    for (auto& row : g_aiCells[i].moveCost) row[0] = 7000;
  AiCell* cell = Ai_CellAt(5, 5);
  for (auto& row : cell->moveCost) row[0] = 700;
  // The first index of moveCost is a direction, 2 being east. The 700 in the other rows would make
  // a wrong row show up as a cost ten times too high.
  cell->moveCost[2][0] = 70;
  cell->hasBridge = c.bridge ? 1 : 0;
  cell->markedCount = c.markedCount;
  cell->anyMarked = c.markedCount > 0 ? 1 : 0;
  if (c.tileMarked) {
    cell->tileMarked[0] = 1;  // the centre tile
    cell->anyMarked = 1;
    cell->markedCount = 3;
  }
  // The simulation gives the same 70 as the cell's table, so cell and tile cases share one scale
  // of expected values.
  Sim().stepCost = [](u8, i32, i32, u8, u8) { return 70; };

  // Seen from (5, 5) these lie due north, exactly north-east (4 right, 4 up) and due east, in the
  // order of goalDir.
  const AiLocation goals[3] = {Place(5, 0), Place(9, 1), Place(9, 5)};
  const AiLocation& goal = goals[c.goalDir];
  // From (3, 5) the parent at (4, 5) is entered eastward, from (4, 6) northward, which makes the
  // last step a turn.
  const AiLocation before = c.straightOn ? Place(3, 5) : Place(4, 6);
  const AiLocation parent = Place(4, 5);
  const AiLocation here = Place(5, 5);
  u16 n;
  if (c.tileLevel) {
    // A tile node is told its direction by the caller, with 255 for a root; a cell node gets none
    // and works it out from its parent's place.
    const u16 g = SAI_NewTileRouteNode(&before, kAiNoNode, &goal, 0, 255);
    const u16 p = SAI_NewTileRouteNode(&parent, g, &goal, 0, c.straightOn ? 2 : 0);
    n = SAI_NewTileRouteNode(&here, p, &goal, 0, 2);
  } else {
    const u16 g = SAI_NewCellRouteNode(&before, kAiNoNode, &goal, 0);
    const u16 p = SAI_NewCellRouteNode(&parent, g, &goal, 0);
    n = SAI_NewCellRouteNode(&here, p, &goal, 0);
  }
  // The checks below dereference the node, so a failed allocation has to stop the test here.
  ASSERT_NE(n, kAiNoNode);
  EXPECT_EQ(Node(n).dirFromParent, 2);
  EXPECT_EQ(Node(n).dirToGoal, c.goalDir);
  EXPECT_EQ(Node(n).moveCost, c.moveCost);
  EXPECT_EQ(Node(n).exposureCost, 0u);
  // The root counts 0, so the third node of the chain has 2 steps.
  EXPECT_EQ(Node(n).steps, 2);
}

INSTANTIATE_TEST_SUITE_P(
    RouteNodes, StepFactor,
    ::testing::Values(
        StepCase{"FootTowardTheGoal", 1, false, true, 2, false, 0, false, 0, 50},
        StepCase{"FootOneDirectionOff", 1, false, true, 1, false, 0, false, 0, 60},
        StepCase{"FootTwoDirectionsOff", 1, false, true, 0, false, 0, false, 0, 70},
        StepCase{"Class1StraightOnTowardTheGoal", 12, false, true, 2, false, 0, false, 0, 40},
        StepCase{"Class1StraightOnTwoOff", 19, false, true, 0, false, 0, false, 0, 60},
        StepCase{"Class1TurningTowardTheGoal", 11, false, false, 2, false, 0, false, 0, 50},
        StepCase{"NotClass1StraightOn", 10, false, true, 0, false, 0, false, 0, 70},
        StepCase{"Class1StraightOnTowardTheGoalOnABridge", 12, false, true, 2, true, 0, false, 0,
                 10},
        StepCase{"FootTwoOffOnABridge", 1, false, true, 0, true, 0, false, 0, 20},
        StepCase{"TwoMarkedTiles", 1, false, true, 0, false, 2, false, 0, 3500},
        StepCase{"MarksIgnored", 1, false, true, 0, false, 2, false, 1, 70},
        // The bridge divides before the marks multiply: 5 / 3 x 25, not 5 x 25 / 3.
        StepCase{"BridgeBeforeMarks", 1, false, true, 2, true, 1, false, 0, 250},
        StepCase{"TileClass1StraightOnTowardTheGoal", 13, true, true, 2, false, 0, false, 0, 30},
        StepCase{"TileClass1Turning", 13, true, false, 2, false, 0, false, 0, 50},
        StepCase{"TileMarkedTile", 1, true, true, 2, false, 0, true, 0, 1250},
        StepCase{"TileMarkedTileIgnored", 1, true, true, 2, false, 0, true, 1, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RouteNodes, ExposureTakesTheSameFactorAndBothTruncate) {
  // Different weights for move and exposure, so that swapping them would change both results.
  Search(1, 2, 3);
  for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i)
    for (auto& row : g_aiCells[i].exposure) row[0] = 1;
  Ai_CellAt(5, 5)->moveCost[2][0] = 10;
  const AiLocation parent = Place(4, 5), here = Place(5, 5);
  const u16 p = SAI_NewCellRouteNode(&parent, kAiNoNode, nullptr, 0);
  const u16 n = SAI_NewCellRouteNode(&here, p, nullptr, 1);
  // No goal: s = 7. Move 2 x 10 x 7 / 7 = 20; exposure of a straight step 1 x 3 x 7 / 7 = 3.
  EXPECT_EQ(Node(n).moveCost, 20u);
  EXPECT_EQ(Node(n).exposureCost, 3u);
  // The step cost is the sum of both parts, 20 + 3. The parent is a root with a total of 0, so the
  // node's total is the same 23.
  EXPECT_EQ(Node(n).stepCost, 23u);
  EXPECT_EQ(Node(n).totalCost, 23u);
  EXPECT_EQ(Node(n).level, 1);
  EXPECT_EQ(Node(n).parent, p);
  // Without a goal there is no direction, which 255 stands for, and both estimates stay 0; the key
  // is then just steps x 15 plus the total, 15 + 23 = 38.
  EXPECT_EQ(Node(n).dirToGoal, 255);
  EXPECT_EQ(Node(n).estimate, 0);
  EXPECT_EQ(Node(n).estimateCost, 0u);
  EXPECT_EQ(Node(n).key, 1 * 15 + 23);
}

TEST_F(RouteNodes, TheKeyAddsStepsAndEstimateTimesFifteenToBothCosts) {
  Search(1, 1, 0);
  for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i)
    for (auto& row : g_aiCells[i].moveCost) row[0] = 15;
  const AiLocation goal = Place(7, 5), root = Place(4, 5), here = Place(5, 5);
  const u16 r = SAI_NewCellRouteNode(&root, kAiNoNode, &goal, 1);
  // Three cells to go at 5 x 15 each.
  EXPECT_EQ(Node(r).estimate, 3);
  EXPECT_EQ(Node(r).estimateCost, 225u);
  // A root has made no step, so it pays nothing for its own cell; its key of 270 comes from the
  // estimate alone.
  EXPECT_EQ(Node(r).totalCost, 0u);
  EXPECT_EQ(Node(r).dirFromParent, 255);
  EXPECT_EQ(Node(r).key, 3 * 15 + 225);
  EXPECT_EQ(Node(r).inUse, 1);
  EXPECT_EQ(Node(r).next, -1);
  EXPECT_EQ(Node(r).list, -1);
  const u16 n = SAI_NewCellRouteNode(&here, r, &goal, 0);
  // Toward the goal s = 5: 15 x 5 / 7 = 10 (75 / 7 truncated).
  EXPECT_EQ(Node(n).moveCost, 10u);
  EXPECT_EQ(Node(n).estimate, 2);
  // The estimate takes the full 75 for each of the two cells left; the factor s scales only the
  // step actually made. The key is 45 + 150 + 10 = 205.
  EXPECT_EQ(Node(n).estimateCost, 150u);
  EXPECT_EQ(Node(n).key, (1 + 2) * 15 + 150 + 10);
}

// ---------------------------------------------------------------------------
// The straight-line estimate

TEST_F(RouteNodes, TheEstimateCountsTheCellsEnteredNotTheStart) {
  // From (1, 1) east to (4, 1): cells (2, 1), (3, 1), (4, 1), each entered from the west.
  Ai_CellAt(1, 1)->moveCost[6][0] = 1000;
  // The start cell's 1000s would swamp the result if the line counted the cell it leaves.
  Ai_CellAt(1, 1)->avgExposure[0] = 1000;
  const u32 west[3] = {3, 4, 5}, exposure[3] = {1, 2, 3};
  for (i32 i = 0; i < 3; ++i) {
    AiCell* c = Ai_CellAt(2 + i, 1);
    // Entering from the west reads row 6; the 500s in the other rows expose a wrong direction.
    for (auto& row : c->moveCost) row[0] = 500;
    c->moveCost[6][0] = west[i];
    c->avgExposure[0] = exposure[i];
  }
  const AiLocation a = Place(1, 1), b = Place(4, 1);
  // 5 x ((2 x 3 + 3 x 1) + (2 x 4 + 3 x 2) + (2 x 5 + 3 x 3)) = 5 x 42.
  EXPECT_EQ(Ai_StraightLineCost(&a, &b, 0, 2, 3, false), 210u);
  // A line to its own start enters no cell, so it costs nothing.
  EXPECT_EQ(Ai_StraightLineCost(&a, &a, 0, 2, 3, false), 0u);
}

TEST_F(RouteNodes, ThePerTileEstimateReadsTheTilesEntered) {
  // Centre of cell (1, 1) east two tiles: its east tile, then the west tile of cell (2, 1).
  ASSERT_EQ(Map_MTileCellToTile(1, 1, 2), world_.Tile(5, 4));
  ASSERT_EQ(Map_MTileCellToTile(2, 1, 6), world_.Tile(6, 4));
  Ai_CellAt(1, 1)->tileCost[0][0] = 1000;  // the start
  Ai_CellAt(1, 1)->tileCost[3][0] = 4;
  Ai_CellAt(1, 1)->exposure[3][0] = 1;
  Ai_CellAt(2, 1)->tileCost[7][0] = 6;
  Ai_CellAt(2, 1)->exposure[7][0] = 2;
  const AiLocation a = Place(1, 1), b = Place(2, 1, 6);
  // 5 x (4 + 10 x 1) + 5 x (6 + 10 x 2).
  EXPECT_EQ(Ai_StraightLineCost(&a, &b, 0, 1, 10, true), 200u);
}

// ---------------------------------------------------------------------------
// Lists

TEST_F(RouteNodes, SortedInsertPutsEqualKeysBehindInOrder) {
  const AiLocation here = Place(2, 2);
  const i32 keys[4] = {30, 10, 20, 10};
  u16 nodes[4];
  u16 head = kAiNoNode;
  for (i32 i = 0; i < 4; ++i) {
    nodes[i] = SAI_NewCellRouteNode(&here, kAiNoNode, nullptr, 0);
    // The constructor has already computed a key, and the insert sorts by the key it finds, so
    // this has to be overwritten before the node goes in.
    Node(nodes[i]).key = keys[i];
    // The returned head must be kept, since a node with the smallest key becomes the new head, as
    // 10 does before 30.
    head = Ai_RouteListInsert(nodes[i], head, 0, true);
  }
  EXPECT_EQ(ListOrder(head), (std::vector<u16>{nodes[1], nodes[3], nodes[2], nodes[0]}));
  for (u16 n : nodes) EXPECT_EQ(Node(n).list, 0);
}

TEST_F(RouteNodes, UnsortedInsertPutsTheNodeInFrontAndAFreeNodeNowhere) {
  const AiLocation here = Place(2, 2);
  const u16 a = SAI_NewCellRouteNode(&here, kAiNoNode, nullptr, 0);
  const u16 b = SAI_NewCellRouteNode(&here, kAiNoNode, nullptr, 0);
  const u16 c = Ai_TakeRouteNode();  // taken, not in use
  u16 head = Ai_RouteListInsert(a, kAiNoNode, 1, false);
  head = Ai_RouteListInsert(b, head, 1, false);
  // The insert refuses a node that is not in use: it returns the old head and leaves the node's
  // list at -1.
  EXPECT_EQ(Ai_RouteListInsert(c, head, 1, false), b);
  EXPECT_EQ(ListOrder(head), (std::vector<u16>{b, a}));
  EXPECT_EQ(Node(c).list, -1);
}

TEST_F(RouteNodes, UnlinkAndCut) {
  const AiLocation here = Place(2, 2);
  u16 n[4];
  u16 head = kAiNoNode;
  // Each insert goes in front, so counting down leaves the list reading n[0] to n[3].
  for (i32 i = 3; i >= 0; --i) {
    n[i] = SAI_NewCellRouteNode(&here, kAiNoNode, nullptr, 0);
    head = Ai_RouteListInsert(n[i], head, 0, false);
  }
  const u16 outside = SAI_NewCellRouteNode(&here, kAiNoNode, nullptr, 0);
  // Unlinking a node that is not in the list changes nothing and returns the same head.
  EXPECT_EQ(Ai_RouteListUnlink(outside, head, false), head);
  head = Ai_RouteListUnlink(n[1], head, true);
  EXPECT_EQ(ListOrder(head), (std::vector<u16>{n[0], n[2], n[3]}));
  EXPECT_EQ(Node(n[1]).parent, n[2]);  // keepParent: its old next
  EXPECT_EQ(Node(n[1]).next, -1);
  EXPECT_EQ(Node(n[1]).list, -1);
  // Removing the head hands back its successor, so the caller has to store the result; without
  // keepParent the parent is cleared too.
  head = Ai_RouteListUnlink(n[0], head, false);
  EXPECT_EQ(head, n[2]);
  EXPECT_EQ(Node(n[0]).parent, -1);
  // Cutting at the last node leaves n[2] alone. Cutting at the head leaves an empty list, which
  // comes back as kAiNoNode.
  EXPECT_EQ(Ai_RouteListCut(n[3], head), n[2]);
  EXPECT_EQ(ListOrder(head), (std::vector<u16>{n[2]}));
  EXPECT_EQ(Ai_RouteListCut(n[2], head), kAiNoNode);
}

TEST_F(RouteNodes, ReversingAPathChainsItFromItsEndAndTakesItOutOfTheList) {
  const AiLocation here = Place(2, 2);
  const u16 root = SAI_NewCellRouteNode(&here, kAiNoNode, nullptr, 1);
  const u16 mid = SAI_NewCellRouteNode(&here, root, nullptr, 0);
  const u16 other = SAI_NewCellRouteNode(&here, root, nullptr, 0);
  // The end hangs on the path by its parent link only and is never put into the visited list, so
  // the reversal must cope with a path node that is not listed there.
  const u16 end = SAI_NewCellRouteNode(&here, mid, nullptr, 0);
  u16 visited = Ai_RouteListInsert(root, kAiNoNode, 1, false);
  visited = Ai_RouteListInsert(other, visited, 1, false);
  visited = Ai_RouteListInsert(mid, visited, 1, false);
  i32 count = -1;
  // Follows the parents from the end to the root, takes each node out of the visited list, chains
  // them by next, turns the parent links round and stamps them with list 2. The count includes
  // both ends; the other branch stays where it was.
  visited = Ai_RouteListReversePath(end, visited, &count, 2);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ListOrder(visited), (std::vector<u16>{other}));
  EXPECT_EQ(ListOrder(end), (std::vector<u16>{end, mid, root}));
  EXPECT_EQ(Node(end).parent, -1);
  EXPECT_EQ(Node(mid).parent, end);
  EXPECT_EQ(Node(root).parent, mid);
  for (u16 i : {end, mid, root}) EXPECT_EQ(Node(i).list, 2);
  // An end already chained, or an empty list: nothing happens.
  EXPECT_EQ(Ai_RouteListReversePath(mid, visited, &count, 2), visited);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Node(mid).next, root);
}

TEST_F(RouteNodes, CopyIntoAndTheFinishedRouteReaders) {
  const AiLocation a = Place(2, 2, 3, 9), b = Place(6, 1);
  const u16 from = SAI_NewCellRouteNode(&a, kAiNoNode, &b, 1);
  // Only taken, not in use; the copy is what brings it into use, because the in-use state is
  // copied along with the rest.
  const u16 to = Ai_TakeRouteNode();
  // An arbitrary link that is never followed, set to show that a copy carries next over as it
  // stands.
  Node(from).next = 77;
  EXPECT_TRUE(Ai_RouteNodeCopyInto(to, from));
  EXPECT_EQ(Node(to).inUse, 1);
  EXPECT_EQ(Node(to).key, Node(from).key);
  EXPECT_EQ(Node(to).next, 77);
  EXPECT_TRUE(Ai_SamePlace(&Node(to).location, &a));
  const u16 freeNode = Ai_TakeRouteNode();
  EXPECT_FALSE(Ai_RouteNodeCopyInto(to, freeNode));
  // Index 40000 lies outside the pool; both the copy and the readers answer such an index with a
  // failure value.
  EXPECT_FALSE(Ai_RouteNodeCopyInto(40000, from));

  EXPECT_EQ(Ai_RouteNodeNext(from), 77);
  EXPECT_EQ(Ai_RouteNodeNext(freeNode), kAiNoNode);
  EXPECT_EQ(Ai_RouteNodeNext(40000), kAiNoNode);
  AiLocation out = Place(7, 7);
  // On failure the output place is left alone, so it still holds the cell (7, 7) it was given.
  EXPECT_FALSE(Ai_RouteNodeLocation(freeNode, &out));
  EXPECT_EQ(out.cellX, 7);
  EXPECT_TRUE(Ai_RouteNodeLocation(from, &out));
  EXPECT_TRUE(Ai_SamePlace(&out, &a));
}

// ---------------------------------------------------------------------------
// Smoothing: three points in a line one cell apart; each step costs 10 to move.

struct SmoothCase {
  const char* name;
  u32 exposure;  // every tile's, for class 0
  // With exposure 4, keeping costs 20 x 2 + 8 x 3 = 64. A direct cost of 25 gives 50 + 12 = 62 and
  // drops the point; 26 gives 64, a tie, and the point stays. A direct cost of 0 means there is no
  // way, not a free one.
  i32 direct;    // the move cost from the first point to the third
  // Any level but 0 makes the point a stop of the route, which smoothing must not remove.
  u8 middleLevel;
  bool markedMiddle;
  u8 ignoreMarks;
  bool dropped;
};
void PrintTo(const SmoothCase& c, std::ostream* os) { *os << c.name; }

class Smoothing : public RouteNodes, public ::testing::WithParamInterface<SmoothCase> {};

TEST_P(Smoothing, DropsTheMiddlePointOnlyWhenStrictlyCheaper) {
  const SmoothCase& c = GetParam();
  for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i)
    for (auto& row : g_aiCells[i].exposure) row[0] = c.exposure;
  Ai_CellAt(2, 1)->anyMarked = c.markedMiddle ? 1 : 0;
  const AiLocation a = Place(1, 1), b = Place(2, 1), e = Place(3, 1);
  const i32 ta = a.tileIndex, tc = e.tileIndex, direct = c.direct;
  // Only the step from the first point straight to the third gets the case's cost; each of the two
  // short steps costs 10.
  Sim().stepCost = [ta, tc, direct](u8, i32 from, i32 to, u8, u8) {
    return from == ta && to == tc ? direct : 10;
  };
  const u16 n0 = SAI_NewCellRouteNode(&a, kAiNoNode, nullptr, 1);
  const u16 n1 = SAI_NewCellRouteNode(&b, kAiNoNode, nullptr, c.middleLevel);
  const u16 n2 = SAI_NewCellRouteNode(&e, kAiNoNode, nullptr, 1);
  // The nodes were made without parents, so the chain is tied by hand. The last node's parent is
  // set as well, to see it move to the first node after a drop.
  Node(n0).next = static_cast<i16>(n1);
  Node(n1).next = static_cast<i16>(n2);
  Node(n2).parent = static_cast<i16>(n1);

  EXPECT_TRUE(SAI_SmoothRoute(n0, 1, 2, 3, c.ignoreMarks));
  if (c.dropped) {
    EXPECT_EQ(ListOrder(n0), (std::vector<u16>{n0, n2}));
    EXPECT_EQ(Node(n1).inUse, 0);
    EXPECT_EQ(Node(n2).parent, n0);
    // The first node now carries the unweighted move cost of the step leaving it: the direct
    // step's after a drop, 10 when the middle point stays.
    EXPECT_EQ(Node(n0).moveCost, static_cast<u32>(c.direct));
    // Smoothing numbers the steps anew from 0 along the route, so a dropped point leaves no gap.
    EXPECT_EQ(Node(n2).steps, 1);
  } else {
    EXPECT_EQ(ListOrder(n0), (std::vector<u16>{n0, n1, n2}));
    EXPECT_EQ(Node(n1).inUse, 1);
    EXPECT_EQ(Node(n0).moveCost, 10u);
    EXPECT_EQ(Node(n1).steps, 1);
    EXPECT_EQ(Node(n2).steps, 2);
  }
  EXPECT_EQ(Node(n0).steps, 0);
}

// keep = (10 + 10) x 2 + (x + x) x 3, direct = d x 2 + x x 3, x the exposure of a straight
// step.
INSTANTIATE_TEST_SUITE_P(
    RouteNodes, Smoothing,
    ::testing::Values(SmoothCase{"ExposedAndNoDearer", 4, 20, 0, false, 0, true},
                      SmoothCase{"EqualCostStays", 0, 20, 0, false, 0, false},
                      SmoothCase{"CheaperWithoutExposure", 0, 19, 0, false, 0, true},
                      SmoothCase{"ExposureOutweighsDearerMove", 4, 25, 0, false, 0, true},
                      SmoothCase{"JustTooDear", 4, 26, 0, false, 0, false},
                      SmoothCase{"AStopPointStays", 4, 20, 1, false, 0, false},
                      SmoothCase{"NoWayDirectStays", 4, 0, 0, false, 0, false},
                      SmoothCase{"MarksOnTheLineKeepIt", 4, 20, 0, true, 0, false},
                      SmoothCase{"IgnoredMarks", 4, 20, 0, true, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RouteNodes, SmoothingGoesOnFromTheSameFirstPointAfterADrop) {
  for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i)
    for (auto& row : g_aiCells[i].exposure) row[0] = 4;
  Sim().stepCost = [](u8, i32, i32, u8, u8) { return 10; };
  u16 n[4];
  for (i32 i = 0; i < 4; ++i) {
    const AiLocation l = Place(1 + i, 1);
    // Only the two ends have level 1, so both points between them may go.
    n[i] = SAI_NewCellRouteNode(&l, kAiNoNode, nullptr, i == 0 || i == 3 ? 1 : 0);
    if (i > 0) Node(n[i - 1]).next = static_cast<i16>(n[i]);
  }
  // After n[1] is dropped the next comparison is n[0] to n[3] past n[2]. Moving on to n[2] instead
  // would leave it in the route.
  EXPECT_TRUE(SAI_SmoothRoute(n[0], 1, 2, 3, 0));
  EXPECT_EQ(ListOrder(n[0]), (std::vector<u16>{n[0], n[3]}));
  EXPECT_EQ(Node(n[3]).steps, 1);
}

// There is no step to smooth without a second node, so a lone node and an empty route both return
// false.
TEST_F(RouteNodes, SmoothingARouteOfOneNodeFails) {
  const AiLocation a = Place(1, 1);
  EXPECT_FALSE(SAI_SmoothRoute(SAI_NewCellRouteNode(&a, kAiNoNode, nullptr, 1), 1, 2, 3, 0));
  EXPECT_FALSE(SAI_SmoothRoute(kAiNoNode, 1, 2, 3, 0));
}

// ---------------------------------------------------------------------------
// Release

TEST_F(RouteNodes, ReleasingAUnitsRouteFreesItsNodesAndTheirCellsClaims) {
  u16 n[3];
  for (i32 i = 0; i < 3; ++i) {
    const AiLocation l = Place(1 + i, 4);
    n[i] = SAI_NewCellRouteNode(&l, kAiNoNode, nullptr, 0);
    // Each cell names the node that claims it; a claim left behind after the release would point
    // to a slot that another route may take.
    Ai_CellAt(1 + i, 4)->routeNode = n[i];
    if (i > 0) Node(n[i - 1]).next = static_cast<i16>(n[i]);
  }
  AiUnit unit{};
  unit.routeNode = n[0];
  // The unit holds two indices into the same chain. Both must be cleared, or the second would
  // still name a freed node.
  unit.routeNodeNext = n[1];
  Ai_ReleaseRoute(&unit);
  EXPECT_EQ(unit.routeNode, kAiNoNode);
  EXPECT_EQ(unit.routeNodeNext, kAiNoNode);
  for (u16 i : n) EXPECT_EQ(Node(i).inUse, 0);
  for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i)
    EXPECT_EQ(g_aiCells[i].routeNode, kAiNoNode) << "cell " << i;
}

TEST_F(RouteNodes, ReleasingANodeLeavesAnotherNodesClaimAlone) {
  const AiLocation l = Place(3, 3);
  const u16 a = SAI_NewCellRouteNode(&l, kAiNoNode, nullptr, 0);
  const u16 b = SAI_NewCellRouteNode(&l, kAiNoNode, nullptr, 0);
  // Two nodes share the cell, but the claim is b's, so releasing a must compare the index before
  // clearing it.
  Ai_CellAt(3, 3)->routeNode = b;
  Node(a).next = 9;
  // The release returns the node's old next, which lets a caller free a chain while walking it;
  // kAiNoNode goes straight through and ends such a loop.
  EXPECT_EQ(Ai_ReleaseRouteNode(a), 9);
  EXPECT_EQ(Ai_CellAt(3, 3)->routeNode, b);
  EXPECT_EQ(Ai_ReleaseRouteNode(kAiNoNode), kAiNoNode);
}

// ---------------------------------------------------------------------------
// Debug drawing

struct Line {
  i32 x0, y0, x1, y1, width;
  u8 colour;
};
// The drawer is made of plain functions that cannot capture anything, so the recorded lines have
// to live in a global, emptied before each drawing that is checked.
std::vector<Line> g_lines;
// Puts the map's origin at x 40 and the view at 0 to 200 both ways, so a missing origin shift
// would show in the x values.
void Frame(i32* ox, i32* oy, i32* left, i32* top, i32* right, i32* bottom) {
  *ox = 40;
  *oy = 0;
  *left = 0;
  *top = 0;
  *right = 200;
  *bottom = 200;
}
void ThickLine(i32 x0, i32 y0, i32 x1, i32 y1, i32 width, u8 colour) {
  g_lines.push_back({x0, y0, x1, y1, width, colour});
}

TEST_F(RouteNodes, TheDebugDrawingJoinsChainedNodesInTheirListsColour) {
  g_lines.clear();
  AiLocation a, b, far;
  Ai_LocationInitTile(&a, 2, 1, 6, nullptr);  // element column 2, row 1
  // Position 255 names no element of the tile, so the point is drawn at the tile's middle, 20
  // pixels in from its corner.
  Ai_LocationInitTile(&b, 3, 1, 255, nullptr);
  // Its x comes to 20 x 40 - 40 + 5 = 765, far beyond the view's right edge at 200.
  Ai_LocationInitTile(&far, 20, 20, 0, nullptr);
  const u16 na = SAI_NewCellRouteNode(&a, kAiNoNode, nullptr, 0);
  const u16 nb = SAI_NewCellRouteNode(&b, kAiNoNode, nullptr, 0);
  const u16 nf = SAI_NewCellRouteNode(&far, kAiNoNode, nullptr, 0);
  Node(na).next = static_cast<i16>(nb);
  // The list number picks the colour: list 2 is drawn in 90 and list 1 in 58.
  Node(na).list = 2;
  Node(nf).next = static_cast<i16>(nb);
  Node(nf).list = 1;

  g_gameState->routeLinesOption = 1;
  Ai_DrawRouteDebug();  // no drawer: nothing
  EXPECT_TRUE(g_lines.empty());

  // Static, so that it outlives the test body: the fixture's destructor unsets the drawer only
  // after the body's locals are gone.
  static const AiRouteDebugDrawer drawer{Frame, ThickLine};
  Ai_SetRouteDebugDrawer(&drawer);
  Ai_DrawRouteDebug();
  // a: (2 x 40 - 40 + 25, 40 + 15); b: (3 x 40 - 40 + 20, 40 + 20); the far node lies
  // outside the view, so its line starts at b.
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0].x0, 65);
  EXPECT_EQ(g_lines[0].y0, 55);
  EXPECT_EQ(g_lines[0].x1, 100);
  EXPECT_EQ(g_lines[0].y1, 60);
  EXPECT_EQ(g_lines[0].width, 3);
  EXPECT_EQ(g_lines[0].colour, 90);
  EXPECT_EQ(g_lines[1].x0, 100);
  EXPECT_EQ(g_lines[1].y0, 60);
  EXPECT_EQ(g_lines[1].colour, 58);

  g_lines.clear();
  g_gameState->zoomedView = 1;
  // Freeing the far node takes its line away although its next still points to b, since only nodes
  // in use are drawn.
  Node(nf).inUse = 0;
  Ai_DrawRouteDebug();
  ASSERT_EQ(g_lines.size(), 1u);
  // The zoomed view doubles the finished screen position, shift included: 65 becomes 130, and b's
  // y of 60 becomes 120.
  EXPECT_EQ(g_lines[0].x0, 130);
  EXPECT_EQ(g_lines[0].y1, 120);

  g_lines.clear();
  g_gameState->routeLinesOption = 0;
  // The drawer is still set here, so it is the option alone that stops the drawing.
  Ai_DrawRouteDebug();
  EXPECT_TRUE(g_lines.empty());
}

}  // namespace
