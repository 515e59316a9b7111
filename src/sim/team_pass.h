// The team pass (team_pass.cpp): the team's own decision that may replace its given
// order, and the handlers that turn the order being run into the team's activity. The
// giving of an order (TAI_SetTeamOrder) is in team_orders.cpp.
#pragma once

#include "sim/sim.h"

// Set at every pass, own decision and fire-activity choice: 1 while the team's side
// sees every enemy (may fire at Hidden teams).
extern u8 g_sideSeesAllEnemies;

// 1 when the team is held, else the handler's result (1 the activity changed).
u8 TAI_TeamThink(Battle* battle, Team* team);
// 1 when it wrote a new run order.
u8 TAI_DecideTeamOrder(Battle* battle, Team* team);
void TAI_SetRunningOrder(Team* team, u32 kind, u32 tile, u8 subElement, u8 keepRoute);
// target null: none. false when the activity already was exactly that.
bool TAI_SetTeamActivity(Team* team, u32 kind, Team* target, u32 tile, u8 subElement);

// The handlers; 1 when the activity changed.
u8 TAI_DoRest(Team* team);
u8 TAI_DoDigIn(Team* team);
u8 TAI_DoMove(Team* team, u32 kind);
u8 TAI_DoDefend(Team* team);
// ammunition -1 any, 3 smoke, 0 ordinary.
u8 TAI_DoFireOrder(Team* team, u32 ammunition);
u8 TAI_DoAssault(Team* team);
u8 TAI_ChooseFireActivity(Battle* battle, Team* team, Team* target, u32 tile, u8 subElement,
                          u32 ammunition);
u8 TAI_ChooseAssaultActivity(Team* team, Team* target, u32 tile);

bool TAI_RouteFacesThreat(Team* team);
bool TAI_RouteLeadsHome(Team* team);
// true: the team holds back from answering fire on its own.
bool TAI_CheckThreatReaction(Battle* battle, Team* team);
void TAI_TryBuildingEdgeTile(u8 direction, u8 targetDirection, u32 tile, i32* bestValue,
                             u32* bestTile);
