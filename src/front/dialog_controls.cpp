// The controls of a dialog: built from the template, changed by the procedure's calls,
// and driven by keys and clicks as the dialog manager of the original system drove them.
#include "front/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Dlg_Send shows each message to this function before the dialog's own procedure gets it. Null
// means that nobody is watching.
DlgObserver g_observer = nullptr;

// A std::string must not be made from a null pointer, so texts from templates and callers pass
// through here.
const char* OrEmpty(const char* text) { return text ? text : ""; }

// Window styles of the templates that change a control's behaviour.
constexpr u32 kStyleMultiLine = 0x0004;  // an edit of several lines
constexpr u32 kStyleGroup = 0x00020000;  // a radio button starting a new group

constexpr u32 kF4 = sys::vk::F1 + 3;

// Track bars move by one for an arrow and by a fifth of the range for a page key.
i32 PageStep(const DlgControl& c) { return std::max(1, (c.high - c.low) / 5); }

// Template sizes are in dialog units: a quarter of the font's average width across and an eighth
// of its height down. With unitX at 6, 50 units make 75 pixels.
i32 ToPixelsX(i32 units, i32 unitX) { return units * unitX / 4; }
i32 ToPixelsY(i32 units, i32 unitY) { return units * unitY / 8; }

bool Focusable(const DlgControl& c) {
  if (!c.enabled) return false;
  switch (c.kind) {
    case DlgKind::Static: case DlgKind::Group: case DlgKind::Picture: return false;
    default: return true;
  }
}

// Packs a command as the system does, with the control's id in the low word and the notification
// in the high word: id 5 with code 0x300 gives 0x03000005.
sys::uptr CommandParam(i32 id, u32 code) {
  return (static_cast<sys::uptr>(code & 0xFFFF) << 16) | (static_cast<u32>(id) & 0xFFFF);
}

// The radio group of control `index`: [first, last] indices.
void RadioGroup(const DialogRec* d, i32 index, i32* first, i32* last) {
  // The walk back stops at a button that starts a group, and the walk forward stops before the
  // next such button. A control of another kind between two radio buttons also parts them.
  i32 a = index;
  while (a > 0 && !d->controls[a].groupStart && d->controls[a - 1].kind == DlgKind::Radio) --a;
  i32 b = index;
  while (b + 1 < static_cast<i32>(d->controls.size()) &&
         d->controls[b + 1].kind == DlgKind::Radio && !d->controls[b + 1].groupStart)
    ++b;
  *first = a;
  *last = b;
}

// A radio button is a tab stop when it is its group's checked one (or the first, when
// none is checked), so Tab leaves the group and the arrows move within it.
bool TabStop(const DialogRec* d, i32 index) {
  const DlgControl& c = d->controls[index];
  if (!Focusable(c)) return false;
  if (c.kind != DlgKind::Radio) return true;
  i32 first = 0, last = 0;
  RadioGroup(d, index, &first, &last);
  // A checked button that is disabled does not count, so the first enabled one of the group stands
  // in for it and the group stays within reach of Tab.
  for (i32 i = first; i <= last; ++i)
    if (d->controls[i].checked && d->controls[i].enabled) return i == index;
  for (i32 i = first; i <= last; ++i)
    if (d->controls[i].enabled) return i == index;
  return false;
}

// A sheet and its page each number their controls from 0, so an index means something only
// together with its dialog.
struct Slot {
  DialogRec* rec;
  i32 index;
};

// The tab order: the controls of the page shown, then the dialog's own (a sheet's tabs and
// buttons).
std::vector<Slot> TabOrder(DialogRec* top) {
  std::vector<Slot> order;
  // Without a shown page Dlg_InputTarget gives back top itself; the test keeps its controls from
  // being listed twice.
  if (DialogRec* page = Dlg_InputTarget(top); page != top)
    for (i32 i = 0; i < static_cast<i32>(page->controls.size()); ++i)
      if (TabStop(page, i)) order.push_back({page, i});
  for (i32 i = 0; i < static_cast<i32>(top->controls.size()); ++i)
    if (TabStop(top, i)) order.push_back({top, i});
  return order;
}

// The focus is the pair focusRec and focus, both kept in the top dialog. The result is null when
// nothing has the focus, so callers have to test it.
DlgControl* Focused(DialogRec* top) {
  if (!top->focusRec || top->focus < 0 ||
      top->focus >= static_cast<i32>(top->focusRec->controls.size()))
    return nullptr;
  return &top->focusRec->controls[top->focus];
}

// All focus changes to a control go through here. Reaching an edit by keyboard selects its whole
// text, so the next character typed replaces it; a mouse click does not.
void SetFocus(DialogRec* top, DialogRec* rec, i32 index, bool byKeyboard) {
  top->focusRec = rec;
  top->focus = index;
  top->dirty = true;
  if (DlgControl* c = Focused(top); c && c->kind == DlgKind::Edit) {
    c->allSelected = byKeyboard && !c->text.empty();
    if (byKeyboard) c->caret = static_cast<i32>(c->text.size());
  }
}

void MoveFocus(DialogRec* top, i32 step) {
  std::vector<Slot> order = TabOrder(top);
  if (order.empty()) return;
  i32 at = -1;
  for (i32 i = 0; i < static_cast<i32>(order.size()); ++i)
    if (order[i].rec == top->focusRec && order[i].index == top->focus) at = i;
  // A radio button reached by the arrows is not a tab stop itself: find its group's.
  if (at < 0 && top->focusRec && top->focus >= 0) {
    i32 first = 0, last = 0;
    if (top->focusRec->controls[top->focus].kind == DlgKind::Radio) {
      RadioGroup(top->focusRec, top->focus, &first, &last);
      for (i32 i = 0; i < static_cast<i32>(order.size()); ++i)
        if (order[i].rec == top->focusRec && order[i].index >= first && order[i].index <= last)
          at = i;
    }
  }
  const i32 n = static_cast<i32>(order.size());
  // Wraps at both ends: with 4 stops, going back from stop 0 gives ((0 - 1) % 4 + 4) % 4 = 3. If
  // the focus is on no stop, a step forward starts at the first and a step back at the last.
  const i32 next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
  SetFocus(top, order[next].rec, order[next].index, true);
}

void Notify(DialogRec* rec, i32 id, u32 code) {
  Dlg_Send(rec, sys::msg::Command, CommandParam(id, code), 0);
}

