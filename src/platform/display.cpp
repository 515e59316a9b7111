// The virtual display: a list of 16-bit modes, a screen of the mode's size and
// surfaces in memory, with the copies the game's surface layer asks for.
#include "platform/backend.h"
#include "platform/display_local.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace sys {

// Keeps surfaces of 16-bit pixels in plain memory and copies between them, with at most one, the
// primary, standing for the screen. The configuration is loaded on first use, a mode is chosen
// from it, and the primary is made in that mode's size, which then stays fixed until the primary
// is released. Unlocking the primary or copying onto it adds rectangles to the shared state in g,
// and present_changed decides whether the back end shows them now or later. take_changed_primary
// hands the pixels and the collected rectangles to whoever presents them.
struct Surface {
  std::unique_ptr<u16[]> store;
  i32 width = 0;
  i32 height = 0;
  i32 pitch = 0;  // bytes
  u16 key = 0;
  bool keyed = false;
  // While this is set, copies to or from the surface and a second lock are refused, and a locked
  // primary is not presented.
  bool locked = false;
  bool primary = false;
  std::vector<Rect> clip;

  u16* row(i32 y) { return reinterpret_cast<u16*>(reinterpret_cast<u8*>(store.get()) + static_cast<iptr>(y) * pitch); }
};

namespace {

constexpr i32 kMaxSide = 16384;
constexpr u32 kFrameMs = 16;

struct DisplayState {
  bool open = false;
  bool loaded = false;
  std::vector<DisplayMode> modes;
  bool rgb555 = false;
  DisplayMode current{1024, 768, 16, 60};
  Surface* primary = nullptr;
  std::vector<Rect> changed;
  u32 last_present = 0;
  bool presented_once = false;
};
DisplayState g;

// An entry is WIDTHxHEIGHT, then optionally xBITS and @HZ, with commas between entries:
// "800x600@75,1024x768x32" gives 800x600 at 16 bits and 75 Hz, then 1024x768 at 32 bits and 60 Hz.
// The list is built aside and moved to *out once the whole text has parsed, so a failure leaves
// *out as it was.
bool parse_modes(const char* text, std::vector<DisplayMode>* out) {
  std::vector<DisplayMode> modes;
  const char* p = text;
  while (*p) {
    DisplayMode m;
    char* end = nullptr;
    long w = std::strtol(p, &end, 10);
    if (end == p || *end != 'x') return false;
    p = end + 1;
    long h = std::strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
    long bits = 16;
    if (*p == 'x') {
      ++p;
      bits = std::strtol(p, &end, 10);
      if (end == p) return false;
      p = end;
    }
    long hz = 60;
    if (*p == '@') {
      ++p;
      hz = std::strtol(p, &end, 10);
      if (end == p) return false;
      p = end;
    }
    // strtol pins a number too large for a long at the limit, so overflowing input fails here too,
    // and the casts below lose nothing.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || bits <= 0 || bits > 32 || hz <= 0 ||
        hz > 1000)
      return false;
    m.refresh_rate = static_cast<i32>(hz);
    m.width = static_cast<i32>(w);
    m.height = static_cast<i32>(h);
    m.bits_per_pixel = static_cast<i32>(bits);
    modes.push_back(m);
    if (*p == ',') {
      ++p;
      if (!*p) return false;
    } else if (*p) {
      return false;
    }
  }
  *out = std::move(modes);
  return true;
}

void load_configuration() {
  if (g.loaded) return;
  g.loaded = true;
  g.modes = {{800, 600, 16, 60}, {1024, 768, 16, 60}, {1280, 1024, 16, 60}};
  if (const char* modes = std::getenv("TQVM_MODES")) {
    std::vector<DisplayMode> parsed;
    if (parse_modes(modes, &parsed)) {
      g.modes = std::move(parsed);
    } else {
      std::fprintf(stderr, "TQVM_MODES: cannot read \"%s\"; using the default modes\n", modes);
    }
  }
  g.rgb555 = false;
  if (const char* pixels = std::getenv("TQVM_PIXELS")) {
    if (std::strcmp(pixels, "555") == 0) {
      g.rgb555 = true;
    } else if (std::strcmp(pixels, "565") != 0) {
      std::fprintf(stderr, "TQVM_PIXELS: \"%s\" is neither 555 nor 565; using 565\n", pixels);
    }
  }
}

// An empty rectangle passes as long as its edges are in order and within bounds; callers that
// can't take one must also test empty().
bool inside(const Rect& r, i32 width, i32 height) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
         r.right <= width && r.bottom <= height;
}

