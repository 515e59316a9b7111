// Pack archives, the missing-file prompt, the hex colours, the hot-spot rectangles and
// the purge of the battle's temporary folder, in a game whose data folders are built
// over a temporary installation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_local.h"
#include "app/errors_fixture.h"
#include "tools/installer.h"
#include "tools/ozp.h"
#include "tools/pix_writer.h"
#include "gfx/gfx.h"

namespace {

namespace fs = std::filesystem;
using report_test::Box;
using report_test::GameRun;
using tqvm_test::ReadFile;
using tqvm_test::WriteFile;

// The real resource library, so the texts shown are the game's own.
const std::string& RealLibrary() {
  // The lambda runs on the first call and later calls return the same string, so the library is
  // built once per test process. The file is read into memory before `dir` goes out of scope, so
  // nothing depends on the temporary folder afterwards. A failed build gives an empty string,
  // which SetUp turns into a test failure.
  static const std::string library = [] {
    tqvm_test::TempFolder dir("lib");
    std::string error;
    const fs::path out = dir.path() / "TQResourceDLL.json";
    if (!Install_BuildResourceFile(tqvm_test::EnvOr("TQVM_DATA_DIR") + "/resources", out.string(),
                                   &error))
      return std::string();
    return ReadFile(out);
  }();
  return library;
}

// A failed build is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the calling test then goes on with whatever `bytes` holds.
std::string Archive(const std::vector<OzpMember>& members) {
  std::string bytes, error;
  EXPECT_TRUE(Ozp_Build(members, &bytes, &error)) << error;
  return bytes;
}

// Overwrites four bytes in place, lowest byte first: 0x20 becomes 20 00 00 00. The string is not
// grown, so `at + 4` must not exceed its size.
void PutU32(std::string* bytes, size_t at, u32 value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The installation's data folders registered as at start-up, from its game folder.
class ArchiveTest : public ::testing::Test {
 protected:
  // The order matters: the old current folder is saved before it is changed, and the game folder
  // is made current before the volumes are set up. A failed ASSERT here skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    ASSERT_FALSE(RealLibrary().empty());
    ASSERT_TRUE(run_.Start({}, RealLibrary().c_str()));
    previous_ = sys::current_folder();
    ASSERT_TRUE(sys::set_current_folder(sys::to_game_path(run_.game().string())));
    File_InitVolumes();
    // The start-up opens the image file with the data folders: one of no images will do.
    std::string error;
    ASSERT_TRUE(Pix_Write((Graphics() / "TQImages.pix").string(), {}, &error)) << error;
    File_InitResourceFiles();
    ASSERT_TRUE(g_graphicsVolume && g_localFxVolume && g_saveTempVolume);
    ASSERT_TRUE(run_.Boxes().empty());
    // Starts the tests with no remembered disk error, as several of them check File_HadDiskError.
    File_ClearDiskError();
  }

  // Releases the global state that would otherwise leak into the next test. The members are
  // destroyed after this, so `run_` is still alive while the archives are closed and the old
  // current folder is restored. File_CloseArchives also runs here when a test has closed the
  // archives itself or never opened them.
  void TearDown() override {
    File_CloseArchives();
    File_FreePopupTable();
    File_FreeResourceFiles();
    TBX_PurgeResources();
    File_FreeFolderStrings();
    sys::set_current_folder(previous_);
  }

  // These are host paths for direct file access; a path given to `sys::set_current_folder` goes
  // through `sys::to_game_path` first.
  fs::path Graphics() const { return run_.game() / "Graphics"; }
  fs::path SaveTemp() const { return run_.game() / "Games" / "Save" / "Temp"; }

  std::vector<std::string> BoxTexts() const { return run_.BoxTexts(); }

  std::string Text(u32 id) const { return Res_GetString(id); }

  GameRun run_;
  std::string previous_;
};

// ---------------------------------------------------------------------------
// Member lookup

const std::vector<OzpMember> kThree = {{"abc.spr", "HELLO"}, {"x", ""}, {"ABC.SPR", "BYE"}};

// `size` and `bytes` are compared only when `found` is true, so the misses can leave `bytes` null.
struct LookupCase {
  const char* asked;
  bool found;
  u32 size;
  const char* bytes;
};

// Looked up in kThree, where "abc.spr" holds 5 bytes and "ABC.SPR" holds 3, so the size alone
// tells which one was chosen. "X" shows that an empty member counts as found. The misses cover a
// shortened name, a trailing space and an empty name: the whole name has to match.
const LookupCase kLookups[] = {
    {"ABC.SPR", true, 5, "HELLO"},  // the first of two names equal in any case wins
    {"abc.spr", true, 5, "HELLO"},
    {"Abc.Spr", true, 5, "HELLO"},
    {"X", true, 0, ""},
    {"nope", false, 0, nullptr},
    {"abc.sp", false, 0, nullptr},
    {"abc.spr ", false, 0, nullptr},
    {"", false, 0, nullptr},
};

TEST_F(ArchiveTest, MembersAreFoundInAnyCaseAndTheFirstWins) {
  ASSERT_TRUE(WriteFile(Graphics() / "Tanks.ozp", Archive(kThree)));
  // The file was written as "Tanks.ozp", so the archive's own name is matched in any case too, not
  // just the names of its members.
  ZFile archive(g_graphicsVolume, "TANKS.OZP");
  for (const LookupCase& c : kLookups) {
    // A marker value: a failed Open must leave the caller's size as it was.
    u32 size = 12345;
    FileSpec* spec = archive.Open(c.asked, &size);
    ASSERT_EQ(spec != nullptr, c.found) << c.asked;
    if (!c.found) {
      EXPECT_EQ(size, 12345u) << c.asked;
      continue;
    }
    EXPECT_EQ(size, c.size) << c.asked;
    char bytes[16] = {};
    // An empty member has nothing to read; the comparison below then works on an empty string.
    if (size) {
      EXPECT_EQ(File_Read(spec, bytes, size), 0u) << c.asked;
    }
    EXPECT_EQ(std::string(bytes, size), c.bytes) << c.asked;
  }
  EXPECT_TRUE(run_.Boxes().empty());
}

// The members are asked for out of order and "three" is asked for twice, with a full read in
// between. An Open that carried on from where the last read stopped would return the wrong bytes.
TEST_F(ArchiveTest, EachOpenStartsAtItsMember) {
  ASSERT_TRUE(WriteFile(Graphics() / "Guns.ozp",
                        Archive({{"one", "1111"}, {"two", "22"}, {"three", "333"}})));
  ZFile archive(g_graphicsVolume, "Guns.ozp");
  const char* const order[] = {"three", "one", "three", "two"};
  const char* const expected[] = {"333", "1111", "333", "22"};
  for (size_t i = 0; i < 4; ++i) {
    u32 size = 0;
    FileSpec* spec = archive.Open(order[i], &size);
    ASSERT_TRUE(spec) << order[i];
    std::string bytes(size, '\0');
    ASSERT_EQ(File_Read(spec, bytes.data(), size), 0u);
    EXPECT_EQ(bytes, expected[i]);
  }
  // The size is optional.
  EXPECT_TRUE(archive.Open("two", nullptr));
}

// A directory that counts zero members is valid, unlike the zero-byte file of Damage::Empty, which
// is a fatal error.
TEST_F(ArchiveTest, AnArchiveWithoutMembersOpensAndFindsNothing) {
  ASSERT_TRUE(WriteFile(Graphics() / "Wrecks.ozp", Archive({})));
  ZFile archive(g_graphicsVolume, "Wrecks.ozp");
  EXPECT_FALSE(archive.Open("anything", nullptr));
  EXPECT_TRUE(run_.Boxes().empty());
  EXPECT_EQ(g_fatalErrorShown, 0u);
}

// ---------------------------------------------------------------------------
// Archives refused

enum class Damage {
  Missing,
  Empty,
  CountCut,
  DirectoryCut,
  CountPastTheFile,
  NameNotEnded,
  MemberPastTheEnd,
  OffsetAndSizeWrap,
  MemberInTheDirectory,
};

// One way to spoil an archive; `name` becomes the suffix of the test's name.
struct BadCase {
  const char* name;
  Damage damage;
};
// Found by the test library through argument-dependent lookup, so a failure shows the case's name
// rather than its raw bytes.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

// Builds a good archive of two members and spoils one thing in it. The offsets used here follow
// the layout: a 4-byte count, then 264 bytes per member, made of a 256-byte name, the data offset
// at 256 and the size at 260. The second entry therefore starts at 4 + 264 = 268.
std::string Damaged(Damage damage) {
  std::string bytes = Archive({{"a.spr", "AAAA"}, {"b.spr", "BBBB"}});
  const size_t second = 4 + 264;
  switch (damage) {
    // Both give no bytes; the difference is made by the test, which writes no file at all for
    // Missing.
    case Damage::Missing:
    case Damage::Empty: return {};
    case Damage::CountCut: return bytes.substr(0, 3);
    // 368 bytes: the first entry is whole and the second stops 100 bytes into its name.
    case Damage::DirectoryCut: return bytes.substr(0, 4 + 264 + 100);
    case Damage::CountPastTheFile: PutU32(&bytes, 0, 0xFFFFFFFFu); return bytes;
    // Fills the whole name field, leaving no room for a terminating zero.
    case Damage::NameNotEnded: std::memset(&bytes[second], 'n', 256); return bytes;
    // One byte short, so the last member's four bytes end just past the end of the file.
    case Damage::MemberPastTheEnd: return bytes.substr(0, bytes.size() - 1);
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which looks like an end well inside the file. A
    // bounds check that merely adds the two would accept it.
    case Damage::OffsetAndSizeWrap:
      PutU32(&bytes, second + 256, 0xFFFFFFF0u);
      PutU32(&bytes, second + 260, 0x20u);
      return bytes;
    // Offset 8 is inside the file but falls in the first entry, which covers bytes 4 to 267, so
    // testing against the file size is not enough.
    case Damage::MemberInTheDirectory: PutU32(&bytes, second + 256, 8); return bytes;
  }
  return bytes;
}

// Takes WithParamInterface rather than TestWithParam because ArchiveTest already derives from
// `::testing::Test`, and a second copy of that base would be ambiguous.
class BadArchive : public ArchiveTest, public ::testing::WithParamInterface<BadCase> {};

// The different kinds of damage share one outcome: a single box with text 2062. The whole list of
// boxes is compared, so a second message would fail the test as well.
TEST_P(BadArchive, IsTheFatalErrorOfAnUnreadableArchive) {
  const BadCase& c = GetParam();
  if (c.damage != Damage::Missing) {
    ASSERT_TRUE(WriteFile(Graphics() / "Shadows.ozp", Damaged(c.damage)));
  }
  ZFile archive(g_graphicsVolume, "Shadows.ozp");
  EXPECT_EQ(g_fatalErrorShown, 1u);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text(2062)});
  // The shutdown is held back here, so the archive lives on, empty.
  EXPECT_FALSE(archive.Open("a.spr", nullptr));
}

