// The type table loaders and writers on small hand-made tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/errors_fixture.h"
#include "data/map.h"
#include "data/setup.h"
#include "data/tables.h"

namespace {

using report_test::GameRun;

// A row of `numbers` zero columns after the given leading texts.
std::string Row(const std::vector<std::string>& texts, int numbers) {
  std::string row;
  // The tab depends on the row being non-empty, so the first text must not be empty, or its column
  // vanishes.
  for (const std::string& text : texts) row += (row.empty() ? "" : "\t") + text;
  for (int i = 0; i < numbers; ++i) row += (row.empty() ? "0" : "\t0");
  return row;
}

// Column c (from 1) of a row replaced.
std::string SetColumn(const std::string& row, int column, const std::string& value) {
  size_t begin = 0;
  // Steps to the start of the column: for column 2 of "a\tb\tc", begin is 2 and end is 3. The
  // column must exist, because a tab that is not found gives npos + 1 = 0 and the count restarts
  // at the front of the row.
  for (int c = 1; c < column; ++c) begin = row.find('\t', begin) + 1;
  size_t end = row.find('\t', begin);
  return row.substr(0, begin) + value + (end == std::string::npos ? "" : row.substr(end));
}

// Each zero brings its own leading tab, so the result is appended to a text and cannot start a
// row.
std::string Zeros(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "\t0";
  return text;
}

// One name and 50 numbers make 51 columns. The column numbers in the tests below count from 1 with
// the name included, so number k sits in column k + 1.
std::string ElementRow(const std::string& name = "Grass") { return Row({name}, 50); }
// 39 columns: the number in front of the name makes the name column 2, unlike in the other tables.
std::string SoldierRow() { return "0\tRifleman" + Zeros(37); }
std::string TeamRow(const std::string& name = "Rifles") {
  return Row({name, "R", "Rifle squad"}, 91);
}
// 134 columns, with the three art names in columns 5 to 7. They become artName[0] to artName[2].
std::string VehicleRow() { return "Truck\t1\t0\t0\tHull\tTurret\tWreck" + Zeros(127); }
std::string WeaponRow() { return Row({"Rifle"}, 116); }

// Without an explicit count the first line is the number of rows. Passing one lets a test claim a
// count that is wrong or is no number at all.
std::string Table(const std::vector<std::string>& rows, const std::string& count = {}) {
  std::string text = (count.empty() ? std::to_string(rows.size()) : count) + "\n";
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// Starts each test from six valid one-row tables, so a test replaces just the file it is about and
// a complaint can be traced to it. With one row per table, 0 is a valid cross-reference and 1 is
// the first missing one.
class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.Start());
    ASSERT_TRUE(run_.OpenDataFolders());
    Write("elements.txt", Table({ElementRow()}));
    Write("soldiers.txt", Table({SoldierRow()}));
    Write("blueteams.txt", Table({TeamRow()}));
    Write("redteams.txt", Table({TeamRow()}));
    Write("vehicles.txt", Table({VehicleRow()}));
    Write("weapons.txt", Table({WeaponRow()}));
  }
  // The loaded tables are globals and must be freed even after a failed load, or their contents
  // reach the next test.
  void TearDown() override { Tbl_FreeDataTables(); }

  void Write(const std::string& file, const std::string& text) {
    ASSERT_TRUE(tqvm_test::WriteFile(run_.base() / file, text));
  }
  // The game's messages carry the path from its own path buffer, so expected texts are built from
  // that and not from run_.base(). The buffer must already be filled, which SetUp sees to.
  static std::string GamePath(const std::string& file) {
    return std::string(Path_GetBuffer(0)) + file;
  }
  std::vector<std::string> BoxTexts() const { return run_.BoxTexts(); }

  GameRun run_;
};

