// Soldier records and queries: the reset record, finding a soldier, the hit chance of a
// shot, firepower and ammunition tests, display codes, surrender and leaving. Expected
// values are worked out by hand from the soldier rules and the trait scale
// (v + (512 - v) p / 512 upward, v - v |p| / 512 downward, each step truncated).
#include "sim/soldier_world.h"

#include "app/errors_fixture.h"
#include "core/random.h"

#include <memory>
#include <string>

namespace {

using soldier_world::World;

// The parameter is the side, while the player stays 1, so the test can tell a value taken from the
// side from one taken from the player.
class InitRecord : public World, public ::testing::WithParamInterface<u8> {};

TEST_P(InitRecord, AResetSoldierIsDeadRestingAndAimsAtTheOtherSide) {
  const u8 side = GetParam();
  Soldier& s = S(1, 2);
  // These values differ from what a reset writes, so the checks below can tell an overwritten
  // field from one left alone.
  s.legAction.code = 20;
  s.legAction.elapsed = 7;
  s.handAction.sequence = 9;
  s.memberKind = 3;
  SOL_InitSoldierRecord(2, side, 1);
  EXPECT_STREQ(s.name, "Unknown");
  EXPECT_EQ(s.soldierType, 255);
  EXPECT_EQ(s.memberKind, 3u);  // kept
  EXPECT_EQ(s.index, 2);
  EXPECT_EQ(s.side, side);
  EXPECT_EQ(s.player, 1);
  // All ones is the unset mark for the 32-bit fields, as 255 is for the byte fields. Health 4 is
  // the fallen state used throughout these tests.
  EXPECT_EQ(s.state, 0xFFFFFFFF);
  EXPECT_EQ(s.team, -1);
  EXPECT_EQ(s.homeTeam, -1);
  EXPECT_EQ(s.health, 4u);
  EXPECT_EQ(s.tile, 0xFFFFFFFF);
  EXPECT_EQ(s.destTile, 0xFFFFFFFF);
  EXPECT_EQ(s.prevTile1, 0xFFFFFFFF);
  EXPECT_EQ(s.prevTile2, 0xFFFFFFFF);
  EXPECT_EQ(s.subElement, 255);
  EXPECT_EQ(s.destSubElement, 255);
  EXPECT_EQ(s.prevSubElement1, 255);
  EXPECT_EQ(s.prevSubElement2, 255);
  EXPECT_EQ(s.nearEnemyDistance, 200);
  EXPECT_EQ(s.destDistance, 999);
  EXPECT_EQ(s.moveDistance, 999);
  for (const SoldierAction* a : {&s.legAction, &s.handAction}) {
    EXPECT_EQ(a->code, 1u);
    EXPECT_EQ(a->duration, 0);
    EXPECT_EQ(a->targetTile, 0xFFFFFFFF);
    EXPECT_EQ(a->targetSubElement, 255);
    EXPECT_EQ(a->sequence, 0);
  }
  EXPECT_EQ(s.legAction.elapsed, 7);  // not touched
  // The target player follows the side: side 0 aims at player 1, and side 1 at player 0, even
  // though the soldier belongs to player 1 in both runs.
  EXPECT_EQ(s.target.targetPlayer, side == 0 ? 1 : 0);
  EXPECT_EQ(s.target.targetSoldier, 0xFFFF);
  EXPECT_EQ(s.target.targetVehicle, 255);
  EXPECT_EQ(s.target.targetTeam, 0xFFFF);
  EXPECT_EQ(s.target.rangingTarget, 0xFFFFFFFF);
  EXPECT_EQ(s.legMode, 5u);
  EXPECT_EQ(s.fireStatus, 14u);
}

INSTANTIATE_TEST_SUITE_P(Sides, InitRecord, ::testing::Values(0, 1));

TEST_F(World, ARecordPastThePlayersSoldiersIsNotReset) {
  // With a count of 2 the valid indexes are 0 and 1, so index 2 is the first one refused. The
  // storage still has four soldiers, so the record can be read afterwards.
  g_soldierCount[1] = 2;
  Soldier& s = S(1, 2);
  s.memberKind = 3;
  s.health = 1;
  SOL_InitSoldierRecord(2, 1, 1);
  EXPECT_EQ(s.health, 1u);
  EXPECT_STRNE(s.name, "Unknown");
}

struct ConditionCase {
  const char* name;
  u32 health;
  u8 suppression;
  i8 morale;
  i32 fatigue;
  i32 code;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }

class Condition : public World, public ::testing::WithParamInterface<ConditionCase> {};

// Several conditions can hold at once, and the cases fix which wins. For example, health 1 with
// suppression 5 and morale 3 is both stunned and broken, and the code is 8, for stunned.
TEST_P(Condition, FirstRuleThatApplies) {
  const ConditionCase& c = GetParam();
  Soldier& s = S(0, 0);
  s.health = c.health;
  s.suppression = c.suppression;
  s.moraleState = c.morale;
  s.fatigue = c.fatigue;
  EXPECT_EQ(SOL_ConditionCode(&s), c.code);
}

// The fatigue pairs sit on the limits. 341 gives tired even to a wounded man, while 340 leaves him
// wounded. 171 turns a fresh man steady, but that limit is passed over for the wounded, since 340
// is above it and still gives 2. Suppression comes before fatigue, as 400 with suppression 2 gives
// 5. The names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, Condition,
    ::testing::Values(ConditionCase{"DeadBeforeAll", 4, 5, 3, 400, 4},
                      ConditionCase{"Incapacitated", 3, 1, 4, 0, 3},
                      ConditionCase{"StunnedAndBrokenIsStunned", 1, 5, 3, 0, 8},
                      ConditionCase{"BrokenAndPinned", 1, 3, 3, 0, 11},
                      ConditionCase{"Routed", 2, 1, 1, 0, 9},
                      ConditionCase{"Berserk", 1, 1, 7, 0, 15},
                      ConditionCase{"Suppressed", 1, 2, 4, 400, 5},
                      ConditionCase{"Tired", 2, 1, 4, 341, 16},
                      ConditionCase{"Wounded", 2, 1, 4, 340, 2},
                      ConditionCase{"Fresh", 1, 1, 4, 170, 1},
                      ConditionCase{"Steady", 1, 1, 4, 171, 17}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(World, HealthWeights) {
  Soldier& s = S(0, 0);
  // Indexed by health, on a scale where 512 is full weight. Health 0 and 5 lie outside the states
  // 1 to 4 and must weigh nothing, like the fallen at 4.
  const u32 expected[6] = {0, 512, 283, 114, 0, 0};
  for (u32 h = 0; h < 6; ++h) {
    s.health = h;
    EXPECT_EQ(SOL_HealthWeight(&s), expected[h]) << "health " << h;
  }
}

TEST_F(World, FindsASoldierOfAnyPlayerInTheBattle) {
  std::array<Soldier, 2> third{};
  g_soldiers[2] = third.data();
  g_soldierCount[2] = 2;
  // The search goes by the number of sides, so a third player's soldiers are found only once this
  // is raised from 2.
  g_numSides = 3;
  for (Soldier& s : soldiers_[0]) s.tile = 0;
  for (Soldier& s : soldiers_[1]) s.tile = 0;
  third[1].tile = 5;
  third[1].subElement = 3;
  third[1].health = 4;  // whatever his health
  EXPECT_EQ(SOL_FindSoldierAt(5, 3), &third[1]);
  // Now two soldiers share tile 5, element 3. Player 1 is looked at before player 2, so the answer
  // changes from the third player's soldier to this one.
  S(1, 3).tile = 5;
  S(1, 3).subElement = 3;
  EXPECT_EQ(SOL_FindSoldierAt(5, 3), &S(1, 3));  // players in order
  // The array is local and is gone before TearDown runs, so the global pointer to it is cleared
  // here.
  g_soldiers[2] = nullptr;
  g_soldierCount[2] = 0;
}

// ---------------------------------------------------------------------------
// Hit chance. The firer: player 0, soldier 0 of team 0 (kind 7, morale 204, which the
// morale weighting leaves as it is), E 256, Healthy, Good, Normal, resting legs, cover 0
// all round; rifle in slot 0 (value 400 at range 10). The shot: AP at range 10, aim
// 300, direction 4 (so his cover toward it is cover[0]), target tile 8, no target team.
// Unless a case says otherwise: w 400, k 256, a 256, c = 400 + 112 x 256 / 512 = 456.

struct HitCase {
  const char* name;
  i32 expected;
  // The aim the target record must hold after the call, since the function can write it back. A
  // case that changes the aim or loses it to threat must set this too.
  i32 aimAfter = 300;
  i32 aim = 300;
  i16 threat = 0;
  i32 coverTowardTarget = 0;
  i32 target = 0;  // 0 none, 1 a foot team, 2 a vehicle team
  // -1 is no earlier target, and tile 0 below differs from the shot's tile 8, so the plain shot
  // earns no bonus for firing at the same place again.
  i16 lastTargetTeam = -1;
  u32 lastTargetTile = 0;
  u32 ownKind = 7;
  i16 speed = -1;  // -1 no vehicle
  i32 weaponClass = 1;
  u32 stance = 2;
  i16 range = 10;
  u32 legs = 1;
  i16 burst = 1;
  i16 rangingShots = 0;
  bool spotter = false;
  u32 state = 0;
  u32 weaponType = 1;
  i32 morale = 204;
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

HitCase Case(const char* name, i32 expected) {
  HitCase c;
  c.name = name;
  c.expected = expected;
  return c;
}

// The change runs after the name and expected value are set, so a case lists just what differs
// from the plain shot.
template <class F>
HitCase Case(const char* name, i32 expected, F change) {
  HitCase c = Case(name, expected);
  change(c);
  return c;
}

class HitChance : public World, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitChance, WorkedOut) {
  const HitCase& c = GetParam();
  // The class and burst are written to the type in use, so type 55 ends up with the same figures
  // as the rifle. The lower chance in the hand-to-hand cases therefore comes from the type number
  // together with state 2 or team kind 10.
  weaponTypes_[c.weaponType].weaponClass = c.weaponClass;
  weaponTypes_[c.weaponType].burst = c.burst;
  Soldier& s = S(0, 0);
  s.tile = 4;
  s.stance = c.stance;
  s.legAction.code = c.legs;
  s.state = c.state;
  s.cover[0] = c.coverTowardTarget;
  s.lastTargetTeam = c.lastTargetTeam;
  s.lastTargetTile = c.lastTargetTile;
  Give(s, 0, 6, c.weaponType);
  // The map has a single MTile, so this threat applies wherever the soldier stands.
  mTile_.threat[0] = c.threat;
  Team& own = T(0, 0);
  own.morale = c.morale;
  own.teamKind = c.ownKind;
  // The cases use speeds 21, 20, 6 and 5 to sit on both limits: above 20 halves the weapon value,
  // 6 to 20 leaves two thirds, and 5 or less leaves it whole. Speed 0 still means that there is a
  // vehicle.
  if (c.speed >= 0) {
    own.vehicle = 0;
    vehicles_[0].speed = c.speed;
  }
  // The firer is the weapon holder himself, and soldier 1 is the fourth member, with hand action 8
  // and a higher attrE. The bonus is tested with all of these set together.
  if (c.spotter) {
    own.weaponHolder = 0;
    own.fourthMember = 1;
    S(0, 1).handAction.code = 8;
    S(0, 1).attrE = 400;
  }
  SoldierTarget t{};
  t.slot = 0;
  t.ammo = 0;
  t.range = c.range;
  t.aimLevel = c.aim;
  t.direction = 4;
  t.targetTile = 8;
  t.rangingShots = c.rangingShots;
  t.targetTeam = 0xFFFF;
  // The enemy team stands on tile 5 while the shot names tile 8. The difference shows below which
  // of the two is remembered as the last target tile.
  if (c.target != 0) {
    Team& enemy = T(1, 3);
    enemy.tile = 5;
    enemy.teamKind = c.target == 1 ? 7 : 22;
    if (c.target == 2) enemy.vehicle = 0;
    t.targetPlayer = 1;
    t.targetTeam = 3;
  }
  Rand_SetSeed(1);  // the first draw is 24836: 36 mod 100
  EXPECT_EQ(SOL_HitChance(&s, &t), c.expected);
  EXPECT_EQ(t.aimLevel, c.aimAfter);
  // The generator's state is compared with that after one draw from the same seed. Cases without
  // threat must draw too, or the random sequence of later events would shift.
  const i32 seedAfter = Rand_GetSeed();
  Rand_SetSeed(1);
  Rand_Next();
  EXPECT_EQ(seedAfter, Rand_GetSeed()) << "exactly one draw";
  // A target team's own tile is remembered in preference to the tile in the shot; without a team
  // the shot's tile 8 is kept. The memory is updated after it has been compared, otherwise each
  // target would count as a repeated one.
  if (c.target != 0) {
    EXPECT_EQ(s.lastTargetTeam, 3);
    EXPECT_EQ(s.lastTargetTile, 5u);
  } else {
    EXPECT_EQ(s.lastTargetTeam, -1);
    EXPECT_EQ(s.lastTargetTile, 8u);
  }
}

// In the arithmetic below, a is the smaller of k and the aim: 256 against 300 gives 256, and 320
// against 300 gives 300. The last step scales c by k - 256 plus the other modifiers. In
// NewTargetWithoutAim that is 231 - 256 = -25, less 84 for a foot target, which makes -109. The
// order matters because each step truncates.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitChance,
    ::testing::Values(
        Case("Plain", 456),
        // 36 < 40 loses the aim: w = 400 - 400 x 100 / 512 = 322; k = 256 - 256 x 40 / 512
        // = 236; c = 322, then 322 - 322 x 20 / 512 = 310.
        Case("ThreatLosesTheAim", 310, [](HitCase& c) { c.threat = 40; c.coverTowardTarget = 499; c.aimAfter = 0; }),
        // Cover 500 keeps k at 256: c = 322.
        Case("CoverKeepsTheSkill", 322, [](HitCase& c) { c.threat = 40; c.coverTowardTarget = 500; c.aimAfter = 0; }),
        // 36 is not below 36: the aim stays; k 256 - 256 x 36 / 512 = 238; a 238;
        // c = 400 + 112 x 238 / 512 = 452, then 452 - 452 x 18 / 512 = 437.
        Case("ThreatAtTheDraw", 437, [](HitCase& c) { c.threat = 36; c.coverTowardTarget = 499; }),
        // A gun crew with a vehicle keeps its aim (and still draws): k 236, a 236,
        // c = 400 + 112 x 236 / 512 = 451, then 451 - 451 x 20 / 512 = 434.
        Case("MountedTeamKeepsTheAim", 434, [](HitCase& c) { c.threat = 40; c.coverTowardTarget = 499; c.ownKind = 13; c.speed = 0; }),
        // Foot target: 456 - 456 x 84 / 512 = 382.
        Case("FootTarget", 382, [](HitCase& c) { c.target = 1; }),
        Case("VehicleTarget", 456, [](HitCase& c) { c.target = 2; }),
        // A new target with no aim: k 256 - 256 x 50 / 512 = 231; c = 322, then
        // 322 - 322 x 109 / 512 = 254.
        Case("NewTargetWithoutAim", 254, [](HitCase& c) { c.target = 1; c.aim = 0; c.aimAfter = 0; }),
        // The same target: k stays 256; 322 - 322 x 84 / 512 = 270.
        Case("SameTargetWithoutAim", 270, [](HitCase& c) { c.target = 1; c.aim = 0; c.aimAfter = 0; c.lastTargetTeam = 3; }),
        // The same tile: k = 256 + 256 x 128 / 512 = 320; a 300; c = 400 + 112 x 300 /
        // 512 = 465, then 465 + 47 x 64 / 512 = 470.
        Case("SameTile", 470, [](HitCase& c) { c.lastTargetTile = 8; }),
        // Morale 460: k weighted to 384 as target, 256 + 256 x 128 / 512 = 320: as above.
        Case("HighMorale", 470, [](HitCase& c) { c.morale = 460; }),
        // A tank of speed 21: w 200; c = 200 + 312 x 256 / 512 = 356.
        Case("FastVehicle", 356, [](HitCase& c) { c.ownKind = 22; c.speed = 21; }),
        // Speed 20: w = 800 / 3 = 266; c = 266 + 246 x 256 / 512 = 389.
        Case("SlowVehicle", 389, [](HitCase& c) { c.ownKind = 22; c.speed = 20; }),
        Case("SlowerVehicle", 389, [](HitCase& c) { c.ownKind = 22; c.speed = 6; }),
        Case("CrawlingVehicle", 456, [](HitCase& c) { c.ownKind = 22; c.speed = 5; }),
        // Class 10 prone: range 15 counts 30, value 350; c = 350 + 162 x 256 / 512 = 431.
        Case("ProneClass10DoublesTheRange", 431, [](HitCase& c) { c.weaponClass = 10; c.stance = 0; c.range = 15; }),
        Case("StandingClass10", 456, [](HitCase& c) { c.weaponClass = 10; c.range = 15; }),
        // -32763 doubled in 16 bits is 10: value 400.
        Case("TheDoubledRangeIs16Bit", 456, [](HitCase& c) { c.weaponClass = 10; c.stance = 0; c.range = -32763; }),
        // Running with a one-round burst: 456 - 456 x 200 / 512 = 278.
        Case("Running", 278, [](HitCase& c) { c.legs = 21; }),
        // Otherwise -100: 456 - 456 x 100 / 512 = 367.
        Case("RunningWithBursts", 367, [](HitCase& c) { c.legs = 21; c.burst = 3; }),
        Case("Sneaking", 367, [](HitCase& c) { c.legs = 19; }),
        Case("Moving", 367, [](HitCase& c) { c.legs = 20; }),
        // Two ranging shots: 456 + 56 x 100 / 512 = 466.
        Case("RangingShots", 466, [](HitCase& c) { c.rangingShots = 2; }),
        // Spotter E 400: k = 256 + 256 x 100 / 512 = 306; c = 465, then 465 + 47 x 50 /
        // 512 = 469.
        Case("Spotter", 469, [](HitCase& c) { c.spotter = true; }),
        Case("HandToHandInState2", 367, [](HitCase& c) { c.state = 2; c.weaponType = 55; }),
        Case("HandToHandOfKind10", 367, [](HitCase& c) { c.ownKind = 10; c.weaponType = 55; }),
        Case("OtherWeaponInState2", 456, [](HitCase& c) { c.state = 2; })),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(World, AShotWithoutAmmunitionIsZeroAndDrawsNothing) {
  Soldier& s = S(0, 0);
  s.tile = 4;
  Give(s, 0, 6);
  SoldierTarget t{};
  t.slot = 0;
  // 255 is no ammunition. The rest of the shot is valid, so the zero can come from nothing else.
  t.ammo = 255;
  t.range = 10;
  t.aimLevel = 300;
  t.targetTeam = 3;
  t.targetPlayer = 1;
  // A threat of 100 is above any draw from 0 to 99. Had the function gone on to the threat test,
  // the aim would be lost and the seed changed, and the last two checks would show it.
  mTile_.threat[0] = 100;
  Rand_SetSeed(1);
  EXPECT_EQ(SOL_HitChance(&s, &t), 0);
  EXPECT_EQ(Rand_GetSeed(), 1);
  EXPECT_EQ(t.aimLevel, 300);
}

// ---------------------------------------------------------------------------
// Firepower and ammunition. The rifle's effect at range 23 is 74 soft, 59 armoured.

struct FirepowerCase {
  const char* name;
  i32 expected;
  // 340 is the skill at which the effect counts in full, so 74 stays 74. At 170 it is 74 x 170 /
  // 340 = 37.
  i32 attrE = 340;
  i16 reserve = 1;
  u32 flags = 0;
  // -1 is no type loaded. Zero would mean that the first ammunition type is loaded.
  i8 loaded = -1;
  i8 suppression = 1;
  i8 morale = 4;
  i32 range = 23;
  i32 kind = 0;
};

void PrintTo(const FirepowerCase& c, std::ostream* os) { *os << c.name; }

template <class F>
FirepowerCase Fp(const char* name, i32 expected, F change) {
  FirepowerCase c;
  c.name = name;
  c.expected = expected;
  change(c);
  return c;
}

class BestFirepower : public World, public ::testing::WithParamInterface<FirepowerCase> {};

TEST_P(BestFirepower, OfTheSuppliedWeapons) {
  const FirepowerCase& c = GetParam();
  Soldier& s = S(0, 0);
  s.attrE = c.attrE;
  s.suppression = static_cast<u8>(c.suppression);
  s.moraleState = c.morale;
  // The weapon goes in slot 1 with slot 0 empty, so the search has to pass an empty slot to find
  // it.
  WeaponItem& item = Give(s, 1, 6);
  item.flags = c.flags;
  item.loadedAmmo = c.loaded;
  s.reserveAmmo[1][0] = c.reserve;
  EXPECT_EQ(SOL_BestFirepowerAt(&s, c.range, c.kind), c.expected);
}

// A round in the chamber, flag 8 with a loaded type, supplies the weapon with no reserve at all.
// Flag 4, a lost weapon, gives zero even with a reserve. Range 161 is one past the rifle's last
// bracket.
INSTANTIATE_TEST_SUITE_P(
    Cases, BestFirepower,
    ::testing::Values(Fp("Soft", 74, [](auto&) {}),
                      Fp("Armoured", 59, [](auto& c) { c.kind = 1; }),
                      Fp("HalfTheSkill", 37, [](auto& c) { c.attrE = 170; }),
                      Fp("Suppressed", 37, [](auto& c) { c.suppression = 2; }),
                      Fp("Broken", 0, [](auto& c) { c.morale = 3; }),
                      Fp("OutOfRange", 0, [](auto& c) { c.range = 161; }),
                      Fp("NoReserve", 0, [](auto& c) { c.reserve = 0; }),
                      Fp("ChamberedRound", 74, [](auto& c) { c.reserve = 0; c.flags = 8; c.loaded = 0; }),
                      Fp("LostWeapon", 0, [](auto& c) { c.flags = 4; })),
    [](const auto& info) { return std::string(info.param.name); });

class SetupFirepower : public World {
 protected:
  void SetUp() override {
    // The base fixture goes first, because the weapon type named below is looked up in the table
    // it installs.
    World::SetUp();
    savedTypes_ = g_soldierTypes;
    savedCount_ = g_soldierTypeCount;
    // The first three weapon slots are empty and the fourth holds type 1, the rifle. Ammunition
    // stays at zero, so a test must add some before the weapon counts.
    type_ = SoldierType{"Rifleman", {-1, -1, -1, 1}};
    // The global points at the member itself, so a test's later change to type_ is seen by the
    // next call.
    g_soldierTypes = &type_;
    g_soldierTypeCount = 1;
    part_ = SoldierSetup{};
    part_.soldierType = 0;
    part_.attrE = 340;
  }
  void TearDown() override {
    // These globals are not among those the base fixture saves, so they are put back here.
    g_soldierTypes = savedTypes_;
    g_soldierTypeCount = savedCount_;
    World::TearDown();
  }
  SoldierType type_{};
  SoldierSetup part_{};
  SoldierType* savedTypes_ = nullptr;
  i8 savedCount_ = 0;
};

TEST_F(SetupFirepower, Slot3IsTheFourthWeaponType) {
  // One unit of ammunition type 0 for the slot with the rifle; the two indexes are slot and type.
  // The results then match those of a soldier in battle with the same skill, range and target
  // kind.
  type_.ammoUnits[3][0] = 1;
  EXPECT_EQ(SOL_SetupFirepowerAt(part_, 23, 0), 74);
  EXPECT_EQ(SOL_SetupFirepowerAt(part_, 23, 1), 59);
  part_.attrE = 170;
  EXPECT_EQ(SOL_SetupFirepowerAt(part_, 23, 0), 37);
  EXPECT_EQ(SOL_SetupFirepowerAt(part_, 161, 0), 0);
}

TEST_F(SetupFirepower, OnlyCarriedAmmunitionCounts) {
  EXPECT_EQ(SOL_SetupFirepowerAt(part_, 23, 0), 0);
  // The table has one entry, so 255 names no soldier type. Ammunition is added at the same time,
  // so that the zero comes from the missing type and not from a lack of rounds.
  part_.soldierType = 255;
  type_.ammoUnits[3][0] = 1;
  EXPECT_EQ(SOL_SetupFirepowerAt(part_, 23, 0), 0);
}

struct AmmoCase {
  const char* name;
  bool expected;
  // -1 asks about all of the soldier's slots, and a number from 0 upward about that slot alone.
  i8 slotAsked = -1;
  i32 reserveType = 1;  // -1 none
  u32 flags = 0;
  i8 loaded = -1;
  i16 rounds = 0;
};

void PrintTo(const AmmoCase& c, std::ostream* os) { *os << c.name; }

template <class F>
AmmoCase Ammo(const char* name, bool expected, F change) {
  AmmoCase c;
  c.name = name;
  c.expected = expected;
  change(c);
  return c;
}

class HasAmmo : public World, public ::testing::WithParamInterface<AmmoCase> {};

// The weapon sits in slot 2.
TEST_P(HasAmmo, AnyButSmoke) {
  const AmmoCase& c = GetParam();
  Soldier& s = S(0, 0);
  WeaponItem& item = Give(s, 2, 6);
  item.flags = c.flags;
  item.loadedAmmo = c.loaded;
  item.roundsLoaded = c.rounds;
  // The test is needed because -1, for no reserve, would index before the array.
  if (c.reserveType >= 0) s.reserveAmmo[2][c.reserveType] = 2;
  EXPECT_EQ(SOL_HasAmmo(&s, c.slotAsked), c.expected);
}

// Index 3 is smoke and does not count, whether in reserve or in the chamber. Loaded rounds count
// without a flag, but with no rounds loaded the weapon needs flag 8 and a loaded type other than
// smoke.
INSTANTIATE_TEST_SUITE_P(
    Cases, HasAmmo,
    ::testing::Values(Ammo("HeReserve", true, [](auto&) {}),
                      Ammo("SpReserve", true, [](auto& c) { c.reserveType = 4; }),
                      Ammo("SmokeOnly", false, [](auto& c) { c.reserveType = 3; }),
                      Ammo("Lost", false, [](auto& c) { c.flags = 4; }),
                      Ammo("ThatSlot", true, [](auto& c) { c.slotAsked = 2; }),
                      Ammo("AnotherSlot", false, [](auto& c) { c.slotAsked = 1; }),
                      Ammo("RoundsLoaded", true, [](auto& c) { c.reserveType = -1; c.loaded = 0; c.rounds = 3; }),
                      Ammo("Chambered", true, [](auto& c) { c.reserveType = -1; c.loaded = 2; c.flags = 8; }),
                      Ammo("ChamberedSmoke", false, [](auto& c) { c.reserveType = -1; c.loaded = 3; c.flags = 8; }),
                      Ammo("Nothing", false, [](auto& c) { c.reserveType = -1; })),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(World, AVehiclePlaceIsSuppliedByRoundsOrStock) {
  Vehicle& v = vehicles_[0];
  // The place is mount 1, seat 2, and it holds item 6. The steps below leave one source of supply
  // at a time: first stock alone, then rounds in the weapon alone.
  v.mountItems[1][2] = 6;
  items_[6].weaponType = 1;
  EXPECT_FALSE(SOL_SlotHasAmmo(&v, 1, 2));
  v.mountAmmo[1][2][4] = 1;
  EXPECT_TRUE(SOL_SlotHasAmmo(&v, 1, 2));
  // The stock from the step above is still there, so the false result comes from the broken
  // weapon.
  items_[6].flags = 2;  // broken
  EXPECT_FALSE(SOL_SlotHasAmmo(&v, 1, 2));
  items_[6].flags = 0;
  v.mountAmmo[1][2][4] = 0;
  items_[6].roundsLoaded = 1;
  EXPECT_TRUE(SOL_SlotHasAmmo(&v, 1, 2));
  // The same seat on another mount, and another seat on the same mount, must not borrow this
  // weapon's rounds.
  EXPECT_FALSE(SOL_SlotHasAmmo(&v, 2, 2));
  EXPECT_FALSE(SOL_SlotHasAmmo(&v, 1, 3));
  EXPECT_FALSE(SOL_SlotHasAmmo(nullptr, 1, 2));
}

// ---------------------------------------------------------------------------
// Display and zones

TEST_F(World, OwnZoneOnlyForTheOutOfActionTheRoutedAndPrisoners) {
  auto battle = std::make_unique<Battle>();
  // The base fixture does not save g_battle, so the test does. It uses EXPECT checks, which carry
  // on after a failure, so the restoring line at the end is still reached.
  Battle* saved = g_battle;
  g_battle = battle.get();
  // Side 0's zone is column 0, rows 0..2; side 1's column 2.
  battle->zoneX[0][0] = 0;
  battle->zoneX[0][1] = 0;
  battle->zoneY[0][0] = 0;
  battle->zoneY[0][1] = 2;
  battle->zoneX[1][0] = 2;
  battle->zoneX[1][1] = 2;
  battle->zoneY[1][0] = 0;
  battle->zoneY[1][1] = 2;
  Soldier& s = S(0, 0);
  // A tile number is row x 3 + column. Tiles 3 and 6 lie in column 0, side 0's zone; tile 4 is in
  // the middle column, outside both zones; tile 5 is in column 2, side 1's zone.
  EXPECT_FALSE(SOL_InOwnZone(&s, 3));  // steady, inside his zone
  s.moraleState = 1;
  EXPECT_TRUE(SOL_InOwnZone(&s, 3));
  EXPECT_FALSE(SOL_InOwnZone(&s, 4));
  s.moraleState = 4;
  s.health = 3;
  EXPECT_TRUE(SOL_InOwnZone(&s, 6));
  s.health = 1;
  // Health is back to 1 and morale to 4, so the state alone decides. Tile 3, in his own side's
  // zone, now fails, and tile 5 passes.
  s.state = 33;  // a prisoner heads for the captors' zone
  EXPECT_FALSE(SOL_InOwnZone(&s, 3));
  EXPECT_TRUE(SOL_InOwnZone(&s, 5));
  g_battle = saved;
}

struct RoleCase {
  u32 role;
  u32 memberKind;
  // -1 is a team type without a vehicle.
  i8 vehicleType;
  i32 text;
};

void PrintTo(const RoleCase& c, std::ostream* os) {
  *os << "role " << c.role << " kind " << c.memberKind << " vehicle " << int(c.vehicleType);
}

// Needs no battle, since the function is given all that it reads: the setup record and the team
// type.
class RoleText : public ::testing::TestWithParam<RoleCase> {};

TEST_P(RoleText, ByRole) {
  const RoleCase& c = GetParam();
  SoldierSetup part{};
  part.role = c.role;
  part.memberKind = c.memberKind;
  TeamType type{};
  type.vehicleType = c.vehicleType;
  EXPECT_EQ(SOL_RoleTextId(&part, &type), c.text);
}

// The role alone settles most texts, with two exceptions here. Role 0 gives 31020 but 31046 for
// member kind 2, and role 2 gives 31021 but 31024 when the team type has vehicle type 4. Different
// roles may share a text, as 5 and 16 do.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoleText,
    ::testing::Values(RoleCase{0, 0, -1, 31020}, RoleCase{0, 2, -1, 31046},
                      RoleCase{1, 0, -1, 31022}, RoleCase{2, 0, -1, 31021},
                      RoleCase{2, 0, 4, 31024}, RoleCase{5, 0, -1, 31030},
                      RoleCase{7, 0, -1, 31045}, RoleCase{10, 0, -1, 31039},
                      RoleCase{11, 0, -1, 31046}, RoleCase{12, 0, -1, 31025},
                      RoleCase{13, 0, -1, 31028}, RoleCase{14, 0, -1, 31026},
                      RoleCase{16, 0, -1, 31030}, RoleCase{23, 0, -1, 31038},
                      RoleCase{24, 0, -1, 31040}, RoleCase{28, 0, -1, 31044},
                      RoleCase{29, 0, -1, 31047}, RoleCase{33, 0, -1, 31051},
                      RoleCase{34, 0, -1, 31046}));

// ---------------------------------------------------------------------------
// Surrender and leaving the battle

class Surrender : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    Soldier& s = S(0, 0);
    s.tile = 4;
    s.attrP = 300;
    s.breakCount = 1;
    Give(s, 0, 6);
    Give(s, 1, 7);
    // Only slot 0 has reserve rounds, so a single entry of the loose pool should be filled when he
    // drops both weapons.
    s.reserveAmmo[0][0] = 3;
    Team& team = T(0, 0);
    team.memberCount = 1;
    team.members[0] = 0;
    // The reaction countdown starts at bit 24 of this word. It begins at 2, below the 4 that a
    // surrender raises it to.
    team.stressWord = 2u << 24;
    Team& captor = T(1, 2);
    // Soldier 1 leads the capturing team, so that credit given to the leader can be told from
    // credit given to soldier 0.
    captor.leaderMember = 1;
    g_battleClock = 50;
    // Cleared last, so that the log compared in the tests holds just the calls made by the
    // surrender.
    g_simHooks.clear();
  }
  void TearDown() override {
    g_battleClock = 0;
    World::TearDown();
  }
};

