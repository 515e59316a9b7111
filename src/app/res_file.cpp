// The resource library file: texts, dialog templates, accelerator tables, palettes and the
// version text of the installation, read once into plain records that stay put until
// the file is closed.
//
// Error numbers of Res_OpenLibraryFile: the system's number when the file cannot be
// opened or read (2 when the system gives none), 13 (invalid data) when it is no JSON
// or not shaped like a resource library.
#include "app/app_local.h"
#include "core/control_kinds.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Turns a JSON file into lookup tables keyed by numeric id and serves pointers or copies out of
// them. Res_OpenLibraryFile reads all the bytes, parses them and lets ReadLibrary fill a
// ResourceLibrary section by section through small checked readers. Those readers throw BadLibrary
// at the first wrong shape, so a file is accepted whole or not at all. The lookups hand out
// addresses inside the library, which hold until Res_CloseLibraryFile deletes it. Res_FindPalette
// alone takes its library from g_resourceModule instead of a parameter.
const char* const kResourceFileName = "TQResourceDLL.json";

namespace {

using Json = nlohmann::json;

constexpr int kErrorMissing = 2;
constexpr int kErrorInvalidData = 13;

// Thrown while reading a malformed file; only ever caught inside this file.
struct BadLibrary {};


// Names are stored in lower case because KeyOf lowers the file's text before comparing. Several
// names may share one key, as "esc" and "escape" do.
struct KeyName {
  const char* name;
  u32 key;
};
const KeyName kKeyNames[] = {
    {"space", sys::vk::Space},   {"escape", sys::vk::Escape}, {"esc", sys::vk::Escape},
    {"delete", sys::vk::Delete}, {"pause", sys::vk::Pause},   {"tab", sys::vk::Tab},
    {"enter", sys::vk::Return},  {"return", sys::vk::Return}, {"back", sys::vk::Back},
    {"backspace", sys::vk::Back}, {"left", sys::vk::Left},    {"right", sys::vk::Right},
    {"up", sys::vk::Up},         {"down", sys::vk::Down},     {"home", sys::vk::Home},
    {"end", sys::vk::End},       {"insert", sys::vk::Insert}, {"pageup", sys::vk::Prior},
    {"pagedown", sys::vk::Next},
};

// The file is UTF-8; the game's texts are in the Windows code page.
std::string ToGameText(const std::string& utf8) { return sys::utf8_to_windows1252(utf8, '?'); }

// Resource ids are decimal texts of 1 to 65535.
u32 ParseId(const std::string& text) {
  // Five digits are enough for 65535, and the limit keeps the sum below from overflowing: at most
  // 99999 is reached before the range check. Leading zeros pass, so "00007" is id 7, the same as
  // "7".
  if (text.empty() || text.size() > 5) throw BadLibrary{};
  u32 value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') throw BadLibrary{};
    value = value * 10 + static_cast<u32>(c - '0');
  }
  if (value == 0 || value > 0xFFFF) throw BadLibrary{};
  return value;
}

// A missing member and an explicit null look the same to callers. The shared null is static so
// that the returned reference stays valid; otherwise the reference leads into the parsed document.
const Json& Member(const Json& object, const char* name) {
  static const Json kNull;
  auto it = object.find(name);
  return it == object.end() ? kNull : *it;
}

// Null becomes an empty text, so texts are optional, but a number or a list in their place rejects
// the file.
std::string TextOf(const Json& value) {
  if (value.is_null()) return {};
  if (!value.is_string()) throw BadLibrary{};
  return ToGameText(value.get<std::string>());
}

// The fallback is returned without a range check, which lets a caller use a value outside low to
// high to mean "absent".
i64 IntegerOf(const Json& value, i64 fallback, i64 low, i64 high) {
  if (value.is_null()) return fallback;
  if (!value.is_number_integer()) throw BadLibrary{};
  i64 v = value.get<i64>();
  if (v < low || v > high) throw BadLibrary{};
  return v;
}

