// Building the meeting engagement's units: the weapon-item table and both players' soldiers,
// vehicles and teams from their rosters (budget in a Release build: under 2 ms).
#include "app/app.h"
#include "core/random.h"
#include "data/data.h"
#include "data/units_setup.h"
#include "sample_installation.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using bench_support::g_install;

bool OpenSampleInstallation() {
  return bench_support::OpenSampleInstallation() && Battle_InitGameData() == 1;
}

void BM_BuildMeetingEngagementUnits(benchmark::State& state) {
  const std::string path = (g_install->game / "Data" / "Battles" / "VelmontMeeting").string();
  g_battleScenario = new BattleScenario;
  Battle_Recreate(&g_battle);
  units_test::SideRosters sides;
  if (Battle_LoadEngagement(path.c_str(), g_battle, true) != 1 ||
      !units_test::FindSideRosters(&sides)) {
    state.SkipWithError("the meeting engagement did not load with a roster for each side");
    return;
  }
  g_numSides = 2;
  for (auto _ : state) {
    Rand_SetSeed(1);
    units_test::MakeWeaponItems(sides);
    units_test::BuildSides(sides);
  }
  state.counters["soldiers"] = g_soldierCount[0] + g_soldierCount[1];
  state.counters["items"] = sides.items;
  SCN_ReleaseScenarioData();
  delete g_battleScenario;
  g_battleScenario = nullptr;
}
BENCHMARK(BM_BuildMeetingEngagementUnits)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  int code = 1;
  if (OpenSampleInstallation()) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    code = 0;
  }
  // The process ends without running static destructors, so the temporary installation
  // is removed here or never.
  g_install.reset();
  sys::exit_process(code);
}
