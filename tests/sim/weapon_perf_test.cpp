// Weapon performance queries on small hand-made weapon types. Every expected value was
// worked out by hand from the bracket, blast and rate rules.
#include <gtest/gtest.h>

#include "data/data_types.h"
#include "sim/rifle_w1.h"
#include "sim/sim.h"

namespace {

// Returns a fresh copy, so a test can change fields freely. The expected numbers rest on brackets
// ending at 20, 40, 80 and 160 with effects 100, 90, 60 and 40.
WeaponType Rifle() { return RifleW1(); }

// A gun firing HE indirectly (slot 1): brackets 50/100/150/200, blast radius 3.
WeaponType Howitzer() {
  WeaponType w = Rifle();
  w.armourKind = 0;
  w.ammoKind[1] = 1;
  w.baseValue[1] = 300;
  // For HE this field holds the blast radius, not a range; the reach comes from the bracket ends.
  w.maxRange[1] = 3;
  const i16 ends[4] = {50, 100, 150, 200};
  const i32 values[4] = {30, 20, 10, 5};
  for (i32 b = 0; b < 4; ++b) {
    w.bracketEnd[b][1] = ends[b];
    w.bracketValue[b][1] = values[b];
  }
  w.quarterValue[0][1] = 50;
  return w;
}

struct RangeCase {
  i32 range;
  i32 value;        // Weap_ValueAtRange
  i32 bracketValue; // Weap_BracketValueAtRange
  bool reaches;     // Weap_CanReach, mode 0
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << "range " << c.range; }

class RifleAtRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RifleAtRange, ValueAndEffect) {
  const WeaponType w = Rifle();
  const RangeCase& c = GetParam();
  // The value falls in a straight line within a bracket and its fraction is cut: 101.25 at range
  // 159 gives 101. The effect is rounded to the nearest instead.
  EXPECT_EQ(Weap_ValueAtRange(w, 0, c.range), c.value);
  EXPECT_EQ(Weap_BracketValueAtRange(w, 0, c.range), c.bracketValue);
  EXPECT_EQ(Weap_CanReach(w, 0, 0, c.range), c.reaches);
}

// 23: 400 - 3/20 x 100 = 385, effect 100 - 1.5 + 0.5 -> 99. 60: 300 - 50 = 250, effect
// 90 - 15 + 0.5 -> 75. 30: 400 - 50 = 350, effect 95. 33: 400 - 65 = 335, effect 93.5
// rounds up to 94. 159: 200 - 98.75 -> 101, effect 40.25 + 0.5 -> 40.
INSTANTIATE_TEST_SUITE_P(
    Brackets, RifleAtRange,
    ::testing::Values(RangeCase{10, 400, 100, true}, RangeCase{20, 400, 100, true},
                      RangeCase{23, 385, 99, true}, RangeCase{30, 350, 95, true},
                      RangeCase{33, 335, 94, true}, RangeCase{60, 250, 75, true},
                      RangeCase{159, 101, 40, true}, RangeCase{160, 100, 40, true},
                      RangeCase{161, 0, 0, false}));

// Both ends of the range are inclusive: 14 is too near and 15 is reached. Modes 0 and 1 must match
// the round's direct or indirect kind, while -1 and 2 accept this direct round. Ammunition types
// -1 and 5 lie outside the five slots and give 0.
TEST(WeaponReach, MinimumRangeModeAndAmmunition) {
  WeaponType w = Rifle();
  w.minRange[0] = 15;
  EXPECT_EQ(Weap_ValueAtRange(w, 0, 14), 0);
  EXPECT_EQ(Weap_BracketValueAtRange(w, 0, 14), 0);
  EXPECT_FALSE(Weap_CanReach(w, 0, 0, 14));
  EXPECT_TRUE(Weap_CanReach(w, 0, 0, 15));
  EXPECT_FALSE(Weap_CanReach(w, 1, 0, 15));  // direct fire only
  EXPECT_TRUE(Weap_CanReach(w, -1, 0, 15));
  EXPECT_TRUE(Weap_CanReach(w, 2, 0, 15));
  EXPECT_FALSE(Weap_CanReach(w, 0, 1, 15));  // no HE
  EXPECT_EQ(Weap_ValueAtRange(w, -1, 15), 0);
  EXPECT_EQ(Weap_ValueAtRange(w, 5, 15), 0);
  // A type without a base value cannot reach, even with its brackets intact.
  w.baseValue[0] = 0;
  EXPECT_FALSE(Weap_CanReach(w, 0, 0, 15));
}

