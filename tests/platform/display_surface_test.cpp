// The virtual display in this process: modes from the environment, surfaces with a
// pitch of their own, same-size copies opaque and keyed, stretched and clipped copies,
// and how the picture sits in a window.
#include "platform/platform.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using sys::Rect;
using sys::Surface;
using sys::u16;

using Env = tqvm_test::ScopedEnv;

// 5-6-5 and 5-5-5 colours of the test pictures.
struct Format {
  const char* name;
  const char* pixels;  // TQVM_PIXELS
  // These values are written into pixels as they stand and read back the same way, so no
  // conversion between formats enters the comparisons.
  u16 white, red, blue, black;
};
void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

// White is 0xFFFF in 5-6-5 but 0x7FFF in 5-5-5, where the top bit stays clear; blue is the low
// five bits in both. Each test of the Surfaces fixture runs once per entry.
const Format kFormats[] = {
    {"Rgb565", "565", 0xFFFF, 0xF800, 0x001F, 0x0000},
    {"Rgb555", "555", 0x7FFF, 0x7C00, 0x001F, 0x0000},
};

// The pitch is in bytes, so the row is found on a byte pointer and the column is then counted in
// 16-bit pixels: with a pitch of 16, pixel (2, 1) starts at byte 1 * 16 + 2 * 2 = 20. Neither
// coordinate is checked, so callers stay inside the locked width and height.
u16 At(const sys::Pixels& p, int x, int y) {
  return reinterpret_cast<const u16*>(reinterpret_cast<const unsigned char*>(p.data) + y * p.pitch)[x];
}
void Put(const sys::Pixels& p, int x, int y, u16 v) {
  reinterpret_cast<u16*>(reinterpret_cast<unsigned char*>(p.data) + y * p.pitch)[x] = v;
}

// Opens the display in the format under test and remembers the surfaces a test makes, so TearDown
// can release them even when a fatal assertion ends the test body early.
class Surfaces : public ::testing::TestWithParam<Format> {
 protected:
  void SetUp() override {
    // An earlier test may have left the display open; closing it first makes display_open below
    // start with TQVM_PIXELS already set.
    sys::display_close();
    // Held by pointer because the value comes from the parameter. The setting lasts until the
    // fixture is destroyed, which is after TearDown has closed the display.
    env_ = std::make_unique<Env>("TQVM_PIXELS", GetParam().pixels);
    ASSERT_TRUE(sys::display_open());
  }
  void TearDown() override {
    // Surfaces go before the display they were made on. Since this releases whatever Make
    // returned, a test must not release those surfaces itself.
    for (Surface* s : made_) sys::release_surface(s);
    sys::display_close();
  }
  Surface* Make(int w, int h) {
    Surface* s = nullptr;
    // EXPECT rather than ASSERT, because a fatal GoogleTest assertion cannot be used in a function
    // that returns a value.
    EXPECT_EQ(sys::create_surface(w, h, &s), sys::dderr::Ok);
    made_.push_back(s);
    return s;
  }
  // Fills every pixel with `v` (rows through the pitch).
  void Fill(Surface* s, u16 v) {
    sys::Pixels p;
    // The lock supplies the address, pitch and size that Put needs, and it has to be given back: a
    // surface still locked answers copies and further locks with SurfaceBusy.
    ASSERT_EQ(sys::lock_surface(s, &p), sys::dderr::Ok);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) Put(p, x, y, v);
    sys::unlock_surface(s);
  }
  // Reads the whole row, not just the columns a copy should reach, so the comparisons also catch
  // pixels written to the left or right of the target.
  std::vector<u16> Row(Surface* s, int y) {
    sys::Pixels p;
    EXPECT_EQ(sys::lock_surface(s, &p), sys::dderr::Ok);
    std::vector<u16> row;
    for (int x = 0; x < p.width; ++x) row.push_back(At(p, x, y));
    sys::unlock_surface(s);
    return row;
  }
  // The 4 x 1 source: white (the key), red, white, blue.
  Surface* Source() {
    const Format& f = GetParam();
    Surface* s = Make(4, 1);
    // The key is set on the source, yet it matters only to a blit_fast that asks for a keyed copy;
    // the other copies take white like any colour.
    sys::set_color_key(s, f.white);
    sys::Pixels p;
    EXPECT_EQ(sys::lock_surface(s, &p), sys::dderr::Ok);
    Put(p, 0, 0, f.white);
    Put(p, 1, 0, f.red);
    Put(p, 2, 0, f.white);
    Put(p, 3, 0, f.blue);
    sys::unlock_surface(s);
    return s;
  }

  std::unique_ptr<Env> env_;
  std::vector<Surface*> made_;
};

