// The sound bank file (".sfx"), shared by the game's reader and the bank writer of the
// installation tools: a 16-byte header (the u32 sound count, 12 unused bytes), one
// 28-byte directory entry per sound (sound id n is entry n), then the raw wave data of
// each entry at its offset from the start of the file. All numbers little-endian.
#pragma once

#include "core/bytes.h"

constexpr size_t kSfxHeaderBytes = 16;
constexpr size_t kSfxEntryBytes = 28;
constexpr u16 kSfxFormatPcm = 1;

struct SfxHeader {
  u32 count;
  u8 unused[12];
};

struct SfxHeaderLayout {
  static constexpr size_t kBytes = kSfxHeaderBytes;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.count);
    w.Bytes(4, r.unused);
  }
};

// The wave format as a sound buffer is described by it.
struct SfxWaveFormat {
  u16 formatTag;
  u16 channels;
  u32 samplesPerSec;
  u32 avgBytesPerSec;
  u16 blockAlign;
  u16 bitsPerSample;
  u16 extraSize;
};

struct SfxWaveFormatLayout {
  static constexpr size_t kBytes = 18;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.formatTag);
    w.Num(2, r.channels);
    w.Num(4, r.samplesPerSec);
    w.Num(8, r.avgBytesPerSec);
    w.Num(12, r.blockAlign);
    w.Num(14, r.bitsPerSample);
    w.Num(16, r.extraSize);
  }
};

struct SfxEntry {
  u32 length;  // of the sample data, in bytes
  u32 offset;  // of the sample data, from the start of the file
  SfxWaveFormat format;
  u8 unused[2];
};

struct SfxEntryLayout {
  static constexpr size_t kBytes = kSfxEntryBytes;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.length);
    w.Num(4, r.offset);
    w.Part(8, r.format, SfxWaveFormatLayout{});
    w.Bytes(26, r.unused);
  }
};
