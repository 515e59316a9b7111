// Fonts of the platform layer: faces by name, measuring against drawing, monochrome
// glyphs, clipping and the Windows-1252 characters.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Two 16-bit values that differ, so a pixel holding neither of them was written in a third colour.
// The opaque background 0x0001 used further down differs from both for the same reason.
constexpr u16 kPaper = 0x1234;
constexpr u16 kInk = 0xF81F;

// A target of `width` x `height` pixels whose rows are `pad` pixels longer than the
// image, with `guard` rows above and below; everything starts as kPaper.
struct Canvas {
  // The member stride sizes the buffer, so memory has to stay declared after it: members are
  // initialised in declaration order. Canvas(50, 30, 19, 8) gets a stride of 69 and 69 * (30 + 16)
  // = 3174 pixels.
  Canvas(i32 width, i32 height, i32 pad = 0, i32 guard = 0)
      : width(width), height(height), stride(width + pad), guard(guard),
        memory(static_cast<size_t>(stride) * static_cast<size_t>(height + 2 * guard), kPaper) {}
  // The view starts at the first image row, past the guard rows, and gives its pitch in bytes: a
  // stride of 69 pixels becomes 138. It points into memory, so the canvas must outlive it.
  sys::Pixels pixels() {
    return {memory.data() + static_cast<size_t>(guard) * static_cast<size_t>(stride),
            stride * 2, width, height};
  }
  // x, y relative to the image; guard rows and pads reachable outside it.
  u16 at(i32 x, i32 y) const {
    // With 8 guard rows, y = -8 is the first row of the buffer, and x from width to stride - 1 is
    // the pad. Nothing is range checked, so callers keep within those limits.
    return memory[static_cast<size_t>((y + guard) * stride + x)];
  }
  // Counts over the whole buffer, pads and guard rows included, so stray ink outside the image
  // counts too.
  i32 inked() const {
    i32 n = 0;
    for (u16 p : memory) n += p == kInk;
    return n;
  }
  i32 width, height, stride, guard;
  std::vector<u16> memory;
};

// Closes the font when the scope ends, also when a failed ASSERT returns from the test early. Each
// object has to be the sole owner of its font.
struct FontCloser {
  explicit FontCloser(sys::Font f) : font(f) {}
  ~FontCloser() { sys::close_font(font); }
  sys::Font font;
};

// A clip far beyond the canvases used here, so the image's own bounds are the tighter limit. Tests
// pass it when clipping is not their subject.
const sys::Rect kAll{-100000, -100000, 100000, 100000};

// ---------------------------------------------------------------------------

struct FaceCase {
  const char* face;
  bool installed;
};
// GoogleTest finds this by argument lookup and uses it to show the parameter; without it a failure
// would print the struct as raw bytes.
void PrintTo(const FaceCase& c, std::ostream* os) { *os << '"' << c.face << '"'; }

class FontFace : public ::testing::TestWithParam<FaceCase> {};

// The answers depend on the fonts installed on the machine running the test. Fontconfig offers a
// nearest match for an unknown name, so getting a match is no proof of installation; "DejaVu", a
// mere prefix of a real name, must be refused.
TEST_P(FontFace, IsInstalledOnlyUnderItsOwnName) {
  EXPECT_EQ(sys::font_face_installed(GetParam().face), GetParam().installed);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, FontFace,
    ::testing::Values(FaceCase{"DejaVu Sans", true}, FaceCase{"DejaVu Sans Mono", true},
                      FaceCase{"Liberation Sans", true}, FaceCase{"Liberation Serif", true},
                      FaceCase{"dejavu sans", true},  // face names ignore case
                      FaceCase{"Arial Nonexistent Pro", false}, FaceCase{"DejaVu", false},
                      FaceCase{"", false}));

TEST(Font, FaceThatIsMissingStillOpensASubstitute) {
  FontCloser f(sys::open_font("Arial Nonexistent Pro", 12, 400, false, false));
  EXPECT_NE(f.font, nullptr);
  // A height of 0 gives no font even though the face exists, whereas a missing face with a usable
  // height does give one.
  EXPECT_EQ(sys::open_font("DejaVu Sans", 0, 400, false, false), nullptr);
}

