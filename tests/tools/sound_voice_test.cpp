// The spoken voice cues: the wave files espeak-ng writes, the cache that keeps a line from
// being spoken twice, espeak-ng's failures and the neutral report of an unnamed id.
#include "support/install_fixture.h"
#include "support/scoped_env.h"
#include "tools/sound_banks.h"
#include "tools/voice_speaker.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tqvm_test::TempFolder;
using tqvm_test::WriteFile;

std::string U32(u32 v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
          static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24)};
}
std::string U16(u32 v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }

// The byte rate and block size count two bytes a sample whatever `bits` says: 22050 Hz mono gives
// 44100 and 2. In the eight-bit case only the last field therefore differs from the good format.
std::string Format(u32 rate, u32 channels, u32 bits) {
  return "fmt " + U32(16) + U16(1) + U16(channels) + U32(rate) + U32(rate * channels * 2) +
         U16(channels * 2) + U16(bits);
}

// A wave file of the given chunks; the RIFF size is filled in.
std::string Wave(const std::string& chunks) { return "RIFF" + U32(4 + chunks.size()) + "WAVE" + chunks; }

// Samples 1, -2 and 0x7FFF, after a LIST chunk of odd length (padded to even).
const std::string kGood = Wave(Format(22050, 1, 16) + "LIST" + U32(3) + "abc" + std::string(1, '\0') +
                               "data" + U32(6) + U16(1) + U16(0xFFFE) + U16(0x7FFF));

TEST(VoiceWave, ReadsThe16BitSamplesPastOtherChunks) {
  std::vector<i16> samples;
  std::string error;
  ASSERT_TRUE(Voice_ReadWave(kGood, &samples, &error)) << error;
  // The stored 0xFFFE must come back as -2, so the samples are read as signed. A reader that took
  // the LIST size of 3 without the padding byte would look for the next chunk one byte early and
  // miss "data".
  EXPECT_EQ(samples, (std::vector<i16>{1, -2, 32767}));
}

// `bytes` is a std::string because the waves hold zero bytes, at which a C string would end.
// `says` is only a part of the message that must occur in the error.
struct BadWave {
  const char* name;
  std::string bytes;
  const char* says;
};
// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const BadWave& c, std::ostream* os) { *os << c.name; }

class VoiceWaveRefused : public ::testing::TestWithParam<BadWave> {};

TEST_P(VoiceWaveRefused, WithTheReason) {
  std::vector<i16> samples;
  std::string error;
  EXPECT_FALSE(Voice_ReadWave(GetParam().bytes, &samples, &error));
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// Each case departs from a readable wave in one respect, so the message can be pinned to that
// cause. In data_past_end, for example, the chunk claims 8 bytes and 2 follow; in data_first both
// chunks are whole and only their order is wrong.
INSTANTIATE_TEST_SUITE_P(
    Files, VoiceWaveRefused,
    ::testing::Values(
        BadWave{"not_riff", "RIFX" + kGood.substr(4), "not a RIFF wave file"},
        BadWave{"rate_44100", Wave(Format(44100, 1, 16) + "data" + U32(2) + U16(1)), "44100 Hz"},
        BadWave{"stereo", Wave(Format(22050, 2, 16) + "data" + U32(4) + U32(1)), "2 channels"},
        BadWave{"eight_bits", Wave(Format(22050, 1, 8) + "data" + U32(2) + U16(1)), "8 bits"},
        BadWave{"data_past_end", Wave(Format(22050, 1, 16) + "data" + U32(8) + U16(1)),
                "the data chunk runs past the end"},
        BadWave{"data_first", Wave("data" + U32(2) + U16(1) + Format(22050, 1, 16)),
                "the data come before the format"},
        BadWave{"no_data", Wave(Format(22050, 1, 16)), "no data chunk"}),
    [](const ::testing::TestParamInfo<BadWave>& info) { return std::string(info.param.name); });

// Speed and pitch keep the defaults of SpokenLine; a test that needs other values sets them on the
// result.
SpokenLine Line(const char* voice, const char* words) {
  SpokenLine line;
  line.voice = voice;
  line.words = words;
  return line;
}

TEST(VoiceCache, NameChangesWithEverythingThatShapesTheSound) {
  const SpokenLine base = Line("en-us", "Moving out!");
  // Each copy differs from the base in a single field, so a name that left one of them out would
  // fail here. The words differ only in their last mark, which must count too.
  SpokenLine voice = base, speed = base, pitch = base, words = base;
  voice.voice = "de";
  speed.speed += 1;
  pitch.pitch += 1;
  words.words = "Moving out.";
  const std::string name = Voice_CacheName(base);
  EXPECT_EQ(Voice_CacheName(base), name);
  for (const SpokenLine& other : {voice, speed, pitch, words}) EXPECT_NE(Voice_CacheName(other), name);
}

// A line already in the cache is not spoken again: the voice here does not exist, so
// speaking would fail.
TEST(VoiceCache, ALineInTheCacheIsTakenFromThereWithoutSpeaking) {
  TempFolder cache("voc");
  const SpokenLine line = Line("missingvoice", "Hold the line!");
  WriteFile(cache.path() / Voice_CacheName(line), kGood);
  std::vector<std::vector<i16>> samples;
  std::string error;
  // The same line is asked for twice: the result keeps one entry per request, in the order of the
  // requests, and does not fold duplicates.
  ASSERT_TRUE(Voice_SpeakAll({line, line}, cache.path().string(), &samples, &error)) << error;
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0], (std::vector<i16>{1, -2, 32767}));
  EXPECT_EQ(samples[1], samples[0]);
}

