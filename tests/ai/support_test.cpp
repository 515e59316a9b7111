// The computer's support fire: the driver's switches, arming after the rest, the aircraft at
// the strongest seen unit with their target roll, the artillery at the best cluster, and
// the weights by task type.
#include "ai/ai_world.h"

#include "battle/battle.h"
#include "core/random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

// The second generator's first values from its start: 41, 18467, 6334, ...; the first
// target roll (value AND 255) is 41.
constexpr i32 kFirstRoll = 41;

// The pixel centre of element 5 of a tile: ((x * 4 + 1) * 10 + 5, (y * 4 + 1) * 10 + 5).
i32 PixelX(i32 tileX) { return 40 * tileX + 15; }
i32 PixelY(i32 tileY) { return 40 * tileY + 15; }

std::string Pass(const char* name, i32 tileX, i32 tileY, i32 side) {
  char line[96];
  std::snprintf(line, sizeof line, "hook %s %d %d %d\n", name, PixelX(tileX), PixelY(tileY),
                side);
  return line;
}

using Slot = AiCommander::SupportSlot;

// A 30 x 30 map (10 x 10 cells). The computer plays side 1; side 0's units are the enemy.
// Units made later stand earlier in the enemy's list.
class SupportTest : public ::testing::Test {
 protected:
  SupportTest() : world_(30, 30) {
    g_aiCommander.aiSide = 1;
    g_aiCommander.enemySide = 0;
    g_aiClock = 100;
    g_battleHooks.clear();
    Rand_ResetAuxForTest();
  }
  ~SupportTest() override { Rand_ResetAuxForTest(); }

  Slot& slot(i32 stored) { return g_aiCommander.support[stored]; }

  // A unit of side 0 that side 1 sees now.
  AiUnit* Seen(i32 tileX, i32 tileY, u8 taskType, i16 armour, u16 soft = 0) {
    AiUnit* u = world_.AddUnitAt(0, tileX, tileY, taskType);
    u->senseFlags |= AIS_IN_CONTACT;
    u->firepowerArmour = armour;
    u->firepowerSoft = soft;
    Ai_RebuildUnitLists();
    return u;
  }
  void Arm(i32 stored) {
    slot(stored).enabled = 1;
    slot(stored).armed = 1;
    slot(stored).lastFired = 50;
  }

  AiWorld world_;
};

// ---------------------------------------------------------------------------
// The switches

