// The synthesiser of the sample banks: lengths, levels, the rests and pans of the tune, and
// the same samples on every run.
#include "tools/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Looks at the samples from from up to but not including to, cut at the end of the list; an empty
// span gives 0. Widening to int first keeps the absolute value of -32768 correct.
int Peak(const std::vector<i16>& samples, size_t from = 0, size_t to = SIZE_MAX) {
  int peak = 0;
  for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::abs(int{samples[i]}));
  return peak;
}

// Fills in the extra fields of several recipes at once, so one helper serves every kind. The notes
// are pairs of hertz and milliseconds, where 0 hertz is a rest.
SynthEffect Effect(const char* kind, int ms) {
  SynthEffect e;
  e.kind = kind;
  e.ms = ms;
  e.count = 3;
  e.gapMs = 100;
  e.hzEnd = 60;
  e.notes = {{440, 10}, {0, 20}, {660, 10}};
  return e;
}

// Fractions of a sample are cut off: 150 ms is 3307.5 and gives 3307. A tone cuts each note
// separately, so its 40 ms give 881 and not 882, and its ms of 999 has no effect.
struct KindCase {
  const char* kind;
  int ms;
  size_t samples;  // 22050 a second, whole samples only
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kind; }

class SynthKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(SynthKinds, LastAsLongAsAskedPeakAtTheGainAndRepeatExactly) {
  const KindCase& c = GetParam();
  SynthEffect e = Effect(c.kind, c.ms);
  e.gain = 0.5;
  const std::vector<i16> once = Synth_RenderEffect(e);
  // Has to stop the test on a wrong length, since front and back below need a sample to look at.
  ASSERT_EQ(once.size(), c.samples);
  EXPECT_EQ(Synth_RenderEffect(e), once) << "a second render differs";
  EXPECT_EQ(Peak(once), 16000);  // full scale is 32000
  EXPECT_EQ(once.front(), 0) << "starts with a click";
  EXPECT_EQ(once.back(), 0) << "ends with a click";
  // Another seed must change every recipe but the tone, which is left out of this check.
  e.seed = 2;
  if (std::string(c.kind) != "tone") {
    EXPECT_NE(Synth_RenderEffect(e), once) << "the seed changes nothing";
  }
}

// burst: two gaps of 100 ms (2 x 2205) and one 50 ms shot (1102); tone: 10 + 20 + 10 ms
// (220 + 441 + 220).
INSTANTIATE_TEST_SUITE_P(
    Recipes, SynthKinds,
    ::testing::Values(KindCase{"shot", 100, 2205}, KindCase{"burst", 50, 5512},
                      KindCase{"explosion", 1000, 22050}, KindCase{"engine", 500, 11025},
                      KindCase{"click", 30, 661}, KindCase{"tone", 999, 881},
                      KindCase{"splash", 400, 8820}, KindCase{"crash", 600, 13230},
                      KindCase{"fire", 300, 6615}, KindCase{"thud", 150, 3307},
                      KindCase{"ambient", 2000, 44100}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.kind); });

// The notes start at 0, 220 and 220 + 441 = 661, so the rest is exactly the samples from 220 to
// 660. The length of 0 ms is accepted because a tone lasts as long as its notes.
TEST(SynthTone, ARestIsSilentAndEachNoteSoundsInItsSpan) {
  SynthEffect e = Effect("tone", 0);
  e.gain = 1.0;
  const std::vector<i16> s = Synth_RenderEffect(e);
  ASSERT_EQ(s.size(), 881u);
  EXPECT_EQ(Peak(s, 220, 661), 0);
  EXPECT_GT(Peak(s, 0, 220), 10000);
  EXPECT_GT(Peak(s, 661), 10000);
}