void NotifyList(DialogRec* rec, i32 id, i32 code, i32 item) {
  // The record lives on the stack just for this call, so a procedure must copy what it wants to
  // keep and not the pointer.
  DlgNotify notify{rec, id, code, item};
  Dlg_Send(rec, DLG_NOTIFY_MESSAGE, static_cast<sys::uptr>(static_cast<u32>(id)),
           reinterpret_cast<sys::iptr>(&notify));
}

void Click(DialogRec* rec, DlgControl* c) {
  if (c->enabled) Notify(rec, c->id, BN_CLICKED_NOTIFY);
}

// The whole group is updated before the click is sent, so the procedure already reads the new
// state. The click goes out even if the button was checked before.
void SelectRadio(DialogRec* rec, i32 index) {
  i32 first = 0, last = 0;
  RadioGroup(rec, index, &first, &last);
  for (i32 i = first; i <= last; ++i) rec->controls[i].checked = i == index;
  Click(rec, &rec->controls[index]);
}

void Toggle(DialogRec* rec, DlgControl* c) {
  // The mark changes before the message, so a procedure asking Dlg_IsButtonChecked gets the new
  // value.
  c->checked = !c->checked;
  Click(rec, c);
}

// The next enabled radio button of the group, either way, wrapping round.
void StepRadio(DialogRec* top, i32 step) {
  DialogRec* rec = top->focusRec;
  i32 first = 0, last = 0;
  RadioGroup(rec, top->focus, &first, &last);
  const i32 n = last - first + 1;
  for (i32 k = 1; k <= n; ++k) {
    // Counts within the group and wraps: in a group from 3 to 5, one step forward from 5 gives 3 +
    // (2 + 1) % 3 = 3. The last turn, k = n, comes back to the button it started from.
    const i32 i = first + (((top->focus - first + step * k) % n) + n) % n;
    if (!rec->controls[i].enabled) continue;
    SetFocus(top, rec, i, true);
    SelectRadio(rec, i);
    return;
  }
}

void SelectCombo(DialogRec* rec, DlgControl* c, i32 index) {
  const i32 count = static_cast<i32>(c->items.size());
  if (count == 0) return;
  // An index past either end is cut to the last item on that side. An arrow key at the end of the
  // list therefore changes nothing and sends no message.
  index = std::clamp(index, 0, count - 1);
  if (index == c->selection) return;
  c->selection = index;
  Notify(rec, c->id, CBN_SELCHANGE_NOTIFY);
}

// Clamping needs low <= high, which Dlg_TrackBarSetRange makes sure of. No message is sent, so a
// procedure reads the position with Dlg_TrackBarGetPos.
void SetTrackPos(DlgControl* c, i32 pos) { c->pos = std::clamp(pos, c->low, c->high); }

i32 ListRowHeight() {
  i32 unitX = 0, unitY = 0;
  Dlg_Units(&unitX, &unitY);
  return unitY + 2;
}

// Selects a row and scrolls only as far as needed to show it. With five rows visible from row 0,
// selecting row 7 makes row 3 the first. No message is sent.
void SelectRow(DlgControl* c, i32 row) {
  const i32 count = static_cast<i32>(c->items.size());
  if (count == 0) return;
  c->selection = std::clamp(row, 0, count - 1);
  // One row's height goes to the header, so it is taken off; at least one row counts as visible
  // even in a very low list.
  const i32 visible = std::max(1, (c->rect.bottom - c->rect.top) / ListRowHeight() - 1);
  if (c->selection < c->firstRow) c->firstRow = c->selection;
  if (c->selection >= c->firstRow + visible) c->firstRow = c->selection - visible + 1;
}

// --- Edit controls: their lines are Dlg_EditLines.

using Line = DlgLine;

// Searches from the end for the last line that starts at or before the offset. Where a long line
// was wrapped, its end is also the next line's start, and that offset counts as the next line.
i32 LineOf(const std::vector<Line>& lines, i32 offset) {
  for (i32 i = static_cast<i32>(lines.size()) - 1; i >= 0; --i)
    if (offset >= lines[i].start) return i;
  return 0;
}

i32 VisibleLines(const DlgControl& c) {
  i32 unitX = 0, unitY = 0;
  Dlg_Units(&unitX, &unitY);
  // The 4 pixels are the 2-pixel borders at top and bottom.
  return std::max(1, (c.rect.bottom - c.rect.top - 4) / std::max(1, unitY));
}

// Moves the first line by the least that brings the caret's line into view. An edit of one line
// has nothing to scroll.
void ScrollToCaret(DlgControl* c) {
  if (!c->multiline) return;
  const i32 line = LineOf(Dlg_EditLines(*c), c->caret);
  const i32 visible = VisibleLines(*c);
  if (line < c->firstLine) c->firstLine = line;
  if (line >= c->firstLine + visible) c->firstLine = line - visible + 1;
}

i32 EditLimit(const DlgControl& c) {
  if (c.limit > 0) return c.limit;
  return c.multiline ? kDlgDefaultMultiLineLimit : kDlgDefaultLineLimit;
}

void ClearSelection(DlgControl* c) {
  if (!c->allSelected) return;
  c->text.clear();
  c->caret = 0;
  c->allSelected = false;
}

void Insert(DialogRec* rec, DlgControl* c, const std::string& typed) {
  // Selected text is about to be replaced, so it does not count towards the limit. Input that does
  // not fit is refused whole, before the selection is cleared, so the old text survives.
  const size_t kept = c->allSelected ? 0 : c->text.size();
  if (kept + typed.size() > static_cast<size_t>(EditLimit(*c))) {
    Notify(rec, c->id, EN_MAXTEXT_NOTIFY);
    return;
  }
  ClearSelection(c);
  c->caret = std::clamp(c->caret, 0, static_cast<i32>(c->text.size()));
  c->text.insert(static_cast<size_t>(c->caret), typed);
  c->caret += static_cast<i32>(typed.size());
  ScrollToCaret(c);
}

void DeleteBack(DlgControl* c) {
  if (c->allSelected) return ClearSelection(c);
  if (c->caret <= 0) return;
  i32 from = c->caret - 1;
  // A line break is two characters and goes as one: in "ab\r\n" with the caret at 4, from moves to
  // 2 and both are erased. Half a break left behind would no longer part the lines.
  if (from > 0 && c->text[from] == '\n' && c->text[from - 1] == '\r') --from;
  c->text.erase(static_cast<size_t>(from), static_cast<size_t>(c->caret - from));
  c->caret = from;
  ScrollToCaret(c);
}

