// The palette's source in data/ and its way into the resource library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/install_fixture.h"
#include "tools/installer.h"
#include "tools/palette_writer.h"

namespace {

namespace fs = std::filesystem;
using tqvm_test::TempFolder;
using tqvm_test::WriteFile;

// 16 rows of 16 entries; row r, column c is r,c,7.
std::string Source() {
  // The comment and the blank line hold no row but still count as lines, so row r stands on line r
  // + 3. The line numbers expected in kBad rest on this.
  std::string text = "# comment\n\n";
  for (int r = 0; r < 16; ++r) {
    // A row opens with its own number, which lets the parser notice a missing or misplaced row.
    text += std::to_string(r);
    for (int c = 0; c < 16; ++c) text += " " + std::to_string(r) + "," + std::to_string(c) + ",7";
    text += "\n";
  }
  return text;
}

// Row, column and the constant 7 make swapped rows, columns or components show up as wrong bytes.
// The size is 16 x 16 entries of 3 bytes, 768.
TEST(PaletteSource, GivesRowByRowRedGreenBlue) {
  std::vector<unsigned char> bytes;
  std::string error;
  ASSERT_TRUE(Palette_ParseSource(Source(), &bytes, &error)) << error;
  ASSERT_EQ(bytes.size(), 768u);
  // Entry 16 x 3 + 5 = 53 is row 3, column 5.
  EXPECT_EQ(bytes[53 * 3], 3);
  EXPECT_EQ(bytes[53 * 3 + 1], 5);
  EXPECT_EQ(bytes[53 * 3 + 2], 7);
  EXPECT_EQ(bytes[255 * 3], 15);
  EXPECT_EQ(bytes[255 * 3 + 1], 15);
}

// Reads the real data file, before the loader's patches: entry 61 is 102,102,0 here, while the
// loaded palette holds 49,49,0 there.
TEST(PaletteSource, TheSamplePaletteIsTheGamesTable) {
  std::vector<unsigned char> bytes;
  std::string error;
  const fs::path data(tqvm_test::EnvOr("TQVM_DATA_DIR"));
  std::string text = tqvm_test::ReadFile(data / "resources" / "palettes" / "1000.txt");
  ASSERT_TRUE(Palette_ParseSource(text, &bytes, &error)) << error;
  ASSERT_EQ(bytes.size(), 768u);
  struct Expect {
    int index, red, green, blue;
  };
  // Entries the game patches keep the table's colour in the source.
  for (Expect e : {Expect{0, 255, 255, 255}, Expect{61, 102, 102, 0}, Expect{130, 184, 220, 255},
                   Expect{208, 255, 102, 102}, Expect{228, 255, 255, 0}, Expect{250, 255, 255, 255},
                   Expect{255, 0, 0, 0}}) {
    EXPECT_EQ(bytes[e.index * 3], e.red) << "entry " << e.index;
    EXPECT_EQ(bytes[e.index * 3 + 1], e.green) << "entry " << e.index;
    EXPECT_EQ(bytes[e.index * 3 + 2], e.blue) << "entry " << e.index;
  }
}

// One edit that spoils the good source, and a part of the error text it must bring.
struct BadSource {
  const char* name;
  std::string from, to;  // the first `from` in the source becomes `to`
  const char* mentions;
  // Added after the replacement. ExtraRow needs it: its from and to are equal, so only the
  // appended row 16 changes the source.
  const char* append = "";
};

void PrintTo(const BadSource& c, std::ostream* os) { *os << c.name; }

const BadSource kBad[] = {
    {"RowMissing", "15 15,0,7", "# 15,0,7", "only 15 of 16 rows"},
    {"RowOutOfOrder", "\n4 4,0,7", "\n5 4,0,7", "line 7: row 4 expected"},
    {"ExtraRow", "# comment", "# comment", "line 19: more than 16 rows", "16 0,0,0\n"},
    {"EntryMissing", " 2,15,7\n", "\n", "line 5: fewer than 16 entries"},
    {"EntryTooMany", " 2,15,7\n", " 2,15,7 1,1,1\n", "line 5: more than 16 entries"},
    {"ComponentTooBig", " 2,3,7", " 2,3,256", "\"2,3,256\""},
    {"TwoComponents", " 2,3,7", " 2,3", "\"2,3\""},
    {"FourComponents", " 2,3,7", " 2,3,7,1", "\"2,3,7,1\""},
    {"Negative", " 2,3,7", " -2,3,7", "\"-2,3,7\""},
};

class PaletteSourceRefused : public ::testing::TestWithParam<BadSource> {};

TEST_P(PaletteSourceRefused, NamesTheFault) {
  const BadSource& c = GetParam();
  std::string text = Source();
  size_t at = text.find(c.from);
  // A pattern that is not in the source would make replace throw, and the case would test nothing.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, c.from.size(), c.to);
  text += c.append;
  std::vector<unsigned char> bytes;
  std::string error;
  EXPECT_FALSE(Palette_ParseSource(text, &bytes, &error));
  // Looks for a part of the message only, so the words around it may change without touching the
  // table.
  EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Table, PaletteSourceRefused, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// The digits run together without separators, so each byte needs its leading zero: 0x0A must be 0a
// for later bytes to stay in place.
TEST(PaletteSource, HexHasTwoLowerCaseDigitsPerByte) {
  EXPECT_EQ(Palette_HexBytes({0x00, 0x0A, 0xFF, 0x31}), "000aff31");
}

// Minimal other sources for the resource file.
void WriteOtherSources(const fs::path& dir) {
  // No palettes folder is written here; each test adds its own palette file, the one part that
  // varies.
  WriteFile(dir / "strings" / "a.json", R"({"100": "Hundred"})");
  WriteFile(dir / "dialogs.json", "{}");
  WriteFile(dir / "accelerators.json", "{}");
  WriteFile(dir / "library.json", R"({"version": "1.0.0.1"})");
}

// The file name without .txt becomes the key in the library, and the parsed bytes become its hex
// text.
TEST(PaletteSource, GoesIntoTheLibraryByItsId) {
  TempFolder dir("palsrc");
  WriteOtherSources(dir.path() / "resources");
  WriteFile(dir.path() / "resources" / "palettes" / "1000.txt", Source());
  fs::path out = dir.path() / "TQResourceDLL.json";
  std::string error;
  ASSERT_TRUE(Install_BuildResourceFile((dir.path() / "resources").string(), out.string(), &error))
      << error;
  // The text searched for below has no closing quote, because it covers just the first two entries
  // of the 1536 digits.
  std::string library = tqvm_test::ReadFile(out);
  // Entry 0 is 0,0,7 and entry 1 is 0,1,7.
  EXPECT_NE(library.find("\"1000\": \"000007000107"), std::string::npos) << library.substr(0, 400);
}

// A palette file's name and content, with the part of the build's error that must name the file.
struct BadFileCase {
  const char* name;
  const char* file;
  std::string text;
  const char* mentions;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

const BadFileCase kBadFiles[] = {
    {"BadContent", "1000.txt", "0 1,2,3\n", "1000.txt: line 1"},
    {"NameNotANumber", "clut.txt", Source(), "clut.txt: the name is not an id"},
    {"NameWithLeadingZero", "0100.txt", Source(), "0100.txt: the name is not an id"},
};

class BadPaletteFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadPaletteFile, StopsTheBuildNamingTheFile) {
  const BadFileCase& c = GetParam();
  TempFolder dir("palsrc");
  WriteOtherSources(dir.path() / "resources");
  WriteFile(dir.path() / "resources" / "palettes" / c.file, c.text);
  std::string error;
  // One bad palette file must fail the whole build, not be skipped.
  EXPECT_FALSE(Install_BuildResourceFile((dir.path() / "resources").string(),
                                         (dir.path() / "out.json").string(), &error));
  EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Table, BadPaletteFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
