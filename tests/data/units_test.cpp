// Building a battle's soldiers, vehicles, teams and weapon items from a set-up record, on
// small hand-made tables; placing a vehicle, its speed class and the release.
//
// Seed 1 gives the draws 24836, 14008, 20239, 7475, 25104, 20083: modulo 128 that is
// 4, 56, 15, 51, 16, 115.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/errors_fixture.h"
#include "core/random.h"
#include "data/battle.h"
#include "data/map_fixture.h"
#include "data/game_data.h"
#include "data/scenario.h"
#include "data/setup.h"
#include "data/tables.h"
#include "data/units_setup.h"
#include "sim/sim.h"

namespace {

constexpr u16 kNone = 0xFFFF;
constexpr i32 kItems = 40;
constexpr i32 kStandardItems = 6;
constexpr i32 kWeaponTypes = 60;  // the standard items use types up to 58

enum : i32 { kRifle = 0, kPistol = 1, kCannon = 2, kBomb = 3 };
enum : u8 { kRifleman = 0, kOfficer = 1, kAmmoMan = 2 };
enum : i8 { kTankType = 0, kPlaneType = 1, kCasType = 2 };
enum : i16 { kRifles = 0, kTankCrew = 1, kNoSlot3 = 2 };

// The tables: weapons 0..59 (rifle 10 rounds, pistol 6, cannon 1, bomb 2); soldiers
// rifleman (rifle in slot 0, pistol in slot 1), officer (pistol only), ammunition man (no
// weapon, units in slot 3 only); a two-mount tank, a class-6 plane and a class-7 attack
// aircraft, both of subclass 0 (group 0).
class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSides_ = g_numSides;
    g_numSides = 2;
    for (i32 w = 0; w < kWeaponTypes; ++w) {
      weapons_[w] = WeaponType{};
      weapons_[w].roundsPerUnit = 5;
    }
    weapons_[kRifle].roundsPerUnit = 10;
    weapons_[kPistol].roundsPerUnit = 6;
    weapons_[kCannon].roundsPerUnit = 1;
    weapons_[kBomb].roundsPerUnit = 2;

    soldiers_[kRifleman] = SoldierType{"Rifleman", {kRifle, kPistol, -1, -1}};
    soldiers_[kOfficer] = SoldierType{"Officer", {kPistol, -1, -1, -1}};
    soldiers_[kAmmoMan] = SoldierType{"Bearer", {-1, -1, -1, -1}};
    soldiers_[kAmmoMan].ammoUnits[3][2] = 2;
    soldiers_[kRifleman].armourValue[1] = 30;
    soldiers_[kRifleman].armourChance[0] = 12;
    soldiers_[kRifleman].baseLoad = 77;

    for (VehicleType& v : vehicles_) {
      v = VehicleType{};
      for (i32& w : v.mount0WeaponType) w = -1;
      for (i32& w : v.mount1WeaponType) w = -1;
    }
    VehicleType& tank = vehicles_[kTankType];
    std::strcpy(tank.name, "Tank");
    tank.vehicleClass = 1;
    tank.mountCount = 2;
    tank.mount0WeaponType[1] = kRifle;
    tank.mount0Ammo[1][0] = 3;
    tank.mount1WeaponType[0] = kCannon;
    tank.mount1Ammo[0][1] = 2;
    tank.value125[1] = 2;
    tank.size = 2;
    vehicles_[kPlaneType].vehicleClass = 6;
    vehicles_[kPlaneType].mount0WeaponType[0] = kBomb;
    vehicles_[kPlaneType].mount0Ammo[0][1] = 4;  // an aircraft draws no reserve
    vehicles_[kCasType].vehicleClass = 7;
    vehicles_[kCasType].mount1WeaponType[2] = kRifle;

    for (TeamType& t : teams_) {
      t = TeamType{};
      for (i8& s : t.memberSoldierType) s = -1;
      t.vehicleType = -1;
    }
    std::strcpy(teams_[kRifles].name, "Rifles");
    teams_[kRifles].teamKind = 7;
    for (i32 k = 0; k < 4; ++k) {
      teams_[kRifles].memberSoldierType[k] = kRifleman;
      teams_[kRifles].memberKind[k] = k == 0 ? 1 : 2;
    }
    std::strcpy(teams_[kTankCrew].name, "Tank crew");
    teams_[kTankCrew].teamKind = 22;
    teams_[kTankCrew].vehicleType = kTankType;
    teams_[kTankCrew].memberSoldierType[0] = kRifleman;
    teams_[kTankCrew].memberSoldierType[1] = kRifleman;
    teams_[kTankCrew].memberKind[0] = 20;
    teams_[kTankCrew].memberKind[1] = 10;
    std::strcpy(teams_[kNoSlot3].name, "Short");
    teams_[kNoSlot3].teamKind = 7;
    teams_[kNoSlot3].memberSoldierType[0] = kRifleman;
    teams_[kNoSlot3].memberKind[0] = 2;

    tables_.Weapons(weapons_);
    tables_.Soldiers(soldiers_);
    tables_.Vehicles(vehicles_);
    tables_.Teams(teams_);

