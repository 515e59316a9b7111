// The platform layer: everything the game needs of the operating system, the window
// system and the input devices. Game code includes only this header; SDL and Linux
// headers stay inside src/platform/.
//
// Two back ends sit behind it: `sdl` (a real window, keyboard, mouse, message boxes
// and clipboard) and `headless` (a virtual clock, a scripted input file and a trace
// file, for tests and benchmarks). TQVM_DISPLAY=headless selects the second.
//
// Messages, virtual-key codes, message-box flags and button ids keep the numbers the
// game's window procedure and its recordings were written against (the Windows
// values), so the tables of the game code read the same on every back end.
#pragma once

#include "core/types.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

using ::i16;
using ::i32;
using ::i64;
using ::u16;
using ::u32;
using ::u8;
using uptr = std::uintptr_t;
using iptr = std::intptr_t;

// ---------------------------------------------------------------------------
// Start and end

enum class Backend { Sdl, Headless };

// Chooses and starts the back end (TQVM_DISPLAY), opens the script and the trace.
// Must be the first call of the program; false when no back end could start.
bool init();
Backend backend();
bool is_headless();

// Ends the process at once with the code, flushing the trace first. Safe while other
// threads run: no destructors of static or thread objects run.
[[noreturn]] void exit_process(int code);

// Program arguments after the program path, joined by single blanks (Windows' command
// line without the program name). Set by main.
void set_command_line(int argc, char** argv);
const char* command_line();

// ---------------------------------------------------------------------------
// Paths. The game builds paths in Windows form ("Data\Base\x.txt", a folder ends in
// "\"). The layer maps "\" to "/" and resolves each component without regard to case.
// A path from the layer is in the game's form: "\home\me\game\" for /home/me/game/.

std::string to_native_path(const std::string& game_path);  // resolved, case folded to disk
std::string to_game_path(const std::string& native_path);

std::string program_path();                       // game form, from /proc/self/exe
bool set_current_folder(const std::string& game_path);
std::string current_folder();                     // game form, ends in "\"
// Expands %NAME% variables; "%USERPROFILE%\Application Data\" becomes the XDG config
// folder ($XDG_CONFIG_HOME, default ~/.config) in game form.
std::string expand_environment(const std::string& text);

// Files and folders (game-form paths).
std::FILE* open_file(const std::string& game_path, const char* mode);
bool file_exists(const std::string& game_path);
bool folder_exists(const std::string& game_path);
bool remove_file(const std::string& game_path);
bool make_folder(const std::string& game_path);
bool is_writable(const std::string& game_path);   // access(W_OK)
// Read-only, or an ISO 9660 / UDF file system: what the game calls a CD-ROM.
bool is_on_read_only_medium(const std::string& game_path);
// Names (not paths) of the entries of a folder, sorted, without "." and "..".
std::vector<std::string> list_folder(const std::string& game_path, bool folders);
int last_error();  // errno of the last failed call of this layer
void clear_last_error();

// ---------------------------------------------------------------------------
// System information

struct MemoryInfo {
  u32 load_percent;
  std::uint64_t total_physical;
  std::uint64_t available_physical;
};
MemoryInfo memory_info();  // TQVM_FAKE_MEMORY_MB overrides the total (tests)
// The primary language of the user's locale, as a Windows primary language id
// (9 English, 12 French, 7 German, 17 Japanese, 4 Chinese, 18 Korean ...).
u16 system_language();
u32 double_click_time_ms();
bool mouse_buttons_swapped();
int screen_width();
int screen_height();
int screen_bits_per_pixel();

// ---------------------------------------------------------------------------
// Clocks. The headless back end runs a virtual clock that only the script, sleeps and
// idle polls advance, so a headless run repeats exactly.

u32 millis();                 // wraps after 49 days
i64 performance_counter();
i64 performance_frequency();  // counts per second
void sleep_ms(u32 ms);

// ---------------------------------------------------------------------------
// Single instance. One lock per user, named after the window class, in
// $XDG_RUNTIME_DIR (else /tmp).

// Takes the lock. False when another instance holds it.
bool claim_single_instance(const char* class_name);
// Asks the instance holding the lock to restore and raise its window.
bool raise_other_instance(const char* class_name);

// ---------------------------------------------------------------------------
// Windows and messages

