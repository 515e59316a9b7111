// A soldier's legs turn on the sample battle map in which the step search tries all seven
// candidate directions: the two nearest the destination are the last places he left,
// the next four are crowded, the seventh is taken (budget 20 us). Counts the heap
// allocations made meanwhile.
#include "app/app.h"
#include "core/random.h"
#include "data/data.h"
#include "sample_installation.h"
#include "sim/sim.h"

#include "allocation_count.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// The simulation's own decision, declared here as its topic header is private to it.
bool SOL_ChooseLegAction(Soldier* soldier);
extern std::string g_simHooks;

namespace {

using bench_support::g_allocations;

constexpr u32 kNoTile = 0xFFFFFFFFu;

// Player 0's one-man rifle team on the map's middle tile, moving to a goal five tiles
// east; player 1 has nobody.
struct Battlefield {
  std::vector<Soldier> soldiers;
  std::vector<Team> teams[2];

  Battlefield() {
    const u32 centre = static_cast<u32>((g_mapHeight / 2) * g_mapWidth + g_mapWidth / 2);
    soldiers.assign(1, Soldier{});
    for (i32 p = 0; p < 2; ++p) {
      teams[p].assign(1, Team{});
      Team& t = teams[p][0];
      t.index = 0;
      t.player = t.side = static_cast<u8>(p);
      t.teamType = p == 0 ? 0 : -1;
      t.teamKind = static_cast<u32>(g_teamTypes[p][0].teamKind);
      t.status = p == 0 ? 0 : 5;
      t.vehicle = 255;
      t.leaderMember = t.weaponHolder = t.fourthMember = 0xFFFF;
      t.assistant = t.thirdMember = -1;
      t.parentTeam = -1;
      for (u16& m : t.members) m = 0xFFFF;
      g_teams[p] = teams[p].data();
      g_teamCount[p] = g_teamCapacity[p] = 1;
    }
    Team& t = teams[0][0];
    t.tile = centre;
    t.subElement = 5;
    t.goalTile = centre + 5;
    t.goalSubElement = 5;
    t.currentActivity.kind = 14;
    t.currentActivity.targetTeam = 0xFFFF;
    t.givenOrder.targetTeam = 0xFFFF;
    t.members[0] = 0;
    t.memberCount = 1;
    Soldier& s = soldiers[0];
    s.player = s.side = 0;
    s.soldierType = 0;
    s.health = 1;
    s.state = 7;
    s.moraleState = 4;
    s.team = 0;
    s.tile = centre;
    s.subElement = 5;
    s.target.slot = 255;
    for (i16& w : s.weaponSlots) w = -1;
    g_soldiers[0] = soldiers.data();
    g_soldierCount[0] = 1;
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

// Ready to step east from element 5: he last left elements 6 (east) and 2 (north-east),
// and two soldiers stand on each of elements 10, 1, 9 and 0. From seed 1 the turning
// sense is anticlockwise, so the search tries east, north-east, south-east, north, south,
// north-west and takes south-west (element 8) at the seventh.
void Ready(Soldier& s) {
  s.legMode = 2;
  s.stance = 0;
  s.facing = 5;
  s.legAction = SoldierAction{};
  s.legAction.code = 1;
  s.handAction.code = 1;
  s.routeStall = 0;
  s.waypointIndex = 0;
  s.nextStepTile = kNoTile;
  s.nextStepSubElement = s.nextStepDirection = 255;
  s.prevTile1 = s.prevTile2 = s.tile;
  s.prevSubElement1 = 6;
  s.prevSubElement2 = 2;
  s.flankFlag = 0;
  Rand_SetSeed(1);
}

void BM_LegsTurnFullSearch(benchmark::State& state) {
  Tbl_LoadDataTables();
  Map_LoadMapTileData((std::string(Path_GetBuffer(1)) + "VelmontCrossing.txt").c_str());
  {
    Battlefield field;
    Soldier& s = field.soldiers[0];
    MapTile& tile = g_mapTiles[s.tile];
    for (const u8 e : {10, 1, 9, 0}) {
      tile.occupantMask1 = static_cast<u16>(tile.occupantMask1 | (1u << e));
      tile.occupantMask2 = static_cast<u16>(tile.occupantMask2 | (1u << e));
    }
    g_battleSettingUp = 0;
    g_simHooks.reserve(1 << 16);
    Ready(s);
    SOL_ChooseLegAction(&s);
    if (s.nextStepSubElement != 8) state.SkipWithError("the search did not reach the seventh candidate");
    const long before = g_allocations.load();
    for (auto _ : state) {
      Ready(s);
      benchmark::DoNotOptimize(SOL_ChooseLegAction(&s));
      g_simHooks.clear();
    }
    bench_support::CheckNoAllocation(state, before, "the legs turn allocated");
    state.counters["step"] = s.nextStepSubElement;
  }
  Map_FreeMapTiles();
  Tbl_FreeDataTables();
}
BENCHMARK(BM_LegsTurnFullSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::RunBenchmarks(argc, argv, bench_support::OpenSampleInstallation);
}
