// Cursors on the SDL back end with SDL's display-less driver.
#include "platform/backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class SdlCursors : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("TQVM_DISPLAY");
    saved_display_ = display ? display : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("TQVM_DISPLAY", "sdl", 1);
    unsetenv("TQVM_WINDOWED");
    ASSERT_TRUE(sys::init());
    ASSERT_EQ(sys::backend(), sys::Backend::Sdl);
  }
  void TearDown() override { setenv("TQVM_DISPLAY", saved_display_.c_str(), 1); }

  static sys::Cursor Make(const char* name) {
    static std::vector<sys::u16> pixels(16 * 16, 0xFFFF);
    return sys::create_cursor(sys::Pixels{pixels.data(), 32, 16, 16}, 0xF81F, 3, 4, name);
  }

  std::string saved_display_;
};

// A video driver without cursors (as here) gives no SDL cursor; the game's cursors are
// records all the same, so selecting them works and is traced.
TEST_F(SdlCursors, ADriverWithoutCursorsStillKeepsTheRecords) {
  sys::Cursor a = Make("a");
  ASSERT_NE(a, nullptr);
  sys::CursorInfo info;
  ASSERT_TRUE(sys::cursor_info(a, &info));
  EXPECT_EQ(info.hot_x, 3);
  EXPECT_EQ(info.hot_y, 4);
  EXPECT_EQ(sys::set_cursor(a), sys::system_cursor());
  EXPECT_EQ(sys::current_cursor(), a);
  EXPECT_EQ(sys::set_cursor(sys::system_cursor()), a);
  sys::destroy_cursor(a);
}

}  // namespace
