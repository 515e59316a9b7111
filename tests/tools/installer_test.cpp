// The installation builder: merging the resource sources, refusing bad ones, and the
// folder layout with the program in it.
#include "support/install_fixture.h"
#include "tools/installer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using tqvm_test::TempFolder;
using tqvm_test::WriteFile;

// A complete, valid set of resource sources; a case replaces or removes one file.
struct Sources {
  // Keys are paths relative to the resources folder. Assigning to a key replaces that file and
  // erasing the key leaves it out. The refusal cases rely on the ids here: 100 is taken by a.json,
  // so a b.json that uses it again collides, while 201 is free.
  std::map<std::string, std::string> files = {
      {"strings/a.json", R"({"100": "Hundred", "30025": "Caption"})"},
      {"strings/b.json", R"({"200": "Two hundred"})"},
      {"dialogs.json",
       R"({"251": {"caption": "Name", "rect": [0, 0, 10, 10],
                   "controls": [{"id": 1031, "kind": "edit", "rect": [0, 0, 5, 5]}]}})"},
      {"accelerators.json", R"({"247": [{"key": "P", "modifiers": ["ctrl"], "command": 40012}]})"},
      {"library.json", R"({"version": "1.2.3.4"})"},
  };

  // No folder is made here, so names such as strings/a.json depend on WriteFile creating the
  // parent folders. The result of WriteFile is dropped; a failed write shows up only in the checks
  // that follow.
  void WriteTo(const fs::path& dir) const {
    for (const auto& [name, text] : files) WriteFile(dir / name, text);
  }
};

TEST(BuildResourceFile, MergesEverySource) {
  TempFolder dir("inst");
  Sources().WriteTo(dir.path() / "resources");
  std::string error;
  fs::path out = dir.path() / "TQResourceDLL.json";
  ASSERT_TRUE(Install_BuildResourceFile((dir.path() / "resources").string(), out.string(), &error))
      << error;

  nlohmann::json library = nlohmann::json::parse(tqvm_test::ReadFile(out));
  EXPECT_EQ(library["version"], "1.2.3.4");
  // Ids 100 and 30025 come from a.json and 200 from b.json, and they must end up in one object.
  // The nested braces become a JSON object because each inner pair starts with a string.
  EXPECT_EQ(library["strings"],
            nlohmann::json({{"100", "Hundred"}, {"200", "Two hundred"}, {"30025", "Caption"}}));
  EXPECT_EQ(library["dialogs"]["251"]["controls"][0]["id"], 1031);
  EXPECT_EQ(library["accelerators"]["247"][0]["command"], 40012);
  // The .part name must be gone once the build has succeeded, leaving just the finished file.
  EXPECT_FALSE(fs::exists(dir.path() / "TQResourceDLL.json.part"));
}

// One way to spoil the valid sources: file is a key of Sources::files, text its new content, and
// mentions a substring the error must contain, usually the offending id or file name.
struct RefusalCase {
  const char* name;
  const char* file;
  const char* text;  // null: the file is removed
  const char* mentions;
};

