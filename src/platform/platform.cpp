// Start and end, the trace, system information, clocks and the calls that only
// forward to the back end (boxes, dialogs, clipboard, screen saver).
#include "platform/backend.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace sys {
namespace {

std::unique_ptr<detail::Backend> g_backend;
Backend g_kind = Backend::Sdl;
std::string g_commandLine;

// The trace is written with one write() per line on an O_APPEND descriptor, so a
// line is on disk as soon as trace() returns, even when the process then _exits.
int g_traceFd = -1;
std::mutex g_traceMutex;

bool g_clipboardOpen = false;

// The boxes being shown, the newest last: one box's loop may show another.
struct ShownBox {
  std::string caption;
  Window owner;
};
std::vector<ShownBox> g_shownBoxes;

void open_trace() {
  const char* path = std::getenv("TQVM_TRACE");
  if (!path || !*path) return;
  g_traceFd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
}

void close_trace() {
  std::lock_guard<std::mutex> lock(g_traceMutex);
  if (g_traceFd >= 0) ::close(g_traceFd);
  g_traceFd = -1;
}

// Texts in the trace stay on one line, and a reader can undo the escapes exactly.
std::string quoted(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += *p;
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and end

bool init() {
  if (g_backend) {
    g_backend->stop();
    g_backend.reset();
  }
  close_trace();
  open_trace();
  detail::reset_windows_and_messages();
  detail::reset_cursors();
  g_clipboardOpen = false;
  g_shownBoxes.clear();

  const char* display = std::getenv("TQVM_DISPLAY");
  g_kind = display && std::strcmp(display, "headless") == 0 ? Backend::Headless : Backend::Sdl;
  // Installed before start() so that a back end may already trace or end the process.
  g_backend = g_kind == Backend::Headless ? detail::make_headless_backend()
                                          : detail::make_sdl_backend();
  if (!g_backend) return false;
  if (!g_backend->start()) {
    g_backend->stop();
    g_backend.reset();
    return false;
  }
  return true;
}

Backend backend() { return g_kind; }
bool is_headless() { return g_kind == Backend::Headless; }

void exit_process(int code) {
  // A test program sets this: the process would otherwise end with the code the game
  // gives, 0 after a fatal report, and the test would count as passed.
  if (std::getenv("TQVM_MARK_PROCESS_EXIT")) std::fprintf(stderr, "tqvm: process exit %d\n", code);
  close_trace();
  if (g_backend) g_backend->stop();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

void set_command_line(int argc, char** argv) {
  g_commandLine.clear();
  for (int i = 1; i < argc; ++i) {
    if (i > 1) g_commandLine += ' ';
    g_commandLine += argv[i];
  }
}

const char* command_line() { return g_commandLine.c_str(); }

namespace detail {
Backend& backend() {
  if (!g_backend) {
    std::fputs("platform: no back end (sys::init not called or failed)\n", stderr);
    std::abort();
  }
  return *g_backend;
}
}  // namespace detail

// ---------------------------------------------------------------------------
// System information

MemoryInfo memory_info() {
  MemoryInfo info{};
  if (const char* fake = std::getenv("TQVM_FAKE_MEMORY_MB"); fake && *fake) {
    std::uint64_t bytes = std::strtoull(fake, nullptr, 10) * 1024 * 1024;
    info.total_physical = bytes;
    info.available_physical = bytes;
    info.load_percent = 0;
    return info;
  }
  struct sysinfo si {};
  if (sysinfo(&si) != 0) return info;
  std::uint64_t unit = si.mem_unit ? si.mem_unit : 1;
  info.total_physical = static_cast<std::uint64_t>(si.totalram) * unit;
  info.available_physical = (static_cast<std::uint64_t>(si.freeram) + si.bufferram) * unit;
  if (info.available_physical > info.total_physical)
    info.available_physical = info.total_physical;
  if (info.total_physical)
    info.load_percent = static_cast<u32>(100 - info.available_physical * 100 / info.total_physical);
  return info;
}

u16 system_language() {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  if (!locale || std::strlen(locale) < 2) return 9;
  static const struct {
    const char* code;
    u16 id;
  } kLanguages[] = {{"en", 9},  {"fr", 12}, {"de", 7},  {"ja", 17}, {"zh", 4},
                    {"ko", 18}, {"es", 10}, {"it", 16}, {"ru", 25}};
  char code[3] = {static_cast<char>(std::tolower(static_cast<unsigned char>(locale[0]))),
                  static_cast<char>(std::tolower(static_cast<unsigned char>(locale[1]))), '\0'};
  for (const auto& language : kLanguages)
    if (std::strcmp(code, language.code) == 0) return language.id;
  return 9;
}

u32 double_click_time_ms() { return 500; }

bool mouse_buttons_swapped() {
  if (!is_headless()) return false;
  const char* swap = std::getenv("TQVM_SWAP_BUTTONS");
  return swap && std::strcmp(swap, "1") == 0;
}

int screen_width() { return g_backend ? g_backend->screen_width() : 0; }
int screen_height() { return g_backend ? g_backend->screen_height() : 0; }
int screen_bits_per_pixel() { return g_backend ? g_backend->screen_bits_per_pixel() : 0; }

// ---------------------------------------------------------------------------
// Clocks

u32 millis() { return g_backend ? g_backend->millis() : 0; }
i64 performance_counter() { return g_backend ? g_backend->performance_counter() : 0; }
i64 performance_frequency() { return g_backend ? g_backend->performance_frequency() : 1; }
void sleep_ms(u32 ms) {
  if (g_backend) g_backend->sleep_ms(ms);
}

// ---------------------------------------------------------------------------
// Screen saver, boxes, dialogs, clipboard

bool screen_saver_active() { return g_backend && g_backend->screen_saver_active(); }
void set_screen_saver_active(bool active) {
  if (g_backend) g_backend->set_screen_saver_active(active);
}

int message_box(Window owner, const char* text, const char* caption, u32 flags) {
  // Where no box can be shown, or nobody looks at the screen, the text still reaches someone.
  const std::string report = windows1252_to_utf8(caption ? caption : "") + ": " +
                             windows1252_to_utf8(text ? text : "") + "\n";
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
  g_shownBoxes.push_back({caption ? caption : "", owner});
  int answer = g_backend ? g_backend->message_box(owner, text ? text : "",
                                                  caption ? caption : "", flags)
                         : id::Ok;
  g_shownBoxes.pop_back();
  trace("box caption=\"%s\" text=\"%s\" flags=0x%x answer=%d", quoted(caption).c_str(),
        quoted(text).c_str(), flags, answer);
  return answer;
}

bool find_message_box(const char* caption, Window* owner) {
  if (!caption) return false;
  for (auto it = g_shownBoxes.rbegin(); it != g_shownBoxes.rend(); ++it) {
    if (it->caption != caption) continue;
    if (owner) *owner = it->owner;
    return true;
  }
  return false;
}

// A box of SDL's is SDL's own modal window: nothing of the game runs while it is up,
// so only a box whose loop hands messages on (the headless one) is ever raised.
bool raise_message_box(const char* caption) {
  if (!find_message_box(caption, nullptr)) return false;
  trace("raise box caption=\"%s\"", quoted(caption).c_str());
  return true;
}

DialogAnswer next_dialog_answer(int template_id, int fallback) {
  DialogAnswer answer;
  if (g_backend)
    answer = g_backend->next_dialog_answer(template_id, fallback);
  else
    answer.button = fallback;
  if (answer.has_text)
    trace("dialog id=%d button=%d text=\"%s\"", template_id, answer.button,
          quoted(answer.text.c_str()).c_str());
  else
    trace("dialog id=%d button=%d", template_id, answer.button);
  return answer;
}

bool clipboard_open() {
  g_clipboardOpen = true;
  return true;
}
bool clipboard_empty() { return g_clipboardOpen; }
bool clipboard_set_text(const char* text) {
  trace("clipboard text=\"%s\"", quoted(text).c_str());
  return g_backend && g_backend->clipboard_set_text(text ? text : "");
}
void clipboard_close() { g_clipboardOpen = false; }

// ---------------------------------------------------------------------------
// Trace

bool trace_open() {
  std::lock_guard<std::mutex> lock(g_traceMutex);
  return g_traceFd >= 0;
}

void trace(const char* format, ...) {
  std::lock_guard<std::mutex> lock(g_traceMutex);
  if (g_traceFd < 0) return;
  char small[512];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(small, sizeof small - 1, format, args);
  va_end(args);
  if (length < 0) return;
  std::string line;
  if (static_cast<size_t>(length) < sizeof small - 1) {
    line.assign(small, static_cast<size_t>(length));
  } else {
    line.resize(static_cast<size_t>(length) + 1);
    va_start(args, format);
    std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
    line.resize(static_cast<size_t>(length));
  }
  line += '\n';
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(g_traceFd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

bool tracing() { return g_traceFd >= 0; }

}  // namespace sys
