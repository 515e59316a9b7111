// The pack archive writer: the byte layout the game reads, the names it refuses, the
// source folders and the six archives of an installation.
#include "support/install_fixture.h"
#include "tools/installer.h"
#include "tools/ozp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tqvm_test::ReadFile;
using tqvm_test::TempFolder;
using tqvm_test::WriteFile;

// Builds pack archives in memory and on disk and takes them apart again with a small reader of its
// own, so the writer is not checked against itself. This function decodes the little-endian count,
// offsets and sizes, and the reader walks the directory with it. The tests go from the raw layout
// through name limits, file replacement and folder reading to a whole installation. Bounds-checked
// access makes a truncated archive throw instead of yielding a stray number.
std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return value;
}

// The members as the game's reader sees them: name up to the first NUL, then the
// bytes at the entry's offset.
std::vector<OzpMember> ReadBack(const std::string& archive) {
  std::vector<OzpMember> members;
  const std::uint32_t count = U32At(archive, 0);
  for (std::uint32_t i = 0; i < count; ++i) {
    // A directory entry is 264 bytes: a 256-byte name field, the offset at +256 and the size at
    // +260. The count takes the first 4 bytes, so entry 2 starts at 4 + 528 = 532.
    const std::size_t entry = 4 + 264 * static_cast<std::size_t>(i);
    OzpMember member;
    // Reading stops at the first NUL, so a name that filled its whole field would run on into the
    // offset bytes.
    member.name = std::string(archive.c_str() + entry);
    // Offsets count from the start of the archive, not from the end of the directory.
    member.bytes = archive.substr(U32At(archive, entry + 256), U32At(archive, entry + 260));
    members.push_back(member);
  }
  return members;
}

TEST(OzpBuild, CountDirectoryThenBytesInOrder) {
  // The empty member must still get an entry, and two names that differ only in case must both be
  // kept.
  const std::vector<OzpMember> members = {{"abc.spr", "HELLO"}, {"x", ""}, {"ABC.SPR", "BYE"}};
  std::string archive, error;
  ASSERT_TRUE(Ozp_Build(members, &archive, &error)) << error;

  const std::size_t directoryEnd = 4 + 3 * 264;
  ASSERT_EQ(archive.size(), directoryEnd + 8);
  EXPECT_EQ(U32At(archive, 0), 3u);
  // The directory ends at 4 + 792 = 796, so the offsets are 796, 801 and 801: the empty member
  // adds no bytes and shares its offset with the next one.
  const std::uint32_t offsets[] = {directoryEnd, directoryEnd + 5, directoryEnd + 5};
  const std::uint32_t sizes[] = {5, 0, 3};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t entry = 4 + 264 * i;
    const std::string field = archive.substr(entry, 256);
    // The rest of the name field must be zeros, so the whole 256 bytes are compared and not just
    // the name.
    EXPECT_EQ(field, members[i].name + std::string(256 - members[i].name.size(), '\0')) << i;
    EXPECT_EQ(U32At(archive, entry + 256), offsets[i]) << i;
    EXPECT_EQ(U32At(archive, entry + 260), sizes[i]) << i;
  }
  EXPECT_EQ(archive.substr(directoryEnd), "HELLOBYE");
}

TEST(OzpBuild, NoMembersIsTheCountAlone) {
  std::string archive, error;
  ASSERT_TRUE(Ozp_Build({}, &archive, &error)) << error;
  EXPECT_EQ(archive, std::string(4, '\0'));
}

// One name offered to the writer and whether it must be taken; the label names the case in the
// test output.
struct NameCase {
  const char* label;
  std::string name;
  bool accepted;
};
// GoogleTest finds this by argument lookup and prints the label, which keeps long names and
// embedded NULs out of the output.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class OzpNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(OzpNames, MustEndWithinTheNameField) {
  const NameCase& c = GetParam();
  // The starting text shows whether a refused build touched its output: on failure the archive
  // must be left as it was.
  std::string archive = "untouched", error;
  // The name under test comes second, after a good member, so the refusal has to hold even when
  // part of the list is acceptable.
  EXPECT_EQ(Ozp_Build({{"first", "1"}, {c.name, "2"}}, &archive, &error), c.accepted) << error;
  if (c.accepted) {
    std::vector<OzpMember> back = ReadBack(archive);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].name, c.name);
    EXPECT_EQ(back[1].bytes, "2");
  } else {
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(archive, "untouched");
  }
}

