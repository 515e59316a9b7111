// Terrain changes: conversion of the element by blast, crush, fire and smoke, the timed
// event kept or dropped, and the map-change record.
#include "vehicle_fixture.h"

#include "net/net.h"

#include <ostream>

namespace {

using vehicle_test::VehicleWorld;

enum : i16 {
  kWater = 12,      // splash
  kWood = 13,       // wood, burns to kBurnt, crushed to kCrushed, rubble kRubble
  kBurnt = 14,
  kCrushed = 15,
  kRubble = 16,
  kTypes = 50,
};

constexpr u32 kTile = 5;
constexpr i8 kSub = 6;

class TerrainChange : public VehicleWorld {
 protected:
  void SetUp() override {
    VehicleWorld::SetUp();
    elements_.resize(kTypes, vehicle_test::OpenGround());
    elements_[kWater].explode = 2;
    elements_[kWood].explode = 3;
    elements_[kWood].burnTo = kBurnt;
    elements_[kWood].crushTo = kCrushed;
    elements_[kWood].rubbleTo = kRubble;
    g_elementTypes = elements_.data();
    g_elementTypeCount = kTypes;
    ASSERT_TRUE(Weap_AllocEffectTables());
    INT_ResetTimedTerrainEvents();
    savedBattle_ = g_battle;
    battle_ = new Battle{};
    battle_->mapChangeCount = 0xFFFF;
    g_battle = battle_;
    g_netTestClient = false;
  }
  void TearDown() override {
    g_netTestClient = false;
    g_battle = savedBattle_;
    delete[] battle_->mapChangeLog;
    delete battle_;
    VehicleWorld::TearDown();
  }
  i16& At() { return tiles_[kTile].elementIds[kSub]; }
  i32 Records() const { return battle_->mapChangeCount == 0xFFFF ? 0 : battle_->mapChangeCount; }
  i32 SpotsOfKind(u8 kind) const {
    i32 n = 0;
    for (i32 i = 0; i < kEffectSlotCount; ++i)
      if (g_effectSlots[i].level != 0 && g_effectSlots[i].kind == kind) ++n;
    return n;
  }

