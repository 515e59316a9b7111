// The cover toward all eight compass points at once against the cover toward one point,
// on every element of a small uneven map: its edges, hedges, hiding elements, low banks
// and the vehicles of both sides.
#include "map_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using map_test::MapFixture;

class CoverAround : public ::testing::Test {
 protected:
  void SetUp() override {
    map_.Build(4, 3, 10);
    // Six kinds of ground: open, a wall of kind 1, a kind 2 and a kind 4 element with
    // cover of their own, a hiding element (flag 16), a low bank of kind 5, and a trench
    // of kind 3.
    const struct {
      i32 kind;
      u8 height;
      u32 flags;
      i32 cover, protection;
    } kinds[7] = {{0, 0, 0, 0, 0},       {1, 20, 0, 300, 90},   {2, 10, 0, 120, 60},
                  {4, 8, 0, 200, 100},   {0, 6, 16, 180, 40},   {5, 4, 0, 260, 70},
                  {3, 12, 0, 400, 120}};
    for (i16 k = 0; k < 7; ++k) {
      ElementType& type = map_.type(static_cast<i16>(10 + k));
      type.kind = kinds[k].kind;
      type.height = kinds[k].height;
      type.flags = kinds[k].flags;
      for (i32 s = 0; s < 4; ++s) {
        type.cover[s] = kinds[k].cover + 10 * s;
        type.protection[s] = kinds[k].protection - 5 * s;
      }
    }
    for (i32 t = 0; t < g_mapTileCount; ++t)
      for (i32 e = 0; e < 16; ++e) {
        g_mapTiles[t].elementIds[e] = static_cast<i16>(10 + (t * 7 + e * 3 + e / 4) % 7);
        g_mapTiles[t].groundHeight[e] = static_cast<u8>(8 + (t + 2 * e) % 5);
      }
    Map_SetOccupied(5, 5, 3, 0);
    Map_SetOccupied(2, 12, 3, 1);
  }
  MapFixture map_;
};

TEST_F(CoverAround, EveryCompassPointAsAskedAlone) {
  for (i32 t = 0; t < g_mapTileCount; ++t)
    for (i32 e = 0; e <= 16; ++e)
      for (i8 stance = -1; stance <= 4; ++stance)
        for (u8 side = 0; side < 2; ++side) {
          const u8 element = static_cast<u8>(e == 16 ? 255 : e);
          i32 cover[8], protection[8];
          u8 sheltered[8];
          Map_CoverAroundPosition(t, element, stance, side, cover, protection, sheltered);
          for (i8 d = 0; d < 8; ++d) {
            i32 c = -1, p = -1;
            const u8 r = Map_CoverAtPosition(t, element, stance, d, side, &c, &p);
            const std::string where = "tile " + std::to_string(t) + " element " +
                                      std::to_string(e) + " stance " + std::to_string(stance) +
                                      " side " + std::to_string(side) + " toward " +
                                      std::to_string(d);
            ASSERT_EQ(cover[d], c) << where;
            ASSERT_EQ(protection[d], p) << where;
            ASSERT_EQ(sheltered[d], r) << where;
          }
        }
}

TEST_F(CoverAround, OffTheMapNothingIsWrittenButTheShelter) {
  i32 cover[8] = {1, 2, 3, 4, 5, 6, 7, 8}, protection[8] = {};
  u8 sheltered[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  Map_CoverAroundPosition(g_mapTileCount, 5, 1, 0, cover, protection, sheltered);
  EXPECT_EQ(cover[7], 8);
  for (u8 s : sheltered) EXPECT_EQ(s, 0);
}

}  // namespace
