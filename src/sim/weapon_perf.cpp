// What a weapon type can do at a range: reach, accuracy, effect, blast, rate of fire and
// its overall value. Pure functions of the record; nothing here allocates.
#include "sim/sim_local.h"

#include "data/data_types.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers what a weapon type achieves with one ammunition type at one distance, from the limits
// and values in its record. The range is first placed in one of four brackets; no defined
// ammunition, too near or beyond the last limit gives no reach. Hit value and bracket value are
// then read or interpolated, and the effect, hit and overall-value functions combine them.
// Ammunition indexes run 0 to 4, and 3 is treated apart in several places.
bool Defined(const WeaponType& type, i32 a) {
  return a >= 0 && a <= 4 && type.ammoKind[a] != -1;
}

// 0..3, or 4 beyond the last limit.
i32 Bracket(const WeaponType& type, i32 a, i32 range) {
  // Limits are inclusive: with ends 40, 80, 160 and 300, a range of 80 gives 1 and 81 gives 2.
  for (i32 b = 0; b < 4; ++b)
    if (range <= type.bracketEnd[b][a]) return b;
  return 4;
}

bool InReach(const WeaponType& type, i32 a, i32 range, i32* bracket) {
  if (!Defined(type, a)) return false;
  *bracket = Bracket(type, a, range);
  return *bracket != 4 && range >= type.minRange[a];
}

// HE, or type 4 rounds the flags count as HE.
bool HeLike(const WeaponType& type, i32 a) { return a == 1 || (a == 4 && (type.flags & 64)); }

// Doubles and floats that are not finite never reach an integer: they give `otherwise`.
i32 Truncate(double v, i32 otherwise = 0) {
  // Written as a negated range test so that a NaN, which fails both comparisons, is turned away as
  // well.
  if (!(v > -2147483648.0 && v < 2147483648.0)) return otherwise;
  return static_cast<i32>(v);
}

}  // namespace

i32 Weap_RangeBand(i32 distance) {
  if (distance < 21) return 0;
  if (distance < 41) return 1;
  if (distance < 81) return 2;
  if (distance < 161) return 3;
  if (distance < 321) return 4;
  return 5;
}

// Modes 0 and 1 demand ammunition of that same kind, -1 and 2 accept any kind, and other modes are
// refused. Ammunition 3 passes without a bracket value.
bool Weap_CanReach(const WeaponType& type, i32 mode, i32 a, i32 range) {
  i32 b = 0;
  if (!InReach(type, a, range, &b) || type.baseValue[a] < 1) return false;
  if (mode == 0 || mode == 1) {
    if (type.ammoKind[a] != mode) return false;
  } else if (mode != -1 && mode != 2) {
    return false;
  }
  return type.bracketValue[b][a] > 0 || a == 3;
}

// Full value holds through the first bracket, then falls in a straight line to 6, 4 and 2 eighths
// at the later limits. With a base of 400 and limits 100 and 200, range 150 lies halfway between
// 400 and 300 and gives 350.
i32 Weap_ValueAtRange(const WeaponType& type, i32 a, i32 range) {
  i32 b = 0;
  if (!InReach(type, a, range, &b)) return 0;
  const i32 v = type.baseValue[a];
  if (type.weaponClass == 0 || b == 0) return v;
  static constexpr i32 kEighths[4] = {8, 6, 4, 2};
  const i32 hi = kEighths[b - 1] * v / 8;
  const i32 lo = kEighths[b] * v / 8;
  const i32 l0 = type.bracketEnd[b - 1][a];
  const i32 l1 = type.bracketEnd[b][a];
  // Equal limits leave no span to fall across: the far bracket's value.
  if (l1 == l0) return lo;
  const double f = static_cast<double>(range - l0) / static_cast<double>(l1 - l0);
  return Truncate(hi - f * (hi - lo));
}

