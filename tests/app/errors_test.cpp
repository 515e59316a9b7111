// Fatal errors, warnings, the assertion report and the logs, seen from outside: the
// boxes and clipboard writes in the trace and the lines in the log files.
#include <gtest/gtest.h>

#include <string>

#include "app/app_local.h"
#include "app/errors_fixture.h"
#include "data/data.h"

namespace {

using report_test::Box;
using report_test::GameRun;
namespace fs = std::filesystem;

// The owned and task-modal values of one kind differ only by 0x2000, and the error and warning
// values only by 0x10 against 0x30. Comparing the whole value therefore checks the kind of box and
// its modality at once.
constexpr long long kErrorOwned = 0x10010;
constexpr long long kErrorTaskModal = 0x12010;
constexpr long long kWarningOwned = 0x10030;
constexpr long long kWarningTaskModal = 0x12030;

// ---------------------------------------------------------------------------
// Logs

enum class LogKind { Message, Resupply };

// One call of a log function and the line it must leave. `source` is the path as the caller passes
// it, `expected` is the whole line with its line end, and PrintTo makes a failing case print its
// name instead of the raw bytes of the struct.
struct LogCase {
  const char* name;
  LogKind kind;
  const char* source;
  int line;
  const char* text;
  const char* file;
  const char* expected;
  friend void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }
};

class LogLines : public ::testing::TestWithParam<LogCase> {};

// Each case logs twice into a new installation, so the file must hold the expected line exactly
// twice. A log that truncated the file or left out the line end would fail here.
TEST_P(LogLines, AppendOneLinePerCall) {
  const LogCase& c = GetParam();
  GameRun run;
  ASSERT_TRUE(run.Start());
  // The logs are written through the log volume, which exists only after the data folders are
  // registered. The destructor of GameRun releases them and restores the current folder.
  ASSERT_TRUE(run.OpenDataFolders());
  for (int i = 0; i < 2; ++i) {
    if (c.kind == LogKind::Message)
      Log_Message(c.text, c.source, c.line);
    else
      Log_ResupplyMessage(c.text, c.source, c.line);
  }
  std::string line = c.expected;
  EXPECT_EQ(tqvm_test::ReadFile(run.game() / "Temp" / c.file), line + line);
}

const LogCase kLogCases[] = {
    {"MessageWithVersion", LogKind::Message, "Tools/wApplication.cpp", 42, "boom",
     "GenericMessage.txt", "File: wApplication [.cpp] Line: 42 VER: 1.0.0.1: boom\n"},
    {"BackslashFolders", LogKind::Message, "C:\\src\\sim\\Soldier.h", 7, "x", "GenericMessage.txt",
     "File: Soldier [.h] Line: 7 VER: 1.0.0.1: x\n"},
    {"NoExtension", LogKind::Message, "Tools/wApplication", 88, "y", "GenericMessage.txt",
     "File: wApplication [] Line: 88 VER: 1.0.0.1: y\n"},
    {"LastDotStartsTheExtension", LogKind::Message, "a.b/name.tar.gz", 1, "z", "GenericMessage.txt",
     "File: name.tar [.gz] Line: 1 VER: 1.0.0.1: z\n"},
    {"ResupplyWithoutVersion", LogKind::Resupply, "Sim/Resupply.cpp", 310, "no path",
     "ResupplyMessage.txt", "File: Resupply [.cpp] Line: 310: no path\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, LogLines, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Logs, DeletingTheMessageLogLeavesTheOthers) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.OpenDataFolders());
  Log_Message("first", "a.cpp", 1);
  Log_ResupplyMessage("kept", "b.cpp", 2);
  fs::path temp = run.game() / "Temp";
  ASSERT_TRUE(fs::exists(temp / "GenericMessage.txt"));
  Log_DeleteGenericMessages();
  EXPECT_FALSE(fs::exists(temp / "GenericMessage.txt"));
  EXPECT_TRUE(fs::exists(temp / "ResupplyMessage.txt"));
  // The deleted log is created again by the next message and holds only that line, numbered 3;
  // nothing of "first" comes back.
  Log_Message("again", "a.cpp", 3);
  EXPECT_EQ(tqvm_test::ReadFile(temp / "GenericMessage.txt"),
            "File: a [.cpp] Line: 3 VER: 1.0.0.1: again\n");
}

TEST(Logs, WithoutATempFolderNothingIsWritten) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.OpenDataFolders());
  // The folder goes after the volumes are registered, so the log volume still names a path that no
  // longer exists. All three log calls must return quietly and must not create the folder again.
  fs::remove_all(run.game() / "Temp");
  Log_Message("lost", "a.cpp", 1);
  Log_ResupplyMessage("lost", "a.cpp", 1);
  Log_DeleteGenericMessages();
  EXPECT_FALSE(fs::exists(run.game() / "Temp"));
}

// ---------------------------------------------------------------------------
// Boxes

