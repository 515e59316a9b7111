// A four-man rifle team judging another on a small open map: its fire effect with and
// without armour weighed, its effect at a place, its sight to the other team, the weapon
// of an order button. Counts the heap allocations made meanwhile: the queries must make
// none.
#include "data/data.h"
#include "sim/sim.h"

#include "allocation_count.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <vector>

// The simulation's own queries, which no other subsystem calls (sim/team_fire.h).
i32 TAI_FireEffectOn(Team* team, Soldier* soldier, Team* target, i32 range, u8 weighArmour,
                     u8 slot, u8 facingArmour, i32* outChance, i8 ammunition);
i32 TAI_FireEffectAt(Team* team, u32 fromTile, Team* target, u32 targetTile);
bool TAI_CheckLineOfSight(Team* team, Team* target, Soldier* targetSoldier, u8 useMembers,
                          u8 keyMembersOnly, u32 tile, u8 subElement, u32* reachTile,
                          u8* reachSub, u32* farTile, u8* farSub, u32* sightTiles,
                          u32* hindrance);
bool TAI_OrderWeaponRange(Team* team, u32 button, u16* outRange, u8 teamKind);

namespace {

using bench_support::g_allocations;

constexpr i32 kMen = 4;

// Two four-man rifle teams eight tiles apart on a 16 x 16 open map.
class Battle {
 public:
  // Builds the whole battle and points the simulation's globals into this object's vectors, which
  // own the storage. The object must outlive every query, and a second one built meanwhile would
  // take the globals over. No vector may grow once its data() has been handed out, or the global
  // pointer would dangle.
  Battle() {
    elements_.assign(1, ElementType{});
    g_elementTypes = elements_.data();
    g_elementTypeCount = 1;
    tiles_.assign(16 * 16, MapTile{});
    g_mapTiles = tiles_.data();
    g_mapWidth = g_mapHeight = 16;
    g_mapTileCount = 16 * 16;

    WeaponType rifle{};
    rifle.weaponClass = 1;
    rifle.burst = 1;
    // A zeroed struct would name ammunition kind 0 in every slot, so all are set to -1 first and
    // then slot 0 alone gets kind 0.
    for (i32& k : rifle.ammoKind) k = -1;
    rifle.ammoKind[0] = 0;
    rifle.baseValue[0] = 400;
    for (i32 b = 0; b < 4; ++b) {
      // The bracket ends double, 20, 40, 80 and 160, while the values fall 100, 80, 60, 40. The
      // range of 64 used by BM_FireEffectOn lies between the second and third ends.
      rifle.bracketEnd[b][0] = static_cast<i16>(20 << b);
      rifle.bracketValue[b][0] = 100 - 20 * b;
    }
    weapons_.assign(1, rifle);
    g_weaponTypes = weapons_.data();
    g_weaponTypeCount = 1;
    // One table serves both teams, four items each: player 0's men hold items 0 to 3 and player
    // 1's hold 4 to 7.
    items_.assign(2 * kMen, WeaponItem{});
    g_weaponItems = items_.data();
    g_weaponItemCount = 2 * kMen;

    for (i32 p = 0; p < 2; ++p) {
      soldiers_[p].assign(kMen, Soldier{});
      teams_[p].assign(1, Team{});
      Team& team = teams_[p][0];
      team.player = static_cast<u8>(p);
      team.side = static_cast<u8>(p);
      team.teamKind = 7;
      team.teamType = 0;
      team.vehicle = 255;
      team.status = 0;
      // Both teams stand in row 8, in columns 2 and 10, which gives tiles 130 and 138.
      team.tile = static_cast<u32>(p == 0 ? 16 * 8 + 2 : 16 * 8 + 10);
      team.subElement = 5;
      team.posture = 2;
      team.memberCount = kMen;
      // Every member entry is cleared to 0xFFFF before the loop below fills the first four. A zero
      // left in an unused entry would read as soldier 0.
      for (u16& m : team.members) m = 0xFFFF;
      team.leaderMember = team.weaponHolder = team.fourthMember = 0xFFFF;
      team.assistant = team.thirdMember = -1;
      for (i32 i = 0; i < kMen; ++i) {
        Soldier& s = soldiers_[p][i];
        s.index = static_cast<i16>(i);
        s.player = static_cast<u8>(p);
        s.team = 0;
        s.homeTeam = -1;
        s.soldierType = 0;
        s.health = 1;
        s.state = 7;
        s.moraleState = 4;
        s.suppression = 1;
        s.attrE = 300;
        s.stance = 2;
        // The men spread over two tiles and two elements: man 0 is on the team tile at element 5,
        // man 1 on the next tile at 5, man 2 on the team tile at 6 and man 3 on the next tile at
        // 6.
        s.tile = team.tile + static_cast<u32>(i % 2);
        s.subElement = static_cast<u8>(5 + i / 2);
        for (i16& w : s.weaponSlots) w = -1;
        WeaponItem& item = items_[p * kMen + i];
        item.index = static_cast<i16>(p * kMen + i);
        item.weaponType = 0;
        // The holder is an index into the player's own soldier array, so it runs 0 to 3 for both
        // teams, unlike the item index, which counts across both.
        item.holder = static_cast<u16>(i);
        item.vehicle = 255;
        item.loadedAmmo = -1;
        // Soldier and item refer to each other: the slot stores the item's index in the shared
        // table, and the item's holder leads back to the man. Both ends must change together.
        s.weaponSlots[0] = item.index;
        s.reserveAmmo[0][0] = 8;
        team.members[i] = static_cast<u16>(i);
      }
      g_soldiers[p] = soldiers_[p].data();
      g_soldierCount[p] = kMen;
      g_teams[p] = teams_[p].data();
      g_teamCount[p] = g_teamCapacity[p] = 1;
    }
  }