i32 Weap_BracketValueAtRange(const WeaponType& type, i32 a, i32 range) {
  i32 b = 0;
  if (!InReach(type, a, range, &b)) return 0;
  if (type.weaponClass != 0 && b >= 1) {
    const i32 l0 = type.bracketEnd[b - 1][a];
    const i32 l1 = type.bracketEnd[b][a];
    if (l1 != l0) {
      const double e0 = type.bracketValue[b - 1][a];
      const double e1 = type.bracketValue[b][a];
      const double f = static_cast<double>(range - l0) / static_cast<double>(l1 - l0);
      // The added half rounds to nearest: halfway from 30 to 21 is 25.5, which gives 26.
      return Truncate(e0 - f * (e0 - e1) + 0.5);
    }
  }
  return type.bracketValue[b][a];
}

i32 Weap_BlastValueAtDistance(const WeaponType& type, i32 a, i32 distance) {
  if (!Defined(type, a)) return 0;
  if (distance == 0) return type.bracketValue[0][a];
  const i32 r = type.maxRange[a];
  if (distance > r) return 0;
  // Rings are quarters of the radius, but ring k reaches at least 2k. With radius 4 the ring ends
  // are 1, 2, 4 and 6, so distances 3 and 4 both use the third value.
  for (i32 k = 0; k < 4; ++k)
    if (distance <= std::max((k + 1) * r / 4, 2 * k)) return type.quarterValue[k][a];
  return 0;
}

i16 Weap_BlastSpread(const WeaponType& type, i32 a) {
  if (a < 0 || a > 4) return 10;
  const i32 q = type.quarterValue[0][a];
  if (q < 2) return 10;
  const u16 low = static_cast<u16>(static_cast<u32>(q) & 0xFFFFu);
  // Twenty times the first ring's value, so 5 gives 100. The unsigned product cannot overflow, and
  // only its low 16 bits are kept.
  return static_cast<i16>(static_cast<u16>(20u * low));
}

i32 Weap_EffectAtRange(const WeaponType& type, i32 range, i32 targetKind, i32 a) {
  if (a == 3 || !Defined(type, a)) return 0;
  if (targetKind == 1) {
    i32 e = Weap_BracketValueAtRange(type, a, range);
    // The deduction doubles when mode 1 cannot reach. A bracket value of 40 less 10, at a hit
    // value of 256, gives 30 * 256 / 512 = 15.
    e -= Weap_CanReach(type, 1, a, range) ? 10 : 20;
    if (e <= 0) return 0;
    return Truncate(Weap_ValueAtRange(type, a, range) / 512.0 * e);
  }
  if (type.weaponClass == 4) return 0;
  i32 v = Truncate(Weap_BracketValueAtRange(type, a, range) *
                   (Weap_ValueAtRange(type, a, range) / 512.0));
  const i32 r = type.maxRange[a];
  if (r > 0) v += r * type.quarterValue[0][a];
  // Each further round of a burst adds half the effect: 20 with a burst of 3 becomes 40.
  if (type.burst > 1) v += (type.burst - 1) * (v / 2);
  return v;
}

i32 Weap_CappedEffect(const WeaponType& type, i32 a, i32 mode, i32 range) {
  if (!Defined(type, a)) return 0;
  const bool blastMode = mode == 0 || mode == 2;
  i32 value = 0;
  if (blastMode && HeLike(type, a)) {
    if (Weap_CanReach(type, -1, a, range))
      value = Weap_BlastValueAtDistance(type, a, 0) * type.maxRange[a];
  } else {
    value = Weap_BracketValueAtRange(type, a, range);
  }
  // Values over 20 are cut to 20 or to a tenth, whichever is more: 150 gives 20 and 300 gives 30.
  // The halving below works on the cut value.
  if (blastMode && !(type.useFlags & 1) && !HeLike(type, a))
    value = std::max(std::min(value, 20), value / 10);
  if (type.armourKind == 1 && mode == 0) value /= 2;
  if (type.armourKind == 0 && mode == 1 && value < 30) value /= 4;
  return value;
}

i32 Weap_FirstAmmoType(const WeaponType& type) {
  for (i32 a = 0; a < 5; ++a)
    if (type.ammoKind[a] != -1) return a;
  // 5 lies outside the ammunition indexes, so `Defined` refuses it.
  return 5;
}

