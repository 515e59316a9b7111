// Fire resolution: grading shots, hits on soldiers and vehicles, where missed rounds
// land, blasts and the pending-blast table (fire.cpp, hits.cpp, blasts.cpp).
#pragma once

#include "sim/sim.h"

constexpr i32 kPendingBlastCount = 150;

// Clock of the last fire action resolved.
extern i32 g_lastFireTime;

// Resolves the record's fire action; the tile the shot ended on (-1 none) goes into the
// record's targetTile.
void COM_ResolveFire(Soldier* firer, i8 record, u32 rounds);
// 0 miss .. 4 best.
i32 COM_RollShotResult(i32 hit, i32 cover);
// 0 none, 1 wound, 2 incapacitated, 3 killed.
i32 COM_RollPenetration(i32 penetration, i32 armour, i32 d, i32 f, i32 grade);
// false when the round made nothing. firer may be null; hits may be null.
bool COM_RoundImpact(WeaponItem* item, u32 range, u32 ammo, i32 dir, i32 tile, u8 subElement,
                     u32 mode, Soldier* firer, u16* hits, i32 time, u32 flag);
void COM_QueueBlast(u32 weaponType, u16 range, u8 ammo, i32 tile, u8 subElement, u8 dir,
                    i32 time);
void COM_RunPendingBlasts(i32 clock);
void COM_ClearPendingBlasts();
// Entries in use (one past the highest used).
i16 COM_PendingBlastCount();
