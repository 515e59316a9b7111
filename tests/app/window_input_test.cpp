// Window messages in, game input events out: the main window procedure driven by a
// headless script in this process, the routed events read back from the trace.
#include "app/app_local.h"
#include "battle/battle.h"
#include "front/front.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct InputCase {
  const char* name;
  const char* script;
  u8 chatLineOpen;
  u8 chatPanelOpen;
  std::vector<std::string> expected;  // the routing lines of the trace, in order
  friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<std::string> RoutingLines(const fs::path& trace) {
  std::vector<std::string> lines;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("event ", 0) == 0 || line.rfind("scroll ", 0) == 0 ||
        line.rfind("chatline ", 0) == 0 || line.rfind("chat ", 0) == 0)
      lines.push_back(line);
  }
  return lines;
}

// Starts the headless back end on the script and opens a main window on the real
// window procedure.
fs::path StartWithScript(const std::string& testName, const std::string& script) {
  fs::path dir = fs::temp_directory_path() / ("tqvm-input-" + testName + "-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "script.txt") << script;
  setenv("TQVM_DISPLAY", "headless", 1);
  setenv("TQVM_SCRIPT", (dir / "script.txt").c_str(), 1);
  setenv("TQVM_TRACE", (dir / "trace.txt").c_str(), 1);
  EXPECT_TRUE(sys::init());
  EXPECT_TRUE(sys::register_window_class("InputTest", App_MainWndProc));
  g_mainWindow = sys::create_window("InputTest", "Input", 0, 0, 1024, 768, false);
  EXPECT_NE(g_mainWindow, nullptr);
  sys::show_window(g_mainWindow, sys::Show::Show);
  return dir;
}

void PumpFor(int passes) {
  for (int i = 0; i < passes; ++i) App_PumpMessages();
}

class InputRouting : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputRouting, RoutesEachMessageAsTheGameExpects) {
  const InputCase& c = GetParam();
  g_chatLineOpen = c.chatLineOpen;
  g_chatPanelOpen = c.chatPanelOpen;
  fs::path dir = StartWithScript(c.name, std::string("wait 5\n") + c.script);
  PumpFor(200);
  EXPECT_EQ(RoutingLines(dir / "trace.txt"), c.expected);
  fs::remove_all(dir);
}

