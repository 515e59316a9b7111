// The installation's own banks, as the installation builder writes them, read by the
// game: every sound of every bank can be played.
#include "sound/sound_fixture.h"

namespace {

TEST(SampleBanks, EverySoundOfEveryBankPlays) {
  std::string error;
  auto inst = tqvm_test::MakeInstallationFromData(false, &error);
  ASSERT_TRUE(inst) << error;
  g_soundFolder = sys::to_game_path((inst->game / "LocalFX").string()) + "\\";
  g_soundFatal = 0;
  const char* names[] = {"Sound.sfx", "ERusVox.sfx", "EGerVox.sfx", "RRusVox.sfx", "Music.sfx"};
  for (const char* name : names) {
    SoundBank bank(0, name);
    ASSERT_TRUE(bank.IsMapped()) << name;
    EXPECT_GT(bank.GetCount(), 0u) << name;
    for (u32 id = 0; id <= bank.GetCount(); ++id) {
      SfxEntry entry{};
      ASSERT_TRUE(bank.GetEntry(id, &entry)) << name << " " << id;
      sys::AudioBuffer* b =
          sys::audio_buffer_create(Snd_EntryFormat(entry), bank.GetData(entry), entry.length);
      ASSERT_NE(b, nullptr) << name << " " << id;
      sys::audio_buffer_release(b);
    }
  }
  EXPECT_EQ(g_soundFatal, 0u);
}

}  // namespace
