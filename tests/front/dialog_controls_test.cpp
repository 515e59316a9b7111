// The control kinds of the dialog runtime, driven with the messages the modal loop hands
// on (keys, characters, clicks) through the runtime's test seam.
#include "front/dialogs.h"

#include "app/errors_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using report_test::GameRun;

// 800: an edit of 4 lines (multi-line style 0x4) and a line edit; 801: two radio groups
// (1074 starts the second: style 0x20000), a check box, a combo, a track bar, a list
// view, a picture and buttons 10 (default), 11 and 2; 802: a button only, no Cancel; 803:
// a picture thousands of pixels wide.
const char kLibrary[] = R"({
  "version": "1.0.0.1",
  "strings": { "30014": "Notice", "30025": "One", "30026": "Two", "30027": "Missing" },
  "dialogs": {
    "800": { "caption": "Edits", "rect": [0, 0, 200, 100], "style": 0, "controls": [
      {"id": 1109, "kind": "edit", "rect": [4, 4, 196, 40], "text": "", "style": 4},
      {"id": 1031, "kind": "edit", "rect": [4, 50, 196, 62], "text": "", "style": 0}]},
    "801": { "caption": "Kinds", "rect": [0, 0, 240, 200], "style": 0, "controls": [
      {"id": 1071, "kind": "radio", "rect": [4, 4, 60, 14], "text": "On", "style": 0},
      {"id": 1072, "kind": "radio", "rect": [4, 16, 60, 26], "text": "Off", "style": 0},
      {"id": 1074, "kind": "radio", "rect": [70, 4, 130, 14], "text": "Left", "style": 131072},
      {"id": 1075, "kind": "radio", "rect": [70, 16, 130, 26], "text": "Right", "style": 0},
      {"id": 1078, "kind": "check", "rect": [140, 4, 230, 14], "text": "Cues", "style": 0},
      {"id": 1025, "kind": "combo", "rect": [4, 30, 100, 42], "text": "", "style": 0},
      {"id": 1117, "kind": "trackbar", "rect": [110, 30, 230, 42], "text": "", "style": 0},
      {"id": 1018, "kind": "list", "rect": [4, 50, 230, 120], "text": "", "style": 0},
      {"id": 1089, "kind": "picture", "rect": [4, 124, 44, 164], "text": "", "style": 0},
      {"id": 10, "kind": "defbutton", "rect": [4, 180, 54, 194], "text": "Go", "style": 0},
      {"id": 11, "kind": "button", "rect": [60, 180, 110, 194], "text": "Other", "style": 0},
      {"id": 2, "kind": "button", "rect": [116, 180, 166, 194], "text": "Cancel", "style": 0}]},
    "802": { "caption": "Lone", "rect": [0, 0, 100, 40], "style": 0, "controls": [
      {"id": 7, "kind": "button", "rect": [4, 4, 54, 18], "text": "Seven", "style": 0}]},
    "803": { "caption": "Huge", "rect": [0, 0, 100, 40], "style": 0, "controls": [
      {"id": 5, "kind": "picture", "rect": [0, 0, 4000, 20], "text": "", "style": 0}]}
  },
  "accelerators": {}
})";

struct Seen {
  u32 message;
  sys::uptr wparam;
  i32 code;  // of a notification, else 0
  i32 item;
  bool operator==(const Seen&) const = default;
  friend void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{0x" << std::hex << s.message << ", 0x" << s.wparam << std::dec << ", " << s.code
        << ", " << s.item << "}";
  }
};

std::vector<Seen>* g_seen = nullptr;
std::function<void(HDialog, const Seen&)> g_react;

sys::iptr Proc(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr lparam) {
  Seen seen{message, wparam, 0, -1};
  if (message == DLG_NOTIFY_MESSAGE) {
    const auto* notify = reinterpret_cast<const DlgNotify*>(lparam);
    seen.code = notify->code;
    seen.item = notify->item;
  }
  if (message != sys::msg::InitDialog && g_seen) g_seen->push_back(seen);
  if (g_react) g_react(dialog, seen);
  return 0;
}

