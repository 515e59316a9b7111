// Stand-ins for the unit rules of the simulation while they are being written: each
// answers nothing. The sections go as the rules arrive.
#include "sim/sim_local.h"

#include "app/app.h"
#include "front/front.h"

#include <cstdlib>

// The stand-ins ignore what they are given.
#pragma GCC diagnostic ignored "-Wunused-parameter"

// ---------------------------------------------------------------------------
// Weapon items and soldier services

// Built in weapon_items.cpp, weapon_table.cpp, soldiers.cpp, soldier_cover.cpp and
// soldier_actions.cpp.

// ---------------------------------------------------------------------------
// Team totals, values and members: team_values.cpp, team_members.cpp