TEST_F(Surrender, TheOnlyMemberMakesAPrisonerTeam) {
  Soldier& s = S(0, 0);
  // The arguments after the soldier are the captor's player, the captor's team and a quiet flag.
  SOL_Surrender(&s, 1, 2, 0);
  EXPECT_EQ(s.state, 33u);
  EXPECT_EQ(s.stance, 2u);
  // The count rises by two from the 1 set in the fixture.
  EXPECT_EQ(s.breakCount, 3);
  EXPECT_EQ(s.target.slot, 255);
  EXPECT_EQ(s.handAction.code, 13u);
  EXPECT_EQ(s.legAction.code, 1u);
  EXPECT_EQ(s.handAction.duration, 70);
  EXPECT_EQ(s.lastTargetTeam, 2);
  EXPECT_EQ(S(1, 1).meritCount, 1);
  // Both weapons lie on his tile; slot 0's rounds wait in the pool.
  EXPECT_EQ(s.weaponSlots[0], static_cast<i16>(0xFFFF));
  EXPECT_EQ(s.weaponSlots[1], static_cast<i16>(0xFFFF));
  EXPECT_EQ(items_[6].groundTile, 4u);
  EXPECT_EQ(items_[7].groundTile, 4u);
  // Item 6 remembers which pool entry holds its rounds. It is entry 0, as the pool was empty.
  EXPECT_EQ(items_[6].looseAmmoSlot, 0);
  EXPECT_EQ(g_looseAmmo[0][0], 3);
  EXPECT_EQ(T(0, 0).status, 2u);
  // Reaction countdown raised to 4, Exposed and Team Loss full.
  EXPECT_EQ(T(0, 0).stressWord, (4u << 24) | (31u << 18));
  // The log fixes the order as well as the calls: the sound comes before the report of the new
  // action. The 50 is the battle clock from SetUp.
  EXPECT_EQ(g_simHooks,
            "hook INT_PlaySoundCue 10 0:0\n"
            "hook INT_SoldierActionStarted 0:0 50 1\n");
}

