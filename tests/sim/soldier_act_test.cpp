// Performing a soldier's due action on the small battle of team_fixture.h: the shot and
// its rounds, loading and reloading, the aim kept or lost, exertion, waypoint progress
// by run order, the join rule, visibility and repair. Expected values are worked out by
// hand; the calls into fire are read from their hook lines, those into movement from
// what the step did.
#include "sim/team_fixture.h"

#include <cstring>
#include <string>

namespace team_test {
namespace {

class Act : public TeamWorld {
 protected:
  void SetUp() override {
    TeamWorld::SetUp();
    // Stance refreshes and distances with heights read the elements: open ground.
    savedTypes_ = g_elementTypes;
    savedTypeCount_ = g_elementTypeCount;
    g_elementTypes = &open_;
    g_elementTypeCount = 1;
    // The visibility per action code, as the team-types loader sets it.
    const i32 visibility[kActionCodeCount] = {0,  0,  5,  0,  5,   10, 20, 10, 0,  20, 10, 5,
                                              200, 0, 20, 30, 40, 100, 20, 10, 30, 100, 0};
    std::memcpy(savedVisibility_, g_actionVisibility, sizeof savedVisibility_);
    std::memcpy(g_actionVisibility, visibility, sizeof visibility);
    g_simHooks.clear();
    g_errorText[0] = '\0';
    g_battleClock = 1000;
    team_ = &MakeTeam(0);
    s_ = &AddMember(*team_, 0, 0);
    AddMember(*team_, 1, 1);
    std::snprintf(s_->name, sizeof s_->name, "Pvt Adler");
    s_->attrP = s_->attrE = 256;
    s_->target.slot = 0;
    s_->target.ammo = 0;
    team_->runOrder.kind = 2;  // digging in: no waypoint progress unless a test asks
    team_->currentActivity.targetTeam = kNone;
    weaponTypes_[0].burst = 1;
    weaponTypes_[0].roundsPerUnit = 10;
    weaponTypes_[0].magazineWeight = 3;
  }
  void TearDown() override {
    g_simHooks.clear();
    g_elementTypes = savedTypes_;
    g_elementTypeCount = savedTypeCount_;
    std::memcpy(g_actionVisibility, savedVisibility_, sizeof savedVisibility_);
    TeamWorld::TearDown();
  }

  // Performs the record's action with the given code and duration.
  void Perform(u32 code, i8 record = 1, i32 duration = 10) {
    SoldierAction& a = record == 0 ? s_->legAction : s_->handAction;
    a.code = code;
    a.duration = duration;
    COM_PerformSoldierAction(nullptr, s_, record);
  }

  bool Hooked(const std::string& line) const {
    return g_simHooks.find(line + "\n") != std::string::npos;
  }

