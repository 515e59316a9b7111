// A side's roster value for the simulation, which sees the roster set only through data.h.
#include "data/battle.h"

i32 RosterSet_SideValue(const RosterSet* rosters, i32 side) {
  return rosters ? rosters->SideValue(side) : 0;
}
