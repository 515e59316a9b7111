// The game's image file at start-up and shutdown: opened from the installation's
// Graphics folder, fatal (text 7) when it is missing or unreadable, closed by the purge.
#include "app/errors_fixture.h"
#include "gfx/images.h"
#include "gfx/palette.h"
#include "tools/installer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using report_test::GameRun;
using tqvm_test::ReadFile;
using tqvm_test::WriteFile;

// The installer's resource build runs once per test process, and every later call returns the same
// text. The built file is read into a string while its temporary folder still exists. A failed
// build gives an empty string, which SetUp asserts against.
const std::string& RealLibrary() {
  static const std::string library = [] {
    tqvm_test::TempFolder dir("lib");
    std::string error;
    const fs::path out = dir.path() / "TQResourceDLL.json";
    if (!Install_BuildResourceFile(tqvm_test::EnvOr("TQVM_DATA_DIR") + "/resources", out.string(),
                                   &error))
      return std::string();
    return ReadFile(out);
  }();
  return library;
}

// One 1 x 1 white image at 60: 62 bytes.
std::string OneImage() {
  // 62 is 12 header bytes, one 48-byte directory entry and one 2-byte pixel, so the pixel starts
  // at 12 + 48 = 60. Each number fits in the low byte of its little-endian field; the other bytes
  // stay zero.
  std::string bytes(62, '\0');
  bytes[8] = 1;
  bytes[12 + 32] = 1;
  bytes[12 + 36] = 1;
  bytes[12 + 44] = 60;
  bytes[60] = '\xFF';
  bytes[61] = 0x7F;
  return bytes;
}

class ImageFileStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(RealLibrary().empty());
    ASSERT_TRUE(run_.Start({}, RealLibrary().c_str()));
    // Saved before the change below, because the current folder belongs to the whole process and
    // TearDown has to put it back.
    previous_ = sys::current_folder();
    ASSERT_TRUE(sys::set_current_folder(sys::to_game_path(run_.game().string())));
  }
  void TearDown() override {
    // Also runs after a test that has already purged, so a second purge in a row must be harmless.
    TBX_PurgeResources();
    sys::set_current_folder(previous_);
  }

  fs::path ImagePath() const { return run_.game() / "Graphics" / "TQImages.pix"; }

  GameRun run_;
  std::string previous_;
};

TEST_F(ImageFileStartTest, OpensTheInstallationsFileAndThePurgeClosesIt) {
  ASSERT_TRUE(WriteFile(ImagePath(), OneImage()));
  TBX_InitResources();
  EXPECT_TRUE(run_.Boxes().empty());
  ASSERT_NE(g_imageFile.file, nullptr);
  ASSERT_EQ(g_imageFile.directory.size(), 1u);
  // In the display's format.
  ImagePixels image;
  ASSERT_TRUE(TBX_ReadImage(0, &image));
  EXPECT_EQ(image.pixels, std::vector<u16>{0x7FFF});
  // The result is kept in a variable so that 5-5-5 is set again before an assertion can leave the
  // test; otherwise a failure would pass 5-6-5 on to later tests.
  dd_SetPixel555(false);
  const bool widened = TBX_ReadImage(0, &image);
  dd_SetPixel555(true);
  ASSERT_TRUE(widened);
  EXPECT_EQ(image.pixels, std::vector<u16>{0xFFFF});
  // With one image the only index is 0, so 1 is already past the directory.
  EXPECT_FALSE(TBX_ReadImage(1, &image));

  EXPECT_TRUE(TBX_PurgeResources());
  EXPECT_EQ(g_imageFile.file, nullptr);
  EXPECT_TRUE(g_imageFile.directory.empty());
}

struct BadStart {
  const char* name;
  bool write;
  // Ignored when write is false, as no file is then made.
  size_t keep;  // bytes of the good file kept
};
void PrintTo(const BadStart& c, std::ostream* os) { *os << c.name; }

class ImageFileStartFails : public ImageFileStartTest,
                            public ::testing::WithParamInterface<BadStart> {};

TEST_P(ImageFileStartFails, IsFatalWithText7) {
  if (GetParam().write) {
    ASSERT_TRUE(WriteFile(ImagePath(), OneImage().substr(0, GetParam().keep)));
  }
  TBX_OpenImageFile();
  const std::vector<report_test::Box> boxes = run_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Res_GetString(7));
  EXPECT_NE(boxes[0].flags & static_cast<long long>(sys::mb::IconError), 0);
  EXPECT_EQ(g_fatalErrorShown, 1u) << "the start-up must end";
  EXPECT_EQ(g_imageFile.file, nullptr);
}

// With 12 bytes the count promises one entry but none follows; 59 is one byte short of the
// directory's end at 60.
INSTANTIATE_TEST_SUITE_P(Files, ImageFileStartFails,
                         ::testing::Values(BadStart{"missing", false, 0},
                                           BadStart{"header_only", true, 12},
                                           BadStart{"directory_cut", true, 59}),
                         [](const ::testing::TestParamInfo<BadStart>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
