// A property sheet over two pages of the test's own library, driven by the script: the
// page notifications in their order, input for the page shown, OK and Cancel.
#include "front/dialogs.h"

#include "app/errors_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using report_test::GameRun;

// Page 900 has check box 1087 and an edit; page 901 check box 1112.
const char kLibrary[] = R"({
  "version": "1.0.0.1",
  "strings": { "30014": "Notice", "30025": "One", "30026": "Two", "30027": "Missing" },
  "dialogs": {
    "900": { "caption": "View", "rect": [0, 0, 180, 90], "style": 0, "controls": [
      {"id": 1087, "kind": "check", "rect": [6, 6, 100, 16], "text": "First", "style": 0},
      {"id": 1031, "kind": "edit", "rect": [6, 20, 170, 32], "text": "", "style": 0}]},
    "901": { "caption": "Game", "rect": [0, 0, 200, 70], "style": 0, "controls": [
      {"id": 1112, "kind": "check", "rect": [6, 6, 100, 16], "text": "Second", "style": 0}]}
  },
  "accelerators": {}
})";

// What the pages saw: "<page> <event>".
std::vector<std::string>* g_log = nullptr;
// PageA reads this on its set-active, so it must be set before a sheet with PageA runs. It keeps
// its value from one test to the next.
bool g_postOnShow = false;

// Turns a message into the word the log keeps; an empty string means the message is left out of
// the log. For a command only the low half of wparam is used, since the control's id lies there
// and the notification code lies above it.
std::string Event(u32 message, sys::uptr wparam, sys::iptr lparam) {
  if (message == sys::msg::InitDialog) return "init";
  if (message == sys::msg::Command) return "command " + std::to_string(sys::low_word(wparam));
  // lparam may be read as a DlgNotify only once the message is known to be the notify message, so
  // this test has to come before the cast.
  if (message != DLG_NOTIFY_MESSAGE) return {};
  switch (reinterpret_cast<const DlgNotify*>(lparam)->code) {
    case PSN_SETACTIVE_NOTIFY: return "set-active";
    case PSN_KILLACTIVE_NOTIFY: return "kill-active";
    case PSN_APPLY_NOTIFY: return "apply";
    case PSN_RESET_NOTIFY: return "reset";
  }
  return {};
}

// Logs what Event names and answers 1 for it; other messages get 0. g_log must point to a live
// list for as long as the sheet runs.
sys::iptr PageA(HDialog page, u32 message, sys::uptr wparam, sys::iptr lparam) {
  std::string event = Event(message, wparam, lparam);
  if (event.empty()) return 0;
  // The state of the box is added at apply, so the log also proves that the page's controls still
  // exist and hold the user's input at that point, even if the page is no longer the one shown.
  if (event == "apply") event += Dlg_IsButtonChecked(page, 1087) ? " checked" : " unchecked";
  g_log->push_back("A " + event);
  // As the credits page does: a click of its own box, handled after this notification.
  if (event == "set-active" && g_postOnShow) Dlg_PostCommand(page, 1087);
  return 1;
}

sys::iptr PageB(HDialog page, u32 message, sys::uptr wparam, sys::iptr lparam) {
  std::string event = Event(message, wparam, lparam);
  if (event.empty()) return 0;
  if (event == "apply") event += Dlg_IsButtonChecked(page, 1112) ? " checked" : " unchecked";
  g_log->push_back("B " + event);
  return 1;
}

// Called after the last apply or reset, in page order, whether the sheet ended by OK or by Cancel.
// It still writes to the log, so the list must outlive the sheet.
void ReleaseA(HDialog) { g_log->push_back("A released"); }
void ReleaseB(HDialog) { g_log->push_back("B released"); }

// The second page gives no title of its own. FindTab measures its tab by "Game", the caption of
// template 901.
const DlgPage kPages[] = {{900, "View", PageA, ReleaseA}, {901, nullptr, PageB, ReleaseB}};

// result is what the sheet returns: 1 when it ended by OK, 0 when it was cancelled. log is
// compared whole, so one extra or misplaced notification fails the case.
struct SheetCase {
  const char* name;
  const char* script;
  i32 startPage;
  bool postOnShow;
  int result;
  std::vector<std::string> log;
  friend void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }
};

class Sheet : public ::testing::TestWithParam<SheetCase> {};

TEST_P(Sheet, TellsThePagesInOrder) {
  const SheetCase& c = GetParam();
  GameRun run;
  ASSERT_TRUE(run.Start(c.script, kLibrary));
  std::vector<std::string> log;
  // The page procedures are plain functions and reach the list through this global, which is set
  // before the run and cleared before the list goes out of scope.
  g_log = &log;
  g_postOnShow = c.postOnShow;
  EXPECT_EQ(Dlg_RunPropertySheet(Res_GetModule(), nullptr, "Options", kPages, 2, c.startPage),
            c.result);
  EXPECT_EQ(log, c.log);
  EXPECT_EQ(Dlg_ModalDepth(), 0);
  g_log = nullptr;
}


