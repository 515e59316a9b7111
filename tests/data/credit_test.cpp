// Soldier credit: scores, awards, wounds, experience and morale from what the soldier did
// and his side's outcome, and his record in the debriefing table. Expected values are
// worked by hand through the trait rule v + ((512 - v) p >> 9), v - (v |p| >> 9).
#include "aftermath_fixture.h"

#include <ostream>

namespace {

using aftermath_test::Aftermath;
using aftermath_test::kSquad;

struct CreditCase {
  const char* name;
  u32 state;
  i16 outcome;
  u16 vehicleKills;  // class 1: 10 points each
  i16 merits;        // 2 points each
  i16 breaks;        // -2 points each
  i16 careerScore;
  i32 earlierAwards4;  // of the lowest award, 10 each
  i32 attrE, attrI, attrBM;
  u32 health;
  i8 rank;
  // Expected:
  i32 award;  // the award won, -1 none
  i16 careerAfter;
  i32 attrEAfter, attrBMAfter;
  u8 gone;
  i32 wounds;
};
void PrintTo(const CreditCase& c, std::ostream* os) { *os << c.name; }

class Credit : public Aftermath, public ::testing::WithParamInterface<CreditCase> {};

TEST_P(Credit, ScoresAwardsAndAttributes) {
  const CreditCase& c = GetParam();
  Team& team = AddTeam(0, kSquad);
  AddSoldier(team);  // a team mate who did nothing
  Soldier& s = AddSoldier(team);
  s.state = c.state;
  s.vehicleKillsClass1 = c.vehicleKills;
  s.meritCount = c.merits;
  s.breakCount = c.breaks;
  s.careerScore = c.careerScore;
  s.awards[4] = c.earlierAwards4;
  s.attrE = c.attrE;
  s.attrI = c.attrI;
  s.attrBM = c.attrBM;
  s.health = c.health;
  s.rank = c.rank;
  SCN_CreditSoldier(g_battle, &s, c.outcome);
  for (i32 k = 0; k < 4; ++k) EXPECT_EQ(s.awards[k], k == c.award ? 1 : 0) << "award " << k;
  EXPECT_EQ(s.awards[4], c.earlierAwards4 + (c.award == 4 ? 1 : 0));
  EXPECT_EQ(s.careerScore, c.careerAfter);
  EXPECT_EQ(s.attrE, c.attrEAfter);
  EXPECT_EQ(s.attrBM, c.attrBMAfter);
  EXPECT_EQ(s.woundCount, c.wounds);
  EXPECT_EQ(s.career[0], c.vehicleKills);
  EXPECT_EQ(s.career[6], static_cast<u16>(c.breaks));
  EXPECT_EQ(s.career[7], 0);  // the caller counts the battle
  const DebriefSoldier& d = g_debriefSoldiers[0][1];
  EXPECT_EQ(d.gone, c.gone);
  EXPECT_EQ(d.part.attrBM, c.attrBMAfter);
  EXPECT_EQ(d.part.careerScore, c.careerAfter);
}

// Morale: BM moved by trunc(10 f + 5 X), then by 5 X (X >= 0) or 10 X (X < 0, rank below 8).
INSTANTIATE_TEST_SUITE_P(
    Soldiers, Credit,
    ::testing::Values(
        // f 0.5, X 0: BM by 5 only; E of rating 0 without action stays.
        CreditCase{"IdleFromZero", 1, 1, 0, 0, 0, 0, 0, 100, 0, 0, 1, 0, -1, 0, 100, 5, 0, 0},
        CreditCase{"IdleFromMiddle", 1, 1, 0, 0, 0, 0, 0, 100, 0, 256, 1, 0, -1, 0, 100, 258, 0, 0},
        // State 4 keeps the whole outcome: f 1, X 1, career score 1; BM 0 -> 15 -> 19.
        CreditCase{"WholeOutcome", 4, 1, 0, 0, 0, 0, 0, 300, 0, 0, 1, 0, -1, 1, 300, 19, 0, 0},
        // X 12, C 18 + 12 = 30: award 2 (23). E 300 -> 324; BM 200 -> 236 -> 268 -> 296.
        CreditCase{"AwardTwo", 1, 0, 1, 1, 0, 18, 0, 300, 0, 200, 1, 0, 2, 18, 324, 296, 0, 0},
        // X 10 and C 10 meet the lowest threshold exactly: award 4. E 300 -> 320; BM 200 ->
        // 230 -> 257 -> 281.
        CreditCase{"ThresholdMetExactly", 1, 0, 1, 0, 0, 0, 0, 300, 0, 200, 1, 0, 4, 0, 320, 281, 0, 0},
        // Earlier awards of 20 take 10 off the 30: award 3 (15).
        CreditCase{"EarlierAwardsCount", 1, 0, 1, 1, 0, 18, 2, 300, 0, 200, 1, 0, 3, 18, 324, 296, 0, 0},
        // State 2: X 24 and C 60 halve to 12 and 30, award 2, not award 0.
        CreditCase{"HalfCredit", 2, 0, 2, 2, 0, 36, 0, 300, 0, 200, 1, 0, 2, 36, 324, 296, 0, 0},
        // Captured: X 10 would win award 4; gone instead. BM and E stay.
        CreditCase{"CapturedIsGone", 33, 0, 1, 0, 0, 0, 0, 300, 0, 200, 1, 0, -1, 0, 300, 200, 1, 0},
        // X -2, rank 3: BM 200 -> 197 -> 190; rank 9 keeps 197.
        CreditCase{"BrokeLowRank", 1, 0, 0, 0, 1, 0, 0, 300, 0, 200, 1, 3, -1, 0, 300, 190, 0, 0},
        CreditCase{"BrokeHighRank", 1, 0, 0, 0, 1, 0, 0, 300, 0, 200, 1, 9, -1, 0, 300, 197, 0, 0},
        // Wounded: the team saw action, E 100 (rating 0) becomes 163; no new wound.
        CreditCase{"ActionLiftsToRatingOne", 1, 0, 0, 0, 0, 0, 0, 100, 0, 200, 2, 0, -1, 0, 163, 200, 0, 0},
        // E 180 (rating 1) becomes 215.
        CreditCase{"ActionLiftsToRatingTwo", 1, 0, 0, 0, 0, 0, 0, 180, 0, 200, 2, 0, -1, 0, 215, 200, 0, 0},
        // Incapacitated: a wound.
        CreditCase{"IncapacitatedIsAWound", 1, 0, 0, 0, 0, 0, 0, 100, 0, 200, 3, 0, -1, 0, 163, 200, 0, 1},
        // I 300 (rating 4): E 100 + (412 x 80 >> 9) = 164.
        CreditCase{"IntelligenceTeaches", 1, 0, 0, 0, 0, 0, 0, 100, 300, 200, 1, 0, -1, 0, 164, 200, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Aftermath, ATeamThatTookNoPartIsRecordedUnchanged) {
  Team& team = AddTeam(0, kSquad);
  team.noMessages = 1;
  Soldier& s = AddSoldier(team);
  s.vehicleKillsClass1 = 3;
  s.attrBM = 200;
  s.health = 3;
  g_debriefSoldiers[0][0].gone = 1;
  SCN_CreditSoldier(g_battle, &s, 3);
  EXPECT_EQ(s.attrBM, 200);
  EXPECT_EQ(s.career[0], 0);
  EXPECT_EQ(s.worstHealth, 1);
  EXPECT_EQ(g_debriefSoldiers[0][0].gone, 0);
  EXPECT_EQ(g_debriefSoldiers[0][0].part.attrBM, 200);
  EXPECT_EQ(g_debriefSoldiers[0][0].part.soldierType, 0);
}

TEST_F(Aftermath, AFormerMemberCountsForTheTeam) {
  Team& team = AddTeam(0, kSquad);
  Soldier& s = AddSoldier(team);
  s.attrE = 100;
  Soldier& left = AddSoldier(team);
  left.infantryCasualtiesCaused = 1;
  team.formerMembers[1] = team.members[1];
  team.members[1] = aftermath_test::kNone;
  SCN_CreditSoldier(g_battle, &s, 0);
  EXPECT_EQ(s.attrE, 163);
}

}  // namespace
