// Audio streams before there is audio output: none can be opened.
#include "platform/platform.h"

namespace sys {

AudioStream* audio_stream_open(int, int) { return nullptr; }
bool audio_stream_write(AudioStream*, const i16*, int) { return false; }
int audio_stream_queued_frames(const AudioStream*) { return 0; }
void audio_stream_close(AudioStream*) {}

}  // namespace sys