TEST(WeaponReach, SmokeReachesWithoutEffect) {
  WeaponType w = Rifle();
  w.ammoKind[3] = 1;
  w.baseValue[3] = 10;
  // The brackets end at 100, 200, 300 and 400, so 250 lies in the third and 401 just past the
  // last.
  for (i32 b = 0; b < 4; ++b) w.bracketEnd[b][3] = static_cast<i16>(100 * (b + 1));
  EXPECT_TRUE(Weap_CanReach(w, 1, 3, 250));
  EXPECT_FALSE(Weap_CanReach(w, 1, 3, 401));
  w.bracketValue[1][0] = 0;  // an AP bracket with no effect is out of reach
  EXPECT_FALSE(Weap_CanReach(w, 0, 0, 30));
}

// Class 0 is not interpolated: at 160 the value is still 400 where the class 1 rifle has 100. The
// last bracket end still limits it.
TEST(WeaponReach, ClassZeroKeepsFullValue) {
  WeaponType w = Rifle();
  w.weaponClass = 0;
  EXPECT_EQ(Weap_ValueAtRange(w, 0, 160), 400);
  EXPECT_EQ(Weap_BracketValueAtRange(w, 0, 23), 90);  // the bracket's own value
  EXPECT_EQ(Weap_ValueAtRange(w, 0, 161), 0);
}

TEST(WeaponEffect, RifleAt23) {
  WeaponType w = Rifle();
  // trunc(99 x 385/512) = trunc(74.44); armoured: 99 - 20 = 79, trunc(385/512 x 79) = 59.
  EXPECT_EQ(Weap_EffectAtRange(w, 23, 0, 0), 74);
  EXPECT_EQ(Weap_EffectAtRange(w, 23, 2, 0), 74);
  EXPECT_EQ(Weap_EffectAtRange(w, 23, 1, 0), 59);
  EXPECT_EQ(Weap_EffectAtRange(w, 161, 0, 0), 0);
  EXPECT_EQ(Weap_EffectAtRange(w, 23, 0, 3), 0);  // smoke
  w.burst = 3;
  // The first round of a burst counts in full and each further one half.
  EXPECT_EQ(Weap_EffectAtRange(w, 23, 0, 0), 148);  // 74 + 2 x 37
  // Class 4 has no effect on a soft target but keeps one on armour.
  w.weaponClass = 4;
  EXPECT_EQ(Weap_EffectAtRange(w, 23, 0, 0), 0);
  EXPECT_GT(Weap_EffectAtRange(w, 23, 1, 0), 0);
}

TEST(WeaponEffect, IndirectBlastWeapon) {
  const WeaponType w = Howitzer();
  // Soft: trunc(30 x 300/512) = 17, + 3 x 50 = 167. Armoured, reached indirectly:
  // 30 - 10 = 20, trunc(300/512 x 20) = 11.
  EXPECT_EQ(Weap_EffectAtRange(w, 50, 0, 1), 167);
  EXPECT_EQ(Weap_EffectAtRange(w, 50, 1, 1), 11);
}

TEST(WeaponEffect, CappedEffect) {
  WeaponType w = Rifle();
  // The arguments after the type are ammunition, mode and range. The 9 is a tenth of the effect, a
  // floor that lets a very strong round pass the cap.
  EXPECT_EQ(Weap_CappedEffect(w, 0, 0, 23), 20);  // max(min(99, 20), 9)
  EXPECT_EQ(Weap_CappedEffect(w, 0, 1, 23), 99);  // no cap at mode 1
  w.useFlags = 1;
  EXPECT_EQ(Weap_CappedEffect(w, 0, 0, 23), 99);
  w.useFlags = 0;
  w.armourKind = 1;
  EXPECT_EQ(Weap_CappedEffect(w, 0, 0, 23), 10);
  w.bracketValue[0][0] = 300;
  EXPECT_EQ(Weap_CappedEffect(w, 0, 2, 10), 30);  // 300 / 10 beats the cap of 20

  WeaponType h = Howitzer();
  // Range 60 lies in the second bracket, whose value is 20, yet the first bracket's 30 is used.
  EXPECT_EQ(Weap_CappedEffect(h, 1, 0, 60), 90);  // direct value 30 x radius 3
  EXPECT_EQ(Weap_CappedEffect(h, 1, 0, 201), 0);
  h.bracketValue[0][1] = 20;
  // Mode 1 leaves the radius out: 20 / 4 = 5.
  EXPECT_EQ(Weap_CappedEffect(h, 1, 1, 50), 5);  // armour kind 0 at mode 1 quarters 20
  h.ammoKind[4] = 1;
  h.baseValue[4] = 100;
  h.maxRange[4] = 2;
  for (i32 b = 0; b < 4; ++b) {
    h.bracketEnd[b][4] = 100;
    h.bracketValue[b][4] = 40;
  }
  EXPECT_EQ(Weap_CappedEffect(h, 4, 0, 50), 20);  // capped like any round
  h.flags = 64;
  EXPECT_EQ(Weap_CappedEffect(h, 4, 0, 50), 80);  // counts as HE: 40 x 2
}

