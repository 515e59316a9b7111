// The program's entry: starts the platform layer, then runs the game's own entry.
#include "app/app.h"

int main(int argc, char** argv) {
  sys::set_command_line(argc, argv);
  if (!sys::init()) return 1;
  // Only tests read the call lines; the trace still gets them.
  g_keepCallLines = false;
  int code = WinMain(nullptr, nullptr, sys::command_line(), 1);
  sys::exit_process(code);
}
