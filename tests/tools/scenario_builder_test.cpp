// The sample scenarios are the builder's own output: a change to a source or to the game's
// set-up code shows here until the files are built again (TQVM_WRITE_SCENARIOS=1 writes
// them into TQVM_DATA_DIR/battles/built), and the installer puts them into Data/Battles.
#include "app/errors_fixture.h"
#include "data/data.h"
#include "support/install_fixture.h"
#include "tools/scenario_builder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The report library with what the tables, the groups and the files need besides.
std::string Library() {
  // Start takes the library as JSON text, so the shared one is parsed, given three more strings
  // and written out again; kLibrary itself stays as it is.
  nlohmann::json library = nlohmann::json::parse(report_test::kLibrary);
  library["strings"]["28465"] = "The file %s could not be opened.";
  library["strings"]["31066"] = "Army Battle Group";
  library["strings"]["31067"] = "OPFOR Battle Group";
  return library.dump();
}

// The .txt sources lie directly in this folder and the built scenarios in its subfolder built. Its
// parent path is the data folder again, which is what ScenarioBuilder_WriteAll is given.
fs::path Sources() { return fs::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) / "battles"; }

// One game per test program: the sample tables and name files, the default groups.
class ScenarioBuilder : public ::testing::Test {
 protected:
  // Runs once for each suite based on this class, so for ScenarioBuilderFaults too. The sample
  // tables have to be in place before Battle_InitGameData, which therefore comes last.
  static void SetUpTestSuite() {
    run_ = new report_test::GameRun;
    library_ = Library();
    ASSERT_TRUE(run_->Start("", library_.c_str()));
    ASSERT_TRUE(run_->OpenDataFolders());
    ASSERT_TRUE(run_->InstallSampleTables());
    ASSERT_EQ(Battle_InitGameData(), 1);
  }
  // Undoes the set-up in reverse: the tables are freed while the game run still exists.
  static void TearDownTestSuite() {
    Tbl_FreeDataTables();
    delete run_;
    run_ = nullptr;
  }

  // An empty result means that the source was refused; *error then holds the message.
  static std::vector<unsigned char> Build(const fs::path& source, std::string* error) {
    return ScenarioBuilder_FileBytes(tqvm_test::ReadFile(source), error);
  }

  static report_test::GameRun* run_;
  static std::string library_;
};

report_test::GameRun* ScenarioBuilder::run_ = nullptr;
std::string ScenarioBuilder::library_;

std::vector<fs::path> SourceFiles() {
  std::vector<fs::path> files;
  // Not recursive, so nothing in the built subfolder is taken for a source.
  for (const auto& entry : fs::directory_iterator(Sources()))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  // The order of a directory iterator is unspecified; sorting keeps the failures in the same order
  // on every run.
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(ScenarioBuilder, SampleScenariosAreTheBuildersOutputAndAreInstalled) {
  // Has to come before the comparisons below, so that they read the newly written files.
  if (tqvm_test::EnvOr("TQVM_WRITE_SCENARIOS") == "1") {
    std::string error;
    ASSERT_TRUE(ScenarioBuilder_WriteAll(Sources().parent_path().string(),
                                         (Sources() / "built").string(), &error))
        << error;
  }
  std::string error;
  auto inst = tqvm_test::MakeInstallationFromData(false, &error);
  ASSERT_TRUE(inst) << error;
  const std::vector<fs::path> sources = SourceFiles();
  // A source added or removed must change this number; it also keeps the loop from passing on an
  // empty folder.
  ASSERT_EQ(sources.size(), 3u);
  for (const fs::path& source : sources) {
    const std::vector<unsigned char> built = Build(source, &error);
    ASSERT_FALSE(built.empty()) << source << ": " << error;
    const std::string bytes(built.begin(), built.end());
    // The built file has the source's name without its extension: VelmontMeeting.txt makes
    // VelmontMeeting.
    const std::string name = source.stem().string();
    EXPECT_TRUE(tqvm_test::ReadFile(Sources() / "built" / name) == bytes) << name;
    EXPECT_TRUE(tqvm_test::ReadFile(inst->game / "Data" / "Battles" / name) == bytes) << name;
  }
  // Nothing is installed that no source makes.
  size_t installed = 0;
  for (const auto& entry : fs::directory_iterator(inst->game / "Data" / "Battles"))
    installed += entry.is_regular_file() ? 1 : 0;
  // The loop has found a file for each source, so equal counts leave no room for another one.
  EXPECT_EQ(installed, sources.size());
}

TEST_F(ScenarioBuilder, TheTestScenarioIsTwoRostersWithoutCellsOrTexts) {
  std::string error;
  // The roster count takes 4 bytes: 2215 + 4 + 2 × 65383 = 132985.
  const std::vector<unsigned char> b = Build(Sources() / "ProvingSkirmish.txt", &error);
  // 2215 bytes of items 1 to 20, the roster count and two rosters of 65383.
  EXPECT_EQ(b.size(), 132985u) << error;
}

TEST_F(ScenarioBuilder, TheSameSourceGivesTheSameBytes) {
  std::string error;
  const fs::path source = Sources() / "VelmontMeeting.txt";
  EXPECT_TRUE(Build(source, &error) == Build(source, &error));
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits;
// error is the whole message, not a part of it.
struct BadSource {
  const char* name;
  const char* text;
  const char* error;
};

void PrintTo(const BadSource& b, std::ostream* os) { *os << b.name; }

class ScenarioBuilderFaults : public ScenarioBuilder,
                              public ::testing::WithParamInterface<BadSource> {};

const BadSource kBadSources[] = {
    {"UnknownKeyword", "name A\nmap M\nweather rain\n", "line 3: unknown keyword \"weather\""},
    {"NoName", "map M\n", "line 1: no \"name\" line"},
    {"UnknownTeamType", "name A\nmap M\n# a comment\nteam Army OPFOR Tank\n",
     "line 4: team type \"OPFOR Tank\" is not one of the side's, or the side has 15 teams"},
    {"NoSide", "name A\nmap M\nteam Blue Army Tank\n",
     "line 3: \"team\" needs a side, Army or OPFOR"},
    {"LocationValueTooLow", "name A\nmap M\nlocation 1 1 49 Hill\n",
     "line 3: \"49\" is not a number of 50 to 200"},
    {"LocationNameTooLong", "name A\nmap M\nlocation 1 1 50 Twenty Characters Xy\n",
     "line 3: a location needs a name of 1 to 19 characters"},
    {"ZoneBackwards", "name A\nmap M\nzone Army 5 0 4 3\n", "line 3: \"4\" is not a number of 5 to 159"},
    {"SupportKind", "name A\nmap M\nsupport Gunship Army 1 0 0\n",
     "line 3: support kind \"Gunship\" is not OnCall, Mortar, Plane or CAS"},
    {"MapNameTooLong", "name A\nmap ABCDEFGHIJKLMNOPQRSTUVWXYZ\n",
     "line 2: a map name has at most 23 characters"},
};

// The text goes to the builder directly, without a file; a refused source must give no bytes at
// all besides the message.
TEST_P(ScenarioBuilderFaults, AreNamedByLine) {
  std::string error;
  EXPECT_TRUE(ScenarioBuilder_FileBytes(GetParam().text, &error).empty());
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Table, ScenarioBuilderFaults, ::testing::ValuesIn(kBadSources),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
