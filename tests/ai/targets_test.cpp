// Target choice over a small battle on the double: what a unit lists and what each entry is
// worth, the order of the choice and how it spreads the choosers, the friend in the line of
// fire, and the balance of an engagement with one unit standing elsewhere.
#include "ai/ai_world.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

namespace {

// A 30 x 30-tile world: 10 x 10 cells; units stand on their cell's centre tile.
struct World : AiWorld {
  World() : AiWorld(30, 30) {}
  ~World() { Ai_DeleteAllUnits(); }

  static AiLocation Cell(i32 x, i32 y) { return CellCentre(x, y); }
  // A real unit in contact with the enemy, at full firepower maxArmour.
  AiUnit* Unit(u8 player, i32 cellX, i32 cellY, u8 taskType, i16 maxArmour = 10) {
    AiUnit* u = AddUnitAt(player, 3 * cellX + 1, 3 * cellY + 1, taskType);
    u->senseFlags |= AIS_IN_CONTACT;
    u->maxFirepowerArmour = u->firepowerArmour = maxArmour;
    u->maxFirepowerSoft = u->firepowerSoft = static_cast<u16>(maxArmour);
    return u;
  }
  AiUnit* Mark(u8 side, i32 cellX, i32 cellY, u8 taskType) {
    const AiLocation place = Cell(cellX, cellY);
    AiUnit* m = Ai_NewUnit("mark", side, side, &place, nullptr, 0, taskType, 0);
    m->maxFirepowerArmour = m->firepowerArmour = 10;
    return m;
  }
  // a can fire on b at the level: the two see each other and b's side has marked fire
  // toward a from b's cell.
  void CanFire(AiUnit* a, AiUnit* b, u32 level) {
    if (a->isReal && b->isReal) {
      sim().SeeEachOther(a->team, b->team);
    } else {
      for (i32 o = 0; o < 2; ++o)
        for (i32 t = 0; t < 2; ++t) Ai_SetMutualVisibility(a->location, b->location, 1, o, t);
    }
    Ai_SetAllFireDirs(b->player, b->location, 3);
    sim().firepower[{a->team, b->team}] = level;
  }
};

std::vector<std::pair<const AiUnit*, i32>> Entries(const AiUnit* unit) {
  std::vector<std::pair<const AiUnit*, i32>> entries;
  for (auto* e = static_cast<const AiTargetEntry*>(unit->targetList); e; e = e->next)
    entries.emplace_back(e->enemy, e->value);
  return entries;
}

// ---------------------------------------------------------------------------
// What an entry is worth

struct ValueCase {
  const char* name;
  u8 chooserType;
  u8 enemyType;
  u32 level;
  i16 enemyArmour = 10;  // of a maximum of 10
  i32 value;             // -1: not listed
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class TargetValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(TargetValue, RoundsTheLevelUpToFivesAndAddsTheBonus) {
  const ValueCase& c = GetParam();
  World world;
  AiUnit* w = world.Unit(0, 2, 2, c.chooserType);
  AiUnit* e = world.Unit(1, 5, 2, c.enemyType);
  e->firepowerArmour = c.enemyArmour;
  world.CanFire(w, e, c.level);
  SAI_ChooseTargets(nullptr, 0, 0, 0, 0);
  const i32 n = SAI_ListTargets(w, 0, 0);
  if (c.value < 0) {
    EXPECT_EQ(n, 0);
    EXPECT_EQ(w->targetList, nullptr);
  } else {
    EXPECT_EQ(n, 1);
    EXPECT_EQ(Entries(w), (std::vector<std::pair<const AiUnit*, i32>>{{e, c.value}}));
  }
  Ai_FreeTargetList(w);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TargetValue,
    ::testing::Values(
        ValueCase{"Level7Lists10", 1, 1, 7, 10, 10}, ValueCase{"Level15Lists20", 1, 1, 15, 10, 20},
        ValueCase{"Level14Lists15", 1, 1, 14, 10, 15},
        ValueCase{"Level6IsNoTarget", 1, 1, 6, 10, -1},
        ValueCase{"NoArmourFirepowerLists5", 1, 1, 40, 0, 5},
        ValueCase{"WeakenedEnemyHalvesTheLevel", 1, 1, 31, 4, 20},
        ValueCase{"EnemyAtHalfIsNotHalved", 1, 1, 31, 5, 35},
        ValueCase{"AntiArmourOnTank", 4, 12, 7, 10, 110},
        ValueCase{"GunOnTank", 15, 19, 7, 10, 110},
        ValueCase{"AntiArmourOnCarrier", 14, 8, 7, 10, 60},
        ValueCase{"AntiArmourOnInfantry", 4, 1, 7, 10, 10},
        ValueCase{"TankOnTank", 12, 13, 7, 10, 110}, ValueCase{"TankOnGun", 11, 16, 7, 10, 110},
        ValueCase{"TankOnAntiArmour", 19, 4, 7, 10, 60},
        ValueCase{"TankOnCarrier", 13, 20, 7, 10, 40},
        ValueCase{"TankOnInfantry", 12, 1, 7, 10, 10},
        ValueCase{"CarrierOnGun", 8, 14, 7, 10, 110},
        ValueCase{"CarrierOnAntiArmour", 18, 4, 7, 10, 60},
        ValueCase{"CarrierOnTank", 9, 12, 7, 10, 10},
        ValueCase{"InfantryOnTank", 1, 11, 7, 10, 10}),
    [](const auto& info) { return info.param.name; });

TEST(Targets, AnAntiArmourTeamTakesTheTankOverEqualInfantry) {
  World world;
  AiUnit* w = world.Unit(0, 2, 2, 4);
  // The infantry first, so that it heads the list, and nearer.
  AiUnit* foot = world.Unit(1, 5, 2, 1);
  AiUnit* tank = world.Unit(1, 5, 3, 12);
  world.CanFire(w, tank, 20);
  world.CanFire(w, foot, 20);
  SAI_ChooseTargets(nullptr, 0, 0, 0, 0);
  SAI_ListTargets(w, 0, 0);
  EXPECT_EQ(Entries(w), (std::vector<std::pair<const AiUnit*, i32>>{{foot, 25}, {tank, 125}}));
  Ai_FreeTargetList(w);
  EXPECT_EQ(SAI_TargetFor(w, 0, 0), tank);
}

// ---------------------------------------------------------------------------
// Who is listed

enum class Change {
  kNone,
  kEnemyOutOfContact,
  kEnemyOutOfContactRealOnly,
  kNoContact,
  kNoFireMark,
  kNoSightNeeded,  // a fire unit (task type 7) neither needs sight nor a mark
  kOutOfRange,
  kRangeJustEnough,
  kCandidateCell,
  kCandidateCellElsewhere,
  kFriendInLine,
  kFriendInLineKnownChoosers,
};

struct ListCase {
  const char* name;
  Change change;
  bool listed;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class TargetListing : public ::testing::TestWithParam<ListCase> {};

TEST_P(TargetListing, ListsOnlyWhatTheUnitCanEngage) {
  const ListCase& c = GetParam();
  World world;
  // The chooser at cell (2, 2), the enemy three cells east: 9 tiles.
  AiUnit* w = world.Unit(0, 2, 2, c.change == Change::kNoSightNeeded ? 7 : 1);
  AiUnit* e = world.Unit(1, 5, 2, 1);
  world.CanFire(w, e, 30);
  i32 known = 0;
  const AiLocation enemyCell = World::Cell(5, 2);
  switch (c.change) {
    case Change::kNone:
      break;
    case Change::kEnemyOutOfContact:
    case Change::kEnemyOutOfContactRealOnly:
      e->senseFlags &= ~AIS_IN_CONTACT;
      break;
    case Change::kNoContact:
    case Change::kNoSightNeeded:
      world.sim().contacts.clear();
      Ai_SetAllFireDirs(1, e->location, 0);
      break;
    case Change::kNoFireMark:
      Ai_SetAllFireDirs(1, e->location, 0);
      Ai_MarkFireDirs(1, e->location, 2, 3);  // east, away from the chooser: 1, 2, 3
      break;
    case Change::kOutOfRange:
      Ai_SetCellFireRange(e->location, 6, 8);  // the enemy's cell toward the west
      break;
    case Change::kRangeJustEnough:
      Ai_SetCellFireRange(e->location, 6, 9);
      break;
    case Change::kCandidateCell:
      Ai_NewCandidate(w, &enemyCell);
      break;
    case Change::kCandidateCellElsewhere: {
      const AiLocation other = World::Cell(5, 3);
      Ai_NewCandidate(w, &other);
      break;
    }
    case Change::kFriendInLine:
    case Change::kFriendInLineKnownChoosers:
      world.Unit(0, 4, 2, 1);
      known = c.change == Change::kFriendInLineKnownChoosers;
      break;
  }
  const i32 realOnly = c.change == Change::kEnemyOutOfContactRealOnly;
  SAI_ChooseTargets(nullptr, 0, known, realOnly, 0);
  EXPECT_EQ(SAI_ListTargets(w, realOnly, known), c.listed ? 1 : 0);
  Ai_FreeTargetList(w);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TargetListing,
    ::testing::Values(ListCase{"InContactAndMarked", Change::kNone, true},
                      ListCase{"EnemyNotKnown", Change::kEnemyOutOfContact, false},
                      ListCase{"NoContact", Change::kNoContact, false},
                      ListCase{"NoFireMarkTowardTheChooser", Change::kNoFireMark, false},
                      ListCase{"FireUnitNeedsNeitherSightNorMark", Change::kNoSightNeeded, true},
                      ListCase{"OutOfRange", Change::kOutOfRange, false},
                      ListCase{"RangeJustEnough", Change::kRangeJustEnough, true},
                      ListCase{"InACandidateCell", Change::kCandidateCell, false},
                      ListCase{"CandidateCellElsewhere", Change::kCandidateCellElsewhere, true},
                      ListCase{"FriendInTheLine", Change::kFriendInLine, false},
                      ListCase{"FriendInTheLineOfKnownChoosers",
                               Change::kFriendInLineKnownChoosers, true}),
    [](const auto& info) { return info.param.name; });

TEST(Targets, ContactMarksAreListedUnlessRealOnly) {
  World world;
  AiUnit* w = world.Unit(0, 2, 2, 1);
  AiUnit* mark = world.Mark(1, 5, 2, 1);
  AiUnit* unknown = world.Unit(1, 5, 4, 1);
  unknown->senseFlags &= ~AIS_IN_CONTACT;
  world.CanFire(w, mark, 30);
  world.CanFire(w, unknown, 30);
  SAI_ChooseTargets(nullptr, 0, 0, 0, 0);
  EXPECT_TRUE(mark->flags & AIU_EVALUATED);
  EXPECT_FALSE(unknown->flags & AIU_EVALUATED);
  EXPECT_EQ(SAI_ListTargets(w, 0, 0), 1);
  EXPECT_EQ(Entries(w), (std::vector<std::pair<const AiUnit*, i32>>{{mark, 35}}));
  EXPECT_EQ(SAI_ListTargets(w, 1, 0), 0);
  Ai_FreeTargetList(w);
}

// ---------------------------------------------------------------------------
// The choice

// Three choosers in one cell, two enemies at the same distance from it.
struct Spread : World {
  Spread() {
    first = Unit(1, 3, 5, 1);
    second = Unit(1, 5, 5, 1);
    for (i32 i = 0; i < 3; ++i) Unit(0, 4, 2, 1);
    for (AiUnit* w = g_aiSideAllUnits[0]; w; w = w->nextOfSide) {
      choosers.push_back(w);
      CanFire(w, first, 20);
      CanFire(w, second, 20);
    }
  }
  AiUnit* first;   // made first: last in its side's list, first in every target list
  AiUnit* second;
  std::vector<AiUnit*> choosers;  // in list order
};

TEST(Targets, TheTargetListRunsAgainstTheSidesList) {
  Spread s;
  ASSERT_EQ(g_aiSideAllUnits[1], s.second);
  SAI_ChooseTargets(nullptr, 0, 0, 0, 0);
  SAI_ListTargets(s.choosers[0], 0, 0);
  EXPECT_EQ(Entries(s.choosers[0]),
            (std::vector<std::pair<const AiUnit*, i32>>{{s.first, 25}, {s.second, 25}}));
  Ai_FreeTargetList(s.choosers[0]);
}

TEST(Targets, ThreeChoosersSpreadTwoToOneOverTwoEqualEnemies) {
  Spread s;
  SAI_ChooseTargets(nullptr, 0, 0, 0, 0);
  EXPECT_EQ(s.choosers[0]->target, s.first);
  EXPECT_EQ(s.choosers[1]->target, s.second);
  EXPECT_EQ(s.choosers[2]->target, s.first);
  EXPECT_EQ(s.first->attackerLoad, 4);
  EXPECT_EQ(s.second->attackerLoad, 2);
  for (const AiUnit* w : s.choosers) EXPECT_EQ(w->targetList, nullptr);
}

TEST(Targets, AWeakChooserCountsHalf) {
  Spread s;
  s.choosers[0]->firepowerArmour = 4;  // of 10
  SAI_ChooseTargets(nullptr, 0, 0, 0, 0);
  // Its load of 1 reads as 0, so the second chooser also takes the first enemy.
  EXPECT_EQ(s.choosers[0]->target, s.first);
  EXPECT_EQ(s.choosers[1]->target, s.first);
  EXPECT_EQ(s.choosers[2]->target, s.second);
  EXPECT_EQ(s.first->attackerLoad, 3);
  EXPECT_EQ(s.second->attackerLoad, 2);
}

TEST(Targets, EqualLoadsGoToTheHigherValueThenTheNearer) {
  World world;
  AiUnit* w = world.Unit(0, 4, 2, 1);
  AiUnit* far = world.Unit(1, 3, 6, 1);   // 13 thirds away, listed first
  AiUnit* near = world.Unit(1, 5, 4, 1);  // 7 thirds away
  world.CanFire(w, far, 20);
  world.CanFire(w, near, 20);
  EXPECT_EQ(SAI_TargetFor(w, 0, 0), near);
  world.CanFire(w, far, 25);  // worth 30 against 25
  EXPECT_EQ(SAI_TargetFor(w, 0, 0), far);
}

TEST(Targets, UnitsWithFewerTargetsChooseFirst) {
  Spread s;
  // The last chooser sees only the first enemy: it chooses before the others.
  s.sim().firepower[{s.choosers[2]->team, s.second->team}] = 0;
  SAI_ChooseTargets(nullptr, 0, 0, 0, 0);
  EXPECT_EQ(s.choosers[2]->target, s.first);
  EXPECT_EQ(s.choosers[0]->target, s.second);
  EXPECT_EQ(s.choosers[1]->target, s.first);
}

TEST(Targets, AUnitWithNoPossibleTargetKeepsNoneAndAddsNoLoad) {
  Spread s;
  AiUnit* idle = s.Unit(0, 9, 9, 1);  // nobody in contact with it
  idle->target = s.first;
  s.first->attackerLoad = 7;
  SAI_ChooseTargets(nullptr, 0, 0, 0, 0);
  EXPECT_EQ(idle->target, nullptr);
  EXPECT_EQ(s.first->attackerLoad, 4);
  EXPECT_EQ(s.second->attackerLoad, 2);
}

TEST(Targets, ManyPossibleTargetsStillChoose) {
  World world;
  AiUnit* w = world.Unit(0, 0, 0, 1);
  std::vector<AiUnit*> enemies;
  for (i32 i = 0; i < 11; ++i) enemies.push_back(world.Unit(1, 1 + i % 9, 5 + i / 9, 1));
  for (AiUnit* e : enemies) world.CanFire(w, e, 20);
  EXPECT_NE(SAI_TargetFor(w, 0, 0), nullptr);
}

TEST(Targets, AChoiceLeavesTheOtherSidesTargets) {
  Spread s;
  s.first->target = s.choosers[1];
  SAI_ChooseTargets(nullptr, 0, 0, 0, 0);
  EXPECT_EQ(s.first->target, s.choosers[1]);
  EXPECT_EQ(s.second->target, nullptr);
}

TEST(Targets, AScratchCopyTakesItsOriginalsTarget) {
  Spread s;
  AiUnit* copy = Ai_CloneUnit(s.choosers[1]);
  copy->target = nullptr;
  EXPECT_EQ(SAI_ChooseTargets(copy, 0, 0, 0, 0), s.second);
  EXPECT_EQ(copy->target, s.second);
  Ai_FreeClone(copy);
}

TEST(Targets, PlannedChoicesCountMovingUnitsAtTheirDestination) {
  World world;
  AiUnit* w = world.Unit(0, 2, 2, 1);
  AiUnit* e = world.Unit(1, 5, 2, 1);
  world.CanFire(w, e, 20);
  w->goal = SAI_NewGoal(w, GOAL_MOVE);
  ASSERT_NE(w->goal, nullptr);
  const AiLocation destination = World::Cell(2, 7);
  Ai_LocationAssign(w->goal->destination, &destination);
  w->facing = 3;
  e->facing = 6;
  SAI_ChooseTargets(nullptr, 0, 0, 0, 1);
  EXPECT_EQ(w->assumedLocation.cellX, 2);
  EXPECT_EQ(w->assumedLocation.cellY, 7);
  EXPECT_EQ(w->assumedFacing, -2);
  EXPECT_EQ(e->assumedFacing, 6);
  SAI_ChooseTargets(nullptr, 0, 0, 0, 0);
  EXPECT_EQ(w->assumedLocation.cellY, 2);
  EXPECT_EQ(w->assumedFacing, 3);
  // Only the choosing player is planned.
  SAI_ChooseTargets(nullptr, 1, 0, 0, 1);
  EXPECT_EQ(w->assumedLocation.cellY, 2);
}

// ---------------------------------------------------------------------------
// Distance and the friend in the line of fire

struct DistanceCase {
  const char* name;
  i32 ax, ay, bx, by;
  i32 distance;
};
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }
class CellDistance3 : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(CellDistance3, WeighsStraightAndDiagonalStepsInThirds) {
  const DistanceCase& c = GetParam();
  World world;
  const AiLocation a = World::Cell(c.ax, c.ay), b = World::Cell(c.bx, c.by);
  EXPECT_EQ(Ai_CellDistance3(&a, &b), c.distance);
}

INSTANTIATE_TEST_SUITE_P(Targets, CellDistance3,
                         ::testing::Values(DistanceCase{"Same", 4, 4, 4, 4, 0},
                                           DistanceCase{"OneStraight", 4, 4, 5, 4, 3},
                                           DistanceCase{"ThreeStraight", 1, 4, 1, 1, 9},
                                           DistanceCase{"OneDiagonal", 4, 4, 3, 3, 4},
                                           DistanceCase{"KnightsMove", 4, 4, 6, 5, 7},
                                           DistanceCase{"Mixed", 0, 0, 5, 2, 17},
                                           DistanceCase{"MixedBackward", 3, 4, 0, 0, 15}),
                         [](const auto& info) { return info.param.name; });

struct LineCase {
  const char* name;
  u8 shooterType = 1;
  i32 mx = 2, my = 5;       // where the shooter counts; its location is (2, 5)
  i32 lx = 6, ly = 5;       // the target place
  i32 fx, fy;               // the friend's assumed place
  i32 locX = -1, locY = -1;  // the friend's location when not at its assumed place
  i32 legX = -1, legY = -1;  // the destination of its movement leg
  bool enemyFriend = false;  // the "friend" is of the other side
  bool inLine;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
class FriendInLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(FriendInLine, FindsAFriendBetweenTheShooterAndTheTarget) {
  const LineCase& c = GetParam();
  World world;
  AiUnit* w = world.Unit(0, 2, 5, c.shooterType);
  const i32 lx = c.locX >= 0 ? c.locX : c.fx, ly = c.locX >= 0 ? c.locY : c.fy;
  AiUnit* f = world.Unit(c.enemyFriend ? 1 : 0, lx, ly, 1);
  Ai_LocationInitCell(&w->assumedLocation, c.mx, c.my, -1, 5, nullptr);
  Ai_LocationInitCell(&f->assumedLocation, c.fx, c.fy, -1, 5, nullptr);
  if (c.legX >= 0) {
    const AiLocation dest = World::Cell(c.legX, c.legY);
    f->taskGoal = SAI_NewGoal(f, GOAL_MOVE_LEG);
    ASSERT_NE(f->taskGoal, nullptr);
    Ai_LocationAssign(f->taskGoal->destination, &dest);
  }
  const AiLocation target = World::Cell(c.lx, c.ly);
  EXPECT_EQ(SAI_FriendInLineOfFire(w, &target), c.inLine);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FriendInLine,
    ::testing::Values(
        LineCase{.name = "Between", .fx = 4, .fy = 5, .inLine = true},
        LineCase{.name = "AtTheTarget", .fx = 6, .fy = 5, .inLine = true},
        LineCase{.name = "Beyond", .fx = 7, .fy = 5, .inLine = false},
        LineCase{.name = "OffTheBearing", .fx = 4, .fy = 4, .inLine = false},
        LineCase{.name = "AnEnemyIsNoFriend", .fx = 4, .fy = 5, .enemyFriend = true,
                 .inLine = false},
        LineCase{.name = "TargetInTheShootersCell", .lx = 2, .ly = 5, .fx = 2, .fy = 5,
                 .inLine = false},
        LineCase{.name = "LocationInLine", .fx = 2, .fy = 8, .locX = 3, .locY = 5,
                 .inLine = true},
        LineCase{.name = "LegInLine", .fx = 2, .fy = 8, .legX = 5, .legY = 5, .inLine = true},
        LineCase{.name = "LocationIgnoredAway", .mx = 2, .my = 2, .lx = 6, .ly = 2, .fx = 2,
                 .fy = 8, .locX = 4, .locY = 2, .inLine = false},
        LineCase{.name = "LegIgnoredAway", .mx = 2, .my = 2, .lx = 6, .ly = 2, .fx = 2,
                 .fy = 8, .legX = 4, .legY = 2, .inLine = false},
        // Standing elsewhere, the line runs from there, not from the unit's location.
        LineCase{.name = "LineFromTheAssumedPlace", .mx = 2, .my = 2, .lx = 6, .ly = 2,
                 .fx = 4, .fy = 2, .inLine = true},
        LineCase{.name = "FireUnitFriendNearTheTarget", .shooterType = 7, .fx = 5, .fy = 6,
                 .inLine = true},
        LineCase{.name = "FireUnitFriendBetween", .shooterType = 7, .fx = 4, .fy = 5,
                 .inLine = false},
        LineCase{.name = "FireUnitLegNearTheTarget", .shooterType = 20, .fx = 2, .fy = 8,
                 .legX = 7, .legY = 4, .inLine = true}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The balance of an engagement

struct FireCase {
  const char* name;
  bool chooserReal;
  u16 chooserSoft;  // of 10
  bool targetReal;
  i16 targetArmour;  // of 20
  i32 firepower;
};
void PrintTo(const FireCase& c, std::ostream* os) { *os << c.name; }
class EngagedFirepower : public ::testing::TestWithParam<FireCase> {};

TEST_P(EngagedFirepower, CountsTheTargetsMaximumHalvedForWeakness) {
  const FireCase& c = GetParam();
  World world;
  AiUnit* w = c.chooserReal ? world.Unit(0, 2, 2, 1) : world.Mark(0, 2, 2, 1);
  w->maxFirepowerSoft = 10;
  w->firepowerSoft = c.chooserSoft;
  AiUnit* t = c.targetReal ? world.Unit(1, 5, 2, 1, 20) : world.Mark(1, 5, 2, 1);
  t->maxFirepowerArmour = 20;
  t->firepowerArmour = c.targetArmour;
  w->target = t;
  AiUnit* idle = world.Unit(0, 3, 3, 1);  // no target: counts nothing
  idle->target = nullptr;
  t->target = w;  // the other side's choice does not count for side 0
  EXPECT_EQ(SAI_EngagedFirepower(0), c.firepower);
  EXPECT_EQ(SAI_EngagedFirepower(1), w->maxFirepowerArmour);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, EngagedFirepower,
    ::testing::Values(FireCase{"BothStrong", true, 10, true, 20, 20},
                      FireCase{"ChooserAtHalf", true, 5, true, 10, 20},
                      FireCase{"WeakChooser", true, 4, true, 20, 10},
                      FireCase{"WeakTarget", true, 10, true, 9, 10},
                      FireCase{"BothWeak", true, 4, true, 9, 5},
                      FireCase{"WeakMarkChooser", false, 4, true, 20, 20},
                      FireCase{"WeakMarkTarget", true, 4, false, 9, 10}),
    [](const auto& info) { return info.param.name; });

TEST(Targets, CountTargetedUnitsWeighsEachTargetOnceAndHalvesTheSums) {
  World world;
  AiUnit* a = world.Unit(0, 2, 2, 1);
  AiUnit* b = world.Unit(0, 2, 3, 1);
  AiUnit* strong = world.Unit(1, 5, 2, 1);
  AiUnit* half = world.Unit(1, 5, 3, 1);
  AiUnit* untouched = world.Unit(1, 5, 4, 1);
  AiUnit* weakOwn = world.Unit(0, 2, 4, 1);
  half->firepowerArmour = 5;  // of 10: not above half
  weakOwn->firepowerArmour = 1;
  untouched->flags |= AIU_UNPLACED;  // an old mark is no target
  a->target = strong;
  b->target = strong;
  weakOwn->target = half;
  strong->target = a;
  half->target = weakOwn;
  i32 own = -1, other = -1;
  SAI_CountTargetedUnits(0, &own, &other);
  EXPECT_EQ(own, 1);    // a 2, weakOwn 1: 3 / 2
  EXPECT_EQ(other, 1);  // strong 2, half 1: 3 / 2
  SAI_CountTargetedUnits(1, &own, &other);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(other, 1);
  a->target = half;  // the strong enemy is nobody's target now
  b->target = nullptr;
  half->target = nullptr;
  SAI_CountTargetedUnits(0, &own, &other);
  EXPECT_EQ(own, 1);    // a 2
  EXPECT_EQ(other, 0);  // half 1
  EXPECT_FALSE(untouched->flags & AIU_UNPLACED);
}

// One unit a side, each able to fire on the other.
struct Duel : World {
  Duel() {
    u = Unit(0, 2, 2, 1, 10);
    e = Unit(1, 5, 2, 1, 6);
    CanFire(u, e, 20);
    CanFire(e, u, 20);
  }
  AiUnit* u;
  AiUnit* e;
};

TEST(Targets, EvaluateEngagementChoosesForBothSides) {
  Duel d;
  i32 out[4] = {-1, -1, -1, -1};
  SAI_EvaluateEngagement(0, &out[0], &out[1], &out[2], &out[3]);
  EXPECT_EQ(d.u->target, d.e);
  EXPECT_EQ(d.e->target, d.u);
  EXPECT_EQ(out[0], 10);  // the enemy's fire: u's maximum
  EXPECT_EQ(out[1], 6);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(out[3], 1);
}

TEST(Targets, TheOtherSideChoosesOnlyWithKnownUnits) {
  Duel d;
  d.e->senseFlags &= ~AIS_IN_CONTACT;
  i32 out[4] = {-1, -1, -1, -1};
  SAI_EvaluateEngagement(0, &out[0], &out[1], &out[2], &out[3]);
  EXPECT_EQ(d.u->target, nullptr);  // e is not known to side 0
  EXPECT_EQ(d.e->target, nullptr);  // and does not choose
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
}

TEST(Targets, EvaluateAtRestoresEveryTargetAndTheAssumedPlace) {
  Duel d;
  SAI_EvaluateEngagement(0, nullptr, nullptr, nullptr, nullptr);
  d.u->assumedFacing = 5;
  const AiLocation before = d.u->assumedLocation;
  // At (2, 8) the enemy's cell does not reach u; nor can the enemy mark fire there.
  for (i32 dir = 0; dir < 8; ++dir) Ai_SetCellFireRange(d.e->location, dir, 3);
  const AiLocation there = World::Cell(2, 8);
  i32 out[4] = {-1, -1, -1, -1};
  EXPECT_EQ(SAI_EvaluateAt(d.u, &there, &out[0], &out[1], &out[2], &out[3]), nullptr);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(d.u->target, d.e);
  EXPECT_EQ(d.e->target, d.u);
  EXPECT_EQ(d.u->assumedFacing, 5);
  EXPECT_EQ(d.u->assumedLocation.cellX, before.cellX);
  EXPECT_EQ(d.u->assumedLocation.cellY, before.cellY);
  EXPECT_EQ(d.u->assumedLocation.tileIndex, before.tileIndex);
  EXPECT_EQ(d.u->targetList, nullptr);
  EXPECT_EQ(d.e->targetList, nullptr);
}

TEST(Targets, EvaluateAtLetsTheLostEnemyChooseAgain) {
  Duel d;
  SAI_EvaluateEngagement(0, nullptr, nullptr, nullptr, nullptr);
  const AiLocation there = World::Cell(2, 8);
  Ai_SetAllFireDirs(0, &there, 3);  // u can be fired on there
  i32 out[4] = {-1, -1, -1, -1};
  EXPECT_EQ(SAI_EvaluateAt(d.u, &there, &out[0], &out[1], &out[2], &out[3]), d.e);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 6);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(out[3], 1);
  EXPECT_EQ(d.e->target, d.u);
  EXPECT_EQ(d.u->assumedLocation.cellY, 2);
}

// A carrier evaluated in a cell two enemies cover: a tank engaged elsewhere turns on it,
// and a weak enemy without a target adds its weight to the carrier's load.
TEST(Targets, EvaluateAtCountsTheEnemiesThatCoverTheCell) {
  World world;
  AiUnit* u = world.Unit(0, 2, 2, 8);
  AiUnit* friendUnit = world.Unit(0, 8, 8, 9);
  AiUnit* idle = world.Unit(1, 5, 5, 1);
  AiUnit* tank = world.Unit(1, 6, 5, 12);
  idle->firepowerArmour = 4;  // of 10: weight 1
  world.CanFire(tank, friendUnit, 20);
  world.CanFire(tank, u, 20);
  world.sim().firepower[{idle->team, u->team}] = 20;  // but not in contact
  SAI_EvaluateEngagement(0, nullptr, nullptr, nullptr, nullptr);
  // Both carriers are worth 55 to the tank; the friend is nearer.
  ASSERT_EQ(tank->target, friendUnit);
  ASSERT_EQ(idle->target, nullptr);
  ASSERT_EQ(u->target, nullptr);
  const AiLocation there = World::Cell(4, 5);
  for (AiUnit* e : {idle, tank})
    for (i32 o = 0; o < 2; ++o)
      for (i32 t = 0; t < 2; ++t) Ai_SetMutualVisibility(e->location, &there, 1, o, t);
  Ai_SetAllFireDirs(0, &there, 3);
  i32 out[4] = {-1, -1, -1, -1};
  EXPECT_EQ(SAI_EvaluateAt(u, &there, &out[0], &out[1], &out[2], &out[3]), nullptr);
  // The tank's 2 (the friend already bears its load) and the weak enemy's 1.
  EXPECT_EQ(u->attackerLoad, 3);
  EXPECT_EQ(out[0], 10);  // the tank on u
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 1);  // u, weight 2
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(tank->target, friendUnit);
}

// Only enemy vehicles and anti-armour teams leave their target for a vehicle in view.
TEST(Targets, EvaluateAtTurnsOnlyArmourKillersOnAVehicle) {
  World world;
  AiUnit* u = world.Unit(0, 2, 2, 8);
  AiUnit* friendUnit = world.Unit(0, 8, 8, 9);
  AiUnit* rifle = world.Unit(1, 7, 7, 1);
  AiUnit* antiArmour = world.Unit(1, 7, 8, 4);
  for (AiUnit* e : {rifle, antiArmour}) {
    world.CanFire(e, friendUnit, 20);
    world.CanFire(e, u, 0);  // nothing to fire on u where it stands
  }
  SAI_EvaluateEngagement(0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(rifle->target, friendUnit);
  ASSERT_EQ(antiArmour->target, friendUnit);
  const AiLocation there = World::Cell(6, 7);
  for (AiUnit* e : {rifle, antiArmour}) {
    world.sim().firepower[{e->team, u->team}] = 20;
    for (i32 o = 0; o < 2; ++o)
      for (i32 t = 0; t < 2; ++t) Ai_SetMutualVisibility(e->location, &there, 1, o, t);
  }
  Ai_SetAllFireDirs(0, &there, 3);
  i32 out[4] = {-1, -1, -1, -1};
  EXPECT_EQ(SAI_EvaluateAt(u, &there, &out[0], &out[1], &out[2], &out[3]), nullptr);
  // The anti-armour team turns on u, less loaded than the friend (4); the rifle stays.
  EXPECT_EQ(u->attackerLoad, 2);
  EXPECT_EQ(friendUnit->attackerLoad, 4);
  EXPECT_EQ(out[0], 20);
  EXPECT_EQ(out[2], 2);  // u and the friend, 2 each
  EXPECT_EQ(rifle->target, friendUnit);
  EXPECT_EQ(antiArmour->target, friendUnit);
}

}  // namespace
