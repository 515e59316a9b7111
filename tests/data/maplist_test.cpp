// The map list from a fixture maps folder: ".bgm" files in any case, sorted without
// regard to case, names that do not fit an entry left out.
#include "aftermath_fixture.h"

#include <algorithm>

namespace {

using aftermath_test::Aftermath;

// Fills a temporary folder with small files, sets it up as data folder 1, calls Map_ListMaps and
// reads the result from the global g_mapNames. The files must exist before the call. As the array
// is shared and outlives a test, two of the tests put old text into it first, to prove that the
// call clears what it does not fill.
class MapList : public Aftermath {
 protected:
  void Make(const std::string& name) {
    ASSERT_TRUE(tqvm_test::WriteFile(folder_.path() / name, "x"));
  }
  tqvm_test::TempFolder folder_{"maps"};
};

TEST_F(MapList, BgmFilesInAnyCaseSortedWithoutRegardToCase) {
  Make("beta.bgm");
  Make("Alpha.BGM");
  Make("gamma.Bgm");
  Make("Zulu.bgm");  // after the lower-case names
  Make("delta.txt");
  Make(".bgm");
  Make("bgm");
  // An entry takes 23 characters and the terminator; one character more and the name is left out
  // and logged, not shortened.
  Make(std::string(23, 'k') + ".bgm");  // fills an entry
  Make(std::string(24, 'l') + ".bgm");  // would be cut
  Make("Thirty_characters_long_name_xy.bgm");
  ASSERT_TRUE(run_.OpenDataFolders());
  tqvm_test::DataFolder maps(1, folder_.path());
  std::memset(g_mapNames, 'z', sizeof g_mapNames);
  ASSERT_TRUE(Map_ListMaps());
  EXPECT_STREQ(g_mapNames[0], "Alpha");
  EXPECT_STREQ(g_mapNames[1], "beta");
  EXPECT_STREQ(g_mapNames[2], "gamma");
  EXPECT_EQ(std::string(g_mapNames[3]), std::string(23, 'k'));
  EXPECT_STREQ(g_mapNames[4], "Zulu");
  EXPECT_STREQ(g_mapNames[5], "");
  EXPECT_STREQ(g_mapNames[kMapNameCount - 1], "");
  const std::string log = tqvm_test::ReadFile(run_.game() / "Temp" / "GenericMessage.txt");
  EXPECT_NE(log.find("left out: Thirty_characters_long_name_xy.bgm\n"), std::string::npos) << log;
  EXPECT_NE(log.find("left out: " + std::string(24, 'l') + ".bgm\n"), std::string::npos);
}

TEST_F(MapList, TheListStopsAt2048Maps) {
  char name[16];
  // Makes 2050 files in falling order. The list keeps the first 2048 by name, so m2048 and m2049
  // drop out.
  for (i32 i = 2049; i >= 0; --i) {
    std::snprintf(name, sizeof name, "m%04d.bgm", i);
    Make(name);
  }
  tqvm_test::DataFolder maps(1, folder_.path());
  ASSERT_TRUE(Map_ListMaps());
  EXPECT_STREQ(g_mapNames[0], "m0000");
  EXPECT_STREQ(g_mapNames[kMapNameCount - 1], "m2047");
}

TEST_F(MapList, AnEmptyFolderListsNothingAndSucceeds) {
  tqvm_test::DataFolder maps(1, folder_.path());
  std::strcpy(g_mapNames[0], "Old");
  EXPECT_TRUE(Map_ListMaps());
  EXPECT_STREQ(g_mapNames[0], "");
}

}  // namespace
