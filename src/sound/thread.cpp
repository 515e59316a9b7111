// Thread objects and the sound thread: its message loop, the coalescing of plays behind
// a stop, and the reports it hands the main thread.
#include "sound/sound_local.h"

#include "front/front.h"
#include "platform/platform.h"

#include <cstdlib>
#include <iterator>

// Carries sound work from the main thread to a worker and its results back. Messages wait in the
// worker's queue, Run takes them in order, drops plays that a waiting stop makes pointless, and
// hands the rest to Handle, which drives the device, banks and channels according to threadState
// and deviceReady. Folder, texts and shared settings must be filled before the thread starts,
// because it reads them from then on. Reports return through a second queue that the main thread
// drains. The frame-pacing thread reuses the same queue and start handshake, with its own meaning
// for the message numbers.
SoundThread* g_soundThread = nullptr;
SoundShared g_soundShared;
std::atomic<u32> g_soundFatal{0};
int (*g_soundRandom)() = std::rand;

namespace {

// How long a start or a stop may take before the program goes on without the thread.
constexpr u32 kHandshakeMs = 5000;

thread_local bool t_onSoundThread = false;

// Created by whichever thread calls first, which C++ makes race-free for a local static, and never
// destroyed, so a thread that outlives its object can still report.
sys::MessageQueue* Reports() {
  static sys::MessageQueue* queue = sys::queue_create();
  return queue;
}

// Run and Handle free wParam as a SoundRequest for exactly these messages. A new message with a
// request must be listed here or it leaks, and a listed one must never carry anything else in
// wParam.
bool CarriesRequest(u32 message) {
  return message == SND_MSG_MUSIC || message == SND_MSG_PLAY_CUE ||
         message == SND_MSG_PLAY_VOICE || message == SND_MSG_CUE_LOOP_OR_STOP;
}

// What a waiting stop or quit may skip: only what plays or stops sounds, and the resume.
// A message that sets state is always handled.
bool Skippable(u32 message) {
  // Starting or stopping music is not in the list although it carries a request: it changes
  // musicOn, which a later resume reads to decide whether to restart the music.
  return message == SND_MSG_PLAY_CUE || message == SND_MSG_PLAY_VOICE ||
         message == SND_MSG_CUE_LOOP_OR_STOP || message == SND_MSG_AMBIENT ||
         message == SND_MSG_STOP_ALL || message == SND_MSG_RESUME;
}

bool MusicScreen(u32 mode) {
  switch (mode) {
    case 1: case 2: case 3: case 4: case 5: case 11: case 26: return true;
  }
  return false;
}

// The id sits above the low byte and the value is cut to 8 bits, so id 5 with value 1 travels as
// 1281 and is split again by Snd_HandleThreadReports.
void ReportSetting(u32 id, u32 value) { Snd_Report(SND_REPORT_SETTING, id << 8 | (value & 0xFF), 0); }

// g_texts runs parallel to this list. A text id reported by the thread but absent here comes out
// as an empty string.
constexpr u32 kTextIds[] = {30371, 30372, 30652, 30750, 30751};
std::string g_texts[std::size(kTextIds)];

}  // namespace

// ---------------------------------------------------------------------------
// Thread objects

ThreadObject::ThreadObject() = default;

// Runs after the derived destructor, which clears launched_ once the thread has confirmed its end;
// after a timeout the queue is deliberately leaked.
ThreadObject::~ThreadObject() {
  // A queue a thread may still read is left to it.
  if (!launched_) sys::queue_destroy(queue);
}

// True means queued, not handled. On false nothing has taken the message, so a request in wParam
// still belongs to the caller.
bool ThreadObject::Post(u32 message, sys::uptr wParam, sys::iptr lParam) {
  if (!queue) return false;
  sys::queue_post(queue, message, wParam, lParam);
  return true;
}

u32 ThreadObject::Run() { return 0; }