TEST_P(Surfaces, TheMasksAreTheFormatsAsked) {
  const sys::PixelMasks m = sys::display_masks();
  // White with its top bit clear tells the 5-5-5 case. In either format the masks add up to white:
  // 0x7C00 + 0x03E0 + 0x001F = 0x7FFF, and 0xF800 + 0x07E0 + 0x001F = 0xFFFF.
  if (GetParam().white == 0x7FFF) {
    EXPECT_EQ(m.red, 0x7C00u);
    EXPECT_EQ(m.green, 0x03E0u);
  } else {
    EXPECT_EQ(m.red, 0xF800u);
    EXPECT_EQ(m.green, 0x07E0u);
  }
  EXPECT_EQ(m.blue, 0x001Fu);
}

TEST_P(Surfaces, RowsAreWiderThanTheirPixels) {
  Surface* s = Make(5, 3);
  sys::i32 pitch = 0, w = 0, h = 0;
  ASSERT_EQ(sys::surface_desc(s, &pitch, &w, &h), sys::dderr::Ok);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  // Five pixels fill 10 bytes, so the pitch must exceed 10; rows that were packed tight would hide
  // code that steps by the width instead of the pitch.
  EXPECT_GT(pitch, 2 * w);
}

TEST_P(Surfaces, KeyedCopySkipsTheKeyOpaqueCopiesAll) {
  const Format& f = GetParam();
  Surface* src = Source();
  Surface* keyed = Make(6, 2);
  Surface* opaque = Make(6, 2);
  Fill(keyed, f.black);
  Fill(opaque, f.black);
  // The four source pixels land on columns 1 to 4 of row 1. The keyed copy leaves columns 1 and 3
  // black, where the source is white.
  ASSERT_EQ(sys::blit_fast(keyed, 1, 1, src, Rect{0, 0, 4, 1}, true), sys::dderr::Ok);
  ASSERT_EQ(sys::blit_fast(opaque, 1, 1, src, Rect{0, 0, 4, 1}, false), sys::dderr::Ok);
  const u16 k = f.black;
  EXPECT_EQ(Row(keyed, 1), (std::vector<u16>{k, k, f.red, k, f.blue, k}));
  EXPECT_EQ(Row(opaque, 1), (std::vector<u16>{k, f.white, f.red, f.white, f.blue, k}));
  EXPECT_EQ(Row(keyed, 0), std::vector<u16>(6, k));
}

TEST_P(Surfaces, ACopyOntoAClippedSurfaceKeepsInsideTheClipAndKnowsNoKey) {
  const Format& f = GetParam();
  Surface* src = Source();
  Surface* dest = Make(6, 1);
  Fill(dest, f.black);
  // Right edges are exclusive, so the pieces cover columns 0 to 1 and 3 to 5. The copy to columns
  // 1 to 4 then loses only its red pixel, at column 2.
  ASSERT_EQ(sys::set_clip_list(dest, {Rect{0, 0, 2, 1}, Rect{3, 0, 6, 1}}), sys::dderr::Ok);
  ASSERT_EQ(sys::blit(dest, Rect{1, 0, 5, 1}, src, Rect{0, 0, 4, 1}), sys::dderr::Ok);
  // Column 2 lies outside the clip; the white pixels are copied like any other.
  const u16 k = f.black;
  EXPECT_EQ(Row(dest, 0), (std::vector<u16>{k, f.white, k, f.white, f.blue, k}));
  // An empty list removes the clip instead of clipping everything away, so the same copy now also
  // writes red at column 2.
  ASSERT_EQ(sys::set_clip_list(dest, {}), sys::dderr::Ok);
  EXPECT_FALSE(sys::has_clip_list(dest));
  ASSERT_EQ(sys::blit(dest, Rect{1, 0, 5, 1}, src, Rect{0, 0, 4, 1}), sys::dderr::Ok);
  EXPECT_EQ(Row(dest, 0), (std::vector<u16>{k, f.white, f.red, f.white, f.blue, k}));
}

TEST_P(Surfaces, AStretchedCopyRepeatsEachPixel) {
  Surface* src = Make(2, 2);
  sys::Pixels p;
  ASSERT_EQ(sys::lock_surface(src, &p), sys::dderr::Ok);
  Put(p, 0, 0, 1);
  Put(p, 1, 0, 2);
  Put(p, 0, 1, 3);
  Put(p, 1, 1, 4);
  sys::unlock_surface(src);
  Surface* dest = Make(4, 4);
  // Each destination pixel takes source pixel d * 2 / 4 on both axes, so 0 and 1 read source 0,
  // while 2 and 3 read source 1.
  ASSERT_EQ(sys::blit(dest, Rect{0, 0, 4, 4}, src, Rect{0, 0, 2, 2}), sys::dderr::Ok);
  EXPECT_EQ(Row(dest, 0), (std::vector<u16>{1, 1, 2, 2}));
  EXPECT_EQ(Row(dest, 1), (std::vector<u16>{1, 1, 2, 2}));
  EXPECT_EQ(Row(dest, 2), (std::vector<u16>{3, 3, 4, 4}));
  EXPECT_EQ(Row(dest, 3), (std::vector<u16>{3, 3, 4, 4}));
}

