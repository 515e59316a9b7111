// The Battle: its state when created, the battle image item by item (the map-change log
// and its cap, the slot bytes, the version), the battle file, the scenario record and the
// settings file, and the force-source accessors.
#include "battle_fixture.h"

#include <cstdio>
#include <memory>

namespace {

using battle_test::At16;
using battle_test::At32;
using battle_test::Put32;
using battle_test::ReadWholeFile;
using battle_test::WriteWholeFile;

// Offsets of an image whose engagement has no entries, worked out from the item sizes:
// settings 6464, head 320, 1, 4, 1, briefings 8192, 8, 8, forces 2, 4, 8, path 260,
// results 176 give imageVersion at 15448 and item 17 at 15452.
constexpr size_t kImageVersionAt = 15448;
constexpr size_t kLogItemAt = 15452;
// Items 17 and 18 as end bytes only, empty roster and pool sets (4 + 4), the word (4),
// the working grid (6400), status 1, 10 + 10, 1, 4 and 1.
constexpr size_t kEmptyImageBytes = kLogItemAt + 2 + 8 + 4 + 6400 + 1 + 20 + 1 + 4 + 1;

// Shared helpers for the tests below. They work on the global g_battle and turn a Battle into
// image bytes and back in memory, so a test can check or patch single bytes before reading them
// again.
class BattleObject : public battle_test::BattleData {
 protected:
  // Recreating g_battle frees what the previous Battle owned, so a pointer from an earlier call
  // must not be used after the next one. Tests that need data from the old Battle take its image
  // first, since the byte vector outlives it.
  Battle* Fresh() {
    Battle_Recreate(&g_battle);
    return g_battle;
  }
  std::vector<u8> Image(Battle* b) {
    ByteSink out;
    Battle_WriteBattleImageBytes(b, &out, true);
    return out.bytes();
  }
  bool ReadImage(Battle* b, const std::vector<u8>& bytes) {
    ByteSource in(bytes);
    return Battle_ReadBattleImageBytes(b, &in);
  }
  // The Battle takes ownership of the array, and an existing log would be overwritten without
  // being freed, so call this once on a Battle that has none. Keep count below
  // kBattleImageLogCapacity, because the image also takes in the entry just past the count.
  void GiveLog(Battle* b, u16 count) {
    // The trailing parentheses zero the whole array. That gives the spare entry after the last
    // filled one known content, which the log test checks as twelve zero bytes.
    b->mapChangeLog = new MapChange[kBattleImageLogCapacity]();
    // Tiles run from 1000, so a tile tells which entry was read: entry 2 has tile 1002 and entry
    // 1998 has tile 2998.
    for (u16 i = 0; i < count; ++i)
      b->mapChangeLog[i] = MapChange{1000u + i, static_cast<u8>(i % 16), 9, 255, 64, -1};
    b->mapChangeCount = count;
  }
};

TEST_F(BattleObject, CreatedWithItsDefaults) {
  Battle* b = Fresh();
  ASSERT_NE(b, nullptr);
  const EngagementRecord& e = b->engagement;
  EXPECT_EQ(b->status, 0);
  EXPECT_STREQ(e.name, "Default");
  EXPECT_STREQ(e.description, "Default Description");
  EXPECT_EQ(e.kind, 1u);
  // The same number turns up as the image version in a written image, but the new Battle's own
  // imageVersion is a separate field that the settings file test has to set by hand.
  EXPECT_EQ(e.version, 20060511u);
  EXPECT_EQ(e.battleCount, 1);
  EXPECT_EQ(e.hasRosters, 0);
  EXPECT_STREQ(e.briefing[0], "Army Briefing\n\nNo Text Here Yet");
  EXPECT_STREQ(e.briefing[1], "OPFOR Briefing\n\nNo Text Here Yet");
  EXPECT_EQ(e.forceSource[0], -1);
  EXPECT_EQ(e.forceSource[1], -1);
  EXPECT_EQ(e.ammoLevel[0], 3u);
  EXPECT_EQ(e.ammoLevel[1], 3u);
  EXPECT_EQ(e.entryCount[0] + e.entryCount[1], 0u);
  for (FortificationSet* f : b->fortifications) EXPECT_EQ(f, nullptr);
  for (i32 t : b->replayTimes) EXPECT_EQ(t, -1);
  EXPECT_EQ(b->setupStream, nullptr);
  EXPECT_EQ(b->barrageStream, nullptr);
  EXPECT_EQ(b->ordersStream, nullptr);
  EXPECT_EQ(b->lastReplayTime, -1);
  EXPECT_EQ(b->forceSourceCode, -1);
  // With no log allocated the count is 0xFFFF, not 0, so code that loops up to the count has to
  // check for the log first.
  EXPECT_EQ(b->mapChangeCount, 0xFFFF);
  ASSERT_NE(b->rosters, nullptr);
  EXPECT_EQ(b->rosters->count(), 0);
  ASSERT_NE(b->pools, nullptr);
  EXPECT_EQ(b->pools->count(), 0);
}

// What the Battle owns goes with it: the leak sanitizer reports any of it left behind.
TEST_F(BattleObject, RecreatingFreesWhatTheOldOneOwned) {
  Battle* b = Fresh();
  // Everything assigned from here on belongs to the Battle, the open stream included, which is why
  // the test neither deletes nor closes any of it.
  b->engagement.entries[0] = new EngagementEntry[3]();
  b->engagement.entryCount[0] = 3;
  GiveLog(b, 4);
  b->holderCodes = new u8[16]();
  b->fortifications[2] = new FortificationSet;
  b->setupStream = std::fopen(File("setup.bin").c_str(), "wb");
  b->pools->Add(0);
  Battle* again = Fresh();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->pools->count(), 0);
  EXPECT_EQ(again->mapChangeLog, nullptr);
}

