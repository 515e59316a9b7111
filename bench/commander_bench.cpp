// The computer commander in the battle runner: a battle of 15 teams a side (a side's roster
// holds no more) on the sample battle map, the commander on side 0 and side 1 on its
// units' own rules, to its end. The
// strategic layer's profiling slots on a wall clock time each call: the commander's step
// on the AI side's turns (budget: median 0.5 ms, longest 20 ms), its update at every AI
// step (1 ms), the group mission checks of every tick (20 us), its start with the first
// evaluation (100 ms), the tick (mean 25 us, longest 25 ms) and the sighting update. The
// commander's work against the layer's (the tick and the sighting update; under a
// quarter), battle time against wall time (1000 or more) and the steps over 25 ms.
#include "ai/ai.h"
#include "sample_installation.h"
#include "support/install_fixture.h"
#include "tools/battle_runner.h"
#include "tools/scenario_builder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kBattle = "CommanderFifteen";
constexpr i32 kStepSlot = kAiSlotCommanderStep, kUpdateSlot = kAiSlotCommanderUpdate,
              kMissionSlot = kAiSlotGroupMissions, kSightingSlot = kAiSlotSightings,
              kStartSlot = kAiSlotCommanderStart;

u64 WallNanos() {
  return static_cast<u64>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
}

// The meeting engagement's map, zones and locations with 15 teams a side of the sample
// team types, a mix of foot, guns, headquarters and vehicles.
std::string FifteenASide() {
  std::string s =
      "name Fifteen a side\n"
      "map VelmontCrossing\n"
      "seed 4711\n"
      "time-limit 24000\n"
      "setup-time 6000\n"
      "zone Army 0 0 5 19\n"
      "zone OPFOR 24 0 29 19\n"
      "location 12 9 100 Village Square\n"
      "location 20 9 150 Stone Bridge\n"
      "location 16 11 50 Farmyard\n"
      "support OnCall Army 2 0 5\n"
      "support Mortar Army 3 0 0\n"
      "support Plane Army 1 0 10\n"
      "support OnCall OPFOR 2 0 5\n"
      "support Mortar OPFOR 3 0 0\n";
  const char* army[] = {"Headquarters", "Rifle Squad",   "Rifle Squad", "MG Team",
                        "Rifle Squad",  "Scout Team",    "AT Team",     "Mortar Team",
                        "Tank",         "Rifle Section", "Sniper",      "Platoon HQ",
                        "AT Gun",       "Scout Car",     "Motor Rifles"};
  const char* opfor[] = {"Headquarters", "Rifle Squad",   "Rifle Squad", "MG Team",
                         "Rifle Squad",  "Recon Patrol",  "AT Team",     "Mortar Team",
                         "Tank",         "Rifle Section", "Sniper",      "Platoon HQ",
                         "Field Gun",    "Recon Truck",   "Motor Rifles"};
  for (const char* t : army) s += std::string("team Army Army ") + t + "\n";
  for (const char* t : opfor) s += std::string("team OPFOR OPFOR ") + t + "\n";
  return s;
}

bool OpenRunnerInstallation() {
  setenv("TQVM_DATA_DIR", TQVM_BENCH_DATA, 0);
  std::string error;
  bench_support::g_install = tqvm_test::MakeInstallationFromData(false, &error);
  if (!bench_support::g_install ||
      !BattleRunner_StartUp(bench_support::g_install->game.string(), &error)) {
    std::fprintf(stderr, "bench_commander: %s\n", error.c_str());
    return false;
  }
  const std::vector<unsigned char> bytes = ScenarioBuilder_FileBytes(FifteenASide(), &error);
  if (bytes.empty() ||
      !tqvm_test::WriteFile(bench_support::g_install->game / "Data" / "Battles" / kBattle,
                            std::string(bytes.begin(), bytes.end()))) {
    std::fprintf(stderr, "bench_commander: the battle cannot be made: %s\n", error.c_str());
    return false;
  }
  return true;
}

double Median(std::vector<u64> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return static_cast<double>(v[v.size() / 2]);
}

double Largest(const std::vector<u64>& v) {
  return v.empty() ? 0 : static_cast<double>(*std::max_element(v.begin(), v.end()));
}

double Mean(const AiProfileSlot& s) {
  return s.count ? static_cast<double>(s.total) / static_cast<double>(s.count) : 0;
}

void BM_CommanderFifteenASide(benchmark::State& state) {
  BattleRunOptions options;
  options.game = bench_support::g_install->game.string();
  options.scenario = kBattle;
  options.seedGiven = true;
  options.seed = 1;
  options.recording = (bench_support::g_install->root.path() / "bench-commander").string();
  options.timeSteps = true;
  // One step of the commander and one update at most come in a battle step: each new
  // count of a slot is one call, its last interval that call's time.
  std::vector<u64> steps, updates;
  u64 stepCount = 0, updateCount = 0;
  options.observe = [&](i32) {
    const AiProfileSlot& s = g_aiProfile[kStepSlot];
    const AiProfileSlot& u = g_aiProfile[kUpdateSlot];
    if (s.count != stepCount) steps.push_back(s.last);
    if (u.count != updateCount) updates.push_back(u.last);
    stepCount = s.count;
    updateCount = u.count;
  };
  BattleOutcome outcome;
  u64 (*const counter)() = g_aiProfileCounter;
  g_aiProfileCounter = WallNanos;
  for (auto _ : state) {
    SAI_ClearProfileTimers();
    steps.clear();
    updates.clear();
    stepCount = updateCount = 0;
    outcome = BattleRunner_Run(options);
  }
  g_aiProfileCounter = counter;
  if (!outcome.started) {
    state.SkipWithError(outcome.error.c_str());
    return;
  }
  const AiProfileSlot* p = g_aiProfile;
  const u64 stepTotal =
      std::accumulate(outcome.stepNanos.begin(), outcome.stepNanos.end(), u64{0});
  const double layer = static_cast<double>(p[0].total + p[kSightingSlot].total);
  const double commander =
      static_cast<double>(p[kStepSlot].total + p[kUpdateSlot].total + p[kMissionSlot].total);
  state.counters["clock"] = outcome.clock;
  state.counters["status"] = outcome.status;
  state.counters["commander_steps"] = static_cast<double>(steps.size());
  state.counters["step_median_ms"] = Median(steps) * 1e-6;
  state.counters["step_longest_ms"] = Largest(steps) * 1e-6;
  state.counters["update_mean_ms"] = Mean(p[kUpdateSlot]) * 1e-6;
  state.counters["update_longest_ms"] = Largest(updates) * 1e-6;
  state.counters["mission_checks_mean_us"] = Mean(p[kMissionSlot]) * 1e-3;
  state.counters["start_ms"] = static_cast<double>(p[kStartSlot].longest) * 1e-6;
  state.counters["tick_mean_us"] = Mean(p[0]) * 1e-3;
  state.counters["tick_longest_ms"] = static_cast<double>(p[0].longest) * 1e-6;
  state.counters["commander_share_pct"] = layer > 0 ? commander / layer * 100 : 0;
  state.counters["battle_to_wall"] =
      stepTotal ? outcome.clock * 0.1 / (static_cast<double>(stepTotal) * 1e-9) : 0;
  state.counters["steps_over_25ms"] = static_cast<double>(std::count_if(
      outcome.stepNanos.begin(), outcome.stepNanos.end(), [](u64 n) { return n > 25'000'000; }));
}
BENCHMARK(BM_CommanderFifteenASide)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::RunBenchmarks(argc, argv, OpenRunnerInstallation);
}
