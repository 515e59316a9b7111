// A soldier's step time over 10,000 fixed steps to a neighbouring element on the sample
// battle map, with a count of allocations (the step time must make none).
#include "app/app.h"
#include "core/random.h"
#include "data/data.h"
#include "sample_installation.h"
#include "sim/sim.h"

#include "allocation_count.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// The simulation's own query, declared here as its topic header is private to it.
i32 COM_StepDuration(Soldier* s, u32 moveKind, u32 tile, i8 sub, u8* outPosture, u32* outTile,
                     u8* outSub);

namespace {

using bench_support::g_allocations;
using bench_support::g_install;
using bench_support::OpenSampleInstallation;

struct Step {
  u32 tile, targetTile;
  u8 sub, targetSub;
  u8 stance;
};

std::vector<Step> FixedSteps() {
  std::vector<Step> steps;
  steps.reserve(10000);
  u32 x = 1357;  // a fixed sequence of our own, so every run takes the same steps
  auto next = [&x] { return x = x * 1103515245u + 12345u, (x >> 8) & 0xFFFFFF; };
  while (steps.size() < 10000) {
    i32 tile = static_cast<i32>(next() % static_cast<u32>(g_mapTileCount));
    u8 sub = static_cast<u8>(next() % 16);
    i32 target = tile;
    u8 targetSub = sub;
    if (Map_StepPosition(static_cast<i8>(next() % 8), &target, &targetSub, 1) != 1) continue;
    steps.push_back({static_cast<u32>(tile), static_cast<u32>(target), sub, targetSub,
                     static_cast<u8>(next() % 3)});
  }
  return steps;
}

void BM_SoldierStepDuration(benchmark::State& state) {
  Tbl_LoadDataTables();
  Map_LoadMapTileData((std::string(Path_GetBuffer(1)) + "VelmontCrossing.txt").c_str());
  const std::vector<Step> steps = FixedSteps();
  Soldier soldier{};
  soldier.team = -1;
  soldier.health = 1;
  soldier.attrP = 300;
  soldier.destTile = 0xFFFFFFFFu;
  Rand_SetSeed(1);
  const long before = g_allocations.load();
  i64 barred = 0;
  for (auto _ : state) {
    for (const Step& s : steps) {
      soldier.tile = s.tile;
      soldier.subElement = s.sub;
      soldier.stance = s.stance;
      u8 posture = 0;
      u32 tile = 0;
      u8 sub = 0;
      const i32 d = COM_StepDuration(&soldier, 20, s.targetTile, static_cast<i8>(s.targetSub),
                                     &posture, &tile, &sub);
      barred += d == 0;
      benchmark::DoNotOptimize(d);
    }
  }
  bench_support::CheckNoAllocation(state, before, "a step time allocated");
  state.SetItemsProcessed(state.iterations() * static_cast<i64>(steps.size()));
  state.counters["barred"] = static_cast<double>(barred) / static_cast<double>(state.iterations());
  Map_FreeMapTiles();
  Tbl_FreeDataTables();
}
BENCHMARK(BM_SoldierStepDuration)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { bench_support::RunBenchmarks(argc, argv, bench_support::OpenSampleInstallation); }
