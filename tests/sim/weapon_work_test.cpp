// Working the weapon: the hand action starts and their durations, unloading, the step
// from a weapon's state to the next action, the bearing of a vehicle's mounts, serving
// the weapon holder and working the slots with nothing to fire at.
//
// Draws of the game generator, worked out from core/random.h: from seed 1 the draws are
// 24836, 14008, 20239, 7475; from seed 0 they are 1, 24836, ...; from seed 12345678 they
// are 11755, 4526, ... So a dice roll 1..511 is 4 + 184 + 1 = 189 from seed 1 and
// 235 + 174 + 1 = 410 from seed 12345678.
#include "sim/team_fixture.h"

#include "core/random.h"

#include <ostream>

namespace {

using team_test::TileAt;

constexpr u16 kNone = 0xFFFF;

// The seed after n draws from `seed`, by the generator itself.
i32 SeedAfter(i32 seed, i32 n) {
  const i32 saved = Rand_GetSeed();
  Rand_SetSeed(seed);
  for (i32 i = 0; i < n; ++i) Rand_Next();
  const i32 after = Rand_GetSeed();
  Rand_SetSeed(saved);
  return after;
}

// Class 1, AP direct fire only, brackets 20/40/80/160; loads in 20, reloads in 30, fires
// in 40, sets up in 30.
WeaponType Rifle() {
  WeaponType w{};
  w.weaponClass = 1;
  w.burst = 1;
  w.roundsPerUnit = 10;
  w.loadTime = 20;
  w.loadTimeSlot3 = 30;
  w.fireTime = 40;
  w.setupTime = 30;
  for (i32& k : w.ammoKind) k = -1;
  w.ammoKind[0] = 0;
  w.ammoKind[1] = 0;
  w.ammoKind[3] = 0;
  for (i32 a : {0, 1, 3}) {
    w.baseValue[a] = 400;
    const i16 ends[4] = {20, 40, 80, 160};
    const i32 values[4] = {100, 90, 60, 40};
    for (i32 b = 0; b < 4; ++b) {
      w.bracketEnd[b][a] = ends[b];
      w.bracketValue[b][a] = values[b];
    }
  }
  return w;
}

enum : i16 { kOpenElement = 0, kWallElement = 1, kOpaqueElement = 2 };

class WeaponWork : public team_test::TeamWorld {
 protected:
  void SetUp() override {
    TeamWorld::SetUp();
    savedSeed_ = Rand_GetSeed();
    savedClock_ = g_battleClock;
    savedElements_ = g_elementTypes;
    savedElementCount_ = g_elementTypeCount;
    elements_[kWallElement].flags = 4;
    elements_[kOpaqueElement].flags = 1 | 2;  // blocks sight up to 100 above the ground
    elements_[kOpaqueElement].height = 100;
    g_elementTypes = elements_;
    g_elementTypeCount = 3;
    weaponTypes_.assign(60, Rifle());
    g_weaponTypes = weaponTypes_.data();
    g_weaponTypeCount = 60;

    // Soldier 0 of a rifle team at element (20, 20), attributes 256, at rest.
    team_ = &MakeTeam(0);
    s_ = &AddMember(*team_, 0, 0, 20, 20);
    s_->attrE = s_->attrI = 256;
    s_->suppression = 1;
    s_->stance = 2;
    s_->legAction.code = s_->handAction.code = SOL_ACT_REST;
    s_->handAction.sequence = 7;
    s_->moveDistance = 999;
    team_->currentActivity.targetTeam = kNone;
    team_->currentActivity.targetPlayer = 255;
    item_ = &Give(*s_, 0, 1);
    item_->flags = 16;
    s_->target = SoldierTarget{};
    s_->target.slot = 0;
    s_->target.ammo = 0;
    s_->target.targetSoldier = kNone;
    s_->target.targetVehicle = 255;
    s_->target.targetTeam = kNone;
    s_->target.targetTile = TileAt(7, 5);
    s_->target.targetSubElement = 5;
    s_->target.range = 10;
    s_->target.hitChance = 400;
    g_battleClock = 100;
  }
  void TearDown() override {
    g_elementTypes = savedElements_;
    g_elementTypeCount = savedElementCount_;
    Rand_SetSeed(savedSeed_);
    g_battleClock = savedClock_;
    TeamWorld::TearDown();
  }

  WeaponType& TypeOfItem(const WeaponItem& item) { return weaponTypes_[item.weaponType]; }

  // A loaded weapon aimed at a team 10 away: with its load time below 20 it fires at once.
  void ReadyToFireAtTeam() {
    item_->flags = 16 | 8;
    item_->loadedAmmo = 0;
    TypeOfItem(*item_).loadTime = 10;
    Team& enemy = MakeTeam(1, 0, 1);
    s_->target.targetTeam = static_cast<u16>(enemy.index);
    s_->target.targetPlayer = 1;
  }

  ElementType elements_[3] = {};
  Team* team_ = nullptr;
  Soldier* s_ = nullptr;
  WeaponItem* item_ = nullptr;

 private:
  i32 savedSeed_ = 0;
  i32 savedClock_ = 0;
  ElementType* savedElements_ = nullptr;
  i16 savedElementCount_ = 0;
};

// ===========================================================================
// The hand action starts

TEST_F(WeaponWork, AimLastsTwentyFourFromSeedOneAndTwentyFiveFromSeedZero) {
  Rand_SetSeed(1);
  SOL_StartAim(s_);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_AIM));
  EXPECT_EQ(s_->handAction.duration, 24);
  EXPECT_EQ(s_->handAction.elapsed, 0);
  EXPECT_EQ(s_->handAction.sequence, 8);
  EXPECT_EQ(s_->fireStatus, 1u);

  s_->handAction.code = SOL_ACT_REST;
  Rand_SetSeed(0);
  SOL_StartAim(s_);
  EXPECT_EQ(s_->handAction.duration, 25);
}

// Out of reach the hands rest instead, and the aim time is not drawn.
TEST_F(WeaponWork, AimOutOfReachRestsWithoutADraw) {
  s_->target.range = 161;
  s_->handAction.code = SOL_ACT_FIRE;
  Rand_SetSeed(1);
  SOL_StartAim(s_);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));
  EXPECT_EQ(Rand_GetSeed(), 1);
}

TEST_F(WeaponWork, RepairLastsSixtyFourWithStatusTwenty) {
  Rand_SetSeed(1);
  SOL_StartRepair(s_, 2);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REPAIR));
  EXPECT_EQ(s_->handAction.duration, 64);
  EXPECT_EQ(s_->fireStatus, 20u);
  EXPECT_EQ(s_->target.slot, 2);
  EXPECT_EQ(s_->handAction.sequence, 8);
}

