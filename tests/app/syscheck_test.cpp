// The start-up checks: memory thresholds, the installation folder, the system
// language and the probe file of the system folder.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/app_local.h"
#include "app/errors_fixture.h"
#include "support/read_only_folder.h"

namespace {

using report_test::Box;
using report_test::GameRun;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Memory

struct MemoryCase {
  const char* name;
  // Kept as text because it goes into an environment variable unchanged.
  const char* megabytes;
  bool meetsRequirement;
  bool meetsRecommendation;
  // GoogleTest finds this friend when it prints a parameter, so a failure names the case instead
  // of dumping the bytes of the struct.
  friend void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }
};

class Memory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(Memory, ThresholdsAndTheirBoxes) {
  const MemoryCase& c = GetParam();
  // Set before the system information is read, so that the records hold the pretended memory size
  // and not that of the machine.
  report_test::ScopedEnv memory("TQVM_FAKE_MEMORY_MB", c.megabytes);
  GameRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(App_ReadSystemInfo());
  EXPECT_EQ(App_CheckRequirements(), c.meetsRequirement);
  // Counted between the two checks, so a box can be traced to the one that raised it; the count
  // after both would not tell them apart.
  size_t requirementBoxes = run.Boxes().size();
  EXPECT_EQ(App_CheckMemory(), c.meetsRecommendation);
  App_FreeSystemInfo();

  std::vector<Box> boxes = run.Boxes();
  // Built in the order of the calls: 126 gives the error and then the notice, 200 gives the notice
  // alone, and 255 gives none. The flag 0x10 is the error icon of a message box.
  std::vector<Box> expected;
  if (!c.meetsRequirement) expected.push_back({"Test Error", "Not enough memory.", 0x10});
  if (!c.meetsRecommendation) expected.push_back({"Test Notice", "More memory is recommended.", 0});
  EXPECT_EQ(requirementBoxes, c.meetsRequirement ? 0u : 1u);
  // Must hold before the loop, which indexes both lists by the size of one.
  ASSERT_EQ(boxes.size(), expected.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].caption, expected[i].caption);
    EXPECT_EQ(boxes[i].text, expected[i].text);
    EXPECT_EQ(boxes[i].flags, expected[i].flags);
  }
}

// 127 MiB is the least the game runs on, 255 MiB what it asks for.
const MemoryCase kMemoryCases[] = {
    {"Mb100Refused", "100", false, false}, {"Mb126Refused", "126", false, false},
    {"Mb127Accepted", "127", true, false}, {"Mb200Warned", "200", true, false},
    {"Mb254Warned", "254", true, false},   {"Mb255Enough", "255", true, true},
    {"Mb300Enough", "300", true, true},
};

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, Memory, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SystemRecords, LinuxPassesAsTheNtLine) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(App_ReadSystemInfo());
  EXPECT_TRUE(App_IsWindowsNT5OrLater());
  // The two older families must be denied as well; a system that matched more than one would make
  // the answer depend on which is asked first.
  EXPECT_FALSE(App_IsWindows98OrLater());
  EXPECT_FALSE(App_IsWin32s());
  EXPECT_TRUE(App_IsIntelProcessor());
  EXPECT_TRUE(App_SetGdiBatchLimit());
  EXPECT_GT(App_GetTotalPhysicalMemory(), 0u);
  App_FreeSystemInfo();
}

TEST(SystemRecords, WithoutRecordsTheVersionCheckRefuses) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  // Leaves the checks without records, whatever was read before in this process.
  App_FreeSystemInfo();
  EXPECT_FALSE(App_RefreshVersionInfo());
  EXPECT_FALSE(App_CheckRequirements());
  std::vector<Box> boxes = run.Boxes();
  // A single box shows that the check stops at the version and does not go on to complain about
  // memory too.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "This system is too old.");
  EXPECT_EQ(boxes[0].caption, "Test Error");
}

// ---------------------------------------------------------------------------
// Installation folder

const char kReadOnlyText[] =
    "The application directory is read-only.\nPlease change the attributes before running "
    "Torvane.";
