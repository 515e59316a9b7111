// The computer's list of victory locations: adding, changes of hands, the walk, the
// nearest objective for a move, and release.
#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A 60 x 45 map: a grid of 20 x 15 cells.
class ObjectivesTest : public ::testing::Test {
 protected:
  // Members are constructed before this body runs, so the grid size and gameKind set here override
  // anything world_ set up. The old grid size must be saved before it is overwritten. 20 x 15
  // cells over 60 x 45 tiles makes each cell 3 x 3 tiles.
  ObjectivesTest() : world_(60, 45) {
    savedWidth_ = g_aiGridWidth;
    savedHeight_ = g_aiGridHeight;
    g_aiGridWidth = 20;
    g_aiGridHeight = 15;
    g_gameState->gameKind = 1;
    g_aiHooks.clear();
  }
  // This body runs before world_ is destroyed, so the list is released while the world still
  // exists. The grid size is a global and would leak into later tests if it were not put back.
  ~ObjectivesTest() override {
    Ai_FreeObjectives();
    g_aiGridWidth = savedWidth_;
    g_aiGridHeight = savedHeight_;
  }

  // Passing nullptr yields the head, and passing an entry yields the one after it. The pointers
  // belong to the list and are dead after Ai_FreeObjectives.
  static std::vector<const AiObjective*> List() {
    std::vector<const AiObjective*> list;
    for (const AiObjective* o = Ai_NextObjective(nullptr); o; o = Ai_NextObjective(o))
      list.push_back(o);
    return list;
  }

  AiWorld world_;
  i32 savedWidth_, savedHeight_;
};

// The sub argument lets a test vary the position within a cell while the cell itself stays the
// same.
AiLocation CellAt(i32 x, i32 y, i8 sub = -1) {
  AiLocation l;
  Ai_LocationInitCell(&l, x, y, sub, 5, nullptr);
  return l;
}

TEST_F(ObjectivesTest, NewObjectivesGoToTheHeadAtTheirCellsCentre) {
  SAI_AddObjective(0, 3, 4, 10);
  SAI_AddObjective(kAiNobody, 19, 14, 20);
  SAI_AddObjective(1, 0, 0, 30);
  const auto list = List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->value, 30);
  EXPECT_EQ(list[0]->owner, 1);
  EXPECT_EQ(list[1]->value, 20);
  EXPECT_EQ(list[1]->owner, kAiNobody);
  EXPECT_EQ(list[2]->value, 10);
  EXPECT_EQ(list[2]->owner, 0);
  const AiLocation* l = list[2]->location;
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->cellX, 3);
  EXPECT_EQ(l->cellY, 4);
  EXPECT_EQ(l->subTile, -1);
  EXPECT_EQ(l->tilePos, 5);
  // The centre tile is three times the cell plus one: 3 * 3 + 1 = 10 across and 4 * 3 + 1 = 13
  // down. The index counts whole rows of 60 tiles, giving 790.
  EXPECT_EQ(l->tileX, 10);
  EXPECT_EQ(l->tileY, 13);
  EXPECT_EQ(l->tileIndex, 13 * 60 + 10);
  EXPECT_EQ(l->next, nullptr);
  EXPECT_EQ(Ai_NextObjective(list[2]), nullptr);
  // The log keeps call order, the reverse of list order, and shows kAiNobody as 10.
  EXPECT_EQ(g_aiHooks,
            "hook SAI_AddObjective 0 3 4 10\n"
            "hook SAI_AddObjective 10 19 14 20\n"
            "hook SAI_AddObjective 1 0 0 30\n");
}

TEST_F(ObjectivesTest, AnObjectiveMarksItsCellForGood) {
  if (!Ai_CellAt(3, 4)) GTEST_SKIP() << "the strategic grid is not built yet";
  SAI_AddObjective(0, 3, 4, 10);
  EXPECT_EQ(Ai_CellAt(3, 4)->hasObjective, 1);
  // One neighbour along each axis shows that the mark neither spreads nor lands in the wrong
  // column or row.
  EXPECT_EQ(Ai_CellAt(4, 4)->hasObjective, 0);
  EXPECT_EQ(Ai_CellAt(3, 5)->hasObjective, 0);
  // Release leaves the marks: the grid is made anew for the next battle.
  Ai_FreeObjectives();
  EXPECT_EQ(Ai_CellAt(3, 4)->hasObjective, 1);
}

