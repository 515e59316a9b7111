// Byte layouts of files and packets: little-endian, fields at fixed offsets, no padding.
//
// A layout is written down once, as a struct with its stored size and one field list
// that the writer, the reader and the layout check all walk. For
//
//   struct Entry { u16 index; u16 counts[3]; u8 reserved[8]; char name[16]; Head head; };
//
//   struct EntryLayout {
//     static constexpr size_t kBytes = 40;
//     template <class R, class W>
//     static constexpr void Fields(R& r, W& w) {
//       w.Num(0, r.index);                 // u8 i8 u16 i16 u32 i32: width and sign are
//       w.Num(2, r.counts);                //   the member's; or an array of them
//       w.Bytes(8, r.reserved);            // u8[N] or char[N], copied as it is
//       w.Text(16, r.name);                // char[N]: written as held, read with its
//                                          //   last byte made NUL
//       w.Part(32, r.head, HeadLayout{});  // a nested layout (HeadLayout::kBytes = 8)
//     }
//   };
//
// and w.Parts(at, r.items, ItemLayout{}) for an array of nested records. R is the record
// (const when written), W the walker. Reserved bytes are members of the record, walked
// with Bytes, so a record read and written back gives the same bytes.
//
// Every step names its offset within its layout and must begin where the step before it
// ended; a layout's steps must end at its kBytes and never pass it. A list that skips or
// overlaps bytes is therefore refused: at compile time by Bytes_Write and Bytes_Read
// (Bytes_IsWholeLayout), and by a walker as it goes.
//
// Bytes_Write(record, out, at) and Bytes_Read(in, at, &record) walk a layout at offset
// `at` of a span; false when it does not fit, and then nothing is written or read.
// ByteWriter and ByteReader are the walkers, also for a walk by hand from offset 0 of
// their span: a step (a Part or Parts is one step) that does not fit touches no byte,
// fails the walker, and every later step does nothing, so ok() at the end tells whether
// the whole walk went through.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

#include "core/types.h"

namespace bytes_internal {

template <class T>
constexpr bool kIsStoredInt =
    std::is_same_v<T, u8> || std::is_same_v<T, i8> || std::is_same_v<T, u16> ||
    std::is_same_v<T, i16> || std::is_same_v<T, u32> || std::is_same_v<T, i32>;

template <class T>
constexpr bool kIsByte =
    std::is_same_v<T, u8> || std::is_same_v<T, i8> || std::is_same_v<T, char>;

// Little-endian integers of 1, 2 or 4 bytes.
void PutLittleEndian(u8* out, u32 value, size_t width);
u32 GetLittleEndian(const u8* in, size_t width);

// The steps every walker shares: where each field lands and whether the walk still holds.
// Self supplies what a step does with its bytes (Int, Copy, Term).
template <class Self>
class Walk {
 public:
  constexpr bool ok() const { return ok_; }

  template <class T>
  constexpr void Num(size_t at, T& field) {
    static_assert(kIsStoredInt<std::remove_cv_t<T>>, "a stored integer is u8..i32");
    size_t where = 0;
    if (Step(at, sizeof(T), &where)) self().Int(where, field);
  }
  template <class T, size_t N>
  constexpr void Num(size_t at, T (&fields)[N]) {
    for (size_t i = 0; i < N; ++i) Num(at + i * sizeof(T), fields[i]);
  }

  template <class T, size_t N>
  constexpr void Bytes(size_t at, T (&field)[N]) {
    static_assert(kIsByte<std::remove_cv_t<T>>, "Bytes takes an array of bytes or chars");
    size_t where = 0;
    if (Step(at, N, &where)) self().Copy(where, field, N);
  }

  template <class T, size_t N>
  constexpr void Text(size_t at, T (&field)[N]) {
    static_assert(std::is_same_v<std::remove_cv_t<T>, char> && N > 0, "a text is a char array");
    size_t where = 0;
    if (Step(at, N, &where)) {
      self().Copy(where, field, N);
      self().Term(field, N);
    }
  }

  // The nested walk may touch only the part's own bytes.
  template <class R, class L>
  constexpr void Part(size_t at, R& record, L) {
    if (!Fits(at, L::kBytes)) return;
    const size_t base = base_;
    const size_t size = size_;
    base_ += at;
    size_ = base_ + L::kBytes;
    next_ = 0;
    L::Fields(record, self());
    if (next_ != L::kBytes) ok_ = false;
    base_ = base;
    size_ = size;
    next_ = at + L::kBytes;
  }

