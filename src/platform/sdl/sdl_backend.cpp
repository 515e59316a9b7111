// The SDL back end: a real window, the keyboard, the mouse, message boxes, the
// clipboard and the screen saver.
#include "platform/backend.h"
#include "platform/display_local.h"
#include "platform/sdl/input_map.h"
#include "platform/sdl/sdl_present.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace sys::detail {
namespace {

// TQVM_WINDOWED=1 runs in a normal window instead of full screen (debugging, screenshots).
bool windowed_from_environment() {
  const char* v = std::getenv("TQVM_WINDOWED");
  return v && *v && std::strcmp(v, "0") != 0;
}

class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override { stop(); }

  bool start() override {
    if (started_) return true;
    // A signal ends the process as it would any program; SDL would otherwise turn it
    // into a quit request that waits for the player's confirmation.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
      SDL_Quit();
      return false;
    }
    if (!start_video()) {
      std::fputs("no display: set DISPLAY, or run with TQVM_DISPLAY=headless\n", stderr);
      SDL_Quit();
      return false;
    }
    SDL_StartTextInput();
    counter_start_ = SDL_GetPerformanceCounter();
    const char* driver = SDL_GetCurrentVideoDriver();
    displayless_ = driver && is_displayless(driver);
    started_ = true;
    return true;
  }

  void stop() override {
    if (!started_) return;
    started_ = false;
    presenter_.reset();
    // Only the SDL windows: the shared code may already have freed the records.
    for (auto& [id, win] : windows_) SDL_DestroyWindow(win.sdl);
    windows_.clear();
    SDL_StopTextInput();
    SDL_Quit();
  }

  // From the counter, not SDL_GetTicks: SDL 2.26 rounds the part of a second on the
  // wrong side, so its ticks skip a value once a second and hold another for 2 ms.
  u32 millis() override {
    const std::uint64_t elapsed = SDL_GetPerformanceCounter() - counter_start_;
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    return static_cast<u32>(elapsed / frequency * 1000 + elapsed % frequency * 1000 / frequency);
  }
  i64 performance_counter() override { return static_cast<i64>(SDL_GetPerformanceCounter()); }
  i64 performance_frequency() override {
    return static_cast<i64>(SDL_GetPerformanceFrequency());
  }
  void sleep_ms(u32 ms) override { SDL_Delay(ms); }

  int screen_width() override {
    SDL_DisplayMode m;
    return desktop_mode(&m) ? m.w : 0;
  }
  int screen_height() override {
    SDL_DisplayMode m;
    return desktop_mode(&m) ? m.h : 0;
  }
  int screen_bits_per_pixel() override {
    SDL_DisplayMode m;
    return desktop_mode(&m) ? static_cast<int>(SDL_BITSPERPIXEL(m.format)) : 0;
  }

  bool create_window(WindowRec* w) override {
    // Hidden until show_window, as a window without WS_VISIBLE.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int x = w->x, y = w->y;
    if (windowed_from_environment()) {
      // The game asks for the top-left corner it would cover in full screen; a
      // window there would hide its title bar under the desktop's panels.
      x = y = SDL_WINDOWPOS_CENTERED;
    } else {
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    if (w->topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    SDL_Window* win = SDL_CreateWindow(windows1252_to_utf8(w->title).c_str(), x, y, w->width, w->height, flags);
    if (!win) return false;
    w->native = win;
    windows_[SDL_GetWindowID(win)] = {w, win};
    SDL_GetWindowPosition(win, &w->x, &w->y);
    return true;
  }

  void destroy_window(WindowRec* w) override {
    auto* win = static_cast<SDL_Window*>(w->native);
    if (!win) return;
    windows_.erase(SDL_GetWindowID(win));
    if (w == main_window()) presenter_.reset();
    SDL_DestroyWindow(win);
    w->native = nullptr;
  }

  // Answers whether the window was visible before, as ShowWindow does.
  bool show_window(WindowRec* w, Show how) override {
    auto* win = static_cast<SDL_Window*>(w->native);
    const bool was_visible = w->visible;
    if (!win) return false;
    switch (how) {
      case Show::Hide:
        SDL_HideWindow(win);
        w->visible = false;
        break;
      case Show::Show:
        SDL_ShowWindow(win);
        SDL_RaiseWindow(win);
        w->visible = true;
        break;
      case Show::Restore:
        SDL_ShowWindow(win);
        SDL_RestoreWindow(win);
        w->visible = true;
        w->minimized = false;
        break;
      case Show::Minimize:
        SDL_MinimizeWindow(win);
        w->visible = true;
        w->minimized = true;
        break;
    }
    return was_visible;
  }

  bool set_foreground(WindowRec* w) override {
    auto* win = static_cast<SDL_Window*>(w->native);
    if (!win) return false;
    SDL_RaiseWindow(win);
    return true;
  }

  void pump_events(bool block) override {
    pushed_ = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    // One bounded wait, not an endless one: the shared loop calls again, and between
    // calls it looks at messages posted from elsewhere and at raise requests.
    if (block && pushed_ == 0 && SDL_WaitEventTimeout(&e, 100)) {
      handle(e);
      while (SDL_PollEvent(&e)) handle(e);
    }
    end_of_batch();
    present_changed(false);
  }

  void wait_events(u32 deadline) override {
    present_changed(false);
    pushed_ = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    const i32 left = static_cast<i32>(deadline - millis());
    if (pushed_ == 0 && left > 2 && !displayless_) {
      // SDL waits on its own clock, and in steps of a millisecond where the driver cannot
      // wait for events: it stops short, and the rest is one exact sleep. A display-less
      // driver has no events to wait for, so it sleeps all the way at once.
      if (SDL_WaitEventTimeout(&e, left - 2)) {
        handle(e);
        while (SDL_PollEvent(&e)) handle(e);
      }
    } else if (pushed_ == 0 && left > 0) {
      sleep_until_millis(deadline);
      while (SDL_PollEvent(&e)) handle(e);
    }
    end_of_batch();
  }

  bool cursor_pos(int* x, int* y) override {
    SDL_GetGlobalMouseState(x, y);
    return true;
  }

  void cursor_visible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

  int message_box(WindowRec* owner, const char* text, const char* caption, u32 flags) override;

  DialogAnswer next_dialog_answer(int, int fallback) override { return {fallback, false, ""}; }

  bool clipboard_set_text(const char* text) override {
    return SDL_SetClipboardText(windows1252_to_utf8(text ? text : "").c_str()) == 0;
  }

  bool screen_saver_active() override { return SDL_IsScreenSaverEnabled() == SDL_TRUE; }
  void set_screen_saver_active(bool active) override {
    if (active)
      SDL_EnableScreenSaver();
    else
      SDL_DisableScreenSaver();
  }

  void present_primary() override {
    WindowRec* w = main_window();
    if (w && w->native) presenter_.present(static_cast<SDL_Window*>(w->native));
  }

  void raise_requested(WindowRec* w) override {
    auto* win = w ? static_cast<SDL_Window*>(w->native) : nullptr;
    if (!win) return;
    if (w->minimized) {
      SDL_RestoreWindow(win);
      w->minimized = false;
    }
    SDL_RaiseWindow(win);
  }

 private:
  struct Native {
    WindowRec* rec;
    SDL_Window* sdl;
  };

  // Sleeps until millis() reaches `deadline`, a few milliseconds ahead at most.
  void sleep_until_millis(u32 deadline) {
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const std::uint64_t elapsed = SDL_GetPerformanceCounter() - counter_start_;
    const std::uint64_t now_ms = elapsed / frequency * 1000 + elapsed % frequency * 1000 / frequency;
    const std::uint64_t due_ms = now_ms + (deadline - static_cast<u32>(now_ms));
    // The first count at which millis() reads due_ms.
    const std::uint64_t due = due_ms / 1000 * frequency + (due_ms % 1000 * frequency + 999) / 1000;
    if (due <= elapsed) return;
    const std::uint64_t counts = due - elapsed;
    std::this_thread::sleep_for(std::chrono::nanoseconds(
        counts / frequency * 1000000000 + counts % frequency * 1000000000 / frequency + 1));
  }

  static bool desktop_mode(SDL_DisplayMode* m) { return SDL_GetDesktopDisplayMode(0, m) == 0; }

  // SDL would fall back on its display-less drivers, and the game would then run
  // unseen for ever; those are used only when SDL_VIDEODRIVER names them.
  static bool start_video() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
      const char* name = SDL_GetVideoDriver(i);
      if (!name || is_displayless(name)) continue;
      // Override: an empty SDL_VIDEODRIVER in the environment would win over the hint.
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    }
    return false;
  }

  static bool is_displayless(const char* driver) {
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
  }

  WindowRec* window_of(Uint32 id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.rec;
  }

  void input(u32 message, uptr wparam, iptr lparam) {
    push_input(message, wparam, lparam);
    ++pushed_;
  }
  void queue(WindowRec* w, u32 message, uptr wparam, iptr lparam) {
    push_message(w, message, wparam, lparam);
    ++pushed_;
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: key(e.key); break;
      case SDL_TEXTINPUT:
        // Left Alt combinations are system keys on Windows and type no characters.
        if (!(SDL_GetModState() & KMOD_LALT) || (SDL_GetModState() & KMOD_CTRL)) {
          const std::string text = utf8_to_windows1252(e.text.text);
          if (!text.empty()) {
            push_typed_chars(text);
            ++pushed_;
          }
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: mouse_button(e.button); break;
      case SDL_MOUSEMOTION:
        if (main_window())
          input(msg::MouseMove, sdl::mouse_key_flags(left_, right_, SDL_GetModState()),
                picture_point(e.motion.windowID, e.motion.x, e.motion.y));
        break;
      case SDL_WINDOWEVENT: window_event(e.window); break;
      case SDL_QUIT:
        // The last window's close already asked; a quit from elsewhere (the session)
        // asks the same way, so the game can confirm.
        if (close_seen_) {
          close_seen_ = false;
        } else if (WindowRec* w = main_window()) {
          queue(w, msg::SysCommand, syscmd::Close, 0);
        }
        break;
      default: break;
    }
  }

  void key(const SDL_KeyboardEvent& k) {
    const bool down = k.type == SDL_KEYDOWN;
    const u32 code = sdl::virtual_key(k.keysym.scancode, (k.keysym.mod & KMOD_NUM) != 0);
    if (code == 0) return;
    input(down ? msg::KeyDown : msg::KeyUp, code, sdl::key_lparam(!down, k.repeat != 0));
    if (down) {
      if (char c = sdl::typed_control_char(code, k.keysym.mod)) push_typed_chars(std::string(1, c));
    }
  }

  // The game sees the pixel of its picture under the mouse, not the window's.
  iptr picture_point(Uint32 window_id, int wx, int wy) const {
    int x = wx, y = wy;
    auto it = windows_.find(window_id);
    WindowRec* main = main_window();
    if (it != windows_.end() && it->second.rec == main)
      presenter_.map_mouse(it->second.sdl, wx, wy, &x, &y);
    return make_point_param(x, y);
  }

  void mouse_button(const SDL_MouseButtonEvent& b) {
    const bool down = b.type == SDL_MOUSEBUTTONDOWN;
    u32 message = 0;
    if (b.button == SDL_BUTTON_LEFT) {
      left_ = down;
      message = down ? msg::LButtonDown : msg::LButtonUp;
    } else if (b.button == SDL_BUTTON_RIGHT) {
      right_ = down;
      message = down ? msg::RButtonDown : msg::RButtonUp;
    } else {
      return;  // the game has no use for the other buttons
    }
    input(message, sdl::mouse_key_flags(left_, right_, SDL_GetModState()),
          picture_point(b.windowID, b.x, b.y));
  }

  void window_event(const SDL_WindowEvent& we) {
    WindowRec* w = window_of(we.windowID);
    if (!w) return;
    switch (we.event) {
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        w->foreground = true;
        if (!app_active_) {
          app_active_ = true;
          queue(w, msg::ActivateApp, 1, 0);
        }
        queue(w, msg::Activate, 1, 0);
        queue(w, msg::SetFocus, 0, 0);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        w->foreground = false;
        queue(w, msg::Activate, kInactive, 0);
        queue(w, msg::KillFocus, 0, 0);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        if (w == main_window()) presenter_.redraw_all();
        w->update_pending = true;
        ++pushed_;  // a paint is waiting now
        break;
      case SDL_WINDOWEVENT_MINIMIZED: w->minimized = true; break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED: w->minimized = false; break;
      case SDL_WINDOWEVENT_SHOWN: w->visible = true; break;
      case SDL_WINDOWEVENT_HIDDEN: w->visible = false; break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (w == main_window()) presenter_.redraw_all();
        break;
      case SDL_WINDOWEVENT_MOVED:
        // Client origin for client_to_screen; SDL positions are the client area's.
        w->x = we.data1;
        w->y = we.data2;
        break;
      case SDL_WINDOWEVENT_CLOSE:
        close_seen_ = true;
        queue(w, msg::SysCommand, syscmd::Close, 0);
        break;
      default: break;
    }
  }

  // The application is deactivated only when focus left all of its windows: focus
  // moving between two of them, or lost and regained within one batch, is no
  // deactivation, as on Windows.
  void end_of_batch() {
    if (!app_active_) return;
    for (auto& [id, win] : windows_)
      if (win.rec->foreground) return;
    app_active_ = false;
    if (WindowRec* w = main_window()) queue(w, msg::ActivateApp, 0, 0);
  }

  bool started_ = false;
  std::uint64_t counter_start_ = 0;  // millis() counts from here
  bool displayless_ = false;         // a video driver without a display, asked for by name
  std::map<Uint32, Native> windows_;  // by SDL window id
  sdl::Presenter presenter_;
  int pushed_ = 0;                    // messages pushed by the current pump
  bool left_ = false, right_ = false;
  bool app_active_ = false;
  bool close_seen_ = false;  // a window close not yet followed by SDL's quit
};

