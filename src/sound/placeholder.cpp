// Stand-ins for the sound system: no thread, nothing plays.
#include "sound/sound.h"

SoundThread* g_soundThread = nullptr;
SoundListener* g_soundListener = nullptr;

SoundThread::SoundThread() {}
SoundThread::~SoundThread() {}

SoundListener::SoundListener() {}
SoundListener::~SoundListener() {}

void Snd_PostStop() {}
void Snd_PostResume() {}
void Snd_PlayCue(i32) {}
void Snd_CloseAllBanks() {}
bool Snd_InitDirectSound(i32) { return true; }
