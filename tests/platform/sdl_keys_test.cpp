/*
 * Checks the pure functions that turn SDL keyboard and mouse state into what a Windows message
 * carries: virtual key codes, the lParam of a key message, the wParam flags of a mouse message and
 * the character a control key types. They are called directly with SDL constants, so no window,
 * event loop or SDL start-up is needed. The tests share no state and can run in any order; three
 * of them walk a table and name the failing row's input in the message.
 */
#include "platform/sdl/input_map.h"

#include <gtest/gtest.h>

namespace {

using sys::u32;
using sys::sdl::virtual_key;

// One key press: the physical key, the NumLock state at that moment and the Windows code the game
// expects, where 0 means the key has no code.
struct KeyCase {
  SDL_Scancode scancode;
  bool numlock;
  u32 expected;
};

// Letters and digits take their ASCII codes, and function keys count up from 0x70, so F13 is 0x70
// + 12 = 0x7C. Several scancodes may share one code: left and right Shift both give 0x10, and the
// keypad's Enter gives 0x0D like Return. The keypad digits and decimal point need NumLock to
// decide, so they have a row for both states.
TEST(SdlKeys, ScancodesMapToWindowsVirtualKeys) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_A, false, 0x41},          {SDL_SCANCODE_Z, false, 0x5A},
      {SDL_SCANCODE_Q, true, 0x51},           {SDL_SCANCODE_1, false, 0x31},
      {SDL_SCANCODE_9, false, 0x39},          {SDL_SCANCODE_0, false, 0x30},
      {SDL_SCANCODE_F1, false, 0x70},         {SDL_SCANCODE_F12, false, 0x7B},
      {SDL_SCANCODE_F13, false, 0x7C},        {SDL_SCANCODE_F24, false, 0x87},
      {SDL_SCANCODE_LEFT, false, 0x25},       {SDL_SCANCODE_UP, false, 0x26},
      {SDL_SCANCODE_RIGHT, false, 0x27},      {SDL_SCANCODE_DOWN, false, 0x28},
      {SDL_SCANCODE_PAGEUP, false, 0x21},     {SDL_SCANCODE_PAGEDOWN, false, 0x22},
      {SDL_SCANCODE_HOME, false, 0x24},       {SDL_SCANCODE_END, false, 0x23},
      {SDL_SCANCODE_INSERT, false, 0x2D},     {SDL_SCANCODE_DELETE, false, 0x2E},
      {SDL_SCANCODE_RETURN, false, 0x0D},     {SDL_SCANCODE_KP_ENTER, true, 0x0D},
      {SDL_SCANCODE_ESCAPE, false, 0x1B},     {SDL_SCANCODE_BACKSPACE, false, 0x08},
      {SDL_SCANCODE_TAB, false, 0x09},        {SDL_SCANCODE_SPACE, false, 0x20},
      {SDL_SCANCODE_LSHIFT, false, 0x10},     {SDL_SCANCODE_RSHIFT, false, 0x10},
      {SDL_SCANCODE_LCTRL, false, 0x11},      {SDL_SCANCODE_RCTRL, false, 0x11},
      {SDL_SCANCODE_LALT, false, 0x12},       {SDL_SCANCODE_RALT, false, 0x12},
      {SDL_SCANCODE_PAUSE, false, 0x13},      {SDL_SCANCODE_CAPSLOCK, false, 0x14},
      // Keypad with NumLock: digits and the decimal point.
      {SDL_SCANCODE_KP_0, true, 0x60},        {SDL_SCANCODE_KP_1, true, 0x61},
      {SDL_SCANCODE_KP_5, true, 0x65},        {SDL_SCANCODE_KP_9, true, 0x69},
      {SDL_SCANCODE_KP_PERIOD, true, 0x6E},
      // Without NumLock the same keys navigate (keypad 5 is Clear).
      {SDL_SCANCODE_KP_0, false, 0x2D},       {SDL_SCANCODE_KP_1, false, 0x23},
      {SDL_SCANCODE_KP_2, false, 0x28},       {SDL_SCANCODE_KP_3, false, 0x22},
      {SDL_SCANCODE_KP_4, false, 0x25},       {SDL_SCANCODE_KP_5, false, 0x0C},
      {SDL_SCANCODE_KP_6, false, 0x27},       {SDL_SCANCODE_KP_7, false, 0x24},
      {SDL_SCANCODE_KP_8, false, 0x26},       {SDL_SCANCODE_KP_9, false, 0x21},
      {SDL_SCANCODE_KP_PERIOD, false, 0x2E},
      // Operators do not depend on NumLock.
      {SDL_SCANCODE_KP_MULTIPLY, false, 0x6A}, {SDL_SCANCODE_KP_PLUS, true, 0x6B},
      {SDL_SCANCODE_KP_MINUS, false, 0x6D},   {SDL_SCANCODE_KP_DIVIDE, true, 0x6F},
      {SDL_SCANCODE_SEMICOLON, false, 0xBA},  {SDL_SCANCODE_EQUALS, false, 0xBB},
      {SDL_SCANCODE_COMMA, false, 0xBC},      {SDL_SCANCODE_MINUS, false, 0xBD},
      {SDL_SCANCODE_PERIOD, false, 0xBE},     {SDL_SCANCODE_SLASH, false, 0xBF},
      {SDL_SCANCODE_GRAVE, false, 0xC0},      {SDL_SCANCODE_LEFTBRACKET, false, 0xDB},
      {SDL_SCANCODE_BACKSLASH, false, 0xDC},  {SDL_SCANCODE_RIGHTBRACKET, false, 0xDD},
      {SDL_SCANCODE_APOSTROPHE, false, 0xDE},
      // Keys the game never sees.
      {SDL_SCANCODE_UNKNOWN, false, 0},       {SDL_SCANCODE_MUTE, false, 0},
      {SDL_SCANCODE_AC_BACK, true, 0},
  };
  // The scancode is printed as a number because a failing row is otherwise hard to tell from its
  // neighbours.
  for (const KeyCase& c : cases)
    EXPECT_EQ(virtual_key(c.scancode, c.numlock), c.expected)
        << "scancode " << static_cast<int>(c.scancode) << " numlock=" << c.numlock;
}