// The last argument turns each case's name into the test's suffix, so the names must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, BadArchive,
    ::testing::Values(BadCase{"Missing", Damage::Missing}, BadCase{"Empty", Damage::Empty},
                      BadCase{"CountCut", Damage::CountCut},
                      BadCase{"DirectoryCut", Damage::DirectoryCut},
                      BadCase{"CountPastTheFile", Damage::CountPastTheFile},
                      BadCase{"NameNotEnded", Damage::NameNotEnded},
                      BadCase{"MemberPastTheEnd", Damage::MemberPastTheEnd},
                      BadCase{"OffsetAndSizeWrap", Damage::OffsetAndSizeWrap},
                      BadCase{"MemberInTheDirectory", Damage::MemberInTheDirectory}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArchiveTest, AMemberEndingAtTheFileEndIsAccepted) {
  // The last member fills the file exactly; only a byte more would be refused.
  ASSERT_TRUE(WriteFile(Graphics() / "Tanks.ozp", Archive({{"a", "A"}, {"end", "END"}})));
  // The counterpart of Damage::MemberPastTheEnd: a member whose offset plus size equals the file
  // size is still in range.
  ZFile archive(g_graphicsVolume, "Tanks.ozp");
  u32 size = 0;
  FileSpec* spec = archive.Open("end", &size);
  ASSERT_TRUE(spec);
  char bytes[3];
  ASSERT_EQ(File_Read(spec, bytes, 3), 0u);
  EXPECT_EQ(std::string(bytes, 3), "END");
  EXPECT_EQ(g_fatalErrorShown, 0u);
}

