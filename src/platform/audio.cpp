// The software mixer: 36 voices of converted samples and the streams, mixed into
// 22050 Hz stereo for whichever device plays it.
#include "platform/audio_local.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

namespace sys {

// Converts each sample once, when its buffer is created, into 16-bit stereo at the output rate, so
// mixing only has to scale and add. Buffers are slots of a fixed table, while streams are
// allocated one by one and queue sound at their own rate. The open device calls audio_mix, which
// sums the playing voices and the streams under g_mixMutex. Calls that change a voice or a stream
// first run CatchUp, so the virtual device renders the time already passed with the old state, and
// only then take the lock.
struct AudioBuffer {
  bool used = false;
  std::shared_ptr<const std::vector<i16>> samples;  // interleaved stereo at kAudioRate
  u32 frames = 0;
  u32 position = 0;
  bool playing = false;
  bool loop = false;
  i32 volume = 0;
  i32 pan = 0;
  float gain_left = 1.0f;
  float gain_right = 1.0f;
};

struct AudioStream {
  int rate = 0;
  int channels = 0;
  std::deque<i16> samples;  // interleaved, at the stream's rate
  u32 fraction = 0;         // 16.16 position within the first frame
};

namespace {

enum class Device { None, Sdl, Virtual };

std::mutex g_mixMutex;  // voices and streams; held while a block is mixed
// Callers hold pointers straight into this table, so its slots must not move.
AudioBuffer g_voices[kAudioVoices];
// audio_stream_open allocates the entries and audio_stream_close deletes them.
std::vector<AudioStream*> g_streams;
std::atomic<Device> g_device{Device::None};  // read by any thread

// Every 2000 hundredths, or 20 dB, is a factor of ten in amplitude: -600 gives about 0.5. From
// -10000 down the result is exact silence and not a tiny remainder.
float GainOf(i32 hundredthsDb) {
  if (hundredthsDb <= -10000) return 0.0f;
  return static_cast<float>(std::pow(10.0, static_cast<double>(hundredthsDb) / 2000.0));
}

// Pan only weakens the opposite side: volume -500 with pan 1000 gives left -1500 and right -500.
// The mixer reads just the stored gains, so this has to follow every change of volume or pan.
void UpdateGains(AudioBuffer* b) {
  const i32 left = b->volume - (b->pan > 0 ? b->pan : 0);
  const i32 right = b->volume + (b->pan < 0 ? b->pan : 0);
  b->gain_left = GainOf(left);
  b->gain_right = GainOf(right);
}

// The device's own catching up must not run under the mix lock (it mixes).
void CatchUp() {
  if (g_device == Device::Virtual) detail::virtual_audio_catch_up();
}

i16 SampleAt(const u8* data, const AudioFormat& f, u32 frame, u32 channel) {
  const u8* p = data + static_cast<size_t>(frame) * f.block_align +
                channel * (f.bits_per_sample / 8u);
  // 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512. The 16-bit
  // ones below are put together from their low byte first.
  if (f.bits_per_sample == 8) return static_cast<i16>((static_cast<int>(p[0]) - 128) * 256);
  return static_cast<i16>(static_cast<u16>(p[0] | (p[1] << 8)));
}

// The caller must hold g_mixMutex until it has set `used`, or two threads could get the same slot.
AudioBuffer* FreeVoice() {
  for (AudioBuffer& v : g_voices)
    if (!v.used) return &v;
  return nullptr;
}

i16 Clamp16(float v) {
  long r = std::lrintf(v);
  if (r > 32767) r = 32767;
  if (r < -32768) r = -32768;
  return static_cast<i16>(r);
}

}  // namespace

// Accepts plain PCM whose block size matches its channels and bits, such as 4 bytes for 16-bit
// stereo. audio_buffer_create divides by the block size and the rate, so it relies on this check
// to keep out zeros.
bool audio_format_playable(const AudioFormat& f) {
  return f.format_tag == 1 && (f.channels == 1 || f.channels == 2) &&
         (f.bits_per_sample == 8 || f.bits_per_sample == 16) &&
         f.block_align == f.channels * f.bits_per_sample / 8 && f.samples_per_sec >= 1000 &&
         f.samples_per_sec <= 192000;
}

// TQVM_AUDIO picks the device by name; unset or empty means virtual when headless and SDL
// otherwise. "none" and unknown names fail. g_device changes only after the device has opened, and
// a second call while one is open just returns true.
bool audio_open() {
  if (g_device != Device::None) return true;
  const char* choice = std::getenv("TQVM_AUDIO");
  std::string which = choice ? choice : "";
  if (which == "none") return false;
  if (which.empty()) which = is_headless() ? "virtual" : "sdl";
  if (which == "sdl") {
    if (!detail::sdl_audio_open()) return false;
    g_device = Device::Sdl;
    return true;
  }
  if (which != "virtual" || !detail::virtual_audio_open()) return false;
  g_device = Device::Virtual;
  return true;
}

// Voices and streams keep their state; only the device goes away.
void audio_close() {
  if (g_device == Device::Sdl) detail::sdl_audio_close();
  if (g_device == Device::Virtual) detail::virtual_audio_close();
  g_device = Device::None;
}

bool audio_is_open() { return g_device != Device::None; }

AudioBuffer* audio_buffer_create(const AudioFormat& f, const void* data, u32 bytes) {
  if (!audio_format_playable(f) || !data) return nullptr;
  // Bytes of an incomplete last frame are ignored.
  const u32 inFrames = bytes / f.block_align;
  if (inFrames == 0) return nullptr;
  // Linear interpolation to the output's rate; the same rate copies frame for frame.
  const std::uint64_t outFrames64 =
      (static_cast<std::uint64_t>(inFrames) * kAudioRate + f.samples_per_sec - 1) / f.samples_per_sec;
  const u32 outFrames = static_cast<u32>(std::max<std::uint64_t>(1, outFrames64));
  auto out = std::make_shared<std::vector<i16>>(static_cast<size_t>(outFrames) * 2);
  const u8* in = static_cast<const u8*>(data);
  // For an 11025 Hz sample the step is 0.5: output frame 3 lies at 1.5 and is the mean of input
  // frames 1 and 2.
  const double step = static_cast<double>(f.samples_per_sec) / kAudioRate;
  for (u32 i = 0; i < outFrames; ++i) {
    const double at = i * step;
    u32 a = static_cast<u32>(at);
    if (a >= inFrames) a = inFrames - 1;
    // The last frame has no successor and is paired with itself, so its value is held.
    const u32 b = a + 1 < inFrames ? a + 1 : a;
    const double t = at - a;
    for (u32 c = 0; c < 2; ++c) {
      // A mono sample goes to both sides.
      const u32 source = f.channels == 2 ? c : 0;
      const double sa = SampleAt(in, f, a, source);
      const double sb = SampleAt(in, f, b, source);
      (*out)[i * 2 + c] = static_cast<i16>(std::lround(sa + (sb - sa) * t));
    }
  }
  CatchUp();
  // The slow conversion is done before the lock is taken, so it does not hold up the mixer. If
  // every slot is taken, the converted samples are dropped and the caller gets null.
  std::lock_guard<std::mutex> lock(g_mixMutex);
  AudioBuffer* v = FreeVoice();
  if (!v) return nullptr;
  *v = AudioBuffer{};
  v->used = true;
  v->samples = std::move(out);
  v->frames = outFrames;
  UpdateGains(v);
  return v;
}

// The copy shares the sample data but not the settings: it starts stopped, at full volume and
// centred.
AudioBuffer* audio_buffer_duplicate(AudioBuffer* b) {
  if (!b) return nullptr;
  CatchUp();
  std::lock_guard<std::mutex> lock(g_mixMutex);
  AudioBuffer* v = FreeVoice();
  if (!v) return nullptr;
  *v = AudioBuffer{};
  v->used = true;
  v->samples = b->samples;
  v->frames = b->frames;
  UpdateGains(v);
  return v;
}

// Frees the slot and this voice's share of the samples; duplicates keep theirs. The slot can be
// handed out again at once, so the pointer must not be used afterwards.
void audio_buffer_release(AudioBuffer* b) {
  if (!b) return;
  CatchUp();
  std::lock_guard<std::mutex> lock(g_mixMutex);
  *b = AudioBuffer{};
}

bool audio_buffer_shares(const AudioBuffer* a, const AudioBuffer* b) {
  std::lock_guard<std::mutex> lock(g_mixMutex);
  return a && b && a->samples && a->samples == b->samples;
}

void audio_buffer_play(AudioBuffer* b, bool loop) {
  if (!b) return;
  CatchUp();
  std::lock_guard<std::mutex> lock(g_mixMutex);
  // Playing starts from the beginning, even for a voice already playing or one stopped halfway.
  b->position = 0;
  b->loop = loop;
  b->playing = true;
}

void audio_buffer_stop(AudioBuffer* b) {
  if (!b) return;
  CatchUp();
  std::lock_guard<std::mutex> lock(g_mixMutex);
  b->playing = false;
}

bool audio_buffer_playing(const AudioBuffer* b) {
  if (!b) return false;
  // Catching up first lets a voice whose end has passed by now report that it has stopped.
  CatchUp();
  std::lock_guard<std::mutex> lock(g_mixMutex);
  return b->playing;
}

void audio_buffer_set_volume(AudioBuffer* b, i32 volume) {
  if (!b) return;
  CatchUp();
  std::lock_guard<std::mutex> lock(g_mixMutex);
  // Volume can only weaken a sample; 0 is its own level.
  b->volume = std::clamp(volume, -10000, 0);
  UpdateGains(b);
}

void audio_buffer_set_pan(AudioBuffer* b, i32 pan) {
  if (!b) return;
  CatchUp();
  std::lock_guard<std::mutex> lock(g_mixMutex);
  b->pan = std::clamp(pan, -10000, 10000);
  UpdateGains(b);
}

int audio_voices_in_use() {
  std::lock_guard<std::mutex> lock(g_mixMutex);
  int n = 0;
  for (const AudioBuffer& v : g_voices) n += v.used ? 1 : 0;
  return n;
}

// Writes `frames` stereo pairs to `out`. The sum is kept in floats and clipped once at the end, so
// voices that together exceed 16 bits are not cut off one by one. The lock is held for the whole
// call.
void audio_mix(i16* out, int frames) {
  constexpr int kBlock = 512;
  float acc[kBlock * 2];
  std::lock_guard<std::mutex> lock(g_mixMutex);
  for (int done = 0; done < frames;) {
    const int n = std::min(kBlock, frames - done);
    std::fill(acc, acc + n * 2, 0.0f);
    for (AudioBuffer& v : g_voices) {
      if (!v.used || !v.playing) continue;
      const i16* s = v.samples->data();
      int i = 0;
      // A short looping voice can wrap several times in a block: 200 frames fill 512 as runs of
      // 200, 200 and 112. The loop advances because a voice has at least one frame and its
      // position stays below `frames`.
      while (i < n && v.playing) {
        const u32 run = std::min<u32>(static_cast<u32>(n - i), v.frames - v.position);
        const i16* p = s + static_cast<size_t>(v.position) * 2;
        float* a = acc + i * 2;
        for (u32 k = 0; k < run; ++k) {
          a[k * 2] += p[k * 2] * v.gain_left;
          a[k * 2 + 1] += p[k * 2 + 1] * v.gain_right;
        }
        i += static_cast<int>(run);
        v.position += run;
        if (v.position >= v.frames) {
          v.position = 0;
          if (!v.loop) v.playing = false;
        }
      }
    }
    for (AudioStream* st : g_streams) {
      // The step is 16.16 fixed point: 44100 Hz gives 2.0 and takes every second frame, 11025 Hz
      // gives 0.5 and plays each frame twice. There is no interpolation here.
      const u32 step = static_cast<u32>((static_cast<std::uint64_t>(st->rate) << 16) / kAudioRate);
      const size_t have = st->samples.size() / static_cast<size_t>(st->channels);
      std::uint64_t pos = st->fraction;
      for (int k = 0; k < n; ++k) {
        const size_t frame = static_cast<size_t>(pos >> 16);
        // A stream that runs dry adds nothing to the rest of the block.
        if (frame >= have) break;
        const size_t at = frame * static_cast<size_t>(st->channels);
        acc[k * 2] += st->samples[at];
        acc[k * 2 + 1] += st->samples[at + (st->channels == 2 ? 1 : 0)];
        pos += step;
      }
      // A step above 1 can carry the position past the queue: at 2.0 with 3 frames queued it stops
      // at 4, and only 3 can be removed.
      const size_t used = std::min(static_cast<size_t>(pos >> 16), have);
      st->samples.erase(st->samples.begin(),
                        st->samples.begin() + static_cast<std::ptrdiff_t>(used * st->channels));
      // The part below one frame carries over, so the next block goes on without a jump.
      st->fraction = static_cast<u32>(pos & 0xFFFF);
    }
    for (int k = 0; k < n * 2; ++k) out[done * 2 + k] = Clamp16(acc[k]);
    done += n;
  }
}

std::vector<i16> audio_take_capture() {
  if (g_device != Device::Virtual) return {};
  // Renders up to now first, so the capture includes sound played since the last call.
  detail::virtual_audio_catch_up();
  return detail::virtual_audio_take();
}

AudioStream* audio_stream_open(int samples_per_sec, int channels) {
  if (g_device == Device::None || samples_per_sec < 1000 || samples_per_sec > 192000 ||
      (channels != 1 && channels != 2))
    return nullptr;
  auto* s = new AudioStream;
  s->rate = samples_per_sec;
  s->channels = channels;
  CatchUp();
  std::lock_guard<std::mutex> lock(g_mixMutex);
  g_streams.push_back(s);
  return s;
}

bool audio_stream_write(AudioStream* s, const i16* samples, int frames) {
  if (!s || !samples || frames < 0) return false;
  CatchUp();
  std::lock_guard<std::mutex> lock(g_mixMutex);
  // A second of the stream's own sound may wait.
  const size_t queued = s->samples.size() / static_cast<size_t>(s->channels);
  // A write is taken whole or refused: at 22050 Hz with 20000 frames waiting, 3000 more are turned
  // down and the caller has to try again later.
  if (queued + static_cast<size_t>(frames) > static_cast<size_t>(s->rate)) return false;
  s->samples.insert(s->samples.end(), samples, samples + static_cast<size_t>(frames) * s->channels);
  return true;
}

int audio_stream_queued_frames(const AudioStream* s) {
  if (!s) return 0;
  CatchUp();
  std::lock_guard<std::mutex> lock(g_mixMutex);
  return static_cast<int>(s->samples.size() / static_cast<size_t>(s->channels));
}

void audio_stream_close(AudioStream* s) {
  if (!s) return;
  CatchUp();
  std::lock_guard<std::mutex> lock(g_mixMutex);
  // The stream leaves the list under the lock before it is deleted, so a running mix cannot reach
  // freed memory.
  g_streams.erase(std::remove(g_streams.begin(), g_streams.end(), s), g_streams.end());
  delete s;
}

}  // namespace sys