struct WindowRec;
using Window = WindowRec*;
using WindowProc = iptr (*)(Window, u32 message, uptr wparam, iptr lparam);

namespace msg {
enum : u32 {
  Create = 0x0001, Destroy = 0x0002, Activate = 0x0006, SetFocus = 0x0007,
  KillFocus = 0x0008, Paint = 0x000F, Close = 0x0010, Quit = 0x0012,
  EraseBackground = 0x0014, SettingChange = 0x001A, ActivateApp = 0x001C,
  SetCursor = 0x0020, NcActivate = 0x0086, KeyDown = 0x0100, KeyUp = 0x0101,
  Char = 0x0102, SysKeyDown = 0x0104, SysKeyUp = 0x0105, InitDialog = 0x0110,
  Command = 0x0111, SysCommand = 0x0112, Timer = 0x0113, InitMenu = 0x0116,
  MouseMove = 0x0200, LButtonDown = 0x0201, LButtonUp = 0x0202,
  RButtonDown = 0x0204, RButtonUp = 0x0205, DisplayChange = 0x007E,
  KeyFirst = 0x0100, KeyLast = 0x0108, MouseFirst = 0x0200, MouseLast = 0x0209,
};
}  // namespace msg

// System commands (wparam of msg::SysCommand).
namespace syscmd {
enum : u32 {
  Size = 0xF000, Move = 0xF010, Minimize = 0xF020, Maximize = 0xF030, Close = 0xF060,
  MouseMenu = 0xF090, KeyMenu = 0xF100, Restore = 0xF120, ScreenSave = 0xF140,
  MonitorPower = 0xF170,
};
}  // namespace syscmd

// Activation states (low word of msg::Activate's wparam).
constexpr u32 kInactive = 0;

namespace vk {
enum : u32 {
  LButton = 0x01, RButton = 0x02, Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10,
  Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14, Escape = 0x1B, Space = 0x20,
  Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27,
  Down = 0x28, Insert = 0x2D, Delete = 0x2E, Numpad0 = 0x60, Numpad1 = 0x61, Numpad5 = 0x65,
  Numpad9 = 0x69, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E,
  Divide = 0x6F, F1 = 0x70, F12 = 0x7B,
};
}  // namespace vk

struct Message {
  Window window = nullptr;
  u32 message = 0;
  uptr wparam = 0;
  iptr lparam = 0;
};

inline iptr make_point_param(int x, int y) {
  return static_cast<iptr>((static_cast<u32>(y & 0xFFFF) << 16) | static_cast<u32>(x & 0xFFFF));
}
inline u16 low_word(uptr v) { return static_cast<u16>(v & 0xFFFF); }
inline u16 high_word(uptr v) { return static_cast<u16>((v >> 16) & 0xFFFF); }

struct Rect {
  i32 left = 0, top = 0, right = 0, bottom = 0;
};

// The class is the window procedure under a name; a second registration of the
// same name replaces the first.
bool register_window_class(const char* class_name, WindowProc proc);
// Creates the window and sends it msg::Create. x, y, width, height in screen pixels.
Window create_window(const char* class_name, const char* title, int x, int y, int width,
                     int height, bool topmost);
void destroy_window(Window w);  // sends msg::Destroy
Window find_window(const char* class_name);  // a window of this process, or null
bool is_window(Window w);

enum class Show { Hide, Show, Restore, Minimize };
bool show_window(Window w, Show how);
bool is_minimized(Window w);
bool is_foreground(Window w);
bool set_foreground(Window w);
bool client_size(Window w, int* width, int* height);
bool client_to_screen(Window w, int* x, int* y);
void invalidate_rect(Window w, const Rect* r);  // null: the whole client area
void validate_rect(Window w, const Rect* r);
bool has_update_region(Window w);

// Message queue of the main thread.
bool peek_message(Message* out);  // takes one message; false when none
bool wait_message(Message* out);  // blocks; false when it took msg::Quit
// Waits until a message (a paint too) is waiting or millis() reaches `deadline`,
// whichever comes first, and takes nothing. True when a message waits.
bool wait_message_until(u32 deadline);
void post_message(Window w, u32 message, uptr wparam, iptr lparam);
void post_quit_message(int code);
iptr dispatch_message(const Message& m);  // calls the window's procedure
iptr send_message(Window w, u32 message, uptr wparam, iptr lparam);
// Makes the character messages of a key-down message (after the accelerators declined it).
void translate_message(const Message& m);
iptr default_window_proc(Window w, u32 message, uptr wparam, iptr lparam);
// Drops pending messages of the window in [first, last].
void remove_messages(Window w, u32 first, u32 last);

