// Game-form paths against a case-sensitive disk, and the files and folders behind them.
#include "headless_fixture.h"

#include <algorithm>
#include <cerrno>

namespace {

using namespace platform_test;

// A folder with the mixed-case names an installation has; the process works inside it.
class PathsTest : public ::testing::Test {
 protected:
  // The names are made in mixed case and asked for in other cases by the tests, so a path used as
  // given would not open on a case-sensitive disk. The old working folder is read before the
  // change, because the destructor has to bring it back.
  PathsTest() : dir_("paths") {
    WriteFile(dir_.path() / "Data" / "Base" / "File.TXT", "x");
    WriteFile(dir_.path() / "Data" / "Base" / "other.txt", "y");
    fs::create_directories(dir_.path() / "Data" / "Maps");
    old_ = fs::current_path();
    fs::current_path(dir_.path());
    // The canonical form has its links followed, as the system reports the working folder. Without
    // it the comparisons with current_folder would fail where the temporary folder is reached
    // through a link.
    root_ = fs::canonical(dir_.path()).string();
  }
  // The body runs before the members are destroyed, so the process has left the folder by the time
  // dir_ goes.
  ~PathsTest() override { fs::current_path(old_); }

  std::string Game(const std::string& native) const { return sys::to_game_path(native); }

