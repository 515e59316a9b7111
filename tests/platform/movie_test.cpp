// Clip decoding: the frame due at a time in either 16-bit format, the sound as written,
// and files that are no clip.
#include "platform/platform.h"
#include "platform/headless_fixture.h"
#include "tools/clip_writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using platform_test::TempDir;

// Four frames at 10 a second, each one colour but for a white pixel at the top right.
const std::uint32_t kColours[4] = {0xF80000, 0x00FC00, 0x0000F8, 0x848208};
constexpr int kWidth = 8, kHeight = 6;
constexpr int kSampleRate = 22050;
constexpr int kSoundFrames = 4 * kSampleRate / 10;  // as long as the pictures: 8820

std::int16_t Left(std::int64_t k) { return static_cast<std::int16_t>(k % 30000 - 15000); }
std::int16_t Right(std::int64_t k) { return static_cast<std::int16_t>(7 * (k % 4000) - 14000); }

ClipSpec TestClip(int sampleRate = kSampleRate) {
  ClipSpec spec;
  spec.width = kWidth;
  spec.height = kHeight;
  spec.framesPerSecond = 10;
  spec.frameCount = 4;
  spec.sampleRate = sampleRate;
  spec.channels = 2;
  spec.drawFrame = [](int frame, std::vector<std::uint32_t>* pixels) {
    std::fill(pixels->begin(), pixels->end(), kColours[frame]);
    (*pixels)[kWidth - 1] = 0xFFFFFF;
  };
  spec.makeSound = [](std::int64_t first, int frames, std::vector<std::int16_t>* samples) {
    for (int i = 0; i < frames; ++i) {
      (*samples)[static_cast<size_t>(i) * 2] = Left(first + i);
      (*samples)[static_cast<size_t>(i) * 2 + 1] = Right(first + i);
    }
  };
  return spec;
}

struct Format {
  const char* name;
  sys::PixelMasks masks;
  sys::u16 colours[4];  // kColours, cut to the format by hand
  sys::u16 white;
};
void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

const Format kFormats[] = {
    {"565", {0xF800, 0x07E0, 0x001F}, {0xF800, 0x07E0, 0x001F, 0x8401}, 0xFFFF},
    {"555", {0x7C00, 0x03E0, 0x001F}, {0x7C00, 0x03E0, 0x001F, 0x4201}, 0x7FFF},
};

class Clip : public ::testing::TestWithParam<Format> {
 protected:
  void SetUp() override {
    path_ = dir_.path() / "test.avi";
    std::string error;
    ASSERT_TRUE(Clip_Write(path_.string(), TestClip(), &error)) << error;
    sys::MovieFailure failure = sys::MovieFailure::Memory;
    movie_ = sys::movie_open(sys::to_game_path(path_.string()), kSampleRate, 2, &info_, &failure,
                             &error);
    ASSERT_NE(movie_, nullptr) << error;
    EXPECT_EQ(failure, sys::MovieFailure::None);
    // A pitch of 12 pixels over 8: the last 4 of each row are no picture.
    buffer_.assign(12 * kHeight, 0xABCD);
    target_ = sys::Pixels{buffer_.data(), 24, kWidth, kHeight};
  }
  void TearDown() override { sys::movie_close(movie_); }

  sys::MovieFrame At(int ms) { return sys::movie_frame_at(movie_, ms, target_, GetParam().masks); }
  sys::u16 Pixel(int x, int y) const { return buffer_[static_cast<size_t>(y) * 12 + x]; }
  // Every picture pixel is the frame's colour but the white one; the padding is untouched.
  void ExpectFrame(int frame) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < 12; ++x) {
        const sys::u16 want = x >= kWidth      ? 0xABCD
                              : x == kWidth - 1 && y == 0 ? GetParam().white
                                                          : GetParam().colours[frame];
        ASSERT_EQ(Pixel(x, y), want) << "frame " << frame << " at " << x << "," << y;
      }
  }

  TempDir dir_{"movie"};
  std::filesystem::path path_;
  sys::MovieFile* movie_ = nullptr;
  sys::MovieInfo info_;
  std::vector<sys::u16> buffer_;
  sys::Pixels target_;
};

