// The stand-alone engagement files, the victory values and the start-up load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/battle_fixture.h"
#include "data/scenario.h"
#include "data/tables.h"

namespace {

using namespace battle_test;

// Tests the engagement writer and reader separately, since their byte layouts differ: the reader
// expects a settings block in front and groups the two sides' settings and counts, while the
// writer has no such block and finishes side 0 before side 1. Fill feeds the writer tests,
// ReaderForm the reader tests.
class EngagementFile : public BattleData {
 protected:
  // Every field of the record set, two entries of side 0 and one of side 1.
  void Fill(EngagementRecord* e) {
    // The defaults go in first, so that every value set below replaces one of them.
    Battle_SetEngagementDefaults(e);
    std::strcpy(e->name, "Velmont Campaign");
    e->kind = 2;
    // Deliberately not the version the writer stamps, so the test can see the field replaced.
    e->version = 20060301;
    e->battleCount = 3;
    e->engagementMode = 2;
    e->hasRosters = 1;
    std::strcpy(e->briefing[1], "OPFOR holds the east bank.");
    e->sideSetting[0] = 1;
    e->sideSetting[1] = 2;
    // Each entry is battle group, state, battle index and a last flag. The record holds these heap
    // arrays by pointer, so a test that calls Fill ends with Battle_FreeEngagementLists.
    e->entries[0] = new EngagementEntry[2]{{0, 0, 2, -1}, {0, -1, 3, 0}};
    e->entryCount[0] = 2;
    e->entries[1] = new EngagementEntry[1]{{1, 0, 4, 0}};
    e->entryCount[1] = 1;
    e->forceSource[0] = 0;
    e->forceSource[1] = 1;
    e->currentBattle = 2;
    e->ammoLevel[0] = 1;
    e->ammoLevel[1] = 2;
  }
};

// Head 320, battleCount 1, mode 4, hasRosters 1 (to 326), briefings 8192 (to 8518), side 0:
// setting, count and two entries of 16 (to 8558), side 1 with one (to 8582), the four
// force-source bytes, currentBattle and the two levels.
TEST_F(EngagementFile, IsWrittenSideBySideWithTheForceSourcesMarked) {
  EngagementRecord e{};
  Fill(&e);
  ASSERT_EQ(Battle_WriteEngagementFile(File("campaign").c_str(), &e), 1);
  // The writer also changes the caller's record: 20060301 became 20060511 in memory as well as in
  // the file.
  EXPECT_EQ(e.version, 20060511u);
  const std::vector<u8> b = ReadWholeFile(File("campaign"));
  ASSERT_EQ(b.size(), 8598u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Velmont Campaign");
  EXPECT_EQ(At32(b, 312), 2u);
  EXPECT_EQ(At32(b, 316), 20060511u);
  EXPECT_EQ(b[320], 3);
  EXPECT_EQ(At32(b, 321), 2u);
  EXPECT_EQ(b[325], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[326 + 4096])), "OPFOR holds the east bank.");
  EXPECT_EQ(At32(b, 8518), 1u);
  EXPECT_EQ(At32(b, 8522), 2u);
  // Side 0's list starts at 8526: 16 skips the first entry and 8 reaches the battle index, after
  // the group's four bytes and the state byte with its three of padding.
  EXPECT_EQ(At32(b, 8526 + 16 + 8), 3u);  // the second entry's battle index
  EXPECT_EQ(b[8526 + 16 + 4], 0xFF);       // and its state, -1
  EXPECT_EQ(At32(b, 8558), 2u);
  EXPECT_EQ(At32(b, 8562), 1u);
  EXPECT_EQ(At32(b, 8566), 1u);           // side 1's entry: group 1
  const std::vector<u8> marks(b.begin() + 8582, b.begin() + 8586);
  EXPECT_EQ(marks, (std::vector<u8>{0, 0, 1, 255}));
  EXPECT_EQ(At32(b, 8586), 2u);
  EXPECT_EQ(At32(b, 8590), 1u);
  EXPECT_EQ(At32(b, 8594), 2u);

  // Without a force source of side 0 the four bytes are left out.
  e.forceSource[0] = -1;
  // Side 0 alone decides this: forceSource[1] is still 1, yet the size drops from 8598 to 8594.
  ASSERT_EQ(Battle_WriteEngagementFile(File("campaign2").c_str(), &e), 1);
  EXPECT_EQ(ReadWholeFile(File("campaign2")).size(), 8594u);
  Battle_FreeEngagementLists(&e);
}