    record_ = std::make_unique<SetupRecord>();
    SCN_ResetSetupRecord(0, record_.get());
    MakeItemTable();
    battle_ = std::make_unique<Battle>();
    savedBattle_ = g_battle;
    g_battle = battle_.get();
  }

  void TearDown() override {
    SCN_ReleaseScenarioData();
    g_battle = savedBattle_;
    g_numSides = savedSides_;
  }

  // The simulation's table: items 0..5 the standard ones, the rest free.
  static void MakeItemTable() {
    ASSERT_EQ(SOL_AllocWeaponItems(kItems), 1);
    ASSERT_NE(g_weaponItems, nullptr);
  }

  SetupSoldierEntry& AddSoldier(u8 type, u32 memberKind = 2, i32 attrBM = 300) {
    const i16 i = record_->soldierCount++;
    SetupSoldierEntry& s = record_->soldiers[i];
    SOL_ResetSoldierSetup(&s);
    s.soldierType = type;
    s.memberKind = memberKind;
    s.attrBM = attrBM;
    s.worstHealth = 1;
    return s;
  }

  SetupTeamEntry& AddTeam(i16 type, std::vector<u16> members, u8 vehicle = 255) {
    const i16 i = record_->teamCount++;
    SetupTeamEntry& t = record_->teams[i];
    TAI_ResetTeamSetup(&t);
    t.teamType = type;
    std::snprintf(t.userName, sizeof t.userName, "Team %d", i);
    for (size_t k = 0; k < members.size(); ++k) t.members[k] = members[k];
    t.vehicle = vehicle;
    return t;
  }

  SetupVehicleEntry& AddVehicle(i8 type) {
    const u8 i = record_->vehicleCount++;
    SetupVehicleEntry& v = record_->vehicles[i];
    Veh_ResetVehicleSetup(&v);
    v.vehicleType = type;
    return v;
  }

  static Soldier& SoldierAt(i32 i) { return g_soldiers[0][i]; }
  static const WeaponItem& Item(i32 i) { return g_weaponItems[i]; }


  WeaponType weapons_[kWeaponTypes]{};
  SoldierType soldiers_[3]{};
  VehicleType vehicles_[3]{};
  TeamType teams_[3]{};
  tqvm_test::TypeTables tables_;
  std::unique_ptr<SetupRecord> record_;
  std::unique_ptr<Battle> battle_;
  Battle* savedBattle_ = nullptr;
  i32 savedSides_ = 2;
};

// ---------------------------------------------------------------------------
// Soldiers: reserves and weapons

struct AmmoCase {
  const char* name;
  i32 chance;
  i16 rifleReserve;   // [0][0] of 3 units, after the rifle took one to load
  i16 pistolReserve;  // [1][4] of 2 units, after the pistol took one
  i16 grenades;       // [3][0] of 1 unit
};
void PrintTo(const AmmoCase& c, std::ostream* os) { *os << c.name; }

class SoldierAmmo : public Units, public ::testing::WithParamInterface<AmmoCase> {};

// Units drawn in order (0,0) x3, (1,4) x2, (3,0) x1 from seed 1: 4, 56, 15 | 51, 16 | 115.
// Chance 15: (0,0) carries 4 and 15 -> 2, less the rifle's load -> 1; (1,4) carries 51 as
// its first but not 16 -> 1, less the pistol's load -> 0; (3,0) its first -> 1.
TEST_P(SoldierAmmo, EveryUnitDrawsAndTheFirstOfEachIsCarried) {
  const AmmoCase& c = GetParam();
  soldiers_[kRifleman].ammoUnits[0][0] = 3;
  soldiers_[kRifleman].ammoUnits[1][4] = 2;
  soldiers_[kRifleman].ammoUnits[3][0] = 1;
  AddSoldier(kRifleman);
  Rand_SetSeed(1);
  ASSERT_EQ(SCN_BuildSoldiers(0, record_.get(), c.chance), 1);
  const Soldier& s = SoldierAt(0);
  EXPECT_EQ(s.reserveAmmo[0][0], c.rifleReserve);
  EXPECT_EQ(s.reserveAmmo[1][4], c.pistolReserve);
  EXPECT_EQ(s.reserveAmmo[3][0], c.grenades);
  EXPECT_EQ(s.reserveAmmo[0][1], 0);
  EXPECT_EQ(s.target.slot, 0);
  EXPECT_EQ(s.target.ammo, 0);
  // Six draws, one per unit.
  const i32 after = Rand_GetSeed();
  Rand_SetSeed(1);
  for (int i = 0; i < 6; ++i) Rand_Next();
  EXPECT_EQ(after, Rand_GetSeed());
}

INSTANTIATE_TEST_SUITE_P(
    Chances, SoldierAmmo,
    ::testing::Values(AmmoCase{"EveryUnitAt127", 127, 2, 1, 1},
                      AmmoCase{"OnlyTheFirstBelowZero", -1, 0, 0, 1},
                      AmmoCase{"AtMostTheChance15", 15, 1, 0, 1},
                      AmmoCase{"Chance16TakesTheSixteen", 16, 1, 1, 1},
                      AmmoCase{"Chance56", 56, 2, 1, 1}),
    [](const ::testing::TestParamInfo<AmmoCase>& info) { return std::string(info.param.name); });

