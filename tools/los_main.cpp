// tqvm-los: builds the visibility caches (".los") of maps of an installation headless.
//   tqvm-los --game <folder> [--out <folder>] <map> ...
// Writes "LOS.txt" naming the maps into the installation folder and runs the game's batch
// rebuild there; each cache lands in the installation's Maps folder beside its map, and
// with --out is copied there as well. Exit 0 when every map got its table; 1 with the
// maps that did not (or a bad option) on standard error.
#include "app/app.h"
#include "data/data.h"
#include "platform/platform.h"
#include "tools/battle_runner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Usage() { std::fprintf(stderr, "usage: tqvm-los --game <folder> [--out <folder>] <map> ...\n"); }

void NameFailedMap(const char* map) {
  std::fprintf(stderr, "tqvm-los: no visibility table could be built for the map %s\n", map);
}

}  // namespace

int main(int argc, char** argv) {
  std::string game, out;
  std::vector<std::string> maps;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--game" || arg == "--out") && i + 1 < argc) {
      (arg == "--game" ? game : out) = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      Usage();
      return 1;
    } else {
      maps.push_back(arg);
    }
  }
  if (game.empty() || maps.empty()) {
    Usage();
    return 1;
  }
  for (const std::string& map : maps)
    if (map.size() > 24 || map.find_first_of("\\/\r\n") != std::string::npos) {
      std::fprintf(stderr, "tqvm-los: \"%s\" is no map name (at most 24 characters)\n", map.c_str());
      return 1;
    }
  game = fs::absolute(game).string();
  if (!out.empty()) out = fs::absolute(out).string();
  {
    std::ofstream list(fs::path(game) / "LOS.txt", std::ios::binary | std::ios::trunc);
    for (const std::string& map : maps) list << map << "\r\n";
    if (!list.flush()) {
      std::fprintf(stderr, "tqvm-los: %s/LOS.txt cannot be written\n", game.c_str());
      return 1;
    }
  }
  std::string error;
  if (!BattleRunner_StartUp(game, &error)) {
    std::fprintf(stderr, "tqvm-los: %s\n", error.c_str());
    return 1;
  }
  const i32 failed = Battle_LosBatchTool(NameFailedMap);
  int code = failed > 0 ? 1 : 0;
  if (!out.empty()) {
    std::error_code ec;
    fs::create_directories(out, ec);
    const char* mapsFolder = Path_GetBuffer(1);
    for (const std::string& map : maps) {
      const fs::path built =
          fs::path(sys::to_native_path(std::string(mapsFolder ? mapsFolder : "") + map + ".los"));
      if (!fs::exists(built, ec)) continue;
      fs::copy_file(built, fs::path(out) / (map + ".los"), fs::copy_options::overwrite_existing, ec);
      if (ec) {
        std::fprintf(stderr, "tqvm-los: %s cannot be copied to %s: %s\n", built.c_str(), out.c_str(),
                     ec.message().c_str());
        code = 1;
      }
    }
  }
  std::fflush(stderr);
  // The game's objects are left to the end of the process, as the game's own end does.
  sys::exit_process(code);
}
