// The synthesiser of the sample sound banks; runs on the build machine, not in the game.
#include "tools/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Effects and music are built as mono double samples at a free level and turned into 16-bit PCM
// only at the end. For an effect, the kind picks one recipe, which shapes sines and filtered
// noise; distance muffling follows and Finish fades, scales and rounds the result. For music,
// Voice renders each note on its own, and the notes are added into a left and a right buffer that
// share one final scale. One Noise generator is passed by reference through a whole render, so
// each draw shifts the noise that later steps get.
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = kSynthRate;
constexpr int kMaxEffectMs = 20000;
constexpr double kMaxMusicSeconds = 120;

// xorshift32: the same noise for the same seed on every machine.
class Noise {
 public:
  // A zero state would stay zero through every shift and xor, so seed 0 is swapped for a fixed
  // non-zero constant.
  explicit Noise(u32 seed) : state_(seed ? seed : 0x9E3779B9u) {}
  u32 Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // The top 24 bits of the draw, 0..16777215, divide down to -1 up to just under 1.
  double White() { return static_cast<double>(Next() >> 8) / 8388608.0 - 1.0; }  // -1..1
  // Never reaches 1, so a cast of Unit() * 8 gives 0..7.
  double Unit() { return static_cast<double>(Next() >> 8) / 16777216.0; }        // 0..1

 private:
  u32 state_;
};

// One-pole low pass; `a` near 1 passes almost everything, near 0 only the rumble.
struct LowPass {
  // The share of the gap to the input closed per sample: at 0.5 a step from 0 to 1 gives 0.5,
  // 0.75, 0.875. Each call moves `y` on, so one filter belongs to one running signal.
  double a;
  double y = 0;
  double operator()(double x) { return y += a * (x - y); }
};

// Rounds down, and negative lengths count as none: 2 ms is 44 samples, 90 ms is 1984.
size_t Samples(double ms) { return static_cast<size_t>(std::max(0.0, ms) * kRate / 1000.0); }

// Adds `other` into `mix` from sample `at` on, growing `mix` as needed.
void MixAt(std::vector<double>* mix, const std::vector<double>& other, size_t at, double level) {
  // New room is zeroed, so a sound placed past the end leaves silence before it. `other` must not
  // be `mix` itself, as the resize would change it too.
  if (mix->size() < at + other.size()) mix->resize(at + other.size(), 0.0);
  for (size_t i = 0; i < other.size(); ++i) (*mix)[at + i] += other[i] * level;
}

std::vector<double> Shot(double ms, double hz, double bright, Noise& noise) {
  std::vector<double> out(Samples(ms));
  LowPass crackTone{0.08 + 0.85 * bright};
  LowPass body{0.05};
  double phase = 0;
  // Decay time in samples: 4 ms at bright 1, 22 ms at bright 0, so a dark shot has a longer,
  // softer crack.
  const double crackTau = (0.004 + 0.018 * (1.0 - bright)) * kRate;
  const double bodyTau = 0.05 * kRate;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i);
    const double crack = crackTone(noise.White()) * std::exp(-t / crackTau);
    // The pitch slides from `hz` to half of it over the first 80 ms, then holds. Adding up the
    // phase keeps the wave unbroken while the frequency moves.
    phase += 2 * kPi * hz * (1.0 - 0.5 * std::min(1.0, t / (0.08 * kRate))) / kRate;
    const double thump = (std::sin(phase) + 0.5 * body(noise.White())) * std::exp(-t / bodyTau);
    // Steps the same `body` filter a second time in this sample, so the thump and the tail share
    // its state and their order matters.
    const double tail = body(noise.White()) * 0.35 * std::exp(-t / (0.25 * kRate));
    out[i] = 1.2 * crack + 0.8 * thump + tail;
  }
  // One echo off the country around: a shot outdoors rings a little.
  const size_t echo = Samples(90);
  // Runs backwards so that out[i - echo] is still dry; forwards, the echo would echo again every
  // 90 ms. A shot of 90 ms or less gets none.
  for (size_t i = out.size(); i-- > echo;) out[i] += 0.25 * out[i - echo];
  return out;
}

