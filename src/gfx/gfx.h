// Graphics: the display layer, drawing ports, pens, fonts, text, palette, images and
// cursors.
#pragma once

#include "app/app.h"

// Display layer
bool dd_Init();
void dd_Release();
bool dd_IsWindowed();
void dd_RestoreAllSurfaces();
bool dd_TestCooperativeLevel();  // true when the surfaces are lost
void dd_OnFatalError();
// Display modes. Until the mode list comes every size is offered and the choice capped
// at 800 x 600 is 800 x 600.
struct DisplayModeNode;
bool dd_FindMode(i32 width, i32 height, DisplayModeNode** node);
bool dd_ChooseDisplayMode(i32* width, i32* height, DisplayModeNode** node);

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
