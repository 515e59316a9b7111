// The five sound banks of the sample installation, made from the descriptions under
// data/sounds/ (data/README.md describes them): "Sound.sfx" (effects and interface cues,
// synthesised), "Music.sfx" (the title tune, synthesised) and the voice banks
// "ERusVox.sfx", "RRusVox.sfx" and "EGerVox.sfx" (spoken by espeak-ng, one voice each).
#pragma once

#include <string>
#include <vector>

#include "tools/sfx_writer.h"

// The bank files, in the order Sfx_BuildInstallationBanks gives them.
extern const char* const kSoundBankFiles[5];

// The wave formats of the samples: 22050 Hz 16-bit PCM, mono or stereo.
SfxWaveFormat Sfx_PcmFormat(u16 channels);

// Sound n of <soundsDir>/effects.json at index n; an id that no entry names gets a soft
// neutral tick, so the numbering holds. False with *error naming the entry for a
// malformed description.
bool Sfx_BuildEffects(const std::string& soundsDir, std::vector<SfxSound>* sounds,
                      std::string* error);

// The title tune of <soundsDir>/music.json as sound 0.
bool Sfx_BuildMusic(const std::string& soundsDir, std::vector<SfxSound>* sounds,
                    std::string* error);

// The voice bank `file` of <soundsDir>/voices.json: every id below its count, spoken in the
// bank's voice (an id no entry names gets the neutral report); the spoken lines are kept
// in cacheDir and spoken only when missing there.
bool Sfx_BuildVoiceBank(const std::string& soundsDir, const std::string& file,
                        const std::string& cacheDir, std::vector<SfxSound>* sounds,
                        std::string* error);

// The five banks into <gameDir>/LocalFX/. Without <dataDir>/sounds/ each bank is written
// without sounds.
bool Sfx_WriteInstallationBanks(const std::string& dataDir, const std::string& gameDir,
                                const std::string& cacheDir, std::string* error);

// Where this build tree keeps its spoken lines.
std::string Sfx_DefaultVoiceCache();
