// The sound bank writer: the byte layout the game reads and the written file.
#include "support/install_fixture.h"
#include "tools/sfx_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tqvm_test::ReadFile;
using tqvm_test::TempFolder;

SfxSound Sound(u16 tag, u16 channels, u32 rate, u32 avg, u16 align, u16 bits, u16 extra,
               std::vector<u8> data) {
  SfxSound sound;
  sound.format = SfxWaveFormat{tag, channels, rate, avg, align, bits, extra};
  sound.data = std::move(data);
  return sound;
}

// Three sounds, the last one empty: 16 header bytes, 3 × 28 directory bytes, so the data
// begin at 100 and follow each other in entry order.
std::vector<SfxSound> ThreeSounds() {
  return {Sound(1, 1, 22050, 44100, 2, 16, 0, {0x01, 0x02, 0x03, 0x04}),
          Sound(1, 2, 11025, 22050, 2, 8, 0, {0xAA, 0xBB}),
          Sound(2, 1, 8000, 4096, 256, 4, 32, {})};
}

const unsigned char kThreeSounds[] = {
    // header: count 3, 12 unused bytes
    0x03, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // entry 0: length 4, offset 100, PCM mono 22050 Hz, 44100 B/s, align 2, 16 bits
    0x04, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x22, 0x56,
    0x00, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x02, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00,
    // entry 1: length 2, offset 104, PCM stereo 11025 Hz, 22050 B/s, align 2, 8 bits
    0x02, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x11, 0x2B,
    0x00, 0x00, 0x22, 0x56, 0x00, 0x00, 0x02, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00,
    // entry 2: length 0, offset 106, tag 2, 8000 Hz, 4096 B/s, align 256, 4 bits, extra 32
    0x00, 0x00, 0x00, 0x00, 0x6A, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x40, 0x1F,
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x20, 0x00, 0x00, 0x00,
    // data
    0x01, 0x02, 0x03, 0x04, 0xAA, 0xBB};

TEST(SfxBank, HeaderDirectoryThenDataWithOffsetsFromTheFileStart) {
  const std::vector<u8> file = Tools_SfxBankBytes(ThreeSounds());
  const std::vector<u8> expected(std::begin(kThreeSounds), std::end(kThreeSounds));
  ASSERT_EQ(file.size(), 106u);
  EXPECT_EQ(file, expected);
}

TEST(SfxBank, NoSoundsIsAHeaderWithCountZero) {
  EXPECT_EQ(Tools_SfxBankBytes({}), std::vector<u8>(16, 0));
}

TEST(SfxBankWrite, WritesTheBankAndLeavesNothingAside) {
  TempFolder dir("sfxw");
  const fs::path path = dir.path() / "Sound.sfx";
  std::string error;
  ASSERT_TRUE(Tools_WriteSfxBank(path.string(), ThreeSounds(), &error)) << error;
  EXPECT_EQ(ReadFile(path),
            std::string(reinterpret_cast<const char*>(kThreeSounds), sizeof kThreeSounds));
  EXPECT_FALSE(fs::exists(dir.path() / "Sound.sfx.part"));

  error.clear();
  EXPECT_FALSE(Tools_WriteSfxBank((dir.path() / "no" / "x.sfx").string(), {}, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
