// The timed-hit and timed-sound rings: effects decided now that happen at a later clock,
// taken in the order they were pushed.
#include "sim/team_access.h"

#include "sound/sound.h"
#include "view/view.h"

// Two fixed-size rings hold hits and sounds until the battle clock reaches their time. Push writes
// at head, RunDue consumes from tail, and equal indexes mean empty. RunDue has to be called as the
// clock advances, since nothing here fires by itself. The two sound functions at the end record
// the call before passing it to the sound code.
DelayedHitQueue g_delayedHits;
DelayedSoundQueue g_delayedSounds;

namespace {

u32 Next(u32 index) { return (index + 1) % static_cast<u32>(kTimedQueueCapacity); }

}  // namespace

// The arrays live as long as the program; new throws rather than leave a queue without.
DelayedHitQueue::DelayedHitQueue()
    : kind(new u32[kTimedQueueCapacity]()),
      target(new u32[kTimedQueueCapacity]()),
      player(new u8[kTimedQueueCapacity]()),
      time(new i32[kTimedQueueCapacity]()),
      value(new i32[kTimedQueueCapacity]()) {}

DelayedHitQueue::~DelayedHitQueue() {
  delete[] kind;
  delete[] target;
  delete[] player;
  delete[] time;
  delete[] value;
}

void DelayedHitQueue::Push(u32 k, u32 t, u8 p, i32 when, i32 v) {
  // One slot always stays unused, as a ring filled to the last slot would have head equal to tail
  // and look empty.
  if (Next(head) == tail) return;  // full: the new entry is dropped
  kind[head] = k;
  target[head] = t;
  player[head] = p;
  time[head] = when;
  value[head] = v;
  head = Next(head);
}

void DelayedHitQueue::RunDue() {
  // Only the oldest entry is tested. With times 100 and then 50 pushed, nothing runs at clock 60,
  // because the second waits behind the first.
  while (tail != head && time[tail] <= g_battleClock) {
    const u32 k = kind[tail];
    const i32 v = value[tail];
    if (k == 0) {
      if (Soldier* s = team_access::SoldierAt(player[tail], static_cast<i32>(target[tail])))
        SOL_SetHealth(team_access::TeamOf(*s), s, static_cast<u32>(v), 0);
    } else if (k == 1 || k == 2) {
      if (Vehicle* vehicle = team_access::VehicleAt(player[tail], target[tail])) {
        // Damage keeps only the low eight bits, so a value of 300 arrives as 44.
        const u8 damage = static_cast<u8>(v);
        INT_ReportVehicleDamage(vehicle, damage);
        if (k == 2) Veh_ApplyDamage(vehicle, 1, damage, 1);
        Veh_ApplyDamage(vehicle, 1, damage, 0);
      }
    }
    // The slot is released only after its effect has run, so a Push made meanwhile cannot
    // overwrite it. An entry added that way runs in this same loop if it is already due.
    tail = Next(tail);
  }
}

// Old values may stay in the arrays, since Push fills every field before head moves past a slot.
void DelayedHitQueue::Clear() { head = tail = 0; }

DelayedSoundQueue::DelayedSoundQueue()
    : sound(new u32[kTimedQueueCapacity]()),
      time(new i32[kTimedQueueCapacity]()),
      tile(new u32[kTimedQueueCapacity]()),
      subElement(new u8[kTimedQueueCapacity]()) {}

DelayedSoundQueue::~DelayedSoundQueue() {
  delete[] sound;
  delete[] time;
  delete[] tile;
  delete[] subElement;
}

void DelayedSoundQueue::Push(u32 s, i32 when, u32 t, u8 sub) {
  if (Next(head) == tail) return;  // full: the new entry is dropped
  sound[head] = s;
  time[head] = when;
  tile[head] = t;
  subElement[head] = sub;
  head = Next(head);
}

void DelayedSoundQueue::RunDue() {
  while (tail != head && time[tail] <= g_battleClock) {
    i32 x = 0;
    i32 y = 0;
    MapView_ElementCellCentre(tile[tail], subElement[tail], &x, &y);
    INT_PlaySoundAt(sound[tail], x, y);
    tail = Next(tail);
  }
}

void DelayedSoundQueue::Clear() { head = tail = 0; }

void INT_PlaySoundAt(u32 sound, i32 x, i32 y) {
  INT_RecordBridge("hook INT_PlaySoundAt %u %d %d", sound, x, y);
  Snd_PlayAt(sound, x, y);
}

void INT_PlaySideSoundAt(u32 sound, i8 player, i32 x, i32 y) {
  INT_RecordBridge("hook INT_PlaySideSoundAt %u %d %d %d", sound, player, x, y);
  Snd_PlaySideAt(sound, player, x, y);
}
