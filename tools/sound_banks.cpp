// The sample sound banks; runs on the build machine, not in the game.
#include "tools/sound_banks.h"
#include "tools/sound_synth.h"
#include "tools/voice_speaker.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

// Makes the sample sound banks of an installation from JSON descriptions.
// Sfx_WriteInstallationBanks goes through these names and picks a builder for each: effects and
// music are synthesized, and the other three banks are spoken from one shared list of voices. Each
// builder checks its description, renders samples as 16-bit values and turns them into SfxSound
// entries whose position is the sound id. The first fault stops the work, with the path and the
// entry in the error text.
const char* const kSoundBankFiles[5] = {"Sound.sfx", "ERusVox.sfx", "RRusVox.sfx", "EGerVox.sfx",
                                        "Music.sfx"};

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int kMaxSounds = 1000;
// Limits the length of one text in bytes, not its number of words.
constexpr size_t kMaxWords = 200;

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The false passed to parse turns exceptions off, so broken JSON comes back as a discarded value,
// which the test below catches along with a top level that is not an object.
bool ReadJson(const fs::path& path, Json* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, path.string() + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  *out = Json::parse(text.str(), nullptr, false);
  if (out->is_discarded() || !out->is_object())
    return Fail(error, path.string() + ": not a JSON object");
  return true;
}

// Reads an optional member within [lo, hi]; a missing member keeps *value.
template <class T>
bool Member(const Json& object, const char* key, T lo, T hi, T* value, const std::string& where,
            std::string* error) {
  // A missing member is a success, so callers that need one, such as "id" and "count", test for it
  // themselves.
  if (!object.contains(key)) return true;
  const Json& v = object[key];
  if (!v.is_number()) return Fail(error, where + ": \"" + key + "\" is not a number");
  const double d = v.get<double>();
  // The range is checked before the conversion, so the value fits T by the time it is cast.
  if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)))
    return Fail(error, where + ": \"" + key + "\" is outside " + std::to_string(lo) + ".." +
                           std::to_string(hi));
  if constexpr (std::is_integral_v<T>) {
    // Whole numbers must be written as such: the JSON library keeps 3.0 as a floating-point
    // number, so it is refused here just like 3.5.
    if (!v.is_number_integer()) return Fail(error, where + ": \"" + key + "\" is not a whole number");
    *value = static_cast<T>(v.get<long long>());
  } else {
    *value = static_cast<T>(d);
  }
  return true;
}

// Unlike Member, this requires the key, and an empty text counts as missing.
bool Text(const Json& object, const char* key, std::string* value, const std::string& where,
          std::string* error) {
  if (!object.contains(key) || !object[key].is_string() || object[key].get<std::string>().empty())
    return Fail(error, where + ": \"" + key + "\" is missing or not a text");
  *value = object[key].get<std::string>();
  return true;
}

// The count and the entries (each with an "id" below the count) of a description.
bool CountAndEntries(const Json& doc, const char* listKey, const std::string& where, int* count,
                     const Json** entries, std::string* error) {
  *count = 0;
  // Needed because Member would let a missing count pass and leave it at 0.
  if (!doc.contains("count")) return Fail(error, where + ": \"count\" is missing");
  if (!Member(doc, "count", 1, kMaxSounds, count, where, error)) return false;
  if (!doc.contains(listKey) || !doc[listKey].is_array())
    return Fail(error, where + ": \"" + listKey + "\" is missing or not a list");
  *entries = &doc[listKey];
  // The entries pointer leads into doc, so doc must outlive it. The ids are not looked at here;
  // the builders check them against the count.
  return true;
}

// Stores each sample as two bytes, low byte first: -2 is 0xFFFE and becomes FE FF. The format says
// one channel, which Sfx_BuildMusic replaces for its tune.
SfxSound Mono(const std::vector<i16>& samples) {
  SfxSound sound{Sfx_PcmFormat(1), std::vector<u8>(samples.size() * 2)};
  u8* out = sound.data.data();
  for (i16 s : samples) {  // little-endian
    const u16 v = static_cast<u16>(s);
    *out++ = static_cast<u8>(v & 0xFF);
    *out++ = static_cast<u8>(v >> 8);
  }
  return sound;
}

