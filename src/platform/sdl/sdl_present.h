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
  // The next present draws the whole window again (exposed, resized).
  void redraw_all() { whole_ = true; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // Software renderer: the picture converted to the window's format, so that scaling
  // is a copy within one format (SDL converts and scales at once only pixel by pixel).
  SDL_Texture* stage_ = nullptr;
  bool stage_stale_ = true;  // not kept up while the picture was shown unscaled
  int texture_width_ = 0, texture_height_ = 0;
  bool texture_555_ = false;
  int picture_width_ = 0, picture_height_ = 0;
  // The software renderer draws into the window's own pixels, which stay from one
  // present to the next: there only the changed rectangles are drawn again.
  bool retained_ = false;
  bool whole_ = true;
  int output_width_ = 0, output_height_ = 0;
};

}  // namespace sys::sdl
