// Loading a scenario into a Battle with its body: the meeting engagement of the sample
// installation (budget in a Release build: under 5 ms).
#include "app/app.h"
#include "data/data.h"
#include "support/install_fixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<tqvm_test::Installation> g_install;

char* HeapText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The start-up's first steps and its game data, on a temporary installation of the
// sample data.
bool OpenSampleInstallation() {
  setenv("TQVM_DATA_DIR", TQVM_BENCH_DATA, 0);
  setenv("TQVM_DISPLAY", "headless", 1);
  std::string error;
  g_install = tqvm_test::MakeInstallationFromData(false, &error);
  if (!g_install || !sys::init()) return false;
  std::string home = sys::to_game_path(g_install->game.string()) + "\\";
  g_homeFolder = HeapText(home);
  g_driveRoot = HeapText("\\");
  Res_LoadLibrary();
  if (!sys::set_current_folder(home)) return false;
  File_InitVolumes();
  Path_InitDataFolders();
  return Battle_InitGameData() == 1;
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
