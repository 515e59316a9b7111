// A headless start to the first screen and an orderly shutdown, timed as a whole
// process: the budget is 200 ms in a Release build.
#include "support/install_fixture.h"
#include "support/run_program.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_StartAndShutDown(benchmark::State& state) {
  setenv("TQVM_PROGRAM", TQVM_BENCH_PROGRAM, 0);
  setenv("TQVM_DATA_DIR", TQVM_BENCH_DATA, 0);
  std::string error;
  auto inst = tqvm_test::MakeInstallationFromData(true, &error);
  if (!inst) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    tqvm_test::RunResult r = tqvm_test::RunProgram(*inst, {.script = "close\n"});
    if (r.exitCode != 0) {
      state.SkipWithError(("exit code " + std::to_string(r.exitCode) + ": " + r.output).c_str());
      return;
    }
  }
}
BENCHMARK(BM_StartAndShutDown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
