// The soldiers' decisions on the sample meeting engagement, its units placed facing each
// other on the map: a rifleman's hands turn with three enemy teams in his team's contact
// table (budget 20 us), and the worst step, where every soldier's two records and every
// team fall due at once (budget 0.5 ms). Counts the heap allocations of the hands turn.
#include "meeting_bench.h"

#include "allocation_count.h"

#include <benchmark/benchmark.h>

namespace {

using bench_support::g_allocations;

constexpr u32 kRedecideBit = 1u << 23;

using Meeting = bench_support::MeetingBattle;

// The first soldier of player 0 who holds a rifle team's weapon in slot 0.
Soldier* FindRifleman() {
  for (i32 i = 0; i < g_soldierCount[0]; ++i) {
    Soldier& s = g_soldiers[0][i];
    if (s.soldierType == 255 || s.team < 0 || s.weaponSlots[0] < 0) continue;
    if (g_teams[0][s.team].teamKind == 7) return &s;
  }
  return nullptr;
}

// Three of player 1's teams in sight of the team, the nearest first.
void FillContacts(const Team& team) {
  TeamContactRecord& record = g_teamContacts[0][team.index];
  TeamContactEntry* entries = record.entries[1];
  i32 filled = 0;
  for (i32 t = 0; t < g_teamCount[1] && filled < 3; ++t) {
    const Team& enemy = g_teams[1][t];
    if (enemy.teamType == -1 || enemy.vehicle != 255) continue;
    TeamContactEntry& e = entries[t];
    e.distance = Map_PositionDistance(static_cast<i32>(team.tile), static_cast<i8>(team.subElement),
                                      static_cast<i32>(enemy.tile),
                                      static_cast<i8>(enemy.subElement), 0);
    e.direction = 2;
    e.value = 20 + 10 * filled;
    e.inSight = 1;
    e.known = 1;
    if (filled == 0) {
      record.nearestTeam = record.nearestInSightTeam = record.nearestKnownTeam =
          static_cast<i16>(t);
      record.nearestPlayer = record.nearestInSightPlayer = record.nearestKnownPlayer = 1;
    }
    ++filled;
  }
}

void BM_HandsTurn(benchmark::State& state) {
  Meeting meeting(state, true, 1);
  if (!meeting.ok()) return;
  Soldier* rifleman = FindRifleman();
  if (!rifleman || !g_teamContacts[0]) {
    state.SkipWithError("no rifleman or no contact tables");
    return;
  }
  FillContacts(g_teams[0][rifleman->team]);
  g_keepCallLines = false;
  const Soldier before = *rifleman;
  const long allocations = g_allocations.load();
  for (auto _ : state) {
    // Every turn from the same state, so that each makes the same choice.
    *rifleman = before;
    Rand_SetSeed(1);
    SOL_SoldierThink(rifleman, 1);
    benchmark::DoNotOptimize(rifleman->handAction);
  }
  bench_support::CheckNoAllocation(state, allocations, "the hands turn allocated");
  g_keepCallLines = true;
  state.counters["handCode"] = rifleman->handAction.code;
  state.counters["fireStatus"] = rifleman->fireStatus;
}
BENCHMARK(BM_HandsTurn)->Unit(benchmark::kMicrosecond);

// Every live soldier's two records due now and every team asked to decide again.
void MakeEverythingDue() {
  for (i32 p = 0; p < 2; ++p) {
    for (i32 i = 0; i < g_soldierCount[p]; ++i) {
      Soldier& s = g_soldiers[p][i];
      s.legAction.elapsed = s.legAction.duration;
      s.handAction.elapsed = s.handAction.duration;
    }
    for (i32 t = 0; t < g_teamCount[p]; ++t) g_teams[p][t].stressWord |= kRedecideBit;
  }
}

void BM_WorstStep(benchmark::State& state) {
  Meeting meeting(state, true, 1);
  if (!meeting.ok()) return;
  g_keepCallLines = false;
  for (auto _ : state) {
    MakeEverythingDue();
    COM_RunBattleStep(g_battle, meeting.n());
  }
  g_keepCallLines = true;
  state.counters["soldiers"] = g_soldierCount[0] + g_soldierCount[1];
  state.counters["clock"] = g_battleClock;
}
BENCHMARK(BM_WorstStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::RunBenchmarks(argc, argv, bench_support::OpenMeetingInstallation);
}
