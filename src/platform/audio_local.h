// Private to src/platform/: the audio devices behind audio_open. Each calls audio_mix
// for the frames it plays.
#pragma once

#include "platform/platform.h"

namespace sys::detail {

bool sdl_audio_open();
void sdl_audio_close();

bool virtual_audio_open();
void virtual_audio_close();
// Renders the mix of the time passed since the last call (a no-op when closed).
void virtual_audio_catch_up();
std::vector<i16> virtual_audio_take();

}  // namespace sys::detail
