// Word wrapping and line breaking with a fixed font: the lines worked out by hand in
// letters, drawn against the same lines drawn plainly.
#include "gfx/text_fixture.h"

#include <ostream>

#include "battle/battle.h"

namespace {

using text_test::Image;

struct Line {
  const char* text;
  i32 x, y;
};

class Wrap : public text_test::Text {
 protected:
  void SetUp() override { StartText(); }
  i32 Letter() {
    DrawPort* port = Begin(10, 10);
    const i32 w = Text_GetWidth("m");
    // A space and a full stop must be as wide as a letter: the cases below count all of their
    // widths in letters.
    EXPECT_EQ(Text_GetWidth("a b."), 4 * w);
    qdEndDraw();
    // Each helper closes its own port, so the test's own Begin is the one that decides where the
    // text is drawn.
    qdClosePort(port);
    return w;
  }
  // Draws the reference on a port of the same size as the tests use, since Snapshot images are
  // compared whole.
  Image Expected(const std::vector<Line>& lines) {
    DrawPort* port = Begin(220, 70);
    for (const Line& l : lines) Text_Draw(l.text, l.x, l.y, 17);
    Image image = Snapshot(port);
    qdClosePort(port);
    return image;
  }
};

struct WrapCase {
  const char* name;
  const char* text;
  i32 letters;  // the width
  // 0 means no limit.
  i32 maxLines;
  // Each line keeps the space that ended it, because that space counts towards the width.
  std::vector<const char*> lines;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WordWrapped : public Wrap, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WordWrapped, DrawsTheLinesWorkedOutByHand) {
  const WrapCase& c = GetParam();
  const i32 w = Letter();
  std::vector<Line> lines;
  // The first baseline is 12 and each line adds 12: 12, 24, 36.
  for (size_t i = 0; i < c.lines.size(); ++i) lines.push_back({c.lines[i], 3, 12 + 12 * static_cast<i32>(i)});
  const Image expected = Expected(lines);
  DrawPort* port = Begin(220, 70);
  // After the text come its length, the width, x, the first baseline, the colour, the line height
  // and the maximum number of lines.
  Text_DrawWordWrapped(c.text, static_cast<i32>(std::strlen(c.text)), c.letters * w, 3, 12, 17, 12,
                       c.maxLines);
  EXPECT_EQ(Snapshot(port), expected);
}

// A line takes words, each with the space after it, as long as it stays narrower than the width;
// equal is already too wide. For a width of 3, "a " is 2 and fits, while "a b " is 4 and does not.
// "c d" is exactly 3, so the last word of NoMaximum goes on a line of its own. Further spaces
// after a break are skipped and drawn on neither line, and a text of one character draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Text, WordWrapped,
    ::testing::Values(
        // "aa bbb " is 7 wide, "aa bbb cc " 10; "cc dddd " is 8, not narrower than 8;
        // the rest "dddd e" is 6 and is taken whole.
        WrapCase{"AtWordEnds", "aa bbb cc dddd e", 8, 0, {"aa bbb ", "cc ", "dddd e"}},
        // The last word does not fit with the line: the line ends and the rest follows
        // whole, however wide.
        WrapCase{"TheRestWhole", "aa bbb cccccccccc", 8, 0, {"aa bbb ", "cccccccccc"}},
        WrapCase{"LeadingSpacesSkipped", "ab   cd", 4, 0, {"ab ", "cd"}},
        // It stops once the count exceeds the maximum: a third line for a maximum of 2.
        WrapCase{"MaximumPlusOne", "a b c d e f", 3, 2, {"a ", "b ", "c "}},
        WrapCase{"NoMaximum", "a b c d", 3, 0, {"a ", "b ", "c ", "d"}},
        WrapCase{"OneLetterNothing", "a", 3, 0, {}},
        WrapCase{"FitsOnOneLine", "ab cd", 8, 0, {"ab cd"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Wrap, AFirstWordWiderThanTheLineIsALineOfItsOwn) {
  const i32 w = Letter();
  const Image expected = Expected({{"abcdef ", 3, 12}, {"gh", 3, 24}});
  DrawPort* port = Begin(220, 70);
  // "abcdef " is 7 letters against a width of 4. The word is neither cut nor preceded by an empty
  // line, and "gh" follows on the next one.
  Text_DrawWordWrapped("abcdef gh", 9, 4 * w, 3, 12, 17, 12, 0);
  EXPECT_EQ(Snapshot(port), expected);
}

TEST_F(Wrap, LengthLimitsTheText) {
  const i32 w = Letter();
  const Image expected = Expected({{"ab cd", 3, 12}});
  DrawPort* port = Begin(220, 70);
  // The length of 5 ends the text after "cd". The width of 20 letters has room for all of it, so
  // only the length can cut it.
  Text_DrawWordWrapped("ab cd ef", 5, 20 * w, 3, 12, 17, 12, 0);
  EXPECT_EQ(Snapshot(port), expected);
}

struct TwoCase {
  const char* name;
  const char* text;
  i32 letters;
  std::vector<Line> lines;  // x and y as drawn from (3, 12) with line height 12
  // The baseline of the last line drawn: 12 after one line, 12 + 12 = 24 after two.
  i32 nextY;
};
void PrintTo(const TwoCase& c, std::ostream* os) { *os << c.name; }

class TwoLines : public Wrap, public ::testing::WithParamInterface<TwoCase> {};

TEST_P(TwoLines, BreakAtTheLastSpaceThatFits) {
  const TwoCase& c = GetParam();
  const i32 w = Letter();
  const Image expected = Expected(c.lines);
  DrawPort* port = Begin(220, 70);
  // Starts at -1 so that a call which left it unset would fail the check below.
  i32 next = -1;
  Text_DrawWrapped2Lines(c.text, c.letters * w, 3, 12, 17, 12, &next);
  EXPECT_EQ(Snapshot(port), expected);
  EXPECT_EQ(next, c.nextY);
}

// Here a text exactly as wide as the limit still fits, unlike in the word wrapping above: "aaa
// bbb" stays whole at 7. The space at the break is dropped, and the second line starts 5 further
// right, at 3 + 5 = 8. If no space lies within the width, the break moves on to the first space
// there is; with none at all, the text is drawn as one line that runs past the width.
INSTANTIATE_TEST_SUITE_P(
    Text, TwoLines,
    ::testing::Values(TwoCase{"Fits", "aaa bbb", 7, {{"aaa bbb", 3, 12}}, 12},
                      // "aaa bbb" is 7: the space at 7 is the break.
                      TwoCase{"LastSpace", "aaa bbb ccc", 8, {{"aaa bbb", 3, 12}, {"ccc", 8, 24}}, 24},
                      TwoCase{"LastSpaceExactlyWide", "aaa bbb ccc", 7, {{"aaa bbb", 3, 12}, {"ccc", 8, 24}}, 24},
                      // 7 is too wide for 6: back to the space at 3; the second line is
                      // not measured.
                      TwoCase{"EarlierSpace", "aaa bbb ccc", 6, {{"aaa", 3, 12}, {"bbb ccc", 8, 24}}, 24},
                      TwoCase{"NoSpaceOneLine", "aaaaaaaa", 4, {{"aaaaaaaa", 3, 12}}, 12},
                      TwoCase{"FirstWordTooWide", "aaaaaa bb", 4, {{"aaaaaa", 3, 12}, {"bb", 8, 24}}, 24}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScanCase {
  const char* name;
  const char* text;
  // The backward scan takes no end, so its cases give 0 here.
  i32 from, end;
  i32 expected;
};
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class WordEnd : public ::testing::TestWithParam<ScanCase> {};
TEST_P(WordEnd, IsJustAfterTheSpaceOrReturn) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(Text_FindWordEnd(c.text, c.from, c.end), c.expected);
}
// The result is the index after the break: the space in "ab cd" is at 2, so the word ends at 3,
// and starting on the space itself gives the same. The end is a hard limit: with end 2 the space
// at 2 is not looked at. A return ends a word and a line feed does not.
INSTANTIATE_TEST_SUITE_P(Text, WordEnd,
                         ::testing::Values(ScanCase{"Space", "ab cd", 0, 5, 3},
                                           ScanCase{"Return", "ab\rcd", 0, 5, 3},
                                           ScanCase{"AtStart", "ab cd", 2, 5, 3},
                                           ScanCase{"NoneGivesEnd", "abcd", 0, 4, 4},
                                           ScanCase{"NotPastEnd", "ab cd", 0, 2, 2},
                                           ScanCase{"LineFeedIsNoEnd", "ab\ncd", 0, 5, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

class BreakBack : public ::testing::TestWithParam<ScanCase> {};
TEST_P(BreakBack, IsTheSpaceAtLeastTwoBack) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(Text_FindBreakBack(c.text, c.from), c.expected);
}
// The result is the index of the space itself, not the one after it. From 8 the scan starts at 8 -
// 2 = 6 and finds the space at 5; from 4 it starts at 2, right on a space. Without a space the
// result is 1 and not 0.
INSTANTIATE_TEST_SUITE_P(Text, BreakBack,
                         ::testing::Values(ScanCase{"FromTheEnd", "ab cd ef", 8, 0, 5},
                                           // 5 - 2 = 3 is where the scan starts: the space
                                           // at 5 is not seen.
                                           ScanCase{"SkipsTheOneBefore", "ab cd ef", 5, 0, 2},
                                           ScanCase{"AtTheStartPoint", "ab cd ef", 4, 0, 2},
                                           ScanCase{"NoneGivesOne", "abcdef", 6, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class FarEast : public ::testing::Test {
 protected:
  void SetUp() override { g_farEastLanguage = 1; }
  // The flag is global and also steers the other text tests, so it is cleared even when a test
  // stops halfway.
  void TearDown() override { g_farEastLanguage = 0; }
};

// A lead byte takes the byte after it along, even a space.
TEST_F(FarEast, ScansStepOverDoubleByteCharactersWhole) {
  const char text[] = "a\x88 b c";
  // The lead byte at 1 takes the space at 2 as its second half, so the first real space is at 4
  // and the word ends at 5.
  EXPECT_EQ(Text_FindWordEnd(text, 0, 6), 5);
  // Starting on the lead byte itself gives the same end.
  EXPECT_EQ(Text_FindWordEnd(text, 1, 6), 5);
  // The scan starts at 5 - 2 = 3. The space at 2 belongs to the double-byte character, so none is
  // found and the result is 1.
  EXPECT_EQ(Text_FindBreakBack(text, 5), 1);
  // With the flag off every byte stands alone, and the same space at 2 counts in both directions.
  g_farEastLanguage = 0;
  EXPECT_EQ(Text_FindWordEnd(text, 0, 6), 3);
  EXPECT_EQ(Text_FindBreakBack(text, 5), 2);
}

class ChatRing : public ::testing::Test {
 protected:
  void TearDown() override {
    // Text_InitChatMessages allocates the rows and the test owns them afterwards. If the test
    // stopped before that, the pointer is null and free does nothing.
    std::free(g_chatMessages.rows);
    // Cleared after the free so that the next test does not find a pointer to released memory.
    g_chatMessages = {};
    g_battleViewRect = {};
    g_chatLineOpen = 0;
  }
};

struct RingCase {
  const char* name;
  i32 top, bottom;
  u16 capacity;
};
void PrintTo(const RingCase& c, std::ostream* os) { *os << c.name; }
class ChatRingSize : public ChatRing, public ::testing::WithParamInterface<RingCase> {};

TEST_P(ChatRingSize, HasARowPer32PixelsLessOne) {
  const RingCase& c = GetParam();
  g_battleViewRect = sys::Rect{20, c.top, 600, c.bottom};
  // The open flag, the count and the last index start at values other than 0, so the checks below
  // prove that the call resets them.
  g_chatLineOpen = 1;
  g_chatMessages.count = 3;
  g_chatMessages.last = 2;
  Text_InitChatMessages();
  // An assertion that stops the test, because the capacity is used as an index into the rows
  // below.
  ASSERT_EQ(g_chatMessages.capacity, c.capacity);
  ASSERT_NE(g_chatMessages.rows, nullptr);
  EXPECT_EQ(g_chatMessages.count, 0);
  EXPECT_EQ(g_chatMessages.last, 0);
  EXPECT_EQ(g_chatLineOpen, 0);
  const ChatMessageRow& last = g_chatMessages.rows[c.capacity - 1];
  EXPECT_EQ(last.x, 30);
  // Rows are 32 apart, and the first is 16 below the top of the view. For Tall the fifth row is at
  // 40 + 16 + 32 * 4 = 184; x is the left side 20 plus 10.
  EXPECT_EQ(last.y, c.top + 16 + 32 * (c.capacity - 1));
  EXPECT_EQ(last.used, 0);
}

// The division drops the remainder, and the result is raised to at least 1: a height of 64 gives 2
// - 1 = 1, 63 gives 1 - 1 = 0 and an empty view gives 0 - 1 = -1, and the last two both end up
// with one row.
INSTANTIATE_TEST_SUITE_P(Text, ChatRingSize,
                         ::testing::Values(RingCase{"Tall", 40, 240, 5},  // 200 / 32 - 1
                                           RingCase{"Exact", 0, 64, 1},
                                           // 63 / 32 - 1 is 0: still one row.
                                           RingCase{"Low", 0, 63, 1},
                                           RingCase{"Empty", 10, 10, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checked when compiling: a field that is added, removed or resized so that the row is no longer
// 148 bytes stops the build.
static_assert(sizeof(ChatMessageRow) == 148);

}  // namespace
