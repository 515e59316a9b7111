// Graphics: the display layer, drawing ports, pens, fonts, text, palette, images and
// cursors.
#pragma once

#include "app/app.h"

#include <vector>

// Display layer: the display modes, the primary surface, off-screen surfaces with a
// white colour key, locks, copies and clip lists, the 16-bit pixel format and the
// display's result texts.

// One surface: the primary's wrapper (and its copies in window ports) or an off-screen
// surface of a port, a picture or a movie.
struct DDSurface {
  u32 sharesPrimary = 0;
  i32 pitch = 0;
  u32 width = 0;
  u32 height = 0;
  sys::Surface* surface = nullptr;           // null when released
  std::vector<sys::Rect>* clipData = nullptr;  // set: copies onto it are clipped
  u16* pixels = nullptr;                     // while locked
  sys::Pixels* dc = nullptr;                 // while a drawing context is held
  u32 state = 0;                             // 0 idle, 1 context held, 2 locked
};

struct DisplayModeNode {
  u32 width;
  u32 height;
  u32 bitsPerPixel;
  u32 refreshRate;
  DisplayModeNode* next;
};
extern DisplayModeNode* g_displayModes;  // 16-bit modes of at least 800 x 600, by width
extern DisplayModeNode* g_currentMode;
extern u32 g_fullScreen;
extern u32 g_pixel555;
extern i32 g_screenWidth;
extern i32 g_screenHeight;
extern DDSurface g_primarySurface;

bool dd_Init();
void dd_Release();
bool dd_FindMode(i32 width, i32 height, DisplayModeNode** node);
bool dd_ChooseDisplayMode(i32* width, i32* height, DisplayModeNode** node);
bool dd_FindLargestMode(i32* width, i32* height, DisplayModeNode** node);
bool dd_FindModeOrLargest(i32 width, i32 height);
void dd_EnumerateModes();
bool dd_SetModeFromSettings();
bool dd_SetDisplayMode(i32 width, i32 height);
bool dd_ApplyScreenSettings();
bool dd_SwitchTo800x600();
bool dd_IsWindowed();
bool dd_IsDisplayUsable();
bool dd_IsPaletteDepth();
bool dd_TestCooperativeLevel();  // true when the surfaces are lost
void dd_RestoreAllSurfaces();
DDSurface* dd_GetPrimarySurface();
void dd_OnFatalError();

bool dd_CreateOffscreenSurface(DDSurface* surface, i32 width, i32 height);
bool dd_CreatePrimarySurface();
u32 dd_ReleaseSurface(DDSurface* surface);
u32 dd_RestoreSurface(DDSurface* surface);
void dd_ReadSurfaceDesc(DDSurface* surface);
bool dd_GetSurfaceSize(DDSurface* surface, i32* width, i32* height);
bool dd_SetColorKey(DDSurface* surface, u16 key);
bool dd_LockSurface(DDSurface* surface);
bool dd_UnlockSurface(DDSurface* surface);
bool dd_GetSurfaceDC(DDSurface* surface);
bool dd_ReleaseSurfaceDC(DDSurface* surface);
bool dd_BlitSurface(DDSurface* dest, const sys::Rect* destRect, DDSurface* source,
                    const sys::Rect* sourceRect, u32 transparent, i32 callerLine);
// Blt flags: only the stretching, clipped, opaque copy exists; the wait is implied.
constexpr u32 DDBLT_WAIT = 0x01000000;
bool dd_BlitSurfaceFlags(DDSurface* dest, const sys::Rect* destRect, DDSurface* source,
                         const sys::Rect* sourceRect, u32 flags);
void dd_CreateClipper();
// A list of rectangles stands for the region for now; null removes the clip.
bool dd_SetClipRegion(DDSurface* surface, const std::vector<sys::Rect>* region);
void dd_SetScreenClipper(const std::vector<sys::Rect>* region);

bool dd_IsPixel555();
u16 dd_Convert555To565(u16 pixel);
const char* dd_ErrorText(u32 result);
void dd_Fatal(u32 result);

// Drawing ports: drawing targets with a 16-bit surface of their own (kind 1) or a view
// of the primary (kind 2, the window port), colours, a pen, a brush and a font. The
// toolkit's shapes, lines and text draw on the current port between qdBeginDraw and
// qdEndDraw; pixels are reached between qdLockPort and qdUnlockPort.
struct DrawPort;
struct TextPort;  // gfx/fonts.h
struct PixMapRecord {
  u32 baseAddress;  // always 0
  u16 rowBytes;     // the surface's pitch
  sys::Rect bounds;
  DrawPort* owner;
};
using PixMapHandle = PixMapRecord**;  // a cell that points to the record

