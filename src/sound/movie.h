// Movie playback's state, shared by src/sound/movie*.cpp and its tests.
#pragma once

#include "sound/sound.h"
#include "gfx/gfx.h"

// The sound of a clip as it is played: 22050 sample frames a second, two channels.
constexpr int kMovieSampleRate = 22050;
constexpr int kMovieChannels = 2;

struct MovieState {
  u8 playing = 0;  // a clip is open
  u8 running = 0;
  u8 skipRequest = 0;
  sys::MovieFile* file = nullptr;
  sys::MovieInfo info;
  DDSurface surface;  // the frame decoded last, in the display's format
  sys::Rect source{};  // (0, 0, clip width, clip height)
  sys::Rect dest{};    // the same size centred in the screen; may reach past it
  u32 playedMs = 0;    // clip time played before the current run
  u32 runStartMs = 0;  // the clock when the current run began
  sys::AudioStream* audio = nullptr;  // null: the clip plays silently
  std::vector<i16> pendingSound;      // read from the clip, not yet taken by the stream
  i64 soundTaken = 0;                 // sample frames read from the clip so far
};
extern MovieState g_movie;

// The clip's time now: what was played before plus the current run.
u32 Movie_ClipTime();
