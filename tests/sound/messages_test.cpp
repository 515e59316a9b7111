// The sound thread's messages: what a waiting stop skips and what it never drops, the
// voice variants, the music's screens, and the device that cannot be made.
#include "sound/sound_fixture.h"

#include "battle/battle.h"
#include "gfx/gfx.h"
#include "view/view.h"

namespace {

using sound_test::SoundTest;

sys::uptr Request(u32 id, i32 bank = -1, u32 musicBank = 0) {
  return reinterpret_cast<sys::uptr>(Snd_NewRequest(id, bank, musicBank, 0, 0));
}

class Messages : public SoundTest {};

// The loop itself, on this thread: everything is queued before it runs, and the quit
// at the end returns it.
TEST_F(Messages, PlayBeforeAStopIsDroppedWhileSetUpIsNot) {
  WriteBanks();
  thread_ = std::make_unique<SoundThread>(false);
  SoundThread& t = *thread_;
  t.Post(SND_MSG_INIT, 0, 0);
  t.Post(SND_MSG_PLAY_CUE, Request(5), 0);
  t.Post(SND_MSG_SUSPEND, 0, 0);
  t.Post(SND_MSG_QUIT, 0, 0);
  EXPECT_EQ(t.Run(), 0u);
  EXPECT_EQ(t.deviceReady, 1u);  // the set-up ran before the stop
  EXPECT_TRUE(Plays().empty());  // and the cue was freed unplayed (no leak)
  EXPECT_EQ(t.GetState(), 2u);
}

TEST_F(Messages, StateSetBeforeAStopIsKept) {
  WriteBanks();
  SoundThread& t = *SetUpThread();
  t.Handle(SND_MSG_MUSIC, Request(0), 1);
  ASSERT_EQ(t.musicOn, 1u);
  t.Post(SND_MSG_MUSIC, Request(0), 0);  // music off: state, not a play
  t.Post(SND_MSG_SUSPEND, 0, 0);
  t.Post(SND_MSG_QUIT, 0, 0);
  t.Run();
  EXPECT_EQ(t.musicOn, 0u);
}

TEST_F(Messages, PlayWithoutAStopWaitingIsPlayed) {
  WriteBanks();
  SoundThread& t = *SetUpThread();
  t.Post(SND_MSG_PLAY_CUE, Request(5), 0);
  t.Post(sys::msg::Quit, 0, 0);  // ends the loop without being a stop that waits
  EXPECT_EQ(t.Run(), 1u);
  EXPECT_EQ(Plays(), std::vector<std::string>{"sound play kind=0 id=5 channel=35 loop=0"});
}

struct Voice {
  const char* name;
  u32 id;
  i32 side;
  u32 russVox;
  const char* played;
};
void PrintTo(const Voice& v, std::ostream* os) { *os << v.name; }

const Voice kVoices[] = {
    {"Id148IsAlways146", 148, 0, 0, "sound play kind=1 id=146 channel=35 loop=0"},
    {"RussVoxSide1From94Is93", 100, 1, 1, "sound play kind=2 id=93 channel=35 loop=0"},
    {"WithoutRussVoxSide1Keeps100", 100, 1, 0, "sound play kind=2 id=100 channel=35 loop=0"},
    {"RussVoxLeavesSide0Alone", 100, 0, 1, "sound play kind=1 id=100 channel=35 loop=0"},
    {"Variant3StartsAtTheId", 6, 0, 0, "sound play kind=1 id=6 channel=35 loop=0"},
};

class Voices : public SoundTest, public ::testing::WithParamInterface<Voice> {};

TEST_P(Voices, PlayedId) {
  const Voice& v = GetParam();
  WriteBanks();
  Settings_Set(SETTING_RUSS_VOX, v.russVox);
  SoundThread& t = *SetUpThread();
  t.Handle(SND_MSG_BATTLE_BANKS, 0, 0);
  t.Handle(SND_MSG_PLAY_VOICE, Request(v.id, v.side), 0);
  EXPECT_EQ(Plays(), std::vector<std::string>{v.played});
}

INSTANTIATE_TEST_SUITE_P(Table, Voices, ::testing::ValuesIn(kVoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Messages, VariantCountersTakeTurns) {
  WriteBanks();
  SoundThread& t = *SetUpThread();
  t.Handle(SND_MSG_BATTLE_BANKS, 0, 0);
  for (int i = 0; i < 4; ++i) t.Handle(SND_MSG_PLAY_VOICE, Request(66, 0), 0);
  // 66 + 0, 1, 2, 0: the fourth is 66 again, which still plays in its channel.
  const std::vector<std::string> expected = {
      "sound play kind=1 id=66 channel=35 loop=0", "sound play kind=1 id=67 channel=34 loop=0",
      "sound play kind=1 id=68 channel=33 loop=0"};
  EXPECT_EQ(Plays(), expected);
}

TEST_F(Messages, MusicOnlyOnItsScreens) {
  WriteBanks();
  SoundThread& t = *SetUpThread();
  g_screenMode = 7;
  Snd_RefreshShared();
  t.Handle(SND_MSG_MUSIC, Request(0), 1);
  EXPECT_EQ(t.musicOn, 0u);
  EXPECT_TRUE(Plays().empty());
  g_screenMode = 1;
  Snd_RefreshShared();
  t.Handle(SND_MSG_MUSIC, Request(0), 1);
  EXPECT_EQ(t.musicOn, 1u);
  EXPECT_EQ(Plays(), std::vector<std::string>{"sound play kind=3 id=0 channel=35 loop=1"});
}

TEST_F(Messages, CueFromTheMusicBank) {
  WriteBanks();
  SoundThread& t = *SetUpThread();
  t.Handle(SND_MSG_PLAY_CUE, Request(4, -1, 1), 0);
  t.Handle(SND_MSG_CUE_LOOP_OR_STOP, Request(7), 1);
  const std::vector<std::string> expected = {"sound play kind=3 id=4 channel=35 loop=0",
                                             "sound play kind=0 id=7 channel=34 loop=1"};
  EXPECT_EQ(Plays(), expected);
  t.Handle(SND_MSG_CUE_LOOP_OR_STOP, Request(7), 0);
  EXPECT_FALSE(Snd_IsPlaying(7, 0));
}

TEST_F(Messages, SoundsOffPlaysNothing) {
  WriteBanks();
  SoundThread& t = *SetUpThread();
  Settings_Set(SETTING_PLAY_SOUNDS, 0);
  Snd_RefreshShared();
  t.Handle(SND_MSG_PLAY_CUE, Request(5), 0);
  EXPECT_TRUE(Plays().empty());
}

// Suspension releases the device; the resume takes it again and plays on.
TEST_F(Messages, SuspendAndResume) {
  WriteBanks();
  SoundThread& t = *SetUpThread();
  t.Handle(SND_MSG_SUSPEND, 0, 0);
  EXPECT_EQ(t.GetState(), 1u);
  EXPECT_FALSE(sys::audio_is_open());
  t.Handle(SND_MSG_PLAY_CUE, Request(5), 0);
  EXPECT_TRUE(Plays().empty());
  t.Handle(SND_MSG_RESUME, 0, 0);
  EXPECT_EQ(t.GetState(), 0u);
  EXPECT_TRUE(sys::audio_is_open());
  t.Handle(SND_MSG_PLAY_CUE, Request(5), 0);
  EXPECT_EQ(Plays().size(), 1u);
}

// No output: the settings go off through the main thread and the thread stays silent.
TEST_F(Messages, NoDeviceIsSilenceNotAnError) {
  WriteBanks();
  tqvm_test::ScopedEnv noAudio("TQVM_AUDIO", "none");
  SoundThread& t = *SetUpThread();
  EXPECT_EQ(t.deviceReady, 0u);
  EXPECT_EQ(t.GetState(), 2u);
  EXPECT_EQ(g_soundDeviceFailed, 1u);
  t.Handle(SND_MSG_RESUME, 0, 0);
  t.Handle(SND_MSG_PLAY_CUE, Request(5), 0);
  EXPECT_TRUE(Plays().empty());
  Settings_Set(SETTING_PLAY_VIDEOS, 1);
  EXPECT_EQ(Settings_Get(SETTING_PLAY_SOUNDS), 1u);  // the main thread writes them
  Snd_HandleThreadReports();
  EXPECT_TRUE(run_.Boxes().empty());
  EXPECT_EQ(Settings_Get(SETTING_PLAY_SOUNDS), 0u);
  EXPECT_EQ(Settings_Get(SETTING_PLAY_MUSIC), 0u);
  EXPECT_EQ(Settings_Get(SETTING_PLAY_VIDEOS), 0u);
}

// A device lost later: PlaySounds, PlayMusic and PlayVideos off, the warning shown, by the
// main thread.
TEST_F(Messages, DeviceLostLaterWarnsAndTurnsSoundOff) {
  WriteBanks();
  Settings_Set(SETTING_PLAY_VIDEOS, 1);
  SoundThread& t = *SetUpThread();
  t.Handle(SND_MSG_SUSPEND, 0, 0);
  {
    tqvm_test::ScopedEnv noAudio("TQVM_AUDIO", "none");
    t.Handle(SND_MSG_RESUME, 0, 0);
  }
  EXPECT_EQ(t.GetState(), 2u);
  EXPECT_EQ(Settings_Get(SETTING_PLAY_SOUNDS), 1u);  // not yet: the main thread writes
  Snd_HandleThreadReports();
  EXPECT_EQ(Settings_Get(SETTING_PLAY_SOUNDS), 0u);
  EXPECT_EQ(Settings_Get(SETTING_PLAY_MUSIC), 0u);
  EXPECT_EQ(Settings_Get(SETTING_PLAY_VIDEOS), 0u);
  const std::vector<report_test::Box> boxes = run_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "No sound device.");
}

TEST_F(Messages, SetSoundsIsWrittenByTheMainThread) {
  WriteBanks();
  SoundThread& t = *SetUpThread();
  Settings_Set(SETTING_PLAY_MUSIC, 0);
  Snd_RefreshShared();
  t.Handle(SND_MSG_SET_SOUNDS, 0, 0);
  EXPECT_EQ(t.GetState(), 1u);  // neither sounds nor music: the device is let go
  EXPECT_FALSE(sys::audio_is_open());
  Settings_Set(SETTING_PLAY_SOUNDS, 1);
  Snd_HandleThreadReports();
  EXPECT_EQ(Settings_Get(SETTING_PLAY_SOUNDS), 0u);
}

TEST(SoundErrorTexts, WordedAsTheSystemHasThem) {
  EXPECT_STREQ(Snd_ErrorText(0), "No Sound Error");
  EXPECT_STREQ(Snd_ErrorText(0x887800A0),
               "Another app has a higher priority level, preventing this call from.");
  EXPECT_STREQ(Snd_ErrorText(0x80004005),
               "An undetermined error occured inside the DSound subsystem.");
  EXPECT_STREQ(Snd_ErrorText(0x88780096), "The buffer memory has been lost, and must be Restored.");
  EXPECT_STREQ(Snd_ErrorText(0x8007000E), "The DSound subsystem couldn't allocate sufficient memory.");
  EXPECT_STREQ(Snd_ErrorText(1), "Unknown Sound Error.");
}

TEST(PrivateCues, OnlyTheListedIdsWithinTheTable) {
  std::vector<u32> listed;
  for (u32 id = 0; id < 400; ++id)
    if (Snd_IsPrivateCue(id)) listed.push_back(id);
  std::vector<u32> expected = {1, 14, 22, 26, 27};
  for (u32 id = 63; id <= 81; ++id) expected.push_back(id);
  for (u32 id = 90; id <= 123; ++id) expected.push_back(id);
  for (u32 id = 137; id <= 165; ++id) expected.push_back(id);
  for (u32 id : {168u, 174u, 175u}) expected.push_back(id);
  EXPECT_EQ(listed, expected);
}

}  // namespace