// Each row breaks one thing in an otherwise valid set, so the refusal can be traced to it.
// Repeated keys need care: a plain nlohmann parse silently keeps one value for a key given twice,
// so a builder that looked only at the parsed object would miss {"201": "x", "201": "y"}. The id
// 65536 is one more than 16 bits can hold.
const RefusalCase kRefusals[] = {
    {"IdInTwoFiles", "strings/b.json", R"({"100": "again"})", "100"},
    {"IdTwiceInOneFile", "strings/b.json", R"({"201": "x", "201": "y"})", "201"},
    {"BadJson", "strings/b.json", R"({"201": "x",)", "b.json"},
    {"LeadingZero", "strings/b.json", R"({"0100": "x"})", "0100"},
    {"IdTooLarge", "strings/b.json", R"({"65536": "x"})", "65536"},
    {"TextNotAText", "strings/b.json", R"({"201": 5})", "201"},
    {"StringsNotAnObject", "strings/b.json", R"(["x"])", "b.json"},
    {"DialogIdTwice", "dialogs.json",
     R"({"251": {"rect": [0,0,1,1]}, "251": {"rect": [0,0,1,1]}})", "251"},
    {"DialogWithoutRect", "dialogs.json", R"({"251": {"caption": "x"}})", "251"},
    {"UnknownControlKind", "dialogs.json",
     R"({"251": {"rect": [0,0,1,1], "controls": [{"kind": "slider", "rect": [0,0,1,1]}]}})",
     "kind"},
    {"ControlIdTwice", "dialogs.json",
     R"({"251": {"rect": [0,0,1,1], "controls": [{"id": 1, "kind": "button", "rect": [0,0,1,1]},
                                               {"id": 1, "kind": "edit", "rect": [0,0,1,1]}]}})",
     "control id 1"},
    {"AcceleratorWithoutCommand", "accelerators.json", R"({"247": [{"key": "P"}]})", "247"},
    {"UnknownModifier", "accelerators.json",
     R"({"247": [{"key": "P", "modifiers": ["meta"], "command": 1}]})", "meta"},
    {"NoVersion", "library.json", R"({})", "version"},
    {"NoDialogs", "dialogs.json", nullptr, "dialogs.json"},
    {"NoLibraryFile", "library.json", nullptr, "library.json"},
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, RefusesWithAMessageAndWritesNothing) {
  const RefusalCase& c = GetParam();
  TempFolder dir("inst");
  Sources sources;
  // The null check has to come first, since building a std::string from a null pointer is
  // undefined behaviour.
  if (c.text)
    sources.files[c.file] = c.text;
  else
    sources.files.erase(c.file);
  sources.WriteTo(dir.path() / "resources");

  std::string error;
  fs::path out = dir.path() / "TQResourceDLL.json";
  EXPECT_FALSE(
      Install_BuildResourceFile((dir.path() / "resources").string(), out.string(), &error));
  EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  // Checks the final name, so a refused build must not leave a library that a later step could
  // take for a good one.
  EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(BuildResourceFile, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuildResourceFile, RefusesAMissingStringsFolder) {
  TempFolder dir("inst");
  Sources sources;
  // With both entries erased WriteTo has nothing to put below strings, so the folder itself never
  // comes into being. This differs from a folder that exists but is empty.
  sources.files.erase("strings/a.json");
  sources.files.erase("strings/b.json");
  sources.WriteTo(dir.path() / "resources");
  std::string error;
  EXPECT_FALSE(Install_BuildResourceFile((dir.path() / "resources").string(),
                                         (dir.path() / "out.json").string(), &error));
  EXPECT_NE(error.find("strings"), std::string::npos) << error;
}

TEST(MakeFolders, LaysOutTheInstallation) {
  TempFolder dir("inst");
  std::string error;
  fs::path game = dir.path() / "game";
  ASSERT_TRUE(Install_MakeFolders(game.string(), &error)) << error;
  // The list holds mostly leaf folders. Parents such as Games and Data are covered by their
  // children, since a child can't exist without them.
  for (const char* folder :
       {"Videos", "Temp", "LocalFX", "Games/Save", "Games/Save/Temp", "Games/Battles",
        "Games/OpOrders/Army", "Games/OpOrders/OPFOR", "Graphics", "Data/Base", "Data/HELP",
        "Data/Battles", "Data/Ops", "Data/Campaign", "Data/Camp_Ops", "Data/Bootcamp", "Maps"})
    EXPECT_TRUE(fs::is_directory(game / folder)) << folder;
  // A second run over an existing installation is fine.
  EXPECT_TRUE(Install_MakeFolders(game.string(), &error)) << error;
}

TEST(MakeFolders, ReportsAFolderThatCannotBeMade) {
  TempFolder dir("inst");
  // A regular file already has the name of the game folder, so no directory can be created there
  // or below it. This fails for any user, even one for whom permission bits are ignored.
  WriteFile(dir.path() / "game", "a file where the folder should be");
  std::string error;
  EXPECT_FALSE(Install_MakeFolders((dir.path() / "game").string(), &error));
  EXPECT_FALSE(error.empty());
}

TEST(Assemble, InstallsLibraryAndRunnableProgram) {
  TempFolder dir("inst");
  Sources().WriteTo(dir.path() / "data" / "resources");
  fs::path program = dir.path() / "tqvm";
  WriteFile(program, "#!/bin/sh\nexit 0\n");
  // fs::permissions replaces the whole mode by default, giving 0744: the owner may execute, the
  // others only read. That gives the source an exec bit which the installed copy must still have.
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  fs::path game = dir.path() / "game";

  // The program and the sources stay the same in both rounds, so the same checks must hold whether
  // the game folder is new or already filled.
  for (int round = 0; round < 2; ++round) {  // the second run replaces the installed files
    // Adds the round number to failure messages, which would otherwise look the same for a first
    // install and a repeated one.
    SCOPED_TRACE(round);
    std::string error;
    ASSERT_TRUE(Install_Assemble((dir.path() / "data").string(), game.string(), program.string(),
                                 &error))
        << error;
    EXPECT_TRUE(fs::is_regular_file(game / "TQResourceDLL.json"));
    EXPECT_TRUE(fs::is_directory(game / "Data" / "Bootcamp"));
    ASSERT_TRUE(fs::is_regular_file(game / "tqvm"));
    EXPECT_EQ(tqvm_test::ReadFile(game / "tqvm"), "#!/bin/sh\nexit 0\n");
    // The mask leaves just the owner's exec bit, so the other permission bits of the copy are free
    // to differ.
    EXPECT_NE(fs::status(game / "tqvm").permissions() & fs::perms::owner_exec, fs::perms::none)
        << "the program lost its exec bit";
    EXPECT_FALSE(fs::exists(game / "tqvm.part"));
  }
}

TEST(Assemble, StopsOnBadSources) {
  TempFolder dir("inst");
  Sources sources;
  // Id 100 is already in strings/a.json, so this valid JSON fails only when the two files are
  // merged.
  sources.files["strings/b.json"] = R"({"100": "again"})";
  sources.WriteTo(dir.path() / "data" / "resources");
  std::string error;
  EXPECT_FALSE(Install_Assemble((dir.path() / "data").string(), (dir.path() / "game").string(),
                                std::string(), &error));
  // Finding the id in the message shows that the resource error is passed up through
  // Install_Assemble and that the failure was not about the program.
  EXPECT_NE(error.find("100"), std::string::npos) << error;
}

}  // namespace
