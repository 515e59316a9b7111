// The cursor slots after loading, the rules of selecting one, the shutdown's cursor and
// the window procedure's choice between the game's cursor and the system's.
#include "gfx/cursors.h"

#include "app/app_internals.h"
#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace tqvm_test;

// The headless layer with a trace and a shown main window, and the home folder in an
// installation built from the sample data, or with `cursorFile` as its cursor file.
class CursorGame : public ::testing::Test {
 protected:
  void Start(const char* cursorFile = nullptr) {
    std::string error;
    inst_ = MakeInstallationFromData(false, &error);
    ASSERT_TRUE(inst_) << error;
    if (cursorFile) {
      ASSERT_TRUE(WriteFile(inst_->game / kCursorFileName, cursorFile));
    }
    trace_ = inst_->root.path() / "trace.txt";
    ASSERT_TRUE(WriteFile(inst_->root.path() / "script.txt", ""));
    setenv("TQVM_DISPLAY", "headless", 1);
    setenv("TQVM_SCRIPT", (inst_->root.path() / "script.txt").c_str(), 1);
    setenv("TQVM_TRACE", trace_.c_str(), 1);
    ASSERT_TRUE(sys::init());
    home_ = sys::to_game_path(inst_->game.string()) + "\\";
    g_homeFolder = home_.data();
    ASSERT_TRUE(sys::register_window_class("CursorTest", sys::default_window_proc));
    g_mainWindow = sys::create_window("CursorTest", "Cursors", 0, 0, 640, 480, false);
    ASSERT_NE(g_mainWindow, nullptr);
    ResetCursorState();
  }
  void TearDown() override {
    g_homeFolder = nullptr;
    g_mainWindow = nullptr;
    g_appActive = 0;
    g_appDeactivated = 0;
    ResetCursorState();
    unsetenv("TQVM_TRACE");
    sys::init();
  }
  static void ResetCursorState() {
    for (sys::Cursor& c : g_cursors) c = nullptr;
    g_cursorsMarker = 0;
    g_cursorIndex = 0;
    g_gameCursor = nullptr;
    g_systemCursor = nullptr;
    g_gameCursorShown = false;
    g_cursorStateOnce = false;
  }
  // The trace lines of the cursor changes since the last call.
  std::vector<std::string> NewCursorLines() {
    std::vector<std::string> all = ReadLines(trace_), out;
    for (size_t i = seen_; i < all.size(); ++i)
      if (all[i].rfind("cursor ", 0) == 0) out.push_back(all[i]);
    seen_ = all.size();
    return out;
  }
  std::vector<std::string> NewBoxLines() {
    std::vector<std::string> all = ReadLines(trace_), out;
    for (size_t i = seen_; i < all.size(); ++i)
      if (all[i].rfind("box ", 0) == 0) out.push_back(all[i]);
    seen_ = all.size();
    return out;
  }
  static std::string NameOf(sys::Cursor cursor) {
    sys::CursorInfo info;
    return sys::cursor_info(cursor, &info) ? info.name : "(none)";
  }

  std::unique_ptr<Installation> inst_;
  fs::path trace_;
  std::string home_;
  size_t seen_ = 0;
};

using Lines = std::vector<std::string>;

TEST_F(CursorGame, LoadingFillsTheSlotsOfThePresentResourcesAndSelectsSlotZero) {
  Start();
  App_LoadCursors();
  // Resources 128..159 hold 128, 129, 130, 132, 133, 135..138, 152, 157, 158, 159; ids
  // 139..157 are never loaded, so 152 and 157 stay out.
  const std::vector<int> loaded = {0, 1, 2, 4, 5, 7, 8, 9, 10, 30, 31};
  for (int slot = 0; slot < kCursorSlots; ++slot) {
    const bool expected = std::find(loaded.begin(), loaded.end(), slot) != loaded.end();
    EXPECT_EQ(g_cursors[slot] != nullptr, expected) << "slot " << slot;
    if (expected) {
      EXPECT_EQ(NameOf(g_cursors[slot]), std::to_string(128 + slot));
    }
  }
  EXPECT_EQ(g_cursorIndex, 0);
  EXPECT_EQ(g_cursorsMarker, 0x494E4954u);
  EXPECT_EQ(sys::current_cursor(), g_cursors[0]);
  EXPECT_EQ(g_gameCursor, g_cursors[0]);
  // What was selected before the game's first cursor is the system's.
  EXPECT_EQ(g_systemCursor, sys::system_cursor());
  EXPECT_EQ(NewCursorLines(), Lines{"cursor 128"});
}

