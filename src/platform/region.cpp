// Regions as banded rectangle lists: each shape is built row by row as runs, and every
// operation rebuilds the bands so the list stays canonical.
#include "platform/platform.h"

#include <algorithm>
#include <limits>

namespace sys {
namespace {

struct Run {
  i32 left, right;
};
using Runs = std::vector<Run>;

bool rect_empty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Appends rows [top, bottom) with these runs, merging with the last band when it
// touches and has the same runs.
class BandWriter {
 public:
  explicit BandWriter(Region* out) : out_(out) {}

  void add(i32 top, i32 bottom, const Runs& runs) {
    if (top >= bottom || runs.empty()) return;
    if (last_bottom_ == top && runs.size() == last_count_ && same_as_last(runs)) {
      for (std::size_t i = out_->rects.size() - last_count_; i < out_->rects.size(); ++i)
        out_->rects[i].bottom = bottom;
    } else {
      for (const Run& r : runs) out_->rects.push_back(Rect{r.left, top, r.right, bottom});
      last_count_ = runs.size();
    }
    last_bottom_ = bottom;
  }

 private:
  bool same_as_last(const Runs& runs) const {
    std::size_t first = out_->rects.size() - last_count_;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const Rect& r = out_->rects[first + i];
      if (r.left != runs[i].left || r.right != runs[i].right) return false;
    }
    return true;
  }

  Region* out_;
  i32 last_bottom_ = std::numeric_limits<i32>::min();
  std::size_t last_count_ = 0;
};

// Sorts and merges overlapping or touching runs.
void normalise(Runs* runs) {
  std::sort(runs->begin(), runs->end(), [](Run a, Run b) { return a.left < b.left; });
  Runs merged;
  for (Run r : *runs) {
    if (r.left >= r.right) continue;
    if (!merged.empty() && r.left <= merged.back().right)
      merged.back().right = std::max(merged.back().right, r.right);
    else
      merged.push_back(r);
  }
  *runs = std::move(merged);
}

// The runs of the band that holds row y (empty when none does).
Runs runs_at(const Region& region, i32 y) {
  Runs runs;
  for (const Rect& r : region.rects) {
    if (r.top > y) break;
    if (y < r.bottom) runs.push_back(Run{r.left, r.right});
  }
  return runs;
}

Runs combine_runs(const Runs& a, const Runs& b, Combine how) {
  // Walk the edges of both lists; inside-ness of each side changes at each edge.
  std::vector<i32> xs;
  for (Run r : a) xs.insert(xs.end(), {r.left, r.right});
  for (Run r : b) xs.insert(xs.end(), {r.left, r.right});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  auto inside = [](const Runs& runs, i32 x) {
    for (Run r : runs)
      if (r.left <= x && x < r.right) return true;
    return false;
  };
  Runs out;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    bool in_a = inside(a, xs[i]), in_b = inside(b, xs[i]);
    bool in = how == Combine::Intersect ? (in_a && in_b)
              : how == Combine::Union   ? (in_a || in_b)
                                        : (in_a && !in_b);
    if (!in) continue;
    if (!out.empty() && out.back().right == xs[i])
      out.back().right = xs[i + 1];
    else
      out.push_back(Run{xs[i], xs[i + 1]});
  }
  return out;
}

