#include "platform/sdl/input_map.h"

namespace sys::sdl {

// Keys map by position (scancode), not by the symbol of the user's layout: the game's
// hotkeys were laid out on a US keyboard, and what a key types arrives separately
// through text input, so a French or German layout keeps the hotkeys in place.
u32 virtual_key(SDL_Scancode sc, bool numlock) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // SDL orders the digit row 1..9, 0 as the keyboard does.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return vk::F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return 0x7C + (sc - SDL_SCANCODE_F13);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
    if (numlock) return vk::Numpad1 + (sc - SDL_SCANCODE_KP_1);
    static constexpr u32 nav[9] = {vk::End,  vk::Down, vk::Next,  vk::Left, 0x0C /* clear */,
                                   vk::Right, vk::Home, vk::Up,   vk::Prior};
    return nav[sc - SDL_SCANCODE_KP_1];
  }
  switch (sc) {
    case SDL_SCANCODE_KP_0: return numlock ? vk::Numpad0 : vk::Insert;
    case SDL_SCANCODE_KP_PERIOD: return numlock ? vk::Decimal : vk::Delete;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::Multiply;
    case SDL_SCANCODE_KP_PLUS: return vk::Add;
    case SDL_SCANCODE_KP_MINUS: return vk::Subtract;
    case SDL_SCANCODE_KP_DIVIDE: return vk::Divide;
    case SDL_SCANCODE_KP_ENTER: return vk::Return;
    case SDL_SCANCODE_RETURN: return vk::Return;
    case SDL_SCANCODE_ESCAPE: return vk::Escape;
    case SDL_SCANCODE_BACKSPACE: return vk::Back;
    case SDL_SCANCODE_TAB: return vk::Tab;
    case SDL_SCANCODE_SPACE: return vk::Space;
    case SDL_SCANCODE_PAGEUP: return vk::Prior;
    case SDL_SCANCODE_PAGEDOWN: return vk::Next;
    case SDL_SCANCODE_HOME: return vk::Home;
    case SDL_SCANCODE_END: return vk::End;
    case SDL_SCANCODE_INSERT: return vk::Insert;
    case SDL_SCANCODE_DELETE: return vk::Delete;
    case SDL_SCANCODE_LEFT: return vk::Left;
    case SDL_SCANCODE_UP: return vk::Up;
    case SDL_SCANCODE_RIGHT: return vk::Right;
    case SDL_SCANCODE_DOWN: return vk::Down;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return vk::Shift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return vk::Control;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return vk::Menu;
    case SDL_SCANCODE_LGUI: return 0x5B;
    case SDL_SCANCODE_RGUI: return 0x5C;
    case SDL_SCANCODE_APPLICATION: return 0x5D;
    case SDL_SCANCODE_PAUSE: return vk::Pause;
    case SDL_SCANCODE_CAPSLOCK: return vk::Capital;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x90;
    case SDL_SCANCODE_SCROLLLOCK: return 0x91;
    case SDL_SCANCODE_PRINTSCREEN: return 0x2C;
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_BACKSLASH: return 0xDC;
    case SDL_SCANCODE_NONUSHASH: return 0xDC;  // sits where ANSI boards have backslash
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;
    default: return 0;
  }
}

iptr key_lparam(bool released, bool repeat) {
  u32 v = 1;
  if (repeat) v |= 1u << 30;
  if (released) v |= 1u << 31;
  // Through u32 so bit 31 does not sign-extend into the upper half of a 64-bit lparam.
  return static_cast<iptr>(static_cast<uptr>(v));
}

uptr mouse_key_flags(bool left_held, bool right_held, Uint16 mod) {
  uptr v = 0;
  if (left_held) v |= 0x1;
  if (right_held) v |= 0x2;
  if (mod & KMOD_SHIFT) v |= 0x4;
  if (mod & KMOD_CTRL) v |= 0x8;
  return v;
}

char typed_control_char(u32 key, Uint16 mod) {
  // With Ctrl or the left Alt these keys type nothing the game's fields accept.
  if (mod & (KMOD_CTRL | KMOD_LALT)) return 0;
  switch (key) {
    case vk::Return: return '\r';
    case vk::Back: return '\b';
    case vk::Tab: return '\t';
    case vk::Escape: return 0x1B;
    default: return 0;
  }
}

}  // namespace sys::sdl
