// The byte-layout codec: fields at their offsets in little-endian order against bytes
// written out by hand, spans too short for a walk, and field lists that skip or overlap.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace {

// A small record with every kind of step: a nested head, integers of each width and
// sign, an array, a text, reserved bytes and an array of nested items.
struct Head {
  u16 kind;
  u8 flags;
  i8 level;
  bool operator==(const Head&) const = default;
};

struct Item {
  i16 value;
  u8 mark[2];
  bool operator==(const Item&) const = default;
};

struct Sample {
  Head head;
  u32 serial;
  i32 delta;
  i16 turns[2];
  char name[6];
  u8 reserved[2];
  Item items[2];
  bool operator==(const Sample&) const = default;
};

struct HeadLayout {
  static constexpr size_t kBytes = 4;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.kind);
    w.Num(2, r.flags);
    w.Num(3, r.level);
  }
};

struct ItemLayout {
  static constexpr size_t kBytes = 4;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.value);
    w.Bytes(2, r.mark);
  }
};

struct SampleLayout {
  static constexpr size_t kBytes = 32;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Part(0, r.head, HeadLayout{});
    w.Num(4, r.serial);
    w.Num(8, r.delta);
    w.Num(12, r.turns);
    w.Text(16, r.name);
    w.Bytes(22, r.reserved);
    w.Parts(24, r.items, ItemLayout{});
  }
};

static_assert(Bytes_IsWholeLayout<SampleLayout, Sample>());

Sample MakeSample() {
  Sample s{};
  s.head = {0x1234, 0xA5, -128};
  s.serial = 0xDEADBEEF;
  s.delta = -100000;
  s.turns[0] = -32768;
  s.turns[1] = 0x0102;
  std::memcpy(s.name, "Vale\0Z", 6);  // a byte after the end of the text
  s.reserved[0] = 0x11;
  s.reserved[1] = 0x22;
  s.items[0] = {-300, {1, 2}};
  s.items[1] = {0x7FFF, {0xFE, 0xFF}};
  return s;
}

// MakeSample as stored, worked out by hand.
const std::vector<u8> kSampleBytes = {
    0x34, 0x12, 0xA5, 0x80,                // head: kind 0x1234, flags, level -128
    0xEF, 0xBE, 0xAD, 0xDE,                // serial
    0x60, 0x79, 0xFE, 0xFF,                // delta -100000 = 0xFFFE7960
    0x00, 0x80, 0x02, 0x01,                // turns -32768, 0x0102
    'V',  'a',  'l',  'e',  0x00, 'Z',     // name, as held
    0x11, 0x22,                            // reserved
    0xD4, 0xFE, 0x01, 0x02,                // item 0: -300 = 0xFED4, mark
    0xFF, 0x7F, 0xFE, 0xFF,                // item 1
};

constexpr u8 kUntouched = 0xCC;

TEST(ByteLayout, WritesEveryFieldAtItsOffset) {
  std::vector<u8> out(SampleLayout::kBytes, kUntouched);
  ASSERT_TRUE(Bytes_Write<SampleLayout>(MakeSample(), out, 0));
  EXPECT_EQ(out, kSampleBytes);
}

TEST(ByteLayout, WritesAtAnOffsetAndNothingBesides) {
  std::vector<u8> out(3 + SampleLayout::kBytes + 5, kUntouched);
  ASSERT_TRUE(Bytes_Write<SampleLayout>(MakeSample(), out, 3));
  std::vector<u8> expected(3, kUntouched);
  expected.insert(expected.end(), kSampleBytes.begin(), kSampleBytes.end());
  expected.insert(expected.end(), 5, kUntouched);
  EXPECT_EQ(out, expected);
}

TEST(ByteLayout, ReadsEveryFieldFromItsOffset) {
  std::vector<u8> in(2, 0x99);
  in.insert(in.end(), kSampleBytes.begin(), kSampleBytes.end());
  Sample s{};
  ASSERT_TRUE(Bytes_Read<SampleLayout>(in, 2, &s));
  Sample expected = MakeSample();
  expected.name[5] = '\0';  // a text read ends within its field
  EXPECT_EQ(s, expected);
}

