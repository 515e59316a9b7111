// The file manager in this process: volumes of a temporary installation, the status codes
// of the file operations, the data folders and path buffers, and the C-stream wrappers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_local.h"
#include "app/errors_fixture.h"

namespace {

using report_test::GameRun;
namespace fs = std::filesystem;

// This library takes the place of the fixture's default and holds the texts that the file
// functions put in their boxes. The brackets in 30934 and 31125 show exactly where an inserted
// path begins and ends.
const char kLibrary[] = R"({
  "version": "1.0.0.1",
  "strings": {
    "6": "Install folder unreadable.",
    "28804": "Write failed, trying again.",
    "30014": "Test Notice",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing",
    "30452": "Folder unreadable.",
    "30453": "Current folder unreadable.",
    "30454": "Close failed.",
    "30468": "\\",
    "30469": "%s%s",
    "30628": "Test Error",
    "30934": "Missing <%s>",
    "30935": "Missing File",
    "31003": "Twice.",
    "31125": "Folder <%s> missing."
  },
  "dialogs": {},
  "accelerators": {}
})";

// Turns a path of the host into the backslash form the file functions take and return, so expected
// values can be built from the temporary folder.
std::string GamePath(const fs::path& path) { return sys::to_game_path(path.string()); }

// An installation made current, with the volumes set up as start-up step 8 leaves them.
class Files : public ::testing::Test {
 protected:
  // The installation must be current before File_InitVolumes runs, because slot 0 takes whatever
  // folder is current at that moment. The old folder is saved first for TearDown.
  void SetUp() override {
    ASSERT_TRUE(run_.Start({}, kLibrary));
    previous_ = fs::current_path();
    fs::current_path(run_.game());
    File_InitVolumes();
  }

  // The order matters. The data folders release their own slots first, then the loop frees what a
  // test opened itself. Permanent slots are skipped there because their paths are the folder texts
  // that File_FreeFolderStrings releases. Clearing the whole table last gives the next test empty
  // slots.
  void TearDown() override {
    Path_FreeDataFolders();
    // Whatever a test registered beyond the data folders goes too.
    for (VolumeSlot& slot : g_volumes)
      if (slot.inUse && !slot.permanent) {
        std::free(slot.path);
        slot = VolumeSlot{};
      }
    File_FreeFolderStrings();
    for (VolumeSlot& slot : g_volumes) slot = VolumeSlot{};
    fs::current_path(previous_);
  }

  // The ASSERT leaves only this helper, so the calling test goes on even when the maps volume is
  // missing.
  void BuildFolders() {
    Path_InitDataFolders();
    ASSERT_TRUE(g_mapsVolume);
  }

  // A spec of kind 1 for a file of the temporary files' volume ("Temp\"), holding `bytes`.
  FileSpec* TempFile(const char* name, const std::string& bytes) {
    // The file is on disk before its spec is made, and the spec comes back closed. The caller must
    // release it with File_FreeSpec.
    tqvm_test::WriteFile(run_.game() / "Temp" / name, bytes);
    FileSpec* spec = nullptr;
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_EQ(File_MakeSpec(g_tempVolume, name, FILE_KIND_ORDINARY, &spec), FILE_OK);
    return spec;
  }

  std::vector<std::string> BoxTexts() const { return run_.BoxTexts(); }

  // The installation outlives TearDown, which has already left its folder when this member is
  // destroyed.
  GameRun run_;
  fs::path previous_;
};

// ---------------------------------------------------------------------------
// Volumes

TEST_F(Files, StartRegistersTheCurrentWindowsAndSystemFoldersAsPermanent) {
  EXPECT_EQ(std::string(File_GetVolumePath(0)), GamePath(run_.game()));
  EXPECT_STREQ(File_GetVolumePath(1), "\\usr\\share");
  EXPECT_STREQ(File_GetVolumePath(2), "\\usr\\lib");
  // Slots 0 to 2 must be both in use and permanent, and the rest neither, so the first data folder
  // finds slot 3 free.
  for (int i = 0; i < kVolumeSlotCount; ++i) {
    EXPECT_EQ(g_volumes[i].inUse, i < 3 ? 1u : 0u) << i;
    EXPECT_EQ(g_volumes[i].permanent, i < 3 ? 1u : 0u) << i;
  }
}

