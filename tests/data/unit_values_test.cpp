// Soldier and team point values, the weapon of a set-up soldier and team weapon lists,
// against small hand-filled tables; expected values are worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "data/map.h"
#include "data/setup.h"
#include "data/game_data.h"

namespace {

enum : i8 { kBase30, kBase20, kBaseNeg20, kBaseMax, kLauncherMan, kNoWeapons, kLateRifle };
enum : i8 { kOneMount, kTwoMounts, kValue100, kValue5, kValue2000 };
enum : i32 { kRifle = 0, kHull1 = 1, kHull2, kHullA, kHullB, kTurretA, kTurretB, kJunk,
             kLauncher, kPistol, kPistol2, kMg, kWeapons };

constexpr i32 kTeamTypes = 64;

class UnitValues : public ::testing::Test {
 protected:
  void SetUp() override {
    auto soldier = [&](i8 at, i16 base, i32 w0, i32 w1, i32 w2) {
      soldiers_[at] = {"S", {w0, w1, w2, -1}};
      soldiers_[at].soldierBaseValue = base;
    };
    soldier(kBase30, 30, kRifle, -1, -1);
    soldier(kBase20, 20, kRifle, -1, -1);
    soldier(kBaseNeg20, -20, -1, -1, -1);
    soldier(kBaseMax, 32767, -1, -1, -1);
    soldier(kLauncherMan, 0, kLauncher, kRifle, -1);
    soldier(kNoWeapons, 0, -1, -1, -1);
    soldier(kLateRifle, 0, -1, kMg, kRifle);
    i16 rifleGrenades[5] = {0, 2, 1, 1, 0};  // HE 2, AT 1, smoke 1
    std::memcpy(soldiers_[kBase30].ammoUnits[3], rifleGrenades, sizeof rifleGrenades);
    i16 launcherRounds[5] = {0, 3, 4, 9, 9};
    std::memcpy(soldiers_[kLauncherMan].ammoUnits[0], launcherRounds, sizeof launcherRounds);
    soldiers_[kLauncherMan].ammoUnits[1][1] = 50;  // the rifle is no single-round weapon
    soldiers_[kLauncherMan].ammoUnits[3][4] = 2;

    auto vehicle = [&](i8 at, u8 mounts, std::initializer_list<i32> hull,
                       std::initializer_list<i32> turret, i16 value) {
      VehicleType& v = vehicles_[at];
      for (i32 j = 0; j < 3; ++j) v.mount0WeaponType[j] = v.mount1WeaponType[j] = -1;
      std::copy(hull.begin(), hull.end(), v.mount0WeaponType);
      std::copy(turret.begin(), turret.end(), v.mount1WeaponType);
      v.mountCount = mounts;
      v.value134 = value;
    };
    vehicle(kOneMount, 1, {kHull1, kHull2, -1}, {kJunk, kJunk, kJunk}, 100);
    vehicle(kTwoMounts, 2, {kHullA, kHullB, -1}, {kTurretA, kTurretB, -1}, 100);
    vehicle(kValue100, 1, {kHull1, -1, -1}, {}, 100);
    vehicle(kValue5, 1, {}, {}, 5);
    vehicle(kValue2000, 1, {}, {}, 2000);

    for (i32 w = 0; w < kWeapons; ++w) weapons_[w].flags = 15;  // bits below 16 mean nothing
    weapons_[kLauncher].flags = 16 | 1;
    weapons_[kPistol].weaponClass = 11;
    weapons_[kPistol2].weaponClass = 11;

    for (TeamType& type : teams_) {
      type = TeamType{};
      for (i8& slot : type.memberSoldierType) slot = -1;
      type.vehicleType = -1;
      type.snowGear = 1;
    }

    tables_.Soldiers(soldiers_);
    tables_.Vehicles(vehicles_);
    tables_.Weapons(weapons_);
    tables_.Teams(teams_);
    SCN_ResetSetupRecord(0, record_.get());
  }

