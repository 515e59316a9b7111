// The strategic grid's cell data over the sample battle map (90 x 60 tiles, 30 x 20
// cells), once on the strategic layer's test double of the simulation (budget: 20 ms) and
// once on the simulation's own terrain queries (budget: 0.5 s). Reports the terrain
// queries made: at most 4,504 neighbour links x 36 + 600 cells x 135 = 243,144.
// The strategic tick on a 30 x 20-cell world of the double: the review of 40 units and one
// goal step, no route search (budget: median 10 us a tick).
// Route legs on the battle map's grid with cell data from the simulation: 1,000 seeded
// start and goal cells 5 to 29 cells apart, a foot unit at caution 2 (budget: mean 0.5 ms a
// leg, none over 10 ms, 2 us per cell node made); whole searches from the north-west to the
// south-east cell, smoothing included, for a foot unit and two vehicle task types (budget:
// 5 ms each).
#include "ai/ai.h"
#include "ai/ai_world.h"
#include "ai/sim_double.h"
#include "app/app.h"
#include "data/data.h"
#include "sample_installation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

// The strategic layer's own grid operations, declared here as its local header is private
// to it.
extern i32 g_aiGridWidth;
extern i32 g_aiGridHeight;
extern u64 g_aiCellDataQueries;
void Ai_ComputeCellData();
void Ai_FreeStrategicGrid();