// One draw per unit of the type, whatever is carried: the seed after building equals the
// seed after as many draws as the type has units (3 + 2 + 1 + 2 for two soldiers).
TEST_F(Units, TheSeedAdvancesByOneDrawPerUnit) {
  soldiers_[kRifleman].ammoUnits[0][0] = 3;
  soldiers_[kRifleman].ammoUnits[1][4] = 2;
  soldiers_[kRifleman].ammoUnits[3][0] = 1;
  AddSoldier(kRifleman);
  AddSoldier(kAmmoMan);
  AddSoldier(255);  // no soldier: no draws
  Rand_SetSeed(1);
  for (int i = 0; i < 8; ++i) Rand_Next();
  const i32 expected = Rand_GetSeed();
  Rand_SetSeed(1);
  ASSERT_EQ(SCN_BuildSoldiers(0, record_.get(), 60), 1);
  EXPECT_EQ(Rand_GetSeed(), expected);
  EXPECT_EQ(g_soldierCount[0], 3);
}

// The rifleman's rifle and pistol are the first free items after the six standard ones,
// each loaded from its own slot's reserve; with nothing in reserve the pistol holds a
// full unit unloaded.
TEST_F(Units, WeaponsTakeTheFirstFreeItemsAndLoadFromTheirSlot) {
  soldiers_[kRifleman].ammoUnits[0][2] = 1;
  AddSoldier(kRifleman);
  Rand_SetSeed(1);
  ASSERT_EQ(SCN_BuildSoldiers(0, record_.get(), 127), 1);
  const Soldier& s = SoldierAt(0);
  EXPECT_EQ(s.weaponSlots[0], 6);
  EXPECT_EQ(s.weaponSlots[1], 7);
  EXPECT_EQ(static_cast<u16>(s.weaponSlots[2]), kNone);
  EXPECT_EQ(s.weaponSlots[3], 1);
  EXPECT_EQ(s.weaponSlots[4], 0);
  EXPECT_EQ(g_lastWeaponItem, 7);

  const WeaponItem& rifle = Item(6);
  EXPECT_EQ(rifle.weaponType, static_cast<u32>(kRifle));
  EXPECT_EQ(rifle.holder, 0);
  EXPECT_EQ(rifle.crew, kNone);
  EXPECT_EQ(rifle.vehicle, 255);
  EXPECT_EQ(rifle.loadedAmmo, 2);
  EXPECT_EQ(rifle.lastAmmoType, 2);
  EXPECT_EQ(rifle.roundsLoaded, 9);
  EXPECT_EQ(rifle.flags & (8 | 16), 8u | 16u);
  EXPECT_EQ(s.reserveAmmo[0][2], 0);

  const WeaponItem& pistol = Item(7);
  EXPECT_EQ(pistol.weaponType, static_cast<u32>(kPistol));
  EXPECT_EQ(pistol.loadedAmmo, -1);
  EXPECT_EQ(pistol.roundsLoaded, 6);
  EXPECT_EQ(pistol.flags & (8 | 16), 16u);
  EXPECT_EQ(Item(8).weaponType, 0xFFFFFFFFu);
}

// Units in slot 3 only select no weapon slot; units in slot 1 alone select it.
TEST_F(Units, TheSelectedSlotIsTheFirstCarriedOutsideSlotThree) {
  soldiers_[kOfficer].ammoUnits[1][3] = 1;
  soldiers_[kOfficer].ammoUnits[3][0] = 1;
  AddSoldier(kAmmoMan);
  AddSoldier(kOfficer);
  ASSERT_EQ(SCN_BuildSoldiers(0, record_.get(), 127), 1);
  EXPECT_EQ(SoldierAt(0).target.slot, 255);
  EXPECT_EQ(SoldierAt(0).target.ammo, 255);
  EXPECT_EQ(SoldierAt(0).reserveAmmo[3][2], 2);
  EXPECT_EQ(SoldierAt(1).target.slot, 1);
  EXPECT_EQ(SoldierAt(1).target.ammo, 3);
}

// The rest of the soldier: health from his worst, Good and Normal, no next step, armour
// and load from his type, morale max(BM / 2, BM - 20 x battles).
TEST_F(Units, ASoldierStartsFromHisEntryAndType) {
  SetupSoldierEntry& veteran = AddSoldier(kRifleman, 2, 300);
  veteran.career[7] = 3;  // 300 - 60 = 240 > 150
  veteran.career[4] = 0xFFFF;  // negative
  veteran.worstHealth = 2;
  std::strcpy(veteran.name, "Vet");
  AddSoldier(kRifleman, 2, 300).career[7] = 10;  // 300 - 200 = 100 < 150
  ASSERT_EQ(SCN_BuildSoldiers(0, record_.get(), 127), 1);
  const Soldier& s = SoldierAt(0);
  EXPECT_STREQ(s.name, "Vet");
  EXPECT_EQ(s.health, 2u);
  EXPECT_EQ(s.career[4], 0);
  EXPECT_EQ(s.suppression, 1);
  EXPECT_EQ(s.moraleState, 4);
  EXPECT_EQ(s.nextStepTile, 0xFFFFFFFFu);
  EXPECT_EQ(s.nextStepSubElement, 255);
  EXPECT_EQ(s.moraleValue, 240);
  EXPECT_EQ(s.moraleBase, 240);
  EXPECT_EQ(s.armourValue[1], 30);
  EXPECT_EQ(s.armourChance[0], 12);
  EXPECT_EQ(s.baseLoad, 77);
  EXPECT_EQ(SoldierAt(1).moraleValue, 150);
}