TEST_F(Surrender, AHigherCountdownStays) {
  T(0, 0).stressWord = 6u << 24;
  // Captor team -1 means that nobody in particular took him, so no leader gets credit and no team
  // is remembered. The countdown takes the larger of its old value and 4, which here is 6.
  SOL_Surrender(&S(0, 0), 1, -1, 0);
  EXPECT_EQ(T(0, 0).stressWord, (6u << 24) | (31u << 18));
  EXPECT_EQ(S(1, 1).meritCount, 0);
  EXPECT_EQ(S(0, 0).lastTargetTeam, -1);
}

TEST_F(Surrender, QuietlyLeavesTheTeamToTheCaller) {
  // With the quiet flag the soldier changes as usual, but the team's status and stress word stay
  // as they were and no sound is played. The action is still reported.
  SOL_Surrender(&S(0, 0), 1, 2, 1);
  EXPECT_EQ(S(0, 0).state, 33u);
  EXPECT_EQ(T(0, 0).status, 0u);
  EXPECT_EQ(T(0, 0).stressWord, 2u << 24);
  EXPECT_EQ(g_simHooks, "hook INT_SoldierActionStarted 0:0 50 1\n");
}

TEST_F(Surrender, InALargerTeamHeIsSplitOffOrStays) {
  // The count says two but the list names just him. The checks hold whether he is moved to another
  // team or stays: he is a prisoner, and team 0 is not marked as a prisoner team.
  T(0, 0).memberCount = 2;
  SOL_Surrender(&S(0, 0), 1, 2, 0);
  EXPECT_EQ(S(0, 0).state, 33u);
  EXPECT_EQ(T(0, 0).status, 0u);  // not a prisoner team
  EXPECT_EQ(T(0, 0).stressWord, (4u << 24) | (31u << 18));
}

