// The search for the best place around a centre on the sample battle map: the 144
// candidates of rings 0 and 1 examined, without sight lines (budget 50 us) and against a
// threat team, one terrain trace a scored candidate (budget 250 us); either with every
// candidate scored or with a foot team's own goal radius. Counts the heap allocations
// made meanwhile.
#include "app/app.h"
#include "core/random.h"
#include "data/data.h"
#include "sample_installation.h"
#include "sim/sim.h"

#include "allocation_count.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// The simulation's own queries, declared here as their topic headers are private to it.
i32 COM_ScorePosition(Team* team, Soldier* soldier, Vehicle* vehicle, u32* place, u8* placeSub,
                      u32 centreTile, u8 centreSub, u8 flagA, u8 flagB, i32 crowdWeight,
                      Team* threatTeam, u32 threatTile, u8 flagD, u8 nearMode, u8 tightRadius);
extern std::string g_simHooks;
extern u16 g_placementPass;

namespace {

using bench_support::g_allocations;
using bench_support::g_install;
using bench_support::OpenSampleInstallation;

// Player 0's rifle team of four on the map's middle tile, and player 1's team 12 tiles
// to the east.
struct Battlefield {
  std::vector<Soldier> soldiers[2];
  std::vector<Team> teams[2];

  Battlefield() {
    const u32 centre = static_cast<u32>((g_mapHeight / 2) * g_mapWidth + g_mapWidth / 2);
    for (i32 p = 0; p < 2; ++p) {
      soldiers[p].assign(4, Soldier{});
      teams[p].assign(1, Team{});
      Team& t = teams[p][0];
      t.index = 0;
      t.player = t.side = static_cast<u8>(p);
      t.teamType = 0;
      t.teamKind = static_cast<u32>(g_teamTypes[p][0].teamKind);
      t.vehicle = 255;
      t.leaderMember = t.weaponHolder = t.fourthMember = 0xFFFF;
      t.assistant = t.thirdMember = -1;
      t.tile = centre + static_cast<u32>(12 * p);
      t.subElement = 5;
      t.goalTile = 0;
      for (u16& m : t.members) m = 0xFFFF;
      for (i32 i = 0; i < 4; ++i) {
        Soldier& s = soldiers[p][i];
        s.index = static_cast<i16>(i);
        s.player = s.side = static_cast<u8>(p);
        s.soldierType = 0;
        s.health = 1;
        s.state = 7;
        s.moraleState = 4;
        s.team = 0;
        s.teamSlot = static_cast<u8>(i);
        s.tile = t.tile;
        s.subElement = static_cast<u8>(5 + i);
        s.target.slot = 255;
        for (i16& w : s.weaponSlots) w = -1;
        t.members[i] = static_cast<u16>(i);
      }
      t.memberCount = 4;
      g_soldiers[p] = soldiers[p].data();
      g_soldierCount[p] = 4;
      g_teams[p] = teams[p].data();
      g_teamCount[p] = g_teamCapacity[p] = 1;
    }
    g_numSides = 2;
  }
  ~Battlefield() {
    for (i32 p = 0; p < 2; ++p) {
      g_soldiers[p] = nullptr;
      g_teams[p] = nullptr;
      g_soldierCount[p] = g_teamCount[p] = g_teamCapacity[p] = 0;
    }
  }
};

void BM_ScorePosition(benchmark::State& state) {
  Tbl_LoadDataTables();
  Map_LoadMapTileData((std::string(Path_GetBuffer(1)) + "VelmontCrossing.txt").c_str());
  {
    Battlefield field;
    Team* team = &field.teams[0][0];
    Soldier* soldier = &field.soldiers[0][0];
    Team* threat = state.range(0) ? &field.teams[1][0] : nullptr;
    // With range 1 a goal radius beyond ring 1's farthest element (21), so that every
    // candidate is scored: the worst case. Otherwise the team's own radius of 9.
    g_placementPass = state.range(1) ? 2 : 0;
    g_battleSettingUp = 0;
    i32 score = 0;
    Rand_SetSeed(1);
    g_simHooks.reserve(1 << 16);
    const long before = g_allocations.load();
    for (auto _ : state) {
      u32 place = soldier->tile;
      u8 sub = soldier->subElement;
      score = COM_ScorePosition(team, soldier, nullptr, &place, &sub, team->tile, 5,
                                threat ? 1 : 0, 0, 256, threat, threat ? threat->tile : team->tile,
                                0, 0, 0);
      benchmark::DoNotOptimize(score);
      // The goal query records each call of the strategic layer's bridge.
      g_simHooks.clear();
    }
    bench_support::CheckNoAllocation(state, before, "the search allocated");
    state.counters["score"] = score;
    g_placementPass = 0;
  }
  Map_FreeMapTiles();
  Tbl_FreeDataTables();
}
// {threat team, every candidate scored}.
BENCHMARK(BM_ScorePosition)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { bench_support::RunBenchmarks(argc, argv, bench_support::OpenSampleInstallation); }
