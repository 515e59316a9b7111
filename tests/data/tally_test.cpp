// The end of a battle: the tallies of losses, the outcome every soldier is credited with,
// the result texts and a side's flight.
#include "aftermath_fixture.h"

#include <ostream>

namespace {

using aftermath_test::Aftermath;
using aftermath_test::kGunCrew;
using aftermath_test::kSquad;
using aftermath_test::kTank;
using aftermath_test::kTankCrew;
using aftermath_test::kTruck;

// Gathers a record's counters into one vector, so a single comparison covers them all and a
// mismatch prints the whole list. The lists it is compared with need exactly kTallyCounters
// elements, or the sizes alone make them differ.
std::vector<u16> Counters(const i32* record) {
  std::vector<u16> out;
  for (i32 k = 0; k < kTallyCounters; ++k) out.push_back(Tally_Get(record, k));
  return out;
}

TEST_F(Aftermath, TalliesCountTheLossesForTheOtherSide) {
  Team& squad = AddTeam(0, kSquad);
  Soldier& leader = AddSoldier(squad);  // slot 0: a marked kind
  leader.health = 4;
  AddSoldier(squad).health = 3;
  // `taken`, `slipped`, `driver` and `fled` are read after further Add calls, so adding an entry
  // must not move the ones already there.
  Soldier& taken = AddSoldier(squad);
  taken.state = 33;
  taken.health = 3;
  taken.lastTargetTeam = 0;  // held by a team: captured, not out of action
  Soldier& slipped = AddSoldier(squad);
  slipped.state = 33;  // no captor: not counted, and back to his kind
  Team& resting = AddTeam(0, kSquad);
  // A team with noMessages set adds nothing to the tallies: its man at health 4 would otherwise be
  // a ninth loss in the OPFOR list below.
  resting.noMessages = 1;
  AddSoldier(resting).health = 4;
  Soldier& dropped = AddSoldier(resting);
  dropped.health = 4;
  dropped.state = 0xFFFFFFFF;

  Team& burnt = AddTeam(0, kTankCrew);
  AddVehicle(burnt, kTank, 0).damageFlags = 8 | 16;
  Team& stuck = AddTeam(0, kTankCrew);
  AddVehicle(stuck, kTank, 0).damageFlags = 2;
  Team& taken_tank = AddTeam(0, kTankCrew);
  AddVehicle(taken_tank, kTank, 40).damageFlags = 4;  // MTile 4, where OPFOR stands
  Team& fled = AddTeam(0, kTankCrew);
  // An undamaged tank that fled is no loss. The tallies bring the team back to status 0 and its
  // driver from state 35 to his kind.
  fled.status = 2;
  AddVehicle(fled, kTank, 0);
  Soldier& driver = AddSoldier(fled);
  driver.state = 35;
  Team& lorry = AddTeam(0, kTankCrew);
  AddVehicle(lorry, kTruck, 0).damageFlags = 8;
  Team& gun = AddTeam(0, kGunCrew);
  AddVehicle(gun, kTruck, 40).damageFlags = 4;  // a gun left with the enemy near

  Team& enemy = AddTeam(1, kSquad);
  AddSoldier(enemy);
  AddSoldier(enemy).health = 4;
  // Column 1, row 1, side 1. With three MTiles to a row this is 1 + 1 * 3 = MTile 4, the one the
  // two vehicles at tile 40 need.
  Present(1, 1, 1);

  g_battle->resultRecords[1][kResultStartScore] = 77;
  // A leftover count that must be gone afterwards, while the start score of 77 in the same record
  // must survive: the tallies start from zero without wiping the whole record.
  Tally_Set(g_battle->resultRecords[1], kTallyKilled, 9);
  Location(0, 0, 0, 50);
  Battle_ComputeTallies(g_battle, true, true);

  // Side 0's eight losses go to record 1: the leader, the man at health 3, `taken`, `burnt`,
  // `stuck`, `taken_tank`, `lorry` and `gun`. Each has a counter to itself, so a loss counted
  // twice shows as a 2. Counter 0 stays 0 because the dead leader is of a marked kind; the dead
  // OPFOR man in slot 1 does land there, in record 0.
  const std::vector<u16> opfor = {0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0};
  const std::vector<u16> army = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Counters(g_battle->resultRecords[1]), opfor);
  EXPECT_EQ(Counters(g_battle->resultRecords[0]), army);
  EXPECT_EQ(g_battle->resultRecords[1][kResultStartScore], 77);
  EXPECT_EQ(g_battle->resultRecords[0][kResultScore], 5);  // the location held by nobody
  EXPECT_EQ(g_battle->resultRecords[1][kResultScore], 5);
  EXPECT_EQ(slipped.state, 2u);
  EXPECT_EQ(driver.state, 1u);  // his place in the crew is of kind 1
  EXPECT_EQ(fled.status, 0u);
  EXPECT_EQ(taken.state, 33u);
}