// The first argument says the key was released and sets bit 31; the second says it was already
// down and sets bit 30. The low bits hold the repeat count, which is 1 in these results.
TEST(SdlKeys, KeyLparamCarriesRepeatAndReleaseBits) {
  EXPECT_EQ(sys::sdl::key_lparam(false, false), 0x00000001);
  EXPECT_EQ(sys::sdl::key_lparam(false, true), 0x40000001);
  // Zero-extended: code testing "lparam < 0" or shifting must see the same bits as the
  // 32-bit value.
  EXPECT_EQ(sys::sdl::key_lparam(true, false), static_cast<sys::iptr>(0x80000001u));
  // Sign extension would turn 0x80000001 into a negative number. This holds only where iptr is
  // wider than 32 bits.
  EXPECT_GT(sys::sdl::key_lparam(true, false), 0);
}

// The flags add up from left button 1, right button 2, Shift 4 and Ctrl 8, with either side's
// modifier key counting. The right button with right Ctrl is 2 + 8 = 0xA.
TEST(SdlKeys, MouseFlagsCombineButtonsAndModifiers) {
  struct Case {
    bool left, right;
    Uint16 mod;
    sys::uptr expected;
  };
  const Case cases[] = {
      {false, false, KMOD_NONE, 0x0},
      {true, false, KMOD_NONE, 0x1},
      {false, true, KMOD_NONE, 0x2},
      {true, true, KMOD_NONE, 0x3},
      {true, false, KMOD_LSHIFT, 0x5},
      {false, true, KMOD_RCTRL, 0xA},
      {false, false, KMOD_RSHIFT | KMOD_LCTRL, 0xC},
      // Alt and the lock keys are not part of a mouse message.
      {true, false, KMOD_LALT | KMOD_NUM | KMOD_CAPS, 0x1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sys::sdl::mouse_key_flags(c.left, c.right, c.mod), c.expected)
        << c.left << c.right << " mod=" << c.mod;
}

// A result of 0 means that the key types nothing by this route. Shift and NumLock do not suppress
// the character, while left Alt and Ctrl do. Right Alt is let through, so Backspace still works
// while AltGr is held.
TEST(SdlKeys, ControlKeysTypeTheirCharacterOnlyWithoutCtrlOrAlt) {
  struct Case {
    u32 key;
    Uint16 mod;
    char expected;
  };
  // Printable keys such as Space and 'A' belong here as 0: giving them a character as well would
  // type them twice, once from the key and once from text input.
  const Case cases[] = {
      {sys::vk::Return, KMOD_NONE, '\r'}, {sys::vk::Back, KMOD_NONE, '\b'},
      {sys::vk::Tab, KMOD_NONE, '\t'},    {sys::vk::Escape, KMOD_NONE, 0x1B},
      {sys::vk::Return, KMOD_LSHIFT | KMOD_NUM, '\r'},
      {sys::vk::Return, KMOD_LCTRL, 0},   {sys::vk::Tab, KMOD_LALT, 0},
      {sys::vk::Back, KMOD_RALT, '\b'},  // AltGr on many layouts
      {sys::vk::Space, KMOD_NONE, 0},     // comes through text input
      {'A', KMOD_NONE, 0},                {sys::vk::Delete, KMOD_NONE, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sys::sdl::typed_control_char(c.key, c.mod), c.expected)
        << "key=" << c.key << " mod=" << c.mod;
}

}  // namespace
