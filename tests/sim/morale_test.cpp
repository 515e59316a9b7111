// Morale bands, fatigue, the force ratio and suppression of soldiers under fire.
#include "team_fixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using team_test::TeamWorld;
using team_test::TileAt;

// Generator draws that lead from seed `from` to seed `to` (-1 past 64).
i32 DrawsBetween(i32 from, i32 to) {
  const i32 saved = Rand_GetSeed();
  Rand_SetSeed(from);
  i32 n = 0;
  while (Rand_GetSeed() != to && n <= 64) {
    Rand_Next();
    ++n;
  }
  Rand_SetSeed(saved);
  return n > 64 ? -1 : n;
}

// A seed whose second trait die (draws 3 and 4) is at least 384 when `high`, else below.
i32 SeedWithSecondDie(bool high) {
  for (i32 seed = 1; seed < 10000; ++seed) {
    Rand_SetSeed(seed);
    COM_RollDice512();
    const bool isHigh = COM_RollDice512() >= 384;
    if (isHigh == high) return seed;
  }
  return -1;
}

i32 CountOf(const std::string& text, const std::string& part) {
  i32 n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class MoraleWorld : public TeamWorld {
 protected:
  void SetUp() override {
    TeamWorld::SetUp();
    g_simHooks.clear();
    g_lastSuppressionMessageTime = 0;
    // A terrain for the stance values refreshed when a suppression changes.
    terrain_.assign(1, ElementType{});
    g_elementTypes = terrain_.data();
    g_elementTypeCount = 1;
  }
  void TearDown() override {
    g_simHooks.clear();
    g_lastSuppressionMessageTime = 0;
    g_elementTypes = nullptr;
    g_elementTypeCount = 0;
    TeamWorld::TearDown();
  }
  std::vector<ElementType> terrain_;
  // A soldier of a two-man foot team under a region threat of `threat` from direction 0,
  // with no cover of his own and no morale to speak of.
  Soldier& UnderFire(Team& team, i32 threat) {
    Soldier& s = AddMember(team, 0, 0, 4, 4);
    Soldier& other = AddMember(team, 1, 1, 4, 4);
    s.suppression = other.suppression = 1;
    MTile& region = MTileAt(s.tile);
    region.threat[0] = static_cast<i16>(threat);
    region.threatDirections[0] = 1;
    return s;
  }
};

class Suppression : public MoraleWorld {};

// ---------------------------------------------------------------------------
// The morale band

struct BandCase {
  const char* name;
  i32 morale;
  i32 forceMorale;
  i32 band;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class MoraleBand : public MoraleWorld, public ::testing::WithParamInterface<BandCase> {};

TEST_P(MoraleBand, FromTeamMoraleAndHalfTheForceMorale) {
  const BandCase& c = GetParam();
  Team& team = MakeTeam(0);
  team.morale = c.morale;
  g_forceMorale[0] = c.forceMorale;
  EXPECT_EQ(COM_TeamMoraleBand(&team), c.band);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoraleBand,
    ::testing::Values(BandCase{"m300_f100_is_350", 300, 100, 4}, BandCase{"m256_f0", 256, 0, 6},
                      BandCase{"m257_f0", 257, 0, 5}, BandCase{"m340_f0", 340, 0, 5},
                      BandCase{"m341_f0", 341, 0, 4}, BandCase{"m384_f0", 384, 0, 4},
                      BandCase{"m385_f0", 385, 0, 3}, BandCase{"m300_f425_is_512", 300, 425, 3},
                      BandCase{"m300_f427_is_513", 300, 427, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Fatigue

struct FatigueCase {
  const char* name;
  i32 fatigue;
  i32 exertion;
  i32 hardestAction;
  i32 expected;
};
void PrintTo(const FatigueCase& c, std::ostream* os) { *os << c.name; }

class Fatigue : public MoraleWorld, public ::testing::WithParamInterface<FatigueCase> {};

TEST_P(Fatigue, ExertionThenRecoveryByTheHardestAction) {
  const FatigueCase& c = GetParam();
  Team& team = MakeTeam(0);
  Soldier& s = AddMember(team, 0, 0);
  s.fatigue = c.fatigue;
  s.exertion = c.exertion;
  s.hardestAction = c.hardestAction;
  EXPECT_EQ(COM_UpdateFatigue(&s), c.expected);
  EXPECT_EQ(s.fatigue, c.expected);
  EXPECT_EQ(s.exertion, 0);
  EXPECT_EQ(s.hardestAction, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fatigue,
    ::testing::Values(
        // 0 + 512 * 10 / 512 = 10; resting then takes 10 * 10 / 512 = 0.
        FatigueCase{"exertion80_on_0_rested", 0, 80, 1, 10},
        FatigueCase{"exertion80_on_0_unrested", 0, 80, 0, 10},
        // 300 - 300 * 10 / 512 = 295.
        FatigueCase{"rest_recovers_10_512ths", 300, 0, 1, 295},
        // 300 - 300 * 5 / 512 = 298, for actions 2..18.
        FatigueCase{"walk_recovers_5", 300, 0, 2, 298}, FatigueCase{"action18", 300, 0, 18, 298},
        // 511 - 511 * 10 / 512 = 502; 511 - 511 * 5 / 512 = 507.
        FatigueCase{"worn_out_resting", 511, 0, 1, 502},
        FatigueCase{"worn_out_walking", 511, 0, 2, 507},
        FatigueCase{"action19_recovers_nothing", 300, 0, 19, 300},
        // 100 + 412 * 50 / 512 = 140, then 140 - 140 * 5 / 512 = 139.
        FatigueCase{"exertion400_walking", 100, 400, 5, 139}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The force ratio

struct RatioCase {
  const char* name;
  i16 ownMembers;
  i16 enemyMembers;
  u32 outnumber;    // the countdowns after the assessment has counted them down
  u32 outnumbered;
  i32 stress;
};
void PrintTo(const RatioCase& c, std::ostream* os) { *os << c.name; }

class ForceRatio : public MoraleWorld, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(ForceRatio, SetsTheCausesFromOwnAgainstEnemyStrength) {
  const RatioCase& c = GetParam();
  // Strength of a team on the same tile: members x 256 / 256; each sum starts at 1.
  Team& own = MakeTeam(0);
  own.tile = TileAt(2, 2);
  own.avgExperience = 256;
  for (i32 i = 0; i < c.ownMembers; ++i) AddMember(own, i, i).suppression = 1;
  Team& enemy = MakeTeam(0, 0, 1);
  enemy.tile = TileAt(2, 2);
  enemy.avgExperience = 256;
  enemy.memberCount = c.enemyMembers;
  own.stressWord = (5u << 8) | (5u << 4);  // both stale causes from before
  g_armourEdge[0] = 0;
  const i32 stress = COM_AssessThreats(&own);
  EXPECT_EQ((own.stressWord >> 8) & 7, c.outnumber);
  EXPECT_EQ((own.stressWord >> 4) & 7, c.outnumbered);
  EXPECT_EQ(stress, c.stress);
  EXPECT_EQ(own.stress, c.stress);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForceRatio,
    ::testing::Values(
        // 3 against 3: neither cause is set, the old ones only count down: 0 + 100 for
        // Outnumbered, then 100 - 100 x 100 / 512 = 81 for Outnumber; / 5 = 16.
        RatioCase{"even_3_3", 2, 2, 4, 4, 16},
        // 4 x 0.75 = 3 is not above 3, 4 is not below 2.25.
        RatioCase{"own_4_3_within_a_quarter", 3, 2, 4, 4, 16},
        // 6 x 0.75 = 4.5 > 3: Outnumber 3, counted down to 2.
        RatioCase{"own_6_3", 5, 2, 2, 0, 0},
        // 7 x 0.5 = 3.5 > 3: Outnumber 7, counted to 6.
        RatioCase{"own_7_3", 6, 2, 6, 0, 0},
        // 3 < 6 x 0.75: Outnumbered 3; base 150, + 362 x 100 / 512 = 220; / 5 = 44.
        RatioCase{"enemy_6_3", 2, 5, 0, 2, 44},
        // 7 x 0.5 > 3: Outnumbered 7; base 300, + 212 x 100 / 512 = 341; / 5 = 68.
        RatioCase{"enemy_7_3", 2, 6, 0, 6, 68}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForceRatio, ContactFromOppositeSidesEncircles) {
  struct Case {
    u8 contactMask;
    u32 encircled;  // after its own count
    i32 stress;
  };
  const Case cases[] = {
      {0x11, 2, 60},  // 0 and 4: 0 + 512 x 300 / 512 = 300; / 5
      {0x09, 2, 60},  // 0 and 3
      {0x21, 2, 60},  // 0 and 5
      {0x05, 0, 0},   // 0 and 2: a flank, not a ring
      {0x41, 0, 0},   // 0 and 6
  };
  for (const Case& c : cases) {
    Team& own = MakeTeam(0);
    own.avgExperience = 256;
    for (i32 i = 0; i < 2; ++i) AddMember(own, i, i).suppression = 1;
    Team& enemy = MakeTeam(0, 0, 1);
    enemy.avgExperience = 256;
    enemy.memberCount = 2;  // 3 against 3
    g_armourEdge[0] = 0;
    own.contactMask = c.contactMask;
    EXPECT_EQ(COM_AssessThreats(&own), c.stress) << int(c.contactMask);
    EXPECT_EQ((own.stressWord >> 14) & 3, c.encircled) << int(c.contactMask);
  }
}

TEST_F(ForceRatio, ArmouredTeamOnTheSameSpotCountsTheSeersPoints) {
  Team& seer = MakeTeam(0);
  seer.pointValue = 30;
  Team& tank = MakeTeam(0, 1, 1);
  tank.vehicle = 0;
  tank.memberCount = 4;
  tank.avgExperience = 128;  // 4 x 128 / 256 = 2
  EXPECT_EQ(COM_TeamStrengthSeen(&seer, &tank), 2 + 30 + 5);
  tank.vehicle = 255;
  EXPECT_EQ(COM_TeamStrengthSeen(&seer, &tank), 2);
}

// ---------------------------------------------------------------------------
// Suppression

struct StunCase {
  const char* name;
  bool tank;
  u32 hold;
  u8 expected;
};
void PrintTo(const StunCase& c, std::ostream* os) { *os << c.name; }

class StunnedRecovery : public Suppression, public ::testing::WithParamInterface<StunCase> {};

TEST_P(StunnedRecovery, WhenTheHoldRunsOut) {
  const StunCase& c = GetParam();
  Team& team = c.tank ? MakeTeam(0, 1) : MakeTeam(0);
  if (c.tank) team.vehicle = 0;
  Soldier& s = UnderFire(team, 0);
  s.suppression = 5;
  s.stateDetail = c.hold;
  Rand_SetSeed(7);
  COM_UpdateSuppression(&s, 0);
  EXPECT_EQ(s.suppression, c.expected);
  EXPECT_EQ(s.stateDetail & 15, c.hold - 1);
  // Only the contest's two dice.
  EXPECT_EQ(DrawsBetween(7, Rand_GetSeed()), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StunnedRecovery,
    ::testing::Values(StunCase{"foot_soldier_to_cowered", false, 1, 4},
                      StunCase{"tank_crewman_to_good", true, 1, 1},
                      StunCase{"foot_soldier_held", false, 2, 5},
                      StunCase{"tank_crewman_held", true, 3, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Suppression, HeroicSoldiersAndQuietRegionsOnlyRecover) {
  struct Case {
    i8 moraleState;
    i32 threat;
    u32 hold;
    u8 expected;
  };
  const Case cases[] = {
      {5, 512, 0, 1},  // Heroic under the heaviest fire
      {6, 512, 0, 1},
      {7, 512, 0, 1},
      {4, 0, 0, 1},    // Normal, no threat
      {5, 512, 2, 3},  // the hold keeps him Pinned one more update
  };
  for (const Case& c : cases) {
    Team& team = MakeTeam(0);
    Soldier& s = UnderFire(team, c.threat);
    s.moraleState = c.moraleState;
    s.suppression = 3;
    s.stateDetail = c.hold;
    COM_UpdateSuppression(&s, 0);
    EXPECT_EQ(s.suppression, c.expected) << int(c.moraleState) << " " << c.threat;
    EXPECT_EQ(s.stateDetail & 15, c.hold ? c.hold - 1 : 0u);
  }
}

TEST_F(Suppression, TakesTheTeamStressOnlyWhenAsked) {
  Team& team = MakeTeam(0);
  Soldier& s = UnderFire(team, 0);
  team.stress = 222;
  s.stress = 10;
  COM_UpdateSuppression(&s, 0);
  EXPECT_EQ(s.stress, 10);
  COM_UpdateSuppression(&s, 1);
  EXPECT_EQ(s.stress, 222);
}

struct MessageCase {
  const char* name;
  bool cowering;         // the contest ends 6 (else 5)
  u8 suppressionBefore;  // of the soldier
  u8 otherSuppression;   // of his team mate
  u8 contact;
  u32 level;             // message level before
  i32 lastTime;
  i32 clock;
  bool message;
  u32 levelAfter;
  u8 suppressionAfter;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class PinnedMessage : public Suppression, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(PinnedMessage, ComesOncePerHundredUnitsWhenTheTeamIsPinned) {
  const MessageCase& c = GetParam();
  Team& team = MakeTeam(0);
  // No morale against a threat of 512: the contest is 6 when the threat's die is below
  // 384, else 5.
  Soldier& s = UnderFire(team, 512);
  s.suppression = c.suppressionBefore;
  SoldierNo(1).suppression = c.otherSuppression;
  team.contactMask = c.contact;
  team.stressWord = c.level << 28;
  g_lastSuppressionMessageTime = c.lastTime;
  g_battleClock = c.clock;
  const i32 seed = SeedWithSecondDie(!c.cowering);
  ASSERT_GT(seed, 0);
  Rand_SetSeed(seed);
  COM_UpdateSuppression(&s, 0);
  EXPECT_EQ(s.suppression, c.suppressionAfter);
  EXPECT_EQ(s.stateDetail & 15, c.cowering ? 14u : 6u);
  const std::string cue = c.cowering ? "\" 2 6\n" : "\" 2 5\n";
  EXPECT_EQ(CountOf(g_simHooks, "hook INT_TeamMessage"), c.message ? 1 : 0) << g_simHooks;
  if (c.message) {
    EXPECT_EQ(CountOf(g_simHooks, cue), 1) << g_simHooks;
    EXPECT_EQ(g_lastSuppressionMessageTime, c.clock);
  } else {
    EXPECT_EQ(g_lastSuppressionMessageTime, c.lastTime);
  }
  EXPECT_EQ(team.stressWord >> 28, c.levelAfter);
  EXPECT_EQ(DrawsBetween(seed, Rand_GetSeed()), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PinnedMessage,
    ::testing::Values(
        // The team mate's Cowered counts 2, the member count is 2.
        MessageCase{"pinned_reported", false, 1, 4, 1, 0, 0, 101, true, 4, 3},
        MessageCase{"pinned_within_100_units", false, 1, 4, 1, 0, 1, 101, false, 4, 3},
        MessageCase{"pinned_just_past_100_units", false, 1, 4, 1, 0, 1, 102, true, 4, 3},
        MessageCase{"pinned_team_already_told", false, 1, 4, 1, 4, 0, 500, false, 4, 3},
        // Score 1 of 2: pinned without a word; no contact: the level stays.
        MessageCase{"pinned_score_below_members", false, 1, 3, 1, 0, 0, 500, false, 0, 3},
        MessageCase{"pinned_without_contact", false, 1, 4, 0, 0, 0, 500, false, 0, 3},
        MessageCase{"already_pinned", false, 3, 4, 1, 0, 0, 500, false, 0, 3},
        // His own Pinned 1 and the mate's 2: 3 > 2.
        MessageCase{"cowering_reported", true, 3, 4, 1, 4, 0, 101, true, 15, 4},
        MessageCase{"cowering_within_100_units", true, 3, 4, 1, 0, 50, 150, false, 15, 4},
        MessageCase{"cowering_after_the_cowering_word", true, 3, 4, 1, 5, 0, 500, false, 15, 4},
        // 1 + 1 is not above 2.
        MessageCase{"cowering_score_equal_members", true, 3, 3, 1, 0, 0, 500, false, 0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Suppression, MessageLevelWearsOffOutOfContactWithNobodyPinned) {
  Team& team = MakeTeam(0);
  Soldier& s = UnderFire(team, 0);
  team.stressWord = 15u << 28;
  COM_UpdateSuppression(&s, 0);
  EXPECT_EQ(team.stressWord >> 28, 14u);
  team.contactMask = 4;
  COM_UpdateSuppression(&s, 0);
  EXPECT_EQ(team.stressWord >> 28, 14u);
  team.contactMask = 0;
  SoldierNo(1).suppression = 3;
  COM_UpdateSuppression(&s, 0);
  EXPECT_EQ(team.stressWord >> 28, 14u);
}

TEST_F(Suppression, TiredRestingTeamOnTheRunAsksToDecideAgain) {
  struct Case {
    i32 avgFatigue;
    u32 legMode;
    u32 order;
    u32 reaction;
    bool redecide;
  };
  const Case cases[] = {
      {341, 1, 18, 0, true},  {340, 1, 18, 0, false}, {400, 0, 18, 0, false},
      {400, 1, 14, 0, false}, {400, 1, 18, 2, false},
  };
  for (const Case& c : cases) {
    Team& team = MakeTeam(0);
    Soldier& s = UnderFire(team, 0);
    s.legMode = c.legMode;  // one of two members resting is half the team
    team.avgFatigue = c.avgFatigue;
    team.givenOrder.kind = c.order;
    team.stressWord = c.reaction << 24;
    COM_UpdateSuppression(&s, 0);
    EXPECT_EQ((team.stressWord >> 23) & 1, c.redecide ? 1u : 0u)
        << c.avgFatigue << " " << c.legMode << " " << c.order << " " << c.reaction;
  }
}

// ---------------------------------------------------------------------------
// The team's morale reaction

// A seed whose first two trait dice (draws 1..4) are both at least 200, against values of
// 100 both grade 2: the contest is even (3). The third die (draws 5 and 6) is at most
// 125 when `lowThird`, else above.
i32 SeedForEvenContest(bool lowThird) {
  for (i32 seed = 1; seed < 100000; ++seed) {
    Rand_SetSeed(seed);
    if (COM_RollDice512() < 200 || COM_RollDice512() < 200) continue;
    if ((COM_RollDice512() <= 125) == lowThird) return seed;
  }
  return -1;
}

struct ReactionCase {
  const char* name;
  i32 forceMorale;  // 826: 100 + 413 = 513, band 0; else band 6
  bool lowThird;
  bool halts;
  i32 draws;
};
void PrintTo(const ReactionCase& c, std::ostream* os) { *os << c.name; }

class AssaultHalt : public Suppression, public ::testing::WithParamInterface<ReactionCase> {
 protected:
  // An assaulting team on a vehicle (its morale stays as set) under a region threat of
  // 30 with resolve 100 against pressure 150 - 50 (no contact) = 100.
  Team& Assaulting() {
    Team& team = MakeTeam(0);
    team.status = 6;
    team.tile = team.goalTile = TileAt(1, 1);
    team.morale = 100;
    team.stress = 150;
    team.exposure = 2;
    team.givenOrder.kind = 19;
    team.runOrder.kind = 19;
    team.runOrder.serial = 40;
    team.commandValue = 0;
    team.peakCommandValue = 3;
    MTileAt(team.tile).threat[0] = 30;
    return team;
  }
};

TEST_P(AssaultHalt, EvenContestHaltsUnlessTheBandSoftensIt) {
  const ReactionCase& c = GetParam();
  Team& team = Assaulting();
  g_forceMorale[0] = c.forceMorale;
  const i32 seed = SeedForEvenContest(c.lowThird);
  ASSERT_GT(seed, 0);
  Rand_SetSeed(seed);
  COM_UpdateTeamState(&team);
  if (c.halts) {
    EXPECT_EQ(team.runOrder.kind, 12u);
    EXPECT_EQ(team.runOrder.tile, team.tile);
    EXPECT_EQ(team.runOrder.targetTeam, 0xFFFF);
    EXPECT_EQ(team.runOrder.serial, 41u);
    EXPECT_EQ(team.stressFlag, 1);
    EXPECT_EQ(team.peakCommandValue, 0);
    EXPECT_EQ(CountOf(g_simHooks, "\" 2 29\n"), 1) << g_simHooks;
    EXPECT_EQ(CountOf(g_simHooks, "hook INT_ReportOrderResult 0:0 6"), 1) << g_simHooks;
    // Countdown 3, then perhaps one less by the second countdown draw.
    const u32 countdown = (team.stressWord >> 24) & 15;
    EXPECT_TRUE(countdown == 3 || countdown == 2) << countdown;
  } else {
    EXPECT_EQ(team.runOrder.kind, 19u);
    EXPECT_EQ(team.runOrder.serial, 40u);
    EXPECT_EQ(team.peakCommandValue, 3);
    EXPECT_EQ(CountOf(g_simHooks, "hook INT_TeamMessage"), 0) << g_simHooks;
  }
  EXPECT_EQ(DrawsBetween(seed, Rand_GetSeed()), c.draws);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssaultHalt,
    ::testing::Values(
        // Band 6 is never below 3: no band dice; the countdown's two draws (mod 9 < 0 fails).
        ReactionCase{"band6_no_band_dice", 0, true, true, 6},
        // Band 0 < 3: dice above 100 x 5 / 4 keep the halt.
        ReactionCase{"band0_dice_high", 826, false, true, 8},
        // Dice at most 125: r becomes 0, no reaction and no countdown.
        ReactionCase{"band0_dice_low", 826, true, false, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssaultHalt, ReportedAgainWhileTheReactionRuns) {
  Team& team = Assaulting();
  team.stressWord = 5u << 24;
  const i32 seed = SeedForEvenContest(true);
  Rand_SetSeed(seed);
  COM_UpdateTeamState(&team);
  EXPECT_EQ(CountOf(g_simHooks, "\" 2 29\n"), 1) << g_simHooks;
  EXPECT_EQ(team.runOrder.kind, 12u);
  team.runOrder.kind = team.givenOrder.kind = 19;  // the order result may have changed it
  Rand_SetSeed(seed);
  COM_UpdateTeamState(&team);
  EXPECT_EQ(CountOf(g_simHooks, "\" 2 29\n"), 2) << g_simHooks;
}

TEST_F(AssaultHalt, LeadersCommandBringsTheCountdownDownWithOneDraw) {
  Team& team = Assaulting();
  team.givenOrder.kind = 12;  // no halt: only the countdown
  team.stressWord = 4u << 24;
  team.commandValue = 9;  // any draw mod 9 is below it
  team.stress = 0;        // no pressure: the contest ends 0..2, no reaction
  Rand_SetSeed(3);
  COM_UpdateTeamState(&team);
  EXPECT_EQ((team.stressWord >> 24) & 15, 3u);
  // The contest's two dice (band 6: no band dice), then one countdown draw.
  EXPECT_EQ(DrawsBetween(3, Rand_GetSeed()), 5);
}

TEST_F(AssaultHalt, CountdownWaitsInContactOrAwayFromTheGoal) {
  struct Case {
    u8 contact;
    u32 goal;
    u32 countdown;
    bool counts;
  };
  const Case cases[] = {
      {1, TileAt(1, 1), 4, false},
      {0, TileAt(11, 11), 4, false},
      {0, TileAt(11, 11), 1, true},  // the last count needs no nearness
  };
  for (const Case& c : cases) {
    Team& team = Assaulting();
    team.givenOrder.kind = 12;
    team.contactMask = c.contact;
    team.goalTile = c.goal;
    team.stressWord = c.countdown << 24;
    team.commandValue = 9;
    team.stress = 0;
    COM_UpdateTeamState(&team);
    EXPECT_EQ((team.stressWord >> 24) & 15, c.counts ? c.countdown - 1 : c.countdown)
        << int(c.contact) << " " << c.goal;
  }
}

TEST_F(AssaultHalt, CalmHiddenTeamIsNotEvenlyMatched) {
  // Stress 0, hidden and out of contact: pressure 0 - 100 - 50 is held at 0, and resolve
  // 400 against it ends 0..2, so the assault goes on (and no complaint is written).
  Team& team = Assaulting();
  team.morale = 400;
  team.stress = 0;
  team.exposure = 0;
  g_errorText[0] = '\0';
  for (i32 seed = 1; seed <= 20; ++seed) {
    Rand_SetSeed(seed);
    COM_UpdateTeamState(&team);
    EXPECT_EQ(team.runOrder.kind, 19u) << seed;
  }
  EXPECT_STREQ(g_errorText, "");
}

// ---------------------------------------------------------------------------
// Morale states

TEST_F(Suppression, BerserkLeaderHoldsUpAPanickySoldierInCover) {
  struct Case {
    u32 legMode;
    i8 expected;
    u32 holdAfter;
  };
  // attrI 511 against stress 1 ends 0 or 1 (below 2): the recovery to Normal, hold 3 then
  // one less; out of cover nothing changes.
  const Case cases[] = {{5, 4, 2}, {0, 2, 0}};
  for (const Case& c : cases) {
    Team& team = MakeTeam(0);
    Soldier& s = UnderFire(team, 0);
    Soldier& leader = SoldierNo(1);
    leader.moraleState = 7;
    team.leaderMember = 1;
    s.moraleState = 2;
    s.legMode = c.legMode;
    s.stress = 1;
    s.attrI = 511;
    s.stateDetail = 0;
    Rand_SetSeed(1);
    COM_UpdateMoraleState(&s);
    EXPECT_EQ(s.moraleState, c.expected) << c.legMode;
    EXPECT_EQ((s.stateDetail >> 4) & 15, c.holdAfter) << c.legMode;
    // The state contest and the attrI contest, two dice each; no text.
    EXPECT_EQ(DrawsBetween(1, Rand_GetSeed()), 8);
    EXPECT_EQ(CountOf(g_simHooks, "hook INT_TeamMessage"), 0) << g_simHooks;
  }
}

TEST_F(Suppression, VehicleCrewAndStunnedSoldiersKeepTheirState) {
  Team& tank = MakeTeam(0, 1);
  tank.vehicle = 0;
  Soldier& crewman = UnderFire(tank, 0);
  crewman.moraleState = 2;
  Rand_SetSeed(1);
  COM_UpdateMoraleState(&crewman);
  EXPECT_EQ(crewman.moraleState, 2);
  Team& team = MakeTeam(1);
  Soldier& stunned = AddMember(team, 0, 5);
  stunned.suppression = 5;
  stunned.moraleState = 2;
  stunned.stateDetail = 2u << 4;
  COM_UpdateMoraleState(&stunned);
  EXPECT_EQ(stunned.moraleState, 2);
  EXPECT_EQ(stunned.stateDetail, 2u << 4);
  EXPECT_EQ(Rand_GetSeed(), 1);
}

}  // namespace