// Accelerators: a key with modifiers that becomes msg::Command with the command id.
struct Accelerator {
  enum : u8 { Shift = 0x04, Control = 0x08, Alt = 0x10 };
  u8 modifiers = 0;
  u32 key = 0;  // virtual-key code
  u16 command = 0;
};
// When the message is a key-down that matches an entry, sends msg::Command to the
// window at once and returns true; the key makes no character message then.
bool translate_accelerator(Window w, const std::vector<Accelerator>& table, const Message& m);

// Polled state. key_state answers as of the message being handled; async_key_state as
// of now, with bit 0 set when the key was pressed since the last async query of it.
u16 key_state(u32 virtual_key);         // 0x8000 when held
u16 async_key_state(u32 virtual_key);   // 0x8000 held | 1 pressed since asked
bool cursor_pos(int* x, int* y);        // screen coordinates
int show_cursor(bool show);             // display counter; the cursor shows at >= 0

// The system screen saver.
bool screen_saver_active();
void set_screen_saver_active(bool active);

// ---------------------------------------------------------------------------
// Message boxes, dialogs and the clipboard

namespace mb {
enum : u32 {
  Ok = 0x0, OkCancel = 0x1, AbortRetryIgnore = 0x2, YesNoCancel = 0x3, YesNo = 0x4,
  RetryCancel = 0x5, TypeMask = 0xF, IconError = 0x10, IconQuestion = 0x20,
  IconWarning = 0x30, IconInformation = 0x40, IconMask = 0xF0, DefButton1 = 0x000,
  DefButton2 = 0x100, DefButton3 = 0x200, DefButtonMask = 0xF00, TaskModal = 0x2000,
  SetForeground = 0x10000,
};
}  // namespace mb
namespace id {
enum : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
}  // namespace id

// Shows a modal box and returns the button pressed. Works before any window exists.
// Caption and text also go to standard error ("<caption>: <text>"); a box that cannot
// be shown answers its default button (mb::DefButton1..3 among the buttons of its type,
// the first when the type has fewer).
int message_box(Window owner, const char* text, const char* caption, u32 flags);
// A box being shown, found by its caption (the newest of several), as a top-level window
// is found by its title: false when none is up; its owner (null for none) in *owner.
bool find_message_box(const char* caption, Window* owner);
// Brings the box being shown under this caption to the front; false when none is up.
bool raise_message_box(const char* caption);

// Headless back end only: the answer the script gives the next dialog of this
// template (its button id and, when the script gives one, the text typed into its
// edit control). The SDL back end answers `fallback` with no text.
struct DialogAnswer {
  int button = 0;
  bool has_text = false;
  std::string text;
};
DialogAnswer next_dialog_answer(int template_id, int fallback);
// Whether a dialog of this template has a script answer waiting (taken by
// next_dialog_answer), and whether the script has timed lines still to run: a dialog
// waits for input only while there are. The SDL back end: never an answer, always input.
bool dialog_answer_waiting(int template_id);
bool script_has_timed_lines();

bool clipboard_open();
bool clipboard_empty();
bool clipboard_set_text(const char* text);
void clipboard_close();

// ---------------------------------------------------------------------------
// Memory-mapped files: all of an existing file in memory. Failures hand back the errno
// code (2 for a missing file); a file of 0 bytes cannot be mapped (EINVAL).

enum class MapAccess {
  ReadOnly,     // file opened for reading, view read-only
  CopyOnWrite,  // file opened for reading; writes to the view stay in this process
  ReadWrite,    // file opened for reading and writing; writes to the view reach it
};
// The descriptor of the existing file (never created), or -1 with *error set.
int open_mapped_file(const std::string& game_path, MapAccess access, int* error);
// False with *error set; EFBIG for a file of 4 GiB or more.
bool mapped_file_size(int file, u32* size, int* error);
// A view of the first `size` bytes, or null with *error set.
void* map_file_view(int file, u32 size, MapAccess access, int* error);
void unmap_file_view(void* view, u32 size);
void close_mapped_file(int file);
// The system's text for an errno code ("No such file or directory" for 2).
std::string error_text(int code);

