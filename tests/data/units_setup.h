// Both players' units of a loaded scenario, built as the battle set-up builds them: the
// weapon-item table sized from the rosters, then each side's roster with its ammunition
// chance and air supports. For tests and benchmarks outside the data subsystem.
#pragma once

#include "data/battle.h"
#include "data/data.h"
#include "data/setup.h"
#include "sim/sim.h"

#include <algorithm>
#include <iterator>

namespace units_test {

struct SideRosters {
  SetupRecord* setup[2] = {};
  i32 ammoChance[2] = {};
  bool plane[2] = {};
  bool cas[2] = {};
  i16 items = 0;  // the weapon-item table's size
};

// The first roster of each side of g_battleScenario, and the side's Plane and CAS support
// when its count is at least 1; false when a side has no roster.
inline bool FindSideRosters(SideRosters* out) {
  if (!g_battleScenario || !g_battle) return false;
  RosterSet& rosters = g_battleScenario->GetRosterSet();
  i32 items = 3;
  for (i32 side = 0; side < 2; ++side) {
    BattleGroupRoster* roster = rosters.at(rosters.FirstRosterOfSide(side));
    if (!roster) return false;
    out->setup[side] = &roster->setup;
    out->ammoChance[side] = static_cast<i32>(g_ammoChanceTable[roster->ammoLevel & 3]);
    u32 count = 0, second = 0, minutes = 0;
    g_battleScenario->GetPlaneSupport(&count, &second, &minutes, side);
    out->plane[side] = count >= 1;
    count = 0;
    g_battleScenario->GetCasSupport(&count, &second, &minutes, side);
    out->cas[side] = count >= 1;
    items += 3 * (roster->setup.soldierCount + 2 * roster->setup.vehicleCount) + 2;
  }
  out->items = static_cast<i16>(items);
  return true;
}

// The weapon-item table of the rosters' size.
inline bool MakeWeaponItems(const SideRosters& sides) {
  return SOL_AllocWeaponItems(sides.items) == 1 && g_weaponItems;
}

// Players 0 and 1 (side = player), in order. As the battle start does, force morale and
// cohesion are cleared first: the teams take their first morale without those of a battle
// before.
inline void BuildSides(const SideRosters& sides) {
  std::fill(std::begin(g_forceMorale), std::end(g_forceMorale), 0);
  g_cohesion[0] = g_cohesion[1] = 0;
  for (u8 p = 0; p < 2; ++p)
    SCN_SetupSides(p, sides.setup[p], sides.ammoChance[p], sides.plane[p], sides.cas[p]);
}

}  // namespace units_test
