// Rectangles, the border point of an angle, the region slots with their recorder, and
// the shapes drawn on a device context.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/errors_fixture.h"
#include "gfx/shapes.h"
#include "platform/draw_canvas.h"

namespace {

using draw_test::Canvas;
using draw_test::rows;
using sys::Rect;

// The ink for these drawings. canvas.picture(kInk) shows it as '#', so the expected rows can be
// read as the drawing itself.
constexpr u16 kInk = 0xF800;

::testing::AssertionResult RectIs(const Rect& r, i32 l, i32 t, i32 rr, i32 b) {
  if (r.left == l && r.top == t && r.right == rr && r.bottom == b)
    return ::testing::AssertionSuccess();
  // The message carries the sides that were found, so a failed check prints the actual rectangle
  // and not just false.
  return ::testing::AssertionFailure() << "(" << r.left << ", " << r.top << ", " << r.right
                                       << ", " << r.bottom << ")";
}

// ---------------------------------------------------------------------------
// Rectangles

struct InsetCase {
  const char* name;
  Rect in;
  i32 dx, dy;
  Rect want;
  // googletest finds this friend by argument-dependent lookup and prints the case by name; without
  // it a failure would list the raw bytes of the struct.
  friend void PrintTo(const InsetCase& c, std::ostream* os) { *os << c.name; }
};

class Inset : public ::testing::TestWithParam<InsetCase> {};

TEST_P(Inset, MovesEachSideInOrEmpties) {
  const InsetCase& c = GetParam();
  Rect r = c.in;
  // The call changes the rectangle in place, so it works on a copy of the constant parameter.
  qdInsetRect(&r, c.dx, c.dy);
  EXPECT_TRUE(RectIs(r, c.want.left, c.want.top, c.want.right, c.want.bottom));
}

// Left and top grow by dx and dy, right and bottom shrink by them. By 4, (0, 0, 10, 10) gives 0 +
// 4 = 4 and 10 - 4 = 6. When two opposite sides meet or cross, all four sides become 0, including
// those of the axis that still had room: in HeightGoneEmptiesAll top and bottom meet at 5, and the
// left 2 and right 12 are lost too.
const InsetCase kInsets[] = {
    {"ByHalfIsEmpty", {0, 0, 10, 10}, 5, 5, {0, 0, 0, 0}},
    {"ByFourLeavesTheMiddle", {0, 0, 10, 10}, 4, 4, {4, 4, 6, 6}},
    {"HeightGoneEmptiesAll", {2, 0, 12, 10}, 0, 5, {0, 0, 0, 0}},
    {"WidthGoneEmptiesAll", {0, 3, 10, 20}, 6, 1, {0, 0, 0, 0}},
    {"NegativeGrows", {0, 0, 10, 10}, -2, -1, {-2, -1, 12, 11}},
    {"OnlyOneAxis", {1, 1, 9, 9}, 0, 3, {1, 4, 9, 6}},
};

// The generator turns the case name into the test name, so names must be unique in the table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rects, Inset, ::testing::ValuesIn(kInsets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rects, SectUnionAndPointPair) {
  Rect a{0, 0, 10, 10}, b{5, 2, 20, 8}, out{};
  // The overlap takes the larger left and top and the smaller right and bottom: max(0, 5), max(0,
  // 2), min(10, 20), min(10, 8).
  EXPECT_TRUE(qdSectRect(&a, &b, &out));
  EXPECT_TRUE(RectIs(out, 5, 2, 10, 8));
  Rect apart{10, 0, 12, 10};  // touches a's right edge only
  // Right sides are exclusive, so two rectangles that meet at x = 10 share no pixel. out still
  // holds (5, 2, 10, 8) from the call before, so the next check proves that a failed intersection
  // overwrites it with an empty one.
  EXPECT_FALSE(qdSectRect(&a, &apart, &out));
  EXPECT_TRUE(qdEmptyRect(&out));
  qdUnionRect(&a, &b, &out);
  EXPECT_TRUE(RectIs(out, 0, 0, 20, 10));
  // The two points need not be top left and bottom right: the smaller x is 3 and the smaller y is
  // 1. The result stands one outside them on each side: 3 - 1, 1 - 1, 7 + 1, 4 + 1.
  qdPt2Rect(7, 1, 3, 4, &out);
  EXPECT_TRUE(RectIs(out, 2, 0, 8, 5));
  Rect same{5, 2, 20, 8};
  EXPECT_TRUE(qdEqualRect(&b, &same));
  EXPECT_FALSE(qdEqualRect(&a, &b));
  qdSetRect(&out, 1, 2, 3, 4);
  EXPECT_TRUE(RectIs(out, 1, 2, 3, 4));
}