// ---------------------------------------------------------------------------
// File manager support (game-form paths).

// A file read and written without a stream buffer, so reads, writes and seeks may
// follow each other in any order. Opening fails for a folder.
struct OpenFile;
OpenFile* open_existing_file(const std::string& game_path, bool write);
OpenFile* create_file(const std::string& game_path);  // created or truncated, read/write
// Bytes moved (fewer only at the end of the file or on an error), -1 when nothing could be.
i64 read_file(OpenFile* file, void* buffer, u32 count);
i64 write_file(OpenFile* file, const void* buffer, u32 count);
bool seek_file(OpenFile* file, i64 offset);  // from the start
bool tell_file(OpenFile* file, i64* offset);
bool size_of_file(OpenFile* file, i64* size);
bool close_file(OpenFile* file);  // the record is gone either way

// What the game knows as the Windows folder and the system folder: "\usr\share" and
// "\usr\lib", without a trailing "\". Empty when the folder is not there.
std::string windows_folder();
std::string system_folder();
// Copies the file's bytes over `to` (created or replaced); false when either side fails.
bool copy_file(const std::string& from, const std::string& to);
// Gives the owner write permission again, so a read-only file can be replaced.
bool clear_read_only(const std::string& game_path);
// The longest file name the file system of the folder allows; 0 when it cannot be asked.
u32 max_name_length(const std::string& game_path);

// ---------------------------------------------------------------------------
// Private-profile files (game-form paths): "[section]" lines, each followed by its
// "key=value" lines. Section and key names match without regard to case; values are
// read without the blanks around them. A write replaces or adds only its key's line
// (ended by LF) and keeps every other byte; it creates the section and the file when
// they are missing, never the folder. Lines may end in CRLF or LF.

// False when the file, the section or the key is missing.
bool profile_read(const std::string& game_path, const std::string& section,
                  const std::string& key, std::string* value);
// The value as a signed decimal number (the digits after an optional sign, 0 when there
// are none, held to the i32 range); `fallback` when the key is missing or empty.
i32 profile_read_int(const std::string& game_path, const std::string& section,
                     const std::string& key, i32 fallback);
// False when the file cannot be read or written, and for what would not read back as
// written: an empty name, "=" in the key, "]" in the section, a line break anywhere.
bool profile_write(const std::string& game_path, const std::string& section,
                   const std::string& key, const std::string& value);

// ---------------------------------------------------------------------------
// Text: the game's texts are Windows-1252. Characters 1252 cannot hold become
// `unmappable`, or are dropped when it is 0; malformed UTF-8 is dropped.
std::string utf8_to_windows1252(std::string_view utf8, char unmappable = 0);
std::string windows1252_to_utf8(std::string_view text);

// ---------------------------------------------------------------------------
// Pixels: a view of 16-bit pixel rows, as a locked surface gives it and as the drawing
// context, the fonts and the cursors draw into. `pitch` is in bytes and may exceed
// 2 * width.
struct Pixels {
  u16* data = nullptr;
  i32 pitch = 0;
  i32 width = 0;
  i32 height = 0;
};

// ---------------------------------------------------------------------------
// Drawing context and regions: software drawing over a `Pixels` view, in place of a
// window system's device context. Coordinates are pixels; a rectangle's right and
// bottom are exclusive. Colours are 16-bit pixel values. All arithmetic is integer.

struct DrawPoint {
  i32 x = 0, y = 0;
};

// A set of pixels as non-overlapping rectangles sorted by top, then left. Rows with the
// same runs share one band, and touching bands with the same runs are merged, so equal
// sets always have equal lists.
struct Region {
  std::vector<Rect> rects;
};

