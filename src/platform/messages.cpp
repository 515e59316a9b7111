// Window classes, windows, the message queue of the main thread, key state, typed
// characters, accelerators and the cursor counter: the Windows behaviour the game's
// window procedure and pump were written against, over any back end.
#include "platform/backend.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <strings.h>

namespace sys {
namespace {

using u64 = std::uint64_t;

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return ::strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

// A queued message; `key` ties a key-down to the characters it typed.
struct Entry {
  Message m;
  u64 key = 0;
};

// What became of a key-down: its characters follow it only while it is queued or
// was translated; an accelerator (or a system key) swallows them.
enum class KeyFate { Queued, Taken, Translated, Dropped };
struct KeyRecord {
  u64 serial = 0;
  u32 vk = 0;
  KeyFate fate = KeyFate::Queued;
  std::string chars;
};
constexpr size_t kKeyRecords = 64;

std::map<std::string, WindowProc, CaseLess> g_classes;
std::vector<std::unique_ptr<WindowRec>> g_live;
// Destroyed records are kept so that a stale handle never aliases a new window.
std::vector<std::unique_ptr<WindowRec>> g_retired;
std::vector<WindowRec*> g_destroying;
WindowRec* g_main = nullptr;

// Back ends may push from wherever their events arrive; the tables below change
// only under this lock. Window procedures are never called while it is held.
std::mutex g_mutex;
std::deque<Entry> g_queue;
std::deque<KeyRecord> g_keys;
u64 g_nextSerial = 1;
u64 g_currentKey = 0;  // the key-down that typed characters follow
u64 g_takenKey = 0;    // the key-down last taken from the queue

bool g_asyncHeld[256];
bool g_pressedLatch[256];
bool g_syncHeld[256];

int g_cursorCount = 0;

KeyRecord* find_key(u64 serial) {
  if (!serial) return nullptr;
  for (auto it = g_keys.rbegin(); it != g_keys.rend(); ++it)
    if (it->serial == serial) return &*it;
  return nullptr;
}

// Left and right modifier keys count as the plain Shift, Control and Alt.
u32 generic_key(uptr vk) {
  switch (vk & 0xFF) {
    case 0xA0: case 0xA1: return vk::Shift;
    case 0xA2: case 0xA3: return vk::Control;
    case 0xA4: case 0xA5: return vk::Menu;
    default: return static_cast<u32>(vk & 0xFF);
  }
}

bool is_key_down(u32 message) { return message == msg::KeyDown || message == msg::SysKeyDown; }
bool is_key_up(u32 message) { return message == msg::KeyUp || message == msg::SysKeyUp; }

// Key state of mouse buttons is that of the physical button, so with swapped
// buttons the primary (left) messages move VK_RBUTTON, as on Windows.
u32 button_key(u32 message) {
  bool left = message == msg::LButtonDown || message == msg::LButtonUp;
  bool right = message == msg::RButtonDown || message == msg::RButtonUp;
  if (!left && !right) return 0;
  if (mouse_buttons_swapped()) left = !left;
  return left ? vk::LButton : vk::RButton;
}

bool is_button_down(u32 message) {
  return message == msg::LButtonDown || message == msg::RButtonDown;
}

Entry char_entry(Window w, char c) {
  Entry e;
  e.m = {w, msg::Char, static_cast<uptr>(static_cast<u8>(c)), 1};
  return e;
}

bool take(Message* out) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_queue.empty()) {
      Entry e = g_queue.front();
      g_queue.pop_front();
      const u32 message = e.m.message;
      if (is_key_down(message) || is_key_up(message)) {
        g_syncHeld[generic_key(e.m.wparam)] = is_key_down(message);
      } else if (u32 button = button_key(message)) {
        g_syncHeld[button] = is_button_down(message);
      }
      if (is_key_down(message)) {
        g_takenKey = e.key;
        if (KeyRecord* r = find_key(e.key)) r->fate = KeyFate::Taken;
      }
      *out = e.m;
      return true;
    }
  }
  // Like Windows, a paint is made only when nothing else waits.
  for (const auto& w : g_live) {
    if (w->visible && !w->minimized && w->update_pending) {
      *out = {w.get(), msg::Paint, 0, 0};
      return true;
    }
  }
  return false;
}

// What take() would find, without taking it.
bool message_waiting() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_queue.empty()) return true;
  }
  for (const auto& w : g_live)
    if (w->visible && !w->minimized && w->update_pending) return true;
  return false;
}

