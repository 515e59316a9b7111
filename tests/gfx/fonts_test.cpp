// The font table and the text styles from the resource library, the default face with
// its fallback, and the font fields of a port.
#include "gfx/fonts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_internals.h"
#include "app/errors_fixture.h"

namespace {

using report_test::Box;
using report_test::GameRun;

using Texts = std::map<u32, std::string>;

// Texts every case starts from; a case replaces or adds some.
Texts BaseTexts() {
  // The delimiters vary on purpose: a line break after the semicolon, one at the end, and a
  // negative number. The five font rows must still load as plain pairs of number and face.
  Texts t = {
      {21000, "3;DejaVu Sans"},
      {21001, "4;\r\nLiberation Serif"},
      {21002, "5;DejaVu Sans Mono\n"},
      {21003, "12;Liberation Sans"},
      {21004, "-7;DejaVu Serif"},
      {30014, "Test Notice"},
      {30025, "Caption One"},
      {30026, "Caption Two"},
      {30027, "Text missing"},
      {30224, "Liberation Sans"},
      {30225, "Missing font: %s."},
      {30226, "No font left."},
      {30397, "DejaVu Serif"},
      {30398, "DejaVu Sans Mono"},
      {30400, "DejaVu Sans"},
      {30628, "Test Error"},
  };
  // Style i: font 1000 + i % 3, face bits i % 8, size 8 + i; a few are written by hand.
  for (u32 i = 0; i < 27; ++i)
    t[21011 + i] = "Style " + std::to_string(i) + ";" + std::to_string(1000 + i % 3) + ";" +
                   std::to_string(i % 8) + ";" + std::to_string(8 + i);
  // Replaces the generated style 2 (21011 + 2). The line break and the semicolon form one run of
  // delimiters, so the next piece is the font number 3 and not an empty text.
  t[21013] = "Map labels\r\n;3;1;12";
  // Replaces the generated style 4, which would have had size 12. The size class tests count from
  // this 10.
  t[21015] = "Numbers;1000;0;10";
  return t;
}

// Makes a text fit for a JSON string. Only quotes, backslashes, CR and LF are escaped, so the
// texts of these tests must not hold other control characters such as tabs.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    // The comma operator keeps both appends under the one condition: a backslash goes first, then
    // the character itself.
    if (c == '"' || c == '\\') out += '\\', out += c;
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// Builds the resource library as JSON, with the ids as string keys. The map holds each id once, so
// a case that assigns a text replaces the base one and never produces a duplicate key.
std::string Library(const Texts& texts) {
  std::string json = "{\"version\": \"1.0.0.0\", \"strings\": {";
  bool first = true;
  for (const auto& [id, text] : texts) {
    // The separator goes before each entry but the first, which leaves no trailing comma for the
    // parser to reject.
    json += (first ? "\"" : ", \"") + std::to_string(id) + "\": \"" + Escape(text) + "\"";
    first = false;
  }
  return json + "}, \"dialogs\": {}, \"accelerators\": {}}";
}

class FontsTest : public ::testing::Test {
 protected:
  // Kept apart from SetUp so that a case can change its texts before the library is built.
  void Start(const Texts& texts) {
    library_ = Library(texts);
    ASSERT_TRUE(run_.Start({}, library_.c_str()));
  }
  // The tables are globals and outlive a test. Zeroing them means that a value seen later was
  // loaded by the test itself.
  void SetUp() override {
    g_farEastLanguage = 0;
    g_systemLanguage = 9;
    std::memset(g_fontTable, 0, sizeof g_fontTable);
    std::memset(g_textStyles, 0, sizeof g_textStyles);
    std::memset(g_defaultFaceName, 0, sizeof g_defaultFaceName);
    g_defaultLogFont = LogFont{};
  }
  void TearDown() override {
    // The port may be a member of the fixture, so its font is freed and the global cleared before
    // the fixture goes away.
    if (g_textPort) Text_FreePortFont(g_textPort);
    g_textPort = nullptr;
    g_farEastLanguage = 0;
    g_systemLanguage = 9;
  }

