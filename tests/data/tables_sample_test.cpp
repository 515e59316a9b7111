// The sample tables, as the installation builder puts them into Data\Base.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/errors_fixture.h"
#include "data/map.h"
#include "data/setup.h"
#include "data/tables.h"

namespace {

using report_test::GameRun;

const char* const kTables[] = {"elements.txt", "soldiers.txt", "blueteams.txt",
                               "redteams.txt", "vehicles.txt", "weapons.txt"};

class SampleTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.Start());
    ASSERT_TRUE(run_.OpenDataFolders());
    ASSERT_TRUE(run_.InstallSampleTables());
  }
  void TearDown() override { Tbl_FreeDataTables(); }

  int CountLine(const char* file) const {
    std::ifstream in(run_.base() / file);
    std::string line;
    std::getline(in, line);
    return std::atoi(line.c_str());
  }

  GameRun run_;
};

TEST_F(SampleTables, LoadWithTheCountsOfTheirCountLines) {
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  EXPECT_TRUE(run_.Boxes().empty());
  EXPECT_EQ(g_elementTypeCount, CountLine("elements.txt"));
  EXPECT_EQ(g_soldierTypeCount, CountLine("soldiers.txt"));
  EXPECT_EQ(g_teamTypeCount[0], CountLine("blueteams.txt"));
  EXPECT_EQ(g_teamTypeCount[1], CountLine("redteams.txt"));
  EXPECT_EQ(g_vehicleTypeCount, CountLine("vehicles.txt"));
  EXPECT_EQ(g_weaponTypeCount, CountLine("weapons.txt"));
  EXPECT_GE(g_elementTypeCount, 158);
  EXPECT_GE(g_weaponTypeCount, 59);
}

TEST_F(SampleTables, SaveThenReloadGivesIdenticalRecords) {
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  auto copy = [](const auto* table, int count) {
    const char* bytes = reinterpret_cast<const char*>(table);
    return std::string(bytes, bytes + sizeof *table * static_cast<size_t>(count));
  };
  const std::vector<std::string> before = {
      copy(g_elementTypes, g_elementTypeCount), copy(g_soldierTypes, g_soldierTypeCount),
      copy(g_teamTypes[0], g_teamTypeCount[0]), copy(g_teamTypes[1], g_teamTypeCount[1]),
      copy(g_vehicleTypes, g_vehicleTypeCount), copy(g_weaponTypes, g_weaponTypeCount)};
  std::vector<std::string> files;
  for (const char* table : kTables) files.push_back(tqvm_test::ReadFile(run_.base() / table));

  ASSERT_EQ(Tbl_SaveDataTables(), 1);
  Tbl_FreeDataTables();
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  const std::vector<std::string> after = {
      copy(g_elementTypes, g_elementTypeCount), copy(g_soldierTypes, g_soldierTypeCount),
      copy(g_teamTypes[0], g_teamTypeCount[0]), copy(g_teamTypes[1], g_teamTypeCount[1]),
      copy(g_vehicleTypes, g_vehicleTypeCount), copy(g_weaponTypes, g_weaponTypeCount)};
  for (size_t t = 0; t < before.size(); ++t) {
    EXPECT_TRUE(before[t] == after[t]) << kTables[t];
    // The sample is kept in the writer's own form, so a save is a no-op on it.
    EXPECT_EQ(tqvm_test::ReadFile(run_.base() / kTables[t]), files[t]) << kTables[t];
  }
}

TEST_F(SampleTables, HaveTheRolesEveryBattleRelies) {
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  EXPECT_GE(g_trenchElement, 0);
  EXPECT_GE(g_gunPitElement, 0);
  EXPECT_GE(g_trenchElementAlt, 0);
  EXPECT_GE(g_gunPitElementAlt, 0);
  EXPECT_EQ(g_elementTypes[16].flags & 32, 0) << "crushed ground is no longer crushable";
  for (int e : {31, 32, 49}) EXPECT_NE(std::strstr(g_elementTypes[e].name, "Rubble"), nullptr);

  for (int w : {55, 57}) {
    EXPECT_EQ(g_weaponTypes[w].burst, 0) << w;
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(g_weaponTypes[w].blastValue[slot], -1) << w;
  }
  EXPECT_EQ(g_weaponTypes[22].weaponClass, 8);
  EXPECT_EQ(g_weaponTypes[4].weaponClass, 8);
  for (int w = 0; w < g_weaponTypeCount; ++w) EXPECT_EQ(g_weaponTypes[w].index, w);

  // Plane (class 6) and CAS (class 7) aircraft for both sides' subclass groups.
  bool aircraft[2][2] = {};
  for (int v = 0; v < g_vehicleTypeCount; ++v) {
    const VehicleType& type = g_vehicleTypes[v];
    if (type.vehicleClass != 6 && type.vehicleClass != 7) continue;
    const int side = type.subClass == 0 || type.subClass == 2 || type.subClass == 5 ? 0 : 1;
    aircraft[side][type.vehicleClass - 6] = true;
  }
  EXPECT_TRUE(aircraft[0][0] && aircraft[0][1] && aircraft[1][0] && aircraft[1][1]);

  for (int side = 0; side < 2; ++side) {
    bool mounted = false;
    for (int t = 0; t < g_teamTypeCount[side]; ++t) {
      const TeamType& type = g_teamTypes[side][t];
      EXPECT_GE(type.memberSoldierType[0], 0) << type.name;
      EXPECT_GE(type.fullStrength, 1) << type.name;
      mounted = mounted || type.vehicleType >= 0;
    }
    EXPECT_TRUE(mounted) << side;
  }
}

