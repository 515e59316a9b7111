// The modal loop while a dialog is up: the main window still gets its paints and its
// activation, the keys and clicks go to the dialog, and a quit ends the dialog and stays
// for the loop outside.
#include "front/front.h"

#include "app/errors_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using report_test::GameRun;

// Each test hands a script to Run, which starts the game, empties the recorders, shows a main
// window and runs dialog 700 modally over it. MainProc logs what reaches the main window in
// g_window, and DialogProc stores the edit text in g_typed. Both share g_dialogUp, which is set at
// InitDialog and cleared when the dialog is told to end, so the log shows what arrived in between.
// The number Run returns tells how the dialog ended: 100 plus the button, 50 for a close, or -2 if
// the game did not start.
const char kLibrary[] = R"({
  "version": "1.0.0.1",
  "strings": { "30014": "Notice", "30025": "One", "30026": "Two", "30027": "Missing" },
  "dialogs": {
    "700": { "caption": "Name", "rect": [0, 0, 200, 80], "style": 0, "controls": [
      {"id": 1031, "kind": "edit", "rect": [8, 24, 190, 36], "text": "", "style": 0},
      {"id": 1, "kind": "defbutton", "rect": [8, 56, 60, 72], "text": "OK", "style": 0},
      {"id": 2, "kind": "button", "rect": [70, 56, 122, 72], "text": "Cancel", "style": 0}]}
  },
  "accelerators": {}
})";

std::vector<std::string> g_window;  // what the main window's procedure got
bool g_dialogUp = false;

sys::iptr MainProc(sys::Window w, u32 message, sys::uptr wparam, sys::iptr lparam) {
  const char* when = g_dialogUp ? " (dialog up)" : "";
  if (message == sys::msg::Paint) {
    g_window.push_back(std::string("paint") + when);
    sys::validate_rect(w, nullptr);
    return 0;
  }
  if (message == sys::msg::ActivateApp) g_window.push_back("activate " + std::to_string(wparam) + when);
  // Keys and clicks are logged without the suffix. The expected list holds neither, so a single
  // one leaking through to the main window fails the comparison.
  if (message >= sys::msg::KeyFirst && message <= sys::msg::KeyLast) g_window.push_back("key");
  if (message >= sys::msg::MouseFirst && message <= sys::msg::MouseLast) g_window.push_back("mouse");
  return sys::default_window_proc(w, message, wparam, lparam);
}

std::string g_typed;

sys::iptr DialogProc(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr) {
  if (message == sys::msg::InitDialog) g_dialogUp = true;
  // The bound admits buttons 1 and 2 and keeps out notifications of edit control 1031, which carry
  // its id in the low word. The text is read before the dialog is ended.
  if (message == sys::msg::Command && sys::low_word(wparam) <= 2) {
    char text[64];
    Dlg_GetItemText(dialog, 1031, text, sizeof text);
    g_typed = text;
    Dlg_EndDialog(dialog, 100 + sys::low_word(wparam));
    g_dialogUp = false;
  }
  if (message == sys::msg::SysCommand) {
    Dlg_EndDialog(dialog, 50);
    g_dialogUp = false;
  }
  return 0;
}

class Loop : public ::testing::Test {
 protected:
  int Run(const std::string& script) {
    if (!run_.Start(script, kLibrary)) return -2;
    // The recorders are globals shared by the tests, so they are emptied before the new window can
    // receive its first message.
    g_window.clear();
    g_typed.clear();
    g_dialogUp = false;
    sys::register_window_class("DialogLoopTest", MainProc);
    window_ = sys::create_window("DialogLoopTest", "Main", 0, 0, 1024, 768, false);
    sys::show_window(window_, sys::Show::Show);
    return Dlg_RunModal(Res_GetModule(), 700, window_, DialogProc, 0);
  }
  void TearDown() override {
    if (window_) sys::destroy_window(window_);
  }
  GameRun run_;
  sys::Window window_ = nullptr;
};

TEST_F(Loop, TheMainWindowPaintsAndIsActivatedWhileTheKeysGoToTheDialog) {
  EXPECT_EQ(Run("wait 10\nactivate off\nwait 10\nactivate on\ntext Able\nkey enter\n"), 101);
  EXPECT_EQ(g_typed, "Able");
  // Showing the window queued its activation and paint before the dialog came up.
  EXPECT_EQ(g_window, (std::vector<std::string>{"activate 1 (dialog up)", "paint (dialog up)",
                                                "activate 0 (dialog up)",
                                                "activate 1 (dialog up)"}));
}

TEST_F(Loop, TheScriptsCloseClosesTheDialog) {
  EXPECT_EQ(Run("wait 10\ntext Able\nclose\n"), 50);
  EXPECT_EQ(run_.TraceLines("dialog "), (std::vector<std::string>{"dialog id=700 button=0"}));
}

TEST_F(Loop, AQuitEndsTheDialogAndIsLeftForTheOuterLoop) {
  EXPECT_EQ(Run("wait 10\ntext Able\nquit\n"), 50);
  sys::Message m;
  bool quit = false;
  // Drains the queue that an outer loop would read next; the quit must still be in it.
  while (sys::peek_message(&m))
    if (m.message == sys::msg::Quit) quit = true;
  EXPECT_TRUE(quit);
}

TEST_F(Loop, AnAnswerWaitingIsTakenBeforeTheKeys) {
  // Had the typed keys won, Enter would have pressed OK for 101 with "Able"; the answer gives
  // Cancel, 102, with its own text.
  EXPECT_EQ(Run("dialog 700 2 Baker\nwait 10\ntext Able\nkey enter\n"), 102);
  EXPECT_EQ(g_typed, "Baker");
}

}  // namespace
