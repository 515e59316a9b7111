// The audio device and the 36 play channels: which channel a sound plays in, and what
// a device failure does.
#include "sound/sound_local.h"

#include "front/front.h"

// Plays sounds through a fixed table of channels, each holding a buffer with the sound id and bank
// kind it was made from. Snd_InitDirectSound opens the output and loads the menu banks;
// Snd_PlayInChannel then picks a channel, fills it from a playing copy or from the bank, and
// starts it. A sound that has ended keeps its buffer, so it can be started again without going
// back to the bank. Failures go out through Snd_Report, and a failed opening at start is
// remembered so that it is not tried again.
SoundChannel g_soundChannels[kSoundChannels];
u32 g_soundDeviceFailed = 0;
u32 g_soundProbed = 0;

namespace {

// Taken once per Snd_PlayInChannel call and copied to startTime when the channel starts; a channel
// filled but not started has startTime 0.
u32 g_requestTime = 0;

void MarkAllFree() {
  for (u32 c = 0; c < kSoundChannels; ++c) Snd_ClearChannel(c);
}

void TakeParams(SoundChannel* ch, const SoundParams* params) {
  // With null params the old pan and volume stay in the fields, but hasParams 0 keeps PlayChannel
  // from applying them.
  ch->hasParams = 0;
  if (!params) return;
  ch->pan = params->pan;
  ch->volume = params->volume;
  ch->frequency = params->frequency;
  ch->hasParams = 1;
}

bool CreateChannelBuffer(SoundBank* bank, u32 id, u32 c, const SoundParams* params,
                         bool loop) {
  SfxEntry entry{};
  if (!bank->GetEntry(id, &entry)) return false;
  sys::AudioBuffer* buffer =
      sys::audio_buffer_create(Snd_EntryFormat(entry), bank->GetData(entry), entry.length);
  // Nothing in the channel has been written yet, so a failed entry or buffer leaves it as it was.
  if (!buffer) return false;
  SoundChannel* ch = &g_soundChannels[c];
  ch->buffer = buffer;
  ch->soundId = id;
  ch->startTime = 0;
  ch->loop = loop ? 1 : 0;
  ch->shared = 0;
  ch->bankKind = bank->GetKind();
  TakeParams(ch, params);
  return true;
}

bool DuplicateIntoChannel(u32 id, u32 source, u32 c, const SoundParams* params, bool loop,
                          u32 kind) {
  sys::AudioBuffer* buffer = sys::audio_buffer_duplicate(g_soundChannels[source].buffer);
  if (!buffer) return false;
  SoundChannel* ch = &g_soundChannels[c];
  ch->buffer = buffer;
  ch->soundId = id;
  ch->startTime = 0;
  ch->loop = loop ? 1 : 0;
  ch->shared = 1;
  // The source is marked as well as the copy, so shared is set on both channels after a
  // duplication.
  g_soundChannels[source].shared = 1;
  ch->bankKind = kind;
  TakeParams(ch, params);
  return true;
}

bool PlayChannel(u32 c) {
  SoundChannel* ch = &g_soundChannels[c];
  if (!sys::audio_is_open() || !ch->buffer) return false;
  ch->startTime = g_requestTime;
  if (ch->hasParams) {
    sys::audio_buffer_set_volume(ch->buffer, ch->volume);
    sys::audio_buffer_set_pan(ch->buffer, ch->pan);
  }
  // Memory buffers are never lost, so there is nothing to restore.
  sys::audio_buffer_play(ch->buffer, ch->loop != 0);
  sys::trace("sound play kind=%u id=%u channel=%u loop=%u", ch->bankKind, ch->soundId, c,
             static_cast<u32>(ch->loop));
  return true;
}

// Step 5 of the choice: a copy of the playing one, or a new buffer from the bank.
bool FillFreeChannel(SoundBank* bank, u32 kind, u32 id, u32 c, i32 playing,
                     const SoundParams* params, bool loop) {
  if (playing >= 0)
    return DuplicateIntoChannel(id, static_cast<u32>(playing), c, params, loop, kind);
  return CreateChannelBuffer(bank, id, c, params, loop);
}

}  // namespace

// ---------------------------------------------------------------------------
// Device


