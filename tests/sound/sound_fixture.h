// The sound engine in this process: a temporary installation with the sound texts and
// banks in LocalFX, the headless back end with its virtual audio device, the engine's
// state cleared, and a sound thread that queues without running (the test hands it
// its messages).
#pragma once

#include "app/errors_fixture.h"
#include "front/front.h"
#include "sound/sfx_fixture.h"
#include "sound/sound_local.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sound_test {

inline const char kLibrary[] = R"({
  "version": "1.0.0.1",
  "strings": {
    "30014": "Test Notice",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing",
    "30239": "The settings file cannot be written.",
    "30628": "Test Error",
    "30371": "No sound device.",
    "30372": "No sound system.",
    "30373": "libsound",
    "30652": "Bank missing.",
    "30750": "Bank not mapped.",
    "30751": "Bank not read."
  },
  "dialogs": {},
  "accelerators": {}
})";

inline void ResetEngine() {
  Snd_ReleaseAllChannels();
  for (SoundBank*& bank : g_soundBanks) {
    delete bank;
    bank = nullptr;
  }
  sys::audio_close();
  g_soundDeviceFailed = 0;
  g_soundProbed = 0;
  g_soundFatal = 0;
  g_voiceVariant2 = 0;
  g_voiceVariant3 = 0;
  sys::audio_take_capture();
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.Start("", kLibrary));
    ResetEngine();
    Settings_Set(SETTING_PLAY_SOUNDS, 1);
    Settings_Set(SETTING_PLAY_MUSIC, 1);
    Settings_Set(SETTING_VOICE_CUES, 1);
    Settings_Set(SETTING_VOLUME, 0);
    Settings_Set(SETTING_RUSS_VOX, 0);
    g_screenMode = 1;
  }
  void TearDown() override {
    g_soundThread = nullptr;
    thread_.reset();
    ResetEngine();
    // Reports a test left behind go nowhere.
    g_shutdownStarted = 1;
    Snd_HandleThreadReports();
  }

  std::filesystem::path LocalFx() const { return run_.game() / "LocalFX"; }

  // Banks of `count` sounds (tones of 1000 frames) for every kind.
  void WriteBanks(size_t count = 180) {
    ASSERT_TRUE(sfx_test::WriteStartBanks(LocalFx(), count));
  }

  // A sound thread that is set up (1028) and running, as g_soundThread.
  SoundThread* SetUpThread() {
    thread_ = std::make_unique<SoundThread>(false);
    g_soundThread = thread_.get();
    thread_->Handle(SND_MSG_INIT, 0, 0);
    return thread_.get();
  }

  // The "sound play" lines of the trace so far.
  std::vector<std::string> Plays() const { return run_.TraceLines("sound play "); }

  report_test::GameRun run_;
  std::unique_ptr<SoundThread> thread_;
};

}  // namespace sound_test