Rect intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Rectangles that don't meet would come out with negative sizes: columns 0 to 10 against 20 to
  // 30 give left 20 and right 10, and right is moved to 20 to make the result plainly empty.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

void mark_changed(Surface* s, const Rect& r) {
  if (!s->primary || empty(r)) return;
  // A long list costs more to upload piece by piece than its bounding box.
  constexpr size_t kMaxPieces = 16;
  // With 16 pieces waiting, the next one folds them all and itself into a single box, and the list
  // grows again from there.
  if (g.changed.size() >= kMaxPieces) {
    Rect box = r;
    for (const Rect& c : g.changed)
      box = {std::min(box.left, c.left), std::min(box.top, c.top), std::max(box.right, c.right),
             std::max(box.bottom, c.bottom)};
    g.changed.assign(1, box);
  } else {
    g.changed.push_back(r);
  }
  detail::present_changed(false);
}

u32 make_surface(i32 width, i32 height, Surface** out) {
  if (!out) return dderr::InvalidParams;
  *out = nullptr;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return dderr::InvalidParams;
  auto s = std::unique_ptr<Surface>(new (std::nothrow) Surface);
  if (!s) return dderr::OutOfMemory;
  // Rows are 64-byte aligned with room to spare, so no code may assume pitch == 2 * width.
  const i32 pitch = ((width * 2 + 63) / 64) * 64 + 64;
  // The pitch is in bytes and the store in 16-bit words: a width of 800 gives a pitch of 1664, so
  // 832 words a row. The store starts zeroed.
  const size_t words = static_cast<size_t>(pitch / 2) * static_cast<size_t>(height);
  s->store.reset(new (std::nothrow) u16[words]());
  if (!s->store) return dderr::OutOfMemory;
  s->width = width;
  s->height = height;
  s->pitch = pitch;
  *out = s.release();
  return dderr::Ok;
}

}  // namespace

bool display_open() {
  load_configuration();
  if (const char* v = std::getenv("TQVM_HEADLESS_NODISPLAY"); v && std::strcmp(v, "1") == 0 && is_headless())
    return false;
  g.open = true;
  return true;
}

// The next open reads TQVM_MODES and TQVM_PIXELS again.
void display_close() {
  // This frees the primary, so pointers to it held elsewhere end here; other surfaces stay with
  // their owners.
  if (g.primary) release_surface(g.primary);
  g.open = false;
  g.loaded = false;
  g.current = DisplayMode{1024, 768, 16, 60};
}

std::vector<DisplayMode> display_modes() {
  load_configuration();
  return g.modes;
}

PixelMasks display_masks() {
  load_configuration();
  return g.rgb555 ? PixelMasks{0x7C00, 0x03E0, 0x001F} : PixelMasks{0xF800, 0x07E0, 0x001F};
}

u32 set_display_mode(i32 width, i32 height) {
  load_configuration();
  for (const DisplayMode& m : g.modes) {
    if (m.width == width && m.height == height && m.bits_per_pixel == 16) {
      // The primary was sized from the current mode, so it must be released before a change. A
      // size that isn't listed gives InvalidMode even while a primary exists.
      if (g.primary) return dderr::SurfaceBusy;
      g.current = m;
      return dderr::Ok;
    }
  }
  return dderr::InvalidMode;
}

DisplayMode current_display_mode() { return g.current; }

u32 create_primary_surface(Surface** out) {
  if (g.primary) return dderr::Generic;
  const u32 result = make_surface(g.current.width, g.current.height, out);
  if (result != dderr::Ok) return result;
  (*out)->primary = true;
  g.primary = *out;
  // Nothing of a new primary has been shown yet, so all of it counts as changed.
  g.changed.assign(1, Rect{0, 0, g.current.width, g.current.height});
  return dderr::Ok;
}

u32 create_surface(i32 width, i32 height, Surface** out) { return make_surface(width, height, out); }

void release_surface(Surface* s) {
  if (!s) return;
  // g must forget the primary before it is deleted, or presenting would read freed memory and a
  // new primary would be refused.
  if (s == g.primary) {
    g.primary = nullptr;
    g.changed.clear();
  }
  delete s;
}

Surface* primary_surface() { return g.primary; }

u32 surface_desc(const Surface* s, i32* pitch, i32* width, i32* height) {
  if (!s) return dderr::InvalidParams;
  if (pitch) *pitch = s->pitch;
  if (width) *width = s->width;
  if (height) *height = s->height;
  return dderr::Ok;
}

u32 set_color_key(Surface* s, u16 key) {
  if (!s) return dderr::InvalidParams;
  s->key = key;
  s->keyed = true;
  return dderr::Ok;
}