  // Declared before run_ and so destroyed after it, which keeps the text passed to run_.Start
  // alive as long as run_ is.
  std::string library_;
  GameRun run_;
};

// ---------------------------------------------------------------------------
// The tables

TEST_F(FontsTest, LoadStylesReadsTheFontTableAndTheStyles) {
  Start(BaseTexts());
  Text_LoadStyles();
  const struct {
    i16 number;
    const char* face;
  } fonts[] = {{3, "DejaVu Sans"}, {4, "Liberation Serif"}, {5, "DejaVu Sans Mono"},
               {12, "Liberation Sans"}, {-7, "DejaVu Serif"}};
  // The loop runs over the whole font table, so the list above needs one row for each entry of it.
  for (int i = 0; i < kFontTableSize; ++i) {
    EXPECT_EQ(g_fontTable[i].fontNumber, fonts[i].number) << i;
    EXPECT_STREQ(g_fontTable[i].faceName, fonts[i].face) << i;
  }
  // A sample with both hand-written styles and the last one. Style 26 follows from the formula:
  // font 1000 + 26 % 3 = 1002, bits 26 % 8 = 2, size 8 + 26 = 34.
  const struct {
    int n;
    i16 font;
    u16 bits;
    u16 size;
  } styles[] = {{0, 1000, 0, 8}, {1, 1001, 1, 9}, {2, 3, 1, 12}, {4, 1000, 0, 10},
                {7, 1001, 7, 15}, {26, 1002, 2, 34}};
  for (const auto& s : styles) {
    EXPECT_EQ(g_textStyles[s.n].fontNumber, s.font) << s.n;
    EXPECT_EQ(g_textStyles[s.n].faceBits, s.bits) << s.n;
    EXPECT_EQ(g_textStyles[s.n].size, s.size) << s.n;
  }
  EXPECT_TRUE(run_.Boxes().empty());
}

// The texts stay as the cache holds them: the pieces are cut from copies.
TEST_F(FontsTest, LoadStylesLeavesTheCachedTextsWhole) {
  Start(BaseTexts());
  // These pointers are taken before the load so that the same memory can be looked at after it.
  const char* font = Res_GetString(21000);
  const char* style = Res_GetString(21013);
  Text_LoadStyles();
  // Cutting the cached text in place, as strtok does, would put a terminator over the semicolon
  // and leave just "3" here.
  EXPECT_STREQ(font, "3;DejaVu Sans");
  EXPECT_STREQ(style, "Map labels\r\n;3;1;12");
  // The same pointer shows that the cache still holds the first text and has not loaded another
  // copy.
  EXPECT_EQ(Res_GetString(21000), font);
  // A second load must find whole texts again. With pieces cut from the cache itself, it would
  // find too few.
  Text_LoadStyles();
  EXPECT_STREQ(g_fontTable[0].faceName, "DejaVu Sans");
  EXPECT_EQ(g_textStyles[2].size, 12);
}

TEST_F(FontsTest, FaceLongerThan59CharactersIsCut) {
  Texts t = BaseTexts();
  const std::string face = "ABCDEFGHIJ" "ABCDEFGHIJ" "ABCDEFGHIJ" "ABCDEFGHIJ" "ABCDEFGHIJ"
                           "ABCDEFGHIJ" "XYZ";  // 63 characters
  t[21004] = "7;" + face;
  Start(t);
  Text_LoadStyles();
  // With the terminator, 59 characters fill 60 bytes. Of the 63 given, the last J and XYZ are
  // dropped, and the number before the semicolon is unaffected.
  EXPECT_EQ(std::string(g_fontTable[4].faceName), face.substr(0, 59));
  EXPECT_EQ(g_fontTable[4].fontNumber, 7);
}

// One row: the id whose text is replaced and a text with too few pieces for its kind, two for a
// font or four for a style.
struct ShortCase {
  const char* name;
  u32 id;
  const char* text;
};
void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }

class FontsShortText : public FontsTest, public ::testing::WithParamInterface<ShortCase> {};

