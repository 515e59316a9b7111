// The display layer's copies: keyed and opaque same-size copies, clipped and stretched
// copies, a failed copy's log line, and the texts of the display's results.
#include "gfx/ddraw_fixture.h"

#include <fstream>
#include <ostream>
#include <sstream>

namespace {

using ddraw_test::Display;

// Copies a row of four pixels onto a destination surface and reads the result back, once for each
// 16-bit format. SetUp makes the source, each copy test makes its own destination, and the last
// two arguments of dd_BlitSurface are the keyed flag and a number that turns up in the log when
// the copy fails. Pixels are touched only between dd_LockSurface and dd_UnlockSurface. The
// remaining tests use the display fixture without these surfaces, for the state of a new surface
// and the texts of result codes.
struct Colours {
  const char* name;
  const char* pixels;
  u16 white, red, blue;
};
void PrintTo(const Colours& c, std::ostream* os) { *os << c.name; }

class Copies : public Display, public ::testing::WithParamInterface<Colours> {
 protected:
  void SetUp() override {
    Start(nullptr, GetParam().pixels, "[TQVM]\nScreenX=800\nScreenY=600\n");
    ASSERT_TRUE(dd_Init());
    // White, red, white, blue: white is the source's colour key.
    ASSERT_TRUE(dd_CreateOffscreenSurface(&source_, 4, 1));
    ASSERT_TRUE(dd_LockSurface(&source_));
    const Colours& c = GetParam();
    // Plain indexing is enough here because the source has a single row; with more rows the pitch
    // would matter.
    source_.pixels[0] = c.white;
    source_.pixels[1] = c.red;
    source_.pixels[2] = c.white;
    source_.pixels[3] = c.blue;
    ASSERT_TRUE(dd_UnlockSurface(&source_));
  }
  // Both surfaces were made after the base fixture's Start, so they are released before its
  // TearDown.
  void TearDown() override {
    dd_ReleaseSurface(&source_);
    dd_ReleaseSurface(&dest_);
    Display::TearDown();
  }
  // A black destination of the size.
  void MakeDest(i32 w, i32 h) { ASSERT_TRUE(dd_CreateOffscreenSurface(&dest_, w, h)); }
  // Returns a copy, because the pixel pointer is good only while the surface is locked. The row
  // start is found by the pitch in bytes, and only width pixels are taken, so padding at the end
  // of a row stays out. The checks are EXPECT ones, as ASSERT cannot be used in a function that
  // returns a value.
  std::vector<u16> DestRow(i32 y) {
    std::vector<u16> row;
    EXPECT_TRUE(dd_LockSurface(&dest_));
    const u16* first = reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(dest_.pixels) + y * dest_.pitch);
    row.assign(first, first + dest_.width);
    EXPECT_TRUE(dd_UnlockSurface(&dest_));
    return row;
  }

  DDSurface source_;
  DDSurface dest_;
  // Right and bottom are exclusive, so this covers the whole source, 4 pixels by 1.
  const sys::Rect all_{0, 0, 4, 1};
};

// The zeros are the destination's own black: the copy skips the white source pixels and leaves
// what was there.
TEST_P(Copies, AKeyedCopyLeavesTheWhitePlacesBlack) {
  MakeDest(4, 1);
  ASSERT_TRUE(dd_BlitSurface(&dest_, &all_, &source_, &all_, 1, 10));
  const Colours& c = GetParam();
  EXPECT_EQ(DestRow(0), (std::vector<u16>{0, c.red, 0, c.blue}));
}

TEST_P(Copies, AnOpaqueCopyCopiesAllFour) {
  MakeDest(4, 1);
  ASSERT_TRUE(dd_BlitSurface(&dest_, &all_, &source_, &all_, 0, 10));
  const Colours& c = GetParam();
  EXPECT_EQ(DestRow(0), (std::vector<u16>{c.white, c.red, c.white, c.blue}));
}

