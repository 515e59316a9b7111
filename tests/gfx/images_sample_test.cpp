// The sample installation's image file holds every picture and widget image the game
// asks for by number, each readable at its size and drawn, not a plain block.
#include "gfx/images.h"
#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace {

struct Sample {
  u32 id;
  const char* use;
  i32 width;
  i32 height;
  bool keyed;   // has transparent white around its marks
  bool tinted;  // has the battle screen's magenta tint pixels
  u32 colours;  // at least: a mask is black on white, a page has many
  i32 frame;    // width of the frames that must each show something (0: one picture)
};
void PrintTo(const Sample& s, std::ostream* os) { *os << s.id << " " << s.use; }

// Sizes: page backgrounds fill the 800 x 600 page; the strips are n frames of the frame
// size the battle screen cuts them into.
const Sample kSamples[] = {
    {0, "battle-group page background", 800, 600, false, false, 4, 0},
    {1, "boot-camp page background", 800, 600, false, false, 4, 0},
    {2, "briefing page background", 800, 600, false, false, 4, 0},
    {3, "command page background", 800, 600, false, false, 4, 0},
    {4, "debrief page background", 800, 600, false, false, 4, 0},
    {5, "DEFEND facing marker mask, 8 facings of 60 x 59", 480, 59, true, false, 2, 60},
    {6, "DEFEND facing marker, 8 facings of 60 x 59", 480, 59, true, true, 3, 60},
    {7, "battle maker forces page background", 800, 600, false, false, 4, 0},
    {8, "intro picture with the title music", 800, 600, false, false, 4, 0},
    {11, "HIDE facing marker mask, 8 facings of 60 x 59", 480, 59, true, false, 2, 60},
    {12, "HIDE facing marker, 8 facings of 60 x 59", 480, 59, true, true, 3, 60},
    {13, "main menu page background", 800, 600, false, false, 4, 0},
    {14, "map page background", 800, 600, false, false, 4, 0},
    {15, "battle maker map information page background", 800, 600, false, false, 4, 0},
    {16, "battle maker start page background", 800, 600, false, false, 4, 0},
    {21, "second intro picture", 800, 600, false, false, 4, 0},
    {22, "overlay tile marks, 2 frames of 10", 20, 10, true, false, 4, 10},
    {23, "network page background", 800, 600, false, false, 4, 0},
    {24, "overlay unit markers, 6 symbol columns x 2 rows for 10 colours of 22 x 16", 132, 320,
     true, false, 4, 22},
    {25, "order markers, codes 53 to 60 in 14-pixel frames", 112, 14, true, false, 4, 14},
    {26, "unit marker highlight, 2 frames of 22 x 16", 44, 16, true, false, 3, 22},
    {27, "waypoint numbers 0 to 20 in 12-pixel frames", 252, 12, true, false, 4, 12},
    {28, "soldier pages background", 800, 600, false, false, 4, 0},
};

class SampleImages : public ::testing::TestWithParam<Sample> {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    install_ = tqvm_test::MakeInstallationFromData(false, &error).release();
    ASSERT_NE(install_, nullptr) << error;
    const std::string path = (install_->game / "Graphics" / "TQImages.pix").string();
    ASSERT_EQ(TBX_OpenImageFileAt(path.c_str(), &file_), ImageFileStatus::Open);
  }
  static void TearDownTestSuite() {
    TBX_CloseImageFileAt(&file_);
    delete install_;
    install_ = nullptr;
  }

  static tqvm_test::Installation* install_;
  static ImageFile file_;
};

tqvm_test::Installation* SampleImages::install_ = nullptr;
ImageFile SampleImages::file_;

TEST_P(SampleImages, ReadsAtItsSizeOnBothFormats) {
  const Sample& s = GetParam();
  ImagePixels stored, widened;
  ASSERT_TRUE(TBX_ReadImagePixels(file_, s.id, true, &stored));
  ASSERT_TRUE(TBX_ReadImagePixels(file_, s.id, false, &widened));
  EXPECT_EQ(stored.width, s.width);
  EXPECT_EQ(stored.height, s.height);
  EXPECT_EQ(widened.width, s.width);
  EXPECT_EQ(widened.height, s.height);

  std::set<u16> colours(stored.pixels.begin(), stored.pixels.end());
  EXPECT_GE(colours.size(), s.colours) << "a picture of so few colours is a plain block";
  for (i32 left = 0; s.frame > 0 && left < s.width; left += s.frame) {
    bool drawn = false;
    for (i32 y = 0; y < s.height; ++y)
      for (i32 x = left; x < left + s.frame; ++x)
        drawn = drawn || stored.pixels[static_cast<size_t>(y * s.width + x)] != 0x7FFF;
    EXPECT_TRUE(drawn) << "the frame at x " << left << " is empty";
  }
  EXPECT_EQ(colours.count(0x7FFF) == 1, s.keyed);
  EXPECT_EQ(colours.count(0x7C1F) == 1, s.tinted);
  for (u16 pixel : colours) EXPECT_EQ(pixel & 0x8000, 0) << "5-5-5 leaves bit 15 clear";
  if (s.keyed) {
    std::set<u16> wide(widened.pixels.begin(), widened.pixels.end());
    EXPECT_EQ(wide.count(0xFFFF), 1u) << "white must become the 5-6-5 colour key";
  }
}

INSTANTIATE_TEST_SUITE_P(Ids, SampleImages, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                           return "id_" + std::to_string(info.param.id);
                         });

// Every image of the file reads, the spare tiles between the named ids too.
TEST_F(SampleImages, EveryEntryReads) {
  ASSERT_EQ(file_.directory.size(), 29u) << "ids 0 to 28";
  for (u32 n = 0; n < file_.directory.size(); ++n) {
    ImagePixels image;
    EXPECT_TRUE(TBX_ReadImagePixels(file_, n, true, &image)) << n;
  }
}

// A page background carries its name in the title band: the letters that stand out of
// the band's fill differ from page to page.
TEST_F(SampleImages, PagesDifferInTheLettersOfTheirTitleBands) {
  std::set<std::vector<bool>> titles;
  for (u32 id : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 13u, 14u, 15u, 16u, 21u, 23u, 28u}) {
    ImagePixels page;
    ASSERT_TRUE(TBX_ReadImagePixels(file_, id, true, &page));
    const u16 fill = page.pixels[24 * 800 + 24];
    std::vector<bool> letters;
    for (int y = 24; y < 80; ++y)
      for (int x = 24; x < 776; ++x) letters.push_back(page.pixels[static_cast<size_t>(y * 800 + x)] != fill);
    EXPECT_GT(std::count(letters.begin(), letters.end(), true), 200) << id << ": no title";
    titles.insert(letters);
  }
  EXPECT_EQ(titles.size(), 14u);
}

}  // namespace