// Loading chambers a round from the magazine: 24836 % 2 + 256 / 128 + 20.
TEST_F(WeaponWork, LoadTakesTheLoadTimeOrForSmokeTheSlotThreeTime) {
  item_->roundsLoaded = 5;
  item_->loadedAmmo = 0;
  Rand_SetSeed(1);
  SOL_StartLoad(s_, &TypeOfItem(*item_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_LOAD));
  EXPECT_EQ(s_->handAction.duration, 22);
  EXPECT_EQ(s_->fireStatus, 2u);

  item_->loadedAmmo = 3;
  Rand_SetSeed(1);
  SOL_StartLoad(s_, &TypeOfItem(*item_));
  EXPECT_EQ(s_->handAction.duration, 32);
}

TEST_F(WeaponWork, LoadingAnEmptyMagazineRestsWithoutADraw) {
  item_->roundsLoaded = 0;
  s_->handAction.code = SOL_ACT_AIM;
  Rand_SetSeed(1);
  SOL_StartLoad(s_, &TypeOfItem(*item_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));
  EXPECT_EQ(Rand_GetSeed(), 1);
}

struct SetUpCase {
  const char* name;
  i32 weaponClass;
  i16 moveDistance;
  i32 duration;
  i32 draws;
};
void PrintTo(const SetUpCase& c, std::ostream* os) { *os << c.name; }

class SettingUp : public WeaponWork, public ::testing::WithParamInterface<SetUpCase> {};

// rand() % 2 + (512 - 256) / 128 + setupTime, except for a machine gun or mortar after a
// short move, which takes 50 a unit moved and draws nothing.
TEST_P(SettingUp, TakesTheSetUpTimeOrFiftyAUnitMoved) {
  const SetUpCase& c = GetParam();
  WeaponType& w = TypeOfItem(*item_);
  w.weaponClass = c.weaponClass;
  s_->moveDistance = c.moveDistance;
  Rand_SetSeed(1);
  SOL_StartSettingUp(s_, &w);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_SETTING_UP));
  EXPECT_EQ(s_->handAction.duration, c.duration);
  EXPECT_EQ(s_->fireStatus, 27u);
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(1, c.draws));
}

INSTANTIATE_TEST_SUITE_P(WeaponWork, SettingUp,
                         ::testing::Values(SetUpCase{"Rifle", 1, 999, 32, 1},
                                           SetUpCase{"MachineGunAfterAMoveOfThree", 7, 3, 150, 0},
                                           SetUpCase{"MachineGunThatDidNotMove", 7, 0, 0, 0},
                                           SetUpCase{"MortarAfterAMoveOfFive", 8, 5, 250, 0},
                                           SetUpCase{"MachineGunAfterAMoveOfSix", 7, 6, 32, 1}));

struct ReloadCase {
  const char* name;
  u32 teamKind;
  bool vehicle;
  bool holder;       // the soldier is the team's weapon holder
  bool secondKey;    // the team has a second key member
  bool loaderWorks;  // ... working as Loader
  i32 weaponClass;
  i16 fullStrength;  // of the team's type
  i16 members;
  i32 clock;
  i8 lastAmmo;
  i32 duration;
  i32 draws;
};
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

class Reload : public WeaponWork, public ::testing::WithParamInterface<ReloadCase> {};

// d = loadTimeSlot3 30 + 24836 % 5 (1) + (512 - 256) / 64 (4) = 35, then by team.
TEST_P(Reload, TakesTheBaseTimeShapedByTheTeam) {
  const ReloadCase& c = GetParam();
  team_->teamKind = c.teamKind;
  team_->teamType = 2;
  TypeNo(2).fullStrength = c.fullStrength;
  if (c.vehicle) team_->vehicle = 0;
  if (c.holder) team_->weaponHolder = static_cast<u16>(s_->index);
  if (c.secondKey) {
    Soldier& second = AddMember(*team_, 1, 1, 22, 20);
    team_->assistant = second.index;
    second.handAction.code = c.loaderWorks ? SOL_ACT_LOADER : SOL_ACT_REST;
  }
  team_->memberCount = c.members;
  TypeOfItem(*item_).weaponClass = c.weaponClass;
  item_->lastAmmoType = c.lastAmmo;
  s_->target.ammo = 0;
  g_battleClock = c.clock;
  Rand_SetSeed(1);
  SOL_StartReload(s_, &TypeOfItem(*item_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_RELOAD));
  EXPECT_EQ(s_->handAction.duration, c.duration);
  EXPECT_EQ(s_->fireStatus, 2u);
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(1, c.draws));
}

// Columns: kind, vehicle, holder, second key member, Loader, weapon class, full
// strength, members, clock, last type, duration, draws.
INSTANTIATE_TEST_SUITE_P(
    WeaponWork, Reload,
    ::testing::Values(
        ReloadCase{"SameTypeAtClockThirty",
                   7, false, false, false, false, 1, 2, 2, 30, 0, 35, 1},
        ReloadCase{"OtherTypeAtClockThirty",
                   7, false, false, false, false, 1, 2, 2, 30, 1, 35, 1},
        ReloadCase{"OtherTypeInTheFirstThirtyUnits",
                   7, false, false, false, false, 1, 2, 2, 29, 1, 2, 0},
        ReloadCase{"SameTypeInTheFirstThirtyUnits",
                   7, false, false, false, false, 1, 2, 2, 29, 0, 35, 1},
        ReloadCase{"VehicleTeamNonHolder",
                   22, true, false, true, false, 1, 4, 2, 100, 0, 70, 1},
        ReloadCase{"VehicleHolderWithSecondKeyMember",
                   22, true, true, true, false, 1, 4, 2, 100, 0, 52, 1},
        ReloadCase{"VehicleHolderAlone",
                   22, true, true, false, false, 1, 4, 1, 100, 0, 105, 1},
        ReloadCase{"AntiTankNonClassFourWithoutLoader",
                   5, false, false, true, false, 6, 2, 2, 100, 0, 70, 1},
        ReloadCase{"AntiTankNonClassFourWithLoader",
                   5, false, false, true, true, 6, 2, 2, 100, 0, 35, 1},
        ReloadCase{"AntiTankClassFourWithLoader",
                   5, false, false, true, true, 4, 2, 2, 100, 0, 23, 1},
        ReloadCase{"AntiTankClassFourWithoutLoader",
                   5, false, false, true, false, 4, 2, 2, 100, 0, 35, 1},
        ReloadCase{"GunCrewOfFourWithThree",
                   14, true, false, false, false, 1, 4, 3, 100, 0, 61, 1},
        ReloadCase{"GunCrewWithoutFullStrength",
                   14, true, false, false, false, 1, 0, 3, 100, 0, 35, 1}));