Seen Command(i32 id, u32 code = 0) {
  return {sys::msg::Command, (static_cast<sys::uptr>(code) << 16) | static_cast<u32>(id), 0, -1};
}

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.Start("", kLibrary));
    g_seen = &seen_;
  }
  void TearDown() override {
    Dlg_TestClose(dialog_);
    g_seen = nullptr;
    g_react = nullptr;
  }
  void Open(u32 id) {
    dialog_ = Dlg_TestOpen(Res_GetModule(), id, Proc, 0);
    ASSERT_NE(dialog_, nullptr);
    seen_.clear();
  }
  void Key(u32 key) { Dlg_HandleInput(dialog_, sys::msg::KeyDown, key, 1); }
  void Type(const std::string& text) {
    for (char c : text) Dlg_HandleInput(dialog_, sys::msg::Char, static_cast<u8>(c), 1);
  }
  // A press of the left button at a point of the dialog's client area, in screen pixels.
  void Click(i32 x, i32 y, bool up = true) {
    const sys::iptr at = sys::make_point_param(dialog_->clientX + x, dialog_->clientY + y);
    Dlg_HandleInput(dialog_, sys::msg::LButtonDown, 1, at);
    if (up) Dlg_HandleInput(dialog_, sys::msg::LButtonUp, 0, at);
  }
  // A control's pixel rectangle from its dialog units, by the rule x * w / 4, y * h / 8.
  static sys::Rect Pixels(i32 left, i32 top, i32 right, i32 bottom) {
    i32 w = 0, h = 0;
    Dlg_Units(&w, &h);
    return {left * w / 4, top * h / 8, right * w / 4, bottom * h / 8};
  }
  void ClickIn(const sys::Rect& r, i32 dy = -1) {
    Click((r.left + r.right) / 2, dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy);
  }
  std::string Text(i32 id) {
    char buffer[8192];
    Dlg_GetItemText(dialog_, id, buffer, sizeof buffer);
    return buffer;
  }
  void FocusOn(i32 id) {
    for (i32 i = 0; i < static_cast<i32>(dialog_->controls.size()); ++i)
      if (dialog_->controls[i].id == id) {
        dialog_->focusRec = dialog_;
        dialog_->focus = i;
      }
  }

  GameRun run_;
  HDialog dialog_ = nullptr;
  std::vector<Seen> seen_;
};

TEST(DialogUnits, AreTheFontsAverageWidthOverFourAndHeightOverEight) {
  GameRun run;
  ASSERT_TRUE(run.Start("", kLibrary));
  sys::Font font = sys::open_font("Liberation Sans", 13, 400, false, false);
  ASSERT_NE(font, nullptr);
  const sys::FontMetrics m = sys::font_metrics(font);
  HDialog d = Dlg_TestOpen(Res_GetModule(), 802, Proc, 0);
  ASSERT_NE(d, nullptr);
  // Button 7 spans dialog units 4..54 by 4..18.
  const sys::Rect r = d->controls[0].rect;
  EXPECT_EQ(r.left, 4 * m.average_width / 4);
  EXPECT_EQ(r.right, 54 * m.average_width / 4);
  EXPECT_EQ(r.top, 4 * m.height / 8);
  EXPECT_EQ(r.bottom, 18 * m.height / 8);
  Dlg_TestClose(d);
  sys::close_font(font);
}

TEST_F(Controls, ALineEditRefusesPastItsLimitAndSaysSo) {
  Open(800);
  Dlg_LimitText(dialog_, 1031, 5);
  FocusOn(1031);
  Type("abcdefg");
  EXPECT_EQ(Text(1031), "abcde");
  // One refusal for each character past the limit, from the edit control.
  EXPECT_EQ(seen_, (std::vector<Seen>{Command(1031, EN_MAXTEXT_NOTIFY), Command(1031, EN_MAXTEXT_NOTIFY)}));
  Type("\b\bXY");
  EXPECT_EQ(Text(1031), "abcXY");
  // A line edit takes no line break and no tab.
  Type("\r\t");
  EXPECT_EQ(Text(1031), "abcXY");
}