bool is_input(u32 message) {
  return (message >= msg::KeyFirst && message <= msg::KeyLast) ||
         (message >= msg::MouseFirst && message <= msg::MouseLast);
}

void retire(WindowRec* w) {
  for (auto it = g_live.begin(); it != g_live.end(); ++it) {
    if (it->get() == w) {
      g_retired.push_back(std::move(*it));
      g_live.erase(it);
      break;
    }
  }
  if (g_main == w) g_main = nullptr;
}

}  // namespace

namespace detail {

void reset_windows_and_messages() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_classes.clear();
  for (auto& w : g_live) g_retired.push_back(std::move(w));
  g_live.clear();
  g_destroying.clear();
  g_main = nullptr;
  g_queue.clear();
  g_keys.clear();
  g_currentKey = 0;
  g_takenKey = 0;
  std::fill(std::begin(g_asyncHeld), std::end(g_asyncHeld), false);
  std::fill(std::begin(g_pressedLatch), std::end(g_pressedLatch), false);
  std::fill(std::begin(g_syncHeld), std::end(g_syncHeld), false);
  g_cursorCount = 0;
}

WindowRec* main_window() { return g_main; }

void deliver_waiting_messages() {
  size_t waiting = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const Entry& e : g_queue) waiting += !is_input(e.m.message) && e.m.message != msg::Quit;
  }
  // Only what waited when the box came up: what its handlers post waits for the box.
  for (; waiting > 0; --waiting) {
    Message m;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      auto it = std::find_if(g_queue.begin(), g_queue.end(), [](const Entry& e) {
        return !is_input(e.m.message) && e.m.message != msg::Quit;
      });
      if (it == g_queue.end()) break;
      m = it->m;
      g_queue.erase(it);
    }
    dispatch_message(m);
  }
  std::vector<WindowRec*> due;
  for (const auto& w : g_live)
    if (w->visible && !w->minimized && w->update_pending) due.push_back(w.get());
  for (WindowRec* w : due)
    if (is_window(w) && w->update_pending) send_message(w, msg::Paint, 0, 0);
}

void push_input(u32 message, uptr wparam, iptr lparam) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Entry e;
  e.m = {g_main, message, wparam, lparam};
  if (is_key_down(message) || is_key_up(message)) {
    const u32 key = generic_key(wparam);
    const bool down = is_key_down(message);
    if (down) {
      g_asyncHeld[key] = true;
      g_pressedLatch[key] = true;
    } else {
      g_asyncHeld[key] = false;
    }
    // Alt without Control makes system keys, and so does F10, as on Windows.
    const bool alt = g_asyncHeld[vk::Menu] || key == vk::Menu;
    const bool system = (alt && !g_asyncHeld[vk::Control]) || key == 0x79;
    e.m.message = down ? (system ? msg::SysKeyDown : msg::KeyDown)
                       : (system ? msg::SysKeyUp : msg::KeyUp);
    e.m.wparam = key;
    if (down) {
      KeyRecord r;
      r.serial = g_nextSerial++;
      r.vk = key;
      g_keys.push_back(r);
      if (g_keys.size() > kKeyRecords) g_keys.pop_front();
      e.key = r.serial;
      g_currentKey = r.serial;
    } else if (const KeyRecord* r = find_key(g_currentKey); r && r->vk == key) {
      g_currentKey = 0;
    }
  } else if (u32 button = button_key(message)) {
    if (is_button_down(message)) {
      g_asyncHeld[button] = true;
      g_pressedLatch[button] = true;
      g_currentKey = 0;
    } else {
      g_asyncHeld[button] = false;
    }
  }
  g_queue.push_back(e);
}

void push_typed_chars(const std::string& windows1252) {
  std::lock_guard<std::mutex> lock(g_mutex);
  KeyRecord* r = find_key(g_currentKey);
  if (r && r->fate == KeyFate::Dropped) return;
  if (r && (r->fate == KeyFate::Queued || r->fate == KeyFate::Taken)) {
    r->chars += windows1252;
    return;
  }
  // Translated already (text input came late), or typed without a key-down.
  for (char c : windows1252)
    if (c) g_queue.push_back(char_entry(g_main, c));
}

void push_message(WindowRec* w, u32 message, uptr wparam, iptr lparam) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Entry e;
  e.m = {w, message, wparam, lparam};
  g_queue.push_back(e);
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Windows

bool register_window_class(const char* class_name, WindowProc proc) {
  if (!class_name || !*class_name || !proc) return false;
  g_classes[class_name] = proc;
  return true;
}

