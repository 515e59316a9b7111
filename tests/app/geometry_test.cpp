// Headings, compass directions and the screen geometry helpers, with the float tables
// and truncating conversions the battle view was made with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/app_local.h"
#include "gfx/gfx.h"

namespace {

// Checks the geometry helpers by running tables of inputs whose results were worked out
// beforehand, mostly with exact equality, since float tables, truncation and 16-bit or 32-bit
// wrapping make the precise value matter. The tests share a fixture that fills the global angle
// tables and compass bounds before each body runs. On screen y grows downward, so a negative dy
// points north, and headings turn clockwise from there. The case tables pin edges such as zero
// vectors, indices past the end, wrapped differences and results that must stay untouched.
constexpr double kPi = 3.14159265358979323846;

class GeometryTest : public ::testing::Test {
 protected:
  // The tables are globals filled at run time, and gtest calls this before each body, so a test
  // picked out alone with a filter still finds them ready.
  void SetUp() override { Geom_InitTables(); }
};

TEST_F(GeometryTest, TablesHoldTheirAngles) {
  EXPECT_EQ(g_angle128[0], 0.0f);
  // One step is 2 * pi / 128. Entry 127 is compared with a single float product, because adding
  // the step up 127 times could round differently and fail the exact match.
  EXPECT_EQ(g_angle128[1], 0.049087387f);
  EXPECT_EQ(g_angle128[127], 127.0f * 0.049087387f);
  const float fractions[6] = {float(kPi / 32), float(kPi / 16), float(kPi / 8),
                              float(kPi / 4),  float(kPi / 2),  float(kPi)};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g_piFractions[i], fractions[i]) << i;
  for (int k = 0; k < 8; ++k) EXPECT_EQ(g_dir8Angles[k], float(k * kPi / 4)) << k;

  // Index 0 is straight up at pi / 2 and each index turns clockwise by pi / 8, so index 11 gives
  // pi / 2 - 11 * pi / 8 = -7 * pi / 8. Index 12 would be -pi and is written as pi, and from there
  // the angles come down through positive values.
  struct Case {
    i32 index;
    double angle;
  } const dir16[] = {{0, kPi / 2}, {3, kPi / 8}, {4, 0},          {8, -kPi / 2},
                     {11, -7 * kPi / 8}, {12, kPi}, {13, 7 * kPi / 8}, {15, 5 * kPi / 8}};
  for (const Case& c : dir16) EXPECT_EQ(Geom_Dir16Angle(c.index), float(c.angle)) << c.index;
  // An index past the last gives 0, the same value as index 4, so the result alone cannot tell the
  // two apart.
  EXPECT_EQ(Geom_Dir16Angle(16), 0.0f);
  // The index counts sixteenths of the 128-entry table: 2 reads entry 32 and 7 reads entry 112.
  // Index 8 would be entry 128, one past the end, and gives 0.
  EXPECT_EQ(Geom_AngleTableValue(2), g_angle128[32]);
  EXPECT_EQ(Geom_AngleTableValue(7), g_angle128[112]);
  EXPECT_EQ(Geom_AngleTableValue(8), 0.0f);
}

// Headings divide the circle into 128 steps clockwise from up, so right is 32 and down is 64. The
// result is not the nearest step: (1, -2) lies about 9.4 steps round yet gives 10. A zero vector
// gives 0.
TEST_F(GeometryTest, Direction128) {
  struct Case {
    i32 dx, dy, heading;
  } const cases[] = {
      {0, -5, 0},    {5, 0, 32},   {0, 5, 64},    {-5, 0, 96},  {3, -3, 16},
      {3, 3, 48},    {-3, 3, 80},  {-3, -3, 112}, {0, 0, 0},
      {2, -1, 23},   {1, -2, 10},  {-2, 1, 87},
      // A hair short of a compass point stays in its quadrant: the search ends after
      // 30 steps.
      {1, 1000, 63}, {1000, -1, 31}, {-1000, 1, 95}, {-1, -1000, 127},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Geom_Direction128(c.dx, c.dy), c.heading) << c.dx << ", " << c.dy;
}

