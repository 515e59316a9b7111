// The logo movie through the whole program: with movies on, the loading page is followed
// by mode 7, whose clip is shown centred frame by frame on the screen, and its end moves
// the flow on once; a missing clip ends the program with its box; a run repeats exactly.
#include "support/install_fixture.h"
#include "support/png_image.h"
#include "support/run_program.h"
#include "tools/clip_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tqvm_test;

constexpr int kFrames = 20;  // 2 s at 10 frames a second

// Frame i: the left half (i * 8, 128, 0), the right half (0, 128, i * 8), the top-left
// pixel white.
std::uint32_t Colour(int frame, int x, int y) {
  if (x == 0 && y == 0) return 0xFFFFFF;
  const std::uint32_t shade = static_cast<std::uint32_t>(frame) * 8;
  return x < 160 ? (shade << 16) | 0x8000 : 0x8000 | shade;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// What the frame line writes for a 5-6-5 pixel of the colour: each channel cut to its
// bits, then widened by repeating its top bits. 128 green is 32 of 63, so 130.
Rgb OnScreen(std::uint32_t colour) {
  const int r = static_cast<int>(colour >> 16) >> 3, g = static_cast<int>((colour >> 8) & 0xFF) >> 2,
            b = static_cast<int>(colour & 0xFF) >> 3;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// The frame of the clip the screen shows at (240, 180, 560, 420), black all around it;
// -1 when the screen is anything else.
int FrameOnScreen(const fs::path& png) {
  Image image;
  if (!ReadPng(png, &image) || image.width != 800 || image.height != 600) return -1;
  auto at = [&](int x, int y) {
    const u8* p = image.At(x, y);
    return Rgb{p[0], p[1], p[2]};
  };
  const Rgb left = at(240, 181);
  int frame = -1;
  for (int i = 0; i < kFrames; ++i)
    if (OnScreen(Colour(i, 1, 1)) == left) frame = i;
  if (frame < 0) return -1;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool inside = x >= 240 && x < 560 && y >= 180 && y < 420;
      const Rgb want = inside ? OnScreen(Colour(frame, x - 240, y - 180)) : Rgb{};
      if (!(at(x, y) == want)) {
        ADD_FAILURE() << png.filename() << " frame " << frame << " differs at " << x << "," << y;
        return -1;
      }
    }
  return frame;
}

const char kSettings[] = "[TQVM]\nPlayVideos=1\nScreenX=800\nScreenY=600\n";

std::unique_ptr<Installation> MovieInstallation(bool withClip) {
  std::string error;
  auto inst = MakeInstallationFromData(true, &error);
  EXPECT_TRUE(inst) << error;
  if (!inst) return nullptr;
  const fs::path clip = inst->game / "Videos" / "OrloLogo.avi";
  fs::remove(clip);
  if (withClip) {
    ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.framesPerSecond = 10;
    spec.frameCount = kFrames;
    spec.drawFrame = [](int frame, std::vector<std::uint32_t>* pixels) {
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) (*pixels)[static_cast<size_t>(y) * 320 + x] = Colour(frame, x, y);
    };
    EXPECT_TRUE(Clip_Write(clip.string(), spec, &error)) << error;
  }
  EXPECT_TRUE(WriteFile(inst->game / "TQVM.INI", kSettings));
  return inst;
}

std::string Script(const Installation& inst) {
  const std::string shots = (inst.root.path() / "shot").string();
  return "wait 1000\nframe " + shots + "1.png\nwait 500\nframe " + shots + "2.png\n";
}

TEST(LogoMovie, PlaysCentredAndMovesTheFlowOnOnceAtItsEnd) {
  auto inst = MovieInstallation(true);
  ASSERT_TRUE(inst);
  RunResult r = RunProgram(*inst, {.script = Script(*inst)});
  ASSERT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.HasLine("movie open clip=0 width=320 height=240 at=240,180,560,420")) << r.output;

  const int first = FrameOnScreen(inst->root.path() / "shot1.png");
  const int second = FrameOnScreen(inst->root.path() / "shot2.png");
  EXPECT_GE(first, 0);
  // Half a second later, five frames on (give or take the frame tick).
  EXPECT_GE(second - first, 4);
  EXPECT_LE(second - first, 6);

  // Loading page, logo movie, then 8 once the clip has ended; the start-up's end and the
  // clip's end each moved the flow on.
  std::vector<std::string> flow;
  for (const std::string& line : r.trace)
    if (line.rfind("screen ", 0) == 0 || line.rfind("movie ", 0) == 0) flow.push_back(line);
  EXPECT_EQ(flow, (std::vector<std::string>{
                      "screen mode=15", "screen first", "screen mode=7",
                      "movie open clip=0 width=320 height=240 at=240,180,560,420", "movie end",
                      "screen first", "movie release", "screen mode=8"}));
}

TEST(LogoMovie, AHeadlessRunRepeatsExactly) {
  auto a = MovieInstallation(true);
  auto b = MovieInstallation(true);
  ASSERT_TRUE(a && b);
  RunResult ra = RunProgram(*a, {.script = Script(*a)});
  RunResult rb = RunProgram(*b, {.script = Script(*b)});
  EXPECT_EQ(FrameOnScreen(a->root.path() / "shot1.png"), FrameOnScreen(b->root.path() / "shot1.png"));
  EXPECT_EQ(ReadFile(a->root.path() / "shot2.png"), ReadFile(b->root.path() / "shot2.png"));
  // The traces name the shots' own folders; the rest is the same.
  ASSERT_EQ(ra.trace.size(), rb.trace.size());
  for (size_t i = 0; i < ra.trace.size(); ++i)
    if (ra.trace[i].rfind("frame ", 0) != 0) {
      EXPECT_EQ(ra.trace[i], rb.trace[i]);
    }
}

TEST(LogoMovie, AMissingClipEndsTheProgramWithItsBox) {
  auto inst = MovieInstallation(false);
  ASSERT_TRUE(inst);
  RunResult r = RunProgram(*inst, {.script = ""});
  ASSERT_TRUE(r.error.empty()) << r.error;
  const std::vector<std::string> boxes = r.LinesStartingWith("box ");
  ASSERT_EQ(boxes.size(), 1u) << r.output;
  EXPECT_NE(boxes[0].find("text=\"The movie file OrloLogo.avi could not be opened.\""),
            std::string::npos)
      << boxes[0];
  EXPECT_TRUE(r.LinesStartingWith("movie open").empty());
  EXPECT_FALSE(r.LinesStartingWith("shutdown ").empty());
}

}  // namespace
