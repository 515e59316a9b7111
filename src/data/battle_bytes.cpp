// Byte streams for the data files that are read whole from a stream's position.
#include "data/battle.h"

#include <cstdio>
#include <cstring>

// Gathers output in memory so that a file gets it in one write, and hands out input from a buffer
// through a cursor. Battle_StreamRest drains a stream from its current position, and
// Battle_StreamSeekAfter later puts it just behind the bytes really used. Failures come back as
// false or null; only the two message helpers raise a fatal error.
void Battle_FatalOpen(const char* path) {
  Res_FormatText(g_errorText, sizeof g_errorText, Res_GetString(28465), "%s", path ? path : "");
  Err_Fatal(g_errorText);
}

void Battle_FatalNoMemory() {
  std::snprintf(g_errorText, sizeof g_errorText, "%s", "Not enough memory.");
  Err_Fatal(g_errorText);
}

void ByteSink::Bytes(const void* data, size_t n) {
  const u8* p = static_cast<const u8*>(data);
  out_.insert(out_.end(), p, p + n);
}

bool ByteSink::WriteTo(std::FILE* file) const {
  if (!file) return false;
  return out_.empty() || std::fwrite(out_.data(), 1, out_.size(), file) == out_.size();
}

bool ByteSource::Bytes(void* out, size_t n) {
  const u8* p = Take(n);
  if (!p) return false;
  if (n) std::memcpy(out, p, n);
  return true;
}

const u8* ByteSource::Take(size_t n) {
  // A request that is too long leaves the cursor where it was.
  if (left() < n) return nullptr;
  const u8* p = in_.data() + at_;
  at_ += n;
  return p;
}

bool Battle_StreamRest(std::FILE* file, std::vector<u8>* out) {
  out->clear();
  if (!file) return false;
  u8 chunk[16384];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) out->insert(out->end(), chunk, chunk + n);
  return !std::ferror(file);
}

bool Battle_StreamSeekAfter(std::FILE* file, size_t start, size_t used) {
  // Clears the error flag too, which fseek alone would leave set.
  std::clearerr(file);
  return std::fseek(file, static_cast<long>(start + used), SEEK_SET) == 0;
}
