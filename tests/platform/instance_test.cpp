// One instance per user: the lock, and the raise request of a second instance.
#include "headless_fixture.h"

#include <sys/wait.h>

namespace {

using namespace platform_test;

// Points XDG_RUNTIME_DIR at a folder of the test's own and puts the earlier state back at scope
// end, so later tests in the process are not affected.
class ScopedRuntimeDir {
 public:
  explicit ScopedRuntimeDir(const fs::path& dir) {
    // Copied into a string because the pointer from getenv may become invalid once setenv changes
    // the variable.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  ~ScopedRuntimeDir() {
    if (old_.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

// Blocks until a byte arrives; end of file and errors both come back as 0, which no sender here
// writes.
char ReadByte(int fd) {
  char c = 0;
  return ::read(fd, &c, 1) == 1 ? c : 0;
}

// The child holds the lock until told to pump, traces what its pump hears, and ends;
// the parent is the second instance meanwhile.
TEST(SingleInstance, ASecondInstanceRaisesTheFirstAndClaimsOnlyAfterItEnds) {
  TempDir dir("instance");
  ScopedRuntimeDir runtime(dir.path());
  const char* kClass = "TqvmInstanceTest";
  EXPECT_FALSE(sys::raise_other_instance(kClass)) << "nobody listens yet";

  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  fs::path childTrace = dir.path() / "child-trace.txt";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child starts its own layer and leaves through exit_process on each path, so it never runs
  // on into the parent's checks.
  if (pid == 0) {
    setenv("TQVM_DISPLAY", "headless", 1);
    unsetenv("TQVM_SCRIPT");
    // Its exit is the other instance ending, not this test.
    unsetenv("TQVM_MARK_PROCESS_EXIT");
    setenv("TQVM_TRACE", childTrace.c_str(), 1);
    if (!sys::init()) sys::exit_process(10);
    char claimed = sys::claim_single_instance(kClass) ? 'y' : 'n';
    (void)!::write(toParent[1], &claimed, 1);
    // Keeps the child alive, and with it the lock, until the parent has tried both claiming and
    // raising.
    ReadByte(toChild[0]);
    sys::Message m;
    for (int i = 0; i < 5; ++i) sys::peek_message(&m);
    sys::exit_process(0);
  }
  // Waiting for the 'y' ensures the lock is held before the parent's attempts; otherwise the two
  // processes would race.
  ASSERT_EQ(ReadByte(toParent[0]), 'y');
  EXPECT_TRUE(fs::exists(dir.path() / (std::string(kClass) + ".lock")));
  EXPECT_FALSE(sys::claim_single_instance(kClass));
  EXPECT_TRUE(sys::raise_other_instance(kClass));
  (void)!::write(toChild[1], "g", 1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // One line exactly: the raise request was heard once, and the failed claim left nothing in the
  // trace.
  EXPECT_EQ(ReadLines(childTrace), (std::vector<std::string>{"raise"}));

  EXPECT_TRUE(sys::claim_single_instance(kClass));
  EXPECT_TRUE(sys::claim_single_instance(kClass)) << "claiming what it holds";
  EXPECT_TRUE(sys::raise_other_instance(kClass)) << "it listens itself now";
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

TEST(SingleInstance, WithoutARuntimeFolderTheLockIsPerUserInTmp) {
  TempDir dir("noruntime");
  ScopedRuntimeDir runtime(dir.path() / "missing");  // not writable: falls back
  // The process id keeps test runs that share /tmp from meeting on one lock file.
  const std::string kClass = "TqvmInstanceFallback" + std::to_string(::getpid());
  ASSERT_TRUE(sys::claim_single_instance(kClass.c_str()));
  fs::path lock = "/tmp/" + kClass + "-" + std::to_string(::getuid()) + ".lock";
  EXPECT_TRUE(fs::exists(lock));
  // The lock lies outside the temporary folder, whose cleanup would therefore leave it behind.
  fs::remove(lock);
}

}  // namespace
