// The software mixer and the virtual device: levels in hundredths of a decibel, pan,
// conversion of other formats, shared buffers, the voice limit and streams.
#include "headless_fixture.h"
#include "support/scoped_env.h"

#include <cmath>
#include <vector>

namespace {

using sys::i16;
using sys::u8;

// The tests feed generated samples through the mixer and judge the interleaved left and right
// 16-bit output, by RMS level where gain matters and by exact value where position matters. The
// AudioMixer tests pull frames themselves with audio_mix, so no time passes in them. The
// VirtualDevice tests open the device, move the clock with sleep_ms and collect what was played.
// Voices come from one limited pool shared by the whole process, so a test has to release what it
// creates or later counts go wrong.
constexpr double kPi = 3.14159265358979323846;

// Gives mono little-endian samples with a peak of amplitude * 32767, so the RMS over whole periods
// is that peak divided by the square root of 2.
std::vector<u8> Tone16(double hz, u32 frames, u32 rate, double amplitude = 1.0) {
  std::vector<u8> bytes;
  for (u32 i = 0; i < frames; ++i) {
    const auto v = static_cast<i16>(std::lround(std::sin(2 * kPi * hz * i / rate) * amplitude * 32767));
    // The cast to unsigned comes before the split so that a negative sample keeps its bit pattern:
    // -2 is 0xFFFE and goes out as FE, FF.
    bytes.push_back(static_cast<u8>(static_cast<sys::u16>(v) & 0xFF));
    bytes.push_back(static_cast<u8>(static_cast<sys::u16>(v) >> 8));
  }
  return bytes;
}

// The format tag is left at its default, which the mixer must accept. A block is one frame: 1
// channel * 16 bits = 2 bytes.
sys::AudioFormat Mono16(u32 rate = 22050) {
  sys::AudioFormat f;
  f.channels = 1;
  f.samples_per_sec = rate;
  f.block_align = 2;
  f.bits_per_sample = 16;
  return f;
}

struct Levels {
  double left = 0, right = 0;  // RMS of each side
};

// Needs at least one frame, as the sums are divided by the frame count. Silence mixed after a
// voice ends would lower the result, so callers measure just the stretch that sounds.
Levels Rms(const std::vector<i16>& mix) {
  Levels l;
  const size_t frames = mix.size() / 2;
  for (size_t i = 0; i < frames; ++i) {
    l.left += static_cast<double>(mix[i * 2]) * mix[i * 2];
    l.right += static_cast<double>(mix[i * 2 + 1]) * mix[i * 2 + 1];
  }
  l.left = std::sqrt(l.left / frames);
  l.right = std::sqrt(l.right / frames);
  return l;
}

// One second of a voice at a volume and pan, mixed alone.
Levels Second(i32 volume, i32 pan) {
  // 22050 frames at 22050 Hz hold exactly 1000 periods, so no partial period disturbs the RMS.
  const std::vector<u8> tone = Tone16(1000, 22050, 22050);
  sys::AudioBuffer* b = sys::audio_buffer_create(Mono16(), tone.data(), static_cast<u32>(tone.size()));
  // An EXPECT, because the fatal ASSERT forms return without a value and cannot be used in a
  // function that returns Levels.
  EXPECT_NE(b, nullptr);
  sys::audio_buffer_set_volume(b, volume);
  sys::audio_buffer_set_pan(b, pan);
  sys::audio_buffer_play(b, false);
  // Two samples a frame, and exactly as many frames as the tone has: the voice must finish within
  // this one mix.
  std::vector<i16> mix(22050 * 2);
  sys::audio_mix(mix.data(), 22050);
  EXPECT_FALSE(sys::audio_buffer_playing(b));  // a one-shot ends with its samples
  sys::audio_buffer_release(b);
  return Rms(mix);
}

TEST(AudioMixer, VolumeIsHundredthsOfADecibel) {
  const Levels full = Second(0, 0);
  // A full-scale sine: 32767 / sqrt(2).
  EXPECT_NEAR(full.left, 23169.8, 23169.8 * 0.01);
  // A centred pan takes nothing off either side.
  EXPECT_NEAR(full.right, full.left, 1.0);
  const Levels lower = Second(-600, 0);
  // -600 is -6 dB. Dividing by 2000 covers both the hundredths and the 20 of the amplitude
  // formula: 10^-0.3 = 0.501.
  EXPECT_NEAR(lower.left / full.left, std::pow(10.0, -600.0 / 2000.0), 0.501 * 0.01);
  EXPECT_NEAR(lower.right / full.right, 0.501, 0.501 * 0.01);
}

TEST(AudioMixer, PanLowersTheOtherSide) {
  const Levels full = Second(0, 0);
  // 10000 takes 100 dB off the left. The limit below is 23170 * 10^-4.5, about 0.73, so even a
  // steady output of 1 would fail.
  const Levels right = Second(0, 10000);
  EXPECT_NEAR(right.right, full.right, 1.0);
  // Silent within -90 dB of the full level.
  EXPECT_LE(right.left, full.left * std::pow(10.0, -90.0 / 20.0));
  // The sign picks the side that is lowered and the other keeps its level: 2000 is 20 dB, a factor
  // of 0.1.
  const Levels left = Second(0, -2000);  // 20 dB off the right
  EXPECT_NEAR(left.left, full.left, 1.0);
  EXPECT_NEAR(left.right / full.right, 0.1, 0.001);
}

TEST(AudioMixer, OtherRatesAndDepthsAreConverted) {
  // 5512 frames at 11025 Hz in 8-bit stereo, +64 on the left and -64 on the right, last
  // 11024 frames at the output's rate.
  std::vector<u8> bytes;
  for (int i = 0; i < 5512; ++i) {
    // 8-bit samples are unsigned with silence at 128, so 192 becomes (192 - 128) * 256 = 16384 and
    // 64 becomes -16384.
    bytes.push_back(128 + 64);
    bytes.push_back(128 - 64);
  }
  sys::AudioFormat f;
  f.channels = 2;
  f.samples_per_sec = 11025;
  f.block_align = 2;
  f.bits_per_sample = 8;
  sys::AudioBuffer* b = sys::audio_buffer_create(f, bytes.data(), static_cast<u32>(bytes.size()));
  ASSERT_NE(b, nullptr);
  sys::audio_buffer_play(b, false);
  // Two frames more than the converted sound, so the mix also shows what follows its end.
  std::vector<i16> mix(11026 * 2);
  sys::audio_mix(mix.data(), 11026);
  EXPECT_EQ(mix[0], 64 * 256);
  EXPECT_EQ(mix[1], -64 * 256);
  // Output frame 11023 lies at source position 5511.5, beyond the start of the last source frame.
  // It must still have the full value, not one faded towards silence.
  EXPECT_EQ(mix[11023 * 2], 64 * 256);
  EXPECT_EQ(mix[11024 * 2], 0);
  sys::audio_buffer_release(b);
}

TEST(AudioMixer, LoopedVoiceWrapsAndStopsOnRequest) {
  std::vector<u8> bytes = {0x10, 0x00, 0x20, 0x00, 0x30, 0x00};  // 16, 32, 48
  sys::AudioBuffer* b = sys::audio_buffer_create(Mono16(), bytes.data(), 6);
  ASSERT_NE(b, nullptr);
  sys::audio_buffer_play(b, true);
  // Eight frames over a loop of three: two full passes and two frames of a third, all within a
  // single mix call.
  i16 mix[8 * 2];
  sys::audio_mix(mix, 8);
  const i16 left[8] = {mix[0], mix[2], mix[4], mix[6], mix[8], mix[10], mix[12], mix[14]};
  const std::vector<i16> heard(left, left + 8);
  EXPECT_EQ(heard, (std::vector<i16>{16, 32, 48, 16, 32, 48, 16, 32}));
  EXPECT_TRUE(sys::audio_buffer_playing(b));
  sys::audio_buffer_stop(b);
  sys::audio_mix(mix, 1);
  // mix[0] held 16 after the first mix, so a zero here shows that audio_mix overwrites the buffer
  // even with nothing playing.
  EXPECT_EQ(mix[0], 0);
  sys::audio_buffer_release(b);
}

TEST(AudioMixer, DuplicateSharesTheSamplesAndPlaysOnItsOwn) {
  const std::vector<u8> tone = Tone16(1000, 100, 22050, 0.25);
  sys::AudioBuffer* a = sys::audio_buffer_create(Mono16(), tone.data(), 200);
  sys::AudioBuffer* b = sys::audio_buffer_duplicate(a);
  sys::AudioBuffer* c = sys::audio_buffer_create(Mono16(), tone.data(), 200);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(sys::audio_buffer_shares(a, b));
  // Sharing is about storage: c was made from the same bytes but has samples of its own.
  EXPECT_FALSE(sys::audio_buffer_shares(a, c));
  sys::audio_buffer_play(b, false);
  EXPECT_FALSE(sys::audio_buffer_playing(a));
  sys::audio_buffer_release(a);  // the copy keeps the samples
  i16 mix[4];
  sys::audio_mix(mix, 2);
  // The left sample of frame 1 is checked because a sine starts at 0, which silence would match
  // too. Here it is 2303, from the bytes FF and 08.
  EXPECT_EQ(mix[2], static_cast<i16>(tone[2] | tone[3] << 8));
  sys::audio_buffer_release(b);
  sys::audio_buffer_release(c);
}

TEST(AudioMixer, ThirtySixVoicesAtMost) {
  const std::vector<u8> tone = Tone16(1000, 10, 22050);
  std::vector<sys::AudioBuffer*> voices;
  // Relies on an empty pool at the start. Voices take a place when they are created, not when they
  // are played.
  for (int i = 0; i < sys::kAudioVoices; ++i) {
    voices.push_back(sys::audio_buffer_create(Mono16(), tone.data(), 20));
    ASSERT_NE(voices.back(), nullptr) << i;
  }
  EXPECT_EQ(sys::audio_buffer_create(Mono16(), tone.data(), 20), nullptr);
  // A duplicate needs a place of its own although it shares samples.
  EXPECT_EQ(sys::audio_buffer_duplicate(voices[0]), nullptr);
  sys::audio_buffer_release(voices[3]);
  // The new voice goes back into the list so that the loop below releases it as well.
  EXPECT_NE(voices[3] = sys::audio_buffer_duplicate(voices[0]), nullptr);
  for (sys::AudioBuffer* v : voices) sys::audio_buffer_release(v);
  EXPECT_EQ(sys::audio_voices_in_use(), 0);
}

struct BadFormat {
  const char* name;
  sys::AudioFormat format;
};
void PrintTo(const BadFormat& b, std::ostream* os) { *os << b.name; }

// Each row breaks one rule and is otherwise consistent. BlockTooSmall has 2 channels of 16 bits,
// which need 4 bytes, but gives 2.
const BadFormat kBadFormats[] = {
    {"NotPcm", {2, 1, 22050, 2, 16}},
    {"ThreeChannels", {1, 3, 22050, 6, 16}},
    {"TwentyFourBits", {1, 1, 22050, 3, 24}},
    {"BlockTooSmall", {1, 2, 22050, 2, 16}},
    {"NoRate", {1, 1, 0, 2, 16}},
};

class BadFormats : public ::testing::TestWithParam<BadFormat> {};

TEST_P(BadFormats, MakeNoVoice) {
  // Room for several frames of these formats, so a refusal cannot come from too little data.
  const u8 bytes[64] = {};
  EXPECT_FALSE(sys::audio_format_playable(GetParam().format));
  EXPECT_EQ(sys::audio_buffer_create(GetParam().format, bytes, sizeof bytes), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, BadFormats, ::testing::ValuesIn(kBadFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioMixer, LessThanOneFrameMakesNoVoice) {
  const u8 bytes[1] = {};
  // One byte is half of a 2-byte mono frame.
  EXPECT_EQ(sys::audio_buffer_create(Mono16(), bytes, 1), nullptr);
}

class VirtualDevice : public ::testing::Test {
 protected:
  // Closing first makes audio_open in the test start from a closed device, whatever ran before.
  void SetUp() override { sys::audio_close(); }
  void TearDown() override { sys::audio_close(); }
  platform_test::Headless headless_{"", false};
};

TEST_F(VirtualDevice, TheClockPullsTheMix) {
  ASSERT_TRUE(sys::audio_open());
  const std::vector<u8> tone = Tone16(1000, 22050, 22050, 0.5);
  sys::AudioBuffer* b = sys::audio_buffer_create(Mono16(), tone.data(), static_cast<u32>(tone.size()));
  sys::audio_buffer_play(b, false);
  EXPECT_TRUE(sys::audio_take_capture().empty());  // no time has passed
  // 100 ms at 22050 Hz is 2205 frames, which is also 100 whole periods of the tone.
  sys::sleep_ms(100);
  const std::vector<i16> heard = sys::audio_take_capture();
  ASSERT_EQ(heard.size(), 2205u * 2);
  // The voice started before the first buffer was filled: it is heard from its first frame.
  EXPECT_EQ(heard[2], static_cast<i16>(tone[2] | tone[3] << 8));
  EXPECT_NEAR(Rms(heard).left, 0.5 * 23169.8, 0.5 * 23169.8 * 0.01);
  sys::audio_buffer_release(b);
}

TEST_F(VirtualDevice, NoneMeansNoOutput) {
  // Set before audio_open, which has to see it to refuse.
  tqvm_test::ScopedEnv none("TQVM_AUDIO", "none");
  EXPECT_FALSE(sys::audio_open());
  EXPECT_FALSE(sys::audio_is_open());
  EXPECT_EQ(sys::audio_stream_open(22050, 2), nullptr);
}

TEST_F(VirtualDevice, StreamsPlayBesideTheVoices) {
  ASSERT_TRUE(sys::audio_open());
  sys::AudioStream* s = sys::audio_stream_open(44100, 1);
  ASSERT_NE(s, nullptr);
  // A constant level survives rate conversion unchanged, so the output can be compared exactly.
  std::vector<i16> samples(4410, 1000);  // 0.1 s at twice the output's rate
  ASSERT_TRUE(sys::audio_stream_write(s, samples.data(), 4410));
  EXPECT_EQ(sys::audio_stream_queued_frames(s), 4410);
  std::vector<i16> too_many(44100, 0);
  EXPECT_FALSE(sys::audio_stream_write(s, too_many.data(), 44100));  // over a second waiting
  // The refused write is dropped whole; none of it joins the 4410 frames waiting.
  EXPECT_EQ(sys::audio_stream_queued_frames(s), 4410);
  sys::sleep_ms(50);
  const std::vector<i16> heard = sys::audio_take_capture();
  // 50 ms is 1102.5 frames, and the half frame is not delivered.
  ASSERT_EQ(heard.size(), 1102u * 2);
  EXPECT_EQ(heard[0], 1000);
  EXPECT_EQ(heard[1], 1000);
  // Each output frame uses two stream frames: 1102 * 2 = 2204, leaving 2206.
  EXPECT_EQ(sys::audio_stream_queued_frames(s), 4410 - 2204);
  sys::audio_stream_close(s);
}

}  // namespace
