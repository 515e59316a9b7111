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

// A window of the case's size on SDL's offscreen driver, showing an 800 x 600 primary.
template <class Case>
class PresentedWindow : public ::testing::TestWithParam<Case> {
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
    window_ = sys::create_window("PresentTest", "Test", 0, 0, this->GetParam().windowWidth,
                                 this->GetParam().windowHeight, false);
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

using PresentedMouse = PresentedWindow<MouseCase>;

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

// What the window shows: the picture scaled by the mouse's own rule (window pixel dx
// shows picture pixel dx * 800 / fitted width), black bars around it, each channel
// widened by repeating its top bits.
struct PictureCase {
  const char* name;
  int windowWidth, windowHeight;
  int x, y, width, height;  // where the 800 x 600 picture lies in the window
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

using PresentedPicture = PresentedWindow<PictureCase>;

sys::u16 Pattern(int x, int y) { return static_cast<sys::u16>(x * 7 + y * 131 + (x ^ y) * 4099); }

u32 Widened565(sys::u16 p) {
  const u32 r = p >> 11, g = p >> 5 & 63, b = p & 31;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// Window pixels that differ from what they should show of the primary; -1: none to read.
int CountWrongPixels(SDL_Window* window, sys::Surface* primary, const PictureCase& c) {
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  if (!shown || shown->format->BytesPerPixel != 4) return -1;
  sys::Pixels px;
  if (sys::lock_surface(primary, &px) != sys::dderr::Ok) return -1;
  int wrong = 0;
  for (int wy = 0; wy < shown->h; ++wy)
    for (int wx = 0; wx < shown->w; ++wx) {
      u32 expected = 0;
      if (wx >= c.x && wx < c.x + c.width && wy >= c.y && wy < c.y + c.height) {
        const int sx = (wx - c.x) * 800 / c.width, sy = (wy - c.y) * 600 / c.height;
        const auto* row = reinterpret_cast<const sys::u16*>(
            reinterpret_cast<const unsigned char*>(px.data) + static_cast<size_t>(sy) * px.pitch);
        expected = Widened565(row[sx]);
      }
      const auto* at = static_cast<const unsigned char*>(shown->pixels) +
                       static_cast<size_t>(wy) * shown->pitch + static_cast<size_t>(wx) * 4;
      wrong += (*reinterpret_cast<const u32*>(at) & 0xFFFFFF) != expected;
    }
  sys::unlock_surface(primary);
  return wrong;
}

void Paint(sys::Surface* s, int shift) {
  sys::Pixels px;
  ASSERT_EQ(sys::lock_surface(s, &px), sys::dderr::Ok);
  for (int y = 0; y < px.height; ++y) {
    auto* row = reinterpret_cast<sys::u16*>(reinterpret_cast<unsigned char*>(px.data) +
                                            static_cast<size_t>(y) * px.pitch);
    for (int x = 0; x < px.width; ++x) row[x] = Pattern(x + shift, y);
  }
  ASSERT_EQ(sys::unlock_surface(s), sys::dderr::Ok);
}

TEST_P(PresentedPicture, EveryWindowPixelShowsItsPicturePixel) {
  const PictureCase& c = GetParam();
  SDL_Window* window = static_cast<SDL_Window*>(window_->native);
  Paint(primary_, 0);
  sys::present_display();
  EXPECT_EQ(CountWrongPixels(window, primary_, c), 0);
  // Then only a small rectangle changes: the window follows it and keeps the rest.
  sys::Surface* patch = nullptr;
  ASSERT_EQ(sys::create_surface(30, 20, &patch), sys::dderr::Ok);
  Paint(patch, 5000);
  ASSERT_EQ(sys::blit_fast(primary_, 403, 211, patch, sys::Rect{0, 0, 30, 20}, false), sys::dderr::Ok);
  sys::present_display();
  EXPECT_EQ(CountWrongPixels(window, primary_, c), 0);
  sys::release_surface(patch);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PresentedPicture,
    ::testing::Values(PictureCase{"ScaleOne", 800, 600, 0, 0, 800, 600},
                      PictureCase{"ScaleTwo", 1600, 1200, 0, 0, 1600, 1200},
                      PictureCase{"LetterboxedAtScaleOne", 1000, 600, 100, 0, 800, 600},
                      PictureCase{"BarsOnEverySide", 1000, 700, 100, 50, 800, 600},
                      // Smaller than the picture: 500 / 600 of its size, 666 x 500, centred.
                      PictureCase{"ShrunkToFit", 700, 500, 17, 0, 666, 500}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
