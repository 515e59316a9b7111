// A small battle for the team rules' tests: a 12 x 12 tile map, player 0 with eight team
// slots, sixteen soldiers and two vehicles, player 1 with four team slots, a handful of
// weapon, soldier, team and vehicle types, and a resource library with the team texts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "app/errors_fixture.h"
#include "data/data.h"
#include "sim/sim_local.h"

namespace team_test {

inline const char kTeamLibrary[] = R"({
  "version": "1.0.0.0",
  "strings": {
    "19404": "The team has left the battle.",
    "28011": "We're running low on ammunition.",
    "28454": "Anti-tank fire!",
    "28455": "Incoming rounds!",
    "28456": "Enemy: ",
    "28457": "The mortar is out.",
    "28458": "Digging in.",
    "28759": "Gun Crew",
    "28760": "Vehicle Crew",
    "28769": "Team %d of player %d has no team kind.",
    "28770": "%s has been killed!",
    "28771": "%s is down!",
    "28772": "%s Det.",
    "28774": "Bailing out!",
    "28775": "Abandoning the gun!",
    "28776": "We surrender!",
    "28779": "on station",
    "28781": "We have broken down!",
    "28805": "Tank Crew",
    "28834": "Artillery ready",
    "28836": "Mortars ready",
    "28838": "ready for close support",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing"
  },
  "dialogs": {},
  "accelerators": {}
})";

constexpr i32 kMapSide = 12;
constexpr i32 kSoldiers = 16;
constexpr i32 kTeamSlots = 8;
constexpr u16 kNone = 0xFFFF;

// Tile index of (column, row).
constexpr u32 TileAt(i32 column, i32 row) { return static_cast<u32>(row * kMapSide + column); }

