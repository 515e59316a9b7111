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

WeaponItem* g_weaponItems = nullptr;
i32 g_weaponItemCount = 0;
i16 g_looseAmmo[kLooseAmmoSlots][5] = {};
u8 g_looseAmmoUsed[kLooseAmmoSlots] = {};

i32 SOL_AllocWeaponItems(i16 count) { return {}; }
void SOL_FreeWeaponItems() {}
void SOL_InitSoldierRecord(i16 index, u8 side, i8 player) {}
i32 SOL_SetupFirepowerAt(const SoldierSetup& soldier, i32 range, i32 targetKind) { return {}; }
void Weap_InitWeaponItem(i16 index) {}
void SOL_ResetEncumbrance(Soldier* soldier) {}
Soldier* SOL_FindSoldierAt(u32 tile, u8 subElement) { return nullptr; }
i32 SOL_HitChance(Soldier* firer, SoldierTarget* shot) { return {}; }
bool SOL_CanFireAtRange(Soldier* soldier, u8 slot, i32 targetTile) { return {}; }
i32 SOL_BestFirepowerAt(Soldier* soldier, i32 range, i32 targetKind) { return {}; }
bool SOL_HasAmmo(Soldier* soldier, i8 slot) { return {}; }
bool SOL_SlotHasAmmo(Vehicle* vehicle, i8 mount, i8 place) { return {}; }
u32 SOL_HealthWeight(Soldier* soldier) { return {}; }
i32 SOL_ConditionCode(Soldier* soldier) { return {}; }
bool SOL_InOwnZone(Soldier* soldier, i32 tile) { return {}; }
i32 SOL_RoleTextId(const SoldierSetup* soldier, const TeamType* teamType) { return {}; }
i32 SOL_AverageCover(Soldier* soldier) { return {}; }
u8 SOL_SoldiersInSight(Soldier* a, Soldier* b) { return {}; }
void SOL_StanceChanged(Soldier* soldier) {}
i32 SOL_VehicleCoverFor(Soldier* soldier, u8 direction, i32* cover, i32* protection) { return {}; }
void SOL_ElementCoverFor(Soldier* soldier, i32 tile, u8 subElement, u8 stance, u8 direction, u32 mode, i32* cover, i32* protection) {}
void SOL_DropWeapon(Soldier* soldier, WeaponItem* item, i8 slot, u8 keepAmmo) {}
void SOL_TakeWeapon(Soldier* soldier, WeaponItem* item, i8 slot) {}
void SOL_Surrender(Soldier* soldier, i8 captorPlayer, i16 captorTeam, u8 quiet) {}
void SOL_ChangeState(Soldier* soldier) {}
void SOL_SetRestAction(Soldier* soldier, u8 record) {}
bool SOL_SetStance(Soldier* soldier, u32 stance) { return {}; }
i32 COM_ActionCost(Soldier* soldier, i32 amount) { return {}; }

// ---------------------------------------------------------------------------
// Team composition, seats, firepower; sight and fire effect

