// The cursor sources as the installation builder turns them into the cursor file, and
// the cursor file as the game reads it.
#include "gfx/cursors.h"

#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace tqvm_test;

// Two tables of broken input drive two parameterised suites: one writes drawings to a temporary
// folder and runs Install_BuildCursorFile on it, the other hands JSON text straight to
// qdParseCursorResources. The builder returns false with a single error text, while the parser
// returns the cursors it could read and adds its messages to a list, so the suites compare a
// string and a list. The two sides word the same fault differently, so each table carries its own
// messages. Two further tests join the halves by parsing what the builder has just written.
struct SourceCase {
  const char* name;
  const char* file;
  const char* text;
  const char* fault;  // after "<path>: "
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name for the
// parameter; without it a failure would show the struct as raw bytes.
void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.name; }

class CursorSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(CursorSource, IsRefusedNamingTheFileAndTheFault) {
  TempFolder dir("cursor-source");
  const fs::path source = dir.path() / "cursors" / GetParam().file;
  ASSERT_TRUE(WriteFile(source, GetParam().text));
  // A good drawing lies beside the faulty one, so one bad file is enough to refuse the whole
  // folder, and the message has to pick out the right one of the two.
  ASSERT_TRUE(WriteFile(dir.path() / "cursors" / "128-arrow.txt", "hotspot 0 0\nX.\nXX\n"));
  std::string error;
  EXPECT_FALSE(Install_BuildCursorFile((dir.path() / "cursors").string(),
                                       (dir.path() / "out.json").string(), &error));
  EXPECT_EQ(error, source.string() + ": " + GetParam().fault);
}

// SourceCase keeps bare pointers, so the strings behind kWide.c_str() and kTall.c_str() have to
// live until the last test has run. Initialisation goes from top to bottom within a source file,
// so kRow33 must stay above kWide.
const std::string kRow33(33, 'X');
const std::string kWide = "hotspot 0 0\n" + kRow33 + "\n";
// Each row is one pixel wide, so only the number of rows can be at fault: Rows(33) is one past the
// limit of 32.
std::string Rows(int count) {
  std::string text = "hotspot 0 0\n";
  for (int i = 0; i < count; ++i) text += "X\n";
  return text;
}
const std::string kTall = Rows(33);

INSTANTIATE_TEST_SUITE_P(
    Faults, CursorSource,
    ::testing::Values(
        SourceCase{"hot_spot_right_of_the_image", "130-a.txt", "hotspot 3 0\nXXX\nXXX\n",
                   "hot spot 3,0 lies outside the 3 x 2 image"},
        SourceCase{"hot_spot_below_the_image", "130-a.txt", "hotspot 0 2\nXXX\nXXX\n",
                   "hot spot 0,2 lies outside the 3 x 2 image"},
        SourceCase{"hot_spot_negative", "130-a.txt", "hotspot -1 0\nXXX\n",
                   "hot spot -1,0 lies outside the 3 x 1 image"},
        SourceCase{"ragged_rows", "130-a.txt", "hotspot 0 0\nXXX\nXX\n",
                   "image row 1 is 2 pixels wide, row 0 3"},
        SourceCase{"wider_than_32", "130-a.txt", kWide.c_str(),
                   "the image is 33 pixels wide; at most 32"},
        SourceCase{"taller_than_32", "130-a.txt", kTall.c_str(),
                   "the image has 33 rows; it needs 1 to 32"},
        SourceCase{"no_rows", "130-a.txt", "# nothing drawn\nhotspot 0 0\n",
                   "the image has 0 rows; it needs 1 to 32"},
        SourceCase{"no_hot_spot", "130-a.txt", "XX\n", "no \"hotspot <x> <y>\" line"},
        SourceCase{"two_hot_spots", "130-a.txt", "hotspot 0 0\nhotspot 1 0\nXX\n",
                   "line 2: needs one \"hotspot <x> <y>\""},
        SourceCase{"unknown_pixel_code", "130-a.txt", "hotspot 0 0\nXZ\n",
                   "line 2: 'Z' is no pixel code (.Xo-ryg)"},
        SourceCase{"name_without_id", "arrow.txt", "hotspot 0 0\nX\n",
                   "the name does not begin with an id of 1 to 65535"}),
    [](const auto& info) { return std::string(info.param.name); });

// The id is the number at the start of the name, so both files mean cursor 128 although the rest
// differs. Only part of the message is compared, which leaves open the order in which it names the
// two files.
TEST(CursorSourceFile, TheSameIdTwiceIsRefused) {
  TempFolder dir("cursor-source");
  ASSERT_TRUE(WriteFile(dir.path() / "cursors" / "128-arrow.txt", "hotspot 0 0\nX\n"));
  ASSERT_TRUE(WriteFile(dir.path() / "cursors" / "128-other.txt", "hotspot 0 0\nX\n"));
  std::string error;
  EXPECT_FALSE(Install_BuildCursorFile((dir.path() / "cursors").string(),
                                       (dir.path() / "out.json").string(), &error));
  EXPECT_NE(error.find("cursor 128 is in both"), std::string::npos) << error;
}

