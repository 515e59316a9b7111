// Builds game folders for the build tree and for tests; it runs on the build machine,
// not inside the game.
#include "tools/installer.h"
#include "core/control_kinds.h"
#include "tools/clip_writer.h"
#include "tools/file_write.h"
#include "tools/ozp.h"
#include "tools/palette_writer.h"
#include "tools/pix_writer.h"
#include "tools/sound_banks.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const char* const kResourceFileName = "TQResourceDLL.json";

// The folders the program expects beside it.
const char* const kFolders[] = {
    "Videos",        "Temp",          "LocalFX",
    "Games/Save",    "Games/Save/Temp", "Games/Battles",
    "Games/OpOrders/Army", "Games/OpOrders/OPFOR", "Graphics",
    "Data/Base",     "Data/HELP",     "Data/Battles",
    "Data/Ops",      "Data/Campaign", "Data/Camp_Ops",
    "Data/Bootcamp", "Maps",
};


// Always returns false, so a caller can record the message and leave in one statement: return
// Fail(error, ...). A null error pointer is allowed and drops the text.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// nlohmann keeps the last of two equal keys without a word; a text given twice in
// one file must not vanish that quietly.
class DuplicateKeyFinder : public nlohmann::json_sax<Json> {
 public:
  // Holds the first repeated key only. Finding one does not stop the parse, so a syntax error
  // further on is still noticed, and ReadJsonFile reports that first.
  std::string duplicate;
  std::string syntaxError;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  // Each open object gets its own set of names, so only keys of the same object clash:
  // {"a":{"x":1},"b":{"x":2}} passes, {"x":1,"x":2} does not.
  bool start_object(std::size_t) override {
    keys_.emplace_back();
    return true;
  }
  bool key(string_t& name) override {
    // insert().second is false when the name is already in the innermost object's set; the last
    // test keeps an earlier find from being overwritten.
    if (!keys_.empty() && !keys_.back().insert(name).second && duplicate.empty())
      duplicate = name;
    return true;
  }
  bool end_object() override {
    keys_.pop_back();
    return true;
  }
  // Keys turn up only inside objects, so this set stays empty. It is pushed so that the stack
  // depth follows the nesting and each end call pops what its own start call pushed.
  bool start_array(std::size_t) override {
    keys_.emplace_back();
    return true;
  }
  bool end_array() override {
    keys_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& e) override {
    // Returning false ends the parse and makes sax_parse return false; the message is kept because
    // the caller sees nothing else of the exception.
    syntaxError = e.what();
    return false;
  }

 private:
  std::vector<std::set<std::string>> keys_;
};

// Reads the whole file into memory and goes through it twice: first with the finder, for syntax
// and repeated keys, then to build the value. *out is assigned only when both checks pass, so a
// failed call leaves it as it was.
bool ReadJsonFile(const fs::path& path, Json* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, path.string() + ": cannot be read");
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string content = buffer.str();

  DuplicateKeyFinder finder;
  if (!Json::sax_parse(content, &finder))
    return Fail(error, path.string() + ": not valid JSON: " + finder.syntaxError);
  if (!finder.duplicate.empty())
    return Fail(error, path.string() + ": key \"" + finder.duplicate + "\" given twice");
  *out = Json::parse(content);
  return true;
}

// Ids are decimal numbers 1 to 65535 without leading zeros, so that two spellings of
// one id cannot both slip in.
bool IsResourceId(const std::string& text) {
  // The length limit and the digit test must both come before std::stoul, which throws on text
  // that is no number or is too large. "65535" passes, "65536" fails the last comparison, and "0"
  // and "007" fail on their first character.
  if (text.empty() || text.size() > 5 || text[0] == '0') return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return std::stoul(text) <= 0xFFFF;
}

// A missing member passes; one that is present must be a whole number, so 3.0 is refused. The
// range is left to the caller.
bool IsOptionalInteger(const Json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() || it->is_number_integer();
}

// Unlike the optional members, a rect must be there. Only the count and the number type are
// tested: negative values and any order of the four pass.
bool IsRect(const Json& object) {
  auto it = object.find("rect");
  if (it == object.end() || !it->is_array() || it->size() != 4) return false;
  return std::all_of(it->begin(), it->end(), [](const Json& v) { return v.is_number_integer(); });
}

bool IsOptionalString(const Json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() || it->is_string();
}

