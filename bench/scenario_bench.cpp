// Loading a scenario into a Battle with its body: the meeting engagement of the sample
// installation (budget in a Release build: under 5 ms).
#include "app/app.h"
#include "data/data.h"
#include "sample_installation.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using bench_support::g_install;

// The start-up's first steps and its game data.
bool OpenSampleInstallation() {
  return bench_support::OpenSampleInstallation() && Battle_InitGameData() == 1;
}

void BM_LoadMeetingEngagement(benchmark::State& state) {
  const std::string path = (g_install->game / "Data" / "Battles" / "VelmontMeeting").string();
  g_battleScenario = new BattleScenario;
  Battle_Recreate(&g_battle);
  for (auto _ : state) {
    if (Battle_LoadEngagement(path.c_str(), g_battle, true) != 1) {
      state.SkipWithError("the meeting engagement did not load");
      break;
    }
  }
  delete g_battleScenario;
  g_battleScenario = nullptr;
}
BENCHMARK(BM_LoadMeetingEngagement)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { bench_support::RunBenchmarks(argc, argv, OpenSampleInstallation); }
