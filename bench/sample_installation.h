// For benchmarks that need the game's data: the start-up's first steps (home folder,
// resource library, volumes and data folders) on a temporary installation of the sample
// data, kept for the whole run.
#pragma once

#include "app/app.h"
#include "support/install_fixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace bench_support {

inline std::unique_ptr<tqvm_test::Installation> g_install;

inline char* HeapText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

inline bool OpenSampleInstallation() {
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

// Opens the installation, runs the benchmarks and ends the process. The process ends
// without running static destructors, so the temporary installation is removed here or
// never.
[[noreturn]] inline void RunBenchmarks(int argc, char** argv, bool (*open)()) {
  int code = 1;
  if (open()) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    code = 0;
  }
  g_install.reset();
  sys::exit_process(code);
}

}  // namespace bench_support