struct AngleCase {
  const char* name;
  // In degrees, clockwise with 0 at the middle of the top side; values outside one turn are
  // allowed.
  i32 angle;
  Rect rect;
  i32 x, y;
  friend void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }
};

class AnglePoint : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AnglePoint, LiesOnTheBorderClockwiseFromTheTop) {
  const AngleCase& c = GetParam();
  sys::DrawPoint p = qdAnglePoint(c.angle, &c.rect);
  EXPECT_EQ(p.x, c.x);
  EXPECT_EQ(p.y, c.y);
}

constexpr Rect kSquare{0, 0, 100, 100};
constexpr Rect kTen{0, 0, 10, 10};

// Each side covers 90 degrees from corner to corner, the right one from 45 to 135. The distance
// along a side is its length times the degrees past its first corner, divided by 90 and rounded:
// at 46 it is 100 * 1 / 90 = 1.11, so y = 1, and at 136 the bottom side runs leftwards, so x = 100
// - 1.11, rounded to 99. Full turns drop out: 450 is 90, and -90 is 270.
const AngleCase kAngles[] = {
    {"Right90", 90, kSquare, 100, 50},
    {"Top0", 0, kSquare, 50, 0},
    {"Bottom180", 180, kSquare, 50, 100},
    {"Left270", 270, kSquare, 0, 50},
    {"Top45IsTheTopRightCorner", 45, kSquare, 100, 0},
    {"Right46StartsTheRightSide", 46, kSquare, 100, 1},
    {"Right135IsTheBottomRightCorner", 135, kSquare, 100, 100},
    {"Bottom136", 136, kSquare, 99, 100},
    {"Bottom225IsTheBottomLeftCorner", 225, kSquare, 0, 100},
    {"Left226", 226, kSquare, 0, 99},
    {"Left314", 314, kSquare, 0, 1},
    {"Top315IsTheTopLeftCorner", 315, kSquare, 0, 0},
    {"Top360", 360, kSquare, 50, 0},
    {"HalfRoundsUp", 50, kTen, 10, 1},     // 10 * 5 / 90 = 0.56
    {"BelowHalfRoundsDown", 49, kTen, 10, 0},  // 0.44
    {"OffsetRect", 90, {20, 30, 120, 130}, 120, 80},
    {"PastAFullTurn", 450, kSquare, 100, 50},
    {"NegativeTurnsBack", -90, kSquare, 0, 50},
};

