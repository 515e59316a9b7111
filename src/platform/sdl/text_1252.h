// The game's texts are Windows-1252; SDL speaks UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace sys::sdl {

// Characters Windows-1252 cannot hold, NUL and malformed sequences are dropped.
std::string utf8_to_1252(std::string_view utf8);
std::string windows1252_to_utf8(std::string_view text);

}  // namespace sys::sdl
