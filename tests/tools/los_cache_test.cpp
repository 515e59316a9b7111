// The sample maps' visibility caches are the batch rebuild's output: tqvm-los builds the
// small map's table afresh in an installation, and the test fails while the kept file
// differs (TQVM_WRITE_LOS=1 writes it into TQVM_DATA_DIR/maps). The battle map's cache is
// checked by the Release benchmark: its build is slow under the sanitizers.
#include "support/install_fixture.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

tqvm_test::RunResult RunLos(const tqvm_test::Installation& inst, std::vector<std::string> args) {
  tqvm_test::Installation runner;
  runner.game = inst.game;
  runner.runtime = inst.runtime;
  runner.config = inst.config;
  runner.home = inst.home;
  runner.program = TQVM_LOS_PROGRAM;
  tqvm_test::RunOptions run;
  run.args = {"--game", inst.game.string()};
  run.args.insert(run.args.end(), args.begin(), args.end());
  run.timeoutSeconds = 900;
  return tqvm_test::RunProgram(runner, run);
}

TEST(LosCache, TheSmallMapsCacheIsAFreshBuild) {
  const fs::path kept = fs::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) / "maps" / "ProvingGround.los";
  std::string error;
  auto inst = tqvm_test::MakeInstallationFromData(false, &error);
  ASSERT_TRUE(inst) << error;
  const fs::path installed = inst->game / "Maps" / "ProvingGround.los";
  const bool write = tqvm_test::EnvOr("TQVM_WRITE_LOS") == "1";
  if (!write) {
    ASSERT_TRUE(fs::exists(kept)) << kept << " is missing: TQVM_WRITE_LOS=1 writes it";
    // The installer puts the kept cache beside its map.
    EXPECT_EQ(tqvm_test::ReadFile(installed), tqvm_test::ReadFile(kept));
  }
  tqvm_test::WriteFile(installed, "the cache before");

  tqvm_test::TempFolder out("los-out");
  const tqvm_test::RunResult result = RunLos(*inst, {"--out", out.path().string(), "ProvingGround"});
  ASSERT_TRUE(result.error.empty()) << result.error;
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(tqvm_test::ReadFile(inst->game / "LOS.txt"), "ProvingGround\r\n");

  // 10 x 10 cells, four sets each: one panel a set, the cell's index among 100.
  const std::vector<std::string> panels = result.LinesStartingWith("message panel ");
  ASSERT_EQ(panels.size(), 400u);
  EXPECT_EQ(panels.front(), "message panel text=\"Row 0, Column 0 - 0 out of 100\"");
  EXPECT_EQ(panels[4 * 23], "message panel text=\"Row 2, Column 3 - 23 out of 100\"");
  EXPECT_EQ(panels.back(), "message panel text=\"Row 9, Column 9 - 99 out of 100\"");

  // The old cache keeps its name with ".old"; the new one is 100 x 4 x 13 bytes, the same
  // in the installation and where --out copied it.
  EXPECT_EQ(tqvm_test::ReadFile(fs::path(installed.string() + ".old")), "the cache before");
  const std::string fresh = tqvm_test::ReadFile(out.path() / "ProvingGround.los");
  ASSERT_EQ(fresh.size(), 5200u);
  EXPECT_EQ(tqvm_test::ReadFile(installed), fresh);
  // Every cell sees itself: bit i of its own four sets.
  for (size_t cell = 0; cell < 100; ++cell)
    for (size_t set = 0; set < 4; ++set) {
      const unsigned char byte = static_cast<unsigned char>(fresh[(cell * 4 + set) * 13 + cell / 8]);
      EXPECT_TRUE(byte >> (cell % 8) & 1) << "cell " << cell << " set " << set;
    }
  if (write) {
    ASSERT_TRUE(tqvm_test::WriteFile(kept, fresh));
    GTEST_SKIP() << "wrote " << kept;
  }
  EXPECT_TRUE(tqvm_test::ReadFile(kept) == fresh)
      << kept << " differs from a fresh build: TQVM_WRITE_LOS=1 writes it anew";
}

// A force without a vehicle team on a side builds nothing: the map is named, the exit is 1
// and the map's cache stays as it was.
TEST(LosCache, AMapWithoutATableIsNamedAndExitsOne) {
  std::string error;
  auto inst = tqvm_test::MakeInstallationFromData(false, &error);
  ASSERT_TRUE(inst) << error;
  // The OPFOR team table cut to rows 0..7: row 34, the vehicle sample, is gone.
  const fs::path table = inst->game / "Data" / "Base" / "redteams.txt";
  std::vector<std::string> lines = tqvm_test::ReadLines(table);
  ASSERT_GT(lines.size(), 9u);
  lines.resize(9);
  lines[0] = "8";
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  ASSERT_TRUE(tqvm_test::WriteFile(table, text));
  const fs::path installed = inst->game / "Maps" / "ProvingGround.los";
  ASSERT_TRUE(tqvm_test::WriteFile(installed, "the cache before"));

  const tqvm_test::RunResult result = RunLos(*inst, {"ProvingGround"});
  ASSERT_TRUE(result.error.empty()) << result.error;
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(result.output.find("tqvm-los: no visibility table could be built for the map ProvingGround"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(tqvm_test::ReadFile(installed), "the cache before");
  EXPECT_FALSE(fs::exists(fs::path(installed.string() + ".old")));
}

}  // namespace
