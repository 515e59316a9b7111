// A small battle for the soldier and weapon-item tests: a 3 x 3 map (one MTile), two
// players with four soldiers, four team slots and one vehicle each, a weapon-type table
// whose type 1 is a rifle (every other type is a copy of it), and an item table of 20.
// Every global the tests touch is saved and put back.
#pragma once

#include <gtest/gtest.h>

#include "data/data.h"
#include "sim/sim_local.h"

#include <array>
#include <cstring>
#include <vector>

namespace soldier_world {

// Class 1, AP direct fire only, brackets 20/40/80/160, base value 400.
inline WeaponType Rifle() {
  // Value-initialised, so a field not set below is zero, and a test can change one field of a copy
  // without meeting leftovers.
  WeaponType w{};
  w.weaponClass = 1;
  w.burst = 1;
  w.roundsPerUnit = 10;
  w.magazineWeight = 2;
  w.value113[4] = 7;  // the weapon's own weight
  // -1 marks an ammunition type the weapon cannot use. The fill is needed because the zero left by
  // initialisation is itself a valid kind; index 0 is then opened again by the next line.
  for (i32& k : w.ammoKind) k = -1;
  w.ammoKind[0] = 0;
  w.baseValue[0] = 400;
  // Ends and values pair up by position, and the ends must rise. The second index 0 is the same
  // ammunition type that ammoKind[0] enables. Past 160 the rifle has no effect, which the
  // firepower tests check at 161.
  const i16 ends[4] = {20, 40, 80, 160};
  const i32 values[4] = {100, 90, 60, 40};
  for (i32 b = 0; b < 4; ++b) {
    w.bracketEnd[b][0] = ends[b];
    w.bracketValue[b][0] = values[b];
  }
  return w;
}

// Fixture that owns all the battle's storage and points the simulation's globals into it. Those
// pointers are good only while the fixture lives, so a test that adds data of its own must clear
// or restore what it installs.
class World : public ::testing::Test {
 protected:
  static constexpr i32 kSoldiers = 4;
  static constexpr i32 kTeams = 4;

  void SetUp() override {
    // Must come first: after the assignments below, the earlier pointers and counts would be lost.
    Save();
    g_mapWidth = g_mapHeight = 3;
    g_mapTileCount = 9;
    g_mapTiles = tiles_.data();
    g_mTileCount = 1;
    g_mTiles = &mTile_;
    // The pointer is taken after assign, which may allocate. Tests change entries in place and
    // must not resize the vector. Sixty entries leave room for type 55, which the hit chance cases
    // use.
    weaponTypes_.assign(60, Rifle());
    g_weaponTypes = weaponTypes_.data();
    g_weaponTypeCount = 60;
    g_numSides = 2;
    for (i32 p = 0; p < 2; ++p) {
      g_soldiers[p] = soldiers_[p].data();
      g_soldierCount[p] = kSoldiers;
      g_teams[p] = teams_[p].data();
      g_teamCount[p] = kTeams;
      g_teamCapacity[p] = kTeams;
      g_vehicles[p] = &vehicles_[p];
      g_vehicleCount[p] = 1;
      for (i32 i = 0; i < kTeams; ++i) {
        Team& t = teams_[p][i];
        t.index = static_cast<i16>(i);
        t.player = t.side = static_cast<u8>(p);
        t.teamKind = 7;
        // 255 stands for no vehicle and 0xFFFF for no member. Zero would name vehicle 0 or soldier
        // 0.
        t.vehicle = 255;
        t.leaderMember = t.weaponHolder = t.fourthMember = 0xFFFF;
        for (u16& m : t.members) m = 0xFFFF;
        for (u16& m : t.formerMembers) m = 0xFFFF;
      }
      for (i32 i = 0; i < kSoldiers; ++i) {
        Soldier& s = soldiers_[p][i];
        s.index = static_cast<i16>(i);
        s.player = s.side = static_cast<u8>(p);
        s.soldierType = 0;
        // All four soldiers name team 0, but the team's member list and memberCount stay empty. A
        // test about membership fills in both itself.
        s.team = 0;
        s.state = 0;
        s.health = 1;
        s.suppression = 1;
        s.moraleState = 4;
        s.attrE = 256;
        s.legAction.code = s.handAction.code = 1;
        // 0xFFFF becomes -1 in the i16 slot and means empty; zero would put item 0 in each slot.
        for (i16& w : s.weaponSlots) w = static_cast<i16>(0xFFFF);
      }
      vehicles_[p].index = 0;
      vehicles_[p].player = static_cast<u8>(p);
      vehicles_[p].side = static_cast<i8>(p);
    }
    items_.assign(20, WeaponItem{});
    g_weaponItems = items_.data();
    g_weaponItemCount = 20;
    // The reset receives just an index, so the item pointer and count are set before this loop.
    // The vehicle mark is written afterwards, so that it holds whatever the reset left there.
    for (i32 i = 0; i < 20; ++i) Weap_InitWeaponItem(static_cast<i16>(i));
    for (WeaponItem& item : items_) item.vehicle = 255;
    // With an empty pool the first rounds dropped go to entry 0, which the surrender test reads.
    std::memset(g_looseAmmo, 0, sizeof g_looseAmmo);
    std::memset(g_looseAmmoUsed, 0, sizeof g_looseAmmoUsed);
  }