// The four numbers are left, top, right and bottom, in that order. A missing rectangle is an error
// because null is no array, while a null element inside the array counts as 0.
sys::Rect RectOf(const Json& value) {
  if (!value.is_array() || value.size() != 4) throw BadLibrary{};
  constexpr i64 kLimit = 0x7FFF;
  sys::Rect r;
  r.left = static_cast<i32>(IntegerOf(value[0], 0, -kLimit, kLimit));
  r.top = static_cast<i32>(IntegerOf(value[1], 0, -kLimit, kLimit));
  r.right = static_cast<i32>(IntegerOf(value[2], 0, -kLimit, kLimit));
  r.bottom = static_cast<i32>(IntegerOf(value[3], 0, -kLimit, kLimit));
  return r;
}

// Returns the pointer from kControlKinds and not the JSON text, because the parsed document is
// gone once Res_OpenLibraryFile returns while the dialog controls live on.
const char* KindOf(const Json& value) {
  if (!value.is_string()) throw BadLibrary{};
  const std::string& kind = value.get_ref<const std::string&>();
  for (const char* known : kControlKinds)
    if (kind == known) return known;
  throw BadLibrary{};
}

std::string Lower(std::string text) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which UTF-8
  // bytes would give where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Accepts a key code from 1 to 0xFE, a single letter or digit, F1 to F12, or a name from
// kKeyNames. A missing key arrives as null and is rejected.
u32 KeyOf(const Json& value) {
  if (value.is_number_integer()) return static_cast<u32>(IntegerOf(value, 0, 1, 0xFE));
  if (!value.is_string()) throw BadLibrary{};
  const std::string& name = value.get_ref<const std::string&>();
  // One character is settled before the function keys, so "f" is the letter F. Letters are raised
  // to upper case: "a" gives 65, the code of 'A'.
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    throw BadLibrary{};
  }
  std::string lower = Lower(name);
  // "f5" gives n = 5 and so F1 + 4; "f13" is out of range and rejected. No name in kKeyNames
  // starts with f, so nothing there is hidden by this branch.
  if (lower.size() <= 3 && lower[0] == 'f') {
    int n = 0;
    for (size_t i = 1; i < lower.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(lower[i]))) throw BadLibrary{};
      n = n * 10 + (lower[i] - '0');
    }
    if (n < 1 || n > 12) throw BadLibrary{};
    return sys::vk::F1 + static_cast<u32>(n - 1);
  }
  for (const KeyName& k : kKeyNames)
    if (lower == k.name) return k.key;
  throw BadLibrary{};
}

u8 ModifiersOf(const Json& value) {
  if (value.is_null()) return 0;
  if (!value.is_array()) throw BadLibrary{};
  // Flags are combined by OR, so the order of the names and repeats make no difference: "ctrl",
  // "shift", "ctrl" equals "shift", "ctrl".
  u8 flags = 0;
  for (const Json& m : value) {
    if (!m.is_string()) throw BadLibrary{};
    std::string name = Lower(m.get<std::string>());
    if (name == "ctrl" || name == "control")
      flags |= sys::Accelerator::Control;
    else if (name == "shift")
      flags |= sys::Accelerator::Shift;
    else if (name == "alt")
      flags |= sys::Accelerator::Alt;
    else
      throw BadLibrary{};
  }
  return flags;
}

}  // namespace

struct ResourceLibrary {
  // A template with the storage its pointers lead into; it never moves once made.
  struct Dialog {
    DialogTemplate header{};
    std::string caption;
    std::vector<std::string> texts;
    std::vector<DialogControl> controls;
  };
  std::string version;
  std::map<u32, std::string> texts;
  // Held by pointer so that a Dialog keeps its address and its inner pointers from the moment
  // ReadDialog fills it.
  std::map<u32, std::unique_ptr<Dialog>> dialogs;
  std::map<u32, std::vector<sys::Accelerator>> accelerators;
  std::map<u32, std::vector<u8>> palettes;
};

