// Threads: queues posted to from any thread, the peek that takes nothing, auto-reset
// events and bounded waits.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

using sys::u32;

// Three calls read the queue differently: queue_has looks and removes nothing, queue_take removes
// the front message or answers false when there is none, and queue_get answers false for Quit.
TEST(Threads, QueueKeepsOrderAndPeekTakesNothing) {
  sys::MessageQueue* q = sys::queue_create();
  sys::queue_post(q, 1038, 7, 1);
  sys::queue_post(q, 1027, 0, 0);
  sys::queue_post(q, 1041, 0, 0);
  // The range includes both ends and the whole queue is searched: 1027 is found behind 1038. The
  // range 1028 to 1037 lies between the posted numbers and finds nothing.
  EXPECT_TRUE(sys::queue_has(q, 1026, 1027));
  EXPECT_FALSE(sys::queue_has(q, 1028, 1037));
  EXPECT_EQ(sys::queue_length(q), 3);
  sys::ThreadMessage m;
  ASSERT_TRUE(sys::queue_get(q, &m));
  EXPECT_EQ(m.message, 1038u);
  EXPECT_EQ(m.wparam, 7u);
  EXPECT_EQ(m.lparam, 1);
  ASSERT_TRUE(sys::queue_take(q, &m));
  EXPECT_EQ(m.message, 1027u);
  EXPECT_FALSE(sys::queue_has(q, 1026, 1027));
  ASSERT_TRUE(sys::queue_take(q, &m));
  EXPECT_FALSE(sys::queue_take(q, &m));
  sys::queue_post(q, sys::msg::Quit, 0, 0);
  EXPECT_FALSE(sys::queue_get(q, &m));  // the quit ends a loop
  sys::queue_destroy(q);
}

// What one posting thread needs. It lives on the test's stack, so the test has to outlast the
// thread's use of it.
struct Shared {
  sys::MessageQueue* queue;
  sys::Event* done;
  u32 first;
};

u32 PostHundred(void* arg) {
  auto* s = static_cast<Shared*>(arg);
  for (u32 i = 0; i < 100; ++i) sys::queue_post(s->queue, s->first + i, i, 0);
  // Signalled last, after the final use of the queue, so that a waiter may then destroy it.
  sys::event_signal(s->done);
  return 0;
}

TEST(Threads, PostsFromOtherThreadsArriveWholeAndInTheirOrder) {
  sys::MessageQueue* q = sys::queue_create();
  // One event per thread: two signals on a shared auto-reset event could merge into one and leave
  // the second wait to time out.
  sys::Event* doneA = sys::event_create();
  sys::Event* doneB = sys::event_create();
  // The threads post 2000 to 2099 and 3000 to 3099, so a message number below 3000 tells which
  // thread sent it.
  Shared a{q, doneA, 2000}, b{q, doneB, 3000};
  ASSERT_TRUE(sys::thread_start(PostHundred, &a));
  ASSERT_TRUE(sys::thread_start(PostHundred, &b));
  std::vector<u32> fromA, fromB;
  sys::ThreadMessage m;
  for (int i = 0; i < 200; ++i) {  // blocks until each one comes
    ASSERT_TRUE(sys::queue_get(q, &m));
    (m.message < 3000 ? fromA : fromB).push_back(static_cast<u32>(m.wparam));
  }
  ASSERT_TRUE(sys::event_wait(doneA, 5000));
  ASSERT_TRUE(sys::event_wait(doneB, 5000));
  // The two threads may interleave freely; what must hold is that each one's own posts arrive
  // complete and in order.
  std::vector<u32> expected;
  for (u32 i = 0; i < 100; ++i) expected.push_back(i);
  EXPECT_EQ(fromA, expected);
  EXPECT_EQ(fromB, expected);
  sys::event_destroy(doneA);
  sys::event_destroy(doneB);
  sys::queue_destroy(q);
}

// Two signals in a row satisfy a single wait. A wait of 0 only polls, which shows that the first
// one reset the event.
TEST(Threads, EventResetsAfterOneWaitAndWaitsAreBounded) {
  sys::Event* e = sys::event_create();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(sys::event_wait(e, 50));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  sys::event_signal(e);
  sys::event_signal(e);  // a second signal before a wait is the same one
  EXPECT_TRUE(sys::event_wait(e, 0));
  EXPECT_FALSE(sys::event_wait(e, 0));
  sys::event_destroy(e);
}

}  // namespace