i64 floor_div(i64 a, i64 b) {  // b > 0
  i64 q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
i64 ceil_div(i64 a, i64 b) { return -floor_div(-a, b); }

// Largest n >= 0 with n * n <= v (v >= 0).
i64 isqrt(i64 v) {
  if (v <= 0) return 0;
  i64 n = 0;
  for (i64 bit = i64{1} << 31; bit > 0; bit >>= 1)
    if ((n + bit) * (n + bit) <= v) n += bit;
  return n;
}

// Ellipse geometry in doubled coordinates, so pixel centres (2x + 1) and the centre
// (left + right) are integers.
struct Ellipse {
  i64 cx2, cy2;  // doubled centre
  i64 a, b;      // doubled semi-axes (the width and the height)
};

Ellipse ellipse_of(const Rect& r) {
  return Ellipse{i64{r.left} + r.right, i64{r.top} + r.bottom, i64{r.right} - r.left,
                 i64{r.bottom} - r.top};
}

// The run of row y inside the ellipse, or false. Inside: dx^2 b^2 + dy^2 a^2 <= a^2 b^2
// with dx, dy the doubled offsets of the pixel centre.
bool ellipse_run(const Ellipse& e, i32 y, Run* run) {
  i64 dy = 2 * i64{y} + 1 - e.cy2;
  i64 a2 = e.a * e.a, b2 = e.b * e.b;
  i64 room = a2 * b2 - dy * dy * a2;  // dx^2 b^2 must stay within it
  if (room < 0) return false;
  i64 dx = isqrt(room / b2);
  while (dx * dx * b2 > room) --dx;
  while ((dx + 1) * (dx + 1) * b2 <= room) ++dx;
  // 2x + 1 - cx2 in [-dx, dx]
  i64 left = ceil_div(e.cx2 - dx - 1, 2);
  i64 right = floor_div(e.cx2 + dx - 1, 2) + 1;
  if (left >= right) return false;
  run->left = static_cast<i32>(left);
  run->right = static_cast<i32>(right);
  return true;
}

}  // namespace

Region region_rect(const Rect& r) {
  Region out;
  if (!rect_empty(r)) out.rects.push_back(r);
  return out;
}

Region region_ellipse(const Rect& bounds) {
  Region out;
  if (rect_empty(bounds)) return out;
  Ellipse e = ellipse_of(bounds);
  BandWriter writer(&out);
  for (i32 y = bounds.top; y < bounds.bottom; ++y) {
    Run run{};
    if (ellipse_run(e, y, &run)) writer.add(y, y + 1, Runs{run});
  }
  return out;
}

Region region_pie(const Rect& bounds, DrawPoint from, DrawPoint to) {
  Region out;
  if (rect_empty(bounds)) return out;
  Ellipse e = ellipse_of(bounds);
  // Rays with y pointing up, so counter-clockwise on screen is the positive turn.
  i64 ax = 2 * i64{from.x} - e.cx2, ay = e.cy2 - 2 * i64{from.y};
  i64 bx = 2 * i64{to.x} - e.cx2, by = e.cy2 - 2 * i64{to.y};
  i64 sweep_cross = ax * by - ay * bx;
  i64 sweep_dot = ax * bx + ay * by;
  bool whole = (ax == 0 && ay == 0) || (bx == 0 && by == 0) ||
               (sweep_cross == 0 && sweep_dot > 0);
  auto in_sector = [&](i64 vx, i64 vy) {
    if (whole) return true;
    i64 from_a = ax * vy - ay * vx;  // > 0: v is counter-clockwise of a
    i64 to_b = vx * by - vy * bx;    // > 0: b is counter-clockwise of v
    if (sweep_cross > 0) return from_a >= 0 && to_b >= 0;
    if (sweep_cross < 0) return from_a >= 0 || to_b >= 0;
    return from_a >= 0;  // half the ellipse
  };
  BandWriter writer(&out);
  for (i32 y = bounds.top; y < bounds.bottom; ++y) {
    Run span{};
    if (!ellipse_run(e, y, &span)) continue;
    Runs runs;
    i64 vy = e.cy2 - (2 * i64{y} + 1);
    for (i32 x = span.left; x < span.right; ++x) {
      if (!in_sector(2 * i64{x} + 1 - e.cx2, vy)) continue;
      if (!runs.empty() && runs.back().right == x)
        ++runs.back().right;
      else
        runs.push_back(Run{x, x + 1});
    }
    writer.add(y, y + 1, runs);
  }
  return out;
}