TEST(Font, MetricsHangTogether) {
  FontCloser sans(sys::open_font("DejaVu Sans", 12, 400, false, false));
  FontCloser big(sys::open_font("DejaVu Sans", 24, 400, false, false));
  FontCloser mono(sys::open_font("DejaVu Sans Mono", 12, 400, false, false));
  ASSERT_TRUE(sans.font && big.font && mono.font);
  sys::FontMetrics m = sys::font_metrics(sans.font);
  EXPECT_EQ(m.height, m.ascent + m.descent);
  // The character height is the em square: the ascent alone comes near it, the whole
  // height exceeds it.
  EXPECT_GE(m.ascent, 10);
  EXPECT_LE(m.ascent, 13);
  EXPECT_GT(m.height, 12);
  // Going from 12 to 24 adds about one em of 12 pixels or more; asking for more than 8 leaves room
  // for rounding and hinting.
  EXPECT_GT(sys::font_metrics(big.font).height, m.height + 8);
  // In a fixed-pitch face every letter has the same advance, so it is the average.
  EXPECT_EQ(sys::font_metrics(mono.font).average_width, sys::text_width(mono.font, "x"));
  // A narrow and a wide letter: in a proportional face these two widths would differ.
  EXPECT_EQ(sys::text_width(mono.font, "iiii"), sys::text_width(mono.font, "WWWW"));
}

// ---------------------------------------------------------------------------

struct StyleCase {
  const char* name;
  const char* face;
  i32 height;
  i32 weight;
  bool italic;
  bool underline;
  const char* text;
};
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class FontStyle : public ::testing::TestWithParam<StyleCase> {
 protected:
  // The caller owns the result and puts it in a FontCloser.
  sys::Font Open() {
    const StyleCase& c = GetParam();
    return sys::open_font(c.face, c.height, c.weight, c.italic, c.underline);
  }
};

// The measured width is the advance, and a text drawn in two parts, the second at the
// first's measured width, is the same picture as the text drawn whole.
TEST_P(FontStyle, MeasuringEqualsTheAdvanceOfDrawing) {
  FontCloser f(Open());
  ASSERT_NE(f.font, nullptr);
  const std::string text = GetParam().text;
  Canvas whole(400, 40), parts(400, 40);
  const i32 width = sys::text_width(f.font, text);
  EXPECT_GT(width, 0);
  EXPECT_EQ(sys::draw_text(whole.pixels(), f.font, 10, 28, text, kInk, kAll), width);
  // The split is by bytes, which cannot cut a character because the text has one byte for each.
  // "Fire at will" has 12 bytes and splits into "Fire a" and "t will".
  const size_t half = text.size() / 2;
  const std::string head = text.substr(0, half), tail = text.substr(half);
  const i32 headWidth = sys::text_width(f.font, head);
  // Holds when advances are whole pixels and nothing is adjusted between neighbouring letters;
  // kerning or fractional advances across the split would break the sum.
  EXPECT_EQ(headWidth + sys::text_width(f.font, tail), width);
  EXPECT_EQ(sys::draw_text(parts.pixels(), f.font, 10, 28, head, kInk, kAll), headWidth);
  sys::draw_text(parts.pixels(), f.font, 10 + headWidth, 28, tail, kInk, kAll);
  // Compares whole buffers, so a single pixel of difference at the joint is enough to fail.
  EXPECT_EQ(whole.memory, parts.memory);
}

// Only the given colour is written: no shades of an antialiased edge.
TEST_P(FontStyle, GlyphsAreMonochrome) {
  FontCloser f(Open());
  ASSERT_NE(f.font, nullptr);
  Canvas c(400, 40);
  sys::draw_text(c.pixels(), f.font, 10, 28, GetParam().text, kInk, kAll);
  i32 others = 0;
  for (u16 p : c.memory) others += p != kInk && p != kPaper;
  EXPECT_EQ(others, 0);
  // An untouched canvas has no other colours either, so some ink is demanded to give the check
  // above a meaning.
  EXPECT_GT(c.inked(), 20);
}

