// A battle for the fire and blast tests: the vehicle world widened to a 9 x 9 tile map of
// open ground (nine MTiles) with the tile rings, an enemy player 1 with soldiers and a
// team, the timed terrain events and a Battle for the map-change log, and a weapon table
// of 60 types whose type 58 is the open burst and type 2 an HE shell.
#pragma once

#include "vehicle_fixture.h"

#include "net/net.h"

namespace fire_test {

constexpr i32 kSide = 9;        // tiles
constexpr i32 kWeapons = 60;
constexpr u32 kShell = 2;       // HE, bursting
constexpr i16 kShelter = 20;    // overheadCover 2
constexpr i16 kTallThin = 21;   // height 20, protection 5
constexpr i16 kElements = 24;
constexpr i32 kEnemySoldiers = 6;
constexpr i32 kEnemyTeams = 2;

// The open burst: HE (1), HT (2) and SP (4), reach 4, full value at the point of impact.
inline WeaponType OpenBurst() {
  WeaponType w = RifleW1();
  w.weaponClass = 6;
  for (i32& b : w.blastValue) b = -1;
  for (i32 a : {1, 2, 4}) {
    w.ammoKind[a] = 1;
    w.baseValue[a] = 300;
    w.blastValue[a] = 2;
    w.maxRange[a] = 4;
    w.minRange[a] = 0;
    for (i32 b = 0; b < 4; ++b) {
      w.bracketEnd[b][a] = static_cast<i16>(20 * (b + 1));
      w.bracketValue[b][a] = 200;
      w.quarterValue[b][a] = 200 - 40 * b;
    }
  }
  return w;
}

// An HE shell: reach 12, bursting.
inline WeaponType Shell() {
  WeaponType w = OpenBurst();
  w.weaponClass = 9;
  w.maxRange[1] = 12;
  return w;
}

class FireWorld : public vehicle_test::VehicleWorld {
 protected:
  void SetUp() override {
    VehicleWorld::SetUp();
    for (i32 r = 0; r < 4; ++r) savedRings_[r] = g_tileRings[r];
    BuildRings();

    elements_.resize(kElements, vehicle_test::OpenGround());
    elements_[kShelter].overheadCover = 2;
    elements_[kTallThin].height = 20;
    for (i32& p : elements_[kTallThin].protection) p = 5;
    g_elementTypes = elements_.data();
    g_elementTypeCount = kElements;

    tiles_.assign(kSide * kSide, MapTile{});
    for (MapTile& t : tiles_)
      for (u8& h : t.groundHeight) h = 50;
    g_mapTiles = tiles_.data();
    g_mapWidth = g_mapHeight = kSide;
    g_mapTileCount = kSide * kSide;
    mTiles_.assign(9, MTile{});
    g_mTiles = mTiles_.data();
    g_mTileCount = 9;
    vehicles_[0].tile = 0xFFFFFFFFu;  // off the map until a test places it

    weaponTypes_.resize(kWeapons, RifleW1());
    for (WeaponType& w : weaponTypes_)
      for (i32& b : w.blastValue) b = -1;  // rifles: no round bursts
    weaponTypes_[kShell] = Shell();
    weaponTypes_[58] = OpenBurst();
    g_weaponTypes = weaponTypes_.data();
    g_weaponTypeCount = kWeapons;

    enemies_.assign(kEnemySoldiers, Soldier{});
    for (i32 i = 0; i < kEnemySoldiers; ++i) {
      Soldier& s = enemies_[i];
      s.index = static_cast<i16>(i);
      s.player = s.side = 1;
      s.soldierType = 0;
      s.health = 1;
      s.suppression = 1;
      s.team = 0;
      s.homeTeam = -1;
      s.tile = 0xFFFFFFFFu;
      s.subElement = 255;
      s.target.slot = 255;
      for (i16& w : s.weaponSlots) w = -1;
    }
    enemyTeams_.assign(kEnemyTeams, Team{});
    for (i32 i = 0; i < kEnemyTeams; ++i) {
      Team& t = enemyTeams_[i];
      t.index = static_cast<i16>(i);
      t.player = t.side = 1;
      t.teamType = -1;
      t.teamKind = 7;
      t.vehicle = 255;
      for (u16& m : t.members) m = 0xFFFF;
      t.leaderMember = t.weaponHolder = t.fourthMember = 0xFFFF;
      t.assistant = t.thirdMember = -1;
    }
    g_soldiers[1] = enemies_.data();
    g_soldierCount[1] = kEnemySoldiers;
    g_teams[1] = enemyTeams_.data();
    g_teamCount[1] = g_teamCapacity[1] = kEnemyTeams;

    ASSERT_TRUE(Weap_AllocEffectTables());
    INT_ResetTimedTerrainEvents();
    savedBattle_ = g_battle;
    battle_ = new Battle{};
    battle_->mapChangeCount = 0xFFFF;
    g_battle = battle_;
    g_netTestClient = false;
    COM_ClearPendingBlasts();
    g_battleClock = 100;
  }

  void TearDown() override {
    COM_ClearPendingBlasts();
    g_battle = savedBattle_;
    delete[] battle_->mapChangeLog;
    delete battle_;
    for (i32 r = 0; r < 4; ++r) g_tileRings[r] = savedRings_[r];
    VehicleWorld::TearDown();
  }

  static u32 Tile(i32 x, i32 y) { return static_cast<u32>(y * kSide + x); }

  // Puts an enemy soldier on a position (the occupancy bit with him).
  Soldier& Enemy(i32 i, u32 tile, u8 sub, u32 stance = 2) {
    Soldier& s = enemies_[i];
    s.tile = tile;
    s.subElement = sub;
    s.stance = stance;
    Team& t = enemyTeams_[s.team];
    t.members[i] = static_cast<u16>(i);
    t.memberCount = static_cast<i16>(t.memberCount + 1);
    Map_SetOccupied(static_cast<i32>(tile), static_cast<i8>(sub), 1, 1);
    return s;
  }

  std::vector<Soldier> enemies_;
  std::vector<Team> enemyTeams_;
  Battle* battle_ = nullptr;

 private:
  // Ring r holds the 8r tiles at distance r, clockwise from (0, -r).
  static void BuildRings() {
    g_tileRings[0] = TileRing{};
    g_tileRings[0].count = 1;
    for (i32 r = 1; r < 4; ++r) {
      TileRing& ring = g_tileRings[r];
      ring = TileRing{};
      i32 x = 0, y = -r, n = 0;
      const i32 steps[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
      const i32 lengths[5] = {r, 2 * r, 2 * r, 2 * r, r};
      for (i32 leg = 0; leg < 5; ++leg)
        for (i32 k = 0; k < lengths[leg]; ++k) {
          ring.offsets[n][0] = x;
          ring.offsets[n][1] = y;
          ++n;
          x += steps[leg][0];
          y += steps[leg][1];
        }
      ring.count = n;
    }
  }

  TileRing savedRings_[4]{};
  Battle* savedBattle_ = nullptr;
};

}  // namespace fire_test
