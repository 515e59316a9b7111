// The strategic grid's cell data over the sample battle map (90 x 60 tiles, 30 x 20
// cells), once on the strategic layer's test double of the simulation (budget: 20 ms) and
// once on the simulation's own terrain queries (budget: 0.5 s). Reports the terrain
// queries made: at most 4,504 neighbour links x 36 + 600 cells x 135 = 243,144.
// The strategic tick on a 30 x 20-cell world of the double: the review of 40 units and one
// goal step, no route search (budget: median 10 us a tick).
// Route legs on the battle map's grid with cell data from the simulation: 1,000 seeded
// start and goal cells 5 to 29 cells apart, a foot unit at caution 2 (budget: mean 0.5 ms a
// leg, none over 10 ms, 2 us per cell node made); whole searches from the north-west to the
// south-east cell, smoothing included, for a foot unit and two vehicle task types (budget:
// 5 ms each).

// The cells' threat values on the sample meeting engagement's map and teams, on the
// simulation: 40 known units with the map's visibility table (budget: 2 ms), and with every
// cell in view of every other, where each unit queries its fire on every cell.
// One call of the candidate rating on the same battle: 20 units a side, every team in sight
// of every enemy team and every cell's fire marked, a manoeuvring unit with 25 candidates
// of which the call rates 12 (budget: 5 ms).
// A group's route to a target walled in by a block of impassable tiles on a 90 x 60-tile
// world of the double: every tile the target is pulled back costs a whole failed search
// (the commander's step, 20 ms at most; reported, the retry rule stays).
#include "meeting_bench.h"

#include "ai/ai.h"
#include "ai/ai_world.h"
#include "ai/sim_double.h"
#include "app/app.h"
#include "data/data.h"
#include "sample_installation.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

// The strategic layer's own grid operations, declared here as its local header is private
// to it.
extern i32 g_aiGridWidth;
extern i32 g_aiGridHeight;
extern u64 g_aiCellDataQueries;
void Ai_ComputeCellData();
void Ai_FreeStrategicGrid();

namespace {

constexpr u64 kQueryBound = 4504u * 36u + 600u * 135u;

void ComputeCellData(benchmark::State& state, bool onDouble) {
  Tbl_LoadDataTables();
  const std::string map = std::string(Path_GetBuffer(1)) + "VelmontCrossing";
  Map_LoadMapTileData((map + ".txt").c_str());
  std::unique_ptr<SimDoubleScope> scope;
  if (onDouble) scope = std::make_unique<SimDoubleScope>();
  if (!Ai_LoadStrategicGrid(map.c_str()) || g_aiGridWidth != 30 || g_aiGridHeight != 20) {
    state.SkipWithError("the grid of the battle map is not 30 x 20 cells");
  } else {
    for (auto _ : state) {
      Ai_ComputeCellData();
      benchmark::ClobberMemory();
    }
    state.counters["queries"] = static_cast<double>(g_aiCellDataQueries);
    if (g_aiCellDataQueries > kQueryBound) state.SkipWithError("more terrain queries than allowed");
  }
  Ai_FreeStrategicGrid();
  scope.reset();
  Map_FreeMapTiles();
  Tbl_FreeDataTables();
}

void BM_CellDataOnDouble(benchmark::State& state) { ComputeCellData(state, true); }
void BM_CellDataOnSimulation(benchmark::State& state) { ComputeCellData(state, false); }

BENCHMARK(BM_CellDataOnDouble)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellDataOnSimulation)->Unit(benchmark::kMillisecond);

u64 WallNanos() {
  return static_cast<u64>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
}

