// The resource library file and the text cache over fixture libraries.
#include "app/app_local.h"
#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tqvm_test::TempFolder;
using tqvm_test::WriteFile;

// Opens small libraries written as JSON into temporary folders and checks what the lookups return,
// how bad files are refused and how the text cache behaves. The file tests open a library through
// OpenedLibrary and pass its pointer to each lookup. The cache tests use the globals instead:
// g_resourceModule must be set and the cache initialised before Res_GetString, and Res_FreeLibrary
// clears both afterwards. A missing text ends the process, so that case runs in a child.
const char kFixture[] = R"({
  "version": "2.3.4.5",
  "strings": {
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "The text cache failed.",
    "100": "Hello",
    "101": "",
    "102": "caf\u00e9 \u20ac \ud83d\ude00"
  },
  "dialogs": {
    "251": {
      "caption": "Enter a Name",
      "rect": [0, 0, 200, 64],
      "style": 7,
      "controls": [
        { "kind": "static", "rect": [7, 7, 193, 17], "text": "Name:" },
        { "id": 1031, "kind": "edit", "rect": [7, 20, 193, 32], "style": 128 },
        { "id": 1, "kind": "defbutton", "rect": [54, 42, 104, 56], "text": "OK" }
      ]
    }
  },
  "accelerators": {
    "247": [
      { "key": "P", "modifiers": ["ctrl"], "command": 40012 },
      { "key": "Pause", "command": 1050 },
      { "key": "f4", "modifiers": ["alt"], "command": 61536 },
      { "key": "s", "modifiers": ["Ctrl", "shift"], "command": 40014 },
      { "key": 36, "command": 40008 },
      { "key": "Delete", "modifiers": ["alt", "control"], "command": 7 }
    ]
  }
})";

// A library file in a fresh folder, opened; closed with the object.
struct OpenedLibrary {
  TempFolder folder{"res"};
  const ResourceLibrary* library = nullptr;
  // No code the tests expect is -1, so a value left unset would show.
  int error = -1;

  // A constructor cannot use ASSERT, so each test checks library itself before going on.
  explicit OpenedLibrary(const std::string& json) {
    std::string path = (folder.path() / "TQResourceDLL.json").string();
    WriteFile(path, json);
    library = Res_OpenLibraryFile(sys::to_game_path(path).c_str(), &error);
  }
  // This body runs before the members are destroyed, so the library is closed while folder still
  // exists. It also runs with a null library after a refused file.
  ~OpenedLibrary() { Res_CloseLibraryFile(library); }
};