struct FireCase {
  const char* name;
  i32 fireCycle;
  bool teamTarget;
  i32 blind;
  i32 duration;
  u32 status;
};
void PrintTo(const FireCase& c, std::ostream* os) { *os << c.name; }

class Fire : public WeaponWork, public ::testing::WithParamInterface<FireCase> {};

TEST_P(Fire, LastsTheFireTimeWithTheStatusOfItsTarget) {
  const FireCase& c = GetParam();
  WeaponType& w = TypeOfItem(*item_);
  w.fireCycle = c.fireCycle;
  if (c.teamTarget) {
    MakeTeam(1, 0, 1);
    s_->target.targetTeam = 1;
    s_->target.targetPlayer = 1;
  }
  s_->target.blind = c.blind;
  Rand_SetSeed(1);
  SOL_StartFire(s_, &w);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_FIRE));
  EXPECT_EQ(s_->handAction.duration, c.duration);
  EXPECT_EQ(s_->fireStatus, c.status);
  EXPECT_EQ(Rand_GetSeed(), 1);
}

INSTANTIATE_TEST_SUITE_P(WeaponWork, Fire,
                         ::testing::Values(FireCase{"AtATeam", 1, true, 0, 40, 4},
                                           FireCase{"FireCycleTwoHalves", 2, true, 0, 20, 4},
                                           FireCase{"AtAPlace", 1, false, 0, 40, 5},
                                           FireCase{"BlindAtAPlace", 1, false, 1, 40, 6}));

// Aimed fire at a place needs a line of fire there; a blind shot or a shot at a team does
// not. Opaque ground at columns 23..25 stands between (20, 20) and the place (29, 21).
TEST_F(WeaponWork, AnAimedShotAtAPlaceHiddenByTheGroundRests) {
  for (i32 x = 23; x <= 25; ++x)
    for (i32 y = 16; y <= 24; ++y)
      TileNo(TileAt(x / 4, y / 4)).elementIds[(y % 4) * 4 + x % 4] = kOpaqueElement;
  WeaponType& w = TypeOfItem(*item_);
  item_->loadedAmmo = 0;  // what the rest takes into the fire information
  s_->handAction.code = SOL_ACT_AIM;
  SOL_StartFire(s_, &w);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));

  s_->target.blind = 1;
  s_->handAction.code = SOL_ACT_AIM;
  SOL_StartFire(s_, &w);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_FIRE));
  EXPECT_EQ(s_->fireStatus, 6u);

  s_->target.blind = 0;
  MakeTeam(1, 0, 1);
  s_->target.targetTeam = 1;
  s_->target.targetPlayer = 1;
  s_->handAction.code = SOL_ACT_AIM;
  SOL_StartFire(s_, &w);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_FIRE));
  EXPECT_EQ(s_->fireStatus, 4u);
}

TEST_F(WeaponWork, FireOutOfReachRests) {
  s_->target.range = 161;
  SOL_StartFire(s_, &TypeOfItem(*item_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));
}

// The shot's target becomes the activity's target only while the activity has none.
TEST_F(WeaponWork, FireGivesTheActivityItsTargetWhenItHasNone) {
  MakeTeam(1, 0, 1);
  MakeTeam(2, 0, 1);
  s_->target.targetTeam = 1;
  s_->target.targetPlayer = 1;
  SOL_StartFire(s_, &TypeOfItem(*item_));
  EXPECT_EQ(team_->currentActivity.targetTeam, 1);
  EXPECT_EQ(team_->currentActivity.targetPlayer, 1);

  s_->target.targetTeam = 2;
  SOL_StartFire(s_, &TypeOfItem(*item_));
  EXPECT_EQ(team_->currentActivity.targetTeam, 1);
}

struct LoaderCase {
  const char* name;
  i32 fireCycle;
  bool crewLink;
  u32 secondKeyHands;
  i32 duration;
};
void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.name; }

class LoaderAtWork : public WeaponWork, public ::testing::WithParamInterface<LoaderCase> {};

// The Loader takes a quarter off a crew weapon's new action: 40 - 10, 20 - 5.
TEST_P(LoaderAtWork, ShortensACrewWeaponsActionByAQuarter) {
  const LoaderCase& c = GetParam();
  ReadyToFireAtTeam();
  TypeOfItem(*item_).fireCycle = c.fireCycle;
  if (c.crewLink) item_->crew = static_cast<u16>(team_->index);
  Soldier& second = AddMember(*team_, 1, 1, 22, 20);
  team_->assistant = second.index;
  second.handAction.code = c.secondKeyHands;
  EXPECT_TRUE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_FIRE));
  EXPECT_EQ(s_->handAction.duration, c.duration);
}

INSTANTIATE_TEST_SUITE_P(
    WeaponWork, LoaderAtWork,
    ::testing::Values(LoaderCase{"FireTimeForty", 1, true, SOL_ACT_LOADER, 30},
                      LoaderCase{"FireCycleTwoAsWell", 2, true, SOL_ACT_LOADER, 15},
                      LoaderCase{"NoCrewLink", 1, false, SOL_ACT_LOADER, 40},
                      LoaderCase{"SecondKeyMemberNotLoading", 1, true, SOL_ACT_AMMO, 40}));

TEST_F(WeaponWork, UnloadingReturnsOneReserveUnitWhateverTheRounds) {
  WeaponItem& pistol = Give(*s_, 1, 1);
  pistol.flags = 16 | 8;
  pistol.loadedAmmo = 1;
  pistol.roundsLoaded = 30;
  s_->reserveAmmo[1][1] = 2;
  SOL_UnloadWeapon(s_, &pistol);
  EXPECT_EQ(pistol.flags, 16u);
  EXPECT_EQ(pistol.roundsLoaded, 0);
  EXPECT_EQ(s_->reserveAmmo[1][1], 3);
  EXPECT_EQ(s_->reserveAmmo[0][1], 0);

  SOL_UnloadWeapon(s_, &pistol);
  EXPECT_EQ(s_->reserveAmmo[1][1], 3);
}

