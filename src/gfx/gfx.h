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

// Drawing ports
struct DrawPort {
  sys::Rect portRect;
  u32 kind;
};
DrawPort* qdOpenPort(u32 kind, const sys::Rect* rect);
void qdSetPort(DrawPort* port);
void qdEndDrawAllPorts();
void qdCloseAllPorts();
void qdReleaseAllPorts();

// Pens and brushes
void qdInitPensBrushes();
void qdFreePensBrushes();

// Fonts and text styles (gfx/fonts.h): the styles and the default font at start-up, the
// default face once the palette stands; a face that is missing falls back or shuts down.
void Text_InitDefaultFont();
void Text_InitFontFace();

// Palette (gfx/palette.h has the colours and shade tables). Loading it without its
// resource in the library is fatal.
void Pal_LoadPalette();
void Pal_InitColours();
void Pal_FreePalette();  // also frees the cached shade tables

// Images: the image file is open from TBX_InitResources (start-up) to the purge
// (shutdown); true when every listed picture could be released.
void TBX_InitResources();
void TBX_OpenImageFile();  // a missing or unreadable file is fatal (text 7)
void TBX_CloseImageFile();
bool TBX_PurgeResources();

// Cursors: 32 slots of the program's cursors; slot 0 is the standard arrow.
void App_LoadCursors();
void App_FreeCursors();
void App_SelectCursor(i32 slot);  // nothing for an empty or out-of-range slot
void qdShowGameCursor();          // the pointer is over the main window
void qdRestoreSystemCursor();     // the pointer is over another window
