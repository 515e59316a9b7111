// Sound: the sound thread, sound banks, play channels and movies.
#pragma once

#include "app/app.h"

class SoundThread {
 public:
  SoundThread();
  ~SoundThread();
};

class SoundListener {
 public:
  SoundListener();
  ~SoundListener();
};

extern SoundThread* g_soundThread;
extern SoundListener* g_soundListener;

void Snd_PostStop();
void Snd_PostResume();
void Snd_PlayCue(i32 cue);
void Snd_CloseAllBanks();
// The start-up probe (probe 1) and the sound thread's set-up; always ready until sound comes.
bool Snd_InitDirectSound(i32 probe);

// Movies: one clip of the Videos folder at a time, decoded into an off-screen surface
// of the display's format and copied centred onto the screen; its sound goes to an
// audio stream beside the sound voices. Failures while opening are fatal.
constexpr i32 kMovieClipCount = 16;
extern const char* g_movieClips[kMovieClipCount];  // file names by clip number
void Movie_Init();
void Movie_Shutdown();
void Movie_InitClipNames();
// "<Videos folder>\<file name>" into `path` (kFilePathSize bytes); false when the clip
// number is outside the table or the path does not fit.
bool Movie_ClipPath(i32 clip, char* path);
void Movie_Play(i32 clip);  // opens the clip unless one is open
void Movie_Start();         // runs it
void Movie_Stop();
void Movie_Release();
// The idle step: shows the frame due and feeds the sound; at the end of the clip (or on a
// skip request) stops and releases it in screen mode 26, else goes on to the next
// screen. False when a frame could not be decoded.
bool Movie_Update();
bool Movie_IsPlaying();
bool Movie_IsRunning();
void Movie_RequestSkip();
void Movie_ClearSkip();
bool Movie_SkipRequested();
void Movie_CheckSkip();