  // A derived fixture that overrides this puts its own globals back and then calls it, in the
  // reverse order of SetUp.
  void TearDown() override { Restore(); }

  Soldier& S(i32 player, i32 i) { return soldiers_[player][i]; }
  Team& T(i32 player, i32 i) { return teams_[player][i]; }

  // Item `item` of weapon type `type` into the soldier's slot, held by him.
  WeaponItem& Give(Soldier& s, i32 slot, i32 item, u32 type = 1) {
    // Links item and soldier in both directions but gives no rounds: flags, loaded rounds and
    // reserve ammunition are left to the test.
    WeaponItem& w = items_[item];
    w.weaponType = type;
    w.holder = static_cast<u16>(s.index);
    s.weaponSlots[slot] = static_cast<i16>(item);
    return w;
  }

  // A new fixture object is built for each test, so these start zeroed and changes do not carry
  // over.
  std::array<MapTile, 9> tiles_{};
  MTile mTile_{};
  std::vector<WeaponType> weaponTypes_;
  std::array<std::array<Soldier, kSoldiers>, 2> soldiers_{};
  std::array<std::array<Team, kTeams>, 2> teams_{};
  std::array<Vehicle, 2> vehicles_{};
  std::vector<WeaponItem> items_;

 private:
  // Copies pointers and counts, not the arrays behind them. It runs to kMaxPlayers although SetUp
  // fills two players, so a test may install a third.
  void Save() {
    saved_.mapTiles = g_mapTiles;
    saved_.width = g_mapWidth;
    saved_.height = g_mapHeight;
    saved_.tileCount = g_mapTileCount;
    saved_.mTiles = g_mTiles;
    saved_.mTileCount = g_mTileCount;
    saved_.weaponTypes = g_weaponTypes;
    saved_.weaponTypeCount = g_weaponTypeCount;
    saved_.items = g_weaponItems;
    saved_.itemCount = g_weaponItemCount;
    saved_.numSides = g_numSides;
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      saved_.soldiers[p] = g_soldiers[p];
      saved_.soldierCount[p] = g_soldierCount[p];
      saved_.teams[p] = g_teams[p];
      saved_.teamCount[p] = g_teamCount[p];
      saved_.teamCapacity[p] = g_teamCapacity[p];
      saved_.vehicles[p] = g_vehicles[p];
      saved_.vehicleCount[p] = g_vehicleCount[p];
    }
  }
  // Mirrors Save field by field; a global added to one must be added to the other and to Saved.
  void Restore() {
    g_mapTiles = saved_.mapTiles;
    g_mapWidth = saved_.width;
    g_mapHeight = saved_.height;
    g_mapTileCount = saved_.tileCount;
    g_mTiles = saved_.mTiles;
    g_mTileCount = saved_.mTileCount;
    g_weaponTypes = saved_.weaponTypes;
    g_weaponTypeCount = saved_.weaponTypeCount;
    g_weaponItems = saved_.items;
    g_weaponItemCount = saved_.itemCount;
    g_numSides = saved_.numSides;
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      g_soldiers[p] = saved_.soldiers[p];
      g_soldierCount[p] = saved_.soldierCount[p];
      g_teams[p] = saved_.teams[p];
      g_teamCount[p] = saved_.teamCount[p];
      g_teamCapacity[p] = saved_.teamCapacity[p];
      g_vehicles[p] = saved_.vehicles[p];
      g_vehicleCount[p] = saved_.vehicleCount[p];
    }
  }

  struct Saved {
    MapTile* mapTiles;
    i32 width, height, tileCount;
    MTile* mTiles;
    i32 mTileCount;
    WeaponType* weaponTypes;
    i32 weaponTypeCount;
    WeaponItem* items;
    i32 itemCount;
    i32 numSides;
    Soldier* soldiers[kMaxPlayers];
    i16 soldierCount[kMaxPlayers];
    Team* teams[kMaxPlayers];
    i16 teamCount[kMaxPlayers];
    i16 teamCapacity[kMaxPlayers];
    Vehicle* vehicles[kMaxPlayers];
    u8 vehicleCount[kMaxPlayers];
  } saved_{};
};

}  // namespace soldier_world