// ---------------------------------------------------------------------------
// The six archives of a battle

TEST_F(ArchiveTest, TheSixOpenFromTheirFoldersAndClose) {
  std::string error;
  // Writes the set of archives first; the two written below then replace their namesakes with
  // members the test can recognise.
  ASSERT_TRUE(Ozp_WriteInstallationArchives((run_.root() / "no-data").string(),
                                            run_.game().string(), &error))
      << error;
  // Effects lives with the local effects, Tanks with the graphics.
  ASSERT_TRUE(WriteFile(run_.game() / "LocalFX" / "Effects.ozp", Archive({{"boom", "B"}})));
  ASSERT_TRUE(WriteFile(Graphics() / "Tanks.ozp", Archive({{"t34", "T"}})));
  File_OpenArchives();
  for (ZFile* archive : g_archives) EXPECT_TRUE(archive);
  EXPECT_TRUE(run_.Boxes().empty());
  EXPECT_TRUE(g_archives[ARCHIVE_EFFECTS]->Open("BOOM", nullptr));
  EXPECT_TRUE(g_archives[ARCHIVE_TANKS]->Open("t34", nullptr));
  // The same name is found in one slot and not in another, which shows that the slots of
  // `g_archives` hold different files.
  EXPECT_FALSE(g_archives[ARCHIVE_GUNS]->Open("t34", nullptr));
  File_CloseArchives();
  // Closing must also clear the pointers, since File_CloseArchives runs again in TearDown.
  for (ZFile* archive : g_archives) EXPECT_FALSE(archive);
}

