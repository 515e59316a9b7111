// The sound thread running on its own: a cue posted to it is heard from the next device
// buffer, on the virtual device and through SDL's real output path (its disk driver).
#include "sound/sound_fixture.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using sound_test::SoundTest;

// Waits (in real time, bounded) until the sound thread holds `voices` voices.
bool WaitForVoices(int voices) {
  for (int i = 0; i < 500; ++i) {
    if (sys::audio_voices_in_use() == voices) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

class RunningThread : public SoundTest {
 protected:
  void StartThread() {
    WriteBanks();
    ASSERT_TRUE(sfx_test::WriteBank(LocalFx() / "Sound.sfx",
                                    std::vector<sfx_test::Sound>(8, sfx_test::Tone(1000, 0.5, 22050))));
    thread_ = std::make_unique<SoundThread>();
    g_soundThread = thread_.get();
    ASSERT_EQ(thread_->GetState(), 0u);  // set up before the constructor returned
  }
  void TearDown() override {
    g_soundThread = nullptr;
    thread_.reset();  // stops the thread
    SoundTest::TearDown();
  }
};

TEST_F(RunningThread, CueStartsInTheNextBufferFilled) {
  StartThread();
  sys::audio_take_capture();
  Snd_PlayCue(3);
  ASSERT_TRUE(WaitForVoices(1));
  sys::sleep_ms(24);  // one device buffer of 512 frames and a little
  const std::vector<i16> heard = sys::audio_take_capture();
  ASSERT_GE(heard.size(), 512u * 2);
  // The tone's second frame: sin(2 pi 1000 / 22050) x 0.5 x 32767 = 0.28111 x 16383.5 = 4606.
  EXPECT_EQ(heard[0], 0);
  EXPECT_NEAR(heard[2], 4606, 1);
}

TEST_F(RunningThread, StopWaitsForTheThreadAndFreesItsDevice) {
  StartThread();
  Snd_PlayCue(3);
  ASSERT_TRUE(WaitForVoices(1));
  g_soundThread = nullptr;
  thread_.reset();
  EXPECT_FALSE(sys::audio_is_open());
  EXPECT_EQ(sys::audio_voices_in_use(), 0);
  EXPECT_EQ(run_.TraceLines("sound thread stopped").size(), 1u);
}

TEST_F(RunningThread, CueReachesSdlOutput) {
  const std::filesystem::path out = run_.root() / "output.raw";
  tqvm_test::ScopedEnv audio("TQVM_AUDIO", "sdl");
  tqvm_test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  tqvm_test::ScopedEnv file("SDL_DISKAUDIOFILE", out.c_str());
  StartThread();
  Snd_PlayCue(3);
  ASSERT_TRUE(WaitForVoices(1));
  // The disk driver writes in real time: a tenth of a second is a few buffers.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  g_soundThread = nullptr;
  thread_.reset();
  std::ifstream in(out, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 512u * 4);
  int loud = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto sample = static_cast<i16>(static_cast<u8>(bytes[i]) | static_cast<u8>(bytes[i + 1]) << 8);
    if (sample > 4000 || sample < -4000) ++loud;
  }
  EXPECT_GT(loud, 100);
}

}  // namespace