TEST_F(Controls, TheTextPutThereIsReplacedWhenTabbedIntoAndKeptWhenClicked) {
  Open(800);
  Dlg_SetItemText(dialog_, 1031, "old");
  FocusOn(1109);
  Key(sys::vk::Tab);  // to 1031: its text is selected whole
  Type("n");
  EXPECT_EQ(Text(1031), "n");
  Dlg_SetItemText(dialog_, 1031, "old");
  const sys::Rect r = Pixels(4, 50, 196, 62);
  ClickIn(r);  // the caret goes to the end
  Type("er");
  EXPECT_EQ(Text(1031), "older");
}

TEST_F(Controls, AMultiLineEditBreaksLinesWithCrLfAndDeletesThemWhole) {
  Open(800);
  FocusOn(1109);
  Type("ab\rc");
  EXPECT_EQ(Text(1109), "ab\r\nc");
  Type("\b\b");  // c, then the CR LF together
  EXPECT_EQ(Text(1109), "ab");
  Type("\rx");
  Key(sys::vk::Up);  // from the end of "x", column 1, to column 1 of "ab"
  Type("Z");
  EXPECT_EQ(Text(1109), "aZb\r\nx");
}

TEST_F(Controls, AMultiLineEditScrollsToKeepTheCaretInView) {
  Open(800);
  FocusOn(1109);
  Type("L0\rL1\rL2\rL3\rL4\rL5\rL6\rL7");
  // As many lines of the font's height as fit inside the 2-pixel border show; the caret's
  // line (7) is the last of them, so the top row shows line 8 - shown.
  const sys::Rect r = Pixels(4, 4, 196, 40);
  i32 w = 0, h = 0;
  Dlg_Units(&w, &h);
  const i32 shown = (r.bottom - r.top - 4) / h;
  ASSERT_GT(shown, 1);
  ASSERT_LT(shown, 8);
  Click(r.left + 10, r.top + 3);  // the top row: the caret goes to the end of its line
  Type("x");
  std::string expected = "L0\r\nL1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7";
  const std::string line = "L" + std::to_string(8 - shown);
  expected.insert(expected.find(line) + line.size(), "x");
  EXPECT_EQ(Text(1109), expected);
  // Up past the top row scrolls back one line.
  Key(sys::vk::Up);
  Click(r.left + 10, r.top + 3);
  Type("y");
  const std::string above = "L" + std::to_string(7 - shown);
  expected.insert(expected.find(above) + above.size(), "y");
  EXPECT_EQ(Text(1109), expected);
}

TEST_F(Controls, AMultiLineEditWrapsLongLinesAfterABlank) {
  Open(800);
  FocusOn(1109);
  std::string typed;
  for (int i = 0; i < 40; ++i) typed += "abcdefg ";
  Type(typed);
  // Home goes to the start of the shown line the caret is on; Up and Home to the line above.
  // Each of those starts a word after a blank, so each Z lands between " " and "a".
  for (int line = 0; line < 3; ++line) {
    if (line) Key(sys::vk::Up);
    Key(sys::vk::Home);
    Type("Z");
  }
  const std::string text = Text(1109);
  EXPECT_EQ(text.size(), typed.size() + 3) << "no line break was added";
  int marks = 0;
  for (size_t at = text.find('Z'); at != std::string::npos; at = text.find('Z', at + 1)) {
    ++marks;
    ASSERT_GT(at, 0u);
    EXPECT_EQ(text.substr(at - 1, 3), " Za") << at;
  }
  EXPECT_EQ(marks, 3);
  // A word too long for a line is cut where the width ends.
  Dlg_SetItemText(dialog_, 1109, std::string(300, 'w').c_str());
  Key(sys::vk::Home);
  Type("Y");
  const size_t y = Text(1109).find('Y');
  EXPECT_GT(y, 0u);
  EXPECT_LT(y, 300u);
}