// Both grids get a value other than 10 beforehand, so finding 10 afterwards shows that the reset
// wrote the cells. The editor reset then runs on the same Battle, where timeLimited going from 1
// to 0 shows that it replaces what the plain reset left.
TEST_F(BattleObject, ResettingTheMapBlockClearsGridsAndLocations) {
  Battle* b = Fresh();
  b->settings.controlGrid[77] = 0;
  b->workGrid[5] = 1;
  Battle_ResetMapBlock(b);
  EXPECT_EQ(b->settings.head, 255);
  EXPECT_EQ(b->settings.word8, 3u);
  EXPECT_EQ(b->settings.timeLimited, 1);
  EXPECT_EQ(b->settings.controlGrid[77], 10);
  EXPECT_EQ(b->workGrid[5], 10);
  EXPECT_EQ(b->mapBlock.slot, -1);  // the block's first five bytes 255
  for (u8 byte : b->mapBlock.head) EXPECT_EQ(byte, 255);
  EXPECT_EQ(b->mapBlock.locations[15].x, -1);
  // Not every field of a location is reset to -1: the value goes to 0 while position and holder go
  // to -1.
  EXPECT_EQ(b->mapBlock.locations[15].value, 0);
  EXPECT_EQ(b->mapBlock.locations[15].holder, -1);
  EXPECT_EQ(b->mapBlock.mapWidth, -1);
  EXPECT_STREQ(Battle_GetMapName(b), "");
  Battle_ResetMapBlockForEditor(b);
  EXPECT_EQ(b->settings.sideWords[1][0], 2u);
  EXPECT_EQ(b->settings.sideWords[1][2], 1u);
  EXPECT_EQ(b->settings.byte42, 1);
  EXPECT_EQ(b->settings.timeLimited, 0);
}

