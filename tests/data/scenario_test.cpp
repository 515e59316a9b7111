// The scenario file and BattleScenario: sizes and offsets worked out from the item list,
// reading back, the named points, old heads, partial reads and broken files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/battle_fixture.h"
#include "data/scenario.h"

namespace {

using namespace battle_test;

// Item offsets of a file without control cells and without texts: head 320, map 24,
// locations 16 x 36 = 576 (to 920), the terminator 16 (to 936), the point count 4, the
// points 16 x 40 = 640 (to 1580), four supports of 24 (to 1676), then the settings words.
constexpr size_t kMapAt = 320;
// 320 + 24. A location takes 36 bytes with its value at +8, so the second one's value is at 344 +
// 36 + 8 = 388.
constexpr size_t kLocationsAt = 344;
// With no cells the terminator stands here. Each cell adds 16 bytes in front of it, so every
// offset below moves on by 16 a cell; the constants hold for a file without cells.
constexpr size_t kCellsAt = 920;
constexpr size_t kPointCountAt = 936;
// A point is x at +0, y at +4 and 32 bytes of name.
constexpr size_t kPointsAt = 940;
// A side's support is three words, count, second and minutes, hence the 12 bytes between the
// sides.
constexpr size_t kPlaneAt = 1580;   // side 0; side 1 at 1592
constexpr size_t kCasAt = 1604;
constexpr size_t kOnCallAt = 1628;
constexpr size_t kMortarAt = 1652;
constexpr size_t kTimeLimitAt = 1676;
constexpr size_t kSetupTimeAt = 1680;
constexpr size_t kExtraAt = 1684;
constexpr size_t kStartModeAt = 1688;
constexpr size_t kModeAt = 1689;
constexpr size_t kFlagsAt = 1690;
// Two bytes, one a side, so the paths begin at 1693.
constexpr size_t kOnCallFlagAt = 1691;
constexpr size_t kPathsAt = 1693;       // 2 x 260, to 2213
constexpr size_t kTextFlagsAt = 2213;
constexpr size_t kRostersAt = 2215;     // without texts; with them 2215 + 40840
// 1 + 4 + 65352 + 20 + 2 + 4 = 65383.
constexpr size_t kRosterBytes = 65383;  // u8, u32, 65352, five u32, two u8, u32
// Within a roster: the set-up record at +5; soldier entry 0's type at +5 + 4 + 26; team
// entry 0 at +5 + 63428, its type at +4 + 32; the record's soldier count at +5 + 62160;
// the ammunition level after the record, group and pool copy: +5 + 65352 + 8.
constexpr size_t kSoldierTypeInRoster = 35;
constexpr size_t kTeamTypeInRoster = 63469;
constexpr size_t kSoldierCountInRoster = 62165;
constexpr size_t kAmmoLevelInRoster = 65365;

// Fill, Bytes and Read make a round trip in memory. Tests change single bytes between Bytes and
// Read, or write them to a file where the function under test wants a path or a FILE.
class ScenarioFile : public BattleData {
 protected:
  void SetUp() override {
    BattleData::SetUp();
    // Comes after the base set-up, so the groups and pools stand before a test adds rosters or
    // reads them.
    MakeGroupsAndPools();
  }

  // Every field away from its default, two rosters, no control cells and no texts.
  static void Fill(BattleScenario* s) {
    EngagementHead head{};
    std::strcpy(head.name, "Velmont Meeting");
    std::strcpy(head.description, "Two forces meet at the bridge");
    head.kind = 1;
    // Must be the current version: the head starts zeroed, and Write gives no bytes at all for an
    // older one.
    head.version = kScenarioVersion;
    s->SetHead(head);
    s->SetMapName("VelmontCrossing");
    // In order: x, y, value, name, holder. The two holders, -1 and 7, differ so that a lost field
    // shows.
    VictoryLocation bridge{20, 9, 150, "Bridge", -1};
    VictoryLocation village{12, 8, 100, "Village", 7};
    s->AddVictoryLocation(bridge);
    s->AddVictoryLocation(village);
    s->SetNamedPoint("Hill 112", 3, 4);
    s->SetNamedPoint("Farm", 16, 11);
    // Each kind of support is set for one side only and with its own numbers, so a mix-up of
    // kinds, sides or words changes a value the tests check. The other side stays at zero.
    s->SetPlaneSupport(1, 2, 3, 0);
    s->SetCasSupport(4, 5, 6, 1);
    s->SetOnCallSupport(7, 8, 9, 0);
    s->SetMortarSupport(10, 11, 12, 1);
    s->SetTimeLimit(24000);
    s->SetSetupTime(0xFFFFFFFF);
    s->SetExtraWord(77);
    s->SetStartMode(3);
    // Wider than the single byte the file gives it: 0x34 is stored, 0x12 is not.
    s->SetMode(0x1234);
    s->SetFlagsByte(5);
    s->SetOnCallFlag(1, 1);
    s->SetSidePath(0, "Games\\OpOrders\\Army\\Meeting.txt");
    s->SetSidePath(1, "Games\\OpOrders\\OPFOR\\Meeting.txt");
    RosterSet& rosters = s->GetRosterSet();
    // ASSERT macros need a function that returns void, so Fill has to stay one.
    ASSERT_EQ(rosters.AddRoster(0, 0, 0, 0), 0);
    ASSERT_EQ(rosters.AddRoster(1, 1, 0, 0), 1);
    // Type 0 for side 0 and type 2 for side 1; the different numbers show that each roster comes
    // back in its own place.
    ASSERT_GE(SCN_AddSetupTeam(0, 0, &rosters.at(0)->setup, 0), 0);
    ASSERT_GE(SCN_AddSetupTeam(2, 1, &rosters.at(1)->setup, 0), 0);
  }