void BM_TickReviewOfFortyUnits(benchmark::State& state) {
  AiWorld world(90, 60);
  std::vector<AiUnit*> sides[2];
  for (i32 i = 0; i < 40; ++i) {
    const u8 side = static_cast<u8>(i % 2);
    const i32 n = i / 2;
    AiUnit* u = world.AddUnitAt(side, 4 + (n % 10) * 8, side * 30 + 5 + (n / 10) * 8, 1);
    if (!u) {
      state.SkipWithError("no AI unit was made");
      return;
    }
    u->controlMode = 0;
    SAI_AssignUnitGoal(u, SAI_GoalDefend(u, 2, 0, 3000));
    u->controlMode = 0;
    u->taskGoal = SAI_GoalDefend(u, 2, 0, 1000);
    if (!u->goal || !u->taskGoal) {
      state.SkipWithError("no goal was made");
      return;
    }
    u->taskGoal->flags &= ~AIG_ORDER_PENDING;
    sides[side].push_back(u);
  }
  world.sim().tracing = false;
  world.sim().clock = 1000;
  std::vector<u64> ticks;
  ticks.reserve(static_cast<size_t>(state.max_iterations));
  size_t next[2] = {0, 0};
  u64 steps = 0;
  for (auto _ : state) {
    // One unit of the side whose turn it is has finished its task: the tick steps it.
    const u8 side = g_aiTurnSide & 1;
    AiUnit* u = sides[side][next[side]++ % sides[side].size()];
    SAI_FreeGoal(u->taskGoal);
    u->taskGoal = nullptr;
    for (AiUnit* v : sides[side]) v->flags &= ~AIU_STEPPED;
    world.sim().clock += 5;
    const u64 begin = WallNanos();
    SAI_Tick(1);
    const u64 end = WallNanos();
    ticks.push_back(end - begin);
    state.SetIterationTime(static_cast<double>(end - begin) * 1e-9);
    if (u->taskGoal) {
      u->taskGoal->flags &= ~AIG_ORDER_PENDING;
      ++steps;
    }
  }
  std::sort(ticks.begin(), ticks.end());
  state.counters["tick_median_us"] = static_cast<double>(ticks[ticks.size() / 2]) * 1e-3;
  state.counters["tick_mean_us"] =
      static_cast<double>(std::accumulate(ticks.begin(), ticks.end(), u64{0})) / ticks.size() *
      1e-3;
  state.counters["tick_max_us"] = static_cast<double>(ticks.back()) * 1e-3;
  state.counters["goal_steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_TickReviewOfFortyUnits)->Iterations(10000)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

// The battle map with the simulation's terrain and the strategic cells over it, their data
// from the simulation; the searches read nothing else of the grid, so the visibility sets
// stay unbuilt. False when it cannot be had.
bool LoadBattleGrid(benchmark::State& state) {
  Tbl_LoadDataTables();
  const std::string map = std::string(Path_GetBuffer(1)) + "VelmontCrossing";
  Map_LoadMapTileData((map + ".txt").c_str());
  Ai_FreeStrategicGrid();
  const i32 width = g_mapWidth / 3, height = g_mapHeight / 3;
  g_aiCells = static_cast<AiCell*>(
      std::calloc(static_cast<size_t>(std::max(width * height, 1)), sizeof(AiCell)));
  if (!g_aiCells || width != 30 || height != 20) {
    state.SkipWithError("the grid of the battle map is not 30 x 20 cells");
    return false;
  }
  g_aiGridWidth = width;
  g_aiGridHeight = height;
  Ai_ComputeCellData();
  return true;
}

void FreeBattleGrid() {
  Ai_FreeStrategicGrid();
  Map_FreeMapTiles();
  Tbl_FreeDataTables();
}

AiLocation CellCentre(i32 cellX, i32 cellY) {
  AiLocation l{};
  Ai_LocationInitTile(&l, cellX * 3 + 1, cellY * 3 + 1, 5, nullptr);
  return l;
}

void BM_RouteLegsOnBattleMap(benchmark::State& state) {
  if (!LoadBattleGrid(state)) {
    FreeBattleGrid();
    return;
  }
  // A fixed set of pairs from a small generator of its own, so that the set does not move
  // with the game's.
  u32 seed = 12345;
  auto next = [&seed](u32 n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  struct Pair {
    AiLocation start, goal;
  };
  std::vector<Pair> pairs;
  while (pairs.size() < 1000) {
    const i32 ax = static_cast<i32>(next(30)), ay = static_cast<i32>(next(20));
    const i32 bx = static_cast<i32>(next(30)), by = static_cast<i32>(next(20));
    const i32 d = std::max(std::abs(ax - bx), std::abs(ay - by));
    if (d < 5 || d > 30) continue;
    pairs.push_back({CellCentre(ax, ay), CellCentre(bx, by)});
  }
  const u8 taskType = 1;
  const u8 moverClass = static_cast<u8>(Ai_MoverClass(taskType));
  u8* allowed = Ai_NewCellBitSet();
  std::vector<u64> legs;
  u64 nodes = 0, total = 0;
  i32 found = 0;
  for (auto _ : state) {
    legs.clear();
    nodes = total = 0;
    found = 0;
    for (const Pair& p : pairs) {
      const u64 before = g_routeSearchNodes;
      const u64 begin = WallNanos();
      RouteRequest* r = SAI_NewRouteRequest(&p.start, 2, allowed, 0, moverClass, taskType,
                                            &p.goal, nullptr, 0);
      found += SAI_SearchRoute(r) ? 1 : 0;
      Ai_FreeRouteRequest(r, true);
      const u64 end = WallNanos();
      legs.push_back(end - begin);
      total += end - begin;
      nodes += g_routeSearchNodes - before;
    }
  }
  Ai_FreeCellBitSet(allowed);
  const double meanMs = static_cast<double>(total) / legs.size() * 1e-6;
  const double maxMs = static_cast<double>(*std::max_element(legs.begin(), legs.end())) * 1e-6;
  const double nsPerNode = nodes ? static_cast<double>(total) / static_cast<double>(nodes) : 0;
  state.counters["leg_mean_ms"] = meanMs;
  state.counters["leg_max_ms"] = maxMs;
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["ns_per_node"] = nsPerNode;
  state.counters["found"] = found;
  if (meanMs > 0.5 || maxMs > 10.0 || nsPerNode > 2000.0) {
    static char text[160];
    std::snprintf(text, sizeof text,
                  "route legs over their budget: mean %.3f ms, max %.3f ms, %.0f ns a node "
                  "(%llu nodes, %d found)",
                  meanMs, maxMs, nsPerNode, static_cast<unsigned long long>(nodes), found);
    state.SkipWithError(text);
  }
  FreeBattleGrid();
}
BENCHMARK(BM_RouteLegsOnBattleMap)->Iterations(3)->Unit(benchmark::kMillisecond);

void WholeRoute(benchmark::State& state, u8 taskType) {
  if (!LoadBattleGrid(state)) {
    FreeBattleGrid();
    return;
  }
  AiLocation start = CellCentre(0, 0);
  AiLocation goal = CellCentre(29, 19);
  u64 longest = 0;
  i32 length = 0;
  for (auto _ : state) {
    const u64 begin = WallNanos();
    AiLocation* route = SAI_FindRoute(&start, &goal, 0, taskType, 2);
    const u64 end = WallNanos();
    state.SetIterationTime(static_cast<double>(end - begin) * 1e-9);
    longest = std::max(longest, end - begin);
    length = 0;
    for (const AiLocation* l = route; l; l = l->next) ++length;
    Ai_LocationFreeChain(route);
    delete route;
  }
  state.counters["max_ms"] = static_cast<double>(longest) * 1e-6;
  state.counters["locations"] = length;
  if (length == 0) state.SkipWithError("no route was found");
  if (longest > 5'000'000) state.SkipWithError("a whole route over 5 ms");
  FreeBattleGrid();
}

void BM_WholeRouteFoot(benchmark::State& state) { WholeRoute(state, 1); }
void BM_WholeRouteVehicle8(benchmark::State& state) { WholeRoute(state, 8); }
void BM_WholeRouteVehicle12(benchmark::State& state) { WholeRoute(state, 12); }
BENCHMARK(BM_WholeRouteFoot)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRouteVehicle8)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRouteVehicle12)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every cell sees every cell for either kind of observer and target: the most work the
// threat values can take.
void SeeEverything() {
  const i32 bytes = Ai_CellBitSetBytes();
  for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i)
    for (auto& row : g_aiCells[i].visibility)
      for (u8* set : row)
        if (set) std::fill(set, set + bytes, u8{0xFF});
}

