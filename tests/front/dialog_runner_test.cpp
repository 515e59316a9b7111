// The modal dialog runner driven by scripted answers, and the file-name check of the
// name-entry dialogs.
#include "app/app.h"
#include "front/front.h"

#include "app/errors_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using report_test::GameRun;

// 700: a name entry with its buttons after the edit control; 701: no buttons at all.
const char kLibrary[] = R"({
  "version": "1.0.0.1",
  "strings": {
    "30014": "Test Notice",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing"
  },
  "dialogs": {
    "700": {
      "caption": "Name", "rect": [0, 0, 200, 80], "style": 0,
      "controls": [
        {"id": -1, "kind": "static", "rect": [8, 8, 190, 20], "text": "Name:", "style": 0},
        {"id": 1031, "kind": "edit", "rect": [8, 24, 190, 36], "text": "", "style": 0},
        {"id": 1, "kind": "defbutton", "rect": [8, 56, 60, 72], "text": "OK", "style": 0},
        {"id": 2, "kind": "button", "rect": [70, 56, 122, 72], "text": "Cancel", "style": 0}
      ]
    },
    "701": {
      "caption": "Notice", "rect": [0, 0, 200, 80], "style": 0,
      "controls": [
        {"id": -1, "kind": "static", "rect": [8, 8, 190, 20], "text": "Wait", "style": 0},
        {"id": 1031, "kind": "edit", "rect": [8, 24, 190, 36], "text": "", "style": 0}
      ]
    }
  },
  "accelerators": {}
})";

constexpr i32 kEdit = 1031;

// Compared as a whole, so an expected list pins each message, both its parameters and the order of
// arrival.
struct Seen {
  u32 message;
  sys::uptr wparam;
  sys::iptr lparam;
  bool operator==(const Seen&) const = default;
};

// What the test procedure saw and how it behaves.
struct ProcScript {
  std::vector<Seen> seen;
  i32 depthAtInit = -1;
  i32 limit = 0;           // put on the edit control at InitDialog
  int refusedButton = -1;  // a press the procedure declines
  bool endAtInit = false;
  // Every message is recorded and then ignored, InitDialog included, so limit, atInit and
  // endAtInit have no effect with this set.
  bool endsNever = false;
  std::string typed;       // the edit text read when OK is pressed
  std::function<void(HDialog)> atInit;
};
// The dialog procedure is a plain function with no fixture at hand, so it finds its script here.
// It dereferences this without a check: SetUp has to point it at a script before a dialog runs.
ProcScript* g_script = nullptr;

sys::iptr TestProc(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr lparam) {
  ProcScript& s = *g_script;
  // Recorded before any decision, so a declined press shows up in the list as well.
  s.seen.push_back({message, wparam, lparam});
  if (s.endsNever) return 0;
  switch (message) {
    case sys::msg::InitDialog:
      s.depthAtInit = Dlg_ModalDepth();
      // The limit goes on before atInit puts its text there, and ending comes last so that the
      // other steps still see an open dialog. A limit of 0 leaves the control as the template made
      // it.
      if (s.limit) Dlg_LimitText(dialog, kEdit, s.limit);
      if (s.atInit) s.atInit(dialog);
      if (s.endAtInit) Dlg_EndDialog(dialog, 9);
      return 1;
    case sys::msg::Command: {
      int id = sys::low_word(wparam);
      // Declining means returning without ending the dialog, which leaves the runner to fetch the
      // next answer.
      if (id == s.refusedButton) return 0;
      if (id == sys::id::Ok) {
        char text[64];
        Dlg_GetItemText(dialog, kEdit, text, sizeof text);
        s.typed = text;
      }
      // The offset keeps button results apart from the others used here: Cancel gives 102, while a
      // close gives 50, ending at InitDialog 9, a missing template -1 and a failed start -2.
      Dlg_EndDialog(dialog, 100 + id);
      return 1;
    }
    case sys::msg::SysCommand:
      Dlg_EndDialog(dialog, 50);
      return 1;
  }
  return 0;
}

class DialogRunner : public ::testing::Test {
 protected:
  void SetUp() override { g_script = &script_; }
  void TearDown() override { g_script = nullptr; }

  // The flag travels through Dlg_RunModal to the procedure as the lparam of InitDialog, which is
  // why Init() expects the same default of 77. Answers must be loaded by Start before the dialog
  // runs.
  int Run(const std::string& answers, u32 templateId = 700, sys::iptr flag = 77) {
    if (!run_.Start(answers, kLibrary)) return -2;
    return Dlg_RunModal(Res_GetModule(), templateId, nullptr, TestProc, flag);
  }

  static Seen Init(sys::iptr flag = 77) { return {sys::msg::InitDialog, 0, flag}; }
  static Seen Press(int button) { return {sys::msg::Command, static_cast<sys::uptr>(button), 0}; }
  static Seen Close() { return {sys::msg::SysCommand, sys::syscmd::Close, 0}; }

