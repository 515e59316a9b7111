// The software drawing context: exact pixels of lines, pens, frames and fills, and
// clipping to the view and the clip region on a view whose rows are padded.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "platform/draw_canvas.h"

namespace {

using draw_test::Canvas;
using draw_test::rows;
using sys::DrawPoint;
using sys::Rect;

// Both colours differ from each other and from the canvas mark, so a picture can tell outline,
// fill and untouched pixels apart.
constexpr u16 kInk = 0x07E0;
constexpr u16 kFill = 0x001F;

using Pixel = std::pair<int, int>;

// Collects the coordinates as a set, so a comparison ignores drawing order but still reports
// missing and extra pixels. Only the view is scanned; writes beyond it are left to guards_intact.
std::set<Pixel> Inked(const Canvas& c, int width, int height, u16 colour) {
  std::set<Pixel> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (c.at(x, y) == colour) out.insert({x, y});
  return out;
}

struct LineCase {
  const char* name;
  DrawPoint from, to;
  // Both end points belong to the expected pixels.
  std::set<Pixel> want;
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class Lines : public ::testing::TestWithParam<LineCase> {};

// Each minor coordinate is the true line's value rounded to nearest, halves upward,
// so a line and its reverse set the same pixels.
TEST_P(Lines, SetExactlyThePixelsOfTheLineBothWays) {
  const LineCase& c = GetParam();
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "forward");
    // A fresh canvas for each direction, otherwise pixels left by the forward line would hide gaps
    // in the reversed one.
    Canvas canvas(11, 11);
    sys::DrawContext* dc = canvas.dc();
    dc->pen.colour = kInk;
    DrawPoint a = reversed ? c.to : c.from, b = reversed ? c.from : c.to;
    sys::draw_move_to(dc, a.x, a.y);
    sys::draw_line_to(dc, b.x, b.y);
    EXPECT_EQ(Inked(canvas, 11, 11, kInk), c.want);
    // The line leaves the current position at its end point, which is what lets further
    // draw_line_to calls continue a path.
    EXPECT_EQ(dc->position.x, b.x);
    EXPECT_EQ(dc->position.y, b.y);
    EXPECT_TRUE(canvas.guards_intact());
  }
}

