// The timed-hit and timed-sound rings on the small battle of team_fixture.h: capacity,
// push order, what a due entry does, emptying between battles; and the air strike and
// the timed strike, read from their hook lines. Expected values are worked out by hand.
#include "sim/team_fixture.h"

#include "front/front.h"
#include "net/net.h"

#include <cmath>
#include <string>
#include <vector>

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

namespace team_test {
namespace {

// ---------------------------------------------------------------------------
// The air strike on the 12 x 12 map (480 pixels a side). The aircraft is player 0's
// vehicle 1 of type 1: its turret weapons are types 3, 3 and none, with stock in
// ammunition slot 1; its hull carries three bombs of type 2 in slot 2. Items 10, 11 fire
// the lanes, 13 drops the bombs. Type 3 sounds 5 (the low word of value111), type 2 9.
class Strike : public Queues {
 protected:
  void SetUp() override {
    Queues::SetUp();
    savedGameState_ = g_gameState;
    gameState_ = GameState{};
    g_gameState = &gameState_;
    vehicleTypes_.resize(2, VehicleType{});
    VehicleType& plane = vehicleTypes_[1];
    plane = VehicleType{};
    plane.mount1WeaponType[0] = plane.mount1WeaponType[1] = 3;
    plane.mount1WeaponType[2] = -1;
    plane.mount1Ammo[0][1] = plane.mount1Ammo[1][1] = 40;
    plane.mount0WeaponType[0] = 2;
    plane.mount0WeaponType[1] = plane.mount0WeaponType[2] = -1;
    plane.mount0Ammo[0][2] = 3;
    g_vehicleTypes = vehicleTypes_.data();
    g_vehicleTypeCount = 2;
    weaponTypes_[3].value111 = 0x10005;
    weaponTypes_[2].value111 = 9;
    Vehicle& v = VehicleNo(1);
    v.vehicleType = 1;
    v.mountItems[1][0] = 10;
    v.mountItems[1][1] = 11;
    v.mountItems[1][2] = 12;
    v.mountItems[0][0] = 13;
    SideSupport& support = g_battle->mapBlock.support[0];
    support.planeTarget = 65;  // pixel (200, 200): column 5, row 5, element 0
    support.planeTargetSub = 0;
    support.planePassDirection = 0;
    support.planeVehicle = 1;
    support.casVehicle = 255;
  }
  void TearDown() override {
    g_gameState = savedGameState_;
    Queues::TearDown();
  }

