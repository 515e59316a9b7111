// The headless back end: a virtual clock, input from a script, scripted answers for
// boxes and dialogs. A run repeats exactly, and one that hangs ends by itself.
#include "platform/backend.h"
#include "platform/headless/script.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

namespace sys {
namespace {

using headless::ScriptEvent;

// After the script's last line, this much idle virtual time passes before the run is
// closed, then quit, then given up.
constexpr std::uint64_t kIdleMs = 10000;

// MK_ flags in the wparam of mouse messages.
constexpr uptr kMkLButton = 0x1, kMkRButton = 0x2, kMkShift = 0x4, kMkControl = 0x8;

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

// Plays the script against the virtual clock. pump_events and wait_events move the clock and call
// run_due, which turns due lines into messages through run; answers for boxes and dialogs are
// taken when asked for, whatever the time.
class HeadlessBackend final : public detail::Backend {
 public:
  // Reads the settings from the environment. A script that cannot be read or parsed ends the
  // process with code 3 instead of running without it.
  bool start() override {
    no_display_ = env_is("TQVM_HEADLESS_NODISPLAY", "1");
    if (const char* screen = std::getenv("TQVM_SCREEN")) {
      int w = 0, h = 0;
      char tail = 0;
      // The trailing %c catches leftovers: "800x600" converts two fields and is accepted,
      // "800x600a" converts three and leaves the default size.
      if (std::sscanf(screen, "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0) {
        width_ = w;
        height_ = h;
      }
    }
    std::string text;
    // Without a path the text stays empty and parses to an empty script, so the run goes straight
    // to the idle steps.
    if (const char* path = std::getenv("TQVM_SCRIPT"); path && *path) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        trace("script: cannot read %s", path);
        exit_process(3);
      }
      std::ostringstream all;
      all << in.rdbuf();
      text = all.str();
    }
    int bad_line = 0;
    if (!headless::parse_script(text, &script_, &bad_line)) {
      trace("script: bad line %d", bad_line);
      exit_process(3);
    }
    boxes_.assign(script_.box_answers.begin(), script_.box_answers.end());
    // Idle time starts at the script's full length, so a `wait` at its end is served before the
    // idle period begins.
    idle_base_ = script_.length;
    return true;
  }

  void stop() override {}

  // The 64-bit clock cut to 32 bits; it wraps after 2^32 ms, which wait_events allows for.
  u32 millis() override { return static_cast<u32>(now_.load()); }
  // Milliseconds times 1000, to agree with the frequency of 1000000 below.
  i64 performance_counter() override { return static_cast<i64>(now_.load() * 1000); }
  i64 performance_frequency() override { return 1000000; }
  void sleep_ms(u32 ms) override { now_ += ms; }

  int screen_width() override { return width_; }
  int screen_height() override { return height_; }
  int screen_bits_per_pixel() override { return no_display_ ? 0 : 16; }

  bool create_window(WindowRec*) override { return !no_display_; }
  void destroy_window(WindowRec*) override {}

  bool show_window(WindowRec* w, Show how) override {
    // The first showing gives the main window the focus and activates the program.
    if (!shown_ && w == detail::main_window() && (how == Show::Show || how == Show::Restore)) {
      // Latched on the first showing, so hiding and showing the window again does not repeat the
      // two messages.
      shown_ = true;
      w->foreground = true;
      detail::push_message(w, msg::SetFocus, 0, 0);
      detail::push_message(w, msg::ActivateApp, 1, 0);
    }
    return true;
  }
  bool set_foreground(WindowRec*) override { return true; }

  // A blocking call jumps to the next script line or idle step. One that does not block runs what
  // is due now, and if that is nothing it moves the clock by 1 ms, so a program that merely polls
  // still gets through its script.
  void pump_events(bool block) override {
    std::uint64_t now = now_;
    if (block) {
      std::uint64_t due = next_due();
      // A line may already be overdue; the clock is then left alone, as it must not run backwards.
      if (due > now) now_ = now = due;
    }
    if (!run_due(now) && !block) now_ += 1;
  }

  // Straight to the deadline, or to the next script line (or idle step) before it.
  void wait_events(u32 deadline) override {
    const std::uint64_t now = now_;
    // Unsigned subtraction survives the wrap of the 32-bit clock: deadline 5 at time 0xFFFFFFFB
    // leaves 10 ms. Read as signed, a deadline already passed is zero or negative.
    const u32 left = deadline - static_cast<u32>(now);
    if (static_cast<i32>(left) <= 0) return;
    const std::uint64_t until = now + left;
    const std::uint64_t due = next_due();
    // A line due exactly at the deadline is not later than it, so it still runs in this call.
    if (due > until) {
      now_ = until;
      return;
    }
    if (due > now) now_ = due;
    run_due(now_);
  }

  bool cursor_pos(int* x, int* y) override {
    *x = cursor_x_;
    *y = cursor_y_;
    return true;
  }
  void cursor_visible(bool) override {}

