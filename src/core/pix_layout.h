// The image file "TQImages.pix", shared by the game's reader and the writer of the
// installation tools: a 12-byte header (8 unused bytes, the u32 image count), one
// 48-byte directory entry per image (image n is entry n), then the pixels: `height`
// rows of `width` 16-bit 5-5-5 pixels each, top row first, no padding between rows,
// at the entry's offset from the start of the file. All numbers little-endian.
#pragma once

#include "core/bytes.h"

constexpr size_t kPixHeaderBytes = 12;
constexpr size_t kPixEntryBytes = 48;
constexpr u16 kPixWhite = 0x7FFF;  // the transparent colour of every image

struct PixHeader {
  u8 unused[8];
  u32 count;
};

struct PixHeaderLayout {
  static constexpr size_t kBytes = kPixHeaderBytes;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Bytes(0, r.unused);
    w.Num(8, r.count);
  }
};

struct PixEntry {
  u8 unused[32];
  u32 width;
  i32 height;
  u8 unused2[4];
  u32 offset;  // of the first pixel row, from the start of the file
};

struct PixEntryLayout {
  static constexpr size_t kBytes = kPixEntryBytes;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Bytes(0, r.unused);
    w.Num(32, r.width);
    w.Num(36, r.height);
    w.Bytes(40, r.unused2);
    w.Num(44, r.offset);
  }
};
