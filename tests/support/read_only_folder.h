// Folders a test cannot write to, even as root: the immutable attribute where the file
// system has one, else the mode bits.
#pragma once

#include <filesystem>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tqvm_test {

// Makes a folder unwritable even for root (the immutable attribute), else by its mode.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder) {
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
  std::filesystem::path folder_;
  bool immutable_ = false;
};

}  // namespace tqvm_test
