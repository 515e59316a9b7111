// The whole program, headless, with the display it is given: no usable mode, and a
// frame of the screen taken by the script.
#include "core/types.h"
#include "support/install_fixture.h"
#include "support/library_text.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace tqvm_test;

// Counts from 1, so a prefix of "shutdown" and a count of 14 give "shutdown 1" to "shutdown 14". A
// count of 0 gives an empty list.
std::vector<std::string> Numbered(const std::string& prefix, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + " " + std::to_string(i));
  return lines;
}

TEST(DisplayStart, NoUsableModeShowsWhyAndEndsThroughTheShutdown) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  RunResult r = RunProgram(*inst, {.script = "close\n", .env = {{"TQVM_MODES", "640x480,1024x768x32"}}});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> boxes = r.LinesStartingWith("box ");
  ASSERT_FALSE(boxes.empty()) << r.output;
  // A result of 0 from rfind at position 0 means "starts with". The space after 0x10 keeps a
  // longer number such as 0x100 from matching, and whatever follows the flags is left open.
  EXPECT_EQ(boxes[0].rfind("box caption=\"" + LibraryText(*inst, 30628) + "\" text=\"" +
                               LibraryText(*inst, 30410) + "\" flags=0x10 ",
                           0),
            0u)
      << boxes[0];
  // Comparing the whole list proves that each step ran once and in order.
  EXPECT_EQ(r.LinesStartingWith("shutdown "), Numbered("shutdown", 14));
  EXPECT_TRUE(r.LinesStartingWith("screen first").empty());
}

// The PNG's width and height from its header.
bool PngSize(const fs::path& path, u32* w, u32* h) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24] = {};
  // A file shorter than 24 bytes fails here, and the sizes of the caller stay untouched.
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  if (head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return false;
  *w = static_cast<u32>(head[16]) << 24 | head[17] << 16 | head[18] << 8 | head[19];
  *h = static_cast<u32>(head[20]) << 24 | head[21] << 16 | head[22] << 8 | head[23];
  // Width and height are big-endian at bytes 16 and 20, so 1280 is stored as 0, 0, 5, 0 and read
  // as 5 << 8.
  return true;
}

TEST(DisplayStart, AFrameLineWritesTheScreenAtTheSettingsSize) {
  auto inst = InstallGame();
  ASSERT_TRUE(inst);
  ASSERT_TRUE(WriteFile(inst->game / "TQVM.INI", "[TQVM]\nScreenX=1280\nScreenY=1024\n"));
  const fs::path png = inst->root.path() / "first.png";
  RunResult r = RunProgram(*inst, {.script = "wait 200\nframe " + png.string() + "\nclose\nbox yes\n"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.HasLine("frame file=\"" + png.string() + "\" width=1280 height=1024")) << r.output;
  u32 w = 0, h = 0;
  // The line above is only the program's own report, so the size is also read from the picture
  // itself.
  ASSERT_TRUE(PngSize(png, &w, &h));
  EXPECT_EQ(w, 1280u);
  EXPECT_EQ(h, 1024u);
}

}  // namespace