TEST_F(Controls, AMultiLineEditHoldsTheTextAndItsTerminatorIn4084Bytes) {
  Open(800);
  FocusOn(1109);
  Dlg_SetItemText(dialog_, 1109, std::string(4081, 'a').c_str());
  Type("\r");  // 4083: fits
  Type("b");   // 4084: refused
  EXPECT_EQ(Text(1109).size(), 4083u);
  EXPECT_EQ(seen_, (std::vector<Seen>{Command(1109, EN_MAXTEXT_NOTIFY)}));
  Type("\b");  // the CR LF goes in one: 4081
  Type("\r");
  EXPECT_EQ(Text(1109).size(), 4083u);
}

TEST_F(Controls, ArrowsMoveTheCheckWithinARadioGroupOnly) {
  Open(801);
  Dlg_CheckRadioButton(dialog_, 1071, 1072, 1071);
  Dlg_CheckRadioButton(dialog_, 1074, 1075, 1075);
  FocusOn(1071);
  Key(sys::vk::Down);
  EXPECT_FALSE(Dlg_IsButtonChecked(dialog_, 1071));
  EXPECT_TRUE(Dlg_IsButtonChecked(dialog_, 1072));
  EXPECT_TRUE(Dlg_IsButtonChecked(dialog_, 1075)) << "the other group is left alone";
  Key(sys::vk::Down);  // wraps round to the first of the group
  EXPECT_TRUE(Dlg_IsButtonChecked(dialog_, 1071));
  EXPECT_FALSE(Dlg_IsButtonChecked(dialog_, 1072));
  // Tab leaves the group for the next group's checked button, then the check box.
  Key(sys::vk::Tab);
  Key(sys::vk::Space);
  Key(sys::vk::Tab);
  Key(sys::vk::Space);
  EXPECT_TRUE(Dlg_IsButtonChecked(dialog_, 1078));
  // Up from the last of the second group stays in it.
  FocusOn(1075);
  Key(sys::vk::Up);
  EXPECT_TRUE(Dlg_IsButtonChecked(dialog_, 1074));
  EXPECT_FALSE(Dlg_IsButtonChecked(dialog_, 1075));
  EXPECT_TRUE(Dlg_IsButtonChecked(dialog_, 1071));
  EXPECT_EQ(seen_, (std::vector<Seen>{Command(1072), Command(1071), Command(1075), Command(1078),
                                      Command(1074)}));
}

TEST_F(Controls, ACheckBoxTogglesOnSpaceAndOnAClickLetGoOverIt) {
  Open(801);
  FocusOn(1078);
  Key(sys::vk::Space);
  EXPECT_TRUE(Dlg_IsButtonChecked(dialog_, 1078));
  const sys::Rect r = Pixels(140, 4, 230, 14);
  ClickIn(r);
  EXPECT_FALSE(Dlg_IsButtonChecked(dialog_, 1078));
  // Pressed over it, let go outside: no click.
  Click((r.left + r.right) / 2, (r.top + r.bottom) / 2, false);
  Dlg_HandleInput(dialog_, sys::msg::LButtonUp, 0,
                  sys::make_point_param(dialog_->clientX + r.right + 30, dialog_->clientY + r.top));
  EXPECT_FALSE(Dlg_IsButtonChecked(dialog_, 1078));
  EXPECT_EQ(seen_, (std::vector<Seen>{Command(1078), Command(1078)}));
}