// 20 real units a side in contact, spread over the side's half of the grid (columns 1, 4
// .. 28, two rows), each on one of the meeting's teams in turn, so that every query of its
// fire goes through real soldiers and weapons.
i32 MakeKnownUnits(i32 perSide) {
  i32 made = 0;
  for (u8 side = 0; side < 2; ++side) {
    std::vector<Team*> teams;
    for (i32 i = 0; i < g_teamCount[side]; ++i)
      if (g_teams[side][i].memberCount > 0) teams.push_back(&g_teams[side][i]);
    for (i32 i = 0; !teams.empty() && i < perSide; ++i) {
      Team* team = teams[static_cast<size_t>(i) % teams.size()];
      const TeamType* type = team->teamType >= 0 && team->teamType < g_teamTypeCount[side]
                                 ? &g_teamTypes[side][team->teamType]
                                 : nullptr;
      const u8 taskType = static_cast<u8>(
          type && type->teamClass >= 0 && type->teamClass <= 20 ? type->teamClass : 1);
      AiLocation place;
      Ai_LocationInitCell(&place, 1 + (i % 10) * 3, (side == 0 ? 3 : 14) + (i / 10) * 2, -1, 5,
                          nullptr);
      AiUnit* u = Ai_NewUnit("unit", side, side, &place, team, 1, taskType, 0);
      if (!u) continue;
      u->senseFlags |= AIS_IN_CONTACT;
      ++made;
    }
  }
  return made;
}

