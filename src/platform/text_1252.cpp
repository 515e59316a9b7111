// The game's texts are Windows-1252; SDL, script files and the resource sources are UTF-8.
#include "platform/platform.h"

#include <cstdint>

namespace sys {
namespace {

// Code points of the bytes 0x80..0x9F. The five bytes Windows-1252 leaves undefined
// stand for the C1 control of the same number, so every byte survives a round trip.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of a code point, or -1.
int to_byte(char32_t c) {
  if (c == 0) return -1;
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return 0x80 + i;
  return -1;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string utf8_to_windows1252(std::string_view in, char unmappable) {
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    int len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b < 0x80) { len = 1; c = b; }
    else if ((b & 0xE0) == 0xC0) { len = 2; c = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; c = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { len = 4; c = b & 0x07; min = 0x10000; }
    else { ++i; continue; }  // a stray continuation byte or an invalid lead
    if (i + len > in.size()) break;
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto cb = static_cast<unsigned char>(in[i + k]);
      if ((cb & 0xC0) != 0x80) { ok = false; len = k; break; }
      c = (c << 6) | (cb & 0x3F);
    }
    i += len;
    // Overlong forms and surrogates are malformed; they must not sneak in as ASCII.
    if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
    const int byte = to_byte(c);
    if (byte >= 0)
      out += static_cast<char>(byte);
    else if (unmappable)
      out += unmappable;
  }
  return out;
}

std::string windows1252_to_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char ch : in) {
    const auto b = static_cast<unsigned char>(ch);
    append_utf8(out, (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char32_t{b});
  }
  return out;
}

}  // namespace sys