// The queue is made before the thread, so the thread never finds it null and messages posted early
// are kept. 1028 is posted only once the handshake succeeds.
bool ThreadObject::Start() {
  if (!queue) queue = sys::queue_create();
  sys::Event* started = sys::event_create();
  startEvent = started;
  if (!sys::thread_start(&ThreadObject::ThreadEntry, this)) {
    startEvent = nullptr;
    sys::event_destroy(started);
    threadState = 2;
    return false;
  }
  // Set before the wait, because even after a timeout the thread exists and may be reading the
  // queue.
  launched_ = true;
  if (!sys::event_wait(started, kHandshakeMs)) {
    // The event stays: a late thread still signals it.
    threadState = 2;
    return false;
  }
  startEvent = nullptr;
  sys::event_destroy(started);
  Post(SND_MSG_INIT, 0, 0);
  return true;
}

// The signal comes before Run, so the handshake proves only that the thread began. Run is virtual
// and reaches SoundThread's version because Start is called from that constructor's body; called
// from the base constructor it would reach the empty one.
u32 ThreadObject::ThreadEntry(void* object) {
  auto* self = static_cast<ThreadObject*>(object);
  sys::event_signal(self->startEvent);
  self->Run();
  return 0;
}

// ---------------------------------------------------------------------------
// The sound thread

SoundThread::SoundThread() : SoundThread(true) {}

SoundThread::SoundThread(bool start) {
  queue = sys::queue_create();
  g_soundFolder = std::string(g_homeFolder ? g_homeFolder : "") + "LocalFX\\";
  Snd_FetchTexts();
  Snd_RefreshShared();
  musicOn = 0;
  lastCueTime = 0;
  // Gives 1000 to 5999 ms, counted from clock 0 because lastCueTime is 0.
  ambientDelay = 1000 + static_cast<u32>(g_soundRandom() % 5000);
  if (!start) return;
  setupEvent_ = sys::event_create();
  started_ = Start();
  // The device is set up before the start-up goes on, so what it reports comes at the
  // next pump of every run alike.
  if (started_ && sys::event_wait(setupEvent_, kHandshakeMs)) {
    // Destroyed only after a successful wait: on a timeout the thread may still signal it when it
    // gets to 1028.
    sys::event_destroy(setupEvent_);
    setupEvent_ = nullptr;
  }
}

SoundThread::~SoundThread() {
  if (!started_) {
    if (setupEvent_) sys::event_destroy(setupEvent_);
    return;
  }
  // The thread cannot wait for its own end.
  if (t_onSoundThread) return;
  sys::Event* stopped = sys::event_create();
  // Must be set before the quit is posted, since Handle signals whatever stopEvent_ holds when it
  // gets there.
  stopEvent_ = stopped;
  Post(SND_MSG_QUIT, 0, 0);
  if (sys::event_wait(stopped, kHandshakeMs)) {
    // Past its signal the thread touches neither the event nor the queue.
    sys::event_destroy(stopped);
    launched_ = false;
    sys::trace("sound thread stopped");
  } else {
    sys::trace("sound thread did not stop");
  }
}

// Asks for the message range 1026 to 1027, so it depends on quit and suspend having adjacent
// numbers.
bool SoundThread::StopPending() const {
  return sys::queue_has(queue, SND_MSG_QUIT, SND_MSG_SUSPEND);
}

// After a successful release deviceReady stays 1 with state 1, meaning the device can be
// reacquired. A failed release clears it and sets state 2, and a resume then does nothing.
void SoundThread::Suspend() {
  if (threadState == 1 || !deviceReady) return;
  deviceReady = Snd_ReleaseDevice() ? 1 : 0;
  threadState = deviceReady ? 1 : 2;
}

