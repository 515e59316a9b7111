// Drawing a dialog over the page: the window port's pixels, the interface colours of the
// palette and the dialog font, in the look of the game's pages.
#include "front/dialogs.h"
#include "gfx/gfx.h"

#include <algorithm>

namespace {

constexpr char kFace[] = "Liberation Sans";

// Ready-made 16-bit pixel values, one for each role in the drawing. Colours() fills the fields by
// position, so a field added or moved here needs the same change in its initialiser list.
struct Look {
  u16 face, frame, caption, captionText, text, grey, field, fieldText, button, light,
      focus, selection;
};

// Reads the palette afresh on each call. Dlg_Draw calls it for every drawing, so a changed
// g_uiColours shows at the next redraw.
Look Colours() {
  return {g_uiColours[1], g_uiColours[4], g_uiColours[12], 0xFFFF, 0xFFFF, g_uiColours[3],
          0x0000, 0xFFFF, g_uiColours[2], 0xFFFF, g_uiColours[13], g_uiColours[11]};
}

// Wraps one DrawContext with the font and its metrics for the length of a single drawing.
// Rectangles are half-open: right and bottom lie one past the last pixel.
struct Painter {
  sys::DrawContext* dc;
  sys::Font font;
  i32 ascent, height;

  void Fill(const sys::Rect& r, u16 colour) { sys::draw_fill_rect(dc, r, colour); }
  // Four fills one pixel thick, all inside r. For r from 10 to 20 the side edges are columns 10
  // and 19, so nested frames come from calling this with Inset(r, 1), Inset(r, 2) and so on.
  void Frame(const sys::Rect& r, u16 colour) {
    Fill({r.left, r.top, r.right, r.top + 1}, colour);
    Fill({r.left, r.bottom - 1, r.right, r.bottom}, colour);
    Fill({r.left, r.top, r.left + 1, r.bottom}, colour);
    Fill({r.right - 1, r.top, r.right, r.bottom}, colour);
  }
  // Without a font every width is 0, so layouts built on it still work and just lose the room for
  // text.
  i32 Width(const std::string& text) const { return font ? sys::text_width(font, text) : 0; }
  // The text with its top at y, held to `clip`.
  void Text(const std::string& text, i32 x, i32 y, u16 colour, const sys::Rect& clip) {
    // draw_text is given the baseline, hence the ascent added to the top.
    if (font && !text.empty()) sys::draw_text(dc->pixels, font, x, y + ascent, text, colour, clip);
  }
  void Centred(const std::string& text, const sys::Rect& r, u16 colour) {
    // A text of 40 in a rectangle 100 wide starts 30 from its left. A text wider than r gets a
    // negative offset and loses both ends to the clip.
    Text(text, r.left + (r.right - r.left - Width(text)) / 2,
         r.top + (r.bottom - r.top - height) / 2, colour, r);
  }
};

sys::Rect Offset(const sys::Rect& r, i32 x, i32 y) {
  return {r.left + x, r.top + y, r.right + x, r.bottom + y};
}

sys::Rect Inset(const sys::Rect& r, i32 by) {
  return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// Words wrapped to the width; line breaks kept.
std::vector<std::string> Wrap(const Painter& p, const std::string& text, i32 width) {
  std::vector<std::string> lines;
  std::string line, word;
  // Moves the pending word onto the current line, or starts a new line with it if the joined text
  // would be too wide. With 6 pixels a character and a width of 60, "open the file" gives "open
  // the" (48) and then "file", as all three words need 78. A word wider than the whole width is
  // not split but gets a line of its own. An empty word returns at once, so runs of spaces
  // collapse into one.
  auto flushWord = [&] {
    if (word.empty()) return;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (!line.empty() && p.Width(joined) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    word.clear();
  };
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      flushWord();
      // Pushed even when empty, which keeps blank lines between paragraphs.
      lines.push_back(line);
      line.clear();
    } else if (c == ' ') {
      flushWord();
    } else {
      word += c;
    }
  }
  flushWord();
  // A text that ends in a line break gets no extra empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The top dialog holds the focus for itself and for the page it shows. Both number their controls
// from 0, so the record has to match as well as the index.
bool HasFocus(const DialogRec* top, const DialogRec* rec, i32 index) {
  return top->focusRec == rec && top->focus == index;
}

void DrawButton(Painter& p, const Look& look, const DlgControl& c, const sys::Rect& r,
                bool focused, bool pressed) {
  p.Fill(r, pressed ? look.face : look.button);
  p.Frame(r, c.isDefault ? look.light : look.frame);
  if (c.isDefault) p.Frame(Inset(r, 1), look.light);  // the default button's heavier rim
  // The rim takes rings 0 and 1, so the focus ring at 3 stays apart from it by one ring of the
  // button's own colour.
  if (focused) p.Frame(Inset(r, 3), look.focus);
  p.Centred(c.text, Inset(r, 2), c.enabled ? look.text : look.grey);
}

void DrawMark(Painter& p, const Look& look, const DlgControl& c, const sys::Rect& r,
              bool focused) {
  // At most 10 pixels, and centred: in a row 13 high the box starts 1 below the top. The mark
  // inside is then 6 by 6 for a check and 4 by 4 for a radio.
  const i32 side = std::min<i32>(10, r.bottom - r.top);
  const i32 top = r.top + (r.bottom - r.top - side) / 2;
  const sys::Rect box{r.left, top, r.left + side, top + side};
  p.Fill(box, look.field);
  p.Frame(box, look.frame);
  if (c.checked) p.Fill(Inset(box, c.kind == DlgKind::Radio ? 3 : 2), look.light);
  const sys::Rect label{r.left + side + 4, r.top, r.right, r.bottom};
  p.Text(c.text, label.left, r.top + (r.bottom - r.top - p.height) / 2,
         c.enabled ? look.text : look.grey, label);
  if (focused) p.Frame(label, look.focus);
}

void DrawEdit(Painter& p, const Look& look, const DlgControl& c, const sys::Rect& r,
              bool focused) {
  p.Fill(r, look.field);
  p.Frame(r, focused ? look.focus : look.frame);
  const sys::Rect inner = Inset(r, 2);
  const u16 colour = c.enabled ? look.fieldText : look.grey;
  // Each DlgLine holds start and end offsets into c.text, with end one past its last character.
  const std::vector<DlgLine> lines = Dlg_EditLines(c);
  i32 y = inner.top;
  for (i32 line = c.firstLine; line < static_cast<i32>(lines.size()) && y < inner.bottom; ++line) {
    const DlgLine& l = lines[line];
    const std::string text = c.text.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.end - l.start));
    // A line edit slides its text left to keep the caret in view.
    i32 x = inner.left + 1;
    if (!c.multiline) {
      // Width of the text before the caret, clamped to this line. With an inner width of 100 the
      // text may run to 97 unshifted; a caret at 120 slides it left by 23, which puts the caret at
      // inner.left + 98, still inside the field.
      const i32 caretX = p.Width(text.substr(0, static_cast<size_t>(std::clamp(c.caret - l.start, 0, l.end - l.start))));
      x -= std::max(0, caretX - (inner.right - inner.left - 3));
    }
    if (c.allSelected && focused)
      p.Fill({x, y, std::min(inner.right, x + p.Width(text)), y + p.height}, look.selection);
    p.Text(text, x, y, colour, inner);
    // The caret at a wrap shows at the start of the next line, as the caret moves there.
    const bool caretHere = c.caret >= l.start && c.caret <= l.end &&
                           !(c.caret == l.end && line + 1 < static_cast<i32>(lines.size()) &&
                             lines[line + 1].start == l.end);
    if (focused && caretHere) {
      const i32 cx = x + p.Width(text.substr(0, static_cast<size_t>(c.caret - l.start)));
      if (cx < inner.right) p.Fill({cx, y, cx + 1, std::min(inner.bottom, y + p.height)}, look.text);
    }
    y += p.height;
  }
}

