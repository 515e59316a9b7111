// Windows, the message queue and its paints, the default procedure and the virtual
// clock, driven through the headless back end.
#include "headless_fixture.h"

#include "platform/backend.h"

namespace {

using namespace platform_test;

// The number of the messages the tests post themselves; kUser + 1 is used where two must be told
// apart.
constexpr u32 kUser = 0x0400;

// Pumps until nothing is left, but 100 times at most. A window that never validated its paint
// would otherwise be painted again and again, and the test would hang.
void Drain(Headless& run) {
  for (int i = 0; i < 100 && run.PumpOne();) ++i;
}

TEST(Windows, CreateIsSentAndShowingQueuesFocusActivationThenOnePaint) {
  Headless run("");
  // Nothing has been pumped yet, so the one entry must have been recorded while the window was
  // being created.
  ASSERT_EQ(Recorded().size(), 1u);
  EXPECT_EQ(Recorded()[0].message, sys::msg::Create) << "sent inside create_window";
  // The record keeps growing, so a test empties it before the part it wants to compare in full.
  Recorded().clear();
  Drain(run);
  EXPECT_EQ(Recorded(), (std::vector<Seen>{{sys::msg::SetFocus, 0, 0},
                                           {sys::msg::ActivateApp, 1, 0},
                                           {sys::msg::Paint, 0, 0}}));
  EXPECT_TRUE(sys::is_foreground(run.window()));
  // The paint has been handled and the region is gone with it; were it still there, another paint
  // would follow.
  EXPECT_FALSE(sys::has_update_region(run.window()));
}

TEST(Windows, PaintComesOnlyWhenNothingElseWaitsAndUntilValidated) {
  Headless run("");
  Drain(run);
  Recorded().clear();
  // The region is made invalid before the two posts, yet its paint has to come after both: a paint
  // is not queued in turn but made when the queue is empty.
  sys::invalidate_rect(run.window(), nullptr);
  sys::post_message(run.window(), kUser, 1, 2);
  sys::post_message(run.window(), kUser + 1, 3, 4);
  EXPECT_TRUE(sys::has_update_region(run.window()));
  Drain(run);
  EXPECT_EQ(Recorded(), (std::vector<Seen>{{kUser, 1, 2}, {kUser + 1, 3, 4}, {sys::msg::Paint, 0, 0}}));

  // A validated region makes no paint.
  Recorded().clear();
  sys::invalidate_rect(run.window(), nullptr);
  sys::validate_rect(run.window(), nullptr);
  Drain(run);
  EXPECT_TRUE(Recorded().empty());

  // A procedure that leaves paints to the default gets exactly one.
  ASSERT_TRUE(sys::register_window_class("Plain", sys::default_window_proc));
  sys::Window plain = sys::create_window("Plain", "", 0, 0, 10, 10, false);
  // Showing this window brings other messages as well, and some may go to the first window, so the
  // loop below counts only paints meant for this one.
  sys::show_window(plain, sys::Show::Show);
  int paints = 0;
  sys::Message m;
  // Ten polls are more than one paint needs. A default procedure that did not validate the region
  // would be given a paint on each empty poll, and the count would rise above 1.
  for (int i = 0; i < 10; ++i)
    if (sys::peek_message(&m)) {
      paints += m.message == sys::msg::Paint && m.window == plain;
      sys::dispatch_message(m);
    }
  EXPECT_EQ(paints, 1);
}

// An invalid region of a window that cannot be seen is kept but makes no paint. The test goes
// through this twice, minimized and then hidden, and checks each time what show_window returns:
// whether the window was visible before the call.
TEST(Windows, MinimizedAndHiddenWindowsWaitWithTheirPaint) {
  Headless run("");
  Drain(run);
  EXPECT_TRUE(sys::show_window(run.window(), sys::Show::Minimize)) << "was visible";
  EXPECT_TRUE(sys::is_minimized(run.window()));
  EXPECT_FALSE(sys::is_foreground(run.window()));
  // Drops whatever minimizing itself recorded, so that the empty record below speaks of the paint
  // alone.
  Recorded().clear();
  sys::invalidate_rect(run.window(), nullptr);
  Drain(run);
  EXPECT_TRUE(Recorded().empty());
  sys::show_window(run.window(), sys::Show::Restore);
  EXPECT_FALSE(sys::is_minimized(run.window()));
  // The region was not made invalid again, so this paint is the one held back. It is also the sole
  // entry: restoring adds neither focus nor activation.
  Drain(run);
  EXPECT_EQ(Recorded(), (std::vector<Seen>{{sys::msg::Paint, 0, 0}}));

  Recorded().clear();
  EXPECT_TRUE(sys::show_window(run.window(), sys::Show::Hide));
  sys::invalidate_rect(run.window(), nullptr);
  Drain(run);
  EXPECT_TRUE(Recorded().empty());
  EXPECT_FALSE(sys::show_window(run.window(), sys::Show::Show)) << "was hidden";
  Drain(run);
  EXPECT_EQ(Recorded(), (std::vector<Seen>{{sys::msg::Paint, 0, 0}}));
}

TEST(Windows, LookupGeometryAndRefusedCreation) {
  Headless run("", false);
  ASSERT_TRUE(sys::register_window_class("MainClass", RecordingProc));
  sys::Window w = sys::create_window("mainclass", "T", 100, 50, 640, 480, true);
  ASSERT_NE(w, nullptr) << "class names ignore case";
  EXPECT_EQ(sys::find_window("MAINCLASS"), w);
  EXPECT_EQ(sys::find_window("Other"), nullptr);
  EXPECT_EQ(sys::detail::main_window(), w);
  int width = 0, height = 0, x = 7, y = 9;
  ASSERT_TRUE(sys::client_size(w, &width, &height));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  // The point is changed in place, from client to screen. The window has no border or title to
  // add, so its position is the whole offset: 100 + 7 = 107 and 50 + 9 = 59.
  ASSERT_TRUE(sys::client_to_screen(w, &x, &y));
  EXPECT_EQ(x, 107);
  EXPECT_EQ(y, 59);

  EXPECT_EQ(sys::create_window("NoSuchClass", "", 0, 0, 1, 1, false), nullptr);
  // A procedure that answers Create with -1 refuses the window. The caller gets null, and the
  // half-made window must not be left where find_window could see it.
  ASSERT_TRUE(sys::register_window_class(
      "Refuses", [](sys::Window, u32 m, sys::uptr, sys::iptr) -> sys::iptr {
        return m == sys::msg::Create ? -1 : 0;
      }));
  EXPECT_EQ(sys::create_window("Refuses", "", 0, 0, 1, 1, false), nullptr);
  EXPECT_EQ(sys::find_window("Refuses"), nullptr);

  // The handle is used after this only to ask about it: it counts as no window, and client_size
  // fails instead of giving the old size.
  sys::destroy_window(w);
  EXPECT_FALSE(sys::is_window(w));
  EXPECT_EQ(sys::detail::main_window(), nullptr);
  EXPECT_FALSE(sys::client_size(w, &width, &height));
  // Nothing was pumped in this test, so Destroy was sent from inside destroy_window.
  EXPECT_EQ(Recorded().back().message, sys::msg::Destroy);
}

TEST(Windows, SystemCloseBecomesCloseThenDestroyAndDropsTheQueue) {
  Headless run("");
  Drain(run);
  Recorded().clear();
  // Left waiting on purpose: it must never reach the window, which is destroyed while the message
  // is still in the queue.
  sys::post_message(run.window(), kUser, 0, 0);
  // Sending does not go through the queue, so the whole chain from the system command over Close
  // to Destroy has run by the time this returns.
  sys::send_message(run.window(), sys::msg::SysCommand, sys::syscmd::Close, 0);
  EXPECT_FALSE(sys::is_window(run.window()));
  EXPECT_EQ(Recorded(), (std::vector<Seen>{{sys::msg::SysCommand, sys::syscmd::Close, 0},
                                           {sys::msg::Close, 0, 0},
                                           {sys::msg::Destroy, 0, 0}}));
  sys::Message m;
  EXPECT_FALSE(sys::peek_message(&m)) << "messages of a destroyed window go with it";
  sys::post_message(run.window(), kUser, 0, 0);
  EXPECT_FALSE(sys::peek_message(&m)) << "nor can new ones be posted to it";
}

TEST(Queue, WaitReturnsEverythingBeforeTheQuitThenFalse) {
  Headless run("");
  Drain(run);
  sys::post_message(run.window(), kUser, 0, 0);
  sys::post_quit_message(7);
  sys::Message m;
  EXPECT_TRUE(sys::wait_message(&m));
  EXPECT_EQ(m.message, kUser);
  // False means quit, but the message is filled in all the same: the exit code 7 is in wparam, and
  // there is no window.
  EXPECT_FALSE(sys::wait_message(&m));
  EXPECT_EQ(m.message, sys::msg::Quit);
  EXPECT_EQ(m.wparam, 7u);
  EXPECT_EQ(m.window, nullptr);
  // A loop may dispatch before it looks at the result of the wait, so a message without a window
  // has to be accepted and gives 0.
  EXPECT_EQ(sys::dispatch_message(m), 0);
}

TEST(Queue, RemoveMessagesTakesOnlyTheRangeOfTheWindow) {
  Headless run("");
  Drain(run);
  // A second window of the same class, to show that the removal goes by window and not by class or
  // procedure.
  sys::Window other = sys::create_window("PlatformTest", "", 0, 0, 1, 1, false);
  sys::post_message(run.window(), sys::msg::KeyDown, 0x41, 0);
  sys::post_message(run.window(), sys::msg::MouseMove, 0, 0);
  sys::post_message(other, sys::msg::KeyUp, 0x41, 0);
  sys::post_message(run.window(), sys::msg::Char, 0x61, 0);
  sys::post_message(run.window(), sys::msg::Command, 5, 0);
  // KeyDown and Char of the first window fall in the range and go. MouseMove and Command lie
  // outside it, and KeyUp belongs to the other window, so these three stay in the order they were
  // posted.
  sys::remove_messages(run.window(), sys::msg::KeyFirst, sys::msg::KeyLast);
  std::vector<std::pair<sys::Window, u32>> left;
  sys::Message m;
  while (sys::peek_message(&m)) left.push_back({m.window, m.message});
  EXPECT_EQ(left, (std::vector<std::pair<sys::Window, u32>>{{run.window(), sys::msg::MouseMove},
                                                            {other, sys::msg::KeyUp},
                                                            {run.window(), sys::msg::Command}}));
}

TEST(Clock, IdlePollsStepWaitsJumpAndSleepsAdvance) {
  // The script is timed by the virtual clock, so the test takes no real 250 ms and its times are
  // exact.
  Headless run("wait 250\ncommand 5\n", false);
  EXPECT_EQ(sys::millis(), 0u);
  sys::Message m;
  EXPECT_FALSE(sys::peek_message(&m));
  // A poll that finds nothing moves the clock by 1 ms, so a program that only polls still gets to
  // the next line of its script.
  EXPECT_EQ(sys::millis(), 1u);
  ASSERT_TRUE(sys::wait_message(&m));
  EXPECT_EQ(m.message, sys::msg::Command);
  EXPECT_EQ(m.wparam, 5u);
  // The wait jumps straight to the time the command is due. The 250 count from the start, not from
  // the poll before: the clock reads 250, not 251.
  EXPECT_EQ(sys::millis(), 250u);
  sys::sleep_ms(10);
  EXPECT_EQ(sys::millis(), 260u);
  EXPECT_EQ(sys::performance_frequency(), 1000000);
  // Both clocks are one: 260 ms at 1000000 counts a second are 260000 counts.
  EXPECT_EQ(sys::performance_counter(), 260000);
}

// A program that never ends on its own: closed, then quit, then given up.
TEST(Clock, AnIdleProgramIsClosedThenQuitThenGivenUp) {
  TempDir dir("idle");
  fs::path trace = dir.path() / "trace.txt";
  WriteFile(dir.path() / "script.txt", "wait 300\ncommand 1\n");
  // The statement runs in a child process, since it ends by exiting. The variables and the state
  // it sets do not reach the other tests, and the parent learns what happened from the exit code
  // and the trace file.
  EXPECT_EXIT(
      {
        setenv("TQVM_DISPLAY", "headless", 1);
        setenv("TQVM_SCRIPT", (dir.path() / "script.txt").c_str(), 1);
        setenv("TQVM_TRACE", trace.c_str(), 1);
        sys::init();
        sys::register_window_class("Stubborn",
                                   [](sys::Window, u32 m, sys::uptr w, sys::iptr) -> sys::iptr {
                                     // Close requests and commands are traced but answered with 0
                                     // and not passed to the default procedure, so the window is
                                     // never destroyed.
                                     if (m == sys::msg::SysCommand || m == sys::msg::Command)
                                       sys::trace("got 0x%x 0x%lx at %u", m,
                                                  static_cast<unsigned long>(w), sys::millis());
                                     return 0;
                                   });
        sys::create_window("Stubborn", "", 0, 0, 1, 1, false);
        sys::Message m;
        for (;;) {
          // The quit is noted and then ignored: the loop goes round again, which leaves the back
          // end no way to end the program but its own exit.
          if (!sys::wait_message(&m)) sys::trace("quit at %u", sys::millis());
          sys::dispatch_message(m);
        }
      },
      ::testing::ExitedWithCode(3), "");
  // Each step comes 10000 ms after the last thing that happened: the command at 300, the close at
  // 10300, the quit at 20300. Then the run is given up with exit code 3.
  EXPECT_EQ(ReadLines(trace), (std::vector<std::string>{
                                  "got 0x111 0x1 at 300",
                                  "headless: close",
                                  "got 0x112 0xf060 at 10300",
                                  "headless: quit",
                                  "quit at 20300",
                                  "headless: gave up",
                              }));
}

TEST(Cursor, DisplayCounterStartsAtZero) {
  Headless run("", false);
  // The call returns the counter after its change, and the counter is not held at 0 or -1: two
  // hides need two shows to get back to 0, and one more show gives 1.
  EXPECT_EQ(sys::show_cursor(false), -1);
  EXPECT_EQ(sys::show_cursor(false), -2);
  EXPECT_EQ(sys::show_cursor(true), -1);
  EXPECT_EQ(sys::show_cursor(true), 0);
  EXPECT_EQ(sys::show_cursor(true), 1);
}

TEST(Init, StartsAgainFromNothing) {
  sys::Window old;
  {
    // The inner block ends this run before the next one begins. Its message and its pressed key
    // are left unread on purpose, to see whether either comes through.
    Headless first("");
    old = first.window();
    sys::post_message(old, kUser, 0, 0);
    sys::detail::push_input(sys::msg::KeyDown, 0x41, 1);
  }
  Headless second("", false);
  EXPECT_FALSE(sys::is_window(old));
  EXPECT_EQ(sys::find_window("PlatformTest"), nullptr);
  // The name was registered in the first run, so null here shows that the table of classes was
  // emptied along with the windows.
  EXPECT_EQ(sys::create_window("PlatformTest", "", 0, 0, 1, 1, false), nullptr)
      << "classes start empty";
  EXPECT_EQ(sys::async_key_state(0x41), 0);
  sys::Message m;
  EXPECT_FALSE(sys::peek_message(&m));
  // The clock began at 0 again, and the one empty poll above moved it to 1.
  EXPECT_EQ(sys::millis(), 1u);
}

}  // namespace
