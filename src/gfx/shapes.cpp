// Rectangles, the region slots with their shape recorder, and the toolkit's shapes.
#include "gfx/shapes.h"

#include <algorithm>
#include <optional>

namespace {

// Holds regions in numbered slots, does rectangle arithmetic and draws shapes on the context it is
// given. A region is built by taking a slot with qdNewRgn, calling qdOpenRgn, recording a shape
// and passing the slot to qdCloseRgn. The recorder is one set of globals, so one recording runs at
// a time and a new qdOpenRgn discards the last.
std::optional<sys::Region> g_regions[kRegionSlots];

// The shape being recorded between qdOpenRgn and qdCloseRgn.
enum RecordKind : i32 { kRecordNone = 0, kRecordOval = 1, kRecordPolygon = 2, kRecordRect = 3 };
bool g_recording = false;
i32 g_recordKind = kRecordNone;
sys::DrawPoint g_recordPoints[kMaxRecordedPoints];
i32 g_recordCount = 0;
// Borrowed: line-tos write this context's position, so it must outlive the recording.
sys::DrawContext* g_recordDC = nullptr;
sys::DrawPoint g_recordPen;  // the position when recording without a context

bool ValidSlot(i32 slot) { return slot >= 0 && slot < kRegionSlots; }
bool HeldSlot(i32 slot) { return ValidSlot(slot) && g_regions[slot].has_value(); }

// An oval or rectangle is kept as two corner points and replaces whatever was recorded before it.
void RecordCorners(i32 kind, const sys::Rect& r) {
  g_recordKind = kind;
  g_recordPoints[0] = sys::DrawPoint{r.left, r.top};
  g_recordPoints[1] = sys::DrawPoint{r.right, r.bottom};
  g_recordCount = 2;
}

// Rounds value / 90 by adding a half and truncating.
i32 NinetiethRounded(i64 value) { return static_cast<i32>((2 * value + 90) / 180); }

}  // namespace

// ---------------------------------------------------------------------------
// Rectangles

void qdSetRect(sys::Rect* rect, i32 left, i32 top, i32 right, i32 bottom) {
  *rect = sys::Rect{left, top, right, bottom};
}

// An inset of 5 turns 10 to 20 into 15 to 15, which is empty, so all four sides become 0 and the
// place is lost too. Negative values enlarge.
void qdInsetRect(sys::Rect* rect, i32 dx, i32 dy) {
  rect->left += dx;
  rect->right -= dx;
  rect->top += dy;
  rect->bottom -= dy;
  if (rect->left >= rect->right || rect->top >= rect->bottom) *rect = sys::Rect{};
}

bool qdEmptyRect(const sys::Rect* rect) {
  return rect->left >= rect->right || rect->top >= rect->bottom;
}

