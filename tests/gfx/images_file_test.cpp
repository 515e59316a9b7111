// The image file as the game reads it: the header and directory at open, an image's
// pixels read as stored or widened, and the files it refuses. The files are laid out
// byte by byte here, not by the installation's writer.
#include "gfx/images.h"
#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tqvm_test::TempFolder;
using tqvm_test::WriteFile;

// Little-endian bytes put at fixed places of a file being laid out.
struct Bytes {
  std::string data;

  void Grow(size_t end) {
    if (data.size() < end) data.resize(end, '\0');
  }
  void U16(size_t at, u16 v) {
    Grow(at + 2);
    data[at] = static_cast<char>(v & 0xFF);
    data[at + 1] = static_cast<char>(v >> 8);
  }
  void U32(size_t at, std::uint32_t v) {
    Grow(at + 4);
    for (int i = 0; i < 4; ++i) data[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
  }
  void Header(std::uint32_t count) { U32(8, count); }
  void Entry(size_t n, std::uint32_t width, std::int32_t height, std::uint32_t offset) {
    const size_t at = 12 + 48 * n;
    Grow(at + 48);
    U32(at + 32, width);
    U32(at + 36, static_cast<std::uint32_t>(height));
    U32(at + 44, offset);
  }
  void Pixels(size_t at, const std::vector<u16>& pixels) {
    for (size_t i = 0; i < pixels.size(); ++i) U16(at + 2 * i, pixels[i]);
  }
};

// Two images: 2 x 2 at 108 (right after the directory), 3 x 1 at 116; 122 bytes.
Bytes TwoImages() {
  Bytes file;
  file.Header(2);
  file.Entry(0, 2, 2, 108);
  file.Entry(1, 3, 1, 116);
  file.Pixels(108, {0x7FFF, 0x0000, 0x03E0, 0x001F});
  file.Pixels(116, {0x7C00, 0x01E0, 0x1234});
  return file;
}

class ImageFileTest : public ::testing::Test {
 protected:
  void TearDown() override { TBX_CloseImageFileAt(&file_); }

  ImageFileStatus Open(const std::string& bytes) {
    path_ = (dir_.path() / "TQImages.pix").string();
    EXPECT_TRUE(WriteFile(path_, bytes));
    return TBX_OpenImageFileAt(path_.c_str(), &file_);
  }

  TempFolder dir_{"pix"};
  std::string path_;
  ImageFile file_;
};

TEST_F(ImageFileTest, TwoImagesReadBackAsStoredOn555) {
  ASSERT_EQ(Open(TwoImages().data), ImageFileStatus::Open);
  ASSERT_EQ(file_.directory.size(), 2u);

  ImagePixels image;
  ASSERT_TRUE(TBX_ReadImagePixels(file_, 0, true, &image));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.pitch, 4);
  EXPECT_EQ(image.pixels, (std::vector<u16>{0x7FFF, 0x0000, 0x03E0, 0x001F}));

  ASSERT_TRUE(TBX_ReadImagePixels(file_, 1, true, &image));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 1);
  EXPECT_EQ(image.pitch, 6);
  EXPECT_EQ(image.pixels, (std::vector<u16>{0x7C00, 0x01E0, 0x1234}));
  const sys::Pixels view = image.view();
  EXPECT_EQ(view.data, image.pixels.data());
  EXPECT_EQ(view.pitch, 6);
  EXPECT_EQ(view.width, 3);
  EXPECT_EQ(view.height, 1);
}

TEST_F(ImageFileTest, TwoImagesAreWidenedOn565) {
  ASSERT_EQ(Open(TwoImages().data), ImageFileStatus::Open);
  ImagePixels image;
  // Read the second first: the reads seek, they do not follow each other.
  ASSERT_TRUE(TBX_ReadImagePixels(file_, 1, false, &image));
  // 0x1234: red 4, green 17, blue 20 -> 4 << 11 | 17 << 6 | 20.
  EXPECT_EQ(image.pixels, (std::vector<u16>{0xF800, 0x03C0, 0x2454}));
  ASSERT_TRUE(TBX_ReadImagePixels(file_, 0, false, &image));
  // White becomes the 5-6-5 colour key.
  EXPECT_EQ(image.pixels, (std::vector<u16>{0xFFFF, 0x0000, 0x07E0, 0x001F}));
  EXPECT_EQ(image.pitch, 4);
}

