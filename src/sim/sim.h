// The tactical battle simulation: what other subsystems call. The rest of src/sim/
// shares sim/sim_local.h.
#pragma once

#include "core/types.h"

// ===========================================================================
// Map effects: fire and smoke spots, and the terrain changes the view shows in time

// One fire or smoke spot on the map; 500 of them, allocated with the element table.
struct EffectSlot {
  u32 tile;        // 0xFFFFFFFF when free
  u8 subElement;   // 255 when free
  u8 level;        // present strength 1..7; 0 when free
  u8 startLevel;
  u32 spread;      // 0 the tile alone, 1 and 2 that many neighbours, 3 and more all eight
  u8 extra;
  u8 kind;         // 1 burning, else smoke
  i32 timeLeft;    // clock units, counted down in hundreds
  i32 lifetime;
};

// A terrain change the view shows when the battle clock reaches its time; 300 of them.
struct TimedTerrainEvent {
  u32 tile;  // 0xFFFFFFFF when free
  u8 subElement;
  i32 level;  // -1 none
  u8 explodeKind;
  u8 crater;
  u8 rubble;
  u8 crush;
  i32 time;
  u8 extra;
};

constexpr i32 kEffectSlotCount = 500;
constexpr i32 kTimedTerrainEventCount = 300;

extern EffectSlot* g_effectSlots;
extern TimedTerrainEvent* g_timedTerrainEvents;

// Replaces both tables with new zero-filled ones; false when memory ran out.
bool Weap_AllocEffectTables();
// Frees effect spot index (0..499) of g_effectSlots; other indices are ignored.
void Weap_ResetEffectSlot(i32 index);
// Entries in use: the highest used index + 1.
extern i32 g_effectSlotCount;
// Changes the tile's fire level by amount and starts a spot there (kind 1 burning, other
// smoke); smoke also reaches neighbouring tiles by spread. An amount of -1 only lowers
// the levels.
void Weap_AddEffectSpot(u32 tile, u8 subElement, u32 spread, i8 amount, u8 extra, u8 kind);

// ===========================================================================
// Weapon performance: pure queries over a weapon type, ammunition a 0..4 (AP, HE, HT,
// SM, SP). A range is in the first bracket whose far limit it does not exceed; beyond
// the fourth it is out of range.

struct WeaponType;

i32 Weap_RangeBand(i32 distance);
// mode 0 direct, 1 indirect, -1 or 2 either.
bool Weap_CanReach(const WeaponType& type, i32 mode, i32 a, i32 range);
i32 Weap_ValueAtRange(const WeaponType& type, i32 a, i32 range);
i32 Weap_BracketValueAtRange(const WeaponType& type, i32 a, i32 range);
i32 Weap_BlastValueAtDistance(const WeaponType& type, i32 a, i32 distance);
i16 Weap_BlastSpread(const WeaponType& type, i32 a);
// targetKind 0 soft, 1 armoured, 2 ground.
i32 Weap_EffectAtRange(const WeaponType& type, i32 range, i32 targetKind, i32 a);
i32 Weap_CappedEffect(const WeaponType& type, i32 a, i32 mode, i32 range);
// 5 when the type has no ammunition.
i32 Weap_FirstAmmoType(const WeaponType& type);
// Bursts a minute, at least 1.
i16 Weap_FireRate(const WeaponType& type);
float Weap_HitProbability(const WeaponType& type, i32 a, i32 range, i32 armour);
float Weap_WeaponValue(const WeaponType& type, i32 a, bool area);

// ===========================================================================
// Battle trace log ("Combat.dbg"): one line per traced point, or the comparison of a
// replay with the recorded lines

enum : u16 {
  COMBAT_LOG_BEGIN = 0,
  COMBAT_LOG_MESSAGE = 1,  // carries the text left in g_combatLogLine
  COMBAT_LOG_END = 2,
  COMBAT_LOG_SHUT = 3,
};

void COM_CombatLog(const char* sourcePath, i16 line, i32 category, u16 kind);

// Battle time in clock units (one unit = 0.1 s); 0 at the start of a battle. The replay
// of support calls reads it.
extern i32 g_battleClock;

// ===========================================================================
// Players and sides

// The side a player's units belong to: -1 for a negative player; outside network games
// the number itself; in a network game the player's side byte of the GameState.
i8 INT_PlayerToSide(i8 player);

// ===========================================================================
// Bridges to the layers that keep their own copy of the battle

// Lets the frame tick pump messages and draw during a long step (does nothing yet).
void INT_PumpDuringStep();
// A map tile's terrain changed: tells the layers that keep their own copy (nothing yet).
void INT_TileChanged(i32 tile, bool minedRemoved, u8 notify);
