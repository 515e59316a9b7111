// Showing the primary surface in an SDL window: a streaming 32-bit texture, filled with
// the changed rectangles of the primary widened to 8 bits a channel, scaled to the window.
#pragma once

#include "platform/platform.h"

#include <SDL.h>

#include <vector>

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
  bool present_to_surface(const Pixels& px, bool rgb555, std::vector<Rect>& changed);

  SDL_Window* window_ = nullptr;
  // Drawing straight into the window's pixels, without a renderer.
  bool on_surface_ = false;
  int fit_width_ = 0, fit_height_ = 0;
  std::vector<i32> columns_;  // picture column of each window column of the picture
  std::vector<u32> row_;      // one picture row widened
  SDL_Renderer* renderer_ = nullptr;
  // In the window's usual format, so that scaling is a copy within one format (SDL
  // converts and scales at once only pixel by pixel).
  SDL_Texture* texture_ = nullptr;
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
