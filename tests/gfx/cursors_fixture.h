// The cursor state a fresh program has, for tests that load the program's cursors and
// leave them behind: sys::init frees every cursor, so a slot or the game's cursor kept
// across it would point at a freed one.
#pragma once

#include "gfx/cursors.h"

namespace cursor_test {

inline void ResetCursorState() {
  for (sys::Cursor& c : g_cursors) c = nullptr;
  g_cursorsMarker = 0;
  g_cursorIndex = 0;
  g_gameCursor = nullptr;
  g_systemCursor = nullptr;
  g_gameCursorShown = false;
  g_cursorStateOnce = false;
}

}  // namespace cursor_test