// The soft tick of an effect id that nothing names.
std::vector<i16> NeutralEffect(int id) {
  SynthEffect tick;
  tick.kind = "click";
  tick.ms = 30;
  tick.hz = 900;
  tick.gain = 0.2;
  // Adding 1 keeps the seed of id 0 from being 0, the same lower limit that ReadEffect sets, and
  // gives each id its own seed.
  tick.seed = static_cast<u32>(id) + 1;
  return Synth_RenderEffect(tick);
}

// Members the entry leaves out keep what the caller put in *e, which is how the default seed set
// in Sfx_BuildEffects survives.
bool ReadEffect(const Json& entry, const std::string& where, SynthEffect* e, std::string* error) {
  if (!Text(entry, "kind", &e->kind, where, error)) return false;
  if (!Synth_IsKind(e->kind)) return Fail(error, where + ": no recipe \"" + e->kind + "\"");
  if (!Member(entry, "ms", 1, 20000, &e->ms, where, error) ||
      !Member(entry, "hz", 0.0, 8000.0, &e->hz, where, error) ||
      !Member(entry, "hzEnd", 0.0, 8000.0, &e->hzEnd, where, error) ||
      !Member(entry, "bright", 0.0, 1.0, &e->bright, where, error) ||
      !Member(entry, "distance", 0.0, 1.0, &e->distance, where, error) ||
      !Member(entry, "gain", 0.01, 1.0, &e->gain, where, error) ||
      !Member(entry, "count", 1, 50, &e->count, where, error) ||
      !Member(entry, "gapMs", 1, 2000, &e->gapMs, where, error) ||
      !Member(entry, "seed", 1u, 0xFFFFFFFFu, &e->seed, where, error))
    return false;
  if (entry.contains("notes")) {
    const Json& notes = entry["notes"];
    if (!notes.is_array()) return Fail(error, where + ": \"notes\" is not a list");
    for (const Json& note : notes) {
      // The pitch may be a fraction, but the duration must be a whole number.
      if (!note.is_array() || note.size() != 2 || !note[0].is_number() || !note[1].is_number_integer())
        return Fail(error, where + ": a note is not [hz, ms]");
      const double hz = note[0].get<double>();
      const long long ms = note[1].get<long long>();
      // The duration is still a long long here, so a huge value is refused before it is narrowed
      // to int.
      if (!(hz >= 0 && hz <= 8000) || ms < 1 || ms > 5000)
        return Fail(error, where + ": a note outside 0..8000 Hz or 1..5000 ms");
      e->notes.push_back({hz, static_cast<int>(ms)});
    }
  }
  if (e->kind == "tone" && e->notes.empty()) return Fail(error, where + ": a tone without notes");
  return true;
}

// "C4", "F#3", "Bb2" (60 = C4); for drums "K" kick, "S" snare, "H" hat; "R" a rest.
bool NoteNumber(const std::string& name, int* midi) {
  // The comma stores the number first and then returns true. A rest is -1, which no pitch below
  // can give.
  if (name == "R") return *midi = -1, true;
  if (name == "K") return *midi = 36, true;
  if (name == "S") return *midi = 38, true;
  if (name == "H") return *midi = 42, true;
  // The letters start at A but an octave starts at C, so A and B hold the highest values, 9 and
  // 11.
  static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return false;
  // The result is 12 × (octave + 1) + n: C4 is 12 × 5 + 0 = 60, F#3 is 12 × 4 + 6 = 54 and Bb2 is
  // 12 × 3 + 10 = 46. A sign may cross the octave, as Cb4 is 59, the same as B3.
  int n = kSemitone[name[0] - 'A'];
  size_t at = 1;
  if (name[at] == '#') ++n, ++at;
  else if (name[at] == 'b') --n, ++at;
  // Exactly one digit from 0 to 8 must remain. The length is tested first, so "C#" fails without
  // its missing digit being looked at.
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return false;
  *midi = 12 * (name[at] - '0' + 1) + n;
  return true;
}