struct WidenCase {
  u16 in;
  u16 out;
};
void PrintTo(const WidenCase& c, std::ostream* os) {
  *os << std::hex << "0x" << c.in << " -> 0x" << c.out;
}

class Widen : public ::testing::TestWithParam<WidenCase> {};

TEST_P(Widen, OnePixel) {
  u16 pixel = GetParam().in;
  MapView_Widen555To565(&pixel, 1);
  EXPECT_EQ(pixel, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, Widen,
    ::testing::Values(WidenCase{0x03E0, 0x07E0},   // green 31: the new low bit is set
                      WidenCase{0x01E0, 0x03C0},   // green 15
                      WidenCase{0x03C0, 0x0780},   // green 30: not set
                      WidenCase{0x7C00, 0xF800},   // red 31
                      WidenCase{0x7FFF, 0xFFFF},   // white
                      WidenCase{0x001F, 0x001F},   // blue stays
                      WidenCase{0x0000, 0x0000}));

TEST(WidenRow, ConvertsExactlyCountPixels) {
  u16 row[4] = {0x03E0, 0x7C00, 0x7FFF, 0x03E0};
  MapView_Widen555To565(row, 3);
  EXPECT_EQ(row[0], 0x07E0);
  EXPECT_EQ(row[1], 0xF800);
  EXPECT_EQ(row[2], 0xFFFF);
  EXPECT_EQ(row[3], 0x03E0) << "a pixel past the count was changed";
}

// Image 0 of a file of one image is read at its entry's offset, wherever that lies:
// inside the header's unused bytes, or well past the directory's end.
TEST_F(ImageFileTest, PixelsComeFromTheEntrysOffsetWhereverItLies) {
  Bytes file;
  file.Header(1);
  file.Entry(0, 2, 1, 4);
  file.Pixels(4, {0x1234, 0x7FFF});  // bytes 4..7 of the header
  ASSERT_EQ(Open(file.data), ImageFileStatus::Open);
  ImagePixels image;
  ASSERT_TRUE(TBX_ReadImagePixels(file_, 0, true, &image));
  EXPECT_EQ(image.pixels, (std::vector<u16>{0x1234, 0x7FFF}));

  Bytes far;
  far.Header(1);
  far.Entry(0, 1, 2, 200);
  far.Pixels(200, {0x0421, 0x0842});
  ASSERT_EQ(Open(far.data), ImageFileStatus::Open);
  ASSERT_TRUE(TBX_ReadImagePixels(file_, 0, true, &image));
  EXPECT_EQ(image.pixels, (std::vector<u16>{0x0421, 0x0842}));
}

struct OpenCase {
  const char* name;
  Bytes file;
  ImageFileStatus status;
  size_t count;  // of the directory when open
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

Bytes Truncated(size_t size) {
  Bytes file = TwoImages();
  file.data.resize(size);
  return file;
}
Bytes WithCount(std::uint32_t count, size_t size) {
  Bytes file;
  file.Header(count);
  file.Grow(size);
  return file;
}
// Bytes of no meaning whose count field reads 0x9E3779B9.
Bytes Garbage() {
  Bytes file;
  std::uint32_t x = 0x9E3779B9u;
  for (size_t at = 0; at < 400; at += 4) {
    file.U32(at, x);
    x = x * 1664525u + 1013904223u;
  }
  file.U32(8, 0x9E3779B9u);
  return file;
}

class OpenFile : public ImageFileTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFile, RefusesWhatItCannotHold) {
  const OpenCase& c = GetParam();
  EXPECT_EQ(Open(c.file.data), c.status);
  if (c.status == ImageFileStatus::Open) {
    EXPECT_NE(file_.file, nullptr);
    EXPECT_EQ(file_.directory.size(), c.count);
  } else {
    EXPECT_EQ(file_.file, nullptr);
    EXPECT_TRUE(file_.directory.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenFile,
    ::testing::Values(
        OpenCase{"empty", Bytes{}, ImageFileStatus::Unreadable, 0},
        OpenCase{"header_cut_at_11", Truncated(11), ImageFileStatus::Unreadable, 0},
        OpenCase{"directory_cut_by_one_byte", Truncated(107), ImageFileStatus::Unreadable, 0},
        OpenCase{"directory_ends_at_the_end", Truncated(108), ImageFileStatus::Open, 2},
        OpenCase{"count_of_4_billion", WithCount(0xFFFFFFFFu, 4096), ImageFileStatus::Unreadable, 0},
        OpenCase{"count_one_past_the_file", WithCount(85, 12 + 84 * 48 + 47),
                 ImageFileStatus::Unreadable, 0},
        OpenCase{"garbage", Garbage(), ImageFileStatus::Unreadable, 0},
        OpenCase{"no_images", WithCount(0, 12), ImageFileStatus::Open, 0}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST_F(ImageFileTest, AMissingFileIsMissing) {
  path_ = (dir_.path() / "none.pix").string();
  EXPECT_EQ(TBX_OpenImageFileAt(path_.c_str(), &file_), ImageFileStatus::Missing);
  EXPECT_EQ(file_.file, nullptr);
}

TEST_F(ImageFileTest, AFailedOpenClosesTheFileOpenBefore) {
  ASSERT_EQ(Open(TwoImages().data), ImageFileStatus::Open);
  EXPECT_EQ(Open(Truncated(50).data), ImageFileStatus::Unreadable);
  EXPECT_EQ(file_.file, nullptr);
  EXPECT_TRUE(file_.directory.empty());
}

// Entry 0 of each file is the one read; a file of 122 bytes holds the entries below and a
// good image 1 (3 x 1 at 116) that must still read after the failure.
struct ReadCase {
  const char* name;
  std::uint32_t index;
  std::uint32_t width;
  std::int32_t height;
  std::uint32_t offset;
  bool reads;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadImage : public ImageFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadImage, FailsWithAnEmptyResult) {
  const ReadCase& c = GetParam();
  Bytes file = TwoImages();
  file.Entry(0, c.width, c.height, c.offset);
  ASSERT_EQ(file.data.size(), 122u);
  ASSERT_EQ(Open(file.data), ImageFileStatus::Open);

  ImagePixels image;
  image.pixels = {1, 2, 3};
  image.width = 9;
  EXPECT_EQ(TBX_ReadImagePixels(file_, c.index, true, &image), c.reads);
  if (!c.reads) {
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
  }
  ASSERT_TRUE(TBX_ReadImagePixels(file_, 1, true, &image));
  EXPECT_EQ(image.pixels, (std::vector<u16>{0x7C00, 0x01E0, 0x1234}));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ReadImage,
    ::testing::Values(
        ReadCase{"index_is_the_count", 2, 2, 2, 108, false},
        ReadCase{"index_far_beyond", 0xFFFFFFFFu, 2, 2, 108, false},
        ReadCase{"height_0", 0, 2, 0, 108, false},
        ReadCase{"height_negative", 0, 2, -1, 108, false},
        ReadCase{"last_row_ends_at_the_end", 0, 7, 1, 108, true},
        ReadCase{"last_row_one_byte_past", 0, 7, 1, 109, false},
        ReadCase{"rows_past_the_end", 0, 2, 8, 108, false},
        ReadCase{"offset_past_the_end", 0, 1, 1, 4000, false},
        ReadCase{"width_of_2_billion", 0, 0x80000000u, 1, 108, false},
        ReadCase{"width_and_height_wrap_32_bits", 0, 0x10000u, 0x8000, 108, false},
        // Refused before anything is sized by it.
        ReadCase{"more_than_memory_holds", 0, 0xFFFFFFFFu, 0x7FFFFFFF, 108, false}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(ImageFileTest, AClosedFileReadsNothing) {
  ASSERT_EQ(Open(TwoImages().data), ImageFileStatus::Open);
  TBX_CloseImageFileAt(&file_);
  ImagePixels image;
  EXPECT_FALSE(TBX_ReadImagePixels(file_, 0, true, &image));
}

}  // namespace
