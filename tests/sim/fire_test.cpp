// Fire: the grades of a shot from its dice, the grade rules at a soldier and at a
// vehicle, the penetration roll, the kill credit within the firer's team, and what a
// wound earns.
#include "fire_world.h"

#include <ostream>
#include <set>

namespace {

using fire_test::FireWorld;

// ---------------------------------------------------------------------------
// Grades of the dice

struct GradeCase {
  // The name serves both as the test suffix and as the text printed when a case fails, so it must
  // be unique in its table and hold nothing but letters, digits and underscores.
  const char* name;
  // The two dice, the hit chance and the cover are fed in by hand, so the table can sit on exact
  // borders. With d1 = 64 and hit = 255 the first share is 64 / 256 = 0.25, which equals a quarter
  // of 100 / 100, while d1 = 65 falls just past it.
  i32 d1, d2, hit, cover, want;
};
// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const GradeCase& c, std::ostream* os) { *os << c.name; }

class Grades : public ::testing::TestWithParam<GradeCase> {};

TEST_P(Grades, ExactRatios) {
  const GradeCase& c = GetParam();
  EXPECT_EQ(COM_GradeShotDice(c.d1, c.d2, c.hit, c.cover), c.want);
}

// a = d1 / (hit + 1), b = d2 / max(cover + 1, 100): 4 when a <= b / 4, 3 when a <= b / 2,
// 2 when a < b, 1 otherwise, 0 when a >= 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Grades,
    ::testing::Values(
        GradeCase{"Dice64And400Grade4", 64, 400, 255, 99, 4},      // 0.25 <= 1
        GradeCase{"Dice128And120Grade3", 128, 120, 255, 99, 3},    // 0.5 <= 0.6
        GradeCase{"Dice128And60Grade2", 128, 60, 255, 99, 2},      // 0.5 < 0.6
        GradeCase{"Dice200And60Grade1", 200, 60, 255, 99, 1},      // 0.78 >= 0.6
        GradeCase{"Dice300Misses", 300, 511, 255, 99, 0},          // a > 1
        GradeCase{"FirstDieAtHitPlusOneMisses", 256, 511, 255, 99, 0},
        GradeCase{"FirstDieAtTheHitChanceHits", 255, 511, 255, 99, 4},  // 0.996 <= 5.11 / 4
        GradeCase{"AQuarterExactlyGrades4", 64, 100, 255, 99, 4},  // 0.25 = 1 / 4
        GradeCase{"JustOverAQuarterGrades3", 65, 100, 255, 99, 3},
        GradeCase{"AHalfExactlyGrades3", 128, 100, 255, 99, 3},    // 0.5 = 1 / 2
        GradeCase{"EqualSharesGrade1", 256, 50, 511, 99, 1},       // 0.5 = 0.5, not below
        GradeCase{"LowCoverCountsAs99", 128, 60, 255, 0, 2},
        GradeCase{"Cover199", 128, 400, 255, 199, 4}),              // 0.5 <= 2 / 4
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShotDice, TheFirstDieIsDrawnFirst) {
  // The generator is one global state, so its seed is put back at the end and tests that follow do
  // not depend on this one having run.
  const i32 saved = Rand_GetSeed();
  Rand_SetSeed(777);
  const i32 d1 = COM_RollDice512();
  const i32 d2 = COM_RollDice512();
  // Going back to the same seed makes the roll below draw the very dice just taken, which allows
  // the grade to be compared exactly.
  Rand_SetSeed(777);
  // A hit chance of 511 and cover 99 give different grades for (d1, d2) and (d2, d1)
  // unless the dice are alike.
  EXPECT_EQ(COM_RollShotResult(511, 99), COM_GradeShotDice(d1, d2, 511, 99));
  // The whole shot must advance the generator by four steps. A draw added or lost inside the roll
  // fails here even when the grade happens to agree.
  EXPECT_EQ(Rand_GetSeed(), vehicle_test::SeedAfter(777, 4));
  Rand_SetSeed(saved);
}

// ---------------------------------------------------------------------------
// Grade rules

struct SoldierGradeCase {
  const char* name;
  i32 grade, range;
  // Direction 8 is the shot from above and caps the grade at 1. The other cases use direction 2,
  // which has no effect of its own.
  u8 dir;
  u32 fireStatus;
  // A value such as 5 counts as a building edge and costs one grade, but not below 1 and not in
  // hand-to-hand fighting. 256 and 512 are an interior and an exterior, and neither costs
  // anything.
  u16 building;
  bool handToHand;
  i32 want;
};
void PrintTo(const SoldierGradeCase& c, std::ostream* os) { *os << c.name; }

class SoldierGrades : public ::testing::TestWithParam<SoldierGradeCase> {};

TEST_P(SoldierGrades, Adjusted) {
  const SoldierGradeCase& c = GetParam();
  EXPECT_EQ(COM_AdjustSoldierGrade(c.grade, c.range, c.dir, c.fireStatus, c.building, c.handToHand),
            c.want);
}

