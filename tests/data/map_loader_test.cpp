// The map text file: what loads, what is refused and with which text, and the values
// derived per tile.
#include "app/errors_fixture.h"
#include "map_fixture.h"
#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using map_test::MapFixture;

// Builds small map text files, loads them through Map_LoadMapTileData and checks either the
// refusal text or the globals that the load fills. MapText starts as a valid 2 x 2 map, and a test
// changes just the fields it needs before Text() turns it into file content. The fixture writes
// that content to a temporary folder and sets the fatal error globals so that a refusal comes back
// as -1 with its text in g_errorText. Two tests go further: one loads the sample maps, and one
// builds a map in memory and recomputes it.
const char kOutOfRange[] = "The data of %s are out of range.";
const char kTooMany[] = "The map file %s has more tile lines than tiles.";
const char kTooFew[] = "The map file %s has fewer tile lines than tiles.";
const char kBadVersion[] = "The map file %s is not in the expected format.";
const char kTooHigh[] = "The map file %s is higher than 120 tiles.";

// Gives the 33 numbers of one tile line: the index, 16 copies of one element id and 16 copies of
// one height. Blanks precede the ids and tabs the heights, so both separators get read.
std::string TileLine(i32 index, i16 element, i32 height) {
  std::ostringstream line;
  line << index;
  for (i32 e = 0; e < 16; ++e) line << ' ' << element;
  for (i32 e = 0; e < 16; ++e) line << '\t' << height;
  return line.str() + "\n";
}

struct MapText {
  i32 width = 2;
  i32 height = 2;
  i32 version = 10;
  // Set apart from width * height, this makes the file disagree with its own header.
  i32 lines = -1;  // -1: one per tile
  std::function<std::string(i32)> line = [](i32 t) { return TileLine(t, 0, 10); };

  // The header is eight lines, ending in the "&" line; the tile lines follow, and "#" closes them.
  // The order is fixed, so a new header field has to go in at its place here.
  std::string Text() const {
    std::ostringstream text;
    text << version << "\nTest\n" << width << '\n' << height << "\n0\n0\nskipped\n&\n";
    const i32 count = lines < 0 ? width * height : lines;
    for (i32 t = 0; t < count; ++t) text << line(t);
    text << "#\n";
    return text.str();
  }
};

// The refusal texts here must match the constants above word for word, since the tests compare
// whole messages. The text for a map that is too high has no entry here, although the height 121
// case expects it.
const char kMapLibrary[] = R"({"version": "1", "dialogs": {}, "accelerators": {},
  "strings": {
    "28465": "The file %s could not be opened.",
    "28573": "The map file %s is not in the expected format.",
    "28680": "The map file %s has more tile lines than tiles.",
    "28681": "The map file %s has fewer tile lines than tiles.",
    "28705": "The data of %s are out of range."}})";

class MapLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    ASSERT_TRUE(run_.Start({}, kMapLibrary));
    g_fatalErrorShown = 1;  // a fatal error then returns with its text in g_errorText
    g_errorText[0] = '\0';
  }
  // The flag is a global, so it would otherwise stay set for tests outside this fixture.
  void TearDown() override { g_fatalErrorShown = 0; }

  // The file name is the same on each call, so a later call replaces the map of an earlier one.
  // The returned path is also what the message must contain.
  std::string Write(const std::string& text) {
    const fs::path path = folder_.path() / "map.txt";
    tqvm_test::WriteFile(path, text);
    return path.string();
  }

  static std::string Expected(const char* format, const std::string& path) {
    char text[512];
    std::snprintf(text, sizeof text, format, path.c_str());
    return text;
  }

  report_test::GameRun run_;
  MapFixture map_;
  tqvm_test::TempFolder folder_{"map-loader"};
};

// An MTile covers 3 x 3 tiles: 900 tiles give 100, and 90 x 60 = 5400 tiles give 600.
TEST_F(MapLoader, SampleMapsLoadWithTheirTileAndMTileCounts) {
  const fs::path maps = fs::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) / "maps";
  ASSERT_EQ(Map_LoadMapTileData((maps / "ProvingGround.txt").c_str()), 1) << g_errorText;
  EXPECT_EQ(g_mapTileCount, 900);
  EXPECT_EQ(g_mTileCount, 100);
  ASSERT_EQ(Map_LoadMapTileData((maps / "VelmontCrossing.txt").c_str()), 1) << g_errorText;
  EXPECT_EQ(g_mapWidth, 90);
  EXPECT_EQ(g_mapHeight, 60);
  EXPECT_EQ(g_mTileCount, 600);
  MapHeader header{};
  ASSERT_EQ(Map_ReadMapHeader((maps / "VelmontCrossing.txt").c_str(), &header), 1);
  EXPECT_STREQ(header.name, "Velmont Crossing");
  EXPECT_EQ(header.width, 90);
}