// A soldier type the table does not have: an empty entry, no draws, no items.
TEST_F(Units, ASoldierTypeOutsideTheTableIsNoSoldier) {
  AddSoldier(3);
  Rand_SetSeed(5);
  ASSERT_EQ(SCN_BuildSoldiers(0, record_.get(), 127), 1);
  EXPECT_EQ(SoldierAt(0).soldierType, 255);
  EXPECT_EQ(Rand_GetSeed(), 5);
  EXPECT_EQ(Item(6).weaponType, 0xFFFFFFFFu);
}

// A full table and a weapon type outside the table end the program with their texts.
class UnitsDeathTest : public Units {
 protected:
  static std::string Library() {
    nlohmann::json library = nlohmann::json::parse(report_test::kLibrary);
    library["strings"]["28705"] = "No room for %s.";
    library["strings"]["28750"] = "Bad weapon in %s.";
    return library.dump();
  }
  void ExpectFatal(i32 weaponType, const std::string& text) {
    report_test::GameRun run;
    const std::string library = Library();
    ASSERT_TRUE(run.Start({}, library.c_str()));
    // The shutdown the box leads to returns at once (the tables are the fixture's).
    EXPECT_EXIT(SCN_CreateWeaponItem(weaponType, kNone, -1, 0, kNone, 255, -1, -1),
                ::testing::ExitedWithCode(0), "");
    const std::vector<report_test::Box> boxes = run.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
  }
};

TEST_F(UnitsDeathTest, NoFreeItemIsFatal) {
  for (i32 i = 0; i < g_weaponItemCount; ++i) g_weaponItems[i].weaponType = kRifle;
  ExpectFatal(kRifle, "No room for player weapons.");
}

TEST_F(UnitsDeathTest, AWeaponTypeOutsideTheTableIsFatal) {
  ExpectFatal(kWeaponTypes, "Bad weapon in Campaign.");
}

// The last free item is taken; an item of the table's first free slot is found past
// taken ones.
TEST_F(Units, TheLastFreeItemIsTaken) {
  for (i32 i = 0; i < g_weaponItemCount - 1; ++i) g_weaponItems[i].weaponType = kRifle;
  EXPECT_EQ(SCN_CreateWeaponItem(kPistol, kNone, -1, 0, kNone, 255, -1, -1), kItems - 1);
  EXPECT_EQ(Item(kItems - 1).weaponType, static_cast<u32>(kPistol));
  EXPECT_EQ(Item(kItems - 1).roundsLoaded, 6);
}

// ---------------------------------------------------------------------------
// Vehicles

// The tank's reserves: mount 0 weapon 1 three units, mount 1 weapon 0 two; at 127 all
// carried, one of each loaded. Its lost turret gun is flagged; a broken-down vehicle is
// immobilised and bogged at 3, an immobilised one only immobilised.
TEST_F(Units, AVehicleDrawsItsMountReservesAndArmsItsMounts) {
  SetupVehicleEntry& a = AddVehicle(kTankType);
  a.weaponLost[1][0] = 1;
  a.startBrokenDown = 1;
  AddVehicle(kTankType).startImmobilised = 1;
  AddVehicle(-1);
  Rand_SetSeed(1);
  ASSERT_EQ(SCN_BuildVehicles(0, record_.get(), 127, false, false), 1);
  ASSERT_EQ(g_vehicleCount[0], 3);
  const Vehicle& v = g_vehicles[0][0];
  EXPECT_EQ(v.vehicleType, kTankType);
  EXPECT_EQ(v.mountAmmo[0][1][0], 2);
  EXPECT_EQ(v.mountAmmo[1][0][1], 1);
  EXPECT_EQ(v.mountItems[0][1], 6);
  EXPECT_EQ(v.mountItems[1][0], 7);
  EXPECT_EQ(Item(6).vehicle, 0);
  EXPECT_EQ(Item(6).mount, 0);
  EXPECT_EQ(Item(6).mountSeat, 1);
  EXPECT_EQ(Item(6).holder, kNone);
  EXPECT_EQ(Item(6).loadedAmmo, 0);
  EXPECT_EQ(Item(6).flags & 4, 0u);
  EXPECT_EQ(Item(7).loadedAmmo, 1);
  EXPECT_EQ(Item(7).roundsLoaded, 0);
  EXPECT_EQ(Item(7).flags & 4, 4u);
  EXPECT_EQ(v.damageFlags & 2, 2);
  EXPECT_EQ(v.bogLevel, 3);
  EXPECT_EQ(g_vehicles[0][1].damageFlags & 2, 2);
  EXPECT_EQ(g_vehicles[0][1].bogLevel, 0);
  EXPECT_EQ(g_vehicles[0][2].vehicleType, -1);
  // Five units a tank, one draw each; none for the vehicle without a type.
  const i32 after = Rand_GetSeed();
  Rand_SetSeed(1);
  for (int i = 0; i < 10; ++i) Rand_Next();
  EXPECT_EQ(after, Rand_GetSeed());
}