void DeleteForward(DlgControl* c) {
  if (c->allSelected) return ClearSelection(c);
  const i32 size = static_cast<i32>(c->text.size());
  if (c->caret >= size) return;
  i32 count = 1;
  // As in DeleteBack, a line break ahead of the caret is removed as a pair. The caret itself stays
  // where it is.
  if (c->text[c->caret] == '\r' && c->caret + 1 < size && c->text[c->caret + 1] == '\n') count = 2;
  c->text.erase(static_cast<size_t>(c->caret), static_cast<size_t>(count));
}

void MoveCaret(DlgControl* c, u32 key) {
  c->allSelected = false;
  const std::vector<Line> lines = Dlg_EditLines(*c);
  const i32 line = LineOf(lines, c->caret);
  switch (key) {
    case sys::vk::Left:
      if (c->caret > 0) c->caret -= (c->caret >= 2 && c->text[c->caret - 1] == '\n' &&
                                     c->text[c->caret - 2] == '\r') ? 2 : 1;
      break;
    case sys::vk::Right:
      if (c->caret < static_cast<i32>(c->text.size()))
        c->caret += (c->text[c->caret] == '\r' && c->caret + 1 < static_cast<i32>(c->text.size()))
                        ? 2 : 1;
      break;
    case sys::vk::Home: c->caret = lines[line].start; break;
    case sys::vk::End: c->caret = lines[line].end; break;
    case sys::vk::Up:
    case sys::vk::Down: {
      const i32 target = line + (key == sys::vk::Up ? -1 : 1);
      if (!c->multiline || target < 0 || target >= static_cast<i32>(lines.size())) break;
      const i32 column = c->caret - lines[line].start;
      // The column is counted in characters, not pixels, and is cut to a shorter line: from column
      // 9 to a line from 20 to 24, the caret lands on 24.
      c->caret = std::min(lines[target].start + column, lines[target].end);
      break;
    }
  }
  ScrollToCaret(c);
}

// --- Hit tests, in screen pixels.