TEST_F(Controls, AComboKeepsItemDataAndSelectsByArrowsAndByItsList) {
  Open(801);
  EXPECT_EQ(Dlg_ComboAddItem(dialog_, 1025, "Alpha", 10), 0);
  EXPECT_EQ(Dlg_ComboAddItem(dialog_, 1025, "Bravo", 20), 1);
  EXPECT_EQ(Dlg_ComboAddItem(dialog_, 1025, "Charlie", 30), 2);
  EXPECT_EQ(Dlg_ComboGetSelection(dialog_, 1025), -1);
  EXPECT_TRUE(Dlg_ComboSetSelection(dialog_, 1025, 0));
  EXPECT_FALSE(Dlg_ComboSetSelection(dialog_, 1025, 3));
  EXPECT_EQ(Dlg_ComboGetSelection(dialog_, 1025), -1) << "a bad index clears the selection";
  Dlg_ComboSetSelection(dialog_, 1025, 0);
  FocusOn(1025);
  Key(sys::vk::Down);
  Key(sys::vk::Down);
  Key(sys::vk::Down);  // already the last: no change, no notification
  EXPECT_EQ(Dlg_ComboGetSelection(dialog_, 1025), 2);
  Key(sys::vk::Up);
  const i32 sel = Dlg_ComboGetSelection(dialog_, 1025);
  EXPECT_EQ(Dlg_ComboGetItemData(dialog_, 1025, sel), 20);
  EXPECT_EQ(Dlg_ComboGetItemData(dialog_, 1025, 3), -1);
  // Open the list and take its third row (rows of the font's height + 2 below the box).
  const sys::Rect r = Pixels(4, 30, 100, 42);
  i32 w = 0, h = 0;
  Dlg_Units(&w, &h);
  ClickIn(r);
  Click(r.left + 5, r.bottom + 1 + 2 * (h + 2) + 2);
  EXPECT_EQ(Dlg_ComboGetSelection(dialog_, 1025), 2);
  const Seen changed = Command(1025, CBN_SELCHANGE_NOTIFY);
  EXPECT_EQ(seen_, (std::vector<Seen>{changed, changed, changed, changed}));
  Dlg_ComboReset(dialog_, 1025);
  EXPECT_EQ(Dlg_ComboCount(dialog_, 1025), 0);
  EXPECT_EQ(Dlg_ComboGetSelection(dialog_, 1025), -1);
}

constexpr u32 kF4 = sys::vk::F1 + 3;

TEST_F(Controls, F4OpensAComboListThatEnterAndEscapeCloseFirst) {
  Open(801);
  Dlg_ComboAddItem(dialog_, 1025, "Alpha", 10);
  Dlg_ComboAddItem(dialog_, 1025, "Bravo", 20);
  FocusOn(1025);
  Key(kF4);
  Key(sys::vk::Down);
  Key(sys::vk::Return);  // closes the list: no default button yet
  EXPECT_EQ(seen_, (std::vector<Seen>{Command(1025, CBN_SELCHANGE_NOTIFY)}));
  Key(kF4);
  Key(sys::vk::Escape);  // closes the list: no Cancel
  Key(sys::vk::Return);
  EXPECT_EQ(seen_, (std::vector<Seen>{Command(1025, CBN_SELCHANGE_NOTIFY), Command(10)}));
}

struct TrackCase {
  const char* name;
  i32 low, high, start;
  u32 key;  // 0: none, only the start position set
  i32 expected;
  friend void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }
};

class TrackBar : public Controls, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(TrackBar, HoldsThePositionToTheRange) {
  const TrackCase& c = GetParam();
  Open(801);
  Dlg_TrackBarSetRange(dialog_, 1117, c.low, c.high);
  Dlg_TrackBarSetPos(dialog_, 1117, c.start);
  FocusOn(1117);
  if (c.key) Key(c.key);
  EXPECT_EQ(Dlg_TrackBarGetPos(dialog_, 1117), c.expected);
}