INSTANTIATE_TEST_SUITE_P(Rects, AnglePoint, ::testing::ValuesIn(kAngles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Region slots

class RegionSlots : public ::testing::Test {
 protected:
  // The slots are global, and the slot numbers expected below count from 1, so every test has to
  // start with none held.
  void SetUp() override { qdDisposeAllRgns(); }
  void TearDown() override { qdDisposeAllRgns(); }

  // Gives a slot a rectangle by way of the recorder: open, record, close. The slot gets its new
  // region only at the close, and a recording left open would catch later shapes.
  static void SetRect(i32 slot, const Rect& r) {
    qdOpenRgn(nullptr);
    qdRecordRect(&r);
    qdCloseRgn(slot);
  }
};

TEST_F(RegionSlots, NineSlotsThenTheOverflowSlot) {
  // Slots 1 to 9 are handed out in order; 0 is given only once they are all taken.
  for (i32 i = 1; i <= 9; ++i) EXPECT_EQ(qdNewRgn(), i);
  EXPECT_EQ(qdNewRgn(), 0);
  SetRect(0, Rect{0, 0, 5, 5});
  EXPECT_EQ(qdNewRgn(), 0);  // a new empty region in slot 0
  // (1, 1) was inside the rectangle slot 0 held before, so a miss shows that the slot was emptied
  // and not just handed out again.
  EXPECT_FALSE(qdPtInRgn(1, 1, 0));
  qdDisposeRgn(4);
  // A freed slot is used before the overflow slot, even though slot 0 is still held.
  EXPECT_EQ(qdNewRgn(), 4);
}

TEST_F(RegionSlots, ReplacingAHeldOverflowRegionIsLogged) {
  report_test::GameRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.OpenDataFolders());
  // Ten calls take slots 1 to 9 and then slot 0 for the first time, which must not be logged yet.
  for (i32 i = 0; i < 10; ++i) qdNewRgn();
  std::filesystem::path log = run.game() / "Temp" / "GenericMessage.txt";
  EXPECT_FALSE(std::filesystem::exists(log));  // slot 0 was free the first time
  // The eleventh call finds slot 0 held and replaces its region; this is the call that writes the
  // log line.
  EXPECT_EQ(qdNewRgn(), 0);
  std::string text = tqvm_test::ReadFile(log);
  EXPECT_NE(text.find("slot 0 replaced while still held"), std::string::npos) << text;
}

TEST_F(RegionSlots, EmptyIntersectionGivesNoSlotAndTakesNone) {
  i32 a = qdNewRgn(), b = qdNewRgn();
  SetRect(a, Rect{0, 0, 4, 4});
  SetRect(b, Rect{4, 0, 8, 4});
  // The regions meet at x = 4 without sharing a pixel, because the right side is exclusive.
  EXPECT_EQ(qdSectRgn(a, b), kNoRegion);
  EXPECT_EQ(qdNewRgn(), 3);  // the slot tried for the intersection is free again
  SetRect(b, Rect{2, 1, 8, 3});
  i32 both = qdSectRgn(a, b);
  // Slot 3 is held by the check above, so the intersection gets 4. It covers (2, 1, 4, 3), which
  // puts (4, 2) just right of it and (2, 0) just above it.
  ASSERT_EQ(both, 4);
  EXPECT_TRUE(qdPtInRgn(3, 2, both));
  EXPECT_FALSE(qdPtInRgn(4, 2, both));
  EXPECT_FALSE(qdPtInRgn(2, 0, both));
}

// With every slot taken, an empty intersection must not cost the overflow slot its region.
TEST_F(RegionSlots, EmptyIntersectionLeavesTheOverflowSlotAlone) {
  // Takes every slot including 0, so the intersection below finds no free slot to work in.
  for (i32 i = 0; i < kRegionSlots; ++i) qdNewRgn();
  SetRect(0, Rect{0, 0, 2, 2});
  SetRect(1, Rect{0, 0, 4, 4});
  SetRect(2, Rect{5, 5, 8, 8});
  EXPECT_EQ(qdSectRgn(1, 2), kNoRegion);
  // (1, 1) lies in the rectangle given to slot 0 above, so a hit shows that the region survived.
  EXPECT_TRUE(qdPtInRgn(1, 1, 0));
}

// A slot from a failed intersection goes on to other calls: none of them may touch a
// region or read outside the table.
TEST_F(RegionSlots, NoRegionIsIgnoredByEveryOperation) {
  i32 a = qdNewRgn();
  SetRect(a, Rect{0, 0, 4, 4});
  // The value for no region, the first number past the table, and a negative one.
  for (i32 bad : {kNoRegion, kRegionSlots, -7}) {
    SCOPED_TRACE(bad);
    qdCopyRgn(bad, a);
    qdCopyRgn(a, bad);
    // Here a is the target as well, so a result written in spite of the bad operand would show in
    // the checks after the loop.
    qdDiffRgn(a, bad, a);
    qdDiffRgn(a, a, bad);
    qdOffsetRgn(bad, 1, 1);
    qdSetEmptyRgn(bad);
    qdDisposeRgn(bad);
    // No recording is open at this point, so the close has to cope with both a bad slot and
    // nothing to close.
    qdCloseRgn(bad);
    EXPECT_EQ(qdSectRgn(a, bad), kNoRegion);
    EXPECT_FALSE(qdPtInRgn(0, 0, bad));
    Rect r{0, 0, 2, 2};
    EXPECT_FALSE(qdRectInRgn(&r, bad));
    EXPECT_EQ(qdRegionHandle(bad), nullptr);
    Canvas canvas(2, 2);
    qdSetClipRegion(canvas.dc(), bad);
    EXPECT_FALSE(canvas.dc()->clipped);
  }
  // After all three rounds a is still (0, 0, 4, 4): (3, 3) is its last pixel and (4, 3) the first
  // one outside.
  EXPECT_TRUE(qdPtInRgn(3, 3, a));
  EXPECT_FALSE(qdPtInRgn(4, 3, a));
}

TEST_F(RegionSlots, ArithmeticOnSlots) {
  i32 a = qdNewRgn(), b = qdNewRgn(), c = qdNewRgn();
  SetRect(a, Rect{0, 0, 6, 6});
  SetRect(b, Rect{2, 2, 4, 4});
  // The third slot is the target: c becomes a without b, a ring around the hole (2, 2, 4, 4).
  qdDiffRgn(a, b, c);
  EXPECT_TRUE(qdPtInRgn(1, 1, c));
  EXPECT_FALSE(qdPtInRgn(2, 2, c));
  Rect hole{2, 2, 4, 4};
  EXPECT_FALSE(qdRectInRgn(&hole, c));
  // The ring now starts at x = 10, so (12, 1) holds what was at (2, 1), and (1, 1) lies left of
  // it.
  qdOffsetRgn(c, 10, 0);
  EXPECT_TRUE(qdPtInRgn(12, 1, c));
  EXPECT_FALSE(qdPtInRgn(1, 1, c));
  // The source comes first: a shrinks to b's (2, 2, 4, 4).
  qdCopyRgn(b, a);
  EXPECT_FALSE(qdPtInRgn(1, 1, a));
  EXPECT_TRUE(qdPtInRgn(3, 3, a));
  qdSetEmptyRgn(a);
  EXPECT_FALSE(qdPtInRgn(3, 3, a));
  ASSERT_NE(qdRegionHandle(b), nullptr);
  // Emptying a, which was copied from b, leaves b with its one rectangle, so the two slots do not
  // share a region.
  EXPECT_EQ(qdRegionHandle(b)->rects.size(), 1u);
}

TEST_F(RegionSlots, RecordedPolygonStartsAtThePenAndMovesIt) {
  Canvas canvas(2, 2);
  sys::DrawContext* dc = canvas.dc();
  sys::draw_move_to(dc, 1, 0);
  i32 slot = qdNewRgn();
  qdOpenRgn(dc);
  EXPECT_TRUE(qdIsRecordingRegion());
  // The count is already 2 after the first line, because the pen position (1, 0) was recorded as
  // the starting point.
  EXPECT_EQ(qdRecordLineTo(5, 0), 2);
  EXPECT_EQ(qdRecordLineTo(5, 3), 3);
  EXPECT_EQ(qdRecordLineTo(1, 3), 4);
  EXPECT_EQ(dc->position.x, 1);
  EXPECT_EQ(dc->position.y, 3);
  // Closing joins (1, 3) back to the start (1, 0). The four corners make an upright rectangle, so
  // the region comes out as a single one.
  qdCloseRgn(slot);
  EXPECT_FALSE(qdIsRecordingRegion());
  const sys::Region* r = qdRegionHandle(slot);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->rects.size(), 1u);
  EXPECT_TRUE(RectIs(r->rects[0], 1, 0, 5, 3));
}