TEST_F(ArchiveTest, AMissingOneOfTheSixIsFatal) {
  std::string error;
  ASSERT_TRUE(Ozp_WriteInstallationArchives((run_.root() / "no-data").string(),
                                            run_.game().string(), &error))
      << error;
  // Only this one is taken away from a complete set, so the single box expected below comes from
  // it.
  fs::remove(run_.game() / "LocalFX" / "FT.ozp");
  File_OpenArchives();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text(2062)});
}

// ---------------------------------------------------------------------------
// The battle's temporary folder

TEST_F(ArchiveTest, PurgeDeletesTheFilesAndKeepsSubFolders) {
  // Two files directly in the folder should go. The others lie one level below it, one level above
  // it and in the game folder, to show that the purge reaches no further.
  WriteFile(SaveTemp() / "Setup.dat", "s");
  WriteFile(SaveTemp() / "ORDERS.TXT", "o");
  WriteFile(SaveTemp() / "Kept" / "inner.dat", "i");
  WriteFile(run_.game() / "Games" / "Save" / "game1.sav", "g");
  WriteFile(run_.game() / "beside.txt", "b");
  // The purge must leave the current folder as it found it, whatever it does in between.
  const std::string before = sys::current_folder();

  File_PurgeSaveTemp();

  EXPECT_FALSE(fs::exists(SaveTemp() / "Setup.dat"));
  EXPECT_FALSE(fs::exists(SaveTemp() / "ORDERS.TXT"));
  EXPECT_TRUE(fs::exists(SaveTemp() / "Kept" / "inner.dat"));
  EXPECT_TRUE(fs::exists(run_.game() / "Games" / "Save" / "game1.sav"));
  EXPECT_TRUE(fs::exists(run_.game() / "beside.txt"));
  EXPECT_EQ(sys::current_folder(), before);
}