TEST_F(WeaponWork, UnloadingAVehicleWeaponReturnsTheUnitToItsMount) {
  team_->teamKind = 22;
  team_->vehicle = 0;
  Vehicle& v = VehicleNo(0);
  item_->vehicle = 0;
  item_->mount = 1;
  item_->mountSeat = 2;
  item_->flags = 16 | 8;
  item_->loadedAmmo = 3;
  item_->roundsLoaded = 0;
  v.mountAmmo[1][2][3] = 4;
  SOL_UnloadWeapon(s_, item_);
  EXPECT_EQ(v.mountAmmo[1][2][3], 5);
  EXPECT_EQ(s_->reserveAmmo[0][3], 0);
  EXPECT_EQ(item_->flags, 16u);
}

// ===========================================================================
// From the weapon's state to the next action

// A rifleman with an empty weapon and reserve rounds does not reload with his target
// nearer than 8; at 8 he reloads (35 from seed 1).
TEST_F(WeaponWork, EmptyRiflemanReloadsOnlyFromRangeEight) {
  item_->roundsLoaded = 0;
  s_->reserveAmmo[0][0] = 3;
  s_->target.range = 7;
  s_->handAction.code = SOL_ACT_AIM;
  Rand_SetSeed(1);
  EXPECT_FALSE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->fireStatus, 17u);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));
  EXPECT_EQ(Rand_GetSeed(), 1);

  s_->target.range = 8;
  s_->target.ammo = 0;  // the rest took the type of the empty weapon
  EXPECT_TRUE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_RELOAD));
  EXPECT_EQ(s_->handAction.duration, 35);
  EXPECT_EQ(item_->loadedAmmo, 0);
}

TEST_F(WeaponWork, EmptyWeaponWithoutReserveRoundsIsOutOfAmmunition) {
  item_->roundsLoaded = 0;
  s_->reserveAmmo[0][1] = 3;  // rounds of another type
  s_->target.range = 20;
  s_->handAction.code = SOL_ACT_AIM;
  EXPECT_FALSE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->fireStatus, 26u);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));
}

TEST_F(WeaponWork, AWeaponNotSetUpIsSetUpOnlyInCover) {
  item_->flags = 0;
  s_->legMode = 2;
  s_->handAction.code = SOL_ACT_AIM;
  EXPECT_FALSE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));

  s_->legMode = 5;
  Rand_SetSeed(1);
  EXPECT_TRUE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_SETTING_UP));
  EXPECT_EQ(s_->handAction.duration, 32);
}

// Rounds in the magazine but none chambered: he loads the chosen type when his legs rest
// or the weapon works on the move.
TEST_F(WeaponWork, ARoundIsChamberedUnlessTheLegsMoveWithAWeaponThatCannot) {
  item_->roundsLoaded = 5;
  s_->target.ammo = 1;
  s_->legAction.code = SOL_ACT_MOVE_AVG;
  s_->handAction.code = SOL_ACT_AIM;
  EXPECT_FALSE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->fireStatus, 17u);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));

  TypeOfItem(*item_).flags = 1;
  s_->target.ammo = 1;
  Rand_SetSeed(1);
  EXPECT_TRUE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_LOAD));
  EXPECT_EQ(s_->handAction.duration, 22);
  EXPECT_EQ(item_->loadedAmmo, 1);
  EXPECT_EQ(item_->lastAmmoType, 1);
}

struct SuppressionCase {
  const char* name;
  u8 suppression;
  i32 seed;
  bool goesOn;
  i32 draws;
};
void PrintTo(const SuppressionCase& c, std::ostream* os) { *os << c.name; }

class SuppressionGate : public WeaponWork, public ::testing::WithParamInterface<SuppressionCase> {};

// rand() % suppression must be 0: from seed 1 the draw 24836 is a multiple of 4 and of 2,
// from seed 0 the draw 1 is neither. A Good soldier draws nothing.
TEST_P(SuppressionGate, ASuppressedSoldierGoesOnOnlyWhenTheDrawIsZero) {
  const SuppressionCase& c = GetParam();
  ReadyToFireAtTeam();
  s_->suppression = c.suppression;
  Rand_SetSeed(c.seed);
  EXPECT_EQ(SOL_OperateWeapon(s_), c.goesOn);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(c.goesOn ? SOL_ACT_FIRE : SOL_ACT_REST));
  EXPECT_EQ(s_->handAction.sequence, c.goesOn ? 8 : 7);
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(c.seed, c.draws));
}

INSTANTIATE_TEST_SUITE_P(
    WeaponWork, SuppressionGate,
    ::testing::Values(SuppressionCase{"GoodDrawsNothing", 1, 1, true, 0},
                      SuppressionCase{"CoweredGoesOnFromSeedOne", 4, 1, true, 1},
                      SuppressionCase{"CoweredHoldsFromSeedZero", 4, 0, false, 1},
                      SuppressionCase{"SuppressedGoesOnFromSeedOne", 2, 1, true, 1},
                      SuppressionCase{"SuppressedHoldsFromSeedZero", 2, 0, false, 1}));

struct ShotCase {
  const char* name;
  i32 hitChance;
  i32 targetCover;
  u8 weaponFlags;
  i32 aimLevel;
  bool atSoldier;
  i32 seed;
  u32 code;
  i32 duration;
  i32 draws;
};
void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class ShotChoice : public WeaponWork, public ::testing::WithParamInterface<ShotCase> {};

// Legs at rest, hands not aiming, a team target at 60: a poor shot is aimed when the dice
// (two draws) stay within attrE 256, and the aim time then takes the third draw (20239,
// so 25); a target aimed at already is fired at (40); a soldier target is aimed at.
TEST_P(ShotChoice, APoorShotIsAimedUnlessTheDiceExceedTheSkill) {
  const ShotCase& c = GetParam();
  ReadyToFireAtTeam();
  TypeOfItem(*item_).loadTime = 20;
  TypeOfItem(*item_).flags = c.weaponFlags;
  s_->target.range = 60;
  s_->target.hitChance = c.hitChance;
  s_->target.targetCover = c.targetCover;
  s_->target.aimLevel = c.aimLevel;
  if (c.atSoldier) {
    Soldier& enemy = AddMember(TeamNo(1, 1), 0, 0, 30, 20);
    s_->target.targetSoldier = static_cast<u16>(enemy.index);
  }
  Rand_SetSeed(c.seed);
  EXPECT_TRUE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->handAction.code, c.code);
  EXPECT_EQ(s_->handAction.duration, c.duration);
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(c.seed, c.draws));
}

