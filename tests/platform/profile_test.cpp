// Private-profile files: what reads find, what a write changes and what it must keep.
#include "headless_fixture.h"

#include <climits>
#include <fstream>
#include <optional>

namespace {

using namespace platform_test;

// Binary mode keeps each CR and LF as it is on disk, which the comparisons of line ends rely on. A
// file that cannot be opened reads as empty.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Strips spaces only, not tabs. Text of nothing but spaces returns early, because substr would
// throw on npos. For "  Anna  " first is 2 and the last letter is at 5, so 5 - 2 + 1 = 4
// characters are kept.
std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

class ProfileTest : public ::testing::Test {
 protected:
  ProfileTest() : dir_("profile") {}

  // Only the name: the fixture makes no file, so a test that wants one has to write it first.
  fs::path File() const { return dir_.path() / "TQVM.INI"; }
  std::string Game(const fs::path& path) const { return sys::to_game_path(path.string()); }

  // No value means that the key was not found, while an empty string means that it is there with
  // nothing after the equals sign.
  std::optional<std::string> Read(const std::string& section, const std::string& key) const {
    std::string value;
    if (!sys::profile_read(Game(File()), section, key, &value)) return std::nullopt;
    return value;
  }

  TempDir dir_;
};

TEST_F(ProfileTest, ReadFindsTheKeyOfTheFirstSectionOfTheName) {
  // The text mixes LF and CRLF line ends, blanks around names and values, a trailing tab, a
  // comment shaped like a key, a line without an equals sign, a repeated key, a repeated section
  // and a last line without its end.
  WriteFile(File(),
            "; the player's note=1\r\n"
            "Orphan=before any section\n"
            "[Other]\n"
            "Name=other\n"
            "[ tqvm ]\r\n"
            "  screenx  =  1280  \r\n"
            ";Hidden=1\n"
            "Empty=\n"
            "Name=Hans Krieg\t\n"
            "NoValue\n"
            "Twice=first\n"
            "Twice=second\n"
            "[TQVM]\n"
            "Late=in the second section of the name\n"
            "[Third]\n"
            "Last=3");
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  };
  // Two sections match TQVM, and they are not merged: Late stands in the second and is not found.
  // Nor does a search run on into the next section, so Last is found under Third alone. Of two
  // equal keys the first counts.
  const Case cases[] = {
      {"TQVM", "ScreenX", "1280"},
      {"TQVM", "SCREENX", "1280"},
      {"tqvm", "name", "Hans Krieg"},
      {"TQVM", "Empty", ""},
      {"TQVM", "Twice", "first"},
      {"Other", "Name", "other"},
      {"Third", "Last", "3"},
      {"TQVM", "Hidden", std::nullopt},
      {";Hidden", "", std::nullopt},
      {"TQVM", "NoValue", std::nullopt},
      {"TQVM", "Orphan", std::nullopt},
      {"TQVM", "Late", std::nullopt},
      {"TQVM", "Last", std::nullopt},
      {"Missing", "Name", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Read(c.section, c.key), c.value) << c.section << " " << c.key;
}

TEST_F(ProfileTest, AMissingFileHasNoKeys) {
  EXPECT_EQ(Read("TQVM", "ScreenX"), std::nullopt);
  EXPECT_EQ(sys::profile_read_int(Game(File()), "TQVM", "ScreenX", 77), 77);
  // Reading must not leave an empty file behind.
  EXPECT_FALSE(fs::exists(File()));
}

// The request is for TQVM.INI while the disk has tqvm.ini. The write has to go into that file,
// since a second one beside it would split the settings in two.
TEST_F(ProfileTest, AFileNamedInAnotherCaseIsFound) {
  WriteFile(dir_.path() / "tqvm.ini", "[TQVM]\nA=1\n");
  EXPECT_EQ(Read("TQVM", "A"), "1");
  ASSERT_TRUE(sys::profile_write(Game(File()), "TQVM", "A", "2"));
  EXPECT_EQ(ReadAll(dir_.path() / "tqvm.ini"), "[TQVM]\nA=2\n");
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(ProfileTest, NumbersAreSignedDecimalsWithTheFallbackForMissingOrEmpty) {
  struct Case {
    const char* line;
    int value;
  };
  // Digits are read up to the first other character, so 12abc is 12 and 0x10 is 0. A present value
  // without digits also gives 0 and not the fallback 77, which is kept for an empty or missing
  // one. Numbers beyond the range of int stop at its ends.
  const Case cases[] = {
      {"N=-600", -600},         {"N=+5", 5},
      {"N=  42  ", 42},         {"N=12abc", 12},
      {"N=abc", 0},             {"N=-", 0},
      {"N=0x10", 0},            {"N=", 77},
      {"Other=1", 77},          {"N=99999999999", INT_MAX},
      {"N=-99999999999", INT_MIN}, {"N=-2147483648", INT_MIN},
  };
  for (const Case& c : cases) {
    WriteFile(File(), std::string("[TQVM]\n") + c.line + "\n");
    EXPECT_EQ(sys::profile_read_int(Game(File()), "TQVM", "N", 77), c.value) << c.line;
  }
}

TEST_F(ProfileTest, AWriteChangesOnlyItsKeysLine) {
  struct Case {
    const char* name;
    std::string before;  // "" with `create`: no file
    bool create;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  // A rewritten line loses the blanks around its equals sign and ends in LF even among CRLF lines:
  // "screenx = 800 \r\n" becomes "screenx=1024\n". A new key is placed after the comment that
  // closes its section but before the blank line, so the gap to the next header remains.
  const Case cases[] = {
      {"a missing file is created", "", false, "TQVM", "ScreenX", "1024",
       "[TQVM]\nScreenX=1024\n"},
      {"a present key keeps its spelling, its neighbours keep their CRLF",
       "; note\r\n[tqvm]\r\nscreenx = 800 \r\nScreenY=600\r\n", true, "TQVM", "ScreenX", "1024",
       "; note\r\n[tqvm]\r\nscreenx=1024\nScreenY=600\r\n"},
      {"a new key goes after the section's last line, before the blank ones",
       "[TQVM]\nA=1\n; end of TQVM\n\n[Other]\nB=2\n", true, "TQVM", "B", "9",
       "[TQVM]\nA=1\n; end of TQVM\nB=9\n\n[Other]\nB=2\n"},
      {"a last line without its line end gets one", "[TQVM]\nA=1", true, "TQVM", "B", "2",
       "[TQVM]\nA=1\nB=2\n"},
      {"a header without a line end", "[TQVM]", true, "TQVM", "B", "2", "[TQVM]\nB=2\n"},
      {"a missing section is added at the end", "x=1", true, "TQVM", "K", "v",
       "x=1\n[TQVM]\nK=v\n"},
      {"only the first section of the name is written", "[TQVM]\n[Other]\n[TQVM]\nK=old\n", true,
       "TQVM", "K", "new", "[TQVM]\nK=new\n[Other]\n[TQVM]\nK=old\n"},
      {"the value is written without its blanks", "", false, "TQVM", "Name", "  Anna  ",
       "[TQVM]\nName=Anna\n"},
      {"an empty value", "[TQVM]\nName=Anna\n", true, "TQVM", "Name", "", "[TQVM]\nName=\n"},
  };
  for (const Case& c : cases) {
    // Clears what the case before left, so that a case without create starts with no file.
    // Removing a missing file is no error here.
    fs::remove(File());
    if (c.create) WriteFile(File(), c.before);
    ASSERT_TRUE(sys::profile_write(Game(File()), c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(ReadAll(File()), c.after) << c.name;
    EXPECT_EQ(Read(c.section, c.key), Trimmed(c.value))
        << c.name;
  }
}

// Each of these would change the meaning of the line it is written to: a key with an equals sign
// runs into its value, a leading bracket or semicolon makes a header or a comment, a closing
// bracket ends the section name early, and a line break starts another line.
TEST_F(ProfileTest, WhatWouldNotReadBackIsRefusedAndTheFileKept) {
  const std::string before = "[TQVM]\nA=1\n";
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"TQVM", "", "1"},      {"TQVM", "A=B", "1"},    {"TQVM", "[A", "1"},
      {"TQVM", ";A", "1"},    {"TQ]VM", "A", "1"},     {"", "A", "1"},
      {"TQVM", "A", "1\n2"},  {"TQVM", "A", "1\r"},    {"TQVM", "A\nB", "1"},
  };
  for (const Case& c : cases) {
    WriteFile(File(), before);
    EXPECT_FALSE(sys::profile_write(Game(File()), c.section, c.key, c.value))
        << c.section << " " << c.key << " " << c.value;
    // The refusal has to come before anything is written: the file must still be the same byte for
    // byte.
    EXPECT_EQ(ReadAll(File()), before);
  }
}

TEST_F(ProfileTest, AMissingFolderIsNotMade) {
  fs::path file = dir_.path() / "Nowhere" / "TQVM.INI";
  EXPECT_FALSE(sys::profile_write(Game(file), "TQVM", "A", "1"));
  // The folder is checked, not just the file, because a failed write could still have created it.
  EXPECT_FALSE(fs::exists(file.parent_path()));
}

TEST_F(ProfileTest, SuccessiveWritesKeepEveryKey) {
  const std::string path = Game(File());
  for (int i = 0; i < 49; ++i)
    ASSERT_TRUE(sys::profile_write(path, "TQVM", "Key" + std::to_string(i), std::to_string(-i)));
  // The key is spelt differently from the one written as Key7, so this must change that line and
  // not add a fiftieth key.
  ASSERT_TRUE(sys::profile_write(path, "TQVM", "key7", "seven"));
  std::vector<std::string> lines = ReadLines(File());
  // One header and 49 keys. Key number i is on line i + 1, which puts Key7 at index 8.
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[0], "[TQVM]");
  EXPECT_EQ(lines[8], "Key7=seven");
  for (int i = 0; i < 49; ++i) {
    if (i == 7) continue;
    // The fallback 1 is none of the expected values, which run from 0 down to -48, so a lost key
    // cannot pass for a kept one.
    EXPECT_EQ(sys::profile_read_int(path, "TQVM", "KEY" + std::to_string(i), 1), -i);
  }
}

}  // namespace
