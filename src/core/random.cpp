// The game's one random generator.
#include "core/random.h"

i32 g_randomSeed = 0;

namespace {
u32 g_auxState = 1;
}  // namespace

namespace {

// The generator's arithmetic is 32-bit with wrap-around, as recordings were made with
// it; unsigned steps keep the wrap defined.
i32 Mul32(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
i32 Add32(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }

}  // namespace

i32 Rand_MulMod8(i32 a, i32 b) {
  const i32 aHigh = a / 10000, aLow = a % 10000;
  const i32 bHigh = b / 10000, bLow = b % 10000;
  const i32 cross = Add32(Mul32(aHigh, bLow), Mul32(bHigh, aLow)) % 10000;
  return Add32(Mul32(cross, 10000), Mul32(bLow, aLow)) % 100000000;
}

i32 Rand_Next() {
  g_randomSeed = Rand_MulMod8(g_randomSeed, 31415621) + 1;
  const i32 result = g_randomSeed % 32767;
  return result < 0 ? -result : result;
}

void Rand_SetSeed(i32 seed) { g_randomSeed = seed; }

i32 Rand_GetSeed() { return g_randomSeed; }


i32 Rand_Aux() {
  g_auxState = g_auxState * 214013u + 2531011u;
  return static_cast<i32>((g_auxState >> 16) & 32767u);
}

void Rand_ResetAuxForTest() { g_auxState = 1; }
