// tqvm-battle: plays one battle of an installation headless (options and formats in
// docs/ARCHITECTURE.md). Exit 0 with the status and the end texts on standard output;
// a bad option or a refused start exits 1 with the reason on standard error.
#include "platform/platform.h"
#include "tools/battle_runner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // --digest <file> is the command line's own: where the digest lines go.
  std::string digestFile;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--digest") {
      digestFile = std::filesystem::absolute(args[i + 1]).string();
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
  BattleRunOptions options;
  std::string error;
  if (!BattleRunner_ParseArgs(args, &options, &error)) {
    std::fprintf(stderr, "tqvm-battle: %s\n", error.c_str());
    std::fprintf(stderr,
                 "usage: tqvm-battle --game <folder> --scenario <name> [--seed <n>] "
                 "[--end-clock <clock>] [--record <name> | --replay <name>] [--commander 0|1] "
                 "[--digest <file>] [--digest-interval <k>] [--trace record|compare] "
                 "[--script <file>]\n");
    return 1;
  }
  const BattleOutcome outcome = BattleRunner_Run(options);
  if (!outcome.started) {
    std::fprintf(stderr, "tqvm-battle: %s\n", outcome.error.c_str());
    std::fflush(stderr);
    sys::exit_process(1);
  }
  if (!digestFile.empty()) {
    std::ofstream out(digestFile, std::ios::binary | std::ios::trunc);
    for (const std::string& line : outcome.digestLines) out << line << '\n';
    out << outcome.digestEnd << '\n';
    if (!out.flush()) {
      std::fprintf(stderr, "tqvm-battle: %s cannot be written\n", digestFile.c_str());
      sys::exit_process(1);
    }
  }
  std::fputs(BattleRunner_Report(outcome).c_str(), stdout);
  std::fflush(stdout);
  // The game's objects are left to the end of the process, as the game's own end does.
  sys::exit_process(0);
}