Region region_rect(const Rect& r);                 // empty when r is empty
Region region_ellipse(const Rect& bounds);         // pixels whose centres are inside
Region region_polygon(const DrawPoint* points, int count);  // winding fill
// The part of the ellipse swept counter-clockwise (as seen on screen) from the ray
// through `from` to the ray through `to`, both from the centre; the whole ellipse when
// the rays coincide.
Region region_pie(const Rect& bounds, DrawPoint from, DrawPoint to);
void region_offset(Region* region, i32 dx, i32 dy);
enum class Combine { Intersect, Union, Difference };  // difference: a minus b
Region region_combine(const Region& a, const Region& b, Combine how);
// The border of the region that is `width` pixels wide at the left and right and
// `height` pixels high at the top and bottom.
Region region_frame(const Region& region, i32 width, i32 height);
bool region_empty(const Region& region);
bool region_contains(const Region& region, i32 x, i32 y);
bool region_touches(const Region& region, const Rect& r);
Rect region_bounds(const Region& region);  // all zero for an empty region

enum class BackMode { Opaque, Transparent };
namespace text_align {
enum : u32 { UpdatePosition = 1, Left = 0, Top = 0, Baseline = 24 };
}  // namespace text_align

struct Pen {
  bool null = false;
  i32 width = 1;  // a square of width x width pixels follows the line
  u16 colour = 0;
};
struct Brush {
  bool null = false;
  u16 colour = 0;
};

struct DrawContext {
  Pixels pixels;
  bool clipped = false;  // drawing is held to `clip` (besides the view)
  Region clip;
  u16 text_colour = 0;
  u16 back_colour = 0;
  BackMode back_mode = BackMode::Opaque;
  u32 text_align = text_align::Left;
  DrawPoint position;  // the current position
  Pen pen;
  Brush brush;
};

// Draws the run of text with its baseline (or top) at y, starting at x, and answers
// its advance in pixels. The glyphs are the font code's; it draws through
// draw_fill_span so the context's clip holds.
using TextRunDrawer = i32 (*)(DrawContext* dc, i32 x, i32 y, std::string_view text,
                              void* user);

void draw_set_clip(DrawContext* dc, const Region* clip);  // null: no clip
DrawPoint draw_move_to(DrawContext* dc, i32 x, i32 y);   // answers the old position
// A line from the current position to (x, y) with the pen, both end points drawn;
// the current position moves to (x, y).
void draw_line_to(DrawContext* dc, i32 x, i32 y);
void draw_fill_span(DrawContext* dc, i32 y, i32 left, i32 right, u16 colour);
void draw_fill_rect(DrawContext* dc, const Rect& r, u16 colour);
void draw_fill_region(DrawContext* dc, const Region& region, u16 colour);
void draw_invert_rect(DrawContext* dc, const Rect& r);  // every bit of each pixel
// Covers the rectangle with copies of `tile`, laid from the view's origin in steps of
// its width and height, so the tile's pixel (x mod width, y mod height) lands at (x, y).
void draw_tile_rect(DrawContext* dc, const Rect& r, const Pixels& tile);
// Filled with the brush and outlined inside with the pen.
void draw_rectangle(DrawContext* dc, const Rect& r);
void draw_ellipse(DrawContext* dc, const Rect& bounds);
void draw_pie(DrawContext* dc, const Rect& bounds, DrawPoint from, DrawPoint to);
// Filled with the brush (winding), outlined with the pen along its closed edges.
void draw_polygon(DrawContext* dc, const DrawPoint* points, int count);
// Places the run by the text alignment: at the current position (which then advances
// by the run) with UpdatePosition, else at (x, y).
void draw_text(DrawContext* dc, i32 x, i32 y, std::string_view text, TextRunDrawer run,
               void* user);

// ---------------------------------------------------------------------------
// Fonts: scalable faces found by name, glyphs rendered without antialiasing (only the
// given colour is written). Texts are Windows-1252. A text measures exactly the advance
// drawing it moves; glyphs do not kern.
struct FontRec;
using Font = FontRec*;
struct FontMetrics {
  i32 height = 0;         // ascent + descent
  i32 ascent = 0;         // above the baseline
  i32 descent = 0;        // below it
  i32 average_width = 0;  // mean advance of the letters A-Z and a-z
};
// True when the face itself is installed; the font system would otherwise substitute
// another one without a word.
bool font_face_installed(const char* face);
// `height` is the character height in pixels (the em square); weight 600 and above is
// bold. A face that is not installed gives the nearest one; null when there is none.
Font open_font(const char* face, i32 height, i32 weight, bool italic, bool underline);
void close_font(Font font);
FontMetrics font_metrics(Font font);
i32 text_width(Font font, std::string_view text);
// Draws with the pen at x on the baseline, writing only pixels inside `clip` and the
// target; returns the advance (the text's width).
i32 draw_text(const Pixels& target, Font font, i32 x, i32 baseline, std::string_view text,
              u16 colour, const Rect& clip);
