// Rectangle helpers of the screens: centring and clipping in screen coordinates.
#include "app/app_local.h"
#include "gfx/gfx.h"

namespace {

// 32-bit sums wrap as the original integer arithmetic did.
i32 Add32(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 Sub32(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }

}  // namespace

// The rectangle is first moved to the origin, so right and bottom hold its width and height, then
// shifted into place with its size kept. The two pointers must not be the same object, because
// rect is rewritten before frame is read.
void Geom_CenterRect(sys::Rect* rect, const sys::Rect* frame) {
  rect->right = Sub32(rect->right, rect->left);
  rect->left = 0;
  rect->bottom = Sub32(rect->bottom, rect->top);
  rect->top = 0;
  const i32 frameWidth = static_cast<i16>(Sub32(frame->right, frame->left));
  const i32 rectWidth = static_cast<i16>(rect->right);
  const i32 frameHeight = static_cast<i16>(Sub32(frame->bottom, frame->top));
  const i32 rectHeight = static_cast<i16>(rect->bottom);
  // Each size is halved on its own. A rect from 10 to 111 in a frame from 0 to 640 gets 320 - 50 =
  // 270 and ends at 270 to 371; halving the difference would give 269.
  const i32 dx = frameWidth / 2 - rectWidth / 2 + frame->left;
  const i32 dy = frameHeight / 2 - rectHeight / 2 + frame->top;
  rect->left += dx;
  rect->right = Add32(rect->right, dx);
  rect->top += dy;
  rect->bottom = Add32(rect->bottom, dy);
}

void Geom_CenterRectIn(sys::Rect* rect, const DrawPort* port) {
  Geom_CenterRect(rect, &port->portRect);
}

// The outputs start as copies, so a segment that lies inside both edges, or does not meet the edge
// it is tested against, comes back unchanged.
void Geom_ClipSegmentLeftTop(i32 x1, i32 y1, i32 x2, i32 y2, const sys::Rect* rect, i32* outX1,
                             i32* outY1, i32* outX2, i32* outY2) {
  *outX1 = x1;
  *outY1 = y1;
  *outX2 = x2;
  *outY2 = y2;
  i32 x = 0, y = 0;
  if ((x1 < rect->left || x2 < rect->left) &&
      Geom_SegmentIntersect(x1, y1, x2, y2, rect->left, rect->top, rect->left, rect->bottom, &x,
                            &y) == SEGMENTS_MEET) {
    if (x1 < rect->left) *outX1 = x;
    if (x2 < rect->left) *outX2 = x;
  }
  if ((y1 < rect->top || y2 < rect->top) &&
      Geom_SegmentIntersect(x1, y1, x2, y2, rect->left, rect->top, rect->right, rect->top, &x,
                            &y) == SEGMENTS_MEET) {
    if (y1 < rect->top) *outY1 = y;
    if (y2 < rect->top) *outY2 = y;
  }
}