// Both pages get init before the first set-active, even when the sheet starts on the second. On OK
// the page shown gets kill-active first, then both pages get apply in page order, shown or not. On
// Escape there is no kill-active for the page shown, just a reset for both, then the releases.
INSTANTIATE_TEST_SUITE_P(
    Table, Sheet,
    ::testing::Values(
        SheetCase{"SwitchedThenOk", "wait 10\nkey down ctrl\nkey tab\nkey up ctrl\nkey enter\n", 0,
                  false, 1,
                  {"A init", "B init", "A set-active", "A kill-active", "B set-active",
                   "B kill-active", "A apply unchecked", "B apply unchecked", "A released",
                   "B released"}},
        SheetCase{"SwitchedThenEscape", "wait 10\nkey down ctrl\nkey tab\nkey up ctrl\nkey escape\n",
                  0, false, 0,
                  {"A init", "B init", "A set-active", "A kill-active", "B set-active", "A reset",
                   "B reset", "A released", "B released"}},
        SheetCase{"BackwardsWithShiftFromTheSecond",
                  "wait 10\nkey down ctrl\nkey down shift\nkey tab\nkey up shift\nkey up ctrl\n"
                  "key enter\n",
                  1, false, 1,
                  {"A init", "B init", "B set-active", "B kill-active", "A set-active",
                   "A kill-active", "A apply unchecked", "B apply unchecked", "A released",
                   "B released"}},
        // Space reaches the box of the page shown, whose first control has the focus.
        SheetCase{"InputGoesToThePageShown",
                  "wait 10\nkey down ctrl\nkey tab\nkey up ctrl\nkey space\nkey enter\n", 0, false,
                  1,
                  {"A init", "B init", "A set-active", "A kill-active", "B set-active",
                   "B command 1112", "B kill-active", "A apply unchecked", "B apply checked",
                   "A released", "B released"}},
        SheetCase{"APostedClickFollowsTheNotification", "wait 10\nkey escape\n", 0, true, 0,
                  {"A init", "B init", "A set-active", "A command 1087", "A reset", "B reset",
                   "A released", "B released"}},
        SheetCase{"ScriptAnswerPressesOk", "dialog 900 1\n", 0, false, 1,
                  {"A init", "B init", "A set-active", "A kill-active", "A apply unchecked",
                   "B apply unchecked", "A released", "B released"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Template 999 is not in the library. Page 900 is, and comes first, yet the log stays empty: the
// missing template stops the sheet before the first page gets its init. The result -1 keeps this
// apart from a cancelled sheet, which gives 0.
TEST(SheetMissingPage, GivesMinusOneAndRunsNoPage) {
  GameRun run;
  ASSERT_TRUE(run.Start("", kLibrary));
  std::vector<std::string> log;
  g_log = &log;
  const DlgPage pages[] = {{900, nullptr, PageA, nullptr}, {999, nullptr, PageB, nullptr}};
  EXPECT_EQ(Dlg_RunPropertySheet(Res_GetModule(), nullptr, "Options", pages, 2, 0), -1);
  EXPECT_TRUE(log.empty());
  g_log = nullptr;
}

// Where the second tab is on screen, from a first run of the sheet: the tabs lie side by
// side from the left of the tab row, each its title's width + 12.
sys::Rect g_secondTab;
// Stands in for PageA in the first run and measures at init, when the sheet's client origin and
// its tab row, control 0, are already placed. If "View" were 24 pixels wide, the first tab would
// take 36 and the second would start 36 right of the row's left edge. It logs nothing.
sys::iptr FindTab(HDialog page, u32 message, sys::uptr, sys::iptr) {
  if (message != sys::msg::InitDialog) return 0;
  HDialog sheet = Dlg_GetSheet(page);
  const DlgControl& tabs = sheet->controls[0];
  const i32 first = sys::text_width(Dlg_Font(), "View") + 12;
  g_secondTab = {sheet->clientX + tabs.rect.left + first, sheet->clientY + tabs.rect.top,
                 sheet->clientX + tabs.rect.left + first + sys::text_width(Dlg_Font(), "Game") + 12,
                 sheet->clientY + tabs.rect.bottom};
  return 1;
}

// Runs the sheet twice: once to learn where the second tab lies, then with a script that clicks
// there. The inner block ends the first GameRun before the second starts, and its log ends with
// it, so g_log is pointed at a new list before the second run.
TEST(SheetTabs, AClickOnATabShowsItsPage) {
  {
    GameRun probe;
    ASSERT_TRUE(probe.Start("", kLibrary));
    const DlgPage pages[] = {{900, "View", FindTab, nullptr}, {901, nullptr, PageB, nullptr}};
    std::vector<std::string> log;
    g_log = &log;
    Dlg_RunPropertySheet(Res_GetModule(), nullptr, "Options", pages, 2, 0);
  }
  // The middle of the tab, to stay clear of its edges: from 100 to 140 across gives 120. Press and
  // release use the same point.
  const std::string at = std::to_string((g_secondTab.left + g_secondTab.right) / 2) + " " +
                         std::to_string((g_secondTab.top + g_secondTab.bottom) / 2);
  GameRun run;
  ASSERT_TRUE(run.Start("wait 10\nmouse down left " + at + "\nmouse up left " + at + "\nkey escape\n",
                        kLibrary));
  std::vector<std::string> log;
  g_log = &log;
  // An earlier case may have left this true, which would put an "A command 1087" into the log.
  g_postOnShow = false;
  EXPECT_EQ(Dlg_RunPropertySheet(Res_GetModule(), nullptr, "Options", kPages, 2, 0), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"A init", "B init", "A set-active", "A kill-active",
                                           "B set-active", "A reset", "B reset", "A released",
                                           "B released"}));
  g_log = nullptr;
}

}  // namespace