TEST_F(CursorGame, TheSampleCursorsKeepTheirHotSpots) {
  Start();
  App_LoadCursors();
  struct Expected {
    int slot, width, height, hotX, hotY;
  };
  // The arrow's tip, the hand's fingertip, the chevrons' front tip, the puff's centre.
  const Expected cases[] = {{0, 12, 19, 0, 0}, {1, 16, 20, 5, 0}, {2, 14, 11, 13, 5},
                            {7, 16, 10, 7, 5}};
  for (const Expected& e : cases) {
    sys::CursorInfo info;
    ASSERT_TRUE(sys::cursor_info(g_cursors[e.slot], &info)) << e.slot;
    EXPECT_EQ(info.width, e.width) << e.slot;
    EXPECT_EQ(info.height, e.height) << e.slot;
    EXPECT_EQ(info.hot_x, e.hotX) << e.slot;
    EXPECT_EQ(info.hot_y, e.hotY) << e.slot;
  }
}

struct SelectCase {
  const char* name;
  int slot;
  Lines lines;   // cursor changes
  int index;     // g_cursorIndex after it
};
void PrintTo(const SelectCase& c, std::ostream* out) { *out << c.name; }

class SelectCursor : public CursorGame, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectCursor, ChangesOnlyToAnotherLoadedSlot) {
  Start();
  App_LoadCursors();
  App_SelectCursor(8);  // so that slot 0 is not the selected one
  NewCursorLines();
  App_SelectCursor(GetParam().slot);
  EXPECT_EQ(NewCursorLines(), GetParam().lines);
  EXPECT_EQ(g_cursorIndex, GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, SelectCursor,
    ::testing::Values(SelectCase{"another_loaded_slot", 2, {"cursor 130"}, 2},
                      SelectCase{"slot_zero_again", 0, {"cursor 128"}, 0},
                      SelectCase{"last_slot", 31, {"cursor 159"}, 31},
                      SelectCase{"selected_slot", 8, {}, 8},
                      SelectCase{"never_loaded_slot_12", 12, {}, 8},
                      SelectCase{"resource_152_in_slot_24", 24, {}, 8},
                      SelectCase{"empty_slot_3", 3, {}, 8},
                      SelectCase{"past_the_table", 32, {}, 8},
                      SelectCase{"negative", -1, {}, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CursorGame, SelectingBeforeLoadingChangesNothing) {
  Start();
  App_SelectCursor(1);
  EXPECT_EQ(NewCursorLines(), Lines{});
  EXPECT_EQ(sys::current_cursor(), sys::system_cursor());
}

TEST_F(CursorGame, FreeingSelectsSlotNineOnceAndOnlyAfterLoading) {
  Start();
  App_FreeCursors();  // nothing loaded yet
  EXPECT_EQ(NewCursorLines(), Lines{});
  App_LoadCursors();
  NewCursorLines();
  App_FreeCursors();
  EXPECT_EQ(NewCursorLines(), Lines{"cursor 137"});
  EXPECT_EQ(g_cursorIndex, 9);
  App_FreeCursors();  // already selected
  EXPECT_EQ(NewCursorLines(), Lines{});
}

TEST_F(CursorGame, WindowProcedureShowsTheGameCursorOverItsWindowAndTheSystemsElsewhere) {
  Start();
  App_LoadCursors();
  App_SelectCursor(1);
  // Another window has the pointer: the cursor the system showed before the game's.
  sys::Window other = sys::create_window("CursorTest", "Other", 0, 0, 100, 100, false);
  ASSERT_NE(other, nullptr);
  NewCursorLines();
  EXPECT_EQ(App_MainWndProc(g_mainWindow, sys::msg::SetCursor,
                            reinterpret_cast<sys::uptr>(other), 0), 1);
  EXPECT_EQ(NewCursorLines(), Lines{"cursor system"});
  // Focus comes back: the game's cursor, the one selected last.
  App_MainWndProc(g_mainWindow, sys::msg::SetFocus, 0, 0);
  EXPECT_EQ(NewCursorLines(), Lines{"cursor 129"});
  EXPECT_TRUE(g_gameCursorShown);
  // Over the main window, focused or not.
  App_MainWndProc(g_mainWindow, sys::msg::KillFocus, 0, 0);
  EXPECT_EQ(App_MainWndProc(g_mainWindow, sys::msg::SetCursor,
                            reinterpret_cast<sys::uptr>(g_mainWindow), 0), 1);
  EXPECT_EQ(NewCursorLines(), Lines{"cursor 129"});
  // Elsewhere while focused, or once deactivated, the system decides.
  App_MainWndProc(g_mainWindow, sys::msg::SetFocus, 0, 0);
  NewCursorLines();
  App_MainWndProc(g_mainWindow, sys::msg::SetCursor, reinterpret_cast<sys::uptr>(other), 0);
  App_MainWndProc(g_mainWindow, sys::msg::KillFocus, 0, 0);
  g_appDeactivated = 1;
  App_MainWndProc(g_mainWindow, sys::msg::SetCursor, reinterpret_cast<sys::uptr>(other), 0);
  EXPECT_EQ(NewCursorLines(), Lines{});
}

TEST_F(CursorGame, CursorStateShowsTheGameCursorOnceUntilTheWindowShowsItAgain) {
  Start();
  App_LoadCursors();
  NewCursorLines();
  // First time: the counter goes up by one and the game's cursor is selected.
  qdShowCursorState(true);
  EXPECT_EQ(NewCursorLines(), Lines{"cursor 128"});
  EXPECT_EQ(sys::show_cursor(false), 0);  // it was 1
  // Once done, only a show by the window procedure arms it again.
  qdShowCursorState(true);
  EXPECT_EQ(NewCursorLines(), Lines{});
  qdShowGameCursor();
  NewCursorLines();
  qdShowCursorState(true);
  EXPECT_EQ(NewCursorLines(), Lines{"cursor 128"});
  EXPECT_FALSE(g_gameCursorShown);
  qdShowCursorState(false);
  EXPECT_EQ(NewCursorLines(), Lines{"cursor system"});
}

TEST_F(CursorGame, AStoredGameCursorIsSelectedOnlyWhenShown) {
  Start();
  App_LoadCursors();
  NewCursorLines();
  qdSetCursorValue(g_cursors[31]);
  EXPECT_EQ(qdGetCursor(), g_cursors[31]);
  EXPECT_EQ(NewCursorLines(), Lines{});
  qdShowGameCursor();
  EXPECT_EQ(NewCursorLines(), Lines{"cursor 159"});
}

TEST_F(CursorGame, WithoutTheCursorFileNoSlotIsLoaded) {
  Start();
  fs::remove(inst_->game / kCursorFileName);
  App_LoadCursors();
  for (int slot = 0; slot < kCursorSlots; ++slot) EXPECT_EQ(g_cursors[slot], nullptr) << slot;
  EXPECT_EQ(NewBoxLines(), Lines{});
  // Without a game cursor, focus leaves the system's alone.
  NewCursorLines();
  App_MainWndProc(g_mainWindow, sys::msg::SetFocus, 0, 0);
  EXPECT_EQ(NewCursorLines(), Lines{});
}

TEST_F(CursorGame, ABadCursorIsRefusedWithAWarningAndTheOthersLoad) {
  Start(R"({"cursors": {
    "128": {"hotspot": [0, 0], "rows": ["X.", "oX"]},
    "129": {"hotspot": [2, 0], "rows": ["X.", "oX"]},
    "130": {"hotspot": [0, 0], "rows": ["X.", "oXo"]}
  }})");
  App_LoadCursors();
  EXPECT_NE(g_cursors[0], nullptr);
  EXPECT_EQ(g_cursors[1], nullptr);
  EXPECT_EQ(g_cursors[2], nullptr);
  const std::string box = "box caption=\"Torvane Error\" text=\"TQVMCursors.json: cursor ";
  const Lines boxes = NewBoxLines();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].substr(0, boxes[0].find("\" flags")),
            box + "129 hot spot 2,0 lies outside its 2 x 2 image");
  EXPECT_EQ(boxes[1].substr(0, boxes[1].find("\" flags")),
            box + "130 row 1 is 3 pixels wide, row 0 2");
}

}  // namespace