// With both flags false the fled team and its driver keep the status and state that the test above
// sees reset, and no holder codes are left allocated.
TEST_F(Aftermath, WithoutResultNobodyReturns) {
  Team& fled = AddTeam(0, kTankCrew);
  fled.status = 2;
  AddVehicle(fled, kTank, 0);
  Soldier& driver = AddSoldier(fled);
  driver.state = 33;
  Battle_ComputeTallies(g_battle, false, false);
  EXPECT_EQ(driver.state, 33u);
  EXPECT_EQ(fled.status, 2u);
  EXPECT_EQ(g_battle->holderCodes, nullptr);
}

// Counters are 16 bits wide, two to a word with the even one in the lower half. Thirteen of them
// fill words 0 to 5 and the lower half of word 6; adding and clearing must not touch anything
// beyond.
TEST_F(Aftermath, TallyCountersWrapAndLeaveTheOtherWords) {
  ResultRecord a{}, b{};
  for (i32 w = 0; w < 11; ++w) a[w] = b[w] = 0x01010101 * (w + 1);
  Tally_Set(a, 12, 0xFFFF);
  // 0xFFFF + 2 = 0x10001, of which the counter keeps 1. The carry must not reach the upper half of
  // word 6, which still reads 0x0707 at the end.
  Tally_Set(b, 12, 2);
  Tally_Set(a, 3, 40);
  Tally_Set(b, 3, 2);
  Tally_Add(a, b);
  EXPECT_EQ(Tally_Get(a, 12), 1);
  EXPECT_EQ(Tally_Get(a, 3), 42);
  EXPECT_EQ(Tally_Get(a, 2), 0x0202 + 0x0202);  // word 1's lower half, both records
  Tally_Clear(a);
  EXPECT_EQ(Counters(a), std::vector<u16>(13, 0));
  EXPECT_EQ(static_cast<u32>(a[6]) >> 16, 0x0707u);  // the two bytes after the counters
  for (i32 w = 7; w < 11; ++w) EXPECT_EQ(a[w], 0x01010101 * (w + 1));
}

// Locations valued and held as written ('A' Army, 'O' OPFOR, '-' nobody), one per MTile.
struct OutcomeCase {
  const char* name;
  i32 values[4];
  const char* holders;
  i16 army, opfor;
};
// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class Outcomes : public Aftermath, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcomes, EverySoldierIsCreditedWithHisSidesOutcome) {
  const OutcomeCase& c = GetParam();
  for (i32 i = 0; i < 4; ++i) {
    Location(i, i % 3, i / 3, c.values[i]);
    if (c.holders[i] != '-') Present(i % 3, i / 3, c.holders[i] == 'A' ? 0 : 1);
  }
  Soldier* men[2];
  for (i32 p = 0; p < 2; ++p) {
    Team& t = AddTeam(p, kSquad);
    men[p] = &AddSoldier(t);
    men[p]->state = 4;  // takes the whole outcome: careerScore moves by it
  }
  // He belongs to the Army team but is out of the battle, so he must not be credited with one: his
  // career[7] stays 0 while the other two men's rises to 1.
  Soldier& out = AddSoldier(g_teams[0][0]);
  out.state = 0xFFFFFFFF;
  // Concluding the battle takes over both the fortifications and the stream: it leaves the
  // pointers null, and the test releases neither itself.
  g_battle->fortifications[0] = new FortificationSet;
  g_battle->ordersStream = std::tmpfile();
  ASSERT_TRUE(Battle_ConcludeBattle(g_battle));
  EXPECT_EQ(g_battle->ordersStream, nullptr);
  EXPECT_EQ(men[0]->careerScore, c.army);
  EXPECT_EQ(men[1]->careerScore, c.opfor);
  EXPECT_EQ(men[0]->career[7], 1);
  EXPECT_EQ(men[1]->career[7], 1);
  EXPECT_EQ(out.career[7], 0);
  EXPECT_EQ(g_battle->fortifications[0], nullptr);
  EXPECT_EQ(g_pendingHooks, "");  // nothing of it is a stand-in any more
}

