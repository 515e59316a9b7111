// Text drawing on the current port: plain, shadowed, outlined and framed texts, fitting
// a text to a width, word wrapping, and the battle's ring of chat messages.
#include "gfx/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "gfx/fonts.h"
#include "gfx/palette.h"

namespace {

// Draws a text by setting the port's colour, moving the pen and handing a run of bytes to the
// platform layer in the port's font. Shadowed and outlined forms repeat that pass in black at
// nearby points before the coloured one. Code that measures, cuts or wraps walks the bytes with
// Text_NextIndex, so a double-byte character counts as one step. Font, colour and pen belong to
// the current port and persist between calls, so the order of setting and drawing matters. The
// chat part only sizes and clears the message ring.
constexpr u32 kWhite = 0;
constexpr u32 kBlack = 255;
constexpr u32 kEllipsisText = 31360;
constexpr u32 kBevelLight = 11;
constexpr u32 kBevelDark = 6;
constexpr u32 kCaptionFill = 244;
constexpr i16 kCaptionFont = 1001;
constexpr u16 kCaptionSize = 10;
constexpr i32 kChatRowSpacing = 32;

// The first `count` bytes at the current position, which moves past them.
void DrawRun(const char* text, i32 count) {
  sys::DrawContext* dc = qdGetPortDC();
  // With no port, no font or nothing to draw, this quietly does nothing, so the callers above it
  // need not check the port themselves.
  if (!dc || !text || count <= 0 || !g_textPort || !g_textPort->font) return;
  sys::draw_text(dc, dc->position.x, dc->position.y,
                 std::string_view(text, static_cast<size_t>(count)), sys::draw_font_run,
                 g_textPort->font);
}

void SetColour(u32 colour) {
  if (sys::DrawContext* dc = qdGetPortDC()) qdDCForeColor(dc, colour, 1);
}

void MoveTo(i32 x, i32 y) {
  if (sys::DrawContext* dc = qdGetPortDC()) sys::draw_move_to(dc, x, y);
}

// The pen has to be placed before DrawRun, which reads its start from the port's position.
void DrawAt(const char* text, i32 count, i32 x, i32 y, u32 colour) {
  SetColour(colour);
  MoveTo(x, y);
  DrawRun(text, count);
}

void DrawAt(const char* text, i32 x, i32 y, u32 colour) {
  if (text) DrawAt(text, static_cast<i32>(std::strlen(text)), x, y, colour);
}

i32 Width(const char* text, i32 first, i32 count) { return qdTextWidth(text, first, count); }

i32 Length(const char* text) { return static_cast<i32>(std::strlen(text)); }

// The index where every character of `text[0, end)` starts, and `end` last.
std::vector<i32> CharStarts(const char* text, i32 end) {
  std::vector<i32> starts;
  for (i32 i = 0; i < end; i = Text_NextIndex(text, i, end)) starts.push_back(i);
  starts.push_back(end);
  return starts;
}

// The shadow and outline passes draw one pixel up or left of the given point, so a minimum of 1
// keeps those passes at 0 or above.
void Clamp(i32* x, i32* y) {
  if (*x < 1) *x = 1;
  if (*y < 1) *y = 1;
}

void FillRect(sys::DrawContext* dc, i32 left, i32 top, i32 right, i32 bottom, u32 colour) {
  sys::draw_fill_rect(dc, sys::Rect{left, top, right, bottom},
                      Pal_IndexToPixel(static_cast<u8>(colour)));
}

// A one-pixel frame: light on the left and top, dark on the right and bottom.
void Bevel(sys::DrawContext* dc, const sys::Rect& r) {
  FillRect(dc, r.left, r.top, r.left + 1, r.bottom, kBevelLight);
  FillRect(dc, r.left, r.top, r.right, r.top + 1, kBevelLight);
  // The dark edges come last and so take the two shared corners, top right and bottom left.
  FillRect(dc, r.right - 1, r.top, r.right, r.bottom, kBevelDark);
  FillRect(dc, r.left, r.bottom - 1, r.right, r.bottom, kBevelDark);
}

}  // namespace

