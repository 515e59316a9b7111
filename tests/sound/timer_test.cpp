// The frame-pacing thread: built and run here, never started by the program.
#include "sound/sound_fixture.h"

namespace {

TEST(TimerThread, FrameTickSleepsTheRestOfThePeriodThenTicksTheTarget) {
  report_test::GameRun run;
  ASSERT_TRUE(run.Start("", sound_test::kLibrary));
  sys::MessageQueue* target = sys::queue_create();
  TimerThread timer(50, true, target);
  timer.Post(1042, 0, 0);  // base time: now (0 ms)
  sys::sleep_ms(10);
  timer.Post(1043, 0, 0);  // a frame 10 ms later
  // elapsed 10, average (0 + 10) / 2 = 5, estimate 10 + (5 - 10) / 2 = 8: 48 - 8 = 40.
  timer.Post(1043, 0, 0);  // stamped at 10 ms as well
  // elapsed 10, average (5 + 10) / 2 = 7, estimate 10 + (7 - 10) / 2 = 9: 48 - 9 = 39.
  timer.Post(sys::msg::Quit, 0, 0);
  const u32 before = sys::millis();
  EXPECT_EQ(timer.Run(), 1u);
  EXPECT_EQ(sys::millis() - before, 79u);
  EXPECT_EQ(sys::queue_length(target), 2);
  sys::ThreadMessage m;
  ASSERT_TRUE(sys::queue_take(target, &m));
  EXPECT_EQ(m.message, 1047u);
  sys::queue_destroy(target);
}

TEST(TimerThread, QuitWaitingEndsTheLoopAtTheTick) {
  report_test::GameRun run;
  ASSERT_TRUE(run.Start("", sound_test::kLibrary));
  sys::MessageQueue* target = sys::queue_create();
  TimerThread timer(50, false, target);
  timer.Post(1042, 0, 0);
  timer.Post(1043, 0, 0);
  timer.Post(1026, 0, 0);
  const u32 before = sys::millis();
  EXPECT_EQ(timer.Run(), 0u);
  EXPECT_EQ(sys::millis(), before);  // no pacing: no sleep
  EXPECT_EQ(sys::queue_length(target), 0);
  sys::queue_destroy(target);
}

}  // namespace
