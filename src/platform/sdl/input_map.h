// How SDL's keyboard and mouse events become the Windows-style key codes and message
// parameters the game's window procedure reads.
#pragma once

#include "platform/platform.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

namespace sys::sdl {

// Windows virtual-key code of a physical key, 0 for keys the game never sees.
// `numlock` decides whether the keypad digits are digits or navigation keys.
u32 virtual_key(SDL_Scancode scancode, bool numlock);

// Key message lparam: repeat count 1, bit 30 for an auto-repeat, bit 31 on release.
iptr key_lparam(bool released, bool repeat);

// Mouse message wparam: 1 left held, 2 right held, 4 Shift, 8 Control.
uptr mouse_key_flags(bool left_held, bool right_held, Uint16 sdl_mod);

// The control character a key types (Return, Back, Tab, Escape), 0 for none. SDL's text
// input leaves these out, but the game's text fields read them as characters.
char typed_control_char(u32 virtual_key, Uint16 sdl_mod);

}  // namespace sys::sdl