std::vector<double> Explosion(double ms, double hz, double bright, Noise& noise) {
  std::vector<double> out(Samples(ms));
  LowPass rumble{0.015 + 0.05 * bright};
  LowPass rumble2{0.03};
  LowPass crackTone{0.3 + 0.6 * bright};
  double phase = 0;
  const double n = static_cast<double>(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i);
    const double attack = std::min(1.0, t / (0.006 * kRate));
    // Measured against the whole length, so a longer explosion rumbles proportionally longer,
    // while the attack and the crack keep fixed times.
    const double decay = std::exp(-t / (0.3 * n));
    const double crack = crackTone(noise.White()) * std::exp(-t / (0.03 * kRate));
    phase += 2 * kPi * hz * (1.0 - 0.6 * t / n) / kRate;
    const double sub = std::sin(phase) * std::exp(-t / (0.18 * n));
    // Two low passes in a row leave very little of the noise, hence the large factor.
    const double roar = rumble2(rumble(noise.White())) * 14.0;
    double debris = 0;
    // Single-sample clicks, about 33 a second, once 15% of the length has passed. Until then the
    // test stops early and draws no noise.
    if (t > 0.15 * n && noise.Unit() < 0.0015) debris = noise.White() * 2.0;
    out[i] = attack * (1.1 * crack + 0.9 * sub + roar * decay) + debris * decay;
  }
  return out;
}

std::vector<double> Engine(double ms, double hz, double hzEnd, double bright, Noise& noise) {
  std::vector<double> out(Samples(ms));
  // Without an end pitch the motor holds `hz` throughout.
  if (hzEnd <= 0) hzEnd = hz;
  LowPass rumble{0.05 + 0.3 * bright};
  LowPass tone{0.2 + 0.6 * bright};
  double phase = 0;
  double beat = 0;
  const double n = static_cast<double>(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const double x = static_cast<double>(i) / n;  // 0..1 through the pass
    const double f = hz + (hzEnd - hz) * x;
    phase += 2 * kPi * f / kRate;
    // A quarter of the motor's pitch: at 100 Hz the level throbs 25 times a second.
    beat += 2 * kPi * (f / 4) / kRate;  // the cylinders' beat
    double saw = 0;
    // Six harmonics, each at 1/k strength, approximate a sawtooth.
    for (int k = 1; k <= 6; ++k) saw += std::sin(phase * k) / k;
    const double swell = std::sin(kPi * x);  // comes in, passes over, goes away
    const double throb = 0.75 + 0.25 * std::sin(beat);
    out[i] = swell * (tone(saw) * throb + 0.6 * rumble(noise.White()));
  }
  return out;
}

std::vector<double> Click(double ms, double hz, Noise& noise) {
  std::vector<double> out(Samples(ms));
  // A quarter of the length, so the blip has dropped to about 2% (e^-4) at its end whatever its
  // length.
  const double tau = std::max(1.0, static_cast<double>(out.size()) / 4.0);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i);
    const double tick = i < Samples(2) ? 0.6 * noise.White() : 0.0;
    out[i] = (std::sin(2 * kPi * hz * t / kRate) + tick) * std::exp(-t / tau);
  }
  return out;
}

std::vector<double> Tone(const std::vector<SynthNote>& notes) {
  std::vector<double> out;
  for (const SynthNote& note : notes) {
    const size_t n = Samples(note.ms);
    // The attack takes 6 ms and the release three times that. For a one-sample note `edge` is 0
    // and neither branch below runs, so nothing divides by zero.
    const size_t edge = std::min(n / 2, Samples(6));
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i);
      double env = 1.0;
      if (i < edge) env = t / static_cast<double>(edge);
      // In a short note the release overlaps the attack; the lower of the two wins. At 10 ms,
      // `edge` is 110 and the release spans 330 samples, more than the note's 220.
      if (n - i <= edge * 3) env = std::min(env, static_cast<double>(n - i) / (edge * 3.0));
      const double w = 2 * kPi * note.hz * t / kRate;
      // A rest still appends its zeros, so the notes after it keep their time.
      out.push_back(note.hz > 0 ? env * (std::sin(w) + 0.25 * std::sin(2 * w)) : 0.0);
    }
  }
  return out;
}