  TeamType& Type(i16 at, i32 teamKind, i8 teamClass) {
    teams_[at].teamKind = teamKind;
    teams_[at].teamClass = teamClass;
    return teams_[at];
  }

  // Team entry 0 of type `type`, with a vehicle entry 0 of `vehicleType` unless -1.
  SetupTeamEntry& Team(i16 type, i8 vehicleType = -1) {
    SetupTeamEntry& team = record_->teams[0];
    team.teamType = type;
    team.player = 0;
    if (vehicleType >= 0) {
      record_->vehicles[0].vehicleType = vehicleType;
      team.vehicle = 0;
    }
    return team;
  }

  // Soldier entry n of type `type`, put at member position n of team entry 0.
  SetupSoldierEntry& Member(i32 n, u8 type, i32 attrE = 0, i32 attrBM = 0) {
    SetupSoldierEntry& soldier = record_->soldiers[n];
    soldier.soldierType = type;
    soldier.attrE = attrE;
    soldier.attrBM = attrBM;
    record_->teams[0].members[n] = static_cast<u16>(n);
    return soldier;
  }

  SoldierType soldiers_[7]{};
  VehicleType vehicles_[5]{};
  WeaponType weapons_[kWeapons]{};
  TeamType teams_[kTeamTypes]{};
  tqvm_test::TypeTables tables_;
  std::unique_ptr<SetupRecord> record_ = std::make_unique<SetupRecord>();
};

TEST_F(UnitValues, SoldierValueFollowsClassKindAndRating) {
  struct Case {
    i32 teamKind;
    i8 teamClass;
    i32 soldierType;
    i32 memberKind;
    i32 attrE, attrBM, battles;
    i32 expected;
  } cases[] = {
      {0, 0, 255, 1, 400, 400, 0, 0},
      // v = 30 * 5 / 3 + 30 = 80; M = max(150, 300 - 240) = 150; (150 + 300) / 2 = 225 is
      // rating 2: 12 * 80 / 15.
      {4, 0, kBase30, 4, 300, 300, 12, 64},
      // Class 11: 30 + 50 + 10 = 90; trait 200 is rating 1: 11 * 90 / 15 = 66.
      {0, 11, kBase30, 1, 200, 200, 0, 66},
      // Class 9: 20 + 45 + 3 = 68; rating 0: 680 / 15.
      {0, 9, kBase20, 2, 0, 0, 0, 45},
      // Class 14 and 8, and a sniper kind that the class overrides.
      {0, 14, kBase20, 5, 0, 0, 0, 46},
      {4, 8, kBase30, 0, 0, 0, 0, 33},
      // Bonus class 18: 30 + 40 = 70; trait 400 is rating 5.
      {0, 18, kBase30, 7, 400, 400, 0, 70},
      // Recon: 30 * 5 / 4 = 37, + 5 = 42; M = 240, (240 + 260) / 2 = 250 is rating 2:
      // 504 / 15.
      {6, 0, kBase30, 3, 260, 260, 1, 33},
      // -20 * 5 / 3 = -33 toward zero; rating 1: -363 / 15 = -24 toward zero.
      {4, 0, kBaseNeg20, 0, 200, 200, 0, -24},
      // 32767 + 50 kept as 16 bits is -32719: -327190 / 15.
      {0, 11, kBaseMax, 0, 0, 0, 0, -21812},
  };
  for (const Case& c : cases) {
    Type(1, c.teamKind, c.teamClass);
    EXPECT_EQ(SCN_SoldierValue(0, 1, c.soldierType, c.memberKind, c.attrE, c.attrBM,
                               c.battles),
              c.expected)
        << "kind " << c.teamKind << " class " << int(c.teamClass) << " soldier "
        << c.soldierType;
  }
}

TEST_F(UnitValues, TeamValueSumsMembersAndEmptiesGonePositions) {
  TeamType& type = Type(1, 0, 0);
  type.memberSoldierType[0] = kBase30;  // kind 1: 40 -> 26
  type.memberKind[0] = 1;
  type.memberSoldierType[1] = kBase20;  // kind 7: 20 -> 13
  type.memberKind[1] = 7;
  type.memberSoldierType[2] = kBase20;
  type.memberKind[2] = 7;
  Team(1);
  Member(0, kBase30);
  Member(1, kBase20);
  Member(2, kBase20);
  // Position 5 holds a soldier but its slot has no type: emptied, the team stays whole.
  Member(5, kBase20);

  bool incomplete = true;
  // S = 52, x = 5.2, w = 12.8: 12.8 * 0.8 + 0.5 = 10.74.
  EXPECT_EQ(SCN_TeamEntryValue(0, record_.get(), 0, &incomplete), 10);
  EXPECT_FALSE(incomplete);
  EXPECT_EQ(record_->teams[0].members[5], 0xFFFF);

  // The soldier of position 2 was freed: S = 39, w = 10.85, 9.18.
  record_->soldiers[2].soldierType = 255;
  EXPECT_EQ(SCN_TeamEntryValue(0, record_.get(), 0, &incomplete), 9);
  EXPECT_TRUE(incomplete);
  EXPECT_EQ(record_->teams[0].members[2], 0xFFFF);
  EXPECT_EQ(record_->teams[0].members[1], 1);
  EXPECT_EQ(SCN_TeamEntryValue(0, record_.get(), 0, nullptr), 9);
}

TEST_F(UnitValues, TeamValueScalesByKindLeaderAndSnowGear) {
  struct Case {
    i32 teamKind;
    i32 leaderKind;
    u8 snowGear;
    i8 vehicleType;
    i32 expected;
  } cases[] = {
      // The vehicle alone: x = 10, or 200 for the value-2000 vehicle.
      {0, 0, 1, kValue100, 16},   // w = 20
      {1, 0, 1, kValue100, 16},   // w = 20.5: 16.9
      {2, 0, 1, kValue100, 17},   // w = 21: 17.3
      {3, 1, 1, kValue100, 9},    // w = min(11, 20)
      {3, 5, 1, kValue2000, 168},  // w = min(220, 210)
      {3, 3, 1, kValue100, 8},    // marked: w = 10
      {3, 7, 1, kValue100, 7},    // unmarked: w = 9, 7.7
      {0, 0, 0, kValue100, 14},   // w = 20 * 0.85 = 17: 14.1
      // x = 200, w = 305: 244.5 plain; 305 * 0.85 * 0.8 + 0.5 = 207.9 (0.84 gives 205.5,
      // 0.86 gives 210.3). Only a snow gear byte of 0 counts.
      {0, 0, 1, kValue2000, 244},
      {0, 0, 0, kValue2000, 207},
      {0, 0, 2, kValue2000, 244},
  };
  for (const Case& c : cases) {
    TeamType& type = Type(1, c.teamKind, 0);
    type.memberKind[0] = c.leaderKind;  // no soldier type in slot 0: counts nothing
    type.snowGear = c.snowGear;
    Team(1, c.vehicleType);
    bool incomplete = true;
    EXPECT_EQ(SCN_TeamEntryValue(0, record_.get(), 0, &incomplete), c.expected)
        << "kind " << c.teamKind << " leader " << c.leaderKind << " snow " << int(c.snowGear);
    EXPECT_FALSE(incomplete);
  }
}

TEST_F(UnitValues, VehicleDamageLowersValueOrMarksTeamIncomplete) {
  struct Case {
    i8 vehicleType;
    u8 immobilised, brokenDown;
    i32 lostMount, lostWeapon;  // -1 none
    i32 expected;
    bool incomplete;
  } cases[] = {
      // Kind 0: value (1.5 * Vv / 10 + 5) * 0.8 + 0.5.
      {kValue100, 1, 0, -1, -1, 15, true},   // Vv 90: w = 18.5, 15.3
      {kValue100, 1, 1, -1, -1, 15, true},   // immobilisation alone counts
      {kValue100, 0, 1, -1, -1, 15, true},   // Vv 95: w = 19.25, 15.9
      {kValue5, 0, 1, -1, -1, 4, true},      // 5 / 20 = 0, raised to 1: Vv 4, w = 5.6
      {kValue100, 0, 0, 0, 0, 16, true},     // a lost hull weapon takes nothing off
      {kValue100, 0, 0, 0, 1, 16, false},    // no weapon in that place
      {kValue100, 0, 0, 1, 0, 16, false},    // no turret on this vehicle
  };
  for (const Case& c : cases) {
    SCN_ResetSetupRecord(0, record_.get());
    Type(1, 0, 0);
    Team(1, c.vehicleType);
    SetupVehicleEntry& vehicle = record_->vehicles[0];
    vehicle.startImmobilised = c.immobilised;
    vehicle.startBrokenDown = c.brokenDown;
    if (c.lostMount >= 0) vehicle.weaponLost[c.lostMount][c.lostWeapon] = 1;
    bool incomplete = !c.incomplete;
    EXPECT_EQ(SCN_TeamEntryValue(0, record_.get(), 0, &incomplete), c.expected)
        << "vehicle " << int(c.vehicleType) << " lost " << c.lostMount << "/" << c.lostWeapon;
    EXPECT_EQ(incomplete, c.incomplete);
  }
}

TEST_F(UnitValues, TeamWithoutTypeIsWorthNothingAndLeavesTheFlag) {
  Team(-1);
  Member(0, kBase30);
  bool incomplete = true;
  EXPECT_EQ(SCN_TeamEntryValue(0, record_.get(), 0, &incomplete), 0);
  EXPECT_TRUE(incomplete);
  incomplete = false;
  EXPECT_EQ(SCN_TeamEntryValue(0, record_.get(), 0, &incomplete), 0);
  EXPECT_FALSE(incomplete);
  EXPECT_EQ(record_->teams[0].members[0], 0);
}

TEST_F(UnitValues, EntryWeaponByRoleAndMounts) {
  struct Case {
    i8 vehicleType;  // -1 a team on foot
    i16 fullStrength;
    u8 soldierType;
    u32 role;
    i32 expected;
  } cases[] = {
      {-1, 3, kBase30, 1, kRifle},
      {-1, 3, kLateRifle, 1, kMg},
      {-1, 3, kNoWeapons, 1, -1},
      {kOneMount, 3, kBase30, 1, kHull2},
      {kOneMount, 3, kBase30, 4, kHull1},
      {kOneMount, 3, kBase30, 6, -1},
      {kOneMount, 3, kBase30, 10, -1},
      {kOneMount, 3, kBase30, 11, -1},
      {kTwoMounts, 3, kBase30, 2, kTurretB},
      {kTwoMounts, 4, kBase30, 3, -1},
      {kTwoMounts, 4, kBase30, 4, kTurretA},
      {kTwoMounts, 4, kBase30, 6, kTurretB},
      {kTwoMounts, 4, kBase30, 10, kHullA},
      {kTwoMounts, 5, kBase30, 10, -1},
      {kTwoMounts, 5, kBase30, 11, kHullA},
      {kTwoMounts, 3, kBase30, 5, -1},
      {kTwoMounts, 3, kBase30, 7, -1},
      {kTwoMounts, 3, kBase30, 9, -1},
      {kTwoMounts, 3, kBase30, 0, -1},
      {kTwoMounts, 3, kBase30, 12, -1},
  };
  for (const Case& c : cases) {
    SCN_ResetSetupRecord(0, record_.get());
    Type(1, 0, 0).fullStrength = c.fullStrength;
    Team(1, c.vehicleType);
    Member(3, c.soldierType).role = c.role;
    EXPECT_EQ(SCN_GetEntryWeaponType(0, record_.get(), 0, 3), c.expected)
        << "vehicle " << int(c.vehicleType) << " strength " << c.fullStrength << " role "
        << c.role;
  }
  EXPECT_EQ(SCN_GetEntryWeaponType(0, record_.get(), -1, 3), -1);
  EXPECT_EQ(SCN_GetEntryWeaponType(0, record_.get(), 0, -1), -1);
}

TEST_F(UnitValues, FullWeaponListGivesPistolsWay) {
  WeaponList list{};
  for (i32& type : list.types) type = -1;
  const i32 adds[] = {kRifle, kHull1, kPistol, kHull2, kHullA, kRifle, -1};
  for (i32 w : adds) SCN_AddWeaponToList(w, &list);
  EXPECT_EQ(list.counts[0], 2);
  EXPECT_EQ(list.types[5], -1);
  SCN_AddWeaponToList(kMg, &list);  // the last free entry
  EXPECT_EQ(list.types[5], kMg);

  SCN_AddWeaponToList(kPistol2, &list);  // full: a pistol is dropped
  const i32 full[6] = {kRifle, kHull1, kPistol, kHull2, kHullA, kMg};
  for (i32 i = 0; i < 6; ++i) EXPECT_EQ(list.types[i], full[i]);

  SCN_AddWeaponToList(kPistol, &list);  // listed: counted, even when full
  EXPECT_EQ(list.counts[2], 2);
  SCN_AddWeaponToList(kLauncher, &list);  // takes the pistol's entry
  EXPECT_EQ(list.types[2], kLauncher);
  EXPECT_EQ(list.counts[2], 1);
  SCN_AddWeaponToList(kTurretA, &list);  // no pistol left: dropped
  for (i32 i = 0; i < 6; ++i) EXPECT_NE(list.types[i], kTurretA);
}

TEST_F(UnitValues, TeamTypeWeaponsListVehicleThenMembersWithAmmunition) {
  TeamType& type = Type(1, 0, 0);
  type.vehicleType = kTwoMounts;
  const i8 slots[] = {kBase30, kBase30, kLauncherMan, -1, kBase30};
  for (i32 k = 0; k < 5; ++k) type.memberSoldierType[k] = slots[k];

  WeaponList list{};
  list.grenadesHE = 99;
  SCN_CollectTeamTypeWeapons(0, 1, &list);
  const i32 types[6] = {kHullA, kHullB, kTurretA, kTurretB, kRifle, kLauncher};
  const u16 counts[6] = {1, 1, 1, 1, 4, 1};
  for (i32 i = 0; i < 6; ++i) {
    EXPECT_EQ(list.types[i], types[i]) << i;
    EXPECT_EQ(list.counts[i], counts[i]) << i;
  }
  EXPECT_EQ(list.grenadesHE, 6);     // 3 riflemen x 2
  EXPECT_EQ(list.grenadesAT, 9);     // 3 x 1, launcher 4, slot-3 type 4: 2
  EXPECT_EQ(list.grenadesSmoke, 3);  // the launcher's slot 0 type 3 does not count
  EXPECT_EQ(list.launcherHE, 3);

  // A one-mount vehicle lists no turret weapons; a team type with nothing is cleared.
  type.vehicleType = kOneMount;
  for (i8& slot : type.memberSoldierType) slot = -1;
  SCN_CollectTeamTypeWeapons(0, 1, &list);
  EXPECT_EQ(list.types[0], kHull1);
  EXPECT_EQ(list.types[1], kHull2);
  EXPECT_EQ(list.types[2], -1);
  EXPECT_EQ(list.grenadesHE + list.grenadesAT + list.grenadesSmoke + list.launcherHE, 0);
}

}  // namespace
