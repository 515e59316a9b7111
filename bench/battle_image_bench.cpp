// Writing and reading a battle image whose map-change log is full (2000 changes), to and
// from a temporary file. Budget in a Release build: each under 5 ms.
#include "data/data.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kFullLog = 2000;

Battle* FullBattle() {
  Battle* battle = nullptr;
  Battle_Recreate(&battle);
  battle->mapChangeLog = new MapChange[kFullLog]();
  // The first field runs from 0 to 1999 while the others repeat, so no two entries are equal.
  for (int i = 0; i < kFullLog; ++i)
    battle->mapChangeLog[i] = MapChange{static_cast<u32>(i), 3, 9, 255, 32, -1};
  battle->mapChangeCount = kFullLog;
  battle->holderCodes = new u8[16]();
  return battle;
}

void Free(Battle* battle) {
  // Must come before the delete, as it works on the battle object that the delete gives back.
  Battle_Destroy(battle);
  delete battle;
}

void BM_WriteBattleImage(benchmark::State& state) {
  Battle* battle = FullBattle();
  std::FILE* file = std::tmpfile();
  for (auto _ : state) {
    // Each pass overwrites the same image, so the file does not grow with the iteration count.
    std::rewind(file);
    if (!Battle_WriteBattleImage(battle, file, true)) state.SkipWithError("write failed");
    // Inside the timed loop, so that handing the stream's buffered bytes to the system counts
    // towards the write.
    std::fflush(file);
  }
  std::fclose(file);
  Free(battle);
}
BENCHMARK(BM_WriteBattleImage)->Unit(benchmark::kMillisecond);

void BM_ReadBattleImage(benchmark::State& state) {
  Battle* battle = FullBattle();
  std::FILE* file = std::tmpfile();
  // Written once, ahead of the timed loop, so only reading is measured.
  Battle_WriteBattleImage(battle, file, true);
  std::fflush(file);
  for (auto _ : state) {
    // Without this the second pass would start reading where the first one stopped.
    std::rewind(file);
    if (!Battle_ReadBattleImage(battle, file)) state.SkipWithError("read failed");
  }
  std::fclose(file);
  Free(battle);
}
BENCHMARK(BM_ReadBattleImage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