TEST(WeaponBlast, RadiusTwoRings) {
  WeaponType w = Howitzer();
  w.maxRange[1] = 2;
  w.bracketValue[0][1] = 77;
  const i32 rings[4] = {50, 40, 30, 20};
  for (i32 k = 0; k < 4; ++k) w.quarterValue[k][1] = rings[k];
  EXPECT_EQ(Weap_BlastValueAtDistance(w, 1, 0), 77);
  // The centre takes the bracket value. With radius 2, distances 1 and 2 share the second ring's
  // 40, and the first ring's 50 is not used.
  EXPECT_EQ(Weap_BlastValueAtDistance(w, 1, 1), 40);
  EXPECT_EQ(Weap_BlastValueAtDistance(w, 1, 2), 40);
  EXPECT_EQ(Weap_BlastValueAtDistance(w, 1, 3), 0);
  EXPECT_EQ(Weap_BlastValueAtDistance(w, 2, 0), 0);  // no HT
  w.maxRange[1] = 8;  // ring limits 2, 4, 6, 8
  EXPECT_EQ(Weap_BlastValueAtDistance(w, 1, 2), 50);
  // Each ring includes its limit: 5 is past 4 and within 6, so it takes the third value.
  EXPECT_EQ(Weap_BlastValueAtDistance(w, 1, 5), 30);
  EXPECT_EQ(Weap_BlastValueAtDistance(w, 1, 8), 20);
}

TEST(WeaponBlast, SpreadIsASixteenBitProduct) {
  WeaponType w = Howitzer();
  // A value of 1 gives 10, although the larger values below are multiplied by 20: 50 gives 1000
  // and 3 gives 60.
  w.quarterValue[0][1] = 1;
  EXPECT_EQ(Weap_BlastSpread(w, 1), 10);
  w.quarterValue[0][1] = 50;
  EXPECT_EQ(Weap_BlastSpread(w, 1), 1000);
  w.quarterValue[0][1] = 2000;  // 40000 wraps to 40000 - 65536
  EXPECT_EQ(Weap_BlastSpread(w, 1), -25536);
  w.quarterValue[0][1] = 65536 + 3;  // only the low 16 bits count
  EXPECT_EQ(Weap_BlastSpread(w, 1), 60);
}

// Each limit belongs to the nearer band: 20 is still band 0 and 21 is band 1. Beyond 320 there is
// only band 5.
TEST(WeaponBands, Limits) {
  const i32 cases[][2] = {{0, 0},   {20, 0},  {21, 1},  {40, 1},  {41, 2}, {80, 2},
                          {81, 3},  {160, 3}, {161, 4}, {320, 4}, {321, 5}};
  for (const auto& c : cases) EXPECT_EQ(Weap_RangeBand(c[0]), c[1]) << "distance " << c[0];
}

TEST(WeaponAmmo, FirstDefined) {
  WeaponType w = Rifle();
  EXPECT_EQ(Weap_FirstAmmoType(w), 0);
  w.ammoKind[0] = -1;
  w.ammoKind[3] = 1;
  EXPECT_EQ(Weap_FirstAmmoType(w), 3);
  w.ammoKind[3] = -1;
  // With none defined the result is 5, one past the last slot, so it must be checked before it is
  // used as an index.
  EXPECT_EQ(Weap_FirstAmmoType(w), 5);
}

TEST(WeaponRate, RifleAndDegenerateTypes) {
  WeaponType w = Rifle();
  // x = 10, t = 40 x 10 + 30 - 20 = 410, 10/410 x 600 = 14.6.
  EXPECT_EQ(Weap_FireRate(w), 14);
  w.burst = 2;  // x = 5, t = 210, 14.28
  EXPECT_EQ(Weap_FireRate(w), 14);
  // A burst of 0 would divide by zero when x is worked out; the rate is then the least, 1.
  w.burst = 0;
  EXPECT_EQ(Weap_FireRate(w), 1);
  w = Rifle();
  w.loadTimeSlot3 = -400;  // t = -20
  EXPECT_EQ(Weap_FireRate(w), 1);
  w = Rifle();
  // Zero times do not make t zero: it is 100 for x = 10, and 0 only when x is 0 too.
  w.fireTime = w.loadTime = w.loadTimeSlot3 = 0;  // 10/100 x 600 = 60
  EXPECT_EQ(Weap_FireRate(w), 60);
  w.roundsPerUnit = 0;  // x = 0, t = 0
  EXPECT_EQ(Weap_FireRate(w), 1);
}

