// Runs the installed program headless on a script and collects its exit code and
// trace. POSIX fork/exec: the child does nothing but redirect and exec.
#pragma once

#include "support/install_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tqvm_test {

struct RunOptions {
  std::string script = {};                      // TQVM_SCRIPT contents
  std::map<std::string, std::string> env = {};  // more variables, or overrides
  std::vector<std::string> args = {};           // after the program path
  int timeoutSeconds = 60;
};

struct RunResult {
  int exitCode = -1;   // the exit code, or 128 + signal
  bool timedOut = false;
  std::vector<std::string> trace;
  std::string output;  // stdout and stderr together
  std::string error;   // why the program could not be run
  double cpuSeconds = 0;  // processor time the program used, user and system

  bool HasLine(const std::string& line) const {
    for (const std::string& l : trace)
      if (l == line) return true;
    return false;
  }
  std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& l : trace)
      if (l.compare(0, prefix.size(), prefix) == 0) lines.push_back(l);
    return lines;
  }
};

// An installation from the sample data with the program in it; without one the test
// fails, naming why.
inline std::unique_ptr<Installation> InstallGame() {
  std::string error;
  auto inst = MakeInstallationFromData(true, &error);
  EXPECT_TRUE(inst) << error;
  return inst;
}

// A started program: its process, and where its trace and output go.
struct Child {
  pid_t pid = -1;
  fs::path trace, output;
  std::string error;  // why it could not be started
};

// Starts the program from the temp root (not the game folder: it must find its home
// itself), with XDG folders and HOME inside the installation's temp root. The headless
// back end unless `options.env` sets TQVM_DISPLAY to "" (then the platform's default).
inline Child StartProgram(const Installation& inst, const RunOptions& options) {
  Child child;
  if (inst.program.empty()) {
    child.error = "no program installed";
    return child;
  }
  const fs::path root = inst.root.path();
  const fs::path script = root / "script.txt";
  child.trace = root / "trace.txt";
  child.output = root / "output.txt";
  WriteFile(script, options.script);
  std::error_code ignored;
  fs::remove(child.trace, ignored);

  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  env["TQVM_DISPLAY"] = "headless";
  env["TQVM_SCRIPT"] = script.string();
  env["TQVM_TRACE"] = child.trace.string();
  env["XDG_RUNTIME_DIR"] = inst.runtime.string();
  env["XDG_CONFIG_HOME"] = inst.config.string();
  env["HOME"] = inst.home.string();
  for (const auto& [name, value] : options.env) env[name] = value;
  if (env["TQVM_DISPLAY"].empty()) env.erase("TQVM_DISPLAY");

  // Everything the child needs is built before the fork.
  std::vector<std::string> envTexts;
  for (const auto& [name, value] : env) envTexts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& t : envTexts) envp.push_back(t.data());
  envp.push_back(nullptr);
  std::vector<std::string> argTexts{inst.program.string()};
  argTexts.insert(argTexts.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& a : argTexts) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string outputPath = child.output.string();
  const std::string rootPath = root.string();

  pid_t pid = fork();
  if (pid < 0) {
    child.error = std::string("fork: ") + std::strerror(errno);
    return child;
  }
  if (pid == 0) {
    // Its own process group, so that a timeout ends whatever it started too.
    setpgid(0, 0);
    int fd = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDONLY);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    if (null >= 0) dup2(null, 0);
    if (chdir(rootPath.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  child.pid = pid;
  return child;
}

// Waits for a started program to end; after `timeoutSeconds` it is killed (timedOut).
inline RunResult WaitProgram(const Child& child, int timeoutSeconds) {
  RunResult result;
  if (child.pid < 0) {
    result.error = child.error;
    return result;
  }
  const pid_t pid = child.pid;
  int status = 0;
  rusage usage{};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      result.error = std::string("waitpid: ") + std::strerror(errno);
      return result;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  if (WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.exitCode = 128 + WTERMSIG(status);
  result.trace = ReadLines(child.trace);
  result.output = ReadFile(child.output);
  return result;
}

// Ends a started program that would run on (a real window waits for its player).
inline RunResult StopProgram(const Child& child) {
  if (child.pid > 0) kill(-child.pid, SIGTERM);
  return WaitProgram(child, 10);
}

inline RunResult RunProgram(const Installation& inst, const RunOptions& options) {
  return WaitProgram(StartProgram(inst, options), options.timeoutSeconds);
}

}  // namespace tqvm_test
