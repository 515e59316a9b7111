// Trait dice and trait scales. Traits live on 0..511. Every function here is pure apart
// from the game generator, and replays depend on each drawing exactly the numbers it
// draws, in this order.
#pragma once

#include "core/types.h"

// 1..511, triangular with its peak at 256: two draws.
i32 COM_RollDice512();
// Quality 2..7 (7 best) of die d against value v.
i32 COM_GradeRoll(i32 d, i32 v);
// Moves v by p 512ths of the way to 511 (p >= 1) or to 0 (p <= 0); clamped to 0..511.
// Inline: the cover scoring asks it tens of millions of times a visibility build.
inline i32 COM_ModifyTrait(i32 v, i32 p) {
  // Wide arithmetic only keeps absurd arguments defined; within the scale it changes nothing.
  const i64 value = v;
  const i64 moved = p >= 1 ? value + (((512 - value) * p) >> 9)
                           : value - ((value * -static_cast<i64>(p)) >> 9);
  return moved < 0 ? 0 : moved > 511 ? 511 : static_cast<i32>(moved);
}
// v weighted by an attribute with strength k (k = 64: v * (attribute + 256) / 512 as
// target); k = 0 leaves v.
i32 COM_AdjustByAttribute(i32 v, i32 attribute, i32 k);
// The 0..5 rating of the rosters and screens.
i32 INT_RatingToTrait(i8 rating);
i8 INT_TraitToRating(i32 v);
// Chance out of 128 that penetration p beats armour a, before the roll's random offset.
i32 INT_PenetrationChance(i32 p, i32 a);
// Level of a less the share of it that the level of b takes away.
i32 INT_ReduceLevelBy(i32 a, i32 b);