void TAI_InitTeamRecord(i16 index, u8 side, i8 player) {}
void TAI_RedistributeWeapons(Team* team) {}
void TAI_ReseatVehicleCrew(Team* team) {}
void TAI_AssignCrewSeats(Team* team) {}
bool TAI_CrewmanTakesGun(Vehicle* vehicle, WeaponItem* item, Soldier* soldier) { return {}; }
void TAI_ShareAmmoLoad(Team* team) {}
void TAI_ApplyMoraleShock(Team* team, i32 amount, u32 level) {}
void TAI_NoteIncomingFire(Team* shooter, Team* target, i8 direction) {}
i32 TAI_TeamFirepower(Team* team, u8 reduce) { return {}; }
bool TAI_CheckLineOfSight(Team* team, Team* target, Soldier* targetSoldier, u8 useMembers, u8 keyMembersOnly, u32 tile, u8 subElement, u32* reachTile, u8* reachSub, u32* farTile, u8* farSub, u32* sightTiles, u32* hindrance) { return {}; }
u32 TAI_CanHurtVehicle(Team* team, Team* target) { return {}; }
i32 TAI_MemberFireEffect(Soldier* soldier, i32 range, Team* target, u32 armourMode, i32* topEffect, u8 slot, i8 ammunition) { return {}; }
i32 TAI_FireEffectOn(Team* team, Soldier* soldier, Team* target, i32 range, u8 weighArmour, u8 slot, u8 facingArmour, i32* outChance, i8 ammunition) { return {}; }
i32 TAI_FireEffectAt(Team* team, u32 fromTile, Team* target, u32 targetTile) { return {}; }
u32 TAI_TeamFirepowerGrade(Team* team, i32 range, u32 mode) { return {}; }
void TAI_TeamFirepowerByRange(Team* team, u32 mode, u16 out[6]) {}
bool TAI_TeamCanFireAt(Team* team, u32 tile) { return {}; }
bool TAI_TeamFightsAtShortRange(Team* team) { return {}; }
WeaponItem* TAI_BestWeaponOfClass(Team* team, i32 weaponClass, i8 ammunition) { return nullptr; }
bool TAI_OrderWeaponRange(Team* team, u32 button, u16* outRange, u8 teamKind) { return {}; }
Team* TAI_NearestContactTeam(Team* team, Soldier* soldier, i16* outDistance) { return nullptr; }
bool TAI_TeamExposedToContacts(Team* team) { return {}; }
u32 TAI_BestRangeScore(Team* team, u32 mode, i16 distance) { return {}; }

// ---------------------------------------------------------------------------
// Team totals, values and members: team_values.cpp, team_members.cpp

// ---------------------------------------------------------------------------
// Vehicle rules

void Veh_InitVehicleRecord(i8 index, u8 side, i8 player) {}
i32 Veh_SetupWeaponValue(const VehicleSetup& vehicle, i32 range, i32 mode) { return {}; }
i8 Veh_PickRandomType(i8 group) { return {}; }
i8 Veh_PickRandomType7(i8 group) { return {}; }
bool Veh_MayEnter(Vehicle* vehicle, i32 tile, u8 sub, u32 hullDirection, u8* blocked, u16* score) { return {}; }
bool TAI_IsVehicleCrewTeam(Team* team) { return {}; }
i16 Veh_CrewSlotOf(Soldier* soldier, Vehicle* vehicle) { return {}; }
u32 Veh_CrewSeatOf(Soldier* soldier, Vehicle* vehicle) { return {}; }
void Veh_PlaceCrewman(Vehicle* vehicle, Soldier* soldier, i16 seat, i32 mode, u32 duration) {}
void Veh_SeatCrew(Vehicle* vehicle, u32 mode, i32 duration) {}
bool Veh_CanFireWeaponInHand(Vehicle* vehicle, Soldier* soldier) { return {}; }
u32 Veh_ArmourFacing(Vehicle* vehicle, i8 mount, u32 direction) { return {}; }
i32 Veh_ArmourToward(Vehicle* vehicle, u8 direction, i8 armourKind) { return {}; }
i32 Veh_GunPenetrationAt(Vehicle* vehicle, u32 distance) { return {}; }
u8 Veh_ApplyDamage(Vehicle* vehicle, i8 mount, u8 result, u8 quiet) { return {}; }
bool Veh_HasWorkingWeapon(Vehicle* vehicle) { return {}; }
bool Veh_HasAmmo(Vehicle* vehicle) { return {}; }
bool Veh_FindWeaponPlace(Vehicle* vehicle, u16 item, u8* mount, u8* place) { return {}; }
bool Veh_CanCrossElement(Vehicle* vehicle, i32 tile, i8 sub, u8 mode) { return {}; }
u8 Veh_CanMoveTo(Vehicle* vehicle, u32 tile, u8 sub, u32 direction, u32 hullDirection, u16* score) { return {}; }
bool Veh_TeamAtWaypoint(Vehicle* vehicle, i16 waypoint) { return {}; }
bool Veh_BehindWall(Vehicle* vehicle, i32 direction, i8 flag) { return {}; }
u8 Veh_GroundHeightAt(i8 vehicleType, u32 tile, u32 sub, u32 direction2, u32 direction1, u8* wall, u8* sunk) { return {}; }
void Veh_UpdateGroundHeights(Vehicle* vehicle) {}
void Veh_TurnToward(Vehicle* vehicle, i8 mount, i32 facing, u8 goalOnly) {}
void Veh_CoverAt(Vehicle* vehicle, u32 tile, u32 sub, u32 direction, i32* cover, i32* protection) {}
void Veh_CoverAround(i16 elementType, u32 direction, u32 tile, u32 sub, i32* cover, i32* protection) {}
void Veh_Update(Vehicle* vehicle) {}
i32 Veh_PositionScore(Vehicle* vehicle, u32 tile, u32 sub) { return {}; }
u8 Veh_SightToSoldier(Vehicle* vehicle, Soldier* soldier) { return {}; }

