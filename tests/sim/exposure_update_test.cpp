// Exposure levels of teams and their members from visibility and the enemy that sees them.
#include "team_fixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using team_test::TeamWorld;
using team_test::TileAt;

// Counts the draws that lead from one seed to another by replaying the generator. Equal seeds give
// 0, and a target not reached within 64 draws gives -1. The current seed is put back, so a check
// does not disturb the test's own sequence.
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

struct StepCase {
  const char* name;
  i32 level;
  u8 delta;
  // The lowest byte of the result; the test adds the upper bytes itself.
  u32 expected;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class ExposureStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ExposureStep, KeepsTheHighBytesAndSkipsConcealed) {
  const StepCase& c = GetParam();
  // The 0x77 in the low byte is leftover content that the new level must replace, while the three
  // bytes above it come back unchanged.
  EXPECT_EQ(COM_ExposureStep(0xABCD1200u | 0x77u, c.delta, c.level), 0xABCD1200u | c.expected);
}

// Level 1 is skipped in both directions: 0 + 1 goes on to 2, while 1 + 0 falls to 0. The ends are
// clamped: 3 + 2 gives 4, and -1 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExposureStep,
    ::testing::Values(StepCase{"hidden_up_one_to_covered", 0, 1, 2},
                      StepCase{"concealed_left_falls_to_hidden", 1, 0, 0},
                      StepCase{"from_below_hidden", -1, 0, 0}, StepCase{"covered_stays", 2, 0, 2},
                      StepCase{"seen_up_two_capped", 3, 2, 4}, StepCase{"exposed_up", 4, 1, 4},
                      StepCase{"hidden_up_two", 0, 2, 2}, StepCase{"concealed_up_one", 1, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Levels on both sides of the valid range 0 to 4 are included, so clamping cannot land on 1
// either.
TEST(ExposureStepLevels, NeverLandsOnConcealed) {
  for (i32 level = -2; level <= 5; ++level)
    for (u8 delta = 0; delta <= 4; ++delta)
      EXPECT_NE(COM_ExposureStep(0, delta, level), 1u) << level << " " << int(delta);
}

// Player 0's team 0 of two members against player 1's team 0, with the contact tables of
// both players laid by hand.
class TeamExposureUpdate : public TeamWorld {
 protected:
  void SetUp() override {
    TeamWorld::SetUp();
    terrain_.assign(1, ElementType{});
    g_elementTypes = terrain_.data();
    g_elementTypeCount = 1;
    // A global table entry, kept so that TearDown can put it back for later tests.
    savedFireVisibility_ = g_actionVisibility[12];
    g_actionVisibility[12] = 200;
    for (i32 p = 0; p < 2; ++p) {
      records_[p].assign(team_test::kTeamSlots, TeamContactRecord{});
      for (i32 t = 0; t < team_test::kTeamSlots; ++t) {
        TeamContactRecord& r = records_[p][t];
        // -1 as team and 255 as player mean that there is none. A test then fills in just the
        // contacts it needs.
        r.nearestTeam = r.nearestInSightTeam = r.nearestKnownTeam = -1;
        r.nearestPlayer = r.nearestInSightPlayer = r.nearestKnownPlayer = 255;
        for (i32 q = 0; q < 2; ++q) {
          entries_[p][t][q].assign(team_test::kTeamSlots, TeamContactEntry{});
          // Each record points into its own vector, so these vectors must not be resized after
          // this.
          r.entries[q] = entries_[p][t][q].data();
        }
      }
      g_teamContacts[p] = records_[p].data();
    }
    team_ = &MakeTeam(0);
    team_->tile = TileAt(2, 2);
    a_ = &AddMember(*team_, 0, 0, 8, 8);
    b_ = &AddMember(*team_, 1, 1, 8, 8);
    enemy_ = &MakeTeam(0, 0, 1);
    // Set by hand: this setup adds no soldiers to the enemy team.
    enemy_->memberCount = 2;
  }
  void TearDown() override {
    g_actionVisibility[12] = savedFireVisibility_;
    g_elementTypes = nullptr;
    g_elementTypeCount = 0;
    TeamWorld::TearDown();
  }
  TeamContactRecord& Record() { return records_[0][0]; }
  // Indexed by observing player, observing team, observed player and observed team.
  TeamContactEntry& EntryOnEnemy() { return entries_[0][0][1][0]; }
  void SetLevels(u8 team, i8 members) {
    team_->exposure = team;
    a_->exposure = b_->exposure = members;
  }
  // The enemy as the team's nearest, `distance` away, not in sight.
  void NearestEnemyAt(i16 distance) {
    Record().nearestTeam = 0;
    Record().nearestPlayer = 1;
    EntryOnEnemy().distance = distance;
  }
  // The enemy in sight, standing on the team's own element.
  void EnemyInSightOnTop() {
    enemy_->tile = team_->tile;
    enemy_->subElement = team_->subElement;
    NearestEnemyAt(0);
    Record().nearestInSightTeam = 0;
    Record().nearestInSightPlayer = 1;
    EntryOnEnemy().inSight = 1;
  }

  Team* team_ = nullptr;
  Team* enemy_ = nullptr;
  Soldier* a_ = nullptr;
  Soldier* b_ = nullptr;

 private:
  std::vector<ElementType> terrain_;
  std::vector<TeamContactRecord> records_[2];
  std::vector<TeamContactEntry> entries_[2][team_test::kTeamSlots][2];
  i32 savedFireVisibility_ = 0;
};

TEST_F(TeamExposureUpdate, FarUnseenTeamFallsOneStepEachUpdate) {
  // 200 / 8 = 25: the draw mod 20 is always below it.
  NearestEnemyAt(200);
  SetLevels(3, 3);
  team_->teamVisibility = 300;
  a_->visibility = b_->visibility = 90;
  Rand_SetSeed(99);
  // The draw mod 20 is at most 19, below 25, so the fall is certain. One draw serves the team and
  // both members, and the visibilities are cleared.
  COM_UpdateTeamExposure(team_);
  EXPECT_EQ(team_->exposure, 2);
  EXPECT_EQ(a_->exposure, 2);
  EXPECT_EQ(b_->exposure, 2);
  EXPECT_EQ(team_->teamVisibility, 0);
  EXPECT_EQ(a_->visibility, 0);
  EXPECT_EQ(DrawsBetween(99, Rand_GetSeed()), 1);
  // The next step down from 2 would be 1, which is skipped, so the level goes straight to 0.
  COM_UpdateTeamExposure(team_);
  EXPECT_EQ(team_->exposure, 0);
  EXPECT_EQ(a_->exposure, 0);
  EXPECT_EQ(b_->exposure, 0);
}

TEST_F(TeamExposureUpdate, UnseenTeamWithoutAnyEnemyFallsToo) {
  // No contact is laid, so the nearest team is still -1. One update suffices, again because 1 is
  // skipped.
  SetLevels(2, 2);
  COM_UpdateTeamExposure(team_);
  EXPECT_EQ(team_->exposure, 0);
}

TEST_F(TeamExposureUpdate, ConcealedNeverSurvives) {
  SetLevels(1, 0);
  EnemyInSightOnTop();
  // Has to follow the helper, which put the enemy on the team's own tile.
  enemy_->tile = TileAt(11, 11);  // far off: nothing raises the team
  EntryOnEnemy().value = 511;
  for (i32& c : team_->cover) c = 511;
  COM_UpdateTeamExposure(team_);
  EXPECT_EQ(team_->exposure, 0);
  SetLevels(1, 1);
  NearestEnemyAt(200);
  // NearestEnemyAt does not undo the earlier sighting. With this cleared, the second half takes
  // the unseen path.
  Record().nearestInSightTeam = -1;
  COM_UpdateTeamExposure(team_);
  EXPECT_EQ(team_->exposure, 0);
  EXPECT_EQ(a_->exposure, 0);
}

TEST_F(TeamExposureUpdate, FullySeenTeamDoublesItsVisibilityAndIsCovered) {
  // The enemy on top of the team: q = 0, so v = 512, m = 512 and k = 1.
  EnemyInSightOnTop();
  SetLevels(0, 0);
  team_->teamVisibility = 100;
  a_->visibility = 30;
  Rand_SetSeed(5);
  // The team's visibility doubles but the member's 30 stays. Levels rise from 0 to 2, past 1, and
  // the unchanged seed shows that nothing was drawn.
  COM_UpdateTeamExposure(team_);
  EXPECT_EQ(team_->teamVisibility, 200);
  EXPECT_EQ(a_->visibility, 30);
  EXPECT_EQ(team_->exposure, 2);
  EXPECT_EQ(a_->exposure, 2);
  EXPECT_EQ(b_->exposure, 2);
  EXPECT_EQ(Rand_GetSeed(), 5);
}

TEST_F(TeamExposureUpdate, SeenSoldierWithoutVisibilityMayDropToCovered) {
  EnemyInSightOnTop();  // k = 1: a chance of one in 19
  SetLevels(3, 3);
  b_->exposure = 0;
  i32 hit = -1, miss = -1;
  // Looks for one seed whose first draw is a multiple of 19 and one whose first draw is not, so
  // both outcomes are tested without relying on luck. A value still at -1 afterwards means none
  // was found.
  for (i32 seed = 1; seed < 500 && (hit < 0 || miss < 0); ++seed) {
    Rand_SetSeed(seed);
    (Rand_Next() % 19 == 0 ? hit : miss) = seed;
  }
  ASSERT_GT(hit, 0);
  ASSERT_GT(miss, 0);
  for (const i32 seed : {hit, miss}) {
    // The update changes levels, so the second seed needs the same start as the first. With b at 0
    // the pass makes a single draw, and a drops from 3 to 2 only on the hit.
    SetLevels(3, 3);
    b_->exposure = 0;
    a_->visibility = 9;
    team_->teamVisibility = 0;
    Rand_SetSeed(seed);
    COM_UpdateTeamExposure(team_);
    EXPECT_EQ(a_->exposure, seed == hit ? 2 : 3) << seed;
    EXPECT_EQ(DrawsBetween(seed, Rand_GetSeed()), 1);
  }
}

TEST_F(TeamExposureUpdate, UnusedOrInactiveTeamIsExposed) {
  for (const u32 status : {1u, 2u, 5u}) {
    team_->status = status;
    // Set back to 0 each time, so a 4 left by the previous status cannot pass the check. The level
    // jumps to 4 in one update, without steps.
    team_->exposure = 0;
    COM_UpdateTeamExposure(team_);
    EXPECT_EQ(team_->exposure, 4) << status;
  }
}

}  // namespace
