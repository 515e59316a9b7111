// Copies between ports: keyed and opaque, onto a clipped port, through a mask region,
// and stretched.
#include "gfx/ports_fixture.h"

#include <ostream>

namespace {

using ports_test::Ports;

// Each test runs once on 565 and once on 555, with the pixel values of white, red and blue taken
// from a Format. SetUp opens a source row of white, red, white, blue and an all-black destination
// of the same size. Copy then passes both pixel maps to qdCopyBits, and the tests read the
// destination row back. A place still 0 is therefore one that the copy skipped.
struct Format {
  const char* name;
  const char* pixels;
  u16 white, red, blue;
};
void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

class PortCopies : public Ports, public ::testing::WithParamInterface<Format> {
 protected:
  void SetUp() override {
    StartPorts(GetParam().pixels);
    // White (the source's colour key), red, white, blue.
    source_ = Open(4, 1);
    ASSERT_NE(source_, nullptr);
    const Format& f = GetParam();
    SetRow(source_, 0, {f.white, f.red, f.white, f.blue});
    dest_ = Open(4, 1);
    ASSERT_NE(dest_, nullptr);
  }
  void Copy(u32 mode, const sys::Region* mask = nullptr) {
    qdCopyBits(qdGetPortPixMap(source_), qdGetPortPixMap(dest_), &all_, &all_, mode, mask);
  }
  DrawPort* source_ = nullptr;
  DrawPort* dest_ = nullptr;
  const sys::Rect all_{0, 0, 4, 1};
};

TEST_P(PortCopies, KeyedLeavesTheWhitePlacesBlack) {
  // Mode 36 skips pixels equal to the key, so the destination's black shows at columns 0 and 2.
  Copy(36);
  const Format& f = GetParam();
  EXPECT_EQ(Row(dest_, 0), (std::vector<u16>{0, f.red, 0, f.blue}));
}

TEST_P(PortCopies, OpaqueCopiesAllFour) {
  Copy(0);
  const Format& f = GetParam();
  EXPECT_EQ(Row(dest_, 0), (std::vector<u16>{f.white, f.red, f.white, f.blue}));
}

TEST_P(PortCopies, OntoAPortWithClipDataEvenKeyedCopiesAllFour) {
  // The clip covers the whole port and cuts nothing off; its mere presence makes the keyed copy
  // opaque.
  const std::vector<sys::Rect> clip{{0, 0, 4, 1}};
  ASSERT_TRUE(dd_SetClipRegion(&dest_->surface, &clip));
  Copy(36);
  const Format& f = GetParam();
  EXPECT_EQ(Row(dest_, 0), (std::vector<u16>{f.white, f.red, f.white, f.blue}));
}

TEST_P(PortCopies, AMaskClipsTheCopyAndIsRemovedAfterwards) {
  // Right is exclusive, so the mask lets through columns 1 and 2 only.
  const sys::Region mask = sys::region_rect(sys::Rect{1, 0, 3, 1});
  Copy(0, &mask);
  const Format& f = GetParam();
  EXPECT_EQ(Row(dest_, 0), (std::vector<u16>{0, f.red, f.white, 0}));
  // Clip data left behind would make the next keyed copy opaque, as in the test above.
  EXPECT_EQ(dest_->surface.clipData, nullptr);
  // Unclipped again: the keyed copy leaves the white places as they are.
  SetRow(dest_, 0, {0, 0, 0, 0});
  Copy(36);
  EXPECT_EQ(Row(dest_, 0), (std::vector<u16>{0, f.red, 0, f.blue}));
}

TEST_P(PortCopies, TwoByTwoOntoFourByFourStretches) {
  DrawPort* small = Open(2, 2);
  DrawPort* big = Open(4, 4);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(big, nullptr);
  const Format& f = GetParam();
  SetRow(small, 0, {f.red, f.blue});
  SetRow(small, 1, {f.white, 0x0001});
  const sys::Rect from{0, 0, 2, 2}, to{0, 0, 4, 4};
  qdCopyBits(qdGetPortPixMap(small), qdGetPortPixMap(big), &from, &to, 0, nullptr);
  // Each source pixel becomes a 2 x 2 block: red at (0, 0) fills columns 0 and 1 of rows 0 and 1.
  for (i32 y = 0; y < 2; ++y) EXPECT_EQ(Row(big, y), (std::vector<u16>{f.red, f.red, f.blue, f.blue}));
  for (i32 y = 2; y < 4; ++y)
    EXPECT_EQ(Row(big, y), (std::vector<u16>{f.white, f.white, 0x0001, 0x0001}));
}

INSTANTIATE_TEST_SUITE_P(Formats, PortCopies,
                         ::testing::Values(Format{"On565", "565", 0xFFFF, 0xF800, 0x001F},
                                           Format{"On555", "555", 0x7FFF, 0x7C00, 0x001F}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
