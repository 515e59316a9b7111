// The 36 play channels: which channel a request takes, and the bank entries that are
// refused before anything plays.
#include "sound/sound_fixture.h"

namespace {

using sound_test::SoundTest;
using sfx_test::Sound;

// Checks channel allocation and bank validation by writing small sound banks to disk, setting the
// sound thread up on them and playing by kind and id. Start puts the test's own effects in
// Sound.sfx, Snd_PlayInChannel makes the request, and the result is read from the global channel
// table, the play trace or one mixed frame. Constant-level sounds let a single sample identify
// what is playing. The BadEntries cases damage one entry beside a good one, while the BadBanks
// cases spoil the whole file and follow the error to the main thread's message box.
u32 ChannelsHolding(u32 id, u32 kind) {
  u32 n = 0;
  for (u32 c = 0; c < kSoundChannels; ++c) n += Snd_ChannelHolds(c, id, kind) ? 1 : 0;
  return n;
}

// Returns the lowest matching channel, or -1 when none holds the sound. Callers that use the
// result as an index first assert that the sound is held.
i32 FirstChannelHolding(u32 id, u32 kind) {
  for (u32 c = 0; c < kSoundChannels; ++c)
    if (Snd_ChannelHolds(c, id, kind)) return static_cast<i32>(c);
  return -1;
}

// A sound whose every sample is `value`, so the mix shows which one plays.
Sound Level(i16 value, u32 frames = 4000) {
  Sound s;
  s.format = sfx_test::Pcm(1, 22050, 16);
  for (u32 i = 0; i < frames; ++i) {
    // Samples are stored low byte first: 600 is 0x0258, so 0x58 is pushed before 0x02. The cast to
    // u16 keeps a negative value's bit pattern.
    s.data.push_back(static_cast<u8>(static_cast<u16>(value) & 0xFF));
    s.data.push_back(static_cast<u8>(static_cast<u16>(value) >> 8));
  }
  return s;
}

class Channels : public SoundTest {
 protected:
  // Effects of `count` long sounds; the other banks as a test installation has them.
  void Start(std::vector<Sound> effects) {
    ASSERT_TRUE(sfx_test::WriteBank(LocalFx() / "Sound.sfx", effects));
    WriteBanks();
    SetUpThread();
    ASSERT_EQ(thread_->deviceReady, 1u);
  }
  std::vector<Sound> Levels(u32 count) {
    std::vector<Sound> sounds;
    // Id i gets level 100 x (i + 1), so id 5 is heard as 600 and id 39 as 4000.
    for (u32 i = 0; i < count; ++i) sounds.push_back(Level(static_cast<i16>(100 * (i + 1))));
    return sounds;
  }
  // The left sample of the next mixed frame.
  i16 Heard() {
    // One mixed frame is a left and a right sample, so the array needs two entries for a frame
    // count of 1.
    i16 frame[2] = {};
    sys::audio_mix(frame, 1);
    return frame[0];
  }
};

TEST_F(Channels, OverlappingEffectSharesTheBuffer) {
  Start(Levels(40));
  Snd_PlayInChannel(0, 5, nullptr, false);
  Snd_PlayInChannel(0, 5, nullptr, false);
  ASSERT_EQ(ChannelsHolding(5, 0), 2u);
  const i32 first = FirstChannelHolding(5, 0);
  i32 second = -1;
  // The search begins after the first match, so the two indexes compared below are different
  // channels.
  for (u32 c = static_cast<u32>(first) + 1; c < kSoundChannels; ++c)
    if (Snd_ChannelHolds(c, 5, 0)) second = static_cast<i32>(c);
  EXPECT_TRUE(sys::audio_buffer_shares(g_soundChannels[first].buffer,
                                       g_soundChannels[second].buffer));
  EXPECT_TRUE(Snd_ChannelIsPlaying(static_cast<u32>(first)));
  EXPECT_TRUE(Snd_ChannelIsPlaying(static_cast<u32>(second)));
  EXPECT_EQ(g_soundChannels[first].shared, 1);
  EXPECT_EQ(g_soundChannels[second].shared, 1);
}

TEST_F(Channels, PlayingMusicOrLoopIsNotStartedTwice) {
  Start(Levels(40));
  Snd_PlayInChannel(3, 0, nullptr, true);
  Snd_PlayInChannel(3, 0, nullptr, true);
  EXPECT_EQ(ChannelsHolding(0, 3), 1u);
  Snd_PlayInChannel(0, 9, nullptr, true);
  Snd_PlayInChannel(0, 9, nullptr, true);
  EXPECT_EQ(ChannelsHolding(9, 0), 1u);
  EXPECT_EQ(Plays().size(), 2u);
}

TEST_F(Channels, IdleChannelOfTheSameSoundIsReplayedWithNewParams) {
  Start(Levels(40));
  // Volume is in hundredths of a decibel: -600 is 6 dB down, a factor of about 0.501, which the
  // level of id 5 makes visible.
  const SoundParams quiet{0, -600, 22050};
  Snd_PlayInChannel(0, 5, nullptr, false);
  // Stopping leaves the sound in its channel, idle. The next play therefore finds it there and the
  // count stays at 1 instead of growing to 2.
  Snd_StopSound(0, 5);
  Snd_PlayInChannel(0, 5, &quiet, false);
  EXPECT_EQ(ChannelsHolding(5, 0), 1u);
  // 600 x 10^(-600/2000) = 300.7
  EXPECT_EQ(Heard(), 301);
}

TEST_F(Channels, AllPlayingDropsTheNewSoundAndAnIdleOneIsReused) {
  Start(Levels(40));
  // Distinct ids keep the requests from sharing a channel, so ids 0 to 35 fill the 36 channels.
  for (u32 id = 0; id < kSoundChannels; ++id) Snd_PlayInChannel(0, id, nullptr, false);
  for (u32 id = 0; id < kSoundChannels; ++id) ASSERT_EQ(ChannelsHolding(id, 0), 1u) << id;
  // Id 36 is valid in a bank of 40, so a full channel table is what refuses it here; the same
  // request succeeds below once id 7 is idle.
  Snd_PlayInChannel(0, 36, nullptr, false);
  EXPECT_EQ(ChannelsHolding(36, 0), 0u);

  const i32 idle = FirstChannelHolding(7, 0);
  Snd_StopSound(0, 7);
  Snd_PlayInChannel(0, 36, nullptr, false);
  EXPECT_EQ(FirstChannelHolding(36, 0), idle);
  EXPECT_EQ(ChannelsHolding(7, 0), 0u);
  EXPECT_TRUE(Snd_ChannelIsPlaying(static_cast<u32>(idle)));
}

// The upper bound on ids is inclusive: with three sounds, id 3 plays the one at index 2, level
// 300, while id 4 is refused.
TEST_F(Channels, IdEqualToTheCountPlaysTheLastSound) {
  Start(Levels(3));
  Snd_PlayInChannel(0, 3, nullptr, false);
  EXPECT_EQ(Heard(), 300);
  // Without this release the level of 300 would still be in the mix, and the silence expected
  // below would not show that id 4 was refused.
  Snd_ReleaseAllChannels();
  Snd_PlayInChannel(0, 4, nullptr, false);
  EXPECT_EQ(ChannelsHolding(4, 0), 0u);
  EXPECT_EQ(Heard(), 0);
}

TEST_F(Channels, CueForABankThatIsNotMappedIsIgnored) {
  Start(Levels(3));
  ASSERT_EQ(g_soundBanks[1], nullptr);  // the voice banks come with a battle
  Snd_PlayInChannel(1, 0, nullptr, false);
  EXPECT_TRUE(Plays().empty());
}

struct BadEntry {
  const char* name;
  Sound sound;
};
void PrintTo(const BadEntry& b, std::ostream* os) { *os << b.name; }

// Replaces the format alone; the data stays 4000 mono 16-bit samples, so the format fields are
// what the entry is refused for.
Sound WithFormat(SfxWaveFormat format) {
  Sound s = Level(1000);
  s.format = format;
  return s;
}
// The sound has 200 bytes of data, but its entry states the given place. Against a file of 472
// bytes, 272 + 202 = 474 is too far, and 0xFFFFFFF0 + 272 wraps to 256 in 32 bits, which a plain
// check of the sum would accept.
Sound Placed(u32 length, u32 offset) {
  Sound s = Level(1000, 100);
  s.rawPlace = true;
  s.length = length;
  s.offset = offset;
  return s;
}

// The bank of one good sound (id 0) and the bad one (id 1): its file is
// 16 + 2 x 28 + 200 + 200 = 472 bytes, sound 1's data at 272 (when it has its own).
const BadEntry kBadEntries[] = {
    {"NotPcm", WithFormat({3, 1, 22050, 88200, 4, 32, 0})},
    {"TwentyFourBits", WithFormat({1, 1, 22050, 66150, 3, 24, 0})},
    {"ThreeChannels", WithFormat({1, 3, 22050, 132300, 6, 16, 0})},
    {"BlockNotTheFrame", WithFormat({1, 2, 22050, 88200, 2, 16, 0})},
    {"NoRate", WithFormat({1, 1, 0, 0, 2, 16, 0})},
    {"OffsetPastTheEnd", Placed(2, 473)},
    {"LengthPastTheEnd", Placed(202, 272)},
    {"LengthWrapsAround", Placed(0xFFFFFFF0u, 272)},
    {"LessThanAFrame", Placed(1, 272)},
};

// Channels already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class BadEntries : public Channels, public ::testing::WithParamInterface<BadEntry> {};

TEST_P(BadEntries, PlayNothing) {
  Start({Level(500, 100), GetParam().sound});
  Snd_PlayInChannel(0, 1, nullptr, false);
  EXPECT_EQ(ChannelsHolding(1, 0), 0u);
  EXPECT_TRUE(Plays().empty());
  Snd_PlayInChannel(0, 0, nullptr, false);  // the bank itself is fine
  EXPECT_EQ(Heard(), 500);
}

INSTANTIATE_TEST_SUITE_P(Table, BadEntries, ::testing::ValuesIn(kBadEntries),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of LengthPastTheEnd: 272 + 200 = 472 is exactly the file size, so data may reach
// the end but not pass it.
TEST_F(Channels, EntryAtTheVeryEndPlays) {
  Start({Level(500, 100), Placed(200, 272)});
  Snd_PlayInChannel(0, 1, nullptr, false);
  EXPECT_EQ(ChannelsHolding(1, 0), 1u);
}

// Id 0 equals the count here, the case that otherwise plays the last sound, but an empty bank has
// no last sound to fall back on.
TEST_F(Channels, EmptyBankPlaysNothing) {
  Start({});
  ASSERT_NE(g_soundBanks[0], nullptr);
  EXPECT_EQ(g_soundBanks[0]->GetCount(), 0u);
  Snd_PlayInChannel(0, 0, nullptr, false);
  EXPECT_TRUE(Plays().empty());
}

// A bank that cannot be used is fatal, shown by the main thread with its text.
struct BadBank {
  const char* name;
  std::vector<u8> bytes;  // empty: no file at all
  // Decides whether the file exists. Empty bytes with true make a file of zero bytes, which has a
  // different error text from a missing one.
  bool write;
  const char* text;
};
void PrintTo(const BadBank& b, std::ostream* os) { *os << b.name; }

std::vector<u8> DirectoryPastTheEnd() {
  std::vector<u8> bytes = sfx_test::BankBytes({Level(1, 10)});
  bytes[0] = 3;  // three entries claimed, one there: 16 + 84 > 16 + 28 + 20
  return bytes;
}

const BadBank kBadBanks[] = {
    {"Missing", {}, false, "Bank missing."},
    {"EmptyFile", {}, true, "Bank not mapped."},
    {"ShorterThanItsHeader", {1, 0, 0}, true, "Bank not read."},
    {"DirectoryPastTheEnd", DirectoryPastTheEnd(), true, "Bank not read."},
};

class BadBanks : public SoundTest, public ::testing::WithParamInterface<BadBank> {};

TEST_P(BadBanks, AreFatalOnTheMainThread) {
  const BadBank& b = GetParam();
  if (b.write) {
    ASSERT_TRUE(sfx_test::WriteBank(LocalFx() / "Sound.sfx", b.bytes));
  }
  WriteBanks();
  // WriteBanks supplies a Sound.sfx of its own, so the file has to be removed after that call and
  // before the set-up looks for it.
  if (!b.write) std::filesystem::remove(LocalFx() / "Sound.sfx");
  SoundThread& t = *SetUpThread();
  EXPECT_EQ(g_soundBanks[0], nullptr);
  EXPECT_TRUE(run_.Boxes().empty());  // nothing shown from the sound thread itself
  t.Handle(SND_MSG_PLAY_CUE, reinterpret_cast<sys::uptr>(Snd_NewRequest(0, -1, 0, 0, 0)), 0);
  EXPECT_TRUE(Plays().empty());
  Snd_HandleThreadReports();
  const std::vector<report_test::Box> boxes = run_.Boxes();
  // Exactly one box: the cue handled after the failed load adds no second report.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, b.text);
}

INSTANTIATE_TEST_SUITE_P(Table, BadBanks, ::testing::ValuesIn(kBadBanks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
