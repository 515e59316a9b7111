// Pan and volume from a map position, and what the side cues post.
#include "sound/sound_fixture.h"

#include "gfx/gfx.h"
#include "view/view.h"

#include <ostream>

namespace {

using sound_test::SoundTest;

// Checks how a map position becomes pan and volume, then what the cue functions post with those
// values. ListenerPoints calls ComputePanVolume directly on a table of points. SideCues goes
// through Snd_PlaySideAt and Snd_PlayAt and takes the requests from the queue of a sound thread
// that is not running. Both depend on g_mapImagePort pointing at a port owned by the fixture, so
// it is set before the listener is built and cleared in TearDown.
struct Point {
  const char* name;
  i32 x, y;
  // At the same point this takes the expected volume from -111 to -122, about a tenth further
  // down, and leaves the pan at 4444.
  bool quieter;
  // Offsets count from the edge of a central band, 100 across and 300 down: x = 1300 is 900 from
  // the centre, so 800 enters the pan. Sideways distance also lowers the volume, by a fortieth of
  // the pan.
  i32 pan, volume;
};
void PrintTo(const Point& p, std::ostream* os) { *os << p.name; }

// View (0, 0, 800, 600): centre (400, 300); map image 2000 x 1600: scales 1800 and 1400.
const Point kPoints[] = {
    {"Centre", 400, 300, false, 0, 0},
    {"HundredRightStillCentred", 500, 300, false, 0, 0},
    {"ThreeHundredBelowStillFull", 400, 600, false, 0, 0},
    // 800 / 1800 x 10000 = 4444; 4444 / 40 = 111.
    {"FarRight", 1300, 300, false, 4444, -111},
    {"FarRightQuieter", 1300, 300, true, 4444, -122},
    {"FarLeft", -500, 300, false, -4444, -111},
    // 50 / 1400 x -10000 = -357.
    {"FiftyPastTheBand", 400, 650, false, 0, -357},
    // 400 / 1400 x -10000 = -2857, raised to -1800.
    {"FarBelowRaised", 400, 1000, false, 0, -1800},
    {"NoPosition", -1, 650, false, 0, 0},
};

class ListenerPoints : public ::testing::TestWithParam<Point> {
 protected:
  void SetUp() override {
    port_.portRect = sys::Rect{0, 0, 2000, 1600};
    g_mapImagePort = &port_;
  }
  // The port is a member of the fixture, so the global pointer must not outlive the test.
  void TearDown() override { g_mapImagePort = nullptr; }
  DrawPort port_{};
};

TEST_P(ListenerPoints, PanAndVolume) {
  const Point& p = GetParam();
  SoundListener listener(sys::Rect{0, 0, 800, 600});
  // No row expects 99, and the frequency starts at 0 for the same reason: an output left unwritten
  // fails the comparison.
  i32 pan = 99, volume = 99;
  u32 frequency = 0;
  listener.ComputePanVolume(&pan, &volume, &frequency, p.x, p.y, p.quieter);
  EXPECT_EQ(pan, p.pan);
  EXPECT_EQ(volume, p.volume);
  EXPECT_EQ(frequency, 22050u);
}

INSTANTIATE_TEST_SUITE_P(Table, ListenerPoints, ::testing::ValuesIn(kPoints),
                         [](const auto& info) { return std::string(info.param.name); });

// With a map image this point would be panned right and lowered; without one there is no scale to
// divide by, and the outputs are still written.
TEST(Listener, WithoutTheMapImageEveryPointIsCentred) {
  g_mapImagePort = nullptr;
  SoundListener listener(sys::Rect{0, 0, 800, 600});
  i32 pan = 99, volume = 99;
  u32 frequency = 0;
  listener.ComputePanVolume(&pan, &volume, &frequency, 1300, 1000, false);
  EXPECT_EQ(pan, 0);
  EXPECT_EQ(volume, 0);
}

// What a side cue at a point posts: the listener's volume lowered by 400 (at least 400
// below full), never below -1800.
class SideCues : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    port_.portRect = sys::Rect{0, 0, 2000, 1600};
    g_mapImagePort = &port_;
    listener_ = std::make_unique<SoundListener>(sys::Rect{0, 0, 800, 600});
    g_soundListener = listener_.get();
    gameState_.battleRealTime = 1;
    gameState_.localPlayer = 0;
    g_gameState = &gameState_;
    // False keeps the thread from running its loop, so posted messages stay queued for the test to
    // take. State 0 on the next line is the one in which cues are accepted.
    thread_ = std::make_unique<SoundThread>(false);
    thread_->SetState(0);
    g_soundThread = thread_.get();
  }
  void TearDown() override {
    // Requests still queued are the test's to free.
    sys::ThreadMessage m;
    // Drained before the base class tears down, while the thread that owns the queue still exists.
    while (sys::queue_take(thread_->queue, &m))
      delete reinterpret_cast<SoundRequest*>(m.wparam);
    g_gameState = nullptr;
    g_soundListener = nullptr;
    g_mapImagePort = nullptr;
    SoundTest::TearDown();
  }
  // The volume of the one voice cue posted; 1 when none or another message came.
  i32 PostedVolume() {
    sys::ThreadMessage m;
    if (!sys::queue_take(thread_->queue, &m) || m.message != SND_MSG_PLAY_VOICE) return 1;
    auto* request = reinterpret_cast<SoundRequest*>(m.wparam);
    const i32 volume = request->volume;
    delete request;
    return sys::queue_length(thread_->queue) == 0 ? volume : 1;
  }
  DrawPort port_{};
  std::unique_ptr<SoundListener> listener_;
  GameState gameState_{};
};