// A text with too few pieces is a data error naming its id, not a read past the pieces.
TEST_P(FontsShortText, IsFatalNamingTheId) {
  const ShortCase& c = GetParam();
  Texts t = BaseTexts();
  t[c.id] = c.text;
  Start(t);
  Text_LoadStyles();
  std::vector<Box> boxes = run_.Boxes();
  // Exactly one box: the short text must not set off a series of further errors.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Test Error");
  // Only the id is looked for, so the wording around it may change.
  EXPECT_NE(boxes[0].text.find(std::to_string(c.id)), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].flags & sys::mb::IconMask, sys::mb::IconError);
}

// In "12;;\r\n" the delimiters after the number enclose nothing, so it counts as one piece and not
// as an empty face. Id 21037 is 21011 + 26, the last style, so the end of the range is covered
// too.
INSTANTIATE_TEST_SUITE_P(
    Texts, FontsShortText,
    ::testing::Values(ShortCase{"FontWithoutFace", 21002, "5"},
                      ShortCase{"FontWithOnlyDelimitersAfter", 21003, "12;;\r\n"},
                      ShortCase{"StyleWithoutSize", 21020, "Panel text;1000;0"},
                      ShortCase{"StyleOfOnePiece", 21011, "List rows"},
                      ShortCase{"LastStyleShort", 21037, "Links;1000"}),
    [](const ::testing::TestParamInfo<ShortCase>& info) { return std::string(info.param.name); });

// The test never calls Text_LoadStyles, so a filled style table shows that Text_InitDefaultFont
// loads it.
TEST_F(FontsTest, DefaultFontIsTwelvePixelsDraftVariablePitch) {
  Start(BaseTexts());
  Text_InitDefaultFont();
  EXPECT_EQ(g_textStyles[2].fontNumber, 3);  // the styles came first
  // In a Windows logical font a negative height is the character height, without the internal
  // leading that a positive cell height includes.
  EXPECT_EQ(g_defaultLogFont.height, -12);
  EXPECT_EQ(g_defaultLogFont.width, 0);
  EXPECT_EQ(g_defaultLogFont.weight, 400);
  EXPECT_EQ(g_defaultLogFont.italic, 0);
  EXPECT_EQ(g_defaultLogFont.underline, 0);
  EXPECT_EQ(g_defaultLogFont.charSet, 0);
  EXPECT_EQ(g_defaultLogFont.quality, 1);
  EXPECT_EQ(g_defaultLogFont.pitchAndFamily, 2);
}

// ---------------------------------------------------------------------------
// The default face

struct FaceCase {
  const char* name;
  const char* face;
  const char* fallback;
  // Nonzero makes the face be taken without checking that it is installed.
  u32 farEast;
  // The boxes expected, in the order shown; an empty list means that none may appear.
  std::vector<Box> boxes;
  const char* chosen;  // g_defaultFaceName afterwards
};
void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.name; }

class FontsFace : public FontsTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(FontsFace, InitFontFaceChecksAndFallsBack) {
  const FaceCase& c = GetParam();
  Texts t = BaseTexts();
  t[30400] = c.face;
  t[30224] = c.fallback;
  Start(t);
  g_farEastLanguage = c.farEast;
  Text_InitDefaultFont();
  // A marker that tells a name that was written from one that was left alone. When both faces are
  // missing, it must still be there.
  std::strcpy(g_defaultFaceName, "before");
  Text_InitFontFace();
  std::vector<Box> boxes = run_.Boxes();
  // Stops the test when the counts differ, since the loop below indexes both lists.
  ASSERT_EQ(boxes.size(), c.boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].text, c.boxes[i].text) << i;
    EXPECT_EQ(boxes[i].caption, c.boxes[i].caption) << i;
    EXPECT_EQ(boxes[i].flags, c.boxes[i].flags) << i;
  }
  EXPECT_STREQ(g_defaultFaceName, c.chosen);
  EXPECT_EQ(g_defaultLogFont.pitchAndFamily, 2);
}

