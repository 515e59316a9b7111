// The game's one random generator. Every random decision draws from it in a fixed
// order, so a recording that keeps the starting seed replays the battle exactly.
#pragma once

#include "core/types.h"

extern i32 g_randomSeed;

i32 Rand_Next();  // 0 to 32766
void Rand_SetSeed(i32 seed);
i32 Rand_GetSeed();
// (a * b) mod 100000000 in four-digit halves with 32-bit arithmetic, as Rand_Next uses.
i32 Rand_MulMod8(i32 a, i32 b);