TEST(Boxes, NothingIsShownOnceAFatalErrorWas) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  Err_Warning("first warning");
  // A warning leaves the flag at 0 once its box is closed, while the fatal error below leaves it
  // at 1, because the program is meant to end there.
  EXPECT_EQ(g_reportBoxUp, 0u);
  Err_Fatal("fatal one");  // the shutdown is held back, so this returns
  EXPECT_EQ(g_fatalErrorShown, 1u);
  EXPECT_EQ(g_reportBoxUp, 1u);
  // From here on each call must be silent. Err_Assert also returns 2, the same result as the
  // Continue button, so its caller carries on.
  Err_Warning("after the fatal error");
  Err_Warn("after the fatal error");
  Err_Fatal("second fatal");
  EXPECT_EQ(Err_Assert("report", "a.cpp", 1, 0), 2);

  std::vector<Box> boxes = run.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "first warning");
  EXPECT_EQ(boxes[0].caption, "Test Error");
  // This test creates no main window, so both boxes carry the task-modal flags.
  EXPECT_EQ(boxes[0].flags, kWarningTaskModal);
  EXPECT_EQ(boxes[1].text, "fatal one");
  EXPECT_EQ(boxes[1].caption, "Test Error");
  EXPECT_EQ(boxes[1].flags, kErrorTaskModal);
  // The assertion must be turned down before its dialog opens, not merely answered at once.
  EXPECT_TRUE(run.TraceLines("dialog ").empty());
}

TEST(Boxes, WarningWithArgFormatsText2067) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  Err_WarnWithArg("Games\\Battles\\Ridge.btl");
  std::vector<Box> boxes = run.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot read Games\\Battles\\Ridge.btl.");
}

struct OwnerCase {
  const char* name;
  bool minimised;
  long long warningFlags;
  long long fatalFlags;
  friend void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }
};

class BoxOwner : public ::testing::TestWithParam<OwnerCase> {};

// A shown main window owns the box, and a minimised one is treated like no window at all, which
// makes the box task modal.
TEST_P(BoxOwner, TaskModalOnlyWithoutAnOwner) {
  const OwnerCase& c = GetParam();
  GameRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(sys::register_window_class("ReportTest", sys::default_window_proc));
  // The error functions take no window argument and find the owner in this global. It is cleared
  // again below, so that later tests in the same process do not see a destroyed window.
  g_mainWindow = sys::create_window("ReportTest", "Report", 0, 0, 640, 480, false);
  ASSERT_NE(g_mainWindow, nullptr);
  sys::show_window(g_mainWindow, c.minimised ? sys::Show::Minimize : sys::Show::Show);
  // The warning has to come first, since nothing is shown after a fatal error.
  Err_Warning("warning");
  Err_Fatal("fatal");
  sys::destroy_window(g_mainWindow);
  g_mainWindow = nullptr;

  std::vector<Box> boxes = run.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].flags, c.warningFlags);
  EXPECT_EQ(boxes[1].flags, c.fatalFlags);
}

const OwnerCase kOwnerCases[] = {
    {"MainWindowShown", false, kWarningOwned, kErrorOwned},
    {"MainWindowMinimised", true, kWarningTaskModal, kErrorTaskModal},
};

INSTANTIATE_TEST_SUITE_P(Table, BoxOwner, ::testing::ValuesIn(kOwnerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoxesDeathTest, FatalErrorEndsTheProgramAfterItsBox) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  // The statement runs in a child process, so clearing the shutdown flag lets the child exit while
  // the parent keeps its own flag at 1. The box reaches the parent through the trace file on disk.
  EXPECT_EXIT(
      {
        g_shutdownStarted = 0;
        Err_Fatal("The end");
      },
      ::testing::ExitedWithCode(0), "");
  std::vector<Box> boxes = run.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The end");
  EXPECT_EQ(boxes[0].caption, "Test Error");
}

// ---------------------------------------------------------------------------
// Assertion report

const char kLongMessage[] =
    "0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    "abcdefghijklmnopqrstuvwxyz";  // 108 characters
// With a character pointer the second argument is a length, so this keeps the first 95 of the 108
// characters, ending at the "m" of the last alphabet. The report is expected to cut its message
// there.
const std::string kCutMessage = std::string(kLongMessage, 95);
const char kHeader[] = "File: wApplication [.cpp] Line: 88 VER: 1.0.0.1";

// `result` is what Err_Assert returns. `quits` says whether the fatal-error and box-up flags stay
// at 1 afterwards, and `copies` whether exactly one clipboard write is traced.
struct ReportCase {
  const char* name;
  const char* answer;  // the button the script presses
  bool replaying;
  int result;
  bool quits;
  bool copies;
  friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
};

class Report : public ::testing::TestWithParam<ReportCase> {};

