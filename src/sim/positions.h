// The queries the decisions ask: which enemy a team fires at or fears, from where it is
// threatened, how well a place covers it (target_queries.cpp), and where a team or a
// soldier goes: cover, retreat, a route, the best place around a centre (positions.cpp).
#pragma once

#include "sim/sim.h"

// A stored target: a team slot of a player.
struct TeamTarget {
  u16 team;  // 0xFFFF none
  u8 player;
};

// Targets and threats (target_queries.cpp)
// Member to member below 40 unless both teams are mounted.
i16 COM_TeamsDistance(Team* a, Team* b);
// The enemy team the team (or the soldier) should fire at, or, in threat mode, the one it
// should fear most; null for none.
Team* COM_ChooseTargetTeam(Team* team, Soldier* soldier, u8 threatMode);
// The directions from which the team is threatened.
u8 COM_ThreatDirections(Team* team, const TeamTarget* target, u8 avoidOnly);
// Fires at a place rather than at a team.
bool COM_FiresAtGround(Team* team);
i32 COM_PositionCoverValue(i32 cover, i32 protection, i16 weight, u32 curTile, u8 curSub,
                           u32 tile, u8 sub, u8 a, u8 b, u8 c, u8 d, u8 wantInterior, u8 dir,
                           i8 side, u32 penalty);
i32 COM_CrowdingTerm(u32 tile, i8 element, u32 value, u32 curTile, u32 unused);

// Positions (positions.cpp)
// The stored target of an order or an activity; null for none, or for a player or a slot
// outside the tables (a network client's orders come from packets).
Team* COM_StoredTargetTeam(const TeamOrder& order);
Team* COM_TeamTargetTeam(Team* team);
// Each set bit k moves to (k + n) mod 8; the twin to (k - n) mod 8.
u8 COM_RotateDirectionMask(u8 mask, u8 n);
u8 COM_RotateDirectionMaskBack(u8 mask, u8 n);
// -1 for a kind outside the table, with "%d team type given." in g_errorText.
i8 COM_TeamKindCategory(i32 teamKind);
// -1 for a tile off the map; the tile itself when no ring tile is better.
i32 COM_FindCoverPosition(Team* team, u32 tile, u8 avoidMask, Soldier* soldier);
u32 COM_RetreatPosition(Team* team);
void COM_PlanTeamRoute(Team* team, u32 targetTile);
// 0 when the place cannot be taken.
i32 COM_PlaceCoverScore(Soldier* soldier, Vehicle* vehicle, u32 fromTile, u8 fromSub,
                        u32 tile, u8 sub, u8 maskA, u8 maskB, i16 weight, u8 a, u8 b, u8 c,
                        u8 d, i32 base, i8 stance, u8 wantInterior);
// While set, every set-up scoring answered from what the terrain's hold kept is worked out
// live as well, and a differing answer counted (for tests; the live answer stands). Setting
// or clearing it starts both counts afresh.
void COM_CheckKeptScorings(bool check);
i32 COM_KeptScoringsChecked();
i32 COM_KeptScoringMismatches();
// The best score of the places of rings 0 and 1 around the centre (0 for none, the place
// then unchanged); (place, placeSub) is the present place on entry.
i32 COM_ScorePosition(Team* team, Soldier* soldier, Vehicle* vehicle, u32* place, u8* placeSub,
                      u32 centreTile, u8 centreSub, u8 flagA, u8 flagB, i32 crowdWeight,
                      Team* threatTeam, u32 threatTile, u8 flagD, u8 nearMode,
                      u8 tightRadius);