TEST_F(Surrender, NotForTheFallenOrThePrisoners) {
  Soldier& s = S(0, 0);
  // Each lambda has a type of its own; the plus turns them into plain function pointers, so that
  // the list has one element type.
  for (auto change : {+[](Soldier& x) { x.health = 3; }, +[](Soldier& x) { x.state = 35; },
                      +[](Soldier& x) { x.soldierType = 255; }}) {
    // The soldier is copied and put back on each pass, so that one reason for refusal is tested at
    // a time and an earlier one cannot hide a later one.
    Soldier before = s;
    change(s);
    const u32 state = s.state;
    SOL_Surrender(&s, 1, 2, 0);
    EXPECT_EQ(s.state, state);
    EXPECT_EQ(s.breakCount, 1);
    // Item 6 still in the slot shows that the refusal comes before any weapon is dropped.
    EXPECT_EQ(s.weaponSlots[0], 6);
    s = before;
  }
}

struct LeaveCase {
  const char* name;
  u32 state;
  u32 health;
  // For a prisoner this is the team that took him; -1 means that he has no captor.
  i16 lastTargetTeam;
  u32 stateAfter;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class Leaving : public World, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Leaving, StateAfterward) {
  const LeaveCase& c = GetParam();
  Soldier& s = S(0, 0);
  s.state = c.state;
  s.health = c.health;
  s.lastTargetTeam = c.lastTargetTeam;
  // One of the two members is left over, so the expected count is 1 in all cases, even where the
  // soldier's state does not change.
  T(0, 0).memberCount = 2;
  T(0, 0).members[0] = 0;
  SOL_ChangeState(&s);
  EXPECT_EQ(s.state, c.stateAfter);
  EXPECT_EQ(T(0, 0).memberCount, 1);
}

