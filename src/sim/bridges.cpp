// The fatal error of the simulation: the formatted text in the fatal-error box, then the
// shutdown.
#include "sim/sim_local.h"

#include "front/front.h"

#include <cstdlib>

[[noreturn]] void INT_FatalError(const char* text) {
  Dlg_FatalErrorAndQuit(text);
  // Not reached: the dialog shuts the program down.
  std::abort();
}
