// Palette and 16-bit colours: the fixed 256-entry palette the drawing toolkit names its
// colours by, its display pixels, the interface colours and the shade tables.
#pragma once

#include "gfx/gfx.h"

// Sets the display's pixel format as the display layer finds it; tests set it directly.
void dd_SetPixel555(bool is555);

constexpr u32 kPaletteResourceId = 1000;
constexpr u32 kPaletteEntries = 256;
constexpr u32 kPaletteBytes = kPaletteEntries * 3;
constexpr u32 kUiColourCount = 15;

// Red, green, blue per entry; null until loaded.
extern u8* g_palette;
extern u16 g_paletteToPixel[kPaletteEntries];
extern u16 g_uiColours[kUiColourCount];

void Pal_InitUiColours();
// Entry 0 (white) is 0xFFFF and 255 (black) is 0 on either format, so white drawn by
// index is never the 5-5-5 colour key 0x7FFF.
u16 Pal_IndexToPixel(u8 index);
u16 Pal_TablePixel(u8 index);
// Red in the low byte, then green, then blue; 0 before the palette is loaded.
u32 Pal_IndexToColorRef(u8 index);
u16 Pal_RGBToPixel(u8 red, u8 green, u8 blue);
// Components in display units.
void Pal_SplitPixel(u16 pixel, u16* red, u16* green, u16* blue);
// 0 for the value 0 and 255 for 0xFFFFFF (the callers' black and white, swapped);
// otherwise the nearest entry, the first of equals.
u8 Pal_RGBToIndex(u32 colorRef);
void Pal_SetRGB(u8* triple, u8 red, u8 green, u8 blue);

// A pixel-for-pixel tint toward a colour: `level` is the weight of the target.
struct ShadeTable {
  u16* table = nullptr;  // 32768 entries on 5-5-5, 65536 on 5-6-5
  u16 red = 0, green = 0, blue = 0;
  float level = 0;

  ShadeTable() = default;
  ShadeTable(const ShadeTable&) = delete;
  ShadeTable& operator=(const ShadeTable&) = delete;
  ~ShadeTable() { delete[] table; }
  bool Matches(u16 r, u16 g, u16 b, float l) const {
    return red == r && green == g && blue == b && level == l;
  }
};
void Pal_BuildShadeTable(ShadeTable* shade, u8 red, u8 green, u8 blue, float level);

// Holds 20 tables; one more distinct request drops the oldest. A table handed out
// stays valid until it is dropped or the cache is cleared.
struct ShadeTableCache {
  static constexpr i32 kCapacity = 20;
  ShadeTable* tables[kCapacity] = {};
  i32 count = 0;

  const ShadeTable* Get(u8 red, u8 green, u8 blue, float level);
  void Clear();
};
extern ShadeTableCache g_shadeTables;

