// Battle groups and their rosters: the default groups and their file, group values, the
// roster's stored form, roster sets, requisition with its traces, returning teams, refit,
// the firepower grade's ranges, and the group dialog.
#include "battle_fixture.h"
#include "front/dialog_fixture.h"

#include <zlib.h>

#include <map>
#include <memory>
#include <vector>

namespace {

using battle_test::At32;

class Rosters : public battle_test::BattleData {
 protected:
  void SetUp() override {
    BattleData::SetUp();
    MakeGroupsAndPools();
    Battle_Recreate(&g_battle);
    ASSERT_NE(g_battle, nullptr);
    g_battle->pools->Add(0);  // copy 0: the Army's foot teams
    ASSERT_TRUE(g_battle->pools->at(0)->Refresh());
  }
  PoolCopy& Copy0() { return *g_battle->pools->at(0); }
  BattleGroup& ArmyGroup() { return g_battleGroups[0]; }
  std::vector<u8> Bytes(const BattleGroupRoster& roster) {
    ByteSink out;
    BG_WriteBattleGroupRoster(roster, &out);
    return out.bytes();
  }
  // The Army group with the ids in its first slots, made a roster and requisitioned.
  BattleGroupRoster* Requisitioned(std::initializer_list<i32> ids = {7}) {
    i32 k = 0;
    for (i32 id : ids) ArmyGroup().slots[k++] = id;
    const i32 index = g_battle->rosters->AddRoster(0, 0, 1, 0);
    EXPECT_EQ(index, 0);
    BattleGroupRoster* roster = g_battle->rosters->at(index);
    EXPECT_TRUE(BG_RequisitionRoster(roster));
    return roster;
  }
};

TEST_F(Rosters, TheDefaultGroupsOnePerSide) {
  ASSERT_EQ(g_battleGroupCount, 2);
  for (int i = 0; i < 2; ++i) {
    const BattleGroup& g = g_battleGroups[i];
    EXPECT_EQ(g.id, i);
    EXPECT_STREQ(g.name, i == 0 ? "Army Battle Group" : "OPFOR Battle Group");
    EXPECT_EQ(g.side, i);
    EXPECT_STREQ(g.commander.name, "Commander");
    EXPECT_EQ(g.poolWord, static_cast<u32>(i));
    EXPECT_EQ(g.pool, static_cast<u32>(2 * i));
    for (i32 slot : g.slots) EXPECT_EQ(slot, -1);
  }
}

// The value of an id is the highest pointValue of its team types: 7 has 100 and 140,
// 34 has 500, 37 none.
TEST_F(Rosters, AGroupIsWorthItsSlotsTeamTypes) {
  ArmyGroup().slots[0] = 7;
  ArmyGroup().slots[4] = 34;
  ArmyGroup().slots[14] = 37;
  EXPECT_EQ(BG_BattleGroupValue(ArmyGroup()), 640u);
  EXPECT_EQ(BG_BattleGroupValue(g_battleGroups[1]), 0u);
}

TEST_F(Rosters, TheGroupFileUncompressesToTheRecords) {
  const std::string previous = sys::current_folder();
  ASSERT_TRUE(sys::set_current_folder(sys::to_game_path(run_.root().string())));
  g_battleGroups[1].slots[2] = 9;
  const bool written = BG_WriteBattleGroupFile(g_battleGroups, g_battleGroupCount);
  sys::set_current_folder(previous);
  ASSERT_TRUE(written);
  std::vector<u8> file = battle_test::ReadWholeFile(File("BGroups.odb"));
  ASSERT_GT(file.size(), 46u);
  EXPECT_EQ(file[36], '\r');
  EXPECT_EQ(file[37], '\n');
  EXPECT_EQ(At32(file, 38), 2u);
  const u32 packed = At32(file, 42);
  ASSERT_EQ(file.size(), 46u + packed);
  std::vector<u8> records(2 * 165 + 1);
  uLongf size = records.size();
  ASSERT_EQ(uncompress(records.data(), &size, file.data() + 46, packed), Z_OK);
  ASSERT_EQ(size, 330u);
  records.resize(size);
  // Group 1 from byte 165: id, name, word, side, word, slots, commander, word, pool.
  EXPECT_EQ(At32(records, 165), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&records[169])), "OPFOR Battle Group");
  EXPECT_EQ(records[165 + 60], 1);
  EXPECT_EQ(At32(records, 165 + 65), 0xFFFFFFFFu);
  EXPECT_EQ(At32(records, 165 + 65 + 2 * 4), 9u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&records[165 + 125])), "Commander");
  EXPECT_EQ(At32(records, 165 + 157), 1u);
  EXPECT_EQ(At32(records, 165 + 161), 2u);
}

