// The palette, its display pixels, the interface colours and the shade tables.
#include "gfx/palette.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Holds the game's palette and turns its colours into display pixels, and also keeps the interface
// colours, the shade tables and small fills through the drawing ports. Loading copies the palette
// resource, overrides some entries and then converts the result into a table of pixels.
// Conversions ask dd_IsPixel555 for the layout, so the display format must be settled before the
// palette is loaded or the interface colours are set. Shade tables are built on demand and kept in
// a cache, which is cleared when the palette is freed.
u8* g_palette = nullptr;
u16 g_paletteToPixel[kPaletteEntries] = {};
u16 g_uiColours[kUiColourCount] = {};
ShadeTableCache g_shadeTables;

namespace {

// Written over three bytes of the palette at index * 3: {61, 49, 49, 0} lands on bytes 183 to 185.
struct PatchedEntry {
  u8 index, red, green, blue;
};

// The entries the game overrides in whatever palette the resource holds.
const PatchedEntry kPatches[] = {
    {61, 49, 49, 0},      {208, 178, 209, 165}, {209, 238, 192, 9},   {210, 104, 122, 37},
    {211, 152, 222, 79},  {212, 99, 159, 40},   {239, 81, 81, 101},   {240, 159, 159, 159},
    {241, 128, 128, 128}, {242, 100, 100, 100}, {243, 80, 80, 80},    {244, 63, 63, 63},
    {245, 45, 45, 45},    {246, 144, 27, 10},   {247, 77, 92, 11},    {248, 161, 212, 246},
    {249, 250, 100, 0},   {250, 159, 48, 32},
};

// Five greys, five reds, five greens, dark to light. The 5-6-5 greens carry low bits
// of their own, so they are kept as they are rather than widened from 5-5-5.
struct UiColour {
  // Widening the red 0x2C21 would give 0x5841, where the table has 0x5861.
  u16 pixel555, pixel565;
};
const UiColour kUiColours[kUiColourCount] = {
    {0x0842, 0x1082}, {0x1CE7, 0x39C7}, {0x318C, 0x630C}, {0x4A52, 0x9492}, {0x6F7B, 0xDEDB},
    {0x1000, 0x2020}, {0x2C21, 0x5861}, {0x4C42, 0x98A2}, {0x7084, 0xE124}, {0x7A52, 0xF492},
    {0x0461, 0x08C1}, {0x1102, 0x2222}, {0x1DC4, 0x3B84}, {0x2EA6, 0x5D46}, {0x4B4D, 0x96AD},
};

// Components in display units, each cut to its width.
u16 PackPixel(i32 red, i32 green, i32 blue) {
  // The masks wrap and do not clamp: a red of 33 would come out as 1, so callers must pass
  // components already in range.
  const u32 r = static_cast<u32>(red) & 0x1F;
  const u32 g = static_cast<u32>(green);
  const u32 b = static_cast<u32>(blue) & 0x1F;
  if (dd_IsPixel555()) return static_cast<u16>((r << 10) | ((g & 0x1F) << 5) | b);
  return static_cast<u16>((r << 11) | ((g & 0x3F) << 5) | b);
}

}  // namespace

void Pal_LoadPalette() {
  const u8* resource = nullptr;
  u32 size = 0;
  char text[160];
  if (!Res_FindPalette(kPaletteResourceId, &resource, &size)) {
    std::snprintf(text, sizeof text, "The palette \"clut\" %u is missing from %s.",
                  kPaletteResourceId, "TQResourceDLL.json");
    Err_Fatal(text);
    return;
  }
  // A longer resource is accepted, and only its first kPaletteBytes are used.
  if (size < kPaletteBytes) {
    std::snprintf(text, sizeof text,
                  "The palette \"clut\" %u in %s has %u bytes instead of %u.",
                  kPaletteResourceId, "TQResourceDLL.json", size, kPaletteBytes);
    Err_Fatal(text);
    return;
  }
  u8* palette = static_cast<u8*>(std::malloc(kPaletteBytes));
  if (!palette) {
    Err_Fatal("Out of memory");
    return;
  }
  std::memcpy(palette, resource, kPaletteBytes);
  // The old palette is freed only once the new copy exists, so the failures above leave it in
  // place.
  std::free(g_palette);
  g_palette = palette;

  // The overrides must come before the loop below, or the pixel table would still hold the
  // resource's own colours.
  for (const PatchedEntry& p : kPatches)
    Pal_SetRGB(g_palette + p.index * 3, p.red, p.green, p.blue);
  for (u32 i = 0; i < kPaletteEntries; ++i) {
    const u8* rgb = g_palette + i * 3;
    g_paletteToPixel[i] = Pal_RGBToPixel(rgb[0], rgb[1], rgb[2]);
  }
}