// A prisoner's result depends on captor and health. With no captor he leaves as a free man, 34;
// with captor team 3 and health 1 he is led away, 35; with health 3 he keeps state 33. The fallen
// man keeps state 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Leaving,
    ::testing::Values(LeaveCase{"Able", 0, 2, -1, 34}, LeaveCase{"FreedPrisoner", 33, 2, -1, 34},
                      LeaveCase{"LedAway", 33, 1, 3, 35}, LeaveCase{"CarriedPrisoner", 33, 3, 3, 33},
                      LeaveCase{"Fallen", 0, 4, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(World, TheTeamLeavesWhenNoMemberIsLeft) {
  Team& team = T(0, 0);
  team.memberCount = 2;
  team.members[0] = 0;
  // The second member sits in place 5 with a gap before him, so he is found only by looking
  // through the whole list, not just its first memberCount places.
  team.members[5] = 1;
  team.status = 0;
  // The count still shows one member afterwards, but he is fallen. The team leaves because nobody
  // able remains, not because the count reaches zero.
  S(0, 1).health = 4;
  g_simHooks.clear();
  SOL_ChangeState(&S(0, 0));
  EXPECT_EQ(team.status, 4u);
  EXPECT_EQ(team.aiUnit, nullptr);
  // The order result is reported before the team is sent, and the comparison fixes that order.
  EXPECT_EQ(g_simHooks, "hook INT_ReportOrderResult 0:0 13\nhook INT_SendTeam 0:0\n");
}

TEST_F(World, AWalkingPrisonerKeepsTheTeamOnTheMap) {
  Team& team = T(0, 0);
  team.memberCount = 2;
  team.members[0] = 0;
  team.members[5] = 1;
  // A prisoner with health 2 can still walk, so he holds the team on the map and its status stays
  // 0.
  S(0, 1).state = 33;
  S(0, 1).health = 2;
  SOL_ChangeState(&S(0, 0));
  EXPECT_EQ(team.status, 0u);
  // At health 3 the same prisoner can no longer walk and stops counting. Repeating the call then
  // takes the team off the map with status 4.
  S(0, 1).health = 3;
  team.memberCount = 1;
  SOL_ChangeState(&S(0, 0));
  EXPECT_EQ(team.status, 4u);
}

}  // namespace

namespace {

using soldier_world::World;

// Smoke reach. Weapon type 2 fires smoke directly to 40 from 5 (its minimum range is the
// distance taken without a target tile); the soldier stands on tile 4, element 5.
struct SmokeCase {
  const char* name;
  bool expected;
  // A slot number, or 255 to ask about any slot.
  u8 slotAsked = 1;
  i32 targetTile = -1;
  i16 reserve = 1;       // slot 1's smoke reserve
  // Makes the weapon in slot 1 one mounted on vehicle 0. Its smoke supply is then looked up in the
  // vehicle's stock instead of the soldier's reserve.
  bool vehicleWeapon = false;
  i16 vehicleStock = 0;
  u32 flags = 0;
  i16 rounds = 0;
  i8 loaded = -1;
  bool vehicleTeam = false;
  bool slot0Lost = false;  // a lost smoke weapon with smoke in slot 0
};

void PrintTo(const SmokeCase& c, std::ostream* os) { *os << c.name; }

template <class F>
SmokeCase Smoke(const char* name, bool expected, F change) {
  SmokeCase c;
  c.name = name;
  c.expected = expected;
  change(c);
  return c;
}

class SmokeReach : public World, public ::testing::WithParamInterface<SmokeCase> {};

TEST_P(SmokeReach, SuppliedAndInRange) {
  const SmokeCase& c = GetParam();
  WeaponType& launcher = weaponTypes_[2];
  // Index 3 is smoke. The copied rifle has -1 here, so without this line the weapon could not fire
  // smoke at all. The change does not last, since the table is rebuilt for each test.
  launcher.ammoKind[3] = 0;
  launcher.minRange[3] = 5;
  launcher.baseValue[3] = 100;
  // The brackets end at 10, 20, 30 and 40, so the minimum range of 5 falls in the first one.
  for (i32 b = 0; b < 4; ++b) launcher.bracketEnd[b][3] = static_cast<i16>(10 * (b + 1));
  Soldier& s = S(0, 0);
  s.tile = 4;
  s.subElement = 5;
  if (c.vehicleTeam) {
    T(0, 0).teamKind = 22;
    T(0, 0).vehicle = 0;
  }
  if (c.slot0Lost) {
    // This weapon has smoke in reserve but carries the lost flag, so a search of any slot must
    // pass over it and go on to slot 1.
    Give(s, 0, 5, 2).flags = 4;
    s.reserveAmmo[0][3] = 1;
  }
  WeaponItem& item = Give(s, 1, 6, 2);
  item.flags = c.flags;
  item.roundsLoaded = c.rounds;
  item.loadedAmmo = c.loaded;
  if (c.vehicleWeapon) {
    // Replaces the 255 that marks a hand weapon. Mount and seat must match the first two indexes
    // of the stock set below them.
    item.vehicle = 0;
    item.mount = 1;
    item.mountSeat = 0;
    vehicles_[0].mountAmmo[1][0][3] = c.vehicleStock;
  }
  s.reserveAmmo[1][3] = c.reserve;
  EXPECT_EQ(SOL_CanFireAtRange(&s, c.slotAsked, c.targetTile), c.expected);
}

// The sources differ by kind of weapon. Two smoke rounds loaded are enough for a hand weapon but
// not for a mounted one, which needs vehicle stock or a chambered round, flag 8. TooClose aims at
// his own tile, which is nearer than 5. In a tank, the any-slot search skips hand weapons, yet
// asking for slot 1 by number accepts the same weapon.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmokeReach,
    ::testing::Values(
        Smoke("ReachesItsMinimum", true, [](auto&) {}),
        Smoke("NoSmoke", false, [](auto& c) { c.reserve = 0; }),
        Smoke("EmptySlot", false, [](auto& c) { c.slotAsked = 2; }),
        Smoke("TooClose", false, [](auto& c) { c.targetTile = 4; }),
        Smoke("HandWeaponLoadedWithSmoke", true, [](auto& c) { c.reserve = 0; c.rounds = 2; c.loaded = 3; }),
        Smoke("VehicleStock", true, [](auto& c) { c.reserve = 0; c.vehicleWeapon = true; c.vehicleStock = 1; }),
        Smoke("VehicleRoundsAloneDoNot", false, [](auto& c) { c.reserve = 0; c.vehicleWeapon = true; c.rounds = 2; c.loaded = 3; }),
        Smoke("VehicleChamberedRound", true, [](auto& c) { c.reserve = 0; c.vehicleWeapon = true; c.flags = 8; c.loaded = 3; }),
        Smoke("AnySlotSkipsALostWeapon", true, [](auto& c) { c.slotAsked = 255; c.slot0Lost = true; }),
        Smoke("AnySlotNone", false, [](auto& c) { c.slotAsked = 255; c.slot0Lost = true; c.reserve = 0; }),
        Smoke("AnySlotSkipsHandWeaponsInATank", false, [](auto& c) { c.slotAsked = 255; c.vehicleTeam = true; }),
        Smoke("OneSlotInATank", true, [](auto& c) { c.vehicleTeam = true; })),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using soldier_world::World;

// Entry 28754 is the text that the failed search must put in both g_errorText and the log file.
constexpr char kNotFoundLibrary[] = R"({
  "version": "1.0.0.1",
  "strings": {
    "28754": "No soldier there.",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing"
  },
  "dialogs": {},
  "accelerators": {}
})";