u32 SoundThread::Run() {
  t_onSoundThread = true;
  sys::ThreadMessage m;
  for (;;) {
    if (!sys::queue_get(queue, &m)) return 1;
    if (m.message < 1024 || m.message > 1524) continue;
    // With a cue, a music start and a suspend queued in that order, the cue is dropped, the music
    // start is handled and then the suspend. A resume ahead of a suspend is dropped too, which
    // saves reacquiring a device about to be released.
    if (m.message != SND_MSG_QUIT && Skippable(m.message) && StopPending()) {
      if (CarriesRequest(m.message)) delete reinterpret_cast<SoundRequest*>(m.wparam);
      continue;
    }
    if (!Handle(m.message, m.wparam, m.lparam)) return 0;
  }
}

// Both messages go behind whatever is already queued, and the stop must come first or it would
// silence the music just started.
void SoundThread::PostStartMusic() {
  Post(SND_MSG_STOP_ALL, 0, 0);
  Post(SND_MSG_MUSIC, reinterpret_cast<sys::uptr>(Snd_NewRequest(0, -1, 0, 0, 0)), 1);
}

// Owns the request and frees it after the switch, so a case that carries one must leave by break;
// a return would leak it.
bool SoundThread::Handle(u32 message, sys::uptr wParam, sys::iptr lParam) {
  SoundRequest* request = CarriesRequest(message) ? reinterpret_cast<SoundRequest*>(wParam) : nullptr;
  const bool ready = deviceReady && !g_soundFatal;
  const u32 now = sys::millis();
  switch (message) {
    case SND_MSG_RESUME:
      if (deviceReady && threadState == 1) {
        if (Snd_Reacquire()) {
          threadState = 0;
          if (musicOn) PostStartMusic();
        } else {
          threadState = 2;
        }
      }
      break;
    case SND_MSG_QUIT:
      threadState = 2;
      Snd_Shutdown();
      if (stopEvent_) sys::event_signal(stopEvent_);
      return false;
    case SND_MSG_SUSPEND:
      Suspend();
      break;
    case SND_MSG_INIT:
      deviceReady = Snd_InitDirectSound(0) ? 1 : 0;
      threadState = deviceReady ? 0 : 2;
      // Signalled whether or not the device came up, so a machine without sound does not hold the
      // constructor for the full timeout.
      if (setupEvent_) sys::event_signal(setupEvent_);
      break;
    case SND_MSG_SET_SOUNDS: {
      const u32 on = lParam != 0;
      g_soundShared.playSounds = on;
      ReportSetting(SETTING_PLAY_SOUNDS, on);
      if (on) {
        if (deviceReady && Snd_Reacquire()) {
          threadState = 0;
          if (musicOn) PostStartMusic();
        }
      } else if (!g_soundShared.playMusic && threadState != 1 && deviceReady) {
        // Sounds and music share the device, so it is released only when both are off.
        deviceReady = Snd_ReleaseDevice() ? 1 : 0;
        threadState = deviceReady ? 1 : 2;
      }
      // The setting was already reported as on; this second report follows it in the queue, so the
      // main thread ends with off.
      if (!deviceReady) {
        g_soundShared.playSounds = 0;
        ReportSetting(SETTING_PLAY_SOUNDS, 0);
      }
      break;
    }
    case SND_MSG_SET_MUSIC: {
      const u32 on = lParam != 0;
      g_soundShared.playMusic = on;
      ReportSetting(SETTING_PLAY_MUSIC, on);
      if (on) {
        if (deviceReady && Snd_Reacquire()) {
          if (threadState != 1) threadState = 0;
          if (musicOn || g_soundShared.screenMode == 14) PostStartMusic();
        } else {
          threadState = 2;
        }
      } else {
        // Goes through the queue, so musicOn drops to 0 only after this case has finished,
        // including any release of the device below.
        Post(SND_MSG_MUSIC, reinterpret_cast<sys::uptr>(Snd_NewRequest(0, -1, 0, 0, 0)), 0);
        if (!g_soundShared.playSounds && threadState != 1 && deviceReady) {
          deviceReady = Snd_ReleaseDevice() ? 1 : 0;
          threadState = deviceReady ? 1 : 2;
        }
      }
      if (!deviceReady) {
        g_soundShared.playMusic = 0;
        ReportSetting(SETTING_PLAY_MUSIC, 0);
      }
      break;
    }
    case SND_MSG_MUSIC:
      if (!request) break;
      if (lParam == 0) {
        // Cleared even when the device is not ready, so a later resume does not bring the music
        // back. A start, by contrast, sets musicOn only when the music can play now.
        musicOn = 0;
        if (ready) Snd_StopAndFree(3, request->soundId);
      } else if (ready && threadState == 0 && g_soundShared.playMusic &&
                 MusicScreen(g_soundShared.screenMode)) {
        musicOn = 1;
        const SoundParams params{0, g_soundShared.volume, 22050};
        Snd_PlayInChannel(3, request->soundId, &params, true);
      }
      break;
    case SND_MSG_BATTLE_BANKS:
      Snd_LoadBattleBanks();
      break;
    case SND_MSG_PLAY_CUE:
    case SND_MSG_CUE_LOOP_OR_STOP: {
      if (!request) break;
      // Message 1040 starts a looped effect when lParam is 1; any other value stops that effect.
      const bool looped = message == SND_MSG_CUE_LOOP_OR_STOP && lParam == 1;
      if (!ready || threadState != 0 || !g_soundShared.playSounds) break;
      if (message == SND_MSG_CUE_LOOP_OR_STOP && !looped) {
        Snd_StopSound(0, request->soundId);
        break;
      }
      const SoundParams params{request->pan, request->volume + g_soundShared.volume,
                               request->frequency};
      Snd_PlayInChannel(request->musicBank ? 3 : 0, request->soundId, &params, looped);
      // A cue with an id below 73 puts the next ambient sound off by 11000 to 15999 ms.
      if (request->soundId < 73) {
        lastCueTime = now;
        ambientDelay = 11000 + static_cast<u32>(g_soundRandom() % 5000);
      }
      break;
    }
    case SND_MSG_PLAY_VOICE: {
      if (!request) break;
      if (!ready || threadState != 0 || !g_soundShared.playSounds || !g_soundShared.voiceCues)
        break;
      const u32 kind = request->bank != 0 ? 2 : 1;
      const u32 id = Snd_VoiceVariant(request->soundId, kind, g_soundShared.russVox != 0,
                                      g_soundRandom);
      const SoundParams params{request->pan, request->volume + g_soundShared.volume,
                               request->frequency};
      Snd_PlayInChannel(kind, id, &params, false);
      // Both counters advance with each voice request played, even if its id has no variants, so
      // the pair repeats after six.
      g_voiceVariant2 = (g_voiceVariant2 + 1) % 2;
      g_voiceVariant3 = (g_voiceVariant3 + 1) % 3;
      break;
    }
    case SND_MSG_MENU_BANKS:
      Snd_ReleaseAllChannels();
      Snd_LoadMenuBanks();
      break;
    case SND_MSG_AMBIENT: {
      if (!ready || threadState != 0 || !g_soundShared.playSounds || !g_soundShared.clockOn)
        break;
      // The signed difference survives the clock's wrap: due at 0xFFFFFFF0 and now 0x10 gives 32,
      // which counts as past due.
      if (static_cast<i32>(now - (lastCueTime + ambientDelay)) <= 0) break;
      const i32 right = g_soundShared.mapRight;
      const i32 bottom = g_soundShared.mapBottom;
      // Without a battle map there is nowhere for the sound to come from.
      if (right < 0 || bottom < 0) break;
      // One draw decides place, sound and next delay. With right 1023, bottom 767 and r 100: x is
      // 33 * 7 = 231, y is 24 * 15 = 360, the id is 84 + 10 = 94 and the delay 1100 ms. As r % 17
      // is at most 16, y stays within about the upper half of the map.
      const u32 r = static_cast<u32>(g_soundRandom());
      i32 x = (right / 31) * static_cast<i32>(r % 31);
      i32 y = (bottom / 31) * static_cast<i32>(r % 17);
      if (x > right) x = right;
      if (y > bottom) y = bottom;
      SoundParams params{0, 0, 22050};
      Snd_ListenerPanVolume(&params.pan, &params.volume, x, y);
      params.volume += g_soundShared.volume;
      Snd_PlayInChannel(0, 84 + r % 15, &params, false);
      ambientDelay = 1000 + r % 5000;
      lastCueTime = now;
      break;
    }
    case SND_MSG_STOP_ALL:
      Snd_StopAllChannels();
      break;
    case SND_MSG_VOICE_BANK:
      if (lParam)
        Snd_LoadVoiceBank2();
      else
        Snd_LoadVoiceBank1();
      break;
  }
  delete request;
  return true;
}

