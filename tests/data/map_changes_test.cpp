// The map-change log: appending with its cap of 2000 and the flag byte, and the replay
// onto the map, newest first, with its wreck cap, its marks and its guard against places
// off the map.
#include "aftermath_fixture.h"

#include "sim/sim.h"

#include <ostream>
#include <sstream>

namespace {

using aftermath_test::Aftermath;
using aftermath_test::kTank;

void FreshTimedEvents() {
  ASSERT_TRUE(Weap_AllocEffectTables());
  INT_ResetTimedTerrainEvents();
}

i32 CountOf(const std::string& text, const std::string& what) {
  i32 n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(Aftermath, TheFirstChangeMakesTheLog) {
  ASSERT_EQ(g_battle->mapChangeCount, 0xFFFF);
  Battle_LogMapChange(70, 9, 5, 0, 1, 1, 255, 3, -1, nullptr);  // g_battle
  ASSERT_EQ(g_battle->mapChangeCount, 1);
  const MapChange& c = g_battle->mapChangeLog[0];
  EXPECT_EQ(c.tile, 70u);
  EXPECT_EQ(c.element, 9);
  EXPECT_EQ(c.flags, 0x35);  // flags 4 and 5 and kind 5
  EXPECT_EQ(c.vehicleType, 255);
  EXPECT_EQ(c.facing, 3);
  EXPECT_EQ(c.value, -1);
}

TEST_F(Aftermath, TheTopBitsOfTheSlotStay) {
  Battle_LogMapChange(1, 0, 0, 0, 0, 0, 255, 0, 0, g_battle);
  g_battle->mapChangeLog[1].flags = 0xC0 | 0x3F;
  Battle_LogMapChange(2, 0, 9, 1, 0, 0, 255, 0, 0, g_battle);  // kind 9 keeps its low 3 bits
  EXPECT_EQ(g_battle->mapChangeLog[1].flags, 0xC0 | 0x08 | 1);
}

TEST_F(Aftermath, The2001stChangeDropsTheFirst) {
  for (u32 i = 0; i < 2001; ++i) Battle_LogMapChange(i, 0, 1, 0, 0, 0, 255, 0, static_cast<i32>(i), g_battle);
  ASSERT_EQ(g_battle->mapChangeCount, 2000);
  EXPECT_EQ(g_battle->mapChangeLog[0].tile, 1u);
  EXPECT_EQ(g_battle->mapChangeLog[1998].tile, 1999u);
  EXPECT_EQ(g_battle->mapChangeLog[1999].tile, 2000u);
  EXPECT_EQ(g_battle->mapChangeLog[1999].value, 2000);
}

TEST_F(Aftermath, WithoutABattleNothingIsLogged) {
  Battle* b = g_battle;
  g_battle = nullptr;
  Battle_LogMapChange(1, 0, 0, 0, 0, 0, 255, 0, 0, nullptr);
  g_battle = b;
  EXPECT_EQ(b->mapChangeCount, 0xFFFF);
}

TEST_F(Aftermath, TheReplayPlacesSixteenWrecksNewestFirst) {
  ASSERT_EQ(SCN_PlaceVehicle(40, 0, kTank, 6, false, -1), 1) << "open ground takes the vehicle";
  // Element 5 of each tile: the footprint around it stays on the map even in the
  // tiles at its edge.
  for (u32 i = 0; i < 20; ++i) Battle_LogMapChange(i, 5, 7, 0, 0, 0, kTank, 6, -1, g_battle);
  Battle_ReplayMapChanges(g_battle);
  std::ostringstream want;
  for (i32 i = 19; i >= 4; --i) want << "hook VActor_AddWreck 0 " << i << " 5 6\n";
  std::string wrecks;
  std::istringstream lines(g_pendingHooks);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("hook VActor_AddWreck", 0) == 0) wrecks += line + "\n";
  EXPECT_EQ(wrecks, want.str());
  // A test of the place only: no element was crushed.
  for (i32 t = 0; t < g_mapTileCount; ++t)
    for (i16 id : g_mapTiles[t].elementIds) ASSERT_EQ(id, 0) << "tile " << t;
}

TEST_F(Aftermath, ATerrainChangeIsReplayedWithoutBeingLoggedAgain) {
  FreshTimedEvents();
  Battle_LogMapChange(10, 3, 2, 1, 0, 1, 255, 5, -1, g_battle);
  Battle_LogMapChange(11, 3, 0, 0, 0, 0, 255, 2, 0, g_battle);  // a trench: not terrain
  Battle_ReplayMapChanges(g_battle);
  // Level 2, crater and crush, at time 0: open ground has nothing to crush, so only the
  // event shows the change.
  ASSERT_EQ(g_timedTerrainEventCount, 1);
  const TimedTerrainEvent& e = g_timedTerrainEvents[0];
  EXPECT_EQ(e.tile, 10u);
  EXPECT_EQ(e.subElement, 3);
  EXPECT_EQ(e.level, 2);
  EXPECT_EQ(e.crater, 1);
  EXPECT_EQ(e.rubble, 0);
  EXPECT_EQ(e.crush, 1);
  EXPECT_EQ(e.time, 0);
  EXPECT_EQ(g_battle->mapChangeCount, 2);
}

// The 9 x 9 map has 81 tiles: a record at tile 81 or element 16 is not on it.
TEST_F(Aftermath, PlacesOffTheMapAreSkipped) {
  Battle_LogMapChange(81, 0, 1, 0, 0, 0, 255, 0, -1, g_battle);
  Battle_LogMapChange(0, 16, 1, 0, 0, 0, 255, 0, -1, g_battle);
  Battle_LogMapChange(0xFFFFFFFF, 0, 7, 0, 0, 0, 3, 0, -1, g_battle);
  Battle_LogMapChange(80, 15, 1, 0, 0, 0, 255, 0, -1, g_battle);
  FreshTimedEvents();
  Battle_ReplayMapChanges(g_battle);
  ASSERT_EQ(g_timedTerrainEventCount, 1);
  EXPECT_EQ(g_timedTerrainEvents[0].tile, 80u);
  EXPECT_EQ(g_timedTerrainEvents[0].subElement, 15);
  EXPECT_EQ(g_timedTerrainEvents[0].level, 1);
}

struct MarkCase {
  i32 entries;
  i32 marks;
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.entries << " entries"; }

class Marks : public Aftermath, public ::testing::WithParamInterface<MarkCase> {};

// After every 299 entries, but not after the last one.
TEST_P(Marks, PendingMarksArePlacedEvery299Entries) {
  for (i32 i = 0; i < GetParam().entries; ++i) Battle_LogMapChange(0, 0, 0, 0, 0, 0, 255, 0, 5, g_battle);
  Battle_ReplayMapChanges(g_battle);
  EXPECT_EQ(CountOf(g_pendingHooks, "hook BView_PlaceTimedMarks\n"), GetParam().marks);
}

INSTANTIATE_TEST_SUITE_P(Log, Marks,
                         ::testing::Values(MarkCase{298, 0}, MarkCase{299, 0}, MarkCase{300, 1},
                                           MarkCase{598, 1}, MarkCase{599, 2}));

}  // namespace
