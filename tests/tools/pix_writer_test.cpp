// The image file writer: the byte layout the game reads, the images it refuses, the
// picture description and the installation's file.
#include "support/install_fixture.h"
#include "tools/pix_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tqvm_test::ReadFile;
using tqvm_test::TempFolder;
using tqvm_test::WriteFile;

// Checks the image file from bytes up to installation: layout and refusals first, then pictures
// drawn from a JSON description, then the file an installation receives. This function decodes the
// little-endian header and directory numbers, throwing if the file is too short. One helper makes
// images in memory for the build tests; another puts a description in a temporary folder and draws
// it, returning an empty list on failure. The refusal tests are tables of bad input, each
// expecting a telling part of the error message.
std::uint32_t U32At(const std::string& bytes, size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<size_t>(i)));
  return value;
}

// The pixel count is not checked against the size here, which lets the refusal cases make images
// that contradict themselves.
PixImage Image(u32 width, i32 height, std::vector<u16> pixels) {
  PixImage image;
  image.width = width;
  image.height = height;
  image.pixels = std::move(pixels);
  return image;
}

TEST(PixBuild, HeaderDirectoryThenPixelsLittleEndian) {
  const std::vector<PixImage> images = {Image(2, 2, {0x7FFF, 0x0000, 0x03E0, 0x1234}),
                                        Image(3, 1, {0x7C00, 0x01E0, 0xABCD})};
  std::string file, error;
  ASSERT_TRUE(Pix_Build(images, &file, &error)) << error;

  // A 12-byte header, two 48-byte entries, then 2 bytes a pixel: 4 pixels take 8 bytes and 3 take
  // 6, 122 in all.
  ASSERT_EQ(file.size(), 12u + 2 * 48 + 8 + 6);
  EXPECT_EQ(file.substr(0, 8), std::string(8, '\0'));
  EXPECT_EQ(U32At(file, 8), 2u);
  // Offsets count from the start of the file: the first image follows the directory at 12 + 96 =
  // 108, the second 8 bytes later at 116.
  const std::uint32_t widths[] = {2, 3}, heights[] = {2, 1}, offsets[] = {108, 116};
  for (size_t n = 0; n < 2; ++n) {
    const size_t entry = 12 + 48 * n;
    EXPECT_EQ(file.substr(entry, 32), std::string(32, '\0')) << n;
    EXPECT_EQ(U32At(file, entry + 32), widths[n]) << n;
    EXPECT_EQ(U32At(file, entry + 36), heights[n]) << n;
    EXPECT_EQ(file.substr(entry + 40, 4), std::string(4, '\0')) << n;
    EXPECT_EQ(U32At(file, entry + 44), offsets[n]) << n;
  }
  // Low byte first, so 0x7FFF is stored as FF 7F. The length 14 is spelled out because the pixels
  // contain zero bytes, which would end a plain literal early.
  EXPECT_EQ(file.substr(108), std::string("\xFF\x7F\x00\x00\xE0\x03\x34\x12"
                                          "\x00\x7C\xE0\x01\xCD\xAB",
                                          14));
}

TEST(PixBuild, NoImagesIsAHeaderWithCountZero) {
  std::string file, error;
  ASSERT_TRUE(Pix_Build({}, &file, &error)) << error;
  EXPECT_EQ(file, std::string(12, '\0'));
}

// An image the builder must refuse, with the name its test case carries.
struct BadImage {
  const char* name;
  PixImage image;
};
// Prints the case name in place of GoogleTest's default dump of the structure.
void PrintTo(const BadImage& c, std::ostream* os) { *os << c.name; }

class PixBuildRefuses : public ::testing::TestWithParam<BadImage> {};

TEST_P(PixBuildRefuses, TheImageAndSaysWhich) {
  // A good image stands first, so the message has to give the bad one's own index, 1, counted from
  // zero.
  const std::vector<PixImage> images = {Image(1, 1, {0}), GetParam().image};
  // A refused build must leave the caller's output as it was.
  std::string file = "kept", error;
  EXPECT_FALSE(Pix_Build(images, &file, &error));
  EXPECT_NE(error.find("image 1"), std::string::npos) << error;
  EXPECT_EQ(file, "kept");
}