// What the builder writes, the game reads back: size, hot spot and the pixel colours.
TEST(CursorSourceFile, BuiltFileReadsBackAsTheImage) {
  TempFolder dir("cursor-source");
  // The lines end in CR LF: a CR left in place would be a fifth character in each row and no pixel
  // code. The two rows use all seven codes, with the see-through '.' at both ends.
  ASSERT_TRUE(WriteFile(dir.path() / "cursors" / "133-test.txt",
                        "# a test\r\nhotspot 2 1\r\n.Xo-\r\nryg.\r\n"));
  std::string error;
  ASSERT_TRUE(Install_BuildCursorFile((dir.path() / "cursors").string(),
                                      (dir.path() / "out.json").string(), &error))
      << error;
  std::vector<std::string> problems;
  auto cursors = qdParseCursorResources(ReadFile(dir.path() / "out.json"), &problems);
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(cursors.size(), 1u);
  ASSERT_EQ(cursors.count(133), 1u);
  // operator[] would add an empty image for an absent id, so the count check has to come first.
  const CursorImage& image = cursors[133];
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.hotX, 2);
  EXPECT_EQ(image.hotY, 1);
  // RGB 565: see-through magenta, black, white, grey; red, yellow, green, see-through.
  EXPECT_EQ(image.pixels, (std::vector<u16>{0xF81F, 0x0000, 0xFFFF, 0x8410, 0xF800, 0xFFE0,
                                            0x07E0, 0xF81F}));
}

// The builder succeeds and still writes a file, and that file needs an empty "cursors" object: the
// parser reports a text without one as a problem, as the no_json case shows.
TEST(CursorSourceFile, AMissingFolderGivesAFileWithoutCursors) {
  TempFolder dir("cursor-source");
  std::string error;
  ASSERT_TRUE(Install_BuildCursorFile((dir.path() / "none").string(),
                                      (dir.path() / "out.json").string(), &error))
      << error;
  std::vector<std::string> problems;
  EXPECT_TRUE(qdParseCursorResources(ReadFile(dir.path() / "out.json"), &problems).empty());
  EXPECT_TRUE(problems.empty());
}

// The content is a whole cursor file, and the problem is the one message that parsing it must
// give.
struct FileCase {
  const char* name;
  const char* content;
  const char* problem;
};
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class CursorFile : public ::testing::TestWithParam<FileCase> {};

// The game reads a cursor file it did not build: each fault is named and the cursor left out.
TEST_P(CursorFile, AFaultyCursorIsLeftOutAndNamed) {
  std::vector<std::string> problems;
  auto cursors = qdParseCursorResources(GetParam().content, &problems);
  EXPECT_EQ(cursors.count(130), 0u);
  // Comparing the whole list also proves that one fault gives one message, with no follow-on
  // complaints about the same cursor.
  EXPECT_EQ(problems, std::vector<std::string>{GetParam().problem});
}

// An empty list fails as "rows" itself, while a list holding one empty text passes that check and
// fails on the width of row 0. The id "0130" is refused for its leading zero, so it cannot act as
// a second spelling of 130. GoogleTest accepts only letters, digits and underscores in the names
// made here.
INSTANTIATE_TEST_SUITE_P(
    Faults, CursorFile,
    ::testing::Values(
        FileCase{"no_json", "{", "not a JSON object with an object \"cursors\""},
        FileCase{"no_cursors_object", R"({"cursors": []})",
                 "not a JSON object with an object \"cursors\""},
        FileCase{"hot_spot_outside", R"({"cursors": {"130": {"hotspot": [1, 2], "rows": ["XX", "XX"]}}})",
                 "cursor 130 hot spot 1,2 lies outside its 2 x 2 image"},
        FileCase{"hot_spot_negative", R"({"cursors": {"130": {"hotspot": [0, -1], "rows": ["X"]}}})",
                 "cursor 130 hot spot 0,-1 lies outside its 1 x 1 image"},
        FileCase{"hot_spot_missing", R"({"cursors": {"130": {"rows": ["X"]}}})",
                 "cursor 130 needs \"hotspot\", two integers"},
        FileCase{"ragged", R"({"cursors": {"130": {"hotspot": [0, 0], "rows": ["XX", "X"]}}})",
                 "cursor 130 row 1 is 1 pixels wide, row 0 2"},
        FileCase{"too_wide", R"({"cursors": {"130": {"hotspot": [0, 0], "rows": ["XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"]}}})",
                 "cursor 130 row 0 is 33 pixels wide; 1 to 32"},
        FileCase{"empty_row", R"({"cursors": {"130": {"hotspot": [0, 0], "rows": [""]}}})",
                 "cursor 130 row 0 is 0 pixels wide; 1 to 32"},
        FileCase{"no_rows", R"({"cursors": {"130": {"hotspot": [0, 0], "rows": []}}})",
                 "cursor 130 needs \"rows\", a list of 1 to 32 texts"},
        FileCase{"unknown_code", R"({"cursors": {"130": {"hotspot": [0, 0], "rows": ["XQ"]}}})",
                 "cursor 130 row 0 has 'Q', which is no pixel code"},
        FileCase{"bad_id", R"({"cursors": {"0130": {"hotspot": [0, 0], "rows": ["X"]}}})",
                 "\"0130\" is not a cursor id of 1 to 65535"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit on rows has a message of its own, apart from the one for an empty list.
TEST(CursorFile, ThirtyThreeRowsAreTooTall) {
  std::string rows;
  // The comma goes before each text but the first, since JSON allows none after the last.
  for (int i = 0; i < 33; ++i) rows += std::string(i ? "," : "") + "\"X\"";
  std::vector<std::string> problems;
  auto cursors = qdParseCursorResources(
      R"({"cursors": {"130": {"hotspot": [0, 0], "rows": [)" + rows + "]}}}", &problems);
  EXPECT_TRUE(cursors.empty());
  EXPECT_EQ(problems, std::vector<std::string>{"cursor 130 has 33 rows; at most 32"});
}

}  // namespace