TEST_P(Clip, ReportsItsSizeRateLengthAndSound) {
  EXPECT_EQ(info_.width, kWidth);
  EXPECT_EQ(info_.height, kHeight);
  EXPECT_EQ(info_.rate_num * 1, info_.rate_den * 10);
  EXPECT_EQ(info_.duration_ms, 400);
  EXPECT_TRUE(info_.has_audio);
}

TEST_P(Clip, EachTimeShowsTheFrameThatStartedLast) {
  ASSERT_EQ(At(0), sys::MovieFrame::Shown);
  ExpectFrame(0);
  EXPECT_EQ(At(99), sys::MovieFrame::Same);
  ASSERT_EQ(At(100), sys::MovieFrame::Shown);
  ExpectFrame(1);
  // Frame 2 is never due at a time asked for: it is passed over.
  ASSERT_EQ(At(350), sys::MovieFrame::Shown);
  ExpectFrame(3);
  EXPECT_EQ(At(399), sys::MovieFrame::Same);
  EXPECT_EQ(At(400), sys::MovieFrame::End);
}

TEST_P(Clip, ASmallerTargetGetsTheTopLeftOfTheFrame) {
  target_.width = 3;
  target_.height = 2;
  ASSERT_EQ(At(0), sys::MovieFrame::Shown);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(Pixel(x, y), x < 3 && y < 2 ? GetParam().colours[0] : 0xABCD) << x << "," << y;
}

TEST_P(Clip, TheSoundComesBackSampleForSample) {
  std::vector<sys::i16> all;
  std::vector<sys::i16> piece(2 * 1000);
  for (;;) {
    const int got = sys::movie_read_audio(movie_, piece.data(), 1000);
    ASSERT_GE(got, 0);
    if (got == 0) break;
    all.insert(all.end(), piece.begin(), piece.begin() + 2 * got);
    // Reading the sound does not lose the pictures read past on the way.
    if (all.size() == 2 * 5000) {
      ASSERT_EQ(At(200), sys::MovieFrame::Shown);
      ExpectFrame(2);
    }
  }
  ASSERT_EQ(all.size(), static_cast<size_t>(2 * kSoundFrames));
  for (int k = 0; k < kSoundFrames; ++k) {
    ASSERT_EQ(all[static_cast<size_t>(2 * k)], Left(k)) << k;
    ASSERT_EQ(all[static_cast<size_t>(2 * k + 1)], Right(k)) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Clip, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string("Rgb") + info.param.name; });

TEST(ClipSound, IsResampledToTheRateAskedFor) {
  TempDir dir("movie-rate");
  const auto path = dir.path() / "test.avi";
  std::string error;
  ASSERT_TRUE(Clip_Write(path.string(), TestClip(), &error)) << error;
  sys::MovieInfo info;
  sys::MovieFailure failure;
  sys::MovieFile* m = sys::movie_open(sys::to_game_path(path.string()), 44100, 1, &info, &failure,
                                      &error);
  ASSERT_NE(m, nullptr) << error;
  int total = 0;
  std::vector<sys::i16> piece(4096);
  while (int got = sys::movie_read_audio(m, piece.data(), 4096)) total += got;
  sys::movie_close(m);
  // 0.4 s at 44100: 17640 frames, give or take the resampler's filter.
  EXPECT_NEAR(total, 17640, 64);
}

TEST(ClipSound, AClipWithoutSoundHasNone) {
  TempDir dir("movie-mute");
  const auto path = dir.path() / "mute.avi";
  std::string error;
  ASSERT_TRUE(Clip_Write(path.string(), TestClip(0), &error)) << error;
  sys::MovieInfo info;
  sys::MovieFailure failure;
  sys::MovieFile* m = sys::movie_open(sys::to_game_path(path.string()), kSampleRate, 2, &info,
                                      &failure, &error);
  ASSERT_NE(m, nullptr) << error;
  EXPECT_FALSE(info.has_audio);
  sys::i16 samples[8];
  EXPECT_EQ(sys::movie_read_audio(m, samples, 4), 0);
  sys::movie_close(m);
}

