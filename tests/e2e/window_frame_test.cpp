// The loading page end to end: the headless frame against the picture stored with the
// tests, and the real window under a virtual X server against that frame.
#include "support/install_fixture.h"
#include "support/png_image.h"
#include "support/run_program.h"
#include "support/x_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace tqvm_test;

const fs::path kReference = fs::path(TQVM_TEST_SOURCE_DIR) / "e2e/reference/loading_page.png";

std::unique_ptr<Installation> InstallAt1024x768() {
  auto inst = InstallGame();
  if (inst) {
    EXPECT_TRUE(WriteFile(inst->game / "TQVM.INI", "[TQVM]\nScreenX=1024\nScreenY=768\n"));
  }
  return inst;
}

// The loading page as the headless back end writes it.
bool HeadlessPage(const char* pixels, Image* page, const fs::path* file) {
  auto inst = InstallAt1024x768();
  if (!inst) return false;
  const fs::path png = inst->root.path() / "page.png";
  RunResult r = RunProgram(*inst, {.script = "wait 200\nframe " + png.string() + "\nclose\nbox yes\n",
                                   .env = {{"TQVM_PIXELS", pixels}}});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(r.HasLine("screen mode=15")) << r.output;
  if (file) {
    std::error_code ignored;
    fs::copy_file(png, *file, fs::copy_options::overwrite_existing, ignored);
  }
  return ReadPng(png, page);
}

TEST(LoadingPageFrame, MatchesTheStoredReference) {
  Image page;
  const fs::path kept = fs::temp_directory_path() / "tqvm_loading_page.png";
  ASSERT_TRUE(HeadlessPage("565", &page, &kept));
  ASSERT_EQ(page.width, 1024);
  ASSERT_EQ(page.height, 768);
  // A change to the page is made on purpose: TQVM_UPDATE_REFERENCES=1 stores the new one.
  if (EnvOr("TQVM_UPDATE_REFERENCES") == "1") {
    fs::create_directories(kReference.parent_path());
    fs::copy_file(kept, kReference, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "stored " << kReference;
  }
  Image reference;
  ASSERT_TRUE(ReadPng(kReference, &reference)) << kReference;
  ASSERT_EQ(reference.width, page.width);
  ASSERT_EQ(reference.height, page.height);
  size_t differ = 0;
  for (size_t i = 0; i < page.rgb.size(); ++i) differ += page.rgb[i] != reference.rgb[i];
  EXPECT_EQ(differ, 0u) << "the frame is kept in " << kept;
}

TEST(LoadingPageFrame, On555EqualsTheReferenceInTheTopFiveBits) {
  Image page, reference;
  ASSERT_TRUE(HeadlessPage("555", &page, nullptr));
  ASSERT_TRUE(ReadPng(kReference, &reference)) << kReference;
  EXPECT_EQ(CountTopFiveBitDifferences(page, reference), 0u);
}

// Under X the window is full screen at the screen's size, so the screenshot is the frame
// at scale 1. The page is drawn within a second; the wait is long only for a loaded machine.
TEST(LoadingPageWindow, ShowsTheSameFrameAsTheHeadlessRun) {
  Image reference;
  ASSERT_TRUE(ReadPng(kReference, &reference)) << kReference;
  XServer x(1024, 768);
  ASSERT_TRUE(x.ok()) << x.error();
  auto inst = InstallAt1024x768();
  ASSERT_TRUE(inst);
  Child child = StartProgram(*inst, {.env = {{"TQVM_DISPLAY", ""},
                                             {"DISPLAY", x.display()},
                                             {"SDL_VIDEODRIVER", "x11"},
                                             {"SDL_AUDIODRIVER", "dummy"}}});
  ASSERT_GT(child.pid, 0) << child.error;
  const fs::path shot = inst->root.path() / "screen.xwd";
  Image screen;
  std::string why;
  size_t differ = reference.rgb.size();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    if (!x.Grab(shot, &screen, &why)) continue;
    differ = CountTopFiveBitDifferences(screen, reference);
    if (differ == 0) break;
  }
  RunResult r = StopProgram(child);
  EXPECT_TRUE(why.empty() || differ == 0) << why;
  EXPECT_EQ(screen.width, 1024);
  EXPECT_EQ(screen.height, 768);
  EXPECT_EQ(differ, 0u) << r.output;
}

}  // namespace
