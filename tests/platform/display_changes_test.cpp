// What the back end is handed to show: the rectangles of the primary that changed since
// it last looked, and only those.
#include "platform/display_local.h"
#include "platform/headless_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using sys::Rect;

// The tests draw on an 800x600 primary surface through the public calls, then ask which rectangles
// the back end would be given. Taking the list also empties it, so the fixture takes once after
// setup and each test sees just its own drawing. Copies report the area they wrote, while an
// unlock reports the whole screen. Rectangles exclude their right and bottom edges.
bool Same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class Changes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Display state is global, so one left open by an earlier test is closed before the mode list
    // is set.
    sys::display_close();
    setenv("TQVM_MODES", "800x600", 1);
    ASSERT_TRUE(sys::display_open());
    ASSERT_EQ(sys::set_display_mode(800, 600), sys::dderr::Ok);
    ASSERT_EQ(sys::create_primary_surface(&primary_), sys::dderr::Ok);
    ASSERT_EQ(sys::create_surface(10, 10, &patch_), sys::dderr::Ok);
    Take();  // a new primary is all changed
  }
  void TearDown() override {
    // The surfaces go before the display they were created on.
    sys::release_surface(patch_);
    sys::release_surface(primary_);
    sys::display_close();
    unsetenv("TQVM_MODES");
  }
  // Returns the changes since the last call and clears them. It expects success, so it can be used
  // only while a primary exists.
  std::vector<Rect> Take() {
    sys::Pixels p;
    bool rgb555 = false;
    std::vector<Rect> changed;
    EXPECT_TRUE(sys::detail::take_changed_primary(&p, &rgb555, &changed));
    return changed;
  }

  platform_test::Headless headless_{"", false};
  sys::Surface* primary_ = nullptr;
  sys::Surface* patch_ = nullptr;
};

TEST_F(Changes, ACopyOntoTheScreenIsItsRectangleOnly) {
  ASSERT_EQ(sys::blit_fast(primary_, 300, 200, patch_, Rect{0, 0, 10, 10}, false), sys::dderr::Ok);
  const std::vector<Rect> changed = Take();
  ASSERT_EQ(changed.size(), 1u);
  // The 10x10 patch at 300,200 ends at 310,210.
  EXPECT_TRUE(Same(changed[0], Rect{300, 200, 310, 210}));
  EXPECT_TRUE(Take().empty());  // handed over once
}

TEST_F(Changes, ACopyOffTheScreenChangesNothingThere) {
  sys::Surface* other = nullptr;
  ASSERT_EQ(sys::create_surface(20, 20, &other), sys::dderr::Ok);
  ASSERT_EQ(sys::blit_fast(other, 0, 0, patch_, Rect{0, 0, 10, 10}, false), sys::dderr::Ok);
  EXPECT_TRUE(Take().empty());
  sys::release_surface(other);
}

TEST_F(Changes, AClippedCopyChangesWhatItWrote) {
  // The copy is stretched to 20x20, but the clip list lets through a strip 5 wide, so the change
  // is the overlap: 5 by 20.
  ASSERT_EQ(sys::set_clip_list(primary_, {Rect{0, 0, 5, 600}}), sys::dderr::Ok);
  ASSERT_EQ(sys::blit(primary_, Rect{0, 0, 20, 20}, patch_, Rect{0, 0, 10, 10}), sys::dderr::Ok);
  const std::vector<Rect> changed = Take();
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_TRUE(Same(changed[0], Rect{0, 0, 5, 20}));
}

TEST_F(Changes, AnUnlockChangesTheWholeScreen) {
  sys::Pixels p;
  // A lock hands out raw pixels, so what was written through them is unknown and the unlock has to
  // count everything, even with nothing written.
  ASSERT_EQ(sys::lock_surface(primary_, &p), sys::dderr::Ok);
  ASSERT_EQ(sys::unlock_surface(primary_), sys::dderr::Ok);
  const std::vector<Rect> changed = Take();
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_TRUE(Same(changed[0], Rect{0, 0, 800, 600}));
}

TEST_F(Changes, ManySmallCopiesBecomeFewRectanglesCoveringThemAll) {
  // Each copy is 20 to the right of the last and 1 lower. The patches are 10 wide, so no two touch
  // and reaching 16 or fewer means joining separate ones.
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(sys::blit_fast(primary_, 20 * i, 10 + i, patch_, Rect{0, 0, 10, 10}, false), sys::dderr::Ok);
  const std::vector<Rect> changed = Take();
  EXPECT_LE(changed.size(), 16u);
  // Every copy lies inside one of them.
  for (int i = 0; i < 40; ++i) {
    // Joined rectangles may take in pixels that were not written, so the check is for cover, not
    // equality.
    const Rect r{20 * i, 10 + i, 20 * i + 10, 20 + i};
    bool covered = false;
    for (const Rect& c : changed)
      covered = covered || (c.left <= r.left && c.top <= r.top && c.right >= r.right && c.bottom >= r.bottom);
    EXPECT_TRUE(covered) << i;
  }
}

}  // namespace