TEST_F(MapLoader, RefusesBadFilesWithTheirTexts) {
  struct Case {
    const char* what;
    MapText text;
    const char* error;
  };
  MapText wrongIndex;
  // The indices run 0, 2, 2, 3, so the second line is the first wrong one.
  wrongIndex.line = [](i32 t) { return TileLine(t == 1 ? 2 : t, 0, 10); };
  MapText early;
  early.lines = 3;
  MapText tooMany;
  tooMany.lines = 5;
  MapText height255;
  height255.line = [](i32 t) { return TileLine(t, 0, t == 2 ? 255 : 10); };
  MapText badElement;
  // Valid ids end at kTypes - 1, so this is the lowest id that must be refused.
  badElement.line = [](i32 t) { return TileLine(t, t == 3 ? map_test::kTypes : 0, 10); };
  MapText shortLine;
  shortLine.line = [](i32 t) { return t == 0 ? std::string("0 0 0 0\n") : TileLine(t, 0, 10); };
  MapText noWidth;
  noWidth.width = 0;
  MapText tooHigh;
  tooHigh.height = 121;
  // With no tile lines the file is also too short, yet the height text is expected: the height has
  // to be refused before tile lines are counted.
  tooHigh.lines = 0;
  MapText wide;
  // One more than the widest map that loads, which has 480 columns.
  wide.width = 481;
  MapText version;
  version.version = 9;
  const Case cases[] = {
      {"tile index 2 where 1 is expected", wrongIndex, kOutOfRange},
      {"the # line one tile early", early, kTooFew},
      {"a tile line more than tiles", tooMany, kTooMany},
      {"ground height 255", height255, kOutOfRange},
      {"element id past the table", badElement, kOutOfRange},
      {"a line of fewer than 33 numbers", shortLine, kOutOfRange},
      {"width 0", noWidth, kOutOfRange},
      {"height 121", tooHigh, kTooHigh},
      {"width 481", wide, kOutOfRange},
      {"first line 9", version, kBadVersion},
  };
  for (const Case& c : cases) {
    // Several cases share one path and one text, so a message left from the case before could hide
    // a missing one.
    g_errorText[0] = '\0';
    const std::string path = Write(c.text.Text());
    EXPECT_EQ(Map_LoadMapTileData(path.c_str()), -1) << c.what;
    EXPECT_EQ(std::string(g_errorText), Expected(c.error, path)) << c.what;
  }
}

TEST_F(MapLoader, AMissingFileIsFatal) {
  const std::string path = (folder_.path() / "none.txt").string();
  EXPECT_EQ(Map_LoadMapTileData(path.c_str()), -1);
  EXPECT_NE(std::string(g_errorText).find(path), std::string::npos);
  MapHeader header{};
  EXPECT_EQ(Map_ReadMapHeader(path.c_str(), &header), -1);
}

// Both limits are inclusive. 480 x 120 gives 57600 tiles, and 160 x 40 gives 6400 MTiles.
TEST_F(MapLoader, TheWidestAndHighestMapLoads) {
  MapText text;
  text.width = 480;
  text.height = 120;
  text.line = [](i32 t) { return std::to_string(t) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
                                 "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"; };
  ASSERT_EQ(Map_LoadMapTileData(Write(text.Text()).c_str()), 1) << g_errorText;
  EXPECT_EQ(g_mapTileCount, 57600);
  EXPECT_EQ(g_mTileCount, 6400);
}

// 300 loads and keeps its low byte, 300 - 256 = 44. Since 255 is refused above, the refusal is not
// a plain upper limit.
TEST_F(MapLoader, HeightsAreKeptInEightBits) {
  MapText text;
  text.line = [](i32 t) { return TileLine(t, 0, t == 3 ? 300 : 10); };
  ASSERT_EQ(Map_LoadMapTileData(Write(text.Text()).c_str()), 1) << g_errorText;
  EXPECT_EQ(g_mapTiles[3].groundHeight[15], 44);
  EXPECT_EQ(g_mapTiles[0].groundHeight[0], 10);
}

