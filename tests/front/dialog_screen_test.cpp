// The dialogs of the sample library over the loading page, on the display the start-up
// opens, driven by the script's keys, characters and clicks (no dialog answers): the name
// entry, the address entry and the problem report, and a frame taken while one is up.
#include "front/dialogs.h"
#include "gfx/ports_fixture.h"

#include "support/png_image.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using tqvm_test::fs::path;

// The sample installation's texts (the page's font styles among them) and dialogs.
std::string Library() {
  const tqvm_test::fs::path resources =
      tqvm_test::fs::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) / "resources";
  return "{\"version\": \"1.0.0.1\", \"strings\": " +
         tqvm_test::ReadFile(resources / "strings" / "app.json") + ", \"dialogs\": " +
         tqvm_test::ReadFile(resources / "dialogs.json") + ", \"accelerators\": {}}";
}

using tqvm_test::Image;
using tqvm_test::ReadPng;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
  friend void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
  }
};
Rgb RgbAt(const Image& image, int x, int y) {
  const u8* p = image.At(x, y);
  return {p[0], p[1], p[2]};
}

// The interface colours on 5-6-5, widened as the frame writer does (the top bits repeat):
// grey 1 0x39C7 the face, grey 4 0xDEDB the frame, green 12 0x3B84 the caption.
constexpr Rgb kFace{57, 56, 57};
constexpr Rgb kFrame{222, 219, 222};
constexpr Rgb kCaption{57, 113, 33};

// Messages the runtime sent to any procedure.
std::vector<std::pair<u32, sys::uptr>> g_sent;
void Record(HDialog, u32 message, sys::uptr wparam, sys::iptr) {
  g_sent.push_back({message, wparam});
}

class OverThePage : public ports_test::Ports {
 protected:
  // The display of a 1024 x 768 screen with the loading page, as the start-up leaves it.
  void StartWith(const std::string& script) {
    library_ = Library();
    ASSERT_TRUE(run_.Start(script, library_.c_str()));
    config_ = std::make_unique<report_test::ScopedEnv>("XDG_CONFIG_HOME",
                                                        (run_.root() / "config").c_str());
    oldFolder_ = tqvm_test::fs::current_path();
    tqvm_test::fs::current_path(run_.game());
    savedGameState_ = g_gameState;
    g_gameState = nullptr;
    ResetTable();
    ASSERT_TRUE(tqvm_test::WriteFile(run_.game() / "TQVM.INI", "[TQVM]\nScreenX=1024\nScreenY=768\n"));
    ASSERT_TRUE(Settings_OpenFile());
    Settings_LoadAtStartup();
    started_ = true;
    ASSERT_TRUE(dd_Init());
    qdInitPensBrushes();
    Pal_InitColours();
    Text_InitDefaultFont();
    Screen_InitWindowRects();
    Screen_Init();
    Screen_GoToMode(15);
    g_sent.clear();
    Dlg_SetObserver(Record);
  }
  void TearDown() override {
    Dlg_SetObserver(nullptr);
    Screen_DeleteAll();  // the page goes before the ports, as at the shutdown
    Ports::TearDown();
  }

  // The screen rectangle of a control of template `id` from its dialog units: the
  // dialog is centred, inside a frame of 2 pixels and a caption of the font's height + 6.
  // Read from the library before the run starts (the script is written from it).
  static sys::Rect OnScreen(u32 id, i32 control) {
    const std::string library = Library();
    report_test::GameRun probe;
    if (!probe.Start("", library.c_str())) return {};
    const DialogTemplate* t = Res_FindDialog(Res_GetModule(), id);
    if (!t) return {};
    sys::Font font = sys::open_font("Liberation Sans", 13, 400, false, false);
    const sys::FontMetrics m = sys::font_metrics(font);
    sys::close_font(font);
    const i32 w = m.average_width, h = m.height;
    const i32 width = t->rect.right * w / 4 + 4;
    const i32 height = t->rect.bottom * h / 8 + h + 6 + 4;
    const i32 x = (1024 - width) / 2 + 2, y = (768 - height) / 2 + 2 + h + 6;
    if (control < 0) return {x - 2, y - h - 8, x - 2 + width, y - h - 8 + height};
    for (u32 i = 0; i < t->controlCount; ++i)
      if (t->controls[i].id == control) {
        const sys::Rect& r = t->controls[i].rect;
        return {x + r.left * w / 4, y + r.top * h / 8, x + r.right * w / 4, y + r.bottom * h / 8};
      }
    return {};
  }
  static i32 FontHeight() {
    sys::Font font = sys::open_font("Liberation Sans", 13, 400, false, false);
    const i32 h = sys::font_metrics(font).height;
    sys::close_font(font);
    return h;
  }
  // A square of the font's height, 3 pixels inside the caption's top and right.
  static sys::Rect CloseBox(u32 id) {
    const sys::Rect f = OnScreen(id, -1);
    const i32 h = FontHeight();
    return {f.right - 2 - 3 - h, f.top + 2 + 3, f.right - 2 - 3, f.top + 2 + 3 + h};
  }
  // Control 0: the close box.
  static std::string ClickOn(u32 id, i32 control) {
    const sys::Rect r = control == 0 ? CloseBox(id) : OnScreen(id, control);
    const std::string at = std::to_string((r.left + r.right) / 2) + " " +
                           std::to_string((r.top + r.bottom) / 2);
    return "mouse down left " + at + "\nmouse up left " + at + "\n";
  }

