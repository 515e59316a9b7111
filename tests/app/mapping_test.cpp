// Whole-file memory maps in their three modes and the exceptions a failed map throws.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_local.h"
#include "support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using tqvm_test::ReadFile;
using tqvm_test::TempFolder;
using tqvm_test::WriteFile;

// Maps real files in a temporary folder through AutoMemoryMap and checks the bytes shown, where
// writes end up and what a failed map throws. Host paths are first turned into the game's path
// form, which is what the map constructor is given. Failures are caught and compared by error code
// and text, and the last tests build the exception types directly.
std::string GamePath(const fs::path& path) { return sys::to_game_path(path.string()); }

// The code and text of what mapping `path` in `mode` throws; code 0 when nothing is thrown.
TQWinException Failure(const std::string& path, u32 mode) {
  // The map is a local of the try block, so one that opens is closed again before code 0 is
  // returned.
  try {
    AutoMemoryMap map(path.c_str(), mode);
  } catch (const TQWinException& e) {
    return e;
  }
  return TQWinException(0);
}

struct ModeCase {
  const char* name;
  u32 mode;
  // Whether bytes written through the map are found in the file once the map has closed.
  bool reachesFile;
};
// gtest finds this by argument lookup and prints the case name instead of the struct's raw bytes.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class MapModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(MapModes, ShowTheFileAndKeepWritesWhereTheModeSays) {
  const ModeCase& c = GetParam();
  TempFolder dir("map");
  const fs::path file = dir.path() / "art.bin";
  // The length is given because the data holds a zero byte; without it the string would stop after
  // the first 6 of its 10 bytes.
  ASSERT_TRUE(WriteFile(file, std::string("GADGET\0ART", 10)));
  {
    // The inner block closes the map before the file is read back.
    AutoMemoryMap map(GamePath(file).c_str(), c.mode);
    ASSERT_EQ(map.GetSize(), 10u);
    ASSERT_TRUE(map.GetData());
    EXPECT_EQ(std::string(static_cast<const char*>(map.GetData()), 10), std::string("GADGET\0ART", 10));
    // Storing into a read-only map would fault, so that mode is only read.
    if (c.mode != MAP_READ_ONLY) {
      std::memcpy(map.GetData(), "widget", 6);
      EXPECT_EQ(std::memcmp(map.GetData(), "widget", 6), 0);
    }
  }
  const std::string after = ReadFile(file);
  EXPECT_EQ(after.substr(0, 6), c.reachesFile ? "widget" : "GADGET");
  EXPECT_EQ(after.size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Table, MapModes,
                         ::testing::Values(ModeCase{"ReadOnly", MAP_READ_ONLY, false},
                                           ModeCase{"CopyOnWrite", MAP_COPY_ON_WRITE, false},
                                           ModeCase{"ReadWrite", MAP_READ_WRITE, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MapCopyOnWrite, APrivateCopyIsNotSeenByASecondMap) {
  // Locals are destroyed in reverse order, so both maps close before the folder object goes.
  TempFolder dir("map");
  const fs::path file = dir.path() / "art.bin";
  ASSERT_TRUE(WriteFile(file, "565565"));
  AutoMemoryMap widened(GamePath(file).c_str(), MAP_COPY_ON_WRITE);
  std::memcpy(widened.GetData(), "888", 3);
  // Opened while the changed copy is still mapped, so it must show the file's bytes and not the
  // other map's 888.
  AutoMemoryMap plain(GamePath(file).c_str(), MAP_READ_ONLY);
  EXPECT_EQ(std::string(static_cast<const char*>(plain.GetData()), 6), "565565");
}

TEST(MapNames, AFileNamedInAnotherCaseIsFound) {
  TempFolder dir("map");
  ASSERT_TRUE(WriteFile(dir.path() / "Terrain" / "sprites.dat", "abc"));
  // Folder and file both differ in case from what was written, so on a case-sensitive file system
  // an exact lookup would find neither.
  AutoMemoryMap map(GamePath(dir.path() / "TERRAIN" / "Sprites.DAT").c_str(), MAP_READ_ONLY);
  EXPECT_EQ(map.GetSize(), 3u);
}

struct FailCase {
  const char* name;
  const char* file;  // under the temp folder
  u32 mode;
  // An errno number, from which strerror also gives the expected text.
  u32 code;
};
void PrintTo(const FailCase& c, std::ostream* out) { *out << c.name; }

// A missing folder gives the same 2 as a missing file. The unknown mode is tried on a file that
// exists and has data, so the mode alone is at fault.
const FailCase kFailures[] = {
    {"MissingFile", "nothing.bin", MAP_READ_ONLY, 2},
    {"MissingFileReadWrite", "nothing.bin", MAP_READ_WRITE, 2},
    {"MissingFolder", "no/such/file.bin", MAP_COPY_ON_WRITE, 2},
    {"EmptyFile", "empty.bin", MAP_READ_ONLY, 22},
    {"EmptyFileCopy", "empty.bin", MAP_COPY_ON_WRITE, 22},
    {"Folder", "folder", MAP_READ_ONLY, 21},
    {"UnknownMode", "data.bin", 3, 22},
};

class MapFailures : public ::testing::TestWithParam<FailCase> {};

TEST_P(MapFailures, ThrowTheSystemCodeAndItsText) {
  const FailCase& c = GetParam();
  TempFolder dir("map");
  ASSERT_TRUE(WriteFile(dir.path() / "empty.bin", ""));
  ASSERT_TRUE(WriteFile(dir.path() / "data.bin", "data"));
  fs::create_directories(dir.path() / "folder");

  TQWinException e = Failure(GamePath(dir.path() / c.file), c.mode);
  EXPECT_EQ(e.errorCode, c.code);
  // The message must be the C library's own text for the code, with nothing added.
  EXPECT_STREQ(e.message, std::strerror(static_cast<int>(c.code)));
  // Nothing is created by a failed map.
  EXPECT_EQ(fs::exists(dir.path() / c.file), std::string(c.name).find("Missing") == std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, MapFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Code that catches only the base TQException must still receive a failed map with its text
// intact.
TEST(MapFailures, AreCaughtAsTheProgramsException) {
  bool caught = false;
  try {
    AutoMemoryMap map("\\no\\such\\tqvm\\file.bin", MAP_READ_ONLY);
  } catch (const TQException& e) {
    caught = true;
    EXPECT_STREQ(e.message, "No such file or directory");
  }
  EXPECT_TRUE(caught);
}

TEST(Exceptions, AWindowsExceptionTakesThePlatformsLastError) {
  TempFolder dir("map");
  // The failed removal leaves the error that the default constructor picks up, so no other
  // platform call may come between the two.
  ASSERT_FALSE(sys::remove_file(GamePath(dir.path() / "absent")));
  TQWinException e;
  EXPECT_EQ(e.errorCode, 2u);
  EXPECT_STREQ(e.message, "No such file or directory");
}

TEST(Exceptions, CopiesKeepCodeAndTextAndTheTextCanBeMadeAgain) {
  TQWinException original(13);
  TQWinException copy(original);
  EXPECT_EQ(copy.errorCode, 13u);
  EXPECT_STREQ(copy.message, std::strerror(13));

  // Changing the code does not touch the stored text. FormatText must be called to make the two
  // agree again.
  copy.errorCode = 2;
  copy.FormatText();
  EXPECT_STREQ(copy.message, std::strerror(2));

  TQException plain;
  EXPECT_EQ(plain.message[0], '\0');
  EXPECT_EQ(plain.message[sizeof plain.message - 1], '\0');
}

}  // namespace