  static std::vector<u8> Bytes(BattleScenario* s) {
    ByteSink out;
    s->Write(&out);
    return out.bytes();
  }

  // The head and then the body of `bytes`; false where either is refused.
  static bool Read(const std::vector<u8>& bytes, BattleScenario* s, bool full = true) {
    ByteSource in(bytes);
    EngagementHead head{};
    // A refused head returns before SetHead, so the scenario keeps the head it had. The body is
    // read from where the head ended, so the two reads cannot change places.
    if (!SCN_ReadHead(&in, &head)) return false;
    s->SetHead(head);
    return s->ReadBody(&in, full);
  }
};

TEST_F(ScenarioFile, TwoRostersWithoutCellsOrTextsTakeTheirItemSizes) {
  BattleScenario s;
  Fill(&s);
  const std::vector<u8> b = Bytes(&s);
  ASSERT_EQ(b.size(), 132985u);  // 2215, the roster count 4 and two rosters of 65383
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[kMapAt])), "VelmontCrossing");
  // Record 1 starts 36 bytes on, and its value follows x and y.
  EXPECT_EQ(At32(b, kLocationsAt + 36 + 8), 100u);  // the village's value
  // The terminator is a first word of all ones and twelve zero bytes.
  EXPECT_EQ(At32(b, kCellsAt), 0xFFFFFFFFu);
  for (size_t i = kCellsAt + 4; i < kPointCountAt; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(At32(b, kPointCountAt), 2u);
  EXPECT_EQ(At32(b, kPointsAt + 40 + 4), 11u);  // the farm's y
  EXPECT_EQ(At32(b, kPlaneAt), 1u);
  EXPECT_EQ(At32(b, kCasAt + 12 + 8), 6u);      // side 1's minutes
  EXPECT_EQ(At32(b, kOnCallAt + 4), 8u);
  EXPECT_EQ(At32(b, kMortarAt + 12), 10u);
  EXPECT_EQ(At32(b, kTimeLimitAt), 24000u);
  EXPECT_EQ(At32(b, kSetupTimeAt), 0xFFFFFFFFu);
  EXPECT_EQ(At32(b, kExtraAt), 77u);
  EXPECT_EQ(b[kStartModeAt], 3);
  EXPECT_EQ(b[kModeAt], 0x34);  // the low byte only
  EXPECT_EQ(b[kFlagsAt], 5);
  EXPECT_EQ(b[kOnCallFlagAt], 0);
  EXPECT_EQ(b[kOnCallFlagAt + 1], 1);
  // The text before the side's name, Games\OpOrders\, is 5 + 1 + 8 + 1 = 15 characters long.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[kPathsAt + 260 + 15]), 5), "OPFOR");
  EXPECT_EQ(b[kTextFlagsAt], 0);
  EXPECT_EQ(b[kTextFlagsAt + 1], 0);
  EXPECT_EQ(At32(b, kRostersAt), 2u);
  EXPECT_EQ(b[kRostersAt + 4 + kRosterBytes], 1);  // the second roster's side
}

