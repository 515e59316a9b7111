// Building the meeting engagement's units: the weapon-item table and both players' soldiers,
// vehicles and teams from their rosters (budget in a Release build: under 2 ms).
#include "app/app.h"
#include "core/random.h"
#include "data/battle.h"
#include "data/data.h"
#include "data/setup.h"
#include "sample_installation.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using bench_support::g_install;

bool OpenSampleInstallation() {
  return bench_support::OpenSampleInstallation() && Battle_InitGameData() == 1;
}

// Until the simulation makes the weapon-item table, one of the same form: every item
// free but the six standard ones.
std::vector<WeaponItem> g_ownItems;
void MakeItems(i16 count) {
  SOL_FreeWeaponItems();
  if (SOL_AllocWeaponItems(count) == 1 && g_weaponItems) return;
  g_ownItems.assign(static_cast<size_t>(count), WeaponItem{});
  for (i32 i = 0; i < count; ++i) {
    WeaponItem& item = g_ownItems[static_cast<size_t>(i)];
    item.index = static_cast<i16>(i);
    item.weaponType = 0xFFFFFFFFu;
    item.holder = item.crew = 0xFFFF;
    item.groundTile = 0xFFFFFFFFu;
    item.looseAmmoSlot = item.vehicle = 255;
    item.loadedAmmo = item.lastAmmoType = -1;
  }
  const u32 standard[6] = {55, 57, 58, 58, 22, 4};
  for (i32 i = 0; i < 6; ++i) g_ownItems[static_cast<size_t>(i)].weaponType = standard[i];
  g_weaponItems = g_ownItems.data();
  g_weaponItemCount = count;
}

void BM_BuildMeetingEngagementUnits(benchmark::State& state) {
  const std::string path = (g_install->game / "Data" / "Battles" / "VelmontMeeting").string();
  g_battleScenario = new BattleScenario;
  Battle_Recreate(&g_battle);
  if (Battle_LoadEngagement(path.c_str(), g_battle, true) != 1) {
    state.SkipWithError("the meeting engagement did not load");
    return;
  }
  RosterSet& rosters = g_battleScenario->GetRosterSet();
  BattleGroupRoster* roster[2] = {rosters.at(rosters.FirstRosterOfSide(0)),
                                  rosters.at(rosters.FirstRosterOfSide(1))};
  if (!roster[0] || !roster[1]) {
    state.SkipWithError("the meeting engagement has no roster for a side");
    return;
  }
  g_numSides = 2;
  i32 items = 3;
  for (const BattleGroupRoster* r : roster)
    items += 3 * (r->setup.soldierCount + 2 * r->setup.vehicleCount) + 2;
  i32 soldiers = 0;
  for (auto _ : state) {
    Rand_SetSeed(1);
    MakeItems(static_cast<i16>(items));
    for (u8 p = 0; p < 2; ++p) {
      const SideSupport& support = g_battle->mapBlock.support[p];
      SCN_SetupSides(p, &roster[p]->setup, static_cast<i32>(g_ammoChanceTable[roster[p]->ammoLevel & 3]),
                     support.planeCalls >= 1, support.casCalls >= 1);
    }
    soldiers = g_soldierCount[0] + g_soldierCount[1];
  }
  state.counters["soldiers"] = soldiers;
  state.counters["items"] = items;
  if (!g_ownItems.empty()) g_weaponItems = nullptr, g_weaponItemCount = 0;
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