TEST_F(World, NobodyThereIsLoggedAndTheCallerGoesOn) {
  report_test::GameRun run;
  // ASSERT stops the test here on failure, because the checks on the message and log mean nothing
  // without the strings and folders.
  ASSERT_TRUE(run.Start({}, kNotFoundLibrary));
  ASSERT_TRUE(run.OpenDataFolders());
  // No soldier stands on tile 7, so the search runs through both players before it gives up.
  for (Soldier& s : soldiers_[0]) s.tile = 0;
  for (Soldier& s : soldiers_[1]) s.tile = 0;
  // The failure is reported and the call still returns, with a null pointer that callers have to
  // handle.
  EXPECT_EQ(SOL_FindSoldierAt(7, 2), nullptr);
  EXPECT_STREQ(g_errorText, "No soldier there.");
  const std::string log = tqvm_test::ReadFile(run.game() / "Temp" / "GenericMessage.txt");
  EXPECT_NE(log.find("T_SOL_Utilities"), std::string::npos) << log;
  // The spaces keep the number from matching inside a longer one.
  EXPECT_NE(log.find(" 479 "), std::string::npos) << log;
  EXPECT_NE(log.find(": No soldier there.\n"), std::string::npos) << log;
}

}  // namespace

namespace {

using soldier_world::World;

// The last member leaves; a former member, now in team 2, is called back, so the team
// stays.
TEST_F(World, TheLastMemberLeavingCallsBackAFormerMember) {
  Team& team = T(0, 0);
  // He is the last one on the list, so without a recall the team would leave with status 4.
  team.memberCount = 1;
  team.members[0] = 0;
  team.formerMembers[0] = 3;  // fallen: passed over
  team.formerMembers[1] = 1;
  S(0, 3).health = 4;
  // Team 2's member list and the soldier's own team number must agree, so both are set before the
  // recall moves him.
  Team& split = T(0, 2);
  split.memberCount = 1;
  split.members[0] = 1;
  S(0, 1).team = 2;
  SOL_ChangeState(&S(0, 0));
  EXPECT_EQ(S(0, 0).state, 34u);
  // He is back in team 0, and its status stays 0 below. The man who left still gets state 34, so
  // the recall saves the team and not him.
  EXPECT_EQ(S(0, 1).team, 0);
  EXPECT_EQ(team.status, 0u);
}

}  // namespace