void Pal_InitColours() { Pal_InitUiColours(); }

// Copies the column that matches the display format at the time of the call; a later change of
// format needs another call.
void Pal_InitUiColours() {
  const bool is555 = dd_IsPixel555();
  for (u32 i = 0; i < kUiColourCount; ++i)
    g_uiColours[i] = is555 ? kUiColours[i].pixel555 : kUiColours[i].pixel565;
}

// The pixel table is not cleared, so Pal_TablePixel goes on returning the last loaded colours.
// Shade tables handed out earlier are deleted here.
void Pal_FreePalette() {
  std::free(g_palette);
  g_palette = nullptr;
  g_shadeTables.Clear();
}

// Indexes 0 and 255 bypass the table and give fixed pixels whatever the palette holds;
// Pal_TablePixel returns the table's own entry for them.
u16 Pal_IndexToPixel(u8 index) {
  if (index == 0) return 0xFFFF;
  if (index == 255) return 0;
  return g_paletteToPixel[index];
}

u16 Pal_TablePixel(u8 index) { return g_paletteToPixel[index]; }

u32 Pal_IndexToColorRef(u8 index) {
  if (!g_palette) return 0;
  const u8* rgb = g_palette + index * 3;
  // Red goes in the lowest byte: entry 61, overridden to 49, 49, 0, gives 0x003131.
  return static_cast<u32>(rgb[0]) | (static_cast<u32>(rgb[1]) << 8) |
         (static_cast<u32>(rgb[2]) << 16);
}

// Low bits are dropped, not rounded. 49, 49, 0 gives 0x18C0 in 5-5-5 and 0x3180 in 5-6-5, where
// green keeps a sixth bit.
u16 Pal_RGBToPixel(u8 red, u8 green, u8 blue) {
  if (dd_IsPixel555())
    return static_cast<u16>(((red & 0xF8u) << 7) | ((green & 0xF8u) << 2) | (blue >> 3));
  return static_cast<u16>(((red & 0xF8u) << 8) | ((green & 0xFCu) << 3) | (blue >> 3));
}

// Components stay in display units, so green runs to 31 or to 63 depending on the format. In
// 5-6-5, 0x3180 splits into 6, 12, 0.
void Pal_SplitPixel(u16 pixel, u16* red, u16* green, u16* blue) {
  if (dd_IsPixel555()) {
    *red = static_cast<u16>((pixel >> 10) & 0x1F);
    *green = static_cast<u16>((pixel >> 5) & 0x1F);
  } else {
    *red = static_cast<u16>((pixel >> 11) & 0x1F);
    *green = static_cast<u16>((pixel >> 5) & 0x3F);
  }
  *blue = static_cast<u16>(pixel & 0x1F);
}