struct AircraftCase {
  const char* name;
  bool plane, cas;
  i32 count;
  u8 planeSlot, casSlot;  // 255 none
};
void PrintTo(const AircraftCase& c, std::ostream* os) { *os << c.name; }

class Aircraft : public Units, public ::testing::WithParamInterface<AircraftCase> {};

// Two vehicle entries; the aircraft come last, CAS before the Plane.
TEST_P(Aircraft, TakeTheLastSlots) {
  const AircraftCase& c = GetParam();
  AddVehicle(kTankType);
  AddVehicle(kTankType);
  battle_->mapBlock.support[0].planeVehicle = battle_->mapBlock.support[0].casVehicle = 77;
  ASSERT_EQ(SCN_BuildVehicles(0, record_.get(), 127, c.plane, c.cas), 1);
  EXPECT_EQ(g_vehicleCount[0], c.count);
  if (c.plane) {
    EXPECT_EQ(battle_->mapBlock.support[0].planeVehicle, c.planeSlot);
    const Vehicle& plane = g_vehicles[0][c.planeSlot];
    EXPECT_EQ(plane.vehicleType, kPlaneType);
    // Its bomb is armed but, with no reserve drawn for an aircraft, not loaded.
    EXPECT_EQ(plane.mountAmmo[0][0][1], 0);
    const WeaponItem& bomb = Item(plane.mountItems[0][0]);
    EXPECT_EQ(bomb.weaponType, static_cast<u32>(kBomb));
    EXPECT_EQ(bomb.vehicle, c.planeSlot);
    EXPECT_EQ(bomb.loadedAmmo, -1);
    EXPECT_EQ(bomb.roundsLoaded, 2);
  }
  if (c.cas) {
    EXPECT_EQ(battle_->mapBlock.support[0].casVehicle, c.casSlot);
    EXPECT_EQ(g_vehicles[0][c.casSlot].vehicleType, kCasType);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Supports, Aircraft,
    ::testing::Values(AircraftCase{"Both", true, true, 4, 3, 2},
                      AircraftCase{"PlaneOnly", true, false, 3, 2, 255},
                      AircraftCase{"CasOnly", false, true, 3, 255, 2}),
    [](const ::testing::TestParamInfo<AircraftCase>& info) { return std::string(info.param.name); });

// Without a type of its class the aircraft slot stays empty and the side has no such
// aircraft.
TEST_F(Units, AnAircraftWithoutATypeLeavesItsSlotEmpty) {
  battle_->mapBlock.support[1].planeVehicle = battle_->mapBlock.support[1].casVehicle = 77;
  vehicles_[kPlaneType].vehicleClass = 5;
  vehicles_[kCasType].vehicleClass = 5;
  ASSERT_EQ(SCN_BuildVehicles(1, record_.get(), 127, true, true), 1);
  ASSERT_EQ(g_vehicleCount[1], 2);
  EXPECT_EQ(g_vehicles[1][0].vehicleType, -1);
  EXPECT_EQ(g_vehicles[1][1].vehicleType, -1);
  EXPECT_EQ(battle_->mapBlock.support[1].planeVehicle, 255);
  EXPECT_EQ(battle_->mapBlock.support[1].casVehicle, 255);
  EXPECT_EQ(Item(6).weaponType, 0xFFFFFFFFu);
}

// ---------------------------------------------------------------------------
// Teams

TEST_F(Units, MembersJoinAndTheTeamTakesItsTypesValues) {
  for (int i = 0; i < 4; ++i) AddSoldier(kRifleman, i == 0 ? 1 : 2);
  AddTeam(kRifles, {0, 1, 2, 3});
  ASSERT_EQ(SCN_SetupSides(0, record_.get(), 127, false, false), 1);
  EXPECT_EQ(g_teamCapacity[0], 4);
  EXPECT_EQ(g_teamCount[0], 1);
  const Team& t = g_teams[0][0];
  EXPECT_EQ(t.teamKind, 7u);
  EXPECT_STREQ(t.teamName, "Rifles");
  EXPECT_EQ(t.preferredFacing, 255);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(SoldierAt(i).team, 0);
    EXPECT_EQ(SoldierAt(i).teamSlot, i);
    EXPECT_EQ(SoldierAt(i).state, i == 0 ? 1u : 2u);
  }
  EXPECT_EQ(g_teams[0][1].teamType, -1);
}