using i64 = long long;

// Returns the first problem as text, or an empty string when the dialog is sound; CheckIdObject
// relies on that convention and puts the file name in front. Members not named here are let
// through unchecked.
std::string CheckDialog(const std::string& id, const Json& dialog) {
  std::string where = "dialog " + id + ": ";
  if (!dialog.is_object()) return where + "not an object";
  if (!IsOptionalString(dialog, "caption")) return where + "caption is not a text";
  if (!IsRect(dialog)) return where + "rect needs four integers";
  if (!IsOptionalInteger(dialog, "style")) return where + "style is not an integer";
  auto controls = dialog.find("controls");
  // A dialog without a controls list is valid and ends the check here.
  if (controls == dialog.end()) return {};
  if (!controls->is_array()) return where + "controls is not a list";
  std::set<i64> ids;
  for (const Json& control : *controls) {
    if (!control.is_object()) return where + "a control is not an object";
    auto kind = control.find("kind");
    // The order of the tests matters: get<std::string>() throws on a value of another type, so
    // presence and type are settled before the name is looked up in kControlKinds.
    if (kind == control.end() || !kind->is_string() ||
        std::find(std::begin(kControlKinds), std::end(kControlKinds),
                  kind->get<std::string>()) == std::end(kControlKinds))
      return where + "a control has no known kind";
    if (!IsRect(control)) return where + "a control's rect needs four integers";
    if (!IsOptionalInteger(control, "id") || !IsOptionalInteger(control, "style"))
      return where + "a control's id or style is not an integer";
    if (!IsOptionalString(control, "text")) return where + "a control's text is not a text";
    auto cid = control.find("id");
    // The type test above has already made sure that an id which is present is an integer, so
    // get<i64>() cannot throw here.
    if (cid != control.end() && (cid->get<i64>() < -1 || cid->get<i64>() > 0xFFFF))
      return where + "a control's id is not -1 or 0 to 65535";
    // Any number of controls may share the id -1, or have none at all; every other id may occur
    // once per dialog. The set is local to the call, so two dialogs can use the same control id.
    if (cid != control.end() && cid->get<i64>() != -1 && !ids.insert(cid->get<i64>()).second)
      return where + "control id " + std::to_string(cid->get<i64>()) + " given twice";
  }
  return {};
}

// Follows the same convention as CheckDialog: empty text means sound. A table is a list of
// entries, and an empty list passes.
std::string CheckAcceleratorTable(const std::string& id, const Json& table) {
  std::string where = "accelerator table " + id + ": ";
  if (!table.is_array()) return where + "not a list";
  for (const Json& entry : table) {
    if (!entry.is_object()) return where + "an entry is not an object";
    auto key = entry.find("key");
    // The key may be a text or an integer. Its content is not looked at, so an empty text gets
    // through this check as well.
    if (key == entry.end() || !(key->is_string() || key->is_number_integer()))
      return where + "an entry has no key";
    auto modifiers = entry.find("modifiers");
    if (modifiers != entry.end()) {
      if (!modifiers->is_array()) return where + "modifiers is not a list";
      for (const Json& m : *modifiers) {
        if (!m.is_string()) return where + "a modifier is not a text";
        std::string name = m.get<std::string>();
        // The comparison is exact, so "Ctrl" is refused. Both "ctrl" and "control" are accepted
        // and stored as written, so a reader of the library has to know both spellings.
        if (name != "ctrl" && name != "control" && name != "shift" && name != "alt")
          return where + "unknown modifier \"" + name + "\"";
      }
    }
    auto command = entry.find("command");
    // Here 0 is refused, whereas a control id in a dialog may be 0. The type test stands before
    // get<i64>() for the same reason as with the control kind.
    if (command == entry.end() || !command->is_number_integer() || command->get<i64>() < 1 ||
        command->get<i64>() > 0xFFFF)
      return where + "an entry has no command id of 1 to 65535";
  }
  return {};
}

// An object keyed by resource ids whose values each pass `check`.
template <typename Check>
bool CheckIdObject(const fs::path& file, const Json& object, Check check, std::string* error) {
  // This test has to come first, because it.key() below throws when the value being walked is not
  // an object. An object without entries passes.
  if (!object.is_object()) return Fail(error, file.string() + ": not an object of ids");
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!IsResourceId(it.key()))
      return Fail(error, file.string() + ": \"" + it.key() + "\" is not an id of 1 to 65535");
    std::string problem = check(it.key(), it.value());
    // Stops at the first bad entry. The walk follows the sorted order of the keys as texts, so
    // "10" is checked before "9".
    if (!problem.empty()) return Fail(error, file.string() + ": " + problem);
  }
  return true;
}