class TeamWorld : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    run_ = std::make_unique<report_test::GameRun>();
    ASSERT_TRUE(run_->Start({}, kTeamLibrary));
  }
  static void TearDownTestSuite() { run_.reset(); }

 protected:
  // The run of the suite (its installation and resource library).
  static report_test::GameRun& Run() { return *run_; }

  void SetUp() override {
    tiles_.assign(kMapSide * kMapSide, MapTile{});
    mTiles_.assign((kMapSide / 3) * (kMapSide / 3), MTile{});
    g_mapTiles = tiles_.data();
    g_mapTileCount = kMapSide * kMapSide;
    g_mapWidth = g_mapHeight = kMapSide;
    g_mTiles = mTiles_.data();
    g_mTileCount = static_cast<i32>(mTiles_.size());
    // No tile rings, as in a process of its own: a blast here reaches no tile. A test
    // before may have built them with the real tables.
    std::copy(std::begin(g_tileRings), std::end(g_tileRings), savedRings_);
    for (TileRing& ring : g_tileRings) ring = TileRing{};
    const i16 radius[9] = {0, 15, 20, 25, 30, 35, 40, 45, 50};
    std::copy(std::begin(radius), std::end(radius), g_commandRadius);
    g_homeEdgeDirection[0] = 6;
    g_homeEdgeDirection[1] = 2;
    g_numSides = 2;
    g_battleSettingUp = 0;
    g_battleClock = 100;
    g_placementTrial = 0;
    for (i32& f : g_forceMorale) f = 0;

    for (i32 p = 0; p < 2; ++p) {
      soldiers_[p].assign(kSoldiers, Soldier{});
      teams_[p].assign(kTeamSlots, Team{});
      vehicles_[p].assign(2, Vehicle{});
      for (i32 i = 0; i < kSoldiers; ++i) {
        Soldier& s = soldiers_[p][i];
        s.index = static_cast<i16>(i);
        s.player = s.side = static_cast<u8>(p);
        s.soldierType = 255;
        s.team = -1;
        s.homeTeam = -1;
        for (i16& w : s.weaponSlots) w = -1;
      }
      for (i32 t = 0; t < kTeamSlots; ++t) EmptyTeam(teams_[p][t], p, t);
      for (i32 v = 0; v < 2; ++v) {
        Vehicle& veh = vehicles_[p][v];
        veh.index = static_cast<u8>(v);
        veh.player = static_cast<u8>(p);
        veh.side = static_cast<i8>(p);
        veh.vehicleType = 0;
        veh.crewTeam = -1;
        for (auto& mount : veh.mountItems)
          for (u16& item : mount) item = 0xFFFF;
        for (i16& seat : veh.seats) seat = -1;
      }
      g_soldiers[p] = soldiers_[p].data();
      g_soldierCount[p] = kSoldiers;
      g_teams[p] = teams_[p].data();
      g_teamCount[p] = 0;
      g_teamCapacity[p] = kTeamSlots;
      g_vehicles[p] = vehicles_[p].data();
      g_vehicleCount[p] = 2;
    }

    // Soldier type 0 carries a full load worth 230; type 1 has no full load.
    soldierTypes_.assign(2, SoldierType{});
    soldierTypes_[0].value33[0] = 230;
    g_soldierTypes = soldierTypes_.data();
    g_soldierTypeCount = 2;

    // Team type 0: a rifle team "Rifle Squad" of full strength 2; type 1 a tank "Panzer".
    for (auto& table : teamTypes_) {
      table.assign(3, TeamType{});
      std::snprintf(table[0].name, sizeof table[0].name, "Rifle Squad");
      table[0].teamKind = 7;
      table[0].fullStrength = 2;
      table[0].fullAmmoValue = 460;
      for (i8& m : table[0].memberSoldierType) m = -1;
      table[0].memberSoldierType[0] = table[0].memberSoldierType[1] = 0;
      std::snprintf(table[1].name, sizeof table[1].name, "Panzer");
      table[1].teamKind = 22;
      table[1].fullStrength = 4;
      table[1].fullAmmoValue = 720;
      for (i8& m : table[1].memberSoldierType) m = -1;
      std::snprintf(table[2].name, sizeof table[2].name, "Field Gun");
      table[2].teamKind = 14;
      table[2].fullStrength = 3;
      for (i8& m : table[2].memberSoldierType) m = -1;
    }
    for (i32 side = 0; side < 2; ++side) {
      g_teamTypes[side] = teamTypes_[side].data();
      g_teamTypeCount[side] = 3;
    }

    vehicleTypes_.assign(1, VehicleType{});
    vehicleTypes_[0].mountCount = 2;
    vehicleTypes_[0].mainGunMount = 1;
    vehicleTypes_[0].mainGunPlace = 0;
    vehicleTypes_[0].accel = 10;
    g_vehicleTypes = vehicleTypes_.data();
    g_vehicleTypeCount = 1;

    // Weapon 0 a rifle (rounds weight 2, divisor 4), 1 a hand weapon of weight 1 and
    // divisor 1, 2 a mortar (class 8), 3 a machine gun of divisor 10.
    weaponTypes_.assign(4, WeaponType{});
    weaponTypes_[0].weaponClass = 1;
    weaponTypes_[0].value113[1] = 2;
    weaponTypes_[0].value113[2] = 4;
    weaponTypes_[1].weaponClass = 1;
    weaponTypes_[1].value113[1] = 1;
    weaponTypes_[1].value113[2] = 1;
    weaponTypes_[2].weaponClass = 8;
    weaponTypes_[2].value113[1] = 1;
    weaponTypes_[2].value113[2] = 1;
    weaponTypes_[3].weaponClass = 2;
    weaponTypes_[3].value113[1] = 1;
    weaponTypes_[3].value113[2] = 10;
    g_weaponTypes = weaponTypes_.data();
    g_weaponTypeCount = 4;

    items_.assign(16, WeaponItem{});
    for (i32 i = 0; i < 16; ++i) {
      items_[i].index = static_cast<i16>(i);
      items_[i].weaponType = 0xFFFFFFFFu;
      items_[i].holder = kNone;
      items_[i].crew = kNone;
      items_[i].groundTile = 0xFFFFFFFFu;
      items_[i].looseAmmoSlot = 255;
      items_[i].vehicle = 255;
      items_[i].loadedAmmo = -1;
    }
    g_weaponItems = items_.data();
    g_weaponItemCount = 16;

    battle_ = std::make_unique<Battle>();
    savedBattle_ = g_battle;
    g_battle = battle_.get();
  }

  void TearDown() override {
    // A terrain change logs itself in the battle.
    if (battle_) {
      delete[] battle_->mapChangeLog;
      battle_->mapChangeLog = nullptr;
    }
    g_battle = savedBattle_;
    std::copy(std::begin(savedRings_), std::end(savedRings_), g_tileRings);
    for (i32 p = 0; p < 2; ++p) {
      g_soldiers[p] = nullptr;
      g_teams[p] = nullptr;
      g_vehicles[p] = nullptr;
      g_soldierCount[p] = g_teamCount[p] = g_teamCapacity[p] = 0;
      g_vehicleCount[p] = 0;
      g_teamContacts[p] = nullptr;
    }
    g_weaponItems = nullptr;
    g_weaponItemCount = 0;
    g_mapTiles = nullptr;
    g_mapTileCount = 0;
    g_mTiles = nullptr;
    g_mTileCount = 0;
    for (i32& f : g_forceMorale) f = 0;
    // The type tables go with the fixture: a later suite must not read them.
    g_soldierTypes = nullptr;
    g_soldierTypeCount = 0;
    for (i32 side = 0; side < 2; ++side) {
      g_teamTypes[side] = nullptr;
      g_teamTypeCount[side] = 0;
    }
    g_vehicleTypes = nullptr;
    g_vehicleTypeCount = 0;
    g_weaponTypes = nullptr;
    g_weaponTypeCount = 0;
  }

  static void EmptyTeam(Team& team, i32 player, i32 index) {
    team = Team{};
    team.index = static_cast<i16>(index);
    team.player = team.side = static_cast<u8>(player);
    team.teamType = -1;
    team.teamKind = 0xFFFFFFFFu;
    team.status = 0xFFFFFFFFu;
    team.vehicle = 255;
    team.leaderMember = team.weaponHolder = team.fourthMember = kNone;
    team.assistant = team.thirdMember = -1;
    team.parentTeam = -1;
    team.preferredFacing = 255;
    team.mountState = 1;
    for (u16& m : team.members) m = kNone;
    for (u16& m : team.formerMembers) m = kNone;
  }

  // Team slot `index` of player 0 (or `player`), used and in action, of team type `type`.
  Team& MakeTeam(i32 index, i16 type = 0, i32 player = 0) {
    Team& team = teams_[player][index];
    EmptyTeam(team, player, index);
    team.teamType = type;
    team.teamKind = static_cast<u32>(teamTypes_[player][type].teamKind);
    team.status = 0;
    std::snprintf(team.teamName, sizeof team.teamName, "%s", teamTypes_[player][type].name);
    std::snprintf(team.userName, sizeof team.userName, "%.31s", teamTypes_[player][type].name);
    if (g_teamCount[player] < index + 1) g_teamCount[player] = static_cast<i16>(index + 1);
    return team;
  }

  // Soldier `index` put into member slot `slot` of the team, able and Normal, at the
  // element (x, y) of the map.
  Soldier& AddMember(Team& team, i32 slot, i32 index, i32 x = 20, i32 y = 20) {
    Soldier& s = soldiers_[team.player][index];
    s.soldierType = 0;
    s.health = 1;
    s.state = 7;
    s.moraleState = 4;
    s.team = team.index;
    s.teamSlot = static_cast<u8>(slot);
    Place(s, x, y);
    team.members[slot] = static_cast<u16>(index);
    ++team.memberCount;
    return s;
  }

  static void Place(Soldier& s, i32 x, i32 y) {
    s.tile = TileAt(x / 4, y / 4);
    s.subElement = static_cast<u8>((y % 4) * 4 + x % 4);
  }

  // A new weapon item of the type, held by the soldier in his slot.
  WeaponItem& Give(Soldier& s, i32 slot, u32 type) {
    WeaponItem& item = items_[nextItem_++];
    item.weaponType = type;
    item.holder = static_cast<u16>(s.index);
    s.weaponSlots[slot] = item.index;
    return item;
  }

  Soldier& SoldierNo(i32 index, i32 player = 0) { return soldiers_[player][index]; }
  Team& TeamNo(i32 index, i32 player = 0) { return teams_[player][index]; }
  Vehicle& VehicleNo(i32 index, i32 player = 0) { return vehicles_[player][index]; }
  TeamType& TypeNo(i32 index, i32 side = 0) { return teamTypes_[side][index]; }
  WeaponItem& ItemNo(i32 index) { return items_[index]; }
  MTile& MTileAt(u32 tile) {
    return mTiles_[(tile / kMapSide / 3) * (kMapSide / 3) + tile % kMapSide / 3];
  }
  MapTile& TileNo(u32 tile) { return tiles_[tile]; }

  std::vector<SoldierType> soldierTypes_;
  std::vector<TeamType> teamTypes_[2];
  std::vector<VehicleType> vehicleTypes_;
  std::vector<WeaponType> weaponTypes_;

 private:
  static inline std::unique_ptr<report_test::GameRun> run_;
  std::vector<MapTile> tiles_;
  std::vector<MTile> mTiles_;
  std::vector<Soldier> soldiers_[2];
  std::vector<Team> teams_[2];
  std::vector<Vehicle> vehicles_[2];
  std::vector<WeaponItem> items_;
  i32 nextItem_ = 6;
  std::unique_ptr<Battle> battle_;
  Battle* savedBattle_ = nullptr;
  TileRing savedRings_[4] = {};
};

}  // namespace team_test