std::vector<double> Splash(double ms, double bright, Noise& noise) {
  std::vector<double> out(Samples(ms));
  LowPass water{0.2 + 0.6 * bright};
  LowPass low{0.03};
  const double n = static_cast<double>(out.size());
  double bubble = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double x = static_cast<double>(i) / n;
    const double env = std::min(1.0, x / 0.05) * std::exp(-x * 4.0);
    if (noise.Unit() < 0.002) bubble = 1.0;
    // Each bubble dies away over roughly 200 samples, about 9 ms; a new one restarts it at full
    // strength.
    bubble *= 0.995;
    // Since the frequency term itself grows with time, the pitch heard climbs from 300 Hz to about
    // 1300 Hz, not 800.
    const double blub = bubble * std::sin(2 * kPi * (300 + 500 * x) * static_cast<double>(i) / kRate);
    out[i] = env * (water(noise.White()) + 6.0 * low(noise.White())) + 0.3 * blub * (1 - x);
  }
  return out;
}

std::vector<double> Crash(double ms, double hz, double bright, Noise& noise) {
  std::vector<double> out = Explosion(std::min(ms, 400.0), hz, bright * 0.5, noise);
  out.resize(Samples(ms), 0.0);
  const int pieces = 14;
  for (int p = 0; p < pieces; ++p) {
    const double at = noise.Unit() * 0.7 * ms;
    std::vector<double> piece = Shot(40 + 80 * noise.Unit(), hz * (2 + 3 * noise.Unit()), bright, noise);
    MixAt(&out, piece, Samples(at), 0.3 + 0.4 * noise.Unit());
  }
  // Pieces start within the first 70% but may run past the end: at 200 ms one can start at 140 and
  // last 120. The cut restores the asked length.
  out.resize(Samples(ms), 0.0);
  return out;
}

std::vector<double> Fire(double ms, double bright, Noise& noise) {
  std::vector<double> out(Samples(ms));
  LowPass roarTone{0.04 + 0.2 * bright};
  LowPass hiss{0.5};
  const double n = static_cast<double>(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const double x = static_cast<double>(i) / n;
    // Fades in over the first 8% and out over the last 25%.
    const double env = std::min(1.0, x / 0.08) * std::min(1.0, (1.0 - x) / 0.25);
    const double crackle = noise.Unit() < 0.004 ? noise.White() * 3.0 : 0.0;
    out[i] = env * (5.0 * roarTone(noise.White()) + 0.3 * hiss(noise.White()) + crackle);
  }
  return out;
}

std::vector<double> Thud(double ms, double hz, double bright, Noise& noise) {
  std::vector<double> out(Samples(ms));
  LowPass dull{0.05 + 0.3 * bright};
  double phase = 0;
  const double n = static_cast<double>(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const double x = static_cast<double>(i) / n;
    phase += 2 * kPi * hz * (1.0 - 0.6 * x) / kRate;
    const double env = std::exp(-x * 6.0);
    // The 3 ms snap stays outside the envelope, so it keeps its full strength.
    const double snap = i < Samples(3) ? noise.White() : 0.0;
    out[i] = env * (std::sin(phase) + 2.0 * dull(noise.White())) + 0.8 * snap;
  }
  return out;
}

// Muffles and quietens with distance: far sounds lose their crack.
void Distance(std::vector<double>* samples, double distance) {
  if (distance <= 0) return;
  // At distance 0.5 the filter gets 0.525 and the level 0.75; at 1 they are 0.05 and 0.5.
  LowPass far{std::max(0.02, 1.0 - 0.95 * distance)};
  for (double& s : *samples) s = far(s) * (1.0 - 0.5 * distance);
}

std::vector<double> Ambient(const SynthEffect& e, Noise& noise) {
  std::vector<double> out(Samples(e.ms), 0.0);
  LowPass wind{0.01};
  for (double& s : out) s = 1.2 * wind(noise.White());
  for (int k = 0; k < std::max(1, e.count); ++k) {
    const double at = noise.Unit() * 0.75 * e.ms;
    std::vector<double> event;
    const double pick = noise.Unit();
    // Below 0.4 the event is one boom, otherwise 1 to 8 shots. The same draw sets their spacing:
    // 0.5 puts them 100 ms apart.
    if (pick < 0.4) {
      event = Explosion(900 + 600 * noise.Unit(), e.hz, e.bright, noise);
    } else {
      const int shots = 1 + static_cast<int>(noise.Unit() * 8);
      for (int s = 0; s < shots; ++s)
        MixAt(&event, Shot(250, e.hz * 2, e.bright, noise), Samples(s * (70 + 60 * pick)), 1.0);
    }
    // Applied to each event before mixing, so the wind bed itself is not muffled.
    Distance(&event, e.distance);
    MixAt(&out, event, Samples(at), 0.5 + 0.5 * noise.Unit());
  }
  out.resize(Samples(e.ms), 0.0);
  return out;
}