TEST(ByteLayout, AReadTextEndsWithinItsField) {
  std::vector<u8> in = kSampleBytes;
  std::memcpy(&in[16], "ABCDEF", 6);
  Sample s{};
  ASSERT_TRUE(Bytes_Read<SampleLayout>(in, 0, &s));
  EXPECT_EQ(std::string(s.name), "ABCDE");
  EXPECT_EQ(s.reserved[0], 0x11);
}

// ---------------------------------------------------------------------------
// Spans too short

struct ShortCase {
  const char* name;
  size_t spanSize;
  size_t at;
};
void PrintTo(const ShortCase& c, std::ostream* out) { *out << c.name; }

class ShortSpan : public ::testing::TestWithParam<ShortCase> {};

// The span is exactly as large as the case says, so a touch past it shows under the
// address sanitizer; a walk that does not fit changes nothing at all.
TEST_P(ShortSpan, WriteFailsAndTouchesNothing) {
  const ShortCase& c = GetParam();
  std::vector<u8> out(c.spanSize, kUntouched);
  EXPECT_FALSE(Bytes_Write<SampleLayout>(MakeSample(), out, c.at));
  EXPECT_EQ(out, std::vector<u8>(c.spanSize, kUntouched));
}

TEST_P(ShortSpan, ReadFailsAndChangesNothing) {
  const ShortCase& c = GetParam();
  std::vector<u8> in(c.spanSize);
  for (size_t i = 0; i < in.size(); ++i) in[i] = kSampleBytes[i % kSampleBytes.size()];
  Sample s{};
  EXPECT_FALSE(Bytes_Read<SampleLayout>(in, c.at, &s));
  EXPECT_EQ(s, Sample{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortSpan,
    ::testing::Values(ShortCase{"Empty", 0, 0}, ShortCase{"OneByteShort", 31, 0},
                      ShortCase{"WholeSizeButOffByOne", 32, 1},
                      ShortCase{"LastItemCut", 60, 30}, ShortCase{"OffsetAtTheEnd", 32, 32},
                      ShortCase{"OffsetPastTheEnd", 10, 11},
                      ShortCase{"OffsetNearTheTopOfTheRange", 40, SIZE_MAX - 8}),
    [](const auto& info) { return std::string(info.param.name); });

// By hand, steps are taken while they fit; the first that does not touches nothing, and
// the walker stays failed even for a step that would have fitted.
TEST(ByteWalk, AWriteThatDoesNotFitFailsAndStaysFailed) {
  std::vector<u8> buffer(8, kUntouched);
  ByteWriter writer(std::span<u8>(buffer).subspan(1, 5));
  const u32 word = 0x04030201;
  const u16 half = 0xBBAA;
  const u8 byte = 0x77;
  writer.Num(0, word);
  EXPECT_TRUE(writer.ok());
  writer.Num(4, half);  // one byte of room left
  EXPECT_FALSE(writer.ok());
  writer.Num(4, byte);
  EXPECT_FALSE(writer.ok());
  EXPECT_EQ(buffer, (std::vector<u8>{kUntouched, 1, 2, 3, 4, kUntouched, kUntouched, kUntouched}));
}

// An array of parts is one step: all of it fits, or none of it is written.
TEST(ByteWalk, PartsThatDoNotAllFitWriteNone) {
  std::vector<u8> out(7, kUntouched);
  const Sample s = MakeSample();
  ByteWriter writer(out);
  writer.Parts(0, s.items, ItemLayout{});
  EXPECT_FALSE(writer.ok());
  EXPECT_EQ(out, std::vector<u8>(7, kUntouched));
}

TEST(ByteWalk, AReadThatDoesNotFitFailsAndStaysFailed) {
  const std::vector<u8> in = {0x01, 0x02, 0x03, 0x04, 0x05};
  ByteReader reader(in);
  i16 first = 0;
  i32 second = -1;
  u8 third = 0xEE;
  reader.Num(0, first);
  reader.Num(2, second);  // three bytes left
  reader.Num(2, third);
  EXPECT_FALSE(reader.ok());
  EXPECT_EQ(first, 0x0201);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(third, 0xEE);
}

// ---------------------------------------------------------------------------
// Field lists refused

struct Pair {
  u16 a;
  u16 b;
  u8 c[4];
};

struct PairLayout {  // the sound list
  static constexpr size_t kBytes = 8;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.a);
    w.Num(2, r.b);
    w.Bytes(4, r.c);
  }
};

