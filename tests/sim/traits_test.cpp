// Trait dice, grades, contests and scale moves. The golden values were worked out from
// the generator's and the contest's rules outside this code, draw for draw.
#include <gtest/gtest.h>

#include <cstring>

#include "data/data.h"
#include "sim/sim_local.h"

namespace {

TEST(TraitDice, TwoDrawsPerRollFromAFixedSeed) {
  // Seed 12345 draws 20850, 1313 | 22936, 26280 | 23205, 2711 | 11250, 8544 | 30952, 18939.
  Rand_SetSeed(12345);
  const i32 expected[5] = {148, 321, 317, 339, 484};
  for (i32 roll : expected) EXPECT_EQ(COM_RollDice512(), roll);
  EXPECT_EQ(Rand_GetSeed(), 50742255);
}

TEST(TraitDice, Rand128IsOneDrawModulo128) {
  Rand_SetSeed(777);
  const u32 expected[6] = {29, 121, 33, 77, 117, 4};
  for (u32 value : expected) EXPECT_EQ(INT_Rand128(), value);
  EXPECT_EQ(Rand_GetSeed(), 81325523);
}

TEST(TraitGrade, Thresholds) {
  struct Case {
    i32 d, v, grade;
  };
  const Case cases[] = {
      {49, 100, 7},  {50, 100, 6},  {74, 100, 6},  {75, 100, 5},  {99, 100, 5},
      {100, 100, 4}, {149, 100, 4}, {150, 100, 3}, {199, 100, 3}, {200, 100, 2},
      // The quarter rounds down before the multiplication: with v = 7 no die gives 6.
      {2, 7, 7},     {3, 7, 5},     {4, 7, 5},     {9, 7, 4},     {10, 7, 3},
      {0, 0, 2},     {1, 0, 2},     {511, 0, 2},   {1, 512, 7},   {511, 512, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(COM_GradeRoll(c.d, c.v), c.grade) << "d " << c.d << " v " << c.v;
}

// One row per cell of the contest table: both rolls from the seed decide the two grades.
TEST(TraitContest, EveryCellOfTheTableFromFixedSeeds) {
  struct Case {
    i32 seed, a, b, result, seedAfter;
  };
  const Case cases[] = {
      {1000, 512, 400, 3, 65640324},  // dice 240, 196: grades 7, 7
      {1000, 512, 300, 2, 65640324},  // grades 7, 6
      {1000, 512, 200, 2, 65640324},  // grades 7, 5
      {1001, 400, 200, 1, 79881205},  // dice 167, 298: grades 7, 4
      {1000, 512, 100, 1, 65640324},  // grades 7, 3
      {1000, 512, 0, 0, 65640324},    // grades 7, 2
      {1000, 400, 400, 4, 65640324},  // grades 6, 7
      {1000, 400, 300, 3, 65640324},  // grades 6, 6
      {1000, 400, 200, 2, 65640324},  // grades 6, 5
      {1001, 300, 200, 2, 79881205},  // grades 6, 4
      {1000, 400, 100, 1, 65640324},  // grades 6, 3
      {1000, 400, 0, 0, 65640324},    // grades 6, 2
      {1000, 300, 400, 4, 65640324},  // grades 5, 7
      {1000, 300, 300, 4, 65640324},  // grades 5, 6
      {1000, 300, 200, 3, 65640324},  // grades 5, 5
      {1001, 200, 200, 2, 79881205},  // grades 5, 4
      {1000, 300, 100, 2, 65640324},  // grades 5, 3
      {1000, 300, 0, 1, 65640324},    // grades 5, 2
      {1000, 200, 400, 5, 65640324},  // grades 4, 7
      {1000, 200, 300, 4, 65640324},  // grades 4, 6
      {1000, 200, 200, 4, 65640324},  // grades 4, 5
      {1003, 300, 200, 3, 8362967},   // dice 319, 289: grades 4, 4
      {1000, 200, 100, 2, 65640324},  // grades 4, 3
      {1000, 200, 0, 1, 65640324},    // grades 4, 2
      {1007, 200, 512, 5, 65326491},  // dice 345, 227: grades 3, 7
      {1001, 100, 400, 5, 79881205},  // grades 3, 6
      {1001, 100, 300, 4, 79881205},  // grades 3, 5
      {1001, 100, 200, 4, 79881205},  // grades 3, 4
      {1011, 200, 100, 3, 22290015},  // dice 371, 187: grades 3, 3
      {1001, 100, 0, 2, 79881205},    // grades 3, 2
      {1000, 0, 400, 6, 65640324},    // grades 2, 7
      {1000, 0, 300, 6, 65640324},    // grades 2, 6
      {1000, 0, 200, 5, 65640324},    // grades 2, 5
      {1001, 0, 200, 5, 79881205},    // grades 2, 4
      {1000, 0, 100, 4, 65640324},    // grades 2, 3
      {1000, 0, 0, 3, 65640324},      // grades 2, 2
  };
  for (const Case& c : cases) {
    Rand_SetSeed(c.seed);
    EXPECT_EQ(COM_CheckTrait(c.a, c.b), c.result) << "seed " << c.seed << " a " << c.a << " b " << c.b;
    EXPECT_EQ(Rand_GetSeed(), c.seedAfter) << "four draws from seed " << c.seed;
  }
}

TEST(TraitContest, RefusedArgumentsDrawNothingAndLeaveTheComplaint) {
  const i32 bad[][2] = {{513, 100}, {100, 513}, {-1, 0}, {0, -1}};
  for (const auto& pair : bad) {
    Rand_SetSeed(4242);
    g_errorText[0] = '\0';
    EXPECT_EQ(COM_CheckTrait(pair[0], pair[1]), 3);
    EXPECT_EQ(Rand_GetSeed(), 4242) << pair[0] << ", " << pair[1];
  }
  Rand_SetSeed(4242);
  COM_CheckTrait(513, 100);
  EXPECT_STREQ(g_errorText, "Invalid parameter to COM_CheckTrait, 513, 100.");
}

// Rolls and contests interleaved from one seed: a refused contest must not shift the
// draws that follow it.
TEST(TraitContest, SequenceFromOneSeedDrawForDraw) {
  Rand_SetSeed(2024);
  EXPECT_EQ(COM_RollDice512(), 354);
  EXPECT_EQ(COM_CheckTrait(513, 100), 3);
  EXPECT_EQ(COM_CheckTrait(-1, 5), 3);
  EXPECT_EQ(Rand_GetSeed(), 90273006);
  EXPECT_EQ(COM_CheckTrait(512, 512), 2);  // dice 143, 341: grades 7, 6
  EXPECT_EQ(Rand_GetSeed(), 60717610);
  EXPECT_EQ(COM_CheckTrait(0, 0), 3);  // value 0 grades 2 whatever the die, but still draws
  EXPECT_EQ(Rand_GetSeed(), 83373734);
  EXPECT_EQ(COM_CheckTrait(300, 150), 2);  // dice 256, 150: grades 5, 4
  EXPECT_EQ(COM_RollDice512(), 263);
  EXPECT_EQ(Rand_GetSeed(), 98210520);
}

TEST(TraitScale, ModifyTrait) {
  struct Case {
    i32 v, p, result;
  };
  const Case cases[] = {
      {300, 0, 300}, {0, 100, 100},  {511, 512, 511}, {100, -600, 0},  {256, 256, 384},
      {256, -256, 128}, {400, 1, 400}, {10, -1, 10},  {512, 0, 511},   {0, 512, 511},
  };
  for (const Case& c : cases)
    EXPECT_EQ(COM_ModifyTrait(c.v, c.p), c.result) << c.v << ", " << c.p;
}

TEST(TraitScale, AdjustByAttribute) {
  struct Case {
    i32 v, attribute, k, result;
  };
  const Case cases[] = {
      {256, 256, 64, 256},  // the middle attribute leaves the value
      {256, 0, 64, 192},    // target 128: a move of -128/512 of the way down
      {256, 511, 64, 319},
      {300, 10, 10, 142},   // the weight -115.5 truncates toward zero (floor would give 141)
      {400, 400, 200, 511},
      {100, 300, 0, 100},
      {0, 511, 64, 0},
      {200, 100, -50, 107},
  };
  for (const Case& c : cases)
    EXPECT_EQ(COM_AdjustByAttribute(c.v, c.attribute, c.k), c.result)
        << c.v << ", " << c.attribute << ", " << c.k;
}

TEST(TraitScale, RatingsSurviveTheRoundTrip) {
  const i32 traits[6] = {140, 198, 243, 283, 331, 398};
  for (i8 r = 0; r <= 5; ++r) {
    EXPECT_EQ(INT_RatingToTrait(r), traits[r]);
    EXPECT_EQ(INT_TraitToRating(INT_RatingToTrait(r)), r);
  }
  EXPECT_EQ(INT_RatingToTrait(6), 511);
  EXPECT_EQ(INT_RatingToTrait(-1), 511);
  EXPECT_EQ(INT_TraitToRating(511), 5);
  struct Case {
    i32 v;
    i8 rating;
  };
  const Case limits[] = {{-20, 0}, {162, 0}, {163, 1}, {214, 1}, {215, 2}, {256, 2},
                         {257, 3}, {298, 3}, {299, 4}, {350, 4}, {351, 5}};
  for (const Case& c : limits) EXPECT_EQ(INT_TraitToRating(c.v), c.rating) << c.v;
}

TEST(TraitScale, PenetrationChance) {
  struct Case {
    i32 p, a, chance;
  };
  const Case cases[] = {
      {0, 10, 0},    {-5, 0, 0},     {100, 100, 64}, {50, 100, 0},   {90, 100, 13},
      {88, 100, 2},  {87, 100, 0},   {120, 100, 93}, {150, 100, 128}, {200, 100, 128},
      {1, 0, 128},   {400, 511, 0},  {511, 400, 102},
  };
  for (const Case& c : cases)
    EXPECT_EQ(INT_PenetrationChance(c.p, c.a), c.chance) << c.p << ", " << c.a;
}

TEST(TraitScale, ReduceLevelBy) {
  EXPECT_EQ(INT_ReduceLevelBy(300, 260), 41);  // 90 - 71 * 90 / 128
  EXPECT_EQ(INT_ReduceLevelBy(500, 500), 1);   // 127 - 16129 / 128
  EXPECT_EQ(INT_ReduceLevelBy(300, 0), 90);
  EXPECT_EQ(INT_ReduceLevelBy(10, 500), 0);
}

TEST(TraitScale, TeamLeaderRank) {
  static Soldier soldiers[3] = {};
  soldiers[1].rank = 3;
  soldiers[1].attrL = 310;
  Soldier* const savedSoldiers = g_soldiers[2];
  const i16 savedCount = g_soldierCount[2];
  g_soldiers[2] = soldiers;
  g_soldierCount[2] = 3;

  static Team team = {};
  team.player = 2;
  team.teamKind = 4;
  team.leaderMember = 1;
  u8 rank = 0;
  i32 leadership = 0;
  EXPECT_TRUE(INT_TeamLeaderRank(&team, &rank, &leadership));
  EXPECT_EQ(rank, 3);
  EXPECT_EQ(leadership, 310);

  EXPECT_FALSE(INT_TeamLeaderRank(nullptr, &rank, &leadership));
  team.leaderMember = 0xFFFF;  // no leader
  EXPECT_FALSE(INT_TeamLeaderRank(&team, &rank, &leadership));
  team.leaderMember = 3;  // past the player's soldiers
  EXPECT_FALSE(INT_TeamLeaderRank(&team, &rank, &leadership));
  team.leaderMember = 1;
  team.teamKind = 0xFFFFFFFFu;  // kind -1
  EXPECT_FALSE(INT_TeamLeaderRank(&team, &rank, &leadership));

  g_soldiers[2] = savedSoldiers;
  g_soldierCount[2] = savedCount;
}

}  // namespace
