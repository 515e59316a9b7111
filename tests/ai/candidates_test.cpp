// Candidate positions: the list operations, the stable sort with its score clamp, the
// manoeuvre's temper and the distance cut.
#include "ai/ai_fixture.h"
#include "ai/ai_world.h"

#include "core/random.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Exercises the candidate lists from which a unit chooses its next cell, from single list
// operations up to the complete choice. Tests on bare lists turn a row of entries into a chain,
// run one operation and read the columns or scores back in chain order. Tests on units place them
// in a small world, set the goal, the commander and the cell fields by hand, and then ask for a
// temper, a usable set, a rejection or scored candidates. List operations may change the head, so
// the fixture's pointer has to take their result before its destructor frees the chain. Tests that
// change units rebuild the unit lists before asking anything that depends on them.
struct Entry {
  i32 id;  // the candidate's column names it
  i16 score;
  i16 routeCost = 0;
  i16 baseScore = 0;
};

// A list in the entries' order, each candidate in column id of row 0.
AiCandidate* MakeList(const std::vector<Entry>& entries) {
  AiCandidate* list = nullptr;
  // A new candidate goes in front of the list it is given, so the entries are walked backwards to
  // make the chain read in their order.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    AiLocation place;
    Ai_LocationInit(&place);
    Ai_LocationSetCell(&place, it->id, 0, -1, 5, nullptr, 0);
    list = Ai_NewCandidate(list, &place);
    list->score = it->score;
    list->routeCost = it->routeCost;
    list->baseScore = it->baseScore;
  }
  return list;
}

// Identifies candidates by column alone, which works because MakeList puts them all in row 0.
// Entries that share a column can be told apart only by their scores.
std::vector<i32> Ids(const AiCandidate* list) {
  std::vector<i32> ids;
  for (; list; list = list->next) ids.push_back(list->location.cellX);
  return ids;
}

std::vector<i32> Scores(const AiCandidate* list) {
  std::vector<i32> scores;
  for (; list; list = list->next) scores.push_back(list->score);
  return scores;
}

// Lists need no grid: the world gives the map the locations are set on.
class CandidateTest : public ::testing::Test {
 protected:
  // The size is in tiles. Cells are 3 x 3 tiles, so 30 x 21 tiles give the 10 x 7 cells that the
  // tests below count on.
  CandidateTest() : world_(30, 21) {}
  // The body runs before the members are destroyed, so the list is freed while the world still
  // exists. A test must therefore leave in list_ the current head or null.
  ~CandidateTest() override { Ai_FreeCandidateList(&list_); }
  // Gives the unit a route request whose allowed cells are a copy of the set (every cell
  // without one): the position choice reads them from there.
  static void AllowCells(AiUnit* unit, const u8* set = nullptr) {
    u8* allowed = Ai_NewCellBitSet();
    ASSERT_NE(allowed, nullptr);
    // Copies whole bytes, so a caller may pass a local vector. Without a set, 0xFF turns on all
    // bits and no cell is barred.
    for (i32 i = 0; i < Ai_CellBitSetBytes(); ++i) allowed[i] = set ? set[i] : 0xFF;
    // Comes before the assignment below, which would otherwise overwrite a request the unit
    // already holds.
    SAI_FreeMovePlan(unit);
    unit->routeRequest = SAI_NewRouteRequest(unit->location, 2, allowed, unit->player,
                                             unit->moverClass, unit->taskType, unit->location,
                                             nullptr, 0);
    ASSERT_NE(unit->routeRequest, nullptr);
  }
  AiWorld world_;
  AiCandidate* list_ = nullptr;
};

// ---------------------------------------------------------------------------
// The sort

struct SortCase {
  const char* name;
  std::vector<Entry> entries;
  // Order 0 is ascending and 1 descending. Key 0 is the score, 1 the route cost and 2 the base
  // score. With other values of either the list comes back as it was.
  i32 order, key;
  std::vector<i32> ids;     // the order afterwards
  // Checked as well as the ids because the sort writes the clamped score back into the candidate:
  // -20000 is stored as -13999 afterwards.
  std::vector<i32> scores;  // the scores afterwards, in that order
};
// GoogleTest finds this by overload lookup and prints the case's name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class CandidateSort : public CandidateTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(CandidateSort, OrdersStablyAndClampsTheScore) {
  const SortCase& c = GetParam();
  list_ = Ai_SortCandidates(MakeList(c.entries), c.order, c.key);
  EXPECT_EQ(Ids(list_), c.ids);
  EXPECT_EQ(Scores(list_), c.scores);
}

