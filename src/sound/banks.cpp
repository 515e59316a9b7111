// Sound banks: the ".sfx" files of LocalFX, mapped read-only and read through their
// directory, every entry checked against the file before it is played.
#include "sound/sound_local.h"

#include "platform/platform.h"

// Holds at most one mapped bank per kind and swaps them between a menu set (kinds 0 and 3) and a
// battle set (0, 1 and 2). A load builds a SoundBank, whose constructor maps the file and checks
// its directory; a failure raises the fatal flag and leaves the slot null, so callers must test
// what Snd_GetBank returns. GetEntry then checks each entry against the file size before its data
// is used. g_soundFolder must be set before a load, as folder and file name are simply joined.
SoundBank* g_soundBanks[kSoundBankKinds] = {};
std::string g_soundFolder;

namespace {

std::atomic<u32> g_banksClosed{0};

// A bank's fatal report; the first one stops the thread's playing.
void BankFatal(u32 textId) {
  // The exchange lets only the first failure report; later ones find the flag already set.
  if (g_soundFatal.exchange(1) == 0) Snd_Report(SND_REPORT_FATAL_TEXT, 0, textId);
}

const char* BankFileName(u32 kind) {
  switch (kind) {
    case 0: return "Sound.sfx";
    case 1: return "ERusVox.sfx";
    case 2: return g_soundShared.russVox ? "RRusVox.sfx" : "EGerVox.sfx";
    default: return "Music.sfx";
  }
}

void DropBank(u32 kind) {
  delete g_soundBanks[kind];
  g_soundBanks[kind] = nullptr;
}

// A bank that cannot be mapped has been reported and is not kept.
void LoadBank(u32 kind) {
  if (g_soundFatal) return;
  auto* bank = new SoundBank(kind, BankFileName(kind));
  if (!bank->IsMapped()) {
    delete bank;
    return;
  }
  g_soundBanks[kind] = bank;
  g_banksClosed = 0;  // a set loaded again is closed again
  sys::trace("sound bank %s", BankFileName(kind));
}

}  // namespace

SoundBank::SoundBank(u32 bankKind, const char* fileName) : kind(bankKind) {
  path = g_soundFolder + fileName;
  int error = 0;
  file = sys::open_mapped_file(path, sys::MapAccess::ReadOnly, &error);
  if (file < 0) {
    BankFatal(30652);
    return;
  }
  if (!sys::mapped_file_size(file, &size, &error) || size == 0) {
    sys::close_mapped_file(file);
    file = -1;
    BankFatal(30750);
    return;
  }
  void* mapped = sys::map_file_view(file, size, sys::MapAccess::ReadOnly, &error);
  if (!mapped) {
    sys::close_mapped_file(file);
    file = -1;
    BankFatal(30751);
    return;
  }
  view = static_cast<u8*>(mapped);
  SfxHeader header{};
  const std::span<const u8> bytes(view, size);
  // A directory that runs past the end of the file cannot be read.
  if (!Bytes_Read<SfxHeaderLayout>(bytes, 0, &header) ||
      static_cast<std::uint64_t>(header.count) * kSfxEntryBytes + kSfxHeaderBytes > size) {
    // Clearing view and file after the release keeps the destructor from releasing them again.
    sys::unmap_file_view(view, size);
    sys::close_mapped_file(file);
    view = nullptr;
    file = -1;
    BankFatal(30751);
    return;
  }
  count = header.count;
}

SoundBank::~SoundBank() {
  if (view) sys::unmap_file_view(view, size);
  if (file >= 0) sys::close_mapped_file(file);
}

bool SoundBank::GetEntry(u32 id, SfxEntry* entry) const {
  if (!view || count == 0 || id > count) return false;
  // An id equal to count is taken as the last entry: with 10 entries, id 10 gives entry 9 and id
  // 11 fails.
  if (id == count) id = count - 1;
  const std::span<const u8> bytes(view, size);
  if (!Bytes_Read<SfxEntryLayout>(bytes, kSfxHeaderBytes + static_cast<size_t>(id) * kSfxEntryBytes, entry))
    return false;
  // The offset is tested first so that the subtraction cannot wrap. With size 1000 and offset 900,
  // a length of 100 passes and 101 fails.
  if (entry->offset > size || entry->length > size - entry->offset) return false;
  const sys::AudioFormat format = Snd_EntryFormat(*entry);
  return sys::audio_format_playable(format) && entry->length >= format.block_align;
}

sys::AudioFormat Snd_EntryFormat(const SfxEntry& entry) {
  sys::AudioFormat format;
  format.format_tag = entry.format.formatTag;
  format.channels = entry.format.channels;
  format.samples_per_sec = entry.format.samplesPerSec;
  format.block_align = entry.format.blockAlign;
  format.bits_per_sample = entry.format.bitsPerSample;
  return format;
}

SoundBank* Snd_GetBank(u32 kind) {
  if (kind >= 1 && kind <= 3) return g_soundBanks[kind];
  return g_soundBanks[0];
}

void Snd_LoadMenuBanks() {
  DropBank(1);
  DropBank(2);
  if (!g_soundBanks[0]) LoadBank(0);
  if (!g_soundBanks[3]) LoadBank(3);
}

void Snd_LoadBattleBanks() {
  // Both voice banks are dropped and mapped anew each time, so kind 2 follows the present russVox
  // setting.
  DropBank(3);
  if (!g_soundBanks[0]) LoadBank(0);
  Snd_LoadVoiceBank1();
  Snd_LoadVoiceBank2();
}

void Snd_LoadVoiceBank1() {
  DropBank(1);
  LoadBank(1);
}

void Snd_LoadVoiceBank2() {
  DropBank(2);
  LoadBank(2);
}

void Snd_CloseAllBanks() {
  // A second close in a row does nothing; LoadBank resets the flag whenever it keeps a bank.
  if (g_banksClosed.exchange(1)) return;
  for (u32 kind = 0; kind < kSoundBankKinds; ++kind) DropBank(kind);
}
