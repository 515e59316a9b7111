// The path step cost over 10,000 fixed pairs of positions up to 3 tiles apart on the
// sample battle map, for a soldier and for a tracked vehicle (budget: 1 us a step on
// average). Counts the heap allocations made meanwhile: the walk must make none.
#include "app/app.h"
#include "data/data.h"
#include "sample_installation.h"
#include "sim/sim.h"

#include "allocation_count.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using bench_support::g_install;
using bench_support::OpenSampleInstallation;

using bench_support::g_allocations;

struct Pair {
  i32 tileA, tileB;
  u8 elementA, elementB;
};

std::vector<Pair> FixedPairs() {
  std::vector<Pair> pairs(10000);
  u32 x = 2468;  // a fixed sequence of our own, so every run walks the same steps
  auto next = [&x] { return x = x * 1103515245u + 12345u, (x >> 8) & 0xFFFFFF; };
  for (Pair& p : pairs) {
    const i32 column = static_cast<i32>(next() % static_cast<u32>(g_mapWidth));
    const i32 row = static_cast<i32>(next() % static_cast<u32>(g_mapHeight));
    i32 dx = static_cast<i32>(next() % 7) - 3;
    i32 dy = static_cast<i32>(next() % 7) - 3;
    if (column + dx < 0 || column + dx >= g_mapWidth) dx = -dx;
    if (row + dy < 0 || row + dy >= g_mapHeight) dy = -dy;
    p = {row * g_mapWidth + column, (row + dy) * g_mapWidth + column + dx,
         static_cast<u8>(next() % 16), static_cast<u8>(next() % 16)};
  }
  return pairs;
}

void BM_PathStepCost(benchmark::State& state) {
  Tbl_LoadDataTables();
  Map_LoadMapTileData((std::string(Path_GetBuffer(1)) + "VelmontCrossing.txt").c_str());
  const std::vector<Pair> pairs = FixedPairs();
  const u8 teamClass = static_cast<u8>(state.range(0));
  const long before = g_allocations.load();
  for (auto _ : state) {
    for (const Pair& p : pairs)
      benchmark::DoNotOptimize(
          INT_PathStepCost(teamClass, p.tileA, p.tileB, p.elementA, p.elementB));
  }
  bench_support::CheckNoAllocation(state, before, "a step cost allocated");
  state.SetItemsProcessed(state.iterations() * static_cast<i64>(pairs.size()));
  Map_FreeMapTiles();
  Tbl_FreeDataTables();
}
// Team class 1 walks on foot, 11 is tracked.
BENCHMARK(BM_PathStepCost)->Arg(1)->Arg(11)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { bench_support::RunBenchmarks(argc, argv, bench_support::OpenSampleInstallation); }