TEST_F(BattleObject, AnImageWithoutLogOrHoldersHasOnlyTheirEndBytes) {
  Battle* b = Fresh();
  std::vector<u8> image = Image(b);
  ASSERT_EQ(image.size(), kEmptyImageBytes);
  EXPECT_EQ(At32(image, kImageVersionAt), 20060511u);
  // An absent item is its end byte 0xFF alone. The first of these two bytes stands for the log and
  // the second for the holder codes.
  EXPECT_EQ(image[kLogItemAt], 0xFF);
  EXPECT_EQ(image[kLogItemAt + 1], 0xFF);
  EXPECT_EQ(At32(image, kLogItemAt + 2), 0u);  // no rosters
  EXPECT_EQ(At32(image, kLogItemAt + 6), 0u);  // no pool copies
}

// A log of n entries is the slot byte, the count, n + 1 entries and the end byte.
TEST_F(BattleObject, TheLogIsWrittenWithItsSpareEntry) {
  Battle* b = Fresh();
  GiveLog(b, 2);
  std::vector<u8> image = Image(b);
  // The slot byte, a two-byte count and three entries of 12 bytes add 39 bytes. The end byte is
  // not added, because kEmptyImageBytes already counts it.
  ASSERT_EQ(image.size(), kEmptyImageBytes + 1 + 2 + 3 * 12);
  EXPECT_EQ(image[kLogItemAt], 0);
  EXPECT_EQ(At16(image, kLogItemAt + 1), 2);
  // Three bytes of slot and count plus one 12-byte entry lead to the second entry. Inside an entry
  // the tile is at 0, the element at 4 and the last field, -1 here, at 8.
  EXPECT_EQ(At32(image, kLogItemAt + 3 + 12), 1001u);  // the second entry's tile
  EXPECT_EQ(image[kLogItemAt + 3 + 12 + 4], 1);        // its element
  EXPECT_EQ(At32(image, kLogItemAt + 3 + 12 + 8), 0xFFFFFFFFu);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(image[kLogItemAt + 3 + 24 + i], 0) << i;
  EXPECT_EQ(image[kLogItemAt + 3 + 36], 0xFF);
}

