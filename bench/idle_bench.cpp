// What the program costs while a page stands still, and whether its frame ticks keep
// their times:
// - the real program on its first screen for 10 s, CPU time read from /proc; budget:
//   under 5 % of one core;
// - the main loop's wait in this process for 10 s: how late each frame tick's pass
//   begins after the tick's due time on the game's clock; budget: 95 % within 1 ms.
//   A plain sleep's overshoot on the same machine is shown beside it: the tail of
//   the ticks cannot be better than that.
//
// Under an X server (run it as `xvfb-run build/Release/bench/bench_idle`, or on a
// desktop) the program uses that display; without DISPLAY it runs on SDL's dummy
// driver, asked for by name, and without a sound card on SDL's dummy sound driver.
#include "app/app.h"
#include "support/install_fixture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace tqvm_test;
using Clock = std::chrono::steady_clock;

constexpr double kMeasureSeconds = 10.0;
constexpr double kCpuBudgetPercent = 5.0;
constexpr double kLateBudgetMs = 1.0;

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// utime + stime of the process, in seconds; negative when it is gone.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold blanks; the fields that follow start after its ")".
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // Fields 3..13 come first; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool TraceHas(const fs::path& trace, const std::string& wanted) {
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (line == wanted) return true;
  return false;
}

pid_t Start(const Installation& inst, const fs::path& trace, const fs::path& output) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  env.erase("TQVM_DISPLAY");
  env.erase("TQVM_SCRIPT");
  if (HasDisplay())
    env.erase("SDL_VIDEODRIVER");
  else
    env["SDL_VIDEODRIVER"] = "dummy";
  // Without a sound card the program's "No Sound Device" notice would wait for a click.
  if (!env.count("SDL_AUDIODRIVER") && !fs::exists("/dev/snd")) env["SDL_AUDIODRIVER"] = "dummy";
  env["TQVM_TRACE"] = trace.string();
  env["XDG_RUNTIME_DIR"] = inst.runtime.string();
  env["XDG_CONFIG_HOME"] = inst.config.string();
  env["HOME"] = inst.home.string();

  std::vector<std::string> envTexts;
  for (const auto& [name, value] : env) envTexts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& t : envTexts) envp.push_back(t.data());
  envp.push_back(nullptr);
  std::string program = inst.program.string();
  char* argv[] = {program.data(), nullptr};
  const std::string outputPath = output.string();
  const std::string rootPath = inst.root.path().string();

  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    if (chdir(rootPath.c_str()) != 0) _exit(126);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

// The program's CPU use on its first screen, in percent of one core; negative on failure.
double MeasureFirstScreen() {
  setenv("TQVM_PROGRAM", TQVM_BENCH_PROGRAM, 0);
  setenv("TQVM_DATA_DIR", TQVM_BENCH_DATA, 0);
  std::string error;
  auto inst = MakeInstallationFromData(true, &error);
  if (!inst) {
    std::fprintf(stderr, "bench_idle: %s\n", error.c_str());
    return -1;
  }
  const fs::path trace = inst->root.path() / "trace.txt";
  const fs::path output = inst->root.path() / "output.txt";
  pid_t pid = Start(*inst, trace, output);
  if (pid < 0) return -1;

  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (!TraceHas(trace, "screen first")) {
    if (Clock::now() > deadline || waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "bench_idle: the program did not reach its first screen\n%s",
                   ReadFile(output).c_str());
      Stop(pid);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Past the start-up's own work.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double cpuBefore = CpuSeconds(pid);
  const auto wallBefore = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureSeconds));
  const double cpuAfter = CpuSeconds(pid);
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  Stop(pid);
  if (cpuBefore < 0 || cpuAfter < 0) {
    std::fprintf(stderr, "bench_idle: the program ended early\n%s", ReadFile(output).c_str());
    return -1;
  }
  return 100.0 * (cpuAfter - cpuBefore) / wall;
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

sys::iptr QuietProc(sys::Window w, u32 message, sys::uptr wparam, sys::iptr lparam) {
  return sys::default_window_proc(w, message, wparam, lparam);
}

