// Loading the sample data and tracing sight on it. Budgets in a Release build: the
// tables and the battle map under 50 ms; a terrain line of sight under 2 us on average.
#include "app/app.h"
#include "data/data.h"
#include "sample_installation.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench_support::g_install;
using bench_support::OpenSampleInstallation;

void BM_LoadSampleTables(benchmark::State& state) {
  for (auto _ : state) {
    Tbl_LoadDataTables();
    Tbl_FreeDataTables();
  }
}
BENCHMARK(BM_LoadSampleTables)->Unit(benchmark::kMillisecond);

std::string BattleMapPath() { return std::string(Path_GetBuffer(1)) + "VelmontCrossing.txt"; }

void BM_LoadTablesAndBattleMap(benchmark::State& state) {
  for (auto _ : state) {
    Tbl_LoadDataTables();
    Map_LoadMapTileData(BattleMapPath().c_str());
    Map_FreeMapTiles();
    Tbl_FreeDataTables();
  }
}
BENCHMARK(BM_LoadTablesAndBattleMap)->Unit(benchmark::kMillisecond);

// The terrain line of sight over a fixed set of 10,000 pairs of map points (budget:
// 2 us a trace on average).
void BM_TerrainLineOfSight(benchmark::State& state) {
  Tbl_LoadDataTables();
  Map_LoadMapTileData(BattleMapPath().c_str());
  struct Pair {
    u32 tileA, tileB;
    u8 elementA, elementB;
  };
  std::vector<Pair> pairs(10000);
  u32 x = 12345;  // a fixed sequence of our own, so every run traces the same lines
  auto next = [&x] { return x = x * 1103515245u + 12345u, (x >> 8) & 0xFFFFFF; };
  for (Pair& p : pairs)
    p = {next() % static_cast<u32>(g_mapTileCount), next() % static_cast<u32>(g_mapTileCount),
         static_cast<u8>(next() % 16), static_cast<u8>(next() % 16)};
  u32 tiles[128];
  for (auto _ : state) {
    for (const Pair& p : pairs) {
      u32 hindrance = 0, hinderedTile = 0, reachedTile = 0;
      u8 hinderedElement = 0, reachedElement = 0;
      benchmark::DoNotOptimize(Map_TraceTerrainLine(p.tileA, p.elementA, 2, 0, 0, p.tileB,
                                                    p.elementB, 2, 0, 0, &hindrance,
                                                    &hinderedTile, &hinderedElement,
                                                    &reachedTile, &reachedElement, tiles));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<i64>(pairs.size()));
  Map_FreeMapTiles();
  Tbl_FreeDataTables();
}
BENCHMARK(BM_TerrainLineOfSight)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { bench_support::RunBenchmarks(argc, argv, bench_support::OpenSampleInstallation); }
