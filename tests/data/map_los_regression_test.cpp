// A fixed set of sight lines on the battle map: the walk gives, field by field, what a
// plain trace built sample by sample from the public line-point, line-height and sample
// operations gives; and the outcome is pinned, so that a faster trace cannot quietly
// change what anybody sees.
#include "data/map.h"
#include "data/setup.h"
#include "data/tables.h"
#include "map_fixture.h"
#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Traces sight lines over a sample map in two ways and compares the results. Walk calls the real
// terrain trace, while PlainTrace rebuilds the same answer sample by sample; both fill an Outcome
// from one SightLine. FixedLines places fires and vehicles on the loaded map and draws the lines
// from a fixed number sequence, so a run can be repeated exactly. TraceAll folds the walk's
// outcomes into one sum per field, which the pinned tests compare with constants. The set-up flag
// and the previous sample are globals, so a test that changes the flag has to put it back.
struct SightLine {
  u32 tileA, tileB;
  u8 elementA, elementB, stanceA, stanceB;
  u32 vehicleA, vehicleB;
  u8 groundA, groundB;
  bool withList;
};

// The 7s are start values that show up if the trace leaves an output unwritten; clear, for one,
// can only become 0 or 1.
struct Outcome {
  u8 clear = 7;
  u32 hindrance = 7, hinderedTile = 7, reachedTile = 7;
  u8 hinderedElement = 7, reachedElement = 7;
  u32 tiles[127] = {};
};

Outcome Walk(const SightLine& l) {
  Outcome o;
  o.clear = Map_TraceTerrainLine(l.tileA, l.elementA, l.stanceA, l.vehicleA, l.groundA, l.tileB,
                                 l.elementB, l.stanceB, l.vehicleB, l.groundB, &o.hindrance,
                                 &o.hinderedTile, &o.hinderedElement, &o.reachedTile,
                                 &o.reachedElement, l.withList ? o.tiles : nullptr);
  return o;
}

const ElementType& TypeAt(i32 tile, u8 element) {
  return g_elementTypes[g_mapTiles[tile].elementIds[element]];
}

// Eye height is the ground plus 12 per level plus 2 per stance. Ground 10, level 1 and stance 2
// give 10 + 12 + 4 = 26, or 14 when on the ground. The sum is kept in eight bits.
u8 Eye(i32 tile, u8 element, u8 stance, u32 vehicle, u8 onGround) {
  const ElementType& type = TypeAt(tile, element);
  // Flag 16 is tested first, so it wins over flag 8 for a soldier; a vehicle skips it and may
  // still get stance 2 from flag 8.
  if ((type.flags & 16) && !vehicle)
    stance = 0;
  else if (type.flags & 8)
    stance = 2;
  u8 eye = static_cast<u8>(g_mapTiles[tile].groundHeight[element] + 12 * type.level + 2 * stance);
  if (onGround) eye = static_cast<u8>(eye - 12 * type.level);
  return eye;
}

