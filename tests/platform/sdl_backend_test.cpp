// The SDL back end on SDL's display-less driver: synthetic SDL events go in, the
// game's messages come out of the platform queue.
#include "platform/backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using sys::iptr;
using sys::u32;
using sys::uptr;
namespace msg = sys::msg;

// Pushes hand-made SDL events into SDL's queue, pumps the platform queue and compares the messages
// that reach a recording window procedure. The fixture starts the platform and shows one window
// for each test, then clears what that produced, so a test sees only its own messages. Events are
// translated when the queue is pumped, not when they are pushed, so where a test calls Drain
// decides which events are handled together and which modifier state they meet.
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

// The window procedure is a plain function with no place for test state, so it shares this list
// with the tests. SetUp clears it, because it outlives each test.
std::vector<Got>& got() {
  static std::vector<Got> seen;
  return seen;
}

// Records and closes nothing, so a close request stays a message to look at.
iptr record(sys::Window w, u32 message, uptr wparam, iptr lparam) {
  got().push_back({message, wparam, lparam});
  // A paint stays due until the window is validated; without this, Drain would keep finding one
  // and not come to an end.
  if (message == msg::Paint) sys::validate_rect(w, nullptr);
  return 0;
}

class SdlDummy : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("TQVM_DISPLAY");
    // Copied into a string, because the pointer from getenv may no longer hold once setenv changes
    // the same variable.
    saved_display_ = display ? display : "";
    // SDL reads the driver name when its video part starts, so this has to come before sys::init.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("TQVM_DISPLAY", "sdl", 1);
    unsetenv("TQVM_WINDOWED");
    ASSERT_TRUE(sys::init());
    ASSERT_EQ(sys::backend(), sys::Backend::Sdl);
    ASSERT_TRUE(sys::register_window_class("SdlTest", record));
    window_ = sys::create_window("SdlTest", "Test", 0, 0, 640, 480, false);
    ASSERT_NE(window_, nullptr);
    ASSERT_NE(window_->native, nullptr);
    sys::show_window(window_, sys::Show::Show);
    // Creating and showing the window sends messages too. They are pumped out here and then
    // dropped from the list.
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

  Uint32 WindowId() const { return SDL_GetWindowID(static_cast<SDL_Window*>(window_->native)); }

  // SDL_PushEvent returns 1 only when the event was queued; 0 means that a filter dropped it, and
  // a negative value is an error.
  static void Push(SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  static void Key(Uint32 type, SDL_Scancode sc, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e = {};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    Push(e);
  }
  static void Text(const char* utf8) {
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    // The text field of the event is a small fixed array; SDL_strlcpy cuts what is too long and
    // always ends it with a zero.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    Push(e);
  }
  void Button(Uint32 type, Uint8 button, int x, int y) const {
    SDL_Event e = {};
    e.type = type;
    e.button.windowID = WindowId();
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  void WindowEvent(Uint8 event) const {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = event;
    Push(e);
  }
  static void Quit() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    Push(e);
  }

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

TEST_F(SdlDummy, ReportsDesktopAndClocks) {
  EXPECT_GT(sys::screen_width(), 0);
  EXPECT_GT(sys::screen_height(), 0);
  EXPECT_GE(sys::screen_bits_per_pixel(), 16);
  EXPECT_GT(sys::performance_frequency(), 0);
  const u32 before = sys::millis();
  sys::sleep_ms(20);
  // The unsigned difference stays right even if the millisecond counter wraps between the two
  // readings. There is no upper limit, as a sleep may overrun.
  EXPECT_GE(sys::millis() - before, 20u);
}

TEST_F(SdlDummy, KeysBecomeKeyMessagesWithTheirCharacters) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_A);
  Text("a");
  Key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, true);
  Text("a");
  Key(SDL_KEYUP, SDL_SCANCODE_A);
  Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);  // no text input for it; the back end types it
  Key(SDL_KEYUP, SDL_SCANCODE_RETURN);
  Key(SDL_KEYDOWN, SDL_SCANCODE_E);
  // Two UTF-8 bytes must become one character message: 0xC3 0xA9 decodes to 0xE9.
  Text("\xC3\xA9");  // é from a dead key or a layout
  Key(SDL_KEYUP, SDL_SCANCODE_E);
  Drain();
  // The low 1 in the key lparam is the repeat count. Bit 30 marks a key that was already down,
  // here the repeated A, and bit 31 marks a release.
  const std::vector<Got> want = {
      {msg::KeyDown, 'A', 0x1},         {msg::Char, 'a', 0},
      {msg::KeyDown, 'A', 0x40000001},  {msg::Char, 'a', 0},
      {msg::KeyUp, 'A', 0x80000001},    {msg::KeyDown, 0x0D, 0x1},
      {msg::Char, '\r', 0},             {msg::KeyUp, 0x0D, 0x80000001},
      {msg::KeyDown, 'E', 0x1},         {msg::Char, 0xE9, 0},
      {msg::KeyUp, 'E', 0x80000001},
  };
  std::vector<Got> seen = Only({msg::KeyDown, msg::KeyUp, msg::Char});
  for (Got& g : seen)
    if (g.message == msg::Char) g.lparam = 0;  // the Char lparam is the shared code's
  EXPECT_EQ(seen, want);
}