  Battle* battle_ = nullptr;
  Battle* savedBattle_ = nullptr;
};

struct ChangeCase {
  const char* name;
  i16 element;
  i32 level;
  i8 ammoType;
  u8 crater, rubble, crush, fire;
  i32 wantIndex;  // -1 no event kept
  i16 wantElement;
  i32 wantLevel;  // of the event
  u8 wantKind;
  i32 wantRecords;
  i32 wantFireSpots, wantSmokeSpots;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class Changes : public TerrainChange, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(Changes, ConvertKeepAndRecord) {
  const ChangeCase& c = GetParam();
  At() = c.element;
  const i32 index = INT_ChangeTerrain(kTile, kSub, c.level, c.ammoType, 77, c.crater, c.rubble,
                                      c.crush, 9, c.fire, 1, 4);
  EXPECT_EQ(index, c.wantIndex);
  EXPECT_EQ(At(), c.wantElement);
  EXPECT_EQ(Records(), c.wantRecords);
  EXPECT_EQ(SpotsOfKind(1), c.wantFireSpots);
  EXPECT_EQ(SpotsOfKind(0), c.wantSmokeSpots);
  if (c.wantIndex < 0) {
    EXPECT_EQ(g_timedTerrainEventCount, 0);
    EXPECT_EQ(g_timedTerrainEvents[0].tile, 0xFFFFFFFFu);
    return;
  }
  EXPECT_EQ(g_timedTerrainEventCount, 1);
  const TimedTerrainEvent& e = g_timedTerrainEvents[0];
  EXPECT_EQ(e.tile, kTile);
  EXPECT_EQ(e.subElement, kSub);
  EXPECT_EQ(e.level, c.wantLevel);
  EXPECT_EQ(e.explodeKind, c.wantKind);
  EXPECT_EQ(e.time, 77);
  EXPECT_EQ(e.extra, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Terrain, Changes,
    ::testing::Values(
        // Nothing to crush: the event has nothing to show and nothing is logged.
        ChangeCase{"CrushWithoutCrushType", vehicle_test::kOpen, -1, 0, 0, 0, 1, 0, -1,
                   vehicle_test::kOpen, 0, 0, 0, 0, 0},
        ChangeCase{"CrushOfWood", kWood, 3, 0, 0, 0, 1, 0, 0, kCrushed, 3, 3, 1, 0, 0},
        ChangeCase{"SmokeOnSplash", kWater, 3, 3, 0, 0, 0, 0, 0, kWater, 1, 2, 1, 0, 0},
        // Smoke elsewhere only starts a spot: the event is dropped, nothing is logged.
        ChangeCase{"SmokeOnOpenGround", vehicle_test::kOpen, 2, 3, 0, 0, 0, 0, -1,
                   vehicle_test::kOpen, 0, 0, 0, 0, 1},
        ChangeCase{"CraterOnWood", kWood, 2, 1, 1, 0, 0, 0, 0, kRubble, 2, 3, 1, 0, 0},
        // Incendiary fire: no crater, so the event shows no blast, yet the fire burns.
        ChangeCase{"IncendiaryOnWood", kWood, 2, 1, 0, 0, 0, 1, 0, kBurnt, -1, 3, 1, 1, 0},
        ChangeCase{"FireOnSplash", kWater, 2, 1, 0, 0, 0, 1, -1, kWater, 0, 0, 0, 0, 0}));

TEST_F(TerrainChange, TheRecordCarriesTheChange) {
  At() = kWood;
  INT_ChangeTerrain(kTile, kSub, 2, 1, 0, 1, 0, 0, 0, 0, 1, 0);
  ASSERT_EQ(Records(), 1);
  const MapChange& m = battle_->mapChangeLog[0];
  EXPECT_EQ(m.tile, kTile);
  EXPECT_EQ(m.element, kSub);
  EXPECT_EQ(m.flags, 0x0A);  // crater flag and level 2
  EXPECT_EQ(m.vehicleType, 255);
  EXPECT_EQ(m.value, -1);
}

TEST_F(TerrainChange, WithoutRecordNothingIsLogged) {
  At() = kWood;
  EXPECT_EQ(INT_ChangeTerrain(kTile, kSub, 2, 1, 0, 1, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(At(), kRubble);
  EXPECT_EQ(Records(), 0);
}

TEST_F(TerrainChange, ANetworkClientConvertsButKeepsNoEvent) {
  g_netTestClient = true;
  At() = kWood;
  EXPECT_EQ(INT_ChangeTerrain(kTile, kSub, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0), -1);
  EXPECT_EQ(At(), kCrushed);
  EXPECT_EQ(g_timedTerrainEventCount, 0);
  EXPECT_EQ(g_timedTerrainEvents[0].tile, 0xFFFFFFFFu);
}

TEST_F(TerrainChange, AFullTableChangesNothing) {
  for (i32 i = 0; i < kTimedTerrainEventCount; ++i) g_timedTerrainEvents[i].tile = 0;
  g_timedTerrainEventCount = kTimedTerrainEventCount;
  At() = kWood;
  EXPECT_EQ(INT_ChangeTerrain(kTile, kSub, 3, 0, 0, 0, 0, 1, 0, 0, 1, 0), -1);
  EXPECT_EQ(At(), kWood);
  EXPECT_EQ(Records(), 0);
}

// The first free entry is taken; dropping the top one lowers the count past free entries.
TEST_F(TerrainChange, TheCountFollowsTheHighestEntryInUse) {
  At() = kWood;
  g_timedTerrainEvents[0].tile = 1;
  g_timedTerrainEventCount = 1;
  EXPECT_EQ(INT_ChangeTerrain(kTile, kSub, 3, 0, 0, 1, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(g_timedTerrainEventCount, 2);
  // Entries 0..2 free under a stale count of 3.
  g_timedTerrainEvents[0].tile = g_timedTerrainEvents[1].tile = 0xFFFFFFFFu;
  g_timedTerrainEventCount = 3;
  // Smoke on open ground is dropped again: nothing above is in use.
  At() = vehicle_test::kOpen;
  EXPECT_EQ(INT_ChangeTerrain(kTile, kSub, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(g_timedTerrainEventCount, 0);
}

// A heavy blast on a roofed crater element: a stone neighbour that leaves stone rubble
// turns the crater into stone rubble; a rubble blast beside it takes the kind to 0.
TEST_F(TerrainChange, ARoofedCraterElementTakesItsKindFromTheNeighbours) {
  constexpr i16 kRoofedCrater = 17, kStone = 18, kOwnRubble = 19;
  elements_[kRoofedCrater].explode = 1;
  elements_[kRoofedCrater].overheadCover = 1;
  elements_[kRoofedCrater].rubbleTo = kOwnRubble;
  elements_[kStone].explode = 4;
  elements_[kStone].rubbleTo = 32;
  At() = kRoofedCrater;
  tiles_[kTile].elementIds[kSub + 1] = kStone;  // east of the place
  ASSERT_EQ(INT_ChangeTerrain(kTile, kSub, 2, 1, 0, 1, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(At(), 32);
  EXPECT_EQ(g_timedTerrainEvents[0].explodeKind, 4);

  At() = kRoofedCrater;
  ASSERT_EQ(INT_ChangeTerrain(kTile, kSub, 2, 1, 0, 0, 1, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(At(), kRoofedCrater);
  EXPECT_EQ(g_timedTerrainEvents[1].explodeKind, 0);

  // Level 1 looks at no neighbour: the element's own rubble.
  ASSERT_EQ(INT_ChangeTerrain(kTile, kSub, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0), 2);
  EXPECT_EQ(At(), kOwnRubble);
  EXPECT_EQ(g_timedTerrainEvents[2].explodeKind, 1);
}

TEST_F(TerrainChange, APlaceOffTheMapChangesNothing) {
  EXPECT_EQ(INT_ChangeTerrain(16, 0, 3, 0, 0, 1, 0, 0, 0, 0, 1, 0), -1);
  EXPECT_EQ(INT_ChangeTerrain(kTile, 16, 3, 0, 0, 1, 0, 0, 0, 0, 1, 0), -1);
  EXPECT_EQ(Records(), 0);
  EXPECT_EQ(g_timedTerrainEventCount, 0);
}

// A kept event goes to the clients; a dropped one, or one on a client, does not.
TEST_F(TerrainChange, AKeptEventIsSentAsAnExplosion) {
  g_netHooks.clear();
  At() = kWood;
  ASSERT_EQ(INT_ChangeTerrain(kTile, kSub, 2, 1, 0, 1, 0, 0, 0, 0, 0, 0), 0);
  At() = kWood;
  ASSERT_EQ(INT_ChangeTerrain(kTile, kSub, 2, 1, 0, 1, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(g_netHooks, "hook net_SendExplosion 0\nhook net_SendExplosion 1\n");
  g_netHooks.clear();
  // A crush without a crush type: nothing kept, nothing sent.
  At() = vehicle_test::kOpen;
  EXPECT_EQ(INT_ChangeTerrain(kTile, kSub, -1, 0, 0, 0, 0, 1, 0, 0, 1, 0), -1);
  g_netTestClient = true;
  At() = kWood;
  EXPECT_EQ(INT_ChangeTerrain(kTile, kSub, 2, 1, 0, 1, 0, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(g_netHooks, "");
}

}  // namespace
