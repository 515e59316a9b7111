// The drawing ports: the table of open ports, the current port, its colours, pen state,
// drawing context and locks, and copies between ports.
#include "gfx/ports.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "gfx/fonts.h"
#include "gfx/palette.h"
#include "gfx/shapes.h"

// Opens, closes and tracks drawing ports, and sends drawing to the current one. A caller makes a
// port current, calls qdBeginDraw to give it a context, draws, and calls qdEndDraw to give the
// surface back. Colour and pen size changes mark the port's pen and brush stale; the shape calls
// fetch new ones just before they draw. The surface's state records what holds it: 0 nothing, 1 a
// drawing context, 2 a lock, and the calls that release many ports at once rely on it.
DrawPort* g_ports[kPortSlots] = {};
i32 g_portCount = 0;
DrawPort* g_currentPort = nullptr;
DrawPort* g_windowPort = nullptr;
const sys::Region* g_windowUpdateRegion = nullptr;

namespace {

constexpr u32 kNoContextText = 30284;
constexpr u32 kMoveFailedText = 30304;
constexpr u32 kFrameNoContextText = 30248;
constexpr i32 kCopyBitsLine = 346;
constexpr i32 kDrawPictureLine = 317;

// Moves the current port and its text record together; qdDrawPortText reads the second, so setting
// g_currentPort alone would draw with another port's font.
void MakeCurrent(DrawPort* port) {
  g_currentPort = port;
  g_textPort = port ? port->text : nullptr;
}

// Puts the context's own pen and brush back, deleting the port's unless shared.
void CleanupDrawDC(DrawPort* port) {
  sys::DrawContext* dc = port->dc;
  if (port->pen) {
    if (dc) dc->pen = port->savedPen;
    if (!port->penShared) qdDeleteObject(port->pen);
  }
  if (port->brush) {
    if (dc) dc->brush = port->savedBrush;
    if (!port->brushShared) qdDeleteObject(port->brush);
  }
  port->pen = nullptr;
  port->brush = nullptr;
  port->savedPen = sys::Pen{};
  port->savedBrush = sys::Brush{};
  // With the flags down, the next qdApplyPen or qdApplyBrush fetches afresh and saves the new
  // context's own pen or brush.
  port->penValid = port->brushValid = 0;
  port->penShared = port->brushShared = 0;
  if (dc && port == g_windowPort) sys::draw_set_clip(dc, nullptr);
}

// Forgets the context and the surface's hold on it.
void ReleaseDC(DrawPort* port) {
  // Comes first because it writes the saved pen and brush back into the context deleted below.
  CleanupDrawDC(port);
  if (port->surface.dc) dd_ReleaseSurfaceDC(&port->surface);
  delete port->dc;
  port->dc = nullptr;
  port->surface.state = 0;
}

void SetupDrawDC(DrawPort* port) {
  sys::DrawContext* dc = port->dc;
  dc->text_colour = Pal_IndexToPixel(static_cast<u8>(port->foreColour));
  dc->back_colour = Pal_IndexToPixel(static_cast<u8>(port->backColour));
  dc->text_align = sys::text_align::Baseline | sys::text_align::UpdatePosition;
  if (port->text->txMode == 1) dc->back_mode = sys::BackMode::Transparent;
  if (port->text->txMode == 0) dc->back_mode = sys::BackMode::Opaque;
  if (port == g_windowPort && g_windowUpdateRegion) sys::draw_set_clip(dc, g_windowUpdateRegion);
}

// Screen colour constants as 16-bit channels; the high byte of each makes the colour.
u32 ConstantColorRef(i32 constant) {
  struct Entry {
    i32 constant;
    u16 red, green, blue;
  };
  // Constant 69 gives 0xFC | 0xF3 << 8 | 0x05 << 16, that is 0x05F3FC.
  static constexpr Entry kColours[] = {
      {30, 0xFF00, 0xFF00, 0xFF00}, {33, 0, 0, 0},           {69, 0xFC00, 0xF300, 0x0500},
      {137, 0xF200, 0x0800, 0x8400}, {205, 0xDD00, 0x0800, 0x0600}, {273, 0x0200, 0xAB00, 0xEA00},
      {341, 0, 0x6400, 0x1100},      {409, 0, 0, 0xD400}};
  for (const Entry& e : kColours)
    if (e.constant == constant)
      return static_cast<u32>(e.red >> 8) | static_cast<u32>(e.green >> 8) << 8 |
             static_cast<u32>(e.blue >> 8) << 16;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Ports

u32 qdOpenPort(DrawPort** out, u32 kind, const sys::Rect* rect) {
  // Returns 1 on success; on failure the port is freed, *out is null and the result is 0. An
  // offscreen surface is sized by the rectangle's right and bottom alone, so 10 to 50 across asks
  // for 50, not 40.
  DrawPort* port = new DrawPort{};
  *out = port;
  if (kind == PORT_WINDOW) {
    // A window port draws on the primary's surface through a copied record, so it has no surface
    // of its own to release.
    port->surface = g_primarySurface;
    // The copy holds no lock, context or clip of the primary's own.
    port->surface.clipData = nullptr;
    port->surface.pixels = nullptr;
    port->surface.dc = nullptr;
    port->surface.state = 0;
  } else if (!dd_CreateOffscreenSurface(&port->surface, rect->right, rect->bottom)) {
    delete port;
    *out = nullptr;
    return 0;
  }
  port->kind = kind;
  port->portRect = *rect;
  // The handle is a pointer to a pointer, two allocations that qdClosePort frees separately. The
  // record points back to the port, which is how qdCopyBits finds the surface.
  port->pixMap = new PixMapRecord*(new PixMapRecord{
      0, static_cast<u16>(port->surface.pitch), port->portRect, port});
  port->text = new TextPort{};
  Text_InitPort(port->text);
  port->foreColour = 0;
  port->backColour = 255;
  port->penWidth = port->penHeight = 1;
  if (!qdRegisterPort(port)) {
    // No slot was free. The port is complete by now, so the ordinary close can undo everything,
    // and unregistering it finds no match.
    qdClosePort(port);
    *out = nullptr;
    return 0;
  }
  return 1;
}

u32 qdCreatePort(DrawPort** port, u32, const sys::Rect* rect) {
  return qdOpenPort(port, PORT_OFFSCREEN, rect) ? 0 : 1;
}

// Closes the old port, if there is one, before opening the new one, so a failed creation leaves
// *port null and returns 0x80000000. Success returns 0.
u32 qdReplacePort(DrawPort** port, u32 ignored, const sys::Rect* rect) {
  if (*port && !qdClosePort(*port)) return 0x80000000u;
  *port = nullptr;
  return qdCreatePort(port, ignored, rect) ? 0x80000000u : 0;
}

u32 qdClosePort(DrawPort* port) {
  if (!port) return 1;
  if (port->dc) ReleaseDC(port);
  if (port->surface.state == 2) qdUnlockPort(port);
  if (port->text) {
    Text_FreePortFont(port->text);
    delete port->text;
  }
  if (port->kind == PORT_WINDOW) {
    // The primary's surface is the primary's own.
    port->surface.surface = nullptr;
    delete port->surface.clipData;
  } else {
    dd_ReleaseSurface(&port->surface);
  }
  if (port->pixMap) {
    delete *port->pixMap;
    delete port->pixMap;
  }
  qdUnregisterPort(port);
  // Nothing may go on drawing on a freed port.
  if (g_currentPort == port) MakeCurrent(nullptr);
  if (g_windowPort == port) g_windowPort = nullptr;
  delete port;
  return 1;
}

u32 qdDisposePort(DrawPort* port) { return qdClosePort(port); }

void qdCloseAllPorts() {
  MakeCurrent(nullptr);
  for (DrawPort*& slot : g_ports)
    if (slot) qdClosePort(slot);
}

// Selecting the current port again returns 1, even when that is null; otherwise null clears the
// selection and returns 0. The previous port keeps its context, so drawing must be ended while it
// is still current, or through qdEndDrawAllPorts.
u32 qdSetPort(DrawPort* port) {
  if (port == g_currentPort) return 1;
  MakeCurrent(port);
  return port ? 1 : 0;
}

bool qdGetPort(DrawPort** port) {
  *port = g_currentPort;
  return g_currentPort != nullptr;
}

DrawPort* qdCurrentPort() { return g_currentPort; }
PixMapHandle qdGetPortPixMap(DrawPort* port) { return port ? port->pixMap : nullptr; }
u32 qdPortPixBase(PixMapHandle handle) { return handle && *handle ? (*handle)->baseAddress : 0; }
bool qdIsWindowPort(const DrawPort* port) { return port && port->kind == PORT_WINDOW; }
bool qdIsOffscreenPort(const DrawPort* port) { return port && port->kind == PORT_OFFSCREEN; }

bool qdRegisterPort(DrawPort* port) {
  if (!port || qdIsRegisteredPort(port)) return false;
  const i32 slot = qdStoreInFreeSlot(g_ports, kPortSlots, port);
  if (slot >= kPortSlots) return false;
  ++g_portCount;
  return true;
}

// The test for a null `port` matters: without it null would match each free slot and lower the
// count for it.
void qdUnregisterPort(DrawPort* port) {
  for (DrawPort*& slot : g_ports)
    if (slot == port && port) {
      slot = nullptr;
      --g_portCount;
    }
}

bool qdIsRegisteredPort(const DrawPort* port) {
  for (const DrawPort* slot : g_ports)
    if (slot && slot == port) return true;
  return false;
}

void qdRestoreAllPorts() {
  for (DrawPort* port : g_ports)
    if (port && port->surface.surface) dd_RestoreSurface(&port->surface);
}

// ---------------------------------------------------------------------------
// Colours

void qdForeColorIndex(DrawPort* port, u32 index, u32 force) {
  if (!port) port = g_currentPort;
  // An unchanged colour is skipped; force pushes it through, which also rebuilds pen and brush and
  // rewrites the context's text colour.
  if (!port || (!force && port->foreColour == index)) return;
  port->foreColour = index;
  port->penValid = port->brushValid = 0;
  if (port->dc) port->dc->text_colour = Pal_IndexToPixel(static_cast<u8>(index));
}

// Neither pen nor brush uses the back colour, so their flags stay as they are.
void qdBackColorIndex(DrawPort* port, u32 index, u32 force) {
  if (!port) port = g_currentPort;
  if (!port || (!force && port->backColour == index)) return;
  port->backColour = index;
  if (port->dc) port->dc->back_colour = Pal_IndexToPixel(static_cast<u8>(index));
}

// Colours the context it is given but records the index in the current port. If that port already
// has the colour and force is 0, the context is left untouched, even if it belongs to another
// port.
void qdDCForeColor(sys::DrawContext* dc, u32 index, u32 force) {
  DrawPort* port = g_currentPort;
  if (port && !force && port->foreColour == index) return;
  if (dc) dc->text_colour = Pal_IndexToPixel(static_cast<u8>(index));
  if (port) {
    port->foreColour = index;
    port->penValid = port->brushValid = 0;
  }
}

void qdForeColorRGB(DrawPort* port, u32 colorRef) {
  qdForeColorIndex(port, Pal_RGBToIndex(colorRef), 0);
}

void qdBackColorRGB(DrawPort* port, u32 colorRef) {
  qdBackColorIndex(port, Pal_RGBToIndex(colorRef), 0);
}

void qdForeColorConst(i32 constant) { qdForeColorRGB(g_currentPort, ConstantColorRef(constant)); }
void qdBackColorConst(i32 constant) { qdBackColorRGB(g_currentPort, ConstantColorRef(constant)); }

void qdNormalPen() {
  qdForeColorIndex(g_currentPort, 0, 0);
  qdPenSize(1, 1);
}

// ---------------------------------------------------------------------------
// Pen state

void qdGetPenSize(const DrawPort* port, i32* width, i32* height) {
  *width = port ? port->penWidth : 0;
  *height = port ? port->penHeight : 0;
}

void qdSetPenSize(DrawPort* port, i32 width, i32 height) {
  if (!port) return;
  if (port->penWidth != width || port->penHeight != height) port->penValid = 0;
  port->penWidth = width;
  port->penHeight = height;
}

void qdPenSize(i32 width, i32 height) { qdSetPenSize(g_currentPort, width, height); }

// Counts down from 0, and qdShowPen counts back up but stops at 0: two hides need two shows, and a
// surplus show has no effect.
void qdHidePen() {
  if (g_currentPort) --g_currentPort->penHide;
}

void qdShowPen() {
  if (g_currentPort && g_currentPort->penHide < 0) ++g_currentPort->penHide;
}

bool qdPenHidden(const DrawPort* port) { return port && port->penHide != 0; }

// Brings the context's pen up to date with the port, and does nothing while penValid is set. With
// colour 236 and width 3 it borrows a stock pen; after a change to width 4 it creates one, and the
// change after that deletes it.
void qdApplyPen() {
  DrawPort* port = g_currentPort;
  if (!port || !port->dc || port->penValid) return;
  u32 shared = 0;
  QdPen* pen = qdGetPen(port->foreColour, port->penWidth, port->penHeight, &shared);
  // For the first pen since the context was opened, the context's own is saved for CleanupDrawDC.
  // Later ones must not overwrite that, so the port's previous pen is just dropped, and deleted if
  // not shared.
  if (!port->pen)
    port->savedPen = port->dc->pen;
  else if (!port->penShared)
    qdDeleteObject(port->pen);
  port->dc->pen = sys::Pen{false, pen->width, Pal_IndexToPixel(static_cast<u8>(pen->colour))};
  port->pen = pen;
  port->penShared = shared;
  port->penValid = 1;
}

// Works as qdApplyPen does, with colour as the only key; fills and the borders of ovals take their
// colour from this brush.
void qdApplyBrush() {
  DrawPort* port = g_currentPort;
  if (!port || !port->dc || port->brushValid) return;
  u32 shared = 0;
  QdBrush* brush = qdGetBrush(port->foreColour, &shared);
  if (!port->brush)
    port->savedBrush = port->dc->brush;
  else if (!port->brushShared)
    qdDeleteObject(port->brush);
  port->dc->brush = sys::Brush{false, Pal_IndexToPixel(static_cast<u8>(brush->colour))};
  port->brush = brush;
  port->brushShared = shared;
  port->brushValid = 1;
}

QdBrush* qdPortBrush(const DrawPort* port) { return port ? port->brush : nullptr; }

void qdGetPenPos(sys::DrawPoint* point) {
  sys::DrawContext* dc = qdGetPortDC();
  if (!dc) {
    Err_Fatal(Res_GetString(kNoContextText));
    return;
  }
  // Moving returns the old position, so the position is read by a move to 0, 0 and put back by a
  // second move.
  const sys::DrawPoint at = sys::draw_move_to(dc, 0, 0);
  sys::draw_move_to(dc, at.x, at.y);
  *point = at;
  (void)kMoveFailedText;  // moving a software context cannot fail
}

// A null pen counts 0 rather than matching the ports that have no pen.
i32 qdCountPortsWithPen(const QdPen* pen) {
  i32 count = 0;
  for (const DrawPort* port : g_ports)
    if (port && pen && port->pen == pen) ++count;
  return count;
}

i32 qdCountPortsWithBrush(const QdBrush* brush) {
  i32 count = 0;
  for (const DrawPort* port : g_ports)
    if (port && brush && port->brush == brush) ++count;
  return count;
}

// ---------------------------------------------------------------------------
// Copies

void qdCopyBits(PixMapHandle source, PixMapHandle dest, const sys::Rect* sourceRect,
                const sys::Rect* destRect, u32 mode, const sys::Region* mask) {
  if (!source || !*source || !dest || !*dest) return;
  DrawPort* from = (*source)->owner;
  DrawPort* to = (*dest)->owner;
  if (!from || !to) return;
  if (mask) dd_SetClipRegion(&to->surface, &mask->rects);
  dd_BlitSurface(&to->surface, destRect, &from->surface, sourceRect, mode == COPY_KEYED ? 1 : 0,
                 kCopyBitsLine);
  // Lifted again so that later copies onto this port are not limited by the mask.
  if (mask) dd_SetClipRegion(&to->surface, nullptr);
}

// ---------------------------------------------------------------------------
// Handles and pictures

bool qdNewHandle(MemHandle* cell, u32 size) {
  if (!cell) return false;
  *cell = nullptr;
  // Zero-filled, and at least one byte, since calloc may return null for size 0 and that would
  // read as failure.
  void* block = std::calloc(1, size ? size : 1);
  if (!block) return false;
  *cell = new void*(block);
  return true;
}

// TBX_ReleaseResource is asked first; a true result means the handle must not be freed here.
void qdDisposeHandle(MemHandle handle) {
  if (handle && !TBX_ReleaseResource(handle)) qdDisposeHandleRaw(handle);
}

void qdDisposeHandleRaw(MemHandle handle) {
  if (!handle) return;
  std::free(*handle);
  delete handle;
}

void qdDrawPicture(MemHandle picture, const sys::Rect* destRect, u32) {
  PictureRecord* record = TBX_Picture(picture);
  if (!record || !g_currentPort) return;
  dd_BlitSurface(&g_currentPort->surface, destRect, &record->surface, &record->bounds, 0,
                 kDrawPictureLine);
}

// ---------------------------------------------------------------------------
// Drawing context and locks

bool qdBeginDraw() {
  DrawPort* port = g_currentPort;
  if (!port) return false;
  // Calls do not nest: a second begin keeps the open context, and a single qdEndDraw closes it.
  if (port->dc) return true;
  if (!dd_GetSurfaceDC(&port->surface)) return false;
  port->dc = new sys::DrawContext{};
  port->dc->pixels = *port->surface.dc;
  SetupDrawDC(port);
  port->surface.state = 1;
  return true;
}

bool qdEndDraw() {
  if (g_currentPort && g_currentPort->dc) ReleaseDC(g_currentPort);
  return true;
}

sys::DrawContext* qdGetPortDC() { return g_currentPort ? g_currentPort->dc : nullptr; }
sys::DrawContext* qdGetDC() { return qdGetPortDC(); }

bool qdLockPort(DrawPort* port) {
  if (!port || !dd_LockSurface(&port->surface)) return false;
  port->surface.state = 2;
  return true;
}

u32 qdUnlockPort(DrawPort* port) {
  if (!port) return 1;
  dd_UnlockSurface(&port->surface);
  port->surface.pixels = nullptr;
  port->surface.state = 0;
  return 1;
}

void qdEndDrawAllPorts() {
  for (DrawPort* port : g_ports)
    if (port && port->surface.state == 1) ReleaseDC(port);
}

void qdReleaseAllPorts() {
  for (DrawPort* port : g_ports) {
    // Only ports that share the primary are touched; the others keep their contexts and locks.
    if (!port || !port->surface.sharesPrimary) continue;
    if (port->surface.state == 1 && port->dc) ReleaseDC(port);
    if (port->surface.state == 2 && port->surface.pixels) qdUnlockPort(port);
    port->surface.state = 0;
  }
}

// ---------------------------------------------------------------------------
// Small helpers

void qdBlockMove(const void* source, void* dest, u32 count) { std::memmove(dest, source, count); }

// Returns the slot used, or `size` when the table is full. A size below 1 returns 0, which still
// meets the caller's full-table test of slot >= size.
i32 qdStoreInFreeSlot(DrawPort** table, i32 size, DrawPort* value) {
  if (size < 1) return 0;
  for (i32 i = 0; i < size; ++i)
    if (!table[i]) {
      table[i] = value;
      return i;
    }
  return size;
}

u32 qdNoOp() { return 1; }

// ---------------------------------------------------------------------------
// Shapes on the current port

void qdFrameRect(const sys::Rect* rect) {
  sys::DrawContext* dc = qdGetPortDC();
  if (!dc) {
    Err_Fatal(Res_GetString(kFrameNoContextText));
    return;
  }
  qdApplyPen();
  qdFrameRect(dc, rect);
}

void qdPaintRect(const sys::Rect* rect) {
  sys::DrawContext* dc = qdGetPortDC();
  if (!dc) return;
  qdApplyBrush();
  qdPaintRect(dc, rect);
}
void qdPaintRect2(const sys::Rect* rect) { qdPaintRect(rect); }
void qdPaintRect3(const sys::Rect* rect) { qdPaintRect(rect); }
void qdPaintRect4(const sys::Rect* rect) { qdPaintRect(rect); }

void qdInvertRect(const sys::Rect* rect) {
  if (sys::DrawContext* dc = qdGetPortDC()) qdInvertRect(dc, rect);
}

void qdFrameOval(const sys::Rect* rect) {
  sys::DrawContext* dc = qdGetPortDC();
  // Recording needs no context, so a missing one ends the call only when the oval would be drawn.
  // The border is filled, so it takes the brush.
  if (!qdIsRecordingRegion()) {
    if (!dc) return;
    qdApplyBrush();
  }
  qdFrameOval(dc, rect, g_currentPort ? g_currentPort->penWidth : 1,
              g_currentPort ? g_currentPort->penHeight : 1);
}

void qdPaintArc(const sys::Rect* rect, i32 start, i32 arc) {
  sys::DrawContext* dc = qdGetPortDC();
  if (!dc) return;
  qdApplyBrush();
  // The slice is the brush's alone: no outline.
  const sys::Pen pen = dc->pen;
  // Only the context's copy changes and it is restored below, so penValid stays true to the port's
  // pen.
  dc->pen.null = true;
  qdPaintArc(dc, rect, start, arc);
  dc->pen = pen;
}

void qdFillPattern(const sys::Rect* rect, const sys::Pixels* pattern) {
  if (sys::DrawContext* dc = qdGetPortDC()) qdFillPattern(dc, rect, pattern);
}

void qdDrawPortText(const char* text) {
  sys::DrawContext* dc = qdGetPortDC();
  if (!dc || !text || !g_textPort || !g_textPort->font) return;
  sys::draw_text(dc, dc->position.x, dc->position.y, text, sys::draw_font_run, g_textPort->font);
}