const InputCase kCases[] = {
    {"NumpadDigitScrollsTheMap", "key numpad1\n", 0, 0, {"scroll key=0x61"}},
    {"NumpadDigitGoesToTheChatLineOnce", "key numpad1\n", 1, 0, {"chatline key=0x31"}},
    {"NumpadDigitGoesToTheChatPanel", "key numpad9\n", 0, 1, {"chat key=0x39"}},
    // Keypad 5 makes no key event; the character it types arrives as any character does.
    {"NumpadFiveMakesNoKeyEvent", "key numpad5\n", 0, 0,
     {"event kind=0 key=0x35 x=0 y=0 flags=0x0000"}},
    {"DigitWithoutCtrlArrivesAsCharacter", "key 5\n", 0, 0,
     {"event kind=0 key=0x35 x=0 y=0 flags=0x0000"}},
    {"DigitWithCtrlArrivesAsKey", "key down ctrl\nkey 5\nkey up ctrl\n", 0, 0,
     {"event kind=3 key=0x35 x=0 y=0 flags=0x1000"}},
    {"CharacterAfterCtrlDigitIsStillACharacter", "key down ctrl\nkey 5\nchar 5\nkey up ctrl\n", 0,
     0,
     {"event kind=3 key=0x35 x=0 y=0 flags=0x1000",
      "event kind=0 key=0x35 x=0 y=0 flags=0x1000"}},
    {"RightButtonCarriesItsFlagAndUpNoModifiers",
     "key down shift\nmouse down right 10 20\nmouse up right 10 20\nkey up shift\n", 0, 0,
     {"event kind=1 key=0x0 x=10 y=20 flags=0x0A00",
      "event kind=2 key=0x0 x=10 y=20 flags=0x0800"}},
    {"LeftButtonDownAndUp", "mouse down left 3 4\nmouse up left 3 4\n", 0, 0,
     {"event kind=1 key=0x0 x=3 y=4 flags=0x0000", "event kind=2 key=0x0 x=3 y=4 flags=0x0000"}},
    {"DeleteIsAKey", "key delete\n", 0, 0, {"event kind=3 key=0x2E x=0 y=0 flags=0x0000"}},
    {"ArrowScrolls", "key left\n", 0, 0, {"scroll key=0x25"}},
    {"NoInputWithoutFocus", "focus off\nkey 5\nmouse down left 1 1\n", 0, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, InputRouting, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Activation, FirstActivationAfterStartChangesNothing) {
  fs::path dir = StartWithScript("Activation", "wait 5\nactivate off\nwait 5\nactivate on\n");
  EXPECT_EQ(g_skipFirstActivation, 1u);
  // Showing the window queues the focus and the first activation.
  App_PumpMessages();
  EXPECT_EQ(g_skipFirstActivation, 0u);
  EXPECT_EQ(g_appDeactivated, 0u);
  EXPECT_EQ(g_appActive, 1u);
  EXPECT_FALSE(App_IsSuspended());

  for (int i = 0; i < 50 && !g_appDeactivated; ++i) App_PumpMessages();
  EXPECT_EQ(g_appDeactivated, 1u);
  EXPECT_TRUE(App_IsSuspended());

  // Deactivated full screen: the pump waits for the next message instead of spinning.
  for (int i = 0; i < 50 && g_appDeactivated; ++i) App_PumpMessages();
  EXPECT_EQ(g_appDeactivated, 0u);
  EXPECT_FALSE(App_IsSuspended());
  fs::remove_all(dir);
}

// A box recorded by its caption while it is up: what activation and repaint do with it.
// The headless box hands the messages already waiting to their windows first.
struct RecordedBoxCase {
  const char* name;
  void (*before)();     // queues what the box's loop will hand on
  bool ownedByMain;     // the box's owner: the main window, or none
  int raises;           // "raise box" lines
  friend void PrintTo(const RecordedBoxCase& c, std::ostream* os) { *os << c.name; }
};

void SwitchAwayAndBack() {
  sys::post_message(g_mainWindow, sys::msg::ActivateApp, 0, 0);
  sys::post_message(g_mainWindow, sys::msg::ActivateApp, 1, 0);
}
void Uncover() { sys::invalidate_rect(g_mainWindow, nullptr); }
void SwitchBackThenUncover() {
  SwitchAwayAndBack();
  Uncover();
}
void UncoverDuringAFatalReport() {
  g_reportBoxUp = 1;
  Uncover();
}

std::vector<std::string> BoxLines(const fs::path& trace) {
  std::vector<std::string> lines;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("box ", 0) == 0 || line.rfind("raise box ", 0) == 0) lines.push_back(line);
  return lines;
}

class RecordedBox : public ::testing::TestWithParam<RecordedBoxCase> {};

TEST_P(RecordedBox, ComesToTheFrontAsTheDialogWould) {
  const RecordedBoxCase& c = GetParam();
  fs::path dir = StartWithScript(c.name, "");
  App_PumpMessages();  // the focus, the first activation and the first paint
  c.before();
  Dlg_MessageBox(c.ownedByMain ? g_mainWindow : nullptr, "Go on?", "Torvane \"Box\"",
                 sys::mb::Ok);
  g_reportBoxUp = 0;
  std::vector<std::string> expected(static_cast<size_t>(c.raises),
                                    R"(raise box caption="Torvane \"Box\"")");
  expected.push_back(R"(box caption="Torvane \"Box\"" text="Go on?" flags=0x0 answer=1)");
  EXPECT_EQ(BoxLines(dir / "trace.txt"), expected);
  EXPECT_EQ(g_openDialogCaption, nullptr);
  fs::remove_all(dir);
}

