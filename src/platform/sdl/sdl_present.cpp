/*
 * Shows a 16-bit picture in an SDL window in one of two ways. On a new window, present chooses
 * between them: if SDL picks its software renderer and the window surface has a fitting format,
 * pixels are written straight into that surface; otherwise changed rectangles are widened into a
 * streaming texture that a renderer scales. Both ways share the row widening, the fit_picture
 * placement, the remembered output size and the whole-redraw flag, which forces a full draw after
 * a resize or a window change. Mouse mapping relies on the picture size stored by an earlier
 * present.
 */
#include "platform/sdl/sdl_present.h"

#include "platform/display_local.h"

#include <cstring>
#include <vector>

namespace sys::sdl {

namespace {

// Each channel widened by repeating its top bits, as the frame files have it.
void WidenRow(const u16* from, u32* to, int count, bool rgb555) {
  // Repeating the top bits makes full intensity reach 255: a 5-bit 31 becomes 248 | 7 = 255, and
  // 16 becomes 128 | 4 = 132. A plain shift would stop at 248.
  if (rgb555) {
    for (int i = 0; i < count; ++i) {
      const u32 p = from[i];
      const u32 r = p >> 10 & 31, g = p >> 5 & 31, b = p & 31;
      to[i] = (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
    }
  } else {
    for (int i = 0; i < count; ++i) {
      const u32 p = from[i];
      const u32 r = p >> 11, g = p >> 5 & 63, b = p & 31;
      // Green has six bits here, so it moves up by two and repeats its top two: 63 becomes 252 | 3
      // = 255.
      to[i] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
  }
}

// The window's own pixels, when they are 32-bit with red, green and blue in the usual
// places; null otherwise.
SDL_Surface* UsableWindowSurface(SDL_Window* window) {
  // Asked for again at each present, because SDL replaces the surface when the window is resized
  // and an old pointer would dangle.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // The masks must match the 0xRRGGBB layout WidenRow writes, since the rows go in without another
  // conversion.
  if (!surface || surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0xFF0000 ||
      surface->format->Gmask != 0xFF00 || surface->format->Bmask != 0xFF)
    return nullptr;
  return surface;
}

}  // namespace

// Without a graphics card the picture is scaled straight into the window's pixels: one
// pass, by the same nearest-pixel rule that maps the mouse back (SDL's stretch costs
// more than the conversion and the scale together).
bool Presenter::present_to_surface(const Pixels& px, bool rgb555, std::vector<Rect>& changed) {
  SDL_Surface* surface = UsableWindowSurface(window_);
  // False sends present on to the renderer path; the later returns give true even where nothing
  // was drawn.
  if (!surface) return false;
  const PictureFit fit = fit_picture(px.width, px.height, surface->w, surface->h);
  if (fit.width <= 0 || fit.height <= 0) return true;
  picture_width_ = px.width;
  picture_height_ = px.height;
  // After reset the remembered sizes are zero, so the first present on a window counts as resized
  // and builds the column table.
  const bool resized = surface->w != output_width_ || surface->h != output_height_ ||
                       fit.width != fit_width_ || fit.height != fit_height_;
  if (resized) {
    output_width_ = surface->w;
    output_height_ = surface->h;
    fit_width_ = fit.width;
    fit_height_ = fit.height;
    // The table saves a division per pixel. With 640 picture columns shown on 960, window columns
    // 0, 1, 2, 3 take picture columns 0, 0, 1, 2.
    columns_.resize(static_cast<size_t>(fit.width));
    for (i32 dx = 0; dx < fit.width; ++dx)
      columns_[static_cast<size_t>(dx)] = static_cast<i32>(static_cast<i64>(dx) * px.width / fit.width);
  }
  const bool whole = whole_ || resized || rgb555 != texture_555_;
  texture_555_ = rgb555;
  if (whole) {
    // Black also clears the borders around the picture, which no changed rectangle covers; the
    // whole picture must then be written again.
    SDL_FillRect(surface, nullptr, 0);
    changed.assign(1, Rect{0, 0, px.width, px.height});
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return true;
  // Indexed by picture column, so it has the full picture width even when a rectangle fills just a
  // part of it.
  row_.resize(static_cast<size_t>(px.width));
  // A whole scale in both directions copies each pixel that many times; 0: any other.
  const i32 scale = fit.width % px.width == 0 && fit.height % px.height == 0 &&
                            fit.width / px.width == fit.height / px.height
                        ? fit.width / px.width
                        : 0;
  std::vector<SDL_Rect> shown;
  for (const Rect& r : changed) {
    // The window pixels whose picture pixel lies in r.
    const i64 left = (static_cast<i64>(r.left) * fit.width + px.width - 1) / px.width;
    // Both edges round up, so neighbouring rectangles meet without gap or overlap. From 640 to 960
    // columns, picture columns 1 and 2 give left 1599 / 640 = 2 and right 3519 / 640 = 5, and
    // window columns 2 to 4 do map to 1, 2, 2.
    const i64 right = (static_cast<i64>(r.right) * fit.width + px.width - 1) / px.width;
    const i64 top = (static_cast<i64>(r.top) * fit.height + px.height - 1) / px.height;
    const i64 bottom = (static_cast<i64>(r.bottom) * fit.height + px.height - 1) / px.height;
    // When the picture is shrunk, a narrow rectangle can fall between the window pixels shown and
    // has nothing to draw.
    if (left >= right || top >= bottom) continue;
    // Starts afresh for each rectangle, as the finished row of another one may span different
    // columns.
    i32 widened = -1;
    u32* previous = nullptr;
    for (i64 dy = top; dy < bottom; ++dy) {
      const i32 sy = static_cast<i32>(dy * px.height / fit.height);
      auto* to = reinterpret_cast<u32*>(static_cast<u8*>(surface->pixels) +
                                        static_cast<size_t>(fit.y + dy) * static_cast<size_t>(surface->pitch)) +
                 fit.x;
      // An enlarged picture shows one picture row on several window rows; the later ones copy the
      // finished row instead of widening and scaling again.
      if (sy == widened && previous) {
        std::memcpy(to + left, previous + left, static_cast<size_t>(right - left) * 4);
        continue;
      }
      const auto* from = reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(px.data) +
                                                      static_cast<size_t>(sy) * static_cast<size_t>(px.pitch));
      if (scale == 1) {
        // At scale 1 left equals r.left, so the row is widened in place without the buffer.
        WidenRow(from + r.left, to + left, r.right - r.left, rgb555);
      } else {
        WidenRow(from + r.left, row_.data() + r.left, r.right - r.left, rgb555);
        if (scale == 2) {
          u32* out = to + left;
          for (i32 sx = r.left; sx < r.right; ++sx, out += 2) out[0] = out[1] = row_[static_cast<size_t>(sx)];
        } else if (scale > 1) {
          u32* out = to + left;
          for (i32 sx = r.left; sx < r.right; ++sx)
            for (i32 k = 0; k < scale; ++k) *out++ = row_[static_cast<size_t>(sx)];
        } else {
          // The rounded-up edges keep each looked-up column within r.left to r.right, the part of
          // the buffer just filled.
          for (i64 dx = left; dx < right; ++dx)
            to[dx] = row_[static_cast<size_t>(columns_[static_cast<size_t>(dx)])];
        }
      }
      widened = sy;
      previous = to;
    }
    shown.push_back(SDL_Rect{static_cast<int>(fit.x + left), static_cast<int>(fit.y + top),
                             static_cast<int>(right - left), static_cast<int>(bottom - top)});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  whole_ = false;
  // A whole redraw also changed the borders, so the entire window is sent; otherwise the touched
  // rectangles suffice.
  if (whole)
    SDL_UpdateWindowSurface(window_);
  else if (!shown.empty())
    SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size()));
  return true;
}

void Presenter::reset() {
  // The texture goes first, because destroying a renderer also frees its textures and would leave
  // this pointer dangling.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  texture_width_ = texture_height_ = 0;
  on_surface_ = false;
  // Zero sizes make the next present see a changed output. The picture size stays, so map_mouse
  // keeps working in between.
  output_width_ = output_height_ = fit_width_ = fit_height_ = 0;
}

void Presenter::present(SDL_Window* window) {
  if (!window) return;
  Pixels px;
  bool rgb555 = false;
  std::vector<Rect> changed;
  // On false nothing is drawn, not even after redraw_all; its flag stays set until a later present
  // draws.
  if (!detail::take_changed_primary(&px, &rgb555, &changed)) return;
  if (window != window_) {
    reset();
    window_ = window;
    whole_ = true;
    // Created first as a probe: its flags tell whether SDL draws in hardware or in software.
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (!renderer_) return;
    SDL_RendererInfo info;
    retained_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (retained_) {
      // The software renderer would only draw into the window's pixels itself.
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      // Asked for after the renderer is gone, since SDL does not support a window surface and a
      // renderer on the same window.
      on_surface_ = UsableWindowSurface(window) != nullptr;
      if (!on_surface_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  if (on_surface_ && present_to_surface(px, rgb555, changed)) return;
  if (!renderer_) return;
  const Rect whole{0, 0, px.width, px.height};
  bool fresh = false;
  if (!texture_ || texture_width_ != px.width || texture_height_ != px.height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 px.width, px.height);
    if (!texture_) return;
    texture_width_ = px.width;
    texture_height_ = px.height;
    fresh = true;
    whole_ = true;
  }
  // A new texture holds nothing yet; a change of format changes every pixel.
  if (fresh || rgb555 != texture_555_) changed.assign(1, whole);
  texture_555_ = rgb555;
  for (const Rect& r : changed) {
    const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
    if (area.w <= 0 || area.h <= 0) continue;
    void* locked = nullptr;
    int lockedPitch = 0;
    if (SDL_LockTexture(texture_, &area, &locked, &lockedPitch) != 0) continue;
    // The lock returns the area's own top left corner, so the target counts from 0 while the
    // source counts from r.top. Locked texture memory need not hold the old pixels, so each pixel
    // of the area has to be written.
    for (int y = 0; y < area.h; ++y) {
      const auto* from = reinterpret_cast<const u16*>(
          reinterpret_cast<const u8*>(px.data) + static_cast<size_t>(r.top + y) * static_cast<size_t>(px.pitch)) + r.left;
      auto* to = reinterpret_cast<u32*>(static_cast<u8*>(locked) + static_cast<size_t>(y) * static_cast<size_t>(lockedPitch));
      WidenRow(from, to, area.w, rgb555);
    }
    SDL_UnlockTexture(texture_);
  }
  picture_width_ = px.width;
  picture_height_ = px.height;
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) return;
  if (ow != output_width_ || oh != output_height_) {
    output_width_ = ow;
    output_height_ = oh;
    whole_ = true;
  }
  SDL_Texture* const shown = texture_;
  const PictureFit fit = fit_picture(px.width, px.height, ow, oh);
  // Other renderers may lose the back buffer's contents after a present, so they clear and draw
  // everything each time.
  if (!retained_ || whole_) {
    const SDL_Rect to{fit.x, fit.y, fit.width, fit.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &to);
    whole_ = false;
  } else {
    for (const Rect& r : changed) {
      // The window pixels a changed rectangle covers; one more at a fractional scale,
      // where the scaler may round either way.
      const i64 left = fit.x + static_cast<i64>(r.left) * fit.width / px.width;
      const i64 top = fit.y + static_cast<i64>(r.top) * fit.height / px.height;
      const i64 right = fit.x + (static_cast<i64>(r.right) * fit.width + px.width - 1) / px.width;
      const i64 bottom = fit.y + (static_cast<i64>(r.bottom) * fit.height + px.height - 1) / px.height;
      const bool exact = fit.width % px.width == 0 && fit.height % px.height == 0;
      SDL_Rect from{r.left, r.top, r.right - r.left, r.bottom - r.top};
      SDL_Rect to{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                  static_cast<int>(bottom - top)};
      if (!exact) {
        // Draw the whole picture's rows and columns around it instead of guessing.
        from = SDL_Rect{0, 0, px.width, px.height};
        to = SDL_Rect{fit.x, fit.y, fit.width, fit.height};
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderCopy(renderer_, shown, &from, &to);
        // The copy already covers the remaining rectangles. No clear is needed, because the
        // borders have not changed.
        break;
      }
      if (from.w > 0 && from.h > 0) SDL_RenderCopy(renderer_, shown, &from, &to);
    }
  }
  SDL_RenderPresent(renderer_);
}

void Presenter::map_mouse(SDL_Window* window, int wx, int wy, int* x, int* y) const {
  *x = wx;
  *y = wy;
  if (!window || picture_width_ <= 0) return;
  int ww = 0, wh = 0;
  // Mouse positions come in window units, which can differ from output pixels on high-density
  // screens, so the fit is computed again from the window size.
  SDL_GetWindowSize(window, &ww, &wh);
  const PictureFit fit = fit_picture(picture_width_, picture_height_, ww, wh);
  window_to_picture(fit, picture_width_, picture_height_, wx, wy, x, y);
}

}  // namespace sys::sdl
