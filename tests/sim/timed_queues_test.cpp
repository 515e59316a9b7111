// The timed-hit and timed-sound rings on the small battle of team_fixture.h: capacity,
// push order, what a due entry does, emptying between battles; and the air strike and
// the timed strike, read from their hook lines. Expected values are worked out by hand.
#include "sim/team_fixture.h"

#include <string>

namespace team_test {
namespace {

class Queues : public TeamWorld {
 protected:
  void SetUp() override {
    TeamWorld::SetUp();
    g_delayedHits.Clear();
    g_delayedSounds.Clear();
    g_simHooks.clear();
    g_battleClock = 100;
  }
  void TearDown() override {
    g_delayedHits.Clear();
    g_delayedSounds.Clear();
    g_simHooks.clear();
    TeamWorld::TearDown();
  }

  static i32 Count(const std::string& what) {
    i32 n = 0;
    for (size_t at = g_simHooks.find(what); at != std::string::npos;
         at = g_simHooks.find(what, at + 1))
      ++n;
    return n;
  }

  // Draws of the game generator between two seeds.
  static i32 DrawsBetween(i32 from, i32 to) {
    Rand_SetSeed(from);
    for (i32 n = 0; n < 1000; ++n) {
      if (Rand_GetSeed() == to) return n;
      Rand_Next();
    }
    return -1;
  }
};

// Sounds 1..50 at tile 13 (column 1, row 1 of the 12-wide map), element 6 (row 1,
// column 2): x = (1 x 4 + 2) x 10 + 5 = 65, y = (1 x 4 + 1) x 10 + 5 = 55.
TEST_F(Queues, SoundRingTakesFortyNineAndDropsTheFiftieth) {
  for (u32 n = 1; n <= 50; ++n) g_delayedSounds.Push(n, 50, 13, 6);
  g_delayedSounds.RunDue();
  EXPECT_EQ(Count("hook INT_PlaySoundAt "), 49);
  EXPECT_NE(g_simHooks.find("hook INT_PlaySoundAt 1 65 55\nhook INT_PlaySoundAt 2 65 55\n"),
            std::string::npos);
  EXPECT_NE(g_simHooks.find("hook INT_PlaySoundAt 49 65 55\n"), std::string::npos);
  EXPECT_EQ(g_simHooks.find("hook INT_PlaySoundAt 50 "), std::string::npos);
  // Emptied, the ring takes 49 again across its end.
  g_simHooks.clear();
  for (u32 n = 1; n <= 50; ++n) g_delayedSounds.Push(100 + n, 50, 13, 6);
  g_delayedSounds.RunDue();
  EXPECT_EQ(Count("hook INT_PlaySoundAt "), 49);
  EXPECT_EQ(g_simHooks.find("hook INT_PlaySoundAt 150 "), std::string::npos);
}

TEST_F(Queues, HitRingTakesFortyNineAndDropsTheFiftieth) {
  for (i32 n = 1; n <= 50; ++n) g_delayedHits.Push(1, 0, 1, 50, n);
  g_delayedHits.RunDue();
  EXPECT_EQ(Count("hook INT_ReportVehicleDamage 1:0 "), 49);
  EXPECT_NE(g_simHooks.find("hook INT_ReportVehicleDamage 1:0 49\n"), std::string::npos);
  EXPECT_EQ(g_simHooks.find("hook INT_ReportVehicleDamage 1:0 50\n"), std::string::npos);
}

// Entries run in push order: one due later holds back those pushed after it.
TEST_F(Queues, ALaterEntryHoldsBackTheOnesBehindIt) {
  g_delayedSounds.Push(7, 120, 0, 0);
  g_delayedSounds.Push(8, 110, 0, 0);
  g_battleClock = 115;
  g_delayedSounds.RunDue();
  EXPECT_EQ(g_simHooks, "");
  g_battleClock = 120;
  g_delayedSounds.RunDue();
  EXPECT_EQ(g_simHooks, "hook INT_PlaySoundAt 7 5 5\nhook INT_PlaySoundAt 8 5 5\n");

  g_simHooks.clear();
  g_delayedHits.Push(1, 0, 1, 130, 4);
  g_delayedHits.Push(1, 1, 1, 125, 5);
  g_battleClock = 129;
  g_delayedHits.RunDue();
  EXPECT_EQ(g_simHooks, "");
  g_battleClock = 130;
  g_delayedHits.RunDue();
  EXPECT_EQ(g_simHooks,
            "hook INT_ReportVehicleDamage 1:0 4\nhook INT_ReportVehicleDamage 1:1 5\n");
}

// What a late hit of one battle would do in the next: nothing, once the step empties both.
TEST_F(Queues, ClearEmptiesBoth) {
  g_delayedSounds.Push(7, 500, 0, 0);
  g_delayedHits.Push(0, 0, 0, 500, 4);
  g_delayedSounds.Clear();
  g_delayedHits.Clear();
  g_battleClock = 1000;
  g_delayedSounds.RunDue();
  g_delayedHits.RunDue();
  EXPECT_EQ(g_simHooks, "");
  // Cleared, each takes its 49 again.
  for (u32 n = 1; n <= 50; ++n) g_delayedSounds.Push(n, 0, 0, 0);
  g_delayedSounds.RunDue();
  EXPECT_EQ(Count("hook INT_PlaySoundAt "), 49);
}

TEST_F(Queues, SoldierHitTakesEffectWhenDue) {
  Team& team = MakeTeam(0);
  Soldier& s = AddMember(team, 0, 3);
  AddMember(team, 1, 4);
  g_delayedHits.Push(0, 3, 0, 105, 2);
  g_delayedHits.RunDue();
  EXPECT_EQ(s.health, 1u);
  g_battleClock = 105;
  g_delayedHits.RunDue();
  EXPECT_EQ(s.health, 2u);
  // Spent: it does not strike again.
  s.health = 1;
  g_delayedHits.RunDue();
  EXPECT_EQ(s.health, 1u);
}

// A soldier or vehicle slot outside the player's table is passed over.
TEST_F(Queues, HitOnAMissingSlotDoesNothing) {
  g_delayedHits.Push(0, 99, 0, 0, 4);
  g_delayedHits.Push(1, 7, 0, 0, 8);
  g_delayedHits.Push(1, 0, 12, 0, 8);
  g_delayedHits.RunDue();
  EXPECT_EQ(g_simHooks, "");
}

// Kind 2 applies the damage twice: with damage 1 on a crewed vehicle each application
// draws the mount place of the weapon lost, so twice the draws of kind 1.
TEST_F(Queues, VehicleDamageTwiceForKindTwo) {
  Team& crew = MakeTeam(2, 1);
  crew.vehicle = 0;
  VehicleNo(0).crewTeam = 2;
  Rand_SetSeed(77);
  g_delayedHits.Push(1, 0, 0, 0, 1);
  g_delayedHits.RunDue();
  const i32 once = DrawsBetween(77, Rand_GetSeed());
  Rand_SetSeed(77);
  g_delayedHits.Push(2, 0, 0, 0, 1);
  g_delayedHits.RunDue();
  const i32 twice = DrawsBetween(77, Rand_GetSeed());
  EXPECT_GE(once, 1);
  EXPECT_EQ(twice, 2 * once);
  EXPECT_EQ(Count("hook INT_ReportVehicleDamage 0:0 1\n"), 2);
}

}  // namespace
}  // namespace team_test
