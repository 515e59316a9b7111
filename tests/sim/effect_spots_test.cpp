// Burning and smoke spots on a 3 x 3 map (tile = row x 3 + column, tile 4 the centre).
#include <gtest/gtest.h>

#include "data/data.h"
#include "sim/sim_local.h"

#include <string>
#include <vector>

namespace {

// How often the bridge was called, and the operands of its last call.
i32 Calls(const std::string& name) {
  // The blank at the end keeps a name from matching a longer one that begins with it.
  const std::string key = "hook " + name + " ";
  i32 n = 0;
  for (size_t at = g_simHooks.find(key); at != std::string::npos; at = g_simHooks.find(key, at + 1))
    ++n;
  return n;
}
// Searches from the end, so the latest call wins. A name that was not logged gives an empty
// string, the same as a call with empty operands.
std::string LastOperands(const std::string& name) {
  const std::string key = "hook " + name + " ";
  const size_t at = g_simHooks.rfind(key);
  if (at == std::string::npos) return "";
  const size_t end = g_simHooks.find('\n', at);
  return g_simHooks.substr(at + key.size(), end - at - key.size());
}

class EffectSpots : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before anything is repointed, so TearDown can put the map back even when the
    // allocation below fails, since it runs then too.
    savedTiles_ = g_mapTiles;
    savedWidth_ = g_mapWidth;
    savedHeight_ = g_mapHeight;
    savedCount_ = g_mapTileCount;
    g_mapTiles = tiles_.data();
    g_mapWidth = g_mapHeight = 3;
    g_mapTileCount = 9;
    for (MapTile& t : tiles_) t.flammable = 2;
    ASSERT_TRUE(Weap_AllocEffectTables());
    // Counts of bridge calls start from zero in each test.
    g_simHooks.clear();
  }
  void TearDown() override {
    g_mapTiles = savedTiles_;
    g_mapWidth = savedWidth_;
    g_mapHeight = savedHeight_;
    g_mapTileCount = savedCount_;
    g_simHooks.clear();
  }
  // Fire levels of the nine tiles, burning flag left out.
  std::vector<i32> Levels() const {
    // The level is in the low four bits; 16 is the burning flag. A burning tile at level 5 holds
    // 21 and gives 5 here.
    std::vector<i32> out;
    for (const MapTile& t : tiles_) out.push_back(t.fire & 15);
    return out;
  }

  // Nine tiles, to match the 3 x 3 size set in SetUp.
  std::vector<MapTile> tiles_ = std::vector<MapTile>(9);

 private:
  MapTile* savedTiles_ = nullptr;
  i32 savedWidth_ = 0, savedHeight_ = 0, savedCount_ = 0;
};

TEST_F(EffectSpots, BurningHalvedOutsideBuildings) {
  // Kind 1 is burning. The tile takes the whole level 5, while the spot takes 5 / 2 = 2, and its
  // lifetime follows the halved level: 2 x 2 x 500 + 100 = 2100.
  Weap_AddEffectSpot(4, 3, 0, 5, 9, 1);
  EXPECT_EQ(tiles_[4].fire, 16 | 5);
  EXPECT_EQ(Levels(), (std::vector<i32>{0, 0, 0, 0, 5, 0, 0, 0, 0}));
  const EffectSlot& s = g_effectSlots[0];
  EXPECT_EQ(s.tile, 4u);
  EXPECT_EQ(s.subElement, 3);
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(s.startLevel, 2);
  EXPECT_EQ(s.extra, 9);
  EXPECT_EQ(s.kind, 1);
  EXPECT_EQ(s.lifetime, 2 * 2 * 500 + 100);
  EXPECT_EQ(s.timeLeft, 2100);
  EXPECT_EQ(g_effectSlotCount, 1);
  EXPECT_EQ(LastOperands("INT_StartEffectSpot"), "0");
  EXPECT_EQ(Calls("INT_UpdateAiCellFire"), 1);
  EXPECT_EQ(LastOperands("INT_UpdateAiCellFire"), "4");

  // With this building code the level is not halved: the spot keeps 5 and lasts 5100.
  tiles_[1].buildingCode = 256;
  Weap_AddEffectSpot(1, 0, 0, 5, 0, 1);
  EXPECT_EQ(g_effectSlots[1].level, 5);
  EXPECT_EQ(g_effectSlots[1].lifetime, 5 * 2 * 500 + 100);
  EXPECT_EQ(g_effectSlotCount, 2);
  Weap_AddEffectSpot(2, 0, 0, 1, 0, 1);  // halves to 0: fire only
  EXPECT_EQ(tiles_[2].fire, 16 | 1);
  EXPECT_EQ(g_effectSlotCount, 2);
  EXPECT_EQ(Calls("INT_StartEffectSpot"), 2);
}

struct SmokeCase {
  const char* name;
  u32 tile;
  // 0 and 1 reach one tile north, 2 reaches two tiles north, 3 reaches the eight neighbours. From
  // tile 7, a spread of 2 fills 7, 4 and 1.
  u32 spread;
  // Expected levels in tile order. Steps that leave the map are dropped: from corner 0 a spread of
  // 3 reaches just 1, 3 and 4.
  std::vector<i32> levels;
  i32 lifetime;
};

void PrintTo(const SmokeCase& c, std::ostream* os) { *os << c.name; }