// ---------------------------------------------------------------------------
// Bridges

std::string g_simHooks;
u16 g_placementPass = 0;
u16 g_placementTrial = 0;

[[noreturn]] void INT_FatalError(const char* text) {
  Dlg_FatalErrorAndQuit(text);
  std::abort();
}

i8 INT_PlayerSlotToSide(i8 slot) { return {}; }
i8 INT_SideToPlayerSlot(i8 value) { return {}; }
void INT_TeamMessage(Team* team, const char* text, u32 level, u32 cue) {}
void INT_PlaySoundCue(u32 cue, Team* team) {}
void INT_PlayBlastSound(u32 tile, u8 sub) {}
void INT_ReportShot(Soldier* shooter, u16 targetTeam) {}
void INT_ChangeTeamKind(Team* team, i32 kind) {}
void INT_SoldierActionStarted(u16 soldier, i8 player, u32 time, u8 record) {}
void INT_SoldierHit(Soldier* soldier, i32 severity, u32 a, u32 b) {}
void INT_VehicleHit(Vehicle* vehicle, i32 a, i32 b) {}
void INT_VehicleMoved(Vehicle* vehicle) {}
void INT_ReportVehicleDamage(Vehicle* vehicle, u8 newDamage) {}
void INT_ReportOrderResult(Team* team, u32 result) {}
void INT_CheckGoalAttack(Team* team) {}
void INT_CheckGoalDone(Team* team) {}
void INT_ReleaseTeamFromOpponent(Team* team) {}
bool INT_TeamReachedGoal(Team* team) { return {}; }
void INT_ReportTeamMoved(Team* team) {}
void INT_ReportFireOnTeam(Team* team, Team* shooter, u32 tile) {}
void INT_ClearAiWaitGoals() {}
void INT_ResetOpponent() {}
void INT_RunAiStep() {}
void INT_UpdateAiUnitFromTeam(Team* team) {}
void INT_SetAiUnitStatus(Team* team, u8 flag) {}
void INT_SetAiUnitVehicleValue(Team* team, i32 value) {}
void INT_SendWeapon(WeaponItem* item) {}
void INT_SendTeamData(Team* team) {}
void INT_SendTeam(Team* team) {}
void INT_SendTeamIfHost(Team* team) {}
void INT_SendSoldier(Soldier* soldier) {}
void INT_SendTeamAndMembers(Team* team) {}
void INT_SendVictoryLocation(i32 player, i32 index, i32 side) {}
void INT_SendGameTime() {}
i32 INT_SendSetupTime() { return {}; }
void INT_SendTimeLimitIfChanged() {}
void INT_RegisterNewTeam(Team* team) {}
void INT_SendDigging(Team* team) {}
void INT_MarkRegion(i32 region, i32 value) {}
void TAI_SetTeamOrder(Team* team, u32 kind, u32 tile, u8 subElement, Team* target, u8 newOrder, u8 preciseGoal) {}
void COM_AddMTileThreat(u32 tile, i16 amount, i16 count, i8 dir, u8 divisor, u8 shooterSide, Team* team) {}
bool Fort_CanDigHere(u32 tile, u8 subElement, u8 facing, u32 gunPit) { return {}; }
i32 COM_FindCoverPosition(Team* team, u32 tile, u8 avoidMask, Soldier* soldier) { return {}; }
void COM_PlanTeamRoute(Team* team, u32 targetTile) {}
void SOL_CrewAfterThink(Soldier* soldier) {}

// ---------------------------------------------------------------------------
// Contact tables

TeamContactRecord* g_teamContacts[kMaxPlayers] = {};
i32 g_armourEdge[kMaxPlayers] = {};

i32 COM_AllocTeamContactTables() { return {}; }
void COM_FreeTeamContactTables() {}