TEST_F(TablesTest, WellFormedTablesLoadWithoutComplaint) {
  EXPECT_EQ(Tbl_LoadDataTables(), 1);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(g_elementTypeCount, 1);
  EXPECT_EQ(g_weaponTypeCount, 1);
  EXPECT_STREQ(g_soldierTypes[0].name, "Rifleman");
  EXPECT_STREQ(g_teamTypes[1][0].description, "Rifle squad");
  EXPECT_STREQ(g_vehicleTypes[0].artName[2], "Wreck");
  EXPECT_EQ(g_homeEdgeDirection[0], 6);
  EXPECT_EQ(g_homeEdgeDirection[1], 2);
  EXPECT_EQ(g_actionVisibility[12], 200);
  EXPECT_EQ(g_actionVisibility[22], 0);
  // Five directions around direction 0: 1 + 2 + 4 + 64 + 128 = 199.
  EXPECT_EQ(g_scanArcMasks[3], 199);
  EXPECT_EQ(g_commandRadius[8], 50);
}

struct BadFile {
  const char* name;
  const char* file;
  std::string content;
  std::string message;  // %s is the file's path
  // Shows a failing case by its name, which keeps whole tables out of the test output.
  friend void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }
};

std::string TooLongLine() {
  std::string row = WeaponRow();
  // The row keeps its 117 columns and grows from 237 to 1337 characters, so its length is what
  // sets it apart from a good row.
  return SetColumn(row, 2, std::string(1100, ' ') + "0");
}

// Rows are counted from 0 after the count line, so the first data row is row 0.
const std::string kCount = "Invalid number of entries in file %s.";
const std::string kRow0 = "Invalid item in row 0 in file %s.";

class BadTables : public TablesTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadTables, AreFatalWithTheirText) {
  const BadFile& c = GetParam();
  Write(c.file, c.content);
  EXPECT_EQ(Tbl_LoadDataTables(), -1);
  std::string expected = c.message;
  // The 2 is the length of "%s". Each message must contain it, since replace throws when find
  // returns npos.
  expected.replace(expected.find("%s"), 2, GamePath(c.file));
  // Comparing the whole list also demands that loading stops at the first error: a second box
  // would fail the test.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{expected});
}

