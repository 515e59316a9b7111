// Text drawing: how the scans step through texts whose double-byte characters must
// stay whole when the system speaks a far-east language.
#pragma once

#include "gfx/gfx.h"

// A lead byte of the system's double-byte code page; never without a far-east language.
bool Text_IsLeadByte(u8 c);
// The index of the character after the one at `i`, at most `end`.
i32 Text_NextIndex(const char* text, i32 i, i32 end);