TEST(ResourceFile, ReadsVersionTextsDialogsAndAccelerators) {
  OpenedLibrary f(kFixture);
  ASSERT_NE(f.library, nullptr) << "error " << f.error;
  EXPECT_STREQ(Res_LibraryVersion(f.library), "2.3.4.5");

  char text[64];
  // The result counts the characters without the terminator.
  EXPECT_EQ(Res_LoadText(f.library, 100, text, sizeof text), 5);
  EXPECT_STREQ(text, "Hello");

  const DialogTemplate* d = Res_FindDialog(f.library, 251);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->id, 251u);
  EXPECT_STREQ(d->caption, "Enter a Name");
  EXPECT_EQ(d->rect.right, 200);
  EXPECT_EQ(d->rect.bottom, 64);
  EXPECT_EQ(d->style, 7u);
  ASSERT_EQ(d->controlCount, 3u);
  EXPECT_EQ(d->controls[0].id, -1);  // nobody addresses the prompt
  EXPECT_STREQ(d->controls[0].kind, "static");
  EXPECT_STREQ(d->controls[0].text, "Name:");
  EXPECT_EQ(d->controls[1].id, 1031);
  EXPECT_STREQ(d->controls[1].kind, "edit");
  // The fixture gives this control no text, which reads as an empty string and not as null.
  EXPECT_STREQ(d->controls[1].text, "");
  EXPECT_EQ(d->controls[1].style, 128u);
  EXPECT_EQ(d->controls[1].rect.top, 20);
  EXPECT_EQ(d->controls[1].rect.right, 193);
  EXPECT_STREQ(d->controls[2].kind, "defbutton");
  EXPECT_EQ(Res_FindDialog(f.library, 252), nullptr);

  const std::vector<sys::Accelerator>* table = Res_FindAccelerators(f.library, 247);
  ASSERT_NE(table, nullptr);
  struct Expected {
    u8 modifiers;
    u32 key;
    u16 command;
  };
  // The entries keep the order of the file. Key and modifier names match in either case, "ctrl"
  // and "control" set the same bit, and a key may also be a plain number: 36 is Home. 61536 in the
  // file is 0xF060 here.
  const Expected expected[] = {
      {sys::Accelerator::Control, 'P', 40012},
      {0, sys::vk::Pause, 1050},
      {sys::Accelerator::Alt, sys::vk::F1 + 3, 0xF060},
      {sys::Accelerator::Control | sys::Accelerator::Shift, 'S', 40014},
      {0, sys::vk::Home, 40008},
      {sys::Accelerator::Alt | sys::Accelerator::Control, sys::vk::Delete, 7},
  };
  ASSERT_EQ(table->size(), std::size(expected));
  for (size_t i = 0; i < table->size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*table)[i].modifiers, expected[i].modifiers);
    EXPECT_EQ((*table)[i].key, expected[i].key);
    EXPECT_EQ((*table)[i].command, expected[i].command);
  }
  EXPECT_EQ(Res_FindAccelerators(f.library, 248), nullptr);
}

TEST(ResourceFile, TextsArriveInTheWindowsCodePage) {
  OpenedLibrary f(kFixture);
  ASSERT_NE(f.library, nullptr);
  char text[64];
  // e acute is 0xE9, the euro sign 0x80; a character the code page lacks becomes "?".
  ASSERT_EQ(Res_LoadText(f.library, 102, text, sizeof text), 8);
  // Eight bytes: "caf", 0xE9, a space, 0x80, a space and "?". The last two escapes are a surrogate
  // pair for one character, so they give one question mark and not two.
  EXPECT_STREQ(text, "caf\xE9 \x80 ?");
}

TEST(ResourceFile, LoadTextCutsToTheBuffer) {
  OpenedLibrary f(kFixture);
  ASSERT_NE(f.library, nullptr);
  struct Case {
    u32 id;
    i32 size;
    i32 length;
    const char* text;
  };
  // The size includes the terminator: "Hello" needs 6, and 5 leaves "Hell" with a length of 4. An
  // unknown id looks the same as an empty text, with length 0 and an empty string.
  const Case cases[] = {
      {100, 64, 5, "Hello"}, {100, 6, 5, "Hello"}, {100, 5, 4, "Hell"},
      {100, 2, 1, "H"},      {100, 1, 0, ""},      {101, 64, 0, ""},
      {999, 64, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " size " << c.size);
    char buffer[80];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(Res_LoadText(f.library, c.id, buffer, c.size), c.length);
    EXPECT_STREQ(buffer, c.text);
    // The first byte after the size passed in must keep its fill, also when the text was cut.
    EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer";
  }
}

TEST(ResourceFile, MissingFileGivesTheSystemError) {
  TempFolder folder("res");
  int error = 0;
  std::string path = sys::to_game_path((folder.path() / "TQResourceDLL.json").string());
  // The folder exists but nothing was written into it.
  EXPECT_EQ(Res_OpenLibraryFile(path.c_str(), &error), nullptr);
  // 2 is the usual system code for a file that was not found.
  EXPECT_EQ(error, 2);
}