  Team* team_ = nullptr;
  Soldier* s_ = nullptr;
  ElementType open_{};
  ElementType* savedTypes_ = nullptr;
  i16 savedTypeCount_ = 0;
  i32 savedVisibility_[kActionCodeCount] = {};
};

// ---------------------------------------------------------------------------
// Fire

struct FireCase {
  const char* name;
  i16 burst;
  i16 roundsLoaded;
  u8 typeFlags;
  i8 loadedAmmo;
  u32 rounds;           // handed to the fire resolution
  i16 roundsLeft;
  i8 loadedAmmoAfter;
};
void PrintTo(const FireCase& c, std::ostream* os) { *os << c.name; }
class FireRounds : public Act, public ::testing::WithParamInterface<FireCase> {};

TEST_P(FireRounds, BurstCutToTheRoundsThere) {
  const FireCase& c = GetParam();
  weaponTypes_[0].burst = c.burst;
  weaponTypes_[0].flags = c.typeFlags;
  weaponTypes_[0].wearPerShot = 10;
  WeaponItem& item = Give(*s_, 0, 0);
  item.flags = 8;
  item.roundsLoaded = c.roundsLoaded;
  item.loadedAmmo = c.loadedAmmo;
  item.lastAmmoType = 4;
  s_->target.ammo = static_cast<u8>(c.loadedAmmo);
  s_->handAction.direction = 40;
  Perform(SOL_ACT_FIRE);
  EXPECT_TRUE(Hooked("hook COM_ResolveFire 0:0 1 " + std::to_string(c.rounds))) << g_simHooks;
  EXPECT_EQ(item.roundsLoaded, c.roundsLeft);
  EXPECT_EQ(item.loadedAmmo, c.loadedAmmoAfter);
  EXPECT_EQ(item.lastAmmoType, c.loadedAmmo);
  EXPECT_EQ(item.flags & 8, 0u);  // the chambered round went first
  EXPECT_EQ(s_->facing, 40);
  EXPECT_EQ(item.wear, 10);  // 0 + (512 x 10 >> 9)
}

// roundsLoaded counts the magazine only: a burst takes the chambered round and
// rounds - 1 from it.
INSTANTIATE_TEST_SUITE_P(
    Shots, FireRounds,
    ::testing::Values(FireCase{"chambered_only", 1, 0, 0, 0, 1, 0, -1},
                      FireCase{"burst_cut_to_loaded_plus_one", 5, 2, 0, 0, 3, 0, -1},
                      FireCase{"burst_within_magazine", 3, 5, 0, 0, 3, 3, 0},
                      FireCase{"burst_zero_fires_one", 0, 4, 0, 0, 1, 4, 0},
                      FireCase{"burst_negative_fires_one", -2, 4, 0, 0, 1, 4, 0},
                      FireCase{"single_round_empties", 1, 4, 16, 1, 1, 0, -1},
                      FireCase{"flag_without_its_ammo", 1, 4, 16, 0, 1, 4, 0}));

TEST_F(Act, SpecialWeaponsCountOneRound) {
  WeaponItem& item = Give(*s_, 0, 0);
  item.weaponType = 57;
  weaponTypes_.resize(58, weaponTypes_[0]);
  g_weaponTypes = weaponTypes_.data();
  g_weaponTypeCount = 58;
  weaponTypes_[57].burst = 5;
  item.roundsLoaded = 6;
  item.flags = 8;
  s_->target.ammo = 1;
  s_->reserveAmmo[0][1] = 2;
  Perform(SOL_ACT_FIRE);
  EXPECT_EQ(s_->reserveAmmo[0][1], 1);
  EXPECT_EQ(item.roundsLoaded, 6);
  EXPECT_EQ(item.flags, 8u);
  EXPECT_TRUE(Hooked("hook COM_ResolveFire 0:0 1 1"));

  g_simHooks.clear();
  item.weaponType = 55;
  Perform(SOL_ACT_FIRE);
  EXPECT_EQ(s_->reserveAmmo[0][1], 1);
  EXPECT_EQ(item.roundsLoaded, 6);
  EXPECT_TRUE(Hooked("hook COM_ResolveFire 0:0 1 1"));
}

TEST_F(Act, FireWithoutAWeaponResolvesNothing) {
  Perform(SOL_ACT_FIRE);
  EXPECT_EQ(g_simHooks.find("COM_ResolveFire"), std::string::npos);
}

// The selected slot is empty: the weapon of slot 0 fires, without the single-round rule.
TEST_F(Act, EmptySelectedSlotFallsBackToSlotZero) {
  weaponTypes_[0].flags = 16;
  WeaponItem& item = Give(*s_, 0, 0);
  item.flags = 8;
  item.roundsLoaded = 4;
  item.loadedAmmo = 1;
  s_->target.slot = 2;
  Perform(SOL_ACT_FIRE);
  EXPECT_EQ(item.roundsLoaded, 4);
  EXPECT_TRUE(Hooked("hook COM_ResolveFire 0:0 1 1"));
}

// ---------------------------------------------------------------------------
// Load and reload

TEST_F(Act, LoadChambersFromTheMagazine) {
  WeaponItem& item = Give(*s_, 0, 0);
  item.roundsLoaded = 3;
  Perform(SOL_ACT_LOAD);
  EXPECT_EQ(item.flags & 8, 8u);
  EXPECT_EQ(item.roundsLoaded, 2);

  item.flags = 0;
  item.roundsLoaded = 0;
  Perform(SOL_ACT_LOAD);
  EXPECT_EQ(item.flags, 0u);
  EXPECT_EQ(item.roundsLoaded, 0);
  EXPECT_STREQ(g_errorText, "Pvt Adler loaded weapon 6 with no rounds");
}

struct ReloadCase {
  const char* name;
  u8 typeFlags;
  u8 ammo;
  i16 reserve;
  u32 legCode;
  i16 roundsLoaded;  // after
  i8 loadedAmmo;
  i16 reserveAfter;
  i16 encumbrance;
  const char* error;
};
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }
class HandReload : public Act, public ::testing::WithParamInterface<ReloadCase> {};

// A magazine of 10 puts one round in the chamber and 9 behind it; the magazine weighs 3.
TEST_P(HandReload, TakesAMagazineFromTheReserve) {
  const ReloadCase& c = GetParam();
  weaponTypes_[0].flags = c.typeFlags;
  WeaponItem& item = Give(*s_, 0, 0);
  item.loadedAmmo = 1;
  item.roundsLoaded = 0;
  s_->target.ammo = c.ammo;
  s_->reserveAmmo[0][c.ammo] = c.reserve;
  s_->encumbrance = 20;
  s_->legAction.code = c.legCode;
  Perform(SOL_ACT_RELOAD);
  EXPECT_EQ(item.roundsLoaded, c.roundsLoaded);
  EXPECT_EQ(item.loadedAmmo, c.loadedAmmo);
  EXPECT_EQ(s_->reserveAmmo[0][c.ammo], c.reserveAfter);
  EXPECT_EQ(s_->encumbrance, c.encumbrance);
  EXPECT_STREQ(g_errorText, c.error);
  if (c.reserveAfter < c.reserve) {
    EXPECT_EQ(item.flags & 8, 8u);
    EXPECT_EQ(item.lastAmmoType, 1);
  } else {
    EXPECT_EQ(item.flags & 8, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Magazines, HandReload,
    ::testing::Values(
        ReloadCase{"full_magazine", 0, 0, 2, 1, 9, 0, 1, 17, ""},
        // The rule reads the round loaded before: ammunition 1 in a flag-16 weapon.
        ReloadCase{"single_round_weapon", 16, 2, 2, 1, 0, 2, 1, 17, ""},
        ReloadCase{"no_magazine_left", 0, 0, 0, 1, 0, 1, 0, 20,
                   "Pvt Adler reloaded weapon 6 with no ammo of type 0."},
        ReloadCase{"legs_digging", 0, 0, 2, 22, 0, 1, 2, 20, ""}));

TEST_F(Act, VehicleWeaponReloadsFromTheMountStock) {
  Vehicle& v = VehicleNo(1);
  WeaponItem& item = Give(*s_, 0, 0);
  item.vehicle = 1;
  item.mount = 1;
  item.mountSeat = 2;
  s_->target.ammo = 3;
  v.mountAmmo[1][2][3] = 4;
  s_->encumbrance = 20;
  Perform(SOL_ACT_RELOAD);
  EXPECT_EQ(v.mountAmmo[1][2][3], 3);
  EXPECT_EQ(item.roundsLoaded, 9);
  EXPECT_EQ(item.loadedAmmo, 3);
  EXPECT_EQ(item.flags & 8, 8u);
  EXPECT_EQ(s_->encumbrance, 20);

  v.mountAmmo[1][2][3] = 0;
  item.flags = 0;
  Perform(SOL_ACT_RELOAD);
  EXPECT_EQ(item.flags, 0u);
  EXPECT_STREQ(g_errorText, "Pvt Adler reload vehicluar weapon 6 with no ammo of type 3.");
}

// ---------------------------------------------------------------------------
// The aim kept or lost

struct AimCase {
  const char* name;
  u32 code;
  i8 record;
  bool mounted;
  i32 aim;  // from 100
};
void PrintTo(const AimCase& c, std::ostream* os) { *os << c.name; }
class Aim : public Act, public ::testing::WithParamInterface<AimCase> {};

TEST_P(Aim, KeptOrLost) {
  const AimCase& c = GetParam();
  if (c.mounted) {
    Team& tank = MakeTeam(2, 1);
    tank.vehicle = 0;
    tank.runOrder.kind = 2;
    tank.currentActivity.targetTeam = kNone;
    team_->members[0] = kNone;
    --team_->memberCount;
    tank.members[0] = 0;
    tank.memberCount = 1;
    s_->team = 2;
  }
  s_->target.aimLevel = 100;
  s_->target.rangingShots = 3;
  Perform(c.code, c.record);
  EXPECT_EQ(s_->target.aimLevel, c.aim);
  EXPECT_EQ(s_->target.rangingShots, c.aim == 0 ? 0 : 3);
}

// Aim: 100 + (412 x 50 >> 9) = 140.
INSTANTIATE_TEST_SUITE_P(
    Actions, Aim,
    ::testing::Values(AimCase{"leg_rest_keeps", SOL_ACT_REST, 0, false, 100},
                      AimCase{"hand_rest_loses", SOL_ACT_REST, 1, false, 0},
                      AimCase{"aim_raises", SOL_ACT_AIM, 1, false, 140},
                      AimCase{"turn_on_foot_loses", SOL_ACT_TURN, 0, false, 0},
                      AimCase{"turn_mounted_keeps", SOL_ACT_TURN, 0, true, 100},
                      AimCase{"cower_mounted_keeps", SOL_ACT_COWER, 1, true, 100},
                      AimCase{"drive_loses", SOL_ACT_DRIVE, 0, true, 0},
                      AimCase{"rotate_loses", SOL_ACT_ROTATE, 0, true, 0}));

TEST_F(Act, DrivingSpoilsTheGunnersAimAndRotatingWakesTheCrew) {
  Team& tank = MakeTeam(2, 1);
  tank.vehicle = 0;
  tank.runOrder.kind = 2;
  tank.currentActivity.targetTeam = kNone;
  Soldier& driver = AddMember(tank, 0, 4);
  Soldier& gunner = AddMember(tank, 1, 5);
  tank.weaponHolder = 5;
  gunner.target.aimLevel = 200;
  gunner.target.rangingShots = 2;
  Vehicle& vehicle = VehicleNo(0);
  vehicle.crewTeam = 2;
  vehicle.frontTile = 0xFFFFFFFFu;  // nowhere to go: the Drive step stops the vehicle
  vehicle.speed = 55;
  vehicle.hullGoalFacing = 5;
  driver.legAction.code = SOL_ACT_DRIVE;
  COM_PerformSoldierAction(nullptr, &driver, 0);
  EXPECT_EQ(vehicle.speed, 0) << "the Drive step ran";
  EXPECT_EQ(gunner.target.aimLevel, 0);
  EXPECT_EQ(gunner.target.rangingShots, 0);
  EXPECT_EQ(gunner.teamThought, 0);

  driver.legAction.code = SOL_ACT_ROTATE;
  COM_PerformSoldierAction(nullptr, &driver, 0);
  EXPECT_EQ(vehicle.hullFacing, 5) << "the Rotate step turned the hull to its goal";
  EXPECT_EQ(gunner.teamThought, 1);
  EXPECT_EQ(driver.teamThought, 1);
}

TEST_F(Act, RotateWithoutAVehicleTurnsNothing) {
  Perform(SOL_ACT_ROTATE, 0);
  EXPECT_EQ(g_simHooks.find("COM_TurnVehicle"), std::string::npos);
  EXPECT_EQ(s_->teamThought, 0);
}

// ---------------------------------------------------------------------------
// Effects of the simple codes

TEST_F(Act, TurnStanceAndSettingUp) {
  s_->legAction.direction = 72;
  Perform(SOL_ACT_TURN, 0);
  EXPECT_EQ(s_->facing, 72);
  s_->stance = 2;
  Perform(SOL_ACT_PRONE, 0);
  EXPECT_EQ(s_->stance, 0u);
  Perform(SOL_ACT_CROUCH, 0);
  EXPECT_EQ(s_->stance, 1u);
  WeaponItem& item = Give(*s_, 0, 0);
  Perform(SOL_ACT_SETTING_UP);
  EXPECT_EQ(item.flags, 16u);
}

// A move clears the set-up bit only of a weapon that needs setting up.
TEST_F(Act, MovesStepAndFoldUpASetUpWeapon) {
  WeaponItem& item = Give(*s_, 0, 0);
  item.flags = 16 | 8;
  s_->legAction.targetTile = TileAt(5, 4);
  s_->legAction.targetSubElement = 12;  // element (20, 19), north of him
  Perform(SOL_ACT_MOVE_AVG, 0);
  EXPECT_EQ(item.flags, 24u);
  EXPECT_EQ(s_->tile, TileAt(5, 4)) << "the move step ran";
  EXPECT_EQ(s_->subElement, 12);
  weaponTypes_[0].setupTime = 30;
  Perform(SOL_ACT_MOVE_SLOW, 0);
  EXPECT_EQ(item.flags, 8u);
}

TEST_F(Act, UnknownCodeOnlyLeavesTheMessage) {
  s_->handAction.code = 23;
  s_->exertion = 40;
  Soldier before;
  std::memcpy(static_cast<void*>(&before), s_, sizeof before);
  const Team teamBefore = *team_;
  COM_PerformSoldierAction(nullptr, s_, 1);
  EXPECT_STREQ(g_errorText, "Unknown action 23 performed.");
  EXPECT_EQ(std::memcmp(static_cast<void*>(&before), s_, sizeof before), 0);
  EXPECT_EQ(team_->arrivedCount, teamBefore.arrivedCount);
  EXPECT_EQ(team_->teamVisibility, teamBefore.teamVisibility);
  EXPECT_EQ(g_simHooks, "");

  s_->handAction.code = 0;
  COM_PerformSoldierAction(nullptr, s_, 1);
  EXPECT_STREQ(g_errorText, "Unknown action 0 performed.");
}

// ---------------------------------------------------------------------------
// Exertion: trunc(duration x base x 0.1); attrP 256 leaves the base as it is and no load
// leaves the cost as it is.

struct ExertionCase {
  const char* name;
  u32 code;
  i32 duration;
  u8 contactMask;
  u32 legCode;
  i32 exertion;  // from 0
};
void PrintTo(const ExertionCase& c, std::ostream* os) { *os << c.name; }
class Exertion : public Act, public ::testing::WithParamInterface<ExertionCase> {};

TEST_P(Exertion, CostOfTheAction) {
  const ExertionCase& c = GetParam();
  team_->contactMask = c.contactMask;
  s_->legAction.code = c.legCode;
  s_->hardestAction = SOL_ACT_MOVE_AVG;
  Perform(c.code, 1, c.duration);
  EXPECT_EQ(s_->exertion, c.exertion);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, Exertion,
    ::testing::Values(ExertionCase{"run", SOL_ACT_MOVE_FAST, 10, 0, 1, 16},
                      ExertionCase{"run_in_contact", SOL_ACT_MOVE_FAST, 10, 4, 1, 24},
                      ExertionCase{"run_truncated", SOL_ACT_MOVE_FAST, 7, 0, 1, 11},
                      ExertionCase{"run_in_contact_truncated", SOL_ACT_MOVE_FAST, 7, 4, 1, 16},
                      ExertionCase{"move_in_contact", SOL_ACT_MOVE_AVG, 10, 4, 1, 4},
                      ExertionCase{"legs_digging", SOL_ACT_MOVE_FAST, 10, 0, 22, 0}));

TEST_F(Act, RestClearsExertionAndTheHardestActionOnlyRises) {
  s_->exertion = 300;
  s_->hardestAction = SOL_ACT_MOVE_AVG;
  Perform(SOL_ACT_REST, 0);
  EXPECT_EQ(s_->exertion, 0);
  EXPECT_EQ(s_->hardestAction, SOL_ACT_MOVE_AVG);
  Perform(SOL_ACT_FIRE);  // exertion 1 < 4
  EXPECT_EQ(s_->hardestAction, SOL_ACT_MOVE_AVG);
  Perform(SOL_ACT_MOVE_FAST);
  EXPECT_EQ(s_->hardestAction, SOL_ACT_MOVE_FAST);
}

// A loaded soldier pays more: amount 16 + load 11 x 16 / (256 / 10 + 1) = 16 + 6.
TEST_F(Act, LoadRaisesTheCost) {
  s_->encumbranceLoad = 11;
  Perform(SOL_ACT_MOVE_FAST);
  EXPECT_EQ(s_->exertion, 22);
}

TEST_F(Act, ArrivalEndsTheRouteSearch) {
  s_->legMode = 5;
  s_->destDistance = 12;
  s_->routeStall = 3;
  Perform(SOL_ACT_COWER);
  EXPECT_EQ(s_->destDistance, 999);
  EXPECT_EQ(s_->routeStall, 0);
}

// ---------------------------------------------------------------------------
// Waypoint progress by run order

struct ProgressCase {
  const char* name;
  u32 runOrder;
  i32 since;       // clock units since stepTime
  u8 newOrder;
  u32 handCode;
  u8 ammo;
  i16 arrived;     // from 7
};
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }
class Progress : public Act, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(Progress, ArrivedCount) {
  const ProgressCase& c = GetParam();
  team_->runOrder.kind = c.runOrder;
  team_->stepTime = g_battleClock - c.since;
  team_->newOrder = c.newOrder;
  team_->arrivedCount = 7;
  s_->handAction.code = c.handCode;
  s_->target.ammo = c.ammo;
  COM_AdvanceTeamWaypoint(s_, 1);
  EXPECT_EQ(team_->arrivedCount, c.arrived);
}

INSTANTIATE_TEST_SUITE_P(
    RunOrders, Progress,
    ::testing::Values(ProgressCase{"digging_in", 2, 5000, 0, 12, 3, 7},
                      ProgressCase{"hide_after_101", 5, 101, 0, 1, 0, 2},
                      ProgressCase{"hide_at_100", 5, 100, 0, 1, 0, 7},
                      ProgressCase{"defend_new_order", 12, 500, 1, 1, 0, 7},
                      ProgressCase{"defend", 12, 500, 0, 1, 0, 2},
                      ProgressCase{"smoke_fired", 8, 0, 0, 12, 3, 2},
                      ProgressCase{"smoke_other_round", 8, 0, 0, 12, 1, 7},
                      ProgressCase{"attack_after_301", 17, 301, 0, 12, 0, 2},
                      ProgressCase{"attack_at_300", 17, 300, 0, 12, 0, 7},
                      ProgressCase{"attack_not_firing", 17, 900, 0, 14, 0, 7},
                      ProgressCase{"move_too_soon", 14, 10, 0, 1, 0, 7}));

// Before the last leg members count in slot order while beyond routeIndex + 1.
TEST_F(Act, FootTeamCountsMembersAheadUntilTheFirstBehind) {
  team_->runOrder.kind = 14;
  team_->stepTime = 0;
  team_->routeCount = 5;
  team_->routeIndex = 1;
  SoldierNo(0).waypointIndex = 3;
  SoldierNo(1).waypointIndex = 2;
  COM_AdvanceTeamWaypoint(s_, 0);
  EXPECT_EQ(team_->arrivedCount, 1);
  SoldierNo(0).waypointIndex = 2;
  SoldierNo(1).waypointIndex = 3;
  COM_AdvanceTeamWaypoint(s_, 0);
  EXPECT_EQ(team_->arrivedCount, 0);
  SoldierNo(0).waypointIndex = 4;
  COM_AdvanceTeamWaypoint(s_, 0);
  EXPECT_EQ(team_->arrivedCount, 2);
}

// On the last leg a member counts when near the goal or as the assistant: the goal is
// soldier 0's own place, soldier 1 stands at the far corner of the map.
TEST_F(Act, FootTeamOnTheLastLegCountsMembersAtTheGoal) {
  team_->runOrder.kind = 14;
  team_->stepTime = 0;
  team_->routeCount = 2;
  team_->routeIndex = 1;
  team_->goalTile = SoldierNo(0).tile;
  team_->goalSubElement = SoldierNo(0).subElement;
  Place(SoldierNo(1), 0, 0);
  COM_AdvanceTeamWaypoint(s_, 0);
  EXPECT_EQ(team_->arrivedCount, 1);
  team_->assistant = 1;
  COM_AdvanceTeamWaypoint(s_, 0);
  EXPECT_EQ(team_->arrivedCount, 2);
  Place(SoldierNo(0), 47, 47);
  COM_AdvanceTeamWaypoint(s_, 0);
  EXPECT_EQ(team_->arrivedCount, 0);
}

// On its last leg a vehicle team near its goal takes its own place as the goal; the next
// waypoint (unset: tile 0) is far off.
TEST_F(Act, VehicleTeamNearItsGoalTakesItsPlaceAsTheGoal) {
  Team& tank = MakeTeam(2, 1);
  tank.vehicle = 0;
  tank.runOrder.kind = 14;
  tank.currentActivity.targetTeam = kNone;
  Soldier& driver = AddMember(tank, 0, 4);
  AddMember(tank, 1, 5);
  tank.tile = tank.goalTile = TileAt(7, 7);
  tank.subElement = 6;
  tank.goalSubElement = 9;
  tank.routeCount = 1;
  tank.routeIndex = 0;
  tank.stepTime = g_battleClock;  // vehicle teams do not wait the 10 units
  COM_AdvanceTeamWaypoint(&driver, 0);
  EXPECT_EQ(tank.arrivedCount, 2);
  EXPECT_EQ(tank.goalSubElement, 6);

  tank.goalTile = TileAt(1, 1);
  tank.arrivedCount = 7;
  COM_AdvanceTeamWaypoint(&driver, 0);
  EXPECT_EQ(tank.arrivedCount, 0);
  EXPECT_EQ(tank.goalTile, TileAt(1, 1));
}

TEST_F(Act, GoneTargetTeamAsksForANewDecision) {
  Team& enemy = MakeTeam(0, 0, 1);
  team_->currentActivity.targetTeam = 0;
  team_->currentActivity.targetPlayer = 1;
  COM_AdvanceTeamWaypoint(s_, 1);
  EXPECT_EQ(team_->stressWord & (1u << 23), 0u);
  enemy.status = 6;
  COM_AdvanceTeamWaypoint(s_, 1);
  EXPECT_EQ(team_->stressWord & (1u << 23), 0u);
  enemy.status = 3;
  COM_AdvanceTeamWaypoint(s_, 1);
  EXPECT_NE(team_->stressWord & (1u << 23), 0u);
  team_->stressWord = 0;
  enemy.status = 0;
  enemy.teamType = -1;
  COM_AdvanceTeamWaypoint(s_, 1);
  EXPECT_NE(team_->stressWord & (1u << 23), 0u);
}

struct JoinCase {
  const char* name;
  i32 x;  // the detached soldier's element column; the team stands at column 20
  u32 stressWord;
  u32 joinStatus;
  bool joins;
};
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }
class Join : public Act, public ::testing::WithParamInterface<JoinCase> {};

// 24 half-elements are twelve elements.
TEST_P(Join, DetachedSoldierRejoinsNearby) {
  const JoinCase& c = GetParam();
  team_->tile = SoldierNo(0).tile;
  team_->subElement = SoldierNo(0).subElement;
  team_->status = c.joinStatus;
  Team& detached = MakeTeam(3);
  detached.runOrder.kind = 2;
  detached.currentActivity.targetTeam = kNone;
  Soldier& s = AddMember(detached, 0, 6, c.x, 20);
  detached.status = 1;
  detached.parentTeam = 0;
  detached.stressWord = c.stressWord;
  s.handAction.code = SOL_ACT_COWER;
  COM_AdvanceTeamWaypoint(&s, 1);
  EXPECT_EQ(Hooked("hook INT_SetAiUnitStatus 0:0 0"), c.joins) << g_simHooks;
  EXPECT_EQ(s.team, c.joins ? 0 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Join,
    ::testing::Values(JoinCase{"at_24", 32, 0, 0, true},
                      JoinCase{"beyond_24", 33, 0, 0, false},
                      JoinCase{"bit_7_set", 21, 0x80, 0, false},
                      JoinCase{"parent_riding", 21, 0, 6, true},
                      JoinCase{"parent_out_of_action", 21, 0, 3, false}));

// ---------------------------------------------------------------------------
// Visibility: the action's table value over the cover toward the facing, halved for a
// sniper team except on a Run, raised for a vehicle team, weighted by carelessness.

struct VisibilityCase {
  const char* name;
  u32 code;
  i16 teamType;  // 0 foot, 1 tank
  u32 kind;      // team kind of a foot team
  i32 cover;     // toward the facing (east), with protection 512
  i32 attrE;
  i32 gain;      // from 0
};
void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << c.name; }
class Visibility : public Act, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(Visibility, Gain) {
  const VisibilityCase& c = GetParam();
  Soldier* s = s_;
  Team* team = team_;
  if (c.teamType == 1) {
    team = &MakeTeam(2, 1);
    team->vehicle = 0;
    team->runOrder.kind = 2;
    team->currentActivity.targetTeam = kNone;
    s = &AddMember(*team, 0, 4);
  }
  team->teamKind = c.teamType == 1 ? 22 : c.kind;
  s->attrE = c.attrE;
  s->facing = 32;
  s->cover[2] = c.cover;
  s->protection[2] = 512;
  s->cover[0] = 512;  // north does not count
  s->protection[0] = 512;
  s->handAction.code = c.code;
  COM_AdvanceTeamWaypoint(s, 1);
  EXPECT_EQ(s->visibility, c.gain);
  EXPECT_EQ(team->teamVisibility, c.gain);
}

// Move 30, Run 100, Fire 200. attrE 0: 30 x (512 + 256) / 512 = 45 as target, so
// 30 + (482 x 15 >> 9) = 44. Tank: 30 + (482 x 30 >> 9) = 58. Cover 512: 30 / 3 = 10.
INSTANTIATE_TEST_SUITE_P(
    Actions, Visibility,
    ::testing::Values(VisibilityCase{"move", SOL_ACT_MOVE_AVG, 0, 7, 0, 256, 30},
                      VisibilityCase{"sniper_move_half", SOL_ACT_MOVE_AVG, 0, 4, 0, 256, 15},
                      VisibilityCase{"sniper_run_whole", SOL_ACT_MOVE_FAST, 0, 4, 0, 256, 100},
                      VisibilityCase{"covered", SOL_ACT_MOVE_AVG, 0, 7, 512, 256, 10},
                      VisibilityCase{"half_covered", SOL_ACT_MOVE_AVG, 0, 7, 255, 256, 30},
                      VisibilityCase{"careless", SOL_ACT_MOVE_AVG, 0, 7, 0, 0, 44},
                      VisibilityCase{"tank", SOL_ACT_MOVE_AVG, 1, 0, 0, 256, 58},
                      // 200 + (312 x 200 >> 9) = 321, above 128: no attribute weight.
                      VisibilityCase{"tank_fire", SOL_ACT_FIRE, 1, 0, 0, 0, 321}));

TEST_F(Act, ReachingTheDestinationEndsTheWalk) {
  s_->destTile = s_->tile;
  s_->destSubElement = s_->subElement;
  s_->legMode = 4;
  COM_AdvanceTeamWaypoint(s_, 0);
  EXPECT_EQ(s_->legMode, 5u);
  s_->legMode = 3;
  COM_AdvanceTeamWaypoint(s_, 0);
  EXPECT_EQ(s_->legMode, 3u);
}

// ---------------------------------------------------------------------------
// Repair: the soldier's skill ModifyTrait(attrE, 100) against the weapon's
// ModifyTrait(512 - reliability, 50 for a jam or 200 for a breakage, + the morale bonus).
// The trait check grades die d against v: 7 below v/2, 6 below 3v/4, 5 below v, 4 below
// 3v/2, 3 below 2v, else 2; result 0 or 1 when the soldier's grade beats the weapon's by
// half or a quarter, 6 when it is below half the weapon's.

i32 Grade(i32 d, i32 v) {
  if (d < v / 2) return 7;
  if (d < v / 4 * 3) return 6;
  if (d < v) return 5;
  if (d < 3 * v / 2) return 4;
  if (d < 2 * v) return 3;
  return 2;
}

i32 Die() {
  const i32 first = Rand_Next() % 256;
  return first + Rand_Next() % 256 + 1;
}

i32 Contest(i32 a, i32 b) {
  const i32 ga = Grade(Die(), a);
  const i32 gb = Grade(Die(), b);
  if (ga / 2 > gb) return 0;
  if (3 * ga / 4 > gb) return 1;
  if (ga > gb) return 2;
  if (ga < gb / 2) return 6;
  if (ga < 3 * gb / 4) return 5;
  if (ga < gb) return 4;
  return 3;
}

// The first seed from 1 whose contest of a against b gives a result in [lo, hi].
i32 SeedFor(i32 a, i32 b, i32 lo, i32 hi) {
  for (i32 seed = 1; seed < 5000; ++seed) {
    Rand_SetSeed(seed);
    const i32 r = Contest(a, b);
    if (r >= lo && r <= hi) return seed;
  }
  return -1;
}

struct RepairCase {
  const char* name;
  u32 flags;
  i32 attrE, reliability;
  i8 moraleState;
  i32 a, b;  // the contest, worked out by hand
  i32 lo, hi;
  u32 after;
};
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }
class Repair : public Act, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(Repair, Outcome) {
  const RepairCase& c = GetParam();
  weaponTypes_[0].reliability = c.reliability;
  WeaponItem& item = Give(*s_, 1, 0);
  item.flags = c.flags;
  s_->attrE = c.attrE;
  s_->moraleState = c.moraleState;
  const i32 seed = SeedFor(c.a, c.b, c.lo, c.hi);
  ASSERT_GT(seed, 0);
  Rand_SetSeed(seed);
  COM_RepairWeapon(s_, 1);
  EXPECT_EQ(item.flags, c.after);
}