bool Inside(const sys::Rect& r, i32 x, i32 y) {
  // The right and bottom edges are outside, so a point on the border between two touching controls
  // belongs to just one of them.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

sys::Rect OnScreen(const DialogRec* rec, const sys::Rect& r) {
  return {r.left + rec->clientX, r.top + rec->clientY, r.right + rec->clientX,
          r.bottom + rec->clientY};
}

// The drop-down list of an open combo box, on screen.
sys::Rect DropRect(const DialogRec* rec, const DlgControl& c) {
  const sys::Rect r = OnScreen(rec, c.rect);
  const i32 rows = std::max<i32>(1, static_cast<i32>(c.items.size()));
  // An empty combo box still gets a list one row high. The 2 extra pixels are the list's borders,
  // and OnMouseDown takes the upper one off again when it works out the row.
  return {r.left, r.bottom, r.right, r.bottom + rows * ListRowHeight() + 2};
}

bool HitControl(DialogRec* rec, i32 x, i32 y, i32* index) {
  // Goes from the last control to the first, so the later one wins where two overlap. Plain texts
  // and group frames are passed over, or a frame could take the clicks meant for the buttons
  // inside it.
  for (i32 i = static_cast<i32>(rec->controls.size()) - 1; i >= 0; --i) {
    const DlgControl& c = rec->controls[i];
    if (c.kind == DlgKind::Static || c.kind == DlgKind::Group) continue;
    if (Inside(OnScreen(rec, c.rect), x, y)) {
      *index = i;
      return true;
    }
  }
  return false;
}

// An open combo box of the dialog or its page shown; its rec in *rec.
DlgControl* OpenCombo(DialogRec* top, DialogRec** rec) {
  // The page is searched before the sheet. The pointer returned leads into the dialog's own
  // control list.
  for (DialogRec* d : {Dlg_InputTarget(top), top})
    for (DlgControl& c : d->controls)
      if (c.kind == DlgKind::Combo && c.dropped) {
        *rec = d;
        return &c;
      }
  return nullptr;
}

i32 TabAt(const DialogRec* sheet, const DlgControl& tabs, i32 x) {
  sys::Font font = Dlg_Font();
  i32 left = sheet->clientX + tabs.rect.left;
  for (i32 i = 0; i < static_cast<i32>(sheet->pages.size()); ++i) {
    // Each tab is as wide as its title plus 12 pixels, or 52 without a font, and the next begins
    // where it ends. A click past the last tab gives -1, which SwitchPage ignores.
    const i32 width = (font ? sys::text_width(font, sheet->pages[i]->title) : 40) + 12;
    if (x >= left && x < left + width) return i;
    left += width;
  }
  return -1;
}

// The order matters: the old page hears of the change while it is still current, and the new one
// once it has become current. An index out of range or the page already shown does nothing.
void SwitchPage(DialogRec* sheet, i32 index) {
  const i32 count = static_cast<i32>(sheet->pages.size());
  if (index < 0 || index >= count || index == sheet->current) return;
  if (sheet->current >= 0) {
    DialogRec* old = sheet->pages[sheet->current].get();
    NotifyList(old, 0, PSN_KILLACTIVE_NOTIFY, -1);
  }
  sheet->current = index;
  DialogRec* page = sheet->pages[index].get();
  NotifyList(page, 0, PSN_SETACTIVE_NOTIFY, -1);
  // The focus may still point into the old page. Clearing it first makes MoveFocus begin with the
  // first stop of the new page.
  sheet->focusRec = nullptr;
  sheet->focus = -1;
  MoveFocus(sheet, 1);
  sheet->dirty = true;
}

void OnMouseDown(DialogRec* top, i32 x, i32 y, u32 time) {
  DialogRec* comboRec = nullptr;
  // An open list takes the click wherever it falls: it closes, and nothing underneath is pressed.
  // With rows of 16 pixels, a click 40 pixels below its top picks item 39 / 16 = 2.
  if (DlgControl* combo = OpenCombo(top, &comboRec)) {
    const sys::Rect list = DropRect(comboRec, *combo);
    combo->dropped = false;
    top->dirty = true;
    if (Inside(list, x, y)) SelectCombo(comboRec, combo, (y - list.top - 1) / ListRowHeight());
    return;
  }
  // The close box is only marked as pressed here; OnMouseUp closes the dialog if the button is
  // released over it.
  if (Inside(Dlg_CloseBox(top), x, y)) {
    top->pressedRec = top;
    top->pressed = kDlgPressedCloseBox;
    top->dirty = true;
    return;
  }
  // The page shown gets the click first, and the sheet's own tabs and buttons only if no control
  // of the page is hit.
  DialogRec* rec = Dlg_InputTarget(top);
  i32 index = -1;
  if (!HitControl(rec, x, y, &index)) {
    rec = top;
    if (!HitControl(rec, x, y, &index)) return;
  }
  DlgControl* c = &rec->controls[index];
  if (!c->enabled) return;
  if (Focusable(*c)) SetFocus(top, rec, index, false);
  const sys::Rect r = OnScreen(rec, c->rect);
  switch (c->kind) {
    // These kinds act on release, so a press only records which control it was.
    case DlgKind::Button: case DlgKind::Check: case DlgKind::Radio:
      top->pressedRec = rec;
      top->pressed = index;
      break;
    case DlgKind::Edit: {
      c->allSelected = false;
      // The caret goes to the end of the line clicked.
      const std::vector<Line> lines = Dlg_EditLines(*c);
      i32 unitX = 0, unitY = 0;
      Dlg_Units(&unitX, &unitY);
      // The click is turned into a line counted from the first one shown and cut to the last line,
      // so a click below the text goes to its end.
      const i32 line = c->multiline
          ? std::clamp(c->firstLine + (y - r.top - 2) / std::max(1, unitY), 0,
                       static_cast<i32>(lines.size()) - 1)
          : 0;
      c->caret = lines[line].end;
      break;
    }
    case DlgKind::Combo:
      c->dropped = true;
      break;
    case DlgKind::ListView: {
      // The header fills the first row's height. With rows of 16 pixels and row 3 at the top, a
      // click 40 pixels down gives 3 + 39 / 16 - 1 = 4.
      const i32 row = c->firstRow + (y - r.top - 1) / ListRowHeight() - 1;  // row 0: header
      if (row < 0 || row >= static_cast<i32>(c->items.size())) break;
      const bool twice = row == top->lastClickRow &&
                         time - top->lastClickTime <= sys::double_click_time_ms();
      SelectRow(c, row);
      // After a double click the row is forgotten, so a quick third click starts a new pair and
      // does not activate the row again.
      top->lastClickRow = twice ? -1 : row;
      top->lastClickTime = time;
      if (twice) NotifyList(rec, c->id, LVN_ITEMACTIVATE_NOTIFY, row);
      break;
    }
    case DlgKind::TrackBar: {
      // The track has a margin of 6 pixels at each end. On a bar 112 pixels wide with a range of 0
      // to 10, a click 56 pixels in gives 50 * 10 / 100 = 5. The minimum of 1 avoids a division by
      // zero.
      const i32 span = std::max(1, r.right - r.left - 12);
      SetTrackPos(c, c->low + (x - r.left - 6) * (c->high - c->low) / span);
      break;
    }
    case DlgKind::Tabs:
      SwitchPage(top, TabAt(top, *c, x));
      break;
    default: break;
  }
  top->dirty = true;
}

void OnMouseUp(DialogRec* top, i32 x, i32 y) {
  DialogRec* rec = top->pressedRec;
  const i32 index = top->pressed;
  // The press is forgotten before any message goes out, so whatever the procedure does meanwhile
  // does not find the control still pressed.
  top->pressedRec = nullptr;
  top->pressed = -1;
  if (rec && index == kDlgPressedCloseBox) {
    top->dirty = true;
    if (!Inside(Dlg_CloseBox(top), x, y)) return;
    // A lastCommand of 0 stands for closing without a button; Cancel does the same when there is
    // no Cancel button.
    top->lastCommand = 0;
    Dlg_Send(top, sys::msg::SysCommand, sys::syscmd::Close, 0);
    return;
  }
  if (!rec || index < 0) return;
  top->dirty = true;
  DlgControl* c = &rec->controls[index];
  if (!Inside(OnScreen(rec, c->rect), x, y)) return;  // let go elsewhere: no click
  if (c->kind == DlgKind::Check) Toggle(rec, c);
  else if (c->kind == DlgKind::Radio) SelectRadio(rec, index);
  else {
    // Set before the message, so the procedure already finds the button's id there. Check boxes
    // and radio buttons do not set it.
    top->lastCommand = c->id;
    Click(rec, c);
  }
}

void OnChar(DialogRec* top, u32 ch) {
  DlgControl* c = Focused(top);
  if (!c || c->kind != DlgKind::Edit || !c->enabled) return;
  top->dirty = true;
  if (ch == '\b') return DeleteBack(c);
  if (ch == '\r') {
    // Dlg_EditLines splits lines only at this pair, so a lone "\r" would not break the line.
    if (c->multiline) Insert(top->focusRec, c, "\r\n");
    return;
  }
  // Text is held as one byte per character. Control characters and codes above 0xFF are dropped.
  if (ch < 0x20 || ch == 0x7F || ch > 0xFF) return;
  Insert(top->focusRec, c, std::string(1, static_cast<char>(ch)));
}

// A dialog with a Cancel control gets that command, as if the button had been pressed; another
// gets the system's close message.
void Cancel(DialogRec* top) {
  if (Dlg_HasItem(top, sys::id::Cancel)) {
    top->lastCommand = sys::id::Cancel;
    Dlg_Send(top, sys::msg::Command, sys::id::Cancel, 0);
  } else {
    top->lastCommand = 0;
    Dlg_Send(top, sys::msg::SysCommand, sys::syscmd::Close, 0);
  }
}

// The tests go from the special to the general: page changes with Control, then an open combo
// list, then keys that mean the same in the whole dialog, and last those that depend on the
// focused control's kind.
void OnKey(DialogRec* top, u32 key) {
  const bool shift = (sys::key_state(sys::vk::Shift) & 0x8000) != 0;
  const bool control = (sys::key_state(sys::vk::Control) & 0x8000) != 0;
  top->dirty = true;
  if (!top->pages.empty() && control &&
      (key == sys::vk::Tab || key == sys::vk::Next || key == sys::vk::Prior)) {
    const i32 n = static_cast<i32>(top->pages.size());
    const i32 step = (key == sys::vk::Prior || (key == sys::vk::Tab && shift)) ? -1 : 1;
    // Wraps at both ends: on page 0 of 3, a step back gives ((0 - 1) % 3 + 3) % 3 = 2.
    SwitchPage(top, ((top->current + step) % n + n) % n);
    return;
  }
  DialogRec* comboRec = nullptr;
  // An open list keeps all other keys to itself, so Escape closes only the list and not the
  // dialog. The arrows change the selection at once, and closing the list with Escape does not
  // bring the old one back.
  if (DlgControl* combo = OpenCombo(top, &comboRec)) {
    if (key == sys::vk::Up || key == sys::vk::Down)
      SelectCombo(comboRec, combo, combo->selection + (key == sys::vk::Up ? -1 : 1));
    else if (key == sys::vk::Return || key == sys::vk::Escape || key == sys::vk::Tab ||
             key == kF4)
      combo->dropped = false;
    return;
  }
  DlgControl* c = Focused(top);
  DialogRec* rec = top->focusRec;
  // F4, or Alt with an arrow, opens a combo box's list.
  const bool alt = (sys::key_state(sys::vk::Menu) & 0x8000) != 0;
  if (c && c->kind == DlgKind::Combo &&
      (key == kF4 || (alt && (key == sys::vk::Down || key == sys::vk::Up)))) {
    c->dropped = true;
    return;
  }
  switch (key) {
    case sys::vk::Tab: MoveFocus(top, shift ? -1 : 1); return;
    case sys::vk::Escape: Cancel(top); return;
    case sys::vk::Return:
      if (c && c->kind == DlgKind::Edit && c->multiline) return;  // its character breaks the line
      if (c && c->kind == DlgKind::ListView) {
        // A list keeps Return even when no row is selected, so the key does not go on to the
        // default button.
        if (c->selection >= 0) NotifyList(rec, c->id, LVN_ITEMACTIVATE_NOTIFY, c->selection);
        return;
      }
      // A focused button goes before the dialog's default button.
      if (c && c->kind == DlgKind::Button) {
        top->lastCommand = c->id;
        Click(rec, c);
        return;
      }
      Dlg_PressDefault(top);
      return;
    case sys::vk::Space:
      if (!c) return;
      if (c->kind == DlgKind::Check) Toggle(rec, c);
      else if (c->kind == DlgKind::Radio) SelectRadio(rec, top->focus);
      else if (c->kind == DlgKind::Button) {
        top->lastCommand = c->id;
        Click(rec, c);
      }
      return;
    case sys::vk::Delete:
      if (c && c->kind == DlgKind::Edit) DeleteForward(c);
      return;
  }
  if (!c) return;
  const bool back = key == sys::vk::Left || key == sys::vk::Up;
  const bool forth = key == sys::vk::Right || key == sys::vk::Down;
  switch (c->kind) {
    case DlgKind::Radio:
      if (back || forth) StepRadio(top, back ? -1 : 1);
      break;
    case DlgKind::Combo:
      // With nothing selected, either arrow picks the first item.
      if (back || forth) SelectCombo(rec, c, c->selection < 0 ? 0 : c->selection + (back ? -1 : 1));
      break;
    case DlgKind::TrackBar:
      if (back || forth) SetTrackPos(c, c->pos + (back ? -1 : 1));
      else if (key == sys::vk::Prior) SetTrackPos(c, c->pos - PageStep(*c));
      else if (key == sys::vk::Next) SetTrackPos(c, c->pos + PageStep(*c));
      else if (key == sys::vk::Home) SetTrackPos(c, c->low);
      else if (key == sys::vk::End) SetTrackPos(c, c->high);
      break;
    case DlgKind::ListView:
      if (key == sys::vk::Up || key == sys::vk::Down)
        SelectRow(c, c->selection < 0 ? 0 : c->selection + (key == sys::vk::Up ? -1 : 1));
      else if (key == sys::vk::Home) SelectRow(c, 0);
      else if (key == sys::vk::End) SelectRow(c, static_cast<i32>(c->items.size()) - 1);
      break;
    case DlgKind::Edit:
      MoveCaret(c, key);
      break;
    default: break;
  }
}

// "defbutton" is a button that Return may press from elsewhere. A null or unknown kind becomes a
// static text, which takes neither focus nor clicks.
DlgKind KindOf(const char* kind, bool* isDefault) {
  const std::string k = OrEmpty(kind);
  *isDefault = k == "defbutton";
  if (k == "button" || k == "defbutton") return DlgKind::Button;
  if (k == "edit") return DlgKind::Edit;
  if (k == "check") return DlgKind::Check;
  if (k == "radio") return DlgKind::Radio;
  if (k == "group") return DlgKind::Group;
  if (k == "list") return DlgKind::ListView;
  if (k == "combo") return DlgKind::Combo;
  if (k == "trackbar") return DlgKind::TrackBar;
  if (k == "picture") return DlgKind::Picture;
  return DlgKind::Static;
}

}  // namespace