TEST(ResourceFile, MalformedLibrariesAreRefusedAsInvalidData) {
  // Each entry breaks one rule: the root and "strings" are objects, ids are numbers from 1 to
  // 65535, texts and the version are strings, a rectangle has four numbers, a control has a known
  // kind and a rectangle, and an accelerator has a known key, known modifiers and a command that
  // fits 16 bits. "PgUp2" shows that a key name must match to its end.
  const char* cases[] = {
      "{ not json",
      "[]",
      R"({"strings": []})",
      R"({"strings": {"abc": "x"}})",
      R"({"strings": {"0": "x"}})",
      R"({"strings": {"65536": "x"}})",
      R"({"strings": {"5": 5}})",
      R"({"version": 1})",
      R"({"dialogs": {"5": {"rect": [0, 0, 1]}}})",
      R"({"dialogs": {"5": {"rect": [0, 0, 1, 1], "controls": [{"kind": "slider", "rect": [0, 0, 1, 1]}]}}})",
      R"({"dialogs": {"5": {"rect": [0, 0, 1, 1], "controls": [{"kind": "edit"}]}}})",
      R"({"accelerators": {"247": [{"key": "F13", "command": 1}]}})",
      R"({"accelerators": {"247": [{"key": "PgUp2", "command": 1}]}})",
      R"({"accelerators": {"247": [{"key": "A", "modifiers": ["meta"], "command": 1}]}})",
      R"({"accelerators": {"247": [{"key": "A"}]}})",
      R"({"accelerators": {"247": [{"key": "A", "command": 70000}]}})",
  };
  for (const char* json : cases) {
    SCOPED_TRACE(json);
    OpenedLibrary f(json);
    EXPECT_EQ(f.library, nullptr);
    // One code covers bad syntax and bad content alike.
    EXPECT_EQ(f.error, 13);
  }
}

// The cache over a fixture library of texts 1..300 plus the three preloaded ones.
class TextCache : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string json = R"({"version": "1.0.0.1", "strings": {)";
    // Each entry ends with a comma, which is valid only because the three preloaded texts follow.
    for (int id = 1; id <= 300; ++id) json += "\"" + std::to_string(id) + "\": \"text " + std::to_string(id) + "\",";
    json += R"("30025": "A", "30026": "B", "30027": "C"}})";
    std::string path = (folder_.path() / "TQResourceDLL.json").string();
    WriteFile(path, json);
    int error = 0;
    g_resourceModule = Res_OpenLibraryFile(sys::to_game_path(path).c_str(), &error);
    ASSERT_NE(g_resourceModule, nullptr) << "error " << error;
    // Set again for every test, since freeing the library puts it back to 0. The cache then starts
    // with room for 128 texts.
    g_stringCacheGrow = 128;
    Res_InitCache();
  }
  // In the test that frees the library itself this is a second call, with everything already
  // cleared.
  void TearDown() override { Res_FreeLibrary(); }

  TempFolder folder_{"cache"};
};

TEST_F(TextCache, SameIdTwiceGivesTheSamePointer) {
  const char* first = Res_GetString(7);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "text 7");
  Res_GetString(8);
  EXPECT_EQ(Res_GetString(7), first);
  // Three calls but two different ids: a repeated id takes no new place.
  EXPECT_EQ(g_stringCacheUsed, 2u);
}

TEST_F(TextCache, GrowingKeepsEveryEarlierText) {
  EXPECT_EQ(g_stringCacheCapacity, 128u);
  std::vector<const char*> texts;
  // The first 128 texts fill the cache, and number 129 makes it grow by one step to 256.
  for (u32 id = 1; id <= 129; ++id) texts.push_back(Res_GetString(id));
  EXPECT_EQ(g_stringCacheCapacity, 256u);
  EXPECT_EQ(g_stringCacheUsed, 129u);
  for (u32 id = 1; id <= 129; ++id) {
    SCOPED_TRACE(id);
    // Callers keep these pointers, so growing must leave the texts where they are and not just
    // keep their content.
    EXPECT_EQ(Res_GetString(id), texts[id - 1]);
    EXPECT_EQ(std::string(texts[id - 1]), "text " + std::to_string(id));
  }
  // Text 257 is one more than 256 places hold. The capacity goes to 384, which shows steps of 128
  // and not doubling.
  for (u32 id = 130; id <= 257; ++id) Res_GetString(id);
  EXPECT_EQ(g_stringCacheCapacity, 384u);
  EXPECT_STREQ(Res_GetString(1), "text 1");
}

