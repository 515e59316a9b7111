// The synthesiser of the sample sound banks: battle effects, interface cues and the title
// tune, rendered the same, sample for sample, on every run (a fixed-seed noise generator
// per sound, no clock). Effects are 22050 Hz mono; the tune is 22050 Hz stereo.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

constexpr u32 kSynthRate = 22050;

// One effect. `kind` picks the recipe; the other fields tune it (unused ones are ignored):
//   shot       one report: a noise crack over a low body at `hz`
//   burst      `count` shots `gapMs` apart, each a little different
//   explosion  a crack and a long low rumble at `hz`, with debris
//   engine     a motor whose pitch goes from `hz` to `hzEnd`, swelling and fading (a pass)
//   click      a short blip at `hz`
//   tone       `notes` one after the other (interface cues)
//   splash     water thrown up and falling back
//   crash      a thump and falling debris (wood, stone)
//   fire       a roaring, crackling flame
//   thud       a bullet striking a body or the ground: a dull knock falling in pitch
//   ambient    `count` distant shots and booms over a wind bed
// `bright` (0 dark .. 1 bright) colours the noise, `distance` (0 near .. 1 far) muffles and
// quietens, `gain` (0..1) is the peak level, `ms` the length.
struct SynthNote {
  double hz = 0;  // 0: a rest
  int ms = 0;
};

struct SynthEffect {
  std::string kind;
  int ms = 300;
  double hz = 100;
  double hzEnd = 0;
  double bright = 0.5;
  double distance = 0;
  double gain = 0.8;
  int count = 1;
  int gapMs = 100;
  u32 seed = 1;
  std::vector<SynthNote> notes;
};

// The recipe names above, for the description's check.
bool Synth_IsKind(const std::string& kind);

// The samples of one effect; empty for an unknown kind or a length outside 1..20000 ms.
std::vector<i16> Synth_RenderEffect(const SynthEffect& effect);

// A part of the tune: `instrument` is "lead", "bass" or "drums"; each note is a MIDI note
// number (60 = middle C; for drums 36 a kick, 38 a snare, 42 a hat; -1 a rest) held for a
// number of beats. `pan` -1 left .. 1 right, `level` 0..1.
struct MusicNote {
  int midi = -1;
  double beats = 1;
};

struct MusicPart {
  std::string instrument;
  double pan = 0;
  double level = 0.5;
  std::vector<MusicNote> notes;
};

struct MusicScore {
  double bpm = 100;
  std::vector<MusicPart> parts;
};

bool Synth_IsInstrument(const std::string& instrument);

// Interleaved left/right samples as long as the longest part; empty without parts, for a
// tempo outside 30..300 beats a minute or a tune longer than 120 seconds.
std::vector<i16> Synth_RenderMusic(const MusicScore& score);