// Sets fields across the whole image to values that differ from a new Battle's, sends them through
// a real file and compares the copy. A new image item should get a value here too, or a mistake in
// reading it may go unnoticed.
TEST_F(BattleObject, AnImageReadsBackFieldForField) {
  MakeGroupsAndPools();
  Battle* b = Fresh();
  EngagementRecord& e = b->engagement;
  std::strcpy(e.name, "Crossing at Halden");
  e.kind = 2;
  e.battleCount = 3;
  e.engagementMode = 2;
  e.hasRosters = 1;
  std::strcpy(e.briefing[1], "Hold the bridge.");
  e.sideSetting[1] = 2;
  // The fields in order are battleGroup, state, battleIndex and flag. The two entries swap -1 and
  // 0 between state and flag, so mixing up those two on reading would show. The count has to be
  // set along with the array.
  e.entries[1] = new EngagementEntry[2]{{1, 0, 1, -1}, {1, -1, 2, 0}};
  e.entryCount[1] = 2;
  e.forceSource[0] = 10;
  e.currentBattle = 1;
  e.ammoLevel[1] = 2;
  b->settings.endTime = 36000;
  // The last cell of the 6400. It is stored at offset 56 + 6399 = 6455 of the settings, right
  // before the battle number at 6456, so a grid read one cell short or long would show.
  b->settings.controlGrid[6399] = 1;
  b->settings.battleTotal = 5;
  std::strcpy(b->scenarioPath, "Data\\Battles\\Halden.scn");
  b->resultRecords[3][10] = -4;
  GiveLog(b, 3);
  b->holderCodes = new u8[16]();
  b->holderCodes[15] = 1;
  b->pools->Add(2);
  ASSERT_TRUE(b->pools->at(0)->Refresh());
  g_battleGroups[1].slots[0] = 7;
  ASSERT_EQ(b->rosters->AddRoster(1, 0, 4, 0), 0);
  ASSERT_TRUE(b->rosters->RequisitionAll());
  b->afterPools = 77;
  b->workGrid[0] = 0;
  b->status = 3;
  b->endRequest[9] = 1;
  b->playerActive[0] = 1;
  b->afterActive = 5;
  // Four different bytes, so a wrong byte order or a shifted read cannot give the same value.
  b->afterActiveWord = 0x01020304;
  b->beforeReplayTimes = 6;
  // Taken through the byte sink, while the round trip below goes through a FILE. Comparing this
  // with the copy's image at the end therefore checks that both ways agree.
  std::vector<u8> image = Image(b);

  std::FILE* file = std::fopen(File("image.bin").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(Battle_WriteBattleImage(b, file, true));
  std::fclose(file);
  // The copy needs a slot of its own, because Fresh would free b, which is still compared with the
  // copy below. The unique_ptr owns only the slot that holds the pointer, not the Battle it points
  // to.
  auto other = std::make_unique<Battle*>(nullptr);
  Battle_Recreate(other.get());
  Battle* r = *other;
  file = std::fopen(File("image.bin").c_str(), "rb");
  ASSERT_TRUE(Battle_ReadBattleImage(r, file));
  std::fclose(file);

  EXPECT_STREQ(r->engagement.name, "Crossing at Halden");
  EXPECT_EQ(r->engagement.kind, 2u);
  EXPECT_EQ(r->engagement.battleCount, 3);
  EXPECT_EQ(r->engagement.engagementMode, 2u);
  EXPECT_STREQ(r->engagement.briefing[1], "Hold the bridge.");
  EXPECT_EQ(r->engagement.sideSetting[1], 2u);
  ASSERT_EQ(r->engagement.entryCount[0], 0u);
  ASSERT_EQ(r->engagement.entryCount[1], 2u);
  EXPECT_EQ(r->engagement.entries[1][1].state, -1);
  EXPECT_EQ(r->engagement.entries[1][1].battleIndex, 2u);
  EXPECT_EQ(r->engagement.entries[1][0].flag, -1);
  EXPECT_EQ(r->engagement.forceSource[0], 10);
  EXPECT_EQ(r->engagement.currentBattle, 1u);
  EXPECT_EQ(r->engagement.ammoLevel[1], 2u);
  EXPECT_EQ(r->settings.endTime, 36000);
  EXPECT_EQ(r->settings.controlGrid[6399], 1);
  EXPECT_EQ(r->settings.battleTotal, 5);
  EXPECT_STREQ(r->scenarioPath, "Data\\Battles\\Halden.scn");
  EXPECT_EQ(r->resultRecords[3][10], -4);
  EXPECT_EQ(r->imageVersion, 20060511u);
  ASSERT_EQ(r->mapChangeCount, 3);
  EXPECT_EQ(r->mapChangeLog[2].tile, 1002u);
  EXPECT_EQ(r->mapChangeLog[2].facing, 64);
  ASSERT_NE(r->holderCodes, nullptr);
  EXPECT_EQ(r->holderCodes[15], 1);
  ASSERT_EQ(r->rosters->count(), 1);
  EXPECT_EQ(r->rosters->at(0)->side, 1);
  EXPECT_EQ(r->rosters->at(0)->battleNumber, 4u);
  ASSERT_EQ(r->pools->count(), 1);
  EXPECT_EQ(r->pools->at(0)->poolIndex, 2u);
  EXPECT_EQ(r->pools->at(0)->startTotal, b->pools->at(0)->startTotal);
  EXPECT_EQ(r->afterPools, 77u);
  EXPECT_EQ(r->workGrid[0], 0);
  EXPECT_EQ(r->status, 3);
  EXPECT_EQ(r->endRequest[9], 1);
  EXPECT_EQ(r->afterActive, 5);
  EXPECT_EQ(r->afterActiveWord, 0x01020304u);
  EXPECT_EQ(r->beforeReplayTimes, 6);
  // Nothing left out: the copy writes the same bytes.
  EXPECT_EQ(Image(r), image);
  // Battle_Destroy releases what the copy owns and delete frees the object itself. Nothing else
  // does either, since this Battle was never g_battle.
  Battle_Destroy(r);
  delete r;
}

// A full log and one whose count says 2500 (all 2501 entries there) keep 1999 entries; the
// items after the log still line up.
TEST_F(BattleObject, ALongLogIsCutTo1999Entries) {
  for (u16 stored : {u16{2000}, u16{2500}}) {
    Battle* b = Fresh();
    // A count of 2000 writes 2001 entries, so the reader has to pass over 2 entries beyond the
    // 1999 it keeps. In the 2500 case it has to pass over 502.
    GiveLog(b, 2000);
    b->holderCodes = new u8[16]();
    b->holderCodes[0] = 7;
    std::vector<u8> image = Image(b);
    if (stored == 2500) {
      // 500 more entries after the count, the spare one already there.
      battle_test::Put16(&image, kLogItemAt + 1, 2500);
      // The insertion point is just before the log's end byte, after 3 bytes of slot and count and
      // 2001 entries. The 500 added entries make 2501, one more than the patched count, as the
      // format requires.
      image.insert(image.begin() + static_cast<long>(kLogItemAt + 3 + 2001 * 12), 500 * 12, u8{0xAB});
    }
    // This frees b; only the image vector carries its data on.
    Battle* r = Fresh();
    ASSERT_TRUE(ReadImage(r, image)) << stored;
    EXPECT_EQ(r->mapChangeCount, 1999) << stored;
    EXPECT_EQ(r->mapChangeLog[1998].tile, 2998u) << stored;
    ASSERT_NE(r->holderCodes, nullptr);
    // The holder item follows the log directly, so reading 7 here shows that the surplus entries
    // were skipped to the exact byte.
    EXPECT_EQ(r->holderCodes[0], 7) << stored;
  }
}

// One byte to spoil in an otherwise good image. PrintTo makes the test framework show the case's
// name instead of the raw bytes of the struct.
struct SlotCase {
  const char* name;
  bool log;        // the log item, else the holder item
  size_t at;       // from the item's start
  u8 value;
  friend void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }
};