// Cuts quiet samples from both ends but leaves a short margin, so that soft starts and endings are
// not clipped. If the loud part runs from 1000 up to 4000 of 5000 samples, those from 780 up to
// 4220 are kept.
std::vector<i16> TrimSilence(const std::vector<i16>& samples) {
  constexpr int kQuiet = 100;
  constexpr size_t kPad = 220;  // 10 ms
  size_t first = 0, last = samples.size();
  while (first < last && std::abs(samples[first]) < kQuiet) ++first;
  while (last > first && std::abs(samples[last - 1]) < kQuiet) --last;
  // A recording that is quiet throughout is kept whole, as there is no loud part to cut around.
  if (first == last) return samples;
  // The indexes are unsigned, so subtracting the margin from a smaller first would wrap round to a
  // huge value.
  first = first > kPad ? first - kPad : 0;
  last = std::min(samples.size(), last + kPad);
  return std::vector<i16>(samples.begin() + static_cast<std::ptrdiff_t>(first),
                          samples.begin() + static_cast<std::ptrdiff_t>(last));
}

// Appends to *words, and a fault may leave it partly filled. Refusing empty texts also matters to
// Sfx_BuildVoiceBank, where an empty slot means a free id.
bool WordsOf(const Json& list, const std::string& where, std::vector<std::string>* words,
             std::string* error) {
  if (!list.is_array() || list.empty()) return Fail(error, where + ": the words are not a list of texts");
  for (const Json& w : list) {
    if (!w.is_string() || w.get<std::string>().empty())
      return Fail(error, where + ": the words are not a list of texts");
    const std::string text = w.get<std::string>();
    if (text.size() > kMaxWords || text[0] == '-')
      return Fail(error, where + ": \"" + text + "\" is longer than 200 characters or starts with '-'");
    words->push_back(text);
  }
  return true;
}

}  // namespace

SfxWaveFormat Sfx_PcmFormat(u16 channels) {
  // The bytes of one sample across all channels: 2 for mono, 4 for stereo. The bytes per second
  // are this times the sample rate.
  const u16 align = static_cast<u16>(2 * channels);
  return SfxWaveFormat{kSfxFormatPcm, channels, kSynthRate, kSynthRate * align, align, 16, 0};
}

bool Sfx_BuildEffects(const std::string& soundsDir, std::vector<SfxSound>* sounds,
                      std::string* error) {
  const fs::path path = fs::path(soundsDir) / "effects.json";
  Json doc;
  if (!ReadJson(path, &doc, error)) return false;
  int count = 0;
  const Json* entries = nullptr;
  if (!CountAndEntries(doc, "sounds", path.string(), &count, &entries, error)) return false;
  // Both lists are sized by the count, so the id check below is also what keeps their indexes in
  // range.
  std::vector<std::vector<i16>> made(static_cast<size_t>(count));
  std::vector<bool> named(static_cast<size_t>(count), false);
  for (const Json& entry : *entries) {
    std::string where = path.string() + ": an entry";
    if (!entry.is_object()) return Fail(error, where + " is not an object");
    int id = -1;
    // The upper limit is count - 1: with a count of 20 the ids run from 0 to 19.
    if (!entry.contains("id") || !Member(entry, "id", 0, count - 1, &id, where, error))
      return Fail(error, where + ": \"id\" is missing or not below the count " + std::to_string(count));
    where = path.string() + ": sound " + std::to_string(id);
    if (named[static_cast<size_t>(id)]) return Fail(error, where + " is given twice");
    std::string what;
    // An entry must say what it is for, but the text does not affect the sound.
    if (!Text(entry, "what", &what, where, error)) return false;
    SynthEffect effect;
    // Set before ReadEffect so that a "seed" in the entry takes its place.
    effect.seed = static_cast<u32>(id) + 1;
    if (!ReadEffect(entry, where, &effect, error)) return false;
    made[static_cast<size_t>(id)] = Synth_RenderEffect(effect);
    if (made[static_cast<size_t>(id)].empty()) return Fail(error, where + ": renders no sound");
    named[static_cast<size_t>(id)] = true;
  }
  // The caller's list is touched only after all entries have passed, so a fault leaves it as it
  // was.
  sounds->clear();
  for (int id = 0; id < count; ++id)
    sounds->push_back(Mono(named[static_cast<size_t>(id)] ? made[static_cast<size_t>(id)] : NeutralEffect(id)));
  return true;
}

