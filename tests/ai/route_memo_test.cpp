// The memos of a route search: the step costs and the cell nodes' goal terms answer what
// the simulation and the grid answer, ask the simulation once per step, and forget when
// told (the frame may have run).
#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

AiLocation TilePlace(i32 x, i32 y, u8 tilePos = 5) {
  AiLocation l{};
  Ai_LocationInitTile(&l, x, y, tilePos, nullptr);
  return l;
}

AiLocation CellCentre(i32 cellX, i32 cellY) {
  AiLocation l{};
  Ai_LocationInitCell(&l, cellX, cellY, -1, 5, nullptr);
  return l;
}

// A 30 x 30 map (10 x 10 cells) whose step cost tells every question apart, and counts
// what reaches it.
class RouteMemo : public ::testing::Test {
 protected:
  RouteMemo() : world_(30, 30) {
    Ai_ResetRouteNodePool();
    g_routeNodes.taskType = 1;
    g_routeNodes.moverClass = 0;
    g_routeNodes.moveWeight = 3;
    g_routeNodes.exposureWeight = 2;
    g_routeNodes.ignoreMarks = 0;
    Sim().stepCost = [this](u8, i32 from, i32 to, u8 fromPos, u8 toPos) {
      ++asked_;
      return base_ + from * 7 + to * 3 + fromPos * 2 + toPos;
    };
  }
  ~RouteMemo() override {
    Sim().stepCost = nullptr;
    Ai_ResetRouteNodePool();
  }

  i32 T(i32 x, i32 y) const { return world_.Tile(x, y); }

  AiWorld world_;
  i32 base_ = 1;
  i32 asked_ = 0;
};

struct End {
  i32 x, y;
  u8 tilePos;
};

struct StepCase {
  const char* name;
  End a, b;
  i32 expected;  // with base 1: 1 + 7 from + 3 to + 2 fromPos + toPos
};

// Made on the test's map, not before it.
AiLocation Place(End e) { return TilePlace(e.x, e.y, e.tilePos); }

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepMemo : public RouteMemo, public ::testing::WithParamInterface<StepCase> {};

// Tile (x, y) is y * 30 + x.
const StepCase kSteps[] = {
    {"East", {4, 4, 5}, {5, 4, 5}, 1 + 7 * 124 + 3 * 125 + 2 * 5 + 5},
    {"WestIsAnotherQuestion", {5, 4, 5}, {4, 4, 5}, 1 + 7 * 125 + 3 * 124 + 10 + 5},
    {"OtherElementOfTheSameTiles", {4, 4, 0}, {5, 4, 15}, 1 + 7 * 124 + 3 * 125 + 0 + 15},
    {"SouthEast", {4, 4, 5}, {5, 5, 5}, 1 + 7 * 124 + 3 * 155 + 10 + 5},
};

TEST_P(StepMemo, AnswersWhatTheSimulationAnswersAndAsksItOnce) {
  const StepCase& c = GetParam();
  Ai_StepMemoEnter();
  // Every other step first, so that the answer must be found among them.
  for (const StepCase& other : kSteps) {
    const AiLocation a = Place(other.a), b = Place(other.b);
    Ai_RefineStepCost(&a, &b);
  }
  const i32 before = asked_;
  const AiLocation a = Place(c.a), b = Place(c.b);
  EXPECT_EQ(Ai_RefineStepCost(&a, &b), static_cast<u32>(c.expected));
  EXPECT_EQ(Ai_RefineStepCost(&a, &b), static_cast<u32>(c.expected));
  EXPECT_EQ(asked_, before);
  Ai_StepMemoLeave();
  EXPECT_EQ(asked_, static_cast<i32>(std::size(kSteps)));
}

INSTANTIATE_TEST_SUITE_P(Steps, StepMemo, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RouteMemo, AForgottenStepIsAskedAgainAndSeesTheNewGround) {
  const AiLocation a = TilePlace(4, 4), b = TilePlace(5, 4);
  const u32 before = 1 + 7 * 124 + 3 * 125 + 10 + 5;
  Ai_StepMemoEnter();
  EXPECT_EQ(Ai_RefineStepCost(&a, &b), before);
  base_ = 1001;
  Ai_StepMemoForget();
  EXPECT_EQ(Ai_RefineStepCost(&a, &b), before + 1000);
  EXPECT_EQ(asked_, 2);
  Ai_StepMemoLeave();
}

TEST_F(RouteMemo, ANewSearchStartsWithAnEmptyMemo) {
  const AiLocation a = TilePlace(4, 4), b = TilePlace(5, 4);
  Ai_StepMemoEnter();
  Ai_RefineStepCost(&a, &b);
  Ai_StepMemoLeave();
  base_ = 1001;
  Ai_StepMemoEnter();
  EXPECT_EQ(Ai_RefineStepCost(&a, &b), 1001u + 7 * 124 + 3 * 125 + 10 + 5);
  Ai_StepMemoLeave();
}