TEST_F(Files, DataFoldersAreVolumesOfTheInstallation) {
  BuildFolders();
  const std::string home = GamePath(run_.game());
  // The install folder is the one already registered at the start, so its handle names slot 0 and
  // no new slot is taken.
  EXPECT_EQ(*g_installVolume, 0);  // the current folder at start
  struct Row {
    FileVolume* volume;
    const char* path;
  };
  // A volume keeps its path as it was given: some end in a backslash, while "\\Videos" and
  // "\\Data" do not. Code that joins a name to a volume has to deal with both.
  const Row rows[] = {
      {g_videosVolume, "\\Videos"},          {g_logVolume, "\\Temp\\"},
      {g_saveTempVolume, "\\Games\\Save\\Temp\\"}, {g_dataVolume, "\\Data"},
      {g_helpVolume, "\\Data\\HELP\\"},     {g_mapsVolume, "\\Maps\\"},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(row.volume) << row.path;
    EXPECT_EQ(std::string(File_GetVolumePath(*row.volume)), home + row.path);
  }
  // The three "Temp\" volumes are separate slots of one folder.
  EXPECT_NE(*g_netTempVolume, *g_tempVolume);
  EXPECT_NE(*g_tempVolume, *g_logVolume);

  // Releasing the data folders clears the global handles and empties each slot from 3 upwards, but
  // leaves the permanent ones registered.
  Path_FreeDataFolders();
  EXPECT_FALSE(g_mapsVolume);
  for (int i = 3; i < kVolumeSlotCount; ++i) EXPECT_EQ(g_volumes[i].inUse, 0u) << i;
  EXPECT_TRUE(g_volumes[0].inUse);
}

TEST_F(Files, PathBuffersNameTheBaseMapsAndCampaignFolders) {
  BuildFolders();
  const std::string home = GamePath(run_.game());
  EXPECT_EQ(std::string(Path_GetBuffer(0)), home + "\\Data\\Base\\");
  EXPECT_EQ(std::string(Path_GetBuffer(1)), home + "\\Maps\\");
  EXPECT_EQ(std::string(Path_GetBuffer(2)), home + "\\Data\\Camp_Ops\\");
  // Only the indices 0 to 2 have a buffer; others, negative ones included, give null instead of
  // reading outside the table.
  for (int index : {3, -1, 1000}) EXPECT_EQ(Path_GetBuffer(index), nullptr) << index;
}

// A base with a folder name takes a new slot on each call, even when that folder is registered
// already. A full path is first looked up among the registered volumes and shares the slot it
// finds, so two separate handles can hold the same slot number.
TEST_F(Files, BaseAndNameTakeANewSlotEachTimeAFullPathReusesItsSlot) {
  BuildFolders();
  FileVolume* a = nullptr;
  FileVolume* b = nullptr;
  ASSERT_EQ(File_OpenVolume(g_installVolume, "Graphics\\", &a), FILE_OK);
  ASSERT_EQ(File_OpenVolume(g_installVolume, "Graphics\\", &b), FILE_OK);
  EXPECT_NE(*a, *b);
  EXPECT_NE(*a, *g_graphicsVolume);

  const std::string full = GamePath(run_.game() / "Maps");
  FileVolume* c = nullptr;
  FileVolume* d = nullptr;
  ASSERT_EQ(File_OpenVolume(nullptr, full.c_str(), &c), FILE_OK);
  ASSERT_EQ(File_OpenVolume(nullptr, full.c_str(), &d), FILE_OK);
  EXPECT_EQ(*c, *d);
  // The registered "...\Maps\" begins with the asked "...\Maps".
  EXPECT_EQ(*c, *g_mapsVolume);
  for (FileVolume* v : {a, b, c}) File_FreeVolume(v);
  std::free(d);  // same slot as c, already released
}

TEST_F(Files, AMissingFolderGivesStatus2AndLeavesTheSlotFree) {
  BuildFolders();
  const i32 freeBefore = File_FindFreeVolume();
  // An address that is never dereferenced serves as a marker, which tells an output left alone
  // from one set to null. The form with a base leaves it alone, while the full-path form sets it
  // to null.
  FileVolume* untouched = reinterpret_cast<FileVolume*>(&run_);
  FileVolume* out = untouched;
  EXPECT_EQ(File_OpenVolume(g_installVolume, "Nowhere\\", &out), FILE_NO_FOLDER);
  EXPECT_EQ(out, untouched);
  EXPECT_EQ(File_FindFreeVolume(), freeBefore);
  out = untouched;
  EXPECT_EQ(File_OpenVolume(nullptr, "\\no\\such\\folder", &out), FILE_NO_FOLDER);
  EXPECT_EQ(out, nullptr);
}

