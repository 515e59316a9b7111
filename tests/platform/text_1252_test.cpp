#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {


using sys::windows1252_to_utf8;

struct Case {
  const char* utf8;
  const char* cp1252;
};

TEST(SdlText, Utf8To1252) {
  const Case cases[] = {
      {"Hello, 42!", "Hello, 42!"},
      {"\xC3\xA9", "\xE9"},                     // é
      {"\xE2\x82\xAC", "\x80"},                 // €
      {"\xC3\xBF", "\xFF"},                     // ÿ
      {"\xC2\xA0", "\xA0"},                     // no-break space
      {"\xE2\x80\x9C" "a" "\xE2\x80\x9D", "\x93" "a" "\x94"},  // curly quotes
      {"\xC5\xB8", "\x9F"},                     // Ÿ
      {"\xE4\xB8\xAD", ""},                     // a CJK character is dropped
      {"a\xE4\xB8\xAD" "b", "ab"},
      {"\xF0\x9F\x98\x80", ""},                 // outside the BMP
      {"\xC2\x80", ""},                         // U+0080 is not the euro sign
      {"\xC0\xA1", ""},                         // overlong '!'
      {"\xED\xA0\x80", ""},                     // a surrogate
      {"a\x80" "b", "ab"},                      // stray continuation byte
      {"a\xC3", "a"},                           // cut off at the end
      {"\xC3" "b", "b"},                        // cut off before an ASCII byte
  };
  for (const Case& c : cases) EXPECT_EQ(sys::utf8_to_windows1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(SdlText, Windows1252ToUtf8) {
  const Case cases[] = {
      {"Plain", "Plain"},
      {"caf\xC3\xA9", "caf\xE9"},
      {"\xE2\x82\xAC" "5", "\x80" "5"},
      {"\xC3\xBF", "\xFF"},
      {"\xE2\x84\xA2", "\x99"},                 // ™
      {"\xC2\x81", "\x81"},                     // undefined byte as its C1 control
  };
  for (const Case& c : cases) EXPECT_EQ(windows1252_to_utf8(c.cp1252), c.utf8) << c.cp1252;
}

TEST(SdlText, EveryByteSurvivesARoundTrip) {
  for (int b = 1; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(sys::utf8_to_windows1252(windows1252_to_utf8(one)), one) << "byte 0x" << std::hex << b;
  }
}

}  // namespace