TEST_P(Copies, OntoAClippedDestinationEvenAKeyedCopyIsOpaque) {
  MakeDest(4, 1);
  // The region covers the whole destination, so it cuts nothing off and any difference from the
  // keyed copy comes from the clip being set.
  const std::vector<sys::Rect> region{{0, 0, 4, 1}};
  ASSERT_TRUE(dd_SetClipRegion(&dest_, &region));
  ASSERT_NE(dest_.clipData, nullptr);
  ASSERT_TRUE(dd_BlitSurface(&dest_, &all_, &source_, &all_, 1, 10));
  const Colours& c = GetParam();
  EXPECT_EQ(DestRow(0), (std::vector<u16>{c.white, c.red, c.white, c.blue}));
  // Without the clip the same copy is keyed again.
  ASSERT_TRUE(dd_SetClipRegion(&dest_, nullptr));
  EXPECT_EQ(dest_.clipData, nullptr);
  // The opaque copy left white in places 0 and 2, and a keyed copy would not touch them. They have
  // to be black again for the next result to show that the key works.
  ASSERT_TRUE(dd_LockSurface(&dest_));
  for (u32 x = 0; x < 4; ++x) dest_.pixels[x] = 0;
  ASSERT_TRUE(dd_UnlockSurface(&dest_));
  ASSERT_TRUE(dd_BlitSurface(&dest_, &all_, &source_, &all_, 1, 10));
  EXPECT_EQ(DestRow(0), (std::vector<u16>{0, c.red, 0, c.blue}));
}

TEST_P(Copies, TheClipKeepsTheCopyInsideItsRectangles) {
  MakeDest(4, 1);
  // Two one-pixel rectangles with a gap: columns 1 and 2 belong to neither, so they stay black
  // although the copy is opaque.
  const std::vector<sys::Rect> region{{0, 0, 1, 1}, {3, 0, 4, 1}};
  ASSERT_TRUE(dd_SetClipRegion(&dest_, &region));
  ASSERT_TRUE(dd_BlitSurface(&dest_, &all_, &source_, &all_, 0, 10));
  const Colours& c = GetParam();
  EXPECT_EQ(DestRow(0), (std::vector<u16>{c.white, 0, 0, c.blue}));
}

TEST_P(Copies, A2x2To4x4CopyStretches) {
  MakeDest(4, 4);
  // Two pixels by one are stretched to four by four, so each source pixel fills 2 columns and all
  // 4 rows. The keyed flag is 1 and white still arrives, so a stretched copy ignores the key.
  const sys::Rect from{0, 0, 2, 1};  // white, red
  const sys::Rect to{0, 0, 4, 4};
  ASSERT_TRUE(dd_BlitSurface(&dest_, &to, &source_, &from, 1, 10));
  const Colours& c = GetParam();
  for (i32 y = 0; y < 4; ++y)
    EXPECT_EQ(DestRow(y), (std::vector<u16>{c.white, c.white, c.red, c.red})) << y;
}

// The log file is written to the Temp folder, so the data folders must be open before the copy
// fails.
TEST_P(Copies, AFailedCopyLogsItsSizesAndIsFatal) {
  ASSERT_TRUE(run_.OpenDataFolders());
  MakeDest(4, 1);
  // One pixel too wide and one row too high for the 4 x 1 source. These 5 and 2 are the sizes the
  // log line must show, for source and destination alike.
  const sys::Rect from{0, 0, 5, 2};  // past the source
  const sys::Rect to{0, 0, 5, 2};
  // 346 stands for the caller's line, and the log has to repeat it.
  EXPECT_FALSE(dd_BlitSurface(&dest_, &to, &source_, &from, 0, 346));
  std::ifstream in(run_.game() / "Temp" / "GenericMessage.txt");
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("Line: 1031"), std::string::npos) << log.str();
  EXPECT_NE(log.str().find(": Line :346 CORRECT SRC Height :2: Width:5: DEST Rect Height :2: Width:5:\n"),
            std::string::npos)
      << log.str();
  // The fixture collects fatal messages, so the test goes on after the failure and can see that it
  // was reported just once.
  EXPECT_EQ(Fatals(), std::vector<std::string>{"The rectangle given is not valid."});
}

