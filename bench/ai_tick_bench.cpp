// The strategic tick in the headless battle runner on the sample meeting engagement: every
// tick timed by profiling slot 0 on a wall clock (budget: mean 25 us, longest 25 ms). It is
// a program of its own: the runner's start-up sets up the data folders, which a process
// does once, and bench_ai opens its installation without the runner.
#include "ai/ai.h"
#include "sample_installation.h"
#include "tools/battle_runner.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

u64 WallNanos() {
  return static_cast<u64>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
}

void BM_TickInTheMeetingEngagement(benchmark::State& state) {
  BattleRunOptions options;
  options.game = bench_support::g_install->game.string();
  options.scenario = "VelmontMeeting";
  options.seedGiven = true;
  options.seed = 1;
  options.recording = (bench_support::g_install->root.path() / "bench-ai-meeting").string();
  BattleOutcome outcome;
  u64 (*const counter)() = g_aiProfileCounter;
  g_aiProfileCounter = WallNanos;
  for (auto _ : state) {
    SAI_ClearProfileTimers();
    outcome = BattleRunner_Run(options);
  }
  g_aiProfileCounter = counter;
  if (!outcome.started) {
    state.SkipWithError(outcome.error.c_str());
    return;
  }
  const AiProfileSlot& tick = g_aiProfile[0];
  state.counters["clock"] = outcome.clock;
  state.counters["ticks"] = static_cast<double>(tick.count);
  state.counters["tick_mean_us"] =
      tick.count ? static_cast<double>(tick.total) / static_cast<double>(tick.count) * 1e-3 : 0;
  state.counters["tick_longest_ms"] = static_cast<double>(tick.longest) * 1e-6;
}
BENCHMARK(BM_TickInTheMeetingEngagement)->Iterations(1)->Unit(benchmark::kMillisecond);

bool OpenRunnerInstallation() {
  setenv("TQVM_DATA_DIR", TQVM_BENCH_DATA, 0);
  std::string error;
  bench_support::g_install = tqvm_test::MakeInstallationFromData(false, &error);
  if (!bench_support::g_install) {
    std::fprintf(stderr, "bench_ai_tick: %s\n", error.c_str());
    return false;
  }
  if (!BattleRunner_StartUp(bench_support::g_install->game.string(), &error)) {
    std::fprintf(stderr, "bench_ai_tick: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::RunBenchmarks(argc, argv, OpenRunnerInstallation);
}
