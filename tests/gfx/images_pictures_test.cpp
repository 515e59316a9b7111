// Pictures: images of the image file read into surfaces of their own, handed out as
// handles registered by resource type, listed, drawn onto ports and released again.
#include "gfx/ddraw_fixture.h"
#include "gfx/images.h"
#include "gfx/ports.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The report library with the texts the pictures and the display need.
std::string Library() {
  std::string library = report_test::kLibrary;
  const std::string at = "\"strings\": {";
  library.insert(library.find(at) + at.size(),
                 R"(
    "7": "Image file unreadable.",
    "2054": "no display mode",
    "30012": "Could not load %s.",
    "30241": "An image could not be read.",
    "30340": "A bitmap could not be loaded.",
    "30410": "No usable display mode.",
    "30546": "Undetermined display error.",)");
  return library;
}

void Put32(std::string* bytes, size_t at, u32 value) {
  for (size_t i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}

struct Image {
  u32 width;
  i32 height;
  std::vector<u16> pixels;
  u32 offset = 0;  // 0: right after the previous image
};

// Header, directory and pixels, laid out by hand.
std::string ImageFileBytes(const std::vector<Image>& images) {
  std::string bytes(12 + 48 * images.size(), '\0');
  Put32(&bytes, 8, static_cast<u32>(images.size()));
  for (size_t n = 0; n < images.size(); ++n) {
    const size_t entry = 12 + 48 * n;
    Put32(&bytes, entry + 32, images[n].width);
    Put32(&bytes, entry + 36, static_cast<u32>(images[n].height));
    Put32(&bytes, entry + 44, images[n].offset ? images[n].offset : static_cast<u32>(bytes.size()));
    if (images[n].offset) continue;
    for (u16 p : images[n].pixels) {
      bytes.push_back(static_cast<char>(p & 0xFF));
      bytes.push_back(static_cast<char>(p >> 8));
    }
  }
  return bytes;
}

// Image 0: 2 x 2, blue and white over red and green. Image 1: 1 x 1 mid green.
// Image 2: its pixels would pass the file's end.
const std::vector<Image> kImages = {
    {2, 2, {0x001F, 0x7FFF, 0x7C00, 0x03E0}},
    {1, 1, {0x0200}},
    {4, 4, {}, 4000},
};

std::vector<i32> Corners(const sys::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

class Pictures : public ddraw_test::Display {
 protected:
  // As Display::Start, over a library with the pictures' texts, then the image file.
  void StartPictures(const char* pixels = "555", const std::string& script = {}) {
    ASSERT_TRUE(run_.Start(script, Library().c_str()));
    modes_ = std::make_unique<Env>("TQVM_MODES", nullptr);
    pixels_ = std::make_unique<Env>("TQVM_PIXELS", pixels);
    config_ = std::make_unique<report_test::ScopedEnv>("XDG_CONFIG_HOME",
                                                       (run_.root() / "config").c_str());
    oldFolder_ = fs::current_path();
    fs::current_path(run_.game());
    savedGameState_ = g_gameState;
    g_gameState = nullptr;
    ResetTable();
    ASSERT_TRUE(tqvm_test::WriteFile(run_.game() / "TQVM.INI",
                                     "[TQVM]\nScreenX=800\nScreenY=600\n"));
    ASSERT_TRUE(Settings_OpenFile());
    Settings_LoadAtStartup();
    started_ = true;
    ASSERT_TRUE(dd_Init());
    qdInitPensBrushes();
    ASSERT_TRUE(tqvm_test::WriteFile(run_.game() / "Graphics" / "TQImages.pix",
                                     ImageFileBytes(kImages)));
    TBX_InitResources();
    ASSERT_NE(g_imageFile.file, nullptr);
  }
  void TearDown() override {
    TBX_PurgeResources();
    qdCloseAllPorts();
    qdFreePensBrushes();
    Display::TearDown();
  }

  static std::vector<u16> Pixels(DDSurface* surface) {
    std::vector<u16> all;
    EXPECT_TRUE(dd_LockSurface(surface));
    for (u32 y = 0; y < surface->height; ++y) {
      const u16* row = reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(surface->pixels) +
                                                    y * static_cast<u32>(surface->pitch));
      all.insert(all.end(), row, row + surface->width);
    }
    dd_UnlockSurface(surface);
    return all;
  }

  std::vector<std::string> Clips() const { return run_.TraceLines("clipboard "); }
};

TEST_F(Pictures, TwoRequestsOfOnePictureGiveTwoSurfaces) {
  StartPictures();
  MemHandle first = TBX_GetResource(kResPicture, 0);
  MemHandle second = TBX_GetResource(kResPicture, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  PictureRecord* a = TBX_Picture(first);
  PictureRecord* b = TBX_Picture(second);
  EXPECT_NE(a->surface.surface, b->surface.surface);
  for (PictureRecord* record : {a, b}) {
    EXPECT_EQ(record->zero, 0);
    EXPECT_EQ(Corners(record->bounds), (std::vector<i32>{0, 0, 2, 2}));
    EXPECT_EQ(Pixels(&record->surface), (std::vector<u16>{0x001F, 0x7FFF, 0x7C00, 0x03E0}));
  }
  EXPECT_TRUE(TBX_IsListedPicture(first));
  EXPECT_TRUE(TBX_IsListedPicture(second));

  // Paint over the first: the second keeps its own pixels, and outlives the first.
  ASSERT_TRUE(dd_LockSurface(&a->surface));
  a->surface.pixels[0] = 0x1111;
  dd_UnlockSurface(&a->surface);
  EXPECT_TRUE(TBX_ReleaseResource(first));
  EXPECT_FALSE(TBX_IsListedPicture(first));
  EXPECT_EQ(Pixels(&b->surface)[0], 0x001F);
  EXPECT_TRUE(TBX_ReleaseResource(second));
  EXPECT_TRUE(run_.Boxes().empty());
}

// After a task switch the pictures still held are restored in place; released ones are
// not touched.
TEST_F(Pictures, RestoringKeepsThePicturesHeld) {
  StartPictures();
  MemHandle gone = TBX_GetResource(kResPicture, 0);
  MemHandle kept = TBX_GetResource(kResPicture, 0);
  ASSERT_TRUE(gone && kept);
  qdDisposeHandle(gone);
  dd_RestoreAllSurfaces();
  EXPECT_EQ(Pixels(&TBX_Picture(kept)->surface),
            (std::vector<u16>{0x001F, 0x7FFF, 0x7C00, 0x03E0}));
}

struct FormatCase {
  const char* name;
  const char* pixels;
  std::vector<u16> image0;
  u16 midGreen;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class PictureFormats : public Pictures, public ::testing::WithParamInterface<FormatCase> {};

// 5-6-5: red and green up a bit; full green (and so white) gains the low green bit.
TEST_P(PictureFormats, SurfacesHoldTheDisplaysFormat) {
  StartPictures(GetParam().pixels);
  MemHandle picture = nullptr;
  ASSERT_TRUE(TBX_GetImage(&picture, 0));
  EXPECT_EQ(Pixels(&TBX_Picture(picture)->surface), GetParam().image0);
  MemHandle green = nullptr;
  ASSERT_TRUE(TBX_GetImage(&green, 1));
  EXPECT_EQ(Corners(TBX_Picture(green)->bounds), (std::vector<i32>{0, 0, 1, 1}));
  EXPECT_EQ(Pixels(&TBX_Picture(green)->surface), std::vector<u16>{GetParam().midGreen});
}

INSTANTIATE_TEST_SUITE_P(
    Display, PictureFormats,
    ::testing::Values(FormatCase{"Pixel555", "555", {0x001F, 0x7FFF, 0x7C00, 0x03E0}, 0x0200},
                      FormatCase{"Pixel565", "565", {0x001F, 0xFFFF, 0xF800, 0x07E0}, 0x0400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pictures, AFailedReadIsReportedAndGivesNoHandle) {
  StartPictures("555", "dialog 10000 10003\ndialog 10000 10003\n");
  for (u32 index : {2u, 3u}) {  // pixels past the end; beyond the directory
    MemHandle picture = reinterpret_cast<MemHandle>(&index);
    EXPECT_FALSE(TBX_GetImage(&picture, index)) << index;
    EXPECT_EQ(picture, nullptr) << index;
  }
  const std::vector<std::string> clips = Clips();
  ASSERT_EQ(clips.size(), 2u);
  for (const std::string& clip : clips)
    EXPECT_EQ(report_test::Field(clip, "text").rfind(
                  "<An image could not be read.> | <File: TBX_Resource [] Line: 704 ", 0),
              0u)
        << clip;
  EXPECT_EQ(TBX_GetResource(kResPicture, 2), nullptr);
  EXPECT_EQ(TBX_GetResource(kResPattern, 0), nullptr);
}

struct RequireCase {
  const char* name;
  i32 id;
  const char* text;
};
void PrintTo(const RequireCase& c, std::ostream* os) { *os << c.name; }

class RequireMissing : public Pictures, public ::testing::WithParamInterface<RequireCase> {};

TEST_P(RequireMissing, IsFatalNamingThePicture) {
  StartPictures("555", "dialog 10000 0\n");
  EXPECT_EQ(TBX_RequirePicture(GetParam().id), nullptr);
  const std::vector<report_test::Box> boxes = run_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, GetParam().text);
  EXPECT_EQ(g_fatalErrorShown, 1u);
}

// The id is taken as a signed 16-bit number.
INSTANTIATE_TEST_SUITE_P(
    Ids, RequireMissing,
    ::testing::Values(RequireCase{"Id999", 999, "Could not load Picture:  999."},
                      RequireCase{"Id40000", 40000, "Could not load Picture:  -25536."},
                      RequireCase{"Id70000", 70000, "Could not load Picture:  4464."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pictures, RequireGivesAPictureThatExists) {
  StartPictures();
  MemHandle picture = TBX_RequirePicture(1);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(run_.Boxes().empty());
  EXPECT_EQ(g_fatalErrorShown, 0u);
  qdDisposeHandle(picture);
}

TEST_F(Pictures, DrawPictureCopiesTheWholePictureOpaquely) {
  StartPictures();
  MemHandle picture = TBX_GetResource(kResPicture, 0);
  ASSERT_NE(picture, nullptr);
  DrawPort* port = nullptr;
  const sys::Rect rect{0, 0, 4, 3};
  ASSERT_EQ(qdCreatePort(&port, 0, &rect), 0u);
  qdSetPort(port);
  const sys::Rect dest{1, 1, 3, 3};
  qdDrawPicture(picture, &dest, 0);
  // The port starts black; white is copied like any colour.
  EXPECT_EQ(Pixels(&port->surface), (std::vector<u16>{0, 0, 0, 0,  //
                                                      0, 0x001F, 0x7FFF, 0,  //
                                                      0, 0x7C00, 0x03E0, 0}));
  // Into a wider rectangle the picture is stretched.
  const sys::Rect wide{0, 0, 4, 1};
  qdDrawPicture(picture, &wide, 0);
  const std::vector<u16> after = Pixels(&port->surface);
  EXPECT_EQ(std::vector<u16>(after.begin(), after.begin() + 4),
            (std::vector<u16>{0x001F, 0x001F, 0x7FFF, 0x7FFF}));

  // Without a current port nothing is drawn.
  qdSetPort(nullptr);
  qdDrawPicture(picture, &dest, 0);
  qdDisposeHandle(picture);
}

// Pictures past the 32 of the list and the 300 slots are still released with their
// surfaces and records: LeakSanitizer fails the test otherwise.
TEST_F(Pictures, PicturesPastTheListAndTheSlotsAreReleased) {
  StartPictures();
  std::vector<MemHandle> pictures;
  for (i32 n = 0; n < kPictureSlots + 1; ++n) {
    pictures.push_back(TBX_GetResource(kResPicture, 1));
    ASSERT_NE(pictures.back(), nullptr) << n;
  }
  EXPECT_TRUE(TBX_IsListedPicture(pictures[31]));
  EXPECT_FALSE(TBX_IsListedPicture(pictures[32]));
  EXPECT_EQ(TBX_ScanPictureList(pictures[5]), 5);
  EXPECT_EQ(TBX_ScanPictureList(pictures[32]), -1);
  // The slot table is full now.
  MemHandle spare = nullptr;
  ASSERT_TRUE(qdNewHandle(&spare, 4));
  EXPECT_EQ(TBX_RegisterHandle(kResPicture, 0, spare), kPictureSlots);
  EXPECT_FALSE(TBX_ReleaseResource(spare));
  qdDisposeHandle(spare);

  // Unlisted, and the 301st without a slot: both released.
  EXPECT_TRUE(TBX_ReleaseResource(pictures[32]));
  qdDisposeHandle(pictures[kPictureSlots]);
  // A listed one is released by the list; the freed place goes to the next picture.
  TBX_DisposeGraphic(pictures[0]);
  EXPECT_EQ(TBX_ScanPictureList(pictures[1]), 0);
  MemHandle again = TBX_GetResource(kResPicture, 1);
  EXPECT_EQ(TBX_ScanPictureList(again), 31);
  EXPECT_TRUE(TBX_ReleasePicture(again));
  EXPECT_FALSE(TBX_IsListedPicture(again));
  // The rest, listed or not, goes with the purge.
  EXPECT_TRUE(TBX_PurgeResources());
  EXPECT_EQ(g_imageFile.file, nullptr);
}

struct SlotCase {
  const char* name;
  u32 type;
  bool known;  // has a slot table
};
void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }

class ResourceSlots : public Pictures, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(ResourceSlots, RegisteredHandlesAreReleasedOthersAreLeftAlone) {
  StartPictures();
  const u32 type = GetParam().type;
  MemHandle first = nullptr, second = nullptr;
  ASSERT_TRUE(qdNewHandle(&first, 8));
  ASSERT_TRUE(qdNewHandle(&second, 8));
  TBX_RegisterHandle(type, 0, nullptr);  // takes no slot
  const i32 slot = TBX_RegisterHandle(type, 0, first);
  if (GetParam().known) {
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(TBX_RegisterHandle(type, 0, second), 1);
    EXPECT_TRUE(TBX_ReleaseResource(first));  // freed with its slot, which is free again
    ASSERT_TRUE(qdNewHandle(&first, 8));
    EXPECT_EQ(TBX_RegisterHandle(type, 0, first), 0);
    EXPECT_TRUE(TBX_ReleaseResource(first));
  } else {
    EXPECT_FALSE(TBX_ReleaseResource(first));
    static_cast<u8*>(*first)[7] = 1;  // still the caller's
    qdDisposeHandle(first);
  }
  qdDisposeHandle(second);
}

INSTANTIATE_TEST_SUITE_P(Types, ResourceSlots,
                         ::testing::Values(SlotCase{"Picture", kResPicture, true},
                                           SlotCase{"Pattern", kResPattern, true},
                                           SlotCase{"Colours", kResColours, true},
                                           SlotCase{"Rectangle", kResRectangle, false},
                                           SlotCase{"Unknown", TBX_ResType("snd "), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pictures, PatternsReportTheMissingBitmap) {
  StartPictures("555", "dialog 10000 10003\ndialog 10000 10003\n");
  MemHandle pattern = reinterpret_cast<MemHandle>(this);
  EXPECT_FALSE(TBX_LoadPattern(&pattern, 130));
  EXPECT_EQ(pattern, nullptr);
  const std::vector<std::string> clips = Clips();
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(report_test::Field(clips[0], "text")
                .rfind("<A bitmap could not be loaded.> | <File: TBX_Resource [] Line: 410 ", 0),
            0u)
      << clips[0];
  EXPECT_EQ(report_test::Field(clips[1], "text")
                .rfind("<An image could not be read.> | <File: TBX_Resource [] Line: 552 ", 0),
            0u)
      << clips[1];
}

}  // namespace
