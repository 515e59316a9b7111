// Screen-space geometry of the battle view and the battle screen, and the angle tables.
// Angles are floats and float-to-integer conversions truncate: the battle view's
// headings and the recordings were made with exactly this arithmetic.
#include "core/geometry.h"

#include <climits>
#include <cmath>

float g_angle128[128];
float g_piFractions[6];
float g_dir8Angles[8];
float g_dir16Angles[16];
Dir8Bounds g_dir8Bounds;
Dir16Bounds g_dir16Bounds;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kPiF = static_cast<float>(kPi);
constexpr float kHalfPiF = static_cast<float>(kPi / 2);
constexpr float kTwoPiF = static_cast<float>(2 * kPi);
constexpr float kStep128 = 0.049087387f;
// Slightly smaller than 2 pi / 128: heading 0 lands a hair left of straight up.
constexpr float kPolarStep = 0.0489375f;
constexpr double kDegreesPerRadian = 57.2957763671875;

// k pi / n rounded once to a float.
float PiTimes(int k, int n) { return static_cast<float>(k * kPi / n); }

// Truncation toward zero; a value outside i32 (or not a number) gives INT_MIN, as the
// x86 conversion does, rather than undefined behaviour.
i32 Trunc(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
  return static_cast<i32>(value);
}