TEST_F(ScenarioFile, ReadsBackFieldForField) {
  BattleScenario s;
  Fill(&s);
  BattleScenario r;
  // Sets the high byte beforehand, to show that reading leaves it: 0xAB00 with 0x34 read in
  // becomes 0xAB34.
  r.SetMode(0xAB00);
  ASSERT_TRUE(Read(Bytes(&s), &r));
  EXPECT_STREQ(r.GetHead().name, "Velmont Meeting");
  EXPECT_STREQ(r.GetHead().description, "Two forces meet at the bridge");
  EXPECT_EQ(r.GetVersion(), kScenarioVersion);
  EXPECT_STREQ(r.GetMapName(), "VelmontCrossing");
  VictoryLocation v[16];
  ASSERT_EQ(r.GetVictoryLocations(v, 16), 2);
  EXPECT_EQ(v[0].x, 20);
  EXPECT_EQ(v[0].value, 150);
  EXPECT_STREQ(v[1].name, "Village");
  EXPECT_EQ(v[1].holder, 7);
  EXPECT_EQ(r.NamedPointCount(), 2);
  EXPECT_STREQ(r.GetNamedPointAt(16, 11).name, "Farm");
  u32 count = 0, second = 0, minutes = 0;
  r.GetPlaneSupport(&count, &second, &minutes, 0);
  // One sum checks three values, each in its own decimal place: 1 + 2 * 10 + 3 * 100 = 321.
  // Swapped words would give another number.
  EXPECT_EQ(count + second * 10 + minutes * 100, 321u);
  r.GetCasSupport(&count, &second, &minutes, 1);
  EXPECT_EQ(count + second * 10 + minutes * 100, 654u);
  r.GetOnCallSupport(&count, &second, &minutes, 0);
  EXPECT_EQ(count + second * 10 + minutes * 100, 987u);
  r.GetMortarSupport(&count, &second, &minutes, 1);
  // These values have two digits, so each gets two places: 10 + 11 * 100 + 12 * 10000 = 121110.
  EXPECT_EQ(count + second * 100 + minutes * 10000, 121110u);
  r.GetMortarSupport(&count, &second, &minutes, 0);
  // Side 0 was never given mortars, so this also shows that side 1's values did not land here.
  EXPECT_EQ(count + second + minutes, 0u);
  EXPECT_EQ(r.GetTimeLimit(), 24000u);
  EXPECT_EQ(r.GetSetupTime(), 0xFFFFFFFFu);
  EXPECT_EQ(r.GetExtraWord(), 77u);
  EXPECT_EQ(r.GetStartMode(), 3);
  EXPECT_EQ(r.GetMode(), 0xAB34u);  // the reader fills the low byte only
  EXPECT_EQ(r.GetFlagsByte(), 5);
  EXPECT_EQ(r.GetOnCallFlag(0), 0);
  EXPECT_EQ(r.GetOnCallFlag(1), 1);
  EXPECT_STREQ(r.GetSidePath(1), "Games\\OpOrders\\OPFOR\\Meeting.txt");
  EXPECT_FALSE(r.AnySideTextFlag());
  const RosterSet& rosters = r.GetRosterSet();
  ASSERT_EQ(rosters.count(), 2);
  EXPECT_EQ(rosters.at(1)->side, 1);
  EXPECT_EQ(rosters.at(1)->setup.teams[0].teamType, 2);
  EXPECT_EQ(rosters.at(0)->setup.soldierCount, 1);
  // And what was read writes the same bytes again.
  EXPECT_EQ(Bytes(&r), Bytes(&s));
}

TEST_F(ScenarioFile, AnOpforParagraphAddsBothSidesTexts) {
  BattleScenario s;
  Fill(&s);
  s.SetText(1, 2, "Enemy forces are expected from the east.");
  const std::vector<u8> b = Bytes(&s);
  // Five paragraphs a side. One side with text is enough for both sides' ten to be stored, though
  // side 0's flag stays 0.
  ASSERT_EQ(b.size(), 173825u);  // 132985 + 10 paragraphs of 4084
  EXPECT_EQ(b[kTextFlagsAt], 0);  // side 0's paragraphs are all empty
  EXPECT_EQ(b[kTextFlagsAt + 1], 1);
  // Side 0's five paragraphs, then side 1's: paragraph 2 of side 1 is the eighth.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[kRostersAt + 7 * 4084])),
            "Enemy forces are expected from the east.");
  // The roster count follows the texts, so it lies 10 * 4084 = 40840 bytes later than in a file
  // without them.
  EXPECT_EQ(At32(b, kRostersAt + 40840), 2u);
  BattleScenario r;
  ASSERT_TRUE(Read(b, &r));
  EXPECT_STREQ(r.GetText(1, 2), "Enemy forces are expected from the east.");
  EXPECT_EQ(r.GetSideTextFlag(0), 0);
  EXPECT_EQ(r.GetSideTextFlag(1), 1);
}