const RecordedBoxCase kRecordedBoxes[] = {
    {"ActivationBringsItToTheFront", SwitchAwayAndBack, true, 1},
    {"ARepaintBringsItToTheFront", Uncover, true, 1},
    // The activation remembered it: the repaint only forgets it.
    {"ARepaintAfterTheActivationDoesNotLookAgain", SwitchBackThenUncover, true, 1},
    {"ABoxTheMainWindowDoesNotOwnStaysWhereItIs", SwitchBackThenUncover, false, 0},
    {"DuringAFatalReportARepaintOnlyValidates", UncoverDuringAFatalReport, true, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordedBox, ::testing::ValuesIn(kRecordedBoxes),
                         [](const auto& info) { return std::string(info.param.name); });

// The main loop's wait, on the virtual clock standing at 100 ms.
struct FrameTickCase {
  const char* name;
  const char* script;
  void (*before)();
  u32 due;
  u32 next;  // the tick it answers
  u32 at;    // the clock after it
  friend void PrintTo(const FrameTickCase& c, std::ostream* os) { *os << c.name; }
};

void PostCommand() { sys::post_message(g_mainWindow, sys::msg::Command, 0, 0); }
void RunBattle() { g_battleRunning = 1; }

class FrameTick : public ::testing::TestWithParam<FrameTickCase> {};

TEST_P(FrameTick, WaitsForAMessageOrTheTickAndKeepsToTheGrid) {
  const FrameTickCase& c = GetParam();
  fs::path dir = StartWithScript(c.name, c.script);
  App_PumpMessages();  // the focus, the first activation and the first paint
  ASSERT_LT(sys::millis(), 100u);
  sys::sleep_ms(100 - sys::millis());
  if (c.before) c.before();
  EXPECT_EQ(App_WaitForFrameTick(c.due), c.next);
  EXPECT_EQ(sys::millis(), c.at);
  g_battleRunning = 0;
  fs::remove_all(dir);
}

const FrameTickCase kFrameTicks[] = {
    {"NothingComesSoItWaitsForTheTick", "", nullptr, 110, 120, 110},
    {"AMessageBeforeTheTickKeepsTheTick", "wait 105\nfocus on\n", nullptr, 110, 110, 105},
    {"AWaitingMessageEndsItAtOnce", "", PostCommand, 110, 110, 100},
    {"ADueTickIsNotWaitedFor", "", nullptr, 100, 110, 100},
    {"MissedTicksAreSkipped", "", nullptr, 77, 107, 100},
    {"ABattlePacesItself", "", RunBattle, 110, 110, 100},
};

INSTANTIATE_TEST_SUITE_P(Table, FrameTick, ::testing::ValuesIn(kFrameTicks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, RolesAndWords) {
  struct Case {
    std::vector<const char*> args;
    u32 host, join;
    const char* player;
    const char* argB;
    const char* address;
  };
  const Case cases[] = {
      {{"tqvm", "/Host", "Alice", "x"}, 1, 0, "Alice", "x", nullptr},
      {{"tqvm", "/join", "b", "10.0.0.1"}, 0, 1, nullptr, "b", "10.0.0.1"},
      {{"tqvm"}, 0, 0, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    sys::set_command_line(static_cast<int>(c.args.size()), const_cast<char**>(c.args.data()));
    App_ParseCommandLine();
    EXPECT_EQ(App_CmdLineIsHost(), c.host);
    EXPECT_EQ(App_CmdLineIsJoin(), c.join);
    auto same = [](const char* a, const char* b) {
      return (!a && !b) || (a && b && std::string(a) == b);
    };
    EXPECT_TRUE(same(App_CmdLineHostPlayer(), c.player));
    EXPECT_TRUE(same(App_CmdLineArgB(), c.argB));
    EXPECT_TRUE(same(App_CmdLineJoinAddress(), c.address));
  }
  // A word longer than its buffer is cut, never written past it.
  std::string longName(300, 'n');
  const char* args[] = {"tqvm", "/h", longName.c_str(), "x"};
  sys::set_command_line(4, const_cast<char**>(args));
  App_ParseCommandLine();
  ASSERT_NE(App_CmdLineHostPlayer(), nullptr);
  EXPECT_LT(std::string(App_CmdLineHostPlayer()).size(), 64u);
}

}  // namespace