bool Sfx_BuildMusic(const std::string& soundsDir, std::vector<SfxSound>* sounds,
                    std::string* error) {
  const fs::path path = fs::path(soundsDir) / "music.json";
  Json doc;
  if (!ReadJson(path, &doc, error)) return false;
  const std::string where = path.string();
  MusicScore score;
  // The tempo is optional; without "bpm" the score keeps its default.
  if (!Member(doc, "bpm", 30.0, 300.0, &score.bpm, where, error)) return false;
  if (!doc.contains("parts") || !doc["parts"].is_array() || doc["parts"].empty())
    return Fail(error, where + ": \"parts\" is missing or empty");
  for (const Json& p : doc["parts"]) {
    MusicPart part;
    if (!p.is_object()) return Fail(error, where + ": a part is not an object");
    if (!Text(p, "instrument", &part.instrument, where, error)) return false;
    if (!Synth_IsInstrument(part.instrument))
      return Fail(error, where + ": no instrument \"" + part.instrument + "\"");
    const std::string at = where + ": the " + part.instrument + " part";
    if (!Member(p, "pan", -1.0, 1.0, &part.pan, at, error) ||
        !Member(p, "level", 0.0, 1.0, &part.level, at, error))
      return false;
    std::string notes;
    if (!Text(p, "notes", &notes, at, error)) return false;
    // Notes are separated by any white space. Each is a name, a colon and a length in beats:
    // "C4:1.5" gives note 60 for 1.5 beats.
    std::istringstream tokens(notes);
    for (std::string token; tokens >> token;) {
      const size_t colon = token.find(':');
      MusicNote note;
      char* end = nullptr;
      const std::string beats = colon == std::string::npos ? "" : token.substr(colon + 1);
      note.beats = std::strtod(beats.c_str(), &end);
      // The end test refuses trailing characters as in "1x". Writing the comparison as !(beats >
      // 0) also refuses "nan", which strtod accepts and which would pass a test for <= 0.
      if (colon == std::string::npos || beats.empty() || *end != '\0' || !(note.beats > 0) ||
          note.beats > 64 || !NoteNumber(token.substr(0, colon), &note.midi))
        return Fail(error, at + ": \"" + token + "\" is not a note such as C4:1");
      part.notes.push_back(note);
    }
    score.parts.push_back(std::move(part));
  }
  const std::vector<i16> tune = Synth_RenderMusic(score);
  if (tune.empty()) return Fail(error, where + ": the tune is empty or longer than 120 seconds");
  // Mono only turns samples into bytes, which is the same work for two channels; the next line
  // corrects the format.
  SfxSound sound = Mono(tune);
  sound.format = Sfx_PcmFormat(2);
  // The music bank holds exactly one sound, id 0.
  sounds->assign(1, std::move(sound));
  return true;
}