class SmokeSpread : public EffectSpots, public ::testing::WithParamInterface<SmokeCase> {};

TEST_P(SmokeSpread, ReachesNeighbours) {
  const SmokeCase& c = GetParam();
  // Kind 0 is smoke. Its level is not halved on open ground, it sets no burning flag and it does
  // not report to the AI cells.
  Weap_AddEffectSpot(c.tile, 0, c.spread, 2, 0, 0);
  EXPECT_EQ(Levels(), c.levels);
  for (const MapTile& t : tiles_) EXPECT_EQ(t.fire & 16, 0);
  EXPECT_EQ(g_effectSlots[0].level, 2);
  EXPECT_EQ(g_effectSlots[0].lifetime, c.lifetime);
  EXPECT_EQ(g_effectSlots[0].timeLeft, c.lifetime);
  EXPECT_EQ(Calls("INT_UpdateAiCellFire"), 0);
}

// Lifetime ((spread + 2) x 2 + 1) x 100.
INSTANTIATE_TEST_SUITE_P(
    Spreads, SmokeSpread,
    ::testing::Values(
        SmokeCase{"spread 0 one north", 4, 0, {0, 2, 0, 0, 2, 0, 0, 0, 0}, 500},
        SmokeCase{"spread 1 one north", 4, 1, {0, 2, 0, 0, 2, 0, 0, 0, 0}, 700},
        SmokeCase{"spread 2 two north", 7, 2, {0, 2, 0, 0, 2, 0, 0, 2, 0}, 900},
        SmokeCase{"spread 2 second step off the map", 4, 2, {0, 2, 0, 0, 2, 0, 0, 0, 0}, 900},
        SmokeCase{"spread 1 top row", 1, 1, {0, 2, 0, 0, 0, 0, 0, 0, 0}, 700},
        SmokeCase{"spread 3 all eight", 4, 3, {2, 2, 2, 2, 2, 2, 2, 2, 2}, 1100},
        SmokeCase{"spread 3 corner", 0, 3, {2, 2, 0, 2, 2, 0, 0, 0, 0}, 1100}),
    [](const ::testing::TestParamInfo<SmokeCase>& info) {
      // Test names may hold only letters, digits and underscores, so the blanks are replaced.
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(EffectSpots, MinusOneOnlyLowers) {
  Weap_AddEffectSpot(4, 0, 1, 2, 0, 0);
  // Lowers the same two tiles the smoke reached, 2 to 1, and takes no entry.
  Weap_AddEffectSpot(4, 0, 1, -1, 0, 0);
  EXPECT_EQ(Levels(), (std::vector<i32>{0, 1, 0, 0, 1, 0, 0, 0, 0}));
  tiles_[8].buildingCode = 256;
  Weap_AddEffectSpot(8, 0, 0, 3, 0, 1);
  // The tile goes from 3 to 2 and keeps its burning flag. Entries 0 and 1 belong to the two
  // positive calls, so entry 2 must still be empty.
  Weap_AddEffectSpot(8, 0, 0, -1, 0, 1);
  EXPECT_EQ(tiles_[8].fire, 16 | 2);
  EXPECT_EQ(g_effectSlots[2].level, 0);
  EXPECT_EQ(g_effectSlotCount, 2);
  EXPECT_EQ(Calls("INT_StartEffectSpot"), 2);
}

TEST_F(EffectSpots, FreedEntryIsTakenFirst) {
  for (u32 t = 0; t < 3; ++t) Weap_AddEffectSpot(t + 6, 0, 0, 2, 0, 0);
  // Frees the middle of entries 0 to 2. The next spot must fill that gap instead of entry 3, and
  // the count ends at 3, not 4.
  Weap_ResetEffectSlot(1);
  Weap_AddEffectSpot(3, 0, 0, 4, 0, 0);
  EXPECT_EQ(g_effectSlots[1].tile, 3u);
  EXPECT_EQ(g_effectSlots[1].level, 4);
  EXPECT_EQ(g_effectSlotCount, 3);
}

TEST_F(EffectSpots, AllInUseChangesFireOnly) {
  // A level other than 0 marks an entry as taken. The levels are written directly, so the count
  // stays 0 and cannot be what turns the new spot away.
  for (i32 i = 0; i < kEffectSlotCount; ++i) g_effectSlots[i].level = 1;
  // Inside a building level 4 is not halved, so the full table alone keeps the spot from starting.
  tiles_[4].buildingCode = 256;
  Weap_AddEffectSpot(4, 0, 0, 4, 0, 1);
  EXPECT_EQ(tiles_[4].fire, 16 | 4);
  for (i32 i = 0; i < kEffectSlotCount; ++i) ASSERT_EQ(g_effectSlots[i].level, 1);
  EXPECT_EQ(g_effectSlotCount, 0);
  EXPECT_EQ(Calls("INT_StartEffectSpot"), 0);
  EXPECT_EQ(Calls("INT_UpdateAiCellFire"), 0);
}

TEST_F(EffectSpots, OffMapTileStartsASpotButTouchesNoTile) {
  // Tile 9 is the first one past the map. Its northern neighbour by plain arithmetic, 9 - 3 = 6,
  // is a real tile, yet it must stay at 0 too.
  Weap_AddEffectSpot(9, 0, 3, 2, 0, 0);
  EXPECT_EQ(Levels(), (std::vector<i32>(9, 0)));
}

}  // namespace
