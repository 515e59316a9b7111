// What the files of src/sound/ share: requests, banks, channels, the state the main
// thread hands the sound thread and the reports it hands back.
#pragma once

#include "sound/sound.h"

#include "core/sfx_layout.h"

#include <string>

// The record a message with data carries; the sender allocates it, the sound thread frees it.
struct SoundRequest {
  u32 soundId;
  i32 bank;        // -1 for cues and music; the side for voice cues
  u32 musicBank;   // 1038: non-zero plays from the music bank
  i32 pan;
  i32 volume;
  u32 frequency;   // always 22050, never applied
};
SoundRequest* Snd_NewRequest(u32 id, i32 bank, u32 musicBank, i32 pan, i32 volume);

// Bank kinds: 0 effects, 1 voices of side 0, 2 voices of side 1, 3 music.
constexpr u32 kSoundBankKinds = 4;
constexpr u32 kSoundChannels = 36;
constexpr u32 kFreeChannelId = 60000;

class SoundBank {
 public:
  // Maps LocalFX\<fileName>; a failure is reported as fatal and leaves the bank unusable.
  SoundBank(u32 kind, const char* fileName);
  ~SoundBank();
  u32 GetKind() const { return kind; }
  u32 GetCount() const { return count; }
  bool IsMapped() const { return view != nullptr; }
  // The entry of a sound id (an id equal to the count is the last); false when the id,
  // the entry's place in the file or its format cannot be played.
  bool GetEntry(u32 id, SfxEntry* entry) const;
  const u8* GetData(const SfxEntry& entry) const { return view + entry.offset; }

  u32 kind;
  std::string path;
  int file = -1;
  u8* view = nullptr;
  u32 size = 0;
  u32 count = 0;
};
extern SoundBank* g_soundBanks[kSoundBankKinds];
// A bank entry's wave format as the audio output takes it.
sys::AudioFormat Snd_EntryFormat(const SfxEntry& entry);

struct SoundChannel {
  sys::AudioBuffer* buffer;  // null when free
  u32 soundId;               // kFreeChannelId when free
  u32 startTime;
  i32 pan;
  i32 volume;
  u32 frequency;
  u8 loop;
  u8 shared;
  u8 hasParams;
  u32 bankKind;
};
extern SoundChannel g_soundChannels[kSoundChannels];

struct SoundParams {
  i32 pan;
  i32 volume;
  u32 frequency;
};

// Device and banks (sound thread).
extern u32 g_soundDeviceFailed;
extern u32 g_soundProbed;
bool Snd_SetupPrimary();
bool Snd_ReleaseDevice();
bool Snd_Reacquire();
void Snd_Shutdown();
void Snd_HandleError(u32 code);
SoundBank* Snd_GetBank(u32 kind);
void Snd_LoadMenuBanks();
void Snd_LoadBattleBanks();
void Snd_LoadVoiceBank1();
void Snd_LoadVoiceBank2();

// Channels (sound thread).
void Snd_PlayInChannel(u32 kind, u32 id, const SoundParams* params, bool loop);
void Snd_StopAndFree(u32 kind, u32 id);
void Snd_StopSound(u32 kind, u32 id);
void Snd_StopAllChannels();
void Snd_ReleaseAllChannels();
bool Snd_FreeChannel(u32 channel);
void Snd_ClearChannel(u32 channel);
bool Snd_ChannelHolds(u32 channel, u32 id, u32 kind);
bool Snd_ChannelIsPlaying(u32 channel);
bool Snd_IsPlaying(u32 id, u32 kind);

// Voice cues: the variant counters and the cues only their own player hears.
extern u32 g_voiceVariant2;
extern u32 g_voiceVariant3;
// The 180 private cues: 1, 14, 22, 26, 27, 63-81, 90-123, 137-165, 168, 174, 175.
bool Snd_IsPrivateCue(u32 id);
// The voice id message 1039 plays for a requested id (the variant rules; random draws
// come from `draw`, the C runtime's generator in the game), and moves no counter.
u32 Snd_VoiceVariant(u32 id, u32 kind, bool russVox, int (*draw)());

// What the sound thread reads of the main thread's state: copies the main thread
// refreshes before it posts, so the thread never reads the settings table or the screens.
struct SoundShared {
  std::atomic<u32> playSounds{0};
  std::atomic<u32> playMusic{0};
  std::atomic<i32> volume{0};
  std::atomic<u32> voiceCues{0};
  std::atomic<u32> russVox{0};
  std::atomic<u32> screenMode{0};
  std::atomic<u32> clockOn{0};
  std::atomic<i32> mapRight{-1};   // of the map image port; -1 without one
  std::atomic<i32> mapBottom{-1};
};
extern SoundShared g_soundShared;
void Snd_RefreshShared();
// Pan and volume (not quieter) of a map point by the listener as the main thread last set it.
void Snd_ListenerPanVolume(i32* pan, i32* volume, i32 x, i32 y);

// Reports the sound thread hands to the main thread (Snd_HandleThreadReports).
enum : u32 {
  SND_REPORT_FATAL_TEXT = 1,   // lParam: a resource text id
  SND_REPORT_FATAL_ERROR = 2,  // lParam: an audio result (Snd_ErrorText)
  SND_REPORT_WARNING = 3,      // lParam: a resource text id
  SND_REPORT_DISABLE = 4,      // the device cannot be created (dialog 274)
  SND_REPORT_SETTING = 5,      // wParam: setting id << 8 | value
};
void Snd_Report(u32 kind, sys::uptr wParam, sys::iptr lParam);
// A fatal report stops every later play on the thread.
extern std::atomic<u32> g_soundFatal;

// The texts the thread's reports show, fetched on the main thread before it starts.
void Snd_FetchTexts();
const char* Snd_Text(u32 id);

// The LocalFX folder, fixed before the thread starts.
extern std::string g_soundFolder;

// Where the thread's random numbers come from (the C runtime's; tests may replace it).
extern int (*g_soundRandom)();