// The sight line one sample at a time, in the order of the rule: the hindered point is
// recorded before a hindrance above 450 blocks.
Outcome PlainTrace(const SightLine& l) {
  Outcome o;
  // 0xFFFFFFFF marks an unused list entry.
  for (u32& t : o.tiles) t = l.withList ? 0xFFFFFFFFu : 0;
  const i32 a = static_cast<i32>(l.tileA), b = static_cast<i32>(l.tileB);
  // 255 means no element is given. Element 5 then stands in for the geometry only; the outcome
  // still reports the 255.
  const u8 eA = l.elementA == 255 ? 5 : l.elementA;
  const u8 eB = l.elementB == 255 ? 5 : l.elementB;
  o.hindrance = 0;
  // A line that is never hindered or blocked reports B for both points.
  o.hinderedTile = o.reachedTile = l.tileB;
  o.hinderedElement = o.reachedElement = l.elementB;
  const u8 eyeA = Eye(a, eA, l.stanceA, l.vehicleA, l.groundA);
  const u8 eyeB = Eye(b, eB, l.stanceB, l.vehicleB, l.groundB);
  const i32 length = Map_Distance3D(a, static_cast<i8>(eA), b, static_cast<i8>(eB), 0);
  i32 state = 1;
  const u8 direction =
      Map_DirectionToPosition(a, static_cast<i8>(eA), b, static_cast<i8>(eB), &state);
  const i32 vA = static_cast<i32>(l.vehicleA), vB = static_cast<i32>(l.vehicleB);
  i32 nearZone, farStart;
  // Samples close to either end are judged in another mode, and the size of these zones depends on
  // the direction. Without vehicles or ground flags they are 6, 4 or 5 units; a vehicle at A makes
  // the near zone 9, 6 or 7, since 15 / 2 is cut.
  if (direction == 1 || direction == 3 || direction == 5 || direction == 7) {
    nearZone = 3 * vA + 6;
    farStart = length - (3 * vB + 6);
  } else if (state == 1) {
    nearZone = l.groundA + 2 * vA + 4;
    farStart = length - (2 * vB + 4) - l.groundB;
  } else {
    nearZone = (5 * vA + 10) / 2;
    farStart = length - (5 * vB + 10) / 2;
  }
  i32 hindrance = 0, listed = 0;
  bool clear = true, hindered = false;
  i32 tile = a;
  u8 element = eA, height = eyeA;
  // Steps of 2 units, with the end included. A length below 2 takes no sample and leaves the line
  // clear.
  for (i32 k = 2; k <= length && clear; k += 2) {
    const i32 previousTile = tile;
    const u8 previousElement = element, previousHeight = height;
    Map_PointAlongLine(a, static_cast<i8>(eA), b, static_cast<i8>(eB), static_cast<i16>(k), &tile,
                       &element);
    height = Map_LineHeightAt(a, static_cast<i8>(eA), eyeA, b, static_cast<i8>(eB), eyeB, tile,
                              static_cast<i8>(element));
    // Skipped samples still move tile, element and height on, so the next one gets the right
    // predecessor.
    if (l.elementA == 255 && tile == a) continue;
    // Ends before B's tile is listed or judged, so nothing in that tile can block.
    if (l.elementB == 255 && tile == b) break;
    // Only the last entry is compared, which is enough to fold successive samples in one tile into
    // one entry.
    const bool repeat = listed > 0 && o.tiles[listed - 1] == static_cast<u32>(tile);
    if (l.withList && listed < 127 && !repeat) o.tiles[listed++] = static_cast<u32>(tile);
    // Both borders belong to the zones. On a short line the zones may overlap, and then no sample
    // is mid-line.
    const i8 mode = k <= nearZone || k >= farStart ? 1 : 0;
    // The sample before is handed over in globals, so these must be set ahead of the call. For the
    // first sample it is A's own element at eye height.
    g_sightPreviousTile = previousTile;
    g_sightPreviousElement = previousElement;
    g_sightPreviousHeight = previousHeight;
    clear = Map_SightSampleClear(tile, element, height, &hindrance, mode);
    // A sample that blocks moves the hindered point even if one was already recorded. Hindrance
    // passing 300 records it just once.
    if (!clear || (hindrance > 300 && !hindered)) {
      hindered = true;
      o.hinderedTile = static_cast<u32>(tile);
      o.hinderedElement = element;
    }
    // Tested after the point is recorded, so a block by hindrance keeps the first point: 256, 384,
    // 448, 480 is hindered at 384 but reached at 480.
    if (hindrance > 450) clear = false;
    if (!clear) {
      o.reachedTile = static_cast<u32>(tile);
      o.reachedElement = element;
    }
  }
  o.hindrance = static_cast<u32>(hindrance);
  o.clear = clear ? 1 : 0;
  return o;
}

struct Sums {
  // Members are initialised in order of declaration, so clear has to stay first for the others to
  // copy it.
  std::uint64_t clear = 1469598103934665603ull, hindrance = clear, hindered = clear, reached = clear,
      tiles = clear;
};

// Takes in eight bytes, lowest first, whatever the field's width. Each step depends on the sum so
// far, so the order of the lines counts too.
void Mix(std::uint64_t* sum, std::uint64_t value) {
  for (i32 i = 0; i < 8; ++i) {
    *sum ^= (value >> (8 * i)) & 255;
    *sum *= 1099511628211ull;
  }
}

class SampleSightLines : public ::testing::Test {
 protected:
  // Elements come first because the map's element ids refer to that table.
  void SetUp() override {
    ASSERT_EQ(Tbl_LoadElements(), 1);
    ASSERT_EQ(Map_LoadMapTileData(sample_.MapPath("VelmontCrossing").c_str()), 1);
  }
  // The loaded element table goes with the test: a later test that points the table at
  // its own records would lose it.
  void TearDown() override { Tbl_FreeDataTables(); }