// 255 characters leave one byte of the 256 for the closing NUL; 256 leave none. The inner NUL
// needs the explicit length 3, since a plain literal would end at "a".
INSTANTIATE_TEST_SUITE_P(
    Table, OzpNames,
    ::testing::Values(NameCase{"Longest", std::string(255, 'n'), true},
                      NameCase{"OneTooLong", std::string(256, 'n'), false},
                      NameCase{"Empty", "", false},
                      NameCase{"InnerNul", std::string("a\0b", 3), false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(OzpWrite, ReplacesTheFileWholeAndLeavesNoPart) {
  TempFolder dir("ozp");
  const fs::path path = dir.path() / "Tanks.ozp";
  // The old content is longer than the name and bytes being packed, but the size check below
  // decides: a whole replacement is exactly 4 + 264 + 2 = 270 bytes.
  WriteFile(path, "an older and much longer archive than the new one");
  std::string error;
  ASSERT_TRUE(Ozp_Write(path.string(), {{"t", "ab"}}, &error)) << error;
  std::vector<OzpMember> back = ReadBack(ReadFile(path));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].bytes, "ab");
  EXPECT_EQ(fs::file_size(path), 4u + 264u + 2u);
  // The ".part" name beside the target must be gone once the write has succeeded.
  EXPECT_FALSE(fs::exists(dir.path() / "Tanks.ozp.part"));
}

TEST(OzpReadFolder, PlainFilesInNameOrder) {
  TempFolder dir("ozp");
  // Two names differing only in case need a case-sensitive file system; elsewhere they would be
  // one file and the count of three would fail.
  WriteFile(dir.path() / "b.spr", "bb");
  WriteFile(dir.path() / "B.SPR", "BB");
  WriteFile(dir.path() / "a.spr", std::string("a\0a", 3));
  std::vector<OzpMember> members;
  std::string error;
  ASSERT_TRUE(Ozp_ReadFolder(dir.path().string(), &members, &error)) << error;
  ASSERT_EQ(members.size(), 3u);
  // Order is by byte value, capitals first: 'B' is 0x42, 'a' 0x61 and 'b' 0x62.
  EXPECT_EQ(members[0].name, "B.SPR");
  EXPECT_EQ(members[1].name, "a.spr");
  EXPECT_EQ(members[1].bytes, std::string("a\0a", 3));
  EXPECT_EQ(members[2].name, "b.spr");
}

TEST(OzpReadFolder, RefusesWhatAnArchiveCannotHold) {
  // A subfolder, a name with bytes outside ASCII and a name with a backslash. Each gets a fresh
  // folder with one good file beside it, so a single bad entry must fail the whole read.
  const char* const cases[] = {"sub/inner.spr", "caf\xc3\xa9.spr", "back\\slash.spr"};
  for (const char* name : cases) {
    TempFolder dir("ozp");
    WriteFile(dir.path() / "fine.spr", "x");
    WriteFile(dir.path() / name, "y");
    std::vector<OzpMember> members;
    std::string error;
    EXPECT_FALSE(Ozp_ReadFolder(dir.path().string(), &members, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

struct InstalledArchive {
  const char* folder;
  const char* file;
};
// Where each archive belongs under the game folder. The installation tests walk this table, so an
// archive missing from it goes unchecked.
const InstalledArchive kInstalled[] = {
    {"LocalFX", "FT.ozp"},       {"Graphics", "Guns.ozp"},    {"Graphics", "Tanks.ozp"},
    {"Graphics", "Shadows.ozp"}, {"LocalFX", "Effects.ozp"},  {"Graphics", "Wrecks.ozp"},
};

TEST(OzpInstallation, SixArchivesEmptyUnlessTheirSourceHasMembers) {
  TempFolder dir("ozp");
  const fs::path data = dir.path() / "data";
  const fs::path game = dir.path() / "game";
  WriteFile(data / "archives" / "Tanks" / "t34.spr", "T34");
  WriteFile(data / "archives" / "Tanks" / "m4.spr", "M4");
  WriteFile(data / "archives" / "FT" / "flame.spr", "F");
  // An existing but empty source folder must act like the absent ones for Guns, Shadows and
  // Effects: each gives an archive of just the zero count.
  fs::create_directories(data / "archives" / "Wrecks");
  std::string error;
  ASSERT_TRUE(Ozp_WriteInstallationArchives(data.string(), game.string(), &error)) << error;

  for (const InstalledArchive& a : kInstalled) {
    const std::string bytes = ReadFile(game / a.folder / a.file);
    std::vector<OzpMember> members = ReadBack(bytes);
    if (std::string(a.file) == "Tanks.ozp") {
      ASSERT_EQ(members.size(), 2u);
      // "m4.spr" was written after "t34.spr" but comes first, as members follow name order and not
      // creation order.
      EXPECT_EQ(members[0].name, "m4.spr");
      EXPECT_EQ(members[0].bytes, "M4");
      EXPECT_EQ(members[1].name, "t34.spr");
      EXPECT_EQ(members[1].bytes, "T34");
    } else if (std::string(a.file) == "FT.ozp") {
      ASSERT_EQ(members.size(), 1u);
      EXPECT_EQ(members[0].bytes, "F");
    } else {
      EXPECT_EQ(bytes, std::string(4, '\0')) << a.file;
    }
  }
}

TEST(OzpInstallation, ABadSourceStopsTheBuild) {
  TempFolder dir("ozp");
  const fs::path data = dir.path() / "data";
  // The file sits one level too deep, so the Guns source holds a folder, which cannot become a
  // member.
  WriteFile(data / "archives" / "Guns" / "nested" / "g.spr", "G");
  std::string error;
  EXPECT_FALSE(
      Ozp_WriteInstallationArchives(data.string(), (dir.path() / "game").string(), &error));
  // The message must name the offending entry, so that whoever keeps the data can find it.
  EXPECT_NE(error.find("nested"), std::string::npos) << error;
}

TEST(OzpInstallation, TheAssembledInstallationHasTheSix) {
  std::string error;
  auto inst = tqvm_test::MakeInstallationFromData(false, &error);
  ASSERT_TRUE(inst) << error;
  for (const InstalledArchive& a : kInstalled) {
    const fs::path path = inst->game / a.folder / a.file;
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    // Four bytes is the size of an empty archive, so this holds whether or not the sample data has
    // members for it.
    EXPECT_GE(fs::file_size(path), 4u) << path;
  }
}

}  // namespace