// Each team type has the command kind of its role and a class of the movement and cover
// rules: foot teams never a mounted kind (1, 2, 13 and above) and an infantry class
// (below 8, or 17); a team with a vehicle a mounted kind and a vehicle class whose
// movement class is its vehicle's.
TEST_F(SampleTables, TeamTypesHaveTheKindAndClassOfTheirRole) {
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  struct Role {
    const char* name;
    i32 kind[2];
    i8 teamClass[2];
  };
  const Role roles[7] = {{"Headquarters", {0, 0}, {17, 17}}, {"Rifle Squad", {7, 7}, {1, 1}},
                         {"MG Team", {11, 11}, {6, 6}},      {"Mortar Team", {12, 12}, {7, 7}},
                         {"AT Team", {5, 5}, {4, 4}},        {"Sniper", {4, 4}, {5, 5}},
                         {"Tank", {22, 22}, {12, 13}}};
  // Row 7: Army's motor rifles; OPFOR's is a foot squad (its motor rifles are row 13).
  const Role row7[2] = {{"Army Motor Rifles", {1, 1}, {8, 8}},
                        {"OPFOR Assault Squad", {9, 9}, {1, 1}}};
  // Movement class of a vehicle team class.
  auto moveClassOf = [](i8 teamClass) {
    switch (teamClass) {
      case 8: return 1;
      case 9: return 2;
      case 10: case 18: case 20: return 3;
      case 11: case 12: case 13: case 19: return 4;
      case 14: case 15: case 16: return 0;  // guns, pushed
      default: return -1;
    }
  };
  // The seven roles both sides have come first; the types after them fill the task types
  // the roles leave out and each side's order of battle, under the same rules.
  const i32 counts[2] = {35, 35};
  for (int side = 0; side < 2; ++side) {
    ASSERT_EQ(g_teamTypeCount[side], counts[side]);
    for (int t = 0; t < counts[side]; ++t) {
      const TeamType& type = g_teamTypes[side][t];
      if (t < 7) {
        EXPECT_NE(std::strstr(type.name, roles[t].name), nullptr) << type.name;
        EXPECT_EQ(type.teamKind, roles[t].kind[side]) << type.name;
        EXPECT_EQ(type.teamClass, roles[t].teamClass[side]) << type.name;
      } else if (t == 7) {
        EXPECT_STREQ(type.name, row7[side].name);
        EXPECT_EQ(type.teamKind, row7[side].kind[side]) << type.name;
        EXPECT_EQ(type.teamClass, row7[side].teamClass[side]) << type.name;
      }
      const bool mountedKind = type.teamKind == 1 || type.teamKind == 2 || type.teamKind >= 13;
      if (type.vehicleType < 0) {
        EXPECT_FALSE(mountedKind) << type.name;
        EXPECT_TRUE(type.teamClass < 8 || type.teamClass == 17) << type.name;
      } else {
        EXPECT_TRUE(mountedKind) << type.name;
        EXPECT_EQ(moveClassOf(type.teamClass), g_vehicleTypes[type.vehicleType].moveClass)
            << type.name;
      }
    }
  }
}

// The weight a carried weapon adds and the soldier's full ammunition value, in columns
// of their own: every soldier type's weapons weigh something and his full value is set.
TEST_F(SampleTables, CarriedWeaponsWeighAndSoldiersHaveAFullAmmunitionValue) {
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  for (int s = 0; s < g_soldierTypeCount; ++s) {
    const SoldierType& type = g_soldierTypes[s];
    EXPECT_GT(type.value33[0], 0) << type.name;
    for (int w : type.weaponType) {
      if (w >= 0) {
        EXPECT_GT(g_weaponTypes[w].value113[4], 0) << type.name << " weapon " << w;
      }
    }
  }
  for (int v = 0; v < g_vehicleTypeCount; ++v)
    for (int w : g_vehicleTypes[v].mount1WeaponType) {
      if (w >= 0) {
        EXPECT_EQ(g_weaponTypes[w].value113[4], 0) << "mounted weapon " << w;
      }
    }
}

TEST_F(SampleTables, NameFilesHoldEnoughNamesAndNoEmptyLines) {
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  static const char* const kPrefixes[] = {"US", "RU", "BR", "FR", "PO", "GE", "IT", "JA"};
  for (int side = 0; side < 2; ++side)
    for (int t = 0; t < g_teamTypeCount[side]; ++t) {
      const int nationality = g_teamTypes[side][t].nationality;
      ASSERT_TRUE(nationality >= 0 && nationality < 8);
      std::ifstream in(run_.base() / (std::string(kPrefixes[nationality]) + "Names.txt"));
      std::string line;
      ASSERT_TRUE(std::getline(in, line)) << kPrefixes[nationality];
      const int count = std::atoi(line.c_str());
      EXPECT_GE(count, 30);
      int names = 0;
      while (std::getline(in, line)) {
        EXPECT_FALSE(line.empty() || line == "\r");
        ++names;
      }
      EXPECT_EQ(names, count);
    }
}

}  // namespace
