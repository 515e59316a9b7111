// Stand-ins for the drawing ports, fonts, palette, images and cursors: nothing is drawn.
#include "gfx/gfx.h"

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