TEST_F(MapLoader, BuildingCodeOfAFloorTileAndOfOneWithAWall) {
  struct Case {
    i32 wallElement;  // -1 none
    u16 code;
  };
  for (const Case c : {Case{-1, 256}, Case{6, 512}}) {
    MapText text;
    text.width = text.height = 1;
    // Element id 2 stands at wallElement and id 1 everywhere else; -1 matches no element, which
    // leaves a plain floor.
    text.line = [&](i32) {
      std::string line = "0";
      for (i32 e = 0; e < 16; ++e) line += e == c.wallElement ? " 2" : " 1";
      for (i32 e = 0; e < 16; ++e) line += " 10";
      return line + "\n";
    };
    ASSERT_EQ(Map_LoadMapTileData(Write(text.Text()).c_str()), 1) << g_errorText;
    EXPECT_EQ(g_mapTiles[0].buildingCode, c.code) << c.wallElement;
    EXPECT_EQ(g_mapTiles[0].buildingLevel, 0);
  }
}

TEST_F(MapLoader, BuildingEdgesFaceTheOpenGround) {
  // A floor tile in the middle column of a 3 x 1 map: open ground east and west.
  MapText text;
  text.width = 3;
  text.height = 1;
  text.line = [](i32 t) { return TileLine(t, t == 1 ? map_test::kFloor : map_test::kOpen, 10); };
  ASSERT_EQ(Map_LoadMapTileData(Write(text.Text()).c_str()), 1) << g_errorText;
  // Bits 2 and 6 stand for the two open sides, 4 + 64 = 68. The north and south sides lie on the
  // map edge and set no bit.
  EXPECT_EQ(g_mapTiles[1].buildingCode, (1u << 2) | (1u << 6));
  EXPECT_EQ(g_mapTiles[0].buildingCode, 0);
  EXPECT_EQ(g_mapTiles[0].buildingLevel, -1);
  // Open ground next to the building is near it up to two elements away.
  EXPECT_EQ(g_mapTiles[0].nearBuildingMask, 0xCCCC);
}

TEST_F(MapLoader, ATileThatBlocksAClassHasNoMoveAndNoExitForIt) {
  MapText text;
  // Tile 0 is filled completely, so no part of it is left for class 2, while class 0 must stay
  // unaffected.
  text.line = [](i32 t) { return TileLine(t, t == 0 ? map_test::kNoClass2 : map_test::kOpen, 10); };
  ASSERT_EQ(Map_LoadMapTileData(Write(text.Text()).c_str()), 1) << g_errorText;
  EXPECT_EQ(g_mapTiles[0].vehicleMove[2], 0);
  // 255 sets all eight direction bits.
  EXPECT_EQ(g_mapTiles[0].vehicleExitBlocked[2], 255);
  EXPECT_EQ(g_mapTiles[0].vehicleMove[0], 41);
  EXPECT_EQ(g_mapTiles[0].vehicleExitBlocked[0], 0);
  EXPECT_EQ(g_mapTiles[0].soldierExitBlocked, 0);
  EXPECT_EQ(g_mapTiles[0].soldierMove, 20);
}

TEST_F(MapLoader, AHalfBlockedTileLeavesNorthOnlyThroughAClearNeighbour) {
  // Column 2 of the tile is blocked for class 2, so no 3 x 3 block toward the north is
  // clear; columns 0-1 are, and then the west neighbour's column 3 decides.
  struct Case {
    i32 tile;            // of a 2 x 2 map
    bool westColumn3Blocked;
    bool open;
  };
  const Case cases[] = {{1, false, true}, {1, true, false}, {0, false, false}};
  for (const Case& c : cases) {
    // A fresh map for each case, so that blocked elements of the case before do not carry over.
    map_.Build(2, 2, 10);
    for (i32 r = 0; r < 4; ++r) {
      // Elements are numbered row by row, four to a row, so r * 4 + 2 is column 2.
      g_mapTiles[c.tile].elementIds[r * 4 + 2] = map_test::kNoClass2;
      if (c.westColumn3Blocked) g_mapTiles[c.tile - 1].elementIds[r * 4 + 3] = map_test::kNoClass2;
    }
    // The ids were written straight into the tiles, so the derived exits are stale until this
    // call.
    Map_RecomputeAllTiles();
    // Bit 0 is the exit north, and a set bit means blocked. Tile 0 has no west neighbour, so its
    // exit stays shut.
    EXPECT_EQ((g_mapTiles[c.tile].vehicleExitBlocked[2] & 1) == 0, c.open) << c.tile;
    EXPECT_EQ(g_mapTiles[c.tile].vehicleExitBlocked[0] & 1, 0) << c.tile;
  }
}

}  // namespace