// Columns run from 0 to 19 and rows from 0 to 14; each call breaks exactly one of these four
// bounds. The hook line is still written for a refused call.
TEST_F(ObjectivesTest, ACellOffTheGridAddsNothing) {
  SAI_AddObjective(0, -1, 4, 10);
  SAI_AddObjective(0, 20, 4, 10);
  SAI_AddObjective(0, 3, 15, 10);
  SAI_AddObjective(0, 3, -1, 10);
  EXPECT_EQ(g_aiObjectives, nullptr);
  EXPECT_EQ(g_aiHooks,
            "hook SAI_AddObjective 0 -1 4 10\n"
            "hook SAI_AddObjective 0 20 4 10\n"
            "hook SAI_AddObjective 0 3 15 10\n"
            "hook SAI_AddObjective 0 3 -1 10\n");
}

TEST_F(ObjectivesTest, FindingLooksAtTheCellOnly) {
  SAI_AddObjective(0, 3, 4, 10);
  SAI_AddObjective(0, 5, 4, 20);
  const AiLocation inCell = CellAt(3, 4, 6);
  const AiObjective* o = Ai_FindObjectiveAt(&inCell);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->value, 10);
  // Cell (4, 4) lies between the two objectives, so a search by nearness would wrongly find one.
  const AiLocation empty = CellAt(4, 4);
  EXPECT_EQ(Ai_FindObjectiveAt(&empty), nullptr);
  EXPECT_EQ(Ai_FindObjectiveAt(nullptr), nullptr);
}