struct SwitchCase {
  const char* name;
  void (*call)(i8 side);
  i32 stored;
  bool enable;
  const char* hook;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SupportSwitch : public SupportTest, public ::testing::WithParamInterface<SwitchCase> {};

// Only the computer's own side switches a slot, whichever side it plays; arming and the
// last firing stay as they were.
TEST_P(SupportSwitch, SwitchesTheSlotOfTheComputersSide) {
  const SwitchCase& c = GetParam();
  for (u8 aiSide : {0, 1}) {
    g_aiCommander.aiSide = aiSide;
    for (i8 side : {0, 1}) {
      slot(c.stored) = Slot{static_cast<u8>(c.enable ? 0 : 1), 1, 30};
      g_aiHooks.clear();
      c.call(side);
      EXPECT_EQ(g_aiHooks, std::string(c.hook) + " " + std::to_string(side) + "\n");
      const bool own = side == aiSide;
      EXPECT_EQ(slot(c.stored).enabled, own == c.enable ? 1 : 0)
          << "computer " << int{aiSide} << ", side " << int{side};
      EXPECT_EQ(slot(c.stored).armed, 1);
      EXPECT_EQ(slot(c.stored).lastFired, 30);
    }
  }
  // Without a computer side nothing changes.
  g_aiCommander.aiSide = 255;
  slot(c.stored) = Slot{static_cast<u8>(c.enable ? 0 : 1), 0, 30};
  c.call(0);
  c.call(1);
  EXPECT_EQ(slot(c.stored).enabled, c.enable ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Support, SupportSwitch,
    ::testing::Values(
        SwitchCase{"EnableA", SAI_EnableSupportA, kSupportSlotA, true, "hook SAI_EnableSupportA"},
        SwitchCase{"EnableB", SAI_EnableSupportB, kSupportSlotB, true, "hook SAI_EnableSupportB"},
        SwitchCase{"EnableC", SAI_EnableSupportC, kSupportSlotC, true, "hook SAI_EnableSupportC"},
        SwitchCase{"EnableD", SAI_EnableSupportD, kSupportSlotD, true, "hook SAI_EnableSupportD"},
        SwitchCase{"DisableA", SAI_DisableSupportA, kSupportSlotA, false,
                   "hook SAI_DisableSupportA"},
        SwitchCase{"DisableB", SAI_DisableSupportB, kSupportSlotB, false,
                   "hook SAI_DisableSupportB"},
        SwitchCase{"DisableC", SAI_DisableSupportC, kSupportSlotC, false,
                   "hook SAI_DisableSupportC"},
        SwitchCase{"DisableD", SAI_DisableSupportD, kSupportSlotD, false,
                   "hook SAI_DisableSupportD"}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Arming

struct ArmCase {
  const char* name;
  i32 stored;
  i32 clock;
  bool enabled;
  bool armed;
};
void PrintTo(const ArmCase& c, std::ostream* os) { *os << c.name; }

class SupportArming : public SupportTest, public ::testing::WithParamInterface<ArmCase> {};

TEST_P(SupportArming, ArmsAnEnabledSlotOnceItsRestIsOver) {
  const ArmCase& c = GetParam();
  for (Slot& s : g_aiCommander.support) s = Slot{0, 0, 30};
  slot(c.stored).enabled = c.enabled;
  g_aiClock = c.clock;
  SAI_ArmSupport();
  for (i32 i = 0; i < 4; ++i) {
    EXPECT_EQ(slot(i).armed, i == c.stored && c.armed ? 1 : 0) << i;
    EXPECT_EQ(slot(i).lastFired, 30) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Support, SupportArming,
    ::testing::Values(ArmCase{"PlaneRestsTo50", kSupportSlotA, 50, true, false},
                      ArmCase{"PlaneArmsAt51", kSupportSlotA, 51, true, true},
                      ArmCase{"CasRestsTo50", kSupportSlotB, 50, true, false},
                      ArmCase{"CasArmsAt51", kSupportSlotB, 51, true, true},
                      ArmCase{"OnCallRestsTo40", kSupportSlotC, 40, true, false},
                      ArmCase{"OnCallArmsAt41", kSupportSlotC, 41, true, true},
                      ArmCase{"MortarRestsTo40", kSupportSlotD, 40, true, false},
                      ArmCase{"MortarArmsAt41", kSupportSlotD, 41, true, true},
                      ArmCase{"DisabledNeverArms", kSupportSlotD, 500, false, false}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Plane and CAS

TEST_F(SupportTest, APlaneGoesForTheStrongestSeenUnitAndRestsAfter) {
  Seen(4, 4, 1, 60);
  AiUnit* hidden = Seen(7, 4, 1, 200);
  hidden->senseFlags &= ~AIS_IN_CONTACT;
  Seen(10, 13, 1, 80, 90);  // soft firepower counts when it is the larger
  Arm(kSupportSlotA);
  SAI_FireSupportAB(6);
  EXPECT_EQ(g_battleHooks, Pass("uimodes_StartPlanePass", 10, 13, 1));
  EXPECT_EQ(slot(kSupportSlotA).armed, 0);
  EXPECT_EQ(slot(kSupportSlotA).lastFired, 100);
  EXPECT_EQ(slot(kSupportSlotA).enabled, 1);
}

TEST_F(SupportTest, ACasStrikeUsesSlotB) {
  Seen(4, 4, 1, 60);
  Arm(kSupportSlotA);
  Arm(kSupportSlotB);
  SAI_FireSupportAB(7);
  EXPECT_EQ(g_battleHooks, Pass("uimodes_StartCasPass", 4, 4, 1));
  EXPECT_EQ(slot(kSupportSlotB).armed, 0);
  EXPECT_EQ(slot(kSupportSlotB).lastFired, 100);
  EXPECT_EQ(slot(kSupportSlotA).armed, 1);
}

TEST_F(SupportTest, AmongEqualWeightsTheEarlierInTheListIsStruck) {
  Seen(4, 4, 1, 60);
  Seen(10, 4, 1, 60);  // made later: earlier in the list
  Arm(kSupportSlotA);
  SAI_FireSupportAB(6);
  EXPECT_EQ(g_battleHooks, Pass("uimodes_StartPlanePass", 10, 4, 1));
}

struct RollCase {
  const char* name;
  i16 weight;
  bool fires;
};
void PrintTo(const RollCase& c, std::ostream* os) { *os << c.name; }

class AircraftRoll : public SupportTest, public ::testing::WithParamInterface<RollCase> {};

// The roll (41) must fall below the target's weight; a miss keeps the slot armed.
TEST_P(AircraftRoll, FiresOnlyWhenTheRollIsBelowTheWeight) {
  const RollCase& c = GetParam();
  Seen(4, 4, 1, c.weight);
  Arm(kSupportSlotA);
  SAI_FireSupportAB(6);
  EXPECT_EQ(!g_battleHooks.empty(), c.fires);
  EXPECT_EQ(slot(kSupportSlotA).armed, c.fires ? 0 : 1);
  EXPECT_EQ(slot(kSupportSlotA).lastFired, c.fires ? 100 : 50);
}

INSTANTIATE_TEST_SUITE_P(Support, AircraftRoll,
                         ::testing::Values(RollCase{"Weight41Misses", kFirstRoll, false},
                                           RollCase{"Weight42Fires", kFirstRoll + 1, true},
                                           RollCase{"WeightZeroIsNoTarget", 0, false},
                                           RollCase{"Weight300Fires", 300, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SupportTest, AnUnarmedUnitIsNoAircraftTargetButOnCallStrikesIt) {
  Seen(7, 10, 1, 0, 0);
  Arm(kSupportSlotA);
  Arm(kSupportSlotB);
  Arm(kSupportSlotC);
  for (i32 step = 0; step < 5; ++step) {
    SAI_FireSupportAB(6);
    SAI_FireSupportAB(7);
  }
  EXPECT_EQ(g_battleHooks, "");
  EXPECT_EQ(slot(kSupportSlotA).armed, 1);
  EXPECT_EQ(slot(kSupportSlotB).armed, 1);
  EXPECT_EQ(slot(kSupportSlotA).lastFired, 50);
  // No target draws no roll.
  EXPECT_EQ(Rand_Aux(), 41);

  SAI_FireSupportC();
  ASSERT_EQ(world_.sim().strikes.size(), 1u);
  EXPECT_EQ(world_.sim().strikes[0].kind, 1u);
  EXPECT_EQ(world_.sim().strikes[0].side, 1);
  EXPECT_EQ(world_.sim().strikes[0].x, PixelX(7));
  EXPECT_EQ(world_.sim().strikes[0].y, PixelY(10));
  EXPECT_EQ(g_battleHooks, Pass("uimodes_ShowMarkSmoke", 7, 10, 1));
  EXPECT_EQ(slot(kSupportSlotC).enabled, 0);
  EXPECT_EQ(slot(kSupportSlotC).armed, 0);
  EXPECT_EQ(slot(kSupportSlotC).lastFired, 100);
}

TEST_F(SupportTest, NoFireWithoutAComputerSide) {
  Seen(4, 4, 1, 100);
  for (i32 s = 0; s < 4; ++s) Arm(s);
  g_aiCommander.aiSide = 255;
  g_aiCommander.enemySide = 2;
  SAI_FireSupportAB(6);
  SAI_FireSupportAB(7);
  SAI_FireSupportC();
  SAI_FireSupportD();
  EXPECT_EQ(g_battleHooks, "");
  EXPECT_TRUE(world_.sim().strikes.empty());
  for (i32 s = 0; s < 4; ++s) {
    EXPECT_EQ(slot(s).armed, 1);
    EXPECT_EQ(slot(s).lastFired, 50);
  }
}

// ---------------------------------------------------------------------------
// OnCall and Mortar

struct ClusterCase {
  const char* name;
  // Three units of side 0 (made in this order) by tile and armour; the struck one.
  struct { i32 x, y; i16 armour; } units[3];
  i32 struck;
};
void PrintTo(const ClusterCase& c, std::ostream* os) { *os << c.name; }

class MortarCluster : public SupportTest, public ::testing::WithParamInterface<ClusterCase> {};

TEST_P(MortarCluster, StrikesTheBestScoringCluster) {
  const ClusterCase& c = GetParam();
  for (const auto& u : c.units) Seen(u.x, u.y, 1, u.armour);
  Arm(kSupportSlotD);
  SAI_FireSupportD();
  ASSERT_EQ(world_.sim().strikes.size(), 1u);
  const auto& s = world_.sim().strikes[0];
  EXPECT_EQ(s.kind, 2u);
  EXPECT_EQ(s.side, 1);
  EXPECT_EQ(s.x, PixelX(c.units[c.struck].x));
  EXPECT_EQ(s.y, PixelY(c.units[c.struck].y));
  EXPECT_EQ(g_battleHooks, Pass("uimodes_ShowMarkSmoke", c.units[c.struck].x,
                                c.units[c.struck].y, 1));
  EXPECT_EQ(slot(kSupportSlotD).enabled, 0);
  EXPECT_EQ(slot(kSupportSlotD).armed, 0);
  EXPECT_EQ(slot(kSupportSlotD).lastFired, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Support, MortarCluster,
    ::testing::Values(
        // 150 alone scores 25; the pair in cells (4, 7) and (5, 8) 30 each; the pair's later
        // unit stands first in the list.
        ClusterCase{"APairOf50BeatsALone150", {{4, 4, 150}, {13, 22, 50}, {16, 25, 50}}, 2},
        // Two cells apart the pair scores 15 each.
        ClusterCase{"APairTwoCellsApartLosesToTheLone150",
                    {{4, 4, 150}, {13, 22, 50}, {19, 22, 50}}, 0},
        // Weight 9 adds no tenth: 10 + 10 each in the pair, 10 for the lone 0.
        ClusterCase{"TenthsTruncate", {{25, 4, 0}, {13, 13, 9}, {16, 16, 9}}, 2}),
    [](const auto& info) { return info.param.name; });

TEST_F(SupportTest, ArtilleryWithoutASeenUnitLosesItsTurn) {
  AiUnit* u = Seen(4, 4, 1, 100);
  u->senseFlags &= ~AIS_IN_CONTACT;
  Arm(kSupportSlotC);
  SAI_FireSupportC();
  EXPECT_TRUE(world_.sim().strikes.empty());
  EXPECT_EQ(g_battleHooks, "");
  EXPECT_EQ(slot(kSupportSlotC).enabled, 1);
  EXPECT_EQ(slot(kSupportSlotC).armed, 0);
  EXPECT_EQ(slot(kSupportSlotC).lastFired, 100);
}

// Mortar enabled for a side-1 computer: armed after its rest, rolled by the tick, it fires
// within 20 AI steps at the best candidate and then waits for the driver.
TEST_F(SupportTest, AnEnabledMortarFiresWithinTwentyStepsOfArming) {
  Seen(4, 4, 1, 30);    // scores 13
  Seen(22, 13, 1, 60);  // scores 16
  for (Slot& s : g_aiCommander.support) s = Slot{0, 0, -10};
  g_aiClock = 0;
  world_.sim().clock = 0;
  SAI_Tick(0);
  SAI_EnableSupportD(1);
  // Each AI step the tick rolls, then the battle step's commander update arms.
  i32 armedAt = -1, step = 0;
  while (world_.sim().strikes.empty() && step < 40) {
    ++step;
    world_.sim().clock = 100 * step;
    SAI_Tick(0);
    SAI_ArmSupport();
    if (armedAt < 0 && slot(kSupportSlotD).armed) armedAt = step;
  }
  // Rested from -10 to 0, armed at AI clock 1.
  EXPECT_EQ(armedAt, 1);
  ASSERT_EQ(world_.sim().strikes.size(), 1u);
  EXPECT_LE(step - armedAt, 20);
  EXPECT_EQ(world_.sim().strikes[0].kind, 2u);
  EXPECT_EQ(world_.sim().strikes[0].side, 1);
  EXPECT_EQ(world_.sim().strikes[0].x, PixelX(22));
  EXPECT_EQ(world_.sim().strikes[0].y, PixelY(13));
  EXPECT_EQ(slot(kSupportSlotD).enabled, 0);
  // However often the tick rolls afterwards, nothing more goes out.
  for (i32 n = 1; n <= 30; ++n) {
    world_.sim().clock = 100 * (step + n);
    SAI_Tick(0);
    SAI_ArmSupport();
  }
  EXPECT_EQ(world_.sim().strikes.size(), 1u);
}

// ---------------------------------------------------------------------------
// Weights

struct WeightCase {
  const char* name;
  bool ownClass1;  // the computer keeps a unit of mover class 1
  u8 taskType;
  i16 armour;
  bool beatsReference;  // more than the reference weight 120 of a rifle team
};
void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }

class SupportWeight : public SupportTest, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(SupportWeight, RaisesTheTargetsTheComputerFears) {
  const WeightCase& c = GetParam();
  g_aiCommander.forces[1].unitsByClass[1] = c.ownClass1 ? 1 : 0;
  Seen(4, 4, c.taskType, c.armour);
  Seen(10, 10, 1, 120);  // the reference, first in the list: a tie keeps it
  Arm(kSupportSlotA);
  SAI_FireSupportAB(6);
  EXPECT_EQ(g_battleHooks, c.beatsReference ? Pass("uimodes_StartPlanePass", 4, 4, 1)
                                            : Pass("uimodes_StartPlanePass", 10, 10, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Support, SupportWeight,
    ::testing::Values(
        WeightCase{"GunWith150WhenTheComputerHasClass1", true, 15, 100, true},
        WeightCase{"GunStays100Otherwise", false, 15, 100, false},
        WeightCase{"Type14Raised", true, 14, 100, true},
        WeightCase{"Type16Raised", true, 16, 100, true},
        WeightCase{"ThreeHalvesTruncate81To121", true, 16, 81, true},
        WeightCase{"ThreeHalvesOf80Is120ATie", true, 16, 80, false},
        WeightCase{"TankWith125WithoutClass1", false, 12, 100, true},
        WeightCase{"TankStays100WithClass1", true, 12, 100, false},
        WeightCase{"Type11Raised", false, 11, 100, true},
        WeightCase{"Type13Raised", false, 13, 100, true},
        WeightCase{"Type19Raised", false, 19, 100, true},
        WeightCase{"FiveQuartersTruncate97To121", false, 12, 97, true},
        WeightCase{"FiveQuartersOf96Is120ATie", false, 12, 96, false},
        WeightCase{"CarrierNotRaised", false, 20, 110, false},
        WeightCase{"AntiArmourNotRaised", true, 4, 110, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