  template <class R, size_t N, class L>
  constexpr void Parts(size_t at, R (&records)[N], L layout) {
    if (!Fits(at, N * L::kBytes)) return;
    for (size_t i = 0; i < N; ++i) Part(at + i * L::kBytes, records[i], layout);
  }

 protected:
  constexpr explicit Walk(size_t size) : size_(size) {}

 private:
  constexpr Self& self() { return static_cast<Self&>(*this); }

  // A step of n bytes at offset `at` of the layout being walked must begin where the last
  // one ended and end within the span. Holds base_ + next_ <= size_ while the walk is ok.
  constexpr bool Fits(size_t at, size_t n) {
    if (ok_ && at == next_ && n <= size_ - (base_ + at)) return true;
    ok_ = false;
    return false;
  }
  constexpr bool Step(size_t at, size_t n, size_t* where) {
    if (!Fits(at, n)) return false;
    *where = base_ + at;
    next_ = at + n;
    return true;
  }

  size_t size_;
  size_t base_ = 0;  // of the layout being walked, within the span
  size_t next_ = 0;  // within that layout
  bool ok_ = true;
};

// Walks a layout without bytes: only the offsets.
class LayoutCheck : public Walk<LayoutCheck> {
 public:
  constexpr explicit LayoutCheck(size_t size) : Walk(size) {}

 private:
  friend class Walk<LayoutCheck>;
  template <class T>
  constexpr void Int(size_t, T&) {}
  template <class T>
  constexpr void Copy(size_t, T*, size_t) {}
  template <class T>
  constexpr void Term(T*, size_t) {}
};

}  // namespace bytes_internal

class ByteWriter : public bytes_internal::Walk<ByteWriter> {
 public:
  explicit ByteWriter(std::span<u8> out) : Walk(out.size()), out_(out.data()) {}

 private:
  friend class bytes_internal::Walk<ByteWriter>;
  template <class T>
  void Int(size_t where, const T& value) {
    using U = std::make_unsigned_t<T>;
    bytes_internal::PutLittleEndian(out_ + where, static_cast<U>(value), sizeof(T));
  }
  template <class T>
  void Copy(size_t where, const T* field, size_t n) {
    for (size_t i = 0; i < n; ++i) out_[where + i] = static_cast<u8>(field[i]);
  }
  template <class T>
  void Term(const T*, size_t) {}

  u8* out_;
};

class ByteReader : public bytes_internal::Walk<ByteReader> {
 public:
  explicit ByteReader(std::span<const u8> in) : Walk(in.size()), in_(in.data()) {}

 private:
  friend class bytes_internal::Walk<ByteReader>;
  template <class T>
  void Int(size_t where, T& field) {
    using U = std::make_unsigned_t<T>;
    field = static_cast<T>(static_cast<U>(bytes_internal::GetLittleEndian(in_ + where, sizeof(T))));
  }
  template <class T>
  void Copy(size_t where, T* field, size_t n) {
    for (size_t i = 0; i < n; ++i) field[i] = static_cast<T>(in_[where + i]);
  }
  void Term(char* text, size_t n) { text[n - 1] = '\0'; }

  const u8* in_;
};

// True when the layout's steps follow each other without a gap or an overlap from 0 to
// L::kBytes over a record of type R.
template <class L, class R>
constexpr bool Bytes_IsWholeLayout() {
  R sample{};
  bytes_internal::LayoutCheck check(L::kBytes);
  check.Part(0, sample, L{});
  return check.ok();
}

template <class L, class R>
bool Bytes_Write(const R& record, std::span<u8> out, size_t at) {
  static_assert(Bytes_IsWholeLayout<L, R>(), "the layout skips or overlaps bytes");
  if (at > out.size()) return false;
  ByteWriter writer(out.subspan(at));
  writer.Part(0, record, L{});
  return writer.ok();
}

template <class L, class R>
bool Bytes_Read(std::span<const u8> in, size_t at, R* record) {
  static_assert(Bytes_IsWholeLayout<L, R>(), "the layout skips or overlaps bytes");
  if (at > in.size()) return false;
  ByteReader reader(in.subspan(at));
  reader.Part(0, *record, L{});
  return reader.ok();
}
