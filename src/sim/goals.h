// The strategic layer's goals as the battle reads them, the small contact and threat
// queries, giving a team an order, and the two end queries.
#pragma once

#include "sim/sim.h"

struct AiGoal;

// Goals (goals.cpp)
// The team of the goal's unit (null without one); the team takes the goal, except a goal
// of type 9 or 10, whose outcome is reported at once.
Team* COM_GoalTeam(AiGoal* goal);
bool COM_GoalIsOpen(AiGoal* goal);
bool COM_GoalIsPlayerOrder(AiGoal* goal);
Team* COM_GoalTargetTeam(AiGoal* goal);
// The tile of the goal's place (-1 for no goal); *subElement its element.
u32 COM_GoalPlace(AiGoal* goal, u8* subElement, u32 defaultTile, u8 defaultSub);
// 1, 0 or 2 by the goal's stance word (2 without a goal).
i8 COM_GoalMoveStyle(Team* team);
AiGoal* COM_NextGoalForOrder();
// Whether the position counts as at the team's goal; soldier may be null.
bool COM_IsNearTeamGoal(Team* team, Soldier* soldier, u32 tile, u8 subElement);
// When the team's goal gives a facing 0..7 the team takes it; true then.
bool COM_TakeGoalFacing(Team* team);

// Contact and threat (threat_queries.cpp; COM_AddMTileThreat is declared with the
// bridges)
// 0 a wins overwhelmingly .. 3 even .. 6 b wins overwhelmingly, by one draw in
// proportion to a and b; 3 without a draw when a + b is 0.
i32 COM_ProportionalContest(i32 a, i32 b);
// The mean cover over the directions in the mask (with protection, cover shielded by
// it, at least min(cover, 1)); 512 for an empty mask.
i32 COM_DirectionalCover(u8 mask, const i32 cover[8], const i32 protection[8], u8 useProtection);
// How near the team must come to the goal to count as there; 0 for a goal off the map
// or one where the team may leave the map.
i16 COM_GoalRadius(Team* team, u32 goalTile, u8 goalSub, u32 fromTile, u8 fromSub, u8 precise);
// Fire came from the direction: the contact mask takes it (a vehicle team only from a
// weapon that threatens vehicles, and only the one direction).
void COM_NoteContactDirection(Team* team, WeaponItem* item, u8 dir, u8 sweepState);

// Orders (team_orders.cpp)
// The part of giving an order that is not the order record itself: the members'
// waypoints restart, the facing is chosen, the serial moves on, a vehicle's driver
// stops his hands. `alwaysKeepFacing` makes preferredFacing take the facing whatever
// the order; otherwise only for a new order or a side left to the computer.
void TAI_StartOrder(Team* team, u32 kind, u8 newOrder, bool alwaysKeepFacing);