// Keys of 14000 and more, or -14000 and less, mark the limits of what the sort handles. With route
// costs 14000, 20000 and 14001, a descending sort would give 1, 2, 0, yet the list stays 0, 1, 2.
// In the unknown key case an ascending sort by score would have swapped 3 and 1, so the unchanged
// order shows that no key is assumed.
INSTANTIATE_TEST_SUITE_P(
    Candidates, CandidateSort,
    ::testing::Values(
        SortCase{"LowScoreSortsAsTheLimit", {{0, 5}, {1, -20000}, {2, 3}}, 0, 0,
                 {1, 2, 0}, {-13999, 3, 5}},
        SortCase{"HighScoreClampedDescending", {{0, 5}, {1, 20000}, {2, 7}}, 1, 0,
                 {1, 2, 0}, {13999, 7, 5}},
        SortCase{"EqualScoresKeepOrderAscending", {{0, 2}, {1, 1}, {2, 2}, {3, 1}}, 0, 0,
                 {1, 3, 0, 2}, {1, 1, 2, 2}},
        SortCase{"EqualScoresKeepOrderDescending", {{0, 2}, {1, 1}, {2, 2}, {3, 1}}, 1, 0,
                 {0, 2, 1, 3}, {2, 2, 1, 1}},
        // Only the score is clamped, whatever the key.
        SortCase{"RouteCostKeyClampsTheScoreOnly",
                 {{0, 20000, 300}, {1, 0, -15000}, {2, -20000, 13999}}, 0, 1,
                 {1, 0, 2}, {0, 13999, -13999}},
        SortCase{"BaseScoreKeyDescending", {{0, 0, 0, -4}, {1, 0, 0, 9}, {2, 0, 0, 9}}, 1, 2,
                 {1, 2, 0}, {0, 0, 0}},
        SortCase{"KeysAllAtLeast14000Unchanged", {{0, 1, 14000}, {1, 2, 20000}, {2, 3, 14001}},
                 1, 1, {0, 1, 2}, {1, 2, 3}},
        SortCase{"KeysAllAtMostMinus14000Unchanged",
                 {{0, 1, 0, -14000}, {1, 2, 0, -20000}}, 1, 2, {0, 1}, {1, 2}},
        SortCase{"UnknownOrderUnchanged", {{0, 1}, {1, 3}}, 2, 0, {0, 1}, {1, 3}},
        SortCase{"UnknownKeyUnchanged", {{0, 3}, {1, 1}}, 0, 3, {0, 1}, {3, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Neighbours with equal scores form a run, and sorting happens inside a run only. The 5s have
// route costs 9, 1, 5 and become 1, 2, 0; the 3s have 2, 1 and become 4, 3. The runs keep their
// places, so 5, 3, 7 is not itself put in order.
TEST_F(CandidateTest, TiesAreBrokenByTheKeyWithinEachScore) {
  list_ = MakeList({{0, 5, 9}, {1, 5, 1}, {2, 5, 5}, {3, 3, 2}, {4, 3, 1}, {5, 7, 4}});
  list_ = Ai_SortCandidateTies(list_, 0, 1);
  EXPECT_EQ(Ids(list_), (std::vector<i32>{1, 2, 0, 4, 3, 5}));
  EXPECT_EQ(Scores(list_), (std::vector<i32>{5, 5, 5, 3, 3, 7}));
}

// ---------------------------------------------------------------------------
// List operations

TEST_F(CandidateTest, BuildListsEveryCellColumnsOuterLastMadeFirst) {
  // The arguments are the first column and row, then the last column and row, both ends included:
  // 2 columns x 3 rows make 6 cells.
  list_ = SAI_BuildCandidateList(1, 2, 2, 4);
  // Has to be fatal, since the loop below indexes arrays of six with the position in the list.
  ASSERT_EQ(Ai_CountCandidates(list_), 6);
  // Made (1,2) (1,3) (1,4) (2,2) (2,3) (2,4): the chain is the reverse.
  const i32 xs[6] = {2, 2, 2, 1, 1, 1}, ys[6] = {4, 3, 2, 4, 3, 2};
  i32 i = 0;
  for (const AiCandidate* c = list_; c; c = c->next, ++i) {
    EXPECT_EQ(c->location.cellX, xs[i]);
    EXPECT_EQ(c->location.cellY, ys[i]);
    EXPECT_EQ(c->location.subTile, -1);
    EXPECT_EQ(c->location.tilePos, 5);
    // A candidate stands on the middle tile of its cell: cell (2, 4) gives tile (7, 13).
    EXPECT_EQ(c->location.tileX, xs[i] * 3 + 1);
    EXPECT_EQ(c->location.tileY, ys[i] * 3 + 1);
    EXPECT_EQ(c->location.next, nullptr);
    EXPECT_EQ(c->removed, 0);
    EXPECT_EQ(c->score, 0);
  }
}

// Two entries share column 3, so the list shows both that the match is by cell and that the first
// match wins. Removing it leaves scores 2 and 3, which is why the scores are compared here: the
// columns would not show which of the two went so plainly.
TEST_F(CandidateTest, FindAndRemoveGoByCellAndTakeTheFirst) {
  list_ = MakeList({{3, 1}, {4, 2}, {3, 3}});
  AiLocation place;
  Ai_LocationInit(&place);
  Ai_LocationSetCell(&place, 3, 0, 2, 9, nullptr, 0);  // another tile of the cell
  EXPECT_EQ(Ai_FindCandidateAt(list_, &place), list_);
  list_ = Ai_RemoveCandidateAt(list_, &place);
  EXPECT_EQ(Scores(list_), (std::vector<i32>{2, 3}));
  Ai_LocationSetCell(&place, 5, 0, -1, 5, nullptr, 0);
  EXPECT_EQ(Ai_FindCandidateAt(list_, &place), nullptr);
  // Removing a cell that is not in the list changes nothing, so the two remaining candidates are
  // still there.
  list_ = Ai_RemoveCandidateAt(list_, &place);
  EXPECT_EQ(Ai_CountCandidates(list_), 2);
}

TEST_F(CandidateTest, MarkedCandidatesGoWhereverTheyStand) {
  list_ = MakeList({{0, 1}, {1, 2}, {2, 3}, {3, 4}});
  // Marks the head and the tail, the two ends where unlinking differs from the middle. The head
  // goes, so the result must replace list_.
  list_->removed = 1;
  list_->next->next->next->removed = 1;
  list_ = Ai_RemoveMarkedCandidates(list_);
  EXPECT_EQ(Ids(list_), (std::vector<i32>{1, 2}));
}

struct TrimCase {
  const char* name;
  i32 op;  // 0 drop at or below, 1 truncate, 2 cut at score
  // A score for ops 0 and 2, a number of candidates for op 1.
  i32 arg;
  std::vector<i32> ids;
};
void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }

class CandidateTrim : public CandidateTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(CandidateTrim, KeepsWhatTheRuleKeeps) {
  const TrimCase& c = GetParam();
  // The scores 9, 4, 8, 4, 2 are deliberately out of order, so that dropping by score and cutting
  // at a score give different results. At 4, dropping keeps 9 and 8, while cutting stops at the
  // first 4 and keeps 9 alone.
  list_ = MakeList({{0, 9}, {1, 4}, {2, 8}, {3, 4}, {4, 2}});
  if (c.op == 0) list_ = Ai_DropCandidatesAtOrBelow(list_, c.arg);
  if (c.op == 1) list_ = Ai_TruncateCandidates(list_, c.arg);
  if (c.op == 2) list_ = Ai_CutCandidatesAtScore(list_, c.arg);
  EXPECT_EQ(Ids(list_), c.ids);
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, CandidateTrim,
    ::testing::Values(TrimCase{"DropAtOrBelow4", 0, 4, {0, 2}},
                      TrimCase{"DropAtOrBelow1KeepsAll", 0, 1, {0, 1, 2, 3, 4}},
                      TrimCase{"TruncateTo2", 1, 2, {0, 1}},
                      TrimCase{"TruncateTo0FreesAll", 1, 0, {}},
                      TrimCase{"TruncatePastTheEnd", 1, 9, {0, 1, 2, 3, 4}},
                      // The 8 behind the first 4 goes with the rest of the run.
                      TrimCase{"CutAtScore4KeepsTheLeadingRun", 2, 4, {0}},
                      TrimCase{"CutAtScore9HeadNotAbove", 2, 9, {}},
                      TrimCase{"CutAtScore1KeepsAll", 2, 1, {0, 1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty list is a null pointer, and these operations accept it and give null back, so callers
// need no check of their own before chaining them.
TEST_F(CandidateTest, NullListsStayNull) {
  EXPECT_EQ(Ai_SortCandidates(nullptr, 0, 0), nullptr);
  EXPECT_EQ(Ai_SortCandidateTies(nullptr, 1, 1), nullptr);
  EXPECT_EQ(Ai_RemoveMarkedCandidates(nullptr), nullptr);
  EXPECT_EQ(Ai_TruncateCandidates(nullptr, 3), nullptr);
  EXPECT_EQ(Ai_CutCandidatesAtScore(nullptr, 0), nullptr);
  EXPECT_EQ(Ai_CountCandidates(nullptr), 0);
}

// ---------------------------------------------------------------------------
// The manoeuvre's temper: v = r + (rating - 2) x 7 + (2 - posture) x 39 for a computer
// unit, r + (rating - 2) x 26 for a player's; 0 above 110, 1 above 71, 3 below 27, else 2.
// The double's ratings: morale 215..256 is 2, 400 is 5, 100 is 0.

struct AttitudeCase {
  const char* name;
  i32 draw;  // r
  u32 morale;
  // Zero makes it a computer's unit; the cases with 1 take the player's formula, in which the
  // posture has no part.
  u32 playerWord;
  // Side 2 stands for no side. The posture then counts as -1 whatever the table holds: 0 + (2 + 1)
  // x 39 = 117, which is above 110 and gives 0.
  u8 side;
  u8 posture;  // of the unit's player
  // As the case names have it, 0 is bold, 1 keen, 2 steady and 3 cautious.
  u8 attitude;
};
void PrintTo(const AttitudeCase& c, std::ostream* os) { *os << c.name; }

class Attitude : public CandidateTest, public ::testing::WithParamInterface<AttitudeCase> {};

// A seed whose first draw mod 128 is r.
i32 SeedFor(i32 r) {
  // Tries seeds in turn and leaves the generator wherever the last try put it, so the caller must
  // save the seed before and set it again afterwards. If no seed fits, the result is -1, which the
  // caller's check for a positive seed catches.
  for (i32 seed = 1; seed < 1000000; ++seed) {
    Rand_SetSeed(seed);
    if (Rand_Next() % 128 == r) return seed;
  }
  return -1;
}

TEST_P(Attitude, FollowsOneDraw) {
  const AttitudeCase& c = GetParam();
  const i32 saved = Rand_GetSeed();
  // The unit is created for a real player, 0 or 1, and takes the case's side afterwards, because
  // side 2 has no player of its own to create it with.
  AiUnit* unit = world_.AddUnitAt(c.side == 1 ? 1 : 0, 4, 4, 1);
  ASSERT_NE(unit, nullptr);
  unit->side = c.side;
  unit->morale = c.morale;
  unit->playerWord = c.playerWord;
  g_aiCommander.posture[unit->player] = c.posture;
  const i32 seed = SeedFor(c.draw);
  ASSERT_GT(seed, 0);
  Rand_SetSeed(seed);
  Rand_Next();
  // Notes the second number of the sequence, then the seed is set back. If the choice takes
  // exactly one draw, the next number after it must be this one; no draw or two would leave the
  // generator elsewhere.
  const i32 second = Rand_Next();
  Rand_SetSeed(seed);
  EXPECT_EQ(SAI_ChooseAttitude(unit), c.attitude);
  EXPECT_EQ(Rand_Next(), second);  // one draw taken
  // Gives the unit a side that agrees with its player again before the world is torn down, as the
  // case may have set 2.
  unit->side = c.side == 1 ? 1 : 0;
  Rand_SetSeed(saved);
}

// The first six cases have rating 2 and posture 2, so both terms are zero and v is the draw
// itself, one on either side of each threshold. The others reach a threshold through one term: 90
// + 3 x 7 = 111 is bold, 104 - 2 x 39 = 26 cautious, and for a player's unit 127 - 2 x 26 = 75 is
// keen.
INSTANTIATE_TEST_SUITE_P(
    Candidates, Attitude,
    ::testing::Values(AttitudeCase{"Computer111Bold", 111, 230, 0, 0, 2, 0},
                      AttitudeCase{"Computer110Keen", 110, 230, 0, 0, 2, 1},
                      AttitudeCase{"Computer72Keen", 72, 230, 0, 0, 2, 1},
                      AttitudeCase{"Computer71Steady", 71, 230, 0, 0, 2, 2},
                      AttitudeCase{"Computer27Steady", 27, 230, 0, 0, 2, 2},
                      AttitudeCase{"Computer26Cautious", 26, 230, 0, 0, 2, 3},
                      AttitudeCase{"HighMoraleAdds21", 90, 400, 0, 1, 2, 0},
                      AttitudeCase{"LowMoraleTakes14", 40, 100, 0, 0, 2, 3},
                      AttitudeCase{"Posture0Adds78", 33, 230, 0, 0, 0, 0},
                      AttitudeCase{"Posture4Takes78", 104, 230, 0, 1, 4, 3},
                      AttitudeCase{"NoSidePostureMinus1", 0, 230, 0, 2, 4, 0},
                      AttitudeCase{"PlayerLowMoraleTakes52", 127, 100, 1, 0, 0, 1},
                      AttitudeCase{"PlayerLowMorale78Cautious", 78, 100, 1, 0, 0, 3},
                      AttitudeCase{"PlayerHighMoraleAdds78", 33, 400, 1, 0, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CandidateTest, TheCommanderStartsNeutralInEverySlot) {
  // Moves one slot off the neutral value first, so the test cannot pass on values left from
  // before. Posture 2 is neutral because it makes the (2 - posture) term zero.
  g_aiCommander.posture[3] = 0;
  SAI_ResetCommander();
  for (u8 p : g_aiCommander.posture) EXPECT_EQ(p, 2);
}

// ---------------------------------------------------------------------------
// The distance cut: +4 within 2 octile cells, +2 within 4, 0 to 8, -2 to 12, -4 to 16,
// -10 beyond; the best 300 / n stay with their own scores.

struct CutCase {
  const char* name;
  i32 computerUnits;
  // The share is 300 / n: 30 units leave 10 and 100 leave 3. The player's own unit is not counted,
  // or 300 / 31 would leave 9. Without computer units 15 stay.
  i32 kept;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class DistanceCut : public CandidateTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(DistanceCut, KeepsTheNearestShareOfTheComputerUnits) {
  const CutCase& c = GetParam();
  // A player's unit in the corner cell (0, 0) of the 10 x 7 grid.
  AiUnit* unit = world_.AddUnitAt(0, 1, 1, 1);
  ASSERT_NE(unit, nullptr);
  unit->controlMode = 2;
  for (i32 i = 0; i < c.computerUnits; ++i)
    ASSERT_NE(ai_fixture::NewLooseUnit(1, 1, world_.Tile(28, 19), 1), nullptr);
  // Lists the whole 10 x 7 grid, so the cut always has more cells to choose from than it may keep.
  list_ = SAI_BuildCandidateList(0, 0, 9, 6);
  ASSERT_EQ(Ai_CountCandidates(list_), 70);
  list_ = SAI_CutCandidatesByDistance(list_, unit);
  ASSERT_EQ(Ai_CountCandidates(list_), c.kept);
  // The nine cells within two octile cells (up to (2, 2)) gain most and come first.
  i32 i = 0;
  for (const AiCandidate* k = list_; k; k = k->next, ++i) {
    // The distance bonus serves for ordering only. These candidates started at 0 and must still
    // read 0 after the cut.
    EXPECT_EQ(k->score, 0) << i;
    const i32 d = Ai_CellOctileDistance(unit->location, &k->location);
    // Cell (2, 2) is 20 / 7 = 2 cells off, so the 3 x 3 block at the corner gets +4 and fills the
    // first nine places. The next ones get +2 and lie within 4 cells, and there are enough of
    // those to fill all 15 places.
    EXPECT_LE(d, i < 9 ? 2 : 4) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Candidates, DistanceCut,
                         ::testing::Values(CutCase{"NoComputerUnitsKeep15", 0, 15},
                                           CutCase{"ThirtyKeep10", 30, 10},
                                           CutCase{"HundredKeep3", 100, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CandidateTest, TheDistanceBonusOutweighsSmallScoreGaps) {
  AiUnit* unit = world_.AddUnitAt(0, 1, 1, 1);  // cell (0, 0)
  ASSERT_NE(unit, nullptr);
  // Cell 9 is 9 octile cells off (-2), cell 3 is 3 (+2), cell 1 is 1 (+4), cell 6 is 6.
  list_ = MakeList({{9, 5}, {3, 2}, {6, 3}, {1, -1}});
  // No computer units exist here, so up to 15 candidates may stay and the four are reordered
  // without any being cut.
  list_ = SAI_CutCandidatesByDistance(list_, unit);
  // 3 + 0 = 3, 2 + 2 = 4, 5 - 2 = 3, -1 + 4 = 3: cell 3, then the 3s in list order.
  EXPECT_EQ(Ids(list_), (std::vector<i32>{3, 9, 6, 1}));
  // The scores come back as they went in, so they no longer fall from front to back: a later step
  // must not take this list as sorted by score.
  EXPECT_EQ(Scores(list_), (std::vector<i32>{2, 5, 3, -1}));
}

// ---------------------------------------------------------------------------
// Usable cells: a cell goes when its load and the unit's size pass 9, its mean tile cost
// for the unit's class is 1000 or more, or it has marked tiles the unit does not ignore.

struct UsableCase {
  const char* name;
  u32 load;  // of cell (5, 3)
  i16 sizeClass;
  u32 avgCost;  // foot
  u8 marked;
  bool usable;
};
void PrintTo(const UsableCase& c, std::ostream* os) { *os << c.name; }

class UsableCells : public CandidateTest, public ::testing::WithParamInterface<UsableCase> {};

TEST_P(UsableCells, DropOverfullBarredAndMarkedCells) {
  const UsableCase& c = GetParam();
  AiUnit* unit = world_.AddUnitAt(0, 1, 1, 1);  // cell (0, 0)
  ASSERT_NE(unit, nullptr);
  unit->sizeClass = c.sizeClass;
  // The load comes from a friend standing in the cell.
  if (c.load > 0) world_.AddUnitAt(0, 16, 10, 1)->sizeClass = static_cast<i16>(c.load);
  // Must follow the change of the friend's size, since the cell's load is taken from the units at
  // this point. Tile (16, 10) lies in cell (5, 3).
  Ai_RebuildUnitLists();
  AiCell* cell = Ai_CellAt(5, 3);
  cell->avgTileCost[0] = c.avgCost;
  cell->anyMarked = c.marked;
  u8 out = 0;
  // The last argument asks for narrowing to cells near objectives. With 0 the set is only
  // filtered, and out reports 0.
  u8* set = SAI_UsableCells(unit, &out, 0);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(Ai_CellBitSetHas(set, 5, 3), c.usable);
  // These two cells are untouched by the case, so they must stay usable; otherwise an empty set
  // would pass the cases that expect a dropped cell.
  EXPECT_TRUE(Ai_CellBitSetHas(set, 4, 3));
  EXPECT_TRUE(Ai_CellBitSetHas(set, 9, 6));
  Ai_FreeCellBitSet(set);
}

// Pairs of cases sit on both sides of a limit: 6 + 3 = 9 is still allowed and 7 + 3 = 10 is not; a
// mean cost of 999 passes and 1000 does not.
INSTANTIATE_TEST_SUITE_P(
    Candidates, UsableCells,
    ::testing::Values(UsableCase{"LoadAndSizeAt9", 6, 3, 10, 0, true},
                      UsableCase{"LoadAndSizePast9", 7, 3, 10, 0, false},
                      UsableCase{"Cost999", 0, 1, 999, 0, true},
                      UsableCase{"Cost1000", 0, 1, 1000, 0, false},
                      UsableCase{"MarkedTiles", 0, 1, 10, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CandidateTest, NarrowedCellsMarkTheGoalNearObjectivesWithNoEnemyKnown) {
  AiUnit* unit = world_.AddUnitAt(0, 1, 1, 1);
  ASSERT_NE(unit, nullptr);
  // The goal must exist before the narrowing, because the outcome is recorded in the goal's flags.
  unit->goal = SAI_GoalManoeuvre(unit);
  ASSERT_NE(unit->goal, nullptr);
  Ai_CellAt(0, 0)->cellFlags |= 9u << 23;  // full, yet the unit's own
  u8 out = 0;
  u8* set = SAI_UsableCells(unit, &out, 1);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(out, 1);
  EXPECT_TRUE(Ai_CellBitSetHas(set, 0, 0));
  EXPECT_TRUE(unit->goal->flags & AIG_NEAR_OBJECTIVES);
  Ai_FreeCellBitSet(set);
}

// ---------------------------------------------------------------------------
// Rejection of a candidate by a unit in cell (1, 1) with every cell usable.

struct RejectCase {
  const char* name;
  u8 taskType;
  // -1 is no group. Group 4 has a distance limit of its own, tested with task type 1, which has
  // none otherwise.
  i8 group;
  i32 cellX, cellY;
  u32 goalFlags;
  bool noneAllowed;
  bool rejected;
};
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class Rejection : public CandidateTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(Rejection, FollowsTheRules) {
  const RejectCase& c = GetParam();
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, c.taskType);
  ASSERT_NE(unit, nullptr);
  unit->groupIndex = c.group;
  unit->goal = SAI_GoalManoeuvre(unit);
  ASSERT_NE(unit->goal, nullptr);
  unit->goal->flags |= c.goalFlags;
  // Both sets have the size of a cell bit set. The route request gets one of them, while the
  // usable set passed to the call is always the full one, so a rejection has to come from another
  // rule.
  std::vector<u8> none(static_cast<size_t>(Ai_CellBitSetBytes()), 0);
  std::vector<u8> all(none.size(), 0xFF);
  AllowCells(unit, c.noneAllowed ? none.data() : all.data());
  list_ = SAI_BuildCandidateList(c.cellX, c.cellY, c.cellX, c.cellY);
  ASSERT_NE(list_, nullptr);
  EXPECT_EQ(SAI_RejectCandidate(unit, list_, all.data()), c.rejected);
}

// Task types 14, 7 and 20 may go two cells, counted so that (3, 3), two columns and two rows away,
// still passes. Group 4 may go four: column 5 passes and column 6 does not. The unit's own cell is
// kept even when the request allows no cell or the goal wants objectives nearby and there are
// none.
INSTANTIATE_TEST_SUITE_P(
    Candidates, Rejection,
    ::testing::Values(RejectCase{"RiflesFarAway", 1, -1, 9, 6, 0, false, false},
                      RejectCase{"GunTwoCellsOff", 14, -1, 3, 3, 0, false, false},
                      RejectCase{"GunThreeCellsOff", 14, -1, 4, 1, 0, false, true},
                      RejectCase{"FireUnitThreeCellsOff", 7, -1, 1, 4, 0, false, true},
                      RejectCase{"Type20ThreeCellsOff", 20, -1, 4, 4, 0, false, true},
                      RejectCase{"Group4FourCellsOff", 1, 4, 5, 1, 0, false, false},
                      RejectCase{"Group4FiveCellsOff", 1, 4, 6, 1, 0, false, true},
                      RejectCase{"NoCellAllowed", 1, -1, 2, 1, 0, true, true},
                      RejectCase{"NoCellAllowedOwnCellStays", 1, -1, 1, 1, 0, true, false},
                      RejectCase{"BuildingsOnlyOpenGround", 1, -1, 2, 1, AIG_BUILDINGS_ONLY,
                                 false, true},
                      RejectCase{"NearObjectivesWithoutObjectives", 1, -1, 2, 1,
                                 AIG_NEAR_OBJECTIVES, false, true},
                      RejectCase{"NearObjectivesOwnCellStays", 1, -1, 1, 1,
                                 AIG_NEAR_OBJECTIVES, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The unit's own cell: 1, +1 without threat there, +2 when engaged, the temper's own-cell
// effect (-5, 0, +2, -2), then the defence / the temper's divisor (10, 10, 5, 5). With no
// enemy known and no objective on the map it is the only candidate left.

struct OwnCellCase {
  const char* name;
  u8 attitude;
  bool engaged;
  bool threat;
  u32 defence;
  i16 score;
};
void PrintTo(const OwnCellCase& c, std::ostream* os) { *os << c.name; }

class OwnCell : public CandidateTest, public ::testing::WithParamInterface<OwnCellCase> {};

TEST_P(OwnCell, ScoresByTemperThreatAndEngagement) {
  const OwnCellCase& c = GetParam();
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);  // the centre of cell (1, 1)
  ASSERT_NE(unit, nullptr);
  AiUnit* enemy = world_.AddUnitAt(1, 25, 16, 1);
  ASSERT_NE(enemy, nullptr);
  Ai_RebuildUnitLists();
  if (c.engaged) {
    // Engaged means here that an enemy has an attack goal naming this unit's number; the enemy
    // itself stays far off in cell (8, 5).
    enemy->taskGoal = SAI_NewGoal(enemy, GOAL_ATTACK_UNIT);
    ASSERT_NE(enemy->taskGoal, nullptr);
    enemy->taskGoal->targetNumber = unit->unitNumber;
  }
  if (c.threat) Ai_CellAt(1, 1)->threat = 3;  // side 0, foot
  if (c.defence) world_.sim().defenceAt[world_.Tile(4, 4)] = c.defence;
  unit->goal = SAI_GoalManoeuvre(unit);
  ASSERT_NE(unit->goal, nullptr);
  // Sets the temper by hand, which keeps the expected score independent of the random draw.
  unit->goal->attitude = c.attitude;
  ASSERT_TRUE(SAI_ChooseCandidateCell(unit));
  const AiCandidate* only = unit->goal->candidates;
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(only->next, nullptr);
  EXPECT_EQ(only->location.cellX, 1);
  EXPECT_EQ(only->location.cellY, 1);
  EXPECT_EQ(only->score, c.score);
  EXPECT_EQ(only->baseScore, c.score);
}

// Bold, engaged, without threat: 1 + 1 + 2 - 5 = -1, and defence 39 adds 39 / 10 = 3 to give 2.
// Steady without threat: 1 + 1 + 2 + 39 / 5 = 11. Cautious, engaged and threatened: 1 + 2 - 2 + 7
// = 8. The divisions drop the remainder.
INSTANTIATE_TEST_SUITE_P(
    Candidates, OwnCell,
    ::testing::Values(OwnCellCase{"BoldEngagedNoThreat", 0, true, false, 0, -1},
                      OwnCellCase{"BoldEngagedNoThreatDefence39", 0, true, false, 39, 2},
                      OwnCellCase{"BoldThreatened", 0, false, true, 0, -4},
                      OwnCellCase{"KeenEngagedThreatened", 1, true, true, 0, 3},
                      OwnCellCase{"SteadyNoThreatDefence39", 2, false, false, 39, 11},
                      OwnCellCase{"CautiousEngagedDefence39", 3, true, true, 39, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Other cells, for a steady unit (own objective weight 4, enemy 2) in cell (1, 1): the
// move's destination 3, objectives by owner, distance (2 cells), end phase and claim,
// -5 for a known enemy in a cell without objective, -30 for a map effect, and crowding
// past 10 soldiers at 2 a soldier. The commander leading the unit's side keeps every cell.

struct CellCase {
  const char* name;
  i32 cellX, cellY;
  // 0 is the unit's own side, 1 the other side and 10 nobody.
  i32 objectiveOwner;  // -1 none
  bool endPhase;
  bool claimed;        // a friend of 5 soldiers stands there
  bool enemyMark;
  bool effect;
  u16 crowd;  // soldiers of a friend bound there by a move
  i16 score;
};
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class CellScore : public CandidateTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CellScore, AddsTheRulesTerms) {
  const CellCase& c = GetParam();
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  ASSERT_NE(unit, nullptr);
  AllowCells(unit);
  unit->soldierCount = 5;
  g_aiCommander.leadingSide = 0;
  // Written in both directions, so a case never inherits the end phase from the one before.
  g_aiLateReplan3000 = c.endPhase ? 1 : 0;
  AiLocation at;
  Ai_LocationInit(&at);
  Ai_LocationSetCell(&at, c.cellX, c.cellY, -1, 5, nullptr, 0);
  if (c.objectiveOwner >= 0)
    SAI_AddObjective(static_cast<u8>(c.objectiveOwner), c.cellX, c.cellY, 10);
  if (c.claimed) {
    AiUnit* f = world_.AddUnitAt(0, c.cellX * 3 + 1, c.cellY * 3 + 1, 1);
    ASSERT_NE(f, nullptr);
    f->soldierCount = 5;
  }
  if (c.crowd) {
    // The friend stands in cell (8, 6), away from the tested cells. It crowds the cell through the
    // destination of its move goal, not through its own position.
    AiUnit* f = world_.AddUnitAt(0, 25, 19, 1);
    ASSERT_NE(f, nullptr);
    f->soldierCount = c.crowd;
    f->goal = SAI_NewGoal(f, GOAL_MOVE);
    ASSERT_NE(f->goal, nullptr);
    Ai_LocationAssign(f->goal->destination, &at);
  }
  if (c.enemyMark) {
    ASSERT_NE(Ai_NewUnit("mark", 1, 1, &at, nullptr, 0, 1, 0), nullptr);
  }
  if (c.effect) Ai_SetCellEffectBit(c.cellX, c.cellY, 1);
  // Runs once all units of the case are in place, so that the choice sees the claiming friend, the
  // bound one and the enemy mark.
  Ai_RebuildUnitLists();
  unit->goal = SAI_GoalManoeuvre(unit);
  ASSERT_NE(unit->goal, nullptr);
  unit->goal->attitude = 2;
  AiLocation destination;
  Ai_LocationInit(&destination);
  Ai_LocationSetCell(&destination, 8, 1, -1, 5, nullptr, 0);
  Ai_LocationAssign(unit->goal->destination, &destination);
  ASSERT_TRUE(SAI_ChooseCandidateCell(unit));
  const AiCandidate* k = Ai_FindCandidateAt(unit->goal->candidates, &at);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->score, c.score);
  EXPECT_EQ(k->baseScore, c.score);
}

// Cell (3, 1) is two cells off and counts the weight twice: own 2 x 4 = 8, other 2 x 2 = 4. Cell
// (4, 1) counts it once. In the end phase a claim takes one weight away: 24 becomes 20 for an own
// objective, 12 becomes 10 for the other side's. With 5 + 8 = 13 soldiers the cell is 3 past the
// limit and loses 6; 5 + 5 = 10 costs nothing.
INSTANTIATE_TEST_SUITE_P(
    Candidates, CellScore,
    ::testing::Values(
        CellCase{"PlainCell", 5, 5, -1, false, false, false, false, 0, 0},
        CellCase{"Destination", 8, 1, -1, false, false, false, false, 0, 3},
        CellCase{"OwnNear", 3, 1, 0, false, false, false, false, 0, 8},
        CellCase{"OtherNear", 3, 1, 1, false, false, false, false, 0, 4},
        CellCase{"NobodysNear", 3, 1, 10, false, false, false, false, 0, 4},
        CellCase{"OwnFar", 4, 1, 0, false, false, false, false, 0, 4},
        CellCase{"OtherFar", 4, 1, 1, false, false, false, false, 0, 2},
        CellCase{"EndOwnNearUnclaimed", 3, 1, 0, true, false, false, false, 0, 24},
        CellCase{"EndOtherNearUnclaimed", 3, 1, 1, true, false, false, false, 0, 12},
        CellCase{"EndOwnFarUnclaimed", 4, 1, 0, true, false, false, false, 0, 16},
        CellCase{"EndOtherFarUnclaimed", 4, 1, 1, true, false, false, false, 0, 10},
        CellCase{"EndOwnNearClaimed", 3, 1, 0, true, true, false, false, 0, 20},
        CellCase{"EndOtherNearClaimed", 3, 1, 1, true, true, false, false, 0, 10},
        CellCase{"EndOwnFarClaimed", 4, 1, 0, true, true, false, false, 0, 12},
        CellCase{"EndOtherFarClaimed", 4, 1, 1, true, true, false, false, 0, 8},
        CellCase{"EnemyMark", 5, 5, -1, false, false, true, false, 0, -5},
        CellCase{"EnemyMarkOnObjective", 4, 1, 1, false, false, true, false, 0, 2},
        CellCase{"MapEffect", 5, 5, -1, false, false, false, true, 0, -30},
        CellCase{"TenSoldiersNoCrowd", 5, 5, -1, false, false, false, false, 5, 0},
        CellCase{"ThirteenSoldiersCrowd", 5, 5, -1, false, false, false, false, 8, -6}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What known enemies see: the OR of the sets [kind][0] of their cells; unknown enemies and
// the side's own units add nothing.

AiLocation CellPlace(i32 x, i32 y) {
  AiLocation at;
  Ai_LocationInit(&at);
  Ai_LocationSetCell(&at, x, y, -1, 5, nullptr, 0);
  return at;
}

TEST_F(CandidateTest, KnownEnemiesSeeTheirCellsSets) {
  const AiLocation mark = CellPlace(5, 3), hidden = CellPlace(2, 2), own = CellPlace(8, 5);
  ASSERT_NE(Ai_NewUnit("mark", 1, 1, &mark, nullptr, 0, 1, 0), nullptr);
  // Tile (7, 7) is in cell (2, 2), the place called hidden, so its view must not appear in the
  // result.
  ASSERT_NE(ai_fixture::NewLooseUnit(1, 1, world_.Tile(7, 7), 1), nullptr);  // not known
  ASSERT_NE(Ai_NewUnit("own", 0, 0, &own, nullptr, 0, 1, 0), nullptr);
  Ai_RebuildUnitLists();
  const AiLocation footSeen = CellPlace(7, 3), vehicleSeen = CellPlace(6, 3),
                   otherKind = CellPlace(4, 4), byHidden = CellPlace(2, 3),
                   byOwn = CellPlace(9, 5);
  // The fourth argument picks the foot (0) or vehicle (1) set and the fifth its second index. Of
  // the mark's three bits, the one with second index 1 must not show in either query.
  Ai_SetVisibilityBit(&mark, &footSeen, 1, 0, 0);
  Ai_SetVisibilityBit(&mark, &vehicleSeen, 1, 1, 0);
  Ai_SetVisibilityBit(&mark, &otherKind, 1, 0, 1);
  Ai_SetVisibilityBit(&hidden, &byHidden, 1, 0, 0);
  Ai_SetVisibilityBit(&own, &byOwn, 1, 0, 0);
  struct Want {
    u32 vehicle;
    i32 x, y;
    bool seen;
  };
  // A foot query sees (7, 3) but not the vehicle's (6, 3), and a vehicle query the reverse. Cells
  // seen by the unknown enemy or by the side's own unit stay unseen.
  const Want wants[] = {{0, 7, 3, true},  {0, 6, 3, false}, {0, 4, 4, false},
                        {0, 2, 3, false}, {0, 9, 5, false}, {1, 6, 3, true},
                        {1, 7, 3, false}, {1, 4, 4, false}};
  for (const Want& w : wants) {
    u8* seen = Ai_CellsSeenByKnownEnemies(0, w.vehicle);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(Ai_CellBitSetHas(seen, w.x, w.y), w.seen) << w.vehicle << " " << w.x << "," << w.y;
    // The set is newly made for each query and belongs to the caller.
    Ai_FreeCellBitSet(seen);
  }
}

TEST_F(CandidateTest, AKnownEnemyClearsTheNearObjectivesLimit) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  ASSERT_NE(unit, nullptr);
  const AiLocation mark = CellPlace(7, 5);
  ASSERT_NE(Ai_NewUnit("mark", 1, 1, &mark, nullptr, 0, 1, 0), nullptr);
  Ai_RebuildUnitLists();
  unit->goal = SAI_GoalManoeuvre(unit);
  ASSERT_NE(unit->goal, nullptr);
  // Set in advance so that its clearing can be observed. It is the opposite of the narrowing with
  // no enemy known, which sets this flag.
  unit->goal->flags |= AIG_NEAR_OBJECTIVES;
  std::vector<u8> set(static_cast<size_t>(Ai_CellBitSetBytes()), 0);
  EXPECT_TRUE(SAI_RestrictUsableCells(unit, set.data()));
  EXPECT_FALSE(unit->goal->flags & AIG_NEAR_OBJECTIVES);
  EXPECT_TRUE(Ai_CellBitSetHas(set.data(), 1, 1));  // the own cell set again
  // The set went in empty and gains the unit's own cell, but not its neighbour: restricting does
  // not open other cells.
  EXPECT_FALSE(Ai_CellBitSetHas(set.data(), 2, 1));
}

TEST_F(CandidateTest, NoCellAllowedLeavesTheOwnCell) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  ASSERT_NE(unit, nullptr);
  g_aiCommander.leadingSide = 0;  // no limit to objectives
  std::vector<u8> none(static_cast<size_t>(Ai_CellBitSetBytes()), 0);
  // The request bars all cells, the unit's own included, so the one candidate left shows that the
  // own cell is exempt from this set.
  AllowCells(unit, none.data());
  unit->goal = SAI_GoalManoeuvre(unit);
  ASSERT_NE(unit->goal, nullptr);
  unit->goal->attitude = 1;
  const bool chosen = SAI_ChooseCandidateCell(unit);
  ASSERT_TRUE(chosen);
  ASSERT_EQ(Ai_CountCandidates(unit->goal->candidates), 1);
  EXPECT_EQ(unit->goal->candidates->location.cellX, 1);
  EXPECT_EQ(unit->goal->candidates->location.cellY, 1);
  EXPECT_EQ(unit->goal->candidates->score, 2);  // 1 + 1 without threat, + 0
}

// The candidates are stored in the unit's goal, so without one the choice reports false.
TEST_F(CandidateTest, AGoallessUnitChoosesNothing) {
  AiUnit* unit = world_.AddUnitAt(0, 4, 4, 1);
  ASSERT_NE(unit, nullptr);
  EXPECT_FALSE(SAI_ChooseCandidateCell(unit));
}

}  // namespace