// The reader's form: the settings block, the head, then items 3 to 13 of the battle image
// (both settings words before both counts, side 0's entries before side 1's).
std::vector<u8> ReaderForm(u32 version, u32 count0) {
  // Two recognisable values, one of them inside an array, show that the settings block is really
  // decoded.
  BattleSettings settings{};
  settings.endTime = 4242;
  settings.controlGrid[41] = 1;
  std::vector<u8> b(kSettingsBytes);
  Battle_WriteSettings(settings, b.data());
  ByteSink out;
  out.Bytes(b.data(), b.size());
  // Both texts are written at full array width, zero-filled after the string, so the fields behind
  // them stay at fixed offsets.
  char name[260] = "Campaign File";
  char description[52] = "Three battles";
  out.Bytes(name, sizeof name);
  out.Bytes(description, sizeof description);
  out.Num(u32{3});
  out.Num(version);
  out.Num(u8{2});
  out.Num(u32{1});
  out.Num(u8{1});
  out.Zeros(8192);
  out.Num(u32{0});
  out.Num(u32{2});
  // Only the stated count varies. The body below holds one entry for each side whatever count0
  // says, so 1 is the value that agrees with it.
  out.Num(count0);
  out.Num(u32{1});
  // Side 0's entry, 16 bytes: group 0, state 0, padding, battle index 5, last flag 0, padding.
  // Side 1's follows with group 1, index 6 and both flags 0xFF, which read back as -1.
  out.Num(u32{0}); out.Num(u8{0}); out.Zeros(3); out.Num(u32{5}); out.Num(u8{0}); out.Zeros(3);
  out.Num(u32{1}); out.Num(u8{0xFF}); out.Zeros(3); out.Num(u32{6}); out.Num(u8{0xFF}); out.Zeros(3);
  out.Num(u8{1});
  out.Num(u8{0});
  out.Num(u32{5});
  out.Num(u32{3});
  out.Num(u32{0});
  return out.bytes();
}

TEST_F(EngagementFile, IsReadFromItsSettingsBlockHeadAndRecordFields) {
  WriteWholeFile(File("read"), ReaderForm(20060511, 1));
  BattleSettings settings{};
  EngagementRecord e{};
  Battle_SetEngagementDefaults(&e);
  ASSERT_EQ(Battle_ReadEngagementFile(File("read").c_str(), &settings, &e), 1);
  EXPECT_EQ(settings.endTime, 4242);
  EXPECT_EQ(settings.controlGrid[41], 1);
  EXPECT_STREQ(e.name, "Campaign File");
  EXPECT_STREQ(e.description, "Three battles");
  EXPECT_EQ(e.kind, 3u);
  EXPECT_EQ(e.battleCount, 2);
  EXPECT_EQ(e.engagementMode, 1u);
  EXPECT_EQ(e.sideSetting[1], 2u);
  ASSERT_EQ(e.entryCount[0], 1u);
  ASSERT_EQ(e.entryCount[1], 1u);
  EXPECT_EQ(e.entries[0][0].battleIndex, 5u);
  EXPECT_EQ(e.entries[1][0].battleGroup, 1u);
  EXPECT_EQ(e.entries[1][0].flag, -1);
  EXPECT_EQ(e.forceSource[0], 1);
  EXPECT_EQ(e.currentBattle, 5u);
  EXPECT_EQ(e.ammoLevel[0], 3u);
  Battle_FreeEngagementLists(&e);
}