// Button sets of the box types, Windows ids in their order on the box.
struct BoxButtons {
  int count;
  int ids[3];
  int escape;  // 0: none (the user must choose)
};

BoxButtons buttons_of(u32 type) {
  switch (type) {
    case mb::OkCancel: return {2, {id::Ok, id::Cancel}, id::Cancel};
    case mb::AbortRetryIgnore: return {3, {id::Abort, id::Retry, id::Ignore}, 0};
    case mb::YesNoCancel: return {3, {id::Yes, id::No, id::Cancel}, id::Cancel};
    case mb::YesNo: return {2, {id::Yes, id::No}, id::No};
    case mb::RetryCancel: return {2, {id::Retry, id::Cancel}, id::Cancel};
    default: return {1, {id::Ok}, id::Ok};
  }
}

// Windows' rule: DefButton1..3 pick among the type's buttons; one it lacks means the first.
int default_index(const BoxButtons& set, u32 flags) {
  const int index = static_cast<int>((flags & mb::DefButtonMask) >> 8);
  return index < set.count ? index : 0;
}

const char* button_label(int button) {
  switch (button) {
    case id::Ok: return "OK";
    case id::Cancel: return "Cancel";
    case id::Abort: return "Abort";
    case id::Retry: return "Retry";
    case id::Ignore: return "Ignore";
    case id::Yes: return "Yes";
    case id::No: return "No";
    default: return "?";
  }
}

