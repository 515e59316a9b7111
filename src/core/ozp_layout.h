// The directory of a ".ozp" pack archive, shared by the game's reader and the archive
// writer of the installation tools: a u32 member count, then one 264-byte entry per
// member; the members' bytes follow the directory. Offsets are from the start of the file.
#pragma once

#include "core/bytes.h"

constexpr size_t kOzpCountBytes = 4;
constexpr size_t kOzpEntryBytes = 264;
constexpr size_t kOzpNameBytes = 256;

// The count at the start of the file, a u32.
struct OzpCountLayout {
  static constexpr size_t kBytes = kOzpCountBytes;
  template <class R, class W>
  static constexpr void Fields(R& count, W& w) {
    w.Num(0, count);
  }
};

// An entry of any record with char name[256] (NUL-terminated text in the game's code
// page, copied as it is so the reader can refuse one that does not end), u32 offset of
// the member's first byte and u32 size.
struct OzpEntryLayout {
  static constexpr size_t kBytes = kOzpEntryBytes;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Bytes(0, r.name);
    w.Num(256, r.offset);
    w.Num(260, r.size);
  }
};
