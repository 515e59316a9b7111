// The battle step on the meeting engagement, its units where the set-up left them: calls
// of the step per second with the driver's slice size (budget in a Release build: 20,000
// or more).
#include "ai/ai.h"
#include "app/app.h"
#include "battle/battle.h"
#include "core/random.h"
#include "data/data.h"
#include "data/units_setup.h"
#include "front/front.h"
#include "net/net.h"
#include "sample_installation.h"
#include "sim/sim.h"
#include "view/view.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

// The simulation's own step, declared here as its topic header is private to it.
extern i32 g_clockStep;
extern u8 g_firstStepPending;
void COM_RunBattleStep(Battle* battle, u16 n);

namespace {

using bench_support::g_install;

bool OpenSampleInstallation() {
  return bench_support::OpenSampleInstallation() && Battle_InitGameData() == 1;
}

void BM_BattleStep(benchmark::State& state) {
  const std::string path = (g_install->game / "Data" / "Battles" / "VelmontMeeting").string();
  g_battleScenario = new BattleScenario;
  Battle_Recreate(&g_battle);
  units_test::SideRosters sides;
  if (Battle_LoadEngagement(path.c_str(), g_battle, true) != 1 ||
      !units_test::FindSideRosters(&sides)) {
    state.SkipWithError("the meeting engagement did not load with a roster for each side");
    return;
  }
  // The battle start loads the engagement's map before anyone steps on it.
  const std::string map =
      (g_install->game / "Maps" / (std::string(g_battleScenario->GetMapName()) + ".txt")).string();
  if (Map_LoadMapTileData(map.c_str()) != 1) {
    state.SkipWithError("the meeting engagement's map did not load");
    return;
  }
  GameState gameState{};
  g_gameState = &gameState;
  g_numSides = 2;
  Rand_SetSeed(1);
  units_test::MakeWeaponItems(sides);
  units_test::BuildSides(sides);
  const u16 n = static_cast<u16>(std::max(g_soldierCount[0], g_soldierCount[1]));
  g_battleClock = 0;
  g_clockStep = 5;
  g_firstStepPending = 1;
  g_battleSettingUp = 1;
  COM_RunBattleStep(g_battle, 0);
  g_firstStepPending = 0;
  // As in the game: no call lines kept.
  g_keepCallLines = false;
  for (auto _ : state) COM_RunBattleStep(g_battle, n);
  g_keepCallLines = true;
  state.SetItemsProcessed(state.iterations());
  state.counters["soldiers"] = g_soldierCount[0] + g_soldierCount[1];
  state.counters["clock"] = g_battleClock;
  SCN_ReleaseScenarioData();
  g_gameState = nullptr;
  delete g_battleScenario;
  g_battleScenario = nullptr;
}
BENCHMARK(BM_BattleStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { bench_support::RunBenchmarks(argc, argv, OpenSampleInstallation); }
