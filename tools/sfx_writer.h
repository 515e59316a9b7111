// The sound bank writer (".sfx"): the header with the sound count, one directory entry
// per sound (sound id n is entry n), then each sound's wave data in entry order.
#pragma once

#include <string>
#include <vector>

#include "core/sfx_layout.h"
#include "core/types.h"

// One sound: its wave format as stored in the directory and its raw sample bytes.
struct SfxSound {
  SfxWaveFormat format;
  std::vector<u8> data;
};

// The whole bank; every entry's offset counts from the start of the file. Empty when the
// bank would not fit the 32-bit offsets (4 GiB or more).
std::vector<u8> Tools_SfxBankBytes(const std::vector<SfxSound>& sounds);

// Builds the bank and writes it aside and renames it over `path`. False with *error set
// (when given) for a bank of 4 GiB or more or a file that cannot be written.
bool Tools_WriteSfxBank(const std::string& path, const std::vector<SfxSound>& sounds,
                        std::string* error);
