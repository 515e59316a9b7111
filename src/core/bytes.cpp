/*
 * Stores and reloads integers as little-endian bytes by shifting, whatever the host's order; width
 * must not exceed 4.
 */
#include "core/bytes.h"

namespace bytes_internal {

void PutLittleEndian(u8* out, u32 value, size_t width) {
  for (size_t i = 0; i < width; ++i) out[i] = static_cast<u8>(value >> (8 * i));
}

u32 GetLittleEndian(const u8* in, size_t width) {
  u32 value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<u32>(in[i]) << (8 * i);
  return value;
}

}  // namespace bytes_internal