TEST_F(GeometryTest, AngleToCompassDirections) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Read from the live table, so the test stands on the exact float the helper compares with. One
  // float beyond it, direction 2 of 8 becomes 1, while the 16-way result stays 3.
  const float eighth = g_dir8Bounds.nonNegative[0].bound;
  struct Case {
    float angle;
    i32 dir8, dir16;
  } const cases[] = {
      {0.0f, 2, 4},
      {float(-kPi / 2), 0, 0},  // the angle is negated: up the screen is north
      {float(kPi / 2), 4, 8},
      {float(kPi), 6, 12},
      {float(-kPi), 6, 12},
      {float(-kPi / 4), 1, 2},
      {float(3 * kPi / 4), 5, 10},
      {-eighth, 2, 3},  // the bound itself still belongs to the first pair
      {std::nextafter(-eighth, -1.0f), 1, 3},
      {nan, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Geom_AngleToDir8(c.angle), c.dir8) << c.angle;
    EXPECT_EQ(Geom_AngleToDir16(c.angle), c.dir16) << c.angle;
  }
}

// Quarter turns do not fall exactly on the axes: heading 64 from (500, 500) lands at (502, 599),
// not (500, 600). Distance 0 gives the start point whatever the step.
TEST_F(GeometryTest, PolarOffsetUsesItsOwnStep) {
  struct Case {
    i32 heading, distance, x, y;
  } const cases[] = {
      {0, 100, 499, 401},   // 99 up and 1 left
      {32, 100, 599, 499},  // 99 right and 1 up
      {64, 100, 502, 599},
      {96, 100, 401, 502},
      {0, 0, 500, 500},
  };
  for (const Case& c : cases) {
    Point point{};
    // The call returns the very pointer it was given, so it can be used inside a larger
    // expression.
    EXPECT_EQ(Geom_PolarOffset(500, 500, c.heading, c.distance, &point), &point);
    EXPECT_EQ(point.x, c.x) << "heading " << c.heading;
    EXPECT_EQ(point.y, c.y) << "heading " << c.heading;
  }
}

// The rect keeps its size and only its place changes: 800 / 2 - 100 / 2 puts the left edge at 350.
// Where the rect stood before has no effect.
TEST_F(GeometryTest, CenterRect) {
  struct Case {
    sys::Rect rect, frame, centred;
  } const cases[] = {
      {{0, 0, 100, 50}, {0, 0, 800, 600}, {350, 275, 450, 325}},
      {{200, 300, 300, 350}, {0, 0, 800, 600}, {350, 275, 450, 325}},
      {{0, 0, 101, 51}, {10, 20, 811, 621}, {360, 295, 461, 346}},
      // Widths are cut to 16 bits: 70000 counts as 4464.
      {{0, 0, 100, 50}, {0, 0, 70000, 600}, {2182, 275, 2282, 325}},
      // Halves truncate toward zero: -101 / 2 is -50.
      {{101, 0, 0, 50}, {0, 0, 800, 600}, {450, 275, 349, 325}},
  };
  for (const Case& c : cases) {
    // The helper rewrites the rect in place, so it works on a copy of the const case.
    sys::Rect rect = c.rect;
    Geom_CenterRect(&rect, &c.frame);
    EXPECT_EQ(rect.left, c.centred.left);
    EXPECT_EQ(rect.top, c.centred.top);
    EXPECT_EQ(rect.right, c.centred.right);
    EXPECT_EQ(rect.bottom, c.centred.bottom);
  }
  DrawPort port{};
  // The port's rect starts at x 100, so the left edge is 100 + 400 - 50 = 450.
  port.portRect = {100, 0, 900, 600};
  sys::Rect rect{0, 0, 100, 50};
  Geom_CenterRectIn(&rect, &port);
  EXPECT_EQ(rect.left, 450);
  EXPECT_EQ(rect.top, 275);
}

