// System information: the locale's language, memory, and the display facts.
#include "headless_fixture.h"
#include "support/scoped_env.h"


namespace {

using namespace platform_test;

using tqvm_test::ScopedEnv;

// LC_ALL outranks LC_MESSAGES, which outranks LANG: with de_DE, fr_FR and ja_JP set in that order,
// the answer is 7 for German. The ids are Windows primary language ids. A locale without an entry
// of its own, such as pt_BR, gets 9, English.
TEST(SystemLanguage, FromTheFirstLocaleVariableSet) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    sys::u16 id;
  };
  const Case cases[] = {
      {nullptr, nullptr, "fr_FR.UTF-8", 12},
      {nullptr, nullptr, "de_DE", 7},
      {nullptr, nullptr, "ja_JP.UTF-8", 17},
      {nullptr, nullptr, "zh_CN", 4},
      {nullptr, nullptr, "ko_KR", 18},
      {nullptr, nullptr, "es_ES", 10},
      {nullptr, nullptr, "it_IT", 16},
      {nullptr, nullptr, "ru_RU", 25},
      {nullptr, nullptr, "en_GB", 9},
      {nullptr, nullptr, "pt_BR", 9},
      {nullptr, nullptr, "C", 9},
      {nullptr, nullptr, "POSIX", 9},
      {nullptr, nullptr, nullptr, 9},
      {"de_DE", "fr_FR", "ja_JP", 7},
      {"", "fr_FR", "ja_JP", 12},
      {nullptr, nullptr, "", 9},
  };
  for (const Case& c : cases) {
    // Every row states all three variables, so the locale of the machine running the test cannot
    // decide the answer.
    ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
    EXPECT_EQ(sys::system_language(), c.id)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(MemoryInfo, TheTestOverrideSetsTotalAndAvailable) {
  {
    // The block ends this override before the real figures are read below. 200 MB must come back
    // as 200 * 1024 * 1024 = 209715200 bytes.
    ScopedEnv fake("TQVM_FAKE_MEMORY_MB", "200");
    sys::MemoryInfo m = sys::memory_info();
    EXPECT_EQ(m.total_physical, 200ull * 1024 * 1024);
    EXPECT_EQ(m.available_physical, 200ull * 1024 * 1024);
  }
  ScopedEnv none("TQVM_FAKE_MEMORY_MB", nullptr);
  sys::MemoryInfo m = sys::memory_info();
  // The machine's real memory is not known here, so the checks are limits that hold on any
  // machine.
  EXPECT_GT(m.total_physical, 0u);
  EXPECT_LE(m.available_physical, m.total_physical);
  EXPECT_LE(m.load_percent, 100u);
}

TEST(Display, HeadlessScreenAndItsOverrides) {
  {
    Headless run("");
    EXPECT_EQ(sys::screen_width(), 1024);
    EXPECT_EQ(sys::screen_height(), 768);
    EXPECT_EQ(sys::screen_bits_per_pixel(), 16);
    EXPECT_EQ(sys::double_click_time_ms(), 500u);
    EXPECT_FALSE(sys::mouse_buttons_swapped());
    EXPECT_TRUE(sys::is_headless());
  }
  {
    // The variable is set before the headless run is built, so that the run starts with it; the
    // block then ends both before the next case.
    ScopedEnv screen("TQVM_SCREEN", "800x600");
    Headless run("");
    EXPECT_EQ(sys::screen_width(), 800);
    EXPECT_EQ(sys::screen_height(), 600);
  }
  ScopedEnv nodisplay("TQVM_HEADLESS_NODISPLAY", "1");
  Headless run("", false);
  EXPECT_EQ(sys::screen_bits_per_pixel(), 0);
  // Registering a class works without a display. Creating the window is what fails, and it must do
  // so before the window procedure is called.
  ASSERT_TRUE(sys::register_window_class("NoDisplay", RecordingProc));
  EXPECT_EQ(sys::create_window("NoDisplay", "x", 0, 0, 10, 10, false), nullptr);
  EXPECT_TRUE(Recorded().empty()) << "no msg::Create for a window that was not made";
}

TEST(CommandLine, ArgumentsAfterTheProgramJoinedByBlanks) {
  // Writable arrays, since argv holds plain char pointers and string literals are const.
  char a0[] = "prog", a1[] = "/host", a2[] = "Name", a3[] = "x";
  char* argv[] = {a0, a1, a2, a3, nullptr};
  sys::set_command_line(4, argv);
  EXPECT_STREQ(sys::command_line(), "/host Name x");
  // A second call replaces the line kept by the first; it does not append to it.
  sys::set_command_line(1, argv);
  EXPECT_STREQ(sys::command_line(), "");
}

}  // namespace
