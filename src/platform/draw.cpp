// The software drawing context: every shape becomes runs of pixels, and every run is
// held to the pixel view and the clip region before a pixel is written.
#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>

namespace sys {
namespace {

u16* row_of(const Pixels& p, i32 y) {
  return reinterpret_cast<u16*>(reinterpret_cast<u8*>(p.data) + static_cast<iptr>(y) * p.pitch);
}

bool view_usable(const DrawContext* dc) {
  return dc && dc->pixels.data && dc->pixels.width > 0 && dc->pixels.height > 0 &&
         dc->pixels.pitch >= 2 * dc->pixels.width;
}

// Calls fn(y, left, right) for each piece of the row run left within the view and clip.
template <typename Fn>
void for_each_visible(const DrawContext* dc, i32 y, i32 left, i32 right, Fn fn) {
  if (!view_usable(dc) || y < 0 || y >= dc->pixels.height) return;
  left = std::max(left, 0);
  right = std::min(right, dc->pixels.width);
  if (left >= right) return;
  if (!dc->clipped) {
    fn(y, left, right);
    return;
  }
  for (const Rect& r : dc->clip.rects) {
    if (r.top > y) break;
    if (y >= r.bottom) continue;
    i32 l = std::max(left, r.left), rr = std::min(right, r.right);
    if (l < rr) fn(y, l, rr);
  }
}

void fill_visible(DrawContext* dc, i32 y, i32 left, i32 right, u16 colour) {
  for_each_visible(dc, y, left, right, [&](i32 row, i32 l, i32 r) {
    std::fill(row_of(dc->pixels, row) + l, row_of(dc->pixels, row) + r, colour);
  });
}

// The region's rectangles never overlap, so each pixel is visited once.
template <typename Fn>
void for_each_region_run(DrawContext* dc, const Region& region, Fn fn) {
  for (const Rect& r : region.rects)
    for (i32 y = r.top; y < r.bottom; ++y) for_each_visible(dc, y, r.left, r.right, fn);
}

// The pen's square for the line pixel (x, y): centred, the extra pixel of an even
// width going right and down.
void stamp(DrawContext* dc, i32 x, i32 y) {
  i32 w = std::max(dc->pen.width, 1);
  i32 lo = (w - 1) / 2;
  for (i32 row = y - lo; row < y - lo + w; ++row)
    fill_visible(dc, row, x - lo, x - lo + w, dc->pen.colour);
}

// The minor coordinate of the pixel at `step` along the major axis: the true line's
// value rounded to nearest, halves rounded up. It depends only on the line, not on
// its direction.
i32 minor_at(i32 m0, i32 n0, i32 m1, i32 n1, i32 m) {
  i64 dm = i64{m1} - m0, dn = i64{n1} - n0;
  if (dm < 0) dm = -dm, dn = -dn, std::swap(m0, m1), std::swap(n0, n1);
  // n0 + dn * (m - m0) / dm, + 1/2, floored.
  i64 num = 2 * dn * (i64{m} - m0) + dm;
  i64 den = 2 * dm;
  i64 q = num / den;
  if (num % den != 0 && num < 0) --q;
  return static_cast<i32>(n0 + q);
}

void line(DrawContext* dc, i32 x0, i32 y0, i32 x1, i32 y1) {
  if (dc->pen.null || !view_usable(dc)) return;
  i64 dx = std::llabs(i64{x1} - x0), dy = std::llabs(i64{y1} - y0);
  // Each pixel depends only on its major coordinate, so only the stretch that the pen
  // can bring into the view is walked.
  i64 reach = std::max(dc->pen.width, 1);
  if (dx >= dy) {
    i64 first = std::max<i64>(std::min(x0, x1), -reach);
    i64 last = std::min<i64>(std::max(x0, x1), dc->pixels.width + reach);
    for (i64 x = first; x <= last; ++x) {
      i32 xi = static_cast<i32>(x);
      stamp(dc, xi, dx == 0 ? y0 : minor_at(x0, y0, x1, y1, xi));
    }
  } else {
    i64 first = std::max<i64>(std::min(y0, y1), -reach);
    i64 last = std::min<i64>(std::max(y0, y1), dc->pixels.height + reach);
    for (i64 y = first; y <= last; ++y) {
      i32 yi = static_cast<i32>(y);
      stamp(dc, minor_at(y0, x0, y1, x1, yi), yi);
    }
  }
}

void fill_and_frame(DrawContext* dc, const Region& shape) {
  if (!dc->brush.null) draw_fill_region(dc, shape, dc->brush.colour);
  if (!dc->pen.null)
    draw_fill_region(dc, region_frame(shape, dc->pen.width, dc->pen.width), dc->pen.colour);
}

}  // namespace

void draw_set_clip(DrawContext* dc, const Region* clip) {
  if (!dc) return;
  dc->clipped = clip != nullptr;
  dc->clip = clip ? *clip : Region{};
}

DrawPoint draw_move_to(DrawContext* dc, i32 x, i32 y) {
  if (!dc) return DrawPoint{};
  DrawPoint old = dc->position;
  dc->position = DrawPoint{x, y};
  return old;
}

void draw_line_to(DrawContext* dc, i32 x, i32 y) {
  if (!dc) return;
  line(dc, dc->position.x, dc->position.y, x, y);
  dc->position = DrawPoint{x, y};
}

void draw_fill_span(DrawContext* dc, i32 y, i32 left, i32 right, u16 colour) {
  fill_visible(dc, y, left, right, colour);
}

void draw_fill_rect(DrawContext* dc, const Rect& r, u16 colour) {
  if (!dc) return;
  for (i32 y = r.top; y < r.bottom; ++y) fill_visible(dc, y, r.left, r.right, colour);
}

void draw_fill_region(DrawContext* dc, const Region& region, u16 colour) {
  if (!dc) return;
  for_each_region_run(dc, region, [&](i32 y, i32 l, i32 r) {
    std::fill(row_of(dc->pixels, y) + l, row_of(dc->pixels, y) + r, colour);
  });
}

void draw_invert_rect(DrawContext* dc, const Rect& r) {
  if (!dc) return;
  // One rectangle: each visible pixel is inverted exactly once.
  for_each_region_run(dc, region_rect(r), [&](i32 y, i32 l, i32 rr) {
    u16* row = row_of(dc->pixels, y);
    for (i32 x = l; x < rr; ++x) row[x] = static_cast<u16>(~row[x]);
  });
}

void draw_tile_rect(DrawContext* dc, const Rect& r, const Pixels& tile) {
  if (!dc || !tile.data || tile.width <= 0 || tile.height <= 0 || tile.pitch < 2 * tile.width)
    return;
  auto wrap = [](i32 v, i32 n) { return ((v % n) + n) % n; };
  for_each_region_run(dc, region_rect(r), [&](i32 y, i32 l, i32 rr) {
    const u16* source = row_of(tile, wrap(y, tile.height));
    u16* row = row_of(dc->pixels, y);
    for (i32 x = l; x < rr; ++x) row[x] = source[wrap(x, tile.width)];
  });
}

void draw_rectangle(DrawContext* dc, const Rect& r) {
  if (dc) fill_and_frame(dc, region_rect(r));
}

void draw_ellipse(DrawContext* dc, const Rect& bounds) {
  if (dc) fill_and_frame(dc, region_ellipse(bounds));
}

void draw_pie(DrawContext* dc, const Rect& bounds, DrawPoint from, DrawPoint to) {
  if (dc) fill_and_frame(dc, region_pie(bounds, from, to));
}

void draw_polygon(DrawContext* dc, const DrawPoint* points, int count) {
  if (!dc || !points || count < 1) return;
  if (!dc->brush.null) draw_fill_region(dc, region_polygon(points, count), dc->brush.colour);
  for (int i = 0; i < count; ++i) {
    DrawPoint p = points[i], q = points[(i + 1) % count];
    line(dc, p.x, p.y, q.x, q.y);
  }
}

void draw_text(DrawContext* dc, i32 x, i32 y, std::string_view text, TextRunDrawer run,
               void* user) {
  if (!dc || !run) return;
  bool update = (dc->text_align & text_align::UpdatePosition) != 0;
  if (update) x = dc->position.x, y = dc->position.y;
  i32 advance = run(dc, x, y, text, user);
  if (update) dc->position.x = x + advance;
}

}  // namespace sys