  GameRun run_;
  ProcScript script_;
};

TEST_F(DialogRunner, InitDialogFirstThenTheScriptedButtonEndsIt) {
  EXPECT_EQ(Run("dialog 700 2\n"), 102);
  EXPECT_EQ(script_.seen, (std::vector<Seen>{Init(), Press(2)}));
  EXPECT_EQ(script_.depthAtInit, 1);
  EXPECT_EQ(Dlg_ModalDepth(), 0);
}

TEST_F(DialogRunner, ARefusedButtonKeepsItOpenForTheNextAnswer) {
  script_.refusedButton = 1;
  EXPECT_EQ(Run("dialog 700 1\ndialog 700 2\n"), 102);
  EXPECT_EQ(script_.seen, (std::vector<Seen>{Init(), Press(1), Press(2)}));
}

TEST_F(DialogRunner, ButtonZeroClosesTheDialog) {
  EXPECT_EQ(Run("dialog 700 0\n"), 50);
  EXPECT_EQ(script_.seen, (std::vector<Seen>{Init(), Close()}));
}

TEST_F(DialogRunner, EndingAtInitDialogTakesNoAnswer) {
  script_.endAtInit = true;
  // The result 9 comes from the procedure itself. The empty trace shows that the scripted press of
  // button 2 was not used up.
  EXPECT_EQ(Run("dialog 700 2\n"), 9);
  EXPECT_EQ(script_.seen, (std::vector<Seen>{Init()}));
  EXPECT_TRUE(run_.TraceLines("dialog ").empty());
}

TEST_F(DialogRunner, AMissingTemplateGivesMinusOne) {
  EXPECT_EQ(Run("dialog * 2\n", 999), -1);
  // The procedure is not called even for InitDialog, and the depth below is back at zero after the
  // failure.
  EXPECT_TRUE(script_.seen.empty());
  EXPECT_TRUE(run_.TraceLines("dialog ").empty());
  EXPECT_EQ(Dlg_ModalDepth(), 0);
}

struct UnendingCase {
  const char* name;
  u32 templateId;
  // Control ids as the template gives them; the expected Command messages are built from this.
  int pressed;  // what the runner presses without answers
  friend void PrintTo(const UnendingCase& c, std::ostream* os) { *os << c.name; }
};

class UnendingDialog : public DialogRunner, public ::testing::WithParamInterface<UnendingCase> {};

TEST_P(UnendingDialog, IsClosedAfterThirtyTwoPressesWithResultZero) {
  const UnendingCase& c = GetParam();
  script_.endsNever = true;
  // With no answers the runner chooses the presses itself. The procedure ignores them, so the list
  // is InitDialog, 32 presses and one close, 34 messages in all, and the result is 0 because
  // Dlg_EndDialog is never called.
  EXPECT_EQ(Run("", c.templateId), 0);
  std::vector<Seen> expected{Init()};
  expected.insert(expected.end(), 32, Press(c.pressed));
  expected.push_back(Close());
  EXPECT_EQ(script_.seen, expected);
  EXPECT_EQ(Dlg_ModalDepth(), 0);
}

// In 700 the static and the edit come first and are passed over, so the first button is OK, id 1.
// 701 has no button to press, and the runner falls back to Cancel, id 2, though the template lacks
// it.
const UnendingCase kUnendingCases[] = {
    {"FirstButtonOfTheTemplate", 700, 1},
    {"CancelWithoutButtons", 701, 2},
};

INSTANTIATE_TEST_SUITE_P(Table, UnendingDialog, ::testing::ValuesIn(kUnendingCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TypedCase {
  const char* name;
  i32 limit;
  const char* expected;
  friend void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }
};

class TypedText : public DialogRunner, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedText, LandsInTheEditControl) {
  const TypedCase& c = GetParam();
  script_.limit = c.limit;
  // The old text proves that the answer's text replaces what is there: appending would give
  // "oldBravo Company".
  script_.atInit = [](HDialog dialog) { Dlg_SetItemText(dialog, kEdit, "old"); };
  EXPECT_EQ(Run("dialog 700 1 Bravo Company\n"), 101);
  EXPECT_EQ(script_.typed, c.expected);
}

// A limit of 5 keeps the first five characters of the thirteen in the answer; 0 means that no
// limit is set.
const TypedCase kTypedCases[] = {
    {"Whole", 0, "Bravo Company"},
    {"CutToTheLimit", 5, "Bravo"},
};