const char kCdRomText[] =
    "Torvane cannot be run from the CD-ROM.\nRun Setup to install Torvane on your hard drive.";

class InstallFolder : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(run_.Start()); }
  // The text pointer is global, so without this a message from one test would still be there at
  // the start of the next.
  void TearDown() override { g_installCheckText = nullptr; }

  u32 CheckFolder(const fs::path& folder) {
    // The home folder has to be set first, since the check takes no folder and works on the one
    // set for the process.
    GameRun::SetHomeFolder(folder);
    return App_CheckInstallFolder();
  }
  // A std::string must not be built from a null pointer, so no text is turned into an empty one.
  std::string CheckText() const { return g_installCheckText ? g_installCheckText : ""; }

  GameRun run_;
};

TEST_F(InstallFolder, UsableFolderPassesAndKeepsNothing) {
  fs::path folder = run_.root() / "usable";
  fs::create_directories(folder);
  EXPECT_EQ(CheckFolder(folder), 0u);
  EXPECT_EQ(g_installCheckText, nullptr);
  // The check has to try writing to know the folder is usable, and here it must have cleaned up
  // after itself.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(InstallFolder, PlayersTestFileIsLeftAlone) {
  fs::path folder = run_.root() / "player";
  fs::create_directories(folder);
  ASSERT_TRUE(tqvm_test::WriteFile(folder / "testfile.bmp", "the player's picture"));
  // With both names taken, a check that wrote to either one would destroy the text compared below.
  ASSERT_TRUE(tqvm_test::WriteFile(folder / "testfile-1.bmp", "another one"));
  EXPECT_EQ(CheckFolder(folder), 0u);
  EXPECT_EQ(tqvm_test::ReadFile(folder / "testfile.bmp"), "the player's picture");
  EXPECT_EQ(tqvm_test::ReadFile(folder / "testfile-1.bmp"), "another one");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
  // Still the two files of the player, so nothing extra stayed behind under a third name.
  EXPECT_EQ(entries, 2u);
}

TEST_F(InstallFolder, WithoutDriveRootFailsWithoutText) {
  // Nulled right after it is freed, so that neither the check nor later cleanup touches the old
  // memory.
  std::free(g_driveRoot);
  g_driveRoot = nullptr;
  EXPECT_EQ(App_CheckInstallFolder(), 1u);
  // A failure can come without a text, so a caller must not take a null text to mean that the
  // folder passed.
  EXPECT_EQ(g_installCheckText, nullptr);
}

// A folder whose attributes cannot be read counts as read-only. These cases hold for
// every user, root included.
TEST_F(InstallFolder, MissingOrNonFolderHomeIsReadOnly) {
  EXPECT_EQ(CheckFolder(run_.root() / "missing"), 1u);
  EXPECT_EQ(CheckText(), kReadOnlyText);
  ASSERT_TRUE(tqvm_test::WriteFile(run_.root() / "plain-file", "x"));
  EXPECT_EQ(CheckFolder(run_.root() / "plain-file"), 1u);
  EXPECT_EQ(CheckText(), kReadOnlyText);
}

// Mode bits stop only users without the override capability; root writes anyway, so
// the case can run only where the folder really refuses writes.
TEST_F(InstallFolder, WriteProtectedFolderIsReadOnly) {
  fs::path folder = run_.root() / "locked";
  fs::create_directories(folder);
  // Has to stay alive until the check has run, because the folder is locked for as long as this
  // object exists.
  tqvm_test::ReadOnlyFolder locked(folder);
  if (!locked.effective()) GTEST_SKIP() << "this file system lets the folder be written";
  EXPECT_EQ(CheckFolder(folder), 1u);
  EXPECT_EQ(CheckText(), kReadOnlyText);
}