u32 lock_surface(Surface* s, Pixels* out) {
  if (!s || !out) return dderr::InvalidParams;
  if (s->locked) return dderr::SurfaceBusy;
  s->locked = true;
  *out = Pixels{s->store.get(), s->pitch, s->width, s->height};
  return dderr::Ok;
}

u32 unlock_surface(Surface* s) {
  if (!s) return dderr::InvalidParams;
  if (!s->locked) return dderr::NotLocked;
  // The flag has to drop before mark_changed, because present_changed skips a locked primary. The
  // whole surface is marked since a lock doesn't record which pixels were written.
  s->locked = false;
  mark_changed(s, Rect{0, 0, s->width, s->height});
  return dderr::Ok;
}

u32 restore_surface(Surface* s) { return s ? dderr::Ok : dderr::InvalidParams; }

// An unscaled copy that is refused, not clipped, when either rectangle leaves its surface; the
// clip list is not consulted. All checks come before the first write, and an empty source
// rectangle within bounds succeeds without copying.
u32 blit_fast(Surface* dest, i32 x, i32 y, Surface* source, const Rect& from, bool keyed) {
  if (!dest || !source) return dderr::InvalidParams;
  if (dest->locked || source->locked) return dderr::SurfaceBusy;
  if (!inside(from, source->width, source->height)) return dderr::InvalidRect;
  const i32 w = from.right - from.left;
  const i32 h = from.bottom - from.top;
  const Rect to{x, y, x + w, y + h};
  if (!inside(to, dest->width, dest->height)) return dderr::InvalidRect;
  if (keyed && !source->keyed) return dderr::Generic;
  const bool overlap = dest == source;
  for (i32 i = 0; i < h; ++i) {
    // Within one surface, rows go bottom-up when the copy moves down.
    const i32 r = overlap && y > from.top ? h - 1 - i : i;
    const u16* s = source->row(from.top + r) + from.left;
    u16* d = dest->row(y + r) + x;
    if (!keyed) {
      // A sideways copy within one surface can overlap in the same row, which memcpy doesn't
      // allow.
      std::memmove(d, s, static_cast<size_t>(w) * 2);
    } else {
      const u16 key = source->key;
      for (i32 k = 0; k < w; ++k) d[k] = s[k] == key ? d[k] : s[k];
    }
  }
  mark_changed(dest, to);
  return dderr::Ok;
}

// A copy that stretches or shrinks to fit the destination rectangle, clipped to the surface and
// its clip list. Colour keys play no part here. Unlike blit_fast it rejects empty rectangles,
// which also keeps the divisions by dw and dh from dividing by zero.
u32 blit(Surface* dest, const Rect& to, Surface* source, const Rect& from) {
  if (!dest || !source) return dderr::InvalidParams;
  if (dest->locked || source->locked) return dderr::SurfaceBusy;
  if (!inside(from, source->width, source->height) || empty(from)) return dderr::InvalidRect;
  if (to.right <= to.left || to.bottom <= to.top) return dderr::InvalidRect;
  const i64 sw = from.right - from.left, sh = from.bottom - from.top;
  const i64 dw = to.right - to.left, dh = to.bottom - to.top;
  const Rect bounds = intersect(to, Rect{0, 0, dest->width, dest->height});
  std::vector<Rect> pieces;
  if (dest->clip.empty()) {
    pieces.push_back(bounds);
  } else {
    for (const Rect& c : dest->clip) pieces.push_back(intersect(bounds, c));
  }
  // Overlapping copies within one surface go through a copy of the source.
  std::unique_ptr<Surface> snapshot;
  Surface* src = source;
  if (dest == source) {
    Surface* copy = nullptr;
    if (make_surface(source->width, source->height, &copy) != dderr::Ok) return dderr::OutOfMemory;
    snapshot.reset(copy);
    std::memcpy(copy->store.get(), source->store.get(),
                static_cast<size_t>(source->pitch) * static_cast<size_t>(source->height));
    src = copy;
  }
  std::vector<i32> columns;
  for (const Rect& p : pieces) {
    if (empty(p)) continue;
    columns.resize(static_cast<size_t>(p.right - p.left));
    // The source column is worked out from the unclipped rectangle, so clipping doesn't shift the
    // picture. Stretching 100 columns to 200 takes offset 51 from column 51 * 100 / 200 = 25, and
    // the last offset, 199, from 99, so the source rectangle is never overrun.
    for (i32 dx = p.left; dx < p.right; ++dx)
      columns[static_cast<size_t>(dx - p.left)] = static_cast<i32>(from.left + (dx - to.left) * sw / dw);
    for (i32 dy = p.top; dy < p.bottom; ++dy) {
      const i32 sy = static_cast<i32>(from.top + (dy - to.top) * sh / dh);
      const u16* s = src->row(sy);
      u16* d = dest->row(dy);
      // Equal widths make the columns consecutive, so the row is copied whole from the first
      // visible one, even if the heights differ.
      if (sw == dw) {
        std::memcpy(d + p.left, s + columns[0], static_cast<size_t>(p.right - p.left) * 2);
      } else {
        for (i32 dx = p.left; dx < p.right; ++dx) d[dx] = s[columns[static_cast<size_t>(dx - p.left)]];
      }
    }
    mark_changed(dest, p);
  }
  return dderr::Ok;
}

