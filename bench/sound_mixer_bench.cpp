// The software mixer with all 36 voices playing: ten seconds of 22050 Hz stereo, mixed
// in device buffers of 512 frames. Budget: under 200 ms of one core in a Release build.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/platform.h"

namespace {

void BM_MixTenSecondsOf36Voices(benchmark::State& state) {
  // Each voice its own sound of 1.5 s, looped, at its own volume and pan.
  std::vector<sys::AudioBuffer*> voices;
  for (int v = 0; v < sys::kAudioVoices; ++v) {
    std::vector<i16> samples(33075);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<i16>(std::lround(std::sin(0.01 * (v + 1) * i) * 8000));
    sys::AudioFormat format;
    format.channels = 1;
    format.samples_per_sec = v % 2 ? 11025 : 22050;  // half of them converted
    sys::AudioBuffer* b = sys::audio_buffer_create(
        format, samples.data(), static_cast<u32>(samples.size() * sizeof(i16)));
    if (!b) {
      state.SkipWithError("no voice");
      return;
    }
    sys::audio_buffer_set_volume(b, -v * 50);
    sys::audio_buffer_set_pan(b, (v - 18) * 500);
    sys::audio_buffer_play(b, true);
    voices.push_back(b);
  }
  std::vector<i16> block(sys::kAudioDeviceFrames * 2);
  const int blocks = 10 * sys::kAudioRate / sys::kAudioDeviceFrames;
  for (auto _ : state) {
    for (int i = 0; i < blocks; ++i) sys::audio_mix(block.data(), sys::kAudioDeviceFrames);
    benchmark::DoNotOptimize(block.data());
  }
  for (sys::AudioBuffer* b : voices) sys::audio_buffer_release(b);
}
BENCHMARK(BM_MixTenSecondsOf36Voices)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
