// The headless script: its parsing, its timed input, and the answers it gives to
// message boxes and dialogs, as the trace shows them.
#include "headless_fixture.h"

#include "platform/backend.h"
#include "platform/headless/script.h"

namespace {

using namespace platform_test;
using sys::headless::ScriptEvent;
namespace msg = sys::msg;

// Enough passes for every line of the short scripts below (one ms per idle pass).
void Drain(Headless& run) { run.Pump(50); }

// The parser keeps a running time: a wait adds to it, and an input line takes it as its due time.
// The waits 10, 5 and 0x5 make the mouse line due at 10 and the close line at 20. The last wait,
// 7, has no event after it but still counts in the length, 27. Box and dialog answers go into
// lists of their own and carry no time.
TEST(ScriptParse, TimesFollowTheWaitsAndAnswersAreUntimed) {
  sys::headless::Script s;
  int bad = 0;
  ASSERT_TRUE(sys::headless::parse_script(
      "# comment\r\n"
      "\n"
      "key a\n"
      "  wait 10  \n"
      "box no\n"
      "mouse down right 3 -4\n"
      "wait 5\n"
      "dialog * 2 typed  text \n"
      "wait 0x5\n"
      "close\r\n"
      "text two  words\n"
      "wait 7\n",
      &s, &bad));
  ASSERT_EQ(s.events.size(), 4u);
  EXPECT_EQ(s.events[0].kind, ScriptEvent::Kind::Key);
  EXPECT_EQ(s.events[0].value, 0x41u);
  EXPECT_EQ(s.events[0].due, 0u);
  // Lines count from 1, and comments and blank lines count too.
  EXPECT_EQ(s.events[0].line, 3);
  EXPECT_EQ(s.events[1].kind, ScriptEvent::Kind::MouseDown);
  EXPECT_EQ(s.events[1].value, 1u);
  EXPECT_EQ(s.events[1].x, 3);
  EXPECT_EQ(s.events[1].y, -4);
  EXPECT_EQ(s.events[1].due, 10u);
  EXPECT_EQ(s.events[2].kind, ScriptEvent::Kind::Close);
  EXPECT_EQ(s.events[2].due, 20u);
  EXPECT_EQ(s.events[3].text, "two  words");
  EXPECT_EQ(s.length, 27u);
  EXPECT_EQ(s.box_answers, (std::vector<int>{7}));
  ASSERT_EQ(s.dialogs.size(), 1u);
  EXPECT_TRUE(s.dialogs[0].any);
  EXPECT_EQ(s.dialogs[0].answer.button, 2);
  EXPECT_TRUE(s.dialogs[0].answer.has_text);
  EXPECT_EQ(s.dialogs[0].answer.text, "typed  text") << "trailing blanks go";
}

TEST(ScriptParse, MalformedLinesAreNamed) {
  // Numbers are checked for range as well as form: char takes neither 0x0 nor 0x100. The last
  // entry fails because command words are case-sensitive, although key names are not, as KeyNames
  // shows.
  const char* bad_lines[] = {
      "wait",          "wait -1",         "wait x",          "wait 1 2",
      "key",           "key sideways a",  "key down up a",   "key nosuchkey",
      "key 0x100",     "key f13",         "key ?",           "char",
      "char ab",       "char 0x100",      "char 0x0",        "mouse move 1",
      "mouse down middle 1 2",            "mouse up left 1 y", "mouse move 1 99999",
      "focus maybe",   "activate",        "close now",       "quit 1",
      "command",       "command 70000",   "box maybe",       "box",
      "dialog 5",      "dialog x 1",      "dialog 5 yes-ish", "jump",
      "Key a",
  };
  for (const char* line : bad_lines) {
    sys::headless::Script s;
    int bad = 0;
    // The bad line comes fourth, after a comment, a blank line and a good command. A parser that
    // counted only commands would report 2.
    EXPECT_FALSE(sys::headless::parse_script(std::string("# one\n\nkey a\n") + line + "\nkey b\n",
                                             &s, &bad))
        << line;
    EXPECT_EQ(bad, 4) << line;
  }
}

TEST(ScriptParse, KeyNames) {
  // A single character names its key, so "7" is 0x37 and "0" is 0x30, while a longer run of digits
  // is a number: "65" is 65. The answer 0 means that there is no such key, which also covers 256,
  // a value too large for one byte.
  const std::pair<const char*, u32> cases[] = {
      {"a", 0x41},       {"Z", 0x5A},      {"7", 0x37},      {"0", 0x30},
      {"0x41", 0x41},    {"65", 65},       {"f1", 0x70},     {"F12", 0x7B},
      {"numpad0", 0x60}, {"numpad9", 0x69}, {"shift", 0x10}, {"ctrl", 0x11},
      {"alt", 0x12},     {"space", 0x20},  {"enter", 0x0D},  {"escape", 0x1B},
      {"delete", 0x2E},  {"tab", 0x09},    {"back", 0x08},   {"left", 0x25},
      {"right", 0x27},   {"up", 0x26},     {"down", 0x28},   {"prior", 0x21},
      {"next", 0x22},    {"home", 0x24},   {"end", 0x23},    {"insert", 0x2D},
      {"Enter", 0x0D},   {"f13", 0},       {"f0x1", 0},      {"numpad", 0},
      {"256", 0},        {"0", 0x30},      {"-", 0},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(sys::headless::parse_key(name), key) << name;
}

TEST(ScriptRun, MalformedScriptEndsTheRunWithCodeThree) {
  TempDir dir("bad");
  fs::path trace = dir.path() / "trace.txt";
  WriteFile(dir.path() / "script.txt", "key a\nkey down nothing\n");
  // The block runs in a child process, so its environment changes and its start of the platform do
  // not reach the later tests. The trace is a file, which lets the parent read what the child
  // wrote. Should init return, exit(0) makes the expected code 3 fail.
  EXPECT_EXIT(
      {
        setenv("TQVM_DISPLAY", "headless", 1);
        setenv("TQVM_SCRIPT", (dir.path() / "script.txt").c_str(), 1);
        setenv("TQVM_TRACE", trace.c_str(), 1);
        sys::init();
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadLines(trace), (std::vector<std::string>{"script: bad line 2"}));
}

TEST(ScriptRun, UnreadableScriptEndsTheRunWithCodeThree) {
  // The directory exists but none.txt is never written, so only the reading of the script can
  // fail. Its trace line differs from that of a malformed script, though the exit code is the
  // same.
  TempDir dir("missing");
  fs::path trace = dir.path() / "trace.txt";
  EXPECT_EXIT(
      {
        setenv("TQVM_DISPLAY", "headless", 1);
        setenv("TQVM_SCRIPT", (dir.path() / "none.txt").c_str(), 1);
        setenv("TQVM_TRACE", trace.c_str(), 1);
        sys::init();
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadLines(trace),
            (std::vector<std::string>{"script: cannot read " + (dir.path() / "none.txt").string()}));
}

TEST(ScriptRun, WithoutAScriptNothingHappensUntilTheIdleClose) {
  unsetenv("TQVM_SCRIPT");
  setenv("TQVM_DISPLAY", "headless", 1);
  unsetenv("TQVM_TRACE");
  ASSERT_TRUE(sys::init());
  EXPECT_FALSE(sys::tracing());
  sys::Message m;
  EXPECT_FALSE(sys::peek_message(&m));
  // With no input to come, the wait runs on until the back end asks for a close by itself. The
  // exact 10000 below can be expected because this clock moves with the idle passes and not with
  // real time.
  ASSERT_TRUE(sys::wait_message(&m));
  EXPECT_EQ(m.message, msg::SysCommand);
  EXPECT_EQ(sys::millis(), 10000u);
}

TEST(ScriptRun, CommandsBecomeTheirMessages) {
  // The wait of 5 lets the messages of the window's creation, the first four expected entries,
  // come out before any scripted line.
  Headless run(
      "wait 5\nfocus off\nfocus on\nactivate off\nactivate on\ncommand 77\nclose\nquit\n");
  Drain(run);
  // The single close line accounts for three entries: the SysCommand, the Close that follows from
  // it, and the Destroy.
  EXPECT_EQ(Recorded(), (std::vector<Seen>{{msg::Create, 0, 0},
                                           {msg::SetFocus, 0, 0},
                                           {msg::ActivateApp, 1, 0},
                                           {msg::Paint, 0, 0},
                                           {msg::KillFocus, 0, 0},
                                           {msg::SetFocus, 0, 0},
                                           {msg::ActivateApp, 0, 0},
                                           {msg::ActivateApp, 1, 0},
                                           {msg::Command, 77, 0},
                                           {msg::SysCommand, sys::syscmd::Close, 0},
                                           {msg::Close, 0, 0},
                                           {msg::Destroy, 0, 0},
                                           {msg::Quit, 0, 0}}));
}

TEST(ScriptRun, MouseLinesCarryClientPointsAndMoveTheCursor) {
  Headless run("wait 5\nmouse move 10 20\nkey down shift\nmouse down left 30 40\n"
               "mouse down right 31 41\nmouse up left 32 42\nkey up shift\n",
               false);
  ASSERT_TRUE(sys::register_window_class("Offset", RecordingProc));
  // The window sits at (100, 50) so that client and screen coordinates differ. Messages must carry
  // the script's own numbers, while the cursor ends at 100 + 32 and 50 + 42.
  sys::Window w = sys::create_window("Offset", "", 100, 50, 640, 480, false);
  for (int i = 0; i < 20; ++i) run.PumpOne();
  // The first value adds up what is held: 1 for left, 2 for right, 4 for shift. Both buttons with
  // shift make 0x7, and the release of the left one leaves 0x6, so a button going up is no longer
  // counted. The button lines also move the cursor but send no MouseMove of their own.
  EXPECT_EQ(Headless::Only({msg::MouseMove, msg::LButtonDown, msg::RButtonDown, msg::LButtonUp}),
            (std::vector<Seen>{{msg::MouseMove, 0, sys::make_point_param(10, 20)},
                               {msg::LButtonDown, 0x5, sys::make_point_param(30, 40)},
                               {msg::RButtonDown, 0x7, sys::make_point_param(31, 41)},
                               {msg::LButtonUp, 0x6, sys::make_point_param(32, 42)}}));
  int x = 0, y = 0;
  ASSERT_TRUE(sys::cursor_pos(&x, &y));
  EXPECT_EQ(x, 132);
  EXPECT_EQ(y, 92);
  (void)w;
}

TEST(ScriptRun, BoxesTakeTheScriptedAnswersThenTheirFirstButton) {
  // Answers are used up in order, one for each box. They are not checked against the buttons
  // shown: the second box has only an OK button and still returns 5.
  Headless run("box no\nbox 5\nbox retry\n", false);
  EXPECT_EQ(sys::message_box(nullptr, "two\nlines \"quoted\" C:\\x", "Cap", sys::mb::YesNo |
                                                                             sys::mb::IconQuestion),
            sys::id::No);
  EXPECT_EQ(sys::message_box(nullptr, "b", "c", sys::mb::Ok), 5);
  EXPECT_EQ(sys::message_box(nullptr, "b", "c", sys::mb::Ok), sys::id::Retry);
  const std::pair<u32, int> defaults[] = {
      {sys::mb::Ok, sys::id::Ok},           {sys::mb::OkCancel, sys::id::Ok},
      {sys::mb::AbortRetryIgnore, sys::id::Abort}, {sys::mb::YesNoCancel, sys::id::Yes},
      {sys::mb::YesNo, sys::id::Yes},       {sys::mb::RetryCancel, sys::id::Retry},
  };
  // The icon bits are added to show that they do not disturb the choice of the first button.
  for (const auto& [flags, answer] : defaults)
    EXPECT_EQ(sys::message_box(nullptr, "t", "c", flags | sys::mb::IconError), answer) << flags;
  std::vector<std::string> lines = run.TraceLines();
  // Three scripted answers and six defaults, one trace line for each box.
  ASSERT_EQ(lines.size(), 9u);
  // The line break, quotes and backslash are escaped, so a box always fills one trace line. The
  // flags are 0x4 for YesNo plus 0x20 for the question icon.
  EXPECT_EQ(lines[0],
            "box caption=\"Cap\" text=\"two\\nlines \\\"quoted\\\" C:\\\\x\" flags=0x24 answer=7");
  EXPECT_EQ(lines[1], "box caption=\"c\" text=\"b\" flags=0x0 answer=5");
  // Index 6 is the fourth default: YesNoCancel, 0x3, with the error icon, 0x10, answered by Yes.
  EXPECT_EQ(lines[6], "box caption=\"c\" text=\"t\" flags=0x13 answer=6");
}

TEST(ScriptRun, DialogsTakeTheFirstMatchingAnswerElseTheFallback) {
  // Each answer is used once. The question for 200 skips the first line and takes the wildcard;
  // the first two for 100 take the first line and then the third, since 0x64 is 100. After that
  // nothing is left, and both remaining questions get the fallback.
  Headless run("dialog 100 2\ndialog * cancel typed text\ndialog 0x64 ok\n", false);
  struct Ask {
    int id;
    int button;
    bool has_text;
    const char* text;
  };
  const Ask asks[] = {{200, 2, true, "typed text"}, {100, 2, false, ""}, {100, 1, false, ""},
                      {100, 9, false, ""},          {200, 9, false, ""}};
  for (const Ask& a : asks) {
    // The fallback 9 appears nowhere in the script, so it cannot be mistaken for a scripted
    // button.
    sys::DialogAnswer answer = sys::next_dialog_answer(a.id, 9);
    EXPECT_EQ(answer.button, a.button) << a.id;
    EXPECT_EQ(answer.has_text, a.has_text) << a.id;
    EXPECT_EQ(answer.text, a.text) << a.id;
  }
  EXPECT_EQ(run.TraceLines(), (std::vector<std::string>{
                                  "dialog id=200 button=2 text=\"typed text\"",
                                  "dialog id=100 button=2",
                                  "dialog id=100 button=1",
                                  "dialog id=100 button=9",
                                  "dialog id=200 button=9",
                              }));
}

TEST(ScriptRun, ClipboardAndScreenSaver) {
  Headless run("", false);
  // Emptying fails until the clipboard has been opened; the same call succeeds two lines down.
  EXPECT_FALSE(sys::clipboard_empty()) << "not open";
  EXPECT_TRUE(sys::clipboard_open());
  EXPECT_TRUE(sys::clipboard_empty());
  EXPECT_TRUE(sys::clipboard_set_text("Report \"x\"\nline"));
  sys::clipboard_close();
  // Only the setting of text is traced; opening, emptying and closing leave no line.
  EXPECT_EQ(run.TraceLines(),
            (std::vector<std::string>{"clipboard text=\"Report \\\"x\\\"\\nline\""}));
  EXPECT_TRUE(sys::screen_saver_active());
  sys::set_screen_saver_active(false);
  EXPECT_FALSE(sys::screen_saver_active());
}

TEST(Trace, LinesOfAnyLengthEachFlushedAtOnce) {
  Headless run("", false);
  // Long enough to show a cut if lines were formatted into a short fixed buffer.
  std::string longText(3000, 'x');
  sys::trace("short %d", 1);
  sys::trace("%s", longText.c_str());
  // The file is read while the run is still alive, so both lines must already have been written
  // out.
  EXPECT_EQ(run.TraceLines(), (std::vector<std::string>{"short 1", longText}));
  // A new start begins a new trace.
  Headless again("", false);
  sys::trace("again");
  EXPECT_EQ(again.TraceLines(), (std::vector<std::string>{"again"}));
}

}  // namespace
