// The strategic tick. On a 30 x 20-cell world of the simulation double: the review of 40
// units and one goal step, no route search (budget: median 10 us a tick). In the headless
// battle runner on the sample meeting engagement: every tick timed by profiling slot 0 on
// a wall clock (budget: mean 25 us, longest 25 ms).
#include "ai/ai_world.h"
#include "sample_installation.h"
#include "tools/battle_runner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

namespace {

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
