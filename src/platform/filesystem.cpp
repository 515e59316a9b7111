// What the file manager needs beyond opening files: the folders that stand in for the
// Windows and system folders, copying, write permission and name lengths.
#include "platform/backend.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace sys {
namespace {

// Wraps the POSIX file calls for callers that use game paths, translating each path to a native
// one on the way in. An OpenFile owns one descriptor from opening until close_file, and reads,
// writes and seeks share that descriptor's position. Failures come back as null, false, -1, 0 or
// an empty string, depending on the call.
std::string existing_folder(const char* native) {
  struct stat st {};
  if (::stat(native, &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return to_game_path(native);
}

// A write may take only part of the data, so this loops until all of it is out; an interrupted
// call is simply retried.
bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

struct OpenFile {
  int fd = -1;
};

namespace {

OpenFile* open_native(const std::string& game_path, int flags) {
  int fd = ::open(to_native_path(game_path).c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Opening a directory for reading succeeds on POSIX systems, so directories are turned away
  // here.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return new OpenFile{fd};
}

}  // namespace

OpenFile* open_existing_file(const std::string& game_path, bool write) {
  return open_native(game_path, write ? O_RDWR : O_RDONLY);
}

OpenFile* create_file(const std::string& game_path) {
  return open_native(game_path, O_RDWR | O_CREAT | O_TRUNC);
}

i64 read_file(OpenFile* file, void* buffer, u32 count) {
  if (!file) return -1;
  char* at = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(file->fd, at + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // An error after some bytes have arrived reports those bytes; -1 means that nothing was read.
    // A count below the request can therefore mean the end of the file or an error, and 0 at once
    // means the end.
    if (n < 0) return done ? static_cast<i64>(done) : -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<i64>(done);
}

i64 write_file(OpenFile* file, const void* buffer, u32 count) {
  if (!file) return -1;
  const char* at = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(file->fd, at + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done ? static_cast<i64>(done) : -1;
    done += static_cast<size_t>(n);
  }
  return static_cast<i64>(done);
}

bool seek_file(OpenFile* file, i64 offset) {
  return file && offset >= 0 && ::lseek(file->fd, offset, SEEK_SET) == offset;
}

bool tell_file(OpenFile* file, i64* offset) {
  if (!file) return false;
  off_t at = ::lseek(file->fd, 0, SEEK_CUR);
  if (at < 0) return false;
  *offset = at;
  return true;
}

bool size_of_file(OpenFile* file, i64* size) {
  struct stat st {};
  if (!file || ::fstat(file->fd, &st) != 0) return false;
  *size = st.st_size;
  return true;
}

// The object is freed even when closing reports an error, so the pointer must not be used again
// either way.
bool close_file(OpenFile* file) {
  if (!file) return false;
  int result = ::close(file->fd);
  delete file;
  return result == 0;
}

std::string windows_folder() { return existing_folder("/usr/share"); }
std::string system_folder() { return existing_folder("/usr/lib"); }

bool copy_file(const std::string& from, const std::string& to) {
  int in = ::open(to_native_path(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to_native_path(to).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!write_all(out, buffer, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  // Some file systems report a failed write only on close, so the copy counts as done only after
  // this. A failed copy leaves the partial target in place.
  if (::close(out) != 0) ok = false;
  return ok;
}

bool clear_read_only(const std::string& game_path) {
  const std::string path = to_native_path(game_path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // The mask drops the file type bits and keeps the permissions; the owner's write bit is then
  // added, so 0444 becomes 0644.
  return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

// A result of 0 means that the file system could not be queried.
u32 max_name_length(const std::string& game_path) {
  struct statvfs vfs {};
  if (::statvfs(to_native_path(game_path).c_str(), &vfs) != 0) return 0;
  return static_cast<u32>(vfs.f_namemax);
}

}  // namespace sys