// The score credited is one less than the margin each case is named for: four gives 3, two gives
// 1, one gives 0. The losing side gets the same number negated.
INSTANTIATE_TEST_SUITE_P(
    Codes, Outcomes,
    ::testing::Values(OutcomeCase{"ArmyByFour", {200, 0, 0, 0}, "A---", 3, -3},
                      OutcomeCase{"ArmyByTwo", {200, 50, 100, 0}, "AO--", 1, -1},
                      OutcomeCase{"ArmyByOneIsNothing", {200, 100, 0, 0}, "AO--", 0, 0},
                      OutcomeCase{"OpforByTwo", {200, 50, 0, 0}, "OA--", -1, 1},
                      OutcomeCase{"NoLocations", {0, 0, 0, 0}, "----", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Only `fit` and `wounded` count as able: health 3, state 34 and soldier type 255 each rule a man
// out, which makes 2. The calls run from those that change nothing to the real flight, since a
// flight alters the states being counted.
TEST_F(Aftermath, AFleeingSideCountsItsAbleSoldiersAndLeaves) {
  Team& squad = AddTeam(0, kSquad);
  Soldier& fit = AddSoldier(squad);
  Soldier& wounded = AddSoldier(squad);
  wounded.health = 2;
  AddSoldier(squad).health = 3;
  AddSoldier(squad).state = 34;
  Team& tank = AddTeam(0, kTankCrew);
  AddVehicle(tank, kTank, 0);
  Soldier& crewman = AddSoldier(tank);
  crewman.soldierType = 255;
  AddSoldier(AddTeam(1, kSquad));

  // During set-up a flight is refused even when asked for in earnest: it returns 0 and changes
  // nothing.
  g_battleSettingUp = 1;
  EXPECT_EQ(Battle_FleeSide(g_battle, 0, true), 0);
  EXPECT_EQ(g_battle->status, 1);
  EXPECT_EQ(fit.state, 1u);
  g_battleSettingUp = 0;

  // With the last argument false the call just counts, leaving soldiers, teams and battle as they
  // were.
  EXPECT_EQ(Battle_FleeSide(g_battle, 0, false), 2);
  EXPECT_EQ(fit.state, 1u);
  EXPECT_EQ(tank.status, 0u);

  fit.legAction.elapsed = 7;
  fit.handAction.elapsed = 9;
  EXPECT_EQ(Battle_FleeSide(g_battle, 0, true), 2);
  EXPECT_EQ(fit.state, 33u);
  EXPECT_EQ(wounded.state, 33u);
  EXPECT_EQ(fit.legAction.elapsed, 0);
  EXPECT_EQ(fit.handAction.elapsed, 0);
  // The vehicle team is marked as fled although it added nobody to the count; the squad on foot
  // keeps status 0 and only its men change state.
  EXPECT_EQ(tank.status, 2u);
  EXPECT_EQ(squad.status, 0u);
  EXPECT_EQ(g_battle->status, 4);
  // The battle's status names the side that fled last: 4 for side 0, then 5 for side 1.
  EXPECT_EQ(Battle_FleeSide(g_battle, 1, true), 1);
  EXPECT_EQ(g_battle->status, 5);
}

struct TextCase {
  const char* name;
  u32 mode;
  i32 code;
  const char* title;
  const char* text;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ResultTexts : public Aftermath, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ResultTexts, TitleAndTextByModeAndEngagementCode) {
  const TextCase& c = GetParam();
  g_battle->engagement.engagementMode = c.mode;
  g_battle->engagement.battleCount = 3;
  // Battles left are battleCount less battleNumber: 3 - 1 = 2, as in the expected titles.
  g_battle->settings.battleNumber = 1;
  g_battle->resultRecords[2][kResultCode] = c.code;
  g_battle->resultRecords[0][kResultCode] = -c.code;  // the battle's own code plays no part
  // Filled beforehand so that an output left unwritten shows up, here and in the replay test.
  char title[256] = "x", text[256] = "x";
  u8 flag = 9;
  Battle_GetResultTexts(g_battle, title, text, &flag);
  EXPECT_STREQ(title, c.title);
  EXPECT_STREQ(text, c.text);
  EXPECT_EQ(flag, 0);
}

// Modes 0 and 1 share the operation wording and mode 2 has its own. The sign of the code picks the
// text: negative for OPFOR, zero for even, positive for the Army.
INSTANTIATE_TEST_SUITE_P(
    Modes, ResultTexts,
    ::testing::Values(TextCase{"OperationOpfor", 0, -1, "Operation: 2 battles left", "OPFOR ahead"},
                      TextCase{"OperationEven", 1, 0, "Operation: 2 battles left", "Even"},
                      TextCase{"OperationArmy", 0, 3, "Operation: 2 battles left", "Army ahead"},
                      TextCase{"CampaignOpfor", 2, -4, "Campaign: 2 battles left",
                               "OPFOR ahead in the campaign"},
                      TextCase{"CampaignEven", 2, 0, "Campaign: 2 battles left", "Campaign even"},
                      TextCase{"CampaignArmy", 2, 1, "Campaign: 2 battles left",
                               "Army ahead in the campaign"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Aftermath, AReplayedBattleGetsNoResultTexts) {
  // A non-zero replay count outweighs the result code: both texts come back empty despite the code
  // of 2.
  g_battle->beforeReplayTimes = 1;
  g_battle->resultRecords[2][kResultCode] = 2;
  char title[256] = "x", text[256] = "x";
  u8 flag = 9;
  Battle_GetResultTexts(g_battle, title, text, &flag);
  EXPECT_STREQ(title, "");
  EXPECT_STREQ(text, "");
  EXPECT_EQ(flag, 0);
  EXPECT_STREQ(Battle_ResultCodeText(-4), "Decisive OPFOR victory");
  EXPECT_STREQ(Battle_ResultCodeText(0), "Draw");
  EXPECT_STREQ(Battle_ResultCodeText(4), "Decisive Army victory");
}

}  // namespace
