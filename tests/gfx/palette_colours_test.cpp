// Colours in display units: packing, splitting, the interface colours and the widening
// of 5-5-5 art.
#include <gtest/gtest.h>

#include <string>

#include "gfx/palette.h"

namespace {

// Each test sets its format; 5-5-5 is put back for the next.
class Format : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a test that stops early on 5-6-5 cannot upset the ones
  // after it.
  ~Format() override { dd_SetPixel555(true); }
};

// One 8-bit colour and the pixel it must pack to on each of the two formats.
struct PackCase {
  const char* name;
  u8 red, green, blue;
  u16 pixel555, pixel565;
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

// Olive traced: 49 >> 3 is 6, so 5-5-5 gives 6 << 10 | 6 << 5 = 0x18C0. On 5-6-5 green keeps six
// bits, 49 >> 2 = 12, and 6 << 11 | 12 << 5 = 0x3180.
const PackCase kPacks[] = {
    {"White", 255, 255, 255, 0x7FFF, 0xFFFF},
    {"Black", 0, 0, 0, 0x0000, 0x0000},
    {"Olive", 49, 49, 0, 0x18C0, 0x3180},
    // Low bits dropped: 7 and 3 are below one display unit, 255 >> 3 is 31.
    {"LowBitsDropped", 7, 3, 255, 0x001F, 0x001F},
    // Green 4 is one unit only of the six-bit green.
    {"GreenFour", 0, 4, 0, 0x0000, 0x0020},
    {"RedOnly", 0x88, 0, 0, 0x4400, 0x8800},
};

class RGBToPixel : public ::testing::TestWithParam<PackCase> {
 protected:
  ~RGBToPixel() override { dd_SetPixel555(true); }
};

TEST_P(RGBToPixel, PacksOnEachFormat) {
  const PackCase& c = GetParam();
  dd_SetPixel555(true);
  EXPECT_EQ(Pal_RGBToPixel(c.red, c.green, c.blue), c.pixel555);
  dd_SetPixel555(false);
  EXPECT_EQ(Pal_RGBToPixel(c.red, c.green, c.blue), c.pixel565);
}

INSTANTIATE_TEST_SUITE_P(Table, RGBToPixel, ::testing::ValuesIn(kPacks),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected components are display units, not 0 to 255: green runs to 31 on 5-5-5 and to 63 on
// 5-6-5.
struct SplitCase {
  const char* name;
  bool is555;
  u16 pixel;
  u16 red, green, blue;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// 0xE124 traced on 5-6-5: the top five bits give red 28, the middle six green 9, the low five blue
// 4.
const SplitCase kSplits[] = {
    {"Red28On555", true, 0x7084, 28, 4, 4},
    {"Red28On565", false, 0xE124, 28, 9, 4},
    {"GreenOn555", true, 0x03E0, 0, 31, 0},
    {"GreenOn565", false, 0x07E0, 0, 63, 0},
    // The unused top bit of a 5-5-5 pixel is no part of red.
    {"TopBitOn555", true, 0x8000, 0, 0, 0},
    {"WhiteOn565", false, 0xFFFF, 31, 63, 31},
};

class SplitPixel : public ::testing::TestWithParam<SplitCase> {
 protected:
  ~SplitPixel() override { dd_SetPixel555(true); }
};

TEST_P(SplitPixel, GivesDisplayUnits) {
  const SplitCase& c = GetParam();
  dd_SetPixel555(c.is555);
  // 99 is above the largest component, 63, so an output left unwritten cannot pass for a right
  // one.
  u16 r = 99, g = 99, b = 99;
  Pal_SplitPixel(c.pixel, &r, &g, &b);
  EXPECT_EQ(r, c.red);
  EXPECT_EQ(g, c.green);
  EXPECT_EQ(b, c.blue);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitPixel, ::testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Format, InterfaceColoursFollowTheFormat) {
  const u16 k555[kUiColourCount] = {0x0842, 0x1CE7, 0x318C, 0x4A52, 0x6F7B,
                                    0x1000, 0x2C21, 0x4C42, 0x7084, 0x7A52,
                                    0x0461, 0x1102, 0x1DC4, 0x2EA6, 0x4B4D};
  const u16 k565[kUiColourCount] = {0x1082, 0x39C7, 0x630C, 0x9492, 0xDEDB,
                                    0x2020, 0x5861, 0x98A2, 0xE124, 0xF492,
                                    0x08C1, 0x2222, 0x3B84, 0x5D46, 0x96AD};
  dd_SetPixel555(true);
  // Comes after the format is set, so that the colours compared are built for that format.
  Pal_InitColours();
  for (u32 i = 0; i < kUiColourCount; ++i) EXPECT_EQ(g_uiColours[i], k555[i]) << "colour " << i;
  dd_SetPixel555(false);
  Pal_InitColours();
  for (u32 i = 0; i < kUiColourCount; ++i) EXPECT_EQ(g_uiColours[i], k565[i]) << "colour " << i;
}

// Every 5-6-5 interface colour has the red and blue of its 5-5-5 one and a green of
// twice the 5-bit green, plus at most its low bit.
TEST_F(Format, InterfaceColoursAgreeAcrossFormats) {
  u16 wide[kUiColourCount];
  dd_SetPixel555(false);
  Pal_InitColours();
  // Copied out because the second Pal_InitColours fills the same g_uiColours again.
  for (u32 i = 0; i < kUiColourCount; ++i) wide[i] = g_uiColours[i];
  dd_SetPixel555(true);
  Pal_InitColours();
  for (u32 i = 0; i < kUiColourCount; ++i) {
    u16 r5, g5, b5;
    Pal_SplitPixel(g_uiColours[i], &r5, &g5, &b5);
    // Red is the top five bits of a 16-bit value, so the shift alone isolates it and no mask is
    // needed.
    EXPECT_EQ(wide[i] >> 11, r5) << "colour " << i;
    EXPECT_EQ(wide[i] & 0x1F, b5) << "colour " << i;
    // Halving the six-bit green drops the low bit, which may differ between the formats. Colour 8
    // is 0xE124 with green 9, and 9 >> 1 = 4 is the green of its 5-5-5 form 0x7084.
    EXPECT_EQ(((wide[i] >> 5) & 0x3F) >> 1, g5) << "colour " << i;
  }
}

struct WidenCase {
  const char* name;
  u16 pixel, wide;
};

void PrintTo(const WidenCase& c, std::ostream* os) { *os << c.name; }

// Green doubles, and a full 31 becomes 63 where 30 becomes 60. Red 28, green 4, blue 4 (0x7084)
// thus widens to 28, 8, 4, which is 0xE104.
const WidenCase kWidens[] = {
    {"White", 0x7FFF, 0xFFFF},
    {"FullGreenGetsItsLowBit", 0x03E0, 0x07E0},
    {"GreenThirtyDoesNot", 0x03C0, 0x0780},
    {"RedAndBlue", 0x7C1F, 0xF81F},
    {"Red28", 0x7084, 0xE104},  // not the interface colour 0xE124
};

class Convert555To565 : public ::testing::TestWithParam<WidenCase> {
 protected:
  ~Convert555To565() override { dd_SetPixel555(true); }
};

// On 5-5-5 the art is already in the display's format, so the same call must hand the pixel back
// unchanged.
TEST_P(Convert555To565, WidensOnlyOn565) {
  const WidenCase& c = GetParam();
  dd_SetPixel555(false);
  EXPECT_EQ(dd_Convert555To565(c.pixel), c.wide);
  dd_SetPixel555(true);
  EXPECT_EQ(dd_Convert555To565(c.pixel), c.pixel);
}

INSTANTIATE_TEST_SUITE_P(Table, Convert555To565, ::testing::ValuesIn(kWidens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
