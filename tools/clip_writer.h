// The movie clip writer: AVI files with lossless FFV1 video (RGB) and 16-bit PCM sound,
// and the sample clips of an installation, title cards drawn from the description
// data/videos/clips.json.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a clip holds. `drawFrame` fills the frame's width × height pixels (0x00RRGGBB,
// top row first); `makeSound` fills `frames` sample frames of `channels` interleaved
// samples, the first of them sample frame `first` of the clip.
struct ClipSpec {
  int width = 0;
  int height = 0;
  int framesPerSecond = 15;
  int frameCount = 0;
  int sampleRate = 22050;  // 0: no sound stream
  int channels = 2;
  std::function<void(int frame, std::vector<std::uint32_t>* pixels)> drawFrame;
  std::function<void(std::int64_t first, int frames, std::vector<std::int16_t>* samples)>
      makeSound;
};

// The sound of a clip lasts as long as its pictures. False with *error set for a bad
// size or rate, or when FFmpeg cannot write the file.
bool Clip_Write(const std::string& path, const ClipSpec& spec, std::string* error);

// A title card: `title` in large letters on a background, a bar along the bottom that
// grows frame by frame, and a steady tone of `toneHz`.
struct TitleCard {
  std::string title;
  int width = 320;
  int height = 240;
  int framesPerSecond = 15;
  int seconds = 3;
  std::uint32_t background = 0x203040;
  std::uint32_t ink = 0xF0F0F0;
  int toneHz = 440;
};
ClipSpec Clip_TitleCardSpec(const TitleCard& card);

// Writes the clips of <dataDir>/videos/clips.json into <gameDir>/Videos. Encoded clips
// are kept in `cacheDir` (when not empty) under names made of their description, so a
// build tree encodes each once. Without the description file nothing is written.
bool Clip_WriteInstallationClips(const std::string& dataDir, const std::string& gameDir,
                                 const std::string& cacheDir, std::string* error);