u8 Pal_RGBToIndex(u32 colorRef) {
  if (colorRef == 0) return 0;
  if (colorRef == 0xFFFFFF) return 255;
  if (!g_palette) return 0;
  const i32 red = static_cast<i32>(colorRef & 0xFF);
  const i32 green = static_cast<i32>((colorRef >> 8) & 0xFF);
  const i32 blue = static_cast<i32>((colorRef >> 16) & 0xFF);
  // An exact match is distance 0, so the nearest entry is also the first exact one.
  u32 best = 0;
  // -1 means no entry has been measured yet. Real distances reach at most 3 * 255 * 255 = 195075,
  // well within an i32.
  i32 bestDistance = -1;
  for (u32 i = 0; i < kPaletteEntries; ++i) {
    const u8* rgb = g_palette + i * 3;
    const i32 dr = rgb[0] - red, dg = rgb[1] - green, db = rgb[2] - blue;
    const i32 distance = dr * dr + dg * dg + db * db;
    // Strictly less, so the lowest index wins among entries equally near.
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return static_cast<u8>(best);
}

void Pal_SetRGB(u8* triple, u8 red, u8 green, u8 blue) {
  triple[0] = red;
  triple[1] = green;
  triple[2] = blue;
}

// Maps each display pixel to its blend with one colour: level 0 leaves pixels as they are, level 1
// gives the colour everywhere. At 0.25 towards red 31, a red of 0 becomes 7.75, cut to 7, and a
// red of 31 stays 31.
void Pal_BuildShadeTable(ShadeTable* shade, u8 red, u8 green, u8 blue, float level) {
  u16 tr, tg, tb;
  Pal_SplitPixel(Pal_RGBToPixel(red, green, blue), &tr, &tg, &tb);
  const float keep = 1.0f - level;
  const float addR = static_cast<float>(tr) * level;
  const float addG = static_cast<float>(tg) * level;
  const float addB = static_cast<float>(tb) * level;

  // The pixel value itself is the index into the table. In 5-5-5 only 15 bits count, so half the
  // size is enough.
  const u32 size = dd_IsPixel555() ? 32768u : 65536u;
  u16* table = new (std::nothrow) u16[size];
  if (!table) {
    Err_Fatal("Out of memory");
    return;
  }
  for (u32 v = 0; v < size; ++v) {
    u16 r, g, b;
    Pal_SplitPixel(static_cast<u16>(v), &r, &g, &b);
    // Products and sums are rounded one at a time (no fused multiply-add).
    const float fr = static_cast<float>(r) * keep + addR;
    const float fg = static_cast<float>(g) * keep + addG;
    const float fb = static_cast<float>(b) * keep + addB;
    table[v] = PackPixel(static_cast<i32>(fr), static_cast<i32>(fg), static_cast<i32>(fb));
  }
  // Replaced only after the new table is complete; if the allocation fails, the shade keeps its
  // old table and values.
  delete[] shade->table;
  shade->table = table;
  shade->red = red;
  shade->green = green;
  shade->blue = blue;
  shade->level = level;
}

// The returned table belongs to the cache. A later call may evict it, so callers should ask again
// and not hold on to the pointer.
const ShadeTable* ShadeTableCache::Get(u8 red, u8 green, u8 blue, float level) {
  for (i32 i = 0; i < count; ++i)
    if (tables[i]->Matches(red, green, blue, level)) return tables[i];
  ShadeTable* shade = new (std::nothrow) ShadeTable();
  if (!shade) {
    Err_Fatal("Out of memory");
    return nullptr;
  }
  Pal_BuildShadeTable(shade, red, green, blue, level);
  // The oldest table is at index 0 and goes first. A hit does not move a table, so age counts and
  // not recent use.
  if (count == kCapacity) {
    delete tables[0];
    std::memmove(tables, tables + 1, sizeof(tables[0]) * (kCapacity - 1));
    --count;
  }
  tables[count++] = shade;
  return shade;
}

void ShadeTableCache::Clear() {
  for (i32 i = 0; i < count; ++i) {
    delete tables[i];
    tables[i] = nullptr;
  }
  count = 0;
}

// ---------------------------------------------------------------------------
// Colours and fills through the ports

void Pal_SetForeColor(u32 index) { qdForeColorIndex(g_currentPort, index, 0); }
void Pal_SetBackColor(u32 index) { qdBackColorIndex(g_currentPort, index, 0); }

// Without a port it paints into the current one and leaves qdBeginDraw and qdEndDraw to the
// caller. With one, the port is made current first, because Pal_SetForeColor acts on
// g_currentPort, and both ways out put the previous port back.
void Pal_FillRect(const sys::Rect* rect, u32 index, DrawPort* port) {
  if (!port) {
    Pal_SetForeColor(index);
    qdPaintRect(rect);
    return;
  }
  DrawPort* previous = g_currentPort;
  qdSetPort(port);
  if (!qdBeginDraw()) {
    qdSetPort(previous);
    return;
  }
  Pal_SetForeColor(index);
  qdPaintRect(rect);
  qdEndDraw();
  qdSetPort(previous);
}

// Putting the current port in place of null makes Pal_FillRect take its begin and end path.
void Pal_FillRectPort(const sys::Rect* rect, u32 index, DrawPort* port) {
  Pal_FillRect(rect, index, port ? port : g_currentPort);
}

// The index passed in is ignored: the fill uses entry 61, which loading overrides to 49, 49, 0.
void Pal_FillRectOlive(const sys::Rect* rect, u32, DrawPort* port) {
  Pal_FillRectPort(rect, 61, port);
}

void Pal_FillRectCurrent(const sys::Rect* rect, u32 index) {
  // If drawing cannot begin, nothing is painted and qdEndDraw is not called.
  if (!qdBeginDraw()) return;
  Pal_SetForeColor(index);
  qdPaintRect(rect);
  qdEndDraw();
}
