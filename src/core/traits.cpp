// Trait dice and trait scales. Traits live on 0..511.
#include "core/traits.h"

#include "core/int_helpers.h"
#include "core/random.h"

i32 COM_RollDice512() {
  i32 first = Rand_Next() % 256;
  i32 second = Rand_Next() % 256;
  return first + second + 1;
}

i32 COM_GradeRoll(i32 d, i32 v) {
  i64 value = v;  // wide, so that 2 v and 3 v cannot overflow
  if (d < (value >> 1)) return 7;
  if (d < (value >> 2) * 3) return 6;
  if (d < value) return 5;
  if (d < ((3 * value) >> 1)) return 4;
  if (d < 2 * value) return 3;
  return 2;
}

i32 COM_AdjustByAttribute(i32 v, i32 attribute, i32 k) {
  if (k == 0) return v;
  i64 weight = static_cast<i64>(k) * 512 / 128 + attribute - 512;
  i64 target = (weight * 128 / 512 + 128) * v / 128;
  return COM_ModifyTrait(v, static_cast<i32>(target - v));
}

i32 INT_RatingToTrait(i8 rating) {
  static const i32 kTraits[6] = {140, 198, 243, 283, 331, 398};
  if (rating < 0 || rating > 5) return 511;
  return kTraits[rating];
}

i8 INT_TraitToRating(i32 v) {
  // Each limit lies between two rating values, so a rating survives the round trip.
  static const i32 kLimits[5] = {163, 215, 257, 299, 351};
  for (i8 rating = 0; rating < 5; ++rating)
    if (v < kLimits[rating]) return rating;
  return 5;
}

i32 INT_PenetrationChance(i32 p, i32 a) {
  if (p < 1) return 0;
  i64 sum = static_cast<i64>(p) + a;
  if (sum == 0) return 128;  // only a negative armour gets here
  i64 chance = p < a ? (1024 * static_cast<i64>(p) - 896 * static_cast<i64>(a)) / sum
                     : (384 * static_cast<i64>(p) - 256 * static_cast<i64>(a)) / sum;
  if (chance < 0) return 0;
  if (chance > 128) return 128;
  return static_cast<i32>(chance);
}

i32 INT_ReduceLevelBy(i32 a, i32 b) {
  i32 levelA = static_cast<i32>(INT_TraitToLevel(a));
  i32 levelB = static_cast<i32>(INT_TraitToLevel(b));
  return levelA - ((levelB * levelA) >> 7);
}