// Result 0 means the file opened but its content was refused; -1 means it could not be opened,
// which also shows a message box.
TEST_F(EngagementFile, AnOldShortOrOverCountedFileReadsNoFields) {
  BattleSettings settings{};
  EngagementRecord e{};
  Battle_SetEngagementDefaults(&e);
  WriteWholeFile(File("old"), ReaderForm(20060510, 1));
  EXPECT_EQ(Battle_ReadEngagementFile(File("old").c_str(), &settings, &e), 0);
  // The head is stored before the version is judged, so a refused file still leaves its name in
  // the record.
  EXPECT_STREQ(e.name, "Campaign File");
  EXPECT_EQ(e.battleCount, 1);  // still the default
  std::vector<u8> cut = ReaderForm(20060511, 1);
  // The lengths run from an empty file to one that lacks just the last byte of the second ammo
  // level.
  for (size_t n : {size_t{0}, size_t{6463}, size_t{6700}, cut.size() - 1}) {
    WriteWholeFile(File("cut"), std::vector<u8>(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_EQ(Battle_ReadEngagementFile(File("cut").c_str(), &settings, &e), 0) << n;
  }
  // At 16 bytes an entry, 0x10000000 entries come to 2^32 bytes, which is 0 in 32-bit arithmetic,
  // so a size check done in 32 bits would let this count through.
  WriteWholeFile(File("counted"), ReaderForm(20060511, 0x10000000));
  EXPECT_EQ(Battle_ReadEngagementFile(File("counted").c_str(), &settings, &e), 0);
  Battle_FreeEngagementLists(&e);
  const std::string missing = File("missing").string();
  EXPECT_EQ(Battle_ReadEngagementFile(missing.c_str(), &settings, &e), -1);
  // Asserted, not expected, because back() on an empty list is undefined.
  ASSERT_FALSE(run_.BoxTexts().empty());
  EXPECT_EQ(run_.BoxTexts().back(), "The file " + missing + " could not be opened.");
}

TEST_F(EngagementFile, VictoryValuesKeepOnly50To200) {
  BattleScenario s;
  // Both limits are inclusive. A value outside them becomes 0 in its own slot and the later ones
  // do not move up: 120 stays at index 4.
  for (i32 value : {49, 50, 200, 201, 120}) s.AddVictoryLocation({1, 1, value, "V", -1});
  // A stale value beyond the five locations, which the load has to clear.
  g_victoryValues[7] = 99;
  BattleScenario* saved = g_battleScenario;
  g_battleScenario = &s;
  Battle_LoadVictoryValues(nullptr);
  const std::vector<i32> kept(g_victoryValues, g_victoryValues + 8);
  EXPECT_EQ(kept, (std::vector<i32>{0, 50, 200, 0, 120, 0, 0, 0}));
  // With no scenario the load still clears the table.
  g_battleScenario = nullptr;
  g_victoryValues[2] = 5;
  Battle_LoadVictoryValues(nullptr);
  g_battleScenario = saved;
  EXPECT_EQ(g_victoryValues[2], 0);
}

const char kDataLibrary[] = R"({
  "version": "2.03.4.5",
  "strings": {
    "28465": "The file %s could not be opened.",
    "30025": "Caption One", "30026": "Caption Two", "30027": "Text missing",
    "30468": "\\", "30469": "%s%s", "30628": "Test Error",
    "31066": "Army Battle Group", "31067": "OPFOR Battle Group"
  },
  "dialogs": {}, "accelerators": {}
})";

// The start-up load runs once per process: each test begins as a fresh program and puts
// back the flag, the chance table and the map list for the tests after it.
class GameDataStart : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLoaded_ = g_gameDataLoaded;
    std::memcpy(savedChances_, g_ammoChanceTable, sizeof savedChances_);
    std::memcpy(savedMapNames_, g_mapNames, sizeof savedMapNames_);
    // With the flag still set from an earlier test, Battle_InitGameData would return without
    // loading.
    g_gameDataLoaded = false;
  }
  // Runs even after a failed ASSERT in the test body. It does not free the tables or groups, so
  // each test does that itself.
  void TearDown() override {
    g_gameDataLoaded = savedLoaded_;
    std::memcpy(g_ammoChanceTable, savedChances_, sizeof savedChances_);
    std::memcpy(g_mapNames, savedMapNames_, sizeof savedMapNames_);
  }

 private:
  bool savedLoaded_ = false;
  u32 savedChances_[4] = {};
  decltype(g_mapNames) savedMapNames_ = {};
};

TEST_F(GameDataStart, LoadsOnceTheTablesGroupsAndPools) {
  report_test::GameRun run;
  ASSERT_TRUE(run.Start("", kDataLibrary));
  ASSERT_TRUE(run.OpenDataFolders());
  ASSERT_TRUE(run.InstallSampleTables());
  EXPECT_EQ(Battle_InitGameData(), 1);
  EXPECT_EQ(std::vector<u32>(g_ammoChanceTable, g_ammoChanceTable + 4),
            (std::vector<u32>{39, 77, 103, 128}));
  EXPECT_EQ(g_battleGroupCount, 2);
  EXPECT_EQ(g_requisitionPools[3].side, 1);
  EXPECT_GT(g_teamTypeCount[0], 0);
  // A second call loads nothing again.
  Tbl_FreeDataTables();
  // The tables were freed first, so a second load would show as a non-null g_teamTypes[0]. The
  // result 1 therefore does not prove that the tables are in memory.
  EXPECT_EQ(Battle_InitGameData(), 1);
  EXPECT_EQ(g_teamTypes[0], nullptr);
  BG_FreeBattleGroups();
}

TEST_F(GameDataStart, WithoutTablesTheStartGoesOnWithMinusOne) {
  report_test::GameRun run;
  ASSERT_TRUE(run.Start("", kDataLibrary));
  ASSERT_TRUE(run.OpenDataFolders());
  // The data folders are open but no sample tables were installed, which is the one difference in
  // set-up from the test above.
  EXPECT_EQ(Battle_InitGameData(), -1);
  Tbl_FreeDataTables();
  BG_FreeBattleGroups();
}

}  // namespace
