// Rectangles, region slots and the shapes of the drawing toolkit. The shapes draw on
// the device context they are given (a port hands over its own while drawing).
#pragma once

#include "gfx/gfx.h"

// Rectangles (right and bottom exclusive)
void qdSetRect(sys::Rect* rect, i32 left, i32 top, i32 right, i32 bottom);
void qdInsetRect(sys::Rect* rect, i32 dx, i32 dy);  // all zero when nothing is left
bool qdSectRect(const sys::Rect* a, const sys::Rect* b, sys::Rect* out);
void qdUnionRect(const sys::Rect* a, const sys::Rect* b, sys::Rect* out);
void qdPt2Rect(i32 x1, i32 y1, i32 x2, i32 y2, sys::Rect* out);
bool qdEqualRect(const sys::Rect* a, const sys::Rect* b);
bool qdEmptyRect(const sys::Rect* rect);
// The point of the border at an angle in degrees, 0 at the top centre, clockwise.
sys::DrawPoint qdAnglePoint(i32 angle, const sys::Rect* rect);

// Region slots. Slot numbers outside 0..9 (qdSectRgn's -1 among them) name no region:
// operations on them do nothing and tests on them answer false.
constexpr i32 kRegionSlots = 10;
constexpr i32 kNoRegion = -1;
constexpr i32 kMaxRecordedPoints = 512;
i32 qdNewRgn();
void qdDisposeRgn(i32 slot);
// Recording: shapes are recorded instead of drawn until qdCloseRgn. A polygon starts
// at the position of `dc` (or 0, 0 without one), and its line-tos move that position.
void qdOpenRgn(sys::DrawContext* dc);
void qdRecordRect(const sys::Rect* rect);
void qdRecordOval(const sys::Rect* rect);
i32 qdRecordLineTo(i32 x, i32 y);  // the point count; points past the bound are dropped
void qdCloseRgn(i32 slot);
bool qdIsRecordingRegion();
void qdSetEmptyRgn(i32 slot);
void qdOffsetRgn(i32 slot, i32 dx, i32 dy);
void qdCopyRgn(i32 source, i32 destination);
void qdDiffRgn(i32 a, i32 b, i32 destination);
i32 qdSectRgn(i32 a, i32 b);  // a new slot, or kNoRegion when empty
bool qdPtInRgn(i32 x, i32 y, i32 slot);
bool qdRectInRgn(const sys::Rect* rect, i32 slot);
const sys::Region* qdRegionHandle(i32 slot);  // null for a free or bad slot
void qdSetClipRegion(sys::DrawContext* dc, i32 slot);
void qdClearClipRegion(sys::DrawContext* dc);
void qdDisposeAllRgns();  // frees every slot and ends a recording

// Shapes on a device context: the pen draws lines, the brush fills.
void qdFrameRect(sys::DrawContext* dc, const sys::Rect* rect);
void qdPaintRect(sys::DrawContext* dc, const sys::Rect* rect);
void qdInvertRect(sys::DrawContext* dc, const sys::Rect* rect);
// While recording, records the ellipse one larger at right and bottom; otherwise its
// border, pen_width wide and pen_height high, in the brush's colour.
void qdFrameOval(sys::DrawContext* dc, const sys::Rect* rect, i32 pen_width, i32 pen_height);
// The slice swept clockwise from `start` over `arc` degrees, filled with the brush.
void qdPaintArc(sys::DrawContext* dc, const sys::Rect* rect, i32 start, i32 arc);
// Tiles the pattern's pixels over the rectangle, each tile's origin on a multiple of
// the pattern's width and height.
void qdFillPattern(sys::DrawContext* dc, const sys::Rect* rect, const sys::Pixels* pattern);