  int message_box(WindowRec*, const char*, const char*, u32 flags) override {
    // The box is up for no time, but long enough for what already waits.
    detail::deliver_waiting_messages();
    // Scripted answers are used up in order, whatever box is shown. Once they are gone, the answer
    // depends on the box's button type.
    if (!boxes_.empty()) {
      int answer = boxes_.front();
      boxes_.pop_front();
      return answer;
    }
    switch (flags & mb::TypeMask) {
      case mb::AbortRetryIgnore: return id::Abort;
      case mb::YesNoCancel: case mb::YesNo: return id::Yes;
      case mb::RetryCancel: return id::Retry;
      default: return id::Ok;
    }
  }

  // Uses up the first rule that fits, in script order. A `*` rule placed before one for a given
  // template therefore answers that template first. With no rule left, the answer is the caller's
  // fallback button.
  DialogAnswer next_dialog_answer(int template_id, int fallback) override {
    for (auto it = script_.dialogs.begin(); it != script_.dialogs.end(); ++it) {
      if (it->any || it->template_id == template_id) {
        // Copied before the erase, which destroys the rule it comes from.
        DialogAnswer answer = it->answer;
        script_.dialogs.erase(it);
        return answer;
      }
    }
    DialogAnswer answer;
    answer.button = fallback;
    return answer;
  }

  // Matches as next_dialog_answer does but leaves the rule in place, so asking does not use up an
  // answer.
  bool answer_waiting(int template_id) const {
    for (const headless::DialogRule& rule : script_.dialogs)
      if (rule.any || rule.template_id == template_id) return true;
    return false;
  }
  bool timed_lines_left() const { return next_ < script_.events.size(); }

  bool clipboard_set_text(const char* text) override {
    clipboard_ = text;
    return true;
  }
  bool screen_saver_active() override { return screen_saver_; }
  void set_screen_saver_active(bool active) override { screen_saver_ = active; }

  void raise_requested(WindowRec* w) override {
    if (!w) return;
    // Has to look at the old state before the next lines overwrite it; a window that was already
    // showing gets no new update request.
    if (w->minimized || !w->visible) w->update_pending = true;
    w->minimized = false;
    w->visible = true;
    w->foreground = true;
  }

 private:
  // The time of the next line, or of the next idle step once the lines have run out. It can lie in
  // the past.
  std::uint64_t next_due() const {
    if (next_ < script_.events.size()) return script_.events[next_].due;
    return idle_base_ + kIdleMs;
  }

  // Runs what is due at `now`; false when nothing was.
  bool run_due(std::uint64_t now) {
    bool acted = false;
    while (next_ < script_.events.size() && script_.events[next_].due <= now) {
      run(script_.events[next_++]);
      // Only ever moved forward: with a `wait` at the end the script's length lies beyond its last
      // line, and that later base has to stand.
      if (now > idle_base_) idle_base_ = now;
      acted = true;
    }
    // The idle steps wait until no line is left and 10000 ms have passed since the base.
    if (next_ < script_.events.size() || now < idle_base_ + kIdleMs) return acted;
    // Restarts the count, giving each step its own 10000 ms. After a script of 2000 ms the close
    // comes at 12000 at the earliest, the quit at 22000 and the exit at 32000.
    idle_base_ = now;
    switch (idle_stage_++) {
      case 0:
        trace("headless: close");
        detail::push_message(detail::main_window(), msg::SysCommand, syscmd::Close, 0);
        break;
      case 1:
        trace("headless: quit");
        post_quit_message(0);
        break;
      default:
        trace("headless: gave up");
        exit_process(3);
    }
    return true;
  }

  // The text a key types on a US layout, or an empty string for a key that types nothing.
  static std::string typed_chars(u32 key, bool shift) {
    if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(shift ? key : key + 32));
    if (key >= '0' && key <= '9') {
      // Indexed by the digit, so shift with 2 takes entry 2, '@'.
      static const char kShifted[] = ")!@#$%^&*(";
      return std::string(1, shift ? kShifted[key - '0'] : static_cast<char>(key));
    }
    if (key >= vk::Numpad0 && key <= vk::Numpad9)
      return std::string(1, static_cast<char>('0' + (key - vk::Numpad0)));
    switch (key) {
      case vk::Space: return " ";
      case vk::Return: return "\r";
      case vk::Back: return "\b";
      case vk::Escape: return "\x1b";
      case vk::Tab: return "\t";
      default: return {};
    }
  }

  uptr mouse_keys() const {
    uptr keys = 0;
    if (buttons_[0]) keys |= kMkLButton;
    if (buttons_[1]) keys |= kMkRButton;
    if (held_[vk::Shift]) keys |= kMkShift;
    if (held_[vk::Control]) keys |= kMkControl;
    return keys;
  }

  // The modifiers held at this moment decide the text: with Control or Menu down the key types
  // nothing. The key message is queued before its characters.
  void key_down(u32 key) {
    // Indexing is in range because parse_key limits numeric key codes to 1 through 255.
    held_[key] = true;
    std::string chars;
    if (!held_[vk::Control] && !held_[vk::Menu]) chars = typed_chars(key, held_[vk::Shift]);
    detail::push_input(msg::KeyDown, key, 1);
    if (!chars.empty()) detail::push_typed_chars(chars);
  }