TEST(WeaponHit, BurstsAndArmour) {
  WeaponType w = Rifle();
  // Range 10: value 400, level of 200 is 45; effect 100: m = 10 + 1 + 1 + 1 = 13.
  EXPECT_FLOAT_EQ(Weap_HitProbability(w, 0, 10, 0), 13.0f * 45.0f / 128.0f);
  // Armour is taken straight off the effect, 100 - 25 = 75, in place of the stepped m used at
  // armour 0.
  EXPECT_FLOAT_EQ(Weap_HitProbability(w, 0, 10, 25), 75.0f * 45.0f / 128.0f);
  // This is the chance that at least one of two rounds hits: 1 - (83/128) squared.
  w.burst = 2;  // p = 45/128 x 83/128 + 45/128 = 9495/16384
  EXPECT_FLOAT_EQ(Weap_HitProbability(w, 0, 10, 0), 13.0f * 9495.0f / 16384.0f);
  w.bracketValue[0][0] = 16;  // m = 4 + 1 + 1
  EXPECT_FLOAT_EQ(Weap_HitProbability(w, 0, 10, 0), 6.0f * 9495.0f / 16384.0f);
  w.burst = 0;
  EXPECT_EQ(Weap_HitProbability(w, 0, 10, 0), 0.0f);
  EXPECT_EQ(Weap_WeaponValue(w, 0, false), 0.0f);
}

TEST(WeaponValue, SmokeAndArea) {
  WeaponType w = Rifle();
  w.ammoKind[3] = 1;
  w.quarterValue[1][3] = 4;
  w.blastValue[3] = 8;
  // Only the end of the last bracket changes in these three checks: 80 gives 50, 81 gives 55 and
  // 201 gives 60.
  w.bracketEnd[3][3] = 80;
  EXPECT_FLOAT_EQ(Weap_WeaponValue(w, 3, false), 50.0f);
  w.bracketEnd[3][3] = 81;
  EXPECT_FLOAT_EQ(Weap_WeaponValue(w, 3, false), 55.0f);
  w.bracketEnd[3][3] = 201;
  EXPECT_FLOAT_EQ(Weap_WeaponValue(w, 3, false), 60.0f);

  WeaponType h = Howitzer();
  h.maxRange[1] = 3;  // k = 1: 49 + 7 x 1 = 56, reach 200: no scaling
  h.quarterValue[0][1] = 49;
  EXPECT_FLOAT_EQ(Weap_WeaponValue(h, 1, true), 56.0f);
  // One short of 200 costs a tenth; at 79 the value is halved.
  h.bracketEnd[3][1] = 199;
  EXPECT_FLOAT_EQ(Weap_WeaponValue(h, 1, true), 56.0f * 0.9f);
  h.bracketEnd[3][1] = 79;
  EXPECT_FLOAT_EQ(Weap_WeaponValue(h, 1, true), 28.0f);
  h.ammoKind[1] = 0;  // direct: x value at minimum range 0 (300) / 512
  EXPECT_FLOAT_EQ(Weap_WeaponValue(h, 1, true), 28.0f * 300.0f / 512.0f);
}

TEST(WeaponValue, RifleDirectFire) {
  WeaponType w = Rifle();
  // An effect of 25 in the first bracket is wholly used up by the 25 taken off below, so the
  // weapon is worth nothing.
  w.bracketValue[0][0] = 25;
  EXPECT_EQ(Weap_WeaponValue(w, 0, false), 0.0f);
  // 45: value 287.5 -> 287 (level of 143 is 26), effect 90 - 3.75 + 0.5 -> 86. 75: value
  // 212.5 -> 212 (level of 106 is 13), effect 90 - 26.25 + 0.5 -> 64. 175 and 350 are
  // out of range: no chance.
  w = Rifle();
  // Each term is the effect less 25, times the hit level over 128: 100 - 25 = 75, 86 - 25 = 61 and
  // 64 - 25 = 39.
  const float at20 = 75.0f * 45.0f / 128.0f;
  const float at45 = 61.0f * 26.0f / 128.0f;
  const float at75 = 39.0f * 13.0f / 128.0f;
  // Out of range the effect is 0, so the first factor is negative, but a chance of zero keeps it
  // from lowering the sum. The total is about 42.7 x 1.5 = 64.1.
  const float out = (-25.0f) * 0.0f;
  EXPECT_FLOAT_EQ(Weap_WeaponValue(w, 0, false),
                  (at20 + at45 + at75 + 0.75f * out + 0.25f * out) * 1.5f);
}

}  // namespace
