// Drawing on the current port: the pen and brush made from the fore colour and the pen
// size, rectangles, pie slices, and the fills of the palette.
#include "gfx/ports_fixture.h"
#include "gfx/fonts.h"
#include "gfx/shapes.h"

#include <ostream>
#include <string>

namespace {

using ports_test::Ports;

// The tests draw on small off-screen ports and compare the pixels, and also watch when pens and
// brushes are made, shared and deleted. Two palette entries are replaced by known pixel values, so
// a row shows which index was drawn. Most tests make a port current, begin drawing, draw, end
// drawing and then read the rows. g_createdObjects counts the pens and brushes that are not stock,
// which shows whether each one was deleted.
constexpr u16 kWhite = 0xFFFF;  // index 0 on either format
constexpr u16 kStockColour = 0x1234;  // what the test gives index 236
constexpr u16 kOtherColour = 0x0421;  // and index 17 (no stock pen or brush)

class PortDrawing : public Ports {
 protected:
  void SetUp() override {
    StartPorts();
    // The table is global, so the old entries are kept here and put back in TearDown; otherwise
    // later tests would draw with these colours.
    saved236_ = g_paletteToPixel[236];
    saved17_ = g_paletteToPixel[17];
    g_paletteToPixel[236] = kStockColour;
    g_paletteToPixel[17] = kOtherColour;
  }
  void TearDown() override {
    g_paletteToPixel[236] = saved236_;
    g_paletteToPixel[17] = saved17_;
    Ports::TearDown();
  }
  // Returns with drawing already begun; the tests that read pixels call qdEndDraw first. The check
  // is an EXPECT because a gtest ASSERT cannot stand in a function that returns a value.
  DrawPort* Current(i32 w, i32 h) {
    DrawPort* port = Open(w, h);
    qdSetPort(port);
    EXPECT_TRUE(qdBeginDraw());
    return port;
  }
  u16 saved236_ = 0, saved17_ = 0;
};

TEST_F(PortDrawing, AChangedForeColourRemakesThePenOnTheNextLine) {
  DrawPort* port = Current(3, 1);
  qdMoveTo(0, 0);
  qdLineTo(0, 0);
  QdPen* white = port->pen;
  EXPECT_EQ(white, qdStockPen(0, 1));
  // Changing the colour only clears penValid. The old pen stays in the port until a line needs
  // one.
  qdForeColorIndex(port, 236, 0);
  EXPECT_EQ(port->penValid, 0u);
  EXPECT_EQ(port->pen, white);  // not before the line
  qdMoveTo(1, 0);
  qdLineTo(1, 0);
  EXPECT_EQ(port->pen, qdStockPen(236, 1));
  EXPECT_EQ(port->penShared, 1u);
  qdEndDraw();
  // The first pixel keeps the white it was drawn in, the second has the new colour, and the third
  // was never touched.
  EXPECT_EQ(Row(port, 0), (std::vector<u16>{kWhite, kStockColour, 0}));
}

TEST_F(PortDrawing, TheSameColourWithoutForceChangesNothing) {
  DrawPort* port = Current(2, 1);
  qdForeColorIndex(port, 236, 0);
  qdLineTo(0, 0);
  ASSERT_EQ(port->penValid, 1u);
  // The index is already 236, so the valid pen is kept.
  qdForeColorIndex(port, 236, 0);
  EXPECT_EQ(port->penValid, 1u);
  // A last argument of 1 forces the change even for the same index, so the pen must be fetched
  // again.
  qdForeColorIndex(port, 236, 1);
  EXPECT_EQ(port->penValid, 0u);
  EXPECT_EQ(port->dc->text_colour, kStockColour);
}

TEST_F(PortDrawing, APenSizeChangeRemakesThePenAndAMadePenIsDeletedWhenReplaced) {
  DrawPort* port = Current(4, 4);
  qdForeColorIndex(port, 236, 0);
  qdPenSize(2, 2);
  EXPECT_EQ(port->penValid, 0u);
  qdLineTo(0, 0);
  // No stock pen of 236 is 2 wide: one is made.
  EXPECT_EQ(port->penShared, 0u);
  EXPECT_EQ(port->pen->width, 2);
  EXPECT_EQ(g_createdObjects, 1);
  // Width 3 is in stock for 236. Taking the stock pen deletes the made one, and the count falls
  // from 1 to 0.
  qdPenSize(3, 3);
  qdLineTo(0, 0);
  EXPECT_EQ(port->pen, qdStockPen(236, 3));
  EXPECT_EQ(g_createdObjects, 0);
  qdPenSize(2, 1);
  qdLineTo(0, 0);
  EXPECT_EQ(g_createdObjects, 1);
  // Ending the drawing deletes a made pen too and clears the port's pointer, so no object outlives
  // the drawing.
  qdEndDraw();
  EXPECT_EQ(g_createdObjects, 0);
  EXPECT_EQ(port->pen, nullptr);
}

TEST_F(PortDrawing, ABrushOfAColourWithoutStockIsMadeAndFreedAtTheEnd) {
  DrawPort* port = Current(2, 1);
  qdForeColorIndex(port, 17, 0);
  const sys::Rect r{0, 0, 1, 1};
  // The rectangle's right edge is exclusive, so only column 0 is filled.
  qdPaintRect(&r);
  EXPECT_EQ(port->brushShared, 0u);
  EXPECT_EQ(g_createdObjects, 1);
  qdEndDraw();
  EXPECT_EQ(g_createdObjects, 0);
  EXPECT_EQ(Row(port, 0), (std::vector<u16>{kOtherColour, 0}));
}

// A 3 x 3 port: which pixels a frame sets.
struct FrameCase {
  const char* name;
  // Right and bottom are exclusive: {1, 1, 3, 2} covers columns 1 and 2 of row 1.
  sys::Rect rect;
  const char* rows[3];  // x: set
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
class Frames : public PortDrawing, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(Frames, SetOnlyTheOutline) {
  DrawPort* port = Current(3, 3);
  qdFrameRect(&GetParam().rect);
  qdEndDraw();
  for (i32 y = 0; y < 3; ++y) {
    std::string got;
    // A pixel that is neither white nor black becomes '?', which no expected row contains, so a
    // wrong colour fails as well.
    for (u16 p : Row(port, y)) got += p == kWhite ? 'x' : p == 0 ? '.' : '?';
    EXPECT_EQ(got, GetParam().rows[y]) << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Frames,
    ::testing::Values(FrameCase{"OnePixel", {0, 0, 1, 1}, {"x..", "...", "..."}},
                      FrameCase{"Whole", {0, 0, 3, 3}, {"xxx", "x.x", "xxx"}},
                      FrameCase{"TwoByOne", {1, 1, 3, 2}, {"...", ".xx", "..."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortDrawing, FrameRectRestoresThePenPosition) {
  DrawPort* port = Current(3, 3);
  // (2, 1) is no corner of the rectangle, so a pen left at a corner after the frame would be
  // noticed.
  qdMoveTo(2, 1);
  const sys::Rect r{0, 0, 2, 2};
  qdFrameRect(&r);
  sys::DrawPoint at;
  qdGetPenPos(&at);
  EXPECT_EQ(at.x, 2);
  EXPECT_EQ(at.y, 1);
  (void)port;
}

// Pie slices of the ellipse of (0, 0, 20, 20): the quadrants they cover.
struct ArcCase {
  const char* name;
  // Both are in degrees, clockwise from the top: start is where the slice begins and arc is how
  // far it runs, not where it ends.
  i32 start, arc;
  bool upperRight, lowerRight, lowerLeft, upperLeft;
};
void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }
class Arcs : public PortDrawing, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(Arcs, FillOnlyTheirQuadrants) {
  DrawPort* port = Current(20, 20);
  const sys::Rect r{0, 0, 20, 20};
  qdPaintArc(&r, GetParam().start, GetParam().arc);
  qdEndDraw();
  // Two questions are asked of each quadrant: whether it has any white pixel, and whether its
  // inner part is white throughout. The first catches paint in the wrong quadrant, the second a
  // slice only partly filled.
  bool any[4] = {};  // upper right, lower right, lower left, upper left
  bool allInside[4] = {true, true, true, true};
  for (i32 y = 0; y < 20; ++y) {
    const std::vector<u16> row = Row(port, y);
    for (i32 x = 0; x < 20; ++x) {
      const int q = y < 10 ? (x >= 10 ? 0 : 3) : (x >= 10 ? 1 : 2);
      if (row[x] == kWhite) any[q] = true;
      // Well inside the ellipse and away from the quadrant's edges.
      const i32 dx = x < 10 ? 9 - x : x - 10, dy = y < 10 ? 9 - y : y - 10;
      // The centre lies between pixels 9 and 10. At dx = 8, dy = 2 the pixel's middle is 8.5 and
      // 2.5 away, about 8.9 in all and inside the radius of 10. Pixels near the curve or the axes
      // are left out, as rounding may decide them.
      if (dx >= 2 && dy >= 2 && dx + dy <= 10 && row[x] != kWhite) allInside[q] = false;
    }
  }
  const bool want[4] = {GetParam().upperRight, GetParam().lowerRight, GetParam().lowerLeft,
                        GetParam().upperLeft};
  for (int q = 0; q < 4; ++q) {
    EXPECT_EQ(any[q], want[q]) << "quadrant " << q;
    // A quadrant that should stay empty has allInside false by nature, so it is checked only where
    // paint is wanted.
    if (want[q]) {
      EXPECT_TRUE(allInside[q]) << "quadrant " << q;
    }
  }
}

// 270 plus 180 ends at 450, which is 90 after a full turn, so the slice covers the upper left and
// the upper right. With 45 and 360 the end falls on the start and nothing is painted.
INSTANTIATE_TEST_SUITE_P(
    Table, Arcs,
    ::testing::Values(ArcCase{"ZeroToNinety", 0, 90, true, false, false, false},
                      ArcCase{"NinetyToOneEighty", 90, 90, false, true, false, false},
                      ArcCase{"OneEightyOn", 180, 90, false, false, true, false},
                      ArcCase{"PastThreeSixty", 270, 180, true, false, false, true},
                      ArcCase{"StartAndEndTheSame", 45, 360, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortDrawing, WithoutDrawingTheShapesDrawNothing) {
  DrawPort* port = Open(2, 1);
  // The port is current but qdBeginDraw was not called, so it has no drawing context. Paint, arc
  // and line do nothing then, while a frame raises the fatal error.
  qdSetPort(port);
  const sys::Rect r{0, 0, 2, 1};
  qdPaintRect(&r);
  qdPaintArc(&r, 0, 90);
  qdLineTo(1, 0);
  EXPECT_EQ(Row(port, 0), (std::vector<u16>{0, 0}));
  // A frame without a drawing context is fatal.
  EXPECT_EQ(g_fatalErrorShown, 0u);
  qdFrameRect(&r);
  EXPECT_EQ(g_fatalErrorShown, 1u);
  Fatals();
}

TEST_F(PortDrawing, FillRectOnAPortPutsTheCurrentPortBack) {
  DrawPort* current = Open(2, 1);
  DrawPort* target = Open(3, 1);
  qdSetPort(current);
  const sys::Rect r{1, 0, 3, 1};
  // The target is not the current port. Pal_FillRect draws on it all the same, leaves its state at
  // 0 and makes the earlier port current again.
  Pal_FillRect(&r, 236, target);
  EXPECT_EQ(qdCurrentPort(), current);
  EXPECT_EQ(target->surface.state, 0u);
  EXPECT_EQ(Row(target, 0), (std::vector<u16>{0, kStockColour, kStockColour}));
}

TEST_F(PortDrawing, BeginDrawSetsTheColoursAndTheTextMode) {
  DrawPort* port = Open(2, 1);
  qdSetPort(port);
  qdForeColorIndex(port, 236, 0);
  qdBackColorIndex(port, 0, 0);
  // The indices were set while no context existed; beginning to draw carries them into the new
  // one.
  ASSERT_TRUE(qdBeginDraw());
  EXPECT_EQ(port->dc->text_colour, kStockColour);
  EXPECT_EQ(port->dc->back_colour, kWhite);
  EXPECT_EQ(port->dc->back_mode, sys::BackMode::Transparent);
  // State 1 means drawing and 0 idle.
  EXPECT_EQ(port->surface.state, 1u);
  qdEndDraw();
  EXPECT_EQ(port->surface.state, 0u);
  EXPECT_EQ(qdGetPortDC(), nullptr);
}

TEST_F(PortDrawing, InvertRectFlipsEveryBitInside) {
  DrawPort* port = Current(3, 1);
  const sys::Rect r{0, 0, 2, 1};
  // The port starts black, so flipping 0x0000 gives 0xFFFF; column 2 lies outside the rectangle.
  qdInvertRect(&r);
  qdEndDraw();
  EXPECT_EQ(Row(port, 0), (std::vector<u16>{0xFFFF, 0xFFFF, 0}));
}

TEST_F(PortDrawing, FrameOvalOutlinesTheEllipseInTheForeColour) {
  DrawPort* port = Current(5, 5);
  const sys::Rect r{0, 0, 5, 5};
  qdFrameOval(&r);
  qdEndDraw();
  const std::vector<u16> top = Row(port, 0), middle = Row(port, 2);
  EXPECT_EQ(top[2], kWhite);     // the top of the ellipse
  EXPECT_EQ(top[0], 0);          // outside it, in the corner
  EXPECT_EQ(middle[0], kWhite);  // its left side
  EXPECT_EQ(middle[2], 0);       // the inside stays
}

TEST_F(PortDrawing, FrameOvalWhileRecordingDrawsNothing) {
  DrawPort* port = Current(5, 5);
  qdOpenRgn(qdGetPortDC());
  const sys::Rect r{0, 0, 5, 5};
  qdFrameOval(&r);
  // The slot must exist before qdCloseRgn stores the recorded shape in it. The rectangle's last
  // row is 4, so finding (2, 5) inside proves the extra row.
  const i32 slot = qdNewRgn();
  qdCloseRgn(slot);
  qdEndDraw();
  for (i32 y = 0; y < 5; ++y) EXPECT_EQ(Row(port, y), std::vector<u16>(5, 0)) << y;
  // The ellipse was recorded one larger at right and bottom.
  EXPECT_TRUE(qdPtInRgn(2, 5, slot));
  qdDisposeRgn(slot);
}

TEST_F(PortDrawing, FillPatternAlignsTilesOnThePatternsSize) {
  DrawPort* port = Current(4, 1);
  u16 tile[2] = {0x0101, 0x0202};
  const sys::Pixels pattern{tile, 4, 2, 1};
  const sys::Rect r{1, 0, 4, 1};
  // Tiles are counted from the port's left edge, not from the rectangle's. Column 1 is odd and
  // takes the second tile pixel, 0x0202; column 2 starts the tile again with 0x0101.
  qdFillPattern(&r, &pattern);
  qdEndDraw();
  EXPECT_EQ(Row(port, 0), (std::vector<u16>{0, 0x0202, 0x0101, 0x0202}));
}

TEST_F(PortDrawing, ColourConstantsBlackForeAndWhiteBackAreTheDefaults) {
  DrawPort* port = Open(2, 1);
  qdSetPort(port);
  // Both colours are first moved off their defaults, so the constants have to change them back to
  // 0 and 255.
  qdForeColorIndex(port, 236, 0);
  qdBackColorIndex(port, 236, 0);
  qdForeColorConst(33);
  qdBackColorConst(30);
  EXPECT_EQ(port->foreColour, 0u);
  EXPECT_EQ(port->backColour, 255u);
}

TEST_F(PortDrawing, TheTextFieldsAreTheCurrentPorts) {
  DrawPort* a = Open(2, 1);
  DrawPort* b = Open(2, 1);
  qdSetPort(a);
  // The size goes to the port that is current at the call, so b keeps the default 12.
  qdTextSize(20);
  qdSetPort(b);
  EXPECT_EQ(a->text->txSize, 20);
  EXPECT_EQ(b->text->txSize, 12);
  ASSERT_TRUE(qdBeginDraw());
  // While drawing is open, the mode reaches the context at once, without a new qdBeginDraw.
  qdTextMode(0);
  EXPECT_EQ(b->dc->back_mode, sys::BackMode::Opaque);
  qdTextMode(1);
  EXPECT_EQ(b->dc->back_mode, sys::BackMode::Transparent);
  qdEndDraw();
}

}  // namespace
