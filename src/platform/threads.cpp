// Threads of the game besides the main one: message queues any thread may post to,
// auto-reset events and detached threads. Waits that could hang have a bound.
#include "platform/platform.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace sys {

struct MessageQueue {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<ThreadMessage> messages;
};

MessageQueue* queue_create() { return new MessageQueue; }

void queue_destroy(MessageQueue* q) { delete q; }

void queue_post(MessageQueue* q, u32 message, uptr wparam, iptr lparam) {
  if (!q) return;
  std::lock_guard<std::mutex> lock(q->mutex);
  q->messages.push_back(ThreadMessage{message, wparam, lparam});
  q->posted.notify_one();
}

bool queue_get(MessageQueue* q, ThreadMessage* out) {
  std::unique_lock<std::mutex> lock(q->mutex);
  q->posted.wait(lock, [q] { return !q->messages.empty(); });
  *out = q->messages.front();
  q->messages.pop_front();
  return out->message != msg::Quit;
}

bool queue_take(MessageQueue* q, ThreadMessage* out) {
  if (!q) return false;
  std::lock_guard<std::mutex> lock(q->mutex);
  if (q->messages.empty()) return false;
  *out = q->messages.front();
  q->messages.pop_front();
  return true;
}

bool queue_has(MessageQueue* q, u32 first, u32 last) {
  if (!q) return false;
  std::lock_guard<std::mutex> lock(q->mutex);
  for (const ThreadMessage& m : q->messages)
    if (m.message >= first && m.message <= last) return true;
  return false;
}

int queue_length(MessageQueue* q) {
  if (!q) return 0;
  std::lock_guard<std::mutex> lock(q->mutex);
  return static_cast<int>(q->messages.size());
}

struct Event {
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
};

Event* event_create() { return new Event; }

void event_destroy(Event* e) { delete e; }

void event_signal(Event* e) {
  if (!e) return;
  // Notified under the lock: the waiter may destroy the event as soon as it wakes.
  std::lock_guard<std::mutex> lock(e->mutex);
  e->signalled = true;
  e->changed.notify_one();
}

bool event_wait(Event* e, u32 timeout_ms) {
  if (!e) return false;
  std::unique_lock<std::mutex> lock(e->mutex);
  if (!e->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [e] { return e->signalled; }))
    return false;
  e->signalled = false;  // auto-reset: one wait takes one signal
  return true;
}

bool thread_start(ThreadEntry entry, void* arg) {
  try {
    std::thread(entry, arg).detach();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace sys
