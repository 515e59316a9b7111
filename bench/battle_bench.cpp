// The sample meeting engagement played whole from a fixed seed with the computer on both
// sides, digest lines every 100 units, then replayed from its recording: battle time
// against wall time (goal 1000 or more), the mean, median and largest step (none over
// 10 ms), the battle start with its map load (under 50 ms), the replay against the live
// run (at most 110 %) and the digest's share of the step time (under 5 %).
#include "sample_installation.h"
#include "tools/battle_runner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

bool OpenRunnerInstallation() {
  setenv("TQVM_DATA_DIR", TQVM_BENCH_DATA, 0);
  std::string error;
  bench_support::g_install = tqvm_test::MakeInstallationFromData(false, &error);
  if (!bench_support::g_install) {
    std::fprintf(stderr, "bench_battle: %s\n", error.c_str());
    return false;
  }
  if (!BattleRunner_StartUp(bench_support::g_install->game.string(), &error)) {
    std::fprintf(stderr, "bench_battle: %s\n", error.c_str());
    return false;
  }
  return true;
}

BattleRunOptions MeetingOptions() {
  BattleRunOptions options;
  options.game = bench_support::g_install->game.string();
  options.scenario = "VelmontMeeting";
  options.seedGiven = true;
  options.seed = 1;
  options.recording = (bench_support::g_install->root.path() / "bench-meeting").string();
  options.digestInterval = 100;
  options.timeSteps = true;
  return options;
}

double LoopSeconds(const BattleOutcome& o) {
  const u64 steps = std::accumulate(o.stepNanos.begin(), o.stepNanos.end(), u64{0});
  return static_cast<double>(steps + o.digestNanos) * 1e-9;
}

void BM_MeetingEngagementWhole(benchmark::State& state) {
  BattleOutcome live, replay;
  for (auto _ : state) {
    BattleRunOptions options = MeetingOptions();
    live = BattleRunner_Run(options);
    if (!live.started) {
      state.SkipWithError(live.error.c_str());
      return;
    }
    options.replay = true;
    options.seedGiven = false;
    replay = BattleRunner_Run(options);
    if (!replay.started) {
      state.SkipWithError(replay.error.c_str());
      return;
    }
  }
  if (live.stepNanos.empty()) {
    state.SkipWithError("the battle ran no step");
    return;
  }
  std::vector<u64> sorted = live.stepNanos;
  std::sort(sorted.begin(), sorted.end());
  const u64 stepTotal = std::accumulate(sorted.begin(), sorted.end(), u64{0});
  const double loop = LoopSeconds(live);
  state.counters["clock"] = live.clock;
  state.counters["status"] = live.status;
  state.counters["steps"] = static_cast<double>(sorted.size());
  state.counters["battle_to_wall"] = loop > 0 ? live.clock * 0.1 / loop : 0;
  state.counters["step_mean_ms"] = static_cast<double>(stepTotal) / sorted.size() * 1e-6;
  state.counters["step_median_ms"] = static_cast<double>(sorted[sorted.size() / 2]) * 1e-6;
  state.counters["step_max_ms"] = static_cast<double>(sorted.back()) * 1e-6;
  state.counters["steps_over_10ms"] = static_cast<double>(
      sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), u64{10'000'000}));
  state.counters["start_ms"] = static_cast<double>(live.startNanos) * 1e-6;
  state.counters["replay_to_live_pct"] = loop > 0 ? LoopSeconds(replay) / loop * 100 : 0;
  state.counters["digest_share_pct"] =
      stepTotal > 0 ? static_cast<double>(live.digestNanos) / stepTotal * 100 : 0;
  state.counters["replay_digests_equal"] =
      replay.digestLines == live.digestLines && replay.digestEnd == live.digestEnd;
}
BENCHMARK(BM_MeetingEngagementWhole)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::RunBenchmarks(argc, argv, OpenRunnerInstallation);
}
