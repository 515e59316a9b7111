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

// The simulation's own query, declared here as its topic header is private to it.
void TAI_TeamFirepowerByRange(Team* team, u32 mode, u16 out[6]);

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

// The team work of one periodic update over every team of the meeting engagement:
// totals, morale and the firepower by range against soft and armoured targets.
void BM_PeriodicTeamWork(benchmark::State& state) {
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
  Rand_SetSeed(1);
  units_test::MakeWeaponItems(sides);
  units_test::BuildSides(sides);
  i32 teams = 0;
  for (auto _ : state) {
    teams = 0;
    u16 grades[6];
    for (i32 p = 0; p < 2; ++p) {
      for (i32 i = 0; i < g_teamCount[p]; ++i) {
        Team* team = &g_teams[p][i];
        if (team->teamType == -1) continue;
        TAI_UpdateTeamTotals(team);
        TAI_UpdateTeamMorale(team);
        TAI_TeamFirepowerByRange(team, 0, grades);
        TAI_TeamFirepowerByRange(team, 1, grades);
        benchmark::DoNotOptimize(grades);
        ++teams;
      }
    }
  }
  state.counters["teams"] = teams;
  SCN_ReleaseScenarioData();
  delete g_battleScenario;
  g_battleScenario = nullptr;
}
BENCHMARK(BM_PeriodicTeamWork)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { bench_support::RunBenchmarks(argc, argv, OpenSampleInstallation); }