TEST_F(TextCache, FreeingTheLibraryClearsTheCache) {
  Res_GetString(1);
  // The module and all four cache values must be back at null or 0, so that a later load starts
  // from nothing.
  Res_FreeLibrary();
  EXPECT_EQ(Res_GetModule(), nullptr);
  EXPECT_EQ(g_stringCache, nullptr);
  EXPECT_EQ(g_stringCacheCapacity, 0u);
  EXPECT_EQ(g_stringCacheUsed, 0u);
  EXPECT_EQ(g_stringCacheGrow, 0u);
}

// Fatal paths end the process; the child traces its box into a file the parent reads.
TEST_F(TextCache, MissingTextShowsThePreloadedBoxAndEndsTheProgram) {
  // The preloaded texts come from the start-up load; take them from this library.
  char* home = static_cast<char*>(std::malloc(1024));
  // The home folder is given with its closing backslash.
  std::string game = sys::to_game_path(folder_.path().string()) + "\\";
  std::strcpy(home, game.c_str());
  std::string trace = (folder_.path() / "trace.txt").string();
  // The environment, g_homeFolder and the reloaded library change only in the child. Text 5 exists
  // and must return; 4444 does not and must end the process with code 0. If that call returned,
  // the exit with 9 would fail the test.
  EXPECT_EXIT(
      {
        setenv("TQVM_DISPLAY", "headless", 1);
        setenv("TQVM_TRACE", trace.c_str(), 1);
        unsetenv("TQVM_SCRIPT");
        sys::init();
        Res_FreeLibrary();
        g_homeFolder = home;
        Res_LoadLibrary();
        Res_GetString(5);
        Res_GetString(4444);
        std::exit(9);
      },
      ::testing::ExitedWithCode(0), "");
  std::free(home);
  std::string traced = tqvm_test::ReadFile(trace);
  // "B" and "C" are texts 30026 and 30027 of this fixture, so the box used the preloaded texts as
  // caption and message.
  EXPECT_NE(traced.find("box caption=\"B\" text=\"C\" flags=0x10 "), std::string::npos) << traced;
  // The first match is also the last box in the trace, so no other box followed it.
  EXPECT_EQ(traced.find("box caption=\"B\" text=\"C\""), traced.rfind("box ")) << traced;
}

TEST(ResourceLoad, LoadsTheLibraryOfTheHomeFolder) {
  TempFolder folder("load");
  WriteFile(folder.path() / "TQResourceDLL.json",
            R"({"version": "9.9.9.9", "strings": {"30025": "A", "30026": "B", "30027": "C", "3": "three"}})");
  char* savedHome = g_homeFolder;
  std::string game = sys::to_game_path(folder.path().string()) + "\\";
  // The global points into a local string, so it is put back right after the load and before that
  // string goes away.
  g_homeFolder = const_cast<char*>(game.c_str());
  Res_LoadLibrary();
  g_homeFolder = savedHome;

  ASSERT_NE(Res_GetModule(), nullptr);
  EXPECT_STREQ(Res_LibraryVersion(Res_GetModule()), "9.9.9.9");
  EXPECT_EQ(g_stringCacheCapacity, 128u);
  // The three preloaded texts are kept apart from the cache and take no place in it.
  EXPECT_EQ(g_stringCacheUsed, 0u);
  EXPECT_EQ(g_stringCacheGrow, 128u);
  EXPECT_STREQ(Res_GetString(3), "three");
  // The library and the cache are global, so they are released here for the tests that follow.
  Res_FreeLibrary();
}

}  // namespace
