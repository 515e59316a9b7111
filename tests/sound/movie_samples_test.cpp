// The sample clips of the build's installation: every clip the game names is there, opens
// and decodes as a 320 x 240 title card of 3 s whose bar grows to the end, with sound.
#include "sound/movie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr sys::u16 kInk = 0xF79E;  // 0xF0F0F0 in 5-6-5: 30, 60, 30

class SampleClip : public ::testing::TestWithParam<int> {};

TEST_P(SampleClip, OpensAndDecodesWithItsSizeAndSound) {
  Movie_InitClipNames();
  const fs::path file = fs::path(TQVM_TEST_GAME_DIR) / "Videos" / g_movieClips[GetParam()];
  sys::MovieInfo info;
  sys::MovieFailure failure;
  std::string error;
  sys::MovieFile* m = sys::movie_open(sys::to_game_path(file.string()), kMovieSampleRate,
                                      kMovieChannels, &info, &failure, &error);
  ASSERT_NE(m, nullptr) << file << ": " << error;
  EXPECT_EQ(info.width, 320);
  EXPECT_EQ(info.height, 240);
  EXPECT_EQ(info.duration_ms, 3000);
  EXPECT_TRUE(info.has_audio);

  std::vector<sys::u16> pixels(320 * 240);
  const sys::Pixels target{pixels.data(), 640, 320, 240};
  const sys::PixelMasks masks{0xF800, 0x07E0, 0x001F};
  // The bar along the bottom: 1/45 of the width on the first frame, all of it on the last.
  ASSERT_EQ(sys::movie_frame_at(m, 0, target, masks), sys::MovieFrame::Shown);
  EXPECT_EQ(pixels[239 * 320 + 6], kInk);
  EXPECT_NE(pixels[239 * 320 + 7], kInk);
  EXPECT_NE(pixels[239 * 320 + 319], kInk);
  ASSERT_EQ(sys::movie_frame_at(m, 2999, target, masks), sys::MovieFrame::Shown);
  EXPECT_EQ(pixels[239 * 320 + 319], kInk);

  std::vector<sys::i16> sound(2 * 4096);
  int frames = 0, loudest = 0;
  while (int got = sys::movie_read_audio(m, sound.data(), 4096)) {
    frames += got;
    for (int i = 0; i < 2 * got; ++i) loudest = std::max(loudest, std::abs(int{sound[static_cast<size_t>(i)]}));
  }
  sys::movie_close(m);
  EXPECT_EQ(frames, 3 * kMovieSampleRate);
  EXPECT_GT(loudest, 5000);  // the tone's peak is 6000
}

INSTANTIATE_TEST_SUITE_P(Installed, SampleClip, ::testing::Range(0, kMovieClipCount),
                         [](const auto& info) { return "Clip" + std::to_string(info.param); });

}  // namespace