// The height needs a check of its own: 2 x 0 pixels agrees with an empty list, so comparing counts
// alone would let "height_0" through. The last two cases miss their count from either side, 3
// pixels where 4 or 2 are due.
INSTANTIATE_TEST_SUITE_P(
    Images, PixBuildRefuses,
    ::testing::Values(BadImage{"height_0", Image(2, 0, {})},
                      BadImage{"height_negative", Image(1, -1, {1})},
                      BadImage{"too_few_pixels", Image(2, 2, {1, 2, 3})},
                      BadImage{"too_many_pixels", Image(1, 2, {1, 2, 3})}),
    [](const ::testing::TestParamInfo<BadImage>& info) { return std::string(info.param.name); });

TEST(PixWrite, WritesTheFileAndLeavesNothingAside) {
  TempFolder dir("pixw");
  const fs::path path = dir.path() / "TQImages.pix";
  std::string error;
  ASSERT_TRUE(Pix_Write(path.string(), {Image(1, 1, {0x0421})}, &error)) << error;
  // Header, one entry and one pixel: 12 + 48 + 2 = 62 bytes.
  EXPECT_EQ(ReadFile(path).size(), 12u + 48 + 2);
  EXPECT_FALSE(fs::exists(dir.path() / "TQImages.pix.part"));
  // The writer does not make missing parent folders; it has to fail with a message even though an
  // empty image list is valid in itself.
  EXPECT_FALSE(Pix_Write((dir.path() / "no" / "such" / "x.pix").string(), {}, &error));
  EXPECT_FALSE(error.empty());
}

// Descriptions ---------------------------------------------------------------

std::vector<PixImage> Draw(const std::string& description, std::string* error) {
  TempFolder dir("pixd");
  const fs::path path = dir.path() / "pictures.json";
  WriteFile(path, description);
  std::vector<PixImage> images;
  // Dropping whatever was drawn before the failure lets callers take an empty list as refusal.
  if (!Pix_DrawPictures(path.string(), &images, error)) images.clear();
  return images;
}

TEST(PixDraw, IdsNobodyNamesGetSpareTilesSoImageNIsEntryN) {
  std::string error;
  const std::vector<PixImage> images = Draw(R"({"pictures": [
      {"id": 3, "kind": "strip", "frameWidth": 14, "height": 14, "colour": [0, 128, 0],
       "labels": ["A", "B", "C"]},
      {"id": 1, "kind": "tilemarks", "frameWidth": 10, "height": 10}]})",
                                            &error);
  // The highest id is 3, so there are four entries, 0 to 3. The description lists 3 before 1,
  // which shows that the id and not the list order picks the entry.
  ASSERT_EQ(images.size(), 4u) << error;
  EXPECT_EQ(images[1].width, 20u);  // two 10-pixel frames
  EXPECT_EQ(images[1].height, 10);
  EXPECT_EQ(images[3].width, 42u);  // three 14-pixel frames
  EXPECT_EQ(images[3].height, 14);
  // Ids 0 and 2 are not described. Their tiles are 16 high, and the pixel count must match the
  // width, or the set could not be built into a file.
  for (size_t spare : {0u, 2u}) {
    EXPECT_EQ(images[spare].height, 16) << spare;
    EXPECT_EQ(images[spare].pixels.size(), images[spare].width * 16u) << spare;
  }
}

// A description that must be refused and a piece of the message that explains why.
struct BadDescription {
  const char* name;
  const char* text;
  const char* says;
};
// Keeps the JSON text out of the test output by printing the case name alone.
void PrintTo(const BadDescription& c, std::ostream* os) { *os << c.name; }

class PixDrawRefuses : public ::testing::TestWithParam<BadDescription> {};