bool AnyCellSeesAnother() {
  const i32 bytes = Ai_CellBitSetBytes();
  for (i32 i = 0; i < g_aiGridWidth * g_aiGridHeight; ++i)
    for (auto& row : g_aiCells[i].visibility)
      for (const u8* set : row)
        if (set && std::any_of(set, set + bytes, [](u8 b) { return b != 0; })) return true;
  return false;
}

// The game data the meeting needs; the cell data's benchmarks free the tables after them.
bool GameDataLoaded() {
  if (Battle_InitGameData() != 1) return false;
  return g_teamTypes[0] || Tbl_LoadDataTables() == 1;
}

// Argument 0: the map's own visibility table (budget 2 ms); 1: every cell in view of every
// other, the most the update can be asked to do.
void BM_GridOccupancyFortyKnownUnits(benchmark::State& state) {
  if (!GameDataLoaded()) {
    state.SkipWithError("the game data did not load");
    return;
  }
  bench_support::MeetingBattle meeting(state, true, 5);
  if (!meeting.ok()) return;
  const std::string map = std::string(Path_GetBuffer(1)) + g_battleScenario->GetMapName();
  // Without a table (none installed, and none could be built from the meeting's teams)
  // the grid still stands, its cells seeing nothing.
  const bool table = Ai_LoadStrategicGrid(map.c_str());
  if (!g_aiCells || g_aiGridWidth != 30 || g_aiGridHeight != 20) {
    state.SkipWithError("the grid of the battle map is not 30 x 20 cells");
    SAI_ResetForBattle();
    return;
  }
  if (state.range(0) == 1) {
    SeeEverything();
  } else if (!table || !AnyCellSeesAnother()) {
    state.SkipWithError("the battle map has no visibility table");
    SAI_ResetForBattle();
    return;
  }
  if (MakeKnownUnits(20) != 40) {
    state.SkipWithError("the meeting did not give 40 known units");
    SAI_ResetForBattle();
    return;
  }
  u64 worst = 0;
  for (auto _ : state) {
    const u64 begin = WallNanos();
    Ai_UpdateGridOccupancy();
    const u64 end = WallNanos();
    worst = std::max(worst, end - begin);
    state.SetIterationTime(static_cast<double>(end - begin) * 1e-9);
    benchmark::ClobberMemory();
  }
  state.counters["worst_ms"] = static_cast<double>(worst) * 1e-6;
  SAI_ResetForBattle();
}
BENCHMARK(BM_GridOccupancyFortyKnownUnits)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);


// Every team in sight of every enemy team, known; every cell's fire marked both ways.
void EveryoneEngaged() {
  for (i32 p = 0; p < 2; ++p) {
    if (!g_teamContacts[p]) continue;
    for (i32 i = 0; i < g_teamCount[p]; ++i) {
      TeamContactEntry* entries = g_teamContacts[p][i].entries[1 - p];
      if (!entries) continue;
      for (i32 j = 0; j < g_teamCount[1 - p]; ++j) entries[j].inSight = entries[j].known = 1;
    }
  }
  for (i32 x = 0; x < g_aiGridWidth; ++x)
    for (i32 y = 0; y < g_aiGridHeight; ++y) {
      AiLocation cell;
      Ai_LocationInitCell(&cell, x, y, -1, 5, nullptr);
      for (i32 side = 0; side < 2; ++side) Ai_SetAllFireDirs(side, &cell, 3);
    }
}