TEST_F(SdlDummy, LeftAltCombinationsTypeNoCharacters) {
  // SDL's modifier state is global, so it is set back once the events have been handled. Otherwise
  // Alt would still seem held in what follows.
  SDL_SetModState(KMOD_LALT);
  Key(SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_LALT);
  Text("x");
  Key(SDL_KEYUP, SDL_SCANCODE_X, KMOD_LALT);
  Drain();
  SDL_SetModState(KMOD_NONE);
  EXPECT_TRUE(Only({msg::Char}).empty());
}

TEST_F(SdlDummy, MouseButtonsCarryHeldButtonsModifiersAndClientPoint) {
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 11, 21);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1);  // not a message
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 13, 23);
  // The modifier state is read while events are handled, so the first four must be pumped out
  // before shift is set, or they would carry its 0x4 as well.
  Drain();
  SDL_SetModState(KMOD_LSHIFT);
  // x = 640 is one past the last column of a window 640 wide. The point is expected unclipped.
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 479);
  Drain();
  SDL_SetModState(KMOD_NONE);
  const std::vector<Got> want = {
      {msg::LButtonDown, 0x1, sys::make_point_param(10, 20)},
      {msg::RButtonDown, 0x3, sys::make_point_param(11, 21)},
      {msg::LButtonUp, 0x2, sys::make_point_param(12, 22)},
      {msg::RButtonUp, 0x0, sys::make_point_param(13, 23)},
      {msg::LButtonDown, 0x5, sys::make_point_param(640, 479)},
  };
  EXPECT_EQ(Only({msg::LButtonDown, msg::LButtonUp, msg::RButtonDown, msg::RButtonUp}), want);
}

TEST_F(SdlDummy, FocusChangesActivateAndDeactivateTheApplication) {
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  // Each change is pumped on its own. A loss and a gain handled together would leave out the
  // ActivateApp pair, as the next test shows.
  Drain();
  EXPECT_TRUE(sys::is_foreground(window_));
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Drain();
  EXPECT_FALSE(sys::is_foreground(window_));
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Drain();
  const std::vector<Got> want = {
      {msg::ActivateApp, 1, 0}, {msg::Activate, 1, 0},   {msg::SetFocus, 0, 0},
      {msg::Activate, 0, 0},    {msg::KillFocus, 0, 0},  {msg::ActivateApp, 0, 0},
      {msg::ActivateApp, 1, 0}, {msg::Activate, 1, 0},   {msg::SetFocus, 0, 0},
  };
  EXPECT_EQ(Only({msg::Activate, msg::ActivateApp, msg::SetFocus, msg::KillFocus}), want);
}

TEST_F(SdlDummy, FocusLostAndRegainedInOneBatchKeepsTheApplicationActive) {
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Drain();
  got().clear();
  // Both events wait in the queue before the pump runs. The loss alone must not deactivate the
  // application, since the gain behind it cancels that; the window still gets its KillFocus and
  // SetFocus.
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Drain();
  EXPECT_TRUE(Only({msg::ActivateApp}).empty());
  EXPECT_EQ(Only({msg::SetFocus, msg::KillFocus}),
            (std::vector<Got>{{msg::KillFocus, 0, 0}, {msg::SetFocus, 0, 0}}));
}

TEST_F(SdlDummy, ACloseAndTheQuitAfterItAskOnce) {
  // SDL follows the closing of the last window with a quit, so the two together count as one
  // request. The recording procedure leaves the window open, which lets the later quit ask again.
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  Quit();
  Drain();
  Quit();  // a quit of its own (a signal, the session ending) asks too
  Drain();
  const Got close = {msg::SysCommand, sys::syscmd::Close, 0};
  EXPECT_EQ(Only({msg::SysCommand}), (std::vector<Got>{close, close}));
}