// ---------------------------------------------------------------------------
// Building

bool Dlg_Build(DialogRec* dialog, const DialogTemplate* dialogTemplate) {
  i32 unitX = 0, unitY = 0;
  Dlg_Units(&unitX, &unitY);
  dialog->dialogTemplate = dialogTemplate;
  dialog->templateId = dialogTemplate->id;
  dialog->title = OrEmpty(dialogTemplate->caption);
  for (u32 i = 0; i < dialogTemplate->controlCount; ++i) {
    const DialogControl& from = dialogTemplate->controls[i];
    DlgControl c;
    c.id = from.id;
    c.kind = KindOf(from.kind, &c.isDefault);
    c.multiline = c.kind == DlgKind::Edit && (from.style & kStyleMultiLine) != 0;
    c.groupStart = (from.style & kStyleGroup) != 0;
    // Each edge is converted on its own, not the width, so two controls that share an edge in the
    // template also share it in pixels after rounding.
    c.rect = {ToPixelsX(from.rect.left, unitX), ToPixelsY(from.rect.top, unitY),
              ToPixelsX(from.rect.right, unitX), ToPixelsY(from.rect.bottom, unitY)};
    c.text = OrEmpty(from.text);
    c.caret = static_cast<i32>(c.text.size());
    if (c.kind == DlgKind::Picture) {
      // Its pixels are the control's own: a template cannot make them any size.
      if (c.rect.right - c.rect.left > kDlgMaxPictureSide ||
          c.rect.bottom - c.rect.top > kDlgMaxPictureSide) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Dialog %u: picture control %d is larger than %d pixels a side.",
                      dialogTemplate->id, c.id, kDlgMaxPictureSide);
        Dlg_WarningBox(text);
        return false;
      }
      c.picture = std::make_unique<DlgPicture>();
      // A template rectangle with its edges the wrong way round gives an empty picture, not a
      // negative size.
      c.picture->width = std::max(0, c.rect.right - c.rect.left);
      c.picture->height = std::max(0, c.rect.bottom - c.rect.top);
      c.picture->pixels.assign(static_cast<size_t>(c.picture->width) * c.picture->height, 0);
    }
    dialog->controls.push_back(std::move(c));
  }
  const sys::Rect& r = dialogTemplate->rect;
  const i32 width = ToPixelsX(r.right - r.left, unitX);
  const i32 height = ToPixelsY(r.bottom - r.top, unitY);
  // The template gives the inner area only; the borders and the caption are added here. The frame
  // starts at 0, 0 until Dlg_PlaceCentred moves it.
  dialog->frame = {0, 0, width + 2 * kDlgBorder, height + Dlg_CaptionHeight() + 2 * kDlgBorder};
  return true;
}