namespace {

constexpr u64 kQueryBound = 4504u * 36u + 600u * 135u;

void ComputeCellData(benchmark::State& state, bool onDouble) {
  Tbl_LoadDataTables();
  const std::string map = std::string(Path_GetBuffer(1)) + "VelmontCrossing";
  Map_LoadMapTileData((map + ".txt").c_str());
  std::unique_ptr<SimDoubleScope> scope;
  if (onDouble) scope = std::make_unique<SimDoubleScope>();
  if (!Ai_LoadStrategicGrid(map.c_str()) || g_aiGridWidth != 30 || g_aiGridHeight != 20) {
    state.SkipWithError("the grid of the battle map is not 30 x 20 cells");
  } else {
    for (auto _ : state) {
      Ai_ComputeCellData();
      benchmark::ClobberMemory();
    }
    state.counters["queries"] = static_cast<double>(g_aiCellDataQueries);
    if (g_aiCellDataQueries > kQueryBound) state.SkipWithError("more terrain queries than allowed");
  }
  Ai_FreeStrategicGrid();
  scope.reset();
  Map_FreeMapTiles();
  Tbl_FreeDataTables();
}

void BM_CellDataOnDouble(benchmark::State& state) { ComputeCellData(state, true); }
void BM_CellDataOnSimulation(benchmark::State& state) { ComputeCellData(state, false); }

BENCHMARK(BM_CellDataOnDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellDataOnSimulation)->Unit(benchmark::kMillisecond);

u64 WallNanos() {
  return static_cast<u64>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
}

void BM_TickReviewOfFortyUnits(benchmark::State& state) {
  AiWorld world(90, 60);
  std::vector<AiUnit*> sides[2];
  for (i32 i = 0; i < 40; ++i) {
    const u8 side = static_cast<u8>(i % 2);
    const i32 n = i / 2;
    AiUnit* u = world.AddUnitAt(side, 4 + (n % 10) * 8, side * 30 + 5 + (n / 10) * 8, 1);
    if (!u) {
      state.SkipWithError("no AI unit was made");
      return;
    }
    u->controlMode = 0;
    SAI_AssignUnitGoal(u, SAI_GoalDefend(u, 2, 0, 3000));
    u->controlMode = 0;
    u->taskGoal = SAI_GoalDefend(u, 2, 0, 1000);
    if (!u->goal || !u->taskGoal) {
      state.SkipWithError("no goal was made");
      return;
    }
    u->taskGoal->flags &= ~AIG_ORDER_PENDING;
    sides[side].push_back(u);
  }
  world.sim().tracing = false;
  world.sim().clock = 1000;
  std::vector<u64> ticks;
  ticks.reserve(static_cast<size_t>(state.max_iterations));
  size_t next[2] = {0, 0};
  u64 steps = 0;
  for (auto _ : state) {
    // One unit of the side whose turn it is has finished its task: the tick steps it.
    const u8 side = g_aiTurnSide & 1;
    AiUnit* u = sides[side][next[side]++ % sides[side].size()];
    SAI_FreeGoal(u->taskGoal);
    u->taskGoal = nullptr;
    for (AiUnit* v : sides[side]) v->flags &= ~AIU_STEPPED;
    world.sim().clock += 5;
    const u64 begin = WallNanos();
    SAI_Tick(1);
    const u64 end = WallNanos();
    ticks.push_back(end - begin);
    state.SetIterationTime(static_cast<double>(end - begin) * 1e-9);
    if (u->taskGoal) {
      u->taskGoal->flags &= ~AIG_ORDER_PENDING;
      ++steps;
    }
  }
  std::sort(ticks.begin(), ticks.end());
  state.counters["tick_median_us"] = static_cast<double>(ticks[ticks.size() / 2]) * 1e-3;
  state.counters["tick_mean_us"] =
      static_cast<double>(std::accumulate(ticks.begin(), ticks.end(), u64{0})) / ticks.size() *
      1e-3;
  state.counters["tick_max_us"] = static_cast<double>(ticks.back()) * 1e-3;
  state.counters["goal_steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_TickReviewOfFortyUnits)->Iterations(10000)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

// The battle map with the simulation's terrain and the strategic grid over it; false when
// it cannot be had.
bool LoadBattleGrid(benchmark::State& state) {
  Tbl_LoadDataTables();
  const std::string map = std::string(Path_GetBuffer(1)) + "VelmontCrossing";
  Map_LoadMapTileData((map + ".txt").c_str());
  if (!Ai_LoadStrategicGrid(map.c_str()) || g_aiGridWidth != 30 || g_aiGridHeight != 20) {
    state.SkipWithError("the grid of the battle map is not 30 x 20 cells");
    return false;
  }
  return true;
}

void FreeBattleGrid() {
  Ai_FreeStrategicGrid();
  Map_FreeMapTiles();
  Tbl_FreeDataTables();
}

AiLocation CellCentre(i32 cellX, i32 cellY) {
  AiLocation l{};
  Ai_LocationInitTile(&l, cellX * 3 + 1, cellY * 3 + 1, 5, nullptr);
  return l;
}

void BM_RouteLegsOnBattleMap(benchmark::State& state) {
  if (!LoadBattleGrid(state)) {
    FreeBattleGrid();
    return;
  }
  // A fixed set of pairs from a small generator of its own, so that the set does not move
  // with the game's.
  u32 seed = 12345;
  auto next = [&seed](u32 n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  struct Pair {
    AiLocation start, goal;
  };
  std::vector<Pair> pairs;
  while (pairs.size() < 1000) {
    const i32 ax = static_cast<i32>(next(30)), ay = static_cast<i32>(next(20));
    const i32 bx = static_cast<i32>(next(30)), by = static_cast<i32>(next(20));
    const i32 d = std::max(std::abs(ax - bx), std::abs(ay - by));
    if (d < 5 || d > 30) continue;
    pairs.push_back({CellCentre(ax, ay), CellCentre(bx, by)});
  }
  const u8 taskType = 1;
  const u8 moverClass = static_cast<u8>(Ai_MoverClass(taskType));
  u8* allowed = Ai_NewCellBitSet();
  std::vector<u64> legs;
  u64 nodes = 0, total = 0;
  i32 found = 0;
  for (auto _ : state) {
    legs.clear();
    nodes = total = 0;
    found = 0;
    for (const Pair& p : pairs) {
      const u64 before = g_routeSearchNodes;
      const u64 begin = WallNanos();
      RouteRequest* r = SAI_NewRouteRequest(&p.start, 2, allowed, 0, moverClass, taskType,
                                            &p.goal, nullptr, 0);
      found += SAI_SearchRoute(r) ? 1 : 0;
      Ai_FreeRouteRequest(r, true);
      const u64 end = WallNanos();
      legs.push_back(end - begin);
      total += end - begin;
      nodes += g_routeSearchNodes - before;
    }
  }
  Ai_FreeCellBitSet(allowed);
  const double meanMs = static_cast<double>(total) / legs.size() * 1e-6;
  const double maxMs = static_cast<double>(*std::max_element(legs.begin(), legs.end())) * 1e-6;
  const double nsPerNode = nodes ? static_cast<double>(total) / static_cast<double>(nodes) : 0;
  state.counters["leg_mean_ms"] = meanMs;
  state.counters["leg_max_ms"] = maxMs;
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["ns_per_node"] = nsPerNode;
  state.counters["found"] = found;
  if (meanMs > 0.5 || maxMs > 10.0 || nsPerNode > 2000.0) {
    static char text[160];
    std::snprintf(text, sizeof text,
                  "route legs over their budget: mean %.3f ms, max %.3f ms, %.0f ns a node "
                  "(%llu nodes, %d found)",
                  meanMs, maxMs, nsPerNode, static_cast<unsigned long long>(nodes), found);
    state.SkipWithError(text);
  }
  FreeBattleGrid();
}
BENCHMARK(BM_RouteLegsOnBattleMap)->Iterations(3)->Unit(benchmark::kMillisecond);

void WholeRoute(benchmark::State& state, u8 taskType) {
  if (!LoadBattleGrid(state)) {
    FreeBattleGrid();
    return;
  }
  AiLocation start = CellCentre(0, 0);
  AiLocation goal = CellCentre(29, 19);
  u64 longest = 0;
  i32 length = 0;
  for (auto _ : state) {
    const u64 begin = WallNanos();
    AiLocation* route = SAI_FindRoute(&start, &goal, 0, taskType, 2);
    const u64 end = WallNanos();
    state.SetIterationTime(static_cast<double>(end - begin) * 1e-9);
    longest = std::max(longest, end - begin);
    length = 0;
    for (const AiLocation* l = route; l; l = l->next) ++length;
    Ai_LocationFreeChain(route);
    delete route;
  }
  state.counters["max_ms"] = static_cast<double>(longest) * 1e-6;
  state.counters["locations"] = length;
  if (length == 0) state.SkipWithError("no route was found");
  if (longest > 5'000'000) state.SkipWithError("a whole route over 5 ms");
  FreeBattleGrid();
}

void BM_WholeRouteFoot(benchmark::State& state) { WholeRoute(state, 1); }
void BM_WholeRouteVehicle8(benchmark::State& state) { WholeRoute(state, 8); }
void BM_WholeRouteVehicle12(benchmark::State& state) { WholeRoute(state, 12); }
BENCHMARK(BM_WholeRouteFoot)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRouteVehicle8)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRouteVehicle12)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::RunBenchmarks(argc, argv, bench_support::OpenSampleInstallation);
}
