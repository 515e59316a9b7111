// Cursor records: which images make a cursor, the selected cursor and its trace.
#include "platform/platform.h"

#include "platform/headless_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using platform_test::Headless;

// A 4 x 3 image of black pixels.
struct Image {
  std::vector<sys::u16> pixels = std::vector<sys::u16>(12, 0);
  sys::Pixels view() {
    // The pitch is in bytes: 4 pixels of 2 bytes are 8. The view points into this Image's vector,
    // so the Image has to outlive it.
    return sys::Pixels{pixels.data(), 8, 4, 3};
  }
};

// One image and hot spot, with whether a cursor should come of it. The pitch is in bytes, the
// other sizes in pixels.
struct MakeCase {
  const char* name;
  int width, height, pitch, hotX, hotY;
  bool made;
};
void PrintTo(const MakeCase& c, std::ostream* out) { *out << c.name; }

class CreateCursor : public ::testing::TestWithParam<MakeCase> {};

TEST_P(CreateCursor, NeedsAnImageOfOneTo64PixelsASideWithTheHotSpotInside) {
  Headless h("", false);
  const MakeCase& c = GetParam();
  // Large enough for the biggest case on either side of the limit, so the refused sizes also
  // describe memory that exists.
  std::vector<sys::u16> pixels(65 * 65, 0);
  sys::Pixels image{pixels.data(), c.pitch, c.width, c.height};
  sys::Cursor cursor = sys::create_cursor(image, 0xF81F, c.hotX, c.hotY, "t");
  EXPECT_EQ(cursor != nullptr, c.made);
  // A refused image has no record to read, so its case ends here.
  if (!cursor) return;
  sys::CursorInfo info;
  ASSERT_TRUE(sys::cursor_info(cursor, &info));
  EXPECT_EQ(info.name, "t");
  EXPECT_EQ(info.width, c.width);
  EXPECT_EQ(info.height, c.height);
  EXPECT_EQ(info.hot_x, c.hotX);
  EXPECT_EQ(info.hot_y, c.hotY);
}

// The cases stand in pairs around each limit: 64 pixels pass and 65 fail, and a hot spot at 63 of
// 64 passes while one equal to the width fails. A row of 3 pixels needs 6 bytes, so a pitch of 10
// is padding, but 4 pixels need 8 and a pitch of 6 is refused.
INSTANTIATE_TEST_SUITE_P(
    Images, CreateCursor,
    ::testing::Values(MakeCase{"one_pixel", 1, 1, 2, 0, 0, true},
                      MakeCase{"hot_spot_in_the_far_corner", 64, 64, 128, 63, 63, true},
                      MakeCase{"rows_padded", 3, 2, 10, 2, 1, true},
                      MakeCase{"no_width", 0, 4, 8, 0, 0, false},
                      MakeCase{"no_height", 4, 0, 8, 0, 0, false},
                      MakeCase{"wider_than_64", 65, 4, 130, 0, 0, false},
                      MakeCase{"taller_than_64", 4, 65, 8, 0, 0, false},
                      MakeCase{"pitch_shorter_than_a_row", 4, 4, 6, 0, 0, false},
                      MakeCase{"hot_spot_at_the_width", 4, 3, 8, 4, 0, false},
                      MakeCase{"hot_spot_at_the_height", 4, 3, 8, 0, 3, false},
                      MakeCase{"hot_spot_left", 4, 3, 8, -1, 0, false},
                      MakeCase{"hot_spot_above", 4, 3, 8, 0, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cursors, TheSystemsCursorIsSelectedAtStartAndEachSelectionIsTraced) {
  Headless h("", false);
  Image image;
  sys::Cursor a = sys::create_cursor(image.view(), 0xF81F, 0, 0, "a");
  sys::Cursor b = sys::create_cursor(image.view(), 0xF81F, 1, 1, "b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(sys::current_cursor(), sys::system_cursor());
  EXPECT_EQ(sys::set_cursor(a), sys::system_cursor());
  EXPECT_EQ(sys::set_cursor(a), a);  // again: still a call, still traced
  EXPECT_EQ(sys::set_cursor(b), a);
  // Null is a valid selection meaning no cursor, and the next call returns it as the previous one.
  EXPECT_EQ(sys::set_cursor(nullptr), b);
  EXPECT_EQ(sys::set_cursor(sys::system_cursor()), nullptr);
  EXPECT_EQ(sys::current_cursor(), sys::system_cursor());
  // Five set_cursor calls give five lines. Creating cursors and asking for the current one add
  // none.
  EXPECT_EQ(h.TraceLines(), (std::vector<std::string>{"cursor a", "cursor a", "cursor b",
                                                      "cursor none", "cursor system"}));
}

TEST(Cursors, DestroyingLeavesTheSelectedAndTheSystemsCursorAlone) {
  Headless h("", false);
  Image image;
  sys::Cursor a = sys::create_cursor(image.view(), 0xF81F, 0, 0, "a");
  sys::Cursor b = sys::create_cursor(image.view(), 0xF81F, 0, 0, "b");
  sys::set_cursor(a);
  // The cursor is selected at this point, so the call must leave its record readable, as the
  // lookup below confirms.
  sys::destroy_cursor(a);
  sys::destroy_cursor(sys::system_cursor());
  sys::destroy_cursor(nullptr);
  sys::CursorInfo info;
  EXPECT_TRUE(sys::cursor_info(a, &info));
  EXPECT_EQ(info.name, "a");
  EXPECT_TRUE(sys::cursor_info(sys::system_cursor(), &info));
  EXPECT_EQ(info.name, "system");
  // This one is not selected, and destroying it must not disturb the selection.
  sys::destroy_cursor(b);
  EXPECT_EQ(sys::current_cursor(), a);
}

TEST(Cursors, ANewStartSelectsTheSystemsCursorAgain) {
  {
    // The inner scope ends the first run with its own cursor still selected, so the second run has
    // something to reset.
    Headless h("", false);
    Image image;
    sys::set_cursor(sys::create_cursor(image.view(), 0xF81F, 0, 0, "a"));
  }
  Headless h("", false);
  EXPECT_EQ(sys::current_cursor(), sys::system_cursor());
}

}  // namespace