Region region_polygon(const DrawPoint* points, int count) {
  Region out;
  if (!points || count < 3) return out;
  i32 top = points[0].y, bottom = points[0].y;
  for (int i = 1; i < count; ++i) {
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  struct Crossing {
    i64 num, den;  // doubled x = num / den, den > 0
    int dir;
  };
  BandWriter writer(&out);
  std::vector<Crossing> xs;
  for (i32 y = top; y < bottom; ++y) {
    i64 sy = 2 * i64{y} + 1;  // doubled centre of the row: never on a vertex row
    xs.clear();
    for (int i = 0; i < count; ++i) {
      DrawPoint p = points[i], q = points[(i + 1) % count];
      i64 y0 = 2 * i64{p.y}, y1 = 2 * i64{q.y};
      if (y0 == y1) continue;
      int dir = y1 > y0 ? 1 : -1;
      if (dir < 0) std::swap(p, q), std::swap(y0, y1);
      if (sy < y0 || sy >= y1) continue;
      i64 x0 = 2 * i64{p.x}, x1 = 2 * i64{q.x};
      xs.push_back(Crossing{x0 * (y1 - y0) + (sy - y0) * (x1 - x0), y1 - y0, dir});
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) {
      return a.num * b.den < b.num * a.den;
    });
    Runs runs;
    int winding = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      winding += xs[i].dir;
      if (winding == 0) continue;
      // Pixels whose doubled centre 2x + 1 lies in [x_i, x_i+1).
      i64 left = ceil_div(xs[i].num - xs[i].den, 2 * xs[i].den);
      i64 right = ceil_div(xs[i + 1].num - xs[i + 1].den, 2 * xs[i + 1].den);
      if (left < right) runs.push_back(Run{static_cast<i32>(left), static_cast<i32>(right)});
    }
    normalise(&runs);
    writer.add(y, y + 1, runs);
  }
  return out;
}

void region_offset(Region* region, i32 dx, i32 dy) {
  for (Rect& r : region->rects) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

Region region_combine(const Region& a, const Region& b, Combine how) {
  std::vector<i32> ys;
  for (const Rect& r : a.rects) ys.insert(ys.end(), {r.top, r.bottom});
  for (const Rect& r : b.rects) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  BandWriter writer(&out);
  for (std::size_t i = 0; i + 1 < ys.size(); ++i)
    writer.add(ys[i], ys[i + 1], combine_runs(runs_at(a, ys[i]), runs_at(b, ys[i]), how));
  return out;
}

Region region_frame(const Region& region, i32 width, i32 height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  // The inside is what stays in the region when shifted by up to the frame's size in
  // each of the four directions.
  Region inside = region;
  for (i32 k = 1; k <= width; ++k) {
    for (i32 sign : {-1, 1}) {
      Region moved = region;
      region_offset(&moved, sign * k, 0);
      inside = region_combine(inside, moved, Combine::Intersect);
    }
  }
  for (i32 k = 1; k <= height; ++k) {
    for (i32 sign : {-1, 1}) {
      Region moved = region;
      region_offset(&moved, 0, sign * k);
      inside = region_combine(inside, moved, Combine::Intersect);
    }
  }
  return region_combine(region, inside, Combine::Difference);
}

bool region_empty(const Region& region) { return region.rects.empty(); }

bool region_contains(const Region& region, i32 x, i32 y) {
  for (const Rect& r : region.rects)
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return true;
  return false;
}

bool region_touches(const Region& region, const Rect& q) {
  if (rect_empty(q)) return false;
  for (const Rect& r : region.rects)
    if (r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom)
      return true;
  return false;
}

Rect region_bounds(const Region& region) {
  if (region.rects.empty()) return Rect{};
  Rect b = region.rects.front();
  for (const Rect& r : region.rects) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
    b.top = std::min(b.top, r.top);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

}  // namespace sys