bool MergeStrings(const fs::path& folder, Json* strings, std::string* error) {
  std::error_code ec;
  // The strings folder is required, unlike the palettes folder; a folder that exists but holds no
  // .json file gives an empty object and succeeds.
  if (!fs::is_directory(folder, ec)) return Fail(error, folder.string() + ": no such folder");
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.push_back(entry.path());
  // When the folder cannot be opened the iterator equals its end and the loop does nothing, so
  // without this test the failure would look like an empty folder.
  if (ec) return Fail(error, folder.string() + ": " + ec.message());
  // Directory order is unspecified. Sorting settles which file counts as the first holder of a
  // text, so the message about a clash reads the same on every machine.
  std::sort(files.begin(), files.end());

  *strings = Json::object();
  // Remembers which file brought each id. ReadJsonFile finds repeats within one file; this map
  // finds those across files, which the assignment below would otherwise overwrite silently.
  std::map<std::string, fs::path> origin;
  for (const fs::path& file : files) {
    Json texts;
    if (!ReadJsonFile(file, &texts, error)) return false;
    auto isText = [](const std::string& id, const Json& value) -> std::string {
      return value.is_string() ? std::string() : "text " + id + " is not a text";
    };
    if (!CheckIdObject(file, texts, isText, error)) return false;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
      // emplace changes nothing when the id is already there, so `at` then points to the earlier
      // file, which the message names beside the current one.
      auto [at, fresh] = origin.emplace(it.key(), file);
      if (!fresh)
        return Fail(error, "text " + it.key() + " is in both " + at->second.string() + " and " +
                               file.string());
      (*strings)[it.key()] = it.value();
    }
  }
  return true;
}

// The palettes, <resources>/palettes/<id>.txt, as {"<id>": "<hex bytes>"}; no folder,
// no palettes.
bool BuildPalettes(const fs::path& folder, Json* palettes, std::string* error) {
  *palettes = Json::object();
  // Any failure of the folder test counts as "no palettes"; only a folder that was recognised and
  // then cannot be listed is reported.
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return true;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".txt")
      files.push_back(entry.path());
  if (ec) return Fail(error, folder.string() + ": " + ec.message());
  // No sorting or clash test is needed: names in one folder differ and all end in ".txt", so their
  // stems differ too, and the JSON object keeps its keys sorted however they arrive.
  for (const fs::path& file : files) {
    // The whole stem must be the id: "128.txt" becomes the key "128", while "128-sky.txt" is
    // refused, though the cursor sources use just that form.
    const std::string id = file.stem().string();
    if (!IsResourceId(id))
      return Fail(error, file.string() + ": the name is not an id of 1 to 65535");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, file.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<unsigned char> bytes;
    std::string problem;
    if (!Palette_ParseSource(text.str(), &bytes, &problem))
      return Fail(error, file.string() + ": " + problem);
    (*palettes)[id] = Palette_HexBytes(bytes);
  }
  return true;
}

// Every .txt file of <dataDir>/<folder> into <gameDir>/<target> (no source folder is not
// an error).
bool CopyTextFiles(const std::string& dataDir, const char* folder, const std::string& gameDir,
                   const fs::path& target, std::string* error, const char* extension = ".txt") {
  // Existing files of the same name are overwritten, but files that have since left the source
  // folder stay in the destination. The destination must already exist, so Install_MakeFolders has
  // to run first.
  const fs::path source = fs::path(dataDir) / folder;
  std::error_code ec;
  if (!fs::is_directory(source, ec)) return true;
  const fs::path destination = fs::path(gameDir) / target;
  for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
    // Subfolders are not entered, and the extension must match exactly, its case included.
    if (!entry.is_regular_file() || entry.path().extension() != extension) continue;
    fs::copy_file(entry.path(), destination / entry.path().filename(),
                  fs::copy_options::overwrite_existing, ec);
    // Tested after each copy, since the next copy_file would reset ec and hide the failure. The
    // test after the loop covers a source folder that cannot be opened.
    if (ec) return Fail(error, entry.path().string() + ": " + ec.message());
  }
  if (ec) return Fail(error, source.string() + ": " + ec.message());
  return true;
}

