// The strategic grid's cell data over the sample battle map (90 x 60 tiles, 30 x 20
// cells), once on the strategic layer's test double of the simulation (budget: 20 ms) and
// once on the simulation's own terrain queries (budget: 0.5 s). Reports the terrain
// queries made: at most 4,504 neighbour links x 36 + 600 cells x 135 = 243,144.
#include "ai/ai.h"
#include "ai/sim_double.h"
#include "app/app.h"
#include "data/data.h"
#include "sample_installation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  bench_support::RunBenchmarks(argc, argv, bench_support::OpenSampleInstallation);
}
