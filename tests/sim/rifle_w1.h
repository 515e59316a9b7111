// The rifle W1 that the weapon and vehicle tests share.
#pragma once

#include "data/data_types.h"

// The rifle W1: class 1, one round a shot, AP direct fire, brackets 20/40/80/160 with
// effects 100/90/60/40 and value 400. Its values at a range were worked out from the
// bracket rules: at 23, effect 74 on soft targets (148 at burst 3), bracket value 99; at
// 60 bracket value 75.
inline WeaponType RifleW1() {
  WeaponType w{};
  w.weaponClass = 1;
  w.burst = 1;
  w.roundsPerUnit = 10;
  w.fireTime = 10;
  w.loadTime = 20;
  w.loadTimeSlot3 = 30;
  for (i32& k : w.ammoKind) k = -1;
  w.ammoKind[0] = 0;
  w.baseValue[0] = 400;
  const i16 ends[4] = {20, 40, 80, 160};
  const i32 values[4] = {100, 90, 60, 40};
  for (i32 b = 0; b < 4; ++b) {
    w.bracketEnd[b][0] = ends[b];
    w.bracketValue[b][0] = values[b];
  }
  return w;
}
