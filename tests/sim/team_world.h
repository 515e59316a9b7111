// A small battle for the team tests: soldiers, teams, vehicles, weapon items and the type
// tables of player 0 (and an enemy player 1), installed in the globals for the fixture's
// life and put back afterwards.
#pragma once

#include "data/data.h"
#include "sim/sim_local.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace crew_fire_test {

// Builds a two-player battle in vectors owned by one fixture object and points the simulation's
// global tables at them, so code under test that reads those globals sees this data. The
// constructor saves the old pointers and counts, fills each record with "none" markers, then
// installs the arrays; the destructor puts the old values back. A test then adds what it needs:
// type tables through the setters, then crews and weapons through the helpers that link records
// both ways. The records refer to each other by index, so these sizes also bound the indices a
// test may pass.
inline constexpr i32 kSoldiers = 40;
inline constexpr i32 kTeams = 8;
inline constexpr i32 kVehicles = 4;
inline constexpr i32 kItems = 40;

class UnitWorld {
 public:
  UnitWorld() {
    for (i32 p = 0; p < 2; ++p) {
      // Filled by position, so the order here must match the fields of Saved. Several neighbours
      // are both i16, and swapping two of those would still compile.
      saved_[p] = {g_soldiers[p], g_teams[p], g_vehicles[p], g_soldierCount[p], g_teamCount[p],
                   g_teamCapacity[p], g_vehicleCount[p], g_teamTypes[p], g_teamTypeCount[p],
                   g_teamContacts[p]};
      soldiers_[p].assign(kSoldiers, Soldier{});
      teams_[p].assign(kTeams, Team{});
      vehicles_[p].assign(kVehicles, Vehicle{});
      for (i32 i = 0; i < kSoldiers; ++i) {
        Soldier& s = soldiers_[p][i];
        s.index = static_cast<i16>(i);
        s.player = static_cast<u8>(p);
        s.side = static_cast<u8>(p);
        // Outside the one-entry soldier type table until AddMember sets type 0.
        s.soldierType = 255;
        s.homeTeam = -1;
        s.team = -1;
        s.target.slot = 255;
        s.target.targetTeam = 0xFFFF;
        // Zero is a real item index, so a value-initialised slot would claim item 0. The other
        // "none" markers in this constructor serve the same purpose.
        for (i16& w : s.weaponSlots) w = -1;
      }
      for (i32 i = 0; i < kTeams; ++i) {
        Team& t = teams_[p][i];
        t.index = static_cast<i16>(i);
        t.player = static_cast<u8>(p);
        t.side = static_cast<u8>(p);
        t.teamType = -1;
        t.vehicle = 255;
        for (u16& m : t.members) m = 0xFFFF;
        t.leaderMember = t.weaponHolder = t.fourthMember = 0xFFFF;
        t.assistant = t.thirdMember = -1;
      }
      for (i32 i = 0; i < kVehicles; ++i) {
        Vehicle& v = vehicles_[p][i];
        v.index = static_cast<u8>(i);
        v.player = static_cast<u8>(p);
        v.vehicleType = 0;
        for (i16& seat : v.seats) seat = -1;
        for (auto& mount : v.mountItems)
          for (u16& item : mount) item = 0xFFFF;
      }
      // The global points into the vector's buffer, so the vector must not be resized while the
      // world lives.
      g_soldiers[p] = soldiers_[p].data();
      g_soldierCount[p] = kSoldiers;
      g_teams[p] = teams_[p].data();
      g_teamCount[p] = kTeams;
      g_teamCapacity[p] = kTeams;
      g_vehicles[p] = vehicles_[p].data();
      g_vehicleCount[p] = kVehicles;
    }
    savedNumSides_ = g_numSides;
    g_numSides = 2;
    savedItems_ = g_weaponItems;
    savedItemCount_ = g_weaponItemCount;
    items_.assign(kItems, WeaponItem{});
    for (i32 i = 0; i < kItems; ++i) {
      WeaponItem& w = items_[i];
      w.index = static_cast<i16>(i);
      w.weaponType = 0xFFFFFFFF;
      w.holder = 0xFFFF;
      w.crew = 0xFFFF;
      w.groundTile = 0xFFFFFFFF;
      w.looseAmmoSlot = 255;
      w.vehicle = 255;
      w.loadedAmmo = -1;
    }
    g_weaponItems = items_.data();
    g_weaponItemCount = kItems;
    // Weapon and vehicle types, like the team types above, are only saved here. The globals keep
    // their earlier tables until a setter is called, and the destructor restores them either way.
    savedWeaponTypes_ = g_weaponTypes;
    savedWeaponTypeCount_ = g_weaponTypeCount;
    savedVehicleTypes_ = g_vehicleTypes;
    savedVehicleTypeCount_ = g_vehicleTypeCount;
    savedSoldierTypes_ = g_soldierTypes;
    savedSoldierTypeCount_ = g_soldierTypeCount;
    // One default entry, so that the type 0 given by AddMember is a valid index.
    soldierTypes_.assign(1, SoldierType{});
    g_soldierTypes = soldierTypes_.data();
    g_soldierTypeCount = 1;
  }

