// Movies in this process: the display at 800 x 600 (5-6-5 unless a test asks for 5-5-5),
// the installation's data folders open so the Videos folder is known, and clips written
// into it by the tests.
#pragma once

#include "gfx/ddraw_fixture.h"
#include "sound/movie.h"
#include "tools/clip_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace movie_test {

inline const char kLibrary[] = R"({
  "version": "2.03.4.5",
  "strings": {
    "2054": "no display mode",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing",
    "30239": "settings file failed",
    "30249": "player not made",
    "30250": "player not prepared",
    "30251": "no display for the movie",
    "30252": "no sound for the movie",
    "30253": "cannot open %s",
    "30254": "no picture stream",
    "30255": "bad picture format",
    "30256": "no first frame",
    "30410": "No usable display mode.",
    "30468": "\\",
    "30469": "%s%s",
    "30625": "File: %s [%s] Line: %d",
    "30546": "Undetermined display error.",
    "30628": "Test Error"
  },
  "dialogs": {},
  "accelerators": {}
})";

inline std::vector<i32> Sides(const sys::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

constexpr sys::u16 kBackground = 0x1234;  // what the screen held before the movie

class Movies : public ddraw_test::Display {
 protected:
  virtual const char* PixelFormat() const { return "565"; }  // TQVM_PIXELS

  void SetUp() override {
    Start(nullptr, PixelFormat(), "[TQVM]\nScreenX=800\nScreenY=600\n", kLibrary);
    // The folders are opened from where the test started, so closing them goes back there.
    ddraw_test::fs::current_path(oldFolder_);
    ASSERT_TRUE(run_.OpenDataFolders());
    ASSERT_TRUE(dd_Init());
    ASSERT_EQ(g_screenWidth, 800);
    ASSERT_EQ(g_screenHeight, 600);
    Movie_Init();
    savedMode_ = g_screenMode;
    savedCount_ = g_enterFirstModeCount;
    FillScreen(kBackground);
  }
  void TearDown() override {
    Movie_Shutdown();
    g_screenMode = savedMode_;
    g_enterFirstModeCount = savedCount_;
    Display::TearDown();
  }

  // A clip of `frames` frames at 10 a second, with sound, as a file of the Videos folder.
  void WriteClip(const char* name, int width, int height, int frames,
                 std::function<std::uint32_t(int frame, int x, int y)> colour) {
    ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.framesPerSecond = 10;
    spec.frameCount = frames;
    spec.drawFrame = [=](int frame, std::vector<std::uint32_t>* pixels) {
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          (*pixels)[static_cast<size_t>(y) * width + x] = colour(frame, x, y);
    };
    std::string error;
    ASSERT_TRUE(Clip_Write((run_.game() / "Videos" / name).string(), spec, &error)) << error;
  }

  void FillScreen(sys::u16 value) {
    ASSERT_TRUE(dd_LockSurface(&g_primarySurface));
    for (u32 y = 0; y < g_primarySurface.height; ++y)
      for (u32 x = 0; x < g_primarySurface.width; ++x) Row(y)[x] = value;
    ASSERT_TRUE(dd_UnlockSurface(&g_primarySurface));
  }
  // The screen's pixels, row by row.
  std::vector<sys::u16> Screen() {
    std::vector<sys::u16> all;
    EXPECT_TRUE(dd_LockSurface(&g_primarySurface));
    for (u32 y = 0; y < g_primarySurface.height; ++y)
      all.insert(all.end(), Row(y), Row(y) + g_primarySurface.width);
    EXPECT_TRUE(dd_UnlockSurface(&g_primarySurface));
    return all;
  }
  std::vector<std::string> Trace(const std::string& prefix) const { return run_.TraceLines(prefix); }

 private:
  sys::u16* Row(u32 y) {
    return reinterpret_cast<sys::u16*>(reinterpret_cast<u8*>(g_primarySurface.pixels) +
                                       static_cast<std::ptrdiff_t>(y) * g_primarySurface.pitch);
  }
  u32 savedMode_ = 0;
  u32 savedCount_ = 0;
};

}  // namespace movie_test