// The refused counts lie one past the largest signed value of 8, 16 and 32 bits: 128, 32768 and
// 2147483648. A count of 2147483647 passes that check and fails at the first row that is not
// there, row 1. In BeginsWithATab, substr(6) drops "Grass" and its tab, so the row still has 51
// columns but an empty name. Cross-reference errors name the file that holds the reference, not
// the one that lacks the target.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadTables,
    ::testing::Values(
        BadFile{"CountZero", "elements.txt", Table({}, "0"), kCount},
        BadFile{"CountMinusThree", "weapons.txt", Table({WeaponRow()}, "-3"), kCount},
        BadFile{"EmptyFile", "soldiers.txt", "", kCount},
        BadFile{"CountNotANumber", "vehicles.txt", Table({VehicleRow()}, "one"), kCount},
        BadFile{"SoldierCount128", "soldiers.txt", Table({SoldierRow()}, "128"), kCount},
        BadFile{"VehicleCount128", "vehicles.txt", Table({VehicleRow()}, "128"), kCount},
        BadFile{"ElementCount32768", "elements.txt", Table({ElementRow()}, "32768"), kCount},
        BadFile{"BlueTeamCount32768", "blueteams.txt", Table({TeamRow()}, "32768"), kCount},
        BadFile{"RedTeamCount32768", "redteams.txt", Table({TeamRow()}, "32768"), kCount},
        BadFile{"WeaponCount2147483648", "weapons.txt", Table({WeaponRow()}, "2147483648"),
                kCount},
        BadFile{"TwoRowsOfThree", "elements.txt", Table({ElementRow(), ElementRow()}, "3"),
                "Invalid item in row 2 in file %s."},
        BadFile{"OneColumnTooMany", "weapons.txt", Table({WeaponRow() + "\t0"}), kRow0},
        BadFile{"OneColumnTooFew", "elements.txt", Table({Row({"Grass"}, 49)}), kRow0},
        BadFile{"EmptyNumberColumn", "elements.txt", Table({SetColumn(ElementRow(), 5, "")}),
                kRow0},
        BadFile{"NotANumber", "redteams.txt", Table({SetColumn(TeamRow(), 7, "x")}), kRow0},
        BadFile{"BeginsWithATab", "elements.txt", Table({"\t" + ElementRow().substr(6)}), kRow0},
        BadFile{"NameTooLong", "elements.txt", Table({ElementRow(std::string(26, 'n'))}), kRow0},
        BadFile{"TeamNameTooLong", "blueteams.txt", Table({TeamRow(std::string(33, 'n'))}), kRow0},
        BadFile{"LongerThanTheLineBuffer", "weapons.txt", Table({TooLongLine()}), kRow0},
        BadFile{"CountFarBeyondTheRows", "weapons.txt", Table({WeaponRow()}, "2147483647"),
                "Invalid item in row 1 in file %s."},
        BadFile{"SecondRowBad", "vehicles.txt", Table({VehicleRow(), "Truck"}),
                "Invalid item in row 1 in file %s."},
        // The cross-references, checked once all tables are in.
        BadFile{"WeaponOfSoldierMissing", "soldiers.txt", Table({SetColumn(SoldierRow(), 8, "1")}),
                kRow0},
        BadFile{"MemberTypeMissing", "redteams.txt", Table({SetColumn(TeamRow(), 16, "1")}), kRow0},
        BadFile{"TeamVehicleMissing", "blueteams.txt", Table({SetColumn(TeamRow(), 73, "3")}),
                kRow0},
        BadFile{"RubbleTargetMissing", "elements.txt", Table({SetColumn(ElementRow(), 48, "1")}),
                kRow0},
        BadFile{"MountWeaponMissing", "vehicles.txt", Table({SetColumn(VehicleRow(), 63, "9")}),
                kRow0},
        // Counts and classes that index arrays.
        BadFile{"FullStrength29", "blueteams.txt", Table({SetColumn(TeamRow(), 72, "29")}), kRow0},
        BadFile{"FullStrengthNegative", "redteams.txt",
                Table({TeamRow(), SetColumn(TeamRow(), 72, "-1")}),
                "Invalid item in row 1 in file %s."},
        BadFile{"ThreeMounts", "vehicles.txt", Table({SetColumn(VehicleRow(), 118, "3")}), kRow0},
        BadFile{"MoveClass5", "vehicles.txt", Table({SetColumn(VehicleRow(), 121, "5")}), kRow0},
        BadFile{"MoveClassNegative", "vehicles.txt", Table({SetColumn(VehicleRow(), 121, "-1")}),
                kRow0}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A tab followed by just a carriage return does not count as a further column, while the "\t0" of
// OneColumnTooMany does. Words after a space are ignored, and the count line may have a leading
// space and a carriage return.
TEST_F(TablesTest, AcceptsWhatFollowsTheLastColumnUnlessItIsAColumn) {
  Write("weapons.txt",
        Table({WeaponRow() + " trailing words", WeaponRow() + "\t\r", WeaponRow() + "\r"}));
  Write("elements.txt", Table({ElementRow()}, " 1\r"));
  EXPECT_EQ(Tbl_LoadDataTables(), 1);
  EXPECT_EQ(g_weaponTypeCount, 3);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(TablesTest, SoldierTypeCountOf127IsAccepted) {
  // All 127 rows carry the same leading number 0 and the same name, so this also shows that
  // duplicates are accepted.
  std::vector<std::string> rows(127, SoldierRow());
  Write("soldiers.txt", Table(rows));
  EXPECT_EQ(Tbl_LoadDataTables(), 1);
  EXPECT_EQ(g_soldierTypeCount, 127);
}

// The limits themselves load: 28 members, two mounts, movement class 4.
TEST_F(TablesTest, IndexingCountsAtTheirLimitsAreAccepted) {
  // Counterparts of the refused cases FullStrength29, ThreeMounts and MoveClass5, each one lower
  // and in the same column.
  Write("blueteams.txt", Table({SetColumn(TeamRow(), 72, "28")}));
  std::string vehicle = SetColumn(SetColumn(VehicleRow(), 118, "2"), 121, "4");
  Write("vehicles.txt", Table({vehicle}));
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(g_teamTypes[0][0].fullStrength, 28);
  EXPECT_EQ(g_vehicleTypes[0].mountCount, 2);
  EXPECT_EQ(g_vehicleTypes[0].moveClass, 4);
}

// The largest count of each width is accepted (the counts above are refused).
TEST_F(TablesTest, TheLargestCountOfEachWidthIsAccepted) {
  // Covers the 8-bit and 16-bit counts. The 32-bit limit is reached by CountFarBeyondTheRows,
  // without a table of that size.
  Write("vehicles.txt", Table(std::vector<std::string>(127, VehicleRow())));
  Write("elements.txt", Table(std::vector<std::string>(32767, ElementRow())));
  EXPECT_EQ(Tbl_LoadDataTables(), 1);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(g_vehicleTypeCount, 127);
  EXPECT_EQ(g_elementTypeCount, 32767);
}

// The loaders run in a fixed order and the first broken table is the one reported.
struct OrderCase {
  const char* name;
  const char* first;
  const char* second;
};
void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class LoadingOrder : public TablesTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(LoadingOrder, ReportsTheFirstBrokenTable) {
  const OrderCase& c = GetParam();
  // Both files are broken in the same way, so the path in the single message tells which loader
  // ran first.
  Write(c.first, Table({}, "0"));
  Write(c.second, Table({}, "0"));
  EXPECT_EQ(Tbl_LoadDataTables(), -1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Invalid number of entries in file " +
                                                 GamePath(c.first) + "."});
}

// Each pair starts with the file that ended the one before, so five pairs fix the order of all six
// tables.
INSTANTIATE_TEST_SUITE_P(
    Pairs, LoadingOrder,
    ::testing::Values(OrderCase{"ElementsBeforeSoldiers", "elements.txt", "soldiers.txt"},
                      OrderCase{"SoldiersBeforeTeams", "soldiers.txt", "blueteams.txt"},
                      OrderCase{"Side0BeforeSide1", "blueteams.txt", "redteams.txt"},
                      OrderCase{"TeamsBeforeVehicles", "redteams.txt", "vehicles.txt"},
                      OrderCase{"VehiclesBeforeWeapons", "vehicles.txt", "weapons.txt"}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// The team types loader fills the simulation's constant tables, overwriting what was there;
// action code 22 is not among them.
TEST_F(TablesTest, TheTeamTypesLoaderFillsTheConstantTables) {
  // Fills entries 0 to 21 and leaves entry 22 alone, as the loader does not write it; its expected
  // 0 is the value it already had. The fill values here and below occur in none of the expected
  // tables, so an entry the loader skipped would show.
  std::fill(g_actionVisibility, g_actionVisibility + 22, -7);
  std::fill(std::begin(g_scanArcMasks), std::end(g_scanArcMasks), 0x5A);
  std::fill(std::begin(g_commandRadius), std::end(g_commandRadius), -7);
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  const std::vector<i32> visibility = {0,  0,  5,  0,   5,  10, 20, 10, 0,  20, 10, 5,
                                       200, 0, 20, 30, 40, 100, 20, 10, 30, 100, 0};
  EXPECT_EQ(std::vector<i32>(std::begin(g_actionVisibility), std::end(g_actionVisibility)),
            visibility);
  // Arcs of 0, 1, 3, 5, 7 and 8 directions centred on direction 0.
  const std::vector<u8> arcs = {0, 1, 1 | 2 | 128, 1 | 2 | 4 | 64 | 128,
                                1 | 2 | 4 | 8 | 32 | 64 | 128, 255};
  // Bit d stands for direction d and the circle wraps, so bit 7 is the neighbour of bit 0: three
  // directions give 1 + 2 + 128 = 131.
  EXPECT_EQ(std::vector<u8>(std::begin(g_scanArcMasks), std::end(g_scanArcMasks)), arcs);
  // Entry 0 is 0, and entry i from 1 on is 10 + 5 * i: 15 for 1, 50 for 8.
  const std::vector<i16> radius = {0, 15, 20, 25, 30, 35, 40, 45, 50};
  EXPECT_EQ(std::vector<i16>(std::begin(g_commandRadius), std::end(g_commandRadius)), radius);
}

// Every text column takes its full number of characters; one more is refused.
struct TextCase {
  const char* name;
  const char* file;
  // A plain function pointer carries no default arguments, so ElementRow and TeamRow are wrapped
  // in lambdas below, while SoldierRow and the others fit directly.
  std::string (*row)();
  int column;
  // Counts characters without the terminating zero.
  int limit;
  // A function and not a pointer, because the tables are created by the load and the address is
  // not known when the cases are built.
  const char* (*field)();
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class TextColumns : public TablesTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextColumns, TakeTheirLimitAndRefuseMore) {
  const TextCase& c = GetParam();
  const std::string full(static_cast<size_t>(c.limit), 'x');
  Write(c.file, Table({SetColumn(c.row(), c.column, full)}));
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  EXPECT_EQ(std::string(c.field()), full);
  // Releases the first load's tables before the second load, which is expected to fail.
  Tbl_FreeDataTables();

  Write(c.file, Table({SetColumn(c.row(), c.column, full + "x")}));
  EXPECT_EQ(Tbl_LoadDataTables(), -1);
  // A single message after two loads also shows that the first one raised none.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Invalid item in row 0 in file " +
                                                 GamePath(c.file) + "."});
}

INSTANTIATE_TEST_SUITE_P(
    Limits, TextColumns,
    ::testing::Values(
        TextCase{"ElementName", "elements.txt", [] { return ElementRow(); }, 1, 25,
                 []() -> const char* { return g_elementTypes[0].name; }},
        TextCase{"SoldierName", "soldiers.txt", SoldierRow, 2, 26,
                 []() -> const char* { return g_soldierTypes[0].name; }},
        TextCase{"TeamName", "blueteams.txt", [] { return TeamRow(); }, 1, 32,
                 []() -> const char* { return g_teamTypes[0][0].name; }},
        TextCase{"TeamShortName", "redteams.txt", [] { return TeamRow(); }, 2, 32,
                 []() -> const char* { return g_teamTypes[1][0].shortName; }},
        TextCase{"TeamDescription", "blueteams.txt", [] { return TeamRow(); }, 3, 50,
                 []() -> const char* { return g_teamTypes[0][0].description; }},
        TextCase{"VehicleName", "vehicles.txt", VehicleRow, 1, 30,
                 []() -> const char* { return g_vehicleTypes[0].name; }},
        TextCase{"VehicleThirdArtName", "vehicles.txt", VehicleRow, 7, 14,
                 []() -> const char* { return g_vehicleTypes[0].artName[2]; }},
        TextCase{"WeaponName", "weapons.txt", WeaponRow, 1, 40,
                 []() -> const char* { return g_weaponTypes[0].name; }}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// A number too wide for its field is cut down and not refused, unlike a count or a cross-reference
// that is out of range.
TEST_F(TablesTest, NarrowFieldsKeepTheLowBits) {
  // u8 height 300 -> 44; i8 nationality -1; i16 pointValue 70000 -> 4464
  Write("elements.txt", Table({SetColumn(ElementRow(), 2, "300")}));
  Write("blueteams.txt", Table({SetColumn(SetColumn(TeamRow(), 5, "-1"), 7, "70000")}));
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  EXPECT_EQ(g_elementTypes[0].height, 44);
  EXPECT_EQ(g_teamTypes[0][0].nationality, -1);
  EXPECT_EQ(g_teamTypes[0][0].pointValue, 4464);
}

TEST_F(TablesTest, FlagColumnsFeedTheirBitsAndTheLastTrenchWins) {
  // Columns 28..35 flags, 36..43 flags2, 44 flags3; only bit 0 of the number counts.
  std::string wallTrench =
      SetColumn(SetColumn(SetColumn(ElementRow("A"), 30, "3"), 40, "1"), 44, "3");
  std::string even = SetColumn(ElementRow("B"), 28, "2");
  std::string lastTrench = SetColumn(SetColumn(ElementRow("C"), 40, "1"), 43, "1");
  Write("elements.txt", Table({wallTrench, even, lastTrench}));
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  // Column 30 is bit 30 - 28 = 2, worth 4, and the odd number 3 sets it. In the same way column 40
  // is bit 40 - 36 = 4 of flags2, worth 16.
  EXPECT_EQ(g_elementTypes[0].flags, 4);
  EXPECT_EQ(g_elementTypes[0].flags2, 16);
  EXPECT_EQ(g_elementTypes[0].flags3, 1);
  // The 2 in column 28 is even, so bit 0 of the number is clear and the flag stays off.
  EXPECT_EQ(g_elementTypes[1].flags, 0);
  // Rows 0 and 2 both set column 40, and the later one wins. Column 43 is set in row 2 alone,
  // column 44 in row 0 alone and column 41 nowhere, which gives 2, 0 and -1 below.
  EXPECT_EQ(g_trenchElement, 2);
  EXPECT_EQ(g_trenchElementAlt, 2);
  EXPECT_EQ(g_gunPitElement, -1);
  EXPECT_EQ(g_gunPitElementAlt, 0);

  ASSERT_EQ(Tbl_SaveElements(), 1);
  const std::string saved = tqvm_test::ReadFile(run_.base() / "elements.txt");
  // Skips the count line "3\n", two characters, and takes the text up to the next line end.
  const std::string row0 = saved.substr(2, saved.find('\n', 2) - 2);
  // A flag is saved as 0 or 1, so the 3s in columns 30 and 44 come back as 1 and the rest of the
  // row is unchanged.
  EXPECT_EQ(row0, SetColumn(SetColumn(wallTrench, 30, "1"), 44, "1"));
}

// Each fortification element is the last element type whose flag column is set.
struct FortificationCase {
  const char* name;
  int column;
  // Points at the global the column should set, and so also tells which of the four must stay at
  // -1.
  const i16* element;
};
void PrintTo(const FortificationCase& c, std::ostream* out) { *out << c.name; }

class FortificationElements : public TablesTest,
                              public ::testing::WithParamInterface<FortificationCase> {};

TEST_P(FortificationElements, AreTheLastTypeWithTheirFlag) {
  const FortificationCase& c = GetParam();
  const std::string flagged = SetColumn(ElementRow("A"), c.column, "1");
  // Flagged rows 0 and 2 alternate with plain ones, so 2 is neither the first match nor the last
  // row.
  Write("elements.txt", Table({flagged, ElementRow("B"), flagged, ElementRow("D")}));
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  for (const i16* element :
       {&g_trenchElement, &g_gunPitElement, &g_trenchElementAlt, &g_gunPitElementAlt})
    EXPECT_EQ(*element, element == c.element ? 2 : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, FortificationElements,
    ::testing::Values(FortificationCase{"Trench40", 40, &g_trenchElement},
                      FortificationCase{"GunPit41", 41, &g_gunPitElement},
                      FortificationCase{"SecondTrench43", 43, &g_trenchElementAlt},
                      FortificationCase{"SecondGunPit44", 44, &g_gunPitElementAlt}),
    [](const ::testing::TestParamInfo<FortificationCase>& info) {
      return std::string(info.param.name);
    });

// A flag byte's bits that no column feeds keep the value they had in the record.
TEST(RowReaders, KeepTheFlagBitsNoColumnFeeds) {
  WeaponType weapon{};
  // Bit 0 has a column, whose 0 clears it; bit 7 has none and survives, so 0x81 becomes 0x80. A
  // caller that wants clean flags must therefore zero the record before reading a row.
  weapon.flags = 0x80 | 0x01;
  ASSERT_EQ(Tbl_ReadWeaponTypeRow(&weapon, Row({"Rifle"}, 116).c_str()), 1);
  EXPECT_EQ(weapon.flags, 0x80);
  ElementType element{};
  element.flags3 = 0xF0;
  ASSERT_EQ(Tbl_ReadElementRow(&element, SetColumn(Row({"Grass"}, 50), 44, "1").c_str()), 1);
  EXPECT_EQ(element.flags3, 0xF1);
}

TEST_F(TablesTest, WeaponFlagColumnsAreBitsZeroToSix) {
  std::string row = WeaponRow();
  // Column c feeds bit c - 19, so columns 19, 21, 23 and 25 give 1 + 4 + 16 + 64 = 0x55.
  for (int c = 19; c <= 25; c += 2) row = SetColumn(row, c, "1");
  Write("weapons.txt", Table({row}));
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  EXPECT_EQ(g_weaponTypes[0].flags, 0x55);
}

TEST_F(TablesTest, ARowWriterRefusesABufferTooSmall) {
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  char buffer[1024];
  ASSERT_EQ(Tbl_WriteElementRow(0, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), ElementRow());
  const int length = static_cast<int>(std::strlen(buffer));
  // The size must include the terminating zero: the row has 5 + 50 * 2 = 105 characters, so 106
  // bytes are enough and 105 are refused.
  EXPECT_EQ(Tbl_WriteElementRow(0, buffer, length + 1), 1);
  EXPECT_EQ(Tbl_WriteElementRow(0, buffer, length), -1);
  // One element type is loaded, so index 1 is past the end; in the next call side 2 is, as the
  // sides are 0 and 1.
  EXPECT_EQ(Tbl_WriteElementRow(1, buffer, sizeof buffer), -1);
  EXPECT_EQ(Tbl_WriteTeamTypeRow(2, 0, buffer, sizeof buffer), -1);
}

TEST_F(TablesTest, ATableWhoseRowsWouldNotReadBackIsNotWritten) {
  ASSERT_EQ(Tbl_LoadDataTables(), 1);
  const std::string before = tqvm_test::ReadFile(run_.base() / "weapons.txt");
  WeaponType& w = g_weaponTypes[0];
  // INT_MIN has the longest decimal text of a 32-bit number, 11 characters, where each column held
  // a single one before. Widening the fields this way makes the row too long to be read back.
  for (i32* v : {&w.index, &w.fireCycle, &w.weaponClass, &w.armourKind, &w.useFlags, &w.loadTime,
                 &w.loadTimeSlot3, &w.fireTime, &w.setupTime, &w.cooling, &w.wearPerShot})
    *v = INT_MIN;
  for (auto& bracket : w.bracketValue)
    for (i32& v : bracket) v = INT_MIN;
  for (auto& ring : w.quarterValue)
    for (i32& v : ring) v = INT_MIN;
  for (i32* v : {&w.reliability, &w.value111, &w.crewRole}) *v = INT_MIN;
  for (auto* slots : {&w.blastValue, &w.ammoKind, &w.baseValue})
    for (i32& v : *slots) v = INT_MIN;
  // The 16-bit fields do the same with 6 characters each.
  for (i16* v : {&w.value3, &w.roundsPerUnit, &w.burst, &w.value14, &w.magazineWeight}) *v = -32768;
  for (auto* slots : {&w.maxRange, &w.minRange, &w.value113})
    for (i16& v : *slots) v = -32768;
  for (auto& bracket : w.bracketEnd)
    for (i16& v : bracket) v = -32768;
  EXPECT_EQ(Tbl_SaveWeaponTypes(), -1);
  // The refusal must leave the file on disk as it was, so the row has to be found too long before
  // the old content is lost.
  EXPECT_EQ(tqvm_test::ReadFile(run_.base() / "weapons.txt"), before);
  EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(TablesTest, SavingAnEmptyTableIsFatal) {
  // Nothing has been loaded, so the count in memory is 0. The valid vehicles.txt from SetUp plays
  // no part, and the message is the one a bad count line gives on loading.
  EXPECT_EQ(Tbl_SaveVehicleTypes(), -1);
  const std::string expected =
      "Invalid number of entries in file " + GamePath("vehicles.txt") + ".";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{expected});
}

}  // namespace
