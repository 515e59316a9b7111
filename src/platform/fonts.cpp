// Fonts: faces found through fontconfig, glyphs rendered by FreeType without
// antialiasing, measured and drawn over 16-bit pixel rows.
#include "platform/platform.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace sys {

// A cached rendering of one byte. It can be ready yet hold no bitmap, as for a blank or a failed
// load; `rows` then stays 0 and draw_clipped moves the pen by `advance` without drawing.
struct Glyph {
  bool ready = false;
  i32 left = 0;     // from the pen to the first column
  i32 top = 0;      // from the baseline up to the first row
  i32 width = 0;
  i32 rows = 0;
  i32 pitch = 0;    // bytes per row of `bits`
  i32 advance = 0;  // whole pixels
  std::vector<u8> bits;  // one bit a pixel, most significant first
};

// An open font, which owns its FreeType face until close_font. `embolden` and `slant` must be
// settled before the first call of glyph, because their effect is baked into the cached bitmaps
// and advances.
struct FontRec {
  FT_Face face = nullptr;
  bool embolden = false;  // the face has no bold of its own
  bool slant = false;     // the face has no italic of its own
  bool underline = false;
  i32 underline_top = 0;  // rows below the baseline
  i32 underline_rows = 1;
  FontMetrics metrics;
  Glyph glyphs[256];      // by Windows-1252 byte
};

namespace {

FT_Library g_freetype = nullptr;
bool g_fontsTried = false;

bool start_fonts() {
  if (!g_fontsTried) {
    g_fontsTried = true;
    // One attempt per process: a failure leaves the library null, and later calls repeat that
    // answer without trying again.
    if (!FcInit() || FT_Init_FreeType(&g_freetype) != 0) g_freetype = nullptr;
    // fontconfig's configuration is only ever let go of by FcFini; without it the
    // leak checker of the sanitised builds reports it at exit.
    std::atexit(FcFini);
  }
  return g_freetype != nullptr;
}

// The code point of each Windows-1252 byte.
const char32_t* code_points() {
  static char32_t table[256];
  static bool made = false;
  if (made) return table;
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    std::string u = windows1252_to_utf8(std::string_view(&c, 1));
    const auto* s = reinterpret_cast<const unsigned char*>(u.data());
    // Stays 0 if the conversion gives no bytes or more than three. The bytes E2 82 AC, for
    // example, give 0x2000 | 0x80 | 0x2C = 0x20AC.
    char32_t cp = 0;
    if (u.size() == 1) cp = s[0];
    else if (u.size() == 2) cp = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
    else if (u.size() == 3) cp = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
    table[b] = cp;
  }
  made = true;
  return table;
}

// fontconfig's best match for the request; null when it has nothing at all.
FcPattern* match(const char* face, i32 weight, bool italic) {
  // The caller owns the returned pattern and must destroy it. Weights collapse to two here: 600
  // and above ask for bold, anything lower for regular.
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions have to come before FcFontMatch, which expects a request already completed
  // by the configuration's rules and the defaults.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return found;
}

// A pattern may list several family names, so each is compared, ignoring case, until the index
// runs out. The strings belong to the pattern and are not freed here.
bool has_family(FcPattern* found, const char* face) {
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &family) == FcResultMatch; ++i)
    if (strcasecmp(reinterpret_cast<const char*>(family), face) == 0) return true;
  return false;
}