// The generator turns each name into part of the test's name, so names must be unique and made of
// letters, digits or underscores. In High1252 a hex escape takes in each hex digit that follows
// it, so the character after an escape must not be a digit or a letter from a to f.
INSTANTIATE_TEST_SUITE_P(
    Styles, FontStyle,
    ::testing::Values(
        StyleCase{"SansPlain12", "DejaVu Sans", 12, 400, false, false, "Move to the ridge, 42 m!"},
        StyleCase{"SansBold10", "DejaVu Sans", 10, 700, false, false, "Fire at will"},
        StyleCase{"SerifItalic16", "DejaVu Serif", 16, 400, true, false, "Hold: fast"},
        StyleCase{"LiberationUnderlined14", "Liberation Sans", 14, 400, false, true, "Sneak in"},
        StyleCase{"MonoBoldItalic9", "DejaVu Sans Mono", 9, 700, true, false, "AT-gun 57mm"},
        StyleCase{"High1252", "DejaVu Sans", 12, 400, false, false, "\x80 5 \x93ok\x94 \xE9t\xE9"}),
    [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

TEST(Font, BoldIsWiderAndItalicIsAnotherPicture) {
  FontCloser plain(sys::open_font("DejaVu Sans", 12, 400, false, false));
  FontCloser bold(sys::open_font("DejaVu Sans", 12, 700, false, false));
  FontCloser italic(sys::open_font("DejaVu Sans", 12, 400, true, false));
  ASSERT_TRUE(plain.font && bold.font && italic.font);
  const char* text = "Armoured column";
  EXPECT_GT(sys::text_width(bold.font, text), sys::text_width(plain.font, text));
  Canvas a(300, 30), b(300, 30);
  sys::draw_text(a.pixels(), plain.font, 5, 20, text, kInk, kAll);
  sys::draw_text(b.pixels(), italic.font, 5, 20, text, kInk, kAll);
  // Text, size, position and colour are equal in both drawings, which leaves the shape of the
  // glyphs as the difference.
  EXPECT_NE(a.memory, b.memory);
}

// An underlined blank is a line exactly as long as its advance, below the baseline.
TEST(Font, UnderlineRunsTheWidthBelowTheBaseline) {
  FontCloser f(sys::open_font("DejaVu Sans", 14, 400, false, true));
  ASSERT_NE(f.font, nullptr);
  Canvas c(100, 40);
  const i32 x = 20, baseline = 20;
  // Blanks leave no ink of their own, so whatever is inked on this canvas belongs to the
  // underline.
  const i32 width = sys::draw_text(c.pixels(), f.font, x, baseline, "   ", kInk, kAll);
  ASSERT_GT(width, 0);
  i32 lineRows = 0;
  for (i32 y = 0; y < c.height; ++y) {
    i32 inRow = 0;
    for (i32 px = 0; px < c.width; ++px) inRow += c.at(px, y) == kInk;
    if (inRow == 0) continue;
    EXPECT_GT(y, baseline) << "row " << y;
    // The count and the two end pixels work together: the count fixes how much is inked, the ends
    // fix where the line starts and stops. With x = 20 and a width of 12 the ends would be columns
    // 20 and 31.
    EXPECT_EQ(inRow, width) << "row " << y;
    EXPECT_EQ(c.at(x, y), kInk);
    EXPECT_EQ(c.at(x + width - 1, y), kInk);
    ++lineRows;
  }
  // Rows without ink are skipped above, so a missing underline would pass the loop unnoticed; this
  // catches it.
  EXPECT_GE(lineRows, 1);
}

// ---------------------------------------------------------------------------

struct ClipCase {
  const char* name;
  i32 x;
  i32 baseline;
  // Half open: the left column and top row belong to the clip, the right column and bottom row do
  // not.
  sys::Rect clip;
};
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class FontClip : public ::testing::TestWithParam<ClipCase> {};

// Rows 50 pixels wide with 19 pixels of pad (a pitch of 138 bytes), 8 guard rows above
// and below: nothing outside the clip within the image changes, nor any pad or guard.
TEST_P(FontClip, NeverWritesOutsideTheClip) {
  const ClipCase& k = GetParam();
  // Bold and underlined, so that glyph pixels and the underline both have to respect the clip.
  FontCloser f(sys::open_font("DejaVu Sans", 16, 700, false, true));
  ASSERT_NE(f.font, nullptr);
  Canvas c(50, 30, 19, 8);
  // Makes sure the rows really have a pad. Without one, code that stepped by the width instead of
  // the pitch would go unnoticed.
  ASSERT_GT(c.pixels().pitch, 2 * c.width);
  sys::draw_text(c.pixels(), f.font, k.x, k.baseline, "WMW_gjy\x80WMW", kInk, k.clip);
  // The part of the clip that lies on the image. LargerThanImage shrinks to {0, 0, 50, 30};
  // InvertedClip keeps left 30 and right 10, so no pixel counts as inside and the canvas must stay
  // untouched.
  const sys::Rect inside{std::max(k.clip.left, 0), std::max(k.clip.top, 0),
                         std::min(k.clip.right, c.width), std::min(k.clip.bottom, c.height)};
  i32 drawnInside = 0;
  // Walks the whole buffer: rows -8 to 37 take in both guards, columns 0 to 68 take in the pad.
  for (i32 y = -c.guard; y < c.height + c.guard; ++y)
    for (i32 x = 0; x < c.stride; ++x) {
      const bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
      if (in) {
        drawnInside += c.at(x, y) == kInk;
      } else {
        // Fatal on purpose: the first stray pixel ends the test instead of reporting thousands of
        // them.
        ASSERT_EQ(c.at(x, y), kPaper) << "outside at " << x << "," << y;
      }
    }
  // Every case's text crosses its clip, so something shows.
  if (inside.left < inside.right && inside.top < inside.bottom) {
    EXPECT_GT(drawnInside, 0);
  }
}

// The cases push text over each edge in turn. A baseline of 6 with a 16 pixel font sends glyph
// tops above row 0, and a baseline of 34 lies under the last row, 29, so just the upper parts
// show. ThinSlice leaves the single column 12, and EmptyClip has left equal to right.
INSTANTIATE_TEST_SUITE_P(
    Clips, FontClip,
    ::testing::Values(ClipCase{"InnerBox", -5, 18, {10, 5, 30, 20}},
                      ClipCase{"WholeImage", -20, 14, {0, 0, 50, 30}},
                      ClipCase{"LargerThanImage", -30, 12, {-500, -500, 500, 500}},
                      ClipCase{"TextAboveTheTop", 0, 6, {0, 0, 50, 30}},
                      ClipCase{"TextBelowTheBottom", 2, 34, {0, 0, 50, 30}},
                      ClipCase{"TextPastTheRight", 30, 18, {0, 0, 50, 30}},
                      ClipCase{"ThinSlice", -10, 16, {12, 10, 13, 30}},
                      ClipCase{"EmptyClip", 0, 16, {20, 10, 20, 25}},
                      ClipCase{"InvertedClip", 0, 16, {30, 25, 10, 5}}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(Font, ClipListDrawsOnlyInItsRectangles) {
  FontCloser f(sys::open_font("DejaVu Sans", 16, 400, false, false));
  ASSERT_NE(f.font, nullptr);
  Canvas whole(120, 30), listed(120, 30);
  const char* text = "WWWWWWWWWWWW";
  sys::draw_text(whole.pixels(), f.font, 0, 20, text, kInk, kAll);
  const sys::Rect clips[] = {{0, 0, 30, 30}, {60, 0, 90, 30}};
  // The advance returned is that of the full text, whatever the rectangles hide.
  const i32 advance = sys::draw_text(listed.pixels(), f.font, 0, 20, text, kInk, clips, 2);
  EXPECT_EQ(advance, sys::text_width(f.font, text));
  for (i32 y = 0; y < 30; ++y)
    for (i32 x = 0; x < 120; ++x) {
      const bool in = x < 30 || (x >= 60 && x < 90);
      // Inside the rectangles the pixels must match the unclipped drawing, so a glyph cut by an
      // edge may not be shifted or dropped.
      EXPECT_EQ(listed.at(x, y), in ? whole.at(x, y) : kPaper) << x << "," << y;
    }
  Canvas none(120, 30);
  // A count of 0 means that nothing is drawn, not that clipping is off; the advance is still
  // returned.
  EXPECT_EQ(sys::draw_text(none.pixels(), f.font, 0, 20, text, kInk, clips, 0), advance);
  EXPECT_EQ(none.inked(), 0);
}

// A drawing context's text goes through the font: its colour, its alignment, its clip
// region, its opaque background box and its current position.
TEST(Font, DrawingContextRunsDrawInItsClipAndColours) {
  FontCloser f(sys::open_font("DejaVu Sans", 16, 400, false, false));
  ASSERT_NE(f.font, nullptr);
  const sys::FontMetrics m = sys::font_metrics(f.font);
  const char* text = "WMW gjy";
  const i32 width = sys::text_width(f.font, text);

  Canvas direct(120, 40);
  // The reference picture for both halves of the test: text at x 5 with its baseline on row 25.
  sys::draw_text(direct.pixels(), f.font, 5, 25, text, kInk, kAll);

  // Baseline alignment, transparent, clipped to two boxes, moving the position.
  Canvas c(120, 40);
  sys::DrawContext dc;
  dc.pixels = c.pixels();
  dc.text_colour = kInk;
  dc.back_mode = sys::BackMode::Transparent;
  dc.text_align = sys::text_align::Baseline | sys::text_align::UpdatePosition;
  // The second box starts at row 10, so the region is no plain rectangle. Clipping to its bounds,
  // {0, 0, 60, 40}, would let ink through between columns 20 and 40 and fail below.
  sys::Region clip = sys::region_combine(sys::region_rect({0, 0, 20, 40}),
                                         sys::region_rect({40, 10, 60, 40}),
                                         sys::Combine::Union);
  sys::draw_set_clip(&dc, &clip);
  dc.position = {5, 25};
  // With UpdatePosition the text starts at dc.position, so the 0, 0 passed here must have no
  // effect; the comparison with the reference at 5, 25 would show it.
  sys::draw_text(&dc, 0, 0, text, sys::draw_font_run, f.font);
  EXPECT_EQ(dc.position.x, 5 + width);
  for (i32 y = 0; y < 40; ++y)
    for (i32 x = 0; x < 120; ++x) {
      const bool in = x < 20 || (x >= 40 && x < 60 && y >= 10);
      ASSERT_EQ(c.at(x, y), in ? direct.at(x, y) : kPaper) << x << "," << y;
    }

  // Top alignment puts the baseline an ascent lower; opaque fills the text's box first.
  Canvas top(120, 40);
  sys::DrawContext dt;
  dt.pixels = top.pixels();
  dt.text_colour = kInk;
  dt.back_colour = 0x0001;
  dt.back_mode = sys::BackMode::Opaque;
  dt.text_align = sys::text_align::Top;
  // Passing 25 - ascent as the top brings the baseline back to row 25, which lets the same
  // reference picture serve again.
  sys::draw_text(&dt, 5, 25 - m.ascent, text, sys::draw_font_run, f.font);
  for (i32 y = 0; y < 40; ++y)
    for (i32 x = 0; x < 120; ++x) {
      const bool box = x >= 5 && x < 5 + width && y >= 25 - m.ascent && y < 25 + m.descent;
      // Ink wins over the box and the box over the paper. Glyph pixels that overhang the box are
      // still expected as ink.
      const u16 want = direct.at(x, y) == kInk ? kInk : box ? 0x0001 : kPaper;
      ASSERT_EQ(top.at(x, y), want) << x << "," << y;
    }
}

// ---------------------------------------------------------------------------
// Windows-1252 bytes draw the glyph of their Unicode character: the picture is compared
// with the glyph FreeType renders for that code point from the same face file.

struct CodeCase {
  u8 byte;
  char32_t code;
  const char* name;
};
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class Font1252 : public ::testing::TestWithParam<CodeCase> {};

TEST_P(Font1252, ByteDrawsItsUnicodeGlyph) {
  const CodeCase& k = GetParam();
  constexpr i32 kHeight = 20;
  FontCloser f(sys::open_font("DejaVu Sans", kHeight, 400, false, false));
  ASSERT_NE(f.font, nullptr);
  Canvas c(60, 60);
  const i32 x = 20, baseline = 40;
  // The drawing call takes text, so the byte needs a terminating zero. The cast is needed because
  // values from 0x80 up may not fit a signed char.
  const char text[2] = {static_cast<char>(k.byte), 0};
  sys::draw_text(c.pixels(), f.font, x, baseline, text, kInk, kAll);

  ASSERT_TRUE(FcInit());
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  // Fontconfig requires both substitutions before a match; they fill in the configured rules and
  // defaults that the bare name leaves out.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  ASSERT_NE(found, nullptr);
  FcChar8* file = nullptr;
  // The string belongs to the matched pattern: it is not freed here, and it must be used before
  // the pattern is destroyed, which is why the face is opened first.
  ASSERT_EQ(FcPatternGetString(found, FC_FILE, 0, &file), FcResultMatch);
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face), 0);
  FcPatternDestroy(found);
  // A width of 0 means the same as the height, so glyphs are scaled evenly to 20 pixels per em.
  FT_Set_Pixel_Sizes(face, 0, kHeight);
  const FT_UInt index = FT_Get_Char_Index(face, k.code);
  // Index 0 is the missing-glyph box; comparing with that would prove nothing about the character.
  ASSERT_NE(index, 0u) << "the face has no glyph for the character";
  // The mono target makes FreeType hint and render for one bit per pixel.
  ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_RENDER), 0);
  const FT_Bitmap& bm = face->glyph->bitmap;
  Canvas expected(60, 60);
  // Bits are packed with the leftmost pixel highest: column 10 is in byte 1 under the mask 0x80 >>
  // 2 = 0x20. The bitmap's top row lies bitmap_top rows above the baseline, so a value of 15 puts
  // row 0 on canvas row 25.
  for (u32 r = 0; r < bm.rows; ++r)
    for (u32 col = 0; col < bm.width; ++col)
      if (bm.buffer[r * static_cast<u32>(bm.pitch) + col / 8] & (0x80 >> (col % 8)))
        expected.memory[static_cast<size_t>((baseline - face->glyph->bitmap_top + static_cast<i32>(r)) *
                                            expected.stride +
                                            x + face->glyph->bitmap_left + static_cast<i32>(col))] = kInk;
  // FreeType counts advances in 1/64 pixel; adding 32 before the shift rounds to the nearest
  // pixel. 608 is 9.5 pixels and gives 640 >> 6 = 10.
  const i32 advance = static_cast<i32>((face->glyph->advance.x + 32) >> 6);
  // The bitmap and glyph slot die with the face, so their pixels and advance have been copied out
  // by now. The face has to go before its library.
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  EXPECT_GT(expected.inked(), 0);
  EXPECT_EQ(c.memory, expected.memory);
  EXPECT_EQ(sys::text_width(f.font, text), advance);
}

// Most of the bytes come from 0x80 to 0x9F, where Windows-1252 and Unicode numbers differ, as in
// 0x80 for U+20AC. 0xE9 and 'A' keep their number and check that the mapping leaves them alone.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Font1252,
    ::testing::Values(CodeCase{0x80, 0x20AC, "Euro"}, CodeCase{0x84, 0x201E, "LowQuotes"},
                      CodeCase{0x8A, 0x0160, "SCaron"}, CodeCase{0x93, 0x201C, "LeftQuote"},
                      CodeCase{0x99, 0x2122, "TradeMark"}, CodeCase{0x9F, 0x0178, "YDiaeresis"},
                      CodeCase{0xE9, 0x00E9, "EAcute"}, CodeCase{'A', 'A', "LetterA"}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

}  // namespace