// A missing first face gives a box with its name put into text 30225, and the fallback is tried.
// Only when that is missing as well does text 30226 follow, in a box without an icon.
INSTANTIATE_TEST_SUITE_P(
    Faces, FontsFace,
    ::testing::Values(
        FaceCase{"Installed", "DejaVu Sans", "Liberation Sans", 0, {}, "DejaVu Sans"},
        FaceCase{"MissingFallsBack", "Nowhere Sans", "Liberation Sans", 0,
                 {{"Test Notice", "Missing font: Nowhere Sans.", 0x30}}, "Liberation Sans"},
        FaceCase{"BothMissing", "Nowhere Sans", "Nowhere Serif", 0,
                 {{"Test Notice", "Missing font: Nowhere Sans.", 0x30},
                  {"Test Notice", "No font left.", 0x0}},
                 "before"},
        FaceCase{"FarEastTakesItUnchecked", "Nowhere Sans", "Liberation Sans", 1, {},
                 "Nowhere Sans"}),
    [](const ::testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.name); });

// With no face at all the program shuts down after the second box.
TEST_F(FontsTest, NoFaceAtAllShutsDown) {
  Texts t = BaseTexts();
  t[30400] = "Nowhere Sans";
  t[30224] = "Nowhere Serif";
  Start(t);
  // The block runs in a child process, so the shutdown does not end the test program. Should
  // Text_InitFontFace return, exit code 7 fails the check for 0.
  EXPECT_EXIT(
      {
        g_shutdownStarted = 0;
        Text_InitFontFace();
        std::_Exit(7);  // not reached when the shutdown ran
      },
      ::testing::ExitedWithCode(0), "");
  // The child's memory is gone by now, so the steps and boxes are read back from what the run
  // recorded outside it.
  std::vector<std::string> shutdown = run_.TraceLines("shutdown ");
  ASSERT_FALSE(shutdown.empty());
  EXPECT_EQ(shutdown.front(), "shutdown 1");
  EXPECT_EQ(shutdown.back(), "shutdown 14");
  std::vector<std::string> boxes = run_.BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "No font left.");
}

// The sample library's fonts, styles and faces load, and every face it names is here.
TEST_F(FontsTest, SampleLibraryFacesAreInstalled) {
  std::ifstream in(std::string(std::getenv("TQVM_DATA_DIR")) + "/resources/strings/app.json");
  ASSERT_TRUE(in) << "no sample texts";
  const nlohmann::json sample = nlohmann::json::parse(in);
  // The sample's texts go over the base ones, so an id the sample lacks among the fonts and styles
  // keeps its base text.
  Texts t = BaseTexts();
  for (u32 id = 21000; id <= 21037; ++id)
    if (sample.contains(std::to_string(id))) t[id] = sample[std::to_string(id)];
  // These six are required: at() throws when the sample lacks one, unlike the loop above, which
  // skips it.
  for (u32 id : {30224u, 30225u, 30226u, 30397u, 30398u, 30400u})
    t[id] = sample.at(std::to_string(id)).get<std::string>();
  Start(t);
  Text_InitDefaultFont();
  Text_InitFontFace();
  EXPECT_TRUE(run_.Boxes().empty());
  EXPECT_TRUE(sys::font_face_installed(g_defaultFaceName)) << g_defaultFaceName;
  EXPECT_TRUE(sys::font_face_installed(t[30224].c_str())) << t[30224];
  EXPECT_TRUE(sys::font_face_installed(t[30397].c_str())) << t[30397];
  EXPECT_TRUE(sys::font_face_installed(t[30398].c_str())) << t[30398];
  for (const FontTableEntry& entry : g_fontTable)
    EXPECT_TRUE(sys::font_face_installed(entry.faceName)) << entry.faceName;
  // SetUp zeroed the styles, so a size above 0 means that the style was really loaded.
  for (const TextStyle& style : g_textStyles) EXPECT_GT(style.size, 0);
}

// ---------------------------------------------------------------------------
// Font fields of a port