Window create_window(const char* class_name, const char* title, int x, int y, int width,
                     int height, bool topmost) {
  if (!class_name) return nullptr;
  auto found = g_classes.find(class_name);
  if (found == g_classes.end()) return nullptr;
  auto rec = std::make_unique<WindowRec>();
  rec->class_name = class_name;
  rec->title = title ? title : "";
  rec->proc = found->second;
  rec->x = x;
  rec->y = y;
  rec->width = width;
  rec->height = height;
  rec->topmost = topmost;
  WindowRec* w = rec.get();
  if (!detail::backend().create_window(w)) return nullptr;
  g_live.push_back(std::move(rec));
  if (!g_main) g_main = w;
  if (send_message(w, msg::Create, 0, 0) == -1) {
    // The procedure refused the window.
    detail::backend().destroy_window(w);
    retire(w);
    return nullptr;
  }
  return w;
}

void destroy_window(Window w) {
  if (!is_window(w)) return;
  if (std::find(g_destroying.begin(), g_destroying.end(), w) != g_destroying.end()) return;
  g_destroying.push_back(w);
  send_message(w, msg::Destroy, 0, 0);
  detail::backend().destroy_window(w);
  remove_messages(w, 0, 0xFFFFFFFFu);
  g_destroying.erase(std::find(g_destroying.begin(), g_destroying.end(), w));
  retire(w);
}

Window find_window(const char* class_name) {
  if (!class_name) return nullptr;
  for (const auto& w : g_live)
    if (::strcasecmp(w->class_name.c_str(), class_name) == 0) return w.get();
  return nullptr;
}

bool is_window(Window w) {
  if (!w) return false;
  for (const auto& live : g_live)
    if (live.get() == w) return true;
  return false;
}

// Answers whether the window was visible before, as ShowWindow does. The back end
// may keep the flags itself; they end as `how` says either way.
bool show_window(Window w, Show how) {
  if (!is_window(w)) return false;
  const bool was_visible = w->visible;
  const bool was_showing = w->visible && !w->minimized;
  detail::backend().show_window(w, how);
  switch (how) {
    case Show::Hide:
      w->visible = false;
      break;
    case Show::Show:
      w->visible = true;
      break;
    case Show::Restore:
      w->visible = true;
      w->minimized = false;
      break;
    case Show::Minimize:
      w->visible = true;
      w->minimized = true;
      w->foreground = false;
      break;
  }
  // A window that comes into view paints itself.
  if (!was_showing && w->visible && !w->minimized) w->update_pending = true;
  return was_visible;
}

bool is_minimized(Window w) { return is_window(w) && w->minimized; }
bool is_foreground(Window w) { return is_window(w) && w->foreground; }

bool set_foreground(Window w) {
  if (!is_window(w)) return false;
  if (!detail::backend().set_foreground(w)) return false;
  for (const auto& other : g_live) other->foreground = false;
  w->foreground = true;
  return true;
}

bool client_size(Window w, int* width, int* height) {
  if (!is_window(w)) return false;
  if (width) *width = w->width;
  if (height) *height = w->height;
  return true;
}

bool client_to_screen(Window w, int* x, int* y) {
  if (!is_window(w)) return false;
  if (x) *x += w->x;
  if (y) *y += w->y;
  return true;
}

void invalidate_rect(Window w, const Rect*) {
  if (!w) {
    for (const auto& live : g_live) live->update_pending = true;
    return;
  }
  if (is_window(w)) w->update_pending = true;
}

void validate_rect(Window w, const Rect*) {
  if (is_window(w)) w->update_pending = false;
}

bool has_update_region(Window w) { return is_window(w) && w->update_pending; }

// ---------------------------------------------------------------------------
// Queue

bool peek_message(Message* out) {
  detail::poll_instance_requests();
  detail::backend().pump_events(false);
  return take(out);
}

bool wait_message(Message* out) {
  bool block = false;
  for (;;) {
    detail::poll_instance_requests();
    detail::backend().pump_events(block);
    if (take(out)) return out->message != msg::Quit;
    block = true;
  }
}

bool wait_message_until(u32 deadline) {
  for (;;) {
    detail::poll_instance_requests();
    if (message_waiting()) return true;
    if (static_cast<i32>(deadline - millis()) <= 0) return false;
    detail::backend().wait_events(deadline);
  }
}

void post_message(Window w, u32 message, uptr wparam, iptr lparam) {
  if (w && !is_window(w)) return;
  detail::push_message(w, message, wparam, lparam);
}