// SetUp made the game folder current. A purge that failed to enter the missing folder and deleted
// from the current one anyway would take beside.txt with it.
TEST_F(ArchiveTest, PurgeWithTheFolderGoneDeletesNothing) {
  fs::remove_all(SaveTemp());
  WriteFile(run_.game() / "Games" / "Save" / "game1.sav", "g");
  WriteFile(run_.game() / "beside.txt", "b");
  const std::string before = sys::current_folder();

  File_PurgeSaveTemp();

  EXPECT_TRUE(fs::exists(run_.game() / "Games" / "Save" / "game1.sav"));
  EXPECT_TRUE(fs::exists(run_.game() / "beside.txt"));
  EXPECT_EQ(sys::current_folder(), before);
}

// With a current folder outside the game, the purge deletes neither that folder's files nor those
// of the temporary folder.
TEST_F(ArchiveTest, PurgeFromAnUnknownFolderDeletesNothing) {
  const fs::path elsewhere = run_.root() / "elsewhere";
  WriteFile(elsewhere / "mine.txt", "m");
  WriteFile(SaveTemp() / "Setup.dat", "s");
  ASSERT_TRUE(sys::set_current_folder(sys::to_game_path(elsewhere.string())));
  const std::string before = sys::current_folder();

  File_PurgeSaveTemp();

  EXPECT_TRUE(fs::exists(elsewhere / "mine.txt"));
  EXPECT_TRUE(fs::exists(SaveTemp() / "Setup.dat"));
  EXPECT_EQ(sys::current_folder(), before);
}

TEST_F(ArchiveTest, PurgeSkipsANameThatReadsAsAPathOut) {
  WriteFile(run_.game() / "Games" / "victim.txt", "v");
  // On a host where the backslash is an ordinary character this is one file name inside Temp. Read
  // as a game path it climbs from Temp to Save to Games and names victim.txt there, which must
  // survive.
  WriteFile(SaveTemp() / "..\\..\\victim.txt", "trap");
  File_PurgeSaveTemp();
  EXPECT_TRUE(fs::exists(run_.game() / "Games" / "victim.txt"));
}

// ---------------------------------------------------------------------------
// The missing-file prompt

TEST_F(ArchiveTest, AMissingFileOfKindOneIsShownOverTheMainWindow) {
  File_ReportMissingFile("Maps\\Hill.map", 1);
  std::vector<Box> boxes = run_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  char expected[512];
  // Text 30934 is the format string and takes the path as its one argument.
  std::snprintf(expected, sizeof expected, Res_GetString(30934), "Maps\\Hill.map");
  EXPECT_EQ(boxes[0].text, expected);
  EXPECT_EQ(boxes[0].caption, Text(30935));
  EXPECT_EQ(boxes[0].flags, static_cast<long long>(sys::mb::IconWarning));
  // The error stays remembered after the box is answered, until it is cleared explicitly.
  EXPECT_TRUE(File_HadDiskError());
  File_ClearDiskError();
  EXPECT_FALSE(File_HadDiskError());
}

TEST_F(ArchiveTest, OtherKindsAreRememberedWithoutABox) {
  File_ReportMissingFile("x", 2);
  EXPECT_TRUE(run_.Boxes().empty());
  EXPECT_EQ(g_diskErrorKind, 2u);
  EXPECT_TRUE(File_HadDiskError());
}

// Three boxes are expected: the prompt 30024 twice, then the report with the path. The wait
// returns 1 here just as it does for a present file, so the remembered disk error is what tells
// the two apart.
TEST_F(ArchiveTest, WaitingForAMissingFileAsksTwiceThenReportsIt) {
  FileSpec* spec = nullptr;
  // Making a spec succeeds even though the file does not exist; the caller owns the spec and frees
  // it.
  ASSERT_EQ(File_MakeSpec(g_graphicsVolume, "Gone.ozp", FILE_KIND_ORDINARY, &spec), 0u);
  EXPECT_EQ(File_WaitForFile(spec), 1u);
  std::vector<std::string> texts = BoxTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], Text(30024));
  EXPECT_EQ(texts[1], Text(30024));
  EXPECT_NE(texts[2].find(std::string(spec->path)), std::string::npos) << texts[2];
  EXPECT_EQ(g_diskErrorKind, 1u);
  File_FreeSpec(spec);
}