TEST_F(RouteMemo, OutsideASearchEveryStepGoesToTheSimulation) {
  const AiLocation a = TilePlace(4, 4), b = TilePlace(5, 4);
  Ai_RefineStepCost(&a, &b);
  base_ = 1001;
  EXPECT_EQ(Ai_RefineStepCost(&a, &b), 1001u + 7 * 124 + 3 * 125 + 10 + 5);
  EXPECT_EQ(asked_, 2);
}

TEST_F(RouteMemo, AnInnerSearchKeepsTheOuterOnesMemo) {
  const AiLocation a = TilePlace(4, 4), b = TilePlace(5, 4);
  Ai_StepMemoEnter();
  Ai_RefineStepCost(&a, &b);
  Ai_StepMemoEnter();
  Ai_RefineStepCost(&a, &b);
  Ai_StepMemoLeave();
  Ai_RefineStepCost(&a, &b);
  Ai_StepMemoLeave();
  EXPECT_EQ(asked_, 1);
}

// The cell node memo: the same node made with and without it.
struct CellNodeCase {
  const char* name;
  i32 x, y;              // the node's cell
  i32 parentX, parentY;  // its parent's cell
  i32 goalX, goalY;
};

void PrintTo(const CellNodeCase& c, std::ostream* os) { *os << c.name; }

class CellNodeMemo : public RouteMemo, public ::testing::WithParamInterface<CellNodeCase> {
 protected:
  struct Terms {
    u8 dirToGoal, dirFromParent;
    u32 estimateCost, totalCost;
    i16 estimate;
  };
  static Terms Make(const CellNodeCase& c) {
    const AiLocation parentPlace = CellCentre(c.parentX, c.parentY);
    const AiLocation place = CellCentre(c.x, c.y);
    const AiLocation goal = CellCentre(c.goalX, c.goalY);
    const u16 parent = SAI_NewCellRouteNode(&parentPlace, kAiNoNode, &goal, 0);
    const u16 n = SAI_NewCellRouteNode(&place, parent, &goal, 0);
    const RouteNode& node = *Ai_RouteNodeAt(n);
    const Terms t{node.dirToGoal, node.dirFromParent, node.estimateCost, node.totalCost,
                  node.estimate};
    Ai_ReleaseRouteNode(n);
    Ai_ReleaseRouteNode(parent);
    return t;
  }
};

const CellNodeCase kCellNodes[] = {
    {"FromTheWestTowardTheEast", 3, 3, 2, 3, 8, 3},
    {"FromTheNorthEastTowardTheSouthWest", 5, 5, 6, 4, 1, 8},
    {"OnTheGoalsCell", 4, 4, 4, 5, 4, 4},
    {"AtTheGridsCorner", 9, 9, 8, 8, 0, 0},
};

TEST_P(CellNodeMemo, MakesTheSameNodeAsWithoutIt) {
  const CellNodeCase& c = GetParam();
  // Dearer ground in the middle, so that the straight line's cost is not the same for
  // every goal.
  for (i32 i = 0; i < 4; ++i) g_aiCells[5 * g_aiGridWidth + 5].moveCost[i][0] = 40;
  const Terms plain = Make(c);
  Ai_CellNodeMemoEnter();
  // A node for another goal first: its terms must not be taken for this one's.
  Make({"", c.x, c.y, c.parentX, c.parentY, (c.goalX + 5) % 10, c.goalY});
  const Terms memo = Make(c);
  const Terms again = Make(c);
  Ai_CellNodeMemoLeave();
  for (const Terms& t : {memo, again}) {
    EXPECT_EQ(t.dirToGoal, plain.dirToGoal);
    EXPECT_EQ(t.dirFromParent, plain.dirFromParent);
    EXPECT_EQ(t.estimateCost, plain.estimateCost);
    EXPECT_EQ(t.totalCost, plain.totalCost);
    EXPECT_EQ(t.estimate, plain.estimate);
  }
}

INSTANTIATE_TEST_SUITE_P(Nodes, CellNodeMemo, ::testing::ValuesIn(kCellNodes),
                         [](const auto& info) { return std::string(info.param.name); });

// Tile nodes keep the same terms in a table by place: the same place with another goal,
// or another position on the same tile, must not take them.
struct TileNodeCase {
  const char* name;
  End at, parent, goal;
};

void PrintTo(const TileNodeCase& c, std::ostream* os) { *os << c.name; }