// Running from a read-only medium is named as such before the folder's own
// attributes are looked at.
TEST_F(InstallFolder, ReadOnlyMediumIsTheCdRom) {
  // A read-only file system of our own, mounted in a mount namespace of a child process
  // so that nothing outlives the test.
  fs::path medium = run_.root() / "medium";
  fs::create_directories(medium);
  // The child works on its own copy of the process, so the home folder it sets and the text it
  // gets do not reach the parent. Its answer comes back only as an exit code: 0 for the right
  // text, 1 for a wrong one, 77 when the mount was not possible.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The order matters: first a mount namespace of its own, then every mount in it made private
    // so that nothing spreads back to the parent, and only then the read-only file system.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tqvm-test", medium.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0)
      _exit(77);
    bool named = CheckFolder(medium) == 1u && CheckText() == kCdRomText;
    // Leaves at once without running destructors or the test framework's ending, which would
    // otherwise remove the parent's folders and report results twice.
    _exit(named ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // An exit code means something only after a normal end; a child killed by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no right to mount a read-only file system";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a read-only medium was not named as the CD-ROM";
}

// ---------------------------------------------------------------------------
// Language

struct LanguageCase {
  // Names the test case, while the field called name below holds the language name the program
  // should report.
  const char* name_;
  const char* locale;
  u16 language;
  u32 farEast;
  u32 charset;
  const char* name;
  friend void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name_; }
};

class Language : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(Language, FarEastAndCharsetFollowTheLanguage) {
  const LanguageCase& c = GetParam();
  // LC_ALL outranks the other locale variables, so the case does not depend on how the machine is
  // set up.
  report_test::ScopedEnv locale("LC_ALL", c.locale);
  // Has to run after the variable is set, since the two globals and the answers below follow from
  // what it reads.
  App_ReadSystemLanguage();
  EXPECT_EQ(g_systemLanguage, c.language);
  EXPECT_EQ(g_farEastLanguage, c.farEast);
  EXPECT_EQ(App_GetFontCharset(), c.charset);
  // A language without a name of its own falls back to English, as the German case shows although
  // its number 7 is recognised.
  EXPECT_STREQ(App_SystemLanguageName(), c.name);
}

// Korean and Chinese break text as double-byte text but keep the ANSI character set.
const LanguageCase kLanguageCases[] = {
    {"Korean", "ko_KR.UTF-8", 18, 1, 0, "English"},
    {"Chinese", "zh_CN.UTF-8", 4, 1, 0, "English"},
    {"Japanese", "ja_JP.UTF-8", 17, 1, 128, "Japanese"},
    {"French", "fr_FR.UTF-8", 12, 0, 0, "French"},
    {"German", "de_DE.UTF-8", 7, 0, 0, "English"},
    {"PlainC", "C", 9, 0, 0, "English"},
};

INSTANTIATE_TEST_SUITE_P(Table, Language, ::testing::ValuesIn(kLanguageCases),
                         [](const auto& info) { return std::string(info.param.name_); });

// ---------------------------------------------------------------------------
// Probe file in the system folder

TEST(SystemFolder, ProbeFileIsMadeAndRemovedAndTheFolderRestored) {
  tqvm_test::TempFolder tmp("sysfolder");
  ASSERT_TRUE(tmp.ok());
  std::string before = sys::current_folder();
  // The temporary folder takes the place of the system folder here, so the probe never touches a
  // real one.
  report_test::ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());

  EXPECT_TRUE(App_CanCreateFileInWindowsFolder("probe.tmp"));
  EXPECT_FALSE(fs::exists(tmp.path() / "probe.tmp"));
  EXPECT_EQ(sys::current_folder(), before);

  ASSERT_TRUE(tqvm_test::WriteFile(tmp.path() / "kept.tmp", "data"));
  // A file that already has the probe's name counts as success, but it must be neither emptied nor
  // removed.
  EXPECT_TRUE(App_CanCreateFileInWindowsFolder("kept.tmp"));
  EXPECT_EQ(tqvm_test::ReadFile(tmp.path() / "kept.tmp"), "data");

  // Replaces the value set by the guard above, which still restores the original at the end of the
  // test.
  setenv("TMPDIR", (tmp.path() / "missing").c_str(), 1);
  EXPECT_FALSE(App_CanCreateFileInWindowsFolder("probe.tmp"));
  // The working folder must also be right after a failure, not only when the probe file could be
  // made.
  EXPECT_EQ(sys::current_folder(), before);
}

}  // namespace
