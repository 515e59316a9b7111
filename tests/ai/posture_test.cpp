// The commander's posture and operation choice: the doctrine table, the terms of the
// posture score, the one-level transitions with their thresholds, the first-time side
// flags, the family's operations and the tie-break.
#include "ai/ai_world.h"

#include "core/random.h"
#include "data/battle_forces.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

// Slot 1 (side 1) is scored against side 0 throughout, so that a slot and its enemy
// mixed up shows.
constexpr i32 kSlot = 1;
// Every helper below changes the forces of one of these two slots; the remaining player slots
// matter only where a test checks an invalid side.
constexpr i32 kEnemy = 0;

// Both sides even and steady: no firepower ratio (armour 0), no loss, one heavy unit each,
// no mover class counted. What is left of the score is the boldness and +5 for the game
// kind 1.
void NeutralForces() {
  // The start forces equal the present ones, which keeps every loss at 0 percent. A test that
  // wants a loss must make the two differ.
  for (i32 s = 0; s < 2; ++s) {
    ForceCount f{};
    f.side = static_cast<i8>(s);
    f.player = static_cast<i8>(s);
    f.soldiers = 10;
    f.units = 2;
    f.heavyUnits = 1;
    f.firepowerArmour = 0;
    f.firepowerSoft = 10;
    g_aiCommander.forces[s] = f;
    g_aiCommander.startForces[s] = f;
  }
}

// Puts the commander into a state where each score is known, then lets a test change one thing.
// From() and Terms() steer the score through the boldness alone, relying on the neutral forces and
// game kind set here.
class Posture : public ::testing::Test {
 protected:
  Posture() : world_(9, 9, true) {}
  void SetUp() override {
    // Whole structures are copied by value, so tests may change any field of the globals without
    // restoring it themselves.
    saved_ = g_aiCommander;
    savedSectors_ = g_sectorForces;
    // An empty sector table keeps sector forces from adding to the operation scores, which the
    // test of the draws counts on.
    g_sectorForces = SectorForceTable{};
    AiCommander& c = g_aiCommander;
    c.aiSide = kSlot;
    c.enemySide = kEnemy;
    // 255 stands for no leading side, so neither the bonus for leading nor the price for trailing
    // enters the score.
    c.leadingSide = 255;
    for (i32 s = 0; s < kAiPlayers; ++s) {
      c.posture[s] = 2;
      c.operation[s] = 9;
      // 255 means the flag is not set; the tests set it by writing 0.
      c.sideFlag[s] = 255;
      // Without a roster the pool term has nothing to read; the roster test puts an index here.
      c.rosterIndex[s] = -1;
      c.profile[s].boldness = 0;
      for (u8& a : c.profile[s].operationAvailable) a = 1;
    }
    NeutralForces();
    // Game kind 1 gives the constant +5 that From() subtracts again, and it keeps the roster pool
    // term out.
    world_.gameState().gameKind = 1;
  }
  void TearDown() override {
    g_aiCommander = saved_;
    g_sectorForces = savedSectors_;
  }
  // The sum of every term but the boldness: the smallest boldness that keeps posture 0
  // makes the score exactly 6.
  static i32 Terms() {
    // Raises the boldness until posture 0 is kept, which needs a score of 6. With neutral forces
    // the terms are 5, so the first hit is at b = 1 and 6 - 1 gives 5 back.
    for (i32 b = -100; b <= 100; ++b) {
      // Set again on each pass, so that each trial is judged by the threshold for leaving posture
      // 0, whatever the call before it left behind.
      g_aiCommander.posture[kSlot] = 0;
      g_aiCommander.profile[kSlot].boldness = static_cast<i8>(b);
      if (SAI_PostureScore(kSlot, false) == 0) return 6 - b;
    }
    // No boldness in the range kept the posture; 1000 matches no expected sum, so the test fails
    // visibly.
    return 1000;
  }
  // The posture the slot moves to from p with a score of v (boldness v - 5).
  static u8 From(u8 p, i32 v, bool firstTime = false) {
    // The stored posture and the doctrine posture both become p, so the start is the same whether
    // the call reads the first (an update) or the second (the first time).
    g_aiCommander.posture[kSlot] = p;
    g_aiCommander.doctrinePosture[1] = p;
    // The score is boldness + 5 here. A wanted 60 needs 55, which still fits the signed byte.
    g_aiCommander.profile[kSlot].boldness = static_cast<i8>(v - 5);
    return SAI_PostureScore(kSlot, firstTime);
  }
  // Built in the constructor, so it exists before SetUp copies the globals and writes its own
  // values over them.
  AiWorld world_;
  AiCommander saved_;
  SectorForceTable savedSectors_;
};