INSTANTIATE_TEST_SUITE_P(WeaponWork, ShotChoice,
                         ::testing::Values(ShotCase{"PoorShotAimedWhenTheDiceStayWithinSkill", 200,
                                                    0, 0, 100, false, 1, SOL_ACT_AIM, 25, 3},
                                           ShotCase{"ShotBelowTheTargetsCoverIsPoor", 300, 350, 0,
                                                    100, false, 1, SOL_ACT_AIM, 25, 3},
                                           ShotCase{"PoorShotFiredWhenTheDiceExceedSkill", 200, 0,
                                                    0, 100, false, 12345678, SOL_ACT_FIRE, 40, 2},
                                           ShotCase{"WeaponThatFiresOnTheMoveRollsNoDice", 200, 0,
                                                    1, 100, false, 1, SOL_ACT_FIRE, 40, 0},
                                           ShotCase{"GoodShotAlreadyAimedFires", 400, 0, 0, 100,
                                                    false, 1, SOL_ACT_FIRE, 40, 0},
                                           ShotCase{"GoodShotAtASoldierIsAimedFirst", 400, 0, 0, 0,
                                                    true, 1, SOL_ACT_AIM, 24, 1}));

// A weapon that cannot fire prone is aimed, and a resting soldier starts to crouch.
TEST_F(WeaponWork, AProneSoldierWhoseWeaponCannotFireProneAimsAndCrouches) {
  ReadyToFireAtTeam();
  TypeOfItem(*item_).flags = 4;
  s_->stance = 0;
  EXPECT_TRUE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_AIM));
  EXPECT_EQ(s_->legAction.code, static_cast<u32>(SOL_ACT_CROUCH));
}

// A flame weapon at a burning place holds once more than 20 units have passed since the
// team's step.
TEST_F(WeaponWork, AFlameWeaponHoldsAtABurningPlace) {
  ReadyToFireAtTeam();
  TypeOfItem(*item_).weaponClass = 5;
  TileNo(s_->target.targetTile).fire = 16;
  team_->stepTime = 80;
  EXPECT_TRUE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_FIRE));

  team_->stepTime = 79;
  EXPECT_FALSE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->fireStatus, 23u);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));
}

// ---------------------------------------------------------------------------
// Mounted weapons

class MountedWeapon : public WeaponWork {
 protected:
  void SetUp() override {
    WeaponWork::SetUp();
    team_->teamKind = 22;
    team_->vehicle = 0;
    v_ = &VehicleNo(0);
    v_->tile = TileAt(5, 5);
    v_->subElement = 0;  // element (20, 20), with the soldier
    v_->frontTile = v_->tile;
    v_->frontSubElement = v_->subElement;
    v_->driveState = 2;
    v_->hullAimFacing = v_->turretAimFacing = -1;
    v_->seats[0] = s_->index;  // the driver lays the hull
    item_->vehicle = 0;
    item_->mountSeat = 0;
    ReadyToFireAtTeam();
  }

  // Aim at element (x, y) and work the weapon.
  bool EngageAt(i32 x, i32 y) {
    s_->target.targetTile = TileAt(x / 4, y / 4);
    s_->target.targetSubElement = static_cast<u8>((y % 4) * 4 + x % 4);
    return SOL_EngageTarget(s_);
  }
  void Arc(u8 mount, u8 arc) {
    (mount == 0 ? vehicleTypes_[0].mount0Bytes : vehicleTypes_[0].mount1Bytes)[3] = arc;
  }
  void Wall(i32 x, i32 y) {
    TileNo(TileAt(x / 4, y / 4)).elementIds[(y % 4) * 4 + x % 4] = kWallElement;
  }

  Vehicle* v_ = nullptr;
};

struct BearingCase {
  const char* name;
  u8 mount;
  u8 arc;
  i16 facing;  // of the mount
  i32 turningKind;
  i32 x, y;  // the element aimed at; the vehicle stands at (20, 20)
  bool bears;
  i16 mountAim;  // afterwards
  i16 hullAim;
};
void PrintTo(const BearingCase& c, std::ostream* os) { *os << c.name; }

class Bearing : public MountedWeapon, public ::testing::WithParamInterface<BearingCase> {};

// Facings from the vehicle: east (30, 20) is 32, south-east (30, 30) 48, south (20, 30)
// 64, north-west (10, 10) 112 (compass direction 7), north (20, 10) 0. Arc 0x83 covers
// the mount's own direction and one either side; turned to east it covers NE, E, SE.
TEST_P(Bearing, AMountFiresOnlyWhereItBears) {
  const BearingCase& c = GetParam();
  item_->mount = c.mount;
  Arc(c.mount, c.arc);
  vehicleTypes_[0].mount1Values[29] = c.turningKind;
  (c.mount == 0 ? v_->hullFacing : v_->turretFacing) = c.facing;
  const bool fired = EngageAt(c.x, c.y);
  EXPECT_EQ(fired, c.bears);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(c.bears ? SOL_ACT_FIRE : SOL_ACT_REST));
  if (!c.bears) {
    EXPECT_EQ(s_->fireStatus, 22u);
  }
  EXPECT_EQ(c.mount == 0 ? v_->hullAimFacing : v_->turretAimFacing, c.mountAim);
  EXPECT_EQ(v_->hullAimFacing, c.hullAim);
}

INSTANTIATE_TEST_SUITE_P(
    WeaponWork, Bearing,
    ::testing::Values(
        BearingCase{"StraightAhead", 0, 0, 32, 2, 30, 20, true, -1, -1},
        BearingCase{"ThreeStepsOff", 0, 0, 35, 2, 30, 20, true, -1, -1},
        BearingCase{"FourStepsOff", 0, 0, 36, 2, 30, 20, false, 32, 32},
        BearingCase{"FourStepsOffTheOtherWay", 0, 0, 28, 2, 30, 20, false, 32, 32},
        BearingCase{"ArcTurnedEastTakesSouthEast", 0, 0x83, 32, 2, 30, 30, true, -1, -1},
        BearingCase{"ArcTurnedEastMissesSouth", 0, 0x83, 32, 2, 20, 30, false, 64, 64},
        BearingCase{"ArcFacingNorthTakesNorthWest", 0, 0x83, 0, 2, 10, 10, true, -1, -1},
        BearingCase{"AnArcIgnoresTheFacingSteps", 0, 0x04, 0, 2, 20, 10, false, 0, 0},
        BearingCase{"TurretOfATypeThatTurnsOtherwiseAimsTheHullToo", 1, 0, 0, 1, 30, 20, false, 32,
                    32},
        BearingCase{"TurretThatTurnsItselfLeavesTheHull", 1, 0, 0, 2, 30, 20, false, 32, -1}));

// A driver's fixed gun does not fire while the vehicle rolls over or into a wall.
TEST_F(MountedWeapon, AFixedGunHoldsOnAWallWhileTheVehicleMoves) {
  item_->mount = 0;
  v_->hullFacing = 32;
  Wall(20, 20);
  v_->driveState = 4;
  EXPECT_FALSE(EngageAt(30, 20));
  EXPECT_EQ(s_->fireStatus, 22u);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));

  v_->driveState = 2;
  EXPECT_TRUE(EngageAt(30, 20));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_FIRE));
}