class FontsPort : public FontsTest {
 protected:
  // The order matters: the default fields and the face must be in place before Text_InitPort,
  // which makes the port's font from them.
  void SetUp() override {
    FontsTest::SetUp();
    Start(BaseTexts());
    Text_InitDefaultFont();
    Text_InitFontFace();
    ASSERT_STREQ(g_defaultFaceName, "DejaVu Sans");
    Text_InitPort(&port_);
  }
  void TearDown() override {
    // When the port is the current one, the base TearDown frees its font. Freeing it here only in
    // the other case keeps the font from being freed twice.
    if (g_textPort != &port_) Text_FreePortFont(&port_);
    FontsTest::TearDown();
  }
  TextPort port_{};
};

// One row: a font number and the face and pitch byte it must give. In that byte the low bits hold
// the pitch and the high half the font family.
struct NumberCase {
  const char* name;
  i16 number;
  const char* face;
  u8 pitch;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class FontsNumber : public FontsPort, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(FontsNumber, SetsFaceAndPitch) {
  const NumberCase& c = GetParam();
  // A new port already has number 0, and setting the same number again returns false. Going to
  // 1000 first makes each row a real change, the one for 0 included.
  ASSERT_TRUE(qdSetFontFields(1000, &port_));
  EXPECT_TRUE(qdSetFontFields(c.number, &port_));
  EXPECT_EQ(port_.txFont, c.number);
  EXPECT_STREQ(port_.logFont.faceName, c.face);
  EXPECT_EQ(port_.logFont.pitchAndFamily, c.pitch);
  EXPECT_EQ(port_.logFont.charSet, 0);
}

// Fonts from the table get 0x22 whatever their face, even the serif ones. Number 99 is not in the
// table and gets the default face, yet still counts as a change.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FontsNumber,
    ::testing::Values(NumberCase{"Zero", 0, "DejaVu Serif", 0x12},
                      NumberCase{"One", 1, "DejaVu Sans Mono", 0x32},
                      NumberCase{"Two", 2, "DejaVu Sans", 0x22},
                      NumberCase{"Bold1001", 1001, "DejaVu Sans", 0x22},
                      NumberCase{"TableFirst", 3, "DejaVu Sans", 0x22},
                      NumberCase{"TableSecond", 4, "Liberation Serif", 0x22},
                      NumberCase{"TableTwelve", 12, "Liberation Sans", 0x22},
                      NumberCase{"TableNegative", -7, "DejaVu Serif", 0x22},
                      NumberCase{"NotInTable", 99, "DejaVu Sans", 0x22}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// A new port has the default font made from the default fields.
TEST_F(FontsPort, NewPortHasTheDefaultFont) {
  EXPECT_EQ(port_.txFont, 0);
  EXPECT_EQ(port_.txFace, 0);
  EXPECT_EQ(port_.txSize, 12);
  EXPECT_EQ(port_.txMode, 1);
  EXPECT_EQ(port_.logFont.height, -12);
  EXPECT_EQ(port_.logFont.weight, 400);
  EXPECT_STREQ(port_.logFont.faceName, "DejaVu Sans");
  ASSERT_NE(port_.font, nullptr);
  sys::Font same = sys::open_font("DejaVu Sans", 12, 400, false, false);
  // Two separately opened fonts cannot be compared by handle, so equal text widths stand for equal
  // fonts.
  EXPECT_EQ(sys::text_width(port_.font, "Halftrack"), sys::text_width(same, "Halftrack"));
  sys::close_font(same);
}

TEST_F(FontsPort, SameFontNumberChangesNothing) {
  // The result tells whether anything changed. The port already has number 0, so the call does
  // nothing and the default face stays; chosen from another number, 0 would give DejaVu Serif.
  EXPECT_FALSE(qdSetFontFields(0, &port_));
  EXPECT_STREQ(port_.logFont.faceName, "DejaVu Sans");
  EXPECT_TRUE(qdSetSizeField(14, &port_));
  EXPECT_EQ(port_.logFont.height, -14);
  EXPECT_EQ(port_.txSize, 14);
  EXPECT_FALSE(qdSetSizeField(14, &port_));
  EXPECT_TRUE(qdSetFaceFields(1, &port_));
  EXPECT_FALSE(qdSetFaceFields(1, &port_));
}

TEST_F(FontsPort, Font1001IsBoldAloneAndLeavingItClearsBold) {
  ASSERT_TRUE(qdSetFaceFields(TEXT_FACE_ITALIC | TEXT_FACE_UNDERLINE, &port_));
  // Switching to 1001 replaces the italic and underline set just before; they are not combined
  // with bold.
  qdSetFontFields(1001, &port_);
  EXPECT_EQ(port_.txFace, TEXT_FACE_BOLD);
  EXPECT_EQ(port_.logFont.weight, 700);
  EXPECT_EQ(port_.logFont.italic, 0);
  EXPECT_EQ(port_.logFont.underline, 0);
  // On 1001 bold stays whatever the bits say.
  qdSetFaceFields(TEXT_FACE_ITALIC, &port_);
  EXPECT_EQ(port_.txFace, TEXT_FACE_BOLD | TEXT_FACE_ITALIC);
  EXPECT_EQ(port_.logFont.weight, 700);
  EXPECT_EQ(port_.logFont.italic, 1);
  // Leaving 1001 takes away only the bold that came with it. The italic chosen meanwhile stays.
  qdSetFontFields(1000, &port_);
  EXPECT_EQ(port_.txFace, TEXT_FACE_ITALIC);
  EXPECT_EQ(port_.logFont.weight, 400);
  EXPECT_EQ(port_.logFont.italic, 1);
}

TEST_F(FontsPort, BoldToItalicIsItalicOfNormalWeight) {
  qdSetFaceFields(TEXT_FACE_BOLD, &port_);
  EXPECT_EQ(port_.logFont.weight, 700);
  // The new bits replace the old ones as a whole, so bold must go although nothing clears it by
  // name.
  qdSetFaceFields(TEXT_FACE_ITALIC, &port_);
  EXPECT_EQ(port_.logFont.weight, 400);
  EXPECT_EQ(port_.logFont.italic, 1);
  EXPECT_EQ(port_.logFont.underline, 0);
  qdSetFaceFields(TEXT_FACE_UNDERLINE, &port_);
  EXPECT_EQ(port_.logFont.italic, 0);
  EXPECT_EQ(port_.logFont.underline, 1);
}

TEST_F(FontsPort, JapaneseSystemGivesShiftJisOnEveryChange) {
  g_systemLanguage = 17;
  qdSetFontFields(1000, &port_);
  EXPECT_EQ(port_.logFont.charSet, 128);
  qdSetFontFields(4, &port_);
  EXPECT_EQ(port_.logFont.charSet, 128);
  g_systemLanguage = 9;
  // The language is looked at when a field changes, so setting the global alone would leave the
  // port at 128 until this call.
  qdSetFontFields(0, &port_);
  EXPECT_EQ(port_.logFont.charSet, 0);
}

TEST_F(FontsPort, FarEastKeepsThePitchOfTheDefaultFaces) {
  g_farEastLanguage = 1;
  // Number 2 would normally give 0x22. On a Far East system the byte keeps the 2 it got from the
  // default font.
  qdSetFontFields(2, &port_);
  EXPECT_EQ(port_.logFont.pitchAndFamily, 2);
  qdSetFontFields(0, &port_);
  EXPECT_EQ(port_.logFont.pitchAndFamily, 0x12);
  // Only the face changes here. The 0x12 is what number 0 left behind, where other systems would
  // get 0x22.
  qdSetFontFields(1001, &port_);
  EXPECT_EQ(port_.logFont.pitchAndFamily, 0x12);
  EXPECT_STREQ(port_.logFont.faceName, "DejaVu Sans");
}

// A style selects its font, size and face bits, and the port's font measures as a font
// opened with them.
TEST_F(FontsPort, SetStyleMakesTheStylesFont) {
  // Text_SetStyle and the qd calls without a port argument work on this global, so it must point
  // to the port first.
  g_textPort = &port_;
  Text_SetStyle(2);  // Map labels: font 3 (DejaVu Sans), bold, 12
  EXPECT_EQ(port_.txFont, 3);
  EXPECT_EQ(port_.txFace, TEXT_FACE_BOLD);
  EXPECT_EQ(port_.txSize, 12);
  ASSERT_NE(port_.font, nullptr);
  sys::Font bold = sys::open_font("DejaVu Sans", 12, 700, false, false);
  sys::Font plain = sys::open_font("DejaVu Sans", 12, 400, false, false);
  const char* text = "Move to the ridge";
  EXPECT_EQ(qdStringWidth(text), sys::text_width(bold, text));
  // Bold and plain must measure differently, or the check above would prove nothing about the
  // weight.
  EXPECT_NE(qdStringWidth(text), sys::text_width(plain, text));
  // The arguments are a start and a length: 2 characters from index 5 of "Move to the ridge" are
  // "to".
  EXPECT_EQ(qdTextWidth(text, 5, 2), sys::text_width(bold, "to"));
  sys::Font made = port_.font;
  Text_SetStyle(2);
  EXPECT_EQ(port_.font, made);  // nothing changed, no new font
  qdTextFace(0);
  EXPECT_EQ(qdStringWidth(text), sys::text_width(plain, text));
  sys::close_font(bold);
  sys::close_font(plain);
}

// Each change on the current port makes the font anew from the changed fields.
TEST_F(FontsPort, SizeFontAndFaceOnTheCurrentPortRemakeItsFont) {
  g_textPort = &port_;
  const i16 at12 = qdStringWidth("Machine gun");  // the port's first font, at 12
  ASSERT_NE(port_.font, nullptr);
  qdTextSize(24);
  // Twice the size should give about twice the width. Asking for more than one and a half times
  // leaves room for rounding and hinting.
  EXPECT_GT(qdStringWidth("Machine gun"), at12 + at12 / 2);
  EXPECT_GT(sys::font_metrics(port_.font).ascent, 18);
  qdTextFont(1);  // DejaVu Sans Mono: every letter as wide as any other
  EXPECT_EQ(qdStringWidth("iiii"), qdStringWidth("WWWW"));
  qdTextFont(1000);
  EXPECT_LT(qdStringWidth("iiii"), qdStringWidth("WWWW"));
  // Measured again because font and size have changed since at12, so that only the bold differs in
  // the next comparison.
  const i16 plain = qdStringWidth("Machine gun");
  qdTextFace(TEXT_FACE_BOLD);
  EXPECT_GT(qdStringWidth("Machine gun"), plain);
  qdTextMode(0);
  EXPECT_EQ(port_.txMode, 0);
  g_textPort = nullptr;
  qdTextSize(30);  // no port: nothing to change
  EXPECT_EQ(port_.txSize, 24);
  // Without a port there is no font to measure with, and the width is 0.
  EXPECT_EQ(qdStringWidth("Machine gun"), 0);
  // Set back so that TearDown frees the port's font by its usual path.
  g_textPort = &port_;
}

struct OffsetCase {
  i32 value;
  u32 offset;
};
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.value; }

class FontsSizeClass : public FontsTest, public ::testing::WithParamInterface<OffsetCase> {};

// Style 4 is 10 pixels: 0 below 100, 4 below 200, 8 from 200 on.
TEST_P(FontsSizeClass, AddsToTheSizeOfStyle4) {
  Start(BaseTexts());
  Text_LoadStyles();
  EXPECT_EQ(Text_SizeClassOffset(GetParam().value), GetParam().offset);
  // Style 1 comes from the formula, 8 + 1 = 9, and does not depend on the value of the row.
  EXPECT_EQ(Text_Style1Size(), 9);
}

// The pairs 99 and 100, and 199 and 200, sit on either side of the two limits. The values -5 and
// 5000 show that the outer classes have no further bound there.
INSTANTIATE_TEST_SUITE_P(Values, FontsSizeClass,
                         ::testing::Values(OffsetCase{-5, 10}, OffsetCase{0, 10},
                                           OffsetCase{99, 10}, OffsetCase{100, 14},
                                           OffsetCase{199, 14}, OffsetCase{200, 18},
                                           OffsetCase{5000, 18}));

}  // namespace
