// Sound: the sound thread, sound banks, play channels and movies.
//
// All sound plays on one worker thread, the SoundThread, which alone touches the audio
// output and the banks. Everything else posts it messages 1025..1044; a message with data
// carries a heap SoundRequest that the sound thread frees.
#pragma once

#include "app/app.h"

#include <atomic>

// Messages of the sound thread (WM_USER + 1 ..).
enum : u32 {
  SND_MSG_RESUME = 1025,
  SND_MSG_QUIT = 1026,
  SND_MSG_SUSPEND = 1027,
  SND_MSG_INIT = 1028,
  SND_MSG_SET_SOUNDS = 1034,      // lParam: the new PlaySounds
  SND_MSG_SET_MUSIC = 1035,       // lParam: the new PlayMusic
  SND_MSG_MUSIC = 1036,           // lParam 1 start, 0 stop
  SND_MSG_BATTLE_BANKS = 1037,    // a battle starts running
  SND_MSG_PLAY_CUE = 1038,
  SND_MSG_PLAY_VOICE = 1039,
  SND_MSG_CUE_LOOP_OR_STOP = 1040,
  SND_MSG_MENU_BANKS = 1041,      // a battle is over
  SND_MSG_AMBIENT = 1042,
  SND_MSG_STOP_ALL = 1043,
  SND_MSG_VOICE_BANK = 1044,      // lParam non-zero: the bank of kind 2, else kind 1
};

// A thread with a message queue of its own and a start handshake.
class ThreadObject {
 public:
  ThreadObject();
  virtual ~ThreadObject();
  virtual bool Post(u32 message, sys::uptr wParam, sys::iptr lParam);
  virtual u32 Run();
  // Starts the thread and waits (bounded) until its queue is there; then posts 1028.
  // False when the thread did not start.
  bool Start();

  std::atomic<u32> threadState{3};  // 0 running, 1 suspended, 2 stopped or failed, 3 new
  sys::MessageQueue* queue = nullptr;
  sys::Event* startEvent = nullptr;

 protected:
  static u32 ThreadEntry(void* object);
  bool launched_ = false;  // a thread was started over the queue, which is then its
};

class SoundThread : public ThreadObject {
 public:
  SoundThread();  // starts the thread; the device is set up there by message 1028
  // Without `start` no thread runs: the object only queues (tests hand it the messages).
  explicit SoundThread(bool start);
  ~SoundThread() override;  // stops the thread (bounded wait)
  u32 Run() override;
  // Handles one message as the thread's loop does; false for the quit.
  bool Handle(u32 message, sys::uptr wParam, sys::iptr lParam);

  u32 GetState() const { return threadState; }
  void SetState(u32 state) { threadState = state; }
  bool IsRunning() const { return threadState == 0; }
  bool IsSuspended() const { return threadState == 1; }
  u32 GetLastCueTime() const { return lastCueTime; }
  void SetLastCueTime(u32 t) { lastCueTime = t; }
  u32 GetAmbientDelay() const { return ambientDelay; }
  void SetAmbientDelay(u32 d) { ambientDelay = d; }
  // A quit or a stop waits in the thread's queue.
  bool StopPending() const;
  void Suspend();

  u32 lastCueTime = 0;
  u32 ambientDelay = 0;
  u32 deviceReady = 0;
  u32 musicOn = 0;
  u32 spareWord = 0;
  u8 spareByte = 0;

 private:
  void PostStartMusic();  // what Snd_StartMusic posts, from the thread itself

  bool started_ = false;
  sys::Event* setupEvent_ = nullptr;
  sys::Event* stopEvent_ = nullptr;
};

// A frame-pacing thread the program offers but does not start.
class TimerThread : public ThreadObject {
 public:
  TimerThread(u32 periodMs, bool pacing, sys::MessageQueue* target);
  bool Post(u32 message, sys::uptr wParam, sys::iptr lParam) override;
  u32 Run() override;

  i64 ticksPerMs = 0;
  u32 periodMs;
  bool pacing;
  sys::MessageQueue* target;
  u32 baseTime = 0;
  i32 averageElapsed = 0;
};

// Pan and volume of a map point from the part of the battle map on screen.
class SoundListener {
 public:
  SoundListener();  // disabled
  explicit SoundListener(const sys::Rect& view);
  void SetView(const sys::Rect* view);  // null disables
  void ComputePanVolume(i32* pan, i32* volume, u32* frequency, i32 x, i32 y,
                        bool quieter) const;

  sys::Rect margin{};
  i32 centreX = 0;
  i32 centreY = 0;
  i32 scaleX = 0;
  i32 scaleY = 0;
  u32 enabled = 0;
};

extern SoundThread* g_soundThread;
extern SoundListener* g_soundListener;

// Posting operations (main thread). The play operations post nothing unless the sound
// thread is running (state 0).
void Snd_PlayCue(u32 id, i32 ignored = 0, i32 music = 0);
void Snd_PlayAt(u32 id, i32 x, i32 y);
void Snd_PlaySideCue(u32 id, i8 player, i32 ignored = 0);
void Snd_PlaySideAt(u32 id, i8 player, i32 x, i32 y);
void Snd_PlaySideCueNet(u32 id, i8 player, i32 ignored = 0);
void Snd_StartMusic();
void Snd_StopMusic(u32 id);
void Snd_PostResume();
void Snd_PostStop();
void Snd_AmbientTick();
// What the sound thread reported for the main thread: its boxes, the settings it turns
// off and its fatal errors. The message pump calls it.
void Snd_HandleThreadReports();

void Snd_CloseAllBanks();
// The start-up probe (probe 1) and the sound thread's set-up (probe 0).
bool Snd_InitDirectSound(i32 probe);
const char* Snd_ErrorText(u32 result);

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
