// Private to src/platform/: what a back end supplies. The shared code (message queue,
// window classes, dispatch, accelerators, key-state tracking, cursor counter, paths,
// files, single instance) is written once over this interface.
#pragma once

#include "platform/platform.h"

#include <memory>

namespace sys {

// One window. The shared code owns the record; a back end keeps its native handle here.
struct WindowRec {
  std::string class_name;
  std::string title;
  WindowProc proc = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
  bool topmost = false;
  bool visible = false;
  bool minimized = false;
  bool foreground = false;
  bool update_pending = false;  // part of the client area awaits a paint
  void* native = nullptr;       // back end's handle
};

namespace detail {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool start() = 0;
  virtual void stop() = 0;  // before the process ends; must be safe to call twice

  virtual u32 millis() = 0;
  virtual i64 performance_counter() = 0;
  virtual i64 performance_frequency() = 0;
  virtual void sleep_ms(u32 ms) = 0;

  virtual int screen_width() = 0;
  virtual int screen_height() = 0;
  virtual int screen_bits_per_pixel() = 0;

  virtual bool create_window(WindowRec* w) = 0;
  virtual void destroy_window(WindowRec* w) = 0;
  virtual bool show_window(WindowRec* w, Show how) = 0;
  virtual bool set_foreground(WindowRec* w) = 0;

  // Turns pending device events into messages with push_input (below). With `block`
  // it waits until at least one message was pushed or a quit is pending.
  virtual void pump_events(bool block) = 0;
  // Like pump_events, but waits for a message no longer than until the clock reaches
  // `deadline`. May return sooner; the caller looks and asks again.
  virtual void wait_events(u32 deadline) = 0;
  // Cursor in screen coordinates, as of now.
  virtual bool cursor_pos(int* x, int* y) = 0;
  virtual void cursor_visible(bool visible) = 0;

  virtual int message_box(WindowRec* owner, const char* text, const char* caption,
                          u32 flags) = 0;
  virtual DialogAnswer next_dialog_answer(int template_id, int fallback) = 0;

  virtual bool clipboard_set_text(const char* text) = 0;
  virtual bool screen_saver_active() = 0;
  virtual void set_screen_saver_active(bool active) = 0;

  // A raise request from a second instance arrived.
  virtual void raise_requested(WindowRec* w) = 0;

  // Shows the primary surface's changed rectangles (detail::take_changed_primary).
  virtual void present_primary() {}
};

std::unique_ptr<Backend> make_sdl_backend();
std::unique_ptr<Backend> make_headless_backend();
Backend& backend();

// Called by back ends: a device event as a message for the main window. Keeps the
// held-key tables and the pressed-since latches. For msg::KeyDown, `chars` are the
// characters the key types (what translate_message will post as msg::Char).
void push_input(u32 message, uptr wparam, iptr lparam);
// The characters a key-down typed (SDL text input arrives after its key-down); they
// follow the last key-down unless an accelerator took that key.
void push_typed_chars(const std::string& windows1252);
// Any message for the window (focus, activation, paint, close ...).
void push_message(WindowRec* w, u32 message, uptr wparam, iptr lparam);
WindowRec* main_window();  // the first window created, or null

// Shared-code internals: init() starts from an empty window and message state, and
// every pump looks for raise requests of a second instance.
void reset_windows_and_messages();
void poll_instance_requests();

// What the loop of a box that is up does with the messages already waiting: each goes
// to its window, except key and mouse input (the owner takes none while its box is up)
// and the quit, which stay queued; each window due a paint gets it once.
void deliver_waiting_messages();

// Cursors (cursors.cpp, sdl/cursors.cpp). The native side is SDL's; it does nothing
// while SDL's video is not running (the headless back end keeps only the records).
void reset_cursors();  // by init(): forgets every cursor of the back end before
void* native_cursor_create(const Pixels& image, u16 transparent, int hot_x, int hot_y);
void native_cursor_free(void* native);
void native_cursor_select(void* native);  // null: the system's own

}  // namespace detail
}  // namespace sys