void BM_RateTwelveCandidates(benchmark::State& state) {
  if (!GameDataLoaded()) {
    state.SkipWithError("the game data did not load");
    return;
  }
  bench_support::MeetingBattle meeting(state, true, 5);
  if (!meeting.ok()) return;
  const std::string map = std::string(Path_GetBuffer(1)) + g_battleScenario->GetMapName();
  Ai_LoadStrategicGrid(map.c_str());  // its table or none: every cell sees all below
  if (!g_aiCells || g_aiGridWidth != 30 || g_aiGridHeight != 20) {
    state.SkipWithError("the grid of the battle map is not 30 x 20 cells");
    SAI_ResetForBattle();
    return;
  }
  SeeEverything();
  EveryoneEngaged();
  if (MakeKnownUnits(20) != 40) {
    state.SkipWithError("the meeting did not give 40 units");
    SAI_ResetForBattle();
    return;
  }
  // The first unit of side 0 manoeuvres; its candidates are the 5 x 5 cells around it.
  AiUnit* unit = g_aiSideUnits[0];
  AiGoal* goal = SAI_NewGoal(unit, GOAL_MANOEUVRE);
  if (!goal) {
    state.SkipWithError("no manoeuvre goal was made");
    SAI_ResetForBattle();
    return;
  }
  unit->goal = goal;
  goal->attitude = 1;
  const i32 x = unit->location->cellX, y = unit->location->cellY;
  goal->candidates = SAI_BuildCandidateList(std::max(x - 2, 0), std::max(y - 2, 0),
                                            std::min(x + 2, g_aiGridWidth - 1),
                                            std::min(y + 2, g_aiGridHeight - 1));
  if (Ai_CountCandidates(goal->candidates) <= 12) {
    state.SkipWithError("fewer than 13 candidates");
    SAI_ResetForBattle();
    return;
  }
  u64 worst = 0;
  bool stopped = true;
  for (auto _ : state) {
    for (AiCandidate* c = goal->candidates; c; c = c->next) c->score = c->baseScore = 0;
    goal->ratingCursor = nullptr;
    const u64 begin = WallNanos();
    const bool done = SAI_RateCandidateTargets(unit);
    const u64 end = WallNanos();
    stopped = stopped && !done && goal->ratingCursor;
    worst = std::max(worst, end - begin);
    state.SetIterationTime(static_cast<double>(end - begin) * 1e-9);
  }
  if (!stopped) state.SkipWithError("the call did not stop after 12 candidates");
  state.counters["worst_ms"] = static_cast<double>(worst) * 1e-6;
  SAI_ResetForBattle();
}
BENCHMARK(BM_RateTwelveCandidates)->Iterations(50)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void BM_GroupRouteToAWalledInTarget(benchmark::State& state) {
  AiWorld world(90, 60);
  // A block of 11 x 11 impassable tiles at the far corner with the target at its middle:
  // pulled diagonally toward the group, it leaves the block after six tiles.
  for (i32 x = 70; x <= 80; ++x)
    for (i32 y = 40; y <= 50; ++y) world.sim().tileCostAt[world.Tile(x, y)] = 0;
  Ai_ComputeCellData();
  world.sim().tracing = false;
  AiCommander& c = g_aiCommander;
  c.aiSide = 0;
  c.enemySide = 1;
  AiGroup& group = c.groups[0][1];
  AiLocation centre, target;
  Ai_LocationInit(&centre);
  Ai_LocationInit(&target);
  Ai_LocationSetTile(&centre, 5, 5, 5, nullptr);
  Ai_LocationSetTile(&target, 75, 45, 5, nullptr);
  i32 pulls = 0;
  bool found = true;
  for (auto _ : state) {
    Ai_LocationCopyInit(&group.centre, &centre);
    Ai_FreeLocation(group.target);
    group.target = Ai_NewLocationCopy(&target);
    group.mission = 4;
    group.activeMission = 4;
    const u64 begin = WallNanos();
    found = SAI_GroupPlanRoute(&group) && found;
    const u64 end = WallNanos();
    state.SetIterationTime(static_cast<double>(end - begin) * 1e-9);
    pulls = group.target ? std::max(std::abs(group.target->tileX - 75), std::abs(group.target->tileY - 45)) : -1;
    Ai_FreeLocation(group.route);
    Ai_FreeLocation(group.stepTarget);
    group.route = group.routeNext = group.stepTarget = nullptr;
  }
  if (!found) state.SkipWithError("no route was found");
  state.counters["tiles_pulled"] = pulls;
  Ai_FreeLocation(group.target);
  group.target = nullptr;
  SAI_ResetForBattle();
}
BENCHMARK(BM_GroupRouteToAWalledInTarget)->Iterations(10)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::RunBenchmarks(argc, argv, bench_support::OpenSampleInstallation);
}
