// Showing the primary surface in an SDL window: a streaming texture of the primary's
// format, scaled to the window, fed with the changed rectangles only.
#pragma once

#include "platform/platform.h"

#include <SDL.h>

namespace sys::sdl {

class Presenter {
 public:
  ~Presenter() { reset(); }
  // Uploads what changed on the primary and shows the window's picture.
  void present(SDL_Window* window);
  // A window position as a pixel of the picture last shown; unchanged when nothing
  // was shown yet.
  void map_mouse(SDL_Window* window, int wx, int wy, int* x, int* y) const;
  void reset();

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  bool texture_555_ = false;
  int picture_width_ = 0, picture_height_ = 0;
};

}  // namespace sys::sdl
