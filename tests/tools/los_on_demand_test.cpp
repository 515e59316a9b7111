// A battle start builds the map's visibility table when its cache is missing or of the
// wrong size, writes it beside the map when it can and keeps it in memory when it cannot;
// the next start reads the written file. The battle is the small skirmish with a vehicle
// team a side, so that each player has the foot and the vehicle sample the build needs.
#include "app/app_internals.h"
#include "core/random.h"
#include "support/install_fixture.h"
#include "tools/battle_runner.h"
#include "tools/scenario_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kBattle = "LosSkirmish";
// 10 x 10 cells, four sets a cell of (100 + 7) / 8 = 13 bytes.
constexpr size_t kTableBytes = 100 * 4 * 13;
constexpr const char* kFirstPanel = "message panel text=\"Row 0, Column 0 - 0 out of 100\"";
constexpr const char* kLastPanel = "message panel text=\"Row 9, Column 9 - 99 out of 100\"";

class LosOnDemand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    inst_ = tqvm_test::MakeInstallationFromData(false, &error).release();
    ASSERT_TRUE(inst_) << error;
    // The platform opens its trace at start-up; the panel lines go there.
    tracePath_ = new fs::path(inst_->root.path() / "trace.txt");
    const char* before = std::getenv("TQVM_TRACE");
    const std::string kept = before ? before : "";
    setenv("TQVM_TRACE", tracePath_->c_str(), 1);
    previousFolder_ = new std::string(sys::current_folder());
    const bool up = BattleRunner_StartUp(inst_->game.string(), &error);
    if (before) setenv("TQVM_TRACE", kept.c_str(), 1);
    else unsetenv("TQVM_TRACE");
    ASSERT_TRUE(up) << error;

    std::string source = tqvm_test::ReadFile(fs::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) /
                                             "battles" / "ProvingSkirmish.txt");
    ASSERT_FALSE(source.empty());
    // Row 34 of each side's team table, a team of a vehicle kind.
    source += "team Army Army Tank Destroyer\nteam OPFOR OPFOR Assault Gun\n";
    const std::vector<unsigned char> bytes = ScenarioBuilder_FileBytes(source, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    ASSERT_TRUE(tqvm_test::WriteFile(inst_->game / "Data" / "Battles" / kBattle,
                                     std::string(bytes.begin(), bytes.end())));
    keptTable_ = new std::string(tqvm_test::ReadFile(Cache()));
  }
  static void TearDownTestSuite() {
    BattleRunner_ShutDown();
    Path_FreeDataFolders();
    File_FreeFolderStrings();
    Res_FreeLibrary();
    App_FreePaths();
    if (previousFolder_) sys::set_current_folder(*previousFolder_);
    delete previousFolder_;
    delete tracePath_;
    delete keptTable_;
    delete inst_;
    previousFolder_ = nullptr;
    tracePath_ = nullptr;
    keptTable_ = nullptr;
    inst_ = nullptr;
  }

  void TearDown() override {
    std::error_code ignored;
    fs::permissions(Maps(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec,
                    ignored);
    fs::remove_all(Cache(), ignored);
    fs::remove_all(Old(), ignored);
    ASSERT_TRUE(tqvm_test::WriteFile(Cache(), *keptTable_));
  }

  static fs::path Maps() { return inst_->game / "Maps"; }
  static fs::path Cache() { return Maps() / "ProvingGround.los"; }
  static fs::path Old() { return Maps() / "ProvingGround.los.old"; }
  static fs::path Nowhere() { return inst_->root.path() / "no such folder"; }

  // A short battle; the progress panels it traced.
  static std::vector<std::string> Start(BattleOutcome* outcome) {
    const size_t from = tqvm_test::ReadFile(*tracePath_).size();
    BattleRunOptions options;
    options.game = inst_->game.string();
    options.scenario = kBattle;
    options.seedGiven = true;
    options.seed = 5;
    options.endClock = 10;
    options.recording = (inst_->root.path() / kBattle).string();
    options.trace = BattleRunOptions::TraceRecord;
    Rand_ResetAuxForTest();
    *outcome = BattleRunner_Run(options);
    const std::string text = tqvm_test::ReadFile(*tracePath_);
    const std::string start = "\nmessage panel ";
    std::vector<std::string> panels;
    for (size_t at = text.find(start, from == 0 ? 0 : from - 1); at != std::string::npos;
         at = text.find(start, at + 1)) {
      const size_t end = text.find('\n', at + 1);
      panels.push_back(text.substr(at + 1, end == std::string::npos ? end : end - at - 1));
    }
    return panels;
  }

  // One panel a set of every cell, in cell order.
  static void ExpectWholeBuild(const std::vector<std::string>& panels) {
    ASSERT_EQ(panels.size(), 400u);
    EXPECT_EQ(panels.front(), kFirstPanel);
    EXPECT_EQ(panels[4 * 57 + 3], "message panel text=\"Row 5, Column 7 - 57 out of 100\"");
    EXPECT_EQ(panels.back(), kLastPanel);
  }

  // A sound table: every cell sees itself in each set, and what cell a sees of cell b
  // from set [o][t] cell b sees of a from [t][o].
  static void ExpectSoundTable(const std::string& table) {
    ASSERT_EQ(table.size(), kTableBytes);
    const auto sees = [&](size_t from, size_t set, size_t cell) {
      return (static_cast<unsigned char>(table[(from * 4 + set) * 13 + cell / 8]) >> (cell % 8) & 1) != 0;
    };
    std::string faults;
    for (size_t a = 0; a < 100 && faults.size() < 400; ++a) {
      for (size_t set = 0; set < 4; ++set)
        if (!sees(a, set, a)) faults += "cell " + std::to_string(a) + " not itself; ";
      for (size_t b = 0; b < 100; ++b)
        for (size_t o = 0; o < 2; ++o)
          for (size_t t = 0; t < 2; ++t)
            if (sees(a, o * 2 + t, b) != sees(b, t * 2 + o, a))
              faults += "cells " + std::to_string(a) + ", " + std::to_string(b) + " set " +
                        std::to_string(o) + std::to_string(t) + "; ";
    }
    EXPECT_EQ(faults, "");
  }

  static tqvm_test::Installation* inst_;
  static fs::path* tracePath_;
  static std::string* previousFolder_;
  static std::string* keptTable_;
};

