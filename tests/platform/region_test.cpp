// Regions: shapes, algebra and hit tests on small cases drawn by hand. The rectangle
// list is compared whole, since clip lists rely on its order and on its bands.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/platform.h"

namespace {

using sys::Combine;
using sys::Rect;
using sys::Region;

// Feeds small shapes to the region functions and compares the rectangle lists they return, element
// by element and in order, with expected lists. The parameterised suites read their cases from
// tables, so a new case is one more table row. Coordinates are half-open: right and bottom name
// the first column and row outside, so rectangles that share an edge have no pixel in common.
// Expected lists run top to bottom, then left to right; a result that covers the right pixels in
// another split or order still fails.
std::vector<Rect> R(std::initializer_list<Rect> rects) { return rects; }

::testing::AssertionResult SameRects(const Region& got, const std::vector<Rect>& want) {
  auto text = [](const std::vector<Rect>& rs) {
    std::string s;
    for (const Rect& r : rs)
      s += "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + "}";
    return s.empty() ? std::string("(empty)") : s;
  };
  // Sizes are compared first because the loop runs over want and would otherwise index past the
  // end of a shorter got.rects.
  bool same = got.rects.size() == want.size();
  for (size_t i = 0; same && i < want.size(); ++i) {
    const Rect &a = got.rects[i], &b = want[i];
    same = a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << text(got.rects) << " want " << text(want);
}

Region Of(std::initializer_list<Rect> rects) {
  Region out;
  // Each rectangle is merged into what has been built so far, so the result has the order that
  // union gives, not that of the arguments: {1,2,3,4} followed by {7,0,9,1} ends with the second
  // one first.
  for (const Rect& r : rects) out = sys::region_combine(out, sys::region_rect(r), Combine::Union);
  return out;
}

struct AlgebraCase {
  const char* name;
  std::vector<Rect> a, b;
  Combine how;
  std::vector<Rect> want;
  // GoogleTest finds this by argument lookup and prints the case name instead of the bytes of the
  // struct.
  friend void PrintTo(const AlgebraCase& c, std::ostream* os) { *os << c.name; }
};

class RegionAlgebra : public ::testing::TestWithParam<AlgebraCase> {};

TEST_P(RegionAlgebra, GivesTheMinimalSortedList) {
  const AlgebraCase& c = GetParam();
  Region a, b;
  // The lists go in as they stand, without the unions that Of makes, so a case can start from
  // input that is not minimal. UnionMergesBandsBackTogether needs this, or its two stacked
  // rectangles would already be one.
  for (const Rect& r : c.a) a.rects.push_back(r);
  for (const Rect& r : c.b) b.rects.push_back(r);
  EXPECT_TRUE(SameRects(sys::region_combine(a, b, c.how), c.want));
}

// A new band starts where the set of covered columns changes. In the first case the hole spans
// rows 2 to 4, so the bands above and below stay whole and the middle one splits into columns 0 to
// 2 and 4 to 6. Neighbouring bands with equal columns are joined, while UnionLShape keeps two
// because their widths differ.
const AlgebraCase kAlgebra[] = {
    {"DifferenceWithAHole", R({{0, 0, 6, 6}}), R({{2, 2, 4, 4}}), Combine::Difference,
     R({{0, 0, 6, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6}})},
    {"DifferenceCuttingAnEdge", R({{0, 0, 6, 4}}), R({{4, -1, 9, 9}}), Combine::Difference,
     R({{0, 0, 4, 4}})},
    {"DifferenceOfAllIsEmpty", R({{1, 1, 3, 3}}), R({{0, 0, 5, 5}}), Combine::Difference, R({})},
    {"IntersectionOfTouchingIsEmpty", R({{0, 0, 4, 4}}), R({{4, 0, 8, 4}}), Combine::Intersect,
     R({})},
    {"IntersectionOfApartIsEmpty", R({{0, 0, 2, 2}}), R({{5, 5, 7, 7}}), Combine::Intersect, R({})},
    {"IntersectionOfOverlap", R({{0, 0, 4, 4}}), R({{2, 1, 6, 3}}), Combine::Intersect,
     R({{2, 1, 4, 3}})},
    {"UnionSideBySideIsOneRect", R({{0, 0, 4, 4}}), R({{4, 0, 8, 4}}), Combine::Union,
     R({{0, 0, 8, 4}})},
    {"UnionStackedIsOneRect", R({{0, 0, 4, 2}}), R({{0, 2, 4, 4}}), Combine::Union,
     R({{0, 0, 4, 4}})},
    {"UnionLShape", R({{0, 0, 4, 2}}), R({{0, 2, 2, 4}}), Combine::Union,
     R({{0, 0, 4, 2}, {0, 2, 2, 4}})},
    {"UnionOverlap", R({{0, 0, 4, 4}}), R({{2, 2, 6, 6}}), Combine::Union,
     R({{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}})},
    {"UnionSortsByRowThenColumn", R({{5, 0, 7, 2}}), R({{0, 0, 2, 2}}), Combine::Union,
     R({{0, 0, 2, 2}, {5, 0, 7, 2}})},
    {"UnionMergesBandsBackTogether", R({{0, 0, 4, 2}, {0, 2, 4, 4}}), R({{0, 4, 4, 6}}),
     Combine::Union, R({{0, 0, 4, 6}})},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Regions, RegionAlgebra, ::testing::ValuesIn(kAlgebra),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegionShapes, EmptyRectangleGivesEmptyRegion) {
  EXPECT_TRUE(sys::region_empty(sys::region_rect(Rect{3, 3, 3, 8})));
  // Right is less than left here (2 < 5): a reversed rectangle counts as empty and is not turned
  // round.
  EXPECT_TRUE(sys::region_empty(sys::region_rect(Rect{5, 1, 2, 4})));
  EXPECT_TRUE(sys::region_empty(sys::region_ellipse(Rect{0, 0, 0, 4})));
}

TEST(RegionShapes, EllipseHoldsThePixelsWhoseCentresAreInside) {
  // Circle in (0, 0, 4, 4): centres (x + 0.5, y + 0.5) within 2 of (2, 2).
  EXPECT_TRUE(SameRects(sys::region_ellipse(Rect{0, 0, 4, 4}),
                        R({{1, 0, 3, 1}, {0, 1, 4, 3}, {1, 3, 3, 4}})));
  // (x - 3)^2 / 9 + (y - 2)^2 / 4 <= 1 for the centres.
  EXPECT_TRUE(SameRects(sys::region_ellipse(Rect{10, 20, 16, 24}),
                        R({{11, 20, 15, 21}, {10, 21, 16, 23}, {11, 23, 15, 24}})));
}

TEST(RegionShapes, PolygonTriangleLeavesItsSlantedEdgeOut) {
  // Centres strictly left of x + y = 4.
  const sys::DrawPoint triangle[] = {{0, 0}, {4, 0}, {0, 4}};
  // Row 0 stops before column 3 because that centre, (3.5, 0.5), sums to exactly 4 and lies on the
  // edge. Row 3 is empty for the same reason: its first centre is (0.5, 3.5).
  EXPECT_TRUE(SameRects(sys::region_polygon(triangle, 3),
                        R({{0, 0, 3, 1}, {0, 1, 2, 2}, {0, 2, 1, 3}})));
}

TEST(RegionShapes, PolygonFillsByWinding) {
  // The square traced twice: winding 2 everywhere, which an odd-even fill would leave empty.
  const sys::DrawPoint twice[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4},
                                  {0, 0}, {4, 0}, {4, 4}, {0, 4}};
  EXPECT_TRUE(SameRects(sys::region_polygon(twice, 8), R({{0, 0, 4, 4}})));
  // Two squares joined through a corner point, traced in the same turn: both filled.
  const sys::DrawPoint bow[] = {{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}};
  EXPECT_TRUE(SameRects(sys::region_polygon(bow, 8), R({{0, 0, 2, 2}, {2, 2, 4, 4}})));
}

