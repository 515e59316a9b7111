// The game's texts are Windows-1252; script files are UTF-8.
#include "platform/headless/script.h"

namespace sys::headless {
namespace {

// Unicode of the 1252 bytes 0x80..0x9F (0: no character there).
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Codes below 0x80 and from 0xA0 to 0xFF have the same value in both sets; the rest is looked up
// by position, so U+2019 at index 18 becomes 0x92.
char to_1252(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] && kHighControls[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

// Never fails: a sequence that is not valid UTF-8 goes through byte by byte. E2 82 AC gathers to
// 0x20AC and comes out as 0x80.
std::string utf8_to_windows1252(const std::string& utf8) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    unsigned char lead = s[i];
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                    : (lead >> 3) == 0x1E ? 4 : 0;
    // Tested before the loop below, so a sequence cut off by the end of the text is not read past
    // it.
    bool valid = length > 0 && i + length <= n;
    char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F)
                                                                                   : (lead & 0x07);
    for (size_t k = 1; valid && k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80)
        valid = false;
      else
        code = (code << 6) | (s[i + k] & 0x3F);
    }
    if (!valid) {
      // Only the lead is consumed; the byte after it is then tried as a lead itself.
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    out += to_1252(code);
    i += length;
  }
  return out;
}

}  // namespace sys::headless
