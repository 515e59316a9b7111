// Message boxes on the SDL back end where SDL cannot show one: its dummy video driver,
// asked for by name, with no display for a dialog helper to open.
#include "platform/platform.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using sys::u32;
namespace mb = sys::mb;
namespace id = sys::id;

using tqvm_test::ScopedEnv;

struct BoxCase {
  const char* name;
  u32 flags;
  int answer;  // the default button by the Windows rules
  friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
};

// The four variables are members so that they are in place before the test body calls sys::init().
// With no X or Wayland display named, the dummy driver gives SDL nothing to show a box on.
class UnshownBox : public ::testing::TestWithParam<BoxCase> {
 protected:
  ScopedEnv display_{"DISPLAY", nullptr};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", nullptr};
  ScopedEnv driver_{"SDL_VIDEODRIVER", "dummy"};
  ScopedEnv backend_{"TQVM_DISPLAY", "sdl"};
};

// Checks both outcomes of a box that cannot be shown: the text goes to standard error as "caption:
// text" with a closing newline, and the answer is the default button's id.
TEST_P(UnshownBox, WritesItsTextToStandardErrorAndTakesTheDefaultButton) {
  ASSERT_TRUE(sys::init());
  // Without this check the rows could pass on another back end and say nothing about the SDL one.
  ASSERT_EQ(sys::backend(), sys::Backend::Sdl);
  ::testing::internal::CaptureStderr();
  // Byte 0xE9 must come out as C3 A9 and byte 0x80, the euro sign, as E2 82 AC. Both hex escapes
  // end at the letter r, which is no hex digit.
  const int answer = sys::message_box(nullptr, "Line one\nz\xE9ro", "Torvane \x80rror",
                                      GetParam().flags);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, GetParam().answer);
  // Windows-1252 in the game, UTF-8 on the terminal.
  EXPECT_NE(err.find("Torvane \xE2\x82\xACrror: Line one\nz\xC3\xA9ro\n"), std::string::npos)
      << err;
}

// DefButton2 and DefButton3 pick the second and third button. Where the box has fewer buttons the
// answer falls back to the first: OkCancel with DefButton3 gives Ok, not Cancel.
const BoxCase kBoxes[] = {
    {"Ok", mb::Ok, id::Ok},
    {"OkSecondDefaultIsFirst", mb::Ok | mb::DefButton2, id::Ok},
    {"FatalReport", mb::Ok | mb::IconError | mb::SetForeground | mb::TaskModal, id::Ok},
    {"OkCancel", mb::OkCancel, id::Ok},
    {"OkCancelSecond", mb::OkCancel | mb::DefButton2, id::Cancel},
    {"OkCancelThirdIsFirst", mb::OkCancel | mb::DefButton3, id::Ok},
    {"AbortRetryIgnore", mb::AbortRetryIgnore, id::Abort},
    {"AbortRetryIgnoreSecond", mb::AbortRetryIgnore | mb::DefButton2, id::Retry},
    {"AbortRetryIgnoreThird", mb::AbortRetryIgnore | mb::DefButton3, id::Ignore},
    {"YesNoCancel", mb::YesNoCancel, id::Yes},
    {"YesNoCancelSecond", mb::YesNoCancel | mb::DefButton2, id::No},
    {"YesNoCancelThird", mb::YesNoCancel | mb::DefButton3, id::Cancel},
    // The quit confirmation.
    {"YesNoQuestion", mb::YesNo | mb::IconQuestion, id::Yes},
    {"YesNoSecond", mb::YesNo | mb::IconQuestion | mb::DefButton2, id::No},
    {"YesNoThirdIsFirst", mb::YesNo | mb::DefButton3, id::Yes},
    {"RetryCancel", mb::RetryCancel | mb::IconWarning, id::Retry},
    {"RetryCancelSecond", mb::RetryCancel | mb::DefButton2, id::Cancel},
};

INSTANTIATE_TEST_SUITE_P(Table, UnshownBox, ::testing::ValuesIn(kBoxes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