INSTANTIATE_TEST_SUITE_P(Table, TypedText, ::testing::ValuesIn(kTypedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogRunner, ControlsOfTheTemplateAndNoOthers) {
  HDialog during = nullptr;
  // The checks run inside InitDialog because the dialog record exists only while the dialog is up.
  // Afterwards the saved handle is only compared with null, not followed.
  script_.atInit = [&](HDialog dialog) {
    during = dialog;
    Dlg_BringToFront(dialog);
    EXPECT_EQ(g_openDialogWindow, dialog);
    EXPECT_TRUE(Dlg_HasItem(dialog, 2));
    EXPECT_FALSE(Dlg_HasItem(dialog, 10001));
    EXPECT_TRUE(Dlg_EnableItem(dialog, 1, false));
    EXPECT_FALSE(Dlg_EnableItem(dialog, 10001, true));
    Dlg_SetItemText(dialog, kEdit, "Bravo");
    // Filled without a terminator, so the string comparison holds only if the call writes one:
    // four bytes take three characters and the zero, and the count returned leaves out the zero.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(Dlg_GetItemText(dialog, kEdit, small, sizeof small), 3);
    EXPECT_STREQ(small, "Bra");
    // An id that is not in the template must still empty the buffer, or a caller would go on with
    // stale text.
    char none[8] = "kept";
    EXPECT_EQ(Dlg_GetItemText(dialog, 10001, none, sizeof none), 0);
    EXPECT_STREQ(none, "");
  };
  EXPECT_EQ(Run("dialog 700 2\n"), 102);
  EXPECT_NE(during, nullptr);
  // The record is gone with the dialog; the window procedure must not reach it.
  EXPECT_EQ(g_openDialogWindow, nullptr);
}

// ---------------------------------------------------------------------------
// File names

struct NameCase {
  const char* text;
  bool accepted;
  const char* after;  // the text once its blanks are trimmed
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class FileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileName, AcceptedOrRefusedWithABox) {
  const NameCase& c = GetParam();
  GameRun run;
  ASSERT_TRUE(run.Start("", kLibrary));
  // Validation trims the text in place, so it needs a writable copy of the table's literal. The
  // trimmed form is checked for refused names too.
  char text[64];
  std::strcpy(text, c.text);
  EXPECT_EQ(Dlg_ValidateFileName(text, nullptr), c.accepted);
  EXPECT_STREQ(text, c.after);
  std::vector<report_test::Box> boxes = run.Boxes();
  if (c.accepted) {
    EXPECT_TRUE(boxes.empty());
  } else {
    ASSERT_EQ(boxes.size(), 1u);
    // The caption is string 30014 of the test library.
    EXPECT_EQ(boxes[0].caption, "Test Notice");
    EXPECT_EQ(boxes[0].text, "That name cannot be used for a file.");
  }
}

// Blanks are trimmed at both ends, then a name is refused if it is empty, made of dots and blanks
// only, or holds a character that file names cannot. Device names are refused in either case,
// judged by the part before the first dot without trailing blanks: "NUL .txt" and "COM9.a.b" fail,
// while "CONSOLE", "COM10" and "COM0" pass because they only resemble one.
const NameCase kNameCases[] = {
    {"Hill 112", true, "Hill 112"},
    {"  Hill 112  ", true, "Hill 112"},
    {"v1.2 final", true, "v1.2 final"},
    {".hidden", true, ".hidden"},
    {"CONSOLE", true, "CONSOLE"},
    {"COM10", true, "COM10"},
    {"COM0", true, "COM0"},
    {"", false, ""},
    {"    ", false, ""},
    {"...", false, "..."},
    {" . . ", false, ". ."},
    {"a\\b", false, "a\\b"},
    {"a/b", false, "a/b"},
    {"a:b", false, "a:b"},
    {"a*b", false, "a*b"},
    {"a?b", false, "a?b"},
    {"a\"b", false, "a\"b"},
    {"a<b", false, "a<b"},
    {"a>b", false, "a>b"},
    {"a|b", false, "a|b"},
    {"a\tb", false, "a\tb"},
    {"CON", false, "CON"},
    {"con", false, "con"},
    {" Prn ", false, "Prn"},
    {"aux.sav", false, "aux.sav"},
    {"NUL .txt", false, "NUL .txt"},
    {"com1", false, "com1"},
    {"COM9.a.b", false, "COM9.a.b"},
    {"Lpt5", false, "Lpt5"},
};

// Two texts can differ only in characters a test name cannot hold: the index keeps them apart.
INSTANTIATE_TEST_SUITE_P(Table, FileName, ::testing::ValuesIn(kNameCases), [](const auto& info) {
  // GoogleTest accepts only letters, digits and underscores in these names. Entries 12 and 13,
  // "a/b" and "a:b", become Case12_a_b and Case13_a_b.
  std::string name = "Case" + std::to_string(info.index) + "_";
  for (const char* p = info.param.text; *p; ++p) {
    const char c = *p;
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += kept ? c : '_';
  }
  return name;
});

}  // namespace