namespace {

// Fills everything but header.id, which ReadLibrary sets. The pointers are joined up last, once no
// vector will grow any more.
void ReadDialog(const Json& value, ResourceLibrary::Dialog* dialog) {
  if (!value.is_object()) throw BadLibrary{};
  dialog->caption = TextOf(Member(value, "caption"));
  dialog->header.rect = RectOf(Member(value, "rect"));
  dialog->header.style = static_cast<u32>(IntegerOf(Member(value, "style"), 0, 0, 0xFFFFFFFFLL));
  const Json& controls = Member(value, "controls");
  if (!controls.is_null() && !controls.is_array()) throw BadLibrary{};
  size_t count = controls.is_array() ? controls.size() : 0;
  // Texts first, at their final size, so the controls can point into them.
  dialog->texts.reserve(count);
  // Nothing points into the controls until the loop has ended, so this reserve only saves
  // reallocations.
  dialog->controls.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const Json& c = controls[i];
    if (!c.is_object()) throw BadLibrary{};
    dialog->texts.push_back(TextOf(Member(c, "text")));
    DialogControl control{};
    // A control without an id gets -1, which the file may also state outright.
    control.id = static_cast<i32>(IntegerOf(Member(c, "id"), -1, -1, 0xFFFF));
    control.kind = KindOf(Member(c, "kind"));
    control.rect = RectOf(Member(c, "rect"));
    control.style = static_cast<u32>(IntegerOf(Member(c, "style"), 0, 0, 0xFFFFFFFFLL));
    dialog->controls.push_back(control);
  }
  // c_str() is taken only now, when the texts have reached their final place. Short strings often
  // keep their characters inside the object, so moving one would change the address.
  for (size_t i = 0; i < count; ++i) dialog->controls[i].text = dialog->texts[i].c_str();
  dialog->header.caption = dialog->caption.c_str();
  dialog->header.controls = dialog->controls.data();
  dialog->header.controlCount = static_cast<u32>(count);
}

std::vector<sys::Accelerator> ReadAccelerators(const Json& value) {
  if (!value.is_array()) throw BadLibrary{};
  std::vector<sys::Accelerator> table;
  for (const Json& entry : value) {
    if (!entry.is_object()) throw BadLibrary{};
    sys::Accelerator a;
    a.key = KeyOf(Member(entry, "key"));
    a.modifiers = ModifiersOf(Member(entry, "modifiers"));
    const Json& command = Member(entry, "command");
    // IntegerOf would turn a missing command into its fallback 0, which lies outside the allowed 1
    // to 0xFFFF, so null is refused first.
    if (command.is_null()) throw BadLibrary{};
    a.command = static_cast<u16>(IntegerOf(command, 0, 1, 0xFFFF));
    table.push_back(a);
  }
  return table;
}

// A palette's bytes, two hex digits each.
std::vector<u8> ReadPaletteBytes(const Json& value) {
  if (!value.is_string()) throw BadLibrary{};
  const std::string& hex = value.get_ref<const std::string&>();
  // An odd length would leave half a byte. An empty text passes and gives an empty palette.
  if (hex.size() % 2 != 0) throw BadLibrary{};
  auto digit = [](char c) -> u8 {
    if (c >= '0' && c <= '9') return static_cast<u8>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<u8>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<u8>(c - 'A' + 10);
    throw BadLibrary{};
  };
  std::vector<u8> bytes(hex.size() / 2);
  // The first digit is the high half: "3C" gives 3 << 4 | 12 = 60.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<u8>(digit(hex[2 * i]) << 4 | digit(hex[2 * i + 1]));
  return bytes;
}

// Each section may be absent or null, but one present with the wrong type throws. What was filled
// before a throw stays in the library, and the caller discards it. Two keys with the same number,
// such as "7" and "07", leave a single entry.
void ReadLibrary(const Json& root, ResourceLibrary* library) {
  if (!root.is_object()) throw BadLibrary{};
  library->version = TextOf(Member(root, "version"));

  const Json& texts = Member(root, "strings");
  if (!texts.is_null()) {
    if (!texts.is_object()) throw BadLibrary{};
    for (auto it = texts.begin(); it != texts.end(); ++it)
      library->texts[ParseId(it.key())] = TextOf(it.value());
  }

  const Json& dialogs = Member(root, "dialogs");
  if (!dialogs.is_null()) {
    if (!dialogs.is_object()) throw BadLibrary{};
    for (auto it = dialogs.begin(); it != dialogs.end(); ++it) {
      u32 id = ParseId(it.key());
      auto dialog = std::make_unique<ResourceLibrary::Dialog>();
      dialog->header.id = id;
      ReadDialog(it.value(), dialog.get());
      // Moving the unique_ptr hands over ownership without moving the Dialog, so the pointers set
      // by ReadDialog stay right.
      library->dialogs[id] = std::move(dialog);
    }
  }

  const Json& accelerators = Member(root, "accelerators");
  if (!accelerators.is_null()) {
    if (!accelerators.is_object()) throw BadLibrary{};
    for (auto it = accelerators.begin(); it != accelerators.end(); ++it)
      library->accelerators[ParseId(it.key())] = ReadAccelerators(it.value());
  }

  const Json& palettes = Member(root, "palettes");
  if (!palettes.is_null()) {
    if (!palettes.is_object()) throw BadLibrary{};
    for (auto it = palettes.begin(); it != palettes.end(); ++it)
      library->palettes[ParseId(it.key())] = ReadPaletteBytes(it.value());
  }
}