TEST(VoiceSpeak, AFailingEspeakRunNamesTheLineAndLeavesNothingInTheCache) {
  TempFolder cache("voc");
  std::vector<std::vector<i16>> samples;
  std::string error;
  // The first line can be spoken and the second cannot, so the error has to name the line that
  // failed and not merely the first of the batch.
  EXPECT_FALSE(Voice_SpeakAll({Line("en-us", "Fine."), Line("missingvoice", "Hold the line!")},
                              cache.path().string(), &samples, &error));
  EXPECT_NE(error.find("espeak-ng ended with exit status"), std::string::npos) << error;
  EXPECT_NE(error.find("\"Hold the line!\" in voice missingvoice"), std::string::npos) << error;
  // The wave of "Fine." may stay, since that line succeeded. A file with any other extension would
  // be a leftover of an unfinished run.
  for (const auto& file : fs::directory_iterator(cache.path()))
    EXPECT_EQ(file.path().extension(), ".wav") << "left behind: " << file.path();
  EXPECT_FALSE(fs::exists(cache.path() / Voice_CacheName(Line("missingvoice", "Hold the line!"))));
}

// A stand-in espeak-ng first on the PATH: it copies `wave` (when there is one) to the
// file after -w and ends with `status`.
struct FakeEspeak {
  const char* name;
  const char* wave;  // "good", "bad" or "" for none
  // The exit status of the script; a negative value means that no espeak-ng is put in the folder.
  int status;
  const char* says;
};
void PrintTo(const FakeEspeak& c, std::ostream* os) { *os << c.name; }

class VoiceSpeakRefuses : public ::testing::TestWithParam<FakeEspeak> {};

TEST_P(VoiceSpeakRefuses, WhatEspeakLeftAndKeepsItOutOfTheCache) {
  const FakeEspeak& c = GetParam();
  TempFolder dir("vof");
  WriteFile(dir.path() / "good", kGood);
  WriteFile(dir.path() / "bad", "RIFF junk");
  const fs::path bin = dir.path() / "bin";
  // The loop walks through all arguments and remembers the one after -w, so the script does not
  // depend on the order in which the speaker passes its options.
  std::string script = "#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = -w ] && out=\"$2\"; shift; done\n";
  // The copy program is called by its full path because PATH is about to hold nothing but the
  // script's folder.
  if (*c.wave) script += "/bin/cp '" + (dir.path() / c.wave).string() + "' \"$out\"\n";
  script += "exit " + std::to_string(c.status) + "\n";
  if (c.status >= 0) {
    ASSERT_TRUE(WriteFile(bin / "espeak-ng", script));
    fs::permissions(bin / "espeak-ng", fs::perms::owner_all);
  } else {
    fs::create_directories(bin);  // no espeak-ng at all
  }
  // PATH becomes this one folder, so an espeak-ng installed on the machine cannot step in when the
  // case wants none.
  tqvm_test::ScopedEnv path("PATH", bin.c_str());

  const fs::path cache = dir.path() / "cache";
  std::vector<std::vector<i16>> samples;
  std::string error;
  EXPECT_FALSE(Voice_SpeakAll({Line("en-us", "Hold the line!")}, cache.string(), &samples, &error));
  EXPECT_NE(error.find(c.says), std::string::npos) << error;
  // is_empty throws for a path that does not exist, and the test never creates this folder: the
  // speaker must have made it even when speaking fails.
  EXPECT_TRUE(fs::is_empty(cache)) << "the cache keeps a failed line";
}