// ---------------------------------------------------------------------------
// Transitions: a higher score, a lower posture number; one level per update

struct TransitionCase {
  // The score is the total wanted, boldness included; From() works out the boldness that gives it.
  const char* name;
  u8 from;
  i32 score;
  u8 to;
};
void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

class PostureTransition : public Posture,
                          public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(PostureTransition, MovesAtItsThreshold) {
  const TransitionCase& c = GetParam();
  EXPECT_EQ(From(c.from, c.score), c.to);
}

// Each border is tested on both sides. Going back takes a higher score than staying: posture 0 is
// held down to 6 but regained from 1 only at 10, so a score of 7 keeps either one. A score of 60
// still lifts posture 4 by one level only, and a stored 7 gives 255.
INSTANTIATE_TEST_SUITE_P(
    Posture, PostureTransition,
    ::testing::Values(TransitionCase{"Score6Keeps0", 0, 6, 0},
                      TransitionCase{"Score5Moves0To1", 0, 5, 1},
                      TransitionCase{"Score10Moves1To0", 1, 10, 0},
                      TransitionCase{"Score9Keeps1", 1, 9, 1},
                      TransitionCase{"Score1Keeps1", 1, 1, 1},
                      TransitionCase{"Score0Moves1To2", 1, 0, 2},
                      TransitionCase{"Score5Moves2To1", 2, 5, 1},
                      TransitionCase{"Score4Keeps2", 2, 4, 2},
                      TransitionCase{"ScoreMinus4Keeps2", 2, -4, 2},
                      TransitionCase{"ScoreMinus5Moves2To3", 2, -5, 3},
                      TransitionCase{"Score0Moves3To2", 3, 0, 2},
                      TransitionCase{"ScoreMinus9Keeps3", 3, -9, 3},
                      TransitionCase{"ScoreMinus10Moves3To4", 3, -10, 4},
                      TransitionCase{"ScoreMinus5Moves4To3", 4, -5, 3},
                      TransitionCase{"ScoreMinus6Keeps4", 4, -6, 4},
                      TransitionCase{"HugeScoreMoves4OnlyTo3", 4, 60, 3},
                      TransitionCase{"StoredPostureOutOfRange", 7, 0, 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Posture, ASideOtherThan0Or1GetsNoPosture) {
  // The double's side of slot 2 is 2.
  g_aiCommander.posture[2] = 2;
  EXPECT_EQ(SAI_PostureScore(2, false), 255);
  EXPECT_EQ(SAI_PostureScore(2, true), 255);
  // A refused slot keeps its stored posture; 255 is only the return value.
  EXPECT_EQ(g_aiCommander.posture[2], 2);
}

// ---------------------------------------------------------------------------
// The score's terms, measured apart from the boldness

struct TermCase {
  // The arrange function runs after SetUp on the neutral forces. It is a plain function pointer,
  // so the lambdas cannot capture and must work through globals.
  const char* name;
  void (*arrange)();
  i32 terms;
};
void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name; }

class PostureTerms : public Posture, public ::testing::WithParamInterface<TermCase> {};

TEST_P(PostureTerms, AddUp) {
  GetParam().arrange();
  EXPECT_EQ(Terms(), GetParam().terms);
}

// Short access to the present and the start forces. The score compares the two, so a case that
// sets only one of them also creates a loss or a gain.
ForceCount& Own() { return g_aiCommander.forces[kSlot]; }
ForceCount& OwnStart() { return g_aiCommander.startForces[kSlot]; }
ForceCount& Enemy() { return g_aiCommander.forces[kEnemy]; }
ForceCount& EnemyStart() { return g_aiCommander.startForces[kEnemy]; }
// The slot keeps a unit of mover class 1 it had at the start.
void OwnMover() {
  // Present and start are set alike, so the unit counts as kept and brings no loss with it.
  Own().unitsByClass[1] = 1;
  OwnStart().unitsByClass[1] = 1;
}

// Each expected number is the neutral 5 plus the change of the case: a missing heavy unit costs 3,
// a mover class lost completely costs 2, and the lead is worth 2 either way.
INSTANTIATE_TEST_SUITE_P(
    Posture, PostureTerms,
    ::testing::Values(
        TermCase{"GameKind1Only", [] {}, 5},
        TermCase{"GameKind4", [] { g_gameState->gameKind = 4; }, 5},
        TermCase{"NoHeavyUnitLeft", [] { Own().heavyUnits = 0; }, 2},
        TermCase{"LostEveryFootUnit",
                 [] {
                   OwnStart().unitsByClass[0] = 2;
                   Own().unitsByClass[0] = 0;
                 },
                 3},
        TermCase{"LostEveryClass1UnitAndTheEnemyHasNone",
                 [] {
                   OwnStart().unitsByClass[1] = 2;
                   Own().unitsByClass[1] = 0;
                 },
                 3},
        TermCase{"NeverHadFootUnits", [] { Own().unitsByClass[0] = 0; }, 5},
        TermCase{"EnemyHasOnlyFootWhileWeKeepAClass1Unit",
                 [] {
                   // Facing only foot units while keeping a class 1 unit adds 4, hence 9. The next
                   // two cases give the enemy a class 3 or a class 2 unit instead, and the 4 is
                   // not paid.
                   OwnMover();
                   Enemy().unitsByClass[0] = 3;
                 },
                 9},
        TermCase{"EnemyKeepsAClass3Unit",
                 [] {
                   OwnMover();
                   Enemy().unitsByClass[3] = 1;
                 },
                 5},
        TermCase{"EnemyKeepsAClass2Unit",
                 [] {
                   OwnMover();
                   Enemy().unitsByClass[2] = 1;
                 },
                 5},
        TermCase{"EnemyHasAClass1UnitWeHaveOnlyFoot",
                 [] {
                   // The mirror of the cases above: the enemy has the class 1 unit and the slot
                   // only foot, so 4 is taken off and 1 remains.
                   Enemy().unitsByClass[1] = 1;
                   Own().unitsByClass[0] = 2;
                   OwnStart().unitsByClass[0] = 2;
                 },
                 1},
        TermCase{"WeLead", [] { g_aiCommander.leadingSide = kSlot; }, 7},
        TermCase{"EnemyLeads", [] { g_aiCommander.leadingSide = kEnemy; }, 3},
        // Armour 10 against the enemy's soft 10: ratio 1 against 0; the enemy (armour 0
        // below 3 x 10) is outgunned: +2.
        TermCase{"StrongerArmour",
                 [] {
                   // Present and start armour rise together, which leaves the firepower loss at 0.
                   // The sum is 5 + 1 for the ratio + 2 for the outgunned enemy = 8.
                   Own().firepowerArmour = 10;
                   OwnStart().firepowerArmour = 10;
                 },
                 8},
        // Ratio 0 against 1, and the slot is outgunned: -2.
        TermCase{"WeakerArmour",
                 [] {
                   Enemy().firepowerArmour = 10;
                   EnemyStart().firepowerArmour = 10;
                 },
                 2},
        // 300 / 10 is capped at 10.
        TermCase{"RatioCappedAt10",
                 [] {
                   // The uncapped ratio would be 30. With the cap the sum is 5 + 10 + 2 = 17.
                   Own().firepowerArmour = 300;
                   OwnStart().firepowerArmour = 300;
                 },
                 17},
        // Own: soldiers 20 -> 10 is 50 %, firepower (0 + 20) / 2 = 10 -> 5 is 50 %: -5.
        // Enemy: soldiers 10 -> 5 is 50 %, firepower 5 -> 2 is 60 %: (110 / 2) / 20 = +2.
        TermCase{"LossesOfBothSides",
                 [] {
                   // All armour stays 0, so the ratio adds nothing and only the losses count: 5 -
                   // 5 + 2 = 2.
                   OwnStart().soldiers = 20;
                   OwnStart().firepowerSoft = 20;
                   Own().soldiers = 10;
                   Own().firepowerSoft = 10;
                   EnemyStart().soldiers = 10;
                   Enemy().soldiers = 5;
                   Enemy().firepowerSoft = 5;
                 },
                 2},
        // Nothing to measure a soldier loss against: no loss, not 100 %.
        TermCase{"SlotStartedWithNoSoldiers",
                 [] {
                   // Both counts are 0, so the percentage would divide by zero; the expected 5
                   // shows that the case is treated as neutral.
                   OwnStart().soldiers = 0;
                   Own().soldiers = 0;
                 },
                 5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The doctrine and the roster's pool, from the Battle's rosters and battle groups

class PostureBattle : public Posture {
 protected:
  // Builds on the neutral state, so the base SetUp has to run first; gtest calls only this
  // override.
  void SetUp() override {
    Posture::SetUp();
    // Group i has kind i % 6 and belongs to side i / 6.
    for (i32 i = 0; i < 12; ++i) {
      groups_[i].side = static_cast<u8>(i / 6);
      groups_[i].word56 = static_cast<u32>(i % 6);
    }
    groups_[12].side = 0;
    groups_[12].word56 = 6;  // a kind the doctrine has no row for
    forces_.battle->engagement.ammoLevel[0] = forces_.battle->engagement.ammoLevel[1] = 3;
    // Roster i gets group i. The assertion on the returned index matters because Doctrine()
    // computes roster numbers from side and kind.
    for (i32 i = 0; i < 13; ++i) ASSERT_EQ(rosters_.AddRoster(static_cast<u32>(i), 0, 0, 0), i);
    // The pool that the roster test fills later must exist, and at index 0, where it is looked up.
    ASSERT_TRUE(pools_.Add(0));
  }
  // Side 0 fights with the group of kind `own`, side 1 with `enemy` (or the other way).
  u8 Doctrine(i32 side, i32 own, i32 enemy) {
    // Groups lie in blocks of six per side. For side 1 with kind 2 against kind 5, side 1 gets
    // roster 8 and side 0 gets roster 5.
    rosters_.playerRoster[side] = side * 6 + own;
    rosters_.playerRoster[1 - side] = (1 - side) * 6 + enemy;
    return SAI_DoctrinePosture(side);
  }
  // Declared before the pointer and the references below, which are initialised from it in
  // declaration order. The 13 groups are two blocks of six and the one with kind 6.
  battle_forces_test::Forces forces_{13};
  BattleGroup* groups_ = forces_.groups.data();
  RosterSet& rosters_ = forces_.rosters;
  PoolSet& pools_ = forces_.pools;
};

TEST_F(PostureBattle, DoctrineByBothBattleGroupsKinds) {
  // Own kind 0 against enemy kind 1 gives 1 for side 0 but 2 for side 1, so the table depends on
  // the side as well as on the two kinds.
  const struct {
    i32 side, own, enemy;
    u8 posture;
  } cases[] = {
      {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 1, 5, 3}, {0, 2, 1, 2}, {0, 2, 4, 3}, {0, 5, 5, 1},
      {1, 0, 1, 2}, {1, 2, 0, 3}, {1, 2, 5, 4}, {1, 3, 2, 0}, {1, 4, 0, 2}, {1, 5, 5, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Doctrine(c.side, c.own, c.enemy), c.posture)
        << "side " << c.side << " own kind " << c.own << " enemy kind " << c.enemy;
  }
}

TEST_F(PostureBattle, DoctrineWithoutAUsableBattleGroupIs3) {
  EXPECT_EQ(SAI_DoctrinePosture(2), 3);
  EXPECT_EQ(SAI_DoctrinePosture(-1), 3);
  // Side 0, kind 2 against kind 0 would be 1.
  rosters_.playerRoster[0] = 2;
  // The enemy has no roster at all, which is enough to fall back to 3 although side 0's own group
  // is usable.
  rosters_.playerRoster[1] = -1;
  EXPECT_EQ(SAI_DoctrinePosture(0), 3);
  rosters_.playerRoster[1] = 6;
  // The control: with both groups valid the answer is 1, so each 3 that follows comes from the one
  // thing changed after it.
  ASSERT_EQ(SAI_DoctrinePosture(0), 1);
  rosters_.playerRoster[1] = 12;  // kind 6
  EXPECT_EQ(SAI_DoctrinePosture(0), 3);
  rosters_.at(2)->battleGroup = 40;  // no such group
  // The enemy goes back to a valid group, so that only side 0's own broken reference is left to
  // cause the 3.
  rosters_.playerRoster[1] = 6;
  EXPECT_EQ(SAI_DoctrinePosture(0), 3);
}

// Outside game kinds 1 and 4 a roster of side level 3 or more adds its pool's percentage
// left / 10 - 2.
TEST_F(PostureBattle, RosterPoolTermOutsideGameKinds1And4) {
  // Leaving game kind 1 also drops its +5, so the expected terms here start from 0.
  world_.gameState().gameKind = 2;
  PoolCopy* copy = pools_.at(0);
  // One entry of 47 against a start total of 100 makes the share left 47 percent.
  copy->entries[0].teamType = 0;
  copy->entries[0].count = 47;
  copy->startTotal = 100;
  const struct {
    i32 roster;
    u32 level;
    i32 terms;
  } cases[] = {
      {-1, 3, 0},  // no roster
      {7, 2, 0},   // side level below 3
      {7, 3, 2},   // 47 / 10 - 2
  };
  for (const auto& c : cases) {
    g_aiCommander.rosterIndex[kSlot] = c.roster;
    // The level that decides whether the pool counts is read from this field of the roster; 2 is
    // just below the limit and 3 just on it.
    if (c.roster >= 0) rosters_.at(c.roster)->ammoLevel = c.level;
    EXPECT_EQ(Terms(), c.terms) << "roster " << c.roster << " level " << c.level;
  }
  // 5 / 10 truncates to 0, so the term turns negative: a nearly empty pool lowers the score.
  copy->entries[0].count = 5;  // 5 %: -2
  EXPECT_EQ(Terms(), -2);
  EXPECT_EQ(SAI_RosterPoolPercent(7), 5);
  // The rosters run from 0 to 12, so 13 does not exist and counts as 0 percent.
  EXPECT_EQ(SAI_RosterPoolPercent(13), 0);
}

// ---------------------------------------------------------------------------
// The first time: the doctrine posture, the side flags, the first operation

TEST_F(Posture, FirstTimeStartsFromTheDoctrineAndHeedsTheSideFlags) {
  // The flags act on the posture after the one-level move. Doctrine 2 with score 5 first moves to
  // 1, then the enemy flag makes it 3; were the flag applied before the move, the score would
  // bring 3 back to 2. With both flags set the cases end at 2.
  const struct {
    const char* what;
    u8 doctrine;
    i32 score;
    bool ownFlag, enemyFlag;
    u8 posture;
  } cases[] = {
      {"both flags, 3 stays 3", 3, -5, true, true, 2},
      {"both flags, 4 stays 4", 4, -6, true, true, 2},
      {"own flag, 4 stays 4", 4, -6, true, false, 2},
      {"own flag, 1 stays 1", 1, 5, true, false, 1},
      {"enemy flag, 1 stays 1", 1, 5, false, true, 3},
      {"enemy flag, 2 moves to 1", 2, 5, false, true, 3},
      {"enemy flag, 4 stays 4", 4, -6, false, true, 4},
      {"no flag, doctrine 4 stays 4", 4, -6, false, false, 4},
  };
  for (const auto& c : cases) {
    g_aiCommander.sideFlag[1] = c.ownFlag ? 0 : 255;
    g_aiCommander.sideFlag[0] = c.enemyFlag ? 0 : 255;
    // An operation is already set, because 255 would ask for a first choice, which is not what
    // this test looks at.
    g_aiCommander.operation[kSlot] = 9;
    // The stored posture is a decoy. Starting from it, one step could reach 1 at most, so the
    // unflagged case that expects 4 proves that the doctrine is the start.
    g_aiCommander.posture[kSlot] = 0;
    g_aiCommander.doctrinePosture[1] = c.doctrine;
    g_aiCommander.profile[kSlot].boldness = static_cast<i8>(c.score - 5);
    EXPECT_EQ(SAI_PostureScore(kSlot, true), c.posture) << c.what;
  }
  // Later updates ignore the flags.
  g_aiCommander.sideFlag[0] = g_aiCommander.sideFlag[1] = 0;
  // With both flags heeded the result would be 2, as in the first case of the table.
  EXPECT_EQ(From(3, -5), 3);
}

TEST_F(Posture, TheFirstOperationComesFromTheResultsFamily) {
  // 255 means that no operation has been chosen yet, which makes the call pick one along with the
  // posture.
  g_aiCommander.operation[kSlot] = 255;
  // Doctrine 2 and score -5: posture 3, whose family is 0..7.
  EXPECT_EQ(From(2, -5, true), 3);
  // The lower bound is 1 and not 0: every code is available, so the fallback 0 must lose to a
  // scored code. Likewise 9, not 8, is the bound for posture 1 below.
  EXPECT_GE(g_aiCommander.operation[kSlot], 1);
  EXPECT_LE(g_aiCommander.operation[kSlot], 7);
  g_aiCommander.operation[kSlot] = 255;
  EXPECT_EQ(From(2, 5, true), 1);
  EXPECT_GE(g_aiCommander.operation[kSlot], 9);
  EXPECT_LE(g_aiCommander.operation[kSlot], 17);
  // A chosen operation stays when the posture does not move.
  g_aiCommander.operation[kSlot] = 4;
  EXPECT_EQ(From(3, -5), 3);
  EXPECT_EQ(g_aiCommander.operation[kSlot], 4);
}

// ---------------------------------------------------------------------------
// The operation choice

struct ChoiceCase {
  // The codes listed are the only ones open to the slot; operation is the code that must come out.
  const char* name;
  i32 posture;
  std::vector<i32> available;
  u8 operation;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class OperationChoice : public Posture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(OperationChoice, PicksFromTheFamily) {
  const ChoiceCase& c = GetParam();
  // SetUp opens every code, so all are closed before the listed ones are opened again.
  for (u8& a : g_aiCommander.profile[kSlot].operationAvailable) a = 0;
  for (i32 code : c.available) g_aiCommander.profile[kSlot].operationAvailable[code] = 1;
  // 99 is no operation code, so a call that leaves the field alone cannot pass by chance.
  g_aiCommander.operation[kSlot] = 99;
  // No case has two scored codes in one family, so the result does not hang on the draws; the seed
  // only makes the run repeatable.
  Rand_SetSeed(1234);
  SAI_ChooseOperation(kSlot, kEnemy, c.posture);
  EXPECT_EQ(g_aiCommander.operation[kSlot], c.operation);
}

// Code 8 is the fallback of postures 0 to 2 and code 0 that of 3 and 4. With nothing open the
// answer is 0 even in posture 0, and codes of the other family do not count.
INSTANTIATE_TEST_SUITE_P(
    Posture, OperationChoice,
    ::testing::Values(ChoiceCase{"NothingAvailableInPosture0", 0, {}, 0},
                      ChoiceCase{"NothingAvailableInPosture4", 4, {}, 0},
                      ChoiceCase{"OnlyFallback8", 1, {8}, 8},
                      ChoiceCase{"OnlyFallback0", 3, {0}, 0},
                      ChoiceCase{"BothFallbacksInPosture2", 2, {0, 8}, 8},
                      ChoiceCase{"BothFallbacksInPosture3", 3, {0, 8}, 0},
                      ChoiceCase{"OnlyTheOtherFamilyInPosture0", 0, {1, 2, 3, 4, 5, 6, 7}, 0},
                      ChoiceCase{"OnlyTheOtherFamilyInPosture4", 4, {9, 10, 11, 17}, 0},
                      ChoiceCase{"OneCodeBeatsTheFallback", 4, {0, 5}, 5},
                      ChoiceCase{"PostureOutOfRange", 5, {0, 1, 2, 8, 9}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Posture, ChoiceWithAnInvalidOtherSideIsOperation0) {
  // A valid code stands here beforehand, so the 0 below must have been written by the call.
  g_aiCommander.operation[kSlot] = 12;
  SAI_ChooseOperation(kSlot, 2, 1);
  EXPECT_EQ(g_aiCommander.operation[kSlot], 0);
  g_aiCommander.operation[2] = 12;
  SAI_ChooseOperation(2, kEnemy, 1);  // slot 2 is of side 2
  EXPECT_EQ(g_aiCommander.operation[2], 0);
}

// With codes 8, 9 and 10 available in posture 0 and an empty sector table, code 9 scores
// r1 mod 6 + 1 and code 10 r2 mod 6 + 2 (their preferences), drawn in code order; a tie
// takes one more draw, mod 2. (Applying the operation draws on, for its groups.)
TEST_F(Posture, ChoiceDrawsOncePerScoredCodeInCodeOrder) {
  for (u8& a : g_aiCommander.profile[kSlot].operationAvailable) a = 0;
  g_aiCommander.profile[kSlot].operationAvailable[8] = 1;
  g_aiCommander.profile[kSlot].operationAvailable[9] = 1;
  g_aiCommander.profile[kSlot].operationAvailable[10] = 1;
  i32 ties = 0;
  for (i32 seed = 1; seed <= 60; ++seed) {
    Rand_SetSeed(seed);
    // Repeats the draws the function is expected to make, in the same order: code 9 first, then
    // code 10. Code 8 takes none, or both values would shift.
    const i32 s9 = Rand_Next() % 6 + 1;
    const i32 s10 = Rand_Next() % 6 + 2;
    u8 expected = s9 > s10 ? 9 : 10;
    // For example, remainders 1 and 0 give 2 for both codes. A third draw then decides, and an
    // even one picks the lower code.
    if (s9 == s10) {
      ++ties;
      expected = Rand_Next() % 2 == 0 ? 9 : 10;
    }
    // The prediction used up draws, so the sequence is started again for the real call.
    Rand_SetSeed(seed);
    SAI_ChooseOperation(kSlot, kEnemy, 0);
    EXPECT_EQ(g_aiCommander.operation[kSlot], expected) << "seed " << seed;
  }
  // Makes sure that the 60 seeds reached the tie branch at all; without a tie the third draw would
  // go untested.
  EXPECT_GT(ties, 0);
}

// ---------------------------------------------------------------------------
// The tie-break

struct BestCase {
  // Codes not listed get -1, the score that can never win.
  const char* name;
  std::vector<std::pair<i32, i32>> scores;  // code, score; the rest -1
  u8 best;
};
void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }

class BestScore : public ::testing::TestWithParam<BestCase> {};

TEST_P(BestScore, HighestAboveMinus1WithoutADraw) {
  i8 scores[kAiOperations];
  for (i8& s : scores) s = -1;
  for (const auto& [code, score] : GetParam().scores) scores[code] = static_cast<i8>(score);
  // Notes the first number of this seed and starts over. If that number still comes next after the
  // call, an untied choice drew nothing.
  Rand_SetSeed(77);
  const i32 next = Rand_Next();
  Rand_SetSeed(77);
  EXPECT_EQ(SAI_BestScoreIndex(scores), GetParam().best);
  EXPECT_EQ(Rand_Next(), next);
}

// The result is 0 when no score is above -1, the same value as for code 0 itself. In the last case
// code 0 has a real score of 0 and loses to the 127 of code 17, the end of the table.
INSTANTIATE_TEST_SUITE_P(
    Posture, BestScore,
    ::testing::Values(BestCase{"AllMinus1", {}, 0},
                      BestCase{"AllBelowMinus1", {{3, -7}, {12, -100}, {17, -2}}, 0},
                      BestCase{"OnlyAZero", {{8, 0}}, 8},
                      BestCase{"ZeroBeatsNegatives", {{8, 0}, {9, -3}}, 8},
                      BestCase{"SingleBest", {{8, 0}, {11, 6}, {13, 5}, {17, 4}}, 11},
                      // 200 read as a signed byte is -56.
                      BestCase{"ByteAbove127IsNegative", {{2, 200}, {6, 3}}, 6},
                      BestCase{"LastCodeBest", {{0, 0}, {17, 127}}, 17}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PostureTieBreak, TiedCodesShareTheDrawAndAnUntiedOneNeverWins) {
  i8 scores[kAiOperations];
  for (i8& s : scores) s = -1;
  // Codes 4 and 12 tie at 6, while code 9 lies between them with one point less. It would be
  // picked if the draw counted codes rather than ties.
  scores[4] = 6;
  scores[12] = 6;
  scores[9] = 5;
  i32 chosen4 = 0, chosen12 = 0, other = 0;
  for (i32 seed = 1; seed <= 1000; ++seed) {
    Rand_SetSeed(seed);
    // Predicts the choice from the same seed: an even draw must give the lower code, 4, and an odd
    // one 12.
    const bool low = Rand_Next() % 2 == 0;
    Rand_SetSeed(seed);
    const u8 best = SAI_BestScoreIndex(scores);
    if (best == 4) {
      ++chosen4;
      EXPECT_TRUE(low) << "seed " << seed;
    } else if (best == 12) {
      ++chosen12;
      EXPECT_FALSE(low) << "seed " << seed;
    } else {
      ++other;
    }
  }
  EXPECT_EQ(other, 0);
  // An even split would be 500 each; 430 leaves room for chance but catches a draw that favours
  // one code.
  EXPECT_GT(chosen4, 430);
  EXPECT_GT(chosen12, 430);
}

TEST(PostureTieBreak, ThreeTiedCodesInIncreasingOrder) {
  i8 scores[kAiOperations];
  for (i8& s : scores) s = -1;
  // Filled out of order on purpose. The draw counts the tied codes by rising code number, so 0
  // gives 2, 1 gives 7 and 2 gives 15.
  scores[15] = 9;
  scores[2] = 9;
  scores[7] = 9;
  const u8 order[3] = {2, 7, 15};
  for (i32 seed = 1; seed <= 30; ++seed) {
    Rand_SetSeed(seed);
    const i32 r = Rand_Next() % 3;
    Rand_SetSeed(seed);
    EXPECT_EQ(SAI_BestScoreIndex(scores), order[r]) << "seed " << seed;
  }
}

// ---------------------------------------------------------------------------
// Preferences and helpers

TEST(PosturePreference, ListedPairsAndTheRest) {
  // The two last columns are the preference for a first choice and for a later one. 255 marks a
  // pair without an entry: a code of the other family, a fallback code, posture 5, or code 18, one
  // past the end.
  const struct {
    i32 posture, operation;
    u8 first, rechoice;
  } cases[] = {
      {3, 1, 2, 1},     {4, 1, 1, 1},     {3, 3, 4, 2},     {3, 7, 1, 4},     {4, 7, 4, 4},
      {0, 9, 1, 3},     {2, 10, 4, 5},    {1, 12, 3, 4},    {2, 13, 5, 3},    {0, 15, 5, 4},
      {0, 16, 3, 1},    {1, 17, 5, 4},    {2, 17, 2, 2},    {0, 3, 255, 255}, {3, 9, 255, 255},
      {0, 0, 255, 255}, {4, 8, 255, 255}, {5, 9, 255, 255}, {0, 18, 255, 255},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SAI_OperationPreference(c.posture, c.operation), c.first)
        << "posture " << c.posture << " operation " << c.operation;
    EXPECT_EQ(SAI_RechoicePreference(c.posture, c.operation), c.rechoice)
        << "posture " << c.posture << " operation " << c.operation;
  }
}

TEST_F(Posture, LossesAndRatioOfInvalidSidesAndSlots) {
  // An invalid side counts as lost completely, yet the check below does not call it outgunned.
  EXPECT_EQ(SAI_SoldierLossPercent(2, kSlot), 100);
  EXPECT_EQ(SAI_FirepowerLossPercent(-1, kSlot), 100);
  EXPECT_FALSE(Ai_IsOutgunned(2));
  // Soldiers 10 -> 3: 70 %; firepower (4 + 16) / 2 = 10 -> (0 + 7) / 2 = 3: 70 %.
  OwnStart().firepowerArmour = 4;
  OwnStart().firepowerSoft = 16;
  Own().soldiers = 3;
  Own().firepowerSoft = 7;
  EXPECT_EQ(SAI_SoldierLossPercent(1, kSlot), 70);
  EXPECT_EQ(SAI_FirepowerLossPercent(1, kSlot), 70);
  // 4 / 10 truncates to 0.
  Own().firepowerArmour = 4;
  EXPECT_EQ(SAI_FirepowerRatio(kSlot), 0);
  // With no soft firepower on the enemy's side there is nothing to divide by, and the ratio is the
  // slot's own armour value, 4.
  Enemy().firepowerSoft = 0;
  EXPECT_EQ(SAI_FirepowerRatio(kSlot), 4);
}

TEST(PostureRanges, FamiliesOfPostures) {
  const bool p34[] = {false, false, false, true, true, false};
  // Runs one past the last posture: 5 belongs to neither family, just as -1 does not belong to the
  // lower one.
  for (i32 p = 0; p < 6; ++p) {
    EXPECT_EQ(Ai_IsPosture34(p), p34[p]) << p;
    EXPECT_EQ(Ai_IsPosture012(p), p < 3) << p;
  }
  EXPECT_FALSE(Ai_IsPosture012(-1));
}

}  // namespace