// The same within a list of clip rectangles; no list draws nothing.
i32 draw_text(const Pixels& target, Font font, i32 x, i32 baseline, std::string_view text,
              u16 colour, const Rect* clips, i32 count);
// The text run of a drawing context in `font` (the `user` of draw_text): in its text
// colour, on the baseline at y (or with its top at y), within its view and clip, on a
// box of its background colour when the background is opaque.
i32 draw_font_run(DrawContext* dc, i32 x, i32 y, std::string_view text, void* font);

// ---------------------------------------------------------------------------
// Cursors: colour images with a hot spot, selected for the program's windows. The
// selected cursor starts as the system's own (`system_cursor`); every `set_cursor`
// traces "cursor <name>" ("cursor system", "cursor none" for null).

struct CursorRec;
using Cursor = CursorRec*;
// A cursor of `image` (RGB 565 pixels; those equal to `transparent` are see-through)
// whose hot spot is (hot_x, hot_y). Null for an image of 0 or more than 64 pixels a side,
// and for a hot spot outside it. `name` is what the trace calls it.
Cursor create_cursor(const Pixels& image, u16 transparent, int hot_x, int hot_y,
                     const char* name);
// Frees it; the system cursor, null and the selected cursor (which stays in use until
// another is selected) are left alone.
void destroy_cursor(Cursor cursor);
// Selects it and returns the one selected before. Null selects none of the program's
// (SDL then shows the system's arrow).
Cursor set_cursor(Cursor cursor);
Cursor current_cursor();
Cursor system_cursor();
struct CursorInfo {
  std::string name;
  int width = 0, height = 0, hot_x = 0, hot_y = 0;
};
// What a cursor was made of; false for null.
bool cursor_info(Cursor cursor, CursorInfo* out);

// ---------------------------------------------------------------------------
// Display and surfaces: a virtual full-screen display of 16-bit modes and in-memory
// surfaces. The primary surface is the screen; the back end shows what changed on it
// (SDL: scaled into the window at the next pump pass; headless: a `frame` script line
// writes it as a PNG). Surfaces are never lost.
//
// TQVM_MODES=<w>x<h>[x<bits>][@<hz>],... sets the modes offered (default 800x600, 1024x768,
// 1280x1024, all 16 bits); TQVM_PIXELS=555 or 565 the format (default 565).

struct DisplayMode {
  i32 width = 0;
  i32 height = 0;
  i32 bits_per_pixel = 16;
  i32 refresh_rate = 60;
};
struct PixelMasks {
  u32 red = 0, green = 0, blue = 0;
};

// Result codes keep the DirectDraw numbers the game's error table is written against.
namespace dderr {
enum : u32 {
  Ok = 0, Generic = 0x80004005, OutOfMemory = 0x8007000E, InvalidParams = 0x80070057,
  InvalidMode = 0x88760078, InvalidRect = 0x88760096, NoClipList = 0x887600CD,
  SurfaceBusy = 0x887601AE, SurfaceLost = 0x887601C2, WasStillDrawing = 0x8876021C,
  NotLocked = 0x88760248, Unsupported = 0x80004001,
};
}  // namespace dderr

struct Surface;

// False when there is no display (TQVM_HEADLESS_NODISPLAY=1).
bool display_open();
// Frees the primary (off-screen surfaces stay the caller's); the next use reads the
// variables again.
void display_close();
// In the order the display reports them.
std::vector<DisplayMode> display_modes();
PixelMasks display_masks();  // 0x7C00/0x03E0/0x001F or 0xF800/0x07E0/0x001F
// Makes the screen w x h; the primary (if any) must be released first.
u32 set_display_mode(i32 width, i32 height);
DisplayMode current_display_mode();

