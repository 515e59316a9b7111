// The text helpers where they differ from the bare C routines.
#include "app/app_local.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(StrCopyN, AlwaysTerminatesWithinNPlusOneBytes) {
  struct Case {
    const char* src;
    u32 n;
    const char* result;
  };
  const Case cases[] = {
      {"abcdef", 3, "abc"}, {"abc", 3, "abc"}, {"ab", 3, "ab"}, {"abc", 0, ""}, {nullptr, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.src ? c.src : "(null)") << " n=" << c.n);
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(Str_CopyN(buffer, c.src, c.n), buffer);
    EXPECT_STREQ(buffer, c.result);
    EXPECT_EQ(buffer[c.n + 1], 'x') << "wrote past n + 1 bytes";
  }
}

TEST(StrCompareNoCase, FoldsLettersOnly) {
  EXPECT_EQ(Str_CompareNoCase("Data\\BASE", "data\\base"), 0);
  EXPECT_LT(Str_CompareNoCase("abc", "ABD"), 0);
  EXPECT_GT(Str_CompareNoCase("abcd", "ABC"), 0);
  EXPECT_NE(Str_CompareNoCase("[", "{"), 0);  // brackets are no letters
  EXPECT_LT(Str_CompareNoCase("a", "\xE9"), 0);  // bytes above 0x7F compare unsigned
}

TEST(StrHelpers, TakeANullTextAsEmpty) {
  // A text lost on the shutdown path arrives as null.
  char buffer[8] = "xyz";
  EXPECT_STREQ(Str_Copy(buffer, nullptr), "");
  EXPECT_STREQ(Str_Cat(Str_Copy(buffer, "ab"), nullptr), "ab");
  EXPECT_EQ(Str_Length(nullptr), 0);
  EXPECT_EQ(Str_Compare(nullptr, ""), 0);
  EXPECT_EQ(Str_FindChar(nullptr, 'a'), nullptr);
  EXPECT_EQ(Str_Find(nullptr, "a"), nullptr);
}

}  // namespace