// Renders a byte's glyph on first use and returns the cached copy afterwards. The reference points
// into the font, so it lasts until close_font.
const Glyph& glyph(FontRec* font, u8 byte) {
  Glyph& g = font->glyphs[byte];
  if (g.ready) return g;
  // Set before the steps that can fail, so a glyph that cannot be loaded is tried once and then
  // stays empty.
  g.ready = true;
  FT_Face face = font->face;
  FT_UInt index = FT_Get_Char_Index(face, code_points()[byte]);
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  // Emboldening can widen the slot's advance, so it has to happen before the advance is read
  // below.
  if (font->embolden) FT_GlyphSlot_Embolden(slot);
  if (font->slant) FT_GlyphSlot_Oblique(slot);
  // The advance is in 64ths of a pixel and is rounded to the nearest whole one: 480 (7.5 pixels)
  // gives (480 + 32) >> 6 = 8.
  g.advance = static_cast<i32>((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.rows == 0 || bm.width == 0) return g;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = static_cast<i32>(bm.width);
  g.rows = static_cast<i32>(bm.rows);
  // Rows are packed to whole bytes, so 9 columns take 2. FreeType's own stride may be wider, which
  // is why the rows are copied one at a time.
  g.pitch = (g.width + 7) / 8;
  g.bits.resize(static_cast<size_t>(g.pitch) * static_cast<size_t>(g.rows));
  for (i32 r = 0; r < g.rows; ++r) {
    const unsigned char* from = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
    std::memcpy(&g.bits[static_cast<size_t>(r) * static_cast<size_t>(g.pitch)], from,
                static_cast<size_t>(g.pitch));
  }
  return g;
}

// Rectangles that do not meet give a result with left >= right or top >= bottom. It is not
// normalised; the loops over it simply run zero times.
Rect intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// Writes without checking the target's size, so `clip` must already lie inside it; the callers
// intersect with the target's bounds first. Right and bottom are exclusive.
void fill_span(const Pixels& target, const Rect& clip, i32 left, i32 right, i32 top,
               i32 bottom, u16 colour) {
  Rect r = intersect(clip, {left, top, right, bottom});
  for (i32 y = r.top; y < r.bottom; ++y) {
    u16* row = reinterpret_cast<u16*>(reinterpret_cast<u8*>(target.data) +
                                      static_cast<std::ptrdiff_t>(y) * target.pitch);
    for (i32 x = r.left; x < r.right; ++x) row[x] = colour;
  }
}

// Returns the full advance of the text even if the clip hides it, so the glyphs are walked in
// either case.
i32 draw_clipped(const Pixels& target, FontRec* font, i32 x, i32 baseline,
                 std::string_view text, u16 colour, const Rect& clip) {
  const Rect area = intersect(clip, {0, 0, target.width, target.height});
  i32 pen = x;
  const bool visible = area.left < area.right && area.top < area.bottom && target.data;
  for (char c : text) {
    const Glyph& g = glyph(font, static_cast<u8>(c));
    if (visible && g.rows > 0) {
      const i32 gx = pen + g.left;
      const i32 gy = baseline - g.top;
      // The visible part in the glyph's own rows and columns. With gy = -3 and area.top = 0, r0 is
      // 3 and the three rows above the area are skipped.
      const i32 r0 = std::max(0, area.top - gy);
      const i32 r1 = std::min(g.rows, area.bottom - gy);
      const i32 c0 = std::max(0, area.left - gx);
      const i32 c1 = std::min(g.width, area.right - gx);
      for (i32 r = r0; r < r1; ++r) {
        const u8* bits = &g.bits[static_cast<size_t>(r) * static_cast<size_t>(g.pitch)];
        u16* row = reinterpret_cast<u16*>(reinterpret_cast<u8*>(target.data) +
                                          static_cast<std::ptrdiff_t>(gy + r) * target.pitch);
        // Column 10 is tested in byte 10 >> 3 = 1 with mask 0x80 >> 2 = 0x20.
        for (i32 col = c0; col < c1; ++col)
          if (bits[col >> 3] & (0x80 >> (col & 7))) row[gx + col] = colour;
      }
    }
    pen += g.advance;
  }
  if (visible && font->underline && pen > x)
    fill_span(target, area, x, pen, baseline + font->underline_top,
              baseline + font->underline_top + font->underline_rows, colour);
  return pen - x;
}

}  // namespace

// fontconfig offers a substitute for a face it lacks, so a match proves nothing until its family
// name is compared with the request.
bool font_face_installed(const char* face) {
  if (!face || !*face || !start_fonts()) return false;
  FcPattern* found = match(face, 400, false);
  if (!found) return false;
  bool same = has_family(found, face);
  FcPatternDestroy(found);
  return same;
}