  std::string library_;
};

struct NameCase {
  const char* name;
  const char* script;  // after a first wait
  int result;
  const char* typed;   // the name returned
  int boxes;           // refusals shown
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class NameByKeys : public OverThePage, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameByKeys, EndsAsThePlayerPressed) {
  const NameCase& c = GetParam();
  StartWith(std::string("wait 10\n") + c.script);
  char name[260] = "unchanged";
  char address[26] = "unchanged";
  EXPECT_EQ(App_NameDialog251(name, address, "Initial", false), c.result);
  if (c.result == 1) EXPECT_STREQ(name, c.typed);
  else EXPECT_STREQ(name, "unchanged");
  // (The page's font styles complain of the test library's texts before the dialog.)
  int refusals = 0;
  for (const report_test::Box& box : run_.Boxes())
    if (box.text == "That name cannot be used for a file.") ++refusals;
  EXPECT_EQ(refusals, c.boxes);
  EXPECT_EQ(run_.TraceLines("dialog "),
            (std::vector<std::string>{"dialog id=251 button=" + std::to_string(c.result == 1 ? 1 : 2)}));
}

// The edit starts with the initial name selected, so typing replaces it.
INSTANTIATE_TEST_SUITE_P(
    Table, NameByKeys,
    ::testing::Values(
        NameCase{"TypedAndEnter", "text Hill 203\nkey enter\n", 1, "Hill 203", 0},
        NameCase{"RefusedThenMended",
                 "text CON\nkey enter\nwait 10\nkey back\nkey back\nkey back\ntext Ford\nkey enter\n",
                 1, "Ford", 1},
        NameCase{"RefusedThenEscape", "text a:b\nkey enter\nkey escape\n", 0, "", 1},
        NameCase{"EscapeAtOnce", "key escape\n", 0, "", 0},
        NameCase{"EnterKeepsTheInitialName", "key enter\n", 1, "Initial", 0},
        NameCase{"TabToOkThenSpace", "text Ford\nkey tab\nkey space\n", 1, "Ford", 0},
        NameCase{"ShiftTabRoundToCancelThenSpace",
                 "key down shift\nkey tab\nkey up shift\nkey space\n", 0, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverThePage, NameEndsByClicksOnItsButtons) {
  StartWith("wait 10\n" + ClickOn(251, 1031) + "text  Two\n" + ClickOn(251, 1));
  char name[260] = "";
  char address[26] = "";
  EXPECT_EQ(App_NameDialog251(name, address, "Initial", false), 1);
  EXPECT_STREQ(name, "Initial Two") << "a click puts the caret at the end";
}

TEST_F(OverThePage, NameCancelledByAClickOnCancel) {
  StartWith("wait 10\n" + ClickOn(251, 2));
  char name[260] = "unchanged";
  char address[26] = "";
  EXPECT_EQ(App_NameDialog251(name, address, "Initial", false), 0);
  EXPECT_STREQ(name, "unchanged");
}

TEST_F(OverThePage, NameClosedByItsCloseBox) {
  StartWith("wait 10\n" + ClickOn(251, 0));
  char name[260] = "unchanged";
  char address[26] = "";
  EXPECT_EQ(App_NameDialog251(name, address, "Initial", false), 0);
  EXPECT_EQ(run_.TraceLines("dialog "), (std::vector<std::string>{"dialog id=251 button=0"}));
}

struct AddressCase {
  const char* name;
  const char* script;
  int result;
  const char* address;
  int refusals;  // EN_MAXTEXT notifications
  friend void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }
};

class AddressByKeys : public OverThePage, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressByKeys, EndsByWhatWasTyped) {
  const AddressCase& c = GetParam();
  StartWith(std::string("wait 10\n") + c.script);
  char address[26] = "old";
  EXPECT_EQ(App_NameDialog294(address), c.result);
  EXPECT_STREQ(address, c.address);
  int refusals = 0;
  for (const auto& [message, wparam] : g_sent)
    if (message == sys::msg::Command && wparam == ((0x0501u << 16) | 1031u)) ++refusals;
  EXPECT_EQ(refusals, c.refusals);
}