  GameState gameState_{};
  GameState* savedGameState_ = nullptr;
};

TEST(PassVectors, AreCosAndSinTimesThirtyTruncated) {
  for (u32 k = 0; k < 128; ++k) {
    const double a = static_cast<double>(k) * 2.0 * 3.14159265358979323846 / 128.0;
    i32 x = 99;
    i32 y = 99;
    COM_PassVector(k, &x, &y);
    EXPECT_EQ(x, static_cast<i32>(std::trunc(std::cos(a) * 30.0))) << "steps " << k;
    EXPECT_EQ(y, static_cast<i32>(std::trunc(std::sin(a) * 30.0))) << "steps " << k;
  }
}

// Pass direction 0: the run step is (cos, sin) of 96 steps x 30 = (0, -30) and the lane
// offset that of 64, (-30, 0). The lanes start ten steps back at y = 500, off the map, so
// step 0 lands nothing and queues no sound; from step 1 (y = 470) to step 16 (y = 20) the
// centre (x 200) and left (x 170) lanes fire; the right lane has no weapon. Step 10 drops
// the three bombs on the target.
TEST_F(Strike, LanePointsOffTheMapAreSkippedForThatStepOnly) {
  COM_ExecuteAirStrike(0, 200, 200, 0);
  EXPECT_EQ(Count("hook COM_RoundImpact 10 200 1 8 "), 16);
  EXPECT_EQ(Count("hook COM_RoundImpact 11 200 1 8 "), 16);
  EXPECT_EQ(Count("hook COM_RoundImpact 12 "), 0);
  // Step 1: centre (200, 470) is tile 11 x 12 + 5 = 137, element 3 x 4 + 0 = 12; left
  // (170, 470) tile 136, element 13; due at clock + 1 / 2.
  EXPECT_EQ(g_simHooks.find("hook COM_RoundImpact 10 200 1 8 137 12 2 - 100\n"
                            "hook COM_RoundImpact 11 200 1 8 136 13 2 - 100\n"),
            0u)
      << g_simHooks;
  // Step 16: (200, 20) is tile 5, element 8, due at clock + 8; step 17 is off the map.
  EXPECT_NE(g_simHooks.find("hook COM_RoundImpact 10 200 1 8 5 8 2 - 108\n"), std::string::npos);
  EXPECT_EQ(Count(" - 109\n"), 0);
  // The bombs after step 10's lanes (left: (170, 200), tile 64 element 1), at clock + 5,
  // then the voice and the bomb.
  EXPECT_NE(g_simHooks.find("hook COM_RoundImpact 11 200 1 8 64 1 2 - 105\n"
                            "hook COM_RoundImpact 13 200 2 8 65 0 2 - 105\n"
                            "hook COM_RoundImpact 13 200 2 8 65 0 2 - 105\n"
                            "hook COM_RoundImpact 13 200 2 8 65 0 2 - 105\n"
                            "hook INT_PlaySideSoundAt 143 0 200 200\n"
                            "hook INT_PlaySoundAt 9 200 200\n"),
            std::string::npos)
      << g_simHooks;
  EXPECT_EQ(Count("hook INT_PlaySideSoundAt 151 "), 0);
  g_delayedSounds.RunDue();
  EXPECT_EQ(Count("hook INT_PlaySoundAt 5 "), 0);
}

// Target (200, 150): the lanes start at y = 450, on the map, so step 0 queues the weapon's
// sound for each firing lane, due at once: (200, 450) is tile 137 element 4, centre pixel
// (205, 455); (170, 450) tile 136 element 5, (175, 455).
TEST_F(Strike, FirstStepQueuesTheWeaponSounds) {
  COM_ExecuteAirStrike(0, 200, 150, 0);
  EXPECT_EQ(Count("hook COM_RoundImpact 10 "), 16);  // y 450 down to 0
  g_simHooks.clear();
  g_delayedSounds.RunDue();
  EXPECT_EQ(g_simHooks, "hook INT_PlaySoundAt 5 205 455\nhook INT_PlaySoundAt 5 175 455\n");
}

struct NoAircraftCase {
  const char* name;
  u8 kind;
  u8 planeVehicle;
  u8 casVehicle;
};
void PrintTo(const NoAircraftCase& c, std::ostream* os) { *os << c.name; }
class NoAircraft : public Strike, public ::testing::WithParamInterface<NoAircraftCase> {};

TEST_P(NoAircraft, NothingHappens) {
  const NoAircraftCase& c = GetParam();
  gameState_.localPlayer = 1;
  gameState_.gameKind = 4;
  g_battle->bootEventTime = 0;
  g_battle->mapBlock.support[0].planeVehicle = c.planeVehicle;
  g_battle->mapBlock.support[0].casVehicle = c.casVehicle;
  COM_ExecuteAirStrike(0, 200, 200, c.kind);
  EXPECT_EQ(g_simHooks, "");
  g_delayedSounds.RunDue();
  EXPECT_EQ(g_simHooks, "");
  EXPECT_EQ(g_battle->bootEventTime, 0);
}

INSTANTIATE_TEST_SUITE_P(Slots, NoAircraft,
                         ::testing::Values(NoAircraftCase{"plane_255", 0, 255, 1},
                                           NoAircraftCase{"plane_beyond_count", 0, 2, 1},
                                           NoAircraftCase{"cas_255", 1, 1, 255}));

TEST_F(Strike, AnotherPlayerHearsTheApproachAndTheLessonWaits) {
  gameState_.localPlayer = 1;
  gameState_.gameKind = 4;
  g_battle->mapBlock.support[0].casVehicle = 1;
  g_battle->mapBlock.support[0].casTarget = 66;
  g_battle->mapBlock.support[0].casTargetSub = 3;
  g_battle->mapBlock.support[0].casPassDirection = 0;
  COM_ExecuteAirStrike(0, 200, 200, 1);
  EXPECT_EQ(g_simHooks.find("hook INT_PlaySideSoundAt 151 1 200 200\n"), 0u);
  EXPECT_EQ(Count("hook INT_PlaySideSoundAt 143 "), 0);
  EXPECT_EQ(Count("hook COM_RoundImpact 13 200 2 8 66 3 2 - 105\n"), 3);
  EXPECT_EQ(g_battle->bootEventTime, 160);
}

// A pass toward another direction: 32 steps makes the run step (cos, sin)(128) = (30, 0)
// and the offset (cos, sin)(96) = (0, -30); the centre lane starts at (200 - 300, 200),
// off the map until step 4 (x = 20, tile 5 x 12 + 0 = 60, element 2).
TEST_F(Strike, PassDirectionTurnsTheLanes) {
  g_battle->mapBlock.support[0].planePassDirection = 32;
  COM_ExecuteAirStrike(0, 200, 200, 0);
  EXPECT_EQ(g_simHooks.find("hook COM_RoundImpact 10 200 1 8 60 2 2 - 102\n"), 0u) << g_simHooks;
}

// ---------------------------------------------------------------------------
// The timed strike. Weapon 1 is made a class-0 weapon whose ammunition 1 reaches 1000
// with bracket value 80 and value 512: effect 80 x 512 / 512 = 80 on soft targets.
class TimedStrike : public Queues {
 protected:
  void SetUp() override {
    Queues::SetUp();
    WeaponType& w = weaponTypes_[1];
    w = WeaponType{};
    for (i32& k : w.ammoKind) k = -1;
    for (i32& b : w.blastValue) b = -1;
    w.ammoKind[1] = 1;
    w.baseValue[1] = 512;
    w.blastValue[1] = 40;
    for (i32 b = 0; b < 4; ++b) {
      w.bracketEnd[b][1] = 1000;
      w.bracketValue[b][1] = 80;
    }
    w.value111 = 21;
    item_ = &ItemNo(7);
    item_->weaponType = 1;
    g_netTestClient = false;
  }
  void TearDown() override {
    g_netTestClient = false;
    Queues::TearDown();
  }
  WeaponItem* item_ = nullptr;
};

TEST_F(TimedStrike, EmptyTileTakesTheRoundThere) {
  COM_TimedStrikeAt(40, 5, 130, item_, 1);
  EXPECT_EQ(g_simHooks, "hook COM_RoundImpact 7 1000 1 8 40 5 2 - 130\n");
  g_simHooks.clear();
  COM_TimedStrikeAt(40, 5, 130, item_, 2);  // no blast value: nothing lands
  EXPECT_EQ(g_simHooks, "");
  g_delayedSounds.RunDue();
  EXPECT_EQ(g_simHooks, "");
}

TEST_F(TimedStrike, NetworkClientDoesNothing) {
  g_netTestClient = true;
  COM_TimedStrikeAt(40, 5, 130, item_, 1);
  EXPECT_EQ(g_simHooks, "");
}

// One armour draw, then the die of two draws: below 256 the soldier is only frightened
// (stress by the effect, 80, and his suppression updated), and the round lands nowhere.
TEST_F(TimedStrike, SoldiersOnTheTileAreJudgedAtOnce) {
  Team& team = MakeTeam(0);
  Soldier& s = AddMember(team, 0, 2, 20, 20);
  AddMember(team, 1, 3, 0, 0);
  i32 seed = 1;
  for (; seed < 1000; ++seed) {
    Rand_SetSeed(seed);
    Rand_Next();  // the armour piece
    const i32 first = Rand_Next() % 256;
    if (first + Rand_Next() % 256 + 1 < 256) break;
  }
  s.suppression = 2;
  // A terrain for the stance values refreshed when his suppression changes.
  std::vector<ElementType> terrain(1);
  ElementType* savedTypes = g_elementTypes;
  const i16 savedTypeCount = g_elementTypeCount;
  g_elementTypes = terrain.data();
  g_elementTypeCount = 1;
  Rand_SetSeed(seed);
  COM_TimedStrikeAt(static_cast<i32>(s.tile), s.subElement, 100, item_, 1);
  EXPECT_EQ(s.stress, 80);
  // No threat on his region: the suppression contest (two dice) lets him recover.
  EXPECT_EQ(s.suppression, 1);
  EXPECT_EQ(g_simHooks, "");
  EXPECT_EQ(DrawsBetween(seed, Rand_GetSeed()), 7);
  g_elementTypes = savedTypes;
  g_elementTypeCount = savedTypeCount;
  g_simHooks.clear();
  g_battleClock = 100;
  g_delayedSounds.RunDue();
  g_delayedHits.RunDue();
  // Tile 65 element 0 (the fixture's element (20, 20)): pixel (205, 205).
  EXPECT_EQ(g_simHooks, "hook INT_PlaySoundAt 21 205 205\n");
}

// A crewman of a vehicle team on the tile is not judged: no draws, no round on the tile.
TEST_F(TimedStrike, VehicleCrewIsNotJudged) {
  Team& tank = MakeTeam(2, 1);
  tank.vehicle = 0;
  Soldier& s = AddMember(tank, 0, 2, 20, 20);
  Rand_SetSeed(5);
  COM_TimedStrikeAt(static_cast<i32>(s.tile), s.subElement, 100, item_, 1);
  EXPECT_EQ(Rand_GetSeed(), 5);
  EXPECT_EQ(s.stress, 0);
  EXPECT_EQ(g_simHooks, "");
}

}  // namespace
}  // namespace team_test