TEST_F(Files, NoFreeSlotGivesStatus4AndNoHandle) {
  BuildFolders();
  std::vector<FileVolume*> taken;
  // Each call with a base takes another slot even for the same folder, so the loop ends once the
  // table is full.
  for (;;) {
    FileVolume* v = nullptr;
    if (File_OpenVolume(g_installVolume, "Videos", &v) != FILE_OK) break;
    taken.push_back(v);
  }
  ASSERT_EQ(File_FindFreeVolume(), -1);
  FileVolume* out = nullptr;
  EXPECT_EQ(File_OpenVolume(g_installVolume, "Maps\\", &out), FILE_FAILED);
  EXPECT_EQ(out, nullptr);
  // A path that begins a registered volume would share its slot and succeed even with a full
  // table, so this folder must match none of them.
  const std::string other = GamePath(run_.root() / "run");  // not a prefix of a volume
  EXPECT_EQ(File_OpenVolume(nullptr, other.c_str(), &out), FILE_FAILED);
  EXPECT_EQ(out, nullptr);
  // The refused calls must not have emptied a slot or dropped its path.
  for (int i = 0; i < kVolumeSlotCount; ++i) EXPECT_TRUE(g_volumes[i].inUse && g_volumes[i].path);
  for (FileVolume* v : taken) File_FreeVolume(v);
}

