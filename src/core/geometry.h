// Screen geometry: x grows to the right and y downwards; headings (128 steps) and compass
// directions count clockwise from north, which is up. Angles are radians in floats.
#pragma once

#include "core/types.h"

struct Point {
  i32 x;
  i32 y;
};

struct AngleBound {
  float bound;  // upper bound of the angle's magnitude for this direction
  i32 direction;
};
struct Dir8Bounds {
  AngleBound nonNegative[5];
  AngleBound negative[5];
};
struct Dir16Bounds {
  AngleBound nonNegative[9];
  AngleBound negative[9];
};
extern float g_angle128[128];
extern float g_piFractions[6];  // pi/32, pi/16, pi/8, pi/4, pi/2, pi
extern float g_dir8Angles[8];
extern float g_dir16Angles[16];
extern Dir8Bounds g_dir8Bounds;
extern Dir16Bounds g_dir16Bounds;

enum : i32 { SEGMENTS_APART = 0, SEGMENTS_MEET = 1, SEGMENTS_COLLINEAR = 2 };

void Geom_InitTables();
Point* Geom_PolarOffset(i32 x, i32 y, i32 heading, i32 distance, Point* point);
i32 Geom_Direction128(i32 dx, i32 dy);
i32 Geom_AngleToDir8(float angle);
i32 Geom_AngleToDir16(float angle);
float Geom_AngleTableValue(i32 direction8);  // 0 for a direction out of range
float Geom_Dir16Angle(i32 index);            // 0 for an index out of range
long double Geom_Atan2(long double x, long double y);  // atan2(y, x)
double Geom_HeadingDegrees(i32 dx, i32 dy);  // north 0, east 90, south 180, west -90
double Geom_Length(i32 dx, i32 dy);
i32 Geom_Distance(i32 x1, i32 y1, i32 x2, i32 y2);
void Geom_ScaleVector(i16 dx, i16 dy, float factor, i16* x, i16* y);
void Geom_ScaleToLength(i16 dx, i16 dy, i16 length, i16* x, i16* y);
void Geom_RotateAbout(i32 cx, i32 cy, i32* x, i32* y, float angle);
i32 Geom_Abs(i32 value);
// SEGMENTS_MEET with the crossing rounded to the nearest point in *x, *y.
i32 Geom_SegmentIntersect(i32 x1, i32 y1, i32 x2, i32 y2, i32 x3, i32 y3, i32 x4, i32 y4,
                          i32* x, i32* y);
