// Shadowed, outlined and framed texts: which copies land where, in which colour, in
// which order.
#include "gfx/text_fixture.h"

#include <functional>
#include <ostream>

namespace {

using text_test::Image;
using text_test::kBack;
using text_test::kBlack;
using text_test::kColour17;
using text_test::kDark6;
using text_test::kFill244;
using text_test::kLight11;
using text_test::kWhite;

struct Copy {
  i32 x, y;
  u16 pixel;
};
struct ShadowCase {
  const char* name;
  // The text calls take different arguments, so each case wraps its own and leaves only the text
  // open.
  std::function<void(const char*)> draw;
  // Where copies overlap, the later one covers the earlier, so the order is part of the
  // expectation.
  std::vector<Copy> copies;  // in drawing order
};
void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.name; }

class TextDraw : public text_test::Text {};
// The text fixture is already a test class, so the parameter comes in through WithParamInterface
// as a second base.
class Shadows : public text_test::Text, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(Shadows, DrawTheCopiesInOrder) {
  StartText();
  // A descender, a stroke below the baseline and a tall letter, so the copies overlap both above
  // and below it.
  const char* text = "g_H";
  // Taken before Begin, because Mask opens a port of its own, makes it current and closes it
  // again.
  const auto mask = Mask(text);
  DrawPort* port = Begin(60, 30);
  GetParam().draw(text);
  const Image drawn = Snapshot(port);
  Image expected = Blank(60, 30);
  // Paint drops pixels outside the image, as needed for the copies near the origin, where most of
  // the text lies above the top edge.
  for (const Copy& c : GetParam().copies) Paint(&expected, mask, c.x, c.y, c.pixel);
  EXPECT_EQ(drawn, expected);
}

