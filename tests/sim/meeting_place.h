// The units of a built battle placed on a loaded map where the start placement would put
// them: side 0's teams in one column, side 1's nine tiles east, a team a tile apart from
// the next, members spread over the team tile's elements, vehicles on their team's tile
// facing the enemy. For tests and benchmarks that run the rules on the sample map.
#pragma once

#include "sim/sim_local.h"

namespace meeting_test {

inline void PlaceSides() {
  for (i32 p = 0; p < 2; ++p) {
    for (i32 t = 0; t < g_teamCount[p]; ++t) {
      Team& team = g_teams[p][t];
      if (team.teamType == -1) continue;
      const i32 column = (p == 0 ? 24 : 33) + (t % 2);
      const i32 row = 5 + (t * 3) % (g_mapHeight - 10);
      const u32 tile = static_cast<u32>(row * g_mapWidth + column);
      team.tile = team.goalTile = tile;
      team.subElement = team.goalSubElement = 5;
      i32 member = 0;
      for (i32 i = 0; i < g_soldierCount[p]; ++i) {
        Soldier& s = g_soldiers[p][i];
        if (s.soldierType == 255 || s.team != t) continue;
        s.tile = tile + static_cast<u32>(member / 16);
        s.subElement = static_cast<u8>((member * 5) % 16);
        s.destTile = s.tile;
        s.destSubElement = s.subElement;
        ++member;
      }
      if (team.vehicle != 255 && team.vehicle < g_vehicleCount[p]) {
        Vehicle& v = g_vehicles[p][team.vehicle];
        v.tile = tile;
        v.subElement = 5;
        v.frontTile = tile + (p == 0 ? 1u : static_cast<u32>(-1));
        v.frontSubElement = 5;
      }
      TAI_UpdateTeamPosition(&team);
    }
  }
}

}  // namespace meeting_test
