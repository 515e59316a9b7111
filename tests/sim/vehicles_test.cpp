// The vehicle records, crew seats and places, armour, damage and mounted weapons, on the
// small battle of vehicle_fixture.h. Expected values were worked out by hand from the
// rules; random draws from the generator's own formula (seed 1 gives 24836, 14008, 20239,
// 7475, 25104, 20083, 15318, 27064, 79, 18168, 10699, 12526, ...).
#include "sim/vehicle_fixture.h"

#include <cstring>
#include <vector>

namespace {

using namespace vehicle_test;

class Vehicles : public VehicleWorld {};

// ---------------------------------------------------------------------------
// Records and set-up

TEST_F(Vehicles, RecordResetLeavesAnEmptyStoppedVehicle) {
  Vehicle& v = vehicles_[2];
  std::memset(&v, 0x5A, sizeof v);
  Veh_InitVehicleRecord(2, 1, 0);
  EXPECT_EQ(v.index, 2);
  EXPECT_EQ(v.side, 1);
  EXPECT_EQ(v.player, 0);
  EXPECT_EQ(v.crewTeam, -1);
  EXPECT_STREQ(v.name, "Unknown");
  EXPECT_EQ(v.vehicleType, -1);
  for (i32 m = 0; m < 2; ++m)
    for (i32 p = 0; p < 3; ++p) EXPECT_EQ(v.weaponLost[m][p], 0);
  EXPECT_EQ(v.startImmobilised, 0);
  EXPECT_EQ(v.startBrokenDown, 0);
  for (i16 seat : v.seats) EXPECT_EQ(seat, -1);
  EXPECT_EQ(v.hullAimFacing, -1);
  EXPECT_EQ(v.turretAimFacing, -1);
  EXPECT_EQ(v.threatFacing, -1);
  EXPECT_EQ(v.tile, 0xFFFFFFFFu);
  EXPECT_EQ(v.frontTile, 0xFFFFFFFFu);
  EXPECT_EQ(v.previousTile, 0xFFFFFFFFu);
  EXPECT_EQ(v.subElement, 255);
  EXPECT_EQ(v.frontSubElement, 255);
  EXPECT_EQ(v.previousSubElement, 255);
  EXPECT_EQ(v.driveDirection, -1);
  EXPECT_EQ(v.driveState, 2u);
  EXPECT_EQ(v.speed, 0);
  EXPECT_EQ(v.crewCapacity, 0);
  // Fields the reset does not name keep what they had.
  EXPECT_EQ(v.damageFlags, 0x5A);
  EXPECT_EQ(v.reserved39[0], 0x5A);
}

struct PickCase {
  const char* name;
  i32 vehicleClass;  // 6 or 7
  i8 group;
  i8 expected;
  i32 draws;
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class PickRandomType : public VehicleWorld, public ::testing::WithParamInterface<PickCase> {};

// Types: 0 class 6 group code 0, 1 class 7 code 2, 2 class 6 code 5, 3 class 6 code 1,
// 4 class 6 code 2, 5 class 6 code 3. The first draw from seed 1 is 24836: mod 3 = 2 and
// mod 2 = 0.
TEST_P(PickRandomType, DrawsOnceOnlyWithACandidate) {
  const PickCase& c = GetParam();
  const i32 classes[6] = {6, 7, 6, 6, 6, 6};
  const i8 codes[6] = {0, 2, 5, 1, 2, 3};
  vehicleTypes_.resize(6);
  for (i32 i = 0; i < 6; ++i) {
    vehicleTypes_[i].vehicleClass = classes[i];
    vehicleTypes_[i].subClass = codes[i];
  }
  g_vehicleTypes = vehicleTypes_.data();
  g_vehicleTypeCount = 6;
  Rand_SetSeed(1);
  const i8 got = c.vehicleClass == 6 ? Veh_PickRandomType(c.group) : Veh_PickRandomType7(c.group);
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(1, c.draws));
}

INSTANTIATE_TEST_SUITE_P(
    Aircraft, PickRandomType,
    ::testing::Values(PickCase{"class6_side0_third_of_three", 6, 0, 4, 1},
                      PickCase{"class6_side1_first_of_two", 6, 1, 3, 1},
                      PickCase{"class7_side0_only_one", 7, 0, 1, 1},
                      PickCase{"class7_side1_none", 7, 1, -1, 0},
                      PickCase{"group2_none", 6, 2, -1, 0},
                      PickCase{"group_minus1_none", 6, -1, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct SetupValueCase {
  const char* name;
  i32 range;
  i32 mode;
  bool loseHullGun;  // entry byte of mount 0 place 0
  bool burstGunStock;  // the burst-3 rifle on mount 1 place 2 has ammunition
  i32 expected;
};
void PrintTo(const SetupValueCase& c, std::ostream* os) { *os << c.name; }

class SetupWeaponValue : public VehicleWorld,
                         public ::testing::WithParamInterface<SetupValueCase> {};

// Type 1: mount 0 place 0 the rifle W1 with AP stock; mount 1 place 2 the same rifle at
// burst 3. W1 at 23: 74 soft, 59 armoured; at burst 3: 148 soft.
TEST_P(SetupWeaponValue, BestEffectOverUsablePlaces) {
  const SetupValueCase& c = GetParam();
  VehicleType& t = vehicleTypes_[1];
  t.mount0WeaponType[0] = 0;
  t.mount0Ammo[0][0] = 4;
  t.mount1WeaponType[2] = 1;
  t.mount1Ammo[2][0] = c.burstGunStock ? 2 : 0;
  VehicleSetup entry{};
  Veh_ResetVehicleSetup(&entry);
  entry.vehicleType = 1;
  entry.weaponLost[0][0] = c.loseHullGun ? 1 : 0;
  EXPECT_EQ(Veh_SetupWeaponValue(entry, c.range, c.mode), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SetupWeaponValue,
    ::testing::Values(SetupValueCase{"hull_rifle_soft", 23, 0, false, false, 74},
                      SetupValueCase{"hull_rifle_armoured", 23, 1, false, false, 59},
                      SetupValueCase{"burst_gun_best", 23, 0, false, true, 148},
                      SetupValueCase{"lost_place_skipped", 23, 0, true, false, 0},
                      SetupValueCase{"out_of_reach", 161, 0, false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Vehicles, SetupValueOfAnEntryWithoutAKnownTypeIsZero) {
  VehicleSetup entry{};
  Veh_ResetVehicleSetup(&entry);
  EXPECT_EQ(Veh_SetupWeaponValue(entry, 23, 0), 0);
  entry.vehicleType = 100;  // beyond the table
  EXPECT_EQ(Veh_SetupWeaponValue(entry, 23, 0), 0);
}

// ---------------------------------------------------------------------------
// Crew seats

struct SeatCase {
  const char* name;
  i32 seat;          // the soldier's own seat (7: in the team, not seated)
  u8 occupied;       // bit s: seat s holds a crewman (the soldier's own always)
  u8 unable;         // bit s: that crewman has health 3
  bool moving;       // the team's current activity is Move
  bool workingGun;   // an item on mount 0 place 0
  bool twoMounts;
  u32 expected;
};
void PrintTo(const SeatCase& c, std::ostream* os) { *os << c.name; }

class CrewSeatOf : public VehicleWorld, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(CrewSeatOf, DutyFollowsWhoCanAct) {
  const SeatCase& c = GetParam();
  Soldier* me = nullptr;
  i32 slot = 0;
  for (i32 s = 0; s < 7; ++s) {
    if (!(c.occupied & (1 << s)) && s != c.seat) continue;
    Soldier& crewman = Crew(s, slot++, s);
    if (c.unable & (1 << s)) crewman.health = 3;
    if (s == c.seat) me = &crewman;
  }
  if (c.seat == 7) me = &Crew(7, slot, 7);
  teams_[0].currentActivity.kind = c.moving ? 14 : 1;
  if (c.workingGun) Mount(0, 0, 0);
  vehicleTypes_[0].mountCount = c.twoMounts ? 2 : 1;
  EXPECT_EQ(Veh_CrewSeatOf(me, &vehicles_[0]), c.expected);
}

constexpr u8 kAll = 0x1F;  // seats 0..4
INSTANTIATE_TEST_SUITE_P(
    Duties, CrewSeatOf,
    ::testing::Values(
        SeatCase{"commander_moving_no_driver_drives", 1, 0x06, 0, true, true, false, 0},
        SeatCase{"commander_moving_driver_unable_drives", 1, kAll, 0x01, true, true, false, 0},
        SeatCase{"commander_moving_able_crew_commands", 1, kAll, 0, true, true, false, 1},
        SeatCase{"commander_no_gun_able_driver_commands", 1, kAll, 0, false, false, false, 1},
        SeatCase{"commander_no_gun_unable_driver_drives", 1, kAll, 0x01, false, false, false, 0},
        SeatCase{"commander_no_gun_no_driver_no_gunner_guns", 1, 0x02, 0, false, false, false, 2},
        SeatCase{"commander_no_gun_no_driver_able_gunner_commands", 1, 0x06, 0, false, false,
                 false, 1},
        SeatCase{"commander_gun_no_gunner_guns", 1, 0x03, 0, false, true, false, 2},
        SeatCase{"commander_gun_unable_gunner_guns", 1, kAll, 0x04, false, true, false, 2},
        SeatCase{"commander_gun_unable_driver_drives", 1, kAll, 0x01, false, true, false, 0},
        SeatCase{"driver_gunner_able_drives", 0, kAll, 0, false, true, false, 0},
        SeatCase{"driver_gunner_and_commander_unable_loads", 0, kAll, 0x06, false, true, false,
                 3},
        SeatCase{"driver_all_unable_guns", 0, kAll, 0x0E, false, true, false, 2},
        SeatCase{"driver_no_loader_drives", 0, 0x07, 0x06, false, true, false, 0},
        SeatCase{"driver_gunner_seat_empty_drives", 0, 0x0B, 0x0A, false, true, false, 0},
        SeatCase{"driver_of_two_mounts_drives", 0, kAll, 0x06, false, true, true, 0},
        SeatCase{"assistant_driver_able_stays", 4, kAll, 0, false, true, false, 4},
        SeatCase{"assistant_no_driver_stays", 4, 0x1E, 0, false, true, false, 4},
        SeatCase{"assistant_driver_unable_drives", 4, kAll, 0x01, false, true, false, 0},
        SeatCase{"loader_both_unable_guns", 3, kAll, 0x06, false, true, false, 2},
        SeatCase{"loader_commander_able_stays", 3, kAll, 0x04, false, true, false, 3},
        SeatCase{"loader_no_gunner_stays", 3, 0x1B, 0x02, false, true, false, 3},
        SeatCase{"assistant_gunner_stays", 5, kAll, 0x1F, false, true, false, 5},
        SeatCase{"not_seated_is_seven", 7, kAll, 0, false, true, false, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Vehicles, CrewSlotIsTheSeatHoldingTheSoldier) {
  Soldier& gunner = Crew(3, 0, 2);
  Soldier& rider = Crew(4, 1, 7);
  EXPECT_EQ(Veh_CrewSlotOf(&gunner, &vehicles_[0]), 2);
  EXPECT_EQ(Veh_CrewSlotOf(&rider, &vehicles_[0]), 7);
}

// ---------------------------------------------------------------------------
// Crew places

struct PlaceCase {
  const char* name;
  i16 hullFacing;
  i16 goalFacing;
  u32 frontTile;
  u8 frontElement;
  i16 seat;
  u32 tile;  // where he is put
  u8 element;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceCrewman : public VehicleWorld, public ::testing::WithParamInterface<PlaceCase> {};

// From element 5 of tile 5 (element row 1, column 1) one step: N 1, NE 2, E 6, SE 10,
// S 9, SW 8, W 4, NW 0. Tile 0 is the map's north-west corner.
TEST_P(PlaceCrewman, PutBesideTheVehicleByHisSeat) {
  const PlaceCase& c = GetParam();
  Vehicle& v = vehicles_[0];
  v.hullFacing = c.hullFacing;
  v.hullGoalFacing = c.goalFacing;
  v.frontTile = c.frontTile;
  v.frontSubElement = c.frontElement;
  Soldier& s = Crew(1, 0, c.seat);
  Veh_PlaceCrewman(&v, &s, c.seat, 1, 0);
  EXPECT_EQ(s.tile, c.tile);
  EXPECT_EQ(s.subElement, c.element);
  EXPECT_EQ(s.destTile, c.tile);
  EXPECT_EQ(s.destSubElement, c.element);
  EXPECT_EQ(Map_OccupancyAt(static_cast<i32>(c.tile), static_cast<i8>(c.element), 0), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Seats, PlaceCrewman,
    ::testing::Values(
        PlaceCase{"driver_behind_left", 0, 0, 5, 5, 0, 5, 8},
        PlaceCase{"commander_behind", 0, 0, 5, 5, 1, 5, 9},
        PlaceCase{"gunner_behind_right", 0, 0, 5, 5, 2, 5, 10},
        PlaceCase{"loader_left", 0, 0, 5, 5, 3, 5, 4},
        PlaceCase{"assistant_right", 0, 0, 5, 5, 4, 5, 6},
        PlaceCase{"assistant_gunner_front_right", 0, 0, 5, 5, 5, 5, 2},
        PlaceCase{"assistant_loader_front_left", 0, 0, 5, 5, 6, 5, 0},
        PlaceCase{"seat_above_six_keeps_the_hull_direction", 0, 0, 5, 5, 7, 5, 1},
        // Hull north turning east: d moves to north-east; the commander goes south-west.
        PlaceCase{"hull_turning_clockwise", 0, 32, 5, 5, 1, 5, 8},
        // Turning west, the shorter way is anticlockwise: north-west; commander south-east.
        PlaceCase{"hull_turning_anticlockwise", 0, 96, 5, 5, 1, 5, 10},
        // Facing south at the corner: the commander's step north would leave the map.
        PlaceCase{"step_off_the_map_keeps_the_front", 64, 64, 0, 0, 1, 0, 0},
        // North-west from element 1 of the corner tile: west stays on, north leaves.
        PlaceCase{"diagonal_half_off_the_map_keeps_the_front", 0, 0, 0, 1, 6, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Vehicles, WalkingToHisPlaceStartsAMoveOnce) {
  Vehicle& v = vehicles_[0];
  Soldier& s = Crew(1, 0, 1);
  s.tile = 5;
  s.subElement = 5;
  g_battleClock = 40;
  Veh_PlaceCrewman(&v, &s, 1, 2, 12);
  EXPECT_EQ(s.legAction.code, 20u);
  EXPECT_EQ(s.legAction.targetTile, 5u);
  EXPECT_EQ(s.legAction.targetSubElement, 9);
  EXPECT_EQ(s.legAction.duration, 12);
  EXPECT_EQ(s.legAction.elapsed, 0);
  EXPECT_EQ(s.destTile, 5u);
  EXPECT_EQ(s.destSubElement, 9);
  EXPECT_EQ(s.tile, 5u);  // still where he was
  EXPECT_EQ(Hooks("INT_SoldierActionStarted"),
            std::vector<std::string>{"hook INT_SoldierActionStarted 0:1 40 0"});
  // Already there: nothing.
  s.subElement = 9;
  s.legAction.code = 0;
  Veh_PlaceCrewman(&v, &s, 1, 2, 12);
  EXPECT_EQ(s.legAction.code, 0u);
  EXPECT_EQ(Hooks("INT_SoldierActionStarted").size(), 1u);
}

TEST_F(Vehicles, TakingTheCrewOffFreesTheirElements) {
  Soldier& s = Crew(1, 0, 1);
  Veh_PlaceCrewman(&vehicles_[0], &s, 1, 1, 0);
  ASSERT_EQ(tiles_[5].occupantMask1, 1 << 9);
  Veh_PlaceCrewman(&vehicles_[0], &s, 1, 0, 0);
  EXPECT_EQ(tiles_[5].occupantMask1, 0);
}

TEST_F(Vehicles, SeatingPutsOnlyCrewmenWhoCanAct) {
  Soldier& driver = Crew(0, 0, 0);
  Soldier& hurt = Crew(1, 1, 1);
  hurt.health = 3;
  Soldier& gunner = Crew(2, 2, 2);
  gunner.exposure = 3;
  g_battleSettingUp = 1;
  Veh_SeatCrew(&vehicles_[0], 1, 0);
  EXPECT_EQ(driver.subElement, 8);
  EXPECT_EQ(gunner.subElement, 10);
  EXPECT_EQ(gunner.exposure, 0);
  EXPECT_EQ(hurt.subElement, 255);
  // Once the battle runs a crewman keeps how he shows himself.
  g_battleSettingUp = 0;
  gunner.exposure = 3;
  Veh_SeatCrew(&vehicles_[0], 1, 0);
  EXPECT_EQ(gunner.exposure, 3);
}

// ---------------------------------------------------------------------------
// Armour

struct FaceCase {
  i16 facing;
  u32 direction;
  u32 face;
};
void PrintTo(const FaceCase& c, std::ostream* os) {
  *os << "facing " << c.facing << " from " << c.direction;
}

class ArmourFacing : public VehicleWorld, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(ArmourFacing, WholeStepsFromTheMountsDirection) {
  const FaceCase& c = GetParam();
  vehicles_[0].hullFacing = c.facing;
  vehicles_[0].turretFacing = c.facing;
  EXPECT_EQ(Veh_ArmourFacing(&vehicles_[0], 0, c.direction), c.face);
  EXPECT_EQ(Veh_ArmourFacing(&vehicles_[0], 1, c.direction), c.face);
}

// Facing 40 is south-east (direction 3).
INSTANTIATE_TEST_SUITE_P(
    Faces, ArmourFacing,
    ::testing::Values(FaceCase{0, 0, 0}, FaceCase{0, 1, 1}, FaceCase{0, 2, 2}, FaceCase{0, 3, 3},
                      FaceCase{0, 4, 4}, FaceCase{0, 5, 3}, FaceCase{0, 7, 1},
                      FaceCase{0, 8, 5}, FaceCase{0, 9, 6}, FaceCase{40, 3, 0},
                      FaceCase{40, 7, 4}, FaceCase{40, 1, 2}, FaceCase{40, 0, 3},
                      FaceCase{120, 0, 0}));

TEST_F(Vehicles, ArmourFacingReadsTheTurretForMountOne) {
  vehicles_[0].hullFacing = 0;
  vehicles_[0].turretFacing = 64;
  EXPECT_EQ(Veh_ArmourFacing(&vehicles_[0], 0, 4), 4u);
  EXPECT_EQ(Veh_ArmourFacing(&vehicles_[0], 1, 4), 0u);
}

struct TowardCase {
  const char* name;
  bool twoMounts;
  u8 direction;
  i8 kind;
  i32 expected;
};
void PrintTo(const TowardCase& c, std::ostream* os) { *os << c.name; }

class ArmourToward : public VehicleWorld, public ::testing::WithParamInterface<TowardCase> {};

// Hull (facing north), kind 0 by face 0..6: 100 80 60 40 20 10 5; kind 1 the same + 100.
// Turret (facing south), kind 0: 90 70 50 30 15 8 4.
TEST_P(ArmourToward, WeakestMatchingFace) {
  const TowardCase& c = GetParam();
  VehicleType& t = vehicleTypes_[0];
  const i32 hull[7] = {100, 80, 60, 40, 20, 10, 5};
  const i32 turret[7] = {90, 70, 50, 30, 15, 8, 4};
  for (i32 f = 0; f < 7; ++f) {
    t.mount0Values[f * 3] = hull[f];
    t.mount0Values[f * 3 + 1] = hull[f] + 100;
    t.mount1Values[f * 3] = turret[f];
    t.mount1Values[f * 3 + 1] = turret[f] + 100;
  }
  t.mountCount = c.twoMounts ? 2 : 1;
  vehicles_[0].hullFacing = 0;
  vehicles_[0].turretFacing = 64;
  EXPECT_EQ(Veh_ArmourToward(&vehicles_[0], c.direction, c.kind), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, ArmourToward,
    ::testing::Values(TowardCase{"hull_front", false, 0, 0, 100},
                      TowardCase{"hull_side", false, 6, 0, 60},
                      TowardCase{"hull_any_direction_is_the_rear", false, 255, 0, 20},
                      TowardCase{"hull_top", false, 8, 0, 10},
                      TowardCase{"hull_front_second_kind", false, 0, 1, 200},
                      TowardCase{"turret_rear_toward_the_hull_front", true, 0, 0, 15},
                      TowardCase{"two_mounts_side", true, 2, 0, 50},
                      TowardCase{"two_mounts_top_smaller", true, 8, 0, 8},
                      TowardCase{"two_mounts_any", true, 255, 1, 115},
                      TowardCase{"from_below_matches_no_direction", false, 9, 0, 10000},
                      TowardCase{"unknown_kind_finds_nothing", false, 0, 3, 10000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Vehicles, GunPenetrationPrefersTheMainGun) {
  VehicleType& t = vehicleTypes_[0];
  t.mainGunMount = 0;
  t.mainGunPlace = 1;
  Vehicle& v = vehicles_[0];
  Mount(2, 0, 1);
  v.mountAmmo[0][1][0] = 3;
  // W1's bracket value: 99 at 23, 75 at 60.
  EXPECT_EQ(Veh_GunPenetrationAt(&v, 60), 75);
  // Main gun without rounds: the other weapons of the mounts count.
  v.mountAmmo[0][1][0] = 0;
  Mount(3, 0, 2);
  v.mountAmmo[0][2][0] = 1;
  EXPECT_EQ(Veh_GunPenetrationAt(&v, 23), 99);
  // A broken main gun counts nothing either.
  v.mountAmmo[0][1][0] = 3;
  items_[2].flags = 2;
  items_[3].flags = 4;
  EXPECT_EQ(Veh_GunPenetrationAt(&v, 23), 0);
  items_[3].flags = 0;
  EXPECT_EQ(Veh_GunPenetrationAt(&v, 23), 99);
  t.mainGunMount = -1;
  EXPECT_EQ(Veh_GunPenetrationAt(&v, 23), 0);
}

// ---------------------------------------------------------------------------
// Weapons and ammunition

TEST_F(Vehicles, WorkingWeaponsAndAmmunition) {
  Vehicle& v = vehicles_[0];
  VehicleType& t = vehicleTypes_[0];
  EXPECT_FALSE(Veh_HasWorkingWeapon(&v));
  Mount(4, 1, 0);
  // Mount 1 does not count on a one-mount type.
  EXPECT_FALSE(Veh_HasWorkingWeapon(&v));
  t.mountCount = 2;
  EXPECT_TRUE(Veh_HasWorkingWeapon(&v));
  items_[4].flags = 4;
  EXPECT_FALSE(Veh_HasWorkingWeapon(&v));

  v.mountAmmo[1][0][3] = 2;
  EXPECT_FALSE(Veh_HasAmmo(&v));  // no main gun
  t.mainGunMount = 0;
  t.mainGunPlace = 0;
  EXPECT_TRUE(Veh_HasAmmo(&v));
  v.weaponLost[1][0] = 1;
  EXPECT_FALSE(Veh_HasAmmo(&v));

  u8 mount = 9, place = 9;
  EXPECT_TRUE(Veh_FindWeaponPlace(&v, 4, &mount, &place));
  EXPECT_EQ(mount, 1);
  EXPECT_EQ(place, 0);
  EXPECT_FALSE(Veh_FindWeaponPlace(&v, 5, &mount, &place));
  EXPECT_FALSE(Veh_FindWeaponPlace(&v, 0xFFFF, &mount, &place));
}

TEST_F(Vehicles, WeaponInHandIsTheMainGunOfClassNine) {
  VehicleType& t = vehicleTypes_[0];
  t.mainGunMount = 0;
  t.mainGunPlace = 0;
  Mount(6, 0, 0);
  Soldier& gunner = Crew(2, 0, 2);
  gunner.weaponSlots[0] = 6;
  gunner.target.slot = 0;
  EXPECT_FALSE(Veh_CanFireWeaponInHand(&vehicles_[0], &gunner));  // class 1
  weaponTypes_[0].weaponClass = 9;
  EXPECT_TRUE(Veh_CanFireWeaponInHand(&vehicles_[0], &gunner));
  gunner.target.slot = 255;
  EXPECT_FALSE(Veh_CanFireWeaponInHand(&vehicles_[0], &gunner));
  gunner.target.slot = 1;
  gunner.weaponSlots[1] = 7;
  EXPECT_FALSE(Veh_CanFireWeaponInHand(&vehicles_[0], &gunner));
}

// ---------------------------------------------------------------------------
// Damage

class Damage : public VehicleWorld {
 protected:
  // The tank of a kind-22 team, items 0..2 at its three hull places, four crewmen in
  // seats 0..3, member slots 0..3.
  void Tank() {
    for (i32 p = 0; p < 3; ++p) Mount(p, 0, p);
    for (i32 s = 0; s < 4; ++s) Crew(s, s, s);
  }
};

TEST_F(Damage, SeededMinorHullHit) {
  Tank();
  Vehicle& v = vehicles_[0];
  Rand_SetSeed(1);
  EXPECT_EQ(Veh_ApplyDamage(&v, 0, 1, 0), 0);
  // Place 24836 mod 3 = 2 is lost; hits 14008, 20239, 7475, 25104 mod 3 = 1, 1, 2, 0: the
  // slot-3 crewman alone, then his health draw 20083: six draws.
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(1, 6));
  // 2 + 20083 mod 3 = 3; nobody else is hurt, and as a weapon was taken nobody is wounded.
  EXPECT_EQ(soldiers_[3].health, 3u);
  for (i32 i = 0; i < 3; ++i) EXPECT_EQ(soldiers_[i].health, 1u) << i;
  EXPECT_EQ(items_[2].flags, 4u);
  EXPECT_EQ(items_[0].flags, 0u);
  EXPECT_EQ(items_[1].flags, 0u);
  EXPECT_EQ(Hooks("INT_SendWeapon"), std::vector<std::string>{"hook INT_SendWeapon 2"});
  // The hull hit that hurt a crewman made the result Immobilized.
  EXPECT_EQ(v.damageFlags, 2);
  EXPECT_EQ(Hooks("INT_VehicleHit"), std::vector<std::string>{"hook INT_VehicleHit 0:0 0 2"});
  EXPECT_EQ(Hooks("INT_SetAiUnitVehicleValue"),
            std::vector<std::string>{"hook INT_SetAiUnitVehicleValue 0:0 0"});
  // Step 7 read the flags before this hit added Immobilized.
  v.speed = 40;
  v.driveState = 4;
  Rand_SetSeed(1);
  v.damageFlags = 0;
  Veh_ApplyDamage(&v, 0, 1, 0);
  EXPECT_EQ(v.speed, 40);
  EXPECT_EQ(v.driveState, 4u);

  v.damageFlags = 2;
  Rand_SetSeed(1);
  EXPECT_EQ(Veh_ApplyDamage(&v, 0, 8, 0), 1);
  EXPECT_EQ(v.damageFlags & ~4, 2 | 8);
  EXPECT_EQ(v.speed, 0);
  EXPECT_EQ(v.driveState, 2u);
  EXPECT_EQ(Veh_ApplyDamage(&v, 0, 8, 0), 0);
}

TEST_F(Damage, DestroyingHitLosesEveryWeapon) {
  Tank();
  Mount(4, 1, 1);  // lost too, whatever the mount count
  Vehicle& v = vehicles_[0];
  // Hit divisor 2, from the seed after 24836: 14008 even hurts slot 0 (health 20239), k 3;
  // 7475 mod 3 = 2 spares slot 1; 25104 mod 3 = 0 hurts slot 2 (20083), k 4; 15318 mod 4
  // = 2 spares slot 3: six draws. One mount: every seat can be hurt.
  Rand_SetSeed(SeedAfter(1, 1));
  EXPECT_EQ(Veh_ApplyDamage(&v, 0, 8, 1), 1);
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(1, 7));
  for (i32 i : {0, 1, 2, 4}) EXPECT_EQ(items_[i].flags, 4u) << i;
  EXPECT_EQ(Hooks("INT_SendWeapon").size(), 4u);
  // Immobilized and Destroyed (the bail-out adds Abandoned).
  EXPECT_EQ(v.damageFlags & ~4, 2 | 8);
  // Quiet: no hit shown.
  EXPECT_TRUE(Hooks("INT_VehicleHit").empty());
}

struct FilterCase {
  const char* name;
  u8 mountCount;
  i8 mount;
  std::vector<i32> seats;  // member slots 0.. hold these seats
  i32 draws;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class CrewHitFilter : public VehicleWorld, public ::testing::WithParamInterface<FilterCase> {};

// Result 4 divides by 1 at first, so every member is hit until one is hurt; each hurt
// one takes a health draw and raises the divisor. From seed 1: 24836, 14008, 20239 (odd),
// 7475 (odd), 25104 (even), 20083.
TEST_P(CrewHitFilter, OnlyThePartStruckHurts) {
  const FilterCase& c = GetParam();
  vehicleTypes_[0].mountCount = c.mountCount;
  for (size_t slot = 0; slot < c.seats.size(); ++slot)
    Crew(static_cast<i32>(slot), static_cast<i32>(slot), c.seats[slot]);
  Rand_SetSeed(1);
  Veh_ApplyDamage(&vehicles_[0], c.mount, 4, 0);
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(1, c.draws));
  EXPECT_EQ(vehicles_[0].damageFlags, 4);  // result 4 is not raised
}

INSTANTIATE_TEST_SUITE_P(
    Seats, CrewHitFilter,
    ::testing::Values(
        // Commander hurt (24836 hit, 14008 health); driver 20239 and gunner 7475 odd, not
        // hit; assistant hit by 25104 but a hull seat: five draws.
        FilterCase{"turret_hit_two_mounts", 2, 1, {1, 0, 2, 4}, 5},
        // Commander hit but spared (24836); driver hurt (14008, 20239); gunner 7475 odd;
        // assistant hurt (25104, 20083): six draws.
        FilterCase{"hull_hit_two_mounts", 2, 0, {1, 0, 2, 4}, 6},
        // One mount: the hull hit hurts the commander (24836, 14008); 20239 and 7475 odd:
        // four draws.
        FilterCase{"hull_hit_one_mount_hurts_turret_seats", 1, 0, {1, 2, 3}, 4},
        // One mount: a turret hit hurts nobody, three hit draws.
        FilterCase{"turret_hit_one_mount_hurts_nobody", 1, 1, {1, 2, 3}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Damage, MinorHitTakingTheLastWeaponOfAnImmobilizedVehicleDestroysIt) {
  Crew(0, 0, 0);
  Mount(2, 0, 2);  // the only weapon, at the place seed 1 draws
  Vehicle& v = vehicles_[0];
  v.damageFlags = 2;
  v.speed = 30;
  Rand_SetSeed(1);
  // The answer was settled before the weapon went.
  EXPECT_EQ(Veh_ApplyDamage(&v, 0, 1, 0), 0);
  EXPECT_EQ(items_[2].flags, 4u);
  EXPECT_EQ(v.damageFlags & ~4, 2 | 8);
  EXPECT_EQ(v.speed, 0);
  EXPECT_EQ(Hooks("INT_VehicleHit"), std::vector<std::string>{"hook INT_VehicleHit 0:0 0 8"});
}

TEST_F(Damage, GunCrewTurnsImmobilizedIntoMinorWithDivisorFour) {
  teams_[0].teamKind = 13;
  Mount(0, 0, 0);
  Mount(1, 0, 1);
  for (i32 s = 0; s < 4; ++s) Crew(s, s, s);
  Vehicle& v = vehicles_[0];
  v.bogLevel = 2;
  // Place 24836 mod 3 = 2 is empty; then mod 4: 14008 = 0 hurts slot 0 (health 20239),
  // and a gun crewman's hit shows on his actor with one draw (7475); k 5: 25104, 20083
  // and 15318 mod 5 are 4, 3 and 3: nobody else is hurt. Seven draws. The hull hit raised
  // Minor to Immobilized again.
  Rand_SetSeed(1);
  Veh_ApplyDamage(&v, 0, 2, 0);
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(1, 7));
  EXPECT_EQ(v.bogLevel, 0);
  EXPECT_EQ(v.damageFlags, 2);
}

TEST_F(Damage, ImmobileTypeTakesMinorWithDivisorThree) {
  vehicleTypes_[0].accel = 0;
  Crew(0, 0, 0);
  // No items: the place draw 24836 finds nothing; 14008 mod 3 = 1 spares the driver: two
  // draws, no one hurt, nothing taken, so the assistant (none) or the driver is wounded.
  Rand_SetSeed(1);
  Veh_ApplyDamage(&vehicles_[0], 0, 2, 0);
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(1, 2));
  EXPECT_EQ(soldiers_[0].health, 2u);
  EXPECT_EQ(vehicles_[0].damageFlags, 1);
  EXPECT_EQ(Hooks("INT_VehicleHit"), std::vector<std::string>{"hook INT_VehicleHit 0:0 0 1"});
  EXPECT_TRUE(Hooks("INT_SetAiUnitVehicleValue").empty());
}

TEST_F(Damage, BurningFirstDestroyingHitRaisesTheFireThere) {
  // Fire amount 8 at the vehicle's tile and, spreading 1, the tile north of it: both
  // levels top out at 7. A later burning hit answers 0 and adds no fire.
  EXPECT_EQ(Veh_ApplyDamage(&vehicles_[0], 0, 16, 1), 1);
  EXPECT_EQ(tiles_[5].fire & 15, 7);
  EXPECT_EQ(tiles_[1].fire & 15, 7);
  EXPECT_EQ(tiles_[6].fire & 15, 0);
  tiles_[5].fire = 0;
  EXPECT_EQ(Veh_ApplyDamage(&vehicles_[0], 0, 16, 1), 0);
  EXPECT_EQ(tiles_[5].fire & 15, 0);
}

TEST_F(Damage, ImmobileTypeHurtByAHullHitIsImmobilizedAfterAll) {
  Tank();
  vehicleTypes_[0].accel = 0;
  // As Minor (divisor 3), the draws of the seeded Minor hit: place 2 lost, slot 3 hurt,
  // six draws; divisor 4 would have hurt slot 0 (14008 mod 4 = 0).
  Rand_SetSeed(1);
  Veh_ApplyDamage(&vehicles_[0], 0, 2, 0);
  EXPECT_EQ(Rand_GetSeed(), SeedAfter(1, 6));
  EXPECT_EQ(items_[2].flags, 4u);
  EXPECT_EQ(vehicles_[0].damageFlags, 2);
}

struct WoundCase {
  const char* name;
  i8 mount;
  std::vector<i32> seats;  // seated, not members: the dice hurt nobody
  u8 quiet;
  i32 wounded;  // the seat whose crewman gets health 2; -1 none
};
void PrintTo(const WoundCase& c, std::ostream* os) { *os << c.name; }

class DefaultWound : public VehicleWorld, public ::testing::WithParamInterface<WoundCase> {};

TEST_P(DefaultWound, OneCrewmanOfTheStruckPart) {
  const WoundCase& c = GetParam();
  for (i32 seat : c.seats) vehicles_[0].seats[seat] = static_cast<i16>(seat);
  Veh_ApplyDamage(&vehicles_[0], c.mount, 4, c.quiet);
  for (i32 seat : c.seats)
    EXPECT_EQ(soldiers_[seat].health, seat == c.wounded ? 2u : 1u) << "seat " << seat;
}

INSTANTIATE_TEST_SUITE_P(
    Seats, DefaultWound,
    ::testing::Values(WoundCase{"hull_assistant_first", 0, {0, 4}, 0, 4},
                      WoundCase{"hull_then_driver", 0, {0, 1}, 0, 0},
                      WoundCase{"hull_spares_the_turret_crew", 0, {1, 2, 3}, 0, -1},
                      WoundCase{"turret_loader_first", 1, {1, 2, 3}, 0, 3},
                      WoundCase{"turret_then_commander", 1, {1, 2}, 0, 1},
                      WoundCase{"turret_then_gunner", 1, {0, 2}, 0, 2},
                      WoundCase{"quiet_wounds_nobody", 0, {0, 4}, 1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Damage, PassengersAreUnloadedByAnyHit) {
  teams_[0].mountState = 3;
  Veh_ApplyDamage(&vehicles_[0], 0, 0, 1);
  EXPECT_EQ(teams_[0].passengersUnloaded, 0);
  Veh_ApplyDamage(&vehicles_[0], 0, 4, 1);
  EXPECT_EQ(teams_[0].passengersUnloaded, 1);
  teams_[0].passengersUnloaded = 0;
  teams_[0].mountState = 1;
  Veh_ApplyDamage(&vehicles_[0], 0, 4, 1);
  EXPECT_EQ(teams_[0].passengersUnloaded, 0);
}

TEST_F(Damage, WithoutACrewTeamNothingHappens) {
  Tank();
  vehicles_[0].crewTeam = -1;
  Rand_SetSeed(1);
  EXPECT_EQ(Veh_ApplyDamage(&vehicles_[0], 0, 8, 0), 0);
  EXPECT_EQ(Rand_GetSeed(), 1);
  EXPECT_EQ(vehicles_[0].damageFlags, 0);
  EXPECT_EQ(g_simHooks, "");
}

}  // namespace
