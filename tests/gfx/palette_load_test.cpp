// The palette read from the resource library: its entries, the game's patches, the
// display pixels of its indices and the colour search; a missing or short resource.
#include <gtest/gtest.h>

#include <string>

#include "gfx/palette_fixture.h"

namespace {

using palette_test::FormatName;
using palette_test::LoadedPalette;

struct Rgb {
  int red, green, blue;
};

Rgb Entry(int index) {
  const u8* p = g_palette + index * 3;
  return {p[0], p[1], p[2]};
}

struct EntryCase {
  const char* name;
  int index;
  Rgb rgb;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// Entries as the resource holds them, rows 0 to 15 of the table, and every patch.
const EntryCase kEntries[] = {
    {"FirstWhite", 0, {255, 255, 255}},
    {"Row0Last", 15, {15, 15, 15}},
    {"Row1Second", 17, {255, 215, 215}},
    {"Row2Fourth", 35, {255, 204, 153}},
    {"Row6Fifth", 100, {122, 255, 189}},
    {"Row9Red0Blue255", 152, {0, 0, 255}},
    {"Row13Eighth", 215, {206, 255, 127}},
    {"Row13LastWhite", 223, {255, 255, 255}},
    {"Row14Fifteenth", 238, {31, 32, 3}},
    {"Row15Twelfth", 251, {255, 255, 255}},
    {"LastBlack", 255, {0, 0, 0}},
    {"Patch61", 61, {49, 49, 0}},
    {"Patch208", 208, {178, 209, 165}},
    {"Patch209", 209, {238, 192, 9}},
    {"Patch210", 210, {104, 122, 37}},
    {"Patch211", 211, {152, 222, 79}},
    {"Patch212", 212, {99, 159, 40}},
    {"Patch239", 239, {81, 81, 101}},
    {"Patch240", 240, {159, 159, 159}},
    {"Patch241", 241, {128, 128, 128}},
    {"Patch242", 242, {100, 100, 100}},
    {"Patch243", 243, {80, 80, 80}},
    {"Patch244", 244, {63, 63, 63}},
    {"Patch245", 245, {45, 45, 45}},
    {"Patch246", 246, {144, 27, 10}},
    {"Patch247", 247, {77, 92, 11}},
    {"Patch248", 248, {161, 212, 246}},
    {"Patch249", 249, {250, 100, 0}},
    {"Patch250", 250, {159, 48, 32}},
    {"NotPatched207", 207, {40, 0, 20}},
    {"NotPatched213", 213, {238, 255, 127}},
};

class PaletteEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(PaletteEntry, HoldsTheResourceWithTheGamesPatches) {
  LoadedPalette palette;
  ASSERT_TRUE(palette.Load(true));
  ASSERT_NE(g_palette, nullptr);
  const EntryCase& c = GetParam();
  Rgb got = Entry(c.index);
  EXPECT_EQ(got.red, c.rgb.red);
  EXPECT_EQ(got.green, c.rgb.green);
  EXPECT_EQ(got.blue, c.rgb.blue);
}

INSTANTIATE_TEST_SUITE_P(Loaded, PaletteEntry, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return std::string(info.param.name); });

// The pixel of an index on each format: the table entry from the patched colour, and
// the two fixed ends.
struct PixelCase {
  const char* name;
  int index;
  bool is555;
  u16 pixel;  // Pal_IndexToPixel
  u16 table;  // Pal_TablePixel
};

void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

const PixelCase kPixels[] = {
    // White by index 0 is 0xFFFF, not the 5-5-5 colour key 0x7FFF the table holds.
    {"WhiteOn555", 0, true, 0xFFFF, 0x7FFF},
    {"WhiteOn565", 0, false, 0xFFFF, 0xFFFF},
    {"BlackOn555", 255, true, 0x0000, 0x0000},
    {"BlackOn565", 255, false, 0x0000, 0x0000},
    // Any other white entry is the table's: the colour key on 5-5-5.
    {"OtherWhiteOn555", 223, true, 0x7FFF, 0x7FFF},
    {"OtherWhiteOn565", 223, false, 0xFFFF, 0xFFFF},
    // 49,49,0: red and green 48 after the masks.
    {"Olive61On555", 61, true, 0x18C0, 0x18C0},
    {"Olive61On565", 61, false, 0x3180, 0x3180},
    // 144,27,10: green 24 keeps one more bit on 5-6-5; blue 10 >> 3 = 1.
    {"Patch246On555", 246, true, 0x4861, 0x4861},
    {"Patch246On565", 246, false, 0x90C1, 0x90C1},
};

class IndexPixel : public ::testing::TestWithParam<PixelCase> {};

TEST_P(IndexPixel, IsTheTableEntryExceptAtTheEnds) {
  const PixelCase& c = GetParam();
  LoadedPalette palette;
  ASSERT_TRUE(palette.Load(c.is555));
  EXPECT_EQ(Pal_IndexToPixel(static_cast<u8>(c.index)), c.pixel);
  EXPECT_EQ(Pal_TablePixel(static_cast<u8>(c.index)), c.table);
}

INSTANTIATE_TEST_SUITE_P(Loaded, IndexPixel, ::testing::ValuesIn(kPixels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IndexToColorRef, PutsRedInTheLowByte) {
  LoadedPalette palette;
  ASSERT_TRUE(palette.Load(true));
  EXPECT_EQ(Pal_IndexToColorRef(17), 0xD7D7FFu);   // 255,215,215
  EXPECT_EQ(Pal_IndexToColorRef(246), 0x0A1B90u);  // 144,27,10
  EXPECT_EQ(Pal_IndexToColorRef(0), 0xFFFFFFu);
  EXPECT_EQ(Pal_IndexToColorRef(255), 0x000000u);
}

struct SearchCase {
  const char* name;
  u32 colorRef;
  int index;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

const SearchCase kSearches[] = {
    // The callers' black and white, swapped onto the palette's ends.
    {"BlackGivesIndex0", 0x000000, 0},
    {"WhiteGivesIndex255", 0xFFFFFF, 255},
    // Exact: the first of the entries with that colour (255,0,0 is 24 and 224).
    {"RedIsTheFirstOfTwo", 0x0000FF, 24},
    {"PatchedOlive", 0x003131, 61},
    {"BlueByte", 0xFF0000, 152},
    {"PatchedEntry246", 0x0A1B90, 246},
    // No exact entry: the nearest one.
    {"NearlyRed", 0x0001FE, 24},
    {"NearlyBlack", 0x010101, 255},
    // 24,24,0: 238 (31,32,3) at 122 beats 255 at 1152 and 61 at 1250.
    {"DarkOlive", 0x001818, 238},
    // 247,247,247: 16, 80 and 144 are all 72 away (0 and 1 only 192): the first.
    {"TieGoesToTheFirst", 0xF7F7F7, 16},
    // The ports' magenta 242,8,132: 200 (255,0,127) at 258.
    {"PortMagenta", 0x8408F2, 200},
};

class RGBToIndex : public ::testing::TestWithParam<SearchCase> {};

TEST_P(RGBToIndex, FindsTheEntry) {
  const SearchCase& c = GetParam();
  LoadedPalette palette;
  ASSERT_TRUE(palette.Load(true));
  EXPECT_EQ(Pal_RGBToIndex(c.colorRef), c.index);
}

INSTANTIATE_TEST_SUITE_P(Loaded, RGBToIndex, ::testing::ValuesIn(kSearches),
                         [](const auto& info) { return std::string(info.param.name); });

// The test library with a "palettes" member of the given text (none when null).
std::string LibraryWithPalettes(const char* palettes) {
  std::string library = report_test::kLibrary;
  if (!palettes) return library;
  size_t end = library.rfind('}');
  return library.substr(0, end) + ", \"palettes\": " + palettes + "\n}";
}

// The hex of a palette of n bytes, all 0x11.
std::string Bytes(size_t n) { return std::string(2 * n, '1'); }

struct BrokenCase {
  const char* name;
  std::string palettes;  // empty: no "palettes" member
  std::string box;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

const BrokenCase kBroken[] = {
    {"NoPalettes", "", "The palette \"clut\" 1000 is missing from TQResourceDLL.json."},
    {"OnlyAnotherId", "{\"1001\": \"" + Bytes(768) + "\"}",
     "The palette \"clut\" 1000 is missing from TQResourceDLL.json."},
    {"OneByteShort", "{\"1000\": \"" + Bytes(767) + "\"}",
     "The palette \"clut\" 1000 in TQResourceDLL.json has 767 bytes instead of 768."},
    {"Empty", "{\"1000\": \"\"}",
     "The palette \"clut\" 1000 in TQResourceDLL.json has 0 bytes instead of 768."},
};

class BrokenPalette : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenPalette, IsFatalAndLeavesNoPalette) {
  const BrokenCase& c = GetParam();
  std::string library = LibraryWithPalettes(c.palettes.empty() ? nullptr : c.palettes.c_str());
  LoadedPalette palette;
  ASSERT_TRUE(palette.Load(true, library.c_str()));
  std::vector<report_test::Box> boxes = palette.run().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, c.box);
  EXPECT_EQ(boxes[0].caption, "Test Error");
  EXPECT_EQ(g_palette, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Library, BrokenPalette, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteResource, LongerThanThePaletteGivesItsFirst768Bytes) {
  std::string bytes = Bytes(768) + "ff";
  bytes.replace(2 * 3, 6, "0a0b0c");  // entry 1
  std::string palettes = "{\"1000\": \"" + bytes + "\"}";
  std::string library = LibraryWithPalettes(palettes.c_str());
  LoadedPalette palette;
  ASSERT_TRUE(palette.Load(true, library.c_str()));
  EXPECT_TRUE(palette.run().Boxes().empty());
  ASSERT_NE(g_palette, nullptr);
  EXPECT_EQ(Pal_IndexToColorRef(1), 0x0C0B0Au);
  EXPECT_EQ(Pal_IndexToColorRef(255), 0x111111u);
  EXPECT_EQ(Pal_IndexToColorRef(61), 0x003131u);  // patched all the same
}

// Bytes that are not pairs of hex digits make the library unreadable.
struct BadTextCase {
  const char* name;
  const char* palettes;
};

void PrintTo(const BadTextCase& c, std::ostream* os) { *os << c.name; }

const BadTextCase kBadTexts[] = {
    {"NotHex", R"({"1000": "0g"})"},
    {"OddLength", R"({"1000": "abc"})"},
    {"NotText", R"({"1000": 17})"},
    {"NotById", R"(["00"])"},
    {"BadId", R"({"0": "00"})"},
};

class BadPaletteText : public ::testing::TestWithParam<BadTextCase> {};

TEST_P(BadPaletteText, MakesTheLibraryUnreadable) {
  std::string library = LibraryWithPalettes(GetParam().palettes);
  // An unreadable library is a fatal report: the game ends with it.
  EXPECT_EXIT(
      {
        report_test::GameRun run;
        run.Start({}, library.c_str());
      },
      ::testing::ExitedWithCode(0), "Reason: 13");
}

INSTANTIATE_TEST_SUITE_P(Library, BadPaletteText, ::testing::ValuesIn(kBadTexts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