TEST_P(PixDrawRefuses, TheDescriptionAndSaysWhy) {
  std::string error;
  // Emptiness shows the refusal; the message check below makes sure it came for the expected
  // reason and not through another mistake in the text.
  EXPECT_TRUE(Draw(GetParam().text, &error).empty());
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// Most cases break a single rule. The wide strip has 17 frames of 256 pixels, 4352 in all; 16
// frames would be exactly 4096, which is not wider than the limit. The colour case uses 300,
// beyond what a colour byte holds.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, PixDrawRefuses,
    ::testing::Values(
        BadDescription{"not_json", "{pictures", "not a JSON object"},
        BadDescription{"no_list", R"({"images": []})", "\"pictures\" must be a list"},
        BadDescription{"unknown_kind", R"({"pictures": [{"id": 0, "kind": "button"}]})",
                       "unknown kind \"button\""},
        BadDescription{"id_twice",
                       R"({"pictures": [{"id": 4, "kind": "tilemarks", "frameWidth": 10, "height": 10},
                                        {"id": 4, "kind": "tilemarks", "frameWidth": 10, "height": 10}]})",
                       "picture id 4: given twice"},
        BadDescription{"id_negative", R"({"pictures": [{"id": -1, "kind": "tilemarks"}]})",
                       "\"id\" must lie in 0..999"},
        BadDescription{"page_without_title",
                       R"({"pictures": [{"id": 0, "kind": "page", "width": 800, "height": 600,
                                         "colour": [1, 2, 3]}]})",
                       "\"title\" must be a text"},
        BadDescription{"colour_out_of_range",
                       R"({"pictures": [{"id": 0, "kind": "page", "width": 800, "height": 600,
                                         "title": "X", "colour": [1, 2, 300]}]})",
                       "\"colour\" must be [red, green, blue]"},
        BadDescription{"facing_style",
                       R"({"pictures": [{"id": 5, "kind": "facing", "frameWidth": 60, "height": 59,
                                         "style": "bold", "symbol": "D"}]})",
                       "\"style\" must be"},
        BadDescription{"strip_too_wide",
                       R"({"pictures": [{"id": 5, "kind": "strip", "frameWidth": 256, "height": 12,
                          "colour": [1, 2, 3], "labels": ["1","2","3","4","5","6","7","8",
                          "9","10","11","12","13","14","15","16","17"]}]})",
                       "wider than 4096"}),
    [](const ::testing::TestParamInfo<BadDescription>& info) {
      // The name becomes part of the test's name, so it must be unique in the table and keep to
      // letters, digits and underscores.
      return std::string(info.param.name);
    });

// The installation -------------------------------------------------------------

TEST(PixInstallation, ARebuiltFileIsByteIdentical) {
  std::string error;
  auto first = tqvm_test::MakeInstallationFromData(false, &error);
  ASSERT_TRUE(first) << error;
  auto second = tqvm_test::MakeInstallationFromData(false, &error);
  ASSERT_TRUE(second) << error;
  const std::string a = ReadFile(first->game / "Graphics" / "TQImages.pix");
  const std::string b = ReadFile(second->game / "Graphics" / "TQImages.pix");
  // More than the bare header is required first, since two files without images would be equal and
  // prove nothing.
  ASSERT_GT(a.size(), 12u);
  EXPECT_TRUE(a == b) << "two builds of the sample pictures differ";
}

TEST(PixInstallation, WithoutADescriptionTheFileHoldsNoImages) {
  TempFolder dir("pixi");
  std::string error;
  // Neither folder was created beforehand: a missing description is no error, and the game still
  // gets a file, its 12-byte header all zeros with count 0.
  ASSERT_TRUE(Pix_WriteInstallationImages((dir.path() / "data").string(),
                                          (dir.path() / "game").string(), &error))
      << error;
  EXPECT_EQ(ReadFile(dir.path() / "game" / "Graphics" / "TQImages.pix"), std::string(12, '\0'));
}

TEST(PixInstallation, ABadDescriptionStopsTheInstallation) {
  TempFolder dir("pixi");
  // This is valid JSON with the right key, but the value is a number where a list is needed.
  WriteFile(dir.path() / "data" / "pictures" / "pictures.json", R"({"pictures": 3})");
  std::string error;
  EXPECT_FALSE(Pix_WriteInstallationImages((dir.path() / "data").string(),
                                           (dir.path() / "game").string(), &error));
  // The message must name the description file, and no image file may be left in the game folder.
  EXPECT_NE(error.find("pictures.json"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir.path() / "game" / "Graphics" / "TQImages.pix"));
}

}  // namespace