// The volume's range, -5000 to 0: a page is a fifth of it, 1000.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackBar,
    ::testing::Values(TrackCase{"AboveTheTop", -5000, 0, 100, 0, 0},
                      TrackCase{"BelowTheBottom", -5000, 0, -6000, 0, -5000},
                      TrackCase{"RangeGivenBackwards", 0, -5000, -6000, 0, -5000},
                      TrackCase{"LeftAtTheBottomStays", -5000, 0, -5000, sys::vk::Left, -5000},
                      TrackCase{"RightStepsOne", -5000, 0, -2500, sys::vk::Right, -2499},
                      TrackCase{"PageUpStepsAFifth", -5000, 0, 0, sys::vk::Prior, -1000},
                      TrackCase{"PageDownPastTheTop", -5000, 0, -300, sys::vk::Next, 0},
                      TrackCase{"HomeIsTheLow", -5000, 0, -20, sys::vk::Home, -5000},
                      TrackCase{"EndIsTheHigh", -5000, 0, -20, sys::vk::End, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controls, AListViewKeepsItsRowsDataAndActivatesOnEnterOrADoubleClick) {
  Open(801);
  Dlg_ListViewAddColumn(dialog_, 1018, "Scenario Files", 0);
  EXPECT_EQ(Dlg_ListViewInsertItem(dialog_, 1018, 0, "Hill", 7), 0);
  EXPECT_EQ(Dlg_ListViewInsertItem(dialog_, 1018, 9, "Ford", 8), 1) << "past the end: appended";
  EXPECT_EQ(Dlg_ListViewInsertItem(dialog_, 1018, 0, "Wood", 9), 0);
  // Rows: Wood (9), Hill (7), Ford (8).
  EXPECT_EQ(Dlg_ListViewGetItemData(dialog_, 1018, 1), 7);
  EXPECT_EQ(Dlg_ListViewGetItemData(dialog_, 1018, 3), -1);
  EXPECT_TRUE(Dlg_ListViewSetSelection(dialog_, 1018, 0));
  FocusOn(1018);
  Key(sys::vk::Down);
  Key(sys::vk::Return);
  const Seen enter{DLG_NOTIFY_MESSAGE, 1018, LVN_ITEMACTIVATE_NOTIFY, 1};
  EXPECT_EQ(seen_, (std::vector<Seen>{enter}));
  // A click selects the row under it (below the header row); a second one soon after on
  // the same row activates it.
  const sys::Rect r = Pixels(4, 50, 230, 120);
  i32 w = 0, h = 0;
  Dlg_Units(&w, &h);
  const i32 rowThree = 1 + 3 * (h + 2) + 2;  // header, Wood, Hill, then Ford
  ClickIn(r, rowThree);
  EXPECT_EQ(Dlg_ListViewGetSelection(dialog_, 1018), 2);
  EXPECT_EQ(seen_.size(), 1u);
  ClickIn(r, rowThree);
  const Seen twice{DLG_NOTIFY_MESSAGE, 1018, LVN_ITEMACTIVATE_NOTIFY, 2};
  EXPECT_EQ(seen_, (std::vector<Seen>{enter, twice}));
}

TEST_F(Controls, CommandsPostedArriveAfterTheMessageInTheOrderPosted) {
  Open(801);
  std::vector<sys::uptr> order;
  g_react = [&](HDialog d, const Seen& s) {
    if (s.message != sys::msg::Command) return;
    order.push_back(s.wparam);
    if (s.wparam == 10) {
      Dlg_PostCommand(d, 11);
      Dlg_PostCommand(d, 12);
      order.push_back(99);  // still within the click of 10
    }
    if (s.wparam == 11) Dlg_PostCommand(d, 13);
  };
  FocusOn(10);
  Key(sys::vk::Space);
  EXPECT_EQ(order, (std::vector<sys::uptr>{10, 99, 11, 12, 13}));
}

struct KeyEndCase {
  const char* name;
  u32 templateId;
  i32 focus;  // -1: as the dialog opens
  u32 key;
  Seen expected;
  friend void PrintTo(const KeyEndCase& c, std::ostream* os) { *os << c.name; }
};

class KeyEnd : public Controls, public ::testing::WithParamInterface<KeyEndCase> {};

TEST_P(KeyEnd, SendsTheCommandOfTheKey) {
  const KeyEndCase& c = GetParam();
  Open(c.templateId);
  if (c.focus >= 0) FocusOn(c.focus);
  Key(c.key);
  EXPECT_EQ(seen_, (std::vector<Seen>{c.expected}));
}

const KeyEndCase kKeyEndCases[] = {
    {"EnterPressesTheDefaultButton", 801, 1071, sys::vk::Return, Command(10)},
    {"EnterOnAnotherButtonPressesIt", 801, 11, sys::vk::Return, Command(11)},
    {"SpacePressesTheFocusedButton", 801, 11, sys::vk::Space, Command(11)},
    {"EscapeIsCancel", 801, 1071, sys::vk::Escape, Command(2)},
    {"EscapeWithoutCancelCloses", 802, -1, sys::vk::Escape,
     {sys::msg::SysCommand, sys::syscmd::Close, 0, -1}},
    {"EnterWithoutADefaultButtonPressesTheFocusedOne", 802, -1, sys::vk::Return, Command(7)},
};

INSTANTIATE_TEST_SUITE_P(Table, KeyEnd, ::testing::ValuesIn(kKeyEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controls, ADisabledButtonTakesNoClick) {
  Open(801);
  Dlg_EnableItem(dialog_, 10, false);
  ClickIn(Pixels(4, 180, 54, 194));
  Key(sys::vk::Return);
  EXPECT_TRUE(seen_.empty());
}

TEST_F(Controls, APictureIsDrawnByAnotherThreadUnderItsLock) {
  Open(801);
  // The writer fills the whole picture with one value per frame; the reader, under the
  // same lock, must never see two values at once.
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (u16 frame = 1; frame <= 300; ++frame) {
      sys::Pixels p;
      if (!Dlg_LockPicture(dialog_, 1089, &p)) break;
      for (i32 y = 0; y < p.height; ++y)
        for (i32 x = 0; x < p.width; ++x)
          p.data[static_cast<size_t>(y) * (p.pitch / 2) + x] = frame;
      Dlg_UnlockPicture(dialog_, 1089);
    }
    done = true;
  });
  int torn = 0, looks = 0;
  while (!done || looks == 0) {
    sys::Pixels p;
    ASSERT_TRUE(Dlg_LockPicture(dialog_, 1089, &p));
    const u16 first = p.data[0];
    for (i32 y = 0; y < p.height; ++y)
      for (i32 x = 0; x < p.width; ++x)
        if (p.data[static_cast<size_t>(y) * (p.pitch / 2) + x] != first) ++torn;
    Dlg_UnlockPicture(dialog_, 1089);
    ++looks;
  }
  writer.join();
  EXPECT_EQ(torn, 0);
  sys::Pixels p;
  ASSERT_TRUE(Dlg_LockPicture(dialog_, 1089, &p));
  const sys::Rect r = Pixels(4, 124, 44, 164);
  EXPECT_EQ(p.width, r.right - r.left);
  EXPECT_EQ(p.height, r.bottom - r.top);
  EXPECT_EQ(p.data[0], 300);
  Dlg_UnlockPicture(dialog_, 1089);
  EXPECT_FALSE(Dlg_LockPicture(dialog_, 1018, &p)) << "not a picture";
}

TEST(HugePicture, IsRefusedWithABoxAndTheDialogIsNotRun) {
  GameRun run;
  ASSERT_TRUE(run.Start("", kLibrary));
  int calls = 0;  // InitDialog included
  g_react = [&](HDialog, const Seen&) { ++calls; };
  EXPECT_EQ(Dlg_RunModal(Res_GetModule(), 803, nullptr, Proc, 0), -1);
  EXPECT_EQ(Dlg_TestOpen(Res_GetModule(), 803, Proc, 0), nullptr);
  g_react = nullptr;
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(run.BoxTexts(),
            (std::vector<std::string>{"Dialog 803: picture control 5 is larger than 2048 pixels a side.",
                                      "Dialog 803: picture control 5 is larger than 2048 pixels a side."}));
}

}  // namespace