  Team* team(i32 p) { return &teams_[p][0]; }

 private:
  std::vector<ElementType> elements_;
  std::vector<MapTile> tiles_;
  std::vector<WeaponType> weapons_;
  std::vector<WeaponItem> items_;
  std::vector<Soldier> soldiers_[2];
  std::vector<Team> teams_[2];
};

// `before` has to be read after the Battle is built, since filling its vectors allocates and would
// otherwise count against the query.
void Check(benchmark::State& state, long before) {
  bench_support::CheckNoAllocation(state, before, "a query allocated");
}

// Runs twice, with armour left out (argument 0) and weighed (argument 1). The trial call before
// the loop proves that the fixture gives a nonzero effect.
void BM_FireEffectOn(benchmark::State& state) {
  Battle battle;
  const u8 weigh = static_cast<u8>(state.range(0));
  // Without members in play the query would measure nothing.
  if (TAI_FireEffectOn(battle.team(0), nullptr, battle.team(1), 64, weigh, 255, 1, nullptr, -1) == 0)
    state.SkipWithError("the team has no effect");
  const long before = g_allocations.load();
  // After a SkipWithError above, the library's range-for runs no iteration, so the function needs
  // no early return.
  for (auto _ : state) {
    i32 chance = 0;
    benchmark::DoNotOptimize(
        TAI_FireEffectOn(battle.team(0), nullptr, battle.team(1), 64, weigh, 255, 1, &chance, -1));
    benchmark::DoNotOptimize(chance);
  }
  Check(state, before);
}
BENCHMARK(BM_FireEffectOn)->Arg(0)->Arg(1);

// Unlike BM_FireEffectOn, which passes a fixed range, this gives the query both teams' own tiles,
// 130 and 138.
void BM_FireEffectAt(benchmark::State& state) {
  Battle battle;
  const long before = g_allocations.load();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        TAI_FireEffectAt(battle.team(0), battle.team(0)->tile, battle.team(1), battle.team(1)->tile));
  Check(state, before);
}
BENCHMARK(BM_FireEffectAt);

void BM_LineOfSight(benchmark::State& state) {
  Battle battle;
  // The buffer for the sight tiles is on the stack and reused by every iteration, so it adds
  // nothing to the allocation count.
  u32 tiles[127];
  const long before = g_allocations.load();
  for (auto _ : state) {
    u32 reach = 0, far = 0, hindrance = 0;
    u8 reachSub = 0, farSub = 0;
    benchmark::DoNotOptimize(TAI_CheckLineOfSight(battle.team(0), battle.team(1), nullptr, 1, 1,
                                                  0xFFFFFFFF, 255, &reach, &reachSub, &far, &farSub,
                                                  tiles, &hindrance));
  }
  Check(state, before);
}
BENCHMARK(BM_LineOfSight);

void BM_OrderWeaponRange(benchmark::State& state) {
  Battle battle;
  const long before = g_allocations.load();
  // One iteration asks for all ten buttons, so the reported time is that of ten calls. The team
  // kind passed, 7, must match the one the fixture gives the team.
  for (auto _ : state) {
    u16 range = 0;
    for (u32 button = 0; button < 10; ++button)
      benchmark::DoNotOptimize(TAI_OrderWeaponRange(battle.team(0), button, &range, 7));
  }
  Check(state, before);
}
BENCHMARK(BM_OrderWeaponRange);

}  // namespace

BENCHMARK_MAIN();