int SdlBackend::message_box(WindowRec* owner, const char* text, const char* caption,
                            u32 flags) {
  const BoxButtons set = buttons_of(flags & mb::TypeMask);
  const int default_button = default_index(set, flags);
  SDL_MessageBoxButtonData buttons[3] = {};
  for (int i = 0; i < set.count; ++i) {
    buttons[i].buttonid = set.ids[i];
    buttons[i].text = button_label(set.ids[i]);
    if (i == default_button) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (set.ids[i] == set.escape) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  }
  Uint32 box_flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  switch (flags & mb::IconMask) {
    case mb::IconError: box_flags |= SDL_MESSAGEBOX_ERROR; break;
    case mb::IconWarning: box_flags |= SDL_MESSAGEBOX_WARNING; break;
    case mb::IconInformation:
    case mb::IconQuestion: box_flags |= SDL_MESSAGEBOX_INFORMATION; break;  // SDL has no question icon
    default: break;
  }
  const std::string utf8_text = windows1252_to_utf8(text ? text : "");
  const std::string utf8_caption = windows1252_to_utf8(caption ? caption : "");
  SDL_MessageBoxData data = {};
  data.flags = box_flags;
  data.window = owner ? static_cast<SDL_Window*>(owner->native) : nullptr;
  data.title = utf8_caption.c_str();
  data.message = utf8_text.c_str();
  data.numbuttons = set.count;
  data.buttons = buttons;
  int pressed = -1;
  // No dialog helper, no fonts, no display: answered as if the player took the
  // default, so a confirmation can still be given and a fatal report still ends.
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return set.ids[default_button];
  // Closed through the window manager: the escape answer, else the first button.
  if (pressed < 0) return set.escape ? set.escape : set.ids[0];
  return pressed;
}

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() { return std::make_unique<SdlBackend>(); }

}  // namespace sys::detail