// How late the pass of each frame tick began after the tick's due time, in ms.
struct Ticks {
  std::vector<double> late;
  double cpuPercent = 0;
};

double Percentile(const std::vector<double>& sorted, double share) {
  return sorted[static_cast<size_t>(share * static_cast<double>(sorted.size() - 1))];
}

double CounterMs(i64 counts) {
  return static_cast<double>(counts) * 1000.0 / static_cast<double>(sys::performance_frequency());
}

// The main loop's own pump and wait, on a window of the same back end.
bool MeasureTicks(Ticks* ticks) {
  unsetenv("TQVM_DISPLAY");
  if (!HasDisplay()) setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (!sys::init()) return false;
  sys::register_window_class("BenchIdle", QuietProc);
  g_mainWindow = sys::create_window("BenchIdle", "Bench", 0, 0, 640, 480, false);
  if (!g_mainWindow) return false;
  sys::show_window(g_mainWindow, sys::Show::Show);

  // The game's clock counts whole milliseconds of the counter: from the counter value
  // at which it turns, each due time is a counter value.
  const u32 before = sys::millis();
  while (sys::millis() == before) {
  }
  const i64 edge = sys::performance_counter();
  const u32 edgeMillis = sys::millis();
  const double cpu0 = ProcessCpuSeconds();
  const auto wall0 = Clock::now();
  u32 due = edgeMillis + 10;
  while (Clock::now() - wall0 < std::chrono::duration<double>(kMeasureSeconds)) {
    App_PumpMessages();
    const u32 next = App_WaitForFrameTick(due);
    if (next == due) continue;  // a message woke it before the tick
    ticks->late.push_back(CounterMs(sys::performance_counter() - edge) -
                          static_cast<double>(due - edgeMillis));
    due = next;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
  ticks->cpuPercent = 100.0 * (ProcessCpuSeconds() - cpu0) / wall;
  std::sort(ticks->late.begin(), ticks->late.end());
  return !ticks->late.empty();
}

// What a plain sleep of one frame tick overshoots on this machine: the floor of the above.
std::vector<double> MeasurePlainSleeps() {
  std::vector<double> late;
  for (int i = 0; i < 300; ++i) {
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    late.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() - 10);
  }
  std::sort(late.begin(), late.end());
  return late;
}

}  // namespace

int main() {
  const char* driver = HasDisplay() ? "the X display" : "SDL's dummy driver";
  const double cpu = MeasureFirstScreen();
  if (cpu < 0) return 2;
  std::printf("first screen on %s, %.0f s: CPU %.1f %% of a core (budget %.0f %%)\n", driver,
              kMeasureSeconds, cpu, kCpuBudgetPercent);
  Ticks ticks;
  if (!MeasureTicks(&ticks)) {
    std::fprintf(stderr, "bench_idle: no frame ticks measured\n");
    return 2;
  }
  const std::vector<double>& late = ticks.late;
  const auto lateCount = std::count_if(late.begin(), late.end(),
                                       [](double ms) { return ms >= kLateBudgetMs; });
  std::printf("frame ticks, %.0f s: %zu; late by %.3f ms (median), %.3f (95 %%), %.3f (99 %%), "
              "%.3f at most; %ld late by %.0f ms or more (budget: 95 %% within); CPU %.1f %%\n",
              kMeasureSeconds, late.size(), Percentile(late, 0.5), Percentile(late, 0.95),
              Percentile(late, 0.99), late.back(), static_cast<long>(lateCount), kLateBudgetMs,
              ticks.cpuPercent);
  const std::vector<double> plain = MeasurePlainSleeps();
  std::printf("a plain 10 ms sleep here overshoots by %.3f ms (median), %.3f (99 %%), %.3f at "
              "most\n",
              Percentile(plain, 0.5), Percentile(plain, 0.99), plain.back());
  return cpu < kCpuBudgetPercent && Percentile(late, 0.95) < kLateBudgetMs ? 0 : 1;
}
