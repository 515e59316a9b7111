// The headless audio device: no sound card, a capture of what would be heard. It is
// pulled by the virtual clock: each catch-up mixes the frames of the time that passed,
// in device buffers of kAudioDeviceFrames, so a run hears the same at the same times.
#include "platform/audio_local.h"

#include <mutex>

namespace sys::detail {
namespace {

// The latest minute of output is kept.
constexpr size_t kCaptureLimit = static_cast<size_t>(kAudioRate) * 2 * 60;

std::mutex g_deviceMutex;
bool g_open = false;
std::uint64_t g_renderedFrames = 0;
std::vector<i16> g_capture;

std::uint64_t FramesDue() {
  return static_cast<std::uint64_t>(millis()) * kAudioRate / 1000;
}

}  // namespace

bool virtual_audio_open() {
  std::lock_guard<std::mutex> lock(g_deviceMutex);
  g_open = true;
  g_renderedFrames = FramesDue();
  g_capture.clear();
  return true;
}

void virtual_audio_close() {
  std::lock_guard<std::mutex> lock(g_deviceMutex);
  g_open = false;
  g_capture.clear();
  g_capture.shrink_to_fit();
}

void virtual_audio_catch_up() {
  std::lock_guard<std::mutex> lock(g_deviceMutex);
  if (!g_open) return;
  const std::uint64_t due = FramesDue();
  i16 block[kAudioDeviceFrames * 2];
  while (g_renderedFrames < due) {
    const int n = static_cast<int>(
        std::min<std::uint64_t>(kAudioDeviceFrames, due - g_renderedFrames));
    audio_mix(block, n);
    g_capture.insert(g_capture.end(), block, block + n * 2);
    g_renderedFrames += static_cast<std::uint64_t>(n);
  }
  if (g_capture.size() > kCaptureLimit)
    g_capture.erase(g_capture.begin(),
                    g_capture.end() - static_cast<std::ptrdiff_t>(kCaptureLimit));
}

std::vector<i16> virtual_audio_take() {
  std::lock_guard<std::mutex> lock(g_deviceMutex);
  std::vector<i16> out;
  out.swap(g_capture);
  return out;
}

}  // namespace sys::detail