// The primary surface over the whole screen (one at a time), or an off-screen one.
u32 create_primary_surface(Surface** out);
u32 create_surface(i32 width, i32 height, Surface** out);
void release_surface(Surface* s);
Surface* primary_surface();  // null when none
u32 surface_desc(const Surface* s, i32* pitch, i32* width, i32* height);
u32 set_color_key(Surface* s, u16 key);
u32 lock_surface(Surface* s, Pixels* out);
u32 unlock_surface(Surface* s);
u32 restore_surface(Surface* s);  // nothing to do: memory surfaces keep their pixels
// Same-size copy of `from` to (x, y), skipping pixels equal to the source's key when
// `keyed`. Rectangles must lie inside their surfaces.
u32 blit_fast(Surface* dest, i32 x, i32 y, Surface* source, const Rect& from, bool keyed);
// Opaque copy from one rectangle to another, stretched by nearest neighbour and cut to
// the destination's clip list (when it has one) and to the destination.
u32 blit(Surface* dest, const Rect& to, Surface* source, const Rect& from);
// The rectangles a blit may write in; an empty list removes the clip.
u32 set_clip_list(Surface* s, const std::vector<Rect>& rects);
bool has_clip_list(const Surface* s);

// Shows what changed on the primary now (the pump does it too). The headless back end
// writes nothing here.
void present_display();

// How a picture is shown in a window: the largest integer scale that fits, else the
// largest fraction that keeps its shape, centred (letterboxed).
struct PictureFit {
  i32 x = 0, y = 0, width = 0, height = 0;  // where the picture lies in the window
};
PictureFit fit_picture(i32 picture_width, i32 picture_height, i32 window_width,
                       i32 window_height);
// A window position back to the picture pixel under it; outside the picture it is held
// to the picture's edge.
void window_to_picture(const PictureFit& fit, i32 picture_width, i32 picture_height,
                       i32 window_x, i32 window_y, i32* x, i32* y);

// Writes the primary as an 8-bit-per-channel RGB PNG; false (and no file) on failure.
bool write_display_png(const std::string& native_path);

// ---------------------------------------------------------------------------
// Movies: clip files (AVI and whatever else FFmpeg reads), decoded on demand. Time in a
// clip is in ms from its start; the frame due at a time is the last one that starts at
// or before it. Pictures come as 16-bit pixels of the given masks (5-6-5 or 5-5-5),
// sound as interleaved 16-bit samples at the rate and channel count asked for at open.
struct MovieFile;
struct MovieInfo {
  i32 width = 0;
  i32 height = 0;
  i32 rate_num = 0;  // frames per second, rate_num / rate_den
  i32 rate_den = 1;
  i32 duration_ms = 0;  // the end of the last frame
  bool has_audio = false;
};
// Why a clip did not open: the file (missing, unreadable, no movie), its picture stream
// (none, or no decoder for it), its picture format (size, rate, length) or memory.
enum class MovieFailure { None, File, NoVideo, Format, Memory };
// Null with *failure and *error set (a missing file: the system's text for ENOENT) when
// the clip cannot be played.
MovieFile* movie_open(const std::string& game_path, int audio_rate, int audio_channels,
                      MovieInfo* info, MovieFailure* failure, std::string* error);
enum class MovieFrame { Shown, Same, End, Failed };
// Writes the frame due at `ms` into `target` (held to the smaller of the two sizes) when
// it is not the one written last: Shown; Same when it is; End at or past the duration.
// Frames must be asked for in order of time.
MovieFrame movie_frame_at(MovieFile* m, i32 ms, const Pixels& target, const PixelMasks& masks);
// Up to `frames` sample frames of the sound in order; fewer only at its end (0 without sound).
int movie_read_audio(MovieFile* m, i16* samples, int frames);
void movie_close(MovieFile* m);

// ---------------------------------------------------------------------------
// Threads: detached threads, message queues that any thread may post to, auto-reset
// events. Waits on events are bounded in real time (also headless), so a thread that
// cannot start or stop never hangs the caller.

struct ThreadMessage {
  u32 message = 0;
  uptr wparam = 0;
  iptr lparam = 0;
};
struct MessageQueue;
MessageQueue* queue_create();
void queue_destroy(MessageQueue* q);  // messages still queued are dropped
void queue_post(MessageQueue* q, u32 message, uptr wparam, iptr lparam);
// Takes the oldest message, waiting for one; false when it took msg::Quit.
bool queue_get(MessageQueue* q, ThreadMessage* out);
// Takes the oldest message when there is one; never waits.
bool queue_take(MessageQueue* q, ThreadMessage* out);
// Whether a message numbered first..last waits; takes nothing.
bool queue_has(MessageQueue* q, u32 first, u32 last);
int queue_length(MessageQueue* q);