TEST(RegionShapes, PolygonOfFewerThanThreePointsIsEmpty) {
  const sys::DrawPoint two[] = {{0, 0}, {5, 5}};
  EXPECT_TRUE(sys::region_empty(sys::region_polygon(two, 2)));
  // The count would be enough here, so the null pointer alone has to give the empty region.
  EXPECT_TRUE(sys::region_empty(sys::region_polygon(nullptr, 4)));
}

struct PieCase {
  const char* name;
  // Each point only sets the direction of a ray from the centre of the ellipse. Its distance does
  // not count, so (4, 2) and (9, 2) are the same ray in the last case.
  sys::DrawPoint from, to;
  std::vector<Rect> want;
  friend void PrintTo(const PieCase& c, std::ostream* os) { *os << c.name; }
};

class RegionPie : public ::testing::TestWithParam<PieCase> {};

// The circle in (0, 0, 4, 4) is {1,0,3,1},{0,1,4,3},{1,3,3,4}; its centre (2, 2) lies on
// pixel corners, so each quadrant is whole.
TEST_P(RegionPie, SweepsCounterClockwiseFromTheFirstRay) {
  const PieCase& c = GetParam();
  EXPECT_TRUE(SameRects(sys::region_pie(Rect{0, 0, 4, 4}, c.from, c.to), c.want));
}