  // The body runs before the member vectors are destroyed, so the globals stop pointing at the
  // buffers before these are freed.
  ~UnitWorld() {
    for (i32 p = 0; p < 2; ++p) {
      g_soldiers[p] = saved_[p].soldiers;
      g_teams[p] = saved_[p].teams;
      g_vehicles[p] = saved_[p].vehicles;
      g_soldierCount[p] = saved_[p].soldierCount;
      g_teamCount[p] = saved_[p].teamCount;
      g_teamCapacity[p] = saved_[p].teamCapacity;
      g_vehicleCount[p] = saved_[p].vehicleCount;
      g_teamTypes[p] = saved_[p].teamTypes;
      g_teamTypeCount[p] = saved_[p].teamTypeCount;
      // The constructor installs no contact table; saving the pointer lets a test set its own.
      // Only the pointer is restored, not the records behind it.
      g_teamContacts[p] = saved_[p].contacts;
    }
    g_numSides = savedNumSides_;
    g_weaponItems = savedItems_;
    g_weaponItemCount = savedItemCount_;
    g_weaponTypes = savedWeaponTypes_;
    g_weaponTypeCount = savedWeaponTypeCount_;
    g_vehicleTypes = savedVehicleTypes_;
    g_vehicleTypeCount = savedVehicleTypeCount_;
    g_soldierTypes = savedSoldierTypes_;
    g_soldierTypeCount = savedSoldierTypeCount_;
  }
  // A copy would restore the globals a second time, and its own vectors would not be the ones
  // installed.
  UnitWorld(const UnitWorld&) = delete;
  UnitWorld& operator=(const UnitWorld&) = delete;

  // These accessors do no range check: player must be 0 or 1 and i below the matching size.
  Soldier& soldier(i32 player, i32 i) { return soldiers_[player][i]; }
  Team& team(i32 player, i32 i) { return teams_[player][i]; }
  Vehicle& vehicle(i32 player, i32 i) { return vehicles_[player][i]; }
  WeaponItem& item(i32 i) { return items_[i]; }

  // Both sides use the same team types.
  void SetTeamTypes(std::vector<TeamType> types) {
    // Moving in a new table releases the old one, so the globals are set again at once and
    // references into an earlier table become invalid.
    teamTypes_ = std::move(types);
    for (i32 p = 0; p < 2; ++p) {
      g_teamTypes[p] = teamTypes_.data();
      g_teamTypeCount[p] = static_cast<i16>(teamTypes_.size());
    }
  }
  void SetWeaponTypes(std::vector<WeaponType> types) {
    weaponTypes_ = std::move(types);
    g_weaponTypes = weaponTypes_.data();
    g_weaponTypeCount = static_cast<i32>(weaponTypes_.size());
  }
  void SetVehicleTypes(std::vector<VehicleType> types) {
    vehicleTypes_ = std::move(types);
    g_vehicleTypes = vehicleTypes_.data();
    // The count is an i8, so a table may hold at most 127 types.
    g_vehicleTypeCount = static_cast<i8>(vehicleTypes_.size());
  }