// Two element steps toward the target, (22, 20), hold a wall.
TEST_F(MountedWeapon, ATankGunDoesNotFireIntoAWallAhead) {
  item_->mount = 0;
  v_->hullFacing = 32;
  Wall(22, 20);
  EXPECT_TRUE(EngageAt(30, 20));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_FIRE));

  vehicleTypes_[0].value4 = 2;
  EXPECT_FALSE(EngageAt(30, 20));
  EXPECT_EQ(s_->fireStatus, 22u);
}

// Not loaded, no rounds left on board: the turn still makes the suppression draw.
TEST_F(MountedWeapon, AnEmptyMountWithoutStockStillMakesTheSuppressionDraw) {
  item_->flags = 16;
  item_->roundsLoaded = 0;
  item_->mount = 0;
  s_->suppression = 2;
  Rand_SetSeed(1);
  EXPECT_FALSE(SOL_OperateWeapon(s_));
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(1, 1));

  v_->mountAmmo[0][0][0] = 2;
  Rand_SetSeed(1);
  EXPECT_TRUE(SOL_OperateWeapon(s_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_RELOAD));
  EXPECT_EQ(s_->handAction.duration, 70);  // a vehicle team's man who is not the holder: 2 x 35
}

// ---------------------------------------------------------------------------
// Pointing at the target

TEST_F(WeaponWork, EngagingWithoutAmmunitionDoesNothing) {
  ReadyToFireAtTeam();
  s_->target.ammo = 255;
  EXPECT_FALSE(SOL_EngageTarget(s_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));
}

TEST_F(WeaponWork, AGroundPlaceOnHisOwnTileIsRefusedUnlessItIsSmoke) {
  ReadyToFireAtTeam();
  s_->target.targetTile = s_->tile;
  s_->target.targetSubElement = 15;
  EXPECT_FALSE(SOL_EngageTarget(s_));
  EXPECT_EQ(s_->fireStatus, 9u);
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));

  s_->target.ammo = 3;
  item_->loadedAmmo = 3;
  EXPECT_TRUE(SOL_EngageTarget(s_));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_FIRE));
}

// The hands aim at the target soldier where he stands now, not at the place noted.
TEST_F(WeaponWork, TheHandsAimAtTheTargetSoldiersPlace) {
  ReadyToFireAtTeam();
  team_->teamKind = 22;  // mounted: the legs do not turn
  team_->vehicle = 1;
  Soldier& enemy = AddMember(TeamNo(1, 1), 0, 0, 20, 28);
  s_->target.targetSoldier = static_cast<u16>(enemy.index);
  s_->facing = 2;
  EXPECT_TRUE(SOL_EngageTarget(s_));
  EXPECT_EQ(s_->handAction.targetTile, enemy.tile);
  EXPECT_EQ(s_->handAction.targetSubElement, enemy.subElement);
  EXPECT_EQ(s_->handAction.direction, 4);

  // Standing on the soldier's own place the direction is his facing.
  Place(enemy, 20, 20);
  EXPECT_TRUE(SOL_EngageTarget(s_));
  EXPECT_EQ(s_->handAction.direction, 2);
}

// A vehicle target is aimed at where the vehicle stands.
TEST_F(WeaponWork, TheHandsAimAtTheTargetVehiclesPlace) {
  ReadyToFireAtTeam();
  Vehicle& enemy = VehicleNo(1, 1);
  enemy.tile = TileAt(9, 5);
  enemy.subElement = 6;
  s_->target.targetVehicle = 1;
  EXPECT_TRUE(SOL_EngageTarget(s_));
  EXPECT_EQ(s_->handAction.targetTile, TileAt(9, 5));
  EXPECT_EQ(s_->handAction.targetSubElement, 6);
  EXPECT_EQ(s_->handAction.direction, 2);
}

// ===========================================================================
// Serving the weapon holder

struct ServiceCase {
  const char* name;
  i32 helper;  // 1 the second key member, 3 the fourth, 2 another member
  i32 dx, dy;  // elements from the holder
  bool holderBusy;
  bool holderRounds;
  bool mounted;
  u32 code;  // 0: no service
};
void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }

class Service : public WeaponWork, public ::testing::WithParamInterface<ServiceCase> {};

// Distances from the holder at (20, 20): (2, 1) elements is 5, (3, 0) 6, (4, 0) 8, (4, 1)
// 9, (6, 0) 12, (6, 1) 13, (10, 0) 20.
TEST_P(Service, TheServiceGoesByKeyPostAndDistance) {
  const ServiceCase& c = GetParam();
  if (c.mounted) {
    team_->teamKind = 13;
    team_->vehicle = 0;
  }
  team_->weaponHolder = static_cast<u16>(s_->index);
  for (i32 k = 1; k <= 3; ++k) AddMember(*team_, k, k, 20, 20);
  team_->assistant = 1;
  team_->thirdMember = 2;
  team_->fourthMember = 3;
  Soldier& helper = SoldierNo(c.helper);
  Place(helper, 20 + c.dx, 20 + c.dy);
  helper.handAction.sequence = 3;
  s_->reserveAmmo[0][0] = c.holderRounds ? 2 : 0;
  s_->handAction.code = c.holderBusy ? SOL_ACT_FIRE : SOL_ACT_REST;
  s_->handAction.elapsed = 7;
  s_->handAction.duration = 40;
  helper.target.slot = 1;
  EXPECT_EQ(SOL_AssistGunner(&helper), c.code != 0);
  if (c.code == 0) {
    EXPECT_EQ(helper.handAction.sequence, 3);
    return;
  }
  EXPECT_EQ(helper.handAction.code, c.code);
  EXPECT_EQ(helper.handAction.elapsed, 7);
  EXPECT_EQ(helper.handAction.duration, 40);
  EXPECT_EQ(helper.handAction.sequence, 4);
  EXPECT_EQ(helper.target.slot, 255);
  EXPECT_EQ(helper.fireStatus, 3u);
}