void Dlg_PlaceCentred(DialogRec* dialog) {
  const i32 width = dialog->frame.right - dialog->frame.left;
  const i32 height = dialog->frame.bottom - dialog->frame.top;
  i32 screenWidth = sys::screen_width(), screenHeight = sys::screen_height();
  // The size of the primary surface, when there is one, replaces that of the screen.
  if (const sys::Surface* primary = sys::primary_surface())
    sys::surface_desc(primary, nullptr, &screenWidth, &screenHeight);
  const i32 x = (screenWidth - width) / 2, y = (screenHeight - height) / 2;
  dialog->frame = {x, y, x + width, y + height};
  dialog->clientX = x + kDlgBorder;
  dialog->clientY = y + kDlgBorder + Dlg_CaptionHeight();
  // A sheet's pages lie in the area below its tabs.
  for (auto& page : dialog->pages) {
    // A page's frame is its offset inside the sheet and is not changed here, so placing the sheet
    // again gives the right result.
    page->clientX = dialog->clientX + page->frame.left;
    page->clientY = dialog->clientY + page->frame.top;
  }
  dialog->dirty = true;
}

// Gives the lines as start and end offsets into the text. Empty text still gives the one line {0,
// 0}, so callers can index the result without testing whether it is empty.
std::vector<DlgLine> Dlg_EditLines(const DlgControl& edit) {
  // A text's width is the sum of its characters' advances, so each is measured once.
  static i32 advance[256];
  static bool measured = false;
  // The table is filled on the first call and kept from then on. If there is no font at that
  // moment, the width of 6 stays for every character.
  if (!measured) {
    sys::Font font = Dlg_Font();
    for (i32 b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      advance[b] = font ? sys::text_width(font, std::string_view(&c, 1)) : 6;
    }
    measured = true;
  }
  const std::string& text = edit.text;
  const i32 size = static_cast<i32>(text.size());
  // The text starts a pixel inside the 2-pixel border and keeps a pixel from its right.
  const i32 width = edit.rect.right - edit.rect.left - 6;
  std::vector<DlgLine> lines;
  i32 start = 0;
  for (i32 i = 0; i <= size; ++i) {
    // The end of the text closes the last line just as a break does. "ab\r\n" gives {0, 2} and an
    // empty line {4, 4}, where the caret can stand after Return.
    const bool end = i == size || (text[i] == '\r' && i + 1 < size && text[i + 1] == '\n');
    if (!end) continue;
    i32 from = start;
    while (edit.multiline && width > 0 && from < i) {
      i32 used = 0, cut = from, blank = -1;
      while (cut < i && used + advance[static_cast<u8>(text[cut])] <= width) {
        used += advance[static_cast<u8>(text[cut])];
        if (text[cut] == ' ') blank = cut + 1;
        ++cut;
      }
      if (cut == i) break;  // the rest fits
      // Break after the last blank that fits, else where the width ends (one byte at least).
      const i32 next = blank > from ? blank : std::max(cut, from + 1);
      lines.push_back({from, next});
      from = next;
    }
    lines.push_back({from, i});
    start = i + 2;
    // Together with the loop's own step this passes both characters of the break.
    ++i;
  }
  return lines;
}

// Looks only in the dialog given, not in its pages. Of two controls with the same id the first is
// found. The pointer leads into the control list, so it must not be kept while controls are still
// being added.
DlgControl* Dlg_Find(HDialog dialog, i32 id) {
  if (!dialog) return nullptr;
  for (DlgControl& c : dialog->controls)
    if (c.id == id) return &c;
  return nullptr;
}

// The page shown if the dialog has one, else the dialog itself. Null comes back as null.
HDialog Dlg_InputTarget(HDialog dialog) {
  if (dialog && dialog->current >= 0 && dialog->current < static_cast<i32>(dialog->pages.size()))
    return dialog->pages[dialog->current].get();
  return dialog;
}

void Dlg_SetObserver(DlgObserver observer) { g_observer = observer; }

sys::iptr Dlg_Send(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr lparam) {
  if (!dialog) return 0;
  // The observer runs first and has no say in the result. Without a procedure the result is 0.
  if (g_observer) g_observer(dialog, message, wparam, lparam);
  return dialog->proc ? dialog->proc(dialog, message, wparam, lparam) : 0;
}

i32 Dlg_DefaultButtonId(HDialog dialog) {
  for (const DlgControl& c : dialog->controls)
    if (c.kind == DlgKind::Button && c.isDefault) return c.id;
  return sys::id::Ok;  // Enter without a default button still means OK
}

void Dlg_PressDefault(HDialog dialog) {
  const i32 id = Dlg_DefaultButtonId(dialog);
  // A disabled default button swallows the key. If no control has the id, the command is still
  // sent.
  if (const DlgControl* c = Dlg_Find(dialog, id); c && !c->enabled) return;
  dialog->lastCommand = id;
  Dlg_Send(dialog, sys::msg::Command, CommandParam(id, BN_CLICKED_NOTIFY), 0);
}

