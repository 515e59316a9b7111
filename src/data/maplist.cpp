// The map list: the ".bgm" map images of the maps folder, by name.
#include "data/battle.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

// Fills a fixed table of map names from a folder listing. Entries are filtered by extension,
// stripped of it, sorted without regard to case and copied into slots that were zeroed first, so
// slots behind the last name read as empty strings.
char g_mapNames[kMapNameCount][kMapNameLength];

namespace {

constexpr char kExtension[] = ".bgm";
constexpr size_t kExtensionLength = sizeof kExtension - 1;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EndsWithExtension(const std::string& name) {
  // The name must be longer than the extension, so a file called just ".bgm" is refused and a
  // stripped name is never empty.
  if (name.size() <= kExtensionLength) return false;
  for (size_t i = 0; i < kExtensionLength; ++i)
    if (Lower(name[name.size() - kExtensionLength + i]) != kExtension[i]) return false;
  return true;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Lower(x) < Lower(y); });
}

}  // namespace

bool Map_ListMaps() {
  std::memset(g_mapNames, 0, sizeof g_mapNames);
  const char* folder = Path_GetBuffer(1);
  if (!folder) return true;
  std::vector<std::string> names;
  for (const std::string& file : sys::list_folder(folder, false)) {
    if (!EndsWithExtension(file)) continue;
    std::string name = file.substr(0, file.size() - kExtensionLength);
    // A name of exactly kMapNameLength characters is already too long, because the copy below
    // keeps one place for the terminator.
    if (name.size() >= kMapNameLength) {
      // A cut name would name no map file, and the battle would stop on opening it.
      std::snprintf(g_errorText, sizeof g_errorText, "Map name too long, left out: %s", file.c_str());
      Log_Message(g_errorText, __FILE__, __LINE__);
      continue;
    }
    names.push_back(std::move(name));
  }
  std::stable_sort(names.begin(), names.end(), LessIgnoringCase);
  // The cut comes after the sort, so a folder with too many maps loses the last names in order.
  const size_t n = std::min<size_t>(names.size(), kMapNameCount);
  for (size_t i = 0; i < n; ++i) Str_CopyN(g_mapNames[i], names[i].c_str(), kMapNameLength - 1);
  return true;
}
