// The team pass of a team of the meeting engagement on its map that has a Move order and
// meets its first contact (budget 10 us): at first sight of a distant enemy the own
// decision looks and the moving handler starts the move; in contact the own decision
// reacts (report, cover search, message) and the team defends. Counts the heap allocations made meanwhile.
#include "app/app.h"
#include "core/random.h"
#include "data/data.h"
#include "data/units_setup.h"
#include "front/front.h"
#include "meeting_bench.h"
#include "sim/sim.h"

#include "allocation_count.h"

#include <benchmark/benchmark.h>

#include <string>

// The simulation's own pass and set-up step, declared here as their topic headers are
// private to it.
u8 TAI_TeamThink(Battle* battle, Team* team);
void TAI_UpdateTeamPosition(Team* team);
extern i32 g_clockStep;
extern u8 g_firstStepPending;
void COM_RunBattleStep(Battle* battle, u16 n);

namespace {

using bench_support::g_allocations;

// The team where the placement would put it, its members on the team tile's elements.
void Place(Team& team, u32 tile) {
  team.tile = team.goalTile = tile;
  team.subElement = team.goalSubElement = 5;
  i32 member = 0;
  for (u16 m : team.members) {
    if (m == 0xFFFF || m >= g_soldierCount[team.player]) continue;
    Soldier& s = g_soldiers[team.player][m];
    s.tile = s.destTile = tile;
    s.subElement = s.destSubElement = static_cast<u8>((member++ * 5) % 16);
  }
  TAI_UpdateTeamPosition(&team);
}

void BM_TeamThink(benchmark::State& state) {
  bench_support::MeetingBattle meeting(state, false, 5);
  if (!meeting.ok()) return;
  g_battleClock = 100;

  if (!g_teamContacts[0]) COM_AllocTeamContactTables();
  // Player 0's first team in the middle of the map, player 1's eight tiles east of it.
  Team& team = g_teams[0][0];
  Team& enemy = g_teams[1][0];
  const u32 tile = static_cast<u32>((g_mapHeight / 2) * g_mapWidth + g_mapWidth / 2);
  Place(team, tile);
  Place(enemy, tile + 8);
  TeamContactEntry& seen = g_teamContacts[0][0].entries[1][0];
  seen.distance = 64;
  seen.direction = 2;
  seen.inSight = seen.known = 1;
  g_teamContacts[0][0].nearestInSightTeam = 0;
  g_teamContacts[0][0].nearestInSightPlayer = 1;

  TeamOrder move{};
  move.kind = 14;
  move.tile = tile + 20;
  move.subElement = 5;
  move.targetTeam = 0xFFFF;
  move.targetPlayer = 255;
  move.serial = 10;
  const Team start = team;
  // As in the game: no call lines kept.
  g_keepCallLines = false;
  u8 result = 0;
  TeamOrder defend = move;
  defend.kind = 12;
  defend.tile = start.tile;
  defend.subElement = start.subElement;
  const bool contact = state.range(0) == 1;
  auto reset = [&] {
    team.givenOrder = team.runOrder = move;
    // At first sight of a distant enemy the team goes on with its Move; in contact it
    // reacts while moving.
    team.currentActivity = contact ? move : defend;
    team.tile = start.tile;
    team.subElement = start.subElement;
    team.facing = 6;
    team.stressWord = 0;
    team.contactMask = contact ? 0x04 : 0;  // the first contact, east
    team.contactNoticed = 0;
    team.alertState = 1;
    team.newOrder = 1;
    team.goal = nullptr;
  };
  // Once before: the resource library caches the texts it is first asked for.
  reset();
  TAI_TeamThink(g_battle, &team);
  const long before = g_allocations.load();
  for (auto _ : state) {
    reset();
    result = TAI_TeamThink(g_battle, &team);
    benchmark::DoNotOptimize(result);
  }
  bench_support::CheckNoAllocation(state, before, "the team pass allocated");
  g_keepCallLines = true;
  state.counters["activity"] = team.currentActivity.kind;
  state.counters["result"] = result;
  state.counters["run"] = team.runOrder.kind;
}
// {0: first sight, the moving handler; 1: contact, the own decision reacts}.
BENCHMARK(BM_TeamThink)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::RunBenchmarks(argc, argv, bench_support::OpenMeetingInstallation);
}
