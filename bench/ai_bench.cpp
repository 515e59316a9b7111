// The strategic grid's cell data over the sample battle map (90 x 60 tiles, 30 x 20
// cells), once on the strategic layer's test double of the simulation (budget: 20 ms) and
// once on the simulation's own terrain queries (budget: 0.5 s). Reports the terrain
// queries made: at most 4,504 neighbour links x 36 + 600 cells x 135 = 243,144.
// The strategic tick on a 30 x 20-cell world of the double: the review of 40 units and one
// goal step, no route search (budget: median 10 us a tick).
#include "ai/ai.h"
#include "ai/ai_world.h"
#include "ai/sim_double.h"
#include "app/app.h"
#include "data/data.h"
#include "sample_installation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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


}  // namespace

int main(int argc, char** argv) {
  bench_support::RunBenchmarks(argc, argv, bench_support::OpenSampleInstallation);
}