// The type tables and name files, data/tables/*.txt, into Data/Base.
bool CopyDataTables(const std::string& dataDir, const std::string& gameDir,
                    std::string* error) {
  return CopyTextFiles(dataDir, "tables", gameDir, fs::path("Data") / "Base", error);
}

// The sample maps, data/maps/*.txt, into Maps, with their visibility caches (*.los, built
// by tqvm-los and kept beside the maps: the installation never builds them).
bool CopyMaps(const std::string& dataDir, const std::string& gameDir, std::string* error) {
  // Two passes over the same folder, one for each extension; the second is skipped when the first
  // fails, so *error keeps the first message.
  return CopyTextFiles(dataDir, "maps", gameDir, "Maps", error) &&
         CopyTextFiles(dataDir, "maps", gameDir, "Maps", error, ".los");
}

// The built-in battles: the scenario builder's files, data/battles/built/<Name>, into
// Data/Battles under the same names.
bool CopyBattles(const std::string& dataDir, const std::string& gameDir, std::string* error) {
  const fs::path source = fs::path(dataDir) / "battles" / "built";
  std::error_code ec;
  if (!fs::is_directory(source, ec)) return true;
  const fs::path destination = fs::path(gameDir) / "Data" / "Battles";
  for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
    // Each regular file is taken whatever its extension, which is why CopyTextFiles with its
    // filter does not serve here.
    if (!entry.is_regular_file()) continue;
    fs::copy_file(entry.path(), destination / entry.path().filename(),
                  fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail(error, entry.path().string() + ": " + ec.message());
  }
  if (ec) return Fail(error, source.string() + ": " + ec.message());
  return true;
}

// The program's cursors: one source file per cursor, "<id>-<name>.txt": comment lines
// beginning with '#', a line "hotspot <x> <y>", then the image rows, one character a
// pixel, of 1 to 32 pixels a side.
const char* const kCursorFileName = "TQVMCursors.json";
// The messages in ReadCursorSource spell out 32 as plain text, so they must be changed together
// with this number.
constexpr std::size_t kCursorMaxSide = 32;
// Neither '#' nor 'h' may join this set: a row beginning with '#' would be skipped as a comment,
// and one beginning with "hotspot" would be read as the hot spot line.
const std::string kCursorPixelCodes = ".Xo-ryg";

// Empty when the source is sound, else what is wrong with it.
std::string ReadCursorSource(const std::string& content, Json* cursor) {
  std::istringstream in(content);
  std::vector<std::string> rows;
  bool haveHotSpot = false;
  long hotX = 0, hotY = 0;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    // The source is read in binary mode, so a file with CR LF line ends still carries the '\r'
    // here, which would otherwise be reported as a bad pixel code.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are dropped even between image rows and do not count towards the height. Every
    // stored row therefore has at least one character.
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("hotspot", 0) == 0) {
      std::istringstream words(line.substr(7));
      std::string rest;
      // Reading a further word must fail: "hotspot 3 4" passes, while "hotspot 3" and "hotspot 3 4
      // 5" do not. A second hotspot line is refused here too, even when it is well formed.
      if (haveHotSpot || !(words >> hotX >> hotY) || (words >> rest))
        return "line " + std::to_string(lineNumber) + ": needs one \"hotspot <x> <y>\"";
      haveHotSpot = true;
      continue;
    }
    const std::size_t bad = line.find_first_not_of(kCursorPixelCodes);
    if (bad != std::string::npos)
      return "line " + std::to_string(lineNumber) + ": '" + line.substr(bad, 1) +
             "' is no pixel code (" + kCursorPixelCodes + ")";
    rows.push_back(line);
  }
  if (!haveHotSpot) return "no \"hotspot <x> <y>\" line";
  // Must stand before rows[0] is used below, which would be out of range for an image without
  // rows.
  if (rows.empty() || rows.size() > kCursorMaxSide)
    return "the image has " + std::to_string(rows.size()) + " rows; it needs 1 to 32";
  const std::size_t width = rows[0].size();
  if (width > kCursorMaxSide)
    return "the image is " + std::to_string(width) + " pixels wide; at most 32";
  // Row 0 sets the width and the others are compared with it. Rows are counted from 0 without
  // comments and blank lines, so the number in the message is no line number of the file.
  for (std::size_t y = 1; y < rows.size(); ++y)
    if (rows[y].size() != width)
      return "image row " + std::to_string(y) + " is " + std::to_string(rows[y].size()) +
             " pixels wide, row 0 " + std::to_string(width);
  // Coordinates count from 0: a 16 x 16 image takes 0 to 15 each way, and 16,0 is outside. This
  // can be checked only after the loop, because the hotspot line may stand before or after the
  // rows.
  if (hotX < 0 || hotY < 0 || static_cast<std::size_t>(hotX) >= width ||
      static_cast<std::size_t>(hotY) >= rows.size())
    return "hot spot " + std::to_string(hotX) + "," + std::to_string(hotY) +
           " lies outside the " + std::to_string(width) + " x " + std::to_string(rows.size()) +
           " image";
  (*cursor)["hotspot"] = {hotX, hotY};
  (*cursor)["rows"] = rows;
  return {};
}

}  // namespace

