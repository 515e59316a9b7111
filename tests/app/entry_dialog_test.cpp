// The two text-entry dialogs, answered by the headless script.
#include "app/app_local.h"
#include "errors_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Both dialogs use the same control ids: 1031 for the edit line, 1 for OK and 2 for Cancel. A
// script line gives the dialog, the button pressed and then the text entered, so "dialog 251 1
// Hill 203" enters "Hill 203" and presses OK.
const char kLibrary[] = R"({
  "version": "1.0.0.1",
  "strings": {
    "30014": "Notice", "30025": "One", "30026": "Two", "30027": "Missing",
    "30227": "Save As", "30628": "Error"
  },
  "dialogs": {
    "251": { "caption": "Name", "rect": [0, 0, 200, 60], "style": 0, "controls": [
      {"id": 1031, "kind": "edit", "rect": [8, 8, 190, 20], "text": "", "style": 0},
      {"id": 1, "kind": "defbutton", "rect": [8, 30, 60, 44], "text": "OK", "style": 0},
      {"id": 2, "kind": "button", "rect": [70, 30, 120, 44], "text": "Cancel", "style": 0}]},
    "294": { "caption": "Address", "rect": [0, 0, 200, 60], "style": 0, "controls": [
      {"id": 1031, "kind": "edit", "rect": [8, 8, 190, 20], "text": "", "style": 0},
      {"id": 1, "kind": "defbutton", "rect": [8, 30, 60, 44], "text": "OK", "style": 0},
      {"id": 2, "kind": "button", "rect": [70, 30, 120, 44], "text": "Cancel", "style": 0}]}
  },
  "accelerators": {}
})";

struct AddressCase {
  const char* name;
  const char* script;
  int result;
  const char* address;  // what the caller's buffer holds afterwards
  friend void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }
};

class AddressDialog : public ::testing::TestWithParam<AddressCase> {};

// The buffer starts as "old", so a case expecting "old" shows that a refused or cancelled entry
// leaves it alone. A bad character refuses the whole entry rather than being dropped from it. The
// open-dialog window must be null again on either path.
TEST_P(AddressDialog, AcceptsOnlyPlainAddresses) {
  const AddressCase& c = GetParam();
  report_test::GameRun run;
  ASSERT_TRUE(run.Start(c.script, kLibrary));
  char address[26] = "old";
  EXPECT_EQ(App_NameDialog294(address), c.result);
  EXPECT_STREQ(address, c.address);
  EXPECT_EQ(g_openDialogWindow, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddressDialog,
    ::testing::Values(
        AddressCase{"DigitsAndDots", "dialog 294 1 192.168.0.10\n", 1, "192.168.0.10"},
        AddressCase{"HostName", "dialog 294 1 host.example\n", 1, "host.example"},
        AddressCase{"HyphenIsRefusedLikeCancel", "dialog 294 1 my-host\n", 0, "old"},
        AddressCase{"SlashIsRefused", "dialog 294 1 10.0.0.1/24\n", 0, "old"},
        AddressCase{"Cancel", "dialog 294 2 10.0.0.1\n", 0, "old"},
        AddressCase{"CloseBox", "dialog 294 0\n", 0, "old"},
        // The edit line holds 15 characters.
        AddressCase{"CutToFifteen", "dialog 294 1 1234567890123456789\n", 1, "123456789012345"}),
    [](const auto& info) { return std::string(info.param.name); });

// The address accepted by dialog 294 is remembered and handed out by dialog 251, so the two calls
// must run in this order within one run. The script lines follow the same order.
TEST(NameDialog, ReturnsTheNameAndTheLastAddress) {
  report_test::GameRun run;
  ASSERT_TRUE(run.Start("dialog 294 1 10.1.2.3\ndialog 251 1 Hill 203\n", kLibrary));
  char address[26] = "";
  ASSERT_EQ(App_NameDialog294(address), 1);
  char name[260] = "unchanged";
  char addressOut[26] = "unchanged";
  EXPECT_EQ(App_NameDialog251(name, addressOut, "Initial", false), 1);
  EXPECT_STREQ(name, "Hill 203");
  EXPECT_STREQ(addressOut, "10.1.2.3");
}

// One call uses up both script lines. "CON" is a reserved device name on Windows and is refused,
// so the dialog stays open until the second line cancels it. The result is then 0 and neither
// output is written.
TEST(NameDialog, RefusedNameKeepsTheDialogOpenAndCancelLeavesOutputs) {
  report_test::GameRun run;
  ASSERT_TRUE(run.Start("dialog 251 1 CON\ndialog 251 2\n", kLibrary));
  char name[260] = "unchanged";
  char address[26] = "unchanged";
  EXPECT_EQ(App_NameDialog251(name, address, "Initial", true), 0);
  EXPECT_STREQ(name, "unchanged");
  EXPECT_STREQ(address, "unchanged");
  // The refused name was reported, and the dialog asked again.
  EXPECT_EQ(run.TraceLines("dialog ").size(), 2u);
}

TEST(NameDialog, MissingTemplateGivesMinusOne) {
  report_test::GameRun run;
  // Passes the fixture's library, not the one defined above, which has a template for dialog 251.
  // The result -1 keeps a dialog that could not be shown apart from the 0 of a cancelled one.
  ASSERT_TRUE(run.Start("", report_test::kLibrary));
  char name[260] = "unchanged";
  char address[26] = "unchanged";
  EXPECT_EQ(App_NameDialog251(name, address, "x", false), -1);
  EXPECT_STREQ(name, "unchanged");
}

}  // namespace