// Degrees run clockwise from up, from -90 at due west to just under 270. The jump lies at west
// itself, so (-1, 1) is 225 rather than -135.
TEST_F(GeometryTest, HeadingsInDegrees) {
  struct Case {
    i32 dx, dy;
    double degrees;
  } const cases[] = {{0, -1, 0}, {1, 0, 90}, {0, 1, 180}, {-1, 0, -90}, {-1, 1, 225}, {1, -1, 45}};
  for (const Case& c : cases)
    EXPECT_NEAR(Geom_HeadingDegrees(c.dx, c.dy), c.degrees, 1e-4) << c.dx << ", " << c.dy;
  // West-by-south ends just below 270.
  const double last = Geom_HeadingDegrees(-1000, 1);
  EXPECT_LT(last, 270.0);
  EXPECT_GT(last, 269.9);
  // x first, then y.
  EXPECT_NEAR(static_cast<double>(Geom_Atan2(0.0L, 1.0L)), kPi / 2, 1e-12);
  // With the arguments the other way round, these two calls would give 0 and -pi / 2.
  EXPECT_NEAR(static_cast<double>(Geom_Atan2(-1.0L, 0.0L)), kPi, 1e-12);
}

TEST_F(GeometryTest, LengthsAndDistances) {
  EXPECT_EQ(Geom_Length(3, 4), 5.0);
  // Only dy is squared in 32 bits. The same 100000 given as dx comes back whole.
  EXPECT_EQ(Geom_Length(-100000, 0), 100000.0);
  // dy squared is a 32-bit product: 10^10 wraps to 1410065408.
  EXPECT_EQ(Geom_Length(0, 100000), std::sqrt(1410065408.0));

  struct Case {
    i32 x1, y1, x2, y2, distance;
  } const cases[] = {
      {0, 0, 3, 4, 5},
      {13, 14, 10, 10, 5},
      {0, 0, 1, 1, 1},             // truncated, not rounded
      {65539, 4, 0, 0, 5},         // the difference is cut to 16 bits
      {0, 0, 30000, 40000, 39396}, // -40000 becomes 25536
  };
  for (const Case& c : cases)
    EXPECT_EQ(Geom_Distance(c.x1, c.y1, c.x2, c.y2), c.distance) << c.x1 << ", " << c.y1;
}

