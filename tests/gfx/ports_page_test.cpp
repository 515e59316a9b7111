// The whole program, headless: the loading page the screens' stand-in draws through the
// window port, taken by a frame line, on both pixel formats.
#include "core/types.h"
#include "support/install_fixture.h"
#include "support/png_image.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tqvm_test;

Image LoadingPage(const char* pixels) {
  Image image;
  auto inst = InstallGame();
  EXPECT_TRUE(inst);
  if (!inst) return image;
  EXPECT_TRUE(WriteFile(inst->game / "TQVM.INI", "[TQVM]\nScreenX=1024\nScreenY=768\n"));
  const fs::path png = inst->root.path() / "page.png";
  RunResult r = RunProgram(*inst, {.script = "wait 200\nframe " + png.string() + "\nclose\nbox yes\n",
                                   .env = {{"TQVM_PIXELS", pixels}}});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.HasLine("screen mode=15")) << r.output;
  EXPECT_TRUE(r.HasLine("frame file=\"" + png.string() + "\" width=1024 height=768")) << r.output;
  EXPECT_TRUE(ReadPng(png, &image));
  return image;
}

// The page is 800 x 600 in the middle of the screen; its text starts 40 pixels in, on a
// baseline 300 pixels down.
constexpr int kPageLeft = (1024 - 800) / 2, kPageTop = (768 - 600) / 2;
constexpr int kTextLeft = kPageLeft + 40, kBaseline = kPageTop + 300;
bool InTextBox(int x, int y) {
  return x >= kTextLeft && x < kTextLeft + 400 && y > kBaseline - 40 && y < kBaseline + 12;
}

TEST(LoadingPage, IsBlackWithWhiteTextNamingTheMode) {
  const Image page = LoadingPage("565");
  ASSERT_EQ(page.width, 1024);
  ASSERT_EQ(page.height, 768);
  int white = 0, stray = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      const u8* p = page.At(x, y);
      const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
      const bool isWhite = p[0] == 255 && p[1] == 255 && p[2] == 255;
      if (InTextBox(x, y) && isWhite) ++white;
      if (!InTextBox(x, y) && !black) ++stray;
      if (InTextBox(x, y) && !black && !isWhite) ++stray;
    }
  EXPECT_EQ(stray, 0);
  // "Screen mode 15" at 12 pixels covers far more than a handful of pixels.
  EXPECT_GT(white, 100);
}

TEST(LoadingPage, On555EqualsThe565PageInTheTopFiveBits) {
  const Image on565 = LoadingPage("565");
  const Image on555 = LoadingPage("555");
  ASSERT_EQ(on555.width, on565.width);
  ASSERT_EQ(on555.height, on565.height);
  ASSERT_EQ(on555.rgb.size(), on565.rgb.size());
  EXPECT_EQ(CountTopFiveBitDifferences(on555, on565), 0u);
  // And the pages are not both empty.
  size_t lit = 0;
  for (u8 c : on555.rgb) lit += c != 0;
  EXPECT_GT(lit, 0u);
}

}  // namespace