// A computed -200 gives -400, not -600, because the result is merely held at least 400 below full
// there. At -500 the full 400 is subtracted, giving -900, and -1800 - 400 = -2200 is raised to the
// floor.
TEST_F(SideCues, VolumeIsLoweredBeforePosting) {
  Snd_PlaySideAt(2, 0, 400, 300);  // computed 0
  EXPECT_EQ(PostedVolume(), -400);
  Snd_PlaySideAt(2, 0, 400, 628);  // 28 / 1400 x -10000 = -200
  EXPECT_EQ(PostedVolume(), -400);
  Snd_PlaySideAt(2, 0, 400, 670);  // 70 / 1400 x -10000 = -500
  EXPECT_EQ(PostedVolume(), -900);
  Snd_PlaySideAt(2, 0, 400, 1000);  // -1800 - 400, raised again
  EXPECT_EQ(PostedVolume(), -1800);
}

// Snd_PlayAt posts the listener's volume as computed: -111, without the 400 that a side cue loses.
TEST_F(SideCues, PositionalCueCarriesTheListenersValues) {
  Snd_PlayAt(5, 1300, 300);
  sys::ThreadMessage m;
  ASSERT_TRUE(sys::queue_take(thread_->queue, &m));
  EXPECT_EQ(m.message, static_cast<u32>(SND_MSG_PLAY_CUE));
  auto* request = reinterpret_cast<SoundRequest*>(m.wparam);
  EXPECT_EQ(request->soundId, 5u);
  EXPECT_EQ(request->bank, -1);
  EXPECT_EQ(request->musicBank, 0u);
  EXPECT_EQ(request->pan, 4444);
  EXPECT_EQ(request->volume, -111);
  delete request;
}

// Id 1 is a private cue, so side 1 is refused while the local player is 0, and the same cue for
// side 0 goes through. The other side cue tests use id 2, which is not private.
TEST_F(SideCues, PrivateCueOfAnotherPlayerIsNotPosted) {
  Snd_PlaySideAt(1, 1, 400, 300);
  EXPECT_EQ(sys::queue_length(thread_->queue), 0);
  Snd_PlaySideAt(1, 0, 400, 300);
  EXPECT_EQ(PostedVolume(), -400);
}

TEST_F(SideCues, NothingIsPostedOutsideRealTimeOrWhileSuspended) {
  gameState_.battleRealTime = 0;
  Snd_PlaySideAt(2, 0, 400, 300);
  EXPECT_EQ(sys::queue_length(thread_->queue), 0);
  // Real time is restored first, so the suspended state is the one thing left to hold the next
  // cues back. The plain cue shows that this check is not limited to side cues.
  gameState_.battleRealTime = 1;
  thread_->SetState(1);
  Snd_PlaySideAt(2, 0, 400, 300);
  Snd_PlayCue(3);
  EXPECT_EQ(sys::queue_length(thread_->queue), 0);
}

}  // namespace