TEST_F(RegionSlots, RecorderHoldsItsBound) {
  i32 slot = qdNewRgn();
  qdOpenRgn(nullptr);
  i32 count = 0;
  // Runs 50 calls past the limit; the count returned by the last call shows that it stopped there.
  // A full recorder must still close normally.
  for (i32 i = 0; i < kMaxRecordedPoints + 50; ++i) count = qdRecordLineTo(i % 7, i % 5);
  EXPECT_EQ(count, kMaxRecordedPoints);
  qdCloseRgn(slot);
  EXPECT_FALSE(qdIsRecordingRegion());
}

TEST_F(RegionSlots, FrameOvalRecordsTheEllipseOneLarger) {
  i32 slot = qdNewRgn();
  Canvas canvas(6, 6);
  qdOpenRgn(canvas.dc());
  Rect r{0, 0, 3, 3};
  // While a recording is open the frame goes into the recorder, and the canvas stays without ink.
  qdFrameOval(canvas.dc(), &r, 1, 1);
  qdCloseRgn(slot);
  EXPECT_EQ(canvas.picture(kInk), rows({"......", "......", "......", "......", "......",
                                        "......"}));  // recorded, not drawn
  // The circle of (0, 0, 4, 4).
  EXPECT_FALSE(qdPtInRgn(0, 0, slot));
  EXPECT_TRUE(qdPtInRgn(1, 0, slot));
  // (3, 1) lies in column 3 and (2, 3) in row 3, both outside the given (0, 0, 3, 3), so they show
  // the enlargement.
  EXPECT_TRUE(qdPtInRgn(3, 1, slot));
  EXPECT_TRUE(qdPtInRgn(2, 3, slot));
  EXPECT_FALSE(qdPtInRgn(3, 3, slot));
}