// Outside input: a member index past the soldiers, a soldier in a slot the type has no
// soldier type for, the same soldier in a second team, a team type past the table.
TEST_F(Units, MembersThatCannotJoinAreDropped) {
  AddSoldier(kRifleman, 1);
  AddSoldier(kRifleman, 2);
  AddSoldier(kRifleman, 2);
  AddTeam(kNoSlot3, {0, 1, 500});
  AddTeam(kRifles, {0, kNone, 2});
  AddTeam(9, {});
  ASSERT_EQ(SCN_SetupSides(0, record_.get(), 127, false, false), 1);
  const Team& first = g_teams[0][0];
  EXPECT_EQ(first.members[0], 0);
  EXPECT_EQ(first.members[1], kNone);  // the type has no soldier there: dropped
  EXPECT_EQ(first.members[2], kNone);  // no soldier 500
  EXPECT_EQ(SoldierAt(1).soldierType, 255);
  EXPECT_EQ(SoldierAt(1).state, 0xFFFFFFFFu);
  const Team& second = g_teams[0][1];
  EXPECT_EQ(second.members[0], kNone);  // soldier 0 is the first team's
  EXPECT_EQ(second.members[2], 2);
  EXPECT_EQ(SoldierAt(0).team, 0);
  EXPECT_EQ(SoldierAt(2).team, 1);
  EXPECT_EQ(g_teams[0][2].teamType, -1);
  EXPECT_EQ(g_teamCount[0], 2);
}

// Two teams name one tank: the second is an empty slot again; the first crews it with
// a crew capacity of the type's 2 plus its members.
TEST_F(Units, ASecondTeamNamingTheSameVehicleIsEmpty) {
  for (int i = 0; i < 4; ++i) AddSoldier(kRifleman, i % 2 == 0 ? 20 : 10);
  AddVehicle(kTankType);
  AddTeam(kTankCrew, {0, 1}, 0);
  AddTeam(kTankCrew, {2, 3}, 0);
  AddTeam(kTankCrew, {kNone}, 7);  // no vehicle 7
  ASSERT_EQ(SCN_SetupSides(0, record_.get(), 127, false, false), 1);
  EXPECT_EQ(g_teams[0][0].teamType, kTankCrew);
  EXPECT_EQ(g_teams[0][1].teamType, -1);
  EXPECT_EQ(g_teams[0][1].vehicle, 255);
  EXPECT_EQ(g_teams[0][2].teamType, -1);
  EXPECT_EQ(g_teamCount[0], 1);
  if (g_teams[0][0].memberCount == 2) {
    EXPECT_EQ(g_vehicles[0][0].crewCapacity, 4);
  }
}

// A team type without a vehicle type clears the vehicle it names, and the team is empty.
TEST_F(Units, AVehicleTheTypeDoesNotHaveLosesItsType) {
  AddSoldier(kRifleman, 1);
  AddVehicle(kTankType);
  AddTeam(kRifles, {0}, 0);
  ASSERT_EQ(SCN_SetupSides(0, record_.get(), 127, false, false), 1);
  EXPECT_EQ(g_vehicles[0][0].vehicleType, -1);
  EXPECT_EQ(g_teams[0][0].teamType, -1);
  EXPECT_EQ(g_teamCount[0], 0);
}

// All members of kind 2: the log line with the type name and the team's name; member
// position 0 leads.
TEST_F(Units, ATeamWithoutALeaderKindLogsAndIsLedByPositionZero) {
  report_test::GameRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.OpenDataFolders());
  AddSoldier(kRifleman, 2);
  AddSoldier(kRifleman, 2);
  std::strcpy(AddTeam(kRifles, {1, 0}).userName, "Alpha");
  ASSERT_EQ(SCN_SetupSides(0, record_.get(), 127, false, false), 1);
  EXPECT_EQ(g_teams[0][0].leaderMember, 1);
  const std::string log = tqvm_test::ReadFile(run.game() / "Temp" / "GenericMessage.txt");
  EXPECT_NE(log.find("Line: 619"), std::string::npos) << log;
  EXPECT_NE(log.find("NO LEADER TeamName :Rifles UserName :Alpha: "), std::string::npos) << log;
}

// ---------------------------------------------------------------------------
// Placing a vehicle

class Placing : public Units {
 protected:
  void SetUp() override {
    Units::SetUp();
    map_ = std::make_unique<map_test::MapFixture>();
    map_->Build(5, 5, 0);
    for (i32 t = 0; t < g_mapTileCount; ++t)
      for (i16& id : g_mapTiles[t].elementIds) id = 1 + (t % 2);  // 1 and 2
  }
  void TearDown() override {
    map_.reset();
    Units::TearDown();
  }
  static i16 Element(i32 tile, i32 element) { return g_mapTiles[tile].elementIds[element]; }
  std::unique_ptr<map_test::MapFixture> map_;
};

