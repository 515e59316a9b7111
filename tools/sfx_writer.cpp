// The sound bank writer; runs on the build machine, not in the game.
#include "tools/sfx_writer.h"
#include "tools/file_write.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// Lays a sound bank out in memory and writes it to disk in one go. The size is summed first in 64
// bits and compared with this limit, the largest value a u32 holds, so the later casts of counts,
// lengths and offsets lose nothing.
constexpr std::uint64_t kLimit = 0xFFFFFFFFull;

}  // namespace

std::vector<u8> Tools_SfxBankBytes(const std::vector<SfxSound>& sounds) {
  std::uint64_t total =
      kSfxHeaderBytes + static_cast<std::uint64_t>(sounds.size()) * kSfxEntryBytes;
  for (const SfxSound& sound : sounds) total += sound.data.size();
  if (total > kLimit) return {};

  std::vector<u8> file(static_cast<size_t>(total), 0);
  const std::span<u8> out(file);
  SfxHeader header{};
  header.count = static_cast<u32>(sounds.size());
  Bytes_Write<SfxHeaderLayout>(header, out, 0);

  // The first sound starts right behind the directory. For sounds of 100 and 50 bytes the second
  // entry's offset is 100 more than the first's, with no padding between them.
  size_t offset = kSfxHeaderBytes + sounds.size() * kSfxEntryBytes;
  for (size_t n = 0; n < sounds.size(); ++n) {
    const SfxSound& sound = sounds[n];
    SfxEntry entry{};
    entry.length = static_cast<u32>(sound.data.size());
    entry.offset = static_cast<u32>(offset);
    entry.format = sound.format;
    Bytes_Write<SfxEntryLayout>(entry, out, kSfxHeaderBytes + n * kSfxEntryBytes);
    std::copy(sound.data.begin(), sound.data.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
    offset += sound.data.size();
  }
  return file;
}

bool Tools_WriteSfxBank(const std::string& path, const std::vector<SfxSound>& sounds,
                        std::string* error) {
  const std::vector<u8> bytes = Tools_SfxBankBytes(sounds);
  // Empty can only mean too large, as a bank of no sounds still has its header.
  if (bytes.empty()) {
    if (error) *error = path + ": the sounds make a bank of 4 GiB or more";
    return false;
  }
  return Tools_WriteWholeFile(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                              error);
}