i16 Weap_FireRate(const WeaponType& type) {
  const float x = static_cast<float>(type.roundsPerUnit) / static_cast<float>(type.burst);
  // Each burst costs firing, loading and 10 more, with one load exchanged for `loadTimeSlot3`. Ten
  // rounds, burst 1, times 10 and 20 and a slot 3 time of 60 give 40 * 10 + 60 - 20 = 440, hence a
  // rate of 13.
  const float t = static_cast<float>(type.fireTime + type.loadTime + 10) * x +
                  static_cast<float>(type.loadTimeSlot3) - static_cast<float>(type.loadTime);
  // No rounds a burst, or no time for one, is no rate to speak of.
  if (!std::isfinite(x) || !std::isfinite(t) || t <= 0.0f) return 1;
  const float rate = x / t * 6000.0f * 0.1f;
  const i16 r = static_cast<i16>(Truncate(rate, 1));
  return r < 1 ? i16{1} : r;
}

float Weap_HitProbability(const WeaponType& type, i32 a, i32 range, i32 armour) {
  float p = 0.0f;
  for (i32 i = 0; i < type.burst; ++i) {
    const float q = static_cast<float>(INT_TraitToLevel(Weap_ValueAtRange(type, a, range) / 2));
    // Chance that at least one round of the burst hits: at one half per round, two rounds give
    // 0.75.
    p = q / 128.0f * (1.0f - p) + p;
  }
  const i32 e = Weap_BracketValueAtRange(type, a, range);
  // A bracket value below the armour makes the result negative, which lowers the sums in
  // `Weap_WeaponValue`.
  if (armour > 0) return static_cast<float>(e - armour) * p;
  float m = std::sqrt(static_cast<float>(e)) + 1.0f;
  if (e >= 15) m += 1.0f;
  if (e >= 20) m += 1.0f;
  return m * p;
}

// Three different measures: a product of record values for ammunition 3, blast strength and radius
// for area fire with a radius, and otherwise a weighted sum of hits at sample ranges.
float Weap_WeaponValue(const WeaponType& type, i32 a, bool area) {
  if (a < 0 || a > 4) return 0.0f;
  auto hp = [&](i32 r, i32 armour) { return Weap_HitProbability(type, a, r, armour); };
  if (a == 3) {
    float v = static_cast<float>(type.quarterValue[1][3] + 1) *
              static_cast<float>(type.blastValue[3] + 2);
    if (type.bracketEnd[3][3] > 200)
      v *= 1.2f;
    else if (type.bracketEnd[3][3] > 80)
      v *= 1.1f;
    return v;
  }
  const i32 r0 = type.bracketEnd[0][a];
  const i32 blastR = type.maxRange[a];
  if (area && blastR > 0) {
    // The floor of 1 keeps the base of the fractional power positive for a radius of 1 or 2.
    const float k = static_cast<float>(std::max(blastR - 2, 1));
    const float b = static_cast<float>(type.quarterValue[0][a]);
    float v = b + std::sqrt(b) * std::pow(k, 1.2f);
    if (type.ammoKind[a] == 0)
      v = v * static_cast<float>(Weap_ValueAtRange(type, a, type.minRange[a])) / 512.0f;
    const i32 reach = type.bracketEnd[3][a];
    if (reach < 80)
      v *= 0.5f;
    else if (reach < 130)
      v *= 0.7f;
    else if (reach < 200)
      v *= 0.9f;
    return v;
  }
  if (area) return (hp(r0, 0) + hp(30, 0) + hp(60, 0) + hp(120, 0) + 0.5f * hp(240, 0)) * 0.5f;
  if (type.ammoKind[a] != 0)
    return (hp(r0, 1) + 2.0f * hp(75, 1) + hp(175, 1) + 0.5f * hp(350, 1)) * 3.0f;
  // Kind 0 ammunition is sampled against armour 25, so one that cannot beat 25 even in the first
  // bracket is worth nothing.
  if (type.bracketValue[0][a] <= 25) return 0.0f;
  return (hp(r0, 25) + hp(45, 25) + hp(75, 25) + 0.75f * hp(175, 25) + 0.25f * hp(350, 25)) *
         1.5f;
}
