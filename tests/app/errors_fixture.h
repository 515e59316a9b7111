// A game in this process for the report, check and menu tests: a temporary
// installation with a small resource library, the headless back end on a script, the
// home folder pointing at the installation, and the trace read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_local.h"
#include "support/install_fixture.h"
#include "support/scoped_env.h"

namespace report_test {

namespace fs = std::filesystem;

// Header and clipboard formats bracket their values so a wrong order or split shows.
inline const char kLibrary[] = R"({
  "version": "2.03.4.5",
  "strings": {
    "2067": "Cannot read %s.",
    "30002": "Not enough memory.",
    "30003": "This system is too old.",
    "30006": "More memory is recommended.",
    "30014": "Test Notice",
    "30025": "Caption One",
    "30026": "Caption Two",
    "30027": "Text missing",
    "30625": "File: %s [%s] Line: %d",
    "30626": "<%s> | <%s>",
    "30239": "The settings file cannot be written.",
    "30468": "\\",
    "30469": "%s%s",
    "30628": "Test Error",
    "30723": "Move;m;M",
    "30724": "Fast Move;f;F\r\n",
    "30725": "Sneak\n;s;S",
    "30726": "Fire;fx;FX",
    "30727": "Smoke;k",
    "30728": "Defend",
    "30729": "Hide;;h;H",
    "30730": "Mount;;;",
    "30731": "Dig In;d;D;extra"
  },
  "dialogs": {
    "10000": {
      "caption": "Report", "rect": [0, 0, 240, 120], "style": 0,
      "controls": [
        {"id": 10005, "kind": "static", "rect": [8, 8, 232, 20], "text": "", "style": 0},
        {"id": 10007, "kind": "static", "rect": [8, 24, 232, 60], "text": "", "style": 0},
        {"id": 10002, "kind": "defbutton", "rect": [8, 96, 60, 112], "text": "Continue", "style": 0},
        {"id": 10001, "kind": "button", "rect": [64, 96, 116, 112], "text": "Quit", "style": 0},
        {"id": 10003, "kind": "button", "rect": [120, 96, 172, 112], "text": "Copy", "style": 0},
        {"id": 10008, "kind": "button", "rect": [176, 96, 228, 112], "text": "Ignore", "style": 0}
      ]
    }
  },
  "accelerators": {}
})";

inline char* HeapText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The value of field="..." in a trace line, unescaped; empty when absent.
inline std::string Field(const std::string& line, const std::string& name) {
  std::string key = name + "=\"";
  size_t at = line.find(key);
  if (at == std::string::npos) return {};
  std::string value;
  for (size_t i = at + key.size(); i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
      value += line[i] == 'n' ? '\n' : line[i] == 'r' ? '\r' : line[i];
    } else {
      value += line[i];
    }
  }
  return value;
}

// The number after name=; -1 when absent.
inline long long Number(const std::string& line, const std::string& name) {
  std::string key = " " + name + "=";
  size_t at = line.find(key);
  if (at == std::string::npos) return -1;
  return std::stoll(line.substr(at + key.size()), nullptr, 0);
}

using tqvm_test::ScopedEnv;

struct Box {
  std::string caption;
  std::string text;
  long long flags;
};

class GameRun {
 public:
  // Every shutdown a test provokes returns at once unless the test lets it through.
  bool Start(const std::string& script = {}, const char* library = kLibrary) {
    std::string error;
    inst_ = tqvm_test::MakeInstallationWithLibrary(library, false, &error);
    if (!inst_) {
      ADD_FAILURE() << error;
      return false;
    }
    trace_ = inst_->root.path() / "trace.txt";
    tqvm_test::WriteFile(inst_->root.path() / "script.txt", script);
    setenv("TQVM_DISPLAY", "headless", 1);
    setenv("TQVM_SCRIPT", (inst_->root.path() / "script.txt").c_str(), 1);
    setenv("TQVM_TRACE", trace_.c_str(), 1);
    if (!sys::init()) {
      ADD_FAILURE() << "no headless back end";
      return false;
    }
    g_shutdownStarted = 1;
    g_fatalErrorShown = 0;
    g_reportBoxUp = 0;
    g_clipboardEmptied = 0;
    App_FreePaths();
    SetHomeFolder(inst_->game);
    Res_FreeLibrary();
    Res_LoadLibrary();
    return Res_GetModule() != nullptr;
  }

  // Registers the installation's volumes and data folders as the start-up does, from
  // its game folder (the log volume is one of them).
  bool OpenDataFolders() {
    previousFolder_ = sys::current_folder();
    if (!sys::set_current_folder(sys::to_game_path(inst_->game.string()))) return false;
    File_InitVolumes();
    Path_InitDataFolders();
    foldersOpen_ = true;
    return g_logVolume != nullptr;
  }

  // Puts the sample type tables and name files (data/tables) into Data\Base, as the
  // installation builder does.
  bool InstallSampleTables() {
    const fs::path from = fs::path(tqvm_test::EnvOr("TQVM_DATA_DIR")) / "tables";
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
      if (entry.path().extension() != ".txt") continue;
      fs::copy_file(entry.path(), inst_->game / "Data" / "Base" / entry.path().filename(),
                    fs::copy_options::overwrite_existing, ec);
      if (ec) break;
    }
    return !ec;
  }

  ~GameRun() {
    if (foldersOpen_) {
      Path_FreeDataFolders();
      File_FreeFolderStrings();
      sys::set_current_folder(previousFolder_);
    }
    Res_FreeLibrary();
    App_FreePaths();
    g_shutdownStarted = 0;
    g_fatalErrorShown = 0;
    g_reportBoxUp = 0;
  }

  // The home folder in the game's form, with the drive root it needs beside it.
  static void SetHomeFolder(const fs::path& folder) {
    std::free(g_homeFolder);
    std::free(g_driveRoot);
    g_homeFolder = HeapText(sys::to_game_path(folder.string()) + "\\");
    g_driveRoot = HeapText("\\");
  }

  const fs::path& root() const { return inst_->root.path(); }
  const fs::path& game() const { return inst_->game; }
  fs::path base() const { return inst_->game / "Data" / "Base"; }

  std::vector<std::string> TraceLines(const std::string& prefix) const {
    std::vector<std::string> lines;
    std::ifstream in(trace_);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }

  std::vector<Box> Boxes() const {
    std::vector<Box> boxes;
    for (const std::string& line : TraceLines("box "))
      boxes.push_back({Field(line, "caption"), Field(line, "text"), Number(line, "flags")});
    return boxes;
  }

  // The texts of the boxes shown so far.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const Box& box : Boxes()) texts.push_back(box.text);
    return texts;
  }

 private:
  std::unique_ptr<tqvm_test::Installation> inst_;
  fs::path trace_;
  std::string previousFolder_;
  bool foldersOpen_ = false;
};

}  // namespace report_test