// Short fades so no sound starts or ends in a click, then the peak to `gain` of full scale.
std::vector<i16> Finish(std::vector<double> samples, double gain) {
  const size_t n = samples.size();
  // At most half the samples, so the two fades never overlap in a very short sound.
  const size_t fade = std::min(n / 2, Samples(4));
  for (size_t i = 0; i < fade; ++i) {
    const double env = static_cast<double>(i) / static_cast<double>(fade);
    samples[i] *= env;
    samples[n - 1 - i] *= env;
  }
  double peak = 0;
  for (double s : samples) peak = std::max(peak, std::fabs(s));
  // Only the balance inside a recipe matters, since the peak is set here: gain 0.8 puts it at
  // 25600. Pure silence gets scale 0 instead of a division by zero.
  const double scale = peak > 0 ? std::clamp(gain, 0.0, 1.0) * 32000.0 / peak : 0.0;
  std::vector<i16> out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<i16>(std::lround(std::clamp(samples[i] * scale, -32767.0, 32767.0)));
  return out;
}

// Each name needs its own branch in Synth_RenderEffect; one without would fall to the last branch
// and render as ambient.
const char* const kKinds[] = {"shot",  "burst", "explosion", "engine", "click",  "tone",
                              "splash", "crash", "fire",      "thud",   "ambient"};
const char* const kInstruments[] = {"lead", "bass", "drums"};

// Note 69 is 440 Hz and 12 steps double it, so 81 gives 880 and 57 gives 220.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// One note of an instrument, `n` samples long.
std::vector<double> Voice(const std::string& instrument, int midi, size_t n, Noise& noise) {
  std::vector<double> out(n);
  const double hz = NoteHz(midi);
  if (instrument == "drums") {
    LowPass tone{midi == 42 ? 0.9 : 0.3};
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      // The kick starts near 140 Hz and settles at 60. Numbers other than 36 and 38 all take the
      // hat branch.
      if (midi == 36)
        out[i] = std::sin(2 * kPi * (60 + 80 * std::exp(-t * 30)) * t) * std::exp(-t * 12);
      else if (midi == 38)
        out[i] = (0.7 * tone(noise.White()) + 0.4 * std::sin(2 * kPi * 190 * t)) * std::exp(-t * 18);
      else
        out[i] = 0.5 * (noise.White() - tone(noise.White())) * std::exp(-t * 60);
    }
    return out;
  }
  // 80 ms, or the whole note if it is shorter, so a note ends near zero and the next can start
  // without a click.
  const double release = std::min(static_cast<double>(n), 0.08 * kRate);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double env = std::min(1.0, t / 0.01);
    const double left = static_cast<double>(n - i);
    if (left < release) env *= left / release;
    double v;
    if (instrument == "bass") {
      const double w = 2 * kPi * hz * t;
      v = (std::sin(w) + 0.3 * std::sin(2 * w) + 0.1 * std::sin(3 * w)) * (0.6 + 0.4 * std::exp(-t * 3));
    } else {
      // A 5.5 Hz vibrato that grows in over the first third of a second, so short notes stay
      // almost plain.
      const double w = 2 * kPi * hz * t + 0.03 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t * 3);
      v = (std::sin(w) + 0.35 * std::sin(3 * w) + 0.15 * std::sin(5 * w)) * (0.7 + 0.3 * std::exp(-t * 4));
    }
    out[i] = v * env;
  }
  return out;
}

}  // namespace