struct OwnerCase {
  const char* name;
  i32 cellX, cellY;
  // Codes 0 and 1 name a side and -1 means nobody, which is stored as kAiNobody; other codes are
  // refused.
  i8 code;
  bool result;
  u8 owner;  // of the objective at (3, 4) afterwards, which starts held by side 0
};
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class OwnerChanges : public ObjectivesTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(OwnerChanges, SetTheOwnerOrRefuse) {
  const OwnerCase c = GetParam();
  SAI_AddObjective(0, 3, 4, 10);
  // Drops the line logged by the add, so the comparison below sees the owner call alone.
  g_aiHooks.clear();
  EXPECT_EQ(SAI_SetObjectiveOwner(c.cellX, c.cellY, c.code), c.result);
  // The list has a single entry, so its head is the objective at (3, 4) even when the call aimed
  // at another cell. A refusal must leave its owner at 0.
  EXPECT_EQ(g_aiObjectives->owner, c.owner);
  char hook[64];
  std::snprintf(hook, sizeof hook, "hook SAI_SetObjectiveOwner %d %d %d\n", c.cellX, c.cellY,
                c.code);
  EXPECT_EQ(g_aiHooks, hook);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, OwnerChanges,
    ::testing::Values(OwnerCase{"SideOne", 3, 4, 1, true, 1},
                      OwnerCase{"SideZero", 3, 4, 0, true, 0},
                      OwnerCase{"NobodyIsStoredAs10", 3, 4, -1, true, kAiNobody},
                      OwnerCase{"Code2IsRefused", 3, 4, 2, false, 0},
                      OwnerCase{"CodeMinus2IsRefused", 3, 4, -2, false, 0},
                      OwnerCase{"ACellWithoutObjective", 4, 4, 1, false, 0},
                      OwnerCase{"ACellOffTheGrid", 20, 4, 1, false, 0},
                      OwnerCase{"ARowOffTheGrid", 3, -1, 1, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// New entries go to the head and the search stops at its first match, so the older objective in
// the same cell stays out of reach.
TEST_F(ObjectivesTest, OfTwoObjectivesInOneCellOnlyTheLastAddedChangesHands) {
  SAI_AddObjective(0, 6, 6, 10);
  SAI_AddObjective(0, 6, 6, 20);
  EXPECT_TRUE(SAI_SetObjectiveOwner(6, 6, 1));
  const auto list = List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->value, 20);
  EXPECT_EQ(list[0]->owner, 1);
  EXPECT_EQ(list[1]->owner, 0);
  const AiLocation at = CellAt(6, 6, 2);
  EXPECT_EQ(Ai_FindObjectiveAt(&at), list[0]);
}

TEST_F(ObjectivesTest, ReleaseEmptiesTheList) {
  SAI_AddObjective(0, 6, 6, 10);
  SAI_AddObjective(1, 7, 6, 20);
  Ai_FreeObjectives();
  EXPECT_EQ(g_aiObjectives, nullptr);
  EXPECT_EQ(Ai_NextObjective(nullptr), nullptr);
  // A second release must cope with an empty list, since the fixture's destructor releases again
  // after every test.
  Ai_FreeObjectives();
  EXPECT_EQ(g_aiObjectives, nullptr);
}

// ---------------------------------------------------------------------------
// The nearest objective for a move of side 0 from cell (10, 7) with r = 2

struct Added {
  u8 owner;
  i32 x, y;
};
struct NearCase {
  const char* name;
  std::vector<Added> added;  // in the order added (the list walks them newest first)
  i32 facing;
  i32 want;  // index into `added` of the answer, -1 for none
};
void PrintTo(const NearCase& c, std::ostream* os) { *os << c.name; }

class ObjectiveNear : public ObjectivesTest, public ::testing::WithParamInterface<NearCase> {};

TEST_P(ObjectiveNear, Chooses) {
  const NearCase c = GetParam();
  // Each value is its index plus one, so the answer can be traced back to its row entry by
  // subtracting one.
  for (size_t i = 0; i < c.added.size(); ++i)
    SAI_AddObjective(c.added[i].owner, c.added[i].x, c.added[i].y, static_cast<i32>(i) + 1);
  const AiLocation from = CellAt(10, 7);
  const AiObjective* got = SAI_ObjectiveNear(&from, 0, c.facing, 2);
  const i32 index = got ? got->value - 1 : -1;
  EXPECT_EQ(index, c.want);
}

// An unheld objective counts up to twice r, here 4 cells, and an own one only up to r and at most
// one direction off the facing. The walk is newest first: in the third row (14, 7) is met before
// (10, 10), which replaces it. An unheld one within r ends the walk at once, so (12, 8) is not
// replaced by the later (14, 7). Facing 2 is east, so (12, 5) and (12, 9) are one direction off
// and (10, 5) is two.
const NearCase kNear[] = {
    {"AnUnheldOneFourCellsAway", {{0, 12, 7}, {1, 14, 7}}, 2, 1},
    {"AnUnheldOneFourAwayBeatsAnOwnOneAlongTheFacing", {{1, 14, 7}, {0, 12, 7}}, 2, 0},
    {"OfTwoUnheldBeyondRTheLastInTheListWins", {{1, 10, 10}, {1, 14, 7}}, 2, 0},
    {"AnUnheldOneTwoAwayWinsAndEndsTheWalk", {{1, 14, 7}, {1, 12, 8}}, 2, 1},
    {"HeldByNobodyCountsAsUnheld", {{kAiNobody, 11, 7}}, 6, 0},
    {"AnUnheldOneBeyondTwiceRIsPassedOver", {{1, 15, 7}}, 2, -1},
    {"OwnAlongTheFacingBeatsOwnADirectionOffListedFirst", {{0, 12, 7}, {0, 12, 5}}, 2, 0},
    {"OfTwoOwnADirectionOffTheLastInTheListWins", {{0, 12, 9}, {0, 12, 5}}, 2, 0},
    {"OwnTwoDirectionsOffIsPassedOver", {{0, 10, 5}}, 2, -1},
    {"OwnBeyondRIsPassedOver", {{0, 13, 7}}, 2, -1},
    {"OwnAlongTheFacingAfterAnUnheldOneIsNotTaken", {{0, 12, 7}, {1, 13, 9}}, 2, 1},
    // The same place has no direction (-1), which reads as one off north and north-west.
    {"OwnInTheSameCellFacingNorth", {{0, 10, 7}}, 0, 0},
    {"OwnInTheSameCellFacingNorthWest", {{0, 10, 7}}, 7, 0},
    {"OwnInTheSameCellFacingEast", {{0, 10, 7}}, 2, -1},
    {"NoObjectives", {}, 2, -1},
};

// GoogleTest needs these names to be unique within the suite and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Rows, ObjectiveNear, ::testing::ValuesIn(kNear),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