INSTANTIATE_TEST_SUITE_P(
    WeaponWork, Service,
    ::testing::Values(
        ServiceCase{"SecondWithinFiveLoadsForABusyHolder", 1, 2, 1, true, true, false,
                    SOL_ACT_LOADER},
        ServiceCase{"SecondRestsWithAHolderAtRestWithRounds", 1, 2, 1, false, true, false,
                    SOL_ACT_REST},
        ServiceCase{"SecondWithAHolderAtRestWithoutRounds", 1, 1, 0, false, false, false, 0},
        ServiceCase{"SecondBeyondFiveCarriesAmmunition", 1, 3, 0, true, true, false, SOL_ACT_AMMO},
        ServiceCase{"SecondAtAnyDistanceInAMountedTeam", 1, 10, 0, true, true, true,
                    SOL_ACT_LOADER},
        ServiceCase{"FourthWithinEightSpotsForAHolderWithRounds", 3, 4, 0, false, true, false,
                    SOL_ACT_SPOTTER},
        ServiceCase{"FourthSpotsForABusyHolder", 3, 4, 0, true, false, false, SOL_ACT_SPOTTER},
        ServiceCase{"FourthBeyondEightCarriesAmmunition", 3, 4, 1, true, true, false, SOL_ACT_AMMO},
        ServiceCase{"OtherWithinTwelveCarriesAmmunition", 2, 6, 0, true, false, false,
                    SOL_ACT_AMMO},
        ServiceCase{"OtherRestsWithAHolderAtRestWithRounds", 2, 6, 0, false, true, false,
                    SOL_ACT_REST},
        ServiceCase{"OtherBeyondTwelveDoesNotServe", 2, 6, 1, true, true, false, 0},
        ServiceCase{"NoServiceForAHolderAtRestWithoutRounds", 2, 2, 0, false, false, false, 0}));

class ShouldServe : public WeaponWork {
 protected:
  // A machine-gun team: soldier 0 holds the gun, soldier 1 is the second key member,
  // soldier 2 a plain member; both of state 2 and at rest.
  void SetUp() override {
    WeaponWork::SetUp();
    team_->teamKind = 11;
    team_->weaponHolder = static_cast<u16>(s_->index);
    helper_ = &AddMember(*team_, 1, 1, 22, 20);
    other_ = &AddMember(*team_, 2, 2, 24, 20);
    team_->assistant = 1;
    helper_->state = other_->state = 2;
    for (TeamContactRecord& r : records_) {
      r.nearestTeam = -1;
      r.nearestPlayer = 255;
      r.entries[1] = entries_;
    }
    savedContacts_ = g_teamContacts[0];
    g_teamContacts[0] = records_;
  }
  void TearDown() override {
    g_teamContacts[0] = savedContacts_;
    WeaponWork::TearDown();
  }

  // The enemy team 1 of player 1 as the activity's target, seen at this contact value.
  void StoredTarget(i32 value) {
    MakeTeam(1, 0, 1);
    team_->currentActivity.targetTeam = 1;
    team_->currentActivity.targetPlayer = 1;
    entries_[1].value = value;
    entries_[1].distance = 60;
  }

  Soldier* helper_ = nullptr;
  Soldier* other_ = nullptr;
  TeamContactRecord records_[team_test::kTeamSlots] = {};
  TeamContactEntry entries_[team_test::kTeamSlots] = {};
  TeamContactRecord* savedContacts_ = nullptr;
};

TEST_F(ShouldServe, AKeyMemberServesTheHolderOfTheTeamWeapon) {
  EXPECT_TRUE(SOL_ShouldAssistGunner(team_, helper_, 0));
  // Not the holder himself, not a plain member, not while carrying a team weapon.
  EXPECT_FALSE(SOL_ShouldAssistGunner(team_, s_, 0));
  EXPECT_FALSE(SOL_ShouldAssistGunner(team_, other_, 0));
  Give(*helper_, 0, 1);
  EXPECT_FALSE(SOL_ShouldAssistGunner(team_, helper_, 0));
}

TEST_F(ShouldServe, OnlyStandingSoldiersOfTheRightStateServe) {
  EXPECT_FALSE(SOL_ShouldAssistGunner(team_, helper_, 1));  // moving, on foot
  helper_->state = 3;
  EXPECT_TRUE(SOL_ShouldAssistGunner(team_, helper_, 0));
  team_->teamKind = 7;
  EXPECT_FALSE(SOL_ShouldAssistGunner(team_, helper_, 0));
  team_->teamKind = 11;
  team_->weaponHolder = kNone;
  EXPECT_FALSE(SOL_ShouldAssistGunner(team_, helper_, 0));
}

// A target seen no better than 30 makes a foot team serve at once, plain members too
// (the second key member has no weapon, so no effect of his own to fire with); a holder
// on another slot is served by nobody.
TEST_F(ShouldServe, APoorlySeenTargetMakesAFootTeamServe) {
  StoredTarget(29);
  EXPECT_TRUE(SOL_ShouldAssistGunner(team_, helper_, 0));
  EXPECT_FALSE(SOL_ShouldAssistGunner(team_, other_, 0));
  entries_[1].value = 30;
  EXPECT_TRUE(SOL_ShouldAssistGunner(team_, helper_, 0));
  EXPECT_TRUE(SOL_ShouldAssistGunner(team_, other_, 0));
  s_->target.slot = 1;
  EXPECT_FALSE(SOL_ShouldAssistGunner(team_, helper_, 0));
  EXPECT_FALSE(SOL_ShouldAssistGunner(team_, other_, 0));
}

// With his own rifle and rounds the second key member can hurt a foot team at 60 (a
// rifle's capped effect there is 20) and fires himself, unless the target is seen so
// poorly that the team serves at once.
TEST_F(ShouldServe, ASoldierWhoCanHurtTheTargetFiresInstead) {
  StoredTarget(29);
  Give(*helper_, 1, 1);
  helper_->reserveAmmo[1][0] = 2;
  EXPECT_FALSE(SOL_ShouldAssistGunner(team_, helper_, 0));
  entries_[1].value = 30;
  EXPECT_TRUE(SOL_ShouldAssistGunner(team_, helper_, 0));
}

TEST_F(ShouldServe, AVehicleTeamOnAttackWithoutATargetDoesNotServe) {
  team_->teamKind = 22;
  team_->vehicle = 0;
  VehicleNo(0).seats[3] = helper_->index;
  EXPECT_TRUE(SOL_ShouldAssistGunner(team_, helper_, 1));
  team_->currentActivity.kind = 17;
  EXPECT_FALSE(SOL_ShouldAssistGunner(team_, helper_, 1));
}

// ===========================================================================
// Nothing to fire at

TEST_F(WeaponWork, NothingIsWorkedWhileMoving) {
  item_->flags = 16 | 1;
  EXPECT_FALSE(SOL_WorkWeaponSlots(team_, s_, &s_->target, 1));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));
}