// The edit starts with "old" selected; 15 characters fit.
INSTANTIATE_TEST_SUITE_P(
    Table, AddressByKeys,
    ::testing::Values(
        AddressCase{"PlainAddress", "text 10.0.0.1\nkey enter\n", 1, "10.0.0.1", 0},
        AddressCase{"NumberSignTypedWithShift",
                    "text 10.0.0\nkey down shift\nkey 3\nkey up shift\nkey enter\n", 0, "old", 0},
        AddressCase{"SixteenthRefused", "text 1234567890123456\nkey enter\n", 1, "123456789012345", 1},
        AddressCase{"Escape", "text 10.0.0.1\nkey escape\n", 0, "old", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReportCase {
  const char* name;
  i32 button;
  int result;
  friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
};

class ReportByClicks : public OverThePage, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportByClicks, EndsWithTheButtonClicked) {
  const ReportCase& c = GetParam();
  StartWith("wait 10\n" + ClickOn(10000, c.button));
  EXPECT_EQ(Err_Assert("report", "a.cpp", 1, 0), c.result);
  EXPECT_EQ(run_.TraceLines("dialog "),
            (std::vector<std::string>{"dialog id=10000 button=" + std::to_string(c.button)}));
}

INSTANTIATE_TEST_SUITE_P(Table, ReportByClicks,
                         ::testing::Values(ReportCase{"Quit", 10001, 1},
                                           ReportCase{"Continue", 10002, 2},
                                           ReportCase{"IgnoreAll", 10008, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverThePage, AClickBesideTheButtonsEndsNothing) {
  const sys::Rect quit = OnScreen(10000, 10001);
  const std::string beside = std::to_string(quit.left - 3) + " " + std::to_string(quit.top + 2);
  // Pressed beside Quit, let go over it: no click. Then Escape: no Cancel, so the close.
  StartWith("wait 10\nmouse down left " + beside + "\nmouse up left " +
            std::to_string(quit.left + 4) + " " + std::to_string(quit.top + 4) + "\nkey escape\n");
  EXPECT_EQ(Err_Assert("report", "a.cpp", 1, 0), 0);
}

TEST_F(OverThePage, AFrameShowsTheDialogOverTheUnchangedPage) {
  // The folder of the run is made by the run; the frame's name goes in its script.
  const path folder = path(::testing::TempDir()) / "dialog-frame-test";
  tqvm_test::fs::create_directories(folder);
  const path during = folder / "during.png";
  StartWith("wait 10\nframe " + during.string() + "\nkey escape\n");
  const path before = folder / "before.png";
  const path after = folder / "after.png";
  ASSERT_TRUE(sys::write_display_png(before.string()));
  char name[260] = "";
  char address[26] = "";
  EXPECT_EQ(App_NameDialog251(name, address, "Initial", false), 0);
  ASSERT_TRUE(sys::write_display_png(after.string()));
  Image a, b, d;
  ASSERT_TRUE(ReadPng(before, &b));
  ASSERT_TRUE(ReadPng(during, &d));
  ASSERT_TRUE(ReadPng(after, &a));
  ASSERT_EQ(d.width, 1024);
  ASSERT_EQ(d.height, 768);
  const sys::Rect f = OnScreen(251, -1);
  const i32 midY = (f.top + f.bottom) / 2;
  // Two pixels of frame on every side.
  for (i32 k = 0; k < 2; ++k) {
    EXPECT_EQ(RgbAt(d, f.left + k, midY), kFrame) << k;
    EXPECT_EQ(RgbAt(d, f.right - 1 - k, midY), kFrame) << k;
    EXPECT_EQ(RgbAt(d, (f.left + f.right) / 2, f.top + k), kFrame) << k;
    EXPECT_EQ(RgbAt(d, (f.left + f.right) / 2, f.bottom - 1 - k), kFrame) << k;
  }
  // The caption bar between the title (at its left) and the close box (at its right: a
  // square of the font's height inset 3), then the face under it.
  const sys::Rect edit = OnScreen(251, 1031);
  const sys::Rect close = CloseBox(251);
  EXPECT_EQ(RgbAt(d, close.left - 3, f.top + 3), kCaption);
  EXPECT_EQ(RgbAt(d, f.right - 4, f.top + 3), kCaption);
  EXPECT_EQ(RgbAt(d, close.left, (close.top + close.bottom) / 2), kFrame);
  EXPECT_EQ(RgbAt(d, close.right - 1, (close.top + close.bottom) / 2), kFrame);
  EXPECT_EQ(RgbAt(d, f.right - 4, edit.top - 2), kFace);
  EXPECT_EQ(RgbAt(d, f.right - 3, edit.top - 2), kFace);
  // The title is drawn in white on the caption.
  int white = 0;
  for (i32 y = f.top + 2; y < edit.top - 10; ++y)
    for (i32 x = f.left + 2; x < f.left + 100; ++x)
      if (RgbAt(d, x, y) == Rgb{255, 255, 255}) ++white;
  EXPECT_GT(white, 20);
  // Outside the frame nothing changed; once the dialog is gone, nothing anywhere.
  int changed = 0;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      const bool inside = x >= f.left && x < f.right && y >= f.top && y < f.bottom;
      if (!inside && RgbAt(d, x, y) != RgbAt(b, x, y)) ++changed;
    }
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(a.rgb, b.rgb);
}

}  // namespace
