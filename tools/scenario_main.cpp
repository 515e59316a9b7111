// tqvm-scenarios --data <dir> --out <dir>: builds every <data>/battles/<Name>.txt into
// <out>/<Name>. The game's data is loaded as the start-up loads it, from a scratch
// installation of the resource library and the type tables of <data>.
#include "app/app.h"
#include "data/data.h"
#include "platform/platform.h"
#include "tools/installer.h"
#include "tools/scenario_builder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Builds all scenarios of a data folder from the command line. It makes a scratch installation in
// the temporary folder, starts the platform without a display, loads the game's data from there
// and then hands over to ScenarioBuilder_WriteAll. The steps in Build depend on each other and
// must keep their order. The scratch folder is removed whether the build worked or not; the exit
// code is 0 for success, 1 for a failure and 2 for wrong arguments.
int Usage() {
  std::fprintf(stderr, "usage: tqvm-scenarios --data <dir> --out <dir>\n");
  return 2;
}

// Returns a malloc copy with its closing zero, or null when memory runs out. The two globals set
// from it in Build keep their copies until the process ends.
char* HeapText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

bool Build(const std::string& data, const std::string& out, const fs::path& scratch,
           std::string* error) {
  if (!Install_MakeFolders(scratch.string(), error) ||
      !Install_BuildResourceFile((fs::path(data) / "resources").string(),
                                 (scratch / "TQResourceDLL.json").string(), error))
    return false;
  std::error_code ec;
  // Only the .txt files of the tables folder go into the scratch installation.
  for (const auto& entry : fs::directory_iterator(fs::path(data) / "tables", ec))
    if (entry.path().extension() == ".txt")
      fs::copy_file(entry.path(), scratch / "Data" / "Base" / entry.path().filename(),
                    fs::copy_options::overwrite_existing, ec);
  if (ec) {
    *error = (fs::path(data) / "tables").string() + ": " + ec.message();
    return false;
  }
  // Must be in the environment before sys::init starts the platform.
  setenv("TQVM_DISPLAY", "headless", 1);
  if (!sys::init()) {
    *error = "the headless platform did not start";
    return false;
  }
  // The home folder is a game path and ends with a backslash.
  const std::string home = sys::to_game_path(scratch.string()) + "\\";
  g_homeFolder = HeapText(home);
  g_driveRoot = HeapText("\\");
  Res_LoadLibrary();
  if (!sys::set_current_folder(home)) {
    *error = scratch.string() + ": cannot be entered";
    return false;
  }
  File_InitVolumes();
  Path_InitDataFolders();
  // Only a result of 1 counts as loaded. The scenarios are built after this because they need the
  // type tables.
  if (Battle_InitGameData() != 1) {
    *error = "the type tables of " + data + " did not load";
    return false;
  }
  return ScenarioBuilder_WriteAll(data, out, error);
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, out;
  for (int i = 1; i < argc; ++i) {
    std::string* target = nullptr;
    if (std::strcmp(argv[i], "--data") == 0) target = &data;
    else if (std::strcmp(argv[i], "--out") == 0) target = &out;
    // Catches both an unknown option and an option at the end with no value after it.
    if (!target || i + 1 >= argc) return Usage();
    *target = argv[++i];
  }
  if (data.empty() || out.empty()) return Usage();
  // Made absolute before Build changes the current folder, so that relative arguments still mean
  // the folders the user named.
  data = fs::absolute(data).string();
  out = fs::absolute(out).string();

  std::string pattern = (fs::temp_directory_path() / "tqvm-scenarios-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable string, and its result
  // points into pattern.
  const char* made = mkdtemp(pattern.data());
  if (!made) {
    std::fprintf(stderr, "tqvm-scenarios: no temporary folder\n");
    return 1;
  }
  const fs::path scratch(made);
  std::string error;
  const bool built = Build(data, out, scratch, &error);
  // A failed clean-up is ignored and does not change the exit code.
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  if (!built) std::fprintf(stderr, "tqvm-scenarios: %s\n", error.c_str());
  // The game's objects are left to the end of the process, as the game's own end does.
  sys::exit_process(built ? 0 : 1);
}