void Dlg_HandleInput(HDialog dialog, u32 message, sys::uptr wparam, sys::iptr lparam) {
  if (!dialog) return;
  // The cast to 16 bits keeps the sign: a pointer just left of the origin comes as 0xFFFF and must
  // be read as -1, not 65535.
  const i32 x = static_cast<i16>(lparam & 0xFFFF);
  const i32 y = static_cast<i16>((lparam >> 16) & 0xFFFF);
  switch (message) {
    case sys::msg::KeyDown: case sys::msg::SysKeyDown:
      OnKey(dialog, static_cast<u32>(wparam));
      break;
    case sys::msg::Char: OnChar(dialog, static_cast<u32>(wparam)); break;
    case sys::msg::LButtonDown: OnMouseDown(dialog, x, y, sys::millis()); break;
    case sys::msg::LButtonUp: OnMouseUp(dialog, x, y); break;
    default: break;
  }
  // Commands posted while the input was handled are delivered once the handler above has returned,
  // not in the middle of it.
  Dlg_DeliverPosted(dialog);
}

void Dlg_DeliverPosted(HDialog dialog) {
  // Posted commands of the dialog and of its pages, each in the order posted.
  for (bool any = true; any && !dialog->ended;) {
    any = false;
    // The dialog's own commands go first, then those of the page shown. A page in the background
    // waits until both of these queues are empty.
    for (DialogRec* rec : {dialog, Dlg_InputTarget(dialog)}) {
      if (rec->posted.empty()) continue;
      const sys::uptr wparam = rec->posted.front();
      // Taken off the queue before it is sent, so a procedure that leads back into this function
      // does not get the same command twice.
      rec->posted.pop_front();
      Dlg_Send(rec, sys::msg::Command, wparam, 0);
      any = true;
      break;
    }
    for (auto& page : dialog->pages)
      if (!any && !page->posted.empty()) {
        const sys::uptr wparam = page->posted.front();
        page->posted.pop_front();
        Dlg_Send(page.get(), sys::msg::Command, wparam, 0);
        any = true;
      }
  }
}

// Only queues the command; Dlg_DeliverPosted sends it.
void Dlg_PostCommand(HDialog dialog, sys::uptr wparam) {
  if (dialog) dialog->posted.push_back(wparam);
}

// ---------------------------------------------------------------------------
// What procedures call

bool Dlg_HasItem(HDialog dialog, i32 id) { return Dlg_Find(dialog, id) != nullptr; }

bool Dlg_EnableItem(HDialog dialog, i32 id, bool enable) {
  DlgControl* c = Dlg_Find(dialog, id);
  if (!c) return false;
  c->enabled = enable;
  dialog->dirty = true;
  return true;
}

// The typing limit is not applied and no message is sent. The caret goes to the end, and the view
// back to the first line.
void Dlg_SetItemText(HDialog dialog, i32 id, const char* text) {
  DlgControl* c = Dlg_Find(dialog, id);
  if (!c) return;
  c->text = OrEmpty(text);
  c->caret = static_cast<i32>(c->text.size());
  c->firstLine = 0;
  dialog->dirty = true;
}

i32 Dlg_GetItemText(HDialog dialog, i32 id, char* buffer, i32 size) {
  if (!buffer || size <= 0) return 0;
  // Emptied first, so a caller that ignores the result still has a valid string when the control
  // does not exist.
  buffer[0] = '\0';
  const DlgControl* c = Dlg_Find(dialog, id);
  if (!c) return 0;
  // Leaves room for the terminator: a buffer of 5 gets "hell" from "hello" and the result is 4,
  // the length copied and not the full one.
  size_t length = std::min(c->text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, c->text.data(), length);
  buffer[length] = '\0';
  return static_cast<i32>(length);
}

void Dlg_LimitText(HDialog dialog, i32 id, i32 limit) {
  // Zero or less brings back the default limit of EditLimit. Text already longer is not cut; the
  // limit holds for typing.
  if (DlgControl* c = Dlg_Find(dialog, id)) c->limit = limit > 0 ? limit : 0;
}

void Dlg_SetTitle(HDialog dialog, const char* title) {
  if (!dialog) return;
  dialog->title = OrEmpty(title);
  dialog->dirty = true;
}

// Sets the one mark without sending a click and without clearing the others of a radio group;
// Dlg_CheckRadioButton does the clearing.
void Dlg_CheckButton(HDialog dialog, i32 id, bool checked) {
  if (DlgControl* c = Dlg_Find(dialog, id)) {
    c->checked = checked;
    dialog->dirty = true;
  }
}

bool Dlg_IsButtonChecked(HDialog dialog, i32 id) {
  const DlgControl* c = Dlg_Find(dialog, id);
  return c && c->checked;
}

void Dlg_CheckRadioButton(HDialog dialog, i32 first, i32 last, i32 checkedId) {
  if (!dialog) return;
  for (DlgControl& c : dialog->controls)
    if (c.id >= first && c.id <= last) c.checked = c.id == checkedId;
  dialog->dirty = true;
}

namespace {
// A control of another kind counts as missing. Combo boxes and lists share the same item fields,
// so this keeps a call for one from changing the other.
DlgControl* FindKind(HDialog dialog, i32 id, DlgKind kind) {
  DlgControl* c = Dlg_Find(dialog, id);
  return c && c->kind == kind ? c : nullptr;
}
}  // namespace

i32 Dlg_ComboAddItem(HDialog dialog, i32 id, const char* text, sys::iptr data) {
  DlgControl* c = FindKind(dialog, id, DlgKind::Combo);
  if (!c) return -1;
  c->items.push_back({{OrEmpty(text)}, data});
  return static_cast<i32>(c->items.size()) - 1;
}

void Dlg_ComboReset(HDialog dialog, i32 id) {
  if (DlgControl* c = FindKind(dialog, id, DlgKind::Combo)) {
    c->items.clear();
    c->selection = -1;
    dialog->dirty = true;
  }
}

