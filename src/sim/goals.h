// The strategic layer's goals as the battle reads them, the small contact and threat
// queries, giving a team an order, and the two end queries.
#pragma once

#include "sim/sim.h"

struct AiGoal;

// Goals (goals.cpp)
// When the team's goal gives a facing 0..7 the team takes it; true then.
bool COM_TakeGoalFacing(Team* team);

// Orders (team_orders.cpp)
// The part of giving an order that is not the order record itself: the members'
// waypoints restart, the facing is chosen, the serial moves on, a vehicle's driver
// stops his hands. `alwaysKeepFacing` makes preferredFacing take the facing whatever
// the order; otherwise only for a new order or a side left to the computer.
void TAI_StartOrder(Team* team, u32 kind, u8 newOrder, bool alwaysKeepFacing);