// Slot 0 is loaded and has nothing to do; the jammed weapon in slot 1 is repaired.
TEST_F(WeaponWork, AJammedWeaponIsRepaired) {
  item_->flags = 16 | 8;
  item_->loadedAmmo = 0;
  WeaponItem& second = Give(*s_, 1, 1);
  second.flags = 16 | 1;
  Rand_SetSeed(1);
  SoldierTarget candidate = s_->target;
  EXPECT_TRUE(SOL_WorkWeaponSlots(team_, s_, &candidate, 0));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REPAIR));
  EXPECT_EQ(s_->handAction.duration, 64);
  EXPECT_EQ(s_->target.slot, 1);
}

TEST_F(WeaponWork, AWeaponNotSetUpIsSetUp) {
  item_->flags = 0;
  Rand_SetSeed(1);
  SoldierTarget candidate = s_->target;
  EXPECT_TRUE(SOL_WorkWeaponSlots(team_, s_, &candidate, 0));
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_SETTING_UP));
  EXPECT_EQ(s_->handAction.duration, 32);
}

class VehicleSlots : public WeaponWork {
 protected:
  // A tank team's gunner whose slot 0 is the turret's main gun; his own rifle in slot 1.
  void SetUp() override {
    WeaponWork::SetUp();
    team_->teamKind = 22;
    team_->vehicle = 0;
    v_ = &VehicleNo(0);
    v_->tile = TileAt(5, 5);
    v_->subElement = 5;
    v_->threatFacing = -1;
    v_->hullAimFacing = v_->turretAimFacing = -1;
    item_->vehicle = 0;
    item_->mount = 1;
    item_->mountSeat = 0;
    item_->flags = 16 | 8;
    WeaponItem& rifle = Give(*s_, 1, 1);
    rifle.flags = 16 | 1;  // jammed, but a personal item of a vehicle team
    candidate_ = s_->target;
    MakeTeam(1, 0, 1);
    candidate_.targetTeam = 1;
    candidate_.targetPlayer = 1;
  }
  Vehicle* v_ = nullptr;
  SoldierTarget candidate_{};
};

// A tank gun loaded with HE and idle with AP in stock is unloaded; the HE round goes back
// to the stock.
TEST_F(VehicleSlots, AnIdleTankGunLoadedWithHeIsUnloadedWhileApIsInStock) {
  item_->loadedAmmo = 1;
  v_->mountAmmo[1][0][0] = 5;
  v_->mountAmmo[1][0][1] = 2;
  SOL_WorkWeaponSlots(team_, s_, &candidate_, 0);
  EXPECT_EQ(item_->flags & 8, 0u);
  EXPECT_EQ(v_->mountAmmo[1][0][1], 3);
  EXPECT_EQ(candidate_.targetTeam, kNone);
  EXPECT_NE(s_->handAction.code, static_cast<u32>(SOL_ACT_REPAIR));
}

TEST_F(VehicleSlots, WithoutApTheHeRoundStaysIn) {
  item_->loadedAmmo = 1;
  v_->mountAmmo[1][0][1] = 2;
  EXPECT_FALSE(SOL_WorkWeaponSlots(team_, s_, &candidate_, 0));
  EXPECT_EQ(item_->flags & 8, 8u);
  EXPECT_EQ(v_->mountAmmo[1][0][1], 2);
  EXPECT_EQ(candidate_.targetTeam, 1);
}

struct SmokeCase {
  const char* name;
  i32 column;  // of the vehicle's tile, in row 5
  u8 targeted;
  u8 contactMask;
  i16 hullAim, turretAim;
  i8 mountKind;
  i16 leastRange;
  bool fired;
  i32 placeColumn;
  i16 range;
};
void PrintTo(const SmokeCase& c, std::ostream* os) { *os << c.name; }

class VehicleSmoke : public VehicleSlots, public ::testing::WithParamInterface<SmokeCase> {};

// The threat lies east (facing 32). From column 5 the tile steps east are 8, 16, 24 and
// 32 away: beyond a least range of 20 the smoke goes to column 8 at 24, beyond 24 to
// column 9 at 32. From column 10 the second step leaves the map, so no smoke is fired and
// none is used up.
TEST_P(VehicleSmoke, SmokeGoesJustBeyondTheLeastRangeTowardTheThreat) {
  const SmokeCase& c = GetParam();
  item_->loadedAmmo = 3;
  TypeOfItem(*item_).minRange[3] = c.leastRange;
  v_->tile = TileAt(c.column, 5);
  v_->threatFacing = 32;
  v_->targetedByThreat = c.targeted;
  team_->contactMask = c.contactMask;
  v_->hullAimFacing = c.hullAim;
  v_->turretAimFacing = c.turretAim;
  vehicleTypes_[0].value4 = c.mountKind;
  EXPECT_EQ(SOL_WorkWeaponSlots(team_, s_, &candidate_, 0), c.fired);
  EXPECT_EQ(v_->smokeUsed, c.fired ? 1 : 0);
  if (!c.fired) {
    EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_REST));
    return;
  }
  EXPECT_EQ(s_->handAction.code, static_cast<u32>(SOL_ACT_FIRE));
  EXPECT_EQ(s_->fireStatus, 5u);
  EXPECT_EQ(s_->target.slot, 0);
  EXPECT_EQ(s_->target.ammo, 3);
  EXPECT_EQ(s_->target.targetTile, TileAt(c.placeColumn, 5));
  EXPECT_EQ(s_->target.targetSubElement, 5);
  EXPECT_EQ(s_->target.range, c.range);
  EXPECT_EQ(s_->target.targetTeam, kNone);
}

INSTANTIATE_TEST_SUITE_P(
    WeaponWork, VehicleSmoke,
    ::testing::Values(
        SmokeCase{"TargetedByTheThreat", 5, 1, 0, -1, -1, 0, 20, true, 8, 24},
        SmokeCase{"JustBeyondALeastRangeOf24", 5, 1, 0, -1, -1, 0, 24, true, 9, 32},
        SmokeCase{"ThreatInTheContactDirections", 5, 0, 0x04, -1, -1, 0, 20, true, 8, 24},
        SmokeCase{"ThreatNeitherTargetingNorInContact", 5, 0, 0x02, -1, -1, 0, 20, false, 0, 0},
        SmokeCase{"TurretAlreadyAimedThereHoldsIt", 5, 1, 0, -1, 32, 2, 20, false, 0, 0},
        SmokeCase{"ExceptWhenTheHullIsAimedThereToo", 5, 1, 0, 32, 32, 2, 20, true, 8, 24},
        SmokeCase{"AtTheMapEdgeNoneIsFired", 10, 1, 0, -1, -1, 0, 20, false, 0, 0}));

}  // namespace
