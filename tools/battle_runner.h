// The headless battle runner: one battle of an installation's scenario played without a
// screen or pacing, from the start-up a battle needs to the battle's own end or an end
// clock, live (and recorded) or replayed from a recording. tqvm-battle runs it from the
// command line; the tests and the benchmark call BattleRunner_Run in their own process.
#pragma once

#include "core/types.h"

#include <functional>
#include <string>
#include <vector>

// One scripted line: an order given through the command queue, or a support call.
struct BattleScriptLine {
  i32 clock;  // given before the step that starts at this clock
  enum Kind { Order, Call } kind;
  // An order: the team (player, slot), the order type 0..8 and the map pixel; a call: the
  // support kind 1 OnCall, 2 Mortar, 3 CAS, 4 Plane, the side and the map pixel.
  i32 a;
  i32 b;
  i32 type;
  i32 x;
  i32 y;
  i32 facing;  // an order's facing direction 0..7
};

struct BattleRunOptions {
  std::string game;      // the installation folder
  std::string scenario;  // a scenario file of Data/Battles, by name
  bool seedGiven = false;
  u32 seed = 0;
  i32 endClock = -1;  // -1: play to the battle's own end
  // The recording: written under this name (an installation path, no extension) on a
  // live run, or replayed from it.
  std::string recording;
  bool replay = false;
  i32 commanderSide = 0;  // 1: side 0 is played on standing orders through the queue
  i32 digestInterval = 100;
  enum Trace { TraceOff, TraceRecord, TraceCompare } trace = TraceOff;
  std::vector<BattleScriptLine> script;
  bool timeSteps = false;  // fills the outcome's step times (the benchmark)
  // Called once the battle has started, before its first step (clock 0), and after every
  // step with the clock then; a test or benchmark looks at the battle in its own process.
  std::function<void(i32 clock)> observe;
};

struct BattleOutcome {
  bool started = false;
  std::string error;  // why the battle did not start
  u8 status = 0;
  i32 clock = 0;
  u32 steps = 0;
  std::string reason, result, score;  // the end texts
  std::vector<std::string> warnings;  // texts of statuses 16 and 17, which play on
  std::vector<std::string> digestLines;
  std::string digestEnd;
  // The first line of Combat.dbg that a comparison found different, and the clock then;
  // 0 when none.
  i32 traceMismatchLine = 0;
  i32 traceMismatchClock = 0;
  // With timeSteps: the wall time of each step (ns), of the start, and of the digest lines.
  std::vector<u64> stepNanos;
  u64 startNanos = 0;
  u64 digestNanos = 0;
  u64 wallNanos = 0;
};

// The process's start-up for battles on the installation at `game`, done once; false with
// *error when it cannot be had. Every later call answers the first one's outcome.
bool BattleRunner_StartUp(const std::string& game, std::string* error);
// Frees what the start-up made of the runner's own (its GameState, scenario and Battle)
// and forgets it, so that a later start-up is made again; the application frame's folders
// and library are their owner's to free.
void BattleRunner_ShutDown();
// Reads a script (format in docs/ARCHITECTURE.md); false with *error naming the line.
bool BattleRunner_ParseScript(const std::string& text, std::vector<BattleScriptLine>* out,
                              std::string* error);
// Reads the command line's options; false with *error.
bool BattleRunner_ParseArgs(const std::vector<std::string>& args, BattleRunOptions* options,
                            std::string* error);
// Plays one battle (the start-up made first if it was not).
BattleOutcome BattleRunner_Run(const BattleRunOptions& options);
// The outcome as tqvm-battle prints it on standard output.
std::string BattleRunner_Report(const BattleOutcome& outcome);