TEST_P(Report, EachButtonGivesItsResult) {
  const ReportCase& c = GetParam();
  GameRun run;
  ASSERT_TRUE(run.Start(std::string("dialog 10000 ") + c.answer + "\n"));
  Battle battle{};
  battle.replaying = c.replaying ? 1 : 0;
  Battle* previous = g_battle;
  // A battle on the stack stands in for the running one, so that the replay flag can be set. The
  // old pointer is put back right after the call, before an ASSERT can leave the test with the
  // global pointing at a dead object.
  g_battle = &battle;
  int result = Err_Assert(kLongMessage, "Tools/wApplication.cpp", 88, 1);
  g_battle = previous;

  EXPECT_EQ(result, c.result);
  EXPECT_EQ(g_fatalErrorShown, c.quits ? 1u : 0u);
  EXPECT_EQ(g_reportBoxUp, c.quits ? 1u : 0u);
  std::vector<std::string> clips = run.TraceLines("clipboard ");
  if (c.copies) {
    ASSERT_EQ(clips.size(), 1u);
    // Text 30626 brackets its two values, so this checks that the cut message comes first and the
    // file header second.
    EXPECT_EQ(report_test::Field(clips[0], "text"), "<" + kCutMessage + "> | <" + kHeader + ">");
  } else {
    EXPECT_TRUE(clips.empty());
  }
}

// The results do not follow the order of the button ids: 10001 gives 1, 10002 gives 2, 10003 gives
// 4, 10008 gives 3, and closing the box gives 0. A replay changes nothing for Copy.
const ReportCase kReportCases[] = {
    {"CopyReturnsFourWithoutSaving", "10003", false, 4, false, true},
    {"CopyDuringReplayReturnsFour", "10003", true, 4, false, true},
    {"QuitEndsTheProgram", "10001", false, 1, true, false},
    {"Continue", "10002", false, 2, false, false},
    {"IgnoreAll", "10008", false, 3, false, false},
    {"CloseBox", "0", false, 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(Table, Report, ::testing::ValuesIn(kReportCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportGuards, RefusedWhileAnotherBoxIsUp) {
  GameRun run;
  ASSERT_TRUE(run.Start("dialog 10000 10003\n"));
  // The flag is set by hand to imitate an open box. The script has a Copy answer ready, so a
  // dialog opened by mistake would also leave a clipboard line.
  g_reportBoxUp = 1;
  EXPECT_EQ(Err_Assert("second", "a.cpp", 1, 0), 2);
  EXPECT_TRUE(run.TraceLines("dialog ").empty());
  EXPECT_TRUE(run.TraceLines("clipboard ").empty());
}

TEST(ReportGuards, ClipboardIsEmptiedOnlyForTheFirstCopy) {
  GameRun run;
  // Each dialog uses up one script line, so two reports need two answers.
  ASSERT_TRUE(run.Start("dialog 10000 10003\ndialog 10000 10003\n"));
  EXPECT_EQ(Err_Assert("one", "a.cpp", 1, 0), 4);
  EXPECT_EQ(g_clipboardEmptied, 1u);
  EXPECT_EQ(Err_Assert("two", "b.cpp", 2, 0), 4);
  std::vector<std::string> clips = run.TraceLines("clipboard ");
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(report_test::Field(clips[1], "text"), "<two> | <File: b [.cpp] Line: 2 VER: 1.0.0.1>");
}

TEST(ReportGuards, ReportWithoutItsQuitButtonIsRefused) {
  std::string library = report_test::kLibrary;
  // This must match the control in the library character for character. It includes the trailing
  // comma, so the library is still valid JSON after the erase, and the ASSERT below catches a
  // library text that has changed.
  const std::string quit =
      R"({"id": 10001, "kind": "button", "rect": [64, 96, 116, 112], "text": "Quit", "style": 0},)";
  size_t at = library.find(quit);
  ASSERT_NE(at, std::string::npos);
  library.erase(at, quit.size());
  GameRun run;
  ASSERT_TRUE(run.Start("dialog 10000 10003\n", library.c_str()));
  // -1 lies outside the button results 0 to 4, so a caller can tell a report that failed to open
  // from an answered one. The box-up flag must be back at 0, or later reports would be refused.
  EXPECT_EQ(Err_Assert("report", "a.cpp", 1, 0), -1);
  EXPECT_EQ(g_reportBoxUp, 0u);
  EXPECT_EQ(g_fatalErrorShown, 0u);
  EXPECT_TRUE(run.TraceLines("clipboard ").empty());
}

TEST(Boxes, BeforeTheLibraryIsOpenTheCaptionIsBuiltIn) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  // Start has already loaded the library, so it is released here to get back to the state before
  // loading. The destructor of GameRun releases it a second time.
  Res_FreeLibrary();
  Err_Warning("early");
  std::vector<Box> boxes = run.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Torvane Error");
  EXPECT_EQ(boxes[0].text, "early");
}

// ---------------------------------------------------------------------------
// Version texts and text copies

TEST(Versions, ProgramAndLibraryAsFourNumbers) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  EXPECT_STREQ(App_GetGameVersionText(), "1.0.0.1");
  EXPECT_STREQ(App_GetResourceVersionText(), "2.3.4.5");
}

// The copy belongs to the caller, who releases it with std::free. Changing its first letter must
// not show in the library's own text.
TEST(TextCopies, ResDupStringIsAnOwnCopy) {
  GameRun run;
  ASSERT_TRUE(run.Start());
  char* copy = Res_DupString(30628);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "Test Error");
  EXPECT_NE(copy, Res_GetString(30628));
  copy[0] = 'X';
  EXPECT_STREQ(Res_GetString(30628), "Test Error");
  std::free(copy);
}

}  // namespace
