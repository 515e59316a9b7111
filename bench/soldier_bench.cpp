// The hit chance of a rifleman's shot at a foot team on a small map, in the shapes the
// fire choice asks for it: with and without a target team, moving and resting, under
// threat. Counts the heap allocations made meanwhile: the query must make none.
#include "core/random.h"
#include "data/data.h"
#include "sim/sim.h"

#include "allocation_count.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <new>
#include <vector>

// The simulation's own query, which no other subsystem calls (sim/soldiers.h).
i32 SOL_HitChance(Soldier* firer, SoldierTarget* shot);

namespace {

using bench_support::g_allocations;

// Only ammunition entry 0 is filled; the other kinds are -1. The benchmark's ranges of 15, 55, 95
// and 135 fall under the ends 20, 80, 160 and 160, so none lies between 20 and 40.
WeaponType Rifle() {
  WeaponType w{};
  w.weaponClass = 1;
  w.burst = 1;
  for (i32& k : w.ammoKind) k = -1;
  w.ammoKind[0] = 0;
  w.baseValue[0] = 400;
  const i16 ends[4] = {20, 40, 80, 160};
  const i32 values[4] = {100, 90, 60, 40};
  for (i32 b = 0; b < 4; ++b) {
    w.bracketEnd[b][0] = ends[b];
    w.bracketValue[b][0] = values[b];
  }
  return w;
}

// The simulation's globals are pointed at this object's own arrays, so it has to stay alive, and
// in place, while the query runs. The counts set beside the pointers must match the array sizes,
// such as 3 x 3 for the 9 tiles.
struct SmallBattle {
  std::array<MapTile, 9> tiles{};
  MTile mTile{};
  std::vector<WeaponType> types = std::vector<WeaponType>(2, Rifle());
  std::array<std::array<Soldier, 4>, 2> soldiers{};
  std::array<std::array<Team, 4>, 2> teams{};
  std::array<WeaponItem, 8> items{};

  SmallBattle() {
    g_mapWidth = g_mapHeight = 3;
    g_mapTileCount = 9;
    g_mapTiles = tiles.data();
    g_mTileCount = 1;
    g_mTiles = &mTile;
    mTile.threat[0] = 60;
    g_weaponTypes = types.data();
    g_weaponTypeCount = 2;
    g_weaponItems = items.data();
    g_weaponItemCount = 8;
    for (i32 p = 0; p < 2; ++p) {
      g_soldiers[p] = soldiers[p].data();
      g_soldierCount[p] = 4;
      g_teams[p] = teams[p].data();
      g_teamCount[p] = g_teamCapacity[p] = 4;
      for (i32 i = 0; i < 4; ++i) {
        Team& t = teams[p][i];
        t.index = static_cast<i16>(i);
        t.player = static_cast<u8>(p);
        t.teamKind = 7;
        t.vehicle = 255;
        t.weaponHolder = t.fourthMember = t.leaderMember = 0xFFFF;
        t.morale = 300;
        t.tile = 2;
        Soldier& s = soldiers[p][i];
        s.index = static_cast<i16>(i);
        s.player = static_cast<u8>(p);
        s.soldierType = 0;
        s.health = 1;
        s.suppression = 2;
        s.moraleState = 4;
        s.attrE = 300;
        s.tile = 4;
        s.legAction.code = 1;
        // Becomes -1 in the signed slot, marking it empty.
        for (i16& w : s.weaponSlots) w = static_cast<i16>(0xFFFF);
      }
    }
    // Done after the loop, which empties every slot. The firer's slot 0 leads to item 6, and that
    // to weapon type 1, the second copy of the rifle.
    items[6].index = 6;
    items[6].weaponType = 1;
    items[6].vehicle = 255;
    soldiers[0][0].weaponSlots[0] = 6;
  }
};

void BM_HitChance(benchmark::State& state) {
  SmallBattle battle;
  Soldier& s = battle.soldiers[0][0];
  std::array<SoldierTarget, 4> shots{};
  for (i32 i = 0; i < 4; ++i) {
    SoldierTarget& t = shots[i];
    t.slot = 0;
    t.ammo = 0;
    t.range = static_cast<i16>(15 + 40 * i);
    t.direction = static_cast<u8>(2 * i);
    t.targetTile = 2;
    t.targetPlayer = 1;
    // Shots 0 and 2 name team 2; shots 1 and 3 carry 0xFFFF, for no target team.
    t.targetTeam = i % 2 == 0 ? 2 : 0xFFFF;
  }
  Rand_SetSeed(1);
  // Read after the battle is built, so the vector of weapon types is not counted.
  const long before = g_allocations.load();
  u32 n = 0;
  for (auto _ : state) {
    // The low two bits of n pick the shot and the next bit the leg action: calls 0 to 3 use code
    // 1, calls 4 to 7 code 20, then the eight cases repeat.
    SoldierTarget& t = shots[n & 3];
    // Set again before each call because the query gets a writable shot; every call thus starts
    // from the same aim.
    t.aimLevel = 300;
    s.legAction.code = (n & 4) ? 20 : 1;
    ++n;
    benchmark::DoNotOptimize(SOL_HitChance(&s, &t));
  }
  if (g_allocations.load() != before) state.SkipWithError("the hit chance allocated");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HitChance);

}  // namespace

BENCHMARK_MAIN();
