// Keys, typed characters, accelerators and the two kinds of key state.
#include "headless_fixture.h"

#include "platform/backend.h"

namespace {

using namespace platform_test;
using sys::Accelerator;
namespace msg = sys::msg;

// Pumps until a peek finds the queue empty, with a cap of 200 messages so that a queue which keeps
// refilling cannot hang the test.
void Drain(Headless& run, const std::vector<Accelerator>& table = {}) {
  for (int i = 0; i < 200 && run.PumpOne(table);) ++i;
}

// Picks keyboard and closing messages out of the record, so paints and other window messages do
// not disturb the comparison.
std::vector<Seen> KeyTraffic() {
  return Headless::Only({msg::KeyDown, msg::KeyUp, msg::SysKeyDown, msg::SysKeyUp, msg::Char,
                         msg::Command, msg::SysCommand, msg::Close, msg::Destroy});
}

struct KeyCase {
  const char* name;
  const char* script;
  std::vector<Accelerator> table;
  std::vector<Seen> expected;
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

// The lparam expected with a key going up; presses and characters carry 1. The literal is
// unsigned, so widening it to a larger iptr does not extend the sign.
constexpr sys::iptr kUp = static_cast<sys::iptr>(0xC0000001u);
Seen Down(u32 k) { return {msg::KeyDown, k, 1}; }
Seen Up(u32 k) { return {msg::KeyUp, k, kUp}; }
Seen SysDown(u32 k) { return {msg::SysKeyDown, k, 1}; }
Seen SysUp(u32 k) { return {msg::SysKeyUp, k, kUp}; }
Seen Char(u32 c) { return {msg::Char, c, 1}; }
// Accelerator commands carry 1 in the high word and the table's id in the low one: id 9 arrives as
// 0x10009.
Seen Command(u32 id) { return {msg::Command, (1u << 16) | id, 0}; }
Seen Close() { return {msg::Close, 0, 0}; }
Seen Destroy() { return {msg::Destroy, 0, 0}; }

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, MessagesInTheOrderTheProcedureSeesThem) {
  const KeyCase& c = GetParam();
  Headless run(c.script);
  Drain(run, c.table);
  EXPECT_EQ(KeyTraffic(), c.expected);
}

// An accelerator replaces the key-down and its character, but the key-up still comes: Q with id 9
// gives Command(9), then Up(0x51). Id 0xF060 arrives as a SysCommand with 0x1F060 and closes the
// window, so no key-up of F4 or Alt is expected after Destroy. Script text is UTF-8 and is
// converted to Windows-1252: the bytes C3 A9 become 0xE9, E2 82 AC become 0x80, and the arrow,
// which has no such byte, becomes '?'.
const KeyCase kKeyCases[] = {
    {"LetterTypesItsCharacterBeforeTheKeyUp", "key a\n", {}, {Down(0x41), Char('a'), Up(0x41)}},
    {"ShiftMakesCapitals", "key down shift\nkey a\nkey up shift\n", {},
     {Down(0x10), Down(0x41), Char('A'), Up(0x41), Up(0x10)}},
    {"ShiftedDigitIsTheUsSymbol", "key down shift\nkey 1\nkey 0\nkey up shift\n", {},
     {Down(0x10), Down(0x31), Char('!'), Up(0x31), Down(0x30), Char(')'), Up(0x30), Up(0x10)}},
    {"ControlTypesNothing", "key down ctrl\nkey a\nkey up ctrl\n", {},
     {Down(0x11), Down(0x41), Up(0x41), Up(0x11)}},
    {"NumpadDigitTypesTheDigit", "key numpad3\n", {}, {Down(0x63), Char('3'), Up(0x63)}},
    {"ControlCharactersOfTheirKeys", "key enter\nkey back\nkey escape\nkey tab\nkey space\n", {},
     {Down(0x0D), Char(13), Up(0x0D), Down(0x08), Char(8), Up(0x08), Down(0x1B), Char(27),
      Up(0x1B), Down(0x09), Char(9), Up(0x09), Down(0x20), Char(' '), Up(0x20)}},
    {"FunctionAndArrowKeysTypeNothing", "key f1\nkey left\n", {},
     {Down(0x70), Up(0x70), Down(0x25), Up(0x25)}},
    {"HeldKeyRepeats", "key down b\nkey down b\nkey up b\n", {},
     {Down(0x42), Char('b'), Down(0x42), Char('b'), Up(0x42)}},
    {"AcceleratorTakesTheKeyAndItsCharacter", "key q\n", {{0, 'Q', 9}},
     {Command(9), Up(0x51)}},
    {"AcceleratorWithControl", "key down ctrl\nkey s\nkey up ctrl\n",
     {{Accelerator::Control, 'S', 42}}, {Down(0x11), Command(42), Up(0x53), Up(0x11)}},
    {"AcceleratorModifiersMustMatchExactly", "key down ctrl\nkey down shift\nkey s\nkey up shift\nkey up ctrl\nkey s\n",
     {{Accelerator::Control, 'S', 42}},
     {Down(0x11), Down(0x10), Down(0x53), Up(0x53), Up(0x10), Up(0x11), Down(0x53), Char('s'),
      Up(0x53)}},
    {"AltMakesSystemKeys", "key down alt\nkey x\nkey up alt\n", {},
     {SysDown(0x12), SysDown(0x58), SysUp(0x58), SysUp(0x12)}},
    {"AltAccelerator", "key down alt\nkey x\nkey up alt\n", {{Accelerator::Alt, 'X', 3}},
     {SysDown(0x12), Command(3), SysUp(0x58), SysUp(0x12)}},
    {"WindowMenuCommandsAreSystemCommands", "key down alt\nkey f4\nkey up alt\n",
     {{Accelerator::Alt, 0x73, 0xF060}},
     {SysDown(0x12), {msg::SysCommand, 0x1F060, 0}, Close(), Destroy()}},
    {"F10IsASystemKey", "key f10\n", {}, {SysDown(0x79), SysUp(0x79)}},
    {"CharAndTextTypeWithoutKeys", "char 5\nchar 0x41\nchar \xC3\xA9\ntext H\xC3\xA9 !\n", {},
     {Char('5'), Char(0x41), Char(0xE9), Char('H'), Char(0xE9), Char(' '), Char('!')}},
    {"TextOutside1252BecomesQuestionMarks", "text \xE2\x82\xAC\xE2\x86\x92\n", {},
     {Char(0x80), Char('?')}},
};

INSTANTIATE_TEST_SUITE_P(Table, Keys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The tests below push device events the way a back end does.
class Input : public ::testing::Test {
 protected:
  // Creating and showing the window can leave messages behind. Draining them and then emptying the
  // shared record lets each test start from nothing, so the next message taken is one it pushed.
  Input() : run_("") { Drain(run_); Recorded().clear(); }

  // An empty queue is reported as a failure but does not stop the test; the caller then gets the
  // zeroed message.
  sys::Message Take() {
    sys::Message m{};
    EXPECT_TRUE(sys::peek_message(&m));
    return m;
  }
  // The game's handling of a taken message, with one accelerator (Ctrl+S).
  void Handle(const sys::Message& m) {
    static const std::vector<Accelerator> kTable = {{Accelerator::Control, 'S', 42}};
    // A key taken by an accelerator returns before translation and dispatch, so it makes no
    // character and the window procedure never sees the key-down.
    if (sys::translate_accelerator(run_.window(), kTable, m)) return;
    sys::translate_message(m);
    sys::dispatch_message(m);
  }

  Headless run_;
};

TEST_F(Input, KeyStateFollowsTakenMessagesAsyncStateFollowsTheDevice) {
  sys::detail::push_input(msg::KeyDown, 'A', 1);
  EXPECT_EQ(sys::async_key_state('A'), 0x8001) << "held, and pressed since asked";
  EXPECT_EQ(sys::async_key_state('A'), 0x8000) << "asking clears the latch";
  EXPECT_EQ(sys::key_state('A'), 0) << "its message is not taken yet";
  // Taking the message is enough to change key_state; it need not be translated or dispatched.
  Take();
  EXPECT_EQ(sys::key_state('A'), 0x8000);
  sys::detail::push_input(msg::KeyUp, 'A', 0);
  EXPECT_EQ(sys::async_key_state('A'), 0);
  // The device has let go, yet this state still says held until the key-up is taken as well.
  EXPECT_EQ(sys::key_state('A'), 0x8000);
  Take();
  EXPECT_EQ(sys::key_state('A'), 0);

  // Pressed and released between two queries: the latch alone tells.
  sys::detail::push_input(msg::KeyDown, 'B', 1);
  sys::detail::push_input(msg::KeyUp, 'B', 0);
  EXPECT_EQ(sys::async_key_state('B'), 0x0001);
  EXPECT_EQ(sys::async_key_state('B'), 0);
  // Clears both messages of B, so that the next one taken is the modifier's.
  Take();
  Take();

  // Left and right modifier keys are the plain ones.
  sys::detail::push_input(msg::KeyDown, 0xA1, 1);
  sys::Message m = Take();
  // The code is already replaced in the message itself: 0xA1 goes in and the plain Shift code
  // comes out.
  EXPECT_EQ(m.wparam, sys::vk::Shift);
  EXPECT_EQ(sys::key_state(sys::vk::Shift), 0x8000);
  EXPECT_EQ(sys::async_key_state(sys::vk::Shift), 0x8001);
}

TEST_F(Input, MouseButtonsAreKeysToo) {
  sys::detail::push_input(msg::LButtonDown, 1, sys::make_point_param(3, 4));
  EXPECT_EQ(sys::async_key_state(sys::vk::LButton), 0x8001);
  EXPECT_EQ(sys::key_state(sys::vk::LButton), 0);
  Take();
  EXPECT_EQ(sys::key_state(sys::vk::LButton), 0x8000);
  sys::detail::push_input(msg::RButtonDown, 2, 0);
  sys::detail::push_input(msg::RButtonUp, 0, 0);
  Take();
  // Both events are queued by now, but just the press has been taken, so the button still counts
  // as held here.
  EXPECT_EQ(sys::key_state(sys::vk::RButton), 0x8000);
  Take();
  EXPECT_EQ(sys::key_state(sys::vk::RButton), 0);
  // The button is up again, leaving the low bit alone to tell that it was pressed since the last
  // query.
  EXPECT_EQ(sys::async_key_state(sys::vk::RButton), 0x0001);
}

TEST(SwappedButtons, ThePrimaryButtonIsThePhysicalRightOne) {
  setenv("TQVM_SWAP_BUTTONS", "1", 1);
  {
    Headless run("wait 10\nmouse down left 1 1\n");
    EXPECT_TRUE(sys::mouse_buttons_swapped());
    // Drain would stop at the first idle peek. The script's wait needs such peeks, each moving the
    // clock by 1 ms, so 20 passes get beyond the 10 ms and deliver the press.
    for (int i = 0; i < 20; ++i) run.PumpOne();
    EXPECT_EQ(sys::async_key_state(sys::vk::RButton), 0x8001);
    EXPECT_EQ(sys::async_key_state(sys::vk::LButton), 0);
    EXPECT_EQ(sys::key_state(sys::vk::RButton), 0x8000);
    EXPECT_EQ(Headless::Only({msg::LButtonDown}).size(), 1u) << "the message stays logical";
  }
  // The environment outlives the test, so later tests in this process would otherwise inherit the
  // setting.
  unsetenv("TQVM_SWAP_BUTTONS");
}

TEST_F(Input, LateCharactersFollowATranslatedKeyDown) {
  sys::detail::push_input(msg::KeyDown, 'A', 1);
  Handle(Take());
  // The key-down has been translated and dispatched by now, with no character known at the time.
  // One arriving late is still queued, and for the window of that key-down.
  sys::detail::push_typed_chars("a");
  sys::Message m = Take();
  EXPECT_EQ(m.message, msg::Char);
  EXPECT_EQ(m.wparam, static_cast<sys::uptr>('a'));
  EXPECT_EQ(m.window, run_.window());
}

TEST_F(Input, LateCharactersOfAnAcceleratorAreDropped) {
  sys::detail::push_input(msg::KeyDown, sys::vk::Control, 1);
  sys::detail::push_input(msg::KeyDown, 'S', 1);
  Handle(Take());
  Handle(Take());
  // The accelerator used up the key-down of S, so there is no translated key left for this
  // character to follow.
  sys::detail::push_typed_chars("s");
  sys::Message m;
  EXPECT_FALSE(sys::peek_message(&m));
  EXPECT_EQ(KeyTraffic(), (std::vector<Seen>{Down(sys::vk::Control), Command(42)}));
}

TEST_F(Input, CharactersWithoutAKeyDownArePostedAsTheyCome) {
  sys::detail::push_input(msg::KeyDown, 'A', 1);
  sys::detail::push_input(msg::KeyUp, 'A', 0);
  sys::detail::push_typed_chars("xy");  // after the key went up: not the key's
  std::vector<u32> messages;
  sys::Message m;
  // Handling goes on while peeking, so translation gets its chance to add characters; the result
  // must still hold just two, placed after the key-up.
  while (sys::peek_message(&m)) {
    messages.push_back(m.message);
    Handle(m);
  }
  EXPECT_EQ(messages, (std::vector<u32>{msg::KeyDown, msg::KeyUp, msg::Char, msg::Char}));
}

TEST_F(Input, FlushedKeyDownTakesItsCharactersAlong) {
  sys::detail::push_input(msg::KeyDown, 'A', 1);
  sys::detail::push_typed_chars("a");
  // Removes the key-down before it is taken, together with the character already waiting on it.
  sys::remove_messages(run_.window(), msg::KeyFirst, msg::KeyLast);
  sys::detail::push_typed_chars("b");  // still the key's, which is gone
  sys::Message m;
  EXPECT_FALSE(sys::peek_message(&m));
}

TEST_F(Input, TranslatingAnotherKeyDownMakesNothing) {
  sys::detail::push_input(msg::KeyDown, 'A', 1);
  sys::detail::push_typed_chars("a");
  sys::Message taken = Take();
  sys::Message other = taken;
  // Same message kind and window, different key: translation must recognise the key-down that the
  // waiting character belongs to, not just any key-down.
  other.wparam = 'B';
  sys::translate_message(other);
  sys::Message m;
  EXPECT_FALSE(sys::peek_message(&m));
  // The failed attempt above must not have used up the character, so the genuine message still
  // yields its 'a'. The repeated call adds nothing, which the last peek confirms.
  sys::translate_message(taken);
  sys::translate_message(taken);  // only once
  EXPECT_TRUE(sys::peek_message(&m));
  EXPECT_EQ(m.wparam, static_cast<sys::uptr>('a'));
  EXPECT_FALSE(sys::peek_message(&m));
}

}  // namespace
