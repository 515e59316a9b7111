// Paths and files. The game names files the Windows way and without regard to case;
// the disk is case-sensitive, so each component is matched against what is there.
#include "platform/backend.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

namespace sys {
namespace {

// Holds the errno of the latest failure. Successful calls leave it untouched, so a caller that
// wants to tell a fresh error from an old one calls clear_last_error() first.
int g_lastError = 0;

// Call it straight after the failing system call, before anything else can overwrite errno. The
// constant false lets callers write "return fail()".
bool fail() {
  g_lastError = errno;
  return false;
}

// Uses lstat, so a symbolic link counts as an entry even when its target is missing.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` named `name` in any case; the exact name wins, then the first
// match in sorted order so the choice does not depend on the directory's order.
bool find_entry(const std::string& folder, const std::string& name, std::string* found) {
  // An empty folder stands for the current one, and a root folder must not gain a second slash:
  // "/" and "usr" give "/usr", "data" and "x.txt" give "data/x.txt".
  std::string probe = folder.empty()         ? name
                      : folder.back() == '/' ? folder + name
                                             : folder + "/" + name;
  if (exists(probe)) {
    *found = name;
    return true;
  }
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  std::vector<std::string> matches;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) matches.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (matches.empty()) return false;
  // Byte order puts capitals first: asked for "data" with "Data" and "DATA" on disk, the result is
  // "DATA".
  std::sort(matches.begin(), matches.end());
  *found = matches.front();
  return true;
}

std::string home_folder() {
  // An empty HOME is treated like an unset one and falls through to the password entry.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

// Missing components keep the caller's spelling, so paths about to be created work too: with only
// /data/Save on disk, "\data\save\New.txt" becomes "/data/Save/New.txt".
std::string to_native_path(const std::string& game_path) {
  std::string path = game_path;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return path;

  const bool absolute = path.front() == '/';
  // Noted before splitting, because the parts no longer show whether the path ended in a slash.
  const bool folder_form = path.back() == '/';
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts are dropped, so "a//b" yields "a" and "b".
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }

  // `folder` is the resolved prefix ("" for the current folder); once a component
  // is missing the rest cannot exist either and is kept as given.
  std::string folder = absolute ? "/" : "";
  bool resolving = true;
  for (const std::string& part : parts) {
    std::string name = part;
    // "." and ".." are passed through without a lookup and do not stop the resolving of later
    // parts.
    if (resolving && part != "." && part != "..") {
      std::string found;
      if (find_entry(folder, part, &found))
        name = found;
      else
        resolving = false;
    }
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += name;
  }
  if (folder_form && !folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string to_game_path(const std::string& native_path) {
  std::string path = native_path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string program_path() {
  std::string buffer(4096, '\0');
  // readlink writes no terminating zero; its return value is what sets the length below.
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) {
    fail();
    return {};
  }
  buffer.resize(static_cast<size_t>(n));
  return to_game_path(buffer);
}

bool set_current_folder(const std::string& game_path) {
  if (::chdir(to_native_path(game_path).c_str()) != 0) return fail();
  return true;
}

std::string current_folder() {
  std::string buffer(4096, '\0');
  if (!::getcwd(buffer.data(), buffer.size())) {
    fail();
    return {};
  }
  buffer.resize(std::strlen(buffer.c_str()));
  // Only the root already ends in a slash here.
  if (buffer.empty() || buffer.back() != '/') buffer += '/';
  return to_game_path(buffer);
}

std::string expand_environment(const std::string& text) {
  static const std::string kAppData = "%USERPROFILE%\\Application Data";
  std::string out;
  size_t i = 0;
  // The text must end or continue with a backslash after the prefix, so a longer name such as
  // "Application Database" is left to the general loop.
  if (text.compare(0, kAppData.size(), kAppData) == 0 &&
      (text.size() == kAppData.size() || text[kAppData.size()] == '\\')) {
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
      config = xdg;
    else
      config = without_trailing_slash(home_folder()) + "/.config";
    out = to_game_path(without_trailing_slash(config));
    // The backslash after the prefix is kept: with XDG_CONFIG_HOME=/cfg,
    // "%USERPROFILE%\Application Data\Game" gives "\cfg\Game".
    i = kAppData.size();
  }
  while (i < text.size()) {
    if (text[i] == '%') {
      size_t close = text.find('%', i + 1);
      // A name needs at least one character; in "%%" the first percent sign is copied literally.
      if (close != std::string::npos && close > i + 1) {
        std::string name = text.substr(i + 1, close - i - 1);
        if (name == "USERPROFILE") {
          out += to_game_path(without_trailing_slash(home_folder()));
          i = close + 1;
          continue;
        }
        if (const char* value = std::getenv(name.c_str())) {
          // The value goes in as it stands: its slashes are not converted and percent signs in it
          // are not expanded again.
          out += value;
          i = close + 1;
          continue;
        }
        // Unknown variables stay as written, as on Windows.
        out.append(text, i, close - i);
        // The closing percent sign is not consumed, since it may open the next name: "%no%HOME%"
        // keeps "%no" and then expands HOME.
        i = close;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// ---------------------------------------------------------------------------
// Files and folders

std::FILE* open_file(const std::string& game_path, const char* mode) {
  // The caller owns the stream and closes it.
  std::FILE* file = std::fopen(to_native_path(game_path).c_str(), mode);
  if (!file) fail();
  return file;
}

bool file_exists(const std::string& game_path) {
  struct stat st {};
  if (::stat(to_native_path(game_path).c_str(), &st) != 0) return fail();
  // Anything that is not a folder counts as a file. For a folder the answer is false, but no error
  // is recorded.
  return !S_ISDIR(st.st_mode);
}

bool folder_exists(const std::string& game_path) {
  struct stat st {};
  if (::stat(to_native_path(game_path).c_str(), &st) != 0) return fail();
  return S_ISDIR(st.st_mode);
}

bool remove_file(const std::string& game_path) {
  if (::unlink(to_native_path(game_path).c_str()) != 0) return fail();
  return true;
}

bool make_folder(const std::string& game_path) {
  // Creates one level only; a missing parent or an existing entry is a failure.
  if (::mkdir(to_native_path(game_path).c_str(), 0755) != 0) return fail();
  return true;
}

bool is_writable(const std::string& game_path) {
  if (::access(to_native_path(game_path).c_str(), W_OK) != 0) return fail();
  return true;
}

bool is_on_read_only_medium(const std::string& game_path) {
  const std::string path = to_native_path(game_path);
  struct statvfs vfs {};
  if (::statvfs(path.c_str(), &vfs) != 0) return fail();
  // The mount flag settles most cases; the file system type is asked only when the mount is
  // writable.
  if (vfs.f_flag & ST_RDONLY) return true;
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return fail();
  constexpr long kIso9660 = 0x9660;
  constexpr long kUdf = 0x15013346;
  return static_cast<long>(fs.f_type) == kIso9660 || static_cast<long>(fs.f_type) == kUdf;
}

std::vector<std::string> list_folder(const std::string& game_path, bool folders) {
  std::vector<std::string> names;
  std::string folder = without_trailing_slash(to_native_path(game_path));
  if (folder.empty()) folder = ".";
  DIR* dir = ::opendir(folder.c_str());
  // An unreadable folder returns the same empty list as an empty folder; only the recorded error
  // differs.
  if (!dir) {
    fail();
    return names;
  }
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat st {};
    // stat follows links, so a link to a folder is listed as a folder. Entries whose target cannot
    // be read are skipped without recording an error.
    if (::stat((folder + "/" + entry->d_name).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode) == folders) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

int last_error() { return g_lastError; }
void clear_last_error() { g_lastError = 0; }

}  // namespace sys
