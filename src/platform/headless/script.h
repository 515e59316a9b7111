// The input script of the headless back end, parsed ahead of the run.
#pragma once

#include "platform/platform.h"

#include <string>
#include <vector>

namespace sys::headless {

struct ScriptEvent {
  enum class Kind {
    KeyDown, KeyUp, Key, Char, Text, MouseMove, MouseDown, MouseUp, Focus, Activate, Close,
    Quit, Command, Frame,
  };
  Kind kind = Kind::Quit;
  std::uint64_t due = 0;  // virtual ms
  int line = 0;
  u32 value = 0;          // key, character, command id, on (1) / off (0), right button (1)
  int x = 0, y = 0;
  std::string text;       // Windows-1252; for Frame the file name as written
};

struct DialogRule {
  bool any = false;       // "*": every template
  int template_id = 0;
  DialogAnswer answer;
};

struct Script {
  std::vector<ScriptEvent> events;  // in due order
  std::vector<int> box_answers;
  std::vector<DialogRule> dialogs;
  std::uint64_t length = 0;         // sum of all waits
};

// False at the first malformed line, its number (from 1) in *bad_line.
bool parse_script(const std::string& text, Script* out, int* bad_line);


// A <key> of the script as a virtual-key code; 0 when it is none.
u32 parse_key(const std::string& token);

}  // namespace sys::headless
