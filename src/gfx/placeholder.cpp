// Stand-ins for the display layer: nothing is drawn, and the only check made is that
// there is a display at all.
#include "gfx/gfx.h"

// ---------------------------------------------------------------------------
// Display layer

bool dd_Init() {
  // The real layer reports a missing display itself; here the start simply stops.
  return sys::screen_bits_per_pixel() != 0;
}

void dd_Release() {}
bool dd_IsWindowed() { return false; }
void dd_RestoreAllSurfaces() {}
bool dd_TestCooperativeLevel() { return false; }
void dd_OnFatalError() {}

// Accepts any size: the display's modes are not listed yet.
bool dd_FindMode(i32, i32, DisplayModeNode** node) {
  if (node) *node = nullptr;
  return true;
}

// Answers 800 x 600 without listing the display's modes.
bool dd_ChooseDisplayMode(i32* width, i32* height, DisplayModeNode** node) {
  *width = 800;
  *height = 600;
  if (node) *node = nullptr;
  return true;
}

// ---------------------------------------------------------------------------
// Drawing ports, pens, fonts and text

// Opens no port: there are no surfaces to draw on yet.
DrawPort* qdOpenPort(u32, const sys::Rect*) { return nullptr; }
void qdSetPort(DrawPort*) {}
void qdEndDrawAllPorts() {}
void qdCloseAllPorts() {}
void qdReleaseAllPorts() {}

void qdInitPensBrushes() {}
void qdFreePensBrushes() {}
