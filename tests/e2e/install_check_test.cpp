// The installation folder check, on the real program: a home folder the program cannot
// write to stops the start with the check's own box.
#include "support/install_fixture.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tqvm_test;

// Makes a folder unwritable even for root (the immutable attribute), else by its mode.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
      int flags = 0;
      if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        int immutable = flags | FS_IMMUTABLE_FL;
        immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &immutable) == 0;
      }
      close(fd);
    }
    if (!immutable_) chmod(folder.c_str(), 0555);
  }
  ~ReadOnlyFolder() {
    if (immutable_) {
      int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) close(fd);
    }
    chmod(folder_.c_str(), 0755);
  }
  bool effective() const { return access(folder_.c_str(), W_OK) != 0; }

 private:
  fs::path folder_;
  bool immutable_ = false;
};

TEST(InstallCheck, ReadOnlyHomeFolderStopsWithItsBox) {
  std::string error;
  auto inst = MakeInstallationFromData(true, &error);
  ASSERT_TRUE(inst) << error;
  RunResult r;
  {
    ReadOnlyFolder readOnly(inst->game);
    if (!readOnly.effective()) GTEST_SKIP() << "this file system lets the folder be written";
    r = RunProgram(*inst, {.script = "close\n"});
  }
  EXPECT_EQ(r.exitCode, 0) << r.output;
  ASSERT_EQ(r.LinesStartingWith("box ").size(), 1u);
  EXPECT_EQ(r.LinesStartingWith("box ")[0],
            "box caption=\"Torvane Error\" text=\"The application directory is read-only.\\n"
            "Please change the attributes before running Torvane.\" flags=0x10 answer=1");
  EXPECT_TRUE(r.LinesStartingWith("init ").empty());
}

TEST(InstallCheck, ExistingTestFileIsLeftAlone) {
  std::string error;
  auto inst = MakeInstallationFromData(true, &error);
  ASSERT_TRUE(inst) << error;
  ASSERT_TRUE(WriteFile(inst->game / "testfile.bmp", "the player's picture"));
  RunResult r = RunProgram(*inst, {.script = "wait 100\nclose\n"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(inst->game / "testfile.bmp"), "the player's picture");
  EXPECT_FALSE(r.LinesStartingWith("shutdown ").empty());
}

}  // namespace