void DrawCombo(Painter& p, const Look& look, const DlgControl& c, const sys::Rect& r,
               bool focused) {
  p.Fill(r, look.field);
  p.Frame(r, focused ? look.focus : look.frame);
  // The arrow button is a square as wide as the combo is high.
  const i32 arrow = r.bottom - r.top;
  const sys::Rect button{r.right - arrow, r.top, r.right, r.bottom};
  p.Fill(Inset(button, 1), look.button);
  // Each row is one pixel high and loses a pixel at both ends: 8, 6, 4, then 2 wide.
  for (i32 k = 0; k < 4; ++k)  // a small triangle pointing down
    p.Fill({button.left + arrow / 2 - 4 + k, button.top + arrow / 2 - 2 + k,
            button.left + arrow / 2 + 4 - k, button.top + arrow / 2 - 1 + k}, look.text);
  // A selection outside the items, such as -1, leaves the field blank. The chosen item must have
  // at least one cell.
  if (c.selection >= 0 && c.selection < static_cast<i32>(c.items.size()))
    p.Text(c.items[c.selection].cells[0], r.left + 3, r.top + (r.bottom - r.top - p.height) / 2,
           look.fieldText, {r.left + 2, r.top, button.left, r.bottom});
}

void DrawDropList(Painter& p, const Look& look, const DlgControl& c, const sys::Rect& r) {
  const i32 row = p.height + 2;
  // An empty list still opens with one blank row. The extra 2 in the height below is for the
  // frame: three items in a font 13 high make 3 * 15 + 2 = 47.
  const i32 rows = std::max<i32>(1, static_cast<i32>(c.items.size()));
  const sys::Rect list{r.left, r.bottom, r.right, r.bottom + rows * row + 2};
  p.Fill(list, look.field);
  p.Frame(list, look.frame);
  for (i32 i = 0; i < static_cast<i32>(c.items.size()); ++i) {
    const sys::Rect line{list.left + 1, list.top + 1 + i * row, list.right - 1,
                         list.top + 1 + (i + 1) * row};
    // The highlight goes down before the text, which would otherwise be covered.
    if (i == c.selection) p.Fill(line, look.selection);
    p.Text(c.items[i].cells[0], line.left + 2, line.top + 1, look.fieldText, line);
  }
}

