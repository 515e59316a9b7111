// Level, grade and rating scales and the small integer arithmetic of the simulation.
#include "core/int_helpers.h"

#include "core/random.h"

namespace {

// A trait below kLevelLimits[i] has level kLevels[i]; 432 and above have 127.
constexpr i32 kLevelLimits[20] = {37,  82,  115, 141, 163, 182, 199, 215, 230, 244,
                                  257, 270, 284, 299, 315, 332, 351, 373, 399, 432};
constexpr u32 kLevels[20] = {0, 7, 13, 20, 26, 33, 39, 45, 52, 58,
                             64, 71, 77, 84, 90, 97, 103, 110, 116, 122};

// A level below kTraitLimits[i] has trait kTraits[i]; the rest 476.
constexpr i32 kTraitLimits[20] = {2,  8,  14, 21, 27, 34,  40,  46,  53,  59, 65,
                                  72, 78, 85, 91, 98, 104, 111, 117, 123};
// After the first entry, each trait is one below the limit at the same index of kLevelLimits, so a
// level from kLevels turned into a trait comes back unchanged: 13 gives 114, and 114 gives 13. The
// four tables must change together.
constexpr u32 kTraits[20] = {0,   81,  114, 140, 162, 181, 198, 214, 229, 243, 256,
                             269, 283, 298, 314, 331, 350, 372, 398, 431};

// arcsin(i / 100) in hundredths of a radian, truncated.
constexpr i32 kArcSin100[101] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,
    17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,
    34,  35,  36,  37,  38,  40,  41,  42,  43,  44,  45,  46,  47,  48,  50,  51,  52,
    53,  54,  55,  57,  58,  59,  60,  61,  63,  64,  65,  66,  68,  69,  70,  72,  73,
    74,  76,  77,  78,  80,  81,  83,  84,  86,  87,  89,  91,  92,  94,  96,  97,  99,
    101, 103, 105, 107, 109, 111, 114, 116, 119, 122, 125, 128, 132, 137, 142, 157};

const char* const kNations[8] = {"US", "RU", "BR", "FR", "PO", "GE", "IT", "JA"};

}  // namespace

// The first limit above v decides: 100 passes 37 and 82, stops at 115 and gives 13. Negative
// traits give 0.
u32 INT_TraitToLevel(i32 v) {
  for (int i = 0; i < 20; ++i)
    if (v < kLevelLimits[i]) return kLevels[i];
  return 127;
}

u32 INT_LevelToTrait(i32 level) {
  for (int i = 0; i < 20; ++i)
    if (level < kTraitLimits[i]) return kTraits[i];
  return 476;
}

// Only 0 itself has grade 0; a negative value falls under the first limit and gets 1. 100 is first
// below 161, the fifth limit, and gets 5.
u32 INT_ValueToGrade(i32 v) {
  if (v == 0) return 0;
  static const i32 kLimits[9] = {11, 21, 41, 71, 161, 221, 291, 371, 461};
  for (u32 i = 0; i < 9; ++i)
    if (v < kLimits[i]) return i + 1;
  return 10;
}

u32 INT_Rand128() { return static_cast<u32>(Rand_Next() % 128); }

i32 INT_ArcSin100(i32 a, i32 b) {
  // A ratio outside -1..1 (or b = 0) takes the end of the table rather than reading past it.
  i64 q = b != 0 ? static_cast<i64>(a) * 100 / b : (a >= 0 ? 100 : -100);
  // The table starts at ratio 0, so the sign of a is taken off here and put back at the end: 30
  // and 50 give 64, -30 and 50 give -64.
  i64 index = a >= 0 ? q : -q;
  if (index < 0) index = 0;
  if (index > 100) index = 100;
  return a >= 0 ? kArcSin100[index] : -kArcSin100[index];
}

// Rounds up from root^2 + root - 1 on: 10 gives 3, 11 gives 4.
i32 INT_ISqrt(i32 v) {
  // Negative values come back unchanged. 1 must leave here too: the last step would raise its root
  // 1 with remainder 0 to 2.
  if (v < 2) return v;
  // Two bits of the value per round, one bit of the root.
  u32 rest = static_cast<u32>(v);
  u32 remainder = 0;
  u32 root = 0;
  for (int round = 0; round < 16; ++round) {
    root <<= 1;
    remainder = (remainder << 2) | (rest >> 30);
    rest <<= 2;
    u32 trial = (root << 1) + 1;
    // trial is (root + 1)^2 - root^2, so the remainder stays the bits taken so far less root^2.
    if (remainder >= trial) {
      remainder -= trial;
      root += 1;
    }
  }
  // remainder = v - root^2.
  if (remainder >= root - 1) root += 1;
  return static_cast<i32>(root);
}

// Estimates sqrt(a^2 + b^2) as a plus shifted parts of a, chosen by b / a in sixteenths. The
// larger side goes first: 17 sixteenths or more gives 0. For 400 and 300, t is 12 and the result
// 400 + 100 + 3 = 503.
u32 INT_ApproxHypot(i32 a, i32 b) {
  if (a == 0) return 0;
  i64 t = static_cast<i64>(b) * 16 / a;
  if (t < 0 || t > 16) return 0;
  i32 term = 0;
  switch (t) {
    case 0: term = 0; break;
    case 1: term = a >> 8; break;
    case 2: term = a >> 7; break;
    case 3: term = a >> 6; break;
    case 4: term = a >> 5; break;
    case 5: term = (a >> 5) + (a >> 6); break;
    case 6: term = a >> 4; break;
    case 7: term = (a >> 4) + (a >> 5); break;
    case 8: term = a >> 3; break;
    case 9: term = (a >> 3) + (a >> 6) + (a >> 7); break;
    case 10: term = (a >> 3) + (a >> 4); break;
    case 11: term = (a >> 2) - (a >> 5); break;
    case 12: term = (a >> 2) + (a >> 7); break;
    case 13: term = (a >> 2) + (a >> 5) + (a >> 6); break;
    case 14: term = (a >> 2) + (a >> 4) + (a >> 6) + (a >> 7); break;
    case 15: term = (a >> 1) + (a >> 2); break;
    case 16: term = (a >> 1) - (a >> 4) - (a >> 6); break;
  }
  return static_cast<u32>(a) + static_cast<u32>(term);
}

bool INT_IsBonusTeamClass(u8 teamClass) {
  return teamClass == 10 || teamClass == 18 || teamClass == 20;
}
bool INT_IsClass6or7(u8 teamClass) { return teamClass == 6 || teamClass == 7; }
bool INT_IsClass8(u8 teamClass) { return teamClass == 8; }
bool INT_IsClass9(u8 teamClass) { return teamClass == 9; }
bool INT_IsCodeNot025(u8 code) { return code != 0 && code != 2 && code != 5; }

// Only the first two characters count. A null or unknown code gives 0, the same as "US", so the
// result cannot tell them apart.
i8 INT_NationIndex(const char* code) {
  if (!code) return 0;
  for (i8 i = 0; i < 8; ++i)
    if (code[0] == kNations[i][0] && code[0] != '\0' && code[1] == kNations[i][1]) return i;
  return 0;
}

i8 INT_PlayerSlotParity(u8 slot) {
  if (slot < 10) return static_cast<i8>(slot & 1);
  if (slot == 10) return 10;
  return -1;
}