enum : u32 { PORT_OFFSCREEN = 1, PORT_WINDOW = 2 };
enum : u32 { COPY_OPAQUE = 0, COPY_KEYED = 36 };

// A pen or brush object: selected into a port's context, it draws in the colour's pixel
// of the moment.
struct QdPen {
  u32 colour;  // palette index
  i32 width;
};
struct QdBrush {
  u32 colour;
};

struct DrawPort {
  PixMapHandle pixMap;
  sys::Rect portRect;
  i32 penWidth, penHeight;
  TextPort* text;  // font number, face, mode, size and the font made from them
  u32 foreColour;  // palette index of text, pen and brush
  u32 backColour;  // palette index of the text background
  u32 kind;
  i32 penHide;
  QdPen* pen;
  sys::Pen savedPen;  // the context's own, while `pen` is selected
  QdBrush* brush;
  sys::Brush savedBrush;
  DDSurface surface;
  sys::DrawContext* dc;  // while drawing
  u32 penValid, brushValid;
  u32 penShared, brushShared;
};

constexpr i32 kPortSlots = 64;
extern DrawPort* g_ports[kPortSlots];
extern i32 g_portCount;
extern DrawPort* g_currentPort;
extern DrawPort* g_windowPort;
extern const sys::Region* g_windowUpdateRegion;  // set while the window is repainted
// The window rectangles (the screen's) follow the display mode; the window port is
// opened again over them.
extern sys::Rect g_windowRects[4];
void dd_ResizeWindowPort(i32 width, i32 height);

u32 qdOpenPort(DrawPort** port, u32 kind, const sys::Rect* rect);  // 1, or 0 when refused
u32 qdCreatePort(DrawPort** port, u32 ignored, const sys::Rect* rect);  // 0, or 1
u32 qdReplacePort(DrawPort** port, u32 ignored, const sys::Rect* rect);  // 0 or 0x80000000
// Leaves no current port when it closes the current one.
u32 qdClosePort(DrawPort* port);
u32 qdDisposePort(DrawPort* port);
void qdCloseAllPorts();
u32 qdSetPort(DrawPort* port);
bool qdGetPort(DrawPort** port);
DrawPort* qdCurrentPort();
PixMapHandle qdGetPortPixMap(DrawPort* port);
u32 qdPortPixBase(PixMapHandle handle);
bool qdIsWindowPort(const DrawPort* port);
bool qdIsOffscreenPort(const DrawPort* port);
bool qdRegisterPort(DrawPort* port);
void qdUnregisterPort(DrawPort* port);
bool qdIsRegisteredPort(const DrawPort* port);
void qdRestoreAllPorts();

void qdForeColorIndex(DrawPort* port, u32 index, u32 force);
void qdBackColorIndex(DrawPort* port, u32 index, u32 force);
void qdDCForeColor(sys::DrawContext* dc, u32 index, u32 force);
void qdForeColorRGB(DrawPort* port, u32 colorRef);
void qdBackColorRGB(DrawPort* port, u32 colorRef);
void qdForeColorConst(i32 constant);
void qdBackColorConst(i32 constant);
void qdNormalPen();

void qdGetPenSize(const DrawPort* port, i32* width, i32* height);
void qdSetPenSize(DrawPort* port, i32 width, i32 height);
void qdPenSize(i32 width, i32 height);
void qdHidePen();
void qdShowPen();
bool qdPenHidden(const DrawPort* port);
void qdApplyPen();
void qdApplyBrush();
QdBrush* qdPortBrush(const DrawPort* port);
void qdGetPenPos(sys::DrawPoint* point);
i32 qdCountPortsWithPen(const QdPen* pen);
i32 qdCountPortsWithBrush(const QdBrush* brush);

// Keyed (the source's colour key left out) for COPY_KEYED, opaque otherwise; a mask
// region clips the destination for the copy.
void qdCopyBits(PixMapHandle source, PixMapHandle dest, const sys::Rect* sourceRect,
                const sys::Rect* destRect, u32 mode, const sys::Region* mask);

bool qdBeginDraw();
bool qdEndDraw();
sys::DrawContext* qdGetPortDC();
sys::DrawContext* qdGetDC();
bool qdLockPort(DrawPort* port);
u32 qdUnlockPort(DrawPort* port);
void qdEndDrawAllPorts();
void qdReleaseAllPorts();  // the ports on the primary only: for the error boxes

void qdBlockMove(const void* source, void* dest, u32 count);
i32 qdStoreInFreeSlot(DrawPort** table, i32 size, DrawPort* value);
u32 qdNoOp();

