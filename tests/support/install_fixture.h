// Temporary installations for tests: a game folder laid out by the installation
// builder, with the real resource library (TQVM_DATA_DIR) or a fixture one, and
// optionally the program (TQVM_PROGRAM) beside it.
#pragma once

#include "tools/installer.h"

#include <cstdlib>  // mkdtemp, on glibc
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace tqvm_test {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("tqvm-" + tag + "-XXXXXX")).string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }
  bool ok() const { return !path_.empty(); }

 private:
  fs::path path_;
};

inline std::string EnvOr(const char* name, const std::string& fallback = {}) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// Writes `text` into `path`, making its folder first.
inline bool WriteFile(const fs::path& path, const std::string& text) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a file split at LF only, so that a CR stays in its line.
inline std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// root/game is the installation; root/run and root/config stand in for the user's
// runtime and configuration folders, root/home for the home folder.
struct Installation {
  TempFolder root{"install"};
  fs::path game;
  fs::path runtime;
  fs::path config;
  fs::path home;
  fs::path program;  // empty when the program was not installed
  fs::path library() const { return game / "TQResourceDLL.json"; }
};

// The folder layout only, no resource library and no program.
inline std::unique_ptr<Installation> MakeEmptyInstallation(std::string* error) {
  auto inst = std::make_unique<Installation>();
  if (!inst->root.ok()) {
    *error = "no temporary folder";
    return nullptr;
  }
  inst->game = inst->root.path() / "game";
  inst->runtime = inst->root.path() / "run";
  inst->config = inst->root.path() / "config";
  inst->home = inst->root.path() / "home";
  std::error_code ec;
  for (const fs::path& p : {inst->runtime, inst->config, inst->home}) fs::create_directories(p, ec);
  fs::permissions(inst->runtime, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (!Install_MakeFolders(inst->game.string(), error)) return nullptr;
  return inst;
}

// Puts the program of TQVM_PROGRAM into the installation: a hard link where the file
// system allows it (a copy of the sanitised program is large), else a copy.
inline bool InstallProgram(Installation* inst, std::string* error) {
  std::string program = EnvOr("TQVM_PROGRAM");
  if (program.empty()) {
    *error = "TQVM_PROGRAM is not set";
    return false;
  }
  fs::path source(program);
  fs::path target = inst->game / source.filename();
  std::error_code ec;
  fs::create_hard_link(source, target, ec);
  if (ec) {
    ec.clear();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    fs::file_status status = fs::status(source, ec);
    if (!ec) fs::permissions(target, status.permissions(), ec);
  }
  if (ec) {
    *error = program + ": " + ec.message();
    return false;
  }
  inst->program = target;
  return true;
}

// An installation whose resource library is exactly `libraryJson` (an installed
// library: {"version", "strings", "dialogs", "accelerators"}); none when null.
inline std::unique_ptr<Installation> MakeInstallationWithLibrary(const char* libraryJson,
                                                                 bool withProgram,
                                                                 std::string* error) {
  auto inst = MakeEmptyInstallation(error);
  if (!inst) return nullptr;
  if (libraryJson && !WriteFile(inst->library(), libraryJson)) {
    *error = inst->library().string() + ": cannot be written";
    return nullptr;
  }
  if (withProgram && !InstallProgram(inst.get(), error)) return nullptr;
  return inst;
}

// An installation with the resource library built from the real data (TQVM_DATA_DIR).
inline std::unique_ptr<Installation> MakeInstallationFromData(bool withProgram,
                                                              std::string* error) {
  std::string data = EnvOr("TQVM_DATA_DIR");
  if (data.empty()) {
    *error = "TQVM_DATA_DIR is not set";
    return nullptr;
  }
  auto inst = MakeEmptyInstallation(error);
  if (!inst) return nullptr;
  if (!Install_Assemble(data, inst->game.string(), std::string(), error)) return nullptr;
  if (withProgram && !InstallProgram(inst.get(), error)) return nullptr;
  return inst;
}

}  // namespace tqvm_test
