// Fitting a text to a width with the ellipsis, and the buffer it must stay within.
#include "gfx/text_fixture.h"

#include <memory>
#include <ostream>

namespace {

// Widths in letters of a fixed font; the ellipsis is "." (one letter).
struct FitCase {
  const char* name;
  const char* text;
  i32 letters;
  bool ellipsis;
  const char* expected;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class Fit : public text_test::Text, public ::testing::WithParamInterface<FitCase> {};

TEST_P(Fit, ShortensToTheFirstCandidateThatFits) {
  StartText(".");
  Begin(10, 10);
  const i32 letter = Text_GetWidth("m");
  ASSERT_EQ(Text_GetWidth("abcdef."), 7 * letter);  // a fixed font
  char text[kTextBufferSize];
  std::strcpy(text, GetParam().text);
  Text_FitWidth(text, GetParam().letters * letter, GetParam().ellipsis);
  EXPECT_STREQ(text, GetParam().expected);
  qdEndDraw();
}

INSTANTIATE_TEST_SUITE_P(
    Text, Fit,
    ::testing::Values(FitCase{"FitsUnchanged", "abcdef", 6, true, "abcdef"},
                      // Five letters would fit too: the first candidate drops two.
                      FitCase{"DropsTwoFirst", "abcdef", 5, false, "abcd"},
                      FitCase{"DropsThree", "abcdef", 3, false, "abc"},
                      FitCase{"WithEllipsis", "abcdef", 5, true, "abcd."},
                      FitCase{"WithEllipsisDropsMore", "abcdef", 3, true, "ab."},
                      FitCase{"NothingFitsLeavesTheEllipsis", "abcdef", 0, true, "."},
                      FitCase{"NothingFitsLeavesNothing", "abcdef", 0, false, ""},
                      FitCase{"OneLetterTooWide", "a", 0, true, "."}),
    [](const auto& info) { return std::string(info.param.name); });

class FitProportional : public text_test::Text {};

TEST_F(FitProportional, SixLettersTryFourAndTheEllipsisFirst) {
  StartText(".", "DejaVu Sans");
  Begin(10, 10);
  const i32 m = Text_GetWidth("m");
  const i32 dot = Text_GetWidth(".");
  ASSERT_LT(dot, m);
  // "mmmmm." would fit as well; the text itself does not.
  char text[kTextBufferSize] = "mmmmmm";
  Text_FitWidth(text, 5 * m + dot, true);
  EXPECT_STREQ(text, "mmmm.");
  qdEndDraw();
}

// The buffer is exactly as large as the call says, so ASan sees any write past it.
TEST_F(FitProportional, ALongEllipsisIsCutToTheBuffer) {
  const std::string ellipsis(300, '.');
  StartText(ellipsis);
  Begin(10, 10);
  auto heap = std::make_unique<char[]>(kTextBufferSize);
  std::strcpy(heap.get(), "abcdefgh");
  Text_FitWidth(heap.get(), 1, true);
  EXPECT_EQ(std::string(heap.get()), ellipsis.substr(0, kTextBufferSize - 1));

  auto small = std::make_unique<char[]>(8);
  std::strcpy(small.get(), "abcdefg");
  Text_FitWidth(small.get(), 1, true, 8);
  EXPECT_STREQ(small.get(), ".......");
  qdEndDraw();
}

TEST_F(FitProportional, ATextThatFillsItsBufferIsNotOverrun) {
  StartText("...");
  Begin(10, 10);
  const i32 letter = Text_GetWidth("m");
  auto exact = std::make_unique<char[]>(7);
  std::strcpy(exact.get(), "abcdef");
  // "abcd..." would take 8 bytes; cut to "abcd.." it is still too wide, as is "abc...".
  Text_FitWidth(exact.get(), 5 * letter, true, 7);
  EXPECT_STREQ(exact.get(), "ab...");
  qdEndDraw();
}

class FitFarEast : public text_test::Text {
 protected:
  void TearDown() override {
    g_farEastLanguage = 0;
    Text::TearDown();
  }
};

// "a", a double-byte character, "b", "c": dropping three characters leaves "a"; dropping
// three bytes would leave half of the double-byte character.
TEST_F(FitFarEast, NeverSplitsADoubleByteCharacter) {
  StartText();
  Begin(10, 10);
  const i32 letter = Text_GetWidth("m");
  ASSERT_EQ(Text_GetWidth("a\x88\x9f"), 3 * letter);
  g_farEastLanguage = 1;
  char text[kTextBufferSize] = "a\x88\x9f" "bc";
  Text_FitWidth(text, 2 * letter, false);
  EXPECT_STREQ(text, "a");
  g_farEastLanguage = 0;
  char plain[kTextBufferSize] = "a\x88\x9f" "bc";
  Text_FitWidth(plain, 2 * letter, false);
  EXPECT_STREQ(plain, "a\x88");
  qdEndDraw();
}

}  // namespace
