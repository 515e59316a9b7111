// A headless message box while it is up: the messages already waiting go to their
// windows, and the box can be found and raised by its caption.
#include "headless_fixture.h"

#include "platform/backend.h"

namespace {

using namespace platform_test;

constexpr u32 kUser = 0x0400;
constexpr u32 kShowInner = 0x0401;

void Drain(Headless& run) {
  for (int i = 0; i < 100 && run.PumpOne();) ++i;
}

TEST(BoxLoop, HandsOnWhatWaitsButKeepsInputAndTheQuit) {
  Headless run("box ok\n");
  Drain(run);
  sys::detail::push_input(sys::msg::KeyDown, 'A', 1);
  sys::post_message(run.window(), kUser, 1, 2);
  sys::detail::push_input(sys::msg::LButtonDown, 0, sys::make_point_param(3, 4));
  sys::post_quit_message(0);
  sys::post_message(run.window(), kUser, 3, 4);
  sys::invalidate_rect(run.window(), nullptr);
  Recorded().clear();
  EXPECT_EQ(sys::message_box(run.window(), "Text", "Caption", sys::mb::Ok), sys::id::Ok);
  EXPECT_EQ(Recorded(), (std::vector<Seen>{{kUser, 1, 2}, {kUser, 3, 4}, {sys::msg::Paint, 0, 0}}));

  std::vector<u32> left;
  sys::Message m;
  while (sys::peek_message(&m)) left.push_back(m.message);
  EXPECT_EQ(left, (std::vector<u32>{sys::msg::KeyDown, sys::msg::LButtonDown, sys::msg::Quit}));
}

// Records whether the box is up and who owns it; kShowInner shows a second box.
std::vector<std::string>& Found() {
  static std::vector<std::string> found;
  return found;
}

sys::iptr LookingProc(sys::Window w, u32 message, sys::uptr wparam, sys::iptr lparam) {
  if (message == kUser) {
    sys::Window owner = reinterpret_cast<sys::Window>(1);
    const bool up = sys::find_message_box("Outer", &owner);
    Found().push_back(std::string(up ? "up" : "gone") + (owner == w ? " owned" : "") +
                      (owner == nullptr ? " unowned" : ""));
    return 0;
  }
  if (message == kShowInner) {
    sys::post_message(w, kUser, 0, 0);  // waits for the inner box's loop
    sys::message_box(nullptr, "Inner text", "Inner", sys::mb::Ok);
    Found().push_back(sys::raise_message_box("Inner") ? "inner raised" : "inner gone");
    return 0;
  }
  return sys::default_window_proc(w, message, wparam, lparam);
}

TEST(BoxLoop, TheBoxUpIsFoundAndRaisedByItsCaption) {
  Headless run("");
  ASSERT_TRUE(sys::register_window_class("Looking", LookingProc));
  sys::Window w = sys::create_window("Looking", "", 0, 0, 10, 10, false);
  Drain(run);
  Found().clear();
  sys::post_message(w, kUser, 0, 0);
  sys::post_message(w, kShowInner, 0, 0);
  sys::message_box(w, "Outer text", "Outer", sys::mb::Ok);
  sys::post_message(w, kUser, 0, 0);
  Drain(run);
  EXPECT_EQ(Found(), (std::vector<std::string>{"up owned", "up owned", "inner gone", "gone"}));
  EXPECT_FALSE(sys::raise_message_box("Outer"));

  // Raised while up: the trace shows it, with the caption escaped as the box line is.
  ASSERT_TRUE(sys::register_window_class(
      "Raising", [](sys::Window, u32 m, sys::uptr, sys::iptr) -> sys::iptr {
        if (m == kUser + 2) Found().push_back(sys::raise_message_box("A \"b\"") ? "raised" : "not");
        return 0;
      }));
  sys::Window r = sys::create_window("Raising", "", 0, 0, 10, 10, false);
  Found().clear();
  sys::post_message(r, kUser + 2, 0, 0);
  sys::message_box(r, "x", "A \"b\"", sys::mb::Ok);
  EXPECT_EQ(Found(), (std::vector<std::string>{"raised"}));
  std::vector<std::string> raises;
  for (const std::string& line : run.TraceLines())
    if (line.rfind("raise box", 0) == 0) raises.push_back(line);
  EXPECT_EQ(raises, (std::vector<std::string>{R"(raise box caption="A \"b\"")"}));
}

}  // namespace
