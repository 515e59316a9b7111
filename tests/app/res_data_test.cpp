// The resource library the installation builder makes from the real data: what the
// program looks up in it must be there, in the shape the program reads.
#include "app/app_local.h"
#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Builds an installation from the real data, opens its resource library and checks the entries the
// program asks for by number. SetUp leaves the open library in library_, which the tests only read
// and TearDown closes. The tests compare ids, control kinds and key combinations, and hardly look
// at the wording of texts, so translated or reworded data still passes.
class RealLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    inst_ = tqvm_test::MakeInstallationFromData(false, &error);
    ASSERT_TRUE(inst_) << error;
    int code = 0;
    library_ = Res_OpenLibraryFile(sys::to_game_path(inst_->library().string()).c_str(), &code);
    ASSERT_NE(library_, nullptr) << "error " << code;
  }
  // This also runs when SetUp stopped early, and library_ is then still null.
  void TearDown() override { Res_CloseLibraryFile(library_); }

  // Gives the first control with this id, or null when the dialog has none.
  const DialogControl* Control(const DialogTemplate* d, i32 id) {
    for (u32 i = 0; i < d->controlCount; ++i)
      if (d->controls[i].id == id) return &d->controls[i];
    return nullptr;
  }

  std::unique_ptr<tqvm_test::Installation> inst_;
  const ResourceLibrary* library_ = nullptr;
};

TEST_F(RealLibrary, HoldsTheVersionAndThePreloadedTexts) {
  EXPECT_STREQ(Res_LibraryVersion(library_), "1.0.0.1");
  // These are the three texts the program loads ahead of the text cache.
  for (u32 id : {30025u, 30026u, 30027u}) {
    char text[64];
    EXPECT_GT(Res_LoadText(library_, id, text, sizeof text), 0) << id;
  }
}

TEST_F(RealLibrary, DialogsHaveTheControlsTheirProceduresAddress) {
  struct Wanted {
    u32 dialog;
    std::vector<std::pair<i32, const char*>> controls;  // id, kind
  };
  const Wanted wanted[] = {
      {251, {{1031, "edit"}, {1, "defbutton"}, {2, "button"}}},
      {294, {{1031, "edit"}, {1, "defbutton"}, {2, "button"}}},
      {10000,
       {{10005, "static"}, {10007, "static"}, {10001, "button"}, {10002, "defbutton"},
        {10003, "button"}, {10008, "button"}}},
  };
  for (const Wanted& w : wanted) {
    SCOPED_TRACE(w.dialog);
    const DialogTemplate* d = Res_FindDialog(library_, w.dialog);
    ASSERT_NE(d, nullptr);
    EXPECT_STRNE(d->caption, "");
    for (const auto& [id, kind] : w.controls) {
      const DialogControl* c = Control(d, id);
      // A missing control ends the whole test, since its kind is read next.
      ASSERT_NE(c, nullptr) << "control " << id;
      EXPECT_STREQ(c->kind, kind) << "control " << id;
    }
  }
}

TEST_F(RealLibrary, AcceleratorsCoverEveryCommandWithoutStealingTypedKeys) {
  const std::vector<sys::Accelerator>* table = Res_FindAccelerators(library_, 247);
  ASSERT_NE(table, nullptr);
  std::set<u16> commands;
  std::set<std::pair<u8, u32>> keys;
  for (const sys::Accelerator& a : *table) {
    commands.insert(a.command);
    // The modifiers are part of the pair, so P and Ctrl+P may both be present, but the same
    // combination may not lead to two commands.
    EXPECT_TRUE(keys.insert({a.modifiers, a.key}).second)
        << "key 0x" << std::hex << a.key << " given twice";
    // Without Ctrl or Alt the key would be taken from every name and chat line.
    bool types = (a.key >= '0' && a.key <= '9') || (a.key >= 'A' && a.key <= 'Z') ||
                 a.key == sys::vk::Space;
    // Keys that type nothing, such as the function keys, may stand without a modifier.
    if (types) {
      EXPECT_NE(a.modifiers & (sys::Accelerator::Control | sys::Accelerator::Alt), 0)
          << "key 0x" << std::hex << a.key;
    }
  }
  // The check goes one way: each command listed here needs a key, while the table may hold further
  // commands.
  for (u16 id : {1050, 40012, 1060, 1132, 1133, 1134, 40008, 40010, 40013, 40014, 40015, 40017,
                 40045, 40046, 40047, 40048, 40055, 0xF060})
    EXPECT_TRUE(commands.count(id)) << "command " << id;
}

}  // namespace