struct BadFile {
  const char* name;
  const char* content;  // null: no file at all
  sys::MovieFailure failure;
};
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

class NoClip : public ::testing::TestWithParam<BadFile> {};

TEST_P(NoClip, DoesNotOpen) {
  TempDir dir("movie-bad");
  const auto path = dir.path() / "clip.avi";
  if (GetParam().content) platform_test::WriteFile(path, GetParam().content);
  sys::MovieInfo info;
  sys::MovieFailure failure = sys::MovieFailure::None;
  std::string error;
  EXPECT_EQ(sys::movie_open(sys::to_game_path(path.string()), kSampleRate, 2, &info, &failure,
                            &error),
            nullptr);
  EXPECT_EQ(failure, GetParam().failure);
  EXPECT_FALSE(error.empty());
  if (!GetParam().content) {
    EXPECT_EQ(error, "No such file or directory");
  }
}

INSTANTIATE_TEST_SUITE_P(Files, NoClip,
                         ::testing::Values(BadFile{"Missing", nullptr, sys::MovieFailure::File},
                                           BadFile{"Text", "no movie at all\n",
                                                   sys::MovieFailure::File}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A title card made afresh: the name in ink at the middle, the bar at the bottom growing
// from 1/15 of the width on the first frame (15 frames a second, 1 s) to all of it.
TEST(TitleCard, ShowsItsTitleAndHowFarItHasRun) {
  TempDir dir("movie-card");
  const auto path = dir.path() / "card.avi";
  TitleCard card;
  card.title = "I";
  card.width = 60;
  card.height = 32;
  card.seconds = 1;
  card.background = 0x000000;
  card.ink = 0xF80000;
  std::string error;
  ASSERT_TRUE(Clip_Write(path.string(), Clip_TitleCardSpec(card), &error)) << error;
  sys::MovieInfo info;
  sys::MovieFailure failure;
  sys::MovieFile* m = sys::movie_open(sys::to_game_path(path.string()), 22050, 2, &info, &failure,
                                      &error);
  ASSERT_NE(m, nullptr) << error;
  EXPECT_EQ(info.duration_ms, 1000);
  std::vector<sys::u16> pixels(60 * 32);
  const sys::Pixels target{pixels.data(), 120, 60, 32};
  const sys::PixelMasks masks{0xF800, 0x07E0, 0x001F};
  ASSERT_EQ(sys::movie_frame_at(m, 0, target, masks), sys::MovieFrame::Shown);
  // "I" at scale 4 (60 - 16 over 6 is 7, held to 4): 20 wide, so from x = 20; 28 high,
  // from y = 2. Its top row is the three middle font pixels: x 24 to 35.
  EXPECT_EQ(pixels[2 * 60 + 23], 0);
  EXPECT_EQ(pixels[2 * 60 + 24], 0xF800);
  EXPECT_EQ(pixels[2 * 60 + 35], 0xF800);
  EXPECT_EQ(pixels[2 * 60 + 36], 0);
  EXPECT_EQ(pixels[1 * 60 + 30], 0);
  // The bar is the last 2 rows (32 / 16); 60 / 15 = 4 pixels on the first frame.
  EXPECT_EQ(pixels[30 * 60 + 3], 0xF800);
  EXPECT_EQ(pixels[31 * 60 + 3], 0xF800);
  EXPECT_EQ(pixels[31 * 60 + 4], 0);
  EXPECT_EQ(pixels[29 * 60 + 0], 0);
  ASSERT_EQ(sys::movie_frame_at(m, 999, target, masks), sys::MovieFrame::Shown);
  EXPECT_EQ(pixels[31 * 60 + 59], 0xF800);
  sys::movie_close(m);
}

}  // namespace