bool qdSectRect(const sys::Rect* a, const sys::Rect* b, sys::Rect* out) {
  // Built in a local first, so `out` may be a or b. Rectangles that only touch, one ending at 10
  // where the other starts, give an empty result.
  sys::Rect r{std::max(a->left, b->left), std::max(a->top, b->top),
              std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
  if (qdEmptyRect(&r)) r = sys::Rect{};
  *out = r;
  return !qdEmptyRect(out);
}

void qdUnionRect(const sys::Rect* a, const sys::Rect* b, sys::Rect* out) {
  // An empty side adds nothing, so a union with an empty rectangle is the other one.
  if (qdEmptyRect(a)) {
    *out = *b;
    return;
  }
  if (qdEmptyRect(b)) {
    *out = *a;
    return;
  }
  *out = sys::Rect{std::min(a->left, b->left), std::min(a->top, b->top),
                   std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
}

// The points may come in either order: 3, 8 and 7, 2 give left 2, top 1, right 8, bottom 9.
void qdPt2Rect(i32 x1, i32 y1, i32 x2, i32 y2, sys::Rect* out) {
  *out = sys::Rect{std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 1,
                   std::max(y1, y2) + 1};
}

bool qdEqualRect(const sys::Rect* a, const sys::Rect* b) {
  return a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}

// Splits the turn into four sides centred on 90, 180, 270 and 0 and runs along each in proportion
// to the angle. On a rectangle 0, 0, 100, 50 the angle 90 gives 50 * 45 / 90 = 25 down the right
// side, so 100, 25.
sys::DrawPoint qdAnglePoint(i32 angle, const sys::Rect* rect) {
  // The second remainder brings negative angles into 0 to 359: -90 becomes 270.
  i32 a = ((angle % 360) + 360) % 360;
  i64 w = i64{rect->right} - rect->left, h = i64{rect->bottom} - rect->top;
  if (a >= 46 && a <= 135) return {rect->right, rect->top + NinetiethRounded(h * (a - 45))};
  if (a >= 136 && a <= 225)
    return {rect->right - NinetiethRounded(w * (a - 135)), rect->bottom};
  if (a >= 226 && a <= 314)
    return {rect->left, rect->bottom - NinetiethRounded(h * (a - 225))};
  // 0 to 45 joins 315 to 359 as one run along the top: 0 becomes 360 and lands halfway, 45 becomes
  // 405 and lands on the right corner.
  if (a <= 45) a += 360;
  return {rect->left + NinetiethRounded(w * (a - 315)), rect->top};
}

// ---------------------------------------------------------------------------
// Region slots

i32 qdNewRgn() {
  // Slot 0 is left out of the search and serves only when slots 1 to 9 are all held.
  for (i32 slot = 1; slot < kRegionSlots; ++slot) {
    if (!g_regions[slot]) {
      g_regions[slot].emplace();
      return slot;
    }
  }
  // The overflow slot is shared: whoever held it loses the region.
  if (g_regions[0])
    Log_Message("Region slots full: slot 0 replaced while still held", __FILE__, __LINE__);
  g_regions[0].emplace();
  return 0;
}

void qdDisposeRgn(i32 slot) {
  if (ValidSlot(slot)) g_regions[slot].reset();
}

void qdDisposeAllRgns() {
  for (auto& region : g_regions) region.reset();
  g_recording = false;
  g_recordCount = 0;
  g_recordKind = kRecordNone;
  g_recordDC = nullptr;
}

void qdOpenRgn(sys::DrawContext* dc) {
  g_recording = true;
  g_recordKind = kRecordNone;
  g_recordCount = 0;
  g_recordDC = dc;
  g_recordPen = sys::DrawPoint{};
}

bool qdIsRecordingRegion() { return g_recording; }

void qdRecordRect(const sys::Rect* rect) { RecordCorners(kRecordRect, *rect); }
void qdRecordOval(const sys::Rect* rect) { RecordCorners(kRecordOval, *rect); }

i32 qdRecordLineTo(i32 x, i32 y) {
  sys::DrawPoint& pen = g_recordDC ? g_recordDC->position : g_recordPen;
  // The first line also stores its starting point, so the count is then 2.
  if (g_recordCount == 0) g_recordPoints[g_recordCount++] = pen;
  g_recordKind = kRecordPolygon;
  // Past the bound the point is dropped but the position still moves.
  if (g_recordCount < kMaxRecordedPoints) g_recordPoints[g_recordCount++] = sys::DrawPoint{x, y};
  pen = sys::DrawPoint{x, y};
  return g_recordCount;
}

void qdCloseRgn(i32 slot) {
  // Any recorded shape has at least two points, so p[1] is filled. A slot that is not held
  // discards the shape.
  if (g_recordCount > 0 && HeldSlot(slot)) {
    const sys::DrawPoint* p = g_recordPoints;
    sys::Rect corners{p[0].x, p[0].y, p[1].x, p[1].y};
    if (g_recordKind == kRecordOval)
      *g_regions[slot] = sys::region_ellipse(corners);
    else if (g_recordKind == kRecordRect)
      *g_regions[slot] = sys::region_rect(corners);
    else
      *g_regions[slot] = sys::region_polygon(p, g_recordCount);
  }
  // Recording ends even when nothing was recorded, so later shapes are drawn again.
  g_recording = false;
  g_recordKind = kRecordNone;
  g_recordCount = 0;
  g_recordDC = nullptr;
}

void qdSetEmptyRgn(i32 slot) {
  if (HeldSlot(slot)) *g_regions[slot] = sys::Region{};
}

void qdOffsetRgn(i32 slot, i32 dx, i32 dy) {
  if (HeldSlot(slot)) sys::region_offset(&*g_regions[slot], dx, dy);
}

void qdCopyRgn(i32 source, i32 destination) {
  if (HeldSlot(source) && HeldSlot(destination)) *g_regions[destination] = *g_regions[source];
}

void qdDiffRgn(i32 a, i32 b, i32 destination) {
  if (HeldSlot(a) && HeldSlot(b) && HeldSlot(destination))
    *g_regions[destination] =
        sys::region_combine(*g_regions[a], *g_regions[b], sys::Combine::Difference);
}

// The caller gets a slot of its own to dispose of.
i32 qdSectRgn(i32 a, i32 b) {
  if (!HeldSlot(a) || !HeldSlot(b)) return kNoRegion;
  sys::Region both = sys::region_combine(*g_regions[a], *g_regions[b], sys::Combine::Intersect);
  // Decided before a slot is taken, so a full table does not lose slot 0's region.
  if (sys::region_empty(both)) return kNoRegion;
  i32 slot = qdNewRgn();
  *g_regions[slot] = std::move(both);
  return slot;
}

bool qdPtInRgn(i32 x, i32 y, i32 slot) {
  return HeldSlot(slot) && sys::region_contains(*g_regions[slot], x, y);
}

bool qdRectInRgn(const sys::Rect* rect, i32 slot) {
  return HeldSlot(slot) && sys::region_touches(*g_regions[slot], *rect);
}

// Points into the slot table, so it goes stale when the slot is disposed of or reused by qdNewRgn.
const sys::Region* qdRegionHandle(i32 slot) {
  return HeldSlot(slot) ? &*g_regions[slot] : nullptr;
}

// A bad slot leaves the present clip in place instead of clearing it.
void qdSetClipRegion(sys::DrawContext* dc, i32 slot) {
  if (dc && HeldSlot(slot)) sys::draw_set_clip(dc, &*g_regions[slot]);
}

void qdClearClipRegion(sys::DrawContext* dc) { sys::draw_set_clip(dc, nullptr); }

// ---------------------------------------------------------------------------
// Shapes

void qdFrameRect(sys::DrawContext* dc, const sys::Rect* rect) {
  if (!dc) return;
  // Right and bottom are exclusive, so the lines run on right - 1 and bottom - 1: 0 to 10 is
  // framed on 0 and 9. The position is put back afterwards.
  sys::DrawPoint saved =
      sys::draw_move_to(dc, rect->left, rect->top);
  sys::draw_line_to(dc, rect->right - 1, rect->top);
  sys::draw_line_to(dc, rect->right - 1, rect->bottom - 1);
  sys::draw_line_to(dc, rect->left, rect->bottom - 1);
  sys::draw_line_to(dc, rect->left, rect->top);
  sys::draw_move_to(dc, saved.x, saved.y);
}

void qdPaintRect(sys::DrawContext* dc, const sys::Rect* rect) {
  if (dc && !dc->brush.null) sys::draw_fill_rect(dc, *rect, dc->brush.colour);
}

void qdInvertRect(sys::DrawContext* dc, const sys::Rect* rect) { sys::draw_invert_rect(dc, *rect); }

void qdFrameOval(sys::DrawContext* dc, const sys::Rect* rect, i32 pen_width, i32 pen_height) {
  if (g_recording) {
    sys::Rect larger{rect->left, rect->top, rect->right + 1, rect->bottom + 1};
    qdRecordOval(&larger);
    return;
  }
  if (!dc || dc->brush.null) return;
  sys::draw_fill_region(
      dc, sys::region_frame(sys::region_ellipse(*rect), pen_width, pen_height), dc->brush.colour);
}

void qdPaintArc(sys::DrawContext* dc, const sys::Rect* rect, i32 start, i32 arc) {
  if (!dc) return;
  i32 end = start + arc;
  // Brings the end back into one turn: start 300 with arc 90 gives 390, then 30.
  if (end > 360) end -= 360;
  if (end == start) return;
  sys::draw_pie(dc, *rect, qdAnglePoint(end, rect), qdAnglePoint(start, rect));
}

void qdFillPattern(sys::DrawContext* dc, const sys::Rect* rect, const sys::Pixels* pattern) {
  if (pattern) sys::draw_tile_rect(dc, *rect, *pattern);
}