TEST_F(ScenarioFile, NamedPointsRefuseLongNamesAndASeventeenthAndHoldNoNegatives) {
  BattleScenario s;
  // One character over the limit of 32: the point is refused with -1 and the count does not
  // change.
  EXPECT_EQ(s.SetNamedPoint(std::string(33, 'n').c_str(), 1, 1), -1);
  EXPECT_EQ(s.NamedPointCount(), 0);
  // The return value is the point's index. The negative x is stored as 0, so Ridge stands at (0,
  // 7), which is the place the next name replaces.
  EXPECT_EQ(s.SetNamedPoint("Ridge", -5, 7), 0);
  EXPECT_EQ(s.GetNamedPoint(0).x, 0);
  EXPECT_EQ(s.GetNamedPoint(0).y, 7);
  EXPECT_EQ(s.SetNamedPoint("Ridge Top", 0, 7), 0);  // the same place is replaced
  EXPECT_STREQ(s.GetNamedPoint(0).name, "Ridge Top");
  // Fills indexes 1 to 15 at (1, 0) to (15, 0); with Ridge at index 0 that makes 16, and the next
  // new place finds no room.
  for (i32 i = 1; i < 16; ++i) EXPECT_EQ(s.SetNamedPoint("P", i, 0), i);
  EXPECT_EQ(s.SetNamedPoint("Seventeenth", 40, 0), -1);
  // An index past the last point answers with a point whose x is -1.
  EXPECT_EQ(s.GetNamedPoint(16).x, -1);
  EXPECT_TRUE(s.RemoveNamedPoint(1, 0));
  EXPECT_EQ(s.NamedPointCount(), 15);
  EXPECT_EQ(s.GetNamedPoint(1).x, 2);  // the later points moved down
  // Removing a place that has no point counts as success too.
  EXPECT_TRUE(s.RemoveNamedPoint(99, 99));
  // A name of 32 characters fills its field and still reads back whole.
  const std::string longest(32, 'L');
  EXPECT_EQ(s.SetNamedPoint(longest.c_str(), 9, 9), 15);
  BattleScenario r;
  ASSERT_TRUE(Read(Bytes(&s), &r));
  // The stored name field is 32 bytes, so a name this long leaves no room in the file for a
  // terminator; reading must supply one.
  EXPECT_EQ(std::string(r.GetNamedPointAt(9, 9).name), longest);
}

