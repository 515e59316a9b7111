// Screen captures written as numbered bitmap files into the installation's Temp folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_local.h"
#include "app/errors_fixture.h"

namespace {

namespace fs = std::filesystem;
using report_test::GameRun;

// Writes small bitmaps through App_WriteCaptureBmp and reads the files back from the Temp folder
// to check header, colour table, pixels and numbering. The fixture starts a game run, makes its
// folder the current one and opens the volumes and data folders before each test. The writer and
// the tests share g_captureCounter, which names the next file, so each test starts it from a known
// value. The two readers here put the header's little-endian fields together from single bytes.
u32 U32At(const std::string& bytes, size_t at) {
  u32 value = 0;
  // The highest byte goes in first: 36 04 00 00 gives 0x436, or 1078. Without the cast to u8 a
  // byte such as 0xA0 could be sign-extended and spoil the bits above it.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<u8>(bytes[at + static_cast<size_t>(i)]);
  return value;
}
u32 U16At(const std::string& bytes, size_t at) {
  return static_cast<u8>(bytes[at]) | static_cast<u32>(static_cast<u8>(bytes[at + 1])) << 8;
}

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.Start());
    // The current folder belongs to the whole process, so the old one is kept for TearDown.
    previous_ = sys::current_folder();
    ASSERT_TRUE(sys::set_current_folder(sys::to_game_path(run_.game().string())));
    File_InitVolumes();
    Path_InitDataFolders();
    ASSERT_TRUE(g_logVolume);
    g_captureCounter = 0;
  }

  void TearDown() override {
    Path_FreeDataFolders();
    File_FreeFolderStrings();
    sys::set_current_folder(previous_);
    g_captureCounter = 0;
  }

  fs::path Capture(int number) const {
    return run_.game() / "Temp" / ("ScreenCapture" + std::to_string(number) + ".bmp");
  }

  GameRun run_;
  std::string previous_;
};

TEST_F(CaptureTest, FileLayoutFollowsTheFormat) {
  struct Case {
    u16 bits;
    i32 width, height;
    // Entries between the 40-byte header and the pixels: three masks for 16 and 32 bits, 2^bits
    // palette colours up to 8 bits, none for 24.
    u32 colourCount;
    u32 headerSize;
    u32 compression;
    // Rows are padded to four bytes: three 24-bit pixels take 9 bytes and fill 12, 33 one-bit
    // pixels take 5 and fill 8.
    u32 rowBytes;
  } const cases[] = {
      {24, 3, 2, 0, 40, 0, 12},
      {32, 1, 2, 3, 52, 3, 4},
      {16, 3, 1, 3, 52, 3, 8},
      {8, 5, 1, 256, 40 + 1024, 0, 8},
      {4, 9, 2, 16, 40 + 64, 0, 8},
      {1, 33, 1, 2, 40 + 8, 0, 8},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    std::vector<u32> colours(c.colourCount);
    for (u32 i = 0; i < c.colourCount; ++i) colours[i] = 0x00102030u + i;
    const u32 imageSize = c.rowBytes * static_cast<u32>(c.height);
    std::vector<u8> pixels(imageSize);
    for (u32 i = 0; i < imageSize; ++i) pixels[i] = static_cast<u8>(0xA0 + i);
    // data() of an empty vector need not be null, so the 24-bit case passes null itself.
    const CaptureBitmap bitmap{c.width, c.height, c.bits, colours.empty() ? nullptr : colours.data(),
                               pixels.data()};
    ASSERT_TRUE(App_WriteCaptureBmp(&bitmap));
    ++number;
    EXPECT_EQ(g_captureCounter, number);

    const std::string file = tqvm_test::ReadFile(Capture(number));
    // The reads below use fixed offsets, so a file of the wrong length ends the test here.
    ASSERT_EQ(file.size(), 14 + c.headerSize + imageSize);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(U32At(file, 2), imageSize + c.headerSize + 54);
    EXPECT_EQ(U32At(file, 6), 0u);
    EXPECT_EQ(U32At(file, 10), c.headerSize + 14);
    EXPECT_EQ(U32At(file, 14), 40u);
    EXPECT_EQ(U32At(file, 18), static_cast<u32>(c.width));
    EXPECT_EQ(U32At(file, 22), static_cast<u32>(c.height));
    EXPECT_EQ(U16At(file, 26), 1u);
    EXPECT_EQ(U16At(file, 28), c.bits);
    EXPECT_EQ(U32At(file, 30), c.compression);
    EXPECT_EQ(U32At(file, 34), imageSize);
    for (u32 i = 0; i < c.colourCount; ++i) ASSERT_EQ(U32At(file, 54 + 4 * i), colours[i]) << i;
    EXPECT_EQ(file.substr(14 + c.headerSize),
              std::string(pixels.begin(), pixels.end()));
  }
}

TEST_F(CaptureTest, NumbersRunToOneHundredTenThenRestartAtZero) {
  const u32 masks[3] = {0xF800, 0x07E0, 0x001F};
  const u8 pixels[4] = {1, 2, 3, 4};
  const CaptureBitmap bitmap{1, 1, 16, masks, pixels};
  // The counter steps before it names the file: 109 gives file 110, the next call goes back to 0,
  // the one after gives 1.
  g_captureCounter = 109;
  ASSERT_TRUE(App_WriteCaptureBmp(&bitmap));
  EXPECT_TRUE(fs::exists(Capture(110)));
  ASSERT_TRUE(App_WriteCaptureBmp(&bitmap));
  EXPECT_EQ(g_captureCounter, 0);
  EXPECT_TRUE(fs::exists(Capture(0)));
  ASSERT_TRUE(App_WriteCaptureBmp(&bitmap));
  EXPECT_TRUE(fs::exists(Capture(1)));
}

TEST_F(CaptureTest, RefusedBitmapsAndFailedWritesGiveFalse) {
  const u32 masks[3] = {0xF800, 0x07E0, 0x001F};
  const u8 pixels[4] = {};
  const CaptureBitmap noMasks{1, 1, 16, nullptr, pixels};
  const CaptureBitmap oddDepth{1, 1, 12, masks, pixels};
  const CaptureBitmap empty{0, 1, 24, nullptr, pixels};
  EXPECT_FALSE(App_WriteCaptureBmp(&noMasks));
  EXPECT_FALSE(App_WriteCaptureBmp(&oddDepth));
  EXPECT_FALSE(App_WriteCaptureBmp(&empty));
  // The counter began at 0, so a capture let through would have been number 1.
  EXPECT_FALSE(fs::exists(Capture(1)));

  // A failed write says nothing itself.
  fs::remove_all(run_.game() / "Temp");
  const size_t boxes = run_.Boxes().size();
  const CaptureBitmap good{1, 1, 16, masks, pixels};
  EXPECT_FALSE(App_WriteCaptureBmp(&good));
  EXPECT_EQ(run_.Boxes().size(), boxes);
}

}  // namespace
