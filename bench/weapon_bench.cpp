// The weapon performance queries over a rifle and an indirect HE gun at every range
// band. Counts the heap allocations made meanwhile: the queries must make none.
#include "data/data_types.h"
#include "sim/sim.h"

#include "allocation_count.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

namespace {

using bench_support::g_allocations;

// Fills two ammunition slots, kinds 0 and 1, and leaves the others at -1. The slots share their
// base and bracket values and differ in maxRange, 0 for the first and 3 for the second.
WeaponType Gun() {
  WeaponType w{};
  w.weaponClass = 1;
  w.burst = 3;
  w.roundsPerUnit = 10;
  w.fireTime = 10;
  w.loadTime = 20;
  w.loadTimeSlot3 = 30;
  for (i32& k : w.ammoKind) k = -1;
  for (i32 a = 0; a < 2; ++a) {
    w.ammoKind[a] = a;
    w.baseValue[a] = 400;
    w.maxRange[a] = static_cast<i16>(3 * a);
    w.quarterValue[0][a] = 40;
    for (i32 b = 0; b < 4; ++b) {
      // Ends of 20, 40, 80 and 160 go with values of 100, 80, 60 and 40.
      w.bracketEnd[b][a] = static_cast<i16>(20 << b);
      w.bracketValue[b][a] = 100 - 20 * b;
    }
  }
  return w;
}

void Check(benchmark::State& state, long before) {
  bench_support::CheckNoAllocation(state, before, "a query allocated");
}

void BM_RangeQueries(benchmark::State& state) {
  const WeaponType w = Gun();
  const long before = g_allocations.load();
  for (auto _ : state) {
    // Eleven distances, 0 to 170 in steps of 17, reach into every bracket and end past the last
    // one at 160. The blast distance r % 4 cycles through 0, 1, 2, 3.
    for (i32 r = 0; r <= 170; r += 17) {
      benchmark::DoNotOptimize(Weap_CanReach(w, -1, 1, r));
      benchmark::DoNotOptimize(Weap_EffectAtRange(w, r, 0, 0));
      benchmark::DoNotOptimize(Weap_EffectAtRange(w, r, 1, 1));
      benchmark::DoNotOptimize(Weap_CappedEffect(w, 1, 0, r));
      benchmark::DoNotOptimize(Weap_BlastValueAtDistance(w, 1, r % 4));
    }
  }
  Check(state, before);
}
BENCHMARK(BM_RangeQueries);

void BM_WeaponValue(benchmark::State& state) {
  const WeaponType w = Gun();
  // Taken after Gun() so that only the queries are counted.
  const long before = g_allocations.load();
  // The reported time is for the four calls together.
  for (auto _ : state) {
    benchmark::DoNotOptimize(Weap_WeaponValue(w, 0, false));
    benchmark::DoNotOptimize(Weap_WeaponValue(w, 1, false));
    benchmark::DoNotOptimize(Weap_WeaponValue(w, 1, true));
    benchmark::DoNotOptimize(Weap_FireRate(w));
  }
  Check(state, before);
}
BENCHMARK(BM_WeaponValue);

}  // namespace

BENCHMARK_MAIN();