bool Text_IsLeadByte(u8 c) {
  if (!g_farEastLanguage) return false;
  // Under charset 128 the bytes 0xA0 to 0xDF between the two ranges are single characters; under
  // the others they are lead bytes. So 0xB1 stands alone here but starts a pair below.
  if (App_GetFontCharset() == 128) return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  return c >= 0x81 && c <= 0xFE;
}

i32 Text_NextIndex(const char* text, i32 i, i32 end) {
  if (i >= end) return end;
  // A lead byte that is last before `end`, or is followed by the terminator, counts as one byte,
  // so the result stays within `end`. Below `end` the index grows by at least 1, which is what
  // ends the loops built on it.
  if (Text_IsLeadByte(static_cast<u8>(text[i])) && i + 1 < end && text[i + 1] != '\0')
    return i + 2;
  return i + 1;
}

void Text_DrawShadowed(const char* text, i32 x, i32 y) { Text_DrawShadowedColor(text, x, y, kWhite); }

// The black copy lies at the given point and the coloured one a pixel up and left, so (1, 1) puts
// the text itself at (0, 0). Black goes first, or it would cover the text.
void Text_DrawShadowedColor(const char* text, i32 x, i32 y, u32 colour) {
  Clamp(&x, &y);
  DrawAt(text, x, y, kBlack);
  DrawAt(text, x - 1, y - 1, colour);
}

// Here the text stays at the given point and the shadow falls below and to the left. The port's
// face is set to 0 afterwards, so a caller that wants another face must set it again.
void Text_DrawShadowedBL(const char* text, i32 x, i32 y, u32 colour) {
  Clamp(&x, &y);
  DrawAt(text, x - 1, y + 1, kBlack);
  DrawAt(text, x, y, colour);
  qdTextFace(0);
}

// Two black copies on opposite corners make the outline; the coloured copy must come last to lie
// on top of both.
void Text_DrawOutlined(const char* text, i32 x, i32 y, u32 colour) {
  Clamp(&x, &y);
  DrawAt(text, x - 1, y - 1, kBlack);
  DrawAt(text, x + 1, y + 1, kBlack);
  DrawAt(text, x, y, colour);
}

void Text_DrawNumberWhite(i32 number, i32 x, i32 y) {
  char text[16];
  // The longest value, -2147483648, takes 12 bytes with its terminator, so 16 hold every 32-bit
  // number.
  std::snprintf(text, sizeof text, "%d", number);
  Text_DrawShadowed(text, x, y);
}

void Text_DrawNumberShadowed(i32 number, i32 x, i32 y, u32 colour) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  Text_DrawShadowedColor(text, x, y, colour);
}

void Text_DrawNumberCentered(i32 number, i32 x, i32 y, u32 colour) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  Clamp(&x, &y);
  // `x` is the middle of the number: a width of 18 at x = 100 puts the shadow at 91 and the
  // coloured digits at 90.
  const i32 left = x - qdStringWidth(text) / 2;
  DrawAt(text, left, y, kBlack);
  DrawAt(text, left - 1, y - 1, colour);
}

void Text_Draw(const char* text, i32 x, i32 y, u32 colour) { DrawAt(text, x, y, colour); }

void Text_DrawAtPen(const char* text) {
  if (text) DrawRun(text, Length(text));
}

// The unnamed middle argument is ignored: the run starts at `text` itself, at the pen.
void Text_DrawChars(const char* text, i32, i32 count) { DrawRun(text, count); }

void Text_DrawCharsAtPen(const char* text, i32 count) { DrawRun(text, count); }

void Text_DrawString(const char* text) {
  if (text) Text_DrawChars(text, 0, Length(text));
}

// The first row lies one row height below the rectangle's top. Only its left and top are used, so
// nothing is wrapped or clipped at the other edges, and the colour is whatever the port holds.
void Text_DrawLines(const char* text, i32, const sys::Rect* rect) {
  if (!text || !rect) return;
  const i32 rowHeight = MsgBox_GetRowHeight();
  i32 y = rect->top + rowHeight;
  MoveTo(rect->left, y);
  const i32 end = Length(text);
  for (i32 i = 0; i < end;) {
    if (text[i] == '\r' || text[i] == '\n') {
      y += rowHeight;
      MoveTo(rect->left, y);
      ++i;
      continue;
    }
    const i32 next = Text_NextIndex(text, i, end);
    // Drawing one character at a time works because DrawRun leaves the pen behind the character it
    // drew.
    DrawRun(text + i, next - i);
    i = next;
  }
}