struct Event;
Event* event_create();  // auto-reset, not signalled
void event_destroy(Event* e);
void event_signal(Event* e);
// True when signalled within the time (the signal is then used up).
bool event_wait(Event* e, u32 timeout_ms);

using ThreadEntry = u32 (*)(void* arg);
// Runs entry(arg) on a new detached thread; false when none could be started.
bool thread_start(ThreadEntry entry, void* arg);

// ---------------------------------------------------------------------------
// Audio: one output of 22050 Hz, 16-bit stereo, fed by a software mixer of 36 voices
// (sound buffers) and any number of streams. Volumes are hundredths of a decibel
// (0 loudest, -10000 quietest; gain 10^(volume/2000)); pan runs -10000..10000, a positive
// pan lowering the left side by pan/100 dB, a negative one the right side. The device
// takes at most kAudioDeviceFrames frames a buffer.
//
// TQVM_AUDIO=none makes opening the output fail (a machine without sound); =sdl or
// =virtual picks the device, which by default is SDL's on the SDL back end and the
// virtual one headless. The virtual device is pulled by the clock: the mix of the time
// that passed is rendered whenever a voice changes or the capture is read.

constexpr int kAudioRate = 22050;
constexpr int kAudioVoices = 36;
constexpr int kAudioDeviceFrames = 512;

struct AudioFormat {
  u16 format_tag = 1;  // 1: PCM
  u16 channels = 1;
  u32 samples_per_sec = 22050;
  u16 block_align = 2;
  u16 bits_per_sample = 16;
};
// PCM of 8 or 16 bits, 1 or 2 channels, a block of channels x bits / 8 and a rate of
// 1000 to 192000.
bool audio_format_playable(const AudioFormat& format);

bool audio_open();  // true when the output runs (also when it already did)
void audio_close();
bool audio_is_open();

struct AudioBuffer;
// A voice holding the samples, converted to the output's rate and stereo; stopped, volume
// 0, pan 0. Null when the format is not playable, no whole block is given or all voices
// are taken.
AudioBuffer* audio_buffer_create(const AudioFormat& format, const void* data, u32 bytes);
// A second voice over the same sample memory; null when all voices are taken.
AudioBuffer* audio_buffer_duplicate(AudioBuffer* b);
void audio_buffer_release(AudioBuffer* b);
bool audio_buffer_shares(const AudioBuffer* a, const AudioBuffer* b);
void audio_buffer_play(AudioBuffer* b, bool loop);  // from the start
void audio_buffer_stop(AudioBuffer* b);
bool audio_buffer_playing(const AudioBuffer* b);
void audio_buffer_set_volume(AudioBuffer* b, i32 volume);  // held to -10000..0
void audio_buffer_set_pan(AudioBuffer* b, i32 pan);        // held to -10000..10000
int audio_voices_in_use();

// Mixes the next `frames` stereo frames of every playing voice and stream into `out`
// (what the device plays); voices and streams move on by that much.
void audio_mix(i16* out, int frames);
// The virtual device's output since the last call (interleaved stereo; the latest
// minute at most), rendered up to now first.
std::vector<i16> audio_take_capture();

// Audio streams: 16-bit interleaved samples played beside the voices (a movie's sound).
// Without audio output a stream cannot be opened and the caller plays silently.
struct AudioStream;
AudioStream* audio_stream_open(int samples_per_sec, int channels);
// Queues whole frames; false, and nothing queued, when they do not fit now.
bool audio_stream_write(AudioStream* s, const i16* samples, int frames);
int audio_stream_queued_frames(const AudioStream* s);
void audio_stream_close(AudioStream* s);

// ---------------------------------------------------------------------------
// Trace: one line per event a test or a maintainer wants to see (message boxes,
// dialogs, clipboard writes, start-up and shutdown steps, frames). No-op without
// TQVM_TRACE.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether trace lines go anywhere.
bool trace_open();
bool tracing();

}  // namespace sys
