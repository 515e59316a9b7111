// Stand-ins for what the graphics layer does not build yet (none at present).
#include "gfx/gfx.h"