// attrE 0: 0 + (512 x 100 >> 9) = 100; 511: 511; 256: 256 + (256 x 100 >> 9) = 306.
// Reliability 0: 512 moved up stays 511. 512: 0 moved by 50 is 50, by 200 is 200.
// 256: 256 + (256 x 50 >> 9) = 281, 256 + (256 x 200 >> 9) = 356. Morale 1 adds
// (4 - 1) x 3 = 9: 0 moved by 59 is 59.
INSTANTIATE_TEST_SUITE_P(
    Results, Repair,
    ::testing::Values(RepairCase{"jam_cleared", 1, 511, 512, 4, 511, 50, 0, 1, 0},
                      RepairCase{"jam_kept", 1, 256, 256, 4, 306, 281, 2, 5, 1},
                      RepairCase{"jam_becomes_breakage", 1, 0, 0, 4, 100, 511, 6, 6, 3},
                      RepairCase{"jam_kept_routed_bonus", 1, 511, 512, 1, 511, 59, 2, 5, 1},
                      RepairCase{"breakage_mended", 2, 511, 512, 4, 511, 200, 0, 1, 0},
                      RepairCase{"breakage_kept", 2, 256, 256, 4, 306, 356, 2, 5, 2},
                      RepairCase{"breakage_beyond_repair", 2, 0, 0, 4, 100, 511, 6, 6, 6},
                      RepairCase{"sound_weapon", 0, 0, 0, 4, 100, 511, 6, 6, 0}));