void DrawTrackBar(Painter& p, const Look& look, const DlgControl& c, const sys::Rect& r,
                  bool focused) {
  if (focused) p.Frame(r, look.focus);
  const i32 mid = (r.top + r.bottom) / 2;
  p.Fill({r.left + 6, mid - 1, r.right - 6, mid + 1}, look.frame);
  // The 6 pixels kept free at each end leave room for the thumb, which reaches 3 to either side of
  // its position.
  const i32 span = std::max(1, r.right - r.left - 12);
  // At least 1, so a bar whose low and high are equal does not divide by zero.
  const i32 range = std::max(1, c.high - c.low);
  for (i32 tick : c.ticks) {
    const i32 x = r.left + 6 + (tick - c.low) * span / range;
    p.Fill({x, r.bottom - 4, x + 1, r.bottom - 1}, look.frame);
  }
  // Multiplies before dividing to keep the fraction: with a span of 100 and a range of 0 to 10,
  // position 3 lands 30 pixels along. The ticks use the same formula, so the thumb lines up with
  // them.
  const i32 x = r.left + 6 + (c.pos - c.low) * span / range;
  p.Fill({x - 3, mid - 6, x + 4, mid + 6}, look.light);
}

void DrawListView(Painter& p, const Look& look, const DlgControl& c, const sys::Rect& r,
                  bool focused) {
  p.Fill(r, look.field);
  p.Frame(r, focused ? look.focus : look.frame);
  const i32 row = p.height + 2;
  const sys::Rect inner = Inset(r, 1);
  const sys::Rect header{inner.left, inner.top, inner.right, inner.top + row};
  p.Fill(header, look.button);
  i32 x = inner.left;
  for (const DlgColumn& column : c.columns) {
    const i32 width = column.width > 0 ? column.width : p.Width(column.title) + 12;
    p.Text(column.title, x + 3, header.top + 1, look.text, {x, header.top, x + width, header.bottom});
    x += width;
  }
  for (i32 i = c.firstRow; i < static_cast<i32>(c.items.size()); ++i) {
    // The added 1 skips the header row.
    const i32 top = inner.top + (i - c.firstRow + 1) * row;
    // Only rows that fit whole are drawn. With rows of 15 and an inner height of 100, that is the
    // header and five items.
    if (top + row > inner.bottom) break;
    const sys::Rect line{inner.left, top, inner.right, top + row};
    if (i == c.selection) p.Fill(line, look.selection);
    i32 cx = inner.left;
    for (size_t k = 0; k < c.items[i].cells.size(); ++k) {
      const i32 width = k < c.columns.size() && c.columns[k].width > 0 ? c.columns[k].width
                                                                        : inner.right - cx;
      p.Text(c.items[i].cells[k], cx + 3, top + 1, look.fieldText,
             {cx, top, std::min(inner.right, cx + width), top + row});
      cx += width;
    }
  }
}