// The rows pin borders and order. Range 8 raises a grade and range 9 does not. The cap from above
// beats the close-range raise: grade 3 at range 5 ends at 1. Fire status 12 goes before the edge
// and the two do not add up: grade 3 with both gives 2, not 1. A miss stays 0 whatever else
// applies.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoldierGrades,
    ::testing::Values(
        SoldierGradeCase{"CloseRangeRaises", 2, 8, 2, 0, 0, false, 3},
        SoldierGradeCase{"Range9DoesNot", 2, 9, 2, 0, 0, false, 2},
        SoldierGradeCase{"CloseRangeLeaves4", 4, 3, 2, 0, 0, false, 4},
        SoldierGradeCase{"CloseRangeLeavesAMiss", 0, 3, 2, 0, 0, false, 0},
        SoldierGradeCase{"FromAboveAtMost1", 4, 30, 8, 0, 0, false, 1},
        SoldierGradeCase{"FromAboveKeeps1", 1, 30, 8, 0, 0, false, 1},
        SoldierGradeCase{"FromAboveCloseAtMost1", 3, 5, 8, 0, 0, false, 1},
        SoldierGradeCase{"FromAboveAMissStays", 0, 30, 8, 12, 5, false, 0},
        SoldierGradeCase{"FireStatus12Lowers", 3, 30, 2, 12, 0, false, 2},
        SoldierGradeCase{"FireStatus13HandToHandRaises", 2, 30, 2, 13, 0, true, 3},
        SoldierGradeCase{"FireStatus15Leaves4", 4, 30, 2, 15, 0, false, 4},
        SoldierGradeCase{"FireStatus14Not", 3, 30, 2, 14, 0, false, 3},
        SoldierGradeCase{"FireStatusBeforeTheEdge", 3, 30, 2, 12, 5, false, 2},
        SoldierGradeCase{"BuildingEdgeLowers", 2, 30, 2, 0, 5, false, 1},
        SoldierGradeCase{"BuildingEdgeLowers4", 4, 30, 2, 0, 5, false, 3},
        SoldierGradeCase{"BuildingEdgeLeaves1", 1, 30, 2, 0, 5, false, 1},
        SoldierGradeCase{"BuildingEdgeHandToHand", 3, 30, 2, 0, 5, true, 3},
        SoldierGradeCase{"InteriorIsNoEdge", 3, 30, 2, 0, 256, false, 3},
        SoldierGradeCase{"ExteriorIsNoEdge", 3, 30, 2, 0, 512, false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

struct VehicleGradeCase {
  const char* name;
  i32 grade;
  // One round may keep grade 4; from two rounds on, the grade is held to 3 at most. Lower grades
  // are untouched by the number of rounds.
  u32 rounds;
  u8 dir;
  i32 want;
};
void PrintTo(const VehicleGradeCase& c, std::ostream* os) { *os << c.name; }

class VehicleGrades : public ::testing::TestWithParam<VehicleGradeCase> {};

TEST_P(VehicleGrades, Adjusted) {
  const VehicleGradeCase& c = GetParam();
  EXPECT_EQ(COM_AdjustVehicleGrade(c.grade, c.rounds, c.dir), c.want);
}

// The cap from above is the stricter of the two: a burst of three at grade 2 from direction 8
// gives 1, though the burst rule alone would leave it at 2. A miss is not lifted to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleGrades,
    ::testing::Values(VehicleGradeCase{"OneRoundKeeps4", 4, 1, 2, 4},
                      VehicleGradeCase{"TwoRoundsNever4", 4, 2, 2, 3},
                      VehicleGradeCase{"FiveRoundsNever4", 4, 5, 2, 3},
                      VehicleGradeCase{"BurstKeeps3", 3, 2, 2, 3},
                      VehicleGradeCase{"FromAboveAtMost1", 4, 1, 8, 1},
                      VehicleGradeCase{"FromAboveBurst", 2, 3, 8, 1},
                      VehicleGradeCase{"FromAboveAMissStays", 0, 3, 8, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Penetration

class Penetration : public ::testing::Test {
 protected:
  // The tests below reseed the global generator many times, so the seed found at the start is kept
  // here and restored in TearDown, even after a failed check.
  void SetUp() override { saved_ = Rand_GetSeed(); }
  void TearDown() override { Rand_SetSeed(saved_); }
  // Gathers the distinct results over 400 fixed seeds. Comparing the whole set checks two things
  // at once: no result outside the expected ones turns up, and each expected one turns up at least
  // once. The seeds are fixed, so a rare result cannot make the test pass on one run and fail on
  // the next.
  std::set<i32> Results(i32 penetration, i32 armour, i32 d, i32 f, i32 grade) {
    std::set<i32> seen;
    for (i32 seed = 1; seed <= 400; ++seed) {
      Rand_SetSeed(seed);
      seen.insert(COM_RollPenetration(penetration, armour, d, f, grade));
    }
    return seen;
  }
  i32 saved_ = 0;
};

TEST_F(Penetration, NothingBelowOneAfterTheOffsetAndOneDraw) {
  // -3 + rand % 7 - 3 is at most 0.
  for (i32 seed = 1; seed <= 50; ++seed) {
    // The largest offset is +3, which brings -3 to 0 and no higher. The roll must then give up
    // after the offset draw, so the generator stands exactly one step past the seed.
    Rand_SetSeed(seed);
    EXPECT_EQ(COM_RollPenetration(-3, 0, 5, 0, 2), 0);
    EXPECT_EQ(Rand_GetSeed(), vehicle_test::SeedAfter(seed, 1));
  }
}

// At the highest p of 13, k is (13312 - 179200) / 213, about -779, so even the best offset and
// grade 4 leave the round stopped.
TEST_F(Penetration, ArmourFarAboveStopsEverything) {
  // p <= 13 against 200: k = (1024 p - 896 x 200) / (p + 200) < 0.
  EXPECT_EQ(Results(10, 200, 5, 0, 4), std::set<i32>{0});
}

TEST_F(Penetration, NoArmourWithTheSpanOfPAloneGivesOnlyKillsAndIncapacitations) {
  // a = 0: k = 384, always through. Grade 4 with d = 1: the roll is rand % (0 + p), never
  // above p.
  EXPECT_EQ(Results(40, 0, 1, 0, 4), (std::set<i32>{2, 3}));
}

// With p at 100 the roll runs from 0 to 124 and the last band starts just above 12 + 100 = 112.
// That leaves about one roll in ten for result 0, often enough to show up within 400 seeds.
TEST_F(Penetration, AllFourBandsWithAVehicleDivisor) {
  // f set: m = 128 x 300 / 384 = 100, s = 25, roll = rand % (25 + p): p / 2, p, s / 2 + p
  // and beyond all occur.
  EXPECT_EQ(Results(100, 0, 300, 1, 2), (std::set<i32>{0, 1, 2, 3}));
}

TEST_F(Penetration, TheGradeWidensTheSpan) {
  // f clear, d = 100: grade 0 spans 100 + p, grade 5 only p; p = 20 +- 3.
  EXPECT_EQ(Results(20, 0, 100, 0, 5), (std::set<i32>{2, 3}));
  // With the extra span of 100 and p near 20, the bands end near 10, 20 and 70, and rolls reach
  // about 119, so all four results have room. Without the extra span the roll cannot pass p, and
  // the two weaker results drop out.
  EXPECT_EQ(Results(20, 0, 100, 0, 0), (std::set<i32>{0, 1, 2, 3}));
}

// The offset runs from -3 to +3, so p lies between 7 and 13 and a zero divisor would come up for
// about one seed in seven. Both calls start from the same seed and must agree, which shows the
// negative armour was raised to 0 before the division.
TEST_F(Penetration, ArmourBelowZeroCountsAsNone) {
  // p = 10 + rand % 7 - 3 meets -10 at 10: p + a would be 0.
  for (i32 seed = 1; seed <= 200; ++seed) {
    Rand_SetSeed(seed);
    const i32 bare = COM_RollPenetration(10, 0, 5, 0, 2);
    Rand_SetSeed(seed);
    EXPECT_EQ(COM_RollPenetration(10, -10, 5, 0, 2), bare) << seed;
  }
}

// ---------------------------------------------------------------------------
// Kill credit

// Player 0's team 1 on foot: soldier 0 its gunner; soldiers 1..4 the posts.
class Credit : public FireWorld {
 protected:
  // Starts with a team in which no post but the gunner's is filled. Tests then fill the posts they
  // need, so the size of the draw follows from what each test sets.
  void SetUp() override {
    FireWorld::SetUp();
    Team& t = teams_[1];
    t.teamType = 0;
    t.teamKind = 7;
    t.memberCount = 5;
    // An empty post is 0xFFFF in these two fields and -1 in the next two. The wrong marker would
    // read as a filled post and change the draw.
    t.leaderMember = t.fourthMember = 0xFFFF;
    t.assistant = t.thirdMember = -1;
    t.weaponHolder = 0;
    t.givenOrder.kind = 12;
    for (i32 i = 0; i < 5; ++i) {
      soldiers_[i].team = 1;
      t.members[i] = static_cast<u16>(i);
    }
    // The gunner fires from slot 0, his own weapon. Another slot takes the rest of the team out of
    // the second credit, as the case with slot 1 shows.
    firer().target.slot = 0;
    victim_ = &Enemy(0, FireWorld::Tile(6, 6), 5);
    // Hook lines recorded while the world is built are dropped, so the tests count only what their
    // own calls cause.
    g_simHooks.clear();
  }
  Soldier& firer() { return soldiers_[0]; }
  // A seed whose first draw r gives r % n == want.
  static i32 SeedFor(i32 n, i32 want) {
    // The search works on the global generator, so the caller's seed is put back before returning.
    // The wanted remainder must lie in 0 to n - 1, or the loop finds no match.
    const i32 saved = Rand_GetSeed();
    i32 seed = 1;
    for (;; ++seed) {
      Rand_SetSeed(seed);
      if (Rand_Next() % n == want) break;
    }
    Rand_SetSeed(saved);
    return seed;
  }
  Soldier* victim_ = nullptr;
};

// Each flag fills one post with a fixed soldier: assistant 1, fourth 2, third 3, leader 4. The
// last flag keeps the assistant's post filled but takes the man away.
struct CreditCase {
  const char* name;
  bool assistant, fourth, third, leader, assistantGone;
  u8 slot;
  i32 n;     // worked out from the posts filled
  i32 draw;  // rand % n
  i32 credited;  // soldier 0..4 who gets the second credit
};
void PrintTo(const CreditCase& c, std::ostream* os) { *os << c.name; }

class Credits : public Credit, public ::testing::WithParamInterface<CreditCase> {};

TEST_P(Credits, TheSecondCreditGoesByTheDraw) {
  const CreditCase& c = GetParam();
  Team& t = teams_[1];
  if (c.assistant) t.assistant = 1;
  if (c.fourth) t.fourthMember = 2;
  if (c.third) t.thirdMember = 3;
  if (c.leader) t.leaderMember = 4;
  // Type 255 marks the soldier as gone while his post still counts: n stays 6, and a draw of 3
  // from his band falls back to the firer.
  if (c.assistantGone) soldiers_[1].soldierType = 255;
  firer().target.slot = c.slot;
  // The seed is chosen for the n typed in the table. If the credit code worked with another n, or
  // made another draw first, the credit would land on a different soldier.
  Rand_SetSeed(SeedFor(c.n, c.draw));
  COM_CreditKill(&firer(), victim_, &enemyTeams_[0], -1, 1);
  for (i32 i = 0; i < 5; ++i) {
    // The first credit goes to the firer whatever the draw, so he ends with 2 when the draw also
    // names him and with 1 otherwise. The loop also checks that nobody else gained anything.
    const i32 want = (i == 0 ? 1 : 0) + (i == c.credited ? 1 : 0);
    EXPECT_EQ(soldiers_[i].infantryCasualtiesCaused, want) << "soldier " << i;
  }
}

// The bands add up from the firer: 3 for him, 3 for the assistant, 2 for the fourth, 2 for the
// third or else the leader. With all filled, 0 to 2, 3 to 5, 6 to 7 and 8 to 9 make n = 10. A
// later post counts only if the ones before it are filled: without an assistant n stays 3, and
// without the fourth it stays 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, Credits,
    ::testing::Values(
        CreditCase{"AloneN3", false, false, false, false, false, 0, 3, 2, 0},
        CreditCase{"AssistantN6", true, false, false, false, false, 0, 6, 4, 1},
        CreditCase{"AssistantN6FirerBand", true, false, false, false, false, 0, 6, 2, 0},
        CreditCase{"FourthWithoutAssistantStaysN3", false, true, true, true, false, 0, 3, 1, 0},
        CreditCase{"FourthN8", true, true, false, false, false, 0, 8, 7, 2},
        CreditCase{"FourthN8AssistantBand", true, true, false, false, false, 0, 8, 5, 1},
        CreditCase{"LeaderN10", true, true, false, true, false, 0, 10, 9, 4},
        CreditCase{"ThirdBeforeTheLeaderN10", true, true, true, true, false, 0, 10, 8, 3},
        CreditCase{"ThirdWithoutFourthStaysN6", true, false, true, true, false, 0, 6, 5, 1},
        CreditCase{"NotHisOwnWeaponN3", true, true, true, true, false, 1, 3, 0, 0},
        CreditCase{"AGoneAssistantsShareToTheFirer", true, false, false, false, true, 0, 6, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Credit, KillCountStopsAt3AndTheCuePlaysWhenTheTeamIsGone) {
  // A bit outside the counter is set beforehand. Four kills must leave 0x43, which is the count
  // stopped at 3 with 0x40 untouched.
  teams_[1].moraleBoostFlags = 0x40;
  for (i32 i = 0; i < 4; ++i) COM_CreditKill(&firer(), victim_, &enemyTeams_[0], -1, 1);
  EXPECT_EQ(teams_[1].moraleBoostFlags, 0x43u);
  EXPECT_TRUE(Hooks("INT_PlaySoundCue").empty());  // the target team still has a member
  enemyTeams_[0].memberCount = 0;
  COM_CreditKill(&firer(), victim_, &enemyTeams_[0], -1, 1);
  EXPECT_EQ(Hooks("INT_PlaySoundCue"), std::vector<std::string>{"hook INT_PlaySoundCue 20 0:1"});
  teams_[1].givenOrder.kind = 17;  // attacking: no cue
  COM_CreditKill(&firer(), victim_, &enemyTeams_[0], -1, 1);
  // The hook list is not cleared in between, so a size still at 1 means the last kill added no
  // cue.
  EXPECT_EQ(Hooks("INT_PlaySoundCue").size(), 1u);
}

// No victim is passed here, only the class of the vehicle. Classes 4 and 1 have counters of their
// own and 6 goes to the common one, and none of them adds to the infantry count.
TEST_F(Credit, AVehicleKillCountsByClassAndSetsTheVehicleBits) {
  COM_CreditKill(&firer(), nullptr, &enemyTeams_[0], 4, 1);
  COM_CreditKill(&firer(), nullptr, &enemyTeams_[0], 1, 1);
  COM_CreditKill(&firer(), nullptr, &enemyTeams_[0], 6, 1);
  // Alone with his weapon: both credits each time go to the firer.
  EXPECT_EQ(firer().vehicleKillsClass4, 2);
  EXPECT_EQ(firer().vehicleKillsClass1, 2);
  EXPECT_EQ(firer().vehicleKillsOther, 2);
  EXPECT_EQ(firer().infantryCasualtiesCaused, 0);
  EXPECT_EQ(teams_[1].moraleBoostFlags & 0x38u, 0x38u);
  // The enemy team still has its member, yet each vehicle kill plays the cue. Waiting for an empty
  // team applies to soldiers only.
  EXPECT_EQ(Hooks("INT_PlaySoundCue").size(), 3u);
}

TEST_F(Credit, NoCreditAgainstTheOwnPlayer) {
  soldiers_[5].team = 1;
  COM_CreditKill(&firer(), &soldiers_[5], &teams_[1], -1, 1);
  EXPECT_EQ(firer().infantryCasualtiesCaused, 0);
}

// ---------------------------------------------------------------------------
// Damage to a soldier

TEST_F(Credit, AWoundReturns0AndEarnsNothingAKillReturns1) {
  // The loop stops once both outcomes have been seen, and the checks after it make sure it did not
  // run out of seeds without reaching one of them.
  bool sawWound = false, sawDown = false;
  for (i32 seed = 1; seed <= 300 && !(sawWound && sawDown); ++seed) {
    Soldier& t = *victim_;
    // The victim and the firer's count are reset for each seed, because a wound or a kill from one
    // pass would otherwise carry over and spoil the health test and the expected count.
    t.health = 1;
    t.attrP = 256;
    t.stance = 2;
    t.suppression = 1;
    t.state = 0;
    firer().infantryCasualtiesCaused = 0;
    enemyTeams_[0].memberCount = 1;
    // Effect and protection are passed by address, so they are set anew for each call.
    i32 effect = 200, protection = 0;
    Rand_SetSeed(seed);
    const i16 result = COM_DamageSoldier(&t, &firer(), &effect, &protection, 2, 2, 1);
    // Health 1 is unhurt, 2 is wounded, and 3 or more is out of action. The return value tells
    // only the last apart: a wound and no harm both give 0.
    if (t.health == 2) {
      sawWound = true;
      EXPECT_EQ(result, 0) << seed;
      EXPECT_EQ(firer().infantryCasualtiesCaused, 0) << seed;
    } else if (t.health >= 3) {
      sawDown = true;
      EXPECT_EQ(result, 1) << seed;
      EXPECT_EQ(firer().infantryCasualtiesCaused, 2) << seed;  // alone: both credits
    } else {
      EXPECT_EQ(result, 0) << seed;
    }
  }
  EXPECT_TRUE(sawWound);
  EXPECT_TRUE(sawDown);
}

TEST_F(Credit, ASoldierDoesNotHurtHimselfAndDrawsNothing) {
  i32 effect = 500, protection = 0;
  // The strong effect and grade 4 would make harm likely if the check for the own person were
  // missing. An unchanged seed shows that the call returns before any draw.
  Rand_SetSeed(99);
  EXPECT_EQ(COM_DamageSoldier(&firer(), &firer(), &effect, &protection, 2, 4, 1), 0);
  EXPECT_EQ(Rand_GetSeed(), 99);
  EXPECT_EQ(firer().health, 1u);
}

// ---------------------------------------------------------------------------
// Dispatch

TEST_F(Credit, AShotAtASoldierWithoutATargetTeamIsDropped) {
  g_battleClock = 345;
  Soldier& f = firer();
  // A value other than the marker is stored first, so the check below proves that the call wrote
  // 0xFFFFFFFF itself.
  f.handAction.targetTile = 7;
  f.target.targetSoldier = 0;
  f.target.targetPlayer = 1;
  f.target.targetTeam = 0xFFFF;
  f.target.targetVehicle = 255;
  const i32 seed = Rand_GetSeed();
  COM_ResolveFire(&f, 1, 3);
  // The time of the last fire is recorded even though the shot is dropped, so that step must come
  // before the check of the target team.
  EXPECT_EQ(g_lastFireTime, 345);
  EXPECT_EQ(f.handAction.targetTile, 0xFFFFFFFFu);
  EXPECT_EQ(Rand_GetSeed(), seed);
  EXPECT_TRUE(Hooks("INT_ReportShot").empty());
}

TEST_F(Credit, RangingShotsGrowWhileTheGunnerHoldsOnTheSamePlace) {
  Soldier& f = firer();
  items_[4].weaponType = 0;
  items_[4].holder = 0;
  f.weaponSlots[0] = 4;
  f.tile = FireWorld::Tile(2, 4);
  f.subElement = 5;
  f.legAction.code = 1;  // resting
  SoldierTarget& t = f.target;
  t.slot = 0;
  t.ammo = 0;
  t.fireMode = 0;
  t.blind = 0;
  // No soldier, vehicle or team is named, which makes this a shot at a place on the ground.
  t.targetSoldier = 0xFFFF;
  t.targetVehicle = 255;
  t.targetTeam = 0xFFFF;
  t.targetTile = FireWorld::Tile(6, 4);
  t.targetSubElement = 5;
  t.range = 32;
  t.direction = 6;
  t.sightSamples[0] = 0xFFFFFFFFu;
  // The last target and the ranging target both start on the aimed tile, so the first shot already
  // counts as a repeat and gives 1.
  f.lastTargetTile = t.rangingTarget = t.targetTile;
  // The count grows by one a shot and stops at 4.
  const i16 want[5] = {1, 2, 3, 4, 4};
  for (i16 w : want) {
    COM_ResolveFire(&f, 1, 1);
    EXPECT_EQ(t.rangingShots, w);
    EXPECT_NE(f.handAction.targetTile, 0xFFFFFFFFu);  // the round landed on the map
  }
  f.legAction.code = 20;  // moving: the count starts again
  COM_ResolveFire(&f, 1, 1);
  EXPECT_EQ(t.rangingShots, 0);
  f.legAction.code = 1;
  COM_ResolveFire(&f, 1, 1);
  EXPECT_EQ(t.rangingShots, 1);
  f.lastTargetTile = FireWorld::Tile(7, 7);  // another target: from its place again
  f.lastTargetTeam = 3;
  COM_ResolveFire(&f, 1, 1);
  EXPECT_EQ(t.rangingShots, 0);
  // The ranging place follows the last target tile. The test leaves the aimed tile at (6, 4), so a
  // ranging target taken from there would fail.
  EXPECT_EQ(t.rangingTarget, FireWorld::Tile(7, 7));
}

// A rifleman of player 0 (team 1) on tile (2, 4) aims at enemy soldier 0 on tile (6, 6).
class ShotAtSoldier : public Credit {
 protected:
  // Builds on the credit team and gives the gunner a complete shot: item 4 held by him and placed
  // in slot 0, the slot his target names, and the enemy soldier filled in by number, player and
  // team.
  void SetUp() override {
    Credit::SetUp();
    Soldier& f = firer();
    items_[4].weaponType = 0;
    items_[4].holder = 0;
    f.weaponSlots[0] = 4;
    f.tile = FireWorld::Tile(2, 4);
    f.subElement = 5;
    SoldierTarget& t = f.target;
    t.slot = 0;
    t.ammo = 0;
    t.fireMode = 0;
    t.targetSoldier = 0;
    t.targetPlayer = 1;
    t.targetTeam = 0;
    t.targetVehicle = 255;
    t.range = 32;
    t.direction = 6;
    t.sightSamples[0] = 0xFFFFFFFFu;
    victim_->attrP = 256;
  }
};

TEST_F(ShotAtSoldier, AMissTellsTheOpponentWhoFiredOnWhomAndWhere) {
  // No hit chance: the first die always exceeds it.
  for (i32 seed = 1; seed <= 20; ++seed) {
    g_simHooks.clear();
    Rand_SetSeed(seed);
    COM_FireAtSoldier(&firer(), &items_[4], 3, 0, 100);
    // The report names the firing team as player 0 team 1, the team fired on as player 1 team 0,
    // and then tile 60, where the target stands. One line is expected for the call.
    EXPECT_EQ(Hooks("INT_ReportFireOnTeam"),
              std::vector<std::string>{"hook INT_ReportFireOnTeam 0:1 1:0 60"});
    EXPECT_EQ(Hooks("INT_ReportShot"), std::vector<std::string>{"hook INT_ReportShot 0:0 0"});
    EXPECT_EQ(victim_->health, 1u);
  }
}

TEST_F(ShotAtSoldier, AHitEndsOnTheTargetsTileAndIsNotReportedAsFire) {
  for (i32 seed = 1; seed <= 20; ++seed) {
    g_simHooks.clear();
    // A hit from the seed before may have hurt him, so he starts each shot unhurt.
    victim_->health = 1;
    Rand_SetSeed(seed);
    EXPECT_EQ(COM_FireAtSoldier(&firer(), &items_[4], 1, 511, 100), 60);
    EXPECT_TRUE(Hooks("INT_ReportFireOnTeam").empty());
    // The chance kept with the target is the one after the range has been taken off: at range 32
    // the change is -640 / 32 = -20.
    EXPECT_EQ(firer().target.hitChance, COM_ModifyTrait(511, -32 * 20 / 32));
  }
}

TEST_F(ShotAtSoldier, AnIndirectRoundScatteredOffTheMapEndsEveryRound) {
  // Aimed at the corner tile from range 400: a scatter of up to 50 eighths either way.
  SoldierTarget& t = firer().target;
  t.fireMode = 1;
  // An eighth of the range bounds the scatter: 400 / 8 = 50. From tile 0 a shift to either
  // negative side leaves the map, so both outcomes occur within 100 seeds.
  t.range = 400;
  items_[5].weaponType = fire_test::kShell;
  bool off = false, on = false;
  for (i32 seed = 1; seed <= 100; ++seed) {
    u32 tile = 0;
    u8 sub = 5;
    i16 left = 4;
    Rand_SetSeed(seed);
    const i16 r = COM_TraceShot(&firer(), 0, &tile, &sub, &items_[5], 0, &left, 0);
    if (r == -1) {
      off = true;
      // A round off the map returns -1 and sets the rounds left to 0, which ends the burst. A
      // round that lands leaves all 4 to the caller.
      EXPECT_EQ(left, 0) << seed;
    } else {
      on = true;
      EXPECT_EQ(left, 4) << seed;
      EXPECT_LT(tile, static_cast<u32>(g_mapTileCount)) << seed;
      EXPECT_LT(sub, 16) << seed;
    }
  }
  EXPECT_TRUE(off);
  EXPECT_TRUE(on);
}

// ---------------------------------------------------------------------------
// Damage to a vehicle

// Player 0's vehicle 0 (crew team 0, kind 22) on tile (4, 4); an enemy rifleman 200 away
// east of it.
class VehicleDamage : public FireWorld {
 protected:
  void SetUp() override {
    FireWorld::SetUp();
    Vehicle& v = vehicles_[0];
    PlaceVehicle(v, FireWorld::Tile(4, 4), 5);
    vehicleTypes_[0].value124 = 100;
    shooter_ = &Enemy(0, FireWorld::Tile(8, 4), 5);
    shooter_->target.range = 200;
    shooter_->target.fireMode = 0;
    g_simHooks.clear();
  }
  // Every damage kind reported and every result over the seeds.
  void Roll(i32 effect, u8 ammo, u8 location, std::set<i32>* kinds, std::set<i32>* results) {
    for (i32 seed = 1; seed <= 300; ++seed) {
      // Damage flags from the seed before are cleared, so each roll meets an undamaged vehicle.
      vehicles_[0].damageFlags = 0;
      g_simHooks.clear();
      i32 e = effect, protection = 0;
      Rand_SetSeed(seed);
      results->insert(COM_DamageVehicle(&vehicles_[0], shooter_, ammo, &e, &protection, 2, 2,
                                        location, 0, 1, &g_weaponTypes[kShellType]));
      // The damage kind is the last field of the hook line, so the text after the final space is
      // turned into a number.
      for (const std::string& line : Hooks("INT_ReportVehicleDamage"))
        kinds->insert(std::stoi(line.substr(line.rfind(' ') + 1)));
    }
  }
  static constexpr u32 kShellType = fire_test::kShell;
  Soldier* shooter_ = nullptr;
};

TEST_F(VehicleDamage, WeakApOnALightVehicleDoesAtMostMinorDamage) {
  vehicleTypes_[0].vehicleClass = 1;
  std::set<i32> kinds, results;
  Roll(20, 0, 0, &kinds, &results);
  EXPECT_EQ(results, (std::set<i32>{0, 1}));
  EXPECT_EQ(kinds, std::set<i32>{1});
}

TEST_F(VehicleDamage, APiercingHitBurnsAVehicleTeam) {
  std::set<i32> kinds, results;
  Roll(400, 1, 0, &kinds, &results);
  // This check stops the test if no seed pierced, since the kinds below would then prove nothing
  // about a piercing hit.
  ASSERT_TRUE(results.count(3));
  EXPECT_TRUE(kinds.count(16));
  EXPECT_FALSE(kinds.count(8));
}

TEST_F(VehicleDamage, APiercingHitDestroysAGunCrewsGun) {
  // Only the kind of the crew's team differs from the test before, and it alone turns kind 16 into
  // kind 8.
  teams_[0].teamKind = 13;
  std::set<i32> kinds, results;
  Roll(400, 1, 0, &kinds, &results);
  ASSERT_TRUE(results.count(3));
  EXPECT_TRUE(kinds.count(8));
  EXPECT_FALSE(kinds.count(16));
}

TEST_F(VehicleDamage, TheOwnTeamNeverDamagesItsVehicle) {
  Soldier& own = Crew(1, 0, 0);
  own.target.range = 10;
  i32 e = 500, protection = 0;
  Rand_SetSeed(5);
  EXPECT_EQ(COM_DamageVehicle(&vehicles_[0], &own, 1, &e, &protection, 2, 4, 0, 0, 1,
                              &g_weaponTypes[kShellType]),
            0);
  EXPECT_EQ(Rand_GetSeed(), 5);
  EXPECT_TRUE(Hooks("INT_ReportVehicleDamage").empty());
}

TEST_F(VehicleDamage, ATurretHitReachesOnlyTheTurretSeatsOfATurretedType) {
  // Two mounts make this a turreted type. The hit location of 1 passed below is the turret, so
  // soldier 2 in seat 2 can be struck while soldier 1 in seat 0 cannot.
  vehicleTypes_[0].mountCount = 2;
  Soldier& driver = Crew(1, 0, 0);
  Soldier& gunner = Crew(2, 1, 2);
  vehicles_[0].crewExposed[0] = vehicles_[0].crewExposed[2] = 1;
  bool gunnerStruck = false;
  for (i32 seed = 1; seed <= 100; ++seed) {
    for (Soldier* s : {&driver, &gunner}) {
      s->health = 1;
      s->stress = 0;
      s->attrP = 256;
      s->stance = 2;
    }
    // Armour no round pierces, so the crew stays seated.
    vehicles_[0].protection[2] = 2000;
    vehicles_[0].damageFlags = 0;
    // Seats and exposure are restored for each seed, so a crew change in one pass cannot hide a
    // later strike.
    vehicles_[0].seats[0] = 1;
    vehicles_[0].seats[2] = 2;
    vehicles_[0].crewExposed[0] = vehicles_[0].crewExposed[2] = 1;
    i32 e = 300, protection = 0;
    Rand_SetSeed(seed);
    COM_DamageVehicle(&vehicles_[0], shooter_, 1, &e, &protection, 2, 2, 1, 0, 1,
                      &g_weaponTypes[kShellType]);
    EXPECT_EQ(driver.health, 1u) << seed;
    EXPECT_EQ(driver.stress, 0) << seed;
    // Stress alone counts as being struck, because a hit near the gunner need not wound him.
    if (gunner.health != 1 || gunner.stress != 0) gunnerStruck = true;
  }
  EXPECT_TRUE(gunnerStruck);
}

// Each conditional draw of the fire rules, taken once from a fixed seed: the seed after
// each step is pinned, so a draw added, lost or moved shows here.
TEST_F(VehicleDamage, ConditionalDrawsArePinned) {
  // The generator is seeded once and never set back between steps, so a changed draw shifts each
  // later entry too. The first entry that differs names the step to look at.
  std::vector<i32> seeds;
  Rand_SetSeed(1);
  // A turreted type whose team type is of class 11, with a two-part gun and a commander.
  vehicleTypes_[0].mountCount = 2;
  vehicleTypes_[0].value130[1] = 1;
  teamTypes_[0].teamClass = 11;
  Crew(1, 0, 1).attrE = 300;
  i32 e = 200, protection = 0;
  COM_DamageVehicle(&vehicles_[0], shooter_, 2, &e, &protection, 2, 4, 1, 0, 1,
                    &g_weaponTypes[kShellType]);
  seeds.push_back(Rand_GetSeed());
  // The effect went in by address and the flags may have been set, so both are restored before the
  // second hit, which uses another grade and other hit details.
  e = 200;
  vehicles_[0].damageFlags = 0;
  COM_DamageVehicle(&vehicles_[0], shooter_, 2, &e, &protection, 2, 2, 1, 2, 1,
                    &g_weaponTypes[kShellType]);
  seeds.push_back(Rand_GetSeed());
  // A rifle shot that misses and is traced, then one that hits.
  Soldier& target = soldiers_[3];
  target.team = 2;
  target.tile = FireWorld::Tile(2, 4);
  target.subElement = 5;
  target.stance = 2;
  target.attrP = 256;
  // The tile is marked as occupied by hand because the soldier was placed by writing his fields
  // directly.
  Map_SetOccupied(static_cast<i32>(target.tile), 5, 1, 0);
  teams_[2].teamType = 0;
  teams_[2].teamKind = 7;
  teams_[2].members[0] = 3;
  teams_[2].memberCount = 1;
  Soldier& rifleman = enemies_[0];
  items_[4].weaponType = 0;
  rifleman.weaponSlots[0] = 4;
  rifleman.target.slot = 0;
  rifleman.target.ammo = 0;
  rifleman.target.targetSoldier = 3;
  rifleman.target.targetPlayer = 0;
  rifleman.target.targetTeam = 2;
  rifleman.target.targetVehicle = 255;
  rifleman.target.range = 48;
  rifleman.target.direction = 2;
  rifleman.target.sightSamples[0] = 0xFFFFFFFFu;
  COM_FireAtSoldier(&rifleman, &items_[4], 3, 0, 100);
  seeds.push_back(Rand_GetSeed());
  COM_FireAtSoldier(&rifleman, &items_[4], 2, 400, 100);
  seeds.push_back(Rand_GetSeed());
  // An HE shell landing in open ground beside a soldier, and its follow-ups.
  items_[5].weaponType = fire_test::kShell;
  COM_RoundImpact(&items_[5], 100, 1, 8, static_cast<i32>(FireWorld::Tile(2, 4)), 6, 2, nullptr,
                  nullptr, 150, 0);
  seeds.push_back(Rand_GetSeed());
  // The shell landed at time 150, and running the pending blasts at 155 lets its follow-ups take
  // their draws as a step of their own.
  COM_RunPendingBlasts(155);
  seeds.push_back(Rand_GetSeed());
  // An indirect round scattered over the map.
  rifleman.target.fireMode = 1;
  u32 tile = FireWorld::Tile(4, 4);
  u8 sub = 5;
  i16 left = 1;
  COM_TraceShot(&rifleman, 0, &tile, &sub, &items_[5], 100, &left, 0);
  seeds.push_back(Rand_GetSeed());
  // The hit of the fourth step also draws once in the headless actor of the soldier hit.
  const std::vector<i32> want = {98278932, 12144242, 48855640, 55702856,
                                12713577, 68415460, 71881665};
  EXPECT_EQ(seeds, want);
}

}  // namespace