// Gathers and checks every source before anything is written, so a faulty one leaves an earlier
// outFile untouched. The first fault ends the work.
bool Install_BuildResourceFile(const std::string& resourcesDir, const std::string& outFile,
                               std::string* error) {
  const fs::path root(resourcesDir);
  Json library = Json::object();

  Json strings;
  if (!MergeStrings(root / "strings", &strings, error)) return false;

  Json dialogs;
  // The || matters: CheckIdObject sees the value only once the file has been read.
  if (!ReadJsonFile(root / "dialogs.json", &dialogs, error) ||
      !CheckIdObject(root / "dialogs.json", dialogs, CheckDialog, error))
    return false;

  Json accelerators;
  if (!ReadJsonFile(root / "accelerators.json", &accelerators, error) ||
      !CheckIdObject(root / "accelerators.json", accelerators, CheckAcceleratorTable, error))
    return false;

  Json palettes;
  if (!BuildPalettes(root / "palettes", &palettes, error)) return false;

  Json about;
  if (!ReadJsonFile(root / "library.json", &about, error)) return false;
  auto version = about.is_object() ? about.find("version") : about.end();
  // The tests run from left to right, so the iterator is dereferenced only when the object has a
  // version member.
  if (!about.is_object() || version == about.end() || !version->is_string())
    return Fail(error, (root / "library.json").string() + ": needs a \"version\" text");

  library["version"] = *version;
  library["strings"] = std::move(strings);
  library["dialogs"] = std::move(dialogs);
  library["accelerators"] = std::move(accelerators);
  library["palettes"] = std::move(palettes);

  // The JSON object sorts its keys, so the library begins with "accelerators" whatever the order
  // of the assignments above, and equal sources give equal output.
  return Tools_WriteWholeFile(outFile, library.dump(1) + "\n", error);
}

bool Install_BuildCursorFile(const std::string& cursorsDir, const std::string& outFile,
                             std::string* error) {
  Json cursors = Json::object();
  std::error_code ec;
  std::vector<fs::path> files;
  // Kept apart from ec, so that whatever the folder test reports about a missing folder does not
  // reach the check after the loop.
  std::error_code probe;  // a missing folder gives a file without cursors
  if (fs::is_directory(cursorsDir, probe))
    for (const auto& entry : fs::directory_iterator(cursorsDir, ec))
      if (entry.is_regular_file() && entry.path().extension() == ".txt")
        files.push_back(entry.path());
  if (ec) return Fail(error, cursorsDir + ": " + ec.message());
  std::sort(files.begin(), files.end());
  std::map<std::string, fs::path> origin;
  for (const fs::path& file : files) {
    const std::string stem = file.stem().string();
    // Without a dash, find returns npos and the whole stem is taken: "12-arrow" and "12" both give
    // "12".
    const std::string id = stem.substr(0, stem.find('-'));
    if (!IsResourceId(id))
      return Fail(error, file.string() + ": the name does not begin with an id of 1 to 65535");
    // "12-arrow.txt" and "12-hand.txt" can lie side by side and claim the same id, so clashes must
    // be looked for here, unlike with palettes.
    auto [at, fresh] = origin.emplace(id, file);
    if (!fresh)
      return Fail(error, "cursor " + id + " is in both " + at->second.string() + " and " +
                             file.string());
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // A failed open leaves the stream in a failed state, so testing after the read still catches
    // it. An empty file passes here and is refused by ReadCursorSource for want of a hotspot line.
    if (!in) return Fail(error, file.string() + ": cannot be read");
    Json cursor = Json::object();
    std::string problem = ReadCursorSource(content.str(), &cursor);
    if (!problem.empty()) return Fail(error, file.string() + ": " + problem);
    cursors[id] = std::move(cursor);
  }
  Json library = Json::object();
  library["cursors"] = std::move(cursors);
  // Opening the file empties it, so this comes only after every cursor has been accepted.
  std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
  if (!out) return Fail(error, outFile + ": cannot be written");
  out << library.dump(1) << '\n';
  // Output is buffered, so a full disk may show only at the flush; left to the destructor, that
  // error would go unnoticed.
  if (!out.flush()) return Fail(error, outFile + ": cannot be written");
  return true;
}

