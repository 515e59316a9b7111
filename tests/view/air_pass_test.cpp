// Aircraft passes: where a pass starts, when the simulation's strike falls, how it flies
// and when it hands the target back.
#include <gtest/gtest.h>

#include "battle/battle.h"
#include "data/data.h"
#include "sim/sim.h"
#include "view/air_pass.h"

#include <ostream>
#include <string>

namespace {

// A map of 50 x 25 tiles: 2000 x 1000 pixels.
class AirPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    savedBattle_ = g_battle;
    savedWidth_ = g_mapWidth;
    savedHeight_ = g_mapHeight;
    savedClock_ = g_battleClock;
    g_battle = nullptr;
    Battle_Recreate(&g_battle);
    ASSERT_NE(g_battle, nullptr);
    for (SideSupport& s : g_battle->mapBlock.support) {
      s.planeStrikeTime = s.casStrikeTime = -1;
      s.planeTarget = s.casTarget = 7;
      s.planePassDirection = s.casPassDirection = 32;
    }
    g_mapWidth = 50;
    g_mapHeight = 25;
    g_battleClock = 100;
    VActor_ResetAirPasses();
  }
  void TearDown() override {
    VActor_ResetAirPasses();
    Battle_Destroy(g_battle);
    delete g_battle;
    g_battle = savedBattle_;
    g_mapWidth = savedWidth_;
    g_mapHeight = savedHeight_;
    g_battleClock = savedClock_;
  }
  SideSupport& Side(i32 side) { return g_battle->mapBlock.support[side]; }
  void UpdateAt(i32 clock) {
    g_battleClock = clock;
    VActor_UpdateAircraft();
  }

 private:
  Battle* savedBattle_ = nullptr;
  i32 savedWidth_ = 0, savedHeight_ = 0, savedClock_ = 0;
};

