// The dialog runtime: a dialog's controls in memory, laid out in screen pixels, their
// keyboard and mouse input, the modal loop and the drawing over the page.
#pragma once

#include "front/front.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum class DlgKind {
  Static, Button, Edit, Check, Radio, Group, ListView, Combo, TrackBar, Picture, Tabs,
};

// The pixels of a picture control and the lock that other threads draw under.
struct DlgPicture {
  std::mutex lock;
  std::vector<u16> pixels;
  i32 width = 0, height = 0;
  bool changed = false;  // guarded by `lock`
};

struct DlgItem {
  std::vector<std::string> cells;  // cell 0 is the item's text
  sys::iptr data = 0;
};

struct DlgColumn {
  std::string title;
  i32 width = 0;
};

struct DlgControl {
  i32 id = -1;
  DlgKind kind = DlgKind::Static;
  bool isDefault = false;   // the default push button (Enter)
  bool multiline = false;   // an edit control of several lines
  bool groupStart = false;  // a radio button that begins a group of its own
  sys::Rect rect;           // pixels, within the dialog's client area
  std::string text;
  bool enabled = true;
  i32 limit = 0;            // characters an edit takes
  i32 caret = 0;            // edit: byte offset
  bool allSelected = false; // edit: typing replaces the text (focus came by keyboard)
  i32 firstLine = 0;        // multi-line edit: the top line shown
  bool checked = false;
  std::vector<DlgItem> items;  // combo entries, list view rows
  std::vector<DlgColumn> columns;
  i32 selection = -1;
  i32 firstRow = 0;         // list view: the top row shown
  bool dropped = false;     // combo: its list is open
  i32 low = 0, high = 100, pos = 0;  // track bar
  std::vector<i32> ticks;
  std::unique_ptr<DlgPicture> picture;
};

struct DialogRec {
  u32 templateId = 0;
  const DialogTemplate* dialogTemplate = nullptr;
  DialogProc proc = nullptr;
  std::vector<DlgControl> controls;
  std::string title;
  bool ended = false;
  i32 result = 0;
  HWindow parent = nullptr;
  sys::iptr lParam = 0;
  // The window in screen pixels (frame and caption included) and the client area's origin;
  // for a page, `frame` is its area within the sheet's client area.
  sys::Rect frame;
  i32 clientX = 0, clientY = 0;
  // Kept on the dialog that runs (a sheet, not its pages): the control with the focus and
  // the one held down by the mouse, each an index into its dialog's controls.
  DialogRec* focusRec = nullptr;
  i32 focus = -1;
  DialogRec* pressedRec = nullptr;
  i32 pressed = -1;
  i32 lastCommand = -1;     // the command that ended it, for the trace
  bool dirty = true;
  std::deque<sys::uptr> posted;
  std::vector<u16> under;   // the screen under the frame, once drawn
  sys::Rect underRect;
  bool saved = false;
  u32 lastClickTime = 0;
  i32 lastClickRow = -1;
  // A property sheet holds its pages; a page points at its sheet (its parent dialog).
  DialogRec* sheet = nullptr;
  std::vector<std::unique_ptr<DialogRec>> pages;
  i32 current = -1;         // the page shown
};

// Pixel sizes of the dialog look, and the edits' limits without Dlg_LimitText.
constexpr i32 kDlgBorder = 2;
constexpr i32 kDlgFontHeight = 13;
constexpr i32 kDlgDefaultMultiLineLimit = 4083;  // the text and its terminator fill 4084 bytes
constexpr i32 kDlgDefaultLineLimit = 30000;
constexpr i32 kDlgMaxPictureSide = 2048;

// The dialog font (Liberation Sans, one of the game's faces) and its dialog units in pixels.
sys::Font Dlg_Font();
void Dlg_Units(i32* unitX, i32* unitY);
i32 Dlg_CaptionHeight();
// The close box at the right end of the caption bar, on screen (a click sends SC_CLOSE).
sys::Rect Dlg_CloseBox(const DialogRec* dialog);
constexpr i32 kDlgPressedCloseBox = -2;  // `pressed` while the close box is held

// Builds the controls from the template (dialog units to pixels), sized and centred on
// the screen. False, with a warning box, when the template has a control the runtime
// cannot hold (a picture of more than kDlgMaxPictureSide pixels a side).
bool Dlg_Build(DialogRec* dialog, const DialogTemplate* dialogTemplate);
void Dlg_PlaceCentred(DialogRec* dialog);
DlgControl* Dlg_Find(HDialog dialog, i32 id);
// The lines an edit shows: the runs between CR LF pairs, and in a multi-line edit each
// run wrapped after a blank (or, for a word too long, anywhere) to the control's width.
struct DlgLine {
  i32 start, end;  // byte offsets of the text; end before the CR or the wrap
};
std::vector<DlgLine> Dlg_EditLines(const DlgControl& edit);

// Sends a message to the dialog's procedure (the observer sees it first).
sys::iptr Dlg_Send(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr lparam);
// One input message (key, character, mouse) as the modal loop hands it on; then the
// commands the dialog posted itself.
void Dlg_HandleInput(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr lparam);
void Dlg_DeliverPosted(HDialog dialog);
// Presses the default push button (Enter), or Escape's command.
void Dlg_PressDefault(HDialog dialog);
i32 Dlg_DefaultButtonId(HDialog dialog);
// The dialog whose controls get the input: the page shown for a sheet.
HDialog Dlg_InputTarget(HDialog dialog);

// Draws the dialog over the window port (nothing without one).
void Dlg_Draw(HDialog dialog);
// The screen under the dialog, taken before it is first drawn and put back when it goes.
void Dlg_SaveUnder(HDialog dialog);
void Dlg_RestoreUnder(HDialog dialog);

// Test seam: the runtime without the modal loop. Open builds the dialog from the library's
// template and sends sys::msg::InitDialog; Close sends nothing and frees it.
HDialog Dlg_TestOpen(const ResourceLibrary* module, u32 templateId, DialogProc proc,
                     sys::iptr flag);
void Dlg_TestClose(HDialog dialog);
// Every message the runtime sends to a procedure, before the procedure sees it.
using DlgObserver = void (*)(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr lparam);
void Dlg_SetObserver(DlgObserver observer);