bool Dlg_ComboSetSelection(HDialog dialog, i32 id, i32 index) {
  DlgControl* c = FindKind(dialog, id, DlgKind::Combo);
  if (!c) return false;
  dialog->dirty = true;
  if (index < 0 || index >= static_cast<i32>(c->items.size())) {
    // Any index out of range clears the selection, but only -1, the request to clear it, counts as
    // success. Unlike a choice by the user, a call here sends no message.
    c->selection = -1;
    return index == -1;
  }
  c->selection = index;
  return true;
}

i32 Dlg_ComboGetSelection(HDialog dialog, i32 id) {
  const DlgControl* c = FindKind(dialog, id, DlgKind::Combo);
  return c ? c->selection : -1;
}

i32 Dlg_ComboCount(HDialog dialog, i32 id) {
  const DlgControl* c = FindKind(dialog, id, DlgKind::Combo);
  return c ? static_cast<i32>(c->items.size()) : 0;
}

sys::iptr Dlg_ComboGetItemData(HDialog dialog, i32 id, i32 index) {
  const DlgControl* c = FindKind(dialog, id, DlgKind::Combo);
  // -1 can also be an item's own data, so a caller that stores -1 must check the index itself.
  if (!c || index < 0 || index >= static_cast<i32>(c->items.size())) return -1;
  return c->items[index].data;
}

void Dlg_TrackBarSetRange(HDialog dialog, i32 id, i32 low, i32 high) {
  DlgControl* c = FindKind(dialog, id, DlgKind::TrackBar);
  if (!c) return;
  // The limits may come in either order. They are sorted here because SetTrackPos needs them so;
  // the position is then fitted again: 8 becomes 5 when the range shrinks to 0 to 5.
  c->low = std::min(low, high);
  c->high = std::max(low, high);
  SetTrackPos(c, c->pos);
  dialog->dirty = true;
}

void Dlg_TrackBarSetTick(HDialog dialog, i32 id, i32 position) {
  if (DlgControl* c = FindKind(dialog, id, DlgKind::TrackBar)) c->ticks.push_back(position);
}

void Dlg_TrackBarSetPos(HDialog dialog, i32 id, i32 position) {
  if (DlgControl* c = FindKind(dialog, id, DlgKind::TrackBar)) {
    SetTrackPos(c, position);
    dialog->dirty = true;
  }
}

i32 Dlg_TrackBarGetPos(HDialog dialog, i32 id) {
  const DlgControl* c = FindKind(dialog, id, DlgKind::TrackBar);
  return c ? c->pos : 0;
}

void Dlg_ListViewAddColumn(HDialog dialog, i32 id, const char* title, i32 width) {
  if (DlgControl* c = FindKind(dialog, id, DlgKind::ListView)) {
    c->columns.push_back({OrEmpty(title), width});
    dialog->dirty = true;
  }
}

i32 Dlg_ListViewInsertItem(HDialog dialog, i32 id, i32 index, const char* text, sys::iptr data) {
  DlgControl* c = FindKind(dialog, id, DlgKind::ListView);
  if (!c) return -1;
  const i32 count = static_cast<i32>(c->items.size());
  // An index beyond the end appends and a negative one inserts at the top, so callers should go by
  // the row returned.
  index = std::clamp(index, 0, count);
  c->items.insert(c->items.begin() + index, DlgItem{{OrEmpty(text)}, data});
  // Keeps the same item selected: with row 2 selected, an insertion at row 1 moves the selection
  // to 3.
  if (c->selection >= index) ++c->selection;
  dialog->dirty = true;
  return index;
}

void Dlg_ListViewSetItemText(HDialog dialog, i32 id, i32 row, i32 column, const char* text) {
  DlgControl* c = FindKind(dialog, id, DlgKind::ListView);
  if (!c || row < 0 || row >= static_cast<i32>(c->items.size()) || column < 0 || column > 63)
    return;
  std::vector<std::string>& cells = c->items[row].cells;
  // Rows start with the one cell given on insertion and grow when needed: setting column 3 makes
  // four cells, with the ones between empty. The check above allows columns 0 to 63.
  if (static_cast<i32>(cells.size()) <= column) cells.resize(static_cast<size_t>(column) + 1);
  cells[column] = OrEmpty(text);
  dialog->dirty = true;
}

bool Dlg_ListViewSetSelection(HDialog dialog, i32 id, i32 row) {
  DlgControl* c = FindKind(dialog, id, DlgKind::ListView);
  if (!c || row < -1 || row >= static_cast<i32>(c->items.size())) return false;
  // -1 clears the selection and leaves the scroll position; a valid row is also scrolled into
  // view.
  if (row < 0) c->selection = -1;
  else SelectRow(c, row);
  dialog->dirty = true;
  return true;
}

i32 Dlg_ListViewGetSelection(HDialog dialog, i32 id) {
  const DlgControl* c = FindKind(dialog, id, DlgKind::ListView);
  return c ? c->selection : -1;
}

i32 Dlg_ListViewCount(HDialog dialog, i32 id) {
  const DlgControl* c = FindKind(dialog, id, DlgKind::ListView);
  return c ? static_cast<i32>(c->items.size()) : 0;
}

sys::iptr Dlg_ListViewGetItemData(HDialog dialog, i32 id, i32 row) {
  const DlgControl* c = FindKind(dialog, id, DlgKind::ListView);
  if (!c || row < 0 || row >= static_cast<i32>(c->items.size())) return -1;
  return c->items[row].data;
}

// On true the picture's lock is held and stays held until Dlg_UnlockPicture, so each success needs
// exactly one unlock. On false nothing is locked and pixels is not filled in.
bool Dlg_LockPicture(HDialog dialog, i32 id, sys::Pixels* pixels) {
  DlgControl* c = FindKind(dialog, id, DlgKind::Picture);
  if (!c || !c->picture || !pixels) return false;
  DlgPicture& p = *c->picture;
  p.lock.lock();
  pixels->data = p.pixels.data();
  // The pitch is in bytes, at two bytes a pixel.
  pixels->pitch = p.width * 2;
  pixels->width = p.width;
  pixels->height = p.height;
  return true;
}

// Call only after Dlg_LockPicture has succeeded. The picture is marked as changed while the lock
// is still held, so another holder of the lock sees the mark together with the new pixels.
void Dlg_UnlockPicture(HDialog dialog, i32 id) {
  DlgControl* c = FindKind(dialog, id, DlgKind::Picture);
  if (!c || !c->picture) return;
  c->picture->changed = true;
  c->picture->lock.unlock();
}