  // 200 lines from a fixed sequence, with every eye kind, and a few fires and vehicles
  // put on the map.
  static std::vector<SightLine> FixedLines() {
    // The pinned sums rest on this sequence: an added, dropped or moved draw changes the lines
    // after it.
    u32 x = 987654321u;
    auto next = [&x] { return x = x * 1103515245u + 12345u, (x >> 8) & 0xFFFFFF; };
    const u32 count = static_cast<u32>(g_mapTileCount);
    for (i32 i = 0; i < 40; ++i) g_mapTiles[next() % count].fire = static_cast<u8>(1 + next() % 7);
    for (i32 i = 0; i < 40; ++i)
      Map_SetOccupied(static_cast<i32>(next() % count), static_cast<i8>(next() % 16), 3,
                      static_cast<u8>(next() % 2));
    std::vector<SightLine> lines;
    for (i32 i = 0; i < 200; ++i) {
      SightLine l{};
      l.tileA = next() % count;
      l.tileB = next() % count;
      // B lies 0 to 8 tile numbers past A, wrapping at the end of the map; 0 gives a line within
      // one tile.
      if (i % 5 == 0) l.tileB = (l.tileA + next() % 9) % count;  // short lines too
      l.elementA = static_cast<u8>(i % 17 == 3 ? 255 : next() % 16);
      l.elementB = static_cast<u8>(i % 13 == 4 ? 255 : next() % 16);
      l.stanceA = static_cast<u8>(next() % 4);
      l.stanceB = static_cast<u8>(next() % 4);
      l.vehicleA = next() % 4 == 0 ? 1 : 0;
      l.vehicleB = next() % 4 == 0 ? 1 : 0;
      l.groundA = static_cast<u8>(next() % 3 == 0);
      l.groundB = static_cast<u8>(next() % 3 == 0);
      l.withList = i % 7 != 6;
      lines.push_back(l);
    }
    return lines;
  }

  // One sum per field over the fixed lines.
  static Sums TraceAll() {
    Sums sums;
    for (const SightLine& l : FixedLines()) {
      const Outcome o = Walk(l);
      Mix(&sums.clear, o.clear);
      Mix(&sums.hindrance, o.hindrance);
      // Tile and element go in as one value, with the element in the low byte.
      Mix(&sums.hindered, (std::uint64_t{o.hinderedTile} << 8) | o.hinderedElement);
      Mix(&sums.reached, (std::uint64_t{o.reachedTile} << 8) | o.reachedElement);
      if (l.withList)
        for (u32 t : o.tiles) Mix(&sums.tiles, t);
    }
    return sums;
  }

  map_test::SampleData sample_;
};

TEST_F(SampleSightLines, TheWalkGivesWhatThePlainTraceGives) {
  // Drawn once, so both traces and both passes see the same fires and vehicles.
  const std::vector<SightLine> lines = FixedLines();
  i32 blocked = 0, hinderedBeforeTheBlock = 0;
  // The flag is set before either trace runs, because the plain trace calls the sample operation
  // too.
  for (u8 settingUp : {0, 1}) {
    g_battleSettingUp = settingUp;
    for (size_t i = 0; i < lines.size(); ++i) {
      const Outcome plain = PlainTrace(lines[i]);
      const Outcome walk = Walk(lines[i]);
      const std::string at = "line " + std::to_string(i) + (settingUp ? " in set-up" : "");
      EXPECT_EQ(walk.clear, plain.clear) << at;
      EXPECT_EQ(walk.hindrance, plain.hindrance) << at;
      EXPECT_EQ(walk.hinderedTile, plain.hinderedTile) << at;
      EXPECT_EQ(walk.hinderedElement, plain.hinderedElement) << at;
      EXPECT_EQ(walk.reachedTile, plain.reachedTile) << at;
      EXPECT_EQ(walk.reachedElement, plain.reachedElement) << at;
      for (i32 t = 0; lines[i].withList && t < 127; ++t)
        ASSERT_EQ(walk.tiles[t], plain.tiles[t]) << at << ", list entry " << t;
      if (!plain.clear) ++blocked;
      if (!plain.clear && (plain.hinderedTile != plain.reachedTile ||
                           plain.hinderedElement != plain.reachedElement))
        ++hinderedBeforeTheBlock;
    }
  }
  g_battleSettingUp = 0;
  // The set holds blocked lines and lines hindered before they are blocked.
  EXPECT_GT(blocked, 20);
  // Without such lines, the comparison would not exercise the rule that keeps the first hindered
  // point.
  EXPECT_GT(hinderedBeforeTheBlock, 0);
}

// A mismatch tells which field changed but not on which line; the comparison with the plain trace
// names the line.
TEST_F(SampleSightLines, EveryFieldKeepsItsPinnedValue) {
  const Sums sums = TraceAll();
  EXPECT_EQ(sums.clear, 0xB6516F69AC5F0F62ull);
  EXPECT_EQ(sums.hindrance, 0x87C127C81A617CE1ull);
  EXPECT_EQ(sums.hindered, 0x2C32E3A9812B9807ull);
  EXPECT_EQ(sums.reached, 0x2ABC65FFDA8A4DD7ull);
  EXPECT_EQ(sums.tiles, 0xE16318EDDD4C64DEull);
}

TEST_F(SampleSightLines, DuringSetUpVehiclesDoNotBlock) {
  g_battleSettingUp = 1;
  const Sums sums = TraceAll();
  // Put back straight after the trace, since later tests share this global.
  g_battleSettingUp = 0;
  EXPECT_EQ(sums.clear, 0x325CA9E6949DF942ull);
  EXPECT_EQ(sums.hindrance, 0xCBC2FBFDB4FD1B61ull);
  EXPECT_EQ(sums.reached, 0xCD1FBF30EE920156ull);
}

}  // namespace
