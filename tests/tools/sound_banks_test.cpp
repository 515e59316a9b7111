// The installed sample sound banks: what the game reads back through the bank layout, the
// ids the game plays, the descriptions the builder refuses and that an installation holds
// exactly what the builder makes.
#include "support/install_fixture.h"
#include "tools/sound_banks.h"
#include "tools/voice_speaker.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/sfx_layout.h"

namespace {

namespace fs = std::filesystem;
using tqvm_test::EnvOr;
using tqvm_test::ReadFile;
using tqvm_test::TempFolder;
using tqvm_test::WriteFile;

// The banks of the installation named by TQVM_TEST_GAME, not of one made by the test.
fs::path InstalledBank(const char* file) {
  return fs::path(EnvOr("TQVM_TEST_GAME")) / "LocalFX" / file;
}
std::string SoundsDir() { return (fs::path(EnvOr("TQVM_DATA_DIR")) / "sounds").string(); }

// Both lists have the same index, the sound's id. The samples of a stereo sound stay interleaved,
// so their number is frames times channels.
struct ReadBank {
  std::vector<SfxEntry> entries;
  std::vector<std::vector<i16>> samples;
};

// Reads a bank as the game does: header, then each directory entry, every one checked to
// lie inside the file after the directory.
::testing::AssertionResult Read(const std::string& bytes, ReadBank* bank) {
  // The span only borrows the bytes, while the samples are copied out below; a caller may
  // therefore pass a temporary string and keep the bank.
  const std::span<const u8> in(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
  SfxHeader header{};
  if (!Bytes_Read<SfxHeaderLayout>(in, 0, &header)) return ::testing::AssertionFailure() << "no header";
  // The data may begin only after the whole directory: with 28 bytes an entry, 105 sounds give 16
  // + 105 × 28 = 2956. The count is widened first so that the product is not computed in 32 bits.
  const size_t dataStart = kSfxHeaderBytes + size_t{header.count} * kSfxEntryBytes;
  if (dataStart > bytes.size()) return ::testing::AssertionFailure() << "the directory passes the end";
  for (u32 n = 0; n < header.count; ++n) {
    SfxEntry e{};
    // The result needs no check here, because the whole directory was found to lie inside the file
    // before the loop.
    Bytes_Read<SfxEntryLayout>(in, kSfxHeaderBytes + n * kSfxEntryBytes, &e);
    if (e.offset < dataStart || e.length > bytes.size() - e.offset)
      return ::testing::AssertionFailure() << "entry " << n << " lies outside the data";
    // Two bytes a sample; an odd last byte would be dropped here, and the format test checks that
    // lengths are whole frames.
    std::vector<i16> s(e.length / 2);
    // Low byte first. The pair is joined as unsigned and then taken as signed, so the bytes 0x18
    // 0xFC give 0xFC18, which is -1000.
    for (size_t i = 0; i < s.size(); ++i)
      s[i] = static_cast<i16>(static_cast<u16>(in[e.offset + 2 * i] | in[e.offset + 2 * i + 1] << 8));
    bank->entries.push_back(e);
    bank->samples.push_back(std::move(s));
  }
  return ::testing::AssertionSuccess();
}

// One sample beyond 1000 either way is enough, about 3 % of the 16-bit range. Exactly 1000 does
// not count, and an empty sound is not audible.
bool Audible(const std::vector<i16>& s) {
  for (i16 v : s)
    if (v > 1000 || v < -1000) return true;
  return false;
}

// Both ends are included: Range(1, 11) gives eleven ids.
std::vector<u32> Range(u32 from, u32 to) {
  std::vector<u32> ids;
  for (u32 id = from; id <= to; ++id) ids.push_back(id);
  return ids;
}

// Each played id must be below count, since the test uses it as an index into the bank's samples.
struct BankCase {
  const char* file;
  u32 count;
  u16 channels;
  std::vector<u32> played;  // the ids the game plays from this bank
  double minSeconds;        // of each played id
};
void PrintTo(const BankCase& c, std::ostream* os) { *os << c.file; }

// Effects: the sample weapons' sounds 1..11, the terrain events 43..53, the blast 54, the
// hits 55..72, the interface cues 73..82, the ambient sounds 84..98 and the aircraft
// passes 101..104. Voices: every id up to 161 through the variants (2 + 0..3, 9 + 0..8,
// 28 + 0..9, 147 + 0..7, ...), up to 175 for the private cues. Music: the title tune.
std::vector<BankCase> Banks() {
  // Id 0 and the gaps 12 to 42, 83 and 99 to 100 are left out on purpose of the list: these
  // entries must exist and have the right format, but they need not be audible or of a given
  // length.
  std::vector<u32> effects = Range(1, 11);
  for (u32 id : Range(43, 82)) effects.push_back(id);
  for (u32 id : Range(84, 98)) effects.push_back(id);
  for (u32 id : Range(101, 104)) effects.push_back(id);
  // The count is one more than the highest id, as ids start at 0: 105 entries for ids up to 104,
  // 176 for ids up to 175.
  return {BankCase{"Sound.sfx", 105, 1, effects, 0.02},
          BankCase{"ERusVox.sfx", 176, 1, Range(0, 175), 0.2},
          BankCase{"RRusVox.sfx", 176, 1, Range(0, 175), 0.2},
          BankCase{"EGerVox.sfx", 176, 1, Range(0, 175), 0.2},
          BankCase{"Music.sfx", 1, 2, {0}, 10.0}};
}

class InstalledBanks : public ::testing::TestWithParam<BankCase> {};

TEST_P(InstalledBanks, ReadBackWithEveryPlayedIdAudible22050Hz16BitPcm) {
  const BankCase& c = GetParam();
  ReadBank bank;
  ASSERT_TRUE(Read(ReadFile(InstalledBank(c.file)), &bank));
  // Stops the test on a wrong count, so that the indexing by played id below stays inside the
  // bank.
  ASSERT_EQ(bank.entries.size(), c.count);
  for (const SfxEntry& e : bank.entries) {
    EXPECT_EQ(e.format.formatTag, kSfxFormatPcm);
    EXPECT_EQ(e.format.channels, c.channels);
    EXPECT_EQ(e.format.samplesPerSec, 22050u);
    EXPECT_EQ(e.format.bitsPerSample, 16u);
    // A frame is one 16-bit sample for each channel: 2 bytes in mono and 4 in stereo, which makes
    // 44100 and 88200 bytes a second.
    EXPECT_EQ(e.format.blockAlign, 2u * c.channels);
    EXPECT_EQ(e.format.avgBytesPerSec, 22050u * 2u * c.channels);
    EXPECT_EQ(e.length % e.format.blockAlign, 0u);
  }
  for (u32 id : c.played) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(Audible(bank.samples[id]));
    // The samples of all channels are counted together, hence the factor: 0.2 s of a mono voice is
    // at least 4410 samples, 10 s of the stereo tune at least 441000.
    EXPECT_GE(bank.samples[id].size(), c.minSeconds * 22050 * c.channels);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, InstalledBanks, ::testing::ValuesIn(Banks()),
                         [](const ::testing::TestParamInfo<BankCase>& info) {
                           // Test names allow no dot, so the extension is cut off: Sound.sfx runs
                           // as Sound.
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

// A plain test may share the fixture's name, because the parameterised ones run under
// Files/InstalledBanks. Three ids stand for the whole bank, and each pair of banks is compared, so
// two sides with the same voice would fail.
TEST(InstalledBanks, TheSidesSpeakInVoicesOfTheirOwn) {
  ReadBank army, russian, german;
  ASSERT_TRUE(Read(ReadFile(InstalledBank("ERusVox.sfx")), &army));
  ASSERT_TRUE(Read(ReadFile(InstalledBank("RRusVox.sfx")), &russian));
  ASSERT_TRUE(Read(ReadFile(InstalledBank("EGerVox.sfx")), &german));
  for (u32 id : {1u, 91u, 159u}) {
    EXPECT_NE(army.samples[id], russian.samples[id]) << id;
    EXPECT_NE(army.samples[id], german.samples[id]) << id;
    EXPECT_NE(russian.samples[id], german.samples[id]) << id;
  }
}

// The installed banks are what the builder makes from the sources now: a stale
// installation or a synthesiser that does not repeat itself fails here.
TEST(InstalledBanks, AreWhatTheBuilderMakesFromTheSources) {
  // One list serves all the builds. Each bank is compared as a whole, so a builder has to replace
  // the list's content; sounds left from the bank before would change the count and every offset.
  // The files are compared inside EXPECT_TRUE so that a failure does not print their bytes.
  std::string error;
  std::vector<SfxSound> sounds;
  ASSERT_TRUE(Sfx_BuildEffects(SoundsDir(), &sounds, &error)) << error;
  const std::vector<u8> effects = Tools_SfxBankBytes(sounds);
  EXPECT_TRUE(ReadFile(InstalledBank("Sound.sfx")) == std::string(effects.begin(), effects.end()));
  ASSERT_TRUE(Sfx_BuildMusic(SoundsDir(), &sounds, &error)) << error;
  const std::vector<u8> music = Tools_SfxBankBytes(sounds);
  EXPECT_TRUE(ReadFile(InstalledBank("Music.sfx")) == std::string(music.begin(), music.end()));
  for (const char* file : {"ERusVox.sfx", "RRusVox.sfx", "EGerVox.sfx"}) {
    // The bank's file name selects the voice, and spoken phrases go through the default cache,
    // unlike in the tests below, which give a folder of their own.
    ASSERT_TRUE(Sfx_BuildVoiceBank(SoundsDir(), file, Sfx_DefaultVoiceCache(), &sounds, &error))
        << error;
    const std::vector<u8> voices = Tools_SfxBankBytes(sounds);
    EXPECT_TRUE(ReadFile(InstalledBank(file)) == std::string(voices.begin(), voices.end())) << file;
  }
}

// The data folder is never created, so there are no descriptions to read. That is no error: each
// bank becomes a bare 16-byte header with count 0, and the cache folder must not appear, as there
// is nothing to speak.
TEST(SoundBankInstallation, WithoutSoundSourcesEachOfTheFiveBanksIsWrittenEmpty) {
  TempFolder dir("sfxi");
  const fs::path game = dir.path() / "game";
  fs::create_directories(game / "LocalFX");
  std::string error;
  ASSERT_TRUE(Sfx_WriteInstallationBanks((dir.path() / "data").string(), game.string(),
                                         (dir.path() / "cache").string(), &error))
      << error;
  for (const char* file : {"Sound.sfx", "ERusVox.sfx", "RRusVox.sfx", "EGerVox.sfx", "Music.sfx"})
    EXPECT_EQ(ReadFile(game / "LocalFX" / file), std::string(16, '\0')) << file;
  EXPECT_FALSE(fs::exists(dir.path() / "cache"));
}

// Descriptions ---------------------------------------------------------------

TEST(SoundEffects, AnIdNobodyNamesGetsASoftTickSoIdNIsEntryN) {
  // Only id 2 is described out of a count of 3, so entries 0 and 1 have to be filled in for the
  // shot to stay at index 2. Sizes are in bytes, two a sample: 30 ms is 661.5 samples, cut to 661.
  TempFolder dir("sfxe");
  WriteFile(dir.path() / "effects.json", R"({"count": 3, "sounds": [
      {"id": 2, "what": "a shot", "kind": "shot", "ms": 100, "gain": 1.0}]})");
  std::vector<SfxSound> sounds;
  std::string error;
  ASSERT_TRUE(Sfx_BuildEffects(dir.path().string(), &sounds, &error)) << error;
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_EQ(sounds[2].data.size(), 2u * 2205);  // 100 ms
  EXPECT_EQ(sounds[0].data.size(), 2u * 661);   // the 30 ms tick
  EXPECT_EQ(sounds[1].data.size(), 2u * 661);
}

// The file decides which builder the case goes to, and the text is that file's whole content. Only
// a part of the message is compared, so its other wording may change freely.
struct BadDescription {
  const char* name;
  const char* file;
  const char* text;
  const char* says;  // part of the message
};
void PrintTo(const BadDescription& c, std::ostream* os) { *os << c.name; }

class SoundDescriptionRefused : public ::testing::TestWithParam<BadDescription> {};

// Each case has a folder holding nothing but the faulty file. ok starts as true, so that only a
// builder's refusal can make the test pass. The last check matters for voices.json: a refused
// description must not have led to speech, which would leave a cache folder.
TEST_P(SoundDescriptionRefused, WithAMessageNamingTheFault) {
  const BadDescription& c = GetParam();
  TempFolder dir("sfxd");
  WriteFile(dir.path() / c.file, c.text);
  std::vector<SfxSound> sounds;
  std::string error;
  bool ok = true;
  if (std::string(c.file) == "effects.json")
    ok = Sfx_BuildEffects(dir.path().string(), &sounds, &error);
  else if (std::string(c.file) == "music.json")
    ok = Sfx_BuildMusic(dir.path().string(), &sounds, &error);
  else
    ok = Sfx_BuildVoiceBank(dir.path().string(), "A.sfx", (dir.path() / "cache").string(),
                            &sounds, &error);
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find(c.says), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir.path() / "cache")) << "spoke before the description was checked";
}