struct SkipsAByte {
  static constexpr size_t kBytes = 9;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.a);
    w.Num(3, r.b);
    w.Bytes(5, r.c);
  }
};

struct Overlaps {
  static constexpr size_t kBytes = 7;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.a);
    w.Num(1, r.b);
    w.Bytes(3, r.c);
  }
};

struct OutOfOrder {
  static constexpr size_t kBytes = 8;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(2, r.b);
    w.Num(0, r.a);
    w.Bytes(4, r.c);
  }
};

struct EndsShort {
  static constexpr size_t kBytes = 8;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.a);
    w.Num(2, r.b);
  }
};

struct RunsLong {
  static constexpr size_t kBytes = 6;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Num(0, r.a);
    w.Num(2, r.b);
    w.Bytes(4, r.c);
  }
};

struct Twice {
  Pair first;
  Pair second;
};

// The pairs nested with a stride shorter than a pair.
struct NestedTooClose {
  static constexpr size_t kBytes = 16;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Part(0, r.first, PairLayout{});
    w.Part(6, r.second, PairLayout{});
  }
};

// A nested list that ends short of its part, though the outer offsets add up.
struct NestedShort {
  static constexpr size_t kBytes = 16;
  template <class R, class W>
  static constexpr void Fields(R& r, W& w) {
    w.Part(0, r.first, EndsShort{});
    w.Part(8, r.second, PairLayout{});
  }
};

static_assert(Bytes_IsWholeLayout<PairLayout, Pair>());
static_assert(!Bytes_IsWholeLayout<SkipsAByte, Pair>());
static_assert(!Bytes_IsWholeLayout<Overlaps, Pair>());
static_assert(!Bytes_IsWholeLayout<OutOfOrder, Pair>());
static_assert(!Bytes_IsWholeLayout<EndsShort, Pair>());
static_assert(!Bytes_IsWholeLayout<RunsLong, Pair>());
static_assert(!Bytes_IsWholeLayout<NestedTooClose, Twice>());
static_assert(!Bytes_IsWholeLayout<NestedShort, Twice>());

struct BadListCase {
  const char* name;
  bool (*whole)();
  bool (*walk)(std::span<u8>);  // writes by hand; true when the walker held
  size_t untouchedFrom;         // no byte from here on is written
};
void PrintTo(const BadListCase& c, std::ostream* out) { *out << c.name; }

template <class L, class R>
bool WalkWrites(std::span<u8> out) {
  R record{};
  std::memset(&record, 0x5A, sizeof record);
  ByteWriter writer(out);
  writer.Part(0, record, L{});
  return writer.ok();
}

template <class L, class R>
BadListCase Case(const char* name, size_t untouchedFrom) {
  return {name, Bytes_IsWholeLayout<L, R>, WalkWrites<L, R>, untouchedFrom};
}

class BadFieldList : public ::testing::TestWithParam<BadListCase> {};

TEST_P(BadFieldList, IsRefusedBeforeTheBadStep) {
  const BadListCase& c = GetParam();
  EXPECT_FALSE(c.whole());
  std::vector<u8> out(24, kUntouched);
  EXPECT_FALSE(c.walk(out));
  for (size_t i = c.untouchedFrom; i < out.size(); ++i)
    EXPECT_EQ(out[i], kUntouched) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadFieldList,
    ::testing::Values(Case<SkipsAByte, Pair>("SkipsAByte", 2),
                      Case<Overlaps, Pair>("Overlaps", 2),
                      Case<OutOfOrder, Pair>("OutOfOrder", 0),
                      Case<EndsShort, Pair>("EndsShort", 4),
                      Case<RunsLong, Pair>("RunsLong", 4),
                      Case<NestedTooClose, Twice>("NestedTooClose", 8),
                      Case<NestedShort, Twice>("NestedShort", 4)),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BadFieldList, TheSoundListWalksWhole) {
  std::vector<u8> out(24, kUntouched);
  EXPECT_TRUE((WalkWrites<PairLayout, Pair>(out)));
  EXPECT_EQ(out[7], 0x5A);
  EXPECT_EQ(out[8], kUntouched);
}

}  // namespace