namespace {

// Ambient sounds: only while the battle clock runs and the last cue is old enough, from
// a point of the map drawn from the C runtime's numbers.
int g_draws[4];
int g_drawAt = 0;
int Drawn() { return g_draws[g_drawAt++ % 4]; }

class Ambient : public Messages {
 protected:
  void SetUp() override {
    Messages::SetUp();
    previous_ = g_soundRandom;
    g_soundRandom = Drawn;
    g_drawAt = 0;
  }
  void TearDown() override {
    g_soundRandom = previous_;
    g_mapImagePort = nullptr;
    g_battleClockOn = 0;
    Messages::TearDown();
  }
  int (*previous_)() = nullptr;
};

TEST_F(Ambient, PlaysOnceTheDelayHasPassed) {
  WriteBanks();
  // 0: the delay at construction (1000 + 0); 40: the ambient draw.
  g_draws[0] = 0;
  g_draws[1] = 40;
  g_draws[2] = 0;
  SoundThread& t = *SetUpThread();
  ASSERT_EQ(t.GetAmbientDelay(), 1000u);
  DrawPort port{};
  port.portRect = sys::Rect{0, 0, 2000, 1600};
  g_mapImagePort = &port;
  g_battleClockOn = 1;
  Snd_RefreshShared();
  sys::sleep_ms(1000);  // not yet: the delay must be passed
  t.Handle(SND_MSG_AMBIENT, 0, 0);
  EXPECT_TRUE(Plays().empty());
  sys::sleep_ms(1);
  t.Handle(SND_MSG_AMBIENT, 0, 0);
  // Sound 84 + 40 mod 15 = 94; the next delay 1000 + 40 mod 5000.
  EXPECT_EQ(Plays(), std::vector<std::string>{"sound play kind=0 id=94 channel=35 loop=0"});
  EXPECT_EQ(t.GetAmbientDelay(), 1040u);
  EXPECT_EQ(t.GetLastCueTime(), sys::millis());
}

TEST_F(Ambient, NothingWithoutTheClockOrTheMap) {
  WriteBanks();
  g_draws[0] = 0;
  SoundThread& t = *SetUpThread();
  sys::sleep_ms(5000);
  g_battleClockOn = 1;
  Snd_RefreshShared();
  t.Handle(SND_MSG_AMBIENT, 0, 0);  // no map image
  DrawPort port{};
  port.portRect = sys::Rect{0, 0, 2000, 1600};
  g_mapImagePort = &port;
  g_battleClockOn = 0;
  Snd_RefreshShared();
  t.Handle(SND_MSG_AMBIENT, 0, 0);
  EXPECT_TRUE(Plays().empty());
}

TEST_F(Ambient, ShortCueHoldsTheAmbienceOff) {
  WriteBanks();
  g_draws[0] = 0;
  g_draws[1] = 7;  // the cue's new delay: 11000 + 7
  SoundThread& t = *SetUpThread();
  sys::sleep_ms(500);
  t.Handle(SND_MSG_PLAY_CUE, Request(72), 0);
  EXPECT_EQ(t.GetLastCueTime(), 500u);
  EXPECT_EQ(t.GetAmbientDelay(), 11007u);
  t.Handle(SND_MSG_PLAY_CUE, Request(73), 0);  // from 73 on a cue is no short cue
  EXPECT_EQ(t.GetAmbientDelay(), 11007u);
}

TEST_F(Messages, VoiceBankMessageReloadsTheChosenBank) {
  WriteBanks();
  SoundThread& t = *SetUpThread();
  t.Handle(SND_MSG_BATTLE_BANKS, 0, 0);
  Settings_Set(SETTING_RUSS_VOX, 1);
  Snd_RefreshShared();
  t.Handle(SND_MSG_VOICE_BANK, 0, 1);
  t.Handle(SND_MSG_VOICE_BANK, 0, 0);
  const std::vector<std::string> expected = {
      "sound bank Sound.sfx",  "sound bank Music.sfx",  "sound bank ERusVox.sfx",
      "sound bank EGerVox.sfx", "sound bank RRusVox.sfx", "sound bank ERusVox.sfx"};
  EXPECT_EQ(run_.TraceLines("sound bank "), expected);
  EXPECT_EQ(g_soundBanks[3], nullptr);  // no music in a battle
}

// The start-up probe on the main thread: the device made there serves the thread, and
// a machine without one is told at once, from the main thread.
TEST_F(Messages, ProbeMakesTheDeviceTheThreadSetsUp) {
  WriteBanks();
  EXPECT_FALSE(Snd_InitDirectSound(1));
  EXPECT_TRUE(sys::audio_is_open());
  SoundThread& t = *SetUpThread();
  EXPECT_EQ(t.deviceReady, 1u);
  EXPECT_EQ(run_.TraceLines("sound bank ").size(), 2u);
}

TEST_F(Messages, ProbeWithoutDeviceKeepsSoundOffForTheRun) {
  WriteBanks();
  {
    tqvm_test::ScopedEnv noAudio("TQVM_AUDIO", "none");
    EXPECT_FALSE(Snd_InitDirectSound(1));
  }
  EXPECT_EQ(Settings_Get(SETTING_PLAY_SOUNDS), 0u);  // at once, on this thread
  SoundThread& t = *SetUpThread();  // a device would be there now
  EXPECT_EQ(t.deviceReady, 0u);
  EXPECT_FALSE(sys::audio_is_open());
}

}  // namespace
