// The display layer's modes: the list it keeps, the choices made from it, what the
// settings start-up writes, the battle's fitted screen, and the pixel format.
#include "gfx/ddraw_fixture.h"

#include <ostream>
#include <utility>

namespace {

using ddraw_test::Display;

// Walks the list from its head and keeps only the sizes, so a comparison checks order and
// duplicates as well as content. An empty list gives an empty vector.
std::vector<std::pair<u32, u32>> ModeList() {
  std::vector<std::pair<u32, u32>> list;
  for (DisplayModeNode* m = g_displayModes; m; m = m->next) list.emplace_back(m->width, m->height);
  return list;
}

// Two of the six modes must go: 640x480 for its size and 1600x1200x32 for its depth. 1024x768 is
// given first but must come out after both 800x600 entries, and those two stay separate because
// their refresh rates differ.
TEST_F(Display, TheListHoldsSixteenBitModesOfAtLeast800x600ByWidthInTheOrderGiven) {
  Start("1024x768,800x600@60,800x600@75,640x480,1280x1024,1600x1200x32", nullptr,
        "[TQVM]\nScreenX=1024\nScreenY=768\n");
  // The exact list expected next has four nodes, so this call must not leave nodes of an earlier
  // enumeration beside the new ones.
  dd_EnumerateModes();
  EXPECT_EQ(ModeList(), (std::vector<std::pair<u32, u32>>{{800, 600}, {800, 600}, {1024, 768},
                                                           {1280, 1024}}));
  ASSERT_NE(g_displayModes, nullptr);
  // ModeList drops the refresh rate, so only these two checks show that modes of equal width keep
  // the order they were given in, 60 before 75.
  EXPECT_EQ(g_displayModes->refreshRate, 60u);
  EXPECT_EQ(g_displayModes->next->refreshRate, 75u);
  EXPECT_EQ(g_displayModes->bitsPerPixel, 16u);
}

// One row of the table: the modes offered and what each of the two searches must give. A width of
// 0 stands for a search that returns false and leaves the zeroed sizes at 0.
struct ChoiceCase {
  const char* name;
  // Null leaves TQVM_MODES unset, so the row runs on the display's default modes.
  const char* modes;
  i32 largestWidth, largestHeight;  // 0: none
  i32 cappedWidth, cappedHeight;    // 0: none
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in a
// failure instead of its raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class Choice : public Display, public ::testing::WithParamInterface<ChoiceCase> {};

// Runs both searches on the same list. With "800x600,1024x768,1152x700" the largest is 1024x768,
// since 1152x700 is wider but 700 is below 768, while the capped choice is 800x600.
TEST_P(Choice, LargestAndCappedChoices) {
  const ChoiceCase& c = GetParam();
  Start(c.modes, nullptr, "[TQVM]\nScreenX=800\nScreenY=600\n");
  i32 w = 0, h = 0;
  DisplayModeNode* node = nullptr;
  EXPECT_EQ(dd_FindLargestMode(&w, &h, &node), c.largestWidth != 0);
  EXPECT_EQ(w, c.largestWidth);
  EXPECT_EQ(h, c.largestHeight);
  // Cleared so that a size left by the first search cannot pass for the second one's result. Where
  // nothing is within the cap, both must still be 0 afterwards.
  w = h = 0;
  EXPECT_EQ(dd_ChooseDisplayMode(&w, &h, &node), c.cappedWidth != 0);
  EXPECT_EQ(w, c.cappedWidth);
  EXPECT_EQ(h, c.cappedHeight);
  // The node is not cleared between the searches, so in the NoneWithinTheCap row
  // dd_ChooseDisplayMode itself must see to it that a failed search ends with null.
  EXPECT_EQ(node != nullptr, c.cappedWidth != 0);
}

// The lambda makes the row's name the end of the test's name, so names must be unique in the table
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Choice,
    ::testing::Values(
        ChoiceCase{"Default", nullptr, 1280, 1024, 800, 600},
        // A wider mode that is less high does not replace the best.
        ChoiceCase{"WiderButLower", "800x600,1024x768,1152x700", 1024, 768, 800, 600},
        ChoiceCase{"NoneWithinTheCap", "1024x768,1280x1024", 1280, 1024, 0, 0},
        ChoiceCase{"TallerWithinWidth", "800x600,1280x720", 1280, 720, 800, 600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Display, TheExactModeIsFoundAndAMissingOneIsNot) {
  Start(nullptr, nullptr, "[TQVM]\nScreenX=800\nScreenY=600\n");
  DisplayModeNode* node = nullptr;
  EXPECT_TRUE(dd_FindMode(1024, 768, &node));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->width, 1024u);
  EXPECT_EQ(node->height, 768u);
  // The list has a mode of width 1024, but its height is 768, so a match on width alone is not
  // enough. The failed search must also replace the node found above with null.
  EXPECT_FALSE(dd_FindMode(1024, 600, &node));
  EXPECT_EQ(node, nullptr);
  // Zero by zero is accepted although no mode has that size. A real size that is not offered, as
  // on the next line, fails and is not replaced by the largest.
  EXPECT_TRUE(dd_FindModeOrLargest(0, 0));
  EXPECT_FALSE(dd_FindModeOrLargest(1600, 1200));
}

// One row: the settings file as the program finds it, and the size expected as text both in memory
// and on disk.
struct StartCase {
  const char* name;
  const char* modes;
  const char* ini;
  const char* screenX;
  const char* screenY;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class SettingsStart : public Display, public ::testing::WithParamInterface<StartCase> {};

// The correction happens inside Start, which loads the settings, so the checks follow with no
// further call.
TEST_P(SettingsStart, TheScreenSizeWrittenIsOneTheDisplayOffers) {
  const StartCase& c = GetParam();
  Start(c.modes, nullptr, c.ini);
  EXPECT_STREQ(Settings_GetString(SETTING_SCREEN_X), c.screenX);
  EXPECT_STREQ(Settings_GetString(SETTING_SCREEN_Y), c.screenY);
  // Key reads the file again, so a size corrected only in memory would fail here.
  EXPECT_EQ(Key("ScreenX"), c.screenX);
  EXPECT_EQ(Key("ScreenY"), c.screenY);
  // Replacing an unusable size has to be silent: no message box may have been shown.
  EXPECT_TRUE(Fatals().empty());
  // The start-up then finds the configured size.
  ASSERT_TRUE(dd_Init());
  EXPECT_EQ(g_primarySurface.width, static_cast<u32>(std::atoi(c.screenX)));
  EXPECT_EQ(g_primarySurface.height, static_cast<u32>(std::atoi(c.screenY)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsStart,
    ::testing::Values(
        StartCase{"OfferedSizeStays", nullptr, "[TQVM]\nScreenX=1280\nScreenY=1024\n", "1280", "1024"},
        StartCase{"TooLargeBecomes800x600", nullptr, "[TQVM]\nScreenX=1600\nScreenY=1200\n", "800", "600"},
        // Not the largest the display has, but the capped choice.
        StartCase{"MissingSizeTakesTheCappedChoice", "800x600,1024x768",
                  "[TQVM]\nScreenX=1280\nScreenY=1024\n", "800", "600"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first mode has the wrong depth and the second is too small, so the list ends up empty and
// the box is already there when Start returns.
TEST_F(Display, NoModeAtAllShowsWhyAndShutsDown) {
  Start("1024x768x32,640x480", nullptr, "[TQVM]\nScreenX=1024\nScreenY=768\n");
  const std::vector<report_test::Box> boxes = run_.Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].caption, "Test Error");
  EXPECT_EQ(boxes[0].text, "No usable display mode.");
  // The mask drops the button bits, so the check holds whatever buttons the box has.
  EXPECT_EQ(boxes[0].flags & sys::mb::IconMask, static_cast<long long>(sys::mb::IconError));
}

TEST_F(Display, TheBattlesFittedScreenLeavesThePlayersSizeInTheFile) {
  Start(nullptr, nullptr, "[TQVM]\nScreenX=1024\nScreenY=768\n");
  ASSERT_TRUE(dd_Init());
  EXPECT_EQ(g_primarySurface.width, 1024u);
  // From here the fit size takes precedence over the 1024x768 of the settings when the screen is
  // applied.
  MapView_SetFitSize(800, 600, true);
  ASSERT_TRUE(dd_ApplyScreenSettings());
  EXPECT_EQ(g_primarySurface.width, 800u);
  EXPECT_EQ(g_primarySurface.height, 600u);
  // Applying the fitted size must write neither the file nor the setting in memory. Otherwise the
  // player's own size would be lost after one battle on a small map.
  EXPECT_EQ(Key("ScreenX"), "1024");
  EXPECT_EQ(Key("ScreenY"), "768");
  EXPECT_STREQ(Settings_GetString(SETTING_SCREEN_X), "1024");
  // Back to the player's size at the next battle that fits it.
  MapView_SetFitSize(0, 0, true);
  ASSERT_TRUE(dd_ApplyScreenSettings());
  EXPECT_EQ(g_primarySurface.width, 1024u);
  EXPECT_TRUE(Fatals().empty());
}

// The size is the same 800x600 as in the test above, and only the last argument differs. With
// false the call must refuse and leave the primary surface at its old size.
TEST_F(Display, AScreenThatDoesNotFitTheMapStopsTheBattleScreen) {
  Start(nullptr, nullptr, "[TQVM]\nScreenX=1024\nScreenY=768\n");
  ASSERT_TRUE(dd_Init());
  MapView_SetFitSize(800, 600, false);
  EXPECT_FALSE(dd_ApplyScreenSettings());
  EXPECT_EQ(g_primarySurface.width, 1024u);
}

TEST_F(Display, SwitchingTo800x600RemakesThePrimary) {
  Start(nullptr, nullptr, "[TQVM]\nScreenX=1280\nScreenY=1024\n");
  ASSERT_TRUE(dd_Init());
  ASSERT_TRUE(dd_SwitchTo800x600());
  EXPECT_EQ(g_primarySurface.width, 800u);
  EXPECT_EQ(g_primarySurface.height, 600u);
  // 800 pixels of 2 bytes take 1600 bytes, and the pitch must be larger still. Code that walks the
  // rows has to step by the pitch and not by the width.
  EXPECT_GT(g_primarySurface.pitch, 1600);
  EXPECT_EQ(g_primarySurface.sharesPrimary, 1u);
  // The current mode must change together with the surface, or the two would describe different
  // screens.
  EXPECT_EQ(g_currentMode->width, 800u);
}

TEST_F(Display, TheFullScreenVirtualDisplayIsUsableWhateverTheDesktop) {
  Start(nullptr, nullptr, "[TQVM]\nScreenX=1024\nScreenY=768\n");
  EXPECT_FALSE(dd_IsWindowed());
  EXPECT_TRUE(dd_IsDisplayUsable());
  EXPECT_FALSE(dd_IsPaletteDepth());
  // The same state gives true from dd_IsDisplayUsable and false here, so the two results cannot
  // stand in for each other.
  EXPECT_FALSE(dd_TestCooperativeLevel());
}

// ---------------------------------------------------------------------------
// Pixel format

struct FormatCase {
  const char* name;
  const char* pixels;
  u32 pixel555;
  // The colour with every bit of the format set: 15 bits give 0x7FFF and 16 bits give 0xFFFF.
  u16 key;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class PixelFormat : public Display, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PixelFormat, TheMasksDecideTheFormatAndTheKeyOfNewSurfaces) {
  const FormatCase& c = GetParam();
  Start(nullptr, c.pixels, "[TQVM]\nScreenX=800\nScreenY=600\n");
  g_pixel555 = c.pixel555 ? 0 : 1;  // dd_Init must set it either way
  ASSERT_TRUE(dd_Init());
  EXPECT_EQ(g_pixel555, c.pixel555);
  EXPECT_EQ(dd_IsPixel555(), c.pixel555 != 0);
  DDSurface s;
  ASSERT_TRUE(dd_CreateOffscreenSurface(&s, 3, 1));
  EXPECT_EQ(s.width, 3u);
  // Three pixels take 6 bytes, so even a surface this narrow has padding after its row.
  EXPECT_GT(s.pitch, 6);
  // The key shows in what a keyed copy leaves out.
  ASSERT_TRUE(dd_LockSurface(&s));
  s.pixels[0] = c.key;
  // Flipping the lowest blue bit gives the nearest other colour, 0x7FFE for 0x7FFF. It must be
  // copied, so the key has to match exactly and not within a range.
  s.pixels[1] = static_cast<u16>(c.key ^ 1);
  s.pixels[2] = c.key;
  ASSERT_TRUE(dd_UnlockSurface(&s));
  DDSurface d;
  ASSERT_TRUE(dd_CreateOffscreenSurface(&d, 3, 1));
  const sys::Rect r{0, 0, 3, 1};
  ASSERT_TRUE(dd_BlitSurface(&d, &r, &s, &r, 1, -1));
  ASSERT_TRUE(dd_LockSurface(&d));
  // The skipped pixels show what the new surface held before the copy, which is 0. A copy that
  // ignored the key would put the key colour here.
  EXPECT_EQ(d.pixels[0], 0);
  EXPECT_EQ(d.pixels[1], c.key ^ 1);
  EXPECT_EQ(d.pixels[2], 0);
  dd_UnlockSurface(&d);
  // Both surfaces belong to the test, so they are released here, before TearDown releases the
  // display.
  dd_ReleaseSurface(&s);
  dd_ReleaseSurface(&d);
}

INSTANTIATE_TEST_SUITE_P(Table, PixelFormat,
                         ::testing::Values(FormatCase{"Rgb555", "555", 1, 0x7FFF},
                                           FormatCase{"Rgb565", "565", 0, 0xFFFF}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WidenCase {
  const char* name;
  u16 in, out;
};
void PrintTo(const WidenCase& c, std::ostream* os) { *os << c.name; }

// Needs no display or settings: the test sets g_pixel555 itself before each call.
class ConvertTo565 : public ::testing::TestWithParam<WidenCase> {};

TEST_P(ConvertTo565, On565RedAndGreenMoveUpAndFullGreenFillsTheNewBit) {
  g_pixel555 = 0;
  EXPECT_EQ(dd_Convert555To565(GetParam().in), GetParam().out);
  // On a 555 display the colour must come back unchanged. This also leaves the flag at 1, the
  // value Display's TearDown puts back.
  g_pixel555 = 1;
  EXPECT_EQ(dd_Convert555To565(GetParam().in), GetParam().in);
}

// Full green, 31, becomes 63, where the shift alone would give 62. Half green, 15, becomes 30 with
// the new bit clear. Mixed has red 10, green 20 and blue 21, and gives 10, 40 and 21, which is
// 0x5515; repeating green's top bit instead would give 41 and 0x5535.
INSTANTIATE_TEST_SUITE_P(Table, ConvertTo565,
                         ::testing::Values(WidenCase{"FullGreen", 0x03E0, 0x07E0},
                                           WidenCase{"HalfGreen", 0x01E0, 0x03C0},
                                           WidenCase{"FullRed", 0x7C00, 0xF800},
                                           WidenCase{"White", 0x7FFF, 0xFFFF},
                                           WidenCase{"BlueStays", 0x0015, 0x0015},
                                           WidenCase{"Mixed", 0x2A95, 0x5515}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