struct PlaceCase {
  const char* name;
  i32 tile, sub, type, facing;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceRefused : public Placing, public ::testing::WithParamInterface<PlaceCase> {};

// The 5 x 5 map has tiles 0..24; the table types 0..2. Each is refused and nothing is
// cleared, with or without clearing.
TEST_P(PlaceRefused, OutsideTheMapOrTheTables) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(SCN_PlaceVehicle(c.tile, c.sub, c.type, c.facing, true, -1), 0);
  EXPECT_EQ(SCN_PlaceVehicle(c.tile, c.sub, c.type, c.facing, false, -1), 0);
  for (i32 t = 0; t < g_mapTileCount; ++t)
    for (i32 e = 0; e < 16; ++e) ASSERT_NE(Element(t, e), 16) << t << "/" << e;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, PlaceRefused,
    ::testing::Values(PlaceCase{"TileMinusOne", -1, 5, 0, 2}, PlaceCase{"TileCount", 25, 5, 0, 2},
                      PlaceCase{"TileFarOff", 230400, 5, 0, 2},
                      PlaceCase{"TileBeyondTheRange", 230401, 5, 0, 2},
                      PlaceCase{"SubMinusOne", 12, -1, 0, 2}, PlaceCase{"Sub16", 12, 16, 0, 2},
                      PlaceCase{"TypeMinusOne", 12, 5, -1, 2},
                      PlaceCase{"TypePastTheTable", 12, 5, 3, 2},
                      PlaceCase{"Facing11", 12, 5, 0, 11}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// Clearing at tile 12 element 5 (row 1, column 1), facing east (2), a size-2 tank: the
// element and its eight neighbours (elements 0, 1, 2, 4, 6, 8, 9, 10) become 16; facing
// east adds element 7 (two steps east), 3 (north-east of the east neighbour) and 11
// (south-east of it). Elements 9 (type 9), 0 (124), 2 (156) and 11 (157) stay.
TEST_F(Placing, ClearingCrushesTheFootprintButSparesHardElements) {
  g_mapTiles[12].elementIds[9] = 9;
  g_mapTiles[12].elementIds[0] = 124;
  g_mapTiles[12].elementIds[2] = 156;
  g_mapTiles[12].elementIds[11] = 157;
  ASSERT_EQ(SCN_PlaceVehicle(12, 5, kTankType, 2, true, 0), 1);
  const i16 expected[16] = {124, 16, 156, 16, 16, 16, 16, 16, 16, 9, 16, 157, 1, 1, 1, 1};
  for (i32 e = 0; e < 16; ++e) EXPECT_EQ(Element(12, e), expected[e]) << "element " << e;
  for (i32 t = 0; t < g_mapTileCount; ++t)
    for (i32 e = 0; e < 16 && t != 12; ++e) EXPECT_NE(Element(t, e), 16) << t << "/" << e;
}

// A size-1 vehicle at the map's north-west corner (tile 0 element 0) facing north-west:
// the steps off the map are skipped; only elements 0, 1, 4, 5 are crushed.
TEST_F(Placing, FootprintStepsOffTheMapAreSkipped) {
  vehicles_[kTankType].size = 1;
  ASSERT_EQ(SCN_PlaceVehicle(0, 0, kTankType, 7, true, 0), 1);
  for (i32 e = 0; e < 16; ++e)
    EXPECT_EQ(Element(0, e), (e == 0 || e == 1 || e == 4 || e == 5) ? 16 : 1) << "element " << e;
}

// A test without clearing refuses a bridge or road tile even where the vehicle fits.
TEST_F(Placing, TheTestRefusesBridgesAndRoads) {
  ASSERT_EQ(SCN_PlaceVehicle(12, 5, kTankType, 2, false, -1), 1) << "open ground takes the vehicle";
  g_mapTiles[12].fire = 32;
  EXPECT_EQ(SCN_PlaceVehicle(12, 5, kTankType, 2, false, -1), 0);
  g_mapTiles[12].fire = 64;
  EXPECT_EQ(SCN_PlaceVehicle(12, 5, kTankType, 2, false, -1), 0);
  g_mapTiles[12].fire = 16 | 3;  // burning is no obstacle here
  EXPECT_EQ(SCN_PlaceVehicle(12, 5, kTankType, 2, false, -1), 1);
}

// ---------------------------------------------------------------------------
// Speed class

struct SpeedCase {
  u32 driveState;
  i16 speed;
  i32 speedClass;
};
void PrintTo(const SpeedCase& c, std::ostream* os) {
  *os << "state " << c.driveState << " speed " << c.speed;
}

class SpeedClass : public Units, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedClass, ByDriveStateAndTypeSpeed) {
  const SpeedCase& c = GetParam();
  vehicles_[kTankType].speed = c.speed;
  Vehicle v{};
  v.vehicleType = kTankType;
  v.driveState = c.driveState;
  EXPECT_EQ(SCN_VehicleSpeedClass(&v), c.speedClass);
}

INSTANTIATE_TEST_SUITE_P(
    States, SpeedClass,
    ::testing::Values(SpeedCase{5, 500, 5}, SpeedCase{5, 499, 4}, SpeedCase{5, 400, 4},
                      SpeedCase{5, 399, 3}, SpeedCase{5, 301, 3}, SpeedCase{5, 300, 2},
                      SpeedCase{4, 500, 2}, SpeedCase{3, 500, 1}, SpeedCase{0, 500, 1}));

// ---------------------------------------------------------------------------
// Helpers and release

TEST_F(Units, ATeamIsPresentBelowStatusTwoOrAtFour) {
  Team t{};
  t.teamType = 0;
  const bool present[6] = {true, true, false, false, true, false};
  for (u32 status = 0; status < 6; ++status) {
    t.status = status;
    EXPECT_EQ(SCN_IsTeamPresent(&t), present[status]) << "status " << status;
  }
  t.status = 0;
  t.teamType = -1;
  EXPECT_FALSE(SCN_IsTeamPresent(&t));
}

TEST_F(Units, AnEmptyTeamArrayHasRoomForSoldiersAndVehicles) {
  AddSoldier(kRifleman);
  AddSoldier(kRifleman);
  AddVehicle(kTankType);
  ASSERT_EQ(SCN_SetupSides(0, record_.get(), 127, false, false), 1);
  ASSERT_EQ(SCN_AllocEmptyTeams(0), 1);
  EXPECT_EQ(g_teamCapacity[0], 3);
  EXPECT_EQ(g_teamCount[0], 0);
  for (i32 t = 0; t < 3; ++t) EXPECT_EQ(g_teams[0][t].teamType, -1);
}

// Everything built, the contact tables too, released twice: the second release finds
// every pointer cleared (the sanitiser reports a double free).
TEST_F(Units, ReleasingTwiceFreesNothingTheSecondTime) {
  AddSoldier(kRifleman, 1);
  AddVehicle(kTankType);
  AddTeam(kRifles, {0});
  for (u8 p = 0; p < 2; ++p) ASSERT_EQ(SCN_SetupSides(p, record_.get(), 127, false, false), 1);
  ASSERT_EQ(COM_AllocTeamContactTables(), 1);
  SCN_ReleaseScenarioData();
  SCN_ReleaseScenarioData();
  for (i32 p = 0; p < kMaxPlayers; ++p) {
    EXPECT_EQ(g_soldiers[p], nullptr);
    EXPECT_EQ(g_vehicles[p], nullptr);
    EXPECT_EQ(g_teams[p], nullptr);
    EXPECT_EQ(g_teamContacts[p], nullptr);
    EXPECT_EQ(g_soldierCount[p], 0);
  }
  EXPECT_EQ(g_weaponItems, nullptr);
}

// ---------------------------------------------------------------------------
// The sample meeting engagement

const char kSampleLibrary[] = R"({
  "version": "2.03.4.5",
  "strings": {
    "28465": "The file %s could not be opened.",
    "30025": "Caption One", "30026": "Caption Two", "30027": "Text missing",
    "30468": "\\", "30469": "%s%s", "30628": "Test Error",
    "31066": "Army Battle Group", "31067": "OPFOR Battle Group"
  },
  "dialogs": {}, "accelerators": {}
})";

