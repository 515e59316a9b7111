// Loading the sample data: the type tables (budget with the battle map: 50 ms in a
// Release build).
#include "app/app.h"
#include "data/data.h"
#include "support/install_fixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

std::unique_ptr<tqvm_test::Installation> g_install;

char* HeapText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The start-up's first steps, on a temporary installation of the sample data.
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
  return true;
}

void BM_LoadSampleTables(benchmark::State& state) {
  for (auto _ : state) {
    Tbl_LoadDataTables();
    Tbl_FreeDataTables();
  }
}
BENCHMARK(BM_LoadSampleTables)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!OpenSampleInstallation()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  sys::exit_process(0);
}