// Sets the error only on failure; the caller has zeroed it beforehand.
bool ReadWholeFile(const char* path, std::string* content, int* error) {
  std::FILE* file = sys::open_file(path, "rb");
  if (!file) {
    // Fetched straight after the failed open, before another system call can replace it.
    int e = sys::last_error();
    *error = e ? e : kErrorMissing;
    return false;
  }
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) content->append(chunk, n);
  // fread returns 0 both at the end of the file and on an error, so this tells them apart and
  // keeps a partial file from being parsed. It must be asked before fclose.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    *error = kErrorInvalidData;
    return false;
  }
  return true;
}

}  // namespace

// Returns a library the caller owns and gives back through Res_CloseLibraryFile, or null with the
// error number set. The error pointer may be null.
const ResourceLibrary* Res_OpenLibraryFile(const char* gamePath, int* error) {
  int ignored = 0;
  if (!error) error = &ignored;
  *error = 0;
  if (!gamePath) {
    *error = kErrorMissing;
    return nullptr;
  }
  std::string content;
  if (!ReadWholeFile(gamePath, &content, error)) return nullptr;

  // With exceptions off, bad syntax yields a discarded value instead of a throw. An empty file
  // ends here too.
  Json root = Json::parse(content, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    *error = kErrorInvalidData;
    return nullptr;
  }
  auto library = std::make_unique<ResourceLibrary>();
  try {
    // Both handlers return through the unique_ptr, which frees the partly filled library.
    ReadLibrary(root, library.get());
  } catch (const BadLibrary&) {
    *error = kErrorInvalidData;
    return nullptr;
  } catch (const nlohmann::json::exception&) {
    *error = kErrorInvalidData;
    return nullptr;
  }
  return library.release();
}

void Res_CloseLibraryFile(const ResourceLibrary* library) { delete library; }

// Returns the length without the terminator. Missing and empty texts both give 0. A longer text is
// cut: with size 10, a text of 20 characters gives 9 and a terminator.
i32 Res_LoadText(const ResourceLibrary* library, u32 id, char* buffer, i32 size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!library) return 0;
  auto it = library->texts.find(id);
  if (it == library->texts.end()) return 0;
  size_t length = std::min(it->second.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, it->second.data(), length);
  buffer[length] = '\0';
  return static_cast<i32>(length);
}

// The template belongs to the library and must not be used after it is closed.
const DialogTemplate* Res_FindDialog(const ResourceLibrary* library, u32 id) {
  if (!library) return nullptr;
  auto it = library->dialogs.find(id);
  return it == library->dialogs.end() ? nullptr : &it->second->header;
}

const std::vector<sys::Accelerator>* Res_FindAccelerators(const ResourceLibrary* library,
                                                          u32 id) {
  if (!library) return nullptr;
  auto it = library->accelerators.find(id);
  return it == library->accelerators.end() ? nullptr : &it->second;
}

// Null means no library; a library without a version gives an empty text.
const char* Res_LibraryVersion(const ResourceLibrary* library) {
  return library ? library->version.c_str() : nullptr;
}

// Both output pointers must be valid, as they are cleared before anything is checked. A palette of
// no bytes still returns true, with size 0, so the result and not the size tells whether it
// exists.
bool Res_FindPalette(u32 id, const u8** bytes, u32* size) {
  *bytes = nullptr;
  *size = 0;
  if (!g_resourceModule) return false;
  auto it = g_resourceModule->palettes.find(id);
  if (it == g_resourceModule->palettes.end()) return false;
  *bytes = it->second.data();
  *size = static_cast<u32>(it->second.size());
  return true;
}