// Every field of the meeting engagement's units built from seed 1.
constexpr u64 kMeetingDigest = 0x677352b20ff7a1c8ull;

class MeetingUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.Start("", kSampleLibrary));
    ASSERT_TRUE(run_.OpenDataFolders());
    ASSERT_TRUE(run_.InstallSampleTables());
    ASSERT_EQ(Tbl_LoadDataTables(), 1);
    ASSERT_TRUE(BG_CreateDefaultBattleGroups(&g_battleGroups, &g_battleGroupCount));
    Battle_Construct(&battle_);
    savedScenario_ = g_battleScenario;
    savedBattle_ = g_battle;
    g_battleScenario = &scenario_;
    g_battle = &battle_;
    savedSides_ = g_numSides;
    g_numSides = 2;
    const std::string path =
        (tqvm_test::SampleDataFolder("battles") / "built" / "VelmontMeeting").string();
    ASSERT_EQ(Battle_LoadEngagement(path.c_str(), &battle_, true), 1);
    ASSERT_TRUE(units_test::FindSideRosters(&sides_));
  }
  void TearDown() override {
    SCN_ReleaseScenarioData();
    g_numSides = savedSides_;
    g_battleScenario = savedScenario_;
    g_battle = savedBattle_;
    Battle_Destroy(&battle_);
    BG_FreeBattleGroups();
    Tbl_FreeDataTables();
  }

  u64 Build() {
    Rand_SetSeed(1);
    EXPECT_TRUE(units_test::MakeWeaponItems(sides_));
    units_test::BuildSides(sides_);
    return COM_UnitDigest();
  }

  report_test::GameRun run_;
  Battle battle_{};
  BattleScenario scenario_;
  BattleScenario* savedScenario_ = nullptr;
  Battle* savedBattle_ = nullptr;
  i32 savedSides_ = 2;
  units_test::SideRosters sides_;
};

// One record per entry, the Army's Plane last; the same seed builds the same units.
TEST_F(MeetingUnits, BuildTheSameUnitsTwiceFromOneSeed) {
  ASSERT_TRUE(sides_.plane[0]);
  ASSERT_FALSE(sides_.plane[1]);
  const u64 first = Build();
  const i32 seed = Rand_GetSeed();
  for (u8 p = 0; p < 2; ++p) {
    EXPECT_EQ(g_soldierCount[p], sides_.setup[p]->soldierCount);
    EXPECT_EQ(g_vehicleCount[p],
              sides_.setup[p]->vehicleCount + (sides_.plane[p] ? 1 : 0) + (sides_.cas[p] ? 1 : 0));
    EXPECT_EQ(g_teamCapacity[p], g_soldierCount[p] + g_vehicleCount[p]);
  }
  EXPECT_EQ(battle_.mapBlock.support[0].planeVehicle, g_vehicleCount[0] - 1);
  EXPECT_NE(seed, 1);
  EXPECT_EQ(Build(), first);
  EXPECT_EQ(Rand_GetSeed(), seed);
  // The same battle in every build, Debug with the sanitisers and Release alike. A change
  // here means the set-up draws or fills something differently; if that was meant, the
  // new value goes here in the same commit.
  EXPECT_EQ(first, kMeetingDigest) << std::hex << first;
}

}  // namespace