TEST_F(ArchiveTest, WaitingForAPresentFileAsksNothing) {
  ASSERT_TRUE(WriteFile(Graphics() / "Here.ozp", "x"));
  FileSpec* spec = nullptr;
  ASSERT_EQ(File_MakeSpec(g_graphicsVolume, "Here.ozp", FILE_KIND_ORDINARY, &spec), 0u);
  EXPECT_EQ(File_WaitForFile(spec), 1u);
  EXPECT_TRUE(run_.Boxes().empty());
  EXPECT_FALSE(File_HadDiskError());
  File_FreeSpec(spec);
}

// ---------------------------------------------------------------------------
// Hex colours, hot-spot rectangles, resource assembly

struct ColourCase {
  // `after` is the text once parsed, because the parser lowers letters in the caller's buffer.
  const char* text;
  u32 colour;
  const char* after;
};

// Colours are 0xRRGGBB, and a missing or invalid digit counts as 0. "ab" gives the red byte 0xAB
// and four zero digits, so 0xAB0000; "zG00ff" loses its red and keeps 0x0000FF.
const ColourCase kColours[] = {
    {"00ff80", 0x00FF80, "00ff80"},
    {"00FF80", 0x00FF80, "00ff80"},
    {"FfFfFf", 0xFFFFFF, "ffffff"},
    {"123456789", 0x123456, "123456789"},
    {"ABCDEFAB", 0xABCDEF, "abcdefAB"},  // only the six digits read are lowered
    {"zG00ff", 0x0000FF, "zg00ff"},      // not a hex digit: 0
    {"ab", 0xAB0000, "ab"},              // the end of the text is not read past
    {"", 0, ""},
};

// The copy is also needed because the parser writes to the text, and a string literal may not be
// changed.
TEST(HexColour, SixDigitsRedGreenBlue) {
  for (const ColourCase& c : kColours) {
    // Exactly the text's bytes, so a read past its end shows under the sanitizer.
    std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
    EXPECT_EQ(File_ParseHexColour(text.data()), c.colour) << c.text;
    EXPECT_STREQ(text.data(), c.after) << c.text;
  }
}

// A number is taken when the blank (a space) after it is reached; the fourth ends the
// parse just after its blank. Fields not taken stay -1.
struct RectCase {
  const char* name;
  const char* text;
  sys::Rect rect;
  size_t stop;  // offset of the returned position
  friend void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }
};

// In "10 20 30 40" the text ends at offset 11 before a blank follows 40, so `bottom` stays -1. In
// "  5  6 7 8 " the extra blanks take no number, and the parse stops at 11, after the blank behind
// 8. A tab ends the parse where it stands, so "5\t6 7 8 " takes nothing and stops at 1.
const RectCase kRects[] = {
    {"FourThenTheRest", "10 20 300 400 rest", {10, 20, 300, 400}, 14},
    {"LastNumberWithoutItsBlankIsNotTaken", "10 20 30 40", {10, 20, 30, -1}, 11},
    {"LineEndIsNoBlank", "10 20 30 40\n", {10, 20, 30, -1}, 11},
    {"BlankBeforeTheLineEnd", "10 20 30 40 \n", {10, 20, 30, 40}, 12},
    {"RunsOfBlanks", "  5  6 7 8 ", {5, 6, 7, 8}, 11},
    {"TabIsNoBlank", "5\t6 7 8 ", {-1, -1, -1, -1}, 1},
    {"FifthIsNotRead", "1 2 3 4 5 ", {1, 2, 3, 4}, 8},
    {"Zeros", "0 0 0 0 ", {0, 0, 0, 0}, 8},
    {"TwoNumbers", "1 2", {1, -1, -1, -1}, 3},
    {"OtherCharacterStops", "1 x 3 ", {1, -1, -1, -1}, 2},
    {"Empty", "", {-1, -1, -1, -1}, 0},
    {"BeyondTheRangeStaysAtTheLargest", "99999999999 1 2 3 ", {2147483647, 1, 2, 3}, 18},
};

