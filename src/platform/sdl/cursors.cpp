// SDL colour cursors. SDL frees every cursor when its video ends, so a handle is
// only used while the video that made it runs.
#include "platform/backend.h"

#include <SDL.h>

namespace sys::detail {

namespace {

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// RGB 565 widened to 8 bits a channel, as the display shows it.
u32 Argb(u16 pixel) {
  const u32 r = (pixel >> 11) & 0x1F, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
  return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

}  // namespace

void* native_cursor_create(const Pixels& image, u16 transparent, int hot_x, int hot_y) {
  if (!VideoRunning()) return nullptr;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  for (int y = 0; y < image.height; ++y) {
    const u16* from = reinterpret_cast<const u16*>(
        reinterpret_cast<const u8*>(image.data) + static_cast<std::ptrdiff_t>(y) * image.pitch);
    u32* to = reinterpret_cast<u32*>(static_cast<u8*>(surface->pixels) +
                                     static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < image.width; ++x) to[x] = from[x] == transparent ? 0 : Argb(from[x]);
  }
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hot_x, hot_y);
  SDL_FreeSurface(surface);
  return cursor;
}

void native_cursor_free(void* native) {
  if (native && VideoRunning()) SDL_FreeCursor(static_cast<SDL_Cursor*>(native));
}

void native_cursor_select(void* native) {
  if (!VideoRunning()) return;
  SDL_SetCursor(native ? static_cast<SDL_Cursor*>(native) : SDL_GetDefaultCursor());
}

}  // namespace sys::detail