  void key_up(u32 key) {
    held_[key] = false;
    detail::push_input(msg::KeyUp, key, static_cast<iptr>(0xC0000001u));
  }

  // Script coordinates are relative to the main window, the cursor to the screen. With the window
  // at (100, 50), a move to (10, 20) puts the cursor at (110, 70) while the message still carries
  // (10, 20).
  void move_cursor(const ScriptEvent& e) {
    int ox = 0, oy = 0;
    if (WindowRec* w = detail::main_window()) {
      ox = w->x;
      oy = w->y;
    }
    cursor_x_ = ox + e.x;
    cursor_y_ = oy + e.y;
  }

  // Turns one script line into messages. Keys and mouse go through push_input, the rest are
  // addressed to the main window directly.
  void run(const ScriptEvent& e) {
    WindowRec* main = detail::main_window();
    switch (e.kind) {
      case ScriptEvent::Kind::KeyDown: key_down(e.value); break;
      case ScriptEvent::Kind::KeyUp: key_up(e.value); break;
      case ScriptEvent::Kind::Key:
        key_down(e.value);
        key_up(e.value);
        break;
      case ScriptEvent::Kind::Char:
        detail::push_message(main, msg::Char, e.value, 1);
        break;
      case ScriptEvent::Kind::Text:
        // Characters are sent without key messages, so held modifiers do not affect them. The cast
        // to u8 keeps bytes above 0x7F from turning negative.
        for (char c : e.text)
          if (c) detail::push_message(main, msg::Char, static_cast<u8>(c), 1);
        break;
      case ScriptEvent::Kind::MouseMove:
        move_cursor(e);
        detail::push_input(msg::MouseMove, mouse_keys(), make_point_param(e.x, e.y));
        break;
      case ScriptEvent::Kind::MouseDown:
      case ScriptEvent::Kind::MouseUp: {
        const bool down = e.kind == ScriptEvent::Kind::MouseDown;
        const bool right = e.value == 1;
        move_cursor(e);
        // Updated before mouse_keys is read, so a press reports its own button as down and a
        // release as up.
        buttons_[right ? 1 : 0] = down;
        u32 message = right ? (down ? msg::RButtonDown : msg::RButtonUp)
                            : (down ? msg::LButtonDown : msg::LButtonUp);
        detail::push_input(message, mouse_keys(), make_point_param(e.x, e.y));
        break;
      }
      case ScriptEvent::Kind::Focus:
        detail::push_message(main, e.value ? msg::SetFocus : msg::KillFocus, 0, 0);
        break;
      case ScriptEvent::Kind::Activate:
        detail::push_message(main, msg::ActivateApp, e.value, 0);
        break;
      case ScriptEvent::Kind::Close:
        detail::push_message(main, msg::SysCommand, syscmd::Close, 0);
        break;
      case ScriptEvent::Kind::Quit:
        post_quit_message(0);
        break;
      case ScriptEvent::Kind::Command:
        detail::push_message(main, msg::Command, e.value, 0);
        break;
      case ScriptEvent::Kind::Frame: write_frame(e.text); break;
    }
  }

  // The trace's escapes for a text in double quotes.
  static std::string quoted(const std::string& text) {
    // Quotes and backslashes get a backslash in front, so a"b becomes a\"b.
    std::string out;
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out;
  }

  // Writes the display to a PNG and traces its size. The file is attempted only if the primary
  // surface exists and can be described; a failure is traced and the run goes on.
  static void write_frame(const std::string& file) {
    const Surface* primary = primary_surface();
    i32 width = 0, height = 0;
    if (!primary || surface_desc(primary, nullptr, &width, &height) != dderr::Ok ||
        !write_display_png(file)) {
      trace("frame file=\"%s\" failed", quoted(file).c_str());
      return;
    }
    trace("frame file=\"%s\" width=%d height=%d", quoted(file).c_str(), width, height);
  }

  std::atomic<std::uint64_t> now_{0};
  int width_ = 1024;
  int height_ = 768;
  bool no_display_ = false;
  bool shown_ = false;
  bool screen_saver_ = true;
  std::string clipboard_;

  headless::Script script_;
  // The first line that has not run yet; it never goes back.
  size_t next_ = 0;
  std::deque<int> boxes_;
  std::uint64_t idle_base_ = 0;  // idle time is counted from here
  int idle_stage_ = 0;

  bool held_[256] = {};
  bool buttons_[2] = {};
  int cursor_x_ = 0, cursor_y_ = 0;
};

}  // namespace

// Outside a headless run no scripted answer can exist, so the result is false.
bool dialog_answer_waiting(int template_id) {
  if (!is_headless()) return false;
  auto* headless = dynamic_cast<HeadlessBackend*>(&detail::backend());
  return headless && headless->answer_waiting(template_id);
}

// Outside a headless run the result is true, the reverse of the default in dialog_answer_waiting.
bool script_has_timed_lines() {
  if (!is_headless()) return true;
  auto* headless = dynamic_cast<HeadlessBackend*>(&detail::backend());
  return !headless || headless->timed_lines_left();
}

namespace detail {
std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }
}  // namespace detail
}  // namespace sys