TEST_F(Rosters, ANewRosterTakesTheGroupsSideAndTheSidesLevel) {
  g_battle->engagement.ammoLevel[1] = 1;
  const i32 index = g_battle->rosters->AddRoster(1, 0, 6, 1);
  ASSERT_EQ(index, 0);
  const BattleGroupRoster& r = *g_battle->rosters->at(0);
  EXPECT_EQ(r.side, 1);
  EXPECT_EQ(r.battleGroup, 1u);
  EXPECT_EQ(r.ammoLevel, 1u);
  EXPECT_EQ(r.ammoLevel2, 1u);
  EXPECT_EQ(r.battleNumber, 6u);
  EXPECT_EQ(r.refitted, 1);
  EXPECT_EQ(r.needsRequisition, 1);
  EXPECT_EQ(r.armyFlag, 0u);
  EXPECT_EQ(r.setup.teamCount, 0);
  EXPECT_EQ(g_battle->rosters->AddRoster(2, 0, 0, 0), -1);  // no group 2
}

// side 1, roster id 4, the set-up record 65352, five words, two flags, the Army flag.
TEST_F(Rosters, TheStoredRosterIs65383Bytes) {
  BattleGroupRoster* r = Requisitioned();
  r->rosterId = 4;
  r->poolCopy = 0x0A0B0C0D;
  r->battleNumber = 12;
  r->refitted = 1;
  std::vector<u8> bytes = Bytes(*r);
  ASSERT_EQ(bytes.size(), 65383u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(At32(bytes, 1), 4u);
  EXPECT_EQ(battle_test::At16(bytes, 5 + 65348), 1);  // the record's team count
  EXPECT_EQ(At32(bytes, 65357), 0u);                  // battle group
  EXPECT_EQ(At32(bytes, 65361), 0x0A0B0C0Du);
  EXPECT_EQ(At32(bytes, 65365), 3u);
  EXPECT_EQ(At32(bytes, 65369), 3u);
  EXPECT_EQ(At32(bytes, 65373), 12u);
  EXPECT_EQ(bytes[65377], 1);
  EXPECT_EQ(bytes[65378], 0);  // requisitioned
  EXPECT_EQ(At32(bytes, 65379), 1u);
  BattleGroupRoster back{};
  ByteSource in(bytes);
  ASSERT_TRUE(BG_ReadBattleGroupRoster(&back, &in));
  EXPECT_EQ(Bytes(back), bytes);
}

TEST_F(Rosters, ARosterSetReadsBackWithNoPlayerRosters) {
  Requisitioned();
  RosterSet& set = *g_battle->rosters;
  g_debriefSoldiers[3][0].gone = 1;
  ASSERT_TRUE(set.SetPlayerRoster(3, 0));
  EXPECT_EQ(set.playerRoster[3], 0);
  // The one soldier is in the player's debriefing table, not gone.
  EXPECT_STREQ(g_debriefSoldiers[3][0].part.name, set.at(0)->setup.soldiers[0].name);
  EXPECT_NE(g_debriefSoldiers[3][0].part.name[0], '\0');
  EXPECT_EQ(g_debriefSoldiers[3][0].gone, 0);
  EXPECT_EQ(g_debriefSoldiers[3][1].part.name[0], '\0');
  EXPECT_FALSE(set.SetPlayerRoster(10, 0));
  EXPECT_FALSE(set.SetPlayerRoster(0, 1));
  ByteSink out;
  set.Write(&out);
  ASSERT_EQ(out.bytes().size(), 4u + 65383u);
  RosterSet back = set;
  EXPECT_EQ(back.playerRoster[3], 0);  // a copy keeps the players
  ByteSource in(out.bytes());
  ASSERT_TRUE(back.Read(&in));
  ASSERT_EQ(back.count(), 1);
  for (i32 p : back.playerRoster) EXPECT_EQ(p, -1);
  EXPECT_EQ(back.FindRosterByGroup(0), 0);
  EXPECT_EQ(back.FindRosterById(0), 0);
  EXPECT_EQ(back.FirstRosterOfSide(1), -1);
  EXPECT_EQ(back.CountSide(0), 1);
  EXPECT_EQ(back.SideValue(0), 140);
}

// A reader of a stream takes only its own bytes: what follows is read next.
TEST_F(Rosters, SetsReadFromAStreamLeaveItAfterThemselves) {
  Requisitioned();
  std::FILE* file = std::fopen(File("sets.bin").c_str(), "w+b");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(g_battle->rosters->Write(file));
  ASSERT_TRUE(g_battle->pools->Write(file));
  std::fputs("after", file);
  std::rewind(file);
  RosterSet rosters;
  PoolSet pools;
  EXPECT_TRUE(rosters.Read(file));
  EXPECT_EQ(std::ftell(file), 4 + 65383);
  EXPECT_TRUE(pools.Read(file, kImageVersion));
  char rest[8] = {};
  EXPECT_EQ(std::fread(rest, 1, sizeof rest, file), 5u);
  EXPECT_STREQ(rest, "after");
  std::fclose(file);
  EXPECT_EQ(rosters.count(), 1);
  EXPECT_EQ(pools.at(0)->entries[3].count, 149u);
}

// Id 7 gives the Assault Squad (type 4, the Army's most valuable of the id); id 22 finds
// no team of the common sequence left: the copy held that one Assault Squad only.
TEST_F(Rosters, RequisitionTracesEachSlotAndClearsTheFlag) {
  for (PoolEntry& e : Copy0().entries) e.count = 0;
  Copy0().entries[3].count = 1;
  BattleGroupRoster* r = Requisitioned({7, 22});
  EXPECT_EQ(g_netTraceText,
            "\nRequisitioning Starting Units for Army Battle Group Battle Group\n"
            "Team 4 Assault Squad Requisitioned.\n"
            "No teams of type 22 could were availble to requisition.\n"
            "\n**************\n\n");
  EXPECT_EQ(r->needsRequisition, 0);
  ASSERT_EQ(r->setup.teamCount, 1);
  EXPECT_EQ(r->setup.teams[0].teamType, 4);
  EXPECT_EQ(r->setup.teams[0].tag, 0u);
  EXPECT_EQ(Copy0().entries[3].count, 0u);
  EXPECT_EQ(BG_RosterTeamValue(*r), 140);
  // A slot added later is the only one requisitioned again.
  ArmyGroup().slots[1] = -1;
  ArmyGroup().slots[2] = 8;
  Copy0().entries[1].count = 1;
  g_netTraceText.clear();
  ASSERT_TRUE(BG_RequisitionMissingTeams(r));
  EXPECT_EQ(g_netTraceText, "Team 2 Scout Squad Requisitioned.\n");
  EXPECT_EQ(r->setup.teams[1].tag, 2u);
}

TEST_F(Rosters, ARosterThatGetsNoTeamFailsRequisition) {
  for (PoolEntry& e : Copy0().entries) e.count = 0;
  ArmyGroup().slots[0] = 7;
  g_battle->rosters->AddRoster(0, 0, 1, 0);
  EXPECT_FALSE(g_battle->rosters->RequisitionAll());
  EXPECT_EQ(g_battle->rosters->at(0)->needsRequisition, 1);
}

// Out-of-range group or pool copy: nothing is requisitioned.
TEST_F(Rosters, ARosterNamingNoGroupOrCopyIsNotRequisitioned) {
  BattleGroupRoster* r = Requisitioned();
  r->poolCopy = 1;
  EXPECT_FALSE(BG_RequisitionRoster(r));
  r->poolCopy = 0;
  r->battleGroup = 2;
  EXPECT_FALSE(BG_RequisitionRoster(r));
}

// Level 3 with the flag set returns every team (threshold 100).
TEST_F(Rosters, ReturnedTeamsGoBackIntoTheCopy) {
  BattleGroupRoster* r = Requisitioned();
  ArmyGroup().slots[2] = 8;
  ASSERT_TRUE(BG_RequisitionMissingTeams(r));  // Scout Squad from entry 1
  Copy0().entries[1] = PoolEntry{0xFFFF, {0, 0}, 0};
  g_battle->settings.battleNumber = 2;
  g_battle->engagement.currentBattle = 1;
  ASSERT_TRUE(BG_ReturnRosterTeams(r, true));
  EXPECT_EQ(Copy0().entries[3].count, 150u);  // Assault Squad back
  EXPECT_EQ(Copy0().entries[1].teamType, 2);  // Scout Squad into the first empty entry
  EXPECT_EQ(Copy0().entries[1].count, 1u);
  EXPECT_EQ(r->battleNumber, 4u);
  EXPECT_EQ(r->setup.teamCount, 0);
  EXPECT_EQ(r->needsRequisition, 1);
}

struct ReturnCase {
  const char* name;
  bool flag;
  u32 level;
  u32 scout, mortar, sniper;  // their counts after the return
  friend void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }
};