bool Snd_InitDirectSound(i32 probe) {
  // A probe opens the output but returns false even when that works; a later call with probe 0
  // sees g_soundProbed, skips the opening and loads the banks. Without a probe before it, a call
  // with 0 does both.
  if (g_soundDeviceFailed) return false;
  bool create = true;
  if (probe) {
    g_soundProbed = 1;
  } else {
    create = !g_soundProbed;
  }
  if (create) {
    // This forgets buffers without releasing them, so no channel may hold one at this point.
    MarkAllFree();
    // Starting the audio output stands where the sound library was loaded and its
    // device created: no output is a machine without sound, which plays silently.
    if (!sys::audio_open()) {
      if (probe)
        Dlg_DisableSoundAndWarn(true);
      else
        Snd_Report(SND_REPORT_DISABLE, 0, 0);
      g_soundDeviceFailed = 1;
      return false;
    }
  }
  if (probe) return false;
  if (!Snd_SetupPrimary()) {
    Snd_Report(SND_REPORT_DISABLE, 0, 0);
    sys::audio_close();
    return false;
  }
  Snd_LoadMenuBanks();
  return true;
}

bool Snd_SetupPrimary() { return sys::audio_is_open(); }

bool Snd_ReleaseDevice() {
  // The banks stay mapped here, so Snd_Reacquire has only the output to open again. The channels
  // come back empty: sounds cut off by the release do not resume.
  if (!sys::audio_is_open()) return true;
  for (u32 c = 0; c < kSoundChannels; ++c) {
    if (!g_soundChannels[c].buffer) continue;
    sys::audio_buffer_stop(g_soundChannels[c].buffer);
    Snd_FreeChannel(c);
  }
  sys::audio_close();
  return true;
}

bool Snd_Reacquire() {
  if (g_soundDeviceFailed) return false;
  if (sys::audio_is_open()) return true;
  if (!sys::audio_open() || !Snd_SetupPrimary()) {
    Snd_HandleError(4);
    return false;
  }
  return true;
}

void Snd_Shutdown() {
  // Channels go first, so that no buffer is still held when the device closes and the bank views
  // are unmapped.
  Snd_ReleaseAllChannels();
  sys::audio_close();
  Snd_CloseAllBanks();
}

void Snd_HandleError(u32 code) {
  // Code 4 is not fatal: sound is switched off with a warning and g_soundFatal stays as it is.
  // Other codes set the flag, and only the first of them is reported.
  if (code == 4) {
    // The settings are the main thread's to write.
    g_soundShared.playSounds = 0;
    g_soundShared.playMusic = 0;
    // The operand carries the setting's number above the low eight bits and its new value, 0, in
    // them.
    Snd_Report(SND_REPORT_SETTING, SETTING_PLAY_SOUNDS << 8 | 0, 0);
    Snd_Report(SND_REPORT_SETTING, SETTING_PLAY_MUSIC << 8 | 0, 0);
    Snd_Report(SND_REPORT_SETTING, SETTING_PLAY_VIDEOS << 8 | 0, 0);
    Snd_ReleaseAllChannels();
    sys::audio_close();
    Snd_Report(SND_REPORT_WARNING, 0, 30371);
    return;
  }
  if (g_soundFatal.exchange(1)) return;
  if (code == 5)
    Snd_Report(SND_REPORT_FATAL_TEXT, 0, 30372);
  else
    Snd_Report(SND_REPORT_FATAL_ERROR, 0, static_cast<sys::iptr>(code));
}

// The 0x8878 values are DirectSound's own results; the 0x8000 and 0x8007 ones are general COM and
// Windows results.
const char* Snd_ErrorText(u32 result) {
  switch (result) {
    case 0: return "No Sound Error";
    case 0x8878000A: return "The call failed because resources were already being used by another caller.";
    case 0x8878001E: return "The control (vol,pan,etc.) requested by the caller is not available.";
    case 0x88780032: return "This call is not valid for the current state of this object.";
    case 0x88780046: return "The caller does not have the priority level required for the function to succeed.";
    case 0x88780064: return "The specified WAVE format is not supported.";
    case 0x88780078: return "No sound driver is available for use.";
    case 0x88780082: return "This object is already initialized.";
    case 0x88780096: return "The buffer memory has been lost, and must be Restored.";
    case 0x887800A0: return "Another app has a higher priority level, preventing this call from.";
    case 0x887800AA: return "Direct Sound has not been initialized.";
    case 0x80004001: return "The function called is not supported at this time.";
    case 0x80004005: return "An undetermined error occured inside the DSound subsystem.";
    case 0x80040110: return "This object does not support aggregation.";
    case 0x8007000E: return "The DSound subsystem couldn't allocate sufficient memory.";
    case 0x80070057: return "An invalid parameter was passed to the returning function.";
  }
  return "Unknown Sound Error.";
}

// ---------------------------------------------------------------------------
// Channels