// Copies the picture pixel for pixel from the top left of r, without scaling; r's right and bottom
// play no part, and only the surface's edges cut it. The control must have a picture.
void DrawPicture(Painter& p, DlgControl& c, const sys::Rect& r) {
  DlgPicture& picture = *c.picture;
  std::lock_guard<std::mutex> guard(picture.lock);
  // Cleared under the same lock as the copy, so a change flagged under that lock afterwards stays
  // set for the next drawing.
  picture.changed = false;
  const sys::Pixels& to = p.dc->pixels;
  for (i32 y = 0; y < picture.height; ++y) {
    const i32 sy = r.top + y;
    if (sy < 0 || sy >= to.height) continue;
    // The pitch counts bytes, so the row is found through a byte pointer before going back to
    // 16-bit pixels.
    u16* row = reinterpret_cast<u16*>(reinterpret_cast<u8*>(to.data) + static_cast<size_t>(sy) * to.pitch);
    for (i32 x = 0; x < picture.width; ++x) {
      const i32 sx = r.left + x;
      if (sx >= 0 && sx < to.width) row[sx] = picture.pixels[static_cast<size_t>(y) * picture.width + x];
    }
  }
}

// Lays the tabs from left to right, each 12 wider than its title and starting where the last one
// ended. The current tab stands 2 pixels taller and has its own fill.
void DrawTabs(Painter& p, const Look& look, const DialogRec* sheet, const DlgControl& c,
              const sys::Rect& r, bool focused) {
  i32 x = r.left;
  for (i32 i = 0; i < static_cast<i32>(sheet->pages.size()); ++i) {
    const std::string& title = sheet->pages[i]->title;
    const sys::Rect tab{x, r.top + (i == sheet->current ? 0 : 2), x + p.Width(title) + 12, r.bottom};
    p.Fill(tab, i == sheet->current ? look.button : look.face);
    p.Frame(tab, look.frame);
    p.Centred(title, tab, look.text);
    if (focused && i == sheet->current) p.Frame(Inset(tab, 2), look.focus);
    x = tab.right;
  }
  (void)c;
}

// Draws one record's controls in index order, so a later one covers an earlier one where they
// overlap. `top` supplies the focus and the pressed control, `rec` the controls and the client
// origin their rectangles are relative to.
void DrawControls(Painter& p, const Look& look, DialogRec* top, DialogRec* rec) {
  for (i32 i = 0; i < static_cast<i32>(rec->controls.size()); ++i) {
    DlgControl& c = rec->controls[i];
    const sys::Rect r = Offset(c.rect, rec->clientX, rec->clientY);
    const bool focused = HasFocus(top, rec, i);
    switch (c.kind) {
      case DlgKind::Static: {
        i32 y = r.top;
        for (const std::string& line : Wrap(p, c.text, r.right - r.left)) {
          p.Text(line, r.left, y, c.enabled ? look.text : look.grey, r);
          y += p.height;
        }
        break;
      }
      case DlgKind::Group:
        // The frame starts at half the text height so that the title sits on its top line; the
        // fill below breaks the line behind the title. The inside is left unfilled, so controls
        // already drawn there survive.
        p.Frame({r.left, r.top + p.height / 2, r.right, r.bottom}, look.frame);
        if (!c.text.empty()) {
          const sys::Rect label{r.left + 6, r.top, r.left + 10 + p.Width(c.text), r.top + p.height};
          p.Fill(label, look.face);
          p.Text(c.text, label.left + 2, r.top, look.text, label);
        }
        break;
      case DlgKind::Button:
        DrawButton(p, look, c, r, focused, top->pressedRec == rec && top->pressed == i);
        break;
      case DlgKind::Check: case DlgKind::Radio: DrawMark(p, look, c, r, focused); break;
      case DlgKind::Edit: DrawEdit(p, look, c, r, focused); break;
      case DlgKind::Combo: DrawCombo(p, look, c, r, focused); break;
      case DlgKind::TrackBar: DrawTrackBar(p, look, c, r, focused); break;
      case DlgKind::ListView: DrawListView(p, look, c, r, focused); break;
      case DlgKind::Picture: DrawPicture(p, c, r); break;
      case DlgKind::Tabs: DrawTabs(p, look, rec, c, r, focused); break;
    }
  }
  // An open list lies over the controls below it.
  for (DlgControl& c : rec->controls)
    if (c.kind == DlgKind::Combo && c.dropped)
      DrawDropList(p, look, c, Offset(c.rect, rec->clientX, rec->clientY));
}