// ---------------------------------------------------------------------------
// The frame-pacing thread

TimerThread::TimerThread(u32 period, bool pace, sys::MessageQueue* targetQueue)
    : periodMs(period), pacing(pace), target(targetQueue) {
  // Whole ticks per millisecond; a counter slower than 1000 ticks a second gives 0, which Post
  // replaces by 1 before dividing.
  ticksPerMs = sys::performance_frequency() / 1000;
  queue = sys::queue_create();
}

bool TimerThread::Post(u32 message, sys::uptr wParam, sys::iptr lParam) {
  // For this thread 1042 opens a measured interval and 1043 closes it. The caller's wParam is
  // overwritten with the time of posting in ms, so time spent waiting in the queue does not
  // distort the interval.
  if (message == SND_MSG_AMBIENT || message == SND_MSG_STOP_ALL)
    wParam = static_cast<sys::uptr>(sys::performance_counter() / (ticksPerMs ? ticksPerMs : 1));
  return ThreadObject::Post(message, wParam, lParam);
}

u32 TimerThread::Run() {
  sys::ThreadMessage m;
  for (;;) {
    if (!sys::queue_get(queue, &m)) return 1;
    switch (m.message) {
      case 1025:
      case 1028:
        threadState = 0;
        break;
      case 1026:
        threadState = 2;
        return 0;
      case 1027:
        threadState = 1;
        break;
      case 1042:
        baseTime = static_cast<u32>(m.wparam);
        break;
      case 1043: {
        // With period 33, average 14 and elapsed 10, the average becomes 12, the estimate 10 + 2 /
        // 2 = 11 and due 31, so the thread sleeps 20 ms.
        const i32 elapsed = static_cast<i32>(static_cast<u32>(m.wparam) - baseTime);
        averageElapsed = (averageElapsed + elapsed) / 2;
        const i32 estimate = elapsed + (averageElapsed - elapsed) / 2;
        const i32 due = static_cast<i32>(periodMs) - 2;
        if (pacing && estimate < due) sys::sleep_ms(static_cast<u32>(due - estimate));
        // Looks again after the sleep, so a quit that arrived meanwhile ends the thread without
        // another 1047 to the target.
        if (sys::queue_has(queue, 1026, 1026)) {
          threadState = 2;
          return 0;
        }
        if (target) sys::queue_post(target, 1047, 0, 0);
        break;
      }
      case 1045:
        pacing = m.lparam != 0;
        break;
      case 1046:
        periodMs = static_cast<u32>(m.lparam);
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// Reports to the main thread, and what the thread reads of it

void Snd_Report(u32 kind, sys::uptr wParam, sys::iptr lParam) {
  sys::queue_post(Reports(), kind, wParam, lParam);
}

void Snd_HandleThreadReports() {
  // Guards against re-entry: if handling a report runs the message pump, the nested call returns
  // at once and the outer loop takes the remaining reports in order. It is a plain bool, so only
  // one thread may call this.
  static bool handling = false;
  if (handling) return;
  handling = true;
  sys::ThreadMessage m;
  while (sys::queue_take(Reports(), &m)) {
    switch (m.message) {
      case SND_REPORT_FATAL_TEXT:
        Err_Fatal(Snd_Text(static_cast<u32>(m.lparam)));
        break;
      case SND_REPORT_FATAL_ERROR:
        Err_Fatal(Snd_ErrorText(static_cast<u32>(m.lparam)));
        break;
      case SND_REPORT_WARNING:
        Err_Warning(Snd_Text(static_cast<u32>(m.lparam)));
        break;
      case SND_REPORT_DISABLE:
        Dlg_DisableSoundAndWarn(false);
        break;
      case SND_REPORT_SETTING:
        Settings_Set(static_cast<u32>(m.wparam >> 8), static_cast<u32>(m.wparam & 0xFF));
        break;
    }
  }
  handling = false;
}

void Snd_FetchTexts() {
  for (size_t i = 0; i < std::size(kTextIds); ++i) {
    const char* text = Res_GetString(kTextIds[i]);
    // A std::string must not be assigned a null pointer, so a missing text is stored as empty.
    g_texts[i] = text ? text : "";
  }
}

const char* Snd_Text(u32 id) {
  for (size_t i = 0; i < std::size(kTextIds); ++i)
    if (kTextIds[i] == id) return g_texts[i].c_str();
  return "";
}

SoundRequest* Snd_NewRequest(u32 id, i32 bank, u32 musicBank, i32 pan, i32 volume) {
  return new SoundRequest{id, bank, musicBank, pan, volume, 22050};
}

// ---------------------------------------------------------------------------
// Voice cues

u32 g_voiceVariant2 = 0;
u32 g_voiceVariant3 = 0;

namespace {

constexpr bool PrivateCue(u32 id) {
  return id == 1 || id == 14 || id == 22 || id == 26 || id == 27 || (id >= 63 && id <= 81) ||
         (id >= 90 && id <= 123) || (id >= 137 && id <= 165) || id == 168 || id == 174 ||
         id == 175;
}

// Built at compile time with one flag for each id from 0 to 179; 90 of them are set. The size must
// match the bound in Snd_IsPrivateCue, which tests it before indexing.
struct PrivateTable {
  u8 cues[180];
  constexpr PrivateTable() : cues{} {
    for (u32 i = 0; i < 180; ++i) cues[i] = PrivateCue(i) ? 1 : 0;
  }
};
constexpr PrivateTable kPrivate;

}  // namespace

bool Snd_IsPrivateCue(u32 id) { return id < 180 && kPrivate.cues[id] != 0; }

// Most listed ids begin a run of consecutive variants: 9 yields 9 to 17, 22 yields 22 to 25, and 6
// yields 6, 7 or 8 by the shared counter. Unlisted ids pass through unchanged.
u32 Snd_VoiceVariant(u32 id, u32 kind, bool russVox, int (*draw)()) {
  if (id >= 2 && id <= 151) {
    switch (id) {
      case 2: case 18: case 22:
        id += static_cast<u32>(draw()) & 3;
        break;
      case 6: case 38: case 66: case 69: case 105:
        id += g_voiceVariant3;
        break;
      case 9:
        id += static_cast<u32>(draw()) % 9;
        break;
      case 26: case 56: case 78: case 80: case 92: case 95: case 108: case 112: case 114:
      case 116: case 118: case 120: case 139:
        id += g_voiceVariant2;
        break;
      case 28:
        id += static_cast<u32>(draw()) % 10;
        break;
      case 41: case 72: case 151:
        id += static_cast<u32>(draw()) % 6;
        break;
      case 47: case 82:
        id += static_cast<u32>(draw()) & 7;
        break;
      case 148:
        id = 146;
        break;
    }
  }
  // Applied after the variant is chosen, so for kind 2 with russVox a request for 148 becomes 146
  // and then 93, while 92 can still give 92 or 93.
  if (kind == 2 && russVox && id >= 94) id = 93;
  return id;
}