// Returns null on failure; otherwise the caller releases the font with close_font. Unlike
// font_face_installed, it accepts whatever substitute fontconfig picks.
Font open_font(const char* face, i32 height, i32 weight, bool italic, bool underline) {
  if (!face || height <= 0 || !start_fonts()) return nullptr;
  FcPattern* found = match(face, weight, italic);
  if (!found) return nullptr;
  FcChar8* file = nullptr;
  // The face's place in a file that holds several; it stays 0 if the pattern names none.
  int index = 0;
  FT_Face ft = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    if (FT_New_Face(g_freetype, reinterpret_cast<const char*>(file), index, &ft) != 0)
      ft = nullptr;
  }
  // `file` points into the pattern, so this must wait until the face has been opened.
  FcPatternDestroy(found);
  if (!ft) return nullptr;
  // The height is the character height: the em square, without internal leading.
  if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(height)) != 0) {
    FT_Done_Face(ft);
    return nullptr;
  }
  auto* font = new FontRec;
  font->face = ft;
  font->embolden = weight >= 600 && !(ft->style_flags & FT_STYLE_FLAG_BOLD);
  font->slant = italic && !(ft->style_flags & FT_STYLE_FLAG_ITALIC);
  font->underline = underline;
  const FT_Size_Metrics& m = ft->size->metrics;
  // Metrics are in 64ths of a pixel and are rounded up, so 845 (about 13.2) gives 14. The
  // descender is negative below the baseline, hence the sign change.
  font->metrics.ascent = static_cast<i32>((m.ascender + 63) >> 6);
  font->metrics.descent = static_cast<i32>((-m.descender + 63) >> 6);
  font->metrics.height = font->metrics.ascent + font->metrics.descent;
  const i32 scale = static_cast<i32>(m.y_scale);  // 16.16, font units to 26.6
  // Multiplies in 64 bits so that it cannot overflow. With a scale of 32768, -200 units become
  // -100 64ths, which round to -2 pixels.
  const auto to_pixels = [&](i32 units) {
    return static_cast<i32>((static_cast<i64>(units) * scale / 65536 + 32) >> 6);
  };
  // A position below the baseline is negative in the font, so it is negated; both values are kept
  // at 1 or more so that small sizes still show a line.
  font->underline_top = std::max(1, -to_pixels(ft->underline_position));
  font->underline_rows = std::max(1, to_pixels(ft->underline_thickness));
  // The mean advance of the 52 letters, as the dialog units are worked out from it.
  i32 sum = 0;
  // This already renders and caches the 52 letters, so the style flags and the pixel size must be
  // set by now.
  for (int i = 0; i < 26; ++i)
    sum += glyph(font, static_cast<u8>('A' + i)).advance + glyph(font, static_cast<u8>('a' + i)).advance;
  // Adding half the divisor rounds to nearest: a sum of 390 gives 416 / 52 = 8.
  font->metrics.average_width = (sum + 26) / 52;
  return font;
}

void close_font(Font font) {
  if (!font) return;
  FT_Done_Face(font->face);
  delete font;
}

FontMetrics font_metrics(Font font) { return font ? font->metrics : FontMetrics{}; }

// Adds the same cached advances that draw_clipped moves its pen by, so measured and drawn widths
// agree.
i32 text_width(Font font, std::string_view text) {
  if (!font) return 0;
  i32 width = 0;
  for (char c : text) width += glyph(font, static_cast<u8>(c)).advance;
  return width;
}

i32 draw_text(const Pixels& target, Font font, i32 x, i32 baseline, std::string_view text,
              u16 colour, const Rect& clip) {
  if (!font) return 0;
  return draw_clipped(target, font, x, baseline, text, colour, clip);
}

// Draws the whole text once per rectangle; the advance does not depend on the clip, so the last
// one serves. Without rectangles the text is only measured.
i32 draw_text(const Pixels& target, Font font, i32 x, i32 baseline, std::string_view text,
              u16 colour, const Rect* clips, i32 count) {
  if (!font) return 0;
  if (count <= 0 || !clips) return text_width(font, text);
  i32 advance = 0;
  for (i32 i = 0; i < count; ++i)
    advance = draw_clipped(target, font, x, baseline, text, colour, clips[i]);
  return advance;
}

i32 draw_font_run(DrawContext* dc, i32 x, i32 y, std::string_view text, void* user) {
  auto* font = static_cast<FontRec*>(user);
  if (!dc || !font) return 0;
  // Compared with the full constant, since a plain non-zero test would also accept a part of a
  // value made of several bits.
  const bool onBaseline = (dc->text_align & text_align::Baseline) == text_align::Baseline;
  const i32 baseline = onBaseline ? y : y + font->metrics.ascent;
  const Rect view{0, 0, dc->pixels.width, dc->pixels.height};
  const Rect* clips = dc->clipped ? dc->clip.rects.data() : &view;
  const i32 count = dc->clipped ? static_cast<i32>(dc->clip.rects.size()) : 1;
  // The backgrounds of all rectangles are filled before the text is drawn; done in one loop, a
  // later fill could erase text where rectangles overlap.
  if (dc->back_mode == BackMode::Opaque) {
    const i32 width = text_width(font, text);
    for (i32 i = 0; i < count; ++i)
      fill_span(dc->pixels, intersect(clips[i], view), x, x + width,
                baseline - font->metrics.ascent, baseline + font->metrics.descent,
                dc->back_colour);
  }
  // Measured first so that an empty clip list, which skips the loop, still returns the advance.
  i32 advance = text_width(font, text);
  for (i32 i = 0; i < count; ++i)
    advance = draw_clipped(dc->pixels, font, x, baseline, text, dc->text_colour, clips[i]);
  return advance;
}

}  // namespace sys
