// The display's 16-bit pixel format; 5-5-5 until the display says otherwise.
#include "gfx/palette.h"

u32 g_pixel555 = 1;

bool dd_IsPixel555() { return g_pixel555 != 0; }

void dd_SetPixel555(bool is555) { g_pixel555 = is555 ? 1 : 0; }

// Art is stored 5-5-5. Full green stays full: its new low bit is set only then.
u16 dd_Convert555To565(u16 pixel) {
  if (g_pixel555) return pixel;
  u16 widened = static_cast<u16>(((pixel & 0x7FE0) << 1) | (pixel & 0x001F));
  if ((pixel & 0x03E0) == 0x03E0) widened |= 0x0020;
  return widened;
}