// An empty list removes clipping. Empty rectangles are dropped as they are copied in, and blit
// draws once for each one kept.
u32 set_clip_list(Surface* s, const std::vector<Rect>& rects) {
  if (!s) return dderr::InvalidParams;
  s->clip.clear();
  for (const Rect& r : rects)
    if (!empty(r)) s->clip.push_back(r);
  // A list of only empty rectangles still clips everything away.
  if (!rects.empty() && s->clip.empty()) s->clip.push_back(Rect{0, 0, 0, 0});
  return dderr::Ok;
}

bool has_clip_list(const Surface* s) { return s && !s->clip.empty(); }

void present_display() { detail::present_changed(true); }

PictureFit fit_picture(i32 pw, i32 ph, i32 ww, i32 wh) {
  PictureFit fit;
  if (pw <= 0 || ph <= 0 || ww <= 0 || wh <= 0) return fit;
  // Whole-number scales are preferred: 800x600 in a 1920x1080 window allows 2 across but 1 down,
  // so it stays 800x600 at (560, 240). A scale of 0 means the picture is too large in some
  // direction and must shrink.
  const i32 scale = std::min(ww / pw, wh / ph);
  if (scale >= 1) {
    fit.width = pw * scale;
    fit.height = ph * scale;
  } else if (static_cast<i64>(ww) * ph <= static_cast<i64>(wh) * pw) {
    fit.width = ww;
    fit.height = static_cast<i32>(static_cast<i64>(ph) * ww / pw);
  } else {
    fit.height = wh;
    fit.width = static_cast<i32>(static_cast<i64>(pw) * wh / ph);
  }
  fit.x = (ww - fit.width) / 2;
  fit.y = (wh - fit.height) / 2;
  return fit;
}

void window_to_picture(const PictureFit& fit, i32 pw, i32 ph, i32 wx, i32 wy, i32* x, i32* y) {
  if (fit.width <= 0 || fit.height <= 0) {
    *x = *y = 0;
    return;
  }
  // Points in the border are pulled to the nearest picture edge, so the result stays within 0 to
  // pw - 1. With 1024 columns shown in 800, offset 799 gives column 1022.
  const i64 rx = std::clamp<i64>(wx - fit.x, 0, fit.width - 1);
  const i64 ry = std::clamp<i64>(wy - fit.y, 0, fit.height - 1);
  *x = static_cast<i32>(rx * pw / fit.width);
  *y = static_cast<i32>(ry * ph / fit.height);
}

namespace detail {

bool take_changed_primary(Pixels* pixels, bool* rgb555, std::vector<Rect>* changed) {
  if (!g.primary) return false;
  *pixels = Pixels{g.primary->store.get(), g.primary->pitch, g.primary->width, g.primary->height};
  *rgb555 = g.rgb555;
  // The swap hands over the list without copying it; the clear then drops whatever the caller's
  // vector held before.
  changed->swap(g.changed);
  g.changed.clear();
  return true;
}

bool primary_pixels(Pixels* pixels, bool* rgb555) {
  if (!g.primary) return false;
  *pixels = Pixels{g.primary->store.get(), g.primary->pitch, g.primary->width, g.primary->height};
  *rgb555 = g.rgb555;
  return true;
}

void present_changed(bool force) {
  // Rectangles held back here or by the frame limit stay in g.changed for a later call. Forcing
  // overrides an empty list and the limit, but not a lock.
  if (!g.primary || (g.changed.empty() && !force) || g.primary->locked) return;
  const u32 now = millis();
  // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFFA to 4 is 10 ms, still
  // under the limit of 16. presented_once lets the first frame through whatever the clock says.
  if (!force && g.presented_once && now - g.last_present < kFrameMs) return;
  g.presented_once = true;
  g.last_present = now;
  backend().present_primary();
}

}  // namespace detail
}  // namespace sys