// 32-bit products and sums wrap as the original integer arithmetic did.
i32 Mul32(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
i32 Add32(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 Sub32(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }

template <int N>
i32 AngleToDirection(const AngleBound (&nonNegative)[N], const AngleBound (&negative)[N],
                     float angle) {
  // The tables count clockwise on a screen whose y grows downwards.
  const float a = -angle;
  float previous = 0;
  if (a >= 0) {
    for (const AngleBound& pair : nonNegative) {
      if (previous <= a && a <= pair.bound) return pair.direction;
      previous = pair.bound;
    }
  } else if (a < 0) {
    for (const AngleBound& pair : negative) {
      if (pair.bound <= a && a <= previous) return pair.direction;
      previous = pair.bound;
    }
  }
  return 0;
}

}  // namespace

void Geom_InitTables() {
  g_angle128[0] = 0;
  for (int i = 1; i < 128; ++i) g_angle128[i] = static_cast<float>(i) * kStep128;

  for (int i = 0; i < 6; ++i) g_piFractions[i] = PiTimes(1, 32 >> i);
  for (int k = 0; k < 8; ++k) g_dir8Angles[k] = PiTimes(k, 4);

  // Direction d is pi/2 - d pi/8, brought into (-pi, pi].
  for (int d = 0; d < 16; ++d) g_dir16Angles[d] = PiTimes(d < 12 ? 4 - d : 20 - d, 8);

  static const i32 kDir8Positive[5] = {2, 1, 0, 7, 6};
  static const i32 kDir8Negative[5] = {2, 3, 4, 5, 6};
  for (int i = 0; i < 5; ++i) {
    const float bound = i < 4 ? PiTimes(2 * i + 1, 8) : kPiF;
    g_dir8Bounds.nonNegative[i] = {bound, kDir8Positive[i]};
    g_dir8Bounds.negative[i] = {-bound, kDir8Negative[i]};
  }
  static const i32 kDir16Positive[9] = {4, 3, 2, 1, 0, 15, 14, 13, 12};
  static const i32 kDir16Negative[9] = {4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (int i = 0; i < 9; ++i) {
    const float bound = i < 8 ? PiTimes(2 * i + 1, 16) : kPiF;
    g_dir16Bounds.nonNegative[i] = {bound, kDir16Positive[i]};
    g_dir16Bounds.negative[i] = {-bound, kDir16Negative[i]};
  }
}

Point* Geom_PolarOffset(i32 x, i32 y, i32 heading, i32 distance, Point* point) {
  const float angle = static_cast<float>(Add32(heading, 96)) * kPolarStep;
  const float length = static_cast<float>(distance);
  point->x = Add32(x, Trunc(std::cos(angle) * length));
  point->y = Add32(y, Trunc(std::sin(angle) * length));
  return point;
}

i32 Geom_Direction128(i32 dx, i32 dy) {
  if (dx == 0) return dy > 0 ? 64 : 0;
  if (dy == 0) return dx > 0 ? 32 : 96;
  if (dx == dy) return dx > 0 ? 48 : 112;
  if (dx == -static_cast<std::int64_t>(dy)) return dx > 0 ? 16 : 80;

  float angle = kHalfPiF - std::atan2(static_cast<float>(Sub32(0, dy)), static_cast<float>(dx));
  i32 first;
  if (dy < 0)
    first = dx > 0 ? 1 : 97;
  else
    first = dx > 0 ? 33 : 65;
  if (first == 97) angle += kTwoPiF;

  // Only 30 steps are searched, so a vector a hair short of a compass point stays in
  // its own quadrant.
  float previous = 0;
  for (i32 i = first; i < first + 30; ++i) {
    if (previous <= angle && angle <= g_angle128[i]) return i;
    previous = g_angle128[i];
  }
  return (first + 30) % 128;
}

i32 Geom_AngleToDir8(float angle) {
  return AngleToDirection(g_dir8Bounds.nonNegative, g_dir8Bounds.negative, angle);
}

i32 Geom_AngleToDir16(float angle) {
  return AngleToDirection(g_dir16Bounds.nonNegative, g_dir16Bounds.negative, angle);
}

float Geom_AngleTableValue(i32 direction8) {
  if (direction8 < 0 || direction8 >= 8) return 0;
  return g_angle128[direction8 * 16];
}

float Geom_Dir16Angle(i32 index) {
  if (index < 0 || index >= 16) return 0;
  return g_dir16Angles[index];
}

long double Geom_Atan2(long double x, long double y) { return std::atan2(y, x); }

double Geom_HeadingDegrees(i32 dx, i32 dy) {
  // -dy is an integer: due west must not become -0 and turn into 270.
  return 90.0 - std::atan2(static_cast<double>(Sub32(0, dy)), static_cast<double>(dx)) *
                    kDegreesPerRadian;
}

double Geom_Length(i32 dx, i32 dy) {
  const double dxd = dx;
  return std::sqrt(dxd * dxd + Mul32(dy, dy));
}

i32 Geom_Distance(i32 x1, i32 y1, i32 x2, i32 y2) {
  const i32 dx = static_cast<i16>(Sub32(x1, x2));
  const i32 dy = static_cast<i16>(Sub32(y1, y2));
  return Trunc(std::sqrt(static_cast<double>(Add32(dx * dx, dy * dy))));
}

void Geom_ScaleVector(i16 dx, i16 dy, float factor, i16* x, i16* y) {
  const float fx = dx, fy = dy;
  const float length = std::sqrt(fx * fx + fy * fy) * factor;
  const float angle = std::atan2(fy, fx);
  if (factor == 0) {
    *x = 0;
    *y = 0;
    return;
  }
  *x = static_cast<i16>(Trunc(std::cos(angle) * length));
  *y = static_cast<i16>(Trunc(std::sin(angle) * length));
}

void Geom_ScaleToLength(i16 dx, i16 dy, i16 length, i16* x, i16* y) {
  const float angle = std::atan2(static_cast<float>(dy), static_cast<float>(dx));
  const float fLength = length;
  *x = dx == 0 ? 0 : static_cast<i16>(Trunc(std::cos(angle) * fLength));
  *y = dy == 0 ? 0 : static_cast<i16>(Trunc(std::sin(angle) * fLength));
}

void Geom_RotateAbout(i32 cx, i32 cy, i32* x, i32* y, float angle) {
  const float rx = static_cast<float>(Sub32(*x, cx));
  const float ry = static_cast<float>(Sub32(cy, *y));
  const float r = std::sqrt(rx * rx + ry * ry);
  const float a = std::atan2(ry, rx) + angle;
  *x = Trunc(std::cos(a) * r + static_cast<float>(cx));
  *y = -Trunc(std::sin(a) * r + static_cast<float>(cy));
}

i32 Geom_Abs(i32 value) { return value < 0 ? Sub32(0, value) : value; }

i32 Geom_SegmentIntersect(i32 x1, i32 y1, i32 x2, i32 y2, i32 x3, i32 y3, i32 x4, i32 y4,
                          i32* x, i32* y) {
  auto apart = [](i32 a1, i32 a2, i32 b1, i32 b2) {
    const i32 aLow = a1 < a2 ? a1 : a2, aHigh = a1 < a2 ? a2 : a1;
    const i32 bLow = b1 < b2 ? b1 : b2, bHigh = b1 < b2 ? b2 : b1;
    return aHigh < bLow || bHigh < aLow;
  };
  if (apart(x1, x2, x3, x4) || apart(y1, y2, y3, y4)) return SEGMENTS_APART;

  const i32 ax = Sub32(x2, x1), ay = Sub32(y2, y1);
  const i32 bx = Sub32(x3, x4), by = Sub32(y3, y4);
  const i32 cx = Sub32(x1, x3), cy = Sub32(y1, y3);
  const i32 f = Sub32(Mul32(ay, bx), Mul32(ax, by));
  auto within = [f](i32 value) { return f > 0 ? 0 <= value && value <= f : f <= value && value <= 0; };
  const i32 alpha = Sub32(Mul32(cx, by), Mul32(cy, bx));
  if (!within(alpha)) return SEGMENTS_APART;
  const i32 beta = Sub32(Mul32(cy, ax), Mul32(cx, ay));
  if (!within(beta)) return SEGMENTS_APART;
  if (f == 0) return SEGMENTS_COLLINEAR;

  // Rounds the crossing to the nearest whole point.
  auto step = [f, alpha](i32 along) {
    const i32 numerator = Mul32(alpha, along);
    const bool sameSign = (numerator < 0) == (f < 0);
    const i32 offset = sameSign ? f / 2 : -(f / 2);
    const i32 rounded = Add32(numerator, offset);
    return f == -1 ? Sub32(0, rounded) : rounded / f;
  };
  *x = Add32(x1, step(ax));
  *y = Add32(y1, step(ay));
  return SEGMENTS_MEET;
}

