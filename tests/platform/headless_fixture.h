// Runs the platform layer in this process on the headless back end: a temporary
// folder for script and trace, and a window whose procedure records what it gets.
#pragma once

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform_test {

namespace fs = std::filesystem;
using sys::u32;

class TempDir {
 public:
  explicit TempDir(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("tqvm-platform-" + tag + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Seen {
  u32 message;
  sys::uptr wparam;
  sys::iptr lparam;
  bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{0x" << std::hex << s.message << ", 0x" << s.wparam << ", 0x" << s.lparam
             << std::dec << "}";
}

inline std::vector<Seen>& Recorded() {
  static std::vector<Seen> seen;
  return seen;
}

// Records every message; paints are validated, everything else goes to the default.
inline sys::iptr RecordingProc(sys::Window w, u32 message, sys::uptr wparam, sys::iptr lparam) {
  Recorded().push_back({message, wparam, lparam});
  if (message == sys::msg::Paint) {
    sys::validate_rect(w, nullptr);
    return 0;
  }
  return sys::default_window_proc(w, message, wparam, lparam);
}

// The headless layer started on `script`, with one shown window.
class Headless {
 public:
  explicit Headless(const std::string& script, bool withWindow = true) : dir_("headless") {
    WriteFile(dir_.path() / "script.txt", script);
    setenv("TQVM_DISPLAY", "headless", 1);
    setenv("TQVM_SCRIPT", (dir_.path() / "script.txt").c_str(), 1);
    setenv("TQVM_TRACE", trace().c_str(), 1);
    EXPECT_TRUE(sys::init());
    Recorded().clear();
    if (!withWindow) return;
    EXPECT_TRUE(sys::register_window_class("PlatformTest", RecordingProc));
    window_ = sys::create_window("PlatformTest", "Test", 0, 0, 640, 480, false);
    EXPECT_NE(window_, nullptr);
    sys::show_window(window_, sys::Show::Show);
  }

  fs::path trace() const { return dir_.path() / "trace.txt"; }
  std::vector<std::string> TraceLines() const { return ReadLines(trace()); }
  sys::Window window() const { return window_; }
  const fs::path& dir() const { return dir_.path(); }

  // The game's pump: accelerators first, then characters, then the procedure.
  // Returns false once the queue is empty.
  bool PumpOne(const std::vector<sys::Accelerator>& table = {}) {
    sys::Message m;
    if (!sys::peek_message(&m)) return false;
    if (m.message == sys::msg::Quit) {
      Recorded().push_back({m.message, m.wparam, m.lparam});
      return true;
    }
    if (sys::translate_accelerator(window_, table, m)) return true;
    sys::translate_message(m);
    sys::dispatch_message(m);
    return true;
  }
  // Pumps `passes` peeks (each idle one moves the virtual clock by 1 ms).
  void Pump(int passes, const std::vector<sys::Accelerator>& table = {}) {
    for (int i = 0; i < passes; ++i) PumpOne(table);
  }

  // The recorded messages of these kinds, in order.
  static std::vector<Seen> Only(std::initializer_list<u32> kinds) {
    std::vector<Seen> out;
    for (const Seen& s : Recorded())
      for (u32 k : kinds)
        if (s.message == k) out.push_back(s);
    return out;
  }

 private:
  TempDir dir_;
  sys::Window window_ = nullptr;
};

}  // namespace platform_test
