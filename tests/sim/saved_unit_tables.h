// Every player's soldier, team and vehicle tables and the weapon items, emptied for a
// test's own and put back when it ends.
#pragma once

#include "data/data.h"

namespace sim_test {

// Saves only the pointers and counts, in the constructor, and writes them back in the destructor;
// the soldiers, teams, vehicles and items themselves are neither copied nor freed. Instances that
// overlap must end in reverse order, since each restores what it found.
class SavedUnitTables {
 public:
  SavedUnitTables() {
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      // The values fill Saved by position, so their order must match its fields: swapping two of
      // the i16 counts would still compile.
      saved_[p] = {g_soldiers[p], g_teams[p], g_vehicles[p], g_soldierCount[p],
                   g_teamCount[p], g_teamCapacity[p], g_vehicleCount[p]};
      g_soldiers[p] = nullptr;
      g_teams[p] = nullptr;
      g_vehicles[p] = nullptr;
      g_soldierCount[p] = g_teamCount[p] = g_teamCapacity[p] = 0;
      g_vehicleCount[p] = 0;
    }
    items_ = g_weaponItems;
    itemCount_ = g_weaponItemCount;
    g_weaponItems = nullptr;
    g_weaponItemCount = 0;
  }
  ~SavedUnitTables() {
    for (i32 p = 0; p < kMaxPlayers; ++p) {
      // Overwrites whatever pointers the test left without freeing them, so the test must own its
      // tables.
      g_soldiers[p] = saved_[p].soldiers;
      g_teams[p] = saved_[p].teams;
      g_vehicles[p] = saved_[p].vehicles;
      g_soldierCount[p] = saved_[p].soldierCount;
      g_teamCount[p] = saved_[p].teamCount;
      g_teamCapacity[p] = saved_[p].teamCapacity;
      g_vehicleCount[p] = saved_[p].vehicleCount;
    }
    g_weaponItems = items_;
    g_weaponItemCount = itemCount_;
  }
  // A copy would restore the same tables a second time when destroyed, perhaps over newer ones.
  SavedUnitTables(const SavedUnitTables&) = delete;
  SavedUnitTables& operator=(const SavedUnitTables&) = delete;

 private:
  struct Saved {
    Soldier* soldiers;
    Team* teams;
    Vehicle* vehicles;
    i16 soldierCount, teamCount, teamCapacity;
    u8 vehicleCount;
  };
  Saved saved_[kMaxPlayers] = {};
  WeaponItem* items_ = nullptr;
  i32 itemCount_ = 0;
};

}  // namespace sim_test
