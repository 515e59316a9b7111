// What the Battle, roster and pool tests share: a resource library with the texts and the
// group dialog they read, a small table of team types for both sides, and readers of
// little-endian fields in written bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/errors_fixture.h"
#include "data/battle.h"
#include "data/game_data.h"
#include "net/net.h"

namespace battle_test {

inline const char kBattleLibrary[] = R"({
  "version": "2.03.4.5",
  "strings": {
    "28465": "The file %s could not be opened.",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing",
    "30628": "Test Error",
    "31066": "Army Battle Group",
    "31067": "OPFOR Battle Group"
  },
  "dialogs": {
    "10040": {
      "caption": "Battle Groups", "rect": [0, 0, 240, 100], "style": 0,
      "controls": [
        {"id": 1105, "kind": "combo", "rect": [8, 8, 116, 60], "text": "", "style": 0},
        {"id": 1106, "kind": "combo", "rect": [124, 8, 232, 60], "text": "", "style": 0},
        {"id": 1107, "kind": "combo", "rect": [8, 30, 116, 80], "text": "", "style": 0},
        {"id": 1108, "kind": "combo", "rect": [124, 30, 232, 80], "text": "", "style": 0},
        {"id": 1, "kind": "defbutton", "rect": [60, 80, 110, 94], "text": "OK", "style": 0},
        {"id": 2, "kind": "button", "rect": [130, 80, 180, 94], "text": "Cancel", "style": 0}
      ]
    }
  },
  "accelerators": {}
})";

// Team types by index: requisition id (teamKind), point value and whether it has a vehicle.
struct TeamTypeRow {
  const char* name;
  i32 kind;
  i16 pointValue;
  bool vehicle;
};
inline const TeamTypeRow kTeamTypeRows[] = {
    {"Rifle Squad", 7, 100, false},    // 0
    {"Tank Platoon", 22, 300, true},   // 1
    {"Scout Squad", 8, 60, false},     // 2
    {"Mortar Team", 9, 90, false},     // 3
    {"Assault Squad", 7, 140, false},  // 4
    {"Gun Truck", 34, 500, true},      // 5
    {"Sniper", 25, 400, false},        // 6
};
constexpr int kTeamTypeRowCount = static_cast<int>(std::size(kTeamTypeRows));

// The library above, the team types of kTeamTypeRows for both sides (one soldier type,
// one rifleman per team), no Battle and no groups; all put back after.
class BattleData : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.Start("", kBattleLibrary));
    soldiers_[0] = {"Rifleman", {1, -1, -1, 2}};
    std::strcpy(vehicles_[0].name, "Truck");
    for (int i = 0; i < kTeamTypeRowCount; ++i) {
      TeamType& t = teams_[i];
      std::strcpy(t.name, kTeamTypeRows[i].name);
      t.teamKind = kTeamTypeRows[i].kind;
      t.pointValue = kTeamTypeRows[i].pointValue;
      t.experienceRating = 3;
      t.moraleRating = 2;
      t.sortClass = 2;
      for (i8& s : t.memberSoldierType) s = -1;
      t.memberSoldierType[0] = 0;
      t.memberKind[0] = 1;
      t.fullStrength = 1;
      t.vehicleType = kTeamTypeRows[i].vehicle ? 0 : -1;
    }
    tables_.Soldiers(soldiers_);
    tables_.Vehicles(vehicles_);
    tables_.Teams(teams_);
    Rand_SetSeed(0);
    SCN_ClearNameFlags();
    g_netTraceText.clear();
    g_pendingHooks.clear();
    savedBattle_ = g_battle;
    g_battle = nullptr;
  }
  void TearDown() override {
    if (g_battle) {
      Battle_Destroy(g_battle);
      delete g_battle;
    }
    g_battle = savedBattle_;
    BG_FreeBattleGroups();
    g_requisitionPoolCount = 0;
  }

  // The default groups and pools, as the start-up makes them.
  void MakeGroupsAndPools() {
    ASSERT_TRUE(BG_CreateDefaultBattleGroups(&g_battleGroups, &g_battleGroupCount));
    ASSERT_TRUE(BG_BuildRequisitionPools(g_requisitionPools));
  }

  std::filesystem::path File(const char* name) const { return run_.root() / name; }

  report_test::GameRun run_;
  SoldierType soldiers_[1]{};
  VehicleType vehicles_[1]{};
  TeamType teams_[kTeamTypeRowCount]{};
  tqvm_test::TypeTables tables_;
  tqvm_test::DataFolder noNameFiles_{0, {}};
  Battle* savedBattle_ = nullptr;
};

inline u32 At32(const std::vector<u8>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<u32>(b[at + 3]) << 24);
}
inline u16 At16(const std::vector<u8>& b, size_t at) {
  return static_cast<u16>(b[at] | (b[at + 1] << 8));
}
inline void Put32(std::vector<u8>* b, size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<u8>(v >> (8 * i));
}
inline void Put16(std::vector<u8>* b, size_t at, u16 v) {
  (*b)[at] = static_cast<u8>(v);
  (*b)[at + 1] = static_cast<u8>(v >> 8);
}

inline std::vector<u8> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}
inline void WriteWholeFile(const std::filesystem::path& path, const std::vector<u8>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace battle_test
