// Team rules: key members, crew seats and weapons, firepower (team_crew.cpp); totals,
// command, morale, position and the predicates other code asks (team_values.cpp);
// members joining, leaving, mounting and unloading, bail-out, surrender and health
// (team_members.cpp).
#pragma once

#include "sim/sim.h"

// Composition, seats and firepower
void TAI_AssignCrewSeats(Team* team);
bool TAI_CrewmanTakesGun(Vehicle* vehicle, WeaponItem* item, Soldier* soldier);
void TAI_ShareAmmoLoad(Team* team);
// level 2..4.
void TAI_ApplyMoraleShock(Team* team, i32 amount, u32 level);
void TAI_NoteIncomingFire(Team* shooter, Team* target, i8 direction);
i32 TAI_TeamFirepower(Team* team, u8 reduce);

// Member iteration: the next able member in play from the cursor's slot; the cursor
// moves past him. Null when none is left.
Soldier* TAI_NextTeamMember(Team* team, u8* cursor);
bool TAI_IsMoving(Team* team);
i32 TAI_LeaderCommandValue(u32 teamKind, Soldier* leader);

// Totals and values, in the order the periodic update runs them
void TAI_UpdateCommandValue(Team* team);
// 0..512.
i32 TAI_TeamAmmoLevel(Team* team);
// Refreshes only leadershipValue from the leader.
void TAI_UpdateLeadershipValue(Team* team);

// Position, facing and map
void TAI_UpdateTeamPosition(Team* team);
void TAI_ChooseTeamFacing(Team* team);
// A one-bit mask of the direction written to outDirection.
u8 TAI_EnemyDirection(Team* team, u8* outDirection);
void TAI_TeamLeavesMap(Team* team);
// Always true.
bool TAI_StartDigging(Team* team, u32 tile);

// Predicates and codes
bool TAI_TeamOutOfAction(Team* team);
void TAI_PullGoalToFiringMember(Team* team);
// Offered: the MTile neighbours held by members (a mask), the health-weighted strength
// 0..128, the release of a team slot.
u8 TAI_MemberMTileMask(Team* team);
i32 TAI_HealthWeightedStrength(Team* team);
void TAI_ReleaseTeamSlot(Team* team);

// Members
// kind 15 mounting: every member of the giver into the receiver (the carrier); kind 16
// unloading: the carrier's soldiers whose homeTeam is the receiver back into it.
void TAI_TransferMembers(Team* receiver, Team* giver, u32 kind);
void TAI_PlaceUnloadedTeam(Team* team, Team* carrier);
bool TAI_TeamMaySurrender(Team* team, u32 tile, i16 distance);
void TAI_TeamSurrenders(Team* team, i8 captorPlayer, i16 captorTeam);
// The new crew team, or null.
Team* TAI_CrewBailsOut(Vehicle* vehicle);
// The new team, or null.
Team* TAI_DetachSoldier(Team* team, Soldier* soldier);
void TAI_TakeFirstMember(Team* receiver, Team* giver);
void TAI_OnMemberDown(Team* team, Soldier* soldier);
// True when the soldier has just gone out of action.
bool SOL_SetHealth(Team* team, Soldier* soldier, u32 health, u32 cause);
