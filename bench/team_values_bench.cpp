// The team work of one periodic update, totals then morale, over every team of a battle
// of two players with fifteen six-man teams each (one a tank crew), on a 60 x 60 map.
#include "data/data.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr i32 kPlayers = 2;
constexpr i32 kTeams = 15;
constexpr i32 kMembers = 6;
constexpr i32 kSide = 60;

// Owns everything the globals point at, so it must stay alive and its vectors must keep their size
// while the benchmark runs.
struct World {
  std::vector<MapTile> tiles = std::vector<MapTile>(kSide * kSide);
  // One entry for each block of 3 x 3 tiles, hence 20 x 20 = 400 for the 60 x 60 map. kSide has to
  // stay a multiple of 3 for the blocks to cover the map.
  std::vector<MTile> mTiles = std::vector<MTile>((kSide / 3) * (kSide / 3));
  std::vector<Soldier> soldiers[kPlayers];
  std::vector<Team> teams[kPlayers];
  std::vector<Vehicle> vehicles[kPlayers];
  std::vector<TeamType> types[2];
  std::vector<SoldierType> soldierTypes = std::vector<SoldierType>(1);
  std::vector<WeaponType> weaponTypes = std::vector<WeaponType>(1);
  std::vector<WeaponItem> items;

  World() {
    g_mapTiles = tiles.data();
    g_mapTileCount = kSide * kSide;
    g_mapWidth = g_mapHeight = kSide;
    g_mTiles = mTiles.data();
    g_mTileCount = static_cast<i32>(mTiles.size());
    const i16 radius[9] = {0, 15, 20, 25, 30, 35, 40, 45, 50};
    for (i32 v = 0; v < 9; ++v) g_commandRadius[v] = radius[v];
    soldierTypes[0].value33[0] = 200;
    g_soldierTypes = soldierTypes.data();
    g_soldierTypeCount = 1;
    weaponTypes[0].value113[1] = 1;
    weaponTypes[0].value113[2] = 1;
    g_weaponTypes = weaponTypes.data();
    g_weaponTypeCount = 1;
    // Both sides get the same two types: entry 0 for the foot teams and entry 1 for the crew.
    // Team::teamType below indexes this table, and the team's own teamKind repeats the kind of the
    // entry chosen.
    for (auto& table : types) {
      table.assign(2, TeamType{});
      table[0].teamKind = 7;
      table[0].fullStrength = kMembers;
      table[0].fullAmmoValue = 2000;
      table[1].teamKind = 22;
      table[1].fullStrength = 4;
      table[1].fullAmmoValue = 2000;
    }
    items.assign(kPlayers * kTeams * kMembers, WeaponItem{});
    for (i32 side = 0; side < 2; ++side) {
      g_teamTypes[side] = types[side].data();
      g_teamTypeCount[side] = 2;
    }
    // Runs on across both players, since they share one item table: 2 x 15 x 6 = 180 items, with
    // player 1's starting at 90.
    i32 item = 0;
    for (i32 p = 0; p < kPlayers; ++p) {
      soldiers[p].assign(kTeams * kMembers, Soldier{});
      teams[p].assign(kTeams, Team{});
      vehicles[p].assign(1, Vehicle{});
      vehicles[p][0].vehicleType = -1;
      // Zeroed mounts would name item 0, which belongs to a soldier, so each is set to 0xFFFF.
      for (auto& mount : vehicles[p][0].mountItems)
        for (u16& m : mount) m = 0xFFFF;
      for (i32 t = 0; t < kTeams; ++t) {
        Team& team = teams[p][t];
        team.index = static_cast<i16>(t);
        team.player = team.side = static_cast<u8>(p);
        // Team 0 of each player is the crew and takes the player's only vehicle, index 0. The
        // other teams carry 255 instead.
        team.teamType = t == 0 ? 1 : 0;
        team.teamKind = t == 0 ? 22 : 7;
        team.vehicle = t == 0 ? 0 : 255;
        team.leaderMember = static_cast<u16>(t * kMembers);
        team.weaponHolder = team.fourthMember = 0xFFFF;
        team.parentTeam = -1;
        team.mountState = 1;
        // Teams stand three rows apart, in column 10 for player 0 and 40 for player 1. The last, t
        // = 14, is in row 52, so raising kTeams past 17 would run off the 60-row map.
        team.tile = static_cast<u32>((10 + 3 * t) * kSide + 10 + 30 * p);
        for (u16& m : team.members) m = 0xFFFF;
        for (u16& m : team.formerMembers) m = 0xFFFF;
        for (i32 k = 0; k < kMembers; ++k) {
          // Members occupy consecutive soldiers: team 3 has 18 to 23. The first of them is the
          // leader set above, and gets a different state and a higher rank than the rest.
          const i32 index = t * kMembers + k;
          Soldier& s = soldiers[p][index];
          s.index = static_cast<i16>(index);
          s.player = s.side = static_cast<u8>(p);
          s.soldierType = 0;
          s.health = 1;
          s.state = k == 0 ? 1 : 7;
          s.rank = static_cast<i8>(k == 0 ? 6 : 2);
          s.moraleState = 4;
          s.moraleValue = s.moraleBase = 300;
          s.attrE = s.attrL = 256;
          s.team = static_cast<i16>(t);
          s.homeTeam = -1;
          s.teamSlot = static_cast<u8>(k);
          s.tile = team.tile + static_cast<u32>(k % 3);
          for (i16& w : s.weaponSlots) w = -1;
          items[item].index = static_cast<i16>(item);
          items[item].weaponType = 0;
          items[item].loadedAmmo = -1;
          // The increment belongs on the last use of `item`, as the lines above still address the
          // current entry.
          s.weaponSlots[0] = static_cast<i16>(item++);
          s.reserveAmmo[0][0] = 5;
          team.members[k] = static_cast<u16>(index);
        }
      }
      g_soldiers[p] = soldiers[p].data();
      g_soldierCount[p] = static_cast<i16>(soldiers[p].size());
      g_teams[p] = teams[p].data();
      g_teamCount[p] = g_teamCapacity[p] = kTeams;
      g_vehicles[p] = vehicles[p].data();
      g_vehicleCount[p] = 1;
    }
    g_weaponItems = items.data();
    g_weaponItemCount = static_cast<i32>(items.size());
  }
};

// One iteration covers all 30 teams. The world is built once, outside the timing, and is not
// reset, so each pass starts from the totals and morale the previous one left.
void BM_TeamTotalsAndMorale(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    for (i32 p = 0; p < kPlayers; ++p) {
      for (i32 t = 0; t < kTeams; ++t) {
        Team* team = &g_teams[p][t];
        TAI_UpdateTeamTotals(team);
        TAI_UpdateTeamMorale(team);
      }
    }
    // Reading one foot team's morale gives the loop a result that the optimiser has to keep.
    benchmark::DoNotOptimize(g_teams[0][1].morale);
  }
}
BENCHMARK(BM_TeamTotalsAndMorale)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
