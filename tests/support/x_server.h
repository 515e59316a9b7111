// A virtual X server for tests that look at the real window: Xvfb on a display number
// it picks itself, and a screenshot of its root window taken with xwd.
#pragma once

#include "support/png_image.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace tqvm_test {

// Starts an Xvfb child process and turns screenshots of its root window into RGB images. The
// constructor forks the server and blocks until it reports a display number over a pipe, so a
// caller checks ok() before using display() or Grab(). Grab runs xwd as a second, short-lived
// child against that display, and ReadXwd decodes the file it wrote. The object owns the server
// process, which the destructor ends and reaps.
class XServer {
 public:
  XServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
      error_ = "pipe failed";
      return;
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
      }
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent must drop its copy of the write end: if Xvfb exits without reporting, the read
    // below then sees end of file instead of blocking forever.
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      error_ = "fork failed";
      return;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      error_ = "Xvfb did not start (scripts/bootstrap installs it)";
      return;
    }
    display_ = ":" + number;
  }

  // A pid of -1 (pipe or fork failed) must not reach kill, where it would address every process
  // the user may signal. The wait also reaps a child whose exec failed.
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }

  // A copy would signal and wait for the same process a second time.
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }

  // The whole screen; false when xwd failed or wrote what this reader does not know.
  bool Grab(const std::filesystem::path& file, Image* image, std::string* why) const {
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 2);
      }
      execlp("xwd", "xwd", "-root", "-silent", "-display", display_.c_str(), "-out",
             file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    // A failed exec of xwd arrives here as exit code 127, so a missing program and a failed
    // capture give the same message.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      *why = "xwd failed (scripts/bootstrap installs x11-apps)";
      return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadXwd(bytes, image, why);
  }

 private:
  // xwd's file: a header of 32-bit words, most significant byte first, the window's
  // name, the colour table, then the rows in the server's byte order.
  static bool ReadXwd(const std::vector<u8>& b, Image* image, std::string* why) {
    // The casts come before the shifts because a u8 promotes to signed int, which a top byte of
    // 0x80 or more would overflow.
    auto word = [&](size_t i) {
      const size_t at = i * 4;
      return static_cast<u32>(b[at]) << 24 | static_cast<u32>(b[at + 1]) << 16 |
             static_cast<u32>(b[at + 2]) << 8 | b[at + 3];
    };
    // The highest word read below is 19, which ends at byte 80, so 100 bytes cover them all.
    if (b.size() < 100) {
      *why = "short xwd file";
      return false;
    }
    const u32 headerSize = word(0), format = word(2), width = word(4), height = word(5);
    const u32 byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12);
    const u32 redMask = word(14), greenMask = word(15), blueMask = word(16);
    const u32 colours = word(19);
    // Each colour entry takes 12 bytes: a 107-byte header with 256 colours puts the first row at
    // 107 + 3072 = 3179.
    const size_t data = static_cast<size_t>(headerSize) + static_cast<size_t>(colours) * 12;
    if (format != 2 || bitsPerPixel != 32 || width == 0 || height == 0 ||
        data + static_cast<size_t>(bytesPerLine) * height > b.size() || bytesPerLine < width * 4) {
      *why = "unexpected xwd layout";
      return false;
    }
    // Scales a masked field of any width to 0..255. Mask 0xF800 gives shift 11 and max 31, so a
    // field of 16 becomes 16 * 255 / 31 = 131.
    auto channel = [](u32 pixel, u32 mask) {
      if (!mask) return u8{0};
      int shift = 0;
      while (!(mask >> shift & 1)) ++shift;
      const u32 max = mask >> shift;
      return static_cast<u8>(((pixel & mask) >> shift) * 255 / max);
    };
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    for (u32 y = 0; y < height; ++y)
      for (u32 x = 0; x < width; ++x) {
        // Rows are stepped by bytesPerLine, not width * 4, since a row may end in padding.
        const u8* p = &b[data + static_cast<size_t>(y) * bytesPerLine + x * 4];
        // With byte order 0, bytes 33 22 11 00 (hex) make pixel 0x00112233, and a red mask of
        // 0xFF0000 then picks out 0x11.
        const u32 pixel = byteOrder == 0
                              ? (static_cast<u32>(p[3]) << 24 | static_cast<u32>(p[2]) << 16 |
                                 static_cast<u32>(p[1]) << 8 | p[0])
                              : (static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 |
                                 static_cast<u32>(p[2]) << 8 | p[3]);
        u8* out = &image->rgb[(static_cast<size_t>(y) * width + x) * 3];
        out[0] = channel(pixel, redMask);
        out[1] = channel(pixel, greenMask);
        out[2] = channel(pixel, blueMask);
      }
    return true;
  }

  pid_t pid_ = -1;
  std::string display_;
  // Set on each path where the constructor gives up, and empty when display_ is filled.
  std::string error_;
};

}  // namespace tqvm_test
