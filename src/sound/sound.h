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

void Movie_Init();
void Movie_Shutdown();
void Movie_Stop();
