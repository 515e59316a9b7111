// The cursor records and the selected cursor, shared by both back ends. The images are
// kept so that the headless back end can say what a cursor was made of.
#include "platform/backend.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace sys {

struct CursorRec {
  CursorInfo info;
  void* native = nullptr;
  bool system = false;
};

namespace {

constexpr int kMaxSide = 64;

std::mutex g_cursorMutex;
// Every record lives here until it is destroyed, so none leaks out of sight.
std::vector<std::unique_ptr<CursorRec>> g_cursorRecords;
CursorRec g_systemCursor{{"system", 0, 0, 0, 0}, nullptr, true};
Cursor g_selected = &g_systemCursor;

const char* TraceName(Cursor cursor) { return cursor ? cursor->info.name.c_str() : "none"; }

}  // namespace

namespace detail {

void reset_cursors() {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  // The back end that made the native cursors has ended and took them with it.
  g_cursorRecords.clear();
  g_selected = &g_systemCursor;
}

}  // namespace detail

Cursor create_cursor(const Pixels& image, u16 transparent, int hot_x, int hot_y,
                     const char* name) {
  if (!image.data || image.width < 1 || image.height < 1 || image.width > kMaxSide ||
      image.height > kMaxSide || image.pitch < 2 * image.width)
    return nullptr;
  if (hot_x < 0 || hot_y < 0 || hot_x >= image.width || hot_y >= image.height) return nullptr;
  auto rec = std::make_unique<CursorRec>();
  rec->info = {name ? name : "", image.width, image.height, hot_x, hot_y};
  rec->native = detail::native_cursor_create(image, transparent, hot_x, hot_y);
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  g_cursorRecords.push_back(std::move(rec));
  return g_cursorRecords.back().get();
}

void destroy_cursor(Cursor cursor) {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  if (!cursor || cursor == g_selected) return;
  auto it = std::find_if(g_cursorRecords.begin(), g_cursorRecords.end(),
                         [cursor](const auto& rec) { return rec.get() == cursor; });
  if (it == g_cursorRecords.end()) return;
  detail::native_cursor_free((*it)->native);
  g_cursorRecords.erase(it);
}

Cursor set_cursor(Cursor cursor) {
  Cursor before;
  {
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    before = g_selected;
    g_selected = cursor;
    detail::native_cursor_select(cursor ? cursor->native : nullptr);
  }
  trace("cursor %s", TraceName(cursor));
  return before;
}

Cursor current_cursor() {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  return g_selected;
}

Cursor system_cursor() { return &g_systemCursor; }

bool cursor_info(Cursor cursor, CursorInfo* out) {
  if (!cursor || !out) return false;
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  *out = cursor->info;
  return true;
}

}  // namespace sys
