#include "platform/sdl/sdl_present.h"

#include "platform/display_local.h"

#include <vector>

namespace sys::sdl {

void Presenter::reset() {
  if (stage_) SDL_DestroyTexture(stage_);
  stage_ = nullptr;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  texture_width_ = texture_height_ = 0;
}

void Presenter::present(SDL_Window* window) {
  if (!window) return;
  Pixels px;
  bool rgb555 = false;
  std::vector<Rect> changed;
  if (!detail::take_changed_primary(&px, &rgb555, &changed)) return;
  if (window != window_) {
    reset();
    window_ = window;
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (!renderer_) return;
    SDL_RendererInfo info;
    retained_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    whole_ = true;
  }
  if (!renderer_) return;
  const Rect whole{0, 0, px.width, px.height};
  if (!texture_ || texture_width_ != px.width || texture_height_ != px.height ||
      texture_555_ != rgb555) {
    if (texture_) SDL_DestroyTexture(texture_);
    if (stage_) SDL_DestroyTexture(stage_);
    stage_ = nullptr;
    stage_stale_ = true;
    if (retained_) {
      const Uint32 format = SDL_GetWindowPixelFormat(window);
      stage_ = SDL_CreateTexture(renderer_, format == SDL_PIXELFORMAT_UNKNOWN ? static_cast<Uint32>(SDL_PIXELFORMAT_RGB888) : format,
                                 SDL_TEXTUREACCESS_TARGET, px.width, px.height);
    }
    texture_ = SDL_CreateTexture(renderer_, rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565,
                                 SDL_TEXTUREACCESS_STREAMING, px.width, px.height);
    if (!texture_) return;
    texture_width_ = px.width;
    texture_height_ = px.height;
    texture_555_ = rgb555;
    changed.assign(1, whole);
    whole_ = true;
  }
  for (const Rect& r : changed) {
    const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
    if (area.w <= 0 || area.h <= 0) continue;
    const u8* first = reinterpret_cast<const u8*>(px.data) + static_cast<size_t>(r.top) * static_cast<size_t>(px.pitch) +
                      static_cast<size_t>(r.left) * 2;
    SDL_UpdateTexture(texture_, &area, first, px.pitch);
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
  // Unscaled, the texture goes straight to the window: one conversion, no staging.
  SDL_Texture* shown = texture_;
  const PictureFit placed = fit_picture(px.width, px.height, ow, oh);
  const bool scaled = placed.width != px.width || placed.height != px.height;
  if (stage_ && scaled && SDL_SetRenderTarget(renderer_, stage_) == 0) {
    if (stage_stale_) changed.assign(1, whole);
    stage_stale_ = false;
    for (const Rect& r : changed) {
      const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
      if (area.w > 0 && area.h > 0) SDL_RenderCopy(renderer_, texture_, &area, &area);
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = stage_;
  } else {
    stage_stale_ = true;
  }
  const PictureFit fit = fit_picture(px.width, px.height, ow, oh);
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
  SDL_GetWindowSize(window, &ww, &wh);
  const PictureFit fit = fit_picture(picture_width_, picture_height_, ww, wh);
  window_to_picture(fit, picture_width_, picture_height_, wx, wy, x, y);
}

}  // namespace sys::sdl