void Text_DrawFramedCaption(sys::Rect* rect, const char* text) {
  sys::DrawContext* dc = qdGetPortDC();
  if (!rect) return;
  if (dc) {
    Bevel(dc, *rect);
    Bevel(dc, sys::Rect{rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1});
  }
  // The caller's rectangle is shrunk for good, by the two pixels of the double frame on every
  // side, even when there is no port to draw on.
  rect->left += 2;
  rect->top += 2;
  rect->right -= 2;
  rect->bottom -= 2;
  if (dc) FillRect(dc, rect->left, rect->top, rect->right, rect->bottom, kCaptionFill);
  // Font and size are set before the text is measured, and they stay set in the port even when
  // `text` is null.
  qdTextFont(kCaptionFont);
  qdTextSize(kCaptionSize);
  if (!text) return;
  const i32 x = rect->left + (rect->right - rect->left) / 2 - qdStringWidth(text) / 2;
  // An inner area from 12 to 28 gives 28 - 8 + 3 = 23.
  const i32 y = rect->bottom - (rect->bottom - rect->top) / 2 + 3;
  Text_DrawShadowed(text, x, y);
}

i16 Text_GetWidth(const char* text) { return text ? qdStringWidth(text) : 0; }

i16 Text_ExtentWidth(sys::DrawContext*, const char* text, i32 count) {
  return text ? qdTextWidth(text, 0, count) : 0;
}

void Text_CenterX(const char* text, i32, i32 x, i32* left) {
  *left = text ? x - qdStringWidth(text) / 2 : x;
}

// Shortens `text` in place; `size` is the whole buffer in bytes, terminator included. A text that
// already fits is left as it is, without an ellipsis.
void Text_FitWidth(char* text, i32 width, bool withEllipsis, u32 size) {
  if (!text || size == 0) return;
  const i32 length = Length(text);
  if (Width(text, 0, length) <= width) return;
  const char* ellipsis = withEllipsis ? Res_GetString(kEllipsisText) : "";
  if (!ellipsis) ellipsis = "";
  const std::vector<i32> starts = CharStarts(text, length);
  const i32 chars = static_cast<i32>(starts.size()) - 1;
  // A long ellipsis is cut so that the candidate still fits the buffer.
  std::string candidate;
  // The first try already drops two characters: ten characters become eight plus the ellipsis,
  // then seven, and so on. The loop ends at zero kept characters even if the ellipsis alone is too
  // wide.
  for (i32 drop = 2;; ++drop) {
    const i32 kept = drop <= chars ? starts[static_cast<size_t>(chars - drop)] : 0;
    candidate.assign(text, static_cast<size_t>(kept));
    candidate += ellipsis;
    if (candidate.size() > size - 1) candidate.resize(size - 1);
    if (kept == 0 || Width(candidate.c_str(), 0, static_cast<i32>(candidate.size())) <= width)
      break;
  }
  std::memcpy(text, candidate.c_str(), candidate.size() + 1);
}

// The space or '\r' counts as part of the word: in "ab cd" a scan from 0 returns 3, the start of
// "cd". Without either, the result is `end`.
i32 Text_FindWordEnd(const char* text, i32 start, i32 end) {
  for (i32 i = start; i < end; i = Text_NextIndex(text, i, end))
    if (text[i] == ' ' || text[i] == '\r') return i + 1;
  return end;
}

// Finds the last space at least two bytes before `position`: for "ab cd" and 5 that is 2.
// Character starts can only be told from the front, so the whole text is scanned first. The 1 for
// "none found" looks like an index, so a caller must check that a space is really there.
i32 Text_FindBreakBack(const char* text, i32 position) {
  const std::vector<i32> starts = CharStarts(text, Length(text));
  for (auto it = starts.rbegin(); it != starts.rend(); ++it)
    if (*it <= position - 2 && text[*it] == ' ') return *it;
  return 1;
}