// With y growing downward, (2, 0) is north of the centre and (4, 2) is east. East to north is a
// quarter turn, and swapping the points gives the other three quarters. Equal rays mean a full
// turn, not an empty one.
const PieCase kPies[] = {
    {"EastToNorthIsUpperRight", {4, 2}, {2, 0}, R({{2, 0, 3, 1}, {2, 1, 4, 2}})},
    {"NorthToEastIsAllButUpperRight", {2, 0}, {4, 2},
     R({{1, 0, 2, 1}, {0, 1, 2, 2}, {0, 2, 4, 3}, {1, 3, 3, 4}})},
    {"WestToEastIsTheLowerHalf", {0, 2}, {4, 2}, R({{0, 2, 4, 3}, {1, 3, 3, 4}})},
    {"SameRayIsTheWholeEllipse", {4, 2}, {9, 2}, R({{1, 0, 3, 1}, {0, 1, 4, 3}, {1, 3, 3, 4}})},
};

INSTANTIATE_TEST_SUITE_P(Regions, RegionPie, ::testing::ValuesIn(kPies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegionFrame, IsTheBorderOfTheGivenThickness) {
  Region square = sys::region_rect(Rect{0, 0, 5, 5});
  EXPECT_TRUE(SameRects(sys::region_frame(square, 1, 1),
                        R({{0, 0, 5, 1}, {0, 1, 1, 4}, {4, 1, 5, 4}, {0, 4, 5, 5}})));
  // The first thickness is for the left and right sides, the second for top and bottom: 2 and 1
  // leave a hole of column 2 in rows 1 to 3.
  EXPECT_TRUE(SameRects(sys::region_frame(square, 2, 1),
                        R({{0, 0, 5, 1}, {0, 1, 2, 4}, {3, 1, 5, 4}, {0, 4, 5, 5}})));
  // Too thick to leave an inside: all of it.
  EXPECT_TRUE(SameRects(sys::region_frame(square, 3, 3), R({{0, 0, 5, 5}})));
}

TEST(RegionQueries, HitTestsTreatRightAndBottomAsOutside) {
  Region ring = sys::region_combine(sys::region_rect(Rect{0, 0, 6, 6}),
                                    sys::region_rect(Rect{2, 2, 4, 4}), Combine::Difference);
  EXPECT_TRUE(sys::region_contains(ring, 0, 0));
  EXPECT_TRUE(sys::region_contains(ring, 5, 5));
  EXPECT_FALSE(sys::region_contains(ring, 6, 0));
  EXPECT_FALSE(sys::region_contains(ring, 0, 6));
  EXPECT_FALSE(sys::region_contains(ring, 2, 2));  // in the hole
  EXPECT_TRUE(sys::region_contains(ring, 4, 3));   // just past the hole
  EXPECT_FALSE(sys::region_touches(ring, Rect{2, 2, 4, 4}));  // the hole itself
  // Column 3 is in the hole and column 4 in the ring; one shared pixel is enough.
  EXPECT_TRUE(sys::region_touches(ring, Rect{3, 3, 5, 4}));
  EXPECT_FALSE(sys::region_touches(ring, Rect{6, 0, 9, 9}));  // meets only the edge
  EXPECT_FALSE(sys::region_touches(ring, Rect{1, 1, 1, 5}));  // empty rectangle
}

TEST(RegionQueries, BoundsAndOffset) {
  Region two = Of({{1, 2, 3, 4}, {7, 0, 9, 1}});
  Rect b = sys::region_bounds(two);
  EXPECT_EQ(b.left, 1);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.right, 9);
  EXPECT_EQ(b.bottom, 4);
  sys::region_offset(&two, -1, 10);
  EXPECT_TRUE(SameRects(two, R({{6, 10, 8, 11}, {0, 12, 2, 14}})));
  Rect none = sys::region_bounds(Region{});
  EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);
}

}  // namespace
