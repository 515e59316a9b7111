// The SDL back end on SDL's display-less driver: synthetic SDL events go in, the
// game's messages come out of the platform queue.
#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using sys::iptr;
using sys::u32;
using sys::uptr;

struct Got {
  u32 message;
  uptr wparam;
  iptr lparam;
  bool operator==(const Got&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Got& g) {
  return out << "{0x" << std::hex << g.message << ", 0x" << g.wparam << ", 0x" << g.lparam
             << std::dec << "}";
}

std::vector<Got>& got() {
  static std::vector<Got> seen;
  return seen;
}

// Records; closes nothing, so a close request stays a message to look at.
iptr record(sys::Window, u32 message, uptr wparam, iptr lparam) {
  got().push_back({message, wparam, lparam});
  return 0;
}

class SdlDummy : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("TQVM_DISPLAY");
    saved_display_ = display ? display : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("TQVM_DISPLAY", "sdl", 1);
    unsetenv("TQVM_WINDOWED");
    ASSERT_TRUE(sys::init());
    ASSERT_EQ(sys::backend(), sys::Backend::Sdl);
    ASSERT_TRUE(sys::register_window_class("SdlTest", record));
    window_ = sys::create_window("SdlTest", "Test", 0, 0, 640, 480, false);
    ASSERT_NE(window_, nullptr);
    sys::show_window(window_, sys::Show::Show);
    Drain();
    got().clear();
  }
  void TearDown() override { setenv("TQVM_DISPLAY", saved_display_.c_str(), 1); }

  // The game's pump, until the queue is empty.
  static void Drain() {
    sys::Message m;
    while (sys::peek_message(&m)) {
      sys::translate_message(m);
      sys::dispatch_message(m);
    }
  }

  Uint32 id() const { return SDL_GetWindowID(SDL_GetWindowFromID(1) ? SDL_GetWindowFromID(1) : nullptr); }

  static void Key(Uint32 type, SDL_Scancode sc, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e = {};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void Text(const char* utf8) {
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void Button(Uint32 type, Uint8 button, int x, int y) const {
    SDL_Event e = {};
    e.type = type;
    e.button.windowID = WindowId();
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void WindowEvent(Uint8 event) const {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void Quit() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  Uint32 WindowId() const {
    return SDL_GetWindowID(static_cast<SDL_Window*>(reinterpret_cast<sys::WindowRec*>(window_) ? Native() : nullptr));
  }
  SDL_Window* Native() const;

  static std::vector<Got> Only(std::initializer_list<u32> kinds) {
    std::vector<Got> out;
    for (const Got& g : got())
      for (u32 k : kinds)
        if (g.message == k) out.push_back(g);
    return out;
  }

  sys::Window window_ = nullptr;
  std::string saved_display_;
};

}  // namespace