void post_quit_message(int code) {
  detail::push_message(nullptr, msg::Quit, static_cast<uptr>(code), 0);
}

iptr dispatch_message(const Message& m) {
  if (!m.window) return 0;
  return send_message(m.window, m.message, m.wparam, m.lparam);
}

iptr send_message(Window w, u32 message, uptr wparam, iptr lparam) {
  if (!is_window(w)) return 0;
  WindowProc proc = w->proc ? w->proc : default_window_proc;
  return proc(w, message, wparam, lparam);
}

void translate_message(const Message& m) {
  if (!is_key_down(m.message)) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  KeyRecord* r = find_key(g_takenKey);
  if (!r || r->vk != generic_key(m.wparam) || r->fate != KeyFate::Taken) return;
  if (m.message == msg::SysKeyDown) {
    r->fate = KeyFate::Dropped;  // system characters are not made
    return;
  }
  r->fate = KeyFate::Translated;
  // The characters come next, before any input queued behind the key-down.
  for (auto it = r->chars.rbegin(); it != r->chars.rend(); ++it)
    if (*it) g_queue.push_front(char_entry(m.window, *it));
  r->chars.clear();
}

iptr default_window_proc(Window w, u32 message, uptr wparam, iptr) {
  switch (message) {
    case msg::Close:
      destroy_window(w);
      return 0;
    case msg::SysCommand:
      switch (wparam & 0xFFF0) {
        case syscmd::Close: send_message(w, msg::Close, 0, 0); break;
        case syscmd::Minimize: show_window(w, Show::Minimize); break;
        case syscmd::Restore: show_window(w, Show::Restore); break;
        default: break;
      }
      return 0;
    case msg::Paint:
      // An unhandled paint must not come back forever.
      validate_rect(w, nullptr);
      return 0;
    default:
      return 0;
  }
}

void remove_messages(Window w, u32 first, u32 last) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::erase_if(g_queue, [&](const Entry& e) {
    return (!w || e.m.window == w) && e.m.message >= first && e.m.message <= last;
  });
}

bool translate_accelerator(Window w, const std::vector<Accelerator>& table, const Message& m) {
  if (!is_window(w) || !is_key_down(m.message)) return false;
  u8 held = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_syncHeld[vk::Shift]) held |= Accelerator::Shift;
    if (g_syncHeld[vk::Control]) held |= Accelerator::Control;
    if (g_syncHeld[vk::Menu]) held |= Accelerator::Alt;
  }
  constexpr u8 kModifiers = Accelerator::Shift | Accelerator::Control | Accelerator::Alt;
  const u32 key = generic_key(m.wparam);
  for (const Accelerator& a : table) {
    if (a.key != key || (a.modifiers & kModifiers) != held) continue;
    {
      // Dropped before the command runs: it may pump while typed text still arrives.
      std::lock_guard<std::mutex> lock(g_mutex);
      KeyRecord* r = find_key(g_takenKey);
      if (r && r->vk == key) {
        r->fate = KeyFate::Dropped;
        r->chars.clear();
      }
    }
    // Commands of the window menu arrive as system commands, as on Windows.
    const bool window_menu = a.command == syscmd::Size || a.command == syscmd::Move ||
                             a.command == syscmd::Minimize || a.command == syscmd::Maximize ||
                             a.command == syscmd::Close || a.command == syscmd::Restore;
    send_message(w, window_menu ? msg::SysCommand : msg::Command, (uptr{1} << 16) | a.command, 0);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Polled state and cursor

u16 key_state(u32 virtual_key) {
  if (virtual_key > 0xFF) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_syncHeld[generic_key(virtual_key)] ? 0x8000 : 0;
}

u16 async_key_state(u32 virtual_key) {
  if (virtual_key > 0xFF) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  const u32 key = generic_key(virtual_key);
  u16 state = static_cast<u16>((g_asyncHeld[key] ? 0x8000 : 0) | (g_pressedLatch[key] ? 1 : 0));
  g_pressedLatch[key] = false;
  return state;
}

bool cursor_pos(int* x, int* y) {
  int cx = 0, cy = 0;
  bool ok = detail::backend().cursor_pos(&cx, &cy);
  if (x) *x = cx;
  if (y) *y = cy;
  return ok;
}

int show_cursor(bool show) {
  const int before = g_cursorCount;
  g_cursorCount += show ? 1 : -1;
  if ((before >= 0) != (g_cursorCount >= 0)) detail::backend().cursor_visible(g_cursorCount >= 0);
  return g_cursorCount;
}

}  // namespace sys