  TempDir dir_;
  fs::path old_;
  std::string root_;
};

TEST_F(PathsTest, ResolvesEachComponentWithoutRegardToCase) {
  struct Case {
    std::string game;
    std::string native;
  };
  const Case cases[] = {
      {"data\\base\\file.txt", "Data/Base/File.TXT"},
      {"DATA\\BASE\\FILE.TXT", "Data/Base/File.TXT"},
      {"data\\base\\", "Data/Base/"},
      {"data\\base", "Data/Base"},
      {".\\data\\maps\\", "./Data/Maps/"},
      // A missing name is kept as given, so that the file can be created.
      {"data\\base\\New.txt", "Data/Base/New.txt"},
      // Below a missing folder nothing is looked up.
      {"data\\nothing\\file.txt", "Data/nothing/file.txt"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sys::to_native_path(c.game), c.native) << c.game;

  // Here the folders above the test's own go through the lookup too, and must come back exactly as
  // the disk has them.
  std::string absolute = Game(root_) + "\\data\\BASE\\file.txt";
  EXPECT_EQ(sys::to_native_path(absolute), root_ + "/Data/Base/File.TXT");
}

// With the fixture's File.TXT there are now three names that differ only in case. Capitals sort
// before small letters, so the order is FILE.txt, File.TXT, file.txt, and a request for File.txt,
// which matches none exactly, gets the first.
TEST_F(PathsTest, AnExactNameWinsOverOtherCases) {
  WriteFile(dir_.path() / "Data" / "Base" / "FILE.txt", "z");
  WriteFile(dir_.path() / "Data" / "Base" / "file.txt", "w");
  EXPECT_EQ(sys::to_native_path("Data\\Base\\file.txt"), "Data/Base/file.txt");
  EXPECT_EQ(sys::to_native_path("Data\\Base\\FILE.txt"), "Data/Base/FILE.txt");
  // No exact match: the first of the sorted candidates, whatever the folder's order.
  EXPECT_EQ(sys::to_native_path("Data\\Base\\File.txt"), "Data/Base/FILE.txt");
}

TEST_F(PathsTest, FoldersAndProgramInGameForm) {
  std::string current = sys::current_folder();
  EXPECT_EQ(current, Game(root_) + "\\");
  EXPECT_EQ(sys::to_game_path("/a/b/"), "\\a\\b\\");

  ASSERT_TRUE(sys::set_current_folder("data\\base\\"));
  // The folder was set in small letters but is reported with the disk's own names, and with a
  // closing separator although the system gives none.
  EXPECT_EQ(sys::current_folder(), Game(root_) + "\\Data\\Base\\");
  EXPECT_FALSE(sys::set_current_folder("no\\such\\folder"));
  EXPECT_EQ(sys::last_error(), ENOENT);

  std::string program = sys::program_path();
  EXPECT_EQ(program.front(), '\\');
  // This ties the test to the name of its executable: its path must contain test_platform.
  EXPECT_NE(program.find("test_platform"), std::string::npos) << program;
  EXPECT_EQ(program.find('/'), std::string::npos) << program;
}

TEST_F(PathsTest, FilesThroughCaseFoldedPaths) {
  std::FILE* f = sys::open_file("DATA\\base\\FILE.txt", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'x');
  std::fclose(f);

  // Created beside the existing names, in the folder's own case.
  f = sys::open_file("data\\BASE\\Created.dat", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // Looked up by the real names and not through sys, so a second folder called BASE would not pass
  // for the existing Base.
  EXPECT_TRUE(fs::exists(dir_.path() / "Data" / "Base" / "Created.dat"));

  // From here one file is followed under changing spellings: found, removed, found no more, and a
  // second removal fails with ENOENT.
  EXPECT_TRUE(sys::file_exists("data\\base\\created.DAT"));
  EXPECT_FALSE(sys::file_exists("data\\base\\"));
  EXPECT_TRUE(sys::folder_exists("data\\base\\"));
  EXPECT_FALSE(sys::folder_exists("data\\base\\file.txt"));
  EXPECT_TRUE(sys::remove_file("DATA\\Base\\created.dat"));
  EXPECT_FALSE(sys::file_exists("data\\base\\created.dat"));
  EXPECT_FALSE(sys::remove_file("data\\base\\created.dat"));
  EXPECT_EQ(sys::last_error(), ENOENT);

  EXPECT_EQ(sys::open_file("data\\none\\x.txt", "rb"), nullptr);
  EXPECT_EQ(sys::last_error(), ENOENT);

  EXPECT_TRUE(sys::make_folder("data\\Saves"));
  EXPECT_TRUE(fs::is_directory(dir_.path() / "Data" / "Saves"));
  // DATA does not exist under that spelling, so an unresolved path would give ENOENT. EEXIST shows
  // that both the parent and the last name were matched to what is there.
  EXPECT_FALSE(sys::make_folder("DATA\\saves"));
  EXPECT_EQ(sys::last_error(), EEXIST);

  EXPECT_TRUE(sys::is_writable("data\\base\\"));
  EXPECT_FALSE(sys::is_on_read_only_medium("data\\base\\"));
}

// The flag picks files or folders, never both: Base and Maps are missing from the first list, the
// two text files from the second. The names come without their path.
TEST_F(PathsTest, ListsFilesOrFoldersSorted) {
  WriteFile(dir_.path() / "Data" / "b.txt", "");
  WriteFile(dir_.path() / "Data" / "A.txt", "");
  EXPECT_EQ(sys::list_folder("data\\", false), (std::vector<std::string>{"A.txt", "b.txt"}));
  EXPECT_EQ(sys::list_folder("DATA", true), (std::vector<std::string>{"Base", "Maps"}));
  // A missing folder gives the same empty list as a folder with nothing in it.
  EXPECT_TRUE(sys::list_folder("data\\none\\", false).empty());
}

// Environment variables belong to the whole process, so each test here sets its own values and
// puts the earlier ones back.
class Environment : public ::testing::Test {
 protected:
  Environment() {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "TQVM_TEST_VALUE"}) {
      const char* v = std::getenv(name);
      // An unset variable is kept apart from an empty one, since the destructor must unset the
      // first and set the second.
      saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    setenv("HOME", "/home/player", 1);
    setenv("TQVM_TEST_VALUE", "abc", 1);
  }
  ~Environment() override {
    for (auto& [name, value] : saved_)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Environment, ExpandsVariablesAndTheProfileFolder) {
  struct Case {
    const char* config;  // XDG_CONFIG_HOME, or null
    const char* text;
    const char* expanded;
  };
  // The profile folder is HOME, but its Application Data becomes XDG_CONFIG_HOME, or .config under
  // HOME when that is unset. A slash at the end of the variable is not doubled: /tmp/cfg/ and
  // /tmp/cfg join alike. Unknown names and stray percent signs stay as written.
  const Case cases[] = {
      {nullptr, "%USERPROFILE%\\Application Data\\", "\\home\\player\\.config\\"},
      {nullptr, "%USERPROFILE%\\Application Data\\Torvane\\x.ini",
       "\\home\\player\\.config\\Torvane\\x.ini"},
      {"/tmp/cfg/", "%USERPROFILE%\\Application Data\\", "\\tmp\\cfg\\"},
      {"/tmp/cfg", "%USERPROFILE%\\Application Data\\T\\", "\\tmp\\cfg\\T\\"},
      {nullptr, "%USERPROFILE%", "\\home\\player"},
      {nullptr, "%USERPROFILE%\\Desktop", "\\home\\player\\Desktop"},
      {nullptr, "a%TQVM_TEST_VALUE%b", "aabcb"},
      {nullptr, "%TQVM_NOT_SET_ANYWHERE%\\x", "%TQVM_NOT_SET_ANYWHERE%\\x"},
      {nullptr, "100% sure", "100% sure"},
      {nullptr, "%%", "%%"},
      {nullptr, "plain\\path", "plain\\path"},
  };
  for (const Case& c : cases) {
    // The variable is set or removed for every case, or the value of the case before would still
    // be in force.
    if (c.config)
      setenv("XDG_CONFIG_HOME", c.config, 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(sys::expand_environment(c.text), c.expanded) << c.text;
  }
}

}  // namespace