// A shadowed text puts its black copy at the given point and the text one up and to the left, so
// coordinates below 1 are first raised to 1: (0, 0) gives (1, 1) and (0, 0). The below-left kind
// keeps the text at the point and puts the shadow at x - 1, y + 1: (0, -4) becomes (1, 1) with its
// shadow at (0, 2). An outline is two black copies, one step up left and one down right, under the
// coloured one.
INSTANTIATE_TEST_SUITE_P(
    Text, Shadows,
    ::testing::Values(
        ShadowCase{"ShadowedAtTheOriginIsRaisedToOne",
                   [](const char* t) { Text_DrawShadowed(t, 0, 0); },
                   {{1, 1, kBlack}, {0, 0, kWhite}}},
        ShadowCase{"Shadowed", [](const char* t) { Text_DrawShadowed(t, 10, 15); },
                   {{10, 15, kBlack}, {9, 14, kWhite}}},
        ShadowCase{"ShadowedColor", [](const char* t) { Text_DrawShadowedColor(t, 10, 15, 17); },
                   {{10, 15, kBlack}, {9, 14, kColour17}}},
        ShadowCase{"ShadowedBelowLeft", [](const char* t) { Text_DrawShadowedBL(t, 10, 15, 17); },
                   {{9, 16, kBlack}, {10, 15, kColour17}}},
        ShadowCase{"ShadowedBelowLeftAtTheOrigin",
                   [](const char* t) { Text_DrawShadowedBL(t, 0, -4, 17); },
                   {{0, 2, kBlack}, {1, 1, kColour17}}},
        ShadowCase{"Outlined", [](const char* t) { Text_DrawOutlined(t, 10, 15, 17); },
                   {{9, 14, kBlack}, {11, 16, kBlack}, {10, 15, kColour17}}},
        ShadowCase{"PlainIsNotRaised", [](const char* t) { Text_Draw(t, -2, 0, 17); },
                   {{-2, 0, kColour17}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextDraw, CentredNumberStandsHalfItsWidthLeftOfX) {
  StartText();
  const auto mask = Mask("123");
  DrawPort* port = Begin(80, 30);
  const i32 width = Text_GetWidth("123");
  Text_DrawNumberCentered(123, 40, 20, 17);
  const Image drawn = Snapshot(port);
  Image expected = Blank(80, 30);
  // The halving is in whole pixels, here as in the call. The shadow stands at the centred position
  // and the number one up and to the left.
  Paint(&expected, mask, 40 - width / 2, 20, kBlack);
  Paint(&expected, mask, 40 - width / 2 - 1, 19, kColour17);
  EXPECT_EQ(drawn, expected);
}

TEST_F(TextDraw, ShadowedBelowLeftClearsTheFaceBits) {
  StartText();
  Begin(40, 20);
  qdTextFace(TEXT_FACE_BOLD | TEXT_FACE_ITALIC);
  Text_DrawShadowedBL("a", 5, 10, 17);
  EXPECT_EQ(g_textPort->txFace, 0);
  // The port keeps the palette index and not the pixel. The shadow was drawn first, so 17 is what
  // remains.
  EXPECT_EQ(g_currentPort->foreColour, 17u);  // the last colour drawn
  qdEndDraw();
}

TEST_F(TextDraw, FramedCaptionIsASunkenBevelAroundAFilledInside) {
  StartText();
  DrawPort* port = Begin(40, 24);
  sys::Rect rect{2, 2, 38, 22};
  // The rectangle is changed by the call: two frames of one pixel each move every side in by 2,
  // and the caller gets the inside back.
  Text_DrawFramedCaption(&rect, "I");
  EXPECT_EQ(rect.left, 4);
  EXPECT_EQ(rect.top, 4);
  EXPECT_EQ(rect.right, 36);
  EXPECT_EQ(rect.bottom, 20);
  EXPECT_EQ(g_textPort->txFont, 1001);
  EXPECT_EQ(g_textPort->txSize, 10);
  const Image image = Snapshot(port);
  auto at = [&](i32 x, i32 y) { return image[static_cast<size_t>(y)][static_cast<size_t>(x)]; };
  // Right and bottom are exclusive and mirror the left and top: for edge 2 the right line is at 39
  // - 2 = 37, the last column before 38, and the bottom line at 23 - 2 = 21.
  for (i32 edge : {2, 3}) {  // the outer frame, then the inner one
    EXPECT_EQ(at(edge, 12), kLight11) << "left " << edge;
    EXPECT_EQ(at(20, edge), kLight11) << "top " << edge;
    EXPECT_EQ(at(39 - edge, 12), kDark6) << "right " << 39 - edge;
    EXPECT_EQ(at(20, 23 - edge), kDark6) << "bottom " << 23 - edge;
  }
  EXPECT_EQ(at(1, 12), kBack);
  EXPECT_EQ(at(38, 12), kBack);
  EXPECT_EQ(at(5, 5), kFill244);
  EXPECT_EQ(at(34, 18), kFill244);
}

TEST_F(TextDraw, FramedCaptionIsCentredAndShadowed) {
  StartText();
  g_defaultFaceName[0] = '\0';
  std::strncpy(g_defaultFaceName, "DejaVu Sans Mono", kFaceNameLength);
  // The caption's own font, to measure and to draw the reference with.
  DrawPort* probe = Begin(200, 80);
  // Begin selects font 1000 at size 12, so the caption's font and size have to be set after it.
  // For the same reason the fixture's Mask cannot supply the reference here.
  qdTextFont(1001);
  qdTextSize(10);
  const i32 width = Text_GetWidth("Ab");
  qdEndDraw();
  qdClosePort(probe);
  DrawPort* ref = Begin(200, 80);
  qdTextFont(1001);
  qdTextSize(10);
  // Colour index 0 gives kWhite, which differs from the painted background, so the white pixels
  // are exactly those of the glyphs.
  Text_Draw("Ab", 20, 40, 0);
  const Image refImage = Snapshot(ref);
  std::set<text_test::Pixel> mask;
  for (size_t y = 0; y < refImage.size(); ++y)
    for (size_t x = 0; x < refImage[y].size(); ++x)
      if (refImage[y][x] == kWhite) mask.insert({static_cast<i32>(x) - 20, static_cast<i32>(y) - 40});
  ASSERT_FALSE(mask.empty());

  DrawPort* port = Begin(60, 30);
  sys::Rect rect{0, 0, 60, 30};
  Text_DrawFramedCaption(&rect, "Ab");
  const Image drawn = Snapshot(port);
  // Inside (2, 2, 58, 28): x = 2 + 28 - width / 2, y = 28 - 13 + 3 = 18.
  const i32 x = 30 - width / 2;
  // Starts from the drawn image and replaces only the inside, so this comparison covers the fill
  // and the two copies; the bevel is left to the test before.
  Image expected = drawn;
  for (i32 py = 2; py < 28; ++py)
    for (i32 px = 2; px < 58; ++px) expected[static_cast<size_t>(py)][static_cast<size_t>(px)] = kFill244;
  Paint(&expected, mask, x, 18, kBlack);
  Paint(&expected, mask, x - 1, 17, kWhite);
  EXPECT_EQ(drawn, expected);
}

struct LinesCase {
  const char* name;
  const char* text;
  // A blank row is not listed but still takes its height: "\r\n" breaks twice, so "b" stands at 14
  // + 24 = 38.
  std::vector<std::pair<const char*, i32>> rows;  // text and baseline, all at x = 3
};
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }
class Lines : public text_test::Text, public ::testing::WithParamInterface<LinesCase> {};

// The message boxes' rows are 12 high: the first baseline is the top plus 12.
TEST_P(Lines, BreakAtEveryReturnAndLineFeed) {
  StartText();
  DrawPort* ref = Begin(80, 60);
  for (auto [text, y] : GetParam().rows) Text_Draw(text, 3, y, 17);
  const Image expected = Snapshot(ref);
  DrawPort* port = Begin(80, 60);
  // Text_DrawLines is given no colour. The empty text sets colour 17 without drawing a glyph.
  Text_Draw("", 0, 0, 17);
  const sys::Rect rect{3, 2, 70, 60};
  Text_DrawLines(GetParam().text, 0, &rect);
  EXPECT_EQ(Snapshot(port), expected);
}

INSTANTIATE_TEST_SUITE_P(Text, Lines,
                         ::testing::Values(LinesCase{"OneRow", "ab", {{"ab", 14}}},
                                           LinesCase{"LineFeed", "ab\ncd", {{"ab", 14}, {"cd", 26}}},
                                           LinesCase{"ReturnAndLineFeedAreTwoRows", "a\r\nb",
                                                     {{"a", 14}, {"b", 38}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextDraw, CharsDrawTheirCountAtThePen) {
  StartText();
  DrawPort* ref = Begin(80, 30);
  Text_Draw("abc", 5, 20, 17);
  Text_Draw("xy", 5 + Text_GetWidth("abc"), 20, 17);
  const Image expected = Snapshot(ref);
  DrawPort* port = Begin(80, 30);
  // Puts the pen at (5, 20) in colour 17. The two calls below take no position: the first draws
  // three characters and moves the pen on, and the second continues from there.
  Text_Draw("", 5, 20, 17);
  Text_DrawChars("abcdef", 0, 3);
  Text_DrawString("xy");
  EXPECT_EQ(Snapshot(port), expected);
}

TEST_F(TextDraw, CentreAndWidthsOfNullAndText) {
  StartText();
  Begin(10, 10);
  const i32 w = Text_GetWidth("m");
  // Starts at a value that neither call should give, so a result that was not written would be
  // noticed.
  i32 left = -1;
  Text_CenterX("abc", 0, 50, &left);
  EXPECT_EQ(left, 50 - (3 * w) / 2);
  Text_CenterX(nullptr, 0, 50, &left);
  EXPECT_EQ(left, 50);
  EXPECT_EQ(Text_GetWidth(nullptr), 0);
  // The count limits the measuring to "ab".
  EXPECT_EQ(Text_ExtentWidth(qdGetPortDC(), "abcdef", 2), 2 * w);
  qdEndDraw();
}

}  // namespace