class RectLines : public ::testing::TestWithParam<RectCase> {
 protected:
  // The table is an array local to the test, so the globals must not point to it once the test is
  // over. Nothing is freed, as nothing was allocated.
  void TearDown() override {
    g_hotSpots = nullptr;
    g_hotSpotCapacity = 0;
    g_hotSpotCount = 0;
  }
};

TEST_P(RectLines, FillTheRecordAtTheCount) {
  const RectCase& c = GetParam();
  HotSpot records[2];
  // The -1 prefill makes untouched fields visible, both in the record being filled and in the one
  // before it.
  for (HotSpot& r : records) r = HotSpot{-1, -1, -1, -1, {}};
  g_hotSpots = records;
  g_hotSpotCapacity = 2;
  // The count is the index of the record being filled, so the results belong in `records[1]` and
  // `records[0]` must stay untouched.
  g_hotSpotCount = 1;
  // Exactly the text's bytes, so a read past its end shows under the sanitizer.
  std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
  const char* stop = File_ParseRectLine(text.data());
  EXPECT_EQ(static_cast<size_t>(stop - text.data()), c.stop);
  EXPECT_EQ(records[1].left, c.rect.left);
  EXPECT_EQ(records[1].top, c.rect.top);
  EXPECT_EQ(records[1].right, c.rect.right);
  EXPECT_EQ(records[1].bottom, c.rect.bottom);
  EXPECT_EQ(records[0].left, -1);
}

INSTANTIATE_TEST_SUITE_P(Table, RectLines, ::testing::ValuesIn(kRects),
                         [](const auto& info) { return std::string(info.param.name); });

// With the count equal to the capacity there is no record left to fill. The parser still walks the
// text to its end at offset 7.
TEST(HotSpots, NoRecordAtTheCountIsWrittenNothing) {
  HotSpot records[1] = {HotSpot{-1, -1, -1, -1, {}}};
  g_hotSpots = records;
  g_hotSpotCapacity = 1;
  g_hotSpotCount = 1;
  const char text[] = "1 2 3 4";
  EXPECT_EQ(File_ParseRectLine(text), text + 7);
  EXPECT_EQ(records[0].left, -1);
  // A plain TEST has no fixture to reset the globals, which would otherwise keep pointing to the
  // local array.
  g_hotSpots = nullptr;
  g_hotSpotCapacity = 0;
  g_hotSpotCount = 0;
}

TEST(HotSpots, FreeingReleasesTheTableAndItsText) {
  // Both blocks come from the C allocator because File_FreePopupTable releases them; a local array
  // would not do here.
  g_hotSpots = static_cast<HotSpot*>(std::calloc(3, sizeof(HotSpot)));
  g_hotSpotText = static_cast<char*>(std::malloc(16));
  g_hotSpotCapacity = 3;
  g_hotSpotCount = 2;
  File_FreePopupTable();  // the leak checker sees what is not freed
  EXPECT_EQ(g_hotSpots, nullptr);
  EXPECT_EQ(g_hotSpotText, nullptr);
  EXPECT_EQ(g_hotSpotCount, 0u);
  EXPECT_EQ(g_hotSpotCapacity, 0u);
}

// The offset goes from 1 to 4 to 6, and an append of zero bytes accepts a null source. The dots at
// 0, 6 and 7 show that nothing outside the range is written.
TEST(ResourceAssembly, AppendBytesAdvancesTheOffset) {
  char record[8] = {'.', '.', '.', '.', '.', '.', '.', '.'};
  u32 offset = 1;
  TBX_AppendBytes(record, &offset, 3, "abc");
  TBX_AppendBytes(record, &offset, 2, "de");
  TBX_AppendBytes(record, &offset, 0, nullptr);
  EXPECT_EQ(offset, 6u);
  EXPECT_EQ(std::string(record, 8), ".abcde..");
}

}  // namespace