bool Synth_IsKind(const std::string& kind) {
  return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

bool Synth_IsInstrument(const std::string& instrument) {
  return std::find(std::begin(kInstruments), std::end(kInstruments), instrument) !=
         std::end(kInstruments);
}

std::vector<i16> Synth_RenderEffect(const SynthEffect& e) {
  if (!Synth_IsKind(e.kind)) return {};
  // A tone takes its length from its notes, so `ms` is not checked for it; the total of the notes
  // is held to the same limit further down.
  const bool byNotes = e.kind == "tone";
  if (!byNotes && (e.ms < 1 || e.ms > kMaxEffectMs)) return {};
  Noise noise(e.seed);
  std::vector<double> out;
  if (e.kind == "shot") {
    out = Shot(e.ms, e.hz, e.bright, noise);
  } else if (e.kind == "burst") {
    for (int k = 0; k < std::max(1, e.count); ++k) {
      // One factor from 0.85 to 1.15 sets both pitch and level. Three 300 ms shots with a 100 ms
      // gap overlap and last 500 ms in all.
      const double vary = 0.85 + 0.3 * noise.Unit();
      MixAt(&out, Shot(e.ms, e.hz * vary, e.bright, noise), Samples(k * e.gapMs), vary);
    }
  } else if (e.kind == "explosion") {
    out = Explosion(e.ms, e.hz, e.bright, noise);
  } else if (e.kind == "engine") {
    out = Engine(e.ms, e.hz, e.hzEnd, e.bright, noise);
  } else if (e.kind == "click") {
    out = Click(e.ms, e.hz, noise);
  } else if (e.kind == "tone") {
    int total = 0;
    for (const SynthNote& note : e.notes) total += std::max(0, note.ms);
    if (e.notes.empty() || total < 1 || total > kMaxEffectMs) return {};
    out = Tone(e.notes);
  } else if (e.kind == "splash") {
    out = Splash(e.ms, e.bright, noise);
  } else if (e.kind == "crash") {
    out = Crash(e.ms, e.hz, e.bright, noise);
  } else if (e.kind == "fire") {
    out = Fire(e.ms, e.bright, noise);
  } else if (e.kind == "thud") {
    out = Thud(e.ms, e.hz, e.bright, noise);
  } else {
    out = Ambient(e, noise);
  }
  // Ambient has already muffled its events one by one; doing it here would muffle them twice.
  if (e.kind != "ambient") Distance(&out, e.distance);
  return Finish(std::move(out), e.gain);
}

std::vector<i16> Synth_RenderMusic(const MusicScore& score) {
  if (score.parts.empty() || score.bpm < 30 || score.bpm > 300) return {};
  const double beat = 60.0 / score.bpm * kRate;
  double longest = 0;
  for (const MusicPart& part : score.parts) {
    double beats = 0;
    for (const MusicNote& note : part.notes) beats += std::max(0.0, note.beats);
    longest = std::max(longest, beats);
  }
  // Checked before the buffers are sized, so an overlong score allocates nothing.
  if (longest * beat > kMaxMusicSeconds * kRate) return {};
  const size_t frames = static_cast<size_t>(longest * beat);
  std::vector<double> left(frames, 0.0), right(frames, 0.0);
  // Shared by all parts in order, though only drums draw from it: a drum note added early changes
  // the noise of the later ones.
  Noise noise(0x5EEDu);
  for (const MusicPart& part : score.parts) {
    const double pan = std::clamp(part.pan, -1.0, 1.0);
    // The squares of both sides add up to level squared, so loudness holds across the pan: the
    // centre gives 0.707 each, -0.5 gives 0.866 and 0.5.
    const double toLeft = part.level * std::sqrt((1.0 - pan) / 2.0);
    const double toRight = part.level * std::sqrt((1.0 + pan) / 2.0);
    double at = 0;
    for (const MusicNote& note : part.notes) {
      // Cut from the running beat count, so rounding doesn't pile up. At 110 bpm a beat is
      // 12027.27 samples and the fifth one-beat note starts at 48109, not 4 * 12027 = 48108.
      const size_t start = static_cast<size_t>(at * beat);
      at += std::max(0.0, note.beats);
      const size_t end = std::min(frames, static_cast<size_t>(at * beat));
      // `at` has already moved on, so a skipped rest still takes up its time.
      if (note.midi < 0 || end <= start) continue;
      const std::vector<double> v = Voice(part.instrument, note.midi, end - start, noise);
      for (size_t i = 0; i < v.size(); ++i) {
        left[start + i] += v[i] * toLeft;
        right[start + i] += v[i] * toRight;
      }
    }
  }
  double peak = 0;
  for (size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  // One scale from the louder channel's peak for both sides; separate scales would undo the
  // panning.
  const double scale = peak > 0 ? 0.8 * 32000.0 / peak : 0.0;
  std::vector<i16> out(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    out[2 * i] = static_cast<i16>(std::lround(std::clamp(left[i] * scale, -32767.0, 32767.0)));
    out[2 * i + 1] = static_cast<i16>(std::lround(std::clamp(right[i] * scale, -32767.0, 32767.0)));
  }
  return out;
}
