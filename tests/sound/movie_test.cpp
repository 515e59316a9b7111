// Movie playback: a clip centred on the screen frame by frame, a second play while one
// is open, the end of a clip by screen mode, a missing clip, one larger than the screen,
// and a stop that holds the clip's time.
#include "sound/movie_fixture.h"

#include <algorithm>
#include <ostream>

namespace {

using movie_test::kBackground;
using movie_test::Movies;
using movie_test::Sides;
namespace fs = std::filesystem;

// Left half red, right half blue (swapped on odd frames), the top-left pixel white.
std::uint32_t Halves(int frame, int x, int y) {
  if (x == 0 && y == 0) return 0xFFFFFF;
  const bool left = x < 160;
  return (left != (frame % 2 == 1)) ? 0xF80000 : 0x0000F8;
}
constexpr sys::u16 kRed = 0xF800, kBlue = 0x001F, kWhite = 0xFFFF;

// Every screen pixel: the frame's inside (240, 180, 560, 420), the old screen outside.
void ExpectScreen(const std::vector<sys::u16>& screen, int frame) {
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool inside = x >= 240 && x < 560 && y >= 180 && y < 420;
      sys::u16 want = kBackground;
      if (inside) {
        const int cx = x - 240, cy = y - 180;
        want = cx == 0 && cy == 0 ? kWhite : ((cx < 160) != (frame % 2 == 1)) ? kRed : kBlue;
      }
      ASSERT_EQ(screen[static_cast<size_t>(y) * 800 + x], want)
          << "frame " << frame << " at " << x << "," << y;
    }
}

TEST_F(Movies, AClipIsShownCentredFrameByFrame) {
  WriteClip("OrloLogo.avi", 320, 240, 3, Halves);
  Movie_Play(0);
  ASSERT_TRUE(Movie_IsPlaying());
  EXPECT_FALSE(Movie_IsRunning());
  EXPECT_EQ(Sides(g_movie.dest), (std::vector<i32>{240, 180, 560, 420}));
  EXPECT_EQ(Sides(g_movie.source), (std::vector<i32>{0, 0, 320, 240}));
  Movie_Start();
  EXPECT_TRUE(Movie_IsRunning());
  ASSERT_TRUE(Movie_Update());
  ExpectScreen(Screen(), 0);
  sys::sleep_ms(100);
  ASSERT_TRUE(Movie_Update());
  ExpectScreen(Screen(), 1);
  EXPECT_TRUE(Fatals().empty());
}

class Movies555 : public Movies {
  const char* PixelFormat() const override { return "555"; }
};

TEST_F(Movies555, AClipIsShownInTheDisplaysFormat) {
  WriteClip("OrloLogo.avi", 320, 240, 1, Halves);
  Movie_Play(0);
  Movie_Start();
  ASSERT_TRUE(Movie_Update());
  const std::vector<sys::u16> screen = Screen();
  EXPECT_EQ(screen[180 * 800 + 240], 0x7FFF);  // white
  EXPECT_EQ(screen[180 * 800 + 241], 0x7C00);  // red
  EXPECT_EQ(screen[419 * 800 + 559], 0x001F);  // blue
  EXPECT_EQ(screen[179 * 800 + 240], kBackground);
}

TEST_F(Movies, ASecondPlayWhileOneIsOpenChangesNothing) {
  WriteClip("OrloLogo.avi", 320, 240, 3, Halves);
  Movie_Play(0);
  ASSERT_TRUE(Movie_IsPlaying());
  sys::MovieFile* file = g_movie.file;
  sys::Surface* surface = g_movie.surface.surface;
  // Clip 5 is not even there: asking for it does not look.
  Movie_Play(5);
  EXPECT_EQ(g_movie.file, file);
  EXPECT_EQ(g_movie.surface.surface, surface);
  EXPECT_EQ(Sides(g_movie.dest), (std::vector<i32>{240, 180, 560, 420}));
  EXPECT_FALSE(Movie_IsRunning());
  EXPECT_EQ(Trace("movie open").size(), 1u);
  EXPECT_TRUE(Fatals().empty());
}

