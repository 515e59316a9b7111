// What the tests of the end of a battle share: a resource library with the result texts,
// three team types (a squad, a tank crew, a gun crew), a tank and a truck type, a 9 x 9
// map (3 x 3 MTiles), a fresh Battle, and per-player arrays that a test fills soldier by
// soldier.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "app/errors_fixture.h"
#include "data/battle.h"
#include "data/game_data.h"
#include "data/map_fixture.h"

namespace aftermath_test {

inline const char kLibrary[] = R"({
  "version": "2.03.4.5",
  "strings": {
    "28043": "Decisive OPFOR victory",
    "28047": "Draw",
    "28051": "Decisive Army victory",
    "28465": "The file %s could not be opened.",
    "28802": "Campaign:",
    "28803": "battles left",
    "28809": "OPFOR ahead in the campaign",
    "28810": "Army ahead in the campaign",
    "28811": "Campaign even",
    "28828": "Operation:",
    "28829": "OPFOR ahead",
    "28830": "Army ahead",
    "28831": "Even",
    "30628": "Test Error"
  },
  "dialogs": {},
  "accelerators": {}
})";

enum : i16 { kSquad = 0, kTankCrew = 1, kGunCrew = 2 };
enum : i8 { kTank = 0, kTruck = 1 };
constexpr u16 kNone = 0xFFFF;

class Aftermath : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.Start("", kLibrary));
    soldiers_[0] = {"Rifleman", {-1, -1, -1, -1}};
    std::strcpy(vehicles_[kTank].name, "Tank");
    vehicles_[kTank].vehicleClass = 1;
    std::strcpy(vehicles_[kTruck].name, "Truck");
    vehicles_[kTruck].vehicleClass = 2;
    // Squad slots: a leader of marked kind 1, then riflemen of plain kind 2.
    const i32 kinds[3] = {7, 22, 15};
    for (i32 t = 0; t < 3; ++t) {
      TeamType& type = teams_[t];
      std::snprintf(type.name, sizeof type.name, "Type %d", t);
      type.teamKind = kinds[t];
      for (i8& s : type.memberSoldierType) s = -1;
      for (i32 k = 0; k < 4; ++k) {
        type.memberSoldierType[k] = 0;
        type.memberKind[k] = k == 0 ? 1 : 2;
      }
      type.vehicleType = t == kSquad ? -1 : kTank;
    }
    tables_.Soldiers(soldiers_);
    tables_.Vehicles(vehicles_);
    tables_.Teams(teams_);
    map_.Build(9, 9, 0);
    for (i32 p = 0; p < 2; ++p) {
      g_soldiers[p] = static_cast<Soldier*>(std::calloc(kSetupSoldierEntries, sizeof(Soldier)));
      g_teams[p] = static_cast<Team*>(std::calloc(kSetupTeamEntries, sizeof(Team)));
      g_vehicles[p] = static_cast<Vehicle*>(std::calloc(kSetupVehicleEntries, sizeof(Vehicle)));
    }
    saved_ = g_battle;
    g_battle = nullptr;
    Battle_Recreate(&g_battle);
    ASSERT_NE(g_battle, nullptr);
    g_battle->status = 1;
    g_battleSettingUp = 0;
    g_pendingHooks.clear();
    std::memset(g_debriefSoldiers, 0, sizeof g_debriefSoldiers);
  }
  void TearDown() override {
    SCN_ReleaseScenarioData();
    if (g_battle) {
      Battle_Destroy(g_battle);
      delete g_battle;
    }
    g_battle = saved_;
    g_battleSettingUp = 0;
  }

  Team& AddTeam(i32 player, i16 type) {
    const i16 i = g_teamCount[player]++;
    Team& t = g_teams[player][i];
    t.index = i;
    t.player = static_cast<u8>(player);
    t.side = static_cast<u8>(player);
    t.teamType = type;
    t.teamKind = static_cast<u32>(teams_[type].teamKind);
    for (u16& m : t.members) m = kNone;
    for (u16& m : t.formerMembers) m = kNone;
    t.vehicle = 255;
    t.startVehicle = 255;
    t.parentTeam = -1;
    return t;
  }
  // A healthy soldier in the next free place of the team, of the place's member kind.
  Soldier& AddSoldier(Team& team) {
    const i32 player = team.player;
    const i16 i = g_soldierCount[player]++;
    Soldier& s = g_soldiers[player][i];
    s.index = i;
    s.player = static_cast<u8>(player);
    s.side = static_cast<u8>(player);
    s.soldierType = 0;
    s.health = 1;
    s.worstHealth = 1;
    s.team = team.index;
    s.lastTargetTeam = -1;
    u8 k = 0;
    while (team.members[k] != kNone) ++k;
    team.members[k] = static_cast<u16>(i);
    s.teamSlot = k;
    s.memberSlot = k;
    s.state = static_cast<u32>(teams_[team.teamType].memberKind[k]);
    return s;
  }
  Vehicle& AddVehicle(Team& crew, i8 type, u32 tile) {
    const i32 player = crew.player;
    const u8 i = g_vehicleCount[player]++;
    Vehicle& v = g_vehicles[player][i];
    v.index = i;
    v.player = static_cast<u8>(player);
    v.side = static_cast<i8>(player);
    v.vehicleType = type;
    v.crewTeam = crew.index;
    v.tile = tile;
    for (auto& mount : v.mountItems)
      for (u16& item : mount) item = kNone;
    crew.vehicle = i;
    crew.startVehicle = i;
    return v;
  }
  // A victory location of the given value at MTile (x, y).
  void Location(i32 i, i32 x, i32 y, i32 value) {
    VictoryLocation& v = g_battle->mapBlock.locations[i];
    v.x = x;
    v.y = y;
    v.value = value;
  }
  // The presence of a side's first player in MTile (x, y) of the 3 x 3 grid.
  void Present(i32 x, i32 y, i32 side) { g_mTiles[y * 3 + x].presence[side] = 1; }

  report_test::GameRun run_;
  SoldierType soldiers_[1]{};
  VehicleType vehicles_[2]{};
  TeamType teams_[3]{};
  tqvm_test::TypeTables tables_;
  map_test::MapFixture map_;
  Battle* saved_ = nullptr;
};

}  // namespace aftermath_test