TEST_F(GeometryTest, ScalingAndRotation) {
  // Starting at 1 shows that a zero result was really written.
  i16 x = 1, y = 1;
  Geom_ScaleVector(30, 40, 0.0f, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  Geom_ScaleVector(10, 0, 0.5f, &x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 0);
  Geom_ScaleVector(0, -10, 2.0f, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, -20);

  // Components are truncated toward zero: (3, -3) at length 100 is 70.7 each way and becomes 70
  // and -70.
  struct Case {
    i16 dx, dy, length, x, y;
  } const toLength[] = {
      {0, 5, 10, 0, 10}, {5, 0, 10, 10, 0}, {-5, 0, 10, -10, 0}, {3, -3, 100, 70, -70},
  };
  for (const Case& c : toLength) {
    Geom_ScaleToLength(c.dx, c.dy, c.length, &x, &y);
    EXPECT_EQ(x, c.x) << c.dx << ", " << c.dy;
    EXPECT_EQ(y, c.y) << c.dx << ", " << c.dy;
  }

  i32 rx = 10, ry = 0;
  Geom_RotateAbout(0, 0, &rx, &ry, float(kPi / 2));
  EXPECT_EQ(rx, 0);
  EXPECT_EQ(ry, -10);
  // The y result is negated after the centre is added back.
  rx = 110;
  ry = 100;
  Geom_RotateAbout(100, 100, &rx, &ry, 0.0f);
  EXPECT_EQ(rx, 110);
  EXPECT_EQ(ry, -100);

  EXPECT_EQ(Geom_Abs(-5), 5);
  EXPECT_EQ(Geom_Abs(5), 5);
  EXPECT_EQ(Geom_Abs(0), 0);
}

TEST_F(GeometryTest, SegmentIntersect) {
  // The first diagonal pair after the plain crossing meets at (1.5, 0.5) and gives (2, 1). Its
  // mirror gives (-2, -1), so halves round away from zero.
  struct Case {
    const char* what;
    i32 x1, y1, x2, y2, x3, y3, x4, y4;
    i32 result, x, y;
  } const cases[] = {
      {"crossing diagonals", 0, 0, 10, 10, 0, 10, 10, 0, SEGMENTS_MEET, 5, 5},
      {"rounded to nearest", 0, 0, 3, 1, 0, 1, 3, 0, SEGMENTS_MEET, 2, 1},
      {"rounded, negative", 0, 0, -3, -1, 0, -1, -3, 0, SEGMENTS_MEET, -2, -1},
      {"touching end", 0, 0, 10, 0, 5, 0, 5, 5, SEGMENTS_MEET, 5, 0},
      {"collinear overlapping", 0, 0, 10, 0, 5, 0, 15, 0, SEGMENTS_COLLINEAR, -1, -1},
      {"collinear diagonal", 0, 0, 4, 4, 2, 2, 6, 6, SEGMENTS_COLLINEAR, -1, -1},
      {"collinear apart", 0, 0, 4, 0, 6, 0, 10, 0, SEGMENTS_APART, -1, -1},
      {"parallel apart", 0, 0, 10, 0, 0, 5, 10, 5, SEGMENTS_APART, -1, -1},
      {"parallel, boxes overlap", 0, 0, 10, 10, 1, 0, 11, 10, SEGMENTS_APART, -1, -1},
      {"short of the other", 0, 0, 10, 10, 0, 10, 4, 6, SEGMENTS_APART, -1, -1},
  };
  for (const Case& c : cases) {
    // The -1 values must survive unless the segments meet in one point, so callers may read x and
    // y only after SEGMENTS_MEET.
    i32 x = -1, y = -1;
    EXPECT_EQ(Geom_SegmentIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, &x, &y),
              c.result)
        << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
  }
}

// Right and bottom are not clipped: (50, 250) stays below the bottom edge at 200. A true cut of
// the slanted line at x 10 would give y 40, but y stays 30.
TEST_F(GeometryTest, ClipSegmentLeftTop) {
  const sys::Rect rect{10, 20, 100, 200};
  struct Case {
    const char* what;
    i32 x1, y1, x2, y2;
    i32 ox1, oy1, ox2, oy2;
  } const cases[] = {
      {"inside", 20, 30, 50, 60, 20, 30, 50, 60},
      {"first end left", 0, 50, 50, 50, 10, 50, 50, 50},
      {"second end left", 50, 50, 0, 50, 50, 50, 10, 50},
      {"first end above", 50, 0, 50, 100, 50, 20, 50, 100},
      // Only the x of the end moves, not the point along the segment.
      {"left and slanted", 0, 30, 40, 70, 10, 30, 40, 70},
      {"above, left end stays", 0, 0, 40, 60, 0, 20, 40, 60},
      {"left, below the edge", 0, 300, 50, 250, 0, 300, 50, 250},
  };
  for (const Case& c : cases) {
    i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Geom_ClipSegmentLeftTop(c.x1, c.y1, c.x2, c.y2, &rect, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, c.ox1) << c.what;
    EXPECT_EQ(y1, c.oy1) << c.what;
    EXPECT_EQ(x2, c.ox2) << c.what;
    EXPECT_EQ(y2, c.oy2) << c.what;
  }
}

}  // namespace