// The first case leaves a perfectly readable wave and still has to be refused, because the exit
// status alone decides there. The next two end with status 0 and are refused for what they wrote.
INSTANTIATE_TEST_SUITE_P(
    Runs, VoiceSpeakRefuses,
    ::testing::Values(
        FakeEspeak{"fails_after_writing", "good", 3, "espeak-ng ended with exit status 3 speaking \"Hold the line!\""},
        FakeEspeak{"writes_nothing", "", 0, "no wave file written"},
        FakeEspeak{"writes_a_bad_wave", "bad", 0, "espeak-ng wrote no usable wave speaking \"Hold the line!\" in voice en-us: not a RIFF"},
        FakeEspeak{"is_missing", "", -1, "espeak-ng is not installed"}),
    [](const ::testing::TestParamInfo<FakeEspeak>& info) { return std::string(info.param.name); });

TEST(VoiceSpeak, SpeaksIntoTheCacheOnceAndAnUnnamedIdGetsTheNeutralReport) {
  TempFolder dir("vob");
  // Ids 0 and 2 have no entry and fall back to "Ready."; id 1 says "Contact!" in A.sfx and
  // "Retreat!" in B.sfx. Voice, speed and pitch are equal in both banks, so the neutral line has
  // one cache name for both.
  WriteFile(dir.path() / "voices.json", R"({"count": 3, "neutral": "Ready.",
      "banks": [{"file": "A.sfx", "voice": "en-us", "speed": 170, "pitch": 50},
                {"file": "B.sfx", "voice": "en-us", "speed": 170, "pitch": 50}],
      "voices": [{"id": 1, "use": "a test", "words": ["Contact!"], "byBank": {"B.sfx": ["Retreat!"]}}]})");
  const fs::path cache = dir.path() / "cache";
  std::vector<SfxSound> sounds, other;
  std::string error;
  ASSERT_TRUE(Sfx_BuildVoiceBank(dir.path().string(), "A.sfx", cache.string(), &sounds, &error))
      << error;
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_EQ(sounds[0].data, sounds[2].data);
  EXPECT_NE(sounds[0].data, sounds[1].data);
  // The data are bytes, two a sample: a fifth of 22050 samples is 4410, or 8820 bytes.
  EXPECT_GT(sounds[1].data.size(), 2u * 22050 / 5) << "shorter than a fifth of a second";
  ASSERT_TRUE(Sfx_BuildVoiceBank(dir.path().string(), "B.sfx", cache.string(), &other, &error))
      << error;
  EXPECT_EQ(other[0].data, sounds[0].data);
  EXPECT_NE(other[1].data, sounds[1].data) << "the bank's own words are not spoken";

  // Only the speed is set here. The pitch stays at its default, which has to equal the bank's 50
  // for the name to match the cached file.
  SpokenLine contact = Line("en-us", "Contact!");
  contact.speed = 170;
  const fs::path file = cache / Voice_CacheName(contact);
  ASSERT_TRUE(fs::exists(file));
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(cache)) files += entry.is_regular_file();
  EXPECT_EQ(files, 3u) << "the three lines, the neutral one once";

  // A changed cache file shows that the cache is read, not spoken again. Its 1000 silent
  // samples on each side of the one loud sample are cut to 10 ms (220 samples).
  std::string chunk = "data" + U32(2 * 2001);
  chunk += std::string(2 * 1000, '\0') + U16(500) + std::string(2 * 1000, '\0');
  WriteFile(file, Wave(Format(22050, 1, 16) + chunk));
  ASSERT_TRUE(Sfx_BuildVoiceBank(dir.path().string(), "A.sfx", cache.string(), &sounds, &error))
      << error;
  // 220 silent samples, the loud one and 220 more make 441 samples, or 882 bytes. The loud sample
  // starts at byte 440, and 500 is 0x01F4, stored low byte first.
  std::vector<u8> expected(2 * 441, 0);
  expected[2 * 220] = 0xF4;  // 500
  expected[2 * 220 + 1] = 0x01;
  EXPECT_EQ(sounds[1].data, expected);
}

}  // namespace
