// Private-profile files: "[section]" lines, each followed by its "key=value" lines. The
// game only ever rewrites the one line of the key it sets, so a player's own comments,
// unknown keys and line ends survive every write.
#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string_view>

namespace sys {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool read_whole(const std::string& native, std::string* text) {
  std::FILE* file = std::fopen(native.c_str(), "rb");
  if (!file) return false;
  text->clear();
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text->append(chunk, n);
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

bool write_whole(const std::string& native, const std::string& text) {
  std::FILE* file = std::fopen(native.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fflush(file) == 0 && ok;
  return std::fclose(file) == 0 && ok;
}

// Where a key is, or where it would go, in a file's text.
struct Place {
  bool section = false;
  bool key = false;
  size_t keyBegin = 0, keyNext = 0;  // the key's line, its line end included
  std::string keyName;               // as the file spells it
  std::string value;
  size_t insertAt = 0;  // after the last line of the section that is not blank
};

// Only the first section of the name counts, as does the first line of the key in it.
Place locate(const std::string& text, std::string_view section, std::string_view key) {
  Place place;
  bool inSection = false;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    std::string_view line = trim(std::string_view(text).substr(begin, next - begin));
    if (!line.empty() && line.front() == '[') {
      if (inSection) break;
      std::string_view name = line.substr(1);
      name = trim(name.substr(0, name.find(']')));
      if (same_name(name, section)) {
        inSection = place.section = true;
        place.insertAt = next;
      }
    } else if (inSection && !line.empty()) {
      place.insertAt = next;
      size_t eq = line.find('=');
      if (line.front() != ';' && eq != std::string_view::npos &&
          same_name(trim(line.substr(0, eq)), key)) {
        place.key = true;
        place.keyBegin = begin;
        place.keyNext = next;
        place.keyName = trim(line.substr(0, eq));
        place.value = trim(line.substr(eq + 1));
        break;
      }
    }
    begin = next;
  }
  return place;
}

bool has_line_break(std::string_view text) {
  return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

}  // namespace

bool profile_read(const std::string& game_path, const std::string& section, const std::string& key,
                  std::string* value) {
  std::string text;
  if (!read_whole(to_native_path(game_path), &text)) return false;
  Place place = locate(text, trim(section), trim(key));
  if (!place.key) return false;
  *value = place.value;
  return true;
}

i32 profile_read_int(const std::string& game_path, const std::string& section,
                     const std::string& key, i32 fallback) {
  std::string text;
  if (!profile_read(game_path, section, key, &text) || text.empty()) return fallback;
  size_t i = 0;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  long long number = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    number = number * 10 + (text[i] - '0');
    if (number > static_cast<long long>(INT_MAX) + 1) number = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) number = -number;
  if (number > INT_MAX) number = INT_MAX;
  return static_cast<i32>(number);
}

bool profile_write(const std::string& game_path, const std::string& section, const std::string& key,
                   const std::string& value) {
  std::string_view sectionName = trim(section);
  std::string_view keyName = trim(key);
  // Names and values that would not read back as given are refused.
  if (sectionName.empty() || keyName.empty() || sectionName.find(']') != std::string_view::npos ||
      keyName.find('=') != std::string_view::npos || keyName.front() == '[' ||
      keyName.front() == ';' || has_line_break(section) || has_line_break(key) ||
      has_line_break(value))
    return false;

  const std::string native = to_native_path(game_path);
  std::string text;
  if (!read_whole(native, &text)) {
    if (errno != ENOENT) return false;
    text.clear();
  }

  Place place = locate(text, sectionName, keyName);
  std::string_view keptValue = trim(value);
  if (place.key) {
    std::string line = place.keyName + "=" + std::string(keptValue) + "\n";
    text.replace(place.keyBegin, place.keyNext - place.keyBegin, line);
  } else if (place.section) {
    std::string line = std::string(keyName) + "=" + std::string(keptValue) + "\n";
    // A last line without its line end gets one before the new line follows it.
    if (place.insertAt == text.size() && !text.empty() && text.back() != '\n') line.insert(0, "\n");
    text.insert(place.insertAt, line);
  } else {
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += "[" + std::string(sectionName) + "]\n" + std::string(keyName) + "=" +
            std::string(keptValue) + "\n";
  }
  return write_whole(native, text);
}

}  // namespace sys
