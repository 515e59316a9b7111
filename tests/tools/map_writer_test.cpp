// The sample maps are the writer's own output: a change to a map's design shows here until
// the files are written again (TQVM_WRITE_MAPS=1 writes them into TQVM_DATA_DIR/maps).
#include "support/install_fixture.h"
#include "tools/map_writer.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Holds the two sample map files to what the map writer produces for them now, and pins the text
// layout on a tiny draft. One table pairs each file name with the function that designs its map;
// the comparison test and the installation test both walk it, so a new sample needs a row here.
// Nothing is shared but that table and the data folder named by the environment.
struct SampleMap {
  const char* file;
  MapDraft (*build)();
};

const SampleMap kSampleMaps[] = {
    {"ProvingGround.txt", MapWriter_TestMap},
    {"VelmontCrossing.txt", MapWriter_BattleMap},
};

TEST(MapWriter, SampleMapsAreTheWritersOutput) {
  const std::string data = tqvm_test::EnvOr("TQVM_DATA_DIR");
  ASSERT_FALSE(data.empty());
  const bool write = tqvm_test::EnvOr("TQVM_WRITE_MAPS") == "1";
  for (const SampleMap& sample : kSampleMaps) {
    const fs::path path = fs::path(data) / "maps" / sample.file;
    // Writing comes before the comparison, which runs in both modes, so a rewritten file is read
    // back and checked too.
    if (write) {
      std::string error;
      ASSERT_TRUE(MapWriter_Write(sample.build(), path.string(), &error)) << error;
    }
    EXPECT_EQ(tqvm_test::ReadFile(path), MapWriter_Text(sample.build())) << sample.file;
  }
}

TEST(MapWriter, TextHasTheHeaderAndOneLinePerTileInElementOrder) {
  MapDraft draft("Two", 2, 1, 1, 10);
  // Four elements make a tile side: column 4 is tile 4 / 4 = 1, and (7, 3) is its element 3 * 4 +
  // 3 = 15.
  draft.Set(4, 0, 9);   // tile 1, element 0
  draft.Set(7, 3, 6);   // tile 1, element 15
  draft.SetHeight(7, 3, 44);
  const std::string text = MapWriter_Text(draft);
  EXPECT_EQ(text.rfind("10\nTwo\n2\n1\n0\n0\n", 0), 0u);
  EXPECT_NE(text.find("\n&\n0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 10 10"), std::string::npos);
  EXPECT_NE(text.find("\n1 9 1 1 1 1 1 1 1 1 1 1 1 1 1 1 6 10 10 10 10 10 10 10 10 10 10 10 10 "
                      "10 10 10 44\n#\n"),
            std::string::npos);
}

TEST(MapWriter, SampleMapsHaveTheirSizesAndTheInstallerCopiesThem) {
  const MapDraft test = MapWriter_TestMap();
  EXPECT_EQ(test.width, 30);
  EXPECT_EQ(test.height, 30);
  const MapDraft battle = MapWriter_BattleMap();
  // ProvingGround's 30 tiles a side give 10 visibility cells, three tiles each; a side divisible
  // by 3 leaves no partial cell.
  EXPECT_EQ(battle.width % 3, 0);
  EXPECT_EQ(battle.height % 3, 0);
  EXPECT_LE(battle.height, 120);

  std::string error;
  auto inst = tqvm_test::MakeInstallationFromData(false, &error);
  ASSERT_TRUE(inst) << error;
  for (const SampleMap& sample : kSampleMaps)
    EXPECT_TRUE(fs::exists(inst->game / "Maps" / sample.file)) << sample.file;
}

}  // namespace