// Runs `draw` with the window port begun drawing; false without a window port.
template <typename F>
bool OnWindowPort(F draw) {
  if (!g_windowPort) return false;
  // Kept so that the caller's port can be made current again after the drawing.
  DrawPort* previous = qdCurrentPort();
  qdSetPort(g_windowPort);
  // The context is asked for only once drawing has begun, and `draw` runs only when there is one.
  bool ok = qdBeginDraw() && qdGetPortDC();
  if (ok) draw(qdGetPortDC());
  qdEndDraw();
  if (previous) qdSetPort(previous);
  return ok;
}

// Cuts r to the surface. A rectangle wholly outside comes back reversed, as 700 to 800 on a
// surface 640 wide gives left 700 and right 640, so callers must treat right below left as empty.
sys::Rect Clipped(const sys::Rect& r, const sys::Pixels& to) {
  return {std::max(0, r.left), std::max(0, r.top), std::min(to.width, r.right),
          std::min(to.height, r.bottom)};
}

}  // namespace

sys::Font Dlg_Font() {
  // Opened on the first call and kept for all later ones; a failed opening is kept too and not
  // tried again.
  static sys::Font font = sys::open_font(kFace, kDlgFontHeight, 400, false, false);
  return font;
}

void Dlg_Units(i32* unitX, i32* unitY) {
  // The dialog units of a font of average width 6 and height 13 without one.
  sys::FontMetrics m;
  if (sys::Font font = Dlg_Font()) m = sys::font_metrics(font);
  *unitX = m.average_width > 0 ? m.average_width : 6;
  *unitY = m.height > 0 ? m.height : 13;
}

// A square 3 pixels in from the caption's edges: with a caption 19 high its side is 13. The
// position follows the dialog's frame, so it moves with it.
sys::Rect Dlg_CloseBox(const DialogRec* dialog) {
  const i32 side = Dlg_CaptionHeight() - 6;
  const i32 right = dialog->frame.right - kDlgBorder - 3;
  const i32 top = dialog->frame.top + kDlgBorder + 3;
  return {right - side, top, right, top + side};
}

i32 Dlg_CaptionHeight() {
  i32 unitX = 0, unitY = 0;
  Dlg_Units(&unitX, &unitY);
  return unitY + 6;
}

void Dlg_SaveUnder(HDialog dialog) {
  // Dlg_Draw calls this every time, and only the first call may copy: a later one would pick up
  // the dialog's own pixels in place of the page's.
  if (dialog->saved) return;
  OnWindowPort([&](sys::DrawContext* dc) {
    const sys::Rect r = Clipped(dialog->frame, dc->pixels);
    dialog->underRect = r;
    dialog->under.clear();
    for (i32 y = r.top; y < r.bottom; ++y) {
      const u16* row = reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(dc->pixels.data) +
                                                    static_cast<size_t>(y) * dc->pixels.pitch);
      // Rows are stored end to end without the surface's padding. The max turns a reversed
      // rectangle into an empty row.
      dialog->under.insert(dialog->under.end(), row + r.left, row + std::max(r.left, r.right));
    }
    // Set inside the callback, so if the port could not be drawn on, the next call tries again.
    dialog->saved = true;
  });
}

