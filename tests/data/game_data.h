// Game data in this process for the data tests: the data folders and the type tables
// put in place for an object's life, and what was there before put back after.
#pragma once

#include <filesystem>
#include <string>

#include "app/app_internals.h"
#include "data/tables.h"
#include "support/install_fixture.h"

namespace tqvm_test {

// The sample data's source folder `name` (data/<name>).
inline std::filesystem::path SampleDataFolder(const char* name) {
  return std::filesystem::path(EnvOr("TQVM_DATA_DIR")) / name;
}

// Path buffer `index` (0 the base data folder, 1 the maps) names `folder`; an empty
// folder leaves the buffer null, as before the data folders are built.
class DataFolder {
 public:
  DataFolder(int index, const std::filesystem::path& folder)
      : index_(index), folder_(folder.empty() ? std::string() : folder.string() + "/") {
    saved_ = g_pathBuffers[index_];
    g_pathBuffers[index_] = folder.empty() ? nullptr : folder_.data();
  }
  ~DataFolder() { g_pathBuffers[index_] = saved_; }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  const std::string& path() const { return folder_; }

 private:
  int index_;
  std::string folder_;
  char* saved_ = nullptr;
};

// Type tables that a test fills by hand; the object owns no records and leaves each
// table it set empty again.
class TypeTables {
 public:
  TypeTables() = default;
  ~TypeTables() {
    if (elements_) Clear(g_elementTypes, g_elementTypeCount);
    if (soldiers_) Clear(g_soldierTypes, g_soldierTypeCount);
    if (teams_)
      for (int side = 0; side < 2; ++side) Clear(g_teamTypes[side], g_teamTypeCount[side]);
    if (vehicles_) Clear(g_vehicleTypes, g_vehicleTypeCount);
    if (weapons_) Clear(g_weaponTypes, g_weaponTypeCount);
  }
  TypeTables(const TypeTables&) = delete;
  TypeTables& operator=(const TypeTables&) = delete;

  void Elements(ElementType* types, i16 count) {
    Put(g_elementTypes, g_elementTypeCount, types, count, elements_);
  }
  template <size_t N>
  void Soldiers(SoldierType (&types)[N]) {
    Put(g_soldierTypes, g_soldierTypeCount, types, N, soldiers_);
  }
  // The same team types for both sides.
  template <size_t N>
  void Teams(TeamType (&types)[N]) {
    for (int side = 0; side < 2; ++side)
      Put(g_teamTypes[side], g_teamTypeCount[side], types, N, teams_);
  }
  template <size_t N>
  void Vehicles(VehicleType (&types)[N]) {
    Put(g_vehicleTypes, g_vehicleTypeCount, types, N, vehicles_);
  }
  template <size_t N>
  void Weapons(WeaponType (&types)[N]) {
    Put(g_weaponTypes, g_weaponTypeCount, types, N, weapons_);
  }

 private:
  template <class R, class Count>
  static void Put(R*& table, Count& count, R* types, size_t n, bool& set) {
    table = types;
    count = static_cast<Count>(n);
    set = true;
  }
  template <class R, class Count>
  static void Clear(R*& table, Count& count) {
    table = nullptr;
    count = 0;
  }

  bool elements_ = false, soldiers_ = false, teams_ = false, vehicles_ = false, weapons_ = false;
};

}  // namespace tqvm_test
