// The screen capture: a 16-bit bitmap of the primary with the display's masks.
#include "gfx/ddraw_fixture.h"


#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using ddraw_test::Display;
namespace fs = std::filesystem;

// Marks two corners of the primary surface, has App_CaptureScreen write it out and checks the
// bitmap's bytes at fixed offsets. The file is loaded whole into a string, from which U32At and
// U16At take header fields and pixels. Both tests set g_captureCounter to 0 first, which makes
// ScreenCapture1.bmp the name to look for.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}
// The bytes are little-endian. Each goes through u8 because a signed char of 0x80 or more would
// spread its sign over the higher bytes. The caller must keep at + 3 inside the string.
u32 U32At(const std::string& b, size_t at) {
  return static_cast<u32>(static_cast<u8>(b[at]) | static_cast<u8>(b[at + 1]) << 8 |
                          static_cast<u8>(b[at + 2]) << 16 | static_cast<u32>(static_cast<u8>(b[at + 3])) << 24);
}
u32 U16At(const std::string& b, size_t at) {
  return static_cast<u32>(static_cast<u8>(b[at]) | static_cast<u8>(b[at + 1]) << 8);
}

// Puts a pixel into the locked primary.
void Put(i32 x, i32 y, u16 v) {
  // The pitch is in bytes, so the row is found with a byte pointer and only then x counts in
  // pixels. With a pitch of 1600, pixel (799, 599) is at byte 599 * 1600 + 799 * 2 = 959998.
  reinterpret_cast<u16*>(reinterpret_cast<u8*>(g_primarySurface.pixels) + y * g_primarySurface.pitch)[x] = v;
}

struct CaptureCase {
  const char* name;
  const char* pixels;
  u32 red, green, blue;
};
void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class Capture : public Display, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(Capture, TheScreenGoesToTempAsA16BitBitmapBottomUp) {
  const CaptureCase& c = GetParam();
  Start(nullptr, c.pixels, "[TQVM]\nScreenX=800\nScreenY=600\n");
  ASSERT_TRUE(run_.OpenDataFolders());
  ASSERT_TRUE(dd_Init());
  g_captureCounter = 0;
  ASSERT_TRUE(dd_LockSurface(&g_primarySurface));
  Put(0, 0, 0x1234);    // top left: the last row of the file
  Put(799, 599, 0xABCD);  // bottom right: the end of the first row
  ASSERT_TRUE(dd_UnlockSurface(&g_primarySurface));
  ASSERT_TRUE(App_CaptureScreen(g_mainWindow));
  const std::string file = ReadAll(run_.game() / "Temp" / "ScreenCapture1.bmp");
  // File header, info header and three colour masks of 4 bytes each, so the pixels begin at byte
  // 66.
  const size_t header = 14 + 40 + 12;
  const size_t row = 1600;  // 800 pixels of 2 bytes, already a multiple of 4
  ASSERT_EQ(file.size(), header + row * 600);
  EXPECT_EQ(U32At(file, 18), 800u);
  // A positive height marks the rows as stored bottom-up.
  EXPECT_EQ(U32At(file, 22), 600u);
  EXPECT_EQ(U16At(file, 28), 16u);
  EXPECT_EQ(U32At(file, 30), 3u);  // bit fields
  EXPECT_EQ(U32At(file, 54), c.red);
  EXPECT_EQ(U32At(file, 58), c.green);
  EXPECT_EQ(U32At(file, 62), c.blue);
  EXPECT_EQ(U16At(file, header + 799 * 2), 0xABCDu);
  EXPECT_EQ(U16At(file, header + row * 599), 0x1234u);
  // Bottom left was never drawn on; in a top-down file 0x1234 would be here.
  EXPECT_EQ(U16At(file, header), 0u);
}

// Green has six bits in 565 and five in 555, which moves the red mask. The pixel values must come
// through unchanged in both.
INSTANTIATE_TEST_SUITE_P(Formats, Capture,
                         ::testing::Values(CaptureCase{"Rgb565", "565", 0xF800, 0x07E0, 0x001F},
                                           CaptureCase{"Rgb555", "555", 0x7C00, 0x03E0, 0x001F}),
                         [](const auto& info) { return std::string(info.param.name); });

// The data folders are open but dd_Init has not run, so it is the absent screen that stops the
// capture.
TEST_F(Display, NoScreenNoCapture) {
  Start(nullptr, nullptr, "[TQVM]\nScreenX=800\nScreenY=600\n");
  ASSERT_TRUE(run_.OpenDataFolders());
  g_captureCounter = 0;
  EXPECT_FALSE(App_CaptureScreen(g_mainWindow));
  EXPECT_FALSE(fs::exists(run_.game() / "Temp" / "ScreenCapture1.bmp"));
}

}  // namespace
