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
