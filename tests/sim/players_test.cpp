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
  void TearDown() override { g_gameState = saved_; }

  GameState* saved_ = nullptr;
  std::unique_ptr<GameState> state_;
};

TEST_F(PlayerSideTest, OutsideNetworkGamesThePlayerIsTheSide) {
  state_->networkGame = 0;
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
  EXPECT_EQ(INT_PlayerToSide(-3), -1);
  // A player number from a packet past the ten players has no side.
  EXPECT_EQ(INT_PlayerToSide(10), -1);
}

TEST_F(PlayerSideTest, WithoutAGameStateThePlayerIsTheSide) {
  g_gameState = nullptr;
  EXPECT_EQ(INT_PlayerToSide(1), 1);
}

}  // namespace