// Both limits are tried from outside, and 20000 ms itself is still rendered: 20 × 22050 = 441000.
// A tone without notes has no length and is refused too.
TEST(SynthEffect, RefusesAnUnknownKindAndLengthsOutside1To20000Ms) {
  EXPECT_TRUE(Synth_RenderEffect(Effect("whistle", 100)).empty());
  EXPECT_TRUE(Synth_RenderEffect(Effect("shot", 0)).empty());
  EXPECT_TRUE(Synth_RenderEffect(Effect("shot", 20001)).empty());
  EXPECT_EQ(Synth_RenderEffect(Effect("shot", 20000)).size(), 441000u);
  SynthEffect silent = Effect("tone", 0);
  silent.notes = {};
  EXPECT_TRUE(Synth_RenderEffect(silent).empty());
}

// Notes are a pitch and a length in beats, with -1 for a rest. The lead lasts 1 + 0.5 + 0.5 beats
// and the drums one, so the lead decides the length.
MusicScore Score(double pan) {
  MusicScore score;
  score.bpm = 120;
  MusicPart lead{"lead", pan, 0.5, {{69, 1}, {-1, 0.5}, {72, 0.5}}};
  MusicPart drums{"drums", pan, 0.5, {{36, 1}}};
  score.parts = {lead, drums};
  return score;
}

TEST(SynthMusic, InterleavedStereoAsLongAsTheLongestPartWithItsRestsAndPan) {
  // 120 beats a minute: a beat is 0.5 s, 11025 frames; the lead is two beats long.
  const std::vector<i16> left = Synth_RenderMusic(Score(-1));
  ASSERT_EQ(left.size(), 2u * 22050);
  EXPECT_EQ(Synth_RenderMusic(Score(-1)), left) << "a second render differs";
  int rightPeak = 0, restPeak = 0, leftPeak = 0;
  // Frame f has its left sample at 2f and its right one at 2f + 1. The rest is measured only from
  // 2000 frames after its start, which leaves the lead's first note time to fade.
  for (size_t f = 0; f < 22050; ++f) {
    leftPeak = std::max(leftPeak, std::abs(int{left[2 * f]}));
    rightPeak = std::max(rightPeak, std::abs(int{left[2 * f + 1]}));
    // Beat 1 to 1.5 is the lead's rest; the kick of beat 0 has died away by then.
    if (f >= 11025 + 2000 && f < 16537) restPeak = std::max(restPeak, std::abs(int{left[2 * f]}));
  }
  EXPECT_EQ(rightPeak, 0) << "a part panned hard left sounds on the right";
  EXPECT_EQ(leftPeak, 25600);  // 0.8 of full scale
  EXPECT_LT(restPeak, 200);

  const std::vector<i16> centre = Synth_RenderMusic(Score(0));
  // Every 997th frame is enough here; a centred part must give both channels exactly equal
  // samples.
  for (size_t f = 0; f < 22050; f += 997) EXPECT_EQ(centre[2 * f], centre[2 * f + 1]) << f;
}

TEST(SynthMusic, RefusesNoPartsATempoOutside30To300AndTunesOver120Seconds) {
  EXPECT_TRUE(Synth_RenderMusic(MusicScore{}).empty());
  MusicScore slow = Score(0);
  slow.bpm = 29;
  EXPECT_TRUE(Synth_RenderMusic(slow).empty());
  MusicScore fast = Score(0);
  fast.bpm = 301;
  EXPECT_TRUE(Synth_RenderMusic(fast).empty());
  // Only the lead is replaced; the drums' single beat cannot lengthen the tune. At half a second a
  // beat, 240 beats are exactly 120 s, and that limit is still accepted.
  MusicScore longTune = Score(0);
  longTune.parts[0].notes = {{60, 241}};  // 120.5 s at 120 beats a minute
  EXPECT_TRUE(Synth_RenderMusic(longTune).empty());
  longTune.parts[0].notes = {{60, 240}};
  EXPECT_EQ(Synth_RenderMusic(longTune).size(), 2u * 120 * 22050);
}

}  // namespace
