// Pins the outcome of a fixed set of sight lines on the battle map, field by field, so
// that a faster trace cannot quietly change what anybody sees.
#include "data/map.h"
#include "data/setup.h"
#include "data/tables.h"
#include "map_fixture.h"
#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Sums {
  std::uint64_t clear = 1469598103934665603ull, hindrance = clear, hindered = clear, reached = clear,
      tiles = clear;
};

void Mix(std::uint64_t* sum, std::uint64_t value) {
  for (i32 i = 0; i < 8; ++i) {
    *sum ^= (value >> (8 * i)) & 255;
    *sum *= 1099511628211ull;
  }
}

class SampleSightLines : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Tbl_LoadElements(), 1);
    ASSERT_EQ(Map_LoadMapTileData(sample_.MapPath("VelmontCrossing").c_str()), 1);
  }

  // 200 lines from a fixed sequence, with every eye kind and a few fires and vehicles on
  // the map, folded into one sum per field.
  static Sums TraceAll() {
    u32 x = 987654321u;
    auto next = [&x] { return x = x * 1103515245u + 12345u, (x >> 8) & 0xFFFFFF; };
    const u32 count = static_cast<u32>(g_mapTileCount);
    for (i32 i = 0; i < 40; ++i) g_mapTiles[next() % count].fire = static_cast<u8>(1 + next() % 7);
    for (i32 i = 0; i < 40; ++i)
      Map_SetOccupied(static_cast<i32>(next() % count), static_cast<i8>(next() % 16), 3,
                      static_cast<u8>(next() % 2));
    Sums sums;
    for (i32 i = 0; i < 200; ++i) {
      const u32 tileA = next() % count;
      u32 tileB = next() % count;
      if (i % 5 == 0) tileB = (tileA + next() % 9) % count;  // short lines too
      const u8 elementA = static_cast<u8>(i % 17 == 3 ? 255 : next() % 16);
      const u8 elementB = static_cast<u8>(i % 13 == 4 ? 255 : next() % 16);
      const u8 stanceA = static_cast<u8>(next() % 4), stanceB = static_cast<u8>(next() % 4);
      const u32 vehicleA = next() % 4 == 0 ? 1 : 0, vehicleB = next() % 4 == 0 ? 1 : 0;
      const u8 groundA = static_cast<u8>(next() % 3 == 0), groundB = static_cast<u8>(next() % 3 == 0);
      u32 hindrance = 7, hinderedTile = 7, reachedTile = 7, tiles[127];
      u8 hinderedElement = 7, reachedElement = 7;
      const u8 clear = Map_TraceTerrainLine(tileA, elementA, stanceA, vehicleA, groundA, tileB,
                                            elementB, stanceB, vehicleB, groundB, &hindrance,
                                            &hinderedTile, &hinderedElement, &reachedTile,
                                            &reachedElement, i % 7 == 6 ? nullptr : tiles);
      Mix(&sums.clear, clear);
      Mix(&sums.hindrance, hindrance);
      Mix(&sums.hindered, (std::uint64_t{hinderedTile} << 8) | hinderedElement);
      Mix(&sums.reached, (std::uint64_t{reachedTile} << 8) | reachedElement);
      if (i % 7 != 6)
        for (u32 t : tiles) Mix(&sums.tiles, t);
    }
    return sums;
  }

  map_test::SampleData sample_;
};

TEST_F(SampleSightLines, EveryFieldKeepsItsPinnedValue) {
  const Sums sums = TraceAll();
  EXPECT_EQ(sums.clear, 0xB6516F69AC5F0F62ull);
  EXPECT_EQ(sums.hindrance, 0x87C127C81A617CE1ull);
  EXPECT_EQ(sums.hindered, 0x75D9E96591EFF9D0ull);
  EXPECT_EQ(sums.reached, 0x2ABC65FFDA8A4DD7ull);
  EXPECT_EQ(sums.tiles, 0xE16318EDDD4C64DEull);
}

TEST_F(SampleSightLines, DuringSetUpVehiclesDoNotBlock) {
  g_battleSettingUp = 1;
  const Sums sums = TraceAll();
  g_battleSettingUp = 0;
  EXPECT_EQ(sums.clear, 0x325CA9E6949DF942ull);
  EXPECT_EQ(sums.hindrance, 0xCBC2FBFDB4FD1B61ull);
  EXPECT_EQ(sums.reached, 0xCD1FBF30EE920156ull);
}

}  // namespace
