/*
 * Checks how player numbers and slots convert to sides and back, in and outside network games.
 * Both fixtures point g_gameState at a GameState of their own and set g_gameState back after the
 * test, because the conversions take no state argument. Single tests cover INT_PlayerToSide, while
 * each SlotCase row runs one slot conversion.
 */
#include "data/data.h"
#include "front/front.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PlayerSideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_gameState;
    state_ = std::make_unique<GameState>();
    g_gameState = state_.get();
  }
  // Runs before state_ is destroyed, so the global is not left pointing at freed memory.
  void TearDown() override { g_gameState = saved_; }

  GameState* saved_ = nullptr;
  std::unique_ptr<GameState> state_;
};

TEST_F(PlayerSideTest, OutsideNetworkGamesThePlayerIsTheSide) {
  state_->networkGame = 0;
  // A lookup that ignored networkGame would answer 1 for player 3 instead of 3.
  state_->playerSide[3] = 1;
  EXPECT_EQ(INT_PlayerToSide(0), 0);
  EXPECT_EQ(INT_PlayerToSide(1), 1);
  EXPECT_EQ(INT_PlayerToSide(3), 3);
  EXPECT_EQ(INT_PlayerToSide(-1), -1);
}

TEST_F(PlayerSideTest, InANetworkGameTheSideByteDecides) {
  state_->networkGame = 1;
  state_->playerSide[0] = 1;
  state_->playerSide[1] = 0;
  state_->playerSide[9] = 1;
  EXPECT_EQ(INT_PlayerToSide(0), 1);
  EXPECT_EQ(INT_PlayerToSide(1), 0);
  EXPECT_EQ(INT_PlayerToSide(9), 1);
  // Negative numbers are not passed through here: -3 gives -1.
  EXPECT_EQ(INT_PlayerToSide(-3), -1);
  // A player number from a packet past the ten players has no side.
  EXPECT_EQ(INT_PlayerToSide(10), -1);
}

TEST_F(PlayerSideTest, WithoutAGameStateThePlayerIsTheSide) {
  // state_ still owns the object, and TearDown restores the global.
  g_gameState = nullptr;
  EXPECT_EQ(INT_PlayerToSide(1), 1);
}

// Player slots and sides. Side bytes (two-player network games) 1 0 0 1 1; side words
// (three players and more) 0 1 1 0 0 1 for slots 0..5.
struct SlotCase {
  const char* name;
  bool network;
  i32 players;
  bool toSide;  // INT_PlayerSlotToSide, else INT_SideToPlayerSlot
  i8 argument;
  i8 expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must share SlotCase's namespace.
void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }

class SlotSides : public ::testing::TestWithParam<SlotCase> {
 protected:
  void SetUp() override {
    saved_ = g_gameState;
    savedSides_ = g_numSides;
    state_ = std::make_unique<GameState>();
    g_gameState = state_.get();
    const u8 bytes[5] = {1, 0, 0, 1, 1};
    const u32 words[6] = {0, 1, 1, 0, 0, 1};
    for (i32 i = 0; i < 5; ++i) state_->playerSide[i] = bytes[i];
    // The tables differ at slots 0, 2 and 3, so reading the wrong one shows: with four players
    // slot 2 must give word 1, not byte 0.
    for (i32 i = 0; i < 6; ++i) state_->slotSide[i] = words[i];
  }
  void TearDown() override {
    g_gameState = saved_;
    g_numSides = savedSides_;
  }
  GameState* saved_ = nullptr;
  i32 savedSides_ = 2;
  std::unique_ptr<GameState> state_;
};

TEST_P(SlotSides, Convert) {
  const SlotCase& c = GetParam();
  state_->networkGame = c.network ? 1 : 0;
  // Bounds the slots: slot 5 holds word 1, yet with four players it comes back as 5.
  g_numSides = c.players;
  EXPECT_EQ(c.toSide ? INT_PlayerSlotToSide(c.argument) : INT_SideToPlayerSlot(c.argument),
            c.expected);
}

// Side to slot takes the last match below the player count. Words 0 1 1 0 give slot 3 for side 0,
// but three players stop at 0 1 1 and give slot 0.
INSTANTIATE_TEST_SUITE_P(
    Games, SlotSides,
    ::testing::Values(
        SlotCase{"alone_the_slot_is_the_side", false, 2, true, 1, 1},
        SlotCase{"alone_with_four_players", false, 4, true, 3, 3},
        SlotCase{"two_players_side_byte", true, 2, true, 0, 1},
        SlotCase{"two_players_side_byte_of_slot_1", true, 2, true, 1, 0},
        SlotCase{"two_players_slot_beyond_the_players", true, 2, true, 3, 3},
        SlotCase{"four_players_side_word", true, 4, true, 2, 1},
        SlotCase{"four_players_side_word_of_slot_3", true, 4, true, 3, 0},
        SlotCase{"four_players_slot_beyond_the_players", true, 4, true, 5, 5},
        SlotCase{"negative_slot", true, 4, true, -1, -1},
        SlotCase{"alone_the_side_is_the_slot", false, 4, false, 1, 1},
        SlotCase{"two_players_the_side_is_the_slot", true, 2, false, 1, 1},
        SlotCase{"four_players_last_slot_of_side_0", true, 4, false, 0, 3},
        SlotCase{"four_players_last_slot_of_side_1", true, 4, false, 1, 2},
        SlotCase{"three_players_look_below_three", true, 3, false, 0, 0},
        SlotCase{"four_players_no_slot_of_that_side", true, 4, false, 7, 7}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
