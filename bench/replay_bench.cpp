// The replay of orders at every step while nothing is due: one 4-byte read of the next
// record's time and a seek back. Budget in a Release build: under 2 µs a step.
#include "data/data.h"
#include "front/front.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void BM_ReplayOrdersNothingDue(benchmark::State& state) {
  std::FILE* file = std::tmpfile();
  CommandRecord order{};
  order.teamPlayer = 255;
  order.teamIndex = 65535;
  order.targetPlayer = 255;
  order.targetIndex = 65535;
  Battle_RecordOrder(order, 0x7FFFFFF0, file);
  std::rewind(file);
  g_replayReadCount = {};
  i32 clock = 0;
  for (auto _ : state) {
    if (!Battle_ReplayOrders(clock, file)) state.SkipWithError("replay ended");
    clock += 5;
  }
  state.counters["reads/step"] =
      benchmark::Counter(static_cast<double>(g_replayReadCount.reads) /
                         static_cast<double>(state.iterations()));
  state.counters["bytes/step"] =
      benchmark::Counter(static_cast<double>(g_replayReadCount.bytes) /
                         static_cast<double>(state.iterations()));
  std::fclose(file);
}
BENCHMARK(BM_ReplayOrdersNothingDue);

}  // namespace

BENCHMARK_MAIN();