// A crew-served weapon takes the assistant's skill as well: attrE 0 gives 100, his 400 / 4
// = 100 more gives 100 + (412 x 100 >> 9) = 180. The seed makes 100 lose overwhelmingly
// to 511 but not 180. The repair action reaches the repair through the selected slot.
TEST_F(Act, CrewServedRepairTakesTheAssistant) {
  WeaponItem& item = Give(*s_, 1, 0);
  item.flags = 1;
  item.crew = 0;
  s_->target.slot = 1;
  s_->attrE = 0;
  SoldierNo(1).attrE = 400;
  team_->assistant = 1;
  i32 seed = 1;
  for (; seed < 5000; ++seed) {
    Rand_SetSeed(seed);
    const bool without = Contest(100, 511) == 6;
    Rand_SetSeed(seed);
    if (without && Contest(180, 511) != 6) break;
  }
  ASSERT_LT(seed, 5000);
  Rand_SetSeed(seed);
  Perform(SOL_ACT_REPAIR);
  EXPECT_EQ(item.flags & 2, 0u);
  team_->assistant = -1;
  item.flags = 1;
  Rand_SetSeed(seed);
  Perform(SOL_ACT_REPAIR);
  EXPECT_EQ(item.flags & 2, 2u);
}

}  // namespace
}  // namespace team_test
