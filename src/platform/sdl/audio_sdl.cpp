// The real audio device: SDL's output at the mixer's format, pulling the mix from
// SDL's audio thread one device buffer at a time.
#include "platform/audio_local.h"

#include <SDL.h>

namespace sys::detail {
namespace {

SDL_AudioDeviceID g_device = 0;

void Fill(void*, Uint8* stream, int bytes) {
  audio_mix(reinterpret_cast<i16*>(stream), bytes / 4);
}

}  // namespace

bool sdl_audio_open() {
  if (g_device) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kAudioDeviceFrames;
  want.callback = Fill;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to what the card takes.
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!g_device) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(g_device, 0);
  return true;
}

void sdl_audio_close() {
  if (!g_device) return;
  SDL_CloseAudioDevice(g_device);
  g_device = 0;
  // Audio alone (the headless back end) is all of SDL: end it whole, which frees its state.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == SDL_INIT_AUDIO)
    SDL_Quit();
  else
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // SDL keeps per-thread state for threads it did not make until they clean it.
  SDL_TLSCleanup();
}

}  // namespace sys::detail
