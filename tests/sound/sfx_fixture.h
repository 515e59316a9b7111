// Sound bank files for tests, written with the installation's bank writer: sounds of any
// wave format, a tone maker, and the small banks a test installation needs to start.
#pragma once

#include "core/sfx_layout.h"
#include "tools/sfx_writer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sfx_test {

struct Sound {
  SfxWaveFormat format{};
  std::vector<u8> data;
  // When set, the entry's own length and offset (a damaged directory); else the data's.
  bool rawPlace = false;
  u32 length = 0;
  u32 offset = 0;
};

inline SfxWaveFormat Pcm(u16 channels, u32 rate, u16 bits) {
  const u16 block = static_cast<u16>(channels * bits / 8);
  return SfxWaveFormat{kSfxFormatPcm, channels, rate, rate * block, block, bits, 0};
}

// `frames` of a sine of `hz` at `amplitude` (of full scale) in 16-bit mono.
inline Sound Tone(double hz, double amplitude, u32 frames, u32 rate = 22050) {
  Sound s;
  s.format = Pcm(1, rate, 16);
  s.data.resize(static_cast<size_t>(frames) * 2);
  for (u32 i = 0; i < frames; ++i) {
    const double v = std::sin(2.0 * 3.14159265358979323846 * hz * i / rate) * amplitude * 32767.0;
    const auto sample = static_cast<i16>(std::lround(v));
    s.data[i * 2] = static_cast<u8>(static_cast<u16>(sample) & 0xFF);
    s.data[i * 2 + 1] = static_cast<u8>(static_cast<u16>(sample) >> 8);
  }
  return s;
}

// The bank's bytes as the installation's writer makes them; an entry with `rawPlace`
// then gets its own length and offset.
inline std::vector<u8> BankBytes(const std::vector<Sound>& sounds) {
  std::vector<SfxSound> written;
  for (const Sound& s : sounds) written.push_back(SfxSound{s.format, s.data});
  std::vector<u8> out = Tools_SfxBankBytes(written);
  for (size_t i = 0; i < sounds.size(); ++i) {
    if (!sounds[i].rawPlace) continue;
    const size_t at = kSfxHeaderBytes + i * kSfxEntryBytes;
    SfxEntry entry{};
    Bytes_Read<SfxEntryLayout>(std::span<const u8>(out), at, &entry);
    entry.length = sounds[i].length;
    entry.offset = sounds[i].offset;
    Bytes_Write<SfxEntryLayout>(entry, std::span<u8>(out), at);
  }
  return out;
}

inline bool WriteBank(const std::filesystem::path& path, const std::vector<u8>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

inline bool WriteBank(const std::filesystem::path& path, const std::vector<Sound>& sounds) {
  return WriteBank(path, BankBytes(sounds));
}

// The banks a test installation starts with: `count` short tones in each.
inline bool WriteStartBanks(const std::filesystem::path& localFx, size_t count = 180) {
  const std::vector<Sound> sounds(count, Tone(440, 0.25, 200));
  for (const char* name : {"Sound.sfx", "Music.sfx", "ERusVox.sfx", "EGerVox.sfx", "RRusVox.sfx"})
    if (!std::filesystem::exists(localFx / name) && !WriteBank(localFx / name, sounds)) return false;
  return true;
}

}  // namespace sfx_test