TEST_P(Surfaces, AStretchedCopyIsCutToItsDestination) {
  Surface* src = Make(2, 1);
  sys::Pixels p;
  ASSERT_EQ(sys::lock_surface(src, &p), sys::dderr::Ok);
  Put(p, 0, 0, 7);
  Put(p, 1, 0, 9);
  sys::unlock_surface(src);
  Surface* dest = Make(3, 1);
  // 2 -> 4 wide from x = -1: only columns 0..2 exist, taking 7, 9, 9.
  ASSERT_EQ(sys::blit(dest, Rect{-1, 0, 3, 1}, src, Rect{0, 0, 2, 1}), sys::dderr::Ok);
  // Destination column 0 is stretched column 1, which reads source 1 * 2 / 4 = 0. Scaling from the
  // cut rectangle instead of the full one would shift the pixels.
  EXPECT_EQ(Row(dest, 0), (std::vector<u16>{7, 9, 9}));
}

TEST_P(Surfaces, CopiesOutsideTheSurfacesAreRefused) {
  Surface* src = Source();
  Surface* dest = Make(4, 1);
  // Columns 1 to 4 do not fit a surface 4 wide. blit_fast refuses such a copy whole, whereas blit
  // cuts its destination and refuses only a source rectangle that lies outside.
  EXPECT_EQ(sys::blit_fast(dest, 1, 0, src, Rect{0, 0, 4, 1}, false), sys::dderr::InvalidRect);
  EXPECT_EQ(sys::blit_fast(dest, 0, 0, src, Rect{0, 0, 5, 1}, false), sys::dderr::InvalidRect);
  EXPECT_EQ(sys::blit(dest, Rect{0, 0, 4, 1}, src, Rect{-1, 0, 3, 1}), sys::dderr::InvalidRect);
  sys::Pixels p;
  ASSERT_EQ(sys::lock_surface(dest, &p), sys::dderr::Ok);
  // The rectangles are valid here, so the lock alone explains the refusal. The lock does not nest
  // either: one unlock frees the surface and the next reports NotLocked.
  EXPECT_EQ(sys::blit_fast(dest, 0, 0, src, Rect{0, 0, 4, 1}, false), sys::dderr::SurfaceBusy);
  EXPECT_EQ(sys::lock_surface(dest, &p), sys::dderr::SurfaceBusy);
  EXPECT_EQ(sys::unlock_surface(dest), sys::dderr::Ok);
  EXPECT_EQ(sys::unlock_surface(dest), sys::dderr::NotLocked);
}

