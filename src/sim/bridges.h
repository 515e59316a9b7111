// The simulation's bridges to the layers around it (messages, cues, the computer
// opponent, the network copies and the battle view; bridges.cpp), and operations of the
// simulation's other modules that these rules call.
#pragma once

#include "sim/sim.h"

#include <string>

// One line "hook <name> <operands>" per call of a bridge or a stand-in, also written to
// the trace: what left the simulation, for the rules' tests.
extern std::string g_simHooks;
void INT_RecordBridge(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Messages, cues and reports
void INT_PlaySoundCue(u32 cue, Team* team);
void INT_PlayBlastSound(u32 tile, u8 sub);
void INT_ReportShot(Soldier* shooter, u16 targetTeam);
// record 0 the legs, 1 the hands.
void INT_SoldierActionStarted(u16 soldier, i8 player, u32 time, u8 record);
void INT_SoldierHit(Soldier* soldier, i32 severity, u32 a, u32 b);
void INT_VehicleHit(Vehicle* vehicle, i32 a, i32 b);
void INT_VehicleMoved(Vehicle* vehicle);
void INT_ReportVehicleDamage(Vehicle* vehicle, u8 newDamage);

// Outcomes and events to the computer opponent
void INT_CheckGoalAttack(Team* team);
void INT_CheckGoalDone(Team* team);
void INT_ReleaseTeamFromOpponent(Team* team);
// At the last waypoint, and for a goal of type 2 or 8 at the goal's place.
bool INT_TeamReachedGoal(Team* team);
void INT_ReportTeamMoved(Team* team);
void INT_ClearAiWaitGoals();
void INT_ResetOpponent();
void INT_RunAiStep();
void INT_UpdateAiUnitFromTeam(Team* team);
void INT_SetAiUnitStatus(Team* team, u8 flag);
void INT_SetAiUnitVehicleValue(Team* team, i32 value);
// Three or more burning tiles of the tile's region set the opponent's cell fire bit.
void INT_UpdateAiCellFire(u32 tile);

// Network and view forwarders
void INT_SendWeapon(WeaponItem* item);
void INT_SendTeamData(Team* team);
void INT_SendTeam(Team* team);
void INT_SendTeamIfHost(Team* team);
void INT_SendSoldier(Soldier* soldier);
void INT_SendTeamAndMembers(Team* team);
void INT_SendVictoryLocation(i32 player, i32 index, i32 side);
void INT_SendGameTime();
i32 INT_SendSetupTime();
void INT_SendTimeLimitIfChanged();
void INT_RegisterNewTeam(Team* team);
void INT_SendDigging(Team* team);
void INT_MarkRegion(i32 region, i32 value);
// Spot index 0..499 of the effect table to the battle view and the clients.
void INT_StartEffectSpot(i32 index);

// Of the later simulation modules
void TAI_SetTeamOrder(Team* team, u32 kind, u32 tile, u8 subElement, Team* target,
                      u8 newOrder, u8 preciseGoal);
void COM_AddMTileThreat(u32 tile, i16 amount, i16 count, i8 dir, u8 divisor, u8 shooterSide,
                        Team* team);
bool Fort_CanDigHere(u32 tile, u8 subElement, u8 facing, u32 gunPit);

// Placing teams: the start placement's retry pass (1..6 while trying, else 0;
// start_placement.cpp) and the computer opponent's trial placement (placement.cpp).
extern u16 g_placementPass;
extern u16 g_placementTrial;
