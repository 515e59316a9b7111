// Waiting for a message with a deadline, on the headless back end's virtual clock.
#include "headless_fixture.h"

#include <string>

namespace {

using namespace platform_test;

constexpr u32 kUser = 0x0400;

struct WaitCase {
  const char* name;
  const char* script;
  void (*before)();  // what happens before the wait; may be null
  // A time on the clock, not a length: after a sleep to 50, a deadline of 40 has already passed
  // and the clock stays at 50.
  u32 deadline;
  bool waiting;      // the wait's answer
  u32 at;            // the clock after it
  friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

void PostOne() { sys::post_message(nullptr, kUser, 0, 0); }
// Moves the clock to 50, past both the deadline of 40 and the script line at 25 in its row.
void SleepPastTheDeadline() { sys::sleep_ms(50); }

class WaitUntil : public ::testing::TestWithParam<WaitCase> {};

// The virtual clock makes exact times testable: a wait moves it to the message or the deadline,
// whichever comes first, and a message due at the deadline itself still counts.
TEST_P(WaitUntil, EndsAtTheFirstMessageOrTheDeadline) {
  const WaitCase& c = GetParam();
  Headless run(c.script, false);
  // Has to follow the start of the run, since the post and the sleep act on that run's queue and
  // clock.
  if (c.before) c.before();
  EXPECT_EQ(sys::wait_message_until(c.deadline), c.waiting);
  EXPECT_EQ(sys::millis(), c.at);
}

const WaitCase kWaits[] = {
    {"NothingComesSoItWaitsToTheDeadline", "", nullptr, 40, false, 40},
    {"AScriptLineBeforeTheDeadlineEndsItAtTheLinesTime", "wait 25\ncommand 7\n", nullptr, 40,
     true, 25},
    {"AScriptLineAtTheDeadlineIsSeen", "wait 40\ncommand 7\n", nullptr, 40, true, 40},
    {"AScriptLineAfterTheDeadlineWaitsForTheNextWait", "wait 41\ncommand 7\n", nullptr, 40,
     false, 40},
    {"AQueuedMessageEndsItAtOnce", "wait 25\ncommand 7\n", PostOne, 40, true, 0},
    {"APassedDeadlineEndsItAtOnce", "wait 25\ncommand 7\n", SleepPastTheDeadline, 40, false, 50},
    // The first idle step closes the main window 10000 ms after the script's end.
    {"TheIdleEndIsAMessage", "", nullptr, 20000, true, 10000},
};

INSTANTIATE_TEST_SUITE_P(Table, WaitUntil, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

// The command is due at 41, so the wait to 40 ends without it and the next, to 50, stops at 41.
// Waiting again answers at once, as the message stays queued until peek_message removes it.
TEST(WaitUntil, TakesNothingAndTheNextWaitGoesOn) {
  Headless run("wait 41\ncommand 7\n", false);
  EXPECT_FALSE(sys::wait_message_until(40));
  EXPECT_TRUE(sys::wait_message_until(50));
  EXPECT_EQ(sys::millis(), 41u);
  EXPECT_TRUE(sys::wait_message_until(50)) << "still waiting: the wait took nothing";
  EXPECT_EQ(sys::millis(), 41u);
  sys::Message m;
  ASSERT_TRUE(sys::peek_message(&m));
  EXPECT_EQ(m.message, sys::msg::Command);
  EXPECT_EQ(m.wparam, 7u);
}

// A paint comes from an invalid area, not from a posted message, yet it must end the wait without
// moving the clock.
TEST(WaitUntil, APaintThatIsDueIsAMessage) {
  Headless run("");
  // Handles at most ten start-up messages and stops early when none is left; a leftover one would
  // end the wait below in the paint's place.
  for (int i = 0; i < 10 && run.PumpOne();) ++i;
  const u32 now = sys::millis();
  sys::invalidate_rect(run.window(), nullptr);
  EXPECT_TRUE(sys::wait_message_until(now + 40));
  EXPECT_EQ(sys::millis(), now);
  // Once the paint is handled nothing is due, so the same wait now runs to its deadline.
  run.PumpOne();
  EXPECT_FALSE(sys::wait_message_until(now + 40)) << "validated by the paint";
}

}  // namespace
