// Subsystem 4, battle view rendering. Until its issue lands these are placeholders for
// what the application frame calls.
#pragma once

#include "app/app.h"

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

struct WreckList {};
struct FxSystem {};
extern WreckList* g_wreckList;
extern FxSystem* g_fxSystem;

void BView_ClearSpriteLayers();
void Rle_InitSpriteCache();
void MapView_DimScreen();
void VActor_DestroyWreckList(WreckList* list);
void VActor_FreeTable();
void Fx_ResetEffects(FxSystem* fx);
