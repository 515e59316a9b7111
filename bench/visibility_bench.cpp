// The visibility table of the sample battle map (30 x 20 cells, 180,000 bytes) built on the
// simulation by the batch rebuild: the line-of-sight checks it makes, beside the 4 x 600 x
// 599 = 1,437,600 of testing every ordered pair in every set; one pair test (both
// placements, the check, both lifts) timed over fixed pairs; the build against 1.2 x checks
// x that time and against 10 s; and whether the built file equals the kept
// data/maps/VelmontCrossing.los.
#include "ai/ai_world.h"  // the layer's internals, as its tests reach them
#include "data/data.h"
#include "sample_installation.h"
#include "support/install_fixture.h"
#include "tools/battle_runner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr double kBruteForceChecks = 4.0 * 600 * 599;
constexpr i32 kTimedPairs = 400;

AiSimImports g_real;
i64 g_checks = 0;
bool g_pairsTimed = false;
double g_pairSeconds = 0;     // one pair test
double g_timingSeconds = 0;   // what the timing itself took, left out of the build
Clock::time_point g_buildStart;

bool OpenRunnerInstallation() {
  setenv("TQVM_DATA_DIR", TQVM_BENCH_DATA, 0);
  std::string error;
  bench_support::g_install = tqvm_test::MakeInstallationFromData(false, &error);
  if (!bench_support::g_install || !BattleRunner_StartUp(bench_support::g_install->game.string(), &error)) {
    std::fprintf(stderr, "bench_visibility: %s\n", error.c_str());
    return false;
  }
  return true;
}

Team* Sample(i32 player, bool vehicle) {
  for (i32 i = 0; g_teams[player] && i < g_teamCount[player]; ++i) {
    Team* t = &g_teams[player][i];
    if (t->teamKind == 0xFFFFFFFFu) break;
    if ((t->teamKind >= 33 && t->teamKind <= 35) == vehicle) return t;
  }
  return nullptr;
}

// One pair test as the build makes it: the observer on its cell's sub-tile toward the
// target, the target on the opposite one, the check, both lifted.
void PairTest(Team* observer, Team* target, i32 ox, i32 oy, i32 tx, i32 ty) {
  AiLocation o, t, from, to;
  Ai_LocationSetCellOnly(&o, ox, oy);
  Ai_LocationSetCellOnly(&t, tx, ty);
  const u8 d = Ai_DirectionTo(&o, &t);
  Ai_LocationSetCell(&from, ox, oy, static_cast<i8>(d), 5, nullptr);
  Ai_LocationSetCell(&to, tx, ty, static_cast<i8>((d + 4) & 7), 5, nullptr);
  u32 reach = 0, far = 0, hindrance = 0;
  u8 reachSub = 0, farSub = 0;
  if (g_real.placeTeam(observer, static_cast<u32>(from.tileIndex), 5, 0)) {
    if (g_real.placeTeam(target, static_cast<u32>(to.tileIndex), 5, 0)) {
      g_real.checkLineOfSight(observer, target, nullptr, 1, 1, target->tile, target->subElement,
                              &reach, &reachSub, &far, &farSub, nullptr, &hindrance);
      g_real.liftTeam(target);
    }
    g_real.liftTeam(observer);
  }
}

// The first pump comes before the first row, with the map loaded and the sample teams
// made: the pairs are timed there, fixed cells two or more apart.
void TimePairsOnce() {
  if (g_pairsTimed) return;
  g_pairsTimed = true;
  const Clock::time_point start = Clock::now();
  Team* foot0 = Sample(0, false);
  Team* foot1 = Sample(1, false);
  i32 n = 0;
  if (foot0 && foot1 && g_aiGridWidth > 0) {
    const i32 cells = g_aiGridWidth * g_aiGridHeight;
    for (i32 i = 0; n < kTimedPairs; ++i) {
      const i32 a = (i * 7) % cells, b = (i * 13 + 5) % cells;
      const i32 ax = a % g_aiGridWidth, ay = a / g_aiGridWidth;
      const i32 bx = b % g_aiGridWidth, by = b / g_aiGridWidth;
      if (std::max(std::abs(ax - bx), std::abs(ay - by)) < 2) continue;
      PairTest(foot0, foot1, ax, ay, bx, by);
      ++n;
    }
  }
  const Clock::time_point end = Clock::now();
  g_timingSeconds = std::chrono::duration<double>(end - start).count();
  g_pairSeconds = n > 0 ? g_timingSeconds / n : 0;
  g_buildStart = end;
}

void BM_BattleMapVisibilityBuild(benchmark::State& state) {
  const fs::path game = bench_support::g_install->game;
  double buildSeconds = 0;
  i32 failed = 0;
  for (auto _ : state) {
    tqvm_test::WriteFile(game / "LOS.txt", "VelmontCrossing\r\n");
    Ai_UseSimulation();
    g_real = g_aiSim;
    g_checks = 0;
    g_pairsTimed = false;
    g_aiSim.checkLineOfSight = [](Team* a, Team* b, Soldier* s, u8 m, u8 k, u32 tile, u8 sub,
                                  u32* rt, u8* rs, u32* ft, u8* fs, u32* tiles, u32* h) {
      ++g_checks;
      return g_real.checkLineOfSight(a, b, s, m, k, tile, sub, rt, rs, ft, fs, tiles, h);
    };
    g_aiSim.pumpDuringStep = [] {
      if (!g_pairsTimed && g_aiCells) TimePairsOnce();
      g_real.pumpDuringStep();
    };
    failed = Battle_LosBatchTool(nullptr);
    buildSeconds = std::chrono::duration<double>(Clock::now() - g_buildStart).count();
    Ai_UseSimulation();
  }
  const std::string built = tqvm_test::ReadFile(game / "Maps" / "VelmontCrossing.los");
  const std::string kept =
      tqvm_test::ReadFile(fs::path(TQVM_BENCH_DATA) / "maps" / "VelmontCrossing.los");
  const double bound = 1.2 * static_cast<double>(g_checks) * g_pairSeconds;
  state.counters["maps_failed"] = failed;
  state.counters["los_checks"] = static_cast<double>(g_checks);
  state.counters["brute_force_checks"] = kBruteForceChecks;
  state.counters["checks_below_brute_force"] = g_checks < kBruteForceChecks;
  state.counters["pair_test_us"] = g_pairSeconds * 1e6;
  state.counters["build_s"] = buildSeconds;
  state.counters["bound_s"] = bound;
  state.counters["build_within_bound"] = buildSeconds <= bound;
  state.counters["build_within_10s"] = buildSeconds <= 10;
  state.counters["file_bytes"] = static_cast<double>(built.size());
  state.counters["file_equals_kept"] = !built.empty() && built == kept;
  if (built != kept) state.SkipWithError("the built VelmontCrossing.los differs from data/maps'");
}
BENCHMARK(BM_BattleMapVisibilityBuild)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { bench_support::RunBenchmarks(argc, argv, OpenRunnerInstallation); }
