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