  // An able soldier of the given member kind (his state is the kind too) and rank, put
  // into member slot k of the team.
  Soldier& AddMember(Team& team, i32 k, i32 soldierIndex, u32 kind, i8 rank = 0) {
    // The team's player picks the array, so soldierIndex counts within that side. For team 2 of
    // player 1, k = 3 and soldierIndex = 10, soldier 10 of player 1 gets team 2 and teamSlot 3,
    // and members[3] becomes 10. Leader, weapon holder and the other role fields stay unset; a
    // test that needs them must fill them in.
    Soldier& s = soldiers_[team.player][soldierIndex];
    s.soldierType = 0;
    s.health = 1;
    s.state = kind;
    s.memberKind = kind;
    s.rank = rank;
    s.moraleState = 4;
    s.team = team.index;
    s.teamSlot = static_cast<u8>(k);
    team.members[k] = static_cast<u16>(soldierIndex);
    return s;
  }

  // Weapon item i of weapon type `type`, in the soldier's slot.
  WeaponItem& Give(Soldier& s, i32 slot, i32 i, u32 type) {
    // Links both ways: soldier 10 given item 5 in slot 1 has weaponSlots[1] = 5, and the item's
    // holder is 10. The holder is an index without a player, and items are shared by both sides,
    // so use each item once. loadedAmmo stays -1 unless the test sets it through the returned
    // reference.
    WeaponItem& w = items_[i];
    w.weaponType = type;
    w.holder = static_cast<u16>(s.index);
    s.weaponSlots[slot] = static_cast<i16>(i);
    return w;
  }

  // Weapon item i of weapon type `type` at a vehicle's mount place, with rounds of type a.
  WeaponItem& Mount(Vehicle& v, i32 mount, i32 place, i32 i, u32 type, i32 a, i16 rounds) {
    // The item stores vehicle, mount and place, while the vehicle stores the item index at the
    // same mount and place. Rounds go to the vehicle's mountAmmo, not into the item, and only
    // entry a is written.
    WeaponItem& w = items_[i];
    w.weaponType = type;
    w.vehicle = v.index;
    w.mount = static_cast<u8>(mount);
    w.mountSeat = static_cast<u8>(place);
    v.mountItems[mount][place] = static_cast<u16>(i);
    v.mountAmmo[mount][place][a] = rounds;
    return w;
  }

 private:
  struct Saved {
    Soldier* soldiers;
    Team* teams;
    Vehicle* vehicles;
    i16 soldierCount;
    i16 teamCount;
    i16 teamCapacity;
    u8 vehicleCount;
    TeamType* teamTypes;
    i16 teamTypeCount;
    TeamContactRecord* contacts;
  };
  // Indexed by player, like the vectors below, which own the records the globals point to.
  std::array<Saved, 2> saved_{};
  std::array<std::vector<Soldier>, 2> soldiers_;
  std::array<std::vector<Team>, 2> teams_;
  std::array<std::vector<Vehicle>, 2> vehicles_;
  std::vector<WeaponItem> items_;
  std::vector<TeamType> teamTypes_;
  std::vector<WeaponType> weaponTypes_;
  std::vector<VehicleType> vehicleTypes_;
  std::vector<SoldierType> soldierTypes_;
  i32 savedNumSides_ = 2;
  WeaponItem* savedItems_ = nullptr;
  i32 savedItemCount_ = 0;
  WeaponType* savedWeaponTypes_ = nullptr;
  i32 savedWeaponTypeCount_ = 0;
  VehicleType* savedVehicleTypes_ = nullptr;
  i8 savedVehicleTypeCount_ = 0;
  SoldierType* savedSoldierTypes_ = nullptr;
  i8 savedSoldierTypeCount_ = 0;
};

}  // namespace crew_fire_test