void Dlg_RestoreUnder(HDialog dialog) {
  if (!dialog->saved) return;
  OnWindowPort([&](sys::DrawContext* dc) {
    const sys::Rect r = Clipped(dialog->underRect, dc->pixels);
    // The surface may have another size by now. Rows of a different width would no longer match
    // the stored ones, so nothing is copied back then.
    if (r.left != dialog->underRect.left || r.right != dialog->underRect.right) return;
    const size_t width = static_cast<size_t>(std::max(0, r.right - r.left));
    size_t at = 0;
    // Also stops when the stored pixels run out, so a copy never reads past the end of `under`.
    for (i32 y = r.top; y < r.bottom && at + width <= dialog->under.size(); ++y, at += width) {
      u16* row = reinterpret_cast<u16*>(reinterpret_cast<u8*>(dc->pixels.data) +
                                        static_cast<size_t>(y) * dc->pixels.pitch);
      std::copy(dialog->under.begin() + static_cast<std::ptrdiff_t>(at),
                dialog->under.begin() + static_cast<std::ptrdiff_t>(at + width), row + r.left);
    }
  });
  // Lets the next Dlg_SaveUnder take a new copy, as is needed once the dialog has moved or the
  // page has changed.
  dialog->saved = false;
}

// Repaints the whole dialog from back to front within one OnWindowPort call: face and border,
// caption and close box, then the page and the dialog's own controls. The pixels underneath must
// be saved before the first fill, since they are lost after it.
void Dlg_Draw(HDialog dialog) {
  Dlg_SaveUnder(dialog);
  const bool drawn = OnWindowPort([&](sys::DrawContext* dc) {
    const Look look = Colours();
    // The height of 13 matches the fallback in Dlg_Units, so the layout holds without a font.
    Painter p{dc, Dlg_Font(), 0, 13};
    if (p.font) {
      const sys::FontMetrics m = sys::font_metrics(p.font);
      p.ascent = m.ascent;
      p.height = m.height;
    }
    const sys::Rect& f = dialog->frame;
    p.Fill(f, look.face);
    for (i32 k = 0; k < kDlgBorder; ++k) p.Frame(Inset(f, k), look.frame);
    const sys::Rect caption{f.left + kDlgBorder, f.top + kDlgBorder, f.right - kDlgBorder,
                            f.top + kDlgBorder + Dlg_CaptionHeight()};
    p.Fill(caption, look.caption);
    const sys::Rect close = Dlg_CloseBox(dialog);
    // The close box shares `pressed` with the control indices and is told apart by its own value.
    const bool held = dialog->pressedRec == dialog && dialog->pressed == kDlgPressedCloseBox;
    p.Text(dialog->title, caption.left + 4, caption.top + (caption.bottom - caption.top - p.height) / 2,
           look.captionText, {caption.left, caption.top, close.left - 2, caption.bottom});
    p.Fill(close, held ? look.face : look.button);
    p.Frame(close, look.frame);
    // Two diagonals, one pixel a row. With a side of 13, k runs from 3 to 9 and they cross at 6.
    for (i32 k = 3; k < close.right - close.left - 3; ++k) {  // the cross
      p.Fill({close.left + k, close.top + k, close.left + k + 1, close.top + k + 1}, look.text);
      p.Fill({close.right - 1 - k, close.top + k, close.right - k, close.top + k + 1}, look.text);
    }
    // Dlg_InputTarget gives either the dialog itself or another record, the page, which is drawn
    // here with a frame one pixel outside its client area. Without the test a plain dialog would
    // draw its controls twice.
    if (DialogRec* page = Dlg_InputTarget(dialog); page != dialog) {
      const sys::Rect area{page->clientX - 1, page->clientY - 1,
                           page->clientX + page->frame.right - page->frame.left + 1,
                           page->clientY + page->frame.bottom - page->frame.top + 1};
      p.Frame(area, look.frame);
      DrawControls(p, look, dialog, page);
    }
    DrawControls(p, look, dialog, dialog);
  });
  // Stays dirty when the port could not be drawn on, so the redraw is still owed.
  if (drawn) dialog->dirty = false;
}