TEST_F(SdlDummy, ExposureAndMinimizingUpdateTheWindow) {
  // Clears any paint already due, so the one counted below comes from the exposure.
  sys::validate_rect(window_, nullptr);
  WindowEvent(SDL_WINDOWEVENT_EXPOSED);
  Drain();
  EXPECT_EQ(Only({msg::Paint}).size(), 1u);
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  Drain();
  EXPECT_TRUE(sys::is_minimized(window_));
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  Drain();
  EXPECT_FALSE(sys::is_minimized(window_));
}

TEST_F(SdlDummy, ShowWindowAnswersThePreviousVisibility) {
  // SetUp has already shown the window, so hiding it answers true, and showing it again answers
  // false.
  EXPECT_TRUE(sys::show_window(window_, sys::Show::Hide));
  EXPECT_FALSE(window_->visible);
  EXPECT_FALSE(sys::show_window(window_, sys::Show::Show));
  EXPECT_TRUE(window_->visible);
  EXPECT_TRUE(sys::show_window(window_, sys::Show::Minimize));
  EXPECT_TRUE(sys::is_minimized(window_));
  sys::show_window(window_, sys::Show::Restore);
  EXPECT_FALSE(sys::is_minimized(window_));
}

TEST_F(SdlDummy, ClipboardGetsUtf8AndScreenSaverToggles) {
  ASSERT_TRUE(sys::clipboard_open());
  // The text goes in as Windows-1252, where 0x80 is the euro sign, U+20AC, three bytes in UTF-8.
  // Latin-1 would make it a control character.
  EXPECT_TRUE(sys::clipboard_set_text("caf\xE9 \x80"));
  sys::clipboard_close();
  char* text = SDL_GetClipboardText();
  EXPECT_STREQ(text, "caf\xC3\xA9 \xE2\x82\xAC");
  // SDL_GetClipboardText hands over a copy that the caller must free with SDL_free.
  SDL_free(text);
  sys::set_screen_saver_active(true);
  EXPECT_TRUE(sys::screen_saver_active());
  sys::set_screen_saver_active(false);
  EXPECT_FALSE(sys::screen_saver_active());
}

TEST_F(SdlDummy, WaitingEndsAtTheDeadlineOrAtTheFirstEvent) {
  u32 start = sys::millis();
  EXPECT_FALSE(sys::wait_message_until(start + 30));
  EXPECT_GE(sys::millis() - start, 30u);
  // The upper limits of 1000 ms are loose to allow for a busy machine, yet far below the 5000 ms
  // deadlines further down, so an early return is clearly told from a timeout.
  EXPECT_LT(sys::millis() - start, 1000u);

  start = sys::millis();
  Key(SDL_KEYDOWN, SDL_SCANCODE_A);
  EXPECT_TRUE(sys::wait_message_until(start + 5000));
  EXPECT_LT(sys::millis() - start, 1000u);
  Drain();
  // The wait only reports that something is there; the key message is still in the queue for the
  // pump.
  EXPECT_EQ(Only({msg::KeyDown}).size(), 1u);

  // An exposed window is a paint waiting.
  sys::validate_rect(window_, nullptr);
  WindowEvent(SDL_WINDOWEVENT_EXPOSED);
  start = sys::millis();
  EXPECT_TRUE(sys::wait_message_until(start + 5000));
  EXPECT_LT(sys::millis() - start, 1000u);
}

// Frame ticks fall due on this clock: it must turn every millisecond, evenly. Against
// the counter, its lag stays within one millisecond over more than a second.
TEST_F(SdlDummy, TheClockCountsEveryMillisecondEvenly) {
  const double perMs = static_cast<double>(sys::performance_frequency()) / 1000.0;
  const sys::i64 origin = sys::performance_counter();
  double least = 1e9, most = -1e9;
  int samples = 0;
  while (sys::performance_counter() - origin < static_cast<sys::i64>(1200 * perMs)) {
    const sys::i64 before = sys::performance_counter();
    const u32 ms = sys::millis();
    const sys::i64 after = sys::performance_counter();
    // A sample counts only if the two counter readings lie within a fiftieth of a millisecond;
    // otherwise it is unclear which moment ms belongs to.
    if (after - before > static_cast<sys::i64>(perMs / 50)) continue;  // interrupted
    // The two clocks start from different origins, so the lag holds an unknown constant. Only the
    // spread between its least and most matters, where that constant cancels out.
    const double lag = static_cast<double>(before - origin) / perMs - ms;
    least = std::min(least, lag);
    most = std::max(most, lag);
    ++samples;
  }
  // Without enough samples the spread could look small merely because few readings were kept.
  ASSERT_GT(samples, 1000);
  // A clock cut to whole milliseconds lags by 0 to just under 1, and 0.05 is left for the reading
  // itself. One that moved in steps of 10 ms would show a spread near 10.
  EXPECT_LT(most - least, 1.05);
}

}  // namespace