void Snd_PlayInChannel(u32 requestedKind, u32 id, const SoundParams* params, bool loop) {
  g_requestTime = sys::millis();
  // The kind is folded just as Snd_GetBank does it, because Snd_ChannelHolds compares it exactly:
  // a request for kind 7 must find channels filled as kind 0.
  const u32 kind = requestedKind >= 1 && requestedKind <= 3 ? requestedKind : 0;
  SoundBank* bank = Snd_GetBank(kind);
  if (!bank || !bank->IsMapped() || !sys::audio_is_open()) return;

  i32 free = -1, playing = -1, idle = -1;
  // The scan does not stop at a match, so each result is the highest fitting channel: with 3 and
  // 35 empty, 35 is taken.
  for (u32 c = 0; c < kSoundChannels; ++c) {
    if (!g_soundChannels[c].buffer) {
      free = static_cast<i32>(c);
    } else if (Snd_ChannelHolds(c, id, kind)) {
      if (Snd_ChannelIsPlaying(c))
        playing = static_cast<i32>(c);
      else
        idle = static_cast<i32>(c);
    }
  }
  // Music, voices and looped sounds never play twice at once; effects may overlap.
  if (playing >= 0 && (kind != 0 || loop)) return;

  // A channel that already holds the sound is preferred to an empty one, which saves making a
  // buffer.
  if (idle >= 0) {
    TakeParams(&g_soundChannels[idle], params);
    PlayChannel(static_cast<u32>(idle));
    return;
  }
  if (free >= 0) {
    if (FillFreeChannel(bank, kind, id, static_cast<u32>(free), playing, params, loop))
      PlayChannel(static_cast<u32>(free));
    return;
  }
  // Here every channel holds a buffer, so the lowest one that is not playing gives up its sound.
  for (u32 c = 0; c < kSoundChannels; ++c) {
    if (Snd_ChannelIsPlaying(c)) continue;
    // The scan found no idle copy, so a match here is a copy that has ended since then.
    if (Snd_ChannelHolds(c, id, kind)) {
      PlayChannel(c);
      return;
    }
    // This cannot free the source of the copy: a source that has stopped since the scan would have
    // matched above. If the fill fails, the channel is simply left free.
    Snd_FreeChannel(c);
    if (FillFreeChannel(bank, kind, id, c, playing, params, loop)) PlayChannel(c);
    return;
  }
  // All 36 are playing: the sound is dropped.
}

// Only the lowest matching channel is stopped; overlapping copies of an effect in higher channels
// play on.
void Snd_StopAndFree(u32 kind, u32 id) {
  for (u32 c = 0; c < kSoundChannels; ++c) {
    if (!Snd_ChannelHolds(c, id, kind)) continue;
    sys::audio_buffer_stop(g_soundChannels[c].buffer);
    Snd_FreeChannel(c);
    return;
  }
}

// The buffer is kept, so the next request for this sound finds the channel idle and reuses it.
void Snd_StopSound(u32 kind, u32 id) {
  for (u32 c = 0; c < kSoundChannels; ++c) {
    if (!Snd_ChannelHolds(c, id, kind)) continue;
    sys::audio_buffer_stop(g_soundChannels[c].buffer);
    return;
  }
}

void Snd_StopAllChannels() {
  for (SoundChannel& ch : g_soundChannels)
    if (ch.buffer) sys::audio_buffer_stop(ch.buffer);
}

void Snd_ReleaseAllChannels() {
  for (u32 c = 0; c < kSoundChannels; ++c) Snd_FreeChannel(c);
}

bool Snd_FreeChannel(u32 c) {
  // The release must come before the clear, which overwrites the only pointer the channel has to
  // its buffer.
  if (g_soundChannels[c].buffer) sys::audio_buffer_release(g_soundChannels[c].buffer);
  Snd_ClearChannel(c);
  return true;
}

void Snd_ClearChannel(u32 c) {
  g_soundChannels[c] = SoundChannel{};
  g_soundChannels[c].soundId = kFreeChannelId;
}

bool Snd_ChannelHolds(u32 c, u32 id, u32 kind) {
  const SoundChannel& ch = g_soundChannels[c];
  // The buffer test comes first so that an empty channel never matches, whatever id is asked for.
  return ch.buffer && ch.soundId == id && ch.bankKind == kind;
}

bool Snd_ChannelIsPlaying(u32 c) {
  return g_soundChannels[c].buffer && sys::audio_buffer_playing(g_soundChannels[c].buffer);
}

// The id comes before the kind here, the reverse of Snd_StopSound and Snd_StopAndFree; both are
// u32, so the compiler will not catch a swap.
bool Snd_IsPlaying(u32 id, u32 kind) {
  for (u32 c = 0; c < kSoundChannels; ++c)
    if (Snd_ChannelHolds(c, id, kind) && Snd_ChannelIsPlaying(c)) return true;
  return false;
}
