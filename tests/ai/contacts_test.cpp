// The contact update (contact bits, the marks left where an enemy was last known, the
// fire-direction marks of units in contact), the battle-start clean-up of marks in plain
// view and the reveal, on a small battle over the double.
#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// A 30 x 30-tile world: 10 x 10 cells.
struct World : AiWorld {
  World() : AiWorld(30, 30) {}
  ~World() { Ai_DeleteAllUnits(); }
};

std::vector<AiUnit*> Marks() {
  std::vector<AiUnit*> marks;
  for (AiUnit* m = Ai_NextContactMark(nullptr); m; m = Ai_NextContactMark(m)) marks.push_back(m);
  return marks;
}

AiLocation CellCentre(i32 x, i32 y) { return AiWorld::CellCentre(x, y); }

// The double's exposure answers: 0 out of sight, 1 seen, 2 seen and identified.
TEST(Contacts, TheBitsFollowTheUnitsSightingAndKeepTheLastStepsCopies) {
  World w;
  Team* team = w.AddTeam(1, 16, 16, 1);
  AiUnit* u = w.AddUnit(team);
  w.sim().exposure[team] = 1;
  SAI_UpdateContacts();
  EXPECT_EQ(u->senseFlags & 3u, 1u);  // in contact, not identified
  EXPECT_EQ(u->flags & 0x7Eu, 0u);
  EXPECT_EQ((u->flags >> 7) & 7u, 1u);
  w.sim().exposure[team] = 2;
  SAI_UpdateContacts();
  EXPECT_EQ(u->senseFlags & 3u, 3u);
  EXPECT_EQ(u->flags & 0x7Eu, 0x2u);  // the copies: in contact before
  w.sim().exposure[team] = 0;
  SAI_UpdateContacts();
  EXPECT_EQ(u->senseFlags & 3u, 0u);
  EXPECT_EQ(u->flags & 0x7Eu, 0x6u);
  EXPECT_EQ((u->flags >> 7) & 7u, 0u);
}

TEST(Contacts, ANeverIdentifiedUnitLeavesAMarkOfTaskType1WithItsDefaults) {
  World w;
  Team* team = w.AddTeam(1, 16, 16, 9);  // a vehicle
  AiUnit* u = w.AddUnit(team);
  u->morale = 100;
  w.sim().exposure[team] = 1;
  SAI_UpdateContacts();
  ASSERT_TRUE(Marks().empty());
  w.sim().exposure[team] = 0;
  SAI_UpdateContacts();
  const std::vector<AiUnit*> marks = Marks();
  ASSERT_EQ(marks.size(), 1u);
  const AiUnit* m = marks[0];
  EXPECT_EQ(m->isReal, 0u);
  EXPECT_EQ(m->team, nullptr);
  EXPECT_EQ(m->side, 1);
  EXPECT_EQ(m->player, 1);
  EXPECT_EQ(m->taskType, 1);
  EXPECT_EQ(m->isVehicle, 0u);
  EXPECT_EQ(m->morale, 512u);
  EXPECT_EQ(m->strength, 512u);
  EXPECT_TRUE(Ai_SameCell(m->location, u->location));
  EXPECT_EQ(m->location->tileIndex, u->location->tileIndex);
}

// The mark takes the unit's values through the setters: a vehicle's firepower is scaled
// to two thirds once more, and the good-morale flag is copied after the morale.
TEST(Contacts, AnIdentifiedVehicleLeavesAMarkWithItsValuesScaledAgain) {
  World w;
  Team* team = w.AddTeam(1, 16, 16, 9);
  AiUnit* u = w.AddUnit(team);
  u->maxFirepowerArmour = 30;
  u->maxFirepowerSoft = 60;
  u->firepowerArmour = 15;
  u->firepowerSoft = 30;
  u->morale = 300;
  u->goodMorale = 0;
  u->strength = 200;
  u->soldierCount = 3;
  SAI_UpdateContacts();  // the double's default: seen and identified
  w.sim().exposure[team] = 0;
  SAI_UpdateContacts();
  const std::vector<AiUnit*> marks = Marks();
  ASSERT_EQ(marks.size(), 1u);
  const AiUnit* m = marks[0];
  EXPECT_EQ(m->taskType, 9);
  EXPECT_EQ(m->maxFirepowerArmour, 20);
  EXPECT_EQ(m->maxFirepowerSoft, 40);
  EXPECT_EQ(m->firepowerArmour, 10);
  EXPECT_EQ(m->firepowerSoft, 20);
  EXPECT_EQ(m->morale, 300u);
  EXPECT_EQ(m->goodMorale, 0);
  EXPECT_EQ(m->strength, 200u);
  EXPECT_EQ(m->soldierCount, 3);
}