// For (5, 5) to (9, 7) the true y at x = 6 is 5.5, which becomes 6, and at x = 8 it is 6.5, which
// becomes 7. Halves go to the larger coordinate whatever the direction, so (5, 5) to (9, 3) has y
// = 4.5 at x = 6 and sets 5.
const LineCase kLines[] = {
    {"EastNorthEast", {5, 5}, {9, 7}, {{5, 5}, {6, 6}, {7, 6}, {8, 7}, {9, 7}}},
    {"SouthSouthEast", {5, 5}, {7, 9}, {{5, 5}, {6, 6}, {6, 7}, {7, 8}, {7, 9}}},
    {"SouthSouthWest", {5, 5}, {3, 9}, {{5, 5}, {5, 6}, {4, 7}, {4, 8}, {3, 9}}},
    {"WestSouthWest", {5, 5}, {1, 7}, {{5, 5}, {4, 6}, {3, 6}, {2, 7}, {1, 7}}},
    {"WestNorthWest", {5, 5}, {1, 3}, {{5, 5}, {4, 5}, {3, 4}, {2, 4}, {1, 3}}},
    {"NorthNorthWest", {5, 5}, {3, 1}, {{5, 5}, {5, 4}, {4, 3}, {4, 2}, {3, 1}}},
    {"NorthNorthEast", {5, 5}, {7, 1}, {{5, 5}, {6, 4}, {6, 3}, {7, 2}, {7, 1}}},
    {"EastSouthEast", {5, 5}, {9, 3}, {{5, 5}, {6, 5}, {7, 4}, {8, 4}, {9, 3}}},
    {"Diagonal", {1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
    {"Horizontal", {2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
    {"Vertical", {8, 0}, {8, 3}, {{8, 0}, {8, 1}, {8, 2}, {8, 3}}},
    {"OnePoint", {4, 4}, {4, 4}, {{4, 4}}},
    {"ShallowThirds", {0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
};

INSTANTIATE_TEST_SUITE_P(Draw, Lines, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pens, WidthThreeCoversThreeRowsAndTheEnds) {
  Canvas canvas(9, 7);
  sys::DrawContext* dc = canvas.dc();
  // The members are the null flag, the width and the colour. A width of 3 reaches one pixel to
  // each side of the line and past each end, so y = 3 from x = 2 to 6 covers rows 2 to 4 and
  // columns 1 to 7.
  dc->pen = sys::Pen{false, 3, kInk};
  sys::draw_move_to(dc, 2, 3);
  sys::draw_line_to(dc, 6, 3);
  EXPECT_EQ(canvas.picture(kInk), rows({".........",
                                        ".........",
                                        ".#######.",
                                        ".#######.",
                                        ".#######.",
                                        ".........",
                                        "........."}));
}

TEST(Pens, WidthOneAndTwoAndNull) {
  Canvas canvas(6, 4);
  sys::DrawContext* dc = canvas.dc();
  dc->pen = sys::Pen{false, 1, kInk};
  sys::draw_move_to(dc, 0, 0);
  sys::draw_line_to(dc, 2, 0);
  // An even width puts its extra pixel right and below.
  dc->pen = sys::Pen{false, 2, kFill};
  sys::draw_move_to(dc, 4, 1);
  // A line without length still puts down the pen once: width 2 at (4, 1) covers columns 4 and 5
  // of rows 1 and 2.
  sys::draw_line_to(dc, 4, 1);
  dc->pen = sys::Pen{true, 1, kInk};
  // Starts from (4, 1), where the previous line ended, and must set no pixel on the way.
  sys::draw_line_to(dc, 0, 3);
  EXPECT_EQ(dc->position.y, 3);  // a null pen still moves
  EXPECT_EQ(canvas.picture({{kInk, '#'}, {kFill, 'o'}}), rows({"###...",
                                                               "....oo",
                                                               "....oo",
                                                               "......"}));
}

// Only the part that can reach the view is walked: the line below would take
// billions of steps otherwise.
TEST(Pens, FarEndsAreCutToTheView) {
  Canvas canvas(5, 4);
  sys::DrawContext* dc = canvas.dc();
  dc->pen = sys::Pen{false, 1, kInk};
  // The ends are 4000000000 apart, more than a signed 32-bit integer holds, so the difference has
  // to be computed in a wider type.
  sys::draw_move_to(dc, -2000000000, 1);
  sys::draw_line_to(dc, 2000000000, 1);
  // Slope 1/2 through (0, 0): y = x / 2, halves up.
  sys::draw_move_to(dc, -2000000000, -1000000000);
  // Cutting to the view must not disturb the slope: columns 0 to 4 give y = 0, 0.5, 1, 1.5, 2,
  // which are drawn as rows 0, 1, 1, 2, 2.
  sys::draw_line_to(dc, 2000000000, 1000000000);
  sys::draw_move_to(dc, 3, 2000000000);
  sys::draw_line_to(dc, 3, -2000000000);
  EXPECT_EQ(canvas.picture(kInk), rows({"#..#.",
                                        "#####",
                                        "...##",
                                        "...#."}));
  // The position is the end that was asked for, not the point where the line was cut at the view.
  EXPECT_EQ(dc->position.y, -2000000000);
}

TEST(Pens, WideLineAtTheCornerStaysInTheView) {
  Canvas canvas(4, 3);
  sys::DrawContext* dc = canvas.dc();
  // Around (0, 0) this pen reaches two pixels up and to the left. A write left of the view would
  // land in the padding of the row before, where guards_intact finds it. Only the guards are
  // checked here, not the shape.
  dc->pen = sys::Pen{false, 5, kInk};
  sys::draw_move_to(dc, 0, 0);
  sys::draw_line_to(dc, 3, 2);
  EXPECT_TRUE(canvas.guards_intact());
}

TEST(Shapes, RectangleIsFilledAndFramedInside) {
  Canvas canvas(7, 6);
  sys::DrawContext* dc = canvas.dc();
  dc->pen = sys::Pen{false, 1, kInk};
  dc->brush = sys::Brush{false, kFill};
  // Right and bottom are exclusive, so the rectangle covers columns 1 to 5 and rows 1 to 4. The
  // outline takes the outermost pixels of that area and leaves 3 x 2 for the brush.
  sys::draw_rectangle(dc, Rect{1, 1, 6, 5});
  EXPECT_EQ(canvas.picture({{kInk, '#'}, {kFill, 'o'}}), rows({".......",
                                                               ".#####.",
                                                               ".#ooo#.",
                                                               ".#ooo#.",
                                                               ".#####.",
                                                               "......."}));
}

TEST(Shapes, NullPenLeavesTheBrushAlone) {
  Canvas canvas(4, 3);
  sys::DrawContext* dc = canvas.dc();
  dc->pen = sys::Pen{true, 1, kInk};
  dc->brush = sys::Brush{false, kFill};
  // Without an outline no border is set aside: the brush fills all 3 x 3 pixels, and column 3
  // stays untouched.
  sys::draw_rectangle(dc, Rect{0, 0, 3, 3});
  EXPECT_EQ(canvas.picture({{kInk, '#'}, {kFill, 'o'}}), rows({"ooo.", "ooo.", "ooo."}));
}

TEST(Shapes, EllipseWithNullBrushIsOnlyItsOutline) {
  Canvas canvas(4, 4);
  sys::DrawContext* dc = canvas.dc();
  dc->pen = sys::Pen{false, 1, kInk};
  // The null flag must win over the colour. A pixel filled by mistake would appear as '?', since
  // the picture below names only the ink.
  dc->brush = sys::Brush{true, kFill};
  sys::draw_ellipse(dc, Rect{0, 0, 4, 4});
  EXPECT_EQ(canvas.picture(kInk), rows({".##.",
                                        "#..#",
                                        "#..#",
                                        ".##."}));
}

TEST(Shapes, PolygonIsFilledThenOutlinedAlongItsEdges) {
  Canvas canvas(6, 5);
  sys::DrawContext* dc = canvas.dc();
  dc->pen = sys::Pen{false, 1, kInk};
  dc->brush = sys::Brush{false, kFill};
  // The first vertex is not repeated at the end; draw_polygon closes the shape itself with the
  // edge from (0, 3) back to (0, 0).
  const DrawPoint box[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  sys::draw_polygon(dc, box, 4);
  // The fill covers [0, 4) x [0, 3); the edges run through the vertices themselves.
  EXPECT_EQ(canvas.picture({{kInk, '#'}, {kFill, 'o'}}), rows({"#####.",
                                                               "#ooo#.",
                                                               "#ooo#.",
                                                               "#####.",
                                                               "......"}));
}

TEST(Shapes, InvertFlipsEveryBitOncePerPixel) {
  Canvas canvas(5, 2);
  sys::DrawContext* dc = canvas.dc();
  // A known value replaces the mark in the view. Its inverse is 0xEDCB, and a pixel inverted twice
  // would be back at 0x1234 and show as 'k'.
  for (int x = 0; x < 5; ++x) canvas.set(x, 0, 0x1234), canvas.set(x, 1, 0x1234);
  // Two touching clip pieces: no pixel may be inverted twice.
  sys::Region clip = sys::region_combine(sys::region_rect(Rect{0, 0, 2, 2}),
                                         sys::region_rect(Rect{2, 0, 3, 1}), sys::Combine::Union);
  sys::draw_set_clip(dc, &clip);
  // The rectangle is larger than the view on all sides, so the clip alone shapes the result:
  // columns 0 to 2 of row 0 and columns 0 to 1 of row 1.
  sys::draw_invert_rect(dc, Rect{-3, -3, 9, 9});
  EXPECT_EQ(canvas.picture({{0x1234, 'k'}, {0xEDCB, 'i'}}), rows({"iiikk",
                                                                  "iikkk"}));
  EXPECT_TRUE(canvas.guards_intact());
}

TEST(Shapes, TilesAreLaidFromTheViewOrigin) {
  // A 3 x 2 tile in rows padded past its width.
  std::vector<u16> tile_cells = {1, 2, 3, 0xAAAA, 4, 5, 6, 0xAAAA};
  // The pitch is 8 bytes, four cells for three pixels. Reading the fourth cell as a pixel would
  // bring 0xAAAA into the picture as '?'.
  sys::Pixels tile{tile_cells.data(), 8, 3, 2};
  const std::map<u16, char> names = {{1, 'a'}, {2, 'b'}, {3, 'c'}, {4, 'd'}, {5, 'e'}, {6, 'f'}};
  Canvas canvas(8, 5);
  // View pixel (x, y) takes tile pixel (x % 3, y % 2), wherever the rectangle begins: (2, 1) takes
  // tile pixel (2, 1), which is 'f', and not the tile's first pixel.
  sys::draw_tile_rect(canvas.dc(), Rect{2, 1, 7, 4}, tile);
  EXPECT_EQ(canvas.picture(names), rows({"........",
                                         "..fdefd.",
                                         "..cabca.",
                                         "..fdefd.",
                                         "........"}));
  Canvas corner(4, 2);
  // With a negative corner the pattern must still begin at the view's origin. Counted from (-5,
  // -5), view pixel (0, 0) would take tile pixel (2, 1) and show 'f' instead of 'a'.
  sys::draw_tile_rect(corner.dc(), Rect{-5, -5, 2, 1}, tile);
  EXPECT_EQ(corner.picture(names), rows({"ab..", "...."}));
  EXPECT_TRUE(corner.guards_intact());
}

// Everything the context draws, with the clip and the view cutting each shape.
TEST(Clipping, NothingIsWrittenOutsideTheClipRegionOrTheView) {
  const int w = 12, h = 10;
  Canvas canvas(w, h);
  sys::DrawContext* dc = canvas.dc();
  // A block with a hole at columns 2 to 4 and rows 2 to 3, joined below by a separate piece that
  // runs past the view's right and bottom edges. This gives the shapes inner, outer and view
  // borders to respect.
  sys::Region clip = sys::region_combine(sys::region_rect(Rect{-5, -5, 8, 6}),
                                         sys::region_rect(Rect{2, 2, 5, 4}),
                                         sys::Combine::Difference);
  clip = sys::region_combine(clip, sys::region_rect(Rect{9, 7, 30, 30}), sys::Combine::Union);
  sys::draw_set_clip(dc, &clip);
  dc->pen = sys::Pen{false, 3, kInk};
  dc->brush = sys::Brush{false, kFill};
  // This fill alone reaches every drawable pixel, so the shapes after it can only fail the test by
  // writing where they should not, or by restoring the mark.
  sys::draw_fill_rect(dc, Rect{-20, -20, 40, 40}, kFill);
  sys::draw_move_to(dc, -10, 4);
  sys::draw_line_to(dc, 30, 4);
  sys::draw_line_to(dc, 6, -9);
  sys::draw_rectangle(dc, Rect{-4, -4, 20, 20});
  sys::draw_ellipse(dc, Rect{-8, -8, 30, 25});
  sys::draw_pie(dc, Rect{-8, -8, 30, 25}, DrawPoint{0, 0}, DrawPoint{20, 0});
  const DrawPoint star[] = {{-5, 20}, {6, -10}, {18, 20}, {-9, 1}, {22, 1}};
  sys::draw_polygon(dc, star, 5);
  // The inverses of ink and fill are 0xF81F and 0xFFE0, neither of them the mark, so inverted
  // pixels still count as drawn.
  sys::draw_invert_rect(dc, Rect{-20, -20, 40, 40});
  sys::draw_fill_span(dc, 8, -100, 100, kInk);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The comparison works both ways: a pixel outside the region must keep the mark, and one
      // inside must have lost it.
      bool drawable = sys::region_contains(clip, x, y);
      EXPECT_EQ(canvas.at(x, y) != draw_test::kMark, drawable) << x << "," << y;
    }
  EXPECT_TRUE(canvas.guards_intact());

  // A null region lifts the clip, leaving the view as the only limit; the oversized fill below
  // must then reach all 12 * 10 = 120 pixels.
  sys::draw_set_clip(dc, nullptr);
  sys::draw_fill_rect(dc, Rect{-1, -1, w + 1, h + 1}, kInk);
  EXPECT_EQ(Inked(canvas, w, h, kInk).size(), static_cast<size_t>(w * h));
  EXPECT_TRUE(canvas.guards_intact());
}

TEST(Clipping, AnUnusableViewDrawsNothing) {
  Canvas canvas(4, 2);
  sys::DrawContext* dc = canvas.dc();
  // Four pixels of two bytes need 8 bytes per row, so a pitch of 6 would make rows overlap.
  dc->pixels.pitch = 6;  // shorter than a row of 4 pixels
  sys::draw_fill_rect(dc, Rect{0, 0, 4, 2}, kInk);
  // The view is restored first, so that the null data pointer is the only thing wrong in the
  // second attempt.
  dc->pixels = canvas.view();
  dc->pixels.data = nullptr;
  sys::draw_fill_rect(dc, Rect{0, 0, 4, 2}, kInk);
  // The picture is read from the canvas's own cells, not through the context's altered view.
  EXPECT_EQ(canvas.picture(kInk), rows({"....", "...."}));
}

struct RunLog {
  int calls = 0;
  int x = 0, y = 0;
  std::string text;
};

// Stands in for a font: it logs where the run was placed and draws one pixel per character, but
// reports an advance of 7 per character. Because the two differ, the tests can tell that the
// position moves by the returned value and not by what was drawn.
i32 RecordRun(sys::DrawContext* dc, i32 x, i32 y, std::string_view text, void* user) {
  auto* log = static_cast<RunLog*>(user);
  ++log->calls;
  log->x = x;
  log->y = y;
  log->text = std::string(text);
  sys::draw_fill_span(dc, y, x, x + static_cast<i32>(text.size()), dc->text_colour);
  return 7 * static_cast<i32>(text.size());
}

TEST(Text, RunGoesAtTheCurrentPositionAndAdvancesIt) {
  Canvas canvas(8, 4);
  sys::DrawContext* dc = canvas.dc();
  dc->text_align = sys::text_align::Baseline | sys::text_align::UpdatePosition;
  dc->text_colour = kInk;
  sys::draw_move_to(dc, 3, 2);
  RunLog log;
  // With UpdatePosition set, the point (100, 100) is ignored and the run starts at the current
  // position (3, 2).
  sys::draw_text(dc, 100, 100, "ab", RecordRun, &log);
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(log.x, 3);
  EXPECT_EQ(log.y, 2);
  EXPECT_EQ(log.text, "ab");
  // Two characters at 7 each advance x by 14; y stays on the same line.
  EXPECT_EQ(dc->position.x, 3 + 14);
  EXPECT_EQ(dc->position.y, 2);
  sys::draw_text(dc, 0, 0, "cde", RecordRun, &log);
  // Column 17 is beyond the view's 8 columns, yet the callback is still called; it is the span it
  // draws that gets cut.
  EXPECT_EQ(log.x, 17);  // after the first run
  // The run draws through the context, so the view still clips it.
  EXPECT_TRUE(canvas.guards_intact());
}

TEST(Text, WithoutUpdateTheRunGoesAtTheGivenPoint) {
  Canvas canvas(8, 4);
  sys::DrawContext* dc = canvas.dc();
  dc->text_align = sys::text_align::Baseline;
  sys::draw_move_to(dc, 3, 2);
  RunLog log;
  sys::draw_text(dc, 1, 3, "abc", RecordRun, &log);
  EXPECT_EQ(log.x, 1);
  EXPECT_EQ(log.y, 3);
  // The callback returned 3 * 7 = 21, but without UpdatePosition that advance leaves the current
  // position as draw_move_to set it.
  EXPECT_EQ(dc->position.x, 3);
  EXPECT_EQ(dc->position.y, 2);
}

}  // namespace
