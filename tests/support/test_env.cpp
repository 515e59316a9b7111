// Every test program starts with the environment the tests are written for: the headless
// back end, SDL's dummy drivers, and where the data, the program and the installation are.
// Values already set (by a maintainer reproducing a run) are kept.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("TQVM_DISPLAY", "headless", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TQVM_DATA_DIR", TQVM_TEST_DATA_DIR, 0);
    setenv("TQVM_PROGRAM", TQVM_TEST_PROGRAM, 0);
    setenv("TQVM_TEST_GAME", TQVM_TEST_GAME_DIR, 0);
  }
};

const TestEnvironment g_testEnvironment;

}  // namespace