// White is 0x7FFF in 555, where the top bit is unused, so a key fixed at 0xFFFF would fail the
// keyed copies there.
INSTANTIATE_TEST_SUITE_P(Formats, Copies,
                         ::testing::Values(Colours{"Rgb565", "565", 0xFFFF, 0xF800, 0x001F},
                                           Colours{"Rgb555", "555", 0x7FFF, 0x7C00, 0x001F}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Display, AnOffscreenSurfaceStartsIdleWithTheWhiteKey) {
  Start(nullptr, "565", "[TQVM]\nScreenX=800\nScreenY=600\n");
  ASSERT_TRUE(dd_Init());
  DDSurface s;
  // Stale values go in first, so the zeros checked below must have been written by
  // dd_CreateOffscreenSurface.
  s.sharesPrimary = 1;
  s.state = 2;
  ASSERT_TRUE(dd_CreateOffscreenSurface(&s, 110, 60));
  EXPECT_EQ(s.sharesPrimary, 0u);
  EXPECT_EQ(s.state, 0u);
  // A new surface has no pixel pointer and no drawing context; they come with a lock and with
  // dd_GetSurfaceDC.
  EXPECT_EQ(s.pixels, nullptr);
  EXPECT_EQ(s.dc, nullptr);
  i32 w = 0, h = 0;
  EXPECT_TRUE(dd_GetSurfaceSize(&s, &w, &h));
  EXPECT_EQ(w, 110);
  EXPECT_EQ(h, 60);
  // The drawing context is the surface's pixels.
  ASSERT_TRUE(dd_GetSurfaceDC(&s));
  ASSERT_NE(s.dc, nullptr);
  EXPECT_EQ(s.dc->width, 110);
  EXPECT_EQ(s.dc->pitch, s.pitch);
  EXPECT_TRUE(dd_ReleaseSurfaceDC(&s));
  // Releasing the context must also clear the pointer, so that the surface does not keep one that
  // is no longer valid.
  EXPECT_EQ(s.dc, nullptr);
  EXPECT_EQ(dd_ReleaseSurface(&s), 1u);
  EXPECT_EQ(s.surface, nullptr);
  EXPECT_TRUE(Fatals().empty());
}

// ---------------------------------------------------------------------------
// Result texts

struct TextCase {
  const char* name;
  u32 code;
  const char* text;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ErrorText : public Display, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ErrorText, TellingRows) {
  Start(nullptr, nullptr, "[TQVM]\nScreenX=800\nScreenY=600\n");
  // Compares the characters, not the pointers.
  EXPECT_STREQ(dd_ErrorText(GetParam().code), GetParam().text);
}

// The rows try the edges of the lookup: 0x88760319 is still found, while 0x8876031A, one higher,
// gets the text for unknown values, as does 0x12345678 with its different upper half. Two codes
// can share a text, as the two memory results do, and the Direct3D rows answer with the name of
// the constant, not a sentence.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorText,
    ::testing::Values(
        TextCase{"NoError", 0, "No error."},
        TextCase{"Unknown", 0x88760001, "Unrecognized error value."},
        TextCase{"UnknownOutsideTheFacility", 0x12345678, "Unrecognized error value."},
        TextCase{"SurfaceLost", 0x887601C2,
                 "Access to this surface is being refused because the surface memory is gone. The "
                 "DirectDrawSurface object representing this surface should have Restore called on it."},
        TextCase{"OutOfMemory", 0x8007000E, "DirectDraw does not have enough memory to perform the operation."},
        TextCase{"OutOfVideoMemory", 0x8876017C, "DirectDraw does not have enough memory to perform the operation."},
        TextCase{"InvalidParams", 0x80070057, "One or more of the parameters passed to the function are incorrect."},
        TextCase{"NoInterface", 0x80004002,
                 "You must have DirectX 6.0 installed on your machine.  You can install it from the Torvane CD."},
        TextCase{"GenericIsTheLibrarysText", 0x80004005, "Undetermined display error."},
        TextCase{"Direct3DByName", 0x887602D3, "D3DERR_TEXTURE_LOCK_FAILED"},
        TextCase{"LastDirect3D", 0x88760319, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
        TextCase{"JustPastTheTable", 0x8876031A, "Unrecognized error value."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
