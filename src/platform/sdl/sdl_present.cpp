#include "platform/sdl/sdl_present.h"

#include "platform/display_local.h"

#include <vector>

namespace sys::sdl {

void Presenter::reset() {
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
  }
  if (!renderer_) return;
  const Rect whole{0, 0, px.width, px.height};
  if (!texture_ || texture_width_ != px.width || texture_height_ != px.height ||
      texture_555_ != rgb555) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565,
                                 SDL_TEXTUREACCESS_STREAMING, px.width, px.height);
    if (!texture_) return;
    texture_width_ = px.width;
    texture_height_ = px.height;
    texture_555_ = rgb555;
    changed.assign(1, whole);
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
  const PictureFit fit = fit_picture(px.width, px.height, ow, oh);
  const SDL_Rect to{fit.x, fit.y, fit.width, fit.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &to);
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