class ReturnThresholds : public Rosters, public ::testing::WithParamInterface<ReturnCase> {};

// From seed 335193 the generator's next three draws mod 100 are 75, 50 and 99, each on a
// threshold: a team goes back only when its draw is below it.
TEST_P(ReturnThresholds, ATeamGoesBackBelowItsThreshold) {
  const ReturnCase& c = GetParam();
  BattleGroupRoster* r = Requisitioned({8, 9, 25});
  ASSERT_EQ(r->setup.teamCount, 3);
  BG_SetRosterLevel(r, c.level);
  Rand_SetSeed(335193);
  ASSERT_TRUE(BG_ReturnRosterTeams(r, c.flag));
  EXPECT_EQ(Copy0().entries[1].count, c.scout);
  EXPECT_EQ(Copy0().entries[2].count, c.mortar);
  EXPECT_EQ(Copy0().entries[4].count, c.sniper);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReturnThresholds,
    ::testing::Values(ReturnCase{"FlagLevel0Is75", true, 0, 149, 150, 149},
                      ReturnCase{"FlagLevel3Is100", true, 3, 150, 150, 150},
                      ReturnCase{"NoFlagLevel0Is50", false, 0, 149, 149, 149},
                      ReturnCase{"NoFlagLevel2Is75", false, 2, 149, 150, 149}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rosters, AFullCopyTakesNoTeamBack) {
  BattleGroupRoster* r = Requisitioned();
  for (PoolEntry& e : Copy0().entries) e = PoolEntry{0, {0, 0}, 1};
  EXPECT_FALSE(BG_ReturnRosterTeams(r, true));
}

TEST_F(Rosters, RefitHalvesTheScoreThenLowersIt) {
  BattleGroupRoster* r = Requisitioned();
  r->setup.soldiers[0].careerScore = 9;
  r->setup.soldiers[1].soldierType = 0;
  r->setup.soldiers[1].careerScore = 1;
  r->setup.soldiers[2].soldierType = 0;
  r->setup.soldiers[2].careerScore = -3;
  r->setup.soldiers[3].careerScore = 9;  // no soldier
  BG_RefitRoster(r);
  EXPECT_EQ(r->setup.soldiers[0].careerScore, 3);
  EXPECT_EQ(r->setup.soldiers[1].careerScore, 0);
  EXPECT_EQ(r->setup.soldiers[2].careerScore, -1);
  EXPECT_EQ(r->setup.soldiers[3].careerScore, 9);
  EXPECT_EQ(r->refitted, 1);
}

// A weapon of class 1, AP only, whose bracket limits are four of the six ranges 20, 30, 60,
// 120 (240 and 480 out of range): value 400, 300, 200, 100 there and bracket effects 100,
// 90, 60, 40. Soft, trunc(effect x value / 512): 78, 52, 23, 7 = 160; armoured, the
// effect less 20 for direct fire: 62, 41, 15, 3 = 121. A soldier of E 340 adds 281.
// Thirteen make 3653, 3653 / 180 = 20: grade 2; fourteen 3934, 21: grade 3.
TEST_F(Rosters, TheFirepowerGradeSumsSixRangesTwice) {
  BattleGroupRoster* r = Requisitioned();
  WeaponType weapon{};
  weapon.weaponClass = 1;
  weapon.burst = 1;
  for (i32& k : weapon.ammoKind) k = -1;
  weapon.ammoKind[0] = 0;
  weapon.baseValue[0] = 400;
  const i16 ends[4] = {20, 30, 60, 120};
  const i32 effects[4] = {100, 90, 60, 40};
  for (i32 b = 0; b < 4; ++b) {
    weapon.bracketEnd[b][0] = ends[b];
    weapon.bracketValue[b][0] = effects[b];
  }
  SoldierType type{"Carbineer", {-1, -1, -1, 0}};  // the weapon in slot 3
  type.ammoUnits[3][0] = 1;
  WeaponType* savedWeapons = g_weaponTypes;
  const i32 savedWeaponCount = g_weaponTypeCount;
  SoldierType* savedSoldiers = g_soldierTypes;
  const i8 savedSoldierCount = g_soldierTypeCount;
  g_weaponTypes = &weapon;
  g_weaponTypeCount = 1;
  g_soldierTypes = &type;
  g_soldierTypeCount = 1;
  r->setup.vehicleCount = 0;
  r->setup.soldierCount = 14;
  for (i32 i = 0; i < 14; ++i) {
    r->setup.soldiers[i].soldierType = 0;
    r->setup.soldiers[i].attrE = 340;
  }
  EXPECT_EQ(BG_RosterFirepowerGrade(*r), 3u);
  r->setup.soldierCount = 13;
  EXPECT_EQ(BG_RosterFirepowerGrade(*r), 2u);
  r->setup.soldierCount = 14;
  r->setup.soldiers[13].soldierType = 255;  // no soldier there
  EXPECT_EQ(BG_RosterFirepowerGrade(*r), 2u);
  g_weaponTypes = savedWeapons;
  g_weaponTypeCount = savedWeaponCount;
  g_soldierTypes = savedSoldiers;
  g_soldierTypeCount = savedSoldierCount;
}

// What the four combo boxes hold when the player presses a button.
struct ComboRows {
  i32 count = -1;
  i32 selection = -2;
  std::vector<sys::iptr> data;
};
std::map<i32, ComboRows> g_seenCombos;

void WatchCombos(HDialog dialog, u32 message, sys::uptr, sys::iptr) {
  if (message != sys::msg::Command) return;
  for (i32 id = 1105; id <= 1108; ++id) {
    ComboRows rows;
    rows.count = Dlg_ComboCount(dialog, id);
    rows.selection = Dlg_ComboGetSelection(dialog, id);
    for (i32 i = 0; i < rows.count; ++i) rows.data.push_back(Dlg_ComboGetItemData(dialog, id, i));
    g_seenCombos[id] = rows;
  }
}

class GroupDialog : public battle_test::BattleData {
 protected:
  bool Run(const char* answer, u32* group, u32* pool) {
    // A run of its own for the scripted answer.
    EXPECT_TRUE(run_.Start(answer, battle_test::kBattleLibrary));
    MakeGroupsAndPools();
    g_seenCombos.clear();
    front_test::DialogWatch watch(WatchCombos);
    return BG_RunBattleGroupDialog(group, pool);
  }
};

// The default groups are group 0 (Army) and 1 (OPFOR); pools 0 and 1 are Army's, 2 and 3
// OPFOR's. Each combo lists its side's entries with their indices as data, the current
// ones selected.
TEST_F(GroupDialog, OkKeepsTheValuesAndCancelRefuses) {
  u32 group = 1, pool = 3;
  EXPECT_TRUE(Run("dialog 10040 1\n", &group, &pool));
  EXPECT_EQ(group, 1u);
  EXPECT_EQ(pool, 3u);
  ASSERT_EQ(g_seenCombos.size(), 4u);
  EXPECT_EQ(g_seenCombos[1105].data, (std::vector<sys::iptr>{0}));
  EXPECT_EQ(g_seenCombos[1105].selection, -1);
  EXPECT_EQ(g_seenCombos[1107].data, (std::vector<sys::iptr>{1}));
  EXPECT_EQ(g_seenCombos[1107].selection, 0);
  EXPECT_EQ(g_seenCombos[1106].data, (std::vector<sys::iptr>{0, 1}));
  EXPECT_EQ(g_seenCombos[1106].selection, -1);
  EXPECT_EQ(g_seenCombos[1108].data, (std::vector<sys::iptr>{2, 3}));
  EXPECT_EQ(g_seenCombos[1108].selection, 1);
  EXPECT_FALSE(Run("dialog 10040 2\n", &group, &pool));
}

}  // namespace