struct StartCase {
  const char* name;
  bool plane;
  i32 steps;
  float x, y;        // where the pass starts
  float vx, vy;      // its move per clock unit
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class PassStart : public AirPasses, public ::testing::WithParamInterface<StartCase> {};

// Direction 32 (toward +x) over (1000, 500): the start lies 450 pixels back at the view's
// angle of (96 + 96) x 0.0489375, tilted by about 1.6 degrees; it steps back until off
// the map, then once more. The strike falls at start + steps + 35.
TEST_P(PassStart, StepsBackOffTheMap) {
  const StartCase& c = GetParam();
  if (c.plane)
    VActor_StartPlanePass(1000, 500, 1, 32);
  else
    VActor_StartCasPass(1000, 500, 1, 32);
  const AirPass& pass = c.plane ? g_planePasses[1] : g_casPasses[1];
  EXPECT_EQ(pass.active, 1);
  EXPECT_EQ(pass.steps, c.steps);
  EXPECT_NEAR(pass.posX, c.x, 0.15);
  EXPECT_NEAR(pass.posY, c.y, 0.15);
  EXPECT_NEAR(pass.velX, c.vx, 0.01);
  EXPECT_NEAR(pass.velY, c.vy, 0.01);
  EXPECT_EQ(pass.targetX, 1000);
  EXPECT_EQ(pass.targetY, 500);
  EXPECT_EQ(c.plane ? Side(1).planeStrikeTime : Side(1).casStrikeTime, 100 + c.steps + 35);
  EXPECT_EQ(c.plane ? Side(1).casStrikeTime : Side(1).planeStrikeTime, -1);
  EXPECT_EQ(Side(0).planeStrikeTime, -1);
  EXPECT_EQ(Side(0).casStrikeTime, -1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PassStart,
                         ::testing::Values(StartCase{"plane", true, 7, -149.5f, 533.1f, 99.98f, -1.92f},
                                           StartCase{"cas", false, 13, -99.5f, 531.7f, 49.99f, -0.96f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing moves in the first 40 units; then the pass moves by the units passed since the
// wait ended, once per clock.
TEST_F(AirPasses, MovesByTheClockUnitsAfterTheWait) {
  VActor_StartPlanePass(1000, 500, 0, 32);
  const AirPass& pass = g_planePasses[0];
  const float x0 = pass.posX, y0 = pass.posY;
  UpdateAt(135);
  UpdateAt(140);
  EXPECT_EQ(pass.posX, x0);
  EXPECT_EQ(pass.posY, y0);
  UpdateAt(145);
  EXPECT_NEAR(pass.posX, -149.5f + 5 * 99.98f, 0.3);
  EXPECT_NEAR(pass.posY, 533.1f - 5 * 1.92f, 0.3);
  EXPECT_EQ(pass.x, static_cast<i32>(pass.posX));
  UpdateAt(145);
  EXPECT_NEAR(pass.posX, -149.5f + 5 * 99.98f, 0.3);
  UpdateAt(147);
  EXPECT_NEAR(pass.posX, -149.5f + 7 * 99.98f, 0.3);
  EXPECT_EQ(pass.lastMoveTime, 147);
}

// Off the right edge (2000) by up to 100 pixels the target stays; beyond, it is cleared.
TEST_F(AirPasses, ClearsTheTargetOnceAHundredPixelsOff) {
  VActor_StartPlanePass(1000, 500, 0, 32);
  Side(1).planeTarget = 7;
  UpdateAt(162);  // -149.5 + 22 x 99.98: about 2050
  EXPECT_EQ(g_planePasses[0].active, 1);
  EXPECT_EQ(Side(0).planeTarget, 7);
  EXPECT_EQ(Side(0).planePassDirection, 32);
  UpdateAt(163);  // about 2150
  EXPECT_EQ(g_planePasses[0].active, 0);
  EXPECT_EQ(Side(0).planeTarget, -1);
  EXPECT_EQ(Side(0).planePassDirection, 0xFFFF);
  EXPECT_EQ(Side(0).casTarget, 7);
  EXPECT_EQ(Side(1).planeTarget, 7);
}

// A CAS pass hands back the CAS target, at 50 pixels a unit: -99.5 + 43 x 49.99 is about
// 2050, 46 units about 2200.
TEST_F(AirPasses, CasPassClearsTheCasTarget) {
  VActor_StartCasPass(1000, 500, 1, 32);
  UpdateAt(183);
  EXPECT_EQ(g_casPasses[1].active, 1);
  EXPECT_EQ(Side(1).casTarget, 7);
  UpdateAt(186);
  EXPECT_EQ(g_casPasses[1].active, 0);
  EXPECT_EQ(Side(1).casTarget, -1);
  EXPECT_EQ(Side(1).casPassDirection, 0xFFFF);
  EXPECT_EQ(Side(1).planeTarget, 7);
}

// Toward the north (direction 0) from (1000, 500): the start 450 pixels south at about
// y 950 steps back twice, to about 1150, and flies about 100 pixels a unit up: y about
// -50 after 12 units, -150 after 13.
TEST_F(AirPasses, LeavesByTheEdgeItFliesTo) {
  VActor_StartPlanePass(1000, 500, 0, 0);
  const AirPass& pass = g_planePasses[0];
  EXPECT_EQ(pass.steps, 2);
  EXPECT_NEAR(pass.posY, 1149.9f, 0.2);
  UpdateAt(152);
  EXPECT_EQ(pass.active, 1);
  UpdateAt(153);
  EXPECT_EQ(pass.active, 0);
  EXPECT_EQ(Side(0).planeTarget, -1);
}

// A second start while the pass flies only moves its target.
TEST_F(AirPasses, SecondStartOnlyMovesTheTarget) {
  VActor_StartPlanePass(1000, 500, 0, 32);
  g_battleClock = 120;
  VActor_StartPlanePass(300, 200, 0, 0);
  const AirPass& pass = g_planePasses[0];
  EXPECT_EQ(pass.targetX, 300);
  EXPECT_EQ(pass.targetY, 200);
  EXPECT_EQ(pass.startTime, 100);
  EXPECT_EQ(pass.steps, 7);
  EXPECT_EQ(pass.heading, 32.0f);
  EXPECT_EQ(Side(0).planeStrikeTime, 142);
}

// A pass left over from an earlier battle, whose clock was later, is dropped.
TEST_F(AirPasses, APassOfAnEarlierBattleIsDropped) {
  g_battleClock = 5000;
  VActor_StartPlanePass(1000, 500, 0, 32);
  g_battleClock = 100;
  VActor_StartPlanePass(1000, 500, 0, 32);
  EXPECT_EQ(g_planePasses[0].startTime, 100);
  EXPECT_EQ(Side(0).planeStrikeTime, 142);
  g_battleClock = 5000;
  VActor_StartCasPass(1000, 500, 1, 32);
  UpdateAt(100);
  EXPECT_EQ(g_casPasses[1].active, 0);
  EXPECT_EQ(Side(1).casTarget, 7);  // not handed back: that battle is over
}

// A replay shows the stored call: the pass starts at the stored target element's centre
// (tile 7, element 5: (7 x 40 + 15, 15)) from the stored direction.
TEST_F(AirPasses, ReplayStartsThePassAtTheStoredTarget) {
  Side(1).planeTarget = 7;
  Side(1).planeTargetSub = 5;
  Side(1).planePassDirection = 64;
  uimodes_ShowPlanePassForSide(1);
  const AirPass& pass = g_planePasses[1];
  EXPECT_EQ(pass.active, 1);
  EXPECT_EQ(pass.targetX, 295);
  EXPECT_EQ(pass.targetY, 15);
  EXPECT_EQ(pass.heading, 64.0f);
  EXPECT_EQ(Side(1).planeStrikeTime, 100 + 1 + 35);  // the start already lies off the map
  EXPECT_EQ(g_casPasses[1].active, 0);

  Side(0).casTarget = 27;
  Side(0).casTargetSub = 0;
  uimodes_ShowCasPassForSide(0);
  EXPECT_EQ(g_casPasses[0].active, 1);
  EXPECT_EQ(g_casPasses[0].targetX, 27 * 40 + 5);
  EXPECT_EQ(g_casPasses[0].targetY, 5);
}

TEST_F(AirPasses, ReplayWithoutAStoredTargetStartsNothing) {
  Side(0).planeTarget = -1;
  uimodes_ShowPlanePassForSide(0);
  uimodes_ShowPlanePassForSide(2);
  EXPECT_EQ(g_planePasses[0].active, 0);
  EXPECT_EQ(Side(0).planeStrikeTime, -1);
}

}  // namespace