// A known unit of the same side in the cell is enough: a mark, or a real unit in contact.
enum class Neighbour { kNone, kMark, kUnitInContact, kUnitOutOfContact, kMarkNextCell };
struct LeaveCase {
  const char* name;
  Neighbour neighbour;
  size_t marksAfter;  // marks after the unit leaves contact
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
class LeavingContact : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingContact, LeavesAMarkUnlessItsSideKnowsSomeoneInTheCell) {
  const LeaveCase& c = GetParam();
  World w;
  Team* team = w.AddTeam(1, 16, 16, 1);  // cell (5, 5)
  w.AddUnit(team);
  SAI_UpdateContacts();
  if (c.neighbour == Neighbour::kMark || c.neighbour == Neighbour::kMarkNextCell) {
    const AiLocation place = CellCentre(c.neighbour == Neighbour::kMark ? 5 : 6, 5);
    Ai_NewUnit("mark", 1, 1, &place, nullptr, 0, 1, 0);
  }
  if (c.neighbour == Neighbour::kUnitInContact || c.neighbour == Neighbour::kUnitOutOfContact) {
    Team* other = w.AddTeam(1, 15, 17, 1);  // cell (5, 5)
    w.AddUnit(other);
    if (c.neighbour == Neighbour::kUnitOutOfContact) w.sim().exposure[other] = 0;
  }
  const size_t before = Marks().size();
  w.sim().exposure[team] = 0;
  SAI_UpdateContacts();
  EXPECT_EQ(Marks().size() - before, c.marksAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeavingContact,
    ::testing::Values(LeaveCase{"Alone", Neighbour::kNone, 1},
                      LeaveCase{"BesideAMarkOfItsSide", Neighbour::kMark, 0},
                      LeaveCase{"BesideAUnitInContact", Neighbour::kUnitInContact, 0},
                      LeaveCase{"BesideAUnitOutOfContact", Neighbour::kUnitOutOfContact, 1},
                      LeaveCase{"AMarkInTheNextCellDoesNotCount", Neighbour::kMarkNextCell, 1}));

// A unit in contact marks its sub-tile's direction and the two beside it; one on the
// centre tile marks nothing.
TEST(Contacts, AUnitInContactMarksTheFireDirectionsOfItsSubTile) {
  World w;
  AiUnit* east = w.AddUnitAt(0, 17, 16, 1);   // cell (5, 5), the east tile: sub-tile 2
  AiUnit* centre = w.AddUnitAt(0, 7, 7, 1);   // cell (2, 2), its centre tile
  ASSERT_EQ(east->location->subTile, 2);
  ASSERT_EQ(centre->location->subTile, -1);
  SAI_UpdateContacts();
  for (i32 d = 0; d < 8; ++d) {
    EXPECT_EQ(Ai_FireDirMarked(0, east->location, d), d >= 1 && d <= 3) << d;
    EXPECT_FALSE(Ai_FireDirMarked(0, centre->location, d)) << d;
    EXPECT_FALSE(Ai_FireDirMarked(1, east->location, d)) << d;
  }
}

// ---------------------------------------------------------------------------
// The battle-start clean-up

struct PruneCase {
  const char* name;
  u32 cover;          // of the mark's tile
  bool seen = true;
  bool observerOwnSide = false;
  bool kept;
};
void PrintTo(const PruneCase& c, std::ostream* os) { *os << c.name; }
class Prune : public ::testing::TestWithParam<PruneCase> {};

TEST_P(Prune, AMarkInPlainViewOfAnEnemyGoes) {
  const PruneCase& c = GetParam();
  World w;
  AiUnit* observer = w.AddUnitAt(c.observerOwnSide ? 1 : 0, 4, 16, 1);  // cell (1, 5)
  const AiLocation place = CellCentre(5, 5);
  AiUnit* mark = Ai_NewUnit("mark", 1, 1, &place, nullptr, 0, 255, 0);
  w.sim().coverAt[place.tileIndex] = c.cover;
  if (c.seen) Ai_SetVisibilityBit(observer->location, &place, 1, 0, 1);
  SAI_PruneVisibleMarks();
  const std::vector<AiUnit*> marks = Marks();
  EXPECT_EQ(!marks.empty() && marks[0] == mark, c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Prune,
    ::testing::Values(PruneCase{.name = "OpenGround", .cover = 0, .kept = false},
                      PruneCase{.name = "Cover51", .cover = 51, .kept = false},
                      PruneCase{.name = "Cover52Stays", .cover = 52, .kept = true},
                      PruneCase{.name = "UnseenStays", .cover = 0, .seen = false, .kept = true},
                      PruneCase{.name = "ItsOwnSideDoesNotCount", .cover = 0,
                                .observerOwnSide = true, .kept = true}));

// ---------------------------------------------------------------------------
// The reveal

TEST(Reveal, APlayersUnitGivesItselfAwayAComputerUnitDoesNot) {
  World w;
  AiUnit* player = w.AddUnitAt(0, 4, 4, 1);
  AiUnit* computer = w.AddUnitAt(1, 25, 25, 1);
  player->controlMode = 2;
  player->senseFlags &= ~3u;
  computer->senseFlags &= ~3u;
  SAI_RevealUnit(player);
  SAI_RevealUnit(computer);
  EXPECT_EQ(player->senseFlags & 3u, 3u);
  EXPECT_EQ(computer->senseFlags & 3u, 0u);
}

}  // namespace