bool Install_MakeFolders(const std::string& gameDir, std::string* error) {
  std::error_code ec;
  for (const char* folder : kFolders) {
    fs::path path = fs::path(gameDir) / folder;
    // Creates missing parents as well, gameDir included, so the order of kFolders does not matter.
    // A folder that already exists is no error.
    fs::create_directories(path, ec);
    if (ec) return Fail(error, path.string() + ": " + ec.message());
  }
  return true;
}

bool Install_Assemble(const std::string& dataDir, const std::string& gameDir,
                      const std::string& programPath, std::string* error) {
  // Comes first because the copy steps below write into these folders without creating them. Each
  // later step returns at once on failure, and what earlier steps wrote stays in place.
  if (!Install_MakeFolders(gameDir, error)) return false;
  if (!Install_BuildResourceFile((fs::path(dataDir) / "resources").string(),
                                 (fs::path(gameDir) / kResourceFileName).string(), error))
    return false;
  if (!Install_BuildCursorFile((fs::path(dataDir) / "cursors").string(),
                               (fs::path(gameDir) / kCursorFileName).string(), error))
    return false;
  // The six pack archives, from data/archives/<Name>/ (an archive whose folder is missing is written empty).
  if (!Ozp_WriteInstallationArchives(dataDir, gameDir, error)) return false;
  // Graphics/TQImages.pix, the pictures drawn from data/pictures/pictures.json.
  if (!Pix_WriteInstallationImages(dataDir, gameDir, error)) return false;
  // LocalFX/: the five sound banks from data/sounds/, the voices spoken once per build tree.
  if (!Sfx_WriteInstallationBanks(dataDir, gameDir, Sfx_DefaultVoiceCache(), error)) return false;
  if (!CopyDataTables(dataDir, gameDir, error)) return false;
  if (!CopyMaps(dataDir, gameDir, error)) return false;
  // Videos/, the sample clips described in data/videos/clips.json.
  if (!Clip_WriteInstallationClips(dataDir, gameDir, TQVM_CLIP_CACHE_DIR, error)) return false;
  if (!CopyBattles(dataDir, gameDir, error)) return false;
  // Without a program path the installation is complete at this point, with its data but no
  // program copied in.
  if (programPath.empty()) return true;

  // One error code runs through the whole chain: each step is taken only while ec is clear, so the
  // test at the end sees the first failure.
  std::error_code ec;
  const fs::path program(programPath);
  const fs::path target = fs::path(gameDir) / program.filename();
  fs::path temp = target;
  // += appends to the file name without a separator: for the program build/tqvm and the folder
  // game, the copy is game/tqvm.part and the target game/tqvm.
  temp += ".part";
  // A copy beside the target, renamed over it: the old program may still be running.
  fs::copy_file(program, temp, fs::copy_options::overwrite_existing, ec);
  fs::file_status status;
  if (!ec) status = fs::status(program, ec);
  // Set before the rename, so the file already has its permissions when it appears under its final
  // name.
  if (!ec) fs::permissions(temp, status.permissions(), ec);
  if (!ec) fs::rename(temp, target, ec);
  if (ec) {
    // The clean-up gets its own error code; passing ec to remove would overwrite the failure that
    // the message below reports.
    std::error_code ignored;
    fs::remove(temp, ignored);
    return Fail(error, program.string() + " -> " + target.string() + ": " + ec.message());
  }
  return true;
}
