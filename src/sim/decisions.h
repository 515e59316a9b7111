// A soldier's decisions: the cascade that settles a due action record (soldier_think.cpp),
// the fire choice (fire_choice.cpp), working the weapon (weapon_work.cpp) and the leg
// choice (leg_choice.cpp). record 0 is the legs, 1 the hands; a move kind is the leg
// action code 19 Sneak, 20 Move or 21 Run.
#pragma once

#include "sim/sim.h"

// ===========================================================================
// The cascade (soldier_think.cpp)

void SOL_SoldierThink(Soldier* soldier, i8 record);
// The rest roll that ends every settled turn.
void SOL_MaybeRest(Soldier* soldier, i8 record);
// The early stages; each true when it settled the record.
bool SOL_OutOfActionCheck(Soldier* soldier, i8 record);
bool SOL_PrisonerBehaviour(Soldier* soldier, i8 record);
bool SOL_MoraleBehaviour(Soldier* soldier, i8 record);
// Hands only: ammunition and weapons from fallen soldiers nearby.
bool SOL_WeaponUpkeep(Soldier* soldier);
// Durations (each draws where its formula has a random part).
i32 SOL_AimTime(Soldier* soldier);
i32 SOL_StanceTimeBase(Soldier* soldier);
i32 SOL_RepairTime(i32 skill);
i32 SOL_ReloadExtra(i32 skill);
// Neither incapacitated nor dead.
bool SOL_HealthCanAct(u8 health);
// routeStall above 2.
bool SOL_RouteStalled(const Soldier* soldier);

// ===========================================================================
// The fire choice (fire_choice.cpp)

// The moving grade the fire rules take: 0 at rest at the destination, 2 running, 1 else.
u8 SOL_MovingGrade(const Soldier* soldier);
bool SOL_ChooseFireAction(Soldier* soldier);
// false with the reason in fireStatus.
bool SOL_CheckFireRules(Team* team, Soldier* soldier, u8 moving);
bool SOL_ChooseTargetAndWeapon(Team* team, Soldier* soldier, u8 moving);
// Hand to hand, or a charge thrown at a vehicle.
bool SOL_ChooseNearTarget(Team* team, Soldier* soldier);
// A fire status: 4 team target, 5 area target, 8, 9 or 10.
u8 SOL_FindTargetForWeapon(Team* team, Soldier* soldier, SoldierTarget* candidate);
// false when no member of the candidate's target team can be picked.
bool SOL_PickTargetMember(Soldier* soldier, SoldierTarget* candidate);
void SOL_MeasureTarget(Soldier* soldier, SoldierTarget* candidate);
bool SOL_CheckLineOfFire(Team* team, Soldier* soldier, SoldierTarget* candidate, u32 tile,
                         u8 subElement, u8 postureClass, u8 areaFire);
void SOL_UpdateShotValues(Soldier* soldier, const WeaponType* weapon, SoldierTarget* candidate);
i32 SOL_ExpectedShotEffect(Team* team, Soldier* soldier, const WeaponType* weapon,
                           SoldierTarget* candidate);
u16 SOL_RoundsOfAmmoType(WeaponItem* item, Soldier* soldier, SoldierTarget* candidate, u8 ammo);
// 1 fire, 0 save the rounds, -1 none left.
i8 SOL_CheckAmmoUse(Soldier* soldier, WeaponItem* item, const WeaponType* weapon,
                    SoldierTarget* candidate, u8* reason);
void SOL_ChooseBestAmmo(Team* team, Soldier* soldier, SoldierTarget* candidate, u8* reason);
void SOL_SelectAmmoForSlot(Team* team, Soldier* soldier, WeaponItem* item, WeaponItem* second,
                           SoldierTarget* candidate, u8* reason);

// ===========================================================================
// Working the weapon (weapon_work.cpp)

bool SOL_ShouldAssistGunner(Team* team, Soldier* soldier, u8 moving);
bool SOL_AssistGunner(Soldier* soldier);
// Repair, set up, load or smoke when there is nothing to fire at.
bool SOL_WorkWeaponSlots(Team* team, Soldier* soldier, SoldierTarget* candidate, u8 moving);
bool SOL_EngageTarget(Soldier* soldier);
bool SOL_OperateWeapon(Soldier* soldier);
// The hand action starts: code, duration, elapsed 0, sequence + 1 and fireStatus.
void SOL_StartSettingUp(Soldier* soldier, const WeaponType* weapon);
void SOL_StartLoad(Soldier* soldier, const WeaponType* weapon);
void SOL_StartAim(Soldier* soldier);
void SOL_StartReload(Soldier* soldier, const WeaponType* weapon);
void SOL_StartFire(Soldier* soldier, const WeaponType* weapon);
void SOL_StartRepair(Soldier* soldier, u8 slot);
void SOL_UnloadWeapon(Soldier* soldier, WeaponItem* item);

// ===========================================================================
// The leg choice (leg_choice.cpp)

bool SOL_ChooseLegAction(Soldier* soldier);
// threatTeam 0xFFFF and threatTile -1: none.
bool SOL_MoveWithTeam(Soldier* soldier, u8 kind, u8 flagA, u8 flagB, u8 threatPlayer,
                      u16 threatTeam, u32 threatTile);
void SOL_FollowTeamRoute(Team* team, Soldier* soldier);
// Starts the next leg action toward the destination.
bool SOL_MoveStep(Soldier* soldier, u8 kind);
// Whether the ways round a step (clockwise: right) are open.
void SOL_CheckStepAround(u32 tile, u8 subElement, u32 destTile, u8 destSubElement, u8 direction,
                         u8* left, u8* right);
// 0 prone, 1 crouched, 2 standing.
u8 SOL_ChooseStance(Team* team, Soldier* soldier, u8 kind, u32 tile, u8 subElement);
// direction 255: the watch direction.
bool SOL_StartTurn(Soldier* soldier, u8 direction);
u8 SOL_PickWatchDirection(Team* team, u8 facing, u8 mask);
// Sets inContact and the near-enemy fields.
bool SOL_CheckNearEnemy(Soldier* soldier);
// threatTeam null and threatTile -1: none.
bool SOL_SeekCover(Soldier* soldier, u8 kind, u8 flagA, u8 flagB, Team* threatTeam,
                   u32 threatTile);
bool SOL_MoveToCoverNear(Team* team, Soldier* holder, Soldier* member);
void SOL_Flee(Soldier* soldier);
