// The program's cursors: the table of 32 slots, the cursor the game selected and the one
// the system showed before it, and the cursor resources the installation holds.
#pragma once

#include "gfx/gfx.h"

#include <map>
#include <string>
#include <vector>

constexpr i32 kCursorSlots = 32;
constexpr u32 kCursorResourceBase = 128;  // slot i holds resource 128 + i
constexpr u32 kCursorsLoaded = 0x494E4954;  // "INIT"
// The program's cursor resources, in the installation folder.
constexpr const char* kCursorFileName = "TQVMCursors.json";

extern sys::Cursor g_cursors[kCursorSlots];
extern u32 g_cursorsMarker;
extern i32 g_cursorIndex;
extern sys::Cursor g_gameCursor;
extern sys::Cursor g_systemCursor;
extern bool g_gameCursorShown;
extern bool g_cursorStateOnce;

// A cursor image as rows of characters, one a pixel: '.' see-through, 'X' black,
// 'o' white, '-' grey, 'r' red, 'y' yellow, 'g' green. At most 32 pixels a side.
constexpr i32 kCursorMaxSide = 32;
constexpr u16 kCursorSeeThrough = 0xF81F;  // a colour no cursor uses
struct CursorImage {
  i32 width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<u16> pixels;  // RGB 565, row by row
};
// The cursors of a resource file's content, by id. A cursor that is malformed is left
// out and named in *problems; a file that is no JSON object of cursors gives one problem.
std::map<u32, CursorImage> qdParseCursorResources(const std::string& content,
                                                  std::vector<std::string>* problems);

// The resource's cursor; null for ids 139 to 157 and for a resource that is absent.
sys::Cursor qdLoadCursor(u32 id);
// Selects the cursor; the first call keeps what was selected before as the system's.
sys::Cursor qdSetCursor(sys::Cursor cursor);
void qdDisposeCursor(sys::Cursor cursor);  // does nothing: the slots live until the end
void qdShowCursorState(bool show);
sys::Cursor qdGetCursor();
void qdSetCursorValue(sys::Cursor cursor);  // stored, not selected
void qdShowCursor();
