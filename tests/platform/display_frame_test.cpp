// The headless back end's `frame` line: the primary as a PNG of its size, each 5- or
// 6-bit channel widened to 8 bits by repeating its top bits.
#include "platform/headless/script.h"
#include "platform/headless_fixture.h"
#include "support/png_image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace {

using namespace platform_test;
using sys::u16;

// These tests run a script whose frame line saves the primary as a PNG, and compare the file and
// the trace with what was drawn. The picture test writes raw 16-bit pixels into a locked surface,
// unlocks it, pumps past the line's time and reads the file back. The others cover a missing
// screen, escaping in the trace and the parsing of the line. Display and environment are shared by
// the process, so tests close the display before they start.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
// Lets a failed comparison print the colour values.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

Rgb PixelAt(const tqvm_test::Image& image, int x, int y) {
  const sys::u8* p = image.At(x, y);
  return {p[0], p[1], p[2]};
}

// The pixels and their results go in the order top left, top right, bottom left, bottom right.
struct FrameCase {
  const char* name;
  const char* pixels;  // TQVM_PIXELS
  // Four pixels of the picture and what they become, worked out by hand.
  u16 in[4];
  Rgb out[4];
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class Frame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(Frame, TheFrameIsThePrimaryWidened) {
  const FrameCase& c = GetParam();
  sys::display_close();
  // Both variables are set before display_open, so the display starts with the pixel format under
  // test.
  setenv("TQVM_PIXELS", c.pixels, 1);
  setenv("TQVM_MODES", "800x600", 1);
  TempDir out("frame");
  const fs::path png = out.path() / "shot.png";
  // The frame is due at 5, so the surface can be filled first and the later Pump(20) goes past it.
  Headless h("wait 5\nframe " + png.string() + "\n");
  ASSERT_TRUE(sys::display_open());
  ASSERT_EQ(sys::set_display_mode(800, 600), sys::dderr::Ok);
  sys::Surface* primary = nullptr;
  ASSERT_EQ(sys::create_primary_surface(&primary), sys::dderr::Ok);
  sys::Pixels p;
  ASSERT_EQ(sys::lock_surface(primary, &p), sys::dderr::Ok);
  // The four pixels at the corners; the pitch is wider than the row.
  auto at = [&](int x, int y) -> u16& {
    // The pitch counts bytes, so the row is found on a byte pointer before the cast; x then counts
    // 16-bit pixels.
    return reinterpret_cast<u16*>(reinterpret_cast<unsigned char*>(p.data) + y * p.pitch)[x];
  };
  at(0, 0) = c.in[0];
  at(799, 0) = c.in[1];
  at(0, 599) = c.in[2];
  at(799, 599) = c.in[3];
  // The writing ends before the pump runs the frame line that reads the surface.
  sys::unlock_surface(primary);
  h.Pump(20);

  tqvm_test::Image got;
  ASSERT_TRUE(tqvm_test::ReadPng(png, &got));
  ASSERT_EQ(got.width, 800);
  ASSERT_EQ(got.height, 600);
  EXPECT_EQ(PixelAt(got, 0, 0), c.out[0]);
  EXPECT_EQ(PixelAt(got, 799, 0), c.out[1]);
  EXPECT_EQ(PixelAt(got, 0, 599), c.out[2]);
  EXPECT_EQ(PixelAt(got, 799, 599), c.out[3]);
  // A neighbour that was not written: a new primary is black, and the corner pixel has not spilled
  // into it.
  EXPECT_EQ(PixelAt(got, 1, 0), (Rgb{0, 0, 0}));
  const std::string line = "frame file=\"" + png.string() + "\" width=800 height=600";
  const std::vector<std::string> trace = h.TraceLines();
  // The trace can hold other lines too, so this one is searched for.
  EXPECT_NE(std::find(trace.begin(), trace.end(), line), trace.end());

  sys::release_surface(primary);
  sys::display_close();
  unsetenv("TQVM_PIXELS");
  unsetenv("TQVM_MODES");
}

// Widening 5 bits is v * 8 + v / 4, so 16 gives 128 + 4 = 132; for 6 bits it is v * 4 + v / 16, so
// 32 gives 128 + 2 = 130. 0x8401 splits into 16, 32 and 1 as 5-6-5, and 0x4210 into 16, 16 and 16
// as 5-5-5.
INSTANTIATE_TEST_SUITE_P(
    Formats, Frame,
    ::testing::Values(
        // 5-6-5: red 31 -> 255, green 63 -> 255, green 32 (100000) -> 130 (10000010),
        // red 16 (10000) -> 132 (10000100), blue 1 (00001) -> 8 (00001000).
        FrameCase{"Rgb565", "565",
                  {0xFFFF, 0xF800, 0x8401, 0x07E0},
                  {{255, 255, 255}, {255, 0, 0}, {132, 130, 8}, {0, 255, 0}}},
        // 5-5-5: red 16 -> 132, green 16 -> 132, blue 16 -> 132; 0x7FFF is white.
        FrameCase{"Rgb555", "555",
                  {0x7FFF, 0x7C00, 0x4210, 0x03E0},
                  {{255, 255, 255}, {255, 0, 0}, {132, 132, 132}, {0, 255, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With the display closed there is no primary to save: the trace gets a failed line in place of
// the size, and no file is left behind.
TEST(FrameLine, WithoutAScreenTheFrameFails) {
  sys::display_close();
  TempDir out("frame");
  const fs::path png = out.path() / "none.png";
  Headless h("frame " + png.string() + "\n");
  h.Pump(5);
  EXPECT_FALSE(fs::exists(png));
  const std::vector<std::string> trace = h.TraceLines();
  const std::string line = "frame file=\"" + png.string() + "\" failed";
  EXPECT_NE(std::find(trace.begin(), trace.end(), line), trace.end());
}

TEST(FrameLine, TheFileIsEscapedInTheTrace) {
  sys::display_close();
  TempDir out("frame");
  const std::string dir = out.path().string();
  // The script holds the name as a"b\c.png, without escapes of its own. The trace adds a backslash
  // before the quote and before the backslash.
  Headless h("frame " + dir + "/a\"b\\c.png\n");
  h.Pump(5);
  const std::vector<std::string> trace = h.TraceLines();
  const std::string line = "frame file=\"" + dir + "/a\\\"b\\\\c.png\" failed";
  EXPECT_NE(std::find(trace.begin(), trace.end(), line), trace.end()) << line;
}

TEST(FrameLine, TheLineTakesExactlyOneFileAndIsTimed) {
  sys::headless::Script script;
  int bad = 0;
  ASSERT_TRUE(sys::headless::parse_script("wait 7\nframe out.png\n", &script, &bad));
  // A wait makes no event itself; it moves the due time of what follows, here to 7.
  ASSERT_EQ(script.events.size(), 1u);
  EXPECT_EQ(script.events[0].kind, sys::headless::ScriptEvent::Kind::Frame);
  EXPECT_EQ(script.events[0].text, "out.png");
  EXPECT_EQ(script.events[0].due, 7u);
  for (const char* line : {"frame", "frame a.png b.png"}) {
    EXPECT_FALSE(sys::headless::parse_script(std::string("key a\n") + line + "\n", &script, &bad)) << line;
    EXPECT_EQ(bad, 2) << line;
  }
}

}  // namespace