TEST_F(Files, AnOverLongFolderIsRefused) {
  BuildFolders();
  // With kFilePathSize characters the name alone leaves no room for the terminator, so it is
  // refused even without a base. The status is FILE_FAILED, not the one for a missing folder.
  const std::string name(kFilePathSize, 'x');
  FileVolume* out = nullptr;
  EXPECT_EQ(File_OpenVolume(g_installVolume, name.c_str(), &out), FILE_FAILED);
  EXPECT_EQ(File_OpenVolume(nullptr, name.c_str(), &out), FILE_FAILED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(File_FindFreeVolume(), 21);  // 3 permanent, 18 data folders (the 19th is slot 0)
}

TEST_F(Files, CurrentVolumeFollowsTheFolderMadeCurrent) {
  BuildFolders();
  // The value 99 is a marker: it is replaced when the current folder is a registered volume and
  // must survive the failing call further down.
  u16 slot = 99;
  ASSERT_EQ(File_SetCurrentDirToVolume(g_mapsVolume), FILE_OK);
  ASSERT_EQ(File_GetCurrentVolume(&slot), FILE_OK);
  EXPECT_EQ(slot, *g_mapsVolume);

  fs::current_path(run_.root() / "run");  // registered nowhere
  slot = 99;
  EXPECT_EQ(File_GetCurrentVolume(&slot), FILE_NOT_CURRENT);
  EXPECT_EQ(slot, 99);

  // Three bad handles are tried: a valid index whose slot is empty, a number outside the table,
  // and no handle at all. Each one must be refused.
  FileVolume unknown = 30;  // a slot not in use
  FileVolume outOfRange = kNoVolume;
  EXPECT_EQ(File_SetCurrentDirToVolume(&unknown), FILE_FAILED);
  EXPECT_EQ(File_SetCurrentDirToVolume(&outOfRange), FILE_FAILED);
  EXPECT_EQ(File_SetCurrentDirToVolume(nullptr), FILE_FAILED);
}

TEST_F(Files, AMissingDataFolderStopsTheStartNamingIt) {
  fs::remove_all(run_.game() / "Maps");
  Path_InitDataFolders();
  // The box names the folder as the table spells it, not its full path. The shutdown that follows
  // is held back by Start, so Path_InitDataFolders returns and its results can be checked.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Folder <Maps\\> missing."});
  // The maps buffer is written before the failure is reported.
  EXPECT_EQ(std::string(Path_GetBuffer(1)), GamePath(run_.game()) + "\\Maps\\");
  EXPECT_EQ(g_mapsVolume, nullptr);
}

// The folders are opened in table order and the first failure ends the work. The save volume comes
// before the missing folder and is set, while its Temp volume and the graphics volume after it
// stay null, and only one box appears.
TEST_F(Files, AMissingFolderEarlierInTheTableStopsTheRest) {
  fs::remove_all(run_.game() / "Games" / "Save" / "Temp");
  Path_InitDataFolders();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Folder <Games\\Save\\Temp\\> missing."});
  EXPECT_TRUE(g_saveVolume);
  EXPECT_FALSE(g_saveTempVolume);
  EXPECT_FALSE(g_graphicsVolume);
}

TEST_F(Files, FoldersAndFilesInAnotherCaseAreFound) {
  // Folder and file get a different case on disk from the one the code asks for. On a
  // case-sensitive host they are found only if the lookup ignores case.
  fs::rename(run_.game() / "Maps", run_.game() / "mAPS");
  tqvm_test::WriteFile(run_.game() / "mAPS" / "Hill.MAP", "hill");
  BuildFolders();
  EXPECT_TRUE(BoxTexts().empty());
  FileSpec* spec = nullptr;
  ASSERT_EQ(File_MakeSpec(g_mapsVolume, "hill.map", FILE_KIND_ORDINARY, &spec), FILE_OK);
  char bytes[4];
  ASSERT_EQ(File_OpenRead(spec), FILE_OK);
  EXPECT_EQ(File_Read(spec, bytes, 4), FILE_OK);
  // The four bytes fill the buffer without a terminator, so the length is given.
  EXPECT_EQ(std::string(bytes, 4), "hill");
  File_FreeSpec(spec);
}

// ---------------------------------------------------------------------------
// File specs

TEST_F(Files, MakeSpecJoinsWithOneBackslash) {
  BuildFolders();
  const std::string home = GamePath(run_.game());
  FileSpec* spec = nullptr;
  ASSERT_EQ(File_MakeSpec(g_logVolume, "a.txt", FILE_KIND_ORDINARY, &spec), FILE_OK);
  EXPECT_EQ(std::string(spec->path), home + "\\Temp\\a.txt");
  EXPECT_EQ(spec->state, FILE_STATE_CLOSED);
  EXPECT_EQ(spec->handle, nullptr);
  File_FreeSpec(spec);
  ASSERT_EQ(File_MakeSpec(g_dataVolume, "a.txt", FILE_KIND_ORDINARY, &spec), FILE_OK);
  EXPECT_EQ(std::string(spec->path), home + "\\Data\\a.txt");
  File_FreeSpec(spec);
}

TEST_F(Files, MakeSpecRefusesBadVolumesAndOverLongPaths) {
  BuildFolders();
  FileSpec* untouched = reinterpret_cast<FileSpec*>(&run_);
  FileSpec* spec = untouched;
  FileVolume notInUse = 30;
  FileVolume outOfRange = kNoVolume;
  EXPECT_EQ(File_MakeSpec(&notInUse, "a", FILE_KIND_ORDINARY, &spec), FILE_FAILED);
  EXPECT_EQ(File_MakeSpec(&outOfRange, "a", FILE_KIND_ORDINARY, &spec), FILE_FAILED);
  EXPECT_EQ(File_MakeSpec(nullptr, "a", FILE_KIND_ORDINARY, &spec), FILE_FAILED);
  const std::string home = GamePath(run_.game()) + "\\Temp\\";
  // The prefix, the name and a terminator fill the path buffer exactly. With a prefix of 40
  // characters, `fits` has kFilePathSize - 41, and one more character must be refused.
  const std::string fits(kFilePathSize - 1 - home.size(), 'n');
  const std::string tooLong = fits + "n";
  EXPECT_EQ(File_MakeSpec(g_logVolume, tooLong.c_str(), FILE_KIND_ORDINARY, &spec), FILE_FAILED);
  // None of the refused calls may write the output, so the marker is still there.
  EXPECT_EQ(spec, untouched);
  ASSERT_EQ(File_MakeSpec(g_logVolume, fits.c_str(), FILE_KIND_ORDINARY, &spec), FILE_OK);
  EXPECT_EQ(std::strlen(spec->path), kFilePathSize - 1);
  File_FreeSpec(spec);
}

// A read of `count` bytes from `seekTo` in a six-byte file. `bytes` is null where the read does
// not succeed, and the buffer is then not examined.
struct ReadCase {
  const char* name;
  u32 seekTo;
  u32 count;
  u32 status;
  const char* bytes;  // what the buffer holds afterwards when the read succeeded
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class FileReads : public Files, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FileReads, StatusOfAReadFromAPosition) {
  BuildFolders();
  const ReadCase& c = GetParam();
  FileSpec* spec = TempFile("six.bin", "abcdef");
  ASSERT_EQ(File_OpenRead(spec), FILE_OK);
  // Seeking beyond the end succeeds, even to position 9 of six bytes; it is the read that reports
  // the end.
  ASSERT_EQ(File_Seek(spec, c.seekTo), FILE_OK);
  // Eight zeroed bytes leave a terminator after the longest read of six.
  char buffer[8] = {};
  EXPECT_EQ(File_Read(spec, buffer, c.count), c.status);
  if (c.bytes) {
    EXPECT_EQ(std::string(buffer), c.bytes);
  }
  File_FreeSpec(spec);
}

// FILE_AT_END means that not one byte was left. From position 4 a request for four bytes finds
// only two, and such a short read is FILE_FAILED instead. Asking for nothing succeeds even at the
// end.
const ReadCase kReadCases[] = {
    {"Whole", 0, 6, FILE_OK, "abcdef"},
    {"Inside", 2, 3, FILE_OK, "cde"},
    {"AtTheEnd", 6, 4, FILE_AT_END, nullptr},
    {"PastTheEnd", 9, 1, FILE_AT_END, nullptr},
    {"TwoOfFourLeft", 4, 4, FILE_FAILED, nullptr},
    {"NothingAsked", 6, 0, FILE_OK, ""},
};
INSTANTIATE_TEST_SUITE_P(Table, FileReads, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Files, OperationsRefuseSpecsThatAreNotOpenOrdinaryFiles) {
  BuildFolders();
  FileSpec* closed = TempFile("c.bin", "abcd");
  FileSpec* placeholder = nullptr;
  FileSpec* otherKind = nullptr;
  ASSERT_EQ(File_MakeSpec(g_tempVolume, "c.bin", FILE_KIND_PLACEHOLDER, &placeholder), FILE_OK);
  ASSERT_EQ(File_MakeSpec(g_tempVolume, "c.bin", 3, &otherKind), FILE_OK);
  // Opening a placeholder reports success but opens nothing, so the loop below must still refuse
  // it like the closed spec.
  ASSERT_EQ(File_OpenRead(placeholder), FILE_OK);
  EXPECT_EQ(File_OpenRead(otherKind), FILE_FAILED);
  char buffer[4];
  u32 value = 0;
  // The cast gives the null entry the same type as the others, without which the list would not
  // compile.
  for (FileSpec* spec : {closed, placeholder, otherKind, static_cast<FileSpec*>(nullptr)}) {
    EXPECT_EQ(File_Read(spec, buffer, 4), FILE_FAILED);
    EXPECT_EQ(File_Write(spec, "x", 1), FILE_FAILED);
    EXPECT_EQ(File_Seek(spec, 0), FILE_FAILED);
    EXPECT_EQ(File_Tell(spec, &value), FILE_FAILED);
    EXPECT_EQ(File_GetSize(spec, &value), FILE_FAILED);
    EXPECT_FALSE(File_IsAtEnd(spec));
  }
  for (FileSpec* spec : {closed, placeholder, otherKind}) File_FreeSpec(spec);
  // The refused writes must not have reached the file that all three specs name.
  EXPECT_EQ(tqvm_test::ReadFile(run_.game() / "Temp" / "c.bin"), "abcd");
}

TEST_F(Files, ClosingTwiceGives0Then6AndAPlaceholderAlways0) {
  BuildFolders();
  FileSpec* spec = TempFile("x.bin", "x");
  // A spec that was never opened gives the same status as one closed a second time.
  EXPECT_EQ(File_Close(spec), FILE_NOT_OPEN);
  ASSERT_EQ(File_OpenRead(spec), FILE_OK);
  EXPECT_EQ(File_Close(spec), FILE_OK);
  EXPECT_EQ(File_Close(spec), FILE_NOT_OPEN);
  File_FreeSpec(spec);

  FileSpec* placeholder = nullptr;
  ASSERT_EQ(File_MakeSpec(g_tempVolume, "none", FILE_KIND_PLACEHOLDER, &placeholder), FILE_OK);
  EXPECT_EQ(File_Close(placeholder), FILE_OK);
  EXPECT_EQ(File_OpenRead(placeholder), FILE_OK);  // no such file: nothing is opened
  EXPECT_EQ(File_Close(placeholder), FILE_OK);
  EXPECT_EQ(File_Close(placeholder), FILE_OK);
  File_FreeSpec(placeholder);
  // Neither a second close nor a close of a placeholder counts as an error worth a box.
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Files, OpeningFailsForMissingFilesAndFolders) {
  BuildFolders();
  FileSpec* missing = nullptr;
  FileSpec* folder = nullptr;
  ASSERT_EQ(File_MakeSpec(g_tempVolume, "missing.bin", FILE_KIND_ORDINARY, &missing), FILE_OK);
  ASSERT_EQ(File_MakeSpec(g_installVolume, "Maps", FILE_KIND_ORDINARY, &folder), FILE_OK);
  // A folder is tried as well as a missing file, because on Linux fopen can open a directory for
  // reading. Both must be refused, and the spec must stay closed.
  for (FileSpec* spec : {missing, folder}) {
    EXPECT_EQ(File_OpenRead(spec), FILE_FAILED);
    EXPECT_EQ(File_OpenReadWrite(spec), FILE_FAILED);
    EXPECT_EQ(spec->state, FILE_STATE_CLOSED);
    // The 7 shows that File_Exists really writes 0 here, besides returning FILE_FAILED.
    u32 exists = 7;
    EXPECT_EQ(File_Exists(spec, &exists), FILE_FAILED);
    EXPECT_EQ(exists, 0u);
  }
  // Opening for reading and writing must not create the missing file.
  EXPECT_FALSE(fs::exists(run_.game() / "Temp" / "missing.bin"));
  File_FreeSpec(missing);
  File_FreeSpec(folder);
}

TEST_F(Files, ExistsOpensNothingAndLeavesAPlaceholdersAnswerAlone) {
  BuildFolders();
  FileSpec* spec = TempFile("e.bin", "e");
  u32 exists = 7;
  EXPECT_EQ(File_Exists(spec, &exists), FILE_OK);
  EXPECT_EQ(exists, 1u);
  EXPECT_EQ(spec->state, FILE_STATE_CLOSED);
  FileSpec* placeholder = nullptr;
  ASSERT_EQ(File_MakeSpec(g_tempVolume, "none", FILE_KIND_PLACEHOLDER, &placeholder), FILE_OK);
  // For a placeholder the call succeeds without writing an answer, so the 7 remains. A caller must
  // set the variable beforehand and cannot rely on the status alone.
  exists = 7;
  EXPECT_EQ(File_Exists(placeholder, &exists), FILE_OK);
  EXPECT_EQ(exists, 7u);
  File_FreeSpec(spec);
  File_FreeSpec(placeholder);
}

TEST_F(Files, CreateWriteSeekAndReadBackThroughOneSpec) {
  BuildFolders();
  FileSpec* spec = TempFile("rw.bin", "old contents");
  // File_Create empties an existing file and leaves the spec closed, so it has to be opened
  // separately before writing.
  ASSERT_EQ(File_Create(spec), FILE_OK);
  EXPECT_EQ(spec->state, FILE_STATE_CLOSED);
  EXPECT_EQ(fs::file_size(run_.game() / "Temp" / "rw.bin"), 0u);
  ASSERT_EQ(File_OpenReadWrite(spec), FILE_OK);
  EXPECT_EQ(File_OpenReadWrite(spec), FILE_FAILED);  // already open: its handle is kept
  EXPECT_EQ(File_Write(spec, "12345", 5), FILE_OK);
  EXPECT_TRUE(File_IsAtEnd(spec));
  u32 at = 0, size = 0;
  ASSERT_EQ(File_Seek(spec, 1), FILE_OK);
  EXPECT_EQ(File_Tell(spec, &at), FILE_OK);
  EXPECT_EQ(at, 1u);
  EXPECT_FALSE(File_IsAtEnd(spec));
  char buffer[3] = {};
  EXPECT_EQ(File_Read(spec, buffer, 2), FILE_OK);
  EXPECT_EQ(std::string(buffer), "23");
  // The read of two bytes from position 1 ends at 3, so "x" replaces the "4". The file stays five
  // bytes long and ends up as "123x5".
  EXPECT_EQ(File_Write(spec, "x", 1), FILE_OK);  // a write straight after a read
  EXPECT_EQ(File_GetSize(spec, &size), FILE_OK);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(File_FreeSpec(spec), FILE_OK);  // closes it
  EXPECT_EQ(tqvm_test::ReadFile(run_.game() / "Temp" / "rw.bin"), "123x5");
}

TEST_F(Files, DeleteClosesFirstAndReports7WhenNothingIsThere) {
  BuildFolders();
  FileSpec* spec = TempFile("d.bin", "d");
  ASSERT_EQ(File_OpenRead(spec), FILE_OK);
  // An open spec is closed before its file is removed. The spec itself survives the deletion: it
  // can be used again, as the next call does, and must still be freed.
  EXPECT_EQ(File_DeleteSpec(spec), FILE_OK);
  EXPECT_EQ(spec->state, FILE_STATE_CLOSED);
  EXPECT_FALSE(fs::exists(run_.game() / "Temp" / "d.bin"));
  EXPECT_EQ(File_DeleteSpec(spec), FILE_NOT_DELETED);
  EXPECT_EQ(File_DeleteSpec(nullptr), FILE_FAILED);
  File_FreeSpec(spec);
}

TEST_F(Files, CopyReplacesAReadOnlyDestination) {
  BuildFolders();
  FileSpec* source = TempFile("src.bin", "new bytes");
  // The old contents are longer than the new ones, so leftover bytes would show if the copy did
  // not shorten the file.
  FileSpec* destination = TempFile("dst.bin", "old, longer contents");
  const fs::path target = run_.game() / "Temp" / "dst.bin";
  // With only read permission left, the copy has to deal with the protection before it can replace
  // the contents.
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
  EXPECT_EQ(File_Copy(source, destination), FILE_OK);
  EXPECT_EQ(tqvm_test::ReadFile(target), "new bytes");
  File_FreeSpec(source);
  File_FreeSpec(destination);
}

TEST_F(Files, CopyFromAPlaceholderOrAMissingFileGives7) {
  BuildFolders();
  FileSpec* destination = TempFile("dst.bin", "kept");
  FileSpec* placeholder = nullptr;
  FileSpec* missing = nullptr;
  ASSERT_EQ(File_MakeSpec(g_tempVolume, "dst.bin", FILE_KIND_PLACEHOLDER, &placeholder), FILE_OK);
  ASSERT_EQ(File_MakeSpec(g_tempVolume, "missing", FILE_KIND_ORDINARY, &missing), FILE_OK);
  EXPECT_EQ(File_Copy(placeholder, destination), FILE_NOT_DELETED);
  EXPECT_EQ(File_Copy(missing, destination), FILE_NOT_DELETED);
  // Both failures must come before the destination is emptied, so its old contents are intact.
  EXPECT_EQ(tqvm_test::ReadFile(run_.game() / "Temp" / "dst.bin"), "kept");
  for (FileSpec* spec : {destination, placeholder, missing}) File_FreeSpec(spec);
}

// The second argument goes in front and no separator is added: "tail" and "head" give "headtail".
TEST_F(Files, FormatNamePutsTheSecondFirst) {
  char out[kFilePathSize];
  EXPECT_EQ(File_FormatName("tail", "head", out), FILE_OK);
  EXPECT_STREQ(out, "headtail");
}

TEST_F(Files, NameComponentsMayBeAtLeast255Characters) {
  EXPECT_GE(File_GetMaxComponentLength(), 255u);
  EXPECT_TRUE(BoxTexts().empty());
}

// The text is shortened in place, and the result says whether a backslash was removed, so a second
// call gives false. An empty text has no last character to look at and must give false too.
TEST_F(Files, TrailingBackslashTests) {
  char text[] = "Data\\Base\\";
  EXPECT_TRUE(File_EndsWithBackslash(text));
  EXPECT_TRUE(File_StripTrailingBackslash(text));
  EXPECT_STREQ(text, "Data\\Base");
  EXPECT_FALSE(File_StripTrailingBackslash(text));
  char empty[] = "";
  EXPECT_FALSE(File_EndsWithBackslash(empty));
  EXPECT_FALSE(File_StripTrailingBackslash(empty));
}

TEST_F(Files, FolderExistsLeavesTheCurrentFolderAlone) {
  const fs::path before = fs::current_path();
  // The folder on disk is "Maps", so this lookup also ignores case.
  EXPECT_TRUE(File_FolderExists(GamePath(run_.game() / "maps").c_str()));
  EXPECT_FALSE(File_FolderExists(GamePath(run_.game() / "nowhere").c_str()));
  EXPECT_EQ(fs::current_path(), before);
}

// The permanent slots borrow the folder texts, so releasing the texts must also clear the slots'
// paths. Slot 0 then has no path to build a spec from and is refused. TearDown releases the texts
// once more, so a second call must do no harm.
TEST_F(Files, FreeingTheFolderTextsLeavesNoPermanentSlotPointingAtThem) {
  File_FreeFolderStrings();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(File_GetVolumePath(i), nullptr) << i;
  FileVolume zero = 0;
  FileSpec* spec = nullptr;
  EXPECT_EQ(File_MakeSpec(&zero, "a", FILE_KIND_ORDINARY, &spec), FILE_FAILED);
}

// ---------------------------------------------------------------------------
// C streams

TEST_F(Files, WriteRetryWarnsTwiceThenShutsDownOnAFailingStream) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full";
  // Without a buffer each write goes straight to the device, which refuses it for lack of space.
  // With one, the four bytes would be accepted and the failure would show only on a later flush.
  std::setvbuf(full, nullptr, _IONBF, 0);
  // After the second warning the shutdown is held back, so the function returns the short count to
  // the test.
  EXPECT_LT(File_FWriteRetry("abcd", 1, 4, full), 4u);
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Write failed, trying again.", "Write failed, trying again."}));
  std::fclose(full);
}

