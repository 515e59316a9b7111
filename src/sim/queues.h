// Effects decided now that happen later (the timed-hit and timed-sound rings), the air
// strike and the timed strike at a map element (timed_queues.cpp, air_strike.cpp).
#pragma once

#include "sim/sim.h"

constexpr i32 kTimedQueueCapacity = 50;  // a ring: 49 usable

class DelayedHitQueue {
 public:
  DelayedHitQueue();
  ~DelayedHitQueue();
  DelayedHitQueue(const DelayedHitQueue&) = delete;
  DelayedHitQueue& operator=(const DelayedHitQueue&) = delete;
  // kind 0 soldier health (value 2..4), 1 vehicle damage, 2 vehicle damage applied twice.
  void Push(u32 kind, u32 target, u8 player, i32 time, i32 value);
  void RunDue();
  void Clear();

  u32 head = 0;
  u32 tail = 0;
  i32 capacity = kTimedQueueCapacity;
  u32* kind = nullptr;
  u32* target = nullptr;
  u8* player = nullptr;
  i32* time = nullptr;
  i32* value = nullptr;
};

class DelayedSoundQueue {
 public:
  DelayedSoundQueue();
  ~DelayedSoundQueue();
  DelayedSoundQueue(const DelayedSoundQueue&) = delete;
  DelayedSoundQueue& operator=(const DelayedSoundQueue&) = delete;
  void Push(u32 sound, i32 time, u32 tile, u8 subElement);
  void RunDue();
  void Clear();

  u32 head = 0;
  u32 tail = 0;
  i32 capacity = kTimedQueueCapacity;
  u32* sound = nullptr;
  i32* time = nullptr;
  u32* tile = nullptr;
  u8* subElement = nullptr;
};

extern DelayedHitQueue g_delayedHits;
extern DelayedSoundQueue g_delayedSounds;

// A sound at a pixel point of the map, and a voice sound of the player's side there:
// each records its call and plays through the sound engine.
void INT_PlaySoundAt(u32 sound, i32 x, i32 y);
void INT_PlaySideSoundAt(u32 sound, i8 player, i32 x, i32 y);

// (cos, sin) x 30 of a direction in 128ths of a turn, each truncated: a pass's run step
// and lane offset.
void COM_PassVector(u32 steps, i32* x, i32* y);
// kind 0 the Plane, 1 CAS; (x, y) the target's pixel point.
void COM_ExecuteAirStrike(i8 side, i32 x, i32 y, u8 kind);
void COM_TimedStrikeAt(i32 tile, u8 subElement, i32 time, WeaponItem* item, u8 ammo);
