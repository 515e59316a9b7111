// Fire resolution: grading shots, hits on soldiers and vehicles, where missed rounds
// land, blasts and the pending-blast table (fire.cpp, hits.cpp, blasts.cpp).
#pragma once

#include "sim/sim.h"

constexpr i32 kPendingBlastCount = 150;
// The weapon type whose rounds burst in the open and make the follow-up blasts.
constexpr u32 kOpenBurstWeapon = 58;
// Flag of COM_BlastAt and COM_RoundImpact: the blast comes from a pending (follow-up)
// entry and queues no follow-ups of its own.
constexpr u32 kBlastFollowUp = 1;

// A blast set off at a later clock; weaponType -1 marks a free entry.
struct PendingBlast {
  u32 weaponType;
  u16 range;
  u8 ammo;
  u32 tile;
  u8 subElement;
  u8 direction;
  i32 time;
};

// Clock of the last fire action resolved.
extern i32 g_lastFireTime;

// Resolves the record's fire action; the tile the shot ended on (-1 none) goes into the
// record's targetTile.
void COM_ResolveFire(Soldier* firer, i8 record, u32 rounds);
i32 COM_FireAtSoldier(Soldier* firer, WeaponItem* item, u32 rounds, i32 hitChance,
                      u32 firerHeight);
i32 COM_FireAtVehicle(Soldier* firer, WeaponItem* item, u32 rounds, i32 hitChance,
                      u32 firerHeight);
i32 COM_FireAtPlace(Soldier* firer, WeaponItem* item, u32 rounds, i32 hitChance, u32 tile,
                    u8 subElement);
// Moves the aim point to where the round lands; -1 when it left the map (no rounds
// are left then).
i16 COM_TraceShot(Soldier* firer, i32 result, u32* tile, u8* subElement, WeaponItem* item,
                  i32 chance, i16* roundsLeft, u8 atVehicle);
u16 COM_ShotLands(WeaponItem* item, i32 rounds, Soldier* firer, i32 tile, i32 subElement,
                  u8 sprayed);

// The grade of a shot at a soldier after range, height, the target's fire status and a
// building edge (buildingCode of the target's element).
i32 COM_AdjustSoldierGrade(i32 grade, i32 range, u8 dir, u32 targetFireStatus,
                           u16 buildingCode, bool handToHand);
// The grade of a shot at a vehicle: a burst never grades 4, fire from above at most 1.
i32 COM_AdjustVehicleGrade(i32 grade, u32 rounds, u8 dir);
// 0 miss .. 4 best, from two dice.
i32 COM_RollShotResult(i32 hit, i32 cover);
// The grade of the dice d1 and d2 (1..511) against the hit chance and the cover.
i32 COM_GradeShotDice(i32 d1, i32 d2, i32 hit, i32 cover);
void COM_AdjustDamageByHit(i32 grade, i32* effect, i32* protection);
// 0 none, 1 wound, 2 incapacitated, 3 killed.
i32 COM_RollPenetration(i32 penetration, i32 armour, i32 d, i32 f, i32 grade);
i16 COM_HitSoldier(WeaponItem* item, i32 grade, i32 rounds, Soldier* firer);
i16 COM_HitVehicle(WeaponItem* item, i32 grade, i16 rounds, i16 heightBand, Soldier* firer);
// 0 nothing (a wound too), else 1 when the target has just gone out of action. firer
// may be null.
i16 COM_DamageSoldier(Soldier* target, Soldier* firer, i32* effect, i32* protection, i8 dir,
                      i32 grade, i32 kind);
// location 0 hull, 1 turret; face 0..6. The highest penetration result applied.
i16 COM_DamageVehicle(Vehicle* vehicle, Soldier* firer, u8 ammo, i32* effect, i32* protection,
                      i8 dir, u32 grade, u8 location, i8 face, i8 band, const WeaponType* weapon);
bool COM_VehicleHasCrewExposed(const Vehicle* vehicle);
// The firer's kill credit for a casualty or a destroyed vehicle (vehicleClass -1: a
// soldier); shares a second credit within the firer's team.
void COM_CreditKill(Soldier* firer, Soldier* targetSoldier, Team* targetTeam,
                    i32 vehicleClass, i32 result);

// false when the round made nothing. firer may be null; hits may be null.
bool COM_RoundImpact(WeaponItem* item, u32 range, u32 ammo, i32 dir, i32 tile, u8 subElement,
                     u32 mode, Soldier* firer, u16* hits, i32 time, u32 flag);
i16 COM_BlastAt(const WeaponType* weapon, u32 range, u32 ammo, i32 tile, u32 subElement, i32 dir,
                Soldier* firer, i32 time, u32 flag);
i16 COM_BlastOnTile(i32 tile, i32 originTile, u8 originSub, const WeaponType* weapon, u32 range,
                    u32 ammo, i32 dir, Soldier* firer, i32 time, u32 flag);
// The blast's value at a position (0: it does not strike); v is the target's exposure.
i32 COM_BlastValueAt(i32 tile, u8 subElement, i32 originTile, u8 originSub, i32 range,
                     i32 ammo, const WeaponType* weapon, i32 v, bool isVehicle, i32 protection);
i16 COM_BlastOnSoldier(Soldier* soldier, i32 originTile, u8 originSub, const WeaponType* weapon,
                       i32 range, i32 ammo, i32 dir, Soldier* firer, u8 destroyed);
i16 COM_BlastOnVehicle(Vehicle* vehicle, i32 originTile, u8 originSub, const WeaponType* weapon,
                       i32 range, i32 ammo, i32 dir, Soldier* firer);
// The tile (dx / 8, dy / 8) tiles away; -1 when a coordinate had to be held to the map.
i32 COM_OffsetTile(i32 dx, i32 dy, i32 tile);

void COM_QueueBlast(u32 weaponType, u16 range, u8 ammo, i32 tile, u8 subElement, u8 dir,
                    i32 time);
void COM_RunPendingBlasts(i32 clock);
void COM_ClearPendingBlasts();
// Entries in use (one past the highest used).
i16 COM_PendingBlastCount();
// The 150 entries, for digests and tests.
const PendingBlast* COM_PendingBlasts();