INSTANTIATE_TEST_SUITE_P(Formats, Surfaces, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Modes

struct ModesCase {
  const char* name;
  const char* modes;  // TQVM_MODES; null: unset
  std::vector<std::pair<int, int>> expected;
};
void PrintTo(const ModesCase& c, std::ostream* os) { *os << c.name; }

class Modes : public ::testing::TestWithParam<ModesCase> {};

TEST_P(Modes, TheListIsTheEnvironmentsInItsOrder) {
  // The list is asked for without opening the display; closing it first keeps modes from an
  // earlier test out of the result.
  sys::display_close();
  Env modes("TQVM_MODES", GetParam().modes);
  std::vector<std::pair<int, int>> got;
  for (const sys::DisplayMode& m : sys::display_modes()) got.emplace_back(m.width, m.height);
  EXPECT_EQ(got, GetParam().expected);
  sys::display_close();
}

// An unset variable gives the three default modes, an empty one gives no modes. One bad entry
// discards the whole list, so "800x600," yields the defaults and not just 800 x 600.
INSTANTIATE_TEST_SUITE_P(
    Table, Modes,
    ::testing::Values(
        ModesCase{"Default", nullptr, {{800, 600}, {1024, 768}, {1280, 1024}}},
        ModesCase{"Given", "1024x768,800x600x16", {{1024, 768}, {800, 600}}},
        ModesCase{"Empty", "", {}},
        ModesCase{"Unreadable", "1024x", {{800, 600}, {1024, 768}, {1280, 1024}}},
        ModesCase{"TrailingComma", "800x600,", {{800, 600}, {1024, 768}, {1280, 1024}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Display, SettingAModeResizesThePrimary) {
  sys::display_close();
  Env modes("TQVM_MODES", "1024x768,800x600,640x480x32");
  ASSERT_TRUE(sys::display_open());
  EXPECT_EQ(sys::set_display_mode(800, 600), sys::dderr::Ok);
  EXPECT_EQ(sys::set_display_mode(640, 480), sys::dderr::InvalidMode);  // not 16 bits
  // This size is among the defaults, but a list that is given replaces them.
  EXPECT_EQ(sys::set_display_mode(1280, 1024), sys::dderr::InvalidMode);
  Surface* primary = nullptr;
  ASSERT_EQ(sys::create_primary_surface(&primary), sys::dderr::Ok);
  sys::i32 w = 0, h = 0;
  sys::surface_desc(primary, nullptr, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(sys::primary_surface(), primary);
  // The screen cannot change size under a primary.
  EXPECT_EQ(sys::set_display_mode(1024, 768), sys::dderr::SurfaceBusy);
  sys::release_surface(primary);
  EXPECT_EQ(sys::primary_surface(), nullptr);
  sys::display_close();
}

// ---------------------------------------------------------------------------
// The picture in a window, and the mouse back from it

struct FitCase {
  const char* name;
  int pw, ph, ww, wh;
  // Expected left, top, width and height of the picture inside the window.
  sys::PictureFit fit;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, ThePictureSitsWhereExpected) {
  const FitCase& c = GetParam();
  const sys::PictureFit f = sys::fit_picture(c.pw, c.ph, c.ww, c.wh);
  EXPECT_EQ(f.x, c.fit.x);
  EXPECT_EQ(f.y, c.fit.y);
  EXPECT_EQ(f.width, c.fit.width);
  EXPECT_EQ(f.height, c.fit.height);
}

// Every pixel of the picture, at every window pixel it covers, maps back to itself.
TEST_P(Fit, TheMouseMapsBackToThePixelDrawn) {
  const FitCase& c = GetParam();
  const sys::PictureFit f = sys::fit_picture(c.pw, c.ph, c.ww, c.wh);
  for (int wy = f.y; wy < f.y + f.height; ++wy) {
    for (int wx = f.x; wx < f.x + f.width; ++wx) {
      // The pixel the scaler puts at (wx, wy): nearest neighbour from the left/top.
      const int px = static_cast<int>(static_cast<long long>(wx - f.x) * c.pw / f.width);
      // The product is widened before the division so that large sizes cannot overflow int. When
      // shrinking, some picture pixels are not shown: 8 columns in 6 give 0, 1, 2, 4, 5, 6.
      const int py = static_cast<int>(static_cast<long long>(wy - f.y) * c.ph / f.height);
      int x = -1, y = -1;
      sys::window_to_picture(f, c.pw, c.ph, wx, wy, &x, &y);
      ASSERT_EQ(x, px) << wx << "," << wy;
      ASSERT_EQ(y, py) << wx << "," << wy;
    }
  }
}

// Enlarging uses whole factors: 20 x 13 allows 2.5 and 2.17 times 8 x 6, so the factor is 2 and
// the left margin (20 - 16) / 2 = 2. Shrinking is fractional: 6 wide gives a height of 6 * 6 / 8 =
// 4, rounded down.
INSTANTIATE_TEST_SUITE_P(
    Table, Fit,
    ::testing::Values(
        FitCase{"ScaleOne", 8, 6, 8, 6, {0, 0, 8, 6}},
        FitCase{"ScaleTwo", 8, 6, 16, 12, {0, 0, 16, 12}},
        FitCase{"ScaleTwoCentred", 8, 6, 20, 13, {2, 0, 16, 12}},
        FitCase{"LetterboxedWide", 8, 6, 12, 6, {2, 0, 8, 6}},
        FitCase{"ShrunkLetterboxed", 8, 6, 6, 6, {0, 1, 6, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fit, OutsideThePictureTheMouseIsHeldToItsEdge) {
  const sys::PictureFit f = sys::fit_picture(8, 6, 20, 13);  // at (2, 0), 16 x 12
  // Window point (19, 12) is first held to (17, 11), the last pixel the picture covers, and then
  // maps to 15 * 8 / 16 = 7 and 11 * 6 / 12 = 5.
  struct {
    int wx, wy, x, y;
  } const cases[] = {{0, 0, 0, 0}, {1, 5, 0, 2}, {19, 12, 7, 5}, {18, 3, 7, 1}, {-40, 100, 0, 5}};
  for (const auto& c : cases) {
    int x = -1, y = -1;
    sys::window_to_picture(f, 8, 6, c.wx, c.wy, &x, &y);
    EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
    EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
  }
}

}  // namespace
