// The map's ".btd" file read into a map block, and the test whether a side holds no
// valued location.
#include "aftermath_fixture.h"

#include "data/battle_fixture.h"

namespace {

using aftermath_test::Aftermath;
using battle_test::Put32;

class MapBtd : public Aftermath {
 protected:
  // Version, then location 0 at byte 5 and location 15 at 5 + 15 x 36 = 545, the Army
  // text at 605 and the OPFOR text at 4701: 8797 bytes.
  std::vector<u8> File(u32 version) {
    // Zero fill ends each copied string, since the memcpy calls below bring no terminator, and
    // leaves locations 1 to 14 at value 0.
    std::vector<u8> b(8797, 0);
    Put32(&b, 0, version);
    Put32(&b, 5, 2);
    Put32(&b, 9, 1);
    Put32(&b, 13, 100);
    std::memcpy(&b[17], "Hill", 4);
    // The value sits 8 bytes into a 36-byte location, after x and y, so 553 here matches 13 for
    // location 0. Filling the last slot makes a wrong stride show.
    Put32(&b, 545 + 8, 200);
    std::memcpy(&b[605], "Army text", 9);
    std::memcpy(&b[4701], "OPFOR text", 10);
    return b;
  }
  std::string Write(const std::vector<u8>& bytes) {
    const auto path = folder_.path() / "Map.btd";
    battle_test::WriteWholeFile(path, bytes);
    return path.string();
  }
  tqvm_test::TempFolder folder_{"btd"};
};

TEST_F(MapBtd, LocationsAndSideTextsAtTheirOffsets) {
  MapBlock& m = g_battle->mapBlock;
  ASSERT_EQ(Battle_ReadMapBtdFile(&m, Write(File(20060228)).c_str()), 1);
  EXPECT_EQ(m.locations[0].x, 2);
  EXPECT_EQ(m.locations[0].y, 1);
  EXPECT_EQ(m.locations[0].value, 100);
  EXPECT_STREQ(m.locations[0].name, "Hill");
  EXPECT_EQ(m.locations[15].value, 200);
  EXPECT_EQ(m.locations[1].value, 0);
  EXPECT_STREQ(m.sideText[0], "Army text");
  EXPECT_STREQ(m.sideText[1], "OPFOR text");
}

TEST_F(MapBtd, AnOlderVersionBringsOnlyTheTexts) {
  MapBlock& m = g_battle->mapBlock;
  // Values that differ from the file's 2, 1 and 100 show whether the location was overwritten.
  // Version 20060227 is one below the 20060228 that the test above reads locations from.
  Location(0, 1, 1, 50);
  ASSERT_EQ(Battle_ReadMapBtdFile(&m, Write(File(20060227)).c_str()), 1);
  EXPECT_EQ(m.locations[0].value, 50);
  EXPECT_EQ(m.locations[0].x, 1);
  EXPECT_STREQ(m.sideText[1], "OPFOR text");
}

TEST_F(MapBtd, AShortOrMissingFileIsRefusedUntouched) {
  MapBlock& m = g_battle->mapBlock;
  std::vector<u8> cut = File(20060511);
  // One byte short of the full 8797, with the version and location 0 still intact, so only the
  // length can cause the refusal.
  cut.resize(8796);
  EXPECT_EQ(Battle_ReadMapBtdFile(&m, Write(cut).c_str()), -1);
  EXPECT_EQ(m.locations[0].value, 0);
  EXPECT_STREQ(m.sideText[0], "");
  EXPECT_EQ(Battle_ReadMapBtdFile(&m, (folder_.path() / "None.btd").c_str()), -1);
}

TEST_F(Aftermath, ASideHoldsNoLocationUntilAValuedOneIsItsOwn) {
  Location(0, 0, 0, 0);
  Location(1, 1, 0, 50);
  EXPECT_TRUE(Battle_SideHoldsNoLocation(*g_battle, 0));
  g_battle->holderCodes = new u8[16];
  // Code 10 matches neither side 0 nor side 1. Both locations have y 0, so their cells are simply
  // their x, 0 and 1.
  std::memset(g_battle->holderCodes, 10, 16);
  g_battle->holderCodes[0] = 0;  // a location of value 0 does not count
  EXPECT_TRUE(Battle_SideHoldsNoLocation(*g_battle, 0));
  g_battle->holderCodes[1] = 0;
  EXPECT_FALSE(Battle_SideHoldsNoLocation(*g_battle, 0));
  EXPECT_TRUE(Battle_SideHoldsNoLocation(*g_battle, 1));
}

}  // namespace
