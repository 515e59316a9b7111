// tqvm-install --data <dir> --out <gameDir> [--program <file>]
#include "tools/installer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Exit code 2 marks a bad command line, while main returns 1 when the assembly itself fails, so a
// calling script can tell them apart.
int Usage() {
  std::fprintf(stderr, "usage: tqvm-install --data <dir> --out <gameDir> [--program <file>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, out, program;
  for (int i = 1; i < argc; ++i) {
    std::string* target = nullptr;
    if (std::strcmp(argv[i], "--data") == 0)
      target = &data;
    else if (std::strcmp(argv[i], "--out") == 0)
      target = &out;
    else if (std::strcmp(argv[i], "--program") == 0)
      target = &program;
    // The bound is tested before ++i, so a trailing "--data" gets the usage text and nothing past
    // the arguments is read.
    if (!target || i + 1 >= argc) return Usage();
    *target = argv[++i];
  }
  if (data.empty() || out.empty()) return Usage();

  std::string error;
  if (!Install_Assemble(data, out, program, &error)) {
    std::fprintf(stderr, "tqvm-install: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
