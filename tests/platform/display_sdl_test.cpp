// The SDL back end presenting the primary on SDL's offscreen driver, and the mouse
// mapped back through the picture's scale: the game sees the pixel it drew.
#include "platform/backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using sys::iptr;
using sys::u32;
using sys::uptr;

std::vector<iptr>& points() {
  static std::vector<iptr> seen;
  return seen;
}

iptr record(sys::Window w, u32 message, uptr, iptr lparam) {
  if (message == sys::msg::LButtonDown || message == sys::msg::MouseMove) points().push_back(lparam);
  if (message == sys::msg::Paint) sys::validate_rect(w, nullptr);
  return 0;
}

struct MouseCase {
  const char* name;
  int windowWidth, windowHeight;  // the picture is 800 x 600
  int wx, wy;                     // where the mouse is in the window
  int x, y;                       // the picture's pixel the game must see
};
void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class PresentedMouse : public ::testing::TestWithParam<MouseCase> {
 protected:
  void SetUp() override {
    const char* display = std::getenv("TQVM_DISPLAY");
    saved_display_ = display ? display : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    // Without a GL stand-in for the window pixels (Mesa leaks in it).
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    setenv("TQVM_DISPLAY", "sdl", 1);
    setenv("TQVM_WINDOWED", "1", 1);
    setenv("TQVM_MODES", "800x600", 1);
    sys::display_close();
    ASSERT_TRUE(sys::init());
    ASSERT_TRUE(sys::register_window_class("PresentTest", record));
    window_ = sys::create_window("PresentTest", "Test", 0, 0, GetParam().windowWidth,
                                 GetParam().windowHeight, false);
    ASSERT_NE(window_, nullptr);
    sys::show_window(window_, sys::Show::Show);
    ASSERT_TRUE(sys::display_open());
    ASSERT_EQ(sys::set_display_mode(800, 600), sys::dderr::Ok);
    ASSERT_EQ(sys::create_primary_surface(&primary_), sys::dderr::Ok);
    sys::present_display();
    Drain();
    points().clear();
  }
  void TearDown() override {
    sys::release_surface(primary_);
    sys::display_close();
    unsetenv("TQVM_WINDOWED");
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    unsetenv("TQVM_MODES");
    setenv("TQVM_DISPLAY", saved_display_.c_str(), 1);
  }
  static void Drain() {
    sys::Message m;
    while (sys::peek_message(&m)) sys::dispatch_message(m);
  }

  std::string saved_display_;
  sys::Window window_ = nullptr;
  sys::Surface* primary_ = nullptr;
};

TEST_P(PresentedMouse, ButtonsAndMovesArriveAsPicturePixels) {
  const MouseCase& c = GetParam();
  const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(window_->native));
  SDL_Event e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = id;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = c.wx;
  e.button.y = c.wy;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  SDL_Event m = {};
  m.type = SDL_MOUSEMOTION;
  m.motion.windowID = id;
  m.motion.x = c.wx;
  m.motion.y = c.wy;
  ASSERT_EQ(SDL_PushEvent(&m), 1);
  Drain();
  const iptr expected = sys::make_point_param(c.x, c.y);
  EXPECT_EQ(points(), (std::vector<iptr>{expected, expected}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PresentedMouse,
    ::testing::Values(
        MouseCase{"ScaleOne", 800, 600, 417, 233, 417, 233},
        MouseCase{"ScaleTwo", 1600, 1200, 835, 467, 417, 233},
        MouseCase{"ScaleTwoLastWindowPixel", 1600, 1200, 1599, 1199, 799, 599},
        // 1000 x 600 shows the picture at scale 1 from x = 100.
        MouseCase{"LetterboxedInside", 1000, 600, 517, 233, 417, 233},
        MouseCase{"LetterboxedLeftBarHeldToTheEdge", 1000, 600, 40, 233, 0, 233},
        MouseCase{"LetterboxedRightBarHeldToTheEdge", 1000, 600, 960, 233, 799, 233}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