// Shapes on the current port (begun drawing): the pen draws outlines, the fore-colour
// brush fills.
void qdFrameRect(const sys::Rect* rect);
void qdPaintRect(const sys::Rect* rect);
void qdPaintRect2(const sys::Rect* rect);
void qdPaintRect3(const sys::Rect* rect);
void qdPaintRect4(const sys::Rect* rect);
void qdInvertRect(const sys::Rect* rect);
void qdFrameOval(const sys::Rect* rect);
void qdPaintArc(const sys::Rect* rect, i32 start, i32 arc);
void qdFillPattern(const sys::Rect* rect, const sys::Pixels* pattern);
// Text at the pen position in the port's font, text colour and background mode; the
// position moves past it.
void qdDrawPortText(const char* text);
// Colours and fills through the ports. With a port, the fill begins and ends its own
// drawing and puts the current port back; with null it paints on the current port,
// whose drawing the caller has begun.
void Pal_SetForeColor(u32 index);
void Pal_SetBackColor(u32 index);
void Pal_FillRect(const sys::Rect* rect, u32 index, DrawPort* port);
void Pal_FillRectPort(const sys::Rect* rect, u32 index, DrawPort* port);  // null: the current
void Pal_FillRectOlive(const sys::Rect* rect, u32 ignored, DrawPort* port);
void Pal_FillRectCurrent(const sys::Rect* rect, u32 index);

// Pens and brushes: stock ones made at start-up and shared, others made on demand.
constexpr i32 kStockPenCount = 19;
constexpr i32 kStockBrushCount = 8;
extern u32 g_stockReady;
void qdInitPensBrushes();
void qdFreePensBrushes();
QdPen* qdGetPen(u32 colour, i32 width, i32 height, u32* shared);
QdPen* qdCreatePen(u32 colour, i32 width);
QdBrush* qdGetBrush(u32 colour, u32* shared);
QdPen* qdStockPen(u32 colour, i32 width);
QdBrush* qdStockBrush(u32 colour);
void qdDeleteObject(QdPen* pen);  // stock pens and brushes stay
void qdDeleteObject(QdBrush* brush);
void qdMoveTo(i32 x, i32 y);
void qdLineTo(i32 x, i32 y);
void qdLine(i32 dx, i32 dy);

// Fonts and text styles (gfx/fonts.h): the styles and the default font at start-up, the
// default face once the palette stands; a face that is missing falls back or shuts down.
void Text_InitDefaultFont();
void Text_InitFontFace();

// Text drawing on the current port (begun drawing) in its font; y is the baseline.
// Colours are palette indices: 0 white, 255 black. The shadowed and outlined forms raise
// x and y to at least 1 first.
void Text_DrawShadowed(const char* text, i32 x, i32 y);
// The current port takes text style n of the style table.
void Text_SetStyle(i32 n);
void Text_DrawShadowedColor(const char* text, i32 x, i32 y, u32 colour);
void Text_DrawShadowedBL(const char* text, i32 x, i32 y, u32 colour);
void Text_DrawOutlined(const char* text, i32 x, i32 y, u32 colour);
void Text_DrawNumberWhite(i32 number, i32 x, i32 y);
void Text_DrawNumberShadowed(i32 number, i32 x, i32 y, u32 colour);
void Text_DrawNumberCentered(i32 number, i32 x, i32 y, u32 colour);
void Text_Draw(const char* text, i32 x, i32 y, u32 colour);
void Text_DrawAtPen(const char* text);
void Text_DrawChars(const char* text, i32 ignored, i32 count);
void Text_DrawCharsAtPen(const char* text, i32 count);
void Text_DrawString(const char* text);
void Text_DrawLines(const char* text, i32 ignored, const sys::Rect* rect);
// Insets `rect` by 2 and leaves the port's font at 1001, size 10.
void Text_DrawFramedCaption(sys::Rect* rect, const char* text);
i16 Text_GetWidth(const char* text);
i16 Text_ExtentWidth(sys::DrawContext* dc, const char* text, i32 count);
void Text_CenterX(const char* text, i32 ignored, i32 x, i32* left);
// Texts live in buffers of 256 bytes unless `size` says otherwise; the result always
// fits in it.
constexpr u32 kTextBufferSize = 256;
void Text_FitWidth(char* text, i32 width, bool withEllipsis, u32 size = kTextBufferSize);
i32 Text_FindWordEnd(const char* text, i32 start, i32 end);
i32 Text_FindBreakBack(const char* text, i32 position);
void Text_DrawWrapped2Lines(const char* text, i32 width, i32 x, i32 y, u32 colour,
                            i32 lineHeight, i32* nextY);
void Text_DrawWordWrapped(const char* text, i32 length, i32 width, i32 x, i32 y, u32 colour,
                          i32 lineHeight, i32 maxLines);  // 0 lines: no limit
