// Memory-mapped files on mmap. The game maps whole files only, so one view per file
// and no separate mapping object: the descriptor and the view are all there is.
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {
namespace {

// strerror_r comes in two flavours depending on the C library's feature macros.
[[maybe_unused]] const char* pick_text(int result, const char* buffer) {
  return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* pick_text(const char* result, const char*) { return result; }

}  // namespace

int open_mapped_file(const std::string& game_path, MapAccess access, int* error) {
  const int flags = (access == MapAccess::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  // Never O_CREAT: only an existing file is mapped.
  int file = ::open(to_native_path(game_path).c_str(), flags);
  if (file < 0) {
    *error = errno;
    return -1;
  }
  struct stat st {};
  int problem = 0;
  if (::fstat(file, &st) != 0)
    problem = errno;
  else if (!S_ISREG(st.st_mode))
    problem = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  if (problem) {
    *error = problem;
    ::close(file);
    return -1;
  }
  return file;
}

bool mapped_file_size(int file, u32* size, int* error) {
  struct stat st {};
  if (::fstat(file, &st) != 0) {
    *error = errno;
    return false;
  }
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > std::numeric_limits<u32>::max()) {
    *error = EFBIG;
    return false;
  }
  *size = static_cast<u32>(st.st_size);
  return true;
}

void* map_file_view(int file, u32 size, MapAccess access, int* error) {
  if (size == 0) {
    // mmap refuses a zero length too; say so without asking it.
    *error = EINVAL;
    return nullptr;
  }
  int protection = PROT_READ;
  int sharing = MAP_SHARED;
  if (access == MapAccess::CopyOnWrite) {
    protection |= PROT_WRITE;
    sharing = MAP_PRIVATE;
  } else if (access == MapAccess::ReadWrite) {
    protection |= PROT_WRITE;
  }
  void* view = ::mmap(nullptr, size, protection, sharing, file, 0);
  if (view == MAP_FAILED) {
    *error = errno;
    return nullptr;
  }
  return view;
}

void unmap_file_view(void* view, u32 size) {
  if (view && size) ::munmap(view, size);
}

void close_mapped_file(int file) {
  if (file >= 0) ::close(file);
}

std::string error_text(int code) {
  char buffer[256] = {};
  const char* text = pick_text(::strerror_r(code, buffer, sizeof buffer), buffer);
  if (!text || !*text) return "Unknown error " + std::to_string(code);
  return text;
}

}  // namespace sys