tqvm_test::Installation* LosOnDemand::inst_ = nullptr;
fs::path* LosOnDemand::tracePath_ = nullptr;
std::string* LosOnDemand::previousFolder_ = nullptr;
std::string* LosOnDemand::keptTable_ = nullptr;

// A cache one byte short is no table: the start builds one and writes it, the short file
// kept as ".old", and the next start reads the written table without building.
TEST_F(LosOnDemand, AShortCacheIsBuiltAnewWrittenAndReadAtTheNextStart) {
  ASSERT_EQ(keptTable_->size(), kTableBytes);
  const std::string shortTable = keptTable_->substr(0, kTableBytes - 1);
  ASSERT_TRUE(tqvm_test::WriteFile(Cache(), shortTable));

  BattleOutcome first;
  const std::vector<std::string> panels = Start(&first);
  ASSERT_TRUE(first.started) << first.error;
  EXPECT_EQ(first.clock, 10);
  ExpectWholeBuild(panels);
  const std::string built = tqvm_test::ReadFile(Cache());
  ExpectSoundTable(built);
  // The kept table is the batch build's, whose foot samples are other team types (rows
  // 0 and 7): it need not be this table.
  EXPECT_EQ(tqvm_test::ReadFile(Old()), shortTable);

  BattleOutcome second;
  const std::vector<std::string> again = Start(&second);
  ASSERT_TRUE(second.started) << second.error;
  EXPECT_TRUE(again.empty()) << again.front();
  EXPECT_TRUE(tqvm_test::ReadFile(Cache()) == built);
}

// No cache, and nothing can be written beside the map: the table is built and the battle
// starts on it.
TEST_F(LosOnDemand, AnUnwritableMapsFolderKeepsTheTableInMemory) {
  ASSERT_TRUE(fs::remove(Cache()));
  fs::permissions(Maps(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const fs::path probe = Maps() / "probe";
  const bool writable = std::ofstream(probe).good();
  std::error_code ignored;
  fs::remove(probe, ignored);
  if (writable) {
    // The permissions do not hold here (a privileged user): the cache's name becomes a
    // link into a folder that does not exist, which reads as no file and cannot be made.
    fs::create_symlink(Nowhere() / "ProvingGround.los", Cache());
  }

  BattleOutcome outcome;
  const std::vector<std::string> panels = Start(&outcome);
  ASSERT_TRUE(outcome.started) << outcome.error;
  EXPECT_EQ(outcome.clock, 10);
  ExpectWholeBuild(panels);
  if (writable) {
    EXPECT_TRUE(fs::is_symlink(Cache()));
    EXPECT_FALSE(fs::exists(Nowhere()));
  } else {
    EXPECT_FALSE(fs::exists(Cache()));
  }
  EXPECT_FALSE(fs::exists(Old()));
}

}  // namespace