TEST_F(ScenarioFile, AHeadOlderThanEveryReaderIsRefused) {
  BattleScenario s;
  Fill(&s);
  std::vector<u8> b = Bytes(&s);
  // The version is the last word of the 320-byte head, and 20060227 is one below the oldest
  // version whose head can be read.
  Put32(&b, 316, 20060227);
  WriteWholeFile(File("old"), b);
  std::FILE* file = std::fopen(File("old").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  BattleScenario r;
  EXPECT_FALSE(r.ReadHead(file));
  // With its head refused the scenario does not read a body from the same file either.
  EXPECT_FALSE(r.ReadBody(file, true));
  std::fclose(file);
  Battle battle{};
  Battle_Construct(&battle);
  BattleScenario* saved = g_battleScenario;
  g_battleScenario = &r;
  // A refused file gives 0; a file that cannot be opened gives -1.
  EXPECT_EQ(Battle_LoadEngagement(File("old").c_str(), &battle, true), 0);
  g_battleScenario = saved;
  // The head alone: 20060228 is readable but not current.
  EngagementRecord record{};
  EXPECT_EQ(Battle_ReadEngagementHead(File("old").c_str(), &record), -1);
  Put32(&b, 316, 20060228);
  WriteWholeFile(File("older"), b);
  EXPECT_EQ(Battle_ReadEngagementHead(File("older").c_str(), &record), -1);
  // The name is there although the call gave -1, so that result does not mean the record was left
  // empty.
  EXPECT_STREQ(record.name, "Velmont Meeting");
  Put32(&b, 316, 20060511);
  WriteWholeFile(File("current"), b);
  EXPECT_EQ(Battle_ReadEngagementHead(File("current").c_str(), &record), 1);
  Battle_Destroy(&battle);
  // And an old scenario writes nothing at all.
  EngagementHead head = s.GetHead();
  // One below the current version is enough for Write to give no bytes.
  head.version = 20060510;
  s.SetHead(head);
  EXPECT_TRUE(Bytes(&s).empty());
}

TEST_F(ScenarioFile, WithoutFullTheCellsAreSkippedAndTheRestRead) {
  BattleScenario s;
  Fill(&s);
  s.SetControlCell(0, 2, 3);
  s.SetControlCell(1, 20, 10);
  // The cell keeps its node and its place at the front, so there are two cells, not three, and
  // code 10 is written first.
  s.SetControlCell(10, 2, 3);  // the same cell again: its code changes
  const std::vector<u8> b = Bytes(&s);
  ASSERT_EQ(b.size(), 132985u + 2 * 16);
  EXPECT_EQ(b[kCellsAt], 10);
  // A cell is its code at +0, x at +4 and y at +8.
  EXPECT_EQ(At32(b, kCellsAt + 4), 2u);
  EXPECT_EQ(At32(b, kCellsAt + 16 + 8), 10u);

  BattleScenario full;
  ASSERT_TRUE(Read(b, &full));
  EXPECT_TRUE(full.HasControlCell(10, 2, 3));
  EXPECT_TRUE(full.HasControlCell(1, 20, 10));
  EXPECT_FALSE(full.HasControlCell(0, 2, 3));

  BattleScenario part;
  part.SetControlCell(0, 1, 1);  // a list left from before is emptied
  // With full false the cells still have to be stepped over up to the terminator, or the points
  // and settings after them would be read from the wrong place.
  ASSERT_TRUE(Read(b, &part, false));
  EXPECT_EQ(part.GetControlCells(), nullptr);
  EXPECT_EQ(part.GetTimeLimit(), 24000u);
  EXPECT_EQ(part.NamedPointCount(), 2);
  EXPECT_EQ(part.GetRosterSet().count(), 2);
}

// A file may list any number of cells: 300,000 distinct ones read in linear time (a
// search of the list for each takes hours), repeats keep one node with the last code.
TEST_F(ScenarioFile, ManyControlCellsReadWithoutASearchEach) {
  BattleScenario s;
  std::vector<u8> b = Bytes(&s);
  std::vector<u8> cells;
  // Builds one stored cell, low bytes first. Only one byte of y is written, so y must stay below
  // 256.
  auto cell = [&cells](u8 code, u32 x, u32 y) {
    const u8 record[16] = {code, 0, 0, 0, static_cast<u8>(x), static_cast<u8>(x >> 8),
                           static_cast<u8>(x >> 16), static_cast<u8>(x >> 24), static_cast<u8>(y),
                           0, 0, 0, 0, 0, 0, 0};
    cells.insert(cells.end(), record, record + 16);
  };
  for (u32 i = 0; i < 300000; ++i) cell(1, i, 7);
  // Cells 5 and 299999 come a second time with new codes: 300,002 records must leave 300,000
  // nodes.
  cell(0, 5, 7);
  cell(10, 299999, 7);
  // Goes in front of the terminator already at kCellsAt, so the list still ends properly and the
  // rest of the file only moves back.
  b.insert(b.begin() + kCellsAt, cells.begin(), cells.end());
  BattleScenario r;
  ASSERT_TRUE(Read(b, &r));
  size_t n = 0;
  const ControlCell* last = nullptr;
  for (const ControlCell* c = r.GetControlCells(); c; c = c->next, ++n) last = c;
  EXPECT_EQ(n, 300000u);
  ASSERT_NE(last, nullptr);
  // The repeated cells were changed in place. Had they been added again, the walk would have
  // counted more nodes, though x here would be the same.
  EXPECT_EQ(last->x, 299999u);
  EXPECT_EQ(last->code, 10);
  EXPECT_EQ(r.GetControlCells()->next->code, 1);
  EXPECT_TRUE(r.HasControlCell(0, 5, 7));
}

TEST_F(ScenarioFile, ControlCellsAreAListInTheOrderTheyCame) {
  BattleScenario s;
  s.SetControlCell(0, 1, 1);
  s.SetControlCell(1, 2, 1);
  s.SetControlCell(10, 3, 1);
  // Takes out the middle node: the first must then link to the third. Removing (7, 7), which was
  // never set, changes nothing.
  s.RemoveControlCell(2, 1);
  s.RemoveControlCell(7, 7);
  ASSERT_NE(s.GetControlCells(), nullptr);
  EXPECT_EQ(s.GetControlCells()->x, 1u);
  ASSERT_NE(s.GetControlCells()->next, nullptr);
  EXPECT_EQ(s.GetControlCells()->next->x, 3u);
  EXPECT_EQ(s.GetControlCells()->next->next, nullptr);
  EXPECT_EQ(s.FindControlCell(2, 1), nullptr);
  s.FreeControlCells();
  EXPECT_EQ(s.GetControlCells(), nullptr);
}

TEST_F(ScenarioFile, AnUnusedLocationBeforeAUsedOneLosesNothing) {
  BattleScenario s;
  Fill(&s);
  // Clearing takes the locations out of use but leaves their names: record 1 still reads back as
  // Village once its value is set again.
  s.ClearVictoryLocations();
  EXPECT_EQ(s.VictoryLocationCount(), 0);
  std::vector<u8> b = Bytes(&s);
  Put32(&b, kLocationsAt + 36 + 8, 120);  // only record 1 is used
  BattleScenario r;
  ASSERT_TRUE(Read(b, &r));
  VictoryLocation v[16];
  // The count runs to the last used record, so the unused record 0 is handed out as well, with
  // value 0, and record 1 keeps its index.
  ASSERT_EQ(r.GetVictoryLocations(v, 16), 2);
  EXPECT_EQ(v[0].value, 0);
  EXPECT_EQ(v[1].value, 120);
  EXPECT_STREQ(v[1].name, "Village");
  // The second argument caps the copy and the result.
  EXPECT_EQ(r.GetVictoryLocations(v, 1), 1);
}

TEST_F(ScenarioFile, AFileCutInsideTheControlCellsIsRefused) {
  BattleScenario s;
  Fill(&s);
  s.SetControlCell(1, 4, 4);
  std::vector<u8> b = Bytes(&s);
  // 920 + 16 + 7 = 943 bytes: the cell is whole, but 9 bytes of its terminator are gone.
  b.resize(kCellsAt + 16 + 7);  // the cell, then part of the terminator
  WriteWholeFile(File("cut"), b);
  BattleScenario r;
  Battle battle{};
  Battle_Construct(&battle);
  BattleScenario* saved = g_battleScenario;
  g_battleScenario = &r;
  EXPECT_EQ(Battle_LoadEngagement(File("cut").c_str(), &battle, true), 0);
  g_battleScenario = saved;
  Battle_Destroy(&battle);
}

// Every length short of the whole file is refused, and the whole file is read.
TEST_F(ScenarioFile, EveryTruncationIsRefused) {
  BattleScenario s;
  Fill(&s);
  // The cell adds 16 bytes and the text 40840, so the cuts below pass through both parts as well.
  s.SetControlCell(1, 4, 4);
  s.SetText(0, 0, "Hold the bridge.");
  // Rosters are read by their own reader, so those bytes are cut in strides.
  const std::vector<u8> whole = Bytes(&s);
  const size_t rostersAt = kRostersAt + 16 + 40840;
  // Steps by one through everything up to 8 bytes into the roster part, which starts at 2215 + 16
  // + 40840 = 43071, then by 397.
  for (size_t n = 0; n < whole.size(); n += n < rostersAt + 8 ? 1 : 397) {
    std::vector<u8> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    BattleScenario r;
    EXPECT_FALSE(Read(cut, &r)) << n;
  }
  // The stride may jump over the end, so the last eight lengths are tried one by one.
  for (size_t n = whole.size() - 8; n < whole.size(); ++n) {
    std::vector<u8> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    BattleScenario r;
    EXPECT_FALSE(Read(cut, &r)) << n;
  }
  BattleScenario r;
  EXPECT_TRUE(Read(whole, &r));
}

// One change to a good file: value is written at offset at, cut to width bytes, and the reader
// must refuse the result.
struct Corruption {
  const char* name;
  size_t at;
  u32 value;
  int width;  // 1, 2 or 4 bytes
};

void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

// ScenarioFile already brings gtest's Test base, so the parameter comes through
// WithParamInterface; TestWithParam would bring a second one.
class ScenarioCorruption : public ScenarioFile, public ::testing::WithParamInterface<Corruption> {};

// Roster 0 begins after the four bytes of the roster count. This holds only while Fill sets no
// texts and no cells.
constexpr size_t kRoster0 = kRostersAt + 4;
constexpr size_t kRoster1 = kRoster0 + kRosterBytes;

// Several values sit just past a limit, where a check that is off by one would show: 17 points
// where 16 fit, 421 soldiers where 420 fit.
const Corruption kCorruptions[] = {
    {"PointCount17", kPointCountAt, 17, 4},
    {"PointCountNegative", kPointCountAt, 0xFFFFFFFF, 4},
    {"RosterCountThree", kRostersAt, 3, 4},
    {"RosterCountHuge", kRostersAt, 0x7FFFFFFF, 4},
    {"RosterSideTwo", kRoster0, 2, 1},
    {"SoldierTypeBeyondTable", kRoster0 + kSoldierTypeInRoster, 1, 1},
    {"TeamTypeBeyondTable", kRoster1 + kTeamTypeInRoster, 7, 2},
    {"SoldierCountOver420", kRoster0 + kSoldierCountInRoster, 421, 2},
    {"AmmunitionLevelFour", kRoster1 + kAmmoLevelInRoster, 4, 4},
};

TEST_P(ScenarioCorruption, IsRefused) {
  BattleScenario s;
  Fill(&s);
  std::vector<u8> b = Bytes(&s);
  const Corruption& c = GetParam();
  if (c.width == 4) Put32(&b, c.at, c.value);
  if (c.width == 2) Put16(&b, c.at, static_cast<u16>(c.value));
  if (c.width == 1) b[c.at] = static_cast<u8>(c.value);
  BattleScenario r;
  // The same bytes without the change read back well in ReadsBackFieldForField, so a refusal here
  // comes from the one changed field.
  EXPECT_FALSE(Read(b, &r));
}

INSTANTIATE_TEST_SUITE_P(Table, ScenarioCorruption, ::testing::ValuesIn(kCorruptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScenarioFile, ATextFlagWithoutTheTextsIsRefused) {
  BattleScenario s;
  std::vector<u8> b = Bytes(&s);
  // 2215 bytes and a roster count of 4 bytes with no rosters after it.
  ASSERT_EQ(b.size(), 2219u);
  // The flag calls for 40840 bytes of text where only the 4 bytes of the count are left.
  b[kTextFlagsAt] = 1;
  BattleScenario r;
  EXPECT_FALSE(Read(b, &r));
}

TEST_F(ScenarioFile, LoadingIntoABattleMakesEntriesFromTheRosters) {
  BattleScenario s;
  Fill(&s);
  s.SetControlCell(0, 1, 2);
  WriteWholeFile(File("meeting"), Bytes(&s));
  BattleScenario current;
  BattleScenario* saved = g_battleScenario;
  g_battleScenario = &current;
  Battle battle{};
  Battle_Construct(&battle);
  EXPECT_EQ(Battle_LoadEngagement(File("meeting").c_str(), &battle, true), 1);
  // The global is put back as soon as the load is done, since current lives only as long as this
  // test.
  g_battleScenario = saved;
  const EngagementRecord& e = battle.engagement;
  EXPECT_STREQ(e.name, "Velmont Meeting");
  EXPECT_EQ(e.forceSource[0], 10);
  EXPECT_EQ(e.forceSource[1], -1);
  EXPECT_EQ(e.hasRosters, 1);
  ASSERT_EQ(e.entryCount[0], 1u);
  ASSERT_EQ(e.entryCount[1], 1u);
  EXPECT_EQ(e.entries[1][0].battleGroup, 1u);
  EXPECT_EQ(e.entries[1][0].state, 0);
  EXPECT_EQ(current.GetRosterSet().playerRoster[0], 0);
  EXPECT_EQ(current.GetRosterSet().playerRoster[1], 1);
  EXPECT_TRUE(current.HasControlCell(0, 1, 2));
  Battle_Destroy(&battle);

  // Without the body only the map is read, and no entries are made.
  BattleScenario mapOnly;
  g_battleScenario = &mapOnly;
  Battle other{};
  Battle_Construct(&other);
  // Succeeds although the body is left unread: the forces and entries stay out, while forceSource
  // is set as in a full load.
  EXPECT_EQ(Battle_LoadEngagement(File("meeting").c_str(), &other, false), 1);
  g_battleScenario = saved;
  EXPECT_STREQ(mapOnly.GetMapName(), "VelmontCrossing");
  EXPECT_EQ(mapOnly.GetRosterSet().count(), 0);
  EXPECT_EQ(other.engagement.entryCount[0], 0u);
  EXPECT_EQ(other.engagement.forceSource[0], 10);
  Battle_Destroy(&other);
}

TEST_F(ScenarioFile, AMissingFileIsTheFatalOpenReport) {
  Battle battle{};
  Battle_Construct(&battle);
  const std::string path = File("nowhere").string();
  // -1 sets a file that cannot be opened apart from one that opens but is refused, which gives 0.
  EXPECT_EQ(Battle_LoadEngagement(path.c_str(), &battle, true), -1);
  ASSERT_FALSE(run_.BoxTexts().empty());
  EXPECT_EQ(run_.BoxTexts().back(), "The file " + path + " could not be opened.");
  Battle_Destroy(&battle);
}

TEST_F(ScenarioFile, TheMapIsFoundInTheMapListWithoutRegardToCase) {
  // The map list is a global that other tests share, so it is emptied before use and again at the
  // end.
  std::memset(g_mapNames, 0, sizeof g_mapNames);
  std::strcpy(g_mapNames[0], "ProvingGround");
  std::strcpy(g_mapNames[1], "VelmontCrossing");
  // Entry 2 stays empty and ends the list, so the name in entry 3 must not be found.
  std::strcpy(g_mapNames[3], "AfterTheEnd");
  BattleScenario s;
  EXPECT_EQ(s.FindMapIndex(), -1);  // an empty name
  s.SetMapName("velmontcrossing");
  EXPECT_EQ(s.FindMapIndex(), 1);
  s.SetMapName("AfterTheEnd");
  EXPECT_EQ(s.FindMapIndex(), -1);  // past the first empty entry
  s.SetMapByIndex(0);
  EXPECT_STREQ(s.GetMapName(), "ProvingGround");
  // An index outside the list is ignored, and the name set before stays.
  s.SetMapByIndex(2048);
  EXPECT_STREQ(s.GetMapName(), "ProvingGround");
  std::memset(g_mapNames, 0, sizeof g_mapNames);
}

TEST_F(ScenarioFile, TheMapAloneIsReadByItsNameOrTheOldIndex) {
  BattleScenario s;
  Fill(&s);
  s.SetControlCell(0, 1, 1);
  std::vector<u8> b = Bytes(&s);
  WriteWholeFile(File("current"), b);
  std::FILE* file = std::fopen(File("current").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  BattleScenario r;
  // A cell from before, which reading the map must drop even though the cells of the file are not
  // read.
  r.SetControlCell(1, 5, 5);
  EXPECT_TRUE(r.ReadMapOnly(file, true));
  std::fclose(file);
  EXPECT_STREQ(r.GetMapName(), "VelmontCrossing");
  EXPECT_EQ(r.GetControlCells(), nullptr);
  // Before 20060228 the map was an index into a built-in list this game does not have.
  Put32(&b, 316, 19990323);
  // The map field holds the number 3 in place of a name. The read succeeds and leaves the name
  // empty.
  Put32(&b, kMapAt, 3);
  WriteWholeFile(File("ancient"), b);
  file = std::fopen(File("ancient").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(r.ReadMapOnly(file, true));
  std::fclose(file);
  EXPECT_STREQ(r.GetMapName(), "");
  // ReadMapOnly accepts this version, although ReadHead refuses even 20060227.
  EXPECT_EQ(r.GetVersion(), 19990323u);
}

TEST_F(ScenarioFile, VictoryLocationsAreReadWholeFromCurrentFilesOnly) {
  BattleScenario s;
  Fill(&s);
  std::vector<u8> b = Bytes(&s);
  // Cuts out the 576 bytes of the locations. They carry no head, which is why the version is
  // passed as an argument.
  WriteWholeFile(File("locations"), std::vector<u8>(b.begin() + kLocationsAt, b.begin() + kCellsAt));
  VictoryLocation v[16] = {};
  std::FILE* file = std::fopen(File("locations").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(Battle_ReadVictoryLocations(v, 20060227, file));
  // The refused call before this must not have used up any bytes: this one needs all 576 from the
  // start of the file.
  EXPECT_TRUE(Battle_ReadVictoryLocations(v, 20060228, file));
  std::fclose(file);
  EXPECT_EQ(v[1].y, 8);
  EXPECT_STREQ(v[1].name, "Village");
  EXPECT_EQ(v[15].value, 0);
  // 575 bytes: the last record lacks one, and the whole read is refused.
  WriteWholeFile(File("short"), std::vector<u8>(b.begin() + kLocationsAt, b.begin() + kCellsAt - 1));
  file = std::fopen(File("short").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(Battle_ReadVictoryLocations(v, 20060511, file));
  std::fclose(file);
}

TEST_F(ScenarioFile, DefaultsAreThoseOfANewScenario) {
  BattleScenario s;
  EXPECT_EQ(s.GetHead().kind, 1u);
  EXPECT_EQ(s.GetVersion(), 20060511u);
  EXPECT_EQ(s.GetTimeLimit(), 18000u);
  EXPECT_EQ(s.GetSetupTime(), 6000u);
  EXPECT_EQ(s.GetStartMode(), 1);
  EXPECT_EQ(s.GetMode(), 2u);
  // With no points set, index 0 answers x = -1, as an index past the end does.
  EXPECT_EQ(s.GetNamedPoint(0).x, -1);
  EXPECT_EQ(s.GetRosterSet().count(), 0);
  EXPECT_EQ(s.GetControlCells(), nullptr);
}

}  // namespace