// The members that a valid voices.json needs besides its count and voices, without the outer
// braces; a case adds the commas around them. The spaces beside BANK in the table are needed, or
// the name would be read as part of the string literal next to it.
#define BANK R"("neutral": "Ready.", "banks": [{"file": "A.sfx", "voice": "en-us"}])"

// A voice with several words takes one id for each from its own id on. In variants_overlap id 0
// has two and so takes 0 and 1, which collides with the next voice; in variants_pass_count id 1
// takes 1 and 2, but a count of 2 ends at 1. The voice cases ask for A.sfx, so no_such_bank offers
// only B.sfx.
INSTANTIATE_TEST_SUITE_P(
    Files, SoundDescriptionRefused,
    ::testing::Values(
        BadDescription{"not_json", "effects.json", "{", "not a JSON object"},
        BadDescription{"count_0", "effects.json", R"({"count": 0, "sounds": []})", "\"count\" is outside"},
        BadDescription{"id_at_count", "effects.json",
                       R"({"count": 2, "sounds": [{"id": 2, "what": "x", "kind": "shot"}]})",
                       "not below the count 2"},
        BadDescription{"id_twice", "effects.json",
                       R"({"count": 2, "sounds": [{"id": 1, "what": "x", "kind": "shot"},
                                                  {"id": 1, "what": "y", "kind": "shot"}]})",
                       "sound 1 is given twice"},
        BadDescription{"unknown_recipe", "effects.json",
                       R"({"count": 2, "sounds": [{"id": 0, "what": "x", "kind": "whistle"}]})",
                       "no recipe \"whistle\""},
        BadDescription{"too_long", "effects.json",
                       R"({"count": 2, "sounds": [{"id": 0, "what": "x", "kind": "shot", "ms": 20001}]})",
                       "\"ms\" is outside"},
        BadDescription{"no_what", "effects.json",
                       R"({"count": 2, "sounds": [{"id": 0, "kind": "shot"}]})", "\"what\" is missing"},
        BadDescription{"bad_note", "music.json",
                       R"({"bpm": 100, "parts": [{"instrument": "lead", "notes": "C4:1 H4:1"}]})",
                       "\"H4:1\" is not a note"},
        BadDescription{"unknown_instrument", "music.json",
                       R"({"bpm": 100, "parts": [{"instrument": "harp", "notes": "C4:1"}]})",
                       "no instrument \"harp\""},
        BadDescription{"variants_overlap", "voices.json",
                       R"({"count": 4, )" BANK R"(, "voices": [
                           {"id": 0, "use": "a", "words": ["One", "Two"]},
                           {"id": 1, "use": "b", "words": ["Three"]}]})",
                       "id 1 is given twice"},
        BadDescription{"variants_pass_count", "voices.json",
                       R"({"count": 2, )" BANK R"(, "voices": [
                           {"id": 1, "use": "a", "words": ["One", "Two"]}]})",
                       "its variants pass the count 2"},
        BadDescription{"words_like_an_option", "voices.json",
                       R"({"count": 2, )" BANK R"(, "voices": [
                           {"id": 0, "use": "a", "words": ["-w /etc/passwd"]}]})",
                       "starts with '-'"},
        BadDescription{"no_such_bank", "voices.json",
                       R"({"count": 2, "neutral": "Ready.", "banks": [{"file": "B.sfx", "voice": "en"}],
                           "voices": []})",
                       "no bank \"A.sfx\""}),
    [](const ::testing::TestParamInfo<BadDescription>& info) { return std::string(info.param.name); });

#undef BANK

}  // namespace