i32 Text_PassChar(i32 c);
void Text_InitChatMessages();

// Palette (gfx/palette.h has the colours and shade tables). Loading it without its
// resource in the library is fatal.
void Pal_LoadPalette();
void Pal_InitColours();
void Pal_FreePalette();  // also frees the cached shade tables
// The interface colours as display pixels (15: greys dark to light, reds, greens), set by
// Pal_InitColours; the dialogs draw with them.
extern u16 g_uiColours[];

// Images: the image file is open from TBX_InitResources (start-up) to the purge
// (shutdown); true when every listed picture could be released.
void TBX_InitResources();
void TBX_OpenImageFile();  // a missing or unreadable file is fatal (text 7)
void TBX_CloseImageFile();
bool TBX_PurgeResources();

// Handles: a heap cell that points to a heap block. Picture and pattern handles are
// registered by resource type, so that disposing of one releases its surface.
using MemHandle = void**;
bool qdNewHandle(MemHandle* cell, u32 size);  // a zeroed block; false, null, when refused
void qdDisposeHandle(MemHandle handle);       // a registered handle is released instead
void qdDisposeHandleRaw(MemHandle handle);

// A picture: image n of the image file in an off-screen surface of its own.
struct PictureRecord {
  u16 zero;
  sys::Rect bounds;  // 0, 0, width, height
  DDSurface surface;
};
struct PatternRecord {
  DDSurface surface;
};
inline PictureRecord* TBX_Picture(MemHandle handle) {
  return handle ? static_cast<PictureRecord*>(*handle) : nullptr;
}

constexpr u32 TBX_ResType(const char (&code)[5]) {
  return static_cast<u32>(static_cast<u8>(code[0])) << 24 |
         static_cast<u32>(static_cast<u8>(code[1])) << 16 |
         static_cast<u32>(static_cast<u8>(code[2])) << 8 | static_cast<u8>(code[3]);
}
constexpr u32 kResPicture = TBX_ResType("PICT");
constexpr u32 kResPattern = TBX_ResType("PATT");
constexpr u32 kResColours = TBX_ResType("clut");
constexpr u32 kResRectangle = TBX_ResType("grct");  // accepted, never registered
constexpr i32 kPictureSlots = 300;
constexpr i32 kPatternSlots = 10;
constexpr i32 kColourSlots = 100;
constexpr i32 kGraphicListSize = 32;

// Image `index` into a new off-screen surface of its size, in the display's format.
bool TBX_ReadImageIntoSurface(u32 index, DDSurface* surface);
// A new picture of image `index`; a failed read is reported (text 30241) and gives null.
bool TBX_GetImage(MemHandle* handle, u32 index);
// A new copy on every call: pictures are never shared. Null for other types.
MemHandle TBX_GetResource(u32 type, i32 id);
MemHandle TBX_GetResource2(u32 type, i32 id);
// The slot taken, or the table's size when it is full or nothing was registered.
i32 TBX_RegisterHandle(u32 type, u32 ignored, MemHandle handle);
// False for a handle no table knows: the caller frees it itself.
bool TBX_ReleaseResource(MemHandle handle);
bool TBX_ReleasePicture(MemHandle handle);
bool TBX_ReleasePattern(MemHandle handle);
void TBX_DisposeGraphic(MemHandle handle);
// The lists hold 32 handles each; adding to a full list fails.
bool TBX_ListPicture(MemHandle handle);
bool TBX_UnlistPicture(MemHandle handle);
bool TBX_IsListedPicture(MemHandle handle);
i32 TBX_ScanPictureList(MemHandle handle);  // its place, or -1
bool TBX_ListPattern(MemHandle handle);
bool TBX_UnlistPattern(MemHandle handle);
bool TBX_IsListedPattern(MemHandle handle);
i32 TBX_ScanPatternList(MemHandle handle);
// The program carries no bitmaps, so loading a pattern reports and fails.
bool TBX_LoadPattern(MemHandle* handle, i32 resourceId);
MemHandle TBX_NewPattern(i32 resourceId);
void TBX_RestoreSurfaces();
// Fatal (text 30012) when the picture cannot be had.
MemHandle TBX_RequirePicture(i32 id);
// The whole picture, opaque, into `destRect` of the current port.
void qdDrawPicture(MemHandle picture, const sys::Rect* destRect, u32 ignored);

// Cursors: 32 slots of the program's cursors; slot 0 is the standard arrow.
void App_LoadCursors();
void App_FreeCursors();
void App_SelectCursor(i32 slot);  // nothing for an empty or out-of-range slot
void qdShowGameCursor();          // the pointer is over the main window
void qdRestoreSystemCursor();     // the pointer is over another window