struct Ending {
  const char* name;
  u32 mode;
  bool skip;           // ended by a skip request rather than by the clip's end
  bool checkSkip;      // the request seen by Movie_CheckSkip rather than by the update
  bool stillOpen;      // after the update
  u32 flowMovedOn;     // times the screen flow was moved on
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class MovieEnd : public Movies, public ::testing::WithParamInterface<Ending> {};

TEST_P(MovieEnd, ReleasesInMode26AndMovesTheFlowOnElsewhere) {
  const Ending& e = GetParam();
  WriteClip("night-turn.avi", 320, 240, 2, Halves);
  g_screenMode = e.mode;
  Movie_Play(5);
  Movie_Start();
  ASSERT_TRUE(Movie_Update());
  const u32 before = g_enterFirstModeCount;
  // Without a request the check does nothing.
  Movie_CheckSkip();
  ASSERT_TRUE(Movie_IsPlaying());
  ASSERT_EQ(g_enterFirstModeCount, before);
  if (e.skip) {
    Movie_RequestSkip();
    EXPECT_TRUE(Movie_SkipRequested());
  } else {
    sys::sleep_ms(199);
    ASSERT_TRUE(Movie_Update());  // the last frame is still on
    ASSERT_TRUE(Movie_IsPlaying());
    sys::sleep_ms(1);
  }
  if (e.checkSkip) {
    Movie_CheckSkip();
  } else {
    ASSERT_TRUE(Movie_Update());
  }
  EXPECT_EQ(Movie_IsPlaying(), e.stillOpen);
  EXPECT_EQ(g_screenMode, e.mode);
  EXPECT_EQ(g_enterFirstModeCount - before, e.flowMovedOn);
  if (!e.stillOpen) {
    EXPECT_FALSE(Movie_SkipRequested());
    EXPECT_EQ(g_movie.surface.surface, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, MovieEnd,
                         ::testing::Values(Ending{"EndInMode26", 26, false, false, false, 0},
                                           Ending{"SkipInMode26", 26, true, false, false, 0},
                                           Ending{"CheckedSkipInMode26", 26, true, true, false, 0},
                                           Ending{"EndInMode19", 19, false, false, true, 1},
                                           Ending{"SkipInMode19", 19, true, false, true, 1},
                                           Ending{"CheckedSkipInMode19", 19, true, true, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Damage { Missing, NotAMovie, HeaderOnly, NoDisplay };
struct OpenFailure {
  const char* name;
  Damage damage;  // what is wrong with night-turn.avi, or with the display
  const char* box;
};
void PrintTo(const OpenFailure& f, std::ostream* os) { *os << f.name; }

class MovieOpen : public Movies, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(MovieOpen, FailsFatallyWithItsTextAndLeavesNothingOpen) {
  const fs::path clip = run_.game() / "Videos" / "night-turn.avi";
  WriteClip("OrloLogo.avi", 320, 240, 2, Halves);
  switch (GetParam().damage) {
    case Damage::Missing: break;
    case Damage::NotAMovie: ASSERT_TRUE(tqvm_test::WriteFile(clip, "no movie at all\n")); break;
    case Damage::HeaderOnly: {
      // The file as far as its first picture: the streams are there, no frame is.
      WriteClip("night-turn.avi", 320, 240, 2, Halves);
      const std::string bytes = tqvm_test::ReadFile(clip);
      const size_t pictures = bytes.find("movi");
      ASSERT_NE(pictures, std::string::npos);
      ASSERT_TRUE(tqvm_test::WriteFile(clip, bytes.substr(0, pictures + 20)));
      break;
    }
    case Damage::NoDisplay:
      WriteClip("night-turn.avi", 320, 240, 2, Halves);
      dd_Release();
      break;
  }
  Movie_Play(5);
  EXPECT_EQ(Fatals(), (std::vector<std::string>{GetParam().box}));
  EXPECT_FALSE(Movie_IsPlaying());
  EXPECT_EQ(g_movie.file, nullptr);
  EXPECT_EQ(g_movie.surface.surface, nullptr);
  EXPECT_TRUE(Trace("movie open").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Clips, MovieOpen,
    ::testing::Values(OpenFailure{"Missing", Damage::Missing, "cannot open night-turn.avi"},
                      OpenFailure{"NotAMovie", Damage::NotAMovie, "cannot open night-turn.avi"},
                      OpenFailure{"HeaderOnly", Damage::HeaderOnly, "no first frame"},
                      OpenFailure{"NoDisplay", Damage::NoDisplay, "no display for the movie"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Movies, AClipLargerThanTheScreenShowsItsMiddle) {
  // 1024 x 768 centred on 800 x 600 reaches 112 and 84 past each side.
  WriteClip("Amer-attack.avi", 1024, 768, 1, [](int, int x, int y) -> std::uint32_t {
    if ((x == 112 && y == 84) || (x == 911 && y == 683)) return 0xFFFFFF;
    if (x == 111 || y == 83 || x == 912 || y == 684) return 0xF80000;  // just off the screen
    return 0x0000F8;
  });
  Movie_Play(1);
  ASSERT_TRUE(Movie_IsPlaying());
  EXPECT_EQ(Sides(g_movie.dest), (std::vector<i32>{-112, -84, 912, 684}));
  Movie_Start();
  ASSERT_TRUE(Movie_Update());
  EXPECT_TRUE(Fatals().empty());
  const std::vector<sys::u16> screen = Screen();
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool corner = (x == 0 && y == 0) || (x == 799 && y == 599);
      ASSERT_EQ(screen[static_cast<size_t>(y) * 800 + x], corner ? kWhite : kBlue)
          << x << "," << y;
    }
}

TEST_F(Movies, AStopHoldsTheClipsTime) {
  WriteClip("OrloLogo.avi", 320, 240, 3, Halves);
  Movie_Play(0);
  Movie_Start();
  sys::sleep_ms(50);
  Movie_Stop();
  EXPECT_FALSE(Movie_IsRunning());
  EXPECT_TRUE(Movie_IsPlaying());
  sys::sleep_ms(1000);  // while the program is in the background
  ASSERT_TRUE(Movie_Update());
  ExpectScreen(Screen(), 0);
  Movie_Start();
  sys::sleep_ms(49);
  ASSERT_TRUE(Movie_Update());
  ExpectScreen(Screen(), 0);
  sys::sleep_ms(1);
  ASSERT_TRUE(Movie_Update());
  ExpectScreen(Screen(), 1);
}

TEST_F(Movies, WithoutAudioOutputTheSoundIsReadAtTheClipsPace) {
  tqvm_test::ScopedEnv noAudio("TQVM_AUDIO", "none");
  WriteClip("OrloLogo.avi", 320, 240, 3, Halves);
  Movie_Play(0);
  Movie_Start();
  ASSERT_EQ(g_movie.audio, nullptr);  // no audio output here
  sys::sleep_ms(150);
  ASSERT_TRUE(Movie_Update());
  // 150 ms at 22050 a second: 3307.5 sample frames, the half not yet due.
  EXPECT_EQ(g_movie.soundTaken, 3307);
  Movie_Stop();
  sys::sleep_ms(500);
  ASSERT_TRUE(Movie_Update());  // stopped: the clip's time stands, and so does its sound
  EXPECT_EQ(g_movie.soundTaken, 3307);
}

// With audio output the clip's sound reaches the device as it was written: a square wave
// of +-6000 in both channels, played beside the voices at full volume.
TEST_F(Movies, TheClipsSoundReachesTheAudioOutput) {
  ASSERT_TRUE(sys::audio_open());
  ClipSpec spec;
  spec.width = 32;
  spec.height = 24;
  spec.framesPerSecond = 10;
  spec.frameCount = 10;
  spec.drawFrame = [](int, std::vector<std::uint32_t>* pixels) {
    std::fill(pixels->begin(), pixels->end(), 0x808080u);
  };
  spec.makeSound = [](std::int64_t first, int frames, std::vector<std::int16_t>* samples) {
    for (int i = 0; i < frames; ++i) {
      const std::int16_t v = ((first + i) / 25) % 2 == 0 ? 6000 : -6000;
      (*samples)[static_cast<size_t>(i) * 2] = v;
      (*samples)[static_cast<size_t>(i) * 2 + 1] = v;
    }
  };
  std::string error;
  ASSERT_TRUE(Clip_Write((run_.game() / "Videos" / "OrloLogo.avi").string(), spec, &error)) << error;
  sys::audio_take_capture();
  Movie_Play(0);
  Movie_Start();
  ASSERT_NE(g_movie.audio, nullptr);
  for (int step = 0; step < 30; ++step) {
    sys::sleep_ms(10);
    ASSERT_TRUE(Movie_Update());
  }
  const std::vector<sys::i16> heard = sys::audio_take_capture();
  Movie_Stop();
  sys::audio_close();
  size_t high = 0, low = 0, other = 0;
  for (sys::i16 v : heard) {
    if (v == 6000) ++high;
    else if (v == -6000) ++low;
    else if (v != 0) ++other;
  }
  // 300 ms of a clip whose sound never rests: most of it is heard, and nothing else.
  EXPECT_GT(high + low, heard.size() / 2) << heard.size();
  EXPECT_GT(high, 1000u);
  EXPECT_GT(low, 1000u);
  EXPECT_EQ(other, 0u);
}

}  // namespace
