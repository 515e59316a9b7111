// What the files of the simulation share: the battle clock, trait checks on battle
// state, and the trace log.
#pragma once

#include "sim/sim.h"

#include "app/app.h"
#include "core/int_helpers.h"
#include "core/random.h"
#include "core/traits.h"

#include "sim/actions.h"
#include "sim/awareness.h"
#include "sim/bridges.h"
#include "sim/crew.h"
#include "sim/decisions.h"
#include "sim/fire.h"
#include "sim/fortifications.h"
#include "sim/goals.h"
#include "sim/morale.h"
#include "sim/movement.h"
#include "sim/paths.h"
#include "sim/placement.h"
#include "sim/positions.h"
#include "sim/queues.h"
#include "sim/soldiers.h"
#include "sim/step.h"
#include "sim/support.h"
#include "sim/team_fire.h"
#include "sim/team_pass.h"
#include "sim/teams.h"
#include "sim/vehicles.h"

#include <cstdio>
#include <ctime>

struct AiUnit;
struct Team;

// ===========================================================================
// Trait checks

// Contest 0..6: 0 a wins overwhelmingly, 3 even, 6 b wins overwhelmingly. Values outside
// 0..512 give 3 with the complaint in g_errorText and draw nothing.
i32 COM_CheckTrait(i32 a, i32 b);
// The rank byte and attrL of the team's leader; false without a team, a team kind or a
// leader.
bool INT_TeamLeaderRank(const Team* team, u8* rank, i32* leadership);

// ===========================================================================
// Battle trace log
//
// "Combat.dbg" in the current folder. Recording writes one line per traced point;
// comparing reads the recorded trace back line by line, and the first line that
// differs is reported with its line number and the battle clock, so the first
// divergence of a replay shows.

constexpr u32 kCombatLogLineSize = 256;
// Longest recorded line that comparing reads, newline included.
constexpr u32 kCombatLogReadLength = 238;

extern char g_combatLogLine[kCombatLogLineSize];
extern std::FILE* g_combatLogFile;
extern u8 g_combatLogOn;       // 1 while the file is open for writing
extern u32 g_combatLogMask;    // a category other than 0 is traced only with a bit in here
extern i32 g_combatLogStart;   // not 0: nothing is traced before this battle clock
extern u8 g_combatLogRecord;   // 1 record (the start value), 0 compare
extern u8 g_combatLogOpened;   // opened in this run; cleared when shut
// Time spent writing, by the standard clock.
extern std::clock_t g_combatLogLastWrite;
extern std::clock_t g_combatLogTotalTime;
extern std::clock_t g_combatLogSinceWrite;
// Comparing: recorded lines read so far, and the first that differed (0 none) with the
// battle clock at that moment.
extern i32 g_combatLogLineNumber;
extern i32 g_combatLogMismatchLine;
extern i32 g_combatLogMismatchClock;

bool COM_OpenCombatLog();
bool COM_OpenCombatLogForCompare();
// Writes g_combatLogLine as one line while the log is on.
void COM_FlushCombatLog();
// 0 when the next recorded line equals g_combatLogLine.
i32 COM_CompareCombatLogLine();
void COM_CloseCombatLog();
// A trace point's message: the text into g_combatLogLine, then a line of kind 1 (category
// 0). Callers test g_combatLogTracing first.
void COM_TraceMessage(const char* sourcePath, i16 line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