TEST_F(RegionSlots, ClosingWithNothingRecordedEndsTheRecording) {
  i32 slot = qdNewRgn();
  SetRect(slot, Rect{0, 0, 3, 3});
  qdOpenRgn(nullptr);
  qdCloseRgn(slot);
  EXPECT_FALSE(qdIsRecordingRegion());
  EXPECT_TRUE(qdPtInRgn(2, 2, slot));  // the slot keeps its region
  Canvas canvas(4, 4);
  canvas.dc()->brush = sys::Brush{false, kInk};
  Rect r{0, 0, 4, 4};
  // With the recording over, the same call draws again, and within its rectangle this time: the
  // ring reaches column 3 and row 3 of (0, 0, 4, 4) and no further.
  qdFrameOval(canvas.dc(), &r, 1, 1);
  EXPECT_EQ(canvas.picture(kInk), rows({".##.", "#..#", "#..#", ".##."}));
}

TEST_F(RegionSlots, ClipToASlot) {
  i32 slot = qdNewRgn();
  SetRect(slot, Rect{1, 0, 3, 2});
  Canvas canvas(4, 2);
  qdSetClipRegion(canvas.dc(), slot);
  // The fill covers the whole canvas, so the blank columns 0 and 3 are the work of the clip alone.
  sys::draw_fill_rect(canvas.dc(), Rect{0, 0, 4, 2}, kInk);
  qdClearClipRegion(canvas.dc());
  EXPECT_FALSE(canvas.dc()->clipped);
  EXPECT_EQ(canvas.picture(kInk), rows({".##.", ".##."}));
}

// ---------------------------------------------------------------------------
// Shapes

TEST(ShapeDrawing, FrameOfOnePixelSetsOnlyThatPixel) {
  Canvas canvas(3, 3);
  sys::DrawContext* dc = canvas.dc();
  dc->pen.colour = kInk;
  // The pen is parked away from the rectangle, so a frame that failed to restore the position
  // would be noticed.
  sys::draw_move_to(dc, 2, 1);
  Rect r{0, 0, 1, 1};
  qdFrameRect(dc, &r);
  EXPECT_EQ(canvas.picture(kInk), rows({"#..", "...", "..."}));
  EXPECT_EQ(dc->position.x, 2);  // the pen goes back where it was
  EXPECT_EQ(dc->position.y, 1);
  EXPECT_TRUE(canvas.guards_intact());
}

