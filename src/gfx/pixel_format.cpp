// The display's 16-bit pixel format; 5-5-5 until the display says otherwise.
#include "gfx/images.h"
#include "gfx/palette.h"

u32 g_pixel555 = 1;

bool dd_IsPixel555() { return g_pixel555 != 0; }

void dd_SetPixel555(bool is555) { g_pixel555 = is555 ? 1 : 0; }

// Art is stored 5-5-5; one pixel widens by the same rule as a row of art.
u16 dd_Convert555To565(u16 pixel) {
  if (g_pixel555) return pixel;
  MapView_Widen555To565(&pixel, 1);
  return pixel;
}
