// The cost of one pass of the message pump when no message is waiting, on the SDL back
// end with SDL's dummy video driver (what a frame pays when nothing happens).
#include "app/app.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

sys::iptr QuietProc(sys::Window, u32, sys::uptr, sys::iptr) { return 0; }

void BM_PumpWithNoMessages(benchmark::State& state) {
  for (auto _ : state) App_PumpMessages();
}
BENCHMARK(BM_PumpWithNoMessages);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  unsetenv("TQVM_DISPLAY");
  if (!sys::init()) return 1;
  sys::register_window_class("Bench", QuietProc);
  g_mainWindow = sys::create_window("Bench", "Bench", 0, 0, 640, 480, false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
