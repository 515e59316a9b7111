// The spoken voice cues of the sample banks: espeak-ng speaks each line once into a cache
// folder of the build tree, where later installation builds find it.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct SpokenLine {
  std::string voice;  // an espeak-ng voice name
  int speed = 160;    // words a minute
  int pitch = 50;     // 0..99
  std::string words;
};

// The cache file name of a line: a hash of everything that shapes its sound.
std::string Voice_CacheName(const SpokenLine& line);

// The 16-bit samples of a RIFF wave file, which must hold 22050 Hz 16-bit mono PCM. False
// with *error set for anything else or a chunk that runs past the end of the file.
bool Voice_ReadWave(const std::string& bytes, std::vector<i16>* samples, std::string* error);

// The samples of every line, from <cacheDir>/<cache name>; the lines not yet there are
// spoken first, a few espeak-ng runs at a time, each written aside and renamed into place
// once espeak-ng has ended well. False with *error set naming the line when espeak-ng is
// missing, fails or writes no usable wave.
bool Voice_SpeakAll(const std::vector<SpokenLine>& lines, const std::string& cacheDir,
                    std::vector<std::vector<i16>>* samples, std::string* error);
