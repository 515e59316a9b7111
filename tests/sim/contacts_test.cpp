// The team contact tables: their shape per player and their release.
#include <gtest/gtest.h>

#include "data/data.h"
#include "sim/sim.h"

namespace {

class ContactTables : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSides_ = g_numSides;
    for (i32 p = 0; p < kMaxPlayers; ++p) savedCapacity_[p] = g_teamCapacity[p];
  }
  void TearDown() override {
    COM_FreeTeamContactTables();
    g_numSides = savedSides_;
    for (i32 p = 0; p < kMaxPlayers; ++p) g_teamCapacity[p] = savedCapacity_[p];
  }

  // Every record of the player: no nearest team, and one zeroed entry array of `largest`
  // entries per player in the battle (the last entry touched, so that a shorter array
  // is an overflow the sanitiser reports).
  static void ExpectPlayerTables(i32 player, i32 records, i32 largest) {
    ASSERT_NE(g_teamContacts[player], nullptr) << "player " << player;
    for (i32 r = 0; r < records; ++r) {
      const TeamContactRecord& record = g_teamContacts[player][r];
      EXPECT_EQ(record.nearestTeam, -1);
      EXPECT_EQ(record.nearestInSightTeam, -1);
      EXPECT_EQ(record.nearestKnownTeam, -1);
      EXPECT_EQ(record.nearestPlayer, 255);
      EXPECT_EQ(record.nearestInSightPlayer, 255);
      EXPECT_EQ(record.nearestKnownPlayer, 255);
      for (i32 q = 0; q < kMaxPlayers; ++q) {
        if (q >= g_numSides) {
          EXPECT_EQ(record.entries[q], nullptr) << "record " << r << " player " << q;
          continue;
        }
        ASSERT_NE(record.entries[q], nullptr) << "record " << r << " player " << q;
        const TeamContactEntry& last = record.entries[q][largest - 1];
        EXPECT_EQ(last.distance, 0);
        EXPECT_EQ(last.direction, 0);
        EXPECT_EQ(last.inSight, 0);
        EXPECT_EQ(last.known, 0);
        EXPECT_EQ(last.value, 0);
      }
    }
  }

  i32 savedSides_ = 2;
  i16 savedCapacity_[kMaxPlayers] = {};
};

// Capacities 3 and 5: player 0 has 3 x 2 records, player 1 5 x 2, every entry array 5
// long (the larger capacity); the armour edges start at 0.
TEST_F(ContactTables, TwoPlayersGetTheirSlotsTimesPlayersWithEntriesOfTheLargestCapacity) {
  g_numSides = 2;
  g_teamCapacity[0] = 3;
  g_teamCapacity[1] = 5;
  g_armourEdge[0] = 7;
  g_armourEdge[1] = -50;
  g_armourEdge[2] = 9;
  EXPECT_EQ(COM_AllocTeamContactTables(), 1);
  ExpectPlayerTables(0, 6, 5);
  ExpectPlayerTables(1, 10, 5);
  EXPECT_EQ(g_teamContacts[2], nullptr);
  EXPECT_EQ(g_armourEdge[0], 0);
  EXPECT_EQ(g_armourEdge[1], 0);
  EXPECT_EQ(g_armourEdge[2], 9);  // not in the battle
}

// Three players: three entry arrays a record, the largest capacity the middle one's.
TEST_F(ContactTables, ThreePlayersEachSeeEveryPlayer) {
  g_numSides = 3;
  g_teamCapacity[0] = 2;
  g_teamCapacity[1] = 7;
  g_teamCapacity[2] = 4;
  ASSERT_EQ(COM_AllocTeamContactTables(), 1);
  ExpectPlayerTables(0, 6, 7);
  ExpectPlayerTables(1, 21, 7);
  ExpectPlayerTables(2, 12, 7);
}

// The release clears every pointer, so a second one (or a new battle of fewer players)
// frees nothing twice; the sanitiser reports a leak or a double free.
TEST_F(ContactTables, ReleasingTwiceAndBuildingAgainFreesEachBlockOnce) {
  g_numSides = 2;
  g_teamCapacity[0] = 4;
  g_teamCapacity[1] = 4;
  ASSERT_EQ(COM_AllocTeamContactTables(), 1);
  g_numSides = 1;  // the release does not depend on the players still being counted
  COM_FreeTeamContactTables();
  for (TeamContactRecord* table : g_teamContacts) EXPECT_EQ(table, nullptr);
  COM_FreeTeamContactTables();
  g_teamCapacity[0] = 1;
  ASSERT_EQ(COM_AllocTeamContactTables(), 1);
  ExpectPlayerTables(0, 1, 1);
  EXPECT_EQ(g_teamContacts[1], nullptr);
}

}  // namespace