TEST_F(Files, WriteRetryWritesEverythingAtOnceWhenItCan) {
  BuildFolders();
  const std::string path = GamePath(run_.game() / "Temp" / "w.txt");
  std::FILE* stream = File_FOpenRetry(path.c_str(), "w");
  ASSERT_TRUE(stream);
  // The result counts items, not bytes: one item of five bytes gives 1.
  EXPECT_EQ(File_FWriteRetry("line\n", 5, 1, stream), 1u);
  EXPECT_GE(File_FPuts("two\n", stream), 0);
  // Closing flushes the stream, so it must come before the file is read back.
  File_FClose(stream);
  EXPECT_EQ(tqvm_test::ReadFile(run_.game() / "Temp" / "w.txt"), "line\ntwo\n");
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Files, OptionalOpenOfAMissingFileIsQuietRetryReportsIt) {
  const std::string path = GamePath(run_.game() / "Temp" / "none.txt");
  EXPECT_EQ(File_FOpenOptional(path.c_str(), "r"), nullptr);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(File_FOpenRetry(path.c_str(), "r"), nullptr);  // the shutdown returned here
  // The box carries the full path in the game's form, exactly as it was passed in.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Missing <" + path + ">"});
}

// `bufferSize` includes the terminator, so a buffer of 5 holds at most four characters of a line.
struct LineCase {
  const char* name;
  const char* contents;
  int bufferSize;
  std::vector<std::string> lines;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class FileLines : public Files, public ::testing::WithParamInterface<LineCase> {};

TEST_P(FileLines, ReadAsATextStreamWould) {
  const LineCase& c = GetParam();
  tqvm_test::WriteFile(run_.game() / "Temp" / "lines.txt", c.contents);
  const std::string path = GamePath(run_.game() / "Temp" / "lines.txt");
  // Binary mode rules out any conversion by the stream, so a CR LF turned into LF is the work of
  // File_FGets.
  std::FILE* stream = File_FOpenRetry(path.c_str(), "rb");
  ASSERT_TRUE(stream);
  std::vector<std::string> lines;
  std::vector<char> buffer(static_cast<size_t>(c.bufferSize));
  while (File_FGets(buffer.data(), c.bufferSize, stream)) lines.emplace_back(buffer.data());
  File_FClose(stream);
  EXPECT_EQ(lines, c.lines);
}

// In the split case a buffer of 5 is full after "abc\r", with the "\n" still unread. The pair must
// nevertheless come back as one "\n", giving "abc\n" and not a stray line of its own. A CR without
// a following LF is kept, also at the end of the file.
const LineCase kLineCases[] = {
    {"Lf", "a=1\nb=2\n", 64, {"a=1\n", "b=2\n"}},
    {"CrLf", "a=1\r\nb=2\r\n", 64, {"a=1\n", "b=2\n"}},
    {"NoEndOfLine", "a=1\r\nb", 64, {"a=1\n", "b"}},
    {"CrLfSplitByTheBuffer", "abc\r\nd\r\n", 5, {"abc\n", "d\n"}},
    {"LoneCrKept", "a\rb\n", 64, {"a\rb\n"}},
    {"CrAtTheEnd", "ab\r", 64, {"ab\r"}},
};
INSTANTIATE_TEST_SUITE_P(Table, FileLines, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Files, TellGivesTheStreamPosition) {
  tqvm_test::WriteFile(run_.game() / "Temp" / "t.bin", "0123456789");
  const std::string path = GamePath(run_.game() / "Temp" / "t.bin");
  std::FILE* stream = File_FOpenRetry(path.c_str(), "rb");
  ASSERT_TRUE(stream);
  // From position 7 of ten bytes, one character and then two more use up the rest, so the next
  // read gives EOF.
  EXPECT_EQ(File_FSeek(stream, 7, SEEK_SET), 0);
  EXPECT_EQ(File_FTell(stream), 7u);
  EXPECT_EQ(File_FGetc(stream), '7');
  char buffer[2];
  EXPECT_EQ(File_FRead(buffer, 1, 2, stream), 2u);
  EXPECT_EQ(File_FGetc(stream), EOF);
  File_FClose(stream);
}

}  // namespace
