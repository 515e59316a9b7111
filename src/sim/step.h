// The battle step: the clock, the cadence of the periodic updates, the slice of teams
// and soldiers, and the end tests (battle_step.cpp); the periodic update (periodic.cpp).
#pragma once

#include "sim/sim.h"

struct Battle;

// Clock units added per clock advance; 5 at program start, 0 holds the clock.
extern i32 g_clockStep;
// First team and soldier slot the next slice runs (the same for every player).
extern i16 g_sliceIndex;
// Set around the set-up call of the step: while 1 the step only resets its state.
extern u8 g_firstStepPending;
// The status the step is building; copied into the Battle's status after every call.
extern u8 g_stepStatus;
extern i32 g_lastTeamUpdateTime;
extern i32 g_lastAiUpdateTime;
// Per support kind (OnCall, Mortar, CAS, Plane) and side: the clock the window closes.
extern i32 g_supportExpiry[4][2];

// One call of the battle step with slice size n (0: the set-up call).
void COM_RunBattleStep(Battle* battle, u16 n);
void COM_RunTeamsAndSoldiers(Battle* battle, i32 clockStep, u16 n);
bool COM_CheckForceCollapse(Battle* battle);
bool COM_CheckBattleEnd(Battle* battle);
i32 COM_AverageTeamValue(i8 side);

// The early end once a side is beaten (flag 1 plans it): the time limit moves to the end of
// the grace, or to now; the latch remembers that it was planned.
void COM_PlanEarlyEnd(Battle* battle, u8 flag);
extern u8 g_earlyEndPlanned;

// Resupply. A path joins two teams over the MTile regions (3 x 3 tiles) between them that
// the first team's side may cross: regions where no team of the other side is present.
bool COM_ResupplyPathJoins(const Team* from, const Team* to);
// A player still in play: every team in action that a path joins to the source team (a
// command team first) has its members' reserves refilled and its level recomputed.
void COM_ResupplyPlayer(i8 player);
// An able soldier's reserve ammunition as his soldier type carries it.
void SOL_RefillAmmoFromType(Soldier* soldier);

// Small queries of the step's state
constexpr i32 kDiggingTime = 3000;
// a <= clock <= b.
bool COM_ClockWithin(i32 a, i32 b);
// The largest soldier count of the first k players; 0 when k < 1.
i16 COM_LargestSoldierCount(i32 k);
i32 COM_DiggingTime();
bool COM_PlayerInPlay(i8 player);
bool COM_ResupplyCounted(const Battle* battle, i8 player);
bool COM_ResupplyTimeCome(const Battle* battle, i8 player);
void COM_ClearResupplyAvailable(Battle* battle, i8 player);

// The decisions the slice runs. Tests of the step's own timing put simple stand-ins
// here; everything else leaves them at SOL_SoldierThink and TAI_TeamThink.
using SoldierThinkFn = void (*)(Soldier* soldier, i8 record);
using TeamThinkFn = u8 (*)(Battle* battle, Team* team);
extern SoldierThinkFn g_soldierThink;
extern TeamThinkFn g_teamThink;
// The periodic update the step calls every 10 clock units; COM_UpdateTeamsAndSoldiers
// except in those timing tests.
using PeriodicUpdateFn = u8 (*)(Battle* battle);
extern PeriodicUpdateFn g_periodicUpdate;

// ---- the periodic update (periodic.cpp)
// One pass: the first-step initialisation while g_firstStepPending is 1, else a decay pass
// once 50 clock units have passed since the last one, else an update pass; then the end
// test. Stores the battle status in the Battle and answers it (1 while it goes on); with
// the clock held it answers 1 and does nothing.
u8 COM_UpdateTeamsAndSoldiers(Battle* battle);
extern i32 g_lastDecayTime;
// Per player: first team and soldier slot of the next rotating window.
extern i16 g_teamUpdateCursor[kMaxPlayers];
extern i16 g_soldierUpdateCursor[kMaxPlayers];
// The team slots [*begin, *end) of quarter 0..3 of n.
void COM_TeamQuarter(i32 n, i32 quarter, i32* begin, i32* end);
void COM_UpdateTeam(Battle* battle, Team* team);
void COM_UpdateSoldier(Battle* battle, Soldier* soldier);
// 1 while every player has an active team; else 14 (side 0), 15 (side 1) or 16 (a network
// player without command) for the last player without one, who is marked out of play.
u8 COM_CheckPlayersLeft();
// A mounting team's carrier: false (and the order ended) when it is gone or damaged.
bool COM_CheckCarrier(Team* team);
void COM_CheckAbandonVehicle(Team* team);
void COM_UpdateVehicleThreat(Team* team);
void COM_UpdateWeaponState(Soldier* soldier);
// v x 128 / 8.
i32 COM_ScaleLevel(i8 v);
bool COM_IsHeavyWeaponClass(u8 teamClass);
// An effect 0..240 of an amount against a resistance, by one die.
i32 COM_GradedEffect(i32 resistance, i32 amount);
// ---- end of the periodic update

// Of the later modules (placeholders until they exist)
// Off-map support per side, live or from the recording (support.cpp).
void COM_DriveSupportLive(Battle* battle, i8 side);
void COM_DriveSupportReplay(i8 side, Battle* battle);
void COM_BreakDownVehiclesAtStart(Battle* battle);
// takeTeamStress 1 from the periodic update, 0 from fire.
void COM_UpdateSuppression(Soldier* soldier, u8 takeTeamStress);