class BattleImageSlots : public BattleObject, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(BattleImageSlots, AnyOtherSlotOrAMissingEndByteIsRefused) {
  const SlotCase& c = GetParam();
  Battle* b = Fresh();
  GiveLog(b, 1);
  b->holderCodes = new u8[16]();
  std::vector<u8> image = Image(b);
  // A log of one entry takes 1 slot byte, 2 count bytes, 2 entries of 12 with the spare one, and 1
  // end byte: 28 in all, so the holder item starts at 15480. It holds a slot byte and 16 codes,
  // which puts its end byte at 17.
  const size_t holderItemAt = kLogItemAt + 1 + 2 + 2 * 12 + 1;
  // The untouched image has to load first, so that the refusal below can only come from the one
  // changed byte.
  ASSERT_TRUE(ReadImage(Fresh(), image));
  image[(c.log ? kLogItemAt : holderItemAt) + c.at] = c.value;
  EXPECT_FALSE(ReadImage(Fresh(), image));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BattleImageSlots,
    ::testing::Values(SlotCase{"LogSlot1", true, 0, 1}, SlotCase{"LogSlot254", true, 0, 254},
                      SlotCase{"LogEndByte0", true, 1 + 2 + 24, 0},
                      SlotCase{"HolderSlot1", false, 0, 1},
                      SlotCase{"HolderEndByte0", false, 17, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleObject, AnOlderImageLoadsWithMinusOne) {
  Battle* b = Fresh();
  std::vector<u8> image = Image(b);
  WriteWholeFile(File("current.btl"), image);
  // The two files differ in the version alone, one below the current number, so the different
  // results come from that field.
  Put32(&image, kImageVersionAt, 20060510);
  WriteWholeFile(File("older.btl"), image);
  // The image was taken while the status was 0, so finding 0 after the load shows that the file's
  // value replaced this one.
  b->status = 4;
  // Without a scenario every victory value is 0 after a load.
  for (i32& v : g_victoryValues) v = 77;
  EXPECT_EQ(Battle_LoadBattleFile(b, File("current.btl").c_str()), 1);
  for (i32 v : g_victoryValues) EXPECT_EQ(v, 0);
  EXPECT_EQ(b->status, 0);
  EXPECT_EQ(Battle_LoadBattleFile(b, File("older.btl").c_str()), -1);
  // The result is -1, yet the older version number has already been stored in the Battle.
  EXPECT_EQ(b->imageVersion, 20060510u);
}

TEST_F(BattleObject, ADamagedBattleFileIsNamedInAWarning) {
  Battle* b = Fresh();
  std::vector<u8> image = Image(b);
  // A single missing byte at the very end is enough for the file to count as damaged.
  image.pop_back();
  WriteWholeFile(File("short.btl"), image);
  const std::string path = File("short.btl").string();
  EXPECT_EQ(Battle_LoadBattleFile(b, path.c_str()), -1);
  ASSERT_EQ(run_.BoxTexts().size(), 1u);
  EXPECT_EQ(run_.BoxTexts()[0], "The battle file " + path + " is damaged.");
}

TEST_F(BattleObject, AMissingBattleFileIsTheOpenError) {
  Battle* b = Fresh();
  const std::string path = File("nowhere.btl").string();
  EXPECT_EQ(Battle_LoadBattleFile(b, path.c_str()), -1);
  ASSERT_FALSE(run_.BoxTexts().empty());
  EXPECT_EQ(run_.BoxTexts().back(), "The file " + path + " could not be opened.");
}

TEST_F(BattleObject, TheScenarioRecordOfASeveralBattleEngagementIsEmpty) {
  Battle* b = Fresh();
  BattleScenario scenario;
  // The scenario is a local, so the global must get its old value back before the test ends. Only
  // EXPECT checks stand in between, and as they do not leave the function on failure, the restore
  // is reached.
  BattleScenario* saved = g_battleScenario;
  g_battleScenario = &scenario;
  b->engagement.kind = 2;
  EXPECT_EQ(Battle_WriteScenarioFile(b, File("kind2.scn").c_str()), 1);
  EXPECT_EQ(g_pendingHooks, "");
  b->engagement.kind = 1;
  EXPECT_EQ(Battle_WriteScenarioFile(b, File("kind1.scn").c_str()), 1);
  g_battleScenario = saved;
  EXPECT_TRUE(std::filesystem::exists(File("kind2.scn")));
  EXPECT_EQ(std::filesystem::file_size(File("kind2.scn")), 0u);
  // Head 320, map 24, locations 576, terminator 16, points 644, supports 96, settings
  // 17, paths 520, text flags 2 and a roster set of none, 4.
  EXPECT_EQ(std::filesystem::file_size(File("kind1.scn")), 2219u);
}

// The settings block as stored: every named field at its offset.
TEST_F(BattleObject, TheSettingsFileHoldsTheBlockAtItsOffsets) {
  std::vector<u8> bytes(6464, 0);
  bytes[0] = 255;
  Put32(&bytes, 8, 3);
  // The three words of side 0 fill offsets 12 to 23 and those of side 1 start at 24, so its second
  // word is at 28.
  Put32(&bytes, 12 + 4 * 4, 9);  // side 1's second word
  bytes[36 + 3 + 2] = 6;          // side 1's third byte
  bytes[43] = 1;
  bytes[45] = 2;
  Put32(&bytes, 48, 18000);
  // The grid is stored column by column with 40 cells each, so cell (5, 3) is index 203 and lies
  // at offset 259.
  bytes[56 + 5 * 40 + 3] = 1;     // cell (5, 3)
  battle_test::Put16(&bytes, 6456, 2);
  battle_test::Put16(&bytes, 6458, 4);
  Put32(&bytes, 6460, 1);
  WriteWholeFile(File("settings.bin"), bytes);
  Battle* b = Fresh();
  BattleSettings s{};
  // The function gets no Battle, yet its result follows the imageVersion of g_battle: the same
  // file is refused here and accepted once the version is set.
  EXPECT_EQ(Battle_ReadSettingsFile(&s, File("settings.bin").c_str()), -1);  // no image read yet
  b->imageVersion = 20060511;
  ASSERT_EQ(Battle_ReadSettingsFile(&s, File("settings.bin").c_str()), 1);
  EXPECT_EQ(s.head, 255);
  EXPECT_EQ(s.word8, 3u);
  EXPECT_EQ(s.sideWords[1][1], 9u);
  EXPECT_EQ(s.sideBytes[1][2], 6);
  EXPECT_EQ(s.timeLimited, 1);
  EXPECT_EQ(s.beatenGrace, 2);
  EXPECT_EQ(s.endTime, 18000);
  EXPECT_EQ(s.controlGrid[5 * kControlGridRows + 3], 1);
  EXPECT_EQ(s.battleNumber, 2);
  EXPECT_EQ(s.battleTotal, 4);
  EXPECT_EQ(s.flag, 1u);
  std::vector<u8> again(6464);
  Battle_WriteSettings(s, again.data());
  EXPECT_EQ(again, bytes);
  // The version is still the accepted one, so the refusal is down to the missing byte.
  bytes.pop_back();
  WriteWholeFile(File("short.bin"), bytes);
  EXPECT_EQ(Battle_ReadSettingsFile(&s, File("short.bin").c_str()), -1);
}

// An engagement kind with both sides' sources and the result expected for side 1. A source of 1
// gives 1, 0 gives 2, and -1 or 10 gives 3. Kind 1 looks at side 0's source even when asked about
// side 1, and kind 2 with a battle number set gives 0 whatever the source.
struct ForceCase {
  const char* name;
  u32 kind;
  i8 source0, source1;
  u16 battleNumber;
  i32 side1Result;  // Battle_SideForceSource for side 1
  friend void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }
};

class ForceSources : public BattleObject, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceSources, SideForceSource) {
  const ForceCase& c = GetParam();
  Battle* b = Fresh();
  b->engagement.kind = c.kind;
  b->engagement.forceSource[0] = c.source0;
  b->engagement.forceSource[1] = c.source1;
  b->settings.battleNumber = c.battleNumber;
  EXPECT_EQ(Battle_SideForceSource(&g_battle, 1), c.side1Result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForceSources,
    ::testing::Values(ForceCase{"Kind1IgnoresTheBattleNumberAndTakesSide0", 1, 1, 0, 3, 1},
                      ForceCase{"Kind1Source0", 1, 0, 1, 0, 2},
                      ForceCase{"Kind1None", 1, -1, 1, 0, 3},
                      ForceCase{"Kind2WithABattleNumber", 2, 1, 1, 1, 0},
                      ForceCase{"Kind2OwnSide", 2, 1, 0, 0, 2},
                      ForceCase{"Kind3Ten", 3, 1, 10, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// forceSource is a signed byte: -1 is the byte 255 and names no side.
TEST_F(BattleObject, FirstSideWithForceReadsTheByteUnsigned) {
  // Side 1's source stays 0 throughout, so only side 0's byte changes the answer. Read unsigned,
  // -1 becomes 255 and side 0 is passed over, while 0 and 10 both select it.
  EngagementRecord e{};
  e.forceSource[0] = -1;
  EXPECT_EQ(Battle_FirstSideWithForce(e), 1);
  e.forceSource[0] = 0;
  EXPECT_EQ(Battle_FirstSideWithForce(e), 0);
  e.forceSource[0] = 10;
  EXPECT_EQ(Battle_FirstSideWithForce(e), 0);
}

// Starts from a valid engagement and breaks one thing at a time, mostly putting the previous value
// back first, so that each refusal has a single cause.
TEST_F(BattleObject, EngagementValidity) {
  MakeGroupsAndPools();
  EngagementRecord e{};
  Battle_SetEngagementDefaults(&e);
  e.hasRosters = 1;
  e.battleCount = 2;
  e.currentBattle = 3;
  // With currentBattle 3 and battleCount 2 the allowed battle indexes are 3 and 4, and the two
  // entries sit on these limits. The flag of 5 is not refused but changed to -1 in place, so the
  // check writes to the entries it is given.
  EngagementEntry army[1] = {{0, 0, 4, 5}};
  EngagementEntry opfor[1] = {{1, -1, 3, 0}};
  e.entries[0] = army;
  e.entries[1] = opfor;
  e.entryCount[0] = e.entryCount[1] = 1;
  EXPECT_TRUE(Battle_IsValidEngagement(&e));
  EXPECT_EQ(army[0].flag, -1);  // set right on the way
  army[0].battleIndex = 5;      // past currentBattle + battleCount - 1
  EXPECT_FALSE(Battle_IsValidEngagement(&e));
  army[0].battleIndex = 3;
  opfor[0].battleGroup = 0;     // an Army group on the OPFOR side
  EXPECT_FALSE(Battle_IsValidEngagement(&e));
  opfor[0].battleGroup = 2;     // no such group
  EXPECT_FALSE(Battle_IsValidEngagement(&e));
  opfor[0].battleGroup = 1;
  e.forceSource[1] = 11;
  EXPECT_FALSE(Battle_IsValidEngagement(&e));
  e.forceSource[1] = 10;
  e.entryCount[1] = 0;
  EXPECT_FALSE(Battle_IsValidEngagement(&e));
}

}  // namespace

namespace {

// The first argument picks the rule: kind 1 needs some text, kind 2 accepts 159 but not 160, kind
// 3 refuses 0, and kind 4 accepts 3 but neither 4 nor an empty text. Kind 5 accepts an empty text.
TEST_F(BattleObject, FieldTextsByKind) {
  EXPECT_FALSE(Battle_IsValidField(1, ""));
  EXPECT_TRUE(Battle_IsValidField(1, "Halden"));
  EXPECT_TRUE(Battle_IsValidField(2, "159"));
  EXPECT_FALSE(Battle_IsValidField(2, "160"));
  EXPECT_FALSE(Battle_IsValidField(3, "0"));
  EXPECT_TRUE(Battle_IsValidField(3, "1"));
  EXPECT_TRUE(Battle_IsValidField(4, "3"));
  EXPECT_FALSE(Battle_IsValidField(4, "4"));
  EXPECT_FALSE(Battle_IsValidField(4, ""));
  EXPECT_TRUE(Battle_IsValidField(5, ""));
}

// The result is a position in the side's list, not the id. When an id occurs twice the lower
// position wins, and an unknown id or a side of 2 gives -1.
TEST_F(BattleObject, TeamTypeById) {
  EXPECT_EQ(Battle_FindTeamType(0, 9), 3);  // Mortar Team
  EXPECT_EQ(Battle_FindTeamType(1, 7), 0);  // the first of the two
  EXPECT_EQ(Battle_FindTeamType(1, 99), -1);
  EXPECT_EQ(Battle_FindTeamType(2, 7), -1);
}

}  // namespace

namespace {

// Only a Battle made while a scenario is current starts from the reset map block.
TEST_F(BattleObject, WithAScenarioTheMapBlockStartsReset) {
  EXPECT_EQ(Fresh()->settings.controlGrid[0], 0);
  BattleScenario scenario;
  BattleScenario* saved = g_battleScenario;
  g_battleScenario = &scenario;
  Battle* b = Fresh();
  // Put back at once, since the scenario is a local; the Battle has already taken its starting
  // values by then.
  g_battleScenario = saved;
  EXPECT_EQ(b->settings.controlGrid[0], 10);
  EXPECT_EQ(b->settings.head, 255);
  EXPECT_EQ(b->mapBlock.points[0].x, -1);
  EXPECT_EQ(b->mapChangeCount, 0xFFFF);
}

}  // namespace