class TileNodeMemo : public RouteMemo, public ::testing::WithParamInterface<TileNodeCase> {
 protected:
  struct Terms {
    u8 dirToGoal;
    u32 estimateCost, totalCost;
    i16 estimate;
    bool operator==(const Terms&) const = default;
  };
  static Terms Make(const End& at, const End& from, const End& to) {
    const AiLocation parentPlace = TilePlace(from.x, from.y, from.tilePos);
    const AiLocation place = TilePlace(at.x, at.y, at.tilePos);
    const AiLocation goal = TilePlace(to.x, to.y, to.tilePos);
    const u16 parent = SAI_NewTileRouteNode(&parentPlace, kAiNoNode, &goal, 0, 255);
    const u16 n = SAI_NewTileRouteNode(&place, parent, &goal, 0, 2);
    const RouteNode& node = *Ai_RouteNodeAt(n);
    const Terms t{node.dirToGoal, node.estimateCost, node.totalCost, node.estimate};
    Ai_ReleaseRouteNode(n);
    Ai_ReleaseRouteNode(parent);
    return t;
  }
};

const TileNodeCase kTileNodes[] = {
    {"TowardTheEast", {10, 10, 5}, {9, 10, 5}, {25, 10, 5}},
    {"TowardTheNorthWest", {20, 20, 0}, {21, 21, 5}, {2, 3, 15}},
    {"OnTheGoalsTile", {12, 12, 5}, {11, 12, 5}, {12, 12, 10}},
    {"AtTheMapsCorner", {29, 29, 15}, {28, 28, 5}, {0, 0, 0}},
};

TEST_P(TileNodeMemo, MakesTheSameNodeAsWithoutIt) {
  const TileNodeCase& c = GetParam();
  // Dearer tiles in one cell, so that the straight line's cost is not the same for
  // every goal.
  for (auto& cost : g_aiCells[5 * g_aiGridWidth + 5].tileCost) cost[0] = 40;
  const Terms plain = Make(c.at, c.parent, c.goal);
  Ai_CellNodeMemoEnter();
  Make(c.at, c.parent, {(c.goal.x + 15) % 30, c.goal.y, c.goal.tilePos});
  Make({c.at.x, c.at.y, static_cast<u8>((c.at.tilePos + 5) % 16)}, c.parent, c.goal);
  const Terms memo = Make(c.at, c.parent, c.goal);
  const Terms again = Make(c.at, c.parent, c.goal);
  Ai_CellNodeMemoLeave();
  EXPECT_TRUE(memo == plain);
  EXPECT_TRUE(again == plain);
}

INSTANTIATE_TEST_SUITE_P(Nodes, TileNodeMemo, ::testing::ValuesIn(kTileNodes),
                         [](const auto& info) { return std::string(info.param.name); });

// More places than the table has slots: places that share a slot keep their own terms.
TEST_F(RouteMemo, EveryTilePlaceKeepsItsOwnTerms) {
  for (auto& cost : g_aiCells[5 * g_aiGridWidth + 5].tileCost) cost[0] = 40;
  const AiLocation goal = TilePlace(15, 15, 5);
  const auto all = [&goal] {
    std::vector<u32> terms;
    for (i32 y = 0; y < 30; ++y)
      for (i32 x = 0; x < 30; ++x)
        for (const u8 tilePos : {0, 5}) {
          const AiLocation place = TilePlace(x, y, tilePos);
          const u16 n = SAI_NewTileRouteNode(&place, kAiNoNode, &goal, 0, 255);
          const RouteNode& node = *Ai_RouteNodeAt(n);
          terms.insert(terms.end(), {node.dirToGoal, node.estimateCost,
                                     static_cast<u32>(node.estimate)});
          Ai_ReleaseRouteNode(n);
        }
    return terms;
  };
  const std::vector<u32> plain = all();
  Ai_CellNodeMemoEnter();
  EXPECT_EQ(all(), plain);
  Ai_CellNodeMemoLeave();
}

TEST_F(RouteMemo, AForgottenCellNodeSeesTheCellsNewCosts) {
  // East from (2, 3) to (5, 3): the line enters (3, 3), (4, 3) and (5, 3) from the west.
  const AiLocation place = CellCentre(2, 3), goal = CellCentre(5, 3);
  AiCell& middle = g_aiCells[3 * g_aiGridWidth + 4];
  Ai_CellNodeMemoEnter();
  const u16 first = SAI_NewCellRouteNode(&place, kAiNoNode, &goal, 0);
  const u32 before = Ai_RouteNodeAt(first)->estimateCost;
  Ai_ReleaseRouteNode(first);
  middle.moveCost[6][0] += 10;
  Ai_CellNodeMemoForget();
  const u16 second = SAI_NewCellRouteNode(&place, kAiNoNode, &goal, 0);
  // 5 x move weight 3 x the 10 added.
  EXPECT_EQ(Ai_RouteNodeAt(second)->estimateCost, before + 150);
  Ai_ReleaseRouteNode(second);
  Ai_CellNodeMemoLeave();
}

}  // namespace