bool Sfx_BuildVoiceBank(const std::string& soundsDir, const std::string& file,
                        const std::string& cacheDir, std::vector<SfxSound>* sounds,
                        std::string* error) {
  const fs::path path = fs::path(soundsDir) / "voices.json";
  Json doc;
  if (!ReadJson(path, &doc, error)) return false;
  int count = 0;
  const Json* entries = nullptr;
  if (!CountAndEntries(doc, "voices", path.string(), &count, &entries, error)) return false;

  // Holds the voice, speed and pitch of the chosen bank, and is copied below for each line to be
  // spoken.
  SpokenLine base;
  bool found = false;
  if (!doc.contains("banks") || !doc["banks"].is_array())
    return Fail(error, path.string() + ": \"banks\" is missing or not a list");
  for (const Json& bank : doc["banks"]) {
    const std::string where = path.string() + ": a bank";
    std::string name;
    if (!bank.is_object() || !Text(bank, "file", &name, where, error)) return Fail(error, where + " has no \"file\"");
    // The settings of other banks are not checked; only their file names are read.
    if (name != file) continue;
    if (!Text(bank, "voice", &base.voice, where, error) ||
        !Member(bank, "speed", 80, 450, &base.speed, where, error) ||
        !Member(bank, "pitch", 0, 99, &base.pitch, where, error))
      return false;
    found = true;
  }
  if (!found) return Fail(error, path.string() + ": no bank \"" + file + "\"");
  std::string neutral;
  if (!Text(doc, "neutral", &neutral, path.string(), error)) return false;

  // One slot per id. An empty slot is one that no entry has filled yet, which works because
  // WordsOf lets no empty text through.
  std::vector<std::string> words(static_cast<size_t>(count));
  for (const Json& entry : *entries) {
    std::string where = path.string() + ": an entry";
    if (!entry.is_object()) return Fail(error, where + " is not an object");
    int id = -1;
    if (!entry.contains("id") || !Member(entry, "id", 0, count - 1, &id, where, error))
      return Fail(error, where + ": \"id\" is missing or not below the count " + std::to_string(count));
    where = path.string() + ": voice " + std::to_string(id);
    std::string use;
    if (!Text(entry, "use", &use, where, error)) return false;
    if (!entry.contains("words")) return Fail(error, where + ": \"words\" is missing");
    std::vector<std::string> own, shared;
    if (!WordsOf(entry["words"], where, &shared, error)) return false;
    // Words under this bank's file name replace the shared ones; without them the shared words are
    // spoken in this bank too.
    if (entry.contains("byBank") && entry["byBank"].contains(file) &&
        !WordsOf(entry["byBank"][file], where, &own, error))
      return false;
    const std::vector<std::string>& mine = own.empty() ? shared : own;
    // The numbers must agree so that an id is filled in every bank or in none, whichever words it
    // uses.
    if (!own.empty() && own.size() != shared.size())
      return Fail(error, where + ": the words of " + file + " are not as many as the others");
    // Variants take the ids that follow: an entry with id 10 and three texts fills 10, 11 and 12
    // and needs a count of at least 13. This check keeps the slot index below in range.
    if (static_cast<size_t>(id) + shared.size() > static_cast<size_t>(count))
      return Fail(error, where + ": its variants pass the count " + std::to_string(count));
    for (size_t k = 0; k < mine.size(); ++k) {
      std::string& slot = words[static_cast<size_t>(id) + k];
      // Also finds an overlap between one entry's variants and another entry's own id.
      if (!slot.empty())
        return Fail(error, where + ": id " + std::to_string(id + static_cast<int>(k)) + " is given twice");
      slot = mine[k];
    }
  }

  std::vector<SpokenLine> lines;
  // Goes through all slots in order, so the position of a line stays its id, and ids without words
  // get the neutral text.
  for (const std::string& w : words) {
    SpokenLine line = base;
    line.words = w.empty() ? neutral : w;
    lines.push_back(line);
  }
  std::vector<std::vector<i16>> spoken;
  // All lines are handed over in one call, and *sounds is not changed if it fails.
  if (!Voice_SpeakAll(lines, cacheDir, &spoken, error)) return false;
  sounds->clear();
  for (const std::vector<i16>& s : spoken) sounds->push_back(Mono(TrimSilence(s)));
  return true;
}

bool Sfx_WriteInstallationBanks(const std::string& dataDir, const std::string& gameDir,
                                const std::string& cacheDir, std::string* error) {
  const fs::path sounds = fs::path(dataDir) / "sounds";
  const fs::path out = fs::path(gameDir) / "LocalFX";
  // Without a sounds folder the builders are skipped and each bank is written with no sounds, so
  // the installation still gets all its files.
  const bool have = fs::is_directory(sounds);
  for (const char* file : kSoundBankFiles) {
    const std::string name = file;
    std::vector<SfxSound> bank;
    bool ok = true;
    // Any name other than the effects and music banks is taken for a voice bank, so a new name in
    // the list also needs an entry under "banks" in voices.json.
    if (have && name == "Sound.sfx")
      ok = Sfx_BuildEffects(sounds.string(), &bank, error);
    else if (have && name == "Music.sfx")
      ok = Sfx_BuildMusic(sounds.string(), &bank, error);
    else if (have)
      ok = Sfx_BuildVoiceBank(sounds.string(), name, cacheDir, &bank, error);
    // A builder's failure skips the write. Banks already written before the fault stay in place.
    if (!ok || !Tools_WriteSfxBank((out / name).string(), bank, error)) return false;
  }
  return true;
}

// The folder is fixed when the program is compiled, through the TQVM_VOICE_CACHE_DIR macro.
std::string Sfx_DefaultVoiceCache() { return TQVM_VOICE_CACHE_DIR; }
