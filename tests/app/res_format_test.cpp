// Resource texts as formats: a text is formatted only when its conversions ask for what
// the caller passes; otherwise it is shown as it stands with the arguments after it.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "app/app_local.h"
#include "app/errors_fixture.h"
#include "data/data.h"

namespace {

// What the caller passes, as its own format says.
enum class Args {
  Path,    // "%s": "Maps\Hill.txt"
  Header,  // "%s%s%d": "wApp", ".cpp", 88
  Real,    // "%f": 1.5
};

// One row of the table: the text from the library, the kind of arguments passed with it, and the
// result expected in a buffer of the given size.
struct FormatCase {
  const char* name;
  Args args;
  const char* text;
  size_t size;  // of the buffer
  const char* want;
  // True when the text's own conversions were used, false when the text was copied and the
  // arguments put after it.
  bool formatted;
  // The test library finds this by argument lookup and prints the row's name instead of its raw
  // bytes.
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

// The arguments are variadic, so each kind needs its own call, where the caller's format and the
// values behind it are written side by side and must agree.
bool Format(const FormatCase& c, char* out) {
  switch (c.args) {
    case Args::Path: return Res_FormatText(out, c.size, c.text, "%s", "Maps\\Hill.txt");
    case Args::Header: return Res_FormatText(out, c.size, c.text, "%s%s%d", "wApp", ".cpp", 88);
    case Args::Real: return Res_FormatText(out, c.size, c.text, "%f", 1.5);
  }
  // Reached only with a value outside the enum; the cases above all return.
  return false;
}

class ResFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ResFormat, FormatsOnlyWhatTheArgumentsFit) {
  const FormatCase& c = GetParam();
  // Guard bytes after the buffer show a write past its size.
  char buffer[600];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(Format(c, buffer), c.formatted);
  EXPECT_STREQ(buffer, c.want);
  // Checks from the first byte past the stated size, so with a size of 8 the bytes 8 to 599 must
  // still be '#'. A row's size must stay below the 600 bytes of the buffer.
  for (size_t i = c.size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << i;
}

// A refused text is followed by each argument in the caller's own conversion, with one space
// before each, so 1.5 under "%f" becomes 1.500000. An accepted text may show a number another way:
// 88 is 58 under "%x" and X under "%c". Widths may have three digits but not four, and "%%" takes
// no width. Cut results keep room for the terminator: in 8 bytes "Open Maps\Hill.txt" becomes
// "Open Ma", and "%999s" leaves seven of its padding spaces.
const FormatCase kCases[] = {
    {"Matching", Args::Header, "File: %s [%s] Line: %d", 512, "File: wApp [.cpp] Line: 88", true},
    {"PercentPairIsOneSign", Args::Header, "100%% of %s%s at %d%%", 512, "100% of wApp.cpp at 88%",
     true},
    {"WidthPrecisionAndFlags", Args::Header, "%-6s|%.2s|%05d", 512, "wApp  |.c|00088", true},
    {"HexOfTheNumber", Args::Header, "%s%s %x", 512, "wApp.cpp 58", true},
    {"CharacterOfTheNumber", Args::Header, "%s%s %c", 512, "wApp.cpp X", true},
    {"Real", Args::Real, "height %.1f m", 512, "height 1.5 m", true},
    {"NoConversionForNoArgument", Args::Path, "Cannot open the file.", 512,
     "Cannot open the file. Maps\\Hill.txt", false},
    {"TooManyConversions", Args::Path, "%s %s %s %s", 512, "%s %s %s %s Maps\\Hill.txt", false},
    {"TooFewConversions", Args::Header, "File %s", 512, "File %s wApp .cpp 88", false},
    {"TextForANumber", Args::Header, "%s%s%s", 512, "%s%s%s wApp .cpp 88", false},
    {"NumberForAText", Args::Header, "%d%s%d", 512, "%d%s%d wApp .cpp 88", false},
    {"NumberForAReal", Args::Real, "height %d", 512, "height %d 1.500000", false},
    {"LongForAnInt", Args::Header, "%s%s%ld", 512, "%s%s%ld wApp .cpp 88", false},
    {"WideText", Args::Path, "%ls", 512, "%ls Maps\\Hill.txt", false},
    {"WriteBackRefused", Args::Header, "%s%s%d%n", 512, "%s%s%d%n wApp .cpp 88", false},
    {"StarWidthRefused", Args::Header, "%*s%d", 512, "%*s%d wApp .cpp 88", false},
    {"PositionsRefused", Args::Header, "%2$s%1$s%3$d", 512, "%2$s%1$s%3$d wApp .cpp 88", false},
    {"LoneSignAtTheEnd", Args::Path, "%s 100%", 512, "%s 100% Maps\\Hill.txt", false},
    {"SignWithAWidth", Args::Path, "%s %5%", 512, "%s %5% Maps\\Hill.txt", false},
    {"ZeroFlagOnAText", Args::Path, "%05s", 512, "%05s Maps\\Hill.txt", false},
    {"UnknownConversion", Args::Path, "%s %y", 512, "%s %y Maps\\Hill.txt", false},
    {"WidthOfFourDigits", Args::Path, "%1000s", 512, "%1000s Maps\\Hill.txt", false},
    {"WidthOfThreeDigitsIsCut", Args::Path, "%999s", 8, "       ", true},
    {"CutToTheBuffer", Args::Path, "Open %s", 8, "Open Ma", true},
    {"ShownTextCutToTheBuffer", Args::Path, "%s %s", 8, "%s %s M", false},
    {"NoTextShowsTheArguments", Args::Header, nullptr, 512, "wApp .cpp 88", false},
};

// Names each test after its row, so row names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, ResFormat, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResFormatText, ANullTextArgumentIsEmpty) {
  char out[32];
  const char* volatile none = nullptr;  // unseen by the compiler's format check
  // The text fits its argument and counts as formatted; the null adds nothing between the
  // brackets, not a word such as "(null)".
  EXPECT_TRUE(Res_FormatText(out, sizeof out, "[%s]", "%s", none));
  EXPECT_STREQ(out, "[]");
}

TEST(ResFormatText, WriteBackIsRefusedEvenWhereAnAddressIsPassed) {
  int target = 7;
  char out[64];
  // "%n" would store a count through the address, so it is refused although a pointer is there to
  // take it, and target keeps its 7.
  EXPECT_FALSE(Res_FormatText(out, sizeof out, "%n", "%p", static_cast<void*>(&target)));
  EXPECT_EQ(target, 7);
  // How an address prints differs between systems, so only the start is compared: rfind from
  // position 0 matches nowhere but at the front.
  EXPECT_EQ(std::string(out).rfind("%n ", 0), 0u) << out;
}

TEST(ResFormatText, NoBufferIsWrittenNothing) {
  char out[4] = {'x', 'y', 'z', '\0'};
  // With a size of 0 there is no room even for a terminator, so the first byte must stay 'x'.
  Res_FormatText(out, 0, "%s", "%s", "abc");
  EXPECT_STREQ(out, "xyz");
}

TEST(ResFormatText, SizesOfIntegersAreReadAsPassed) {
  char out[64];
  // The values need their full width: 4000000000 does not fit a signed 32-bit int and -9000000000
  // fits no 32-bit type, so an argument read at the wrong size would show in the output.
  EXPECT_TRUE(Res_FormatText(out, sizeof out, "%ld %u %lld|%zu", "%ld %u %lld|%zu", -5L, 4000000000u,
                             -9000000000LL, static_cast<size_t>(12)));
  EXPECT_STREQ(out, "-5 4000000000 -9000000000|12");
  // An int passed for a text's unsigned conversion is read as the int it is.
  EXPECT_TRUE(Res_FormatText(out, sizeof out, "%u", "%d", -1));
  EXPECT_STREQ(out, "4294967295");
}

// ---------------------------------------------------------------------------
// Every report that formats a resource text, with texts an installation changed to ask
// for four texts: each shows its text as it stands with its own values after it.

const char kChanged[] = "%s %s %s %s";

// The report fixture's library with every format text changed.
std::string ChangedLibrary() {
  // Edits the fixture's JSON as plain text: four ids already in it get a new text, four more are
  // added.
  std::string library = report_test::kLibrary;
  for (const char* id : {"2067", "30625", "30626", "30469"}) {
    // The key includes the colon, the space and the opening quote, so the fixture must list these
    // ids with exactly that spacing.
    const std::string key = std::string("\"") + id + "\": \"";
    size_t at = library.find(key);
    // The text ends at the next quote, so the texts replaced here must not contain an escaped one.
    size_t end = library.find('"', at + key.size());
    library.replace(at + key.size(), end - at - key.size(), kChanged);
  }
  const std::string more = std::string("\"28465\": \"") + kChanged + "\", \"31125\": \"" +
                           kChanged + "\", \"30934\": \"" + kChanged +
                           "\", \"30935\": \"Disk\",\n";
  // The new entries go in before an existing one and end with a comma, which keeps the JSON valid.
  library.insert(library.find("\"2067\""), more);
  return library;
}

// A report gives its results through pointers because the ASSERT macros inside it need a function
// that returns void.
struct SiteCase {
  const char* name;
  // Runs the report; gives what it showed and what it should have shown.
  void (*report)(report_test::GameRun& run, std::string* shown, std::string* want);
  friend void PrintTo(const SiteCase& c, std::ostream* os) { *os << c.name; }
};

// A wrong number of boxes is recorded as a failure but does not stop the test, so the empty list
// is handled before the first box is read.
std::string OnlyBoxText(const report_test::GameRun& run) {
  std::vector<report_test::Box> boxes = run.Boxes();
  EXPECT_EQ(boxes.size(), 1u);
  return boxes.empty() ? std::string() : boxes[0].text;
}

class ChangedTexts : public ::testing::TestWithParam<SiteCase> {};

TEST_P(ChangedTexts, AreShownAsTheyStandWithTheValuesAfterThem) {
  report_test::GameRun run;
  const std::string library = ChangedLibrary();
  ASSERT_TRUE(run.Start("dialog 10000 10003\n", library.c_str()));
  std::string shown, want;
  // An ASSERT that fails inside the report leaves only that function; the comparison below still
  // runs, on whatever was filled in by then.
  GetParam().report(run, &shown, &want);
  EXPECT_EQ(shown, want);
}

// A std::string, so that the rows can join it with + to the values expected after it.
const std::string kText = kChanged;

// Each row brings about one report and builds the wanted text from the values that report passes,
// in the order its own format takes them.
const SiteCase kSites[] = {
    {"TableFile",
     [](report_test::GameRun& run, std::string* shown, std::string* want) {
       // The folders are opened while all is in place, so the file removed next is the only thing
       // the table load can miss.
       ASSERT_TRUE(run.OpenDataFolders());
       std::filesystem::remove(run.game() / "Data" / "Base" / "elements.txt");
       Tbl_LoadDataTables();
       *shown = OnlyBoxText(run);
       *want = kText + " " + Path_GetBuffer(0) + "elements.txt";
     }},
    {"MapFile",
     [](report_test::GameRun& run, std::string* shown, std::string* want) {
       const std::string path = (run.root() / "Absent.txt").string();
       Map_LoadMapTileData(path.c_str());
       *shown = OnlyBoxText(run);
       *want = kText + " " + path;
     }},
    {"DataFolder",
     [](report_test::GameRun& run, std::string* shown, std::string* want) {
       // The folder goes before the data folders are opened, and the result of opening them is
       // left unchecked because the box is what counts here.
       std::filesystem::remove_all(run.game() / "Maps");
       run.OpenDataFolders();
       *shown = OnlyBoxText(run);
       *want = kText + " Maps\\";
     }},
    {"MissingFilePrompt",
     [](report_test::GameRun& run, std::string* shown, std::string* want) {
       File_ReportMissingFile("Maps\\Hill.map", 1);
       *shown = OnlyBoxText(run);
       *want = kText + " Maps\\Hill.map";
     }},
    {"WarningWithArg",
     [](report_test::GameRun& run, std::string* shown, std::string* want) {
       Err_WarnWithArg("Ridge.btl");
       *shown = OnlyBoxText(run);
       *want = kText + " Ridge.btl";
     }},
    {"LogHeader",
     [](report_test::GameRun& run, std::string* shown, std::string* want) {
       ASSERT_TRUE(run.OpenDataFolders());
       // The source path arrives as name and extension without its folder:
       // "Tools/wApplication.cpp" gives "wApplication" and ".cpp". Version and message follow the
       // header.
       Log_Message("boom", "Tools/wApplication.cpp", 42);
       *shown = tqvm_test::ReadFile(run.game() / "Temp" / "GenericMessage.txt");
       *want = kText + " wApplication .cpp 42 VER: 1.0.0.1: boom\n";
     }},
    {"ReportClipboard",
     [](report_test::GameRun& run, std::string* shown, std::string* want) {
       // The clipboard text joins two changed texts, one followed by the message and one by file
       // name, extension and line, so kText appears twice.
       Err_Assert("msg", "a.cpp", 1, 0);
       std::vector<std::string> clips = run.TraceLines("clipboard ");
       ASSERT_EQ(clips.size(), 1u);
       *shown = report_test::Field(clips[0], "text");
       *want = kText + " msg " + kText + " a .cpp 1 VER: 1.0.0.1";
     }},
    {"FileNameFormat",
     [](report_test::GameRun& run, std::string* shown, std::string* want) {
       ASSERT_TRUE(run.OpenDataFolders());
       char out[kFilePathSize];
       // The head is the second parameter but comes first in the finished name.
       File_FormatName("tail", "head", out);
       *shown = out;
       *want = kText + " head tail";
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, ChangedTexts, ::testing::ValuesIn(kSites),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