TEST(ShapeDrawing, FrameRunsAlongTheInsideOfRightAndBottom) {
  Canvas canvas(6, 5);
  sys::DrawContext* dc = canvas.dc();
  dc->pen.colour = kInk;
  Rect r{1, 1, 5, 4};
  qdFrameRect(dc, &r);
  // Right and bottom are exclusive, so the lines run along column 5 - 1 = 4 and row 4 - 1 = 3.
  EXPECT_EQ(canvas.picture(kInk), rows({"......", ".####.", ".#..#.", ".####.", "......"}));
}

TEST(ShapeDrawing, PaintAndInvert) {
  Canvas canvas(4, 2);
  sys::DrawContext* dc = canvas.dc();
  dc->brush = sys::Brush{false, kInk};
  Rect r{1, 0, 3, 2};
  qdPaintRect(dc, &r);
  Rect right{2, 0, 4, 1};
  // The inverted rectangle overlaps the painted one only at (2, 0), which turns from ink to 'i'.
  // (3, 0) was never painted and turns from the canvas's own mark to 'm'.
  qdInvertRect(dc, &right);
  EXPECT_EQ(canvas.picture({{kInk, '#'}, {u16(~kInk), 'i'}, {u16(~draw_test::kMark), 'm'}}),
            rows({".#im", ".##."}));
}

TEST(ShapeDrawing, FillPatternTilesOnMultiplesOfItsSize) {
  std::vector<u16> cells = {1, 2};
  sys::Pixels pattern{cells.data(), 4, 2, 1};
  Canvas canvas(5, 1);
  Rect r{1, 0, 4, 1};
  // Tiles count from x = 0 of the canvas, not from the rectangle: pixel 1 takes cell 1 % 2 = 1,
  // hence "bab". Counted from the rectangle it would be "aba".
  qdFillPattern(canvas.dc(), &r, &pattern);
  // A null pattern draws nothing, so the picture stays as the first call left it.
  qdFillPattern(canvas.dc(), &r, nullptr);
  EXPECT_EQ(canvas.picture({{1, 'a'}, {2, 'b'}}), rows({".bab."}));
}

struct ArcCase {
  const char* name;
  // Degrees clockwise from the top. arc is the length of the slice and not its end: 90, 90 runs
  // from 90 to 180.
  i32 start, arc;
  const char* picture;  // 10 rows of 10
  friend void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }
};

class PaintArc : public ::testing::TestWithParam<ArcCase> {};

// The circle of (0, 0, 10, 10) has its centre on pixel corners, so quadrants split
// cleanly; its rows are 4, 8, 8, 10, 10, 10, 10, 8, 8, 4 pixels wide.
TEST_P(PaintArc, FillsTheSliceClockwiseFromTheStart) {
  const ArcCase& c = GetParam();
  Canvas canvas(10, 10);
  sys::DrawContext* dc = canvas.dc();
  dc->brush = sys::Brush{false, kInk};
  dc->pen = sys::Pen{false, 1, kInk};  // the port draws both in its fore colour
  Rect r{0, 0, 10, 10};
  qdPaintArc(dc, &r, c.start, c.arc);
  EXPECT_EQ(canvas.picture(kInk), c.picture);
}

// The slice from 270 over 180 degrees ends at 450, which is 90, so it joins the upper left and
// upper right quadrants. With an arc of 0 not even the radius at 45 degrees may leave a pixel.
const ArcCase kArcs[] = {
    {"ZeroToNinetyIsTheUpperRight", 0, 90,
     ".....##...\n"
     ".....####.\n"
     ".....####.\n"
     ".....#####\n"
     ".....#####\n"
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"},
    {"NinetyToOneEightyIsTheLowerRight", 90, 90,
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"
     ".....#####\n"
     ".....#####\n"
     ".....####.\n"
     ".....####.\n"
     ".....##...\n"},
    {"WrapsPastAFullTurn", 270, 180,
     "...####...\n"
     ".########.\n"
     ".########.\n"
     "##########\n"
     "##########\n"
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"},
    {"NoArcDrawsNothing", 45, 0,
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"
     "..........\n"},
};

INSTANTIATE_TEST_SUITE_P(Shapes, PaintArc, ::testing::ValuesIn(kArcs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
