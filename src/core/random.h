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

// The second generator, of the kind a C runtime's rand() is: it serves only what need not
// replay (the approach direction of an aircraft pass, two per-side support values at the
// set-up), so it is never seeded from the game and never recorded. State 1 at start.
i32 Rand_Aux();  // 0 to 32767
// Puts the second generator back to its start, so that each test sees the same draws.
void Rand_ResetAuxForTest();