void Text_DrawWrapped2Lines(const char* text, i32 width, i32 x, i32 y, u32 colour,
                            i32 lineHeight, i32* nextY) {
  if (nextY) *nextY = y;
  if (!text) return;
  const i32 length = Length(text);
  if (Width(text, 0, length) <= width) {
    DrawAt(text, length, x, y, colour);
    return;
  }
  i32 cut = -1;
  // Moves the break left, space by space, until the first line fits. In "aaa bbb ccc" the first
  // try is 7, and if "aaa bbb" is still too wide the next is 3. `cut` keeps the latest space
  // tried.
  for (i32 position = length;;) {
    const i32 space = Text_FindBreakBack(text, position);
    if (space >= length || text[space] != ' ') break;
    cut = space;
    if (Width(text, 0, space) <= width) break;
    position = space;
  }
  // No space at all: there is nowhere to break.
  if (cut < 0) {
    DrawAt(text, length, x, y, colour);
    return;
  }
  DrawAt(text, cut, x, y, colour);
  // The space at the break is dropped. The second line is indented by 5 and drawn whole, however
  // wide it is.
  DrawAt(text + cut + 1, length - cut - 1, x + 5, y + lineHeight, colour);
  // This is the row of the last line drawn, not the free row below it.
  if (nextY) *nextY = y + lineHeight;
}

void Text_DrawWordWrapped(const char* text, i32 length, i32 width, i32 x, i32 y, u32 colour,
                          i32 lineHeight, i32 maxLines) {
  if (!text || length < 2) return;
  SetColour(colour);
  // The scan stops at a terminator or at `length`, whichever comes first, so the text need not be
  // terminated within `length` bytes.
  const i32 end = static_cast<i32>(strnlen(text, static_cast<size_t>(length)));
  i32 start = 0;
  i32 lines = 0;
  // Set when only the last word is left over: the current line is drawn without it, and the next
  // pass draws it unmeasured.
  bool restWhole = false;
  while (start < end) {
    while (start < end && text[start] == ' ') ++start;
    if (start >= end) break;
    i32 lineEnd = start;
    if (restWhole) {
      lineEnd = end;
    } else {
      for (i32 scan = start;;) {
        const i32 next = Text_FindWordEnd(text, scan, end);
        if (next >= end) {
          if (lineEnd == start || Width(text, start, end - start) < width) lineEnd = end;
          else restWhole = true;
          break;
        }
        // The width includes the word's trailing space, and a line exactly `width` wide already
        // counts as too long.
        if (Width(text, start, next - start) >= width) {
          // A first word wider than the line still makes progress, as a line of its own.
          if (lineEnd == start) lineEnd = next;
          break;
        }
        lineEnd = next;
        scan = next;
      }
    }
    DrawAt(text + start, lineEnd - start, x, y, colour);
    start = lineEnd;
    y += lineHeight;
    ++lines;
    // A maxLines of 0 lifts the limit.
    if (maxLines != 0 && lines > maxLines) break;
  }
}

i32 Text_PassChar(i32 c) { return c; }

// Sizes the ring to the battle view and empties it: a height of 480 gives 480 / 32 - 1 = 14 rows.
// The old rows are freed, so pointers into them are dead after this call.
void Text_InitChatMessages() {
  const i32 height = g_battleViewRect.bottom - g_battleViewRect.top;
  i32 capacity = height / kChatRowSpacing - 1;
  // A low view still gets one row, so the ring is never empty.
  if (capacity < 1) capacity = 1;
  std::free(g_chatMessages.rows);
  g_chatMessages.rows =
      static_cast<ChatMessageRow*>(std::calloc(static_cast<size_t>(capacity), sizeof(ChatMessageRow)));
  // If the allocation fails the capacity is 0, which keeps it in step with the null `rows`.
  g_chatMessages.capacity = g_chatMessages.rows ? static_cast<u16>(capacity) : 0;
  g_chatMessages.count = 0;
  g_chatMessages.last = 0;
  g_chatLineOpen = 0;
  BScreen_LayoutObserverRows(true);
}
